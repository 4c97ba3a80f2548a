// A tour of the statistics library: describe a sample, test a hypothesis, estimate a parameter
// with its confidence interval.
//
// The sample: nine paired measurements of a treatment effect (after − before). Does the
// treatment move the median above 1?
#include <array>
#include <cstdio>

#include <tesmora/Pellaro.h>
#include <tesmora/Statistics.h>

using namespace Tesmora;

int main() {
    TVec effect;
    effect.SetIt(false, {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30});

    // ---- describe the sample
    const double mean = effect.Mean();
    std::printf("n = %d, mean = %.4f, std dev = %.4f\n", effect.Length(), mean, effect.StdDev(mean));
    std::printf("quartiles: %.4f  %.4f  %.4f (interquartile range %.4f)\n", Percentile(effect, 0.25),
                Percentile(effect, 0.5), Percentile(effect, 0.75), InterQuartile(effect));
    std::printf("20%% trimmed mean = %.4f, geometric mean = %.4f\n", MeanT(effect, 0.2), MeanG(effect));

    TVec counts, centres;
    Histogram(effect, 5, counts, centres, true);
    for (int k = 0; k < counts.Length(); ++k)
        std::printf("  bin around %.3f: %g\n", centres.Values()[k], counts.Values()[k]);

    // ---- test: is the median above 1? (one-sided signed-rank test, exact for small samples)
    THypothesisResult result = hrNan;
    double significance = 0;
    WilcoxonSign(effect, 1.0, result, significance, htRightTailed, 0.05);
    std::printf("signed-rank test, median > 1: p = %.6f -> %s\n", significance,
                result == hrReject ? "reject the median 1" : "no evidence against the median 1");

    // The same question about the mean, with a 95% interval for it.
    std::array<double, 2> interval{};
    tTest(effect, 1.0, result, significance, interval, htTwoTailed, 0.05);
    std::printf("t test, mean = 1: p = %.6f, 95%% interval [%.4f, %.4f]\n", significance, interval[0], interval[1]);

    // ---- estimate: the normal parameters with 90% intervals
    double mu = 0, sigma = 0;
    std::array<double, 2> muCI{}, sigmaCI{};
    NormalFit(effect, mu, sigma, muCI, sigmaCI, 0.10);
    std::printf("normal fit: mu = %.4f [%.4f, %.4f], sigma = %.4f [%.4f, %.4f]\n", mu, muCI[0], muCI[1], sigma,
                sigmaCI[0], sigmaCI[1]);

    // ---- errors carry the routine's name
    try {
        Percentile(effect, 1.5);
    } catch (const Exception& e) {
        std::printf("Percentile(effect, 1.5) raised \"%s\"\n", e.what());
    }
    return 0;
}

// Two-sample, rank, goodness-of-fit, contingency and rank-correlation tests on 10^5 values beside
// SciPy and R (bench/peers/twosample.py and bench/peers/twosample.R, same names, same kind of
// data). The rank tests run on data with ties (values rounded to 0.01), so none takes an exact
// branch. One iteration is one whole call.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include <tesmora/Pellaro.h>
#include <tesmora/Probabilities.h>
#include <tesmora/Statistics.h>

namespace {

using namespace Tesmora;

constexpr int N = 100000;

// Each caller passes its own fixed seed, so a benchmark gets the same sample on every run with a
// given standard library, and two samples in one test come from separately seeded generators. A
// step of 0 keeps the raw draws.
TVec Gaussian(int n, std::uint64_t seed, double mean = 0, double step = 0) {
    TVec v;
    v.Size(n, false);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(mean, 1);
    for (int i = 0; i < n; ++i) {
        const double x = g(rng);
        // Rounds to the nearest multiple of step, which is what creates ties: with step 0.01,
        // 0.4567 becomes round(45.67) · 0.01 = 0.46. The test on step also keeps the division away
        // from zero.
        v.Values()[i] = step > 0 ? std::round(x / step) * step : x;
    }
    return v;
}

void Welch(benchmark::State& State) {
    // The shift of 0.01 is small beside the noise: the standard error of the difference is sqrt(2
    // / 100000), about 0.0045, so the true difference is roughly 2.2 standard errors.
    const TVec x = Gaussian(N, 1), y = Gaussian(N, 2, 0.01);
    THypothesisResult r;
    double p;
    std::array<double, 2> ci{};
    for (auto _ : State) {
        tTest2(x, y, r, p, ci);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(Welch)->Name("tTest2/Welch/100000")->Unit(benchmark::kMillisecond);

void MannWhitneyBench(benchmark::State& State) {
    // Both samples use the same step, so equal values occur across the samples as well as within
    // each one.
    const TVec x = Gaussian(N, 3, 0, 0.01), y = Gaussian(N, 4, 0.01, 0.01);
    THypothesisResult r;
    double p;
    for (auto _ : State) {
        MannWhitney(x, y, r, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(MannWhitneyBench)->Name("MannWhitney/ties/100000")->Unit(benchmark::kMillisecond);

void Kruskal(benchmark::State& State) {
    const TVec x = Gaussian(N, 5, 0, 0.01);
    TVec g;
    g.Size(N, false);
    // Labels cycle through 0, 1, 2, 3, giving four interleaved groups of 25000 values. They don't
    // depend on x, so the groups share one distribution.
    for (int i = 0; i < N; ++i) g.Values()[i] = i % 4;
    double h, p;
    for (auto _ : State) {
        KruskalWallis(x, g, h, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(Kruskal)->Name("KruskalWallis/ties/100000")->Unit(benchmark::kMillisecond);

void KS1(benchmark::State& State) {
    const TVec x = Gaussian(N, 6);
    // Same mean and deviation as the generator of x, so the hypothesis being tested holds for this
    // data.
    const auto cdf = [](double v) { return NormalCDF(v, 0, 1); };
    double d, p;
    for (auto _ : State) {
        KSTest(x, cdf, d, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(KS1)->Name("KSTest/100000")->Unit(benchmark::kMillisecond);

void KS2(benchmark::State& State) {
    const TVec x = Gaussian(N, 7), y = Gaussian(N, 8, 0.01);
    double d, p;
    for (auto _ : State) {
        KSTest2(x, y, d, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(KS2)->Name("KSTest2/100000")->Unit(benchmark::kMillisecond);

// Independence in a 100 x 1000 table of counts (10^5 cells).
void ChiSquare(benchmark::State& State) {
    std::mt19937_64 rng(9);
    std::poisson_distribution<int> pois(20);
    TMtx t;
    t.Size(100, 1000, false);
    // Fills the table through its flat storage, so N has to equal 100 · 1000; a change to N or to
    // the table's size must be made in both places.
    for (int i = 0; i < N; ++i) t.Values1D()[i] = pois(rng);
    double x2, p;
    int df;
    for (auto _ : State) {
        ChiSquareTest(t, x2, df, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(ChiSquare)->Name("ChiSquareTest/100x1000")->Unit(benchmark::kMillisecond);

// A 2 x 2 table of 10^5 counts: the hypergeometric support has about 5·10^4 points.
void Fisher(benchmark::State& State) {
    TMtx t;
    // The rows sum to 50000 each and the columns to 50100 and 49900, so with these margins the
    // top-left cell can run from 100 to 50000, which is 49901 possible tables.
    t.SetIt(2, 2, false, {25500, 24500, 24600, 25400});
    double p;
    for (auto _ : State) {
        FisherExact(t, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(Fisher)->Name("FisherExact/100000")->Unit(benchmark::kMillisecond);

void Spearman(benchmark::State& State) {
    const TVec x = Gaussian(N, 10, 0, 0.01), y = Gaussian(N, 11, 0, 0.01);
    double r, p;
    for (auto _ : State) {
        SpearmanCorr(x, y, r, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(Spearman)->Name("SpearmanCorr/ties/100000")->Unit(benchmark::kMillisecond);

void Kendall(benchmark::State& State) {
    // Different seeds leave x and y unrelated, and rounding both puts ties in each variable.
    const TVec x = Gaussian(N, 12, 0, 0.01), y = Gaussian(N, 13, 0, 0.01);
    double t, p;
    for (auto _ : State) {
        KendallTau(x, y, t, p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(Kendall)->Name("KendallTau/ties/100000")->Unit(benchmark::kMillisecond);

}  // namespace

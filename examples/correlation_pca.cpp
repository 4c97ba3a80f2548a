// Correlation matrix and principal components of a small data set, then a maximum-likelihood
// Weibull fit with confidence intervals of a generated sample.
//
// Build and run: cmake --build --preset release --target correlation_pca && build/release/correlation_pca
#include <array>
#include <cstdio>

#include <tesmora/Statistics.h>

using namespace Tesmora;

namespace {

void Print(const char* Title, const TMtx& M) {
    std::printf("%s\n", Title);
    for (int i = 0; i < M.Rows(); ++i) {
        for (int j = 0; j < M.Cols(); ++j) std::printf(" %9.4f", M.Values(i)[j]);
        std::printf("\n");
    }
}

}  // namespace

int main() {
    // Eight observations (rows) of four variables (columns): height (cm), weight (kg), shoe size,
    // and a resting pulse that has little to do with the others.
    TMtx data;
    data.SetIt(8, 4, false,
               {172, 68, 42, 64,  181, 80, 44, 71,  165, 59, 39, 77,  190, 92, 46, 62,
                158, 52, 37, 69,  176, 75, 43, 80,  169, 66, 41, 58,  184, 85, 45, 73});

    TMtx corr;
    CorrCoef(data, corr);
    Print("Correlation matrix:", corr);

    // Components of the correlation matrix: the first one carries the common size factor.
    TMtx pc, scores;
    TVec eig, pct;
    PCA(data, pc, scores, eig, &pct, PCACorrMat);
    std::printf("\nEigenvalues and percentage of variance:\n");
    for (int k = 0; k < eig.Length(); ++k) std::printf("  PC%d %8.4f %7.2f %%\n", k + 1, eig.Values()[k], pct.Values()[k]);
    Print("Loadings (columns are the components):", pc);

    int keep = 0;
    TVec signif;
    BarlettTest(data, keep, signif, PCACorrMat, 0.05);
    std::printf("\nBartlett's test suggests keeping %d component(s)\n", keep);

    // What two components leave unexplained, in the data's own units.
    TMtx residuals;
    PCAResiduals(data, 2, residuals);
    Print("\nResiduals after two components:", residuals);

    // A Weibull sample (CDF 1 - exp(-a·x^b), a = 0.5, b = 1.8) and its maximum-likelihood fit.
    RandSeed(42);
    TVec sample;
    sample.Size(500, false);
    RandomWeibull(0.5, 1.8, sample);
    double a = 0, b = 0;
    std::array<double, 2> aCI{}, bCI{};
    WeibullFit(sample, a, b, aCI, bCI, 1000, 1e-8, 0.05);
    std::printf("\nWeibull fit of 500 values drawn with a = 0.5, b = 1.8:\n");
    std::printf("  a = %.4f  (95%% interval %.4f ... %.4f)\n", a, aCI[0], aCI[1]);
    std::printf("  b = %.4f  (95%% interval %.4f ... %.4f)\n", b, bCI[0], bCI[1]);
}

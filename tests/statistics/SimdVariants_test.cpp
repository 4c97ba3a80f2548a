// Every instruction-set variant of the statistics library's own loops against the base one: the
// covariance product, the principal components' QR factorisation and scores, the least-squares
// fit with its covariance matrix, and the one-way analysis of variance, on data large enough to
// run each loop over several blocks. The variants do the same arithmetic, so they agree to the
// last few bits; a variant that computes something else shows here in any run, and
// scripts/test runs the whole suite once per variant as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include <tesmora/Regress.h>
#include <tesmora/Statistics.h>
#include "TestSupport.h"
#include "matrix/detail/Dispatch.h"

namespace Tesmora {
namespace {

using detail::TSimd;

const char* Name(TSimd s) {
    switch (s) {
        case TSimd::Avx512: return "AVX-512";
        case TSimd::Avx2: return "AVX2";
        case TSimd::Base: break;
    }
    return "base";
}

// Every result flattened, each with its name and how far from the base variant's it may be, as a
// share of the base's largest magnitude: none where the variants do the same operations in the
// same order (wider registers only); the principal components' QR factorisation sums squares by
// vector reductions, whose order follows the register width (measured: 1.9e-15).
struct TResults {
    std::vector<const char*> Names;
    std::vector<std::vector<double>> Values;
    std::vector<double> Tol;
    void Add(const char* name, const double* v, int n, double tol = 0) {
        Names.push_back(name);
        Values.emplace_back(v, v + n);
        Tol.push_back(tol);
    }
};

TResults RunAll(const TMtx& Data, const TVec& Y) {
    TResults r;
    TMtx cov;
    Covariance(Data, cov, false);
    r.Add("covariance", cov.Values1D(), cov.Rows() * cov.Cols());
    TMtx pc, scores;
    TVec eig;
    PCA(Data, pc, scores, eig, nullptr, PCACovMat);
    r.Add("PCA eigenvalues", eig.Values(), eig.Length(), 2e-15);
    r.Add("PCA loadings", pc.Values1D(), pc.Rows() * pc.Cols(), 4e-15);
    r.Add("PCA scores", scores.Values1D(), scores.Rows() * scores.Cols(), 4e-15);
    TVec b, fitted;
    TMtx v;
    MulLinRegress(Y, Data, b, true, &fitted, &v);
    r.Add("regression coefficients", b.Values(), b.Length());
    r.Add("fitted values", fitted.Values(), fitted.Length());
    r.Add("coefficient covariance", v.Values1D(), v.Rows() * v.Cols());
    double p = 0;
    const TAnova1Table t = ANOVA1(Data, p);
    const double anova[] = {t.SSBetween, t.SSWithin, t.SSTotal, t.F, p};
    r.Add("ANOVA", anova, 5);
    return r;
}

TEST(SimdVariants, EveryVariantAgreesWithTheBaseOne) {
    std::uint64_t seed = 20270105;
    const TMtx data = Testing::CorrelatedColumns(3000, 9, 100, seed);
    TVec y;
    y.Size(data.Rows());
    for (int i = 0; i < data.Rows(); ++i) {
        const double* row = data.Values(i);
        double s = 1;
        for (int j = 0; j < data.Cols(); ++j) s += (j % 3 - 1) * row[j];
        y.Values()[i] = s + std::sin(7.0 * i);
    }
    const TSimd start = detail::ActiveSimd();
    detail::SelectSimd(TSimd::Base);
    const TResults base = RunAll(data, y);
    for (TSimd s : {TSimd::Avx2, TSimd::Avx512}) {
        if (s > detail::BestSimd()) break;
        detail::SelectSimd(s);
        SCOPED_TRACE(Name(s));
        const TResults got = RunAll(data, y);
        for (std::size_t k = 0; k < base.Names.size(); ++k) {
            const std::vector<double>& want = base.Values[k];
            ASSERT_EQ(got.Values[k].size(), want.size()) << base.Names[k];
            double scale = 0, worst = 0;
            for (std::size_t i = 0; i < want.size(); ++i) {
                scale = std::max(scale, std::fabs(want[i]));
                worst = std::max(worst, std::fabs(got.Values[k][i] - want[i]));
            }
            std::cout << "  " << Name(s) << " " << base.Names[k] << ": largest difference " << worst / scale
                      << " of the largest value\n";
            EXPECT_LE(worst, base.Tol[k] * scale) << base.Names[k];
        }
    }
    detail::SelectSimd(start);
}

}  // namespace
}  // namespace Tesmora

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CovRefData.h"
#include <tesmora/Statistics.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::CorrelatedColumns;
using Testing::RaisedMessage;

TMtx Mtx(int r, int c, std::initializer_list<double> v) {
    TMtx m;
    m.SetIt(r, c, false, v);
    return m;
}

// Against R's prcomp on 10^5 x 20 data: eigenvalues to 1e-12 relative, loadings up to sign to
// 1e-12, and the scores are the centred (or standardised) data times the loadings.
TEST(PCA, AgreesWithRsPrcomp) {
    const Testing::TCovRef ref = Testing::LoadCovRef();
    TMtx x;
    Testing::CovRefMatrix(x);
    for (const TPCAMode mode : {PCACovMat, PCACorrMat}) {
        const std::string tag = mode == PCACovMat ? "pcacov" : "pcacor";
        TMtx pc, scores, z;
        TVec eig, pct;
        PCA(x, pc, scores, eig, &pct, mode);
        ASSERT_EQ(eig.Length(), 20);
        ASSERT_EQ(pc.Rows(), 20);
        ASSERT_EQ(pc.Cols(), 20);
        ASSERT_EQ(scores.Rows(), x.Rows());
        const auto& reig = ref.at(tag + "_eig");
        const auto& rpc = ref.at(tag + "_pc");
        double worstEig = 0, worstPc = 0;
        for (int k = 0; k < 20; ++k) {
            worstEig = std::max(worstEig, std::fabs(eig.Values()[k] - reig.at({k, 0})) / reig.at({k, 0}));
            const double sign = pc.Values(0)[k] * rpc.at({0, k}) < 0 ? -1 : 1;
            for (int i = 0; i < 20; ++i)
                worstPc = std::max(worstPc, std::fabs(sign * pc.Values(i)[k] - rpc.at({i, k})));
        }
        EXPECT_LT(worstEig, 1e-12) << tag;
        EXPECT_LT(worstPc, 1e-12) << tag;
        std::printf("%s: worst eigenvalue error %.2e, loading error %.2e\n", tag.c_str(), worstEig, worstPc);
        double total = 0;
        for (int k = 0; k < 20; ++k) total += pct.Values()[k];
        EXPECT_NEAR(total, 100, 1e-12);

        // Scores of row 7 against the projection computed here.
        TVec means, sd;
        x.MeanCols(means);
        StdCols(x, sd);
        for (int k = 0; k < 20; k += 7) {
            double s = 0;
            for (int j = 0; j < 20; ++j) {
                double v = x.Values(7)[j] - means.Values()[j];
                if (mode == PCACorrMat) v /= sd.Values()[j];
                s += v * pc.Values(j)[k];
            }
            EXPECT_NEAR(scores.Values(7)[k], s, 1e-12 * std::max(1.0, std::fabs(s))) << tag << " score " << k;
        }
    }
}

// Narrow real data are analysed without a centred copy: covariance mode by a blocked QR of the
// centred rows (blocks of 128 rows), both modes with the centring (and scaling) of the scores
// done on the fly; wider data take the whole-matrix route. Shapes that end blocks and tiles
// anywhere, both sides of the width limit, fewer rows than columns (correlation mode), and a
// common offset of 1e9: the eigenvalues are those of the covariance or correlation matrix (to
// 1e-11 of the largest), the loadings orthonormal, and the scores the centred (standardised)
// data times the loadings (checked in long double on three rows).
TEST(PCA, EitherModeOfAnyShape) {
    struct TCase {
        int rows, cols;
        double offset;
        TPCAMode mode;
    };
    const TCase cases[] = {
        {1, 1, 0, PCACovMat},      {3, 3, 0, PCACovMat},        {129, 5, 1e9, PCACovMat},
        {1000, 13, -1e6, PCACovMat}, {257, 20, 1e9, PCACovMat}, {300, 64, 1e9, PCACovMat},
        {300, 65, 1e9, PCACovMat}, {3, 5, 0, PCACorrMat},       {129, 5, 1e9, PCACorrMat},
        {257, 20, 1e9, PCACorrMat}, {300, 65, 1e9, PCACorrMat},
    };
    std::uint64_t seed = 11;
    for (const auto& c : cases) {
        const bool cov = c.mode == PCACovMat;
        const std::string tag =
            std::to_string(c.rows) + " x " + std::to_string(c.cols) + (cov ? " covariance" : " correlation");
        const TMtx x = CorrelatedColumns(c.rows, c.cols, c.offset, seed);
        TMtx pc, scores, m;
        TVec eig, mEig, sd;
        PCA(x, pc, scores, eig, nullptr, c.mode);
        ASSERT_EQ(eig.Length(), c.cols) << tag;
        ASSERT_EQ(pc.Rows(), c.cols) << tag;
        ASSERT_EQ(pc.Cols(), c.cols) << tag;
        ASSERT_EQ(scores.Rows(), c.rows) << tag;
        ASSERT_EQ(scores.Cols(), c.cols) << tag;
        if (c.rows == 1) {
            EXPECT_TRUE(std::isnan(eig.Values()[0])) << "one observation: variance 0/0";
            continue;
        }
        if (cov)
            Covariance(x, m, false);
        else
            CorrCoef(x, m);
        m.SVD(mEig);
        for (int k = 0; k < c.cols; ++k)
            EXPECT_NEAR(eig.Values()[k], mEig.Values()[k], 1e-11 * mEig.Values()[0]) << tag << " eigenvalue " << k;
        for (int k = 0; k < c.cols; ++k)
            for (int l = 0; l < c.cols; ++l) {
                double dot = 0;
                for (int i = 0; i < c.cols; ++i) dot += pc.Values(i)[k] * pc.Values(i)[l];
                EXPECT_NEAR(dot, k == l ? 1 : 0, 1e-13) << tag << " loadings " << k << ", " << l;
            }
        // Column sums, exact in long double for these data; a centred value as (n·x - sum)/n,
        // since a mean rounded even to long double is off by 5e-11 at an offset of 1e9.
        StdCols(x, sd);
        std::vector<long double> sum(c.cols, 0);
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j) sum[j] += x.Values(i)[j];
        for (const int i : {0, c.rows / 2, c.rows - 1})
            for (int k = 0; k < c.cols; ++k) {
                long double s = 0;
                for (int j = 0; j < c.cols; ++j) {
                    const long double centred = (static_cast<long double>(c.rows) * x.Values(i)[j] - sum[j]) / c.rows;
                    s += (cov ? centred : centred / sd.Values()[j]) * pc.Values(j)[k];
                }
                EXPECT_NEAR(scores.Values(i)[k], static_cast<double>(s), 1e-13 * c.cols * (c.cols + 1))
                    << tag << " score " << i << ", " << k;
            }
    }
}

TEST(PCA, UncorrelatedColumnsOfVariances4And1) {
    const double a = std::sqrt(3.0), b = std::sqrt(3.0) / 2;
    const TMtx x = Mtx(4, 2, {a, b, -a, b, a, -b, -a, -b});
    TMtx pc, scores;
    TVec eig, pct;
    PCA(x, pc, scores, eig, &pct, PCACovMat);
    EXPECT_NEAR(eig.Values()[0], 4, 1e-14);
    EXPECT_NEAR(eig.Values()[1], 1, 1e-14);
    EXPECT_NEAR(pct.Values()[0], 80, 1e-12);
    EXPECT_NEAR(pct.Values()[1], 20, 1e-12);
    EXPECT_NEAR(std::fabs(pc.Values(0)[0]), 1, 1e-14);
    PCA(x, pc, scores, eig, &pct, PCACorrMat);
    EXPECT_NEAR(eig.Values()[0], 1, 1e-14);
    EXPECT_NEAR(eig.Values()[1], 1, 1e-14);

    // The components of a given matrix.
    TMtx c;
    Covariance(x, c, false);
    PCA(c, pc, eig, &pct);
    EXPECT_NEAR(eig.Values()[0], 4, 1e-14);
    EXPECT_NEAR(pct.Values()[1], 20, 1e-12);
}

TEST(PCA, ZScoreOfAColumn) {
    TMtx z;
    ZScore(Mtx(3, 2, {1, 10, 2, 30, 3, 20}), z);
    const double expected[] = {-1, -1, 0, 1, 1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(z.Values1D()[k], expected[k], 1e-15) << k;
    // In place, and a constant column gives non-finite values, not an error.
    TMtx d = Mtx(3, 2, {1, 4, 2, 4, 3, 4});
    ZScore(d, d);
    EXPECT_NEAR(d.Values(2)[0], 1, 1e-15);
    EXPECT_FALSE(std::isfinite(d.Values(0)[1]) && d.Values(0)[1] != 0);
}

// Data of rank p - 1 whose columns have standard deviations far from 1: the reconstruction from
// p - 1 components, in data units, is the data itself.
TEST(PCA, ResidualsAreInDataUnits) {
    TMtx d;
    d.Size(10, 3, false);
    for (int i = 0; i < 10; ++i) {
        const double u = std::sin(1.3 * i) * 10 + 50;
        const double v = std::cos(0.7 * i * i) * 0.1 - 3;
        d.Values(i)[0] = u;
        d.Values(i)[1] = v;
        d.Values(i)[2] = 3 * u - 2 * v + 5;
    }
    TMtx res;
    PCAResiduals(d, 2, res);
    ASSERT_EQ(res.Rows(), 10);
    ASSERT_EQ(res.Cols(), 3);
    double worst = 0;
    for (int k = 0; k < 30; ++k) worst = std::max(worst, std::fabs(res.Values1D()[k]));
    EXPECT_LT(worst, 1e-11);

    // No components: the residuals are the data minus their column means.
    PCAResiduals(d, 0, res);
    TVec m;
    d.MeanCols(m);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(res.Values(i)[j], d.Values(i)[j] - m.Values()[j], 1e-12);

    // One component: what is left is orthogonal to the first direction in standardised units.
    PCAResiduals(d, 1, res);
    TMtx pc, scores, zres;
    TVec eig, sd;
    PCA(d, pc, scores, eig, nullptr, PCACorrMat);
    StdCols(d, sd);
    for (int i = 0; i < 10; ++i) {
        double dot = 0;
        for (int j = 0; j < 3; ++j) dot += res.Values(i)[j] / sd.Values()[j] * pc.Values(j)[0];
        EXPECT_NEAR(dot, 0, 1e-12) << "row " << i;
    }

    // Residuals may be the data matrix itself.
    TMtx same = d;
    PCAResiduals(same, 2, same);
    EXPECT_NEAR(same.Values(4)[2], 0, 1e-11);
}

// Two variables: the correlation eigenvalues are 1 ± r, so Signif[0] = (1 - r²)^((n-1)/2), the
// chi-square(2) tail of -(n - 1)·ln(1 - r²). Nearly collinear columns put it far below 1e-16,
// where a tail formed as 1 - CDF is 0. The smaller eigenvalue 1 - r carries a relative error of
// about eps/(1 - r), raised to the power (n - 1)/2: hence the looser tolerance there.
TEST(PCA, BartlettTestOfTwoVariables) {
    struct TCase {
        const char* name;
        TMtx x;
        double tolerance;  // relative
    };
    TMtx collinear;
    collinear.Size(50, 2, false);
    for (int i = 0; i < 50; ++i) {
        collinear.Values(i)[0] = i;
        collinear.Values(i)[1] = i + 0.1 * ((i * 7) % 5 - 2);
    }
    const TCase cases[] = {
        {"six rows", Mtx(6, 2, {1, 2, 2, 1, 3, 4, 4, 3, 5, 7, 6, 5}), 1e-12},
        {"nearly collinear", collinear, 1e-8},
    };
    for (const auto& c : cases) {
        TMtx corr;
        CorrCoef(c.x, corr);
        const double r = corr.Values(0)[1];
        const double expected = std::pow((1 - r) * (1 + r), (c.x.Rows() - 1) / 2.0);
        int num = -1;
        TVec signif;
        BarlettTest(c.x, num, signif, PCACorrMat, 0.05);
        ASSERT_EQ(signif.Length(), 1) << c.name;
        EXPECT_NEAR(signif.Values()[0], expected, c.tolerance * expected) << c.name;
        EXPECT_EQ(num, signif.Values()[0] > 0.05 ? 0 : 2) << c.name;
    }
}

TEST(PCA, BartlettTestGrowsWithTheSample) {
    TMtx x;
    Testing::CovRefMatrix(x);
    TMtx small;
    small.Size(300, 20, false);
    small.Copy(x, 0, 0, 0, 0, 300, 20);
    int numSmall = 0, numLarge = 0;
    TVec sigSmall, sigLarge;
    BarlettTest(small, numSmall, sigSmall, PCACovMat, 0.05);
    BarlettTest(x, numLarge, sigLarge, PCACovMat, 0.05);
    ASSERT_EQ(sigLarge.Length(), 19);
    // Columns scaled by 1 ... 20: every eigenvalue differs, and 10^5 rows show it.
    EXPECT_EQ(numLarge, 20);
    for (int j = 0; j < 19; ++j) EXPECT_LE(sigLarge.Values()[j], sigSmall.Values()[j] + 1e-300) << j;
    EXPECT_LE(numSmall, numLarge);
}

TEST(PCA, MessagesAndPrefixes) {
    TMtx out, pc;
    TVec sig;
    int num = 0;
    TMtx tenByThree;
    tenByThree.Size(10, 3, false);
    TMtx complex;
    complex.SetIt(2, 2, true, {1, 0, 2, 1, 3, 0, 4, -1});
    TMtx noRows;
    noRows.Size(0, 3, false);
    TVec eig;
    struct TCase {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const TCase cases[] = {
        {"residuals with NumPC = p", [&] { PCAResiduals(tenByThree, 3, out); }, "PCAResiduals: NumPC >= Data.Cols"},
        {"residuals with NumPC < 0", [&] { PCAResiduals(Mtx(2, 2, {1, 2, 3, 4}), -1, out); },
         "PCAResiduals: NumPC < 0"},
        {"Bartlett of complex data", [&] { BarlettTest(complex, num, sig, PCACorrMat, 0.05); },
         "BarlettTest : BarlettTest: Data.Complex = True"},
        {"components of a matrix that is not square", [&] { PCA(Mtx(2, 3, {1, 0, 0, 0, 1, 0}), pc, eig, nullptr); },
         "PCA: C.Rows <> C.Cols"},
        {"components of a matrix of no rows but 3 columns", [&] { PCA(noRows, pc, eig, nullptr); },
         "PCA: C.Rows <> C.Cols"},
        {"mode out of range", [&] { PCA(tenByThree, pc, out, eig, nullptr, static_cast<TPCAMode>(7)); },
         "PCA: Mode out of range"},
        {"Bartlett mode out of range", [&] { BarlettTest(tenByThree, num, sig, static_cast<TPCAMode>(2), 0.05); },
         "BarlettTest: Mode out of range"},
    };
    const TPoolStats before = PoolStats();
    for (const auto& k : cases) EXPECT_EQ(RaisedMessage(k.call), k.message) << k.name;
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

TEST(PCA, FewerRowsThanColumnsAndComplexData) {
    TMtx pc, scores;
    TVec eig;
    PCA(Mtx(2, 3, {1, 2, 4, 3, 1, 0}), pc, scores, eig, nullptr, PCACovMat);
    EXPECT_EQ(eig.Length(), 2);
    EXPECT_EQ(scores.Rows(), 2);
    // No observations: no eigenvalues, whatever the outputs held before.
    TMtx none;
    none.Size(0, 3, false);
    PCA(none, pc, scores, eig, nullptr, PCACovMat);
    EXPECT_EQ(eig.Length(), 0);
    EXPECT_EQ(pc.Rows(), 3);
    EXPECT_EQ(pc.Cols(), 0);
    TMtx noVariables;
    noVariables.Size(0, 0, false);
    PCA(noVariables, pc, eig, nullptr);
    EXPECT_EQ(eig.Length(), 0);
    TMtx c;
    c.SetIt(3, 2, true, {1, 1, 0, 0, 2, 0, 0, 1, 3, -1, 2, 0});
    TVec pct;
    PCA(c, pc, scores, eig, &pct, PCACovMat);
    ASSERT_EQ(eig.Length(), 2);
    TMtx cov;
    Covariance(c, cov, false);
    // The eigenvalues of the Hermitian covariance sum to its trace.
    EXPECT_NEAR(eig.Values()[0] + eig.Values()[1], cov.CValues(0)[0].Re + cov.CValues(1)[1].Re, 1e-13);
    EXPECT_TRUE(scores.Complex());
}


bool PositiveNaN(double x) { return std::isnan(x) && !std::signbit(x); }

// Every double of M (both parts of complex values) is the positive NaN.
bool AllPositiveNaN(const TMtx& M) {
    for (int k = 0; k < M.DoubleCount(); ++k)
        if (!PositiveNaN(M.Values1D()[k])) return false;
    return true;
}
bool AllPositiveNaN(const TVec& V) {
    for (int k = 0; k < V.DoubleCount(); ++k)
        if (!PositiveNaN(V.Values()[k])) return false;
    return true;
}

// A Rows x Cols matrix of the shared correlated columns with Value written at (Row, Col).
TMtx WithValueAt(int Rows, int Cols, int Row, int Col, double Value) {
    std::uint64_t seed = 5;
    TMtx m = CorrelatedColumns(Rows, Cols, 0, seed);
    m.Values(Row)[Col] = Value;
    return m;
}

// Data that no analysis can use: the results are NaN (the positive one) in their usual shapes,
// and nothing is decomposed (LAPACK's SVD loops on a non-finite matrix, so a case that reaches
// it hangs). Shapes: eigenvalues, loadings' columns and scores' columns are min(n, p) in
// covariance mode and p in correlation mode.
TEST(PCA, UnusableDataGiveNaNResults) {
    TMtx complexInf;
    complexInf.SetIt(3, 2, true, {1, 1, 0, 0, 2, 0, INF, 1, 3, -1, 2, 0});
    TMtx constant01 = WithValueAt(12, 3, 0, 0, 0);
    for (int i = 0; i < 12; ++i) constant01.Values(i)[1] = 0.1;  // its mean is not exactly 0.1
    struct TCase {
        const char* name;
        TMtx data;
        TPCAMode mode;
        int components;
    };
    const TCase cases[] = {
        {"a NaN, covariance mode", Mtx(4, 2, {1, 2, NAN, 3, 4, 1, 2, 2}), PCACovMat, 2},
        {"an infinity, covariance mode", Mtx(4, 2, {1, 2, INF, 3, 4, 1, 2, 2}), PCACovMat, 2},
        {"-infinity, correlation mode", Mtx(4, 2, {1, 2, -INF, 3, 4, 1, 2, 2}), PCACorrMat, 2},
        {"a NaN, fewer rows than columns, correlation mode", Mtx(2, 3, {1, NAN, 3, 4, 5, 7}), PCACorrMat, 3},
        {"a NaN, fewer rows than columns, covariance mode", Mtx(2, 3, {1, NAN, 3, 4, 5, 7}), PCACovMat, 2},
        {"a constant column, correlation mode", Mtx(4, 2, {1, 5, 2, 5, 3, 5, 4, 5}), PCACorrMat, 2},
        {"a constant column of 0.1, correlation mode", constant01, PCACorrMat, 3},
        {"a NaN in 70 columns, correlation mode", WithValueAt(80, 70, 7, 2, NAN), PCACorrMat, 70},
        {"complex data with an infinity, covariance mode", complexInf, PCACovMat, 2},
        {"complex data with an infinity, correlation mode", complexInf, PCACorrMat, 2},
    };
    for (const auto& c : cases) {
        TMtx pc, scores;
        TVec eig, pct;
        PCA(c.data, pc, scores, eig, &pct, c.mode);
        ASSERT_EQ(eig.Length(), c.components) << c.name;
        ASSERT_EQ(pct.Length(), c.components) << c.name;
        ASSERT_EQ(pc.Rows(), c.data.Cols()) << c.name;
        ASSERT_EQ(pc.Cols(), c.components) << c.name;
        ASSERT_EQ(scores.Rows(), c.data.Rows()) << c.name;
        ASSERT_EQ(scores.Cols(), c.components) << c.name;
        EXPECT_TRUE(AllPositiveNaN(eig)) << c.name;
        EXPECT_TRUE(AllPositiveNaN(pct)) << c.name;
        EXPECT_TRUE(AllPositiveNaN(pc)) << c.name;
        EXPECT_TRUE(AllPositiveNaN(scores)) << c.name;
    }
}

// The components of a given matrix that is not finite: NaN at once (the correlation matrix of a
// column with no spread has a NaN diagonal; such a matrix made LAPACK's SVD loop), and nothing
// printed.
TEST(PCA, ComponentsOfANonFiniteMatrixAreNaN) {
    const double r = 0.0662266178532522;
    struct TCase {
        const char* name;
        TMtx c;
    };
    const TCase cases[] = {
        {"NaN variance of the first variable", Mtx(3, 3, {NAN, 0, 0, 0, 1, r, 0, r, 1})},
        {"NaN row and column of the first variable", Mtx(3, 3, {NAN, NAN, NAN, NAN, 1, r, NAN, r, 1})},
    };
    for (const auto& c : cases) {
        TMtx pc;
        TVec eig, pct;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        PCA(c.c, pc, eig, &pct);
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, "") << c.name;
        ASSERT_EQ(eig.Length(), 3) << c.name;
        ASSERT_EQ(pc.Rows(), 3) << c.name;
        ASSERT_EQ(pc.Cols(), 3) << c.name;
        EXPECT_TRUE(AllPositiveNaN(eig)) << c.name;
        EXPECT_TRUE(AllPositiveNaN(pct)) << c.name;
        EXPECT_TRUE(AllPositiveNaN(pc)) << c.name;
    }
}

// Bartlett's test of data whose covariance or correlation matrix is not finite: NaN
// significances, NumComp = p (no test accepts), and nothing printed (LAPACK reports the
// infinite norm of such a matrix on the console).
TEST(PCA, BartlettTestOfUnusableDataIsNaN) {
    struct TCase {
        const char* name;
        TMtx data;
        TPCAMode mode;
    };
    const TCase cases[] = {
        {"1e200 in the data, covariance mode (the variance overflows)",
         Mtx(5, 3, {1, 2, 3, 2, 1, 0, 1e200, 7, 1, 4, 4, 4, 5, 2, 2}), PCACovMat},
        {"a constant column, correlation mode", Mtx(4, 3, {1, 5, 2, 2, 5, 1, 3, 5, 4, 4, 5, 3}), PCACorrMat},
        {"an infinity, correlation mode", Mtx(4, 3, {1, 5, 2, 2, INF, 1, 3, 6, 4, 4, 5, 3}), PCACorrMat},
        {"one observation, covariance mode", Mtx(1, 3, {1, 5, 2}), PCACovMat},
    };
    for (const auto& c : cases) {
        int num = -1;
        TVec signif;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        BarlettTest(c.data, num, signif, c.mode, 0.05);
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, "") << c.name;
        ASSERT_EQ(signif.Length(), 2) << c.name;
        EXPECT_TRUE(AllPositiveNaN(signif)) << c.name;
        EXPECT_EQ(num, 3) << c.name;
    }
}

// Correlation mode is scale-free, so data whose squares over- or underflow (values beyond about
// 1e154 or below 1e-154) must be analysed as the same data with those columns brought near 1 by
// a power of two (exact): the same eigenvalues, loadings, z-scores, scores and Bartlett
// significances, and residuals scaled back by that power. Before, the first case made the SVD
// loop and the others gave NaN or zero z-scores.
TEST(PCA, CorrelationModeOfExtremeMagnitudes) {
    struct TCase {
        const char* name;
        TMtx data;
        int column;    // the extreme column
        int exponent;  // data = reference with that column times 2^exponent
    };
    // Reference columns: (1, 2, 3, 4, 5, 6), (2, 1, 0, 4, 2, 3), (3, 0, 1, 4, 2, 5).
    auto make = [](int Column, int Exponent) {
        TMtx m = Mtx(6, 3, {1, 2, 3, 2, 1, 0, 3, 0, 1, 4, 4, 4, 5, 2, 2, 6, 3, 5});
        for (int i = 0; i < 6; ++i) m.Values(i)[Column] = std::ldexp(m.Values(i)[Column], Exponent);
        return m;
    };
    TMtx issue = Mtx(5, 3, {1, 2, 3, 2, 1, 0, 1e200, 7, 1, 4, 4, 4, 5, 2, 2});
    const TCase cases[] = {
        {"1e200 among small values", issue, 0, 664},
        {"values near 1e200", make(0, 664), 0, 664},
        {"values near 1e-200", make(1, -664), 1, -664},
        {"values near 1e160 (the variance overflows)", make(2, 531), 2, 531},
        {"values near 1e-170 (the products are subnormal)", make(0, -565), 0, -565},
        {"values near 1.6e308 (the column sums overflow)", make(2, 1021), 2, 1021},
        {"subnormal values", make(1, -1072), 1, -1072},
    };
    for (const auto& c : cases) {
        TMtx ref = c.data;
        for (int i = 0; i < ref.Rows(); ++i) ref.Values(i)[c.column] = std::ldexp(ref.Values(i)[c.column], -c.exponent);
        TMtx pc, scores, rpc, rscores, res, rres, z, rz;
        TVec eig, reig, pct, rpct;
        PCA(c.data, pc, scores, eig, &pct, PCACorrMat);
        PCA(ref, rpc, rscores, reig, &rpct, PCACorrMat);
        ASSERT_EQ(eig.Length(), 3) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(eig.Values()[k], reig.Values()[k], 1e-13) << c.name << " eigenvalue " << k;
            EXPECT_NEAR(pct.Values()[k], rpct.Values()[k], 1e-11) << c.name << " share " << k;
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(std::fabs(pc.Values(j)[k]), std::fabs(rpc.Values(j)[k]), 1e-13) << c.name << " loading " << j;
            for (int i = 0; i < ref.Rows(); ++i)
                EXPECT_NEAR(std::fabs(scores.Values(i)[k]), std::fabs(rscores.Values(i)[k]), 1e-13) << c.name << " score " << i;
        }
        ZScore(c.data, z);
        ZScore(ref, rz);
        for (int k = 0; k < z.Length(); ++k) EXPECT_NEAR(z.Values1D()[k], rz.Values1D()[k], 1e-14) << c.name << " z " << k;
        PCAResiduals(c.data, 1, res);
        PCAResiduals(ref, 1, rres);
        for (int i = 0; i < ref.Rows(); ++i)
            for (int j = 0; j < 3; ++j) {
                const double expected = j == c.column ? std::ldexp(rres.Values(i)[j], c.exponent) : rres.Values(i)[j];
                // Relative to the column's scale, and no finer than the subnormal spacing.
                const double tol = 1e-12 * (j == c.column ? std::ldexp(1.0, c.exponent) : 1.0) + 0x1p-1073;
                EXPECT_NEAR(res.Values(i)[j], expected, tol) << c.name << " residual " << i << ", " << j;
            }
        int num = 0, rnum = 0;
        TVec sig, rsig;
        BarlettTest(c.data, num, sig, PCACorrMat, 0.05);
        BarlettTest(ref, rnum, rsig, PCACorrMat, 0.05);
        ASSERT_EQ(sig.Length(), 2) << c.name;
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(sig.Values()[k], rsig.Values()[k], 1e-12) << c.name << " significance " << k;
        EXPECT_EQ(num, rnum) << c.name;
    }
}

// Z-scores of single columns at the edges of the range: values whose squares over- or underflow
// are standardised exactly (before, every z-score came out 0 or ±1.8e108), and a column with no
// spread (constant, whatever its mean rounds to, or holding an infinity) is NaN throughout.
TEST(PCA, ZScoreOfExtremeColumns) {
    const double h = std::sqrt(0.5), t = std::sqrt(0.75);
    TMtx complexBig;
    complexBig.SetIt(2, 1, true, {1e200, 1e200, -1e200, -1e200});
    struct TCase {
        const char* name;
        TMtx column;
        std::vector<double> expected;  // NAN: the positive NaN
    };
    const TCase cases[] = {
        {"1e300 and -1e300", Mtx(4, 1, {1e300, -1e300, 1e300, -1e300}), {t, -t, t, -t}},
        {"1.5e308 and -1.5e308 (the centred values overflow)", Mtx(2, 1, {1.5e308, -1.5e308}), {h, -h}},
        {"1e200 among small values", Mtx(4, 1, {0, 1e200, 0, 1e200}), {-t, t, -t, t}},
        {"1e-200, 2e-200, 3e-200", Mtx(3, 1, {1e-200, 2e-200, 3e-200}), {-1, 0, 1}},
        {"0 and the smallest subnormal", Mtx(2, 1, {0, 5e-324}), {-h, h}},
        {"complex values near 1e200", complexBig, {0.5, 0.5, -0.5, -0.5}},
        {"constant 0.1", Mtx(10, 1, {.1, .1, .1, .1, .1, .1, .1, .1, .1, .1}), std::vector<double>(10, NAN)},
        {"constant 7", Mtx(3, 1, {7, 7, 7}), {NAN, NAN, NAN}},
        {"an infinity", Mtx(3, 1, {1, INF, 2}), {NAN, NAN, NAN}},
    };
    for (const auto& c : cases) {
        TMtx z;
        ZScore(c.column, z);
        ASSERT_EQ(z.DoubleCount(), static_cast<int>(c.expected.size())) << c.name;
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            const double v = z.Values1D()[k];
            if (std::isnan(c.expected[k]))
                EXPECT_TRUE(PositiveNaN(v)) << c.name << " element " << k << ": " << v;
            else
                EXPECT_NEAR(v, c.expected[k], 1e-15) << c.name << " element " << k;
        }
    }
}

// Correlation mode with fewer rows than columns works on the thin SVD of the n x p z-scores: the
// outputs keep their p x p and n x p shapes, the eigenvalues and scores beyond the n-th are 0
// exactly (every z-score row lies in the span of the leading loadings) and the loadings are
// completed to an orthonormal basis. Against the SVD of the correlation matrix where p is small;
// 2 x 2000 (whose correlations are all ±1: one eigenvalue p) would take seconds as a p x p
// decomposition.
TEST(PCA, CorrelationModeOfFewRowsIsThin) {
    struct TCase {
        int rows, cols;
        bool complex;
    };
    const TCase cases[] = {{2, 5, false}, {4, 9, false}, {5, 70, false}, {3, 6, true}, {2, 2000, false}};
    std::uint64_t seed = 21;
    for (const auto& c : cases) {
        const std::string tag = std::to_string(c.rows) + " x " + std::to_string(c.cols) + (c.complex ? " complex" : "");
        TMtx x = CorrelatedColumns(c.rows, c.cols, 3, seed);
        if (c.complex) {
            const TMtx re = x;
            const TMtx im = CorrelatedColumns(c.rows, c.cols, -1, seed);
            x.Size(c.rows, c.cols, true);
            for (int i = 0; i < c.rows; ++i)
                for (int j = 0; j < c.cols; ++j) x.CValues(i)[j] = TCplx{re.Values(i)[j], im.Values(i)[j]};
        }
        const int p = c.cols, n = c.rows;
        TMtx pc, scores, z;
        TVec eig, pct;
        PCA(x, pc, scores, eig, &pct, PCACorrMat);
        ASSERT_EQ(eig.Length(), p) << tag;
        ASSERT_EQ(pc.Rows(), p) << tag;
        ASSERT_EQ(pc.Cols(), p) << tag;
        ASSERT_EQ(scores.Rows(), n) << tag;
        ASSERT_EQ(scores.Cols(), p) << tag;
        auto entry = [&](const TMtx& m, int i, int j) {
            return c.complex ? m.CValues(i)[j] : TCplx{m.Values(i)[j], 0};
        };
        for (int k = n; k < p; ++k) {
            ASSERT_EQ(eig.Values()[k], 0) << tag << " eigenvalue " << k;
            ASSERT_EQ(pct.Values()[k], 0) << tag << " share " << k;
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(entry(scores, i, k).Re, 0) << tag << " score " << i << ", " << k;
                ASSERT_EQ(entry(scores, i, k).Im, 0) << tag << " score " << i << ", " << k;
            }
        }
        double total = 0;
        for (int k = 0; k < p; ++k) total += eig.Values()[k];
        EXPECT_NEAR(total, p, 1e-10 * p) << tag << ": the trace of the correlation matrix";
        if (p <= 100) {
            TMtx corr;
            TVec ceig;
            CorrCoef(x, corr);
            corr.SVD(ceig);
            for (int k = 0; k < p; ++k) EXPECT_NEAR(eig.Values()[k], ceig.Values()[k], 1e-12 * p) << tag << " eigenvalue " << k;
        } else {
            EXPECT_NEAR(eig.Values()[0], p, 1e-10 * p) << tag;
        }
        // Orthonormal loadings (all pairs for small p, a sample of columns otherwise), and the
        // leading scores the z-scores times the loadings.
        std::vector<int> cols;
        for (int k = 0; k < p; k += p <= 100 ? 1 : 333) cols.push_back(k);
        cols.push_back(p - 1);
        for (const int k : cols)
            for (const int l : cols) {
                TCplx dot{0, 0};
                for (int i = 0; i < p; ++i) {
                    const TCplx a = entry(pc, i, k), b = entry(pc, i, l);
                    dot = dot + TCplx{a.Re, -a.Im} * b;
                }
                EXPECT_NEAR(dot.Re, k == l ? 1 : 0, 1e-13) << tag << " loadings " << k << ", " << l;
                EXPECT_NEAR(dot.Im, 0, 1e-13) << tag << " loadings " << k << ", " << l;
            }
        ZScore(x, z);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                TCplx s{0, 0};
                for (int j = 0; j < p; ++j) s = s + entry(z, i, j) * entry(pc, j, k);
                const TCplx got = entry(scores, i, k);
                EXPECT_NEAR(got.Re, s.Re, 1e-12 * p) << tag << " score " << i << ", " << k;
                EXPECT_NEAR(got.Im, s.Im, 1e-12 * p) << tag << " score " << i << ", " << k;
            }
    }
}

// Covariance mode of data near 1e200: the largest eigenvalue overflows (it is 1e400), but the
// shares of the variance are still defined and come from the ratios of the singular values.
TEST(PCA, CovarianceModeSharesOfHugeData) {
    const TMtx x = Mtx(5, 3, {1, 2, 3, 2, 1, 0, 1e200, 7, 1, 4, 4, 4, 5, 2, 2});
    TMtx pc, scores;
    TVec eig, pct;
    PCA(x, pc, scores, eig, &pct, PCACovMat);
    ASSERT_EQ(pct.Length(), 3);
    EXPECT_EQ(eig.Values()[0], INF);
    EXPECT_EQ(pct.Values()[0], 100);
    EXPECT_EQ(pct.Values()[1], 0);
    EXPECT_NEAR(std::fabs(pc.Values(0)[0]), 1, 1e-15);
}

}  // namespace
}  // namespace Tesmora

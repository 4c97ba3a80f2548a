#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CovRefData.h"
#include "Statistics.h"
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
// chi-square(2) tail of -(n - 1)·ln(1 - r²).
TEST(PCA, BartlettTestOfTwoVariables) {
    const TMtx x = Mtx(6, 2, {1, 2, 2, 1, 3, 4, 4, 3, 5, 7, 6, 5});
    TMtx c;
    CorrCoef(x, c);
    const double r = c.Values(0)[1];
    int num = -1;
    TVec signif;
    BarlettTest(x, num, signif, PCACorrMat, 0.05);
    ASSERT_EQ(signif.Length(), 1);
    EXPECT_NEAR(signif.Values()[0], std::pow(1 - r * r, 2.5), 1e-13);
    EXPECT_EQ(num, signif.Values()[0] > 0.05 ? 0 : 2);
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
    PCA(none, pc, eig, nullptr);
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

}  // namespace
}  // namespace Tesmora

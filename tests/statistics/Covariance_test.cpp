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
using Testing::Vec;

TMtx Mtx(int r, int c, std::initializer_list<double> v) {
    TMtx m;
    m.SetIt(r, c, false, v);
    return m;
}

void ExpectMtx(const TMtx& M, int r, int c, std::initializer_list<double> expected, double tol) {
    ASSERT_EQ(M.Rows(), r);
    ASSERT_EQ(M.Cols(), c);
    int k = 0;
    for (double e : expected) {
        EXPECT_NEAR(M.Values1D()[k], e, tol) << "element " << k;
        ++k;
    }
}

TEST(Covariance, VarianceOfAVector) {
    struct TCase {
        const char* name;
        TVec x;
        bool divisor;
        double expected;
    };
    const TCase cases[] = {
        {"n - 1", Vec({1, 2, 3, 4}), false, 5.0 / 3},
        {"n", Vec({1, 2, 3, 4}), true, 1.25},
        {"offset 1e9 loses nothing", Vec({1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4}), false, 5.0 / 3},
        {"one value, divisor n", Vec({7}), true, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        Covariance(c.x, v, c.divisor);
        EXPECT_NEAR(v, c.expected, 1e-15) << c.name;
    }
    double v = 0;
    Covariance(Vec({7}), v, false);
    EXPECT_TRUE(std::isnan(v)) << "one value with divisor n - 1";
}

TEST(Covariance, ComplexVarianceIsTheMeanSquaredModulus) {
    TVec z;
    z.SetIt(true, {1, 1, 3, -1, 2, 3});  // mean (2, 1); deviations (-1, 0), (1, -2), (0, 2)
    double v = 0;
    Covariance(z, v, false);
    EXPECT_NEAR(v, (1.0 + 5.0 + 4.0) / 2, 1e-15);
}

TEST(Covariance, PairsAndMatrices) {
    TMtx res;
    Covariance(Vec({1, 2, 3}), Vec({2, 4, 6}), res, false);
    ExpectMtx(res, 2, 2, {1, 2, 2, 4}, 1e-15);
    CorrCoef(Vec({1, 2, 3}), Vec({2, 4, 6}), res);
    ExpectMtx(res, 2, 2, {1, 1, 1, 1}, 1e-15);
    CorrCoef(Vec({1, 2, 3}), Vec({3, 2, 1}), res);
    ExpectMtx(res, 2, 2, {1, -1, -1, 1}, 1e-15);

    // Columns (1, 2, 4) and (2, 0, 1): means 7/3 and 1.
    Covariance(Mtx(3, 2, {1, 2, 2, 0, 4, 1}), res, true);
    ExpectMtx(res, 2, 2, {14.0 / 9, -1.0 / 3, -1.0 / 3, 2.0 / 3}, 1e-15);

    // Each matrix read column after column: A lists 1, 3, 2, 4 and B 4, 3, 2, 1.
    Covariance(Mtx(2, 2, {1, 2, 3, 4}), Mtx(1, 4, {4, 3, 2, 1}), res, false);
    const double varA = 5.0 / 3;  // of (1, 3, 2, 4)
    const double covAB = (-1.5 * 1.5 + 0.5 * 0.5 + -0.5 * -0.5 + 1.5 * -1.5) / 3;
    ExpectMtx(res, 2, 2, {varA, covAB, covAB, 5.0 / 3}, 1e-15);
    CorrCoef(Mtx(2, 2, {1, 2, 3, 4}), Mtx(1, 4, {4, 3, 2, 1}), res);
    ExpectMtx(res, 2, 2, {1, covAB / varA, covAB / varA, 1}, 1e-15);
}

TEST(Covariance, ComplexMatrixIsHermitian) {
    // Columns z0 = (1+i, 2, 3-i), z1 = (0, i, 2): C[0][1] = Σ conj(z0 - m0)(z1 - m1) / 2.
    TMtx a;
    a.SetIt(3, 2, true, {1, 1, 0, 0, 2, 0, 0, 1, 3, -1, 2, 0});
    TMtx c;
    Covariance(a, c, false);
    ASSERT_TRUE(c.Complex());
    const TCplx m0{2, 0}, m1{2.0 / 3, 1.0 / 3};
    const TCplx z0[] = {{1, 1}, {2, 0}, {3, -1}};
    const TCplx z1[] = {{0, 0}, {0, 1}, {2, 0}};
    TCplx c01 = C_ZERO, c00 = C_ZERO;
    for (int k = 0; k < 3; ++k) {
        const TCplx d0 = z0[k] - m0, d1 = z1[k] - m1;
        c01 = c01 + TCplx{d0.Re, -d0.Im} * d1;
        c00 = c00 + TCplx{d0.Re, -d0.Im} * d0;
    }
    EXPECT_NEAR(c.CValues(0)[1].Re, c01.Re / 2, 1e-15);
    EXPECT_NEAR(c.CValues(0)[1].Im, c01.Im / 2, 1e-15);
    EXPECT_NEAR(c.CValues(1)[0].Re, c01.Re / 2, 1e-15);
    EXPECT_NEAR(c.CValues(1)[0].Im, -c01.Im / 2, 1e-15);
    EXPECT_NEAR(c.CValues(0)[0].Re, c00.Re / 2, 1e-15);
    EXPECT_NEAR(c.CValues(0)[0].Im, 0, 1e-15);
    CorrCoef(a, c);
    EXPECT_NEAR(c.CValues(0)[0].Re, 1, 1e-15);
    EXPECT_NEAR(c.CValues(1)[1].Re, 1, 1e-15);
}

TEST(Covariance, DegenerateDataGiveNaNNotErrors) {
    TMtx res;
    // Constant column 1: its reciprocal variance is capped by the threshold rule, so the cross
    // term is 0 and the column's own term 0·∞ is NaN.
    CorrCoef(Mtx(3, 2, {1, 5, 2, 5, 3, 5}), res);
    EXPECT_EQ(res.Values(0)[1], 0);
    EXPECT_TRUE(std::isnan(res.Values(1)[1]));
    EXPECT_NEAR(res.Values(0)[0], 1, 1e-15);
    TMtx empty;
    empty.Size(0, 3, false);
    Covariance(empty, res, false);
    ASSERT_EQ(res.Rows(), 3);
    EXPECT_TRUE(std::isnan(res.Values(2)[2]));
    Covariance(Mtx(1, 2, {1, 2}), res, false);
    EXPECT_TRUE(std::isnan(res.Values(0)[0]));
    // Observations of no variable: an empty result.
    TMtx noColumns;
    noColumns.Size(5, 0, false);
    Covariance(noColumns, res, false);
    EXPECT_EQ(res.Rows(), 0);
    EXPECT_EQ(res.Cols(), 0);
    // A NaN or an infinity spoils its own row and column of the correlation only.
    TMtx bad = Mtx(4, 3, {1, 2, 3, 2, NAN, 1, 3, 1, 4, 4, 2, INF});
    CorrCoef(bad, res);
    EXPECT_NEAR(res.Values(0)[0], 1, 1e-15);
    EXPECT_TRUE(std::isnan(res.Values(0)[1]) && std::isnan(res.Values(1)[0]) && std::isnan(res.Values(1)[1]));
    EXPECT_TRUE(std::isnan(res.Values(0)[2]) && std::isnan(res.Values(2)[2]));
}

TEST(Covariance, MessagesAndPrefixes) {
    TMtx res;
    TVec c;
    c.SetIt(true, {1, 0, 2, 0});
    struct TCase {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const TCase cases[] = {
        {"vector lengths", [&] { Covariance(Vec({1, 2}), Vec({1, 2, 3}), res, false); },
         "Covariance: X.Length <> Y.Length"},
        {"vector kinds", [&] { Covariance(Vec({1, 2}), c, res, false); }, "Covariance: X.Complex <> Y.Complex"},
        {"matrix counts", [&] { Covariance(Mtx(2, 2, {1, 2, 3, 4}), Mtx(1, 3, {1, 2, 3}), res, false); },
         "Covariance: X(Rows*Cols) <> X(Rows*Cols)"},
        {"correlation of vectors of different lengths",
         [&] { CorrCoef(Vec({1, 2}), Vec({1, 2, 3}), res); }, "CorrCoef : Covariance: X.Length <> Y.Length"},
        {"correlation of matrices of different counts",
         [&] { CorrCoef(Mtx(2, 2, {1, 2, 3, 4}), Mtx(1, 3, {1, 2, 3}), res); },
         "CorrCoef : Covariance: X(Rows*Cols) <> X(Rows*Cols)"},
        {"variance of an empty vector", [&] {
             double v;
             Covariance(TVec(), v, false);
         },
         "Covariance : Length = 0"},
    };
    const TPoolStats before = PoolStats();
    for (const auto& k : cases) EXPECT_EQ(RaisedMessage(k.call), k.message) << k.name;
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

TEST(Covariance, AliasedResultAndInput) {
    TMtx a = Mtx(3, 2, {1, 2, 2, 0, 4, 1});
    Covariance(a, a, true);
    ExpectMtx(a, 2, 2, {14.0 / 9, -1.0 / 3, -1.0 / 3, 2.0 / 3}, 1e-15);
}

// Narrow real matrices are centred and multiplied block by block in one pass, the rows of a
// block padded to a multiple of four columns; wide ones take the whole-matrix product. Shapes
// that end blocks and tiles anywhere, and both sides of the width limit, against a two-pass sum
// in long double.
TEST(Covariance, AnyShapeAgreesWithALongDoubleTwoPassSum) {
    struct TCase {
        int rows, cols;
        double offset;
    };
    const TCase cases[] = {{2, 1, 0},    {3, 3, 1e9},    {1000, 5, 0},   {257, 13, -1e6},
                           {4099, 20, 1e9}, {300, 64, 1e9}, {300, 65, 1e9}, {40, 100, 0}};
    std::uint64_t seed = 7;
    for (const auto& c : cases) {
        const TMtx a = CorrelatedColumns(c.rows, c.cols, c.offset, seed);
        TMtx res;
        Covariance(a, res, false);
        ASSERT_EQ(res.Rows(), c.cols);
        ASSERT_EQ(res.Cols(), c.cols);
        std::vector<long double> mean(c.cols, 0);
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j) mean[j] += a.Values(i)[j];
        for (auto& m : mean) m /= c.rows;
        double worst = 0;
        std::vector<long double> ref(static_cast<std::size_t>(c.cols) * c.cols, 0);
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j)
                for (int k = 0; k < c.cols; ++k)
                    ref[j * c.cols + k] += (a.Values(i)[j] - mean[j]) * (a.Values(i)[k] - mean[k]);
        for (auto& r : ref) r /= c.rows - 1;
        for (int j = 0; j < c.cols; ++j)
            for (int k = 0; k < c.cols; ++k) {
                const long double scale = std::sqrt(ref[j * c.cols + j] * ref[k * c.cols + k]);
                worst = std::max(worst, static_cast<double>(std::fabs(res.Values(j)[k] - ref[j * c.cols + k]) / scale));
                EXPECT_EQ(res.Values(j)[k], res.Values(k)[j]) << c.rows << " x " << c.cols;
            }
        EXPECT_LT(worst, 1e-13) << c.rows << " x " << c.cols << ", offset " << c.offset;
    }
}

// Against R's cov and cor on 10^5 x 20 data, with and without a common offset of 1e9. The error
// of entry (i, j) is measured against sqrt(C_ii·C_jj), the scale of that entry.
TEST(Covariance, AgreesWithR) {
    const Testing::TCovRef ref = Testing::LoadCovRef();
    ASSERT_EQ(ref.at("cov").size(), 400u);
    for (double offset : {0.0, 1e9}) {
        TMtx x, cov, cor;
        Testing::CovRefMatrix(x, offset);
        Covariance(x, cov, false);
        CorrCoef(x, cor);
        const auto& rcov = ref.at(offset == 0 ? "cov" : "covoff");
        const auto& rcor = ref.at(offset == 0 ? "cor" : "coroff");
        double worstCov = 0, worstCor = 0;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                const double scale = std::sqrt(rcov.at({i, i}) * rcov.at({j, j}));
                worstCov = std::max(worstCov, std::fabs(cov.Values(i)[j] - rcov.at({i, j})) / scale);
                worstCor = std::max(worstCor, std::fabs(cor.Values(i)[j] - rcor.at({i, j})));
            }
        EXPECT_LT(worstCov, 1e-13) << "offset " << offset;
        EXPECT_LT(worstCor, 1e-13) << "offset " << offset;
        std::printf("offset %g: worst covariance error %.2e, correlation %.2e\n", offset, worstCov, worstCor);
    }
}

}  // namespace
}  // namespace Tesmora

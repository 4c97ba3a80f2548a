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
    // Constant column 1 correlates with nothing: its row and column are NaN.
    CorrCoef(Mtx(3, 2, {1, 5, 2, 5, 3, 5}), res);
    EXPECT_TRUE(std::isnan(res.Values(0)[1]));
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


bool PositiveNaN(double x) { return std::isnan(x) && !std::signbit(x); }

// Correlation is scale-free, but the covariance it is made from over- and underflows: values
// beyond about 1e154 or below 1e-154 must correlate as the same values brought near 1. A column
// with no spread (constant, one observation, a NaN or an infinity) correlates with nothing: its
// row and column are NaN, the positive one, as R's cor gives NA (before, a constant column gave
// 0 off the diagonal). Each case runs through all three overloads (two vectors, the columns of
// one matrix, two matrices each read as one variable).
TEST(Covariance, CorrelationOfAnyMagnitude) {
    auto scaled = [](std::vector<double> v, int Exponent) {
        for (auto& x : v) x = std::ldexp(x, Exponent);
        return v;
    };
    const std::vector<double> a = {1, 2, 3, 4}, b = {1, 3, 2, 4};  // correlation 0.8
    struct TCase {
        const char* name;
        std::vector<double> x, y;
        double r;            // the correlation; NAN: none
        bool xNone, yNone;   // whether X's or Y's own row and column are NaN
    };
    const TCase cases[] = {
        {"a constant column", {1, 2, 3}, {5, 5, 5}, NAN, false, true},
        {"a constant column of 0.1, whose mean is not 0.1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         std::vector<double>(10, 0.1), NAN, false, true},
        {"one observation", {1}, {2}, NAN, true, true},
        {"values near 1e200", scaled(a, 664), b, 0.8, false, false},
        {"values near 1e-200", a, scaled(b, -664), 0.8, false, false},
        {"values near 1e160 (the variance overflows)", scaled(a, 531), b, 0.8, false, false},
        {"values near 1e-170 (the products are subnormal)", scaled(a, -565), b, 0.8, false, false},
        {"near 1e200 and near 1e-200", scaled(a, 664), scaled(b, -664), 0.8, false, false},
        {"values near 1.6e308 (the sums overflow)", scaled({-3, -1, 1, 3}, 1021), b, 0.8, false, false},
        {"subnormal values", scaled(a, -1072), b, 0.8, false, false},
        {"an infinity", {1, INF, 3, 4}, b, NAN, true, false},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.x.size());
        TVec x, y;
        x.SetIt(false, c.x);
        y.SetIt(false, c.y);
        TMtx xy, xm, ym;
        xy.Size(n, 2, false);
        xm.Size(n, 1, false);
        ym.Size(1, n, false);
        for (int i = 0; i < n; ++i) {
            xy.Values(i)[0] = xm.Values(i)[0] = c.x[static_cast<std::size_t>(i)];
            xy.Values(i)[1] = ym.Values(0)[i] = c.y[static_cast<std::size_t>(i)];
        }
        TMtx res[3];
        CorrCoef(x, y, res[0]);
        CorrCoef(xy, res[1]);
        CorrCoef(xm, ym, res[2]);
        for (int o = 0; o < 3; ++o) {
            const TMtx& m = res[o];
            const std::string tag = std::string(c.name) + ", overload " + std::to_string(o);
            ASSERT_EQ(m.Rows(), 2) << tag;
            ASSERT_EQ(m.Cols(), 2) << tag;
            const double diag[2] = {c.xNone ? NAN : 1, c.yNone ? NAN : 1};
            const double expected[4] = {diag[0], c.r, c.r, diag[1]};
            for (int k = 0; k < 4; ++k) {
                if (std::isnan(expected[k]))
                    EXPECT_TRUE(PositiveNaN(m.Values1D()[k])) << tag << " element " << k << ": " << m.Values1D()[k];
                else
                    EXPECT_NEAR(m.Values1D()[k], expected[k], 1e-15) << tag << " element " << k;
            }
        }
    }
}

// Wide real data (the whole-matrix product) and complex data: a column with no spread gives a
// NaN row and column, and columns of extreme magnitude correlate as the same columns brought
// near 1 (the reference, computed the ordinary way).
TEST(Covariance, CorrelationOfWideAndComplexDataAtTheEdges) {
    std::uint64_t seed = 17;
    const TMtx wide = CorrelatedColumns(20, 70, 0, seed);
    TMtx complexRef;
    complexRef.SetIt(4, 3, true, {1, 0, 2, 1, 3, 0, 2, -1, 0, 1, 1, 1, 4, 2, 5, 0, 2, 2, 3, 1, 1, 0, 0, 3});
    struct TCase {
        const char* name;
        TMtx reference;
        int column;    // scaled by 2^exponent in the data, or made constant when exponent is 0
        int exponent;
    };
    const TCase cases[] = {
        {"70 columns, a constant column of 0.1", wide, 3, 0},
        {"70 columns, values near 1e200", wide, 66, 664},
        {"70 columns, values near 1e-200", wide, 1, -664},
        {"complex, a constant column", complexRef, 1, 0},
        {"complex, values near 1e200", complexRef, 2, 664},
        {"complex, values near 1e-170", complexRef, 0, -565},
    };
    for (const auto& c : cases) {
        TMtx data = c.reference;
        const int p = data.Cols();
        const int kind = data.Complex() ? 2 : 1;
        for (int i = 0; i < data.Rows(); ++i)
            for (int t = 0; t < kind; ++t) {
                double& v = data.Values1D()[(static_cast<std::size_t>(i) * p + c.column) * kind + t];
                v = c.exponent == 0 ? (t == 0 ? 0.1 : 0.0) : std::ldexp(v, c.exponent);
            }
        TMtx got, ref;
        CorrCoef(data, got);
        CorrCoef(c.reference, ref);
        ASSERT_EQ(got.Rows(), p) << c.name;
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j)
                for (int t = 0; t < kind; ++t) {
                    const double v = got.Values1D()[(static_cast<std::size_t>(i) * p + j) * kind + t];
                    if (c.exponent == 0 && (i == c.column || j == c.column))
                        EXPECT_TRUE(PositiveNaN(v)) << c.name << " (" << i << ", " << j << "): " << v;
                    else
                        EXPECT_NEAR(v, ref.Values1D()[(static_cast<std::size_t>(i) * p + j) * kind + t], 1e-14)
                            << c.name << " (" << i << ", " << j << ")";
                }
    }
}

// Moments without a value (0/0, ∞ - ∞) are the library's positive NaN, not the processor's NaN
// with the sign bit set.
TEST(Covariance, UndefinedMomentsArePositiveNaN) {
    TVec one = Vec({7});
    struct TCase {
        const char* name;
        std::function<std::vector<double>()> call;
    };
    const TCase cases[] = {
        {"variance of one value, divisor n - 1",
         [&] {
             double v = 0;
             Covariance(one, v, false);
             return std::vector<double>{v};
         }},
        {"covariance matrix of one observation, divisor n - 1",
         [&] {
             TMtx res;
             Covariance(Mtx(1, 2, {1, 2}), res, false);
             return std::vector<double>(res.Values1D(), res.Values1D() + res.Length());
         }},
        {"covariance of two infinite columns",
         [&] {
             TMtx res;
             Covariance(Mtx(2, 2, {INF, 1, INF, 2}), res, false);
             return std::vector<double>{res.Values(0)[0], res.Values(0)[1]};
         }},
        {"covariance of 70 columns of one observation",
         [&] {
             TMtx row, res;
             row.Size(1, 70, false);
             row.SetVal(2);
             Covariance(row, res, false);
             return std::vector<double>(res.Values1D(), res.Values1D() + res.Length());
         }},
    };
    for (const auto& c : cases)
        for (const double v : c.call()) EXPECT_TRUE(PositiveNaN(v)) << c.name << ": " << v;
}

}  // namespace
}  // namespace Tesmora

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/Regress.h>
#include <tesmora/RegModels.h>
#include "TestSupport.h"
#include "statistics/detail/LeastSquares.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::Vec;
using Testing::Mtx;

// A temporary's address, for the optional (pointer) arguments; it lives to the end of the call.
const TVec* Ptr(const TVec& V) { return &V; }

bool PoolBalanced() {
    const TPoolStats s = PoolStats();
    return s.VecInUse == 0 && s.MtxInUse == 0;
}

// ------------------------------------------------------------------ LinRegress

TEST(LinRegress, ExactLineAndItsCovarianceFactor) {
    const TVec x = Vec({1, 2, 3, 4, 5});
    TVec y;
    LineEval(std::vector<double>{2, 3}, x, y);
    TVec b, yc;
    TMtx v;
    LinRegress(x, y, b, nullptr, &yc, &v);
    EXPECT_NEAR(b[0], 2, 1e-14);
    EXPECT_NEAR(b[1], 3, 1e-14);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(yc[i], y[i], 1e-13);
    // V = [[Σx², −Σx], [−Σx, n]] / (n·Σx² − (Σx)²) = [[55, −15], [−15, 5]] / 50.
    const double expected[4] = {1.1, -0.3, -0.3, 0.1};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v.Values1D()[k], expected[k], 1e-15) << k;
}

TEST(LinRegress, UnitWeightsEqualNoWeightsAndWeightsCountAsGiven) {
    const TVec x = Vec({0, 1, 2, 3, 7});
    const TVec y = Vec({1.2, 1.9, 3.2, 3.8, 9.1});
    TVec b1, b2, b3;
    TMtx v1, v2;
    LinRegress(x, y, b1, nullptr, nullptr, &v1);
    LinRegress(x, y, b2, Ptr(Vec({1, 1, 1, 1, 1})), nullptr, &v2);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(b1[k], b2[k], 1e-14);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v1.Values1D()[k], v2.Values1D()[k], 1e-15);
    // Weight 2 on a point is the same fit as that point twice.
    LinRegress(x, y, b3, Ptr(Vec({1, 1, 2, 1, 1})));
    TVec b4;
    LinRegress(Vec({0, 1, 2, 2, 3, 7}), Vec({1.2, 1.9, 3.2, 3.2, 3.8, 9.1}), b4);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(b3[k], b4[k], 1e-14);
}

TEST(LinRegress, DataFarFromTheOriginKeepTheirDigits) {
    // Pontius-like: x around 1e6 with a small slope; the raw normal equations lose 12 digits.
    TVec x, y;
    x.Size(50, false);
    y.Size(50, false);
    for (int i = 0; i < 50; ++i) {
        x.Values()[i] = 1e6 + i;
        y.Values()[i] = 0.5 + 1e-3 * (1e6 + i);
    }
    TVec b;
    LinRegress(x, y, b);
    EXPECT_NEAR(b[1], 1e-3, 1e-15);
    EXPECT_NEAR(b[0], 0.5, 1e-8);
}

TEST(LinRegress, MessagesAndDegenerateData) {
    TVec b = Vec({7});
    EXPECT_EQ(RaisedMessage([&] { LinRegress(Vec({1, 2, 3}), Vec({1, 2}), b); }), "LinRegress : X.Length <> Y.Length");
    TVec c;
    c.SetIt(true, {1, 0, 2, 0});
    EXPECT_EQ(RaisedMessage([&] { LinRegress(c, Vec({1, 2}), b); }),
              "LinRegress : X.Complex or Y.Complex or Weights.Complex");
    EXPECT_EQ(RaisedMessage([&] { LinRegress(Vec({1, 2}), Vec({1, 2}), b, Ptr(Vec({1}))); }),
              "LinRegress : (Weights.Length <> X.Length) or Weights.Complex)");
    EXPECT_EQ(b.Length(), 1);  // untouched by a failed check
    // All x equal: the results are not finite, but there is no error; the slope is 0/0, which
    // the processor makes a NaN with its sign bit set, and the library's NaN is positive.
    TMtx v;
    LinRegress(Vec({2, 2, 2}), Vec({1, 2, 3}), b, nullptr, nullptr, &v);
    EXPECT_TRUE(std::isnan(b[1]) && !std::signbit(b[1]));
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(std::isnan(v.Values1D()[k]) && std::signbit(v.Values1D()[k])) << k;
    LinRegress(Vec({1, NAN, 3}), Vec({1, 2, 3}), b);
    EXPECT_TRUE(std::isnan(b[0]) && std::isnan(b[1]));
    EXPECT_TRUE(PoolBalanced());
}

// ------------------------------------------------------------------ MulLinRegress

TEST(MulLinRegress, OneColumnWithConstantIsTheStraightLine) {
    const TVec x = Vec({0, 1, 2, 3, 7});
    const TVec y = Vec({1.2, 1.9, 3.2, 3.8, 9.1});
    TMtx a;
    a.SetIt(5, 1, false, {0, 1, 2, 3, 7});
    TVec b1, b2, yc1, yc2;
    TMtx v1, v2;
    LinRegress(x, y, b1, nullptr, &yc1, &v1);
    MulLinRegress(y, a, b2, true, &yc2, &v2);
    ASSERT_EQ(b2.Length(), 2);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(b1[k], b2[k], 1e-14);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v1.Values1D()[k], v2.Values1D()[k], 1e-14);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(yc1[i], yc2[i], 1e-13);
}

TEST(MulLinRegress, EqualWeightsGiveTheUnweightedFitAndZeroWeightsDropRows) {
    const TMtx a = Mtx(6, 2, {1, 0, 2, 1, 3, 5, 4, 2, 5, 9, 6, 1});
    const TVec y = Vec({1, 3, 9, 6, 16, 8});
    TVec b0, b1, yc0, yc1;
    TMtx v0, v1;
    MulLinRegress(y, a, b0, true, &yc0, &v0);
    MulLinRegress(y, a, b1, Vec({3, 3, 3, 3, 3, 3}), true, &yc1, &v1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b0[k], b1[k], 1e-13);
    // Raw weights 3: V = (XᵀWX)⁻¹ is a third of the unweighted factor.
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(v0.Values1D()[k], 3 * v1.Values1D()[k], 1e-13);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(yc0[i], yc1[i], 1e-12);
    // A zero weight removes its row; its fitted value is still finite (X·B).
    TVec b2, b3, yc2;
    MulLinRegress(y, a, b2, Vec({1, 1, 1, 1, 1, 0}), true, &yc2);
    MulLinRegress(Vec({1, 3, 9, 6, 16}), Mtx(5, 2, {1, 0, 2, 1, 3, 5, 4, 2, 5, 9}), b3, true);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b2[k], b3[k], 1e-12);
    EXPECT_TRUE(std::isfinite(yc2[5]));
}

TEST(MulLinRegress, RefinementReachesTheExactSolutionOfAnIllConditionedPolynomial) {
    // Wampler1-like: y = 1 + x + … + x⁵ exactly, x = 0 … 20. Plain QR loses about 6 digits here.
    TVec x, y, b;
    x.Size(21, false);
    y.Size(21, false);
    for (int i = 0; i <= 20; ++i) {
        const double t = i;
        x.Values()[i] = t;
        y.Values()[i] = 1 + t + t * t + t * t * t + t * t * t * t + t * t * t * t * t;
    }
    TMtx a;
    a.Size(21, 5, false);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j < 5; ++j) a.Values(i)[j] = std::pow(x[i], j + 1);
    MulLinRegress(y, a, b, true);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], 1.0, 4 * EPS) << k;
}

TEST(MulLinRegress, TallDesignsReachTheExactSolutionWithALargeResidual) {
    // Polynomials in t (integers, every power and every sum exact in double), each row twice,
    // y = M·b ± 10⁶ on the two copies: the residual is orthogonal to the columns exactly, so b
    // is the exact least-squares solution, far from a zero-residual fit. Thousands of rows span
    // many of the solver's row blocks. t = −50 … 50: the quadratic and the eighth degree are
    // well conditioned once the columns are scaled (seminormal refinement, V against MᵀM);
    // t = 0 … 50, ninth degree: κ ≈ 3e6 (augmented refinement, V column by column).
    struct TCase {
        int Degree;
        bool Constant;
        int T0;
        int Span;
    };
    for (const TCase c : {TCase{2, true, -50, 101}, TCase{2, false, -50, 101}, TCase{8, true, -50, 101},
                          TCase{9, true, 0, 51}, TCase{9, false, 0, 51}}) {
        const int distinct = 2000;
        const int cols = c.Degree + (c.Constant ? 0 : 1);
        TMtx a;
        TVec y, b, coef;
        a.Size(2 * distinct, cols, false);
        y.Size(2 * distinct, false);
        coef.Size(c.Degree + 1, false);
        for (int k = 0; k <= c.Degree; ++k) coef.Values()[k] = k % 2 == 0 ? 3 - k : k - 8;
        for (int i = 0; i < 2 * distinct; ++i) {
            const double t = c.T0 + (i / 2) % c.Span;
            double power = 1, fit = 0;
            for (int k = 0; k <= c.Degree; ++k) {
                const int col = c.Constant ? k - 1 : k;
                if (col >= 0) a.Values(i)[col] = power;
                fit += coef[k] * power;
                power *= t;
            }
            y.Values()[i] = fit + (i % 2 == 0 ? 1e6 : -1e6);
        }
        TMtx v;
        MulLinRegress(y, a, b, c.Constant, nullptr, &v);
        ASSERT_EQ(b.Length(), c.Degree + 1);
        for (int k = 0; k <= c.Degree; ++k)
            EXPECT_NEAR(b[k], coef[k], 8 * EPS * std::fabs(coef[k])) << c.Degree << " " << c.Constant << " " << k;
        for (int k = 0; k <= c.Degree; ++k) EXPECT_GT(v.Values(k)[k], 0.0) << c.Degree << " " << k;
    }
    EXPECT_TRUE(PoolBalanced());
}

TEST(MulLinRegress, CovarianceOfAnIllConditionedDesignDoesNotDependOnTheColumnOrder) {
    // R⁻¹R⁻ᵀ from factorizations in two column orders differ by about eps·κ; refined, both are
    // the exact (MᵀM)⁻¹ of the same doubles. Powers of t = 0 … 20 to the fifth (κ ≈ 3e3, V
    // refined against MᵀM), of t = 0 … 50 on 2020 rows to the eighth (κ ≈ 5e5: x refined on the
    // augmented system, V against MᵀM) and to the ninth (κ ≈ 3e6: V column by column).
    struct TCase {
        int Degree;
        int Rows;
        int Span;
    };
    for (const TCase c : {TCase{5, 21, 21}, TCase{8, 2020, 51}, TCase{9, 2020, 51}}) {
        const int p = c.Degree + 1;
        TMtx a, ar, v, vr;
        TVec y, b, br;
        a.Size(c.Rows, p, false);
        ar.Size(c.Rows, p, false);
        y.Size(c.Rows, false);
        for (int i = 0; i < c.Rows; ++i) {
            const double t = i % c.Span;
            double power = 1;
            for (int k = 0; k < p; ++k, power *= t) {
                a.Values(i)[k] = power;
                ar.Values(i)[p - 1 - k] = power;
            }
            y.Values()[i] = std::sin(0.3 * i);
        }
        MulLinRegress(y, a, b, false, nullptr, &v);
        MulLinRegress(y, ar, br, false, nullptr, &vr);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j) {
                const double scale = std::sqrt(v.Values(i)[i] * v.Values(j)[j]);
                EXPECT_NEAR(vr.Values(p - 1 - i)[p - 1 - j], v.Values(i)[j], 16 * EPS * scale) << c.Degree << " " << i << " " << j;
            }
    }
}

TEST(MulLinRegress, ColumnsNearTheEndsOfTheRangeScaleTheCoefficientsExactly) {
    // Scaling a column by a power of two scales its coefficient (and V's row and column) by the
    // inverse: sums of squares of such columns (2^±1200) overflow or underflow unless formed
    // scaled.
    TMtx a;
    TVec y, b0, b1;
    TMtx v0, v1;
    a.Size(600, 2, false);
    y.Size(600, false);
    for (int i = 0; i < 600; ++i) {
        a.Values(i)[0] = std::sin(0.1 * i);
        a.Values(i)[1] = std::cos(0.37 * i) + 0.5;
        y.Values()[i] = 1 + 2 * a.Values(i)[0] - 3 * a.Values(i)[1] + 0.01 * std::sin(7.0 * i);
    }
    MulLinRegress(y, a, b0, true, nullptr, &v0);
    for (const double s : {0x1p600, 0x1p-600}) {
        TMtx as;
        as.Copy(a);
        for (int i = 0; i < 600; ++i) as.Values(i)[1] *= s;
        MulLinRegress(y, as, b1, true, nullptr, &v1);
        EXPECT_NEAR(b1[0], b0[0], 4 * EPS * std::fabs(b0[0])) << s;
        EXPECT_NEAR(b1[1], b0[1], 4 * EPS * std::fabs(b0[1])) << s;
        EXPECT_NEAR(b1[2] * s, b0[2], 4 * EPS * std::fabs(b0[2])) << s;
        // V's element of the scaled column itself would be out of range (s⁻²); its neighbours are not.
        EXPECT_NEAR(v1.Values(1)[1], v0.Values(1)[1], 1e-13 * v0.Values(1)[1]) << s;
        EXPECT_NEAR(v1.Values(1)[2] * s, v0.Values(1)[2], 1e-13 * std::fabs(v0.Values(1)[2])) << s;
    }
}

TEST(MulLinRegress, MessagesSingularDesignsAndPoolBalance) {
    TVec b;
    TMtx c;
    c.SetIt(1, 1, true, {1, 0});
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1}), c, b, false); }), "MulLinRegress: y.Complex or A.Complex");
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2}), Mtx(3, 1, {1, 2, 3}), b, false); }),
              "MulLinRegress: y.Length <> A.Rows");
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1}), c, b, Vec({1}), false); }),
              "MulLinRegress: Y.Complex or A.Complex");
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2}), Mtx(2, 1, {1, 2}), b, Vec({1}), false); }),
              "MulLinRegress: Y.Length<>Weights.Length");
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2}), Mtx(3, 1, {1, 2, 3}), b, Vec({1, 1}), false); }),
              "MulLinRegress : fRows <> B.Length");
    // Duplicate columns, a zero column, a constant column beside the constant: not determined.
    const std::string singular = std::string("MulLinRegress : ") + detail::RankDeficientMessage;
    TMtx v;
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2, 4}), Mtx(3, 2, {1, 1, 2, 2, 3, 3}), b, false); }), singular);
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2, 4}), Mtx(3, 2, {1, 0, 2, 0, 3, 0}), b, false, nullptr, &v); }),
              singular);
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2, 4}), Mtx(3, 1, {5, 5, 5}), b, true); }), singular);
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({1, 2}), Mtx(2, 1, {5, 5}), b, Vec({1, 2}), true); }), singular);
    // Fewer observations than coefficients: a minimum-norm B, but no covariance factor.
    MulLinRegress(Vec({3}), Mtx(1, 2, {1, 1}), b, false);
    EXPECT_NEAR(b[0], 1.5, 1e-15);
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(Vec({3}), Mtx(1, 2, {1, 1}), b, false, nullptr, &v); }), singular);
    // Non-finite data give NaN, not an error.
    MulLinRegress(Vec({1, NAN, 4}), Mtx(3, 1, {1, 2, 3}), b, true, nullptr, &v);
    EXPECT_TRUE(std::isnan(b[0]) && std::isnan(v.Values1D()[0]));
    MulLinRegress(Vec({1, 2, 4}), Mtx(3, 1, {1, INF, 3}), b, true);
    EXPECT_TRUE(std::isnan(b[1]));
    // The same over many row blocks: a column that is the sum of two others, a NaN far down.
    TMtx tall;
    TVec ty;
    tall.Size(3000, 3, false);
    ty.Size(3000, false);
    for (int i = 0; i < 3000; ++i) {
        tall.Values(i)[0] = i % 7;
        tall.Values(i)[1] = i % 11;
        tall.Values(i)[2] = i % 7 + i % 11;
        ty.Values()[i] = i % 5;
    }
    EXPECT_EQ(RaisedMessage([&] { MulLinRegress(ty, tall, b, true); }), singular);
    tall.Values(2999)[2] = 1;
    tall.Values(2500)[1] = NAN;
    MulLinRegress(ty, tall, b, true, nullptr, &v);
    EXPECT_TRUE(std::isnan(b[0]) && std::isnan(v.Values1D()[0]));
    EXPECT_TRUE(PoolBalanced());
}

TEST(MulLinRegress, OutputsMayAliasTheInputs) {
    TVec y = Vec({1, 3, 2, 5});
    const TMtx a = Mtx(4, 1, {1, 2, 3, 4});
    TVec b;
    MulLinRegress(y, a, b, true);
    TVec y2 = y;
    MulLinRegress(y2, a, y2, true);  // B written over Y
    EXPECT_EQ(y2.Length(), 2);
    EXPECT_NEAR(y2[0], b[0], 1e-15);
    TVec y3 = y;
    TVec b3;
    MulLinRegress(y3, a, b3, true, &y3);  // fitted values written over Y
    EXPECT_NEAR(y3[0], b[0] + b[1], 1e-14);
}

// ------------------------------------------------------------------ RidgeRegress

TEST(RidgeRegress, StandardizedColumnsAndTheRidge) {
    const TMtx a = Mtx(5, 2, {1, 10, 2, 14, 3, 13, 4, 19, 5, 20});
    const TVec y = Vec({3, 5, 6, 9, 10});
    // k = 0: least squares of the standardized columns, no intercept.
    TMtx z;
    z.Size(5, 2, false);
    const double mean[2] = {3, 15.2};
    double sd[2] = {0, 0};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 5; ++i) sd[j] += (a.Values(i)[j] - mean[j]) * (a.Values(i)[j] - mean[j]);
        sd[j] = std::sqrt(sd[j] / 4);
        for (int i = 0; i < 5; ++i) z.Values(i)[j] = (a.Values(i)[j] - mean[j]) / sd[j];
    }
    TVec b0, ref;
    RidgeRegress(y, a, 0, b0);
    MulLinRegress(y, z, ref, false);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(b0[k], ref[k], 1e-13);
    // A larger ridge shrinks the coefficients.
    TVec b1;
    RidgeRegress(y, a, 10, b1);
    EXPECT_LT(std::hypot(b1[0], b1[1]), std::hypot(b0[0], b0[1]));
    // A constant column standardizes to 0: with k > 0 its coefficient is 0; with k = 0 it is not determined.
    const TMtx withConstant = Mtx(4, 2, {1, 7, 2, 7, 3, 7, 5, 7});
    TVec b2;
    RidgeRegress(Vec({1, 2, 2, 4}), withConstant, 0.5, b2);
    EXPECT_EQ(b2[1], 0);
    EXPECT_EQ(RaisedMessage([&] { RidgeRegress(Vec({1, 2, 2, 4}), withConstant, 0, b2); }),
              std::string("RidgeRegress : ") + detail::RankDeficientMessage);
    TMtx c;
    c.SetIt(1, 1, true, {1, 0});
    EXPECT_EQ(RaisedMessage([&] { RidgeRegress(Vec({1}), c, 1, b2); }), "RidgeRegress: (y.Complex) or (A.Complex)");
    EXPECT_EQ(RaisedMessage([&] { RidgeRegress(Vec({1, 2}), a, 1, b2); }), "RidgeRegress: y.Length <> A.Rows");
    EXPECT_TRUE(PoolBalanced());
}

// ------------------------------------------------------------------ RegressTest

// The record at the edges: a perfect fit, no residual degrees of freedom (n = p and n < p: the
// residual variance is not determined, so neither is anything built on it), NaN data, a constant
// Y and a single coefficient. V is the identity on entry; after the call it is ResidualVar·I,
// and BStdDev the square root of its diagonal. Every NaN is the library's positive one.
TEST(RegressTest, EdgesOfTheRecord) {
    struct TCase {
        const char* Name;
        TVec Y, YCalc;
        int P;
        double ResidualVar, R2, AdjustedR2, F, SignifProb;
    };
    const TCase cases[] = {
        {"perfect fit", Vec({1, 2, 3, 4}), Vec({1, 2, 3, 4}), 2, 0, 1, 1, INF, 0},
        {"n = p", Vec({1, 2, 3, 4}), Vec({1, 2, 3, 4}), 4, NAN, 1, NAN, NAN, NAN},
        {"n = p, not a least-squares fit", Vec({1, 2, 3, 4}), Vec({1, 2, 3, 5}), 4, NAN, 1.8, NAN, NAN, NAN},
        {"n < p", Vec({1, 2, 3}), Vec({1, 2, 3}), 5, NAN, 1, NAN, NAN, NAN},
        {"NaN in Y", Vec({1, NAN, 3, 4}), Vec({1, 2, 3, 4}), 2, NAN, NAN, NAN, NAN, NAN},
        {"constant Y", Vec({2, 2, 2, 2}), Vec({2, 2, 2, 2}), 2, 0, NAN, NAN, INF, 0},
        // SST = 0.75, SSR = 0.25, SSE = 0.5 over 3 degrees of freedom; no numerator degree of
        // freedom for the F test.
        {"one coefficient", Vec({1, 2, 2, 2}), Vec({1.5, 1.5, 2, 2}), 1, 0.5 / 3, 1.0 / 3, 1.0 / 3, INF, NAN},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMtx v;
        v.Eye(c.P, c.P, false);
        TRegStats s;
        TVec residuals, sd;
        RegressTest(c.Y, c.YCalc, v, s, residuals, sd);
        const struct {
            const char* Field;
            double Got, Expected;
        } fields[] = {{"ResidualVar", s.ResidualVar, c.ResidualVar}, {"R2", s.R2, c.R2},
                      {"AdjustedR2", s.AdjustedR2, c.AdjustedR2},    {"F", s.F, c.F},
                      {"SignifProb", s.SignifProb, c.SignifProb},    {"V[0][0]", v.Values(0)[0], c.ResidualVar},
                      {"BStdDev[0]", sd[0], std::sqrt(c.ResidualVar)}};
        for (const auto& f : fields) {
            if (std::isnan(f.Expected)) {
                EXPECT_TRUE(std::isnan(f.Got) && !std::signbit(f.Got)) << f.Field << " " << f.Got;
            } else if (std::isinf(f.Expected)) {
                EXPECT_EQ(f.Got, f.Expected) << f.Field;
            } else {
                EXPECT_NEAR(f.Got, f.Expected, 1e-15) << f.Field;
            }
        }
        ASSERT_EQ(sd.Length(), c.P);
    }
}

// F-test p-values against R (scripts/refdata/ftest_ref.R), from the body of the distribution down
// to 3.5e-301, where 1 − FCDF has long been 0. Each data set has exact sums of squares: Y is
// YCalc plus a power of two (S) times a discrete orthogonal polynomial that no fitted term sees,
// t = i − (N + 1)/2 for i = 1 … N. P = 2: YCalc = A + B·t, Y = YCalc + S·P2(t). P = 3: YCalc =
// A + B·t + Q·P2(t), Y = YCalc + S·P3(t). P2 = 12t² − (N² − 1), P3 = 20t³ − (3N² − 7)t.
TEST(RegressTest, SignificanceAgreesWithRDownTo1e300) {
    struct TCase {
        int N, P;
        double A, B, Q, S;
        double F, SignifProb;  // R: the F statistic and pf(F, P − 1, N − P, lower.tail = FALSE)
    };
    const TCase cases[] = {
        {7, 2, 3, 2, 0, 0.25, 0.74074074074074081, 0.42875439555885519},
        {7, 2, 3, 2, 0, 0.015625, 189.62962962962965, 3.6250011503841391e-05},
        {11, 2, 3, 2, 0, 0.0009765625, 33608.205128205125, 2.1746590810309719e-17},
        {7, 2, 3, 2, 0, 3.814697265625e-06, 3181457256.2962966, 3.3245940891315721e-23},
        {21, 2, 3, 2, 0, 6.103515625e-05, 4862961.15942029, 7.5759611362446871e-53},
        {41, 2, 3, 2, 0, 9.5367431640625e-07, 10654182439.689922, 3.9150869330298295e-166},
        {101, 2, 3, 2, 0, 1.52587890625e-05, 17374463.171521034, 2.047540909464259e-261},
        {105, 2, 3, 2, 0, 7.62939453125e-06, 66899802.118380062, 3.516992232639619e-301},
        {9, 3, 1, 1, 1, 0.25, 3.7383838383838386, 0.088246304205374312},
        {9, 3, 1, 1, 1, 6.103515625e-05, 62719673.147474751, 1.09434017341706e-22},
        {51, 3, 1, 1, 1, 0.00390625, 3398.2992645835411, 2.0018806706218195e-52},
        {51, 3, 1, 1, 1, 9.5367431640625e-07, 57014000794.559219, 9.5832623600928651e-226},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.N) + " points, " + std::to_string(c.P) + " coefficients, p = " +
                     std::to_string(c.SignifProb));
        TVec y, yc;
        y.Size(c.N, false);
        yc.Size(c.N, false);
        const double n = c.N;
        for (int i = 1; i <= c.N; ++i) {
            const double t = i - (n + 1) / 2;
            const double p2 = 12 * t * t - (n * n - 1);
            const double p3 = 20 * t * t * t - (3 * n * n - 7) * t;
            const double fit = c.P == 2 ? c.A + c.B * t : c.A + c.B * t + c.Q * p2;
            yc.Values()[i - 1] = fit;
            y.Values()[i - 1] = fit + c.S * (c.P == 2 ? p2 : p3);
        }
        TMtx v;
        v.Eye(c.P, c.P, false);
        TRegStats s;
        RegressTest(y, yc, v, s);
        EXPECT_NEAR(s.F, c.F, 4 * EPS * c.F);
        EXPECT_NEAR(s.SignifProb, c.SignifProb, 1e-12 * c.SignifProb);
    }
}

// Input that has no answer is refused with the routine's message, before any output changes:
// negative weights (a weight is a multiplicity), a wide design whose rows are dependent (the
// minimum-norm solution then rests on rounding), a covariance factor that is no p x p matrix,
// complex data.
TEST(Regression, InputWithoutAnAnswerIsRefused) {
    const TVec x = Vec({1, 2, 3});
    const TVec y = Vec({1, 3, 2});
    const TMtx a = Mtx(3, 1, {1, 2, 3});
    TVec complexY;
    complexY.SetIt(true, {1, 0, 3, 0, 2, 0});
    TVec b = Vec({7});
    TMtx v = Mtx(1, 1, {5});
    TRegStats stats;
    stats.F = -1;
    const std::string rankDeficient = std::string("MulLinRegress : ") + detail::RankDeficientMessage;
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        std::string Message;
    };
    const TCase cases[] = {
        {"LinRegress, a negative weight", [&] { LinRegress(x, y, b, Ptr(Vec({1, -1, 1}))); }, "LinRegress: Weights < 0"},
        {"weighted MulLinRegress, a negative weight",
         [&] { MulLinRegress(y, a, b, Vec({1, 1, -0.5}), true); }, "MulLinRegress: Weights < 0"},
        {"MulLinRegress, wide rank-1 design", [&] { MulLinRegress(Vec({1, 2}), Mtx(2, 3, {1, 2, 3, 2, 4, 6}), b, false); },
         rankDeficient},
        {"MulLinRegress, wide rank-1 design with the constant",
         [&] { MulLinRegress(Vec({1, 2}), Mtx(2, 2, {3, 3, 3, 3}), b, true); }, rankDeficient},
        {"MulLinRegress, wide design with a zero row",
         [&] { MulLinRegress(Vec({1, 2}), Mtx(2, 3, {1, 2, 3, 0, 0, 0}), b, false); }, rankDeficient},
        {"weighted MulLinRegress, wide rank-1 design",
         [&] { MulLinRegress(Vec({1, 2}), Mtx(2, 3, {1, 2, 3, 2, 4, 6}), b, Vec({1, 2}), false); }, rankDeficient},
        {"RegressTest, 0 x 0 V", [&] { TMtx e; RegressTest(y, y, e, stats); }, "RegressTest: V.Cols = 0"},
        {"RegressTest, V not square", [&] { TMtx e = Mtx(1, 2, {1, 0}); RegressTest(y, x, e, stats); },
         "RegressTest: V.Rows <> V.Cols"},
        {"RegressTest, complex Y", [&] { RegressTest(complexY, x, v, stats); },
         "RegressTest: Y.Complex or YCalc.Complex or V.Complex or Weights.Complex"},
        {"RegressTest, complex weights",
         [&] {
             TVec w;
             w.SetIt(true, {1, 0, 1, 0, 1, 0});
             RegressTest(y, x, v, stats, &w);
         },
         "RegressTest: Y.Complex or YCalc.Complex or V.Complex or Weights.Complex"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RaisedMessage(c.Call), c.Message);
        ASSERT_EQ(b.Length(), 1);
        EXPECT_EQ(b[0], 7);
        EXPECT_EQ(v.Values(0)[0], 5);
        EXPECT_EQ(stats.F, -1);
        EXPECT_TRUE(PoolBalanced());
    }
    // A wide design of independent rows keeps its minimum-norm solution.
    MulLinRegress(Vec({1, 2}), Mtx(2, 3, {1, 0, 1, 0, 1, 0}), b, false);
    ASSERT_EQ(b.Length(), 3);
    EXPECT_NEAR(b[0], 0.5, 1e-15);
    EXPECT_NEAR(b[1], 2, 1e-15);
    EXPECT_NEAR(b[2], 0.5, 1e-15);
}

TEST(RegressTest, WeightsResidualsAndStandardErrors) {
    const TVec x = Vec({1, 2, 3, 4, 5, 6});
    const TVec y = Vec({1.1, 1.9, 3.2, 3.9, 5.3, 5.8});
    TVec b, yc;
    TMtx v;
    LinRegress(x, y, b, nullptr, &yc, &v);
    TMtx v1 = v, v2 = v, v3 = v;
    TRegStats s1, s2, s3;
    RegressTest(y, yc, v1, s1);
    RegressTest(y, yc, v2, s2, Ptr(Vec({1, 1, 1, 1, 1, 1})));
    RegressTest(y, yc, v3, s3, Ptr(Vec({2, 2, 2, 2, 2, 2})));
    EXPECT_NEAR(s1.ResidualVar, s2.ResidualVar, 1e-15);
    EXPECT_NEAR(s3.ResidualVar, 2 * s1.ResidualVar, 1e-15);
    EXPECT_NEAR(s3.R2, s1.R2, 1e-15);
    EXPECT_NEAR(s3.AdjustedR2, s1.AdjustedR2, 1e-15);
    EXPECT_NEAR(s3.F, s1.F, 1e-9);
    EXPECT_NEAR(s1.AdjustedR2, 1 - (1 - s1.R2) * 5 / 4, 1e-15);
    EXPECT_GT(s1.SignifProb, 0);
    EXPECT_LT(s1.SignifProb, 1e-4);
    TVec res, sd;
    TMtx v4 = v;
    RegressTest(y, yc, v4, s1, res, sd);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(res[i], y[i] - yc[i]);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(sd[k] * sd[k], v4.Values(k)[k], 1e-15);
    // Twice with the same V scales it twice.
    TMtx v5 = v;
    RegressTest(y, yc, v5, s1);
    RegressTest(y, yc, v5, s1);
    EXPECT_NEAR(v5.Values1D()[0], v.Values1D()[0] * s1.ResidualVar * s1.ResidualVar, 1e-15);
    EXPECT_EQ(RaisedMessage([&] { RegressTest(y, Vec({1}), v5, s1); }), "RegressTest: Y.Length <> YCalc.Length");
    EXPECT_EQ(RaisedMessage([&] { RegressTest(y, yc, v5, s1, Ptr(Vec({1}))); }), "RegressTest: Weights.Length <> Y.Length");
    // One coefficient: no numerator degrees of freedom, SignifProb NaN.
    TMtx v1x1 = Mtx(1, 1, {1});
    RegressTest(y, yc, v1x1, s1);
    EXPECT_TRUE(std::isnan(s1.SignifProb));
}

}  // namespace
}  // namespace Tesmora

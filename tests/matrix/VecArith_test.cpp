// Vector arithmetic: mixed-kind promotion, checks and their messages, aliasing, the reciprocal
// threshold rule, special values of the elementwise functions, reductions, magnitude-ordered
// selection, autocorrelation, polar conversion and the drawing envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include "TestSupport.h"

using namespace Tesmora;
using Tesmora::Testing::RaisedMessage;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double QNaN = std::numeric_limits<double>::quiet_NaN();

TVec Real(std::initializer_list<double> a) {
    TVec v;
    v.SetIt(false, a);
    return v;
}

// Pairs (re, im).
TVec Cplx(std::initializer_list<double> a) {
    TVec v;
    v.SetIt(true, a);
    return v;
}

// Same kind, same length and the same doubles (NaN equal to NaN, -0 equal to 0).
::testing::AssertionResult SameValues(const TVec& v, const TVec& expected, double tol = 0) {
    if (v.Complex() != expected.Complex() || v.Length() != expected.Length())
        return ::testing::AssertionFailure() << "kind/length " << v.Complex() << "/" << v.Length() << ", expected "
                                             << expected.Complex() << "/" << expected.Length();
    for (int i = 0; i < v.DoubleCount(); ++i) {
        const double a = v.Values()[i];
        const double b = expected.Values()[i];
        const bool same = (std::isnan(a) && std::isnan(b)) || a == b || std::fabs(a - b) <= tol * std::fabs(b);
        if (!same) return ::testing::AssertionFailure() << "double " << i << ": " << a << ", expected " << b;
    }
    return ::testing::AssertionSuccess();
}

double UlpDistance(double a, double b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) return 0;
    return std::fabs(a - b) / (std::nextafter(std::fabs(b), Inf) - std::fabs(b));
}

}  // namespace

// ------------------------------------------------------------------ binary in-place members

struct TMixedCase {
    const char* Name;
    char Op;  // '+', '-', '*'
    TVec Self;
    TVec Vec;
    TVec Expected;
};

TEST(VecArith, InPlaceBinaryOperationsPromoteMixedKinds) {
    const TMixedCase cases[] = {
        {"real+real", '+', Real({1, 2}), Real({10, 20}), Real({11, 22})},
        {"cplx+real", '+', Cplx({1, 1, 2, 2}), Real({1, 2}), Cplx({2, 1, 4, 2})},
        {"real+cplx", '+', Real({1, 2}), Cplx({1, 1, 2, 2}), Cplx({2, 1, 4, 2})},
        {"cplx-real", '-', Cplx({1, 1, 2, 2}), Real({1, 2}), Cplx({0, 1, 0, 2})},
        {"real-cplx", '-', Real({1, 2}), Cplx({1, 1, 2, 3}), Cplx({0, -1, 0, -3})},
        {"cplx-cplx", '-', Cplx({1, 1}), Cplx({0.5, 2}), Cplx({0.5, -1})},
        {"real*real", '*', Real({2, 3}), Real({4, 5}), Real({8, 15})},
        {"cplx*real", '*', Cplx({1, 1}), Real({3}), Cplx({3, 3})},
        {"real*cplx", '*', Real({3}), Cplx({1, 2}), Cplx({3, 6})},
        {"cplx*cplx", '*', Cplx({1, 2}), Cplx({3, 4}), Cplx({-5, 10})},
    };
    for (const auto& c : cases) {
        TVec self = c.Self;
        TVec& r = c.Op == '+' ? self.Add(c.Vec) : c.Op == '-' ? self.Sub(c.Vec) : self.Mul(c.Vec);
        EXPECT_EQ(&r, &self) << c.Name;
        EXPECT_TRUE(SameValues(self, c.Expected)) << c.Name;
    }
}

TEST(VecArith, AddWithFactorUsesAxpyAndNeedsEqualKinds) {
    TVec v = Real({1, 2, 3});
    v.Add(Real({1, 1, 1}), 2.5, 7);  // the imaginary factor is ignored for real data
    EXPECT_TRUE(SameValues(v, Real({3.5, 4.5, 5.5})));

    TVec c = Cplx({1, 0, 0, 1});
    c.Add(Cplx({1, 0, 2, 0}), 0, 1);  // + i·Vec
    EXPECT_TRUE(SameValues(c, Cplx({1, 1, 0, 3})));

    // The kind check of a factored add always runs.
    TVec r = Real({1, 2});
    r.ConditionCheck = false;
    EXPECT_EQ(RaisedMessage([&] { r.Add(Cplx({1, 1, 2, 2}), 2, 0); }), "TVec.Add: Vec.Complex <> Complex");
    EXPECT_TRUE(SameValues(r, Real({1, 2})));
}

TEST(VecArith, UncheckedAliasingStillComputesFromTheOriginalValues) {
    TVec v = Real({1, 2, 3});
    v.ConditionCheck = false;
    v.Add(v);
    EXPECT_TRUE(SameValues(v, Real({2, 4, 6})));
    v.Add(v, -0.5);
    EXPECT_TRUE(SameValues(v, Real({1, 2, 3})));

    TVec w = Real({1, 2, 3, 4, 5});
    w.ConditionCheck = false;
    w.Add(w, w, 0, 1, 1, 4);  // w[1+k] = w[k] + w[1+k] from the values before the call
    EXPECT_TRUE(SameValues(w, Real({1, 3, 5, 7, 9})));

    TVec d = Real({1, 4, 9, 16});
    d.ConditionCheck = false;
    d.Difference(d, 0, 0, 4);
    EXPECT_TRUE(SameValues(d, Real({3, 5, 7, 16})));
}

struct TCheckCase {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
};

TEST(VecArith, ChecksRaiseTheirMessages) {
    TVec r2 = Real({1, 2}), r3 = Real({1, 2, 3}), c2 = Cplx({1, 1, 2, 2}), self = Real({1, 2});
    TVec c1 = Cplx({1, 2});
    const TCheckCase cases[] = {
        {"Add alias", [&] { self.Add(self); }, "TVec.Add: Self = Vec"},
        {"Add length", [&] { self.Add(r3); }, "Vec.Length <> Length"},
        {"Sub length", [&] { self.Sub(r3); }, "Vec.Length <> Length"},
        {"Sub alias", [&] { self.Sub(self); }, "Vec = Src"},
        {"Mul length", [&] { self.Mul(r3); }, "Length <> Vec.Length"},
        {"Mul alias", [&] { self.Mul(self); }, "Self = Vec"},
        {"Add3 length", [&] { self.Add(r2, r3); }, "Vec1.Length <> Vec2.Length"},
        {"Add3 kind", [&] { self.Add(r2, c2); }, "Vec1.Complex <> Vec2.Complex"},
        {"Add3 alias", [&] { self.Add(r2, self); }, "(Self = Vec1) or (Self = Vec2)"},
        {"Sub3 kind", [&] { self.Sub(r2, c2); }, "Vec1.Complex  <> Vec2.Complex"},
        {"Sub3 alias", [&] { self.Sub(self, r2); }, "(Self = Vec1) or (Self = Vec2)"},
        {"Mul3 kind", [&] { self.Mul(r2, c2); }, "Vec1.Complex  <> Vec2.Complex"},
        {"AddRange negative", [&] { self.Add(r2, r2, 0, -1, 0, 1); },
         "(Len <= 0) or (Index < 0) or (Vec1Index < 0) or (Vec2Index < 0)"},
        {"AddRange vec1", [&] { self.Add(r2, r3, 1, 0, 0, 2); }, "(Vec1Index + Len) > Vec1.Length"},
        {"AddRange vec2", [&] { self.Add(r3, r2, 0, 1, 0, 2); }, "(Vec2Index + Len) > Vec2.Length"},
        {"AddRange self", [&] { self.Add(r3, r3, 0, 0, 1, 2); }, "(Index + Len) > Length"},
        {"AddRange kinds", [&] { self.Add(r2, c2, 0, 0, 0, 1); }, "Vec1.Complex  <> Vec2.Complex"},
        {"AddRange self kind", [&] { self.Add(c2, c2, 0, 0, 0, 1); }, "Complex  <> Vec2.Complex"},
        {"AddRange alias", [&] { self.Add(self, r2, 0, 0, 0, 1); }, "(Self = Vec1) or (Self = Vec2)"},
        {"SubRange negative", [&] { self.Sub(r2, r2, 0, 0, -1, 1); }, "(Len <= 0) or (Index < 0) or (VecIndex < 0)"},
        {"SubRange self kind", [&] { self.Sub(c2, c2, 0, 0, 0, 1); }, "Complex <> Vec1.Complex"},
        {"DivideVec lengths", [&] { self.DivideVec(r2, r3); }, "Num.Length <> Den.Length"},
        {"DivideVec alias", [&] { self.DivideVec(r2, self); }, "(Self = Num) or (Self = Den)"},
        {"DivideVec1 length", [&] { self.DivideVec(r3); }, "Vec.Length <> Length"},
        {"DivideVec1 kind", [&] { self.DivideVec(c2); }, "Vec.Complex  <> Complex"},
        {"DivideVec1 alias", [&] { self.DivideVec(self); }, "(Self = Vec)"},
        {"Scale range negative", [&] { self.Scale(2, -1, 1); }, "(Len <= 0) or (Index < 0)"},
        {"Scale range", [&] { self.Scale(2, 1, 2); }, "Index+Len > Length"},
        {"Exp range", [&] { self.Exp(2, 1); }, "Index+Len > Length"},
        {"Abs alias", [&] { self.Abs(self); }, "Self = Vec"},
        {"Mag real", [&] { self.Mag(r2); }, "Complex = False"},
        {"Mag alias", [&] { c2.Mag(c2); }, "Self = Vec"},
        {"Normalize complex", [&] { self.Normalize(c2, 0.0, 1.0); }, "Vec.Complex = True"},
        {"Normalize alias", [&] { self.Normalize(self, 0.0, 1.0); }, "Self = Vec"},
        {"Difference source", [&] { self.Difference(r2, 1, 0, 2); }, "(Len + VecIndex) > Vec.Length"},
        {"Difference target", [&] { self.Difference(r3, 0, 0, 3); }, "(Len + Index) > Length"},
        {"Difference kind", [&] { self.Difference(c2, 0, 0, 2); }, "Complex <> Vec.Complex"},
        {"Difference alias", [&] { self.Difference(self, 0, 0, 2); }, "Vec = Self"},
        {"RealToCplx length", [&] { self.RealToCplx(r2, r3); }, "ReVec.Length <> ImVec.Length"},
        {"RealToCplx alias", [&] { self.RealToCplx(r2, self); }, "(Self = ReVec) or (Self = ImVec)"},
        {"CartToPolar real", [&] { self.CartToPolar(r2, r3); }, "TVec.CartToPolar: Not complex!"},
        {"AutoCorr lags", [&] { self.AutoCorrNormal(r2, 3); }, "TVec.AutoCorrNormal: Lags > Vec.Length"},
        {"AutoCorr alias", [&] { self.AutoCorrNormal(self, 1); }, "TVec.AutoCorrNormal: Self = Vec"},
        {"DotProd complex", [&] { (void)self.DotProd(c2); }, "Vec.Complex or Self.Complex"},
        {"Mean real", [&] { TCplx m; self.Mean(m); }, "Complex = False"},
        {"Mean range", [&] { TCplx m; c2.Mean(m, 1, 2); }, "Index + Len > Length"},
        {"Sum real", [&] { TCplx m; self.Sum(m); }, "Complex = False"},
        {"Max real", [&] { TCplx m; (void)self.Max(m, 0, 1); }, "Complex = False"},
        {"Max range", [&] { TCplx m; (void)c2.Max(m, 1, 2); }, "Len+Index > Length"},
        {"Min range", [&] { TCplx m; (void)c2.Min(m, 2, 1); }, "Len+Index > Length"},
        {"PixelDownSample complex", [&] { self.PixelDownSample(10, c2, nullptr, nullptr, true); }, "Src.Complex = True"},
        {"PixelDownSample no X", [&] { self.PixelDownSample(10, r2, nullptr, &r3, false); }, "(X = nil) or (NX = nil)"},
        {"PixelDownSample X length", [&] { self.PixelDownSample(10, r2, &r3, &c1, false); }, "SrcX.Length <> SrcY.Length"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RaisedMessage(c.Call), c.Message) << c.Name;
        EXPECT_TRUE(SameValues(self, Real({1, 2}))) << c.Name << " changed Self";
    }
}

TEST(VecArith, ConditionCheckOffSkipsItsChecksAndLeavesSelfAlone) {
    TVec self = Real({1, 2});
    self.ConditionCheck = false;
    const TVec r3 = Real({1, 2, 3});
    TVec c2 = Cplx({1, 1, 2, 2});
    EXPECT_EQ(RaisedMessage([&] { self.Add(r3); }), "");
    EXPECT_EQ(RaisedMessage([&] { self.Add(r3, r3, 0, 0, 1, 3); }), "");
    EXPECT_EQ(RaisedMessage([&] { self.DivideVec(r3); }), "");
    EXPECT_EQ(RaisedMessage([&] { self.Difference(r3, 0, 0, 3); }), "");
    EXPECT_EQ(RaisedMessage([&] { self.PixelDownSample(10, c2, nullptr, nullptr, true); }), "");
    EXPECT_TRUE(SameValues(self, Real({1, 2})));
    // Checks outside ConditionCheck still run.
    EXPECT_EQ(RaisedMessage([&] { self.Sub(r3); }), "Vec.Length <> Length");
}

// ------------------------------------------------------------------ producing members and ranges

TEST(VecArith, ProducingMembersTakeTheKindAndLengthOfTheirFirstSource) {
    TVec v = Real({9});
    v.Add(Cplx({1, 2, 3, 4}), Cplx({10, 20, 30, 40}));
    EXPECT_TRUE(SameValues(v, Cplx({11, 22, 33, 44})));
    v.Sub(Real({5, 6, 7}), Real({1, 1, 1}));
    EXPECT_TRUE(SameValues(v, Real({4, 5, 6})));
    v.Mul(Cplx({1, 2}), Cplx({3, 4}));
    EXPECT_TRUE(SameValues(v, Cplx({-5, 10})));

    // An empty first source leaves Self as it was.
    TVec keep = Real({1, 2});
    keep.Add(TVec(), TVec());
    keep.Sqr(TVec());
    keep.Ln(TVec());
    EXPECT_TRUE(SameValues(keep, Real({1, 2})));
}

TEST(VecArith, RangedAddAndSubWriteOnlyTheirRange) {
    TVec v = Real({0, 0, 0, 0});
    v.Add(Real({1, 2, 3}), Real({10, 20, 30}), 1, 0, 2, 2);
    EXPECT_TRUE(SameValues(v, Real({0, 0, 12, 23})));
    v.Sub(Real({1, 2, 3}), Real({10, 20, 30}), 0, 2, 0, 1);
    EXPECT_TRUE(SameValues(v, Real({-29, 0, 12, 23})));
    v.Add(Real({1}), Real({1}), 5, 5, 5, 0);  // Len = 0: nothing, no checks
    EXPECT_TRUE(SameValues(v, Real({-29, 0, 12, 23})));

    TVec c = Cplx({0, 0, 0, 0});
    c.Add(Cplx({1, 2, 3, 4}), Cplx({1, 1, 1, 1}), 1, 0, 0, 1);
    EXPECT_TRUE(SameValues(c, Cplx({4, 5, 0, 0})));
}

TEST(VecArith, LongResultsAreExactWhateverTheirAlignment) {
    // Results of 2^19 doubles and more take the streaming-store path, with a scalar head up to
    // the store alignment and a scalar tail; a ranged Add at an odd index misaligns the target.
    const int n = (1 << 19) + 37;
    TVec a, b;
    a.Size(n, false);
    b.Size(n, false);
    for (int i = 0; i < n; ++i) {
        a.Values()[i] = 1.0 + i * 0.25;
        b.Values()[i] = 3.0 - i * 0.5;
    }
    TVec sum, diff, prod, quot;
    sum.Add(a, b);
    diff.Sub(a, b);
    prod.Mul(a, b);
    quot.DivideVec(a, b);
    TVec ranged;
    ranged.Size(n, false).SetZero();
    ranged.Add(a, b, 1, 2, 3, n - 5);
    for (int i = 0; i < n; ++i) {
        const double x = a.Values()[i], y = b.Values()[i];
        ASSERT_EQ(sum.Values()[i], x + y) << i;
        ASSERT_EQ(diff.Values()[i], x - y) << i;
        ASSERT_EQ(prod.Values()[i], x * y) << i;
        ASSERT_EQ(quot.Values()[i], x / y) << i;
        const double expected = (i >= 3 && i < n - 2) ? a.Values()[i - 2] + b.Values()[i - 1] : 0.0;
        ASSERT_EQ(ranged.Values()[i], expected) << i;
    }
}

// ------------------------------------------------------------------ division and reciprocals

TEST(VecArith, RealDivisionFollowsIeee) {
    TVec q;
    q.DivideVec(Real({1, -1, 0, 6}), Real({0, 0, 0, 3}));
    EXPECT_TRUE(SameValues(q, Real({Inf, -Inf, QNaN, 2})));
    q.DivideVec(Real({2, 2, 2, 2}));
    EXPECT_TRUE(SameValues(q, Real({Inf, -Inf, QNaN, 1})));
}

// Invalid operations give the library's NAN (positive quiet NaN), not the hardware's default NaN
// with the sign bit set; NaN operands pass through as they are. Long quotients take the
// streamed-store path, so both lengths are checked.
TEST(VecArith, InvalidOperationsGiveTheLibraryNaN) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    const std::uint64_t libraryNaN = bits(NAN);
    const double signedNaN = -QNaN;
    struct Case {
        const char* Name;
        std::function<double()> Result;
        std::uint64_t Expected;
    };
    const auto quotient = [](int n, double a, double b) {
        TVec num, den, q;
        num.Size(n, false).SetVal(1.0);
        den.Size(n, false).SetVal(1.0);
        num.Values()[n - 1] = a;
        den.Values()[n - 1] = b;
        q.DivideVec(num, den);
        return q.Values()[n - 1];
    };
    const auto inPlaceQuotient = [](double a, double b) {
        TVec q = Real({1, a});
        q.DivideVec(Real({1, b}));
        return q.Values()[1];
    };
    const int longLength = (1 << 19) + 3;
    const Case cases[] = {
        {"Sqrt(-1)", [] { return Real({4, -1}).Sqrt().Values()[1]; }, libraryNaN},
        {"Sqrt(-Inf)", [] { return Real({-Inf}).Sqrt().Values()[0]; }, libraryNaN},
        {"Sqrt of a long vector", [] { TVec v; v.Size(1000, false).SetVal(-2.0); return v.Sqrt().Values()[999]; }, libraryNaN},
        {"Mtx SqrtElem(-4)", [] { TMtx m; m.SetIt(1, 2, false, {4, -4}); return m.SqrtElem().Values1D()[1]; }, libraryNaN},
        {"0/0", [&] { return quotient(4, 0, 0); }, libraryNaN},
        {"Inf/Inf", [&] { return quotient(4, Inf, -Inf); }, libraryNaN},
        {"0/0, long", [&] { return quotient(longLength, 0, 0); }, libraryNaN},
        {"Inf/Inf, long", [&] { return quotient(longLength, -Inf, Inf); }, libraryNaN},
        {"0/0 in place", [&] { return inPlaceQuotient(0, 0); }, libraryNaN},
        {"signed NaN operand", [&] { return quotient(4, signedNaN, 2); }, bits(signedNaN)},
        {"signed NaN operand, long", [&] { return quotient(longLength, signedNaN, 2); }, bits(signedNaN)},
        {"Ln(-1)", [] { return Real({-1}).Ln().Values()[0]; }, libraryNaN},
        {"Power(-4, 0.5)", [] { return Real({-4}).Power(0.5).Values()[0]; }, libraryNaN},
    };
    for (const auto& c : cases) EXPECT_EQ(bits(c.Result()), c.Expected) << c.Name;
}

TEST(VecArith, ComplexDivisionMatchesComplexArithmetic) {
    const std::vector<std::complex<double>> num = {{1, 2}, {-3, 0.5}, {1e200, 1e200}, {1e-100, 3e-100}, {0, 1}};
    const std::vector<std::complex<double>> den = {{3, -4}, {0.25, 8}, {1e200, -2e200}, {2e-100, 1e-100}, {1, 0}};
    TVec n, d, q;
    n.Size(5, true);
    d.Size(5, true);
    for (int i = 0; i < 5; ++i) {
        n.CValues()[i] = TCplx{num[i].real(), num[i].imag()};
        d.CValues()[i] = TCplx{den[i].real(), den[i].imag()};
    }
    q.DivideVec(n, d);
    TVec inPlace = n;
    inPlace.DivideVec(d);
    for (int i = 0; i < 5; ++i) {
        const std::complex<double> expected = num[i] / den[i];
        EXPECT_NEAR(q.CValues()[i].Re, expected.real(), 4e-16 * std::abs(expected)) << i;
        EXPECT_NEAR(q.CValues()[i].Im, expected.imag(), 4e-16 * std::abs(expected)) << i;
        EXPECT_EQ(inPlace.CValues()[i].Re, q.CValues()[i].Re) << i;
        EXPECT_EQ(inPlace.CValues()[i].Im, q.CValues()[i].Im) << i;
    }
    // Denominators below 2^-511 in magnitude go through the thresholded reciprocal: the
    // quotient stays finite instead of overflowing.
    q.DivideVec(Cplx({1, 0, 1, 1}), Cplx({0, 0, 1e-160, 0}));
    EXPECT_EQ(q.CValues()[0].Re, 1 / std::bit_cast<double>(std::uint64_t{0x1FF0000000000001}));
    EXPECT_TRUE(std::isfinite(q.CValues()[1].Re) && std::isfinite(q.CValues()[1].Im));
}

struct TInvCase {
    double X;
    double Threshold;
    double Expected;
};

TEST(VecArith, RealReciprocalWithThreshold) {
    const TInvCase cases[] = {
        {2, 0.1, 0.5}, {0.01, 0.1, 10}, {-0.01, 0.1, -10}, {0.0, 0.1, 10}, {-0.0, 0.1, -10},
        {QNaN, 0.1, QNaN}, {Inf, 0.1, 0}, {0.0, 0.0, Inf}, {0.1, 0.1, 10},
    };
    for (const auto& c : cases) {
        TVec v = Real({c.X});
        v.Inv(c.Threshold);
        TVec w;
        w.Inv(Real({c.X}), c.Threshold);
        EXPECT_TRUE(SameValues(v, Real({c.Expected}))) << c.X << " threshold " << c.Threshold;
        EXPECT_TRUE(SameValues(w, v)) << c.X;
        if (!std::isnan(c.Expected)) {
            EXPECT_EQ(std::signbit(v.Values()[0]), std::signbit(c.Expected)) << c.X;
        }
    }
}

TEST(VecArith, ComplexReciprocalThresholdBoundsTheResult) {
    // The two-operand form thresholds |z|, the in-place form |z|^2 (it is passed sqrt(T)).
    const TVec z = Cplx({0.03, 0.04, 0, 0, 3, 4});  // magnitudes 0.05, 0, 5
    TVec two;
    two.Inv(z, 0.1);
    EXPECT_NEAR(std::hypot(two.CValues()[0].Re, two.CValues()[0].Im), 10, 1e-14);
    EXPECT_NEAR(two.CValues()[0].Re, 6, 1e-14);  // direction of 1/z kept: (0.6, -0.8)·10
    EXPECT_NEAR(two.CValues()[0].Im, -8, 1e-14);
    EXPECT_EQ(two.CValues()[1].Re, 10);
    EXPECT_EQ(two.CValues()[1].Im, 0);
    EXPECT_NEAR(two.CValues()[2].Re, 0.12, 1e-16);
    EXPECT_NEAR(two.CValues()[2].Im, -0.16, 1e-16);

    TVec inPlace = z;
    inPlace.Inv(0.01);  // |z|^2 = 0.0025 < 0.01: |1/z|^2 = 1/0.01
    EXPECT_NEAR(std::hypot(inPlace.CValues()[0].Re, inPlace.CValues()[0].Im), 10, 1e-14);
    EXPECT_NEAR(inPlace.CValues()[2].Re, 0.12, 1e-16);
}

TEST(VecArith, ComplexReciprocalIsAccurateAcrossTheRange) {
    const std::vector<std::complex<double>> zs = {{1e-200, 1e-200}, {1e200, -3e200}, {1, 1e-170}, {0.5, -0.25},
                                                  {3e-310, 0},      {Inf, 0},        {1, QNaN}};
    TVec z, r;
    z.Size(static_cast<int>(zs.size()), true);
    for (std::size_t i = 0; i < zs.size(); ++i) z.CValues()[i] = TCplx{zs[i].real(), zs[i].imag()};
    r.Inv(z, 0);
    for (std::size_t i = 0; i + 3 < zs.size(); ++i) {
        const std::complex<double> e = 1.0 / zs[i];
        EXPECT_LE(UlpDistance(r.CValues()[i].Re, e.real()), 2) << i;
        if (e.imag() != 0) {
            EXPECT_LE(UlpDistance(r.CValues()[i].Im, e.imag()), 2) << i;
        }
    }
    EXPECT_EQ(r.CValues()[4].Re, Inf);  // 1/3e-310 overflows
    EXPECT_EQ(r.CValues()[5].Re, 0);
    EXPECT_TRUE(std::isnan(r.CValues()[6].Re) && std::isnan(r.CValues()[6].Im));
}

TEST(VecArith, DivideUsesTheThresholdedReciprocal) {
    TVec v = Real({1, 1, 8});
    v.Divide(Real({0, 1e-9, 4}), 1e-6);
    EXPECT_TRUE(SameValues(v, Real({1e6, 1e6, 2})));
}

// ------------------------------------------------------------------ scaling and elementwise functions

TEST(VecArith, ScaleOffsetAndSign) {
    TVec v = Real({1, -2});
    EXPECT_EQ(&v.Scale(3).Offset(1).Sign(), &v);
    EXPECT_TRUE(SameValues(v, Real({-4, 5})));
    v.Scale(TCplx{2, 5});  // real data take the real part
    v.Offset(TCplx{1, 9});
    EXPECT_TRUE(SameValues(v, Real({-7, 11})));

    TVec c = Cplx({1, 2});
    c.Scale(TCplx{0, 1});
    EXPECT_TRUE(SameValues(c, Cplx({-2, 1})));
    TVec d = Cplx({Inf, 1});
    d.Scale(TCplx{2, 0});  // a real factor must not create NaN from inf·0
    EXPECT_TRUE(SameValues(d, Cplx({Inf, 2})));
    d.Offset(3.0).Offset(TCplx{0, 1});
    EXPECT_TRUE(SameValues(d, Cplx({Inf, 3})));

    TVec r = Cplx({1, 1, 2, 2, 3, 3});
    r.Scale(10, 1, 1);
    EXPECT_TRUE(SameValues(r, Cplx({1, 1, 20, 20, 3, 3})));
}

struct TFunctionCase {
    const char* Name;
    std::function<void(TVec&)> Apply;
    TVec Input;
    TVec Expected;
};

TEST(VecArith, ElementwiseFunctionsOnSpecialValues) {
    const double e = std::exp(1.0);
    const TFunctionCase cases[] = {
        {"Sqrt", [](TVec& v) { v.Sqrt(); }, Real({4, 0, -1, Inf, QNaN}), Real({2, 0, QNaN, Inf, QNaN})},
        {"Ln", [](TVec& v) { v.Ln(); }, Real({1, 0, -0.0, -1, Inf, QNaN, e}), Real({0, -Inf, -Inf, QNaN, Inf, QNaN, 1})},
        {"Exp", [](TVec& v) { v.Exp(); }, Real({0, -Inf, Inf, QNaN, 710, -746}), Real({1, 0, Inf, QNaN, Inf, 0})},
        {"Power 0.5", [](TVec& v) { v.Power(0.5); }, Real({4, -4, 0, Inf, QNaN}), Real({2, QNaN, 0, Inf, QNaN})},
        {"Power -1", [](TVec& v) { v.Power(-1); }, Real({0, -0.0, -2, 4}), Real({Inf, Inf, QNaN, 0.25})},
        {"Power 2 of negative", [](TVec& v) { v.Power(2); }, Real({-8, 3}), Real({QNaN, 9})},
        {"Power 0", [](TVec& v) { v.Power(0); }, Real({5, 0, Inf, -1, QNaN}), Real({1, QNaN, QNaN, QNaN, QNaN})},
        {"Power NaN", [](TVec& v) { v.Power(QNaN); }, Real({1, 2}), Real({QNaN, QNaN})},
        {"Power Inf", [](TVec& v) { v.Power(Inf); }, Real({2, 0.5, 1}), Real({Inf, 0, QNaN})},
        {"IntPower 3", [](TVec& v) { v.IntPower(3); }, Real({-2, 0.5, QNaN}), Real({-8, 0.125, QNaN})},
        {"IntPower -2", [](TVec& v) { v.IntPower(-2); }, Real({2, 0, -4}), Real({0.25, Inf, 0.0625})},
        {"IntPower 0", [](TVec& v) { v.IntPower(0); }, Real({0, QNaN, 7}), Real({1, 1, 1})},
        {"Sqr", [](TVec& v) { v.Sqr(); }, Real({-3, 1e200}), Real({9, Inf})},
        {"Trunc", [](TVec& v) { v.Trunc(); }, Real({1.7, -1.7, 2.5e9 + 0.5, QNaN, -Inf}), Real({1, -1, 2.5e9, QNaN, -Inf})},
        {"Reverse", [](TVec& v) { v.Reverse(); }, Real({1, 2, 3}), Real({3, 2, 1})},
        {"Ramp", [](TVec& v) { v.Ramp(1, 0.5); }, Real({9, 9, 9}), Real({1, 1.5, 2})},
        {"Cplx Sqr", [](TVec& v) { v.Sqr(); }, Cplx({1, 2}), Cplx({-3, 4})},
        {"Cplx Sqrt", [](TVec& v) { v.Sqrt(); }, Cplx({-4, 0, 0, 2}), Cplx({0, 2, 1, 1})},
        {"Cplx Ln", [](TVec& v) { v.Ln(); }, Cplx({-1, 0, 0, 0}), Cplx({0, PI, -Inf, 0})},
        {"Cplx Exp", [](TVec& v) { v.Exp(); }, Cplx({0, 0, 1, 0}), Cplx({1, 0, e, 0})},
        {"Cplx IntPower", [](TVec& v) { v.IntPower(2); }, Cplx({0, 1, 1, 1}), Cplx({-1, 0, 0, 2})},
        {"Cplx IntPower -1", [](TVec& v) { v.IntPower(-1); }, Cplx({1, 1}), Cplx({0.5, -0.5})},
        {"Cplx Reverse", [](TVec& v) { v.Reverse(); }, Cplx({1, 2, 3, 4}), Cplx({3, 4, 1, 2})},
        {"Cplx Ramp", [](TVec& v) { v.Ramp(0, 2); }, Cplx({9, 9, 9, 9}), Cplx({0, 0, 2, 0})},
        {"Cplx Trunc", [](TVec& v) { v.Trunc(); }, Cplx({1.5, -2.5}), Cplx({1, -2})},
        {"ExtendToComplex zeros", [](TVec& v) { v.ExtendToComplex(true); }, Real({1, 2}), Cplx({1, 0, 2, 0})},
        {"ExtendToComplex copies", [](TVec& v) { v.ExtendToComplex(false); }, Real({1, 2}), Cplx({1, 1, 2, 2})},
    };
    for (const auto& c : cases) {
        TVec v = c.Input;
        c.Apply(v);
        EXPECT_TRUE(SameValues(v, c.Expected, 1e-15)) << c.Name;
    }
}

TEST(VecArith, VectorizedTranscendentalsAgreeWithTheScalarFunctions) {
    // Every length up to 40 covers the SIMD body and all remainder lengths.
    std::mt19937_64 rng(20240917);
    std::uniform_real_distribution<double> expArg(-745, 709), logArg(-300, 300);
    for (int n = 0; n <= 40; ++n) {
        TVec x, lx, p;
        x.Size(n, false);
        lx.Size(n, false);
        for (int i = 0; i < n; ++i) {
            x.Values()[i] = expArg(rng);
            lx.Values()[i] = std::pow(10.0, logArg(rng));
        }
        TVec ex = x, ln, pw = lx;
        ex.Exp();
        ln.Ln(lx);
        pw.Power(0.37);
        for (int i = 0; i < n; ++i) {
            EXPECT_LE(UlpDistance(ex.Values()[i], std::exp(x.Values()[i])), 4) << "exp n=" << n << " i=" << i;
            EXPECT_LE(UlpDistance(ln.Values()[i], std::log(lx.Values()[i])), 4) << "ln n=" << n;
            EXPECT_LE(UlpDistance(pw.Values()[i], std::pow(lx.Values()[i], 0.37)), 4) << "pow n=" << n;
        }
    }
}

TEST(VecArith, ComplexFunctionsMatchTheComplexLibrary) {
    const std::vector<std::complex<double>> zs = {{0.3, -2}, {-5, 0.1}, {1e-3, 1e3}, {-1, -1}};
    TVec z;
    z.Size(4, true);
    for (int i = 0; i < 4; ++i) z.CValues()[i] = TCplx{zs[i].real(), zs[i].imag()};
    TVec s = z, l, ex = z, pw = z;
    s.Sqrt();
    l.Ln(z);
    ex.Exp();
    pw.Power(1.5);
    for (int i = 0; i < 4; ++i) {
        const auto check = [&](const TVec& v, std::complex<double> e, const char* what) {
            EXPECT_NEAR(v.CValues()[i].Re, e.real(), 1e-14 * std::abs(e)) << what << i;
            EXPECT_NEAR(v.CValues()[i].Im, e.imag(), 1e-14 * std::abs(e)) << what << i;
        };
        check(s, std::sqrt(zs[i]), "sqrt");
        check(l, std::log(zs[i]), "ln");
        check(ex, std::exp(zs[i]), "exp");
        check(pw, std::exp(1.5 * std::log(zs[i])), "power");
    }
}

TEST(VecArith, ExpOfARangeLeavesTheRestAlone) {
    TVec v = Real({0, 0, 0, 0});
    v.Exp(1, 2);
    EXPECT_TRUE(SameValues(v, Real({0, 1, 1, 0})));
    v.Exp(3, 0);
    EXPECT_TRUE(SameValues(v, Real({0, 1, 1, 0})));
}

TEST(VecArith, AbsMagConjNormalizeAndConversions) {
    TVec a;
    a.Abs(Real({-1, 2, -Inf}));
    EXPECT_TRUE(SameValues(a, Real({1, 2, Inf})));
    a.Abs(Cplx({3, 4}));
    EXPECT_TRUE(SameValues(a, Real({5})));

    // Magnitudes neither overflow nor underflow in the squares.
    TVec m;
    m.Mag(Cplx({3, 4, 1e200, 1e200, 1e-200, 1e-200, 0, 0, Inf, QNaN, 3e-320, 4e-320}));
    EXPECT_TRUE(SameValues(m, Real({5, std::sqrt(2.0) * 1e200, std::sqrt(2.0) * 1e-200, 0, Inf, 5e-320}), 1e-15));

    TVec c;
    c.Conj(Cplx({1, 2, 3, -4}));
    EXPECT_TRUE(SameValues(c, Cplx({1, -2, 3, 4})));
    c.Conj(Real({7}));
    EXPECT_TRUE(SameValues(c, Real({7})));

    TVec n;
    n.Normalize(Real({3, 5}), 1.0, 2.0);
    EXPECT_TRUE(SameValues(n, Real({1, 2})));
    n.Normalize(Cplx({3, 5}), TCplx{1, 1}, 2.0);
    EXPECT_TRUE(SameValues(n, Cplx({1, 2})));
    n.Normalize(Real({3}), TCplx{1, 1}, 2.0);  // a real source stays real
    EXPECT_TRUE(SameValues(n, Real({1})));

    TVec z;
    z.RealToCplx(Real({1, 2}), Real({3, 4}));
    EXPECT_TRUE(SameValues(z, Cplx({1, 3, 2, 4})));
}

TEST(VecArith, DifferenceLeavesTheLastPositionUnchanged) {
    TVec d = Real({-1, -1, -1});
    d.Difference(Real({1, 4, 9}), 0, 0, 3);
    EXPECT_TRUE(SameValues(d, Real({3, 5, -1})));
    TVec c = Cplx({0, 0, 0, 0});
    c.Difference(Cplx({1, 1, 4, 2, 9, 3}), 1, 0, 2);
    EXPECT_TRUE(SameValues(c, Cplx({5, 1, 0, 0})));
}

TEST(VecArith, CartToPolarGivesMagnitudesAndPhases) {
    TVec amp, phase;
    Cplx({0, 2, -1, 0, 3, -4}).CartToPolar(amp, phase);
    EXPECT_TRUE(SameValues(amp, Real({2, 1, 5})));
    EXPECT_TRUE(SameValues(phase, Real({PI / 2, PI, std::atan2(-4.0, 3.0)})));
    TVec keep = Real({1});
    TVec().SetComplex(true).CartToPolar(keep, phase);  // empty: nothing happens
    EXPECT_TRUE(SameValues(keep, Real({1})));
    TVec self = Cplx({3, 4});
    self.CartToPolar(self, phase);  // an output may be Self
    EXPECT_TRUE(SameValues(self, Real({5})));
}

TEST(VecArith, AutoCorrelationIsUnscaled) {
    TVec r;
    r.AutoCorrNormal(Real({1, 2, 3, 4}), 3);
    EXPECT_TRUE(SameValues(r, Real({30, 20, 11})));
    // r[k] = Σ x[i+k]·conj(x[i]): r[1] = (3+4i)(1-2i) = 11 - 2i.
    r.AutoCorrNormal(Cplx({1, 2, 3, 4}), 2);
    EXPECT_TRUE(SameValues(r, Cplx({30, 0, 11, -2})));
    r.AutoCorrNormal(Real({1, 2}), 0);
    EXPECT_EQ(r.Length(), 0);
}

// ------------------------------------------------------------------ reductions

TEST(VecArith, DotProductsAndNorms) {
    EXPECT_TRUE(std::isnan(TVec().DotProd(TVec())));
    EXPECT_TRUE(std::isnan(Real({1}).DotProd(TVec())));
    EXPECT_EQ(Real({1, 2, 3}).DotProd(Real({1, 1})), 3);

    TCplx d;
    Cplx({1, 2, 3, 4}).DotProd(Cplx({5, 6, 7, 8}), d, false);  // (1+2i)(5+6i) + (3+4i)(7+8i)
    EXPECT_EQ(d.Re, -18);
    EXPECT_EQ(d.Im, 68);
    Cplx({1, 2, 3, 4}).DotProd(Cplx({5, 6, 7, 8}), d, true);  // conj(Self)·Vec
    EXPECT_EQ(d.Re, 70);
    EXPECT_EQ(d.Im, -8);
    Real({2}).DotProd(Cplx({1, 1}), d, true);
    EXPECT_EQ(d.Re, 2);
    EXPECT_EQ(d.Im, 2);

    EXPECT_EQ(Real({3, 4}).NormL2(), 5);
    EXPECT_EQ(Cplx({3, 4}).NormL2(), 5);
    EXPECT_TRUE(std::isnan(TVec().NormL2()));
    EXPECT_NEAR(Real({3e200, 4e200}).NormL2(), 5e200, 1e186);
    EXPECT_NEAR(Real({3e-200, 4e-200}).NormL2(), 5e-200, 1e-214);
    EXPECT_TRUE(std::isnan(Real({Inf, QNaN}).NormL2()));  // NaN wins over Inf
    EXPECT_EQ(Real({4, 6, 100}).NormL2(Real({1, 2}), false), 5);
    EXPECT_DOUBLE_EQ(Real({4, 6}).NormL2(Real({3, 4}), true), std::sqrt(5.0) / 5);
    EXPECT_EQ(Cplx({4, 6}).NormL2(Real({1}), false), std::hypot(3.0, 6.0));
}

TEST(VecArith, ComplexMeanAndSum) {
    TCplx m;
    Cplx({1, 2, 3, 6}).Mean(m);
    EXPECT_EQ(m.Re, 2);
    EXPECT_EQ(m.Im, 4);
    TVec().SetComplex(true).Mean(m);
    EXPECT_EQ(m.Re, 0);
    Cplx({1, 2, 3, 6, 5, 10}).Mean(m, 1, 2);
    EXPECT_EQ(m.Re, 4);
    EXPECT_EQ(m.Im, 8);
    Real({1}).Mean(m, 0, 0);  // Len < 1 gives zero before any other check
    EXPECT_EQ(m.Re, 0);
    Cplx({1, 2, 3, 6}).Sum(m);
    EXPECT_EQ(m.Re, 4);
    EXPECT_EQ(m.Im, 8);
    // Pairwise summation keeps a large offset from swallowing small parts.
    TVec big;
    big.Size(100001, true);
    const double lo = 1e8 - 0.1, hi = 1e8 + 0.1;
    for (int i = 0; i < big.Length(); ++i) big.CValues()[i] = TCplx{i % 2 ? hi : lo, 1e-8};
    big.Mean(m);
    const long double exact = (50001.0L * lo + 50000.0L * hi) / 100001.0L;
    EXPECT_NEAR(m.Re, static_cast<double>(exact), 3e-8);
    EXPECT_NEAR(m.Im, 1e-8, 1e-20);
}

TEST(VecArith, MagnitudeOrderedMaxAndMin) {
    const TVec ties = Cplx({3, 4, 0, 5, -5, 0});  // all of magnitude 5
    TCplx best;
    EXPECT_EQ(ties.Max(best, 0, 3), 2);
    EXPECT_EQ(best.Re, -5);
    EXPECT_EQ(ties.Min(best, 0, 3), 0);
    EXPECT_EQ(best.Re, 3);

    const TVec v = Cplx({1, 0, 0, -7, 2, 2, 0.5, 0});
    EXPECT_EQ(v.Max(best, 0, 4), 1);
    EXPECT_EQ(best.Im, -7);
    EXPECT_EQ(v.Min(best, 1, 3), 3);  // position counts from the start of the vector
    EXPECT_EQ(best.Re, 0.5);
    EXPECT_EQ(v.Max(best, 2, 0), 0);
    EXPECT_TRUE(std::isnan(best.Re) && std::isnan(best.Im));

    // A NaN in either part is the answer wherever it stands (its magnitude compares false with
    // every other, and passing over it would report the extreme of the rest as if it were all).
    struct TCase {
        const char* Name;
        TVec Data;
        int NaNAt;
    };
    const TCase nanCases[] = {
        {"NaN real part in the middle", Cplx({1, 0, NAN, 0, 3, 0}), 1},
        {"NaN imaginary part last", Cplx({1, 0, 3, 0, 2, NAN}), 2},
        {"NaN first", Cplx({NAN, 1, 3, 0, 0.5, 0}), 0},
    };
    for (const TCase& c : nanCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Data.Max(best, 0, 3), c.NaNAt);
        EXPECT_TRUE(std::isnan(best.Re) || std::isnan(best.Im));
        EXPECT_EQ(c.Data.Min(best, 0, 3), c.NaNAt);
        EXPECT_TRUE(std::isnan(best.Re) || std::isnan(best.Im));
    }
}

// ------------------------------------------------------------------ drawing envelope

TEST(VecArith, PixelDownSampleYOnlyGivesBlockMaximaAndMinima) {
    TVec src;
    src.Size(1000, false);
    for (int i = 0; i < 1000; ++i) src.Values()[i] = std::sin(i * 0.37) * (i + 1);
    TVec env;
    env.PixelDownSample(100, src, nullptr, nullptr, true);
    ASSERT_EQ(env.Length(), 200);
    for (int b = 0; b < 100; ++b) {
        double mx = -Inf, mn = Inf;
        for (int i = 10 * b; i < 10 * b + 10; ++i) {
            mx = std::max(mx, src.Values()[i]);
            mn = std::min(mn, src.Values()[i]);
        }
        EXPECT_EQ(env.Values()[2 * b], mx) << b;
        EXPECT_EQ(env.Values()[2 * b + 1], mn) << b;
    }

    // A partial last block adds a final pair; X/NX get a ramp from X[0] with step step/2.
    TVec y = Real({1, 5, 2, 8, 3, 9, 4});
    TVec x = Real({10, 11, 12, 13, 14, 15, 16});
    TVec nx;
    env.PixelDownSample(2, y, &x, &nx, true);
    EXPECT_TRUE(SameValues(env, Real({5, 1, 9, 3, 4, 4})));
    EXPECT_TRUE(SameValues(nx, Real({10, 11.5, 13, 14.5, 16, 17.5})));
}

TEST(VecArith, PixelDownSampleCopiesWhenBlocksAreSmall) {
    TVec y = Real({1, 2, 3, 4, 5, 6});
    TVec x = Real({0, 1, 2, 3, 4, 5});
    TVec out, nx;
    out.PixelDownSample(2, y, &x, &nx, false);  // step 3: reduced
    EXPECT_EQ(out.Length(), 4);
    out.PixelDownSample(3, y, &x, &nx, false);  // step 2: copied
    EXPECT_TRUE(SameValues(out, y));
    EXPECT_TRUE(SameValues(nx, x));
}

TEST(VecArith, PixelDownSampleByAbscissaIntervals) {
    // 12 samples at x = 0..11, step 3: 8 outputs, w = 11/8, intervals of width 2w = 2.75.
    TVec y = Real({0, 5, 1, -2, 7, 3, 3, 3, -9, 4, 2, 6});
    TVec x;
    x.Size(12, false).Ramp(0, 1);
    TVec env, nx;
    env.PixelDownSample(4, y, &x, &nx, false);
    // Intervals [0,2.75) [2.75,5.5) [5.5,8.25) [8.25,11] (the last takes the end point).
    EXPECT_TRUE(SameValues(env, Real({5, 0, 7, -2, 3, -9, 6, 2})));
    ASSERT_EQ(nx.Length(), 8);
    for (int j = 0; j < 8; ++j) EXPECT_DOUBLE_EQ(nx.Values()[j], j * 11.0 / 8) << j;

    // Uneven abscissae: an interval without samples repeats the pair before it.
    TVec yy = Real({1, 2, 3, 4, 5, 6, 7, 8, 9});
    TVec xx = Real({0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 9});
    env.PixelDownSample(3, yy, &xx, &nx, false);
    EXPECT_TRUE(SameValues(env, Real({8, 1, 8, 1, 9, 9})));
}

// ------------------------------------------------------------------ chaining and the pool

TEST(VecArith, MembersReturnSelfAndGiveTheirTemporariesBack) {
    const TPoolStats before = PoolStats();
    TVec v = Real({1, 2});
    TVec& r = v.Add(Cplx({1, 1, 2, 2}))  // real Self becomes complex through a temporary
                  .Mul(Real({2, 2}))
                  .Sub(Real({1, 1}))
                  .DivideVec(Cplx({1, 0, 1, 0}));
    EXPECT_EQ(&r, &v);
    EXPECT_TRUE(SameValues(v, Cplx({3, 2, 7, 4})));
    v.ConditionCheck = false;
    v.Add(v).Sub(v, v, 0, 0, 0, 1).ExtendToComplex(true);
    v.PixelDownSample(1, Real({1, 2, 3, 4, 5}), nullptr, nullptr, true);
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

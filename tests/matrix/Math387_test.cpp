// Math387: constants, floating-point mode, elementary scalar functions, Gamma/GammaLn against
// 40-digit references, complex functions and the text conversion of numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include <tesmora/Math387.h>
#include "TestSupport.h"

using namespace Tesmora;
using Tesmora::Testing::RaisedMessage;

namespace {

// Views a double as its 64 bits, for checks that == cannot make: NaN differs from itself under ==,
// and 0.0 equals -0.0.
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Equal values, NaN equal to NaN, and the sign of zero and infinity respected.
bool SameValue(double a, double b) {
    // The sign and payload of a NaN are ignored here, so a test that cares about them has to
    // compare Bits or signbit as well.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Keeps the process-wide decimal separator as the test found it.
class Math387Text : public ::testing::Test {
protected:
    void SetUp() override { saved_ = DecimalSeparator(); }
    // TearDown runs even after a failed assertion, so a test that switches to ',' cannot change
    // the parsing or printing of the tests that follow.
    void TearDown() override { SetDecimalSeparator(saved_); }

private:
    char saved_ = '.';
};

}  // namespace

// ------------------------------------------------------------------ constants and FPU mode

TEST(Math387Constants, BitPatternsAreExact) {
    // MINNORMAL ends in a 1 bit: it is the next double above DBL_MIN, not DBL_MIN itself. EPS has
    // the exponent field 0x3CB = 971, and 971 - 1023 = -52, so it is 2^-52.
    const struct {
        const char* name;
        double value;
        std::uint64_t bits;
    } cases[] = {
        {"NAN", NAN, 0x7FF8000000000000},
        {"INF", INF, 0x7FF0000000000000},
        {"LNSQRT2PI", LNSQRT2PI, 0x3FED67F1C864BEB5},
        {"MINNORMAL", MINNORMAL, 0x0010000000000001},
        {"EPS", EPS, 0x3CB0000000000000},
        {"CNAN.Re", CNAN.Re, 0x7FF8000000000000},
        {"CNAN.Im", CNAN.Im, 0x7FF8000000000000},
        {"CINF.Re", CINF.Re, 0x7FF0000000000000},
        {"CINF.Im", CINF.Im, 0x7FF0000000000000},
    };
    for (const auto& c : cases) EXPECT_EQ(Bits(c.value), c.bits) << c.name;
    EXPECT_TRUE(CplxEqual(C_ZERO, TCplx{0, 0}));
    EXPECT_TRUE(CplxEqual(C_ONE, TCplx{1, 0}));
}

TEST(Math387Constants, MathematicalConstantsAreCorrectlyRounded) {
    // Each listed decimal must be the double nearest to the true value (here from 21 digits).
    const struct {
        const char* name;
        double value;
        long double exact;
    } cases[] = {
        {"PI", PI, 3.14159265358979323846L},          {"TWOPI", TWOPI, 6.28318530717958647693L},
        {"PIDIV2", PIDIV2, 1.57079632679489661923L},  {"INVTWOPI", INVTWOPI, 0.159154943091895335769L},
        {"LNPI", LNPI, 1.14472988584940017414L},      {"SQRT2PI", SQRT2PI, 2.50662827463100050242L},
        {"INVSQRT2PI", INVSQRT2PI, 0.398942280401432677940L}, {"LNSQRT2PI", LNSQRT2PI, 0.918938533204672741780L},
        {"SQRT2", SQRT2, 1.41421356237309504880L},    {"INVSQRT2", INVSQRT2, 0.707106781186547524401L},
    };
    // The cast rounds the long literal to the nearest double. Where long double is no wider than
    // double, the compiler has already rounded the literal and the cast changes nothing.
    for (const auto& c : cases) EXPECT_EQ(c.value, static_cast<double>(c.exact)) << c.name;
}

TEST(Math387Constants, FloatingPointExceptionsAreMaskedAtStartup) {
    EXPECT_TRUE(FPUExceptionsMasked());
    // volatile keeps the compiler from folding the divisions, so they run on the processor under
    // its current exception mask.
    volatile double zero = 0;
    EXPECT_EQ(1.0 / zero, INF);  // would trap if division by zero were unmasked
    // 0/0 raises the invalid-operation exception, a different mask bit from the division by zero
    // above.
    EXPECT_TRUE(IsNan(zero / zero));
}

// ------------------------------------------------------------------ elementary functions

TEST(Math387Scalar, LnOfZeroAndNegatives) {
    EXPECT_EQ(Ln(0.0), -INF);
    // Compared by bits because SameValue would accept a NaN with the sign bit set.
    EXPECT_EQ(Bits(Ln(-1.0)), Bits(NAN));  // the toolkit's positive quiet NaN
    // The double nearest to e lies about 1.4e-16 below it, so its true logarithm is about 1 -
    // 5.3e-17. That is within half a step (5.6e-17) below 1, hence the exact comparison.
    EXPECT_EQ(Ln(std::exp(1.0)), 1.0);
}

// The special cases all follow from exp(exponent * Ln(base)). Power(0, 0) is exp(0 * -INF) = NaN,
// Power(1, INF) is exp(INF * 0) = NaN, and any negative base is NaN because its Ln is, even for
// the exponent 2. Power(-0.0, 3) is exp(-INF) = +0, so the sign of the zero is lost. SameValue has
// no tolerance, so 1024 and 2 must come out exactly.
TEST(Math387Scalar, PowerFollowsExpOfExponentTimesLn) {
    const struct {
        double base, exponent, expected;
    } cases[] = {
        {-8, 1.0 / 3, NAN}, {-2, 2, NAN},  {0, 2, 0},    {-0.0, 3, 0},     {0, -1, INF},
        {0, 0, NAN},        {1, INF, NAN}, {INF, 0, NAN}, {2, NAN, NAN},   {NAN, 0, NAN},
        {2, 10, 1024},      {4, 0.5, 2},   {INF, -1, 0}, {0.5, -INF, INF}, {1e10, 40, INF},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameValue(Power(c.base, c.exponent), c.expected))
            << "Power(" << c.base << ", " << c.exponent << ") = " << Power(c.base, c.exponent);
}

TEST(Math387Scalar, IntPowerBySquaring) {
    const struct {
        double base;
        int exponent;
        double expected;
    } cases[] = {
        {-2, 3, -8},      {2, -2, 0.25},   {0, 0, 1},         {0, 5, 0},   {NAN, 0, 1},      {-1, INT_MIN, 1},
        {2, INT_MIN, 0},  {2, 1023, 0x1p1023}, {2, 1024, INF}, {0.5, -1074, INF}, {10, -3, 1.0 / 1000},
        {-3, 5, -243},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameValue(IntPower(c.base, c.exponent), c.expected))
            << "IntPower(" << c.base << ", " << c.exponent << ") = " << IntPower(c.base, c.exponent);
    // Each squaring doubles the relative error carried so far, so an exponent of 1e5 can magnify a
    // rounding error of 1.1e-16 to about 1e-11.
    EXPECT_NEAR(IntPower(1.0000001, 100000), std::pow(1.0000001, 100000), 1e-11);
    EXPECT_EQ(RaisedMessage([] { IntPower(0, -1); }), "Use complex version for exponent < 0");
    EXPECT_EQ(RaisedMessage([] { IntPower(-0.0, -3); }), "Use complex version for exponent < 0");
}

TEST(Math387Scalar, SignsAndCopySign) {
    EXPECT_EQ(Sgn(-0.0), 0);
    EXPECT_EQ(Sgn(0.0), 0);
    // 1e-320 is subnormal but still counts as positive: only a true zero gives 0.
    EXPECT_EQ(Sgn(1e-320), 1);
    EXPECT_EQ(Sgn(-INF), -1);
    // CopySign tests B >= 0, so -0.0 counts as non-negative.
    EXPECT_EQ(CopySign(-3, -0.0), 3);
    EXPECT_EQ(CopySign(3, -1), -3);
    EXPECT_EQ(CopySign(-3, 2), 3);
}

// Trunc rounds toward zero and Frac keeps the sign of x, so that x = Trunc(x) + Frac(x): -2.5 = -2
// + -0.5. At 2^60 neighbouring doubles are 256 apart, so 2^60 + 256 is the very next double after
// 2^60, and the integer results must hit it exactly.
TEST(Math387Scalar, TruncFracCeilFloor) {
    const struct {
        double x;
        std::int64_t trunc;
        double frac;
        std::int64_t ceil, floor;
    } cases[] = {
        {-2.5, -2, -0.5, -2, -3},
        {2.5, 2, 0.5, 3, 2},
        {2.0, 2, 0, 2, 2},
        {-2.0, -2, 0, -2, -2},
        {-0.0, 0, 0, 0, 0},
        {0.25, 0, 0.25, 1, 0},
        {-0.25, 0, -0.25, 0, -1},
        {0x1p60 + 256, (std::int64_t{1} << 60) + 256, 0, (std::int64_t{1} << 60) + 256, (std::int64_t{1} << 60) + 256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
        // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign of a zero fraction is left open for
        // -2.0 and -0.0.
        EXPECT_EQ(Frac(c.x), c.frac) << c.x;
        EXPECT_EQ(Ceil(c.x), c.ceil) << c.x;
        EXPECT_EQ(Floor(c.x), c.floor) << c.x;
    }
    // Out of the 64-bit range the conversion saturates instead of being undefined.
    EXPECT_EQ(Trunc(1e300), INT64_MAX);
    EXPECT_EQ(Trunc(-1e300), INT64_MIN);
}

TEST(Math387Scalar, MinMaxNanRules) {
    EXPECT_TRUE(IsNan(Min(NAN, 1.0)));   // A comes back unless A > B
    EXPECT_EQ(Min(1.0, NAN), 1.0);
    EXPECT_EQ(Max(NAN, 1.0), 1.0);       // B comes back unless A >= B
    EXPECT_TRUE(IsNan(Max(1.0, NAN)));
    EXPECT_EQ(Min(2.0, 1.0), 1.0);
    EXPECT_EQ(Max(1.0, 2.0), 2.0);
    EXPECT_EQ(Min(3, -4), -4);
    EXPECT_EQ(Max(3, -4), 3);
    double a = 1, b = 2;
    Swap(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(Math387Scalar, NanAndInfClassification) {
    // Infinity and NaN both have all exponent bits set and differ only in the fraction. The
    // signalling pattern is one bit away from INF, and DBL_MAX has the largest exponent that is
    // still finite.
    const struct {
        double x;
        bool nan, inf;
    } cases[] = {
        {NAN, true, false},
        {-NAN, true, false},
        {std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}), true, false},  // signalling NaN
        {INF, false, true},
        {-INF, false, true},
        {0.0, false, false},
        {DBL_MAX, false, false},
        {DBL_TRUE_MIN, false, false},
    };
    for (const auto& c : cases) {
        // The bits are printed because the NaN rows would be hard to tell apart as decimal text.
        EXPECT_EQ(IsNan(c.x), c.nan) << Bits(c.x);
        EXPECT_EQ(IsInf(c.x), c.inf) << Bits(c.x);
        EXPECT_EQ(IsNanOrInf(c.x), c.nan || c.inf) << Bits(c.x);
    }
}

TEST(Math387Scalar, TrigonometryArgumentOrder) {
    // With the arguments swapped this call would give 0, and the next one -PI/2.
    EXPECT_EQ(ArcTan2(1, 0), PIDIV2);  // Y first
    EXPECT_EQ(ArcTan2(0, -1), PI);
    double s = 0, c = 0;
    SinCos(PI / 6, s, c);
    // In [0.5, 1) doubles are 1.1e-16 apart, so the tolerance is two steps: room for the rounding
    // of PI / 6 and that of the function itself.
    EXPECT_NEAR(s, 0.5, 2.3e-16);
    EXPECT_NEAR(c, std::sqrt(3.0) / 2, 2.3e-16);
}

// ------------------------------------------------------------------ Gamma and GammaLn

namespace {

struct TGammaRef {
    double x, gamma, lngamma;
};

// Reads a comma-separated table of numbers, skipping blank lines and those that start with '#'. A
// file that cannot be opened gives an empty table, not an error, which is why callers check the
// row count.
std::vector<std::vector<double>> ReadCsv(const std::string& name) {
    std::ifstream in(std::string(TESMORA_TEST_DATA) + "/" + name);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<double> row;
        std::stringstream fields(line);
        std::string field;
        // strtod in the "C" locale of the test program: handles "inf" and underflow to 0.
        while (std::getline(fields, field, ',')) row.push_back(std::strtod(field.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

std::vector<TGammaRef> GammaReference() {
    std::vector<TGammaRef> refs;
    // at() throws on a row with fewer than three fields, so a damaged table stops the test rather
    // than supplying made-up references.
    for (const auto& row : ReadCsv("gamma_ref.csv")) refs.push_back({row.at(0), row.at(1), row.at(2)});
    return refs;
}

// Error of got against the reference in units of the tolerance: relative, with an absolute
// floor for references next to zero (subnormal results, zeros of ln Gamma on the negative axis).
double ScaledError(double got, double expected, double relTol, double absTol) {
    // An infinite or zero reference gives no usable scale (INF/INF, or 0/0 when absTol is 0), so
    // it must be met exactly, sign included. A mismatch is reported as infinitely far off.
    if (std::isinf(expected) || expected == 0) return SameValue(got, expected) ? 0 : INF;
    // The result 1 means just within tolerance. For a reference of 24 and relTol 4.5e-16 the
    // allowed error is 1.08e-14, about three steps of a double there.
    return std::fabs(got - expected) / (relTol * std::fabs(expected) + absTol);
}

}  // namespace

TEST(Math387Gamma, MatchesReferenceValues) {
    const auto refs = GammaReference();
    // Stops here if the table is missing or cut short, since the loop below would pass without
    // testing anything.
    ASSERT_GT(refs.size(), 1000u);
    int failures = 0;
    for (const auto& r : refs) {
        // The long double result is rounded once: 2 ulps leave room for a double rounding.
        const double got = Gamma(r.x);
        // 4.5e-16 is just over 2 * 2^-52. For a subnormal reference such as 1e-320 the relative
        // part underflows to 0, and the absolute term of two subnormal steps is what remains.
        const double err = ScaledError(got, r.gamma, 4.5e-16, 2 * DBL_TRUE_MIN);
        // The && counts a failure only when err > 1. The first 20 are printed, while the final
        // check on failures reports the full number.
        if (err > 1 && ++failures <= 20)
            ADD_FAILURE() << "Gamma(" << r.x << ") = " << got << ", expected " << r.gamma << " (" << err
                          << " x tolerance)";
    }
    EXPECT_EQ(failures, 0);
}

TEST(Math387Gamma, LnMatchesReferenceValues) {
    const auto refs = GammaReference();
    int failures = 0;
    for (const auto& r : refs) {
        // Above 2.556348e305 the result is defined to overflow, a little before ln Gamma truly
        // exceeds the double range.
        const double expected = r.x > 2.556348e305 ? INF : r.lngamma;
        // Relative throughout the positive axis, zeros at 1 and 2 included; next to the zeros
        // on the negative axis (-2.457..., -2.747...) only the absolute error is small.
        const double absTol = r.x > 0 ? 0 : 1e-18;
        const double got = GammaLn(r.x);
        // At x = 1 and x = 2, where ln Gamma is 0, ScaledError demands an exact 0 before it
        // divides, so an absTol of 0 does no harm there.
        const double err = ScaledError(got, expected, 4.5e-16, absTol);
        if (err > 1 && ++failures <= 20)
            ADD_FAILURE() << "GammaLn(" << r.x << ") = " << got << ", expected " << expected << " (" << err
                          << " x tolerance)";
    }
    EXPECT_EQ(failures, 0);
}

TEST(Math387Gamma, FactorialsAreExact) {
    double factorial = 1;
    // At the top of each pass factorial holds (n-1)!, which equals Gamma(n). The last pass
    // compares 22!; the product 23! formed after it is no longer exact, but is never compared.
    for (int n = 1; n <= 23; ++n) {  // (n-1)! is an exact double up to 22!
        EXPECT_EQ(Gamma(n), factorial) << n;
        factorial *= n;
    }
}

TEST(Math387Gamma, PolesSignsAndNonFiniteArguments) {
    // Both zeros give -INF because 0 is even, although small positive arguments tend to +INF.
    // Doubles from 2^53 upwards are all even integers, so -1e300 must give -INF too. The parity
    // cannot come from the 64-bit Trunc there: it saturates at INT64_MAX, which is odd.
    const struct {
        double x, gamma, lngamma;
    } cases[] = {
        // Poles: sign +1 when Trunc(|x|) is odd, -1 when even; GammaLn is -INF at every pole.
        {0.0, -INF, -INF},
        {-0.0, -INF, -INF},
        {-1, INF, -INF},
        {-2, -INF, -INF},
        {-3, INF, -INF},
        {-14, -INF, -INF},  // reflection range
        {-35, INF, -INF},   // logarithmic reflection range
        {-1e300, -INF, -INF},
        {INF, INF, INF},
        {-INF, NAN, -INF},
        {NAN, NAN, NAN},
        {5, 24, std::log(24.0)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameValue(Gamma(c.x), c.gamma)) << "Gamma(" << c.x << ") = " << Gamma(c.x);
        EXPECT_TRUE(SameValue(GammaLn(c.x), c.lngamma)) << "GammaLn(" << c.x << ") = " << GammaLn(c.x);
    }
}

TEST(Math387Gamma, SignAlternatesBetweenNegativePoles) {
    // On (-n-1, -n) Gamma has the sign (-1)^(n+1); covers the shift and the reflection branch.
    for (int n = 0; n < 60; ++n) {
        // The midpoint between two poles is an exact double. n = 0 gives Gamma(-0.5) = -3.54 and n
        // = 1 gives Gamma(-1.5) = 2.36, matching the expected -1 and 1.
        const double x = -n - 0.5;
        const double expected = (n % 2 == 1) ? 1 : -1;
        EXPECT_EQ(std::copysign(1.0, Gamma(x)), expected) << x;
    }
}

TEST(Math387Gamma, TinyArgumentsOverflowLikeOneOverX) {
    // Near 0 Gamma(x) is about 1/x, and 1e310 is beyond DBL_MAX (about 1.8e308). The sign of x
    // must survive the overflow.
    EXPECT_EQ(Gamma(1e-310), INF);
    EXPECT_EQ(Gamma(-1e-310), -INF);
    // The logarithm stays finite, about 744.4, where Gamma itself overflows. Doubles are 1.14e-13
    // apart there, so the tolerance allows no difference of even one step.
    EXPECT_NEAR(GammaLn(DBL_TRUE_MIN), -std::log(DBL_TRUE_MIN), 1e-13);
}

// ------------------------------------------------------------------ complex functions

namespace {

// Measures the distance in the plane relative to |expected|, so a component much smaller than the
// other need not be accurate to its own last digits. hypot avoids squaring very large or small
// parts. expected must not be 0.
double CplxRelativeError(const TCplx& got, const TCplx& expected) {
    return std::hypot(got.Re - expected.Re, got.Im - expected.Im) / std::hypot(expected.Re, expected.Im);
}

}  // namespace

TEST(Math387Complex, SignLnExp) {
    EXPECT_TRUE(CplxEqual(Sign(TCplx{1, -2}), TCplx{-1, 2}));
    // In the last row |z| exceeds 1 by only 5e-21, far below the step of 2.2e-16 at 1. A logarithm
    // of the rounded modulus would therefore return 0 instead of 5e-21.
    const struct {
        TCplx z, ln;
    } logs[] = {
        {{-1, 0}, {0, PI}},
        {{0, 1}, {0, PIDIV2}},
        {{0, -2}, {std::log(2.0), -PIDIV2}},
        {{0, 0}, {-INF, 0}},
        {{1e300, 1e300}, {std::log(1e300) + 0.5 * std::log(2.0), PI / 4}},  // |z| overflows if squared
        {{1, 1e-10}, {5e-21, 1e-10}},  // ln |z| next to 0 keeps its digits
    };
    for (const auto& c : logs) {
        const TCplx got = Ln(c.z);
        // SameValue is needed for Ln(0), where -INF minus -INF would be NaN. An expected 0 leaves
        // a tolerance of 0 and must be met exactly.
        EXPECT_TRUE(SameValue(got.Re, c.ln.Re) || std::fabs(got.Re - c.ln.Re) <= 2e-16 * std::fabs(c.ln.Re))
            << c.z.Re << "," << c.z.Im << " -> " << got.Re;
        EXPECT_NEAR(got.Im, c.ln.Im, 4e-16 * std::fabs(c.ln.Im)) << c.z.Re << "," << c.z.Im;
    }
    const TCplx e = Exp(TCplx{1, PI / 2});
    // PI / 2 is not exactly a right angle as a double: its cosine is about 6e-17, which e^1 scales
    // to 1.7e-16.
    EXPECT_NEAR(e.Re, 0, 1e-15);
    EXPECT_DOUBLE_EQ(e.Im, std::exp(1.0));
    EXPECT_TRUE(CplxEqual(Exp(TCplx{2, 0}), TCplx{std::exp(2.0), 0}));
    const TCplx big = Exp(TCplx{INF, 0});
    EXPECT_EQ(big.Re, INF);
    // Multiplying INF by sin(0) would give NaN, so a zero imaginary part has to stay zero on its
    // own.
    EXPECT_EQ(big.Im, 0);
}

TEST(Math387Complex, CSqrtPrincipalBranch) {
    // The root has a non-negative real part, and its imaginary part takes the sign of z.Im. For
    // 1e308 + 1e308i the modulus 1.41e308 still fits, but |z| + |Re z| = 2.41e308 does not, so the
    // textbook formula needs scaling first.
    const struct {
        TCplx z, root;
    } cases[] = {
        {{-4, 0}, {0, 2}},
        {{-4, -0.0}, {0, -2}},  // the lower side of the cut
        {{3, 4}, {2, 1}},
        {{3, -4}, {2, -1}},
        {{0, 2}, {1, 1}},
        {{0, 0}, {0, 0}},
        {{-3, 4}, {1, 2}},
        {{1e308, 1e308}, {1.098684113467809972e154, 4.550898605622273438e153}},
        {{DBL_TRUE_MIN, 0}, {std::sqrt(DBL_TRUE_MIN), 0}},
        {{-INF, 1}, {0, INF}},
    };
    for (const auto& c : cases) {
        const TCplx got = CSqrt(c.z);
        // Both parts go through the same check. SameValue covers the infinite root, whose
        // difference would be NaN; the second condition lets -0.0 pass for an expected 0.
        for (const auto& [part, expected] : {std::pair{got.Re, c.root.Re}, std::pair{got.Im, c.root.Im}})
            EXPECT_TRUE(SameValue(part, expected) || std::fabs(part - expected) <= 2.3e-16 * std::fabs(expected))
                << c.z.Re << "," << c.z.Im << ": " << part << " vs " << expected;
    }
}

TEST(Math387Complex, PowerOfComplexNumbers) {
    // i^i = exp(i * Ln(i)) = exp(i * i*PI/2) = exp(-PI/2). For the cube root, Ln(-8)/3 = ln 2 +
    // i*PI/3, so the result is 2*(cos 60° + i*sin 60°) = 1 + 1.732i, where the real Power returns
    // NaN. A zero base has no logarithm and follows its own rules: 0^0 is 1 here, but NaN in the
    // real version.
    const struct {
        TCplx z, w, expected;
    } cases[] = {
        {{0, 1}, {0, 1}, {std::exp(-PIDIV2), 0}},          // i^i
        {{-8, 0}, {1.0 / 3, 0}, {1, std::sqrt(3.0)}},       // principal cube root
        {{2, 0}, {10, 0}, {1024, 0}},
        {{1, 1}, {2, 0}, {0, 2}},
        {{0, 0}, {2, 5}, {0, 0}},
        {{0, 0}, {0, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        const TCplx got = Power(c.z, c.w);
        // The floor of 1.0 makes the tolerance absolute for parts expected to be 0 or small; for
        // 1024 it grows to about 1e-12.
        EXPECT_NEAR(got.Re, c.expected.Re, 1e-15 * std::max(1.0, std::fabs(c.expected.Re))) << c.z.Re << "^" << c.w.Re;
        EXPECT_NEAR(got.Im, c.expected.Im, 1e-15 * std::max(1.0, std::fabs(c.expected.Im))) << c.z.Re << "^" << c.w.Re;
    }
    EXPECT_EQ(Power(TCplx{0, 0}, TCplx{-1, 0}).Re, INF);
    EXPECT_TRUE(IsNan(Power(TCplx{0, 0}, TCplx{0, 1}).Re));
}

TEST(Math387Complex, GammaMatchesReferenceValues) {
    const auto rows = ReadCsv("cgamma_ref.csv");
    ASSERT_GT(rows.size(), 50u);
    for (const auto& row : rows) {
        // Columns: Re z, Im z, Re Gamma(z), Im Gamma(z).
        const TCplx z{row.at(0), row.at(1)};
        const TCplx expected{row.at(2), row.at(3)};
        const TCplx got = Gamma(z);
        EXPECT_LE(CplxRelativeError(got, expected), 5e-16)
            << "Gamma(" << z.Re << ", " << z.Im << ") = (" << got.Re << ", " << got.Im << ")";
    }
}

TEST(Math387Complex, GammaSymmetriesAndRealAxis) {
    for (const TCplx z : {TCplx{0.3, 2}, TCplx{-4.5, 0.7}, TCplx{25, -13}}) {
        // Gamma(conj z) = conj Gamma(z). The comparison is exact, so the sign of z.Im may affect
        // nothing but the sign of the result's imaginary part.
        const TCplx g = Gamma(z);
        const TCplx conjugate = Gamma(TCplx{z.Re, -z.Im});
        EXPECT_EQ(conjugate.Re, g.Re);
        EXPECT_EQ(conjugate.Im, -g.Im);
    }
    for (double x : {0.5, 7.25, -2.5, 30.0}) {
        const TCplx g = Gamma(TCplx{x, 0});
        // On the real axis the complex overload must agree with the real one to the last bit, not
        // just within a tolerance.
        EXPECT_EQ(g.Re, Gamma(x)) << x;
        EXPECT_EQ(g.Im, 0) << x;
    }
    EXPECT_EQ(Gamma(TCplx{-2, 0}).Re, -INF);
    EXPECT_TRUE(CplxEqual(Gamma(TCplx{1, INF}), C_ZERO));
    EXPECT_TRUE(IsNan(Gamma(CNAN).Re));
    // Far from the real axis |Gamma| is below the double range: exactly 0, not NaN.
    const TCplx tiny = Gamma(TCplx{0.5, 1000});
    // |Gamma(0.5 + iy)|^2 = PI / cosh(PI*y), so for y = 1000 the modulus is near 1e-682, while the
    // smallest double is about 4.9e-324.
    EXPECT_EQ(tiny.Re, 0);
    EXPECT_EQ(tiny.Im, 0);
}

TEST(Math387Complex, DivisionIsRobust) {
    // The quotient is a * conj(b) / |b|^2. For (1+2i)/(3+4i) that is ((3+8) + (6-4)i) / 25 = 0.44
    // + 0.08i.
    const struct {
        TCplx a, b, quotient;
    } cases[] = {
        {{1, 2}, {3, 4}, {0.44, 0.08}},
        {{4, 2}, {2, 0}, {2, 1}},
        {{1, 0}, {0, 1}, {0, -1}},
        {{1e300, 1e300}, {1e300, 1e300}, {1, 0}},        // |b|^2 would overflow
        {{1e-300, 1e-300}, {1e-300, 2e-300}, {0.6, -0.2}},  // |b|^2 would underflow
        {{1, 1}, {INF, 0}, {0, 0}},
        {{0, 1e170}, {1e160, 1e-170}, {1e-320, 1e10}},  // ratio b.Im/b.Re underflows to 0
    };
    for (const auto& c : cases) {
        const TCplx q = nspzDiv(c.a, c.b);
        // The subnormal real part of the last case carries only ~11 significant bits.
        const double tol = std::fabs(c.quotient.Re) < DBL_MIN ? 1e-3 : 1e-15;
        EXPECT_NEAR(q.Re, c.quotient.Re, tol * std::fabs(c.quotient.Re) + 1e-16) << c.a.Re << "/" << c.b.Re;
        EXPECT_NEAR(q.Im, c.quotient.Im, 1e-15 * std::fabs(c.quotient.Im) + 1e-16) << c.a.Re << "/" << c.b.Re;
    }
    const TCplx byZero = nspzDiv(TCplx{1, -1}, C_ZERO);
    // Division by a complex zero acts on each part separately: 1/0 = INF and -1/0 = -INF, while
    // 0/0 below gives NaN.
    EXPECT_EQ(byZero.Re, INF);
    EXPECT_EQ(byZero.Im, -INF);
    EXPECT_TRUE(IsNan(nspzDiv(C_ZERO, C_ZERO).Re));
    EXPECT_TRUE(IsNan(nspzDiv(C_ONE, TCplx{NAN, 1}).Re));
    EXPECT_TRUE(CplxEqual(TCplx{1, 2} / TCplx{1, 2}, C_ONE));
}

TEST(Math387Complex, DivRealAndEquality) {
    EXPECT_TRUE(CplxEqual(CplxDivReal(TCplx{2, 4}, 2), TCplx{1, 2}));
    EXPECT_TRUE(CplxEqual(CplxDivReal(TCplx{1, -1}, 0), TCplx{INF, -INF}));
    EXPECT_TRUE(CplxEqual(TCplx{-0.0, 0}, C_ZERO));
    // CplxEqual compares by value, so NaN is unequal even to itself. A NaN result has to be
    // recognised with IsNan on its parts.
    EXPECT_FALSE(CplxEqual(CNAN, CNAN));
    EXPECT_FALSE(CplxEqual(TCplx{1, 2}, TCplx{1, 3}));
}

// CplxLess ranks by quadrant: 1 is lower left, 2 lower right, 3 upper right with the origin, 4
// upper left with the negative real axis. That order runs through the phases from -PI to PI.
TEST(Math387Complex, SortOrderIsIncreasingPhaseForEqualMagnitude) {
    std::vector<TCplx> values;
    // The angles are all distinct, so the check after sorting can be strict. sin(PI) is about
    // 1.2e-16, not 0 or negative, which keeps that point at phase +PI and therefore last.
    for (double angle : {3.0, -0.5, PI, -3.0, 0.0, 1.5, -1.5, PIDIV2, -PIDIV2, 0.5, 2.0, -2.0})
        values.push_back(TCplx{2 * std::cos(angle), 2 * std::sin(angle)});
    std::sort(values.begin(), values.end(), CplxLess);
    for (std::size_t k = 1; k < values.size(); ++k)
        EXPECT_LT(std::atan2(values[k - 1].Im, values[k - 1].Re), std::atan2(values[k].Im, values[k].Re)) << k;
    for (const TCplx& z : values)
        for (const TCplx& w : values) EXPECT_EQ(CplxGreater(z, w), CplxLess(w, z));
    // Quadrant numbers decide first, whatever the magnitudes.
    EXPECT_TRUE(CplxLess(TCplx{-5, -5}, TCplx{0.1, -0.1}));  // 1 before 2
    EXPECT_TRUE(CplxLess(TCplx{5, -5}, TCplx{0, 0}));        // 2 before 3
    EXPECT_TRUE(CplxLess(TCplx{5, 5}, TCplx{-0.1, 0}));      // 3 before 4
    // std::sort requires that no element is less than itself.
    EXPECT_FALSE(CplxLess(TCplx{1, 1}, TCplx{1, 1}));
    EXPECT_FALSE(CplxGreater(TCplx{1, 1}, TCplx{1, 1}));
}

// ------------------------------------------------------------------ text conversion

TEST_F(Math387Text, FloatToStrGeneralFormat) {
    // Numbers are cut to 15 significant digits, so 0.1 + 0.2 prints as 0.3. Plain notation covers
    // magnitudes from 0.0001 to below 1E15, outside of which an exponent is used, without a plus
    // sign. digits is the minimum width of the exponent: 2 turns E-5 into E-05, and 9 acts like 4.
    const struct {
        double x;
        int digits;
        const char* text;
    } cases[] = {
        {0.0, 0, "0"},
        {-0.0, 0, "0"},
        {1.5, 0, "1.5"},
        {-2.25, 0, "-2.25"},
        {100, 0, "100"},
        {0.1 + 0.2, 0, "0.3"},
        {1.0 / 3, 0, "0.333333333333333"},
        {2.0 / 3, 0, "0.666666666666667"},
        {0.0001, 0, "0.0001"},
        {0.00001, 0, "1E-5"},
        {1.5e-10, 0, "1.5E-10"},
        {1e14, 0, "100000000000000"},
        {123456789012345, 0, "123456789012345"},
        {1e15, 0, "1E15"},
        {999999999999999.9, 0, "1E15"},  // rounding to 15 digits carries into the exponent
        {-1.25e20, 0, "-1.25E20"},
        {1e20, 2, "1E20"},
        {0.00001, 2, "1E-05"},
        {1e20, 4, "1E0020"},
        {1e20, 9, "1E0020"},
        {DBL_MAX, 0, "1.79769313486232E308"},
        {DBL_TRUE_MIN, 0, "4.94065645841247E-324"},
        {NAN, 0, "NAN"},
        {INF, 0, "INF"},
        {-INF, 0, "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStrG(c.x, c.digits), c.text) << c.x;
    SetDecimalSeparator(',');
    EXPECT_EQ(FloatToStrG(-1.5e-10), "-1,5E-10");
    EXPECT_EQ(FloatToStrG(0.25), "0,25");
}

TEST_F(Math387Text, CplxToStrLayouts) {
    // A zero part is dropped unless both are zero. Between two parts a "+" is added only when the
    // imaginary text has no minus of its own, and a factor of one is written out as "1i".
    const struct {
        TCplx z;
        const char* text;
    } cases[] = {
        {{1, -2}, "1-2i"},      {{0, 3}, "3i"},     {{0, -1}, "-1i"},  {{2.5, 0}, "2.5"},
        {{1, 2}, "1+2i"},       {{0, 0}, "0"},      {{-1.5, 1e-20}, "-1.5+1E-20i"},
        {{1, NAN}, "1+NANi"},   {{-0.0, 4}, "4i"},
    };
    for (const auto& c : cases) EXPECT_EQ(CplxToStr(c.z), c.text) << c.z.Re << "," << c.z.Im;
    // The exponent width applies to both parts.
    EXPECT_EQ(CplxToStr(TCplx{1e-5, -1e20}, 2), "1E-05-1E20i");
}

TEST_F(Math387Text, CplxTextRoundTrips) {
    // These values need no more than 15 significant digits, so the text loses nothing and the
    // comparison can be exact. "-1.5+1E-20i" also requires the parser to split at the '+' and not
    // at the minus in the exponent.
    for (const TCplx z : {TCplx{1, -2}, TCplx{0, 3}, TCplx{-1.5, 1e-20}, TCplx{2.5e-7, -3.25e-12}, TCplx{-7, 0},
                          TCplx{0.125, 1e100}})
        for (char separator : {'.', ','}) {
            SetDecimalSeparator(separator);
            const TCplx back = StrToCplx(CplxToStr(z));
            EXPECT_TRUE(CplxEqual(back, z)) << CplxToStr(z);
        }
}

TEST_F(Math387Text, FormatCplxFallsBackWithoutFormats) {
    // The pattern formatting itself belongs to FormatFloat; without a pattern the general
    // 15-digit layout is used.
    EXPECT_EQ(FormatCplx(TCplx{1, -2}, "", "0.00i"), "1-2i");
    EXPECT_EQ(FormatCplx(TCplx{0, 3}, "0.0", ""), "3i");
    EXPECT_EQ(FormatCplx(TCplx{2.5, 0}, "", ""), "2.5");
}

TEST_F(Math387Text, FormatCplxPicksAndJoinsTheParts) {
    // The imaginary pattern brings its own sign and "i"; nothing is inserted between parts.
    const std::string re = "0.00", im = "+0.00i;-0.00i";
    // For 1-2i the result is "1.00" followed directly by "-2.00i", the second section of the
    // pattern. An imaginary pattern without a "+" would run the digits of both parts together.
    const struct {
        TCplx z;
        const char* text;
    } cases[] = {
        {{1, -2}, "1.00-2.00i"},
        {{-1.5, 0.25}, "-1.50+0.25i"},
        {{0, 3}, "+3.00i"},   // Re = 0: imaginary part alone
        {{2.5, 0}, "2.50"},   // Im = 0: real part alone
        {{0, 0}, "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatCplx(c.z, re, im), c.text) << c.z.Re << "," << c.z.Im;
}

TEST_F(Math387Text, StrToValAcceptedTexts) {
    // Overflow and underflow are results, not errors: 1e400 is INF and -1e-400 is -0.0, keeping
    // its sign. The very long exponents do not fit a 64-bit integer, and a zero mantissa must
    // still give 0 instead of INF.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},
        {"  2.5\t", 2.5},
        {"-3e2", -300},
        {"+4E-1", 0.4},
        {".5", 0.5},
        {"5.", 5},
        {"0.1", 0.1},
        {"007", 7},
        {"1.7976931348623157e308", DBL_MAX},
        {"4.9406564584124654e-324", DBL_TRUE_MIN},
        {"1e400", INF},
        {"-1e400", -INF},
        {"1e-400", 0},
        {"-1e-400", -0.0},
        {"0e999999999999999999999", 0},
        {"1e99999999999999999999", INF},
        {"-inf", -INF},
        {"INF", INF},
        {"Infinity", INF},
        {"nan", NAN},
        {" NaN ", NAN},
        {"-nan", -NAN},
        {"+INF", INF},
        {"-Infinity", -INF},
        {"nan(ind)", NAN},
        {"QNAN", NAN},
        {"1.#INF", INF},
        {"-1.#INF00", -INF},
        {"1.#IND", NAN},
        {"1.#QNAN0", NAN},
        {"1,#INF", INF},
        {"1,5", 1.5},  // retried with ',' as the separator
    };
    for (const auto& c : cases) EXPECT_TRUE(SameValue(StrToVal(c.text), c.value)) << c.text << " -> " << StrToVal(c.text);
    // Checked apart from the table because SameValue treats NaNs of either sign as equal.
    EXPECT_TRUE(std::signbit(StrToVal("-NaN")));
    EXPECT_EQ(DecimalSeparator(), '.');  // the retry leaves the separator alone
}

TEST_F(Math387Text, StrToValRejectedTexts) {
    // Words that contain "nan" or "inf" are words, so a text column never loads as numbers.
    for (const char* text : {"abc", "", " ", "1.2.3", "1e", "e5", "--1", "1 2", "+", ".", "1e+", "0x10", "1.5x", "banana",
                             "financial", "info", "Infiniti", "nanny", "-nan-", "inf inf", "NaN1", "1.#INFX", "2.#INF",
                             "nan(a b)", "+-inf"})
        EXPECT_EQ(RaisedMessage([&] { StrToVal(text); }), std::string("'") + text + "' is not a valid floating point value")
            << text;
    EXPECT_EQ(DecimalSeparator(), '.');
}

TEST_F(Math387Text, StrToValUsesTheCurrentSeparator) {
    SetDecimalSeparator(',');
    EXPECT_EQ(StrToVal("1,25"), 1.25);
    EXPECT_EQ(StrToVal("1.25"), 1.25);  // retried with '.'
    // Each attempt accepts one separator only: ',' fails at the '.', '.' fails at the ','. The
    // error still shows the original text, not the retried form.
    EXPECT_EQ(RaisedMessage([] { StrToVal("1,2.5"); }), "'1,2.5' is not a valid floating point value");
    EXPECT_EQ(DecimalSeparator(), ',');
}

TEST_F(Math387Text, StrToCplxParts) {
    // Only the text before the first "i" counts. It is split at a sign that does not follow an
    // exponent letter: "2.5E-3-4i" becomes 2.5E-3 and -4. An empty imaginary part or a bare sign
    // means 1 or -1.
    const struct {
        const char* text;
        TCplx value;
    } cases[] = {
        {"2.5E-3-4i", {0.0025, -4}},
        {"i", {0, 1}},
        {"-i", {0, -1}},
        {"+i", {0, 1}},
        {"3", {3, 0}},
        {"3i", {0, 3}},
        {"2.5E-3i", {0, 0.0025}},  // the only sign belongs to the exponent
        {"1+i", {1, 1}},
        {"1-i", {1, -1}},
        {"-1.5-2.5i", {-1.5, -2.5}},
        {"1e-2+1e-3i", {0.01, 0.001}},
        {"1+2i and more", {1, 2}},  // text after the first "i" is ignored
        {"x+2i", {0, 2}},           // a real part that does not convert counts as 0
        {" +2i", {0, 2}},
        {"-inf", {0, -1}},          // the first "i" is the one in "inf": "-" alone before it
    };
    for (const auto& c : cases) {
        const TCplx z = StrToCplx(c.text);
        EXPECT_TRUE(SameValue(z.Re, c.value.Re) && SameValue(z.Im, c.value.Im))
            << c.text << " -> (" << z.Re << ", " << z.Im << ")";
    }
    // A bad imaginary part raises an error, whereas a bad real part beside a valid imaginary one
    // becomes 0. The sign is part of the imaginary text, hence "+x" in the next message.
    EXPECT_EQ(RaisedMessage([] { StrToCplx("abci"); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(RaisedMessage([] { StrToCplx("1+xi"); }), "'+x' is not a valid floating point value");
    EXPECT_EQ(RaisedMessage([] { StrToCplx("abc"); }), "'abc' is not a valid floating point value");
}

TEST_F(Math387Text, ReadValueWalksTheFields) {
    const std::string s = "1.5;;2;3";
    // Positions are 1-based, and each read moves pos just past the separator. In "1.5;;2;3" the
    // first field ends at the ';' in position 4, so pos becomes 5. The empty field there gives
    // NaN. After the last field pos is 9, the length plus one, and further reads return 0 without
    // moving: the end shows in pos, not in the value.
    int pos = 1;
    const struct {
        double value;
        int pos;
    } steps[] = {{1.5, 5}, {NAN, 6}, {2, 8}, {3, 9}, {0, 9}, {0, 9}};
    for (const auto& step : steps) {
        EXPECT_TRUE(SameValue(ReadValue(s, pos, ';'), step.value)) << "at " << pos;
        EXPECT_EQ(pos, step.pos);
    }
    pos = 1;
    EXPECT_EQ(ReadValue(" 7 ", pos, ';'), 7);
    EXPECT_EQ(pos, 4);

    pos = 1;
    EXPECT_EQ(RaisedMessage([&] { ReadValue("x;1", pos, ';'); }), "'x' is not a valid floating point value");
    // A failed conversion leaves pos at the start of the field, so the caller still knows where
    // the bad text is.
    EXPECT_EQ(pos, 1);
}

TEST_F(Math387Text, ReadCplxWalksTheFields) {
    const std::string s = "1+2i;;-i";
    int pos = 1;
    TCplx z = ReadCplx(s, pos, ';');
    EXPECT_TRUE(CplxEqual(z, TCplx{1, 2}));
    EXPECT_EQ(pos, 6);
    z = ReadCplx(s, pos, ';');
    // An empty field sets both parts to NaN, which CplxEqual could not confirm.
    EXPECT_TRUE(IsNan(z.Re) && IsNan(z.Im));
    EXPECT_EQ(pos, 7);
    z = ReadCplx(s, pos, ';');
    EXPECT_TRUE(CplxEqual(z, TCplx{0, -1}));
    EXPECT_EQ(pos, 9);
    z = ReadCplx(s, pos, ';');
    // Past the end the result is zero, not NaN, and pos stays at the length plus one, as with
    // ReadValue.
    EXPECT_TRUE(CplxEqual(z, C_ZERO));
    EXPECT_EQ(pos, 9);
}

// Vector exp, ln, power and sqrt kernels in every instruction-set variant this machine runs:
// error in ulp against the long double functions over wide random samples (one drawn inside
// the fast path's range, one with extremes, subnormals and special values mixed in, so that
// both the fast and the full forms are checked), C99 special values bit for bit, chunks that
// mix ordinary and special elements, and in-place against two-operand results. The
// autocorrelation's compensated sums, exact where a plain sum is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "matrix/detail/Kernels.h"

namespace kern = Tesmora::detail::kernel;
using kern::TSimd;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double QNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double DblMax = std::numeric_limits<double>::max();
constexpr double DblMin = std::numeric_limits<double>::min();
constexpr double DenormMin = std::numeric_limits<double>::denorm_min();

const char* Name(TSimd s) {
    switch (s) {
        case TSimd::Avx512: return "AVX-512";
        case TSimd::Avx2: return "AVX2";
        case TSimd::Base: break;
    }
    return "base";
}

// Runs body once for every variant the processor supports, then restores the choice.
template <class Body>
void ForEachSimd(Body body) {
    const TSimd best = kern::BestSimd();
    const TSimd saved = kern::SelectSimd(TSimd::Base);
    for (TSimd s : {TSimd::Base, TSimd::Avx2, TSimd::Avx512}) {
        if (s > best) break;
        kern::SelectSimd(s);
        SCOPED_TRACE(Name(s));
        body();
    }
    kern::SelectSimd(saved);
}

// |got − ref| in units of the last place of the double nearest ref (subnormal spacing below
// the normal range). Equal NaN-ness or an infinity rounded to correctly counts as exact.
double UlpError(double got, long double ref) {
    const double rounded = static_cast<double>(ref);
    if (std::isnan(got) || std::isnan(rounded)) return std::isnan(got) && std::isnan(rounded) ? 0 : Inf;
    if (got == rounded) return 0;
    if (std::isinf(got)) return Inf;
    const int e = ref == 0 ? -1022 : std::max(static_cast<int>(std::ilogb(ref)), -1022);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / std::ldexp(1.0L, e - 52));
}

struct TWorst {
    double Ulp = 0;
    double X = 0;
    void Take(double ulp, double x) {
        if (ulp > Ulp || std::isnan(ulp)) {
            Ulp = ulp;
            X = x;
        }
    }
};

std::vector<double> Uniform(std::size_t n, double lo, double hi, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(n);
    for (double& x : v) x = u(rng);
    return v;
}

// Positive doubles with uniformly random bit patterns: every binade equally often,
// subnormals included.
std::vector<double> AllBinades(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<double> v(n);
    for (double& x : v) {
        do x = std::bit_cast<double>(rng() >> 1);
        while (!std::isfinite(x) || x == 0);
    }
    return v;
}

// Every step-th element replaced by one of specials, in turn.
void Sprinkle(std::vector<double>& v, const std::vector<double>& specials, std::size_t step) {
    for (std::size_t i = 0, k = 0; i < v.size(); i += step, ++k) v[i] = specials[k % specials.size()];
}

constexpr std::size_t SampleSize = 1 << 19;

// ------------------------------------------------------------------ accuracy

// Measured maxima over 2^25 arguments per variant: exp 1.012 ulp, ln 0.849 ulp.
TEST(KernelsExpLn, ExpWithinOneAndATenthUlpOverRandomSamples) {
    struct TSample {
        const char* Name;
        std::vector<double> X;
    };
    std::vector<TSample> samples = {
        {"ordinary range", Uniform(SampleSize, -708, 708, 1)},
        {"near zero", Uniform(SampleSize, -1, 1, 2)},
        {"overflow and subnormal results", Uniform(SampleSize, -750, 712, 3)},
        {"subnormal results", Uniform(SampleSize, -745.2, -708, 4)},
    };
    std::vector<double> mixed = Uniform(SampleSize, -30, 30, 5);
    Sprinkle(mixed, {QNaN, Inf, -Inf, 709.9, -745.2}, 997);
    samples.push_back({"specials sprinkled", mixed});
    ForEachSimd([&] {
        for (const TSample& s : samples) {
            std::vector<double> y = s.X;
            kern::Exp(y.data(), y.size());
            TWorst w;
            for (std::size_t i = 0; i < y.size(); ++i) w.Take(UlpError(y[i], std::exp(static_cast<long double>(s.X[i]))), s.X[i]);
            EXPECT_LE(w.Ulp, 1.1) << s.Name << ", worst at x = " << w.X;
        }
    });
}

TEST(KernelsExpLn, LnWithinNineTenthsUlpOverRandomSamples) {
    struct TSample {
        const char* Name;
        std::vector<double> X;
    };
    std::vector<TSample> samples = {
        {"all binades", AllBinades(SampleSize, 11)},
        {"around one", Uniform(SampleSize, 0.5, 2, 12)},
        {"near one", Uniform(SampleSize, 1 - 1e-6, 1 + 1e-6, 13)},
        {"subnormals", Uniform(SampleSize, 0, DblMin, 14)},
    };
    std::vector<double> mixed = Uniform(SampleSize, 0.01, 100, 15);
    Sprinkle(mixed, {QNaN, Inf, 0.0, -1.0, DenormMin, DblMax}, 997);
    samples.push_back({"specials sprinkled", mixed});
    ForEachSimd([&] {
        for (const TSample& s : samples) {
            std::vector<double> y(s.X.size());
            kern::Ln(y.data(), s.X.data(), y.size());
            TWorst w;
            for (std::size_t i = 0; i < y.size(); ++i) w.Take(UlpError(y[i], std::log(static_cast<long double>(s.X[i]))), s.X[i]);
            EXPECT_LE(w.Ulp, 0.9) << s.Name << ", worst at x = " << w.X;
            // The in-place form runs the same code.
            std::vector<double> z = s.X;
            kern::Ln(z.data(), z.size());
            EXPECT_EQ(0, std::memcmp(y.data(), z.data(), y.size() * sizeof(double))) << s.Name;
        }
    });
}

// exp(e·ln x) with ln x carried as a pair whose error is about 2^-56 absolute: the error of
// x^e grows with |e| (by at most about one ulp per 5 units) rather than with |e·ln x|, as it
// would with a rounded ln x (hundreds of ulp for results near the ends of the range).
TEST(KernelsExpLn, PowerErrorGrowsOnlySlowlyWithTheExponent) {
    struct TCase {
        double E;
        double Lo, Hi;  // x range
    };
    const TCase cases[] = {
        {2.7, 0.01, 100}, {0.5, 0, 1e6}, {-1.0, 1e-300, 1e300}, {1.0 / 3, 1e-300, 1e300},
        {-2.5, 1e-100, 1e100}, {150.0, 0.01, 100}, {1e-3, 0, 1e308}, {-0.75, 0, 1e-305},
        {0.9, 1e-300, 1e300}, {-40.0, 0.05, 20},
    };
    ForEachSimd([&] {
        for (const TCase& c : cases) {
            std::vector<double> x = Uniform(SampleSize / 16, c.Lo, c.Hi, 21);
            // Logarithmically spread bases too, so small x are well represented.
            const std::vector<double> t = Uniform(SampleSize / 16, 0, 1, 22);
            for (std::size_t i = 0; i < t.size(); ++i) {
                const double lo = std::max(c.Lo, DenormMin);
                x.push_back(std::exp(std::log(lo) + t[i] * (std::log(c.Hi) - std::log(lo))));
            }
            std::vector<double> y = x;
            kern::Power(y.data(), y.size(), c.E);
            double worstExcess = 0, worstX = 0;
            for (std::size_t i = 0; i < y.size(); ++i) {
                const long double ref = std::pow(static_cast<long double>(x[i]), static_cast<long double>(c.E));
                const double ulp = UlpError(y[i], ref);
                const double allowed = 1.25 + std::fabs(c.E) / 5;
                if (ulp - allowed > worstExcess || std::isnan(ulp)) {
                    worstExcess = ulp - allowed;
                    worstX = x[i];
                }
            }
            EXPECT_LE(worstExcess, 0.0) << "e = " << c.E << ", worst at x = " << worstX;
        }
    });
}

TEST(KernelsExpLn, SqrtIsCorrectlyRounded) {
    std::vector<double> x = AllBinades(SampleSize, 31);
    Sprinkle(x, {0.0, -0.0, Inf, -1.0, QNaN}, 101);
    ForEachSimd([&] {
        std::vector<double> y = x;
        kern::Sqrt(y.data(), y.size());
        for (std::size_t i = 0; i < y.size(); ++i) {
            const double expected = std::sqrt(x[i]);
            ASSERT_TRUE(std::bit_cast<std::uint64_t>(y[i]) == std::bit_cast<std::uint64_t>(expected) ||
                        (std::isnan(y[i]) && std::isnan(expected)))
                << "x = " << x[i];
        }
    });
}

// ------------------------------------------------------------------ special values

// Identical doubles; any NaN matches a NaN unless the bits are given.
bool Same(double got, double expected) {
    if (std::isnan(expected)) return std::isnan(got);
    return std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected);
}

TEST(KernelsExpLn, SpecialValuesInFastAndFullChunks) {
    enum TOp { Exp, Ln, Pow };
    struct TCase {
        TOp Op;
        double X;
        double E;  // exponent of Pow
        double Expected;
    };
    const double e = std::exp(1.0);
    const TCase cases[] = {
        {Exp, QNaN, 0, QNaN}, {Exp, Inf, 0, Inf}, {Exp, -Inf, 0, 0.0}, {Exp, 0.0, 0, 1.0}, {Exp, -0.0, 0, 1.0},
        {Exp, 709.78, 0, std::exp(709.78)}, {Exp, 709.79, 0, Inf}, {Exp, 1000, 0, Inf},
        {Exp, -745.13, 0, DenormMin}, {Exp, -745.14, 0, 0.0}, {Exp, -1000, 0, 0.0},
        {Exp, -740, 0, std::exp(-740.0)}, {Exp, 1e-300, 0, 1.0}, {Exp, DenormMin, 0, 1.0},
        {Ln, 1.0, 0, 0.0}, {Ln, 0.0, 0, -Inf}, {Ln, -0.0, 0, -Inf}, {Ln, Inf, 0, Inf}, {Ln, QNaN, 0, QNaN},
        {Ln, -1.0, 0, QNaN}, {Ln, -Inf, 0, QNaN}, {Ln, -DenormMin, 0, QNaN}, {Ln, e, 0, 1.0},
        {Ln, DenormMin, 0, -744.4400719213812}, {Ln, DblMin, 0, -708.3964185322641},
        {Ln, DblMax, 0, 709.782712893384}, {Ln, 2.0, 0, std::log(2.0)},
        {Pow, 4.0, 0.5, 2.0}, {Pow, -4.0, 0.5, QNaN}, {Pow, -8.0, 2.0, QNaN}, {Pow, 0.0, 2.0, 0.0},
        {Pow, 0.0, -1.0, Inf}, {Pow, -0.0, -1.0, Inf}, {Pow, Inf, 0.5, Inf}, {Pow, Inf, -0.5, 0.0},
        {Pow, QNaN, 2.0, QNaN}, {Pow, 5.0, 0.0, 1.0}, {Pow, 0.0, 0.0, QNaN}, {Pow, Inf, 0.0, QNaN},
        {Pow, 2.0, QNaN, QNaN}, {Pow, 2.0, Inf, Inf}, {Pow, 0.5, Inf, 0.0}, {Pow, 1.0, Inf, QNaN},
        {Pow, 2.0, 1024.0, Inf}, {Pow, 2.0, -1074.0, DenormMin}, {Pow, 2.0, -1076.0, 0.0},
        {Pow, 10.0, 3.0, 1000.0}, {Pow, DenormMin, 0.5, std::sqrt(DenormMin)}, {Pow, 1e300, 2.0, Inf},
        // Huge exponents (a gamma variate of shape 1e-100 takes U^(1/shape)): e·ln x far
        // outside exp's range, with a tail of its own far above it.
        {Pow, 0.5, 1e100, 0.0}, {Pow, 0.9, 1e300, 0.0}, {Pow, 2.0, 1e300, Inf}, {Pow, 0.5, -1e300, Inf},
        {Pow, 1e-300, 1e20, 0.0}, {Pow, 1.0, 1e300, 1.0}, {Pow, 0.999, 1e5, std::pow(0.999, 1e5)},
    };
    ForEachSimd([&] {
        for (const TCase& c : cases) {
            // Alone (a chunk with a special element takes the full path), and in the middle of
            // a long run of ordinary arguments (the other chunks take the fast path).
            for (std::size_t n : {std::size_t{1}, std::size_t{1000}}) {
                std::vector<double> v(n, 0.5);
                v[n / 2] = c.X;
                switch (c.Op) {
                    case Exp: kern::Exp(v.data(), n); break;
                    case Ln: kern::Ln(v.data(), n); break;
                    case Pow: kern::Power(v.data(), n, c.E); break;
                }
                const double rest = c.Op == Exp ? std::exp(0.5) : c.Op == Ln ? std::log(0.5) : std::pow(0.5, c.E);
                EXPECT_TRUE(Same(v[n / 2], c.Expected) || UlpError(v[n / 2], c.Expected) <= 1)
                    << "op " << c.Op << " x = " << c.X << " e = " << c.E << ": " << v[n / 2] << " n = " << n;
                for (std::size_t i = 0; i < n; ++i) {
                    if (i != n / 2) {
                        ASSERT_LE(UlpError(v[i], rest), 1.0) << "op " << c.Op << " n = " << n;
                    }
                }
            }
        }
    });
}

// ln of a negative number and NaN results made from ordinary numbers are the positive quiet
// NaN; a NaN argument comes back as a NaN (quieted).
TEST(KernelsExpLn, InvalidResultsAreThePositiveQuietNaN) {
    ForEachSimd([&] {
        std::vector<double> v = {-1.0, -Inf, -DenormMin, 2.0};
        kern::Ln(v.data(), v.size());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(std::bit_cast<std::uint64_t>(v[i]), 0x7FF8000000000000ULL) << i;
        std::vector<double> p = {-2.0, 0.0, 3.0};
        kern::Power(p.data(), p.size(), 0.5);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(p[0]), 0x7FF8000000000000ULL);
        std::vector<double> q = {0.0, Inf};
        kern::Power(q.data(), q.size(), 0.0);
        for (double r : q) EXPECT_TRUE(std::isnan(r));
    });
}

// ------------------------------------------------------------------ autocorrelation

// The lagged products are summed in twice the working precision. With e = 2^-30, x = (1 + e,
// 1 − e, −1) has r[1] = (1 − e²) − (1 − e) = e − e²: a plain sum rounds 1 − e² to 1 and returns
// e. The three values are placed where the products fall into the tail, into different lanes
// of the vector loop, and across the two.
TEST(KernelsAutoCorr, LaggedProductsSummedInTwiceTheWorkingPrecision) {
    const double e = 0x1p-30;
    struct TCase {
        const char* Name;
        std::size_t Length, At;
    };
    const TCase cases[] = {{"three values", 3, 0}, {"inside the vector loop", 24, 8}, {"loop and tail", 10, 7}};
    ForEachSimd([&] {
        for (const TCase& c : cases) {
            std::vector<double> x(c.Length, 0.0);
            x[c.At] = 1 + e;
            x[c.At + 1] = 1 - e;
            x[c.At + 2] = -1;
            double r[3];
            kern::AutoCorr(r, x.data(), x.size(), 3);
            EXPECT_EQ(r[0], 3) << c.Name;
            EXPECT_EQ(r[1], e - e * e) << c.Name;
            EXPECT_EQ(r[2], -(1 + e)) << c.Name;
            // Complex: the same cancellation in the imaginary part of conj(z0)·z1 + conj(z1)·z2
            // with z = (1 + e, i(1 − e), 1).
            std::vector<double> z(2 * c.Length, 0.0);
            z[2 * c.At] = 1 + e;
            z[2 * c.At + 3] = 1 - e;
            z[2 * c.At + 4] = 1;
            double rz[4];
            kern::CplxAutoCorr(rz, z.data(), c.Length, 2);
            EXPECT_EQ(rz[0], 3) << c.Name;
            EXPECT_EQ(rz[1], 0) << c.Name;
            EXPECT_EQ(rz[2], 0) << c.Name;
            EXPECT_EQ(rz[3], e - e * e) << c.Name;
        }
    });
}

// Every lag sums exactly its own range: small integers make every sum exact, so an element
// counted twice, left out or taken from the wrong lag changes the result. Lags run in groups
// over shared vectors and finish their own ranges apart; the lengths put the groups' ends on
// and beside the vector boundaries, and the long series goes through the pieces of the shared
// path.
TEST(KernelsAutoCorr, EachLagSumsItsOwnRange) {
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> small(-9, 9);
    auto check = [&](std::size_t n, std::size_t lags) {
        std::vector<double> x(n);
        for (double& v : x) v = small(gen);
        std::vector<double> r(lags, -1.0);
        kern::AutoCorr(r.data(), x.data(), n, lags);
        for (std::size_t k = 0; k < lags; ++k) {
            double expected = 0;
            for (std::size_t i = 0; i + k < n; ++i) expected += x[i + k] * x[i];
            EXPECT_EQ(r[k], expected) << "n " << n << " lag " << k;
        }
    };
    ForEachSimd([&] {
        for (std::size_t n = 1; n <= 41; ++n)
            for (std::size_t lags : {1, 2, 3, 4, 5, 9, 13}) check(n, std::min(lags, n));
        check(100'003, 7);
        check(100'003, 70);
    });
}

// An overflowing product makes the compensation inf − inf; such sums fall back to the plain
// one, so infinities and NaN come out as a plain sum gives them.
TEST(KernelsAutoCorr, NonFiniteSumsPropagateAsInAPlainSum) {
    struct TCase {
        const char* Name;
        std::vector<double> X;
        double R0, R1;
    };
    const std::vector<TCase> cases = {
        {"overflow", {1e200, 1e200, 1}, Inf, Inf},
        {"infinity", {-Inf, 1, 2}, Inf, -Inf},
        {"NaN", {QNaN, 1, 2}, QNaN, QNaN},
        {"inf - inf", {Inf, 1, -Inf}, Inf, QNaN},
    };
    ForEachSimd([&] {
        for (const TCase& c : cases) {
            double r[2];
            kern::AutoCorr(r, c.X.data(), c.X.size(), 2);
            EXPECT_TRUE(r[0] == c.R0 || (std::isnan(r[0]) && std::isnan(c.R0))) << c.Name << " r[0] = " << r[0];
            EXPECT_TRUE(r[1] == c.R1 || (std::isnan(r[1]) && std::isnan(c.R1))) << c.Name << " r[1] = " << r[1];
        }
        const double z[] = {1e200, 0, 0, 1e200};  // conj(x0)·x1 = i·1e400
        double r[4];
        kern::CplxAutoCorr(r, z, 2, 2);
        EXPECT_EQ(r[0], Inf);
        EXPECT_EQ(r[1], 0);
        EXPECT_EQ(r[2], 0);
        EXPECT_EQ(r[3], Inf);
    });
}

}  // namespace

// Log probabilities (<Family>LogCDF and <Family>LogCCDF): domain rules and ends, agreement with
// the logarithm of the probability where that is representable, and values far beyond its
// underflow. Accuracy against R's log.p = TRUE is in ProbabilitiesRef_test.cpp.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Probabilities.h>

using namespace Tesmora;

namespace {

// One distribution with its parameters already bound, so that every function is a function of x
// alone and a single loop can test any family. The log pair is the code under test; the plain pair
// supplies the reference.
struct TLogPair {
    const char* Name;
    std::function<double(double)> LogCdf, LogCcdf, Cdf, Ccdf;
    std::vector<double> Points;  // inside the support, where neither tail underflows
};

// Built once, on the first call, and returned by reference. A new entry is tested with no other
// change, but its points must leave both tails above zero. The normal(1, 2) entry reaches x = -60,
// which is z = -30.5 and a lower tail near 1e-204, still well inside the double range.
const std::vector<TLogPair>& Families() {
    static const std::vector<TLogPair> families = {
        {"normal(1, 2)", [](double x) { return NormalLogCDF(x, 1, 2); }, [](double x) { return NormalLogCCDF(x, 1, 2); },
         [](double x) { return NormalCDF(x, 1, 2); }, [](double x) { return NormalCCDF(x, 1, 2); },
         {-60, -9, -1, 0.999, 1, 3, 20, 60}},
        {"Student(3)", [](double x) { return StudentLogCDF(x, 3); }, [](double x) { return StudentLogCCDF(x, 3); },
         [](double x) { return StudentCDF(x, 3); }, [](double x) { return StudentCCDF(x, 3); },
         {-1e50, -40, -1, 0, 0.5, 7, 1e50}},
        {"Cauchy", [](double x) { return StudentLogCDF(x, 1); }, [](double x) { return StudentLogCCDF(x, 1); },
         [](double x) { return StudentCDF(x, 1); }, [](double x) { return StudentCCDF(x, 1); },
         {-1e200, -3, -0.5, 0, 0.5, 2, 1e200}},
        {"chi-square(7)", [](double x) { return ChiSquareLogCDF(x, 7); }, [](double x) { return ChiSquareLogCCDF(x, 7); },
         [](double x) { return ChiSquareCDF(x, 7); }, [](double x) { return ChiSquareCCDF(x, 7); },
         {1e-80, 0.01, 1, 6.3, 30, 800}},
        {"F(4, 9)", [](double x) { return FLogCDF(x, 4, 9); }, [](double x) { return FLogCCDF(x, 4, 9); },
         [](double x) { return FCDF(x, 4, 9); }, [](double x) { return FCCDF(x, 4, 9); },
         {1e-100, 0.01, 0.9, 1, 5, 1e20}},
        {"gamma(2.5, 3)", [](double x) { return GammaLogCDF(x, 2.5, 3); }, [](double x) { return GammaLogCCDF(x, 2.5, 3); },
         [](double x) { return GammaCDF(x, 2.5, 3); }, [](double x) { return GammaCCDF(x, 2.5, 3); },
         {1e-100, 0.1, 7.5, 30, 1500}},
        {"gamma(0.001, 1)", [](double x) { return GammaLogCDF(x, 0.001, 1); }, [](double x) { return GammaLogCCDF(x, 0.001, 1); },
         [](double x) { return GammaCDF(x, 0.001, 1); }, [](double x) { return GammaCCDF(x, 0.001, 1); },
         {1e-300, 1e-5, 0.5, 1, 5, 600}},
        {"gamma(1e8, 1)", [](double x) { return GammaLogCDF(x, 1e8, 1); }, [](double x) { return GammaLogCCDF(x, 1e8, 1); },
         [](double x) { return GammaCDF(x, 1e8, 1); }, [](double x) { return GammaCCDF(x, 1e8, 1); },
         {9.98e7, 1e8, 1.0001e8, 1.0035e8}},
        {"beta(0.4, 6)", [](double x) { return BetaLogCDF(x, 0.4, 6); }, [](double x) { return BetaLogCCDF(x, 0.4, 6); },
         [](double x) { return BetaCDF(x, 0.4, 6); }, [](double x) { return BetaCCDF(x, 0.4, 6); },
         {1e-300, 1e-3, 0.06, 0.5, 0.99}},
        {"beta(300, 200)", [](double x) { return BetaLogCDF(x, 300, 200); }, [](double x) { return BetaLogCCDF(x, 300, 200); },
         [](double x) { return BetaCDF(x, 300, 200); }, [](double x) { return BetaCCDF(x, 300, 200); },
         {0.3, 0.55, 0.6, 0.65, 0.85}},
    };
    return families;
}

// The plain tails serve as the reference here, so this shows that the two sets of functions agree,
// not that either is accurate on its own.
TEST(LogProbabilities, AreTheLogarithmsOfTheTailsWhereTheseAreRepresentable) {
    // Each tail read directly, so its logarithm matches to the tail's own accuracy (a few units
    // of 1e-14 in these tails; 1e-12 leaves room for the deepest). ln(1 − q) for a tiny q is
    // compared with −q through log1p, which keeps it.
    for (const TLogPair& f : Families()) {
        for (const double x : f.Points) {
            const double p = f.Cdf(x), q = f.Ccdf(x);
            // A tail of zero would make the expected logarithm -inf and the comparison
            // meaningless. ASSERT leaves the whole test at that point, so the remaining families
            // are not checked either.
            ASSERT_GT(p, 0) << f.Name << " at " << x;
            ASSERT_GT(q, 0) << f.Name << " at " << x;
            // The logarithm is taken from the smaller tail. With q = 1e-20, p has rounded to 1 and
            // log(p) would be 0, while log1p(-q) gives -1e-20. At p = 0.5, as for Student at 0,
            // both forms give ln 0.5.
            const double lp = p < 0.5 ? std::log(p) : std::log1p(-q);
            const double lq = q < 0.5 ? std::log(q) : std::log1p(-p);
            // The tolerance is relative; the added 1e-300 outweighs the relative part only when
            // the logarithm itself is smaller than about 1e-288.
            EXPECT_NEAR(f.LogCdf(x), lp, 1e-12 * std::fabs(lp) + 1e-300) << f.Name << " LogCDF at " << x;
            EXPECT_NEAR(f.LogCcdf(x), lq, 1e-12 * std::fabs(lq) + 1e-300) << f.Name << " LogCCDF at " << x;
        }
    }
}

// The smallest positive double has a logarithm of about -744.4, and each expected value in the
// table lies below that. Taking the logarithm of the plain tail would therefore give -inf, so
// these results have to be computed in log form throughout.
TEST(LogProbabilities, StayFiniteAndOrderedWhereTheTailsUnderflow) {
    struct TFar {
        const char* Name;
        std::function<double()> Eval;
        double Expected;  // 50-digit value (mpmath), relative tolerance below
        double Tolerance;
    };
    const TFar cases[] = {
        // ln Φ(−40) and ln Φ(−1e5) = −5e9 − ln(1e5·√(2π)) − …
        {"NormalLogCDF(-40)", [] { return NormalLogCDF(-40, 0, 1); }, -804.60844201375380, 1e-15},
        {"NormalLogCCDF(1e5)", [] { return NormalLogCCDF(1e5, 0, 1); }, -5000000012.4318640, 1e-15},
        {"GammaLogCCDF(1e4; 10, 1)", [] { return GammaLogCCDF(1e4, 10, 1); }, -9929.9078638171959, 1e-14},
        {"ChiSquareLogCCDF(3000; 10)", [] { return ChiSquareLogCCDF(3000, 10); }, -1473.9225038383356, 1e-14},
        {"FLogCCDF(1e300; 5, 7)", [] { return FLogCCDF(1e300, 5, 7); }, -2414.4876225141065, 1e-14},
        {"BetaLogCDF(1e-300; 5, 3)", [] { return BetaLogCDF(1e-300, 5, 3); }, -3450.8331170533452, 1e-14},
        {"GammaLogCDF(1e-300; 50, 1)", [] { return GammaLogCDF(1e-300, 50, 1); }, -34687.254161862458, 1e-14},
    };
    // The tolerance scales with the expected value: 1e-15 of 5e9 allows 5e-6, about five units in
    // the last place at that size.
    for (const TFar& c : cases) EXPECT_NEAR(c.Eval(), c.Expected, c.Tolerance * std::fabs(c.Expected)) << c.Name;
    // Monotone into the far tails: each step out lowers the logarithm.
    double last = 0;
    // Twelve points, from -30 to about -2595. The plain tail is still representable at -30 and has
    // underflowed by -45, so a jump between methods near that border would break the order.
    // Starting from last = 0 also requires the first value to be strictly negative, and a NaN
    // fails at any step.
    for (double z = -30; z >= -3000; z *= 1.5) {
        const double v = NormalLogCDF(z, 0, 1);
        EXPECT_LT(v, last) << z;
        last = v;
    }
}

// Invalid parameters give NaN. At or beyond an end of the support one tail is exactly 0 in
// logarithm and the other -inf.
TEST(LogProbabilities, DomainAndEnds) {
    struct TCase {
        const char* Name;
        double Value, Expected;  // NaN matches the library's NaN (sign bit clear)
    };
    // The calls run while this table is being built, before the loop. GammaLogCDF(1; 1, 1) is the
    // exponential case: P(X > 1) = 1/e has the logarithm -1, and its complement is 1 - 1/e,
    // written with expm1 to avoid cancellation.
    const TCase cases[] = {
        {"NormalLogCDF sigma 0", NormalLogCDF(1, 0, 0), NAN},
        {"NormalLogCDF nan", NormalLogCDF(NAN, 0, 1), NAN},
        {"NormalLogCDF -inf", NormalLogCDF(-INF, 0, 1), -INF},
        {"NormalLogCDF inf", NormalLogCDF(INF, 0, 1), 0},
        {"NormalLogCCDF -inf", NormalLogCCDF(-INF, 0, 1), 0},
        {"NormalLogCCDF inf", NormalLogCCDF(INF, 0, 1), -INF},
        {"StudentLogCDF nu 0", StudentLogCDF(1, 0), NAN},
        {"StudentLogCDF(0)", StudentLogCDF(0, 4), std::log(0.5)},
        {"StudentLogCCDF -inf", StudentLogCCDF(-INF, 4), 0},
        {"StudentLogCDF -inf", StudentLogCDF(-INF, 4), -INF},
        {"ChiSquareLogCDF nu 0", ChiSquareLogCDF(1, 0), NAN},
        {"ChiSquareLogCDF(0)", ChiSquareLogCDF(0, 3), -INF},
        {"ChiSquareLogCCDF(-1)", ChiSquareLogCCDF(-1, 3), 0},
        {"ChiSquareLogCCDF inf", ChiSquareLogCCDF(INF, 3), -INF},
        {"FLogCDF nu2 -1", FLogCDF(1, 3, -1), NAN},
        {"FLogCDF(0)", FLogCDF(0, 3, 4), -INF},
        {"FLogCCDF(0)", FLogCCDF(0, 3, 4), 0},
        {"FLogCCDF inf", FLogCCDF(INF, 3, 4), -INF},
        {"FLogCDF inf", FLogCDF(INF, 3, 4), 0},
        {"GammaLogCDF a 0", GammaLogCDF(1, 0, 1), NAN},
        {"GammaLogCDF b nan", GammaLogCDF(1, 2, NAN), NAN},
        {"GammaLogCDF(-1)", GammaLogCDF(-1, 2, 1), -INF},
        {"GammaLogCCDF(-1)", GammaLogCCDF(-1, 2, 1), 0},
        {"GammaLogCCDF inf", GammaLogCCDF(INF, 2, 1), -INF},
        {"GammaLogCCDF a inf", GammaLogCCDF(1, INF, 1), 0},
        {"GammaLogCDF(1; 1, 1)", GammaLogCDF(1, 1, 1), std::log(-std::expm1(-1.0))},
        {"GammaLogCCDF(1; 1, 1)", GammaLogCCDF(1, 1, 1), -1},
        {"BetaLogCDF b -1", BetaLogCDF(0.5, 1, -1), NAN},
        {"BetaLogCDF(0)", BetaLogCDF(0, 2, 3), -INF},
        {"BetaLogCDF(1)", BetaLogCDF(1, 2, 3), 0},
        {"BetaLogCCDF(1)", BetaLogCCDF(1, 2, 3), -INF},
        {"BetaLogCCDF(-2)", BetaLogCCDF(-2, 2, 3), 0},
        {"BetaLogCDF a inf", BetaLogCDF(0.5, INF, 3), NAN},
    };
    for (const TCase& c : cases) {
        // NaN has to be handled first, because it compares unequal to everything, itself included.
        if (std::isnan(c.Expected)) {
            EXPECT_TRUE(std::isnan(c.Value) && !std::signbit(c.Value)) << c.Name << " = " << c.Value;
        } else if (std::isinf(c.Expected) || c.Expected == 0) {
            // Zeros and infinities need exact equality: a relative tolerance would be zero for the
            // first, and infinite for the second, which would accept any finite value.
            EXPECT_EQ(c.Value, c.Expected) << c.Name;
        } else {
            EXPECT_NEAR(c.Value, c.Expected, 1e-15 * std::fabs(c.Expected)) << c.Name;
        }
    }
}

TEST(LogProbabilities, EveryCallEndsOnExtremeArguments) {
    // NaN, infinities, the ends of the double range and subnormals for every argument: each call
    // returns, and a NaN result is the library's (sign bit clear).
    const double values[] = {NAN, -INF, INF, -DBL_MAX, DBL_MAX, 5e-324, -5e-324, 0, 1e-300, 1, 1e300};
    // Zero and negative degrees of freedom are outside the domain; INT_MAX would expose integer
    // arithmetic such as n + 1 that overflows.
    const int dofs[] = {INT_MIN, -1, 0, 1, 2, 1000, INT_MAX};
    // The %g format keeps 1e-300 readable in a failure message, where std::to_string would print
    // 0.000000. The longest result, such as -1.79769e+308, fits the buffer easily.
    auto text = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::string(buffer);
    };
    auto check = [](double v, const std::string& what) {
        EXPECT_TRUE(!std::isnan(v) || !std::signbit(v)) << what;
        // Written as not greater than zero, so that NaN passes here and is judged by the sign
        // check alone; -inf and 0 pass as well.
        EXPECT_FALSE(v > 0) << what << " = " << v;  // a logarithm of a probability
    };
    for (const double x : values) {
        for (const double a : values) {
            for (const double b : values) {
                const std::string at = text(x) + ", " + text(a) + ", " + text(b);
                check(NormalLogCDF(x, a, b), "NormalLogCDF " + at);
                check(NormalLogCCDF(x, a, b), "NormalLogCCDF " + at);
                check(GammaLogCDF(x, a, b), "GammaLogCDF " + at);
                check(GammaLogCCDF(x, a, b), "GammaLogCCDF " + at);
                check(BetaLogCDF(x, a, b), "BetaLogCDF " + at);
                check(BetaLogCCDF(x, a, b), "BetaLogCCDF " + at);
            }
        }
        // These families take integer degrees of freedom, so they loop beside the a and b loops
        // rather than inside them, which would repeat the same calls 121 times.
        for (const int n1 : dofs) {
            const std::string at = text(x) + ", " + std::to_string(n1);
            check(StudentLogCDF(x, n1), "StudentLogCDF " + at);
            check(StudentLogCCDF(x, n1), "StudentLogCCDF " + at);
            check(ChiSquareLogCDF(x, n1), "ChiSquareLogCDF " + at);
            check(ChiSquareLogCCDF(x, n1), "ChiSquareLogCCDF " + at);
            // All 49 ordered pairs are tried, since the two degrees of freedom of F are not
            // interchangeable.
            for (const int n2 : dofs) {
                check(FLogCDF(x, n1, n2), "FLogCDF " + at + ", " + std::to_string(n2));
                check(FLogCCDF(x, n1, n2), "FLogCCDF " + at + ", " + std::to_string(n2));
            }
        }
    }
}

}  // namespace

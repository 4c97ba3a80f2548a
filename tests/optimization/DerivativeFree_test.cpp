// Simplex and MinBrent: convergence, the documented pass/iteration counts and returned point,
// the initial simplex, progress lines, termination on non-finite objectives, and exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <tesmora/Optimization.h>
#include <tesmora/Strings.h>
#include "optimization/detail/Progress.h"

namespace Tesmora {
namespace {

using Points = std::vector<std::vector<double>>;

double Rosenbrock(std::span<const double> P, std::span<const double>, TObjConstArray) {
    return 100 * (P[1] - P[0] * P[0]) * (P[1] - P[0] * P[0]) + (1 - P[0]) * (1 - P[0]);
}

// Weighted bowl centred at Consts: sum (i + 1)·(p_i − c_i)².
double Bowl(std::span<const double> P, std::span<const double> C, TObjConstArray) {
    double s = 0;
    for (std::size_t i = 0; i < P.size(); ++i) s += static_cast<double>(i + 1) * (P[i] - C[i]) * (P[i] - C[i]);
    return s;
}

bool SamePool(const TPoolStats& A, const TPoolStats& B) {
    return A.VecInUse == B.VecInUse && A.VecNextFree == B.VecNextFree && A.MtxInUse == B.MtxInUse &&
           A.MtxNextFree == B.MtxNextFree;
}

// ================================================================== progress format

struct TFormatCase {
    double Value;
    int Decimals;
    const char* Expected;
};

TEST(OptimizationProgress, FixedFormatWithOneSignificantDigit) {
    const TFormatCase cases[] = {
        {5.678, 3, "6.000"},     {0.0123, 4, "0.0100"},   {0.004, 2, "0.00"},       {0.006, 2, "0.01"},
        {-0.006, 2, "-0.01"},    {-0.004, 2, "0.00"},     {0.25, 1, "0.3"},         {-0.25, 1, "-0.3"},
        {0.5, 0, "1"},           {0.4, 0, "0"},           {1, 0, "1"},              {9.4, 2, "9.00"},
        {9.7, 1, "1E1"},         {123.4, 4, "1E2"},       {-2500, 0, "-3E3"},       {1.5e300, 8, "2E300"},
        {0, 3, "0.000"},         {-0.0, 2, "0.00"},       {7.3e-10, 18, "0.000000000700000000"},
        {1e-300, 18, "0.000000000000000000"},             {0.96, 1, "1.0"},         {0.95, 1, "0.9"},         {0.096, 2, "0.10"},
        {NAN, 4, "NAN"},         {INF, 4, "INF"},         {-INF, 4, "-INF"},
    };
    for (const TFormatCase& c : cases)
        EXPECT_EQ(detail::FormatFixedPrecision1(c.Value, c.Decimals), c.Expected) << c.Value << " with " << c.Decimals;
}

TEST(OptimizationProgress, DecimalsFromToleranceAndCounter) {
    EXPECT_EQ(detail::ProgressDecimals(1e-8), 8);
    EXPECT_EQ(detail::ProgressDecimals(0.001), 3);
    EXPECT_EQ(detail::ProgressDecimals(0.5), 0);
    EXPECT_EQ(detail::ProgressDecimals(100), 2);
    EXPECT_EQ(detail::ProgressDecimals(0), 18);
    EXPECT_EQ(detail::ProgressDecimals(NAN), 0);
    EXPECT_EQ(detail::ProgressCounter(1), "0001      ");
    EXPECT_EQ(detail::ProgressCounter(12345), "12345      ");
}

// ================================================================== Simplex

TEST(Simplex, FindsTheRosenbrockMinimum) {
    std::vector<double> p{-1.2, 1};
    double fmin = NAN;
    const int iter = Simplex(Rosenbrock, p, {}, {}, fmin, 5000, 1e-10);
    EXPECT_LT(iter, 5000);
    EXPECT_NEAR(p[0], 1, 1e-6);
    EXPECT_NEAR(p[1], 1, 1e-6);
    EXPECT_EQ(fmin, Rosenbrock(p, {}, {})) << "FMin is the value at the returned point";
}

TEST(Simplex, QuadraticBowlWithinTolAndProgressLines) {
    const std::vector<double> centre{0.5, -3, 2, 10};
    std::vector<double> p{0, 0, 0, 0};
    double fmin = NAN;
    TStringList verbose;
    const double tol = 1e-8;
    const int iter = Simplex(Bowl, p, centre, {}, fmin, 10000, tol, &verbose);
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], centre[i], 10 * tol) << i;

    ASSERT_EQ(verbose.Count(), 2 + (iter - 1)) << "a header of two lines and one line per pass";
    EXPECT_EQ(verbose[0], "Simplex");
    EXPECT_EQ(verbose[1], "Iteration Fun");
    EXPECT_EQ(verbose[2].substr(0, 10), "0001      ");
    EXPECT_EQ(verbose[3].substr(0, 10), "0002      ");
    // The first line shows the lowest value of the initial simplex.
    double firstBest = Bowl(std::vector<double>{0, 0, 0, 0}, centre, {});
    for (std::size_t i = 0; i < p.size(); ++i) {
        std::vector<double> vertex(p.size(), 0.0);
        vertex[i] = 0.0025;
        firstBest = std::min(firstBest, Bowl(vertex, centre, {}));
    }
    EXPECT_EQ(verbose[2], "0001      " + detail::FormatFixedPrecision1(firstBest, 8));
    // The best value so far never increases.
    double previous = INF;
    for (int i = 2; i < verbose.Count(); ++i) {
        const double shown = StrToVal(verbose[i].substr(10));
        EXPECT_LE(shown, previous) << verbose[i];
        previous = shown;
    }
}

TEST(Simplex, InitialSimplexOffsetsZerosAndScalesOthers) {
    Points calls;
    const TObjectiveFunction record = [&](std::span<const double> P, std::span<const double>, TObjConstArray) {
        calls.emplace_back(P.begin(), P.end());
        return P[0] * P[0] + P[1] * P[1] + P[2] * P[2];
    };
    std::vector<double> p{0, 2, -4};
    double fmin = NAN;
    Simplex(record, p, {}, {}, fmin, 0, 1e-6);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], (std::vector<double>{0.0025, 2, -4}));
    EXPECT_EQ(calls[1], (std::vector<double>{0, 2 * 1.05, -4}));
    EXPECT_EQ(calls[2], (std::vector<double>{0, 2, -4 * 1.05}));
    EXPECT_EQ(calls[3], (std::vector<double>{0, 2, -4}));
}

// f(x) = x from x = 1: the initial vertices are 1.05 and 1; the one pass expands to 0.85, which
// is better, but the point returned is the best vertex ranked at the start of that pass.
TEST(Simplex, OnePassWhenMaxIterIsZeroAndLastPassImprovementIsNotReturned) {
    int evaluations = 0;
    const TObjectiveFunction linear = [&](std::span<const double> P, std::span<const double>, TObjConstArray) {
        ++evaluations;
        return P[0];
    };
    for (int maxIter : {0, 1, -5}) {
        SCOPED_TRACE(maxIter);
        evaluations = 0;
        std::vector<double> p{1};
        double fmin = NAN;
        EXPECT_EQ(Simplex(linear, p, {}, {}, fmin, maxIter, 1e-12), 2);
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(fmin, 1);
        EXPECT_EQ(evaluations, 2 + 2) << "initial simplex, reflection, expansion";
    }
}

TEST(Simplex, PassesConstsAndObjectsThroughUntouched) {
    const std::vector<double> consts{1, 2, 3};
    const int marker = 7;
    const void* objects[] = {&marker, nullptr};
    bool ok = true;
    const TObjectiveFunction check = [&](std::span<const double> P, std::span<const double> C, TObjConstArray O) {
        ok = ok && C.data() == consts.data() && C.size() == 3 && O.size() == 2 && O[0] == &marker && O[1] == nullptr;
        return P[0] * P[0];
    };
    std::vector<double> p{3};
    double fmin = NAN;
    Simplex(check, p, consts, objects, fmin, 50, 1e-6);
    EXPECT_TRUE(ok);
}

struct TNonFiniteCase {
    const char* Name;
    double Value;
};

class SimplexNonFinite : public ::testing::TestWithParam<TNonFiniteCase> {};

// With Tol = 0 the size test never stops the search; a value that never changes is no progress,
// which ends it long before MaxIter, and the outcome names the value.
TEST_P(SimplexNonFinite, StopsWithoutProgressBeforeTheLimit) {
    const double value = GetParam().Value;
    int evaluations = 0;
    const TObjectiveFunction f = [&](std::span<const double>, std::span<const double>, TObjConstArray) {
        ++evaluations;
        return value;
    };
    std::vector<double> p{1, 2, 3};
    double fmin = 0;
    const TPoolStats before = PoolStats();
    TMinOutcome outcome;
    EXPECT_LT(Simplex(f, p, {}, {}, fmin, 300, 0, nullptr, &outcome), 100);
    EXPECT_EQ(outcome.Evaluations, evaluations);
    EXPECT_EQ(outcome.Stop, msNonFinite);
    EXPECT_TRUE(SamePool(before, PoolStats()));
}

INSTANTIATE_TEST_SUITE_P(Values, SimplexNonFinite,
                         ::testing::Values(TNonFiniteCase{"NaN", NAN}, TNonFiniteCase{"PlusInf", INF},
                                           TNonFiniteCase{"MinusInf", -INF}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Simplex, ObjectiveExceptionPropagatesAndReturnsTemporaries) {
    for (int throwAt : {1, 3, 40}) {
        SCOPED_TRACE(throwAt);
        int calls = 0;
        const TObjectiveFunction f = [&](std::span<const double> P, std::span<const double>, TObjConstArray) {
            if (++calls == throwAt) throw std::runtime_error("objective failed");
            return P[0] * P[0] + P[1] * P[1];
        };
        std::vector<double> p{1, 2};
        double fmin = -1;
        const TPoolStats before = PoolStats();
        EXPECT_THROW(Simplex(f, p, {}, {}, fmin, 1000, 1e-9), std::runtime_error);
        EXPECT_TRUE(SamePool(before, PoolStats()));
        EXPECT_EQ(p, (std::vector<double>{1, 2}));
        EXPECT_EQ(fmin, -1);
    }
}

TEST(Simplex, EmptyParameterListTerminates) {
    std::vector<double> p;
    double fmin = NAN;
    const TObjectiveFunction f = [](std::span<const double>, std::span<const double>, TObjConstArray) { return 4.0; };
    TMinOutcome outcome;
    EXPECT_EQ(Simplex(f, p, {}, {}, fmin, 10, 0, nullptr, &outcome), 2) << "nothing to move: one pass";
    EXPECT_EQ(fmin, 4);
    EXPECT_EQ(outcome.Stop, msConvergedStep);
}

// ================================================================== MinBrent

TObjectiveFunction Recording(Points& Calls, std::function<double(double)> F) {
    return [&Calls, F](std::span<const double> P, std::span<const double>, TObjConstArray) {
        Calls.push_back({P.begin(), P.end()});
        return F(P[0]);
    };
}

TEST(MinBrent, ParabolaVertexInAFewIterationsAndVerboseShowsTheAbscissa) {
    Points calls;
    const auto f = Recording(calls, [](double x) { return (x - 0.3) * (x - 0.3) + 2; });
    double x = NAN;
    TStringList verbose;
    const int iter = MinBrent(f, 0, 1, {}, {}, x, 100, 1e-6, &verbose);
    EXPECT_NEAR(x, 0.3, 1e-6);
    EXPECT_LE(iter, 8);
    EXPECT_EQ(static_cast<int>(calls.size()), iter + 1) << "one evaluation per iteration plus the start";
    for (const auto& c : calls) EXPECT_EQ(c.size(), 1u);
    ASSERT_EQ(verbose.Count(), 2 + iter);
    EXPECT_EQ(verbose[0], "MinBrent");
    EXPECT_EQ(verbose[1], "Iteration x");
    EXPECT_EQ(verbose[2], "0001      0.400000") << "the golden-section start 0.381966…, not f there";
}

TEST(MinBrent, ReversedIntervalBehavesAsSwapped) {
    const auto f = [](double x) { return std::cos(3 * x) + 0.1 * x; };
    Points forward;
    Points backward;
    double x1 = NAN;
    double x2 = NAN;
    const int i1 = MinBrent(Recording(forward, f), -1, 2, {}, {}, x1, 50, 1e-9);
    const int i2 = MinBrent(Recording(backward, f), 2, -1, {}, {}, x2, 50, 1e-9);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(forward, backward);
    EXPECT_NEAR(x1, (PI - std::asin(1.0 / 30)) / 3, 1e-6);  // where 3·sin(3x) = 0.1
}

TEST(MinBrent, NoIterationsMeansNoCallsNoLinesAndXUnchanged) {
    Points calls;
    const auto f = Recording(calls, [](double x) { return x * x; });
    TStringList verbose;
    verbose.Add("earlier line");
    for (int maxIter : {0, -3}) {
        double x = 42;
        EXPECT_EQ(MinBrent(f, -1, 1, {}, {}, x, maxIter, 1e-6, &verbose), 0);
        EXPECT_EQ(x, 42);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(verbose.Count(), 1);
}

TEST(MinBrent, NonSmoothAndEndpointMinima) {
    struct TCase {
        const char* Name;
        std::function<double(double)> F;
        double Expected;
    };
    const TCase cases[] = {
        {"kink", [](double x) { return std::fabs(x - 0.7); }, 0.7},
        {"decreasing", [](double x) { return -x; }, 1.0},
        {"increasing", [](double x) { return x; }, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Points calls;
        double x = NAN;
        MinBrent(Recording(calls, c.F), 0, 1, {}, {}, x, 200, 1e-8);
        EXPECT_NEAR(x, c.Expected, 1e-7);
    }
}

TEST(MinBrent, NonFiniteObjectiveStopsAtTheIterationLimit) {
    for (double value : {double(NAN), INF, -INF}) {
        Points calls;
        double x = NAN;
        const int iter = MinBrent(Recording(calls, [value](double) { return value; }), 0, 1, {}, {}, x, 60, 0);
        EXPECT_LE(iter, 60);
        EXPECT_EQ(calls.size(), static_cast<std::size_t>(iter) + 1);
        // An objective that is NaN everywhere has no minimum to report: a NaN abscissa, not the
        // golden-section start dressed up as one. Infinities are values and keep a point.
        EXPECT_EQ(std::isnan(x), std::isnan(value)) << value;
    }
    Points calls;
    double x = NAN;
    EXPECT_LE(MinBrent(Recording(calls, [](double z) { return z * z; }), NAN, 1, {}, {}, x, 60, 1e-6), 60);
}

TEST(MinBrent, ObjectiveExceptionPropagates) {
    const TObjectiveFunction f = [](std::span<const double>, std::span<const double>, TObjConstArray) -> double {
        throw std::runtime_error("boom");
    };
    double x = 5;
    EXPECT_THROW(MinBrent(f, 0, 1, {}, {}, x, 10, 1e-6), std::runtime_error);
    EXPECT_EQ(x, 5);
}

}  // namespace
}  // namespace Tesmora

// Behaviour of the probabilities unit: domain rules, edge values, errors, the overloads with
// complex data or parameters, the vector overloads, and quantile round trips over random
// parameters. Accuracy against R is in ProbabilitiesRef_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <tesmora/Probabilities.h>
#include "probabilities/detail/Inversion.h"
#include "probabilities/detail/SpecialFunctions.h"

using namespace Tesmora;

namespace {

constexpr double L = 1.797693134862315e308;

struct TValueCase {
    const char* Name;
    std::function<double()> Eval;
    double Expected;  // compared exactly, NaN matches NaN
};

TEST(Probabilities, EdgeValues) {
    const TValueCase cases[] = {
        {"NormalCDF(0,0,1)", [] { return NormalCDF(0, 0, 1); }, 0.5},
        {"NormalCDF sigma 0", [] { return NormalCDF(1, 0, 0); }, NAN},
        {"NormalCDF -inf", [] { return NormalCDF(-INF, 0, 1); }, 0.0},
        {"NormalCDF +inf", [] { return NormalCDF(INF, 0, 1); }, 1.0},
        {"NormalCDFInv(0.5,3,2)", [] { return NormalCDFInv(0.5, 3, 2); }, 3.0},
        {"NormalCDFInv(1)", [] { return NormalCDFInv(1, 0, 1); }, INF},
        {"NormalCDFInv(0)", [] { return NormalCDFInv(0, 0, 1); }, -INF},
        {"StudentCDF(0,7)", [] { return StudentCDF(0, 7); }, 0.5},
        {"StudentCDFInv(0.5,7)", [] { return StudentCDFInv(0.5, 7); }, 0.0},
        {"StudentCDFInv(1,5)", [] { return StudentCDFInv(1, 5); }, L},
        {"StudentCDFInv(0,5)", [] { return StudentCDFInv(0, 5); }, -L},
        {"FCDF(0)", [] { return FCDF(0, 3, 4); }, 0.0},
        {"FCDF(-2)", [] { return FCDF(-2, 3, 4); }, 0.0},
        {"FCDFInv(1)", [] { return FCDFInv(1, 3, 4); }, INF},
        {"FCDFInv(0)", [] { return FCDFInv(0, 3, 4); }, 0.0},
        {"FCDFInv(1.5)", [] { return FCDFInv(1.5, 3, 4); }, 0.0},
        {"FCDFInv(-0.5)", [] { return FCDFInv(-0.5, 3, 4); }, 0.0},
        {"GammaPDF(0,0.5,1)", [] { return GammaPDF(0, 0.5, 1); }, INF},
        {"GammaPDF(0,0.5,-1) pole before parameter test", [] { return GammaPDF(0, 0.5, -1); }, INF},
        {"GammaPDF(0,1,2)", [] { return GammaPDF(0, 1, 2); }, 0.5},
        {"GammaPDF(0,2,1)", [] { return GammaPDF(0, 2, 1); }, 0.0},
        {"GammaPDF(-1,2,1)", [] { return GammaPDF(-1, 2, 1); }, 0.0},
        {"GammaCDF(-1)", [] { return GammaCDF(-1, 2, 3); }, 0.0},
        {"GammaCDFInv(1)", [] { return GammaCDFInv(1, 2, 3); }, INF},
        {"GammaCDFInv(0)", [] { return GammaCDFInv(0, 2, 3); }, 0.0},
        {"ChiSquareCDFInv nu 0", [] { return ChiSquareCDFInv(0.5, 0); }, NAN},
        {"BetaPDF(0,1,3)", [] { return BetaPDF(0, 1, 3); }, 0.0},
        {"BetaPDF(0,0.5,3)", [] { return BetaPDF(0, 0.5, 3); }, INF},
        {"BetaPDF(1,3,0.5)", [] { return BetaPDF(1, 3, 0.5); }, INF},
        {"BetaPDF(1,3,1)", [] { return BetaPDF(1, 3, 1); }, 0.0},
        {"BetaPDF(0,1,1)", [] { return BetaPDF(0, 1, 1); }, 0.0},
        {"BetaPDF(1.5,2,2)", [] { return BetaPDF(1.5, 2, 2); }, NAN},
        {"BetaCDF(1.2)", [] { return BetaCDF(1.2, 2, 3); }, 1.0},
        {"BetaCDF(-0.1)", [] { return BetaCDF(-0.1, 2, 3); }, 0.0},
        {"BetaCDFInv(0)", [] { return BetaCDFInv(0, 2, 3); }, 0.0},
        {"BetaCDFInv(1)", [] { return BetaCDFInv(1, 2, 3); }, 1.0},
        {"WeibullPDF(0,2,0.5)", [] { return WeibullPDF(0, 2, 0.5); }, INF},
        {"WeibullPDF(0,2,1)", [] { return WeibullPDF(0, 2, 1); }, 2.0},
        {"WeibullPDF(0,2,3)", [] { return WeibullPDF(0, 2, 3); }, 0.0},
        {"WeibullPDF(-1,2,3)", [] { return WeibullPDF(-1, 2, 3); }, 0.0},
        {"WeibullPDF(inf,2,3)", [] { return WeibullPDF(INF, 2, 3); }, 0.0},
        {"StudentCDFInv(0,1) is the formula's tan", [] { return StudentCDFInv(0, 1); }, std::tan(-0.5 * PI)},
        {"StudentCDFInv(1,1)", [] { return StudentCDFInv(1, 1); }, std::tan(0.5 * PI)},
        {"WeibullCDFInv(0)", [] { return WeibullCDFInv(0, 2, 3); }, 0.0},
        {"WeibullCDFInv(1)", [] { return WeibullCDFInv(1, 2, 3); }, INF},
        {"BinomCDF(n,n,p)", [] { return BinomCDF(10, 10, 0.3); }, 1.0},
        {"BinomCDF(11,10,p)", [] { return BinomCDF(11, 10, 0.3); }, NAN},
        {"BinomCDF(x<0)", [] { return BinomCDF(-0.5, 10, 0.3); }, 0.0},
        {"BinomCDF(p=1)", [] { return BinomCDF(3, 10, 1.0); }, 0.0},
        {"BinomCDF(p=0)", [] { return BinomCDF(3, 10, 0.0); }, 1.0},
        {"HypGeometricPDF(x<0)", [] { return HypGeometricPDF(-1, 10, 4, 5); }, 0.0},
        {"HypGeometricPDF(f<=0)", [] { return HypGeometricPDF(0, 10, 8, 5); }, 0.0},
        {"HypGeometricPDF(x>K)", [] { return HypGeometricPDF(5, 10, 4, 5); }, NAN},
        {"HypGeometricPDF(N=M)", [] { return HypGeometricPDF(4, 10, 4, 10); }, 1.0},
        {"HypGeometricCDFInv(0)", [] { return HypGeometricCDFInv(0, 20, 7, 5); }, 0.0},
        {"HypGeometricCDFInv(1)", [] { return HypGeometricCDFInv(1, 20, 7, 5); }, 5.0},
        {"PoissonCDFInv(0)", [] { return PoissonCDFInv(0, 3); }, 0.0},
        {"PoissonCDFInv(1)", [] { return PoissonCDFInv(1, 3); }, INF},
        {"PoissonCDFInv(lambda 0)", [] { return PoissonCDFInv(0.7, 0); }, 0.0},
        {"NegBinomCDFInv(P=1)", [] { return NegBinomCDFInv(0.7, 3, 1.0); }, 0.0},
        {"NegBinomCDFInv(1)", [] { return NegBinomCDFInv(1, 3, 0.5); }, INF},
        {"ErfInv(0)", [] { return detail::ErfInv(0); }, 0.0},
        {"ErfInv(1)", [] { return detail::ErfInv(1); }, L},
        {"ErfInv(-1)", [] { return detail::ErfInv(-1); }, -L},
    };
    for (const TValueCase& c : cases) {
        const double value = c.Eval();
        if (std::isnan(c.Expected))
            EXPECT_TRUE(std::isnan(value)) << c.Name << " gave " << value;
        else
            EXPECT_EQ(value, c.Expected) << c.Name;
    }
}

// Odd degrees of freedom sum the finite upper tail of the half-integer shape where the gamma
// ratios run their continued fraction (x/2 ≥ ν/2 + 1); the two methods agree to a few ulps,
// from that boundary down to tails of 1e-280, at the ends of the range of ν that uses the sum
// and past them. (A missing or misplaced term is off by more than 1e-3.)
TEST(Probabilities, ChiSquareOddDegreesAgreeWithTheGammaRatios) {
    for (int nu : {1, 3, 5, 7, 31, 61, 63}) {
        const double a = 0.5 * nu;
        for (double x = 2 * (a + 1); x < 1400; x = x * 1.3 + 1) {
            const double q = GammaCCDF(x, a, 2), p = GammaCDF(x, a, 2);
            EXPECT_NEAR(ChiSquareCCDF(x, nu), q, 2e-15 * q) << nu << " " << x;
            EXPECT_NEAR(ChiSquareCDF(x, nu), p, 1e-15 * p) << nu << " " << x;
        }
    }
    EXPECT_EQ(ChiSquareCDF(INF, 5), 1.0);
    EXPECT_EQ(ChiSquareCCDF(INF, 5), 0.0);
    EXPECT_TRUE(std::isnan(ChiSquareCCDF(NAN, 5)));
}

TEST(Probabilities, DefiningIdentities) {
    for (double t : {-50.0, -3.0, -0.5, 0.25, 2.0, 40.0})
        EXPECT_NEAR(StudentCDF(t, 1), 0.5 + std::atan(t) / PI, 1e-15) << t;
    EXPECT_NEAR(StudentCDFInv(0.975, 1), std::tan(0.475 * PI), 1e-14 * std::tan(0.475 * PI));
    EXPECT_EQ(BinomCDF(2.7, 10, 0.3), BinomCDF(2, 10, 0.3));
    for (int n : {1, 7, 40}) EXPECT_NEAR(BinomCDF(0, n, 0.3), std::pow(0.7, n), 1e-15 * std::pow(0.7, n)) << n;
    // Chi-square is gamma with shape ν/2 and scale 2.
    EXPECT_EQ(ChiSquareCDF(3.5, 5), GammaCDF(3.5, 2.5, 2));
    EXPECT_EQ(ChiSquareCDFInv(0.3, 5), GammaCDFInv(0.3, 2.5, 2));
    // erf through the normal CDF: Φ(x) = (1 + erf(x/√2))/2.
    for (double x : {-2.0, -0.3, 0.0, 0.7, 3.0})
        EXPECT_NEAR(NormalCDF(x, 0, 1), 0.5 * (1 + detail::Erf(x * INVSQRT2)), 2e-16) << x;
    // ErfInv inverts Erf, centre and tails.
    for (double y : {-0.999999, -0.9, -0.3, 1e-300, 0.2, 0.69, 0.71, 0.99, 1 - 1e-15})
        EXPECT_NEAR(detail::Erf(detail::ErfInv(y)), y, 4e-16) << y;
    // The hypergeometric quantile never exceeds min(N, K) and is the first index reaching p. The
    // populations include one whose quantiles lie many terms from 0 (the terms come from a ratio
    // recurrence with periodic direct terms) and one whose support starts above 0.
    struct THyp {
        int M, K, N;
    };
    for (const THyp h : {THyp{30, 4, 10}, THyp{1000, 400, 300}, THyp{100, 80, 60}}) {
        for (double p : {0.01, 0.3, 0.9, 0.999999}) {
            const double q = HypGeometricCDFInv(p, h.M, h.K, h.N);
            EXPECT_LE(q, std::min(h.K, h.N));
            double cum = 0;
            for (int i = 0; i < q; ++i) cum += HypGeometricPDF(i, h.M, h.K, h.N);
            EXPECT_LT(cum, p) << p << " M " << h.M;
            EXPECT_GE(cum + HypGeometricPDF(q, h.M, h.K, h.N) + EPS, p) << p << " M " << h.M;
        }
    }
}

TEST(Probabilities, InvalidParametersGiveNanNeverThrow) {
    const std::vector<std::pair<const char*, std::function<double()>>> cases = {
        {"NormalCDFInv p>1", [] { return NormalCDFInv(1.1, 0, 1); }},
        {"NormalCDFInv sigma<0", [] { return NormalCDFInv(0.3, 0, -1); }},
        {"NormalCDF nan", [] { return NormalCDF(NAN, 0, 1); }},
        {"StudentCDF nu 0", [] { return StudentCDF(1, 0); }},
        {"StudentCDFInv p<0", [] { return StudentCDFInv(-0.1, 3); }},
        {"StudentCDFInv nu<1", [] { return StudentCDFInv(0.3, 0); }},
        {"ChiSquareCDF nu 0", [] { return ChiSquareCDF(1, 0); }},
        {"ChiSquareCDFInv nu<0", [] { return ChiSquareCDFInv(0.4, -2); }},
        {"FCDF nu1 0", [] { return FCDF(1, 0, 3); }},
        {"FCDFInv nu2 <0", [] { return FCDFInv(0.5, 3, -1); }},
        {"FCDFInv nan p", [] { return FCDFInv(NAN, 3, 4); }},
        {"GammaPDF a<=0", [] { return GammaPDF(1, 0, 1); }},
        {"GammaCDF b<=0", [] { return GammaCDF(1, 1, 0); }},
        {"GammaCDFInv p<0", [] { return GammaCDFInv(-1e-3, 1, 1); }},
        {"GammaCDFInv nan a", [] { return GammaCDFInv(0.5, NAN, 1); }},
        {"BetaPDF b<0", [] { return BetaPDF(0.5, 1, -2); }},
        {"BetaCDF a=0", [] { return BetaCDF(0.5, 0, 2); }},
        {"BetaCDFInv p>1", [] { return BetaCDFInv(2, 1, 2); }},
        {"BetaCDFInv nan", [] { return BetaCDFInv(NAN, 1, 2); }},
        {"WeibullPDF a<0", [] { return WeibullPDF(1, -1, 2); }},
        {"WeibullCDFInv p>1", [] { return WeibullCDFInv(1.5, 1, 2); }},
        {"BinomCDF p>1", [] { return BinomCDF(1, 10, 1.5); }},
        {"BinomCDF n 0", [] { return BinomCDF(0, 0, 0.5); }},
        {"HypGeometricPDF M<N", [] { return HypGeometricPDF(1, 5, 2, 6); }},
        {"HypGeometricCDFInv K>M", [] { return HypGeometricCDFInv(0.5, 5, 6, 2); }},
        {"PoissonCDFInv lambda<0", [] { return PoissonCDFInv(0.5, -1); }},
        {"PoissonCDFInv lambda inf", [] { return PoissonCDFInv(0.5, INF); }},
        {"NegBinomCDFInv P 0", [] { return NegBinomCDFInv(0.5, 3, 0); }},
        {"NegBinomCDFInv R<0", [] { return NegBinomCDFInv(0.5, -3, 0.5); }},
    };
    for (const auto& [name, eval] : cases) {
        double value = 0;
        EXPECT_NO_THROW(value = eval()) << name;
        EXPECT_TRUE(std::isnan(value)) << name << " gave " << value;
    }
}

TEST(Probabilities, ErfInvOutsideItsDomainRaises) {
    for (double y : {1.5, -1.0000001, INF}) {
        try {
            detail::ErfInv(y);
            ADD_FAILURE() << "no error for " << y;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "ErfInv: argument outside [-1, 1]");
        }
    }
}

TEST(Probabilities, QuantileSearchGivesUpAfter100Iterations) {
    // A residual that offers no usable slope forces bisection; over a bracket of ±1e300 it
    // cannot settle in 100 steps, which must end in the unit's error, not in a loop.
    int evaluations = 0;
    auto eval = [&](double t) {
        ++evaluations;
        return detail::TResidual{t - 0.5, 0.0};
    };
    try {
        detail::SolveIncreasing(eval, 0.0, -1e300, 1e300);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to converge!");
    }
    EXPECT_EQ(evaluations, 100);
}

TEST(Probabilities, LowerTailsKeepTheirDigitsDownTo1e300) {
    // Computed as 1 − (something close to 1) these would be 0.
    EXPECT_NEAR(NormalCDF(-37, 0, 1), 5.7255712225239465e-300, 1e-12 * 5.7e-300);
    EXPECT_GT(NormalCDF(-38, 0, 1), 0.0);  // subnormal, still not flushed
    EXPECT_NEAR(StudentCDF(-1e300, 1), 3.183098861837907e-301, 1e-13 * 3.2e-301);
    EXPECT_GT(FCDF(1e-300, 2, 5), 0.0);
    EXPECT_NEAR(NormalCDFInv(1e-300, 0, 1), -37.047096299361201, 1e-12 * 37);
}

TEST(Probabilities, NormalFunctionsHoldAFewUlpsOnBothSidesOfEverySwitchPoint) {
    // NormalCDF changes its approximation at |u| = 1/√2 and 4√2 and gives 0 from u = −38.5 on;
    // NormalCDFInv changes at |p − ½| = 0.425 and at min(p, 1 − p) = e^-25 ≈ 1.389e-11. A slipped
    // coefficient or boundary shows as an error far above the 4 units in the last place allowed.
    // Expected values: 40-digit mpmath (ncdf; its inverse by Newton on ln ncdf) at these doubles.
    struct TNormalCase {
        double Arg;
        double Expected;
    };
    const TNormalCase cdf[] = {
        {-0.7071067811865475, 2.3975006109347675e-1}, {-0.7071067811865476, 2.3975006109347672e-1},
        {0.7071067811865475, 7.6024993890652325e-1},  {0.7071067811865476, 7.6024993890652328e-1},
        {-5.65685424949238, 7.7086289501400319e-9},   {-5.656854249492381, 7.7086289501399921e-9},
        {-5.656854249492382, 7.7086289501399123e-9},  {5.656854249492381, 9.9999999229137105e-1},
        {-1e-300, 0.5},                               {-3.0, 1.3498980316300945e-3},
        {-20.0, 2.7536241186062337e-89},              {-37.5, 4.6053530095819548e-308},
    };
    for (const TNormalCase& c : cdf)
        EXPECT_NEAR(NormalCDF(c.Arg, 0, 1), c.Expected, 4 * EPS * c.Expected) << "NormalCDF(" << c.Arg << ")";
    // Subnormal results carry fewer digits; past half the smallest subnormal the result is 0.
    EXPECT_NEAR(NormalCDF(-38.4, 0, 1), 6.601599854326768e-323, 1e-323);
    EXPECT_EQ(NormalCDF(-38.5, 0, 1), 0.0);
    EXPECT_EQ(NormalCDF(-1e300, 0, 1), 0.0);
    EXPECT_EQ(NormalCDF(1e300, 0, 1), 1.0);

    const TNormalCase quantile[] = {
        {0.075, -1.4395314709384559},          {0.07499999999999998, -1.439531470938456},
        {0.925, 1.4395314709384562},           {0.9250000000000002, 1.439531470938457},
        {0.5000000000000001, 2.7829164246717669e-16}, {1.3887943864964021e-11, -6.6579046435011036},
        {1.388794386496402e-11, -6.6579046435011036}, {1e-100, -21.273453560965324},
        {1e-300, -37.047096299361199},         {5e-324, -38.467405617144346},
        {0.9999999999999999, 8.2095361516013869},
    };
    for (const TNormalCase& c : quantile)
        EXPECT_NEAR(NormalCDFInv(c.Arg, 0, 1), c.Expected, 4 * EPS * std::fabs(c.Expected))
            << "NormalCDFInv(" << c.Arg << ")";
}

TEST(Probabilities, QuantileRoundTripsOverRandomParameters) {
    // Log-uniform shapes over 1e-1 .. 1e5 and probabilities over 1e-250 .. 1 − 1e-12. The
    // round trip F(Q(p)) = p holds to the rounding of Q(p) amplified by the elasticity x·f/F.
    unsigned seed = 20240601;
    if (const char* env = std::getenv("TESMORA_SEED")) seed = static_cast<unsigned>(std::strtoul(env, nullptr, 10));
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto logUniform = [&](double lo, double hi) { return std::exp(std::log(lo) + unit(rng) * (std::log(hi) - std::log(lo))); };
    auto randomP = [&] {
        const double tail = logUniform(1e-250, 0.5);
        return unit(rng) < 0.5 ? tail : 1.0 - std::max(tail, 1e-12);
    };
    for (int i = 0; i < 300; ++i) {
        const double a = logUniform(0.1, 1e5), b = logUniform(0.1, 1e5), p = randomP();
        double x = 0;
        ASSERT_NO_THROW(x = GammaCDFInv(p, a, 1.0)) << "seed " << seed << " a=" << a << " p=" << p;
        if (x > 1e-300 && std::isfinite(x)) {  // subnormal quantiles carry few digits
            const double f = p <= 0.5 ? GammaCDF(x, a, 1.0) : 1.0 - GammaCDF(x, a, 1.0);
            const double target = p <= 0.5 ? p : 1.0 - p;
            const double elasticity = x * GammaPDF(x, a, 1.0) / target;
            if (p <= 0.5) {
                EXPECT_NEAR(f, target, target * 1e-13 * (1 + elasticity)) << "seed " << seed << " gamma a=" << a << " p=" << p;
            }
        }
        double y = 0;
        ASSERT_NO_THROW(y = BetaCDFInv(p, a, b)) << "seed " << seed << " a=" << a << " b=" << b << " p=" << p;
        if (p <= 0.5 && y > 1e-300 && y < 1) {
            const double elasticity = y * (1 - y) * BetaPDF(y, a, b) / p;
            // Shapes 1000 apart, read on the side of the large shape, cost I_x up to ~5e-12
            // (the known weak region, see detail/SpecialFunctions.cpp).
            const double tolerance = std::max(a, b) > 1e3 * std::min(a, b) ? 1e-11 : 1e-13;
            EXPECT_NEAR(BetaCDF(y, a, b), p, p * tolerance * (1 + elasticity)) << "seed " << seed << " beta a=" << a << " b=" << b << " p=" << p;
        }
        const int nu = 1 + static_cast<int>(logUniform(1, 1e5));
        ASSERT_NO_THROW(StudentCDFInv(p, nu)) << "seed " << seed << " nu=" << nu << " p=" << p;
    }
}

TEST(Probabilities, DiscreteQuantilesAreTheFirstCountReachingP) {
    for (double lambda : {0.01, 7.5, 1e4, 1e7, 1e9}) {
        for (double p : {1e-200, 1e-9, 0.3, 0.5, 0.9, 1 - 1e-9}) {
            const double k = PoissonCDFInv(p, lambda);
            ASSERT_TRUE(std::isfinite(k)) << lambda << " " << p;
            // P(X ≤ k) = Q(k+1, λ): reaches p at k, not at k − 1.
            auto cdf = [&](double kk) { return detail::GammaRatios(kk + 1, lambda); };
            if (p <= 0.5) {
                EXPECT_GE(cdf(k).Upper, p) << lambda << " " << p;
                if (k > 0) {
                    EXPECT_LT(cdf(k - 1).Upper, p) << lambda << " " << p;
                }
            } else {
                EXPECT_LE(cdf(k).Lower, 1 - p) << lambda << " " << p;
                if (k > 0) {
                    EXPECT_GT(cdf(k - 1).Lower, 1 - p) << lambda << " " << p;
                }
            }
        }
    }
    // Beyond 2^52 the counts are not exact doubles: the quantile is the normal one with the
    // skewness term, which stays within a few standard deviations of λ and is finite even at
    // the top of the range.
    for (double lambda : {1e17, 1e100, 1e308}) {
        for (double p : {1e-9, 0.5, 1 - 1e-9}) {
            const double z = NormalCDFInv(p, 0, 1);
            for (double k : {PoissonCDFInv(p, lambda), PoissonCCDFInv(1 - p, lambda)}) {
                ASSERT_TRUE(std::isfinite(k)) << lambda << " " << p;
                EXPECT_NEAR(k, lambda + std::sqrt(lambda) * z, 2 + 4 * lambda * DBL_EPSILON)
                    << lambda << " " << p;
            }
        }
    }
    for (int r : {1, 50, 100000}) {
        for (double prob : {0.9, 0.01, 1e-4}) {
            for (double p : {1e-12, 0.4, 0.99}) {
                const double k = NegBinomCDFInv(p, r, prob);
                ASSERT_TRUE(std::isfinite(k));
                auto cdf = [&](double kk) { return kk < 0 ? 0.0 : BetaCDF(prob, r, kk + 1); };
                EXPECT_GE(cdf(k) * (1 + 1e-12), p) << r << " " << prob << " " << p;
                EXPECT_LT(cdf(k - 1), p * (1 + 1e-12)) << r << " " << prob << " " << p;
            }
        }
    }
}

// The defining summation: every term from 0 on, directly evaluated. Below ε the margin is
// dropped (it would reach p at 0, below the support): the smallest count whose CDF reaches p.
double HypQuantileBySummation(double p, int M, int K, int N) {
    const double margin = p <= EPS ? 0.0 : EPS;
    double result = 0, cum = HypGeometricPDF(0, M, K, N);
    for (int i = 0; p > cum && i < N && i < K;) {
        ++i;
        if (cum + margin < p) result += 1;
        cum += HypGeometricPDF(i, M, K, N);
    }
    return result;
}

TEST(Probabilities, HypGeometricQuantileOfLongSupportsMatchesTheSummation) {
    // Supports long enough that the quantile is searched next to a normal start: symmetric and
    // skewed populations, a support starting far above 0, and tails down to 1e-15.
    struct THyp {
        int M, K, N;
    };
    for (const THyp h : {THyp{5000, 2500, 2500}, THyp{100000, 40000, 30000}, THyp{100000, 3000, 90000},
                         THyp{1000000, 10000, 500000}, THyp{300000, 299000, 5000}, THyp{100000, 99000, 99500},
                         THyp{1000000, 2100, 900000}}) {
        for (double p : {1e-300, 1e-15, 1e-10, 0.01, 0.3, 0.5, 0.9, 0.999999})
            EXPECT_EQ(HypGeometricCDFInv(p, h.M, h.K, h.N), HypQuantileBySummation(p, h.M, h.K, h.N))
                << p << " M " << h.M << " K " << h.K << " N " << h.N;
    }
    // 10^8 terms by summation; the median of this symmetric population is its centre.
    EXPECT_EQ(HypGeometricCDFInv(0.5, 200000000, 100000000, 100000000), 50000000.0);
}

TEST(Probabilities, ComplexOverloads) {
    // Zero imaginary parts: the real functions.
    EXPECT_EQ(GammaCDFInv(0.3, 5, TCplx{2, 0}).Re, GammaCDFInv(0.3, 5, 2));
    EXPECT_EQ(GammaCDFInv(0.3, 5, TCplx{2, 0}).Im, 0.0);
    EXPECT_EQ(NormalCDFInv(0.2, TCplx{1, 0}, TCplx{3, 0}).Re, NormalCDFInv(0.2, 1, 3));
    EXPECT_EQ(PoissonCDFInv(0.8, TCplx{12, 0}), PoissonCDFInv(0.8, 12));
    // Complex scale: the gamma family scales linearly in b.
    const TCplx g = GammaCDFInv(0.3, 5, TCplx{2, -1});
    const double q1 = GammaCDFInv(0.3, 5, 1.0);
    EXPECT_NEAR(g.Re, 2 * q1, 1e-15 * q1);
    EXPECT_NEAR(g.Im, -q1, 1e-15 * q1);
    // Mu + Sigma·z.
    const double z = NormalCDFInv(0.9, 0, 1);
    const TCplx n = NormalCDFInv(0.9, TCplx{1, 2}, TCplx{3, 0.5});
    EXPECT_NEAR(n.Re, 1 + 3 * z, 1e-15);
    EXPECT_NEAR(n.Im, 2 + 0.5 * z, 1e-15);
    EXPECT_TRUE(std::isnan(NormalCDFInv(1.5, TCplx{1, 2}, TCplx{3, 0.5}).Re));
    // A count has no imaginary part: the quantile at the real part.
    EXPECT_EQ(PoissonCDFInv(0.8, TCplx{12, 5}), PoissonCDFInv(0.8, 12));
    // Complex BetaPDF: real axis agrees with the real function; off the axis the principal branch.
    const TCplx onAxis = BetaPDF(TCplx{0.3, 0}, 2.5, 4);
    EXPECT_EQ(onAxis.Re, BetaPDF(0.3, 2.5, 4));
    const TCplx off = BetaPDF(TCplx{0.3, 0.1}, 2, 3);  // 12·x·(1−x)² for a = 2, b = 3
    const double xr = 0.3, xi = 0.1;
    const double wr = 1 - xr, wi = -xi;                                         // 1 − x
    const double w2r = wr * wr - wi * wi, w2i = 2 * wr * wi;                    // (1 − x)²
    EXPECT_NEAR(off.Re, 12 * (xr * w2r - xi * w2i), 1e-14);
    EXPECT_NEAR(off.Im, 12 * (xr * w2i + xi * w2r), 1e-14);
    EXPECT_TRUE(std::isinf(BetaPDF(TCplx{0, 0.2}, 0.5, 2).Re));
    EXPECT_TRUE(std::isnan(BetaPDF(TCplx{1.5, 0.2}, 2, 2).Im));
    EXPECT_EQ(BetaPDF(TCplx{0, 0.2}, 2, 2).Re, 0.0);
}

// ------------------------------------------------------------------ vector overloads

struct TVecCase {
    const char* Message;
    std::function<void(const TVec&, TVec&)> Call;
    std::function<double(double)> Scalar;
};

const std::vector<TVecCase>& VecCases() {
    static const std::vector<TVecCase> cases = {
        {" X.Complex = true ", [](const TVec& x, TVec& r) { GammaPDF(x, 2.5, 1.5, r); },
         [](double x) { return GammaPDF(x, 2.5, 1.5); }},
        // The shape's two branches (a − 1 and a as the Poisson count), a deep tail and a scale
        // (subnormal) under which x/b overflows for the larger x.
        {" X.Complex = true ", [](const TVec& x, TVec& r) { GammaPDF(x, 0.5, 1.5, r); },
         [](double x) { return GammaPDF(x, 0.5, 1.5); }},
        {" X.Complex = true ", [](const TVec& x, TVec& r) { GammaPDF(x, 40, 0.01, r); },
         [](double x) { return GammaPDF(x, 40, 0.01); }},
        {" X.Complex = true ", [](const TVec& x, TVec& r) { GammaPDF(x, 3, 5e-309, r); },
         [](double x) { return GammaPDF(x, 3, 5e-309); }},
        {" X.Complex = true ", [](const TVec& x, TVec& r) { WeibullPDF(x, 2, 1.5, r); },
         [](double x) { return WeibullPDF(x, 2, 1.5); }},
        {" P.Complex = true ", [](const TVec& x, TVec& r) { WeibullCDFInv(x, 2, 1.5, r); },
         [](double x) { return WeibullCDFInv(x, 2, 1.5); }},
        {" P.Complex = true ", [](const TVec& x, TVec& r) { HypGeometricCDFInv(x, 40, 10, 12, r); },
         [](double x) { return HypGeometricCDFInv(x, 40, 10, 12); }},
        {" Y.Complex = true ", [](const TVec& x, TVec& r) { NormalCDFInv(x, 1, 2, r); },
         [](double x) { return NormalCDFInv(x, 1, 2); }},
        {nullptr, [](const TVec& x, TVec& r) { BetaPDF(x, 2, 3, r); }, [](double x) { return BetaPDF(x, 2, 3); }},
    };
    return cases;
}

TEST(ProbabilitiesVector, ElementwiseAndInPlace) {
    const std::vector<double> values = {0.0, 1e-300, 0.05, 0.5, 0.95, 1.0, -0.5, 1.5, NAN};
    for (const TVecCase& c : VecCases()) {
        TVec x, res;
        x.SetIt(false, std::span<const double>(values));
        c.Call(x, res);
        ASSERT_EQ(res.Length(), x.Length());
        EXPECT_FALSE(res.Complex());
        for (int i = 0; i < x.Length(); ++i) {
            const double expected = c.Scalar(values[i]);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(res.Values()[i])) << i;
            else
                EXPECT_EQ(res.Values()[i], expected) << i;
        }
        // Res may be the input itself.
        c.Call(x, x);
        for (int i = 0; i < x.Length(); ++i) {
            if (std::isnan(res.Values()[i]))
                EXPECT_TRUE(std::isnan(x.Values()[i]));
            else
                EXPECT_EQ(x.Values()[i], res.Values()[i]);
        }
    }
}

TEST(ProbabilitiesVector, ComplexInputRaisesBeforeTouchingRes) {
    for (const TVecCase& c : VecCases()) {
        if (!c.Message) continue;
        TVec x, res;
        x.SetIt(true, {0.5, 0.1, 0.2, 0.0});
        res.SetIt(false, {7, 8, 9});
        try {
            c.Call(x, res);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        ASSERT_EQ(res.Length(), 3);
        EXPECT_FALSE(res.Complex());
        EXPECT_EQ(res.Values()[2], 9.0);
    }
}

TEST(ProbabilitiesVector, BetaPDFAcceptsComplexData) {
    TVec x, res;
    x.SetIt(true, {0.3, 0.0, 0.3, 0.1, 0.0, 0.2});
    BetaPDF(x, 2, 3, res);
    ASSERT_TRUE(res.Complex());
    ASSERT_EQ(res.Length(), 3);
    EXPECT_EQ(res.CValues()[0].Re, BetaPDF(0.3, 2, 3));
    EXPECT_EQ(res.CValues()[1].Re, BetaPDF(TCplx{0.3, 0.1}, 2, 3).Re);
    EXPECT_EQ(res.CValues()[1].Im, BetaPDF(TCplx{0.3, 0.1}, 2, 3).Im);
    EXPECT_EQ(res.CValues()[2].Re, 0.0);
}

TEST(ProbabilitiesVector, FCDFInvWithRealDegreesOfFreedom) {
    TVec nu1, nu2, res;
    nu1.SetIt(false, {2, 7, 0.5, 3.3, 0, 40});
    nu2.SetIt(false, {5, 3, 2.5, 11.7, 4, -1});
    FCDFInv(0.95, nu1, nu2, res);
    ASSERT_EQ(res.Length(), 6);
    EXPECT_EQ(res.Values()[0], FCDFInv(0.95, 2, 5));
    EXPECT_EQ(res.Values()[1], FCDFInv(0.95, 7, 3));
    for (int i : {2, 3}) {  // non-integer dof: F(q) = I_{ν1q/(ν1q+ν2)}(ν1/2, ν2/2) = p
        const double n1 = nu1.Values()[i], n2 = nu2.Values()[i], q = res.Values()[i];
        EXPECT_NEAR(BetaCDF(n1 * q / (n1 * q + n2), n1 / 2, n2 / 2), 0.95, 1e-14) << i;
    }
    EXPECT_TRUE(std::isnan(res.Values()[4]));
    EXPECT_TRUE(std::isnan(res.Values()[5]));

    // Extreme degrees of freedom: an infinite quantile for a vanishing denominator dof whatever
    // the numerator's, the limit distributions beyond 1e36, the unit's NAN (not the processor's,
    // sign bit set) for invalid dof, and a number (possibly 0 or INF) for every valid pair.
    TVec big1, big2;
    big1.SetIt(false, {5, 1e300, 1e300, 1e300, 1e-300, 0});
    big2.SetIt(false, {1e-300, 1e-300, 1e300, 5, 1e300, 1e300});
    for (double p : {0.05, 0.5, 0.95}) {
        FCDFInv(p, big1, big2, res);
        EXPECT_EQ(res.Values()[0], INF) << p;
        EXPECT_EQ(res.Values()[1], INF) << p;
        EXPECT_EQ(res.Values()[2], 1.0) << p;
        // ν1 → ∞: ν2/χ²(ν2) at the upper tail p; ν2 → ∞: χ²(ν1)/ν1 at p.
        EXPECT_NEAR(res.Values()[3], 5.0 / ChiSquareCDFInv(1 - p, 5), 1e-14 * res.Values()[3]) << p;
        EXPECT_TRUE(std::isfinite(res.Values()[4]) && res.Values()[4] >= 0) << p;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(res.Values()[5]), std::bit_cast<std::uint64_t>(double(NAN))) << p;
    }
    for (double n1 : {1e-300, 1e-10, 5.0, 1e10, 1e300}) {
        for (double n2 : {1e-300, 1e-10, 5.0, 1e10, 1e300}) {
            for (double p : {0.05, 0.5, 0.95}) {
                const double q = detail::FQuantileReal(p, n1, n2);
                EXPECT_FALSE(std::isnan(q)) << p << " " << n1 << " " << n2;
                EXPECT_GE(q, 0.0) << p << " " << n1 << " " << n2;
            }
        }
    }

    TVec shortNu;
    shortNu.SetIt(false, {1, 2});
    EXPECT_THROW(FCDFInv(0.5, nu1, shortNu, res), Exception);
    TVec complexNu;
    complexNu.SetIt(true, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0});
    try {
        FCDFInv(0.5, complexNu, nu2, res);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), " Nu1.Complex = true ");
    }
}

}  // namespace

namespace {

// Every scalar function at the ends of the double range (NaN, infinities, the largest and the
// smallest doubles, counts near INT_MAX) returns, and a NaN it gives is the library's NAN (sign
// bit clear), never the processor's result of ∞ − ∞ or 0·∞.
TEST(Probabilities, EndsOfTheDoubleRangeGiveNumbersOrTheLibraryNan) {
    const double values[] = {NAN, -INF, INF, -DBL_MAX, DBL_MAX, 5e-324, 0, 1e-300, 0.5, 1, 3, 1e300, 1 - 1e-16};
    const int counts[] = {INT_MIN, -1, 0, 1, 2, 7, INT_MAX};
    using TReal3 = double (*)(double, double, double);
    const std::pair<const char*, TReal3> real3[] = {
        {"GammaCDF", GammaCDF},         {"GammaCCDF", GammaCCDF},         {"GammaCDFInv", GammaCDFInv},
        {"GammaCCDFInv", GammaCCDFInv}, {"BetaCDF", BetaCDF},             {"BetaCCDF", BetaCCDF},
        {"BetaCCDFInv", BetaCCDFInv},   {"WeibullCCDFInv", WeibullCCDFInv}, {"WeibullCDFInv", WeibullCDFInv},
        {"WeibullCCDF", WeibullCCDF},   {"GammaPDF", GammaPDF},           {"NormalCDFInv", NormalCDFInv},
        {"NormalCCDFInv", NormalCCDFInv}};
    auto text = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::string(buffer);
    };
    for (const auto& [name, f] : real3)
        for (const double x : values)
            for (const double a : values)
                for (const double b : values) {
                    const double v = f(x, a, b);
                    ASSERT_FALSE(std::isnan(v) && std::signbit(v)) << name << "(" << text(x) << ", " << text(a) << ", " << text(b) << ")";
                }
    for (const double x : values)
        for (const double a : values)
            for (const double b : values) {
                const double v = BetaPDF(x, a, b);
                ASSERT_FALSE(std::isnan(v) && std::signbit(v)) << "BetaPDF(" << text(x) << ", " << text(a) << ", " << text(b) << ")";
            }
    for (const double x : values)
        for (const double lambda : values) {
            for (const double v : {PoissonCCDF(x, lambda), PoissonCCDFInv(x, lambda), PoissonCDFInv(x, lambda)})
                ASSERT_FALSE(std::isnan(v) && std::signbit(v)) << "Poisson at " << text(x) << ", " << text(lambda);
            for (const int n : counts) {
                for (const double v : {NegBinomCCDF(x, n, lambda), NegBinomCCDFInv(x, n, lambda), NegBinomCDFInv(x, n, lambda),
                                       BinomCCDF(x, n, lambda), BinomCDF(x, n, lambda), BinomCCDFInv(x, n, lambda)})
                    ASSERT_FALSE(std::isnan(v) && std::signbit(v)) << "binomial family at " << text(x) << ", " << n << ", " << text(lambda);
            }
        }
    for (const double x : values)
        for (const int n1 : counts) {
            for (const double v : {StudentCCDFInv(x, n1), StudentCDFInv(x, n1), ChiSquareCCDFInv(x, n1), ChiSquareCCDF(x, n1)})
                ASSERT_FALSE(std::isnan(v) && std::signbit(v)) << "Student/chi-square at " << text(x) << ", " << n1;
            for (const int n2 : counts)
                for (const double v : {FCCDF(x, n1, n2), FCCDFInv(x, n1, n2), FCDF(x, n1, n2)})
                    ASSERT_FALSE(std::isnan(v) && std::signbit(v)) << "F at " << text(x) << ", " << n1 << ", " << n2;
        }
}

}  // namespace

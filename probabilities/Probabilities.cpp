// Probabilities: scalar density, distribution and quantile functions.
//
// Method. The normal functions have approximations of their own (NormalCDF: rational functions
// times an exponential of the exact square after Cody 1969; NormalCDFInv: Wichura's AS 241, one
// rational evaluation per point), see detail/SpecialFunctions.cpp. Every other distribution
// function reduces to the regularized incomplete gamma ratio (chi-square, gamma, Poisson) or
// incomplete beta ratio (Student t, F, beta, binomial, negative binomial). Densities use the
// saddle-point forms of detail/LogSpace.cpp (C. Loader 2000). The other continuous quantiles
// are safeguarded Halley searches on the logarithm of the tail probability
// (detail/Inversion.h), started from Wilson–Hilferty (gamma, chi-square), Hill's Algorithm 396
// (Student t) or the AS 109 start (beta, F: Cran, Martin & Thomas 1977), so that two or three CDF evaluations
// usually suffice; discrete quantiles start from a Cornish-Fisher approximation and step
// with the exact CDF, except the hypergeometric one, which sums its probabilities from 0 with
// the term ratio (a direct term every 16th step) when the support is short, and otherwise starts
// from the normal approximation, sums both tails outward from there and steps to the first count
// whose CDF reaches p (the same answer, in microseconds where the summation took seconds).
//
// Where tails are computed without cancellation (so that probabilities down to about 1e-300
// keep at least 12 digits):
//   - NormalCDF: the tail side is computed directly (e^(−u²/2) with u² exact, times a rational
//     function), never as 1 − (1+erf)/2; NormalCDFInv reads the small one of p and 1 − p;
//   - StudentCDF: both ν/(ν+x²) and x²/(ν+x²) are formed as ratios, and the lower tail is read
//     from the incomplete beta pair, so neither 1 − t nor 1 − I is ever taken; ν = 1 uses
//     arctan(−1/x)/π below −1 instead of ½ + arctan(x)/π;
//   - FCDF and BinomCDF: the lower tail is the complementary beta ratio I_{1−t}(b, a) computed
//     directly (1 − I_t(a, b) in the defining formula);
//   - ChiSquareCDF, GammaCDF, BetaCDF: the series (lower) side is direct; 1 − Q only where the
//     result is at least about ½;
//   - quantiles: Halley on ln F or ln(1 − F), with 1 − p exact for p ≥ ½; Student centre
//     (p near ½) from the complementary beta so t-quantiles near 0 keep their digits;
//     WeibullCDFInv through log1p(−p).
//
// Accuracy against the reference tables (tests/data/prob_ref.csv, 6061 values from R): relative
// error below 1e-12 everywhere on the grids, body and tails down to 1e-300 alike; the largest
// are 8e-13 (GammaCDF, GammaPDF, BinomCDF deep in a tail). At extreme parameters
// (tests/data/prob_extreme_ref.csv: gamma and Poisson shapes and means up to 1e300, F where ν1·x
// overflows, discrete quantiles beyond 2^53 or below ε) below 5e-13, the gamma quantiles for
// shapes from 1e5 on searched in standard units about the mean (in ln x the logarithm's rounding
// exceeds the distribution's width from about 1e26 on). The log probabilities
// (<Family>LogCDF/LogCCDF) agree with R's log.p = TRUE to 1e-13 and better where the logarithm
// is not close to 0; close to 0, ln(1 − q) ≈ −q is as accurate as the tail q itself. Against 60-digit values with shapes
// and degrees of freedom up to 1e7 (tests/data/prob_hard_ref.csv, beta shapes equal or far
// apart, probabilities down to 1e-300): below 8e-13 for BetaPDF, BetaCDF, StudentCDF, FCDF,
// BinomCDF, GammaCDF, GammaPDF and below 1e-13 for their quantiles. The normal functions are within a
// few units in the last place (3.5 for NormalCDF, 3.1 for NormalCDFInv, against 40-digit values
// on dense grids); μ + σ·z can lose more to cancellation when μ and σ·z nearly cancel.
#include <tesmora/Probabilities.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "detail/Inversion.h"
#include "detail/LogSpace.h"
#include "detail/NormalQuantile.h"
#include "detail/ParamChecks.h"
#include "detail/SpecialFunctions.h"
#include "detail/Tails.h"

namespace Tesmora {

using detail::AnyNan;
using detail::TResidual;
using detail::TTailPair;

namespace {

constexpr double LN_MAX = 709.782712893384;  // ln of the largest double
constexpr double LN2 = 0.69314718055994530942;
// Below ln of the smallest subnormal (−745.13): a root found there means the quantile underflows.
constexpr double LN_MIN = -750.0;

// Residual on the side of the target that is at most ½: lower r = ln F − ln p, upper
// r = ln(1−p) − ln(1−F); Slope from dF/dt = Derivative, Curvature from LogSlope = d ln(dF/dt)/dt:
// (ln F)'' = r'·(LogSlope − r') and −(ln(1−F))'' = r'·(LogSlope + r').
// The logarithms are taken of the ratio where it is finite: near the root it is close to 1 and its
// logarithm exact to ε, where ln F − ln p of two tails near 1e-300 would each round at 1e-13.
double LogRatio(double Numerator, double Denominator) {
    const double ratio = Numerator / Denominator;
    if (ratio > 0 && ratio <= std::numeric_limits<double>::max()) return std::log(ratio);
    return std::log(Numerator) - std::log(Denominator);
}

TResidual TailResidual(const TTailPair& Target, const TTailPair& Value, double Derivative, double LogSlope) {
    if (Target.Lower <= 0.5) {
        const double slope = Derivative / Value.Lower;
        return {LogRatio(Value.Lower, Target.Lower), slope, slope * (LogSlope - slope)};
    }
    const double slope = Derivative / Value.Upper;
    return {LogRatio(Target.Upper, Value.Upper), slope, slope * (LogSlope + slope)};
}

// A root t found in logarithmic coordinates (ln x, or the log-odds) is a double, so the quantile
// e^t (or e^-t) carries its rounding |t|·ε/2: 8e-14 at t = 700. Beyond |t| = PolishFrom one more
// Newton step is applied to the quantile itself, as the factor e^(−r/r') (δ = r/r' is at the
// rounding level of t, far below it in relative terms).
constexpr double PolishFrom = 16.0;

// The Newton correction −r/r' at t, or 0 where it cannot be formed or is not small (t not at a
// root: the search ended at the edge of its bracket).
template <class TEval>
double PolishStep(const TEval& Eval, double t) {
    const TResidual res = Eval(t);
    const double step = -res.Value / res.Slope;
    return std::isfinite(step) && std::fabs(step) < 1e-9 ? step : 0.0;
}

// From this shape on the gamma quantile is searched in standard units about the mean.
constexpr double LargeShapeQuantile = 1e5;

// Standard gamma quantile (scale 1) for 0 < p < 1: the x with P(a, x) = p.
double GammaQuantileStd(const TTailPair& Target, double a) {
    const bool lowerSide = Target.Lower <= 0.5;
    const double z = lowerSide ? detail::NormalQuantile(Target.Lower) : -detail::NormalQuantile(Target.Upper);
    // Start: Wilson–Hilferty, (x/a)^(1/3) nearly normal with mean 1 − 1/(9a) and variance 1/(9a)
    // (Abramowitz & Stegun 26.4.17), in ln x; where the cube root would be negative (small a,
    // far lower tail), the log-normal moment fit instead.
    const double c = 1.0 / (9.0 * a);
    const double cube = 1.0 - c + z * std::sqrt(c);
    double start;
    if (cube > 0) {
        start = std::log(a) + 3.0 * std::log(cube);
    } else {
        const double t = std::log(a * a + a);
        start = 2.0 * std::log(a) - 0.5 * t + (t - 2.0 * std::log(a)) * z;
    }
    if (a >= LargeShapeQuantile) {
        // Large shapes: the search runs in u = (x − a)/√a, where the root is resolved to the
        // doubles around it; in ln x the rounding of the logarithm (|ln x|·ε relative in x) would
        // exceed the distribution's width (1/√a relative) from a ≈ 1e26 on. Start from
        // Wilson–Hilferty, x = a·(1 + w)³ with w = z·√c − c, in the form without cancellation.
        const double rootA = std::sqrt(a);
        const double w = z * std::sqrt(c) - c;
        const double startU = rootA * (w * (3.0 + w * (3.0 + w)));
        auto evalU = [&](double u) {
            double prefactor = 0.0;
            const double x = a + rootA * u;
            const TTailPair value = detail::GammaRatios(a, x, &prefactor);
            // dF/du = density·√a = prefactor·√a/x; d ln(density)/du = √a·((a − 1)/x − 1).
            return TailResidual(Target, value, prefactor / x * rootA, rootA * ((a - 1.0) / x - 1.0));
        };
        // x = a + √a·u moves only by its own spacing, about ε·a: steps in u below ε·√a are void.
        // The root lies within 40 standard units of the mean for every target above the smallest
        // double (60 with the skewness at a = 1e5).
        const double u = detail::SolveIncreasing(evalU, startU, std::max(-rootA, -100.0), 100.0, EPS * rootA);
        return a + rootA * u;
    }
    if (!lowerSide && a < 1) {
        // Shapes so small that the upper tail is already below the target at the smallest positive
        // x (Q(a, x) ≈ a·E1(x), 3.7e-321 at a = 5e-324): the quantile lies below it, 0.
        if (detail::GammaRatios(a, std::numeric_limits<double>::denorm_min()).Upper <= Target.Upper) return 0.0;
    }
    if (lowerSide) {
        // Lower tail P ≈ x^a/Γ(a+1), an upper bound of P: its root lies left of the true one.
        const double tailStart = (std::log(Target.Lower) + detail::LogGamma(a + 1.0)) / a;
        // For tiny x, P ≈ x^a/Γ(a+1) to within e^-x: a root below the subnormal range is 0.
        if (tailStart < LN_MIN) return 0.0;
        if (tailStart > start) start = tailStart;
    }
    auto eval = [&](double u) {
        double prefactor = 0.0;
        const double x = std::exp(u);
        const TTailPair value = detail::GammaRatios(a, x, &prefactor);
        // d ln(x^a·e^-x)/d ln x = a − x.
        return TailResidual(Target, value, prefactor, a - x);
    };
    const double t = detail::SolveIncreasing(eval, start, LN_MIN, LN_MAX);
    // A root below the subnormal range ends the search at the bracket's edge, where x is the
    // smallest subnormal (or 0) and still above the root: the quantile underflows.
    if (std::exp(t) < std::numeric_limits<double>::min() && eval(t).Value > 0) return 0.0;
    const double x = std::exp(t);
    if (std::fabs(t) > PolishFrom && x >= std::numeric_limits<double>::min() && std::isfinite(x))
        return x * std::exp(PolishStep(eval, t));
    return x;
}

struct TBetaRoot {
    double X;
    double Y;  // 1 − X, to full relative precision
    // The root's log-odds ln(X/Y) as the search left it and its final Newton correction (NaN and
    // 0 where the root was not searched): where X or Y is subnormal they hold more digits than
    // it, so that a quantile formed from their ratio keeps its precision.
    double LogOdds = NAN;
    double Step = 0.0;
};

TBetaRoot LogitToPair(double t) {
    // x = 1/(1+e^-t), y = 1/(1+e^t), with the exponential always of −|t| so that it cannot
    // overflow: both keep full relative precision (down to the subnormal range) for any t.
    const double e = std::exp(-std::fabs(t));
    const double big = 1.0 / (1.0 + e);
    const double small = e / (1.0 + e);
    return t >= 0 ? TBetaRoot{big, small} : TBetaRoot{small, big};
}

// Beta quantile for a target strictly inside (0, 1): the x with I_x(a, b) = Target.Lower.
// Start (optional): a caller's approximation of the root in log-odds, used when finite.
TBetaRoot BetaQuantile(const TTailPair& Target, double a, double b, double Start = NAN) {
    const double logBeta = detail::LogBeta(a, b);
    const bool lowerSide = Target.Lower <= 0.5;
    // Start (AS 109, after Carter 1947 for a, b > 1; otherwise a chi-square approximation of the
    // incomplete beta, falling back on the power-law tails), in log-odds. y is the upper normal
    // quantile of the lower target.
    const double y = lowerSide ? -detail::NormalQuantile(Target.Lower) : detail::NormalQuantile(Target.Upper);
    double start = Start;
    if (std::isfinite(start)) {
        // the caller's
    } else if (a > 1 && b > 1) {
        const double r = (y * y - 3.0) / 6.0;
        const double s = 1.0 / (2.0 * a - 1.0);
        const double t = 1.0 / (2.0 * b - 1.0);
        const double h = 2.0 / (s + t);
        const double w = y * std::sqrt(h + r) / h - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h));
        start = std::log(a) - std::log(b) - 2.0 * w;
    } else {
        const double r = 2.0 * b;
        const double c = 1.0 / (9.0 * b);
        const double chi = r * std::pow(1.0 - c + y * std::sqrt(c), 3);
        const double lower = lowerSide ? Target.Lower : 1.0 - Target.Upper;
        const double upper = lowerSide ? 1.0 - Target.Lower : Target.Upper;
        if (chi <= 0) {
            const double lnY = (std::log(upper) + std::log(b) + logBeta) / b;
            if (lnY < 0) start = std::log(-std::expm1(lnY)) - lnY;
        } else {
            const double ratio = (4.0 * a + r - 2.0) / chi;
            if (ratio <= 1) {
                const double lnX = (std::log(lower) + std::log(a) + logBeta) / a;
                if (lnX < 0) start = lnX - std::log(-std::expm1(lnX));
            } else {
                start = std::log(ratio - 1.0) - std::log(2.0);  // x = 1 − 2/(ratio + 1)
            }
        }
    }
    if (!std::isfinite(start)) start = std::log(a) - std::log(b);  // the mean
    if (lowerSide) {
        // I_x ≤ x^a/(a·B) for b ≥ 1: the root of the bound lies left of the true root.
        const double lnX = (std::log(Target.Lower) + std::log(a) + logBeta) / a;
        if (lnX < LN_MIN) return {0.0, 1.0};  // the root underflows (I_x ≈ x^a/(a·B) there)
    } else {
        const double lnY = (std::log(Target.Upper) + std::log(b) + logBeta) / b;
        if (lnY < LN_MIN) return {1.0, 0.0};
    }
    auto eval = [&](double t) {
        const TBetaRoot pair = LogitToPair(t);
        double prefactor = 0.0;
        const TTailPair value = detail::BetaRatios(pair.X, pair.Y, a, b, &prefactor);
        // d ln(x^a·y^b)/dt = a·y − b·x.
        return TailResidual(Target, value, prefactor, a * pair.Y - b * pair.X);
    };
    const double limit = 746.0;
    const double t = detail::SolveIncreasing(eval, start, -limit, limit);
    if (std::isnan(t)) return {NAN, NAN};
    // A root beyond the subnormal range ends the search at the bracket's edge, still on the
    // near side of the root: the small member of the pair underflows to 0.
    TBetaRoot pair = LogitToPair(t);
    pair.LogOdds = t;
    constexpr double tiny = std::numeric_limits<double>::min();
    // Only a search that ended on the bracket's edge has its root beyond it.
    if (t >= limit && pair.Y < tiny && eval(t).Value < 0) return {1.0, 0.0};
    if (t <= -limit && pair.X < tiny && eval(t).Value > 0) return {0.0, 1.0};
    if (std::fabs(t) > PolishFrom) {
        // d ln x/dt = y and d ln y/dt = −x.
        pair.Step = PolishStep(eval, t);
        if (pair.X >= tiny && pair.Y >= tiny) {
            const double x = pair.X * std::exp(pair.Step * pair.Y);
            pair.Y *= std::exp(-pair.Step * pair.X);
            pair.X = x;
        }
    }
    return pair;
}

// F quantile with real degrees of freedom for a target strictly inside (0, 1), given as the pair
// {P(X ≤ x), P(X > x)} so that the lower and the upper quantile both search on the exact one.
double FQuantileInterior(const TTailPair& Target, double Nu1, double Nu2) {
    if (std::isinf(Nu1) || std::isinf(Nu2)) return NAN;
    // Beyond 1e36 degrees of freedom a chi-square over its degrees of freedom is 1 to within
    // 40·√(2/ν) < 1e-16, so the quantile is that of the limit: 1, χ²(ν1)/ν1 or ν2/χ²(ν2).
    constexpr double LimitDof = 1e36;
    if (Nu1 >= LimitDof || Nu2 >= LimitDof) {
        if (Nu1 >= LimitDof && Nu2 >= LimitDof) return 1.0;
        if (Nu2 >= LimitDof) return 2.0 * GammaQuantileStd(Target, 0.5 * Nu1) / Nu1;
        const double chi = 2.0 * GammaQuantileStd(TTailPair{Target.Upper, Target.Lower}, 0.5 * Nu2);
        if (chi == 0) return INF;
        const double quantile = Nu2 / chi;
        return std::isfinite(quantile) ? quantile : std::exp(std::log(Nu2) - std::log(chi));
    }
    // t = BetaCDFInv(P(X > x), ν2/2, ν1/2); the quantile is ν2·(1 − t)/(ν1·t). Of the target pair
    // the member the search reads (the one at most ½) is exact.
    const TBetaRoot root = BetaQuantile(TTailPair{Target.Upper, Target.Lower}, 0.5 * Nu2, 0.5 * Nu1);
    // Results from arithmetic on infinities carry the processor's NaN (sign bit set); the unit
    // returns its own NAN.
    if (std::isnan(root.X) || std::isnan(root.Y)) return NAN;
    if (root.X == 0) return INF;  // the beta root underflowed: the quantile overflows
    if (root.Y == 0) return 0.0;
    constexpr double tiny = std::numeric_limits<double>::min();
    if ((root.X < tiny || root.Y < tiny) && std::isfinite(root.LogOdds)) {
        // A subnormal member of the pair has lost digits; Y/X = e^(−t) from the log-odds itself,
        // in two halves (t/2 is exact) so that e^(−t) cannot overflow on its own.
        const double half = std::exp(-0.5 * root.LogOdds);
        return (Nu2 / Nu1) * half * std::exp(-root.Step) * half;
    }
    const double quantile = (Nu2 / Nu1) * (root.Y / root.X);
    if (quantile > 0 && quantile <= std::numeric_limits<double>::max() &&
        quantile >= std::numeric_limits<double>::min())
        return quantile;
    // Degrees of freedom far apart (1e-300 against 1e300): the ratios overflow or underflow
    // on their own while the quantile may not; in logarithms they cannot.
    return std::exp((std::log(Nu2) - std::log(Nu1)) + (std::log(root.Y) - std::log(root.X)));
}

// F quantile with real degrees of freedom (shared by the scalar and the vector overloads).
double FQuantile(double p, double Nu1, double Nu2) {
    if (AnyNan(p, Nu1, Nu2) || !(Nu1 > 0) || !(Nu2 > 0)) return NAN;
    if (p == 1) return INF;
    if (!(p > 0 && p < 1)) return 0.0;
    return FQuantileInterior(detail::TargetFromP(p), Nu1, Nu2);
}

// Start of the t quantile search for the two-sided tail P (ν ≥ 2), in the log-odds of the beta
// variable ν/(ν+x²), i.e. −ln(x²/ν): Hill's approximation (G. W. Hill 1970, Algorithm 396), a
// Cornish-Fisher expansion about the normal quantile in the body and an expansion about the
// power-law tail P ≈ d·x^(−ν) in the far tail.
double StudentStart(double P, double nu) {
    const double a = 1.0 / (nu - 0.5);
    const double b = 48.0 / (a * a);
    double c = ((20700.0 * a / b - 98.0) * a - 16.0) * a + 96.36;
    const double d = ((94.5 / (b + c) - 3.0) / b + 1.0) * std::sqrt(a * PI / 2.0) * nu;
    double y = std::pow(d * P, 2.0 / nu);
    if (y > 0.05 + a) {
        const double x = -detail::NormalQuantile(0.5 * P);
        y = x * x;
        if (nu < 5) c += 0.3 * (nu - 4.5) * (x + 0.6);
        c = (((0.05 * d * x - 5.0) * x - 7.0) * x - 2.0) * x + b + c;
        y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / b + 1.0) * x;
        y = std::expm1(a * y * y);
    } else {
        y = ((1.0 / (((nu + 6.0) / (nu * y) - 0.089 * d - 0.822) * (nu + 2.0) * 3.0) + 0.5 / (nu + 4.0)) * y - 1.0) *
                (nu + 1.0) / (nu + 2.0) +
            1.0 / y;
    }
    return y > 0 ? -std::log(y) : NAN;  // y = x²/ν
}

// The beta arguments of Student's t at x: t = ν/(ν + x²) and y = 1 − t, both formed as ratios of
// exact-ish quantities.
struct TStudentArguments {
    double T, Y;
};

TStudentArguments StudentBetaArguments(double x, double nu) {
    const double ax = std::fabs(x);
    if (ax * ax <= nu) {
        const double s = ax * ax / nu;
        return {1.0 / (1.0 + s), s / (1.0 + s)};
    }
    const double r = (nu / ax) / ax;  // no overflow of x² for huge x
    return {r / (1.0 + r), 1.0 / (1.0 + r)};
}

// Tail pair of Student's t at x with ν ≥ 2 degrees of freedom: I = I_t(ν/2, ½) is the two-sided
// tail.
TTailPair StudentTails(double x, double nu) {
    const TStudentArguments a = StudentBetaArguments(x, nu);
    const TTailPair ratio = detail::BetaRatios(a.T, a.Y, 0.5 * nu, 0.5, nullptr);
    const double half = 0.5 * ratio.Lower;           // P(T > |x|)
    const double centre = 0.5 + 0.5 * ratio.Upper;  // P(T ≤ |x|)
    return x < 0 ? TTailPair{half, centre} : TTailPair{centre, half};
}

// Tail pair of the discrete CDF at integer k, for the quantile searches.
struct TPoissonCdf {
    double Lambda;
    TTailPair operator()(double k) const {
        // P(X ≤ k) = Q(k + 1, λ), P(X > k) = P(k + 1, λ). From 2^53 on k + 1 rounds to k, so
        // the shape stays k and the step to k + 1 is taken by Q(k + 1, λ) = Q(k, λ) + the Poisson
        // term at k (whose size, 1/√(2πλ) near the centre, the rounding would drop).
        if (k + 1.0 - k != 1.0) {
            const TTailPair g = detail::GammaRatios(k, Lambda);
            const double term = detail::PoissonTerm(k, Lambda);
            return g.Lower <= 0.5 ? TTailPair{1.0 - (g.Lower - term), g.Lower - term}
                                  : TTailPair{g.Upper + term, 1.0 - (g.Upper + term)};
        }
        const TTailPair g = detail::GammaRatios(k + 1.0, Lambda);
        return {g.Upper, g.Lower};
    }
};

struct TNegBinomCdf {
    double R;
    double P;
    double OneMinusP;
    TTailPair operator()(double k) const {
        // P(X ≤ k) = I_P(R, k + 1).
        return detail::BetaRatios(P, OneMinusP, R, k + 1.0, nullptr);
    }
};

// Smallest integer k ≥ 0 with CDF(k) ≥ p for a target pair {p, 1 − p} strictly inside (0, 1)
// (the upper quantiles pass {1 − q, q}: CDF(k) ≥ 1 − q is P(X > k) ≤ q). The comparison is made
// on the member of the pair that is at most ½ (P(X > k) ≤ 1 − p for p > ½), which is exact, so
// that it holds to the CDF's accuracy.
// From the approximate start the search walks outward with doubling steps until the answer is
// bracketed, then bisects: a start off by d costs about 2·log2(d) CDF evaluations.
// Counts above 2^52: the search would step past the exact integers of a double. There the
// Cornish-Fisher value with its continuity correction is off by O(1/√λ), far below the spacing of
// the doubles, so it is the quantile to the precision a double can hold.
constexpr double HugeCount = 4503599627370496.0;  // 2^52

template <class TCdf>
double DiscreteQuantile(const TTailPair& Target, double start, const TCdf& Cdf) {
    constexpr double MaxCount = 9007199254740992.0;  // 2^53: beyond it integers are not exact
    auto reaches = [&](double k) {
        const TTailPair v = Cdf(k);
        if (std::isnan(v.Lower)) return true;
        return Target.Lower <= 0.5 ? v.Lower >= Target.Lower : v.Upper <= Target.Upper;
    };
    double k = std::floor(start);
    if (!(k >= 0)) k = 0;
    if (k > MaxCount) k = MaxCount;
    double low, high;  // invariant: !reaches(low) (or low = −1), reaches(high)
    if (reaches(k)) {
        high = k;
        double step = 1;
        low = k - step;
        while (low >= 0 && reaches(low)) {
            high = low;
            step *= 2;
            low = high - step;
        }
        if (low < 0) {
            if (reaches(0)) return 0.0;
            low = 0;
        }
    } else {
        low = k;
        double step = 1;
        high = k + step;
        int guard = 0;
        while (!reaches(high)) {
            low = high;
            step *= 2;
            high = low + step;
            if (high > MaxCount || ++guard > 60) return INF;
        }
    }
    while (high - low > 1) {
        const double mid = std::floor(0.5 * (low + high));
        if (reaches(mid))
            high = mid;
        else
            low = mid;
    }
    return high;
}

// The quantile where it lies beyond 2^52, as the real count at which the CDF (read at real
// counts, as the beta ratio allows) crosses the target: the integers there are not all doubles,
// so the smallest integer reaching the target is this crossing to the precision a double holds.
// A doubling bracket from the start, then bisection to adjacent doubles (about 60 evaluations).
template <class TCdf>
double LargeCountQuantile(const TTailPair& Target, double start, const TCdf& Cdf) {
    auto reaches = [&](double k) {
        const TTailPair v = Cdf(k);
        if (std::isnan(v.Lower)) return true;
        return Target.Lower <= 0.5 ? v.Lower >= Target.Lower : v.Upper <= Target.Upper;
    };
    // A start that overflowed (a mean beyond the doubles) begins at the largest double; at most
    // about a thousand halvings or doublings lie between it and 2^52.
    double low = start >= HugeCount ? std::min(start, std::numeric_limits<double>::max()) : HugeCount, high = low;
    if (reaches(low)) {
        if (low == HugeCount) return DiscreteQuantile(Target, HugeCount, Cdf);
        do {
            high = low;
            low = std::max(0.5 * low, HugeCount);
        } while (low > HugeCount && reaches(low));
        if (reaches(low)) return DiscreteQuantile(Target, HugeCount, Cdf);
    } else {
        do {
            low = high;
            high *= 2.0;
            if (!(high <= std::numeric_limits<double>::max())) return INF;
        } while (!reaches(high));
    }
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double mid = low + 0.5 * (high - low);
        if (!(mid > low && mid < high)) break;
        if (reaches(mid))
            high = mid;
        else
            low = mid;
    }
    return high;
}

}  // namespace

// ------------------------------------------------------------------ normal

double NormalCDF(double x, double Mu, double Sigma) {
    if (AnyNan(x, Mu, Sigma) || !(Sigma > 0)) return NAN;
    const double r = detail::NormalTails((x - Mu) / Sigma).Lower;
    return r > 1 ? 1.0 : r;
}

double NormalCDFInv(double p, double Mu, double Sigma) {
    // The common case first, with one test per argument (each false for NaN).
    if (p > 0 && p < 1 && Sigma > 0 && std::isfinite(Mu) && Sigma < INF) return Mu + Sigma * detail::NormalQuantileInterior(p);
    if (AnyNan(p, Mu, Sigma) || p < 0 || p > 1 || !(Sigma > 0)) return NAN;
    if (p == 0) return -INF;
    if (p == 1) return INF;
    // Infinite parameters: ∞ − ∞ (or ∞·0 at p = ½) has no value; the library's NAN, not the
    // processor's.
    const double value = Mu + Sigma * detail::NormalQuantile(p);
    return std::isnan(value) ? NAN : value;
}

double NormalCCDF(double x, double Mu, double Sigma) {
    if (AnyNan(x, Mu, Sigma) || !(Sigma > 0)) return NAN;
    const double r = detail::NormalTails((x - Mu) / Sigma).Upper;
    return r > 1 ? 1.0 : r;
}

double NormalCCDFInv(double q, double Mu, double Sigma) {
    if (AnyNan(q, Mu, Sigma) || q < 0 || q > 1 || !(Sigma > 0)) return NAN;
    if (q == 0) return INF;
    if (q == 1) return -INF;
    // −Φ⁻¹(q): the quantile function reads q itself when q < ½, so a tiny q keeps its digits.
    const double value = Mu - Sigma * detail::NormalQuantileInterior(q);
    return std::isnan(value) ? NAN : value;
}

// ------------------------------------------------------------------ Student t

double StudentCDF(double x, int Nu) {
    if (std::isnan(x) || Nu < 1) return NAN;
    if (Nu == 1) {
        // Cauchy: below −1 the lower tail is arctan(−1/x)/π, which keeps its digits where
        // ½ + arctan(x)/π would cancel.
        if (x < -1) return std::atan(-1.0 / x) / PI;
        return std::atan(x) / PI + 0.5;
    }
    if (x == 0) return 0.5;
    return StudentTails(x, Nu).Lower;
}

double StudentCDFInv(double p, int Nu) {
    if (std::isnan(p) || Nu < 1 || p < 0 || p > 1) return NAN;
    if (Nu == 1) {
        // tan((p − ½)·π), written through the tail so that p near 0 or 1 keeps its digits; at
        // p = 0 and 1 the formula itself (±1.633e16, tan of the double nearest ∓π/2).
        if (p == 0 || p == 1) return std::tan((p - 0.5) * PI);
        if (p < 0.25) return -1.0 / std::tan(PI * p);
        if (p > 0.75) return 1.0 / std::tan(PI * (1.0 - p));
        return std::tan((p - 0.5) * PI);
    }
    if (p == 0) return -detail::LargeQuantile;
    if (p == 1) return detail::LargeQuantile;
    if (p == 0.5) return 0.0;
    const double nu = Nu;
    // Two-sided tail 2·min(p, 1 − p) and its complement |2p − 1| (exact for p ≥ ¼ and ≤ ¾,
    // which is where it is used).
    const double tail = p < 0.5 ? 2.0 * p : 2.0 * (1.0 - p);
    const double centre = p < 0.5 ? 1.0 - 2.0 * p : 2.0 * p - 1.0;
    const TBetaRoot root = BetaQuantile(TTailPair{tail, centre}, 0.5 * nu, 0.5, StudentStart(tail, nu));
    // x = √(ν/t − ν) = √ν·√((1 − t)/t), without overflow for tiny t.
    const double x = std::sqrt(nu) * std::sqrt(root.Y) / std::sqrt(root.X);
    return p < 0.5 ? -x : x;
}

// The t distribution is symmetric: P(T > x) = P(T ≤ −x) exactly, and the upper quantile of q is
// minus the lower one (both read the tail q itself, never 1 − q).
double StudentCCDF(double x, int Nu) { return StudentCDF(-x, Nu); }

double StudentCCDFInv(double q, int Nu) {
    const double x = StudentCDFInv(q, Nu);
    if (std::isnan(x)) return NAN;  // −NAN would carry the sign bit
    return x == 0 ? 0.0 : -x;
}

// ------------------------------------------------------------------ chi-square

namespace {

// Odd ν: the shape a = n + ½ (y = x/2) has a finite upper tail,
// Q(a, y) = erfc(√y) + Σ_{j<n} y^(j+½)·e^(−y)/Γ(j + 3/2), taken where the gamma ratios would run
// their continued fraction (y ≥ a + 1), for n terms instead of its iterations. The top term is
// the gamma prefactor over y and the others follow from it by (j + ½)/y, all positive; erfc(√y)
// is below the top term by about y^−n, so √y's rounding (relative y·ε in erfc) stays below ε of
// the sum. ν = 1 (erfc alone) keeps the fraction. Up to HalfIntegerMaxNu, the range its
// accuracy was checked over (against 40-digit values, for x up to 1600): per point over x from
// ν to 4ν the sum took 30 ns at ν = 5 and 59 ns at ν = 61, the fraction 124 and 88 ns.
constexpr int HalfIntegerMaxNu = 61;

bool HalfIntegerUpper(double x, int Nu, double& q) {
    if (Nu % 2 == 0 || Nu < 3 || Nu > HalfIntegerMaxNu) return false;
    const double a = 0.5 * Nu, y = 0.5 * x;
    if (!(y >= a + 1.0) || std::isinf(y)) return false;
    double term = detail::GammaPrefactor(a, y) / y;  // y^(n−½)·e^(−y)/Γ(n + ½)
    double sum = term;
    for (int j = (Nu - 3) / 2; j >= 1; --j) {
        term *= (j + 0.5) / y;
        sum += term;
    }
    q = sum + std::erfc(std::sqrt(y));
    return true;
}

}  // namespace

double ChiSquareCDF(double x, int Nu) {
    if (Nu <= 0) return NAN;
    if (double q = 0; HalfIntegerUpper(x, Nu, q)) return 1.0 - q;
    return GammaCDF(x, 0.5 * Nu, 2.0);
}

double ChiSquareCCDF(double x, int Nu) {
    if (Nu <= 0) return NAN;
    if (double q = 0; HalfIntegerUpper(x, Nu, q)) return q;
    return GammaCCDF(x, 0.5 * Nu, 2.0);
}

double ChiSquareCDFInv(double p, int Nu) {
    if (Nu < 0) return NAN;
    return GammaCDFInv(p, 0.5 * Nu, 2.0);
}

double ChiSquareCCDFInv(double q, int Nu) {
    if (Nu < 0) return NAN;
    return GammaCCDFInv(q, 0.5 * Nu, 2.0);
}

// ------------------------------------------------------------------ F

namespace {

// The beta arguments of F(ν1, ν2) at x > 0: t = ν2/(ν2 + ν1·x) and y = 1 − t, both formed as
// ratios so that neither is 1 − the other.
struct TFArguments {
    double T, Y;
};

TFArguments FBetaArguments(double x, int Nu1, int Nu2) {
    const double r = (static_cast<double>(Nu1) * x) / Nu2;
    if (r <= 1) return {1.0 / (1.0 + r), r / (1.0 + r)};
    // ν2/(ν1·x) from the ratio of the degrees of freedom: ν1·x overflows for x near the largest
    // double while the tail (7.97e-154 at x = 1e306, ν1 = 202) does not underflow.
    const double inv = std::isinf(r) ? (static_cast<double>(Nu2) / Nu1) / x : 1.0 / r;
    return {inv / (1.0 + inv), 1.0 / (1.0 + inv)};
}

// Tail pair of F(ν1, ν2) at x > 0: P(X > x) = I_t(ν2/2, ν1/2) and its complement
// I_y(ν1/2, ν2/2).
TTailPair FTails(double x, int Nu1, int Nu2) {
    const TFArguments a = FBetaArguments(x, Nu1, Nu2);
    const TTailPair ratio = detail::BetaRatios(a.T, a.Y, 0.5 * Nu2, 0.5 * Nu1, nullptr);
    return {ratio.Upper, ratio.Lower};
}

}  // namespace

double FCDF(double x, int Nu1, int Nu2) {
    if (std::isnan(x) || Nu1 <= 0 || Nu2 <= 0) return NAN;
    if (x <= 0) return 0.0;
    const double value = FTails(x, Nu1, Nu2).Lower;
    return value > 1 ? 1.0 : value;
}

double FCCDF(double x, int Nu1, int Nu2) {
    if (std::isnan(x) || Nu1 <= 0 || Nu2 <= 0) return NAN;
    if (x <= 0) return 1.0;
    const double value = FTails(x, Nu1, Nu2).Upper;
    return value > 1 ? 1.0 : value;
}

double FCDFInv(double p, int Nu1, int Nu2) {
    if (Nu1 <= 0 || Nu2 <= 0) return NAN;
    return FQuantile(p, Nu1, Nu2);
}

double FCCDFInv(double q, int Nu1, int Nu2) {
    if (std::isnan(q) || Nu1 <= 0 || Nu2 <= 0 || q < 0 || q > 1) return NAN;
    if (q == 0) return INF;
    if (q == 1) return 0.0;
    return FQuantileInterior(detail::TargetFromQ(q), Nu1, Nu2);
}

double detail::FQuantileReal(double p, double Nu1, double Nu2) { return FQuantile(p, Nu1, Nu2); }

// ------------------------------------------------------------------ gamma

double GammaPDF(double x, double a, double b) {
    if (AnyNan(x, a, b)) return NAN;
    if (x == 0 && a < 1) return INF;
    if (a <= 0 || b <= 0) return NAN;
    if (x > 0) {
        const double z = x / b;
        // x^(a−1)·e^(−x/b)/(Γ(a)·b^a) = PoissonTerm(a − 1, x/b)/b, or for a < 1 (where a − 1 is
        // not a valid count) PoissonTerm(a, x/b)·a/x.
        if (a >= 1) return detail::PoissonTerm(a - 1.0, z) / b;
        if (std::isinf(z)) return 0.0;
        return detail::PoissonTerm(a, z) * a / x;
    }
    if (x == 0 && a == 1) return 1.0 / b;
    return 0.0;
}

double GammaCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x <= 0) return 0.0;
    const double value = detail::GammaRatios(a, x / b).Lower;
    return value > 1 ? 1.0 : value;
}

double GammaCCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x <= 0) return 1.0;
    const double value = detail::GammaRatios(a, x / b).Upper;
    return value > 1 ? 1.0 : value;
}

double GammaCDFInv(double p, double a, double b) {
    if (AnyNan(p, a, b) || p < 0 || p > 1 || a <= 0 || b <= 0) return NAN;
    if (p == 1) return INF;
    if (p == 0) return 0.0;  // the distribution's quantile at 0
    if (std::isinf(a) || std::isinf(b)) return NAN;
    return b * GammaQuantileStd(detail::TargetFromP(p), a);
}

double GammaCCDFInv(double q, double a, double b) {
    if (AnyNan(q, a, b) || q < 0 || q > 1 || a <= 0 || b <= 0) return NAN;
    if (q == 0) return INF;
    if (q == 1) return 0.0;
    if (std::isinf(a) || std::isinf(b)) return NAN;
    return b * GammaQuantileStd(detail::TargetFromQ(q), a);
}

TCplx GammaCDFInv(double p, double a, const TCplx& b) {
    if (b.Im == 0) return TCplx{GammaCDFInv(p, a, b.Re), 0.0};
    if (AnyNan(p, a, b.Re, b.Im)) return CNAN;
    const double q = GammaCDFInv(p, a, 1.0);
    if (std::isnan(q)) return CNAN;
    // The gamma family scales linearly in b; keep a zero real part exactly zero.
    return TCplx{b.Re == 0 ? 0.0 : b.Re * q, b.Im * q};
}

// ------------------------------------------------------------------ beta

double BetaPDF(double x, double a, double b) {
    if (AnyNan(x, a, b)) return NAN;
    double result = 0.0;
    if (a <= 0 || b <= 0 || x < 0 || x > 1) result = NAN;
    if (x == 0 && a < 1) return INF;
    if (x == 1 && b < 1) return INF;
    if (a > 0 && b > 0 && x > 0 && x < 1) {
        if (std::isinf(a) || std::isinf(b)) return NAN;
        const double y = 1.0 - x;
        // Shapes whose sum overflows: a spike narrower than the spacing of the doubles at the
        // mean (see BetaRatios); its density is 0 at every other double.
        if (a + b > std::numeric_limits<double>::max()) return x == 1.0 / (1.0 + b / a) ? INF : 0.0;
        if (a >= 1 && b >= 1) {
            // (a+b−1)·C(a+b−2, a−1)·x^(a−1)·y^(b−1): the saddle-point binomial term.
            return (a + b - 1.0) * detail::BinomialTermABCached(a - 1.0, b - 1.0, x, y);
        }
        const double lnY = x < 0.5 ? std::log1p(-x) : std::log(y);
        return std::exp((a - 1.0) * std::log(x) + (b - 1.0) * lnY - detail::LogBeta(a, b));
    }
    return result;
}

TCplx BetaPDF(const TCplx& x, double a, double b) {
    if (x.Im == 0) {
        const double value = BetaPDF(x.Re, a, b);
        if (std::isinf(value)) return CINF;
        if (std::isnan(value)) return CNAN;
        return TCplx{value, 0.0};
    }
    if (AnyNan(x.Re, x.Im, a, b)) return CNAN;
    TCplx result = C_ZERO;
    if (a <= 0 || b <= 0 || x.Re < 0 || x.Re > 1) result = CNAN;
    if (x.Re == 0 && a < 1) return CINF;
    if (x.Re == 1 && b < 1) return CINF;
    if (a > 0 && b > 0 && x.Re > 0 && x.Re < 1) {
        const std::complex<double> z(x.Re, x.Im);
        const std::complex<double> value =
            std::exp(-detail::LogBeta(a, b) + (a - 1.0) * std::log(z) + (b - 1.0) * std::log(1.0 - z));
        return TCplx{value.real(), value.imag()};
    }
    return result;
}

double BetaCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x >= 1) return 1.0;
    if (x <= 0) return 0.0;
    const double value = detail::BetaRatios(x, 1.0 - x, a, b, nullptr).Lower;
    return value > 1 ? 1.0 : value;
}

double BetaCDFInv(double p, double a, double b) {
    if (AnyNan(p, a, b) || p < 0 || p > 1 || a <= 0 || b <= 0) return NAN;
    if (p == 0 || p == 1) return p;
    if (std::isinf(a) || std::isinf(b)) return NAN;
    // One shape 1: I_x(a, 1) = x^a and I_x(1, b) = 1 − (1 − x)^b invert in closed form.
    if (b == 1) return std::exp(std::log(p) / a);
    if (a == 1) return -std::expm1(std::log1p(-p) / b);
    return BetaQuantile(detail::TargetFromP(p), a, b).X;
}

double BetaCCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x >= 1) return 0.0;
    if (x <= 0) return 1.0;
    const double value = detail::BetaRatios(x, 1.0 - x, a, b, nullptr).Upper;
    return value > 1 ? 1.0 : value;
}

double BetaCCDFInv(double q, double a, double b) {
    if (AnyNan(q, a, b) || q < 0 || q > 1 || a <= 0 || b <= 0) return NAN;
    if (q == 0) return 1.0;
    if (q == 1) return 0.0;
    if (std::isinf(a) || std::isinf(b)) return NAN;
    // As in BetaCDFInv: x^a = 1 − q, or (1 − x)^b = q.
    if (b == 1) return std::exp(std::log1p(-q) / a);
    if (a == 1) return -std::expm1(std::log(q) / b);
    return BetaQuantile(detail::TargetFromQ(q), a, b).X;
}

// ------------------------------------------------------------------ Weibull

double WeibullPDF(double x, double a, double b) {
    if (AnyNan(x, a, b)) return NAN;
    double result = 0.0;
    if (a <= 0 || b <= 0) result = NAN;
    if (x > 0 && a > 0 && b > 0) {
        if (std::isinf(x)) return 0.0;  // ∞·0 otherwise
        // x^b as x·x^(b−1): one power instead of two; where x^(b−1) overflows (b < 1, x
        // subnormal) x^b is taken on its own.
        const double t = std::pow(x, b - 1.0);
        const double xb = std::isfinite(t) ? t * x : std::pow(x, b);
        return a * b * t * std::exp(-a * xb);
    }
    if (x == 0 && b < 1) return INF;
    if (x == 0 && b == 1) return a;
    return result;
}

namespace {

// (L/a)^(1/b), in logarithms where L/a overflows (a subnormal) or underflows while the root
// may not.
double WeibullRoot(double L, double a, double b) {
    const double ratio = L / a;
    if (ratio > 0 && ratio <= std::numeric_limits<double>::max() && ratio >= std::numeric_limits<double>::min())
        return std::pow(ratio, 1.0 / b);
    if (!(L > 0)) return std::pow(ratio, 1.0 / b);
    const double root = std::exp((std::log(L) - std::log(a)) / b);
    return std::isnan(root) ? NAN : root;  // infinite a and b: ∞/∞ has no value
}

}  // namespace

double WeibullCDFInv(double p, double a, double b) {
    if (AnyNan(p, a, b) || a <= 0 || b <= 0 || p < 0 || p > 1) return NAN;
    if (p == 1) return INF;
    if (p == 0) return 0.0;
    // −ln(1 − p) through log1p: exact to the last digit for small p.
    // The base is positive or 0 here, where the library's Power and std::pow agree.
    return WeibullRoot(-std::log1p(-p), a, b);
}

double WeibullCCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x <= 0) return 1.0;
    if (std::isinf(x)) return 0.0;
    // e^(−a·x^b) with the product a·x^b = hi + lo exact (fma): its rounding would otherwise reach
    // the result multiplied by a·x^b, up to 745 in the far tail.
    const double power = std::pow(x, b);
    const double hi = a * power;
    if (!(hi < 746.0)) return 0.0;  // beyond the smallest subnormal (also an infinite power)
    const double lo = std::fma(a, power, -hi);
    const double scaled = std::exp(-hi);
    return std::fma(-lo, scaled, scaled);
}

double WeibullCCDFInv(double q, double a, double b) {
    if (AnyNan(q, a, b) || a <= 0 || b <= 0 || q < 0 || q > 1) return NAN;
    if (q == 0) return INF;
    if (q == 1) return 0.0;
    // −ln q; near 1 through log1p of q − 1, which is exact there.
    const double minusLog = q >= 0.5 ? -std::log1p(q - 1.0) : -std::log(q);
    return WeibullRoot(minusLog, a, b);
}

// ------------------------------------------------------------------ binomial

double BinomCDF(double x, int n, double p) {
    if (AnyNan(x, p) || p < 0 || p > 1 || n <= 0 || n < x) return NAN;
    if (x < 0) return 0.0;  // nothing lies below 0 successes
    const double k = static_cast<double>(Trunc(x));
    if (x == n) return 1.0;
    const double q = 1.0 - p;
    if (k == 0) return detail::BinomialTerm(0.0, n, p, q);  // (1 − p)^n
    // 1 − I_p(k + 1, n − k) = I_{1−p}(n − k, k + 1): the upper member of the pair is direct.
    return detail::BetaRatios(p, q, k + 1.0, n - k, nullptr).Upper;
}

double BinomCCDF(double x, int n, double p) {
    if (AnyNan(x, p) || p < 0 || p > 1 || n <= 0 || n < x) return NAN;
    if (x < 0) return 1.0;
    const double k = static_cast<double>(Trunc(x));
    if (k >= n) return 0.0;
    // P(X > k) = I_p(k + 1, n − k), the lower member of the pair.
    const double value = detail::BetaRatios(p, 1.0 - p, k + 1.0, n - k, nullptr).Lower;
    return value > 1 ? 1.0 : value;
}

namespace {

struct TBinomCdf {
    double N;
    double P;
    double OneMinusP;
    TTailPair operator()(double k) const {
        if (k < 0) return {0.0, 1.0};
        if (k >= N) return {1.0, 0.0};
        // P(X ≤ k) = I_{1−p}(n − k, k + 1), P(X > k) = I_p(k + 1, n − k).
        const TTailPair ratio = detail::BetaRatios(P, OneMinusP, k + 1.0, N - k, nullptr);
        return {ratio.Upper, ratio.Lower};
    }
};

}  // namespace

double BinomCCDFInv(double q, int n, double p) {
    if (AnyNan(q, p) || q < 0 || q > 1 || p < 0 || p > 1 || n <= 0) return NAN;
    if (q == 1 || p == 0) return 0.0;
    if (q == 0 || p == 1) return n;
    // Cornish-Fisher start: mean n·p, variance n·p·(1 − p), skewness (1 − 2p)/sd.
    const double oneMinusP = 1.0 - p;
    const double sd = std::sqrt(n * p * oneMinusP);
    const double z = -detail::NormalQuantile(q);
    const double skew = sd > 0 ? (oneMinusP - p) / sd : 0.0;
    const double start = std::min(static_cast<double>(n), n * p + sd * (z + skew * (z * z - 1.0) / 6.0) - 0.5);
    return DiscreteQuantile(detail::TargetFromQ(q), start, TBinomCdf{static_cast<double>(n), p, oneMinusP});
}

// ------------------------------------------------------------------ hypergeometric

double HypGeometricPDF(double x, int M, int K, int N) {
    if (std::isnan(x) || M < 0 || K < 0 || N < 0 || M < N || M < K || x > N || x > K) return NAN;
    const double f = x + M - K - N + 1.0;
    if (f <= 0 || x < 0) return 0.0;
    if (N == 0) return x == 0 ? 1.0 : 0.0;
    // C(K, x)·C(M−K, N−x)/C(M, N) as a ratio of binomial terms with p = N/M, in which the
    // powers of p cancel and each term is a saddle-point evaluation.
    const double p = static_cast<double>(N) / M;
    const double q = static_cast<double>(M - N) / M;
    const double p1 = detail::BinomialTerm(x, K, p, q);
    const double p2 = detail::BinomialTerm(N - x, static_cast<double>(M) - K, p, q);
    const double p3 = detail::BinomialTerm(N, M, p, q);
    return p1 * p2 / p3;
}

namespace {

// The summation from 0 with the term ratio: the defining form, used where the support is short
// (at most HypSumLimit terms), which is also where it is fast.
double HypQuantileBySum(double p, int M, int K, int N) {
    double result = 0.0;
    const bool direct = p > 1.0 - 1e-12;
    double term = HypGeometricPDF(0, M, K, N);
    double cum = term;
    int i = 0;
    while (p > cum && i < N && i < K) {
        ++i;
        if (cum + EPS < p) result += 1.0;
        // Successive terms by the ratio P(i)/P(i−1) = (K−i+1)(N−i+1)/(i·(M−K−N+i)); every 16th
        // term, and any after a term that is zero or near underflow (below the support, or a
        // tail too small for the ratio to carry), is evaluated directly so that rounding cannot
        // accumulate over more than 16 products. For p within 1e-12 of 1 the answer is decided
        // by the rounding of the sum itself, so there every term is direct.
        if (direct || i % 16 == 0 || term < 1e-280) {
            term = HypGeometricPDF(i, M, K, N);
        } else {
            const double di = i;
            term *= ((K - di + 1.0) * (N - di + 1.0)) / (di * (static_cast<double>(M) - K - N + di));
        }
        cum += term;
    }
    return result;
}

constexpr int HypSumLimit = 2048;

// Probabilities of the hypergeometric terms next to a known one, by the term ratio with a direct
// evaluation every 32nd step (so that the products' rounding stays near the last digit).
struct THypTerms {
    int M, K, N;
    // P(i)/P(i−1).
    double Ratio(double i) const {
        return ((K - i + 1.0) * (N - i + 1.0)) / (i * (static_cast<double>(M) - K - N + i));
    }
    // A term near underflow (or beyond the support) cannot carry the ratio: direct again.
    double Next(double i, double termBefore, long steps) const {  // P(i) from P(i−1)
        if (steps % 32 == 0 || termBefore < 1e-280) return HypGeometricPDF(i, M, K, N);
        return termBefore * Ratio(i);
    }
    double Previous(double i, double termAfter, long steps) const {  // P(i) from P(i+1)
        if (steps % 32 == 0 || termAfter < 1e-280) return HypGeometricPDF(i, M, K, N);
        return termAfter / Ratio(i + 1.0);
    }
};

// The same answer for long supports: the smallest x with P(X ≤ x) + ε ≥ p, found next to a
// normal-approximation start. The lower tail at the start is summed outward from it (down to
// where the terms, past the mode, no longer count), the upper tail likewise, and from there the
// search steps one count at a time, updating the tail it compares. Work: about 20 standard
// deviations of terms plus the distance from the start (a few counts).
double HypQuantileNearStart(double p, int M, int K, int N) {
    const double lo = std::max(0.0, static_cast<double>(N) + K - M);
    const double hi = std::min(N, K);
    const double m = M, k = K, n = N;
    const double mean = n * k / m;
    const double sd = std::sqrt(n * (k / m) * (1.0 - k / m) * (m - n) / std::max(m - 1.0, 1.0));
    const double mode = std::floor((n + 1.0) * (k + 1.0) / (m + 2.0));
    const double z = detail::NormalQuantile(std::min(std::max(p, 1e-300), 1.0 - 1e-16));
    double x = std::floor(mean + sd * z + 0.5);
    x = std::min(std::max(x, lo), hi);
    const THypTerms terms{M, K, N};
    const double atStart = HypGeometricPDF(x, M, K, N);
    // Lower sum Σ_{j ≤ x} and upper sum Σ_{j > x}.
    double lower = atStart, upper = 0.0;
    double term = atStart;
    long steps = 1;
    for (double j = x - 1; j >= lo; --j, ++steps) {
        term = terms.Previous(j, term, steps);
        lower += term;
        if (j < mode && term <= 1e-18 * lower) break;
    }
    term = atStart;
    steps = 1;
    for (double j = x + 1; j <= hi; ++j, ++steps) {
        term = terms.Next(j, term, steps);
        upper += term;
        if (j > mode && term <= 1e-18 * (lower + upper)) break;
    }
    // The comparison is made on the tail that is at most about ½, so that it keeps its digits.
    const bool useLower = p <= 0.5;
    auto reaches = [&] { return useLower ? lower + EPS >= p : (1.0 - upper) + EPS >= p; };
    double current = atStart;  // P(x)
    if (reaches()) {
        // Step down while the CDF at x − 1 still reaches p.
        steps = 1;
        while (x > lo) {
            lower -= current;
            upper += current;
            if (!reaches()) break;
            current = terms.Previous(x - 1, current, steps++);
            x -= 1;
        }
        return x;
    }
    steps = 1;
    while (x < hi) {
        x += 1;
        current = terms.Next(x, current, steps++);
        lower += current;
        upper -= current;
        if (reaches()) break;
    }
    return x;
}

}  // namespace

namespace {

// Tail pair {P(X ≤ k), P(X > k)} for an integer k. The tail that does not hold the mode is summed
// term by term away from it, so it is direct (and small where it matters); the other is 1 minus
// it. Past the mode the term ratios fall (the distribution is log-concave), so the rest of a sum
// after a term t with ratio r < 1 to the next is below t·r/(1 − r): the sum stops once that is
// under 1e-17 of it. Work: about ten standard deviations of terms.
struct THypTails {
    int M, K, N;
    TTailPair operator()(double k) const {
        const double lo = std::max(0.0, static_cast<double>(N) + K - M);
        const double hi = std::min(N, K);
        if (k < lo) return {0.0, 1.0};
        if (k >= hi) return {1.0, 0.0};
        const double mode = std::floor((N + 1.0) * (K + 1.0) / (static_cast<double>(M) + 2.0));
        const THypTerms terms{M, K, N};
        constexpr double Negligible = 1e-17;
        double sum = 0.0;
        long steps = 0;
        if (k + 1.0 >= mode) {
            double term = 0.0;
            for (double j = k + 1.0; j <= hi; ++j, ++steps) {
                term = steps == 0 ? HypGeometricPDF(j, M, K, N) : terms.Next(j, term, steps);
                sum += term;
                const double r = j < hi ? terms.Ratio(j + 1.0) : 0.0;
                if (term == 0 || (r < 1 && term * r <= Negligible * sum * (1.0 - r))) break;
            }
            const double upper = std::min(sum, 1.0);
            return {1.0 - upper, upper};
        }
        double term = 0.0;
        for (double j = k; j >= lo; --j, ++steps) {
            term = steps == 0 ? HypGeometricPDF(j, M, K, N) : terms.Previous(j, term, steps);
            sum += term;
            const double r = j > lo ? 1.0 / terms.Ratio(j) : 0.0;  // P(j − 1)/P(j)
            if (term == 0 || (r < 1 && term * r <= Negligible * sum * (1.0 - r))) break;
        }
        const double lower = std::min(sum, 1.0);
        return {lower, 1.0 - lower};
    }
};

}  // namespace

double HypGeometricCDFInv(double p, int M, int K, int N) {
    if (std::isnan(p) || M < 0 || K < 0 || N < 0 || N > M || K > M || p < 0 || p > 1) return NAN;
    if (p == 0 || N == 0 || K == 0) return 0.0;
    // Below ε the margin of ε would reach p at 0 even where 0 lies below the support: the
    // quantile there is the smallest count whose CDF reaches p itself, found on the exact tails
    // from the support's lower end.
    if (p <= EPS) {
        const double lo = std::max(0.0, static_cast<double>(N) + K - M);
        return DiscreteQuantile(detail::TargetFromP(p), lo, THypTails{M, K, N});
    }
    if (std::min(N, K) <= HypSumLimit) return HypQuantileBySum(p, M, K, N);
    return HypQuantileNearStart(p, M, K, N);
}


double HypGeometricCCDF(double x, int M, int K, int N) {
    if (std::isnan(x) || M < 0 || K < 0 || N < 0 || N > M || K > M) return NAN;
    if (x < 0) return 1.0;
    if (x >= std::min(N, K)) return 0.0;  // also +INF
    return THypTails{M, K, N}(std::floor(x)).Upper;
}

double HypGeometricCCDFInv(double q, int M, int K, int N) {
    if (std::isnan(q) || M < 0 || K < 0 || N < 0 || N > M || K > M || q < 0 || q > 1) return NAN;
    if (q == 1 || N == 0 || K == 0) return 0.0;
    if (q == 0) return std::min(N, K);
    // Start from the normal approximation; the search steps from there on the exact tails.
    const double m = M, k = K, n = N;
    const double sd = std::sqrt(n * (k / m) * (1.0 - k / m) * (m - n) / std::max(m - 1.0, 1.0));
    const double start = n * k / m - sd * detail::NormalQuantile(q);
    return DiscreteQuantile(detail::TargetFromQ(q), start, THypTails{M, K, N});
}

// ------------------------------------------------------------------ Poisson and negative binomial

double PoissonCDFInv(double p, double Lambda) {
    if (AnyNan(p, Lambda) || p < 0 || p > 1 || Lambda < 0 || std::isinf(Lambda)) return NAN;
    if (p == 0 || Lambda == 0) return 0.0;
    if (p == 1) return INF;
    // Cornish-Fisher start: mean λ, variance λ, skewness 1/√λ.
    const double z = detail::NormalQuantile(p);
    const double sd = std::sqrt(Lambda);
    const double start = Lambda + sd * (z + (z * z - 1.0) / (6.0 * sd)) - 0.5;
    if (start > HugeCount) return std::ceil(start);
    return DiscreteQuantile(detail::TargetFromP(p), start, TPoissonCdf{Lambda});
}

double PoissonCCDF(double x, double Lambda) {
    if (AnyNan(x, Lambda) || Lambda < 0 || std::isinf(Lambda)) return NAN;
    if (x < 0) return 1.0;
    if (std::isinf(x)) return 0.0;
    return TPoissonCdf{Lambda}(std::floor(x)).Upper;
}

double PoissonCCDFInv(double q, double Lambda) {
    if (AnyNan(q, Lambda) || q < 0 || q > 1 || Lambda < 0 || std::isinf(Lambda)) return NAN;
    if (q == 1 || Lambda == 0) return 0.0;
    if (q == 0) return INF;
    const double z = -detail::NormalQuantile(q);
    const double sd = std::sqrt(Lambda);
    const double start = Lambda + sd * (z + (z * z - 1.0) / (6.0 * sd)) - 0.5;
    if (start > HugeCount) return std::ceil(start);
    return DiscreteQuantile(detail::TargetFromQ(q), start, TPoissonCdf{Lambda});
}

double PoissonCDFInv(double p, const TCplx& Lambda) { return PoissonCDFInv(p, Lambda.Re); }

double NegBinomCDFInv(double p, int R, double P) {
    if (AnyNan(p, P) || p < 0 || p > 1 || R < 0 || !(P > 0) || P > 1) return NAN;
    if (p == 0 || R == 0 || P == 1) return 0.0;
    if (p == 1) return INF;
    const double q = 1.0 - P;
    const double mean = R * q / P;
    const double sd = std::sqrt(R * q) / P;
    const double skew = (2.0 - P) / std::sqrt(R * q);
    const double z = detail::NormalQuantile(p);
    const double start = mean + sd * (z + skew * (z * z - 1.0) / 6.0) - 0.5;
    const TNegBinomCdf cdf{static_cast<double>(R), P, q};
    if (start > HugeCount) return LargeCountQuantile(detail::TargetFromP(p), start, cdf);
    return DiscreteQuantile(detail::TargetFromP(p), start, cdf);
}

double NegBinomCCDF(double x, int R, double P) {
    if (AnyNan(x, P) || R < 0 || !(P > 0) || P > 1) return NAN;
    if (x < 0) return 1.0;
    if (std::isinf(x) || R == 0 || P == 1) return 0.0;
    return TNegBinomCdf{static_cast<double>(R), P, 1.0 - P}(std::floor(x)).Upper;
}

double NegBinomCCDFInv(double q, int R, double P) {
    if (AnyNan(q, P) || q < 0 || q > 1 || R < 0 || !(P > 0) || P > 1) return NAN;
    if (q == 1 || R == 0 || P == 1) return 0.0;
    if (q == 0) return INF;
    const double oneMinusP = 1.0 - P;
    const double mean = R * oneMinusP / P;
    const double sd = std::sqrt(R * oneMinusP) / P;
    const double skew = (2.0 - P) / std::sqrt(R * oneMinusP);
    const double z = -detail::NormalQuantile(q);
    const double start = mean + sd * (z + skew * (z * z - 1.0) / 6.0) - 0.5;
    const TNegBinomCdf cdf{static_cast<double>(R), P, oneMinusP};
    if (start > HugeCount) return LargeCountQuantile(detail::TargetFromQ(q), start, cdf);
    return DiscreteQuantile(detail::TargetFromQ(q), start, cdf);
}

// ------------------------------------------------------------------ log probabilities

double NormalLogCDF(double x, double Mu, double Sigma) {
    if (AnyNan(x, Mu, Sigma) || !(Sigma > 0)) return NAN;
    return detail::NormalLogTails((x - Mu) / Sigma).Lower;
}

double NormalLogCCDF(double x, double Mu, double Sigma) {
    if (AnyNan(x, Mu, Sigma) || !(Sigma > 0)) return NAN;
    return detail::NormalLogTails((x - Mu) / Sigma).Upper;
}

namespace {

// {ln P(T ≤ x), ln P(T > x)} of Student's t: the two-sided beta tail halved, as StudentTails.
TTailPair StudentLogTails(double x, int Nu) {
    if (Nu == 1) {
        // Cauchy: the tail beyond |x| is arctan(1/|x|)/π, which keeps its digits for large |x|.
        const double ax = std::fabs(x);
        const double logTail = ax > 1 ? std::log(std::atan(1.0 / ax) / PI) : std::log(0.5 - std::atan(ax) / PI);
        const double logCentre = std::log1p(-std::exp(logTail));
        return x < 0 ? TTailPair{logTail, logCentre} : TTailPair{logCentre, logTail};
    }
    if (x == 0) return {-LN2, -LN2};
    const double nu = Nu;
    const TStudentArguments a = StudentBetaArguments(x, nu);
    const TTailPair ratio = detail::BetaLogRatios(a.T, a.Y, 0.5 * nu, 0.5);
    const double logHalf = ratio.Lower - LN2;           // ln P(T > |x|)
    const double logCentre = std::log1p(-std::exp(logHalf));  // the half is at most ½
    return x < 0 ? TTailPair{logHalf, logCentre} : TTailPair{logCentre, logHalf};
}

// {ln P(X ≤ x), ln P(X > x)} of F(ν1, ν2) at x > 0, the arguments formed as in FTails.
TTailPair FLogTails(double x, int Nu1, int Nu2) {
    const TFArguments a = FBetaArguments(x, Nu1, Nu2);
    const TTailPair ratio = detail::BetaLogRatios(a.T, a.Y, 0.5 * Nu2, 0.5 * Nu1);
    return {ratio.Upper, ratio.Lower};
}

}  // namespace

double StudentLogCDF(double x, int Nu) {
    if (std::isnan(x) || Nu < 1) return NAN;
    return StudentLogTails(x, Nu).Lower;
}

double StudentLogCCDF(double x, int Nu) {
    if (std::isnan(x) || Nu < 1) return NAN;
    return StudentLogTails(x, Nu).Upper;
}

double ChiSquareLogCDF(double x, int Nu) {
    if (Nu <= 0) return NAN;
    return GammaLogCDF(x, 0.5 * Nu, 2.0);
}

double ChiSquareLogCCDF(double x, int Nu) {
    if (Nu <= 0) return NAN;
    return GammaLogCCDF(x, 0.5 * Nu, 2.0);
}

double FLogCDF(double x, int Nu1, int Nu2) {
    if (std::isnan(x) || Nu1 <= 0 || Nu2 <= 0) return NAN;
    if (x <= 0) return -INF;
    if (std::isinf(x)) return 0.0;
    return FLogTails(x, Nu1, Nu2).Lower;
}

double FLogCCDF(double x, int Nu1, int Nu2) {
    if (std::isnan(x) || Nu1 <= 0 || Nu2 <= 0) return NAN;
    if (x <= 0) return 0.0;
    if (std::isinf(x)) return -INF;
    return FLogTails(x, Nu1, Nu2).Upper;
}

double GammaLogCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x <= 0) return -INF;
    return detail::GammaLogRatios(a, x / b).Lower;
}

double GammaLogCCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x <= 0) return 0.0;
    return detail::GammaLogRatios(a, x / b).Upper;
}

double BetaLogCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x >= 1) return 0.0;
    if (x <= 0) return -INF;
    return detail::BetaLogRatios(x, 1.0 - x, a, b).Lower;
}

double BetaLogCCDF(double x, double a, double b) {
    if (AnyNan(x, a, b) || a <= 0 || b <= 0) return NAN;
    if (x >= 1) return -INF;
    if (x <= 0) return 0.0;
    return detail::BetaLogRatios(x, 1.0 - x, a, b).Upper;
}

// ------------------------------------------------------------------ complex-parameter normal quantile

TCplx NormalCDFInv(double p, const TCplx& Mu, const TCplx& Sigma) {
    if (Mu.Im == 0 && Sigma.Im == 0) return TCplx{NormalCDFInv(p, Mu.Re, Sigma.Re), 0.0};
    if (AnyNan(p, Mu.Re, Mu.Im, Sigma.Re, Sigma.Im) || p < 0 || p > 1) return CNAN;
    if (Sigma.Re == 0 && Sigma.Im == 0) return CNAN;
    if (Sigma.Im == 0 && Sigma.Re < 0) return CNAN;
    const double z = p == 0 ? -INF : (p == 1 ? INF : detail::NormalQuantile(p));
    // Mu + Sigma·z for a real z; a zero component of Sigma contributes nothing (not 0·∞).
    return TCplx{Mu.Re + (Sigma.Re == 0 ? 0.0 : Sigma.Re * z), Mu.Im + (Sigma.Im == 0 ? 0.0 : Sigma.Im * z)};
}

}  // namespace Tesmora

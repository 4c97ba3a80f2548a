// Gamma(x) and GammaLn(x) = ln |Gamma(x)| for real x.
//
// Method.
//   Poles: 0 and the negative integers give an infinity whose sign is +1 when Trunc(|x|) is odd
//   and -1 when it is even (so Gamma(0) = -INF, Gamma(-1) = +INF); GammaLn gives -INF there.
//   Gamma, |x| > 13: Stirling's series sqrt(2 pi) x^(x - 1/2) e^(-x) (1 + g1/x + g2/x^2 + ...)
//     with 19 terms, 6 above x = 1024; negative x by reflection
//     Gamma(x) = pi / (|x| sin(pi r) Gamma(|x|)), r the distance of |x| to its nearest integer,
//     with the sign of the pole rule.
//   Gamma, |x| <= 13: a running product shifts x into [2, 3) (down by x -> x - 1, up by
//     dividing by x); an x that comes within 1/32 of zero instead finishes with the Taylor
//     series of 1/Gamma(x) = x S(x); on [2, 3) a polynomial fit of Gamma completes the value.
//   GammaLn, x >= 13 or x < -34: the logarithmic Stirling series (dropped above 1e10, where it
//     is below the rounding of the leading terms), with ln pi - ln |x sin(pi r)| - ln Gamma(|x|)
//     for negative x; above 2.556348e305 the result overflows to +INF.
//   GammaLn, -34 <= x < 13: the same shift as Gamma, the logarithm of the product plus a
//     polynomial fit of ln Gamma on [2, 3]. That fit is kept in two pieces, ln Gamma(2 + t) =
//     t M(t) on t < 1/2 and ln 2 + (t - 1) K(t) on t >= 1/2, and for x in [1/32, 3) the logarithm
//     of the product is folded into them algebraically (log1p of exactly computed differences),
//     so the result keeps full relative accuracy next to the zeros of ln Gamma at 1 and 2.
//
// Coefficients: Chebyshev fits at 50 digits (scripts/refdata/gamma_coefficients.py); fit errors are
// below 1e-20 relative, the Stirling truncation below 1e-21 at the switch points.
//
// Accuracy: everything runs in long double and is rounded to double once at the end, so for
// 0 < x <= 171 Gamma is within about one ulp (tested <= 1e-15 relative against 40-digit
// values); the reflection branches add the error of sin(pi r), which is computed from the
// exactly reduced r. GammaLn is within a few ulps relative everywhere except next to its
// zeros on the negative axis (x ~ -2.457, -2.747, ...), where only the absolute error (~1e-16)
// is small.
//
// References: M. Abramowitz, I. A. Stegun, Handbook of Mathematical Functions, 6.1.15 (shift),
// 6.1.17 (reflection), 6.1.34 (1/Gamma series), 6.1.37 and 6.1.40 (Stirling's series).
#include <cmath>

#include <tesmora/Math387.h>
#include "detail/Stirling.h"

namespace Tesmora {

namespace {

using detail::Polynomial;

// Gamma(2.5 + s), s in [-1/2, 1/2]; relative error 1.2e-21.
constexpr long double GammaOn2To3[] = {
    1.329340388179137020473626L,     9.34734521626085534433951e-1L,   6.545585779813367661572987e-1L,
    2.538712468411428385137356e-1L,  1.096732340021601077447381e-1L,  2.836078059484128927896007e-2L,
    1.039240342590981018067257e-2L,  1.607400484837029365363172e-3L,  7.544741287858041790434509e-4L,
    3.941786461466813321842541e-6L,  6.132997477327884416535708e-5L,  -1.280166571645614586713092e-5L,
    7.253893329091963044430532e-6L,  -2.560148385997283134960875e-6L, 1.082110022989697013048841e-6L,
    -4.258333496524571102650405e-7L, 1.717383162239770714790533e-7L,  -6.699134991170223429278471e-8L,
    2.68356969631199440357903e-8L,   -1.359299010763845682551423e-8L, 5.439183160088343879279901e-9L,
};

// M(1/4 + s) = ln Gamma(2 + t) / t with t = 1/4 + s in [0, 1/2]; relative error 1.3e-21.
constexpr long double LnGammaLow[] = {
    4.99486859569586377210269e-1L,   2.922384282165928588026073e-1L,  -5.429540385214995770040324e-2L,
    1.468832371731960488234479e-2L,  -4.662626671212067477419198e-3L, 1.61488542039172525942666e-3L,
    -5.901656744337670759683582e-4L, 2.235200851906052378161975e-4L,  -8.680582919826415983512735e-5L,
    3.433617894116262780397857e-5L,  -1.377187358692787312885829e-5L, 5.583837630956510315173361e-6L,
    -2.281833505234607189546899e-6L, 9.397955153129536404422479e-7L,  -4.070671669509277946125358e-7L,
    1.695389218500195707947191e-7L,
};

// K(3/4 + s) = (ln Gamma(2 + t) - ln 2) / (t - 1) with t = 3/4 + s in [1/2, 1]; relative
// error 1.0e-20.
constexpr long double LnGammaHigh[] = {
    8.717300545800327164090785e-1L,  2.113161184184004965571032e-1L,  -2.987804162425952498891721e-2L,
    6.29758885716266478678937e-3L,   -1.578999152930537992928456e-3L, 4.358525006765730443026958e-4L,
    -1.277493389573927163785794e-4L, 3.898461034382566054800886e-5L,  -1.224109657921146913799514e-5L,
    3.925183028821305671082831e-6L,  -1.278515883141842951542127e-6L, 4.217265373170791696022474e-7L,
    -1.4406499424116101437086e-7L,   4.839080947398440810509013e-8L,
};

// 1/Gamma(x) = x S(x): Taylor coefficients of S, |x| <= 1/32; relative error 5.7e-22.
constexpr long double RecipGammaSmall[] = {
    1.0L,
    5.772156649015328606065121e-1L,
    -6.558780715202538810770195e-1L,
    -4.200263503409523552900393e-2L,
    1.665386113822914895017008e-1L,
    -4.21977345555443367482083e-2L,
    -9.621971527876973562114922e-3L,
    7.21894324666309954239501e-3L,
    -1.165167591859065112113971e-3L,
    -2.1524167411495097281573e-4L,
    1.280502823881161861531986e-4L,
};

// Stirling's series of Gamma itself: Gamma(x) = sqrt(2 pi) x^(x-1/2) e^(-x) sum g_k / x^k.
// All 19 terms: relative error 9e-22 at x = 13. The first 6: 6e-23 at x = 1024.
constexpr long double StirlingGammaSeries[] = {
    1.0L,
    8.333333333333333333333333e-2L,
    3.472222222222222222222222e-3L,
    -2.681327160493827160493827e-3L,
    -2.294720936213991769547325e-4L,
    7.840392217200666274740349e-4L,
    6.972813758365857774293988e-5L,
    -5.921664373536938828648362e-4L,
    -5.171790908260592193370578e-5L,
    8.394987206720872799933575e-4L,
    7.204895416020010559085719e-5L,
    -1.914438498565477526500899e-3L,
    -1.625162627839158168986351e-4L,
    6.403362833808069794823638e-3L,
    5.401647678926045151804675e-4L,
    -2.952788094569912050544065e-2L,
    -2.481743600264997730915658e-3L,
    1.795401170612348561076994e-1L,
    1.505611304002642441238422e-2L,
};
constexpr long double StirlingGammaShort[] = {
    1.0L,
    8.333333333333333333333333e-2L,
    3.472222222222222222222222e-3L,
    -2.681327160493827160493827e-3L,
    -2.294720936213991769547325e-4L,
    7.840392217200666274740349e-4L,
};

constexpr long double SmallArgument = 1.0L / 32;
constexpr double StirlingGammaThreshold = 13;
constexpr double StirlingGammaShortThreshold = 1024;
constexpr double StirlingLnThreshold = 34;
constexpr double StirlingLnSeriesLimit = 1e10;
constexpr double LnGammaOverflow = 2.556348e305;

// Poles and the reflection branches share one sign rule: +1 when Trunc(|x|) is odd. fmod is
// exact and, unlike a conversion to an integer type, stays right for |x| beyond 2^63.
double NegativeSign(double x) { return std::fmod(std::fabs(x), 2.0) >= 1.0 ? 1.0 : -1.0; }

bool IsPole(double x) { return x <= 0 && x == std::floor(x); }

// |x| sin(pi r) for the reflection formula, r = distance of |x| to its nearest integer. The
// reduction is exact, so sin(pi r) keeps its relative accuracy right up to the poles.
long double ReflectionFactor(double ax) {
    const long double r = std::fabs(static_cast<long double>(ax) - std::nearbyint(ax));
    return static_cast<long double>(ax) * std::sin(detail::PiL * r);
}

// Gamma(x) for x > 13 by Stirling's series. x^(x-1/2) is taken as a square so that it does
// not overflow before Gamma itself does; beyond 1800 Gamma exceeds even the long double range.
long double StirlingGamma(long double x) {
    if (x > 1800) return HUGE_VALL;
    const long double y = 1 / x;
    const long double series =
        x > StirlingGammaShortThreshold ? Polynomial(StirlingGammaShort, y) : Polynomial(StirlingGammaSeries, y);
    const long double half = std::pow(x, (x - 0.5L) / 2);
    return detail::Sqrt2PiL * half * (half * std::exp(-x)) * series;
}

long double StirlingLnGamma(long double x) {
    long double result = (x - 0.5L) * std::log(x) - x + detail::LnSqrt2PiL;
    if (x <= StirlingLnSeriesLimit) {
        const long double y = 1 / x;
        result += y * Polynomial(detail::StirlingLnSeries, y * y);
    }
    return result;
}

// ln Gamma(2 + t), t in [0, 1].
long double LnGamma2To3(long double t) {
    if (t < 0.5L) return t * Polynomial(LnGammaLow, t - 0.25L);
    return detail::Ln2L + (t - 1) * Polynomial(LnGammaHigh, t - 0.75L);
}

// The running product of the shift: x is moved below 3, then above -1/32 (where it may stop
// within 1/32 of zero, for the small-argument series) or on into [2, 3). Gamma(x0) equals the
// product times Gamma of the final x, or the product divided by x times the series.
struct TShifted {
    long double X;
    long double Product;
    bool NearZero;
};

TShifted ShiftTowardTwoToThree(double x0) {
    long double x = x0;
    long double product = 1;
    while (x >= 3) {
        x -= 1;
        product *= x;
    }
    while (x < -SmallArgument) {
        product /= x;
        x += 1;
    }
    if (std::fabs(x) <= SmallArgument) return TShifted{x, product, true};
    while (x < 2) {
        product /= x;
        x += 1;
    }
    return TShifted{x, product, false};
}

// Gamma for |x| <= 13, x not a pole.
long double GammaByShift(double x0) {
    const TShifted s = ShiftTowardTwoToThree(x0);
    if (s.NearZero) return s.Product / (s.X * Polynomial(RecipGammaSmall, s.X));
    if (s.X == 2) return s.Product;
    return s.Product * Polynomial(GammaOn2To3, s.X - 2.5L);
}

// ln |Gamma(x)| for -34 <= x < 13, x not a pole.
long double LnGammaByShift(double x0) {
    // Next to the zeros at 1 and 2 the logarithm of the shift product and the fit nearly
    // cancel; these forms combine them exactly first. x0 - 1, x0 - 2 are exact in double.
    if (x0 >= 2 && x0 < 3) return LnGamma2To3(static_cast<long double>(x0) - 2);
    if (x0 >= 1 && x0 < 2) {
        const long double t = static_cast<long double>(x0) - 1;  // ln Gamma(x0) = L(2 + t) - ln x0
        if (t < 0.5L) return t * Polynomial(LnGammaLow, t - 0.25L) - std::log1p(t);
        return (t - 1) * Polynomial(LnGammaHigh, t - 0.75L) - std::log1p((t - 1) / 2);
    }
    if (x0 >= 0.5 && x0 < 1) {
        // ln Gamma(x0) = L(2 + x0) - ln(x0 (x0 + 1)), and x0 (x0 + 1) = 2 + (x0 - 1)(x0 + 2).
        const long double t = x0;
        return (t - 1) * Polynomial(LnGammaHigh, t - 0.75L) - std::log1p((t - 1) * (t + 2) / 2);
    }

    const TShifted s = ShiftTowardTwoToThree(x0);
    if (s.NearZero) return std::log(std::fabs(s.Product)) - std::log(std::fabs(s.X * Polynomial(RecipGammaSmall, s.X)));
    return std::log(std::fabs(s.Product)) + LnGamma2To3(s.X - 2);
}

}  // namespace

double Gamma(double x) {
    if (IsNan(x)) return x;
    if (x == INF) return INF;
    if (x == -INF) return NAN;  // no limit: poles and zeros alternate without end
    if (IsPole(x)) return NegativeSign(x) * INF;
    if (std::fabs(x) > StirlingGammaThreshold) {
        if (x > 0) return static_cast<double>(StirlingGamma(x));
        const double ax = -x;
        // A Gamma(|x|) beyond the long double range gives the correct limit 0.
        const long double value = detail::PiL / (ReflectionFactor(ax) * StirlingGamma(ax));
        return NegativeSign(x) * static_cast<double>(value);
    }
    return static_cast<double>(GammaByShift(x));
}

double GammaLn(double x) {
    if (IsNan(x)) return x;
    // Includes -INF: every double beyond 2^52 in magnitude is an integer.
    if (IsPole(x)) return -INF;
    if (x > LnGammaOverflow) return INF;
    if (x >= StirlingGammaThreshold) return static_cast<double>(StirlingLnGamma(x));
    if (x < -StirlingLnThreshold) {
        const double ax = -x;
        return static_cast<double>(detail::LnPiL - std::log(std::fabs(ReflectionFactor(ax))) - StirlingLnGamma(ax));
    }
    return static_cast<double>(LnGammaByShift(x));
}

}  // namespace Tesmora

// Special functions beneath the distribution functions: the regularized incomplete gamma and
// beta ratios with their series and continued fractions, the error function and its inverse,
// the normal tails and quantile.
// Private to the probabilities unit; declared here so the unit's sources and its tests share
// them.
#pragma once

#include "Tails.h"

namespace Tesmora::detail {

// Series for the lower ratio, for x < a + 1: returns P(a, x).
double GammaSeries(double a, double x);
// Modified Lentz continued fraction for the upper ratio, for x ≥ a + 1: returns Q(a, x).
double GammaContFrac(double a, double x);
// P(a, x): 0 when a ≤ 0, x < 0 or x = 0.
double GammaIncomplete(double a, double x);
// P(a, x) and Q(a, x) = 1 − P(a, x), the one the method delivers directly kept exact; also
// returns the prefactor x^a·e^-x/Γ(a) (the derivative of P with respect to ln x) when asked.
TTailPair GammaRatios(double a, double x, double* Prefactor = nullptr);

// Continued fraction of the incomplete beta ratio (without its prefactor), by forward recurrence.
double BetaContFrac(double a, double b, double x);
// The same with the complement y = 1 − x supplied (used for the first denominator).
double BetaContFracPair(double a, double b, double x, double y);
// I_x(a, b); 0 unless a > 0, b > 0 and 0 ≤ x ≤ 1.
double BetaIncomplete(double x, double a, double b);
// I_x(a, b) and 1 − I_x(a, b) for x with its complement y = 1 − x given separately (so that
// callers holding x/(1+r), r/(1+r) keep both to full relative precision). Also returns the
// prefactor x^a·y^b/B(a, b) (the derivative with respect to ln(x/y)) when asked.
TTailPair BetaRatios(double x, double y, double a, double b, double* Prefactor = nullptr);

// erf and erfc (the C library's, within a few units in the last place).
double Erf(double x);
double Erfc(double x);
// Φ(u) and 1 − Φ(u) of the standard normal, the small one computed directly (a few units in
// the last place, the lower tail down to the subnormal range).
TTailPair NormalTails(double u);
// Standard normal density at u with the square taken exactly.
double NormalDensity(double u);

// The logarithms of the pairs above, {ln P(X ≤ x), ln P(X > x)}, finite where the tail
// underflows: each small tail from the logarithm of its prefactor plus that of its series or
// fraction, the other side as ln(1 − e^l).
TTailPair NormalLogTails(double u);
TTailPair GammaLogRatios(double a, double x);
TTailPair BetaLogRatios(double x, double y, double a, double b);

// Inverse error function on [−1, 1]; ±1 give ±1.797693134862315e308. Raises for |y| > 1.
double ErfInv(double y);
// The x > 0 with erfc(x) = c, for 0 < c ≤ 1 (full relative precision down to the smallest c).
double ErfcInvTail(double c);
// Standard normal quantile for 0 < p < 1 (AS 241; ±INF at 0 and 1, NaN outside).
double NormalQuantile(double p);

// The literal L of the unit: the unbounded quantiles of StudentCDFInv and ErfInv.
inline constexpr double LargeQuantile = 1.797693134862315e308;

}  // namespace Tesmora::detail

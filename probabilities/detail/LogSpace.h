// Log-space building blocks of the distribution functions.
//
// Every density and every incomplete-function prefactor of the unit is a product of powers and
// gamma functions whose logarithm is a sum of large terms that nearly cancel (x^a·e^-x/Γ(a+1)
// near x = a, for instance). Written naively as Exp(a·Ln x − x − lnΓ(a+1)) the cancellation
// costs about log10(a) digits. The functions here follow C. Loader, "Fast and accurate
// computation of binomial probabilities" (2000): the Stirling-series remainder of lnΓ and the
// deviance term bd0 are computed separately, so the large parts cancel analytically and the
// result keeps full relative precision for small and large parameters alike.
//
// All of them are pure; arguments outside their stated domains give NaN or 0 as noted.
#pragma once

namespace Tesmora::detail {

// ln Γ(x) for x > 0 (the C library's reentrant lgamma; a few ulp over the positive axis).
double LogGamma(double x);

// Stirling remainder: ln Γ(n+1) − [(n+½)·ln n − n + ln √(2π)], n > 0 (non-integer n allowed).
double StirlingError(double n);

// Deviance term x·ln(x/np) + np − x ≥ 0, computed without cancellation when x ≈ np.
double Bd0(double x, double np);

// x^k·e^-λ / Γ(k+1) for real k ≥ 0, λ ≥ 0 (the Poisson probability at a real "count" k).
double PoissonTerm(double k, double lambda);

// Γ(n+1)/(Γ(k+1)·Γ(n−k+1)) · p^k · q^(n−k) for real 0 ≤ k ≤ n, with q = 1 − p supplied by the
// caller so that it can carry more precision than 1 − p would.
double BinomialTerm(double k, double n, double p, double q);

// Γ(a+b+1)/(Γ(a+1)·Γ(b+1)) · x^a · y^b for real a, b ≥ 0 and y = 1 − x, with a and b taken
// apart (their sum may round without harm). Of x and y the smaller is taken as exact and the
// larger as its complement rounded: their sum's deviation from 1 is removed to first order.
double BinomialTermAB(double a, double b, double x, double y);
// The same split for many points with one pair of shapes a, b > 0: the part that depends on the
// shapes only, and the rest for 0 < x, y (with the constant of a, b).
double BinomialTermABConstant(double a, double b);
double BinomialTermABCore(double a, double b, double Constant, double x, double y);
// BinomialTermAB with the shape-only part remembered (per thread) for the last pair of shapes.
double BinomialTermABCached(double a, double b, double x, double y);

// ln B(a, b), a, b > 0, accurate also when one or both arguments are large.
double LogBeta(double a, double b);

// x^a·e^-x / Γ(a): the prefactor of the incomplete gamma ratios, and also x·density of the
// standard gamma distribution at x (so it is the derivative of P(a, x) with respect to ln x).
double GammaPrefactor(double a, double x);

// x^a·y^b / B(a, b) with y = 1 − x supplied by the caller: the prefactor of the incomplete beta
// ratio, and x·y·density of the beta distribution (the derivative of I_x(a, b) with respect to
// the log-odds ln(x/y)).
double BetaPrefactor(double x, double y, double a, double b);

// Logarithms of BinomialTermAB, GammaPrefactor and BetaPrefactor, finite where those underflow.
double LogBinomialTermAB(double a, double b, double x, double y);
double LogGammaPrefactor(double a, double x);
double LogBetaPrefactor(double x, double y, double a, double b);

}  // namespace Tesmora::detail

// Probabilities: density, distribution and quantile functions of the common distributions.
//
// Parametrizations:
//   Normal(μ, σ); Gamma(shape a, scale b), density x^(a−1)·e^(−x/b)/(Γ(a)·b^a); Beta(a, b) on
//   [0, 1]; Weibull(a, b) with CDF 1 − exp(−a·x^b) (a multiplies x^b, it is not a scale);
//   chi-square(ν) = Gamma(ν/2, 2); Student t(ν); F(ν1 numerator, ν2 denominator);
//   Binomial(n, p); Hypergeometric(population M with K successes, sample N, x successes);
//   Poisson(λ); negative binomial(R, P) counting failures before the R-th success.
//
// Rules: a parameter out of its domain gives NAN, never an exception. The only errors are
// "Failed to converge!" from a quantile search that does not settle within 100 iterations
// (GammaCDFInv, BetaCDFInv and through them ChiSquareCDFInv, StudentCDFInv, FCDFInv) and the
// complex-input messages of the vector overloads. All functions are pure and reentrant.
//
// Vector overloads take the input vector, the scalar parameters, and the result vector, which
// is sized like the input (complex flag, then length) and may be the input itself.
#pragma once

#include <tesmora/Math387.h>
#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

// ------------------------------------------------------------------ scalar functions

/// Normal(Mu, Sigma) distribution function at x.
/// A NaN argument gives NAN.
double NormalCDF(double x, double Mu, double Sigma);
/// Normal(Mu, Sigma) quantile of p.
/// A NaN argument gives NAN.
double NormalCDFInv(double p, double Mu, double Sigma);
/// Student t(Nu) distribution function at x.
/// A NaN argument gives NAN.
double StudentCDF(double x, int Nu);
/// Student t(Nu) quantile of p; raises "Failed to converge!" when its search does not settle.
/// A NaN argument gives NAN.
double StudentCDFInv(double p, int Nu);
/// Chi-square(Nu) distribution function at x.
/// A NaN argument gives NAN.
double ChiSquareCDF(double x, int Nu);
/// Chi-square(Nu) quantile of p; raises "Failed to converge!" when its search does not settle.
/// A NaN argument gives NAN.
double ChiSquareCDFInv(double p, int Nu);
/// F(Nu1, Nu2) distribution function at x.
/// A NaN argument gives NAN.
double FCDF(double x, int Nu1, int Nu2);
/// F(Nu1, Nu2) quantile of p; raises "Failed to converge!" when its search does not settle.
/// A NaN argument gives NAN.
double FCDFInv(double p, int Nu1, int Nu2);
/// Gamma(shape a, scale b) density at x.
/// A NaN argument gives NAN.
double GammaPDF(double x, double a, double b);
/// Gamma(shape a, scale b) distribution function at x.
/// A NaN argument gives NAN.
double GammaCDF(double x, double a, double b);
/// Gamma(shape a, scale b) quantile of p; raises "Failed to converge!" when its search does not settle.
/// A NaN argument gives NAN.
double GammaCDFInv(double p, double a, double b);
/// Beta(a, b) density at x.
/// A NaN argument gives NAN.
double BetaPDF(double x, double a, double b);
/// Beta(a, b) density at a complex x.
/// A NaN argument gives NAN.
TCplx BetaPDF(const TCplx& x, double a, double b);
/// Beta(a, b) distribution function at x.
/// A NaN argument gives NAN.
double BetaCDF(double x, double a, double b);
/// Beta(a, b) quantile of p; raises "Failed to converge!" when its search does not settle.
/// A NaN argument gives NAN.
double BetaCDFInv(double p, double a, double b);
/// Weibull(a, b) density at x (CDF 1 - exp(-a·x^b)).
/// A NaN argument gives NAN.
double WeibullPDF(double x, double a, double b);
/// Weibull(a, b) quantile of p.
/// A NaN argument gives NAN.
double WeibullCDFInv(double p, double a, double b);
/// Binomial(n, p) distribution function at x (x truncated to an integer).
/// A NaN argument gives NAN.
double BinomCDF(double x, int n, double p);
/// Hypergeometric probability of x successes in a sample of N from M with K successes.
/// A NaN argument gives NAN.
double HypGeometricPDF(double x, int M, int K, int N);
/// Hypergeometric(M, K, N) quantile of p.
/// A NaN argument gives NAN.
double HypGeometricCDFInv(double p, int M, int K, int N);
/// Smallest integer x ≥ 0 with Poisson CDF(x; λ) ≥ p (+INF for p = 1).
/// A NaN argument gives NAN.
double PoissonCDFInv(double p, double Lambda);
/// Smallest integer x ≥ 0 with negative binomial CDF(x; R, P) ≥ p (+INF for p = 1 and P < 1).
/// A NaN argument gives NAN.
double NegBinomCDFInv(double p, int R, double P);

// ------------------------------------------------------------------ upper tails

/// \<Family\>CCDF(x, ...) = P(X > x), computed from the upper tail itself (never as 1 − CDF), so
/// that it keeps its relative precision down to about 1e-300 where the CDF rounds to 1.
/// \<Family\>CCDFInv(q, ...) is the x whose upper tail is q, found by a search on the upper tail;
/// for the discrete families the smallest integer x ≥ 0 with P(X > x) ≤ q. Same parameters and
/// domain rules as the lower-tail functions (out-of-domain parameters give NAN).
/// A NaN argument gives NAN.
///@{
double NormalCCDF(double x, double Mu, double Sigma);
double NormalCCDFInv(double q, double Mu, double Sigma);
double StudentCCDF(double x, int Nu);
double StudentCCDFInv(double q, int Nu);
double ChiSquareCCDF(double x, int Nu);
double ChiSquareCCDFInv(double q, int Nu);
double FCCDF(double x, int Nu1, int Nu2);
double FCCDFInv(double q, int Nu1, int Nu2);
double GammaCCDF(double x, double a, double b);
double GammaCCDFInv(double q, double a, double b);
double BetaCCDF(double x, double a, double b);
double BetaCCDFInv(double q, double a, double b);
///@}
/// P(X > x) = e^(−a·x^b).
/// A NaN argument gives NAN.
///@{
double WeibullCCDF(double x, double a, double b);
double WeibullCCDFInv(double q, double a, double b);
///@}
/// x is truncated as in BinomCDF, and x > n gives NAN as there.
/// A NaN argument gives NAN.
///@{
double BinomCCDF(double x, int n, double p);
double BinomCCDFInv(double q, int n, double p);
///@}
/// 0 from the top of the support min(N, K) on, 1 below 0.
/// A NaN argument gives NAN.
///@{
double HypGeometricCCDF(double x, int M, int K, int N);
double HypGeometricCCDFInv(double q, int M, int K, int N);
double PoissonCCDF(double x, double Lambda);
///@}
/// +INF for q = 0 (λ > 0), as PoissonCDFInv at p = 1.
/// A NaN argument gives NAN.
///@{
double PoissonCCDFInv(double q, double Lambda);
double NegBinomCCDF(double x, int R, double P);
double NegBinomCCDFInv(double q, int R, double P);
///@}

// ------------------------------------------------------------------ log probabilities

/// ln P(X ≤ x) of the normal distribution, finite far beyond where the probability underflows
/// (NormalLogCDF(−40, 0, 1) ≈ −804.608).
/// x: point; Mu: mean; Sigma: standard deviation (> 0, otherwise NAN).
/// Raises nothing. Accuracy: a few units of 1e-16 relative.
/// A NaN argument gives NAN.
double NormalLogCDF(double x, double Mu, double Sigma);
/// ln P(X > x) of the normal distribution; parameters and accuracy as NormalLogCDF.
/// A NaN argument gives NAN.
double NormalLogCCDF(double x, double Mu, double Sigma);
/// ln P(T ≤ x) of Student's t with Nu degrees of freedom (Nu ≥ 1, otherwise NAN).
/// Raises nothing. Accuracy: about 1e-13 relative down to tails of e^-10000.
/// A NaN argument gives NAN.
double StudentLogCDF(double x, int Nu);
/// ln P(T > x) of Student's t; as StudentLogCDF.
/// A NaN argument gives NAN.
double StudentLogCCDF(double x, int Nu);
/// ln P(X ≤ x) of the chi-square distribution with Nu degrees of freedom (Nu ≥ 1, otherwise NAN).
/// Raises nothing. Accuracy: about 1e-13 relative, tails included.
/// A NaN argument gives NAN.
double ChiSquareLogCDF(double x, int Nu);
/// ln P(X > x) of the chi-square distribution; as ChiSquareLogCDF.
/// A NaN argument gives NAN.
double ChiSquareLogCCDF(double x, int Nu);
/// ln P(X ≤ x) of F(Nu1, Nu2) (both ≥ 1, otherwise NAN). Raises nothing. Accuracy: about 1e-13
/// relative, tails included.
/// A NaN argument gives NAN.
double FLogCDF(double x, int Nu1, int Nu2);
/// ln P(X > x) of F(Nu1, Nu2); as FLogCDF.
/// A NaN argument gives NAN.
double FLogCCDF(double x, int Nu1, int Nu2);
/// ln P(X ≤ x) of the gamma distribution with shape a and scale b (both > 0, otherwise NAN).
/// Raises nothing. Accuracy: about 1e-13 relative, tails included.
/// A NaN argument gives NAN.
double GammaLogCDF(double x, double a, double b);
/// ln P(X > x) of the gamma distribution; as GammaLogCDF.
/// A NaN argument gives NAN.
double GammaLogCCDF(double x, double a, double b);
/// ln P(X ≤ x) of the beta distribution with shapes a, b (both > 0, otherwise NAN).
/// Raises nothing. Accuracy: about 1e-13 relative, tails included.
/// A NaN argument gives NAN.
double BetaLogCDF(double x, double a, double b);
/// ln P(X > x) of the beta distribution; as BetaLogCDF.
/// A NaN argument gives NAN.
double BetaLogCCDF(double x, double a, double b);

/// Overloads with complex parameters (the complex-data fits). For parameters whose imaginary
/// parts are 0 they return the real function's result (imaginary part 0).
/// Gamma quantile with a complex scale: b times the quantile of scale 1 (the gamma family scales
/// linearly in b).
/// A NaN argument gives NAN.
TCplx GammaCDFInv(double p, double a, const TCplx& b);
/// Mu + Sigma·z with z the standard normal quantile of p.
/// A NaN argument gives NAN.
TCplx NormalCDFInv(double p, const TCplx& Mu, const TCplx& Sigma);
/// The Poisson quantile at the real part of Lambda (a count has no imaginary part).
/// A NaN argument gives NAN.
double PoissonCDFInv(double p, const TCplx& Lambda);

// ------------------------------------------------------------------ vector overloads

/// Real X: BetaPDF(X[i], a, b); complex X: the complex BetaPDF, Res complex.
/// A NaN argument gives NAN.
///@{
void BetaPDF(const TVec& X, double a, double b, TVec& Res);
void GammaPDF(const TVec& X, double a, double b, TVec& Res);  ///< raises " X.Complex = true "
void WeibullPDF(const TVec& X, double a, double b, TVec& Res);  ///< raises " X.Complex = true "
void WeibullCDFInv(const TVec& P, double a, double b, TVec& Res);  ///< raises " P.Complex = true "
void HypGeometricCDFInv(const TVec& P, int M, int K, int N, TVec& Res);  ///< raises " P.Complex = true "
void NormalCDFInv(const TVec& Y, double Mu, double Sigma, TVec& Res);  ///< raises " Y.Complex = true "
///@}
/// F quantile at p for each pair of real-valued degrees of freedom (Nu1[i], Nu2[i]); Res takes
/// Nu1's length. Raises " Nu1.Complex = true " / " Nu2.Complex = true " for complex dof and
/// "Nu1.Length <> Nu2.Length" when the lengths differ.
/// A NaN argument gives NAN.
void FCDFInv(double p, const TVec& Nu1, const TVec& Nu2, TVec& Res);

}  // namespace Tesmora

TESMORA_EXPORT_END

// Distribution moments: mean and variance from the parameters of nineteen distributions, and
// of seven in complex arithmetic.
//
// Method: the closed forms of N. L. Johnson, S. Kotz, N. Balakrishnan, Continuous Univariate
// Distributions (1994-95) and Univariate Discrete Distributions (2005), in the parametrizations
// of the probability functions (Gamma shape/scale, Weibull with CDF 1 − exp(−a·x^b), geometric
// and negative binomial counting failures, Maxwell with a = 1/σ²). Products of integer
// parameters are formed in doubles, so large counts neither overflow nor wrap.
//
// Validity tests are written as "parameter inside its range" so that a NaN parameter fails
// them and gives NAN outputs.
//
// Extreme valid parameters. The forms are arranged so that an intermediate sum or product
// leaves the double range only when the moment itself does: the beta moments from the ratios
// A/s and B/s (with the halves of A and B when s = A + B overflows); the Maxwell mean with
// 1/√a; the Pareto, Rayleigh and uniform moments with the ratio or the half taken first; the
// Weibull moments through logarithms, a^(−kc)·Γ(1 + kc) = exp(−kc·ln a + ln Γ(1 + kc)), when
// one factor overflows or underflows (a^(−1/b) → 0 while Γ(1 + 1/b) → ∞ for small b). The
// hypergeometric variance is 0 when the draw is certain (N = 0 or M, K = 0 or M), which the
// closed form reads as 0/0 for M ≤ 1. A NaN that an invalid operation still makes (Pareto at
// a = 1 with b = 0, the uniform mean of −∞ and ∞) is the library's positive NAN.
//
// Accuracy: a few ulp, except MVWeibull's variance for large shapes b, where
// Γ(1 + 2/b) − Γ(1 + 1/b)² cancels (relative error about 1e-16·b²), its log-space branch (relative
// error about 1e-16 times the logarithm of the moment), and MVPareto near a = 1, 2.
#include <cmath>

#include <tesmora/Statistics.h>
#include "detail/PositiveNaN.h"

namespace Tesmora {

namespace {

void Invalid(double& Mean, double& Variance) { Mean = Variance = NAN; }
void Invalid(TCplx& Mean, TCplx& Variance) { Mean = Variance = CNAN; }
TCplx Real(double x) { return TCplx{x, 0}; }
TCplx PositiveNaN(const TCplx& Z) { return {detail::PositiveNaN(Z.Re), detail::PositiveNaN(Z.Im)}; }
bool Finite(const TCplx& Z) { return std::isfinite(Z.Re) && std::isfinite(Z.Im); }

// x/2 + y/2 where x + y overflows, else (x + y)/2.
double HalfSum(double x, double y) {
    const double s = x + y;
    return std::isinf(s) && std::isfinite(x) && std::isfinite(y) ? x / 2 + y / 2 : s / 2;
}

}  // namespace

void MVBeta(double A, double B, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(A > 0 && B > 0)) return Invalid(Mean, Variance);
    const double s = A + B;
    if (std::isfinite(s)) {
        // A·B/(s²(s + 1)) as (A/s)·(B/s)/(s + 1): neither A·B nor s² can overflow or underflow.
        Mean = A / s;
        Variance = Mean * (B / s) / (s + 1);
    } else {
        // s + 1 = 2(h + 1/2) with h = A/2 + B/2.
        const double h = A / 2 + B / 2;
        Mean = (A / 2) / h;
        Variance = detail::PositiveNaN(Mean * ((B / 2) / h) / (h + 0.5) / 2);
        Mean = detail::PositiveNaN(Mean);
    }
}

void MVBinom(int N, double p, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(p >= 0 && p <= 1 && N >= 0)) return Invalid(Mean, Variance);
    Mean = N * p;
    Variance = N * p * (1 - p);
}

void MVCauchy(double, double, double& Mean, double& Variance) { Invalid(Mean, Variance); }

void MVChiSquare(int Nu, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(Nu > 0)) return Invalid(Mean, Variance);
    MVGamma(Nu / 2.0, 2, Mean, Variance);
}

void MVExponent(double mu, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(mu > 0)) return Invalid(Mean, Variance);
    Mean = mu;
    Variance = mu * mu;
}

void MVF(int ANu1, int ANu2, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (ANu1 < 1 || ANu2 < 1) return Invalid(Mean, Variance);
    const double nu1 = ANu1, nu2 = ANu2;
    Mean = ANu2 < 3 ? NAN : nu2 / (nu2 - 2);
    Variance = ANu2 > 4 ? 2 * Mean * Mean * (nu1 + nu2 - 2) / (nu1 * (nu2 - 4)) : NAN;
}

void MVGamma(double A, double B, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(A > 0 && B > 0)) return Invalid(Mean, Variance);
    Mean = A * B;
    Variance = Mean * B;
}

void MVGeometric(double p, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(p > 0 && p <= 1)) return Invalid(Mean, Variance);
    Mean = (1 - p) / p;
    Variance = Mean / p;
}

void MVHypGeometric(int M, int K, int N, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(M >= 0 && K >= 0 && N >= 0 && N <= M && K <= M)) return Invalid(Mean, Variance);
    const double m = M, k = K, n = N;
    // Nothing or everything drawn, or no successes or failures to draw: the count is certain.
    if (N == 0 || N == M || K == 0 || K == M) {
        Mean = M == 0 ? 0 : k * n / m;
        Variance = 0;
        return;
    }
    Mean = k * n / m;
    Variance = k * n * (m - k) * (m - n) / (m * m * (m - 1));
}

void MVMaxwell(double a, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(a > 0)) return Invalid(Mean, Variance);
    Mean = 4 * INVSQRT2PI / std::sqrt(a);  // √(1/a) would overflow for a subnormal a
    Variance = (3 - 16 * INVTWOPI) / a;
}

void MVNegBinom(int R, double p, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(p >= 0 && p <= 1 && R > 0)) return Invalid(Mean, Variance);
    Mean = R * (1 - p) / p;
    Variance = Mean / p;
}

void MVNormal(double mu, double sigma, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(sigma > 0)) return Invalid(Mean, Variance);
    Mean = mu;
    Variance = sigma * sigma;
}

void MVPareto(double a, double b, double& Mean, double& Variance) {
    // The ratios first: a·b and a·b² overflow for large a and b whose moments are representable.
    const double r = b / (a - 1);
    Mean = detail::PositiveNaN(b * (a / (a - 1)));
    Variance = detail::PositiveNaN(r * r * (a / (a - 2)));
}

void MVPoisson(double lambda, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(lambda > 0)) return Invalid(Mean, Variance);
    Mean = Variance = lambda;
}

void MVRayleigh(double b, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(b > 0)) return Invalid(Mean, Variance);
    Mean = b * (SQRT2PI / 2);
    Variance = b * (b * (2 - PIDIV2));
}

void MVStudent(int v, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (v <= 1) return Invalid(Mean, Variance);
    Mean = 0;
    Variance = v == 2 ? NAN : v / (v - 2.0);
}

void MVUniform(double a, double b, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(a < b)) return Invalid(Mean, Variance);
    Mean = detail::PositiveNaN(HalfSum(a, b));
    const double d = b - a, square = d * d;
    Variance = std::isinf(square) ? d * (d / 12) : square / 12;
}

void MVUniformD(int N, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(N > 0)) return Invalid(Mean, Variance);
    const double n = N;
    Mean = (n + 1) / 2;
    Variance = (n * n - 1) / 12;
}

namespace {

// ln(a^(−k)·Γ(1 + k)) for k = Multiple·c, the logarithm of the Weibull raw moment of order
// Multiple. Where ln Γ itself would overflow (k beyond 1e300) Stirling's series, whose next
// term 1/(12k) is below any rounding there, written so that k = 2c may exceed the doubles.
double LogWeibullMoment(double LogA, double c, double Multiple) {
    const double k = Multiple * c;
    if (k < 1e300) return -k * LogA + GammaLn(1 + k);
    return Multiple * (c * (std::log(Multiple) + std::log(c) - 1 - LogA)) +
           0.5 * (std::log(2 * PI * Multiple) + std::log(c));
}

}  // namespace

void MVWeibull(double a, double b, double& Mean, double& Variance) {
    Mean = Variance = 0;
    if (!(a > 0 && b > 0)) return Invalid(Mean, Variance);
    const double c = 1 / b;
    const double m1 = std::pow(a, -c) * Gamma(1 + c);
    const double m2 = std::pow(a, -2 * c) * Gamma(1 + 2 * c);
    if (std::isnormal(m1) && std::isnormal(m2)) {
        Mean = m1;
        Variance = m2 - m1 * m1;
        return;
    }
    // A factor left the double range (small b, or a far from 1): logarithms of the raw moments,
    // and the variance as m₂·(1 − m₁²/m₂), where m₁²/m₂ ≤ 1 as Γ is log-convex.
    const double logA = std::log(a);
    const double l1 = LogWeibullMoment(logA, c, 1), l2 = LogWeibullMoment(logA, c, 2);
    const double second = std::exp(l2);
    Mean = std::isnormal(m1) ? m1 : detail::PositiveNaN(std::exp(l1));
    Variance = detail::PositiveNaN(second == 0 || std::isinf(second) ? second : second * -std::expm1(2 * l1 - l2));
}

// ---------------------------------------------------------------- complex parameters

void MVBeta(const TCplx& A, const TCplx& B, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(A.Re > 0 && B.Re > 0)) return Invalid(Mean, Variance);
    const TCplx s = A + B;
    if (Finite(s)) {
        Mean = A / s;
        Variance = PositiveNaN(Mean * (B / s) / (s + C_ONE));
        Mean = PositiveNaN(Mean);
        return;
    }
    // As the real form: the halves of A and B, s + 1 = 2(h + 1/2).
    const TCplx half = Real(0.5);
    const TCplx h = half * A + half * B;
    Mean = half * A / h;
    Variance = PositiveNaN(Mean * (half * B / h) / (h + half) / Real(2));
    Mean = PositiveNaN(Mean);
}

void MVExponent(const TCplx& mu, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(mu.Re > 0)) return Invalid(Mean, Variance);
    Mean = mu;
    Variance = mu * mu;
}

void MVGamma(const TCplx& A, const TCplx& B, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(A.Re > 0 && B.Re > 0)) return Invalid(Mean, Variance);
    Mean = A * B;
    Variance = Mean * B;
}

void MVNormal(const TCplx& mu, const TCplx& sigma, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(sigma.Re > 0)) return Invalid(Mean, Variance);
    Mean = mu;
    Variance = sigma * sigma;
}

void MVPoisson(const TCplx& lambda, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(lambda.Re > 0)) return Invalid(Mean, Variance);
    Mean = Variance = lambda;
}

void MVUniform(const TCplx& a, const TCplx& b, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(a.Re < b.Re)) return Invalid(Mean, Variance);
    // Part by part, as (0.5 + 0i)·(a + b) for finite parts without its 0·∞ at infinite ones.
    Mean = PositiveNaN(TCplx{HalfSum(a.Re, b.Re), HalfSum(a.Im, b.Im)});
    const TCplx d = b - a, square = d * d;
    Variance = PositiveNaN(Finite(square) ? square / Real(12) : d * (d / Real(12)));
}

void MVWeibull(const TCplx& a, const TCplx& b, TCplx& Mean, TCplx& Variance) {
    Mean = Variance = C_ZERO;
    if (!(a.Re > 0 && b.Re > 0)) return Invalid(Mean, Variance);
    const TCplx c = C_ONE / b;
    Mean = Power(a, -c) * Gamma(C_ONE + c);
    Variance = PositiveNaN(Power(a, Real(-2) * c) * Gamma(C_ONE + Real(2) * c) - Mean * Mean);
    Mean = PositiveNaN(Mean);
}

}  // namespace Tesmora

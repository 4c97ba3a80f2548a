// Complex scalar functions: sign change, logarithm, exponential, square root, power, gamma,
// division, equality and the quadrant sort order.
//
// Method.
//   Ln, Exp and CSqrt use the C library's complex functions (principal branches, the
//   logarithm's imaginary part in (-pi, pi]); they scale internally, so |Z| near the overflow
//   threshold, tiny parts and |Z| near 1 (ln |Z| ~ 0) keep full accuracy.
//   Power(Z, W) = Exp(W Ln Z), with 0^W defined separately (0 for Re W > 0, 1 for W = 0).
//   Gamma(Z): for Re z >= 1/2 the argument is shifted up until |z| >= 16 (Gamma(z) =
//   Gamma(z + n) / (z (z + 1) ... (z + n - 1))) and Stirling's series for ln Gamma with ten
//   terms is applied; for Re z < 1/2 the reflection Gamma(z) = pi / (sin(pi z) Gamma(1 - z)),
//   with ln sin(pi z) from an exactly reduced argument (and from its asymptotic form once
//   |Im z| >= 10, where sin(pi z) itself would overflow). Everything is summed as a logarithm
//   in long double and exponentiated once, so results far beyond the double range on the way
//   (large |Im z| makes |Gamma| tiny, large Re z makes it huge) come out right. A real Z
//   goes to the real Gamma, so the imaginary part is exactly 0 and the poles give infinities.
//   nspzDiv: Smith's algorithm, with Stewart's guard for a ratio that underflows to 0.
//
// Accuracy: Gamma(Z) is within a few 1e-16 relative of 30-digit values for moderate |Z|
// (tested up to |Z| ~ 200); the phase is a long double of size ~|Im z| ln |z|, so the relative
// error grows like 1e-19 |Im z| ln |z| for very large imaginary parts.
//
// References: R. L. Smith, Algorithm 116: Complex division, CACM 5 (1962) 435;
// G. W. Stewart, A note on complex division, ACM TOMS 11 (1985) 238;
// M. Abramowitz, I. A. Stegun, Handbook of Mathematical Functions, 6.1.17, 6.1.40.
#include <cmath>
#include <complex>

#include <tesmora/Math387.h>
#include "detail/Stirling.h"

namespace Tesmora {

namespace {

using CplxL = std::complex<long double>;

std::complex<double> ToStd(const TCplx& Z) { return {Z.Re, Z.Im}; }
TCplx FromStd(const std::complex<double>& z) { return {z.real(), z.imag()}; }

// ln Gamma(z) for Re z >= 1/2, on some branch of the logarithm (only its exponential is used).
CplxL LnGammaRightHalf(CplxL z) {
    // Each step raises Re z by 1 from at least 1/2, so at most 16 steps; the factors are below
    // 16 in modulus and their product cannot overflow.
    CplxL product = 1;
    while (std::norm(z) < 256) {
        product *= z;
        z += 1.0L;
    }
    const CplxL y = 1.0L / z;
    const CplxL series = y * detail::Polynomial(detail::StirlingLnSeries, y * y);
    return (z - 0.5L) * std::log(z) - z + detail::LnSqrt2PiL + series - std::log(product);
}

// ln sin(pi (a + i b)) for b > 0, on some branch.
CplxL LnSinPi(long double a, long double b) {
    const long double a2 = std::fmod(a, 2.0L);  // exact; sin(pi z) has period 2
    if (b >= 10) {
        // sin(pi z) = (i/2) e^(-i pi z) (1 - e^(2 i pi z)), and |e^(2 i pi z)| = e^(-2 pi b) < 1e-27
        // vanishes against 1 in long double.
        return {-detail::Ln2L + detail::PiL * b, detail::PiL * (0.5L - a2)};
    }
    // a2 = n + r with |r| <= 1/2 exactly; sin(pi (n + w)) = (-1)^n sin(pi w).
    const long double n = std::nearbyint(a2);
    const long double r = a2 - n;
    const long double sign = std::fmod(n, 2.0L) == 0 ? 1.0L : -1.0L;
    const CplxL s(sign * std::sin(detail::PiL * r) * std::cosh(detail::PiL * b),
                  sign * std::cos(detail::PiL * r) * std::sinh(detail::PiL * b));
    return std::log(s);
}

// Quadrant number of the sort order: (+,+) 3, (+,-) 2, (-,+) 4, (-,-) 1.
int Quadrant(const TCplx& Z) {
    if (Z.Re >= 0) return Z.Im >= 0 ? 3 : 2;
    return Z.Im >= 0 ? 4 : 1;
}

}  // namespace

TCplx Sign(const TCplx& Z) { return TCplx{-Z.Re, -Z.Im}; }

TCplx Ln(const TCplx& Z) { return FromStd(std::log(ToStd(Z))); }

TCplx Exp(const TCplx& Z) { return FromStd(std::exp(ToStd(Z))); }

TCplx CSqrt(const TCplx& Z) { return FromStd(std::sqrt(ToStd(Z))); }

TCplx Power(const TCplx& Z, const TCplx& W) {
    if (Z.Re == 0 && Z.Im == 0) {
        // Ln 0 = -INF would turn every case into NaN; take the limits instead.
        if (W.Re > 0) return C_ZERO;
        if (W.Re == 0 && W.Im == 0) return C_ONE;
        if (W.Im == 0 && W.Re < 0) return TCplx{INF, 0.0};
        return CNAN;
    }
    return Exp(nspzMpy(W, Ln(Z)));
}

TCplx Gamma(const TCplx& Z) {
    if (IsNan(Z.Re) || IsNan(Z.Im)) return CNAN;
    if (Z.Im == 0) return TCplx{Gamma(Z.Re), 0.0};
    if (IsInf(Z.Im)) return C_ZERO;  // |Gamma(x + iy)| ~ |y|^(x-1/2) e^(-pi |y| / 2)
    if (IsInf(Z.Re)) return Z.Re > 0 ? CINF : CNAN;

    // Gamma(conj z) = conj Gamma(z): work with Im z > 0.
    const long double a = Z.Re;
    const long double b = std::fabs(Z.Im);
    CplxL lnGamma;
    if (a >= 0.5L)
        lnGamma = LnGammaRightHalf(CplxL(a, b));
    else
        lnGamma = detail::LnPiL - LnSinPi(a, b) - LnGammaRightHalf(CplxL(1 - a, -b));

    const long double modulus = std::exp(lnGamma.real());
    const double re = static_cast<double>(modulus * std::cos(lnGamma.imag()));
    const double im = static_cast<double>(modulus * std::sin(lnGamma.imag()));
    return TCplx{re, Z.Im < 0 ? -im : im};
}

TCplx CplxDivReal(const TCplx& Z, double x) {
    const double reciprocal = 1.0 / x;
    return TCplx{Z.Re * reciprocal, Z.Im * reciprocal};
}

bool CplxEqual(const TCplx& Z, const TCplx& W) { return Z.Re == W.Re && Z.Im == W.Im; }

bool CplxLess(const TCplx& Z, const TCplx& W) {
    const int qz = Quadrant(Z);
    const int qw = Quadrant(W);
    if (qz != qw) return qz < qw;
    return qz <= 2 ? Z.Re < W.Re : Z.Re > W.Re;
}

bool CplxGreater(const TCplx& Z, const TCplx& W) {
    const int qz = Quadrant(Z);
    const int qw = Quadrant(W);
    if (qz != qw) return qz > qw;
    return qz <= 2 ? Z.Re > W.Re : Z.Re < W.Re;
}

TCplx nspzDiv(TCplx A, TCplx B) {
    if (B.Re == 0 && B.Im == 0) return TCplx{A.Re / B.Re, A.Im / B.Re};  // ±INF, or NaN for 0/0
    if (std::fabs(B.Re) >= std::fabs(B.Im)) {
        const double r = B.Im / B.Re;
        const double den = B.Re + B.Im * r;
        if (r != 0) return TCplx{(A.Re + A.Im * r) / den, (A.Im - A.Re * r) / den};
        // r underflowed (or B is real): multiplying by it would lose the B.Im terms entirely.
        return TCplx{(A.Re + B.Im * (A.Im / B.Re)) / den, (A.Im - B.Im * (A.Re / B.Re)) / den};
    }
    const double r = B.Re / B.Im;
    const double den = B.Im + B.Re * r;
    if (r != 0) return TCplx{(A.Re * r + A.Im) / den, (A.Im * r - A.Re) / den};
    return TCplx{(B.Re * (A.Re / B.Im) + A.Im) / den, (B.Re * (A.Im / B.Im) - A.Re) / den};
}

}  // namespace Tesmora

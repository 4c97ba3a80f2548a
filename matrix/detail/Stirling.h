// Extended-precision constants and Stirling's series for ln Gamma, shared by the real and the
// complex gamma functions.
//
// The gamma code works in long double (64-bit mantissa on x86-64) so that the running
// products, the polynomial evaluations and the exponentials lose nothing visible once the
// result is rounded to double. Coefficients and constants have 25 significant digits; they
// are produced by scripts/refdata/gamma_coefficients.py.
#pragma once

#include <cstddef>

namespace Tesmora::detail {

inline constexpr long double PiL = 3.141592653589793238462643L;
inline constexpr long double Ln2L = 6.931471805599453094172321e-1L;
inline constexpr long double LnPiL = 1.144729885849400174143427L;
inline constexpr long double LnSqrt2PiL = 9.189385332046727417803297e-1L;
inline constexpr long double Sqrt2PiL = 2.506628274631000502415765L;

// B_2k / (2k (2k - 1)), k = 1..10: ln Gamma(x) ~ (x - 1/2) ln x - x + ln sqrt(2 pi)
// + sum c_k / x^(2k - 1). Ten terms leave an absolute error below 1e-22 at |x| = 13 on the real
// axis; for complex z with Re z > 0 and |z| >= 16 the bound grows by at most 2^11 and stays
// below 2e-21.
inline constexpr long double StirlingLnSeries[] = {
    8.333333333333333333333333e-2L,  -2.777777777777777777777778e-3L, 7.936507936507936507936508e-4L,
    -5.952380952380952380952381e-4L, 8.417508417508417508417508e-4L,  -1.917526917526917526917527e-3L,
    6.410256410256410256410256e-3L,  -2.955065359477124183006536e-2L, 1.796443723688305731649385e-1L,
    -1.392432216905901116427432L,
};

// Horner evaluation of c[0] + c[1]·s + ... + c[N-1]·s^(N-1); T is long double or a complex
// of long double.
template <class T, std::size_t N>
T Polynomial(const long double (&c)[N], T s) {
    T result = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) result = result * s + c[i];
    return result;
}

}  // namespace Tesmora::detail

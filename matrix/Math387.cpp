// Math387: error path, floating-point mode and the elementary scalar functions.
//
// The elementary functions follow the toolkit's own rules rather than the C library's where the
// two differ: Power goes through Exp(Exponent·Ln(Base)) so a negative base gives NaN, Ceil/Floor
// return integers, Min/Max have a fixed NaN behaviour. Gamma and GammaLn live in Gamma.cpp,
// complex functions in Complex.cpp, text conversion in TextConvert.cpp.
#include <tesmora/Math387.h>

#include <cfenv>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace Tesmora {

void ERaise(const std::string& Msg) { throw Exception(Msg); }

// ------------------------------------------------------------------ floating-point mode

void MaskFPUExceptions() {
    // glibc's default already masks everything; a host program may have unmasked some, and the
    // whole library relies on NaN/Inf propagating instead of trapping.
    std::fenv_t environment;
    std::feholdexcept(&environment);
}

bool FPUExceptionsMasked() {
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned AllMasks = _MM_MASK_INVALID | _MM_MASK_DENORM | _MM_MASK_DIV_ZERO | _MM_MASK_OVERFLOW |
                                  _MM_MASK_UNDERFLOW | _MM_MASK_INEXACT;
    return (_mm_getcsr() & AllMasks) == AllMasks;
#else
    return true;
#endif
}

namespace {
// Runs when the shared library is loaded, before any object of the library is used.
struct TFpuStartup {
    TFpuStartup() { MaskFPUExceptions(); }
} FpuStartup;
}  // namespace

// ------------------------------------------------------------------ scalar functions

double Ln(double x) {
    // The C library's NaN for a negative argument may carry the sign bit; the toolkit's is NAN.
    if (x < 0) return NAN;
    return std::log(x);
}
double Log10(double x) { return std::log10(x); }
double Exp(double x) { return std::exp(x); }
double Exp2(double x) { return std::exp2(x); }

double Power(double Base, double Exponent) {
    // Defined as Exp(Exponent·Ln(Base)): a negative base yields NaN, 0^positive yields 0,
    // 0^negative INF, and 0^0, 1^INF, INF^0 and a NaN exponent yield NaN (0·INF or NaN in the
    // exponent), where std::pow would return 1. Elsewhere the two agree and std::pow gives the
    // better rounded result.
    const double product = Exponent * Ln(Base);
    if (IsNan(product)) return NAN;
    if (Base == 0) return Exponent > 0 ? 0.0 : INF;  // also for -0.0, which std::pow keeps signed
    return std::pow(Base, Exponent);
}

double IntPower(double Base, int Exponent) {
    if (Exponent == 0) return 1.0;
    if (Base == 0 && Exponent < 0) ERaise("Use complex version for exponent < 0");
    // Repeated squaring on the absolute exponent; unsigned so that INT_MIN negates safely.
    std::uint64_t n = Exponent < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(Exponent))
                                   : static_cast<std::uint64_t>(Exponent);
    double result = 1.0;
    double factor = Base;
    while (n != 0) {
        if (n & 1u) result *= factor;
        n >>= 1;
        if (n != 0) factor *= factor;
    }
    return Exponent < 0 ? 1.0 / result : result;
}

double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double ArcTan(double x) { return std::atan(x); }
void SinCos(double x, double& S, double& C) {
    S = std::sin(x);
    C = std::cos(x);
}
double ArcTan2(double Y, double X) { return std::atan2(Y, X); }

int Sgn(double x) {
    if (x > 0) return 1;
    if (x < 0) return -1;
    return 0;
}

double CopySign(double A, double B) { return B >= 0 ? std::fabs(A) : -std::fabs(A); }

std::int64_t Trunc(double x) {
    // Out of range (and NaN) would be undefined behaviour in a plain cast; saturate instead.
    if (IsNan(x)) return 0;
    if (x >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

double Frac(double x) {
    if (IsNanOrInf(x)) return IsNan(x) ? x : NAN;
    return x - std::trunc(x);
}

std::int64_t Ceil(double x) {
    const std::int64_t t = Trunc(x);
    return Frac(x) > 0 ? t + 1 : t;
}

std::int64_t Floor(double x) {
    const std::int64_t t = Trunc(x);
    return Frac(x) < 0 ? t - 1 : t;
}

double Min(double A, double B) { return A > B ? B : A; }
double Max(double A, double B) { return A >= B ? A : B; }
int Min(int A, int B) { return A > B ? B : A; }
int Max(int A, int B) { return A >= B ? A : B; }
void Swap(double& a, double& b) {
    const double t = a;
    a = b;
    b = t;
}

namespace {
constexpr std::uint64_t ExponentMask = 0x7FF0000000000000ULL;
constexpr std::uint64_t MantissaMask = 0x000FFFFFFFFFFFFFULL;
}  // namespace

bool IsNan(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return (bits & ExponentMask) == ExponentMask && (bits & MantissaMask) != 0;
}
bool IsInf(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return (bits & ExponentMask) == ExponentMask && (bits & MantissaMask) == 0;
}
bool IsNanOrInf(double x) { return (std::bit_cast<std::uint64_t>(x) & ExponentMask) == ExponentMask; }

}  // namespace Tesmora

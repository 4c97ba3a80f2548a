// Math387: the lowest layer of the matrix library.
//
// Complex scalar type, sample-array types, named constants bit-exact to the last digit, scalar
// and complex functions, text conversion of numbers, and ERaise, the single error path.
//
// Note on the constants' names: <cmath> defines NAN as a macro of type float, and a program may
// well define EPS or PI of its own. The constants are declared with any such macro set aside and
// the macro restored right after, so including this header changes no macro of the includer:
// there NAN stays <cmath>'s macro, a quiet NaN of the same value when converted to double, and
// Tesmora::NAN is reached unqualified only where no macro of that name is defined.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"
#include "NumberFormat.h"

namespace Tesmora {

// ------------------------------------------------------------------ types

// Two doubles, real part first: an array of n TCplx is the same memory as 2n doubles.
struct TCplx {
    double Re = 0;
    double Im = 0;
};
static_assert(sizeof(TCplx) == 2 * sizeof(double), "TCplx must be two packed doubles");

using TSampleArray = std::vector<double>;
using TCplxArray = std::vector<TCplx>;
using T2DSampleArray = std::vector<TSampleArray>;
using T2DCplxArray = std::vector<TCplxArray>;

// ------------------------------------------------------------------ constants

#pragma push_macro("NAN")
#undef NAN
#pragma push_macro("INF")
#undef INF
#pragma push_macro("CNAN")
#undef CNAN
#pragma push_macro("CINF")
#undef CINF
#pragma push_macro("C_ZERO")
#undef C_ZERO
#pragma push_macro("C_ONE")
#undef C_ONE
#pragma push_macro("PI")
#undef PI
#pragma push_macro("TWOPI")
#undef TWOPI
#pragma push_macro("PIDIV2")
#undef PIDIV2
#pragma push_macro("INVTWOPI")
#undef INVTWOPI
#pragma push_macro("LNPI")
#undef LNPI
#pragma push_macro("SQRT2PI")
#undef SQRT2PI
#pragma push_macro("INVSQRT2PI")
#undef INVSQRT2PI
#pragma push_macro("LNSQRT2PI")
#undef LNSQRT2PI
#pragma push_macro("SQRT2")
#undef SQRT2
#pragma push_macro("INVSQRT2")
#undef INVSQRT2
#pragma push_macro("EPS")
#undef EPS
#pragma push_macro("MINNORMAL")
#undef MINNORMAL
#pragma push_macro("FPU_CW_EXTENDED")
#undef FPU_CW_EXTENDED
#pragma push_macro("FPU_CW_DOUBLE")
#undef FPU_CW_DOUBLE

inline constexpr double NAN = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
inline constexpr double INF = std::bit_cast<double>(std::uint64_t{0x7FF0000000000000});
inline constexpr TCplx CNAN{NAN, NAN};
inline constexpr TCplx CINF{INF, INF};
inline constexpr TCplx C_ZERO{0.0, 0.0};
inline constexpr TCplx C_ONE{1.0, 0.0};
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWOPI = 6.283185307179586;
inline constexpr double PIDIV2 = 1.5707963267948966;
inline constexpr double INVTWOPI = 0.15915494309189535;
inline constexpr double LNPI = 1.1447298858494002;
inline constexpr double SQRT2PI = 2.5066282746310007;
inline constexpr double INVSQRT2PI = 0.3989422804014327;
inline constexpr double LNSQRT2PI = std::bit_cast<double>(std::uint64_t{0x3FED67F1C864BEB5});
inline constexpr double SQRT2 = 1.4142135623730951;
inline constexpr double INVSQRT2 = 0.7071067811865476;
inline constexpr double EPS = 2.220446049250313e-16;
inline constexpr double MINNORMAL = std::bit_cast<double>(std::uint64_t{0x0010000000000001});

// x87 control words with every exception masked: 0x133F selects extended precision (64-bit
// significand), 0x123F double precision. They are for callers that load the x87 control word
// themselves; the library's own double arithmetic runs in SSE, always at double precision, and
// MaskFPUExceptions masks the exceptions in the MXCSR.
inline constexpr std::uint16_t FPU_CW_EXTENDED = 0x133F;
inline constexpr std::uint16_t FPU_CW_DOUBLE = 0x123F;

#pragma pop_macro("FPU_CW_DOUBLE")
#pragma pop_macro("FPU_CW_EXTENDED")
#pragma pop_macro("MINNORMAL")
#pragma pop_macro("EPS")
#pragma pop_macro("INVSQRT2")
#pragma pop_macro("SQRT2")
#pragma pop_macro("LNSQRT2PI")
#pragma pop_macro("INVSQRT2PI")
#pragma pop_macro("SQRT2PI")
#pragma pop_macro("LNPI")
#pragma pop_macro("INVTWOPI")
#pragma pop_macro("PIDIV2")
#pragma pop_macro("TWOPI")
#pragma pop_macro("PI")
#pragma pop_macro("C_ONE")
#pragma pop_macro("C_ZERO")
#pragma pop_macro("CINF")
#pragma pop_macro("CNAN")
#pragma pop_macro("INF")
#pragma pop_macro("NAN")

// Masks every floating-point exception (invalid, division by zero, overflow, underflow,
// inexact, denormal) so that faults produce NaN/Inf and never trap. Runs automatically when
// the library is loaded; callers that change the mode themselves may call it again.
void MaskFPUExceptions();
// True when every floating-point exception is masked in the calling thread.
bool FPUExceptionsMasked();

// ------------------------------------------------------------------ errors

// Raises the library exception carrying exactly Msg. Never returns.
[[noreturn]] void ERaise(const std::string& Msg);

// ------------------------------------------------------------------ scalar functions

double Ln(double x);
double Log10(double x);
double Exp(double x);
double Exp2(double x);
double Power(double Base, double Exponent);
double IntPower(double Base, int Exponent);
double Sin(double x);
double Tan(double x);
double ArcTan(double x);
void SinCos(double x, double& S, double& C);
double ArcTan2(double Y, double X);
int Sgn(double x);
double CopySign(double A, double B);
std::int64_t Trunc(double x);
double Frac(double x);
std::int64_t Ceil(double x);
std::int64_t Floor(double x);
double Min(double A, double B);
double Max(double A, double B);
int Min(int A, int B);
int Max(int A, int B);
void Swap(double& a, double& b);
bool IsNan(double x);
bool IsInf(double x);
bool IsNanOrInf(double x);
double Gamma(double x);
double GammaLn(double x);

// ------------------------------------------------------------------ complex scalar functions

TCplx Sign(const TCplx& Z);
TCplx Ln(const TCplx& Z);
TCplx Exp(const TCplx& Z);
TCplx CSqrt(const TCplx& Z);
TCplx Power(const TCplx& Z, const TCplx& W);
TCplx Gamma(const TCplx& Z);
TCplx CplxDivReal(const TCplx& Z, double x);
bool CplxEqual(const TCplx& Z, const TCplx& W);
bool CplxLess(const TCplx& Z, const TCplx& W);
bool CplxGreater(const TCplx& Z, const TCplx& W);

// Scalar complex arithmetic (by value, as the statistics code calls it).
inline TCplx nspzSet(double Re, double Im) { return TCplx{Re, Im}; }
inline TCplx nspzAdd(TCplx A, TCplx B) { return TCplx{A.Re + B.Re, A.Im + B.Im}; }
inline TCplx nspzSub(TCplx A, TCplx B) { return TCplx{A.Re - B.Re, A.Im - B.Im}; }
inline TCplx nspzMpy(TCplx A, TCplx B) { return TCplx{A.Re * B.Re - A.Im * B.Im, A.Re * B.Im + A.Im * B.Re}; }
TCplx nspzDiv(TCplx A, TCplx B);

inline TCplx operator+(TCplx A, TCplx B) { return nspzAdd(A, B); }
inline TCplx operator-(TCplx A, TCplx B) { return nspzSub(A, B); }
inline TCplx operator*(TCplx A, TCplx B) { return nspzMpy(A, B); }
inline TCplx operator/(TCplx A, TCplx B) { return nspzDiv(A, B); }
inline TCplx operator-(TCplx A) { return TCplx{-A.Re, -A.Im}; }
inline bool operator==(TCplx A, TCplx B) { return CplxEqual(A, B); }

// ------------------------------------------------------------------ text conversion

// DecimalSeparator, SetDecimalSeparator, FloatToStrG and FormatFloat come from the framework's
// NumberFormat.h, included above.
std::string CplxToStr(const TCplx& Z, int Digits = 0);
std::string FormatCplx(const TCplx& Z, const std::string& ReFormat, const std::string& ImFormat);
// Raises "'<S>' is not a valid floating point value" when S holds no number.
double StrToVal(const std::string& S);
TCplx StrToCplx(const std::string& S);
// Pos is 1-based and ends just after the consumed delimiter.
double ReadValue(const std::string& S, int& Pos, char Delimiter);
TCplx ReadCplx(const std::string& S, int& Pos, char Delimiter);

}  // namespace Tesmora

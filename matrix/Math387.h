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

#include <tesmora/Exception.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

// ------------------------------------------------------------------ types

/// Two doubles, real part first: an array of n TCplx is the same memory as 2n doubles.
struct TCplx {
    double Re = 0;
    double Im = 0;
};
static_assert(sizeof(TCplx) == 2 * sizeof(double), "TCplx must be two packed doubles");

/// A plain array of doubles.
using TSampleArray = std::vector<double>;
/// A plain array of complex numbers.
using TCplxArray = std::vector<TCplx>;
/// Rows of doubles.
using T2DSampleArray = std::vector<TSampleArray>;
/// Rows of complex numbers.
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

/// The quiet NaN with the sign bit clear (0x7FF8000000000000), the result of degenerate data.
inline constexpr double NAN = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
/// Positive infinity.
inline constexpr double INF = std::bit_cast<double>(std::uint64_t{0x7FF0000000000000});
/// NAN in both parts.
inline constexpr TCplx CNAN{NAN, NAN};
/// INF in both parts.
inline constexpr TCplx CINF{INF, INF};
/// Complex zero.
inline constexpr TCplx C_ZERO{0.0, 0.0};
/// Complex one.
inline constexpr TCplx C_ONE{1.0, 0.0};
/// π.
inline constexpr double PI = 3.141592653589793;
/// 2π.
inline constexpr double TWOPI = 6.283185307179586;
/// π/2.
inline constexpr double PIDIV2 = 1.5707963267948966;
/// 1/(2π).
inline constexpr double INVTWOPI = 0.15915494309189535;
/// ln π.
inline constexpr double LNPI = 1.1447298858494002;
/// √(2π).
inline constexpr double SQRT2PI = 2.5066282746310007;
/// 1/√(2π).
inline constexpr double INVSQRT2PI = 0.3989422804014327;
/// ln √(2π).
inline constexpr double LNSQRT2PI = std::bit_cast<double>(std::uint64_t{0x3FED67F1C864BEB5});
/// √2.
inline constexpr double SQRT2 = 1.4142135623730951;
/// 1/√2.
inline constexpr double INVSQRT2 = 0.7071067811865476;
/// 2^-52, the tolerance below which a pivot counts as zero.
inline constexpr double EPS = 2.220446049250313e-16;
/// One unit above the smallest normalized double (bit pattern 0x0010000000000001).
inline constexpr double MINNORMAL = std::bit_cast<double>(std::uint64_t{0x0010000000000001});

/// x87 control words with every exception masked: 0x133F selects extended precision (64-bit
/// significand), 0x123F double precision. They are for callers that load the x87 control word
/// themselves; the library's own double arithmetic runs in SSE, always at double precision, and
/// MaskFPUExceptions masks the exceptions in the MXCSR.
///@{
inline constexpr std::uint16_t FPU_CW_EXTENDED = 0x133F;
inline constexpr std::uint16_t FPU_CW_DOUBLE = 0x123F;
///@}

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

/// Masks every floating-point exception (invalid, division by zero, overflow, underflow,
/// inexact, denormal) so that faults produce NaN/Inf and never trap. Runs automatically when
/// the library is loaded; callers that change the mode themselves may call it again.
void MaskFPUExceptions();
/// True when every floating-point exception is masked in the calling thread.
bool FPUExceptionsMasked();

// ------------------------------------------------------------------ errors

/// Raises the library exception carrying exactly Msg. Never returns.
[[noreturn]] void ERaise(const std::string& Msg);

// ------------------------------------------------------------------ scalar functions

/// Natural logarithm; 0 gives -INF, a negative x NAN (no exception).
/// A NaN gives NaN.
double Ln(double x);
/// Decimal logarithm.
/// A NaN gives NaN.
double Log10(double x);
/// e^x.
/// A NaN gives NaN.
double Exp(double x);
/// 2^x.
/// A NaN gives NaN.
double Exp2(double x);
/// Exp(Exponent·Ln(Base)): a negative Base gives NAN, Base = 0 with Exponent > 0 gives 0.
/// A NaN in either argument gives NaN.
double Power(double Base, double Exponent);
/// Base to an integer power by repeated squaring (reciprocal last for a negative Exponent); Exponent = 0 gives 1.
/// A NaN Base gives NaN, but 1 for Exponent = 0.
double IntPower(double Base, int Exponent);
/// Sine.
/// A NaN gives NaN.
double Sin(double x);
/// Tangent.
/// A NaN gives NaN.
double Tan(double x);
/// Arc tangent.
/// A NaN gives NaN.
double ArcTan(double x);
/// Sine into S and cosine into C in one call.
/// A NaN gives NaN in both.
void SinCos(double x, double& S, double& C);
/// Angle of the point (X, Y); Y is the first argument.
/// A NaN in either argument gives NaN.
double ArcTan2(double Y, double X);
/// 1 for x > 0, 0 for x = 0, -1 for x < 0.
/// A NaN gives 0: an int has no NaN to return.
int Sgn(double x);
/// |A| when B ≥ 0, -|A| otherwise.
/// A NaN A gives a NaN with the sign B asks for.
double CopySign(double A, double B);
/// Integer part toward zero.
/// A NaN gives 0 (an integer has no NaN); out-of-range values saturate.
std::int64_t Trunc(double x);
/// x - Trunc(x).
/// A NaN gives NaN.
double Frac(double x);
/// Trunc(x) + 1 when Frac(x) > 0, else Trunc(x).
/// A NaN gives 0, as Trunc.
std::int64_t Ceil(double x);
/// Trunc(x) - 1 when Frac(x) < 0, else Trunc(x).
/// A NaN gives 0, as Trunc.
std::int64_t Floor(double x);
/// B when A > B, otherwise A (a NaN in A comes back).
double Min(double A, double B);
/// A when A ≥ B, otherwise B (a NaN in either gives B).
double Max(double A, double B);
/// The smaller of two integers.
int Min(int A, int B);
/// The larger of two integers.
int Max(int A, int B);
/// Exchanges two doubles.
/// NaN values are exchanged as they are.
void Swap(double& a, double& b);
/// True for a NaN of either sign.
/// NaN is the input it exists for.
bool IsNan(double x);
/// True for an infinity of either sign.
/// A NaN gives false.
bool IsInf(double x);
/// True for a NaN or an infinity.
/// NaN gives true.
bool IsNanOrInf(double x);
/// Γ(x).
/// A NaN gives NaN.
double Gamma(double x);
/// ln |Γ(x)|.
/// A NaN gives NaN.
double GammaLn(double x);

// ------------------------------------------------------------------ complex scalar functions

/// -Z (both parts negated: a sign change, not a signum).
/// A NaN in either part propagates to that part.
TCplx Sign(const TCplx& Z);
/// (ln |Z|, ArcTan2(Im, Re)).
/// A NaN in either part gives NaN parts.
TCplx Ln(const TCplx& Z);
/// e^Re·(cos Im, sin Im).
/// A NaN in either part gives NaN parts.
TCplx Exp(const TCplx& Z);
/// Principal square root.
/// A NaN in either part gives NaN parts.
TCplx CSqrt(const TCplx& Z);
/// Complex power Z^W.
/// A NaN in either part of either argument gives NaN parts.
TCplx Power(const TCplx& Z, const TCplx& W);
/// Complex gamma function.
/// A NaN in either part gives NaN parts.
TCplx Gamma(const TCplx& Z);
/// Z·(1/x): both parts times the reciprocal of x.
/// A NaN in Z or x propagates to the parts it reaches.
TCplx CplxDivReal(const TCplx& Z, double x);
/// True when both parts compare equal.
/// A NaN part compares unequal, so the result is false.
bool CplxEqual(const TCplx& Z, const TCplx& W);
/// The sort order of complex values used by the sorting routines.
/// A NaN part compares false.
bool CplxLess(const TCplx& Z, const TCplx& W);
/// The reverse of that sort order.
/// A NaN part compares false.
bool CplxGreater(const TCplx& Z, const TCplx& W);

/// Scalar complex arithmetic (by value, as the statistics code calls it).
///@{
inline TCplx nspzSet(double Re, double Im) { return TCplx{Re, Im}; }
inline TCplx nspzAdd(TCplx A, TCplx B) { return TCplx{A.Re + B.Re, A.Im + B.Im}; }
inline TCplx nspzSub(TCplx A, TCplx B) { return TCplx{A.Re - B.Re, A.Im - B.Im}; }
inline TCplx nspzMpy(TCplx A, TCplx B) { return TCplx{A.Re * B.Re - A.Im * B.Im, A.Re * B.Im + A.Im * B.Re}; }
TCplx nspzDiv(TCplx A, TCplx B);
///@}

/// Complex sum (nspzAdd).
inline TCplx operator+(TCplx A, TCplx B) { return nspzAdd(A, B); }
/// Complex difference (nspzSub).
inline TCplx operator-(TCplx A, TCplx B) { return nspzSub(A, B); }
/// Complex product (nspzMpy).
inline TCplx operator*(TCplx A, TCplx B) { return nspzMpy(A, B); }
/// Complex quotient (nspzDiv).
inline TCplx operator/(TCplx A, TCplx B) { return nspzDiv(A, B); }
/// Negation of both parts.
inline TCplx operator-(TCplx A) { return TCplx{-A.Re, -A.Im}; }
/// CplxEqual.
inline bool operator==(TCplx A, TCplx B) { return CplxEqual(A, B); }

// ------------------------------------------------------------------ text conversion

/// DecimalSeparator, SetDecimalSeparator, FloatToStrG and FormatFloat come from the framework's
/// NumberFormat.h, included above.
/// A NaN part is written "NAN".
///@{
std::string CplxToStr(const TCplx& Z, int Digits = 0);
std::string FormatCplx(const TCplx& Z, const std::string& ReFormat, const std::string& ImFormat);
///@}
/// Raises "'\<S\>' is not a valid floating point value" when S holds no number.
/// A NaN text ("NAN", "nan") reads as NaN.
///@{
double StrToVal(const std::string& S);
TCplx StrToCplx(const std::string& S);
///@}
/// Pos is 1-based and ends just after the consumed delimiter.
/// A NaN text reads as NaN.
///@{
double ReadValue(const std::string& S, int& Pos, char Delimiter);
TCplx ReadCplx(const std::string& S, int& Pos, char Delimiter);
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END

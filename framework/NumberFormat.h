// Number formatting by pattern.
//
// Patterns: digit placeholders '0' (always a digit) and '#' (a digit when significant), '.'
// for the decimal point, ',' for thousands grouping, "E+00"/"E-00" (or 'e') exponents, quoted
// or plain literal text, and up to three ';'-separated sections for positive, negative and zero
// values. A leading '~' marks a probability pattern (ProbabilityFormat below). Any other
// character, '%' included, is literal text: callers scale percentages
// themselves, as in "0.00 %" applied to (1 - Alpha)*100. Rounding is half away from zero on the
// decimal digits. NaN and infinities give "NAN", "INF" and "-INF". The decimal point is written
// with Tesmora::DecimalSeparator(), the thousands separator is ',' (or '.' when the decimal
// separator is ','). A negative value's minus sign stands right before its first digit (after
// any leading literal text: " 0.00" writes " -0.80"), so what a pattern writes reads back.
#pragma once

#include <string>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The decimal separator used when numbers are read from and written to text. It is a
/// process-wide setting of the library (like a locale's), '.' by default.
///@{
char DecimalSeparator();
void SetDecimalSeparator(char Separator);
///@}

/// Formats x in general format with 15 significant digits (Digits is the minimum exponent
/// digit count of the general format), using DecimalSeparator().
std::string FloatToStrG(double x, int Digits = 0);

/// Formats x with as many significant digits as it takes to read back exactly.
///
/// The shortest decimal text that converts back to the same double (up to 17 significant
/// digits), laid out like FloatToStrG: plain notation for decimal exponents -5 < e < 15,
/// otherwise "d.dddE\<e\>" ("0.1", "5.3373488615829192", "1E-20"). Editors use it wherever a
/// value leaves them as text (the clipboard), so nothing is lost on the way.
/// x: the value; NaN and infinities give "NAN", "INF" and "-INF", zero of either sign "0".
/// Returns the text, with DecimalSeparator() as the decimal point. Raises nothing.
std::string FloatToStrR(double x);

/// Formats Value by Format; an empty Format gives the general 15-digit form.
std::string FormatFloat(const std::string& Format, double Value);

/// Formats a probability (a significance, a p value) by a number pattern, never as a zero.
///
/// A fixed-point Format ("0.0000") rounds a probability under its last decimal to zero, which
/// would read as certain; such a value is written "< " followed by one unit of that decimal
/// ("< 0.0001" for "0.0000", "< 0.01" for "0.00"). Every other value, and every value of a
/// pattern with an exponent, is written as FormatFloat writes it.
/// Format: a FormatFloat pattern; only its first section counts for the precision.
/// P: the probability; negative values, NaN and infinities are written as FormatFloat writes them.
/// Returns the text, with DecimalSeparator() as the decimal point. Raises nothing.
std::string FormatSignificance(const std::string& Format, double P);

/// The pattern of probability axes. A '~' in front of a pattern keeps tail probabilities apart
/// from 0 and 1: a value strictly between 0 and 1 is written with at least the pattern's
/// decimals and with two significant digits of its distance to the nearer of 0 and 1, a value
/// below 0.001 in exponent form ("0.5", "0.023", "0.9987", "0.999968", "3.2E-05"); any other
/// value by the pattern after the '~'.
inline constexpr const char* ProbabilityFormat = "~#,##0.###";

}  // namespace Tesmora

TESMORA_EXPORT_END

// Number formatting by pattern.
//
// Patterns: digit placeholders '0' (always a digit) and '#' (a digit when significant), '.'
// for the decimal point, ',' for thousands grouping, "E+00"/"E-00" (or 'e') exponents, quoted
// or plain literal text, and up to three ';'-separated sections for positive, negative and zero
// values. Any other character, '%' included, is literal text: callers scale percentages
// themselves, as in "0.00 %" applied to (1 - Alpha)*100. Rounding is half away from zero on the
// decimal digits. NaN and infinities give "NAN", "INF" and "-INF". The decimal point is written
// with Tesmora::DecimalSeparator(), the thousands separator is ',' (or '.' when the decimal
// separator is ',').
#pragma once

#include <string>

namespace Tesmora {

// Formats Value by Format; an empty Format gives the general 15-digit form.
std::string FormatFloat(const std::string& Format, double Value);

}  // namespace Tesmora

// Number formatting by pattern.
//
// Patterns: digit placeholders '0' (always a digit) and '#' (a digit when significant), '.'
// for the decimal point, ',' for thousands grouping, '%' (multiplies by 100), "E+00"/"E-00"
// exponents, quoted or plain literal text, and up to three ';'-separated sections for positive,
// negative and zero values. The decimal point is written with Tesmora::DecimalSeparator().
#pragma once

#include <string>

namespace Tesmora {

// Formats Value by Format; an empty Format gives the general 15-digit form.
std::string FormatFloat(const std::string& Format, double Value);

}  // namespace Tesmora

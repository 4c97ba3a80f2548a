// Text conversion of real and complex numbers: complex formatting and reading values back. The
// decimal separator and the general 15-digit form of a real number belong to the framework's
// number formatting (NumberFormat.h), which this unit builds on.
//
// Reading (StrToVal): blanks around the number are ignored; then an optional sign, digits with
// at most one decimal separator (at least one digit in all), and an optional exponent 'E' or
// 'e' with optional sign and at least one digit, or one of the spellings of a NaN or an infinity
// (TryNonFinite below). Nothing else is accepted. Decimal to binary
// conversion is std::from_chars (correctly rounded, independent of the C locale). A value
// beyond the double range gives +-INF, one below the smallest subnormal gives +-0.
//
// The retry of StrToVal with the other decimal separator passes that separator to the
// converter directly instead of changing the process-wide setting for a moment: the caller
// sees the same result and an unchanged separator, and other threads never see the swap.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>

namespace Tesmora {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Strict number syntax with the given decimal separator; false when s is not a number.
bool TryConvert(std::string_view text, char separator, double& value) {
    const std::string_view s = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    std::string mantissa;  // digits only, the decimal point implied after integerDigits
    std::size_t integerDigits = 0;
    while (i < s.size() && IsDigit(s[i])) mantissa += s[i++];
    integerDigits = mantissa.size();
    if (i < s.size() && s[i] == separator) {
        ++i;
        while (i < s.size() && IsDigit(s[i])) mantissa += s[i++];
    }
    if (mantissa.empty()) return false;

    // The exponent saturates far outside the double range so that absurdly long exponent
    // texts cannot overflow the accumulator; the value is then INF or 0 as it should be.
    long exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        if (i >= s.size() || !IsDigit(s[i])) return false;
        while (i < s.size() && IsDigit(s[i])) {
            exponent = std::min(exponent * 10 + (s[i++] - '0'), 1000000L);
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != s.size()) return false;

    std::string normalized = mantissa.substr(0, integerDigits);
    if (normalized.empty()) normalized = "0";
    normalized += '.';
    normalized += mantissa.substr(integerDigits);
    normalized += 'e';
    normalized += std::to_string(exponent);

    double magnitude = 0;
    const auto [end, error] = std::from_chars(normalized.data(), normalized.data() + normalized.size(), magnitude);
    if (error == std::errc::result_out_of_range) {
        // Decimal exponent of the leading nonzero digit decides between overflow and underflow.
        const auto first = mantissa.find_first_not_of('0');
        const long leading = static_cast<long>(integerDigits) - 1 - static_cast<long>(first) + exponent;
        magnitude = leading > 0 ? INF : 0.0;
    } else if (error != std::errc{} || end != normalized.data() + normalized.size()) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

char OtherSeparator(char separator) {
    if (separator == '.') return ',';
    if (separator == ',') return '.';
    return separator;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// True when rest (after a head) is empty or only zeros, as "1.#INF00" prints.
bool OnlyZeros(std::string_view rest) {
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '0'; });
}

// The spellings of a NaN or an infinity that programs write, blanks around and case aside, with
// an optional sign: NAN, NAN(chars), QNAN, SNAN, INF, INFINITY, and 1.#INF, 1.#IND, 1.#QNAN,
// 1.#SNAN (with '.' or ',', optionally followed by zeros). Any other word is no number: a text
// column must not load as NaN because a word in it contains "nan" or "inf".
bool TryNonFinite(std::string_view text, double& value) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::string upper(s);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string_view u = upper;
    bool isNaN = u == "NAN" || u == "QNAN" || u == "SNAN";
    if (!isNaN && StartsWith(u, "NAN(") && u.back() == ')')
        isNaN = std::all_of(u.begin() + 4, u.end() - 1,
                            [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || c == '_'; });
    bool isInf = u == "INF" || u == "INFINITY";
    if (u.size() > 3 && u[0] == '1' && (u[1] == '.' || u[1] == ',') && u[2] == '#') {
        const std::string_view tag = u.substr(3);
        for (std::string_view nanTag : {"IND", "QNAN", "SNAN"})
            if (StartsWith(tag, nanTag) && OnlyZeros(tag.substr(nanTag.size()))) isNaN = true;
        if (StartsWith(tag, "INF") && OnlyZeros(tag.substr(3))) isInf = true;
    }
    if (isNaN) value = negative ? -NAN : NAN;
    if (isInf) value = negative ? -INF : INF;
    return isNaN || isInf;
}

// StrToVal without the error: the ordinary conversion, then NaN/infinity, then the other separator.
bool TryStrToVal(const std::string& S, double& value) {
    const char separator = DecimalSeparator();
    if (TryConvert(S, separator, value)) return true;
    if (TryNonFinite(S, value)) return true;
    return TryConvert(S, OtherSeparator(separator), value);
}

std::string ImaginaryText(double Im, int Digits) { return FloatToStrG(Im, Digits) + "i"; }

}  // namespace

std::string CplxToStr(const TCplx& Z, int Digits) {
    if (Z.Im == 0) return FloatToStrG(Z.Re, Digits);
    if (Z.Re == 0) return ImaginaryText(Z.Im, Digits);
    // A negative imaginary part brings its own '-'; NaN has none and gets the '+' so the text
    // still reads back as two parts.
    return FloatToStrG(Z.Re, Digits) + (Z.Im < 0 ? "" : "+") + ImaginaryText(Z.Im, Digits);
}

std::string FormatCplx(const TCplx& Z, const std::string& ReFormat, const std::string& ImFormat) {
    if (ReFormat.empty() || ImFormat.empty()) return CplxToStr(Z, 0);
    if (Z.Im == 0) return FormatFloat(ReFormat, Z.Re);
    if (Z.Re == 0) return FormatFloat(ImFormat, Z.Im);
    return FormatFloat(ReFormat, Z.Re) + FormatFloat(ImFormat, Z.Im);
}

double StrToVal(const std::string& S) {
    double value = 0;
    if (!TryStrToVal(S, value)) ERaise("'" + S + "' is not a valid floating point value");
    return value;
}

TCplx StrToCplx(const std::string& S) {
    const std::size_t iPos = S.find('i');
    if (iPos == std::string::npos) return TCplx{StrToVal(S), 0.0};
    const std::string head = S.substr(0, iPos);

    // The last '+' or '-' that does not start an exponent separates the real part.
    std::size_t signPos = std::string::npos;
    for (std::size_t k = head.size(); k-- > 0;) {
        if ((head[k] == '+' || head[k] == '-') && (k == 0 || (head[k - 1] != 'E' && head[k - 1] != 'e'))) {
            signPos = k;
            break;
        }
    }
    if (signPos == std::string::npos) return TCplx{0.0, head.empty() ? 1.0 : StrToVal(head)};

    const std::string imagText = head.substr(signPos);
    double im = 0;
    if (imagText == "+")
        im = 1;
    else if (imagText == "-")
        im = -1;
    else
        im = StrToVal(imagText);

    const std::string realText = head.substr(0, signPos);
    double re = 0;
    if (realText.empty() || realText == " " || !TryStrToVal(realText, re)) re = 0;
    return TCplx{re, im};
}

namespace {

// The field of ReadValue/ReadCplx: from the 1-based Pos (values below 1 count as 1) up to the
// next Delimiter; next is the position after the delimiter, or past the end without one.
enum class TField { PastEnd, Empty, Text };

TField NextField(const std::string& S, int Pos, char Delimiter, std::string& field, int& next) {
    const std::size_t length = S.size();
    const std::size_t start = Pos < 1 ? 0 : static_cast<std::size_t>(Pos - 1);
    if (start >= length) return TField::PastEnd;
    const std::size_t found = S.find(Delimiter, start);
    if (found == start) {
        next = static_cast<int>(start) + 2;
        return TField::Empty;
    }
    const std::size_t stop = found == std::string::npos ? length : found;
    field = S.substr(start, stop - start);
    next = found == std::string::npos ? static_cast<int>(length) + 1 : static_cast<int>(found) + 2;
    return TField::Text;
}

}  // namespace

double ReadValue(const std::string& S, int& Pos, char Delimiter) {
    std::string field;
    int next = Pos;
    switch (NextField(S, Pos, Delimiter, field, next)) {
        case TField::PastEnd:
            return 0.0;
        case TField::Empty:
            Pos = next;
            return NAN;
        case TField::Text:
            break;
    }
    const double value = StrToVal(field);
    Pos = next;
    return value;
}

TCplx ReadCplx(const std::string& S, int& Pos, char Delimiter) {
    std::string field;
    int next = Pos;
    switch (NextField(S, Pos, Delimiter, field, next)) {
        case TField::PastEnd:
            return C_ZERO;
        case TField::Empty:
            Pos = next;
            return CNAN;
        case TField::Text:
            break;
    }
    const TCplx value = StrToCplx(field);
    Pos = next;
    return value;
}

}  // namespace Tesmora

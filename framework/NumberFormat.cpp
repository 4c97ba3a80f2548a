// Number formatting by pattern.
//
// Method: the pattern is split into sections and each section into tokens once (the last
// pattern is cached per thread, since tables format many values with one pattern). The value is
// rounded to the decimals the section asks for, using the exact decimal expansion of the double
// where a tie is possible, so rounding is half away from zero on the decimal digits rather than
// half to even on the binary value: 0.125 with "0.00" gives 0.13, while 1.005 (stored as
// 1.00499999999999989...) gives 1.00. The digits are then laid out over the placeholders.
//
// Section choice: a negative value uses the second section when it is present and not empty
// (no minus sign is added, the section writes its own); otherwise the first section with a
// minus right before its first digit. A value that rounds to zero uses the third section when
// present and not empty, otherwise the first, and never carries a minus sign.
//
// General form (FloatToStrG): x is rounded to 15 significant digits (correctly rounded, by
// std::to_chars) and trailing zeros are dropped. Plain notation is used when the decimal
// exponent e of the rounded value satisfies -5 < e < 15 ("123.45", "0.0001", "100000000000000");
// otherwise "d.dddE<e>" with the exponent written without a '+' and with at least Digits
// digits (Digits clamped to 0..4): "1.5E-10", "1E20", "1E-05" for Digits = 2. The decimal point
// is DecimalSeparator(); zero of either sign is "0"; NaN and infinities are "NAN", "INF", "-INF".
//
// The framework is the lowest layer: this unit uses the standard library only.
#include <tesmora/NumberFormat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace Tesmora {

namespace {

std::atomic<char> CurrentDecimalSeparator{'.'};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class TTokenKind { Literal, IntDigit, Point, FracDigit, Exponent };

struct TToken {
    TTokenKind Kind;
    std::string Text;        // Literal: the text; Exponent: "E" or "e"
    bool ExpPlus = false;    // Exponent: sign always written
    int ExpDigits = 0;       // Exponent: minimum digit count
};

struct TSection {
    std::vector<TToken> Tokens;
    bool Empty = true;
    int IntPlaceholders = 0;
    int MinIntDigits = 0;
    int FracPlaceholders = 0;
    int MinFracDigits = 0;
    bool Thousands = false;
    bool Scientific = false;
    bool Literals = false;
};

struct TPattern {
    std::vector<TSection> Sections;  // 1 to 3
};

void AppendLiteral(TSection& Section, std::string_view Text) {
    if (Text.empty()) return;
    Section.Literals = true;
    if (!Section.Tokens.empty() && Section.Tokens.back().Kind == TTokenKind::Literal)
        Section.Tokens.back().Text.append(Text);
    else
        Section.Tokens.push_back({TTokenKind::Literal, std::string(Text)});
}

TSection ParseSection(std::string_view S) {
    TSection Section;
    Section.Empty = S.empty();
    bool AfterPoint = false;
    bool AfterExponent = false;
    int FirstIntZero = -1;
    std::size_t i = 0;
    while (i < S.size()) {
        const char c = S[i];
        if (c == '"' || c == '\'') {
            const std::size_t Close = S.find(c, i + 1);
            const std::size_t Stop = Close == std::string_view::npos ? S.size() : Close;
            AppendLiteral(Section, S.substr(i + 1, Stop - i - 1));
            i = Stop == S.size() ? Stop : Stop + 1;
            continue;
        }
        if ((c == '0' || c == '#') && !AfterExponent) {
            if (AfterPoint) {
                ++Section.FracPlaceholders;
                if (c == '0') Section.MinFracDigits = Section.FracPlaceholders;
                Section.Tokens.push_back({TTokenKind::FracDigit, {}});
            } else {
                if (c == '0' && FirstIntZero < 0) FirstIntZero = Section.IntPlaceholders;
                ++Section.IntPlaceholders;
                Section.Tokens.push_back({TTokenKind::IntDigit, {}});
            }
            ++i;
            continue;
        }
        if (c == '.' && !AfterPoint && !AfterExponent) {
            AfterPoint = true;
            Section.Tokens.push_back({TTokenKind::Point, {}});
            ++i;
            continue;
        }
        if (c == ',' && !AfterExponent) {
            Section.Thousands = true;
            ++i;
            continue;
        }
        if ((c == 'E' || c == 'e') && !AfterExponent && i + 1 < S.size() && (S[i + 1] == '+' || S[i + 1] == '-')) {
            TToken Token{TTokenKind::Exponent, std::string(1, c), S[i + 1] == '+'};
            i += 2;
            while (i < S.size() && S[i] == '0') {
                ++Token.ExpDigits;
                ++i;
            }
            Section.Tokens.push_back(std::move(Token));
            Section.Scientific = true;
            AfterExponent = true;
            continue;
        }
        AppendLiteral(Section, S.substr(i, 1));
        ++i;
    }
    Section.MinIntDigits = FirstIntZero < 0 ? 0 : Section.IntPlaceholders - FirstIntZero;
    return Section;
}

TPattern ParsePattern(const std::string& Format) {
    TPattern Pattern;
    std::size_t Start = 0;
    char Quote = 0;
    for (std::size_t i = 0; i <= Format.size(); ++i) {
        const char c = i < Format.size() ? Format[i] : ';';
        if (Quote != 0) {
            if (c == Quote) Quote = 0;
            if (i < Format.size()) continue;
        } else if (c == '"' || c == '\'') {
            Quote = c;
            continue;
        }
        if (c == ';' || i == Format.size()) {
            if (Pattern.Sections.size() < 3)
                Pattern.Sections.push_back(ParseSection(std::string_view(Format).substr(Start, i - Start)));
            Start = i + 1;
        }
    }
    return Pattern;
}

const TPattern& CachedPattern(const std::string& Format) {
    thread_local std::string LastFormat;
    thread_local TPattern LastPattern;
    thread_local bool Valid = false;
    if (!Valid || Format != LastFormat) {
        LastPattern = ParsePattern(Format);
        LastFormat = Format;
        Valid = true;
    }
    return LastPattern;
}

// Adds one unit in the last place of the digit string Digits (carry may lengthen it).
void IncrementDigits(std::string& Digits) {
    for (std::size_t i = Digits.size(); i-- > 0;) {
        if (Digits[i] != '9') {
            ++Digits[i];
            return;
        }
        Digits[i] = '0';
    }
    Digits.insert(Digits.begin(), '1');
}

// Writes A (finite, >= 0) in fixed notation with Precision decimals: the exact decimal expansion
// correctly rounded, or exact when Precision covers every binary fraction digit.
std::string FixedText(double A, int Precision) {
    char Small[400];
    const std::size_t Needed = 320 + static_cast<std::size_t>(Precision);
    if (Needed <= sizeof Small) {
        const auto Res = std::to_chars(Small, Small + sizeof Small, A, std::chars_format::fixed, Precision);
        return std::string(Small, Res.ptr);
    }
    std::string Big(Needed, '\0');
    const auto Res = std::to_chars(Big.data(), Big.data() + Big.size(), A, std::chars_format::fixed, Precision);
    Big.resize(static_cast<std::size_t>(Res.ptr - Big.data()));
    return Big;
}

// Rounds A (finite, >= 0) half away from zero to Decimals fraction digits (a negative Decimals
// rounds to tens, hundreds, ...). IntPart gets the integer digits without leading zeros (empty
// for zero), FracPart exactly max(Decimals, 0) digits.
void RoundedDigits(double A, int Decimals, std::string& IntPart, std::string& FracPart) {
    if (Decimals >= 0) {
        // A tie is possible only when the expansion of A ends within Decimals + 1 digits, that is
        // when A·2^(Decimals+1) is whole; then those digits are exact and the half-up rule applies
        // to them. Otherwise the correctly rounded text has no tie to break.
        const double Scaled = std::ldexp(A, Decimals + 1);
        const bool TiePossible = !std::isfinite(Scaled) || std::floor(Scaled) == Scaled;
        const std::string Text = FixedText(A, TiePossible ? Decimals + 1 : Decimals);
        const std::size_t Point = Text.find('.');
        IntPart = Text.substr(0, Point);
        FracPart = Point == std::string::npos ? std::string() : Text.substr(Point + 1);
        if (TiePossible) {
            const bool Up = FracPart[static_cast<std::size_t>(Decimals)] >= '5';
            FracPart.resize(static_cast<std::size_t>(Decimals));
            if (Up) {
                std::string All = IntPart + FracPart;
                const std::size_t OldSize = All.size();
                IncrementDigits(All);
                const std::size_t IntSize = IntPart.size() + (All.size() - OldSize);
                IntPart = All.substr(0, IntSize);
                FracPart = All.substr(IntSize);
            }
        }
    } else {
        // The integer part decides: a non-zero fraction only pushes a tie upwards, which is the
        // direction half-up goes anyway.
        IntPart = FixedText(std::floor(A), 0);
        const auto Zeroed = static_cast<std::size_t>(-static_cast<long long>(Decimals));
        if (IntPart.size() < Zeroed + 1) IntPart.insert(0, Zeroed + 1 - IntPart.size(), '0');
        const std::size_t Cut = IntPart.size() - Zeroed;
        const bool Up = IntPart[Cut] >= '5';
        for (std::size_t i = Cut; i < IntPart.size(); ++i) IntPart[i] = '0';
        if (Up) {
            std::string Head = IntPart.substr(0, Cut);
            IncrementDigits(Head);
            IntPart = Head + IntPart.substr(Cut);
        }
        FracPart.clear();
    }
    const std::size_t First = IntPart.find_first_not_of('0');
    IntPart.erase(0, First == std::string::npos ? IntPart.size() : First);
}

// Decimal exponent of A > 0: A lies in [10^E, 10^(E+1)).
int DecimalExponent(double A) {
    char Text[64];
    const auto Res = std::to_chars(Text, Text + sizeof Text - 1, A, std::chars_format::scientific, 25);
    *Res.ptr = '\0';  // atoi reads up to a terminator, never into what to_chars left unwritten
    const char* Exp = Text;
    while (Exp < Res.ptr && *Exp != 'e') ++Exp;
    return std::atoi(Exp + 1);
}

bool AllZero(const std::string& Digits) { return Digits.find_first_not_of('0') == std::string::npos; }

// Digits of |Value| for Section: integer and fraction digits, and the exponent of scientific form.
struct TDigits {
    std::string Int;
    std::string Frac;
    int Exponent = 0;
};

TDigits SectionDigits(const TSection& Section, double A) {
    TDigits D;
    if (!Section.Scientific) {
        RoundedDigits(A, Section.FracPlaceholders, D.Int, D.Frac);
        return D;
    }
    int IntDigits = Section.IntPlaceholders;
    if (IntDigits == 0 && Section.FracPlaceholders == 0) IntDigits = 1;
    const int Significant = IntDigits + Section.FracPlaceholders;
    if (A == 0) {
        D.Frac.assign(static_cast<std::size_t>(Section.FracPlaceholders), '0');
        return D;
    }
    const int Decimals = Significant - 1 - DecimalExponent(A);
    std::string IntPart;
    std::string FracPart;
    RoundedDigits(A, Decimals, IntPart, FracPart);
    // The exponent is taken from the rounded digits, so a carry into the next power of ten
    // (9.99 -> 10.0) moves it.
    int E = 0;
    if (!IntPart.empty()) {
        E = static_cast<int>(IntPart.size()) - 1;
    } else {
        E = -static_cast<int>(FracPart.find_first_not_of('0')) - 1;
    }
    std::string All = IntPart + FracPart;
    All.erase(0, All.find_first_not_of('0'));
    All.resize(static_cast<std::size_t>(Significant), '0');
    D.Int = All.substr(0, static_cast<std::size_t>(IntDigits));
    D.Frac = All.substr(static_cast<std::size_t>(IntDigits));
    D.Exponent = E - (IntDigits - 1);
    const std::size_t First = D.Int.find_first_not_of('0');
    D.Int.erase(0, First == std::string::npos ? D.Int.size() : First);
    return D;
}

bool IsZero(const TDigits& D) { return AllZero(D.Int) && AllZero(D.Frac); }

std::string Render(const TSection& Section, TDigits D, bool Minus) {
    const char Decimal = DecimalSeparator();
    const char Thousand = Decimal == ',' ? '.' : ',';
    if (static_cast<int>(D.Int.size()) < Section.MinIntDigits)
        D.Int.insert(0, static_cast<std::size_t>(Section.MinIntDigits) - D.Int.size(), '0');
    while (static_cast<int>(D.Frac.size()) > Section.MinFracDigits && D.Frac.back() == '0') D.Frac.pop_back();

    std::string Out;
    // The minus sign stands right before the number (after any leading literal text), so that
    // " 0.00" writes " -0.80" and the text reads back as a number.
    std::size_t SignAt = std::string::npos;
    auto MarkNumberStart = [&] {
        if (SignAt == std::string::npos) SignAt = Out.size();
    };
    const int L = static_cast<int>(D.Int.size());
    const int N = Section.IntPlaceholders;
    bool IntWritten = false;
    auto PutIntDigit = [&](int Pos) {
        Out += D.Int[static_cast<std::size_t>(Pos)];
        const int Remaining = L - 1 - Pos;
        if (Section.Thousands && Remaining > 0 && Remaining % 3 == 0) Out += Thousand;
    };
    int IntIndex = 0;
    int FracIndex = 0;
    for (const TToken& Token : Section.Tokens) {
        switch (Token.Kind) {
            case TTokenKind::Literal:
                Out += Token.Text;
                break;
            case TTokenKind::IntDigit: {
                MarkNumberStart();
                if (!IntWritten) {
                    // Digits beyond the placeholders go where the first placeholder stands.
                    for (int Pos = 0; Pos < L - N; ++Pos) PutIntDigit(Pos);
                    IntWritten = true;
                }
                const int Pos = IntIndex - (N - L);
                if (Pos >= 0) PutIntDigit(Pos);
                ++IntIndex;
                break;
            }
            case TTokenKind::Point:
                MarkNumberStart();
                if (!IntWritten) {
                    for (int Pos = 0; Pos < L; ++Pos) PutIntDigit(Pos);
                    IntWritten = true;
                }
                if (!D.Frac.empty()) Out += Decimal;
                break;
            case TTokenKind::FracDigit:
                MarkNumberStart();
                if (FracIndex < static_cast<int>(D.Frac.size())) Out += D.Frac[static_cast<std::size_t>(FracIndex)];
                ++FracIndex;
                break;
            case TTokenKind::Exponent: {
                MarkNumberStart();
                if (!IntWritten) {
                    for (int Pos = 0; Pos < L; ++Pos) PutIntDigit(Pos);
                    IntWritten = true;
                }
                Out += Token.Text;
                if (D.Exponent < 0)
                    Out += '-';
                else if (Token.ExpPlus)
                    Out += '+';
                std::string Digits = std::to_string(std::abs(D.Exponent));
                if (static_cast<int>(Digits.size()) < Token.ExpDigits)
                    Digits.insert(0, static_cast<std::size_t>(Token.ExpDigits) - Digits.size(), '0');
                Out += Digits;
                break;
            }
        }
    }
    if (Minus) Out.insert(SignAt == std::string::npos ? 0 : SignAt, 1, '-');
    return Out;
}

// The layout std::to_chars writes itself: digit placeholders and at most a point, every fraction
// placeholder a '0', no grouping, exponent or literal text.
bool PlainFixed(const TSection& Section) {
    return !Section.Literals && !Section.Thousands && !Section.Scientific && Section.MinFracDigits == Section.FracPlaceholders &&
           Section.FracPlaceholders <= 40;
}

// Formats Value (finite) by a plain fixed Section in one conversion, as the general path would.
// False when a decimal tie is possible: the general path breaks it half away from zero.
bool FormatPlainFixed(const TSection& Section, double Value, std::string& Out) {
    const double A = std::fabs(Value);
    const int Decimals = Section.FracPlaceholders;
    const double Scaled = std::ldexp(A, Decimals + 1);
    if (!std::isfinite(Scaled) || std::floor(Scaled) == Scaled) return false;
    char Text[400];
    char* const Begin = Text + 1;  // room for the sign
    const auto Res = std::to_chars(Begin, Text + sizeof Text, A, std::chars_format::fixed, Decimals);
    if (Res.ec != std::errc()) return false;
    std::string_view Digits(Begin, static_cast<std::size_t>(Res.ptr - Begin));
    const std::size_t Point = Digits.find('.');
    std::string_view Int = Digits.substr(0, Point);
    const std::string_view Frac = Point == std::string_view::npos ? std::string_view() : Digits.substr(Point + 1);
    // A value that rounds to zero carries no minus sign (the zero section is this one).
    const bool Zero = Int.find_first_not_of('0') == std::string_view::npos && Frac.find_first_not_of('0') == std::string_view::npos;
    if (Int == "0" && Section.MinIntDigits == 0) Int = {};
    Out.clear();
    if (std::signbit(Value) && !Zero) Out += '-';
    if (static_cast<int>(Int.size()) < Section.MinIntDigits)
        Out.append(static_cast<std::size_t>(Section.MinIntDigits) - Int.size(), '0');
    Out += Int;
    if (!Frac.empty()) {
        Out += DecimalSeparator();
        Out += Frac;
    }
    return true;
}

}  // namespace

char DecimalSeparator() { return CurrentDecimalSeparator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char Separator) { CurrentDecimalSeparator.store(Separator, std::memory_order_relaxed); }

namespace {

// The general form of a number whose significant digits (no leading or trailing zeros beyond
// the first) are Digits and whose leading digit stands for 10^Exponent.
std::string GeneralLayout(bool Negative, std::string Digits, int Exponent, int ExpDigits) {
    while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
    const char Separator = DecimalSeparator();
    std::string Out = Negative ? "-" : "";
    if (Exponent < -4 || Exponent >= 15) {
        Out += Digits[0];
        if (Digits.size() > 1) {
            Out += Separator;
            Out.append(Digits, 1);
        }
        Out += 'E';
        if (Exponent < 0) Out += '-';
        std::string ExponentText = std::to_string(Exponent < 0 ? -Exponent : Exponent);
        const std::size_t Minimum = static_cast<std::size_t>(std::clamp(ExpDigits, 0, 4));
        if (ExponentText.size() < Minimum) ExponentText.insert(0, Minimum - ExponentText.size(), '0');
        Out += ExponentText;
    } else if (Exponent >= 0) {
        const std::size_t IntegerDigits = static_cast<std::size_t>(Exponent) + 1;
        if (Digits.size() <= IntegerDigits) {
            Out += Digits;
            Out.append(IntegerDigits - Digits.size(), '0');
        } else {
            Out.append(Digits, 0, IntegerDigits);
            Out += Separator;
            Out.append(Digits, IntegerDigits);
        }
    } else {
        Out += '0';
        Out += Separator;
        Out.append(static_cast<std::size_t>(-Exponent - 1), '0');
        Out += Digits;
    }
    return Out;
}

// x (finite, non-zero) in the general form, from std::to_chars' scientific text with Precision
// decimals (a negative Precision: the shortest text that reads back to x).
std::string GeneralForm(double x, int Precision, int ExpDigits) {
    char Buffer[64];
    const auto Result = Precision < 0 ? std::to_chars(Buffer, Buffer + sizeof Buffer, x, std::chars_format::scientific)
                                      : std::to_chars(Buffer, Buffer + sizeof Buffer, x, std::chars_format::scientific, Precision);
    const std::string_view Text(Buffer, static_cast<std::size_t>(Result.ptr - Buffer));
    const bool Negative = Text.front() == '-';
    const std::string_view Body = Negative ? Text.substr(1) : Text;
    const std::size_t EPos = Body.find('e');
    std::string Digits;
    for (char c : Body.substr(0, EPos))
        if (IsDigit(c)) Digits += c;
    int Exponent = 0;
    std::from_chars(Body.data() + EPos + 1 + (Body[EPos + 1] == '+' ? 1 : 0), Body.data() + Body.size(), Exponent);
    return GeneralLayout(Negative, std::move(Digits), Exponent, ExpDigits);
}

}  // namespace

std::string FloatToStrG(double x, int Digits) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    if (x == 0) return "0";
    // 15 significant digits, correctly rounded.
    return GeneralForm(x, 14, Digits);
}

std::string FloatToStrR(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    if (x == 0) return "0";
    return GeneralForm(x, -1, 0);
}

namespace {

// A probability strictly inside (0, 1): enough decimals that its distance to the nearer end
// keeps two significant digits, so the text never rounds to that end (the rounding error is at
// most a twentieth of the distance). 1 - p is exact for p >= 0.5, and for p > 0.5 the distance
// is at least 2^-53, so 17 decimals always suffice.
std::string FormatProbability(const std::string& Base, double P) {
    if (P < 0.001) return FormatFloat("0.#E-00", P);
    const double Tail = std::min(P, 1 - P);
    const int Wanted = static_cast<int>(std::floor(-std::log10(Tail))) + 2;
    const int Decimals = std::clamp(std::max(Wanted, CachedPattern(Base).Sections[0].FracPlaceholders), 1, 17);
    return FormatFloat("0." + std::string(static_cast<std::size_t>(Decimals), '#'), P);
}

}  // namespace

std::string FormatFloat(const std::string& Format, double Value) {
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
    if (Format.empty()) return FloatToStrG(Value);
    if (Format[0] == '~') {
        const std::string Base = Format.substr(1);
        return Value > 0 && Value < 1 ? FormatProbability(Base, Value) : FormatFloat(Base, Value);
    }

    const TPattern& Pattern = CachedPattern(Format);
    const auto& Sections = Pattern.Sections;
    if (Sections.size() == 1 && PlainFixed(Sections[0])) {
        std::string Out;
        if (FormatPlainFixed(Sections[0], Value, Out)) return Out;
    }
    const bool Negative = std::signbit(Value) && Value != 0;
    const double A = std::fabs(Value);

    const bool UseNegativeSection = Negative && Sections.size() >= 2 && !Sections[1].Empty;
    const TSection& Chosen = UseNegativeSection ? Sections[1] : Sections[0];
    TDigits D = SectionDigits(Chosen, A);
    if (IsZero(D)) {
        const TSection& ZeroSection = Sections.size() >= 3 && !Sections[2].Empty ? Sections[2] : Sections[0];
        return Render(ZeroSection, SectionDigits(ZeroSection, 0.0), false);
    }
    return Render(Chosen, std::move(D), Negative && !UseNegativeSection);
}

std::string FormatSignificance(const std::string& Format, double P) {
    std::string Text = FormatFloat(Format, P);
    const std::string Section = Format.substr(0, Format.find(';'));
    const std::size_t Point = Section.find('.');
    // Only a fixed-point pattern rounds a small value to zero; an exponent pattern shows it.
    if (!(P >= 0) || Point == std::string::npos || Section.find_first_of("eE") != std::string::npos ||
        Text != FormatFloat(Format, 0.0))
        return Text;
    int Decimals = 0;
    for (std::size_t i = Point + 1; i < Section.size() && (Section[i] == '0' || Section[i] == '#'); ++i) ++Decimals;
    return "< " + FormatFloat(Format, std::pow(10.0, -Decimals));
}

}  // namespace Tesmora

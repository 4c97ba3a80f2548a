// Pattern formatting: placeholders, sections, rounding of decimal ties, exponents, literals.
#include <tesmora/NumberFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <tesmora/Math387.h>

namespace Tesmora {
namespace {

struct TFormatCase {
    const char* Format;
    double Value;
    const char* Expected;
};

const TFormatCase FormatCases[] = {
    // fixed decimals; ties on the decimal digits round away from zero, binary values just below
    // a tie round down
    {"0.0000", 3.14159265, "3.1416"},
    {"0.00", 0.125, "0.13"},
    {"0.00", -0.125, "-0.13"},
    {"0.00", 1.005, "1.00"},
    {"0.00", 2.675, "2.67"},
    {"0", 0.5, "1"},
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"0.000", 0.0005, "0.001"},
    {"0", 1e20, "100000000000000000000"},
    {"0.00", 1e-320, "0.00"},
    // zero and values that round to zero carry no minus
    {"0.00", 0.0, "0.00"},
    {"0.00", -0.0, "0.00"},
    {"0.00", -0.001, "0.00"},
    // optional digits
    {"#", 0.0, ""},
    {"#", 0.4, ""},
    {"#", 12.5, "13"},
    {"#", -3.5, "-4"},
    {"#.##", 0.5, ".5"},
    {"0.##", 1.0, "1"},
    {"0.0#", 1.0, "1.0"},
    {"0.0#", 1.25, "1.25"},
    // minimum integer digits
    {"0000", 7.0, "0007"},
    {"0000", 12345.0, "12345"},
    {"0000", -7.0, "-0007"},
    // literal text, '%' included
    {"0.00 %", 95.0, "95.00 %"},
    {"'x='0.0", 2.0, "x=2.0"},
    {"\"a;b\"0", 5.0, "a;b5"},
    {"00-00", 1234.0, "12-34"},
    {"00-00", 123456.0, "1234-56"},
    {"0.0 kg", 3.25, "3.3 kg"},
    // a minus sign goes right before the number, after leading literal text
    {" 0.0000", -0.79971, " -0.7997"},
    {"'x='0.0", -2.0, "x=-2.0"},
    {"0.0 kg", -3.25, "-3.3 kg"},
    {"#.##", -0.5, "-.5"},
    {"(0.00)", -3.456, "(-3.46)"},
    {"none", -1.0, "-none"},
    // thousands grouping
    {"#,##0.00", 1234567.891, "1,234,567.89"},
    {"#,##0", 999.5, "1,000"},
    {"#,##0", 12.0, "12"},
    {"#,##0", -1234.0, "-1,234"},
    // exponents
    {"0.000000E+00", 12345.678, "1.234568E+04"},
    {"0.000000E+00", 0.000123, "1.230000E-04"},
    {"0.000000E+00", 0.0, "0.000000E+00"},
    {"0.000000E+00", -999999.99, "-1.000000E+06"},
    {"0.0E-0", 1234.0, "1.2E3"},
    {"0.0E-0", 0.01234, "1.2E-2"},
    {"0.0e+000", 1.5e-300, "1.5e-300"},
    {"0.00E+00", 9.995, "9.99E+00"},
    {"0.00E+00", 9.996, "1.00E+01"},
    {"0E+0", 12345.0, "1E+4"},
    {"0E+0", 15000.0, "2E+4"},
    {"0E+0", 25000.0, "3E+4"},
    {"00.0E+00", 12345.0, "12.3E+03"},
    {"0.00E+00", 1.7976931348623157e308, "1.80E+308"},
    {"0.00E+00", 4.9406564584124654e-324, "4.94E-324"},
    // sections: positive;negative;zero
    {" 0.###;-0.###", 1.5, " 1.5"},
    {" 0.###;-0.###", -1.5, "-1.5"},
    {" 0.###;-0.###", 2.0, " 2"},
    {" 0.###;-0.###", 0.12345, " 0.123"},
    {" 0.###;-0.###", -0.0001, " 0"},
    {"+0.###i;-0.###i", 2.0, "+2i"},
    {"+0.###i;-0.###i", -0.5, "-0.5i"},
    {"0.00;(0.00);zero", -3.456, "(3.46)"},
    {"0.00;(0.00);zero", 0.0, "zero"},
    {"0.00;(0.00);zero", 0.001, "zero"},
    {"0.00;;zero", -1.0, "-1.00"},
    {"0.00;(0.00);", 0.0, "0.00"},
    // probability patterns: tails keep two significant digits of their distance to 0 or 1
    {"~#,##0.###", 0.5, "0.5"},
    {"~#,##0.###", 0.15865525393145705, "0.159"},
    {"~#,##0.###", 0.022750131948179195, "0.023"},
    {"~#,##0.###", 0.0013498980316301, "0.0013"},
    {"~#,##0.###", 0.99865010196837, "0.9987"},
    {"~#,##0.###", 3.1671241833119857e-05, "3.2E-05"},
    {"~#,##0.###", 0.99996832875816688, "0.999968"},
    {"~#,##0.###", 1 - 1.1102230246251565e-16, "0.99999999999999989"},
    {"~#,##0.###", 4.9406564584124654e-324, "4.9E-324"},
    {"~#,##0.###", 0.0, "0"},
    {"~#,##0.###", 1.0, "1"},
    {"~#,##0.###", -1234.5, "-1,234.5"},
    {"~0.00", 0.25, "0.25"},
    {"~0.00", 2.0, "2.00"},
    // non-finite values ignore the pattern
    {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"0.00", std::numeric_limits<double>::infinity(), "INF"},
    {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
};

TEST(NumberFormat, PatternTable) {
    for (const TFormatCase& Case : FormatCases)
        EXPECT_EQ(FormatFloat(Case.Format, Case.Value), Case.Expected)
            << "pattern \"" << Case.Format << "\" value " << Case.Value;
}

// What a pattern writes for a negative value is a number again: editors read their cells back.
TEST(NumberFormat, NegativeValuesWrittenWithLiteralsReadBack) {
    for (const char* Format : {" 0.0000", " 0.00E+00", "'v '0.###"}) {
        const std::string Text = FormatFloat(Format, -0.79971);
        const std::size_t Minus = Text.find('-');
        ASSERT_NE(Minus, std::string::npos) << Format;
        EXPECT_TRUE(Minus + 1 < Text.size() && Text[Minus + 1] >= '0' && Text[Minus + 1] <= '9') << Format << ": " << Text;
    }
    EXPECT_NEAR(StrToVal(FormatFloat(" 0.0000", -0.79971)), -0.7997, 1e-15);
    EXPECT_NEAR(StrToVal(FormatFloat(" 0.00E+00", -1234.5)), -1230, 1e-12);
}

// The shortest text that reads back exactly, laid out like the general form.
TEST(NumberFormat, RoundTripFormReadsBackExactly) {
    struct TCase {
        double Value;
        const char* Expected;
    };
    const TCase Cases[] = {{0.1, "0.1"},
                           {5.3373488615829192, "5.337348861582919"},
                           {2.0425386241, "2.0425386241"},
                           {-1.5, "-1.5"},
                           {1e-20, "1E-20"},
                           {123456789012345678.0, "1.2345678901234568E17"},
                           {0.0001, "0.0001"},
                           {-0.0, "0"},
                           {std::numeric_limits<double>::quiet_NaN(), "NAN"},
                           {-std::numeric_limits<double>::infinity(), "-INF"}};
    for (const TCase& C : Cases) EXPECT_EQ(FloatToStrR(C.Value), C.Expected) << C.Value;
    std::mt19937_64 Bits(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t B = Bits();
        double x;
        std::memcpy(&x, &B, sizeof x);
        if (!std::isfinite(x)) continue;
        const std::string Text = FloatToStrR(x);
        EXPECT_EQ(StrToVal(Text), x) << Text;
        // never more than 17 significant digits
        std::string Digits;
        for (char c : Text.substr(0, Text.find('E')))
            if (c >= '0' && c <= '9' && !(Digits.empty() && c == '0')) Digits += c;
        EXPECT_LE(Digits.size(), 17u) << Text;
    }
}

TEST(NumberFormat, EmptyPatternIsGeneralForm) {
    EXPECT_EQ(FormatFloat("", 1.5), FloatToStrG(1.5));
    EXPECT_EQ(FormatFloat("", 0.1), FloatToStrG(0.1));
}

TEST(NumberFormat, FollowsDecimalSeparator) {
    const char Saved = DecimalSeparator();
    SetDecimalSeparator(',');
    const std::string Grouped = FormatFloat("#,##0.00", 1234.5);
    const std::string Plain = FormatFloat("0.0", 0.25);
    SetDecimalSeparator(Saved);
    EXPECT_EQ(Grouped, "1.234,50");
    EXPECT_EQ(Plain, "0,3");
}

TEST(NumberFormat, AlternatingPatternsUseTheirOwnSections) {
    // the per-thread cache of the last pattern must not leak one pattern's layout into another
    EXPECT_EQ(FormatFloat("0.0", 1.0), "1.0");
    EXPECT_EQ(FormatFloat("0.000E+00", 1.0), "1.000E+00");
    EXPECT_EQ(FormatFloat("0.0", 1.0), "1.0");
}

// A probability under a fixed pattern's last decimal reads "< 0.0001", never a zero that looks
// certain; everything else is written as FormatFloat writes it.
TEST(NumberFormat, SignificanceNeverReadsAsZero) {
    struct TCase {
        const char* Pattern;
        double P;
        const char* Shown;
    };
    const TCase Cases[] = {
        {"0.0000", 0.5, "0.5000"},           {"0.0000", 0.00006, "0.0001"},  {"0.0000", 0.00004, "< 0.0001"},
        {"0.0000", 1e-300, "< 0.0001"},      {"0.0000", 0, "< 0.0001"},      {"0.0000", 5e-324, "< 0.0001"},
        {"0.00", 0.001, "< 0.01"},           {"0.000", 1e-9, "< 0.001"},     {"#.###", 1e-9, "< .001"},
        {"0.00 %", 1e-9, "< 0.01 %"},        {"0.000;-0.000", 1e-9, "< 0.001"},
        {"0.000000E+00", 1e-12, "1.000000E-12"}, {"0", 0.4, "0"},            {"0.0000", 1, "1.0000"},
        {"0.0000", NAN, "NAN"},              {"0.0000", -1e-9, "0.0000"},    {"0.0000", INFINITY, "INF"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(FormatSignificance(Case.Pattern, Case.P), Case.Shown) << Case.Pattern << " " << Case.P;
    const char Saved = DecimalSeparator();
    SetDecimalSeparator(',');
    const std::string Comma = FormatSignificance("0.0000", 1e-9);
    SetDecimalSeparator(Saved);
    EXPECT_EQ(Comma, "< 0,0001");
}

// Plain fixed patterns take a one-conversion path. A second section that writes its own minus sign
// forces the general path with the same layout, so both must agree on every value: ordinary ones,
// decimal ties, values that round to zero, huge and tiny ones, and negative zero. Random values
// come from a fixed seed (TESMORA_SEED overrides it).
TEST(NumberFormat, PlainFixedPatternsAgreeWithTheGeneralPath) {
    const char* SeedText = std::getenv("TESMORA_SEED");
    const unsigned long long Seed = SeedText != nullptr ? std::strtoull(SeedText, nullptr, 10) : 20261215ULL;
    std::mt19937_64 Rng(Seed);
    std::vector<double> Values = {0.0,   -0.0,  0.5,     2.5,       -2.5,  0.125, -0.125, 1.005,   2.675,
                                  1e-9,  -1e-9, 0.0005,  -0.00049, 999.9995, 1e15,  1e20,  -1e300, 5e-324,
                                  123.456789012, 0.999999999, 9.9999995, -9.9999995};
    std::uniform_real_distribution<double> Uniform(-1000.0, 1000.0);
    std::uniform_int_distribution<int> Decimals(0, 7);
    for (int i = 0; i < 2000; ++i) {
        const double v = Uniform(Rng);
        const double Step = std::pow(10.0, -Decimals(Rng));
        Values.push_back(v);
        Values.push_back(std::round(v / Step) * Step + Step / 2);  // near a decimal tie
        Values.push_back(std::ldexp(v, static_cast<int>(Rng() % 200) - 100));
    }
    for (const char* Pattern : {"0.000000", "0.00", "0", "#", "#.00", ".000", "000.0", "00000", "#0.0000"}) {
        const std::string General = std::string(Pattern) + ";-" + Pattern;
        for (const double v : Values)
            ASSERT_EQ(FormatFloat(Pattern, v), FormatFloat(General, v))
                << "pattern \"" << Pattern << "\" value " << v << " (seed " << Seed << ")";
    }
}

}  // namespace
}  // namespace Tesmora

// Delimited text in and out: what reads (quoting, headers, delimiters, missing values, factors,
// number forms), every refusal with its message and an untouched table, the nearest-double rule,
// records across the reader's block boundary, and read -> write -> read over hostile tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <tesmora/DataTable.h>
#include "TestSupport.h"
#include "fuzz/DataTableFuzzChecks.h"

using namespace Tesmora;
using Tesmora::Testing::RaisedMessage;

namespace {

TDataTable ReadText(const std::string& Text, const TDelimitedOptions& Options = {}) {
    std::istringstream In(Text);
    TDataTable Table;
    ReadDelimited(In, Table, Options);
    return Table;
}

std::string WriteText(const TDataTable& Table, const TDelimitedOptions& Options = {}) {
    std::ostringstream Out;
    WriteDelimited(Out, Table, Options);
    return Out.str();
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Values of a table row after row, for comparing with an expected list (NaN bits included).
std::vector<std::uint64_t> AllBits(const TMtx& m) {
    std::vector<std::uint64_t> r;
    for (int i = 0; i < m.Length(); ++i) r.push_back(Bits(m.Values1D()[i]));
    return r;
}
std::vector<std::uint64_t> AllBits(std::initializer_list<double> v) {
    std::vector<std::uint64_t> r;
    for (double x : v) r.push_back(Bits(x));
    return r;
}

TDelimitedOptions WithFactors(std::vector<std::string> Names) {
    TDelimitedOptions O;
    O.FactorColumns = std::move(Names);
    return O;
}

// ================================================================== what reads

struct TReadCase {
    const char* Name;
    std::string Text;
    TDelimitedOptions Options;
    std::vector<std::string> Names;
    int Rows;
    std::initializer_list<double> Values;
};

TEST(DataTableRead, Forms) {
    TDelimitedOptions Tab;
    Tab.Delimiter = '\t';
    TDelimitedOptions Comma;
    Comma.DecimalSeparator = ',';
    TDelimitedOptions Hash;
    Hash.CommentPrefix = "#";
    TDelimitedOptions Header;
    Header.Header = dhYes;
    TDelimitedOptions Sentinel;
    Sentinel.MissingValues = {"-999", "."};
    const TReadCase Cases[] = {
        {"header and numbers", "a,b\n1,2\n3,4\n", {}, {"a", "b"}, 2, {1, 2, 3, 4}},
        {"no final newline", "a,b\n1,2\n3,4", {}, {"a", "b"}, 2, {1, 2, 3, 4}},
        {"CRLF line ends", "a,b\r\n1,2\r\n3,4\r\n", {}, {"a", "b"}, 2, {1, 2, 3, 4}},
        {"byte-order mark", "\xEF\xBB\xBF" "a,b\n1,2\n", {}, {"a", "b"}, 1, {1, 2}},
        {"no header detected", "1,2\n3,4\n", {}, {"V1", "V2"}, 2, {1, 2, 3, 4}},
        {"header told off", "1,2\n3,4\n", Header, {"1", "2"}, 1, {3, 4}},
        {"quoted header of numbers", "\"1\",\"2\"\n3,4\n", {}, {"1", "2"}, 1, {3, 4}},
        {"tab detected", "a\tb\tc\n1\t2\t3\n", {}, {"a", "b", "c"}, 1, {1, 2, 3}},
        {"semicolon detected", "a;b\n1;2\n", {}, {"a", "b"}, 1, {1, 2}},
        {"tab given, commas in names", "a,1\tb\n1\t2\n", Tab, {"a,1", "b"}, 1, {1, 2}},
        {"quoted names with delimiters and quotes", "\"x, y\",\"say \"\"hi\"\"\"\n1,2\n", {}, {"x, y", "say \"hi\""}, 1, {1, 2}},
        {"quoted name over two lines", "\"two\nlines\",b\n1,2\n", {}, {"two\nlines", "b"}, 1, {1, 2}},
        {"decimal comma, semicolons", "a;b\n1,5;-2,25\n", Comma, {"a", "b"}, 1, {1.5, -2.25}},
        {"missing tokens", "a,b,c\n,NA,N/A\nNaN,nan,null\n1, NA ,3\n", {}, {"a", "b", "c"}, 3,
         {NAN, NAN, NAN, NAN, NAN, NAN, 1, NAN, 3}},
        {"quoted number and quoted missing", "a,b\n\"1.5\",\"\"\n", {}, {"a", "b"}, 1, {1.5, NAN}},
        {"sentinel missing values", "a,b\n-999,.\n-998,1\n", Sentinel, {"a", "b"}, 2, {NAN, NAN, -998, 1}},
        {"number forms", "a,b,c,d,e,f\n+2.5,.5,5.,-0,1e-310,1E+05\n", {}, {"a", "b", "c", "d", "e", "f"}, 1,
         {2.5, 0.5, 5, -0.0, 1e-310, 1e5}},
        {"NaN spellings that are not tokens", "a,b,c\nNAN,-nan,-NaN\n", {}, {"a", "b", "c"}, 1, {NAN, NAN, NAN}},
        {"hexadecimal", "a,b,c,d\n0x10,-0x1.8p1,+0X1p-1074,0x1p-1080\n", {}, {"a", "b", "c", "d"}, 1, {16, -3, 0x1p-1074, 0.0}},
        {"infinities and range", "a,b,c,d\nInf,-inf,1e400,-1e-400\n", {}, {"a", "b", "c", "d"}, 1, {INF, -INF, INF, -0.0}},
        {"blanks around numbers", "a,b\n  1 ,\t2\t\n", {}, {"a", "b"}, 1, {1, 2}},
        {"blank lines skipped", "a,b\n\n1,2\n\r\n3,4\n\n", {}, {"a", "b"}, 2, {1, 2, 3, 4}},
        {"comment lines skipped", "# made by hand\na,b\n1,2\n# end\n", Hash, {"a", "b"}, 1, {1, 2}},
        {"one column", "x\n1\n2\n", {}, {"x"}, 2, {1, 2}},
        {"trailing empty field", "a,b\n1,\n", {}, {"a", "b"}, 1, {1, NAN}},
        {"header only", "a,b\n", {}, {"a", "b"}, 0, {}},
        {"empty text", "", {}, {}, 0, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDataTable T;
        ASSERT_EQ(RaisedMessage([&] { T = ReadText(Case.Text, Case.Options); }), "");
        EXPECT_EQ(T.Names, Case.Names);
        EXPECT_EQ(T.Rows(), Case.Rows);
        EXPECT_EQ(T.Cols(), static_cast<int>(Case.Names.size()));
        EXPECT_EQ(AllBits(T.Values), AllBits(Case.Values));
        EXPECT_TRUE(T.Warnings.empty());
    }
}

TEST(DataTableRead, FactorsAreCodedInOrderOfFirstAppearance) {
    const TDataTable T = ReadText("len,species\n1.5,setosa\n2,\"virginica\"\n3,setosa\n4,NA\n5,\"NA\"\n6,\n",
                                  WithFactors({"species"}));
    ASSERT_EQ(T.Cols(), 2);
    EXPECT_FALSE(T.IsFactor(0));
    EXPECT_TRUE(T.IsFactor(1));
    // An unquoted NA or empty cell is missing; a quoted one is a label.
    EXPECT_EQ(T.Levels[1], (std::vector<std::string>{"setosa", "virginica", "NA"}));
    EXPECT_TRUE(T.Levels[0].empty());
    EXPECT_EQ(AllBits(T.Values), AllBits({1.5, 0, 2, 1, 3, 0, 4, NAN, 5, 2, 6, NAN}));
    EXPECT_EQ(T.CellText(1, 1), "virginica");
    EXPECT_EQ(T.CellText(3, 1), "");
    EXPECT_EQ(T.CellText(0, 0), "1.5");
    EXPECT_EQ(T.IndexOf("species"), 1);
    EXPECT_EQ(T.IndexOf("Species"), -1);

    // A quoted label that ends the text without a line break.
    const TDataTable E = ReadText("a,b\n1,\"x\"", WithFactors({"b"}));
    EXPECT_EQ(E.Levels[1], std::vector<std::string>{"x"});

    // Without a header the columns go by V1, V2, ...; a label there is no reason for a header.
    const TDataTable U = ReadText("1,a\n2,b\n", WithFactors({"V2"}));
    EXPECT_EQ(U.Names, (std::vector<std::string>{"V1", "V2"}));
    EXPECT_EQ(U.Rows(), 2);
    EXPECT_EQ(U.Levels[1], (std::vector<std::string>{"a", "b"}));
}

TEST(DataTableRead, EmptyAndRepeatedNamesAreMadeUniqueWithWarnings) {
    // A fresh name never takes one a later column has (V2 here).
    const TDataTable T = ReadText("x,,x,x.1,x,V2\n1,2,3,4,5,6\n");
    EXPECT_EQ(T.Names, (std::vector<std::string>{"x", "V2.1", "x.2", "x.1", "x.3", "V2"}));
    EXPECT_EQ(T.Warnings, (std::vector<std::string>{
                              "column 2 has no name; it is called \"V2.1\"",
                              "column 3 repeats the name \"x\"; it is called \"x.2\"",
                              "column 5 repeats the name \"x\"; it is called \"x.3\"",
                          }));
}

// ================================================================== what is refused

struct TErrorCase {
    const char* Name;
    std::string Text;
    TDelimitedOptions Options;
    std::string Message;
};

TEST(DataTableRead, RefusalsNameTheLineAndLeaveTheTable) {
    TDelimitedOptions Short;
    Short.MaxLineLength = 8;
    TDelimitedOptions NoHeader;
    NoHeader.Header = dhNo;
    TDelimitedOptions CommaComma;
    CommaComma.Delimiter = ',';
    CommaComma.DecimalSeparator = ',';
    TDelimitedOptions QuoteDelimiter;
    QuoteDelimiter.Delimiter = '"';
    std::string Banana = "id,price\n";
    for (int i = 2; i < 17; ++i) Banana += std::to_string(i) + ",1.5\n";
    Banana += "17,banana\n";
    const TErrorCase Cases[] = {
        {"not a number", Banana, {}, "ReadDelimited: line 17, column \"price\": \"banana\" is not a number"},
        {"text column not named a factor", "a,b\n1,x\n", {}, "ReadDelimited: line 2, column \"b\": \"x\" is not a number"},
        {"two signs", "a\n+-1\n", {}, "ReadDelimited: line 2, column \"a\": \"+-1\" is not a number"},
        {"decimal comma not chosen", "a;b\n1,5;2\n", {}, "ReadDelimited: line 2, column \"a\": \"1,5\" is not a number"},
        {"hex without digits", "a\n0x\n", {}, "ReadDelimited: line 2, column \"a\": \"0x\" is not a number"},
        {"hex with a signed mantissa", "a\n0x-1\n", {}, "ReadDelimited: line 2, column \"a\": \"0x-1\" is not a number"},
        {"hex prefix before a NaN's spelling", "a\n0xnAN\n", {}, "ReadDelimited: line 2, column \"a\": \"0xnAN\" is not a number"},
        {"hex prefix before an infinity's spelling", "a\n-0xinf\n", {}, "ReadDelimited: line 2, column \"a\": \"-0xinf\" is not a number"},
        {"quoted text in a numeric column", "a\n\"1 2\"\n", {}, "ReadDelimited: line 2, column \"a\": \"1 2\" is not a number"},
        {"line with fewer fields", "a,b,c\n1,2,3\n\n4,5\n", {}, "ReadDelimited: line 4 has 2 fields, but the header has 3"},
        {"line with more fields", "1,2\n3,4,5\n", {}, "ReadDelimited: line 2 has 3 fields, but the first line has 2"},
        {"line numbers count quoted line breaks", "\"a\nb\",c\n1,2\n3\n", {}, "ReadDelimited: line 4 has 1 fields, but the header has 2"},
        {"unclosed quote", "a,b\n1,\"2\n3,4\n", {}, "ReadDelimited: line 2: a quoted field is not closed"},
        {"text after a closing quote", "a,b\n\"1\"x,2\n", {}, "ReadDelimited: line 2, field 1: text after the closing quote"},
        {"zero byte", std::string("a,b\n1,2\n3,\0", 11), {}, "ReadDelimited: line 3 holds a zero byte: this is not a text file"},
        {"name not UTF-8", "a,\xFF\xFE\n1,2\n", {}, "ReadDelimited: line 1 is not UTF-8 text"},
        {"label not UTF-8", "a,b\n1,\xC3\x28\n", WithFactors({"b"}), "ReadDelimited: line 2 is not UTF-8 text"},
        {"line too long", "a,b\n1,2\n123456,7890\n", Short, "ReadDelimited: line 3 is longer than 8 bytes"},
        {"unended line too long", "a,b\n1234567890123", Short, "ReadDelimited: line 2 is longer than 8 bytes"},
        {"factor column not in the file", "a,b\n1,2\n", WithFactors({"c"}), "ReadDelimited: no column is called \"c\""},
        {"words where no header is", "a,b\n", NoHeader, "ReadDelimited: line 1, column \"V1\": \"a\" is not a number"},
        {"decimal comma with comma delimiter", "a\n1\n", CommaComma,
         "ReadDelimited: the delimiter ',' cannot be a line break, the quote or the decimal separator"},
        {"delimiter is the quote", "a\n1\n", QuoteDelimiter,
         "ReadDelimited: the delimiter '\"' cannot be a line break, the quote or the decimal separator"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDataTable T = ReadText("kept,too\n1,2\n");
        T.Warnings = {"earlier"};
        std::istringstream In(Case.Text);
        EXPECT_EQ(RaisedMessage([&] { ReadDelimited(In, T, Case.Options); }), Case.Message);
        EXPECT_EQ(T.Names, (std::vector<std::string>{"kept", "too"}));
        EXPECT_EQ(AllBits(T.Values), AllBits({1, 2}));
        EXPECT_EQ(T.Warnings, std::vector<std::string>{"earlier"});
    }
}

TEST(DataTableRead, FilesThatCannotBeReadSayWhy) {
    const auto Dir = std::filesystem::temp_directory_path() / ("tesmora_datatable_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string Missing = (Dir / "none.csv").string();
    const std::string Locked = (Dir / "locked.csv").string();
    std::ofstream(Locked) << "a\n1\n";
    std::filesystem::permissions(Locked, std::filesystem::perms::none);
    const struct {
        const char* Name;
        std::string Path;
        std::string Message;
        bool RootReadsIt;  // root reads whatever the permissions say
    } Cases[] = {
        {"missing file", Missing, "ReadDelimited: cannot read \"" + Missing + "\": No such file or directory", false},
        {"a directory", Dir.string(), "ReadDelimited: cannot read \"" + Dir.string() + "\": Is a directory", false},
        {"no permission", Locked, "ReadDelimited: cannot read \"" + Locked + "\": Permission denied", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.RootReadsIt && ::geteuid() == 0) continue;
        TDataTable T = ReadText("kept\n1\n");
        EXPECT_EQ(RaisedMessage([&] { ReadDelimited(Case.Path, T); }), Case.Message);
        EXPECT_EQ(T.Names, std::vector<std::string>{"kept"});
    }
    std::filesystem::permissions(Locked, std::filesystem::perms::owner_all);
    TDataTable T;
    EXPECT_EQ(RaisedMessage([&] { ReadDelimited(Locked, T); }), "");
    EXPECT_EQ(T.Names, std::vector<std::string>{"a"});

    TDataTable Small;
    Small.Names = {"a"};
    Small.Values.SetIt(1, 1, false, {1});
    const std::string Unwritable = (Dir / "no" / "such" / "dir.csv").string();
    EXPECT_EQ(RaisedMessage([&] { WriteDelimited(Unwritable, Small); }),
              "WriteDelimited: cannot write \"" + Unwritable + "\": No such file or directory");
    // A file written and read back by name.
    const std::string Written = (Dir / "written.csv").string();
    WriteDelimited(Written, Small);
    EXPECT_EQ(RaisedMessage([&] { ReadDelimited(Written, T); }), "");
    EXPECT_EQ(AllBits(T.Values), AllBits({1}));
    std::filesystem::remove_all(Dir);
}

TEST(DataTableWrite, RefusesTablesThatDoNotHoldTogether) {
    TDataTable T;
    T.Names = {"a", "f"};
    T.Values.SetIt(2, 2, false, {1, 0, 2, 1});
    T.Levels = {{}, {"lo", "hi"}};
    EXPECT_EQ(WriteText(T), "a,f\n1,lo\n2,hi\n");
    struct {
        const char* Name;
        std::function<void(TDataTable&)> Spoil;
        std::string Message;
    } Cases[] = {
        {"names", [](TDataTable& t) { t.Names.pop_back(); }, "WriteDelimited: 1 names for 2 columns"},
        {"levels", [](TDataTable& t) { t.Levels.pop_back(); }, "WriteDelimited: levels for 1 of 2 columns"},
        {"code past the labels", [](TDataTable& t) { t.Values.Values(1)[1] = 2; },
         "WriteDelimited: row 2, column \"f\": 2 is not a code of its labels"},
        {"code not whole", [](TDataTable& t) { t.Values.Values(0)[1] = 0.5; },
         "WriteDelimited: row 1, column \"f\": 0.5 is not a code of its labels"},
        {"complex", [](TDataTable& t) { t.Values.SetComplex(true); }, "WriteDelimited: the values are complex"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDataTable U = T;
        Case.Spoil(U);
        std::ostringstream Out;
        EXPECT_EQ(RaisedMessage([&] { WriteDelimited(Out, U); }), Case.Message);
        EXPECT_EQ(Out.str(), "") << "nothing is written for a table that is refused";
    }
}

// ================================================================== numbers

TEST(DataTableNumbers, NearestDoubleTiesToEven) {
    struct {
        const char* Text;
        double Expected;
    } Cases[] = {
        // 2^53 + 1 and 2^53 + 3 lie halfway between doubles: the even neighbour wins.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        // 1 + 2^-53 exactly is halfway between 1 and the next double; a digit more is not.
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.000000000000000111022302462515654042363166809082031251", 1.0000000000000002},
        // The smallest subnormal, half of it (ties to even: zero) and a little more than half.
        {"4.9406564584124654e-324", 0x1p-1074},
        {"2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125e-324", 0.0},
        {"2.4703282292062328e-324", 0x1p-1074},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.7976931348623159e308", INF},  // rounds past the largest double
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TDataTable T = ReadText(std::string("x\n") + Case.Text + "\n");
        ASSERT_EQ(T.Rows(), 1);
        EXPECT_EQ(Bits(T.Values.Values1D()[0]), Bits(Case.Expected));
    }
}

// Every double's shortest text reads back to the same bits, across the exponent range and the
// subnormals; seed from TESMORA_TEST_SEED.
TEST(DataTableNumbers, ShortestFormsReadBackExactly) {
    const char* Env = std::getenv("TESMORA_TEST_SEED");
    const std::uint64_t Seed = Env != nullptr ? std::strtoull(Env, nullptr, 10) : 20270105;
    std::printf("seed %llu\n", static_cast<unsigned long long>(Seed));
    std::mt19937_64 Gen(Seed);
    TDataTable T;
    T.Names = {"v"};
    const int n = 200000;
    T.Values.Size(n, 1, false);
    for (int i = 0; i < n; ++i) {
        double v;
        do v = std::bit_cast<double>(Gen()); while (!std::isfinite(v));
        T.Values.Values1D()[i] = v;
    }
    const TDataTable Back = ReadText(WriteText(T));
    ASSERT_EQ(Back.Rows(), n);
    int Off = 0;
    for (int i = 0; i < n; ++i) Off += Bits(Back.Values.Values1D()[i]) != Bits(T.Values.Values1D()[i]);
    EXPECT_EQ(Off, 0);
}

// ================================================================== blocks

// Records that straddle the reader's 1 MiB block, at every offset around it: a quoted field
// with a doubled quote and a CRLF end, so each piece of the scanner meets the boundary.
TEST(DataTableRead, RecordsAcrossTheBlockBoundary) {
    const std::size_t Block = std::size_t{1} << 20;
    for (std::size_t Shift = 0; Shift < 24; ++Shift) {
        SCOPED_TRACE(Shift);
        std::string Text = "a,b\n";
        const std::string Pad(Block - 12 + Shift - Text.size() - 4, 'x');
        Text += "1,\"" + Pad + "\"\r\n";
        Text += "2,\"q\"\"z\"\r\n3,\"\"\"\"\r\n";
        const TDataTable T = ReadText(Text, WithFactors({"b"}));
        ASSERT_EQ(T.Rows(), 3);
        EXPECT_EQ(T.Levels[1], (std::vector<std::string>{Pad, "q\"z", "\""}));
        EXPECT_EQ(AllBits(T.Values), AllBits({1, 0, 2, 1, 3, 2}));
    }
    // A long line grows the block; more rows than a chunk of values holds.
    std::string Long = "a\n" + std::string(3 * Block, '1') + "\n";
    EXPECT_EQ(ReadText(Long).Rows(), 1);
    std::string Many = "a,b,c\n";
    for (int i = 0; i < 300000; ++i) Many += std::to_string(i) + ",0.5,-1\n";
    const TDataTable M = ReadText(Many);
    ASSERT_EQ(M.Rows(), 300000);
    EXPECT_EQ(M.Values.Values(299999)[0], 299999);
    EXPECT_EQ(M.Values.Values(123456)[1], 0.5);
}

// ================================================================== round trip

TEST(DataTableRoundTrip, HostileNamesLabelsAndValues) {
    TDataTable T;
    T.Names = {"plain", "with, comma", "say \"hi\"", "two\nlines", " blank ", "NA", "12", "#hash", "\xEF\xBB\xBF" "bom",
               "grp", "ünï", "-"};
    const double Values[] = {0.1, -0.0, 1e-310, INF, -INF, NAN, 1.7976931348623157e308, 5e-324, 123456789012345678.0,
                             1.0 / 3, 2, 0};
    const int Rows = 5, Cols = static_cast<int>(T.Names.size());
    T.Values.Size(Rows, Cols, false);
    T.Levels.assign(Cols, {});
    T.Levels[9] = {"", "NA", "a,b", "\"", " x", "3.5", "line\r\nbreak"};
    T.Levels[10] = {"ä", "null"};
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) T.Values.Values(r)[c] = Values[(r * 7 + c) % 12];
    for (int r = 0; r < Rows; ++r) T.Values.Values(r)[9] = r == 3 ? NAN : (r * 3) % 7;
    for (int r = 0; r < Rows; ++r) T.Values.Values(r)[10] = r % 2;
    // A comment prefix that numbers start with ("-") makes the writer quote them too.
    for (const char* Comment : {"#", "-"})
    for (const char Delimiter : {',', '\t', ';'})
        for (const char Decimal : {'.', ','}) {
            if (Delimiter == ',' && Decimal == ',') continue;
            SCOPED_TRACE(std::string(1, Delimiter) + Decimal + Comment);
            TDelimitedOptions O = WithFactors({"grp", "ünï"});
            O.Delimiter = Delimiter;
            O.DecimalSeparator = Decimal;
            O.CommentPrefix = Comment;
            const std::string Text = WriteText(T, O);
            TDataTable Back;
            ASSERT_EQ(RaisedMessage([&] { Back = ReadText(Text, O); }), "") << Text;
            EXPECT_EQ(Back.Names, T.Names);
            ASSERT_EQ(Back.Rows(), Rows);
            ASSERT_EQ(Back.Cols(), Cols);
            // Numbers come back to the bit, labels as the same texts (renumbered in order of
            // first appearance, unused ones gone).
            for (int r = 0; r < Rows; ++r)
                for (int c = 0; c < Cols; ++c) {
                    if (T.IsFactor(c)) EXPECT_EQ(Back.CellText(r, c), T.CellText(r, c)) << r << "," << c;
                    else EXPECT_EQ(Bits(Back.Values.Values(r)[c]), Bits(T.Values.Values(r)[c])) << r << "," << c;
                }
            EXPECT_EQ(Back.Levels[9], (std::vector<std::string>{"", "\"", "line\r\nbreak", "3.5"}));
            // A table that was read writes and reads back as itself.
            const TDataTable Again = ReadText(WriteText(Back, O), O);
            EXPECT_TRUE(FuzzChecks::SameTable(Again, Back));
            O.Delimiter = 0;  // and the delimiter is found again
            const TDataTable Detected = ReadText(Text, O);
            EXPECT_EQ(Detected.Names, T.Names);
        }
    // What the fuzz target checks, on this table's text.
    const std::string Text = WriteText(T, WithFactors({"grp", "ünï"}));
    EXPECT_EQ(FuzzChecks::CheckDelimited(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), "");
}

TEST(DataTableRoundTrip, FilesKeptByTheFuzzerBehave) {
    const std::filesystem::path Dirs[] = {std::filesystem::path(TESMORA_TEST_DATA) / "fuzz" / "delimited",
                                          std::filesystem::path(TESMORA_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "delimited"};
    int Inputs = 0;
    for (const auto& Dir : Dirs) {
        if (!std::filesystem::is_directory(Dir)) continue;
        for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
            std::ifstream In(Entry.path(), std::ios::binary);
            const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            EXPECT_EQ(FuzzChecks::CheckDelimited(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()), "")
                << Entry.path();
            ++Inputs;
        }
    }
    EXPECT_GT(Inputs, 0) << "the seed inputs are part of the tree";
}

}  // namespace

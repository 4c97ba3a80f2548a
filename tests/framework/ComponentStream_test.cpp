// Component streams: the text written, round trips of every property kind, the loading
// sequence, rejection of malformed streams with nothing left behind, and the fuzz seeds.
#include <tesmora/ComponentStream.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include <tesmora/ClassRegistry.h>
#include "TestSupport.h"
#include "fuzz/ComponentFuzzChecks.h"

namespace Tesmora {
namespace {

using FuzzChecks::TStreamProbe;
using Testing::RaisedMessage;

std::string Hex(const std::string& Bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string R;
    for (const char c : Bytes) {
        R += Digits[static_cast<unsigned char>(c) >> 4];
        R += Digits[static_cast<unsigned char>(c) & 15];
    }
    return R;
}

std::string VecHex(const TVec& V) {
    std::ostringstream S;
    V.SaveToStream(S);
    return Hex(S.str());
}

// Counts live instances, so a test can see that a failed read freed everything it built.
class TCountedProbe : public TStreamProbe {
public:
    explicit TCountedProbe(TComponent* AOwner = nullptr) : TStreamProbe(AOwner) { ++Live; }
    ~TCountedProbe() override { --Live; }
    std::string ClassName() const override { return "TCountedProbe"; }
    void Loaded() override {
        TStreamProbe::Loaded();
        Order.push_back(Name());
        if (Title() == "fail in Loaded") throw Exception("recomputation failed");
    }
    static inline int Live = 0;
    static inline std::vector<std::string> Order;
};

class ComponentStream : public ::testing::Test {
protected:
    void SetUp() override {
        FuzzChecks::RegisterProbe();
        RegisterClass<TCountedProbe>();
        TCountedProbe::Order.clear();
    }
};

TEST_F(ComponentStream, WritesOnlyStoredValuesThatDifferFromTheirDefaults) {
    TStreamProbe P;
    P.SetName("Probe1");
    P.SetLevel(0.25);
    P.SetTitle("it's\nhere");
    P.SetTail(FuzzChecks::ptLeft);
    P.Settings()->SetScale(2);
    const std::string Empty = VecHex(TVec());
    std::ostringstream GridRecord;
    TMtx().SaveToStream(GridRecord);
    // the data records are split into lines of 32 bytes
    auto Block = [](const std::string& H, const std::string& Indent) {
        std::string R;
        for (std::size_t i = 0; i < H.size(); i += 64) R += "\n" + Indent + H.substr(i, 64);
        return R;
    };
    const std::string Expected = "object Probe1: TStreamProbe\n"
                                 "  Level = 0.25\n"
                                 "  Title = 'it''s'#10'here'\n"
                                 "  Tail = ptLeft\n"
                                 "  Data.DataValues = {" + Block(Empty, "    ") + "}\n"
                                 "  Grid.DataValues = {" + Block(Hex(GridRecord.str()), "    ") + "}\n"
                                 "  Settings.Scale = 2\n"
                                 "  Settings.Weights.DataValues = {" + Block(Empty, "    ") + "}\n"
                                 "end\n";
    EXPECT_EQ(ComponentToText(P), Expected);
}

TEST_F(ComponentStream, RoundTripKeepsEveryStoredPropertyBitForBit) {
    TStreamProbe P;
    P.SetName("P");
    P.SetTag(-7);
    P.SetFlag(true);
    P.SetCount(INT_MAX);
    P.SetTitle(std::string("q'\t\x7f") + "\xc3\xa9 end");
    P.SetTail(FuzzChecks::ptRight);
    TVec V;
    V.SetIt(true, {1.5, -0.0, std::numeric_limits<double>::denorm_min(), INF});
    V.Caption = "complex data";
    V.ConditionCheck = false;
    P.SetData(V);
    TMtx M;
    M.SetIt(2, 3, false, {1, 2, 3, 4, 5, 1e300});
    M.AutoMtxType = true;
    M.TriangleForm = tfLower;
    M.TriangleUnit = true;
    M.ConditionNumber = cnNormInf;
    M.SetRefineSolution(true);
    M.Balance = btPerm;
    M.EigGenType = etBAz;
    M.SubDiag = 1;
    M.SuperDiag = 2;
    M.Caption = "grid";
    P.SetGrid(M);
    TVec W;
    W.SetIt(false, {0.1, 0.2});
    P.Settings()->SetWeights(W);
    new TStreamProbe(&P);                               // an unnamed child
    (new TStreamProbe(&P))->SetName("Second");          // and a named one
    for (const double Level : {double(NAN), -INF, 0.1, -0.0, 5e-324, 1.7976931348623157e308}) {
        P.SetLevel(Level);
        const auto Q = ComponentFromTextAs<TStreamProbe>(ComponentToText(P));
        EXPECT_EQ(ComponentToText(*Q), ComponentToText(P));
        EXPECT_EQ(Q->Name(), "P");
        EXPECT_EQ(Q->Tag(), -7);
        EXPECT_TRUE(Q->Flag());
        EXPECT_EQ(Q->Count(), INT_MAX);
        EXPECT_EQ(Q->Title(), P.Title());
        EXPECT_EQ(Q->Tail(), FuzzChecks::ptRight);
        EXPECT_EQ(std::memcmp(&Level, &static_cast<const double&>(Q->Level()), sizeof Level) == 0 || std::isnan(Level), true);
        EXPECT_EQ(Q->Data().Caption, "complex data");
        EXPECT_FALSE(Q->Data().ConditionCheck);
        ASSERT_TRUE(Q->Data().Complex());
        ASSERT_EQ(Q->Data().Length(), 2);
        EXPECT_EQ(std::memcmp(Q->Data().Values(), V.Values(), 4 * sizeof(double)), 0);
        const TMtx& G = Q->Grid();
        ASSERT_EQ(G.Rows(), 2);
        ASSERT_EQ(G.Cols(), 3);
        EXPECT_EQ(G.Values(1)[2], 1e300);
        EXPECT_TRUE(G.AutoMtxType && G.TriangleUnit && G.RefineSolution());
        EXPECT_EQ(G.TriangleForm, tfLower);
        EXPECT_EQ(G.ConditionNumber, cnNormInf);
        EXPECT_EQ(G.Balance, btPerm);
        EXPECT_EQ(G.EigGenType, etBAz);
        EXPECT_EQ(G.SubDiag, 1);
        EXPECT_EQ(G.SuperDiag, 2);
        EXPECT_EQ(G.Caption, "grid");
        EXPECT_EQ(Q->Settings()->Weights().Length(), 2);
        ASSERT_EQ(Q->ComponentCount(), 2);
        EXPECT_EQ(Q->Components(0)->Name(), "");
        EXPECT_EQ(Q->Components(1)->Name(), "Second");
        EXPECT_EQ(Q->Components(1)->Owner(), Q.get());
    }
}

TEST_F(ComponentStream, ReadingAppliesSettersWhileLoadingThenCallsLoadedInReadOrder) {
    const std::string Text = "object Outer: TCountedProbe\n"
                             "  count = 3\n"  // names compare without regard to case
                             "  object Inner: TCountedProbe\n"
                             "    Flag = TRUE\n"
                             "  end\n"
                             "  object Last: TCountedProbe\n"
                             "  end\n"
                             "end\n";
    const auto P = ComponentFromTextAs<TCountedProbe>(Text);
    EXPECT_EQ(P->Count(), 3);
    EXPECT_FALSE(P->Loading());
    EXPECT_EQ(P->LoadedCalls, 1);
    EXPECT_EQ(TCountedProbe::Order, (std::vector<std::string>{"Outer", "Inner", "Last"}));
    EXPECT_TRUE(static_cast<TStreamProbe*>(P->FindComponent("inner"))->Flag());
    EXPECT_EQ(RaisedMessage([&] { ComponentFromTextAs<TCountedProbe>("object TStreamProbe end"); }),
              "Stream holds a TStreamProbe, not a TCountedProbe");
}

TEST_F(ComponentStream, MalformedStreamsAreRejectedWithTheirLine) {
    const std::string Rec = VecHex(TVec());
    TVec Three;
    Three.SetIt(false, {1, 2, 3});
    const std::string Rec3 = VecHex(Three);
    std::ostringstream EmptyMtx;
    TMtx().SaveToStream(EmptyMtx);
    const std::string MtxRec = Hex(EmptyMtx.str());
    struct {
        const char* Name;
        std::string Text;
        std::string Message;  // after "Error reading component stream at line "
    } Cases[] = {
        {"unknown class", "object X: TNope\nend", "1: Class TNope not found"},
        {"unknown property", "object TStreamProbe\n  Colour = 1\nend", "2: property Colour does not exist"},
        {"unknown nested property", "object TStreamProbe\n  Settings.Shape = 1\nend", "2: property Settings.Shape does not exist"},
        {"path through a scalar", "object TStreamProbe\n  Level.X = 1\nend", "2: property Level.X does not exist"},
        {"value for a nested object", "object TStreamProbe\n  Settings = 1\nend", "2: invalid value for property Settings"},
        {"number for a boolean", "object TStreamProbe\n  Flag = 1\nend", "2: invalid value for property Flag"},
        {"string for a number", "object TStreamProbe\n  Level = '1'\nend", "2: invalid value for property Level"},
        {"bad number", "object TStreamProbe\n  Level = 1.2.3\nend", "2: invalid value for property Level"},
        {"integer out of range", "object TStreamProbe\n  Count = 2147483648\nend", "2: invalid value for property Count"},
        {"fraction for an integer", "object TStreamProbe\n  Count = 2.5\nend", "2: invalid value for property Count"},
        {"unknown enumeration name", "object TStreamProbe\n  Tail = ptUp\nend", "2: invalid value for property Tail"},
        {"setter raises", "object TStreamProbe\n  Count = -1\nend", "2: Count < 0"},
        {"given twice", "object TStreamProbe\n  Level = 1\n  LEVEL = 2\nend", "3: property LEVEL given twice"},
        {"no end", "object TStreamProbe\n  Level = 1\n", "3: unexpected end of text, 'end' expected"},
        {"no value", "object TStreamProbe\n  Level =\nend", "3: unexpected end of text, 'end' expected"},
        {"no equals", "object TStreamProbe\n  Level 1\nend", "2: '=' expected"},
        {"text after end", "object TStreamProbe\nend\nobject TStreamProbe\nend", "3: text after the end of the object"},
        {"not an object", "Level = 1", "1: 'object' expected"},
        {"empty", "", "1: unexpected end of text, 'object' expected"},
        {"unterminated string", "object TStreamProbe\n  Title = 'abc\nend", "2: unterminated string"},
        {"bad character code", "object TStreamProbe\n  Title = #256\nend", "2: bad character code in a string"},
        {"unexpected character", "object TStreamProbe\n  Title = \"x\"\nend", "2: unexpected character (code 34)"},
        {"unterminated binary", "object TStreamProbe\n  Data.DataValues = {00\n", "2: unterminated binary value"},
        {"odd hex digits", "object TStreamProbe\n  Data.DataValues = {000}\nend", "2: odd number of hexadecimal digits in a binary value"},
        {"bad hex digit", "object TStreamProbe\n  Data.DataValues = {0g}\nend", "2: bad hexadecimal digit in a binary value"},
        {"data without record", "object TStreamProbe\n  Data.Length = 3\nend", "2: property Data.DataValues missing"},
        {"record shorter than its header", "object TStreamProbe\n  Data.DataValues = {" + Rec.substr(0, 40) + "}\nend",
         "2: Error reading stream!"},
        {"length disagrees with record", "object TStreamProbe\n  Data.Length = 4\n  Data.DataValues = {" + Rec3 + "}\nend",
         "2: property Data.Length does not match its DataValues"},
        {"missing length", "object TStreamProbe\n  Data.DataValues = {" + Rec3 + "}\nend",
         "2: property Data.Length does not match its DataValues"},
        {"record with extra bytes", "object TStreamProbe\n  Data.DataValues = {" + Rec + "00}\nend",
         "2: property Data.DataValues holds more than its record"},
        {"record for a number", "object TStreamProbe\n  Level = {" + Rec + "}\nend", "2: invalid value for property Level"},
        {"unknown vector property", "object TStreamProbe\n  Data.Rows = 1\n  Data.DataValues = {" + Rec + "}\nend",
         "2: property Data.Rows does not exist"},
        {"lines of a vector apart", "object TStreamProbe\n  Data.Caption = 'a'\n  Level = 1\n  Data.DataValues = {" + Rec + "}\nend",
         "2: property Data.DataValues missing"},
        {"band width out of range", "object TStreamProbe\n  Grid.SubDiag = -1\n  Grid.DataValues = {" + MtxRec + "}\nend",
         "2: invalid value for property Grid.SubDiag"},
        {"duplicate child names", "object TStreamProbe\n object A: TStreamProbe\n end\n object a: TStreamProbe\n end\nend",
         "4: A component named a already exists"},
        {"bad component name", "object 9a: TStreamProbe\nend", "1: '9a' is not a valid component name"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(RaisedMessage([&] { ComponentFromText(Case.Text); }), "Error reading component stream at line " + Case.Message)
            << Case.Name;
    }
    // nesting deeper than a reader follows
    std::string Deep;
    for (int i = 0; i < 40; ++i) Deep += "object TStreamProbe\n";
    EXPECT_EQ(RaisedMessage([&] { ComponentFromText(Deep); }), "Error reading component stream at line 34: objects nested too deeply");
}

TEST_F(ComponentStream, FailedReadFreesEverythingItBuilt) {
    const std::string Late = "object A: TCountedProbe\n"
                             "  object B: TCountedProbe\n"
                             "    object C: TCountedProbe\n"
                             "    end\n"
                             "  end\n"
                             "  object D: TCountedProbe\n"
                             "    Count = -5\n"
                             "  end\n"
                             "end\n";
    EXPECT_EQ(RaisedMessage([&] { ComponentFromText(Late); }), "Error reading component stream at line 7: Count < 0");
    EXPECT_EQ(TCountedProbe::Live, 0);
    // an error of Loaded (a recomputation) passes unchanged, after every component was read
    const std::string InLoaded = "object A: TCountedProbe\n"
                                 "  object B: TCountedProbe\n"
                                 "    Title = 'fail in Loaded'\n"
                                 "  end\n"
                                 "end\n";
    EXPECT_EQ(RaisedMessage([&] { ComponentFromText(InLoaded); }), "recomputation failed");
    EXPECT_EQ(TCountedProbe::Live, 0);
    EXPECT_EQ(TCountedProbe::Order, (std::vector<std::string>{"A", "B"}));
}

// A probe whose Shared property stands for a process-wide setting: its setter asks the reader
// to write the value only once the read has succeeded. Its Loaded records how many writes had
// happened by then, and can read a stream of its own.
class TEffectProbe : public TCountedProbe {
public:
    explicit TEffectProbe(TComponent* AOwner = nullptr) : TCountedProbe(AOwner) {}
    std::string ClassName() const override { return "TEffectProbe"; }
    const TPropertyList& Properties() const override {
        using T = TEffectProbe;
        static const TPropertyList List(TStreamProbe::Properties(), {
            Property("Shared", &T::Shared, &T::SetShared).Default(0),
            Property("InnerText", &T::InnerText, &T::SetInnerText).Default(""),
        });
        return List;
    }
    int Shared() const { return FShared; }
    void SetShared(int Value) {
        FShared = Value;
        AfterComponentRead([Value] { Written.push_back(Value); });
    }
    const std::string& InnerText() const { return FInnerText; }
    void SetInnerText(const std::string& Value) { FInnerText = Value; }
    void Loaded() override {
        WrittenAtLoaded.push_back(static_cast<int>(Written.size()));
        if (!FInnerText.empty()) ComponentFromText(FInnerText);
        TCountedProbe::Loaded();
    }
    static inline std::vector<int> Written;
    static inline std::vector<int> WrittenAtLoaded;

private:
    int FShared = 0;
    std::string FInnerText;
};

TEST_F(ComponentStream, EffectsOutsideTheComponentsWaitForTheWholeRead) {
    RegisterClass<TEffectProbe>();
    const std::string Inner = "object TEffectProbe'#10'  Shared = 7'#10'end";
    struct {
        const char* Name;
        std::function<void()> Read;
        std::string Message;          // "" for a read that succeeds
        std::vector<int> Written;     // writes once the read is over
        std::vector<int> AtLoaded;    // writes seen by each Loaded, in read order
    } Cases[] = {
        {"a read that succeeds writes once it is over, in the order asked",
         [] { ComponentFromText("object A: TEffectProbe\n Shared = 1\n object B: TEffectProbe\n  Shared = 2\n end\nend"); },
         "", {1, 2}, {0, 0}},
        {"a later property fails", [] { ComponentFromText("object A: TEffectProbe\n Shared = 1\n Count = -1\nend"); },
         "Error reading component stream at line 3: Count < 0", {}, {}},
        {"a later component's Loaded fails",
         [] {
             ComponentFromText("object A: TEffectProbe\n Shared = 1\n object B: TEffectProbe\n  Title = 'fail in Loaded'\n end\nend");
         },
         "recomputation failed", {}, {0, 0}},
        {"the caller refuses the class",
         [] { ComponentFromTextAs<TEffectProbe>("object A: TCountedProbe\n object B: TEffectProbe\n  Shared = 1\n end\nend"); },
         "Stream holds a TCountedProbe, not a TEffectProbe", {}, {}},
        {"a read inside Loaded waits for the read around it",
         [&] { ComponentFromText("object A: TEffectProbe\n Shared = 1\n InnerText = '" + Inner + "'\nend"); }, "", {1, 7},
         {0, 0}},
        {"a read inside Loaded is dropped when the read around it fails",
         [&] {
             ComponentFromText("object A: TEffectProbe\n InnerText = '" + Inner +
                               "'\n object B: TEffectProbe\n  Title = 'fail in Loaded'\n end\nend");
         },
         "recomputation failed", {}, {0, 0, 0}},
    };
    for (const auto& Case : Cases) {
        TEffectProbe::Written.clear();
        TEffectProbe::WrittenAtLoaded.clear();
        EXPECT_EQ(RaisedMessage(Case.Read), Case.Message) << Case.Name;
        EXPECT_EQ(TEffectProbe::Written, Case.Written) << Case.Name;
        EXPECT_EQ(TEffectProbe::WrittenAtLoaded, Case.AtLoaded) << Case.Name;
        EXPECT_EQ(TCountedProbe::Live, 0) << Case.Name;
    }
    // Outside a read the setter writes at once.
    TEffectProbe::Written.clear();
    TEffectProbe P;
    P.SetShared(5);
    EXPECT_EQ(TEffectProbe::Written, std::vector<int>{5});
}

TEST_F(ComponentStream, FilesAndStreams) {
    TStreamProbe P;
    P.SetCount(9);
    const std::string File = ::testing::TempDir() + "/probe.txt";
    SaveComponentToFile(File, P);
    EXPECT_EQ(static_cast<TStreamProbe*>(LoadComponentFromFile(File).get())->Count(), 9);
    std::istringstream In(ComponentToText(P));
    EXPECT_EQ(static_cast<TStreamProbe*>(ReadComponent(In).get())->Count(), 9);
    EXPECT_EQ(RaisedMessage([] { LoadComponentFromFile("/nonexistent/probe.txt"); }),
              "Cannot open file \"/nonexistent/probe.txt\"");
}

// The seeds of the fuzz target and every input it ever failed on.
TEST_F(ComponentStream, FuzzSeedsAndKeptInputsBehave) {
    const std::filesystem::path Kept = std::filesystem::path(TESMORA_TEST_DATA) / "fuzz" / "component_stream";
    const std::filesystem::path Seeds = std::filesystem::path(TESMORA_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "component_stream";
    int Inputs = 0;
    for (const auto& Dir : {Kept, Seeds}) {
        if (!std::filesystem::is_directory(Dir)) continue;
        for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
            std::ifstream In(Entry.path(), std::ios::binary);
            const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            EXPECT_EQ(FuzzChecks::CheckComponentStream(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()), "")
                << Entry.path();
            ++Inputs;
        }
    }
    EXPECT_GT(Inputs, 0) << "the seed inputs are part of the tree";
}

}  // namespace
}  // namespace Tesmora

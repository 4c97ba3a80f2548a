// String lists: line operations, text splitting, files and batched change notification.
#include <tesmora/Strings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <tesmora/Exception.h>

namespace Tesmora {
namespace {

std::vector<std::string> LinesOf(const TStrings& S) {
    std::vector<std::string> Lines;
    for (int i = 0; i < S.Count(); ++i) Lines.push_back(S[i]);
    return Lines;
}

TEST(Strings, AddInsertDeletePut) {
    TStringList L;
    EXPECT_EQ(L.Add("b"), 0);
    EXPECT_EQ(L.Add("d"), 1);
    L.Insert(0, "a");
    L.Insert(2, "c");
    L.Insert(4, "e");
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    L.Delete(1);
    L.Put(0, "A");
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"A", "c", "d", "e"}));
    EXPECT_EQ(L.IndexOf("d"), 2);
    EXPECT_EQ(L.IndexOf("x"), -1);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
}

TEST(Strings, IndexOutOfBoundsRaises) {
    TStringList L{"x"};
    struct {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } Cases[] = {
        {"Get -1", [&] { (void)L.Get(-1); }, "List index out of bounds (-1)"},
        {"Get Count", [&] { (void)L.Get(1); }, "List index out of bounds (1)"},
        {"Put Count", [&] { L.Put(1, "y"); }, "List index out of bounds (1)"},
        {"Insert Count+1", [&] { L.Insert(2, "y"); }, "List index out of bounds (2)"},
        {"Delete Count", [&] { L.Delete(1); }, "List index out of bounds (1)"},
    };
    for (auto& Case : Cases) {
        try {
            Case.Call();
            ADD_FAILURE() << Case.Name << " did not raise";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Case.Message) << Case.Name;
        }
    }
    EXPECT_EQ(L.Count(), 1);
}

TEST(Strings, TextSplitsAndJoinsLines) {
    struct {
        const char* Text;
        std::vector<std::string> Lines;
    } Cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (auto& Case : Cases) {
        TStringList L{"old"};
        L.SetText(Case.Text);
        EXPECT_EQ(LinesOf(L), Case.Lines) << "text \"" << Case.Text << "\"";
    }
    TStringList L{"x", "", "y"};
    EXPECT_EQ(L.Text(), "x\n\ny\n");
}

class StringsFile : public ::testing::Test {
protected:
    // One file per test and process: the test runner starts tests as parallel processes.
    std::filesystem::path FileName =
        std::filesystem::temp_directory_path() /
        ("tesmora_strings_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    void TearDown() override { std::filesystem::remove(FileName); }
    void WriteRaw(const std::string& Bytes) { std::ofstream(FileName, std::ios::binary) << Bytes; }
    std::string ReadRaw() {
        std::ifstream F(FileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(F), {});
    }
};

TEST_F(StringsFile, SaveWritesLfAndLoadRoundTrips) {
    TStringList L{"1.5;2", "", "caf\xC3\xA9"};
    L.SaveToFile(FileName.string());
    EXPECT_EQ(ReadRaw(), "1.5;2\n\ncaf\xC3\xA9\n");
    TStringList R{"stale"};
    R.LoadFromFile(FileName.string());
    EXPECT_EQ(LinesOf(R), LinesOf(L));
}

TEST_F(StringsFile, LoadAcceptsCrLfAndByteOrderMark) {
    WriteRaw("\xEF\xBB\xBF" "a\r\nb\r\nc");
    TStringList L;
    L.LoadFromFile(FileName.string());
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(StringsFile, MissingFileRaisesAndKeepsLines) {
    TStringList L{"keep"};
    try {
        L.LoadFromFile((FileName.string() + ".missing"));
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot open file \"" + FileName.string() + ".missing\"");
    }
    EXPECT_EQ(LinesOf(L), std::vector<std::string>{"keep"});
}

TEST(Strings, ChangeNotificationIsBatched) {
    TStringList L;
    int Calls = 0;
    L.OnChange = [&] { ++Calls; };
    L.Add("a");
    EXPECT_EQ(Calls, 1);
    L.BeginUpdate();
    L.BeginUpdate();
    L.Add("b");
    L.Add("c");
    L.EndUpdate();
    EXPECT_EQ(Calls, 1) << "inner EndUpdate must not notify";
    L.EndUpdate();
    EXPECT_EQ(Calls, 2);
    L.BeginUpdate();
    L.EndUpdate();
    EXPECT_EQ(Calls, 2) << "a batch without changes must not notify";
    L.SetText("x\ny\nz\n");
    EXPECT_EQ(Calls, 3) << "SetText is one change";
    L.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(L.UpdateCount(), 0);
}

TEST(Strings, AddStringsOfItselfDoublesOnce) {
    TStringList L{"a", "b"};
    L.AddStrings(L);
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"a", "b", "a", "b"}));
    TStringList M{"z"};
    M.Assign(L);
    EXPECT_EQ(LinesOf(M), LinesOf(L));
}

TEST(Strings, CopiesTakeLinesButNotTheHandler) {
    TStringList A{"a", "b"};
    int Calls = 0;
    A.OnChange = [&] { ++Calls; };
    TStringList B(A);
    B.Add("c");
    EXPECT_EQ(Calls, 0);
    A = B;
    EXPECT_EQ(Calls, 1) << "assignment is a change of the target";
    EXPECT_EQ(LinesOf(A), (std::vector<std::string>{"a", "b", "c"}));
    TStringList C(std::move(B));
    EXPECT_EQ(C.Count(), 3);
    A = std::move(C);
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(C.Count(), 0);
}

}  // namespace
}  // namespace Tesmora

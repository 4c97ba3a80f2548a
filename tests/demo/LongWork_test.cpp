// Long work on the pages: the memory check, the progress dialog with Cancel, and what a refused,
// failed or cancelled generation leaves behind.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <deque>
#include <new>

#include "LongWork.h"
#include <tesmora/Math387.h>
#include "ProbPlot.h"
#include "VelmoraTest.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

// Bytes the heap holds for the program right now.
double AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 Info = mallinfo2();
    // Large blocks that malloc maps directly count in hblkhd and not in uordblks, so without the
    // second term the multi-megabyte vectors of these tests would go unseen.
    return static_cast<double>(Info.uordblks) + static_cast<double>(Info.hblkhd);
#endif
}

constexpr double GiB = 1024.0 * 1024 * 1024;

// Installs a measurement of the available memory, and an observer, for one test.
class LongWorkTest : public VelmoraTest {
protected:
    // The hooks outlive a single test, and several observers hold references to locals of the test
    // body, so they must be gone before the next test starts work. The delay is set to 500 again
    // because one test lowers it to 0.
    void TearDown() override {
        SetAvailableMemoryProbe(nullptr);
        SetLongWorkObserver(nullptr);
        SetLongWorkDelay(500);
        VelmoraTest::TearDown();
    }
    // Bytes is captured by value because the probe is called after this function has returned. It
    // must be zero or more, as the conversion to an unsigned integer is undefined for a negative
    // value or NaN.
    void Available(double Bytes) {
        SetAvailableMemoryProbe([Bytes] { return static_cast<std::uint64_t>(Bytes); });
    }
};

struct TMemoryCase {
    const char* Name;
    double Count, BytesPerItem, Available;
    const char* Message;  // "" when the size passes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then print the case name instead of the bytes of the struct.
void PrintTo(const TMemoryCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The units are powers of 1024: 1e9 points of 64 bytes are 6.4e10 bytes, and divided by 2^30 that
// is 59.6 GB. Exactly 1,048,576 available bytes pass for 1024 items of 1024 bytes. One byte less
// is refused, and as 1,048,575 is still below 1 MB it is written as 1024.0 KB.
const TMemoryCase MemoryCases[] = {
    {"Fits", 1e6, 64, 1 * GiB, ""},
    {"ExactlyFits", 1024, 1024, 1024 * 1024, ""},
    {"BillionPoints", 1e9, 64, 1 * GiB, "1,000,000,000 points need 59.6 GB of memory, but only 1.0 GB are available"},
    {"OneByteShort", 1024, 1024, 1024 * 1024 - 1,
     "1,024 points need 1.0 MB of memory, but only 1024.0 KB are available"},
    {"NothingAvailable", 10, 8, 0, "10 points need 80 bytes of memory, but only 0 bytes are available"},
    // Sizes the routines refuse themselves pass the check.
    {"Zero", 0, 64, 0, ""},
    {"Negative", -5, 64, 0, ""},
    // Sizes no routine can judge, and item sizes that make every count fit, are refused here.
    {"NaN", NAN, 64, 1 * GiB, "CheckMemory: (Count=NAN) or (Count=INF)"},
    {"Infinite", INF, 64, 1 * GiB, "CheckMemory: (Count=NAN) or (Count=INF)"},
    {"NaNBytes", 1e12, NAN, 1 * GiB, "CheckMemory: (BytesPerItem<=0) or (BytesPerItem=INF) or (BytesPerItem=NAN)"},
    {"ZeroBytes", 1e12, 0, 1 * GiB, "CheckMemory: (BytesPerItem<=0) or (BytesPerItem=INF) or (BytesPerItem=NAN)"},
    {"NegativeBytes", 1e12, -8, 1 * GiB, "CheckMemory: (BytesPerItem<=0) or (BytesPerItem=INF) or (BytesPerItem=NAN)"},
};

class MemoryCheckTest : public LongWorkTest, public ::testing::WithParamInterface<TMemoryCase> {};

TEST_P(MemoryCheckTest, NamesTheSizeAndTheMemory) {
    const TMemoryCase& Case = GetParam();
    Available(Case.Available);
    // Stays empty when CheckMemory returns normally, which is what the cases with an empty message
    // expect. An exception of another type is not caught here and fails the test.
    std::string Message;
    try {
        CheckMemory(Case.Count, Case.BytesPerItem, "points");
    } catch (const Exception& E) {
        Message = E.what();
    }
    EXPECT_EQ(Message, Case.Message);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoryCheckTest, ::testing::ValuesIn(MemoryCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Runs without the fixture, so it needs the probe to be unset, as LongWorkTest::TearDown leaves
// it. The wide bounds, 16 MB and 2^50 bytes, hold on ordinary machines yet catch a zero or a
// result in the wrong unit.
TEST(LongWorkMemory, MeasuresTheSystem) {
    const std::uint64_t Available = AvailableMemory();
    EXPECT_GT(Available, 16u * 1024 * 1024);
    EXPECT_LT(Available, std::uint64_t(1) << 50);
}

// Work that only ends when it is cancelled: the dialog must show, and its Cancel must stop it.
TEST_F(LongWorkTest, DialogCancelStopsTheWork) {
    SetLongWorkDelay(0);
    QWidget Page;
    Page.show();
    bool SawDialog = false, SawBusyText = false;
    QTimer Clicker;
    // RunLongWork does not return until the work ends, so the dialog can be reached just from a
    // timer that fires meanwhile. A tick that finds no dialog, or another window, does nothing and
    // the next one tries again.
    QObject::connect(&Clicker, &QTimer::timeout, [&] {
        auto* Dialog = QApplication::activeModalWidget();
        if (Dialog == nullptr || Dialog->objectName() != "LongWorkDialog") return;
        SawDialog = true;
        EXPECT_EQ(Dialog->windowTitle(), "Generate data");
        auto* Step = Dialog->findChild<QLabel*>("lblStep");
        auto* Cancel = Dialog->findChild<QPushButton*>("btnCancel");
        // Waits for the text set by Busy, which may reach the dialog after it is shown. The
        // enabled check keeps later ticks from clicking again while the cancellation is under way.
        if (Step->text() == "Sorting the points" && Cancel->isEnabled()) {
            SawBusyText = true;
            Cancel->click();
            // Until the work has seen it, the dialog says so and offers no second Cancel.
            EXPECT_EQ(Step->text(), "Cancelling...");
            EXPECT_FALSE(Cancel->isEnabled());
        }
    });
    Clicker.start(20);
    const auto Start = std::chrono::steady_clock::now();
    bool TimedOut = false;
    // CheckCancel has to leave the lambda by an exception: if it merely returned, the loop would
    // run its 30 seconds and set TimedOut. The limit keeps a broken Cancel from hanging the suite,
    // and a work function that ends normally would make Done true.
    const bool Done = RunLongWork(&Page, "Generate data", "5 points", [&](TLongWork& Work) {
        Work.Busy("Sorting the points");
        while (std::chrono::steady_clock::now() - Start < std::chrono::seconds(30)) Work.CheckCancel();
        TimedOut = true;
    });
    EXPECT_FALSE(Done);
    EXPECT_FALSE(TimedOut);
    EXPECT_TRUE(SawDialog);
    EXPECT_TRUE(SawBusyText);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the dialog is gone with the work
}

TEST_F(LongWorkTest, ShortWorkShowsNoDialogAndErrorsComeBack) {
    bool SawDialog = false;
    QTimer Watcher;
    // The result is accumulated with |=, so a dialog seen at one tick is not forgotten at the
    // next.
    QObject::connect(&Watcher, &QTimer::timeout, [&] { SawDialog |= QApplication::activeModalWidget() != nullptr; });
    Watcher.start(1);
    EXPECT_TRUE(RunLongWork(nullptr, "Generate data", "5 points", [](TLongWork& Work) { Work.Progress(1, 2); }));
    EXPECT_FALSE(SawDialog);

    struct TCase {
        std::function<void()> Raise;
        const char* Message;
    };
    // An error raised by the work reaches the caller with its text unchanged, while bad_alloc
    // becomes an Exception whose text is built from the third argument of RunLongWork.
    const TCase Cases[] = {
        {[] { ERaise("RandomWeibull: (a<=0) or (b<=0)"); }, "RandomWeibull: (a<=0) or (b<=0)"},
        {[] { throw std::bad_alloc(); }, "Not enough memory for 5 points"},
    };
    for (const TCase& Case : Cases) {
        std::string Message;
        try {
            RunLongWork(nullptr, "Generate data", "5 points", [&](TLongWork&) { Case.Raise(); });
        } catch (const Exception& E) {
            Message = E.what();
        }
        EXPECT_EQ(Message, Case.Message);
    }
}

TEST_F(LongWorkTest, FillsInPiecesWithProgress) {
    TVec V;
    // Three full pieces of 2^20 values and a last one of 5, so the remainder is tested too.
    V.SetLength(3 * (1 << 20) + 5);
    std::vector<int> Permille;
    SetLongWorkObserver([&](TLongWork& Work) { Permille.push_back(Work.Permille()); });
    ASSERT_TRUE(RunLongWork(nullptr, "Fill", "values", [&](TLongWork& Work) {
        FillInPieces(V, Work, [](TVec& Piece) { Piece.SetVal(7); }, 0.25, 0.75);
    }));
    // Each piece moves the progress by its share of the range 0.25 to 0.75, cut to whole
    // thousandths. After the first it is 0.25 + 0.5 * 1048576 / 3145733 = 0.4167, shown as 416.
    // After the third, 5 values are still missing, which gives 749 and not 750.
    EXPECT_EQ(Permille, (std::vector<int>{416, 583, 749, 750}));
    EXPECT_EQ(V.Values()[0], 7);
    EXPECT_EQ(V.Values()[V.Length() - 1], 7);
    // The first value of the third piece, where a wrong offset between pieces would show.
    EXPECT_EQ(V.Values()[2 * (1 << 20)], 7);
}

// ---------------------------------------------------------------- the probability pages

struct TPageCase {
    const char* Class;
    const char* SecondParameter;  // an answer to the second parameter's question
};

void PrintTo(const TPageCase& Case, std::ostream* Out) { *Out << Case.Class; }

const TPageCase PageCases[] = {{"TfrmNormalProb", "0.1"}, {"TfrmQQPlot", "0.1"}, {"TfrmWeibullProb", "2.2"}};

class ProbPageWorkTest : public LongWorkTest, public ::testing::WithParamInterface<TPageCase> {
protected:
    // The form has no parent, so FForm is its sole owner and Page is a second pointer to the same
    // object, valid until TearDown. If the cast fails, the fatal assertion makes GoogleTest skip
    // the test body.
    void SetUp() override {
        LongWorkTest::SetUp();
        FForm.reset(GetFormClass(GetParam().Class).Create(nullptr));
        Page = dynamic_cast<TfrmProbPlot*>(FForm.get());
        ASSERT_NE(Page, nullptr);
        FForm->resize(497, 439);
        FForm->show();
        // Handles the events posted by show() now, so that their allocations do not fall between
        // two heap measurements of a test.
        QApplication::processEvents();
    }
    void TearDown() override {
        FForm.reset();
        LongWorkTest::TearDown();
    }
    // Each question takes the next answer: the number of points, then the first and the second
    // parameter. Once the answers run out the default is accepted, so {"10"} sets just the count.
    // The click returns after the generation has ended, and callers can check the page at once.
    void Generate(std::deque<QString> Answers) {
        Page->InputQuery = [Answers](const QString&, const QString&, const QString& Default) mutable {
            QString Next = Answers.empty() ? Default : Answers.front();
            if (!Answers.empty()) Answers.pop_front();
            return Next;
        };
        Page->btnGenerate->click();
    }
    // Returned by value, so a copy taken before a generation still holds the old points
    // afterwards.
    std::vector<double> Xs() const { return Page->Series1->XValues().Values(); }
    std::vector<double> Ys() const { return Page->Series1->YValues().Values(); }

    TfrmProbPlot* Page = nullptr;

private:
    std::unique_ptr<QWidget> FForm;
};

TEST_P(ProbPageWorkTest, RefusedSizeAllocatesNothingAndKeepsThePage) {
    Available(1 * GiB);
    const std::vector<double> Before = Xs();
    const TSlopeLine Line = Page->Series1->SlopeLine;
    const double Heap = AllocatedBytes();
    Generate({"1000000000", "3", GetParam().SecondParameter});
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].starts_with("1,000,000,000 points need ")) << Errors[0];
    EXPECT_TRUE(Errors[0].ends_with(" GB of memory, but only 1.0 GB are available")) << Errors[0];
    // One array of 1e9 doubles would take 8e9 bytes, so the limit of 1e6 leaves room for the error
    // text but not for data.
    EXPECT_LT(AllocatedBytes() - Heap, 1e6);
    EXPECT_EQ(Xs(), Before);
    EXPECT_EQ(Page->Series1->SlopeLine.X1, Line.X1);
    EXPECT_EQ(Page->Series1->SlopeLine.Y2, Line.Y2);
}

// 3·2^20 points: several pieces of 8 MB each, so the cancellation comes with real storage taken.
TEST_P(ProbPageWorkTest, CancelledGenerationReleasesItsMemory) {
    Generate({"10"});  // the worker's first run sets up what a thread keeps for good
    const std::vector<double> Before = Xs();
    const double Heap = AllocatedBytes();
    int Reports = 0;
    double HeapWhileWorking = 0;
    SetLongWorkObserver([&](TLongWork& Work) {
        // Cancelling at the second report leaves pieces still to fill. The count must then stay at
        // 2, which shows that the work stopped there and reported nothing more.
        if (++Reports == 2) {
            HeapWhileWorking = AllocatedBytes();
            Work.Cancel();
        }
    });
    Generate({"3145728", "3", GetParam().SecondParameter});
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Reports, 2);
    EXPECT_GT(HeapWhileWorking - Heap, 3145728.0 * 8);  // the data was there...
    EXPECT_LT(AllocatedBytes() - Heap, 1e6);            // ...and is gone
    EXPECT_EQ(Xs(), Before);
}

TEST_P(ProbPageWorkTest, FailedGenerationReleasesItsMemory) {
    Generate({"10"});
    const std::vector<double> Before = Xs();
    const double Heap = AllocatedBytes();
    // Weibull: a parameter the generator refuses after the data was sized; the others: a plot
    // that fails for lack of memory.
    const bool Weibull = std::string(GetParam().Class) == "TfrmWeibullProb";
    if (Weibull) {
        Generate({"3145728", "0", "2"});
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], "RandomWeibull: (a<=0) or (b<=0)");
    } else {
        // At the sort, with the data and its pieces taken.
        SetLongWorkObserver([](TLongWork& Work) {
            // The filling reports its progress as 0 or more, so a negative value singles out the
            // sort, which has no measurable progress. The exception leaves through the work
            // function like a real allocation failure.
            if (Work.Permille() < 0) throw std::bad_alloc();
        });
        Generate({"3145728", "3", GetParam().SecondParameter});
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], "Not enough memory for 3,145,728 points");
    }
    EXPECT_LT(AllocatedBytes() - Heap, 1e6);
    EXPECT_EQ(Xs(), Before);
}

TEST_P(ProbPageWorkTest, LargeGenerationReplacesThePlot) {
    SetLongWorkObserver(nullptr);
    // More than one piece of 2^20 values: 1,048,576 and then 51,424. The order checked below must
    // therefore hold across the border between pieces. No probe is installed, so the machine's
    // real memory has to suffice.
    Generate({"1100000", "3", GetParam().SecondParameter});
    EXPECT_TRUE(Errors.empty());
    // Fatal on a mismatch, since front() and back() below need a vector that is not empty.
    ASSERT_EQ(Page->Series1->Count(), 1100000);
    const std::vector<double> X = Xs();
    EXPECT_TRUE(std::is_sorted(X.begin(), X.end()));
    EXPECT_EQ(Page->Series1->SlopeLine.X1, X.front());
    EXPECT_EQ(Page->Series1->SlopeLine.X2, X.back());
}

// The class name becomes part of the test name, so it must be unique in PageCases and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pages, ProbPageWorkTest, ::testing::ValuesIn(PageCases),
                         [](const auto& Info) { return std::string(Info.param.Class); });

}  // namespace
}  // namespace Tesmora

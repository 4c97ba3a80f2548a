// The pages that embed the component editors: how the editor sits in the page and how long it
// lives, the data each page gives its component (the regression page's load order included), and
// that what a user does in the editor reaches the page's component. Also the quick-start
// tutorial, whose calls must stay those of the libraries.
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

#include "EditorPages.h"
#include "InfoPages.h"
#include "Main.h"
#include <tesmora/NumberFormat.h>
#include <tesmora/PellaroEdit.h>
#include <tesmora/StatTools.h>
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A page created as the shell creates it, from its registered class, and shown.
template <class TPage>
std::unique_ptr<TPage> OpenPage(const char* Class) {
    std::unique_ptr<QWidget> Form(GetFormClass(Class).Create(nullptr));
    auto* Page = dynamic_cast<TPage*>(Form.get());
    if (Page == nullptr) return nullptr;
    Form.release();
    Page->resize(700, 500);
    Page->show();
    Settle();
    return std::unique_ptr<TPage>(Page);
}

QToolButton* ToolButton(TParametersEditForm& Editor, QAction* Action) {
    return qobject_cast<QToolButton*>(Editor.EditBar->widgetForAction(Action));
}

void Click(TParametersEditForm& Editor, QAction* Action) {
    QToolButton* Button = ToolButton(Editor, Action);
    ASSERT_NE(Button, nullptr);
    QTest::mouseClick(Button, Qt::LeftButton);
}

void Retype(QLineEdit* Edit, const char* Text) {
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);  // typing is complete
}

// ---------------------------------------------------------------- the embedding

struct TEmbedCase {
    const char* Name;
    const char* Caption;  // of the tree entry
    const char* Class;
    int MemoHeight;
    std::vector<const char*> Description;
    const char* SizeButton;
};

void PrintTo(const TEmbedCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TEmbedCase EmbedCases[] = {
    {"HypothesisTest", "Hypothesis testing editor", "TfrmHypTest", 65,
     {"Ready-to use hypothesis testing editor can be invoked with a single  procedure call (see the code) or simply "
      "by dropping a TMtxHypothesisTest  component on the form and then double clicking on it.",
      "Try changing data, hypothesis type and hypothesis method..."},
     "Data size"},
    {"Regression", "Regression editor", "TfrmMLREditor", 73,
     {"Ready to use multiple linear regression editor can be  invoked with a single  procedure call (see the code) "
      "or  simply by dropping a TMtxMulLinReg component on the form  and then double clicking on it.",
      "Try changing data and parameters ..."},
     "A size (r x c)"},
};

// The editor a page embeds, whichever page it is.
TParametersEditForm* EmbeddedEditor(QWidget* Page) {
    if (auto* Hyp = dynamic_cast<TfrmHypTest*>(Page)) return Hyp->Editor();
    if (auto* Reg = dynamic_cast<TfrmMLREditor*>(Page)) return Reg->Editor();
    return nullptr;
}

// What a user sees of the editor in its page: a part of the page filling the working area, no
// frame or title, the editor's own buttons but no "OK".
void ExpectEmbedded(TfrmBasic* Page, const TEmbedCase& Case) {
    TParametersEditForm* Editor = EmbeddedEditor(Page);
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->parentWidget(), Page);
    EXPECT_EQ(Editor->parent(), Page);
    EXPECT_FALSE(Editor->isWindow());
    EXPECT_TRUE(Editor->isVisible());
    EXPECT_TRUE(Editor->Embedded());
    EXPECT_EQ(Editor->geometry(), QRect(0, Case.MemoHeight, Page->width(), Page->height() - Case.MemoHeight));
    EXPECT_EQ(Page->Memo1->geometry(), QRect(0, 0, Page->width(), Case.MemoHeight));
    // No border or title bar: the editor's content begins at its top left corner.
    EXPECT_EQ(Editor->widget()->geometry(), Editor->rect());
    EXPECT_EQ(Editor->features(), QDockWidget::NoDockWidgetFeatures);
    QStringList Shown;
    for (QAbstractButton* Button : Page->findChildren<QAbstractButton*>())
        if (Button->isVisible() && qobject_cast<QToolButton*>(Button)) Shown << Button->text();
    EXPECT_FALSE(Shown.contains(QStringLiteral("OK"))) << Shown.join(',').toStdString();
    EXPECT_FALSE(Shown.contains(QStringLiteral("Cancel"))) << Shown.join(',').toStdString();
    for (const char* Caption : {"        Options    ", Case.SizeButton, "Recalculate"})
        EXPECT_TRUE(Shown.contains(QString::fromUtf8(Caption))) << Caption << ": " << Shown.join(',').toStdString();
}

int EntryIndex(const TfrmMain& Window, const char* Caption) {
    for (int i = 0; i < static_cast<int>(Window.Entries().size()); ++i)
        if (Window.Entries()[static_cast<std::size_t>(i)]->text(0) == QString::fromUtf8(Caption)) return i;
    return -1;
}

class EditorPageEmbedTest : public VelmoraTest, public ::testing::WithParamInterface<TEmbedCase> {};

TEST_P(EditorPageEmbedTest, TheShellShowsTheEditorInThePage) {
    const TEmbedCase& Case = GetParam();
    TfrmMain Window;
    Window.resize(900, 650);
    Window.show();
    Settle();
    const int Index = EntryIndex(Window, Case.Caption);
    ASSERT_GE(Index, 0);
    Window.SelectEntry(Index);
    Settle();
    auto* Page = dynamic_cast<TfrmBasic*>(Window.HostedForm());
    ASSERT_NE(Page, nullptr) << "placeholder or nothing";
    QStringList Description;
    for (const char* Line : Case.Description) Description << QString::fromUtf8(Line);
    EXPECT_EQ(Page->Memo1->toPlainText(), Description.join('\n'));
    ExpectEmbedded(Page, Case);

    // The editor follows the page as the window grows.
    Window.resize(1000, 750);
    Settle();
    ExpectEmbedded(Page, Case);

    // It goes with its page when another entry is opened.
    QPointer<TParametersEditForm> Editor = EmbeddedEditor(Page);
    Window.SelectEntry(0);
    Settle();
    EXPECT_TRUE(Editor.isNull());
}

// The window options of the editor would take it out of its page: toggling them leaves it there.
TEST_P(EditorPageEmbedTest, WindowOptionsKeepTheEditorInThePage) {
    const TEmbedCase& Case = GetParam();
    TfrmMain Window;
    Window.resize(900, 650);
    Window.show();
    Settle();
    ASSERT_GE(EntryIndex(Window, Case.Caption), 0);
    Window.SelectEntry(EntryIndex(Window, Case.Caption));
    auto* Page = dynamic_cast<TfrmBasic*>(Window.HostedForm());
    ASSERT_NE(Page, nullptr);
    TParametersEditForm* Editor = EmbeddedEditor(Page);
    ASSERT_NE(Editor, nullptr);
    for (QAction* Option : {Editor->DockItem, Editor->StayOnTopItem}) {
        for (int Click = 0; Click < 2; ++Click) {
            SCOPED_TRACE(Option->text().toStdString() + " click " + std::to_string(Click + 1));
            const bool Checked = Option->isChecked();
            Option->trigger();
            Settle();
            EXPECT_NE(Option->isChecked(), Checked);
            ExpectEmbedded(Page, Case);
        }
    }
}

TEST_P(EditorPageEmbedTest, EditorLivesAsLongAsThePage) {
    std::unique_ptr<TfrmBasic> Page = OpenPage<TfrmBasic>(GetParam().Class);
    ASSERT_NE(Page, nullptr);
    QPointer<TParametersEditForm> Editor = EmbeddedEditor(Page.get());
    ASSERT_FALSE(Editor.isNull());
    Page->hide();
    Settle();
    EXPECT_FALSE(Editor.isNull());  // hiding the page is not closing the editor
    Page->show();
    Settle();
    EXPECT_TRUE(Editor->isVisible());
    Page.reset();
    EXPECT_TRUE(Editor.isNull());
}

INSTANTIATE_TEST_SUITE_P(Pages, EditorPageEmbedTest, ::testing::ValuesIn(EmbedCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------- the hypothesis page

class HypTestPageTest : public VelmoraTest {};

// The samples are drawn anew for each page: 50 normal values each, standard deviation 0.2, about
// 5 and 3. A sample mean lies within 0.15 of its mean (5.3 standard errors) and a sample standard
// deviation within [0.12, 0.30] with a chance of failure below 1e-6 per page.
TEST_F(HypTestPageTest, SamplesSettingsAndWhatTheEditorShows) {
    std::unique_ptr<TfrmHypTest> First = OpenPage<TfrmHypTest>("TfrmHypTest");
    std::unique_ptr<TfrmHypTest> Second = OpenPage<TfrmHypTest>("TfrmHypTest");
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    for (TfrmHypTest* Page : {First.get(), Second.get()}) {
        const TMtxHypothesisTest& T = Page->MtxHypTest;
        const struct {
            const TVec& Data;
            double Mean;
        } Samples[] = {{T.DataVec1(), 5}, {T.DataVec2(), 3}};
        for (const auto& S : Samples) {
            ASSERT_EQ(S.Data.Length(), 50);
            EXPECT_FALSE(S.Data.Complex());
            const double Mean = S.Data.Mean();
            EXPECT_NEAR(Mean, S.Mean, 0.15);
            EXPECT_GT(S.Data.StdDev(Mean), 0.12);
            EXPECT_LT(S.Data.StdDev(Mean), 0.30);
        }
        EXPECT_EQ(T.Mean(), 5);
        EXPECT_EQ(T.Sigma(), 0.2);
        EXPECT_EQ(T.HypothesisMethod(), hmZTest);
        EXPECT_EQ(T.HypothesisType(), htTwoTailed);
        EXPECT_EQ(T.Alpha(), 0.05);
        EXPECT_EQ(T.Result(), hrNan);  // nothing is tested before "Recalculate"

        THypothesisTestEditor* Editor = Page->Editor();
        ASSERT_NE(Editor, nullptr);
        EXPECT_EQ(Editor->Test(), &Page->MtxHypTest);
        EXPECT_EQ(Editor->ComboBox1->currentText(), "Z test (one-sample)");
        EXPECT_EQ(Editor->EditPar0->text(), "5.00");
        EXPECT_EQ(Editor->EditPar1->text(), "0.20");
        EXPECT_TRUE(Editor->EditPar1->isVisible());
        EXPECT_EQ(Editor->EditAlpha->text(), "0.050");
        EXPECT_EQ(Editor->StringGridData1->Grid().RowCount(), 51);
        EXPECT_EQ(Editor->StringGridData1->CellText(1, 50).trimmed().toStdString(),
                  FormatFloat("0.0000", T.DataVec1().Values()[49]));
        EXPECT_EQ(Editor->STHypResult->text(), "NAN");
    }
    EXPECT_NE(First->MtxHypTest.DataVec1().Values()[0], Second->MtxHypTest.DataVec1().Values()[0]);
}

TEST_F(HypTestPageTest, WhatTheUserDoesInTheEditorChangesThePagesComponent) {
    std::unique_ptr<TfrmHypTest> Page = OpenPage<TfrmHypTest>("TfrmHypTest");
    ASSERT_NE(Page, nullptr);
    THypothesisTestEditor& Editor = *Page->Editor();
    const TMtxHypothesisTest& T = Page->MtxHypTest;

    Retype(Editor.EditPar0, "4.8");
    EXPECT_EQ(T.Mean(), 4.8);
    Retype(Editor.EditAlpha, "0.01");
    EXPECT_EQ(T.Alpha(), 0.01);
    QTest::mouseClick(Editor.HypTypeButtons->button(1), Qt::LeftButton);
    EXPECT_EQ(T.HypothesisType(), htRightTailed);

    // The pooled t test of the two samples (means 2 apart, 0.2 spread) rejects equal means.
    QTest::mouseClick(Editor.HypTypeButtons->button(0), Qt::LeftButton);
    Editor.ComboBox1->setCurrentIndex(hmTTest2Pooled);  // as the user's choice does
    emit Editor.ComboBox1->activated(hmTTest2Pooled);
    EXPECT_EQ(T.HypothesisMethod(), hmTTest2Pooled);
    EXPECT_FALSE(Editor.StringGridData2->isHidden());  // on the "Data" page, not the one shown
    EXPECT_FALSE(Editor.GroupBoxPars->isVisible());
    Click(Editor, Editor.ButtonRecalc);
    EXPECT_EQ(T.Result(), hrReject);
    EXPECT_EQ(Editor.STHypResult->text(), "Hypothesis rejected");
    EXPECT_LT(T.ConfLower(), T.ConfUpper());

    // "Data size" shortens both samples of the component.
    Editor.InputQuery = [](const QString&, const QString&, const QString&) { return QStringLiteral("10"); };
    Click(Editor, Editor.ButtonDataSize);
    EXPECT_EQ(T.DataVec1().Length(), 10);
    EXPECT_EQ(T.DataVec2().Length(), 10);
    EXPECT_EQ(Editor.StringGridData1->Grid().RowCount(), 11);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- the regression page

// Y = 1 + 2·x1 + 3·x2 plus a small alternating deviation, six observations.
const double X1[] = {1, 2, 3, 4, 5, 6};
const double X2[] = {2, 1, 4, 3, 6, 5};

void WriteRegressionY(const QString& Path) {
    TVec Y;
    Y.Size(6, false);
    for (int i = 0; i < 6; ++i) Y.Values()[i] = 1 + 2 * X1[i] + 3 * X2[i] + (i % 2 == 0 ? 0.01 : -0.01);
    Y.SaveToFile(Path.toStdString());
}

void WriteRegressionA(const QString& Path) {
    TMtx A;
    A.Size(6, 2, false);
    for (int i = 0; i < 6; ++i) {
        A.Values(i)[0] = X1[i];
        A.Values(i)[1] = X2[i];
    }
    A.SaveToFile(Path.toStdString());
}

void WriteGarbage(const QString& Path) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("this is no vector or matrix record");
}

enum TFileState { fsAbsent, fsValid, fsGarbage };

struct TLoadCase {
    const char* Name;
    TFileState Y, A;
    int YLength, ARows, ACols;
};

void PrintTo(const TLoadCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TLoadCase LoadCases[] = {
    {"BothFiles", fsValid, fsValid, 6, 6, 2},
    {"NoFiles", fsAbsent, fsAbsent, 0, 0, 0},
    // A is read only after Y was.
    {"MatrixWithoutVector", fsAbsent, fsValid, 0, 0, 0},
    {"MatrixAfterUnreadableVector", fsGarbage, fsValid, 0, 0, 0},
    // A matrix that cannot be read leaves the Y that was.
    {"VectorWithoutMatrix", fsValid, fsAbsent, 6, 0, 0},
    {"VectorWithUnreadableMatrix", fsValid, fsGarbage, 6, 0, 0},
};

// Runs in a folder of its own, where the test writes the page's data files.
class RegressionPageTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(QDir::setCurrent(Folder.path()));
    }
    void Write(TFileState State, const char* Name, void (*WriteValid)(const QString&)) {
        const QString Path = Folder.filePath(QString::fromUtf8(Name));
        if (State == fsValid) WriteValid(Path);
        if (State == fsGarbage) WriteGarbage(Path);
    }
    QTemporaryDir Folder;
};

class RegressionPageLoadTest : public RegressionPageTest, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(RegressionPageLoadTest, ReadsYThenA) {
    const TLoadCase& Case = GetParam();
    Write(Case.Y, "MulLinReg_Y.vec", WriteRegressionY);
    Write(Case.A, "MulLinReg_A.mtx", WriteRegressionA);
    std::unique_ptr<TfrmMLREditor> Page = OpenPage<TfrmMLREditor>("TfrmMLREditor");
    ASSERT_NE(Page, nullptr);
    const TMtxMulLinReg& R = Page->MtxMulLinReg;
    EXPECT_EQ(R.Y().Length(), Case.YLength);
    EXPECT_EQ(R.A().Rows(), Case.ARows);
    EXPECT_EQ(R.A().Cols(), Case.ACols);
    EXPECT_EQ(R.Weights().Length(), 0);
    EXPECT_EQ(R.Alpha(), 0.05);
    EXPECT_TRUE(R.Constant());
    EXPECT_FALSE(R.UseWeights());
    // The editor shows what was read.
    ASSERT_NE(Page->Editor(), nullptr);
    EXPECT_EQ(Page->Editor()->Regression(), &Page->MtxMulLinReg);
    EXPECT_EQ(Page->Editor()->StringGridY->Grid().RowCount(), Case.YLength + 1);
    EXPECT_EQ(Page->Editor()->StringGridA->Grid().RowCount(), Case.ARows + 1);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

INSTANTIATE_TEST_SUITE_P(Files, RegressionPageLoadTest, ::testing::ValuesIn(LoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RegressionPageTest, WhatTheUserDoesInTheEditorChangesThePagesComponent) {
    Write(fsValid, "MulLinReg_Y.vec", WriteRegressionY);
    Write(fsValid, "MulLinReg_A.mtx", WriteRegressionA);
    std::unique_ptr<TfrmMLREditor> Page = OpenPage<TfrmMLREditor>("TfrmMLREditor");
    ASSERT_NE(Page, nullptr);
    TMulLinRegressEditor& Editor = *Page->Editor();
    const TMtxMulLinReg& R = Page->MtxMulLinReg;

    Click(Editor, Editor.ButtonRecalc);
    const TVec& B = R.RegressResult()->B();
    ASSERT_EQ(B.Length(), 3);
    const double Expected[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(B.Values()[i], Expected[i], 0.05) << i;
        EXPECT_EQ(Editor.StringGridCoeff->CellText(0, i + 1).trimmed().toStdString(),
                  FormatFloat("0.0000", B.Values()[i]));
    }
    EXPECT_GT(R.RegressStatistics()->R2(), 0.999);
    EXPECT_FALSE(R.Dirty());

    // A value typed into the A grid reaches the component on "Recalculate".
    Editor.StringGridA->Grid().SetCell(1, 1, "10");
    Click(Editor, Editor.ButtonRecalc);
    EXPECT_EQ(R.A().Values(0)[0], 10);

    QTest::mouseClick(Editor.chkConstant, Qt::LeftButton);
    EXPECT_FALSE(R.Constant());
    Retype(Editor.EditAlpha, "0.1");
    EXPECT_EQ(R.Alpha(), 0.1);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Without data files the page opens empty; "Recalculate" then reports the empty data once, in
// the one error dialog, and the editor stays in the page.
TEST_F(RegressionPageTest, EmptyDataIsReportedOnceOnRecalculate) {
    std::unique_ptr<TfrmMLREditor> Page = OpenPage<TfrmMLREditor>("TfrmMLREditor");
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Errors.empty());
    TMulLinRegressEditor& Editor = *Page->Editor();
    Click(Editor, Editor.ButtonRecalc);
    Settle();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_FALSE(Errors.front().empty());
    EXPECT_TRUE(Editor.isVisible());
    EXPECT_EQ(Page->MtxMulLinReg.RegressResult()->B().Length(), 0);
}

// ---------------------------------------------------------------- the quick-start tutorial

// The tutorial's code as the compiler reads it: each snippet is compiled here and its text must be
// the tutorial's, so the tutorial cannot drift from the interfaces it teaches.
#define TUTORIAL_SNIPPET(Name, ...)        \
    void Name(TMtxMulLinReg& MtxMulLinReg) { \
        __VA_ARGS__                          \
    }                                        \
    constexpr const char* Name##Text = #__VA_ARGS__;

TUTORIAL_SNIPPET(OpenTheEditor, MulLinRegEdit(MtxMulLinReg, "Regression");)
TUTORIAL_SNIPPET(ShowTheCoefficients, MtxMulLinReg.Recalc(); TVec B; B.Copy(MtxMulLinReg.RegressResult()->B());
                 ViewValues(B, "Regression coefficients", true, false);)

QString WithoutBlanks(QString Text) {
    Text.remove(QRegularExpression(QStringLiteral("\\s")));
    return Text;
}

class QuickStartTest : public VelmoraTest {};

TEST_F(QuickStartTest, CodeIsTheLibrariesCode) {
    // The snippets exist to be compiled; running them would open modal windows.
    [[maybe_unused]] void (*Snippets[])(TMtxMulLinReg&) = {OpenTheEditor, ShowTheCoefficients};
    TfrmQuickStart Page;
    const QStringList Lines = Page.Memo1->toPlainText().split('\n');
    ASSERT_GE(Lines.size(), 2);
    EXPECT_EQ(Lines[0], "Doing multiple linear regression");
    EXPECT_TRUE(Lines[1].startsWith("-----"));
    // Code lines are the ones set in by five blanks.
    QString Code;
    for (const QString& Line : Lines)
        if (Line.startsWith(QStringLiteral("     ")) && !Line.trimmed().isEmpty()) Code += Line;
    const QString Compiled = QString::fromUtf8(OpenTheEditorText) + QString::fromUtf8(ShowTheCoefficientsText);
    EXPECT_EQ(WithoutBlanks(Code).toStdString(), WithoutBlanks(Compiled).toStdString());
    for (const char* Step : {"1) ", "2) ", "3) ", "4) ", "5) ", "Other thing to try:"}) {
        const auto Starts = [Step](const QString& Line) { return Line.startsWith(QString::fromUtf8(Step)); };
        EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(), Starts)) << Step;
    }
}

}  // namespace
}  // namespace Tesmora

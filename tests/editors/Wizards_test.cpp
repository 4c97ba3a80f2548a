// The analysis wizards, driven headless: every page and chart through the buttons, with the
// header, the buttons' states and captions at each step; the reports' lines and numbers against
// the components' results and R (tests/data/wizard_ref.csv, scripts/refdata/wizard_ref.R); the
// charts' series, titles and axes; the HTML and text exports; and the bad input a user can type.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <tesmora/ChartCommandBar.h>
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartWidget.h>
#include "EditorTestSupport.h"
#include <tesmora/MulLinRegWizard.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/PCAWizard.h>
#include <tesmora/PellaroEdit.h>
#include <tesmora/QtCanvas.h>
#include <tesmora/ReportDocument.h>
#include <tesmora/StRD.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>
#include <tesmora/Strings.h>
#include "TestSupport.h"
#include <tesmora/TypedValueEdit.h>
#include <tesmora/WizardCharts.h>
#include <tesmora/WizardReports.h>

namespace Tesmora {
namespace {

// ---------------------------------------------------------------- data and reference values

const std::string LongleyFile = std::string(TESMORA_TEST_DATA) + "/../../data/nist/linreg/Longley.dat";

// Splits a data row into the two inputs of the regression: column 0 is the response and goes to Y,
// columns 1 to 6 go to columns 0 to 5 of X. A data row must therefore hold at least seven numbers.
struct TLongley {
    TMtx X;  // x1 ... x6
    TVec Y;
    TLongley() {
        const TStRD D = ReadStRD(LongleyFile);
        const int n = static_cast<int>(D.Data.size());
        X.Size(n, 6, false);
        Y.Size(n, false);
        for (int i = 0; i < n; ++i) {
            Y.Values()[i] = D.Data[static_cast<std::size_t>(i)][0];
            for (int j = 0; j < 6; ++j) X.Values(i)[j] = D.Data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j) + 1];
        }
    }
};

// The file is read once, at the first call, and the tests share the result. It is handed out as
// const, so a test that needs changed data copies X first, as the singular design test does.
const TLongley& Longley() {
    static const TLongley L;
    return L;
}

// name -> values by index, from the R table.
const std::map<std::string, std::vector<double>>& RRef() {
    // A line of the table is name,index,value. Lines of one name may come in any order and be
    // mixed with other names, since a value is stored by its own index and not by its place in the
    // file.
    static const auto Table = [] {
        std::map<std::string, std::vector<double>> T;
        std::ifstream In(std::string(TESMORA_TEST_DATA) + "/wizard_ref.csv");
        std::string Line;
        // The first line is read and dropped, so it never reaches stoi below, which throws on text
        // that is not a number.
        std::getline(In, Line);
        while (std::getline(In, Line)) {
            std::stringstream S(Line);
            std::string Name, I, V;
            std::getline(S, Name, ',');
            std::getline(S, I, ',');
            std::getline(S, V, ',');
            auto& Col = T[Name];
            const auto Index = static_cast<std::size_t>(std::stoi(I));
            // The column grows to the greatest index seen. If index 3 comes first, the column gets
            // four cells with NAN in 0 to 2 until their own lines fill them, so a gap in the table
            // cannot pass for a real number.
            if (Col.size() <= Index) Col.resize(Index + 1, NAN);
            // strtod does not throw on a value too large or too small for a double, as std::stod
            // may.
            Col[Index] = std::strtod(V.c_str(), nullptr);
        }
        return T;
    }();
    return Table;
}

// The name must be in the table. An unknown one is recorded as a failure under its name and gives
// an empty vector, in which no index is valid.
const std::vector<double>& R(const std::string& Name) {
    const auto It = RRef().find(Name);
    // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile in a
    // function that has a result.
    EXPECT_NE(It, RRef().end()) << Name;
    static const std::vector<double> None;
    return It == RRef().end() ? None : It->second;
}

// The cells of the report line that starts with Prefix (a tab follows it), or none.
std::vector<std::string> RowStarting(const TWizardReport& Rep, const std::string& Prefix) {
    // rfind from position 0 can match only at the very start of a line, and the added tab closes
    // the label, so "1" does not find the line of "10". The first match wins: where two sections
    // use the same label, the earlier section's line is returned.
    for (const TReportLine& L : Rep.Lines)
        if (L.Text.rfind(Prefix + "\t", 0) == 0) return ReportCells(L.Text);
    return {};
}

// The section titles in order.
std::vector<std::string> Sections(const TWizardReport& Rep) {
    std::vector<std::string> Out;
    for (const TReportLine& L : Rep.Lines)
        if (L.Style == rlSection) Out.push_back(L.Text);
    return Out;
}

// ---------------------------------------------------------------- driving a wizard

void Click(QPushButton* B) { QTest::mouseClick(B, Qt::LeftButton); }

// The box is emptied and then gets one key event per character, so the wizard sees the empty text
// and every prefix on the way: "20" arrives as "", "2", "20". Several tests below depend on what
// these passing texts do to the data.
void TypeInto(QLineEdit* E, const char* Text) {
    E->selectAll();
    QTest::keyClick(E, Qt::Key_Delete);
    QTest::keyClicks(E, QString::fromUtf8(Text));
}

// Pastes Text over the box's text: one change, as a user's paste.
void PasteInto(QLineEdit* E, const char* Text) {
    // Typing a huge number would first pass through 9, 99, 999 and so on, sizes that do fit and
    // would be applied. A paste brings the whole number at once. The system clipboard is
    // overwritten and not restored.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(Text));
    E->selectAll();
    E->paste();
}

// One step of a walk through a wizard, and what the window shows after it.
struct TStep {
    // Show opens the window and belongs at the start of a walk. Next and Back click the button,
    // which must be enabled at that moment.
    enum TAction { Show, Next, Back } Action;
    const char* Page;  // object name of the page shown
    const char* Header;
    // The two flags and the caption below describe the state after the action, so they are also
    // what the next step starts from.
    bool BackEnabled;
    bool NextEnabled;
    const char* NextCaption;
    // Null skips the title check, as on the pages without a chart.
    const char* ChartTitle;  // on the chart page
};

// Screenshots of every step go to TESMORA_WIZARD_SCREENSHOTS when it names a folder.
void SaveShot(QWidget& W, const std::string& Name) {
    const char* Dir = std::getenv("TESMORA_WIZARD_SCREENSHOTS");
    // An unset and an empty variable both mean no screenshots, and then nothing is drawn or
    // written.
    if (Dir == nullptr || *Dir == 0) return;
    // Makes missing parent folders too, and an existing folder is no error.
    std::filesystem::create_directories(Dir);
    W.grab().save(QString::fromStdString(std::string(Dir) + "/" + Name + ".png"));
}

// Works for both wizards because their frame members have the same names. The chart is passed in
// because its member is called differently in the two (Chart and Chart1). A failed ASSERT leaves
// this function but not the test that called it, so checks after the call still run.
template <class TWizard>
void Walk(TWizard& W, std::span<const TStep> Steps, TChartWidget* Chart, const std::string& ShotPrefix) {
    // Collects the errors raised during the walk, so an unexpected one is reported at the end and
    // does not wait in a dialog.
    Testing::TErrorRecorder Errors;
    int n = 0;
    for (const TStep& S : Steps) {
        // Several steps expect the same page and header, so the running number tells which one
        // failed.
        SCOPED_TRACE(std::string("step ") + std::to_string(n) + " to " + S.Page + " / " + S.Header);
        switch (S.Action) {
            case TStep::Show: W.show(); break;
            case TStep::Next:
                // A mouse click on a disabled button does nothing. Without this stop the checks
                // below would compare the old page with the new step and hide the real cause.
                ASSERT_TRUE(W.btnNext->isEnabled());
                Click(W.btnNext);
                break;
            case TStep::Back:
                ASSERT_TRUE(W.btnBack->isEnabled());
                Click(W.btnBack);
                break;
        }
        EXPECT_EQ(W.PageControl->currentWidget()->objectName().toStdString(), S.Page);
        EXPECT_EQ(W.lblHeader->text().toStdString(), S.Header);
        EXPECT_EQ(W.btnBack->isEnabled(), S.BackEnabled);
        EXPECT_EQ(W.btnNext->isEnabled(), S.NextEnabled);
        EXPECT_EQ(W.btnNext->text().toStdString(), S.NextCaption);
        EXPECT_EQ(W.btnBack->text().toStdString(), "< &Back");
        EXPECT_EQ(W.btnCancel->text().toStdString(), "&Cancel");
        if (S.ChartTitle != nullptr) {
            // The next line reads element 0, so an empty title has to end the walk here.
            ASSERT_FALSE(Chart->Chart().Title().Text().empty());
            EXPECT_EQ(Chart->Chart().Title().Text()[0], S.ChartTitle);
        }
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        SaveShot(W, ShotPrefix + "_" + std::to_string(n));
        ++n;
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
}

// A PCA wizard on the six Longley regressors.
struct TPCAWizardFixture : ::testing::Test {
    TfrmPCAWiz W;
    TPCAWizardFixture() {
        // The data are there before the window is shown, so the first page opens with the sizes 16
        // and 6 in its boxes and "Next" enabled.
        W.MtxPCA.SetData(Longley().X);
    }
};

// A regression wizard on the Longley system.
struct TMLRWizardFixture : ::testing::Test {
    TfrmMulLinRegWiz W;
    TMLRWizardFixture() {
        // A and Y are both set before the window is shown. They have the same 16 rows, which the
        // first page requires before it lets the user go on.
        W.MtxMulLinReg.SetA(Longley().X);
        W.MtxMulLinReg.SetY(Longley().Y);
    }
};

// ================================================================ navigation

TEST_F(TPCAWizardFixture, EveryPageAndChartThroughTheButtons) {
    // The path goes forward to the last chart, back to the first page, and forward again. "Next"
    // carries the caption "&Calculate" on the second page only, and it is disabled only on the
    // last chart, while "Back" is disabled only on the first page.
    const TStep Steps[] = {
        {TStep::Show, "tsInputData", "Step 1 : Define data", false, true, "Next >", nullptr},
        {TStep::Next, "tsReportConfig", "Step 2 : Define PCA reports", true, true, "&Calculate", nullptr},
        {TStep::Next, "tsTextReport", "PCA : text reports", true, true, "Next >", nullptr},
        {TStep::Next, "tsChart", "PCA : Charts", true, true, "Next >", "Box plot"},
        {TStep::Next, "tsChart", "PCA : Charts", true, false, "Next >", "Scree plot"},
        {TStep::Back, "tsChart", "PCA : Charts", true, true, "Next >", "Box plot"},
        {TStep::Back, "tsTextReport", "PCA : text reports", true, true, "Next >", nullptr},
        {TStep::Back, "tsReportConfig", "Step 2 : Define PCA reports", true, true, "&Calculate", nullptr},
        {TStep::Back, "tsInputData", "Step 1 : Define data", false, true, "Next >", nullptr},
        // Once more: the results of the first run are replaced, and the box plot comes first again.
        {TStep::Next, "tsReportConfig", "Step 2 : Define PCA reports", true, true, "&Calculate", nullptr},
        {TStep::Next, "tsTextReport", "PCA : text reports", true, true, "Next >", nullptr},
        {TStep::Next, "tsChart", "PCA : Charts", true, true, "Next >", "Box plot"},
    };
    Walk(W, Steps, W.Chart, "pca");
    // Nothing was typed during the walk: the sizes come from the matrix the fixture set, and the
    // format and the mode are the defaults. The boxes can be read although another page is in
    // front.
    EXPECT_EQ(W.EditRows->text().toStdString(), "16");
    EXPECT_EQ(W.EditCols->text().toStdString(), "6");
    EXPECT_EQ(W.EditFmtString->text().toStdString(), "0.0000");
    EXPECT_EQ(W.CBoxPCAMode->currentText().toStdString(), "Correlation matrix");
}

// Four charts share one page, so the page name stays "tsChart" and only the title tells them
// apart. "Next" goes grey on the fourth, and going back passes the charts in reverse order before
// it reaches the text report.
TEST_F(TMLRWizardFixture, EveryPageAndChartThroughTheButtons) {
    const TStep Steps[] = {
        {TStep::Show, "tsInputData", "Step 1 : Define system of linear equations", false, true, "Next >", nullptr},
        {TStep::Next, "tsReportConfig", "Step 2 : Define regression reports", true, true, "&Calculate", nullptr},
        {TStep::Next, "tsTextReport", "Regression results : text report", true, true, "Next >", nullptr},
        {TStep::Next, "tsChart", "Regression results : Charts", true, true, "Next >", "Histogram of residuals"},
        {TStep::Next, "tsChart", "Regression results : Charts", true, true, "Next >", "Residuals normal probability plot"},
        {TStep::Next, "tsChart", "Regression results : Charts", true, true, "Next >", "Residuals Serial Correlation"},
        {TStep::Next, "tsChart", "Regression results : Charts", true, false, "Next >", "Residuals versus predicted values"},
        {TStep::Back, "tsChart", "Regression results : Charts", true, true, "Next >", "Residuals Serial Correlation"},
        {TStep::Back, "tsChart", "Regression results : Charts", true, true, "Next >", "Residuals normal probability plot"},
        {TStep::Back, "tsChart", "Regression results : Charts", true, true, "Next >", "Histogram of residuals"},
        {TStep::Back, "tsTextReport", "Regression results : text report", true, true, "Next >", nullptr},
        {TStep::Back, "tsReportConfig", "Step 2 : Define regression reports", true, true, "&Calculate", nullptr},
        {TStep::Back, "tsInputData", "Step 1 : Define system of linear equations", false, true, "Next >", nullptr},
    };
    Walk(W, Steps, W.Chart1, "mlr");
    EXPECT_EQ(W.Edit1->text().toStdString(), "16");
    EXPECT_EQ(W.Edit2->text().toStdString(), "6");
    // The significance level and the number format were not touched either, so these are the
    // wizard's defaults.
    EXPECT_EQ(W.Edit3->text().toStdString(), "0.05");
    EXPECT_EQ(W.Edit4->text().toStdString(), "0.0000");
    EXPECT_FALSE(W.Chart1->Chart().Legend().Visible());
}

// ================================================================ what the pages show

TEST(Wizards, CaptionsOfTheFrameAndThePages) {
    TfrmPCAWiz P;
    TfrmMulLinRegWiz M;
    // QAbstractButton is the common base of push buttons and check boxes, so one table covers
    // both. A push button that cannot be checked reports false, hence the false in the rows of the
    // plain buttons.
    struct TCase {
        QAbstractButton* Button;
        const char* Caption;
        bool Checked;
    };
    // The captions are compared letter by letter, with the & that marks the shortcut key, so a
    // changed text in a form has to be changed here as well.
    const TCase Cases[] = {
        {P.btnHelp, "&Help", false},
        {P.BtnEditData, "Edit", false},
        {P.ChkBoxDescStat, "Descriptive statistics", true},
        {P.ChkBoxCorrMtx, "Correlation matrix", true},
        {P.ChkBoxEigValues, "Eigenvalues", true},
        {P.ChkBoxPrinComp, "Principal components", true},
        {P.ChkBoxZScores, "Z Scores", true},
        {P.ChkBoxBarlett, "Barlett test for dimensinality", true},
        {M.BitBtnA, "Edit", false},
        {M.ChkBoxUseWeights, "Use weights ?", false},
        {M.ChkBoxRemoveInt, "Remove intercept ?", false},
        {M.ChkBoxCorr, "Correlation matrix", true},
        {M.ChkBoxDescStat, "Descriptive statistics", true},
        {M.ChkBoxRegCoeff, "Regression coefficients", true},
        {M.ChkBoxRes, "Residuals", true},
        {M.ChkBoxRegStats, "Basic regression statistic", true},
        {M.ChkBoxSerCorr, "Serial correlation", true},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(C.Button->text().toStdString(), C.Caption);
        EXPECT_EQ(C.Button->isChecked(), C.Checked) << C.Caption;
    }
    EXPECT_EQ(P.CBoxPCAMode->count(), 2);
    EXPECT_EQ(P.CBoxPCAMode->itemText(1).toStdString(), "Variance-covariance matrix");
    EXPECT_EQ(P.minimumSize(), QSize(450, 300));
    // The window is not shown in this test, so this is the size its constructor gives it.
    EXPECT_EQ(P.size(), QSize(475, 340));
    // Every page fits the design size: nothing is squeezed below its least size.
    for (QWidget* W : {static_cast<QWidget*>(&P), static_cast<QWidget*>(&M)}) {
        EXPECT_LE(W->minimumSizeHint().width(), 475) << W->objectName().toStdString();
        EXPECT_LE(W->minimumSizeHint().height(), 340) << W->objectName().toStdString();
    }
    EXPECT_EQ(P.Panel1->height(), 33);
    EXPECT_EQ(P.NumberFormat(), "0.0000");
    // Above each chart its command bar, without "Print" and "Save" (the report's export writes
    // the charts).
    for (QWidget* W : {static_cast<QWidget*>(&P), static_cast<QWidget*>(&M)}) {
        // The bar has no meta-object of its own, so findChildren cannot tell it from a widget.
        std::vector<const TChartCommandBar*> Bars;
        for (const QWidget* Child : W->findChildren<QWidget*>())
            if (const auto* Bar = dynamic_cast<const TChartCommandBar*>(Child)) Bars.push_back(Bar);
        // Without this check a wizard that had lost its bar would pass, since the loop below would
        // simply run zero times.
        ASSERT_FALSE(Bars.empty()) << W->objectName().toStdString();
        for (const TChartCommandBar* Bar : Bars) {
            // A bar that is not tied to a chart has nothing to act on, so the test stops here for
            // it.
            ASSERT_NE(Bar->ChartWidget(), nullptr);
            EXPECT_TRUE(Bar->ButtonVisible(ccZoom));
            EXPECT_TRUE(Bar->ButtonVisible(ccEdit));
            EXPECT_FALSE(Bar->ButtonVisible(ccPrint));
            EXPECT_FALSE(Bar->ButtonVisible(ccSave));
        }
    }
}

TEST(Wizards, CancelClosesTheWindow) {
    TfrmMulLinRegWiz W;
    W.show();
    // Makes sure the window was open, otherwise the last check would hold without any click.
    ASSERT_TRUE(W.isVisible());
    Click(W.btnCancel);
    EXPECT_FALSE(W.isVisible());
}

// 10^5 observations of 20 variables go through the window whole: the report shows every Z score
// line (its speed is measured in bench/editors/wizards_bench.cpp).
TEST(Wizards, LargeDataReachTheReportWhole) {
    const int Rows = 100000, Cols = 20;
    // A fixed start value, so the test does not depend on chance from run to run.
    std::uint64_t Seed = 20260102;
    const TMtx X = Testing::CorrelatedColumns(Rows, Cols, 0, Seed);
    TfrmPCAWiz W;
    W.MtxPCA.SetData(X);
    W.show();
    // The first click leads to the report options, the second computes and shows the text report,
    // which is page index 2.
    Click(W.btnNext);
    Click(W.btnNext);
    ASSERT_EQ(W.PageControl->currentIndex(), 2);
    const TWizardReport& Rep = W.Report();
    EXPECT_EQ(W.RichEdit->document()->blockCount(), Rep.Count());
    // The 2 stands for the section's title and for one closing line after the scores. With the
    // title at index i, the scores take i + 1 to i + 100000 and the closing line i + 100001, so
    // Count is i + 100002 and the difference is exactly Rows.
    EXPECT_EQ(Rep.Count() - Rep.IndexOf("Z Scores") - 2, Rows);
    // The text box must be usable again after the long fill.
    EXPECT_TRUE(W.RichEdit->isEnabled());
    // The last block is the closing line, so the one before it holds the scores of the last
    // observation. The next check finds the same text at index Count - 2 of the report.
    const QTextBlock Last = W.RichEdit->document()->lastBlock().previous();
    EXPECT_EQ(Last.text().toStdString(), Rep.Lines[static_cast<std::size_t>(Rep.Count() - 2)].Text);
}

TEST(Wizards, TabWidthIsSeventyPixelsOrTheMeasuredFormat) {
    TfrmPCAWiz W;
    W.show();
    const QFontMetrics Metrics(W.font());
    struct TCase {
        const char* Format;
        bool Wider;
    };
    // Two formats that fit into 70 pixels and one that is far longer, so both branches of the rule
    // are taken.
    const TCase Cases[] = {{"0.0000", false}, {"0", false}, {"0.000000000000000000000000E+00", true}};
    for (const TCase& C : Cases) {
        TypeInto(W.EditFmtString, C.Format);
        EXPECT_EQ(W.NumberFormat(), C.Format);
        // The width is measured for the format text with a plus sign in front, and 10 pixels of
        // space are added. The wizard uses this figure only when it is larger than 70.
        const int Measured = Metrics.horizontalAdvance(QStringLiteral("+") + QString::fromUtf8(C.Format)) + 10;
        EXPECT_EQ(W.TabWidth(), C.Wider ? Measured : 70) << C.Format;
        // Checks the table itself: if the font in use made a short format wide or the long one
        // narrow, the case would no longer test the branch it is meant for.
        EXPECT_EQ(Measured > 70, C.Wider) << C.Format;
        TWizardReport Rep;
        W.SetReportTabStops(Rep, 3);
        // The stops are multiples of the tab width starting at 0, so three columns at the least
        // width give 0, 70, 140.
        EXPECT_EQ(Rep.TabSets.back(), (std::vector<int>{0, W.TabWidth(), 2 * W.TabWidth()}));
    }
}

// ================================================================ bad input and the first page

TEST(Wizards, PCASizeBoxesResizeTheDataAndIgnoreWhatIsNotAWholeNumber) {
    Testing::TErrorRecorder Errors;
    TfrmPCAWiz W;
    W.show();
    EXPECT_FALSE(W.btnNext->isEnabled());  // an empty data matrix
    // What the data and the "Next" button must be once the text is in the box. The cases run in
    // order on one window, so each starts from the sizes the one before it left.
    struct TCase {
        QLineEdit* Box;
        const char* Text;
        int Rows, Cols;
        bool Next;
    };
    // "abc" and "-2" have no prefix that reads as a size, so 4 rows remain. "3x" passes through
    // "3", which is the present column count, and the "x" is then ignored. "0" is a valid size but
    // leaves nothing to analyse, so it is applied and disables "Next". With two columns, 999999999
    // rows of doubles would need about 16 GB.
    const TCase Cases[] = {
        {W.EditCols, "3", 0, 3, false}, {W.EditRows, "4", 4, 3, true},  {W.EditRows, "abc", 4, 3, true},
        {W.EditRows, "-2", 4, 3, true}, {W.EditCols, "3x", 4, 3, true}, {W.EditCols, "0", 4, 0, false},
        {W.EditCols, "2", 4, 2, true},  {W.EditRows, "=999999999", 4, 2, true},
        {W.EditRows, "=6", 6, 2, true},
    };
    for (const TCase& C : Cases) {
        // "=" marks a pasted size: a size too large for memory is ignored.
        if (C.Text[0] == '=')
            PasteInto(C.Box, C.Text + 1);
        else
            TypeInto(C.Box, C.Text);
        EXPECT_EQ(W.MtxPCA.Data().Rows(), C.Rows) << C.Text;
        EXPECT_EQ(W.MtxPCA.Data().Cols(), C.Cols) << C.Text;
        EXPECT_EQ(W.btnNext->isEnabled(), C.Next) << C.Text;
    }
    // Bad sizes are ignored in silence: none of the cases may raise an error message.
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST(Wizards, PCAResizingKeepsTheValuesThatFit) {
    TfrmPCAWiz W;
    // The four values fill the matrix row by row, so 4 sits in row 1, column 1.
    W.MtxPCA.SetData(Testing::Mtx(2, 2, {1, 2, 3, 4}));
    W.show();
    // The box goes from "2" over the empty text to "3". The empty text must not be taken as 0
    // rows, or the values checked below would be gone.
    TypeInto(W.EditRows, "3");
    ASSERT_EQ(W.MtxPCA.Data().Rows(), 3);
    EXPECT_EQ(W.MtxPCA.Data().Values(1)[1], 4);
    // The added row is filled with 0 and not left with whatever the memory held.
    EXPECT_EQ(W.MtxPCA.Data().Values(2)[0], 0);
}

TEST(Wizards, PCAModeAndFormatReachTheComponentAndTheReport) {
    TfrmPCAWiz W;
    W.MtxPCA.SetData(Longley().X);
    W.show();
    QTest::keyClick(W.CBoxPCAMode, Qt::Key_Down);  // as the user picks the second item
    EXPECT_EQ(W.CBoxPCAMode->currentIndex(), 1);
    // The choice reaches the component at once, before any click on "Next".
    EXPECT_EQ(W.MtxPCA.PCAMode(), PCACovMat);
    TypeInto(W.EditFmtString, "0.00");
    Click(W.btnNext);
    Click(W.btnNext);
    const TWizardReport& Rep = W.Report();
    EXPECT_NE(Rep.IndexOf("Covariance matrix"), -1);
    // The matrix section is named after the mode, so the correlation title must be gone and not
    // just joined by the other one.
    EXPECT_EQ(Rep.IndexOf("Correlation matrix"), -1);
    const auto Row = RowStarting(Rep, "A column 0");
    // Label, mean, standard deviation, minimum and maximum.
    ASSERT_EQ(Row.size(), 5u);
    // The expected text is R's mean in the format typed above. With the default of four decimals
    // the two texts would differ.
    EXPECT_EQ(Row[1], FormatFloat("0.00", R("desc_mean")[0]));
}

TEST_F(TMLRWizardFixture, SizeBoxesResizeTheWholeSystemAndIgnoreWhatDoesNotParse) {
    Testing::TErrorRecorder Errors;
    W.show();
    // The row box drives A, Y and the weights together, while the column box changes A alone. Y
    // and the weights must therefore have the length given by Rows after every case, even when the
    // text was refused.
    struct TCase {
        QLineEdit* Box;
        const char* Text;
        int Rows, Cols, YLength, WLength;
        bool Valid;
    };
    // The cases run in order on one window. Texts that do not read leave the sizes alone: "x"
    // keeps the 20 rows and "-1" the 3 columns. Zero columns are accepted but make the system
    // invalid until the next case sets 2.
    const TCase Cases[] = {
        {W.Edit1, "20", 20, 6, 20, 20, true},  {W.Edit1, "x", 20, 6, 20, 20, true},
        {W.Edit2, "3", 20, 3, 20, 20, true},   {W.Edit2, "-1", 20, 3, 20, 20, true},
        {W.Edit2, "0", 20, 0, 20, 20, false},  {W.Edit2, "2", 20, 2, 20, 20, true},
        {W.Edit1, "=2000000000", 20, 2, 20, 20, true}, {W.Edit1, "=12", 12, 2, 12, 12, true},
        // Typing goes on from the system as it was before the typing began: nothing was lost.
        {W.Edit1, "16", 16, 2, 16, 16, true},
    };
    for (const TCase& C : Cases) {
        // "=" marks a pasted size: a size too large for memory is ignored.
        if (C.Text[0] == '=')
            PasteInto(C.Box, C.Text + 1);
        else
            TypeInto(C.Box, C.Text);
        const TMtxMulLinReg& M = W.MtxMulLinReg;
        EXPECT_EQ(M.A().Rows(), C.Rows) << C.Text;
        EXPECT_EQ(M.A().Cols(), C.Cols) << C.Text;
        EXPECT_EQ(M.Y().Length(), C.YLength) << C.Text;
        EXPECT_EQ(M.Weights().Length(), C.WLength) << C.Text;
        EXPECT_EQ(W.btnNext->isEnabled(), C.Valid) << C.Text;
    }
    // Values that fit stay: the first rows of A and Y are Longley's.
    EXPECT_EQ(W.MtxMulLinReg.A().Values(0)[1], Longley().X.Values(0)[1]);
    // Index 15 was cut off when 12 rows were pasted. It is back because the 16 typed next is
    // applied to the system as it stood before the edits in this box began, which had 20 rows, and
    // not to the 12 rows left.
    EXPECT_EQ(W.MtxMulLinReg.Y().Values()[15], Longley().Y.Values()[15]);
    EXPECT_TRUE(Errors.Messages.empty());
}

// Growing the system by its size boxes keeps Longley's values in their rows and columns and
// puts 0 in every new cell of A, Y and the weights.
TEST_F(TMLRWizardFixture, GrowingTheSystemPadsWithZeros) {
    W.show();
    TypeInto(W.Edit2, "8");
    // The text passes through "2" on its way to "20". Rows 2 to 15 keep Longley's values only
    // because the passing size of two rows does not become the start for the next one.
    TypeInto(W.Edit1, "20");
    const TMtxMulLinReg& M = W.MtxMulLinReg;
    ASSERT_EQ(M.A().Rows(), 20);
    ASSERT_EQ(M.A().Cols(), 8);
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(M.A().Values(i)[j], i < 16 && j < 6 ? Longley().X.Values(i)[j] : 0) << i << "," << j;
        EXPECT_EQ(M.Y().Values()[i], i < 16 ? Longley().Y.Values()[i] : 0) << i;
        // The fixture sets no weights, so what the first 16 hold is not fixed by this test. Only
        // the new rows are.
        if (i >= 16) {
            EXPECT_EQ(M.Weights().Values()[i], 0) << i;
        }
    }
}

TEST_F(TMLRWizardFixture, WeightsInterceptAlphaAndFormat) {
    W.show();
    // Weights of another length than Y disable "Next" while they are used.
    W.MtxMulLinReg.SetWeights(Testing::Vec({1, 2, 3}));
    // Three weights do not match 16 observations, but that does not matter as long as the weights
    // are not used.
    EXPECT_TRUE(W.btnNext->isEnabled());
    W.ChkBoxUseWeights->click();
    EXPECT_TRUE(W.MtxMulLinReg.UseWeights());
    EXPECT_FALSE(W.btnNext->isEnabled());
    // Switched off again for good: the coefficient at the end of the test is compared with R's
    // unweighted fit.
    W.ChkBoxUseWeights->click();
    EXPECT_TRUE(W.btnNext->isEnabled());

    // The box says "Remove", the component says "Constant", so the two are opposites: ticked means
    // Constant() is false.
    W.ChkBoxRemoveInt->click();
    EXPECT_FALSE(W.MtxMulLinReg.Constant());
    // The intercept has to be back before the calculation below. Without it the coefficients would
    // be other numbers, and there would be no intercept as "Variable 0" to count from.
    W.ChkBoxRemoveInt->click();
    EXPECT_TRUE(W.MtxMulLinReg.Constant());

    struct TCase {
        const char* Text;
        double Alpha;
    };
    // The cases build on each other: "abc" and the empty text cannot be read, so the 0.1 of the
    // first case stays until "0.01" replaces it.
    const TCase Cases[] = {{"0.1", 0.1}, {"abc", 0.1}, {"", 0.1}, {"0.01", 0.01}};
    for (const TCase& C : Cases) {
        TypeInto(W.Edit3, C.Text);
        // Enter ends the typing, and only then is the value taken over.
        QTest::keyClick(W.Edit3, Qt::Key_Return);
        EXPECT_EQ(W.MtxMulLinReg.Alpha(), C.Alpha) << C.Text;
    }
    TypeInto(W.Edit4, "0.000");
    EXPECT_EQ(W.NumberFormat(), "0.000");
    Click(W.btnNext);
    Click(W.btnNext);
    const TWizardReport& Rep = W.Report();
    // The confidence level is 100 (1 - alpha), so the 0.01 typed last must show up as 99.00 % in
    // both interval columns.
    EXPECT_NE(Rep.IndexOf("variable\tcoefficient\tdeviation\t99.00 % CI\t99.00 % CI"), -1);
    const auto Row = RowStarting(Rep, "Variable 3");
    ASSERT_EQ(Row.size(), 5u);
    // Index 0 is the intercept, so "Variable 3" is the coefficient of the third regressor and
    // stands at index 3 of R's list as well.
    EXPECT_EQ(Row[1], FormatFloat("0.000", R("lm_coef")[3]));
}

// Alpha is taken when its typing is complete (Enter, the focus leaving, or "Next"), so "0.0" on
// the way to "0.05" never reaches the component; a text that does not read tints the box and
// opens no dialog.
TEST_F(TMLRWizardFixture, AlphaIsTakenWhenItsTypingIsComplete) {
    Testing::TErrorRecorder Errors;
    W.show();
    struct TCase {
        const char* Typed;
        // A plain function pointer, which a lambda can become only if it captures nothing. That is
        // why the wizard is passed in as an argument.
        void (*Complete)(TfrmMulLinRegWiz&);
        double Alpha;
        // True when the box must be tinted and carry a tool tip after the typing ended.
        bool Refused;
    };
    // Three ways to end the typing and one bad text. "0.1x" must leave the 0.2 of the case before
    // it, and the good "0.01" that follows must clear the tint again. The click on "Next" comes
    // last because it leaves the page.
    const TCase Cases[] = {
        {"0.05", [](TfrmMulLinRegWiz& Wiz) { QTest::keyClick(Wiz.Edit3, Qt::Key_Return); }, 0.05, false},
        {"0.2",
         [](TfrmMulLinRegWiz& Wiz) {
             // The event is sent straight to the box, so the case does not depend on the platform
             // having given the window the real focus.
             QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(Wiz.Edit3, &Out);
         },
         0.2, false},
        {"0.1x", [](TfrmMulLinRegWiz& Wiz) { QTest::keyClick(Wiz.Edit3, Qt::Key_Return); }, 0.2, true},
        {"0.01", [](TfrmMulLinRegWiz& Wiz) { Click(Wiz.btnNext); }, 0.01, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Typed);
        // Read before the typing, so the check that follows covers the whole run of prefixes and
        // not just the final text.
        const double Before = W.MtxMulLinReg.Alpha();
        TypeInto(W.Edit3, C.Typed);
        EXPECT_EQ(W.MtxMulLinReg.Alpha(), Before);  // every prefix ("0", "0.", "0.0") left alone
        C.Complete(W);
        EXPECT_EQ(W.MtxMulLinReg.Alpha(), C.Alpha);
        EXPECT_EQ(ShowsRefusedValue(W.Edit3), C.Refused);
        // The tool tip comes and goes with the tint, so a box that shows a good value has none.
        EXPECT_EQ(!W.Edit3->toolTip().isEmpty(), C.Refused);
    }
    // The click did both things: it took the value over and went on to the page of report options.
    EXPECT_EQ(W.PageControl->currentIndex(), 1);  // "Next" took the last one
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(TMLRWizardFixture, ASingularDesignReachesTheErrorDialogAndTheWizardStays) {
    Testing::TErrorRecorder Errors;
    // A copy, since the matrix behind Longley() is shared by the other tests.
    TMtx A = Longley().X;
    // An exact multiple of another column leaves the coefficients of the two without a unique
    // answer, so the calculation has to refuse.
    for (int i = 0; i < A.Rows(); ++i) A.Values(i)[5] = 2 * A.Values(i)[0];  // x6 = 2 x1
    W.MtxMulLinReg.SetA(A);
    W.show();
    Click(W.btnNext);
    ASSERT_EQ(W.PageControl->currentIndex(), 1);
    Click(W.btnNext);
    // Exactly one message: the failure is reported once and not again by a later stage.
    ASSERT_EQ(Errors.Messages.size(), 1u);
    EXPECT_FALSE(Errors.Messages[0].empty());
    // The failed run must leave the wizard as it was before the click: same page, same header,
    // same caption, and the text box not stuck in a disabled state. The user can then go back and
    // correct the data.
    EXPECT_EQ(W.PageControl->currentIndex(), 1);
    EXPECT_EQ(W.lblHeader->text().toStdString(), "Step 2 : Define regression reports");
    EXPECT_EQ(W.btnNext->text().toStdString(), "&Calculate");
    EXPECT_TRUE(W.RichEdit->isEnabled());
}

TEST(Wizards, AnInconsistentSystemNeverReachesRecalc) {
    struct TCase {
        const char* Name;
        int Rows, Cols, YLength;
    };
    // An empty system, a matrix without columns, and a Y that is one shorter and one longer than
    // the 4 rows of A.
    const TCase Cases[] = {{"empty", 0, 0, 0}, {"no columns", 4, 0, 4}, {"Y too short", 4, 2, 3}, {"Y too long", 4, 2, 5}};
    for (const TCase& C : Cases) {
        // A new wizard per case, so no result of an earlier case can be mistaken for one of this
        // case.
        TfrmMulLinRegWiz W;
        TMtx A;
        A.Size(C.Rows, C.Cols, false);
        A.SetVal(1);
        TVec Y;
        Y.Size(C.YLength, false);
        W.MtxMulLinReg.SetA(A);
        W.MtxMulLinReg.SetY(Y);
        W.show();
        EXPECT_FALSE(W.btnNext->isEnabled()) << C.Name;
        // Even a click that arrives while disabled leaves the first page.
        W.btnNextClick();
        // The handler was called directly, past the disabled button, so it has to check the system
        // by itself and stay on page 0.
        EXPECT_EQ(W.PageControl->currentIndex(), 0) << C.Name;
        // An empty coefficient vector shows that no calculation took place.
        EXPECT_TRUE(W.MtxMulLinReg.RegressResult()->B().Length() == 0) << C.Name;
    }
}

// ================================================================ the data editors

TEST(Wizards, EditButtonsOpenTheEditorOnCopiesAndTakeWhatItReturns) {
    TfrmMulLinRegWiz W;
    std::vector<std::string> Captions;
    // The wizard asks for edited data through this callback. Replacing it keeps the real editor
    // closed and lets the test decide what comes back: here 5 rows of i and i squared.
    W.EditMatrix = [&](TMtx& M, const std::string& Caption) {
        Captions.push_back(Caption);
        M.Size(5, 2, false);
        for (int i = 0; i < 5; ++i) {
            M.Values(i)[0] = i;
            M.Values(i)[1] = i * i;
        }
    };
    // The same for vectors, used for both Y and the weights. It writes the values 1, 3.5, 5, 7.5
    // and 9.
    W.EditVector = [&](TVec& V, const std::string& Caption) {
        Captions.push_back(Caption);
        EXPECT_EQ(V.Length(), 5);  // A's row count, given to Y and the weights
        for (int i = 0; i < V.Length(); ++i) V.Values()[i] = 1 + 2 * i + (i % 2) * 0.5;
    };
    W.show();
    EXPECT_FALSE(W.btnNext->isEnabled());
    // Only A is edited here, yet Y is expected to have 5 elements afterwards: taking over the new
    // matrix also adjusts the length of Y, which is what makes the system valid.
    Click(W.BitBtnA);
    EXPECT_EQ(W.Edit1->text().toStdString(), "5");
    EXPECT_EQ(W.Edit2->text().toStdString(), "2");
    EXPECT_EQ(W.MtxMulLinReg.Y().Length(), 5);
    EXPECT_TRUE(W.btnNext->isEnabled());
    Click(W.BitBtnY);
    Click(W.BitBtnW);
    // The list holds the captions in the order of the clicks, so it also shows that each button
    // opened its own editor once.
    EXPECT_EQ(Captions, (std::vector<std::string>{"Independent variables", "Dependent variable", "Weights"}));
    // Index 2 is 1 + 2 * 2 + 0 = 5, and index 1 of the weights is 1 + 2 * 1 + 0.5 = 3.5.
    EXPECT_EQ(W.MtxMulLinReg.Y().Values()[2], 5);
    EXPECT_EQ(W.MtxMulLinReg.Weights().Values()[1], 3.5);
}

TEST(Wizards, PCAEditButtonOpensTheMatrixEditorModally) {
    TfrmPCAWiz W;  // the wizard's own editor query: the vector/matrix editor
    W.show();
    std::string Caption;
    // Has to be set up before the click: the click does not return until the modal editor is
    // closed, so the code that works in the editor must already be waiting.
    Testing::WhenModal([&] {
        auto* F = Testing::ShownWindow<TPellaroEditForm>();
        ASSERT_NE(F, nullptr);
        Caption = F->windowTitle().toStdString();
        EXPECT_TRUE(F->windowFlags() & Qt::WindowStaysOnTopHint);
        // Tabs separate columns and line breaks separate rows, so the pasted text is a matrix of 2
        // rows and 3 columns.
        QGuiApplication::clipboard()->setText("1\t2\t3\n4\t5\t7\n");
        F->APaste->trigger();
        // Closing the editor ends the modal loop and hands the pasted matrix back to the wizard.
        F->close();
    });
    Click(W.BtnEditData);
    // An object given to deleteLater is destroyed by the event loop. None is running here, so the
    // pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked outside the callback on purpose: if the editor had never opened, the caption would
    // still be empty and the test would fail.
    EXPECT_EQ(Caption, "Editinig data...");
    ASSERT_EQ(W.MtxPCA.Data().Rows(), 2);
    EXPECT_EQ(W.MtxPCA.Data().Values(1)[2], 7);
    EXPECT_EQ(W.EditRows->text().toStdString(), "2");
    EXPECT_EQ(W.EditCols->text().toStdString(), "3");
    EXPECT_TRUE(W.btnNext->isEnabled());
}

// Opening "Independent variables", "Dependent variable" and "Weights" in the real editor and
// closing them untouched gives the same coefficients to the last digit, whatever format the
// editor shows.
TEST_F(TMLRWizardFixture, ViewingTheDataInTheEditorChangesNoCoefficient) {
    Testing::TErrorRecorder Errors;  // an error must fail the test, not wait in a dialog
    // The editor's format is shared by the whole program, so it is saved here and put back at the
    // end for the tests that follow.
    const std::string SavedFormat = EditorNumberFormat();
    W.show();
    W.MtxMulLinReg.Recalc();
    TVec Before;
    // A copy of the numbers, because the component's own vector is overwritten by the calculations
    // below.
    Before.Copy(W.MtxMulLinReg.RegressResult()->B());
    // "0.00E+00" shows three significant digits. If the editor wrote its shown texts back into the
    // data on closing, the coefficients would change visibly.
    for (const char* Format : {"0.0000000000", "0.00E+00"}) {
        SCOPED_TRACE(Format);
        SetEditorNumberFormat(Format);
        for (QPushButton* Button : {W.BitBtnA, W.BitBtnY, W.BitBtnW}) {
            Testing::WhenModal([] {
                auto* F = Testing::ShownWindow<TPellaroEditForm>();
                ASSERT_NE(F, nullptr);
                F->close();
                // An editor that stays open would keep the modal loop running and the test would
                // hang. It is reported as a failure and then closed by force.
                if (F->isVisible()) {
                    ADD_FAILURE() << "the editor refused to close";
                    F->CloseWithoutCommit();
                }
            });
            Click(Button);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        W.MtxMulLinReg.Recalc();
        const TVec& After = W.MtxMulLinReg.RegressResult()->B();
        ASSERT_EQ(After.Length(), Before.Length());
        // Compared without a tolerance: the same input in the same calculation must give the same
        // bits.
        for (int i = 0; i < After.Length(); ++i) EXPECT_EQ(After.Values()[i], Before.Values()[i]) << i;
    }
    SetEditorNumberFormat(SavedFormat);
    EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
}

// ================================================================ the reports' numbers

// Formats the numbers are compared in: the wizard's default and nine significant digits.
const char* const CompareFormats[] = {"0.0000", "0.00000000E+00"};

TEST(WizardReports, LongleyRegressionAgreesWithRToTheDigitsShown) {
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    Reg.Recalc();
    // The component is computed once and only the report is made anew, so the two formats show the
    // same numbers.
    for (const char* Fmt : CompareFormats) {
        SCOPED_TRACE(Fmt);
        TMulLinRegReportOptions O;
        O.NumberFormat = Fmt;
        const TWizardReport Rep = MulLinRegReport(Reg, O);
        // Seven lines: the intercept as variable 0 and the six regressors.
        for (int i = 0; i < 7; ++i) {
            const auto Row = RowStarting(Rep, "Variable " + std::to_string(i));
            ASSERT_EQ(Row.size(), 5u) << i;
            EXPECT_EQ(Row[1], FormatFloat(Fmt, R("lm_coef")[i])) << i;
            EXPECT_EQ(Row[2], FormatFloat(Fmt, R("lm_se")[i])) << i;
            EXPECT_EQ(Row[3], FormatFloat(Fmt, R("lm_lwr")[i])) << i;
            EXPECT_EQ(Row[4], FormatFloat(Fmt, R("lm_upr")[i])) << i;
        }
        // A label has to match up to the tab, blanks included, and "Adjusted R squared :" is the
        // one without a blank at its end. The order is that of the values under lm_stat.
        const char* const StatLines[] = {"Residuals variance : ", "R squared : ", "Adjusted R squared :", "F value : ",
                                         "Probability of F : "};
        for (int k = 0; k < 5; ++k) {
            const auto Row = RowStarting(Rep, StatLines[k]);
            ASSERT_EQ(Row.size(), 2u) << StatLines[k];
            // The probability is shown by the significance rule, the other statistics plainly.
            const double Stat = R("lm_stat")[static_cast<std::size_t>(k)];
            EXPECT_EQ(Row[1], k == 4 ? FormatSignificance(Fmt, Stat) : FormatFloat(Fmt, Stat)) << StatLines[k];
        }
        // Residuals: the third cell of each line after the header.
        const int First = Rep.IndexOf("Actual\tPredicted\tResidual") + 1;
        // The lines are taken by position, since their first cell is a Y value and no label to
        // search for.
        for (int i = 0; i < 16; ++i) {
            const auto Cells = ReportCells(Rep.Lines[static_cast<std::size_t>(First + i)].Text);
            ASSERT_EQ(Cells.size(), 3u);
            EXPECT_EQ(Cells[0], FormatFloat(Fmt, Longley().Y.Values()[i]));
            EXPECT_EQ(Cells[2], FormatFloat(Fmt, R("lm_resid")[static_cast<std::size_t>(i)])) << i;
        }
        // Lags count from 1 and R's list from index 0, so lag k is compared with entry k - 1. Ten
        // lags are the most the report lists.
        for (int k = 1; k <= 10; ++k) {
            const auto Row = RowStarting(Rep, std::to_string(k));
            ASSERT_EQ(Row.size(), 2u) << k;
            EXPECT_EQ(Row[1], FormatFloat(Fmt, R("lm_acf")[static_cast<std::size_t>(k - 1)])) << k;
        }
        // The Durbin-Watson value and 2(1 - r1) are close but not equal, so each has its own
        // reference value.
        EXPECT_NE(Rep.IndexOf("Durbin-Watson value : " + FormatFloat(Fmt, R("lm_dw")[0])), -1);
        EXPECT_NE(Rep.IndexOf("2(1 - lag 1 correlation) : " + FormatFloat(Fmt, R("lm_dw_r1")[0])), -1);
        // summary(lm): Estimate, Std. Error, t value, Pr(>|t|) per coefficient.
        for (int i = 0; i < 7; ++i) {
            const auto Row = RowStarting(Rep, "Coefficient " + std::to_string(i));
            ASSERT_EQ(Row.size(), 5u) << i;
            EXPECT_EQ(Row[1], FormatFloat(Fmt, R("lm_coef")[i])) << i;
            EXPECT_EQ(Row[2], FormatFloat(Fmt, R("lm_se")[i])) << i;
            EXPECT_EQ(Row[3], FormatFloat(Fmt, R("lm_t")[i])) << i;
            EXPECT_EQ(Row[4], FormatSignificance(Fmt, R("lm_p")[i])) << i;
        }
        // Descriptive statistics of x1 ... x6 and y, and the correlation matrix of [A | y].
        for (int j = 0; j < 7; ++j) {
            const auto Row = RowStarting(Rep, j < 6 ? "A column " + std::to_string(j) : std::string("Y column"));
            ASSERT_EQ(Row.size(), 5u) << j;
            EXPECT_EQ(Row[1], FormatFloat(Fmt, R("desc_mean")[static_cast<std::size_t>(j)])) << j;
            EXPECT_EQ(Row[2], FormatFloat(Fmt, R("desc_sd")[static_cast<std::size_t>(j)])) << j;
        }
        // The matrix has no header line: its first row follows the title directly.
        const int Corr = Rep.IndexOf("Correlation matrix");
        ASSERT_NE(Corr, -1);
        // R's matrix is stored as one list, row by row. Row i, column j is entry i * 7 + j, so row
        // 2, column 3 is entry 17. Index 6 is y.
        for (int i = 0; i < 7; ++i) {
            const auto Cells = ReportCells(Rep.Lines[static_cast<std::size_t>(Corr + 1 + i)].Text);
            ASSERT_EQ(Cells.size(), 7u);
            for (int j = 0; j < 7; ++j)
                EXPECT_EQ(Cells[static_cast<std::size_t>(j)], FormatFloat(Fmt, R("cor_xy")[static_cast<std::size_t>(i * 7 + j)]))
                    << i << "," << j;
        }
    }
}

// Longley's regression is significant far beyond four decimals: its p values read "< 0.0001" in
// a fixed format and keep their digits in an exponent format, never "0.0000".
TEST(WizardReports, SignificancesUnderTheShownPrecisionNeverReadAsZero) {
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    Reg.Recalc();
    // Checks that the data fit the test: only a probability this small would read as zero with
    // four decimals.
    ASSERT_LT(Reg.RegressStatistics()->SignifProb(), 1e-5);
    struct TCase {
        const char* Format;
        const char* FProbability;
    };
    // In a fixed format the limit is one unit of the last decimal shown, 0.0001 or 0.01. An
    // exponent format can show the value itself, so no limit is needed there.
    for (const TCase& C : {TCase{"0.0000", "< 0.0001"}, TCase{"0.00", "< 0.01"}, TCase{"0.00E+00", "4.98E-10"}}) {
        SCOPED_TRACE(C.Format);
        TMulLinRegReportOptions O;
        O.NumberFormat = C.Format;
        const TWizardReport Rep = MulLinRegReport(Reg, O);
        const auto Row = RowStarting(Rep, "Probability of F : ");
        ASSERT_EQ(Row.size(), 2u);
        EXPECT_EQ(Row[1], C.FProbability);
    }
    // Bartlett's probabilities of the Longley design underflow the four decimals as well.
    TMtxPCA PCA;
    PCA.SetData(Longley().X);
    PCA.Recalc();
    TPCAReportOptions PO;
    PO.DescStat = PO.CorrMtx = PO.EigValues = PO.PrinComp = PO.ZScores = false;
    const TWizardReport PRep = PCAReport(PCA, PO);
    int NumComp = 0;
    TVec Signif;
    // The same routine with the same mode and level gives the probabilities unformatted, so the
    // test knows which lines must show the limit.
    BarlettTest(Longley().X, NumComp, Signif, PCACorrMat, 0.05);
    int Tiny = 0;
    for (int i = 0; i < Signif.Length(); ++i) {
        const auto Line = RowStarting(PRep, std::to_string(i));
        ASSERT_EQ(Line.size(), 2u) << i;
        // Half a unit of the fourth decimal: a value below it would round to 0.0000.
        if (Signif.Values()[i] < 0.00005) {
            ++Tiny;
            EXPECT_EQ(Line[1], "< 0.0001") << i;
        }
    }
    // Without at least one such value the loop would have checked nothing but the number of cells.
    EXPECT_GT(Tiny, 0);
}

TEST(WizardReports, PCAEigenvaluesAgreeWithRInBothModes) {
    struct TCase {
        TPCAMode Mode;
        const char* Eig;
        const char* Pct;
        const char* MatrixTitle;
    };
    const TCase Cases[] = {{PCACorrMat, "pcacor_eig", "pcacor_pct", "Correlation matrix"},
                           {PCACovMat, "pcacov_eig", "pcacov_pct", "Covariance matrix"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Eig);
        TMtxPCA P;
        P.SetData(Longley().X);
        P.SetPCAMode(C.Mode);
        P.Recalc();
        // The tolerance is a fraction of the largest eigenvalue and not of each one. Rounding
        // errors of a decomposition are of that size for small eigenvalues too, so a relative
        // check of the smallest would fail without a real error.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(P.EigValues().Values()[k], R(C.Eig)[static_cast<std::size_t>(k)], 1e-10 * R(C.Eig)[0]) << k;
        for (const char* Fmt : CompareFormats) {
            TPCAReportOptions O;
            O.NumberFormat = Fmt;
            const TWizardReport Rep = PCAReport(P, O);
            EXPECT_NE(Rep.IndexOf(C.MatrixTitle), -1);
            const int First = Rep.IndexOf("Variable\tEigenvalue\tPercentage") + 1;
            // IndexOf gives -1 for a missing line, which the + 1 turns into 0. A value above 0
            // therefore proves that the header was found.
            ASSERT_GT(First, 0);
            for (int k = 0; k < 6; ++k) {
                const auto Cells = ReportCells(Rep.Lines[static_cast<std::size_t>(First + k)].Text);
                ASSERT_EQ(Cells.size(), 3u);
                // Components are numbered from 0, like the variables elsewhere in the reports.
                EXPECT_EQ(Cells[0], std::to_string(k));
                // The smallest covariance eigenvalue is ~1e-10 of the largest: nine digits of it
                // are beyond what any decomposition of these data can give.
                if (std::string(Fmt) != "0.0000" && C.Mode == PCACovMat && k == 5) continue;
                EXPECT_EQ(Cells[1], FormatFloat(Fmt, R(C.Eig)[static_cast<std::size_t>(k)])) << Fmt << " " << k;
                EXPECT_EQ(Cells[2], FormatFloat(Fmt, R(C.Pct)[static_cast<std::size_t>(k)])) << Fmt << " " << k;
            }
            // The descriptive statistics do not depend on the mode, so both runs are compared with
            // the same reference values.
            for (int j = 0; j < 6; ++j) {
                const auto Row = RowStarting(Rep, "A column " + std::to_string(j));
                ASSERT_EQ(Row.size(), 5u);
                EXPECT_EQ(Row[2], FormatFloat(Fmt, R("desc_sd")[static_cast<std::size_t>(j)])) << j;
            }
        }
    }
}

TEST(WizardReports, PCASectionsInOrderWithTheirStylesAndTabStops) {
    TMtxPCA P;
    P.SetData(Longley().X);
    P.Recalc();
    TPCAReportOptions O;
    // Another width than the usual 70, so the stops expected below can only come from this option.
    O.TabWidth = 80;
    const TWizardReport Rep = PCAReport(P, O);
    ASSERT_GE(Rep.Count(), 3);
    EXPECT_EQ(Rep.Lines[0].Text, "Principal Components Analysis");
    EXPECT_EQ(Rep.Lines[0].Style, rlTitle);
    EXPECT_EQ(Rep.Lines[1].Text, "");
    EXPECT_EQ(Rep.Lines[2].Text, "");
    // This is the fixed order of the sections when all options are on. Bartlett's test comes
    // before the eigenvalues, which the search for "1" further down relies on.
    EXPECT_EQ(Sections(Rep), (std::vector<std::string>{"Descriptive Statistics", "Correlation matrix",
                                                       "Barlett test for dimensionality of data", "Eigenvalues",
                                                       "Principal components (Eigenvectors)", "Z Scores"}));
    struct TCase {
        const char* Line;
        TReportLineStyle Style;
        std::vector<int> Tabs;
    };
    // A header gets as many stops as it has cells, at multiples of 80: five cells give 0 to 320,
    // two give 0 and 80.
    const TCase Cases[] = {
        {"Variable\tMean\tStd.Dev.\tMin\tMax", rlHeader, {0, 80, 160, 240, 320}},
        {"Variable\tSignif. probability", rlHeader, {0, 80}},
        {"Variable\tEigenvalue\tPercentage", rlHeader, {0, 80, 160}},
    };
    for (const TCase& C : Cases) {
        const int i = Rep.IndexOf(C.Line);
        ASSERT_NE(i, -1) << C.Line;
        const TReportLine& L = Rep.Lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(L.Style, C.Style) << C.Line;
        // A line does not hold its stops but an index into the report's list of tab settings.
        EXPECT_EQ(Rep.TabSets[static_cast<std::size_t>(L.TabSet)], C.Tabs) << C.Line;
    }
    // Bartlett's line and its probabilities come from the library routine.
    int NumComp = 0;
    TVec Signif;
    BarlettTest(Longley().X, NumComp, Signif, PCACorrMat, 0.05);
    EXPECT_NE(Rep.IndexOf("Barlett test (Alpha = 0.05 ) = " + std::to_string(NumComp)), -1);
    // The eigenvalue table has a line "1" as well. RowStarting returns the first one, and
    // Bartlett's section stands earlier in the report.
    const auto Row = RowStarting(Rep, "1");
    ASSERT_EQ(Row.size(), 2u);
    EXPECT_EQ(Row[1], FormatSignificance("0.0000", Signif.Values()[1]));
    // ln of the correlation matrix's determinant.
    TMtx C;
    // The determinant is taken from a correlation matrix computed here, not read back from the
    // component.
    CorrCoef(Longley().X, C);
    EXPECT_NE(Rep.IndexOf("Ln(R) = " + FormatFloat("0.0000", std::log(C.Determinant()))), -1);
    // Components and scores in the component pattern, one line per row.
    const int PCLine = Rep.IndexOf("Principal components (Eigenvectors)") + 1;
    // The pattern has one part for positive and one for negative numbers. The blank in the first
    // takes the place of the minus sign, so 0.5 and -0.5 line up as " 0.5" and "-0.5".
    EXPECT_EQ(ReportCells(Rep.Lines[static_cast<std::size_t>(PCLine)].Text)[0],
              FormatFloat(" 0.###;-0.###", P.PC().Values(0)[0]));
    const int ZLine = Rep.IndexOf("Z Scores");
    // The title and the closing line are the 2, as in the test with the large data.
    EXPECT_EQ(Rep.Count() - ZLine - 2, P.ZScores().Rows());
}

TEST(WizardReports, EveryOptionRemovesItsSectionAlone) {
    TMtxPCA P;
    P.SetData(Longley().X);
    P.Recalc();
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    Reg.Recalc();
    // One of the two member pointers is set in each row. It names both the option to switch off
    // and, by its type, the report to make.
    struct TCase {
        const char* Section;
        bool TPCAReportOptions::* PCAOption;
        bool TMulLinRegReportOptions::* MLROption;
    };
    const TCase Cases[] = {
        {"Descriptive Statistics", &TPCAReportOptions::DescStat, nullptr},
        {"Correlation matrix", &TPCAReportOptions::CorrMtx, nullptr},
        {"Eigenvalues", &TPCAReportOptions::EigValues, nullptr},
        {"Principal components (Eigenvectors)", &TPCAReportOptions::PrinComp, nullptr},
        {"Z Scores", &TPCAReportOptions::ZScores, nullptr},
        {"Barlett test for dimensionality of data", &TPCAReportOptions::Barlett, nullptr},
        {"Correlation matrix", nullptr, &TMulLinRegReportOptions::Corr},
        {"Descriptive Statistics", nullptr, &TMulLinRegReportOptions::DescStat},
        {"Regression coefficients", nullptr, &TMulLinRegReportOptions::RegCoeff},
        {"Coefficient t tests", nullptr, &TMulLinRegReportOptions::CoeffTests},
        {"Residuals", nullptr, &TMulLinRegReportOptions::Res},
        {"Basic regression statistics", nullptr, &TMulLinRegReportOptions::RegStats},
        {"Serial correlation (up to 10th lag)", nullptr, &TMulLinRegReportOptions::SerCorr},
    };
    for (const TCase& C : Cases) {
        std::vector<std::string> All, Without;
        if (C.PCAOption != nullptr) {
            // The options are on by default, so the first report has the full list of sections and
            // the second differs from it by one switch.
            TPCAReportOptions O;
            All = Sections(PCAReport(P, O));
            // The member pointer is applied to O first, then the assignment follows, so only the
            // option named by the row changes.
            O.*C.PCAOption = false;
            Without = Sections(PCAReport(P, O));
        } else {
            TMulLinRegReportOptions O;
            All = Sections(MulLinRegReport(Reg, O));
            O.*C.MLROption = false;
            Without = Sections(MulLinRegReport(Reg, O));
        }
        // What remains after the section is taken out must equal the shorter report's list, order
        // included. A switch that also removed or moved another section would fail here.
        All.erase(std::find(All.begin(), All.end(), C.Section));
        EXPECT_EQ(Without, All) << C.Section;
    }
}

TEST(WizardReports, SerialCorrelationListsTheLagsTheResidualsHave) {
    struct TCase {
        int n;
        int Lags;
        bool DurbinWatson;
    };
    // The lags run to 10 or to n - 1, whichever is less, so 16, 5, 2 and 1 residuals give 10, 4, 1
    // and 0. The Durbin-Watson value compares neighbours and therefore needs at least two
    // residuals.
    const TCase Cases[] = {{16, 10, true}, {5, 4, true}, {2, 1, true}, {1, 0, false}};
    for (const TCase& C : Cases) {
        TMtxMulLinReg Reg;
        TMtx A;
        A.Size(C.n, 1, false);
        TVec Y;
        Y.Size(C.n, false);
        for (int i = 0; i < C.n; ++i) {
            A.Values(i)[0] = i + 1;
            // A line of slope 3 with a disturbance that runs through -2, 0, 2, -1, 1, so the
            // residuals of the longer series are not zero.
            Y.Values()[i] = 3 * (i + 1) + ((i * 7) % 5) - 2;
        }
        Reg.SetA(A);
        Reg.SetY(Y);
        // Without the intercept there is one coefficient, which a single observation can still
        // determine. The case n = 1 depends on this.
        Reg.SetConstant(false);
        Reg.Recalc();
        TMulLinRegReportOptions O;
        const TWizardReport Rep = MulLinRegReport(Reg, O);
        const int Header = Rep.IndexOf("Lag\tCorrelation");
        // The header is there even when no lag follows it.
        ASSERT_NE(Header, -1);
        int Listed = 0;
        // The list ends at the first line without a tab. The first cell of its lines must count 1,
        // 2, 3 without a gap.
        for (int i = Header + 1; i < Rep.Count() && Rep.Lines[static_cast<std::size_t>(i)].Text.find('\t') != std::string::npos; ++i) {
            EXPECT_EQ(ReportCells(Rep.Lines[static_cast<std::size_t>(i)].Text)[0], std::to_string(Listed + 1));
            ++Listed;
        }
        EXPECT_EQ(Listed, C.Lags) << C.n;
        bool DW = false;
        // Once true it stays true: one line with this beginning anywhere in the report is enough.
        for (const TReportLine& L : Rep.Lines) DW = DW || L.Text.rfind("Durbin-Watson value : ", 0) == 0;
        EXPECT_EQ(DW, C.DurbinWatson) << C.n;
    }
}

// ================================================================ the exports

TEST(WizardReports, HtmlKeepsTheSectionsTablesAndStyles) {
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    Reg.Recalc();
    const TWizardReport Rep = MulLinRegReport(Reg, TMulLinRegReportOptions());
    const std::string Html = ReportToHtml(Rep);
    // Collects the texts between Open and the nearest Close after it, in the order of the page. It
    // does not follow nesting, so it suits elements that do not contain themselves.
    auto Between = [&](const std::string& Open, const std::string& Close) {
        std::vector<std::string> Out;
        for (std::size_t p = Html.find(Open); p != std::string::npos; p = Html.find(Open, p + 1)) {
            const std::size_t s = p + Open.size();
            Out.push_back(Html.substr(s, Html.find(Close, s) - s));
        }
        return Out;
    };
    EXPECT_EQ(Html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(Between("<title>", "</title>"), std::vector<std::string>{"Multiple linear regression"});
    EXPECT_EQ(Between("<h1>", "</h1>"), std::vector<std::string>{"Multiple linear regression"});
    // None of the titles holds a character that has to be escaped, so they can be compared as they
    // are.
    EXPECT_EQ(Between("<h2>", "</h2>"), Sections(Rep));
    // One table per tabbed section; the basic statistics' lines are a table of their own too.
    EXPECT_EQ(Between("<table>", "</table>").size(), 7u);
    // The regression coefficients have a header of two lines, so the five sections with a header
    // give six header rows. Index 2 is thus the header of the t tests.
    const auto Headers = Between("<tr class=\"header\">", "</tr>");
    ASSERT_EQ(Headers.size(), 6u);  // the correlation matrix and the basic statistics have none
    EXPECT_EQ(Headers[0], "<th>Independent</th><th>Regression</th><th>Standard</th><th>Lower</th><th>Upper</th>");
    EXPECT_NE(Headers[1].find("<th>95.00 % CI</th>"), std::string::npos);
    EXPECT_EQ(Headers[2], "<th>Independent</th><th>Estimate</th><th>Std. Error</th><th>t value</th><th>Pr(&gt;|t|)</th>");
    // The numbers are the report's cells.
    const auto Coeff = RowStarting(Rep, "Variable 6");
    EXPECT_NE(Html.find("<tr><td>Variable 6</td><td>" + Coeff[1] + "</td><td>" + Coeff[2] + "</td>"), std::string::npos);
    EXPECT_NE(Html.find("Durbin-Watson value : "), std::string::npos);
    EXPECT_NE(Html.find("h1 { font-size: 16pt; font-weight: bold; text-decoration: underline; }"), std::string::npos);
    EXPECT_NE(Html.find(".header { color: blue; }"), std::string::npos);
    // The ampersand of the input is escaped once, and those brought in by the other replacements
    // are not escaped again.
    EXPECT_EQ(HtmlEscape("a<b & \"c\">'"), "a&lt;b &amp; &quot;c&quot;&gt;&#39;");
}

TEST(WizardReports, PlainTextHasTheSameLinesWithColumnsLinedUp) {
    TMtxPCA P;
    P.SetData(Longley().X);
    P.Recalc();
    const TWizardReport Rep = PCAReport(P, TPCAReportOptions());
    const std::string Text = ReportToText(Rep);
    TStringList Lines;
    Lines.SetText(Text);
    // One text line per report line, blank ones included, so an index into the report is also an
    // index into the text. The checks below use that.
    ASSERT_EQ(Lines.Count(), Rep.Count());
    // Cells of one tab setting start at the same column on every line.
    const int Header = Rep.IndexOf("Variable\tMean\tStd.Dev.\tMin\tMax");
    const std::string H = Lines.Get(Header);
    // Some line of the same table. Its cells must begin where the header's begin.
    const std::string Row = Lines.Get(Header + 3);
    for (const char* Cell : {"Mean", "Std.Dev.", "Min", "Max"}) {
        const std::size_t At = H.find(Cell);
        ASSERT_NE(At, std::string::npos);
        // A blank just before the column and a character at it: the cell starts exactly there,
        // neither earlier nor later.
        EXPECT_EQ(Row[At - 1], ' ') << Cell;
        EXPECT_NE(Row[At], ' ') << Cell;
    }
    // The columns are lined up with blanks alone, so they do not depend on the tab width of the
    // program that shows the text.
    EXPECT_EQ(Text.find('\t'), std::string::npos);
    // Lines without a tab take no part in the alignment and are written unchanged.
    for (int i = 0; i < Rep.Count(); ++i)
        if (Rep.Lines[static_cast<std::size_t>(i)].Text.find('\t') == std::string::npos) {
            EXPECT_EQ(Lines.Get(i), Rep.Lines[static_cast<std::size_t>(i)].Text);
        }
}

TEST(WizardReports, TheDocumentCarriesTheStylesAndWidenedTabStops) {
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    Reg.Recalc();
    const TWizardReport Rep = MulLinRegReport(Reg, TMulLinRegReportOptions());
    // The font is given to the document and to the tab stops further down. Both must get the same
    // one, since the stops are measured in it.
    const QFont Font = ReportFont();
    const auto Doc = ReportDocument(Rep, Font);
    ASSERT_EQ(Doc->blockCount(), Rep.Count());
    struct TCase {
        const char* Line;
        int PointSize;
        bool Bold, Underline;
        QColor Color;
    };
    // One line of each style: title, section, header and plain text. Only the title has a size of
    // its own, the others take the size of the font passed in.
    const TCase Cases[] = {
        {"Multiple linear regression", 16, true, true, Qt::black},
        {"Regression coefficients", Font.pointSize(), true, true, Qt::black},
        {"Actual\tPredicted\tResidual", Font.pointSize(), false, false, Qt::blue},
        {"Variable 0", Font.pointSize(), false, false, Qt::black},
    };
    // Only the characters that occur in the report matter for its alignment. They are kept as
    // unsigned char, so the codes above 127 do not turn negative.
    std::set<unsigned char> UsedCharacters;
    for (const TReportLine& L : Rep.Lines)
        for (const char Ch : L.Text)
            if (Ch != '\t') UsedCharacters.insert(static_cast<unsigned char>(Ch));
    for (const TCase& C : Cases) {
        // Blocks are searched by how they begin, and the first match is taken.
        QTextBlock B = Doc->begin();
        while (B.isValid() && !B.text().startsWith(QString::fromUtf8(C.Line))) B = B.next();
        ASSERT_TRUE(B.isValid()) << C.Line;
        // The format of the first piece of text stands for the line. The lines in the table are
        // not empty, so there is such a piece.
        const QTextCharFormat F = B.begin().fragment().charFormat();
        EXPECT_EQ(F.font().pointSize(), C.PointSize) << C.Line;
        EXPECT_EQ(F.font().bold(), C.Bold) << C.Line;
        EXPECT_EQ(F.font().underline(), C.Underline) << C.Line;
        EXPECT_EQ(F.foreground().color(), C.Color) << C.Line;
        // The tab stops count characters, so what matters is that every character the report
        // uses advances by the same width in the font it is drawn with (a font can be ASCII
        // monospaced without the font system calling it fixed-pitch).
        const QFontMetricsF Metrics(F.font());
        const qreal Width = Metrics.horizontalAdvance(QLatin1Char('0'));
        EXPECT_GT(Width, 0) << C.Line;
        for (const unsigned char Ch : UsedCharacters)
            EXPECT_EQ(Metrics.horizontalAdvance(QLatin1Char(static_cast<char>(Ch))), Width)
                << C.Line << ": '" << Ch << "'";
    }
    // Every line of the document is a report line.
    EXPECT_EQ(Doc->toPlainText().toStdString() + "\n", [&] {
        std::string S;
        for (const TReportLine& L : Rep.Lines) S += L.Text + "\n";
        return S;
    }());
    // The coefficients' columns: at least a tab width apart, and the intercept (-3482258.6346)
    // ends before the next column starts.
    const auto Tabs = ReportTabStops(Rep, Font);
    const int Set = Rep.Lines[static_cast<std::size_t>(Rep.IndexOf("Regression coefficients"))].TabSet;
    const auto& T = Tabs[static_cast<std::size_t>(Set)];
    // Five columns need four stops, because the first column starts at the margin.
    ASSERT_EQ(T.size(), 4);
    const QFontMetricsF M(Font);
    const auto Row0 = RowStarting(Rep, "Variable 0");
    // Cell k lies between stop k - 1 and stop k, so that distance has to be larger than the width
    // of its text. The stops may be wider than the report asks for but not closer than its 70
    // pixels.
    for (int k = 1; k < 4; ++k) {
        EXPECT_GE(T[k].position - T[k - 1].position, 70);
        EXPECT_GT(T[k].position - T[k - 1].position, M.horizontalAdvance(QString::fromStdString(Row0[static_cast<std::size_t>(k)])));
    }
    // The first stop is measured from the margin, so the loop above does not cover it.
    EXPECT_GE(T[0].position, 70);
}

// A component that was never computed holds no results: its report says so instead of showing
// zeros as coefficients and an R squared of 0.
TEST(WizardReports, ANeverComputedComponentIsReportedAsSuch) {
    const std::string NotComputed = "Not computed: the component holds no results (call Recalc first).";
    // Data are set but Recalc is not called. Having input must not be mistaken for having results.
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    TMtxPCA P;
    P.SetData(Longley().X);
    EXPECT_EQ(MulLinRegReport(Reg, TMulLinRegReportOptions()).Texts(),
              (std::vector<std::string>{"Multiple linear regression", "", NotComputed}));
    EXPECT_EQ(PCAReport(P, TPCAReportOptions()).Texts(),
              (std::vector<std::string>{"Principal Components Analysis", "", NotComputed}));
    // The same components once computed: the notice must vanish, so it depends on the results and
    // not on how the objects were made.
    Reg.Recalc();
    P.Recalc();
    EXPECT_EQ(MulLinRegReport(Reg, TMulLinRegReportOptions()).IndexOf(NotComputed), -1);
    EXPECT_EQ(PCAReport(P, TPCAReportOptions()).IndexOf(NotComputed), -1);
}

// Reports a program builds by hand: a tab setting the report lacks, a tab width at the top of int
// and one very long cell are written without a crash, a wrapped stop or a padded report.
TEST(WizardReports, MalformedTabSettingsAndLongCellsStayLocal) {
    struct TCase {
        const char* Name;
        // A function and not a finished report, so each one is built inside the loop, under its
        // own case.
        std::function<TWizardReport()> Make;
        std::string Text;  // what ReportToText gives
    };
    // Must outlive the table, as one of the lambdas holds a reference to it.
    const std::string Long(100000, 'x');
    const TCase Cases[] = {
        {"tab setting beyond the list",
         [] {
             // The report has a single tab setting, index 0. The two lines pushed in by hand name
             // 7 and -5, which do not exist, and keep their tab in the text output, while the line
             // with a valid setting is aligned with blanks.
             TWizardReport R;
             R.SetTabStops(2, 70);
             R.Add("a\tb");
             R.Lines.push_back({"cc\td", rlText, 7});
             R.Lines.push_back({"e\tf", rlHeader, -5});
             return R;
         },
         "a  b\ncc\td\ne\tf\n"},
        {"tab width INT_MAX",
         [] {
             // The text output goes by the length of the cells, with two blanks between columns,
             // so the enormous width has no effect on it.
             TWizardReport R;
             R.SetTabStops(4, INT_MAX);
             R.Add("a\tbb\tc");
             return R;
         },
         "a  bb  c\n"},
        {"one long cell widens its own group",
         [&Long] {
             // Alignment works on runs of tabbed lines. In the first run the widest cell is "ccc",
             // so the second column starts at 3 + 2 = 5 and "a" gets four blanks. "between" ends
             // the run, so the long cell does not widen it, and the new tab setting separates "e"
             // from the long line.
             TWizardReport R;
             R.SetTabStops(2, 70);
             R.Add("a\tb");
             R.Add("ccc\td");
             R.Add("between");
             R.Add(Long + "\tz");
             R.SetTabStops(2, 70);
             R.Add("e\tf");
             return R;
         },
         "a    b\nccc  d\nbetween\n" + Long + "  z\ne  f\n"},
    };
    for (const TCase& C : Cases) {
        const TWizardReport Rep = C.Make();
        EXPECT_EQ(ReportToText(Rep), C.Text) << C.Name;
        const auto Doc = ReportDocument(Rep, ReportFont());
        EXPECT_EQ(Doc->blockCount(), Rep.Count()) << C.Name;
        // However large the width asked for, a stop must not turn negative through overflow and
        // stays at or below 2 to the power of 24, which is 16777216.
        for (const auto& Stops : ReportTabStops(Rep, ReportFont()))
            for (const auto& Stop : Stops) {
                EXPECT_GE(Stop.position, 0) << C.Name;
                EXPECT_LE(Stop.position, 1 << 24) << C.Name;
            }
    }
    TWizardReport Wide;
    Wide.SetTabStops(4, INT_MAX);
    // The third stop would be twice INT_MAX, which does not fit into an int. The sum is held at
    // INT_MAX instead of wrapping.
    EXPECT_EQ(Wide.TabSets[0], (std::vector<int>{0, INT_MAX, INT_MAX, INT_MAX}));
}

// ================================================================ the charts

TEST_F(TPCAWizardFixture, ChartsHoldTheColumnsAndTheScree) {
    W.show();
    Click(W.btnNext);
    Click(W.btnNext);
    Click(W.btnNext);
    // The wizard draws its charts into one chart object, so this reference still holds after the
    // next click and then shows the scree plot.
    TChart& C = W.Chart->Chart();
    EXPECT_EQ(C.Title().Text()[0], "Box plot");
    EXPECT_EQ(C.LeftAxis().Title(), "Values");
    EXPECT_TRUE(C.LeftAxis().Automatic());
    EXPECT_EQ(C.BottomAxis().Title(), "Group (Column)");
    EXPECT_EQ(C.Color(), clSilver);
    ASSERT_EQ(C.SeriesCount(), 6);
    TVec Col;
    for (int j = 0; j < 6; ++j) {
        // The type is checked by the cast, since the box's own properties below exist only in this
        // class.
        auto* B = dynamic_cast<TBoxSeries*>(&C.Series(j));
        ASSERT_NE(B, nullptr);
        EXPECT_EQ(B->Title(), "Column" + std::to_string(j));
        EXPECT_EQ(B->Position(), j);
        EXPECT_EQ(B->BoxColor(), clYellow);
        EXPECT_EQ(B->SeriesColor(), clRed);
        EXPECT_EQ(B->Pen().Color(), clRed);
        // The series holds the column in ascending order, so the expected values are sorted too.
        // They are copied and not computed, hence the exact comparison.
        Col.GetCol(Longley().X, j);
        Col.SortAscend();
        ASSERT_EQ(B->YValues().Count(), 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(B->YValues()[i], Col.Values()[i]);
    }
    Click(W.btnNext);
    EXPECT_EQ(C.Title().Text()[0], "Scree plot");
    EXPECT_EQ(C.LeftAxis().Title(), "Percentage");
    // The axis is fixed from 0 to 101. Percentages add up to 100, so the top point of the
    // cumulative line stays just inside the frame.
    EXPECT_FALSE(C.LeftAxis().AutomaticMinimum());
    EXPECT_EQ(C.LeftAxis().Minimum(), 0);
    EXPECT_EQ(C.LeftAxis().Maximum(), 101);
    EXPECT_EQ(C.BottomAxis().Title(), "Eigenvalue");
    ASSERT_EQ(C.SeriesCount(), 2);
    auto* Bars = dynamic_cast<TBarSeries*>(&C.Series(0));
    auto* Line = dynamic_cast<TLineSeries*>(&C.Series(1));
    ASSERT_NE(Bars, nullptr);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Bars->Title(), "Eigenvalue");
    EXPECT_EQ(Line->Title(), "Cumulative value");
    EXPECT_EQ(Line->LinePen().Width(), 2);
    // The line shows running sums of the percentages in the bars. The expected value is summed up
    // in the same way from R's percentages.
    double Sum = 0;
    for (int k = 0; k < 6; ++k) {
        Sum += R("pcacor_pct")[static_cast<std::size_t>(k)];
        EXPECT_EQ(Bars->XValues()[k], k);
        EXPECT_NEAR(Bars->YValues()[k], R("pcacor_pct")[static_cast<std::size_t>(k)], 1e-9);
        EXPECT_NEAR(Line->YValues()[k], Sum, 1e-9);
    }
    // Drawn: the cumulative line ends at the top of the fixed range (100 of 0 ... 101).
    const QImage Img = RenderChart(C, 500, 350);
    // A point near the corner lies outside the plot and shows the silver background, which proves
    // that the chart was painted at all.
    EXPECT_EQ(Img.pixelColor(2, 2), QColor(192, 192, 192));
}

TEST_F(TMLRWizardFixture, ResidualChartsHoldTheResiduals) {
    W.show();
    // Three clicks: report options, text report, first chart.
    for (int i = 0; i < 3; ++i) Click(W.btnNext);
    TChart& C = W.Chart1->Chart();
    // These references stay good through the test, because moving between charts does not start a
    // new calculation.
    const TRegResultClass& Res = *W.MtxMulLinReg.RegressResult();
    const TVec& E = Res.Residuals();
    struct TCase {
        const char* Title;
        const char* Left;
        const char* Bottom;
        const char* SeriesClass;
        int Points;
    };
    // Sixteen residuals give 16 points, but only 15 pairs of a residual and its follower. The
    // histogram counts bars, of which there are 10.
    const TCase Cases[] = {
        {"Histogram of residuals", "Count", "Residuals", "THistogramSeries", 10},
        {"Residuals normal probability plot", "Expected normals", "Residuals", "TStatSpecialSeries", 16},
        {"Residuals Serial Correlation", "Residuals", "Residuals Lagged Once", "TPointSeries", 15},
        {"Residuals versus predicted values", "Residuals", "Predicted", "TPointSeries", 16},
    };
    for (int n = 0; n < 4; ++n) {
        const TCase& K = Cases[n];
        SCOPED_TRACE(K.Title);
        // The first chart is already open when the loop starts.
        if (n > 0) Click(W.btnNext);
        EXPECT_EQ(C.Title().Text()[0], K.Title);
        EXPECT_EQ(C.LeftAxis().Title(), K.Left);
        EXPECT_EQ(C.BottomAxis().Title(), K.Bottom);
        ASSERT_EQ(C.SeriesCount(), 1);
        TChartSeries& S = C.Series(0);
        EXPECT_EQ(S.ClassName(), K.SeriesClass);
        EXPECT_EQ(S.SeriesColor(), clBlue);
        EXPECT_EQ(S.Count(), K.Points);
        // Series without point symbols are not of this class and skip the check.
        if (auto* P = dynamic_cast<TCustomSeries*>(&S)) {
            EXPECT_EQ(P->Pointer().Style(), psCircle);
        }
        switch (n) {
            case 0: {
                EXPECT_FALSE(C.LeftAxis().AutomaticMinimum());
                EXPECT_EQ(C.LeftAxis().Minimum(), 0);
                EXPECT_TRUE(static_cast<THistogramSeries&>(S).LinePen().Visible());
                double Count = 0;
                // The bars must add up to the 16 residuals, so the smallest and the largest are
                // counted too and none is counted twice.
                for (int i = 0; i < S.Count(); ++i) Count += S.YValues()[i];
                EXPECT_EQ(Count, 16);
                break;
            }
            case 1: {
                auto& P = static_cast<TStatSpecialSeries&>(S);
                TVec X, Y;
                TSlopeLine L;
                // The library routine gives the reference line for the same residuals. The series
                // must carry that line and not one fitted in another way.
                StatNormalPlot(E, X, Y, L, false);
                EXPECT_EQ(P.SlopeLine.X1, L.X1);
                EXPECT_EQ(P.SlopeLine.Y2, L.Y2);
                // The plot needs its points ordered by residual.
                for (int i = 1; i < S.Count(); ++i) EXPECT_LE(S.XValues()[i - 1], S.XValues()[i]);
                break;
            }
            case 2:
                for (int i = 0; i < S.Count(); ++i) {
                    // Points go in the position list's order; find each pair.
                    bool Found = false;
                    // A point is a residual and the one after it, so k stops at 14. Each point has
                    // to be such a pair exactly, as the values are taken over unchanged.
                    for (int k = 0; k + 1 < 16 && !Found; ++k)
                        Found = S.XValues()[i] == E.Values()[k] && S.YValues()[i] == E.Values()[k + 1];
                    EXPECT_TRUE(Found) << i;
                }
                break;
            case 3:
                for (int i = 0; i < S.Count(); ++i) {
                    bool Found = false;
                    for (int k = 0; k < 16 && !Found; ++k)
                        Found = S.XValues()[i] == Res.YCalc().Values()[k] && S.YValues()[i] == E.Values()[k];
                    EXPECT_TRUE(Found) << i;
                }
                // The histogram, drawn earlier into the same chart, fixed the lower end of this
                // axis at 0. Residuals are also negative, so the fixed limit must have been lifted
                // again.
                EXPECT_TRUE(C.LeftAxis().Automatic());
                break;
        }
    }
}

TEST(WizardCharts, EveryChartIsExportedAsPNGAndSVG) {
    TMtxMulLinReg Reg;
    Reg.SetA(Longley().X);
    Reg.SetY(Longley().Y);
    Reg.Recalc();
    TMtxPCA P;
    P.SetData(Longley().X);
    P.Recalc();
    // A folder for this test alone, removed with its content further down.
    const std::string Dir = Testing::TempFileName("charts");
    std::filesystem::create_directories(Dir);
    const auto RegStems = ExportMulLinRegCharts(Reg, Dir, 320, 200);
    const auto PCAStems = ExportPCACharts(P, Dir, 320, 200);
    // The returned names carry neither folder nor extension. Each stands for one PNG and one SVG
    // file, in the order of the wizard's charts.
    EXPECT_EQ(RegStems, (std::vector<std::string>{"mlr_residuals_histogram", "mlr_normal_probability_plot",
                                                  "mlr_serial_correlation", "mlr_residuals_vs_predicted"}));
    EXPECT_EQ(PCAStems, (std::vector<std::string>{"pca_box_plot", "pca_scree_plot"}));
    const std::pair<const char*, const char*> Titles[] = {{"mlr_residuals_histogram", "Histogram of residuals"},
                                                          {"pca_scree_plot", "Scree plot"}};
    // One chart of each component is opened and looked into. The size shows that the arguments
    // were obeyed, the title that the right chart is in the file.
    for (const auto& [Stem, Title] : Titles) {
        const QImage Img(QString::fromStdString(Dir + "/" + Stem + ".png"));
        ASSERT_EQ(Img.size(), QSize(320, 200)) << Stem;
        EXPECT_EQ(Img.pixelColor(1, 1), QColor(192, 192, 192)) << Stem;  // the silver panel
        std::ifstream Svg(Dir + "/" + Stem + ".svg");
        const std::string Text((std::istreambuf_iterator<char>(Svg)), std::istreambuf_iterator<char>());
        EXPECT_NE(Text.find("<svg"), std::string::npos) << Stem;
        EXPECT_NE(Text.find(Title), std::string::npos) << Stem;
    }
    std::filesystem::remove_all(Dir);
    // The folder was removed just before, and the export does not create folders. The message
    // names the first file that could not be written.
    EXPECT_EQ(Testing::RaisedMessage([&] { ExportPCACharts(P, Dir + "/missing"); }),
              "ExportPCACharts: cannot write " + Dir + "/missing/pca_box_plot.png");
}

// An empty folder is the current directory (it was the root); an empty size writes nothing.
TEST(WizardCharts, AnEmptyFolderIsTheCurrentDirectoryAndAnEmptySizeIsRefused) {
    TMtxPCA P;
    P.SetData(Longley().X);
    P.Recalc();
    const std::string Dir = Testing::TempFileName("charts_here");
    std::filesystem::create_directories(Dir);
    // The current directory belongs to the whole process, so it is remembered here and set back
    // before the folder is removed.
    const std::filesystem::path Was = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
    EXPECT_EQ(ExportPCACharts(P, "", 320, 200), (std::vector<std::string>{"pca_box_plot", "pca_scree_plot"}));
    // Looked up by bare name, that is in the current directory, which is the temporary folder at
    // this point.
    EXPECT_TRUE(std::filesystem::exists("pca_box_plot.png"));
    EXPECT_TRUE(std::filesystem::exists("pca_scree_plot.svg"));
    std::filesystem::current_path(Was);
    std::filesystem::remove_all(Dir);
    // Made anew and therefore empty, so the last check can tell whether a refused export left a
    // file behind.
    std::filesystem::create_directories(Dir);
    // One zero width and one negative height. Both are refused with the same message, and before
    // any file is created.
    for (const auto& [W, H] : {std::pair{0, 200}, std::pair{320, -5}})
        EXPECT_EQ(Testing::RaisedMessage([&] { ExportPCACharts(P, Dir, W, H); }), "ExportPCACharts: (Width<=0) or (Height<=0)");
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
    std::filesystem::remove_all(Dir);
}

TEST(WizardCharts, OtherChartNumbersAreRefused) {
    TChart C;
    TMtxPCA P;
    TMtxMulLinReg M;
    // The charts are numbered on from the pages, with 3 and 4 for the two of this analysis. So 2
    // and 5 are the nearest numbers on either side, and 7 is the first one after the four
    // regression charts.
    const std::pair<int, const char*> Cases[] = {{2, "DrawPCAChart: no chart 2"}, {5, "DrawPCAChart: no chart 5"}};
    for (const auto& [n, Msg] : Cases) EXPECT_EQ(Testing::RaisedMessage([&] { DrawPCAChart(C, P, n); }), Msg);
    // Neither component holds data, and still the message is about the number: it is checked
    // before the results are looked at.
    EXPECT_EQ(Testing::RaisedMessage([&] { DrawMulLinRegChart(C, M, 7); }), "DrawMulLinRegChart: no chart 7");
}

}  // namespace
}  // namespace Tesmora

namespace Tesmora {
namespace {

// Data without an answer: the analysis gives NaN (or refuses with a message); the wizard shows
// what it got, or stays where it was with the error, and every chart still draws.
TEST(Wizards, DegenerateDataGiveNaNOrAMessageNeverAHang) {
    const double Inf = std::numeric_limits<double>::infinity();
    struct TCase {
        const char* Name;
        TMtx Data;
    };
    // One row leaves no degree of freedom for a variance, and the constant column of fives has a
    // variance of 0, by which a correlation cannot be divided. NaN and infinity spread through
    // every sum they enter.
    const TCase Cases[] = {
        {"one row", Testing::Mtx(1, 3, {1, 2, 3})},
        {"constant column", Testing::Mtx(4, 2, {1, 5, 2, 5, 3, 5, 4, 5})},
        {"NaN", Testing::Mtx(3, 2, {1, 2, NAN, 4, 5, 7})},
        {"infinity", Testing::Mtx(3, 2, {1, 2, Inf, 4, 5, 7})},
    };
    for (const TCase& C : Cases) {
        // 0 is the correlation mode and 1 the covariance mode, in the order of the wizard's list.
        for (int Mode = 0; Mode < 2; ++Mode) {
            SCOPED_TRACE(std::string(C.Name) + (Mode ? " covariance" : " correlation"));
            // A new recorder per run, so a message can only come from this data set and mode.
            Testing::TErrorRecorder Errors;
            TfrmPCAWiz P;
            P.MtxPCA.SetData(C.Data);
            P.MtxPCA.SetPCAMode(static_cast<TPCAMode>(Mode));
            P.show();
            Click(P.btnNext);
            Click(P.btnNext);
            // A refusal is a valid outcome too, but then the wizard must have stayed on the
            // options page. There are no charts to look at in that case.
            if (!Errors.Messages.empty()) {
                EXPECT_EQ(P.PageControl->currentIndex(), 1);
                continue;
            }
            ASSERT_EQ(P.PageControl->currentIndex(), 2);
            // Covariance mode answers a constant column (its eigenvalue is 0); the rest have no answer.
            const bool Answered = Mode == PCACovMat && std::string(C.Name) == "constant column";
            // Compares two truth values, so it fails both ways: when NAN is missing where there is
            // no answer, and when it appears where there is one.
            EXPECT_EQ(P.RichEdit->toPlainText().indexOf(QStringLiteral("NAN")) != -1, !Answered);
            Click(P.btnNext);
            Click(P.btnNext);
            // Chart numbers go on from the page indices 0 to 2, so the second and last chart is
            // number 4.
            EXPECT_EQ(P.ChartNumber(), 4);
            // The image is not looked at. What counts is that drawing comes to an end with such
            // values.
            RenderChart(P.Chart->Chart(), 300, 200);
            EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
        }
    }
    // A regression on a design with a NaN or an infinity, and on complex data.
    struct TRegCase {
        const char* Name;
        TMtx A;
        bool Complex;
        const char* Message;  // the error dialog's, or null when the report is shown
    };
    const TRegCase RegCases[] = {
        {"NaN", Testing::Mtx(4, 1, {1, NAN, 3, 4}), false, nullptr},
        {"infinity", Testing::Mtx(4, 1, {1, Inf, 3, 4}), false, nullptr},
        {"complex", Testing::Mtx(4, 2, {1, 0, 2, 1, 3, 0, 4, 2}), true, "MulLinRegress: y.Complex or A.Complex"},
    };
    for (const TRegCase& C : RegCases) {
        SCOPED_TRACE(C.Name);
        Testing::TErrorRecorder Errors;
        TfrmMulLinRegWiz M;
        // The table is const, so the matrix is copied before its complex flag is set.
        TMtx A = C.A;
        if (C.Complex) A.SetComplex(true);
        M.MtxMulLinReg.SetA(A);
        M.MtxMulLinReg.SetY(Testing::Vec({1, 3, 2, 5}));
        M.show();
        Click(M.btnNext);
        Click(M.btnNext);
        if (C.Message != nullptr) {
            // The whole list is compared: this one message and no other.
            EXPECT_EQ(Errors.Messages, std::vector<std::string>{C.Message});
            EXPECT_EQ(M.PageControl->currentIndex(), 1);
            continue;
        }
        ASSERT_EQ(M.PageControl->currentIndex(), 2);
        EXPECT_NE(M.RichEdit->toPlainText().indexOf(QStringLiteral("NAN")), -1);
        // Four charts follow the text report. Each is drawn right after it is reached, and the
        // last has number 6.
        for (int c = 0; c < 4; ++c) {
            Click(M.btnNext);
            RenderChart(M.Chart1->Chart(), 300, 200);
        }
        EXPECT_EQ(M.ChartNumber(), 6);
        EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
    }
}

// A component that left incomplete rows out says so under the report's title; one that left
// none out has the report it always had.
TEST(WizardReports, RowsLeftOutForMissingValuesAreSaid) {
    TMtxMulLinReg Reg;
    // Row 2 lacks its regressor here and row 3 lacks its Y value below. An observation is left out
    // if either side is missing, so two of the six go.
    Reg.SetA(Testing::Mtx(6, 1, {1, 2, NAN, 4, 5, 6}));
    Reg.SetY(Testing::Vec({2, 4.1, 6, NAN, 10.5, 11.9}));
    Reg.SetMissingValues(mvOmitRows);
    Reg.Recalc();
    EXPECT_EQ(MulLinRegReport(Reg, {}).Lines[1].Text, "2 rows with missing values left out");
    TMtxPCA P;
    // The pairs are the rows, so the missing value is in the third one. With a single row left out
    // the text has to read "1 row" and not "1 rows".
    P.SetData(Testing::Mtx(4, 2, {1, 2, 2, 4.5, NAN, 1, 4, 7.5}));
    P.SetMissingValues(mvOmitRows);
    P.Recalc();
    EXPECT_EQ(PCAReport(P, {}).Lines[1].Text, "1 row with missing values left out");
    // The same three complete rows without the gap. The count must start again with each
    // calculation, or the line would still speak of the row left out before.
    P.SetData(Testing::Mtx(3, 2, {1, 2, 2, 4.5, 4, 7.5}));
    P.Recalc();
    EXPECT_EQ(PCAReport(P, {}).Lines[1].Text, "");
}

}  // namespace
}  // namespace Tesmora

// The control-chart, capability, random-generator, ANOVA and nonlinear-fit pages, driven through
// their controls as a user would, and read back from what they show.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <memory>

#include <tesmora/ChartSeries.h>
#include <tesmora/ChartTools.h>
#include <tesmora/ChartWidget.h>
#include "Main.h"
#include <tesmora/NistCertify.h>
#include "PageControls.h"
#include "PageHooks.h"
#include <tesmora/Regress.h>
#include <tesmora/StRD.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>
#include <tesmora/StringGridView.h>
#include <tesmora/TypedValueEdit.h>
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

using Testing::VelmoraTest;

// A page created as the shell creates it, shown and drawn once so its charts are laid out.
class Page {
public:
    explicit Page(const char* Class) : FForm(GetFormClass(Class).Create(nullptr)) {
        FForm->resize(560, 480);
        FForm->show();
        Draw();
    }
    void Draw() {
        QApplication::processEvents();
        for (TChartWidget* Chart : FForm->findChildren<TChartWidget*>()) Chart->grab();
    }
    template <class T>
    T* Find(const char* Name) const {
        T* Child = FForm->findChild<T*>(QString::fromUtf8(Name));
        EXPECT_NE(Child, nullptr) << Name;
        return Child;
    }
    TChart& Chart() { return Find<TChartWidget>("Chart1")->Chart(); }
    // With TESMORA_PAGE_PICTURES set to a folder, saves a picture of the page there, so the states
    // the tests reach can be looked at.
    void Picture(const char* Name) {
        const QString Folder = qEnvironmentVariable("TESMORA_PAGE_PICTURES");
        if (Folder.isEmpty()) return;
        Draw();
        QDir().mkpath(Folder);
        FForm->grab().save(QDir(Folder).filePath(QString::fromUtf8(Name) + ".png"));
    }
    QWidget* Form() { return FForm.get(); }
    void Click(const char* Name) { Find<QPushButton>(Name)->click(); }
    // Puts Text into the box and presses Enter, as a user who has finished typing.
    // Puts Text in the box as the user's own edit (boxes that take only what the user typed see
    // it as typed), then presses Enter.
    void Type(const char* Name, const QString& Text) {
        auto* Edit = Find<QLineEdit>(Name);
        Edit->setText(Text);
        emit Edit->textEdited(Text);
        QTest::keyClick(Edit, Qt::Key_Return);
    }
    // Replaces the box's text key by key, Check running after every keystroke, without Enter.
    template <class TCheck>
    void TypeKeys(const char* Name, const QString& Text, TCheck Check) {
        auto* Edit = Find<QLineEdit>(Name);
        Edit->selectAll();
        for (const QChar Key : Text) {
            QTest::keyClicks(Edit, QString(Key));
            Check(Edit->text());
        }
    }
    std::string Cell(int Col, int Row) { return Find<TStringGridView>("StringGrid1")->Grid().Cells(Col, Row); }
    // Clicks item Index of the radio group.
    void Choose(int Index) {
        auto Buttons = FForm->findChildren<QRadioButton*>();
        ASSERT_LT(Index, Buttons.size());
        Buttons[Index]->click();
    }

private:
    std::unique_ptr<QWidget> FForm;
};

const char* const NotBuiltText = "This example is not built yet";

// ---------------------------------------------------------------- every entry opens

TEST_F(VelmoraTest, EveryChartAndAnalysisEntryOpensItsPage) {
    TfrmMain Window;
    Window.resize(770, 600);
    Window.show();
    const QStringList Classes = {"TfrmRandomGen", "TfrmANOVA1Box", "TfrmNonLinTest", "TfrmANOVATest",
                                 "TfrmQCXR",      "TfrmQCAttr",    "TfrmQCCP"};
    int Opened = 0;
    for (int i = 0; i < static_cast<int>(Window.Entries().size()); ++i) {
        const TExampleInfo* Info = Window.Info(Window.Entries()[static_cast<std::size_t>(i)]);
        if (Info == nullptr || !Classes.contains(QString::fromStdString(Info->ClassRef->Name))) continue;
        Window.SelectEntry(i);
        QApplication::processEvents();
        ASSERT_NE(Window.HostedForm(), nullptr);
        for (QLabel* Label : Window.HostedForm()->findChildren<QLabel*>())
            EXPECT_NE(Label->text(), NotBuiltText) << Info->ClassRef->Name;
        ++Opened;
    }
    // Two entries each for the random, box-plot, nonlinear, variables and capability pages.
    EXPECT_EQ(Opened, 12);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- variables charts

struct TVariablesCase {
    int Item;
    const char* Title;
    void (*Routine)(const TMtx&, TVec&, double&, double&, double&, double);
};

const TVariablesCase VariablesCases[] = {
    {0, "<X> Chart", QCXChart},
    {1, "R Chart", QCRChart},
    {2, "S Chart", QCSChart},
};

TEST_F(VelmoraTest, VariablesChartsShowTheStatisticLimitsAndOnlyOutOfControlMarks) {
    Page P("TfrmQCXR");
    EXPECT_EQ(P.Find<QLineEdit>("Edit1")->text(), "99.80");
    EXPECT_TRUE(P.Find<QPlainTextEdit>("Memo1")->toPlainText().startsWith(
        "By using TQCSeries you can easily plot all Quality Control Charts.\n This example shows you how to construct "
        "<X>, R and S Variable Control Charts"));
    EXPECT_EQ(P.Find<QPushButton>("Button1")->text(), "Edit Series");
    EXPECT_EQ(P.Find<QPushButton>("Button2")->text(), "Edit Data");
    TMtx Data;
    Data.LoadFromFile("QC_XR.mtx");
    ASSERT_EQ(Data.Rows(), 25);
    auto& Series = dynamic_cast<TQCSeries&>(P.Chart().Series(0));
    EXPECT_EQ(Series.SeriesColor(), clBlue);
    EXPECT_EQ(Series.ControlLimitPen().Color(), clRed);
    EXPECT_EQ(Series.ControlLimitPen().Style(), psDot);
    EXPECT_EQ(Series.ControlLimitPen().Width(), 2);
    EXPECT_EQ(Series.CLPen().Width(), 2);
    EXPECT_TRUE(Series.Marks().Visible());
    EXPECT_FALSE(Series.Marks().ArrowVisible());
    for (const TVariablesCase& Case : VariablesCases) {
        SCOPED_TRACE(Case.Title);
        P.Choose(Case.Item);
        P.Draw();
        TVec Values;
        double CL = 0, UCL = 0, LCL = 0;
        Case.Routine(Data, Values, CL, UCL, LCL, 0.998);
        ASSERT_EQ(P.Chart().Title().Text().size(), 1u);
        EXPECT_EQ(P.Chart().Title().Text()[0], Case.Title);
        EXPECT_DOUBLE_EQ(Series.CL(), CL);
        EXPECT_DOUBLE_EQ(Series.UCL(), UCL);
        EXPECT_DOUBLE_EQ(Series.LCL(), LCL);
        EXPECT_GE(Series.LCL(), 0);
        ASSERT_EQ(Series.Count(), 25);
        int Marked = 0;
        for (int i = 0; i < 25; ++i) {
            EXPECT_DOUBLE_EQ(Series.XValues().Value(i), i);
            EXPECT_DOUBLE_EQ(Series.YValues().Value(i), Values.Values()[i]);
            const bool Out = Values.Values()[i] > UCL || Values.Values()[i] < LCL;
            EXPECT_EQ(Series.MarkText(i), Out ? std::to_string(i) : "") << i;
            Marked += Out ? 1 : 0;
        }
        P.Picture(Case.Title[0] == '<' ? "QCXR-X" : Case.Title[0] == 'R' ? "QCXR-R" : "QCXR-S");
        // The shifted samples 17 to 19 leave the X-bar chart's limits; the others stay inside.
        if (Case.Item == 0) {
            EXPECT_EQ(Marked, 3);
            for (int i : {17, 18, 19}) EXPECT_EQ(Series.MarkText(i), std::to_string(i));
        }
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(VelmoraTest, ConfidenceAppliesWhenTypingIsComplete) {
    Page P("TfrmQCXR");
    P.Choose(2);  // the S chart, whose limits cross first when the confidence drops below one half
    auto& Series = dynamic_cast<TQCSeries&>(P.Chart().Series(0));
    auto* Edit = P.Find<QLineEdit>("Edit1");
    const double UCL998 = Series.UCL();
    ASSERT_GT(UCL998, Series.LCL());
    // "1" and "10" on the way to "95" are never applied: the lines wait for Enter.
    P.TypeKeys("Edit1", "95", [&](const QString& Text) {
        EXPECT_DOUBLE_EQ(Series.UCL(), UCL998) << Text.toStdString();
        EXPECT_EQ(EditError(Edit), "") << Text.toStdString();
    });
    QTest::keyClick(Edit, Qt::Key_Return);
    const double UCL95 = Series.UCL();
    EXPECT_LT(UCL95, UCL998);
    EXPECT_GT(UCL95, Series.LCL());
    // A pause after the last keystroke applies too, and so does the focus leaving the box.
    P.TypeKeys("Edit1", "90", [](const QString&) {});
    EXPECT_DOUBLE_EQ(Series.UCL(), UCL95);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Series.UCL() < UCL95; }, 5000));
    const double UCL90 = Series.UCL();
    P.TypeKeys("Edit1", "99", [](const QString&) {});
    QFocusEvent FocusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Edit, &FocusOut);
    EXPECT_GT(Series.UCL(), UCL90);
    P.Type("Edit1", "99.8");
    EXPECT_DOUBLE_EQ(Series.UCL(), UCL998);
    // An empty box changes nothing: the lines stay as the last calculation left them.
    Series.SetUCL(-1);
    P.Type("Edit1", "");
    EXPECT_EQ(Series.UCL(), -1);
    // Text that is no number recalculates with 99.8.
    P.Type("Edit1", "abc");
    EXPECT_DOUBLE_EQ(Series.UCL(), UCL998);
    EXPECT_EQ(EditError(Edit), "");
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Two-sided limits need a confidence above one half: at or below it the upper limit would fall
// under the lower one. A refused value marks the box, keeps the chart and opens no dialog.
TEST_F(VelmoraTest, ConfidenceOutsideHalfToWholeIsRefusedInTheBox) {
    Page P("TfrmQCXR");
    auto* Edit = P.Find<QLineEdit>("Edit1");
    auto& Series = dynamic_cast<TQCSeries&>(P.Chart().Series(0));
    for (int Item : {0, 1, 2}) {
        P.Choose(Item);
        P.Type("Edit1", "95");
        const double UCL95 = Series.UCL(), LCL95 = Series.LCL();
        for (const char* Text : {"100", "50", "10", "1", "0", "-5", "150", "1e300", "nan"}) {
            SCOPED_TRACE(std::string(Text) + " on item " + std::to_string(Item));
            P.Type("Edit1", Text);
            EXPECT_NE(EditError(Edit), "");
            EXPECT_NE(Edit->toolTip(), "");
            EXPECT_EQ(Edit->palette().color(QPalette::Base), QColor(255, 214, 214));
            EXPECT_DOUBLE_EQ(Series.UCL(), UCL95);
            EXPECT_DOUBLE_EQ(Series.LCL(), LCL95);
        }
        if (Item == 2) P.Picture("QCXR-refused-confidence");
        P.Type("Edit1", "50.5");
        EXPECT_EQ(EditError(Edit), "");
        EXPECT_NE(Edit->palette().color(QPalette::Base), QColor(255, 214, 214));
        EXPECT_GE(Series.UCL(), Series.LCL());
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- attribute charts

struct TAttributeCase {
    int Item;
    const char* Title;
};

TEST_F(VelmoraTest, AttributeChartsMarkTheOneOutOfControlSample) {
    Page P("TfrmQCAttr");
    EXPECT_EQ(P.Find<QLineEdit>("Edit2")->text(), "100");
    auto& Series = dynamic_cast<TQCSeries&>(P.Chart().Series(0));
    EXPECT_EQ(Series.Title(), "TQCSeries");
    TVec Counts;
    Counts.LoadFromFile("QC_Attribute.vec");
    ASSERT_EQ(Counts.Length(), 20);
    const TAttributeCase Cases[] = {{0, "P Chart"}, {1, "NP Chart"}, {2, "U Chart"}, {3, "C Chart"}};
    for (const TAttributeCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        P.Choose(Case.Item);
        EXPECT_EQ(P.Chart().Title().Text()[0], Case.Title);
        ASSERT_EQ(Series.Count(), 20);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Series.MarkText(i), i == 10 ? "10" : "") << i;
        P.Picture((std::string("QCAttr-") + Case.Title).c_str());
    }
    // A P chart of the same counts in samples of 50 has wider limits.
    P.Choose(0);
    const double UCL100 = Series.UCL();
    P.Type("Edit2", "50");
    EXPECT_GT(Series.UCL(), UCL100);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Typing "100" passes "1" and "10", sizes the P chart refuses (a sample holds more defects):
// nothing is applied before the typing is complete, and a refused size marks the box, keeps the
// chart and the previous size, and opens no dialog.
TEST_F(VelmoraTest, SampleSizeAppliesWhenTypingIsCompleteAndRefusesInTheBox) {
    Page P("TfrmQCAttr");
    auto* Edit = P.Find<QLineEdit>("Edit2");
    auto& Series = dynamic_cast<TQCSeries&>(P.Chart().Series(0));
    P.Type("Edit2", "50");
    const double UCL50 = Series.UCL();
    P.TypeKeys("Edit2", "100", [&](const QString& Text) {
        EXPECT_DOUBLE_EQ(Series.UCL(), UCL50) << Text.toStdString();
        EXPECT_EQ(EditError(Edit), "") << Text.toStdString();
    });
    QTest::keyClick(Edit, Qt::Key_Return);
    const double UCL100 = Series.UCL();
    EXPECT_LT(UCL100, UCL50);
    struct TRefusedCase {
        const char* Text;
        const char* Error;  // the box's tooltip
    };
    const TRefusedCase Cases[] = {
        {"4.5", "'4.5' is not a valid integer value"},
        {"abc", "'abc' is not a valid integer value"},
        {"0", "The sample size must be a whole number above 0"},
        {"-3", "The sample size must be a whole number above 0"},
        {"1", "QCPChart: Data > SampleSize"},
    };
    for (const TRefusedCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        P.Type("Edit2", Case.Text);
        EXPECT_EQ(EditError(Edit), Case.Error);
        EXPECT_EQ(Edit->toolTip(), Case.Error);
        EXPECT_DOUBLE_EQ(Series.UCL(), UCL100);
    }
    P.Picture("QCAttr-refused-size");
    // The size stays what was last applied: another chart kind uses 100, not the refused 1.
    P.Choose(1);
    const double NPUCL = Series.UCL();
    P.Type("Edit2", "100");
    EXPECT_EQ(EditError(Edit), "");
    P.Choose(0);
    P.Choose(1);
    EXPECT_DOUBLE_EQ(Series.UCL(), NPUCL);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- capability

// The capability page with its data, and the mouse on its chart.
class CapabilityPage {
public:
    CapabilityPage()
        : P("TfrmQCCP"), Chart(P.Chart()), Left(dynamic_cast<TDragLineTool&>(Chart.Tool(0))),
          Right(dynamic_cast<TDragLineTool&>(Chart.Tool(1))), Widget(P.Find<TChartWidget>("Chart1")) {
        TMtx Samples;
        Samples.LoadFromFile("QC_XR.mtx");
        Data.CopyMtx(Samples);
    }
    void Mouse(QEvent::Type Type, int X) {
        const int Y = (Chart.ChartRect().Top + Chart.ChartRect().Bottom) / 2;
        QMouseEvent Event(Type, QPointF(X, Y), QPointF(X, Y), Qt::LeftButton,
                          Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget, &Event);
    }
    // Presses at value From, moves halfway and lets go at pixel To.
    void Drag(double From, int To) {
        const int X = Pixel(From);
        Mouse(QEvent::MouseButtonPress, X);
        Mouse(QEvent::MouseMove, (X + To) / 2);
        Mouse(QEvent::MouseButtonRelease, To);
    }
    int Pixel(double V) { return Chart.BottomAxis().CalcPosValue(V); }
    // What the result labels show, and what they should show for the lines where they are.
    QStringList Shown() {
        QStringList Texts;
        for (const char* Name : {"Label7", "Label8", "Label1", "Label3", "Label4", "Label5", "Label6"})
            Texts << P.Find<QLabel>(Name)->text();
        return Texts;
    }
    QStringList Expected(double Alpha = 0.05) {
        double p = 0, Cp = 0, Cpk = 0;
        std::array<double, 2> CpCI{}, CpkCI{};
        QCCapability(Data, Left.Value(), Right.Value(), p, Cp, Cpk, CpCI, CpkCI, Alpha);
        auto F = [](double V) { return QString::fromStdString(FormatFloat("0.0000", V)); };
        return QStringList{"LSL = " + F(Left.Value()),
                           "USL = " + F(Right.Value()),
                           "p = " + FormatSignificance("0.0000", p),
                           "CP = " + F(Cp),
                           "CP CI = [" + F(CpCI[0]) + " ; " + F(CpCI[1]) + "]",
                           "CPK = " + F(Cpk),
                           "CPK CI = [" + F(CpkCI[0]) + " ; " + F(CpkCI[1]) + "]"};
    }

    Page P;
    TChart& Chart;
    TDragLineTool& Left;
    TDragLineTool& Right;
    TChartWidget* Widget;
    TVec Data;
};

TEST_F(VelmoraTest, CapabilityPageRecalculatesWhenALineIsReleased) {
    CapabilityPage C;
    Page& P = C.P;
    EXPECT_EQ(P.Find<QLineEdit>("Edit1")->text(), "0.050");
    EXPECT_TRUE(P.Find<QPlainTextEdit>("Memo1")->toPlainText().contains(
        "By using the chart layer's TDragLineTool you can easily do Process Capability Charts. Try dragging upper "
        "and  lower control limit (red lines)"));
    EXPECT_EQ(P.Find<QLabel>("Label9")->text(), "(p: expected fraction outside [LSL, USL])");
    TChart& Chart = C.Chart;
    EXPECT_EQ(Chart.Title().Text()[0], "CP/CPK Chart");
    EXPECT_FALSE(Chart.AllowZoom);
    EXPECT_EQ(Chart.AllowPan, pmHorizontal);
    ASSERT_EQ(Chart.ToolCount(), 2);
    TVec Counts, Centres;
    Histogram(C.Data, 10, Counts, Centres, true);
    EXPECT_DOUBLE_EQ(C.Left.Value(), Centres.Min() + 1);
    EXPECT_DOUBLE_EQ(C.Right.Value(), Centres.Max() - 1);
    EXPECT_DOUBLE_EQ(Chart.BottomAxis().Minimum(), C.Data.Min() - 10);
    EXPECT_DOUBLE_EQ(Chart.BottomAxis().Maximum(), C.Data.Max() + 10);
    EXPECT_EQ(Chart.Series(0).Count(), 10);
    EXPECT_EQ(C.Shown(), C.Expected());

    // Drag the left line with the mouse past the right one and let go: it stops just short.
    C.Drag(C.Left.Value(), C.Pixel(C.Right.Value()) + 25);
    EXPECT_LT(C.Left.Value(), C.Right.Value());
    EXPECT_LT(C.Right.Value() - C.Left.Value(), 1e-13);
    EXPECT_EQ(C.Shown(), C.Expected());
    P.Picture("QCCP-dragged");

    // The two lines now share a pixel; pressing there and going left moves the left line, going
    // right the right one, so the pair comes apart in either direction.
    const double Together = C.Right.Value();
    C.Drag(Together, C.Pixel(Together) - 60);
    EXPECT_LT(C.Left.Value(), Together - 1);
    EXPECT_EQ(C.Right.Value(), Together);
    EXPECT_EQ(C.Shown(), C.Expected());
    C.Drag(C.Left.Value(), C.Pixel(Together) + 1);  // back onto the right line
    ASSERT_EQ(C.Pixel(C.Left.Value()), C.Pixel(C.Right.Value()));
    const double Left = C.Left.Value();
    C.Drag(C.Right.Value(), C.Pixel(Together) + 60);
    EXPECT_EQ(C.Left.Value(), Left);
    EXPECT_GT(C.Right.Value(), Together + 1);
    EXPECT_EQ(C.Shown(), C.Expected());

    // The right line dragged past the left one stops just above it.
    C.Drag(C.Right.Value(), C.Pixel(C.Left.Value()) - 40);
    EXPECT_GT(C.Right.Value(), C.Left.Value());
    EXPECT_LT(C.Right.Value() - C.Left.Value(), 1e-13);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A line let go outside the plot stays on the axis range, so its value and the indices refer to
// a limit the user can see; either line, either side.
TEST_F(VelmoraTest, CapabilityLineReleasedOutsideThePlotIsClampedToTheAxis) {
    CapabilityPage C;
    const double Min = C.Chart.BottomAxis().Minimum(), Max = C.Chart.BottomAxis().Maximum();
    const TChartRect Plot = C.Chart.ChartRect();
    struct TCase {
        bool LeftLine;
        bool Beyond;  // past the right edge (else the left one)
    };
    for (const TCase Case : {TCase{true, false}, TCase{false, true}, TCase{true, true}, TCase{false, false}}) {
        SCOPED_TRACE(std::string(Case.LeftLine ? "left line" : "right line") + (Case.Beyond ? " past the right edge" : " past the left edge"));
        TDragLineTool& Line = Case.LeftLine ? C.Left : C.Right;
        C.Drag(Line.Value(), Case.Beyond ? Plot.Right + 200 : Plot.Left - 200);
        EXPECT_GE(C.Left.Value(), Min);
        EXPECT_LE(C.Right.Value(), Max);
        EXPECT_LT(C.Left.Value(), C.Right.Value());
        EXPECT_EQ(C.Shown(), C.Expected());
        // Back to where they started from, apart.
        C.Left.SetValue(Min + 0.25 * (Max - Min));
        C.Right.SetValue(Min + 0.75 * (Max - Min));
    }
    // Dragged out on their own side they sit on the axis ends.
    C.Drag(C.Left.Value(), Plot.Left - 200);
    EXPECT_DOUBLE_EQ(C.Left.Value(), Min);
    C.Drag(C.Right.Value(), Plot.Right + 200);
    EXPECT_DOUBLE_EQ(C.Right.Value(), Max);
    EXPECT_EQ(C.Shown(), C.Expected());
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Alpha typed in applies once the typing is complete; a refused value marks the box, keeps the
// intervals and opens no dialog.
TEST_F(VelmoraTest, CapabilityAlphaAppliesWhenTypingIsCompleteAndRefusesInTheBox) {
    CapabilityPage C;
    auto* Edit = C.P.Find<QLineEdit>("Edit1");
    const QStringList At05 = C.Shown();
    C.P.TypeKeys("Edit1", "0.1", [&](const QString& Text) { EXPECT_EQ(C.Shown(), At05) << Text.toStdString(); });
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(C.Shown(), C.Expected(0.1));
    EXPECT_NE(C.Shown(), At05);
    for (const char* Text : {"x", "0", "1", "-0.2", "2"}) {
        SCOPED_TRACE(Text);
        C.P.Type("Edit1", Text);
        EXPECT_NE(EditError(Edit), "");
        EXPECT_EQ(C.Shown(), C.Expected(0.1));
    }
    EXPECT_EQ((C.P.Type("Edit1", "x"), EditError(Edit)), "'x' is not a valid floating point value");
    C.P.Type("Edit1", "0.05");
    EXPECT_EQ(EditError(Edit), "");
    EXPECT_EQ(C.Shown(), At05);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A probability under the shown precision is "< 0.0001", never a zero that reads as certain.
TEST(FormatSignificance, SaysLessThanTheLastDigitInsteadOfZero) {
    struct TCase {
        const char* Pattern;
        double P;
        const char* Shown;
    };
    const TCase Cases[] = {
        {"0.0000", 0.5, "0.5000"},       {"0.0000", 0.00006, "0.0001"}, {"0.0000", 0.00004, "< 0.0001"},
        {"0.0000", 1e-300, "< 0.0001"},  {"0.0000", 0, "< 0.0001"},     {"0.00", 0.001, "< 0.01"},
        {"0.000000E+00", 1e-12, "1.000000E-12"}, {"0", 0.4, "0"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(FormatSignificance(Case.Pattern, Case.P).toStdString(), Case.Shown) << Case.Pattern << " " << Case.P;
}

// ---------------------------------------------------------------- the run folder's data files

TEST_F(VelmoraTest, DataFilesCarryWhatTheirPagesShow) {
    // The regression data give back the coefficients they were made with.
    TVec Y, B;
    TMtx A;
    Y.LoadFromFile("MulLinReg_Y.vec");
    A.LoadFromFile("MulLinReg_A.mtx");
    ASSERT_EQ(Y.Length(), 30);
    ASSERT_EQ(A.Rows(), 30);
    ASSERT_EQ(A.Cols(), 3);
    MulLinRegress(Y, A, B, true);
    const double Known[] = {2, 1.5, -0.8, 0.3};
    ASSERT_EQ(B.Length(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(B.Values()[i], Known[i], 0.05) << i;
    // Two components carry nearly all the variance of the PCA data.
    TMtx Data, PC, Scores;
    TVec Eig, Percent;
    Data.LoadFromFile("PCA_Data.mtx");
    ASSERT_EQ(Data.Cols(), 5);
    PCA(Data, PC, Scores, Eig, &Percent, PCACovMat);
    ASSERT_EQ(Percent.Length(), 5);
    EXPECT_GT(Percent.Values()[0] + Percent.Values()[1], 98);
    EXPECT_GT(Percent.Values()[1], 10);
    // 20 counts of samples of 100.
    TVec Counts;
    Counts.LoadFromFile("QC_Attribute.vec");
    EXPECT_EQ(Counts.Length(), 20);
    EXPECT_LE(Counts.Max(), 100);
}

// ---------------------------------------------------------------- windows opened on the data

struct TEditorCase {
    const char* Class;
    const char* Button;
    const char* Title;  // of the modal window the button opens
};

TEST_F(VelmoraTest, EditButtonsOpenTheirWindowsModally) {
    const TEditorCase Cases[] = {
        {"TfrmQCXR", "Button2", "QC_XR"},
        {"TfrmQCAttr", "Button2", "Data vector"},
        {"TfrmANOVA1Box", "Button1", "Editing data ..."},
        {"TfrmANOVA1Box", "Button3", "Editing Chart"},
        {"TfrmQCXR", "Button1", "Editing TQCSeries"},
    };
    for (const TEditorCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Class) + " " + Case.Button);
        Page P(Case.Class);
        QString Title;
        bool Modal = false;
        // The window is modal: read it and close it from the event loop it runs.
        QTimer::singleShot(0, [&] {
            QWidget* Window = QApplication::activeModalWidget();
            ASSERT_NE(Window, nullptr);
            Title = Window->windowTitle();
            Modal = Window->isModal();
            Window->close();
        });
        P.Click(Case.Button);
        EXPECT_EQ(Title, Case.Title);
        EXPECT_TRUE(Modal);
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- missing data files

TEST_F(VelmoraTest, PagesWithoutTheirFilesStayEmpty) {
    QTemporaryDir Empty;
    ASSERT_TRUE(QDir::setCurrent(Empty.path()));
    const std::string Folder = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
    struct TMissingCase {
        const char* Class;
        const char* File;  // the file the page names when it opens (null: it names none)
        const char* Says;  // where it says so: "dialog" or the label that shows it
    };
    const TMissingCase Cases[] = {{"TfrmQCXR", "QC_XR.mtx", "dialog"},
                                  {"TfrmQCAttr", "QC_Attribute.vec", "dialog"},
                                  {"TfrmQCCP", "QC_XR.mtx", "Label1"},
                                  {"TfrmANOVA1Box", "ANOVA1_Data.mtx", "dialog"},
                                  {"TfrmANOVATest", nullptr, nullptr},
                                  {"TfrmNonLinTest", nullptr, nullptr}};
    for (const TMissingCase& Case : Cases) {
        SCOPED_TRACE(Case.Class);
        Errors.clear();
        Page P(Case.Class);
        P.Picture((std::string("missing-") + Case.Class).c_str());
        const std::string Text = Case.File == nullptr ? "" : std::string(Case.File) + " not found in " + Folder;
        if (Case.Says != nullptr && std::string(Case.Says) == "dialog") {
            EXPECT_EQ(Errors, std::vector<std::string>{Text});
        } else {
            EXPECT_TRUE(Errors.empty()) << Errors.front();
            if (Case.Says != nullptr) {
                EXPECT_EQ(P.Find<QLabel>(Case.Says)->text().toStdString(), Text);
            }
        }
        if (auto* Chart = P.Form()->findChild<TChartWidget*>(QStringLiteral("Chart1"))) {
            for (int i = 0; i < Chart->Chart().SeriesCount(); ++i) EXPECT_EQ(Chart->Chart().Series(i).Count(), 0);
        }
        // No table of zeros: the ANOVA grid shows its titles only.
        if (auto* Grid = P.Form()->findChild<TStringGridView*>(QStringLiteral("StringGrid1"))) {
            for (int r = 1; r < Grid->Grid().RowCount(); ++r)
                for (int c = 1; c < Grid->Grid().ColCount(); ++c) EXPECT_EQ(Grid->Grid().Cells(c, r), "") << c << "," << r;
        }
    }
    // The editor and wizard pages add the missing file to their description.
    struct TDescribedCase {
        const char* Class;
        const char* File;
    };
    for (const TDescribedCase& Case : {TDescribedCase{"TfrmShowPCAWizard", "PCA_Data.mtx"},
                                       TDescribedCase{"TfrmShowMLRWizard", "MulLinReg_Y.vec"},
                                       TDescribedCase{"TfrmMLREditor", "MulLinReg_Y.vec"}}) {
        SCOPED_TRACE(Case.Class);
        Errors.clear();
        Page P(Case.Class);
        const QString Description = P.Find<QPlainTextEdit>("Memo1")->toPlainText();
        EXPECT_TRUE(Description.endsWith(QString::fromStdString(std::string(Case.File) + " not found in " + Folder)))
            << Description.toStdString();
        EXPECT_TRUE(Errors.empty()) << Errors.front();
    }
    // The NIST pages report the missing set when asked to compute; the fit can be asked again.
    Errors.clear();
    Page Anova("TfrmANOVATest");
    Anova.Click("SpeedButton1");
    Page Fit("TfrmNonLinTest");
    Fit.Click("SpeedButton1");
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0], "nist/SmLs01.dat not found in " + Folder);
    EXPECT_EQ(Errors[1], "StRD: cannot read nist/Eckerle4.dat");
    EXPECT_TRUE(Fit.Find<QPushButton>("SpeedButton1")->isEnabled());
}

// ---------------------------------------------------------------- random generators

struct TGeneratorCase {
    const char* Item;
    const char* Labels[3];  // null: hidden
    const char* Texts[3];
};

const TGeneratorCase GeneratorCases[] = {
    {"Beta", {"a", "b", nullptr}, {"1.50", "0.90", ""}},
    {"Binomial", {"N", "p", nullptr}, {"10", "0.40", ""}},
    {"Chi-Squared", {"Nu", nullptr, nullptr}, {"4", "", ""}},
    {"Exponential", {"Mu", nullptr, nullptr}, {"1.80", "", ""}},
    {"F (Fisher)", {"Nu1", "Nu2", nullptr}, {"3", "8", ""}},
    {"Gamma", {"a", "b", nullptr}, {"2.10", "0.30", ""}},
    {"Geometric", {"P", nullptr, nullptr}, {"0.70", "", ""}},
    {"Hypergeometric", {"M", "K", "N"}, {"50", "30", "20"}},
    {"Negative Binomial", {"R", "p", nullptr}, {"15", "0.65", ""}},
    {"Normal", {"mu", "sigma (std. dev.)", nullptr}, {"5.00", "0.20", ""}},
    {"Poisson", {"Lambda", nullptr, nullptr}, {"7.20", "", ""}},
    {"Rayleigh", {"b", nullptr, nullptr}, {"0.20", "", ""}},
    {"Student", {"Nu", nullptr, nullptr}, {"4", "", ""}},
    {"Uniform (continuous)", {"a", "b", nullptr}, {"-2.50", "3.90", ""}},
    {"Uniform (discrete)", {"N", nullptr, nullptr}, {"20", "", ""}},
    {"Weibull", {"a", "b", nullptr}, {"1.50", "2.30", ""}},
};

TEST_F(VelmoraTest, RandomPageOffersSixteenGeneratorsWithTheirDefaults) {
    Page P("TfrmRandomGen");
    auto* Combo = P.Find<QComboBox>("CBRandomG");
    ASSERT_EQ(Combo->count(), 16);
    // First show: 1000 gamma values in 70 bins.
    EXPECT_EQ(Combo->currentText(), "Gamma");
    EXPECT_EQ(P.Find<QSpinBox>("EditNumber")->value(), 1000);
    EXPECT_EQ(P.Find<QSpinBox>("Edit4")->value(), 70);
    TChart& Chart = P.Chart();
    EXPECT_EQ(Chart.Title().Text()[0], "Histogram");
    EXPECT_EQ(Chart.LeftAxis().Title(), "Count");
    EXPECT_FALSE(Chart.LeftAxis().AutomaticMinimum());
    EXPECT_TRUE(Chart.LeftAxis().AutomaticMaximum());
    TChartSeries& Series = Chart.Series(0);
    EXPECT_EQ(Series.SeriesColor(), clYellow);
    EXPECT_EQ(Series.Count(), 70);
    auto Total = [&] {
        double Sum = 0;
        for (double C : Series.YValues().Values()) Sum += C;
        return Sum;
    };
    EXPECT_EQ(Total(), 1000);

    auto* Spin = P.Find<QSpinBox>("EditNumber");
    EXPECT_EQ(Spin->minimum(), 10);
    EXPECT_EQ(Spin->maximum(), 10000);
    EXPECT_EQ(Spin->singleStep(), 100);
    auto* Bins = P.Find<QSpinBox>("Edit4");
    EXPECT_EQ(Bins->minimum(), 20);
    EXPECT_EQ(Bins->maximum(), 150);
    EXPECT_EQ(Bins->singleStep(), 5);

    const char* LabelNames[] = {"lblPar1", "lblPar2", "lblPar3"};
    const char* EditNames[] = {"Edit1", "Edit2", "Edit3"};
    Bins->setValue(40);
    for (int Index = 0; Index < 16; ++Index) {
        const TGeneratorCase& Case = GeneratorCases[Index];
        SCOPED_TRACE(Case.Item);
        EXPECT_EQ(Combo->itemText(Index), Case.Item);
        Combo->setCurrentIndex(Index);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(P.Find<QLabel>(LabelNames[i])->isVisibleTo(P.Form()), Case.Labels[i] != nullptr);
            EXPECT_EQ(P.Find<QLineEdit>(EditNames[i])->isVisibleTo(P.Form()), Case.Labels[i] != nullptr);
            if (Case.Labels[i] == nullptr) continue;
            EXPECT_EQ(P.Find<QLabel>(LabelNames[i])->text(), Case.Labels[i]);
            EXPECT_EQ(P.Find<QLineEdit>(EditNames[i])->text(), Case.Texts[i]);
        }
        P.Click("SpeedButton1");
        P.Picture((std::string("Random-") + std::to_string(Index)).c_str());
        EXPECT_EQ(Series.Count(), 40);
        EXPECT_EQ(Total(), 1000);
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(VelmoraTest, RandomPageEstimatesFromTheLastSample) {
    // The patterns below hold the estimates to their leading digits, which a sample of 1000 keeps
    // only most of the time: a fixed seed makes the samples the same in every run.
    RandSeed(20270103);
    Page P("TfrmRandomGen");
    auto* Combo = P.Find<QComboBox>("CBRandomG");
    struct TEstimateCase {
        const char* Generate;
        const char* Estimate;
        const char* Pattern;  // regular expression of the message
    };
    const TEstimateCase Cases[] = {
        {"Binomial", "Binomial", "^Not yet supported$"},
        {"Normal", "Normal", "^mu = [45]\\.\\d{4}\\nsigma = 0\\.\\d{4}$"},
        // The sample is not regenerated: the exponential fit sees the normal values.
        {"Normal", "Exponential", "^mu = [45]\\.\\d{4}$"},
        {"Poisson", "Poisson", "^lambda = 7\\.\\d{4}$"},
        {"Weibull", "Weibull", "^a = \\d\\.\\d{4}\\nb = 2\\.\\d{4}$"},
        {"Beta", "Beta", "^a = \\d\\.\\d{4}\\nb = \\d\\.\\d{4}$"},
        {"Student", "Student", "^Not yet supported$"},
    };
    std::string Message;
    const TMessageHandler Previous = SetMessageHandler([&](const std::string& Text) { Message = Text; });
    for (const TEstimateCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Generate) + " / " + Case.Estimate);
        Combo->setCurrentIndex(Combo->findText(Case.Generate));
        P.Click("SpeedButton1");
        Combo->setCurrentIndex(Combo->findText(Case.Estimate));
        P.Click("Button1");
        EXPECT_TRUE(QRegularExpression(Case.Pattern).match(QString::fromStdString(Message)).hasMatch()) << Message;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    SetMessageHandler(Previous);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(VelmoraTest, RandomPageRefusesBadParametersAndKeepsItsHistogram) {
    Page P("TfrmRandomGen");
    auto* Combo = P.Find<QComboBox>("CBRandomG");
    Combo->setCurrentIndex(Combo->findText("Student"));
    P.Click("SpeedButton1");
    const std::vector<double> Before = P.Chart().Series(0).YValues().Values();
    P.Type("Edit1", "4.5");
    P.Click("SpeedButton1");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], "'4.5' is not a valid integer value");
    EXPECT_EQ(P.Chart().Series(0).YValues().Values(), Before);
    // A real parameter typed as a whole number is accepted.
    Combo->setCurrentIndex(Combo->findText("Exponential"));
    P.Type("Edit1", "4");
    P.Click("SpeedButton1");
    EXPECT_EQ(Errors.size(), 1u);
    // A parameter the generator refuses reaches the dialog too.
    Combo->setCurrentIndex(Combo->findText("Weibull"));
    P.Type("Edit1", "-1");
    P.Click("SpeedButton1");
    EXPECT_EQ(Errors.size(), 2u);
}

TEST_F(VelmoraTest, RandomPageDrawsAMillionValuesInOneHistogram) {
    Page P("TfrmRandomGen");
    auto* Spin = P.Find<QSpinBox>("EditNumber");
    Spin->setMaximum(1000000);
    Spin->setValue(1000000);
    const int PaintsBefore = P.Chart().PaintCount();
    P.Click("SpeedButton1");
    TChartSeries& Series = P.Chart().Series(0);
    EXPECT_EQ(Series.Count(), 70);
    double Sum = 0;
    for (double C : Series.YValues().Values()) Sum += C;
    EXPECT_EQ(Sum, 1000000);
    // Filling the series does not draw: the widget repaints later, once Qt gets to it.
    EXPECT_EQ(P.Chart().PaintCount(), PaintsBefore);
    EXPECT_TRUE(P.Chart().Stale());
    P.Picture("Random-million");
}

// ---------------------------------------------------------------- NIST ANOVA

struct TAnovaCase {
    int Item;
    const char* File;
    const char* BetweenDF;
    const char* WithinDF;
    int Digits;  // the F ratio agrees with NIST's to at least this many digits
};

TEST_F(VelmoraTest, AnovaPageReproducesNistTables) {
    Page P("TfrmANOVATest");
    auto* Combo = P.Find<QComboBox>("ComboBox1");
    ASSERT_EQ(Combo->count(), 3);
    EXPECT_EQ(Combo->itemText(1), "tmWtAg (avg. difficulty)");
    const QString Memo = P.Find<QPlainTextEdit>("Memo1")->toPlainText();
    EXPECT_TRUE(Memo.startsWith("NIST ANOVA tests : \n\n\nSmLs01 : Simon, Stephen D. and Lesage, James P. (1989)."));
    EXPECT_TRUE(Memo.contains("AtmWtAg : Powell, L.J., Murphy, T.J. and Gramlich, J.W. (1982)."));
    EXPECT_TRUE(Memo.contains("(Higher level of difficulty)"));
    const QString Description = P.Find<QTextEdit>("RichEdit1")->toPlainText();
    EXPECT_TRUE(Description.startsWith("Reference:\nSimon, Stephen D."));
    EXPECT_TRUE(Description.contains("Certified values:\nSource of\t \tSums of\tMean\n"));
    EXPECT_TRUE(Description.endsWith("Bewteen\t8\t1.68\t2.1E-01\t2.1E+01\nWithin\t180\t1.8\t1.0E-02"));
    P.Find<QTextEdit>("RichEdit1")->moveCursor(QTextCursor::End);
    P.Picture("ANOVATest-description");
    // Nothing is computed until "Recalculate".
    EXPECT_EQ(P.Cell(0, 0), "Source");
    EXPECT_EQ(P.Cell(2, 1), "");

    const TAnovaCase Cases[] = {
        {0, "SmLs01", "8", "180", 10}, {1, "AtmWtAg", "1", "46", 6}, {2, "SmLs07", "8", "180", 4}};
    for (const TAnovaCase& Case : Cases) {
        SCOPED_TRACE(Case.File);
        Combo->setCurrentIndex(Case.Item);
        // Choosing a set rewrites the description only.
        EXPECT_TRUE(P.Find<QTextEdit>("RichEdit1")->toPlainText().contains(Case.Item == 1 ? "Observed Data" : "Generated Data"));
        P.Click("SpeedButton1");
        P.Picture((std::string("ANOVATest-") + Case.File).c_str());
        EXPECT_EQ(P.Cell(2, 1), Case.BetweenDF);
        EXPECT_EQ(P.Cell(2, 2), Case.WithinDF);
        const TStRD D = ReadStRD(std::string("nist/") + Case.File + ".dat");
        const double F = std::stod(P.Cell(5, 1));
        EXPECT_GE(LogRelativeError(F, D.Get("F")), Case.Digits) << P.Cell(5, 1);
        EXPECT_NE(P.Cell(1, 1).find("E"), std::string::npos);  // written as "0.000000E+00"
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- box plots

TEST_F(VelmoraTest, BoxPlotPageDrawsOneBoxPerGroup) {
    Page P("TfrmANOVA1Box");
    EXPECT_EQ(P.Find<QLineEdit>("Edit1")->text(), "0.05");
    TChart& Chart = P.Chart();
    EXPECT_EQ(Chart.Title().Text()[0], "One-way ANOVA (Box plot)");
    EXPECT_EQ(Chart.BottomAxis().Title(), "Values");
    EXPECT_EQ(Chart.LeftAxis().Title(), "Group");
    TMtx Data;
    Data.LoadFromFile("ANOVA1_Data.mtx");
    ASSERT_EQ(Data.Cols(), 3);
    ASSERT_EQ(Chart.SeriesCount(), 3);
    for (int j = 0; j < 3; ++j) {
        auto& Box = dynamic_cast<THorizBoxSeries&>(Chart.Series(j));
        EXPECT_EQ(Box.Position(), j);
        EXPECT_EQ(Box.Title(), "Column " + std::to_string(j));
        EXPECT_EQ(Box.BoxColor(), clYellow);
        EXPECT_EQ(Box.SeriesColor(), clRed);
        TVec Column;
        Column.GetCol(Data, j);
        ASSERT_EQ(Box.Count(), Data.Rows());
        Column.SortAscend();
        EXPECT_DOUBLE_EQ(Box.Stats().Median, (Column.Values()[5] + Column.Values()[6]) / 2);
    }
    // The groups differ: between 2 and within 33 degrees of freedom, a small probability.
    EXPECT_EQ(P.Cell(2, 1), "2");
    EXPECT_EQ(P.Cell(2, 2), "33");
    EXPECT_EQ(P.Cell(4, 1), "< 0.0001");  // the groups differ far beyond the shown precision
    const std::string FCritical = P.Cell(6, 1);
    // Alpha takes effect at the next "Recalculate"; a text that is no number is ignored.
    P.Type("Edit1", "0.01");
    EXPECT_EQ(P.Cell(6, 1), FCritical);
    P.Type("Edit1", "abc");
    P.Click("Button2");
    EXPECT_GT(std::stod(P.Cell(6, 1)), std::stod(FCritical));
    // Every "Recalculate" replaces the boxes.
    const TChartSeries* First = &Chart.Series(0);
    P.Click("Button2");
    EXPECT_EQ(Chart.SeriesCount(), 3);
    EXPECT_NE(&Chart.Series(0), First);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- nonlinear fits

struct TFitCase {
    const char* Item;
    const char* Name;
    int Method;  // the method that reaches NIST's values from the first start
};

const TFitCase FitCases[] = {
    {"Eckerle4 (high difficulty)", "Eckerle4", 2},
    {"Thurber (high difficulty)", "Thurber", 2},
    {"Rat42 (average difficulty)", "Rat42", 2},
    {"Misra1c (average difficulty)", "Misra1c", 2},
    {"MGH09 (high difficulty)", "MGH09", 2},
};

TEST_F(VelmoraTest, NonlinearPageReachesTheCertifiedValues) {
    Page P("TfrmNonLinTest");
    auto* Method = P.Find<QComboBox>("ComboBox1");
    auto* Set = P.Find<QComboBox>("ComboBox2");
    EXPECT_EQ(Method->currentText(), "Marquardt");
    EXPECT_EQ(P.Find<QSpinBox>("Edit1")->value(), 500);
    EXPECT_EQ(P.Find<QLineEdit>("Edit2")->text(), "1e-12");
    EXPECT_EQ(P.Find<QLineEdit>("Edit3")->text(), "1.5E-8");
    for (const TFitCase& Case : FitCases) {
        SCOPED_TRACE(Case.Name);
        Set->setCurrentIndex(Set->findText(Case.Item));
        Method->setCurrentIndex(Case.Method);
        const QString Memo2 = P.Find<QPlainTextEdit>("Memo2")->toPlainText();
        const TStRD D = ReadStRD(std::string("nist/") + Case.Name + ".dat");
        EXPECT_TRUE(Memo2.startsWith("Description :\n"));
        EXPECT_TRUE(Memo2.contains("\nCertified values :\n               b[0] = "));
        P.Click("SpeedButton1");
        P.Picture((std::string("NonLin-") + Case.Name).c_str());
        EXPECT_FALSE(P.Find<QPushButton>("SpeedButton1")->isEnabled());
        ASSERT_EQ(P.Chart().Series(0).Count(), static_cast<int>(D.Data.size()));
        ASSERT_EQ(P.Chart().Series(1).Count(), static_cast<int>(D.Data.size()));
        for (std::size_t i = 0; i < D.Parameters.size(); ++i) {
            const int Row = static_cast<int>(i) + 1;
            EXPECT_EQ(P.Cell(0, Row), "b[" + std::to_string(i) + "]");
            EXPECT_GE(std::stod(P.Cell(3, Row)), 6) << "b[" << i << "] = " << P.Cell(2, Row) << ", certified "
                                                    << P.Cell(1, Row);
            EXPECT_TRUE(Memo2.contains(QString::fromStdString("b[" + std::to_string(i) + "] = " + P.Cell(1, Row))));
        }
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Beside the grid the page says how the fit ended, from the component's outcome: a converged
// fit, one cut short by the iteration box, and one whose derivatives are 0/0 (Derive EPS 0), which
// once showed NaN coefficients as if they were a result. The trust region is one of the methods.
TEST_F(VelmoraTest, NonlinearPageShowsHowTheFitEnded) {
    struct TCase {
        const char* Method;
        int Iterations;
        const char* DeriveEPS;
        const char* Outcome;  // the start of the outcome line
        bool Digits;          // the coefficients reach 6 digits
    };
    const TCase Cases[] = {
        {"Marquardt", 500, "1.5E-8", "Fit : converged\non the ", true},
        {"Trust region", 500, "1.5E-8", "Fit : converged\non the ", true},
        {"BFGS", 1, "1.5E-8", "Fit : iteration limit", false},
        // A step of 0 is refused at the box (its error state): the fit keeps the last accepted step.
        {"Marquardt", 500, "0", "Fit : converged\non the ", true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Method) + ", Derive EPS " + Case.DeriveEPS);
        Page P("TfrmNonLinTest");
        auto* Method = P.Find<QComboBox>("ComboBox1");
        ASSERT_GE(Method->findText(Case.Method), 0);
        Method->setCurrentIndex(Method->findText(Case.Method));
        P.Find<QSpinBox>("Edit1")->setValue(Case.Iterations);
        P.Type("Edit3", Case.DeriveEPS);
        EXPECT_EQ(ShowsRefusedValue(P.Find<QLineEdit>("Edit3")), std::string(Case.DeriveEPS) == "0");
        P.Click("SpeedButton1");
        P.Picture((std::string("NonLin-outcome-") + Case.Method + "-" + Case.DeriveEPS).c_str());
        const QString Outcome = P.Find<QLabel>("FitOutcome")->text();
        EXPECT_TRUE(Outcome.startsWith(QString::fromUtf8(Case.Outcome))) << Outcome.toStdString();
        // The counts and the sum of squares are the fit's own.
        const QString Iterations = P.Find<QLabel>("FitIterations")->text();
        const QString RSS = P.Find<QLabel>("FitRSS")->text();
        ASSERT_TRUE(Iterations.startsWith("Iterations : ")) << Iterations.toStdString();
        ASSERT_TRUE(RSS.startsWith("Residual sum of squares :\n")) << RSS.toStdString();
        const int Count = Iterations.mid(13).toInt();
        EXPECT_GE(Count, 1);
        if (Case.Iterations == 1) {
            EXPECT_EQ(Count, 1);
        }
        const QString Sum = RSS.mid(26);
        const bool Failed = QString::fromUtf8(Case.Outcome).contains("failed");
        EXPECT_EQ(Sum == "nan", Failed) << Sum.toStdString();
        for (int Row = 1; Row <= 3; ++Row) {
            const double LRE = std::stod(P.Cell(3, Row));
            if (Case.Digits) {
                EXPECT_GE(LRE, 6) << Row;
            }
            if (Failed) {
                EXPECT_EQ(P.Cell(2, Row), "nan") << Row;
            }
        }
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// The coefficient grid is as tall as its rows, whose height follows the font: after every fit,
// every row (Thurber has seven coefficients) lies inside the view at the default size, in the
// page's own font and in one half as large again.
TEST_F(VelmoraTest, NonlinearGridShowsEveryRow) {
    for (const double Scale : {1.0, 1.5}) {
        Page P("TfrmNonLinTest");
        QFont Font = P.Form()->font();
        Font.setPointSizeF(Font.pointSizeF() * Scale);
        P.Form()->setFont(Font);
        auto* Set = P.Find<QComboBox>("ComboBox2");
        for (const TFitCase& Case : FitCases) {
            SCOPED_TRACE(std::string(Case.Name) + " at font scale " + std::to_string(Scale));
            Set->setCurrentIndex(Set->findText(Case.Item));
            P.Click("SpeedButton1");
            P.Draw();
            auto* View = P.Find<TStringGridView>("StringGrid1");
            const TStRD D = ReadStRD(std::string("nist/") + Case.Name + ".dat");
            ASSERT_EQ(View->Grid().RowCount(), static_cast<int>(D.Parameters.size()) + 1);
            for (int Row = 0; Row < View->Grid().RowCount(); ++Row) {
                EXPECT_GE(View->rowViewportPosition(Row), 0) << Row;
                EXPECT_LE(View->rowViewportPosition(Row) + View->rowHeight(Row), View->viewport()->height()) << Row;
                EXPECT_GE(View->rowHeight(Row), View->fontMetrics().height()) << Row;
            }
            if (Scale == 1.0 && std::string(Case.Name) == "Thurber") P.Picture("NonLin-grid-Thurber");
        }
    }
}

TEST_F(VelmoraTest, NonlinearPageFirstFitUsesTheShownMethodAndLimit) {
    Page P("TfrmNonLinTest");
    P.Click("SpeedButton1");
    const TStRD D = ReadStRD("nist/Eckerle4.dat");
    TVec X, Y, B;
    X.CopyFromArray(D.Column(1));
    Y.CopyFromArray(D.Column(0));
    std::vector<double> Start;
    for (const TStRDParameter& Parameter : D.Parameters) Start.push_back(Parameter.Start1.Value);
    B.CopyFromArray(Start);
    TRegressFunction Model;
    ASSERT_TRUE(StRDModel("Eckerle4", D.Data, Model));
    const double Saved = GradEPS;
    GradEPS = 1.5e-8;
    NLinRegress(X, Y, Model, nullptr, B, optMarquardt, nullptr, nullptr, 500, 1e-12, 1.5e-8);
    GradEPS = Saved;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(P.Cell(2, i + 1), QString::number(B.Values()[i], 'g', 11).toStdString());
}

TEST_F(VelmoraTest, NonlinearPageEnablesRecalculateOnEveryChange) {
    Page P("TfrmNonLinTest");
    auto* Recalculate = P.Find<QPushButton>("SpeedButton1");
    auto Fit = [&] {
        Recalculate->click();
        ASSERT_FALSE(Recalculate->isEnabled());
    };
    Fit();
    P.Find<QComboBox>("ComboBox1")->setCurrentIndex(1);
    EXPECT_TRUE(Recalculate->isEnabled());
    Fit();
    P.Find<QSpinBox>("Edit1")->stepBy(1);
    EXPECT_EQ(P.Find<QSpinBox>("Edit1")->value(), 550);
    EXPECT_TRUE(Recalculate->isEnabled());
    Fit();
    P.Type("Edit2", "1e-10");
    EXPECT_TRUE(Recalculate->isEnabled());
    Fit();
    P.Type("Edit3", "1e-9");
    EXPECT_TRUE(Recalculate->isEnabled());
    Fit();
    // Text that is no number changes nothing.
    P.Type("Edit2", "abc");
    EXPECT_FALSE(Recalculate->isEnabled());
    // Another data set changes the description and the model, not the chart.
    const std::vector<double> Points = P.Chart().Series(0).YValues().Values();
    P.Find<QComboBox>("ComboBox2")->setCurrentIndex(2);
    EXPECT_TRUE(Recalculate->isEnabled());
    EXPECT_TRUE(P.Find<QPlainTextEdit>("Memo2")->toPlainText().contains("pasture yield"));
    EXPECT_EQ(P.Chart().Series(0).YValues().Values(), Points);
    // "Coefficients" opens the vector editor, not modal, on top.
    P.Click("SpeedButton2");
    QWidget* Values = LastValuesWindow();
    ASSERT_NE(Values, nullptr) << (Errors.empty() ? "" : Errors.front());
    EXPECT_EQ(Values->windowTitle(), "Coefficients");
    EXPECT_FALSE(Values->isModal());
    EXPECT_TRUE(Values->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// ---------------------------------------------------------------- Weibull plot

TEST_F(VelmoraTest, WeibullPointsFollowTheLineOnALogarithmicAxis) {
    Page P("TfrmWeibullProb");
    TChart& Chart = P.Chart();
    EXPECT_TRUE(Chart.BottomAxis().Logarithmic());
    auto& Series = dynamic_cast<TStatSpecialSeries&>(Chart.Series(0));
    const TSlopeLine& Line = Series.SlopeLine;
    const TChartAxis& Bottom = Chart.BottomAxis();
    const TChartAxis& Left = Chart.LeftAxis();
    // The line as drawn (straight on screen between its ends) against the points in the middle half.
    const double x1 = Bottom.CalcPosValue(Line.X1), x2 = Bottom.CalcPosValue(Line.X2);
    const double y1 = Left.CalcPosValue(Line.Y1), y2 = Left.CalcPosValue(Line.Y2);
    const int n = Series.Count();
    ASSERT_EQ(n, 100);
    double Worst = 0;
    for (int i = n / 4; i < 3 * n / 4; ++i) {
        const double x = Series.CalcXPos(i);
        const double OnLine = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        Worst = std::max(Worst, std::fabs(OnLine - Series.CalcYPos(i)));
    }
    EXPECT_LT(Worst, 15);
}

}  // namespace
}  // namespace Tesmora

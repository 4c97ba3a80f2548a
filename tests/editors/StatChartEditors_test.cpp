// The QC series page and the stat axis tool page, alone and inside the chart kit's dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <set>

#include <tesmora/ChartEditors.h>
#include "EditorTestSupport.h"
#include <tesmora/QtCanvas.h>
#include <tesmora/StatChartEditors.h>
#include <tesmora/TypedValueEdit.h>

namespace Tesmora {
namespace {

// A chart with a QC series whose limit lines are drawn solid in colours of their own.
struct TQCChart : ::testing::Test {
    TQCChart() : Series(Chart.NewSeries<TQCSeries>()) {
        Chart.Legend().SetVisible(false);
        for (double y : {9.0, 11.0, 10.0, 12.0, 8.0}) Series.Add(y);
        Series.SetCL(10);
        Series.SetUCL(13);
        Series.SetLCL(7);
        Series.ControlLimitPen().SetColor(RGBColor(0, 160, 0));
        Series.ControlLimitPen().SetStyle(psSolid);
        Series.CLPen().SetColor(RGBColor(0, 0, 255));
        Series.SetShowText(false);
        // A fixed range: automatic ones follow the limits, which would keep the lines at the edges.
        Chart.LeftAxis().SetAutomatic(false);
        Chart.LeftAxis().SetMinMax(0, 20);
    }
    // The pixel rows in which the control-limit colour runs across most of the plot.
    std::set<int> LimitRows() {
        const QImage Image = RenderChart(Chart, 400, 300);
        std::set<int> Rows;
        for (int y = 0; y < Image.height(); ++y) {
            int Count = 0;
            for (int x = 0; x < Image.width(); ++x) Count += Image.pixelColor(x, y) == QColor(0, 160, 0);
            if (Count > Image.width() / 2) Rows.insert(y);
        }
        return Rows;
    }
    TChart Chart;
    TQCSeries& Series;
};

TEST_F(TQCChart, OpeningShowsTheLimitsAndChangesNothing) {
    TQCSeriesEditor Page(nullptr, Series);
    Page.show();
    EXPECT_EQ(Page.windowTitle(), "Quality Control Chart Editor");
    EXPECT_EQ(Page.EditAverage->text(), "10.00");
    EXPECT_EQ(Page.EditUCL->text(), "13.00");
    EXPECT_EQ(Page.EditLCL->text(), "7.00");
    EXPECT_FALSE(Page.CheckBox1->isChecked());
    EXPECT_EQ(Series.CL(), 10);
    EXPECT_EQ(Series.UCL(), 13);
    EXPECT_EQ(Series.LCL(), 7);
    EXPECT_EQ(Page.ButtonPenLine->text(), "Line...");
    EXPECT_EQ(Page.ButtonPenAvg->text(), "Center...");
    EXPECT_EQ(Page.ButtonPenCtrl->text(), "Control...");
    EXPECT_EQ(Page.ButtonPenCtrl->width(), 97);
    EXPECT_EQ(Page.EditUCL->width(), 49);
}

// A number reaches the series when its typing is complete, so "12" never draws a line at 1 on
// its way; Enter, the focus leaving the box and a pause each complete it.
TEST_F(TQCChart, TypedLimitsApplyWhenTypingIsComplete) {
    struct TCase {
        const char* Name;
        std::function<void(QLineEdit*)> Complete;
    };
    const TCase Cases[] = {
        {"Enter", [](QLineEdit* E) { QTest::keyClick(E, Qt::Key_Return); }},
        {"focus leaves",
         [](QLineEdit* E) {
             QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(E, &Out);
         }},
        {"pause", [](QLineEdit*) { QTest::qWait(TypingPauseMs + 200); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Series.SetUCL(13);
        Testing::TErrorRecorder Errors;
        TQCSeriesEditor Page(nullptr, Series);
        Page.show();
        const std::set<int> Before = LimitRows();
        ASSERT_EQ(Before.size(), 2u);  // UCL and LCL
        Page.EditUCL->clear();
        EXPECT_EQ(Series.UCL(), 13);  // not a keystroke
        QTest::keyClick(Page.EditUCL, Qt::Key_1);
        EXPECT_EQ(Series.UCL(), 13);
        QTest::keyClick(Page.EditUCL, Qt::Key_2);
        EXPECT_EQ(Series.UCL(), 13);
        C.Complete(Page.EditUCL);
        EXPECT_EQ(Series.UCL(), 12);
        const std::set<int> After = LimitRows();
        ASSERT_EQ(After.size(), 2u);
        EXPECT_EQ(*After.rbegin(), *Before.rbegin());  // the lower line stays
        EXPECT_GT(*After.begin(), *Before.begin());    // the upper line comes down
        EXPECT_FALSE(ShowsRefusedValue(Page.EditUCL));
        EXPECT_TRUE(Errors.Messages.empty());
    }
}

// An empty box is ignored; a text that does not read tints its box and says why in its tool tip,
// without a dialog, and the next good number clears it.
TEST_F(TQCChart, EmptyBoxesAreIgnoredAndGarbageIsRefusedInTheBox) {
    Testing::TErrorRecorder Errors;
    TQCSeriesEditor Page(nullptr, Series);
    Page.show();
    Page.EditAverage->selectAll();
    QTest::keyClick(Page.EditAverage, Qt::Key_Delete);  // the box is cleared by the user
    QTest::keyClick(Page.EditAverage, Qt::Key_Return);
    EXPECT_EQ(Page.EditAverage->text(), "");
    EXPECT_EQ(Series.CL(), 10);
    EXPECT_FALSE(ShowsRefusedValue(Page.EditAverage));
    Page.EditLCL->selectAll();
    QTest::keyClicks(Page.EditLCL, "a");
    QTest::keyClick(Page.EditLCL, Qt::Key_Return);
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_TRUE(ShowsRefusedValue(Page.EditLCL));
    EXPECT_EQ(Page.EditLCL->toolTip(), "'a' is not a valid floating point value");
    EXPECT_EQ(Series.LCL(), 7);
    Page.EditLCL->selectAll();
    QTest::keyClicks(Page.EditLCL, "6");
    Page.EditLCLChange();  // the handler applies what is pending at once
    EXPECT_EQ(Series.LCL(), 6);
    EXPECT_FALSE(ShowsRefusedValue(Page.EditLCL));
    EXPECT_TRUE(Page.EditLCL->toolTip().isEmpty());
    Page.CheckBox1->click();
    EXPECT_TRUE(Series.ShowText());
}

TEST_F(TQCChart, HostedInTheSeriesEditorWithOnePointerPage) {
    std::unique_ptr<QDialog> Dialog(CreateSeriesEditor(nullptr, Series));
    Dialog->show();
    auto* Pages = Dialog->findChild<QTabWidget*>(QStringLiteral("Pages"));
    ASSERT_NE(Pages, nullptr);
    EXPECT_EQ(Pages->tabText(0), "Quality Control Chart Editor");
    int Pointers = 0;
    for (int i = 0; i < Pages->count(); ++i) Pointers += Pages->tabText(i) == "Pointer";
    EXPECT_EQ(Pointers, 1);
    auto* Page = dynamic_cast<TQCSeriesEditor*>(Dialog->findChild<QWidget*>(QStringLiteral("QCSeriesEditor")));
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->EditUCL->text(), "13.00");
}

TEST_F(TQCChart, PenButtonOpensThePenDialogOnItsPen) {
    TQCSeriesEditor Page(nullptr, Series);
    Page.show();
    std::string Title;
    Testing::WhenModal([&Title] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* D = qobject_cast<QDialog*>(W);
            if (D == nullptr || D->objectName() != "PenDialog" || !D->isVisible()) continue;
            Title = D->windowTitle().toStdString();
            D->findChild<QSpinBox*>(QStringLiteral("PenWidth"))->setValue(3);
            D->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return;
        }
    });
    Page.ButtonPenAvg->click();
    EXPECT_EQ(Title, "Center");
    EXPECT_EQ(Series.CLPen().Width(), 3);
    EXPECT_EQ(Series.ControlLimitPen().Width(), 1);
}

// ================================================================== the axis tool page

TEST(StatAxisEditor, ListsLeftRightAndTheVerticalCustomAxes) {
    struct TCase {
        const char* Name;
        std::vector<bool> CustomHorizontal;  // custom axes in the order they are added
        std::vector<std::string> Entries;
        int Choose;         // entry chosen
        int ChosenAxis;     // the chart's axis index the tool then works on
    };
    const TCase Cases[] = {
        {"no custom axes", {}, {"Left Axis", "Right Axis"}, 1, 2},
        {"two vertical", {false, false}, {"Left Axis", "Right Axis", "Custom 0", "Custom 1"}, 3, 6},
        {"horizontal then vertical", {true, false}, {"Left Axis", "Right Axis", "Custom 1"}, 2, 6},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TChart Chart;
        for (bool H : C.CustomHorizontal) Chart.AddCustomAxis(H);
        auto& Tool = Chart.NewTool<TStatAxisLabelTool>();
        Tool.SetAxis(&Chart.BottomAxis());
        TStatAxisEditor Page(nullptr, Tool);
        Page.show();
        std::vector<std::string> Entries;
        for (int i = 0; i < Page.CBVertAxes->count(); ++i) Entries.push_back(Page.CBVertAxes->itemText(i).toStdString());
        EXPECT_EQ(Entries, C.Entries);
        EXPECT_EQ(Page.CBVertAxes->currentIndex(), -1);  // the bottom axis is not in the list
        Page.CBVertAxes->setCurrentIndex(C.Choose);
        emit Page.CBVertAxes->activated(C.Choose);
        EXPECT_EQ(Tool.Axis(), &Chart.Axis(C.ChosenAxis));
        // Shown again, the list selects the tool's axis.
        Page.hide();
        Page.show();
        EXPECT_EQ(Page.CBVertAxes->currentIndex(), C.Choose);
    }
}

TEST(StatAxisEditor, ListIsRebuiltOnShowAndTypeFollowsTheRadioGroup) {
    TChart Chart;
    auto& Tool = Chart.NewTool<TStatAxisLabelTool>();
    Tool.SetAxis(&Chart.LeftAxis());
    Tool.SetStatSeriesType(stWeibullSeries);
    TStatAxisEditor Page(nullptr, Tool);
    Page.show();
    EXPECT_EQ(Page.CBVertAxes->currentIndex(), 0);
    EXPECT_EQ(Page.TypeButtons->checkedId(), 1);
    Page.TypeButtons->button(2)->click();
    EXPECT_EQ(Tool.StatSeriesType(), stQQSeries);
    Chart.AddCustomAxis(false);
    EXPECT_EQ(Page.CBVertAxes->count(), 2);
    Page.hide();
    Page.show();
    EXPECT_EQ(Page.CBVertAxes->count(), 3);
    // No entry chosen: the tool works on no axis.
    Page.CBVertAxes->setCurrentIndex(-1);
    Page.CBVertAxesChange();
    EXPECT_EQ(Tool.Axis(), nullptr);
}

TEST(StatAxisEditor, HostedInTheToolEditor) {
    TChart Chart;
    auto& Tool = Chart.NewTool<TStatAxisLabelTool>();
    std::unique_ptr<QDialog> Dialog(CreateToolEditor(nullptr, Tool));
    auto* Pages = Dialog->findChild<QTabWidget*>(QStringLiteral("Pages"));
    ASSERT_NE(Pages, nullptr);
    EXPECT_EQ(Pages->tabText(0), "StatAxisEditor");
    EXPECT_NE(dynamic_cast<TStatAxisEditor*>(Dialog->findChild<QWidget*>(QStringLiteral("StatAxisEditor"))), nullptr);
}

}  // namespace
}  // namespace Tesmora

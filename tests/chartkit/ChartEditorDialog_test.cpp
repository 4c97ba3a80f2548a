// The chart editor dialog: each control changes the chart at once, and the picture follows.
#include <tesmora/ChartEditorDialog.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <memory>

#include <tesmora/ChartEditors.h>
#include <tesmora/ChartSeries.h>
#include "ChartTestSupport.h"
#include <tesmora/ChartTools.h>
#include <tesmora/Math387.h>
#include "WidgetTestSupport.h"

namespace Tesmora {
namespace {

using Testing::WhenModalOpens;

// A chart of two series (one titled, one not) and a tool, and the dialog open on it.
struct TEditedChart {
    // Chart is declared before Dialog so that it is destroyed after it, and the dialog never
    // outlives the chart it edits.
    TChart Chart;
    std::unique_ptr<QDialog> Dialog;
    TEditedChart() {
        Chart.Title().SetText("Growth");
        auto& data = Chart.NewSeries<TLineSeries>();
        data.SetTitle("Data");
        data.SetSeriesColor(clRed);
        for (int i = 1; i <= 100; ++i) data.AddXY(i, i);
        auto& other = Chart.NewSeries<TPointSeries>();
        other.SetSeriesColor(clBlue);
        // The point lies off the diagonal of the first series, so the red line does not cover its
        // blue pixels.
        other.AddXY(50, 20);
        Chart.NewTool<TDragLineTool>().SetAxis(&Chart.BottomAxis());
        // The dialog has no parent, so the unique_ptr is its only owner.
        Dialog.reset(CreateChartEditor(nullptr, Chart));
        Dialog->show();
    }
    template <class T>
    T* Find(const char* Name) {
        // ASSERT macros need a function returning void. A missing widget is therefore recorded as
        // a failure with its name, and null is returned.
        T* w = Dialog->findChild<T*>(Name);
        EXPECT_NE(w, nullptr) << Name;
        return w;
    }
    void SelectAxis(const char* Caption) {
        auto* list = Find<QComboBox>("AxisList");
        // findText gives -1 for an unknown caption. Choosing the entry makes the page's other
        // controls act on that axis, so select the axis before typing or checking anything.
        const int i = list->findText(Caption);
        ASSERT_GE(i, 0) << Caption;
        list->setCurrentIndex(i);
    }
    // setText emits textChanged but not textEdited or editingFinished, so the dialog has to react
    // to the text itself.
    void Type(const char* Edit, const char* Text) { Find<QLineEdit>(Edit)->setText(Text); }
    void SetChecked(const char* Box, bool On) { Find<QCheckBox>(Box)->setChecked(On); }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        // Each call draws the chart anew at 500 by 360. It also brings ChartRect up to date, and
        // some steps call it for that effect alone.
        for (const auto& t : Testing::DrawnTexts(Chart, 500, 360)) out.push_back(t.Text);
        return out;
    }
    bool Drawn(const std::string& Text) {
        const auto t = Texts();
        return std::find(t.begin(), t.end(), Text) != t.end();
    }
    // The labels written left of the plot: the left axis'.
    bool DrawnAtLeft(const std::string& Text) {
        // A text counts when it is not rotated and its right edge is at or before the plot's left
        // edge. With the plot starting at 35, a label at 10 of width 20 ends at 30 and counts,
        // while a bottom label "50" under the plot does not.
        for (const auto& t : Testing::DrawnTexts(Chart, 500, 360))
            if (t.Angle == 0 && t.Left + t.Width <= Chart.ChartRect().Left && t.Text == Text) return true;
        return false;
    }
};

TEST(ChartEditorDialog, PagesAndCaption) {
    TEditedChart e;
    EXPECT_EQ(e.Dialog->objectName(), ChartEditorDialogName);
    EXPECT_EQ(e.Dialog->windowTitle(), "Editing Chart");
    auto* pages = e.Find<QTabWidget>("Pages");
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Chart", "Axes", "Series", "Tools"}));
    // An automatic axis shows the range of its data, though the chart was never drawn.
    EXPECT_LE(StrToVal(e.Find<QLineEdit>("AxisMinimum")->text().toStdString()), 1);
    EXPECT_GE(StrToVal(e.Find<QLineEdit>("AxisMaximum")->text().toStdString()), 100);
    e.Chart.AddCustomAxis(true);
    e.Chart.AddCustomAxis(false);
    // The axes were added after the first dialog was built, so a second one is opened to list
    // them. Custom axes follow the four standard ones and count from 0.
    std::unique_ptr<QDialog> again(CreateChartEditor(nullptr, e.Chart));
    auto* axes = again->findChild<QComboBox*>("AxisList");
    QStringList names;
    for (int i = 0; i < axes->count(); ++i) names << axes->itemText(i);
    EXPECT_EQ(names, (QStringList{"Left Axis", "Bottom Axis", "Right Axis", "Top Axis", "Custom 0", "Custom 1"}));
}

// One edit after the other, each checked on the chart model and on what the chart draws.
TEST(ChartEditorDialog, EditsReachTheChartAndItsPicture) {
    TEditedChart e;
    struct TStep {
        const char* Name;
        std::function<void()> Act;
        std::function<void()> Check;
    };
    // All steps work on one chart and build on each other. The label "100.00", for example, needs
    // the format set two steps before the one that expects it.
    const TStep Steps[] = {
        {"title of two lines",
         [&] { e.Find<QPlainTextEdit>("ChartTitleEdit")->setPlainText("Growth\nper year"); },
         [&] {
             EXPECT_EQ(e.Chart.Title().Text(), (std::vector<std::string>{"Growth", "per year"}));
             EXPECT_TRUE(e.Drawn("per year"));
         }},
        {"title hidden", [&] { e.SetChecked("TitleVisible", false); },
         [&] {
             EXPECT_FALSE(e.Chart.Title().Visible());
             EXPECT_FALSE(e.Drawn("Growth"));
         }},
        {"legend hidden: no entries, the plot takes the room",
         [&] {
             // The first drawing settles the plot's right edge with the legend still in place, and
             // the second one lays the chart out without it. Without both, the two edges would not
             // belong to the states being compared.
             e.Texts();
             const int right = e.Chart.ChartRect().Right;
             e.SetChecked("LegendVisible", false);
             e.Texts();
             EXPECT_GT(e.Chart.ChartRect().Right, right + 30);
         },
         [&] {
             EXPECT_FALSE(e.Chart.Legend().Visible());
             EXPECT_FALSE(e.Drawn("Data"));
             EXPECT_FALSE(e.Find<QComboBox>("LegendPosition")->isEnabled());
         }},
        {"legend shown on top",
         [&] {
             e.SetChecked("LegendVisible", true);
             e.Find<QComboBox>("LegendPosition")->setCurrentIndex(1);
         },
         [&] {
             EXPECT_TRUE(e.Chart.Legend().Visible());
             EXPECT_TRUE(e.Chart.Legend().AtTop());
             EXPECT_TRUE(e.Drawn("Data"));
             // The second series has no title, so the legend falls back to its class name.
             EXPECT_TRUE(e.Drawn("TPointSeries"));
         }},
        {"left axis fixed at 0 to 50",
         [&] {
             e.SelectAxis("Left Axis");
             e.SetChecked("AxisAutomatic", false);
             EXPECT_TRUE(e.Find<QLineEdit>("AxisMinimum")->isEnabled());
             // Each field is applied as it changes, so every state in between must be a valid
             // range. A minimum of 0 lies below the automatic maximum, and 50 then lies above 0.
             e.Type("AxisMinimum", "0");
             e.Type("AxisMaximum", "50");
         },
         [&] {
             const TChartAxis& a = e.Chart.LeftAxis();
             EXPECT_FALSE(a.Automatic());
             EXPECT_EQ(a.Minimum(), 0);
             EXPECT_EQ(a.Maximum(), 50);
             EXPECT_TRUE(e.DrawnAtLeft("50"));
             EXPECT_FALSE(e.DrawnAtLeft("100"));
         }},
        {"numbers that make no range are not applied",
         [&] {
             // The maximum is 50 here, so 60 would turn the range round and 50 would leave it
             // empty. The others are no numbers or not finite, and 1e400 is beyond what a double
             // can hold. The axis must keep 0 to 50 throughout.
             for (const char* bad : {"abc", "-", "60", "50", "INF", "NAN"}) e.Type("AxisMinimum", bad);
             e.Type("AxisMaximum", "1e400");
         },
         [&] {
             EXPECT_EQ(e.Chart.LeftAxis().Minimum(), 0);
             EXPECT_EQ(e.Chart.LeftAxis().Maximum(), 50);
         }},
        {"left labels formatted with two decimals",
         [&] { e.Type("AxisFormat", "0.00"); },
         [&] {
             EXPECT_EQ(e.Chart.LeftAxis().AxisValuesFormat(), "0.00");
             EXPECT_TRUE(e.DrawnAtLeft("50.00"));
         }},
        {"left axis automatic again",
         [&] { e.SetChecked("AxisAutomatic", true); },
         [&] {
             EXPECT_TRUE(e.Chart.LeftAxis().Automatic());
             EXPECT_FALSE(e.Find<QLineEdit>("AxisMinimum")->isEnabled());
             // The range follows the data up to 100 again, while the number format set earlier
             // stays.
             EXPECT_TRUE(e.DrawnAtLeft("100.00"));
         }},
        {"bottom axis logarithmic and titled",
         [&] {
             e.SelectAxis("Bottom Axis");
             EXPECT_EQ(e.Find<QLineEdit>("AxisFormat")->text(), "#,##0.###");  // the page shows the chosen axis
             e.SetChecked("AxisLogarithmic", true);
             e.Type("AxisTitle", "Year");
         },
         [&] {
             EXPECT_TRUE(e.Chart.BottomAxis().Logarithmic());
             EXPECT_EQ(e.Chart.BottomAxis().Title(), "Year");
             EXPECT_TRUE(e.Drawn("Year"));
             // The data run from 1 to 100, so a logarithmic axis labels 1, 10 and 100. The left
             // axis writes two decimals by now, so a plain "10" or "50" could only come from the
             // bottom axis.
             EXPECT_TRUE(e.Drawn("10"));
             EXPECT_FALSE(e.Drawn("50"));  // decades, not linear steps
         }},
        {"left axis hidden",
         [&] {
             e.SelectAxis("Left Axis");
             // The format typed for this axis must come back after the visit to the bottom axis,
             // so the fields are reloaded on each change of selection.
             EXPECT_EQ(e.Find<QLineEdit>("AxisFormat")->text(), "0.00");
             e.SetChecked("AxisVisible", false);
         },
         [&] {
             EXPECT_FALSE(e.Chart.LeftAxis().Visible());
             // With the bottom axis using another format, texts with two decimals can only be left
             // axis labels.
             EXPECT_FALSE(e.Drawn("100.00"));
             EXPECT_FALSE(e.Drawn("50.00"));
         }},
    };
    for (const TStep& s : Steps) {
        SCOPED_TRACE(s.Name);
        s.Act();
        s.Check();
    }
}

// The legend is a white box at the right of the plot: it is there, then it is not.
TEST(ChartEditorDialog, LegendSwitchShowsInThePixels) {
    TEditedChart e;
    auto legendWhite = [&] {
        // Column 470 of a picture 500 wide runs through the legend. The first count proves the box
        // is there, so the 0 afterwards cannot come from looking in the wrong place.
        const QImage img = RenderChart(e.Chart, 500, 360);
        return Testing::CountInColumn(img, 470, 0, 359, qRgb(255, 255, 255));
    };
    const int with = legendWhite();
    EXPECT_GT(with, 20);
    e.SetChecked("LegendVisible", false);
    EXPECT_EQ(legendWhite(), 0);
}

TEST(ChartEditorDialog, SeriesListShowsAndEditsEachSeries) {
    struct TOwnSeries : TLineSeries {
        std::string EditorClassName() const override { return "TChartEditorTestSeriesEditor"; }
    };
    // The class name returned by the series is the key that leads to this factory. The
    // registration outlives the dialog, so it is removed at the end of the test to keep it from
    // others.
    RegisterSeriesEditorClass("TChartEditorTestSeriesEditor", [](QWidget* Parent, TChartSeries&) {
        auto* page = new QLabel("own page", Parent);
        // The page's window title becomes the caption of its tab, seen as "Own" below.
        page->setWindowTitle("Own");
        return page;
    });
    TEditedChart e;
    auto& own = e.Chart.NewSeries<TOwnSeries>();
    own.SetTitle("Special");
    // The fixture's dialog was built before this series existed, so a new one is opened to list
    // all three.
    e.Dialog.reset(CreateChartEditor(nullptr, e.Chart));
    e.Dialog->show();
    auto* list = e.Find<QListWidget>("SeriesList");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Data");
    EXPECT_EQ(list->item(1)->text(), "TPointSeries");
    EXPECT_EQ(list->item(2)->text(), "Special");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);

    // Unchecking hides the series: its blue point at (50, 20) leaves the picture.
    auto bluePoint = [&] {
        const QImage img = RenderChart(e.Chart, 500, 360);
        // The picture is rendered first, so these positions belong to the same layout as the
        // pixels. The loop then searches a square of 13 by 13 around the point.
        const int x = e.Chart.BottomAxis().CalcPosValue(50), y = e.Chart.LeftAxis().CalcPosValue(20);
        int n = 0;
        for (int r = y - 6; r <= y + 6; ++r) n += Testing::CountInRow(img, r, x - 6, x + 6, qRgb(0, 0, 255), 30);
        return n;
    };
    EXPECT_GT(bluePoint(), 10);
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(e.Chart.Series(1).Active());
    EXPECT_EQ(bluePoint(), 0);

    // "Edit..." opens the series' own editor with its registered page; a rename shows in the list.
    list->setCurrentRow(2);
    // "Edit..." works on the current row, so the series is chosen first.
    QString title;
    QStringList tabs;
    auto seen = WhenModalOpens([&](QDialog& d) {
        title = d.windowTitle();
        auto* pages = d.findChild<QTabWidget*>("Pages");
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
        auto* name = d.findChild<QLineEdit*>("TitleEdit");
        ASSERT_NE(name, nullptr);
        name->setText("Renamed");
    });
    e.Find<QPushButton>("EditSeries")->click();
    EXPECT_TRUE(*seen);
    // The caption still shows the old title because it was read before the rename inside the
    // handler.
    EXPECT_EQ(title, "Editing Special");
    EXPECT_EQ(tabs, (QStringList{"Own", "Format", "Pointer", "Marks"}));
    EXPECT_EQ(own.Title(), "Renamed");
    EXPECT_EQ(list->item(2)->text(), "Renamed");
    // Updating the list after the rename must not lose the selection.
    EXPECT_EQ(list->currentRow(), 2);
    UnregisterEditorClass("TChartEditorTestSeriesEditor");
}

TEST(ChartEditorDialog, ToolListOpensTheToolEditor) {
    TEditedChart e;
    auto* list = e.Find<QListWidget>("ToolList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Color Line");
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(e.Chart.Tool(0).Active());
    QString title;
    auto seen = WhenModalOpens([&](QDialog& d) { title = d.windowTitle(); });
    // The test selects no row, so the only tool must already be current. Switching it off does not
    // keep its editor from opening.
    e.Find<QPushButton>("EditTool")->click();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(title, "Color Line");
}

// A chart without series or tools still opens; its lists are empty and their buttons idle.
TEST(ChartEditorDialog, EmptyChartOpens) {
    TChart chart;
    std::unique_ptr<QDialog> d(CreateChartEditor(nullptr, chart));
    auto* series = d->findChild<QListWidget*>("SeriesList");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->count(), 0);
    auto* edit = d->findChild<QPushButton*>("EditSeries");
    EXPECT_FALSE(edit->isEnabled());
    // click() on a disabled button has no effect, so no modal dialog can block the test here.
    edit->click();  // nothing to open
    d->findChild<QCheckBox*>("AxisAutomatic")->setChecked(false);
    // With no data to take limits from, an axis switched to manual must still have a minimum below
    // its maximum.
    EXPECT_LT(chart.LeftAxis().Minimum(), chart.LeftAxis().Maximum());
}

}  // namespace
}  // namespace Tesmora

// Chart model: value lists, repaint requests, axes, box statistics, tools, zoom and galleries,
// driven without drawing (or with one drawing to lay the chart out).
#include <tesmora/Chart.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <tesmora/ChartGallery.h>
#include <tesmora/ChartSeries.h>
#include <tesmora/ChartTools.h>
#include <tesmora/QtCanvas.h>

namespace Tesmora {
namespace {

const double Nan = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

TEST(ChartValueList, InsertsWhereTheOrderDemands) {
    struct TCase {
        const char* Name;
        TChartListOrder Order;
        std::vector<double> Input;
        std::vector<double> Expected;
    };
    const TCase cases[] = {
        {"none keeps arrival order", loNone, {3, 1, 2}, {3, 1, 2}},
        {"ascending sorts", loAscending, {3, 1, 2, 1}, {1, 1, 2, 3}},
        {"descending sorts", loDescending, {1, 3, 2}, {3, 2, 1}},
        {"ascending appends in order", loAscending, {1, 2, 3}, {1, 2, 3}},
    };
    for (const TCase& c : cases) {
        TChartValueList l("X");
        l.Order = c.Order;
        for (double v : c.Input) l.InsertValue(v);
        EXPECT_EQ(l.Values(), c.Expected) << c.Name;
    }
}

TEST(ChartValueList, MinMaxIgnoreNonFiniteValues) {
    TChartValueList l("Y");
    for (double v : {Nan, 2.0, -Inf, -1.0, Inf}) l.InsertValue(v);
    EXPECT_EQ(l.MinValue(), -1);
    EXPECT_EQ(l.MaxValue(), 2);
    TChartValueList empty("Y");
    EXPECT_EQ(empty.MinValue(), 0);
    EXPECT_TRUE(std::isnan(empty.Value(0)));  // outside the list: NaN, no read
    empty.SetValue(-1, 5);
    EXPECT_EQ(empty.Count(), 0);
}

// Memory follows what is shown: clearing a series after a large plot frees its buffers, and
// the next, small plot takes only the room it needs.
TEST(ChartValueList, ClearGivesTheStorageBack) {
    TPointSeries Series;
    const int Large = 1 << 20;
    Series.XValues().Reserve(Large);
    Series.YValues().Reserve(Large);
    for (int i = 0; i < Large; ++i) Series.AddXY(i, i);
    ASSERT_GE(Series.YValues().Capacity(), Large);
    Series.Clear();
    EXPECT_EQ(Series.Count(), 0);
    EXPECT_EQ(Series.XValues().Capacity(), 0);
    EXPECT_EQ(Series.YValues().Capacity(), 0);
    for (int i = 0; i < 100; ++i) Series.AddXY(i, i);
    EXPECT_LT(Series.XValues().Capacity(), 1000);
    EXPECT_LT(Series.YValues().Capacity(), 1000);
}

TEST(ChartSeries, AddXYKeepsPairsTogetherInASortedList) {
    TPointSeries s;
    s.XValues().Order = loAscending;
    s.AddXY(3, 30);
    s.AddXY(1, 10);
    s.AddXY(2, 20);
    ASSERT_EQ(s.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.YValues()[i], 10 * s.XValues()[i]);
}

TEST(ChartSeries, HorizontalSeriesKeepDataInX) {
    THorizBoxSeries b;
    EXPECT_EQ(&b.MandatoryValueList(), &b.XValues());
    b.Add(5);
    EXPECT_EQ(b.XValues()[0], 5);
}

TEST(ChartSeries, MarkTextIsTheFormattedValueUnlessTheEventRewritesIt) {
    TChart chart;
    auto& s = chart.NewSeries<TLineSeries>();
    s.AddXY(0, 1234.5);
    s.AddXY(1, 2);
    EXPECT_EQ(s.MarkText(0), "1,234.5");
    s.OnGetMarkText = [](TChartSeries&, int Index, std::string& Text) { Text = Index == 1 ? "out" : ""; };
    EXPECT_EQ(s.MarkText(0), "");
    EXPECT_EQ(s.MarkText(1), "out");
    EXPECT_EQ(s.MarkText(7), "");  // outside the data: no text, no read
}

TEST(ChartRepaint, SettersMarkStaleOnceAndNeverDraw) {
    TChart chart;
    int requests = 0;
    chart.OnInvalidate = [&] { ++requests; };
    RenderChart(chart, 200, 100);  // clears the stale mark
    const int paints = chart.PaintCount();
    auto& s = chart.NewSeries<TLineSeries>();
    s.SetSeriesColor(clRed);
    s.LinePen().SetWidth(3);
    chart.Title().SetText("x");
    chart.LeftAxis().SetMinMax(0, 10);
    for (int i = 0; i < 100; ++i) s.AddXY(i, i);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(chart.Stale());
    EXPECT_EQ(chart.PaintCount(), paints);
    RenderChart(chart, 200, 100);
    EXPECT_FALSE(chart.Stale());
    s.SetTitle("again");
    EXPECT_EQ(requests, 2);
}

TEST(ChartAxis, AutomaticRangeFollowsTheSeriesOfTheAxis) {
    TChart chart;
    auto& a = chart.NewSeries<TLineSeries>();
    a.AddXY(0, 5);
    a.AddXY(10, -3);
    auto& right = chart.NewSeries<TLineSeries>();
    right.SetVertAxis(&chart.RightAxis());
    right.AddXY(0, 100);
    chart.LeftAxis().AdjustMaxMin();
    chart.RightAxis().AdjustMaxMin();
    chart.BottomAxis().AdjustMaxMin();
    // The data's span and 5 % of it beyond either end.
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Minimum(), -3.4);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 5.4);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Maximum(), 10.5);
    // A single value opens a span around itself instead of a zero-width axis.
    EXPECT_LT(chart.RightAxis().Minimum(), 100);
    EXPECT_GT(chart.RightAxis().Maximum(), 100);
    chart.LeftAxis().SetMinimum(-10);
    chart.LeftAxis().AdjustMaxMin();
    EXPECT_EQ(chart.LeftAxis().Minimum(), -10);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 5.75);
    chart.LeftAxis().SetAutoMarginPercent(0);
    chart.LeftAxis().AdjustMaxMin();
    EXPECT_EQ(chart.LeftAxis().Maximum(), 5);
}

TEST(ChartAxis, PixelConversionRoundTripsLinearAndLogarithmic) {
    TChart chart;
    chart.LeftAxis().SetMinMax(0, 100);
    chart.BottomAxis().SetMinMax(1, 1000);
    chart.BottomAxis().SetLogarithmic(true);
    RenderChart(chart, 400, 300);
    const TChartRect r = chart.ChartRect();
    EXPECT_EQ(chart.LeftAxis().CalcPosValue(0), r.Bottom);
    EXPECT_EQ(chart.LeftAxis().CalcPosValue(100), r.Top);
    EXPECT_NEAR(chart.LeftAxis().CalcPosPoint(chart.LeftAxis().CalcPosValue(37)), 37, 0.5);
    // Decades are equally spaced on the logarithmic axis.
    const int p1 = chart.BottomAxis().CalcPosValue(1), p10 = chart.BottomAxis().CalcPosValue(10),
              p100 = chart.BottomAxis().CalcPosValue(100);
    EXPECT_NEAR(p10 - p1, p100 - p10, 1);
    EXPECT_EQ(chart.BottomAxis().LabelValues(), (std::vector<double>{1, 10, 100, 1000}));
    // Values with no place on the axis still give a pixel, never undefined behaviour.
    EXPECT_NO_THROW(chart.LeftAxis().CalcPosValue(Nan));
    EXPECT_NO_THROW(chart.BottomAxis().CalcPosValue(-5));
}

TEST(ChartAxis, LabelsGoThroughTheChartsLabelEvent) {
    TChart chart;
    chart.LeftAxis().SetMinMax(0, 1);
    chart.LeftAxis().SetIncrement(0.5);
    std::vector<std::string> seen;
    chart.OnGetAxisLabel = [&](TChartAxis& Axis, TChartSeries* Series, int Index, std::string& Text) {
        EXPECT_EQ(Series, nullptr);
        EXPECT_EQ(Index, -1);
        if (&Axis == &chart.LeftAxis()) {
            seen.push_back(Text);
            Text = "<" + Text + ">";
        }
    };
    EXPECT_EQ(chart.LeftAxis().LabelText(0.5), "<0.5>");
    RenderChart(chart, 300, 200);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "1"), seen.end());
}

TEST(ChartAxis, RangesThatCannotBeLabelledStillTerminate) {
    const double ranges[][2] = {{Nan, 1}, {0, Inf}, {-Inf, Inf}, {1, 1}, {0, 1e300}, {-1e-300, 1e-300}, {5, -5}};
    for (const auto& r : ranges) {
        TChart chart;
        chart.LeftAxis().SetMinMax(r[0], r[1]);
        chart.BottomAxis().SetLogarithmic(true);
        chart.BottomAxis().SetMinMax(r[0], r[1]);
        RenderChart(chart, 200, 150);
        EXPECT_LE(chart.LeftAxis().LabelValues().size(), 1000u) << r[0] << " " << r[1];
    }
}

TEST(ChartAxis, CustomAxesTakeTheNextPositionsAndLeaveCleanlyWhenRemoved) {
    TChart chart;
    TChartAxis& c0 = chart.AddCustomAxis(false);
    TChartAxis& c1 = chart.AddCustomAxis(true);
    EXPECT_EQ(c0.IndexInChart(), 5);
    EXPECT_EQ(c1.IndexInChart(), 6);
    auto& s = chart.NewSeries<TPointSeries>();
    s.SetVertAxis(&c0);
    auto& tool = chart.NewTool<TDragLineTool>();
    tool.SetAxis(&c0);
    chart.RemoveCustomAxis(c0);
    EXPECT_EQ(s.VertAxis(), &chart.LeftAxis());
    EXPECT_EQ(tool.Axis(), nullptr);
    EXPECT_EQ(chart.AxisCount(), 6);
}

TEST(BoxSeries, StatisticsComeFromTheValues) {
    TBoxSeries b;
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 40.0, Nan}) b.Add(v);
    const TBoxStats st = b.Stats();
    EXPECT_EQ(st.Count, 10);
    EXPECT_DOUBLE_EQ(st.Median, 5.5);
    EXPECT_DOUBLE_EQ(st.Quartile1, 3.25);
    EXPECT_DOUBLE_EQ(st.Quartile3, 7.75);
    EXPECT_DOUBLE_EQ(st.WhiskerLow, 1);
    EXPECT_DOUBLE_EQ(st.WhiskerHigh, 9);
    EXPECT_EQ(st.Outliers, std::vector<double>{40});
    TBoxSeries empty;
    EXPECT_EQ(empty.Stats().Count, 0);
}

TEST(BarSeries, RangeLeavesRoomForTheOuterBarsAndTheBase) {
    THistogramSeries h;
    h.AddXY(1, 5);
    h.AddXY(2, 7);
    h.AddXY(3, 2);
    EXPECT_DOUBLE_EQ(h.MinXValue(), 0.5);
    EXPECT_DOUBLE_EQ(h.MaxXValue(), 3.5);
    EXPECT_DOUBLE_EQ(h.MinYValue(), 0);
}

TEST(DragLineTool, DraggingMovesTheLineAndFiresItsEvents) {
    TChart chart;
    chart.BottomAxis().SetMinMax(0, 10);
    chart.LeftAxis().SetMinMax(0, 1);
    auto& tool = chart.NewTool<TDragLineTool>();
    tool.SetAxis(&chart.BottomAxis());
    tool.SetValue(2);
    RenderChart(chart, 400, 300);
    int drags = 0, ends = 0;
    tool.OnDragLine = [&](TDragLineTool&) { ++drags; };
    tool.OnEndDragLine = [&](TDragLineTool& t) {
        ++ends;
        if (t.Value() > 5) t.SetValue(5);  // handlers may move the line again
    };
    const int x = chart.BottomAxis().CalcPosValue(2), y = (chart.ChartRect().Top + chart.ChartRect().Bottom) / 2;
    EXPECT_FALSE(tool.MouseDown(x + 20, y));  // not on the line
    ASSERT_TRUE(tool.MouseDown(x + 1, y));
    tool.MouseMove(chart.BottomAxis().CalcPosValue(4), y);
    EXPECT_NEAR(tool.Value(), 4, 0.05);
    tool.MouseUp(chart.BottomAxis().CalcPosValue(8), y);
    EXPECT_EQ(tool.Value(), 5);
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(tool.Dragging());
}

TEST(ChartZoom, RectangleZoomsAndUndoRestoresAutomaticAxes) {
    TChart chart;
    auto& s = chart.NewSeries<TLineSeries>();
    for (int i = 0; i <= 100; ++i) s.AddXY(i, i);
    RenderChart(chart, 400, 300);
    const TChartAxis& b = chart.BottomAxis();
    const TChartAxis& l = chart.LeftAxis();
    chart.ZoomRect(b.CalcPosValue(20), l.CalcPosValue(60), b.CalcPosValue(40), l.CalcPosValue(30));
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(b.Minimum(), 20, 0.5);
    EXPECT_NEAR(b.Maximum(), 40, 0.5);
    EXPECT_NEAR(l.Minimum(), 30, 0.5);
    EXPECT_NEAR(l.Maximum(), 60, 0.5);
    RenderChart(chart, 400, 300);
    chart.Pan(b.CalcPosValue(30) - b.CalcPosValue(20), 0);  // drag right by 10 units: view moves left
    EXPECT_NEAR(b.Minimum(), 10, 0.5);
    chart.UndoZoom();
    RenderChart(chart, 400, 300);
    EXPECT_TRUE(b.Automatic());
    EXPECT_DOUBLE_EQ(b.Minimum(), -5);
    EXPECT_DOUBLE_EQ(b.Maximum(), 105);
    chart.AllowZoom = false;
    chart.ZoomRect(10, 10, 100, 100);
    EXPECT_FALSE(chart.Zoomed());
}

TEST(ChartGallery, StandardKindsAreRegisteredAndEntriesCanBeReplaced) {
    auto has = [](const std::string& name) {
        for (const auto& e : SeriesGallery())
            if (e.ClassName == name) return true;
        return false;
    };
    for (const char* name : {"TLineSeries", "TPointSeries", "TBarSeries", "THistogramSeries", "TBoxSeries", "THorizBoxSeries"})
        EXPECT_TRUE(has(name)) << name;
    RegisterSeries({"TTestSeries", "Test", "Tests", 1, [] { return std::unique_ptr<TChartSeries>(new TLineSeries); }});
    RegisterSeries({"TTestSeries", "Test again", "Tests", 1, [] { return std::unique_ptr<TChartSeries>(new TLineSeries); }});
    int found = 0;
    for (const auto& e : SeriesGallery())
        if (e.ClassName == "TTestSeries") {
            ++found;
            EXPECT_EQ(e.Description, "Test again");
            EXPECT_NE(e.Create(), nullptr);
        }
    EXPECT_EQ(found, 1);
    UnregisterSeries("TTestSeries");
    EXPECT_FALSE(has("TTestSeries"));
}

TEST(ChartOwnership, RemovedSeriesAndToolsLeaveTheChart) {
    TChart chart;
    auto& s = chart.NewSeries<TPointSeries>();
    auto& t = chart.NewTool<TDragLineTool>();
    std::unique_ptr<TChartSeries> owned = chart.RemoveSeries(s);
    std::unique_ptr<TChartTool> tool = chart.RemoveTool(t);
    EXPECT_EQ(owned->ParentChart(), nullptr);
    EXPECT_EQ(tool->ParentChart(), nullptr);
    EXPECT_EQ(chart.SeriesCount(), 0);
    owned->AddXY(1, 1);  // no chart to notify: nothing happens
}

}  // namespace
}  // namespace Tesmora

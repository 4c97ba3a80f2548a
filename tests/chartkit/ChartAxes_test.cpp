// Axes as a reader sees them: automatic ranges with room beyond the data, labels never cut,
// logarithmic and category labelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include <tesmora/Chart.h>
#include <tesmora/ChartSeries.h>
#include "ChartTestSupport.h"
#include <tesmora/QtCanvas.h>

namespace Tesmora {
namespace {

using Testing::DrawnTexts;
using Testing::TDrawnText;

// Changes the caller's chart in place and hands the same object back. With the legend hidden, its
// texts stay out of what DrawnTexts collects, so the label tests below deal with the axes.
TChart& PlainChart(TChart& Chart) {
    Chart.SetColor(clWhite);
    Chart.Legend().SetVisible(false);
    return Chart;
}

// ------------------------------------------------------------------ automatic ranges

struct TRangeCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char* Name;
    // Runs on the chart before it is drawn, and may set up axes as well as add series.
    std::function<void(TChart&)> Build;
    bool Vertical;       // the value axis checked: left (true) or bottom
    // Written by hand from what Build adds, so a change to the data there needs the same change
    // here. For bars, the base at 0 counts as an extreme.
    double Low, High;    // the data's extremes along that axis
    bool LowOnFrame, HighOnFrame;  // bars keep their base at 0 on the frame
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the type's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const TRangeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class AutomaticRangeTest : public ::testing::TestWithParam<TRangeCase> {};

// The extremes lie inside the plot by a visible margin (the default 5 % of the span, less the
// rounding of a pixel), so neither a marker nor a whisker cap nor a bar top sits on the frame.
TEST_P(AutomaticRangeTest, ExtremesStayOffTheFrame) {
    const TRangeCase& Case = GetParam();
    TChart chart;
    PlainChart(chart);
    Case.Build(chart);
    // Drawing comes before the reads below, so the plot rectangle and the pixel positions belong
    // to this picture size.
    RenderChart(chart, 480, 360);
    const TChartRect r = chart.ChartRect();
    TChartAxis& axis = Case.Vertical ? chart.LeftAxis() : chart.BottomAxis();
    const int length = Case.Vertical ? r.Height() : r.Width();
    // A margin of 5 % of the data span at both ends takes 0.05 / 1.10, about 4.5 %, of the axis
    // length, so 4 % leaves room for rounding. On a 300-pixel axis, about 13.6 pixels are expected
    // and 12 are required.
    const int margin = static_cast<int>(length * 0.04);
    const int low = axis.CalcPosValue(Case.Low), high = axis.CalcPosValue(Case.High);
    // Distances from the frame at the low and the high end.
    const int fromLow = Case.Vertical ? r.Bottom - low : low - r.Left;
    // Pixel rows count downwards, so on a vertical axis the high value has the smaller coordinate
    // and the subtraction is turned round compared with a horizontal one.
    const int fromHigh = Case.Vertical ? high - r.Top : r.Right - high;
    // An end marked as on the frame must match it to the pixel; a gap of even one pixel fails.
    EXPECT_TRUE(Case.LowOnFrame ? fromLow == 0 : fromLow >= margin) << "low end " << fromLow;
    EXPECT_TRUE(Case.HighOnFrame ? fromHigh == 0 : fromHigh >= margin) << "high end " << fromHigh;
}

const TRangeCase RangeCases[] = {
    {"PointsAtBothEnds",
     [](TChart& c) {
         auto& s = c.NewSeries<TPointSeries>();
         for (int i = 0; i <= 10; ++i) s.AddXY(i, i * i);
     },
     true, 0, 100, false, false},
    {"PointsAlongTheBottom",
     [](TChart& c) {
         auto& s = c.NewSeries<TPointSeries>();
         // The x values run from -3 to 7 while y stays constant, so the bottom axis is the one
         // checked.
         for (int i = 0; i <= 10; ++i) s.AddXY(-3 + i, 1);
     },
     false, -3, 7, false, false},
    {"BoxPlotOutlierOnTop",
     [](TChart& c) {
         auto& b = c.NewSeries<TBoxSeries>();
         // The value 12 stands far from the rest and must still widen the range, as the box and
         // its neighbours alone would end the axis near 7.
         for (double v : {3.0, 4.0, 5.0, 5.0, 6.0, 7.0, 12.0}) b.Add(v);
     },
     true, 3, 12, false, false},
    {"HorizontalBoxPlotWhiskers",
     [](TChart& c) {
         auto& b = c.NewSeries<THorizBoxSeries>();
         for (double v : {-2.0, 1.0, 2.0, 3.0, 4.0, 7.0}) b.Add(v);
     },
     false, -2, 7, false, false},
    {"HistogramTallestBarAndItsBase",
     [](TChart& c) {
         auto& h = c.NewSeries<THistogramSeries>();
         // Heights climb from 0 at i = 0 to 10 at i = 5 and fall to 2 at i = 9, so the tallest bar
         // is inside the row.
         for (int i = 0; i < 10; ++i) h.AddXY(i + 0.5, 10 - std::abs(i - 5) * 2);
     },
     true, 0, 10, true, false},
    {"BarsBelowZeroHangFromTheirBase",
     [](TChart& c) {
         auto& b = c.NewSeries<TBarSeries>();
         // Heights are -1 to -4, which makes the base at 0 the high end: it sits on the top frame,
         // and the margin goes below -4.
         for (int i = 0; i < 4; ++i) b.AddXY(i, -1 - i);
     },
     true, -4, 0, false, true},
    {"LogarithmicAxisByDecades",
     [](TChart& c) {
         // The margin has to be taken in decades here. Five percent of the linear span, about 50,
         // subtracted from 1 would give a negative end, which has no logarithm.
         c.LeftAxis().SetLogarithmic(true);
         auto& s = c.NewSeries<TPointSeries>();
         for (double y : {1.0, 10.0, 100.0, 1000.0}) s.AddXY(y, y);
     },
     true, 1, 1000, false, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, AutomaticRangeTest, ::testing::ValuesIn(RangeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(AutomaticRange, FixedEndsStayWhereTheyAreSetAndTheMarginCanBeRemoved) {
    TChart chart;
    PlainChart(chart);
    auto& s = chart.NewSeries<THistogramSeries>();
    for (int i = 0; i < 5; ++i) s.AddXY(i, 2 * i);
    // Lies below the lowest bar height, 0, so the fixed end differs from what the data alone would
    // give.
    chart.LeftAxis().SetMinimum(-1);  // the maximum stays automatic
    chart.BottomAxis().SetMinMax(-0.5, 4.5);
    RenderChart(chart, 400, 300);
    const TChartRect r = chart.ChartRect();
    EXPECT_EQ(chart.LeftAxis().Minimum(), -1);
    // The span is measured from the fixed minimum, 8 - (-1) = 9, and the margin is added only at
    // the automatic end, giving 8.45.
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 8 + 9 * 0.05);
    EXPECT_EQ(chart.BottomAxis().CalcPosValue(-0.5), r.Left);
    EXPECT_EQ(chart.BottomAxis().CalcPosValue(4.5), r.Right);
    chart.LeftAxis().SetAutoMarginPercent(0);
    // Drawn again so that the range and the plot rectangle read next reflect the removed margin.
    RenderChart(chart, 400, 300);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 8);
    EXPECT_EQ(chart.LeftAxis().CalcPosValue(8), chart.ChartRect().Top);
}

TEST(AutomaticRange, MarginsNeverOverflowTheDoubles) {
    TChart chart;
    auto& s = chart.NewSeries<TPointSeries>();
    // The span of these two points, 3.4e308, exceeds the largest double (about 1.8e308), so a
    // plain high minus low is infinite. Even a 5 % margin worked out without overflow would carry
    // the ends to about 1.87e308, out of range again.
    s.AddXY(-1.7e308, -1.7e308);
    s.AddXY(1.7e308, 1.7e308);
    RenderChart(chart, 300, 200);
    for (TChartAxis* a : {&chart.LeftAxis(), &chart.BottomAxis()}) {
        EXPECT_TRUE(std::isfinite(a->Minimum()) && std::isfinite(a->Maximum()));
        // Only covering the data is required, so the margin may shrink to whatever still fits.
        EXPECT_LE(a->Minimum(), -1.7e308);
        EXPECT_GE(a->Maximum(), 1.7e308);
    }
}

// ------------------------------------------------------------------ labels are never cut

struct TLabelCase {
    const char* Name;
    // Ends of the two-point line that sets both automatic ranges; their size and sign decide how
    // wide the labels become.
    double XLow, XHigh, YLow, YHigh;
    int Width, Height;
};

void PrintTo(const TLabelCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LabelRoomTest : public ::testing::TestWithParam<TLabelCase> {};

// Every label lies wholly inside the picture; the left labels end before the plot begins, even
// though the axis asks for only 30 pixels (as the probability plots do).
TEST_P(LabelRoomTest, EveryLabelIsWhole) {
    const TLabelCase& Case = GetParam();
    TChart chart;
    PlainChart(chart);
    chart.LeftAxis().SetLabelsSize(30);
    auto& s = chart.NewSeries<TLineSeries>();
    s.AddXY(Case.XLow, Case.YLow);
    s.AddXY(Case.XHigh, Case.YHigh);
    // This call draws the chart, so the plot rectangle is read after it and matches the collected
    // texts.
    const std::vector<TDrawnText> texts = DrawnTexts(chart, Case.Width, Case.Height);
    const TChartRect r = chart.ChartRect();
    int labels = 0;
    for (const TDrawnText& t : texts) {
        // Rotated texts are left out because the checks below take Left and Width as the
        // horizontal extent.
        if (t.Angle != 0) continue;
        ++labels;
        EXPECT_GE(t.Left, 0) << t.Text;
        EXPECT_LE(t.Left + t.Width, Case.Width) << t.Text;
        // Picks out the left axis's labels: they start left of the plot and their tops lie within
        // its height. A bottom label may also start left of the plot, but it lies below and may
        // reach under it.
        if (t.Top > r.Top - 2 && t.Top < r.Bottom - 2 && t.Left < r.Left) {
            EXPECT_LE(t.Left + t.Width, r.Left) << t.Text;
        }
    }
    // Guards against a pass in which hardly any text was drawn and the loop had nothing to check.
    EXPECT_GE(labels, 4);
}

const TLabelCase LabelCases[] = {
    {"BillionsOnBothAxes", 0, 4e9, 0, 4e9, 480, 320},
    {"NegativeMillionsOnTheLeft", 0, 1, -5e6, 5e6, 400, 300},
    {"LongLabelsAtBothEndsOfTheBottom", 1.23456e9, 4.5e9, 0, 1, 400, 300},
    {"NarrowChart", -1e7, 1e7, 0, 1e6, 220, 200},
};

INSTANTIATE_TEST_SUITE_P(Ranges, LabelRoomTest, ::testing::ValuesIn(LabelCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(LabelRoom, VerticalLabelsNeverOverlap) {
    TChart chart;
    PlainChart(chart);
    chart.LeftAxis().SetMinMax(0, 100);
    // Steps of 1 from 0 to 100 would put 101 labels on fewer than 150 pixels, under 1.5 pixels
    // each, so some must be dropped.
    chart.LeftAxis().SetIncrement(1);  // a hundred labels asked for on a short axis
    const std::vector<TDrawnText> texts = DrawnTexts(chart, 300, 150);
    std::vector<double> tops;
    for (const TDrawnText& t : texts)
        if (t.Angle == 0 && t.Left < chart.ChartRect().Left && t.Top + t.Height / 2 <= chart.ChartRect().Bottom + 1)
            tops.push_back(t.Top);
    // Sorting makes neighbours in the list neighbours on the axis, whatever order the labels were
    // drawn in.
    std::sort(tops.begin(), tops.end());
    ASSERT_GE(tops.size(), 2u);
    // One pixel of overlap is allowed for rounding, and the first text's height stands for that of
    // all labels.
    for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_GE(tops[i] - tops[i - 1], texts.front().Height - 1);
}

// ------------------------------------------------------------------ logarithmic labels

struct TLogCase {
    const char* Name;
    double Low, High;
    std::vector<double> Expected;  // empty: checked by the rules below only
};

void PrintTo(const TLogCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LogLabelTest : public ::testing::TestWithParam<TLogCase> {};

TEST_P(LogLabelTest, LabelsFitTheRange) {
    const TLogCase& Case = GetParam();
    TChart chart;
    PlainChart(chart);
    chart.LeftAxis().SetLogarithmic(true);
    chart.LeftAxis().SetMinMax(Case.Low, Case.High);
    RenderChart(chart, 480, 300);
    const std::vector<double> labels = chart.LeftAxis().LabelValues();
    if (!Case.Expected.empty()) {
        // Stops the test on a count mismatch, which keeps the indexing of Expected in the next
        // line within bounds.
        ASSERT_EQ(labels.size(), Case.Expected.size());
        for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_NEAR(labels[i], Case.Expected[i], 1e-12 * Case.Expected[i]);
    }
    // These bounds hold for every case, including those with an expected list: enough labels to
    // read a scale from, and few enough to fit.
    EXPECT_GE(labels.size(), 3u);
    EXPECT_LE(labels.size(), 30u);
    for (double v : labels) {
        // The relative slack lets a label that falls on an end differ by rounding; it widens the
        // range only because logarithmic bounds are positive.
        EXPECT_GE(v, Case.Low * (1 - 1e-9));
        EXPECT_LE(v, Case.High * (1 + 1e-9));
    }
}

// With steps of 1, 2 and 5, the range 0.45 to 6 keeps 0.5, 1, 2 and 5, as 0.2 and 10 fall outside.
// From 2 to 4 the same rule would leave the single label 2, hence linear steps. The last range
// holds 601 powers of ten against a limit of 30 labels.
const TLogCase LogCases[] = {
    {"LessThanTwoDecadesBy125", 0.45, 6, {0.5, 1, 2, 5}},
    {"OneAndAHalfDecades", 3, 90, {5, 10, 20, 50}},
    {"ThreeDecades", 1, 1000, {1, 10, 100, 1000}},
    {"WithinOneDecadeLinearSteps", 2, 4, {}},
    {"SixHundredDecadesThinned", 1e-300, 1e300, {}},
};

INSTANTIATE_TEST_SUITE_P(Ranges, LogLabelTest, ::testing::ValuesIn(LogCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(LogLabels, ThinnedDecadesAreEquallySpacedPowersOfTen) {
    TChart chart;
    chart.LeftAxis().SetLogarithmic(true);
    chart.LeftAxis().SetMinMax(1e-300, 1e300);
    RenderChart(chart, 480, 300);
    const std::vector<double> labels = chart.LeftAxis().LabelValues();
    ASSERT_GE(labels.size(), 3u);
    // The first gap, in decades, is the yardstick for all later ones.
    const double step = std::log10(labels[1]) - std::log10(labels[0]);
    // As the exponents are also checked to be whole, this means that at least every second decade
    // is skipped.
    EXPECT_GT(step, 1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double e = std::log10(labels[i]);
        EXPECT_NEAR(e, std::round(e), 1e-9);
        if (i > 0) {
            EXPECT_NEAR(e - std::log10(labels[i - 1]), step, 1e-9);
        }
    }
}

// ------------------------------------------------------------------ category axes

TEST(CategoryAxis, BoxesPerGroupAreLabelledByWholePositions) {
    TChart chart;
    PlainChart(chart);
    for (int g = 0; g < 3; ++g) {
        auto& b = chart.NewSeries<TBoxSeries>();
        // Each group is a series of its own, placed at 0, 1 or 2 on the bottom axis.
        b.SetPosition(g);
        for (int v = 0; v < 9; ++v) b.Add(g + v);
    }
    const std::vector<TDrawnText> texts = DrawnTexts(chart, 480, 320);
    EXPECT_TRUE(chart.BottomAxis().IsCategoryAxis());
    EXPECT_FALSE(chart.LeftAxis().IsCategoryAxis());
    std::set<std::string> bottom;
    for (const TDrawnText& t : texts)
        if (t.Angle == 0 && t.Top > chart.ChartRect().Bottom) bottom.insert(t.Text);
    // Comparing the whole set rejects a missing position as well as an extra label such as 0.5;
    // repeated texts collapse into one.
    EXPECT_EQ(bottom, (std::set<std::string>{"0", "1", "2"}));
}

TEST(CategoryAxis, BarsAtWholePositionsStepByWholeNumbers) {
    struct TCase {
        const char* Name;
        std::vector<double> Positions;
        // Expected answer of IsCategoryAxis: true for the whole-numbered positions, false for bins
        // centred at halves.
        bool Category;
    };
    const TCase cases[] = {
        {"five categories", {0, 1, 2, 3, 4}, true},
        {"two categories", {0, 1}, true},
        {"histogram bins at halves", {0.5, 1.5, 2.5}, false},
    };
    for (const TCase& c : cases) {
        TChart chart;
        PlainChart(chart);
        auto& bars = chart.NewSeries<TBarSeries>();
        for (double x : c.Positions) bars.AddXY(x, 1 + x);
        auto& line = chart.NewSeries<TLineSeries>();  // a line over the same positions changes nothing
        for (double x : c.Positions) line.AddXY(x, 2 + x);
        RenderChart(chart, 480, 320);
        EXPECT_EQ(chart.BottomAxis().IsCategoryAxis(), c.Category) << c.Name;
        // Bins at halves may have fractional labels, so the whole-number check applies to category
        // axes alone.
        if (!c.Category) continue;
        for (double v : chart.BottomAxis().LabelValues()) EXPECT_EQ(v, std::floor(v)) << c.Name;
    }
}

}  // namespace
}  // namespace Tesmora

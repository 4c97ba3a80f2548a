// DrawValues: what lands in the series' value lists, with and without thinning.
#include <tesmora/PellaroTee.h>

#include <gtest/gtest.h>

#include <cmath>

#include <tesmora/ChartSeries.h>
#include <tesmora/QtCanvas.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

TEST(DrawValues, SingleVectorPlotsAtMultiplesOfTheStepAndSkipsNonFiniteValues) {
    TLineSeries s;
    TVec y;
    y.SetIt(false, {1, 2, NAN, 4, INF, 6});
    DrawValues(y, s, false, 0.5);
    EXPECT_EQ(s.XValues().Values(), (std::vector<double>{0, 0.5, 1.5, 2.5}));
    EXPECT_EQ(s.YValues().Values(), (std::vector<double>{1, 2, 4, 6}));
    TVec empty;
    DrawValues(empty, s);
    EXPECT_EQ(s.Count(), 0);
}

TEST(DrawValues, PairsGoIntoTheSortedListByX) {
    TPointSeries s;
    s.XValues().Order = loAscending;
    TVec x, y;
    x.SetIt(false, {3, 1, 2});
    y.SetIt(false, {30, 10, 20});
    DrawValues(x, y, s);
    EXPECT_EQ(s.XValues().Values(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(s.YValues().Values(), (std::vector<double>{10, 20, 30}));
}

// A million points into a sorted position list, in orders that point-by-point insertion turns
// into n²/2 element moves. Y[i] = i names the input point, so the check reads back, for every
// stored point, that its position is the one given for it, that the list is in its order with
// NaN positions last, and that equal positions keep their input order.
struct TOrderedPlotCase {
    const char* Name;
    TChartListOrder Order;
    bool Pairs;     // DrawValues(X, Y) with X[i] = Position(i); otherwise DrawValues(Y, XStep)
    double XStep;   // single-vector form only
    double (*Position)(int i, double XStep);
};

constexpr int OrderedN = 1000000;
// 7919 is prime to 10⁶, so i·7919 mod 10⁶ visits every index once, far from in order.
double Shuffled(int i, double) { return static_cast<double>((i * 7919LL) % OrderedN); }
double ShuffledTiesAndNaN(int i, double) { return i % 9973 == 0 ? NAN : static_cast<double>((i * 7919LL) % OrderedN % 1000); }
double Stepped(int i, double XStep) { return i * XStep; }

const TOrderedPlotCase OrderedPlotCases[] = {
    {"negative step into an ascending list", loAscending, false, -1, Stepped},
    {"positive step into a descending list", loDescending, false, 0.5, Stepped},
    {"shuffled pairs into an ascending list", loAscending, true, 0, Shuffled},
    {"shuffled pairs into a descending list", loDescending, true, 0, Shuffled},
    {"ties and NaN abscissae, ascending", loAscending, true, 0, ShuffledTiesAndNaN},
    {"ties and NaN abscissae, descending", loDescending, true, 0, ShuffledTiesAndNaN},
};

TEST(DrawValues, SortedListsTakeMillionsOfPointsInTheirOrder) {
    TVec x, y;
    y.Size(OrderedN, false);
    for (int i = 0; i < OrderedN; ++i) y.Values()[i] = i;
    for (const TOrderedPlotCase& c : OrderedPlotCases) {
        SCOPED_TRACE(c.Name);
        TPointSeries s;
        s.XValues().Order = c.Order;
        if (c.Pairs) {
            x.Size(OrderedN, false);
            for (int i = 0; i < OrderedN; ++i) x.Values()[i] = c.Position(i, 0);
            DrawValues(x, y, s);
        } else {
            DrawValues(y, s, false, c.XStep);
        }
        ASSERT_EQ(s.Count(), OrderedN);
        const std::vector<double>& xs = s.XValues().Values();
        const std::vector<double>& ys = s.YValues().Values();
        std::vector<bool> seen(OrderedN, false);
        int wrong = 0;
        for (int k = 0; k < OrderedN && wrong < 5; ++k) {
            const double v = ys[static_cast<std::size_t>(k)];
            const int i = static_cast<int>(v);
            if (!(v >= 0 && v < OrderedN) || seen[static_cast<std::size_t>(i)]) {
                ADD_FAILURE() << "stored value " << v << " at " << k << " is no input point, or a repeated one";
                ++wrong;
                continue;
            }
            seen[static_cast<std::size_t>(i)] = true;
            const double want = c.Position(i, c.XStep), got = xs[static_cast<std::size_t>(k)];
            if (!(got == want || (std::isnan(got) && std::isnan(want)))) {
                ADD_FAILURE() << "point " << i << " stored at position " << got << ", given " << want;
                ++wrong;
            }
            if (k == 0) continue;
            const double prev = xs[static_cast<std::size_t>(k - 1)];
            const bool same = prev == got || (std::isnan(prev) && std::isnan(got));
            const bool inOrder = same ? ys[static_cast<std::size_t>(k - 1)] < v
                                 : std::isnan(got) ? true
                                 : std::isnan(prev) ? false
                                 : c.Order == loAscending ? prev < got : prev > got;
            if (!inOrder) {
                ADD_FAILURE() << "out of order at " << k << ": (" << prev << ", " << ys[static_cast<std::size_t>(k - 1)]
                              << ") before (" << got << ", " << v << ")";
                ++wrong;
            }
        }
    }
}

TEST(DrawValues, HorizontalSeriesTakeTheValuesInX) {
    THorizBoxSeries b;
    TVec v;
    v.SetIt(false, {1, 2, 3});
    DrawValues(v, b, false, 0);
    EXPECT_EQ(b.XValues().Values(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(b.YValues().Values(), (std::vector<double>{0, 0, 0}));
}

TEST(DrawValues, ErrorsCarryTheirMessages) {
    TLineSeries s;
    TVec c, r, shortR;
    c.SetIt(true, {1, 2});
    r.SetIt(false, {1, 2, 3});
    shortR.SetIt(false, {1});
    EXPECT_EQ(RaisedMessage([&] { DrawValues(c, s); }), "Y.Complex");
    EXPECT_EQ(RaisedMessage([&] { DrawValues(c, r, s); }), "X.Complex or Y.Complex");
    EXPECT_EQ(RaisedMessage([&] { DrawValues(r, c, s); }), "X.Complex or Y.Complex");
    EXPECT_EQ(RaisedMessage([&] { DrawValues(r, shortR, s); }), "X.Length or Y.Length");
}

TEST(DrawValues, ThinsToTheChartWidthKeepingTheEnvelopeAndTheSpan) {
    TChart chart;
    chart.SetSize(400, 300);
    auto& s = chart.NewSeries<TLineSeries>();
    TVec y;
    const int n = 100000;
    y.Size(n, false);
    for (int i = 0; i < n; ++i) y.Values()[i] = std::sin(i * 0.001) + (i == 54321 ? 5 : 0);
    const TPoolStats before = PoolStats();
    DrawValues(y, s, true, 1);
    EXPECT_EQ(PoolStats().VecInUse, before.VecInUse);
    EXPECT_LE(s.Count(), 6 * 400 * 101 / 100);  // about six per pixel column
    EXPECT_GE(s.Count(), 2 * 400);
    EXPECT_DOUBLE_EQ(s.YValues().MaxValue(), y.Max());  // the spike survives thinning
    EXPECT_DOUBLE_EQ(s.YValues().MinValue(), y.Min());
    EXPECT_NEAR(s.XValues().MaxValue(), n, n * 0.01);   // same horizontal span
    // Thinning off, or no chart: every value.
    DrawValues(y, s, false, 1);
    EXPECT_EQ(s.Count(), n);
    TLineSeries alone;
    DrawValues(y, alone, true, 1);
    EXPECT_EQ(alone.Count(), n);
    // Short vectors are left alone even when asked: 1200 samples on a 400-pixel chart.
    TVec shortY;
    shortY.Size(1200, false);
    shortY.SetVal(1);
    DrawValues(shortY, s, true, 1);
    EXPECT_EQ(s.Count(), 1200);
}

TEST(DrawValues, PairsAreThinnedByAbscissaIntervals) {
    TChart chart;
    chart.SetSize(100, 100);
    auto& s = chart.NewSeries<TPointSeries>();
    TVec x, y;
    x.Size(10000, false);
    y.Size(10000, false);
    for (int i = 0; i < 10000; ++i) {
        x.Values()[i] = i * 0.01;
        y.Values()[i] = i % 7;
    }
    DrawValues(x, y, s, true);
    EXPECT_LE(s.Count(), 6 * 100 * 102 / 100);
    EXPECT_EQ(s.YValues().MaxValue(), 6);
    EXPECT_EQ(s.YValues().MinValue(), 0);
}

TEST(DrawValues, DataChangeRequestsOneRepaintAndDrawsNothing) {
    TChart chart;
    auto& s = chart.NewSeries<TLineSeries>();
    RenderChart(chart, 200, 100);
    int requests = 0;
    chart.OnInvalidate = [&] { ++requests; };
    const int paints = chart.PaintCount();
    TVec y;
    y.SetIt(false, {1, 2, 3});
    DrawValues(y, s);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(chart.PaintCount(), paints);
}

}  // namespace
}  // namespace Tesmora

// The statistical series and their routines: control limits against the published factor
// tables, capability, probability plots, and the pictures the two series draw.
#include <tesmora/StatSeries.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <tesmora/ChartGallery.h>
#include "ChartTestSupport.h"
#include <tesmora/PellaroTee.h>
#include <tesmora/Probabilities.h>
#include <tesmora/QtCanvas.h>
#include <tesmora/Statistics.h>
#include "TestSupport.h"
#include "detail/RangeFactors.h"

namespace Tesmora {
namespace {

using Testing::CountInRow;
using Testing::CountNot;
using Testing::RaisedMessage;

const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255);

// ================================================================== control-chart factors

// Published factors of variables control charts (three decimals; c4 four), n = 2 … 10.
struct TFactorRow {
    int n;
    double c4, A3, B3, B4, d2, d3, D3, D4;
};
const TFactorRow Factors[] = {
    {2, 0.7979, 2.659, 0.000, 3.267, 1.128, 0.853, 0.000, 3.267},
    {3, 0.8862, 1.954, 0.000, 2.568, 1.693, 0.888, 0.000, 2.574},
    {4, 0.9213, 1.628, 0.000, 2.266, 2.059, 0.880, 0.000, 2.282},
    {5, 0.9400, 1.427, 0.000, 2.089, 2.326, 0.864, 0.000, 2.114},
    {6, 0.9515, 1.287, 0.030, 1.970, 2.534, 0.848, 0.000, 2.004},
    {7, 0.9594, 1.182, 0.118, 1.882, 2.704, 0.833, 0.076, 1.924},
    {8, 0.9650, 1.099, 0.185, 1.815, 2.847, 0.820, 0.136, 1.864},
    {9, 0.9693, 1.032, 0.239, 1.761, 2.970, 0.808, 0.184, 1.816},
    {10, 0.9727, 0.975, 0.284, 1.716, 3.078, 0.797, 0.223, 1.777},
};
constexpr double Table3 = 6e-4;  // a three-decimal table entry, rounded

// Samples whose spread is known: row i holds a ramp scaled by 1 + i/10 around 10 + i/3.
TMtx Samples(int n, int rows = 12) {
    TMtx m;
    m.Size(rows, n, false);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < n; ++j) m.Values(i)[j] = 10 + i / 3.0 + (1 + i / 10.0) * (j - (n - 1) / 2.0) * ((i + j) % 3 == 0 ? 1.3 : 1);
    return m;
}

double MeanRowStd(const TMtx& m) {
    double sum = 0;
    for (int i = 0; i < m.Rows(); ++i) {
        double mean = 0, ss = 0;
        for (int j = 0; j < m.Cols(); ++j) mean += m.Values(i)[j];
        mean /= m.Cols();
        for (int j = 0; j < m.Cols(); ++j) ss += (m.Values(i)[j] - mean) * (m.Values(i)[j] - mean);
        sum += std::sqrt(ss / (m.Cols() - 1));
    }
    return sum / m.Rows();
}

const double ThreeSigma = NormalCDF(3, 0, 1);  // Confidence giving z = 3

TEST(QCFactors, C4AndTheRangeMomentsMatchTheTables) {
    for (const TFactorRow& r : Factors) {
        EXPECT_NEAR(detail::C4(r.n), r.c4, 6e-5) << "n = " << r.n;
        double d2, d3;
        detail::RangeMoments(r.n, d2, d3);
        EXPECT_NEAR(d2, r.d2, Table3) << "n = " << r.n;
        EXPECT_NEAR(d3, r.d3, Table3) << "n = " << r.n;
        EXPECT_NEAR(1 + 3 * d3 / d2, r.D4, Table3) << "n = " << r.n;
        EXPECT_NEAR(std::max(0.0, 1 - 3 * d3 / d2), r.D3, Table3) << "n = " << r.n;
    }
    // Closed forms for two observations: d2 = 2/√π, d3 = √(2 − 4/π).
    double d2, d3;
    detail::RangeMoments(2, d2, d3);
    EXPECT_NEAR(d2, 2 / std::sqrt(PI), 1e-8);
    EXPECT_NEAR(d3, std::sqrt(2 - 4 / PI), 1e-8);
    // Large subgroups neither overflow nor loop: c4 → 1, d2 grows slowly.
    EXPECT_NEAR(detail::C4(1000), 1 - 1 / (4.0 * 1000), 1e-6);
    detail::RangeMoments(1000000, d2, d3);
    EXPECT_TRUE(std::isfinite(d2) && d2 > 9 && d2 < 10.5);
    EXPECT_TRUE(std::isnan(detail::C4(1)));
    detail::RangeMoments(1, d2, d3);
    EXPECT_TRUE(std::isnan(d2) && std::isnan(d3));
}

TEST(QCVariableCharts, LimitsAreTheTextbookFactorsAtThreeSigma) {
    for (const TFactorRow& r : Factors) {
        const TMtx data = Samples(r.n);
        const double sbar = MeanRowStd(data);
        TVec v;
        double cl, ucl, lcl;

        QCXChart(data, v, cl, ucl, lcl, ThreeSigma);
        ASSERT_EQ(v.Length(), data.Rows());
        EXPECT_NEAR((ucl - cl) / sbar, r.A3, Table3) << "X chart, n = " << r.n;
        EXPECT_NEAR((cl - lcl) / sbar, r.A3, Table3) << "X chart, n = " << r.n;

        QCSChart(data, v, cl, ucl, lcl, ThreeSigma);
        EXPECT_NEAR(cl, sbar, 1e-12);
        EXPECT_NEAR(ucl / cl, r.B4, Table3) << "S chart, n = " << r.n;
        EXPECT_NEAR(lcl / cl, r.B3, Table3) << "S chart, n = " << r.n;

        QCRChart(data, v, cl, ucl, lcl, ThreeSigma);
        const double sigma = sbar / r.c4;
        EXPECT_NEAR((ucl - cl) / sigma / 3, r.d3, 2e-3) << "R chart, n = " << r.n;
        EXPECT_GE(lcl, 0);
    }
}

TEST(QCVariableCharts, StatisticsPerSampleAndClippedLowerLimits) {
    TMtx data;
    data.SetIt(3, 4, false, {1, 2, 3, 4, 2, 2, 2, 2, 0, 10, 5, 5});
    TVec v;
    double cl, ucl, lcl;
    QCXChart(data, v, cl, ucl, lcl, 0.998);
    EXPECT_EQ(v.Length(), 3);
    EXPECT_DOUBLE_EQ(v.Values()[0], 2.5);
    EXPECT_DOUBLE_EQ(cl, (2.5 + 2 + 5) / 3);
    EXPECT_LT(lcl, cl);
    QCRChart(data, v, cl, ucl, lcl, 0.998);
    EXPECT_EQ(v.Values()[0], 3);
    EXPECT_EQ(v.Values()[1], 0);
    EXPECT_EQ(v.Values()[2], 10);
    EXPECT_EQ(lcl, 0);  // the unclipped limit is far below zero
    QCSChart(data, v, cl, ucl, lcl, 0.998);
    EXPECT_EQ(v.Values()[1], 0);
    EXPECT_EQ(lcl, 0);
}

TEST(QCAttributeCharts, CentreAndHalfWidths) {
    TVec counts;
    counts.SetIt(false, {2, 4, 6, 8});
    const double z = NormalCDFInv(0.998, 0, 1);
    struct TCase {
        const char* Name;
        std::function<void(TVec&, double&, double&, double&)> Run;
        double FirstValue, CL, HalfWidth;
    };
    const double p = 5.0 / 100;
    const TCase cases[] = {
        {"P", [&](TVec& v, double& c, double& u, double& l) { QCPChart(counts, 100, v, c, u, l, 0.998); }, 0.02, p,
         z * std::sqrt(p * (1 - p) / 100)},
        {"NP", [&](TVec& v, double& c, double& u, double& l) { QCNPChart(counts, 100, v, c, u, l, 0.998); }, 2, 5,
         z * std::sqrt(100 * p * (1 - p))},
        {"U", [&](TVec& v, double& c, double& u, double& l) { QCUChart(counts, 100, v, c, u, l, 0.998); }, 0.02, p,
         z * std::sqrt(p / 100)},
        {"C", [&](TVec& v, double& c, double& u, double& l) { QCCChart(counts, v, c, u, l, 0.998); }, 2, 5, z * std::sqrt(5.0)},
    };
    for (const TCase& c : cases) {
        TVec v;
        double cl, ucl, lcl;
        c.Run(v, cl, ucl, lcl);
        EXPECT_DOUBLE_EQ(v.Values()[0], c.FirstValue) << c.Name;
        EXPECT_DOUBLE_EQ(cl, c.CL) << c.Name;
        EXPECT_NEAR(ucl - cl, c.HalfWidth, 1e-12) << c.Name;
        EXPECT_NEAR(cl - lcl, c.HalfWidth, 1e-12) << c.Name;  // attribute limits are not clipped
    }
}

// Input that has no chart: each raises its routine's message before any output changes, and an
// error of the routines they call carries the routine's name.
TEST(QCCharts, InputWithoutAChartRaisesNamingTheRoutine) {
    TVec counts, tooMany, negative, complexCounts, none;
    counts.SetIt(false, {2, 4, 6, 8});
    tooMany.SetIt(false, {2, 101, 6});
    negative.SetIt(false, {2, -1, 6});
    complexCounts.SetIt(true, {2, 0, 4, 0});
    TMtx samples = Samples(4), empty, complexSamples;
    complexSamples.SetIt(2, 2, true, {1, 0, 2, 0, 3, 0, 4, 0});
    struct TCase {
        const char* Name;
        std::function<void(TVec&, double&, double&, double&)> Run;
        const char* Message;
    };
    using F = std::function<void(TVec&, double&, double&, double&)>;
    auto variable = [](auto Chart, const TMtx& Data, double Confidence) -> F {
        return [=, &Data](TVec& v, double& c, double& u, double& l) { Chart(Data, v, c, u, l, Confidence); };
    };
    auto attribute = [](auto Chart, const TVec& Data, int SampleSize, double Confidence) -> F {
        return [=, &Data](TVec& v, double& c, double& u, double& l) { Chart(Data, SampleSize, v, c, u, l, Confidence); };
    };
    const TCase cases[] = {
        {"P, sample size 0", attribute(QCPChart, counts, 0, 0.998), "QCPChart: SampleSize <= 0"},
        {"NP, negative sample size", attribute(QCNPChart, counts, -100, 0.998), "QCNPChart: SampleSize <= 0"},
        {"U, sample size 0", attribute(QCUChart, counts, 0, 0.998), "QCUChart: SampleSize <= 0"},
        {"P, more defectives than items", attribute(QCPChart, tooMany, 100, 0.998), "QCPChart: Data > SampleSize"},
        {"NP, more defectives than items", attribute(QCNPChart, tooMany, 100, 0.998), "QCNPChart: Data > SampleSize"},
        {"P, a negative count", attribute(QCPChart, negative, 100, 0.998), "QCPChart: Data < 0"},
        {"U, a negative count", attribute(QCUChart, negative, 100, 0.998), "QCUChart: Data < 0"},
        {"C, a negative count",
         [&](TVec& v, double& c, double& u, double& l) { QCCChart(negative, v, c, u, l, 0.998); }, "QCCChart: Data < 0"},
        {"X, confidence 1", variable(QCXChart, samples, 1), "QCXChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"R, confidence 0", variable(QCRChart, samples, 0), "QCRChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"S, confidence NaN", variable(QCSChart, samples, NAN), "QCSChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"P, confidence as a percentage", attribute(QCPChart, counts, 100, 99.8),
         "QCPChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"NP, negative confidence", attribute(QCNPChart, counts, 100, -0.5),
         "QCNPChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"U, confidence 1", attribute(QCUChart, counts, 100, 1), "QCUChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"C, confidence above 1",
         [&](TVec& v, double& c, double& u, double& l) { QCCChart(counts, v, c, u, l, 1.5); },
         "QCCChart: (Confidence <= 0) or (Confidence >= 1)"},
        {"X, no samples", variable(QCXChart, empty, 0.998), "QCXChart : Length = 0"},
        {"R, no samples", variable(QCRChart, empty, 0.998), "QCRChart : Length = 0"},
        {"S, no samples", variable(QCSChart, empty, 0.998), "QCSChart : Length = 0"},
        {"P, no samples", attribute(QCPChart, none, 100, 0.998), "QCPChart : Length = 0"},
        {"NP, no samples", attribute(QCNPChart, none, 100, 0.998), "QCNPChart : Length = 0"},
        {"U, no samples", attribute(QCUChart, none, 100, 0.998), "QCUChart : Length = 0"},
        {"C, no samples", [&](TVec& v, double& c, double& u, double& l) { QCCChart(none, v, c, u, l, 0.998); },
         "QCCChart : Length = 0"},
        {"X, complex samples", variable(QCXChart, complexSamples, 0.998), "QCXChart : Complex = True"},
        {"P, complex counts", attribute(QCPChart, complexCounts, 100, 0.998), "QCPChart : Complex = True"},
        {"C, complex counts", [&](TVec& v, double& c, double& u, double& l) { QCCChart(complexCounts, v, c, u, l, 0.998); },
         "QCCChart : Complex = True"},
    };
    for (const TCase& c : cases) {
        TVec v;
        v.SetIt(false, {-7});
        double cl = -7, ucl = -7, lcl = -7;
        EXPECT_EQ(RaisedMessage([&] { c.Run(v, cl, ucl, lcl); }), c.Message) << c.Name;
        EXPECT_TRUE(cl == -7 && ucl == -7 && lcl == -7) << c.Name << ": a line changed";
    }
}

TEST(QCCapability, IndicesIntervalsAndOneSidedLimits) {
    TVec data;
    data.SetIt(false, {9.8, 10.1, 10.0, 9.9, 10.2, 10.0, 9.7, 10.3, 10.1, 9.9});
    const double m = data.Mean(), s = data.StdDev(m);
    double p, cp, cpk;
    std::array<double, 2> cpci{-1, -1}, cpkci{-1, -1};
    QCCapability(data, 9.4, 10.8, p, cp, cpk, cpci, cpkci, 0.05);
    EXPECT_NEAR(cp, 1.4 / (6 * s), 1e-12);
    EXPECT_NEAR(cpk, std::min(m - 9.4, 10.8 - m) / (3 * s), 1e-12);
    EXPECT_NEAR(p, 1 - NormalCDF(10.8, m, s) + NormalCDF(9.4, m, s), 1e-15);
    EXPECT_LT(cpci[0], cp);
    EXPECT_GT(cpci[1], cp);
    EXPECT_NEAR(cpci[0], cp * std::sqrt(ChiSquareCDFInv(0.025, 9) / 9), 1e-12);
    EXPECT_NEAR(cpkci[0] + cpkci[1], 2 * cpk, 1e-12);

    // One limit at infinity: p of the other side; no indices and no intervals (NaN, not stale values).
    struct {
        const char* Name;
        double LSL, USL, P;
    } oneSided[] = {
        {"no lower limit", -INF, 10.3, 1 - NormalCDF((10.3 - m) / s, 0, 1)},
        {"no upper limit", 9.7, INF, NormalCDF((9.7 - m) / s, 0, 1)},
        // Eleven standard deviations out: a tail of 1e-28, which 1 - CDF would give as 0.
        {"a far upper limit only", -INF, 12, 0.5 * std::erfc((12 - m) / s / std::sqrt(2.0))},
    };
    for (const auto& c : oneSided) {
        std::array<double, 2> ci{-1, -1}, ci2{-1, -1};
        QCCapability(data, c.LSL, c.USL, p, cp, cpk, ci, ci2, 0.05);
        EXPECT_NEAR(p, c.P, 1e-12 * c.P) << c.Name;
        EXPECT_TRUE(std::isnan(cp) && std::isnan(cpk)) << c.Name;
        for (double e : {ci[0], ci[1], ci2[0], ci2[1]}) EXPECT_TRUE(std::isnan(e)) << c.Name;
    }
}

TEST(QCCapability, LimitsTheWrongWayRoundOrNoDataRaise) {
    TVec data, none;
    data.SetIt(false, {9.8, 10.1, 10.0, 9.9, 10.2});
    struct {
        const char* Name;
        const TVec& Data;
        double LSL, USL;
        const char* Message;
    } cases[] = {
        {"LSL above USL", data, 10.8, 9.4, "QCCapability: LSL > USL"},
        {"LSL +INF, USL finite", data, INF, 10, "QCCapability: LSL > USL"},
        {"no data", none, 9.4, 10.8, "QCCapability : Length = 0"},
    };
    for (const auto& c : cases) {
        double p = -7, cp = -7, cpk = -7;
        std::array<double, 2> ci{-7, -7}, ci2{-7, -7};
        EXPECT_EQ(RaisedMessage([&] { QCCapability(c.Data, c.LSL, c.USL, p, cp, cpk, ci, ci2, 0.05); }), c.Message)
            << c.Name;
        EXPECT_TRUE(p == -7 && cp == -7 && cpk == -7 && ci[0] == -7 && ci2[1] == -7) << c.Name << ": an output changed";
    }
}

// ================================================================== TQCSeries

TEST(QCSeries, AxisRangeIncludesTheLimitsAndSettersRepaintOnlyOnChange) {
    TChart chart;
    auto& s = chart.NewSeries<TQCSeries>();
    TVec v;
    v.SetIt(false, {4, 5, 6});
    DrawValues(v, s);
    s.SetUCL(20);
    s.SetLCL(-3);
    s.SetCL(5);
    chart.LeftAxis().AdjustMaxMin();
    // The limits and the automatic margin beyond them (5 % of the span -3 .. 20).
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 20 + 0.05 * 23);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Minimum(), -3 - 0.05 * 23);
    RenderChart(chart, 200, 100);
    int requests = 0;
    chart.OnInvalidate = [&] { ++requests; };
    s.SetUCL(20);
    s.SetShowText(true);
    EXPECT_EQ(requests, 0);
    s.SetUCL(21);
    EXPECT_EQ(requests, 1);
}

TEST(QCSeries, DefaultsColourAssignAndDataSources) {
    TQCSeries s;
    EXPECT_TRUE(s.Pointer().Visible());
    EXPECT_TRUE(s.ShowText());
    EXPECT_EQ(s.ControlLimitPen().Style(), psDot);
    EXPECT_EQ(s.CLPen().Style(), psSolid);
    EXPECT_EQ(s.EditorClassName(), "TQCSeriesEditor");
    s.SetSeriesColor(clGreen);
    EXPECT_EQ(s.ControlLimitPen().Color(), clGreen);
    EXPECT_EQ(s.CLPen().Color(), clGreen);

    TQCSeries other;
    other.SetCL(10);
    other.SetUCL(13);
    other.SetLCL(7);
    other.SetShowText(false);
    other.CLPen().SetWidth(3);
    other.Pointer().SetVisible(false);
    s.Assign(other);
    EXPECT_EQ(s.CL(), 10);
    EXPECT_EQ(s.UCL(), 13);
    EXPECT_EQ(s.LCL(), 7);
    EXPECT_FALSE(s.ShowText());
    EXPECT_EQ(s.CLPen().Width(), 3);
    EXPECT_FALSE(s.Pointer().Visible());

    TLineSeries line;
    EXPECT_TRUE(s.IsValidSourceOf(other));
    EXPECT_FALSE(s.IsValidSourceOf(line));
}

struct TQCPicture {
    TChart Chart;
    TQCSeries* Series;
    QImage Image;
    explicit TQCPicture(bool ShowText) {
        Chart.SetColor(clWhite);
        Chart.Legend().SetVisible(false);
        Chart.LeftAxis().Grid().SetVisible(false);
        Chart.BottomAxis().Grid().SetVisible(false);
        Series = &Chart.NewSeries<TQCSeries>();
        Series->SetSeriesColor(RGBColor(0, 160, 0));
        Series->ControlLimitPen().SetColor(clRed);
        Series->CLPen().SetColor(clBlue);
        Series->SetShowText(ShowText);
        TVec v;
        v.SetIt(false, {10, 10.5, 9.5, 10, 10.2});
        DrawValues(v, *Series);
        Series->SetCL(10);
        Series->SetUCL(14);  // above every point: the axis must still show it
        Series->SetLCL(6);
        Image = RenderChart(Chart, 500, 300);
    }
};

TEST(QCSeriesPicture, LimitAndCentreLinesLieOnTheRowsOfTheirValues) {
    TQCPicture pic(true);
    const TChartRect r = pic.Chart.ChartRect();
    const TChartAxis& a = pic.Chart.LeftAxis();
    // Dotted limit lines: about every other pixel across the plot.
    EXPECT_GT(CountInRow(pic.Image, a.CalcPosValue(14), r.Left, r.Right, Red), r.Width() / 4);
    EXPECT_GT(CountInRow(pic.Image, a.CalcPosValue(6), r.Left, r.Right, Red), r.Width() / 4);
    EXPECT_GT(CountInRow(pic.Image, a.CalcPosValue(10), r.Left, r.Right, Blue), r.Width() / 2);
    EXPECT_EQ(CountInRow(pic.Image, a.CalcPosValue(12), r.Left, r.Right, Red), 0);
    // "UCL = 14.00" hangs below its line, "LCL = 6.00" sits above its line, at left + 50.
    EXPECT_GT(CountNot(pic.Image, r.Left + 50, a.CalcPosValue(14) + 2, r.Left + 110, a.CalcPosValue(14) + 12, White), 15);
    EXPECT_GT(CountNot(pic.Image, r.Left + 50, a.CalcPosValue(6) - 12, r.Left + 110, a.CalcPosValue(6) - 2, White), 15);
}

TEST(QCSeriesPicture, WithoutTextOnlyTheLinesAreDrawn) {
    TQCPicture pic(false);
    const TChartRect r = pic.Chart.ChartRect();
    const TChartAxis& a = pic.Chart.LeftAxis();
    EXPECT_EQ(CountNot(pic.Image, r.Left + 50, a.CalcPosValue(14) + 2, r.Left + 110, a.CalcPosValue(14) + 12, White), 0);
    EXPECT_EQ(CountNot(pic.Image, r.Left + 50, a.CalcPosValue(6) - 12, r.Left + 110, a.CalcPosValue(6) - 2, White), 0);
    EXPECT_GT(CountInRow(pic.Image, a.CalcPosValue(14), r.Left, r.Right, Red), r.Width() / 4);
}

TEST(QCSeriesPicture, MatchesItsReferencePicture) {
    TQCPicture pic(true);
    const auto cmp = Testing::CompareWithReference(pic.Image, TESMORA_CHART_REF "/qc_series.png");
    EXPECT_TRUE(cmp.Matches()) << cmp;
}

// ================================================================== probability plots

TEST(StatNormalPlot, PointsAndLineThroughTheQuartiles) {
    TVec data, x, y;
    data.SetIt(false, {3, 1, 4, 1.5, 9, 2.6, 5});
    double x1, x2, y1, y2;
    StatNormalPlot(data, x, y, x1, x2, y1, y2, false);
    ASSERT_EQ(x.Length(), 7);
    EXPECT_EQ(x.Values()[0], 1);
    EXPECT_EQ(x.Values()[6], 9);
    EXPECT_DOUBLE_EQ(y.Values()[3], 0);  // the middle plotting position is 0.5
    EXPECT_NEAR(y.Values()[0], NormalCDFInv(0.5 / 7, 0, 1), 1e-15);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(x2, 9);
    const double qx1 = Percentile(x, 0.25), qx3 = Percentile(x, 0.75), qy1 = Percentile(y, 0.25), qy3 = Percentile(y, 0.75);
    const double slope = (y2 - y1) / (x2 - x1);
    EXPECT_NEAR(y1 + (qx1 - x1) * slope, qy1, 1e-12);
    EXPECT_NEAR(y1 + (qx3 - x1) * slope, qy3, 1e-12);
    EXPECT_EQ(data.Values()[0], 3);  // the input is not modified
}

TEST(StatNormalPlot, OnePointAndTrustedSortOrder) {
    TVec data, x, y;
    TSlopeLine l;
    data.SetIt(false, {4.2});
    StatNormalPlot(data, x, y, l, false);
    EXPECT_EQ(l.X1, 4.2);
    EXPECT_EQ(l.X2, 4.2);
    EXPECT_EQ(y.Values()[0], 0);
    data.SetIt(false, {5, 4, 3});
    StatNormalPlot(data, x, y, l, true);
    EXPECT_EQ(l.X1, 5);  // Sorted = True is believed
}

TEST(ProbabilityPlots, ErrorMessages) {
    TVec c, r, empty, two, x, y;
    c.SetIt(true, {1, 2});
    r.SetIt(false, {1, 2, 3});
    two.SetIt(false, {1, 2});
    TSlopeLine l;
    EXPECT_EQ(RaisedMessage([&] { StatNormalPlot(c, x, y, l, false); }), "StatNormalPlot: (Data.Complex)");
    EXPECT_EQ(RaisedMessage([&] { StatNormalPlot(empty, x, y, l, false); }), "StatNormalPlot: Data.Length < 1");
    EXPECT_EQ(RaisedMessage([&] { StatQQPlot(c, r, x, y, l, false, false); }), "StatQQPlot: (XData.Complex) or YData.Complex");
    EXPECT_EQ(RaisedMessage([&] { StatQQPlot(r, two, x, y, l, false, false); }), "StatQQPlot: (XData.Length <> YData.Length");
    EXPECT_EQ(RaisedMessage([&] { StatQQPlot(empty, empty, x, y, l, false, false); }), "StatQQPlot: XData.Length < 1");
    EXPECT_EQ(RaisedMessage([&] { StatWeibullPlot(c, x, y, l, false); }), "StatWeibullPlot: (Data.Complex)");
    EXPECT_EQ(RaisedMessage([&] { StatWeibullPlot(empty, x, y, l, false); }), "StatWeibullPlot: Data.Length < 1");
}

TEST(StatQQPlot, IdenticalSamplesGiveSlopeOneAndOutputsMayAliasInputs) {
    TVec a, b, x, y;
    a.SetIt(false, {5, 1, 3, 2, 4});
    b.Copy(a);
    TSlopeLine l;
    StatQQPlot(a, b, x, y, l, false, false);
    EXPECT_NEAR((l.Y2 - l.Y1) / (l.X2 - l.X1), 1, 1e-12);
    EXPECT_NEAR(l.Y1, 1, 1e-12);
    // YOut is the X input: it is read before it is written.
    TVec xs, ys;
    xs.SetIt(false, {3, 1, 2});
    ys.SetIt(false, {30, 10, 20});
    TVec out;
    StatQQPlot(xs, ys, out, xs, l, false, false);
    EXPECT_EQ(out.Values()[0], 1);
    EXPECT_EQ(xs.Values()[0], 10);
}

TEST(StatWeibullPlot, TransformedPositionsAndALineStraightInLogX) {
    TVec data, x, y;
    data.SetIt(false, {2, 8, 1, 4, 16});
    double x1, x2, y1, y2;
    StatWeibullPlot(data, x, y, x1, x2, y1, y2, false);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(y.Values()[i], std::log(std::log(1 / (1 - (i + 0.5) / 5))), 1e-12);
    const double lx1 = std::log(Percentile(x, 0.25)), qy1 = Percentile(y, 0.25);
    const double slope = (y2 - y1) / (std::log(x2) - std::log(x1));
    EXPECT_NEAR(y1 + (lx1 - std::log(x1)) * slope, qy1, 1e-12);
    // Data that is not positive: NaN logarithms, no error.
    data.SetIt(false, {-1, 0, 2});
    EXPECT_NO_THROW(StatWeibullPlot(data, x, y, x1, x2, y1, y2, false));
    EXPECT_TRUE(std::isnan(y1) || std::isinf(y1));
}

// ================================================================== TStatSpecialSeries

TEST(StatSpecialSeries, ReferenceLinePassesThroughTheQuartilePoint) {
    TChart chart;
    chart.SetColor(clWhite);
    chart.Legend().SetVisible(false);
    chart.LeftAxis().Grid().SetVisible(false);
    chart.BottomAxis().Grid().SetVisible(false);
    auto& s = chart.NewSeries<TStatSpecialSeries>();
    s.SetSeriesColor(clBlue);
    s.SlopePen().SetColor(clRed);
    s.SlopePen().SetStyle(psSolid);
    s.SlopePen().SetWidth(2);
    s.Pointer().SetVisible(false);
    TVec data, x, y;
    data.SetIt(false, {3.2, 3.6, 3.4, 3.5, 3.3, 3.9, 3.45, 3.55, 3.1, 3.7, 3.48});
    StatNormalPlot(data, x, y, s.SlopeLine, false);
    DrawValues(x, y, s);
    QImage img = RenderChart(chart, 500, 400);
    const double xm = (Percentile(x, 0.25) + Percentile(x, 0.75)) / 2, ym = (Percentile(y, 0.25) + Percentile(y, 0.75)) / 2;
    const int px = chart.BottomAxis().CalcPosValue(xm), py = chart.LeftAxis().CalcPosValue(ym);
    EXPECT_GT(CountNot(img, px - 1, py - 1, px + 1, py + 1, White, 10), 0);
    int red = 0;
    for (int dy = -2; dy <= 2; ++dy) red += CountInRow(img, py + dy, px - 2, px + 2, Red);
    EXPECT_GT(red, 2);
    // Hidden pen: the points only.
    s.SlopePen().SetVisible(false);
    img = RenderChart(chart, 500, 400);
    red = 0;
    for (int y0 = 0; y0 < img.height(); ++y0) red += CountInRow(img, y0, 0, img.width() - 1, Red);
    EXPECT_EQ(red, 0);
}

TEST(StatSpecialSeries, DefaultsColourAndSamplePreview) {
    TStatSpecialSeries s;
    EXPECT_EQ(s.SlopePen().Style(), psDot);
    EXPECT_EQ(s.SlopeLine.X1, 0);
    s.SetSeriesColor(clYellow);
    EXPECT_EQ(s.SlopePen().Color(), clYellow);
    s.FillSampleValues(25);
    EXPECT_EQ(s.SlopeLine.X1, 0);
    EXPECT_EQ(s.SlopeLine.X2, 25);
    EXPECT_EQ(s.SlopeLine.Y1, s.YValues().MinValue());
    EXPECT_EQ(s.SlopeLine.Y2, s.YValues().MaxValue());
}

TEST(StatSeriesGallery, BothSeriesAreOnTheStatisticsPageSpecialPlotFirst) {
    int special = -1, qc = -1, i = 0;
    for (const auto& e : SeriesGallery()) {
        if (e.ClassName == "TStatSpecialSeries") {
            special = i;
            EXPECT_EQ(e.Description, "Special Plot");
            EXPECT_EQ(e.Page, "Tesmora Statistics");
        }
        if (e.ClassName == "TQCSeries") {
            qc = i;
            EXPECT_EQ(e.Description, "Quality Control Chart");
            EXPECT_EQ(e.Page, "Tesmora Statistics");
            EXPECT_EQ(e.NumGallerySamples, 1);
            EXPECT_EQ(e.Create()->ClassName(), "TQCSeries");
        }
        ++i;
    }
    ASSERT_GE(special, 0);
    ASSERT_GE(qc, 0);
    EXPECT_LT(special, qc);
}

}  // namespace
}  // namespace Tesmora

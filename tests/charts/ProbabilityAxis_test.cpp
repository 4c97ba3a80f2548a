// Probability axes: ticks far in the tails must not read "0" or "1".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ChartTestSupport.h"
#include <tesmora/Exception.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/StatAxisLabelTool.h>
#include <tesmora/StatSeries.h>

namespace Tesmora {
namespace {

TEST(ProbabilityAxis, TailTicksKeepTheirDistanceFromZeroAndOne) {
    struct TCase {
        TStatSeriesType Type;
        double Tick;  // transformed value: z, or ln(ln(1/(1 - p)))
        const char* Expected;
    };
    // Φ(±5) = 2.87e-7 | 1 - 2.87e-7, Φ(±4) = 3.17e-5 | 0.9999683, Φ(3) = 0.99865;
    // Weibull p = 1 - exp(-exp(v)): v = -8 gives 3.35e-4, v = 2 gives 0.999382.
    const TCase Cases[] = {
        {stNormalSeries, -5, "2.9E-07"},  {stNormalSeries, -4, "3.2E-05"},   {stNormalSeries, -3, "0.0013"},
        {stNormalSeries, -2, "0.023"},    {stNormalSeries, 0, "0.5"},        {stNormalSeries, 1, "0.841"},
        {stNormalSeries, 3, "0.9987"},    {stNormalSeries, 4, "0.999968"},   {stNormalSeries, 5, "0.99999971"},
        {stWeibullSeries, -8, "3.4E-04"}, {stWeibullSeries, -4, "0.018"},    {stWeibullSeries, 0, "0.632"},
        {stWeibullSeries, 1, "0.934"},    {stWeibullSeries, 2, "0.99938"},   {stQQSeries, 4, "4"},
        {stQQSeries, -1234.5, "-1,234.5"},
        // Ticks of a deep zoom: the axis writes 5E-04 and 0.25 under the probability pattern
        // before the tool reads them back; Φ(0.0005) = 0.5002, Φ(0.25) = 0.5987.
        {stNormalSeries, 0.0005, "0.5"},  {stNormalSeries, 0.25, "0.599"},
        {stWeibullSeries, 0.25, "0.723"},
    };
    for (const TCase& Case : Cases) {
        TChart Chart;
        AddProbabilityAxisLabels(Chart, Chart.LeftAxis(), Case.Type);
        EXPECT_EQ(Chart.LeftAxis().LabelText(Case.Tick), Case.Expected) << "type " << Case.Type << ", tick " << Case.Tick;
    }
}

TEST(ProbabilityAxis, OnlyProbabilityPlotsGetTheProbabilityPattern) {
    for (TStatSeriesType Type : {stNormalSeries, stWeibullSeries, stQQSeries}) {
        TChart Chart;
        const std::string Before = Chart.RightAxis().AxisValuesFormat();
        TStatAxisLabelTool& Tool = AddProbabilityAxisLabels(Chart, Chart.RightAxis(), Type);
        EXPECT_EQ(Tool.Axis(), &Chart.RightAxis());
        EXPECT_EQ(Tool.StatSeriesType(), Type);
        EXPECT_EQ(Chart.ToolCount(), 1);
        EXPECT_EQ(Chart.RightAxis().AxisValuesFormat(), Type == stQQSeries ? Before : std::string(ProbabilityFormat));
        EXPECT_EQ(Chart.LeftAxis().AxisValuesFormat(), Before);  // other axes untouched
    }
    TChart Chart, Other;
    EXPECT_THROW(AddProbabilityAxisLabels(Chart, Other.LeftAxis(), stNormalSeries), Exception);
    EXPECT_EQ(Chart.ToolCount(), 0);
}

// A normal plot of 10^5 points spans z = ±4.4: the drawn left-axis labels at the extreme ticks
// name their tail probabilities, and every label is a probability strictly inside (0, 1).
TEST(ProbabilityAxis, LargeNormalPlotDrawsTailLabels) {
    RandSeed(20270103);
    TChart Chart;
    Chart.Legend().SetVisible(false);
    auto& Series = Chart.NewSeries<TStatSpecialSeries>();
    AddProbabilityAxisLabels(Chart, Chart.LeftAxis(), stNormalSeries);
    Chart.LeftAxis().SetIncrement(1);
    TVec Data, X, Y;
    Data.SetLength(100000);
    Data.RandGauss(0, 1);
    StatNormalPlot(Data, X, Y, Series.SlopeLine, false);
    DrawValues(X, Y, Series, false);

    const auto Texts = Testing::DrawnTexts(Chart, 420, 520);
    std::vector<std::string> Left;
    for (const auto& T : Texts)
        if (T.Angle == 0 && T.Left + T.Width <= Chart.ChartRect().Left) Left.push_back(T.Text);
    ASSERT_GE(Left.size(), 9u);
    for (const std::string& L : Left) {
        const double P = StrToVal(L);
        EXPECT_GT(P, 0) << L;
        EXPECT_LT(P, 1) << L;
    }
    for (const char* Tail : {"3.2E-05", "0.0013", "0.5", "0.9987", "0.999968"})
        EXPECT_NE(std::find(Left.begin(), Left.end(), Tail), Left.end()) << Tail;
}

}  // namespace
}  // namespace Tesmora

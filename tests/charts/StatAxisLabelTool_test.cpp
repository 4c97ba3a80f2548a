// The axis label tool: which labels it rewrites and into what.
#include <tesmora/StatAxisLabelTool.h>

#include <gtest/gtest.h>

#include <tesmora/ChartGallery.h>
#include <tesmora/ChartSeries.h>
#include <tesmora/Math387.h>
#include <tesmora/QtCanvas.h>

namespace Tesmora {
namespace {

struct TLabelFixture {
    TChart Chart;
    TStatAxisLabelTool* Tool;
    TLabelFixture() {
        Tool = &Chart.NewTool<TStatAxisLabelTool>();
        Tool->SetAxis(&Chart.LeftAxis());
        Chart.LeftAxis().SetAxisValuesFormat("0.000");
    }
    std::string Label(TChartAxis& Axis, std::string Text) {
        Chart.OnGetAxisLabel(Axis, nullptr, -1, Text);
        return Text;
    }
};

TEST(StatAxisLabelTool, RewritesLabelsOfItsVerticalAxisIntoProbabilities) {
    struct TCase {
        const char* Name;
        TStatSeriesType Type;
        std::string Input, Expected;
    };
    const TCase cases[] = {
        {"normal at 0", stNormalSeries, "0", "0.500"},
        {"normal at 1.96", stNormalSeries, "1.96", "0.975"},
        {"normal at -1", stNormalSeries, "-1", "0.159"},
        {"weibull at 0", stWeibullSeries, "0", "0.632"},
        {"weibull at -2", stWeibullSeries, "-2", "0.127"},
        {"thousands separator dropped", stNormalSeries, "1,234.5", "1.000"},
        {"custom text left alone", stNormalSeries, "median", "median"},
        {"qq labels untouched", stQQSeries, "0", "0"},
    };
    for (const TCase& c : cases) {
        TLabelFixture f;
        f.Tool->SetStatSeriesType(c.Type);
        EXPECT_EQ(f.Label(f.Chart.LeftAxis(), c.Input), c.Expected) << c.Name;
    }
}

TEST(StatAxisLabelTool, LeavesOtherAxesAndInactiveToolsAlone) {
    TLabelFixture f;
    EXPECT_EQ(f.Label(f.Chart.RightAxis(), "0"), "0");
    f.Tool->SetAxis(&f.Chart.BottomAxis());  // horizontal: never relabelled
    EXPECT_EQ(f.Label(f.Chart.BottomAxis(), "0"), "0");
    f.Tool->SetAxis(&f.Chart.LeftAxis());
    f.Tool->SetActive(false);
    EXPECT_EQ(f.Label(f.Chart.LeftAxis(), "0"), "0");
    f.Tool->SetActive(true);
    f.Tool->SetAxis(nullptr);
    EXPECT_EQ(f.Label(f.Chart.LeftAxis(), "0"), "0");
}

TEST(StatAxisLabelTool, ReadsLabelsWithTheDecimalComma) {
    TLabelFixture f;
    SetDecimalSeparator(',');
    const std::string out = f.Label(f.Chart.LeftAxis(), "1.234,5");
    const std::string zero = f.Label(f.Chart.LeftAxis(), "0");
    SetDecimalSeparator('.');
    EXPECT_EQ(out, "1,000");
    EXPECT_EQ(zero, "0,500");
}

TEST(StatAxisLabelTool, ReplacesTheChartsHandlerAndOutlivesNothing) {
    TChart chart;
    bool old = false;
    chart.OnGetAxisLabel = [&](TChartAxis&, TChartSeries*, int, std::string&) { old = true; };
    auto tool = std::make_unique<TStatAxisLabelTool>();
    tool->SetParentChart(&chart);  // joining a chart takes its label event
    std::string text = "0";
    chart.OnGetAxisLabel(chart.LeftAxis(), nullptr, -1, text);
    EXPECT_FALSE(old);
    // The tool is gone; the chart's event stays pointed at it but does nothing.
    tool.reset();
    text = "0";
    chart.OnGetAxisLabel(chart.LeftAxis(), nullptr, -1, text);
    EXPECT_EQ(text, "0");
}

TEST(StatAxisLabelTool, DrawnLabelsReadAsProbabilitiesAndTheGalleryKnowsTheTool) {
    TChart chart;
    auto& s = chart.NewSeries<TPointSeries>();
    s.AddXY(0, -2);
    s.AddXY(1, 2);
    chart.LeftAxis().SetIncrement(1);
    chart.LeftAxis().SetAxisValuesFormat("0.00");
    auto& tool = chart.NewTool<TStatAxisLabelTool>();
    tool.SetAxis(&chart.LeftAxis());
    RenderChart(chart, 300, 300);
    EXPECT_EQ(chart.LeftAxis().LabelText(0), "0.50");
    EXPECT_EQ(chart.BottomAxis().LabelText(0), "0");
    EXPECT_EQ(tool.Description(), "Stat axis label");
    EXPECT_EQ(tool.EditorClassName(), "TStatAxisEditor");
    bool found = false;
    for (const auto& e : ToolGallery())
        if (e.ClassName == "TStatAxisLabelTool") found = e.Description == "Stat axis label";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace Tesmora

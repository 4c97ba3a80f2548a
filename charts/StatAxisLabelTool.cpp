// Axis label tool: the label handler and the tool's registration in the tool gallery.
#include <tesmora/StatAxisLabelTool.h>

#include <cmath>

#include <tesmora/ChartGallery.h>
#include <tesmora/Exception.h>
#include <tesmora/Math387.h>
#include <tesmora/NumberFormat.h>
#include <tesmora/Probabilities.h>

namespace Tesmora {

TStatAxisLabelTool::TStatAxisLabelTool() = default;

TStatAxisLabelTool::~TStatAxisLabelTool() { *FAlive = false; }

void TStatAxisLabelTool::SetStatSeriesType(TStatSeriesType Value) {
    FStatSeriesType = Value;
    if (ParentChart()) ParentChart()->Invalidate();
}

void TStatAxisLabelTool::SetParentChart(TChart* Chart) {
    TChartAxisTool::SetParentChart(Chart);
    if (!Chart) return;
    std::weak_ptr<bool> alive = FAlive;
    Chart->OnGetAxisLabel = [this, alive](TChartAxis& Sender, TChartSeries* Series, int ValueIndex, std::string& Text) {
        const auto flag = alive.lock();
        if (flag && *flag) GetAxisLabel(Sender, Series, ValueIndex, Text);
    };
}

void TStatAxisLabelTool::GetAxisLabel(TChartAxis& Sender, TChartSeries*, int, std::string& LabelText) {
    if (!Active() || Axis() == nullptr || &Sender != Axis() || Sender.Horizontal() || FStatSeriesType == stQQSeries)
        return;
    // The label was written with the toolkit's separators: drop the thousands separator, then
    // read it with the decimal separator.
    const char thousands = DecimalSeparator() == ',' ? '.' : ',';
    std::string copy;
    copy.reserve(LabelText.size());
    for (char c : LabelText)
        if (c != thousands) copy += c;
    double v;
    try {
        v = StrToVal(copy);
    } catch (const Exception&) {
        return;  // not a number (a custom text): leave it
    }
    const double p = FStatSeriesType == stNormalSeries ? NormalCDF(v, 0, 1) : 1 - 1 / std::exp(std::exp(v));
    LabelText = FormatFloat(Sender.AxisValuesFormat(), p);
}

TStatAxisLabelTool& AddProbabilityAxisLabels(TChart& Chart, TChartAxis& Axis, TStatSeriesType Type) {
    // A tool keeps a pointer to its axis: another chart's axis would dangle once that chart goes.
    if (Chart.AxisIndex(&Axis) < 0) ERaise("AddProbabilityAxisLabels: Axis is not the chart's");
    auto& Tool = Chart.NewTool<TStatAxisLabelTool>();
    Tool.SetAxis(&Axis);
    Tool.SetStatSeriesType(Type);
    if (Type != stQQSeries) Axis.SetAxisValuesFormat(ProbabilityFormat);
    return Tool;
}

namespace {

struct TStatAxisLabelToolRegistration {
    TStatAxisLabelToolRegistration() {
        RegisterTool({"TStatAxisLabelTool", "Stat axis label", [] { return std::unique_ptr<TChartTool>(new TStatAxisLabelTool); }});
    }
    ~TStatAxisLabelToolRegistration() { UnregisterTool("TStatAxisLabelTool"); }
};
const TStatAxisLabelToolRegistration Registration;

}  // namespace

}  // namespace Tesmora

// StatAxisLabelTool: relabels a vertical axis of a probability plot in probabilities. The tick
// positions stay where the axis put them; only their texts change, from the transformed value v
// to the probability it stands for: Φ(v) on a normal plot, 1 − 1/exp(exp(v)) on a Weibull plot.
#pragma once

#include <memory>
#include <string>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The kind of probability plot an axis is labelled for.
enum TStatSeriesType { stNormalSeries, stWeibullSeries, stQQSeries };

/// Labels an axis of a probability plot with probabilities instead of its quantile values.
class TStatAxisLabelTool : public TChartAxisTool {
public:
    TStatAxisLabelTool();
    ~TStatAxisLabelTool() override;
    TStatSeriesType StatSeriesType() const { return FStatSeriesType; }
    void SetStatSeriesType(TStatSeriesType Value);
    /// Joining a chart points the chart's axis-label event at this tool, replacing any handler.
    ///@{
    void SetParentChart(TChart* Chart) override;
    std::string Description() const override { return "Stat axis label"; }
    std::string EditorClassName() const override { return "TStatAxisEditor"; }
    std::string ClassName() const override { return "TStatAxisLabelTool"; }
    ///@}

    /// The chart's axis-label event handler.
    void GetAxisLabel(TChartAxis& Sender, TChartSeries* Series, int ValueIndex, std::string& LabelText);

private:
    TStatSeriesType FStatSeriesType = stNormalSeries;
    /// Shared with the handler installed in the chart: the handler does nothing once the tool is
    /// gone, so a chart that outlives its tool never calls into freed memory.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// Puts a label tool for plots of Type on Axis of Chart and, for a normal or Weibull plot, gives
/// the axis the probability pattern (ProbabilityFormat): the tool writes its probabilities with
/// the axis' own pattern, and a plain pattern rounds the ticks far in the tails to "0" and "1"
/// (a normal plot of 10^7 points reaches z = ±5). A Q-Q plot's axis keeps its pattern, since its
/// labels stay in data units. Every probability plot (the demo's pages, the gallery, the
/// wizards' residual plots) labels its axis through this one call.
TStatAxisLabelTool& AddProbabilityAxisLabels(TChart& Chart, TChartAxis& Axis, TStatSeriesType Type);

}  // namespace Tesmora

TESMORA_EXPORT_END

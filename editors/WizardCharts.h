// The wizards' charts, drawn into any chart model: the wizard's own chart widget or a chart an
// export draws to PNG or SVG.
//
// Each routine first removes every series of the chart, then sets the titles and axes and adds
// the chart's series, filled through DrawValues. Numbers follow the wizards' charts:
//   PCA   3 "Box plot"    one box series per data column (sorted values) at position j
//         4 "Scree plot"  bars of TotalVarPct and the line of their cumulative sum
//   MLR   3 "Histogram of residuals"             10 centred bins of the residuals
//         4 "Residuals normal probability plot"  points and the quartile line
//         5 "Residuals Serial Correlation"        (e[i], e[i + 1])
//         6 "Residuals versus predicted values"   (YCalc[i], e[i])
// Other numbers raise "<Routine>: no chart <n>". Errors of the routines called propagate.
#pragma once

#include "Chart.h"

namespace Tesmora {

class TMtxPCA;
class TMtxMulLinReg;

inline constexpr int PCAFirstChart = 3;
inline constexpr int PCALastChart = 4;
inline constexpr int MulLinRegFirstChart = 3;
inline constexpr int MulLinRegLastChart = 6;

// The chart's look the wizards give it: silver panel, flat.
void SetupWizardChart(TChart& Chart, bool LegendVisible);

void DrawPCAChart(TChart& Chart, const TMtxPCA& PCA, int ChartNumber);
void DrawMulLinRegChart(TChart& Chart, const TMtxMulLinReg& Reg, int ChartNumber);

// The file stem of a chart ("pca_box_plot", "mlr_residuals_histogram", ...), for exports.
const char* PCAChartName(int ChartNumber);
const char* MulLinRegChartName(int ChartNumber);

}  // namespace Tesmora

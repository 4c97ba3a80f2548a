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

#include <string>
#include <vector>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

class TMtxPCA;
class TMtxMulLinReg;

/// The first chart number of the PCA wizard.
inline constexpr int PCAFirstChart = 3;
/// The last chart number of the PCA wizard.
inline constexpr int PCALastChart = 4;
/// The first chart number of the regression wizard.
inline constexpr int MulLinRegFirstChart = 3;
/// The last chart number of the regression wizard.
inline constexpr int MulLinRegLastChart = 6;

/// The chart's look the wizards give it: silver panel, flat.
void SetupWizardChart(TChart& Chart, bool LegendVisible);

/// Draws chart ChartNumber of a computed PCA as the wizard draws it.
void DrawPCAChart(TChart& Chart, const TMtxPCA& PCA, int ChartNumber);
/// Draws chart ChartNumber of a computed regression as the wizard draws it.
void DrawMulLinRegChart(TChart& Chart, const TMtxMulLinReg& Reg, int ChartNumber);

/// Every chart of a computed component as \<Folder\>/\<stem\>.png and \<stem\>.svg at Width x Height
/// pixels, drawn as the wizard draws it; returns the stems in chart order. An empty Folder is the
/// current directory. Raises "\<Routine\>: cannot write \<file\>" when a file cannot be written (a full
/// disk included) and "\<Routine\>: (Width<=0) or (Height<=0)" for an empty size, before writing.
///@{
std::vector<std::string> ExportPCACharts(const TMtxPCA& PCA, const std::string& Folder, int Width = 640, int Height = 400);
std::vector<std::string> ExportMulLinRegCharts(const TMtxMulLinReg& Reg, const std::string& Folder, int Width = 640,
                                               int Height = 400);
///@}

/// The file stem of a chart ("pca_box_plot", "mlr_residuals_histogram", ...), for exports.
///@{
const char* PCAChartName(int ChartNumber);
const char* MulLinRegChartName(int ChartNumber);
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END

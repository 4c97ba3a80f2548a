// The wizards' charts.
#include <tesmora/WizardCharts.h>

#include <tesmora/ChartSeries.h>
#include <tesmora/Math387.h>
#include <tesmora/MtxPCA.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/PellaroTee.h>
#include <tesmora/QtCanvas.h>
#include <tesmora/StatSeries.h>
#include <tesmora/Statistics.h>

namespace Tesmora {

namespace {

// Draws the charts of a PCA or a regression into a chart model and writes them out as pairs of PNG
// and SVG files. Both drawing routines begin each chart with Titles, which empties the chart and
// puts both axes back to automatic, so a fixed axis range has to be set after it and one chart
// object can be drawn again with another number. ExportCharts gives each number of its range a new
// chart, applies the wizard look, runs the drawing routine it was handed and saves under the stem
// from the name function. A new chart number therefore needs its case, its stem and the range
// constant changed together.
void Titles(TChart& Chart, const char* Title, const char* Left, const char* Bottom) {
    Chart.FreeAllSeries();
    Chart.Title().SetText(Title);
    Chart.LeftAxis().SetTitle(Left);
    Chart.BottomAxis().SetTitle(Bottom);
    Chart.LeftAxis().SetAutomatic(true);
    Chart.BottomAxis().SetAutomatic(true);
}

// Call after Titles: its FreeAllSeries would remove the series this reference points to.
TPointSeries& CirclePoints(TChart& Chart) {
    auto& S = Chart.NewSeries<TPointSeries>();
    S.Pointer().SetStyle(psCircle);
    S.SetSeriesColor(clBlue);
    return S;
}

}  // namespace

void SetupWizardChart(TChart& Chart, bool LegendVisible) {
    Chart.SetColor(clSilver);
    Chart.SetView3D(false);
    Chart.Legend().SetVisible(LegendVisible);
}

void DrawPCAChart(TChart& Chart, const TMtxPCA& PCA, int ChartNumber) {
    switch (ChartNumber) {
        case 3: {
            Titles(Chart, "Box plot", "Values", "Group (Column)");
            const TMtx& Data = PCA.Data();
            TVecTemp Col;
            for (int j = 0; j < Data.Cols(); ++j) {
                auto& S = Chart.NewSeries<TBoxSeries>();
                S.SetTitle("Column" + std::to_string(j));
                S.SetPosition(j);
                S.SetBoxColor(clYellow);
                S.SetSeriesColor(clRed);
                Col->GetCol(Data, j);
                // Col holds a copy of column j, so sorting it leaves the order of PCA.Data()
                // untouched.
                Col->SortAscend();
                DrawValues(*Col, S);
            }
            break;
        }
        case 4: {
            Titles(Chart, "Scree plot", "Percentage", "Eigenvalue");
            // Replaces the automatic range set by Titles; the cumulative line ends at 100 percent,
            // just under the top of the axis.
            Chart.LeftAxis().SetMinMax(0, 101);
            auto& Bars = Chart.NewSeries<TBarSeries>();
            Bars.SetTitle("Eigenvalue");
            DrawValues(PCA.TotalVarPct(), Bars);
            auto& Line = Chart.NewSeries<TLineSeries>();
            Line.SetTitle("Cumulative value");
            Line.LinePen().SetWidth(2);
            TVecTemp Cum;
            CumulativeSum(PCA.TotalVarPct(), *Cum);
            DrawValues(*Cum, Line);
            break;
        }
        default: ERaise("DrawPCAChart: no chart " + std::to_string(ChartNumber));
    }
}

void DrawMulLinRegChart(TChart& Chart, const TMtxMulLinReg& Reg, int ChartNumber) {
    const TRegResultClass& R = *Reg.RegressResult();
    const TVec& E = R.Residuals();
    switch (ChartNumber) {
        case 3: {
            Titles(Chart, "Histogram of residuals", "Count", "Residuals");
            // Only the lower end is fixed, so the bars stand on zero while the top still follows
            // the highest count.
            Chart.LeftAxis().SetAutomaticMinimum(false);
            Chart.LeftAxis().SetMinimum(0);
            auto& S = Chart.NewSeries<THistogramSeries>();
            S.SetSeriesColor(clBlue);
            S.LinePen().SetVisible(true);
            TVecTemp Counts, Bins;
            Histogram(E, 10, *Counts, *Bins, true);
            // The bins are the x values and the counts the heights, the reverse of the order in
            // which Histogram takes them.
            DrawValues(*Bins, *Counts, S);
            break;
        }
        case 4: {
            Titles(Chart, "Residuals normal probability plot", "Expected normals", "Residuals");
            auto& S = Chart.NewSeries<TStatSpecialSeries>();
            S.Pointer().SetStyle(psCircle);
            S.SetSeriesColor(clBlue);
            TVecTemp X, Y;
            // Fills the points and also the SlopeLine of the series, so the series has to exist
            // before this call.
            StatNormalPlot(E, *X, *Y, S.SlopeLine, false);
            DrawValues(*X, *Y, S);
            break;
        }
        case 5: {
            Titles(Chart, "Residuals Serial Correlation", "Residuals", "Residuals Lagged Once");
            auto& S = CirclePoints(Chart);
            TVecTemp X, Y;
            const int n = E.Length();
            // A pair needs two neighbouring residuals: n = 4 gives three pairs, while n = 0 or 1
            // empties both vectors and draws no points.
            if (n >= 2) {
                X->Size(n - 1, false);
                Y->Size(n - 1, false);
                X->Copy(E, 0, 0, n - 1);
                // The second argument is the start in the source: Y begins one residual later than
                // X, so point i is (e[i], e[i + 1]).
                Y->Copy(E, 1, 0, n - 1);
            } else {
                X->Size(0, false);
                Y->Size(0, false);
            }
            DrawValues(*X, *Y, S);
            break;
        }
        case 6: {
            Titles(Chart, "Residuals versus predicted values", "Residuals", "Predicted");
            auto& S = CirclePoints(Chart);
            DrawValues(R.YCalc(), E, S);
            break;
        }
        default: ERaise("DrawMulLinRegChart: no chart " + std::to_string(ChartNumber));
    }
}

namespace {

template <class TDraw>
std::vector<std::string> ExportCharts(const char* Routine, int First, int Last, const char* (*Name)(int), bool Legend,
                                      TDraw Draw, const std::string& Folder, int Width, int Height) {
    // Checked before the loop, so a bad size leaves no file behind.
    if (Width <= 0 || Height <= 0) ERaise(std::string(Routine) + ": (Width<=0) or (Height<=0)");
    std::vector<std::string> Stems;
    for (int n = First; n <= Last; ++n) {
        TChart Chart;
        SetupWizardChart(Chart, Legend);
        Draw(Chart, n);
        // An empty folder is the current directory, not the root.
        const std::string Base = Folder.empty() ? std::string(Name(n)) : Folder + "/" + Name(n);
        // A failure ends the whole export; files already written for earlier charts stay in the
        // folder.
        if (!SaveChartToPNG(Chart, Base + ".png", Width, Height)) ERaise(std::string(Routine) + ": cannot write " + Base + ".png");
        if (!SaveChartToSVG(Chart, Base + ".svg", Width, Height)) ERaise(std::string(Routine) + ": cannot write " + Base + ".svg");
        // Reached only when both files of the chart were written.
        Stems.push_back(Name(n));
    }
    return Stems;
}

}  // namespace

std::vector<std::string> ExportPCACharts(const TMtxPCA& PCA, const std::string& Folder, int Width, int Height) {
    return ExportCharts("ExportPCACharts", PCAFirstChart, PCALastChart, PCAChartName, true,
                        [&](TChart& C, int n) { DrawPCAChart(C, PCA, n); }, Folder, Width, Height);
}

std::vector<std::string> ExportMulLinRegCharts(const TMtxMulLinReg& Reg, const std::string& Folder, int Width, int Height) {
    return ExportCharts("ExportMulLinRegCharts", MulLinRegFirstChart, MulLinRegLastChart, MulLinRegChartName, false,
                        [&](TChart& C, int n) { DrawMulLinRegChart(C, Reg, n); }, Folder, Width, Height);
}

const char* PCAChartName(int ChartNumber) {
    switch (ChartNumber) {
        case 3: return "pca_box_plot";
        case 4: return "pca_scree_plot";
        // Unlike the drawing routine, an unknown number gets a general stem here and raises
        // nothing.
        default: return "pca_chart";
    }
}

const char* MulLinRegChartName(int ChartNumber) {
    switch (ChartNumber) {
        case 3: return "mlr_residuals_histogram";
        case 4: return "mlr_normal_probability_plot";
        case 5: return "mlr_serial_correlation";
        case 6: return "mlr_residuals_vs_predicted";
        default: return "mlr_chart";
    }
}

}  // namespace Tesmora

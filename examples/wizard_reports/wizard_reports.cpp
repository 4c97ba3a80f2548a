// wizard_reports: the two analyses of the wizards, run without a window, written as what a user
// would attach to an e-mail: report.html (both reports with their charts), report.txt (the same
// lines as plain text) and a PNG and an SVG of every chart.
//
//   wizard_reports <folder> <Longley.dat>
//
// The regression is NIST's Longley problem: employment on six economic series, a classic test of
// least squares because the regressors are nearly collinear. The principal components are those
// of the same six series (correlation mode): their collinearity shows as one component carrying
// most of the variance. The report builders are the functions the wizards call, so the numbers
// are the ones the windows show. It runs without a screen (the offscreen platform is chosen
// unless QT_QPA_PLATFORM names one).
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <string>

#include "Chart.h"
#include "MtxPCA.h"
#include "MtxRegression.h"
#include "QtCanvas.h"
#include "StRD.h"
#include "WizardCharts.h"
#include "WizardReports.h"

using namespace Tesmora;

namespace {

constexpr int ChartWidth = 640;
constexpr int ChartHeight = 400;

bool WriteFile(const std::string& Name, const std::string& Text) {
    std::ofstream Out(Name, std::ios::binary);
    Out << Text;
    return static_cast<bool>(Out);
}

// Draws chart Number with Draw, saves it as PNG and SVG, and returns the <img> of the PNG.
template <class TDraw>
std::string SaveChart(const std::string& Folder, const char* Stem, TDraw Draw, bool Legend, int& Failures) {
    TChart Chart;
    SetupWizardChart(Chart, Legend);
    Draw(Chart);
    const std::string Base = Folder + "/" + Stem;
    if (!SaveChartToPNG(Chart, Base + ".png", ChartWidth, ChartHeight) ||
        !SaveChartToSVG(Chart, Base + ".svg", ChartWidth, ChartHeight)) {
        std::fprintf(stderr, "wizard_reports: cannot write %s\n", Base.c_str());
        ++Failures;
    }
    const std::string Title = Chart.Title().Text().empty() ? Stem : Chart.Title().Text()[0];
    return "<img src=\"" + std::string(Stem) + ".png\" alt=\"" + HtmlEscape(Title) + "\" width=\"" +
           std::to_string(ChartWidth) + "\" height=\"" + std::to_string(ChartHeight) + "\">\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wizard_reports <folder> <Longley.dat>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const std::string Folder = argv[1];
    int Failures = 0;
    try {
        QDir().mkpath(QString::fromStdString(Folder));

        // The data: y in the first column, x1 ... x6 after it.
        const TStRD Longley = ReadStRD(argv[2]);
        const int n = static_cast<int>(Longley.Data.size());
        TMtx X;
        TVec Y;
        X.Size(n, 6, false);
        Y.Size(n, false);
        for (int i = 0; i < n; ++i) {
            const auto& Row = Longley.Data[static_cast<std::size_t>(i)];
            Y.Values()[i] = Row.at(0);
            for (int j = 0; j < 6; ++j) X.Values(i)[j] = Row.at(static_cast<std::size_t>(j) + 1);
        }

        // The regression, as the regression wizard runs it.
        TMtxMulLinReg Reg;
        Reg.SetA(X);
        Reg.SetY(Y);
        Reg.Recalc();
        TMulLinRegReportOptions RegOptions;
        const TWizardReport RegReport = MulLinRegReport(Reg, RegOptions);

        // The principal components of the regressors, as the PCA wizard runs them.
        TMtxPCA PCA;
        PCA.SetData(X);
        PCA.SetPCAMode(PCACorrMat);
        PCA.Recalc();
        TPCAReportOptions PCAOptions;
        const TWizardReport PCAReportLines = PCAReport(PCA, PCAOptions);

        std::string Body = ReportHtmlBody(RegReport);
        for (int c = MulLinRegFirstChart; c <= MulLinRegLastChart; ++c)
            Body += SaveChart(Folder, MulLinRegChartName(c), [&](TChart& C) { DrawMulLinRegChart(C, Reg, c); }, false,
                              Failures);
        Body += ReportHtmlBody(PCAReportLines);
        for (int c = PCAFirstChart; c <= PCALastChart; ++c)
            Body += SaveChart(Folder, PCAChartName(c), [&](TChart& C) { DrawPCAChart(C, PCA, c); }, true, Failures);

        if (!WriteFile(Folder + "/report.html", HtmlPage("Longley: regression and principal components", Body)) ||
            !WriteFile(Folder + "/report.txt", ReportToText(RegReport) + "\n" + ReportToText(PCAReportLines))) {
            std::fprintf(stderr, "wizard_reports: cannot write the reports into %s\n", Folder.c_str());
            ++Failures;
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "wizard_reports: %s\n", E.what());
        return 1;
    }
    if (Failures == 0) std::printf("wizard_reports: report.html, report.txt and the charts written to %s\n", Folder.c_str());
    return Failures == 0 ? 0 : 1;
}

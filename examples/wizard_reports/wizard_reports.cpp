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
#include <vector>

#include <tesmora/MtxPCA.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/StRD.h>
#include <tesmora/WizardCharts.h>
#include <tesmora/WizardReports.h>

using namespace Tesmora;

namespace {

constexpr int ChartWidth = 640;
constexpr int ChartHeight = 400;

bool WriteFile(const std::string& Name, const std::string& Text) {
    std::ofstream Out(Name, std::ios::binary);
    Out << Text;
    return static_cast<bool>(Out);
}

// The <img> elements of the charts written under the stems given.
std::string Images(const std::vector<std::string>& Stems) {
    std::string Out;
    for (const std::string& S : Stems)
        Out += "<img src=\"" + S + ".png\" alt=\"" + HtmlEscape(S) + "\" width=\"" + std::to_string(ChartWidth) +
               "\" height=\"" + std::to_string(ChartHeight) + "\">\n";
    return Out;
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

        // Each report followed by its charts, as PNG (shown by the page) and SVG.
        std::string Body = ReportHtmlBody(RegReport);
        Body += Images(ExportMulLinRegCharts(Reg, Folder, ChartWidth, ChartHeight));
        Body += ReportHtmlBody(PCAReportLines);
        Body += Images(ExportPCACharts(PCA, Folder, ChartWidth, ChartHeight));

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

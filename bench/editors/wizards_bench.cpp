// The wizards' reports on large data: 10^5 observations of 20 variables.
//
// PCAReport/100000x20: every section of the PCA report (descriptive statistics, correlation
// matrix and ln of its determinant, Bartlett's test, eigenvalues, components and the 2·10^6
// Z scores) built as report lines from a computed component. PCAReportDocument/100000x20: the
// same lines turned into the QTextDocument the wizard shows (one insertion per run of lines).
// PCAReportShown/100000x20: lines, document, and the document put into a shown rich-text
// control and painted once. MulLinRegReport/100000x20: the regression report (the 10^5
// residual lines among them) and its document. The target is well under a second for each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdint>

#include <tesmora/MtxPCA.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/ReportDocument.h>
#include <tesmora/WizardReports.h>

using namespace Tesmora;

namespace {

// Correlated columns from a fixed integer recurrence, so every run sees the same data.
TMtx Data(int Rows, int Cols) {
    TMtx M;
    M.Size(Rows, Cols, false);
    std::uint64_t s = 12345;
    auto U = [&] {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) * 0x1.0p-53;
    };
    for (int i = 0; i < Rows; ++i) {
        double Common = U();
        for (int j = 0; j < Cols; ++j) M.Values(i)[j] = (j + 1) * (U() + 0.5 * Common);
    }
    return M;
}

struct TPCAFixture {
    TMtxPCA PCA;
    TPCAFixture(int Rows, int Cols) {
        PCA.SetData(Data(Rows, Cols));
        PCA.Recalc();
    }
};

void BM_PCAReport(benchmark::State& State) {
    const TPCAFixture F(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    for (auto _ : State) {
        TWizardReport R = PCAReport(F.PCA, TPCAReportOptions());
        benchmark::DoNotOptimize(R.Lines.data());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

void BM_PCAReportDocument(benchmark::State& State) {
    const TPCAFixture F(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    for (auto _ : State) {
        const TWizardReport R = PCAReport(F.PCA, TPCAReportOptions());
        auto Doc = ReportDocument(R);
        benchmark::DoNotOptimize(Doc.get());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

void BM_PCAReportShown(benchmark::State& State) {
    const TPCAFixture F(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    QTextEdit View;
    View.setReadOnly(true);
    View.setLineWrapMode(QTextEdit::NoWrap);
    View.resize(640, 480);
    View.show();
    for (auto _ : State) {
        const TWizardReport R = PCAReport(F.PCA, TPCAReportOptions());
        auto Doc = ReportDocument(R, ReportFont(), &View);
        QTextDocument* Old = View.document();
        const bool Owned = Old->parent() == &View;
        View.setDocument(Doc.release());
        if (Owned) delete Old;
        View.repaint();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

void BM_MulLinRegReport(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    const int Cols = static_cast<int>(State.range(1));
    TMtxMulLinReg Reg;
    const TMtx X = Data(Rows, Cols + 1);
    TMtx A;
    A.Size(Rows, Cols, false);
    A.Copy(X, 0, 0, 0, 0, Rows, Cols);
    TVec Y;
    Y.GetCol(X, Cols);
    Reg.SetA(A);
    Reg.SetY(Y);
    Reg.Recalc();
    for (auto _ : State) {
        const TWizardReport R = MulLinRegReport(Reg, TMulLinRegReportOptions());
        auto Doc = ReportDocument(R);
        benchmark::DoNotOptimize(Doc.get());
    }
    State.SetItemsProcessed(State.iterations() * Rows * Cols);
}

}  // namespace

BENCHMARK(BM_PCAReport)->Name("PCAReport")->Args({100000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PCAReportDocument)->Name("PCAReportDocument")->Args({100000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PCAReportShown)->Name("PCAReportShown")->Args({100000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MulLinRegReport)->Name("MulLinRegReport")->Args({100000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

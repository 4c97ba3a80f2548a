// Editor windows: opening the matrix editor on a 1000 x 1000 matrix.
//
// ViewValues/1000x1000: a non-modal editor window is created on the matrix, fills its grid
// (10^6 cells formatted with the window's number format), is shown and painted once, then
// closed and freed. The target is well under a second: the grid is a model/view binding, so
// the cost is the formatting of the cells, not widgets.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <tesmora/PellaroEdit.h>

using namespace Tesmora;

namespace {

void BM_ViewValues(benchmark::State& State) {
    const int N = static_cast<int>(State.range(0));
    TMtx M;
    M.Size(N, N, false);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) M.Values(i)[j] = i - 0.001 * j;
    for (auto _ : State) {
        TPellaroEditForm* Form = ViewValues(M, "bench", false);
        QCoreApplication::processEvents();  // the first paint
        Form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<long long>(N) * N);
}

}  // namespace

BENCHMARK(BM_ViewValues)->Name("ViewValues")->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

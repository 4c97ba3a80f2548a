// Principal components (loadings, scores, eigenvalues) of 10^5 x 20 data, both modes.
// Peers (bench/peers/pca.py and .R): NumPy's centre (and scale) + SVD with the scores U·S, and R's
// prcomp (scale. = TRUE for the correlation mode).
#include <benchmark/benchmark.h>

#include <tesmora/Statistics.h>

namespace {

using namespace Tesmora;

void Run(benchmark::State& State, TPCAMode Mode) {
    const int rows = static_cast<int>(State.range(0));
    TVec v;
    v.Size(rows * 20);
    v.RandGauss(0, 1);
    TMtx x, pc, scores;
    x.ReshapeFromVec(v, rows);
    TVec eig;
    for (auto _ : State) {
        PCA(x, pc, scores, eig, nullptr, Mode);
        benchmark::DoNotOptimize(scores.Values1D());
    }
    State.SetItemsProcessed(State.iterations() * rows * 20);
}

void PCACov(benchmark::State& State) { Run(State, PCACovMat); }
void PCACorr(benchmark::State& State) { Run(State, PCACorrMat); }

}  // namespace

BENCHMARK(PCACov)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(PCACorr)->Arg(100'000)->Unit(benchmark::kMillisecond);

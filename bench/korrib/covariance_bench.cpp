// Covariance and correlation matrices of 10^5 x 20 data.
// Peers (bench/peers/covariance.py and .R): NumPy's cov/corrcoef (rowvar=False) and R's cov/cor.
#include <benchmark/benchmark.h>

#include <tesmora/Statistics.h>

namespace {

using namespace Tesmora;

void FillData(TMtx& X, int Rows, int Cols) {
    TVec v;
    v.Size(Rows * Cols);
    v.RandGauss(0, 1);
    X.ReshapeFromVec(v, Rows);
}

void CovarianceMtx(benchmark::State& State) {
    TMtx x, res;
    FillData(x, static_cast<int>(State.range(0)), 20);
    for (auto _ : State) {
        Covariance(x, res, false);
        benchmark::DoNotOptimize(res.Values1D());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * 20);
}

void CorrCoefMtx(benchmark::State& State) {
    TMtx x, res;
    FillData(x, static_cast<int>(State.range(0)), 20);
    for (auto _ : State) {
        CorrCoef(x, res);
        benchmark::DoNotOptimize(res.Values1D());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * 20);
}

}  // namespace

BENCHMARK(CovarianceMtx)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CorrCoefMtx)->Arg(100'000)->Unit(benchmark::kMillisecond);

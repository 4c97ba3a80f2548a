// Maximum-likelihood gamma fit of 10^5 values (shape 2.5, scale 2), Tol 1e-6.
// Peers (bench/peers/mle.py and .R): SciPy's gamma.fit with floc = 0; R's optim (Nelder-Mead) on
// the same negative log-likelihood from the same moment start values.
#include <benchmark/benchmark.h>

#include <tesmora/Statistics.h>

namespace {

using namespace Tesmora;

void GammaFitBench(benchmark::State& State) {
    TVec x;
    x.Size(static_cast<int>(State.range(0)), false);
    RandomGamma(2.5, 2, x);
    for (auto _ : State) {
        double a = 0, b = 0;
        GammaFit(x, a, b, 1000, 1e-6);
        benchmark::DoNotOptimize(a + b);
    }
}

}  // namespace

BENCHMARK(GammaFitBench)->Name("GammaFit")->Arg(100'000)->Unit(benchmark::kMillisecond);

// Random fills: a vector's uniform and Gaussian streams writing 10^6 and 10^7 doubles.
// Peers (bench/peers/random.py): NumPy's default_rng().random and standard_normal.
#include <benchmark/benchmark.h>

#include <tesmora/Pellaro.h>

namespace {

using Tesmora::TVec;

void RandUniform(benchmark::State& State) {
    TVec v;
    v.Size(static_cast<int>(State.range(0)));
    v.RandUniform(0, 1);
    for (auto _ : State) {
        v.RandUniform();
        benchmark::DoNotOptimize(v.Values());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.SetBytesProcessed(State.iterations() * State.range(0) * static_cast<std::int64_t>(sizeof(double)));
}

void RandGauss(benchmark::State& State) {
    TVec v;
    v.Size(static_cast<int>(State.range(0)));
    v.RandGauss(0, 1);
    for (auto _ : State) {
        v.RandGauss();
        benchmark::DoNotOptimize(v.Values());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.SetBytesProcessed(State.iterations() * State.range(0) * static_cast<std::int64_t>(sizeof(double)));
}

}  // namespace

BENCHMARK(RandUniform)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RandGauss)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

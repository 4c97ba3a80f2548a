// Elementwise arithmetic, transcendental functions, reductions, sorting and the pool.
// Peers (bench/peers/arith.py): NumPy's ufuncs with out=, sum/mean/std/min/max, the
// autocorrelation as lagged dot products, sort and argsort. The STREAM-like triad measures this
// machine's memory bandwidth, the ceiling for the memory-bound elementwise operations on 10^7
// doubles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include <tesmora/Pellaro.h>

namespace {

using Tesmora::TVec;

TVec RandomVec(std::int64_t n, double lo, double hi, std::uint64_t seed) {
    TVec v;
    v.Size(static_cast<int>(n), false);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    for (std::int64_t i = 0; i < n; ++i) v.Values()[i] = u(rng);
    return v;
}

// Bytes moved per call, reported as bytes/s and as a GB/s counter.
void SetTraffic(benchmark::State& State, std::int64_t bytesPerCall) {
    State.SetBytesProcessed(State.iterations() * bytesPerCall);
    State.counters["GB/s"] =
        benchmark::Counter(static_cast<double>(bytesPerCall) * static_cast<double>(State.iterations()) / 1e9,
                           benchmark::Counter::kIsRate);
}

// ------------------------------------------------------------------ memory-bound elementwise

void Triad(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec a = RandomVec(n, 0, 1, 1), b = RandomVec(n, 0, 1, 2), c = RandomVec(n, 0, 1, 3);
    double* __restrict pa = a.Values();
    const double* __restrict pb = b.Values();
    const double* __restrict pc = c.Values();
    const double s = 3.0;
    for (auto _ : State) {
        for (std::int64_t i = 0; i < n; ++i) pa[i] = pb[i] + s * pc[i];
        benchmark::ClobberMemory();
    }
    SetTraffic(State, 3 * 8 * n);
}

void VecAdd(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec a = RandomVec(n, 0, 1, 1), b = RandomVec(n, 0, 1, 2), c = RandomVec(n, 0, 1, 3);
    for (auto _ : State) {
        c.Add(a, b);
        benchmark::ClobberMemory();
    }
    SetTraffic(State, 3 * 8 * n);
}

void VecMul(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec a = RandomVec(n, 0, 1, 1), b = RandomVec(n, 0, 1, 2), c = RandomVec(n, 0, 1, 3);
    for (auto _ : State) {
        c.Mul(a, b);
        benchmark::ClobberMemory();
    }
    SetTraffic(State, 3 * 8 * n);
}

void VecScale(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec a = RandomVec(n, 0, 1, 1);
    double factor = 1.5;
    for (auto _ : State) {
        a.Scale(factor);
        factor = 1 / factor;  // keeps the values from drifting towards overflow
        benchmark::ClobberMemory();
    }
    SetTraffic(State, 2 * 8 * n);
}

void VecOffset(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec a = RandomVec(n, 0, 1, 1);
    double offset = 0.5;
    for (auto _ : State) {
        a.Offset(offset);
        offset = -offset;
        benchmark::ClobberMemory();
    }
    SetTraffic(State, 2 * 8 * n);
}

// ------------------------------------------------------------------ transcendental functions

// The in-place members get a fresh copy of the input before each call, outside the timing.
template <class Op>
void InPlace(benchmark::State& State, double lo, double hi, Op op) {
    const std::int64_t n = State.range(0);
    const TVec x = RandomVec(n, lo, hi, 4);
    TVec y;
    for (auto _ : State) {
        State.PauseTiming();
        y.Copy(x);
        State.ResumeTiming();
        op(y);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * n);
}

void VecSqrt(benchmark::State& State) {
    InPlace(State, 0, 100, [](TVec& v) { v.Sqrt(); });
}

void VecExp(benchmark::State& State) {
    InPlace(State, -50, 50, [](TVec& v) { v.Exp(); });
}

void VecPower(benchmark::State& State) {
    InPlace(State, 0.01, 100, [](TVec& v) { v.Power(2.7); });
}

void VecLn(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    const TVec x = RandomVec(n, 0.01, 100, 4);
    TVec y;
    y.Size(x);
    for (auto _ : State) {
        y.Ln(x);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * n);
}

// ------------------------------------------------------------------ reductions

template <class Op>
void Reduction(benchmark::State& State, Op op) {
    const std::int64_t n = State.range(0);
    const TVec x = RandomVec(n, -1, 1, 5);
    for (auto _ : State) benchmark::DoNotOptimize(op(x));
    SetTraffic(State, 8 * n);
}

void VecSum(benchmark::State& State) {
    Reduction(State, [](const TVec& v) { return v.Sum(); });
}
void VecMean(benchmark::State& State) {
    Reduction(State, [](const TVec& v) { return v.Mean(); });
}
void VecStdDev(benchmark::State& State) {
    Reduction(State, [](const TVec& v) { return v.StdDev(v.Mean()); });
}
void VecMin(benchmark::State& State) {
    Reduction(State, [](const TVec& v) { return v.Min(); });
}
void VecMax(benchmark::State& State) {
    Reduction(State, [](const TVec& v) { return v.Max(); });
}

// The first range(1) lags of the unscaled autocorrelation (2: the lag-1 coefficient, as the
// NIST certification takes it; 11: the regression report's serial correlation). 10^4 doubles
// stay in cache and show the arithmetic; 10^6 are read from memory.
void VecAutoCorrNormal(benchmark::State& State) {
    const std::int64_t n = State.range(0), lags = State.range(1);
    const TVec x = RandomVec(n, -1, 1, 6);
    TVec r;
    for (auto _ : State) {
        r.AutoCorrNormal(x, static_cast<int>(lags));
        benchmark::DoNotOptimize(r.Values());
    }
    SetTraffic(State, 8 * n * lags);
}

// ------------------------------------------------------------------ sorting and the pool

void VecSortAscend(benchmark::State& State) {
    InPlace(State, 0, 1, [](TVec& v) { v.SortAscend(); });
}

void VecSortAscendIndex(benchmark::State& State) {
    TVec index;
    InPlace(State, 0, 1, [&index](TVec& v) { v.SortAscend(index); });
}

void PoolCreateFree(benchmark::State& State) {
    for (auto _ : State) {
        TVec* v = nullptr;
        Tesmora::CreateIt(v);
        benchmark::DoNotOptimize(v);
        Tesmora::FreeIt(v);
    }
}

}  // namespace

// 10^3 and 10^4 doubles run on the caller's thread alone (below the sharing threshold), 10^6
// and 10^7 on all the threads the process may use (NumThreads()).
BENCHMARK(Triad)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecAdd)->Arg(1'000)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecMul)->Arg(1'000)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecScale)->Arg(1'000)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecOffset)->Arg(1'000)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecSqrt)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecLn)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecExp)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecPower)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecSum)->Arg(1'000)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecMean)->Arg(1'000)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecStdDev)->Arg(1'000)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecMin)->Arg(1'000)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecMax)->Arg(1'000)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VecAutoCorrNormal)
    ->Args({10'000, 11})
    ->Args({1'000'000, 2})
    ->Args({1'000'000, 11})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(VecSortAscend)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(VecSortAscendIndex)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(PoolCreateFree);

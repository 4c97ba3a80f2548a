// Statistics routines on large inputs beside SciPy/NumPy and R (bench/peers/statistics.py and
// bench/peers/statistics.R, same names, same kind of data). One iteration is one whole call (or,
// for the quartiles, the three calls a caller would make).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include <tesmora/Pellaro.h>
#include <tesmora/Statistics.h>

namespace {

using namespace Tesmora;

TVec Gaussian(int n, std::uint64_t seed, double mean = 0) {
    TVec v;
    v.Size(n, false);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(mean, 1);
    for (int i = 0; i < n; ++i) v.Values()[i] = g(rng);
    return v;
}

// Quartiles 0.25, 0.5, 0.75 of 10^6 normal values.
void Quartiles(benchmark::State& State) {
    const TVec x = Gaussian(1000000, 3);
    for (auto _ : State) {
        benchmark::DoNotOptimize(Percentile(x, 0.25));
        benchmark::DoNotOptimize(Percentile(x, 0.5));
        benchmark::DoNotOptimize(Percentile(x, 0.75));
    }
    State.SetItemsProcessed(State.iterations() * 1000000);
}
BENCHMARK(Quartiles)->Name("Percentile/1000000")->Unit(benchmark::kMillisecond);

// Column standard deviations of a 10^5 x 20 matrix.
void StdColsBench(benchmark::State& State) {
    const TVec v = Gaussian(100000 * 20, 5);
    TMtx a;
    a.SetIt(100000, 20, false, v.RealSpan());
    TVec res;
    StdCols(a, res);
    for (auto _ : State) {
        StdCols(a, res);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * 2000000);
}
BENCHMARK(StdColsBench)->Name("StdCols/100000x20")->Unit(benchmark::kMillisecond);

// Equal-width histogram of 10^7 normal values into 100 bins (centres written too).
void HistogramBench(benchmark::State& State) {
    const TVec x = Gaussian(10000000, 7);
    TVec counts, bins;
    Histogram(x, 100, counts, bins, true);
    for (auto _ : State) {
        Histogram(x, 100, counts, bins, true);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * 10000000);
}
BENCHMARK(HistogramBench)->Name("Histogram/10000000")->Unit(benchmark::kMillisecond);

// One-sample t test of 10^6 values.
void TTestBench(benchmark::State& State) {
    const TVec x = Gaussian(1000000, 9, 0.001);
    THypothesisResult result = hrNan;
    double significance = 0;
    double interval[2];
    for (auto _ : State) {
        tTest(x, 0, result, significance, interval, htTwoTailed, 0.05);
        benchmark::DoNotOptimize(significance);
    }
}
BENCHMARK(TTestBench)->Name("tTest/1000000")->Unit(benchmark::kMillisecond);

// Signed-rank test: exact null distribution (12 values) and normal approximation (10^5 values).
void WilcoxonExact(benchmark::State& State) {
    const TVec x = Gaussian(12, 13, 0.3);
    THypothesisResult result = hrNan;
    double significance = 0;
    for (auto _ : State) {
        WilcoxonSign(x, 0, result, significance, htTwoTailed, 0.05);
        benchmark::DoNotOptimize(significance);
    }
}
BENCHMARK(WilcoxonExact)->Name("WilcoxonSign/exact/12")->Unit(benchmark::kMicrosecond);

void WilcoxonApprox(benchmark::State& State) {
    const TVec x = Gaussian(100000, 17, 0.01);
    THypothesisResult result = hrNan;
    double significance = 0;
    for (auto _ : State) {
        WilcoxonSign(x, 0, result, significance, htTwoTailed, 0.05);
        benchmark::DoNotOptimize(significance);
    }
    State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(WilcoxonApprox)->Name("WilcoxonSign/approx/100000")->Unit(benchmark::kMillisecond);

}  // namespace

// Distribution functions over 10^6 points: the scalar CDFs and quantiles that the tests and
// intervals use, and every vector overload. One benchmark iteration evaluates all 10^6 points;
// the ns/point counter is the figure to compare. Peers: bench/peers/probabilities.py
// (scipy.stats) and bench/peers/probabilities.R, with the same names and inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include <tesmora/Pellaro.h>
#include <tesmora/Probabilities.h>

namespace {

using namespace Tesmora;

constexpr int Points = 1000000;

TVec Uniform(double lo, double hi, std::uint64_t seed, bool integers = false) {
    TVec v;
    v.Size(Points, false);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    for (int i = 0; i < Points; ++i) v.Values()[i] = integers ? static_cast<double>(static_cast<int>(u(rng))) : u(rng);
    return v;
}

void SetPerPoint(benchmark::State& State) {
    State.SetItemsProcessed(State.iterations() * Points);
    State.counters["ns/point"] = benchmark::Counter(static_cast<double>(State.iterations()) * Points * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Scalar function applied in a plain loop.
template <class TFunc>
void Scalar(benchmark::State& State, double Lo, double Hi, TFunc F) {
    const TVec x = Uniform(Lo, Hi, 7);
    TVec res;
    res.Size(Points, false);
    auto pass = [&] {
        const double* in = x.Values();
        double* out = res.Values();
        for (int i = 0; i < Points; ++i) out[i] = F(in[i]);
        benchmark::ClobberMemory();
    };
    // Untimed first pass: the fresh result storage is paged in here, not in the first timed
    // iteration (with two iterations that would add several ns/point to the fast functions).
    pass();
    for (auto _ : State) pass();
    SetPerPoint(State);
}

// Vector overload called on the whole vector (after one untimed call, as above).
template <class TFunc>
void Vector(benchmark::State& State, double Lo, double Hi, TFunc F) {
    const TVec x = Uniform(Lo, Hi, 11);
    TVec res;
    F(x, res);
    for (auto _ : State) {
        F(x, res);
        benchmark::ClobberMemory();
    }
    SetPerPoint(State);
}

#define SCALAR_BENCH(Fn, Lo, Hi, Expr)                                                              \
    void Bench##Fn(benchmark::State& State) { Scalar(State, Lo, Hi, [](double x) { return Expr; }); } \
    BENCHMARK(Bench##Fn)->Unit(benchmark::kMillisecond)->Iterations(2)->Name(#Fn "/1000000")

SCALAR_BENCH(NormalCDF, -6, 6, NormalCDF(x, 0, 1));
SCALAR_BENCH(NormalCDFInv, 0, 1, NormalCDFInv(x, 0, 1));
SCALAR_BENCH(StudentCDF, -6, 6, StudentCDF(x, 10));
SCALAR_BENCH(StudentCDFInv, 0, 1, StudentCDFInv(x, 10));
SCALAR_BENCH(ChiSquareCDF, 0, 30, ChiSquareCDF(x, 5));
SCALAR_BENCH(ChiSquareCDFInv, 0, 1, ChiSquareCDFInv(x, 5));
SCALAR_BENCH(FCDF, 0, 8, FCDF(x, 5, 10));
SCALAR_BENCH(FCDFInv, 0, 1, FCDFInv(x, 5, 10));
SCALAR_BENCH(BetaCDF, 0, 1, BetaCDF(x, 2.5, 4));
SCALAR_BENCH(BetaCDFInv, 0, 1, BetaCDFInv(x, 2.5, 4));
SCALAR_BENCH(GammaCDF, 0, 30, GammaCDF(x, 3, 2));
SCALAR_BENCH(GammaCDFInv, 0, 1, GammaCDFInv(x, 3, 2));
// Extreme shapes: the upper gamma tail within five standard deviations of a mean of 1e14, its
// quantile at shapes 1e12 and 1e308, and the beta quantile with a shape of 1e300.
SCALAR_BENCH(GammaCCDFShape1e14, 1e14 - 5e7, 1e14 + 5e7, GammaCCDF(x, 1e14, 1));
SCALAR_BENCH(GammaCCDFInvShape1e12, 0, 1, GammaCCDFInv(x, 1e12, 1));
SCALAR_BENCH(GammaCCDFInvShape1e308, 0, 1, GammaCCDFInv(x, 1e308, 1));
SCALAR_BENCH(BetaCCDFInvShape1e300, 0, 1, BetaCCDFInv(x, 1e300, 1));
// Log probabilities over the body and into the tails where the probabilities underflow.
SCALAR_BENCH(NormalLogCDF, -60, 6, NormalLogCDF(x, 0, 1));
SCALAR_BENCH(GammaLogCCDF, 0, 3000, GammaLogCCDF(x, 3, 2));
SCALAR_BENCH(BetaLogCDF, 0, 1, BetaLogCDF(x, 2.5, 4));

#define VECTOR_BENCH(Fn, Lo, Hi, Call)                                                                       \
    void BenchVec##Fn(benchmark::State& State) { Vector(State, Lo, Hi, [](const TVec& x, TVec& r) { Call; }); } \
    BENCHMARK(BenchVec##Fn)->Unit(benchmark::kMillisecond)->Iterations(2)->Name("Vec" #Fn "/1000000")

VECTOR_BENCH(BetaPDF, 0, 1, BetaPDF(x, 2.5, 4, r));
VECTOR_BENCH(GammaPDF, 0, 30, GammaPDF(x, 3, 2, r));
VECTOR_BENCH(WeibullPDF, 0, 3, WeibullPDF(x, 2, 1.5, r));
VECTOR_BENCH(WeibullCDFInv, 0, 1, WeibullCDFInv(x, 2, 1.5, r));
VECTOR_BENCH(HypGeometricCDFInv, 0, 1, HypGeometricCDFInv(x, 100, 30, 20, r));
VECTOR_BENCH(NormalCDFInv, 0, 1, NormalCDFInv(x, 0, 1, r));

// Vector F quantile at one p over 10^6 pairs of degrees of freedom (integers 1..50).
void BenchVecFCDFInv(benchmark::State& State) {
    const TVec nu1 = Uniform(1, 51, 3, true), nu2 = Uniform(1, 51, 5, true);
    TVec res;
    FCDFInv(0.95, nu1, nu2, res);
    for (auto _ : State) {
        FCDFInv(0.95, nu1, nu2, res);
        benchmark::ClobberMemory();
    }
    SetPerPoint(State);
}
BENCHMARK(BenchVecFCDFInv)->Unit(benchmark::kMillisecond)->Iterations(2)->Name("VecFCDFInv/1000000");

}  // namespace

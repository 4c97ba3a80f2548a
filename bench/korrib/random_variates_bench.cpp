// Random-variate generators filling 10^7 values (10^5 for the inversions of large counts).
// Peers (bench/peers/random_variates.py and .R): NumPy's default_rng() methods and R's r* functions
// with the same parameters (names matched; ns per value = seconds_per_op · 100).
#include <benchmark/benchmark.h>

#include <functional>

#include <tesmora/Statistics.h>

namespace {

using namespace Tesmora;

constexpr int N = 10'000'000;

void Register(const char* Name, std::function<void(TVec&)> Fill, int Length = N) {
    benchmark::RegisterBenchmark(Name, [Fill, Length](benchmark::State& State) {
        TVec v;
        v.Size(Length, false);
        for (auto _ : State) {
            Fill(v);
            benchmark::DoNotOptimize(v.Values());
            benchmark::ClobberMemory();
        }
        State.SetItemsProcessed(State.iterations() * Length);
    })->Unit(benchmark::kMillisecond);
}

const bool Registered = [] {
    Register("RandomUniform/10000000", [](TVec& v) { RandomUniform(0, 1, v); });
    Register("RandomNormal/10000000", [](TVec& v) { RandomNormal(0, 1, v); });
    Register("RandomExponent/10000000", [](TVec& v) { RandomExponent(1, v); });
    Register("RandomGamma_2.5/10000000", [](TVec& v) { RandomGamma(2.5, 1, v); });
    Register("RandomGamma_0.5/10000000", [](TVec& v) { RandomGamma(0.5, 1, v); });
    Register("RandomBeta_2_3/10000000", [](TVec& v) { RandomBeta(2, 3, v); });
    Register("RandomPoisson_3/10000000", [](TVec& v) { RandomPoisson(3, v); });
    Register("RandomBinom_20_0.3/10000000", [](TVec& v) { RandomBinom(20, 0.3, v); });
    Register("RandomStudent_5/10000000", [](TVec& v) { RandomStudent(5, v); });
    Register("RandomWeibull_1_1.5/10000000", [](TVec& v) { RandomWeibull(1, 1.5, v); });
    // Above 1000 trials, arrivals or successes the counts come from inverting the distribution
    // function, microseconds per value: 10^5 values.
    Register("RandomBinom_5000_0.3/100000", [](TVec& v) { RandomBinom(5000, 0.3, v); }, 100'000);
    Register("RandomPoisson_5000/100000", [](TVec& v) { RandomPoisson(5000, v); }, 100'000);
    Register("RandomNegBinom_5000_0.4/100000", [](TVec& v) { RandomNegBinom(5000, 0.4, v); }, 100'000);
    return true;
}();

}  // namespace

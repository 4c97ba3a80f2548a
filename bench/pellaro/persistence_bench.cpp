// Persistence: binary records of a 10^7 vector and a 2000 x 2000 matrix against writing and
// reading the same bytes with one fwrite/fread (the ceiling: the same file, the same page cache),
// and parsing/formatting text of 10^6 numbers.
// Peers (bench/peers/persistence.py): NumPy's tofile/fromfile for the binary records,
// np.loadtxt and np.savetxt for the text on exactly the same lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Pellaro.h"
#include "Strings.h"

namespace {

using Tesmora::TMtx;
using Tesmora::TStringList;
using Tesmora::TVec;

std::string TempPath(const char* Name) { return (std::filesystem::temp_directory_path() / Name).string(); }

void SetTraffic(benchmark::State& State, std::int64_t BytesPerCall) {
    State.SetBytesProcessed(State.iterations() * BytesPerCall);
}

void Fill(double* p, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) p[i] = static_cast<double>((i * 7919) % 1000003) / 997.0;
}

// ------------------------------------------------------------------ binary records

void VecSave(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec v;
    v.Size(static_cast<int>(n), false);
    Fill(v.Values(), n);
    const std::string Path = TempPath("tesmora_bench_vec.bin");
    for (auto _ : State) v.SaveToFile(Path);
    SetTraffic(State, n * 8);
    std::filesystem::remove(Path);
}

void VecLoad(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec v;
    v.Size(static_cast<int>(n), false);
    Fill(v.Values(), n);
    const std::string Path = TempPath("tesmora_bench_vec.bin");
    v.SaveToFile(Path);
    TVec w;
    for (auto _ : State) {
        w.LoadFromFile(Path);
        benchmark::DoNotOptimize(w.Values());
    }
    SetTraffic(State, n * 8);
    std::filesystem::remove(Path);
}

void RawWrite(benchmark::State& State, std::int64_t Doubles) {
    std::vector<double> Data(static_cast<std::size_t>(Doubles));
    Fill(Data.data(), Doubles);
    const std::string Path = TempPath("tesmora_bench_raw.bin");
    for (auto _ : State) {
        std::FILE* f = std::fopen(Path.c_str(), "wb");
        std::fwrite(Data.data(), sizeof(double), Data.size(), f);
        std::fclose(f);
    }
    SetTraffic(State, Doubles * 8);
    std::filesystem::remove(Path);
}

void RawRead(benchmark::State& State, std::int64_t Doubles) {
    std::vector<double> Data(static_cast<std::size_t>(Doubles));
    Fill(Data.data(), Doubles);
    const std::string Path = TempPath("tesmora_bench_raw.bin");
    {
        std::FILE* f = std::fopen(Path.c_str(), "wb");
        std::fwrite(Data.data(), sizeof(double), Data.size(), f);
        std::fclose(f);
    }
    // A buffer touched before timing: the pure copy out of the page cache, the ceiling. A load
    // also pays the first-touch faults of the new object's memory.
    std::vector<double> Back(Data.size(), 1.0);
    for (auto _ : State) {
        std::FILE* f = std::fopen(Path.c_str(), "rb");
        const std::size_t Got = std::fread(Back.data(), sizeof(double), Back.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(Got);
    }
    SetTraffic(State, Doubles * 8);
    std::filesystem::remove(Path);
}

void VecRawFwrite(benchmark::State& State) { RawWrite(State, State.range(0)); }
void VecRawFread(benchmark::State& State) { RawRead(State, State.range(0)); }
void MtxRawFwrite(benchmark::State& State) { RawWrite(State, State.range(0) * State.range(0)); }
void MtxRawFread(benchmark::State& State) { RawRead(State, State.range(0) * State.range(0)); }

void MtxSave(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    TMtx m;
    m.Size(n, n, false);
    Fill(m.Values1D(), static_cast<std::int64_t>(n) * n);
    const std::string Path = TempPath("tesmora_bench_mtx.bin");
    for (auto _ : State) m.SaveToFile(Path);
    SetTraffic(State, static_cast<std::int64_t>(n) * n * 8);
    std::filesystem::remove(Path);
}

void MtxLoad(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    TMtx m;
    m.Size(n, n, false);
    Fill(m.Values1D(), static_cast<std::int64_t>(n) * n);
    const std::string Path = TempPath("tesmora_bench_mtx.bin");
    m.SaveToFile(Path);
    TMtx w;
    for (auto _ : State) {
        w.LoadFromFile(Path);
        benchmark::DoNotOptimize(w.Values1D());
    }
    SetTraffic(State, static_cast<std::int64_t>(n) * n * 8);
    std::filesystem::remove(Path);
}

// ------------------------------------------------------------------ text

// 10^6 numbers as 10^4 tab-separated lines of 100 values with six decimals, the same text the
// peer script builds.
TStringList NumberLines(std::int64_t Count) {
    constexpr int Cols = 100;
    TStringList L;
    L.Reserve(static_cast<int>(Count / Cols));
    std::string Line;
    char Field[32];
    for (std::int64_t i = 0; i < Count; ++i) {
        const double v = static_cast<double>((i * 7919) % 1000003) / 997.0;
        std::snprintf(Field, sizeof Field, "%.6f", v);
        if (i % Cols != 0) Line += '\t';
        Line += Field;
        if (i % Cols == Cols - 1) {
            L.Add(Line);
            Line.clear();
        }
    }
    return L;
}

void StringsToValues(benchmark::State& State) {
    const TStringList L = NumberLines(State.range(0));
    TMtx m;
    for (auto _ : State) {
        m.StringsToValues(L, "\t");
        benchmark::DoNotOptimize(m.Values1D());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void ValuesToStrings(benchmark::State& State) {
    TMtx m;
    m.StringsToValues(NumberLines(State.range(0)), "\t");
    for (auto _ : State) {
        TStringList Out;
        m.ValuesToStrings(Out, "\t", "0.000000", "");
        benchmark::DoNotOptimize(Out.Count());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

}  // namespace

BENCHMARK(VecSave)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VecRawFwrite)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VecLoad)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VecRawFread)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MtxSave)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MtxRawFwrite)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MtxLoad)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MtxRawFread)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StringsToValues)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ValuesToStrings)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

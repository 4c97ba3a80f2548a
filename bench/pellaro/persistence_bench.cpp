// Persistence: binary records of a 10^7 vector and a 2000 x 2000 matrix against writing and
// reading the same bytes with one fwrite/fread (the ceiling: the same directory, the same page
// cache), and parsing/formatting text of 10^6 numbers.
// Peers (bench/peers/persistence.py): NumPy's tofile/fromfile for the binary records,
// np.loadtxt and np.savetxt for the text on exactly the same lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/Strings.h>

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
//
// What is timed, the same on both sides (bench/peers/persistence.py): one save of a vector or
// matrix that already exists in memory, or one load including the release of what was loaded,
// each call on its own; the best of SingleCalls calls counts, as the peer takes the best of its
// repeats. Both write to the same temporary directory (TMPDIR, else /tmp), and before every
// timed save the previous file is removed, untimed.
//
// Why: the figures used to be Google Benchmark's mean over back-to-back saves to one path against
// the peer's best single call. On ext4, each of those saves first truncates the previous 80 MB
// file (freeing its blocks and page cache: 40 to 230 ms on the loaded two-core development machine), and closing a file that was
// truncated and rewritten starts its writeback (the replace-via-truncate heuristic), so later
// saves stall at random on the disk (up to a second). The raw fwrite baseline paid the same, which
// is why it took 115 ms on average where the peer's luckiest call wrote 80 MB in 12 ms. Those
// costs belong to the file system, not to the routine, and with a fresh file each time neither
// side pays them.
// Loads allocate fresh memory on both sides. The C library hands a freed block of less than
// 32 MiB back out of the heap, already faulted in, so NumPy's 32 MB matrix loads cost a copy; our
// blocks were 2 MiB-aligned mappings and paid 8000 page faults each time, until detail/Memory
// kept that alignment for the blocks that are fresh mappings anyway (10^7 doubles). Even then a
// load of the 32 MB matrix paid fresh heap each time, because the C library's aligned allocation
// could not reuse the block the previous load freed; blocks are now aligned by hand (detail/Memory).
// Saves: the peer reserves the file's blocks (fallocate) before its one write, which takes about a
// sixth off; the records do the same. The raw fwrite rows reserve nothing.

constexpr int SingleCalls = 7;

template <class F>
void TimeOneCall(benchmark::State& State, F&& Call) {
    const auto Start = std::chrono::steady_clock::now();
    Call();
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
}

void VecSave(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    TVec v;
    v.Size(static_cast<int>(n), false);
    Fill(v.Values(), n);
    const std::string Path = TempPath("tesmora_bench_vec.bin");
    for (auto _ : State) {
        std::filesystem::remove(Path);
        TimeOneCall(State, [&] { v.SaveToFile(Path); });
    }
    SetTraffic(State, n * 8);
    std::filesystem::remove(Path);
}

void VecLoad(benchmark::State& State) {
    const std::int64_t n = State.range(0);
    const std::string Path = TempPath("tesmora_bench_vec.bin");
    {
        TVec v;
        v.Size(static_cast<int>(n), false);
        Fill(v.Values(), n);
        v.SaveToFile(Path);
    }
    for (auto _ : State) {
        TimeOneCall(State, [&] {
            TVec w;
            w.LoadFromFile(Path);
            benchmark::DoNotOptimize(w.Values());
        });
    }
    SetTraffic(State, n * 8);
    std::filesystem::remove(Path);
}

void MtxSave(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    TMtx m;
    m.Size(n, n, false);
    Fill(m.Values1D(), static_cast<std::int64_t>(n) * n);
    const std::string Path = TempPath("tesmora_bench_mtx.bin");
    for (auto _ : State) {
        std::filesystem::remove(Path);
        TimeOneCall(State, [&] { m.SaveToFile(Path); });
    }
    SetTraffic(State, static_cast<std::int64_t>(n) * n * 8);
    std::filesystem::remove(Path);
}

void MtxLoad(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const std::string Path = TempPath("tesmora_bench_mtx.bin");
    {
        TMtx m;
        m.Size(n, n, false);
        Fill(m.Values1D(), static_cast<std::int64_t>(n) * n);
        m.SaveToFile(Path);
    }
    for (auto _ : State) {
        TimeOneCall(State, [&] {
            TMtx w;
            w.LoadFromFile(Path);
            benchmark::DoNotOptimize(w.Values1D());
        });
    }
    SetTraffic(State, static_cast<std::int64_t>(n) * n * 8);
    std::filesystem::remove(Path);
}

// The same bytes with one fwrite into a fresh file, from memory touched before timing: the
// ceiling for a save.
void RawWrite(benchmark::State& State, std::int64_t Doubles) {
    std::vector<double> Data(static_cast<std::size_t>(Doubles));
    Fill(Data.data(), Doubles);
    const std::string Path = TempPath("tesmora_bench_raw.bin");
    for (auto _ : State) {
        std::filesystem::remove(Path);
        TimeOneCall(State, [&] {
            std::FILE* f = std::fopen(Path.c_str(), "wb");
            std::fwrite(Data.data(), sizeof(double), Data.size(), f);
            std::fclose(f);
        });
    }
    SetTraffic(State, Doubles * 8);
    std::filesystem::remove(Path);
}

// One fread into a buffer touched before timing: the pure copy out of the page cache, the ceiling.
// A load also pays the first-touch faults of the new object's memory and its release.
void RawRead(benchmark::State& State, std::int64_t Doubles) {
    std::vector<double> Data(static_cast<std::size_t>(Doubles));
    Fill(Data.data(), Doubles);
    const std::string Path = TempPath("tesmora_bench_raw.bin");
    {
        std::FILE* f = std::fopen(Path.c_str(), "wb");
        std::fwrite(Data.data(), sizeof(double), Data.size(), f);
        std::fclose(f);
    }
    std::vector<double> Back(Data.size(), 1.0);
    for (auto _ : State) {
        TimeOneCall(State, [&] {
            std::FILE* f = std::fopen(Path.c_str(), "rb");
            const std::size_t Got = std::fread(Back.data(), sizeof(double), Back.size(), f);
            std::fclose(f);
            benchmark::DoNotOptimize(Got);
        });
    }
    SetTraffic(State, Doubles * 8);
    std::filesystem::remove(Path);
}

void VecRawFwrite(benchmark::State& State) { RawWrite(State, State.range(0)); }
void VecRawFread(benchmark::State& State) { RawRead(State, State.range(0)); }
void MtxRawFwrite(benchmark::State& State) { RawWrite(State, State.range(0) * State.range(0)); }
void MtxRawFread(benchmark::State& State) { RawRead(State, State.range(0) * State.range(0)); }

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

// One call per repetition (manual time), the best repetition counts (bench/compare.py).
#define TESMORA_SINGLE_CALLS(Name, Size)                                                                    \
    BENCHMARK(Name)->Arg(Size)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions( \
        SingleCalls)

TESMORA_SINGLE_CALLS(VecSave, 10'000'000);
TESMORA_SINGLE_CALLS(VecRawFwrite, 10'000'000);
TESMORA_SINGLE_CALLS(VecLoad, 10'000'000);
TESMORA_SINGLE_CALLS(VecRawFread, 10'000'000);
TESMORA_SINGLE_CALLS(MtxSave, 2000);
TESMORA_SINGLE_CALLS(MtxRawFwrite, 2000);
TESMORA_SINGLE_CALLS(MtxLoad, 2000);
TESMORA_SINGLE_CALLS(MtxRawFread, 2000);
// Text: CPU-bound in memory on both sides; the best of three repetitions, as the peer's best of 3.
BENCHMARK(StringsToValues)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(ValuesToStrings)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

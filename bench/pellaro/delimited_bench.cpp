// Reading delimited text: 10^6 rows x 10 numeric columns (about 90 MB, four decimals a value)
// against pandas.read_csv and R's read.csv on the same file (bench/peers/delimited.py and
// delimited.R). The file is made once, by whichever side runs first, in the temporary directory
// (TMPDIR, else /tmp); all three write the same bytes ("%.4f", a header c1 ... c10).
//
// Peak memory: before one extra, untimed read the kernel's high-water mark of the process is
// reset (/proc/self/clear_refs, "5"); after it the mark (VmHWM) less the resident size before
// (VmRSS) is what the read took at its peak, given as a multiple of the values' own 80 MB
// (PeakOverValues).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <tesmora/DataTable.h>

namespace {

constexpr int Rows = 1000000;
constexpr int Cols = 10;

std::string DataPath() {
    return (std::filesystem::temp_directory_path() / "tesmora_delimited_1000000x10.csv").string();
}

double Value(long long i, long long j) { return static_cast<double>((i * 7919 + j * 104729) % 1000003) / 997.0; }

const std::string& EnsureFile() {
    static const std::string Path = [] {
        const std::string P = DataPath();
        if (std::filesystem::exists(P)) return P;
        const std::string Partial = P + ".part";
        std::FILE* File = std::fopen(Partial.c_str(), "wb");
        for (int j = 0; j < Cols; ++j) std::fprintf(File, j == 0 ? "c%d" : ",c%d", j + 1);
        std::fputc('\n', File);
        for (long long i = 0; i < Rows; ++i)
            for (int j = 0; j < Cols; ++j) std::fprintf(File, j + 1 < Cols ? "%.4f," : "%.4f\n", Value(i, j));
        std::fclose(File);
        std::filesystem::rename(Partial, P);
        return P;
    }();
    return Path;
}

long StatusKiB(const char* Field) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    const std::string Key = std::string(Field) + ":";
    while (std::getline(Status, Line))
        if (Line.rfind(Key, 0) == 0) return std::stol(Line.substr(Key.size()));
    return -1;
}

double PeakOverValues(const std::string& Path) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long Before = StatusKiB("VmRSS");
    Tesmora::TDataTable Table;
    Tesmora::ReadDelimited(Path, Table);
    const long Peak = StatusKiB("VmHWM");
    return (Peak - Before) * 1024.0 / (static_cast<double>(Rows) * Cols * sizeof(double));
}

void ReadDelimitedFile(benchmark::State& State) {
    const std::string& Path = EnsureFile();
    const double Peak = PeakOverValues(Path);
    for (auto _ : State) {
        Tesmora::TDataTable Table;
        Tesmora::ReadDelimited(Path, Table);
        benchmark::DoNotOptimize(Table.Values.Values1D());
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(Path)));
    State.counters["PeakOverValues"] = Peak;
}
BENCHMARK(ReadDelimitedFile)->Name("ReadDelimited/1000000x10")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

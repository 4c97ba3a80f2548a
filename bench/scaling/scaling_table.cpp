// Scaling table: the time of a few operations from 10^3 to 10^8 elements, and their speed-up on
// 1, 2, 4 and 8 threads at 10^7, printed as Markdown tables for the README. Run it on a quiet
// machine (the load average is printed with the tables; above 1 the figures mean little):
//
//   build/bench/bench/scaling_table [--max-exponent E] [--min-seconds S]
//
// E (3 to 8, default 8) is the largest size, 10^E elements; S (default 0.2) is how long each
// figure is repeated for, its best run being the one printed. The size table runs on the threads
// the process gets by default (TESMORA_NUM_THREADS, else the processor's); the thread table sets
// 1, 2, 4 and 8 itself (SetNumThreads). The matrix operations (Covariance, MulLinRegress) take
// 20 columns: 10^k elements are 10^k / 20 rows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/Regress.h>
#include <tesmora/Statistics.h>

using namespace Tesmora;

namespace {

constexpr int Columns = 20;

double MinSeconds = 0.2;

// Results of the reductions go here, so the compiler cannot drop the calls.
volatile double Sink = 0;

// Best time of one call of Run, Setup (untimed) before each.
double BestSeconds(const std::function<void()>& Setup, const std::function<void()>& Run) {
    using Clock = std::chrono::steady_clock;
    double best = INFINITY, spent = 0;
    int runs = 0;
    while (runs < 3 || spent < MinSeconds) {
        Setup();
        const auto start = Clock::now();
        Run();
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, t);
        spent += t;
        ++runs;
    }
    return best;
}

// One operation on n elements: Prepare makes its data (once per size), then Time measures it.
struct TOperation {
    const char* Name;
    std::function<double(long long n)> Time;
};

TVec Uniform(long long n) {
    TVec v;
    v.Size(static_cast<int>(n), false);
    RandomUniform(-1, 1, v);
    return v;
}

// Rows x 20 predictors with a response that depends on them.
void Design(long long n, TMtx& a, TVec& y) {
    const int rows = static_cast<int>(std::max<long long>(n / Columns, Columns + 2));
    const TVec u = Uniform(static_cast<long long>(rows) * Columns);
    a.Size(rows, Columns, false);
    std::copy(u.Values(), u.Values() + u.Length(), a.Values1D());
    y.Size(rows, false);
    for (int i = 0; i < rows; ++i) y.Values()[i] = 1 + a.Values(i)[0] - 0.5 * a.Values(i)[3] + 0.1 * std::cos(i);
}

std::vector<TOperation> Operations() {
    auto none = [] {};
    return {
        {"Sum", [=](long long n) {
             const TVec x = Uniform(n);
             return BestSeconds(none, [&] { Sink = x.Sum(); });
         }},
        {"SortAscend", [=](long long n) {
             const TVec x = Uniform(n);
             TVec work;
             return BestSeconds([&] { work.Copy(x); }, [&] { work.SortAscend(); });
         }},
        {"Percentile", [=](long long n) {
             const TVec x = Uniform(n);
             return BestSeconds(none, [&] { Sink = Percentile(x, 0.9); });
         }},
        {"Covariance (20 columns)", [=](long long n) {
             TMtx a, c;
             TVec y;
             Design(n, a, y);
             return BestSeconds(none, [&] { Covariance(a, c, true); });
         }},
        {"MulLinRegress (20 columns)", [=](long long n) {
             TMtx a;
             TVec y, b;
             Design(n, a, y);
             return BestSeconds(none, [&] { MulLinRegress(y, a, b, true); });
         }},
        {"RandomNormal", [=](long long n) {
             TVec x;
             x.Size(static_cast<int>(n), false);
             return BestSeconds(none, [&] { RandomNormal(0, 1, x); });
         }},
        {"RandomGamma", [=](long long n) {
             TVec x;
             x.Size(static_cast<int>(n), false);
             return BestSeconds(none, [&] { RandomGamma(2.5, 1, x); });
         }},
    };
}

// Seconds as the table shows them: µs below 1 ms, ms below 1 s, s above.
std::string Format(double t) {
    char buf[32];
    if (t < 1e-3)
        std::snprintf(buf, sizeof buf, "%.1f µs", t * 1e6);
    else if (t < 1)
        std::snprintf(buf, sizeof buf, "%.2f ms", t * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.2f s", t);
    return buf;
}

void PrintLoad() {
    double load[3] = {NAN, NAN, NAN};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = NAN;
        std::fclose(f);
    }
    std::printf("Load average: %.2f %.2f %.2f; %d threads by default\n\n", load[0], load[1], load[2],
                DefaultNumThreads());
}

}  // namespace

int main(int argc, char** argv) {
    int maxExponent = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--max-exponent") == 0) maxExponent = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--min-seconds") == 0) MinSeconds = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: %s [--max-exponent 3..8] [--min-seconds S]\n", argv[0]);
            return 2;
        }
    }
    maxExponent = std::clamp(maxExponent, 3, 8);
    const std::vector<TOperation> ops = Operations();
    PrintLoad();

    std::printf("| Operation |");
    for (int e = 3; e <= maxExponent; ++e) std::printf(" 10^%d |", e);
    std::printf("\n|---|");
    for (int e = 3; e <= maxExponent; ++e) std::printf("---:|");
    std::printf("\n");
    for (const TOperation& op : ops) {
        std::printf("| %s |", op.Name);
        for (int e = 3; e <= maxExponent; ++e) {
            std::printf(" %s |", Format(op.Time(static_cast<long long>(std::llround(std::pow(10.0, e))))).c_str());
            std::fflush(stdout);
        }
        std::printf("\n");
    }

    // Speed-up over one thread at 10^7 elements (or the largest size asked for).
    const int threads[] = {1, 2, 4, 8};
    const int e = std::min(maxExponent, 7);
    const long long n = std::llround(std::pow(10.0, e));
    std::printf("\nSpeed-up over 1 thread at 10^%d elements\n\n| Operation | 1 thread |", e);
    for (int c : threads)
        if (c > 1) std::printf(" %d |", c);
    std::printf("\n|---|---:|");
    for (int c : threads)
        if (c > 1) std::printf("---:|");
    std::printf("\n");
    for (const TOperation& op : ops) {
        std::printf("| %s |", op.Name);
        double one = NAN;
        for (int c : threads) {
            SetNumThreads(c);
            const double t = op.Time(n);
            if (c == 1) {
                one = t;
                std::printf(" %s |", Format(t).c_str());
            } else {
                std::printf(" %.2f× |", one / t);
            }
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    SetNumThreads(0);
    std::printf("\n");
    PrintLoad();
    return 0;
}

// Linear algebra: matrix product, inverse, SVD and least squares, each beside the same work done
// by calling OpenBLAS/LAPACKE directly (names ending in "_Direct"), so that the library's own
// overhead (checks, pool temporaries, transpositions between row- and column-major) shows as the
// ratio of the two. Peers (bench/peers/linalg.py): NumPy's @, inv, svd(full_matrices=False) and
// lstsq on the same shapes.
//
// Both sides start from the same data every iteration: the factorizations overwrite their input,
// so the direct calls copy it first, as any caller that keeps its matrix must. Result objects
// are reused across iterations (the steady state of a loop); their first fill happens before
// timing on both sides, so page faults of fresh memory are not counted for one side only. Times are wall
// clock (OpenBLAS runs threads). OPENBLAS_CORETYPE / OPENBLAS_NUM_THREADS in the environment
// apply to both sides alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#define LAPACK_COMPLEX_STRUCTURE
#include <cblas.h>
#include <lapacke.h>

#include <tesmora/Pellaro.h>

namespace {

using Tesmora::TMtx;
using Tesmora::TVec;

TMtx RandomMtx(int Rows, int Cols, std::uint64_t Seed) {
    TMtx m;
    m.Size(Rows, Cols, false);
    std::mt19937_64 rng(Seed);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < m.Length(); ++i) m.Values1D()[i] = u(rng);
    // A dominant diagonal keeps square test matrices far from singular.
    for (int i = 0; i < std::min(Rows, Cols); ++i) m.Values(i)[i] += 4;
    return m;
}

std::vector<double> AsVector(const TMtx& M) { return {M.Values1D(), M.Values1D() + M.Length()}; }

void Flops(benchmark::State& State, double PerCall) {
    State.counters["GFLOP/s"] = benchmark::Counter(PerCall * static_cast<double>(State.iterations()) / 1e9,
                                                   benchmark::Counter::kIsRate);
}

// ------------------------------------------------------------------ product

void Mul(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const TMtx a = RandomMtx(n, n, 1), b = RandomMtx(n, n, 2);
    TMtx c;
    c.Mul(a, b);  // untimed first call: the result's pages are touched once, as in steady use
    for (auto _ : State) {
        c.Mul(a, b);
        benchmark::DoNotOptimize(c.Values1D());
    }
    Flops(State, 2.0 * n * n * n);
}

void Mul_Direct(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const std::vector<double> a = AsVector(RandomMtx(n, n, 1)), b = AsVector(RandomMtx(n, n, 2));
    std::vector<double> c(static_cast<std::size_t>(n) * n);
    for (auto _ : State) {
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
        benchmark::DoNotOptimize(c.data());
    }
    Flops(State, 2.0 * n * n * n);
}

// ------------------------------------------------------------------ inverse

void Inv(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const TMtx a = RandomMtx(n, n, 3);
    TMtx work;
    work.Copy(a);
    for (auto _ : State) {
        work.Copy(a);
        work.Inv();
        benchmark::DoNotOptimize(work.Values1D());
    }
    if (work.Status() != 0) State.SkipWithError("singular");
}

void Inv_Direct(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const std::vector<double> a = AsVector(RandomMtx(n, n, 3));
    std::vector<double> w(a.size());
    std::vector<lapack_int> ipiv(static_cast<std::size_t>(n));
    double query = 0;
    LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, w.data(), n, ipiv.data(), &query, -1);
    std::vector<double> work(static_cast<std::size_t>(std::max<double>(query, n)));
    lapack_int info = 0;
    for (auto _ : State) {
        std::memcpy(w.data(), a.data(), a.size() * sizeof(double));
        info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, w.data(), n, ipiv.data());
        info |= LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, w.data(), n, ipiv.data(), work.data(), static_cast<lapack_int>(work.size()));
        benchmark::DoNotOptimize(w.data());
    }
    if (info != 0) State.SkipWithError("singular");
}

// ------------------------------------------------------------------ SVD (economy size, with vectors; divide and conquer)

void SVD(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0)), cols = static_cast<int>(State.range(1));
    TMtx a = RandomMtx(rows, cols, 4);
    TMtx u, v;
    TVec s;
    a.SVD(&u, s, &v, true);
    for (auto _ : State) {
        a.SVD(&u, s, &v, true);
        benchmark::DoNotOptimize(s.Values());
    }
    if (a.Status() != 0) State.SkipWithError("no convergence");
}

void SVD_Direct(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0)), cols = static_cast<int>(State.range(1));
    const int k = std::min(rows, cols);
    // Column-major rows x cols data.
    const std::vector<double> a = AsVector(RandomMtx(cols, rows, 4));
    std::vector<double> w(a.size()), s(static_cast<std::size_t>(k));
    std::vector<double> u(static_cast<std::size_t>(rows) * k), vt(static_cast<std::size_t>(k) * cols);
    std::vector<lapack_int> iwork(static_cast<std::size_t>(8 * k));
    double query = 0;
    LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, 'S', rows, cols, w.data(), rows, s.data(), u.data(), rows, vt.data(), k, &query, -1,
                        iwork.data());
    std::vector<double> work(static_cast<std::size_t>(query));
    lapack_int info = 0;
    for (auto _ : State) {
        std::memcpy(w.data(), a.data(), a.size() * sizeof(double));
        info = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, 'S', rows, cols, w.data(), rows, s.data(), u.data(), rows, vt.data(), k,
                                   work.data(), static_cast<lapack_int>(work.size()), iwork.data());
        benchmark::DoNotOptimize(s.data());
    }
    if (info != 0) State.SkipWithError("no convergence");
}

// ------------------------------------------------------------------ least squares

void LQRSolve(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0)), cols = static_cast<int>(State.range(1));
    TMtx a = RandomMtx(rows, cols, 5);
    TVec b, x;
    b.Size(rows, false);
    for (int i = 0; i < rows; ++i) b.Values()[i] = std::sin(i);
    a.LQRSolve(b, x);
    for (auto _ : State) {
        a.LQRSolve(b, x);
        benchmark::DoNotOptimize(x.Values());
    }
    Flops(State, 2.0 * rows * cols * cols - 2.0 * cols * cols * cols / 3.0);
}

void LQRSolve_Direct(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0)), cols = static_cast<int>(State.range(1));
    const std::vector<double> a = AsVector(RandomMtx(cols, rows, 5));  // column-major rows x cols
    std::vector<double> b(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) b[static_cast<std::size_t>(i)] = std::sin(i);
    std::vector<double> w(a.size()), x(b.size());
    double query = 0;
    LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'N', rows, cols, 1, w.data(), rows, x.data(), rows, &query, -1);
    std::vector<double> work(static_cast<std::size_t>(query));
    for (auto _ : State) {
        std::memcpy(w.data(), a.data(), a.size() * sizeof(double));
        std::memcpy(x.data(), b.data(), b.size() * sizeof(double));
        LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'N', rows, cols, 1, w.data(), rows, x.data(), rows, work.data(),
                           static_cast<lapack_int>(work.size()));
        benchmark::DoNotOptimize(x.data());
    }
    Flops(State, 2.0 * rows * cols * cols - 2.0 * cols * cols * cols / 3.0);
}

// Wall clock in milliseconds, plus the best repetition: on a shared machine the least disturbed
// run is the one that says most about the code.
void Configure(benchmark::internal::Benchmark* B) {
    B->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

}  // namespace

BENCHMARK(Mul)->Arg(1000)->Arg(2000)->Apply(Configure);
BENCHMARK(Mul_Direct)->Arg(1000)->Arg(2000)->Apply(Configure);
BENCHMARK(Inv)->Arg(1000)->Apply(Configure);
BENCHMARK(Inv_Direct)->Arg(1000)->Apply(Configure);
BENCHMARK(SVD)->Args({2000, 200})->Args({500, 500})->Apply(Configure);
BENCHMARK(SVD_Direct)->Args({2000, 200})->Args({500, 500})->Apply(Configure);
BENCHMARK(LQRSolve)->Args({10000, 50})->Apply(Configure);
BENCHMARK(LQRSolve_Direct)->Args({10000, 50})->Apply(Configure);

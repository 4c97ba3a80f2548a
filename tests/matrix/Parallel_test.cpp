// Work sharing on long vectors: every shared operation gives the same bits on 1, 2 and 8
// threads (sums, compensated autocorrelation sums, extrema, elementwise kernels, the caller's
// rounding mode), the pool runs every task once, also when jobs nest or arrive from several
// threads at once, and the thread-count setting and its environment text.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <tesmora/Pellaro.h>
#include "matrix/detail/Parallel.h"

using namespace Tesmora;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Restores the process-wide thread count when a test ends.
class ThreadCountGuard {
public:
    ThreadCountGuard() : FSaved(NumThreads()) {}
    ~ThreadCountGuard() { SetNumThreads(FSaved); }

private:
    int FSaved;
};

// Long enough to be shared, and not a multiple of any piece length, so the last pieces are short.
constexpr int LongLength = 3 * (1 << 18) + 12345;

// Values over many binades with both signs: any change in the order of additions shows in the
// last bits of a sum.
TVec WideValues(int n, std::uint64_t seed, bool positive = false) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> exponent(-30, 30), unit(0, 1);
    TVec v;
    v.Size(n, false);
    for (int i = 0; i < n; ++i) {
        const double x = std::exp(exponent(rng)) * (0.5 + unit(rng));
        v.Values()[i] = positive || unit(rng) < 0.5 ? x : -x;
    }
    return v;
}

// Values near one (a series with a mean, as a statistic sees it) with centred noise.
TVec Series(int n, std::uint64_t seed, bool complex) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0, 1);
    TVec v;
    v.Size(complex ? 2 * n : n, false);
    for (int i = 0; i < v.Length(); ++i) v.Values()[i] = 1e3 + noise(rng);
    if (complex) v.SetComplex(true);
    return v;
}

std::vector<std::uint64_t> Bits(const double* x, std::size_t n) {
    std::vector<std::uint64_t> bits(n);
    std::memcpy(bits.data(), x, n * sizeof(double));
    return bits;
}

std::vector<std::uint64_t> Bits(std::initializer_list<double> values) {
    std::vector<double> v(values);
    return Bits(v.data(), v.size());
}

std::vector<std::uint64_t> Bits(const TVec& v) { return Bits(v.Values(), static_cast<std::size_t>(v.DoubleCount())); }

struct TCase {
    const char* Name;
    std::function<std::vector<std::uint64_t>()> Run;
};

// Every case computes its result from fixed data; each runs on 1, 2 and 8 threads.
std::vector<TCase> Cases() {
    static const TVec wide = WideValues(LongLength, 1);
    static const TVec wide2 = WideValues(LongLength, 2);
    static const TVec positive = WideValues(LongLength, 3, true);
    static const TVec series = Series(LongLength, 4, false);
    static const TVec cseries = Series(LongLength / 2, 5, true);
    static const TVec cwide = [] {
        TVec v = WideValues(LongLength, 6);
        v.SetComplex(true);
        return v;
    }();
    static const TVec withSpecials = [] {
        TVec v = WideValues(LongLength, 7);
        // NaN at the start of a piece and inside one, both zeros, an infinity of each sign.
        v.Values()[1 << 16] = NAN;
        v.Values()[100000] = NAN;
        v.Values()[200000] = 0.0;
        v.Values()[300000] = -0.0;
        v.Values()[400000] = Inf;
        v.Values()[500000] = -Inf;
        return v;
    }();
    static const TMtx matrix = [] {
        TMtx m;
        m.Size(LongLength / 7, 7, false);
        for (int i = 0; i < m.Length(); ++i) m.Values1D()[i] = wide.Values()[i];
        return m;
    }();
    return {
        {"Sum", [] { return Bits({wide.Sum()}); }},
        {"Mean", [] { return Bits({wide.Mean()}); }},
        {"StdDev", [] { return Bits({series.StdDev(series.Mean())}); }},
        {"ComplexSum",
         [] {
             TCplx s;
             cwide.Sum(s);
             return Bits({s.Re, s.Im});
         }},
        {"ComplexStdDev",
         [] {
             TCplx m;
             cseries.Mean(m);
             return Bits({cseries.StdDev(m)});
         }},
        {"MinMax", [] { return Bits({wide.Min(), wide.Max(), positive.Min()}); }},
        {"MinMaxWithSpecialValues", [] { return Bits({withSpecials.Min(), withSpecials.Max()}); }},
        {"DotProd", [] { return Bits({wide.DotProd(wide2)}); }},
        {"ComplexDotProd",
         [] {
             TCplx plain, conjugated;
             cwide.DotProd(cseries, plain, false);
             cwide.DotProd(cseries, conjugated, true);
             return Bits({plain.Re, plain.Im, conjugated.Re, conjugated.Im});
         }},
        {"NormL2", [] { return Bits({wide.NormL2(), wide.NormL2(wide2, false), wide.NormL2(wide2, true)}); }},
        {"AutoCorrCompensated",
         [] {
             TVec centred;
             centred.Copy(series);
             centred.Offset(-series.Mean());
             TVec r;
             r.AutoCorrNormal(centred, 11);
             return Bits(r);
         }},
        {"AutoCorrComplexCompensated",
         [] {
             TVec r;
             r.AutoCorrNormal(cseries, 5);
             return Bits(r);
         }},
        {"AutoCorrManyLags",
         [] {
             TVec x;
             x.Copy(series);
             x.Resize((1 << 18) + 3, false);
             TVec r;
             r.AutoCorrNormal(x, 70);
             return Bits(r);
         }},
        {"MatrixSums",
         [] {
             TVec rows, cols;
             matrix.SumRows(rows);
             matrix.SumCols(cols);
             std::vector<std::uint64_t> bits = Bits({matrix.Sum()});
             for (auto b : Bits(rows)) bits.push_back(b);
             for (auto b : Bits(cols)) bits.push_back(b);
             return bits;
         }},
        {"Elementwise",
         [] {
             TVec a, b, c;
             a.Copy(positive);
             a.Ln();
             b.Copy(wide);
             b.Exp();
             c.Mul(a, b);
             c.Add(wide2, 0.75, 0);
             c.DivideVec(positive);
             c.Power(1.5);
             std::vector<std::uint64_t> bits = Bits(a);
             for (auto v : Bits(b)) bits.push_back(v);
             for (auto v : Bits(c)) bits.push_back(v);
             return bits;
         }},
        {"ElementwiseComplex",
         [] {
             TVec a, b;
             a.Copy(cwide);
             a.Inv(1e-3);
             b.Ln(cseries);
             b.Mul(a);
             TVec mag;
             mag.Mag(b);
             std::vector<std::uint64_t> bits = Bits(b);
             for (auto v : Bits(mag)) bits.push_back(v);
             return bits;
         }},
    };
}

}  // namespace

TEST(Parallel, ResultsAreTheSameBitsOnOneTwoAndEightThreads) {
    ThreadCountGuard guard;
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        SetNumThreads(1);
        const auto reference = c.Run();
        for (int threads : {2, 8}) {
            SetNumThreads(threads);
            EXPECT_EQ(c.Run(), reference) << threads << " threads";
        }
    }
}

TEST(Parallel, LongReductionsKeepTheirAccuracy) {
    // The shared pairwise sum is the one-thread tree; the autocorrelation joins its pieces'
    // double-double sums exactly: both checked against 113-bit sums of the same terms.
    ThreadCountGuard guard;
    SetNumThreads(8);
    const TVec x = WideValues(LongLength, 11);
    __float128 exact = 0;
    double absSum = 0;
    for (int i = 0; i < x.Length(); ++i) {
        exact += x.Values()[i];
        absSum += std::fabs(x.Values()[i]);
    }
    // Pairwise over blocks of 256 in eight lanes: error below (32 + log2(n/256))·eps·Σ|x|.
    EXPECT_LE(std::fabs(x.Sum() - static_cast<double>(exact)), 48 * 0x1p-53 * absSum);

    TVec centred = Series(LongLength, 12, false);
    centred.Offset(-centred.Mean());
    TVec r;
    r.AutoCorrNormal(centred, 3);
    for (int k = 0; k < 3; ++k) {
        __float128 ref = 0;
        double terms = 0;
        for (int i = 0; i + k < centred.Length(); ++i) {
            ref += static_cast<__float128>(centred.Values()[i + k]) * centred.Values()[i];
            terms += std::fabs(centred.Values()[i + k] * centred.Values()[i]);
        }
        // As accurate as the sum formed in twice the precision and rounded once.
        const double want = static_cast<double>(ref);
        EXPECT_LE(std::fabs(r.Values()[k] - want), 0x1p-52 * std::fabs(want) + 1e-26 * terms) << "lag " << k;
    }
    // Extrema found where they open a piece (65536 is where the second piece begins), and NaN
    // there makes them NaN as anywhere else.
    TVec e = WideValues(LongLength, 13, true);
    e.Values()[1 << 16] = -5;
    e.Values()[(1 << 16) + 1] = 1e300;
    EXPECT_EQ(e.Min(), -5);
    EXPECT_EQ(e.Max(), 1e300);
    e.Values()[1 << 16] = NAN;
    EXPECT_TRUE(std::isnan(e.Min()));
    EXPECT_TRUE(std::isnan(e.Max()));

    // An overflowing product still gives the plain sum's infinity, not the compensation's NaN.
    TVec big;
    big.Size(LongLength, false);
    big.SetVal(1e200);
    r.AutoCorrNormal(big, 2);
    EXPECT_EQ(r.Values()[0], Inf);
    EXPECT_EQ(r.Values()[1], Inf);
}

TEST(Parallel, WorkersRoundAsTheCallerDoes) {
    ThreadCountGuard guard;
    const TVec a = WideValues(LongLength, 21), b = WideValues(LongLength, 22);
    auto compute = [&](int threads, int rounding) {
        SetNumThreads(threads);
        const int saved = std::fegetround();
        std::fesetround(rounding);
        TVec c;
        c.Add(a, b);
        c.Scale(1.0 / 3.0);
        std::fesetround(saved);
        return Bits(c);
    };
    // The workers start (and take their control register from the caller) under the default
    // rounding; later jobs in another mode must still round that way on every thread.
    const auto nearest = compute(8, FE_TONEAREST);
    for (int rounding : {FE_UPWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        SCOPED_TRACE(rounding);
        const auto one = compute(1, rounding);
        EXPECT_EQ(compute(8, rounding), one);
        if (rounding != FE_TONEAREST) {
            EXPECT_NE(one, nearest);  // the mode did change the results
        }
    }
}

TEST(Parallel, EveryTaskRunsOnceAlsoNestedAndFromSeveralThreads) {
    ThreadCountGuard guard;
    SetNumThreads(8);
    struct TRow {
        const char* Name;
        std::size_t Tasks;
    };
    for (const TRow& row : {TRow{"fewer tasks than threads", 3}, TRow{"many tasks", 1000}, TRow{"one task", 1}}) {
        SCOPED_TRACE(row.Name);
        std::vector<std::atomic<int>> runs(row.Tasks);
        auto task = [&](std::size_t t) noexcept {
            runs[t].fetch_add(1, std::memory_order_relaxed);
            // A job started from inside a task runs on that thread, to the end.
            std::atomic<int> inner{0};
            auto nested = [&](std::size_t) noexcept { inner.fetch_add(1, std::memory_order_relaxed); };
            detail::RunTasks(4, nested);
            if (inner.load() != 4) runs[t].fetch_add(100);
        };
        for (int round = 0; round < 20; ++round) detail::RunTasks(row.Tasks, task);
        for (std::size_t t = 0; t < row.Tasks; ++t) EXPECT_EQ(runs[t].load(), 20) << "task " << t;
    }

    // Four callers at once: one has the pool, the others run alone; all get the same sums.
    const TVec x = WideValues(LongLength, 31);
    const double want = x.Sum();
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int i = 0; i < 30; ++i)
                if (std::bit_cast<std::uint64_t>(x.Sum()) != std::bit_cast<std::uint64_t>(want)) wrong.fetch_add(1);
        });
    for (auto& t : callers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Parallel, ThreadCountSettingAndItsEnvironmentText) {
    ThreadCountGuard guard;
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(DefaultNumThreads(), std::min(CPU_COUNT(&set), 256));
    SetNumThreads(3);
    EXPECT_EQ(NumThreads(), 3);
    SetNumThreads(0);
    EXPECT_EQ(NumThreads(), DefaultNumThreads());
    SetNumThreads(100000);
    EXPECT_EQ(NumThreads(), 256);

    struct TRow {
        const char* Text;
        int Want;
    };
    const TRow rows[] = {{"4", 4}, {"1", 1}, {"256", 256}, {"100000", 256}, {"99999999999999999999", 7},
                         {"0", 7}, {"-2", 7}, {"", 7},       {"abc", 7},     {"3x", 7},
                         {" 5", 7}, {"5 ", 7}, {"+8", 7}, {"\t8", 7}, {"08", 8}, {nullptr, 7}};
    for (const TRow& row : rows)
        EXPECT_EQ(detail::ParseThreadCount(row.Text, 7), row.Want) << (row.Text ? row.Text : "(unset)");
}

TEST(Parallel, AForkedChildComputesAloneAndExits) {
    // The child of a fork has none of the workers: it must still compute (on its own thread)
    // and exit without waiting for workers that do not exist.
    ThreadCountGuard guard;
    SetNumThreads(8);
    const TVec x = WideValues(LongLength, 41);
    const double want = x.Sum();  // the workers exist from here on
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TVec y;
        y.Copy(x);
        y.Scale(2.0);
        std::exit(y.Sum() == 2 * want && x.Sum() == want ? 0 : 1);  // runs the static destructors
    }
    int status = 0;
    pid_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the forked child did not exit";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

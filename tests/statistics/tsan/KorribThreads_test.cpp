// Korrib from several threads at once: each thread runs a mix of statistics routines on its own
// data, round after round, and every result must equal, bit for bit, what the same call gave on
// one thread before the others started. The routines share the pool of temporaries, the
// probability functions' per-thread caches, the vector kernels' dispatch and the process-wide
// seed source; a result that depends on another thread's work shows here as a mismatch, and the
// ThreadSanitizer build (scripts/test, OpenBLAS pinned to one thread because its own workers are
// not instrumented) reports the race that caused it.
//
// The random generator draws from fresh streams on every call, so its values differ from call to
// call by design; what is compared for it is its length and that every variate is finite, and the
// sample mean is held to within six standard errors (a false alarm about once in 10^9 runs).
//
// KORRIB_THREAD_ROUNDS sets the rounds per thread (default 6).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/Regress.h>
#include <tesmora/Statistics.h>

using namespace Tesmora;

namespace {

constexpr int Threads = 4;

int Rounds() {
    const char* text = std::getenv("KORRIB_THREAD_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? std::min(rounds, 10'000) : 6;
}

// One thread's inputs, drawn from its own seed.
struct TInputs {
    TVec Sample;     // 5000 values: long enough that the routines' temporaries leave the pooled block
    TVec Paired;     // 2000 differences, one of them zero
    TVec Positive;   // gamma-distributed, for the likelihood fit
    TMtx Design;     // 400 x 6, correlated columns, for covariance, PCA and regression
    TVec Response;   // 400 responses of the design
    TMtx Groups;     // 60 x 4, one group per column, for ANOVA1
};

TInputs MakeInputs(std::uint64_t Seed) {
    std::mt19937_64 rng(Seed);
    std::normal_distribution<double> normal(0, 1);
    std::gamma_distribution<double> gamma(2.5, 1.5);
    TInputs in;
    in.Sample.Size(5000, false);
    for (int i = 0; i < 5000; ++i) in.Sample.Values()[i] = 10 + 3 * normal(rng);
    in.Paired.Size(2000, false);
    for (int i = 0; i < 2000; ++i) in.Paired.Values()[i] = 0.1 + normal(rng);
    in.Paired.Values()[17] = 0;
    in.Positive.Size(3000, false);
    for (int i = 0; i < 3000; ++i) in.Positive.Values()[i] = gamma(rng);
    in.Design.Size(400, 6, false);
    in.Response.Size(400, false);
    for (int r = 0; r < 400; ++r) {
        double* row = in.Design.Values(r);
        const double common = normal(rng);
        for (int c = 0; c < 6; ++c) row[c] = (c + 1) * common + normal(rng) + 100 * c;
        in.Response.Values()[r] = 1 + 0.5 * row[0] - 0.25 * row[3] + 0.1 * normal(rng);
    }
    in.Groups.Size(60, 4, false);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 4; ++c) in.Groups.Values(r)[c] = 5 + 0.3 * c + normal(rng);
    return in;
}

// Every output of one round, labelled so a mismatch names its routine.
struct TOutputs {
    std::vector<std::string> Names;
    std::vector<double> Values;
    void Add(const std::string& Name, double Value) {
        Names.push_back(Name);
        Values.push_back(Value);
    }
    void Add(const std::string& Name, const TVec& V) {
        for (int i = 0; i < V.Length() * (V.Complex() ? 2 : 1); ++i) Add(Name + "[" + std::to_string(i) + "]", V.Values()[i]);
    }
    void Add(const std::string& Name, const TMtx& M) {
        for (int i = 0; i < M.Length() * (M.Complex() ? 2 : 1); ++i)
            Add(Name + "[" + std::to_string(i) + "]", M.Values1D()[i]);
    }
};

// The deterministic part of the mix.
TOutputs RunMix(const TInputs& In) {
    TOutputs out;
    out.Add("MeanT", MeanT(In.Sample, 0.2));
    out.Add("Percentile", Percentile(In.Sample, 0.37));

    THypothesisResult result = hrNan;
    double significance = 0;
    WilcoxonSign(In.Paired, 0.0, result, significance);
    out.Add("WilcoxonSign.Significance", significance);
    out.Add("WilcoxonSign.Result", static_cast<double>(result));

    TMtx cov;
    Covariance(In.Design, cov, false);
    out.Add("Covariance", cov);

    TMtx pc, scores;
    TVec eig, percent;
    PCA(In.Design, pc, scores, eig, &percent, PCACorrMat);
    out.Add("PCA.Eig", eig);
    out.Add("PCA.PC", pc);
    out.Add("PCA.Scores", scores);

    TVec b, yCalc;
    TMtx v;
    MulLinRegress(In.Response, In.Design, b, true, &yCalc, &v);
    out.Add("MulLinRegress.B", b);
    out.Add("MulLinRegress.V", v);

    double p = 0;
    const TAnova1Table table = ANOVA1(In.Groups, p);
    out.Add("ANOVA1.F", table.F);
    out.Add("ANOVA1.SSWithin", table.SSWithin);
    out.Add("ANOVA1.P", p);

    double a = 0, scale = 0;
    GammaFit(In.Positive, a, scale, 500, 1e-8);
    out.Add("GammaFit.A", a);
    out.Add("GammaFit.B", scale);
    return out;
}

// The random part: fresh streams each call, so only its properties are compared.
std::string CheckRandomNormal() {
    constexpr int n = 4000;
    TVec x;
    x.Size(n, false);
    RandomNormal(5, 2, x);
    if (x.Length() != n) return "RandomNormal changed the length";
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x.Values()[i])) return "RandomNormal gave a non-finite variate";
    const double mean = x.Mean();
    if (std::fabs(mean - 5) > 6 * 2 / std::sqrt(static_cast<double>(n))) return "RandomNormal mean " + std::to_string(mean);
    return {};
}

std::string FirstDifference(const TOutputs& Expected, const TOutputs& Got) {
    if (Expected.Values.size() != Got.Values.size()) return "a different number of outputs";
    for (std::size_t i = 0; i < Expected.Values.size(); ++i)
        if (std::bit_cast<std::uint64_t>(Expected.Values[i]) != std::bit_cast<std::uint64_t>(Got.Values[i]))
            return Expected.Names[i] + ": " + std::to_string(Got.Values[i]) + " instead of " + std::to_string(Expected.Values[i]);
    return {};
}

}  // namespace

TEST(KorribThreads, RoutineMixGivesTheSingleThreadResultsInEveryThread) {
    std::vector<TInputs> inputs;
    std::vector<TOutputs> expected;
    for (int t = 0; t < Threads; ++t) {
        inputs.push_back(MakeInputs(1000 + static_cast<std::uint64_t>(t)));
        expected.push_back(RunMix(inputs.back()));
        ASSERT_EQ(CheckRandomNormal(), "");
    }
    const TPoolStats before = PoolStats();

    const int rounds = Rounds();
    std::atomic<int> mismatches{0};
    std::mutex firstLock;
    std::string first;
    const auto report = [&](int Thread, int Round, const std::string& What) {
        ++mismatches;
        const std::lock_guard<std::mutex> lock(firstLock);
        if (first.empty()) first = "thread " + std::to_string(Thread) + ", round " + std::to_string(Round) + ": " + What;
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                try {
                    const std::string diff = FirstDifference(expected[static_cast<std::size_t>(t)],
                                                             RunMix(inputs[static_cast<std::size_t>(t)]));
                    if (!diff.empty()) report(t, r, diff);
                    const std::string random = CheckRandomNormal();
                    if (!random.empty()) report(t, r, random);
                } catch (const Exception& e) {
                    report(t, r, std::string("raised ") + e.what());
                }
            }
        });
    for (auto& w : workers) w.join();

    EXPECT_EQ(mismatches.load(), 0) << first;
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

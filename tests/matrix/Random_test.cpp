// Random streams of TVec: seeding, warm-up, continuation, reset, reproducibility, and the
// distribution of the values.
//
// The stream tests replay the documented rule with the generators of detail/Rng.h (seed from
// the host generator, c + Length values discarded, then the stream continues) and compare
// every value. The statistical tests run at a fixed seed (TESMORA_SEED in the environment
// replaces it) and state the probability with which a correct generator would fail them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include "matrix/detail/Rng.h"

namespace Tesmora {
namespace {

using TFill = std::function<void(detail::TXoshiro256&, double*, std::size_t)>;

TFill Uniform(double Low, double High) {
    return [=](detail::TXoshiro256& G, double* Dst, std::size_t N) { detail::FillUniform(G, Dst, N, Low, High); };
}
TFill Gauss(double Mean, double StdDev) {
    return [=](detail::TXoshiro256& G, double* Dst, std::size_t N) { detail::FillGauss(G, Dst, N, Mean, StdDev); };
}

// Replays one stream: Start draws the seed and the warm-up count from the host generator
// exactly as a stream initialization does; Next yields the following values.
class TStreamReplica {
public:
    void Start(int Length, bool Complex, const TFill& Fill) {
        const std::uint32_t seed = detail::HostRandom(2147418111u) + 65536u;
        FGen.Seed(seed);
        const std::uint32_t c = detail::HostRandom(100) + 100;
        std::vector<double> discard((c + static_cast<std::size_t>(Length)) * (Complex ? 2 : 1));
        Fill(FGen, discard.data(), discard.size());
    }
    std::vector<double> Next(std::size_t Doubles, const TFill& Fill) {
        std::vector<double> v(Doubles);
        Fill(FGen, v.data(), v.size());
        return v;
    }

private:
    detail::TXoshiro256 FGen;
};

std::vector<double> ValuesOf(const TVec& V) { return {V.Values(), V.Values() + V.DoubleCount()}; }

// ================================================================== fixed sequences

// The replays above compare the streams with the generators they are built on, so a change of
// those generators would pass them. These values were recorded once from the generators as
// released: a change of sequence (generator, seeding, warm-up, scaling) shows here. Written with
// 17 significant digits, so each is the double exactly.
TEST(RandomGolden, GeneratorAndHostSequencesAfterAGivenSeed) {
    detail::TXoshiro256 g;
    g.Seed(20240101);
    for (const std::uint64_t expected :
         {0xf172e173030bdca5ull, 0xa2bde4106dedb789ull, 0x005c54c0f299c66aull, 0x343f29ed888663edull})
        EXPECT_EQ(g.Next(), expected);
    RandSeed(1234);
    for (const std::uint32_t expected : {1569046527u, 1273182418u, 434063795u, 657511062u})
        EXPECT_EQ(detail::HostRandom(2147418111u), expected);
}

TEST(RandomGolden, VectorStreamsAfterAGivenSeed) {
    struct TCase {
        const char* Name;
        int Length;
        bool Complex;
        std::function<void(TVec&)> Fill;
        std::vector<double> First, Continued;  // Continued: the next fill, when checked
    };
    const TCase Cases[] = {
        {"uniform on [-2, 3)", 4, false, [](TVec& v) { v.RandUniform(-2, 3); },
         {-1.791657848074633, -1.9365885013779525, 0.59235657334563641, 0.63014202540537223},
         {0.15916724496532586, -1.489983669915016, -1.8217605911472221, -0.20741976894391656}},
        {"Gaussian, mean -2, deviation 3", 4, false, [](TVec& v) { v.RandGauss(-2, 3); },
         {-6.1202392875482188, 0.75167294246546623, -2.1147908033101892, -2.2260454089426762}, {}},
        {"complex standard Gaussian", 2, true, [](TVec& v) { v.RandGauss(0, 1); },
         {-0.2860314961457715, -0.19568466963309905, -1.4110960236939967, -1.0869067475621375}, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        RandSeed(1234);
        TVec v;
        v.Size(C.Length, C.Complex);
        C.Fill(v);
        EXPECT_EQ(ValuesOf(v), C.First);
        if (C.Continued.empty()) continue;
        C.Fill(v);
        EXPECT_EQ(ValuesOf(v), C.Continued);
    }
}

// ================================================================== stream rules

struct TStreamCase {
    const char* Name;
    int Length;
    bool Complex;
    bool Gaussian;
};

class RandomStream : public ::testing::TestWithParam<TStreamCase> {};

// Lengths below, inside and above the warm-up range 100..199 exercise every split of the
// discarded values into whole blocks and a remainder.
TEST_P(RandomStream, SeedsWarmsUpAndContinues) {
    const TStreamCase& p = GetParam();
    const TFill fill = p.Gaussian ? Gauss(-2, 3) : Uniform(-2, 3);
    const std::size_t doubles = static_cast<std::size_t>(p.Length) * (p.Complex ? 2 : 1);

    RandSeed(1234);
    TStreamReplica replica;
    replica.Start(p.Length, p.Complex, fill);
    const std::vector<double> first = replica.Next(doubles, fill);
    const std::vector<double> second = replica.Next(doubles, fill);

    RandSeed(1234);
    TVec v;
    v.Size(p.Length, p.Complex);
    p.Gaussian ? v.RandGauss(-2, 3) : v.RandUniform(-2, 3);
    EXPECT_EQ(ValuesOf(v), first);
    p.Gaussian ? v.RandGauss(-2, 3) : v.RandUniform(-2, 3);
    EXPECT_EQ(ValuesOf(v), second) << "a fill with unchanged arguments continues the stream";
}

INSTANTIATE_TEST_SUITE_P(Lengths, RandomStream,
                         ::testing::Values(TStreamCase{"Uniform1", 1, false, false}, TStreamCase{"Uniform3", 3, false, false},
                                           TStreamCase{"Uniform150", 150, false, false},
                                           TStreamCase{"Uniform5000", 5000, false, false},
                                           TStreamCase{"UniformComplex7", 7, true, false},
                                           TStreamCase{"Gauss1", 1, false, true}, TStreamCase{"Gauss150", 150, false, true},
                                           TStreamCase{"Gauss5000", 5000, false, true},
                                           TStreamCase{"GaussComplex77", 77, true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RandomStreams, NewBoundsReseedAndArgumentlessFillContinuesWithThem) {
    const int n = 20;
    RandSeed(99);
    TStreamReplica replica;
    replica.Start(n, false, Uniform(0, 1));
    const auto a = replica.Next(n, Uniform(0, 1));
    replica.Start(n, false, Uniform(0, 2));  // different bounds: fresh seed from the host generator
    const auto b = replica.Next(n, Uniform(0, 2));
    const auto c = replica.Next(n, Uniform(0, 2));

    RandSeed(99);
    TVec v;
    v.Size(n);
    EXPECT_EQ(ValuesOf(v.RandUniform(0, 1)), a);
    EXPECT_EQ(ValuesOf(v.RandUniform(0, 2)), b);
    EXPECT_EQ(ValuesOf(v.RandUniform()), c);
}

TEST(RandomStreams, GaussianParametersAreRememberedByTheArgumentlessFill) {
    const int n = 20;
    RandSeed(5);
    TStreamReplica replica;
    replica.Start(n, false, Gauss(10, 0.5));
    const auto a = replica.Next(n, Gauss(10, 0.5));
    const auto b = replica.Next(n, Gauss(10, 0.5));

    RandSeed(5);
    TVec v;
    v.Size(n);
    EXPECT_EQ(ValuesOf(v.RandGauss(10, 0.5)), a);
    EXPECT_EQ(ValuesOf(v.RandGauss()), b);
}

TEST(RandomStreams, ResetRandMakesBothStreamsReseed) {
    const int n = 8;
    RandSeed(77);
    TStreamReplica uni;
    TStreamReplica gau;
    uni.Start(n, false, Uniform(0, 1));
    uni.Next(n, Uniform(0, 1));
    gau.Start(n, false, Gauss(0, 1));
    gau.Next(n, Gauss(0, 1));
    uni.Start(n, false, Uniform(0, 1));
    const auto u = uni.Next(n, Uniform(0, 1));
    gau.Start(n, false, Gauss(0, 1));
    const auto g = gau.Next(n, Gauss(0, 1));

    RandSeed(77);
    TVec v;
    v.Size(n);
    v.RandUniform();
    v.RandGauss();
    v.ResetRand();
    EXPECT_EQ(ValuesOf(v.RandUniform()), u);
    EXPECT_EQ(ValuesOf(v.RandGauss()), g);
}

TEST(RandomStreams, UniformAndGaussianStreamsAreIndependent) {
    const int n = 16;
    RandSeed(3);
    TStreamReplica uni;
    uni.Start(n, false, Uniform(0, 1));
    uni.Next(n, Uniform(0, 1));
    TStreamReplica gau;
    gau.Start(n, false, Gauss(0, 1));
    const auto g = gau.Next(n, Gauss(0, 1));
    const auto u = uni.Next(n, Uniform(0, 1));

    RandSeed(3);
    TVec v;
    v.Size(n);
    v.RandUniform(0, 1);
    EXPECT_EQ(ValuesOf(v.RandGauss(0, 1)), g);
    EXPECT_EQ(ValuesOf(v.RandUniform(0, 1)), u) << "the Gaussian fill must not disturb the uniform stream";
}

// An empty vector neither seeds nor initializes: the first real fill afterwards is a fresh
// (0, 1) stream drawn from an untouched host generator.
TEST(RandomStreams, EmptyVectorLeavesStreamsUninitialized) {
    const int n = 5;
    RandSeed(11);
    TStreamReplica uni;
    uni.Start(n, false, Uniform(0, 1));
    const auto u = uni.Next(n, Uniform(0, 1));
    TStreamReplica gau;
    gau.Start(n, false, Gauss(0, 1));
    const auto g = gau.Next(n, Gauss(0, 1));

    RandSeed(11);
    TVec v;
    v.RandGauss(5, 2).RandGauss().RandUniform().RandUniform(3, 4);
    v.Size(n);
    EXPECT_EQ(ValuesOf(v.RandUniform()), u);
    EXPECT_EQ(ValuesOf(v.RandGauss()), g);
}

TEST(RandomStreams, PooledVectorStartsUninitialized) {
    int slot = -1;
    {
        TVecTemp t;
        slot = t->PoolIndex();
        t->Size(10).RandUniform(5, 6).RandGauss(7, 8);
    }
    const int n = 10;
    RandSeed(21);
    TStreamReplica uni;
    uni.Start(n, false, Uniform(0, 1));
    const auto u = uni.Next(n, Uniform(0, 1));
    TStreamReplica gau;
    gau.Start(n, false, Gauss(0, 1));
    const auto g = gau.Next(n, Gauss(0, 1));

    RandSeed(21);
    TVecTemp t;
    ASSERT_EQ(t->PoolIndex(), slot) << "the test needs the same pooled object back";
    t->Size(n);
    EXPECT_EQ(ValuesOf(t->RandUniform()), u);
    EXPECT_EQ(ValuesOf(t->RandGauss()), g);
}

TEST(RandomStreams, SameSeedSameNumbersOtherSeedOtherNumbers) {
    const auto run = [](std::uint64_t Seed) {
        RandSeed(Seed);
        TVec a;
        TVec b;
        a.Size(100).RandUniform(0, 1);
        b.Size(50, true).RandGauss(1, 2);
        std::vector<double> all = ValuesOf(a);
        const auto more = ValuesOf(b);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    EXPECT_EQ(run(2024), run(2024));
    EXPECT_NE(run(2024), run(2025));
}

TEST(RandomStreams, TwoVectorsNeverShareAStream) {
    RandSeed(8);
    TVec a;
    TVec b;
    a.Size(64).RandUniform(0, 1);
    b.Size(64).RandUniform(0, 1);
    EXPECT_NE(ValuesOf(a), ValuesOf(b));
}

TEST(RandomStreams, FillsReturnSelfForChaining) {
    TVec v;
    v.Size(4);
    EXPECT_EQ(&v.RandUniform(0, 1), &v);
    EXPECT_EQ(&v.RandUniform(), &v);
    EXPECT_EQ(&v.RandGauss(0, 1), &v);
    EXPECT_EQ(&v.RandGauss(), &v);
    EXPECT_EQ(&v.ResetRand(), &v);
}

// ================================================================== bounds and parameters

struct TBoundsCase {
    const char* Name;
    double Low;
    double High;
};

class RandomUniformBounds : public ::testing::TestWithParam<TBoundsCase> {};

TEST_P(RandomUniformBounds, ValuesStayBetweenTheBounds) {
    const TBoundsCase& p = GetParam();
    RandSeed(17);
    TVec v;
    v.Size(10000).RandUniform(p.Low, p.High);
    const double lo = std::min(p.Low, p.High);
    const double hi = std::max(p.Low, p.High);
    for (int i = 0; i < v.Length(); ++i) {
        ASSERT_TRUE(std::isfinite(v.Values()[i])) << i;
        ASSERT_GE(v.Values()[i], lo) << i;
        ASSERT_LE(v.Values()[i], hi) << i;
    }
    if (lo != hi) {  // the whole interval is used (written so that hi - lo may overflow)
        EXPECT_LT(v.Min(), 0.99 * lo + 0.01 * hi);
        EXPECT_GT(v.Max(), 0.01 * lo + 0.99 * hi);
    }
}

INSTANTIATE_TEST_SUITE_P(Intervals, RandomUniformBounds,
                         ::testing::Values(TBoundsCase{"Unit", 0, 1}, TBoundsCase{"Shifted", -7.5, -2.5},
                                           TBoundsCase{"Equal", 4, 4}, TBoundsCase{"Reversed", 3, -1},
                                           TBoundsCase{"Tiny", 1, 1 + 1e-12},
                                           TBoundsCase{"WidthOverflows", -DBL_MAX, DBL_MAX}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Jumps are checked against plain stepping on both sides of the distance from which Advance
// jumps instead of stepping, and at lengths that are no power of two.
TEST(RandomStreams, AdvanceEqualsThatManySteps) {
    for (const std::uint64_t seed : {std::uint64_t{1}, std::uint64_t{0x9E3779B97F4A7C15ULL}}) {
        for (const std::uint64_t steps : {0ULL, 1ULL, 255ULL, 256ULL, 4096ULL, 4097ULL, 65537ULL, 1000003ULL}) {
            detail::TXoshiro256 stepped;
            stepped.Seed(seed);
            detail::TXoshiro256 jumped = stepped;
            for (std::uint64_t i = 0; i < steps; ++i) stepped.Next();
            jumped.Advance(steps);
            for (int w = 0; w < 4; ++w) EXPECT_EQ(jumped.S[w], stepped.S[w]) << "seed " << seed << ", " << steps << " steps";
        }
    }
}

// A long uniform fill is shared among threads from jumped start states: every value must still
// be the stream's own, in order, whatever the thread count, and the stream must continue from
// the end of the fill. The replica steps one generator through the documented sequence.
TEST(RandomStreams, LongUniformFillsAreTheStreamOnEveryThreadCount) {
    const int n = (1 << 18) + 7;  // above the sharing threshold, not a multiple of any piece count
    std::vector<double> first(static_cast<std::size_t>(n) * 2), second(first.size());
    RandSeed(2027);
    {
        const std::uint32_t seed = detail::HostRandom(2147418111u) + 65536u;
        detail::TXoshiro256 g;
        g.Seed(seed);
        const std::uint32_t c = detail::HostRandom(100) + 100;
        for (std::size_t i = 0; i < (c + static_cast<std::size_t>(n)) * 2; ++i) g.Next();
        for (double& x : first) x = -1 + 4 * g.NextUnit();
        for (double& x : second) x = -1 + 4 * g.NextUnit();
    }
    for (const int threads : {1, 2, 3, 8}) {
        SetNumThreads(threads);
        RandSeed(2027);
        TVec v;
        v.Size(n, true);
        v.RandUniform(-1, 3);
        EXPECT_TRUE(ValuesOf(v) == first) << threads << " threads, first fill";
        v.RandUniform(-1, 3);
        EXPECT_TRUE(ValuesOf(v) == second) << threads << " threads, continued fill";
    }
    SetNumThreads(0);
}

TEST(RandomStreams, NonFiniteArgumentsGiveNonFiniteValuesAndTerminate) {
    TVec v;
    v.Size(100);
    v.RandUniform(NAN, 1);
    for (int i = 0; i < v.Length(); ++i) EXPECT_TRUE(std::isnan(v.Values()[i]));
    v.RandGauss(0, NAN);
    for (int i = 0; i < v.Length(); ++i) EXPECT_TRUE(std::isnan(v.Values()[i]));
    v.RandGauss(INF, 1);
    for (int i = 0; i < v.Length(); ++i) EXPECT_EQ(v.Values()[i], INF);
    v.RandGauss(3, 0);
    for (int i = 0; i < v.Length(); ++i) EXPECT_EQ(v.Values()[i], 3);
}

// ================================================================== distribution

// Errors in the wedges shift too little mass for any sample-based test of practical size, so the
// ziggurat's geometry is checked directly: every layer has the same area V, the top layer closes
// at density 1, and the fast-path limits are the ratios of neighbouring edges.
TEST(RandomDistribution, ZigguratLayersHaveEqualAreaAndClose) {
    const detail::TZigguratTables& t = detail::ZigguratTables();
    constexpr double m = 0x1.0p52;
    const auto edge = [&](int i) { return t.W[i] * m; };  // x_i, increasing with i
    const double r = detail::TZigguratTables::R;
    const double v = detail::TZigguratTables::V;
    EXPECT_EQ(edge(255), r);
    // Base strip: rectangle up to R plus the tail.
    EXPECT_NEAR(r * std::exp(-0.5 * r * r) + std::sqrt(PI / 2) * std::erfc(r / std::sqrt(2.0)), v, 1e-10 * v);  // V is published to 12 digits
    for (int i = 1; i <= 255; ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        EXPECT_NEAR(t.F[i], std::exp(-0.5 * edge(i) * edge(i)), 1e-15);
        ASSERT_GT(edge(i), i > 1 ? edge(i - 1) : 0.0);
        const double upper = i > 1 ? t.F[i - 1] : 1.0;
        EXPECT_NEAR(edge(i) * (upper - t.F[i]), v, 1e-8 * v) << "area of the layer below x_" << i;
        if (i >= 2) {
            EXPECT_NEAR(static_cast<double>(t.K[i]), edge(i - 1) / edge(i) * m, 2.0);
        }
    }
    EXPECT_EQ(t.K[1], 0u) << "the top layer always takes the wedge test";
    EXPECT_NEAR(static_cast<double>(t.K[0]), r / (v / std::exp(-0.5 * r * r)) * m, 2.0);
}

std::uint64_t TestSeed() {
    const char* env = std::getenv("TESMORA_SEED");
    return env != nullptr ? std::strtoull(env, nullptr, 10) : 20240613;
}

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

struct TMoments {
    double Mean = 0;
    double Variance = 0;
};

TMoments MomentsOf(const double* X, std::size_t N, std::size_t Stride) {
    TMoments m;
    for (std::size_t i = 0; i < N; ++i) m.Mean += X[i * Stride];
    m.Mean /= static_cast<double>(N);
    for (std::size_t i = 0; i < N; ++i) m.Variance += (X[i * Stride] - m.Mean) * (X[i * Stride] - m.Mean);
    m.Variance /= static_cast<double>(N - 1);
    return m;
}

// Chi-square statistic of Cdf(x) against 1000 equiprobable bins.
double ChiSquareUniformBins(const std::vector<double>& X, const std::function<double(double)>& Cdf) {
    constexpr int bins = 1000;
    std::vector<double> count(bins, 0.0);
    for (double x : X) count[std::min(bins - 1, static_cast<int>(Cdf(x) * bins))] += 1;
    const double expected = static_cast<double>(X.size()) / bins;
    double chi2 = 0;
    for (double c : count) chi2 += (c - expected) * (c - expected) / expected;
    return chi2;
}

// Kolmogorov-Smirnov statistic sqrt(n)·D.
double KolmogorovSmirnov(std::vector<double> X, const std::function<double(double)>& Cdf) {
    std::sort(X.begin(), X.end());
    const double n = static_cast<double>(X.size());
    double d = 0;
    for (std::size_t i = 0; i < X.size(); ++i) {
        const double f = Cdf(X[i]);
        d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    return std::sqrt(n) * d;
}

// Every check below fails a correct generator with probability about 1e-6:
//   |z| > 4.89 for the means and variances (normal approximation, two-sided);
//   chi-square with 999 degrees of freedom above 1226.046 (R: qchisq(1 - 1e-6, 999));
//   sqrt(n)·D above 2.693 (asymptotic Kolmogorov distribution, 2·exp(-2t²) = 1e-6).
constexpr double ZLimit = 4.89;
constexpr double Chi2Limit999 = 1226.04618901;
constexpr double KsLimit = 2.693;
constexpr std::size_t SampleSize = 2'000'000;

TEST(RandomDistribution, UniformMomentsHistogramAndKs) {
    const std::uint64_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandSeed(seed);
    TVec v;
    v.Size(static_cast<int>(SampleSize)).RandUniform(0, 1);
    const std::vector<double> x = ValuesOf(v);
    const double n = static_cast<double>(SampleSize);

    const TMoments m = MomentsOf(x.data(), SampleSize, 1);
    EXPECT_LT(std::abs(m.Mean - 0.5) / std::sqrt(1.0 / 12 / n), ZLimit);
    // Var(s²) ≈ (mu4 - sigma^4) / n with mu4 = 1/80, sigma^2 = 1/12.
    EXPECT_LT(std::abs(m.Variance - 1.0 / 12) / std::sqrt((1.0 / 80 - 1.0 / 144) / n), ZLimit);
    EXPECT_LT(ChiSquareUniformBins(x, [](double u) { return u; }), Chi2Limit999);
    EXPECT_LT(KolmogorovSmirnov(x, [](double u) { return u; }), KsLimit);
}

TEST(RandomDistribution, GaussMomentsHistogramAndKs) {
    const std::uint64_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandSeed(seed);
    TVec v;
    v.Size(static_cast<int>(SampleSize)).RandGauss(0, 1);
    const std::vector<double> x = ValuesOf(v);
    const double n = static_cast<double>(SampleSize);

    const TMoments m = MomentsOf(x.data(), SampleSize, 1);
    EXPECT_LT(std::abs(m.Mean) / std::sqrt(1.0 / n), ZLimit);
    EXPECT_LT(std::abs(m.Variance - 1.0) / std::sqrt(2.0 / n), ZLimit);  // Var(s²) ≈ 2·sigma^4 / n
    // Equiprobable bins resolve the ziggurat's layers and wedges; the outermost bins lie beyond
    // 3.09 and so test the tail branch.
    EXPECT_LT(ChiSquareUniformBins(x, NormalCdf), Chi2Limit999);
    EXPECT_LT(KolmogorovSmirnov(x, NormalCdf), KsLimit);
    // The tail beyond the ziggurat's base (3.654...) holds 2.58e-4 of the mass.
    const double tail = static_cast<double>(std::count_if(x.begin(), x.end(), [](double z) { return std::abs(z) > 3.6541528853610088; }));
    const double p = 2 * NormalCdf(-3.6541528853610088);
    EXPECT_LT(std::abs(tail - n * p) / std::sqrt(n * p * (1 - p)), ZLimit);
}

TEST(RandomDistribution, ComplexVectorsFillBothParts) {
    const std::uint64_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandSeed(seed);
    constexpr std::size_t n = 200'000;
    TVec v;
    v.Size(static_cast<int>(n), true);

    struct TPartCase {
        const char* Name;
        bool Gaussian;
        double A, B;           // bounds or mean and deviation
        double Mean, Variance; // of each part
    };
    const TPartCase cases[] = {{"uniform(-1, 3)", false, -1, 3, 1, 16.0 / 12}, {"gauss(2, 0.5)", true, 2, 0.5, 2, 0.25}};
    for (const TPartCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Gaussian ? v.RandGauss(c.A, c.B) : v.RandUniform(c.A, c.B);
        ASSERT_EQ(v.Length(), static_cast<int>(n));
        const TMoments re = MomentsOf(v.Values(), n, 2);
        const TMoments im = MomentsOf(v.Values() + 1, n, 2);
        const double se = std::sqrt(c.Variance / n);
        EXPECT_LT(std::abs(re.Mean - c.Mean) / se, ZLimit);
        EXPECT_LT(std::abs(im.Mean - c.Mean) / se, ZLimit);
        EXPECT_NEAR(re.Variance, c.Variance, 0.02 * c.Variance);
        EXPECT_NEAR(im.Variance, c.Variance, 0.02 * c.Variance);
        // The parts must not be copies or functions of each other: their correlation is ~N(0, 1/n).
        double cov = 0;
        for (std::size_t i = 0; i < n; ++i) cov += (v.Values()[2 * i] - re.Mean) * (v.Values()[2 * i + 1] - im.Mean);
        const double corr = cov / static_cast<double>(n - 1) / std::sqrt(re.Variance * im.Variance);
        EXPECT_LT(std::abs(corr) * std::sqrt(static_cast<double>(n)), ZLimit);
    }
}

}  // namespace
}  // namespace Tesmora

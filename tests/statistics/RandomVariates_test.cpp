// Random variates: behaviour, messages, and statistical checks against the distributions.
//
// Statistical checks run on 10^6 draws (10^5 for the negative binomial, whose method reseeds a
// stream per element) at a fixed seed, printed and overridable with TESMORA_SEED. For a seed
// picked at random each check fails falsely with probability below 3e-6: the mean and the
// variance are z-tests with |z| < 5 (p = 5.7e-7) against the MV... moment routines (the
// variance's standard error comes from the sample's fourth moment), continuous distributions
// take a Kolmogorov-Smirnov test with sqrt(n)·D < 2.6 (p = 2.7e-6) and discrete ones a
// chi-square test on bins of expected count 5 or more with p-value above 1e-6. Over the ~70 checks the chance of any false failure stays
// below 2e-4.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Statistics.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

std::uint64_t TestSeed() {
    const char* env = std::getenv("TESMORA_SEED");
    const std::uint64_t seed = env != nullptr ? std::strtoull(env, nullptr, 10) : 20261215;
    std::printf("random variates seed %llu (set TESMORA_SEED to repeat another)\n",
                static_cast<unsigned long long>(seed));
    return seed;
}

TVec Sized(int n) {
    TVec v;
    v.Size(n, false);
    return v;
}

// ------------------------------------------------------------------ behaviour

TEST(RandomVariates, EmptyResultsStayEmpty) {
    const std::vector<std::function<void(TVec&)>> calls = {
        [](TVec& r) { RandomBeta(2, 3, r); },        [](TVec& r) { RandomBinom(5, 0.5, r); },
        [](TVec& r) { RandomChiSquare(3, r); },      [](TVec& r) { RandomExponent(1, r); },
        [](TVec& r) { RandomF(3, 4, r); },           [](TVec& r) { RandomGamma(2.5, 1, r); },
        [](TVec& r) { RandomGamma(0.5, 1, r); },     [](TVec& r) { RandomGeometric(0.5, r); },
        [](TVec& r) { RandomHypGeometric(10, 4, 3, r); }, [](TVec& r) { RandomNegBinom(3, 0.5, r); },
        [](TVec& r) { RandomNormal(0, 1, r); },      [](TVec& r) { RandomPoisson(3, r); },
        [](TVec& r) { RandomRayleigh(1, r); },       [](TVec& r) { RandomStudent(5, r); },
        [](TVec& r) { RandomUniform(0, 1, r); },     [](TVec& r) { RandomUniformD(6, r); },
        [](TVec& r) { RandomWeibull(2, 1.5, r); },   [](TVec& r) { RandomBinom(5000, 0.5, r); },
        [](TVec& r) { RandomPoisson(5000, r); },   [](TVec& r) { RandomNegBinom(5000, 0.5, r); },
    };
    for (std::size_t k = 0; k < calls.size(); ++k) {
        TVec r;
        EXPECT_EQ(RaisedMessage([&] { calls[k](r); }), "") << "call " << k;
        EXPECT_EQ(r.Length(), 0) << "call " << k;
    }
}

TEST(RandomVariates, ValuesOnTheBoundaries) {
    struct TCase {
        const char* name;
        std::function<void(TVec&)> call;
        double lo, hi;  // every value within [lo, hi]
        bool integral;
    };
    const TCase cases[] = {
        {"UniformD(6) gives 1 ... 6", [](TVec& r) { RandomUniformD(6, r); }, 1, 6, true},
        {"UniformD(0) gives zeros", [](TVec& r) { RandomUniformD(0, r); }, 0, 0, true},
        {"Binom(0, p) gives zeros", [](TVec& r) { RandomBinom(0, 0.4, r); }, 0, 0, true},
        {"Binom(N, 1) gives N", [](TVec& r) { RandomBinom(7, 1, r); }, 7, 7, true},
        {"Binom(N, 0) gives zeros", [](TVec& r) { RandomBinom(7, 0, r); }, 0, 0, true},
        {"Binom(N, 1) above the counting limit", [](TVec& r) { RandomBinom(5000, 1, r); }, 5000, 5000, true},
        {"Normal(mu, 0) gives mu", [](TVec& r) { RandomNormal(3, 0, r); }, 3, 3, false},
        {"Uniform(2, 2) gives 2", [](TVec& r) { RandomUniform(2, 2, r); }, 2, 2, false},
        {"Beta lies in [0, 1]", [](TVec& r) { RandomBeta(0.3, 0.4, r); }, 0, 1, false},
        {"Geometric(0) never succeeds", [](TVec& r) { RandomGeometric(0, r); }, INF, INF, false},
        {"HypGeometric within its support", [](TVec& r) { RandomHypGeometric(10, 4, 3, r); }, 0, 3, true},
        {"Gamma of a tiny shape stays finite", [](TVec& r) { RandomGamma(1e-3, 1, r); }, 0, INF, false},
        {"Beta of two tiny shapes lies in [0, 1]", [](TVec& r) { RandomBeta(0.005, 0.002, r); }, 0, 1, false},
        {"Beta of shapes near the least double lies in [0, 1]", [](TVec& r) { RandomBeta(1e-310, 1e-300, r); }, 0, 1, false},
        // Parameters near the top of the range: no intermediate may overflow to INF or NaN.
        {"Gamma(1e308, 1) lies about its mean", [](TVec& r) { RandomGamma(1e308, 1, r); }, 0.999e308, 1.001e308, false},
        {"Beta(1e308, 1e308) lies about 1/2", [](TVec& r) { RandomBeta(1e308, 1e308, r); }, 0.4999, 0.5001, false},
        {"Poisson(1e308) lies about its mean", [](TVec& r) { RandomPoisson(1e308, r); }, 0.999e308, 1.001e308, true},
        {"Binom(INT_MAX, 1/2) lies about its mean", [](TVec& r) { RandomBinom(INT_MAX, 0.5, r); },
         INT_MAX / 2.0 - 3e5, INT_MAX / 2.0 + 3e5, true},
    };
    for (const auto& c : cases) {
        TVec r = Sized(2000);
        c.call(r);
        ASSERT_EQ(r.Length(), 2000) << c.name;
        for (int i = 0; i < r.Length(); ++i) {
            const double x = r.Values()[i];
            ASSERT_TRUE(x >= c.lo && x <= c.hi) << c.name << ": " << x;
            if (c.integral) {
                ASSERT_EQ(x, std::trunc(x)) << c.name;
            }
        }
    }
    // Rayleigh(b) exceeds the largest double with probability exp(-(DBL_MAX/b)²/2), 0.2 for
    // b = 1e308: those variates are +INF, the others finite (the squares of the normals overflow
    // in all of them).
    TVec big = Sized(2000);
    RandomRayleigh(1e308, big);
    const auto finite = std::count_if(big.Values(), big.Values() + 2000, [](double x) { return x >= 0 && x <= DBL_MAX; });
    const auto infinite = std::count(big.Values(), big.Values() + 2000, INF);
    EXPECT_EQ(finite + infinite, 2000);
    EXPECT_NEAR(static_cast<double>(infinite) / 2000, std::exp(-0.5 * (DBL_MAX / 1e308) * (DBL_MAX / 1e308)), 0.05);
    TVec r = Sized(6000);
    RandomUniformD(6, r);
    for (int face = 1; face <= 6; ++face)
        EXPECT_NE(std::find(r.Values(), r.Values() + r.Length(), face), r.Values() + r.Length()) << face;
}

TEST(RandomVariates, GammaOfShapeOneIsTheExponentialStream) {
    TVec g = Sized(1000), e = Sized(1000);
    RandSeed(99);
    RandomGamma(1, 2.5, g);
    RandSeed(99);
    RandomExponent(2.5, e);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(g.Values()[i], e.Values()[i]);
}

// A beta variate is G1/(G1 + G2) of two gamma calls that draw exactly as RandomGamma does: with
// the same seed the gammas are those of two RandomGamma calls, and the variate is their ratio
// with the quotient at most ½ rounded first: within half an ulp of the ratio formed in extended
// precision plus that quotient's own rounding (so near 1 within half an ulp). Where G1 or G2
// underflows (the tiny shapes) the ratio comes from their logarithms and must still lie in [0, 1].
TEST(RandomVariates, BetaIsTheRatioOfTheGammaStreams) {
    const double shapes[][2] = {{2, 3}, {0.3, 0.4}, {1, 0.5}, {0.005, 0.005}, {0.005, 2}};
    for (const auto& ab : shapes) {
        TVec beta = Sized(5000), g1 = Sized(5000), g2 = Sized(5000);
        RandSeed(17);
        RandomBeta(ab[0], ab[1], beta);
        RandSeed(17);
        RandomGamma(ab[0], 1, g1);
        RandomGamma(ab[1], 1, g2);
        int fromLogs = 0;
        for (int i = 0; i < 5000; ++i) {
            const double a = g1.Values()[i], b = g2.Values()[i], x = beta.Values()[i];
            if (a >= DBL_MIN && b >= DBL_MIN) {
                const long double exact = static_cast<long double>(a) / (static_cast<long double>(a) + b);
                const double below = std::nextafter(x, 0.0), above = std::nextafter(x, 2.0);
                // Half an ulp of the result, plus the rounding of the quotient that is at most ½
                // (G1/sum or G2/sum), which is relative to 1 − x where x is near 1.
                const long double bound = 0.5L * std::min(x - below, above - x) + 2.3e-16L * std::min(x, 1 - x);
                ASSERT_LE(std::fabs(exact - x), bound)
                    << ab[0] << ", " << ab[1] << " element " << i;
            } else {
                ++fromLogs;
                ASSERT_TRUE(x >= 0 && x <= 1) << ab[0] << ", " << ab[1] << " element " << i << ": " << x;
            }
        }
        if (ab[0] == 0.005 && ab[1] == 0.005) {
            EXPECT_GT(fromLogs, 0);  // the case this is about
        }
    }
}

// Beta(0.005, 0.005) puts 40% of its mass within 2^-53 of 1: the doubles just below 1 each take
// the mass of the interval that rounds to them, P(1 − X ∈ [(k − ½)u, (k + ½)u)) for 1 − k·u,
// u = 2^-53 (1 − X is Beta(0.005, 0.005) again). A ratio rounded twice leaves 1 − 2^-53 empty and
// piles its share onto its neighbours. z-tests with |z| < 5 on 10^6 draws.
TEST(RandomVariates, TinyShapeBetaFillsTheDoublesBelowOne) {
    RandSeed(TestSeed() + 2);
    const double a = 0.005, b = 0.005, u = std::ldexp(1.0, -53);
    const int n = 1'000'000;
    TVec r = Sized(n);
    RandomBeta(a, b, r);
    for (int k = 0; k <= 3; ++k) {
        const double value = 1 - k * u;
        const double lo = k == 0 ? 0.0 : BetaCDF((k - 0.5) * u, b, a);
        const double p = BetaCDF((k + 0.5) * u, b, a) - lo;
        const long count = std::count(r.Values(), r.Values() + n, value);
        const double z = (count - n * p) / std::sqrt(n * p * (1 - p));
        EXPECT_LT(std::fabs(z), 5) << "1 - " << k << "·2^-53: " << count << " draws, expected " << n * p;
    }
}

TEST(RandomVariates, SameSeedSameNumbersAndTwoCallsDiffer) {
    TVec a = Sized(100), b = Sized(100);
    RandSeed(5);
    RandomGamma(2.5, 1, a);
    RandSeed(5);
    RandomGamma(2.5, 1, b);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Values()[i], b.Values()[i]);
    RandomGamma(2.5, 1, b);  // reseeded from the host generator, which has moved on
    int same = 0;
    for (int i = 0; i < 100; ++i) same += a.Values()[i] == b.Values()[i];
    EXPECT_LT(same, 5);
}

// The rejection and counting passes share their pending elements among the worker threads and
// compact the list in task order: every thread count must give the bits of one thread. The
// length (a few times the sharing threshold, with a short last chunk) makes the early passes
// run as many tasks and the late ones as a few; Gamma(1.01), Beta(0.3, 0.4), Student(3) and
// Poisson(30) keep elements pending for many passes, Binom(40, 0.3) counts over 40; NegBinom(3)
// sums a stream per element, on one thread whatever the setting.
TEST(RandomVariates, EveryThreadCountGivesTheSameBits) {
    struct TCase {
        const char* name;
        std::function<void(TVec&)> call;
        int length = 3 * (1 << 17) + 1234;
    };
    // The inversions of the distribution functions cost microseconds per element and are shared
    // from a few hundred elements on: a shorter length runs them on many tasks already.
    const int inverted = 40000 + 17;
    const std::vector<TCase> cases = {
        {"Uniform", [](TVec& r) { RandomUniform(-2, 3, r); }},
        {"Normal", [](TVec& r) { RandomNormal(1, 2, r); }},
        {"Exponent", [](TVec& r) { RandomExponent(2, r); }},
        {"Gamma 2.5", [](TVec& r) { RandomGamma(2.5, 1.5, r); }},
        {"Gamma 1.01", [](TVec& r) { RandomGamma(1.01, 1, r); }},
        {"Gamma 0.5", [](TVec& r) { RandomGamma(0.5, 1, r); }},
        {"Gamma 0.005", [](TVec& r) { RandomGamma(0.005, 1, r); }},
        {"Beta 2 3", [](TVec& r) { RandomBeta(2, 3, r); }},
        {"Beta 0.3 0.4", [](TVec& r) { RandomBeta(0.3, 0.4, r); }},
        {"Beta 0.001 0.002", [](TVec& r) { RandomBeta(0.001, 0.002, r); }},
        {"ChiSquare 3", [](TVec& r) { RandomChiSquare(3, r); }},
        {"F 3 7", [](TVec& r) { RandomF(3, 7, r); }},
        {"Binom 40", [](TVec& r) { RandomBinom(40, 0.3, r); }},
        {"Binom 5000", [](TVec& r) { RandomBinom(5000, 0.3, r); }, inverted},
        {"Poisson 30", [](TVec& r) { RandomPoisson(30, r); }},
        {"Poisson 0.2", [](TVec& r) { RandomPoisson(0.2, r); }},
        {"Poisson 5000", [](TVec& r) { RandomPoisson(5000, r); }, inverted},
        {"Geometric", [](TVec& r) { RandomGeometric(0.2, r); }},
        {"NegBinom 3", [](TVec& r) { RandomNegBinom(3, 0.4, r); }, inverted},
        {"NegBinom 5000", [](TVec& r) { RandomNegBinom(5000, 0.4, r); }, inverted},
        {"HypGeometric", [](TVec& r) { RandomHypGeometric(60, 40, 30, r); }},
        {"Rayleigh", [](TVec& r) { RandomRayleigh(2, r); }},
        {"Student 1", [](TVec& r) { RandomStudent(1, r); }},
        {"Student 2", [](TVec& r) { RandomStudent(2, r); }},
        {"Student 3", [](TVec& r) { RandomStudent(3, r); }},
        {"UniformD", [](TVec& r) { RandomUniformD(6, r); }},
        {"Weibull 1", [](TVec& r) { RandomWeibull(1, 2, r); }},
        {"Weibull 2", [](TVec& r) { RandomWeibull(2, 1.5, r); }},
    };
    const int before = NumThreads();
    for (const TCase& c : cases) {
        const int n = c.length;
        TVec one = Sized(n);
        SetNumThreads(1);
        RandSeed(31);
        c.call(one);
        for (const int threads : {2, 3, 8}) {
            TVec many = Sized(n);
            SetNumThreads(threads);
            RandSeed(31);
            c.call(many);
            int differ = 0, first = -1;
            for (int i = 0; i < n; ++i) {
                if (std::bit_cast<std::uint64_t>(one.Values()[i]) != std::bit_cast<std::uint64_t>(many.Values()[i])) {
                    if (first < 0) first = i;
                    ++differ;
                }
            }
            EXPECT_EQ(differ, 0) << c.name << " on " << threads << " threads, first at " << first;
        }
    }
    SetNumThreads(before);
}

TEST(RandomVariates, NonFiniteParametersTerminate) {
    TVec r = Sized(100);
    RandomGamma(INF, 1, r);
    EXPECT_TRUE(std::isnan(r.Values()[0]));
    RandomPoisson(INF, r);
    EXPECT_TRUE(std::isnan(r.Values()[0]));
    RandomExponent(INF, r);
    EXPECT_EQ(r.Values()[0], INF);
    RandomGamma(2, INF, r);
    EXPECT_EQ(r.Values()[0], INF);
}

TEST(RandomVariates, MessagesAndPrefixes) {
    TVec c;
    c.SetIt(true, {1, 0, 2, 0});
    TVec r = Sized(4);
    struct TCase {
        std::function<void()> call;
        std::string message;
    };
    const TCase cases[] = {
        {[&] { RandomBeta(0, 1, r); }, "RandomBeta: (A<=0) or (B<=)"},
        {[&] { RandomBeta(1, NAN, r); }, "RandomBeta: (A<=0) or (B<=)"},
        {[&] { RandomBeta(1, 1, c); }, "RandomBeta: Results.Complex=true"},
        {[&] { RandomBinom(3, 1.5, r); }, "RandomBinom: (p < 0) or ( p > 1)"},
        {[&] { RandomBinom(3, 0.5, c); }, "RandomBinom: Results.Complex=true"},
        {[&] { RandomBinom(-5, 0.5, r); }, "RandomBinom: N < 0"},
        {[&] { RandomChiSquare(2, c); }, "RandomChiSquare : Results.Complex=true"},
        {[&] { RandomChiSquare(0, r); }, "RandomChiSquare : RandomGamma: A<=0 or B<=0 "},
        {[&] { RandomExponent(0, r); }, "RandomExponent: mu <= 0!"},
        {[&] { RandomExponent(1, c); }, "RandomExponent : Results.Complex=true"},
        {[&] { RandomF(0, 3, r); }, "RandomF:(ANu1<=0) or (ANu2<=0)"},
        {[&] { RandomF(3, 3, c); }, "RandomF : Results.Complex=true"},
        {[&] { RandomGamma(-1, 1, r); }, "RandomGamma: A<=0 or B<=0 "},
        {[&] { RandomGamma(1, 0, r); }, "RandomGamma: A<=0 or B<=0 "},
        {[&] { RandomGamma(1, 1, c); }, "RandomGamma : Results.Complex=true"},
        {[&] { RandomGeometric(1, r); }, "RandomGeometric: (p < 0 ) or (p >= 1)"},
        {[&] { RandomGeometric(0.5, c); }, "RandomGeometric : Results.Complex=true"},
        {[&] { RandomHypGeometric(5, 3, 9, r); }, "RandomHypGeometric : RandomHypGeometric: N > M + K"},
        {[&] { RandomHypGeometric(5, 3, 2, c); }, "RandomHypGeometric : RandomHypGeometric : Results.Complex=true"},
        {[&] { RandomNegBinom(0, 0.5, r); }, "RandomNegBinom: (p < 0 ) or (p >= 1)"},
        {[&] { RandomNegBinom(2, -0.5, r); }, "RandomNegBinom: (p < 0 ) or (p >= 1)"},
        {[&] { RandomNegBinom(2, 0.5, c); }, "RandomNegBinom : Results.Complex=true"},
        {[&] { RandomNormal(0, -1, r); }, "RandomNormal: sigma < 0"},
        {[&] { RandomNormal(0, 1, c); }, "RandomNormal : Results.Complex=true"},
        {[&] { RandomPoisson(0, r); }, "RandomPoisson: lambda <= 0"},
        {[&] { RandomPoisson(1, c); }, "RandomPoisson : Results.Complex=true"},
        {[&] { RandomRayleigh(1, c); }, "RandomRayleigh : Results.Complex=true"},
        {[&] { RandomRayleigh(-1, r); }, "RandomRayleigh : RandomNormal: sigma < 0"},
        {[&] { RandomStudent(0, r); }, "RandomStudent: v <= 0"},
        {[&] { RandomStudent(3, c); }, "RandomStudent : Results.Complex=true"},
        {[&] { RandomUniform(3, 2, r); }, "RandomUniform: a > b"},
        {[&] { RandomUniform(0, 1, c); }, "RandomUniform : Results.Complex=true"},
        {[&] { RandomUniformD(-1, r); }, "RandomUniformD: N < 0"},
        {[&] { RandomUniformD(3, c); }, "RandomUniformD : Results.Complex=true"},
        {[&] { RandomWeibull(0, 1, r); }, "RandomWeibull: (a<=0) or (b<=0)"},
        {[&] { RandomWeibull(1, 1, c); }, "RandomWeibull : Results.Complex=true"},
    };
    const TPoolStats before = PoolStats();
    for (const auto& k : cases) EXPECT_EQ(RaisedMessage(k.call), k.message);
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);

    // The hypergeometric generator zeroes Results before it checks.
    r.SetVal(7);
    RaisedMessage([&] { RandomHypGeometric(5, 3, 9, r); });
    for (int i = 0; i < r.Length(); ++i) EXPECT_EQ(r.Values()[i], 0);
}

// ------------------------------------------------------------------ statistical checks

struct TMoments {
    double mean, variance;
};

void CheckMoments(const char* name, const TVec& x, TMoments m) {
    const int n = x.Length();
    const double mean = x.Mean();
    double s2 = 0, s4 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = x.Values()[i] - mean;
        s2 += d * d;
        s4 += d * d * d * d;
    }
    s2 /= n - 1;
    s4 /= n;
    const double zMean = (mean - m.mean) / std::sqrt(m.variance / n);
    EXPECT_LT(std::fabs(zMean), 5) << name << ": mean " << mean << " expected " << m.mean;
    if (std::isfinite(m.variance) && std::isfinite(s4)) {
        const double zVar = (s2 - m.variance) / std::sqrt((s4 - s2 * s2) / n);
        EXPECT_LT(std::fabs(zVar), 5) << name << ": variance " << s2 << " expected " << m.variance;
    }
}

void CheckKS(const char* name, TVec x, const std::function<double(double)>& cdf) {
    x.SortAscend();
    const int n = x.Length();
    double d = 0;
    for (int i = 0; i < n; ++i) {
        const double f = cdf(x.Values()[i]);
        d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    EXPECT_LT(std::sqrt(static_cast<double>(n)) * d, 2.6) << name << ": Kolmogorov-Smirnov D = " << d;
}

void CheckChiSquare(const char* name, const TVec& x, const std::function<double(int)>& pmf) {
    const int n = x.Length();
    std::vector<double> counts;
    for (int i = 0; i < n; ++i) {
        const double v = x.Values()[i];
        ASSERT_TRUE(v >= 0 && v == std::trunc(v) && v < 1e7) << name << ": " << v;
        const auto k = static_cast<std::size_t>(v);
        if (k >= counts.size()) counts.resize(k + 1, 0);
        counts[k] += 1;
    }
    // Bins of expected count 5 or more, merged forward; what is left over (the upper tail)
    // forms the last bin, or joins the one before when it is too small.
    std::vector<std::pair<double, double>> bins;  // observed, expected
    double binObs = 0, binExp = 0, rest = 1;
    for (int k = 0; rest * n >= 10 && k < 10'000'000; ++k) {
        const double p = pmf(k);
        rest -= p;
        binExp += p * n;
        binObs += k < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(k)] : 0;
        if (binExp >= 5) {
            bins.emplace_back(binObs, binExp);
            binObs = binExp = 0;
        }
    }
    double closedObs = 0, closedExp = 0;
    for (const auto& [o, e] : bins) {
        closedObs += o;
        closedExp += e;
    }
    const double tailObs = n - closedObs, tailExp = n - closedExp;
    if (tailExp >= 5 || bins.empty()) {
        bins.emplace_back(tailObs, tailExp);
    } else {
        bins.back().first += tailObs;
        bins.back().second += tailExp;
    }
    double chi2 = 0;
    for (const auto& [o, e] : bins) chi2 += (o - e) * (o - e) / e;
    const int dof = static_cast<int>(bins.size()) - 1;
    const double pValue = 1 - ChiSquareCDF(chi2, dof);
    EXPECT_GT(pValue, 1e-6) << name << ": chi-square " << chi2 << " on " << dof << " degrees of freedom";
}

double LnChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

// The theoretical mean and variance, from the distribution-moment routines.
TMoments Mv(const std::function<void(double&, double&)>& f) {
    TMoments m{};
    f(m.mean, m.variance);
    return m;
}

TEST(RandomVariates, ContinuousDistributions) {
    RandSeed(TestSeed());
    const double rayleighB = 1.5;
    struct TCase {
        const char* name;
        std::function<void(TVec&)> draw;
        TMoments moments;
        std::function<double(double)> cdf;
    };
    const TCase cases[] = {
        {"Uniform(2, 5)", [](TVec& r) { RandomUniform(2, 5, r); }, Mv([](double& m, double& v) { MVUniform(2, 5, m, v); }), [](double x) { return (x - 2) / 3; }},
        {"Normal(1, 2)", [](TVec& r) { RandomNormal(1, 2, r); }, Mv([](double& m, double& v) { MVNormal(1, 2, m, v); }), [](double x) { return NormalCDF(x, 1, 2); }},
        {"Exponent(2)", [](TVec& r) { RandomExponent(2, r); }, Mv([](double& m, double& v) { MVExponent(2, m, v); }), [](double x) { return -std::expm1(-x / 2); }},
        {"Gamma(2.5, 2)", [](TVec& r) { RandomGamma(2.5, 2, r); }, Mv([](double& m, double& v) { MVGamma(2.5, 2, m, v); }), [](double x) { return GammaCDF(x, 2.5, 2); }},
        {"Gamma(0.5, 2)", [](TVec& r) { RandomGamma(0.5, 2, r); }, Mv([](double& m, double& v) { MVGamma(0.5, 2, m, v); }), [](double x) { return GammaCDF(x, 0.5, 2); }},
        {"Gamma(30, 0.1)", [](TVec& r) { RandomGamma(30, 0.1, r); }, Mv([](double& m, double& v) { MVGamma(30, 0.1, m, v); }), [](double x) { return GammaCDF(x, 30, 0.1); }},
        {"Beta(2, 3)", [](TVec& r) { RandomBeta(2, 3, r); }, Mv([](double& m, double& v) { MVBeta(2, 3, m, v); }), [](double x) { return BetaCDF(x, 2, 3); }},
        {"Beta(0.5, 0.5)", [](TVec& r) { RandomBeta(0.5, 0.5, r); }, Mv([](double& m, double& v) { MVBeta(0.5, 0.5, m, v); }), [](double x) { return BetaCDF(x, 0.5, 0.5); }},
        // Tiny shapes: a few percent of the variates lie below the smallest double or within an
        // ulp of 1 and come out as 0 or 1, which a Kolmogorov-Smirnov test against the continuous
        // law would count as misses; the moments alone are checked.
        {"Beta(0.005, 0.005)", [](TVec& r) { RandomBeta(0.005, 0.005, r); }, Mv([](double& m, double& v) { MVBeta(0.005, 0.005, m, v); }), nullptr},
        {"Beta(0.005, 0.5)", [](TVec& r) { RandomBeta(0.005, 0.5, r); }, Mv([](double& m, double& v) { MVBeta(0.005, 0.5, m, v); }), nullptr},
        // Shapes whose gamma logarithms leave the double range: 0 or 1, 1 with probability
        // A/(A + B) (the limit Bernoulli law; the moment routine's A·B underflows).
        {"Beta(1e-320, 3e-320)", [](TVec& r) { RandomBeta(1e-320, 3e-320, r); }, TMoments{0.25, 0.1875}, nullptr},
        {"ChiSquare(4)", [](TVec& r) { RandomChiSquare(4, r); }, Mv([](double& m, double& v) { MVChiSquare(4, m, v); }), [](double x) { return ChiSquareCDF(x, 4); }},
        {"ChiSquare(1)", [](TVec& r) { RandomChiSquare(1, r); }, Mv([](double& m, double& v) { MVChiSquare(1, m, v); }), [](double x) { return ChiSquareCDF(x, 1); }},
        {"F(5, 10)", [](TVec& r) { RandomF(5, 10, r); }, Mv([](double& m, double& v) { MVF(5, 10, m, v); }), [](double x) { return FCDF(x, 5, 10); }},
        {"Student(5)", [](TVec& r) { RandomStudent(5, r); }, Mv([](double& m, double& v) { MVStudent(5, m, v); }), [](double x) { return StudentCDF(x, 5); }},
        {"Student(2)", [](TVec& r) { RandomStudent(2, r); }, Mv([](double& m, double& v) { MVStudent(2, m, v); }), [](double x) { return StudentCDF(x, 2); }},
        {"Student(1)", [](TVec& r) { RandomStudent(1, r); }, Mv([](double& m, double& v) { MVStudent(1, m, v); }), [](double x) { return StudentCDF(x, 1); }},
        {"Rayleigh(1.5)", [&](TVec& r) { RandomRayleigh(rayleighB, r); },
         Mv([&](double& m, double& v) { MVRayleigh(rayleighB, m, v); }),
         [&](double x) { return -std::expm1(-x * x / (2 * rayleighB * rayleighB)); }},
        {"Weibull(1, 1.5)", [](TVec& r) { RandomWeibull(1, 1.5, r); }, Mv([](double& m, double& v) { MVWeibull(1, 1.5, m, v); }),
         [](double x) { return -std::expm1(-std::pow(x, 1.5)); }},
        {"Weibull(2, 0.7)", [](TVec& r) { RandomWeibull(2, 0.7, r); }, Mv([](double& m, double& v) { MVWeibull(2, 0.7, m, v); }),
         [](double x) { return -std::expm1(-2 * std::pow(x, 0.7)); }},
    };
    for (const auto& c : cases) {
        TVec r = Sized(1'000'000);
        c.draw(r);
        ASSERT_EQ(r.Length(), 1'000'000);
        if (std::isfinite(c.moments.mean) && std::isfinite(c.moments.variance)) CheckMoments(c.name, r, c.moments);
        if (c.cdf) CheckKS(c.name, r, c.cdf);
    }
}

TEST(RandomVariates, DiscreteDistributions) {
    RandSeed(TestSeed() + 1);
    struct TCase {
        const char* name;
        int n;
        std::function<void(TVec&)> draw;
        TMoments moments;
        std::function<double(int)> pmf;
    };
    auto binomPmf = [](int N, double p) {
        return [N, p](int k) {
            return k > N ? 0.0 : std::exp(LnChoose(N, k) + k * std::log(p) + (N - k) * std::log1p(-p));
        };
    };
    auto poissonPmf = [](double l) {
        return [l](int k) { return std::exp(k * std::log(l) - l - std::lgamma(k + 1.0)); };
    };
    const TCase cases[] = {
        {"Binom(20, 0.3)", 1'000'000, [](TVec& r) { RandomBinom(20, 0.3, r); }, Mv([](double& m, double& v) { MVBinom(20, 0.3, m, v); }), binomPmf(20, 0.3)},
        {"Binom(3000, 0.3) by inversion", 200'000, [](TVec& r) { RandomBinom(3000, 0.3, r); }, Mv([](double& m, double& v) { MVBinom(3000, 0.3, m, v); }),
         binomPmf(3000, 0.3)},
        {"Poisson(3)", 1'000'000, [](TVec& r) { RandomPoisson(3, r); }, Mv([](double& m, double& v) { MVPoisson(3, m, v); }), poissonPmf(3)},
        {"Poisson(0.01)", 1'000'000, [](TVec& r) { RandomPoisson(0.01, r); }, Mv([](double& m, double& v) { MVPoisson(0.01, m, v); }), poissonPmf(0.01)},
        {"Poisson(5000) by inversion", 1'000'000, [](TVec& r) { RandomPoisson(5000, r); }, Mv([](double& m, double& v) { MVPoisson(5000, m, v); }),
         poissonPmf(5000)},
        {"Geometric(0.3)", 1'000'000, [](TVec& r) { RandomGeometric(0.3, r); }, Mv([](double& m, double& v) { MVGeometric(0.3, m, v); }),
         [](int k) { return 0.3 * std::pow(0.7, k); }},
        {"NegBinom(3, 0.4)", 100'000, [](TVec& r) { RandomNegBinom(3, 0.4, r); }, Mv([](double& m, double& v) { MVNegBinom(3, 0.4, m, v); }),
         [](int k) { return std::exp(LnChoose(k + 2, k) + 3 * std::log(0.4) + k * std::log(0.6)); }},
        {"NegBinom(2000, 0.7) by inversion", 100'000, [](TVec& r) { RandomNegBinom(2000, 0.7, r); },
         Mv([](double& m, double& v) { MVNegBinom(2000, 0.7, m, v); }),
         [](int k) { return std::exp(LnChoose(k + 1999.0, k) + 2000 * std::log(0.7) + k * std::log(0.3)); }},
        {"HypGeometric(50, 20, 10)", 1'000'000, [](TVec& r) { RandomHypGeometric(50, 20, 10, r); },
         Mv([](double& m, double& v) { MVHypGeometric(50, 20, 10, m, v); }), [](int k) { return HypGeometricPDF(k, 50, 20, 10); }},
        {"UniformD(6)", 1'000'000, [](TVec& r) { RandomUniformD(6, r); }, Mv([](double& m, double& v) { MVUniformD(6, m, v); }),
         [](int k) { return k >= 1 && k <= 6 ? 1.0 / 6 : 0.0; }},
    };
    for (const auto& c : cases) {
        TVec r = Sized(c.n);
        c.draw(r);
        CheckMoments(c.name, r, c.moments);
        CheckChiSquare(c.name, r, c.pmf);
    }
}

}  // namespace
}  // namespace Tesmora

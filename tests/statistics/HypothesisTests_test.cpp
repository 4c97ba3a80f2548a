// Hypothesis tests: the documented values (with the mended one-sided tails of the exact sign and
// signed-rank tests), agreement with R's binom.test, wilcox.test and t.test, the ranking step,
// the exact signed-rank count against full enumeration, decisions, messages and prefixes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Statistics.h>
#include "StatRef.h"
#include "TestSupport.h"
#include "statistics/detail/Ranking.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

TVec Vec(std::vector<double> v) {
    TVec x;
    x.SetIt(false, v);
    return x;
}

struct TTailCase {
    THypothesisType Type;
    const char* RName;
};
constexpr TTailCase Tails[] = {{htTwoTailed, "two.sided"}, {htRightTailed, "greater"}, {htLeftTailed, "less"}};

TEST(HypothesisTests, SignTestDocumentedValues) {
    const TVec x = Vec({1.2, 0.8, 2.5, 3.1, 1.9, 0.5, 2.2});  // 5 above 1, 2 below
    struct TCase {
        THypothesisType Type;
        double Expected;
    };
    // The right tail is P(X >= 5) = 29/128, as binom.test(5, 7, alternative = "greater").
    for (const TCase c : {TCase{htLeftTailed, 0.9375}, TCase{htRightTailed, 0.2265625}, TCase{htTwoTailed, 0.453125}}) {
        double s = 0;
        THypothesisResult r = hrReject;
        SignTest(x, 1, s, r, c.Type, 0.05);
        EXPECT_EQ(s, c.Expected) << c.Type;
        EXPECT_EQ(r, hrNotReject) << c.Type;
    }
    // A value equal to the median is dropped: the same significances with an extra 1.
    double s = 0;
    THypothesisResult r = hrReject;
    SignTest(Vec({1.2, 0.8, 2.5, 3.1, 1.9, 0.5, 2.2, 1}), 1, s, r, htRightTailed, 0.05);
    EXPECT_EQ(s, 0.2265625);

    // 20 differences, 15 positive: the normal approximation.
    std::vector<double> twenty(15, 2.0);
    twenty.insert(twenty.end(), 5, -1.0);
    SignTest(Vec(twenty), 0, s, r, htRightTailed, 0.05);
    EXPECT_NEAR(s, 0.0126736593387341, 1e-15);
    EXPECT_EQ(r, hrReject);
    SignTest(Vec(twenty), 0, s, r, htTwoTailed, 0.05);
    EXPECT_NEAR(s, 0.0441713449084426, 1e-15);

    // Equal numbers on both sides: 2·BinomCDF exceeds 1 and is capped.
    SignTest(Vec({1, 2, -1, -2}), 0, s, r, htTwoTailed, 0.05);
    EXPECT_EQ(s, 1);
    // Every difference zero: no decision.
    SignTest(Vec({3, 3, 3}), 3, s, r, htTwoTailed, 0.05);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(r, hrNan);
    // Two samples: the test of the differences.
    SignTest(x, Vec({1, 1, 1, 1, 1, 1, 1}), s, r, htRightTailed, 0.05);
    EXPECT_EQ(s, 0.2265625);
}

TEST(HypothesisTests, WilcoxonSignDocumentedValues) {
    const TVec x = Vec({1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30});  // W− = 2, W+ = 43
    struct TCase {
        THypothesisType Type;
        double Expected;
        THypothesisResult Decision;
    };
    // One-sided tails use W+: right P(T+ >= 43) = 3/512, left P(T+ <= 43) = 510/512.
    for (const TCase c : {TCase{htRightTailed, 3.0 / 512, hrReject}, TCase{htLeftTailed, 510.0 / 512, hrNotReject},
                          TCase{htTwoTailed, 6.0 / 512, hrReject}}) {
        double s = 0;
        THypothesisResult r = hrNan;
        WilcoxonSign(x, 1, r, s, c.Type, 0.05);
        EXPECT_EQ(s, c.Expected) << c.Type;
        EXPECT_EQ(r, c.Decision) << c.Type;
    }
    std::vector<double> fifteen;
    for (int i = 1; i <= 15; ++i) fifteen.push_back(i);
    double s = 0;
    THypothesisResult r = hrNan;
    WilcoxonSign(Vec(fifteen), 0, r, s, htTwoTailed, 0.05);
    EXPECT_NEAR(s, 2 * NormalCDF(-60 / std::sqrt(310.0), 0, 1), 1e-18);
    EXPECT_NEAR(s, 0.00065496, 5e-9);
    WilcoxonSign(Vec(fifteen), 0, r, s, htRightTailed, 0.05);
    EXPECT_NEAR(s, 0.00032748, 5e-9);
    // Two samples.
    WilcoxonSign(x, Vec(std::vector<double>(9, 1.0)), r, s, htRightTailed, 0.05);
    EXPECT_EQ(s, 3.0 / 512);
}

TEST(HypothesisTests, WilcoxonSignOfALargeSampleWithAZeroDifference) {
    // Magnitudes 1 … 1999 with alternating signs (odd ones positive) and one value on the median,
    // which is dropped: n = 1999, no ties, W+ = 1000² = 1000000, W- = 999000. The normal
    // approximation by hand: centre n(n + 1)/4 = 999500, σ² = n(n + 1)(2n + 1)/24 = 666166750;
    // two-sided 2Φ(-500/σ), right Φ(-500/σ), left Φ(500/σ) (mpmath, 20 digits).
    std::vector<double> data;
    for (int i = 1; i <= 1999; ++i) {
        data.push_back(i % 2 == 1 ? i : -i);
        if (i == 1000) data.push_back(0);
    }
    struct TCase {
        THypothesisType Type;
        double Expected;
    };
    for (const TCase c : {TCase{htTwoTailed, 0.98454420222990787752}, TCase{htRightTailed, 0.49227210111495393876},
                          TCase{htLeftTailed, 0.50772789888504606124}}) {
        double s = 0;
        THypothesisResult r = hrNan;
        WilcoxonSign(Vec(data), 0, r, s, c.Type, 0.05);
        EXPECT_NEAR(s, c.Expected, 1e-14 * c.Expected) << c.Type;
        EXPECT_EQ(r, hrNotReject) << c.Type;
    }
}

TEST(HypothesisTests, ZTestDocumentedValues) {
    const TVec x = Vec({1, 2, 3, 4});
    double s = 0;
    std::array<double, 2> ci{};
    THypothesisResult r = hrNan;
    ZTest(x, 2, 2, r, s, ci, htTwoTailed, 0.05);
    EXPECT_NEAR(s, 0.6170750774519738, 1e-15);
    EXPECT_NEAR(ci[0], 0.5400360154599, 1e-12);
    EXPECT_NEAR(ci[1], 4.4599639845401, 1e-12);
    EXPECT_EQ(r, hrNotReject);
    ZTest(x, 2, 2, r, s, ci, htRightTailed, 0.05);
    EXPECT_NEAR(s, 0.3085375387259869, 1e-15);
    EXPECT_NEAR(ci[0], 0.5400360154599, 1e-12);
}

TEST(HypothesisTests, NoDecisionWithoutAnError) {
    const TVec x = Vec({1, 2, 3, 4});
    struct TCase {
        const char* Name;
        std::function<void(THypothesisResult&, double&, std::array<double, 2>&)> Call;
    };
    const TCase cases[] = {
        {"tTest Alpha 0", [&](auto& r, auto& s, auto& ci) { tTest(x, 2, r, s, ci, htTwoTailed, 0); }},
        {"tTest Alpha 1", [&](auto& r, auto& s, auto& ci) { tTest(x, 2, r, s, ci, htTwoTailed, 1); }},
        {"tTest Alpha NaN", [&](auto& r, auto& s, auto& ci) { tTest(x, 2, r, s, ci, htTwoTailed, NAN); }},
        {"tTest two samples Alpha 1", [&](auto& r, auto& s, auto& ci) { tTest(x, x, r, s, ci, false, htTwoTailed, 1); }},
        {"ZTest Alpha 0", [&](auto& r, auto& s, auto& ci) { ZTest(x, 2, 1, r, s, ci, htTwoTailed, 0); }},
        // A non-positive sigma would flip or void the statistic.
        {"ZTest Sigma -2", [&](auto& r, auto& s, auto& ci) { ZTest(x, 2, -2, r, s, ci, htRightTailed, 0.05); }},
        {"ZTest Sigma 0", [&](auto& r, auto& s, auto& ci) { ZTest(x, 2, 0, r, s, ci, htRightTailed, 0.05); }},
        {"WilcoxonSign Alpha 0", [&](auto& r, auto& s, auto& ci) {
             WilcoxonSign(x, 2, r, s, htTwoTailed, 0);
             ci = {NAN, NAN};
         }},
        // One observation: NaN deviation, NaN significance, never a rejection.
        {"tTest of one value", [&](auto& r, auto& s, auto& ci) { tTest(Vec({5}), 2, r, s, ci, htTwoTailed, 0.05); }},
        {"tTest of NaN data", [&](auto& r, auto& s, auto& ci) { tTest(Vec({1, NAN, 3}), 2, r, s, ci, htLeftTailed, 0.05); }},
        // Infinities of both signs: the mean is ∞ − ∞, the interval too.
        {"tTest of -INF and INF", [&](auto& r, auto& s, auto& ci) {
             tTest(Vec({INF, -INF, 3}), 0, r, s, ci, htLeftTailed, 0.05);
         }},
        {"tTest two samples, -INF and INF in one", [&](auto& r, auto& s, auto& ci) {
             tTest(Vec({1, 2}), Vec({INF, -INF, 3}), r, s, ci, false, htLeftTailed, 0.05);
         }},
        {"ZTest of -INF and INF", [&](auto& r, auto& s, auto& ci) {
             ZTest(Vec({INF, -INF}), 0, 1, r, s, ci, htLeftTailed, 0.05);
         }},
        // No difference left to rank: no decision, as the sign test.
        {"WilcoxonSign of nothing", [&](auto& r, auto& s, auto& ci) {
             WilcoxonSign(Vec({}), 0, r, s, htTwoTailed, 0.05);
             ci = {NAN, NAN};
         }},
        {"WilcoxonSign of NaN data", [&](auto& r, auto& s, auto& ci) {
             WilcoxonSign(Vec({NAN, NAN}), 0, r, s, htLeftTailed, 0.05);
             ci = {NAN, NAN};
         }},
        {"WilcoxonSign about a NaN median", [&](auto& r, auto& s, auto& ci) {
             WilcoxonSign(x, NAN, r, s, htRightTailed, 0.05);
             ci = {NAN, NAN};
         }},
        {"WilcoxonSign, every difference zero", [&](auto& r, auto& s, auto& ci) {
             WilcoxonSign(Vec({2, 2}), 2, r, s, htLeftTailed, 0.05);
             ci = {NAN, NAN};
         }},
        {"WilcoxonSign of two equal samples", [&](auto& r, auto& s, auto& ci) {
             WilcoxonSign(x, x, r, s, htTwoTailed, 0.05);
             ci = {NAN, NAN};
         }},
    };
    for (const auto& c : cases) {
        THypothesisResult r = hrReject;
        double s = 0;
        std::array<double, 2> ci{0, 0};
        EXPECT_EQ(RaisedMessage([&] { c.Call(r, s, ci); }), "") << c.Name;
        EXPECT_EQ(r, hrNan) << c.Name;
        // The library's NaN: positive, whatever invalid operation produced it.
        EXPECT_TRUE(std::isnan(s) && !std::signbit(s)) << c.Name << ": " << s;
        for (double bound : ci) EXPECT_TRUE(std::isnan(bound) && !std::signbit(bound)) << c.Name << ": " << bound;
    }
}

TEST(HypothesisTests, AgreeWithR) {
    using Testing::Ref;
    for (const auto& set : Testing::RefSets()) {
        const std::string name = set.Name;
        const TVec x = Testing::RefVec(set);
        const double centre = Testing::RefCentre(name);
        for (const auto& tail : Tails) {
            const std::string suffix = name + "/" + tail.RName;
            double s = 0;
            THypothesisResult r = hrNan;
            std::array<double, 2> ci{};
            if (Testing::HasRef("SignTest/" + suffix)) {
                SignTest(x, centre, s, r, tail.Type, 0.05);
                EXPECT_NEAR(s, Ref("SignTest/" + suffix), 4 * EPS) << "SignTest " << suffix;
            }
            if (Testing::HasRef("Wilcoxon/" + suffix)) {
                WilcoxonSign(x, centre, r, s, tail.Type, 0.05);
                EXPECT_NEAR(s, Ref("Wilcoxon/" + suffix), 1e-14) << "WilcoxonSign " << suffix;
            }
            tTest(x, centre, r, s, ci, tail.Type, 0.05);
            EXPECT_NEAR(s, Ref("tTest/" + suffix), 1e-12 * Ref("tTest/" + suffix)) << "tTest " << suffix;
            ZTest(x, centre, 1.5, r, s, ci, tail.Type, 0.05);
            EXPECT_NEAR(s, Ref("ZTest/" + suffix), 1e-13 * Ref("ZTest/" + suffix)) << "ZTest " << suffix;
            EXPECT_NEAR(ci[0], Ref("ZTest/" + name + "/ci0.95/lo"), 1e-13) << "ZTest " << suffix;
            EXPECT_NEAR(ci[1], Ref("ZTest/" + name + "/ci0.95/hi"), 1e-13) << "ZTest " << suffix;
        }
        // R's two-sided interval; the one-sided forms here stay symmetric by design.
        for (const double alpha : {0.05, 0.1}) {
            double s = 0;
            THypothesisResult r = hrNan;
            std::array<double, 2> ci{};
            tTest(x, centre, r, s, ci, htTwoTailed, alpha);
            const std::string key = "tTest/" + name + (alpha == 0.05 ? "/ci0.95" : "/ci0.90");
            EXPECT_NEAR(ci[0], Ref(key + "/lo"), 1e-13) << key;
            EXPECT_NEAR(ci[1], Ref(key + "/hi"), 1e-13) << key;
        }
    }
    const TVec a = Testing::RefVec(Testing::RefSet("A")), b = Testing::RefVec(Testing::RefSet("B"));
    const TVec c = Testing::RefVec(Testing::RefSet("C")), d = Testing::RefVec(Testing::RefSet("D"));
    for (const auto& tail : Tails) {
        double s = 0;
        THypothesisResult r = hrNan;
        std::array<double, 2> ci{};
        tTest(a, b, r, s, ci, true, tail.Type, 0.05);
        EXPECT_NEAR(s, Ref(std::string("tTestPaired/A-B/") + tail.RName), 1e-12) << tail.RName;
        if (tail.Type == htTwoTailed) {
            EXPECT_NEAR(ci[0], Ref("tTestPaired/A-B/ci0.95/lo"), 1e-13);
            EXPECT_NEAR(ci[1], Ref("tTestPaired/A-B/ci0.95/hi"), 1e-13);
        }
        tTest(c, d, r, s, ci, false, tail.Type, 0.05);
        EXPECT_NEAR(s, Ref(std::string("tTestPooled/C-D/") + tail.RName), 1e-12) << tail.RName;
        // The pooled interval is the two-sided one for every tail.
        EXPECT_NEAR(ci[0], Ref("tTestPooled/C-D/ci0.95/lo"), 1e-13);
        EXPECT_NEAR(ci[1], Ref("tTestPooled/C-D/ci0.95/hi"), 1e-13);
    }
}

TEST(HypothesisTests, RankingAveragesTies) {
    TVec values = Vec({1, 2, 2, 3}), ranks;
    double tie = 0;
    detail::RankWithTies(values, ranks, tie);
    EXPECT_EQ(std::vector<double>(ranks.Values(), ranks.Values() + 4), (std::vector<double>{1, 2.5, 2.5, 4}));
    EXPECT_EQ(tie, 3);
    values = Vec({5, 1, 5, 5, 0.5});  // ranks at the input positions; a run of three: T = 12
    detail::RankWithTies(values, ranks, tie);
    EXPECT_EQ(std::vector<double>(ranks.Values(), ranks.Values() + 5), (std::vector<double>{4, 2, 4, 4, 1}));
    EXPECT_EQ(tie, 12);
    TVec empty;
    ranks = Vec({7});
    tie = 9;
    detail::RankWithTies(empty, ranks, tie);
    EXPECT_EQ(ranks.Length(), 1);
    EXPECT_EQ(tie, 9);
}

TEST(HypothesisTests, ExactSignedRankCountEqualsFullEnumeration) {
    // The rows of the two-level design scaled by 1 … n are every subset's rank sum.
    for (int n = 0; n <= 10; ++n) {
        TMtx design;
        TVec ramp, sums;
        ramp.Size(n, false);
        ramp.Ramp(1, 1);
        FullFactDesign(n, design, &ramp);
        design.SumRows(sums);
        const detail::TSignedRankNull null(n);
        const int top = n * (n + 1) / 2;
        for (double w = -1; w <= top + 1; w += 0.5) {
            int below = 0, above = 0;
            for (int i = 0; i < sums.Length(); ++i) {
                const double si = n == 0 ? 0.0 : sums.Values()[i];
                below += si <= w;
                above += si >= w;
            }
            EXPECT_EQ(null.Lower(w), below / std::ldexp(1.0, n)) << n << " " << w;
            EXPECT_EQ(null.Upper(w), above / std::ldexp(1.0, n)) << n << " " << w;
        }
    }
}

struct TErrorCase {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
};

TEST(HypothesisTests, MessagesPrefixesAndPoolBalance) {
    const TVec real = Vec({1, 2, 3});
    const TVec shorter = Vec({1, 2});
    TVec cplx;
    cplx.SetIt(true, {1, 2, 3, 4});
    double s = 0;
    THypothesisResult r = hrNan;
    std::array<double, 2> ci{};
    const TVec empty;
    const TErrorCase cases[] = {
        {"SignTest complex", [&] { SignTest(cplx, 0, s, r, htTwoTailed, 0.05); }, "SignTest: Data.Complex := true"},
        {"SignTest alpha", [&] { SignTest(real, 0, s, r, htTwoTailed, 0); }, "SignTest :(alpha<=0) or (alpha>=1)"},
        {"SignTest alpha NaN", [&] { SignTest(real, 0, s, r, htTwoTailed, NAN); }, "SignTest :(alpha<=0) or (alpha>=1)"},
        {"SignTest lengths", [&] { SignTest(real, shorter, s, r, htTwoTailed, 0.05); },
         "SignTest: (Data1.Length <> Data2.Length)"},
        {"SignTest two complex", [&] { SignTest(cplx, Vec({1, 2}), s, r, htTwoTailed, 0.05); },
         "SignTest: vectors must be real"},
        {"SignTest two alpha", [&] { SignTest(real, real, s, r, htTwoTailed, 1); }, "SignTest :(alpha<=0) or (alpha>=1)"},
        {"tTest complex", [&] { tTest(cplx, 0, r, s, ci, htTwoTailed, 0.05); }, "tTest : tTest: Data.Complex = true"},
        {"tTest two complex", [&] { tTest(real, cplx, r, s, ci, false, htTwoTailed, 0.05); },
         "tTest : tTest: vectors must be real"},
        {"tTest paired lengths", [&] { tTest(real, shorter, r, s, ci, true, htTwoTailed, 0.05); },
         "tTest : tTest: Data1.Length <> Data2.Length"},
        {"tTest empty", [&] { tTest(empty, 0, r, s, ci, htTwoTailed, 0.05); }, "tTest : Length = 0"},
        {"tTest paired empty: both prefixes", [&] { tTest(empty, empty, r, s, ci, true, htTwoTailed, 0.05); },
         "tTest : tTest : Length = 0"},
        {"ZTest complex", [&] { ZTest(cplx, 0, 1, r, s, ci, htTwoTailed, 0.05); }, "ZTest : ZTest: Data.Complex = true"},
        {"WilcoxonSign complex", [&] { WilcoxonSign(cplx, 0, r, s, htTwoTailed, 0.05); },
         "WilcoxonSign : WilcoxonSign: Data.Complex = true"},
        {"WilcoxonSign lengths", [&] { WilcoxonSign(real, shorter, r, s, htTwoTailed, 0.05); },
         "WilcoxonSign: (Data1.Length <> Data2.Length)"},
        {"WilcoxonSign two complex", [&] { WilcoxonSign(real, cplx, r, s, htTwoTailed, 0.05); },
         "WilcoxonSign: (Data1.Length <> Data2.Length)"},
        {"WilcoxonSign two complex, equal lengths", [&] { WilcoxonSign(cplx, Vec({1, 2}), r, s, htTwoTailed, 0.05); },
         "WilcoxonSign: vectors must be real"},
        {"WilcoxonSign two alpha", [&] { WilcoxonSign(real, real, r, s, htTwoTailed, 0); },
         "WilcoxonSign :(alpha<=0) or (alpha>=1)"},
        // A hypothesis type outside the enumeration (cast from an integer) is refused before any
        // output changes; Alpha outside (0, 1) does not hide it.
        {"SignTest hType 7", [&] { SignTest(real, 0, s, r, static_cast<THypothesisType>(7), 0.05); },
         "SignTest: hType out of range"},
        {"SignTest two samples hType 3", [&] { SignTest(real, real, s, r, static_cast<THypothesisType>(3), 0.05); },
         "SignTest: hType out of range"},
        {"tTest hType 7", [&] { tTest(real, 0, r, s, ci, static_cast<THypothesisType>(7), 0.05); },
         "tTest: hType out of range"},
        {"tTest hType -1, Alpha 0", [&] { tTest(real, 0, r, s, ci, static_cast<THypothesisType>(-1), 0); },
         "tTest: hType out of range"},
        {"tTest unpaired hType 7",
         [&] { tTest(real, shorter, r, s, ci, false, static_cast<THypothesisType>(7), 0.05); },
         "tTest: hType out of range"},
        {"tTest paired hType 7", [&] { tTest(real, real, r, s, ci, true, static_cast<THypothesisType>(7), 0.05); },
         "tTest: hType out of range"},
        {"ZTest hType 7", [&] { ZTest(real, 0, 1, r, s, ci, static_cast<THypothesisType>(7), 0.05); },
         "ZTest: hType out of range"},
        {"WilcoxonSign hType 7", [&] { WilcoxonSign(real, 0, r, s, static_cast<THypothesisType>(7), 0.05); },
         "WilcoxonSign: hType out of range"},
        {"WilcoxonSign two samples hType 7",
         [&] { WilcoxonSign(real, real, r, s, static_cast<THypothesisType>(7), 0.05); },
         "WilcoxonSign: hType out of range"},
    };
    const TPoolStats before = PoolStats();
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message) << c.Name;
    const TPoolStats after = PoolStats();
    EXPECT_EQ(after.VecInUse, before.VecInUse);
    EXPECT_EQ(after.MtxInUse, before.MtxInUse);
}

}  // namespace
}  // namespace Tesmora

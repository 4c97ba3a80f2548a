// Two-sample t and Mann–Whitney tests: agreement with R's t.test and wilcox.test on generated
// samples (2 to 10⁵ values, with and without ties, significances down to 1e-200), the exact
// rank-sum distribution against enumeration, and the error and degenerate cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <tesmora/Statistics.h>
#include "TestSupport.h"
#include "TwoSampleRef.h"
#include "statistics/detail/TestTails.h"

namespace Tesmora {
namespace {

using Testing::CasesOf;
using Testing::RaisedMessage;
using Testing::RelNear;
using Testing::SampleVec;
using Testing::TypeOf;

TEST(TwoSampleT, AgreesWithR) {
    for (const auto& c : CasesOf("tTest2")) {
        const TVec x = SampleVec(c.X), y = SampleVec(c.Y);
        THypothesisResult r = hrNan;
        double p = 0;
        std::array<double, 2> ci{};
        tTest2(x, y, r, p, ci, c.Opt == 1, TypeOf(c.Alt), c.Mix);
        // A relative error e of t moves the significance by about t²·e: at t = 35 (p near
        // 1e-268) the last bits of R's own means and variances show, so the bound grows with t².
        EXPECT_TRUE(RelNear(p, c.P, std::max(2e-13, c.Stat * c.Stat * 1e-15))) << c.Name;
        EXPECT_TRUE(RelNear(ci[0], c.Lo, 1e-12)) << c.Name;
        EXPECT_TRUE(RelNear(ci[1], c.Hi, 1e-12)) << c.Name;
        EXPECT_EQ(r, p <= c.Mix ? hrReject : hrNotReject) << c.Name;
    }
}

TEST(TwoSampleT, StudentTailWithRealDegreesOfFreedom) {
    // Whole degrees of freedom: the library's Student upper tail; the quantile inverts the tail.
    for (double nu : {1.0, 3.0, 17.0, 250.0})
        for (double t : {0.0, 0.3, 2.0, 9.0, 60.0}) {
            EXPECT_TRUE(RelNear(detail::StudentUpper(t, nu), StudentCCDF(t, static_cast<int>(nu)), 1e-13)) << nu << " " << t;
            const double q = detail::StudentUpper(t, nu);
            if (q > 1e-300 && q < 0.5) {
                EXPECT_TRUE(RelNear(detail::StudentUpperInv(q, nu), t, 1e-13)) << nu << " " << t;
            }
        }
    EXPECT_EQ(detail::StudentUpper(-2, 5.5), 1 - detail::StudentUpper(2, 5.5));
    EXPECT_TRUE(std::isnan(detail::StudentUpper(1, 0)));
    EXPECT_TRUE(std::isnan(detail::StudentUpper(NAN, 3)));
}

TEST(MannWhitneyTest, AgreesWithR) {
    for (const auto& c : CasesOf("MannWhitney")) {
        const TVec x = SampleVec(c.X), y = SampleVec(c.Y);
        THypothesisResult r = hrNan;
        double p = 0, w = 0;
        MannWhitney(x, y, w, r, p, TypeOf(c.Alt), 0.05);
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
        EXPECT_EQ(w, c.Stat) << c.Name;
    }
}

TEST(MannWhitneyTest, ExactDistributionMatchesEnumeration) {
    // Every split of 1 … 7 into 3 x's and 4 y's: P(W ≤ w) by counting the subsets.
    const int n1 = 3, n2 = 4, n = 7;
    std::vector<int> count(n1 * n2 + 1, 0);
    int total = 0;
    for (int mask = 0; mask < (1 << n); ++mask) {
        if (__builtin_popcount(mask) != n1) continue;
        int w = 0;
        for (int i = 0; i < n; ++i)
            if (mask >> i & 1) w += i + 1;
        ++count[w - n1 * (n1 + 1) / 2];
        ++total;
    }
    // x = {1, 2, k}: ranks 1, 2 and the rank of k among the y's 3.5, 4.5, 5.5, 6.5.
    for (int k = 0; k <= n2; ++k) {
        const TVec x = Testing::Vec({1, 2, 3.0 + k});
        const TVec y = Testing::Vec({3.5, 4.5, 5.5, 6.5});
        double p = 0, w = 0;
        THypothesisResult r;
        MannWhitney(x, y, w, r, p, htLeftTailed, 0.05);
        int below = 0;
        for (int i = 0; i <= static_cast<int>(w); ++i) below += count[i];
        EXPECT_EQ(w, k);
        EXPECT_DOUBLE_EQ(p, static_cast<double>(below) / total) << k;
    }
}

TEST(TwoSampleTests, DegenerateDataGiveNoDecision) {
    struct TCase {
        const char* What;
        std::vector<double> X, Y;
    };
    const TCase cases[] = {
        {"one value", {1}, {2, 3, 4}},
        {"NaN", {1, NAN, 3}, {2, 3, 4}},
        {"empty", {}, {2, 3}},
        {"both constant", {2, 2, 2}, {2, 2}},
    };
    for (const auto& c : cases) {
        TVec x, y;
        x.SetIt(false, c.X);
        y.SetIt(false, c.Y);
        THypothesisResult r = hrReject;
        double p = 0;
        std::array<double, 2> ci{0, 0};
        tTest2(x, y, r, p, ci, false);
        EXPECT_EQ(r, hrNan) << c.What;
        EXPECT_TRUE(std::isnan(p) && !std::signbit(p)) << c.What;
        EXPECT_TRUE(std::isnan(ci[0]) && std::isnan(ci[1])) << c.What;
        if (std::string(c.What) == "one value") continue;  // ranks of one value against three are defined
        r = hrReject;
        MannWhitney(x, y, r, p);
        EXPECT_EQ(r, hrNan) << c.What;
        EXPECT_TRUE(std::isnan(p)) << c.What;
    }
}

TEST(TwoSampleTests, PreconditionsRaise) {
    const TVec x = Testing::Vec({1, 2, 3}), y = Testing::Vec({2, 4, 5});
    TVec z;
    z.SetIt(true, {1, 0, 2, 0});
    std::array<double, 2> ci{};
    THypothesisResult r;
    double p, w;
    const auto bad = static_cast<THypothesisType>(7);
    struct TCase {
        std::function<void()> Call;
        const char* Message;
    };
    const TCase cases[] = {
        {[&] { tTest2(z, y, r, p, ci); }, "tTest2: vectors must be real"},
        {[&] { tTest2(x, y, r, p, ci, false, htTwoTailed, 0); }, "tTest2 :(alpha<=0) or (alpha>=1)"},
        {[&] { tTest2(x, y, r, p, ci, false, htTwoTailed, 1); }, "tTest2 :(alpha<=0) or (alpha>=1)"},
        {[&] { tTest2(x, y, r, p, ci, false, bad); }, "tTest2: hType out of range"},
        {[&] { MannWhitney(x, z, r, p); }, "MannWhitney: vectors must be real"},
        {[&] { MannWhitney(x, y, w, r, p, htTwoTailed, NAN); }, "MannWhitney :(alpha<=0) or (alpha>=1)"},
        {[&] { MannWhitney(x, y, r, p, bad); }, "MannWhitney: hType out of range"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
}

}  // namespace
}  // namespace Tesmora

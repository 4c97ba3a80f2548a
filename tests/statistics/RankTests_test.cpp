// Kruskal–Wallis and Kolmogorov–Smirnov tests: agreement with R's kruskal.test and ks.test on
// generated samples (exact tails from twosample_exact.py where R's 1 − CDF loses them), the
// exact distributions against small enumerations, and the error and degenerate cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tesmora/Statistics.h>
#include "TestSupport.h"
#include "TwoSampleRef.h"
#include "statistics/detail/RadixSort.h"

namespace Tesmora {
namespace {

using Testing::CasesOf;
using Testing::RaisedMessage;
using Testing::RelNear;
using Testing::SampleValues;
using Testing::SampleVec;
using Testing::TypeOf;

TEST(KruskalWallisTest, AgreesWithR) {
    for (const auto& c : CasesOf("KruskalWallis")) {
        std::vector<double> x = SampleValues(c.X), g(x.size());
        const int k = static_cast<int>(c.Opt);
        for (std::size_t i = 0; i < x.size(); ++i) {
            g[i] = static_cast<double>(i % k);
            x[i] += c.Mix * g[i];
        }
        TVec data, group;
        data.SetIt(false, x);
        group.SetIt(false, g);
        double h = 0, p = 0;
        KruskalWallis(data, group, h, p);
        EXPECT_TRUE(RelNear(h, c.Stat, 1e-12)) << c.Name;
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
    }
    for (const auto& c : CasesOf("KruskalWallisMtx")) {
        const std::vector<double> x = SampleValues(c.X);
        const int k = static_cast<int>(c.Opt), rows = static_cast<int>(x.size()) / k;
        TMtx m;
        m.Size(rows, k, false);
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < rows; ++i) m.Values1D()[i * k + j] = x[j * rows + i];
        double h = 0, p = 0;
        KruskalWallis(m, h, p);
        EXPECT_TRUE(RelNear(h, c.Stat, 1e-12)) << c.Name;
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
    }
}

TEST(KruskalWallisTest, GroupNumbersAreLabelsAndDegenerateDataGiveNaN) {
    // The same grouping under other numbers (fractions truncated) gives the same H.
    const TVec data = Testing::Vec({3.1, 4.7, 2.2, 8.5, 6.1, 7.3, 5.0, 1.9});
    double h0, p0, h1, p1;
    KruskalWallis(data, Testing::Vec({0, 0, 0, 1, 1, 1, 2, 2}), h0, p0);
    KruskalWallis(data, Testing::Vec({-5.5, -5.2, -5, 40, 40.9, 40, 7, 7}), h1, p1);
    EXPECT_EQ(h0, h1);
    EXPECT_EQ(p0, p1);
    struct TCase {
        const char* What;
        std::vector<double> Data, Group;
    };
    const TCase cases[] = {
        {"one group", {1, 2, 3}, {4, 4, 4}},
        {"all tied", {2, 2, 2, 2}, {0, 0, 1, 1}},
        {"NaN value", {1, NAN, 3, 4}, {0, 0, 1, 1}},
        {"NaN group", {1, 2, 3, 4}, {0, NAN, 1, 1}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        TVec d, g;
        d.SetIt(false, c.Data);
        g.SetIt(false, c.Group);
        double h = 0, p = 0;
        KruskalWallis(d, g, h, p);
        EXPECT_TRUE(std::isnan(h) && std::isnan(p)) << c.What;
    }
    TVec z;
    z.SetIt(true, {1, 0, 2, 0});
    double h, p;
    EXPECT_EQ(RaisedMessage([&] { KruskalWallis(z, Testing::Vec({0, 1}), h, p); }), "KruskalWallis: vectors must be real");
    EXPECT_EQ(RaisedMessage([&] { KruskalWallis(data, Testing::Vec({0, 1}), h, p); }),
              "KruskalWallis: Data.Length <> Group.Length");
}

double Uniform01(double x) { return x < 0 ? 0 : x > 1 ? 1 : x; }
double StandardNormal(double x) { return NormalCDF(x, 0, 1); }

TEST(KolmogorovSmirnov, OneSampleAgreesWithR) {
    for (const auto& c : CasesOf("KSTest")) {
        const TVec x = SampleVec(c.X);
        double d = 0, p = 0;
        KSTest(x, c.Opt == 1 ? std::function<double(double)>(StandardNormal) : Uniform01, d, p, TypeOf(c.Alt));
        EXPECT_TRUE(RelNear(d, c.Stat, 1e-14)) << c.Name;
        EXPECT_TRUE(RelNear(p, c.P, c.ExactRef ? 1e-12 : 2e-12)) << c.Name << (c.ExactRef ? " (exact)" : "");
    }
}

TEST(KolmogorovSmirnov, TwoSampleAgreesWithR) {
    for (const auto& c : CasesOf("KSTest2")) {
        const TVec x = SampleVec(c.X), y = SampleVec(c.Y);
        double d = 0, p = 0;
        KSTest2(x, y, d, p, TypeOf(c.Alt));
        EXPECT_NEAR(d, c.Stat, 1e-15) << c.Name;  // R sums the steps 1/n₁ and −1/n₂, so its D may be off by an ulp
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name << (c.ExactRef ? " (exact)" : "");
    }
}

TEST(KolmogorovSmirnov, ExactTwoSampleCountsMatchEnumeration) {
    // x = {a, b}, y = {c, d} on distinct values: each of the 6 orderings is equally likely; the
    // two-sided D is 1 for the 2 separated orderings and ½ for the other 4.
    struct TCase {
        std::vector<double> X, Y;
        double D, P;
    };
    const TCase cases[] = {
        {{1, 2}, {3, 4}, 1, 2.0 / 6},
        {{1, 3}, {2, 4}, 0.5, 1},
        {{2, 3}, {1, 4}, 0.5, 1},
    };
    for (const auto& c : cases) {
        TVec x, y;
        x.SetIt(false, c.X);
        y.SetIt(false, c.Y);
        double d, p;
        KSTest2(x, y, d, p);
        EXPECT_EQ(d, c.D);
        EXPECT_DOUBLE_EQ(p, c.P);
    }
}

TEST(KolmogorovSmirnov, ExactTwoSampleWithTiesMatchesEnumeration) {
    // All C(14, 6) = 3003 assignments of the pooled values to x, D compared only between distinct
    // values: 2463, 1241 and 2355 of them reach the observed D, D⁺ and D⁻.
    const TVec x = Testing::Vec({1, 2, 2, 3, 5, 5}), y = Testing::Vec({2, 3, 3, 4, 4, 5, 6, 1});
    struct TCase {
        THypothesisType Type;
        double D, P;
    };
    const TCase cases[] = {{htTwoTailed, 0.25, 2463.0 / 3003}, {htRightTailed, 0.25, 1241.0 / 3003},
                           {htLeftTailed, 1.0 / 12, 2355.0 / 3003}};
    for (const auto& c : cases) {
        double d, p;
        KSTest2(x, y, d, p, c.Type);
        EXPECT_DOUBLE_EQ(d, c.D) << c.Type;
        EXPECT_NEAR(p, c.P, 1e-15) << c.Type;
    }
}

TEST(KolmogorovSmirnov, RadixSortOrdersEveryKindOfDouble) {
    // Signs, zeros of both signs, infinities, subnormals, equal values, and a run of values that
    // share their high bytes (the passes a constant byte skips).
    std::vector<double> v = {3.5, -0.0, 0.0, -INFINITY, INFINITY, 4.9e-324, -4.9e-324, 1e308, -1e308, 2.0, 2.0, -7.25,
                             1.0000000000000002, 1.0, 0.9999999999999999};
    std::uint64_t s = 11;
    for (int i = 0; i < 500; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        v.push_back(static_cast<double>(s >> 11) * 0x1p-53 - 0.5);
    }
    std::vector<double> sorted = v, expected = v;
    detail::RadixSortValues(sorted);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], expected[i]) << i;
    EXPECT_EQ(detail::OrderKey(-0.0), detail::OrderKey(0.0));
}

TEST(KolmogorovSmirnov, DegenerateDataAndErrors) {
    double d = 0, p = 0;
    const auto cdf = Uniform01;
    struct TCase {
        const char* What;
        std::vector<double> X;
        std::function<double(double)> Cdf;
    };
    const TCase cases[] = {
        {"empty", {}, cdf},
        {"NaN value", {0.2, NAN}, cdf},
        {"NaN CDF", {0.2, 0.4}, [](double) { return NAN; }},
    };
    for (const auto& c : cases) {
        TVec x;
        x.SetIt(false, c.X);
        KSTest(x, c.Cdf, d, p);
        EXPECT_TRUE(std::isnan(d) && std::isnan(p)) << c.What;
        KSTest2(x, Testing::Vec({0.5}), d, p);
        if (std::string(c.What) != "NaN CDF") {
            EXPECT_TRUE(std::isnan(d) && std::isnan(p)) << c.What;
        }
    }
    // A "distribution function" above 1 makes D⁺ negative and D⁻ larger than 1: the
    // significances are the bounds, not a search that never ends.
    for (const THypothesisType t : {htTwoTailed, htRightTailed, htLeftTailed}) {
        KSTest(Testing::Vec({0.1, 0.5, 0.7}), [](double) { return 2.5; }, d, p, t);
        EXPECT_EQ(p, t == htRightTailed ? 1 : 0) << t;
    }
    // One value: D = max(x, 1 − x) for the uniform; exact P(D ≥ d) = 2(1 − d) for d ≥ ½.
    KSTest(Testing::Vec({0.8}), cdf, d, p);
    EXPECT_DOUBLE_EQ(d, 0.8);
    EXPECT_NEAR(p, 0.4, 1e-15);
    TVec z;
    z.SetIt(true, {1, 0});
    const auto bad = static_cast<THypothesisType>(-1);
    EXPECT_EQ(RaisedMessage([&] { KSTest(z, cdf, d, p); }), "KSTest: vectors must be real");
    EXPECT_EQ(RaisedMessage([&] { KSTest(Testing::Vec({1}), cdf, d, p, bad); }), "KSTest: hType out of range");
    EXPECT_EQ(RaisedMessage([&] { KSTest2(Testing::Vec({1}), z, d, p); }), "KSTest2: vectors must be real");
    EXPECT_EQ(RaisedMessage([&] { KSTest2(Testing::Vec({1}), Testing::Vec({1}), d, p, bad); }),
              "KSTest2: hType out of range");
    // A throwing distribution function reaches the caller under the routine's prefix.
    EXPECT_EQ(RaisedMessage([&] { KSTest(Testing::Vec({1}), [](double) -> double { ERaise("bad cdf"); }, d, p); }),
              "KSTest : bad cdf");
}

}  // namespace
}  // namespace Tesmora

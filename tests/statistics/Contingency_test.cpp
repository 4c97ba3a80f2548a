// Chi-square and Fisher exact tests: agreement with R's chisq.test and fisher.test, and the
// error and degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <tesmora/Statistics.h>
#include "TestSupport.h"
#include "TwoSampleRef.h"

namespace Tesmora {
namespace {

using Testing::CasesOf;
using Testing::RaisedMessage;
using Testing::RelNear;
using Testing::SampleValues;
using Testing::SampleVec;
using Testing::TypeOf;

TMtx Table(const std::vector<double>& v, int Cols) {
    TMtx m;
    m.SetIt(static_cast<int>(v.size()) / Cols, Cols, false, v);
    return m;
}

TEST(ChiSquare, AgreesWithR) {
    for (const auto& c : CasesOf("ChiSquareTest")) {
        double x2 = 0, p = 0;
        int df = 0;
        ChiSquareTest(Table(SampleValues(c.X), static_cast<int>(c.Opt)), x2, df, p, c.Mix == 1);
        EXPECT_TRUE(RelNear(x2, c.Stat, 1e-13)) << c.Name;
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
        EXPECT_EQ(df, c.Lo) << c.Name;
    }
    for (const auto& c : CasesOf("ChiSquareGof")) {
        double x2 = 0, p = 0;
        int df = 0;
        ChiSquareTest(SampleVec(c.X), SampleVec(c.Y), x2, df, p);
        EXPECT_TRUE(RelNear(x2, c.Stat, 1e-13)) << c.Name;
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
        EXPECT_EQ(df, c.Lo) << c.Name;
    }
}

TEST(ChiSquare, ErrorsAndDegenerateTables) {
    double x2, p;
    int df;
    // A zero margin leaves an expected count of 0: no statistic.
    ChiSquareTest(Table({0, 0, 3, 4}, 2), x2, df, p);
    EXPECT_TRUE(std::isnan(x2) && !std::signbit(x2) && std::isnan(p));
    ChiSquareTest(Table({1, NAN, 3, 4}, 2), x2, df, p);
    EXPECT_TRUE(std::isnan(x2) && std::isnan(p));
    // Yates's correction only in a 2 × 2 table.
    double a, b;
    ChiSquareTest(Table({5, 9, 2, 7, 3, 8}, 3), a, df, p, true);
    ChiSquareTest(Table({5, 9, 2, 7, 3, 8}, 3), b, df, p, false);
    EXPECT_EQ(a, b);
    TMtx z;
    z.SetIt(2, 2, true, {1, 0, 2, 0, 3, 0, 4, 0});
    struct TCase {
        std::function<void()> Call;
        const char* Message;
    };
    const TCase cases[] = {
        {[&] { ChiSquareTest(z, x2, df, p); }, "ChiSquareTest: Counts.Complex = true"},
        {[&] { ChiSquareTest(Table({1, 2, 3}, 3), x2, df, p); }, "ChiSquareTest: Counts must have at least 2 rows and 2 columns"},
        {[&] { ChiSquareTest(Table({1, -2, 3, 4}, 2), x2, df, p); }, "ChiSquareTest: negative count"},
        {[&] { ChiSquareTest(Testing::Vec({1, 2}), Testing::Vec({1}), x2, df, p); }, "ChiSquareTest: Counts.Length <> P.Length"},
        {[&] { ChiSquareTest(Testing::Vec({1, 2}), Testing::Vec({0.5, 0.6}), x2, df, p); }, "ChiSquareTest: P must sum to 1"},
        {[&] { ChiSquareTest(Testing::Vec({1, 2}), Testing::Vec({1.5, -0.5}), x2, df, p); }, "ChiSquareTest: P must sum to 1"},
        {[&] { ChiSquareTest(Testing::Vec({1, -2}), Testing::Vec({0.5, 0.5}), x2, df, p); }, "ChiSquareTest: negative count"},
        {[&] { ChiSquareTest(Testing::Vec({1}), Testing::Vec({1}), x2, df, p); }, "ChiSquareTest: Counts must have at least 2 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
}

TEST(FisherExactTest, AgreesWithR) {
    for (const auto& c : CasesOf("FisherExact")) {
        double p = 0;
        FisherExact(Table(SampleValues(c.X), 2), p, TypeOf(c.Alt));
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
    }
}

TEST(FisherExactTest, SmallTableByHand) {
    double p0 = 0;
    // Margins 4, 4 / 4, 4: P(X = k) = C(4, k)C(4, 4 − k)/70 = 1, 16, 36, 16, 1 over 70.
    struct TCase {
        double A;
        THypothesisType Type;
        double Expected;
    };
    const TCase cases[] = {
        {3, htRightTailed, 17.0 / 70}, {3, htLeftTailed, 69.0 / 70}, {3, htTwoTailed, 34.0 / 70},
        {2, htTwoTailed, 1},           {4, htTwoTailed, 2.0 / 70},   {0, htLeftTailed, 1.0 / 70},
    };
    for (const auto& c : cases) {
        double p = 0;
        FisherExact(Table({c.A, 4 - c.A, 4 - c.A, c.A}, 2), p, c.Type);
        EXPECT_NEAR(p, c.Expected, 1e-15) << c.A << " " << c.Type;
    }
    // Equal row totals: X is symmetric about c₁/2, so the mirrored table c₁ − a is as likely as
    // the observed one and the two-sided significance is twice the lower tail, although the two
    // probabilities come out of different chains of ratios and may differ in their last bits.
    for (double n : {10.0, 20.0, 37.0, 200.0, 5000.0})
        for (double c1 : {std::floor(n / 2), std::floor(n / 3), std::floor(0.9 * n)})
            for (double a : {std::floor(c1 / 2) - 2, std::floor(c1 / 4), 1.0}) {
                if (a < 0 || 2 * a >= c1) continue;
                const TMtx t = Table({a, n - a, c1 - a, n - c1 + a}, 2);
                double two = 0, left = 0;
                FisherExact(t, two, htTwoTailed);
                FisherExact(t, left, htLeftTailed);
                EXPECT_TRUE(RelNear(two, std::min(1.0, 2 * left), 1e-13)) << n << " " << c1 << " " << a;
            }
    // Counts far beyond any loop over the support: the probabilities underflow a few thousand
    // steps from the mode, and the visit stops there.
    FisherExact(Table({1e12, 1e12, 1e12, 1e12}, 2), p0, htTwoTailed);
    EXPECT_EQ(p0, 1);
    // So far into the counts the chi-square approximation holds to a few digits.
    const TMtx big = Table({1e12 + 3e6, 1e12 - 3e6, 1e12 - 3e6, 1e12 + 3e6}, 2);
    FisherExact(big, p0, htTwoTailed);
    double x2, pc;
    int df;
    ChiSquareTest(big, x2, df, pc);
    EXPECT_NEAR(p0, pc, 1e-4 * pc);
    // An empty table has one possible table: significance 1.
    double p = 0;
    FisherExact(Table({0, 0, 0, 0}, 2), p);
    EXPECT_EQ(p, 1);
    struct TError {
        std::vector<double> Counts;
        int Cols;
        const char* Message;
    };
    const TError errors[] = {
        {{1, 2, 3, 4, 5, 6}, 3, "FisherExact: Counts must be 2 x 2"},
        {{1, 2.5, 3, 4}, 2, "FisherExact: counts must be whole numbers >= 0"},
        {{1, -2, 3, 4}, 2, "FisherExact: counts must be whole numbers >= 0"},
        {{1, NAN, 3, 4}, 2, "FisherExact: counts must be whole numbers >= 0"},
        {{1, INFINITY, 3, 4}, 2, "FisherExact: counts must be whole numbers >= 0"},
    };
    for (const auto& e : errors) EXPECT_EQ(RaisedMessage([&] { FisherExact(Table(e.Counts, e.Cols), p); }), e.Message);
    EXPECT_EQ(RaisedMessage([&] { FisherExact(Table({1, 2, 3, 4}, 2), p, static_cast<THypothesisType>(3)); }),
              "FisherExact: hType out of range");
}

}  // namespace
}  // namespace Tesmora

// Spearman's and Kendall's rank correlations: agreement with R's cor.test (exact Kendall tails
// from twosample_exact.py where R's 1 − CDF loses them), the exact distributions against brute
// force, the O(n log n) τ against the pair count, and the error and degenerate cases.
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
using Testing::TypeOf;

// Fills X and Y from one reference case. Y gets its own sample plus Mix times X, so Mix sets how
// strongly the pair depends on each other; with Mix = 0 the second sample stays as generated. The
// loop runs over y's length, so x must have at least as many values.
void CaseData(const Testing::TTestCase& c, TVec& X, TVec& Y) {
    const std::vector<double> x = SampleValues(c.X);
    std::vector<double> y = SampleValues(c.Y);
    for (std::size_t i = 0; i < y.size(); ++i) {
        // The product has its own statement: inside the sum, a compiler may fuse the two
        // operations and round once, which can change y's last bit.
        const double mixed = c.Mix * x[i];
        y[i] += mixed;
    }
    X.SetIt(false, x);
    Y.SetIt(false, y);
}

TEST(RankCorrelation, SpearmanAgreesWithR) {
    for (const auto& c : CasesOf("SpearmanCorr")) {
        TVec x, y;
        CaseData(c, x, y);
        double rho = 0, p = 0;
        SpearmanCorr(x, y, rho, p, TypeOf(c.Alt));
        EXPECT_TRUE(RelNear(rho, c.Stat, 1e-13)) << c.Name;
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name;
    }
}

TEST(RankCorrelation, KendallAgreesWithR) {
    for (const auto& c : CasesOf("KendallTau")) {
        TVec x, y;
        CaseData(c, x, y);
        double tau = 0, p = 0;
        KendallTau(x, y, tau, p, TypeOf(c.Alt));
        EXPECT_TRUE(RelNear(tau, c.Stat, 1e-13)) << c.Name;
        // The suffix tells a failure against an exact reference from one against R's own value.
        EXPECT_TRUE(RelNear(p, c.P, 1e-12)) << c.Name << (c.ExactRef ? " (exact)" : "");
    }
}

TEST(RankCorrelation, KendallCountMatchesThePairsWithTies) {
    // τ_b from all pairs on data with ties in x, in y and in both.
    std::uint64_t seed = 7;
    std::vector<double> x(300), y(300);
    for (int i = 0; i < 300; ++i) {
        // Unsigned arithmetic wraps modulo 2^64, so the fixed seed gives the same data on every
        // run.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top four bits give only 16 levels for 300 points, so ties in x are certain.
        x[i] = static_cast<double>(seed >> 60);
        // Values are multiples of 0.5 from 0 to 14.5, exact in double, so the == 0 tie tests below
        // are exact.
        y[i] = static_cast<double>((seed >> 40) & 7) + 0.5 * x[i];
    }
    double s = 0, tx = 0, ty = 0;
    for (int i = 0; i < 300; ++i)
        for (int j = i + 1; j < 300; ++j) {
            const double a = x[i] - x[j], b = y[i] - y[j];
            // Adds +1 for a concordant pair, −1 for a discordant one and 0 if either difference is
            // zero.
            s += ((a > 0) - (a < 0)) * ((b > 0) - (b < 0));
            // A pair tied in both variables counts in tx and in ty.
            tx += a == 0;
            ty += b == 0;
        }
    // All pairs: 300 · 299 / 2 = 44850.
    const double n0 = 300.0 * 299 / 2;
    TVec vx, vy;
    vx.SetIt(false, x);
    vy.SetIt(false, y);
    double tau, p;
    KendallTau(vx, vy, tau, p);
    EXPECT_NEAR(tau, s / std::sqrt((n0 - tx) * (n0 - ty)), 1e-15);
    // −0 and +0 are one value: a tie in x, S = 2 of the pairs (0, 2) and (1, 2).
    KendallTau(Testing::Vec({-0.0, 0.0, 1}), Testing::Vec({1, 2, 3}), tau, p);
    // Three pairs, one tied in x and none in y: 2 / √((3 − 1) · 3) = 2 / √6.
    EXPECT_DOUBLE_EQ(tau, 2 / std::sqrt(6.0));
}

TEST(RankCorrelation, ExactTailsAtTheEnds) {
    // Perfect agreement of n pairs: Spearman P = 1/n!, Kendall P = 1/n! one-sided.
    for (int n : {3, 6, 9}) {
        std::vector<double> v(n);
        // Strictly increasing values, so there are no ties and x against itself agrees perfectly.
        for (int i = 0; i < n; ++i) v[i] = i * 1.5;
        TVec x;
        x.SetIt(false, v);
        double f = 1;
        for (int i = 2; i <= n; ++i) f *= i;
        double r, p;
        SpearmanCorr(x, x, r, p, htRightTailed);
        EXPECT_EQ(r, 1);
        // Dividing the tolerance by n! keeps it relative: for n = 9, P is about 2.8e-6 and the
        // allowed error about 2.8e-21.
        EXPECT_NEAR(p, 1 / f, 1e-15 / f) << n;
        KendallTau(x, x, r, p, htRightTailed);
        EXPECT_EQ(r, 1);
        EXPECT_NEAR(p, 1 / f, 1e-15 / f) << n;
        KendallTau(x, x, r, p, htLeftTailed);
        // The left tail includes the observed τ, which is the largest possible, so it holds the
        // whole distribution.
        EXPECT_EQ(p, 1);
    }
}

TEST(RankCorrelation, DegenerateDataAndErrors) {
    struct TCase {
        const char* What;
        std::vector<double> X, Y;
    };
    const TCase cases[] = {
        {"one pair", {1}, {2}},
        {"constant", {1, 1, 1, 1}, {1, 2, 3, 4}},
        {"NaN", {1, 2, NAN, 4}, {1, 2, 3, 4}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        TVec x, y;
        x.SetIt(false, c.X);
        y.SetIt(false, c.Y);
        double r = 0, p = 0;
        SpearmanCorr(x, y, r, p);
        EXPECT_TRUE(std::isnan(r) && std::isnan(p)) << c.What;
        // Reset so that the NaNs from SpearmanCorr can't satisfy the Kendall check.
        r = p = 0;
        KendallTau(x, y, r, p);
        EXPECT_TRUE(std::isnan(r) && std::isnan(p)) << c.What;
    }
    TVec z;
    // Both imaginary parts are zero, yet the vector must still be refused as complex.
    z.SetIt(true, {1, 0, 2, 0});
    const TVec a = Testing::Vec({1, 2}), b = Testing::Vec({1, 2, 3});
    double r, p;
    const auto bad = static_cast<THypothesisType>(5);
    struct TError {
        // The lambdas capture the locals above by reference, so they must run before this test
        // returns.
        std::function<void()> Call;
        const char* Message;
    };
    const TError errors[] = {
        {[&] { SpearmanCorr(a, b, r, p); }, "SpearmanCorr: X.Length <> Y.Length"},
        {[&] { SpearmanCorr(z, a, r, p); }, "SpearmanCorr: vectors must be real"},
        {[&] { SpearmanCorr(a, a, r, p, bad); }, "SpearmanCorr: hType out of range"},
        {[&] { KendallTau(a, b, r, p); }, "KendallTau: X.Length <> Y.Length"},
        {[&] { KendallTau(a, z, r, p); }, "KendallTau: vectors must be real"},
        {[&] { KendallTau(a, a, r, p, bad); }, "KendallTau: hType out of range"},
    };
    for (const auto& e : errors) EXPECT_EQ(RaisedMessage(e.Call), e.Message);
}

}  // namespace
}  // namespace Tesmora

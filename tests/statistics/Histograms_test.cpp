// Histograms: the documented counts and bin positions, counts adding up on awkward data
// (infinities, NaN, constants near the largest doubles, tiny spans), aliasing, messages.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <tesmora/Statistics.h>
#include "TestSupport.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;
using Testing::Vec;

std::vector<double> Values(const TVec& v) { return {v.Values(), v.Values() + v.Length()}; }

TEST(Histograms, EqualWidthDocumentedValues) {
    TVec res, bins;
    Histogram(Vec({0, 1, 2, 3, 4}), 4, res, bins, true);
    EXPECT_EQ(Values(res), (std::vector<double>{1, 1, 1, 2}));
    EXPECT_EQ(Values(bins), (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
    Histogram(Vec({0, 1, 2, 3, 4}), 4, res, bins, false);
    EXPECT_EQ(Values(bins), (std::vector<double>{0, 1, 2, 3, 4}));

    Histogram(Vec({5, 5, 5}), 3, res, bins, true);  // widened to [3.5, 7.5]
    EXPECT_EQ(Values(res), (std::vector<double>{0, 3, 0}));
    ASSERT_EQ(bins.Length(), 3);
    EXPECT_NEAR(bins[0], 3.5 + 2.0 / 3, 1e-15);
    EXPECT_NEAR(bins[1], 5.5, 1e-15);
    EXPECT_NEAR(bins[2], 7.5 - 2.0 / 3, 1e-15);

    CumulativeHist(Vec({0, 1, 2, 3, 4}), 4, res, bins, true);
    ASSERT_EQ(res.Length(), 4);
    EXPECT_DOUBLE_EQ(res[0], 0.2);
    EXPECT_DOUBLE_EQ(res[1], 0.4);
    EXPECT_DOUBLE_EQ(res[2], 0.6);
    EXPECT_EQ(res[3], 1.0);
}

TEST(Histograms, EqualWidthCountsEveryNonNaNValueOnceWhateverTheData) {
    struct TCase {
        const char* Name;
        std::vector<double> Data;
        int NumBins;
        std::vector<double> Expected;
    };
    const double big = 1.7e308;
    const TCase cases[] = {
        {"infinities at the ends", {-INF, 0, 1, 2, INF}, 2, {2, 3}},
        {"NaN is not counted", {NAN, 0, 1, NAN, 2}, 2, {1, 2}},
        {"only infinities", {INF, -INF, INF}, 3, {1, 0, 2}},
        {"nothing", {}, 3, {0, 0, 0}},
        {"constant beyond the widening", {big, big}, 3, {0, 2, 0}},
        {"span too small for NumBins/span", {0, 4.9e-324, 4.9e-324}, 100, {}},
        {"one bin", {-3, 7, 1e300}, 1, {3}},
        {"span beyond the largest double", {-1e308, 1e308}, 2, {1, 1}},
        {"span beyond the largest double, infinities", {-INF, -1.5e308, 0, 1e308, 1.7e308, INF}, 4, {2, 1, 0, 3}},
    };
    for (const auto& c : cases) {
        TVec data, res, bins;
        data.SetIt(false, c.Data);
        Histogram(data, c.NumBins, res, bins, false);
        ASSERT_EQ(res.Length(), c.NumBins) << c.Name;
        double total = 0;
        for (double v : Values(res)) total += v;
        int expectedTotal = 0;
        for (double v : c.Data) expectedTotal += !std::isnan(v);
        EXPECT_EQ(total, expectedTotal) << c.Name;
        if (!c.Expected.empty()) {
            EXPECT_EQ(Values(res), c.Expected) << c.Name;
        }
    }
}

TEST(Histograms, EqualWidthBinPositionsOfASpanBeyondTheLargestDouble) {
    // hi − lo overflows: the positions are measured in halves of the range.
    struct TCase {
        const char* Name;
        std::vector<double> Data;
        int NumBins;
        bool Centred;
        std::vector<double> Expected;
    };
    const TCase cases[] = {
        {"edges", {-1e308, 1e308}, 2, false, {-1e308, 0, 1e308}},
        {"centres", {-1e308, 1e308}, 2, true, {-5e307, 5e307}},
        {"edges up to the largest double", {-DBL_MAX, DBL_MAX}, 1, false, {-DBL_MAX, DBL_MAX}},
    };
    for (const auto& c : cases) {
        TVec data, res, bins;
        data.SetIt(false, c.Data);
        Histogram(data, c.NumBins, res, bins, c.Centred);
        EXPECT_EQ(Values(bins), c.Expected) << c.Name;
    }
}

TEST(Histograms, EqualWidthMatchesDirectBinningOnRandomData) {
    std::mt19937_64 rng(17);
    std::normal_distribution<double> g;
    TVec x;
    x.Size(50000, false);
    for (int i = 0; i < x.Length(); ++i) x.Values()[i] = g(rng);
    TVec res, edges;
    Histogram(x, 37, res, edges, false);
    const double lo = x.Min(), hi = x.Max();
    std::vector<double> expected(37, 0.0);
    for (int i = 0; i < x.Length(); ++i) {
        int k = static_cast<int>((x.Values()[i] - lo) * (37 / (hi - lo)));
        expected[std::min(k, 36)] += 1;
    }
    EXPECT_EQ(Values(res), expected);
}

TEST(Histograms, ByCentres) {
    TVec res;
    Histogram(Vec({0.5, 1.5, 1.5, 2.6, 10}), Vec({1, 2, 3}), res);
    EXPECT_EQ(Values(res), (std::vector<double>{3, 0, 2}));
    Histogram(Vec({-100, 0, 5, 1e300, INF}), Vec({2}), res);
    EXPECT_EQ(Values(res), (std::vector<double>{5}));
    Histogram(Vec({NAN, 1, -INF, INF}), Vec({0, 1}), res);
    EXPECT_EQ(Values(res), (std::vector<double>{1, 2}));
    Histogram(Vec({1, 2, 3}), Vec({3, 1, 2}), res);  // not ascending: counted, no error
    EXPECT_EQ(res.Length(), 3);

    CumulativeHist(Vec({0.5, 1.5, 1.5, 2.6, 10}), Vec({1, 2, 3}), res);
    ASSERT_EQ(res.Length(), 3);
    EXPECT_DOUBLE_EQ(res[0], 0.6);
    EXPECT_DOUBLE_EQ(res[1], 0.6);
    EXPECT_EQ(res[2], 1.0);

    TVec bins = Vec({1, 2, 3});
    Histogram(Vec({0.5, 1.5, 1.5, 2.6, 10}), bins, bins);  // results into the centres themselves
    EXPECT_EQ(Values(bins), (std::vector<double>{3, 0, 2}));
}

TEST(Histograms, ByCentresFarApart) {
    // The midpoint of centres whose distance overflows is still between them.
    struct TCase {
        const char* Name;
        std::vector<double> Data, Centres, Expected;
    };
    const TCase cases[] = {
        {"centres at ±1e308", {-1, 1, -1e308, 1e308}, {-1e308, 1e308}, {2, 2}},
        {"centres at ±DBL_MAX", {-5, 5, 7}, {-DBL_MAX, DBL_MAX}, {1, 2}},
        {"three centres, one gap beyond the largest double", {-1e308, 0, 1, 1.4e308}, {-1.5e308, 1e308, 1.5e308},
         {1, 2, 1}},
    };
    for (const auto& c : cases) {
        TVec data, centres, res;
        data.SetIt(false, c.Data);
        centres.SetIt(false, c.Centres);
        Histogram(data, centres, res);
        EXPECT_EQ(Values(res), c.Expected) << c.Name;
    }
}

TEST(Histograms, CumulativeFrequenciesOfNothingCountedAreThePositiveNaN) {
    // 0 of 0 values: no relative frequency, and never a NaN with the sign bit set.
    struct TCase {
        const char* Name;
        std::function<void(TVec&)> Call;
    };
    TVec bins;
    const TCase cases[] = {
        {"equal width, no data", [&](TVec& res) { CumulativeHist(Vec({}), 3, res, bins, true); }},
        {"equal width, only NaN", [&](TVec& res) { CumulativeHist(Vec({NAN, NAN}), 2, res, bins, false); }},
        {"by centres, only NaN", [&](TVec& res) { CumulativeHist(Vec({NAN}), Vec({1, 2}), res); }},
    };
    for (const auto& c : cases) {
        TVec res;
        c.Call(res);
        ASSERT_GT(res.Length(), 0) << c.Name;
        for (double v : Values(res)) EXPECT_TRUE(std::isnan(v) && !std::signbit(v)) << c.Name << ": " << v;
    }
}

TEST(Histograms, Messages) {
    TVec cplx, res, bins, empty;
    cplx.SetIt(true, {1, 2});
    const TPoolStats before = PoolStats();
    EXPECT_EQ(RaisedMessage([&] { Histogram(cplx, 3, res, bins, true); }), "Histogram : Data.Complex = true");
    EXPECT_EQ(RaisedMessage([&] { Histogram(cplx, bins, res); }), "Histogram : Data.Complex = true");
    EXPECT_EQ(RaisedMessage([&] { Histogram(Vec({1}), 0, res, bins, true); }), "Histogram : NumBins <= 0");
    EXPECT_EQ(RaisedMessage([&] { Histogram(Vec({1}), -5, res, bins, true); }), "Histogram : NumBins <= 0");
    EXPECT_EQ(RaisedMessage([&] { Histogram(Vec({1}), empty, res); }), "Histogram : Bins.Length < 1");
    EXPECT_EQ(RaisedMessage([&] { CumulativeHist(Vec({1}), empty, res); }), "Histogram : Bins.Length < 1");
    // Complex centres would be read as twice as many real ones.
    EXPECT_EQ(RaisedMessage([&] { Histogram(Vec({1}), cplx, res); }), "Histogram : Bins.Complex = true");
    EXPECT_EQ(RaisedMessage([&] { CumulativeHist(Vec({1}), cplx, res); }), "Histogram : Bins.Complex = true");
    EXPECT_EQ(PoolStats().VecInUse, before.VecInUse);
}

}  // namespace
}  // namespace Tesmora

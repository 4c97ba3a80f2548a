// Complete cases and the column summary: which rows stay, what a failure leaves, and the
// summary's agreement with the routines it stands for.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include <tesmora/MissingValues.h>
#include <tesmora/Statistics.h>
#include "TestSupport.h"

using namespace Tesmora;
using Tesmora::Testing::Mtx;
using Tesmora::Testing::RaisedMessage;
using Tesmora::Testing::Vec;

namespace {

// Braces around two pointers pick the iterator-range constructor, since a pointer does not convert
// to double. The copy lets EXPECT_EQ compare length and contents at once, in storage order.
std::vector<double> Flat(const TMtx& m) { return {m.Values1D(), m.Values1D() + m.Length()}; }
std::vector<double> Flat(const TVec& v) { return {v.Values(), v.Values() + v.Length()}; }

TEST(CompleteCases, KeepsTheRowsWithoutNaN) {
    struct {
        const char* Name;
        TMtx X;
        std::vector<double> Kept;
        std::vector<double> Rows;
    } Cases[] = {
        {"NaN anywhere drops the row", Mtx(4, 2, {1, 2, NAN, 3, 4, NAN, 5, 6}), {1, 2, 5, 6}, {0, 3}},
        {"infinities stay", Mtx(2, 2, {INF, -INF, 1, 2}), {INF, -INF, 1, 2}, {0, 1}},
        {"nothing left", Mtx(2, 1, {NAN, NAN}), {}, {}},
        {"no rows", Mtx(0, 3, {}), {}, {}},
    };
    for (auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Kept starts with another shape and a stale 9, so a call that fails to resize or
        // overwrite it is caught.
        TMtx Kept = Mtx(1, 1, {9});
        TVec Rows;
        CompleteCases(Case.X, Kept, &Rows);
        // The column count must survive even when no row does: two NaN rows of one column leave a
        // 0 by 1 matrix.
        EXPECT_EQ(Kept.Cols(), Case.X.Cols());
        EXPECT_EQ(Flat(Kept), Case.Kept);
        EXPECT_EQ(Flat(Rows), Case.Rows);
    }
}

TEST(CompleteCases, RefusalsLeaveTheOutputs) {
    TMtx X = Mtx(1, 2, {1, 2});
    TMtx Kept = Mtx(1, 1, {7});
    TVec Rows = Vec({3});
    // The aliasing refusal is tested while X is still real, because X is marked complex just below
    // and would then be refused for that.
    EXPECT_EQ(RaisedMessage([&] { CompleteCases(X, X); }), "CompleteCases: Kept = X");
    X.SetComplex(true);
    EXPECT_EQ(RaisedMessage([&] { CompleteCases(X, Kept, &Rows); }), "CompleteCases: X.Complex");
    EXPECT_EQ(Flat(Kept), std::vector<double>{7});
    EXPECT_EQ(Flat(Rows), std::vector<double>{3});
}

TEST(Describe, CountsMissingAndSummarisesTheRest) {
    const TVec X = Vec({4, NAN, 1, 3, NAN, 10, 2});
    TColumnSummary S;
    Describe(X, S);
    EXPECT_EQ(S.Count, 5);
    EXPECT_EQ(S.Missing, 2);
    // The non-missing values stay in their original order, because Mean and StdDev are compared
    // exactly and reordered sums could round differently.
    const TVec Rest = Vec({4, 1, 3, 10, 2});
    EXPECT_EQ(S.Mean, Rest.Mean());
    EXPECT_EQ(S.StdDev, Rest.StdDev(Rest.Mean()));
    EXPECT_EQ(S.Min, 1);
    EXPECT_EQ(S.Max, 10);
    // (k + 0.5)/n positions: 0.25 lies between the 1st and 2nd sorted values, 0.75 between the 3rd and 4th.
    EXPECT_EQ(S.Q1, Percentile(Rest, 0.25));
    EXPECT_EQ(S.Median, 3);
    EXPECT_EQ(S.Q3, Percentile(Rest, 0.75));
    // Sorted 1, 2, 3, 4, 10 sit at 0.1, 0.3, 0.5, 0.7, 0.9. So Q1 = 1 + 0.15/0.2·1 = 1.75 and Q3 =
    // 4 + 0.05/0.2·6 = 5.5.
    EXPECT_DOUBLE_EQ(S.Q1, 1.75);
    EXPECT_DOUBLE_EQ(S.Q3, 5.5);

    struct {
        const char* Name;
        TVec X;
        int Count;
        // Kept apart from MeanNaN because a single value has a mean and a median but no standard
        // deviation.
        bool StdDevNaN;
        bool MeanNaN;
    } Edges[] = {
        {"all missing", Vec({NAN, NAN}), 0, true, true},
        {"empty", TVec(), 0, true, true},
        {"one value", Vec({NAN, 5}), 1, true, false},
    };
    for (const auto& Edge : Edges) {
        SCOPED_TRACE(Edge.Name);
        TColumnSummary E;
        Describe(Edge.X, E);
        EXPECT_EQ(E.Count, Edge.Count);
        EXPECT_EQ(E.Missing, Edge.X.Length() - Edge.Count);
        EXPECT_EQ(std::isnan(E.StdDev), Edge.StdDevNaN);
        EXPECT_EQ(std::isnan(E.Mean), Edge.MeanNaN);
        EXPECT_EQ(std::isnan(E.Median), Edge.MeanNaN);
    }
    TVec C = Vec({1, 2});
    C.SetComplex(true);
    EXPECT_EQ(RaisedMessage([&] { Describe(C, S); }), "Describe: X.Complex");
}

}  // namespace

// TMtxAnova: defaults, setters, the grid layout and the text lines of both analyses, streaming.
#include <tesmora/MtxAnova.h>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include <tesmora/NumberFormat.h>

namespace Tesmora {
namespace {

using namespace Testing;
using TAnova = TCounted<TMtxAnova>;

// Three groups (columns) of five observations.
TMtx Groups() {
    return Mtx(5, 3, {6.9, 8.3, 8.0, 5.4, 6.8, 10.5, 5.8, 7.8, 8.1, 4.6, 9.2, 6.9, 4.0, 6.5, 9.3});
}
// Two-way layout: 3 row levels x 2 replications, 3 column levels.
TMtx Layout() {
    return Mtx(6, 3, {64, 72, 74, 66, 81, 51, 65, 57, 47, 55, 43, 58, 59, 66, 58, 63, 52, 67});
}

std::vector<std::string> Row(const TStringGrid& G, int r) {
    std::vector<std::string> Cells;
    for (int c = 0; c < G.ColCount(); ++c) Cells.push_back(G.Cells(c, r));
    return Cells;
}

const std::vector<std::string> Header = {"Source", "Sum Sqr.", "Deg. Free.", "Mean Sqr.", "Prob.", "F-ratio", "F-critical"};

TEST(MtxAnova, Defaults) {
    TMtxAnova A;
    EXPECT_FALSE(A.AutoUpdate());
    EXPECT_FALSE(A.Dirty());
    EXPECT_TRUE(A.IsAnova1());
    EXPECT_EQ(A.Replications(), 1);
    EXPECT_EQ(A.Alpha(), 0.05);
    EXPECT_EQ(A.FmtString(), "0.0000");
    EXPECT_EQ(A.P(), 0);
    EXPECT_EQ(A.ResultDest(), nullptr);
    EXPECT_EQ(A.Data().Rows() * A.Data().Cols(), 0);
}

TEST(MtxAnova, ResultDestIsLaidOutForTheKindOfAnalysis) {
    TStringGrid G;
    TMtxAnova A;
    A.SetResultDest(&G);
    ASSERT_EQ(G.ColCount(), 7);
    ASSERT_EQ(G.RowCount(), 4);
    EXPECT_EQ(Row(G, 0), Header);
    EXPECT_EQ(G.Cells(0, 1), "Between grp.");
    EXPECT_EQ(G.Cells(0, 2), "Within grp.");
    EXPECT_EQ(G.Cells(0, 3), "Total");
    EXPECT_EQ(G.Width(), G.DefaultColWidth() * 7 + 10);
    EXPECT_EQ(G.Height(), G.DefaultRowHeight() * 4 + 10);

    A.SetIsAnova1(false);  // relays and recomputes (empty data: only the grid is written)
    ASSERT_EQ(G.RowCount(), 5);
    EXPECT_EQ(G.Cells(0, 1), "Rows");
    EXPECT_EQ(G.Cells(0, 2), "Cols");
    EXPECT_EQ(G.Cells(0, 3), "Errors");
    EXPECT_EQ(G.Cells(0, 4), "Total");

    A.SetReplications(3);
    ASSERT_EQ(G.RowCount(), 6);
    EXPECT_EQ(G.Cells(0, 3), "Interactions");
    EXPECT_EQ(G.Cells(0, 4), "Errors");
    EXPECT_EQ(G.Cells(0, 5), "Total");
    EXPECT_EQ(G.Height(), G.DefaultRowHeight() * 6 + 10);
}

TEST(MtxAnova, OneWayTableCellByCell) {
    TStringGrid G;
    TMtxAnova A;
    A.SetData(Groups());
    A.SetResultDest(&G);
    A.SetFmtString("0.00");
    A.Recalc();
    double P = NAN;
    const TAnova1Table t = ANOVA1(Groups(), P, 0.05);
    auto f = [](double v) { return FormatFloat("0.00", v); };
    auto w = [](double v) { return FormatFloat("#", v); };
    EXPECT_EQ(A.P(), P);
    EXPECT_EQ(Row(G, 0), Header);
    EXPECT_EQ(Row(G, 1), (std::vector<std::string>{"Between grp.", f(t.SSBetween), w(t.DFBetween), f(t.MSBetween), f(P), f(t.F), f(t.FCrit)}));
    EXPECT_EQ(Row(G, 2), (std::vector<std::string>{"Within grp.", f(t.SSWithin), w(t.DFWithin), f(t.MSWithin), "", "", ""}));
    EXPECT_EQ(Row(G, 3), (std::vector<std::string>{"Total", f(t.SSTotal), w(t.DFTotal), "", "", "", ""}));
    EXPECT_EQ(G.Cells(2, 1), "2");  // three groups: whole numbers, not the pattern
    EXPECT_EQ(G.Cells(2, 2), "12");
    EXPECT_FALSE(A.Dirty());
}

TEST(MtxAnova, TwoWayTablesWithAndWithoutReplications) {
    for (const int Replications : {1, 2}) {
        TStringGrid G;
        TMtxAnova A;
        A.SetResultDest(&G);
        A.SetData(Replications == 1 ? Groups() : Layout());
        A.SetIsAnova1(false);
        A.SetReplications(Replications);
        A.Recalc();
        double P1 = NAN, P2 = NAN, P3 = NAN;
        const TAnova2Table t = ANOVA2(A.Data(), P1, P2, P3, Replications, 0.05);
        auto f = [](double v) { return FormatFloat("0.0000", v); };
        auto w = [](double v) { return FormatFloat("#", v); };
        const int R = G.RowCount();
        ASSERT_EQ(R, Replications == 1 ? 5 : 6);
        EXPECT_EQ(Row(G, 1), (std::vector<std::string>{"Rows", f(t.SSRows), w(t.DFRows), f(t.MSRows), f(P1), f(t.FRows), f(t.FCritRows)}));
        EXPECT_EQ(Row(G, 2), (std::vector<std::string>{"Cols", f(t.SSCols), w(t.DFCols), f(t.MSCols), f(P2), f(t.FCols), f(t.FCritCols)}));
        if (Replications > 1) {
            EXPECT_EQ(Row(G, 3), (std::vector<std::string>{"Interactions", f(t.SSInter), w(t.DFInter), f(t.MSInter), f(P3), f(t.FInter), f(t.FCritInter)}));
        }
        EXPECT_EQ(Row(G, R - 2), (std::vector<std::string>{"Errors", f(t.SSError), w(t.DFError), f(t.MSError), "", "", ""}));
        EXPECT_EQ(Row(G, R - 1), (std::vector<std::string>{"Total", f(t.SSTotal), w(t.DFTotal), "", "", "", ""}));
        EXPECT_EQ(A.P1(), P1);
        EXPECT_EQ(A.P2(), P2);
    }
}

TEST(MtxAnova, WriteResultToStringsJoinsEachRowsCells) {
    TMtxAnova A;
    A.SetData(Groups());
    A.Recalc();
    TStringList Lines;
    Lines.Add("kept");
    A.WriteResultToStrings(Lines, ",");
    ASSERT_EQ(Lines.Count(), 5);
    EXPECT_EQ(Lines[0], "kept");
    EXPECT_EQ(Lines[1], "Source,Sum Sqr.,Deg. Free.,Mean Sqr.,Prob.,F-ratio,F-critical");
    TStringGrid G;
    A.SetupResultGrid(&G);
    A.WriteResultToGrid(&G);
    for (int r = 1; r < 4; ++r) {
        std::string Expected;
        for (int c = 0; c < 7; ++c) Expected += G.Cells(c, r) + (c < 6 ? "," : "");
        EXPECT_EQ(Lines[r + 1], Expected);
    }
    EXPECT_EQ(Lines[4], "Total," + G.Cells(1, 3) + "," + G.Cells(2, 3) + ",,,,");
}

TEST(MtxAnova, SettersFollowTheirRules) {
    TStringGrid G;
    TAnova A;
    A.SetResultDest(&G);
    A.SetData(Groups());
    EXPECT_TRUE(A.Dirty());
    EXPECT_EQ(A.Recalcs, 0);

    // IsAnova1 and Replications recompute on change whatever AutoUpdate says
    A.SetIsAnova1(false);
    EXPECT_EQ(A.Recalcs, 1);
    A.SetIsAnova1(false);
    EXPECT_EQ(A.Recalcs, 1);
    for (const int Low : {0, -5, 1}) {
        A.SetReplications(Low);
        EXPECT_EQ(A.Replications(), 1);
    }
    EXPECT_EQ(A.Recalcs, 1) << "values that store as the current 1 change nothing";
    EXPECT_FALSE(A.Dirty());
    A.SetIsAnova1(true);
    EXPECT_EQ(A.Recalcs, 2);

    // Alpha: the scalar pattern
    A.SetAlpha(0.1);
    EXPECT_EQ(A.Recalcs, 2);
    EXPECT_TRUE(A.Dirty());
    A.SetAutoUpdate(true);
    EXPECT_EQ(A.Recalcs, 3);
    A.SetAlpha(0.01);
    EXPECT_EQ(A.Recalcs, 4);

    // FmtString rewrites the grid without recomputing, and only with AutoUpdate
    A.SetFmtString("0.0");
    EXPECT_EQ(A.Recalcs, 4);
    EXPECT_EQ(G.Cells(1, 1), FormatFloat("0.0", A.Anova1Table().SSBetween));
    A.SetAutoUpdate(false);
    A.SetFmtString("0.000");
    EXPECT_TRUE(A.Dirty());
    EXPECT_EQ(G.Cells(1, 1), FormatFloat("0.0", A.Anova1Table().SSBetween));

    // while loading, nothing runs
    TAnova L;
    L.BeginLoading();
    L.SetIsAnova1(false);
    L.SetReplications(4);
    EXPECT_EQ(L.Recalcs, 0);
    L.SetP(3);
    EXPECT_EQ(L.P(), 0);
}

// A table of zeros would read as a result (Prob. 0 as highly significant): without data the
// analysis is refused and the grid keeps only its headers and row titles, for either kind.
TEST(MtxAnova, EmptyDataRaisesAndEmptiesTheTable) {
    for (const bool OneWay : {true, false}) {
        SCOPED_TRACE(OneWay ? "one-way" : "two-way");
        TStringGrid G;
        TMtxAnova A;
        A.SetResultDest(&G);
        A.SetIsAnova1(OneWay);  // without data only relays the grid
        A.SetData(Groups());
        A.Recalc();
        ASSERT_NE(G.Cells(1, 1), "");
        A.SetData(TMtx());
        EXPECT_EQ(RaisedMessage([&] { A.Recalc(); }), "TMtxAnova.Recalc: Data is empty");
        EXPECT_EQ(Row(G, 0), Header);
        EXPECT_EQ(G.Cells(0, G.RowCount() - 1), "Total");
        for (int r = 1; r < G.RowCount(); ++r)
            for (int c = 1; c < G.ColCount(); ++c) EXPECT_EQ(G.Cells(c, r), "") << c << "," << r;
        EXPECT_EQ(RaisedMessage([&] { A.Recalc(); }), "TMtxAnova.Recalc: Data is empty") << "and again";
    }
}

TEST(MtxAnova, ErrorsPropagateAndSkipTheGrid) {
    TStringGrid G;
    TMtxAnova A;
    A.SetResultDest(&G);
    A.SetIsAnova1(false);
    A.SetData(Mtx(5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    G.SetCell(1, 1, "before");
    EXPECT_EQ(RaisedMessage([&] { A.SetReplications(2); }), "ANOVA2: (Data.Rows mod Replications) <> 0");
    EXPECT_EQ(A.Replications(), 2);
    EXPECT_EQ(G.Cells(1, 1), "before");
    EXPECT_TRUE(A.Dirty());
}

TEST(MtxAnova, AssignAndStreamRoundTrip) {
    TStringGrid G;
    TMtxAnova A;
    A.SetName("Anova1");
    A.SetData(Layout());
    A.SetResultDest(&G);
    A.SetAlpha(0.01);
    A.SetFmtString("0.00");
    A.Recalc();  // one-way first, so that P has a value
    A.SetIsAnova1(false);
    A.SetReplications(2);

    TAnova B;
    B.Assign(A);
    EXPECT_EQ(StoredDifferences(B, A), (std::vector<std::string>{"P"}));
    EXPECT_EQ(B.ResultDest(), &G);
    EXPECT_EQ(B.Recalcs, 0);
    TMtxHypothesisTest Other;
    EXPECT_EQ(RaisedMessage([&] { B.Assign(Other); }), "Cannot assign a TMtxHypothesisTest to a TMtxAnova");

    A.SetIsAnova1(true);  // now P is set, written, and discarded on reading
    const auto Back = RoundTrip(A);
    EXPECT_EQ(StoredDifferences(*Back, A), (std::vector<std::string>{"P"}));  // Dirty as stored
    EXPECT_FALSE(Back->Computed());
    EXPECT_EQ(Back->ResultDest(), nullptr) << "the grid is not part of the stream";
    Back->Recalc();
    A.SetDirty(false);
    EXPECT_TRUE(StoredDifferences(*Back, A).empty());
}

}  // namespace
}  // namespace Tesmora

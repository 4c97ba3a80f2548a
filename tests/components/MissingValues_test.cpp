// MissingValues on the analysis components: mvPropagate lets a NaN through to the results, as
// before; mvOmitRows gives the results of the complete rows and counts the rest; the property
// streams by name and a stream without it reads as mvPropagate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ComponentTestSupport.h"
#include <tesmora/MissingRows.h>

using namespace Tesmora;
using namespace Tesmora::Testing;

namespace {

// Five complete rows of three columns and two rows with a NaN, in between.
TMtx WithGaps() {
    return Mtx(7, 3, {1, 2.5, 3.1, 2, NAN, 4.2, 3, 4.1, 6.8, 4, 5.9, 7.7, 5, 5.2, 9.9, NAN, 1, 1, 6, 7.3, 12.1});
}
TMtx Complete() { return Mtx(5, 3, {1, 2.5, 3.1, 3, 4.1, 6.8, 4, 5.9, 7.7, 5, 5.2, 9.9, 6, 7.3, 12.1}); }

TVec Col(const TMtx& m, int c) {
    TVec v;
    v.GetCol(m, c);
    return v;
}
// Columns 0 and 2: the regressors, with the response (column 1) between them.
TMtx Cols02(const TMtx& m) {
    TMtx a;
    a.Size(m.Rows(), 2);
    for (int r = 0; r < m.Rows(); ++r) a.Values(r)[0] = m.Values(r)[0], a.Values(r)[1] = m.Values(r)[2];
    return a;
}

// Each case: the component on the data with gaps, one number from its results, and the same
// number computed on the complete rows.
struct TCase {
    const char* Name;
    std::function<double(TMissingValues, const TMtx&, int&)> Run;
};

TEST(MissingValues, OmitRowsGivesTheCompleteRowsResultsAndCounts) {
    const TCase Cases[] = {
        {"TMtxMulLinReg",
         [](TMissingValues Mode, const TMtx& X, int& LeftOut) {
             TMtxMulLinReg C;
             C.SetMissingValues(Mode);
             C.SetA(Cols02(X));
             C.SetY(Col(X, 1));  // a gap in the response leaves its row out too
             C.Recalc();
             LeftOut = C.RowsLeftOut();
             return C.RegressResult()->B()[1];
         }},
        {"TMtxAnova",
         [](TMissingValues Mode, const TMtx& X, int& LeftOut) {
             TMtxAnova C;
             C.SetMissingValues(Mode);
             C.SetData(X);
             C.Recalc();
             LeftOut = C.RowsLeftOut();
             return C.Anova1Table().F;
         }},
        {"TMtxPCA",
         [](TMissingValues Mode, const TMtx& X, int& LeftOut) {
             TMtxPCA C;
             C.SetMissingValues(Mode);
             C.SetData(X);
             C.Recalc();
             LeftOut = C.RowsLeftOut();
             return C.EigValues()[0];
         }},
        {"TMtxHypothesisTest paired t",
         [](TMissingValues Mode, const TMtx& X, int& LeftOut) {
             TMtxHypothesisTest C;
             C.SetMissingValues(Mode);
             C.SetHypothesisMethod(hmTTest2Paired);
             C.SetDataVec1(Col(X, 0));
             C.SetDataVec2(Col(X, 1));
             C.Recalc();
             LeftOut = C.RowsLeftOut();
             return C.Significance();
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        int LeftOut = -1;
        EXPECT_TRUE(std::isnan(Case.Run(mvPropagate, WithGaps(), LeftOut))) << "a NaN goes through by default";
        EXPECT_EQ(LeftOut, 0);
        int None = -1;
        const double Expected = Case.Run(mvPropagate, Complete(), None);
        ASSERT_FALSE(std::isnan(Expected));
        EXPECT_EQ(Case.Run(mvOmitRows, WithGaps(), LeftOut), Expected);
        EXPECT_EQ(LeftOut, 2);
    }
}

TEST(MissingValues, TheNoteAndTheTwoSampleCount) {
    EXPECT_EQ(MissingRowsNote(0), "");
    EXPECT_EQ(MissingRowsNote(1), "1 row with missing values left out");
    EXPECT_EQ(MissingRowsNote(3), "3 rows with missing values left out");
    TMtxHypothesisTest C;
    C.SetMissingValues(mvOmitRows);
    C.SetHypothesisMethod(hmTTest2Pooled);
    C.SetDataVec1(Vec({1, NAN, 3, 4}));
    C.SetDataVec2(Vec({NAN, 2, 5, NAN, 7}));
    C.Recalc();
    EXPECT_EQ(C.RowsLeftOut(), 3);
    TMtxHypothesisTest D;
    D.SetHypothesisMethod(hmTTest2Pooled);
    D.SetDataVec1(Vec({1, 3, 4}));
    D.SetDataVec2(Vec({2, 5, 7}));
    D.Recalc();
    EXPECT_EQ(C.Significance(), D.Significance());
    // One sample: only its own gaps count.
    C.SetHypothesisMethod(hmTTest1);
    C.Recalc();
    EXPECT_EQ(C.RowsLeftOut(), 1);
    D.SetHypothesisMethod(hmTTest1);
    D.Recalc();
    EXPECT_EQ(C.ConfUpper(), D.ConfUpper());
}

TEST(MissingValues, StreamsByNameAndOldStreamsReadAsBefore) {
    TMtxMulLinReg Old;
    const std::string OldText = ComponentToText(Old);
    EXPECT_EQ(OldText.find("MissingValues"), std::string::npos) << "the default writes nothing new";
    TMtxMulLinReg C;
    C.SetMissingValues(mvOmitRows);
    const std::string Text = ComponentToText(C);
    EXPECT_NE(Text.find("MissingValues = mvOmitRows"), std::string::npos) << Text;
    EXPECT_EQ(ComponentFromTextAs<TMtxMulLinReg>(Text)->MissingValues(), mvOmitRows);
    EXPECT_EQ(ComponentFromTextAs<TMtxMulLinReg>(OldText)->MissingValues(), mvPropagate);
    TMtxPCA P;
    P.SetMissingValues(mvOmitRows);
    TMtxPCA Q;
    Q.Assign(P);
    EXPECT_EQ(Q.MissingValues(), mvOmitRows);
    EXPECT_EQ(RoundTrip(P)->MissingValues(), mvOmitRows);
}

}  // namespace

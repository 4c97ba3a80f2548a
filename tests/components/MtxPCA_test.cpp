// TMtxPCA: defaults, setter rules (DataFormat stores only), Recalc against PCA in both data
// formats, Assign (without DataFormat), streaming.
#include <tesmora/MtxPCA.h>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace Tesmora {
namespace {

using namespace Testing;
using TPCA = TCounted<TMtxPCA>;

// Eight observations of three correlated variables.
TMtx Observations() {
    return Mtx(8, 3, {2.5, 2.4, 1.2, 0.5, 0.7, 0.3, 2.2, 2.9, 1.1, 1.9, 2.2, 0.9,
                      3.1, 3.0, 1.6, 2.3, 2.7, 1.0, 2.0, 1.6, 0.8, 1.0, 1.1, 0.4});
}

TEST(MtxPCA, Defaults) {
    TMtxPCA P;
    EXPECT_EQ(P.PCAMode(), PCACorrMat);
    EXPECT_EQ(P.DataFormat(), DataFormatRaw);
    EXPECT_FALSE(P.AutoUpdate());
    EXPECT_FALSE(P.Dirty());
    EXPECT_EQ(P.Data().Rows() * P.Data().Cols(), 0);
    EXPECT_EQ(P.EigValues().Length(), 0);
}

TEST(MtxPCA, RecalcMatchesPCAInBothDataFormats) {
    for (const TPCAMode Mode : {PCACorrMat, PCACovMat}) {
        TMtxPCA P;
        P.SetData(Observations());
        P.SetPCAMode(Mode);
        P.Recalc();
        TMtx PC, Scores;
        TVec Eig, Pct;
        PCA(Observations(), PC, Scores, Eig, &Pct, Mode);
        EXPECT_TRUE(SameMtx(P.PC(), PC)) << Mode;
        EXPECT_TRUE(SameMtx(P.ZScores(), Scores)) << Mode;
        EXPECT_TRUE(SameVec(P.EigValues(), Eig)) << Mode;
        EXPECT_TRUE(SameVec(P.TotalVarPct(), Pct)) << Mode;
        EXPECT_FALSE(P.Dirty());
    }
    // a correlation matrix given directly: ZScores stay as they were
    TMtxPCA P;
    P.SetData(Observations());
    P.Recalc();
    const TMtx ScoresBefore = P.ZScores();
    TMtx Corr;
    CorrCoef(Observations(), Corr);
    P.SetData(Corr);
    P.SetDataFormat(DataFormatCorrCov);
    P.Recalc();
    TMtx PC;
    TVec Eig, Pct;
    PCA(Corr, PC, Eig, &Pct);
    EXPECT_TRUE(SameMtx(P.PC(), PC));
    EXPECT_TRUE(SameVec(P.EigValues(), Eig));
    EXPECT_TRUE(SameVec(P.TotalVarPct(), Pct));
    EXPECT_TRUE(SameMtx(P.ZScores(), ScoresBefore));
}

TEST(MtxPCA, SetterRules) {
    TPCA P;
    P.SetData(Observations());
    EXPECT_TRUE(P.Dirty());
    P.SetDirty(false);
    P.SetDataFormat(DataFormatCorrCov);
    EXPECT_FALSE(P.Dirty()) << "DataFormat stores only";
    P.SetDataFormat(DataFormatRaw);
    P.SetAutoUpdate(true);
    EXPECT_EQ(P.Recalcs, 1);
    P.SetPCAMode(PCACovMat);
    EXPECT_EQ(P.Recalcs, 2);
    P.SetPCAMode(PCACovMat);
    EXPECT_EQ(P.Recalcs, 2);
    P.SetDataFormat(DataFormatCorrCov);
    EXPECT_EQ(P.Recalcs, 2);
    P.SetData(Observations());
    EXPECT_EQ(P.Recalcs, 2);
    const TVec Eig = P.EigValues();
    P.SetEigValues(Vec({1}));
    P.SetTotalVarPct(Vec({1}));
    P.SetPC(Mtx(1, 1, {1}));
    P.SetZScores(Mtx(1, 1, {1}));
    EXPECT_TRUE(SameVec(P.EigValues(), Eig));
    EXPECT_NE(P.PC().Rows(), 1);
}

TEST(MtxPCA, AssignSkipsDataFormatAndStreamKeepsIt) {
    TMtxPCA P;
    P.SetName("PCA1");
    P.SetData(Observations());
    P.SetPCAMode(PCACovMat);
    P.SetDataFormat(DataFormatCorrCov);
    P.SetDirty(false);
    TPCA Copy;
    Copy.Assign(P);
    EXPECT_EQ(StoredDifferences(Copy, P), (std::vector<std::string>{"DataFormat"}));
    EXPECT_EQ(Copy.Recalcs, 0);
    TMtxAnova Other;
    EXPECT_EQ(RaisedMessage([&] { Copy.Assign(Other); }), "Cannot assign a TMtxAnova to a TMtxPCA");

    const auto Back = RoundTrip(P);
    EXPECT_TRUE(StoredDifferences(*Back, P).empty());
    EXPECT_FALSE(Back->Computed());
    P.SetDataFormat(DataFormatRaw);
    P.Recalc();
    Back->SetDataFormat(DataFormatRaw);
    Back->Recalc();
    EXPECT_TRUE(SameVec(Back->EigValues(), P.EigValues()));
}

}  // namespace
}  // namespace Tesmora

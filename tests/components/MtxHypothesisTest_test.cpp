// TMtxHypothesisTest: defaults, the Dirty/AutoUpdate rules of its setters, Assign, streaming, and
// Recalc against the tests it wraps.
#include <tesmora/MtxHypothesisTest.h>

#include <gtest/gtest.h>

#include <functional>

#include "ComponentTestSupport.h"

namespace Tesmora {
namespace {

using namespace Testing;
using THypTest = TCounted<TMtxHypothesisTest>;

// Two samples that the tests can tell apart from their hypotheses.
TVec Sample1() { return Vec({5.1, 4.9, 6.2, 5.7, 6.0, 5.4, 5.9, 6.3, 5.5, 6.1, 4.8, 5.6}); }
TVec Sample2() { return Vec({4.7, 5.0, 5.8, 5.1, 5.6, 5.5, 5.2, 5.9, 5.0, 5.4, 4.9, 5.3}); }

TEST(MtxHypothesisTest, Defaults) {
    TMtxHypothesisTest H;
    EXPECT_EQ(H.HypothesisMethod(), hmZTest);
    EXPECT_EQ(H.HypothesisType(), htTwoTailed);
    EXPECT_EQ(H.Alpha(), 0.05);
    EXPECT_EQ(H.Mean(), 0);
    EXPECT_EQ(H.Sigma(), 0);
    EXPECT_EQ(H.Result(), hrNan);
    EXPECT_EQ(H.Significance(), 0);
    EXPECT_TRUE(std::isnan(H.ConfLower()) && std::isnan(H.ConfUpper()));
    EXPECT_FALSE(H.Dirty());
    EXPECT_FALSE(H.AutoUpdate());
    EXPECT_EQ(H.DataVec1().Length(), 0);
    EXPECT_EQ(H.DataVec2().Length(), 0);
    EXPECT_EQ(H.ClassName(), "TMtxHypothesisTest");
}

// Every scalar setter: a change marks Dirty and, with AutoUpdate, recomputes (which clears
// Dirty); the same value again clears Dirty and does not recompute; while loading nothing runs.
TEST(MtxHypothesisTest, ScalarSettersFollowTheDirtyAndAutoUpdateRules) {
    struct {
        const char* Name;
        std::function<void(TMtxHypothesisTest&)> Change;
    } Setters[] = {
        {"Alpha", [](TMtxHypothesisTest& H) { H.SetAlpha(0.1); }},
        {"Mean", [](TMtxHypothesisTest& H) { H.SetMean(1); }},
        {"Sigma", [](TMtxHypothesisTest& H) { H.SetSigma(2); }},
        {"HypothesisMethod", [](TMtxHypothesisTest& H) { H.SetHypothesisMethod(hmTTest1); }},
        {"HypothesisType", [](TMtxHypothesisTest& H) { H.SetHypothesisType(htLeftTailed); }},
    };
    for (const auto& S : Setters) {
        THypTest H;
        H.SetSigma(1);  // the default z test needs a deviation
        H.SetDataVec1(Sample1());
        S.Change(H);
        EXPECT_TRUE(H.Dirty()) << S.Name;
        EXPECT_EQ(H.Recalcs, 0) << S.Name;
        S.Change(H);
        EXPECT_FALSE(H.Dirty()) << S.Name << ": an unchanged value clears Dirty";

        THypTest A;
        A.SetSigma(1);
        A.SetDataVec1(Sample1());
        A.SetAutoUpdate(true);
        EXPECT_EQ(A.Recalcs, 1) << S.Name << ": switching AutoUpdate on recomputes";
        S.Change(A);
        EXPECT_EQ(A.Recalcs, 2) << S.Name;
        EXPECT_FALSE(A.Dirty()) << S.Name;
        S.Change(A);
        EXPECT_EQ(A.Recalcs, 2) << S.Name << ": the same value again does not recompute";

        THypTest L;
        L.SetAutoUpdate(true);
        L.BeginLoading();
        S.Change(L);
        EXPECT_EQ(L.Recalcs, 1) << S.Name << ": no recomputation while loading";
        EXPECT_FALSE(L.Dirty()) << S.Name << ": while loading, Dirty is the stream's own property";
    }
}

TEST(MtxHypothesisTest, DataSettersCopyMarkDirtyAndNeverRecompute) {
    THypTest H;
    H.SetSigma(1);
    H.SetDataVec1(Sample2());
    H.SetAutoUpdate(true);
    const int Before = H.Recalcs;
    TVec Data = Sample1();
    H.SetDataVec1(Data);
    H.SetDataVec2(Sample2());
    EXPECT_EQ(H.Recalcs, Before);
    EXPECT_TRUE(H.Dirty());
    Data.SetVal(0);  // a copy, not the caller's object
    EXPECT_EQ(H.DataVec1()[0], 5.1);
    H.SetDataVec1(H.DataVec1());  // the owned object itself
    EXPECT_FALSE(H.Dirty());
}

TEST(MtxHypothesisTest, RecalcMatchesTheTestsItWraps) {
    const TVec X = Sample1();
    const TVec Y = Sample2();
    const double Mean = 5.2;
    const double Sigma = 0.5;
    for (const THypothesisType Tail : {htTwoTailed, htRightTailed, htLeftTailed}) {
        struct {
            THypothesisMethod Method;
            std::function<void(THypothesisResult&, double&, std::span<double, 2>)> Direct;
            bool HasInterval;
        } Cases[] = {
            {hmSignTest, [&](auto& R, auto& S, auto) { SignTest(X, Mean, S, R, Tail, 0.1); }, false},
            {hmSignTestPaired, [&](auto& R, auto& S, auto) { SignTest(X, Y, S, R, Tail, 0.1); }, false},
            {hmWilcoxonSign, [&](auto& R, auto& S, auto) { WilcoxonSign(X, Mean, R, S, Tail, 0.1); }, false},
            {hmWilcoxonSignPaired, [&](auto& R, auto& S, auto) { WilcoxonSign(X, Y, R, S, Tail, 0.1); }, false},
            {hmZTest, [&](auto& R, auto& S, auto C) { ZTest(X, Mean, Sigma, R, S, C, Tail, 0.1); }, true},
            {hmTTest1, [&](auto& R, auto& S, auto C) { tTest(X, Mean, R, S, C, Tail, 0.1); }, true},
            {hmTTest2Pooled, [&](auto& R, auto& S, auto C) { tTest(X, Y, R, S, C, false, Tail, 0.1); }, true},
            {hmTTest2Paired, [&](auto& R, auto& S, auto C) { tTest(X, Y, R, S, C, true, Tail, 0.1); }, true},
            {hmTTest2Welch, [&](auto& R, auto& S, auto C) { tTest2(X, Y, R, S, C, false, Tail, 0.1); }, true},
            {hmMannWhitney, [&](auto& R, auto& S, auto) { MannWhitney(X, Y, R, S, Tail, 0.1); }, false},
        };
        for (const auto& Case : Cases) {
            TMtxHypothesisTest H;
            H.SetDataVec1(X);
            H.SetDataVec2(Y);
            H.SetMean(Mean);
            H.SetSigma(Sigma);
            H.SetAlpha(0.1);
            H.SetHypothesisType(Tail);
            H.SetHypothesisMethod(Case.Method);
            H.Recalc();
            THypothesisResult R = hrNan;
            double S = NAN;
            double C[2] = {NAN, NAN};
            Case.Direct(R, S, C);
            const std::string Name = std::string(EnumNames(Case.Method)[Case.Method]) + "/" + EnumNames(Tail)[Tail];
            EXPECT_EQ(H.Result(), R) << Name;
            EXPECT_EQ(H.Significance(), S) << Name;
            if (Case.HasInterval) {
                EXPECT_EQ(H.ConfLower(), C[0]) << Name;
                EXPECT_EQ(H.ConfUpper(), C[1]) << Name;
            } else {
                EXPECT_TRUE(std::isnan(H.ConfLower()) && std::isnan(H.ConfUpper())) << Name;
            }
            EXPECT_FALSE(H.Dirty());
        }
    }
}

TEST(MtxHypothesisTest, ErrorsPropagateFromRecalcAndTheSetterThatTriggeredIt) {
    TMtxHypothesisTest H;
    H.SetDataVec1(Sample1());
    H.SetDataVec2(Vec({1, 2, 3}));
    H.SetHypothesisMethod(hmTTest2Paired);
    double Conf[2];
    THypothesisResult R;
    double S;
    const std::string Expected = RaisedMessage([&] { tTest(Sample1(), Vec({1, 2, 3}), R, S, Conf, true, htTwoTailed, 0.05); });
    ASSERT_NE(Expected, "");
    EXPECT_EQ(RaisedMessage([&] { H.Recalc(); }), Expected);
    EXPECT_TRUE(H.Dirty());
    EXPECT_TRUE(std::isnan(H.ConfLower()));
    // through the setter that triggered it: the value is stored, the recomputation fails
    EXPECT_EQ(RaisedMessage([&] { H.SetAutoUpdate(true); }), Expected);
    EXPECT_TRUE(H.AutoUpdate());
    EXPECT_EQ(RaisedMessage([&] { H.SetMean(3); }), Expected);
    EXPECT_EQ(H.Mean(), 3);
    EXPECT_EQ(H.HypothesisMethod(), hmTTest2Paired);
    // and through Loaded
    H.BeginLoading();
    EXPECT_EQ(RaisedMessage([&] { H.Loaded(); }), Expected);
    EXPECT_FALSE(H.Loading());
}

TEST(MtxHypothesisTest, LoadedRecomputesOnceWhenAutoUpdateIsSet) {
    THypTest H;
    H.BeginLoading();
    H.SetAutoUpdate(true);
    H.SetSigma(1);
    H.SetDataVec1(Sample1());
    EXPECT_EQ(H.Recalcs, 0);
    H.Loaded();
    EXPECT_EQ(H.Recalcs, 1);
    EXPECT_FALSE(H.Loading());
    EXPECT_EQ(H.Result(), hrReject);  // mean near 5.6 against 0 with deviation 1
}

TEST(MtxHypothesisTest, ResultPropertiesDiscardWrites) {
    TMtxHypothesisTest H;
    H.SetSignificance(0.5);
    H.SetConfLower(1);
    H.SetConfUpper(2);
    H.SetResult(hrReject);
    EXPECT_EQ(H.Significance(), 0);
    EXPECT_TRUE(std::isnan(H.ConfLower()) && std::isnan(H.ConfUpper()));
    EXPECT_EQ(H.Result(), hrNan);
}

TEST(MtxHypothesisTest, AssignCopiesSettingsAndDataButNotResults) {
    TMtxHypothesisTest Source;
    Source.SetDataVec1(Sample1());
    Source.SetDataVec2(Sample2());
    Source.SetMean(5);
    Source.SetSigma(0.7);
    Source.SetAlpha(0.01);
    Source.SetHypothesisType(htRightTailed);
    Source.SetHypothesisMethod(hmTTest2Pooled);
    Source.Recalc();
    Source.SetDirty(true);
    THypTest Target;
    Target.SetAutoUpdate(false);
    Source.SetAutoUpdate(false);
    Target.Assign(Source);
    EXPECT_EQ(StoredDifferences(Target, Source), (std::vector<std::string>{"Significance", "ConfLower", "ConfUpper", "Result"}));
    EXPECT_EQ(Target.Result(), hrNan);
    EXPECT_EQ(Target.Recalcs, 0);
    EXPECT_TRUE(Target.Dirty());
    TMtxAnova Other;
    EXPECT_EQ(RaisedMessage([&] { Target.Assign(Other); }), "Cannot assign a TMtxAnova to a TMtxHypothesisTest");
}

TEST(MtxHypothesisTest, StreamRoundTrip) {
    TMtxHypothesisTest H;
    H.SetName("HypTest1");
    H.SetDataVec1(Sample1());
    H.SetDataVec2(Sample2());
    H.SetMean(5.25);
    H.SetSigma(0.3);
    H.SetAlpha(0.01);
    H.SetHypothesisType(htLeftTailed);
    H.SetHypothesisMethod(hmWilcoxonSignPaired);
    H.Recalc();  // results are written, and discarded on reading
    const auto Back = RoundTrip(H);
    EXPECT_EQ(Back->Name(), "HypTest1");
    // Dirty reads as it was stored; that the results are not there is what Computed says
    EXPECT_EQ(StoredDifferences(*Back, H), (std::vector<std::string>{"Significance", "Result"}));
    EXPECT_EQ(Back->Result(), hrNan);
    EXPECT_FALSE(Back->Dirty());
    EXPECT_FALSE(Back->Computed());
    Back->Recalc();
    EXPECT_TRUE(StoredDifferences(*Back, H).empty());
}

TEST(MtxHypothesisTest, StreamWithAutoUpdateRecomputesOnLoadingAndFailsWhole) {
    TMtxHypothesisTest H;
    H.SetDataVec1(Sample1());
    H.SetSigma(1);
    H.SetAutoUpdate(true);
    const auto Back = RoundTrip(H);
    EXPECT_EQ(Back->Result(), H.Result());
    EXPECT_EQ(Back->Significance(), H.Significance());
    EXPECT_FALSE(Back->Dirty());
    // a recomputation that fails on loading fails the read
    TMtxHypothesisTest Bad;
    Bad.SetHypothesisMethod(hmTTest2Paired);
    Bad.SetDataVec1(Sample1());
    Bad.SetDataVec2(Vec({1}));
    const std::string Text = ComponentToText(Bad);
    const std::string WithAuto = Text.substr(0, Text.find('\n') + 1) + "  AutoUpdate = True\n" + Text.substr(Text.find('\n') + 1);
    EXPECT_NE(RaisedMessage([&] { ComponentFromText(WithAuto); }), "");
}

}  // namespace
}  // namespace Tesmora

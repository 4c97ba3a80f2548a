// The regression components and their result holders: defaults, setter rules, Recalc against
// MulLinRegress/RegressTest/NLinRegress, TVal and the intervals, GradEPS, Assign, streaming.
#include <tesmora/MtxRegression.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <variant>

#include "ComponentTestSupport.h"
#include <tesmora/Probabilities.h>
#include <tesmora/StatTools.h>

namespace Tesmora {
namespace {

using namespace Testing;
using TMulLin = TCounted<TMtxMulLinReg>;
using TNonLin = TCounted<TMtxNonLinReg>;

// Ten observations of two regressors.
TMtx Regressors() {
    return Mtx(10, 2, {1, 3, 2, 1, 3, 4, 4, 2, 5, 6, 6, 3, 7, 8, 8, 5, 9, 9, 10, 7});
}
TVec Observations() { return Vec({6.1, 6.9, 11.8, 10.2, 17.1, 14.8, 21.9, 19.1, 25.2, 24.0}); }
TVec PositiveWeights() { return Vec({1, 2, 1, 2, 1, 2, 1, 2, 1, 2}); }

TEST(MtxMulLinReg, DefaultsAndValidSystem) {
    TMtxMulLinReg M;
    EXPECT_EQ(M.Alpha(), 0.05);
    EXPECT_TRUE(M.Constant());
    EXPECT_FALSE(M.UseWeights());
    EXPECT_FALSE(M.AutoUpdate());
    EXPECT_FALSE(M.Dirty());
    ASSERT_NE(M.RegressResult(), nullptr);
    ASSERT_NE(M.RegressStatistics(), nullptr);
    EXPECT_EQ(M.RegressResult()->B().Length(), 0);

    EXPECT_FALSE(M.ValidSystem()) << "empty A";
    M.SetA(Regressors());
    EXPECT_FALSE(M.ValidSystem()) << "A.Rows <> Y.Length";
    M.SetY(Observations());
    EXPECT_TRUE(M.ValidSystem());
    M.SetUseWeights(true);
    EXPECT_FALSE(M.ValidSystem()) << "weights of another length";
    M.SetWeights(PositiveWeights());
    EXPECT_TRUE(M.ValidSystem());
}

TEST(MtxMulLinReg, RecalcMatchesTheRoutinesItWraps) {
    for (const bool Weighted : {false, true})
        for (const bool Constant : {true, false}) {
            TMtxMulLinReg M;
            M.SetA(Regressors());
            M.SetY(Observations());
            M.SetWeights(PositiveWeights());
            M.SetUseWeights(Weighted);
            M.SetConstant(Constant);
            M.SetAlpha(0.1);
            M.Recalc();
            EXPECT_FALSE(M.Dirty());

            TVec B, YCalc, Residuals, BStdDev;
            TMtx V;
            TRegStats Stats;
            const TVec W = PositiveWeights();
            if (Weighted)
                MulLinRegress(Observations(), Regressors(), B, W, Constant, &YCalc, &V);
            else
                MulLinRegress(Observations(), Regressors(), B, Constant, &YCalc, &V);
            RegressTest(Observations(), YCalc, V, Stats, Residuals, BStdDev, Weighted ? &W : nullptr);
            const std::string Name = std::string(Weighted ? "weighted" : "unweighted") + (Constant ? ", constant" : "");
            const TRegResultClass& R = *M.RegressResult();
            ASSERT_EQ(R.B().Length(), Constant ? 3 : 2) << Name;
            EXPECT_TRUE(SameVec(R.B(), B)) << Name;
            EXPECT_TRUE(SameVec(R.YCalc(), YCalc)) << Name;
            EXPECT_TRUE(SameVec(R.Residuals(), Residuals)) << Name;
            EXPECT_TRUE(SameVec(R.BStdDev(), BStdDev)) << Name;
            EXPECT_TRUE(SameMtx(M.CovarianceMatrix(), V)) << Name;
            const TRegStatsClass& S = *M.RegressStatistics();
            EXPECT_EQ(S.ResidualVar(), Stats.ResidualVar) << Name;
            EXPECT_EQ(S.R2(), Stats.R2) << Name;
            EXPECT_EQ(S.AdjustedR2(), Stats.AdjustedR2) << Name;
            EXPECT_EQ(S.F(), Stats.F) << Name;
            EXPECT_EQ(S.SignifProb(), Stats.SignifProb) << Name;

            const int p = B.Length();
            const double t = StudentCDFInv(1 - 0.1 / 2, 10 - p);
            EXPECT_EQ(R.TVal(Observations(), V, 0.1), t);
            ASSERT_EQ(R.BConfInt().Rows(), p);
            ASSERT_EQ(R.BConfInt().Cols(), 2);
            for (int i = 0; i < p; ++i) {
                EXPECT_DOUBLE_EQ(R.BConfInt().Values(i)[0], B[i] - t * BStdDev[i]) << Name << " " << i;
                EXPECT_DOUBLE_EQ(R.BConfInt().Values(i)[1], B[i] + t * BStdDev[i]) << Name << " " << i;
                EXPECT_LT(R.BConfInt().Values(i)[0], B[i]);
            }
        }
}

TEST(MtxMulLinReg, SettersAlphaNeverRecomputesConstantAndUseWeightsDo) {
    TMulLin M;
    M.SetA(Regressors());
    M.SetY(Observations());
    M.SetWeights(PositiveWeights());
    M.SetAutoUpdate(true);
    EXPECT_EQ(M.Recalcs, 1);
    M.SetAlpha(0.2);
    EXPECT_EQ(M.Recalcs, 1);
    EXPECT_TRUE(M.Dirty());
    M.SetConstant(false);
    EXPECT_EQ(M.Recalcs, 2);
    EXPECT_FALSE(M.Dirty());
    M.SetConstant(false);
    EXPECT_EQ(M.Recalcs, 2);
    M.SetUseWeights(true);
    EXPECT_EQ(M.Recalcs, 3);
    M.SetA(Regressors());
    EXPECT_EQ(M.Recalcs, 3);
    EXPECT_TRUE(M.Dirty());
    // result holders ignore writes
    M.SetRegressResult(nullptr);
    M.SetRegressStatistics(nullptr);
    EXPECT_NE(M.RegressResult(), nullptr);
    const TVec Before = M.RegressResult()->YCalc();
    M.RegressResult()->SetYCalc(Vec({1}));
    M.RegressResult()->SetBStdDev(Vec({1}));
    M.RegressResult()->SetResiduals(Vec({1}));
    M.RegressStatistics()->SetR2(5);
    EXPECT_TRUE(SameVec(M.RegressResult()->YCalc(), Before));
    EXPECT_NE(M.RegressStatistics()->R2(), 5);
}

TEST(MtxMulLinReg, ErrorsPropagateWithTheOtherPropertiesIntact) {
    TMtxMulLinReg M;
    M.SetA(Regressors());
    M.SetY(Vec({1, 2, 3}));
    TVec B;
    const std::string Expected = RaisedMessage([&] { MulLinRegress(Vec({1, 2, 3}), Regressors(), B, true); });
    ASSERT_NE(Expected, "");
    EXPECT_EQ(RaisedMessage([&] { M.Recalc(); }), Expected);
    EXPECT_EQ(RaisedMessage([&] { M.SetAutoUpdate(true); }), Expected);
    EXPECT_TRUE(M.AutoUpdate());
    EXPECT_EQ(M.Y().Length(), 3);
    EXPECT_TRUE(M.Dirty());
}

TEST(RegResultClass, CalculateWithoutStatisticsHolderChangesNothingAndAssignCopiesB) {
    TRegResultClass R;
    R.SetB(Vec({1, 2}));
    TMtx V = Mtx(2, 2, {1, 0, 0, 1});
    R.CalculateRegResults(Observations(), V, static_cast<TRegStatsClass*>(nullptr), nullptr, 0.05);
    EXPECT_EQ(R.BStdDev().Length(), 0);
    EXPECT_EQ(R.BConfInt().Rows(), 0);
    EXPECT_TRUE(SameMtx(V, Mtx(2, 2, {1, 0, 0, 1})));
    TRegResultClass Copy;
    Copy.Assign(R);
    EXPECT_TRUE(SameVec(Copy.B(), R.B()));
    TRegStatsClass Stats;
    EXPECT_EQ(RaisedMessage([&] { Copy.Assign(Stats); }), "Cannot assign a TRegStatsClass to a TRegResultClass");
}

TEST(MtxMulLinReg, AssignAndStreamRoundTrip) {
    TMtxMulLinReg M;
    M.SetName("MulLinReg1");
    M.SetA(Regressors());
    M.SetY(Observations());
    M.SetWeights(PositiveWeights());
    M.SetUseWeights(true);
    M.SetConstant(false);
    M.SetAlpha(0.01);
    M.Recalc();

    TMulLin Target;
    Target.Assign(M);
    EXPECT_TRUE(StoredDifferences(Target, M).empty());
    EXPECT_EQ(Target.Recalcs, 0);
    EXPECT_EQ(Target.RegressResult()->B().Length(), 0) << "results are not copied";

    const auto Back = RoundTrip(M);
    EXPECT_TRUE(StoredDifferences(*Back, M).empty());
    EXPECT_FALSE(Back->Computed());
    EXPECT_EQ(Back->RegressResult()->B().Length(), 0) << "results are not streamed";
    Back->Recalc();
    EXPECT_TRUE(SameVec(Back->RegressResult()->B(), M.RegressResult()->B()));
    EXPECT_TRUE(SameMtx(Back->RegressResult()->BConfInt(), M.RegressResult()->BConfInt()));
}

// ================================================================== TMtxNonLinReg

double Exponential(std::span<const double> B, double X) { return B[0] * std::exp(B[1] * X); }

TVec Abscissae() { return Vec({0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}); }
TVec Decay() { return Vec({5.02, 3.93, 3.01, 2.38, 1.82, 1.44, 1.10, 0.87}); }

TEST(MtxNonLinReg, DefaultsDoNotTouchGradEPS) {
    GradEPS = 0.125;
    TMtxNonLinReg N;
    EXPECT_EQ(GradEPS.load(), 0.125);
    EXPECT_EQ(N.OptMethod(), optSimplex);
    EXPECT_EQ(N.MaxIteration(), 500);
    EXPECT_EQ(N.Tolerance(), 1e-10);
    EXPECT_EQ(N.DeriveEPS(), 1e-10);
    EXPECT_FALSE(N.UseWeights());
    EXPECT_FALSE(N.AutoUpdate());
    EXPECT_FALSE(N.Dirty());
    EXPECT_FALSE(N.RegressFunction());
    EXPECT_FALSE(N.DeriveProcedure());
    GradEPS = DefaultGradEPS;
}

// Without a model there is nothing to fit: Recalc raises and the results stay stale (Dirty), for
// a component never given one and for one read from a stream, which carries none. A stream read
// with AutoUpdate leaves the fit for later instead of failing.
TEST(MtxNonLinReg, RecalcWithoutAFunctionRaisesAndStaysDirty) {
    TMtxNonLinReg Fresh;
    Fresh.SetB(Vec({1, 2}));
    Fresh.SetX(Abscissae());
    Fresh.SetY(Decay());
    TMtxNonLinReg Source;
    Source.SetName("N");
    Source.SetRegressFunction(Exponential);
    Source.SetB(Vec({1, 2}));
    Source.SetX(Abscissae());
    Source.SetY(Decay());
    const auto Read = RoundTrip(Source);
    for (TMtxNonLinReg* N : {&Fresh, Read.get()}) {
        ASSERT_TRUE(N->Dirty());
        EXPECT_EQ(RaisedMessage([&] { N->Recalc(); }), "TMtxNonLinReg: no regression function");
        EXPECT_TRUE(SameVec(N->B(), Vec({1, 2})));
        EXPECT_EQ(N->YCalc().Length(), 0);
        EXPECT_TRUE(N->Dirty());
        EXPECT_EQ(N->StopReason(), "");
    }
    const auto Auto = ComponentFromTextAs<TMtxNonLinReg>(
        "object N: TMtxNonLinReg\n  AutoUpdate = True\n  MaxIteration = 70\nend");
    EXPECT_TRUE(Auto->Dirty());
    EXPECT_EQ(Auto->MaxIteration(), 70);
}

// The fit's outcome is readable as properties, which no stream carries: a converged fit and
// one cut short by MaxIteration tell themselves apart.
TEST(MtxNonLinReg, TheOutcomeIsShownAsPropertiesThatAreNotStored) {
    TMtxNonLinReg N;
    N.SetName("N");
    N.SetRegressFunction(Exponential);
    N.SetB(Vec({4, -0.3}));
    N.SetX(Abscissae());
    N.SetY(Decay());
    N.SetOptMethod(optMarquardt);
    N.Recalc();
    TVec B = Vec({4, -0.3});
    TMinOutcome Expected;
    NLinRegress(Abscissae(), Decay(), Exponential, nullptr, B, optMarquardt, nullptr, nullptr, 500, 1e-10, 1e-10,
                &Expected);
    ASSERT_TRUE(Expected.Converged());
    const auto Value = [&](const char* Name) { return N.Properties().Find(Name)->GetValue(N); };
    EXPECT_EQ(std::get<std::string>(Value("StopReason")), MinStopCaption(Expected.Stop));
    EXPECT_EQ(std::get<int>(Value("Iterations")), Expected.Iterations);
    EXPECT_EQ(std::get<int>(Value("Evaluations")), Expected.Evaluations);
    EXPECT_EQ(std::get<double>(Value("ResidualSS")), Expected.FMin);
    const std::string Text = ComponentToText(N);
    for (const char* Name : {"StopReason", "Iterations", "Evaluations", "ResidualSS"})
        EXPECT_EQ(Text.find(Name), std::string::npos) << Name;

    N.SetB(Vec({4, -0.3}));
    N.SetMaxIteration(1);
    N.Recalc();
    EXPECT_EQ(N.StopReason(), "iteration limit");
    EXPECT_EQ(N.Outcome().Stop, msIterationLimit);
    EXPECT_GT(N.ResidualSS(), Expected.FMin);
}

TEST(MtxNonLinReg, RecalcMatchesNLinRegress) {
    for (const TOptMethod Method : {optSimplex, optBFGS, optMarquardt}) {
        TMtxNonLinReg N;
        N.SetRegressFunction(Exponential);
        N.SetB(Vec({4, -0.3}));
        N.SetX(Abscissae());
        N.SetY(Decay());
        N.SetOptMethod(Method);
        N.SetMaxIteration(300);
        N.Recalc();
        TVec B = Vec({4, -0.3});
        TVec YCalc;
        NLinRegress(Abscissae(), Decay(), Exponential, nullptr, B, Method, nullptr, &YCalc, 300, 1e-10, 1e-10);
        EXPECT_TRUE(SameVec(N.B(), B)) << Method;
        EXPECT_TRUE(SameVec(N.YCalc(), YCalc)) << Method;
        EXPECT_NEAR(N.B()[0], 5, 0.1) << Method;
        EXPECT_NEAR(N.B()[1], -0.5, 0.02) << Method;
    }
}

TEST(MtxNonLinReg, DeriveEPSWritesGradEPSOnlyWhenItChanges) {
    TNonLin N;
    N.SetRegressFunction(Exponential);  // a model to recompute with (no data: a NaN fit)
    N.SetDeriveEPS(1e-6);
    EXPECT_EQ(GradEPS.load(), 1e-6);
    EXPECT_TRUE(N.Dirty());
    GradEPS = 0.5;
    N.SetDeriveEPS(1e-6);
    EXPECT_EQ(GradEPS.load(), 0.5) << "an unchanged value leaves GradEPS alone";
    EXPECT_FALSE(N.Dirty());
    N.SetAutoUpdate(true);
    EXPECT_EQ(N.Recalcs, 1);
    N.SetDeriveEPS(1e-7);
    EXPECT_EQ(N.Recalcs, 2);
    // Assign copies the field only
    TMtxNonLinReg Other;
    Other.Assign(N);
    EXPECT_EQ(Other.DeriveEPS(), 1e-7);
    GradEPS = 0.25;
    Other.Assign(N);
    EXPECT_EQ(GradEPS.load(), 0.25);
    GradEPS = DefaultGradEPS;
}

// A read that fails destroys what it built and leaves the process-wide step as it was, however
// late it fails: in a later property, in a later component's Loaded, or because the caller
// wanted another class.
TEST(MtxNonLinReg, AFailedReadLeavesGradEPSAlone) {
    struct {
        const char* Name;
        std::function<void()> Read;
        std::string Message;
    } Cases[] = {
        {"NaN step, refused at its own line",
         [] { ComponentFromText("object X: TMtxNonLinReg\n  DeriveEPS = NAN\n  Bogus = 1\nend"); },
         "Error reading component stream at line 2: SetDeriveEPS: (DeriveEPS<=0) or (DeriveEPS>=1)"},
        {"a step, then a property that does not exist",
         [] { ComponentFromText("object X: TMtxNonLinReg\n  DeriveEPS = 1e-7\n  Bogus = 1\nend"); },
         "Error reading component stream at line 3: property Bogus does not exist"},
        {"a step, then a bad value",
         [] { ComponentFromText("object X: TMtxNonLinReg\n  DeriveEPS = 1e-6\n  MaxIteration = 'many'\nend"); },
         "Error reading component stream at line 3: invalid value for property MaxIteration"},
        {"a step, then a component whose recomputation fails in Loaded",
         [] {
             ComponentFromText("object Form: TComponent\n"
                               "  object N: TMtxNonLinReg\n    DeriveEPS = 1e-6\n  end\n"
                               "  object M: TMtxMulLinReg\n    AutoUpdate = True\n  end\n"
                               "end");
         },
         ""},
        {"a step in a stream of another class",
         [] { ComponentFromTextAs<TMtxPCA>("object X: TMtxNonLinReg\n  DeriveEPS = 1e-6\nend"); },
         "Stream holds a TMtxNonLinReg, not a TMtxPCA"},
    };
    for (const auto& Case : Cases) {
        GradEPS = 0.375;
        const std::string Message = RaisedMessage(Case.Read);
        EXPECT_NE(Message, "") << Case.Name;
        if (!Case.Message.empty()) {
            EXPECT_EQ(Message, Case.Message) << Case.Name;
        }
        EXPECT_EQ(GradEPS.load(), 0.375) << Case.Name;
    }
    // What reads to the end still sets the step, the last component read winning.
    ComponentFromText("object Form: TComponent\n"
                      "  object N: TMtxNonLinReg\n    DeriveEPS = 1e-6\n  end\n"
                      "  object O: TMtxNonLinReg\n    DeriveEPS = 1e-7\n  end\n"
                      "end");
    EXPECT_EQ(GradEPS.load(), 1e-7);
    GradEPS = DefaultGradEPS;
}

TEST(MtxNonLinReg, ScalarSettersFollowThePattern) {
    TNonLin N;
    N.SetRegressFunction(Exponential);  // a model to recompute with (no data: a NaN fit)
    N.SetAutoUpdate(true);
    N.SetOptMethod(optBFGS);
    N.SetMaxIteration(20);
    N.SetTolerance(1e-8);
    N.SetUseWeights(true);
    EXPECT_EQ(N.Recalcs, 5);
    N.SetOptMethod(optBFGS);
    N.SetMaxIteration(20);
    N.SetTolerance(1e-8);
    N.SetUseWeights(true);
    EXPECT_EQ(N.Recalcs, 5);
    N.SetX(Abscissae());
    EXPECT_EQ(N.Recalcs, 5);
    EXPECT_TRUE(N.Dirty());
    N.SetYCalc(Vec({1}));
    EXPECT_EQ(N.YCalc().Length(), 0);
}

TEST(MtxNonLinReg, ErrorsOfNLinRegressPropagate) {
    TMtxNonLinReg N;
    N.SetRegressFunction(Exponential);
    N.SetB(Vec({4, -0.3}));
    N.SetX(Abscissae());
    N.SetY(Vec({1, 2}));
    TVec B = Vec({4, -0.3});
    const std::string Expected = RaisedMessage([&] {
        NLinRegress(Abscissae(), Vec({1, 2}), Exponential, nullptr, B, optSimplex, nullptr, nullptr, 500, 1e-10, 1e-10);
    });
    ASSERT_NE(Expected, "");
    EXPECT_EQ(RaisedMessage([&] { N.Recalc(); }), Expected);
    EXPECT_TRUE(SameVec(N.B(), Vec({4, -0.3})));
}

TEST(MtxNonLinReg, AssignAndStreamRoundTrip) {
    TMtxNonLinReg N;
    N.SetName("NonLin");
    N.SetRegressFunction(Exponential);
    N.SetB(Vec({4, -0.3}));
    N.SetX(Abscissae());
    N.SetY(Decay());
    N.SetWeights(Vec({1, 1, 1, 1, 2, 2, 2, 2}));
    N.SetUseWeights(true);
    N.SetOptMethod(optMarquardt);
    N.SetMaxIteration(100);
    N.SetTolerance(1e-9);
    N.SetDeriveEPS(1e-8);
    GradEPS = DefaultGradEPS;

    TMtxNonLinReg Copy;
    Copy.Assign(N);
    EXPECT_TRUE(StoredDifferences(Copy, N).empty());
    EXPECT_TRUE(static_cast<bool>(Copy.RegressFunction()));

    const auto Back = RoundTrip(N);
    EXPECT_TRUE(StoredDifferences(*Back, N).empty());
    EXPECT_FALSE(Back->RegressFunction()) << "functions are not part of a stream";
    EXPECT_EQ(GradEPS.load(), 1e-8) << "reading DeriveEPS goes through its setter";
    Back->SetRegressFunction(Exponential);
    N.Recalc();
    Back->Recalc();
    EXPECT_TRUE(SameVec(Back->B(), N.B()));
    GradEPS = DefaultGradEPS;
}

// The trust-region method streams as the OptMethod it is, and only when chosen: a component left
// at its defaults writes no OptMethod line, and streams written before the method existed (every
// older OptMethod name among them) read as they always did.
TEST(MtxNonLinReg, TrustRegionStreamsAndOldStreamsReadUnchanged) {
    TMtxNonLinReg Plain;
    Plain.SetName("N");
    EXPECT_EQ(ComponentToText(Plain).find("OptMethod"), std::string::npos);

    TMtxNonLinReg N;
    N.SetName("N");
    N.SetOptMethod(optTrustRegion);
    const std::string Text = ComponentToText(N);
    EXPECT_NE(Text.find("OptMethod = optTrustRegion"), std::string::npos) << Text;
    const auto Back = RoundTrip(N);
    EXPECT_EQ(Back->OptMethod(), optTrustRegion);
    EXPECT_TRUE(StoredDifferences(*Back, N).empty());

    struct {
        const char* Line;
        TOptMethod Method;
    } Old[] = {{"", optSimplex}, {"  OptMethod = optSimplex\n", optSimplex}, {"  OptMethod = optBFGS\n", optBFGS},
               {"  OptMethod = optMarquardt\n", optMarquardt}};
    for (const auto& O : Old) {
        const auto C = ComponentFromTextAs<TMtxNonLinReg>(std::string("object N: TMtxNonLinReg\n") + O.Line +
                                                          "  MaxIteration = 70\nend");
        EXPECT_EQ(C->OptMethod(), O.Method) << O.Line;
        EXPECT_EQ(C->MaxIteration(), 70);
        EXPECT_EQ(C->Tolerance(), 1e-10);
        EXPECT_FALSE(C->VecRegressFunction());
    }
    EXPECT_NE(RaisedMessage([] { ComponentFromText("object N: TMtxNonLinReg\n  OptMethod = optNewton\nend"); }), "");
}

// A vector model takes precedence over the scalar one and fits what NLinRegress's vector form
// fits, with either method and with or without its Jacobian; Assign copies it.
TEST(MtxNonLinReg, VectorModelRecalcMatchesNLinRegress) {
    const TVecRegressFunction Vector = [](std::span<const double> B, const TVec& X, TVec& Y) {
        for (int i = 0; i < X.Length(); ++i) Y.Values()[i] = Exponential(B, X[i]);
    };
    const TVecDeriveProcedure Jacobian = [](std::span<const double> B, const TVec& X, const TVec& Y, TMtx& J) {
        for (int i = 0; i < X.Length(); ++i) {
            J.Values(0)[i] = std::exp(B[1] * X[i]);
            J.Values(1)[i] = Y[i] * X[i];
        }
    };
    for (const TOptMethod Method : {optMarquardt, optTrustRegion})
        for (const bool WithJacobian : {false, true}) {
            TMtxNonLinReg N;
            N.SetRegressFunction([](std::span<const double>, double) { return NAN; });  // not used
            N.SetVecRegressFunction(Vector);
            if (WithJacobian) N.SetVecDeriveProcedure(Jacobian);
            N.SetB(Vec({4, -0.3}));
            N.SetX(Abscissae());
            N.SetY(Decay());
            N.SetOptMethod(Method);
            TMtxNonLinReg Copy;
            Copy.Assign(N);
            N.Recalc();
            TVec B = Vec({4, -0.3});
            TVec YCalc;
            NLinRegress(Abscissae(), Decay(), Vector, WithJacobian ? Jacobian : nullptr, B, Method, nullptr, &YCalc, 500,
                        1e-10, 1e-10);
            EXPECT_TRUE(SameVec(N.B(), B)) << Method;
            EXPECT_TRUE(SameVec(N.YCalc(), YCalc)) << Method;
            EXPECT_NEAR(N.B()[0], 5, 0.1) << Method;
            Copy.Recalc();
            EXPECT_TRUE(SameVec(Copy.B(), B)) << "Assign copies the vector model";
        }
}

}  // namespace
}  // namespace Tesmora

namespace Tesmora {
namespace {

TEST(MtxMulLinReg, CoefficientTValuesAndSignificancesAreThoseOfR) {
    // summary(lm(y ~ A)) of the ten observations: t value and Pr(>|t|) per coefficient.
    TMtxMulLinReg M;
    M.SetA(Regressors());
    M.SetY(Observations());
    M.Recalc();
    const double t[] = {5.0829570029330551, 11.5012786796574904, 8.3957221222463065};
    const double p[] = {1.4263237357427471e-03, 8.4497436932821905e-06, 6.6883498808394210e-05};
    ASSERT_EQ(M.RegressResult()->TValues().Length(), 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(M.RegressResult()->TValues()[j], t[j], 1e-12 * t[j]) << j;
        EXPECT_NEAR(M.RegressResult()->Signif()[j], p[j], 1e-11 * p[j]) << j;
    }
}

TEST(MtxNonLinReg, RecalcJudgesTheFitAsNLinRegressStats) {
    TMtxNonLinReg N;
    N.SetRegressFunction(Exponential);
    N.SetB(Vec({4, -0.3}));
    N.SetX(Abscissae());
    N.SetY(Decay());
    N.SetOptMethod(optMarquardt);
    N.SetAlpha(0.1);
    N.Recalc();
    TNLinRegStats s;
    NLinRegressStats(Abscissae(), Decay(), Exponential, nullptr, N.B(), s, 0.1);
    ASSERT_EQ(N.BStdDev().Length(), 2);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(N.BStdDev()[j], s.BStdDev[j]);
        EXPECT_EQ(N.TValues()[j], s.T[j]);
        EXPECT_EQ(N.Signif()[j], s.Signif[j]);
        EXPECT_EQ(N.Statistics().ConfInt.Values1D()[2 * j], s.ConfInt.Values1D()[2 * j]);
    }
    EXPECT_GT(N.BStdDev()[0], 0);
    // A model whose coefficients enter only as a product has a singular Jacobian at any fit: the
    // fit stands, its statistics are NaN.
    N.SetRegressFunction([](std::span<const double> b, double x) { return b[0] * b[1] * std::exp(-0.5 * x); });
    N.SetB(Vec({2, 2}));
    N.Recalc();
    EXPECT_TRUE(std::isfinite(N.B()[0]));
    EXPECT_TRUE(std::isnan(N.BStdDev()[0]) && std::isnan(N.Signif()[1]));
}

}  // namespace
}  // namespace Tesmora

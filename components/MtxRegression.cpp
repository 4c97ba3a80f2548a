#include <tesmora/MtxRegression.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include <tesmora/ComponentStream.h>
#include <tesmora/Probabilities.h>

namespace Tesmora {

std::span<const char* const> EnumNames(TOptMethod) {
    static const char* const Names[] = {"optSimplex", "optBFGS", "optMarquardt", "optTrustRegion"};
    return Names;
}

// ================================================================== TRegStatsClass

const TPropertyList& TRegStatsClass::Properties() const {
    using T = TRegStatsClass;
    static const TPropertyList List{
        Property("ResidualVar", &T::ResidualVar, &T::SetResidualVar).NotStored(),
        Property("R2", &T::R2, &T::SetR2).NotStored(),
        Property("AdjustedR2", &T::AdjustedR2, &T::SetAdjustedR2).NotStored(),
        Property("F", &T::F, &T::SetF).NotStored(),
        Property("SignifProb", &T::SignifProb, &T::SetSignifProb).NotStored(),
    };
    return List;
}

void TRegStatsClass::CalculateRegStats(const TVec& Y, const TVec& YCalc, TMtx& V, const TVec* Weights) {
    TRegStats Stats;
    RegressTest(Y, YCalc, V, Stats, Weights);
    FStats = Stats;
}

// ================================================================== TRegResultClass

const TPropertyList& TRegResultClass::Properties() const {
    using T = TRegResultClass;
    static const TPropertyList List{
        Property("B", &T::B, &T::SetB),
        Property("BStdDev", &T::BStdDev, &T::SetBStdDev).NotStored(),
        Property("BConfInt", &T::BConfInt, &T::SetBConfInt).NotStored(),
        Property("YCalc", &T::YCalc, &T::SetYCalc).NotStored(),
        Property("Residuals", &T::Residuals, &T::SetResiduals).NotStored(),
    };
    return List;
}

void TRegResultClass::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TRegResultClass*>(&Source))
        SetB(S->FB);
    else
        TPersistent::Assign(Source);
}

double TRegResultClass::TVal(const TVec& Y, const TMtx& V, double Alpha) const {
    return StudentCDFInv(1 - Alpha / 2, Y.Length() - V.Cols());
}

void TRegResultClass::Calculate(const TVec& Y, TMtx& V, const TVec* Weights, double Alpha, TRegStats& Stats) {
    RegressTest(Y, FYCalc, V, Stats, FResiduals, FBStdDev, Weights);
    const double t = TVal(Y, V, Alpha);
    FWork.Copy(FBStdDev).Scale(t);
    // One interval per coefficient; the sizes come from V, so a B of another length cannot make
    // the loop read or write past either vector.
    const int n = std::min({V.Cols(), FB.Length(), FWork.Length()});
    FBConfInt.Size(V.Cols(), 2, false);
    FBConfInt.SetVal(NAN);
    for (int i = 0; i < n; ++i) {
        FBConfInt.Values(i)[0] = FB.Values()[i] - FWork.Values()[i];
        FBConfInt.Values(i)[1] = FB.Values()[i] + FWork.Values()[i];
    }
    if (FB.Length() == FBStdDev.Length()) {
        CoefficientTests(FB, FBStdDev, Y.Length() - V.Cols(), FTValues, FSignif);
    } else {
        FTValues.Size(FBStdDev.Length(), false).SetVal(NAN);
        FSignif.Size(FBStdDev.Length(), false).SetVal(NAN);
    }
}

void TRegResultClass::CalculateRegResults(const TVec& Y, TMtx& V, const TVec* Weights, double Alpha) {
    TRegStats Stats;
    Calculate(Y, V, Weights, Alpha, Stats);
}

void TRegResultClass::CalculateRegResults(const TVec& Y, TMtx& V, TRegStatsClass* Stats, const TVec* Weights,
                                          double Alpha) {
    if (!Stats) return;
    TRegStats Record;
    Calculate(Y, V, Weights, Alpha, Record);
    Stats->SetStats(Record);
}

// ================================================================== TMtxMulLinReg

TMtxMulLinReg::TMtxMulLinReg(TComponent* AOwner)
    : TMtxStatBase(AOwner),
      FRegressStatistics(std::make_unique<TRegStatsClass>()),
      FRegressResult(std::make_unique<TRegResultClass>()) {}

const TPropertyList& TMtxMulLinReg::Properties() const {
    using T = TMtxMulLinReg;
    static const TPropertyList List(TComponent::Properties(), {
        Property("AutoUpdate", &T::AutoUpdate, &T::SetAutoUpdate).Default(false),
        Property("Dirty", &T::Dirty, &T::SetDirty).Default(false),
        Property("Alpha", &T::Alpha, &T::SetAlpha).Default(0.05),
        Property("A", &T::A, &T::SetA),
        Property("Y", &T::Y, &T::SetY),
        Property("Weights", &T::Weights, &T::SetWeights),
        Property("Constant", &T::Constant, &T::SetConstant).Default(true),
        Property("UseWeights", &T::UseWeights, &T::SetUseWeights).Default(false),
        Property("RegressStatistics", &T::RegressStatistics, &T::SetRegressStatistics).NotStored(),
        Property("RegressResult", &T::RegressResult, &T::SetRegressResult).NotStored(),
        Property("MissingValues", &T::MissingValues, &T::SetMissingValues).Default(mvPropagate),
    });
    return List;
}

void TMtxMulLinReg::Assign(const TPersistent& Source) {
    const auto* S = dynamic_cast<const TMtxMulLinReg*>(&Source);
    if (!S) {
        TMtxStatBase::Assign(Source);
        return;
    }
    SetA(S->FA);
    SetY(S->FY);
    SetWeights(S->FWeights);
    FConstant = S->FConstant;
    StoreAutoUpdate(S->AutoUpdate());
    FUseWeights = S->FUseWeights;
    FAlpha = S->FAlpha;
    FMissingValues = S->FMissingValues;
    SetDirty(S->Dirty());
}

bool TMtxMulLinReg::ValidSystem() const noexcept {
    return FA.Rows() > 0 && FA.Cols() > 0 && FA.Rows() == FY.Length() &&
           (!FUseWeights || FWeights.Length() == FY.Length());
}

void TMtxMulLinReg::Recalc() {
    TRegResultClass& R = *FRegressResult;
    TMtx KeptA;
    TVec KeptY, KeptW;
    const bool Omit = FMissingValues == mvOmitRows;
    const int LeftOut = Omit ? detail::KeepCompleteRows(FA, &FY, FUseWeights ? &FWeights : nullptr, KeptA, &KeptY,
                                                        FUseWeights ? &KeptW : nullptr)
                             : 0;
    const TMtx& A = Omit ? KeptA : FA;
    const TVec& Y = Omit ? KeptY : FY;
    const TVec& W = Omit && FUseWeights ? KeptW : FWeights;
    if (FUseWeights) {
        MulLinRegress(Y, A, R.FB, W, FConstant, &R.FYCalc, &FV);
        R.CalculateRegResults(Y, FV, FRegressStatistics.get(), &W, FAlpha);
    } else {
        MulLinRegress(Y, A, R.FB, FConstant, &R.FYCalc, &FV);
        R.CalculateRegResults(Y, FV, FRegressStatistics.get(), nullptr, FAlpha);
    }
    FRowsLeftOut = LeftOut;
    MarkComputed();
}

// ================================================================== TMtxNonLinReg

const TPropertyList& TMtxNonLinReg::Properties() const {
    using T = TMtxNonLinReg;
    static const TPropertyList List(TComponent::Properties(), {
        Property("AutoUpdate", &T::AutoUpdate, &T::SetAutoUpdate).Default(false),
        Property("B", &T::B, &T::SetB),
        Property("X", &T::X, &T::SetX),
        Property("Y", &T::Y, &T::SetY),
        Property("Weights", &T::Weights, &T::SetWeights),
        Property("Dirty", &T::Dirty, &T::SetDirty).Default(false),
        Property("OptMethod", &T::OptMethod, &T::SetOptMethod).Default(optSimplex),
        Property("MaxIteration", &T::MaxIteration, &T::SetMaxIteration).Default(500),
        Property("Tolerance", &T::Tolerance, &T::SetTolerance).Default(1e-10),
        Property("DeriveEPS", &T::DeriveEPS, &T::SetDeriveEPS).Default(1e-10),
        Property("UseWeights", &T::UseWeights, &T::SetUseWeights).Default(false),
        Property("YCalc", &T::YCalc, &T::SetYCalc).NotStored(),
        Property("StopReason", &T::StopReason, &T::SetStopReason).NotStored(),
        Property("Iterations", &T::Iterations, &T::SetIterations).NotStored(),
        Property("Evaluations", &T::Evaluations, &T::SetEvaluations).NotStored(),
        Property("ResidualSS", &T::ResidualSS, &T::SetResidualSS).NotStored(),
    });
    return List;
}

int TMtxNonLinReg::Evaluations() const noexcept {
    return static_cast<int>(std::min<long long>(FOutcome.Evaluations, INT_MAX));
}

void TMtxNonLinReg::Loaded() {
    if (AutoUpdate() && !FRegressFunction && !FVecRegressFunction) {
        TComponent::Loaded();
        SetDirty(true);
        return;
    }
    TMtxStatBase::Loaded();
}

void TMtxNonLinReg::SetDeriveEPS(double Value) {
    CheckSetting(Value > 0 && Value < 1, "SetDeriveEPS: (DeriveEPS<=0) or (DeriveEPS>=1)");
    if (!ChangeParameter(FDeriveEPS, Value)) return;
    // The step is the process's, not the component's: a stream read that fails after this line
    // must leave it as it was, so a read passes it on only once it has succeeded.
    AfterComponentRead([Value] { GradEPS = Value; });
    if (AutoUpdate() && !Loading()) Recalc();
}

void TMtxNonLinReg::Assign(const TPersistent& Source) {
    const auto* S = dynamic_cast<const TMtxNonLinReg*>(&Source);
    if (!S) {
        TMtxStatBase::Assign(Source);
        return;
    }
    FOptMethod = S->FOptMethod;
    SetB(S->FB);
    SetX(S->FX);
    SetY(S->FY);
    SetWeights(S->FWeights);
    FMaxIteration = S->FMaxIteration;
    FTolerance = S->FTolerance;
    FDeriveEPS = S->FDeriveEPS;
    SetDirty(S->Dirty());
    StoreAutoUpdate(S->AutoUpdate());
    FUseWeights = S->FUseWeights;
    FDeriveProcedure = S->FDeriveProcedure;
    FRegressFunction = S->FRegressFunction;
    FVecDeriveProcedure = S->FVecDeriveProcedure;
    FVecRegressFunction = S->FVecRegressFunction;
}

void TMtxNonLinReg::Recalc() {
    if (!FVecRegressFunction && !FRegressFunction) ERaise("TMtxNonLinReg: no regression function");
    TMinOutcome outcome;
    if (FVecRegressFunction)
        NLinRegress(FX, FY, FVecRegressFunction, FVecDeriveProcedure, FB, FOptMethod, FUseWeights ? &FWeights : nullptr,
                    &FYCalc, FMaxIteration, FTolerance, FDeriveEPS, &outcome);
    else
        NLinRegress(FX, FY, FRegressFunction, FDeriveProcedure, FB, FOptMethod, FUseWeights ? &FWeights : nullptr,
                    &FYCalc, FMaxIteration, FTolerance, FDeriveEPS, &outcome);
    FOutcome = outcome;
    FFitted = true;
    UpdateStatistics();
    MarkComputed();
}

void TMtxNonLinReg::UpdateStatistics() {
    const TVec* w = FUseWeights ? &FWeights : nullptr;
    TNLinRegStats s;
    bool judged = false;
    bool finite = FB.Length() > 0;
    for (double b : FB.RealSpan()) finite = finite && std::isfinite(b);
    if (finite && (FVecRegressFunction || FRegressFunction)) {
        try {
            if (FVecRegressFunction)
                NLinRegressStats(FX, FY, FVecRegressFunction, FVecDeriveProcedure, FB, s, FAlpha, w);
            else
                NLinRegressStats(FX, FY, FRegressFunction, FDeriveProcedure, FB, s, FAlpha, w);
            judged = true;
        } catch (const std::exception&) {
            // A fit at which the Jacobian is singular (or the model fails) has no standard errors:
            // the statistics say so as NaN rather than failing the fit that was found.
        }
    }
    if (!judged) s.SetUndetermined(FB.Length(), FX.Length() - FB.Length());
    FStatistics = s;
}

}  // namespace Tesmora

// The regression components: TMtxMulLinReg (multiple linear regression with its statistics,
// standard errors and confidence intervals) and TMtxNonLinReg (nonlinear least squares), and the
// two persistent result holders TRegStatsClass and TRegResultClass.
#pragma once

#include <memory>
#include <span>

#include <tesmora/Math387.h>
#include <tesmora/Optimization.h>
#include <tesmora/Pellaro.h>
#include <tesmora/Regress.h>
#include <tesmora/MissingRows.h>
#include <tesmora/StatBase.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The streamed names of the enumeration's values, in ordinal order.
std::span<const char* const> EnumNames(TOptMethod);

/// The regression statistics record as properties; written values are discarded and nothing is
/// stored in a stream.
class TRegStatsClass : public TPersistent {
public:
    std::string ClassName() const override { return "TRegStatsClass"; }
    const TPropertyList& Properties() const override;

    /// RegressTest (first form) into the five properties; V is scaled by the residual variance.
    /// A NaN in Y, YCalc, V or Weights propagates to the statistics.
    void CalculateRegStats(const TVec& Y, const TVec& YCalc, TMtx& V, const TVec* Weights);
    /// Copies a record into the five properties.
    ///@{
    void SetStats(const TRegStats& Stats) noexcept { FStats = Stats; }
    const TRegStats& Stats() const noexcept { return FStats; }
    ///@}

    double ResidualVar() const noexcept { return FStats.ResidualVar; }
    void SetResidualVar(double) noexcept {}
    double R2() const noexcept { return FStats.R2; }
    void SetR2(double) noexcept {}
    double AdjustedR2() const noexcept { return FStats.AdjustedR2; }
    void SetAdjustedR2(double) noexcept {}
    double F() const noexcept { return FStats.F; }
    void SetF(double) noexcept {}
    double SignifProb() const noexcept { return FStats.SignifProb; }
    void SetSignifProb(double) noexcept {}

private:
    TRegStats FStats;
};

/// Coefficients with their standard errors and confidence intervals, fitted values and
/// residuals. Only B is stored; the other setters discard what they are given.
class TRegResultClass : public TPersistent {
public:
    std::string ClassName() const override { return "TRegResultClass"; }
    const TPropertyList& Properties() const override;
    /// From another TRegResultClass: copies B.
    void Assign(const TPersistent& Source) override;

    /// The two-sided Student quantile StudentCDFInv(1 - Alpha/2, Y.Length - V.Cols).
    /// A NaN Alpha gives NaN.
    double TVal(const TVec& Y, const TMtx& V, double Alpha) const;
    /// With B and YCalc holding the coefficients and fitted values: RegressTest (second form) into
    /// Residuals and BStdDev (scaling V), then BConfInt = B -/+ BStdDev·TVal, one row per coefficient.
    /// A NaN in the inputs propagates to the residuals, BStdDev and BConfInt it reaches.
    void CalculateRegResults(const TVec& Y, TMtx& V, const TVec* Weights, double Alpha);
    /// The same, also copying the statistics into Stats; nothing at all when Stats is null.
    /// A NaN propagates as in the form above.
    void CalculateRegResults(const TVec& Y, TMtx& V, TRegStatsClass* Stats, const TVec* Weights, double Alpha);

    const TVec& B() const noexcept { return FB; }
    void SetB(const TVec& Value) { if (&Value != &FB) FB.Assign(Value); }
    const TVec& BStdDev() const noexcept { return FBStdDev; }
    void SetBStdDev(const TVec&) noexcept {}
    const TMtx& BConfInt() const noexcept { return FBConfInt; }
    void SetBConfInt(const TMtx&) noexcept {}
    const TVec& YCalc() const noexcept { return FYCalc; }
    void SetYCalc(const TVec&) noexcept {}
    const TVec& Residuals() const noexcept { return FResiduals; }
    void SetResiduals(const TVec&) noexcept {}
    /// t value of each coefficient, B[j]/BStdDev[j] (not stored; recomputed with the intervals).
    const TVec& TValues() const noexcept { return FTValues; }
    /// Two-sided significance Pr(>|t|) of each coefficient with Y.Length − V.Cols degrees of
    /// freedom (CoefficientTests); NaN without residual degrees of freedom.
    const TVec& Signif() const noexcept { return FSignif; }

private:
    friend class TMtxMulLinReg;
    void Calculate(const TVec& Y, TMtx& V, const TVec* Weights, double Alpha, TRegStats& Stats);

    TVec FB;
    TVec FBStdDev;
    TMtx FBConfInt;
    TVec FYCalc;
    TVec FResiduals;
    TVec FWork;
    TVec FTValues;
    TVec FSignif;
};

/// Recalc: MulLinRegress of Y on A (weighted when UseWeights, with a constant column first when
/// Constant), then the statistics and intervals at Alpha. ValidSystem tells whether the sizes fit.
class TMtxMulLinReg : public TMtxStatBase {
public:
    explicit TMtxMulLinReg(TComponent* AOwner = nullptr);

    std::string ClassName() const override { return "TMtxMulLinReg"; }
    const TPropertyList& Properties() const override;
    /// From another TMtxMulLinReg: A, Y, Weights, Constant, Dirty, AutoUpdate, UseWeights, Alpha.
    /// Recalc: a NaN in A, Y or Weights is left out with its row (mvOmitRows) or propagates to the coefficients
    /// and statistics (mvPropagate).
    ///@{
    void Assign(const TPersistent& Source) override;
    void Recalc() override;
    ///@}
    /// A has rows and columns, A.Rows = Y.Length, and with UseWeights Weights.Length = Y.Length.
    bool ValidSystem() const noexcept;

    double Alpha() const noexcept { return FAlpha; }
    /// Marks Dirty but never recomputes: the intervals alone would change. Raises
    /// "SetAlpha: (Alpha<=0) or (Alpha>=1)" for a level outside (0, 1) or NaN.
    ///@{
    void SetAlpha(double Value) {
        CheckAlpha(Value);
        ChangeParameter(FAlpha, Value);
    }
    const TMtx& A() const noexcept { return FA; }
    void SetA(const TMtx& Value) { SetDataObject(FA, Value); }
    const TVec& Y() const noexcept { return FY; }
    void SetY(const TVec& Value) { SetDataObject(FY, Value); }
    const TVec& Weights() const noexcept { return FWeights; }
    void SetWeights(const TVec& Value) { SetDataObject(FWeights, Value); }
    bool Constant() const noexcept { return FConstant; }
    void SetConstant(bool Value) { SetParameter(FConstant, Value); }
    bool UseWeights() const noexcept { return FUseWeights; }
    void SetUseWeights(bool Value) { SetParameter(FUseWeights, Value); }
    TRegStatsClass* RegressStatistics() const noexcept { return FRegressStatistics.get(); }
    void SetRegressStatistics(TRegStatsClass*) noexcept {}
    TRegResultClass* RegressResult() const noexcept { return FRegressResult.get(); }
    void SetRegressResult(TRegResultClass*) noexcept {}
    ///@}
    /// The coefficient covariance matrix of the last recomputation.
    const TMtx& CovarianceMatrix() const noexcept { return FV; }
    /// With mvOmitRows a row is left out when Y, a column of A or (with UseWeights) its weight
    /// is NaN; YCalc and the residuals are then those of the rows kept.
    /// What Recalc does with rows that hold a NaN (see MissingRows.h); mvPropagate by default.
    ///@{
    TMissingValues MissingValues() const noexcept { return FMissingValues; }
    void SetMissingValues(TMissingValues Value) { SetParameter(FMissingValues, Value); }
    ///@}
    /// Rows the last recomputation left out for missing values (0 with mvPropagate).
    int RowsLeftOut() const noexcept { return FRowsLeftOut; }

private:
    double FAlpha = 0.05;
    TMtx FA;
    TVec FY;
    TVec FWeights;
    bool FConstant = true;
    bool FUseWeights = false;
    std::unique_ptr<TRegStatsClass> FRegressStatistics;
    std::unique_ptr<TRegResultClass> FRegressResult;
    TMtx FV;
    TMissingValues FMissingValues = mvPropagate;
    int FRowsLeftOut = 0;
};

/// Recalc: NLinRegress of RegressFunction to (X, Y) from the start values in B, which receives the
/// fit; YCalc the fitted values. A VecRegressFunction (all points per call), when assigned, is used
/// instead, with VecDeriveProcedure or numeric derivatives. Without either nothing is computed.
/// OptMethod optTrustRegion selects the trust-region least-squares method. DeriveEPS is also
/// the process-wide GradEPS, written when DeriveEPS changes; a value read from a stream is written
/// once the whole read has succeeded, and a read that fails leaves GradEPS as it was.
class TMtxNonLinReg : public TMtxStatBase {
public:
    explicit TMtxNonLinReg(TComponent* AOwner = nullptr) : TMtxStatBase(AOwner) {}

    std::string ClassName() const override { return "TMtxNonLinReg"; }
    const TPropertyList& Properties() const override;
    /// From another TMtxNonLinReg: OptMethod, B, X, Y, Weights, MaxIteration, Tolerance, DeriveEPS
    /// (the field only: GradEPS stays), Dirty, AutoUpdate, UseWeights, DeriveProcedure, RegressFunction
    /// and their vector forms.
    /// Recalc: a NaN in X, Y or Weights, or from the model, propagates: NaN coefficients and statistics (the
    /// fit has no MissingValues choice).
    ///@{
    void Assign(const TPersistent& Source) override;
    /// Fits the model to X and Y with NLinRegress and clears Dirty. Raises "TMtxNonLinReg: no
    /// regression function" (Dirty kept) when neither model is set, as after a stream read.
    void Recalc() override;
    ///@}

    const TVec& B() const noexcept { return FB; }
    void SetB(const TVec& Value) { SetDataObject(FB, Value); }
    const TVec& X() const noexcept { return FX; }
    void SetX(const TVec& Value) { SetDataObject(FX, Value); }
    const TVec& Y() const noexcept { return FY; }
    void SetY(const TVec& Value) { SetDataObject(FY, Value); }
    const TVec& Weights() const noexcept { return FWeights; }
    void SetWeights(const TVec& Value) { SetDataObject(FWeights, Value); }
    TOptMethod OptMethod() const noexcept { return FOptMethod; }
    void SetOptMethod(TOptMethod Value) {
        CheckSetting(Value >= optSimplex && Value <= optTrustRegion, "SetOptMethod: OptMethod out of range");
        SetParameter(FOptMethod, Value);
    }
    int MaxIteration() const noexcept { return FMaxIteration; }
    void SetMaxIteration(int Value) {
        CheckSetting(Value >= 0, "SetMaxIteration: MaxIteration < 0");
        SetParameter(FMaxIteration, Value);
    }
    double Tolerance() const noexcept { return FTolerance; }
    void SetTolerance(double Value) {
        CheckSetting(Value >= 0, "SetTolerance: (Tolerance<0) or (Tolerance=NAN)");
        SetParameter(FTolerance, Value);
    }
    double DeriveEPS() const noexcept { return FDeriveEPS; }
    void SetDeriveEPS(double Value);
    bool UseWeights() const noexcept { return FUseWeights; }
    void SetUseWeights(bool Value) { SetParameter(FUseWeights, Value); }
    const TVec& YCalc() const noexcept { return FYCalc; }
    void SetYCalc(const TVec&) noexcept {}
    /// Level of the coefficient intervals is 1 − Alpha (not published; 0.05 unless set).
    ///@{
    double Alpha() const noexcept { return FAlpha; }
    void SetAlpha(double Value) {
        CheckAlpha(Value);
        ChangeParameter(FAlpha, Value);
    }
    ///@}
    /// Standard errors, t values, significances and Wald intervals at the fit of the last
    /// Recalc (NLinRegressStats). All NaN when the fit has no coefficients to judge (NaN
    /// coefficients, a singular Jacobian at the fit, no residual degrees of freedom).
    ///@{
    const TNLinRegStats& Statistics() const noexcept { return FStatistics; }
    const TVec& BStdDev() const noexcept { return FStatistics.BStdDev; }
    const TVec& TValues() const noexcept { return FStatistics.T; }
    const TVec& Signif() const noexcept { return FStatistics.Signif; }
    ///@}

    /// How the last Recalc's minimizer ended (a default record before any fit).
    const TMinOutcome& Outcome() const noexcept { return FOutcome; }
    /// The outcome as properties, not stored: the stopping reason's caption (MinStopCaption;
    /// empty before any fit), the iterations, the objective evaluations (clamped to INT_MAX) and
    /// the residual sum of squares at the result. Written values are discarded.
    ///@{
    std::string StopReason() const { return FFitted ? MinStopCaption(FOutcome.Stop) : std::string(); }
    void SetStopReason(std::string) noexcept {}
    int Iterations() const noexcept { return FOutcome.Iterations; }
    void SetIterations(int) noexcept {}
    int Evaluations() const noexcept;
    void SetEvaluations(int) noexcept {}
    double ResidualSS() const noexcept { return FOutcome.FMin; }
    void SetResidualSS(double) noexcept {}
    ///@}

    /// Ends loading; with AutoUpdate recomputes only when a model is set (a stream carries none),
    /// and otherwise leaves Dirty set.
    void Loaded() override;

    /// Public, not published: the model and (optionally) its derivatives. The setters only store.
    ///@{
    const TRegressFunction& RegressFunction() const noexcept { return FRegressFunction; }
    void SetRegressFunction(TRegressFunction Value) { FRegressFunction = std::move(Value); }
    const TDeriveProcedure& DeriveProcedure() const noexcept { return FDeriveProcedure; }
    void SetDeriveProcedure(TDeriveProcedure Value) { FDeriveProcedure = std::move(Value); }
    ///@}
    /// The vector model and its Jacobian (NLinRegress's second form); not published either.
    ///@{
    const TVecRegressFunction& VecRegressFunction() const noexcept { return FVecRegressFunction; }
    void SetVecRegressFunction(TVecRegressFunction Value) { FVecRegressFunction = std::move(Value); }
    const TVecDeriveProcedure& VecDeriveProcedure() const noexcept { return FVecDeriveProcedure; }
    void SetVecDeriveProcedure(TVecDeriveProcedure Value) { FVecDeriveProcedure = std::move(Value); }
    ///@}

private:
    void UpdateStatistics();

    TVec FB;
    TVec FX;
    TVec FY;
    TVec FWeights;
    TOptMethod FOptMethod = optSimplex;
    int FMaxIteration = 500;
    double FTolerance = 1e-10;
    double FDeriveEPS = 1e-10;
    bool FUseWeights = false;
    TVec FYCalc;
    TMinOutcome FOutcome;
    bool FFitted = false;
    double FAlpha = 0.05;
    TNLinRegStats FStatistics;
    TRegressFunction FRegressFunction;
    TDeriveProcedure FDeriveProcedure;
    TVecRegressFunction FVecRegressFunction;
    TVecDeriveProcedure FVecDeriveProcedure;
};

}  // namespace Tesmora

TESMORA_EXPORT_END

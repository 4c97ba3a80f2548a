// Regress: linear, multiple linear, ridge and nonlinear regression, regression statistics and
// the analysis of variance.
//
// Outputs are resized by the callee; an output that may be left out is a pointer that may be
// null. The "V" output of every estimator is the unscaled covariance factor (XᵀWX)⁻¹ of the
// coefficients, in the order of the coefficient vector; RegressTest scales it by the residual
// variance. Preconditions raise their fixed messages unchanged; the computation runs under the
// routine's prefix "Name : " (detail/Guard.h). Degenerate data give NaN or infinities; a
// singular design is raised, never returned as numbers. A NaN in the data propagates to the
// results (docs/MISSING_VALUES.md); the components can leave incomplete rows out instead.
#pragma once

#include <functional>
#include <span>

#include <tesmora/Math387.h>
#include <tesmora/Optimization.h>
#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

// ================================================================== linear least squares

/// Straight line y = B[0] + B[1]·x by the closed-form normal equations; Weights (used as given,
/// not squared, none negative) make it weighted. YCalc: fitted values. V: 2 x 2 covariance factor.
/// A NaN in X, Y or Weights propagates: NaN coefficients, fitted values and V.
void LinRegress(const TVec& X, const TVec& Y, TVec& B, const TVec* Weights = nullptr, TVec* YCalc = nullptr,
                TMtx* V = nullptr);

/// Multiple linear regression Y ≈ A·B, with a leading constant column when Constant (B[0] is then
/// the intercept). Solved by Householder QR and refined on the augmented system with residuals in
/// extended precision, so the coefficients are those of the exact least-squares solution of the
/// given doubles to nearly full precision; V = R⁻¹R⁻ᵀ from the triangular factor.
/// A NaN in Y or A propagates: NaN coefficients, fitted values and V.
void MulLinRegress(const TVec& Y, const TMtx& A, TVec& B, bool Constant, TVec* YCalc = nullptr, TMtx* V = nullptr);
/// Weighted form: minimizes Σ Weights[i]·(Y[i] − (X·B)[i])² (no weight negative); V = (XᵀWX)⁻¹
/// for the raw weights. Either form raises a design whose columns (or, with fewer rows than
/// columns, rows) are linearly dependent: the coefficients are then not determined.
/// A NaN in Y, A or Weights propagates: NaN coefficients, fitted values and V.
void MulLinRegress(const TVec& Y, const TMtx& A, TVec& B, const TVec& Weights, bool Constant, TVec* YCalc = nullptr,
                   TMtx* V = nullptr);

/// Ridge regression on the standardized columns of A with ridge parameter k; no intercept.
/// A NaN in Y or A propagates to the coefficients.
void RidgeRegress(const TVec& Y, const TMtx& A, double k, TVec& B);

// ================================================================== regression statistics

/// Goodness of fit of a regression: residual variance, R², adjusted R², F and its significance.
struct TRegStats {
    double ResidualVar = 0;  ///< SSE/(n − p)
    double R2 = 0;           ///< SSR/SST
    double AdjustedR2 = 0;   ///< 1 − (1 − R2)·(n − 1)/(n − p)
    double F = 0;            ///< SSR/((p − 1)·ResidualVar)
    double SignifProb = 0;   ///< P(F(p − 1, n − p) > F)
};

/// Judges a fit: p = V.Cols() (V square, p >= 1). V holds the unscaled covariance factor on
/// entry and the coefficient covariance matrix (scaled by ResidualVar, in place) on exit. With no
/// residual degrees of freedom (n <= p) the residual variance is not determined: ResidualVar,
/// AdjustedR2, F, SignifProb and V are NaN. SignifProb is the upper tail FCCDF, to full relative
/// accuracy however small.
/// A NaN in Y, YCalc or Weights propagates to the statistics and V.
void RegressTest(const TVec& Y, const TVec& YCalc, TMtx& V, TRegStats& RegStats, const TVec* Weights = nullptr);
/// Also Residuals = Y − YCalc and BStdDev = square roots of the diagonal of the scaled V.
/// A NaN in the data propagates to the statistics, V, the residuals it reaches and BStdDev.
void RegressTest(const TVec& Y, const TVec& YCalc, TMtx& V, TRegStats& RegStats, TVec& Residuals, TVec& BStdDev,
                 const TVec* Weights = nullptr);

// ================================================================== analysis of variance

/// The one-way analysis-of-variance table.
struct TAnova1Table {
    double SSBetween = 0;
    double SSWithin = 0;
    double SSTotal = 0;
    double DFBetween = 0;
    double DFWithin = 0;
    double DFTotal = 0;
    double MSBetween = 0;
    double MSWithin = 0;
    double F = 0;
    double FCrit = 0;
};

/// The two-way analysis-of-variance table.
struct TAnova2Table {
    double SSRows = 0, SSCols = 0, SSInter = 0, SSError = 0, SSTotal = 0;
    double DFRows = 0, DFCols = 0, DFInter = 0, DFError = 0, DFTotal = 0;
    double MSRows = 0, MSCols = 0, MSInter = 0, MSError = 0;
    double FRows = 0, FCols = 0, FInter = 0;
    double FCritRows = 0, FCritCols = 0, FCritInter = 0;
};

/// One-way ANOVA, each column of Data one group. P: significance probability of F; Alpha sets FCrit.
/// A NaN in Data propagates to the table and P.
TAnova1Table ANOVA1(const TMtx& Data, double& P, double Alpha = 0.05);
/// One-way ANOVA, Group[i] (a whole number >= 0, fractions truncated) the group of Data[i]: the
/// groups are the numbers that occur, so DFBetween is their count less one whatever the numbers.
/// A NaN in Data propagates to the table and P; a NaN group raises "ANOVA1: Group number out of range".
TAnova1Table ANOVA1(const TVec& Data, const TVec& Group, double& P, double Alpha = 0.05);
/// Two-way ANOVA: columns are the column factor's levels, rows come in blocks of Replications
/// rows per row-factor level. P1 rows, P2 columns, P3 interaction (written only when
/// Replications > 1; the interaction fields are NAN otherwise).
/// A NaN in Data propagates to the table and P1, P2, P3.
TAnova2Table ANOVA2(const TMtx& Data, double& P1, double& P2, double& P3, int Replications, double Alpha = 0.05);

// ================================================================== nonlinear regression

/// Model value at abscissa X for coefficients B.
using TRegressFunction = std::function<double(std::span<const double> B, double X)>;
/// Writes ∂f/∂B[j] at (B, X) into Grad[j]; Y is f(B, X), already computed. Grad arrives sized
/// to the number of coefficients and must not be resized.
using TDeriveProcedure = std::function<void(const TRegressFunction& RegressFun, double X, double Y,
                                            std::span<const double> B, TVec& Grad)>;

/// The model at every abscissa in one call: YCalc[i] = f(B, X[i]). YCalc arrives sized like X and
/// must not be resized.
using TVecRegressFunction = std::function<void(std::span<const double> B, const TVec& X, TVec& YCalc)>;
/// Its derivatives at every abscissa, one row per coefficient: Jac arrives sized B.size() x
/// X.Length() and must not be resized; Jac[j][i] = ∂f/∂B[j] at (B, X[i]). YCalc = f(B, X), already
/// computed.
using TVecDeriveProcedure =
    std::function<void(std::span<const double> B, const TVec& X, const TVec& YCalc, TMtx& Jac)>;

// Weighted least-squares fit of RegressFun to (X, Y) by the minimizer Method, from the start B
// (its length fixes the number of coefficients; the fit is returned in B). DeriveProc null:
// NumericDerive. YCalc: fitted values at the result. MaxIter (>= 0) and Tol (finite, >= 0) go
// to the minimizer; Weights must not be negative. DeriveStep is accepted and ignored: numeric
// derivatives take their step from GradEPS. No data, or a sum of squares that is not finite at
// the start or where the search ends (NaN or infinite data, a model that returns NaN), give
// NaN coefficients and fitted values: there is no fit to report.
// optTrustRegion fits by TrustRegionLM on the residuals √Weights[i]·(f(B, X[i]) − Y[i]): MaxIter
// limits its trial steps (one model pass each), Tol is its relative tolerance of the sum of
// squares' reduction and of the step (the machine epsilon when smaller). With numeric derivatives
// its final Gauss–Newton steps take central differences (step |B[j]|·max(GradEPS², eps)^(1/3)),
// two model passes per coefficient, for the digits forward differences cannot give.
/// Only the weights' ratios count (they are taken relative to the largest), so uniform weights of
/// any size give the unweighted fit; fewer observations with a positive weight than coefficients
/// give NaN coefficients. The residuals are scaled by a power of two when the data's size would
/// under- or overflow their squares, so the fit does not depend on Y's units.
/// Derivatives that are not finite where the search stands (a zero GradEPS makes the numeric
/// ones 0/0) end it without a fit: NaN coefficients, msNonFinite.
/// Outcome: null, or receives how the minimizer ended (msNonFinite, 0 iterations, for a fit
///   without data or with a non-finite sum of squares), its counts and the final sum of squares.
/// A NaN in X, Y or Weights (or from the model) propagates: NaN coefficients and fitted values.
void NLinRegress(const TVec& X, const TVec& Y, const TRegressFunction& RegressFun, const TDeriveProcedure& DeriveProc,
                 TVec& B, TOptMethod Method, const TVec* Weights, TVec* YCalc, int MaxIter, double Tol,
                 double DeriveStep, TMinOutcome* Outcome = nullptr);
/// The same with a vector model: one call evaluates every point. DeriveProc null (or empty):
/// forward differences with NumericDerive's step, one vector call per coefficient. Every method
/// takes the same values from it as from a scalar model that computes the same numbers, so both
/// give the same fit. A model or derivative procedure that resizes its output is raised
/// ("NLinRegress : RegressFun changed the length of YCalc", "NLinRegress : DeriveProc changed the
/// size of the Jacobian").
/// A NaN in the data or from the model propagates as with the scalar model.
void NLinRegress(const TVec& X, const TVec& Y, const TVecRegressFunction& RegressFun,
                 const TVecDeriveProcedure& DeriveProc, TVec& B, TOptMethod Method, const TVec* Weights, TVec* YCalc,
                 int MaxIter, double Tol, double DeriveStep, TMinOutcome* Outcome = nullptr);

/// Forward differences with the relative step |B[j]|·GradEPS; a coefficient exactly 0 gets the
/// absolute step GradEPS, so its derivative stays finite.
/// A NaN in B, X or from the model propagates to Grad.
void NumericDerive(const TRegressFunction& RegressFun, double X, double Y, std::span<const double> B, TVec& Grad);


// ================================================================== coefficient tests and nonlinear fit statistics

/// t values and two-sided significances of fitted coefficients: T[j] = B[j]/BStdDev[j],
/// Signif[j] = 2·P(t(DegF) > |T[j]|), the upper tail itself (full relative precision however
/// small), as the Estimate / Std. Error / t value / Pr(>|t|) columns of a regression summary.
/// B, BStdDev: the coefficients and their standard errors (same length)
/// DegF: residual degrees of freedom; below 1 every T and Signif is NaN
/// T, Signif: sized like B
/// A standard error of 0 gives an infinite T and Signif 0; NaN gives NaN.
/// Raises "CoefficientTests: B.Length <> BStdDev.Length", "CoefficientTests: vectors must be real".
/// A NaN coefficient or standard error propagates to its own T and Signif.
void CoefficientTests(const TVec& B, const TVec& BStdDev, int DegF, TVec& T, TVec& Signif);

/// Statistics of a nonlinear least-squares fit at its coefficients.
struct TNLinRegStats {
    double RSS = 0;          ///< Σ wᵢ(yᵢ − f(B, xᵢ))²
    double ResidualSD = 0;   ///< s = √(RSS/DegF)
    int DegF = 0;            ///< observations with positive weight less the number of coefficients
    TMtx Cov;                ///< s²(JᵀWJ)⁻¹, coefficients in B's order
    TVec BStdDev;            ///< square roots of Cov's diagonal
    TVec T;                  ///< B[j]/BStdDev[j]
    TVec Signif;             ///< two-sided Student significances of T with DegF
    TMtx ConfInt;            ///< B.Length() x 2: Wald interval B ± z(1 − Alpha/2)·BStdDev, lower first

    /// No fit to judge: every statistic of P coefficients NaN, the degrees of freedom ADegF.
    void SetUndetermined(int P, int ADegF);
};

/// Standard errors, t values, significances and Wald intervals of the fit B of RegressFun to
/// (X, Y) (B is not changed: fit it first, by NLinRegress). The Jacobian J at B comes from
/// DeriveProc, or (null or empty) from central differences with the step |B[j]|·eps^(1/3)
/// (eps^(1/3) for B[j] = 0), whose relative error is about (step/scale)²: 1e-10 … 1e-8 on most
/// NIST problems, 4e-6 on Eckerle4, whose centre 451.5 is large against its width 1.5. Cov is
/// formed from the triangular factor of a Householder QR of √W·J, never from the normal
/// equations. A column of J within 64·eps (√eps for differenced J) of the others' span counts
/// as dependent.
/// Alpha: the intervals' level is 1 − Alpha, 0 < Alpha < 1
/// Weights: none negative; zero weights leave their observations out of DegF
/// With DegF < 1 the residual variance is undetermined: ResidualSD, Cov, BStdDev, T, Signif and
/// ConfInt are NaN; so are all of them and RSS when a residual or a derivative at B is not finite. Raises "NLinRegressStats: X.Length <> Y.Length",
/// "NLinRegressStats: vectors must be real", "NLinRegressStats: B is empty",
/// "NLinRegressStats: (Alpha <= 0) or (Alpha >= 1)", "NLinRegressStats: negative weight", and
/// "NLinRegressStats : the Jacobian is singular" when its columns are linearly dependent. Agrees
/// with R's summary(nls) and confint.default to about 1e-12 with exact derivatives.
/// A NaN in X, Y, B or from the model propagates: NaN statistics.
void NLinRegressStats(const TVec& X, const TVec& Y, const TRegressFunction& RegressFun,
                      const TDeriveProcedure& DeriveProc, const TVec& B, TNLinRegStats& Stats, double Alpha = 0.05,
                      const TVec* Weights = nullptr);
/// The same with a vector model and its Jacobian (one row per coefficient).
/// A NaN in the data, B or from the model propagates: NaN statistics.
void NLinRegressStats(const TVec& X, const TVec& Y, const TVecRegressFunction& RegressFun,
                      const TVecDeriveProcedure& DeriveProc, const TVec& B, TNLinRegStats& Stats, double Alpha = 0.05,
                      const TVec* Weights = nullptr);

/// Durbin–Watson statistic of residuals in their order, Σ(eᵢ − eᵢ₋₁)²/Σeᵢ² (NaN for fewer than
/// two residuals or all of them 0).
/// A NaN residual propagates to the statistic.
double DurbinWatson(const TVec& Residuals);

}  // namespace Tesmora

TESMORA_EXPORT_END

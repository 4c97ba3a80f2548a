// NistCertify: runs NIST's Statistical Reference Datasets through the toolkit and grades every
// certified value by its log relative error (LRE, StRD.h).
//
//   univariate   X.Mean(), X.StdDev(mean), lag-1 autocorrelation r[1]/r[0] from AutoCorrNormal
//                of the data centred about their mean in double-double
//   linear       MulLinRegress + RegressTest: polynomial sets as a Vandermonde design with a
//                constant, NoInt1/NoInt2 without one; coefficients, their standard deviations,
//                residual standard deviation and R² (uncentred for the no-intercept sets, as NIST
//                certifies them; RegressTest's R² is centred by design)
//   ANOVA        ANOVA1 on the data and group vectors (NIST's treatments 1…k as groups 0…k−1)
//   nonlinear    NLinRegress with each minimizer from both NIST starts, numeric derivatives
//                (NumericDerive) with the step GradEPS = √eps (CertifyGradEPS) for the run; the
//                residual sum of squares from the fitted values. Simplex: 40000 passes,
//                BFGS and Marquardt: 200 iterations, TrustRegion: 1000 trial steps; Tol 1e-15.
#pragma once

#include <string>
#include <vector>

#include <tesmora/Optimization.h>
#include <tesmora/Regress.h>
#include <tesmora/StRD.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// One certified value of one dataset as the toolkit computes it, with its correct digits (LRE) and ceiling.
struct TStRDGrade {
    std::string Dataset;
    std::string Quantity;  ///< "Mean", "B3", "SD(B3)", "ResidualSD", "R2", "F", "b2", "RSS", …
    std::string Method;    ///< nonlinear: "Simplex", "BFGS", "Marquardt" or "TrustRegion"; empty otherwise
    int Start = 0;         ///< nonlinear: NIST's start 1 or 2
    double Computed = NAN;
    TStRDValue Certified;
    double LRE = 0;
    /// nonlinear: the residual sum of squares at the start point
    double StartRSS = NAN;
    /// nonlinear: how the minimizer ended
    TMinOutcome Outcome;
};

/// Grades of a univariate dataset: mean, standard deviation, lag-1 autocorrelation.
/// A NaN result grades 0 (LogRelativeError); a quantity without a certified value grades NaN.
std::vector<TStRDGrade> CertifyUnivariate(const TStRD& D);
/// Grades of a linear-regression dataset: coefficients, their standard deviations, residual
/// standard deviation and R².
/// A NaN result grades 0 (LogRelativeError); a quantity without a certified value grades NaN.
std::vector<TStRDGrade> CertifyLinear(const TStRD& D);
/// Grades of an ANOVA dataset: the one-way table's degrees of freedom, sums of squares, mean
/// squares and F, R² and the residual standard deviation.
/// A NaN result grades 0 (LogRelativeError); a quantity without a certified value grades NaN.
std::vector<TStRDGrade> CertifyAnova(const TStRD& D);
/// Every method from every start; raises "StRD: no model for \<name\>" for an unknown dataset.
/// A NaN result grades 0 (LogRelativeError); a quantity without a certified value grades NaN.
std::vector<TStRDGrade> CertifyNonlinear(const TStRD& D);
/// The relative derivative step of the nonlinear runs: √eps, the classical forward-difference
/// step, balancing truncation against rounding (about 8 correct digits in the derivatives). With
/// the library's default GradEPS (2.2e-10, 6 digits) Lanczos2 and Lanczos3 stay below 6 digits.
inline constexpr double CertifyGradEPS = 1.4901161193847656e-8;

/// One minimizer from one start; MaxIter <= 0 and Tol <= 0 take the defaults below.
/// A NaN result grades 0 (LogRelativeError); a quantity without a certified value grades NaN.
std::vector<TStRDGrade> CertifyNonlinear(const TStRD& D, TOptMethod Method, int Start, int MaxIter = 0, double Tol = 0);
/// The iteration bound of the nonlinear runs with Method.
int DefaultMaxIter(TOptMethod Method);
/// The tolerance of the nonlinear runs with Method.
double DefaultTol(TOptMethod Method);
/// Grades of a dataset of any kind, by the procedure of its kind.
/// A NaN result grades 0 (LogRelativeError); a quantity without a certified value grades NaN.
std::vector<TStRDGrade> Certify(const TStRD& D);

/// The model of a nonlinear dataset as a function of the coefficients and the abscissa; false
/// when Name is none of NIST's 27. Nelson has two predictors: its abscissa is the row number and
/// its response ln y, so the caller passes the data rows.
bool StRDModel(const std::string& Name, const std::vector<std::vector<double>>& Data, TRegressFunction& Model);

}  // namespace Tesmora

TESMORA_EXPORT_END

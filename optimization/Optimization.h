// Optimization: the library's general minimizers.
//
// Simplex   Nelder–Mead downhill simplex, no derivatives.
// MinBrent  Brent's one-dimensional minimization on an interval (golden section and parabolas).
// BFGS      quasi-Newton with an approximation of the inverse Hessian and a Brent line search.
// Marquardt Levenberg–Marquardt for objectives whose Hessian the caller can approximate.
// TrustRegionLM  scaled trust-region Levenberg–Marquardt for least squares, on the residuals and
//           their Jacobian (QR of the Jacobian, no normal equations).
//
// Every objective has the signature of TObjectiveFunction: the point, then constants and
// constant objects that the minimizer passes through untouched (the data of the problem). The
// gradient minimizers append four entries to the constant objects (see TObjConstArray), so an
// objective must rely only on the caller's leading entries.
//
// Every minimizer stops at its iteration limit whatever the objective returns (NaN and infinities
// included), and none takes a step that does not lower the objective, so none returns a point
// worse than its start (a NaN ranks worst). A non-finite objective at the start ends the gradient
// minimizers there, and so do derivatives that are not finite at their current point (the point
// and its finite value are returned). Each fills an optional TMinOutcome: why it stopped, its
// iterations and evaluations, the final value. Every minimizer takes its scratch objects from the
// pool and returns them on every exit path, and lets exceptions of the callbacks propagate. Progress lines go to an optional string list:
// a header, then per iteration the counter ("0001", at least four digits), six blanks and the
// current value in a fixed format with one significant digit and d = round(|log10(Tol)|)
// decimals (values of ten and above in the form "2E3").
#pragma once

#include <atomic>
#include <functional>
#include <span>

#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

class TStrings;

/// Constant objects of an objective: untyped pointers to the caller's objects (or procedures), in
/// the caller's order. The gradient minimizers pass an extended array: the caller's entries, then
/// the objective itself (a const TObjectiveFunction*), the current point x, the search direction
/// and a work vector (each a TVec*).
using TObjConstArray = std::span<const void* const>;

/// The function to minimize: Pars is the point, Consts and ObjConst the caller's data.
using TObjectiveFunction =
    std::function<double(std::span<const double> Pars, std::span<const double> Consts, TObjConstArray ObjConst)>;

/// Must size Grad to the number of parameters and fill it with the gradient of Fun at Pars.
using TGradientProcedure = std::function<void(const TObjectiveFunction& Fun, std::span<const double> Pars,
                                              std::span<const double> Consts, TObjConstArray ObjConst, TVec& Grad)>;

/// Must fill Grad with the gradient and Hess (n x n, sized by the caller) with the Hessian or an
/// approximation of it at Pars.
using TGradHessProcedure =
    std::function<void(const TObjectiveFunction& Fun, std::span<const double> Pars, std::span<const double> Consts,
                       TObjConstArray ObjConst, TVec& Grad, TMtx& Hess)>;

/// The minimizer nonlinear regression uses. The fixed underlying type makes any int a value of
/// the type, so a caller's out-of-range number is checked and refused rather than undefined.
/// optTrustRegion is the least-squares method TrustRegionLM, which works on the residuals rather than
/// on a scalar objective.
enum TOptMethod : int { optSimplex, optBFGS, optMarquardt, optTrustRegion };

/// Relative step of numeric differentiation, shared by the whole process (the nonlinear-regression
/// component writes it). Reads and writes are atomic; concurrent regressions with different
/// steps still interfere.
///@{
extern std::atomic<double> GradEPS;
inline constexpr double DefaultGradEPS = 2.220446049250313e-10;
///@}

/// Why a minimizer stopped.
enum TMinStop : int {
    msConvergedObjective,  ///< the objective's decrease fell below Tol relative to the objective
    msConvergedStep,       ///< the point moved by less than Tol relative to its coordinates
    msConvergedGradient,   ///< the gradient vanished (relative to the objective and the coordinates)
    msIterationLimit,      ///< MaxIter ran out first
    msNoProgress,          ///< no step decreased the objective any more (rounding reached)
    msNonFinite            ///< the objective at the start, or a derivative at the current point, was not
                           ///< finite (NLinRegress: also a fit without data); no fit to report
};

/// How a minimization ended: filled by every minimizer (and NLinRegress) given one.
struct TMinOutcome {
    TMinStop Stop = msIterationLimit;  ///< the stopping reason
    int Iterations = 0;                ///< iterations performed (Simplex: passes; TrustRegionLM: trial steps)
    long long Evaluations = 0;         ///< calls of the objective (TrustRegionLM: of the residuals)
    double FMin = NAN;                 ///< the objective at the returned point
    /// True when the stop was one of the three convergence tests.
    bool Converged() const { return Stop <= msConvergedGradient; }
};

/// The caption of a stopping reason: "converged on the objective", "converged on the step",
/// "converged on the gradient", "iteration limit", "no progress", "non-finite objective or
/// derivatives".
/// Takes no floating-point input, so no NaN reaches it.
const char* MinStopCaption(TMinStop Stop);

/// Nelder–Mead simplex. Pars: start point in, minimizer out (its length is the dimension). FMin:
/// value at the returned point, never above the start's (a NaN vertex ranks last). MaxIter: limit
/// of passes (at least one pass runs). Tol: stopping size of the simplex, relative to the best
/// vertex's coordinates (absolute for a zero coordinate). Tol = 0 stops once 10·(n + 1) passes
/// have neither lowered the best value nor narrowed the simplex (msNoProgress). Verbose: null, or
/// a list that receives progress lines. Outcome: null, or the record of how it ended. Returns
/// the pass counter, the number of passes plus one. On an exception from Fun, Pars and FMin are
/// left unchanged.
/// A NaN objective ranks last; NaN at every vertex gives a NaN FMin and msNonFinite.
int Simplex(const TObjectiveFunction& Fun, std::span<double> Pars, std::span<const double> Consts,
            TObjConstArray ObjConst, double& FMin, int MaxIter, double Tol, TStrings* Verbose = nullptr,
            TMinOutcome* Outcome = nullptr);

/// Brent's minimization of Fun (called with a one-element point) on [Ax, Bx], either order. X
/// receives the abscissa of the minimum; with MaxIter <= 0 nothing is evaluated and X is left as
/// it was. Returns the number of iterations. Progress lines show the abscissa.
/// A NaN objective compares false (it never replaces a better point); NaN everywhere, or a NaN
/// Ax or Bx, gives X = NaN.
int MinBrent(const TObjectiveFunction& Fun, double Ax, double Bx, std::span<const double> Consts,
             TObjConstArray ObjConst, double& X, int MaxIter, double Tol, TStrings* Verbose = nullptr);

/// BFGS quasi-Newton with a Brent line search; a step is taken only when it lowers the objective,
/// so the returned point is never worse than the start.
/// InvHess: receives the final inverse-Hessian approximation (n x n).
/// Tol: tolerance of the line search and of the relative step test; 0 runs until no step
///   lowers the objective (msNoProgress) or the gradient is zero.
/// Outcome: null, or the record of how the search ended.
/// Returns the iteration counter. A non-finite objective at the start ends the search there
///   (FMin not finite, msNonFinite); so does a non-finite gradient, with the point reached and its
///   finite FMin.
/// A NaN objective or gradient is non-finite: it ends the search as described above (msNonFinite).
int BFGS(const TObjectiveFunction& Fun, const TGradientProcedure& GradProc, std::span<double> Pars,
         std::span<const double> Consts, TObjConstArray ObjConst, double& FMin, TMtx& InvHess, int MaxIter, double Tol,
         TStrings* Verbose = nullptr, TMinOutcome* Outcome = nullptr);

/// Levenberg–Marquardt with initial damping Lambda; a trial (and the final Newton step) is taken
/// only when it lowers the objective, so the returned point is never worse than the start.
/// VarCovar: receives the inverse of the last damped Hessian, or of the Hessian at the
///   solution when the final Newton step ran.
/// Tol: relative tolerance of the step test and of the objective's decrease; 0 runs until
///   no damped step lowers the objective (msNoProgress).
/// Outcome: null, or the record of how the search ended.
/// Returns the iteration counter. A non-finite objective at the start ends the search there
///   (FMin not finite, msNonFinite); so do a non-finite gradient or Hessian, with the point
///   reached and its finite FMin.
/// A NaN objective, gradient or Hessian is non-finite: it ends the search as described above (msNonFinite).
int Marquardt(const TObjectiveFunction& Fun, const TGradHessProcedure& GradHessProc, std::span<double> Pars,
              std::span<const double> Consts, TObjConstArray ObjConst, double& FMin, TMtx& VarCovar, int MaxIter,
              double Tol, double Lambda, TStrings* Verbose = nullptr, TMinOutcome* Outcome = nullptr);

/// Residuals of a least-squares problem at Pars: F arrives sized to the number of residuals and
/// must not be resized (TrustRegionLM raises "TrustRegionLM: Fun changed the length of F").
using TResidualFunction = std::function<void(std::span<const double> Pars, TVec& F)>;
/// Their Jacobian at Pars, one row per parameter: JacT arrives sized (number of parameters) x
/// (number of residuals) and must not be resized (TrustRegionLM raises "TrustRegionLM: Jac changed
/// the size of JacT"); row j receives ∂F/∂Pars[j] at every residual. F holds the residuals at Pars.
using TResidualJacobian = std::function<void(std::span<const double> Pars, const TVec& F, TMtx& JacT)>;

/// Minimizes FMin = Σ F_i² over Pars (start in, minimizer out) for M residuals, by a trust-region
/// Levenberg–Marquardt iteration scaled by the Jacobian's column norms. MaxIter limits the trial
/// steps, each one evaluation of Fun (at least one runs); Tol is the relative tolerance of the sum
/// of squares' reduction and of the step. Returns the number of trial steps. A non-finite sum of
/// squares at the start ends the search there with FMin not finite; a non-finite Jacobian at the
/// current point ends it with that point and its finite FMin (msNonFinite); a non-finite value at
/// a trial point only rejects that step. Once the reductions have converged, up to three
/// Gauss–Newton steps from fresh Jacobians (FinalJac's when given: more accurate ones than the
/// iteration needs, such as central rather than forward differences) end the search, each kept
/// unless it raises ‖F‖ by more than rounding; without FinalJac they are spared when the last step
/// already was an undamped one that the linear model predicted. Progress lines: "TrustRegionLM"
/// and Marquardt's column header, then per Jacobian the counter, FMin, two blanks and λ.
/// Residuals and Jacobian are scaled by one power of two fixed at the start, so sizes of the
/// residuals from 1e-300 to 1e300 take the same steps. Outcome: null, or the record of how it ended.
/// A NaN residual or Jacobian entry is non-finite and is treated as described above.
int TrustRegionLM(const TResidualFunction& Fun, const TResidualJacobian& Jac, std::span<double> Pars, int M,
                  double& FMin, int MaxIter, double Tol, TStrings* Verbose = nullptr,
                  const TResidualJacobian& FinalJac = nullptr, TMinOutcome* Outcome = nullptr);

}  // namespace Tesmora

TESMORA_EXPORT_END

// Gradient minimizers: BFGS quasi-Newton and Levenberg–Marquardt, both with a Brent line search.
//
// BFGS: C. G. Broyden, R. Fletcher, D. Goldfarb and D. F. Shanno (1970); the inverse-Hessian
// update in the form of Press et al., "Numerical Recipes", section 10.7 (dfpmin):
//   H += d·dᵀ/(dg·d) − (H·dg)(H·dg)ᵀ/(dg·H·dg) + (dg·H·dg)·u·uᵀ,  u = d/(dg·d) − H·dg/(dg·H·dg),
// starting from the identity in coordinates relative to the start's sizes (diag(|x₀,i|²)), which
// the first update scales to the curvature seen along the first step (Nocedal and Wright,
// "Numerical Optimization", 6.20); an update is skipped (back to the steepest descent) when the
// step shows no positive curvature. The steepest descent is taken in the same relative
// coordinates and reaches a tenth of the size of the coordinate it moves most; no direction
// moves a coordinate by more than ten times its size. Each direction is searched on λ ∈ [0, 1]
// with MinBrent; a failed search along the steepest descent is retried on a thousandth of its
// length, five times. So the iteration depends neither on the objective's units nor on the
// coefficients', and coefficients orders of magnitude apart move together.
// Marquardt: K. Levenberg (1944), D. W. Marquardt, SIAM J. Appl. Math. 11 (1963): the diagonal of
// the caller's Hessian (approximation) is scaled by 1 + λ, the damped Newton step is searched on
// [0, 1] with MinBrent, λ is raised tenfold while the step fails to lower the objective (at most
// to 1000; a λ <= 0 or NaN, which cannot grow, gets one trial) and lowered tenfold after each
// iteration. Once a step passes the relative step test, or lowers the objective by at most Tol of
// its value, one undamped Newton step ends the iteration and leaves the inverse Hessian at the
// solution in VarCovar.
//
// Neither minimizer takes a step that does not lower the objective: a line-search result or a
// damped trial above (or equal to, or NaN beside) the current value leaves the point where it is,
// and so does the final Newton step. The returned point is therefore never worse than the start.
// When nothing lowers the objective any more (BFGS: not even the steepest descent; Marquardt: not
// even the most damped trial) the search ends with msNoProgress: this is what stops Tol = 0,
// whose step test passes only for a step that moves nothing.
//
// Both stop when every coordinate moved by less than Tol relative to its old value (Tol absolute
// for a zero coordinate), when the gradient is zero, and at once when the objective at the
// start, or a derivative at the current point, is not finite (msNonFinite): no step built from a
// NaN or an infinity can lead anywhere. The point reached and its finite value are kept. A non-finite value at a trial point of a line search or of Marquardt's damping is a
// rejected step. Weak regions: a singular damped Hessian is not raised by the inversion (its
// status says so) and yields non-finite steps, which are rejected.
// No allocation happens inside the loops for up to 1024 parameters (32 for Marquardt's
// matrices), progress lines aside; the inversion's own workspace is its business.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <tesmora/Optimization.h>
#include <tesmora/Strings.h>
#include "detail/Finite.h"
#include "detail/Progress.h"

namespace Tesmora {

std::atomic<double> GradEPS{DefaultGradEPS};

namespace {

// How far BFGS may move a coordinate in one search, in multiples of its size; and how far a
// steepest descent reaches (a tenth: a first search across the whole size of a period or a
// decay rate tends to land in another valley, as ENSO's and BoxBOD's do).
constexpr double ReachFactor = 10;
constexpr double SteepestReach = 0.1;
// How often a failed search along the steepest descent is retried on a thousandth of its length
// (down to 1e-15 of the first).
constexpr int ShorterSearches = 5;

// The caller's constant objects, then the objective, the point, the direction and a work vector.
constexpr std::size_t ExtraObjects = 4;

std::vector<const void*> ExtendObjConst(TObjConstArray ObjConst, const TObjectiveFunction& Fun, const TVec& X,
                                        const TVec& Direction, TVec& Work) {
    std::vector<const void*> ext(ObjConst.begin(), ObjConst.end());
    ext.push_back(&Fun);
    ext.push_back(&X);
    ext.push_back(&Direction);
    ext.push_back(&Work);
    return ext;
}

// The line-search objective: f(x + λ·d) with λ = Pars[0], through the extended array.
double LineObjective(std::span<const double> Pars, std::span<const double> Consts, TObjConstArray ObjConst) {
    const std::size_t m = ObjConst.size() - ExtraObjects;
    const auto& fun = *static_cast<const TObjectiveFunction*>(ObjConst[m]);
    const auto& x = *static_cast<const TVec*>(ObjConst[m + 1]);
    const auto& d = *static_cast<const TVec*>(ObjConst[m + 2]);
    // The work vector is a scratch object of the minimizer, non-const at its origin.
    auto& t = *const_cast<TVec*>(static_cast<const TVec*>(ObjConst[m + 3]));
    const double lambda = Pars[0];
    const int n = x.Length();
    const double* xv = x.Values();
    const double* dv = d.Values();
    double* tv = t.Values();
    for (int i = 0; i < n; ++i) tv[i] = xv[i] + lambda * dv[i];
    return fun(std::span<const double>(tv, static_cast<std::size_t>(n)), Consts, ObjConst);
}

const TObjectiveFunction& LineObjectiveFunction() {
    static const TObjectiveFunction f = &LineObjective;
    return f;
}

double LineObjectiveAt(double Lambda, std::span<const double> Consts, TObjConstArray Ext) {
    const double pars[1] = {Lambda};
    return LineObjective(pars, Consts, Ext);
}

// True when every coordinate moved by less than Tol relative to its old value (absolute Tol for
// a zero coordinate), or, for Tol = 0, not at all. NaN moves fail the test.
bool RelativeStepPassed(const double* XOld, const double* X, int N, double Tol) {
    for (int i = 0; i < N; ++i) {
        const double limit = XOld[i] != 0 ? Tol * std::fabs(XOld[i]) : Tol;
        const double move = std::fabs(X[i] - XOld[i]);
        if (!(move < limit || move == 0)) return false;
    }
    return true;
}

std::span<const double> Span(const TVec& V) { return V.RealSpan(); }

// True when X and Y hold the same coordinates bit for bit: a step that rounds away.
bool SamePoint(const double* X, const double* Y, int N) {
    for (int i = 0; i < N; ++i)
        if (X[i] != Y[i]) return false;
    return true;
}

// The size of the coordinates (largest magnitude, 1 when all are zero): how far a direction may
// reach, whatever the objective's units.
double CoordinateScale(const double* X, int N) {
    double m = 0;
    for (int i = 0; i < N; ++i) m = std::max(m, std::fabs(X[i]));
    return m > 0 && std::isfinite(m) ? m : 1.0;
}

bool AllFinite(const double* V, int N) { return detail::AllFinite(V, static_cast<std::size_t>(N)); }

bool ZeroGradient(const double* G, int N) {
    for (int i = 0; i < N; ++i)
        if (G[i] != 0) return false;
    return true;
}


// A gradient procedure that sizes Grad differently would have the minimizer read beyond it.
void KeepLength(TVec& V, int N) {
    if (V.Length() != N || V.Complex()) V.SetComplex(false).Resize(N, true);
}

double Dot(const double* A, const double* B, int N) {
    double s = 0;
    for (int i = 0; i < N; ++i) s += A[i] * B[i];
    return s;
}

// Y := A·X for a real n x n matrix A.
void MulMatVec(const TMtx& A, const double* X, double* Y, int N) {
    for (int i = 0; i < N; ++i) Y[i] = Dot(A.Values(i), X, N);
}

// The objective as the minimizers call it, counting every call: direct ones, and a line search's
// (Brent's start and iterations, then the value at its result).
class TCountedObjective {
public:
    TCountedObjective(const TObjectiveFunction& Fun, std::span<const double> Consts, int MaxIter, double Tol)
        : FFun(Fun), FConsts(Consts), FMaxIter(MaxIter), FTol(Tol) {}

    double At(std::span<const double> Pars, TObjConstArray Ext) {
        ++FCount;
        return FFun(Pars, FConsts, Ext);
    }
    // The line search on λ ∈ [0, 1] with the caller's MaxIter and Tol; returns the value at Step.
    double LineSearch(TObjConstArray Ext, double& Step) {
        const int i = MinBrent(LineObjectiveFunction(), 0, 1, FConsts, Ext, Step, FMaxIter, FTol, nullptr);
        FCount += FMaxIter > 0 ? i + 2 : 1;
        return LineObjectiveAt(Step, FConsts, Ext);
    }
    long long Count() const noexcept { return FCount; }

private:
    const TObjectiveFunction& FFun;
    std::span<const double> FConsts;
    int FMaxIter;
    double FTol;
    long long FCount = 0;
};

std::string ProgressLine(int Iteration, double FMin, int Decimals) {
    return detail::ProgressCounter(Iteration) + detail::FormatFixedPrecision1(FMin, Decimals);
}

// Work of Marquardt's damping. Tenfold steps can raise only a positive λ: a λ that is zero,
// negative or NaN (given by the caller, or a positive one decayed to zero by the tenfold cuts)
// would repeat the very same trial, so it gets one trial per iteration. A positive λ never
// exceeds 10^4 (the loop stops above 1000) and stays at least the smallest subnormal while
// positive; every failed trial raises it one decade and every iteration lowers it one, so all
// iterations together make at most MaxIter + (MaxIter + 328 + 4) trials: the whole run's work is
// linear in MaxIter, not MaxIter times the longest damping loop. The per-iteration cap below is
// the tenfold steps from the smallest subnormal to above 1000 and never binds.
constexpr int MaxDampingTrials = 330;

// The counter once the limit has stopped the iteration: one past the last iteration, as the
// loop's own count would be, or INT_MAX when that is where the count stands.
int PastLimit(int Iter) { return Iter < INT_MAX ? Iter + 1 : INT_MAX; }

}  // namespace

int BFGS(const TObjectiveFunction& Fun, const TGradientProcedure& GradProc, std::span<double> Pars,
         std::span<const double> Consts, TObjConstArray ObjConst, double& FMin, TMtx& InvHess, int MaxIter, double Tol,
         TStrings* Verbose, TMinOutcome* Outcome) {
    const int n = static_cast<int>(Pars.size());
    TVecTemp xT, dT, tT, xOldT;
    TVecTemp gT, gOldT, dgT, hdgT;
    TVecTemp uT;
    for (TVec* v : {xT.get(), dT.get(), tT.get(), xOldT.get(), gT.get(), gOldT.get(), dgT.get(), hdgT.get(), uT.get()})
        v->Size(n, false);
    std::copy(Pars.begin(), Pars.end(), xT->Values());
    InvHess.Eye(n, n, false);
    TCountedObjective calls(Fun, Consts, MaxIter, Tol);
    const std::vector<const void*> extended = ExtendObjConst(ObjConst, Fun, *xT, *dT, *tT);
    const TObjConstArray ext(extended);

    double* x = xT->Values();
    double* d = dT->Values();
    double* xOld = xOldT->Values();
    double* gOld = gOldT->Values();
    double* dg = dgT->Values();
    double* hdg = hdgT->Values();
    double* u = uT->Values();

    FMin = calls.At(Span(*xT), ext);
    const bool finiteStart = std::isfinite(FMin);
    // Each coordinate's size (its start value's magnitude; the largest one's for a zero start
    // value): the iteration works in coordinates relative to these, so coefficients orders of
    // magnitude apart move alike and the steps do not depend on the coefficients' units.
    TVecTemp scaleT;
    scaleT->Size(n, false);
    double* sc = scaleT->Values();
    {
        const double whole = CoordinateScale(x, n);
        for (int i = 0; i < n; ++i) {
            const double a = std::fabs(x[i]);
            sc[i] = a > 0 && std::isfinite(a) ? std::max(a, whole * 1e-300) : whole;
        }
    }
    // The steepest descent in those relative coordinates, d_i = −sc_i²·g_i, scaled so that the
    // coordinate it moves most (relative to its size) moves by SteepestReach of its size: the
    // gradient's length is in the objective's units, which say nothing about how far to go.
    const auto steepest = [&] {
        const double* g = gT->Values();
        double most = 0;
        for (int i = 0; i < n; ++i) most = std::max(most, sc[i] * std::fabs(g[i]));
        const double f = most > 0 && std::isfinite(most) ? SteepestReach / most : 1.0;
        for (int i = 0; i < n; ++i) d[i] = -sc[i] * (sc[i] * g[i]) * f;
    };
    if (finiteStart) {
        GradProc(Fun, Span(*xT), Consts, ext, *gT);
        KeepLength(*gT, n);
        steepest();
    }

    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("BFGS");
        Verbose->Add("Iteration Fun");
    }

    int iter = 1;
    int performed = 0;  // the iterations begun
    TMinStop stop = msIterationLimit;
    const auto finish = [&](TMinStop Stop) {
        std::copy(x, x + n, Pars.begin());
        detail::Report(Outcome, Stop, performed, calls.Count(), FMin);
        return iter;
    };
    if (!finiteStart || !AllFinite(gT->Values(), n)) return finish(msNonFinite);
    if (ZeroGradient(gT->Values(), n)) return finish(msConvergedGradient);
    // True while d is the steepest descent: a failed step along it leaves nothing to try. And
    // true while InvHess is the unscaled identity.
    bool steepestDirection = true;
    bool identity = true;
    int shorter = 0;  // the searches along a shortened steepest descent so far
    for (;;) {
        ++performed;
        if (Verbose != nullptr) Verbose->Add(ProgressLine(iter, FMin, decimals));

        // No coordinate may move by more than ReachFactor times its size in one search.
        double relative = 0;
        for (int i = 0; i < n; ++i) relative = std::max(relative, std::fabs(d[i]) / sc[i]);
        if (relative > ReachFactor)
            for (int i = 0; i < n; ++i) d[i] *= ReachFactor / relative;

        std::copy(x, x + n, xOld);
        double lambda = 0;
        const double fNew = calls.LineSearch(ext, lambda);
        bool taken = fNew < FMin;
        if (taken) {
            for (int i = 0; i < n; ++i) {
                d[i] *= lambda;
                x[i] += d[i];
            }
            taken = !SamePoint(xOld, x, n);
        }
        if (!taken) {
            // The line search found nothing lower: the quasi-Newton direction is spent. Try the
            // steepest descent (InvHess kept: the next update builds on it); a failure along
            // that is the end.
            std::copy(xOld, xOld + n, x);
            if (!steepestDirection) {
                steepest();
                steepestDirection = true;
                shorter = 0;
            } else if (shorter < ShorterSearches) {
                // Brent's search may settle in another valley along a long line: search a
                // thousandth of it, down to where a step changes nothing.
                for (int i = 0; i < n; ++i) d[i] *= 1e-3;
                ++shorter;
            } else {
                stop = msNoProgress;
                break;
            }
        } else {
            if (RelativeStepPassed(xOld, x, n, Tol)) {
                FMin = fNew;
                stop = msConvergedStep;
                break;
            }
            // Evaluated once more at the point itself: a gradient procedure may rely on the
            // objective's latest call being at its point.
            (void)calls.At(Span(*xT), ext);
            FMin = fNew;
            std::copy(gT->Values(), gT->Values() + n, gOld);
            GradProc(Fun, Span(*xT), Consts, ObjConst, *gT);
            KeepLength(*gT, n);
            const double* g = gT->Values();
            if (!AllFinite(g, n)) {
                // No direction can be built from it; the point reached stays the result.
                stop = msNonFinite;
                break;
            }
            if (ZeroGradient(g, n)) {
                stop = msConvergedGradient;
                break;
            }
            for (int i = 0; i < n; ++i) dg[i] = g[i] - gOld[i];
            shorter = 0;
            const double fac = Dot(dg, d, n);
            if (fac == 0) {
                // The gradient did not change along the step: nothing to learn the curvature from.
                stop = msNoProgress;
                break;
            }
            if (!(fac > 0)) {
                // No positive curvature along the step: an update would lose the positive
                // definiteness that keeps the next direction downhill.
                InvHess.Eye(n, n, false);
                steepest();
                steepestDirection = identity = true;
            } else {
                if (identity) {
                    // The first update starts from the identity in the relative coordinates,
                    // diag(sc²), scaled to the curvature just seen, so the first quasi-Newton step
                    // has the objective's units.
                    double yy = 0;
                    for (int i = 0; i < n; ++i) yy += (dg[i] * sc[i]) * (dg[i] * sc[i]);
                    const double scale = fac / yy;
                    if (std::isfinite(scale) && scale > 0)
                        for (int i = 0; i < n; ++i) InvHess.Values(i)[i] = scale * sc[i] * sc[i];
                }
                MulMatVec(InvHess, dg, hdg, n);
                const double fae = Dot(dg, hdg, n);
                if (fae > 0 && std::isfinite(fae) && std::isfinite(fac)) {
                    for (int i = 0; i < n; ++i) u[i] = d[i] / fac - hdg[i] / fae;
                    for (int i = 0; i < n; ++i) {
                        double* row = InvHess.Values(i);
                        for (int j = 0; j < n; ++j)
                            row[j] += d[i] * d[j] / fac - hdg[i] * hdg[j] / fae + fae * u[i] * u[j];
                    }
                }
                MulMatVec(InvHess, g, d, n);
                for (int i = 0; i < n; ++i) d[i] = -d[i];
                steepestDirection = identity = false;
            }
        }

        // iter + 1 > MaxIter, written so that MaxIter = INT_MAX cannot overflow the counter.
        if (iter >= MaxIter) {
            iter = PastLimit(iter);
            break;
        }
        ++iter;
    }
    return finish(stop);
}

int Marquardt(const TObjectiveFunction& Fun, const TGradHessProcedure& GradHessProc, std::span<double> Pars,
              std::span<const double> Consts, TObjConstArray ObjConst, double& FMin, TMtx& VarCovar, int MaxIter,
              double Tol, double Lambda, TStrings* Verbose, TMinOutcome* Outcome) {
    const int n = static_cast<int>(Pars.size());
    TVecTemp xT, xOldT, gT, sT, tT;
    TMtxTemp hT, hDampedT;
    for (TVec* v : {xT.get(), xOldT.get(), gT.get(), sT.get(), tT.get()}) v->Size(n, false);
    TMtx& h = *hT;
    TMtx& hDamped = *hDampedT;
    h.Size(n, n, false);
    hDamped.Size(n, n, false);
    VarCovar.Size(n, n, false);  // once here, so the copies in the loop never reallocate
    std::copy(Pars.begin(), Pars.end(), xT->Values());
    TCountedObjective calls(Fun, Consts, MaxIter, Tol);
    const std::vector<const void*> extended = ExtendObjConst(ObjConst, Fun, *xT, *sT, *tT);
    const TObjConstArray ext(extended);

    double* x = xT->Values();
    double* xOld = xOldT->Values();
    double* s = sT->Values();
    double lambda = Lambda;

    int iter = 1;
    int performed = 0;  // the iterations begun
    const auto finish = [&](TMinStop Stop) {
        std::copy(x, x + n, Pars.begin());
        detail::Report(Outcome, Stop, performed, calls.Count(), FMin);
        return iter;
    };

    FMin = calls.At(Span(*xT), ext);
    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("Marquardt");
        Verbose->Add("Iteration Fun                Lambda");
    }
    if (!std::isfinite(FMin)) return finish(msNonFinite);

    // VarCovar := inverse of hDamped; s := VarCovar·g.
    const auto newtonStep = [&](const double* G) {
        VarCovar.Copy(hDamped);
        VarCovar.Inv(mtGeneral);
        MulMatVec(VarCovar, G, s, n);
    };

    bool converged = false;
    bool done = false;
    TMinStop stop = msIterationLimit;
    TMinStop convergedOn = msConvergedStep;
    do {
        ++performed;
        if (Verbose != nullptr)
            Verbose->Add(ProgressLine(iter, FMin, decimals) + "  " + detail::FormatFixedPrecision1(lambda, decimals));

        std::copy(x, x + n, xOld);
        h.Size(n, n, false);
        GradHessProc(Fun, Span(*xT), Consts, ext, *gT, h);
        KeepLength(*gT, n);
        if (h.Rows() != n || h.Cols() != n || h.Complex()) h.Size(n, n, false);
        hDamped.Copy(h);
        double* g = gT->Values();
        for (int i = 0; i < n; ++i) g[i] = -g[i];
        bool finiteDerivatives = AllFinite(g, n);
        for (int i = 0; i < n && finiteDerivatives; ++i) finiteDerivatives = AllFinite(h.Values(i), n);

        if (!finiteDerivatives) {
            // No step can be built from them; the point reached stays the result.
            done = true;
            stop = msNonFinite;
        } else if (converged) {
            // The undamped Newton step, kept only where it lowers the objective.
            newtonStep(g);
            for (int i = 0; i < n; ++i) x[i] = xOld[i] + s[i];
            const double fNewton = calls.At(Span(*xT), ext);
            if (fNewton < FMin)
                FMin = fNewton;
            else
                std::copy(xOld, xOld + n, x);
            done = true;
            stop = convergedOn;
        } else if (ZeroGradient(g, n)) {
            done = true;
            stop = msConvergedGradient;
        } else {
            double fNew = FMin;
            bool taken = false;
            int trials = 0;
            do {
                for (int i = 0; i < n; ++i) hDamped.Values(i)[i] = (1 + lambda) * h.Values(i)[i];
                newtonStep(g);
                std::copy(xOld, xOld + n, x);
                double step = 0;
                fNew = calls.LineSearch(ext, step);
                for (int i = 0; i < n; ++i) {
                    s[i] *= step;
                    x[i] = xOld[i] + s[i];
                }
                // Only a lower value is a step: a trial that raises the objective (or is not
                // finite) is damped further, and the point stays.
                taken = fNew < FMin && !SamePoint(xOld, x, n);
                ++trials;
                if (taken || !(lambda > 0)) break;  // a λ that cannot grow would repeat this trial
                lambda *= 10;
            } while (!(lambda > 1000) && trials < MaxDampingTrials);
            if (!taken) {
                std::copy(xOld, xOld + n, x);
                done = true;
                stop = msNoProgress;
            } else {
                if (RelativeStepPassed(xOld, x, n, Tol)) {
                    converged = true;
                    convergedOn = msConvergedStep;
                } else if (FMin - fNew <= Tol * fNew) {
                    converged = true;
                    convergedOn = msConvergedObjective;
                }
                lambda *= 0.1;
                FMin = fNew;
            }
        }
        // iter + 1 > MaxIter, written so that MaxIter = INT_MAX cannot overflow the counter.
        if (iter >= MaxIter) {
            if (!done) stop = msIterationLimit;
            iter = PastLimit(iter);
            break;
        }
        ++iter;
    } while (!done);

    return finish(stop);
}

}  // namespace Tesmora

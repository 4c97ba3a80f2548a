// Gradient minimizers: BFGS quasi-Newton and Levenberg–Marquardt, both with a Brent line search.
//
// BFGS: C. G. Broyden, R. Fletcher, D. Goldfarb and D. F. Shanno (1970); the inverse-Hessian
// update in the form of Press et al., "Numerical Recipes", section 10.7 (dfpmin):
//   H += d·dᵀ/(dg·d) − (H·dg)(H·dg)ᵀ/(dg·H·dg) + (dg·H·dg)·u·uᵀ,  u = d/(dg·d) − H·dg/(dg·H·dg),
// starting from the identity. Each direction is scaled to a largest component of at most 1 and
// searched on λ ∈ [0, 1] with MinBrent.
// Marquardt: K. Levenberg (1944), D. W. Marquardt, SIAM J. Appl. Math. 11 (1963): the diagonal of
// the caller's Hessian (approximation) is scaled by 1 + λ, the damped Newton step is searched on
// [0, 1] with MinBrent, λ is raised tenfold while the step fails to decrease the objective by
// more than Tol·FMin (at most to 1000; a λ <= 0 or NaN, which cannot grow, gets one trial) and
// lowered tenfold after each iteration. Once a step passes the relative step test, one undamped
// Newton step ends the iteration and leaves the inverse Hessian at the solution in VarCovar.
//
// Both stop when every coordinate moved by less than Tol relative to its old value (Tol absolute
// for a zero coordinate), and at once when the objective at their current point is not finite
// (at the start, or at the point a step has just reached): no gradient or damped Hessian built
// from a NaN or an infinity can lead anywhere, and every further iteration would be wasted work
// (with a large MaxIter, a practically endless one). FMin then holds that value and Pars that
// point, which is how the caller learns of it. A non-finite value at a trial point of a line
// search or of Marquardt's damping is no reason to stop: the search moves on to better points.
// Weak regions: BFGS keeps no positive-definiteness safeguard beyond
// stopping when a curvature product is exactly zero; a singular damped Hessian is not raised by
// the inversion (its status says so) and yields non-finite steps, which end in the iteration limit.
// No allocation happens inside the loops for up to 1024 parameters (32 for Marquardt's
// matrices), progress lines aside; the inversion's own workspace is its business.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Optimization.h"
#include "Strings.h"
#include "detail/Progress.h"

namespace Tesmora {

std::atomic<double> GradEPS{DefaultGradEPS};

namespace {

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
// a zero coordinate). NaN moves fail the test.
bool RelativeStepPassed(const double* XOld, const double* X, int N, double Tol) {
    for (int i = 0; i < N; ++i) {
        const double limit = XOld[i] != 0 ? Tol * std::fabs(XOld[i]) : Tol;
        if (!(std::fabs(X[i] - XOld[i]) < limit)) return false;
    }
    return true;
}

std::span<const double> Span(const TVec& V) { return V.RealSpan(); }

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
         TStrings* Verbose) {
    const int n = static_cast<int>(Pars.size());
    TVecTemp xT, dT, tT, xOldT;
    TVecTemp gT, gOldT, dgT, hdgT;
    TVecTemp uT;
    for (TVec* v : {xT.get(), dT.get(), tT.get(), xOldT.get(), gT.get(), gOldT.get(), dgT.get(), hdgT.get(), uT.get()})
        v->Size(n, false);
    std::copy(Pars.begin(), Pars.end(), xT->Values());
    InvHess.Eye(n, n, false);
    const std::vector<const void*> extended = ExtendObjConst(ObjConst, Fun, *xT, *dT, *tT);
    const TObjConstArray ext(extended);

    double* x = xT->Values();
    double* d = dT->Values();
    double* xOld = xOldT->Values();
    double* gOld = gOldT->Values();
    double* dg = dgT->Values();
    double* hdg = hdgT->Values();
    double* u = uT->Values();

    FMin = Fun(Span(*xT), Consts, ext);
    const bool finiteStart = std::isfinite(FMin);
    if (finiteStart) {
        GradProc(Fun, Span(*xT), Consts, ext, *gT);
        KeepLength(*gT, n);
        for (int i = 0; i < n; ++i) d[i] = -gT->Values()[i];
    }

    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("BFGS");
        Verbose->Add("Iteration Fun");
    }

    int iter = 1;
    if (!finiteStart) {
        std::copy(x, x + n, Pars.begin());
        return iter;
    }
    for (;;) {
        if (Verbose != nullptr) Verbose->Add(ProgressLine(iter, FMin, decimals));

        double dmax = 0;
        for (int i = 0; i < n; ++i) dmax = std::max(dmax, std::fabs(d[i]));
        if (dmax > 1)
            for (int i = 0; i < n; ++i) d[i] /= dmax;

        std::copy(x, x + n, xOld);
        double lambda = 0;
        MinBrent(LineObjectiveFunction(), 0, 1, Consts, ext, lambda, MaxIter, Tol, nullptr);
        FMin = LineObjectiveAt(lambda, Consts, ext);
        for (int i = 0; i < n; ++i) {
            d[i] *= lambda;
            x[i] += d[i];
        }
        if (!std::isfinite(FMin) || RelativeStepPassed(xOld, x, n, Tol)) break;

        FMin = Fun(Span(*xT), Consts, ext);
        if (!std::isfinite(FMin)) break;
        std::copy(gT->Values(), gT->Values() + n, gOld);
        GradProc(Fun, Span(*xT), Consts, ObjConst, *gT);
        KeepLength(*gT, n);
        const double* g = gT->Values();
        for (int i = 0; i < n; ++i) dg[i] = g[i] - gOld[i];
        MulMatVec(InvHess, dg, hdg, n);

        const double fac = Dot(dg, d, n);
        const double fae = Dot(dg, hdg, n);
        if (fac == 0 || fae == 0) break;
        for (int i = 0; i < n; ++i) u[i] = d[i] / fac - hdg[i] / fae;
        for (int i = 0; i < n; ++i) {
            double* row = InvHess.Values(i);
            for (int j = 0; j < n; ++j) row[j] += d[i] * d[j] / fac - hdg[i] * hdg[j] / fae + fae * u[i] * u[j];
        }
        MulMatVec(InvHess, g, d, n);
        for (int i = 0; i < n; ++i) d[i] = -d[i];

        // iter + 1 > MaxIter, written so that MaxIter = INT_MAX cannot overflow the counter.
        if (iter >= MaxIter) {
            iter = PastLimit(iter);
            break;
        }
        ++iter;
    }
    std::copy(x, x + n, Pars.begin());
    return iter;
}

int Marquardt(const TObjectiveFunction& Fun, const TGradHessProcedure& GradHessProc, std::span<double> Pars,
              std::span<const double> Consts, TObjConstArray ObjConst, double& FMin, TMtx& VarCovar, int MaxIter,
              double Tol, double Lambda, TStrings* Verbose) {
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
    const std::vector<const void*> extended = ExtendObjConst(ObjConst, Fun, *xT, *sT, *tT);
    const TObjConstArray ext(extended);

    double* x = xT->Values();
    double* xOld = xOldT->Values();
    double* s = sT->Values();
    double lambda = Lambda;

    FMin = Fun(Span(*xT), Consts, ext);
    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("Marquardt");
        Verbose->Add("Iteration Fun                Lambda");
    }
    if (!std::isfinite(FMin)) {
        std::copy(x, x + n, Pars.begin());
        return 1;
    }

    // VarCovar := inverse of hDamped; s := VarCovar·g.
    const auto newtonStep = [&](const double* G) {
        VarCovar.Copy(hDamped);
        VarCovar.Inv(mtGeneral);
        MulMatVec(VarCovar, G, s, n);
    };

    int iter = 1;
    bool converged = false;
    bool done = false;
    do {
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

        if (converged) {
            newtonStep(g);
            for (int i = 0; i < n; ++i) x[i] = xOld[i] + s[i];
            done = true;
        } else {
            double fNew = FMin;
            bool accepted = false;
            int trials = 0;
            do {
                for (int i = 0; i < n; ++i) hDamped.Values(i)[i] = (1 + lambda) * h.Values(i)[i];
                newtonStep(g);
                std::copy(xOld, xOld + n, x);
                double step = 0;
                MinBrent(LineObjectiveFunction(), 0, 1, Consts, ext, step, MaxIter, Tol, nullptr);
                fNew = LineObjectiveAt(step, Consts, ext);
                for (int i = 0; i < n; ++i) {
                    s[i] *= step;
                    x[i] = xOld[i] + s[i];
                }
                accepted = fNew - FMin < Tol * FMin;
                ++trials;
                if (accepted || !(lambda > 0)) break;  // a λ that cannot grow would repeat this trial
                lambda *= 10;
            } while (!(lambda > 1000) && trials < MaxDampingTrials);
            converged = RelativeStepPassed(xOld, x, n, Tol);
            lambda *= 0.1;
            FMin = fNew;
            done = !std::isfinite(FMin);
        }
        // iter + 1 > MaxIter, written so that MaxIter = INT_MAX cannot overflow the counter.
        if (iter >= MaxIter) {
            iter = PastLimit(iter);
            break;
        }
        ++iter;
    } while (!done);

    std::copy(x, x + n, Pars.begin());
    return iter;
}

}  // namespace Tesmora

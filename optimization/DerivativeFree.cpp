// Derivative-free minimization: the Nelder–Mead simplex and Brent's one-dimensional method.
//
// Simplex: J. A. Nelder and R. Mead, "A simplex method for function minimization", Computer
// Journal 7 (1965), in the variant with expansion to three times the reflection step, a single
// contraction towards the centroid and a shrink towards the best vertex. The initial simplex
// moves each coordinate in turn by 5 % (0.0025 for a zero coordinate). The size test compares
// each coordinate difference between the best and the worst vertex with Tol times the best
// vertex's coordinate (Tol itself for a zero coordinate), so the stop does not depend on the
// coefficients' units. Tol = 0 (or any Tol the rounding cannot reach) stops once 10·(n + 1)
// passes have neither lowered the best value nor narrowed the simplex: the vertices then differ
// in the last bits only, and further passes shuffle them. The ranking puts a NaN vertex last, so
// the best vertex is never worse than the start. The point returned is the best vertex as ranked
// at the start of the last pass; a better point found during that pass is not returned.
//
// MinBrent: R. P. Brent, "Algorithms for Minimization without Derivatives" (1973), chapter 5,
// procedure localmin: golden-section steps, parabolic interpolation through the three best
// points when it promises a step smaller than half the step before last, and never two
// evaluations closer than tol1 = sqrt(eps)·|x| + Tol/3.
//
// MinBrent treats non-finite values as the processor orders them (every comparison with NaN is
// false), and the iteration limits bound the work; when the best value it holds is NaN it
// reports X = NaN. No allocation happens inside the loops (progress lines aside).
#include <algorithm>
#include <climits>
#include <cmath>

#include <tesmora/Optimization.h>
#include <tesmora/Strings.h>
#include "detail/Progress.h"

namespace Tesmora {

namespace {

// Returns the objective at a row of the vertex matrix.
inline double Evaluate(const TObjectiveFunction& Fun, const double* Point, std::size_t N, std::span<const double> Consts,
                       TObjConstArray ObjConst) {
    return Fun(std::span<const double>(Point, N), Consts, ObjConst);
}

}  // namespace

// A below B, a NaN ranking above everything.
inline bool Lower(double A, double B) { return A < B || (std::isnan(B) && !std::isnan(A)); }

int Simplex(const TObjectiveFunction& Fun, std::span<double> Pars, std::span<const double> Consts,
            TObjConstArray ObjConst, double& FMin, int MaxIter, double Tol, TStrings* Verbose, TMinOutcome* Outcome) {
    const int n = static_cast<int>(Pars.size());
    const std::size_t un = Pars.size();
    TMtxTemp simplex;
    TVecTemp values, centroid, reflected, trial;
    TMtx& p = *simplex;
    p.Size(n + 1, n, false);
    values->Size(n + 1, false);
    centroid->Size(n, false);
    reflected->Size(n, false);
    trial->Size(n, false);
    double* y = values->Values();
    double* pbar = centroid->Values();
    double* xr = reflected->Values();
    double* xt = trial->Values();

    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("Simplex");
        Verbose->Add("Iteration Fun");
    }

    for (int i = 0; i <= n; ++i) std::copy(Pars.begin(), Pars.end(), p.Values(i));
    for (int i = 0; i < n; ++i) {
        double& v = p.Values(i)[i];
        v = v != 0 ? v * 1.05 : 0.0025;
    }
    long long evaluations = 0;
    const auto evaluate = [&](const double* Point) {
        ++evaluations;
        return Evaluate(Fun, Point, un, Consts, ObjConst);
    };
    for (int i = 0; i <= n; ++i) y[i] = evaluate(p.Values(i));

    const auto replace = [&](int Row, const double* X, double Y) {
        std::copy(X, X + n, p.Values(Row));
        y[Row] = Y;
    };

    double best = 1.797693134862315e308;
    int iter = 1;
    int lo = 0;
    TMinStop stop = msIterationLimit;
    // Progress: the lowest best value and the narrowest relative size so far, and the passes
    // since either last improved.
    double lowest = INF, narrowest = INF;
    int stalled = 0;
    const int stallLimit = 10 * (n + 1);
    for (;;) {
        lo = 0;
        int hi = 0;
        for (int i = 1; i <= n; ++i) {
            if (Lower(y[i], y[lo]))
                lo = i;
            else if (Lower(y[hi], y[i]))
                hi = i;
        }
        best = std::min(best, y[lo]);
        if (Verbose != nullptr) Verbose->Add(detail::ProgressCounter(iter) + detail::FormatFixedPrecision1(best, decimals));

        for (int k = 0; k < n; ++k) {
            double sum = 0;
            for (int j = 0; j <= n; ++j)
                if (j != hi) sum += p.Values(j)[k];
            pbar[k] = sum / n;
        }
        const double* worst = p.Values(hi);
        for (int k = 0; k < n; ++k) xr[k] = (pbar[k] - worst[k]) + pbar[k];
        const double yr = evaluate(xr);

        if (Lower(yr, y[lo])) {
            for (int k = 0; k < n; ++k) xt[k] = 3 * xr[k] - 2 * pbar[k];
            const double ye = evaluate(xt);
            if (Lower(ye, y[lo]))
                replace(hi, xt, ye);
            else
                replace(hi, xr, yr);
        } else {
            bool belowSecondWorst = false;
            for (int i = 0; i <= n; ++i)
                if (i != hi && Lower(yr, y[i])) belowSecondWorst = true;
            if (belowSecondWorst) {
                replace(hi, xr, yr);
            } else {
                if (!Lower(y[hi], yr)) replace(hi, xr, yr);
                const double* h = p.Values(hi);
                for (int k = 0; k < n; ++k) xt[k] = (h[k] + pbar[k]) * 0.5;
                const double yc = evaluate(xt);
                if (!Lower(y[hi], yc)) {
                    replace(hi, xt, yc);
                } else {
                    const double* b = p.Values(lo);
                    for (int j = 0; j <= n; ++j) {
                        if (j == lo) continue;
                        double* row = p.Values(j);
                        for (int k = 0; k < n; ++k) row[k] = (row[k] + b[k]) * 0.5;
                        y[j] = evaluate(row);
                    }
                }
            }
        }

        // The size relative to the best vertex's coordinates (absolute where one is zero);
        // converged when no coordinate differs by Tol or more of its own size.
        const double* a = p.Values(hi);
        const double* b = p.Values(lo);
        bool small = true;
        double size = 0;
        for (int k = 0; k < n; ++k) {
            const double scale = b[k] != 0 ? std::fabs(b[k]) : 1.0;
            const double spread = std::fabs(a[k] - b[k]);
            size = std::max(size, spread / scale);
            if (!(spread < Tol * scale)) small = false;
        }
        if (Lower(y[lo], lowest) || size < narrowest) stalled = 0;
        else ++stalled;
        if (Lower(y[lo], lowest)) lowest = y[lo];
        narrowest = std::min(narrowest, size);
        // iter + 1 > MaxIter, written so that MaxIter = INT_MAX cannot overflow the counter
        // (which then stays at INT_MAX).
        if (iter >= MaxIter) {
            iter = iter < INT_MAX ? iter + 1 : INT_MAX;
            break;
        }
        ++iter;
        if (small && n > 0) {
            stop = msConvergedStep;
            break;
        }
        if (stalled >= stallLimit || n == 0) {
            stop = n == 0 ? msConvergedStep : msNoProgress;
            break;
        }
    }

    std::copy(p.Values(lo), p.Values(lo) + n, Pars.begin());
    FMin = y[lo];
    detail::Report(Outcome, std::isfinite(FMin) ? stop : msNonFinite, iter - 1, evaluations, FMin);
    return iter;
}

int MinBrent(const TObjectiveFunction& Fun, double Ax, double Bx, std::span<const double> Consts,
             TObjConstArray ObjConst, double& X, int MaxIter, double Tol, TStrings* Verbose) {
    const double c = (3.0 - std::sqrt(5.0)) / 2.0;
    constexpr double sqrtEps = 1.4901161193847656e-8;
    double a = Ax;
    double b = Bx;
    if (b < a) std::swap(a, b);
    if (MaxIter <= 0) return 0;

    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("MinBrent");
        Verbose->Add("Iteration x");
    }

    double point[1];
    const auto f = [&](double At) {
        point[0] = At;
        return Fun(std::span<const double>(point, 1), Consts, ObjConst);
    };
    // Sign of V, zero counting as positive.
    const auto sign = [](double Magnitude, double V) { return V >= 0 ? Magnitude : -Magnitude; };

    double xf = a + c * (b - a);
    double v = xf;
    double w = xf;
    double e = 0;
    double delta = 0;
    double fx = f(xf);
    double fv = fx;
    double fw = fx;
    double xm = (a + b) / 2;
    double tol1 = sqrtEps * std::fabs(xf) + Tol / 3;
    double tol2 = 2 * tol1;
    int i = 0;
    while (std::fabs(xf - xm) > tol2 - (b - a) / 2 && i < MaxIter) {
        if (Verbose != nullptr) Verbose->Add(detail::ProgressCounter(i + 1) + detail::FormatFixedPrecision1(xf, decimals));
        ++i;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            golden = false;
            double r = (xf - w) * (fx - fv);
            double q = (xf - v) * (fx - fw);
            double pp = (xf - v) * q - (xf - w) * r;
            q = 2 * (q - r);
            if (q > 0) pp = -pp;
            q = std::fabs(q);
            r = e;
            e = delta;
            if (std::fabs(pp) < std::fabs(q * r / 2) && pp > q * (a - xf) && pp < q * (b - xf)) {
                delta = pp / q;
                const double u = xf + delta;
                if (u - a < tol2 || b - u < tol2) delta = sign(tol1, xm - xf);
            } else {
                golden = true;
            }
        }
        if (golden) {
            e = xf >= xm ? a - xf : b - xf;
            delta = c * e;
        }
        const double u = std::fabs(delta) >= tol1 ? xf + delta : xf + sign(tol1, delta);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= xf)
                a = xf;
            else
                b = xf;
            v = w;
            fv = fw;
            w = xf;
            fw = fx;
            xf = u;
            fx = fu;
        } else {
            if (u < xf)
                a = u;
            else
                b = u;
            if (fu <= fw || w == xf) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == xf || v == w) {
                v = u;
                fv = fu;
            }
        }
        xm = (a + b) / 2;
        tol1 = sqrtEps * std::fabs(xf) + Tol / 3;
        tol2 = 2 * tol1;
    }
    // Every value NaN: there is no minimum, and the last abscissa tried must not pass for one.
    X = std::isnan(fx) ? NAN : xf;
    return i;
}

}  // namespace Tesmora

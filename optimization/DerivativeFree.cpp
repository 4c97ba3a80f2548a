// Derivative-free minimization: the Nelder–Mead simplex and Brent's one-dimensional method.
//
// Simplex: J. A. Nelder and R. Mead, "A simplex method for function minimization", Computer
// Journal 7 (1965), in the variant with expansion to three times the reflection step, a single
// contraction towards the centroid and a shrink towards the best vertex. The initial simplex
// moves each coordinate in turn by 5 % (0.0025 for a zero coordinate). The size test is the
// largest coordinate difference between the best and the worst vertex, absolute, so Tol is in
// parameter units. The point returned is the best vertex as ranked at the start of the last
// pass; a better point found during that pass is not returned.
//
// MinBrent: R. P. Brent, "Algorithms for Minimization without Derivatives" (1973), chapter 5,
// procedure localmin: golden-section steps, parabolic interpolation through the three best
// points when it promises a step smaller than half the step before last, and never two
// evaluations closer than tol1 = sqrt(eps)·|x| + Tol/3.
//
// Neither routine treats non-finite values specially: they take part in the comparisons as the
// processor orders them (every comparison with NaN is false), and the iteration limits bound the
// work. No allocation happens inside the loops (progress lines aside).
#include <algorithm>
#include <climits>
#include <cmath>

#include "Optimization.h"
#include "Strings.h"
#include "detail/Progress.h"

namespace Tesmora {

namespace {

// Returns the objective at a row of the vertex matrix.
inline double Evaluate(const TObjectiveFunction& Fun, const double* Point, std::size_t N, std::span<const double> Consts,
                       TObjConstArray ObjConst) {
    return Fun(std::span<const double>(Point, N), Consts, ObjConst);
}

}  // namespace

int Simplex(const TObjectiveFunction& Fun, std::span<double> Pars, std::span<const double> Consts,
            TObjConstArray ObjConst, double& FMin, int MaxIter, double Tol, TStrings* Verbose) {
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
    for (int i = 0; i <= n; ++i) y[i] = Evaluate(Fun, p.Values(i), un, Consts, ObjConst);

    const auto replace = [&](int Row, const double* X, double Y) {
        std::copy(X, X + n, p.Values(Row));
        y[Row] = Y;
    };

    double best = 1.797693134862315e308;
    int iter = 1;
    int lo = 0;
    double size = 0;
    do {
        lo = 0;
        int hi = 0;
        for (int i = 1; i <= n; ++i) {
            if (y[i] < y[lo])
                lo = i;
            else if (y[i] > y[hi])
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
        const double yr = Evaluate(Fun, xr, un, Consts, ObjConst);

        if (yr < y[lo]) {
            for (int k = 0; k < n; ++k) xt[k] = 3 * xr[k] - 2 * pbar[k];
            const double ye = Evaluate(Fun, xt, un, Consts, ObjConst);
            if (ye < y[lo])
                replace(hi, xt, ye);
            else
                replace(hi, xr, yr);
        } else {
            bool belowSecondWorst = false;
            for (int i = 0; i <= n; ++i)
                if (i != hi && y[i] > yr) belowSecondWorst = true;
            if (belowSecondWorst) {
                replace(hi, xr, yr);
            } else {
                if (yr <= y[hi]) replace(hi, xr, yr);
                const double* h = p.Values(hi);
                for (int k = 0; k < n; ++k) xt[k] = (h[k] + pbar[k]) * 0.5;
                const double yc = Evaluate(Fun, xt, un, Consts, ObjConst);
                if (yc <= y[hi]) {
                    replace(hi, xt, yc);
                } else {
                    const double* b = p.Values(lo);
                    for (int j = 0; j <= n; ++j) {
                        if (j == lo) continue;
                        double* row = p.Values(j);
                        for (int k = 0; k < n; ++k) row[k] = (row[k] + b[k]) * 0.5;
                        y[j] = Evaluate(Fun, row, un, Consts, ObjConst);
                    }
                }
            }
        }

        size = 0;
        const double* a = p.Values(hi);
        const double* b = p.Values(lo);
        for (int k = 0; k < n; ++k) size = std::max(size, std::fabs(a[k] - b[k]));
        // iter + 1 > MaxIter, written so that MaxIter = INT_MAX cannot overflow the counter
        // (which then stays at INT_MAX).
        if (iter >= MaxIter) {
            iter = iter < INT_MAX ? iter + 1 : INT_MAX;
            break;
        }
        ++iter;
    } while (size >= Tol);

    std::copy(p.Values(lo), p.Values(lo) + n, Pars.begin());
    FMin = y[lo];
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
    X = xf;
    return i;
}

}  // namespace Tesmora

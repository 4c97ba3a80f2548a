// Root finding for the quantile functions.
//
// Continuous quantiles: SolveIncreasing finds the root of a residual r(t) that increases with t,
// by Halley's method (Newton where no curvature is supplied) safeguarded with a bracket: every
// evaluation narrows [Low, High] by the sign of r, and a step that leaves the bracket (or cannot
// be formed because a tail probability underflowed) is replaced by bisection. The callers choose
// t and r so that Newton converges on its own almost everywhere: t = ln x (gamma) or
// t = ln(x/(1−x)) (beta), and r = ln F − ln p on the lower side or ln(1−p) − ln(1−F) on the
// upper side. In these variables the densities are log-concave for every shape, hence so are F
// and 1−F, and Newton on a concave monotone function converges from any start. Working with
// logarithms of the tail probabilities keeps quantiles of p = 1e-300 as accurate as those of
// p = 0.5.
//
// Halley's step t − (r/r')/(1 − r·r''/(2r'²)) needs r'', which the callers form from the same
// quantities as r' (the log-derivative of the density is a ratio of the shapes and the point):
// it converges cubically, so from a good start (Wilson–Hilferty, AS 109) two or three CDF
// evaluations suffice. The correction factor is used only while it lies within [½, 2], otherwise
// the step is Newton's.
//
// Stopping: once a step is below 1e-8 (Newton) or 1e-6 (Halley) relative to max(1, |t|), and
// also relative to the residual's own scale of change |r'/r''| (a narrow distribution changes
// over much less than |t|), the iteration is in its quadratic (cubic) range, so one further step
// reaches the rounding level;
// that step is the last. A Halley step whose cube (scaled by the squared relative curvature) is
// below 1e-17·max(1, |t|) leaves an error under the rounding level and is returned at once. A step at the rounding level of t (or at the caller's Resolution, the step below which the quantile no longer moves) ends the search at once. The search
// gives up with "Failed to converge!" after 100 evaluations, the unit's limit for its Newton
// inversions.
#pragma once

#include <algorithm>
#include <cmath>

#include <tesmora/Math387.h>

namespace Tesmora::detail {

struct TResidual {
    double Value;  // r(t)
    double Slope;  // dr/dt (> 0 where it can be formed)
    double Curvature = NAN;  // d²r/dt²; NaN for a Newton step
};

inline constexpr int NewtonIterationLimit = 100;

// F quantile with real-valued degrees of freedom (NaN unless both are positive; INF at p = 1;
// 0 for p outside (0, 1]). Defined with the scalar functions, used by the vector FCDFInv.
double FQuantileReal(double p, double Nu1, double Nu2);

// Resolution: the smallest change of t that moves the quantile (0: the rounding of t decides), for
// a variable whose quantile rounds more coarsely than t itself.
template <class TEval>
double SolveIncreasing(TEval Eval, double Start, double Low, double High, double Resolution = 0.0) {
    double t = Start < Low ? Low : (Start > High ? High : Start);
    bool finishing = false;
    for (int iteration = 0; iteration < NewtonIterationLimit; ++iteration) {
        const TResidual res = Eval(t);
        if (std::isnan(res.Value)) return NAN;
        if (res.Value == 0) return t;
        if (res.Value < 0)
            Low = t;
        else
            High = t;
        const double scale = std::fabs(t) > 1.0 ? std::fabs(t) : 1.0;
        const double newtonStep = res.Value / res.Slope;
        double next = t - newtonStep;
        bool halley = false;
        if (std::isfinite(res.Curvature)) {
            const double factor = 1.0 - 0.5 * newtonStep * res.Curvature / res.Slope;
            if (factor >= 0.5 && factor <= 2.0) {
                next = t - newtonStep / factor;
                halley = true;
            }
        }
        const double resolution = std::max(4.0 * EPS * scale, Resolution);
        // A Newton step at the resolution is the root (it may round onto the bracket's end,
        // which would otherwise send the search to bisection).
        if (std::isfinite(next) && res.Slope > 0 && std::fabs(next - t) <= resolution) return next;
        const bool newton = std::isfinite(next) && res.Slope > 0 && next > Low && next < High;
        if (!newton) next = 0.5 * (Low + High);
        const double step = next - t;
        if (std::fabs(step) <= resolution || High - Low <= resolution) return next;
        if (finishing && newton) return next;
        if (halley && newton) {
            // Halley leaves an error of about |step|³·(r''/r')²/4 (plus a third-derivative term
            // of the same order): below the rounding level of t the step is the last one.
            const double c = res.Curvature / res.Slope;
            if (step * step * std::fabs(step) * (1.0 + c * c) <= 1e-17 * scale) return next;
        }
        // The step's relative size is measured against the residual's own scale of change as
        // well: for a narrow distribution (a gamma of shape 1e12 is 1e-6 wide in ln x) a step far
        // below 1e-8·|t| can still be many widths from quadratic convergence.
        const double curvature = std::isfinite(res.Curvature) ? std::fabs(res.Curvature / res.Slope) : 0.0;
        finishing = newton && std::fabs(step) * std::max(1.0, curvature * scale) < (halley ? 1e-6 : 1e-8) * scale;
        t = next;
    }
    ERaise("Failed to converge!");
}

}  // namespace Tesmora::detail

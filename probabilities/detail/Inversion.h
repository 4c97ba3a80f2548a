// Root finding for the quantile functions.
//
// Continuous quantiles: SolveIncreasing finds the root of a residual r(t) that increases with t,
// by Newton's method safeguarded with a bracket: every evaluation narrows [Low, High] by the sign
// of r, and a Newton step that leaves the bracket (or cannot be formed because a tail
// probability underflowed) is replaced by bisection. The callers choose t and r so that Newton
// converges on its own almost everywhere: t = ln x (gamma) or t = ln(x/(1−x)) (beta), and
// r = ln F − ln p on the lower side or ln(1−p) − ln(1−F) on the upper side. In these variables
// the densities are log-concave for every shape, hence so are F and 1−F, and Newton on a
// concave monotone function converges from any start. Working with logarithms of the tail
// probabilities keeps quantiles of p = 1e-300 as accurate as those of p = 0.5.
//
// Stopping: once a Newton step is below 1e-8 (relative to max(1, |t|)) Newton is in its
// quadratic range, so one further step reaches the rounding level; that step is the last.
// A step at the rounding level of t ends the search at once. The search gives up with
// "Failed to converge!" after 100 evaluations, the unit's limit for its Newton inversions.
#pragma once

#include <cmath>

#include "Math387.h"

namespace Tesmora::detail {

struct TResidual {
    double Value;  // r(t)
    double Slope;  // dr/dt (> 0 where it can be formed)
};

inline constexpr int NewtonIterationLimit = 100;

// F quantile with real-valued degrees of freedom (NaN unless both are positive; INF at p = 1;
// 0 for p outside (0, 1]). Defined with the scalar functions, used by the vector FCDFInv.
double FQuantileReal(double p, double Nu1, double Nu2);

template <class TEval>
double SolveIncreasing(TEval Eval, double Start, double Low, double High) {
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
        double next = t - res.Value / res.Slope;
        const bool newton = std::isfinite(next) && res.Slope > 0 && next > Low && next < High;
        if (!newton) next = 0.5 * (Low + High);
        const double step = next - t;
        if (std::fabs(step) <= 4.0 * EPS * scale || High - Low <= 4.0 * EPS * scale) return next;
        if (finishing && newton) return next;
        finishing = newton && std::fabs(step) < 1e-8 * scale;
        t = next;
    }
    ERaise("Failed to converge!");
}

}  // namespace Tesmora::detail

// Parameter predicates shared by the distribution functions. Each is false for NaN, so a NaN
// parameter always lands in the "invalid parameter" branch and the function returns NaN.
#pragma once

#include <limits>

namespace Tesmora::detail {

// 0 ≤ p ≤ 1.
inline bool IsProbability(double p) { return p >= 0.0 && p <= 1.0; }
// Strictly positive and finite.
inline bool IsPositiveFinite(double v) { return v > 0.0 && v <= std::numeric_limits<double>::max(); }
// True when any argument is NaN.
inline bool AnyNan(double a) { return a != a; }
template <class... T>
inline bool AnyNan(double a, T... rest) {
    return a != a || AnyNan(rest...);
}

}  // namespace Tesmora::detail

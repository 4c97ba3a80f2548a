// The one rule for regression weights.
#pragma once

#include <tesmora/Pellaro.h>

namespace Tesmora::detail {

// True when some weight is below zero. A weight is a multiplicity, so a negative one has no
// meaning (it would turn the sum of squares into a difference, with no minimum). A NaN weight is
// non-finite data, not a sign: it gives NaN results.
inline bool NegativeWeight(const TVec& Weights) {
    const double* w = Weights.Values();
    for (int i = 0; i < Weights.Length(); ++i)
        if (w[i] < 0) return true;
    return false;
}

}  // namespace Tesmora::detail

// The library's NaN in results.
//
// On x86-64 an invalid operation (0/0, ∞ − ∞, 0·∞, √−1) gives the processor's default NaN, which
// has its sign bit set and prints as "-nan". Results that may come from such an operation pass
// through PositiveNaN, so every NaN a routine returns is the positive quiet NAN of Math387.h.
#pragma once

#include <cmath>
#include <cstddef>

#include <tesmora/Math387.h>

namespace Tesmora::detail {

inline double PositiveNaN(double X) { return std::isnan(X) ? NAN : X; }

inline void PositiveNaN(double* X, std::size_t N) {
    for (std::size_t i = 0; i < N; ++i)
        if (std::isnan(X[i])) X[i] = NAN;
}

}  // namespace Tesmora::detail

// Whether a run of doubles holds only finite values: the one check the libraries use before work
// that a NaN or an infinity would derail (LAPACK's scaled factorizations, the minimizers' steps,
// the statistics' decompositions).
#pragma once

#include <cmath>
#include <cstddef>

namespace Tesmora::detail {

// Whether all Count doubles from X are finite (neither NaN nor infinite).
inline bool AllFinite(const double* X, std::size_t Count) noexcept {
    bool finite = true;
    for (std::size_t i = 0; i < Count; ++i) finite &= std::isfinite(X[i]);
    return finite;
}

}  // namespace Tesmora::detail

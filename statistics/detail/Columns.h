// Column checks shared by the covariance, correlation and principal-component code: what a
// column of data holds when its moments come out non-finite or out of range, and the library's
// one NaN for results.
//
// The moments of a column are formed from products of its values, which overflow from about
// 1e154 and underflow below about 1e-154 although the data and the correlation or z-scores made
// from them are ordinary numbers. A column is scanned only when its moments say so; the scan
// decides between data that have no answer (a NaN or an infinity, or every value equal) and data
// that only need rescaling by a power of two, which changes no correlation and no z-score.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <tesmora/Math387.h>
#include "detail/Finite.h"

namespace Tesmora::detail {

struct TColumnScan {
    bool Finite = true;    // no NaN and no infinity
    bool Constant = true;  // every value equal (so also for no value or one)
    double MaxAbs = 0;     // largest magnitude (of either part of complex values)
};

// Scans column Col of an N-row block of Kind doubles per element (1 real, 2 complex) whose rows
// are Pitch doubles apart.
inline TColumnScan ScanColumn(const double* A, std::size_t N, std::size_t Pitch, int Kind, std::size_t Col) noexcept {
    TColumnScan s;
    const double* a = A + Col * static_cast<std::size_t>(Kind);
    for (std::size_t i = 0; i < N; ++i) {
        const double* x = a + i * Pitch;
        for (int t = 0; t < Kind; ++t) {
            if (!std::isfinite(x[t])) s.Finite = false;
            if (x[t] != a[t]) s.Constant = false;
            s.MaxAbs = std::max(s.MaxAbs, std::fabs(x[t]));
        }
    }
    return s;
}

// The power of two that brings a positive finite magnitude M to [1, 2); for a subnormal M, 2^1023
// (the largest there is), which brings it to at least 2^-51.
inline double UnitScale(double M) noexcept { return std::ldexp(1.0, std::min(-std::ilogb(M), 1023)); }


// Any NaN among Count doubles becomes the library's positive quiet NaN (an invalid operation of
// the processor gives one with the sign bit set).
inline void PositiveNaN(double* X, std::size_t Count) noexcept {
    for (std::size_t i = 0; i < Count; ++i)
        if (std::isnan(X[i])) X[i] = NAN;
}

}  // namespace Tesmora::detail

// Sums and means of the regression and variance-analysis code, in double-double.
//
// The sums of squares of regression statistics and of the analysis of variance are differences
// of nearly equal quantities when the data carry many constant leading digits (NIST's SmLs07–09:
// 13 of them). Accumulating them in double-double (detail/DoubleDouble.h) makes each sum as
// accurate as the rounding of its terms allows, so what is left is the rounding of the input.
#pragma once

#include <cmath>
#include <cstddef>

#include "detail/DoubleDouble.h"

namespace Tesmora::detail {

// (Hi + Lo)/N correctly rounded in all but rare ties: the quotient's remainder is exact by fma.
inline double DDDivide(const TDDAccumulator& S, double N) noexcept {
    const double q = S.Hi / N;
    const double rem = std::fma(-q, N, S.Hi);
    return q + (rem + S.Lo) / N;
}

// A mean kept to twice the working precision: Hi is the correctly rounded mean, Lo the rest.
// Deviations from it are formed as (x − Hi) − Lo, where x − Hi is exact for x near the mean
// (Sterbenz): on data with many constant leading digits that keeps the bits a mean rounded to
// double loses (NIST's SmLs04: F 9.3 -> 10.4 digits; NumAcc3: lag-1 autocorrelation 11.2 -> 12.2).
struct TDDValue {
    double Hi = 0;
    double Lo = 0;
};

inline TDDValue DDMean(const TDDAccumulator& S, double N) noexcept {
    const double hi = DDDivide(S, N);
    const double rem = std::fma(-hi, N, S.Hi);
    return {hi, (rem + S.Lo) / N};
}

inline double Deviation(double X, TDDValue M) noexcept { return (X - M.Hi) - M.Lo; }

inline TDDValue DDMean(const double* X, std::size_t N) noexcept {
    TDDAccumulator s;
    for (std::size_t i = 0; i < N; ++i) s.Add(X[i]);
    return DDMean(s, static_cast<double>(N));
}

// Hi[j] + Lo[j] gains the sum of column j of the N x P block A stored by rows. Each column keeps
// its own compensated sum, so the additions of one row are independent of each other and run side
// by side in vector lanes instead of as one chain whose every step waits for the last; each
// column still adds its terms in row order.
[[gnu::always_inline]] inline void AddColumnSums(const double* __restrict A, std::size_t N, std::size_t P,
                                                 double* __restrict Hi, double* __restrict Lo) noexcept {
    for (std::size_t i = 0; i < N; ++i) {
        const double* a = A + i * P;
#pragma omp simd
        for (std::size_t j = 0; j < P; ++j) {
            double s, e;
            TwoSum(Hi[j], a[j], s, e);
            Hi[j] = s;
            Lo[j] += e;
        }
    }
}

inline double AccurateMean(const double* X, std::size_t N, std::size_t Stride = 1) noexcept {
    TDDAccumulator s;
    for (std::size_t i = 0; i < N; ++i) s.Add(X[i * Stride]);
    return DDDivide(s, static_cast<double>(N));
}

}  // namespace Tesmora::detail

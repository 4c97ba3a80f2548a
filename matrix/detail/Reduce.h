// Reductions over contiguous doubles: sums, sums of squared deviations, extrema, products.
//
// Method: sums are pairwise (blocks of 256 summed with eight independent accumulators, blocks
// combined recursively), so the rounding error grows like O(log n) instead of O(n) and the
// inner loop vectorizes. This is what keeps Sum/Mean/StdDev accurate on badly scaled data
// such as 1e9 + small noise (the NIST NumAcc datasets are the check).
//
// Threads: from 2^17 doubles a sum is shared among NumThreads() threads by the subtrees of its
// pairwise tree (at most 2^16 terms each), added above them as one thread adds them, so the
// result is the one-thread result to the bit; extrema go in pieces of 2^16 joined in order.
#pragma once

#include <cstddef>

namespace Tesmora::detail {

// Pairwise sum of x[0..n).
double PairwiseSum(const double* x, std::size_t n) noexcept;
// Pairwise sum of x[stride·i] for i < n (used for the real or imaginary parts of complex data).
double PairwiseSumStrided(const double* x, std::size_t n, std::size_t stride) noexcept;
// Pairwise sum of (x[stride·i] − center)² for i < n.
double SumSquaredDeviations(const double* x, std::size_t n, std::size_t stride, double center) noexcept;
// Smallest and largest value; NaN when any element is NaN (wherever it stands, on one thread or
// shared). n must be > 0.
double MinValue(const double* x, std::size_t n) noexcept;
double MaxValue(const double* x, std::size_t n) noexcept;

}  // namespace Tesmora::detail

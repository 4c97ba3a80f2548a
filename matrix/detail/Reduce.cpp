// Reductions over contiguous doubles; see Reduce.h for the method and its accuracy.
#include "Reduce.h"

namespace Tesmora::detail {

namespace {

constexpr std::size_t BlockSize = 256;

// Eight accumulators break the dependency chain and map onto two or four SIMD registers.
template <class Term>
inline double BlockSum(std::size_t n, Term term) noexcept {
    double acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (std::size_t k = 0; k < 8; ++k) acc[k] += term(i + k);
    double tail = 0;
    for (; i < n; ++i) tail += term(i);
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])) + tail;
}

template <class Term>
double Pairwise(std::size_t first, std::size_t n, Term term) noexcept {
    if (n <= BlockSize) return BlockSum(n, [&](std::size_t i) { return term(first + i); });
    // Split on a block boundary so every leaf but the last is a full block.
    std::size_t half = (n / 2 + BlockSize - 1) / BlockSize * BlockSize;
    if (half >= n) half = n / 2;
    return Pairwise(first, half, term) + Pairwise(first + half, n - half, term);
}

}  // namespace

double PairwiseSum(const double* x, std::size_t n) noexcept {
    return Pairwise(0, n, [x](std::size_t i) { return x[i]; });
}

double PairwiseSumStrided(const double* x, std::size_t n, std::size_t stride) noexcept {
    if (stride == 1) return PairwiseSum(x, n);
    return Pairwise(0, n, [x, stride](std::size_t i) { return x[i * stride]; });
}

double SumSquaredDeviations(const double* x, std::size_t n, std::size_t stride, double center) noexcept {
    if (stride == 1)
        return Pairwise(0, n, [x, center](std::size_t i) {
            const double d = x[i] - center;
            return d * d;
        });
    return Pairwise(0, n, [x, stride, center](std::size_t i) {
        const double d = x[i * stride] - center;
        return d * d;
    });
}

// The extrema keep four running values so the loop vectorizes; "a < m ? a : m" is exactly the
// SSE min instruction, which keeps m when a is NaN.
double MinValue(const double* x, std::size_t n) noexcept {
    double m[4] = {x[0], x[0], x[0], x[0]};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t k = 0; k < 4; ++k) m[k] = x[i + k] < m[k] ? x[i + k] : m[k];
    for (; i < n; ++i) m[0] = x[i] < m[0] ? x[i] : m[0];
    double r = m[0];
    for (std::size_t k = 1; k < 4; ++k) r = m[k] < r ? m[k] : r;
    return r;
}

double MaxValue(const double* x, std::size_t n) noexcept {
    double m[4] = {x[0], x[0], x[0], x[0]};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t k = 0; k < 4; ++k) m[k] = x[i + k] > m[k] ? x[i + k] : m[k];
    for (; i < n; ++i) m[0] = x[i] > m[0] ? x[i] : m[0];
    double r = m[0];
    for (std::size_t k = 1; k < 4; ++k) r = m[k] > r ? m[k] : r;
    return r;
}

}  // namespace Tesmora::detail

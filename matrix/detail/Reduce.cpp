// Reductions over contiguous doubles; see Reduce.h for the method and its accuracy.
#include "Reduce.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "Parallel.h"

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

// Where the tree of a pairwise sum of n terms splits: on a block boundary, so every leaf but
// the last is a full block.
inline std::size_t SplitPoint(std::size_t n) noexcept {
    std::size_t half = (n / 2 + BlockSize - 1) / BlockSize * BlockSize;
    if (half >= n) half = n / 2;
    return half;
}

template <class Term>
double Pairwise(std::size_t first, std::size_t n, Term term) noexcept {
    if (n <= BlockSize) return BlockSum(n, [&](std::size_t i) { return term(first + i); });
    const std::size_t half = SplitPoint(n);
    return Pairwise(first, half, term) + Pairwise(first + half, n - half, term);
}

// A long pairwise sum shared among threads: the subtrees of at most ReducePiece terms are the
// tasks, and the levels above them are added as the one-thread recursion adds them, so the
// result is that of Pairwise(0, n) to the bit, on any number of threads.
struct TSubtree {
    std::size_t First, Count;
};

void CollectSubtrees(std::size_t first, std::size_t n, TSubtree* out, std::size_t& count) noexcept {
    if (n <= ReducePiece) {
        out[count++] = {first, n};
        return;
    }
    const std::size_t half = SplitPoint(n);
    CollectSubtrees(first, half, out, count);
    CollectSubtrees(first + half, n - half, out, count);
}

double JoinSubtrees(std::size_t n, const double* sums, std::size_t& next) noexcept {
    if (n <= ReducePiece) return sums[next++];
    const std::size_t half = SplitPoint(n);
    const double left = JoinSubtrees(half, sums, next);
    return left + JoinSubtrees(n - half, sums, next);
}

// A subtree's parent holds more than ReducePiece terms and splits them nearly in half (on a
// block boundary), so every subtree holds more than ReducePiece / 4: that bounds their number.
inline std::size_t SubtreeBound(std::size_t n) noexcept { return n / (ReducePiece / 4) + 2; }

template <class Term>
double PairwiseShared(std::size_t n, std::size_t doubles, Term term) noexcept {
    if (doubles < ParallelMinDoubles || WorkerLimit() <= 1) return Pairwise(0, n, term);
    const std::size_t bound = SubtreeBound(n);
    std::unique_ptr<TSubtree[]> trees(new (std::nothrow) TSubtree[bound]);
    std::unique_ptr<double[]> sums(new (std::nothrow) double[bound]);
    if (!trees || !sums) return Pairwise(0, n, term);
    std::size_t count = 0;
    CollectSubtrees(0, n, trees.get(), count);
    auto task = [&](std::size_t t) noexcept { sums[t] = Pairwise(trees[t].First, trees[t].Count, term); };
    RunTasks(count, task);
    std::size_t next = 0;
    return JoinSubtrees(n, sums.get(), next);
}

// The extrema keep sixteen running values in four vectors of four (GCC's vector extension:
// written as plain loops, the compiler kept them scalar), so four independent chains hide the
// latency of each comparison; "a < m ? a : m" is exactly the SSE min instruction, which keeps
// m when a is NaN. So beside them four masks gather whether any element was NaN (a != a), and a
// NaN anywhere makes the result NaN, wherever it stands and however the array is split into
// pieces. Lane j of vector v is running value 4v + j; the sixteen are joined in that order.
using TQuad = double __attribute__((vector_size(32)));
using TQuadMask = long long __attribute__((vector_size(32)));

constexpr double QuietNaN = std::numeric_limits<double>::quiet_NaN();

// Whether a replaces b: strictly smaller (Min) or larger; false when a is NaN.
template <bool Min>
inline bool Better(double a, double b) noexcept {
    return Min ? a < b : a > b;
}

template <bool Min>
double ExtremumLoop(const double* x, std::size_t n, double start) noexcept {
    const TQuad s = {start, start, start, start};
    TQuad m[4] = {s, s, s, s};
    TQuadMask nan[4] = {};
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (std::size_t v = 0; v < 4; ++v) {
            TQuad a;
            std::memcpy(&a, x + i + 4 * v, sizeof a);
            nan[v] |= a != a;
            if constexpr (Min)
                m[v] = a < m[v] ? a : m[v];
            else
                m[v] = a > m[v] ? a : m[v];
        }
    bool anyNaN = start != start;
    double r = start;
    for (; i < n; ++i) {
        anyNaN |= x[i] != x[i];
        r = Better<Min>(x[i], r) ? x[i] : r;
    }
    const TQuadMask seen = nan[0] | nan[1] | nan[2] | nan[3];
    for (std::size_t k = 0; k < 4; ++k) anyNaN |= seen[k] != 0;
    if (anyNaN) return QuietNaN;
    // The tail continues lane 0, as in a one-value loop: it replaces lane 0 only when better.
    double lanes[16];
    std::memcpy(lanes, m, sizeof lanes);
    double best = Better<Min>(r, lanes[0]) ? r : lanes[0];
    for (std::size_t k = 1; k < 16; ++k) best = Better<Min>(lanes[k], best) ? lanes[k] : best;
    return best;
}

double MinLoop(const double* x, std::size_t n, double start) noexcept { return ExtremumLoop<true>(x, n, start); }

double MaxLoop(const double* x, std::size_t n, double start) noexcept { return ExtremumLoop<false>(x, n, start); }

// A long array in fixed pieces of ReducePiece, joined in piece order. (Which of two equal
// zeros of opposite sign is returned may depend on the grouping; the grouping depends on the
// length only.) A piece that saw a NaN gives NaN, and so does the whole.
template <class Loop, class Better>
double ExtremumShared(const double* x, std::size_t n, Loop loop, Better better) noexcept {
    if (n < ParallelMinDoubles) return loop(x, n, x[0]);
    const std::size_t pieces = (n + ReducePiece - 1) / ReducePiece;
    std::unique_ptr<double[]> part(new (std::nothrow) double[pieces]);
    if (!part) return loop(x, n, x[0]);
    auto task = [&](std::size_t t) noexcept {
        const std::size_t begin = t * ReducePiece;
        const std::size_t end = begin + ReducePiece < n ? begin + ReducePiece : n;
        part[t] = loop(x + begin, end - begin, x[0]);
    };
    RunTasks(pieces, task);
    double r = x[0];
    for (std::size_t t = 0; t < pieces; ++t) {
        if (part[t] != part[t]) return QuietNaN;
        r = better(part[t], r) ? part[t] : r;
    }
    return r;
}

}  // namespace

double PairwiseSum(const double* x, std::size_t n) noexcept {
    return PairwiseShared(n, n, [x](std::size_t i) { return x[i]; });
}

double PairwiseSumStrided(const double* x, std::size_t n, std::size_t stride) noexcept {
    if (stride == 1) return PairwiseSum(x, n);
    return PairwiseShared(n, n * stride, [x, stride](std::size_t i) { return x[i * stride]; });
}

double SumSquaredDeviations(const double* x, std::size_t n, std::size_t stride, double center) noexcept {
    if (stride == 1)
        return PairwiseShared(n, n, [x, center](std::size_t i) {
            const double d = x[i] - center;
            return d * d;
        });
    return PairwiseShared(n, n * stride, [x, stride, center](std::size_t i) {
        const double d = x[i * stride] - center;
        return d * d;
    });
}

double MinValue(const double* x, std::size_t n) noexcept {
    return ExtremumShared(x, n, MinLoop, [](double a, double b) { return a < b; });
}

double MaxValue(const double* x, std::size_t n) noexcept {
    return ExtremumShared(x, n, MaxLoop, [](double a, double b) { return a > b; });
}

}  // namespace Tesmora::detail

// Descriptive statistics: geometric, harmonic and trimmed means, moments about a given mean,
// percentiles and the interquartile range, ranges and standard deviations per row or column,
// running sums.
//
// Method.
//   - Percentile: the sorted values s₀ ≤ … ≤ sₙ₋₁ sit at the positions (k + 0.5)/n and are
//     joined by straight lines; the minimum holds below 0.5/n and the maximum above
//     (n − 0.5)/n. This is Hazen's plotting position, R's quantile(type = 5) (Hyndman & Fan,
//     "Sample quantiles in statistical packages", Am. Stat. 50 (1996) 361, definition 5). Only
//     the two order statistics that bracket P are needed, so they are found by a radix
//     histogram of the values' order keys and a selection within the one or two buckets
//     that hold them (O(n), no copy of the data, no sort); NaN elements count as sorted last.
//     A P exactly on a position returns that value.
//   - MeanT keeps the elements between the two percentiles (both ends inclusive) and sums only
//     those: masking by multiplication would turn an excluded infinity into NaN.
//   - StdCols streams the matrix row by row (it is stored by rows), summing blocks of 64 rows
//     across all columns at once and combining the block sums pairwise (a binary-counter
//     cascade), first for the means, then for the squared deviations about them. StdRows reads
//     each row with the core's pairwise Mean and StdDev. Both are two-pass, divisor n − 1.
//   - Sums that feed the means are the core's pairwise sums.
//   - Ranges scan the values once: NaN anywhere gives NaN (the core's Max and Min would keep or
//     lose it by where it stands), and so does ∞ − ∞.
//   - Every NaN a routine returns is the library's positive NAN, also where an invalid operation
//     on infinities (∞ − ∞, 0·∞) made it.
//
// Accuracy. On the NIST StRD univariate sets (tests/statistics/Descriptive_test.cpp) StdCols
// agrees with the exact standard deviation of the stored doubles (scripts/refdata/
// nist_univ_exact.py) to LRE 15.1 or better (NumAcc4, 10⁷ + small offsets: 15.1; the core's
// StdDev: 15.6). Percentile matches R's quantile(type = 5) within a few ulp of the data scale
// (R weights the two ends as (1 − h)·a + h·b, we add h·(b − a) to a).
// Weak region: MeanG and MeanH inherit the core's ln and reciprocal; a harmonic mean of data
// near the subnormal range is bounded by the reciprocal threshold.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/PositiveNaN.h"

namespace Tesmora {

namespace {

TCplx PositiveNaN(const TCplx& Z) { return {detail::PositiveNaN(Z.Re), detail::PositiveNaN(Z.Im)}; }

// The smallest reciprocal threshold the harmonic mean uses (bit pattern 0x0004000000000001).
constexpr double HarmonicThreshold = 5.56268464626801E-309;

// Index of the first position (k + 0.5)·(1/n) with P ≤ it, k in [0, n]; n when P lies beyond
// the last. The estimate is corrected against the same product the walk would form.
int FirstPositionAtOrAbove(double P, int n, double inv) {
    auto atOrAbove = [&](int k) { return P <= (k + 0.5) * inv; };
    int k = static_cast<int>(std::clamp(std::ceil(P * n - 0.5), 0.0, static_cast<double>(n)));
    while (k > 0 && atOrAbove(k - 1)) --k;
    while (k < n && !atOrAbove(k)) ++k;
    return k;
}

double Interpolate(double Lo, double Hi, double t) {
    if (Lo == Hi) return Lo;
    const double span = Hi - Lo;
    // An infinite end (or a span that overflows) is weighted instead, so -INF stays -INF.
    if (!std::isfinite(span)) return (1 - t) * Lo + t * Hi;
    return Lo + span * t;
}

// Order-preserving integer key of a non-NaN double: −INF < … < −0 < +0 < … < +INF.
inline std::uint64_t OrderKey(double x) {
    const auto u = std::bit_cast<std::uint64_t>(x);
    return (u >> 63) ? ~u : (u | (std::uint64_t{1} << 63));
}

// The order statistics k − 1 and k (0 < k < n) of X, NaN sorting last, without sorting: a
// histogram of the top 16 bits of the order keys finds the buckets that hold the two ranks,
// a second pass gathers the values of those buckets, and only they are selected
// (introselect). Two streaming passes instead of a copy and a selection over all of X; data
// that all fall into one bucket cost one pass more than a plain selection.
void BracketingOrderStatistics(const TVec& X, int k, double& Below, double& Above) {
    constexpr int Shift = 48;
    constexpr int Buckets = 1 << 16;
    const std::span<const double> x = X.RealSpan();
    TVecTemp histogram, gathered;
    histogram->Size(Buckets, false);
    histogram->SetZero();
    double* count = histogram->Values();
    int nanCount = 0;
    for (double v : x) {
        if (std::isnan(v)) {
            ++nanCount;
            continue;
        }
        count[OrderKey(v) >> Shift] += 1;
    }
    const int m = static_cast<int>(x.size()) - nanCount;
    if (k - 1 >= m) {
        Below = Above = NAN;
        return;
    }
    // First and last bucket to gather: the one holding rank k − 1, and the one holding rank k.
    double before = 0;  // values in buckets below the first
    int first = 0;
    while (before + count[first] <= k - 1) before += count[first++];
    int last = first;
    if (k < m) {
        double upTo = before + count[first];
        while (upTo <= k) upTo += count[++last];
    }
    double inRange = 0;
    for (int b = first; b <= last; ++b) inRange += count[b];
    gathered->Size(static_cast<int>(inRange), false);
    double* g = gathered->Values();
    int size = 0;
    for (double v : x) {
        if (std::isnan(v)) continue;
        const auto b = static_cast<int>(OrderKey(v) >> Shift);
        if (b >= first && b <= last) g[size++] = v;
    }
    const int below = k - 1 - static_cast<int>(before);
    std::nth_element(g, g + below, g + size);
    Below = g[below];
    Above = k < m ? *std::min_element(g + below + 1, g + size) : NAN;
}

double MinOrderStatistic(const TVec& X) {
    // As the sort: NaN elements come last, so the smallest is NaN only when all of them are.
    double best = INF;
    bool any = false;
    for (double v : X.RealSpan())
        if (!std::isnan(v)) {
            best = std::min(best, v);
            any = true;
        }
    return any ? best : NAN;
}

double MaxOrderStatistic(const TVec& X) {
    // As the sort: NaN elements come last, so any NaN makes the largest order statistic NaN.
    double best = -INF;
    for (double v : X.RealSpan()) {
        if (std::isnan(v)) return NAN;
        best = std::max(best, v);
    }
    return best;
}

double PercentileOf(const TVec& X, double P) {
    const int n = X.Length();
    if (n == 0) return NAN;
    const double inv = 1.0 / n;
    const int k = FirstPositionAtOrAbove(P, n, inv);
    if (k == 0) return MinOrderStatistic(X);
    if (k == n) return MaxOrderStatistic(X);
    double below = 0;
    double above = 0;
    BracketingOrderStatistics(X, k, below, above);
    const double hiPos = (k + 0.5) * inv;
    if (P == hiPos) return above;
    const double loPos = (k - 0.5) * inv;
    return Interpolate(below, above, (P - loPos) / (hiPos - loPos));
}

// Pairwise column sums of a row-major block: Sums[j] := Σ_r f(r, j) for the width doubles that
// start at column offset First of every row. Rows are taken 64 at a time across all columns;
// the block sums are merged like a binary counter so that the rounding error grows with
// log(rows) as in the core's pairwise sums.
template <class Term>
void ColumnPairwiseSums(int Rows, int Width, TVec& Scratch, double* Sums, Term term) {
    constexpr int Block = 64;
    const int blocks = (Rows + Block - 1) / Block;
    const int levels = std::bit_width(static_cast<unsigned>(std::max(blocks, 1)));
    Scratch.Size((levels + 1) * Width, false);
    double* acc = Scratch.Values();
    double* level = acc + Width;  // level l holds a sum of 2^l blocks when occupied
    std::uint32_t occupied = 0;
    for (int b = 0; b < blocks; ++b) {
        std::fill(acc, acc + Width, 0.0);
        const int rEnd = std::min(Rows, (b + 1) * Block);
        for (int r = b * Block; r < rEnd; ++r) term(r, acc);
        int l = 0;
        while (occupied & (1u << l)) {
            double* held = level + static_cast<std::ptrdiff_t>(l) * Width;
            for (int j = 0; j < Width; ++j) acc[j] += held[j];
            occupied &= ~(1u << l);
            ++l;
        }
        std::copy(acc, acc + Width, level + static_cast<std::ptrdiff_t>(l) * Width);
        occupied |= 1u << l;
    }
    std::fill(Sums, Sums + Width, 0.0);
    for (int l = 0; l < levels; ++l)
        if (occupied & (1u << l)) {
            const double* held = level + static_cast<std::ptrdiff_t>(l) * Width;
            for (int j = 0; j < Width; ++j) Sums[j] += held[j];
        }
}

// Standard deviations of the columns [FirstCol, FirstCol + NCols) of A into Res.
void StdColsBlock(const TMtx& A, int FirstCol, int NCols, TVec& Res) {
    const int rows = A.Rows();
    const int kind = A.Complex() ? 2 : 1;
    const int width = NCols * kind;
    const int pitch = A.Cols() * kind;
    const double* base = A.Values1D() + static_cast<std::ptrdiff_t>(FirstCol) * kind;
    TVecTemp scratch, mean, ss;
    mean->Size(width, false);
    ss->Size(width, false);
    double* m = mean->Values();
    ColumnPairwiseSums(rows, width, *scratch, m, [&](int r, double* acc) {
        const double* row = base + static_cast<std::ptrdiff_t>(r) * pitch;
        for (int j = 0; j < width; ++j) acc[j] += row[j];
    });
    for (int j = 0; j < width; ++j) m[j] /= rows;
    ColumnPairwiseSums(rows, width, *scratch, ss->Values(), [&](int r, double* acc) {
        const double* row = base + static_cast<std::ptrdiff_t>(r) * pitch;
        for (int j = 0; j < width; ++j) {
            const double d = row[j] - m[j];
            acc[j] += d * d;
        }
    });
    // As the core's StdDev: √|ss/(n − 1)|, and √(var Re + var Im) for complex data.
    const double* s = ss->Values();
    double* out = Res.Values() + FirstCol;
    for (int c = 0; c < NCols; ++c) {
        double var = std::fabs(s[c * kind] / (rows - 1));
        if (kind == 2) var += std::fabs(s[c * kind + 1] / (rows - 1));
        out[c] = std::sqrt(var);
    }
}

}  // namespace

double MeanG(const TVec& X) {
    if (X.Complex()) ERaise("MeanGData.Complex = true");
    return detail::Guarded("MeanG : ", [&] {
        TVecTemp logs;
        logs->Ln(X);
        return detail::PositiveNaN(std::exp(logs->Sum() / X.Length()));
    });
}

void MeanG(const TVec& X, TCplx& M) {
    M = C_ZERO;
    if (!X.Complex()) ERaise("MeanGData.Complex = false");
    detail::Guarded("MeanG : ", [&] {
        TVecTemp logs;
        logs->Size(0, true);
        logs->Ln(X);
        TCplx sum;
        logs->Sum(sum);
        M = PositiveNaN(Exp(sum / TCplx{static_cast<double>(X.Length()), 0}));
    });
}

double MeanH(const TVec& X) {
    if (X.Complex()) ERaise("MeanHData.Complex = true");
    return detail::Guarded("MeanH : ", [&] {
        TVecTemp reciprocals;
        reciprocals->Inv(X, HarmonicThreshold);
        return detail::PositiveNaN(1.0 / (reciprocals->Sum() / X.Length()));
    });
}

void MeanH(const TVec& X, TCplx& M) {
    M = C_ZERO;
    if (!X.Complex()) ERaise("MeanHData.Complex = false");
    detail::Guarded("MeanH : ", [&] {
        TVecTemp reciprocals;
        reciprocals->Size(0, true);
        reciprocals->Inv(X, HarmonicThreshold);
        TCplx sum;
        reciprocals->Sum(sum);
        const double n = X.Length();
        M = PositiveNaN(C_ONE / TCplx{sum.Re / n, sum.Im / n});
    });
}

double MeanT(const TVec& X, double Percent) {
    if (X.Complex()) ERaise("MeanTData.Complex = true");
    if (!(Percent >= 0 && Percent < 1)) ERaise("MeanT(Percent >= 100) or (Percent < 0)");
    return detail::Guarded("MeanT : ", [&] {
        const double lo = Percentile(X, Percent * 0.5);
        const double hi = Percentile(X, 1 - Percent * 0.5);
        TVecTemp kept;
        kept->Size(X.Length(), false);
        int count = 0;
        double* out = kept->Values();
        for (double v : X.RealSpan())
            if (lo <= v && v <= hi) out[count++] = v;
        // Resize keeps the values; a shorter length may move the vector to a new block.
        kept->Resize(count);
        return count == 0 ? NAN : detail::PositiveNaN(kept->Sum() / count);
    });
}

double Moment(const TVec& X, double Mean, int Order) {
    if (X.Complex()) ERaise("Moment : X.Complex = true");
    if (Order <= 1) return 0;
    return detail::Guarded("Moment : ", [&] {
        TVecTemp powers;
        powers->Normalize(X, Mean, 1.0);
        powers->IntPower(Order);
        return detail::PositiveNaN(powers->Sum() / X.Length());
    });
}

double Percentile(const TVec& X, double P) {
    if (X.Complex()) ERaise("Percentile: X.Complex");
    if (!(P >= 0 && P <= 1)) ERaise("Percentile:(p<0) or (p>1)");
    return detail::Guarded("Percentile : ", [&] { return detail::PositiveNaN(PercentileOf(X, P)); });
}

double InterQuartile(const TVec& X) {
    try {
        return detail::PositiveNaN(Percentile(X, 0.75) - Percentile(X, 0.25));
    } catch (...) {
        return 0;
    }
}

namespace {

// Largest minus smallest of Count doubles Stride apart: NaN when there are none, when any of
// them is NaN, and for ∞ − ∞.
double RealRange(const double* X, std::ptrdiff_t Count, std::ptrdiff_t Stride) {
    if (Count == 0) return NAN;
    double lo = INF, hi = -INF;
    for (std::ptrdiff_t i = 0; i < Count; ++i) {
        const double v = X[i * Stride];
        if (std::isnan(v)) return NAN;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return detail::PositiveNaN(hi - lo);
}

// The core's complex maximum minus its complex minimum (by modulus) over a complex vector, or
// CNAN when a part of any element is NaN.
TCplx ComplexRange(const TVec& Line, int Length) {
    if (Length == 0) return CNAN;
    for (double v : Line.RealSpan().first(2 * static_cast<std::size_t>(Length)))
        if (std::isnan(v)) return CNAN;
    TCplx mx, mn;
    Line.Max(mx, 0, Length);
    Line.Min(mn, 0, Length);
    return PositiveNaN(mx - mn);
}

}  // namespace

double Range(const TVec& X) {
    if (X.Complex()) ERaise("Range: X.Complex := true");
    return detail::Guarded("Range : ", [&] { return RealRange(X.Values(), X.Length(), 1); });
}

void Range(const TVec& X, TCplx& R) {
    if (!X.Complex()) ERaise("Range: X.Complex := false");
    detail::Guarded("Range : ", [&] { R = ComplexRange(X, X.Length()); });
}

namespace {

// Res[i] := largest − smallest of line i (a row or a column). Real lines are read in place
// (Stride apart from First(i)); complex ones are fetched into a scratch vector for the core's
// complex extremes.
template <class First, class Fetch>
void RangeLines(const TMtx& A, int Lines, int LineLength, std::ptrdiff_t Stride, TVec& Res, First first, Fetch fetch) {
    Res.Size(Lines, A.Complex());
    if (!A.Complex()) {
        // An empty line has no storage to point into (the matrix may hold no block at all).
        for (int i = 0; i < Lines; ++i)
            Res.Values()[i] = LineLength == 0 ? NAN : RealRange(first(i), LineLength, Stride);
        return;
    }
    TVecTemp line;
    for (int i = 0; i < Lines; ++i) {
        if (LineLength > 0) fetch(*line, i);
        Res.CValues()[i] = ComplexRange(*line, LineLength);
    }
}

}  // namespace

void RangeRows(const TMtx& A, TVec& Res) {
    detail::Guarded("RangeRows : ", [&] {
        RangeLines(
            A, A.Rows(), A.Cols(), 1, Res, [&](int i) { return A.Values(i); },
            [&](TVec& line, int i) { line.GetRow(A, i); });
    });
}

void RangeCols(const TMtx& A, TVec& Res) {
    detail::Guarded("RangeCols : ", [&] {
        RangeLines(
            A, A.Cols(), A.Rows(), A.Cols(), Res, [&](int j) { return A.Values1D() + j; },
            [&](TVec& line, int j) { line.GetCol(A, j); });
    });
}

void StdCols(const TMtx& A, TVec& Res) {
    detail::Guarded("StdCols : ", [&] {
        Res.Size(A.Cols(), false);
        Res.SetZero();
        if (A.Rows() == 0) {
            Res.SetVal(NAN);  // no values: no deviation
            return;
        }
        // Column stripes of at most 256 doubles keep the accumulators in the first-level cache.
        const int stripe = A.Complex() ? 128 : 256;
        for (int first = 0; first < A.Cols(); first += stripe)
            StdColsBlock(A, first, std::min(stripe, A.Cols() - first), Res);
    });
}

void StdRows(const TMtx& A, TVec& Res) {
    detail::Guarded("StdRows : ", [&] {
        Res.Size(A.Rows(), false);
        Res.SetZero();
        if (A.Cols() == 0) {
            Res.SetVal(NAN);
            return;
        }
        TVecTemp row;
        double* out = Res.Values();
        for (int i = 0; i < A.Rows(); ++i) {
            row->GetRow(A, i);
            if (A.Complex()) {
                TCplx m;
                row->Mean(m);
                out[i] = row->StdDev(m);
            } else {
                out[i] = row->StdDev(row->Mean());
            }
        }
    });
}

namespace {

// Running sums of Count interleaved streams (1 real, 2 for complex) over Length elements.
void RunningSum(const double* Src, double* Dst, std::ptrdiff_t Length, int Streams) {
    if (Length == 0) return;
    for (int s = 0; s < Streams; ++s) Dst[s] = Src[s];
    for (std::ptrdiff_t i = 1; i < Length; ++i)
        for (int s = 0; s < Streams; ++s) Dst[i * Streams + s] = Dst[(i - 1) * Streams + s] + Src[i * Streams + s];
}

// Running sums down the columns: row r := row r − 1 + source row r, all columns at once.
void RunningSumDown(const double* Src, double* Dst, int Rows, std::ptrdiff_t Width) {
    if (Rows == 0 || Width == 0) return;
    if (Dst != Src) std::copy(Src, Src + Width, Dst);
    for (int r = 1; r < Rows; ++r) {
        const double* prev = Dst + (r - 1) * Width;
        const double* src = Src + r * Width;
        double* dst = Dst + r * Width;
        for (std::ptrdiff_t j = 0; j < Width; ++j) dst[j] = prev[j] + src[j];
    }
}

}  // namespace

// Running sums through ∞ and −∞ meet ∞ − ∞: the NaN they leave is made the library's.
void CumulativeSum(TVec& X) {
    detail::Guarded("CumulativeSum : ", [&] {
        RunningSum(X.Values(), X.Values(), X.Length(), X.Complex() ? 2 : 1);
        detail::PositiveNaN(X.Values(), static_cast<std::size_t>(X.DoubleCount()));
    });
}

void CumulativeSum(const TVec& X, TVec& Res) {
    detail::Guarded("CumulativeSum : ", [&] {
        Res.Size(X);
        RunningSum(X.Values(), Res.Values(), X.Length(), X.Complex() ? 2 : 1);
        detail::PositiveNaN(Res.Values(), static_cast<std::size_t>(Res.DoubleCount()));
    });
}

void CumulativeSum(const TMtx& A, TMtx& Res) {
    detail::Guarded("CumulativeSum : ", [&] {
        Res.Size(A);
        RunningSumDown(A.Values1D(), Res.Values1D(), A.Rows(), static_cast<std::ptrdiff_t>(A.Cols()) * (A.Complex() ? 2 : 1));
        detail::PositiveNaN(Res.Values1D(), static_cast<std::size_t>(Res.DoubleCount()));
    });
}

void CumulativeSum(TMtx& A) {
    detail::Guarded("CumulativeSum : ", [&] {
        RunningSumDown(A.Values1D(), A.Values1D(), A.Rows(), static_cast<std::ptrdiff_t>(A.Cols()) * (A.Complex() ? 2 : 1));
        detail::PositiveNaN(A.Values1D(), static_cast<std::size_t>(A.DoubleCount()));
    });
}

}  // namespace Tesmora

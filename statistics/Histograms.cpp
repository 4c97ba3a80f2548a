// Histograms: counts of a real vector in equal-width bins over its range, or in bins around
// given centres, and the cumulative relative frequencies of either.
//
// Method.
//   - Equal width: one pass for the range, one for the counts. Bin k := Trunc((x − lo)·f) with
//     f = NumBins/span, clamped into [0, NumBins − 1]: the maximum (k = NumBins) belongs to the
//     last bin, and the clamp also keeps an index that rounding or an infinite value pushes out
//     of range inside the storage. Counting goes to four interleaved tables that are added at
//     the end, so that runs of equal bins do not serialize on one memory cell.
//   - The range is taken over the finite values. ±INF count in the first or last bin; NaN is
//     not counted (so the counts add up to the number of non-NaN values). Constant data widen
//     the range to [c − Floor(N/2) − 0.5, c + Ceil(N/2) + 0.5]; where even that is lost to
//     rounding (|c| near the largest doubles) every value goes to the bin the widening would
//     have chosen. A span too small for f to be finite is divided instead of multiplied. A span
//     beyond the largest double (−1e308 … 1e308) is measured in halves of the values: positions
//     2·(lo/2 + k·w/2), indices (x/2 − lo/2)·(NumBins/(span/2)).
//   - Centres: a value counts in bin j when j nudged midpoints of neighbouring centres lie at or
//     below it (binary search); the midpoint m between two centres is nudged up by
//     max(|m|·2⁻⁵², 2⁻⁵²) so that a value on it counts in the lower bin. The outer boundaries
//     do not change any count (the first bin is open to the left, the last to the right), so
//     the data range is not needed. An unsorted Bins gives counts, not an error. Centres whose
//     distance overflows have the midpoint c₀/2 + c₁/2.
//   - Cumulative: running sum of the counts times 1/total; with nothing counted (no data, only
//     NaN) every frequency is NaN.
//
// Accuracy: counts are exact; bin positions are lo + w/2 + k·w (centres) or lo + k·w (edges), a
// rounding or two from the exact positions.
#include <algorithm>
#include <climits>
#include <cmath>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"

namespace Tesmora {

namespace {

struct TFiniteRange {
    double Lo = NAN;
    double Hi = NAN;
};

TFiniteRange FiniteRange(const TVec& Data) {
    double lo = INF, hi = -INF;
    for (double v : Data.RealSpan())
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (lo > hi) return {};  // no finite value
    return {lo, hi};
}

// Counts of Data into Counts[0 .. NumBins) by Index(x) (clamped), NaN skipped.
template <class IndexOf>
void CountInto(const TVec& Data, int NumBins, double* Counts, IndexOf index) {
    // Four tables (4·NumBins doubles when that is small enough to be worth it) remove the
    // dependency between neighbouring increments of the same bin.
    const std::span<const double> x = Data.RealSpan();
    const std::size_t n = x.size();
    auto binOf = [&](double v) -> int {
        const double t = index(v);
        if (!(t > 0)) return 0;  // also −INF
        if (t >= NumBins) return NumBins - 1;
        return static_cast<int>(t);
    };
    if (NumBins <= 4096 && n >= 4096) {
        TVecTemp tables;
        tables->Size(4 * NumBins, false);
        tables->SetZero();
        double* t = tables->Values();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const double a = x[i], b = x[i + 1], c = x[i + 2], d = x[i + 3];
            if (!std::isnan(a)) t[binOf(a)] += 1;
            if (!std::isnan(b)) t[NumBins + binOf(b)] += 1;
            if (!std::isnan(c)) t[2 * NumBins + binOf(c)] += 1;
            if (!std::isnan(d)) t[3 * NumBins + binOf(d)] += 1;
        }
        for (; i < n; ++i)
            if (!std::isnan(x[i])) t[binOf(x[i])] += 1;
        for (int k = 0; k < NumBins; ++k) Counts[k] = t[k] + t[NumBins + k] + t[2 * NumBins + k] + t[3 * NumBins + k];
        return;
    }
    std::fill(Counts, Counts + NumBins, 0.0);
    for (double v : x)
        if (!std::isnan(v)) Counts[binOf(v)] += 1;
}

void EqualWidth(const TVec& Data, int NumBins, TVec& Results, TVec& Bins, bool Centred) {
    TFiniteRange range = FiniteRange(Data);
    double lo = range.Lo, hi = range.Hi;
    if (lo == hi) {
        lo = lo - static_cast<double>(Floor(NumBins / 2.0)) - 0.5;
        hi = hi + static_cast<double>(Ceil(NumBins / 2.0)) + 0.5;
    }
    const double span = hi - lo;
    const double w = span / NumBins;
    const double f = NumBins / span;
    // hi − lo beyond the largest double: measured in halves, which never overflow.
    const bool halves = std::isinf(span);
    const double halfLo = lo / 2, halfW = (hi / 2 - lo / 2) / NumBins, halfF = NumBins / (hi / 2 - lo / 2);

    TVecTemp counts;
    counts->Size(NumBins, false);
    double* c = counts->Values();
    if (halves) {
        CountInto(Data, NumBins, c, [&](double v) { return (v / 2 - halfLo) * halfF; });
    } else if (std::isnan(lo)) {
        // Nothing finite: only infinities can be counted, at the ends.
        CountInto(Data, NumBins, c, [&](double v) { return v < 0 ? -INF : INF; });
    } else if (span == 0) {
        // A constant so large that the widening rounded away: the bin the widening chooses.
        const double centreBin = (Floor(NumBins / 2.0) + 0.5) * NumBins / (NumBins + 1.0);
        const double c0 = range.Lo;
        CountInto(Data, NumBins, c, [&](double v) { return v < c0 ? -INF : v > c0 ? INF : centreBin; });
    } else if (std::isfinite(f)) {
        CountInto(Data, NumBins, c, [&](double v) { return (v - lo) * f; });
    } else {
        CountInto(Data, NumBins, c, [&](double v) { return (v - lo) / span * NumBins; });
    }

    // Position k (k + 1/2 for a centre) from the halves, kept at or below hi, which the doubled
    // sum may round past (to INF at the largest doubles).
    auto halfPosition = [&](double k) { return std::min(2 * (halfLo + k * halfW), hi); };
    if (Centred) {
        Bins.Size(NumBins, false);
        for (int k = 0; k < NumBins; ++k) Bins.Values()[k] = halves ? halfPosition(k + 0.5) : lo + w / 2 + k * w;
    } else {
        if (NumBins == INT_MAX) ERaise("NumBins + 1 edges exceed the vector size");
        Bins.Size(NumBins + 1, false);
        for (int k = 0; k <= NumBins; ++k) Bins.Values()[k] = halves ? halfPosition(k) : lo + k * w;
    }
    Results.Copy(*counts);
}

void ByCentres(const TVec& Data, const TVec& Bins, TVec& Results) {
    const int a = Bins.Length();
    const double* centre = Bins.Values();
    constexpr double Nudge = 2.220446049250313e-16;  // 2^-52
    TVecTemp mids, counts;
    mids->Size(std::max(a - 1, 1), false);
    double* m = mids->Values();
    for (int k = 0; k + 1 < a; ++k) {
        const double gap = centre[k + 1] - centre[k];
        const double mid = std::isinf(gap) ? centre[k] / 2 + centre[k + 1] / 2 : centre[k] + gap / 2;
        // An infinite midpoint stays where it is (∞ plus a nudge of ∞ is NaN).
        m[k] = std::isfinite(mid) ? mid + std::max(std::fabs(mid) * Nudge, Nudge) : mid;
    }
    counts->Size(a, false);
    // Bin = the number of nudged midpoints at or below x.
    CountInto(Data, a, counts->Values(),
              [&](double v) { return static_cast<double>(std::upper_bound(m, m + (a - 1), v) - m); });
    Results.Copy(*counts);
}

void ToCumulativeRelative(TVec& Results) {
    const double total = Results.Sum();
    if (!(total > 0)) {
        Results.SetVal(NAN);  // nothing counted: 0/0
        return;
    }
    CumulativeSum(Results);
    Results.Scale(1 / total);
}

}  // namespace

void Histogram(const TVec& Data, int NumBins, TVec& Results, TVec& Bins, bool Centred) {
    if (Data.Complex()) ERaise("Histogram : Data.Complex = true");
    if (NumBins <= 0) ERaise("Histogram : NumBins <= 0");
    detail::Guarded("Histogram : ", [&] { EqualWidth(Data, NumBins, Results, Bins, Centred); });
}

void Histogram(const TVec& Data, const TVec& Bins, TVec& Results) {
    if (Data.Complex()) ERaise("Histogram : Data.Complex = true");
    if (Bins.Complex()) ERaise("Histogram : Bins.Complex = true");
    if (Bins.Length() < 1) ERaise("Histogram : Bins.Length < 1");
    detail::Guarded("Histogram : ", [&] { ByCentres(Data, Bins, Results); });
}

void CumulativeHist(const TVec& Data, int NumBins, TVec& Results, TVec& Bins, bool Centred) {
    Histogram(Data, NumBins, Results, Bins, Centred);
    ToCumulativeRelative(Results);
}

void CumulativeHist(const TVec& Data, const TVec& Bins, TVec& Results) {
    Histogram(Data, Bins, Results);
    ToCumulativeRelative(Results);
}

}  // namespace Tesmora

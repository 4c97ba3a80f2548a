// Ascending sort of vectors, optionally carrying an index vector along.
//
// Real data: NaN values are first moved to the end (their position after sorting is not
// defined, but a comparison sort must never see them: a NaN breaks the strict weak order
// std::sort relies on, and with it the guarantee that it stays inside the range). Short runs
// are sorted with introsort; long ones with a least-significant-digit radix sort on the bit
// patterns (mapped so that unsigned order is numeric order), eight passes of 8 bits, skipping
// passes whose digit is the same for every element. Radix sorting is O(n), stable, and
// several times faster than any comparison sort at a million elements.
//
// Complex data sort by squared magnitude; equal magnitudes fall back to the quadrant order of
// CplxLess, so values on a circle come out by increasing phase from -pi to pi.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

#include <tesmora/Pellaro.h>
#include "detail/Memory.h"

namespace Tesmora {

namespace {

// Below this length introsort beats the radix passes' fixed cost.
constexpr std::size_t RadixThreshold = 2048;

// Unsigned key whose order is the numeric order of the (non-NaN) double: negative numbers
// have all bits flipped, non-negative ones just the sign bit.
inline std::uint64_t OrderedBits(double x) noexcept {
    const auto u = std::bit_cast<std::uint64_t>(x);
    return (u >> 63) != 0 ? ~u : (u | 0x8000000000000000ULL);
}

inline double FromOrderedBits(std::uint64_t k) noexcept {
    return std::bit_cast<double>((k >> 63) != 0 ? (k & 0x7FFFFFFFFFFFFFFFULL) : ~k);
}

// LSD radix sort of items by a 64-bit key; the result ends in `a`, `scratch` is workspace.
template <class Item, class KeyOf>
void RadixSort(Item* a, Item* scratch, std::size_t n, KeyOf key) {
    // Eight-bit digits: 256 output streams per pass stay within the cache and TLB; wider
    // digits save passes but the scattered writes then miss so often that each pass costs more.
    constexpr int DigitBits = 8;
    constexpr int Passes = 8;
    constexpr std::size_t Buckets = std::size_t{1} << DigitBits;
    std::vector<std::size_t> counts(Passes * Buckets, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = key(a[i]);
        for (int p = 0; p < Passes; ++p) ++counts[p * Buckets + ((k >> (p * DigitBits)) & (Buckets - 1))];
    }
    Item* src = a;
    Item* dst = scratch;
    for (int p = 0; p < Passes; ++p) {
        std::size_t* count = &counts[p * Buckets];
        const int shift = p * DigitBits;
        // Every element has the same digit: the pass would not move anything.
        if (count[(key(src[0]) >> shift) & (Buckets - 1)] == n) continue;
        std::size_t offset = 0;
        for (std::size_t b = 0; b < Buckets; ++b) {
            const std::size_t c = count[b];
            count[b] = offset;
            offset += c;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t k = key(src[i]);
            dst[count[(k >> shift) & (Buckets - 1)]++] = src[i];
        }
        std::swap(src, dst);
    }
    if (src != a) std::copy(src, src + n, a);
}

void SortRealValues(double* x, std::size_t n) {
    // The work arrays come before the first value moves, so a refused one leaves x as it was.
    const auto m = static_cast<std::size_t>(std::count_if(x, x + n, [](double v) { return !IsNan(v); }));
    if (m < RadixThreshold) {
        std::sort(x, std::partition(x, x + n, [](double v) { return !IsNan(v); }));
        return;
    }
    detail::TScratch<std::uint64_t> keys(m);
    detail::TScratch<std::uint64_t> scratch(m);
    std::partition(x, x + n, [](double v) { return !IsNan(v); });
    for (std::size_t i = 0; i < m; ++i) keys[i] = OrderedBits(x[i]);
    RadixSort(keys.data(), scratch.data(), m, [](std::uint64_t k) { return k; });
    for (std::size_t i = 0; i < m; ++i) x[i] = FromOrderedBits(keys[i]);
}

struct TCplxKey {
    double Key;
    TCplx Value;
    double Index;
};

bool CplxKeyLess(const TCplxKey& A, const TCplxKey& B) {
    if (A.Key != B.Key) return A.Key < B.Key;
    return CplxLess(A.Value, B.Value);
}

// Sorts the complex values (and indices, when given) of x[0..n).
void SortComplex(TCplx* x, double* index, std::size_t n) {
    std::vector<TCplxKey> keys(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = TCplxKey{x[i].Re * x[i].Re + x[i].Im * x[i].Im, x[i], index ? index[i] : 0.0};
    const auto finite = std::partition(keys.begin(), keys.end(), [](const TCplxKey& k) { return !IsNan(k.Key); });
    std::sort(keys.begin(), finite, CplxKeyLess);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = keys[i].Value;
        if (index) index[i] = keys[i].Index;
    }
}

void SortRealWithIndex(double* x, double* index, std::size_t n) {
    struct TPair {
        std::uint64_t Key;
        double Index;
    };
    detail::TScratch<TPair> pairs(n);
    std::size_t finite = 0;
    std::size_t last = n;
    // Non-NaN values from the front, NaN values from the back (they stay unsorted at the end).
    for (std::size_t i = 0; i < n; ++i) {
        if (IsNan(x[i]))
            pairs[--last] = TPair{std::bit_cast<std::uint64_t>(x[i]), index[i]};
        else
            pairs[finite++] = TPair{OrderedBits(x[i]), index[i]};
    }
    if (finite < RadixThreshold) {
        std::sort(pairs.data(), pairs.data() + finite, [](const TPair& a, const TPair& b) { return a.Key < b.Key; });
    } else {
        detail::TScratch<TPair> scratch(finite);
        RadixSort(pairs.data(), scratch.data(), finite, [](const TPair& p) { return p.Key; });
    }
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = i < finite ? FromOrderedBits(pairs[i].Key) : std::bit_cast<double>(pairs[i].Key);
        index[i] = pairs[i].Index;
    }
}

}  // namespace

TVec& TVec::SortAscend() {
    const auto n = static_cast<std::size_t>(FLength);
    if (n < 2) return *this;
    if (FComplex) {
        SortComplex(CValues(), nullptr, n);
        return *this;
    }
    SortRealValues(Values(), n);
    return *this;
}

TVec& TVec::SortAscend(TVec& IndexVec) {
    if (&IndexVec == this) ERaise("Self = IndexVec");
    // The index is built apart and handed over only once the sort has succeeded: a refused block
    // (the index's or the sort's) leaves both vectors as they were.
    TVec built;
    built.Size(FLength, false);
    const auto n = static_cast<std::size_t>(FLength);
    double* index = built.Values();
    for (std::size_t i = 0; i < n; ++i) index[i] = static_cast<double>(i);
    if (n >= 2) {
        if (FComplex)
            SortComplex(CValues(), index, n);
        else
            SortRealWithIndex(Values(), index, n);
    }
    std::swap(IndexVec.FBlock, built.FBlock);
    std::swap(IndexVec.FLength, built.FLength);
    std::swap(IndexVec.FComplex, built.FComplex);
    std::swap(IndexVec.FCapacity, built.FCapacity);
    return *this;
}

}  // namespace Tesmora

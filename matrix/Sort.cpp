// Ascending sort of vectors, optionally carrying an index vector along.
//
// Real data: NaN values are first moved to the end (their position after sorting is not
// defined, but the comparison sort must never see them: a NaN breaks the strict weak order
// std::sort relies on, and with it the guarantee that it stays inside the range). The rest is
// sorted with introsort, O(n log n) in the worst case.
//
// Complex data sort by squared magnitude; equal magnitudes fall back to the quadrant order of
// CplxLess, so values on a circle come out by increasing phase from -pi to pi.
#include <algorithm>
#include <numeric>
#include <vector>

#include "Pellaro.h"

namespace Tesmora {

namespace {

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
        double Value;
        double Index;
    };
    std::vector<TPair> pairs(n);
    for (std::size_t i = 0; i < n; ++i) pairs[i] = TPair{x[i], index[i]};
    const auto finite = std::partition(pairs.begin(), pairs.end(), [](const TPair& p) { return !IsNan(p.Value); });
    std::sort(pairs.begin(), finite, [](const TPair& a, const TPair& b) { return a.Value < b.Value; });
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = pairs[i].Value;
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
    double* x = Values();
    double* end = std::partition(x, x + n, [](double v) { return !IsNan(v); });
    std::sort(x, end);
    return *this;
}

TVec& TVec::SortAscend(TVec& IndexVec) {
    if (&IndexVec == this) ERaise("Self = IndexVec");
    IndexVec.Size(FLength, false);
    const auto n = static_cast<std::size_t>(FLength);
    double* index = IndexVec.Values();
    for (std::size_t i = 0; i < n; ++i) index[i] = static_cast<double>(i);
    if (n < 2) return *this;
    if (FComplex)
        SortComplex(CValues(), index, n);
    else
        SortRealWithIndex(Values(), index, n);
    return *this;
}

}  // namespace Tesmora

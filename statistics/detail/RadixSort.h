// Sorting doubles by a least-significant-digit radix sort on order-preserving integer keys, for
// the tests that sort 10⁵ values and more: eight counting passes instead of n log n comparisons.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tesmora::detail {

// A key whose unsigned order is the order of the doubles (NaN excluded; −0 and +0 one key).
inline std::uint64_t OrderKey(double v) {
    if (v == 0) v = 0;  // −0 → +0
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b >> 63 ? ~b : b | (std::uint64_t{1} << 63);
}

inline double KeyValue(std::uint64_t k) {
    const std::uint64_t b = k >> 63 ? k & ~(std::uint64_t{1} << 63) : ~k;
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// V sorted ascending (no NaN in V): keys radix-sorted byte by byte, passes whose byte is the same
// for every key skipped, then turned back into the values.
inline void RadixSortValues(std::vector<double>& V) {
    const std::size_t n = V.size();
    std::vector<std::uint64_t> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = OrderKey(V[i]);
    for (int shift = 0; shift < 64; shift += 8) {
        std::size_t count[257] = {};
        for (std::uint64_t k : a) ++count[(k >> shift & 0xFF) + 1];
        bool trivial = false;
        for (int d = 1; d <= 256; ++d)
            if (count[d] == n) trivial = true;
        if (trivial) continue;
        for (int d = 0; d < 256; ++d) count[d + 1] += count[d];
        for (std::uint64_t k : a) b[count[k >> shift & 0xFF]++] = k;
        a.swap(b);
    }
    for (std::size_t i = 0; i < n; ++i) V[i] = KeyValue(a[i]);
}

}  // namespace Tesmora::detail

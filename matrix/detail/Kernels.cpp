// Vector kernels; see Kernels.h for what each computes, the method, the threshold rule and
// the accuracy notes.
#include "Kernels.h"

#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && (defined(__AVX__) || defined(__SSE2__))
#define TESMORA_STREAM_STORES 1
#include <immintrin.h>
#endif

namespace Tesmora::detail::kernel {

namespace {

constexpr double QuietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Squares of magnitudes between these bounds neither overflow nor lose bits to underflow.
constexpr double SquareLow = 0x1p-1000;   // about 9.3e-302
constexpr double SquareHigh = 0x1p+1000;  // about 1.1e+301
// Work is done in chunks of this many elements where a loop needs scratch space.
constexpr std::size_t Chunk = 256;

using cplx = std::complex<double>;

// The array-oriented access std::complex guarantees: n interleaved pairs are n complex values.
inline cplx* AsComplex(double* p) noexcept { return reinterpret_cast<cplx*>(p); }
inline const cplx* AsComplex(const double* p) noexcept { return reinterpret_cast<const cplx*>(p); }

// 1/z for one element under the threshold rule, computed without squaring |z| (the slow path
// of CplxInvThresh for tiny, huge, non-finite or thresholded elements).
inline void InvOneSafe(double re, double im, double t, double& outRe, double& outIm) noexcept {
    if (std::isnan(re) || std::isnan(im)) {
        outRe = outIm = QuietNaN;
        return;
    }
    if (std::isinf(re) || std::isinf(im)) {
        outRe = std::copysign(0.0, re);
        outIm = std::copysign(0.0, -im);
        return;
    }
    const double m = std::hypot(re, im);
    if (m == 0) {
        outRe = 1.0 / t;
        outIm = 0.0;
        return;
    }
    // Unit vector first, so neither 1/m nor the division by m leaves the double range early.
    const double ur = re / m;
    const double ui = im / m;
    const double scale = m < t ? t : m;
    outRe = ur / scale;
    outIm = -ui / scale;
}

// Main loop of the complex reciprocal: conj(z)/|z|^2 where |z|^2 is safe, flagging the rest.
inline bool CplxInvFast(double* __restrict dst, const double* __restrict src, std::size_t n, double t) noexcept {
    const double low = std::max(t * t, SquareLow);
    int bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double re = src[2 * i];
        const double im = src[2 * i + 1];
        const double p = re * re + im * im;
        bad |= !(p >= low && p <= SquareHigh);
        dst[2 * i] = re / p;
        dst[2 * i + 1] = -im / p;
    }
    return bad != 0;
}

inline bool NeedsSafeInv(double re, double im, double t) noexcept {
    const double p = re * re + im * im;
    return !(p >= std::max(t * t, SquareLow) && p <= SquareHigh);
}


// Results at least this long (in doubles) are written with non-temporal stores.
constexpr std::size_t StreamThreshold = std::size_t{1} << 19;

#ifdef TESMORA_STREAM_STORES
#ifdef __AVX__
using TPack = __m256d;
constexpr std::size_t PackWidth = 4;
inline TPack LoadPack(const double* p) noexcept { return _mm256_loadu_pd(p); }
inline void StreamPack(double* p, TPack v) noexcept { _mm256_stream_pd(p, v); }
#else
using TPack = __m128d;
constexpr std::size_t PackWidth = 2;
inline TPack LoadPack(const double* p) noexcept { return _mm_loadu_pd(p); }
inline void StreamPack(double* p, TPack v) noexcept { _mm_stream_pd(p, v); }
#endif

// dst = op(a, b) with non-temporal stores: a scalar head until dst is aligned for them, then
// two packs per step (op works on doubles and on packs alike), then a scalar tail.
template <class Op>
void StreamBinary(double* __restrict dst, const double* __restrict a, const double* __restrict b, std::size_t n,
                  Op op) noexcept {
    constexpr std::size_t alignBytes = PackWidth * sizeof(double);
    std::size_t i = 0;
    while (i < n && reinterpret_cast<std::uintptr_t>(dst + i) % alignBytes != 0) {
        dst[i] = op(a[i], b[i]);
        ++i;
    }
    for (; i + 2 * PackWidth <= n; i += 2 * PackWidth) {
        const TPack x0 = op(LoadPack(a + i), LoadPack(b + i));
        const TPack x1 = op(LoadPack(a + i + PackWidth), LoadPack(b + i + PackWidth));
        StreamPack(dst + i, x0);
        StreamPack(dst + i + PackWidth, x1);
    }
    for (; i < n; ++i) dst[i] = op(a[i], b[i]);
    _mm_sfence();  // order the streamed stores before whatever the caller writes next
}
#endif

// a / b, with the invalid quotients (0/0, inf/inf) given the library's NaN, the positive quiet
// one, where the hardware writes its default NaN with the sign bit set; NaN operands pass
// through unchanged. For doubles and, where stores are streamed, for packs.
inline double Quotient(double a, double b) noexcept {
    const double q = a / b;
    return (q != q && a == a && b == b) ? QuietNaN : q;
}
#ifdef TESMORA_STREAM_STORES
inline TPack Quotient(TPack a, TPack b) noexcept {
#ifdef __AVX__
    const TPack q = _mm256_div_pd(a, b);
    const TPack invalid = _mm256_and_pd(_mm256_cmp_pd(q, q, _CMP_UNORD_Q), _mm256_cmp_pd(a, b, _CMP_ORD_Q));
    return _mm256_blendv_pd(q, _mm256_set1_pd(QuietNaN), invalid);
#else
    const TPack q = _mm_div_pd(a, b);
    const TPack invalid = _mm_and_pd(_mm_cmpunord_pd(q, q), _mm_cmpord_pd(a, b));
    return _mm_or_pd(_mm_andnot_pd(invalid, q), _mm_and_pd(invalid, _mm_set1_pd(QuietNaN)));
#endif
}
#endif

// dst = op(a, b): streamed when the result is long, a plain vectorized loop otherwise.
// Total is the length of the whole result, of which dst may be one thread's piece.
template <class Op>
inline void Binary(double* __restrict dst, const double* __restrict a, const double* __restrict b, std::size_t n,
                   std::size_t total, Op op) noexcept {
    (void)total;  // read only where stores are streamed
#ifdef TESMORA_STREAM_STORES
    if (total >= StreamThreshold) {
        StreamBinary(dst, a, b, n, op);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) dst[i] = op(a[i], b[i]);
}

void ColumnSumsRec(const double* __restrict a, std::size_t rows, std::size_t cols, double* __restrict out,
                   double* __restrict scratch) noexcept {
    constexpr std::size_t BlockRows = 64;
    if (rows <= BlockRows) {
        std::memcpy(out, a, cols * sizeof(double));
        for (std::size_t r = 1; r < rows; ++r) Add(out, a + r * cols, cols);
        return;
    }
    std::size_t half = (rows / 2 + BlockRows - 1) / BlockRows * BlockRows;
    if (half >= rows) half = rows / 2;
    ColumnSumsRec(a, half, cols, out, scratch + cols);
    ColumnSumsRec(a + half * cols, rows - half, cols, scratch, scratch + cols);
    Add(out, scratch, cols);
}

// ------------------------------------------------------------------ exp and log, element by element
//
// Straight-line code per element, no calls and no branches, so that a `#pragma omp simd` loop
// over them becomes vector code. F says whether fused multiply-add may be used (true only in
// the variants compiled for processors that have it). Each function exists in a fast form for
// the ordinary range and a full form that is right everywhere; the array loops choose per
// chunk of elements (see ExpArray).

#define TESMORA_INLINE [[gnu::always_inline]] inline

using u64 = std::uint64_t;

template <bool F>
TESMORA_INLINE double Mad(double a, double b, double c) noexcept {
    if constexpr (F) {
        return __builtin_fma(a, b, c);
    } else {
        return a * b + c;
    }
}

// A value as an unevaluated sum Hi + Lo, |Lo| at most about half an ulp of Hi. Returned by
// value throughout: out-parameters would become per-lane arrays in memory inside simd loops.
struct TDouble2 {
    double Hi, Lo;
};

// a·b exactly (Dekker's product without fused multiply-add).
template <bool F>
TESMORA_INLINE TDouble2 TwoProd(double a, double b) noexcept {
    const double p = a * b;
    if constexpr (F) {
        return {p, __builtin_fma(a, b, -p)};
    } else {
        constexpr double Split = 0x1p27 + 1;
        const double ta = Split * a, tb = Split * b;
        const double ah = ta - (ta - a), bh = tb - (tb - b);
        const double al = a - ah, bl = b - bh;
        return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
    }
}

// ln 2 in two parts: Ln2Hi has 32 significant bits, so k·Ln2Hi is exact for |k| < 2^21 and
// x − k·Ln2Hi is exact in the reduction of exp (Cody and Waite).
constexpr double Ln2Hi = 0x1.62e42feep-1;
constexpr double Ln2Lo = 0x1.a39ef35793c76p-33;
constexpr double Log2e = 0x1.71547652b82fep0;
// Adding 1.5·2^52 rounds a double of magnitude below 2^51 to an integer held in the low bits.
constexpr double Shifter = 0x1.8p52;
// Where the fast exp is valid: the result and 2^n are normal numbers.
constexpr double ExpFastLimit = 708.0;

// exp(r) − 1 for |r| <= ln2/2 as r + r²/2 + r³·Q(r); minimax Q of degree 8 from
// scripts/refdata/exp_log_coefficients.py, relative error 2^-57.3 with the coefficients as rounded.
template <bool F>
TESMORA_INLINE double ExpPoly(double r) noexcept {
    // Estrin's scheme: as many operations as Horner's, half the dependency chain.
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double a0 = Mad<F>(0.04166666666660399, r, 0.16666666666666433);
    const double a1 = Mad<F>(0.001388888892677915, r, 0.00833333333349992);
    const double a2 = Mad<F>(2.4801508706206532e-05, r, 0.00019841269466422179);
    const double a3 = Mad<F>(2.762517664637972e-07, r, 2.7557640742676906e-06);
    const double b0 = Mad<F>(a1, r2, a0);
    const double b1 = Mad<F>(a3, r2, a2);
    const double q = Mad<F>(Mad<F>(2.4978398077974212e-08, r4, b1), r4, b0);
    // 1 + (r + r²·(1/2 + r·q)): the small terms first, the 1 last.
    return 1.0 + Mad<F>(r2, Mad<F>(r, q, 0.5), r);
}

// exp(x + lo) for |x| <= ExpFastLimit, |lo| tiny: n = round(x/ln2), r = x − n·ln2 + lo,
// result 2^n·exp(r) with 2^n added to the exponent bits.
template <bool F, bool WithLo>
TESMORA_INLINE double ExpFast(double x, double lo = 0) noexcept {
    double kd = Mad<F>(x, Log2e, Shifter);
    const u64 scale = std::bit_cast<u64>(kd) << 52;  // n in the exponent field
    kd -= Shifter;
    double r = Mad<F>(-kd, Ln2Hi, x);
    r = Mad<F>(-kd, Ln2Lo, r);
    if constexpr (WithLo) r += lo;
    return std::bit_cast<double>(std::bit_cast<u64>(ExpPoly<F>(r)) + scale);
}

// exp(x + lo) for every x: x is clamped to [-746, 710] (lo then dropped), beyond which the
// result is 0 or +inf anyway, and 2^n is applied as two normal factors 2^floor(n/2)·2^ceil(n/2), so that overflow
// gives +inf and a subnormal result is rounded once. NaN propagates through the polynomial.
template <bool F, bool WithLo>
TESMORA_INLINE double ExpFull(double x, double lo = 0) noexcept {
    double xc = x < -746.0 ? -746.0 : x;
    xc = xc > 710.0 ? 710.0 : xc;
    double kd = Mad<F>(xc, Log2e, Shifter);
    const u64 m = std::bit_cast<u64>(kd) - (std::bit_cast<u64>(Shifter) - 2048);  // n + 2048 > 0
    kd -= Shifter;
    double r = Mad<F>(-kd, Ln2Hi, xc);
    r = Mad<F>(-kd, Ln2Lo, r);
    // A clamped x drops its tail: beside a huge x (a power with a huge exponent, 0.5^1e100)
    // the tail itself is huge and would carry r far outside the polynomial's range.
    if constexpr (WithLo) r += xc == x ? lo : 0.0;
    const u64 m1 = m >> 1;
    const double s1 = std::bit_cast<double>((m1 - 1) << 52);      // 2^floor(n/2)
    const double s2 = std::bit_cast<double>((m - m1 - 1) << 52);  // 2^ceil(n/2)
    return ExpPoly<F>(r) * s1 * s2;
}

// The reduction of ln for a positive normal x: x = 2^k·(1 + f) with 1 + f in [√½, √2);
// f (exact) and k as a double, both from integer operations on the bits.
struct TLnReduced {
    double F, K;
};

TESMORA_INLINE TLnReduced LnReduce(double x) noexcept {
    const u64 ix = std::bit_cast<u64>(x);
    const u64 t = ix - 0x3fe6a09e667f3bcdULL;  // the bits of √½
    const u64 iz = ix - (t & 0xfff0000000000000ULL);
    const u64 kb = (t + 0x8000000000000000ULL) >> 52;  // k + 2048 in [0, 4096)
    return {std::bit_cast<double>(iz) - 1.0,
            std::bit_cast<double>(kb | 0x4330000000000000ULL) - (0x1p52 + 2048.0)};
}

// R(z) = z·P(z) with 2 atanh(s) = 2s + s·R(s²) for |s| <= (√2−1)/(√2+1); minimax P of degree 6
// from scripts/refdata/exp_log_coefficients.py, relative error of the logarithm 2^-58.9.
template <bool F>
TESMORA_INLINE double LnPoly(double z) noexcept {
    const double z2 = z * z;
    const double a0 = Mad<F>(0.3999999999941467, z, 0.6666666666666734);
    const double a1 = Mad<F>(0.22222198573051388, z, 0.28571428742389104);
    const double a2 = Mad<F>(0.15314050406599916, z, 0.1818356433233702);
    const double b0 = Mad<F>(a1, z2, a0);
    const double b1 = Mad<F>(0.14795951049984662, z2, a2);
    return z * Mad<F>(b1, z2 * z2, b0);
}

// ln x for a positive normal finite x: ln(1 + f) = 2 atanh(s), s = f/(2 + f), assembled as
// k·ln2 + f − (f²/2 − s·(f²/2 + R)) so that the large terms are added last.
template <bool F>
TESMORA_INLINE double LnFast(double x) noexcept {
    const auto [f, kd] = LnReduce(x);
    const double s = f / (2.0 + f);
    const double r = LnPoly<F>(s * s);
    const double hfsq = 0.5 * f * f;
    return kd * Ln2Hi - ((hfsq - Mad<F>(s, hfsq + r, kd * Ln2Lo)) - f);
}

// ln x for every x: subnormals are scaled by 2^52 first; ln 0 = -inf, ln(x < 0) = NaN,
// ln(+inf) = +inf, NaN stays NaN (quieted).
template <bool F>
TESMORA_INLINE double LnFull(double x) noexcept {
    const bool tiny = x < 0x1p-1022;
    const auto [f, k] = LnReduce(tiny ? x * 0x1p52 : x);
    const double kd = tiny ? k - 52.0 : k;
    const double s = f / (2.0 + f);
    const double r = LnPoly<F>(s * s);
    const double hfsq = 0.5 * f * f;
    const double y = kd * Ln2Hi - ((hfsq - Mad<F>(s, hfsq + r, kd * Ln2Lo)) - f);
    return (x > 0 && x < Infinity) ? y : (x < 0 ? QuietNaN : (x == 0 ? -Infinity : x + x));
}

// ln x as hi + lo for the power: LnFast with its last two additions done exactly, f − v
// and k·Ln2Hi + (f − v) (each by Fast2Sum: |f| > |v| and k = 0 or |k·Ln2Hi| > |f − v|, up to
// negligible tails). What is left is the rounding of the small part v ≈ f²/2, at most about
// 2^-56 absolute, so e·ln x comes out with an absolute error near |e|·2^-56 rather than the
// relative 2^-53 of a rounded ln x. tiny marks a subnormal x scaled by 2^52 on entry.
template <bool F>
TESMORA_INLINE TDouble2 LnPair(double x, bool tiny) noexcept {
    const auto [f, k] = LnReduce(x);
    const double kd = tiny ? k - 52.0 : k;
    const double s = f / (2.0 + f);
    const double r = LnPoly<F>(s * s);
    const double hfsq = 0.5 * f * f;
    const double v = hfsq - Mad<F>(s, hfsq + r, kd * Ln2Lo);
    const double w = f - v;
    const double wl = (f - w) - v;
    const double a = kd * Ln2Hi;
    const double hi = a + w;
    return {hi, (w - (hi - a)) + wl};
}

// e·(hi + lo) as head and tail.
template <bool F>
TESMORA_INLINE TDouble2 PowerProduct(double e, TDouble2 ln) noexcept {
    const TDouble2 p = TwoProd<F>(e, ln.Hi);
    return {p.Hi, Mad<F>(e, ln.Lo, p.Lo)};
}

// e·ln x as head (returned) and tail (stored) for a positive normal x. (The pair types stay
// inside the inlined functions: declared in the body of a simd loop, they would become
// per-lane arrays in memory for some targets.)
template <bool F>
TESMORA_INLINE double PowerExponent(double x, double e, double* tail) noexcept {
    const TDouble2 y = PowerProduct<F>(e, LnPair<F>(x, false));
    *tail = y.Lo;
    return y.Hi;
}

// x^e for every x and e: the logarithm pair of the scaled x, the special values of ln
// patched in, the tail dropped where the product is not finite (it would be NaN), then the
// full exp.
template <bool F>
TESMORA_INLINE double PowerFull(double x, double e) noexcept {
    const bool tiny = x < 0x1p-1022;
    TDouble2 ln = LnPair<F>(tiny ? x * 0x1p52 : x, tiny);
    const bool ordinary = x > 0 && x < Infinity;
    ln.Hi = ordinary ? ln.Hi : (x < 0 ? QuietNaN : (x == 0 ? -Infinity : x + x));
    ln.Lo = ordinary ? ln.Lo : 0.0;
    const TDouble2 y = PowerProduct<F>(e, ln);
    const double r = ExpFull<F, true>(y.Hi, std::fabs(y.Hi) < Infinity ? y.Lo : 0.0);
    // Selected at the end: the sign of a NaN carried through the arithmetic depends on the
    // operand order the compiler picks.
    return x < 0 ? QuietNaN : r;
}

// ------------------------------------------------------------------ array loops over them
//
// Arrays go by chunks of Chunk elements. One pass computes the fast form of every element and
// notes whether any argument lies outside the ordinary range (finite arguments whose results
// are normal numbers), keeping a copy of the arguments in scratch; a chunk so marked is then
// redone with the full forms from that copy. Nearly all data takes the fast path alone, which
// is about 1.6 times as fast as the full forms with their selections; special values or
// extreme results cost the full forms for the chunks that hold them only. Checking inside the
// computing loop rather than in a scan before it matters: a separate scan waits for memory
// without overlapping the arithmetic (measured: 30% slower). dst may equal src (each element
// is read before it is written, and only by its own iteration).

TESMORA_INLINE bool ExpArgOutside(double x) noexcept { return !(std::fabs(x) <= ExpFastLimit); }

TESMORA_INLINE bool LnArgOutside(double x) noexcept {
    return !(x >= 0x1p-1022 && x <= std::numeric_limits<double>::max());
}

template <bool F>
TESMORA_INLINE void ExpArray(double* dst, const double* src, std::size_t n) noexcept {
    alignas(64) double saved[Chunk];
    for (std::size_t s = 0; s < n; s += Chunk) {
        const std::size_t m = std::min(Chunk, n - s);
        const double* x = src + s;
        double* y = dst + s;
        double outside = 0;  // a count kept in doubles, so that SSE2 vectorizes it too
#pragma omp simd reduction(+ : outside)
        for (std::size_t i = 0; i < m; ++i) {
            const double v = x[i];
            saved[i] = v;
            y[i] = ExpFast<F, false>(v);
            outside += ExpArgOutside(v) ? 1.0 : 0.0;
        }
        if (outside != 0) {
#pragma omp simd
            for (std::size_t i = 0; i < m; ++i) y[i] = ExpFull<F, false>(saved[i]);
        }
    }
}

template <bool F>
TESMORA_INLINE void LnArray(double* dst, const double* src, std::size_t n) noexcept {
    alignas(64) double saved[Chunk];
    for (std::size_t s = 0; s < n; s += Chunk) {
        const std::size_t m = std::min(Chunk, n - s);
        const double* x = src + s;
        double* y = dst + s;
        double outside = 0;  // a count kept in doubles, so that SSE2 vectorizes it too
#pragma omp simd reduction(+ : outside)
        for (std::size_t i = 0; i < m; ++i) {
            const double v = x[i];
            saved[i] = v;
            y[i] = LnFast<F>(v);
            outside += LnArgOutside(v) ? 1.0 : 0.0;
        }
        if (outside != 0) {
#pragma omp simd
            for (std::size_t i = 0; i < m; ++i) y[i] = LnFull<F>(saved[i]);
        }
    }
}

// x^e in place, in two loops over each chunk: the ln pair times e into scratch, then the fast
// exp. Split so, the two halves run about 25% faster than as one loop body (measured): the
// dependency chain through both is too long for the processor to overlap enough elements.
// The chunk is redone in full if a base is not a positive normal number or a product leaves
// the fast exp's range.
template <bool F>
TESMORA_INLINE void PowerArray(double* x, std::size_t n, double e) noexcept {
    alignas(64) double saved[Chunk];
    alignas(64) double head[Chunk];
    alignas(64) double tail[Chunk];
    for (std::size_t s = 0; s < n; s += Chunk) {
        const std::size_t m = std::min(Chunk, n - s);
        double* xs = x + s;
        double outside = 0;  // a count kept in doubles, so that SSE2 vectorizes it too
#pragma omp simd reduction(+ : outside)
        for (std::size_t i = 0; i < m; ++i) {
            const double v = xs[i];
            saved[i] = v;
            head[i] = PowerExponent<F>(v, e, tail + i);
            outside += LnArgOutside(v) ? 1.0 : 0.0;
        }
#pragma omp simd reduction(+ : outside)
        for (std::size_t i = 0; i < m; ++i) {
            xs[i] = ExpFast<F, true>(head[i], tail[i]);
            outside += ExpArgOutside(head[i]) ? 1.0 : 0.0;
        }
        if (outside != 0) {
#pragma omp simd
            for (std::size_t i = 0; i < m; ++i) xs[i] = PowerFull<F>(saved[i], e);
        }
    }
}

template <bool F>
TESMORA_INLINE void SqrtArray(double* x, std::size_t n) noexcept {
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) x[i] = x[i] < 0 ? QuietNaN : std::sqrt(x[i]);  // not the sign-bit NaN
}

// ------------------------------------------------------------------ compensated dot products
//
// Dot2 of Ogita, Rump and Oishi ("Accurate sum and dot product", SIAM J. Sci. Comput. 26, 2005):
// each product split exactly into p + e (TwoProd), p added by Knuth's TwoSum, and the two error
// terms collected in a second sum. The result is as accurate as if the plain sum were formed in
// twice the working precision and then rounded: |error| <= eps·|Σ| + (n·eps)²·Σ|a·b|. A lag-1
// autocorrelation of centred data is such a sum: its terms are of the size of the variance
// while the sum is often hundreds of times smaller (NIST's PiDigits), and plain or pairwise
// summation loses those digits.
// Lanes: DotLanes independent Dot2 sums over interleaved elements, so the loop becomes SIMD
// code; the lanes are merged by TwoSum at the end. A product or partial sum that overflows
// makes the compensation NaN (inf − inf), so a non-finite result is recomputed as a plain sum,
// which keeps the library's Inf and NaN propagation.
// Cost: none measurable (bench VecAutoCorrNormal, 10^4 doubles in cache and 10^6 from memory,
// AVX-512: within 5% of the plain sum, either way). The plain reduction waits on the latency of
// its one chain of additions; the error-free transformations fill the slots it leaves idle.
// The autocorrelation's lags go in groups over each stretch of the series (AccurateLags), with
// a third of the additions moved to the multiply-add units (AddDot): 10^4 doubles and 11 lags
// in about 0.7 of the time of one lag after another, the sums unchanged bit for bit.

constexpr std::size_t DotLanes = 8;

// s + err == a + b exactly (Knuth, TAOCP vol. 2, 4.2.2).
TESMORA_INLINE TDouble2 TwoSum(double a, double b) noexcept {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The lanes' sum as an unrounded pair, so sums over pieces of an array can be joined exactly.
TESMORA_INLINE TDouble2 MergeLanes(const double* hi, const double* lo) noexcept {
    double h = 0, l = 0;
    for (std::size_t j = 0; j < DotLanes; ++j) {
        const TDouble2 t = TwoSum(h, hi[j]);
        h = t.Hi;
        l += t.Lo + lo[j];
    }
    return {h, l};
}

// 1.0 that the compiler cannot see through, so u·one ± v stays a fused multiply-add.
TESMORA_INLINE double OpaqueOne() noexcept {
    double one = 1.0;
#if defined(__GNUC__) && defined(__x86_64__)
    __asm__("" : "+x"(one));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(one));
#endif
    return one;
}

// Lane j of a double-double sum gains x·y exactly. With fused multiply-add, three of the eight
// additions are issued as u·1 ± v, which rounds exactly as u ± v: an addition-only body keeps
// the adders busy while the multiply-add units, which most x86 cores keep apart from them, wait
// (measured: the lagged sums ran about 1.3 times as fast, bit for bit the same). `one` is 1.0.
template <bool F>
TESMORA_INLINE void AddDot(double* hi, double* lo, std::size_t j, double x, double y, double one) noexcept {
    const TDouble2 p = TwoProd<F>(x, y);
    if constexpr (F) {
        const double h = hi[j];
        const double s = h + p.Hi;
        const double bb = __builtin_fma(s, one, -h);                      // s − h
        const double err = (h - (s - bb)) + __builtin_fma(-bb, one, p.Hi);  // + (p.Hi − bb)
        hi[j] = s;
        lo[j] += __builtin_fma(err, one, p.Lo);                           // err + p.Lo
    } else {
        (void)one;
        const TDouble2 t = TwoSum(hi[j], p.Hi);
        hi[j] = t.Hi;
        lo[j] += t.Lo + p.Lo;
    }
}

// Σ a[i]·b[i] over n doubles.
template <bool F>
TESMORA_INLINE TDouble2 AccurateDotPair(const double* __restrict a, const double* __restrict b,
                                        std::size_t n) noexcept {
    double hi[DotLanes] = {}, lo[DotLanes] = {};
    const double one = OpaqueOne();
    std::size_t i = 0;
    for (; i + DotLanes <= n; i += DotLanes) {
#pragma omp simd
        for (std::size_t j = 0; j < DotLanes; ++j) AddDot<F>(hi, lo, j, a[i + j], b[i + j], one);
    }
    for (std::size_t j = 0; i < n; ++i, ++j) AddDot<F>(hi, lo, j, a[i], b[i], one);
    return MergeLanes(hi, lo);
}

// Lagged sums Σ x[i+k]·x[i] over begin ≤ i < min(end, n − k) for the lags k = lag0, lag0 + 1,
// …, lag0 + count − 1 (count ≤ LagGroup), into out[k − lag0]: the lags of a group share each
// load of x[i] and run side by side, which gives the adders independent chains to overlap. Each
// lag's lanes see the same elements in the same order as AccurateDotPair over its own range,
// so the pairs are those of the one-lag loop bit for bit.
constexpr std::size_t LagGroup = 4;

template <bool F, std::size_t G>
TESMORA_INLINE void AccurateLagGroup(const double* __restrict x, std::size_t begin, std::size_t end,
                                     std::size_t n, std::size_t lag0, TDouble2* out) noexcept {
    double hi[G][DotLanes] = {}, lo[G][DotLanes] = {};
    const double one = OpaqueOne();
    std::size_t len[G];
    for (std::size_t g = 0; g < G; ++g) {
        const std::size_t k = lag0 + g;
        const std::size_t stop = std::min(end, n > k ? n - k : 0);
        len[g] = stop > begin ? stop - begin : 0;
    }
    const double* b = x + begin;
    // The last lag has the shortest range: its full vectors are everyone's.
    const std::size_t shared = len[G - 1] - len[G - 1] % DotLanes;
    for (std::size_t i = 0; i < shared; i += DotLanes) {
        for (std::size_t g = 0; g < G; ++g) {
            const double* a = b + lag0 + g;
#pragma omp simd
            for (std::size_t j = 0; j < DotLanes; ++j) AddDot<F>(hi[g], lo[g], j, a[i + j], b[i + j], one);
        }
    }
    for (std::size_t g = 0; g < G; ++g) {
        const double* a = b + lag0 + g;
        std::size_t i = shared;
        for (; i + DotLanes <= len[g]; i += DotLanes) {
#pragma omp simd
            for (std::size_t j = 0; j < DotLanes; ++j) AddDot<F>(hi[g], lo[g], j, a[i + j], b[i + j], one);
        }
        for (std::size_t j = 0; i < len[g]; ++i, ++j) AddDot<F>(hi[g], lo[g], j, a[i], b[i], one);
        out[g] = MergeLanes(hi[g], lo[g]);
    }
}

template <bool F>
TESMORA_INLINE void AccurateLags(const double* __restrict x, std::size_t begin, std::size_t end, std::size_t n,
                                 std::size_t lag0, std::size_t count, TDouble2* out) noexcept {
    for (; count >= LagGroup; count -= LagGroup, lag0 += LagGroup, out += LagGroup)
        AccurateLagGroup<F, LagGroup>(x, begin, end, n, lag0, out);
    switch (count) {
        case 3: AccurateLagGroup<F, 3>(x, begin, end, n, lag0, out); break;
        case 2: AccurateLagGroup<F, 2>(x, begin, end, n, lag0, out); break;
        case 1: AccurateLagGroup<F, 1>(x, begin, end, n, lag0, out); break;
        default: break;
    }
}

template <bool F>
TESMORA_INLINE double AccurateDotArray(const double* __restrict a, const double* __restrict b,
                                       std::size_t n) noexcept {
    const TDouble2 p = AccurateDotPair<F>(a, b, n);
    const double r = p.Hi + p.Lo;
    if (std::isfinite(r)) return r;
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

// Σ a[i]·b[i+1] − a[i+1]·b[i] over n interleaved complex pairs: the imaginary part of
// Σ conj(a)·b.
template <bool F>
TESMORA_INLINE void AddCross(double* hi, double* lo, std::size_t j, const double* a, const double* b) noexcept {
    const TDouble2 p = TwoProd<F>(a[0], b[1]);
    const TDouble2 q = TwoProd<F>(-a[1], b[0]);
    const TDouble2 t = TwoSum(hi[j], p.Hi);
    const TDouble2 u = TwoSum(t.Hi, q.Hi);
    hi[j] = u.Hi;
    lo[j] += (t.Lo + u.Lo) + (p.Lo + q.Lo);
}

template <bool F>
TESMORA_INLINE TDouble2 AccurateCrossPair(const double* __restrict a, const double* __restrict b,
                                          std::size_t n) noexcept {
    double hi[DotLanes] = {}, lo[DotLanes] = {};
    std::size_t i = 0;
    for (; i + DotLanes <= n; i += DotLanes) {
#pragma omp simd
        for (std::size_t j = 0; j < DotLanes; ++j) AddCross<F>(hi, lo, j, a + 2 * (i + j), b + 2 * (i + j));
    }
    for (std::size_t j = 0; i < n; ++i, ++j) AddCross<F>(hi, lo, j, a + 2 * i, b + 2 * i);
    return MergeLanes(hi, lo);
}

// The plain sum of the cross terms: the fallback when the compensated one is not finite.
inline double PlainCross(const double* a, const double* b, std::size_t n) noexcept {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += a[2 * i] * b[2 * i + 1] - a[2 * i + 1] * b[2 * i];
    return s;
}

template <bool F>
TESMORA_INLINE double AccurateCrossArray(const double* __restrict a, const double* __restrict b,
                                         std::size_t n) noexcept {
    const TDouble2 p = AccurateCrossPair<F>(a, b, n);
    const double r = p.Hi + p.Lo;
    if (std::isfinite(r)) return r;
    return PlainCross(a, b, n);
}

// ------------------------------------------------------------------ instruction-set variants
//
// The loops above are compiled three times on x86-64 with GCC: for AVX-512 (with 512-bit
// vectors), for AVX2 with FMA, and for the build's own target; the toolkit's one choice of
// variant (detail/Dispatch.h) says which runs. So a portable build still runs the wide code
// where it can.

#ifdef __FP_FAST_FMA
constexpr bool BaseFma = true;
#else
constexpr bool BaseFma = false;
#endif

#ifdef TESMORA_SIMD_DISPATCH
#define TESMORA_TARGET_AVX512 \
    __attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma,prefer-vector-width=512")))
#define TESMORA_TARGET_AVX2 __attribute__((target("avx2,fma")))
#endif

// Defines nameBase and, where dispatching, nameAvx2 and nameAvx512 with the parameters params,
// each running the statement that follows them (in which F is the fused multiply-add flag).
#ifdef TESMORA_SIMD_DISPATCH
#define TESMORA_VARIANTS(name, params, ...)                                                    \
    void name##Base params noexcept {                                                          \
        constexpr bool F = BaseFma;                                                            \
        __VA_ARGS__;                                                                           \
    }                                                                                          \
    TESMORA_TARGET_AVX2 void name##Avx2 params noexcept {                                      \
        constexpr bool F = true;                                                               \
        __VA_ARGS__;                                                                           \
    }                                                                                          \
    TESMORA_TARGET_AVX512 void name##Avx512 params noexcept {                                  \
        constexpr bool F = true;                                                               \
        __VA_ARGS__;                                                                           \
    }
#else
#define TESMORA_VARIANTS(name, params, ...)                                                    \
    void name##Base params noexcept {                                                          \
        constexpr bool F = BaseFma;                                                            \
        __VA_ARGS__;                                                                           \
    }
#endif

TESMORA_VARIANTS(ExpImpl, (double* dst, const double* src, std::size_t n), ExpArray<F>(dst, src, n))
TESMORA_VARIANTS(LnImpl, (double* dst, const double* src, std::size_t n), LnArray<F>(dst, src, n))
TESMORA_VARIANTS(PowerImpl, (double* x, std::size_t n, double e), PowerArray<F>(x, n, e))
TESMORA_VARIANTS(SqrtImpl, (double* x, std::size_t n), SqrtArray<F>(x, n))
TESMORA_VARIANTS(AccurateDotImpl, (const double* a, const double* b, std::size_t n, double& out),
                 out = AccurateDotArray<F>(a, b, n))
TESMORA_VARIANTS(AccurateCrossImpl, (const double* a, const double* b, std::size_t n, double& out),
                 out = AccurateCrossArray<F>(a, b, n))
TESMORA_VARIANTS(AccurateDotPairImpl, (const double* a, const double* b, std::size_t n, TDouble2& out),
                 out = AccurateDotPair<F>(a, b, n))
TESMORA_VARIANTS(AccurateLagsImpl,
                 (const double* x, std::size_t begin, std::size_t end, std::size_t n, std::size_t lag0,
                  std::size_t count, TDouble2* out),
                 AccurateLags<F>(x, begin, end, n, lag0, count, out))
TESMORA_VARIANTS(AccurateCrossPairImpl, (const double* a, const double* b, std::size_t n, TDouble2& out),
                 out = AccurateCrossPair<F>(a, b, n))

#ifdef TESMORA_SIMD_DISPATCH
#define TESMORA_DISPATCH(name, ...)                                        \
    switch (ActiveSimd()) {                                                \
        case TSimd::Avx512: name##Avx512(__VA_ARGS__); return;             \
        case TSimd::Avx2: name##Avx2(__VA_ARGS__); return;                 \
        case TSimd::Base: break;                                           \
    }                                                                      \
    name##Base(__VA_ARGS__)
#else
#define TESMORA_DISPATCH(name, ...) name##Base(__VA_ARGS__)
#endif

}  // namespace

// ================================================================== the loops, on one thread
//
// The public kernels below cut long arrays into pieces (detail/Parallel.h) and run these on them.

namespace {
namespace loops {


void Copy(double* dst, const double* src, size_t n) noexcept {
    if (n != 0 && dst != src) std::memmove(dst, src, n * sizeof(double));
}

void Fill(double* __restrict dst, size_t n, double value) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = value;
}

void FillCplx(double* __restrict dst, size_t n, double re, double im) noexcept {
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] = re;
        dst[2 * i + 1] = im;
    }
}

void Reverse(double* x, size_t n) noexcept { std::reverse(x, x + n); }

void ReverseCplx(double* x, size_t n) noexcept {
    cplx* z = AsComplex(x);
    std::reverse(z, z + n);
}

// ================================================================== real arithmetic

void Add(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] += src[i];
}

void Add(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n,
         size_t total) noexcept {
    Binary(dst, a, b, n, total, [](auto x, auto y) { return x + y; });
}

void Sub(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] -= src[i];
}

void SubFrom(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] - dst[i];
}

void Sub(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n,
         size_t total) noexcept {
    Binary(dst, a, b, n, total, [](auto x, auto y) { return x - y; });
}

void Mul(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] *= src[i];
}

void Mul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n,
         size_t total) noexcept {
    Binary(dst, a, b, n, total, [](auto x, auto y) { return x * y; });
}

void Div(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = Quotient(dst[i], src[i]);
}

void Div(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n,
         size_t total) noexcept {
    Binary(dst, a, b, n, total, [](auto x, auto y) { return Quotient(x, y); });
}

void Scale(double* __restrict dst, size_t n, double factor) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] *= factor;
}

void Offset(double* __restrict dst, size_t n, double value) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] += value;
}

void Axpy(double* __restrict dst, const double* __restrict src, size_t n, double a) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] += a * src[i];
}

void Sqr(double* __restrict x, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) x[i] *= x[i];
}

void Sqr(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] * src[i];
}

void Sqrt(double* __restrict x, size_t n) noexcept { TESMORA_DISPATCH(SqrtImpl, x, n); }

void Ln(double* __restrict x, size_t n) noexcept { TESMORA_DISPATCH(LnImpl, x, x, n); }

void Ln(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    TESMORA_DISPATCH(LnImpl, dst, src, n);
}

void Exp(double* __restrict x, size_t n) noexcept { TESMORA_DISPATCH(ExpImpl, x, x, n); }

void Power(double* __restrict x, size_t n, double e) noexcept { TESMORA_DISPATCH(PowerImpl, x, n, e); }

void IntPower(double* __restrict x, size_t n, int k) noexcept {
    if (k == 0) {
        Fill(x, n, 1.0);
        return;
    }
    // Unsigned magnitude so that INT_MIN negates safely. Repeated squaring over a chunk, the
    // exponent's bits in the outer loop, so the inner loops are plain vector products.
    const unsigned long long u = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    alignas(64) double factor[Chunk];
    alignas(64) double result[Chunk];
    for (size_t s = 0; s < n; s += Chunk) {
        const size_t m = std::min(Chunk, n - s);
        double* __restrict xs = x + s;
        for (size_t i = 0; i < m; ++i) {
            factor[i] = xs[i];
            result[i] = 1.0;
        }
        for (unsigned long long bits = u; bits != 0; bits >>= 1) {
            if (bits & 1ULL)
                for (size_t i = 0; i < m; ++i) result[i] *= factor[i];
            if (bits > 1)
                for (size_t i = 0; i < m; ++i) factor[i] *= factor[i];
        }
        if (k < 0)
            for (size_t i = 0; i < m; ++i) xs[i] = 1.0 / result[i];
        else
            for (size_t i = 0; i < m; ++i) xs[i] = result[i];
    }
}

void Abs(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = std::fabs(src[i]);
}

void Trunc(double* __restrict x, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) x[i] = std::trunc(x[i]);
}

void Trunc(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = std::trunc(src[i]);
}

void InvThresh(double* __restrict x, size_t n, double t) noexcept {
    const double bound = 1.0 / t;
    for (size_t i = 0; i < n; ++i) {
        const double v = x[i];
        x[i] = std::fabs(v) < t ? std::copysign(bound, v) : 1.0 / v;
    }
}

void InvThresh(double* __restrict dst, const double* __restrict src, size_t n, double t) noexcept {
    const double bound = 1.0 / t;
    for (size_t i = 0; i < n; ++i) {
        const double v = src[i];
        dst[i] = std::fabs(v) < t ? std::copysign(bound, v) : 1.0 / v;
    }
}

void Normalize(double* __restrict dst, const double* __restrict src, size_t n, double sub, double div) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = (src[i] - sub) / div;
}

// ================================================================== complex arithmetic

void CplxMul(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const double ar = dst[2 * i], ai = dst[2 * i + 1];
        const double br = src[2 * i], bi = src[2 * i + 1];
        dst[2 * i] = ar * br - ai * bi;
        dst[2 * i + 1] = ar * bi + ai * br;
    }
}

void CplxMul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const double ar = a[2 * i], ai = a[2 * i + 1];
        const double br = b[2 * i], bi = b[2 * i + 1];
        dst[2 * i] = ar * br - ai * bi;
        dst[2 * i + 1] = ar * bi + ai * br;
    }
}

void CplxScale(double* __restrict dst, size_t n, double re, double im) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const double ar = dst[2 * i], ai = dst[2 * i + 1];
        dst[2 * i] = ar * re - ai * im;
        dst[2 * i + 1] = ar * im + ai * re;
    }
}

void CplxOffset(double* __restrict dst, size_t n, double re, double im) noexcept {
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] += re;
        dst[2 * i + 1] += im;
    }
}

void CplxAxpy(double* __restrict dst, const double* __restrict src, size_t n, double re, double im) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const double br = src[2 * i], bi = src[2 * i + 1];
        dst[2 * i] += re * br - im * bi;
        dst[2 * i + 1] += re * bi + im * br;
    }
}

void CplxAddReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[2 * i] += src[i];
}

void CplxSubReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[2 * i] -= src[i];
}

void CplxMulReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] *= src[i];
        dst[2 * i + 1] *= src[i];
    }
}

void RealToCplx(double* __restrict dst, const double* __restrict re, const double* __restrict im, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] = re[i];
        dst[2 * i + 1] = im[i];
    }
}

void RealToCplx(double* __restrict dst, const double* __restrict src, size_t n, bool duplicate) noexcept {
    if (duplicate) {
        for (size_t i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] = src[i];
        dst[2 * i + 1] = 0.0;
    }
}

void Conj(double* __restrict x, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) x[2 * i + 1] = -x[2 * i + 1];
}

void Conj(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] = src[2 * i];
        dst[2 * i + 1] = -src[2 * i + 1];
    }
}

void CplxSqr(double* __restrict x, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const double a = x[2 * i], b = x[2 * i + 1];
        x[2 * i] = a * a - b * b;
        x[2 * i + 1] = 2 * a * b;
    }
}

void CplxSqr(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const double a = src[2 * i], b = src[2 * i + 1];
        dst[2 * i] = a * a - b * b;
        dst[2 * i + 1] = 2 * a * b;
    }
}

void CplxSqrt(double* __restrict x, size_t n) noexcept {
    cplx* z = AsComplex(x);
    for (size_t i = 0; i < n; ++i) z[i] = std::sqrt(z[i]);
}

void CplxLn(double* __restrict x, size_t n) noexcept {
    cplx* z = AsComplex(x);
    for (size_t i = 0; i < n; ++i) z[i] = std::log(z[i]);
}

void CplxLn(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    cplx* d = AsComplex(dst);
    const cplx* z = AsComplex(src);
    for (size_t i = 0; i < n; ++i) d[i] = std::log(z[i]);
}

void CplxExp(double* __restrict x, size_t n) noexcept {
    cplx* z = AsComplex(x);
    for (size_t i = 0; i < n; ++i) z[i] = std::exp(z[i]);
}

void CplxPower(double* __restrict x, size_t n, double e) noexcept {
    cplx* z = AsComplex(x);
    for (size_t i = 0; i < n; ++i) z[i] = std::exp(e * std::log(z[i]));
}

void CplxIntPower(double* __restrict x, size_t n, int k) noexcept {
    cplx* z = AsComplex(x);
    const unsigned long long u = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    for (size_t i = 0; i < n; ++i) {
        cplx result(1.0, 0.0);
        cplx factor = z[i];
        for (unsigned long long bits = u; bits != 0; bits >>= 1) {
            if (bits & 1ULL) {
                // Written out: operator* of std::complex takes the slow Annex G path on NaN.
                const double re = result.real() * factor.real() - result.imag() * factor.imag();
                const double im = result.real() * factor.imag() + result.imag() * factor.real();
                result = cplx(re, im);
            }
            if (bits > 1)
                factor = cplx(factor.real() * factor.real() - factor.imag() * factor.imag(),
                              2 * factor.real() * factor.imag());
        }
        if (k < 0) {
            double re = 0, im = 0;
            InvOneSafe(result.real(), result.imag(), 0.0, re, im);
            result = cplx(re, im);
        }
        z[i] = result;
    }
}

void CplxInvThresh(double* __restrict x, size_t n, double t) noexcept {
    // In place: the fast loop reads each element before writing it, so its result is the
    // same; elements it flags are recomputed from a saved copy of their chunk.
    alignas(64) double saved[2 * Chunk];
    for (size_t s = 0; s < n; s += Chunk) {
        const size_t m = std::min(Chunk, n - s);
        double* __restrict xs = x + 2 * s;
        std::memcpy(saved, xs, 2 * m * sizeof(double));
        if (!CplxInvFast(xs, saved, m, t)) continue;
        for (size_t i = 0; i < m; ++i)
            if (NeedsSafeInv(saved[2 * i], saved[2 * i + 1], t)) InvOneSafe(saved[2 * i], saved[2 * i + 1], t, xs[2 * i], xs[2 * i + 1]);
    }
}

void CplxInvThresh(double* __restrict dst, const double* __restrict src, size_t n, double t) noexcept {
    if (!CplxInvFast(dst, src, n, t)) return;
    for (size_t i = 0; i < n; ++i)
        if (NeedsSafeInv(src[2 * i], src[2 * i + 1], t)) InvOneSafe(src[2 * i], src[2 * i + 1], t, dst[2 * i], dst[2 * i + 1]);
}

void CplxNormalize(double* __restrict dst, const double* __restrict src, size_t n, double subRe, double subIm,
                   double div) noexcept {
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] = (src[2 * i] - subRe) / div;
        dst[2 * i + 1] = (src[2 * i + 1] - subIm) / div;
    }
}

void Mag(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    int bad = 0;
    for (size_t i = 0; i < n; ++i) {
        const double re = src[2 * i], im = src[2 * i + 1];
        const double p = re * re + im * im;
        // Zero is exact; a tiny non-zero square or an overflowed one needs hypot.
        bad |= static_cast<int>(!(p <= SquareHigh)) | ((p < SquareLow) & ((re != 0) | (im != 0)));
        dst[i] = std::sqrt(p);
    }
    if (bad == 0) return;
    for (size_t i = 0; i < n; ++i) {
        const double re = src[2 * i], im = src[2 * i + 1];
        const double p = re * re + im * im;
        if (!(p >= SquareLow && p <= SquareHigh)) dst[i] = std::hypot(re, im);
    }
}

void PowerSpectrum(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1];
}

void Phase(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = std::atan2(src[2 * i + 1], src[2 * i]);
}

void CartToPolar(double* __restrict mag, double* __restrict phase, const double* __restrict src, size_t n) noexcept {
    Mag(mag, src, n);
    Phase(phase, src, n);
}

}  // namespace loops
}  // namespace

// ================================================================== the kernels
//
// Each runs its loop on pieces of the array (detail/Parallel.h): on the caller's thread alone
// below ParallelMinDoubles, shared among the threads above it. Pieces start at multiples of
// Chunk elements, so the chunked loops (exp, log, power, complex reciprocal) see the same chunks
// as on one thread and every element gets the same bits.
//
// The transcendental functions would pay for sharing from about 2^16 elements already, but they
// share from the same length as everything else (their weight is that of a plain pass): a
// vector of 10^5 elements shared for its logarithm and then summed on the caller's thread was
// slower than on one thread throughout (GammaFit on 10^5: 12 to 20% slower), since the sum
// fetched the values back from the other cores' caches. With one threshold a vector's
// operations are all shared, slice by slice on the same threads, or all on the caller's.

namespace {

// Doubles per element, and weights against a plain pass over one double.
constexpr std::size_t Plain = 1;
constexpr std::size_t Costly = 1;  // exp, log, power, square root, complex functions (see above)

template <class Body>
inline void Pieces(std::size_t n, std::size_t width, Body body) noexcept {
    detail::ForPieces(n, width, Plain, Chunk, body);
}

template <class Body>
inline void CostlyPieces(std::size_t n, std::size_t width, Body body) noexcept {
    detail::ForPieces(n, width, Costly, Chunk, body);
}

}  // namespace

// ------------------------------------------------------------------ blocks

void Copy(double* dst, const double* src, size_t n) noexcept {
    if (n == 0 || dst == src) return;
    // Overlapping ranges need memmove's one direction; apart, the pieces are independent.
    if (dst + n <= src || src + n <= dst)
        Pieces(n, Plain, [=](size_t b, size_t e) noexcept { std::memcpy(dst + b, src + b, (e - b) * sizeof(double)); });
    else
        loops::Copy(dst, src, n);
}

void Fill(double* __restrict dst, size_t n, double value) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Fill(dst + b, e - b, value); });
}

void FillCplx(double* __restrict dst, size_t n, double re, double im) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::FillCplx(dst + 2 * b, e - b, re, im); });
}

void Reverse(double* x, size_t n) noexcept { loops::Reverse(x, n); }

void ReverseCplx(double* x, size_t n) noexcept { loops::ReverseCplx(x, n); }

// ------------------------------------------------------------------ real arithmetic

void Add(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Add(dst + b, src + b, e - b); });
}

void Add(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t i, size_t e) noexcept { loops::Add(dst + i, a + i, b + i, e - i, n); });
}

void Sub(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Sub(dst + b, src + b, e - b); });
}

void SubFrom(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::SubFrom(dst + b, src + b, e - b); });
}

void Sub(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t i, size_t e) noexcept { loops::Sub(dst + i, a + i, b + i, e - i, n); });
}

void Mul(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Mul(dst + b, src + b, e - b); });
}

void Mul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t i, size_t e) noexcept { loops::Mul(dst + i, a + i, b + i, e - i, n); });
}

void Div(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Div(dst + b, src + b, e - b); });
}

void Div(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t i, size_t e) noexcept { loops::Div(dst + i, a + i, b + i, e - i, n); });
}

void Scale(double* __restrict dst, size_t n, double factor) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Scale(dst + b, e - b, factor); });
}

void Offset(double* __restrict dst, size_t n, double value) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Offset(dst + b, e - b, value); });
}

void Axpy(double* __restrict dst, const double* __restrict src, size_t n, double a) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Axpy(dst + b, src + b, e - b, a); });
}

void Sqr(double* __restrict x, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Sqr(x + b, e - b); });
}

void Sqr(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Sqr(dst + b, src + b, e - b); });
}

void Sqrt(double* __restrict x, size_t n) noexcept {
    CostlyPieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Sqrt(x + b, e - b); });
}

void Ln(double* __restrict x, size_t n) noexcept {
    CostlyPieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Ln(x + b, e - b); });
}

void Ln(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    CostlyPieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Ln(dst + b, src + b, e - b); });
}

void Exp(double* __restrict x, size_t n) noexcept {
    CostlyPieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Exp(x + b, e - b); });
}

void Power(double* __restrict x, size_t n, double e) noexcept {
    CostlyPieces(n, Plain, [=](size_t b, size_t end) noexcept { loops::Power(x + b, end - b, e); });
}

void IntPower(double* __restrict x, size_t n, int k) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::IntPower(x + b, e - b, k); });
}

void Abs(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Abs(dst + b, src + b, e - b); });
}

void Trunc(double* __restrict x, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Trunc(x + b, e - b); });
}

void Trunc(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Trunc(dst + b, src + b, e - b); });
}

void InvThresh(double* __restrict x, size_t n, double t) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::InvThresh(x + b, e - b, t); });
}

void InvThresh(double* __restrict dst, const double* __restrict src, size_t n, double t) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::InvThresh(dst + b, src + b, e - b, t); });
}

void Normalize(double* __restrict dst, const double* __restrict src, size_t n, double sub, double div) noexcept {
    Pieces(n, Plain, [=](size_t b, size_t e) noexcept { loops::Normalize(dst + b, src + b, e - b, sub, div); });
}

void Ramp(double* __restrict dst, size_t n, size_t stride, double offset, double step) noexcept {
    // Each piece computes offset + step·i from the global index i, as one pass would.
    Pieces(n, stride, [=](size_t b, size_t e) noexcept {
        if (stride == 1) {
            for (size_t i = b; i < e; ++i) dst[i] = offset + step * static_cast<double>(i);
            return;
        }
        for (size_t i = b; i < e; ++i) dst[i * stride] = offset + step * static_cast<double>(i);
    });
}

// ------------------------------------------------------------------ complex arithmetic

void CplxMul(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxMul(dst + 2 * b, src + 2 * b, e - b); });
}

void CplxMul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Pieces(n, 2, [=](size_t i, size_t e) noexcept { loops::CplxMul(dst + 2 * i, a + 2 * i, b + 2 * i, e - i); });
}

void CplxScale(double* __restrict dst, size_t n, double re, double im) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxScale(dst + 2 * b, e - b, re, im); });
}

void CplxOffset(double* __restrict dst, size_t n, double re, double im) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxOffset(dst + 2 * b, e - b, re, im); });
}

void CplxAxpy(double* __restrict dst, const double* __restrict src, size_t n, double re, double im) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxAxpy(dst + 2 * b, src + 2 * b, e - b, re, im); });
}

void CplxAddReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxAddReal(dst + 2 * b, src + b, e - b); });
}

void CplxSubReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxSubReal(dst + 2 * b, src + b, e - b); });
}

void CplxMulReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxMulReal(dst + 2 * b, src + b, e - b); });
}

void RealToCplx(double* __restrict dst, const double* __restrict re, const double* __restrict im, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::RealToCplx(dst + 2 * b, re + b, im + b, e - b); });
}

void RealToCplx(double* __restrict dst, const double* __restrict src, size_t n, bool duplicate) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::RealToCplx(dst + 2 * b, src + b, e - b, duplicate); });
}

void Conj(double* __restrict x, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::Conj(x + 2 * b, e - b); });
}

void Conj(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::Conj(dst + 2 * b, src + 2 * b, e - b); });
}

void CplxSqr(double* __restrict x, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxSqr(x + 2 * b, e - b); });
}

void CplxSqr(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxSqr(dst + 2 * b, src + 2 * b, e - b); });
}

void CplxSqrt(double* __restrict x, size_t n) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxSqrt(x + 2 * b, e - b); });
}

void CplxLn(double* __restrict x, size_t n) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxLn(x + 2 * b, e - b); });
}

void CplxLn(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxLn(dst + 2 * b, src + 2 * b, e - b); });
}

void CplxExp(double* __restrict x, size_t n) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxExp(x + 2 * b, e - b); });
}

void CplxPower(double* __restrict x, size_t n, double e) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t end) noexcept { loops::CplxPower(x + 2 * b, end - b, e); });
}

void CplxIntPower(double* __restrict x, size_t n, int k) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxIntPower(x + 2 * b, e - b, k); });
}

void CplxInvThresh(double* __restrict x, size_t n, double t) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxInvThresh(x + 2 * b, e - b, t); });
}

void CplxInvThresh(double* __restrict dst, const double* __restrict src, size_t n, double t) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::CplxInvThresh(dst + 2 * b, src + 2 * b, e - b, t); });
}

void CplxNormalize(double* __restrict dst, const double* __restrict src, size_t n, double subRe, double subIm,
                   double div) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept {
        loops::CplxNormalize(dst + 2 * b, src + 2 * b, e - b, subRe, subIm, div);
    });
}

void Mag(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::Mag(dst + b, src + 2 * b, e - b); });
}

void PowerSpectrum(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    Pieces(n, 2, [=](size_t b, size_t e) noexcept { loops::PowerSpectrum(dst + b, src + 2 * b, e - b); });
}

void Phase(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept { loops::Phase(dst + b, src + 2 * b, e - b); });
}

void CartToPolar(double* __restrict mag, double* __restrict phase, const double* __restrict src, size_t n) noexcept {
    CostlyPieces(n, 2, [=](size_t b, size_t e) noexcept {
        loops::CartToPolar(mag + b, phase + b, src + 2 * b, e - b);
    });
}

// ================================================================== reductions
//
// Above ParallelMinDoubles a reduction is cut into pieces of fixed length (ReducePiece, or
// CorrPiece for the autocorrelation), each piece reduced by the loop that serves short arrays,
// and the partial results joined in piece order: the pieces depend on the length alone, so
// the result is the same whichever threads computed them.

namespace {

// Partial results of the pieces of one reduction: on the stack for the usual counts.
class TPartials {
public:
    explicit TPartials(std::size_t count) noexcept : FData(FLocal) {
        if (count > LocalCount) {
            FHeap.reset(new (std::nothrow) double[count]);
            FData = FHeap.get();
        }
    }
    // False when the memory could not be had; the caller then reduces on one thread.
    explicit operator bool() const noexcept { return FData != nullptr; }
    double& operator[](std::size_t i) noexcept { return FData[i]; }

private:
    static constexpr std::size_t LocalCount = 512;
    double FLocal[LocalCount];
    std::unique_ptr<double[]> FHeap;
    double* FData;
};

inline bool Shared(std::size_t doubles) noexcept { return doubles >= detail::ParallelMinDoubles; }

inline std::size_t PieceCount(std::size_t n, std::size_t piece) noexcept { return (n + piece - 1) / piece; }

// Body(t, begin, end) for the fixed pieces of [0, n).
template <class Body>
void ForFixedPieces(std::size_t n, std::size_t piece, Body&& body) noexcept {
    auto task = [&](std::size_t t) noexcept {
        const std::size_t begin = t * piece;
        body(t, begin, std::min(begin + piece, n));
    };
    detail::RunTasks(PieceCount(n, piece), task);
}

double DotLoop(const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    double s = 0;
#pragma omp simd reduction(+ : s)
    for (size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

void CplxDotLoop(const double* __restrict a, const double* __restrict b, size_t n, double sign, double& re,
                 double& im) noexcept {
    double sr = 0, si = 0;
#pragma omp simd reduction(+ : sr, si)
    for (size_t i = 0; i < n; ++i) {
        const double ar = a[2 * i], ai = sign * a[2 * i + 1];
        const double br = b[2 * i], bi = b[2 * i + 1];
        sr += ar * br - ai * bi;
        si += ar * bi + ai * br;
    }
    re = sr;
    im = si;
}

// Σ get(i)² over n terms, in fixed pieces when long.
template <class Get>
double SumSquares(std::size_t n, Get get) noexcept {
    auto loop = [&](std::size_t begin, std::size_t end) noexcept {
        double s = 0;
#pragma omp simd reduction(+ : s)
        for (std::size_t i = begin; i < end; ++i) {
            const double v = get(i);
            s += v * v;
        }
        return s;
    };
    if (!Shared(n)) return loop(0, n);
    const std::size_t pieces = PieceCount(n, detail::ReducePiece);
    TPartials part(pieces);
    if (!part) return loop(0, n);
    ForFixedPieces(n, detail::ReducePiece,
                   [&](std::size_t t, std::size_t b, std::size_t e) noexcept { part[t] = loop(b, e); });
    double s = 0;
    for (std::size_t t = 0; t < pieces; ++t) s += part[t];
    return s;
}

// √Σ x[i]² with a second, rescaled pass only when the plain sum of squares over- or
// underflowed. get(i) returns the i-th term.
template <class Get>
double ScaledNorm(std::size_t n, Get get) noexcept {
    const double s = SumSquares(n, get);
    if (s >= SquareLow && s <= SquareHigh) return std::sqrt(s);
    if (std::isnan(s)) return s;
    double m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = std::fabs(get(i));
        if (std::isnan(a)) return a;
        m = a > m ? a : m;
    }
    if (m == 0 || std::isinf(m)) return m;
    double scaled = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = get(i) / m;
        scaled += v * v;
    }
    return m * std::sqrt(scaled);
}

}  // namespace

double Dot(const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    if (!Shared(2 * n)) return DotLoop(a, b, n);
    const std::size_t pieces = PieceCount(n, detail::ReducePiece);
    TPartials part(pieces);
    if (!part) return DotLoop(a, b, n);
    ForFixedPieces(n, detail::ReducePiece,
                   [&](std::size_t t, std::size_t i, std::size_t e) noexcept {
                       part[t] = DotLoop(a + i, b + i, e - i);
                   });
    double s = 0;
    for (std::size_t t = 0; t < pieces; ++t) s += part[t];
    return s;
}

void CplxDot(const double* __restrict a, const double* __restrict b, size_t n, bool conjugateA, double& re,
             double& im) noexcept {
    const double sign = conjugateA ? -1.0 : 1.0;
    if (!Shared(4 * n)) return CplxDotLoop(a, b, n, sign, re, im);
    const std::size_t pieces = PieceCount(n, detail::ReducePiece);
    TPartials part(2 * pieces);
    if (!part) return CplxDotLoop(a, b, n, sign, re, im);
    ForFixedPieces(n, detail::ReducePiece, [&](std::size_t t, std::size_t i, std::size_t e) noexcept {
        CplxDotLoop(a + 2 * i, b + 2 * i, e - i, sign, part[2 * t], part[2 * t + 1]);
    });
    double sr = 0, si = 0;
    for (std::size_t t = 0; t < pieces; ++t) {
        sr += part[2 * t];
        si += part[2 * t + 1];
    }
    re = sr;
    im = si;
}

double Norm2(const double* __restrict x, size_t n) noexcept {
    return ScaledNorm(n, [x](size_t i) { return x[i]; });
}

double NormDiff(const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    return ScaledNorm(n, [a, b](size_t i) { return a[i] - b[i]; });
}

void ColumnSums(const double* __restrict a, size_t rows, size_t cols, double* __restrict out) {
    if (cols == 0) return;
    if (rows == 0) {
        Fill(out, cols, 0.0);
        return;
    }
    // One scratch row per recursion level; the depth is log2(rows / 64) + 1.
    size_t depth = 1;
    for (size_t r = rows; r > 64; r /= 2) ++depth;
    std::vector<double> scratch((depth + 1) * cols);
    ColumnSumsRec(a, rows, cols, out, scratch.data());
}

namespace {

void AccurateDotInto(const double* a, const double* b, size_t n, double& r) noexcept {
    TESMORA_DISPATCH(AccurateDotImpl, a, b, n, r);
}

void AccurateCrossInto(const double* a, const double* b, size_t n, double& r) noexcept {
    TESMORA_DISPATCH(AccurateCrossImpl, a, b, n, r);
}

double AccurateDot(const double* a, const double* b, size_t n) noexcept {
    double r;
    AccurateDotInto(a, b, n, r);
    return r;
}

double AccurateCross(const double* a, const double* b, size_t n) noexcept {
    double r;
    AccurateCrossInto(a, b, n, r);
    return r;
}

void AccurateDotPairInto(const double* a, const double* b, size_t n, TDouble2& r) noexcept {
    TESMORA_DISPATCH(AccurateDotPairImpl, a, b, n, r);
}

void AccurateLagsInto(const double* x, size_t begin, size_t end, size_t n, size_t lag0, size_t count,
                      TDouble2* out) noexcept {
    TESMORA_DISPATCH(AccurateLagsImpl, x, begin, end, n, lag0, count, out);
}

void AccurateCrossPairInto(const double* a, const double* b, size_t n, TDouble2& r) noexcept {
    TESMORA_DISPATCH(AccurateCrossPairImpl, a, b, n, r);
}

// The autocorrelation of a long series goes piece by piece of the series, all lags of a piece
// together while it is in cache (one pass over memory instead of one per lag; within the piece
// the lags run in groups that share their loads, AccurateLags), each lag's
// piece sum as an unrounded double-double pair; the pairs are joined in piece order by TwoSum,
// which keeps the twice-the-precision accuracy of the one-pass sum. Up to CorrMaxLags lags; more
// lags share the work one lag per task instead, each lag summed as on one thread.
constexpr std::size_t CorrPiece = std::size_t{1} << 14;
constexpr std::size_t CorrMaxLags = 64;

// Joins the pieces' pairs of one quantity (the first at `first`, then `stride` apart) in piece
// order. A result that is not finite is left to the caller's plain fallback.
double JoinPairs(TPartials& part, std::size_t first, std::size_t stride, std::size_t pieces) noexcept {
    double h = 0, l = 0;
    for (std::size_t t = 0; t < pieces; ++t) {
        const TDouble2 s = TwoSum(h, part[first + t * stride]);
        h = s.Hi;
        l += s.Lo + part[first + t * stride + 1];
    }
    return h + l;
}

inline double PlainDot(const double* a, const double* b, std::size_t n) noexcept {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

// One lag per task, each as on one thread: for many lags, where the pieces' table would be large.
template <class Lag>
void LagsApart(std::size_t lags, Lag lag) noexcept {
    auto task = [&](std::size_t k) noexcept { lag(k); };
    detail::RunTasks(lags, task);
}

}  // namespace

void AutoCorr(double* __restrict r, const double* __restrict x, size_t n, size_t lags) noexcept {
    auto serial = [&](size_t k) noexcept { r[k] = AccurateDot(x + k, x, n > k ? n - k : 0); };
    if (lags == 0) return;
    if (!Shared(n)) {
        // The whole series as one piece, the lags in groups over it.
        for (size_t k0 = 0; k0 < lags; k0 += CorrMaxLags) {
            const size_t count = std::min(CorrMaxLags, lags - k0);
            TDouble2 p[CorrMaxLags];
            AccurateLagsInto(x, 0, n, n, k0, count, p);
            for (size_t g = 0; g < count; ++g) {
                const size_t k = k0 + g;
                const double v = p[g].Hi + p[g].Lo;
                r[k] = std::isfinite(v) ? v : PlainDot(x + k, x, n > k ? n - k : 0);
            }
        }
        return;
    }
    if (lags > CorrMaxLags) return LagsApart(lags, serial);
    const size_t pieces = PieceCount(n, CorrPiece);
    const size_t stride = 2 * lags;  // one pair per lag and piece
    TPartials part(pieces * stride);
    if (!part) {
        for (size_t k = 0; k < lags; ++k) serial(k);
        return;
    }
    ForFixedPieces(n, CorrPiece, [&](size_t t, size_t begin, size_t end) noexcept {
        TDouble2 p[CorrMaxLags];
        AccurateLagsInto(x, begin, end, n, 0, lags, p);
        for (size_t k = 0; k < lags; ++k) {
            part[t * stride + 2 * k] = p[k].Hi;
            part[t * stride + 2 * k + 1] = p[k].Lo;
        }
    });
    for (size_t k = 0; k < lags; ++k) {
        // Piece t's pair of lag k sits at t·stride + 2k.
        const double v = JoinPairs(part, 2 * k, stride, pieces);
        r[k] = std::isfinite(v) ? v : PlainDot(x + k, x, n > k ? n - k : 0);
    }
}

void CplxAutoCorr(double* __restrict r, const double* __restrict x, size_t n, size_t lags) noexcept {
    // Σ conj(x[i])·x[i+k]: the real part is the dot product of the interleaved arrays.
    auto serial = [&](size_t k) noexcept {
        const size_t m = n > k ? n - k : 0;
        r[2 * k] = AccurateDot(x, x + 2 * k, 2 * m);
        r[2 * k + 1] = AccurateCross(x, x + 2 * k, m);
    };
    if (!Shared(2 * n) || lags == 0) {
        for (size_t k = 0; k < lags; ++k) serial(k);
        return;
    }
    if (lags > CorrMaxLags) return LagsApart(lags, serial);
    const size_t pieces = PieceCount(n, CorrPiece);
    const size_t stride = 4 * lags;  // two pairs (real, imaginary) per lag and piece
    TPartials part(pieces * stride);
    if (!part) {
        for (size_t k = 0; k < lags; ++k) serial(k);
        return;
    }
    ForFixedPieces(n, CorrPiece, [&](size_t t, size_t begin, size_t end) noexcept {
        for (size_t k = 0; k < lags; ++k) {
            const size_t stop = std::min(end, n > k ? n - k : 0);
            TDouble2 re{0, 0}, im{0, 0};
            if (stop > begin) {
                AccurateDotPairInto(x + 2 * begin, x + 2 * (begin + k), 2 * (stop - begin), re);
                AccurateCrossPairInto(x + 2 * begin, x + 2 * (begin + k), stop - begin, im);
            }
            double* slot = &part[t * stride + 4 * k];
            slot[0] = re.Hi;
            slot[1] = re.Lo;
            slot[2] = im.Hi;
            slot[3] = im.Lo;
        }
    });
    for (size_t k = 0; k < lags; ++k) {
        const size_t m = n > k ? n - k : 0;
        const double re = JoinPairs(part, 4 * k, stride, pieces);
        const double im = JoinPairs(part, 4 * k + 2, stride, pieces);
        r[2 * k] = std::isfinite(re) ? re : PlainDot(x, x + 2 * k, 2 * m);
        r[2 * k + 1] = std::isfinite(im) ? im : PlainCross(x, x + 2 * k, m);
    }
}

}  // namespace Tesmora::detail::kernel

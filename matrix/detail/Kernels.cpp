// Vector kernels; see Kernels.h for what each computes, the method, the threshold rule and
// the accuracy notes.
#include "Kernels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__) && (defined(__AVX__) || defined(__SSE2__))
#define TESMORA_STREAM_STORES 1
#include <immintrin.h>
#endif

// glibc's vector math library: declaring the scalar functions under other names with
// `omp declare simd` lets `#pragma omp simd` loops call their SIMD variants (_ZGVdN4v_exp and
// so on), without -ffast-math, which would relax the rest of the arithmetic too.
#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESMORA_LIBMVEC 1
extern "C" {
#pragma omp declare simd notinbranch
double tesmora_simd_exp(double) noexcept __asm__("exp");
#pragma omp declare simd notinbranch
double tesmora_simd_log(double) noexcept __asm__("log");
#pragma omp declare simd notinbranch
double tesmora_simd_pow(double, double) noexcept __asm__("pow");
}
#endif

namespace Tesmora::detail::kernel {

namespace {

#ifdef TESMORA_LIBMVEC
inline double VecExp(double x) noexcept { return tesmora_simd_exp(x); }
inline double VecLog(double x) noexcept { return tesmora_simd_log(x); }
inline double VecPow(double x, double y) noexcept { return tesmora_simd_pow(x, y); }
#else
inline double VecExp(double x) noexcept { return std::exp(x); }
inline double VecLog(double x) noexcept { return std::log(x); }
inline double VecPow(double x, double y) noexcept { return std::pow(x, y); }
#endif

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

// √Σ x[i]² with a second, rescaled pass only when the plain sum of squares over- or
// underflowed. get(i) returns the i-th term.
template <class Get>
double ScaledNorm(std::size_t n, Get get) noexcept {
    double s = 0;
#pragma omp simd reduction(+ : s)
    for (std::size_t i = 0; i < n; ++i) {
        const double v = get(i);
        s += v * v;
    }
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

// dst = op(a, b): streamed when the result is long, a plain vectorized loop otherwise.
template <class Op>
inline void Binary(double* __restrict dst, const double* __restrict a, const double* __restrict b, std::size_t n,
                   Op op) noexcept {
#ifdef TESMORA_STREAM_STORES
    if (n >= StreamThreshold) {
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

}  // namespace

// ================================================================== blocks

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

void Add(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Binary(dst, a, b, n, [](auto x, auto y) { return x + y; });
}

void Sub(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] -= src[i];
}

void SubFrom(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] - dst[i];
}

void Sub(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Binary(dst, a, b, n, [](auto x, auto y) { return x - y; });
}

void Mul(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] *= src[i];
}

void Mul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Binary(dst, a, b, n, [](auto x, auto y) { return x * y; });
}

void Div(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) dst[i] /= src[i];
}

void Div(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    Binary(dst, a, b, n, [](auto x, auto y) { return x / y; });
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

void Sqrt(double* __restrict x, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) x[i] = std::sqrt(x[i]);
}

void Ln(double* __restrict x, size_t n) noexcept {
#pragma omp simd
    for (size_t i = 0; i < n; ++i) x[i] = VecLog(x[i]);
}

void Ln(double* __restrict dst, const double* __restrict src, size_t n) noexcept {
#pragma omp simd
    for (size_t i = 0; i < n; ++i) dst[i] = VecLog(src[i]);
}

void Exp(double* __restrict x, size_t n) noexcept {
#pragma omp simd
    for (size_t i = 0; i < n; ++i) x[i] = VecExp(x[i]);
}

void Power(double* __restrict x, size_t n, double e) noexcept {
    if (std::isnan(e)) {
        Fill(x, n, QuietNaN);
        return;
    }
    if (e == 0) {
        // exp(0·ln x): 1 where ln x is finite, 0·(±inf) = NaN at 0 and +inf, NaN below 0.
        for (size_t i = 0; i < n; ++i) x[i] = (x[i] > 0 && x[i] < Infinity) ? 1.0 : QuietNaN;
        return;
    }
    if (std::isinf(e)) {
        // Rare enough to take the definition literally.
        for (size_t i = 0; i < n; ++i) x[i] = std::exp(e * std::log(x[i]));
        return;
    }
    // pow agrees with exp(e·ln x) for x >= 0 (and is more accurate: exp(e·ln x) loses about
    // |e·ln x| ulp); negative x, where pow would answer integer powers, must give NaN. The
    // selection runs as a second loop: a call in the same loop blocks the vectorizer.
    alignas(64) double r[Chunk];
    for (size_t s = 0; s < n; s += Chunk) {
        const size_t m = std::min(Chunk, n - s);
        double* __restrict xs = x + s;
#pragma omp simd
        for (size_t i = 0; i < m; ++i) r[i] = VecPow(std::fabs(xs[i]), e);
        for (size_t i = 0; i < m; ++i) xs[i] = xs[i] < 0 ? QuietNaN : r[i];
    }
}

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

void Ramp(double* __restrict dst, size_t n, size_t stride, double offset, double step) noexcept {
    if (stride == 1) {
        for (size_t i = 0; i < n; ++i) dst[i] = offset + step * static_cast<double>(i);
        return;
    }
    for (size_t i = 0; i < n; ++i) dst[i * stride] = offset + step * static_cast<double>(i);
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

// ================================================================== reductions

double Dot(const double* __restrict a, const double* __restrict b, size_t n) noexcept {
    double s = 0;
#pragma omp simd reduction(+ : s)
    for (size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

void CplxDot(const double* __restrict a, const double* __restrict b, size_t n, bool conjugateA, double& re,
             double& im) noexcept {
    const double sign = conjugateA ? -1.0 : 1.0;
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

void AutoCorr(double* __restrict r, const double* __restrict x, size_t n, size_t lags) noexcept {
    for (size_t k = 0; k < lags; ++k) {
        double s = 0;
        const size_t m = n > k ? n - k : 0;
        const double* __restrict xk = x + k;
#pragma omp simd reduction(+ : s)
        for (size_t i = 0; i < m; ++i) s += xk[i] * x[i];
        r[k] = s;
    }
}

void CplxAutoCorr(double* __restrict r, const double* __restrict x, size_t n, size_t lags) noexcept {
    for (size_t k = 0; k < lags; ++k) {
        const size_t m = n > k ? n - k : 0;
        double re = 0, im = 0;
        CplxDot(x, x + 2 * k, m, true, re, im);  // Σ conj(x[i])·x[i+k]
        r[2 * k] = re;
        r[2 * k + 1] = im;
    }
}

}  // namespace Tesmora::detail::kernel

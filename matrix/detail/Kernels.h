// Vector kernels: the inner loops of the elementwise operations of TVec and TMtx.
//
// What: block copy and fill, the four arithmetic operations in two- and three-operand form,
// scaling and offsetting, AXPY, reciprocal with threshold, square, square root, logarithm,
// exponential, powers, magnitude, phase, conjugate, power spectrum, kind conversions and the
// unscaled autocorrelation, for real data (n doubles) and complex data (n interleaved
// (re, im) pairs, passed as double*).
//
// Method: every kernel is a plain loop over contiguous memory with non-aliasing (__restrict)
// pointers, so the compiler turns it into SIMD code. The optimisation flags are set once, in
// the build (-O3 -fno-math-errno -fno-trapping-math, -fopenmp-simd, -march=native on request).
// A kernel whose pointers are __restrict must never be called with overlapping arrays; the
// member functions route aliasing through the in-place overloads or a pool temporary.
//
// Exponential, logarithm and power (real): our own branch-free formulas per element, so the
// loops vectorize (Kernels.cpp, ExpFast/LnFast and their full forms):
//   exp x: n = round(x/ln2), r = x − n·ln2 with ln2 in two parts (Cody and Waite), |r| <= ln2/2,
//     exp r = 1 + r + r²/2 + r³·Q(r) with a minimax Q of degree 8 by Estrin's scheme, 2^n added
//     to the exponent bits. The full form (any x) clamps x to [-746, 710] and scales by two
//     normal factors 2^floor(n/2)·2^ceil(n/2): overflow gives +inf, subnormal results are
//     rounded once, exp(-inf) = 0, NaN propagates.
//   ln x: x = 2^k·(1 + f), 1 + f in [√½, √2), from integer operations on the bits (subnormal x
//     scaled by 2^52 first); s = f/(2+f), ln(1+f) = 2 atanh s = f − (f²/2 − s·(f²/2 + R(s²)))
//     with a minimax R of degree 7, plus k·ln2 in two parts. ln 0 = -inf, ln(x < 0) = NaN
//     (the positive quiet NaN), ln(+inf) = +inf.
//   x^e = exp(e·ln x) in one pass: ln x as a pair hi + lo (the last two additions of the
//     logarithm done exactly), e·(hi + lo) as head and tail, the tail added to the reduced
//     argument of exp. The error grows with |e| (at most about |e|/5 ulp) instead of
//     |e·ln x| ulp for a rounded ln x. NaN for x < 0.
// Coefficients: scripts/refdata/exp_log_coefficients.py. References: W. J. Cody and W. Waite, Software
// Manual for the Elementary Functions (1980); J.-M. Muller, Elementary Functions (3rd ed.,
// 2016), ch. 11 (range reduction); T. J. Dekker, A floating-point technique for extending the
// available precision, Numer. Math. 18 (1971) (exact products).
// Measured error against the long double functions (2^25 random arguments per function and
// instruction set, all binades, subnormal and overflowing results included): exp <= 1.012 ulp,
// ln <= 0.849 ulp; power <= 1.2 ulp for |e| <= 3, 2.0 for e = 10, 5.6 for e = -40 and 23 for
// e = 150. Sqrt is correctly rounded; a negative argument gives the positive quiet NaN (the
// library's NAN), not the hardware's default NaN with the sign bit set. Division gives the same
// NaN for 0/0 and inf/inf.
// Each array is done in chunks of 256 elements: the fast forms (valid for |x| <= 708,
// respectively positive normal x) run over the chunk while a flag notes whether any argument is
// outside; only such chunks are redone with the full forms from a saved copy of the arguments.
// This is about 1.6x faster than the full forms everywhere. Power runs its two halves (ln pair
// times e, then exp) as two loops over the chunk: 25% faster than one long loop body.
//
// Instruction sets: Sqrt, Ln, Exp and Power are compiled three times on x86-64 with GCC, for
// AVX-512 (512-bit vectors), AVX2 with FMA and the build's own target, and the widest variant
// the processor supports (or the one TESMORA_SIMD names) runs (detail/Dispatch.h). A portable
// build therefore runs the same code as a -march=native one on this machine.
// Measured on 1e6 doubles (bench/pellaro/arith_bench.cpp on the AVX-512 build machine, best of
// 10 repetitions, microseconds; NumPy 1.24's np.sqrt/log/exp/power with out= on the same data
// sizes and ranges, best of 7, run alternately with ours), portable / -march=native build:
//              before (libmvec loops, pow)    now            NumPy
//   Sqrt         1149 / 302                 285 / 287        1109
//   Ln           2275 / 769                 467 / 464         662
//   Exp          1391 / 619                 376 / 373         643
//   Power        9094 / 2869               1105 / 1106       1676
// The libmvec loops were bound to the build's target (SSE2 variants in a portable build) and
// are slower than ours even with -march=native, so ours are used in both build modes. The
// logarithm pair of Power costs about 20% over a plain rounded ln x (|e·ln x| ulp).
//
// Reciprocal with threshold (the one rule, reused everywhere a reciprocal is guarded):
//   real:    |x| < t  ->  copysign(1/t, x); otherwise 1/x. NaN stays NaN; t = 0 disables it.
//   complex: |z| < t  ->  magnitude 1/t along the direction of 1/z (z = 0 gives (1/t, 0));
//            otherwise 1/z = conj(z)/|z|^2, scaled so that neither tiny nor huge |z| loses
//            accuracy to over- or underflow of |z|^2.
// Either way every result is bounded by 1/t in magnitude. The in-place complex reciprocal of
// TVec/TMtx passes sqrt(Threshold): its threshold bounds the power |z|^2 rather than the
// magnitude (|z|^2 < Threshold -> |1/z|^2 = 1/Threshold), the way a power spectrum is
// thresholded; the two-operand form passes Threshold itself.
//
// Streaming stores: the real three-operand kernels (dst = a op b) write results of 2^19
// doubles (4 MiB) or more with non-temporal stores. Such a result does not stay in cache for
// the next operation anyway, and bypassing the cache saves the read of every destination line
// before it is overwritten: a quarter of the memory traffic. Measured on 10^6 and 10^7 doubles:
// 1.4x to 1.6x faster than the plain loop. Smaller results are written normally, so chains of
// operations on cache-sized vectors keep their operands in cache. The stores are SSE2/AVX
// intrinsics chosen at compile time; other targets use the plain loops throughout.
//
// Threads: arrays of 2^17 doubles and more are shared among NumThreads() threads
// (detail/Parallel.h), elementwise in slices that start on the 256-element chunks above, the
// reductions (dot products, norms, the autocorrelation) in pieces of fixed length joined in
// order, so every result has the same bits on any number of threads. The autocorrelation of a
// long series then takes all lags of a piece of 2^14 terms together (one pass over memory) and
// joins the pieces' double-double sums exactly, which keeps the accuracy stated below.
//
// Accuracy: add, subtract, multiply, divide, sqrt are correctly rounded per element. Magnitude
// and the complex reciprocal avoid spurious overflow/underflow by a rescaled slow path taken
// only for elements outside [1e-154, 1e154]. Complex sqrt, ln, exp follow the C library's
// complex functions (C99 Annex G special values).
#pragma once

#include <cstddef>

#include "Dispatch.h"

namespace Tesmora::detail::kernel {

using std::size_t;

// ------------------------------------------------------------------ blocks (n doubles)

void Copy(double* dst, const double* src, size_t n) noexcept;  // overlapping ranges allowed
void Fill(double* __restrict dst, size_t n, double value) noexcept;
// Interleaved complex fill of n elements.
void FillCplx(double* __restrict dst, size_t n, double re, double im) noexcept;
void Reverse(double* x, size_t n) noexcept;      // n doubles
void ReverseCplx(double* x, size_t n) noexcept;  // n complex elements

// ------------------------------------------------------------------ real arithmetic (n doubles)

void Add(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst += src
void Add(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept;
void Sub(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst -= src
void SubFrom(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst = src - dst
void Sub(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept;
void Mul(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst *= src
void Mul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept;
void Div(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst /= src
void Div(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept;
void Scale(double* __restrict dst, size_t n, double factor) noexcept;
void Offset(double* __restrict dst, size_t n, double value) noexcept;
// dst += a·src. Our own loop rather than BLAS daxpy: the operation is memory bound, and the
// loop is as fast as OpenBLAS on 1e6 and 1e7 doubles without the call overhead on short ones.
void Axpy(double* __restrict dst, const double* __restrict src, size_t n, double a) noexcept;
void Sqr(double* __restrict x, size_t n) noexcept;
void Sqr(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void Sqrt(double* __restrict x, size_t n) noexcept;
void Ln(double* __restrict x, size_t n) noexcept;
void Ln(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void Exp(double* __restrict x, size_t n) noexcept;
// x := exp(e·ln x) for every element: NaN for x < 0; 0^e is 0 for e > 0 and +inf for e < 0;
// e = 0 gives 1 for finite positive x and NaN for 0, +inf and NaN (0·inf is NaN).
void Power(double* __restrict x, size_t n, double e) noexcept;
// x := x^k by repeated squaring (k = 0 gives 1 for every x, a negative k the reciprocal).
void IntPower(double* __restrict x, size_t n, int k) noexcept;
void Abs(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
// Truncation toward zero; exact for every double (NaN and ±inf are kept).
void Trunc(double* __restrict x, size_t n) noexcept;
void Trunc(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void InvThresh(double* __restrict x, size_t n, double t) noexcept;
void InvThresh(double* __restrict dst, const double* __restrict src, size_t n, double t) noexcept;
void Normalize(double* __restrict dst, const double* __restrict src, size_t n, double sub, double div) noexcept;
// dst[i·stride] = offset + step·i.
void Ramp(double* __restrict dst, size_t n, size_t stride, double offset, double step) noexcept;

// ------------------------------------------------------------------ complex arithmetic (n elements)

void CplxMul(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst ·= src
void CplxMul(double* __restrict dst, const double* __restrict a, const double* __restrict b, size_t n) noexcept;
void CplxScale(double* __restrict dst, size_t n, double re, double im) noexcept;
void CplxOffset(double* __restrict dst, size_t n, double re, double im) noexcept;
void CplxAxpy(double* __restrict dst, const double* __restrict src, size_t n, double re, double im) noexcept;
// Mixed kinds: a real operand acting on complex data.
void CplxAddReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst.re += src
void CplxSubReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst.re -= src
void CplxMulReal(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // dst ·= src
// dst (complex) = re + i·im.
void RealToCplx(double* __restrict dst, const double* __restrict re, const double* __restrict im, size_t n) noexcept;
// dst (complex) = (src, 0) or, with duplicate, (src, src).
void RealToCplx(double* __restrict dst, const double* __restrict src, size_t n, bool duplicate) noexcept;
void Conj(double* __restrict x, size_t n) noexcept;
void Conj(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void CplxSqr(double* __restrict x, size_t n) noexcept;
void CplxSqr(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void CplxSqrt(double* __restrict x, size_t n) noexcept;
void CplxLn(double* __restrict x, size_t n) noexcept;
void CplxLn(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void CplxExp(double* __restrict x, size_t n) noexcept;
void CplxPower(double* __restrict x, size_t n, double e) noexcept;  // exp(e·ln z)
void CplxIntPower(double* __restrict x, size_t n, int k) noexcept;
void CplxInvThresh(double* __restrict x, size_t n, double t) noexcept;
void CplxInvThresh(double* __restrict dst, const double* __restrict src, size_t n, double t) noexcept;
void CplxNormalize(double* __restrict dst, const double* __restrict src, size_t n, double subRe, double subIm,
                   double div) noexcept;
// Real results from complex data.
void Mag(double* __restrict dst, const double* __restrict src, size_t n) noexcept;
void PowerSpectrum(double* __restrict dst, const double* __restrict src, size_t n) noexcept;  // |z|^2
void Phase(double* __restrict dst, const double* __restrict src, size_t n) noexcept;          // arg z
void CartToPolar(double* __restrict mag, double* __restrict phase, const double* __restrict src, size_t n) noexcept;

// ------------------------------------------------------------------ instruction sets

// The dispatched kernels (Sqrt, Ln, Exp, Power and the compensated dot products) follow the
// toolkit's one choice of variant (detail/Dispatch.h).
using ::Tesmora::detail::BestSimd;
using ::Tesmora::detail::SelectSimd;
using ::Tesmora::detail::TSimd;

// ------------------------------------------------------------------ reductions

// Σ a[i]·b[i] over n doubles.
double Dot(const double* __restrict a, const double* __restrict b, size_t n) noexcept;
// Σ a[i]·b[i] (or conj(a[i])·b[i]) over n complex elements; result in re, im.
void CplxDot(const double* __restrict a, const double* __restrict b, size_t n, bool conjugateA, double& re,
             double& im) noexcept;
// √Σ x[i]² over n doubles, without overflow or underflow of the squares.
double Norm2(const double* __restrict x, size_t n) noexcept;
// √Σ (a[i] − b[i])² over n doubles, rescaled like Norm2.
double NormDiff(const double* __restrict a, const double* __restrict b, size_t n) noexcept;
// Column sums of a rows × cols (doubles) row-major block into out[cols], summed pairwise over
// blocks of rows so the error grows like log(rows).
void ColumnSums(const double* __restrict a, size_t rows, size_t cols, double* __restrict out);
// r[k] = Σ_{i<n−k} x[i+k]·x[i] for k < lags (unscaled autocorrelation). Both forms sum in
// double-double (Dot2, Kernels.cpp): each r[k] as accurate as the plain sum formed in twice the
// working precision and rounded once.
void AutoCorr(double* __restrict r, const double* __restrict x, size_t n, size_t lags) noexcept;
// r[k] = Σ_{i<n−k} x[i+k]·conj(x[i]) for k < lags (complex, interleaved).
void CplxAutoCorr(double* __restrict r, const double* __restrict x, size_t n, size_t lags) noexcept;

}  // namespace Tesmora::detail::kernel

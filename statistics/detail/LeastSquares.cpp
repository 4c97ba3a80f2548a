// Refined least squares: the solver step of MulLinRegress and RidgeRegress.
//
// Factorization. The design is tall and skinny (10^5 x 20 is typical) and stored by rows, so it
// is factored a block of rows at a time (a sequential "tall-skinny" QR): each block, copied into
// a column-major buffer the size of the first-level cache, is reduced together with the
// triangle R of all the blocks before it, [R; block] = Q_b·[R'; 0], and the block's reflectors
// are applied to its rows of y on the way. Each reflector touches one row of R and the block's
// rows only, so every pass works in cache and the design is read from memory once. The result
// is Householder QR of [0; M] (p zero rows on top), whose Q₁ is [0; Q₁ of M]: its backward
// stability is that of Householder QR, and it gives the plain solution x = R⁻¹Q₁ᵀy at once.
// A sum of squares that leaves the safe range of double (data beyond about 1e145 or below
// 1e-145) is formed again with the column scaled by its largest magnitude.
//
// Refinement. The plain solution is only as good as QR in double allows, relative error about
// eps·κ + eps·κ²·‖r‖/(‖M‖‖x‖) (Golub and Wilkinson 1966), 6 correct digits on NIST's Wampler5.
// It is refined with residuals accumulated in twice the working precision (double-double,
// detail/DoubleDouble.h), one of two ways by κ, the condition number of the design with its
// columns scaled to unit norm (estimated as ‖R·S‖_F·‖S⁻¹R⁻¹‖_F):
// - eps·κ² <= SeminormalLimit: the seminormal equations, RᵀR·δx = Mᵀ(y − Mx), with y − Mx and
//   its product with Mᵀ in double-double. The error shrinks by (RᵀR)⁻¹MᵀM − I, about eps·κ²,
//   per step; each step is one pass over M and needs neither Q nor r (Björck, "Stability
//   analysis of the method of seminormal equations", 1987).
// - otherwise the augmented system
//       [ I   M ] [r]   [y]
//       [ Mᵀ  0 ] [x] = [0]
//   (Björck, "Iterative refinement of linear least squares solutions I", BIT 7, 1967), whose
//   steps contract by about eps·κ: the design is factored again keeping the reflectors where
//   the blocks were (Q is never formed), both residuals f = y − r − M·x and g = −Mᵀr are
//   accumulated in double-double, and the correction solves the same system with the factors,
//       h = R⁻ᵀg,  [d; c] = Qᵀf,  δx = R⁻¹(d − h),  δr = Q·[h; c] = f + Q₁(h − d).
//   Refining r together with x is what removes the κ² term. A step is two sweeps: Qᵀ over the
//   reflectors, then, block by block in reverse, Q (giving δr), the update of r and the next
//   residuals from that block of M while its reflectors and rows are in cache.
// Either way the steps end with the exact least-squares solution of the given doubles to within
// a few ulps: on NIST's linear sets every coefficient is at the ceiling of its double-rounded
// input (Filip, κ ≈ 8e9: 7.6 digits of 7.6; Wampler5: 15 of 15). The loop stops when the
// correction is below an ulp of x, stops shrinking, or (seminormal) could not move x in the next
// step, and after at most MaxRefinementSteps corrections.
//
// Covariance factor. V = (MᵀM)⁻¹ = R⁻¹R⁻ᵀ, from the triangular factor: its relative error is
// about eps·κ instead of the eps·κ² of inverting MᵀM. Past eps·κ = CovarianceRefinement V is
// refined to the exact inverse of the given doubles' MᵀM too: up to eps·κ² = 1e-4 against MᵀM
// formed once in double-double, X ← X + X₀(I − MᵀM·X) (one more pass over M); beyond, column
// by column on the augmented system, as the solutions of MᵀM·v = e_k (p more refined solves).
//
// Rank. A column whose distance from the span of the previous ones, |R_jj|, is below
// RankTolerance times its norm is treated as linearly dependent and raised: the coefficients
// are then not determined by the data, and returning the numbers the factorization happens to
// produce would be silently wrong. A wide design (fewer rows than columns) has its minimum-norm
// solution from LAPACK's LQ factorization, with the same test on the rows: |L_ii| against the
// norm of row i.
//
// Cost. Rows of M are transposed block by block into the cache buffer so that the row sums of
// y − Mx run across rows; dot products keep several partial sums so the adds do not wait on
// one another. The only storage the size of M is the reflectors' (augmented path only); a
// leading column of ones (the regression constant) is handled in the kernels and never stored.
#include "detail/LeastSquares.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "detail/DoubleDouble.h"
#include "detail/Simd.h"

namespace Tesmora::detail {

namespace {

constexpr int MaxRefinementSteps = 10;
// eps·κ above which the covariance factor from R alone may have lost digits that the data hold
// (R⁻¹R⁻ᵀ is good to about eps·κ; Wampler5, κ ≈ 4e3, keeps 13.7 of 14.8).
constexpr double CovarianceRefinement = 1e-13;
// eps·κ² up to which the seminormal corrections are used (they contract by about that much).
constexpr double SeminormalLimit = 1e-8;
// eps·κ² up to which V is refined against MᵀM in double-double (each step contracts by about
// that much); past it, column by column on the augmented system.
constexpr double GramRefinementLimit = 1e-4;
// Doubles in one block of rows: about 32 KB, the first-level cache.
constexpr int BlockDoubles = 4096;
// Sums of squares between these hold every digit of their terms' scale.
constexpr double SafeSquaresLow = 1e-290;
constexpr double SafeSquaresHigh = 1e290;


// The design [1 A] (Lead = 1) or A (Lead = 0), A stored by rows.
struct TDesignView {
    const TMtx& A;
    int Lead;
    int Rows() const { return A.Rows(); }
    int Cols() const { return A.Cols() + Lead; }
};

// Rows per block: a block fills the cache; with many columns it has at least P rows, so that
// touching the P x P triangle once per block costs no more than the block itself.
int BlockRowsFor(int P) { return std::max(std::clamp(BlockDoubles / std::max(P, 1), 8, 512), P); }

// A workspace length, computed wide: more doubles than a vector can hold fail as an allocation
// would (a design that wide, P x P above 2^31, cannot be factored in memory anyway).
int Doubles(std::int64_t N) {
    if (N > MaxDoubleCount) throw std::bad_alloc();
    return static_cast<int>(std::max<std::int64_t>(N, 1));
}

// Σ A[k]·B[k] with sixteen partial sums (independent adds; the order is fixed, so the result
// does not depend on the vector width).
inline double Dot(const double* A, const double* B, int N) {
    constexpr int lanes = 16;
    double s[lanes] = {};
    int k = 0;
    for (; k + lanes <= N; k += lanes)
        for (int l = 0; l < lanes; ++l) s[l] += A[k + l] * B[k + l];
    double t = 0;
    for (; k < N; ++k) t += A[k] * B[k];
    for (int l = 0; l < lanes; ++l) t += s[l];
    return t;
}

// Buf (column-major, Len rows, Q columns) := rows I0 .. I0 + Len − 1 of the stored matrix A.
void TransposeBlock(const TMtx& A, int I0, int Len, double* Buf) {
    const int q = A.Cols();
    for (int k = 0; k < Len; ++k) {
        const double* row = A.Values(I0 + k);
        for (int j = 0; j < q; ++j) Buf[static_cast<std::size_t>(j) * Len + k] = row[j];
    }
}

// Hi[k] + Lo[k] += Σ_j Buf[j][k]·C[j] in double-double (Buf column-major, Len rows, Q columns).
TESMORA_VARIANT_BODY
void AddProductsBody(const double* Buf, int Q, int Len, const double* C, double* Hi, double* Lo) {
    for (int j = 0; j < Q; ++j) {
        const double* a = Buf + static_cast<std::size_t>(j) * Len;
        const double cj = C[j];
#pragma omp simd
        for (int k = 0; k < Len; ++k) {
            double prod, ep, es;
            TwoProd(a[k], cj, prod, ep);
            TwoSum(Hi[k], prod, Hi[k], es);
            Lo[k] += es + ep;
        }
    }
}
TESMORA_LEVEL_VARIANTS(void, AddProducts, (const double* Buf, int Q, int Len, const double* C, double* Hi,
                       double* Lo), (Buf, Q, Len, C, Hi, Lo))

// GHi[j] + GLo[j] += Σ_k Rows[k][j]·R[k] in double-double, for Len consecutive stored rows.
TESMORA_VARIANT_BODY
void AddTransposedProductsBody(const TMtx& A, int I0, int Len, const double* R, double* GHi, double* GLo) {
    const int q = A.Cols();
    for (int k = 0; k < Len; ++k) {
        const double* row = A.Values(I0 + k);
        const double rk = R[k];
#pragma omp simd
        for (int j = 0; j < q; ++j) {
            double prod, ep, es;
            TwoProd(row[j], rk, prod, ep);
            TwoSum(GHi[j], prod, GHi[j], es);
            GLo[j] += es + ep;
        }
    }
}
TESMORA_LEVEL_VARIANTS(void, AddTransposedProducts, (const TMtx& A, int I0, int Len, const double* R, double* GHi,
                       double* GLo), (A, I0, Len, R, GHi, GLo))

// The residuals of one block of rows, in double-double: F := Y − R − D·X for its rows (rounded
// once; Y null: 0), and its rows' share of −Dᵀ·R added to (GHi, GLo). NegX: −X for the stored
// columns; Buf, Hi, Lo: a block's room.
void BlockResiduals(const TDesignView& D, int I0, int Len, const double* Y, const double* R, const double* X,
                    const double* NegX, double* F, double* GHi, double* GLo, double* Buf, double* Hi, double* Lo) {
    TransposeBlock(D.A, I0, Len, Buf);
    for (int k = 0; k < Len; ++k) {
        TwoSum(Y != nullptr ? Y[I0 + k] : 0.0, -R[I0 + k], Hi[k], Lo[k]);
        if (D.Lead != 0) {
            double e;
            TwoSum(Hi[k], -X[0], Hi[k], e);
            Lo[k] += e;
        }
    }
    AddProducts(Buf, D.A.Cols(), Len, NegX, Hi, Lo);
    for (int k = 0; k < Len; ++k) F[I0 + k] = Hi[k] + Lo[k];
    if (D.Lead != 0) {
        TDDAccumulator s{GHi[0], GLo[0]};
        for (int k = 0; k < Len; ++k) s.Add(R[I0 + k]);
        GHi[0] = s.Hi;
        GLo[0] = s.Lo;
    }
    AddTransposedProducts(D.A, I0, Len, R + I0, GHi + D.Lead, GLo + D.Lead);
}

// √(Σ X[k]²) for N values Stride apart, scaled by the largest magnitude so that it neither
// overflows nor underflows.
double ScaledNorm(const double* X, std::size_t N, std::size_t Stride) {
    double scale = 0;
    for (std::size_t k = 0; k < N; ++k) scale = std::max(scale, std::fabs(X[k * Stride]));
    if (!(scale > 0) || !std::isfinite(scale)) return scale;
    double ss = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const double t = X[k * Stride] / scale;
        ss += t * t;
    }
    return scale * std::sqrt(ss);
}

// Copies one block of the design into its column-major slot C and adds the squares of its
// columns to SumSq (which a NaN or an infinity leaves not finite).
TESMORA_VARIANT_BODY
void FillBlockBody(const TDesignView& D, int I0, int Len, double* C, double* SumSq) {
    const int q = D.A.Cols();
    const int p = D.Cols();
    if (D.Lead != 0) std::fill(C, C + Len, 1.0);
    for (int k = 0; k < Len; ++k) {
        const double* row = D.A.Values(I0 + k);
        double* dst = C + static_cast<std::size_t>(D.Lead) * Len + k;
        for (int j = 0; j < q; ++j) dst[static_cast<std::size_t>(j) * Len] = row[j];
    }
    for (int j = 0; j < p; ++j) {
        const double* c = C + static_cast<std::size_t>(j) * Len;
        SumSq[j] += Dot(c, c, Len);
    }
}
TESMORA_LEVEL_VARIANTS(void, FillBlock, (const TDesignView& D, int I0, int Len, double* C, double* SumSq), (D, I0,
                       Len, C, SumSq))

// False when column J of the stored matrix holds a NaN or an infinity.
bool ColumnFinite(const TMtx& A, int J) {
    for (int i = 0; i < A.Rows(); ++i)
        if (!std::isfinite(A.Values(i)[J])) return false;
    return true;
}

// The reflector [e_j; v] that zeroes column j of C below row j of R (R: P x P by rows, C: Len x
// P by columns): v is left in C's column j, R_jj becomes ∓‖[R_jj; C_j]‖, and the factor is
// returned (0: the identity, the column below R was already zero).
TESMORA_VARIANT_BODY
double GenerateBody(double* C, int Len, int P, double* R, int J) {
    double* v = C + static_cast<std::size_t>(J) * Len;
    double* rj = R + static_cast<std::size_t>(J) * P;
    const double alpha = rj[J];
    const double ss = Dot(v, v, Len);
    double norm;
    if (ss >= SafeSquaresLow && ss <= SafeSquaresHigh && std::fabs(alpha) <= 1e145) {
        norm = std::sqrt(alpha * alpha + ss);
    } else {
        const double below = ScaledNorm(v, static_cast<std::size_t>(Len), 1);
        if (!(below > 0)) return 0;
        norm = std::hypot(alpha, below);
    }
    const double beta = -std::copysign(norm, alpha);
    const double scale = 1.0 / (alpha - beta);
#pragma omp simd
    for (int k = 0; k < Len; ++k) v[k] *= scale;
    rj[J] = beta;
    return (beta - alpha) / beta;
}
TESMORA_LEVEL_VARIANTS(double, Generate, (double* C, int Len, int P, double* R, int J), (C, Len, P, R, J))

// Householder reduction of [R; C] to [R'; 0], the factors of the reflectors in Tau. The
// reflectors are made two at a time and applied to the remaining columns together (H₂H₁c =
// c − w₁v₁ − w₂v₂, w₂ through v₁·v₂), four columns per pass, so each column is read and
// written once per pair.
TESMORA_VARIANT_BODY
void FactorBlockBody(double* C, int Len, int P, double* R, double* Tau) {
    auto col = [&](int L) { return C + static_cast<std::size_t>(L) * Len; };
    auto row = [&](int J) { return R + static_cast<std::size_t>(J) * P; };
    int j = 0;
    for (; j + 1 < P; j += 2) {
        const double* v1 = col(j);
        const double* v2 = col(j + 1);
        double* r1 = row(j);
        double* r2 = row(j + 1);
        const double t1 = Generate(C, Len, P, R, j);
        {
            double* c = col(j + 1);
            const double w = t1 * (r1[j + 1] + Dot(v1, c, Len));
            r1[j + 1] -= w;
#pragma omp simd
            for (int k = 0; k < Len; ++k) c[k] -= w * v1[k];
        }
        const double t2 = Generate(C, Len, P, R, j + 1);
        Tau[j] = t1;
        Tau[j + 1] = t2;
        const double v12 = Dot(v1, v2, Len);
        int l = j + 2;
        for (; l + 4 <= P; l += 4) {
            double* c0 = col(l);
            double* c1 = c0 + Len;
            double* c2 = c1 + Len;
            double* c3 = c2 + Len;
            double a0 = 0, a1 = 0, a2 = 0, a3 = 0, b0 = 0, b1 = 0, b2 = 0, b3 = 0;
#pragma omp simd reduction(+ : a0, a1, a2, a3, b0, b1, b2, b3)
            for (int k = 0; k < Len; ++k) {
                a0 += v1[k] * c0[k];
                a1 += v1[k] * c1[k];
                a2 += v1[k] * c2[k];
                a3 += v1[k] * c3[k];
                b0 += v2[k] * c0[k];
                b1 += v2[k] * c1[k];
                b2 += v2[k] * c2[k];
                b3 += v2[k] * c3[k];
            }
            const double x0 = t1 * (r1[l] + a0), x1 = t1 * (r1[l + 1] + a1);
            const double x2 = t1 * (r1[l + 2] + a2), x3 = t1 * (r1[l + 3] + a3);
            const double y0 = t2 * (r2[l] + b0 - x0 * v12), y1 = t2 * (r2[l + 1] + b1 - x1 * v12);
            const double y2 = t2 * (r2[l + 2] + b2 - x2 * v12), y3 = t2 * (r2[l + 3] + b3 - x3 * v12);
            r1[l] -= x0;
            r1[l + 1] -= x1;
            r1[l + 2] -= x2;
            r1[l + 3] -= x3;
            r2[l] -= y0;
            r2[l + 1] -= y1;
            r2[l + 2] -= y2;
            r2[l + 3] -= y3;
#pragma omp simd
            for (int k = 0; k < Len; ++k) {
                c0[k] = (c0[k] - x0 * v1[k]) - y0 * v2[k];
                c1[k] = (c1[k] - x1 * v1[k]) - y1 * v2[k];
                c2[k] = (c2[k] - x2 * v1[k]) - y2 * v2[k];
                c3[k] = (c3[k] - x3 * v1[k]) - y3 * v2[k];
            }
        }
        for (; l < P; ++l) {
            double* c = col(l);
            double a = 0, b = 0;
#pragma omp simd reduction(+ : a, b)
            for (int k = 0; k < Len; ++k) {
                a += v1[k] * c[k];
                b += v2[k] * c[k];
            }
            const double x = t1 * (r1[l] + a);
            const double y = t2 * (r2[l] + b - x * v12);
            r1[l] -= x;
            r2[l] -= y;
#pragma omp simd
            for (int k = 0; k < Len; ++k) c[k] = (c[k] - x * v1[k]) - y * v2[k];
        }
    }
    if (j < P) Tau[j] = Generate(C, Len, P, R, j);
}
TESMORA_LEVEL_VARIANTS(void, FactorBlock, (double* C, int Len, int P, double* R, double* Tau), (C, Len, P, R, Tau))

// The factored design: reflectors block by block where the design's blocks would be, and
// their factors.
struct TFactors {
    int Rows = 0;
    int Cols = 0;
    int Block = 0;
    const double* W = nullptr;
    const double* Tau = nullptr;
};

// The reflectors of one block (C: Len x P by columns, factors Tau) applied to [D; F] (F: the
// block's rows), first to last or (Back) last to first.
TESMORA_VARIANT_BODY
void ReflectBody(const double* C, const double* Tau, int Len, int P, bool Back, double* D, double* F) {
    for (int n = 0; n < P; ++n) {
        const int j = Back ? P - 1 - n : n;
        if (Tau[j] == 0) continue;
        const double* v = C + static_cast<std::size_t>(j) * Len;
        const double w = Tau[j] * (D[j] + Dot(v, F, Len));
        D[j] -= w;
#pragma omp simd
        for (int k = 0; k < Len; ++k) F[k] -= w * v[k];
    }
}
TESMORA_LEVEL_VARIANTS(void, Reflect, (const double* C, const double* Tau, int Len, int P, bool Back, double* D,
                       double* F), (C, Tau, Len, P, Back, D, F))

void ReflectBlock(const TFactors& Q, int B, bool Back, double* D, double* F) {
    const int i0 = B * Q.Block;
    Reflect(Q.W + static_cast<std::size_t>(i0) * Q.Cols, Q.Tau + static_cast<std::size_t>(B) * Q.Cols,
            std::min(Q.Block, Q.Rows - i0), Q.Cols, Back, D, F);
}

int BlockCount(const TFactors& Q) { return (Q.Rows + Q.Block - 1) / Q.Block; }

// X := R⁻¹·X (upper triangular R, back substitution).
void SolveUpper(const TMtx& R, double* X) {
    const int p = R.Rows();
    for (int i = p - 1; i >= 0; --i) {
        const double* row = R.Values(i);
        double s = X[i];
        for (int k = i + 1; k < p; ++k) s -= row[k] * X[k];
        X[i] = s / row[i];
    }
}

// X := R⁻ᵀ·X (forward substitution with the transposed upper factor).
void SolveUpperTransposed(const TMtx& R, double* X) {
    const int p = R.Rows();
    for (int i = 0; i < p; ++i) {
        const double s = X[i] / R.Values(i)[i];
        X[i] = s;
        const double* row = R.Values(i);
        for (int k = i + 1; k < p; ++k) X[k] -= row[k] * s;
    }
}

// Inv := R⁻¹ for upper triangular R (p x p), each element's sum in double-double.
void InverseUpper(const TMtx& R, TMtx& Inv) {
    const int p = R.Rows();
    Inv.Size(p, p, false);
    Inv.SetZero();
    for (int j = 0; j < p; ++j) {
        Inv.Values(j)[j] = 1.0 / R.Values(j)[j];
        for (int i = j - 1; i >= 0; --i) {
            const double* row = R.Values(i);
            TDDAccumulator s;
            for (int k = i + 1; k <= j; ++k) s.AddProduct(row[k], Inv.Values(k)[j]);
            Inv.Values(i)[j] = -s.Value() / row[i];
        }
    }
}

// ‖R·S‖_F·‖S⁻¹R⁻¹‖_F for upper triangular R, its inverse and the column scales S: the
// condition number of the column-equilibrated design to within a factor p. Householder QR and
// the refinements do not change with the columns' scales, so this is the κ that governs them.
double ConditionEstimate(const TMtx& R, const TMtx& Inv, const double* S) {
    double normR = 0, normInv = 0;
    for (int i = 0; i < R.Rows(); ++i)
        for (int j = i; j < R.Cols(); ++j) {
            normR = std::hypot(normR, R.Values(i)[j] * S[j]);
            normInv = std::hypot(normInv, Inv.Values(i)[j] / S[i]);
        }
    return normR * normInv;
}

// The power of two nearest 1/Norm (1 for a zero or non-finite norm), kept finite both ways.
double InverseScale(double Norm) {
    if (!(Norm > 0) || !std::isfinite(Norm)) return 1.0;
    int e = 0;
    std::frexp(Norm, &e);
    return std::ldexp(1.0, std::clamp(-e, -1000, 1000));
}

// V := Inv·Invᵀ (= R⁻¹R⁻ᵀ) for the upper triangular Inv.
void InverseGram(const TMtx& Inv, TMtx& V) {
    const int p = Inv.Rows();
    V.Size(p, p, false);
    for (int i = 0; i < p; ++i)
        for (int j = i; j < p; ++j) {
            TDDAccumulator s;
            const double* a = Inv.Values(i);
            const double* b = Inv.Values(j);
            for (int k = j; k < p; ++k) s.AddProduct(a[k], b[k]);
            V.Values(i)[j] = s.Value();
            V.Values(j)[i] = s.Value();
        }
}

// Everything one refined solve needs: the design, its factors and the workspace.
struct TSystem {
    const TDesignView& D;
    const TFactors& Q;  // reflectors kept (augmented refinement) or not (W null)
    const TMtx& R;
    double* Buf;   // one block of the stored design
    double* Hi;    // one block's rows
    double* Lo;    // one block's rows
    double* F;     // Rows
    double* Res;   // Rows
    double* G;     // P
    double* GHi;   // P
    double* GLo;   // P
    double* NegX;  // P
    double* Dv;    // P
    double* Dx;    // P
};

// x += Dx, returning the largest change relative to its element.
double Update(int P, const double* Dx, double* X) {
    double size = 0;
    for (int j = 0; j < P; ++j) {
        X[j] += Dx[j];
        const double ref = std::fabs(X[j]);
        const double rel = ref > 0 ? std::fabs(Dx[j]) / ref : std::fabs(Dx[j]);
        size = std::max(size, rel);
    }
    return size;
}

// Converged below an ulp, stalled at the noise level, or not finite: stop.
bool Done(double Size, double Previous) { return !(Size > EPS) || !(Size < 0.5 * Previous); }

// Solves [I M; Mᵀ 0]·[r; x] = [y; z] (Y null: y = 0; Z null: z = 0) for X by the refined QR
// solution. On entry S.Dv and S.F hold Qᵀ·[0; y] (Q₁ᵀy and the rest), as the factorization
// leaves them. Returns the number of corrections after the plain solution.
int AugmentedSolve(const TSystem& S, const double* Y, const double* Z, double* X) {
    const int m = S.D.Rows();
    const int p = S.D.Cols();
    const int q = S.D.A.Cols();
    const int blocks = BlockCount(S.Q);
    std::fill(X, X + p, 0.0);
    std::fill(S.Res, S.Res + m, 0.0);
    // Pass 0 is the plain QR solution: with x = 0 and r = 0 the residuals are f = y, g = z.
    for (int j = 0; j < p; ++j) S.G[j] = Z != nullptr ? Z[j] : 0.0;
    double previous = INF;
    for (int step = 0; step <= MaxRefinementSteps; ++step) {
        if (step > 0) {
            std::fill(S.Dv, S.Dv + p, 0.0);
            for (int b = 0; b < blocks; ++b) ReflectBlock(S.Q, b, false, S.Dv, S.F + b * S.Q.Block);  // [d; c] = Qᵀf
        }
        SolveUpperTransposed(S.R, S.G);  // G := h
        for (int j = 0; j < p; ++j) S.Dx[j] = S.Dv[j] - S.G[j];
        SolveUpper(S.R, S.Dx);
        const double size = Update(p, S.Dx, X);
        // r is not needed after the last step.
        if (Done(size, previous) || step == MaxRefinementSteps) return step;
        previous = size;
        // δr = Q·[h; c], block by block from the last; each block's r is then final, and its
        // rows of the next residuals follow while they are in cache.
        for (int j = 0; j < q; ++j) S.NegX[j] = -X[S.D.Lead + j];
        for (int j = 0; j < p; ++j) S.GHi[j] = Z != nullptr ? -Z[j] : 0.0;
        std::fill(S.GLo, S.GLo + p, 0.0);
        for (int b = blocks - 1; b >= 0; --b) {
            const int i0 = b * S.Q.Block;
            const int len = std::min(S.Q.Block, m - i0);
            ReflectBlock(S.Q, b, true, S.G, S.F + i0);
            for (int k = i0; k < i0 + len; ++k) S.Res[k] += S.F[k];
            BlockResiduals(S.D, i0, len, Y, S.Res, X, S.NegX, S.F, S.GHi, S.GLo, S.Buf, S.Hi, S.Lo);
        }
        for (int j = 0; j < p; ++j) S.G[j] = -(S.GHi[j] + S.GLo[j]);
    }
    return MaxRefinementSteps;
}

// GHi[j] + GLo[j] += Σ_k Rows[k][j]·(FH[k] + FL[k]) in double-double, for Len consecutive
// stored rows.
TESMORA_VARIANT_BODY
void AddTransposedProducts2Body(const TMtx& A, int I0, int Len, const double* FH, const double* FL, double* GHi,
                                double* GLo) {
    const int q = A.Cols();
    for (int k = 0; k < Len; ++k) {
        const double* row = A.Values(I0 + k);
        const double fh = FH[k];
        const double fl = FL[k];
#pragma omp simd
        for (int j = 0; j < q; ++j) {
            double prod, ep, es;
            TwoProd(row[j], fh, prod, ep);
            TwoSum(GHi[j], prod, GHi[j], es);
            GLo[j] += es + ep + row[j] * fl;
        }
    }
}
TESMORA_LEVEL_VARIANTS(void, AddTransposedProducts2, (const TMtx& A, int I0, int Len, const double* FH,
                       const double* FL, double* GHi, double* GLo), (A, I0, Len, FH, FL, GHi, GLo))

// G := Z + Mᵀ·(Y − M·X) (Y, Z null: 0) in double-double, the residual y − Mx of each row
// kept to twice the working precision as well; one pass over the design.
void NormalResidual(const TSystem& S, const double* Y, const double* Z, const double* X) {
    const TDesignView& d = S.D;
    const int m = d.Rows();
    const int q = d.A.Cols();
    const int p = d.Cols();
    const int block = BlockRowsFor(p);
    for (int j = 0; j < q; ++j) S.NegX[j] = -X[d.Lead + j];
    for (int j = 0; j < p; ++j) S.GHi[j] = Z != nullptr ? Z[j] : 0.0;
    std::fill(S.GLo, S.GLo + p, 0.0);
    for (int i0 = 0; i0 < m; i0 += block) {
        const int len = std::min(block, m - i0);
        TransposeBlock(d.A, i0, len, S.Buf);
        for (int k = 0; k < len; ++k) {
            S.Hi[k] = Y != nullptr ? Y[i0 + k] : 0.0;
            S.Lo[k] = 0;
            if (d.Lead != 0) {
                double e;
                TwoSum(S.Hi[k], -X[0], S.Hi[k], e);
                S.Lo[k] += e;
            }
        }
        AddProducts(S.Buf, q, len, S.NegX, S.Hi, S.Lo);
        // (Hi, Lo) := the same sum with Hi the rounded value (|Lo| is at most a few ulps of it).
        for (int k = 0; k < len; ++k) {
            const double h = S.Hi[k] + S.Lo[k];
            S.Lo[k] -= h - S.Hi[k];
            S.Hi[k] = h;
        }
        if (d.Lead != 0) {
            TDDAccumulator s{S.GHi[0], S.GLo[0]};
            for (int k = 0; k < len; ++k) {
                s.Add(S.Hi[k]);
                s.Lo += S.Lo[k];
            }
            S.GHi[0] = s.Hi;
            S.GLo[0] = s.Lo;
        }
        AddTransposedProducts2(d.A, i0, len, S.Hi, S.Lo, S.GHi + d.Lead, S.GLo + d.Lead);
    }
    for (int j = 0; j < p; ++j) S.G[j] = S.GHi[j] + S.GLo[j];
}

// Solves MᵀM·x = Mᵀy + z from X's first value by corrections through the seminormal equations,
// RᵀR·δx = z + Mᵀ(y − Mx) with that right side in double-double. Each step multiplies the error
// by I − (RᵀR)⁻¹MᵀM, of norm at most Contraction; once that times the last correction is below
// an eighth of an ulp, the next correction could not change x and is not made. Returns the
// number of corrections.
int SeminormalSolve(const TSystem& S, const double* Y, const double* Z, double Contraction, double* X) {
    const int p = S.D.Cols();
    double previous = 1.0;  // the first value against zero
    for (int step = 1; step <= MaxRefinementSteps; ++step) {
        NormalResidual(S, Y, Z, X);
        std::copy(S.G, S.G + p, S.Dx);
        SolveUpperTransposed(S.R, S.Dx);
        SolveUpper(S.R, S.Dx);
        const double size = Update(p, S.Dx, X);
        if (Done(size, previous) || size * Contraction <= 0.125 * EPS) return step;
        previous = size;
    }
    return MaxRefinementSteps;
}

// GHi + GLo (P x P by rows, both triangles) := DᵀD for D = M·S in double-double, one pass over
// M (S: powers of two, so D's elements are M's exactly, and in range). U: P values of room.
TESMORA_VARIANT_BODY
void ScaledGramBody(const TDesignView& D, const double* S, double* U, double* GHi, double* GLo) {
    const int p = D.Cols();
    const int q = D.A.Cols();
    const std::size_t pp = static_cast<std::size_t>(p) * p;
    std::fill(GHi, GHi + pp, 0.0);
    std::fill(GLo, GLo + pp, 0.0);
    if (D.Lead != 0) U[0] = S[0];
    for (int i = 0; i < D.Rows(); ++i) {
        const double* row = D.A.Values(i);
        for (int j = 0; j < q; ++j) U[D.Lead + j] = row[j] * S[D.Lead + j];
        for (int a = 0; a < p; ++a) {
            const double ua = U[a];
            double* hi = GHi + static_cast<std::size_t>(a) * p;
            double* lo = GLo + static_cast<std::size_t>(a) * p;
#pragma omp simd
            for (int b = a; b < p; ++b) {
                double prod, ep, es;
                TwoProd(ua, U[b], prod, ep);
                TwoSum(hi[b], prod, hi[b], es);
                lo[b] += es + ep;
            }
        }
    }
    for (int a = 0; a < p; ++a)
        for (int b = 0; b < a; ++b) {
            GHi[static_cast<std::size_t>(a) * p + b] = GHi[static_cast<std::size_t>(b) * p + a];
            GLo[static_cast<std::size_t>(a) * p + b] = GLo[static_cast<std::size_t>(b) * p + a];
        }
}
TESMORA_LEVEL_VARIANTS(void, ScaledGram, (const TDesignView& D, const double* S, double* U, double* GHi,
                       double* GLo), (D, S, U, GHi, GLo))

// X := G⁻¹ refined from X0 ≈ G⁻¹ (G = GHi + GLo, symmetric): X ← X + X0·(I − G·X) with the
// residual I − G·X in double-double. Each step multiplies the error by I − X0·G, of norm at
// most Contraction (well below 1 where the seminormal corrections are used); the steps stop as
// those of x do. E, Delta: P x P of room.
void RefineInverse(int P, const double* GHi, const double* GLo, const TMtx& X0, double Contraction, TMtx& X, TMtx& E,
                   TMtx& Delta) {
    X.Copy(X0);
    E.Size(P, P, false);
    Delta.Size(P, P, false);
    double previous = 1.0;  // the first value against zero
    for (int step = 1; step <= MaxRefinementSteps; ++step) {
        for (int i = 0; i < P; ++i)
            for (int j = 0; j < P; ++j) {
                TDDAccumulator acc{i == j ? 1.0 : 0.0, 0.0};
                const double* hi = GHi + static_cast<std::size_t>(i) * P;
                const double* lo = GLo + static_cast<std::size_t>(i) * P;
                for (int k = 0; k < P; ++k) {
                    const double xkj = X.Values(k)[j];
                    acc.AddProduct(-hi[k], xkj);
                    acc.Lo -= lo[k] * xkj;
                }
                E.Values(i)[j] = acc.Value();
            }
        double size = 0;
        for (int i = 0; i < P; ++i)
            for (int j = 0; j < P; ++j) {
                double d = 0;
                for (int k = 0; k < P; ++k) d += X0.Values(i)[k] * E.Values(k)[j];
                Delta.Values(i)[j] = d;
            }
        for (int i = 0; i < P; ++i)
            for (int j = 0; j < P; ++j) {
                double& x = X.Values(i)[j];
                x += Delta.Values(i)[j];
                const double ref = std::fabs(x);
                const double d = std::fabs(Delta.Values(i)[j]);
                size = std::max(size, ref > 0 ? d / ref : d);
            }
        if (Done(size, previous) || size * Contraction <= 0.125 * EPS) return;
        previous = size;
    }
}

// False when M holds a NaN or an infinity (x·0 is 0 for every finite x).
bool AllFiniteRows(const TMtx& M) {
    double z = 0;
    for (int i = 0; i < M.Rows(); ++i)
        for (int j = 0; j < M.Cols(); ++j) z += M.Values(i)[j] * 0.0;
    return z == 0;
}

void FillNan(TVec& B, int P, TMtx* V) {
    B.Size(P, false).SetVal(NAN);
    if (V != nullptr) V->Size(P, P, false).SetVal(NAN);
}

// A column j is numerically dependent on the previous ones when |R_jj| <= RankTolerance·‖M_j‖.
// Householder QR leaves |R_jj| of an exactly dependent column at a few ulps of its norm, while
// the designs of real problems (Filip's tenth-degree polynomial: 5e-8) stay far above.
double RankTolerance(int Rows) { return 16.0 * EPS * std::sqrt(static_cast<double>(std::max(Rows, 1))); }

}  // namespace

void AccurateProduct(const TMtx& M, const TVec& B, TVec& Y, bool LeadingOnes) {
    const TDesignView d{M, LeadingOnes ? 1 : 0};
    const int m = d.Rows();
    const int q = M.Cols();
    const int block = BlockRowsFor(d.Cols());
    TVecTemp bT, bufT, scratchT;
    bT->Copy(B);
    const double* b = bT->Values();
    double* buf = bufT->Size(Doubles(std::int64_t{block} * q), false).Values();
    double* hi = scratchT->Size(2 * block, false).Values();
    double* lo = hi + block;
    Y.Size(m, false);
    double* y = Y.Values();
    for (int i0 = 0; i0 < m; i0 += block) {
        const int len = std::min(block, m - i0);
        TransposeBlock(M, i0, len, buf);
        std::fill(hi, hi + len, d.Lead != 0 ? b[0] : 0.0);
        std::fill(lo, lo + len, 0.0);
        AddProducts(buf, q, len, b + d.Lead, hi, lo);
        for (int k = 0; k < len; ++k) y[i0 + k] = hi[k] + lo[k];
    }
}

TLeastSquaresInfo SolveLeastSquares(const TMtx& M, const TVec& Y, TVec& B, TMtx* V, bool LeadingOnes) {
    TLeastSquaresInfo info;
    const TDesignView design{M, LeadingOnes ? 1 : 0};
    const int m = design.Rows();
    const int q = M.Cols();
    const int p = design.Cols();
    if (p == 0) {
        B.Size(0, false);
        if (V != nullptr) V->Size(0, 0, false);
        return info;
    }
    if (m == 0) ERaise(RankDeficientMessage);
    double yz = 0;
    for (int i = 0; i < Y.Length(); ++i) yz += Y.Values()[i] * 0.0;
    if (yz != 0) {
        FillNan(B, p, V);
        return info;
    }
    TVecTemp yT;
    yT->Copy(Y);
    const double* y = yT->Values();

    if (m < p) {
        // Underdetermined: the minimum-norm solution exists, the covariance factor does not.
        if (!AllFiniteRows(M)) {
            FillNan(B, p, V);
            return info;
        }
        if (V != nullptr) ERaise(RankDeficientMessage);
        TMtxTemp work, lT;
        TVecTemp xT;
        work->Size(m, p, false);
        for (int i = 0; i < m; ++i) {
            double* dst = work->Values(i);
            if (LeadingOnes) dst[0] = 1.0;
            std::copy(M.Values(i), M.Values(i) + q, dst + design.Lead);
        }
        work->LQRSolve(*yT, *xT, lT.get());
        if (work->Status() != 0) ERaise(RankDeficientMessage);
        // The solver factors M = L·Q and assumes the rows independent; it reports only an
        // exactly zero L_ii. |L_ii| is row i's distance from the span of the rows before it,
        // so the rank test of the columns below applies to the rows here: a dependent row
        // leaves rounding there, and the "solution" would be that rounding's quotient.
        const double rowTol = RankTolerance(p);
        for (int i = 0; i < m; ++i) {
            const double norm = ScaledNorm(work->Values(i), static_cast<std::size_t>(p), 1);
            if (!(std::fabs(lT->Values(i)[i]) > rowTol * norm)) ERaise(RankDeficientMessage);
        }
        B.Copy(*xT);
        return info;
    }

    const int block = BlockRowsFor(p);
    const int blocks = (m - 1) / block + 1;
    TMtxTemp wT, rT, invT;
    TVecTemp tauT, sumSqT, bufT, scratchT, fT, resT, xT;
    TMtx& r = *rT;
    double* tau = tauT->Size(Doubles(std::int64_t{blocks} * p), false).Values();
    double* sumSq = sumSqT->Size(p, false).Values();
    double* buf = bufT->Size(Doubles(std::int64_t{block} * p), false).Values();
    double* scratch = scratchT->Size(Doubles(2 * std::int64_t{block} + 7 * std::int64_t{p}), false).Values();
    double* f = fT->Size(m, false).Values();
    double* x = xT->Size(p, false).Values();
    double* small = scratch + 2 * block;
    double* dv = small + 5 * p;

    // One pass: each block is copied, reduced with R and its reflectors applied to its rows
    // of y (d = Q₁ᵀy, f = the rest of Qᵀy). Keep: the reflectors stay where the block was.
    double* w = nullptr;
    auto factorize = [&](bool Keep) {
        if (Keep) w = wT->Size(m, p, false).Values1D();
        r.Size(p, p, false);
        r.SetZero();
        std::fill(sumSq, sumSq + p, 0.0);
        std::fill(dv, dv + p, 0.0);
        std::copy(y, y + m, f);
        for (int i0 = 0, b = 0; i0 < m; i0 += block, ++b) {
            const int len = std::min(block, m - i0);
            double* c = Keep ? w + static_cast<std::size_t>(i0) * p : buf;
            double* t = tau + static_cast<std::size_t>(b) * p;
            FillBlock(design, i0, len, c, sumSq);
            FactorBlock(c, len, p, r.Values1D(), t);
            Reflect(c, t, len, p, false, dv, f + i0);
        }
        // A sum of squares that is not finite comes from a NaN, an infinity or an overflow.
        for (int j = design.Lead; j < p; ++j)
            if (!std::isfinite(sumSq[j]) && !ColumnFinite(M, j - design.Lead)) return false;
        return true;
    };
    if (!factorize(false)) {
        FillNan(B, p, V);
        return info;
    }
    const double tol = RankTolerance(m);
    TVecTemp scaleT;
    double* scale = scaleT->Size(p, false).Values();
    for (int j = 0; j < p; ++j) {
        double norm = std::sqrt(sumSq[j]);
        if (!(sumSq[j] >= SafeSquaresLow && sumSq[j] <= SafeSquaresHigh))
            norm = j < design.Lead ? std::sqrt(static_cast<double>(m))
                                   : ScaledNorm(M.Values1D() + (j - design.Lead), static_cast<std::size_t>(m), static_cast<std::size_t>(q));
        if (!(std::fabs(r.Values(j)[j]) > tol * norm)) ERaise(RankDeficientMessage);
        scale[j] = InverseScale(norm);
    }
    TMtx& inv = *invT;
    InverseUpper(r, inv);
    const double kappa = ConditionEstimate(r, inv, scale);
    // The seminormal corrections contract the error by about eps·κ² per step and need neither
    // Q nor r: one pass over M each. Past SeminormalLimit the reflectors are kept (a second
    // factorization) for the augmented refinement, whose steps contract by eps·κ.
    const bool seminormal = EPS * kappa * kappa <= SeminormalLimit;
    // The computed R is the exact factor of M + E with ‖E‖ <= 4·m·p·eps·‖M‖ (Householder QR's
    // backward error at its worst-case bound; in practice far less), so (RᵀR)⁻¹MᵀM is within
    // 2‖E‖‖M‖/σ_min² <= 8·m·p·eps·κ² of the identity.
    const double contraction = 8.0 * m * p * EPS * kappa * kappa;
    if (!seminormal) factorize(true);
    TFactors factors{m, p, block, w, tau};
    const TSystem system{design, factors, r, buf, scratch, scratch + block, f, resT->Size(m, false).Values(),
                         small, small + p, small + 2 * p, small + 3 * p, dv, small + 4 * p};
    if (seminormal) {
        std::copy(dv, dv + p, x);
        SolveUpper(r, x);  // the plain QR solution
        info.RefinementSteps = SeminormalSolve(system, y, nullptr, contraction, x);
    } else {
        info.RefinementSteps = AugmentedSolve(system, y, nullptr, x);
    }

    B.Size(p, false);
    std::copy(x, x + p, B.Values());
    if (V != nullptr) {
        InverseGram(inv, *V);
        // R⁻¹R⁻ᵀ carries a relative error of about eps·κ. Past CovarianceRefinement it is
        // refined to within a few ulps of the exact (MᵀM)⁻¹ of the given doubles. The work is
        // done for the design with its columns scaled to unit norm by powers of two (s), whose
        // inverse is in range even where an element of V itself is not: V = S·(DᵀD)⁻¹·S.
        // - eps·κ² <= GramRefinementLimit: DᵀD is formed once in double-double and the inverse
        //   refined against it (one pass over M, then steps of p³ that contract by eps·κ²);
        // - beyond: each column is the solution of [I M; Mᵀ 0]·[r; v] = [0; −e_k/s_k], by the
        //   refined solve of x (p more solves, each a few passes over M and the reflectors).
        if (EPS * kappa > CovarianceRefinement) {
            TMtxTemp colsT, x0T, eT, deltaT;
            TMtx& cols = *colsT;
            if (EPS * kappa * kappa <= GramRefinementLimit) {
                TVecTemp gT;
                double* gHi = gT->Size(Doubles((2 * std::int64_t{p} + 1) * p), false).Values();
                double* gLo = gHi + static_cast<std::size_t>(p) * p;
                ScaledGram(design, scale, gLo + static_cast<std::size_t>(p) * p, gHi, gLo);
                // X0 = S⁻¹R⁻¹R⁻ᵀS⁻¹ from the rows of R⁻¹ divided by s.
                TMtx& invS = *eT;
                invS.Copy(inv);
                for (int i = 0; i < p; ++i)
                    for (int j = 0; j < p; ++j) invS.Values(i)[j] /= scale[i];
                InverseGram(invS, *x0T);
                RefineInverse(p, gHi, gLo, *x0T, contraction, cols, *eT, *deltaT);
            } else {
                if (w == nullptr) {  // the reflectors, for the augmented solves
                    factorize(true);
                    factors.W = w;
                }
                TVecTemp eVecT;
                double* e = eVecT->Size(p, false).SetZero().Values();
                cols.Size(p, p, false);
                for (int k = 0; k < p; ++k) {
                    e[k] = -1.0 / scale[k];
                    std::fill(dv, dv + p, 0.0);  // Qᵀ·[0; 0]
                    std::fill(f, f + m, 0.0);
                    AugmentedSolve(system, nullptr, e, cols.Values(k));
                    e[k] = 0.0;
                    // Row k now holds V's column k divided by s_k, that is s_i·(DᵀD)⁻¹_ik.
                    for (int i = 0; i < p; ++i) cols.Values(k)[i] /= scale[i];
                }
            }
            // cols is (DᵀD)⁻¹ up to a few ulps on either side of the diagonal; the mean of the two
            // keeps V exactly symmetric.
            for (int i = 0; i < p; ++i)
                for (int j = i; j < p; ++j) {
                    const double vij = 0.5 * (cols.Values(i)[j] + cols.Values(j)[i]) * scale[i] * scale[j];
                    V->Values(i)[j] = vij;
                    V->Values(j)[i] = vij;
                }
        }
    }
    return info;
}

}  // namespace Tesmora::detail

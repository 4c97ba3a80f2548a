// Refined least squares: the solver step of MulLinRegress and RidgeRegress.
//
// Method. Householder QR of the design gives the first solution x = R⁻¹Q₁ᵀy. That solution is
// only as good as QR in double allows, relative error about eps·κ + eps·κ²·‖r‖/(‖M‖‖x‖) (Golub
// and Wilkinson 1966), which on NIST's Wampler5 is 6 correct digits. It is then refined on the
// augmented system
//     [ I   M ] [r]   [y]
//     [ Mᵀ  0 ] [x] = [0]
// (Björck, "Iterative refinement of linear least squares solutions I", BIT 7, 1967): the residuals
// of both block rows, f = y − r − M·x and g = −Mᵀr, are accumulated in twice the working
// precision (double-double, detail/DoubleDouble.h) and the correction solves the same system
// with the QR factors already at hand:
//     h = R⁻ᵀg,  [d; c] = Qᵀf,  δx = R⁻¹(d − h),  δr = Q·[h; c] = f + Q₁(h − d).
// Refining r together with x is what removes the κ² term; refining x alone would keep it. Each
// step contracts the error by about eps·κ (κ of the column-scaled design), so for eps·κ well
// below 1 a few steps give the exact least-squares solution of the given doubles to within a
// few ulps: on NIST's linear sets every coefficient is at the ceiling of its double-rounded
// input (Filip, κ ≈ 5e9: 7.6 digits of 7.6; Wampler5: 15 of 15). The plain solution is the first
// pass of the same loop (x = 0, r = 0, so f = y and g = 0 without a pass over M). The loop stops
// when the correction is below an ulp of x or stops shrinking, and after at most
// MaxRefinementSteps corrections.
//
// Factorization. The design is tall and skinny (10^5 x 20 is typical) and stored by rows, so it
// is factored a block of rows at a time (a sequential "tall-skinny" QR): each block, copied into
// a column-major buffer small enough for the first-level cache, is reduced together with the
// triangle R of all the blocks before it, [R; block] = Q_b·[R'; 0]. Each reflector touches one
// row of R and the block's rows only, so every pass works in cache and the design is read from
// memory once. The reflectors stay where the block was (Q is never formed): Qᵀf applies them
// block by block in order, Q·z in reverse, each a single pass over storage the size of M. The
// result is Householder QR of [0; M] (p zero rows on top), whose Q₁ is [0; Q₁ of M], so the
// formulas above hold unchanged and the backward stability is that of Householder QR.
// The columns are scaled by powers of two (exactly) so that each one's largest magnitude is in
// [1/2, 1): the sums of squares then neither overflow nor lose the column's scale, and
// x, V are scaled back exactly.
//
// Covariance factor. V = (MᵀM)⁻¹ = R⁻¹R⁻ᵀ, from the triangular factor: its relative error is
// about eps·κ instead of the eps·κ² of inverting MᵀM.
//
// Rank. A column whose distance from the span of the previous ones, |R_jj|, is below
// RankTolerance times its norm is treated as linearly dependent and raised: the coefficients
// are then not determined by the data, and returning the numbers the factorization happens to
// produce would be silently wrong.
//
// Cost. Per refinement step one pass over M computes both residuals (the block is transposed
// into the cache buffer so the row sums of f run across rows) and two passes over the
// reflectors apply Qᵀ and Q; the only storage the size of M is the reflectors'. A leading
// column of ones (the regression constant) is handled in the kernels and never stored.
#include "detail/LeastSquares.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "detail/DoubleDouble.h"

namespace Tesmora::detail {

namespace {

constexpr int MaxRefinementSteps = 10;
// eps·κ above which the covariance factor from R alone may have lost digits that the data hold
// (R⁻¹R⁻ᵀ is good to about eps·κ; Wampler5, κ ≈ 4e3, keeps 13.7 of 14.8).
constexpr double CovarianceRefinement = 1e-13;
// Doubles in one block of rows: about 32 KB, the first-level cache.
constexpr int BlockDoubles = 4096;

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
// Hardware fused multiply-add where the processor has it; the default clone calls the
// library's (exact) fma.
#define TESMORA_DD_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#define TESMORA_FAST_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define TESMORA_DD_CLONES
#define TESMORA_FAST_CLONES
#endif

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

// Buf (column-major, Len rows, Q columns) := rows I0 .. I0 + Len − 1 of the stored matrix A.
void TransposeBlock(const TMtx& A, int I0, int Len, double* Buf) {
    const int q = A.Cols();
    for (int k = 0; k < Len; ++k) {
        const double* row = A.Values(I0 + k);
        for (int j = 0; j < q; ++j) Buf[static_cast<std::size_t>(j) * Len + k] = row[j];
    }
}

// Hi[k] + Lo[k] += Σ_j Buf[j][k]·C[j] in double-double (Buf column-major, Len rows, Q columns).
TESMORA_DD_CLONES
void AddProducts(const double* Buf, int Q, int Len, const double* C, double* Hi, double* Lo) {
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

// GHi[j] + GLo[j] += Σ_k Rows[k][j]·R[k] in double-double, for Len consecutive stored rows.
TESMORA_DD_CLONES
void AddTransposedProducts(const TMtx& A, int I0, int Len, const double* R, double* GHi, double* GLo) {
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

// F := Y − R − D·X (rounded once; Y null: 0) and G := G0 − Dᵀ·R (G0 null: 0), both accumulated
// in double-double; one pass over the design. Buf holds one block (BlockRowsFor rows x stored
// columns), Scratch 2·BlockRowsFor + 3·P values.
void Residuals(const TDesignView& D, const double* Y, const double* R, const double* X, const double* G0, double* F,
               double* G, double* Buf, double* Scratch) {
    const int m = D.Rows();
    const int q = D.A.Cols();
    const int p = D.Cols();
    const int block = BlockRowsFor(p);
    double* hi = Scratch;
    double* lo = Scratch + block;
    double* negX = Scratch + 2 * block;
    double* gHi = negX + p;
    double* gLo = gHi + p;
    for (int j = 0; j < q; ++j) negX[j] = -X[D.Lead + j];
    for (int j = 0; j < p; ++j) gHi[j] = G0 != nullptr ? -G0[j] : 0.0;
    std::fill(gLo, gLo + p, 0.0);
    for (int i0 = 0; i0 < m; i0 += block) {
        const int len = std::min(block, m - i0);
        TransposeBlock(D.A, i0, len, Buf);
        for (int k = 0; k < len; ++k) {
            TwoSum(Y != nullptr ? Y[i0 + k] : 0.0, -R[i0 + k], hi[k], lo[k]);
            if (D.Lead != 0) {
                double e;
                TwoSum(hi[k], -X[0], hi[k], e);
                lo[k] += e;
            }
        }
        AddProducts(Buf, q, len, negX, hi, lo);
        for (int k = 0; k < len; ++k) F[i0 + k] = hi[k] + lo[k];
        if (D.Lead != 0) {
            TDDAccumulator s{gHi[0], gLo[0]};
            for (int k = 0; k < len; ++k) s.Add(R[i0 + k]);
            gHi[0] = s.Hi;
            gLo[0] = s.Lo;
        }
        AddTransposedProducts(D.A, i0, len, R + i0, gHi + D.Lead, gLo + D.Lead);
    }
    for (int j = 0; j < p; ++j) G[j] = -(gHi[j] + gLo[j]);
}

// Copies one block of the design, scaled by S, into its column-major slot C and adds the
// squares of its columns to SumSq.
TESMORA_FAST_CLONES
void FillBlock(const TDesignView& D, int I0, int Len, const double* S, double* C, double* SumSq) {
    const int q = D.A.Cols();
    const int p = D.Cols();
    if (D.Lead != 0) std::fill(C, C + Len, S[0]);
    for (int k = 0; k < Len; ++k) {
        const double* row = D.A.Values(I0 + k);
        for (int j = 0; j < q; ++j) C[static_cast<std::size_t>(D.Lead + j) * Len + k] = row[j] * S[D.Lead + j];
    }
    for (int j = 0; j < p; ++j) {
        const double* c = C + static_cast<std::size_t>(j) * Len;
        double ss = 0;
#pragma omp simd reduction(+ : ss)
        for (int k = 0; k < Len; ++k) ss += c[k] * c[k];
        SumSq[j] += ss;
    }
}

// Householder reduction of [R; C] (R: P x P upper triangular by rows, C: Len x P by columns) to
// [R'; 0]. The reflector of column j is [e_j; v] with v left in C's column j, and its factor
// in Tau[j] (0: the identity, the column below R was already zero).
TESMORA_FAST_CLONES
void FactorBlock(double* C, int Len, int P, double* R, double* Tau) {
    for (int j = 0; j < P; ++j) {
        double* v = C + static_cast<std::size_t>(j) * Len;
        double ss = 0;
#pragma omp simd reduction(+ : ss)
        for (int k = 0; k < Len; ++k) ss += v[k] * v[k];
        if (!(ss > 0)) {
            Tau[j] = 0;
            continue;
        }
        double* rj = R + static_cast<std::size_t>(j) * P;
        const double alpha = rj[j];
        const double beta = -std::copysign(std::sqrt(alpha * alpha + ss), alpha);
        const double tau = (beta - alpha) / beta;
        const double scale = 1.0 / (alpha - beta);
#pragma omp simd
        for (int k = 0; k < Len; ++k) v[k] *= scale;
        rj[j] = beta;
        Tau[j] = tau;
        for (int l = j + 1; l < P; ++l) {
            double* c = C + static_cast<std::size_t>(l) * Len;
            double w = 0;
#pragma omp simd reduction(+ : w)
            for (int k = 0; k < Len; ++k) w += v[k] * c[k];
            w = tau * (rj[l] + w);
            rj[l] -= w;
#pragma omp simd
            for (int k = 0; k < Len; ++k) c[k] -= w * v[k];
        }
    }
}

// The factored design: reflectors block by block where the design's blocks would be, their
// factors, R and the column scales.
struct TFactors {
    int Rows = 0;
    int Cols = 0;
    int Block = 0;
    const double* W = nullptr;
    const double* Tau = nullptr;
};

// One reflector [e_j; v] with factor tau applied to [d; f].
TESMORA_FAST_CLONES
void Reflect(const double* V, double Tau, int Len, double& D, double* F) {
    double w = 0;
#pragma omp simd reduction(+ : w)
    for (int k = 0; k < Len; ++k) w += V[k] * F[k];
    w = Tau * (D + w);
    D -= w;
#pragma omp simd
    for (int k = 0; k < Len; ++k) F[k] -= w * V[k];
}

// [D; F] := Qᵀ·[D; F] (D: P values, F: Rows values).
void ApplyQt(const TFactors& Q, double* D, double* F) {
    const int p = Q.Cols;
    for (int i0 = 0, b = 0; i0 < Q.Rows; i0 += Q.Block, ++b) {
        const int len = std::min(Q.Block, Q.Rows - i0);
        const double* c = Q.W + static_cast<std::size_t>(i0) * p;
        const double* tau = Q.Tau + static_cast<std::size_t>(b) * p;
        for (int j = 0; j < p; ++j)
            if (tau[j] != 0) Reflect(c + static_cast<std::size_t>(j) * len, tau[j], len, D[j], F + i0);
    }
}

// [D; F] := Q·[D; F], the reflectors in reverse order.
void ApplyQ(const TFactors& Q, double* D, double* F) {
    const int p = Q.Cols;
    const int blocks = (Q.Rows + Q.Block - 1) / Q.Block;
    for (int b = blocks - 1; b >= 0; --b) {
        const int i0 = b * Q.Block;
        const int len = std::min(Q.Block, Q.Rows - i0);
        const double* c = Q.W + static_cast<std::size_t>(i0) * p;
        const double* tau = Q.Tau + static_cast<std::size_t>(b) * p;
        for (int j = p - 1; j >= 0; --j)
            if (tau[j] != 0) Reflect(c + static_cast<std::size_t>(j) * len, tau[j], len, D[j], F + i0);
    }
}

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

// V := S·R⁻¹R⁻ᵀ·S for upper triangular R (p x p) and the diagonal scales S. Returns
// ‖R‖_F·‖R⁻¹‖_F, an estimate of R's condition number (between κ₂ and p·κ₂).
double InverseGram(const TMtx& R, const double* S, TMtx& V) {
    const int p = R.Rows();
    TMtxTemp invT;
    TMtx& inv = *invT;
    inv.Size(p, p, false);
    inv.SetZero();
    for (int j = 0; j < p; ++j) {
        inv.Values(j)[j] = 1.0 / R.Values(j)[j];
        for (int i = j - 1; i >= 0; --i) {
            const double* row = R.Values(i);
            TDDAccumulator s;
            for (int k = i + 1; k <= j; ++k) s.AddProduct(row[k], inv.Values(k)[j]);
            inv.Values(i)[j] = -s.Value() / row[i];
        }
    }
    V.Size(p, p, false);
    for (int i = 0; i < p; ++i)
        for (int j = i; j < p; ++j) {
            TDDAccumulator s;
            const double* a = inv.Values(i);
            const double* b = inv.Values(j);
            for (int k = j; k < p; ++k) s.AddProduct(a[k], b[k]);
            const double v = s.Value() * S[i] * S[j];
            V.Values(i)[j] = v;
            V.Values(j)[i] = v;
        }
    double normR = 0, normInv = 0;
    for (int i = 0; i < p; ++i)
        for (int j = i; j < p; ++j) {
            normR = std::hypot(normR, R.Values(i)[j]);
            normInv = std::hypot(normInv, inv.Values(i)[j]);
        }
    return normR * normInv;
}

// False when X holds a NaN or an infinity (x·0 is 0 exactly for every finite x).
TESMORA_FAST_CLONES
bool AllFinite(const double* X, std::size_t N) {
    double z = 0;
#pragma omp simd reduction(+ : z)
    for (std::size_t i = 0; i < N; ++i) z += X[i] * 0.0;
    return z == 0;
}

// Largest magnitude of each stored column (the rows of A, Q columns) into Max.
TESMORA_FAST_CLONES
void ColumnMaxima(const TMtx& A, double* Max) {
    const int q = A.Cols();
    std::fill(Max, Max + q, 0.0);
    for (int i = 0; i < A.Rows(); ++i) {
        const double* row = A.Values(i);
#pragma omp simd
        for (int j = 0; j < q; ++j) Max[j] = std::max(Max[j], std::fabs(row[j]));
    }
}

// Everything one refined solve needs: the design, its factors and the workspace.
struct TSystem {
    const TDesignView& D;
    const TFactors& Q;
    const TMtx& R;
    const double* Scale;
    double* Buf;      // one block of the design
    double* Scratch;  // 2·block + 3·P
    double* F;        // Rows
    double* G;        // P
    double* Dv;       // P
    double* Dx;       // P
};

// Solves [I M; Mᵀ 0]·[r; x] = [y; z] (Y null: y = 0; Z null: z = 0) for X and Res by the
// refined QR solution. Returns the number of corrections after the plain solution.
int RefinedSolve(const TSystem& S, const double* Y, const double* Z, double* X, double* Res) {
    const int m = S.D.Rows();
    const int p = S.D.Cols();
    // In the column-scaled design D = M·S (x = S·x_D) the second block row reads Dᵀr = S·z, so
    // its residual is S·(z − Mᵀr): G is kept in M's terms and scaled (exactly) before the solve.
    const double* z0 = Z;
    std::fill(X, X + p, 0.0);
    std::fill(Res, Res + m, 0.0);
    int steps = 0;
    double previous = INF;
    // Pass 0 is the plain QR solution: with x = 0 and r = 0 the residuals are f = y, g = z.
    for (int step = 0; step <= MaxRefinementSteps; ++step) {
        if (step == 0) {
            if (Y != nullptr)
                std::copy(Y, Y + m, S.F);
            else
                std::fill(S.F, S.F + m, 0.0);
            for (int j = 0; j < p; ++j) S.G[j] = z0 != nullptr ? z0[j] : 0.0;
        } else {
            Residuals(S.D, Y, Res, X, z0, S.F, S.G, S.Buf, S.Scratch);
        }
        std::fill(S.Dv, S.Dv + p, 0.0);
        ApplyQt(S.Q, S.Dv, S.F);  // Dv = Q₁ᵀf; F keeps the rest, c
        for (int j = 0; j < p; ++j) S.G[j] *= S.Scale[j];
        SolveUpperTransposed(S.R, S.G);  // G := h
        for (int j = 0; j < p; ++j) S.Dx[j] = S.Dv[j] - S.G[j];
        SolveUpper(S.R, S.Dx);
        ApplyQ(S.Q, S.G, S.F);  // F := δr = Q·[h; c]
        for (int i = 0; i < m; ++i) Res[i] += S.F[i];
        double size = 0;
        for (int j = 0; j < p; ++j) {
            const double delta = S.Dx[j] * S.Scale[j];
            X[j] += delta;
            const double ref = std::fabs(X[j]);
            const double rel = ref > 0 ? std::fabs(delta) / ref : std::fabs(delta);
            size = std::max(size, rel);
        }
        steps = step;
        // Converged below an ulp, stalled at the noise level, or not finite: stop.
        if (!(size > EPS) || !(size < 0.5 * previous)) break;
        previous = size;
    }
    return steps;
}

void FillNan(TVec& B, int P, TMtx* V) {
    B.Size(P, false).SetVal(NAN);
    if (V != nullptr) V->Size(P, P, false).SetVal(NAN);
}

// A column j is numerically dependent on the previous ones when |R_jj| <= RankTolerance·‖M_j‖.
// Householder QR leaves |R_jj| of an exactly dependent column at a few ulps of its norm, while
// the designs of real problems (Filip's tenth-degree polynomial: 5e-8) stay far above.
double RankTolerance(int Rows) { return 16.0 * EPS * std::sqrt(static_cast<double>(std::max(Rows, 1))); }

// The power of two that brings a column's largest magnitude Max into [1/2, 1), kept finite.
double ColumnScale(double Max) {
    if (!(Max > 0)) return 1.0;
    int e = 0;
    std::frexp(Max, &e);
    return std::ldexp(1.0, std::clamp(-e, -1000, 1000));
}

}  // namespace

void AccurateProduct(const TMtx& M, const TVec& B, TVec& Y, bool LeadingOnes) {
    const TDesignView d{M, LeadingOnes ? 1 : 0};
    const int m = d.Rows();
    const int q = M.Cols();
    const int block = BlockRowsFor(d.Cols());
    TVecTemp bT, bufT, scratchT;
    bT->Copy(B);
    const double* b = bT->Values();
    double* buf = bufT->Size(std::max(1, block * q), false).Values();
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
    if (!AllFinite(M.Values1D(), static_cast<std::size_t>(m) * q) ||
        !AllFinite(Y.Values(), static_cast<std::size_t>(Y.Length()))) {
        FillNan(B, p, V);
        return info;
    }
    TVecTemp yT;
    yT->Copy(Y);
    const double* y = yT->Values();

    if (m < p) {
        // Underdetermined: the minimum-norm solution exists, the covariance factor does not.
        if (V != nullptr) ERaise(RankDeficientMessage);
        TMtxTemp work;
        work->Size(m, p, false);
        for (int i = 0; i < m; ++i) {
            double* dst = work->Values(i);
            if (LeadingOnes) dst[0] = 1.0;
            std::copy(M.Values(i), M.Values(i) + q, dst + design.Lead);
        }
        work->LQRSolve(*yT, B);
        if (work->Status() != 0) ERaise(RankDeficientMessage);
        return info;
    }

    const int block = BlockRowsFor(p);
    const int blocks = (m - 1) / block + 1;
    TMtxTemp wT, rT;
    TVecTemp tauT, scaleT, sumSqT, bufT, scratchT;
    wT->Size(m, p, false);
    TMtx& r = *rT;
    r.Size(p, p, false);
    r.SetZero();
    double* w = wT->Values1D();
    // blocks·p <= m·p, the size just accepted for the reflectors.
    double* tau = tauT->Size(static_cast<int>(static_cast<std::int64_t>(blocks) * p), false).Values();
    double* scale = scaleT->Size(p, false).Values();
    double* sumSq = sumSqT->Size(p, false).SetZero().Values();
    double* buf = bufT->Size(std::max(1, block * q), false).Values();
    double* scratch = scratchT->Size(2 * block + 3 * p, false).Values();

    scale[0] = 1.0;
    ColumnMaxima(M, scale + design.Lead);
    for (int j = 0; j < p; ++j) scale[j] = ColumnScale(scale[j]);
    for (int i0 = 0, b = 0; i0 < m; i0 += block, ++b) {
        const int len = std::min(block, m - i0);
        double* c = w + static_cast<std::size_t>(i0) * p;
        FillBlock(design, i0, len, scale, c, sumSq);
        FactorBlock(c, len, p, r.Values1D(), tau + static_cast<std::size_t>(b) * p);
    }
    const double tol = RankTolerance(m);
    for (int j = 0; j < p; ++j)
        if (!(std::fabs(r.Values(j)[j]) > tol * std::sqrt(sumSq[j]))) ERaise(RankDeficientMessage);
    const TFactors factors{m, p, block, w, tau};

    TVecTemp xT, resT, fT, smallT;
    double* x = xT->Size(p, false).Values();
    double* res = resT->Size(m, false).Values();
    double* small = smallT->Size(3 * p, false).Values();
    const TSystem system{design, factors, r,     scale,    buf,
                         scratch, fT->Size(m, false).Values(), small, small + p, small + 2 * p};
    info.RefinementSteps = RefinedSolve(system, y, nullptr, x, res);

    B.Size(p, false);
    std::copy(x, x + p, B.Values());
    if (V != nullptr) {
        const double kappa = InverseGram(r, scale, *V);
        // R⁻¹R⁻ᵀ carries a relative error of about eps·κ. Past CovarianceRefinement each column
        // of V is refined as the solution of [I M; Mᵀ 0]·[r; v] = [0; −e_k], which the steps
        // bring to within a few ulps of the exact (MᵀM)⁻¹ of the given doubles.
        if (EPS * kappa > CovarianceRefinement) {
            TVecTemp eT;
            TMtxTemp colsT;
            double* e = eT->Size(p, false).SetZero().Values();
            TMtx& cols = *colsT;
            cols.Size(p, p, false);
            for (int k = 0; k < p; ++k) {
                e[k] = -1.0;
                RefinedSolve(system, nullptr, e, cols.Values(k), res);
                e[k] = 0.0;
            }
            // Row k of cols is column k of V; the two halves agree to a few ulps, their mean
            // keeps V exactly symmetric.
            for (int i = 0; i < p; ++i)
                for (int j = i; j < p; ++j) {
                    const double vij = 0.5 * (cols.Values(i)[j] + cols.Values(j)[i]);
                    V->Values(i)[j] = vij;
                    V->Values(j)[i] = vij;
                }
        }
    }
    return info;
}

}  // namespace Tesmora::detail

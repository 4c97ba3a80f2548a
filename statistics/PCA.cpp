// Principal components, z-scores, reconstruction residuals and Bartlett's test for the number of
// components.
//
// Method: covariance mode takes the singular value decomposition of the centred data scaled by
// 1/sqrt(n - 1), never forming the covariance matrix: the squared singular values are the
// eigenvalues of the covariance and the right singular vectors its principal directions. The
// decomposition goes through a QR factorisation first (X = QR, then the SVD of the p x p factor
// R), which gives the same singular values and right vectors as the SVD of X itself (Chan,
// "An improved algorithm for computing the singular value decomposition", ACM TOMS 8, 1982) at a
// third of the work, since the left vectors are not wanted. For real data of up to 64 columns
// the QR is a tall-skinny one over blocks of centred rows, and neither it nor the scores (of
// either mode) need a centred or standardised copy (see "few columns" below; tall-skinny QR: Demmel, Grigori,
// Hoemmen and Langou, SIAM J. Sci. Comput. 34, 2012; the compensated sums of the means: Knuth,
// The Art of Computer Programming 2, 4.2.2). Correlation mode decomposes the
// correlation matrix (Covariance.cpp) and projects the z-scores. Scores are the centred (or
// standardised) data times the loadings. Signs of the loadings are those of the SVD. Real data
// are centred by means kept as two doubles (compensated sums), so that an offset of 1e9 shifts
// no centred value, z-score or score.
// PCAResiduals rebuilds the data from the leading components in data units: the correlation-mode
// reconstruction is in standardised units, so it is scaled back by the column standard
// deviations before the column means are added; with NumPC = p - 1 on data of rank p - 1 the
// residuals vanish.
// Bartlett's test (M. S. Bartlett, J. Roy. Statist. Soc. B 16, 1954; T. W. Anderson, Ann. Math.
// Statist. 34, 1963) of the equality of the q = p - j smallest eigenvalues d_j ... d_(p-1):
//   X² = (n - 1)·[q·ln(mean of those d) - Σ ln d],  df = (q - 1)(q + 2)/2,
// n the number of observations. The statistic grows with the sample, as a likelihood-ratio
// statistic must; a leading factor of p would make the significance blind to the sample size.
//
// Accuracy: eigenvalues and loadings (up to sign) agree with R's prcomp on 10^5 x 20 data to
// 1e-12 relative (tests/data/cov_ref.csv, scripts/refdata/cov_ref.R; measured 4e-15 and 6e-15).
// With an offset of 1e9 the covariance-mode scores agree with the exactly centred data times the
// loadings to 1e-13. Constant columns give
// infinite or NaN z-scores through the masked floating-point mode; fewer rows than columns give
// fewer eigenvalues than columns.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Statistics.h"
#include "detail/AccurateSum.h"
#include "detail/Guard.h"
#include "detail/Simd.h"

namespace Tesmora {

namespace {

constexpr double InvThreshold = 5.56268464626801E-309;

// Means[j] + Means[p + j] := mean of column j of A (n x p row-major) as an unevaluated sum of
// two doubles, from compensated sums: centring by the two in turn, (a - hi) - lo, gives the
// centred value correctly rounded when a is near the mean, which the mean rounded to one double
// cannot (with an offset of 1e9 every centred value would be off by up to 6e-8 alike).
[[gnu::always_inline]] inline void CompensatedMeans(const double* __restrict A, int n, int p,
                                                    double* __restrict Means) {
    const auto cols = static_cast<std::size_t>(p);
    std::fill_n(Means, 2 * cols, 0.0);
    detail::AddColumnSums(A, static_cast<std::size_t>(n), cols, Means, Means + cols);
    for (std::size_t j = 0; j < cols; ++j) {
        const detail::TDDValue m = detail::DDMean(detail::TDDAccumulator{Means[j], Means[cols + j]}, n);
        Means[j] = m.Hi;
        Means[cols + j] = m.Lo;
    }
}

// Xc := Data minus its column means (Means receives them: for real data as CompensatedMeans
// leaves them).
void Centre(const TMtx& Data, TMtx& Xc, TVec& Means) {
    if (Data.Complex()) {
        Data.MeanCols(Means);
    } else {
        Means.Size(2 * Data.Cols(), false);
        CompensatedMeans(Data.Values1D(), Data.Rows(), Data.Cols(), Means.Values());
    }
    Xc.Copy(Data);
    const int n = Data.Rows();
    const int p = Data.Cols();
    if (Data.Complex()) {
        const TCplx* m = Means.CValues();
        for (int i = 0; i < n; ++i) {
            TCplx* row = Xc.CValues(i);
            for (int j = 0; j < p; ++j) row[j] = row[j] - m[j];
        }
    } else {
        const double* m = Means.Values();
        for (int i = 0; i < n; ++i) {
            double* row = Xc.Values(i);
            for (int j = 0; j < p; ++j) row[j] = (row[j] - m[j]) - m[p + j];
        }
    }
}

// Eig := 100·Eig/ΣEig into VarPercent.
void Percentages(const TVec& Eig, TVec* VarPercent) {
    if (VarPercent == nullptr) return;
    VarPercent->Copy(Eig);
    if (Eig.Length() > 0) VarPercent->Scale(100 / Eig.Sum());
}

// Keeps the first Cols columns of M.
void KeepColumns(TMtx& M, int Cols) {
    TMtxTemp t;
    t->Copy(M);
    M.Size(t->Rows(), Cols, t->Complex());
    if (M.Length() > 0) M.Copy(*t, 0, 0, 0, 0, t->Rows(), Cols);
}

// ------------------------------------------------------------------ few columns
//
// For real data of n >= p rows and up to SmallCols columns the covariance-mode analysis makes
// two passes over the data after the pass of the means, and no centred copy (the correlation
// mode, any n, takes the correlation matrix and then only the second):
// - the centred rows, a block of QRBlockRows at a time, are stacked under the triangular factor
//   R gathered so far and the stack is reduced to a new R by Householder reflections (a
//   tall-skinny QR: the blocks stay in the first-level cache, where a QR of the whole n x p
//   matrix would sweep all of it once per column and reflection);
// - the scores are formed row block by row block, the centring done again on the fly, by
//   register tiles of 4 rows x up to 12 columns.
// The means are compensated sums (TwoSum of Knuth) kept as two doubles (CompensatedMeans): the
// centring cannot be corrected afterwards here, as the covariance's residual sums correct it,
// since R is no sum.

constexpr int SmallCols = 64;
constexpr int QRBlockRows = 128;

using detail::TVec4;

// Σ x_i², the Euclidean norm of X (n values) without overflow or underflow: a power-of-two
// scaling is taken when the plain sum of squares leaves the safe range. Scale receives the
// factor applied (1 when none was).
[[gnu::always_inline]] inline double ScaledNorm(const double* X, int n, double Alpha, double& Scale) {
    double ss = 0;
#pragma omp simd reduction(+ : ss)
    for (int i = 0; i < n; ++i) ss += X[i] * X[i];
    Scale = 1;
    if (ss >= 0x1p-960 && ss <= 0x1p960) return std::sqrt(ss);
    if (std::isnan(ss)) return ss;
    double m = std::fabs(Alpha);
    for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(X[i]));
    if (m == 0 || !std::isfinite(m)) return std::sqrt(ss);
    Scale = std::ldexp(1.0, std::clamp(-std::ilogb(m), -1000, 1000));
    ss = 0;
#pragma omp simd reduction(+ : ss)
    for (int i = 0; i < n; ++i) ss += (X[i] * Scale) * (X[i] * Scale);
    return std::sqrt(ss);
}

// W[c] := Σ_i V[i]·Bc[i] for the columns B0 and B1 of N values (32-byte aligned).
[[gnu::always_inline]] inline void Dot2(const double* V, const double* B0, const double* B1, int N, double* W) {
    TVec4 a0 = {}, a1 = {}, c0 = {}, c1 = {};
    int i = 0;
    for (; i + 8 <= N; i += 8) {
        const TVec4 v0 = *reinterpret_cast<const TVec4*>(V + i);
        const TVec4 v1 = *reinterpret_cast<const TVec4*>(V + i + 4);
        a0 += v0 * *reinterpret_cast<const TVec4*>(B0 + i);
        a1 += v1 * *reinterpret_cast<const TVec4*>(B0 + i + 4);
        c0 += v0 * *reinterpret_cast<const TVec4*>(B1 + i);
        c1 += v1 * *reinterpret_cast<const TVec4*>(B1 + i + 4);
    }
    a0 += a1;
    c0 += c1;
    double w0 = (a0[0] + a0[1]) + (a0[2] + a0[3]);
    double w1 = (c0[0] + c0[1]) + (c0[2] + c0[3]);
    for (; i < N; ++i) {
        w0 += V[i] * B0[i];
        w1 += V[i] * B1[i];
    }
    W[0] = w0;
    W[1] = w1;
}

// Bc -= W[c]·V for the columns B0 and B1 of N values (32-byte aligned).
[[gnu::always_inline]] inline void Axpy2(const double* V, double* B0, double* B1, int N, const double* W) {
    const double w0 = W[0], w1 = W[1];
    int i = 0;
    for (; i + 4 <= N; i += 4) {
        const TVec4 v = *reinterpret_cast<const TVec4*>(V + i);
        *reinterpret_cast<TVec4*>(B0 + i) -= w0 * v;
        *reinterpret_cast<TVec4*>(B1 + i) -= w1 * v;
    }
    for (; i < N; ++i) {
        B0[i] -= w0 * V[i];
        B1[i] -= w1 * V[i];
    }
}

// R := the triangular factor of the stack [R; B], R p x p upper triangular (row-major, stride
// p), B Rows x p column-major (stride Ldb), by one Householder reflection per column (each
// touching row j of R and the rows of B); B is overwritten.
[[gnu::always_inline]] inline void StackedQR(double* R, double* B, int Rows, int Ldb, int p) {
    for (int j = 0; j < p; ++j) {
        double* v = B + static_cast<std::ptrdiff_t>(j) * Ldb;
        double* rj = R + static_cast<std::ptrdiff_t>(j) * p;
        double scale = 1;
        const double xnorm = ScaledNorm(v, Rows, rj[j], scale);
        if (xnorm == 0) continue;  // column already reduced: no reflection
        // The reflection that maps (alpha, v) to (beta, 0), v scaled so that its leading element
        // (alpha's place) is 1; computed on the scaled column, which leaves it unchanged.
        const double alpha = rj[j] * scale;
        const double beta = -std::copysign(std::hypot(alpha, xnorm), alpha);
        const double tau = (beta - alpha) / beta;
        const double f = scale / (alpha - beta);
#pragma omp simd
        for (int i = 0; i < Rows; ++i) v[i] *= f;
        rj[j] = beta / scale;
        // The columns right of j, two at a time, so that each load of v serves both.
        int k = j + 1;
        for (; k + 1 < p; k += 2) {
            double* b0 = B + static_cast<std::ptrdiff_t>(k) * Ldb;
            double* b1 = b0 + Ldb;
            double w[2];
            Dot2(v, b0, b1, Rows, w);
            w[0] = tau * (rj[k] + w[0]);
            w[1] = tau * (rj[k + 1] + w[1]);
            rj[k] -= w[0];
            rj[k + 1] -= w[1];
            Axpy2(v, b0, b1, Rows, w);
        }
        if (k < p) {
            double* b = B + static_cast<std::ptrdiff_t>(k) * Ldb;
            double w = 0;
            for (int i = 0; i < Rows; ++i) w += v[i] * b[i];
            w = tau * (rj[k] + w);
            rj[k] -= w;
            for (int i = 0; i < Rows; ++i) b[i] -= w * v[i];
        }
    }
}

// Means (2p values: high parts, then low parts) and the triangular factor R (p x p, row-major,
// zero on entry) of the centred A (n x p row-major, p <= SmallCols); B is scratch of
// QRBlockRows x p, 32-byte aligned.
[[gnu::always_inline]] inline void CentredQRBody(const double* A, int n, int p, double* Means, double* R, double* B) {
    CompensatedMeans(A, n, p, Means);
    for (int i0 = 0, rows = 0; i0 < n; i0 += rows) {  // i0 + rows <= n: no overflow
        rows = std::min(QRBlockRows, n - i0);
        for (int k = 0; k < rows; ++k) {
            const double* a = A + static_cast<std::ptrdiff_t>(i0 + k) * p;
            for (int j = 0; j < p; ++j) B[j * QRBlockRows + k] = (a[j] - Means[j]) - Means[p + j];
        }
        StackedQR(R, B, rows, QRBlockRows, p);
    }
}

TESMORA_STAT_VARIANTS(CentredQR, (const double* A, int n, int p, double* Means, double* R, double* B),
                      (A, n, p, Means, R, B))

// Out[r][J0 + c] := Σ_k X[r][k]·W[k][J0 + c] for r < 4, c < 4·NV, k < p; X, W and Out have
// row stride Stride (32-byte aligned rows).
template <int NV>
[[gnu::always_inline]] inline void ScoreTile(const double* X, const double* W, int p, int Stride, int J0,
                                             double* Out) {
    TVec4 acc[4][NV] = {};
    for (int k = 0; k < p; ++k) {
        TVec4 w[NV];
        for (int c = 0; c < NV; ++c)
            w[c] = *reinterpret_cast<const TVec4*>(W + static_cast<std::ptrdiff_t>(k) * Stride + J0 + 4 * c);
        for (int r = 0; r < 4; ++r) {
            const double a = X[r * Stride + k];
            for (int c = 0; c < NV; ++c) acc[r][c] += a * w[c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < NV; ++c) *reinterpret_cast<TVec4*>(Out + r * Stride + J0 + 4 * c) = acc[r][c];
}

// S := ((A - means)·diag(scales))·W, Centre holding the means as CompensatedMeans leaves them
// (2p values) and then the p scales; A and S n x p row-major, W p x p with row stride Stride
// (zero padding), Buf 8 x Stride doubles (32-byte aligned, padding zero): 4 centred rows, then
// 4 result rows.
[[gnu::always_inline]] inline void CentredScoresBody(const double* A, int n, int p, const double* Centre,
                                                     const double* W, int Stride, double* Buf, double* S) {
    double* x = Buf;
    double* out = Buf + 4 * Stride;
    for (int i0 = 0, rows = 0; i0 < n; i0 += rows) {  // i0 + rows <= n: no overflow
        rows = std::min(4, n - i0);
        for (int r = 0; r < rows; ++r) {
            const double* a = A + static_cast<std::ptrdiff_t>(i0 + r) * p;
            for (int j = 0; j < p; ++j) x[r * Stride + j] = ((a[j] - Centre[j]) - Centre[p + j]) * Centre[2 * p + j];
        }
        for (int r = rows; r < 4; ++r)
            for (int j = 0; j < p; ++j) x[r * Stride + j] = 0;
        int j0 = 0;
        for (; j0 + 12 <= Stride; j0 += 12) ScoreTile<3>(x, W, p, Stride, j0, out);
        if (Stride - j0 == 8)
            ScoreTile<2>(x, W, p, Stride, j0, out);
        else if (Stride - j0 == 4)
            ScoreTile<1>(x, W, p, Stride, j0, out);
        for (int r = 0; r < rows; ++r) {
            double* s = S + static_cast<std::ptrdiff_t>(i0 + r) * p;
            for (int j = 0; j < p; ++j) s[j] = out[r * Stride + j];
        }
    }
}

TESMORA_STAT_VARIANTS(CentredScores,
                      (const double* A, int n, int p, const double* Centre, const double* W, int Stride, double* Buf,
                       double* S),
                      (A, n, p, Centre, W, Stride, Buf, S))

// A 32-byte aligned run of Count zeroed doubles inside the scratch vector V.
double* AlignedZeros(TVec& V, int Count) {
    V.Size(Count + 4, false);
    V.SetZero();
    double* d = V.Values();
    while (reinterpret_cast<std::uintptr_t>(d) % 32 != 0) ++d;
    return d;
}

// Scores := the data centred and scaled as Centre says (see CentredScoresBody) times PC.
void ScoresOfFewColumns(const TMtx& Data, const TMtx& PC, const double* Centre, TMtx& Scores) {
    const int n = Data.Rows();
    const int p = Data.Cols();
    const int stride = (p + 3) / 4 * 4;
    TVecTemp store;
    double* w = AlignedZeros(*store, stride * stride + 8 * stride);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) w[i * stride + j] = PC.Values(i)[j];
    Scores.Size(n, p, false);
    CentredScores(Data.Values1D(), n, p, Centre, w, stride, w + stride * stride, Scores.Values1D());
}

// Covariance-mode analysis of a real Data of n >= p >= 1 rows and p <= SmallCols columns.
void CovariancePCAOfFewColumns(const TMtx& Data, TMtx& PC, TMtx& Scores, TVec& Eig) {
    const int n = Data.Rows();
    const int p = Data.Cols();
    TVecTemp centre, qrStore;
    TMtxTemp r;
    centre->Size(3 * p, false);
    centre->SetVal(1);  // the scales
    {
        // R, then the block (its columns 32-byte aligned like the store).
        const int rLen = (p * p + 3) / 4 * 4;
        double* store = AlignedZeros(*qrStore, rLen + QRBlockRows * p);
        CentredQR(Data.Values1D(), n, p, centre->Values(), store, store + rLen);
        r->Size(p, p, false);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j) r->Values(i)[j] = store[i * p + j];
    }
    r->Scale(1 / std::sqrt(n - 1.0));
    r->SVD(nullptr, Eig, &PC, true);
    Eig.Sqr();
    ScoresOfFewColumns(Data, PC, centre->Values(), Scores);
}

// Correlation-mode analysis of a real Data of p <= SmallCols columns: the scores are the
// z-scores (ZScore's, with the means as CompensatedMeans leaves them) times the loadings, the
// z-scores formed on the fly.
void CorrelationPCAOfFewColumns(const TMtx& Data, TMtx& PC, TMtx& Scores, TVec& Eig) {
    const int p = Data.Cols();
    TMtxTemp corr;
    TVecTemp centre, sd, r;
    CorrCoef(Data, *corr);
    corr->SVD(nullptr, Eig, &PC, true);
    centre->Size(3 * p, false);
    CompensatedMeans(Data.Values1D(), Data.Rows(), p, centre->Values());
    StdCols(Data, *sd);
    r->Inv(*sd, InvThreshold);
    for (int j = 0; j < p; ++j) centre->Values()[2 * p + j] = r->Values()[j];
    ScoresOfFewColumns(Data, PC, centre->Values(), Scores);
}

}  // namespace

void PCA(const TMtx& C, TMtx& PC, TVec& Eig, TVec* VarPercent) {
    detail::Guarded("PCA : ", [&] {
        if (C.Length() == 0) {
            // No values: no singular values and no directions.
            Eig.Size(0, false);
            PC.Size(C.Cols(), 0, C.Complex());
            Percentages(Eig, VarPercent);
            return;
        }
        TMtxTemp a;
        a->Copy(C);
        a->SVD(nullptr, Eig, &PC, true);
        Percentages(Eig, VarPercent);
    });
}

void PCA(const TMtx& Data, TMtx& PC, TMtx& Scores, TVec& Eig, TVec* VarPercent, TPCAMode Mode) {
    detail::Guarded("PCA : ", [&] {
        if (Data.Length() == 0) {
            Eig.Size(0, false);
            PC.Size(Data.Cols(), 0, Data.Complex());
            Scores.Size(Data.Rows(), 0, Data.Complex());
            Percentages(Eig, VarPercent);
            return;
        }
        if (!Data.Complex() && Data.Cols() <= SmallCols && (Mode == PCACorrMat || Data.Rows() >= Data.Cols())) {
            const auto analyse = Mode == PCACovMat ? CovariancePCAOfFewColumns : CorrelationPCAOfFewColumns;
            if (&PC == &Data || &Scores == &Data) {
                // The results overwrite the data: analyse a copy.
                TMtxTemp copy;
                copy->Copy(Data);
                analyse(*copy, PC, Scores, Eig);
            } else {
                analyse(Data, PC, Scores, Eig);
            }
            Percentages(Eig, VarPercent);
            return;
        }
        TMtxTemp x;
        if (Mode == PCACovMat) {
            TMtxTemp r;
            TVecTemp means;
            Centre(Data, *x, *means);
            x->LQR(nullptr, r.get(), nullptr);
            r->Scale(1 / std::sqrt(Data.Rows() - 1.0));
            r->SVD(nullptr, Eig, &PC, true);
            Eig.Sqr();
        } else {
            TMtxTemp corr;
            CorrCoef(Data, *corr);
            corr->SVD(nullptr, Eig, &PC, true);
            ZScore(Data, *x);
        }
        Scores.Mul(*x, PC);
        Percentages(Eig, VarPercent);
    });
}

void ZScore(const TMtx& Data, TMtx& Z) {
    detail::Guarded("ZScore : ", [&] {
        TVecTemp m, s, r;
        if (Data.Complex()) {
            Data.MeanCols(*m);
        } else {
            // Means as two doubles, so that data with a large offset centre exactly.
            m->Size(2 * Data.Cols(), false);
            CompensatedMeans(Data.Values1D(), Data.Rows(), Data.Cols(), m->Values());
        }
        StdCols(Data, *s);
        r->Inv(*s, InvThreshold);
        const int n = Data.Rows();
        const int p = Data.Cols();
        Z.Size(n, p, Data.Complex());
        const double* rr = r->Values();
        if (Data.Complex()) {
            const TCplx* mm = m->CValues();
            for (int i = 0; i < n; ++i) {
                const TCplx* d = Data.CValues(i);
                TCplx* z = Z.CValues(i);
                for (int j = 0; j < p; ++j) z[j] = TCplx{(d[j].Re - mm[j].Re) * rr[j], (d[j].Im - mm[j].Im) * rr[j]};
            }
        } else {
            const double* mm = m->Values();
            for (int i = 0; i < n; ++i) {
                const double* d = Data.Values(i);
                double* z = Z.Values(i);
                for (int j = 0; j < p; ++j) z[j] = ((d[j] - mm[j]) - mm[p + j]) * rr[j];
            }
        }
    });
}

void PCAResiduals(const TMtx& Data, int NumPC, TMtx& Residuals) {
    if (NumPC >= Data.Cols()) ERaise("PCAResiduals: NumPC >= Data.Cols");
    if (NumPC < 0) ERaise("PCAResiduals: NumPC < 0");
    detail::Guarded("PCAResiduals : ", [&] {
        TMtxTemp pc, scores, data;
        TVecTemp eig, means, sd;
        data->Copy(Data);  // Residuals may be Data itself
        PCA(*data, *pc, *scores, *eig, nullptr, PCACorrMat);
        KeepColumns(*scores, NumPC);
        KeepColumns(*pc, NumPC);
        const int n = data->Rows();
        const int p = data->Cols();
        if (NumPC > 0) {
            Residuals.Mul(*scores, *pc, opNone, data->Complex() ? opHerm : opTrans);
        } else {
            Residuals.Size(n, p, data->Complex());
            Residuals.SetZero();
        }
        // Back to data units: times the column deviations, plus the column means; then Data minus it.
        data->MeanCols(*means);
        StdCols(*data, *sd);
        const double* s = sd->Values();
        if (data->Complex()) {
            const TCplx* m = means->CValues();
            for (int i = 0; i < n; ++i) {
                const TCplx* d = data->CValues(i);
                TCplx* r = Residuals.CValues(i);
                for (int j = 0; j < p; ++j)
                    r[j] = TCplx{d[j].Re - (r[j].Re * s[j] + m[j].Re), d[j].Im - (r[j].Im * s[j] + m[j].Im)};
            }
        } else {
            const double* m = means->Values();
            for (int i = 0; i < n; ++i) {
                const double* d = data->Values(i);
                double* r = Residuals.Values(i);
                for (int j = 0; j < p; ++j) r[j] = d[j] - (r[j] * s[j] + m[j]);
            }
        }
    });
}

void BarlettTest(const TMtx& Data, int& NumComp, TVec& Signif, TPCAMode Mode, double Alpha) {
    detail::Guarded("BarlettTest : ", [&] {
        if (Data.Complex()) ERaise("BarlettTest: Data.Complex = True");
        const int p = Data.Cols();
        const double dof = Data.Rows() - 1.0;
        TMtxTemp m;
        TVecTemp d, lnd;
        if (Mode == PCACorrMat)
            CorrCoef(Data, *m);
        else
            Covariance(Data, *m, false);
        m->SVD(*d);
        Signif.Size(std::max(p - 1, 0), false);
        NumComp = p;
        if (p < 2) return;
        // Running sums over the eigenvalues in increasing order: element q - 1 holds the sums over
        // the q smallest.
        d->Reverse();
        lnd->Ln(*d);
        CumulativeSum(*d);
        CumulativeSum(*lnd);
        for (int j = 0; j <= p - 2; ++j) {
            const int q = p - j;
            const double sum = d->Values()[q - 1];
            const double sumLn = lnd->Values()[q - 1];
            const double x2 = dof * (q * std::log(sum / q) - sumLn);
            const int df = ((q - 1) * (q + 2)) / 2;
            Signif.Values()[j] = 1 - ChiSquareCDF(x2, df);
        }
        for (int j = 0; j <= p - 2; ++j)
            if (Signif.Values()[j] > Alpha) {
                NumComp = j;
                break;
            }
    });
}

}  // namespace Tesmora

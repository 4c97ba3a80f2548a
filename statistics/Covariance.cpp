// Covariance and correlation: the variance of a vector, and the covariance and correlation
// matrices of two vectors, of the columns of a matrix, and of two matrices each read as one
// variable.
//
// Method: the columns are centred about their means before anything is multiplied, and the
// covariance is one matrix product op(Xc)·Xc of the centred data with itself (op the transpose,
// or the conjugate transpose for complex data), scaled by 1/n or 1/(n - 1). Real data of up to
// 64 columns are centred and multiplied block by block in one pass after the pass of the means
// (see below, "real data, few columns"); wider or complex data are centred into a copy and
// multiplied by BLAS, the means then being the core's pairwise column sums. The centring also
// sums what is left of every centred column, r_j = mean(x_ij - m_j), and the product is
// corrected by -n·conj(r)⊗r. That is the two-pass update of Chan, Golub and LeVeque
// ("Algorithms for computing the sample variance", Amer. Statist. 37, 1983): it removes the
// rounding error of the mean, so data with a large common offset (1e9 + noise) lose nothing
// beyond the resolution of the data themselves. The result is exactly symmetric (Hermitian).
// Correlation multiplies element (i, j) by 1/sqrt(C_ii)·1/sqrt(C_jj) (square roots taken one by
// one, so that no product of two variances over- or underflows).
//
// Correlation is scale-free, but the covariance it is made from is not: products of values
// beyond about 1e154 overflow and below about 1e-154 underflow. A column whose variance comes out
// infinite, NaN or below 2^-900 is scanned (detail/Columns.h): one holding a NaN or an infinity,
// or with every value equal, has no correlation with anything, and its whole row and column are
// NaN (as R's cor gives NA); any other is rescaled by a power of two, which is exact, and the
// covariance formed again. Ordinary data never take that path and pay nothing for it.
//
// Accuracy: against R's cov and cor (tests/data/cov_ref.csv, scripts/refdata/cov_ref.R) on
// 10^5 x 20 data, with and without an offset of 1e9, every entry agrees to 1e-13 relative to the
// largest entry of its row and column (measured: below 3e-15). A constant column has variance 0;
// a single observation with the divisor n - 1 gives NaN variances. Every NaN a routine returns is
// the positive quiet NaN.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/Columns.h"
#include "detail/Guard.h"
#include "detail/Simd.h"

namespace Tesmora {

namespace {

// Variances at or above this are formed without loss to underflow, whatever the number of
// observations (each product lost is below 2^-1022; n of them stay far below 2^-900·eps).
constexpr double SmallestExactVariance = 0x1p-900;

TCplx operator*(TCplx A, double B) { return TCplx{A.Re * B, A.Im * B}; }

// Xc := A minus its column means; Resid[j] := mean of what is left in column j of Xc. The
// sums of the centred values are naive: they are small, and only their own rounding matters.
template <class T>
void CentreColumns(const TMtx& A, const T* Means, TMtx& Xc, T* Resid) {
    const int n = A.Rows();
    const int p = A.Cols();
    Xc.Size(n, p, A.Complex());
    for (int j = 0; j < p; ++j) Resid[j] = T{};
    // Row i of either kind starts i·p elements of type T into the block.
    const T* a = reinterpret_cast<const T*>(A.Values1D());
    T* x = reinterpret_cast<T*>(Xc.Values1D());
    for (int i = 0; i < n; ++i, a += p, x += p) {
        for (int j = 0; j < p; ++j) {
            x[j] = a[j] - Means[j];
            Resid[j] = Resid[j] + x[j];
        }
    }
    for (int j = 0; j < p; ++j) Resid[j] = Resid[j] * (1.0 / n);
}

// ------------------------------------------------------------------ real data, few columns
//
// For a real A of up to SmallCols columns, after a pass that forms the column means, the
// centring and the product are one pass over A in blocks of rows: a block is centred into a
// small row-major buffer (rows padded with zeros to a multiple of four) that stays in the
// first-level caches, and its contribution to the upper triangle of the product is accumulated
// tile by tile in registers (4 rows x up to 12 columns, 12 vector accumulators), then added to
// the running sum. A BLAS product of the whole centred copy reads and writes the data twice more
// and, for 20 columns, spends its time packing and synchronising threads rather than
// multiplying (10^5 rows on a busy two-core machine: 7x to 14x slower for 8 to 20 columns, 2.4x
// for 64). The block sums make the accumulation two-level (at most 256 terms, then one per
// block), which is more accurate than one long sum. Wider matrices keep the centred copy and one
// BLAS product: their product no longer fits in the registers and caches the pass relies on.

constexpr int SmallCols = 64;

using detail::TVec4;

// Rows of the buffer per block: about 32 KiB of centred values.
int BlockRowsFor(int Stride) { return std::clamp(4096 / Stride, 16, 256); }

// Sum[i0 + r][j0 + c] += Σ_k X[k][i0 + r]·X[k][j0 + c] for r < 4, c < 4·NV, over Rows rows of X
// (row stride Stride, 32-byte aligned rows); Sum has row stride Stride.
template <int NV>
[[gnu::always_inline]] inline void TileProduct(const double* X, int Rows, int Stride, int I0, int J0, double* Sum) {
    TVec4 acc[4][NV] = {};
    for (int k = 0; k < Rows; ++k) {
        const double* row = X + static_cast<std::ptrdiff_t>(k) * Stride;
        TVec4 v[NV];
        for (int c = 0; c < NV; ++c) v[c] = *reinterpret_cast<const TVec4*>(row + J0 + 4 * c);
        for (int r = 0; r < 4; ++r) {
            const double a = row[I0 + r];
            for (int c = 0; c < NV; ++c) acc[r][c] += a * v[c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < NV; ++c)
            *reinterpret_cast<TVec4*>(Sum + static_cast<std::ptrdiff_t>(I0 + r) * Stride + J0 + 4 * c) += acc[r][c];
}

// Sum (Stride x Stride, upper triangle by 4 x 4 blocks) += X^T·X for Rows rows of X.
[[gnu::always_inline]] inline void BlockProduct(const double* X, int Rows, int Stride, double* Sum) {
    for (int i0 = 0; i0 < Stride; i0 += 4) {
        int j0 = i0;
        for (; j0 + 12 <= Stride; j0 += 12) TileProduct<3>(X, Rows, Stride, i0, j0, Sum);
        if (Stride - j0 == 8)
            TileProduct<2>(X, Rows, Stride, i0, j0, Sum);
        else if (Stride - j0 == 4)
            TileProduct<1>(X, Rows, Stride, i0, j0, Sum);
    }
}

// The centring and product pass over A (n x p, p <= SmallCols): Sum := Σ (a_k - m)^T (a_k - m)
// in the upper block triangle, Resid[j] := Σ_k (a_kj - m_j). Buf holds BlockRowsFor(Stride)
// rows of Stride doubles, 32-byte aligned, padding columns zero.
[[gnu::always_inline]] inline void CentredProductBody(const double* A, int n, int p, double* Means, double* Buf,
                                                      int Stride, double* Sum, double* Resid) {
    const int block = BlockRowsFor(Stride);
    // Column means, summed in two levels (rows of a block, then the block sums); what their
    // rounding leaves is caught by the residual sums below.
    double blockSum[SmallCols];
    for (int j = 0; j < p; ++j) Means[j] = 0;
    for (int i0 = 0, rows = 0; i0 < n; i0 += rows) {  // i0 + rows <= n: no overflow
        rows = std::min(block, n - i0);
        for (int j = 0; j < p; ++j) blockSum[j] = 0;
        for (int k = 0; k < rows; ++k) {
            const double* a = A + static_cast<std::ptrdiff_t>(i0 + k) * p;
            for (int j = 0; j < p; ++j) blockSum[j] += a[j];
        }
        for (int j = 0; j < p; ++j) Means[j] += blockSum[j];
    }
    for (int j = 0; j < p; ++j) Means[j] /= n;
    for (int i0 = 0, rows = 0; i0 < n; i0 += rows) {  // i0 + rows <= n: no overflow
        rows = std::min(block, n - i0);
        // The residual sums in the same two levels as the product.
        for (int j = 0; j < p; ++j) blockSum[j] = 0;
        for (int k = 0; k < rows; ++k) {
            const double* a = A + static_cast<std::ptrdiff_t>(i0 + k) * p;
            double* x = Buf + static_cast<std::ptrdiff_t>(k) * Stride;
            for (int j = 0; j < p; ++j) {
                x[j] = a[j] - Means[j];
                blockSum[j] += x[j];
            }
        }
        for (int j = 0; j < p; ++j) Resid[j] += blockSum[j];
        BlockProduct(Buf, rows, Stride, Sum);
    }
}

TESMORA_STAT_VARIANTS(CentredProduct,
                      (const double* A, int n, int p, double* Means, double* Buf, int Stride, double* Sum,
                       double* Resid),
                      (A, n, p, Means, Buf, Stride, Sum, Resid))

// Res := (A - means)^T (A - means) / d for a real A of n >= 1 rows and p <= SmallCols columns.
void CovarianceOfFewColumns(const TMtx& A, TMtx& Res, double d) {
    const int n = A.Rows();
    const int p = A.Cols();
    const int stride = (p + 3) / 4 * 4;
    // Buffer, sum, means and residuals in one scratch vector, zeroed (the padding columns must
    // be), with 4 doubles of slack to align the buffer's rows.
    const int bufLen = BlockRowsFor(stride) * stride;
    TVecTemp store;
    store->Size(bufLen + stride * stride + 2 * stride + 4, false);
    store->SetZero();
    double* buf = store->Values();
    while (reinterpret_cast<std::uintptr_t>(buf) % 32 != 0) ++buf;
    double* sum = buf + bufLen;
    double* means = sum + stride * stride;
    double* resid = means + stride;
    CentredProduct(A.Values1D(), n, p, means, buf, stride, sum, resid);
    // Res -= n·r⊗r with r the mean of what is left after centring, then the divisor.
    for (int j = 0; j < p; ++j) resid[j] /= n;
    Res.Size(p, p, false);
    for (int i = 0; i < p; ++i)
        for (int j = i; j < p; ++j) {
            const double c = (sum[i * stride + j] - n * resid[i] * resid[j]) / d;
            Res.Values(i)[j] = c;
            Res.Values(j)[i] = c;
        }
}

// Res := op(A - means)·(A - means) / d, the matrix overload's computation.
void CovarianceOfColumnsBody(const TMtx& A, TMtx& Res, bool Divisor) {
    const int n = A.Rows();
    const int p = A.Cols();
    const bool cplx = A.Complex();
    const double d = Divisor ? n : n - 1.0;
    if (n == 0) {
        // No observations: every moment is undefined.
        Res.Size(p, p, cplx);
        if (cplx)
            Res.SetVal(CNAN);
        else
            Res.SetVal(NAN);
        return;
    }
    if (!cplx && p >= 1 && p <= SmallCols) {
        CovarianceOfFewColumns(A, Res, d);
        return;
    }
    TVecTemp means, resid;
    TMtxTemp xc;
    A.MeanCols(*means);
    resid->Size(p, cplx);
    if (cplx)
        CentreColumns<TCplx>(A, means->CValues(), *xc, resid->CValues());
    else
        CentreColumns<double>(A, means->Values(), *xc, resid->Values());
    Res.Mul(*xc, *xc, cplx ? opHerm : opTrans, opNone);
    // Res -= n·conj(r)⊗r: what the residual of the mean contributed to the product.
    Res.Alpha = TCplx{-static_cast<double>(n), 0.0};
    Res.TensorProd(*resid, *resid, true, cplx);
    if (cplx)
        Res.Scale(C_ONE / TCplx{d, 0.0});
    else
        Res.Scale(1.0 / d);
    // The general product computes both triangles, in different orders of summation: mirror the
    // upper one so that the result is exactly symmetric (Hermitian).
    for (int i = 0; i < p; ++i)
        for (int j = i + 1; j < p; ++j) {
            if (cplx) {
                const TCplx u = Res.CValues(i)[j];
                Res.CValues(j)[i] = TCplx{u.Re, -u.Im};
            } else {
                Res.Values(j)[i] = Res.Values(i)[j];
            }
        }
}

void CovarianceOfColumns(const TMtx& A, TMtx& Res, bool Divisor) {
    CovarianceOfColumnsBody(A, Res, Divisor);
    // 0/0 (one observation with the divisor n - 1) and ∞ - ∞ give the sign-bit NaN.
    detail::PositiveNaN(Res.Values1D(), static_cast<std::size_t>(Res.DoubleCount()));
}

// X as column 0 and Y as column 1 of an n x 2 matrix.
void PairMatrix(const TVec& X, const TVec& Y, TMtx& M) {
    const int n = X.Length();
    M.Size(n, 2, X.Complex());
    M.SetCol(X, 0);
    M.SetCol(Y, 1);
}

// Every element of A, column after column.
void ColumnMajorElements(const TMtx& A, TVec& V) {
    TMtxTemp t;
    t->Transp(A);
    V.CopyMtx(*t);
}

// Variance of column J of the covariance C (the real part for complex data).
double DiagonalOf(const TMtx& C, int J) { return C.Complex() ? C.CValues(J)[J].Re : C.Values(J)[J]; }

// C := the correlation matrix, C being on entry the covariance (divisor n - 1) of the columns of
// the data that MakeData builds into the matrix it is given (called only when a variance is out
// of range, so the data need not be at hand otherwise).
void NormalizeToCorrelation(TMtx& C, const std::function<void(TMtx&)>& MakeData) {
    const int p = C.Rows();
    const bool cplx = C.Complex();
    std::vector<char> noCorrelation(static_cast<std::size_t>(p), 0);
    bool outOfRange = false;
    for (int j = 0; j < p; ++j) {
        const double d = DiagonalOf(C, j);
        outOfRange |= !(d >= SmallestExactVariance && d <= DBL_MAX);
    }
    if (outOfRange) {
        TMtxTemp data;
        MakeData(*data);
        const int n = data->Rows();
        const int kind = cplx ? 2 : 1;
        const auto pitch = static_cast<std::size_t>(p) * kind;
        bool rescale = false;
        for (int j = 0; j < p; ++j) {
            const double d = DiagonalOf(C, j);
            if (d >= SmallestExactVariance && d <= DBL_MAX) continue;
            const detail::TColumnScan scan =
                detail::ScanColumn(data->Values1D(), static_cast<std::size_t>(n), pitch, kind, static_cast<std::size_t>(j));
            if (!scan.Finite || scan.Constant || n < 2) {
                noCorrelation[static_cast<std::size_t>(j)] = 1;
                continue;
            }
            // Every value times the same power of two: exact, and the column's correlations unchanged.
            const double f = detail::UnitScale(scan.MaxAbs);
            double* a = data->Values1D() + static_cast<std::size_t>(j) * kind;
            for (int i = 0; i < n; ++i)
                for (int t = 0; t < kind; ++t) a[static_cast<std::size_t>(i) * pitch + t] *= f;
            rescale = true;
        }
        if (rescale) CovarianceOfColumns(*data, C, false);
    }
    // C[i][j]·(1/sqrt(C_ii))·(1/sqrt(C_jj)).
    std::vector<double> r(static_cast<std::size_t>(p));
    for (int j = 0; j < p; ++j) r[static_cast<std::size_t>(j)] = 1 / std::sqrt(DiagonalOf(C, j));
    for (int i = 0; i < p; ++i) {
        const double ri = r[static_cast<std::size_t>(i)];
        if (cplx) {
            TCplx* c = C.CValues(i);
            for (int j = 0; j < p; ++j) c[j] = (c[j] * ri) * r[static_cast<std::size_t>(j)];
        } else {
            double* c = C.Values(i);
            for (int j = 0; j < p; ++j) c[j] = (c[j] * ri) * r[static_cast<std::size_t>(j)];
        }
    }
    for (int k = 0; k < p; ++k) {
        if (!noCorrelation[static_cast<std::size_t>(k)]) continue;
        for (int j = 0; j < p; ++j) {
            if (cplx) {
                C.CValues(k)[j] = CNAN;
                C.CValues(j)[k] = CNAN;
            } else {
                C.Values(k)[j] = NAN;
                C.Values(j)[k] = NAN;
            }
        }
    }
    detail::PositiveNaN(C.Values1D(), static_cast<std::size_t>(C.DoubleCount()));
}

}  // namespace

void Covariance(const TVec& X, double& V, bool Divisor) {
    V = 0;
    detail::Guarded("Covariance : ", [&] {
        const int n = X.Length();
        TVecTemp xc;
        xc->Copy(X);
        double correction;
        if (X.Complex()) {
            TCplx m;
            X.Mean(m);
            xc->Offset(TCplx{-m.Re, -m.Im});
            TCplx r;
            xc->Mean(r);
            correction = n * (r.Re * r.Re + r.Im * r.Im);
        } else {
            xc->Offset(-X.Mean());
            const double r = xc->Mean();
            correction = n * r * r;
        }
        const double norm = xc->NormL2();
        V = (norm * norm - correction) / (Divisor ? n : n - 1.0);
        if (std::isnan(V)) V = NAN;  // not the sign-bit NaN of 0/0
    });
}

void Covariance(const TMtx& A, TMtx& Res, bool Divisor) {
    detail::Guarded("Covariance : ", [&] { CovarianceOfColumns(A, Res, Divisor); });
}

void Covariance(const TVec& X, const TVec& Y, TMtx& Res, bool Divisor) {
    if (X.Complex() != Y.Complex()) ERaise("Covariance: X.Complex <> Y.Complex");
    if (X.Length() != Y.Length()) ERaise("Covariance: X.Length <> Y.Length");
    detail::Guarded("Covariance : ", [&] {
        TMtxTemp m;
        PairMatrix(X, Y, *m);
        Covariance(*m, Res, Divisor);
    });
}

void Covariance(const TMtx& A, const TMtx& B, TMtx& Res, bool Divisor) {
    if (A.Complex() != B.Complex()) ERaise("Covariance: X.Complex <> Y.Complex");
    if (static_cast<long long>(A.Rows()) * A.Cols() != static_cast<long long>(B.Rows()) * B.Cols())
        ERaise("Covariance: X(Rows*Cols) <> X(Rows*Cols)");
    detail::Guarded("Covariance : ", [&] {
        TVecTemp x, y;
        ColumnMajorElements(A, *x);
        ColumnMajorElements(B, *y);
        Covariance(*x, *y, Res, Divisor);
    });
}

// The correlation overloads form the covariance in a scratch matrix, so that Res may be one of
// the inputs, which the rescaling may still need.
void CorrCoef(const TVec& X, const TVec& Y, TMtx& Res) {
    detail::Guarded("CorrCoef : ", [&] {
        TMtxTemp c;
        Covariance(X, Y, *c, false);
        NormalizeToCorrelation(*c, [&](TMtx& M) { PairMatrix(X, Y, M); });
        Res.Copy(*c);
    });
}

void CorrCoef(const TMtx& A, TMtx& Res) {
    detail::Guarded("CorrCoef : ", [&] {
        TMtxTemp c;
        Covariance(A, *c, false);
        NormalizeToCorrelation(*c, [&](TMtx& M) { M.Copy(A); });
        Res.Copy(*c);
    });
}

void CorrCoef(const TMtx& A, const TMtx& B, TMtx& Res) {
    detail::Guarded("CorrCoef : ", [&] {
        TMtxTemp c;
        Covariance(A, B, *c, false);
        NormalizeToCorrelation(*c, [&](TMtx& M) {
            TVecTemp x, y;
            ColumnMajorElements(A, *x);
            ColumnMajorElements(B, *y);
            PairMatrix(*x, *y, M);
        });
        Res.Copy(*c);
    });
}

}  // namespace Tesmora

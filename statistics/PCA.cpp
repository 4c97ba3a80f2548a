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
//
// Fewer rows than columns in correlation mode: the correlation matrix is p x p but of rank at
// most n - 1, so its decomposition is taken from the thin SVD of the n x p z-scores scaled by
// 1/sqrt(n - 1) (O(n²p) instead of O(p³) and no p x p intermediate): the n right singular
// vectors are the leading loadings and their squared singular values the eigenvalues; the other
// p - n eigenvalues are 0 and their scores are 0, exactly, since every row of the z-scores lies
// in the span of the leading loadings. The loadings stay a p x p orthonormal matrix: the
// remaining columns are the last p - n columns of the Householder QR of the leading ones
// (Golub and Van Loan, Matrix Computations, 5.2), applied to the identity's columns in O(n·p²).
// (A 2 x 8000 matrix took minutes and gigabytes as a p x p problem.)
//
// Z-scores: ((x·s - m_hi) - m_lo)/sd per column, the mean in two doubles and the deviation from
// a two-level sum of the squared centred values. s is 1 unless the column's squares overflow or
// underflow (values beyond about 1e154 or below 1e-154; the deviation would be ∞ or 0 and every
// z-score 0 or huge); then it is the power of two that brings the largest magnitude to [1, 2),
// which is exact and changes no z-score. The correlation matrix rescales such columns the same
// way, so correlation mode answers for them as for any other data.
//
// Data without an answer give NaN results at once, never a decomposition: a NaN or an infinity,
// an overflow of the centred values in covariance mode, a constant column or a single
// observation in correlation mode. The check is on the small matrix that would be decomposed
// (the p x p factor R, the correlation matrix) or on the column deviations, all of which
// the analysis forms anyway; LAPACK's SVD would otherwise loop on a non-finite matrix or print.
// Every NaN returned is the positive quiet NaN.
//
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
// loadings to 1e-13. Constant columns give NaN z-scores; fewer rows than columns give fewer
// eigenvalues than columns in covariance mode.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/AccurateSum.h"
#include "detail/Columns.h"
#include "detail/Guard.h"
#include "detail/Simd.h"

namespace Tesmora {

namespace {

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

// A scratch length of Doubles doubles; more than one object can hold fails as an allocation, as
// the core's sizes do.
int ScratchLength(std::size_t Doubles) {
    if (Doubles > static_cast<std::size_t>(MaxDoubleCount)) throw std::bad_alloc();
    return static_cast<int>(Doubles);
}

bool AllFinite(const TMtx& M) { return detail::AllFinite(M.Values1D(), static_cast<std::size_t>(M.DoubleCount())); }

void PositiveNaN(TMtx& M) { detail::PositiveNaN(M.Values1D(), static_cast<std::size_t>(M.DoubleCount())); }

// Whether Mode names a mode. Its storage is read as the integer it holds, so that a value cast
// from an integer that names none is never loaded as a TPCAMode.
bool IsMode(const TPCAMode& Mode) {
    std::underlying_type_t<TPCAMode> raw;
    std::memcpy(&raw, &Mode, sizeof raw);
    return raw == PCACorrMat || raw == PCACovMat;
}

// VarPercent := 100·Eig/ΣEig.
void Percentages(const TVec& Eig, TVec* VarPercent) {
    if (VarPercent == nullptr) return;
    VarPercent->Copy(Eig);
    if (Eig.Length() > 0) VarPercent->Scale(100 / Eig.Sum());
    detail::PositiveNaN(VarPercent->Values(), static_cast<std::size_t>(VarPercent->DoubleCount()));
}

// VarPercent := 100·S²/ΣS² for the decreasing singular values S, from the ratios S_k/S_0: the
// squares themselves overflow for data beyond about 1e154, where the shares are still defined.
void PercentagesOfSquares(const TVec& S, TVec* VarPercent) {
    if (VarPercent == nullptr) return;
    const int k = S.Length();
    VarPercent->Size(k, false);
    if (k == 0) return;
    const double* s = S.Values();
    double* out = VarPercent->Values();
    double total = 0;
    for (int i = 0; i < k; ++i) {
        const double q = s[i] / s[0];
        out[i] = q * q;
        total += out[i];
    }
    const double f = 100 / total;
    for (int i = 0; i < k; ++i) out[i] *= f;
    detail::PositiveNaN(out, static_cast<std::size_t>(k));
}

// The results of an analysis that has no answer: K eigenvalues, p x K loadings, n x K scores,
// all NaN.
void NaNResults(int n, int p, int K, bool Cplx, TMtx& PC, TMtx& Scores, TVec& Eig, TVec* VarPercent) {
    Eig.Size(K, false);
    Eig.SetVal(NAN);
    PC.Size(p, K, Cplx);
    Scores.Size(n, K, Cplx);
    if (Cplx) {
        PC.SetVal(CNAN);
        Scores.SetVal(CNAN);
    } else {
        PC.SetVal(NAN);
        Scores.SetVal(NAN);
    }
    Percentages(Eig, VarPercent);
}

// Keeps the first Cols columns of M.
void KeepColumns(TMtx& M, int Cols) {
    TMtxTemp t;
    t->Copy(M);
    M.Size(t->Rows(), Cols, t->Complex());
    if (M.Length() > 0) M.Copy(*t, 0, 0, 0, 0, t->Rows(), Cols);
}

// ------------------------------------------------------------------ standardisation
//
// A standardisation of n x p data of Kind doubles per element (1 real, 2 complex; w = p·Kind
// parts) is one vector: Hi[w], Lo[w], Inv[p], Pre[p], Dev[p]. The z-score of part t of element
// (i, j) is ((x·Pre[j] - Hi[c]) - Lo[c])·Inv[j] with c = j·Kind + t: Hi + Lo the mean of the
// prescaled part in two doubles, Dev the standard deviation of the prescaled column (divisor
// n - 1; for complex data over both parts, as StdCols), Inv = 1/Dev. A column without a spread
// (constant, one observation, a NaN or an infinity) has Inv = Dev = NaN. For real data the
// first four blocks are what the scores kernel below reads.

struct TStandardisation {
    double* Hi;
    double* Lo;
    double* Inv;
    double* Pre;
    double* Dev;
};

TStandardisation ViewOf(TVec& S, int p, int Kind) {
    double* hi = S.Values();
    const std::size_t w = static_cast<std::size_t>(p) * Kind;
    return {hi, hi + w, hi + 2 * w, hi + 2 * w + p, hi + 2 * w + 2 * p};
}

constexpr int SumBlockRows = 256;

// Sums of squares at or above this lost nothing to underflow (each square lost is below
// 2^-1022; n of them stay far below 2^-900·eps).
constexpr double SmallestExactSquares = 0x1p-900;

// Hi, Lo and the sum of squared deviations (SS, over the parts) of column Col of A (n rows,
// Pitch doubles apart), its values multiplied by Pre.
void ColumnMoments(const double* A, int n, std::size_t Pitch, int Kind, int Col, double Pre, double* Hi, double* Lo,
                   double& SS) {
    SS = 0;
    for (int t = 0; t < Kind; ++t) {
        const std::size_t c = static_cast<std::size_t>(Col) * Kind + t;
        const double* a = A + c;
        detail::TDDAccumulator sum;
        for (int i = 0; i < n; ++i) sum.Add(a[static_cast<std::size_t>(i) * Pitch] * Pre);
        const detail::TDDValue m = detail::DDMean(sum, n);
        Hi[c] = m.Hi;
        Lo[c] = m.Lo;
        for (int i = 0; i < n; ++i) {
            const double d = detail::Deviation(a[static_cast<std::size_t>(i) * Pitch] * Pre, m);
            SS += d * d;
        }
    }
}

// S := the standardisation of A (see above): a pass for the compensated means, a pass for the
// sums of squares; a column is scanned (and, if need be, prescaled and summed again) only when
// its sums are non-finite, below SmallestExactSquares, or so small beside its mean that its
// values might all be equal.
void Standardise(const TMtx& A, TVec& S) {
    const int n = A.Rows();
    const int p = A.Cols();
    const int kind = A.Complex() ? 2 : 1;
    const std::size_t w = static_cast<std::size_t>(p) * kind;
    S.Size(ScratchLength(2 * w + 3 * static_cast<std::size_t>(p)), false);
    const TStandardisation st = ViewOf(S, p, kind);
    if (p == 0) return;
    const double* a = A.Values1D();
    CompensatedMeans(a, n, static_cast<int>(w), st.Hi);
    TVecTemp store;
    store->Size(ScratchLength(2 * w), false);
    store->SetZero();
    double* ss = store->Values();
    double* block = ss + w;
    for (int i0 = 0, rows = 0; i0 < n; i0 += rows) {  // i0 + rows <= n: no overflow
        rows = std::min(SumBlockRows, n - i0);
        std::fill_n(block, w, 0.0);
        for (int k = 0; k < rows; ++k) {
            const double* row = a + static_cast<std::size_t>(i0 + k) * w;
#pragma omp simd
            for (std::size_t c = 0; c < w; ++c) {
                const double d = (row[c] - st.Hi[c]) - st.Lo[c];
                block[c] += d * d;
            }
        }
        for (std::size_t c = 0; c < w; ++c) ss[c] += block[c];
    }
    for (int j = 0; j < p; ++j) {
        const std::size_t c0 = static_cast<std::size_t>(j) * kind;
        double sum = 0, meanMax = 0;
        bool finite = true;
        for (int t = 0; t < kind; ++t) {
            sum += ss[c0 + t];
            finite &= std::isfinite(st.Hi[c0 + t]) && std::isfinite(st.Lo[c0 + t]);
            meanMax = std::max(meanMax, std::fabs(st.Hi[c0 + t]));
        }
        finite &= std::isfinite(sum);
        const bool inRange = finite && sum >= SmallestExactSquares;
        st.Pre[j] = 1;
        if (!inRange || !(std::sqrt(sum) > 0x1p-40 * meanMax * std::sqrt(static_cast<double>(n)))) {
            const detail::TColumnScan scan =
                detail::ScanColumn(a, static_cast<std::size_t>(n), w, kind, static_cast<std::size_t>(j));
            if (!scan.Finite || scan.Constant) {
                st.Inv[j] = st.Dev[j] = NAN;
                continue;
            }
            if (!inRange) {
                st.Pre[j] = detail::UnitScale(scan.MaxAbs);
                ColumnMoments(a, n, w, kind, j, st.Pre[j], st.Hi, st.Lo, sum);
            }
        }
        st.Dev[j] = n < 2 ? NAN : std::sqrt(sum / (n - 1));
        st.Inv[j] = 1 / st.Dev[j];
    }
}

// Whether every column of the standardisation S (of p columns) has a spread.
bool AllSpread(TVec& S, int p, int Kind) { return detail::AllFinite(ViewOf(S, p, Kind).Inv, static_cast<std::size_t>(p)); }

// Z := the z-scores of A by its standardisation S (Z may be A).
void StandardisedValues(const TMtx& A, TVec& S, TMtx& Z) {
    const int n = A.Rows();
    const int p = A.Cols();
    const int kind = A.Complex() ? 2 : 1;
    const std::size_t w = static_cast<std::size_t>(p) * kind;
    const TStandardisation st = ViewOf(S, p, kind);
    TVecTemp perPart;
    perPart->Size(ScratchLength(2 * w), false);
    double* pre = perPart->Values();
    double* inv = pre + w;
    for (std::size_t c = 0; c < w; ++c) {
        pre[c] = st.Pre[c / kind];
        inv[c] = st.Inv[c / kind];
    }
    Z.Size(n, p, A.Complex());
    for (int i = 0; i < n; ++i) {
        const double* x = A.Values1D() + static_cast<std::size_t>(i) * w;
        double* z = Z.Values1D() + static_cast<std::size_t>(i) * w;
#pragma omp simd
        for (std::size_t c = 0; c < w; ++c) z[c] = ((x[c] * pre[c] - st.Hi[c]) - st.Lo[c]) * inv[c];
    }
    // A column without a spread is NaN throughout (its values need not be).
    for (int j = 0; j < p; ++j) {
        if (!std::isnan(st.Inv[j])) continue;
        for (int i = 0; i < n; ++i)
            for (int t = 0; t < kind; ++t) Z.Values1D()[static_cast<std::size_t>(i) * w + static_cast<std::size_t>(j) * kind + t] = NAN;
    }
}

// ------------------------------------------------------------------ completing the loadings
//
// Columns K ... p - 1 of the p x p matrix PC := an orthonormal basis of the orthogonal
// complement of its first K columns (orthonormal): with V those columns and V = QR their
// Householder QR, Q = H_0 ⋯ H_(K-1) (H_i = I - tau_i·v_i·v_iᴴ), the last p - K columns of Q,
// i.e. Q applied to the identity's columns K ... p - 1. O(K·p²) work and O(K·p) scratch; the
// columns of V have length 1, so no norm here over- or underflows.

inline double Conj(double X) { return X; }
inline TCplx Conj(TCplx X) { return TCplx{X.Re, -X.Im}; }
inline double SquaredModulus(double X) { return X * X; }
inline double SquaredModulus(TCplx X) { return X.Re * X.Re + X.Im * X.Im; }
inline double RealPart(double X) { return X; }
inline double RealPart(TCplx X) { return X.Re; }
inline double ImagPart(double) { return 0; }
inline double ImagPart(TCplx X) { return X.Im; }

template <class T>
T FromParts(double Re, double Im) {
    if constexpr (std::is_same_v<T, TCplx>)
        return TCplx{Re, Im};
    else
        return (static_cast<void>(Im), Re);
}

template <class T>
T* RowOf(TMtx& M, int Row) {
    if constexpr (std::is_same_v<T, TCplx>)
        return M.CValues(Row);
    else
        return M.Values(Row);
}

// The reflection H = I - tau·v·vᴴ with Hᴴ·X = (beta, 0, ..., 0), beta real (LAPACK's xLARFG):
// X[0] := beta, X[1 ... Len) := v below its leading 1; returns tau (0 when X is already so).
template <class T>
T Reflector(T* X, int Len) {
    double tail = 0;
    for (int r = 1; r < Len; ++r) tail += SquaredModulus(X[r]);
    const double ar = RealPart(X[0]);
    const double ai = ImagPart(X[0]);
    if (tail == 0 && ai == 0) return T{};
    const double beta = -std::copysign(std::sqrt(ar * ar + ai * ai + tail), ar);
    const T f = FromParts<T>(1, 0) / (X[0] - FromParts<T>(beta, 0));
    for (int r = 1; r < Len; ++r) X[r] = X[r] * f;
    X[0] = FromParts<T>(beta, 0);
    return FromParts<T>((beta - ar) / beta, -ai / beta);
}

template <class T>
void CompleteBasisTyped(TMtx& PC, int K) {
    const int p = PC.Rows();
    const int m = p - K;
    if (m <= 0 || K <= 0) return;
    const auto len = static_cast<std::size_t>(p);
    std::vector<T> y(static_cast<std::size_t>(K) * len), tau(static_cast<std::size_t>(K)), w(static_cast<std::size_t>(m));
    for (int r = 0; r < p; ++r) {
        const T* row = RowOf<T>(PC, r);
        for (int l = 0; l < K; ++l) y[static_cast<std::size_t>(l) * len + r] = row[l];
    }
    // QR of the K columns: reflector i from column i, applied (as H_iᴴ) to the columns after it.
    for (int i = 0; i < K; ++i) {
        T* v = y.data() + static_cast<std::size_t>(i) * len;
        const T t = Reflector(v + i, p - i);
        tau[static_cast<std::size_t>(i)] = t;
        const T ct = Conj(t);
        for (int l = i + 1; l < K; ++l) {
            T* x = y.data() + static_cast<std::size_t>(l) * len;
            T dot = x[i];
            for (int r = i + 1; r < p; ++r) dot = dot + Conj(v[r]) * x[r];
            const T g = ct * dot;
            x[i] = x[i] - g;
            for (int r = i + 1; r < p; ++r) x[r] = x[r] - v[r] * g;
        }
    }
    // B := columns K ... p - 1 of the identity, then B := H_i·B for i = K - 1 down to 0, row by row.
    for (int r = 0; r < p; ++r) {
        T* b = RowOf<T>(PC, r) + K;
        for (int c = 0; c < m; ++c) b[c] = FromParts<T>(r == K + c ? 1 : 0, 0);
    }
    for (int i = K - 1; i >= 0; --i) {
        const T* v = y.data() + static_cast<std::size_t>(i) * len;
        const T t = tau[static_cast<std::size_t>(i)];
        const T* bi = RowOf<T>(PC, i) + K;
        for (int c = 0; c < m; ++c) w[static_cast<std::size_t>(c)] = bi[c];  // v_i = 1
        for (int r = i + 1; r < p; ++r) {
            const T cv = Conj(v[r]);
            const T* b = RowOf<T>(PC, r) + K;
            for (int c = 0; c < m; ++c) w[static_cast<std::size_t>(c)] = w[static_cast<std::size_t>(c)] + cv * b[c];
        }
        for (int c = 0; c < m; ++c) w[static_cast<std::size_t>(c)] = t * w[static_cast<std::size_t>(c)];
        T* b0 = RowOf<T>(PC, i) + K;
        for (int c = 0; c < m; ++c) b0[c] = b0[c] - w[static_cast<std::size_t>(c)];
        for (int r = i + 1; r < p; ++r) {
            const T vr = v[r];
            T* b = RowOf<T>(PC, r) + K;
            for (int c = 0; c < m; ++c) b[c] = b[c] - vr * w[static_cast<std::size_t>(c)];
        }
    }
}

void CompleteBasis(TMtx& PC, int K) {
    if (PC.Complex())
        CompleteBasisTyped<TCplx>(PC, K);
    else
        CompleteBasisTyped<double>(PC, K);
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

// S := ((A·diag(prescales) - means)·diag(scales))·W, Centre holding the means as
// CompensatedMeans leaves them (2p values), then the p scales and the p prescales (a
// standardisation's first four blocks); A and S n x p row-major, W p x p with row stride Stride
// (zero padding), Buf 8 x Stride doubles (32-byte aligned, padding zero): 4 centred rows, then
// 4 result rows. A NaN written is the positive one.
[[gnu::always_inline]] inline void CentredScoresBody(const double* A, int n, int p, const double* Centre,
                                                     const double* W, int Stride, double* Buf, double* S) {
    double* x = Buf;
    double* out = Buf + 4 * Stride;
    for (int i0 = 0, rows = 0; i0 < n; i0 += rows) {  // i0 + rows <= n: no overflow
        rows = std::min(4, n - i0);
        for (int r = 0; r < rows; ++r) {
            const double* a = A + static_cast<std::ptrdiff_t>(i0 + r) * p;
            for (int j = 0; j < p; ++j)
                x[r * Stride + j] = ((a[j] * Centre[3 * p + j] - Centre[j]) - Centre[p + j]) * Centre[2 * p + j];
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
            for (int j = 0; j < p; ++j) {
                const double v = out[r * Stride + j];
                s[j] = std::isnan(v) ? NAN : v;
            }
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

// ------------------------------------------------------------------ the analyses

// The centred data's triangular factor, scaled by 1/sqrt(n - 1), of a real Data of n >= p >= 1
// rows and p <= SmallCols columns, by the blocked QR; Centre receives the means (2p values) and
// unit scales and prescales (2p), as the scores kernel reads them.
void CentredFactorOfFewColumns(const TMtx& Data, TVec& Centre, TMtx& R) {
    const int n = Data.Rows();
    const int p = Data.Cols();
    TVecTemp qrStore;
    Centre.Size(4 * p, false);
    Centre.SetVal(1);  // the scales and prescales
    // R, then the block (its columns 32-byte aligned like the store).
    const int rLen = (p * p + 3) / 4 * 4;
    double* store = AlignedZeros(*qrStore, rLen + QRBlockRows * p);
    CentredQR(Data.Values1D(), n, p, Centre.Values(), store, store + rLen);
    R.Size(p, p, false);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) R.Values(i)[j] = store[i * p + j];
    R.Scale(1 / std::sqrt(n - 1.0));
}

// Covariance mode: the SVD of the scaled triangular factor of the centred data, unless that
// factor is not finite (a NaN or an infinity in the data, or centred values that overflow).
void CovariancePCA(const TMtx& Data, TMtx& PC, TMtx& Scores, TVec& Eig, TVec* VarPercent) {
    const int n = Data.Rows();
    const int p = Data.Cols();
    const bool cplx = Data.Complex();
    TVecTemp s;
    if (!cplx && p <= SmallCols && n >= p) {
        TVecTemp centre;
        TMtxTemp r;
        CentredFactorOfFewColumns(Data, *centre, *r);
        if (!AllFinite(*r)) {
            NaNResults(n, p, p, cplx, PC, Scores, Eig, VarPercent);
            return;
        }
        r->SVD(nullptr, *s, &PC, true);
        ScoresOfFewColumns(Data, PC, centre->Values(), Scores);
    } else {
        TMtxTemp x, r;
        TVecTemp means;
        Centre(Data, *x, *means);
        x->LQR(nullptr, r.get(), nullptr);
        r->Scale(1 / std::sqrt(n - 1.0));
        if (!AllFinite(*r)) {
            NaNResults(n, p, std::min(n, p), cplx, PC, Scores, Eig, VarPercent);
            return;
        }
        r->SVD(nullptr, *s, &PC, true);
        Scores.Mul(*x, PC);
        PositiveNaN(Scores);
    }
    Eig.Copy(*s);
    Eig.Sqr();
    PercentagesOfSquares(*s, VarPercent);
}

// Correlation mode of fewer rows than columns (see the opening notes): the thin SVD of the
// scaled z-scores, the loadings completed to an orthonormal p x p matrix, zero eigenvalues and
// scores beyond the n-th.
void CorrelationPCAOfFewRows(const TMtx& Data, TVec& Standardisation, TMtx& PC, TMtx& Scores, TVec& Eig) {
    const int n = Data.Rows();
    const int p = Data.Cols();
    const bool cplx = Data.Complex();
    TMtxTemp z, zs, v, lead;
    TVecTemp s;
    StandardisedValues(Data, Standardisation, *z);
    zs->Copy(*z);
    zs->Scale(1 / std::sqrt(n - 1.0));
    zs->SVD(nullptr, *s, v.get(), true);
    const int k = s->Length();
    Eig.Size(p, false);
    Eig.SetZero();
    for (int i = 0; i < k; ++i) Eig.Values()[i] = s->Values()[i] * s->Values()[i];
    lead->Mul(*z, *v);
    Scores.Size(n, p, cplx);
    Scores.SetZero();
    Scores.Copy(*lead, 0, 0, 0, 0, n, k);
    PositiveNaN(Scores);
    PC.Size(p, p, cplx);
    PC.Copy(*v, 0, 0, 0, 0, p, k);
    CompleteBasis(PC, k);
}

// Correlation mode: the z-scores' standardisation first, so that a column without a spread
// gives NaN results before anything is decomposed; then the SVD of the correlation matrix and
// the projection of the z-scores, or the thin route for fewer rows than columns.
void CorrelationPCA(const TMtx& Data, TMtx& PC, TMtx& Scores, TVec& Eig, TVec* VarPercent) {
    const int n = Data.Rows();
    const int p = Data.Cols();
    const bool cplx = Data.Complex();
    TVecTemp st;
    Standardise(Data, *st);
    if (!AllSpread(*st, p, cplx ? 2 : 1)) {
        NaNResults(n, p, p, cplx, PC, Scores, Eig, VarPercent);
        return;
    }
    if (n < p) {
        CorrelationPCAOfFewRows(Data, *st, PC, Scores, Eig);
        Percentages(Eig, VarPercent);
        return;
    }
    TMtxTemp corr;
    CorrCoef(Data, *corr);
    if (!AllFinite(*corr)) {
        NaNResults(n, p, p, cplx, PC, Scores, Eig, VarPercent);
        return;
    }
    corr->SVD(nullptr, Eig, &PC, true);
    if (!cplx && p <= SmallCols) {
        ScoresOfFewColumns(Data, PC, st->Values(), Scores);
    } else {
        TMtxTemp z;
        StandardisedValues(Data, *st, *z);
        Scores.Mul(*z, PC);
        PositiveNaN(Scores);
    }
    Percentages(Eig, VarPercent);
}

}  // namespace

void PCA(const TMtx& C, TMtx& PC, TVec& Eig, TVec* VarPercent) {
    if (C.Rows() != C.Cols()) ERaise("PCA: C.Rows <> C.Cols");
    detail::Guarded("PCA : ", [&] {
        const int p = C.Cols();
        if (C.Length() == 0) {
            // No values: no singular values and no directions.
            Eig.Size(0, false);
            PC.Size(p, 0, C.Complex());
            Percentages(Eig, VarPercent);
            return;
        }
        if (!AllFinite(C)) {
            Eig.Size(p, false);
            Eig.SetVal(NAN);
            PC.Size(p, p, C.Complex());
            if (C.Complex())
                PC.SetVal(CNAN);
            else
                PC.SetVal(NAN);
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
    if (!IsMode(Mode)) ERaise("PCA: Mode out of range");
    detail::Guarded("PCA : ", [&] {
        if (Data.Length() == 0) {
            Eig.Size(0, false);
            PC.Size(Data.Cols(), 0, Data.Complex());
            Scores.Size(Data.Rows(), 0, Data.Complex());
            Percentages(Eig, VarPercent);
            return;
        }
        const auto analyse = Mode == PCACovMat ? CovariancePCA : CorrelationPCA;
        if (&PC == &Data || &Scores == &Data) {
            // The results overwrite the data: analyse a copy.
            TMtxTemp copy;
            copy->Copy(Data);
            analyse(*copy, PC, Scores, Eig, VarPercent);
        } else {
            analyse(Data, PC, Scores, Eig, VarPercent);
        }
    });
}

void ZScore(const TMtx& Data, TMtx& Z) {
    detail::Guarded("ZScore : ", [&] {
        TVecTemp st;
        Standardise(Data, *st);
        StandardisedValues(Data, *st, Z);
    });
}

void PCAResiduals(const TMtx& Data, int NumPC, TMtx& Residuals) {
    if (NumPC >= Data.Cols()) ERaise("PCAResiduals: NumPC >= Data.Cols");
    if (NumPC < 0) ERaise("PCAResiduals: NumPC < 0");
    detail::Guarded("PCAResiduals : ", [&] {
        TMtxTemp pc, scores, data;
        TVecTemp eig, st;
        data->Copy(Data);  // Residuals may be Data itself
        const int n = data->Rows();
        const int p = data->Cols();
        const bool cplx = data->Complex();
        if (NumPC > 0) {
            PCA(*data, *pc, *scores, *eig, nullptr, PCACorrMat);
            KeepColumns(*scores, NumPC);
            KeepColumns(*pc, NumPC);
            Residuals.Mul(*scores, *pc, opNone, cplx ? opHerm : opTrans);
        } else {
            Residuals.Size(n, p, cplx);
            Residuals.SetZero();
        }
        // Back to data units: the reconstruction times the column deviations is subtracted from
        // the centred data, both in the standardisation's prescaled units, which are then undone.
        const int kind = cplx ? 2 : 1;
        const auto w = static_cast<std::size_t>(p) * kind;
        Standardise(*data, *st);
        const TStandardisation s = ViewOf(*st, p, kind);
        for (int i = 0; i < n; ++i) {
            const double* d = data->Values1D() + static_cast<std::size_t>(i) * w;
            double* r = Residuals.Values1D() + static_cast<std::size_t>(i) * w;
            for (std::size_t c = 0; c < w; ++c) {
                const std::size_t j = c / kind;
                const double centred = (d[c] * s.Pre[j] - s.Hi[c]) - s.Lo[c];
                r[c] = (NumPC > 0 ? centred - r[c] * s.Dev[j] : centred) / s.Pre[j];
            }
        }
        PositiveNaN(Residuals);
    });
}

void BarlettTest(const TMtx& Data, int& NumComp, TVec& Signif, TPCAMode Mode, double Alpha) {
    if (!IsMode(Mode)) ERaise("BarlettTest: Mode out of range");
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
        Signif.Size(std::max(p - 1, 0), false);
        NumComp = p;
        if (p < 2) return;
        if (!AllFinite(*m)) {
            // No eigenvalues to test (a NaN or an infinity in the data, a variance that
            // overflows, a constant column in correlation mode).
            Signif.SetVal(NAN);
            return;
        }
        m->SVD(*d);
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
            const long long df = (static_cast<long long>(q) - 1) * (q + 2) / 2;
            Signif.Values()[j] = df <= INT_MAX ? ChiSquareCCDF(x2, static_cast<int>(df)) : NAN;
        }
        detail::PositiveNaN(Signif.Values(), static_cast<std::size_t>(Signif.Length()));
        for (int j = 0; j <= p - 2; ++j)
            if (Signif.Values()[j] > Alpha) {
                NumComp = j;
                break;
            }
    });
}

}  // namespace Tesmora

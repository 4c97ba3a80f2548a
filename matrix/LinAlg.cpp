// LinAlg: linear algebra on TVec/TMtx.
//
// Computes matrix products (general, symmetric/Hermitian, triangular), matrix-vector and outer
// products, the Vandermonde matrix, transposition and the adjoint, inversion by matrix type,
// the determinant, linear least squares, the singular value decomposition, linear solves, the
// QR factorization with optional column pivoting, vertical concatenation and matrix type
// detection.
//
// Method: every O(n^3) step is done by BLAS (CBLAS) and LAPACK (LAPACKE, the *_work entry points,
// which pass non-finite values through untouched instead of rejecting them as bad arguments).
// Matrices are stored row-major; LAPACK is column-major, where the same memory is the transpose.
// The code uses that instead of fighting it:
//   - products go through the row-major CBLAS interface, which needs no copies;
//   - inverses of symmetric, Hermitian and triangular matrices work on the memory as is, with the
//     triangle indicator mirrored (a row-major upper triangle is a column-major lower one);
//   - the general inverse transposes in place so that LAPACK factorizes the true matrix, which
//     keeps the pivot order and the reported singular position those of Self;
//   - least squares and the SVD hand LAPACK a transposed pool copy (the true matrix; the copy is
//     needed anyway, since both destroy their input, and Householder QR of the tall true matrix
//     runs about twice as fast as the LQ of its transpose); the SVD's column-major U and Vᵀ are
//     then exactly the row-major U (rows = left vectors) and V (columns = right vectors) of
//     Self = Uᵀ·diag(S)·Vᵀ, written in place. With vectors the SVD runs divide and conquer
//     (xGESDD, the same decomposition several times faster than xGESVD), falling back to xGESVD
//     when it does not converge; which sign each singular vector pair takes is the routine's.
// References: E. Anderson et al., LAPACK Users' Guide, 3rd ed., SIAM 1999 (routines xGETRF/xGETRI,
// xPOTRF/xPOTRI, xSYTRF/xSYTRI, xHETRF/xHETRI, xTRTRI, xGELS, xGEBRD, xBDSQR, xGESVD, xGESDD, xGEQRF,
// xGEQP3, xORGQR/xUNGQR, xGERFS and relatives); Golub & Van Loan, Matrix Computations, 4th ed.
//
// Accuracy: that of the LAPACK routine (backward stable for LU with partial pivoting, Cholesky,
// Householder QR, bidiagonal SVD). Determinant is plain Gaussian elimination with a pivot only
// when the diagonal element is below EPS: on badly scaled or nearly singular matrices it loses
// digits that an LU determinant would keep; its callers want exactly this behaviour.
//
// Failed factorizations are not raised: the LAPACK INFO code goes to Status() and a text to
// LastMessage(). Non-finite values flow through the library calls and propagate as NaN/Inf,
// except in least squares and the SVD, whose LAPACK routines refuse them (see AnyNonFinite):
// there a NaN or infinity in the input gives the library's NaN for every result, at once.
//
// Floating-point precision: the least squares and SVD calls need 53-bit arithmetic throughout.
// On x86-64 all double arithmetic runs in SSE at 53 bits, so no precision switch surrounds them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#define LAPACK_COMPLEX_STRUCTURE
#include <cblas.h>
#include <lapacke.h>

#include <tesmora/Pellaro.h>
#include "detail/Finite.h"

namespace Tesmora {

namespace {

static_assert(sizeof(lapack_complex_double) == sizeof(TCplx), "LAPACK complex must be two packed doubles");
static_assert(sizeof(lapack_int) == sizeof(int), "32-bit LAPACK integers expected");

constexpr int COL = LAPACK_COL_MAJOR;

template <class T>
constexpr bool IsCplx = std::is_same_v<T, TCplx>;

inline lapack_complex_double* Lz(TCplx* p) noexcept { return reinterpret_cast<lapack_complex_double*>(p); }
inline const lapack_complex_double* Lz(const TCplx* p) noexcept { return reinterpret_cast<const lapack_complex_double*>(p); }

inline double Cj(double x) noexcept { return x; }
inline TCplx Cj(TCplx z) noexcept { return TCplx{z.Re, -z.Im}; }

template <class T>
T* Ptr(TMtx& M) noexcept {
    if constexpr (IsCplx<T>)
        return M.CValues1D();
    else
        return M.Values1D();
}
template <class T>
const T* Ptr(const TMtx& M) noexcept {
    if constexpr (IsCplx<T>)
        return M.CValues1D();
    else
        return M.Values1D();
}
template <class T>
T* Ptr(TVec& V) noexcept {
    if constexpr (IsCplx<T>)
        return V.CValues();
    else
        return V.Values();
}
template <class T>
const T* Ptr(const TVec& V) noexcept {
    if constexpr (IsCplx<T>)
        return V.CValues();
    else
        return V.Values();
}

// Sizes a pool vector as workspace of n elements of kind T (at least one).
template <class T>
T* Workspace(TVec& V, std::int64_t n) {
    V.Size(static_cast<int>(std::max<std::int64_t>(n, 1)), IsCplx<T>);
    return Ptr<T>(V);
}

// Optimal workspace size returned by a LAPACK query in work[0].
inline lapack_int QueriedSize(double w) noexcept { return static_cast<lapack_int>(w); }
inline lapack_int QueriedSize(TCplx w) noexcept { return static_cast<lapack_int>(w.Re); }

// Every product uses the object's Alpha and Beta and puts them back to their defaults on every
// exit path.
class TFactorReset {
public:
    TFactorReset(TCplx& AAlpha, TCplx& ABeta) noexcept : FAlpha(AAlpha), FBeta(ABeta) {}
    ~TFactorReset() {
        FAlpha = C_ONE;
        FBeta = C_ZERO;
    }
    TFactorReset(const TFactorReset&) = delete;
    TFactorReset& operator=(const TFactorReset&) = delete;

private:
    TCplx& FAlpha;
    TCplx& FBeta;
};

// ------------------------------------------------------------------ transposition kernels

constexpr int TransposeBlock = 32;  // 32 x 32 doubles = 8 KiB per tile: source and target tiles stay in L1

template <class T, bool Conj>
void TransposeInto(const T* src, int rows, int cols, T* dst) noexcept {
    // dst (cols x rows) := srcᵀ, tiled so that neither side walks memory with a large stride for long.
    for (int ib = 0; ib < rows; ib += TransposeBlock) {
        const int ie = std::min(ib + TransposeBlock, rows);
        for (int jb = 0; jb < cols; jb += TransposeBlock) {
            const int je = std::min(jb + TransposeBlock, cols);
            for (int i = ib; i < ie; ++i) {
                const T* s = src + static_cast<std::size_t>(i) * cols;
                for (int j = jb; j < je; ++j) {
                    const T v = s[j];
                    dst[static_cast<std::size_t>(j) * rows + i] = Conj ? Cj(v) : v;
                }
            }
        }
    }
}

template <class T, bool Conj>
void TransposeSquareInPlace(T* a, int n) noexcept {
    auto at = [a, n](int i, int j) -> T& { return a[static_cast<std::size_t>(i) * n + j]; };
    for (int ib = 0; ib < n; ib += TransposeBlock) {
        const int ie = std::min(ib + TransposeBlock, n);
        for (int i = ib; i < ie; ++i) {
            if constexpr (Conj) at(i, i) = Cj(at(i, i));
            for (int j = i + 1; j < ie; ++j) {
                const T v = at(i, j);
                at(i, j) = Conj ? Cj(at(j, i)) : at(j, i);
                at(j, i) = Conj ? Cj(v) : v;
            }
        }
        for (int jb = ie; jb < n; jb += TransposeBlock) {
            const int je = std::min(jb + TransposeBlock, n);
            for (int i = ib; i < ie; ++i)
                for (int j = jb; j < je; ++j) {
                    const T v = at(i, j);
                    at(i, j) = Conj ? Cj(at(j, i)) : at(j, i);
                    at(j, i) = Conj ? Cj(v) : v;
                }
        }
    }
}

template <bool Conj>
void TransposeMtx(const TMtx& Src, TMtx& Dst) {
    Dst.Size(Src.Cols(), Src.Rows(), Src.Complex());
    if (Src.Complex())
        TransposeInto<TCplx, Conj>(Src.CValues1D(), Src.Rows(), Src.Cols(), Dst.CValues1D());
    else
        TransposeInto<double, false>(Src.Values1D(), Src.Rows(), Src.Cols(), Dst.Values1D());
}

template <bool Conj>
void TransposeSelf(TMtx& M) {
    if (M.Length() == 0) {
        M.Size(M.Cols(), M.Rows(), M.Complex());
        return;
    }
    if (M.Quadratic()) {
        if (M.Complex())
            TransposeSquareInPlace<TCplx, Conj>(M.CValues1D(), M.Rows());
        else
            TransposeSquareInPlace<double, false>(M.Values1D(), M.Rows());
        return;
    }
    TMtxTemp t;
    TransposeMtx<Conj>(M, *t);
    M.Copy(*t);
}

// Copies the Filled triangle of the row-major n x n matrix a onto the other one (conjugated for
// Hermitian data): the symmetric inverses come back from LAPACK in one triangle only.
template <class T>
void MirrorTriangle(T* a, int n, TTriangleForm Filled, bool Conj) noexcept {
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            T& upper = a[static_cast<std::size_t>(i) * n + j];
            T& lower = a[static_cast<std::size_t>(j) * n + i];
            if (Filled == tfUpper)
                lower = Conj ? Cj(upper) : upper;
            else
                upper = Conj ? Cj(lower) : lower;
        }
}

// ------------------------------------------------------------------ type detection

template <class T>
bool IsZero(T v) noexcept {
    if constexpr (IsCplx<T>)
        return v.Re == 0 && v.Im == 0;
    else
        return v == 0;
}

template <class T>
bool SameValue(T a, T b) noexcept {
    if constexpr (IsCplx<T>)
        return a.Re == b.Re && a.Im == b.Im;
    else
        return a == b;
}

template <class T>
TMtxType DetectTyped(const TMtx& M, bool TestPosDef, TTriangleForm& Form) {
    const int n = M.Rows();
    const T* a = Ptr<T>(M);
    auto at = [a, n](int i, int j) { return a[static_cast<std::size_t>(i) * n + j]; };
    bool upperZero = true;
    bool lowerZero = true;
    for (int i = 0; i < n && (upperZero || lowerZero); ++i)
        for (int j = i + 1; j < n; ++j) {
            if (!IsZero(at(i, j))) upperZero = false;
            if (!IsZero(at(j, i))) lowerZero = false;
        }
    if (upperZero) {
        Form = tfLower;
        return mtTriangle;
    }
    if (lowerZero) {
        Form = tfUpper;
        return mtTriangle;
    }
    bool symmetric = true;
    bool hermitian = IsCplx<T>;
    for (int i = 0; i < n && (symmetric || hermitian); ++i) {
        if constexpr (IsCplx<T>) {
            // A Hermitian matrix has a real diagonal.
            if (at(i, i).Im != 0) hermitian = false;
        }
        for (int j = i + 1; j < n; ++j) {
            if (!SameValue(at(i, j), at(j, i))) symmetric = false;
            if constexpr (IsCplx<T>)
                if (!SameValue(at(i, j), Cj(at(j, i)))) hermitian = false;
        }
    }
    bool posDef = false;
    if (TestPosDef && ((!IsCplx<T> && symmetric) || hermitian)) {
        TMtxTemp copy;
        copy->Copy(M);
        lapack_int info;
        if constexpr (IsCplx<T>)
            info = LAPACKE_zpotrf_work(COL, 'L', n, Lz(copy->CValues1D()), n);
        else
            info = LAPACKE_dpotrf_work(COL, 'L', n, copy->Values1D(), n);
        posDef = info == 0;
    }
    if (hermitian && posDef) return mtHermPosDef;
    if (!IsCplx<T> && symmetric && posDef) return mtSymmPosDef;
    if (hermitian) return mtHermitian;
    if (symmetric) return mtSymmetric;
    return mtGeneral;
}

// Type of M without touching it; Form receives the detected triangle (or M's own TriangleForm).
TMtxType DetectType(const TMtx& M, bool TestPosDef, TTriangleForm& Form) {
    Form = M.TriangleForm;
    if (!M.Quadratic()) return mtGeneral;
    return M.Complex() ? DetectTyped<TCplx>(M, TestPosDef, Form) : DetectTyped<double>(M, TestPosDef, Form);
}

struct TOperand {
    TMtxType Type;
    TTriangleForm Form;
};

TOperand Resolve(const TMtx& M, TMtxType Type) {
    TOperand op{Type, M.TriangleForm};
    if (M.AutoMtxType) op.Type = DetectType(M, false, op.Form);
    return op;
}

// ------------------------------------------------------------------ products

inline CBLAS_UPLO Uplo(TTriangleForm Form) noexcept { return Form == tfUpper ? CblasUpper : CblasLower; }
inline CBLAS_DIAG UnitDiag(bool Unit) noexcept { return Unit ? CblasUnit : CblasNonUnit; }
inline CBLAS_TRANSPOSE Trans(TMtxOperation Op, bool Complex) noexcept {
    if (Op == opNone) return CblasNoTrans;
    return (Op == opHerm && Complex) ? CblasConjTrans : CblasTrans;
}

void MulInto(TMtx& Dst, const TMtx& A, const TMtx& B, TMtxType Type1, TMtxType Type2, TMtxOperation Op1,
             TMtxOperation Op2, TCplx Alpha, TCplx Beta) {
    const bool cplx = A.Complex();
    if (A.Length() == 0 || B.Length() == 0) {
        Dst.Size(0, 0, cplx);
        return;
    }
    const TOperand k1 = Resolve(A, Type1);
    const TOperand k2 = Resolve(B, Type2);

    auto symmetricType = [cplx](TMtxType t) {
        return cplx ? (t == mtHermPosDef || t == mtHermitian) : (t == mtSymmPosDef || t == mtSymmetric);
    };
    if (symmetricType(k1.Type) || symmetricType(k2.Type)) {
        const bool left = symmetricType(k1.Type);
        const TMtx& S = left ? A : B;
        const TMtx& G = left ? B : A;
        if (!S.Quadratic()) {
            if (left) ERaise(cplx ? "Mtx1.Hermitian and not Mtx1.Quadratic" : "Mtx1.Symmetric and not Mtx1.Quadratic");
            ERaise(cplx ? "Mtx2.Hermitian and not Mtx2.Quadratic" : "Mtx2.Symmetric and not Mtx2.Quadratic");
        }
        if (B.Rows() != A.Cols()) ERaise("Mtx1.Cols <> Mtx2.Rows");
        Dst.Size(A.Rows(), B.Cols(), cplx);
        const CBLAS_SIDE side = left ? CblasLeft : CblasRight;
        const CBLAS_UPLO uplo = Uplo(left ? k1.Form : k2.Form);
        if (cplx)
            cblas_zhemm(CblasRowMajor, side, uplo, Dst.Rows(), Dst.Cols(), &Alpha, S.CValues1D(), S.Cols(), G.CValues1D(),
                        G.Cols(), &Beta, Dst.CValues1D(), Dst.Cols());
        else
            cblas_dsymm(CblasRowMajor, side, uplo, Dst.Rows(), Dst.Cols(), Alpha.Re, S.Values1D(), S.Cols(), G.Values1D(),
                        G.Cols(), Beta.Re, Dst.Values1D(), Dst.Cols());
        return;
    }

    if (k1.Type == mtTriangle || k2.Type == mtTriangle) {
        const bool left = k1.Type == mtTriangle;
        const TMtx& T = left ? A : B;
        const TMtx& G = left ? B : A;
        if (!T.Quadratic()) ERaise(left ? "Mtx1.Triangle and not Mtx1.Quadratic" : "Mtx2.Triangle and not Mtx2.Quadratic");
        // A square triangular factor keeps the shape whatever its operation.
        if (B.Rows() != A.Cols()) ERaise("Mtx1.Cols <> Mtx2.Rows");
        Dst.Copy(G);
        const CBLAS_SIDE side = left ? CblasLeft : CblasRight;
        const CBLAS_UPLO uplo = Uplo(left ? k1.Form : k2.Form);
        const CBLAS_TRANSPOSE trans = Trans(left ? Op1 : Op2, cplx);
        if (cplx)
            cblas_ztrmm(CblasRowMajor, side, uplo, trans, UnitDiag(T.TriangleUnit), Dst.Rows(), Dst.Cols(), &Alpha,
                        T.CValues1D(), T.Cols(), Dst.CValues1D(), Dst.Cols());
        else
            cblas_dtrmm(CblasRowMajor, side, uplo, trans, UnitDiag(T.TriangleUnit), Dst.Rows(), Dst.Cols(), Alpha.Re,
                        T.Values1D(), T.Cols(), Dst.Values1D(), Dst.Cols());
        return;
    }

    const bool t1 = Op1 != opNone;
    const bool t2 = Op2 != opNone;
    if (!t1 && !t2 && B.Rows() != A.Cols()) ERaise("Mtx1.Cols <> Mtx2.Rows");
    if (t1 && !t2 && B.Rows() != A.Rows()) ERaise("Mtx1.Rows <> Mtx2.Rows");
    if (!t1 && t2 && B.Cols() != A.Cols()) ERaise("Mtx1.Cols <> Mtx2.Cols");
    if (t1 && t2 && B.Cols() != A.Rows()) ERaise("Mtx1.Rows <> Mtx2.Cols");
    const int m = t1 ? A.Cols() : A.Rows();
    const int n = t2 ? B.Rows() : B.Cols();
    const int k = t1 ? A.Rows() : A.Cols();
    Dst.Size(m, n, cplx);
    if (cplx)
        cblas_zgemm(CblasRowMajor, Trans(Op1, true), Trans(Op2, true), m, n, k, &Alpha, A.CValues1D(), A.Cols(),
                    B.CValues1D(), B.Cols(), &Beta, Dst.CValues1D(), n);
    else
        cblas_dgemm(CblasRowMajor, Trans(Op1, false), Trans(Op2, false), m, n, k, Alpha.Re, A.Values1D(), A.Cols(),
                    B.Values1D(), B.Cols(), Beta.Re, Dst.Values1D(), n);
}

// ------------------------------------------------------------------ factorization texts

std::string FactorText(TMtxType Type, lapack_int Info) {
    const std::string k = std::to_string(Info);
    switch (Type) {
    case mtSymmPosDef:
    case mtHermPosDef:
        return Info > 0 ? "Cholesky: leading minor of order " + k + "is not positive definite" : k + " parameter is invalid!";
    case mtSymmetric:
        return Info > 0 ? "Bunch Kauffman: singular at D(" + k + "," + k + ") = 0" : k + "parameter is invalid!";
    case mtHermitian:
        return Info > 0 ? "Factorization: U(" + k + "," + k + ") = 0 (singular)" : k + "parameter is invalid!";
    case mtTriangle:
        return Info > 0 ? "Triangle: U(" + k + "," + k + ") = 0 (singular)" : k + "parameter is invalid!";
    default:
        return Info > 0 ? "LU factorization: U(" + k + "," + k + ") = 0 (singular)" : k + "parameter is invalid!";
    }
}

// ------------------------------------------------------------------ LAPACK wrappers by element type
// Column-major, n x n, leading dimension n unless stated.

template <class T>
lapack_int Potrf(char uplo, lapack_int n, T* a) {
    if constexpr (IsCplx<T>)
        return LAPACKE_zpotrf_work(COL, uplo, n, Lz(a), n);
    else
        return LAPACKE_dpotrf_work(COL, uplo, n, a, n);
}

template <class T>
lapack_int Sytrf(char uplo, lapack_int n, T* a, lapack_int* ipiv, bool hermitian) {
    T query{};
    TVecTemp work;
    lapack_int info;
    if constexpr (IsCplx<T>) {
        auto f = hermitian ? LAPACKE_zhetrf_work : LAPACKE_zsytrf_work;
        info = f(COL, uplo, n, Lz(a), n, ipiv, Lz(&query), -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(32 * n, QueriedSize(query));
        return f(COL, uplo, n, Lz(a), n, ipiv, Lz(Workspace<T>(*work, lwork)), lwork);
    } else {
        (void)hermitian;
        info = LAPACKE_dsytrf_work(COL, uplo, n, a, n, ipiv, &query, -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(32 * n, QueriedSize(query));
        return LAPACKE_dsytrf_work(COL, uplo, n, a, n, ipiv, Workspace<T>(*work, lwork), lwork);
    }
}

template <class T>
lapack_int Getrf(lapack_int n, T* a, lapack_int* ipiv) {
    if constexpr (IsCplx<T>)
        return LAPACKE_zgetrf_work(COL, n, n, Lz(a), n, ipiv);
    else
        return LAPACKE_dgetrf_work(COL, n, n, a, n, ipiv);
}

// Inverts the n x n matrix M in place by type; Status and Message receive the outcome.
template <class T>
void InvertTyped(TMtx& M, TMtxType Type, int& Status, std::string& Message) {
    constexpr bool cplx = IsCplx<T>;
    const lapack_int n = M.Rows();
    T* a = Ptr<T>(M);
    // The row-major upper triangle is the column-major lower one.
    const char uplo = M.TriangleForm == tfUpper ? 'L' : 'U';
    std::vector<lapack_int> ipiv(static_cast<std::size_t>(n));
    TVecTemp work;
    lapack_int info = 0;

    switch (Type) {
    case mtSymmPosDef:
    case mtHermPosDef: {
        info = Potrf<T>(uplo, n, a);
        if (info != 0) break;
        if constexpr (cplx)
            info = LAPACKE_zpotri_work(COL, uplo, n, Lz(a), n);
        else
            info = LAPACKE_dpotri_work(COL, uplo, n, a, n);
        if (info != 0) {
            Status = info;
            Message = std::string(cplx ? "Cholesky: Erorr at inverse: " : "Erorr at inverse: ") + std::to_string(info);
            return;
        }
        MirrorTriangle<T>(a, n, M.TriangleForm, cplx);
        return;
    }
    case mtSymmetric: {
        info = Sytrf<T>(uplo, n, a, ipiv.data(), false);
        if (info != 0) break;
        if constexpr (cplx)
            info = LAPACKE_zsytri_work(COL, uplo, n, Lz(a), n, ipiv.data(), Lz(Workspace<T>(*work, 2 * n)));
        else
            info = LAPACKE_dsytri_work(COL, uplo, n, a, n, ipiv.data(), Workspace<T>(*work, 2 * n));
        if (info != 0) {
            Status = info;
            Message = std::string(cplx ? "Bunch-Kauffman: Erorr at inverse: " : "Bunch-Kauffman: Erorr at inverse:") +
                      std::to_string(info);
            return;
        }
        MirrorTriangle<T>(a, n, M.TriangleForm, false);
        return;
    }
    case mtHermitian: {
        if constexpr (!cplx) {
            return;  // a real matrix of this type is left as it is
        } else {
            info = Sytrf<T>(uplo, n, a, ipiv.data(), true);
            if (info != 0) break;
            info = LAPACKE_zhetri_work(COL, uplo, n, Lz(a), n, ipiv.data(), Lz(Workspace<T>(*work, 2 * n)));
            if (info != 0) {
                Status = info;
                Message = "Factorization: Erorr at inverse: " + std::to_string(info);
                return;
            }
            MirrorTriangle<T>(a, n, M.TriangleForm, true);
            return;
        }
    }
    case mtTriangle: {
        const char diag = M.TriangleUnit ? 'U' : 'N';
        if constexpr (cplx)
            info = LAPACKE_ztrtri_work(COL, uplo, diag, n, Lz(a), n);
        else
            info = LAPACKE_dtrtri_work(COL, uplo, diag, n, a, n);
        if (info != 0) {
            Status = info;
            Message = "Triangle: Erorr at inverse:" + std::to_string(info);
        }
        return;
    }
    default: {
        // LAPACK sees the true matrix, so pivots and the reported position are those of Self.
        TransposeSquareInPlace<T, false>(a, n);
        info = Getrf<T>(n, a, ipiv.data());
        if (info == 0) {
            T query{};
            lapack_int lwork = 32 * n;
            if constexpr (cplx) {
                if (LAPACKE_zgetri_work(COL, n, Lz(a), n, ipiv.data(), Lz(&query), -1) == 0)
                    lwork = std::max(lwork, QueriedSize(query));
                info = LAPACKE_zgetri_work(COL, n, Lz(a), n, ipiv.data(), Lz(Workspace<T>(*work, lwork)), lwork);
            } else {
                if (LAPACKE_dgetri_work(COL, n, a, n, ipiv.data(), &query, -1) == 0) lwork = std::max(lwork, QueriedSize(query));
                info = LAPACKE_dgetri_work(COL, n, a, n, ipiv.data(), Workspace<T>(*work, lwork), lwork);
            }
            TransposeSquareInPlace<T, false>(a, n);
            if (info != 0) {
                Status = info;
                Message = std::string(cplx ? "Factorization: Erorr at inverse: " : "LU factorization: Erorr at inverse: ") +
                          std::to_string(info);
            }
            return;
        }
        TransposeSquareInPlace<T, false>(a, n);  // leave the factors in Self's own orientation
        break;
    }
    }
    // Factorization failed.
    Status = info;
    Message = FactorText(Type, info);
}

}  // namespace

// ================================================================== matrix-vector product

TVec& TVec::TensorProd(const TMtx& Mtx, const TVec& Vec, TMtxType MtxType) {
    TFactorReset reset(Alpha, Beta);
    if (Vec.Length() != Mtx.Cols()) ERaise("Length <> Mtx.Cols");
    if (Vec.Complex() != Mtx.Complex()) ERaise("Complex <> Mtx.Complex");
    const bool cplx = Vec.Complex();
    if (Vec.Length() == 0 || Mtx.Length() == 0) return Size(0, cplx);

    const TOperand op = Resolve(Mtx, MtxType);
    const bool symmetric = cplx ? (op.Type == mtHermPosDef || op.Type == mtHermitian)
                                : (op.Type == mtSymmPosDef || op.Type == mtSymmetric);
    if (!cplx && (op.Type == mtHermPosDef || op.Type == mtHermitian)) ERaise("MtxType not supported");
    if ((symmetric || op.Type == mtTriangle) && !Mtx.Quadratic()) ERaise("Quadratic = False");

    const int rows = Mtx.Rows();
    const int cols = Mtx.Cols();
    if (op.Type == mtTriangle) {
        // In place on Self: a copy of Vec is multiplied by the triangle.
        Copy(Vec);
        if (cplx) {
            cblas_ztrmv(CblasRowMajor, Uplo(op.Form), CblasNoTrans, UnitDiag(Mtx.TriangleUnit), rows, Mtx.CValues1D(), cols,
                        CValues(), 1);
            if (!(Alpha.Re == 1 && Alpha.Im == 0)) cblas_zscal(rows, &Alpha, CValues(), 1);
        } else {
            cblas_dtrmv(CblasRowMajor, Uplo(op.Form), CblasNoTrans, UnitDiag(Mtx.TriangleUnit), rows, Mtx.Values1D(), cols,
                        Values(), 1);
            if (Alpha.Re != 1) cblas_dscal(rows, Alpha.Re, Values(), 1);
        }
        return *this;
    }

    // The other kernels read Vec while writing Self: never let them overlap.
    TVecTemp copy;
    const TVec* x = &Vec;
    if (&Vec == this) {
        copy->Copy(Vec);
        x = copy.get();
    }
    Size(rows, cplx);
    if (cplx) {
        if (symmetric)
            cblas_zhemv(CblasRowMajor, Uplo(op.Form), rows, &Alpha, Mtx.CValues1D(), cols, x->CValues(), 1, &Beta, CValues(), 1);
        else
            cblas_zgemv(CblasRowMajor, CblasNoTrans, rows, cols, &Alpha, Mtx.CValues1D(), cols, x->CValues(), 1, &Beta,
                        CValues(), 1);
    } else {
        if (symmetric)
            cblas_dsymv(CblasRowMajor, Uplo(op.Form), rows, Alpha.Re, Mtx.Values1D(), cols, x->Values(), 1, Beta.Re, Values(), 1);
        else
            cblas_dgemv(CblasRowMajor, CblasNoTrans, rows, cols, Alpha.Re, Mtx.Values1D(), cols, x->Values(), 1, Beta.Re,
                        Values(), 1);
    }
    return *this;
}

// ================================================================== matrix products

TMtx& TMtx::Mul(const TMtx& Mtx1, const TMtx& Mtx2, TMtxOperation Operation1, TMtxOperation Operation2) {
    return Mul(Mtx1, Mtx2, mtGeneral, mtGeneral, Operation1, Operation2);
}

TMtx& TMtx::Mul(const TMtx& Mtx1, const TMtx& Mtx2, TMtxType MtxType1, TMtxType MtxType2, TMtxOperation Operation1,
                TMtxOperation Operation2) {
    TFactorReset reset(Alpha, Beta);
    const bool aliased = &Mtx1 == this || &Mtx2 == this;
    if (ConditionCheck) {
        if (Mtx1.Complex() != Mtx2.Complex()) ERaise("Mtx1.Complex <> Mtx2.Complex");
        if (aliased) ERaise("(Self = Mtx1) or (Self = Mtx2)");
    }
    if (Mtx1.Complex() != Mtx2.Complex()) return *this;  // unchecked misuse: leave Self alone
    if (!aliased) {
        MulInto(*this, Mtx1, Mtx2, MtxType1, MtxType2, Operation1, Operation2, Alpha, Beta);
        return *this;
    }
    // Unchecked aliasing: compute aside so the kernels never read what they write.
    TMtxTemp result;
    result->Copy(*this);
    MulInto(*result, Mtx1, Mtx2, MtxType1, MtxType2, Operation1, Operation2, Alpha, Beta);
    return Copy(*result);
}

TMtx& TMtx::TensorProd(const TVec& Vec1, const TVec& Vec2, bool Accumulate, bool Conjugate) {
    TFactorReset reset(Alpha, Beta);
    if (!Accumulate) {
        const bool cplx = Vec1.Complex() || Vec2.Complex();
        const int rows = Vec1.Length();
        const int cols = Vec2.Length();
        Size(rows, cols, cplx);
        if (Length() == 0) return *this;
        if (!cplx) {
            for (int i = 0; i < rows; ++i) {
                const double vi = Vec1.Values()[i];
                double* row = Values(i);
                const double* v2 = Vec2.Values();
                for (int j = 0; j < cols; ++j) row[j] = vi * v2[j];
            }
            return *this;
        }
        auto element = [](const TVec& V, int i) { return V.Complex() ? V.CValues()[i] : TCplx{V.Values()[i], 0.0}; };
        for (int i = 0; i < rows; ++i) {
            const TCplx vi = element(Vec1, i);
            TCplx* row = CValues(i);
            for (int j = 0; j < cols; ++j) {
                const TCplx vj = element(Vec2, j);
                row[j] = vi * (Conjugate ? Cj(vj) : vj);
            }
        }
        return *this;
    }

    if (ConditionCheck) {
        if (Vec1.Complex() != Vec2.Complex()) ERaise("Vec1.Complex <> Vec2.Complex");
        if (Vec1.Length() != FRows) ERaise("Vec1.Length <> FRows");
        if (Vec2.Length() != FCols) ERaise("Vec1.Length <> FCols");
        if (Vec1.Complex() != FComplex) ERaise("Vec1.Complex <> Complex");
    }
    if (Vec1.Complex() != Vec2.Complex() || Vec1.Complex() != FComplex || Vec1.Length() != FRows || Vec2.Length() != FCols)
        return *this;  // unchecked misuse: leave Self alone
    if (Length() == 0) return *this;
    if (!FComplex) {
        cblas_dger(CblasRowMajor, FRows, FCols, Alpha.Re, Vec1.Values(), 1, Vec2.Values(), 1, Values1D(), FCols);
    } else if (!Conjugate) {
        cblas_zgeru(CblasRowMajor, FRows, FCols, &Alpha, Vec1.CValues(), 1, Vec2.CValues(), 1, CValues1D(), FCols);
    } else {
        // Column-major view of Self is Selfᵀ: Selfᵀ += Vec2·Vec1ᴴ, i.e. Self[i][j] += conj(Vec1[i])·Vec2[j].
        cblas_zgerc(CblasColMajor, FCols, FRows, &Alpha, Vec2.CValues(), 1, Vec1.CValues(), 1, CValues1D(), FCols);
    }
    return *this;
}

TMtx& TMtx::VanderMonde(int ACols, const TVec& Vec) {
    const int rows = Vec.Length();
    Size(rows, ACols, Vec.Complex());
    if (Length() == 0) return *this;
    for (int i = 0; i < rows; ++i) {
        if (FComplex) {
            TCplx* row = CValues(i);
            const TCplx x = Vec.CValues()[i];
            row[ACols - 1] = C_ONE;
            for (int j = ACols - 2; j >= 0; --j) row[j] = row[j + 1] * x;
        } else {
            double* row = Values(i);
            const double x = Vec.Values()[i];
            row[ACols - 1] = 1.0;
            for (int j = ACols - 2; j >= 0; --j) row[j] = row[j + 1] * x;
        }
    }
    return *this;
}

// ================================================================== transposition

TMtx& TMtx::Transp(const TMtx& Mtx) {
    if (&Mtx == this) ERaise("Mtx = Self");
    TransposeMtx<false>(Mtx, *this);
    return *this;
}

TMtx& TMtx::Transp() {
    TransposeSelf<false>(*this);
    return *this;
}

TMtx& TMtx::Adjung(const TMtx& X) {
    if (&X == this) ERaise("X = Self");
    TransposeMtx<true>(X, *this);
    return *this;
}

TMtx& TMtx::Adjung() {
    TransposeSelf<true>(*this);
    return *this;
}

// ================================================================== inverse and determinant

TMtx& TMtx::Inv(TMtxType MtxType) {
    FLastMessage.clear();
    if (Length() == 0) return *this;
    if (!Quadratic()) ERaise("Quadratic = False");
    if (AutoMtxType) MtxType = DetectMtxType(false);
    if (MtxType < mtSymmPosDef || MtxType > mtGeneral) ERaise("MtxType not supported");
    FStatus = 0;
    if (FComplex)
        InvertTyped<TCplx>(*this, MtxType, FStatus, FLastMessage);
    else
        InvertTyped<double>(*this, MtxType, FStatus, FLastMessage);
    return *this;
}

double TMtx::Determinant() {
    if (!Quadratic()) ERaise("Quadratic = False");
    if (FComplex) ERaise("Complex = True");
    const int n = FRows;
    double sign = 1.0;
    for (int i = 0; i < n - 1; ++i) {
        if (std::fabs(Values(i)[i]) < EPS) {
            int pivot = -1;
            for (int r = i + 1; r < n; ++r)
                if (std::fabs(Values(r)[i]) > EPS) {
                    pivot = r;
                    break;
                }
            if (pivot < 0) return 0.0;
            ExchangeRows(i, pivot);
            sign = -sign;
        }
        const double* pivotRow = Values(i);
        const double pivotValue = pivotRow[i];
        for (int j = i + 1; j < n; ++j) {
            double* row = Values(j);
            // Written as "not <= EPS" so that a NaN below the pivot is eliminated too and reaches
            // the result instead of being skipped.
            if (!(std::fabs(row[i]) <= EPS)) {
                const double factor = -row[i] / pivotValue;
                for (int c = 0; c < n; ++c) row[c] += factor * pivotRow[c];
            }
        }
    }
    double det = sign;
    for (int i = 0; i < n; ++i) det *= Values(i)[i];
    return det;
}

// ================================================================== least squares

namespace {

// Least squares for the column-major m x n matrix a (leading dimension m), one right-hand side.
template <class T>
lapack_int Gels(char trans, lapack_int m, lapack_int n, T* a, T* b, lapack_int ldb) {
    T query{};
    TVecTemp work;
    if constexpr (IsCplx<T>) {
        lapack_int info = LAPACKE_zgels_work(COL, trans, m, n, 1, Lz(a), m, Lz(b), ldb, Lz(&query), -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(1, QueriedSize(query));
        return LAPACKE_zgels_work(COL, trans, m, n, 1, Lz(a), m, Lz(b), ldb, Lz(Workspace<T>(*work, lwork)), lwork);
    } else {
        lapack_int info = LAPACKE_dgels_work(COL, trans, m, n, 1, a, m, b, ldb, &query, -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(1, QueriedSize(query));
        return LAPACKE_dgels_work(COL, trans, m, n, 1, a, m, b, ldb, Workspace<T>(*work, lwork), lwork);
    }
}

}  // namespace

namespace {

// Whether any double of Count from X is NaN or infinite. The least-squares and SVD routines of
// LAPACK scale their input by its norm: a non-finite element makes that scaling an illegal
// argument, which the library prints to standard error while reporting success, and the
// results come back as NaN with the sign bit set. Such input is answered before LAPACK instead.
bool AnyNonFinite(const double* X, std::size_t Count) noexcept { return !detail::AllFinite(X, Count); }

bool AnyNonFinite(const TMtx& M) noexcept { return AnyNonFinite(M.Values1D(), static_cast<std::size_t>(M.DoubleCount())); }

void FillNan(TMtx& M) noexcept {
    std::fill(M.Values1D(), M.Values1D() + M.DoubleCount(), NAN);
}

}  // namespace

TMtx& TMtx::LQRSolve(const TVec& B, TVec& X, TMtx* R, TMtxOperation Operation) {
    if (Length() == 0) return *this;
    if (Operation == opNone) {
        if (B.Length() != FRows) ERaise("fRows <> B.Length");
    } else if (B.Length() != FCols) {
        ERaise("fCols <> B.Length");
    }
    const int ldb = std::max(FRows, FCols);
    if (&X != &B) X.Copy(B);
    X.Resize(ldb, true);
    if (FComplex != B.Complex()) ERaise("fComplex <> B.Complex");
    const int unknowns = Operation == opNone ? FCols : FRows;
    if (AnyNonFinite(*this) || AnyNonFinite(B.Values(), static_cast<std::size_t>(B.DoubleCount()))) {
        // No least-squares solution to compute: the library's NaN (positive) for X and R.
        FStatus = 0;
        X.Size(unknowns, FComplex);
        std::fill(X.Values(), X.Values() + X.DoubleCount(), NAN);
        if (R != nullptr) {
            const int k = std::min(FRows, FCols);
            R->Size(k, k, FComplex);
            FillNan(*R);
        }
        return *this;
    }

    // LAPACK factorizes a transposed pool copy, i.e. the true matrix (Householder QR of a tall
    // column-major matrix runs about twice as fast as the LQ of its transpose). Complex LAPACK
    // knows 'N' and 'C' only: Selfᵀ·X = B is solved as conj(Self)ᴴ·X = B on a conjugated copy.
    const bool conj = FComplex && Operation == opTrans;
    const char trans = Operation == opNone ? 'N' : (FComplex ? 'C' : 'T');
    TMtxTemp a;
    if (conj)
        TransposeMtx<true>(*this, *a);
    else
        TransposeMtx<false>(*this, *a);
    if (FComplex)
        FStatus = Gels<TCplx>(trans, FRows, FCols, a->CValues1D(), X.CValues(), ldb);
    else
        FStatus = Gels<double>(trans, FRows, FCols, a->Values1D(), X.Values(), ldb);

    if (R != nullptr) {
        // On and above the diagonal of the factorized matrix; element (r, c) of the column-major
        // factor is element (c, r) of the copy's row-major view. A conjugated copy has conj(R).
        const int k = std::min(FRows, FCols);
        R->Size(k, k, FComplex);
        for (int r = 0; r < k; ++r)
            for (int c = 0; c < k; ++c) {
                if (FComplex)
                    R->CValues(r)[c] = c < r ? C_ZERO : (conj ? Cj(a->CValues(c)[r]) : a->CValues(c)[r]);
                else
                    R->Values(r)[c] = c < r ? 0.0 : a->Values(c)[r];
            }
    }
    // X holds the solution in its leading elements; the rest held residual information.
    if (unknowns < ldb) X.Resize(unknowns);
    return *this;
}

// ================================================================== singular value decomposition

TMtx& TMtx::SVD(TVec& S) {
    if (Length() == 0) return *this;
    FLastMessage.clear();
    FStatus = 0;
    const lapack_int k = std::min(FRows, FCols);
    // LAPACK gets the true matrix in a transposed pool copy.
    const lapack_int m = FRows;
    const lapack_int n = FCols;
    if (AnyNonFinite(*this)) {
        S.Size(k, false);
        S.SetVal(NAN);
        return *this;
    }
    TMtxTemp a;
    TransposeMtx<false>(*this, *a);
    TVecTemp e, tauq, taup, work;
    S.Size(k, false);
    double* d = S.Values();
    double* ev = Workspace<double>(*e, k);
    const std::int64_t lwork = 5 * static_cast<std::int64_t>(std::max(FRows, FCols));
    lapack_int info;
    if (FComplex)
        info = LAPACKE_zgebrd_work(COL, m, n, Lz(a->CValues1D()), m, d, ev, Lz(Workspace<TCplx>(*tauq, k)),
                                   Lz(Workspace<TCplx>(*taup, k)), Lz(Workspace<TCplx>(*work, lwork)), static_cast<lapack_int>(lwork));
    else
        info = LAPACKE_dgebrd_work(COL, m, n, a->Values1D(), m, d, ev, Workspace<double>(*tauq, k), Workspace<double>(*taup, k),
                                   Workspace<double>(*work, lwork), static_cast<lapack_int>(lwork));
    if (info != 0) {
        FStatus = info;
        FLastMessage = "Bidiagonal form error: " + std::to_string(info);
        return *this;
    }
    const char uplo = m >= n ? 'U' : 'L';
    double* rwork = Workspace<double>(*work, 4 * static_cast<std::int64_t>(k));
    if (FComplex)
        info = LAPACKE_zbdsqr_work(COL, uplo, k, 0, 0, 0, d, ev, nullptr, 1, nullptr, 1, nullptr, 1, rwork);
    else
        info = LAPACKE_dbdsqr_work(COL, uplo, k, 0, 0, 0, d, ev, nullptr, 1, nullptr, 1, nullptr, 1, rwork);
    FStatus = info;
    if (info > 0) FLastMessage = "SVD failed to converge!";
    return *this;
}

namespace {

template <class T>
lapack_int Gesvd(char jobu, char jobvt, lapack_int m, lapack_int n, T* a, double* s, T* u, lapack_int ldu, T* vt,
                 lapack_int ldvt) {
    T query{};
    TVecTemp work, rwork;
    if constexpr (IsCplx<T>) {
        double* rw = Workspace<double>(*rwork, 5 * static_cast<std::int64_t>(std::min(m, n)));
        lapack_int info = LAPACKE_zgesvd_work(COL, jobu, jobvt, m, n, Lz(a), m, s, Lz(u), ldu, Lz(vt), ldvt, Lz(&query), -1, rw);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(1, QueriedSize(query));
        return LAPACKE_zgesvd_work(COL, jobu, jobvt, m, n, Lz(a), m, s, Lz(u), ldu, Lz(vt), ldvt,
                                   Lz(Workspace<T>(*work, lwork)), lwork, rw);
    } else {
        lapack_int info = LAPACKE_dgesvd_work(COL, jobu, jobvt, m, n, a, m, s, u, ldu, vt, ldvt, &query, -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(1, QueriedSize(query));
        return LAPACKE_dgesvd_work(COL, jobu, jobvt, m, n, a, m, s, u, ldu, vt, ldvt, Workspace<T>(*work, lwork), lwork);
    }
}

// Divide and conquer (xGESDD): the same decomposition as xGESVD, several times faster once
// vectors are wanted (8x on 500 x 500). It computes both sides or none, so a side the caller
// did not ask for goes to a pool temporary.
template <class T>
lapack_int Gesdd(char jobz, lapack_int m, lapack_int n, T* a, double* s, T* u, lapack_int ldu, T* vt, lapack_int ldvt) {
    const std::int64_t mn = std::min(m, n);
    const std::int64_t mx = std::max(m, n);
    T query{};
    TVecTemp work, rwork;
    std::vector<lapack_int> iwork(static_cast<std::size_t>(8 * std::max<std::int64_t>(mn, 1)));
    if constexpr (IsCplx<T>) {
        double* rw = Workspace<double>(*rwork, std::max(5 * mn * mn + 5 * mn, 2 * mx * mn + 2 * mn * mn + mn));
        lapack_int info = LAPACKE_zgesdd_work(COL, jobz, m, n, Lz(a), m, s, Lz(u), ldu, Lz(vt), ldvt, Lz(&query), -1, rw,
                                              iwork.data());
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(1, QueriedSize(query));
        return LAPACKE_zgesdd_work(COL, jobz, m, n, Lz(a), m, s, Lz(u), ldu, Lz(vt), ldvt, Lz(Workspace<T>(*work, lwork)), lwork,
                                   rw, iwork.data());
    } else {
        lapack_int info = LAPACKE_dgesdd_work(COL, jobz, m, n, a, m, s, u, ldu, vt, ldvt, &query, -1, iwork.data());
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(1, QueriedSize(query));
        return LAPACKE_dgesdd_work(COL, jobz, m, n, a, m, s, u, ldu, vt, ldvt, Workspace<T>(*work, lwork), lwork, iwork.data());
    }
}

template <class T>
lapack_int SvdTyped(const TMtx& Self, TMtx* U, TVec& S, TMtx* V, bool MinSize) {
    const lapack_int m = Self.Rows();
    const lapack_int n = Self.Cols();
    const lapack_int k = std::min(m, n);
    // LAPACK gets the true matrix; its column-major U (m x ucols) is then the row-major U with the
    // left singular vectors as rows, and its Vᵀ (vrows x n) the row-major V with the right
    // singular vectors as columns.
    TMtxTemp a, scratch;
    TransposeMtx<false>(Self, *a);
    const char job = MinSize ? 'S' : 'A';
    const lapack_int ucols = MinSize ? k : m;
    const lapack_int vrows = MinSize ? k : n;
    if (AnyNonFinite(Self)) {
        // The shapes a decomposition would have, every value the library's NaN.
        S.Size(k, false);
        S.SetVal(NAN);
        if (U != nullptr) {
            U->Size(ucols, m, Self.Complex());
            FillNan(*U);
        }
        if (V != nullptr) {
            V->Size(n, vrows, Self.Complex());
            FillNan(*V);
        }
        return 0;
    }
    S.Size(k, false);
    if (U == nullptr && V == nullptr) {
        T dummy{};
        return Gesvd<T>('N', 'N', m, n, Ptr<T>(*a), S.Values(), &dummy, 1, &dummy, 1);
    }
    // A side the caller did not ask for goes to the scratch object.
    TMtx& u = U != nullptr ? *U : *scratch;
    TMtx& v = V != nullptr ? *V : *scratch;
    u.Size(ucols, m, Self.Complex());
    v.Size(n, vrows, Self.Complex());
    lapack_int info = Gesdd<T>(job, m, n, Ptr<T>(*a), S.Values(), Ptr<T>(u), m, Ptr<T>(v), vrows);
    if (info != 0) {
        // Divide and conquer failed to converge or refused a NaN: the QR iteration decides.
        TransposeMtx<false>(Self, *a);
        info = Gesvd<T>(job, job, m, n, Ptr<T>(*a), S.Values(), Ptr<T>(u), m, Ptr<T>(v), vrows);
    }
    return info;
}

}  // namespace

TMtx& TMtx::SVD(TMtx* U, TVec& S, TMtx* V, bool MinSize) {
    if (U == this) ERaise("U = Self");
    if (V == this) ERaise("V = Self");
    if (Length() == 0) return *this;
    FLastMessage.clear();
    FStatus = 0;
    if (U != nullptr && U == V) U = nullptr;  // one object cannot hold both: it receives V
    const lapack_int info = FComplex ? SvdTyped<TCplx>(*this, U, S, V, MinSize) : SvdTyped<double>(*this, U, S, V, MinSize);
    FStatus = info;
    if (info > 0) FLastMessage = "SVD failed to converge!";
    return *this;
}

// ================================================================== linear solve

namespace {

// Solves op(A)·x = b for square row-major A (Self) whose column-major memory view is M = Aᵀ.
// Each case maps op(A) onto M, Mᵀ or conj(M); conj(M)·x = b is solved as M·conj(x) = conj(b).
template <class T>
void SolveTyped(TMtx& Self, const TVec& B, TVec& X, TMtxType Type, TMtxOperation Op, int& Status, std::string& Message,
                std::vector<double>& RefineErrors, double& RCond) {
    constexpr bool cplx = IsCplx<T>;
    const lapack_int n = Self.Rows();
    const char uplo = Self.TriangleForm == tfUpper ? 'L' : 'U';
    const char diag = Self.TriangleUnit ? 'U' : 'N';
    // Real Hermitian types are symmetric.
    if (!cplx && Type == mtHermPosDef) Type = mtSymmPosDef;
    if (!cplx && Type == mtHermitian) Type = mtSymmetric;
    const bool hermitianKernel = cplx && (Type == mtSymmPosDef || Type == mtHermPosDef || Type == mtHermitian);

    // Transposition flag on M and whether the conjugation trick is needed.
    char trans = 'N';
    bool conj = false;
    if (Type == mtGeneral || Type == mtTriangle) {
        trans = Op == opNone ? 'T' : 'N';
        conj = cplx && Op == opHerm;
    } else if (hermitianKernel) {
        conj = Op != opTrans;  // M = conj(A), and Aᴴ = A
    } else {
        conj = cplx && Op == opHerm;  // M = A (symmetric)
    }

    if (&X != &B) X.Copy(B);
    T* x = Ptr<T>(X);
    auto conjugate = [n](T* v) {
        if constexpr (IsCplx<T>)
            for (lapack_int i = 0; i < n; ++i) v[i] = Cj(v[i]);
        else
            (void)v;
    };
    TVecTemp rhs;
    if (conj) conjugate(x);
    rhs->Copy(X);  // the right-hand side as solved, for refinement

    const T* a = Ptr<T>(static_cast<const TMtx&>(Self));
    TMtxTemp factor;
    std::vector<lapack_int> ipiv(static_cast<std::size_t>(n));
    T* af = nullptr;
    lapack_int info = 0;
    if (Type != mtTriangle) {
        factor->Copy(Self);
        af = Ptr<T>(*factor);
        if (Type == mtGeneral)
            info = Getrf<T>(n, af, ipiv.data());
        else if (Type == mtSymmPosDef || Type == mtHermPosDef)
            info = Potrf<T>(uplo, n, af);
        else
            info = Sytrf<T>(uplo, n, af, ipiv.data(), hermitianKernel);
    }
    if (info != 0) {
        Status = info;
        Message = FactorText(Type, info);
        X.SetVal(CNAN);
        return;
    }
    auto* az = reinterpret_cast<const lapack_complex_double*>(a);
    auto* afz = reinterpret_cast<lapack_complex_double*>(af);
    auto* xz = reinterpret_cast<lapack_complex_double*>(x);
    switch (Type) {
    case mtGeneral:
        if constexpr (cplx)
            info = LAPACKE_zgetrs_work(COL, trans, n, 1, afz, n, ipiv.data(), xz, n);
        else
            info = LAPACKE_dgetrs_work(COL, trans, n, 1, af, n, ipiv.data(), x, n);
        break;
    case mtSymmPosDef:
    case mtHermPosDef:
        if constexpr (cplx)
            info = LAPACKE_zpotrs_work(COL, uplo, n, 1, afz, n, xz, n);
        else
            info = LAPACKE_dpotrs_work(COL, uplo, n, 1, af, n, x, n);
        break;
    case mtTriangle:
        if constexpr (cplx)
            info = LAPACKE_ztrtrs_work(COL, uplo, trans, diag, n, 1, az, n, xz, n);
        else
            info = LAPACKE_dtrtrs_work(COL, uplo, trans, diag, n, 1, a, n, x, n);
        break;
    default:
        if constexpr (cplx)
            info = hermitianKernel ? LAPACKE_zhetrs_work(COL, uplo, n, 1, afz, n, ipiv.data(), xz, n)
                                   : LAPACKE_zsytrs_work(COL, uplo, n, 1, afz, n, ipiv.data(), xz, n);
        else
            info = LAPACKE_dsytrs_work(COL, uplo, n, 1, af, n, ipiv.data(), x, n);
        break;
    }
    Status = info;
    if (info != 0) {
        Message = FactorText(Type, info);
        X.SetVal(CNAN);
        return;
    }

    std::vector<lapack_int> iwork(static_cast<std::size_t>(n));
    if (Self.RefineSolution()) {
        double ferr = 0;
        double berr = 0;
        TVecTemp work, rwork;
        T* w = Workspace<T>(*work, 3 * static_cast<std::int64_t>(n));
        double* rw = Workspace<double>(*rwork, n);
        auto* wz = reinterpret_cast<lapack_complex_double*>(w);
        const T* b = Ptr<T>(static_cast<const TVec&>(*rhs));
        auto* bz = reinterpret_cast<const lapack_complex_double*>(b);
        lapack_int rinfo = 0;
        switch (Type) {
        case mtGeneral:
            if constexpr (cplx)
                rinfo = LAPACKE_zgerfs_work(COL, trans, n, 1, az, n, afz, n, ipiv.data(), bz, n, xz, n, &ferr, &berr, wz, rw);
            else
                rinfo = LAPACKE_dgerfs_work(COL, trans, n, 1, a, n, af, n, ipiv.data(), b, n, x, n, &ferr, &berr, w, iwork.data());
            break;
        case mtSymmPosDef:
        case mtHermPosDef:
            if constexpr (cplx)
                rinfo = LAPACKE_zporfs_work(COL, uplo, n, 1, az, n, afz, n, bz, n, xz, n, &ferr, &berr, wz, rw);
            else
                rinfo = LAPACKE_dporfs_work(COL, uplo, n, 1, a, n, af, n, b, n, x, n, &ferr, &berr, w, iwork.data());
            break;
        case mtTriangle:
            if constexpr (cplx)
                rinfo = LAPACKE_ztrrfs_work(COL, uplo, trans, diag, n, 1, az, n, bz, n, xz, n, &ferr, &berr, wz, rw);
            else
                rinfo = LAPACKE_dtrrfs_work(COL, uplo, trans, diag, n, 1, a, n, b, n, x, n, &ferr, &berr, w, iwork.data());
            break;
        default:
            if constexpr (cplx)
                rinfo = hermitianKernel
                            ? LAPACKE_zherfs_work(COL, uplo, n, 1, az, n, afz, n, ipiv.data(), bz, n, xz, n, &ferr, &berr, wz, rw)
                            : LAPACKE_zsyrfs_work(COL, uplo, n, 1, az, n, afz, n, ipiv.data(), bz, n, xz, n, &ferr, &berr, wz, rw);
            else
                rinfo = LAPACKE_dsyrfs_work(COL, uplo, n, 1, a, n, af, n, ipiv.data(), b, n, x, n, &ferr, &berr, w, iwork.data());
            break;
        }
        if (rinfo == 0) RefineErrors = {ferr, berr};
    }

    if (Self.ConditionNumber != cnNone) {
        // M = Aᵀ (or conj(A)): the 1-norm of A is the infinity norm of M and vice versa. The
        // symmetric kinds have equal norms.
        const char normM = Self.ConditionNumber == cnNorm1 ? 'I' : 'O';
        TVecTemp work, rwork;
        T* w = Workspace<T>(*work, 4 * static_cast<std::int64_t>(n));
        double* rw = Workspace<double>(*rwork, 2 * static_cast<std::int64_t>(n));
        auto* wz = reinterpret_cast<lapack_complex_double*>(w);
        double rcond = NAN;
        lapack_int cinfo = 0;
        switch (Type) {
        case mtGeneral: {
            if constexpr (cplx) {
                const double anorm = LAPACKE_zlange_work(COL, normM, n, n, az, n, rw);
                cinfo = LAPACKE_zgecon_work(COL, normM, n, afz, n, anorm, &rcond, wz, rw);
            } else {
                const double anorm = LAPACKE_dlange_work(COL, normM, n, n, a, n, w);
                cinfo = LAPACKE_dgecon_work(COL, normM, n, af, n, anorm, &rcond, w, iwork.data());
            }
            break;
        }
        case mtSymmPosDef:
        case mtHermPosDef: {
            if constexpr (cplx) {
                const double anorm = LAPACKE_zlanhe_work(COL, '1', uplo, n, az, n, rw);
                cinfo = LAPACKE_zpocon_work(COL, uplo, n, afz, n, anorm, &rcond, wz, rw);
            } else {
                const double anorm = LAPACKE_dlansy_work(COL, '1', uplo, n, a, n, w);
                cinfo = LAPACKE_dpocon_work(COL, uplo, n, af, n, anorm, &rcond, w, iwork.data());
            }
            break;
        }
        case mtTriangle:
            if constexpr (cplx)
                cinfo = LAPACKE_ztrcon_work(COL, normM, uplo, diag, n, az, n, &rcond, wz, rw);
            else
                cinfo = LAPACKE_dtrcon_work(COL, normM, uplo, diag, n, a, n, &rcond, w, iwork.data());
            break;
        default: {
            if constexpr (cplx) {
                if (hermitianKernel) {
                    const double anorm = LAPACKE_zlanhe_work(COL, '1', uplo, n, az, n, rw);
                    cinfo = LAPACKE_zhecon_work(COL, uplo, n, afz, n, ipiv.data(), anorm, &rcond, wz);
                } else {
                    const double anorm = LAPACKE_zlansy_work(COL, '1', uplo, n, az, n, rw);
                    cinfo = LAPACKE_zsycon_work(COL, uplo, n, afz, n, ipiv.data(), anorm, &rcond, wz);
                }
            } else {
                const double anorm = LAPACKE_dlansy_work(COL, '1', uplo, n, a, n, w);
                cinfo = LAPACKE_dsycon_work(COL, uplo, n, af, n, ipiv.data(), anorm, &rcond, w, iwork.data());
            }
            break;
        }
        }
        RCond = cinfo == 0 ? rcond : NAN;
    }
    if (conj) conjugate(x);
}

}  // namespace

TMtx& TMtx::LUSolve(const TVec& B, TVec& X, TMtxType MtxType, TMtxOperation Operation) {
    FLastMessage.clear();
    FStatus = 0;
    FRCondition = NAN;
    FRefinementErrors.clear();
    if (!Quadratic()) ERaise("Quadratic = False");
    if (B.Length() != FRows) ERaise("fRows <> B.Length");
    if (B.Complex() != FComplex) ERaise("fComplex <> B.Complex");
    if (AutoMtxType) MtxType = DetectMtxType(false);
    if (MtxType < mtSymmPosDef || MtxType > mtGeneral) ERaise("MtxType not supported");
    if (FRows == 0) {
        X.Size(0, FComplex);
        return *this;
    }
    if (FComplex)
        SolveTyped<TCplx>(*this, B, X, MtxType, Operation, FStatus, FLastMessage, FRefinementErrors, FRCondition);
    else
        SolveTyped<double>(*this, B, X, MtxType, Operation, FStatus, FLastMessage, FRefinementErrors, FRCondition);
    return *this;
}

// ================================================================== QR factorization

namespace {

template <class T>
lapack_int Geqrf(lapack_int m, lapack_int n, T* a, lapack_int* jpvt, T* tau) {
    T query{};
    TVecTemp work, rwork;
    if constexpr (IsCplx<T>) {
        if (jpvt != nullptr) {
            double* rw = Workspace<double>(*rwork, 2 * static_cast<std::int64_t>(n));
            lapack_int info = LAPACKE_zgeqp3_work(COL, m, n, Lz(a), m, jpvt, Lz(tau), Lz(&query), -1, rw);
            if (info != 0) return info;
            const lapack_int lwork = std::max<lapack_int>(n + 1, QueriedSize(query));
            return LAPACKE_zgeqp3_work(COL, m, n, Lz(a), m, jpvt, Lz(tau), Lz(Workspace<T>(*work, lwork)), lwork, rw);
        }
        lapack_int info = LAPACKE_zgeqrf_work(COL, m, n, Lz(a), m, Lz(tau), Lz(&query), -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(n, QueriedSize(query));
        return LAPACKE_zgeqrf_work(COL, m, n, Lz(a), m, Lz(tau), Lz(Workspace<T>(*work, lwork)), lwork);
    } else {
        if (jpvt != nullptr) {
            lapack_int info = LAPACKE_dgeqp3_work(COL, m, n, a, m, jpvt, tau, &query, -1);
            if (info != 0) return info;
            const lapack_int lwork = std::max<lapack_int>(3 * n + 1, QueriedSize(query));
            return LAPACKE_dgeqp3_work(COL, m, n, a, m, jpvt, tau, Workspace<T>(*work, lwork), lwork);
        }
        lapack_int info = LAPACKE_dgeqrf_work(COL, m, n, a, m, tau, &query, -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(n, QueriedSize(query));
        return LAPACKE_dgeqrf_work(COL, m, n, a, m, tau, Workspace<T>(*work, lwork), lwork);
    }
}

// Forms the m x qcols Q from k reflectors held column-major in q (leading dimension m).
template <class T>
lapack_int Orgqr(lapack_int m, lapack_int qcols, lapack_int k, T* q, const T* tau) {
    T query{};
    TVecTemp work;
    if constexpr (IsCplx<T>) {
        lapack_int info = LAPACKE_zungqr_work(COL, m, qcols, k, Lz(q), m, Lz(tau), Lz(&query), -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(qcols, QueriedSize(query));
        return LAPACKE_zungqr_work(COL, m, qcols, k, Lz(q), m, Lz(tau), Lz(Workspace<T>(*work, lwork)), lwork);
    } else {
        lapack_int info = LAPACKE_dorgqr_work(COL, m, qcols, k, q, m, tau, &query, -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(qcols, QueriedSize(query));
        return LAPACKE_dorgqr_work(COL, m, qcols, k, q, m, tau, Workspace<T>(*work, lwork), lwork);
    }
}

template <class T>
void QRTyped(const TMtx& Self, TMtx* Q, TMtx* R, TMtx* P, bool MinSize, int& Status) {
    const lapack_int m = Self.Rows();
    const lapack_int n = Self.Cols();
    const lapack_int k = std::min(m, n);
    // Row-major n x m transposed copy = column-major m x n true matrix.
    TMtxTemp a, q;
    TransposeMtx<false>(Self, *a);
    TVecTemp tau;
    T* t = Workspace<T>(*tau, k);
    std::vector<lapack_int> jpvt(P != nullptr ? static_cast<std::size_t>(n) : 0, 0);
    lapack_int info = Geqrf<T>(m, n, Ptr<T>(*a), P != nullptr ? jpvt.data() : nullptr, t);
    Status = info;
    if (info != 0) return;
    const T* fa = Ptr<T>(static_cast<const TMtx&>(*a));
    auto colMajor = [fa, m](lapack_int i, lapack_int j) { return fa[static_cast<std::size_t>(j) * m + i]; };

    if (Q != nullptr) {
        const lapack_int qcols = MinSize ? k : m;
        // Column-major m x qcols storage = row-major qcols x m; the reflectors are the first k columns.
        q->Size(qcols, m, Self.Complex());
        T* qa = Ptr<T>(*q);
        std::fill(qa, qa + static_cast<std::size_t>(qcols) * m, T{});
        std::memcpy(static_cast<void*>(qa), static_cast<const void*>(fa), sizeof(T) * static_cast<std::size_t>(k) * m);
        info = Orgqr<T>(m, qcols, k, qa, t);
        Status = info;
        if (info != 0) return;
        TransposeMtx<false>(*q, *Q);
    }
    if (R != nullptr) {
        const lapack_int rrows = MinSize ? k : m;
        R->Size(rrows, n, Self.Complex());
        T* r = Ptr<T>(*R);
        for (lapack_int i = 0; i < rrows; ++i)
            for (lapack_int j = 0; j < n; ++j) r[static_cast<std::size_t>(i) * n + j] = (j >= i && i < k) ? colMajor(i, j) : T{};
    }
    if (P != nullptr) {
        P->Size(n, n, false);
        P->SetZero();
        for (lapack_int j = 0; j < n; ++j) P->Values(jpvt[static_cast<std::size_t>(j)] - 1)[j] = 1.0;
    }
}

// c := op(Q)·c for the m x cols column-major c, Q from k reflectors column-major in a.
template <class T>
lapack_int Ormqr(bool adjoint, lapack_int m, lapack_int cols, lapack_int k, const T* a, const T* tau, T* c) {
    T query{};
    TVecTemp work;
    if constexpr (IsCplx<T>) {
        const char trans = adjoint ? 'C' : 'N';
        lapack_int info = LAPACKE_zunmqr_work(COL, 'L', trans, m, cols, k, Lz(a), m, Lz(tau), Lz(c), m, Lz(&query), -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(cols, QueriedSize(query));
        return LAPACKE_zunmqr_work(COL, 'L', trans, m, cols, k, Lz(a), m, Lz(tau), Lz(c), m,
                                   Lz(Workspace<T>(*work, lwork)), lwork);
    } else {
        const char trans = adjoint ? 'T' : 'N';
        lapack_int info = LAPACKE_dormqr_work(COL, 'L', trans, m, cols, k, a, m, tau, c, m, &query, -1);
        if (info != 0) return info;
        const lapack_int lwork = std::max<lapack_int>(cols, QueriedSize(query));
        return LAPACKE_dormqr_work(COL, 'L', trans, m, cols, k, a, m, tau, c, m, Workspace<T>(*work, lwork), lwork);
    }
}

template <class T>
void CompactQRTyped(const TMtx& Self, TMtx& QR, TVec& Tau, int& Status) {
    const lapack_int m = Self.Rows();
    const lapack_int n = Self.Cols();
    const lapack_int k = std::min(m, n);
    TMtxTemp a;
    TransposeMtx<false>(Self, *a);  // row-major n x m = column-major m x n
    TVecTemp tau;
    T* t = Workspace<T>(*tau, k);
    Status = Geqrf<T>(m, n, Ptr<T>(*a), nullptr, t);  // as LQR, so R is LQR's R
    if (Status != 0) return;
    TransposeMtx<false>(*a, QR);
    Tau.Size(k, Self.Complex());
    std::copy(t, t + k, Ptr<T>(Tau));
}

// c (column-major m x cols) := op(Q)·c, Q held in the row-major compact QR.
template <class T>
void ApplyCompactQ(const TMtx& QR, const TVec& Tau, bool adjoint, lapack_int cols, T* c) {
    const lapack_int m = QR.Rows();
    const lapack_int k = std::min(m, static_cast<lapack_int>(QR.Cols()));
    TMtxTemp a;
    TransposeMtx<false>(QR, *a);
    const lapack_int info = Ormqr<T>(adjoint, m, cols, k, Ptr<T>(static_cast<const TMtx&>(*a)), Ptr<T>(Tau), c);
    if (info != 0) ERaise("QRApplyQ: LAPACK info " + std::to_string(info));
}

// The same for a matrix or a vector c in either kind.
template <class TStore>
void ApplyCompactQ(const TMtx& QR, const TVec& Tau, bool adjoint, lapack_int cols, TStore& c) {
    if (QR.Complex())
        ApplyCompactQ<TCplx>(QR, Tau, adjoint, cols, Ptr<TCplx>(c));
    else
        ApplyCompactQ<double>(QR, Tau, adjoint, cols, Ptr<double>(c));
}

void CheckCompactQ(const TMtx& QR, const TVec& Tau) {
    if (Tau.Length() != std::min(QR.Rows(), QR.Cols())) ERaise("Tau.Length <> min(Rows, Cols)");
    if (Tau.Complex() != QR.Complex()) ERaise("fComplex <> Tau.Complex");
}

}  // namespace

TMtx& TMtx::LQR(TMtx* Q, TMtx* R, TMtx* P, bool MinSize) {
    if (Q != nullptr && Q == R) ERaise("Q = R");
    if (Q != nullptr && Q == P) ERaise("Q = P");
    if (R != nullptr && R == P) ERaise("R = P");
    FStatus = 0;
    if (Length() == 0) {
        if (Q != nullptr) Q->Size(FRows, MinSize ? 0 : FRows, FComplex);
        if (R != nullptr) R->Size(MinSize ? 0 : FRows, FCols, FComplex);
        if (P != nullptr) P->Eye(FCols, FCols, false);
        return *this;
    }
    // Self is read into a transposed copy first, so an output may be Self itself.
    if (FComplex)
        QRTyped<TCplx>(*this, Q, R, P, MinSize, FStatus);
    else
        QRTyped<double>(*this, Q, R, P, MinSize, FStatus);
    return *this;
}

TMtx& TMtx::LQRCompact(TMtx& QR, TVec& Tau) {
    FStatus = 0;
    if (Length() == 0) {
        QR.Size(FRows, FCols, FComplex);
        Tau.Size(0, FComplex);
        return *this;
    }
    // Self is read into a transposed copy first, so QR may be Self itself.
    if (FComplex)
        CompactQRTyped<TCplx>(*this, QR, Tau, FStatus);
    else
        CompactQRTyped<double>(*this, QR, Tau, FStatus);
    return *this;
}

const TMtx& TMtx::QRApplyQ(const TVec& Tau, TMtx& B, bool Adjoint) const {
    CheckCompactQ(*this, Tau);
    if (B.Rows() != FRows) ERaise("fRows <> B.Rows");
    if (B.Complex() != FComplex) ERaise("fComplex <> B.Complex");
    if (B.Length() == 0 || Tau.Length() == 0) return *this;
    TMtxTemp c;
    TransposeMtx<false>(B, *c);  // row-major cols x m = column-major m x cols
    ApplyCompactQ(*this, Tau, Adjoint, B.Cols(), *c);
    TransposeMtx<false>(*c, B);
    return *this;
}

const TMtx& TMtx::QRApplyQ(const TVec& Tau, TVec& B, bool Adjoint) const {
    CheckCompactQ(*this, Tau);
    if (B.Length() != FRows) ERaise("fRows <> B.Length");
    if (B.Complex() != FComplex) ERaise("fComplex <> B.Complex");
    if (B.Length() == 0 || Tau.Length() == 0) return *this;
    // Worked on a copy, so B is unchanged when the product fails.
    TVecTemp c;
    c->Copy(B);
    ApplyCompactQ(*this, Tau, Adjoint, 1, *c);
    B.Copy(*c);
    return *this;
}

// ================================================================== concatenation and type detection

TMtx& TMtx::ConcatVert(std::span<const TMtx* const> Src) {
    const TMtx* first = nullptr;
    int rows = 0;
    bool selfInSrc = false;
    for (const TMtx* m : Src) {
        if (m == nullptr) ERaise("Src[i] = nil");
        if (m == this) selfInSrc = true;
        if (m->Length() == 0) continue;
        if (first == nullptr) {
            first = m;
        } else {
            if (m->Cols() != first->Cols()) ERaise("Src[i].Cols <> Src[0].Cols");
            if (m->Complex() != first->Complex()) ERaise("Src[i].Complex <> Src[0].Complex");
        }
        rows += m->Rows();
    }
    if (first == nullptr) return Size(0, 0, Src.empty() ? FComplex : Src[0]->Complex());
    TMtxTemp aside;
    TMtx& dst = selfInSrc ? *aside : *this;
    dst.Size(rows, first->Cols(), first->Complex());
    std::size_t offset = 0;
    for (const TMtx* m : Src) {
        if (m->Length() == 0) continue;
        const auto doubles = static_cast<std::size_t>(m->DoubleCount());
        std::memcpy(dst.Values1D() + offset, m->Values1D(), doubles * sizeof(double));
        offset += doubles;
    }
    if (selfInSrc) Copy(*aside);
    return *this;
}

TMtxType TMtx::DetectMtxType(bool TestPosDef) {
    TTriangleForm form = TriangleForm;
    const TMtxType type = DetectType(*this, TestPosDef, form);
    TriangleForm = form;
    return type;
}

}  // namespace Tesmora

// Pellaro: real and complex vectors (TVec) and row-major matrices (TMtx), and the process-wide
// pool of temporaries.
//
// Storage: one aligned block per object holding the values; a complex object of n elements is
// the same memory as a real one of 2n doubles, so switching the kind reinterprets the block and
// never moves data. Each object keeps a generous minimum capacity (1024 doubles for a vector,
// 32 x 32 for a matrix) so the many small temporaries of the statistics code never reallocate.
//
// Arguments: sources are passed by reference (they can never be missing); an argument that may
// be left out is a pointer that may be null. Methods that change the object return it so calls
// chain. Checks raise through ERaise with fixed messages; those the object's ConditionCheck
// governs are skipped when it is false.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include <tesmora/Math387.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

class TVec;
class TMtx;
class TStrings;
class TStringGrid;

/// Which triangle of a matrix holds the data.
enum TTriangleForm { tfLower, tfUpper };
/// Whether and in which norm LUSolve estimates the reciprocal condition number.
enum TConditionNumber { cnNone, cnNorm1, cnNormInf };
/// Balancing of a matrix before its eigenvalues are computed.
enum TBalanceType { btNone, btScale, btPerm, btFull };
/// The generalized eigenproblem: A·z = λ·B·z, A·B·z = λ·z or B·A·z = λ·z.
enum TEigGenType { etAzBz, etABz, etBAz };
/// The structure of a matrix that the solvers and products may use.
enum TMtxType { mtSymmPosDef, mtSymmetric, mtHermPosDef, mtHermitian, mtTriangle, mtGeneral };
/// An operand as it is, transposed or conjugate-transposed.
enum TMtxOperation { opNone, opTrans, opHerm };

/// Sample formats of the binary vector and matrix files (the ordinal is the code stored in a file).
enum TPrecision { prDouble, prSingle, prInt32, prUInt32, prInt16, prUInt16, prInt8, prUInt8, prMuLaw, prALaw };

/// Unit-wide default of ConditionCheck for new objects.
///@{
inline constexpr bool DefaultConditionCheck = true;
inline constexpr int VecDefaultCapacity = 1024;  ///< in doubles
inline constexpr int MtxDefaultCapacity = 32;    ///< rows and columns
///@}
/// The most doubles one object holds: element and double counts, with the storage's spare
/// elements, stay inside int. A larger request fails as a refused allocation does (the library's
/// exception "Out of memory: N values", N the elements asked for), before the object changes.
inline constexpr int MaxDoubleCount = 2147483647 - 8;

namespace detail {
/// Per-vector random stream state. The generators live in the random-stream unit; the vector only
/// stores their state so that each vector carries independent streams.
struct TUniformStream {
    std::uint64_t State[4] = {0, 0, 0, 0};
    double Low = 0;
    double High = 1;
    bool Initialized = false;
};
struct TGaussStream {
    double Mean = 0;  ///< mean and standard deviation lead the Gaussian state
    double StdDev = 1;
    std::uint64_t State[4] = {0, 0, 0, 0};
    bool Initialized = false;
};
/// Aligned block of doubles; owns the memory.
struct TBlock {
    double* Data = nullptr;
    std::size_t Doubles = 0;  ///< allocated doubles
    /// Replaces the block by one of ADoubles doubles; a refused allocation raises "Out of memory:
    /// AValues values" and keeps the old block.
    ///@{
    void Allocate(std::size_t ADoubles, std::int64_t AValues);
    void Release() noexcept;
    ///@}
};
}  // namespace detail

// ================================================================== TVec

/// A real or complex vector of doubles: the container every routine takes and fills.
class TVec {
public:
    TVec();
    TVec(const TVec& Src);             ///< deep copy of values and properties (as Assign)
    TVec& operator=(const TVec& Src);  ///< as Assign
    ~TVec();

    // ---------------------------------------------------------------- state
    int Length() const noexcept { return FLength; }
    bool Complex() const noexcept { return FComplex; }
    int Capacity() const noexcept { return FCapacity; }
    int PoolIndex() const noexcept { return FPoolIndex; }
    /// Sets the length as Size does: when the capacity changes the vector moves to a fresh block
    /// and its values are not kept. Resize keeps them.
    ///@{
    TVec& SetLength(int Value);
    TVec& SetComplex(bool Value);
    ///@}

    bool ConditionCheck = DefaultConditionCheck;
    std::string Caption;
    TCplx Alpha = C_ONE;  ///< product factors; every product resets them to these defaults
    TCplx Beta = C_ZERO;

    /// Views of the same memory: Values() as doubles, CValues() as complex elements.
    ///@{
    double* Values() noexcept { return FBlock.Data; }
    const double* Values() const noexcept { return FBlock.Data; }
    TCplx* CValues() noexcept { return reinterpret_cast<TCplx*>(FBlock.Data); }
    const TCplx* CValues() const noexcept { return reinterpret_cast<const TCplx*>(FBlock.Data); }
    ///@}
    /// Number of doubles in use (2·Length when complex).
    ///@{
    int DoubleCount() const noexcept { return FComplex ? 2 * FLength : FLength; }
    std::span<double> RealSpan() noexcept { return {FBlock.Data, static_cast<std::size_t>(DoubleCount())}; }
    std::span<const double> RealSpan() const noexcept { return {FBlock.Data, static_cast<std::size_t>(DoubleCount())}; }
    std::span<TCplx> CplxSpan() noexcept { return {CValues(), static_cast<std::size_t>(FComplex ? FLength : 0)}; }
    std::span<const TCplx> CplxSpan() const noexcept { return {CValues(), static_cast<std::size_t>(FComplex ? FLength : 0)}; }
    ///@}

    /// Checked element read: "Indx > Length-1", "Indx < 0 ".
    ///@{
    double GetDefaultArray(int Indx) const;
    double operator[](int Indx) const { return GetDefaultArray(Indx); }
    ///@}

    // ---------------------------------------------------------------- sizing
    TVec& Size(int ALength, bool AComplex);
    TVec& Size(int ALength) { return Size(ALength, FComplex); }
    TVec& Size(const TVec& Vec);
    TVec& Resize(int ALength, bool ZeroIt = false);

    // ---------------------------------------------------------------- copying
    TVec& Copy(const TVec& Vec);
    TVec& Copy(const TVec& Vec, int VecIndex, int Index, int Len);
    TVec& Assign(const TVec& Vec);
    TVec& CopyMtx(const TMtx& Mtx);
    TVec& SetIt(bool AComplex, std::span<const double> A);
    TVec& SetIt(bool AComplex, std::initializer_list<double> A) { return SetIt(AComplex, std::span<const double>(A.begin(), A.size())); }
    TVec& SetValues(std::span<const double> A);
    TVec& SetValues(std::initializer_list<double> A) { return SetValues(std::span<const double>(A.begin(), A.size())); }
    /// Exchange with the array types.
    ///@{
    TVec& CopyFromArray(std::span<const double> A);
    TVec& CopyFromArray(std::span<const TCplx> A);
    void CopyToArray(TSampleArray& A) const;
    void CopyToArray(TCplxArray& A) const;
    ///@}

    // ---------------------------------------------------------------- filling
    TVec& SetVal(double Value);
    TVec& SetVal(const TCplx& Value);
    TVec& SetVal(double Value, int Index, int Len);
    TVec& SetZero();
    TVec& SetZero(int Index, int Len);

    // ---------------------------------------------------------------- rows, columns, diagonals
    TVec& GetRow(const TMtx& Mtx, int Row);
    TVec& GetCol(const TMtx& Mtx, int Col);
    TVec& GetCol(const TMtx& Mtx, int Row, int Col, int Len);
    TVec& Diag(const TMtx& Mtx, int K);

    // ---------------------------------------------------------------- reductions
    /// A NaN element makes every reduction NaN (Sum, Mean, StdDev, Min, Max; Range of the
    /// statistics library alike),
    /// wherever it stands and whether the work is shared among threads or not.
    ///@{
    double Sum() const;
    double Mean() const;
    double StdDev(double AMean) const;
    double StdDev(const TCplx& AMean) const;
    ///@}
    /// Smallest element of a real vector.
    /// Returns NaN when the vector is empty or any element is NaN.
    /// Raises "Complex = True" for a complex vector.
    double Min() const;
    /// Largest element of a real vector.
    /// Returns NaN when the vector is empty or any element is NaN.
    /// Raises "Complex = True" for a complex vector.
    /// Max and Product: a NaN element makes the result NaN; SortAscend orders NaN after every
    /// number, +INF included.
    ///@{
    double Max() const;
    void Product(double& Result) const;
    TVec& SortAscend();
    TVec& SortAscend(TVec& IndexVec);
    ///@}

    // ---------------------------------------------------------------- elementwise operations and reductions
    // (VecArith.cpp)
    // In-place members work on Self; producing members (with sources) first give Self the kind
    // and length of their first source. An empty Self, or an empty first source, leaves Self as
    // it is. Complex data are processed as twice as many doubles wherever real and imaginary
    // parts are treated alike.

    /// Self += (FactorRe + i·FactorIm)·Vec. With factor (1, 0) real and complex operands mix (the
    /// real one counts as complex with zero imaginary parts; a real Self becomes complex).
    /// A NaN element propagates to its own result element.
    ///@{
    TVec& Add(const TVec& Vec, double FactorRe = 1, double FactorIm = 0);
    TVec& Sub(const TVec& Vec);  ///< mixed kinds as Add
    TVec& Mul(const TVec& Vec);  ///< elementwise; a real operand scales both parts of complex data
    TVec& Add(const TVec& Vec1, const TVec& Vec2);
    TVec& Sub(const TVec& Vec1, const TVec& Vec2);
    TVec& Mul(const TVec& Vec1, const TVec& Vec2);
    ///@}
    /// Ranges: Self[Index + k] := Vec1[Vec1Index + k] ± Vec2[Vec2Index + k], k < Len; no resize.
    /// A NaN element propagates to its own result element.
    ///@{
    TVec& Add(const TVec& Vec1, const TVec& Vec2, int Vec1Index, int Vec2Index, int Index, int Len);
    TVec& Sub(const TVec& Vec1, const TVec& Vec2, int Vec1Index, int Vec2Index, int Index, int Len);
    TVec& DivideVec(const TVec& Num, const TVec& Den);  ///< Self := Num / Den
    TVec& DivideVec(const TVec& Vec);                   ///< Self := Self / Vec
    ///@}
    /// Self := Self / Vec, the reciprocal of Vec taken with the threshold rule of Inv (Vec, T).
    /// A NaN element propagates to its own result element.
    TVec& Divide(const TVec& Vec, double Threshold);
    /// Reciprocal with threshold: elements below the threshold give a result bounded by its
    /// reciprocal (detail/Kernels.h states the rule). The in-place form applies the threshold of
    /// a complex vector to |z|^2, the two-operand form to |z|.
    /// A NaN element (or a NaN Factor, Value, Exponent) propagates to its own result element.
    ///@{
    TVec& Inv(double Threshold);
    TVec& Inv(const TVec& Vec, double Threshold);
    TVec& Scale(double Factor);
    TVec& Scale(const TCplx& Factor);
    TVec& Scale(double Factor, int Index, int Len);
    TVec& Offset(double Value);
    TVec& Offset(const TCplx& Value);
    TVec& Sign();
    TVec& Sqr();
    TVec& Sqr(const TVec& Vec);
    TVec& Sqrt();
    TVec& Ln();
    TVec& Ln(const TVec& Vec);
    TVec& Exp();
    TVec& Exp(int Index, int Len);
    TVec& Power(double Exponent);  ///< Exp(Exponent·Ln(Self)): negative reals give NAN
    TVec& IntPower(int n);
    TVec& Trunc();  ///< toward zero
    TVec& Trunc(const TVec& Vec);
    TVec& Abs(const TVec& Vec);  ///< Self real
    TVec& Mag(const TVec& Vec);  ///< Self real, Vec complex
    TVec& Conj(const TVec& Vec);
    TVec& Reverse();
    TVec& Normalize(const TVec& Vec, double SubOffset, double DivFactor);  ///< (Vec − SubOffset)/DivFactor
    TVec& Normalize(const TVec& Vec, const TCplx& SubOffset, double DivFactor);
    ///@}
    /// Self[Index + k] := Vec[VecIndex + k + 1] − Vec[VecIndex + k], k = 0 … Len − 2; no resize.
    /// A NaN element propagates to the differences it enters; a NaN Offset or Step to every element.
    ///@{
    TVec& Difference(const TVec& Vec, int VecIndex, int Index, int Len);
    TVec& Ramp(double Offset, double Step);  ///< Self[i] := Offset + Step·i
    TVec& RealToCplx(const TVec& ReVec, const TVec& ImVec);
    ///@}
    /// Imaginary parts zero (Zeros) or equal to the real parts.
    /// A NaN real part stays NaN in both parts it fills.
    TVec& ExtendToComplex(bool Zeros);
    /// Magnitudes and phases of the complex Self into two real vectors.
    /// A NaN in either part gives NaN magnitude and phase.
    void CartToPolar(TVec& AmpltVec, TVec& PhaseVec) const;
    /// Self := r[k] = Σ Vec[i+k]·conj(Vec[i]), k < Lags (unscaled autocorrelation).
    /// A NaN element propagates to every lag it enters.
    TVec& AutoCorrNormal(const TVec& Vec, int Lags);
    /// Drawing envelope: about Count points from Src as block maxima and minima (YOnly), or by
    /// abscissa intervals of X, whose new abscissae go to NX.
    TVec& PixelDownSample(int Count, const TVec& Src, const TVec* X, TVec* NX, bool YOnly);

    /// A NaN element propagates to the product.
    double DotProd(const TVec& Vec) const;  ///< real, over the shorter length
    /// A NaN element propagates to the product.
    void DotProd(const TVec& Vec, TCplx& Result, bool Conjugate) const;  ///< Σ (conj) Self[i]·Vec[i]
    /// A NaN element propagates to the norm.
    double NormL2() const;
    /// A NaN element propagates to the norm.
    double NormL2(const TVec& Vec, bool Relative) const;  ///< ‖Self − Vec‖ (/ ‖Vec‖)
    /// A NaN element propagates to the mean.
    void Mean(TCplx& Result) const;
    /// A NaN element in the range propagates to the mean.
    void Mean(TCplx& Result, int Index, int Len) const;
    /// A NaN element propagates to the sum.
    void Sum(TCplx& Result) const;
    /// Element of largest / smallest magnitude among Len elements from Index (ties broken by
    /// CplxGreater / CplxLess); returns its position.
    /// The first element with a NaN part is the result, wherever it stands.
    ///@{
    int Max(TCplx& AMax, int Index, int Len) const;
    int Min(TCplx& AMin, int Index, int Len) const;
    ///@}

    // ---------------------------------------------------------------- matrix-vector products (LinAlg.cpp)
    /// Self := Mtx · Vec (length Mtx.Rows, Vec's kind), the kernel chosen by MtxType (detected when
    /// Mtx.AutoMtxType). "Length <> Mtx.Cols", "Complex <> Mtx.Complex". Uses and resets Alpha/Beta.
    /// A NaN in Mtx or Vec propagates to the result elements it enters.
    TVec& TensorProd(const TMtx& Mtx, const TVec& Vec, TMtxType MtxType = mtGeneral);

    // ---------------------------------------------------------------- persistence (Persistence.cpp)
    /// Binary record: a 44-byte header of singles, then Length + 2 values (complex: Length + 1
    /// pairs) in the sample format, nothing for an empty vector. Rounding selects how integer
    /// formats round: 0 nearest (halves away from zero), 1 toward zero, 2 up, 3 down; values
    /// saturate at the format's range. Loading checks the header and that the whole data block is
    /// present before anything changes; a failure raises and leaves the vector as it was.
    ///@{
    void SaveToStream(std::ostream& Stream, TPrecision Precision = prDouble, int Rounding = 0) const;
    TVec& LoadFromStream(std::istream& Stream);
    void SaveToFile(const std::string& FileName, bool Append = false) const;
    TVec& LoadFromFile(const std::string& FileName);
    ///@}
    /// Grid exchange, one element per row (Vertical) or per column; complex elements take two
    /// cells. The grid grows when the values need more cells than it has.
    ///@{
    void ValuesToGrid(TStringGrid& Grid, int DstRow, int DstCol, const std::string& Format, bool Headers,
                      bool Vertical = true) const;
    TVec& GridToValues(const TStringGrid& Grid, int SrcRow, int SrcCol, bool Headers, bool Vertical = true);
    ///@}

    // ---------------------------------------------------------------- random streams (Random.cpp)
    /// Each vector owns a uniform and a Gaussian stream. A fill with bounds or parameters reseeds
    /// the stream when it is uninitialized or they differ from the stream's; the forms without
    /// arguments continue the stream (first use: [0, 1) resp. mean 0, deviation 1). Complex
    /// vectors get both parts. An empty vector is left alone. ResetRand makes the next fill reseed.
    ///@{
    TVec& RandUniform(double Low, double High);
    TVec& RandUniform();
    TVec& RandGauss(double AMean, double AStdDev);
    TVec& RandGauss();
    TVec& ResetRand();
    ///@}

private:
    friend class TMtx;
    friend struct TPoolAccess;
    void ResetForPool();
    void ReallocExact(int ACapacityElements, bool AComplex, int ALength);

    detail::TBlock FBlock;
    int FLength = 0;
    bool FComplex = false;
    int FCapacity = 0;  ///< in elements of the current kind
    int FPoolIndex = -1;
    detail::TUniformStream FUniform;
    detail::TGaussStream FGauss;
};

// ================================================================== TMtx

/// A real or complex row-major matrix: the container of the linear algebra and statistics routines.
class TMtx {
public:
    TMtx();
    TMtx(const TMtx& Src);
    TMtx& operator=(const TMtx& Src);
    ~TMtx();

    // ---------------------------------------------------------------- state
    int Rows() const noexcept { return FRows; }
    int Cols() const noexcept { return FCols; }
    bool Complex() const noexcept { return FComplex; }
    bool Quadratic() const noexcept { return FRows == FCols; }
    bool PowerOfTwo() const noexcept { return FPowerOfTwo; }
    int ActualRows() const noexcept { return FActualRows; }
    int ActualCols() const noexcept { return FActualCols; }
    int Length() const noexcept { return FRows * FCols; }
    int PoolIndex() const noexcept { return FPoolIndex; }
    TMtx& SetRows(int Value);
    TMtx& SetCols(int Value);
    TMtx& SetComplex(bool Value);

    bool ConditionCheck = DefaultConditionCheck;
    std::string Caption;
    bool AutoMtxType = false;
    TTriangleForm TriangleForm = tfUpper;
    bool TriangleUnit = false;
    TConditionNumber ConditionNumber = cnNone;
    TBalanceType Balance = btFull;
    TEigGenType EigGenType = etAzBz;
    int SubDiag = 0;
    int SuperDiag = 0;
    TCplx Alpha = C_ONE;
    TCplx Beta = C_ZERO;

    bool RefineSolution() const noexcept { return FRefineSolution; }
    TMtx& SetRefineSolution(bool Value);
    /// Status (LAPACK INFO) and message text of the last factorization, solve or decomposition.
    ///@{
    int Status() const noexcept { return FStatus; }
    const std::string& LastMessage() const noexcept { return FLastMessage; }
    ///@}
    /// Forward and backward error estimates of the last refined solve.
    const std::vector<double>& RefinementErrors() const noexcept { return FRefinementErrors; }

    /// Views: flat, and by row (row r starts at r·Cols, the current Cols being the pitch).
    ///@{
    double* Values1D() noexcept { return FBlock.Data; }
    const double* Values1D() const noexcept { return FBlock.Data; }
    TCplx* CValues1D() noexcept { return reinterpret_cast<TCplx*>(FBlock.Data); }
    const TCplx* CValues1D() const noexcept { return reinterpret_cast<const TCplx*>(FBlock.Data); }
    double* Values(int Row) noexcept { return FBlock.Data + static_cast<std::ptrdiff_t>(Row) * FCols; }
    const double* Values(int Row) const noexcept { return FBlock.Data + static_cast<std::ptrdiff_t>(Row) * FCols; }
    TCplx* CValues(int Row) noexcept { return CValues1D() + static_cast<std::ptrdiff_t>(Row) * FCols; }
    const TCplx* CValues(int Row) const noexcept { return CValues1D() + static_cast<std::ptrdiff_t>(Row) * FCols; }
    int DoubleCount() const noexcept { return (FComplex ? 2 : 1) * FRows * FCols; }
    ///@}

    // ---------------------------------------------------------------- sizing
    TMtx& Size(int ARows, int ACols, bool AComplex);
    TMtx& Size(int ARows, int ACols) { return Size(ARows, ACols, FComplex); }
    TMtx& Size(const TMtx& Mtx);
    TMtx& Resize(int ARows, int ACols);

    // ---------------------------------------------------------------- copying
    TMtx& Copy(const TMtx& Mtx);
    TMtx& Copy(const TMtx& Mtx, int MtxRow, int MtxCol, int Row, int Col, int NrRows, int NrCols, bool Transp = false);
    TMtx& Assign(const TMtx& Mtx);
    TMtx& SetIt(int ARows, int ACols, bool AComplex, std::span<const double> A);
    TMtx& SetIt(int ARows, int ACols, bool AComplex, std::initializer_list<double> A) {
        return SetIt(ARows, ACols, AComplex, std::span<const double>(A.begin(), A.size()));
    }
    TMtx& ReshapeFromVec(const TVec& Vec, int NrRows);
    TMtx& CopyFromArray(const T2DSampleArray& A);
    TMtx& CopyFromArray(const T2DCplxArray& A);
    void CopyToArray(T2DSampleArray& A) const;
    void CopyToArray(T2DCplxArray& A) const;

    // ---------------------------------------------------------------- filling and access
    TMtx& SetVal(double Value);
    TMtx& SetVal(const TCplx& Value);
    TMtx& SetZero();
    TMtx& Eye(int ARows, int ACols, bool AComplex);
    TMtx& SetRow(const TVec& Vec, int Row);
    TMtx& SetCol(const TVec& Vec, int Col);
    TMtx& ExchangeRows(int i, int j);
    TMtx& RealPart(const TMtx& Mtx);
    TMtx& ImagPart(const TMtx& Mtx);
    TMtx& Mag(const TMtx& Mtx);

    // ---------------------------------------------------------------- elementwise operations and reductions
    /// (MtxArith.cpp)
    /// Element counts are Rows·Cols; complex data are processed as doubles wherever real and
    /// imaginary parts are treated alike.
    /// A NaN element propagates to its own result element, and to the sums and means it enters.
    ///@{
    TMtx& Add(const TMtx& Mtx, double FactorRe = 1, double FactorIm = 0);  ///< Self += Factor·Mtx
    TMtx& Sub(const TMtx& Mtx);
    TMtx& Sub(const TMtx& Mtx1, const TMtx& Mtx2);
    TMtx& MulElem(const TMtx& Mtx);
    TMtx& Scale(double Factor);
    TMtx& Scale(const TCplx& Factor);
    TMtx& Sign();
    TMtx& Offset(double Value);
    TMtx& SqrElem(const TMtx& Mtx);
    TMtx& SqrtElem();
    TMtx& Ln();
    TMtx& InvElem(double Threshold);  ///< reciprocal with threshold, as TVec::Inv (Threshold)
    double Sum() const;
    void SumCols(TVec& Vec) const;   ///< Vec (length Cols) := column sums
    void SumRows(TVec& Vec) const;   ///< Vec (length Rows) := row sums
    void MeanCols(TVec& Vec) const;
    void MeanRows(TVec& Vec) const;
    ///@}

    // ---------------------------------------------------------------- linear algebra (LinAlg.cpp)
    /// Products: Self := op1(Mtx1) · op2(Mtx2). Self must be neither operand. Both use and reset
    /// Alpha/Beta. The typed form routes symmetric/Hermitian and triangular operands to their kernels.
    /// A NaN element propagates to the result elements it enters.
    ///@{
    TMtx& Mul(const TMtx& Mtx1, const TMtx& Mtx2, TMtxOperation Operation1 = opNone, TMtxOperation Operation2 = opNone);
    TMtx& Mul(const TMtx& Mtx1, const TMtx& Mtx2, TMtxType MtxType1, TMtxType MtxType2,
              TMtxOperation Operation1 = opNone, TMtxOperation Operation2 = opNone);
    ///@}
    /// Outer product Vec1 ⊗ Vec2 (Conjugate: conj(Vec2[j])); with Accumulate, Self += Vec1 ⊗ Vec2
    /// by a rank-1 update (Conjugate: conj(Vec1[i])).
    /// A NaN element propagates to its row and column of the result.
    TMtx& TensorProd(const TVec& Vec1, const TVec& Vec2, bool Accumulate = false, bool Conjugate = false);
    /// Self[i][j] = Vec[i]^(ACols-1-j).
    /// A NaN element propagates to its own result element.
    ///@{
    TMtx& VanderMonde(int ACols, const TVec& Vec);
    TMtx& Transp(const TMtx& Mtx);
    TMtx& Transp();
    TMtx& Adjung(const TMtx& X);
    TMtx& Adjung();
    ///@}
    /// Replaces Self by its inverse. A failed factorization is not raised: Status() and
    /// LastMessage() tell, and Self is left partly factorized.
    /// A NaN element propagates: the inverse is NaN (Status() may still be 0).
    TMtx& Inv(TMtxType MtxType = mtGeneral);
    /// Real square matrices; overwrites Self's rows by the elimination.
    /// A NaN element gives a NaN determinant.
    double Determinant();
    /// Least-squares solution of op(Self)·X ≈ B; R (optional) receives the triangular factor.
    /// A NaN or infinity in Self or B gives the library's NaN for the whole solution (and R), without calling LAPACK.
    TMtx& LQRSolve(const TVec& B, TVec& X, TMtx* R = nullptr, TMtxOperation Operation = opNone);
    /// Singular values only, decreasing.
    /// A NaN or infinity in Self gives the library's NaN for every singular value, without calling LAPACK.
    TMtx& SVD(TVec& S);
    /// Self = Uᵀ·diag(S)·Vᵀ: rows of U are the left, columns of V the right singular vectors.
    /// U or V may be null. MinSize: U is min × Rows and V is Cols × min; else Rows × Rows, Cols × Cols.
    /// A NaN or infinity in Self gives the library's NaN for every singular value and vector (U and V sized as usual).
    TMtx& SVD(TMtx* U, TVec& S, TMtx* V, bool MinSize = true);
    /// Solves op(Self)·X = B for square Self with the factorization that suits MtxType. With
    /// RefineSolution the solution is refined and RefinementErrors() holds {forward, backward}
    /// error bounds; with ConditionNumber the reciprocal condition number goes to RCondition().
    /// A NaN in Self or B gives a NaN solution.
    TMtx& LUSolve(const TVec& B, TVec& X, TMtxType MtxType = mtGeneral, TMtxOperation Operation = opNone);
    /// QR factorization: Self·P = Q·R with column pivoting when P is given (P a real permutation
    /// matrix), Self = Q·R otherwise. Q and R may be null.
    /// MinSize: Q is Rows × k and R is k × Cols (k = min(Rows, Cols)); else Q is Rows × Rows, R Rows × Cols.
    /// A NaN element propagates to the factors from its column on.
    TMtx& LQR(TMtx* Q, TMtx* R, TMtx* P, bool MinSize = true);
    /// Householder QR of Self with Q kept implicit, as k = min(Rows, Cols) reflectors
    /// H(i) = I − Tau[i]·v·vᴴ with Q = H(0)·H(1)…H(k−1); costs about half of LQR with Q formed.
    /// QR: receives Rows × Cols: R on and above the diagonal, below it the reflector vectors
    ///        v (their leading 1 implied); may be Self.
    /// Tau: receives the k reflector scalars.
    /// Status() is the factorization's status (0 on success). R is the one LQR gives (unpivoted).
    /// A NaN element propagates to the factor from its column on.
    TMtx& LQRCompact(TMtx& QR, TVec& Tau);
    /// B := Q·B, or Qᴴ·B with Adjoint, for the Q of a compact QR held in Self (as LQRCompact
    /// leaves it, Tau its reflector scalars); B has Rows rows, like the factored matrix.
    /// Raises "Tau.Length <> min(Rows, Cols)", "fComplex <> Tau.Complex", "fRows <> B.Rows"
    /// ("fRows <> B.Length" for a vector) or "fComplex <> B.Complex", B unchanged. Q is orthogonal
    /// (unitary) to rounding: ‖Qᴴ·Q − I‖ ≈ 1e-15.
    /// A NaN in the factor, Tau or B propagates to the elements of B it reaches.
    const TMtx& QRApplyQ(const TVec& Tau, TMtx& B, bool Adjoint = false) const;
    /// The vector form of QRApplyQ(Tau, B, Adjoint): B := Q·B, or Qᴴ·B.
    /// A NaN propagates as in the matrix form.
    const TMtx& QRApplyQ(const TVec& Tau, TVec& B, bool Adjoint = false) const;
    /// Self := the matrices of Src stacked vertically (equal column counts and kinds; empty ones skipped).
    /// NaN elements are copied as they are.
    ///@{
    TMtx& ConcatVert(std::span<const TMtx* const> Src);
    TMtx& ConcatVert(std::initializer_list<const TMtx*> Src) { return ConcatVert(std::span<const TMtx* const>(Src.begin(), Src.size())); }
    ///@}
    /// Symmetric/Hermitian/triangular/general, exact comparisons; sets TriangleForm for a triangle.
    /// A NaN element compares unequal (to itself, too), so the matrix counts as general.
    TMtxType DetectMtxType(bool TestPosDef = false);
    /// Reciprocal condition number estimated by the last LUSolve (NAN when ConditionNumber = cnNone).
    double RCondition() const noexcept { return FRCondition; }

private:
    double FRCondition = NAN;

public:

    // ---------------------------------------------------------------- persistence (Persistence.cpp)
    /// Binary record: a 104-byte header of 26 singles, then Rows·Cols values row by row in the
    /// sample format. Loading checks as TVec does and leaves the matrix unchanged on failure.
    ///@{
    void SaveToStream(std::ostream& Stream, TPrecision Precision = prDouble, int Rounding = 0) const;
    TMtx& LoadFromStream(std::istream& Stream);
    void SaveToFile(const std::string& FileName, bool Append = false) const;
    TMtx& LoadFromFile(const std::string& FileName);
    ///@}
    /// Text lines: one line per row, every value followed by Delimiter; appended to Strings.
    ///@{
    void ValuesToStrings(TStrings& Strings, const std::string& Delimiter = "\t", const std::string& Format = "",
                         const std::string& ImFormat = "") const;
    void ValuesToStrings(TStrings& Strings, int Row, int Col, int RowCount, int ColCount, const std::string& Delimiter,
                         const std::string& Format, const std::string& ImFormat) const;
    ///@}
    /// Sizes the matrix from List (rows = lines, columns = fields of the first line) and parses
    /// it; the ranged form parses ListLen lines from ListIndex into the sized matrix at (Row, Col).
    /// Everything is parsed before the matrix changes.
    ///@{
    TMtx& StringsToValues(const TStrings& List, const std::string& Delimiter = "\t");
    TMtx& StringsToValues(const TStrings& List, int ListIndex, int ListLen, int Row, int Col,
                          const std::string& Delimiter = "\t");
    ///@}
    /// Grid exchange; complex elements take two cells (real, imaginary). The grid grows when the
    /// values need more cells than it has.
    ///@{
    void ValuesToGrid(TStringGrid& Grid, int DstRow, int DstCol, const std::string& Format, bool Headers) const;
    TMtx& GridToValues(const TStringGrid& Grid, int SrcRow, int SrcCol, bool Headers);
    ///@}

private:
    void TakeStorage(TMtx& Source) noexcept;

public:
    /// Exchanges values, shape and storage with Other; the other properties stay. Never fails:
    /// the way a result built apart takes the place of a matrix's contents.
    void SwapStorage(TMtx& Other) noexcept { TakeStorage(Other); }

private:
    friend class TVec;
    friend struct TPoolAccess;
    void ResetForPool();
    void SetShapeCapacity(int ARowCap, int AColCap, bool AComplex, std::int64_t AValues);
    void UpdateFlags() noexcept;

    detail::TBlock FBlock;
    int FRows = 0;
    int FCols = 0;
    bool FComplex = false;
    int FActualRows = 0;  ///< row capacity
    int FActualCols = 0;  ///< column capacity, in elements of the current kind
    bool FPowerOfTwo = false;
    bool FRefineSolution = false;
    int FPoolIndex = -1;
    int FStatus = 0;
    std::string FLastMessage;
    std::vector<double> FRefinementErrors;
};

// ================================================================== pool of temporaries

/// Objects handed out are real, empty and have default properties. Every CreateIt is paired with
/// a FreeIt of the same variables; FreeIt sets them to null. When all slots are taken a fresh
/// object outside the pool is returned, and FreeIt destroys it. Thread-safe.
///@{
void CreateIt(TVec*& A);
void CreateIt(TVec*& A, TVec*& B);
void CreateIt(TVec*& A, TVec*& B, TVec*& C);
void CreateIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D);
void CreateIt(TMtx*& A);
void CreateIt(TMtx*& A, TMtx*& B);
void CreateIt(TMtx*& A, TMtx*& B, TMtx*& C);
void FreeIt(TVec*& A);
void FreeIt(TVec*& A, TVec*& B);
void FreeIt(TVec*& A, TVec*& B, TVec*& C);
void FreeIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D);
void FreeIt(TMtx*& A);
void FreeIt(TMtx*& A, TMtx*& B);
void FreeIt(TMtx*& A, TMtx*& B, TMtx*& C);
///@}

/// Vectors kept in the pool of temporaries.
inline constexpr int VecPoolSize = 32;
/// Matrices kept in the pool of temporaries.
inline constexpr int MtxPoolSize = 16;

/// Inspection of the pool, for tests and diagnostics.
struct TPoolStats {
    int VecInUse = 0;
    int VecNextFree = 0;
    int MtxInUse = 0;
    int MtxNextFree = 0;
};
/// The pool's current use.
TPoolStats PoolStats();
/// True when every pooled object's pool index equals its slot.
bool PoolIndicesConsistent();

/// RAII holders of pool temporaries: the object goes back to the pool on every exit path.
///   TVecTemp a, b;  a->Size(10); b->Copy(*a);
template <class T>
class TPoolTemp {
public:
    TPoolTemp() { CreateIt(FObj); }
    ~TPoolTemp() { FreeIt(FObj); }
    TPoolTemp(const TPoolTemp&) = delete;
    TPoolTemp& operator=(const TPoolTemp&) = delete;
    T* operator->() const noexcept { return FObj; }
    T& operator*() const noexcept { return *FObj; }
    T* get() const noexcept { return FObj; }

private:
    T* FObj = nullptr;
};
/// A pooled temporary vector.
using TVecTemp = TPoolTemp<TVec>;
/// A pooled temporary matrix.
using TMtxTemp = TPoolTemp<TMtx>;

// ================================================================== threads
//
// Elementwise operations and reductions on long vectors and matrices (from 2^17 doubles) share
// their work among NumThreads() threads: the calling one and workers of the library's own pool.
// The results are the same, bit for bit, whatever the count. The count starts as the
// environment variable TESMORA_NUM_THREADS says (a whole number from 1 on), otherwise as the
// number of cores the process may run on (its affinity mask). 1 keeps all work on the caller's
// thread. All three are thread-safe.

/// The number of threads that share the work on long vectors, the caller's included.
int NumThreads() noexcept;
/// Sets the number of threads for the whole process (0 or less: DefaultNumThreads()).
void SetNumThreads(int Count) noexcept;
/// The cores this process may run on (its affinity mask, at most 256).
int DefaultNumThreads() noexcept;

// ================================================================== random seeds

/// Seeds the process-wide generator that supplies the seeds of the vectors' random streams.
/// It is seeded from the clock at start-up; after RandSeed(Seed) the same sequence of stream
/// initializations yields the same numbers in every run. Thread-safe.
void RandSeed(std::uint64_t Seed);

}  // namespace Tesmora

TESMORA_EXPORT_END

// TVec and TMtx: storage, sizing, copying, filling, access and the first reductions.
//
// Capacity rules (they are observable through Capacity/ActualRows/ActualCols and through whether
// values survive a resize): a vector's capacity is max(Length, 1024 doubles of its kind). A matrix
// whose every side is at most 32 lives in a 32 x 32 block; a thin non-empty one (fewer than
// 32 x 32 elements, one side longer) keeps 32 on its short side; every other shape has exactly its
// own sides as capacity. Sizing derives the capacity from the new shape alone, never from an
// earlier one, so memory follows what is stored: a long side kept from an empty or thin shape
// can never be multiplied out by the next resize. Switching real/complex reinterprets the block:
// the element count and capacity halve or double, no data move.
//
// Sizes are computed in 64 bits; more than MaxDoubleCount doubles in one object fails before
// anything changes, with the message a refused allocation gives: "Out of memory: N values".
//
// Out of memory: every sizing member gets its new block before it gives up the old one and
// before it changes the kind or a count, so a refused allocation leaves the object exactly as it
// was (the price is that old and new block coexist for a moment).
//
// Range checks: the ranged members add indices in 64 bits, so arguments near INT_MAX cannot wrap
// past a check. ConditionCheck governs the messages; whether a range lies inside both objects is
// tested whatever it says, and a range outside leaves Self unchanged.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <tesmora/Pellaro.h>
#include "detail/Kernels.h"
#include "detail/Memory.h"
#include "detail/Reduce.h"

namespace Tesmora {

// ================================================================== storage block

namespace detail {

[[noreturn]] void RaiseOutOfMemory(std::int64_t Values) { ERaise("Out of memory: " + std::to_string(Values) + " values"); }

void TBlock::Allocate(std::size_t ADoubles, std::int64_t AValues) {
    if (ADoubles == 0) {
        Release();
        return;
    }
    // At least 64-byte alignment: a cache line, and enough for any SIMD width the kernels use.
    // The new block comes first: when it is refused, the old one is still in place.
    void* fresh = nullptr;
    try {
        fresh = AllocateLarge(ADoubles * sizeof(double));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(AValues);
    }
    FreeLarge(Data);
    Data = static_cast<double*>(fresh);
    Doubles = ADoubles;
}

// Clearing both fields makes a repeated Release harmless to the old pointer: Allocate and the
// destructors can call it without freeing the same storage twice.
void TBlock::Release() noexcept {
    FreeLarge(Data);
    Data = nullptr;
    Doubles = 0;
}

}  // namespace detail

namespace {

// Through the kernels, so that long blocks are copied and filled by the same threads, slice for
// slice, as the operations that follow them (detail/Parallel.h).
inline void CopyDoubles(double* dst, const double* src, std::size_t n) noexcept { detail::kernel::Copy(dst, src, n); }

inline void FillDoubles(double* dst, std::size_t n, double value) noexcept { detail::kernel::Fill(dst, n, value); }

inline void FillCplx(TCplx* dst, std::size_t n, TCplx value) noexcept {
    detail::kernel::FillCplx(reinterpret_cast<double*>(dst), n, value.Re, value.Im);
}

// Doubles per element. Offsets and lengths in elements are multiplied by this before they are
// applied to the block, which is addressed in doubles.
inline int Kind(bool complex) noexcept { return complex ? 2 : 1; }

// The int arguments widen at the call, before the addition: 2147483647 + 1 gives 2147483648 here
// instead of overflowing.
inline std::int64_t Sum64(std::int64_t a, std::int64_t b) noexcept { return a + b; }

// True when [Index, Index + Len) lies inside [0, Length).
inline bool InRange(int Index, int Len, int Length) noexcept {
    // An empty range at the very end is accepted: Index 5, Len 0, Length 5 passes, while Index 5,
    // Len 1 gives 6 and fails. The signs are tested first because a negative Index could otherwise
    // be hidden by the sum.
    return Index >= 0 && Len >= 0 && Sum64(Index, Len) <= Length;
}

// Refuses, as an exhausted allocator would, an object of more doubles than it can count; Values
// is the element count the caller asked for, which the message names.
void CheckDoubleCount(std::int64_t Doubles, std::int64_t Values) {
    if (Doubles > MaxDoubleCount) detail::RaiseOutOfMemory(Values);
}

// The element count of an array for an object of the given kind; an array of more doubles than
// one object can count fails as an allocation instead of wrapping to a short (or negative) length.
int ElementCount(std::size_t Elements, bool Complex) {
    if (Elements > static_cast<std::size_t>(MaxDoubleCount) / static_cast<std::size_t>(Kind(Complex)))
        detail::RaiseOutOfMemory(static_cast<std::int64_t>(std::min<std::size_t>(Elements, INT64_MAX)));
    return static_cast<int>(Elements);
}

// Both sides count elements of the matrix's current kind, not doubles. A 32 x 32 capacity
// therefore means 1024 doubles for a real matrix and 2048 for a complex one.
struct TShapeCapacity {
    int Rows;
    int Cols;
};

// Row and column capacity for a Rows x Cols matrix (see the opening comment).
TShapeCapacity CapacityFor(int Rows, int Cols) noexcept {
    constexpr std::int64_t smallElements = static_cast<std::int64_t>(MtxDefaultCapacity) * MtxDefaultCapacity;
    // Empty shapes with short sides land here too, so a 0 x 0 matrix sized through Size still has
    // a 32 x 32 capacity.
    if (Rows <= MtxDefaultCapacity && Cols <= MtxDefaultCapacity) return {MtxDefaultCapacity, MtxDefaultCapacity};
    // With one side zero and the other long, such as 0 x 100, the product of the capacities is
    // zero and SetShapeCapacity frees the block. A 40 x 30 shape has 1200 elements, at least 1024,
    // and keeps exactly its own sides.
    if (Rows == 0 || Cols == 0 || static_cast<std::int64_t>(Rows) * Cols >= smallElements) return {Rows, Cols};
    // Thin shapes: 100 x 5 has 500 elements and gets a capacity of 100 x 32.
    return {std::max(Rows, MtxDefaultCapacity), std::max(Cols, MtxDefaultCapacity)};
}

}  // namespace

// ================================================================== TVec: lifetime and sizing

TVec::TVec() = default;

// The members start from their defaults and Assign then brings over the settings and values, so
// the new vector has its own block and shares no storage with Src.
TVec::TVec(const TVec& Src) { Assign(Src); }

TVec& TVec::operator=(const TVec& Src) {
    if (this != &Src) Assign(Src);
    return *this;
}

TVec::~TVec() { FBlock.Release(); }

void TVec::ReallocExact(int ACapacityElements, bool AComplex, int ALength) {
    // Two spare elements beyond the capacity, as the storage layout has always provided.
    if (ACapacityElements == 0)
        FBlock.Release();
    else
        FBlock.Allocate((static_cast<std::size_t>(ACapacityElements) + 2) * static_cast<std::size_t>(Kind(AComplex)), ALength);
    FCapacity = ACapacityElements;
}

TVec& TVec::SetLength(int Value) {
    if (Value == FLength) return *this;
    if (Value < 0) ERaise("SetLength: Value < 0");
    CheckDoubleCount(static_cast<std::int64_t>(Value) * Kind(FComplex), Value);
    const int defaultCapacity = FComplex ? VecDefaultCapacity / 2 : VecDefaultCapacity;
    const int target = std::max(Value, defaultCapacity);
    if (target != FCapacity) ReallocExact(target, FComplex, Value);
    FLength = Value;
    return *this;
}

// Each pair of neighbouring doubles becomes one complex element, or the reverse. Integer division
// drops an odd last double: a real length of 5 becomes 2, and switching back gives 4.
TVec& TVec::SetComplex(bool Value) {
    if (Value == FComplex) return *this;
    if (Value) {
        FLength /= 2;
        FCapacity /= 2;
    } else {
        FLength *= 2;
        FCapacity *= 2;
    }
    FComplex = Value;
    return *this;
}

TVec& TVec::Size(int ALength, bool AComplex) {
    // The checks and the new block come before the kind changes, so a refused size (out of
    // memory included) leaves the vector as it was.
    if (ALength < 0) ERaise("SetLength: Value < 0");
    CheckDoubleCount(static_cast<std::int64_t>(ALength) * Kind(AComplex), ALength);
    if (AComplex != FComplex) {
        // The capacity SetComplex would leave, and the one SetLength would then want.
        const int reinterpreted = AComplex ? FCapacity / 2 : FCapacity * 2;
        const int defaultCapacity = AComplex ? VecDefaultCapacity / 2 : VecDefaultCapacity;
        const int target = std::max(ALength, defaultCapacity);
        if (ALength != (AComplex ? FLength / 2 : FLength * 2) && target != reinterpreted) {
            ReallocExact(target, AComplex, ALength);
            FComplex = AComplex;
            FLength = ALength;
            return *this;
        }
    }
    SetComplex(AComplex);
    return SetLength(ALength);
}

TVec& TVec::Size(const TVec& Vec) { return Size(Vec.FLength, Vec.FComplex); }

TVec& TVec::Resize(int ALength, bool ZeroIt) {
    if (ALength < 0) ERaise("SetLength: Value < 0");
    const int k = Kind(FComplex);
    CheckDoubleCount(static_cast<std::int64_t>(ALength) * k, ALength);
    const int oldLength = FLength;
    const int defaultCapacity = FComplex ? VecDefaultCapacity / 2 : VecDefaultCapacity;
    const int newCapacity = std::max(ALength, defaultCapacity);
    if (newCapacity == FCapacity || FBlock.Data == nullptr) {
        SetLength(ALength);
    } else {
        // The block changes: carry the kept values over into the new one.
        detail::TBlock kept;
        kept.Allocate((static_cast<std::size_t>(newCapacity) + 2) * static_cast<std::size_t>(k), ALength);
        CopyDoubles(kept.Data, FBlock.Data, static_cast<std::size_t>(std::min(oldLength, ALength)) * k);
        FBlock.Release();
        FBlock = kept;
        kept.Data = nullptr;
        FCapacity = newCapacity;
        FLength = ALength;
    }
    if (ZeroIt && ALength > oldLength)
        FillDoubles(FBlock.Data + static_cast<std::size_t>(oldLength) * k,
                    static_cast<std::size_t>(ALength - oldLength) * k, 0.0);
    return *this;
}

// ================================================================== TVec: copying

TVec& TVec::Copy(const TVec& Vec) {
    if (&Vec == this) return *this;
    // Takes over length and kind first, so that DoubleCount below is the same for both vectors and
    // the copy fits. Settings such as Caption are left to Assign.
    Size(Vec);
    CopyDoubles(FBlock.Data, Vec.FBlock.Data, static_cast<std::size_t>(DoubleCount()));
    return *this;
}

TVec& TVec::Copy(const TVec& Vec, int VecIndex, int Index, int Len) {
    if (ConditionCheck) {
        if (Len < 0 || Index < 0 || VecIndex < 0) ERaise("Len < 0 or Index < 0 VecIndex < 0");
        if (Sum64(Index, Len) > FLength) ERaise("Index+Len > Length");
        if (Sum64(VecIndex, Len) > Vec.FLength) ERaise("VecIndex+Len > Vec.Length");
        if (Vec.FComplex != FComplex) ERaise("Vec.Complex <> Complex");
    }
    // This vector is not resized or converted, so it must already have the right kind and enough
    // length. Vec may be this same vector: overlapping ranges are handled by CopyDoubles.
    if (Len <= 0 || Vec.FComplex != FComplex || !InRange(Index, Len, FLength) || !InRange(VecIndex, Len, Vec.FLength))
        return *this;
    const int k = Kind(FComplex);
    // Index 2, VecIndex 0 and Len 3 in complex vectors move source doubles 0 to 5 into doubles 4
    // to 9.
    CopyDoubles(FBlock.Data + static_cast<std::size_t>(Index) * k, Vec.FBlock.Data + static_cast<std::size_t>(VecIndex) * k,
                static_cast<std::size_t>(Len) * k);
    return *this;
}

TVec& TVec::Assign(const TVec& Vec) {
    // Everything that can fail (the caption's copy, the values' block) before anything changes.
    std::string caption = Vec.Caption;
    Copy(Vec);
    ConditionCheck = Vec.ConditionCheck;
    Caption = std::move(caption);
    return *this;
}

// The matrix stores its rows one after another with no gap, so one block copy yields row 0, then
// row 1 and so on. A 2 x 3 matrix becomes a vector of length 6.
TVec& TVec::CopyMtx(const TMtx& Mtx) {
    Size(Mtx.FRows * Mtx.FCols, Mtx.FComplex);
    CopyDoubles(FBlock.Data, Mtx.FBlock.Data, static_cast<std::size_t>(DoubleCount()));
    return *this;
}

TVec& TVec::SetIt(bool AComplex, std::span<const double> A) {
    const int count = ElementCount(AComplex ? A.size() / 2 : A.size(), AComplex);
    Size(count, AComplex);
    CopyDoubles(FBlock.Data, A.data(), static_cast<std::size_t>(DoubleCount()));
    return *this;
}

// Overwrites the leading values without changing length or kind. A shorter A leaves the remaining
// elements as they were.
TVec& TVec::SetValues(std::span<const double> A) {
    const auto count = static_cast<std::int64_t>(A.size());
    if (ConditionCheck) {
        if (FComplex && count / 2 > FLength) ERaise("((High(A)+1) div 2) > Length");
        if (!FComplex && count > FLength) ERaise("(High(a)+1) > Length");
    }
    // A trailing odd double of a complex vector would land beyond the last element: never copy
    // past the vector's own doubles.
    const auto n = std::min<std::int64_t>(count, DoubleCount());
    CopyDoubles(FBlock.Data, A.data(), static_cast<std::size_t>(n));
    return *this;
}

TVec& TVec::CopyFromArray(std::span<const double> A) {
    Size(ElementCount(A.size(), false), false);
    CopyDoubles(FBlock.Data, A.data(), A.size());
    return *this;
}

TVec& TVec::CopyFromArray(std::span<const TCplx> A) {
    Size(ElementCount(A.size(), true), true);
    CopyDoubles(FBlock.Data, reinterpret_cast<const double*>(A.data()), 2 * A.size());
    return *this;
}

// A complex vector is written as interleaved Re, Im doubles, so length 3 gives 6 entries. The
// TCplxArray overload gives one entry per element and adds zero imaginary parts to real data.
void TVec::CopyToArray(TSampleArray& A) const {
    A.assign(FBlock.Data, FBlock.Data + DoubleCount());
}

void TVec::CopyToArray(TCplxArray& A) const {
    if (!FComplex) {
        A.resize(static_cast<std::size_t>(FLength));
        for (int i = 0; i < FLength; ++i) A[static_cast<std::size_t>(i)] = TCplx{FBlock.Data[i], 0.0};
        return;
    }
    A.assign(CValues(), CValues() + FLength);
}

// ================================================================== TVec: filling and access

TVec& TVec::SetVal(double Value) {
    if (FComplex)
        FillCplx(CValues(), static_cast<std::size_t>(FLength), TCplx{Value, 0.0});
    else
        FillDoubles(FBlock.Data, static_cast<std::size_t>(FLength), Value);
    return *this;
}

TVec& TVec::SetVal(const TCplx& Value) {
    if (FComplex) {
        FillCplx(CValues(), static_cast<std::size_t>(FLength), Value);
        return *this;
    }
    // A real vector has no room for the imaginary part, so only Re is used.
    return SetVal(Value.Re);
}

TVec& TVec::SetVal(double Value, int Index, int Len) {
    // An empty or negative range is silently ignored, but one that runs past the end raises an
    // error whatever ConditionCheck says.
    if (Len <= 0 || Index < 0) return *this;
    if (static_cast<std::int64_t>(Index) + Len > FLength) ERaise("Index+Len > Length");
    if (FComplex)
        FillCplx(CValues() + Index, static_cast<std::size_t>(Len), TCplx{Value, 0.0});
    else
        FillDoubles(FBlock.Data + Index, static_cast<std::size_t>(Len), Value);
    return *this;
}

TVec& TVec::SetZero() {
    FillDoubles(FBlock.Data, static_cast<std::size_t>(DoubleCount()), 0.0);
    return *this;
}

TVec& TVec::SetZero(int Index, int Len) {
    if (Len <= 0 || Index < 0) return *this;
    if (static_cast<std::int64_t>(Len) + Index > FLength) ERaise("Len + Index > Length");
    const int k = Kind(FComplex);
    FillDoubles(FBlock.Data + static_cast<std::size_t>(Index) * k, static_cast<std::size_t>(Len) * k, 0.0);
    return *this;
}

// Indx addresses doubles, so in a complex vector 0 is the real part and 1 the imaginary part of
// the first element. With ConditionCheck on, Indx is held below Length; with it off, a complex
// vector of length 4 can be read up to index 7.
double TVec::GetDefaultArray(int Indx) const {
    if (ConditionCheck) {
        if (Indx > FLength - 1) ERaise("Indx > Length-1");
        if (Indx < 0) ERaise("Indx < 0 ");
    }
    // Unchecked access still never leaves the storage.
    if (Indx < 0 || Indx >= DoubleCount()) return NAN;
    return FBlock.Data[Indx];
}

TVec& TVec::GetRow(const TMtx& Mtx, int Row) {
    if (ConditionCheck) {
        if (Mtx.Length() == 0) ERaise("Mtx.Rows*Mtx.Cols = 0");
        if (Row > Mtx.FRows - 1) ERaise("Row > Mtx.Rows-1");
        if (Row < 0) ERaise("Row < 0");
    }
    if (Mtx.Length() == 0 || !InRange(Row, 1, Mtx.FRows)) return *this;
    Size(Mtx.FCols, Mtx.FComplex);
    // Rows are packed at FCols elements, not at the column capacity, so row 2 of a real matrix
    // with 5 columns starts at double 10.
    CopyDoubles(FBlock.Data, Mtx.FBlock.Data + static_cast<std::size_t>(Row) * Mtx.FCols * Kind(Mtx.FComplex),
                static_cast<std::size_t>(DoubleCount()));
    return *this;
}

TVec& TVec::GetCol(const TMtx& Mtx, int Col) {
    if (ConditionCheck) {
        if (Mtx.Length() == 0) ERaise("Mtx.Rows*Mtx.Cols = 0");
        if (Col > Mtx.FCols - 1) ERaise("Col > Mtx.Cols-1");
        if (Col < 0) ERaise("Col < 0");
    }
    return GetCol(Mtx, 0, Col, Mtx.FRows);
}

// Takes Len elements down column Col, starting at Row, and adopts the matrix's kind. Len = 0
// returns before any check and leaves the vector as it was, length included.
TVec& TVec::GetCol(const TMtx& Mtx, int Row, int Col, int Len) {
    if (Len == 0) return *this;
    if (ConditionCheck) {
        if (Mtx.Length() == 0) ERaise("Mtx.Rows*Mtx.Cols = 0");
        if (Sum64(Row, Len) > Mtx.FRows) ERaise("(Row + Len) > Mtx.Rows ");
        if (Col > (Mtx.FCols - 1)) ERaise("Col > (Mtx.Cols-1)");
        if (Row < 0 || Col < 0 || Len < 0) ERaise("(Row < 0) or (Col < 0) or (Len < 0)");
    }
    if (!InRange(Row, Len, Mtx.FRows) || !InRange(Col, 1, Mtx.FCols)) return *this;
    Size(Len, Mtx.FComplex);
    // Moving down one row means skipping a whole row of elements. With 4 columns, Row 1 and Col 2,
    // the elements read are 6, 10 and 14.
    const std::size_t pitch = static_cast<std::size_t>(Mtx.FCols);
    if (Mtx.FComplex) {
        const TCplx* src = Mtx.CValues1D() + static_cast<std::size_t>(Row) * pitch + Col;
        TCplx* dst = CValues();
        for (int i = 0; i < Len; ++i) dst[i] = src[static_cast<std::size_t>(i) * pitch];
    } else {
        const double* src = Mtx.FBlock.Data + static_cast<std::size_t>(Row) * pitch + Col;
        for (int i = 0; i < Len; ++i) FBlock.Data[i] = src[static_cast<std::size_t>(i) * pitch];
    }
    return *this;
}

TVec& TVec::Diag(const TMtx& Mtx, int K) {
    if (Mtx.FRows * Mtx.FCols == 0) return *this;
    // Elements (i, i + K) for K > 0 and (i - K, i) otherwise, clipped to the matrix so that a
    // non-square matrix never yields an element outside it.
    const std::int64_t count = K > 0 ? std::min<std::int64_t>(Mtx.FRows, static_cast<std::int64_t>(Mtx.FCols) - K)
                                     : std::min<std::int64_t>(Mtx.FCols, static_cast<std::int64_t>(Mtx.FRows) + K);
    // Raised whatever ConditionCheck says. A 3 x 5 matrix accepts K from -2 to 4; K = 5 gives
    // min(3, 0) = 0 and ends here.
    if (count <= 0) ERaise("k out of range");
    const int n = static_cast<int>(count);
    const int row0 = K > 0 ? 0 : -K;
    const int col0 = K > 0 ? K : 0;
    Size(n, Mtx.FComplex);
    // One row down and one column right is FCols + 1 elements on. In a 3 x 5 matrix K = 3 starts
    // at element 3 and then reads 9, which are (0, 3) and (1, 4); K = -1 starts at 5 and then
    // reads 11, which are (1, 0) and (2, 1).
    const std::size_t pitch = static_cast<std::size_t>(Mtx.FCols) + 1;
    const std::size_t start = static_cast<std::size_t>(row0) * Mtx.FCols + col0;
    if (Mtx.FComplex) {
        const TCplx* src = Mtx.CValues1D() + start;
        for (int i = 0; i < n; ++i) CValues()[i] = src[static_cast<std::size_t>(i) * pitch];
    } else {
        const double* src = Mtx.FBlock.Data + start;
        for (int i = 0; i < n; ++i) FBlock.Data[i] = src[static_cast<std::size_t>(i) * pitch];
    }
    return *this;
}

// ================================================================== TVec: reductions

double TVec::Sum() const {
    // The empty case comes before the kind check, so an empty complex vector yields NAN instead of
    // an error. Mean treats both cases as errors.
    if (FLength == 0) return NAN;
    if (FComplex) ERaise("Complex = True");
    return detail::PairwiseSum(FBlock.Data, static_cast<std::size_t>(FLength));
}

double TVec::Mean() const {
    if (FComplex) ERaise("Complex = True");
    if (FLength == 0) ERaise("Length = 0");
    return detail::PairwiseSum(FBlock.Data, static_cast<std::size_t>(FLength)) / FLength;
}

// The caller supplies the mean, and the sum of squares is divided by Length - 1. For 1, 2, 3 with
// mean 2 that is 2 / 2, giving 1. A complex vector gives 0 here; the TCplx overload handles that
// kind.
double TVec::StdDev(double AMean) const {
    if (FLength == 0 || FComplex) return 0.0;
    const double ss = detail::SumSquaredDeviations(FBlock.Data, static_cast<std::size_t>(FLength), 1, AMean);
    return std::sqrt(std::fabs(ss / (FLength - 1)));
}

double TVec::StdDev(const TCplx& AMean) const {
    if (FLength == 0) return 0.0;
    const auto n = static_cast<std::size_t>(FLength);
    double ssRe = 0;
    double ssIm = 0;
    if (FComplex) {
        // Real and imaginary parts alternate in the block, so each is walked with a step of 2, the
        // imaginary ones starting one double later. The two variances are added below before the
        // root is taken.
        ssRe = detail::SumSquaredDeviations(FBlock.Data, n, 2, AMean.Re);
        ssIm = detail::SumSquaredDeviations(FBlock.Data + 1, n, 2, AMean.Im);
    } else {
        // Real data have zero imaginary parts.
        ssRe = detail::SumSquaredDeviations(FBlock.Data, n, 1, AMean.Re);
        // Each element deviates from the mean by exactly its imaginary part: 4 elements and
        // AMean.Im = 0.5 give 4 * 0.25 = 1.
        ssIm = static_cast<double>(n) * AMean.Im * AMean.Im;
    }
    const double varRe = std::fabs(ssRe / (FLength - 1));
    const double varIm = std::fabs(ssIm / (FLength - 1));
    return std::sqrt(varRe + varIm);
}

double TVec::Min() const {
    if (FLength == 0) return NAN;
    if (FComplex) ERaise("Complex = True");
    return detail::MinValue(FBlock.Data, static_cast<std::size_t>(FLength));
}

double TVec::Max() const {
    if (FLength == 0) return NAN;
    if (FComplex) ERaise("Complex = True");
    return detail::MaxValue(FBlock.Data, static_cast<std::size_t>(FLength));
}

void TVec::Product(double& Result) const {
    if (FComplex) ERaise("Complex = True");
    // Starting from 1 makes the product of an empty vector 1.
    double p = 1.0;
    for (int i = 0; i < FLength; ++i) p *= FBlock.Data[i];
    Result = p;
}

// ================================================================== TMtx: lifetime and sizing

TMtx::TMtx() = default;

TMtx::TMtx(const TMtx& Src) { Assign(Src); }

TMtx& TMtx::operator=(const TMtx& Src) {
    if (this != &Src) Assign(Src);
    return *this;
}

TMtx::~TMtx() { FBlock.Release(); }

// Must run after each change of FRows or FCols, as the sizing methods do. Both sides have to be
// powers of two and at least 2: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails, and a side of 1 does
// not count.
void TMtx::UpdateFlags() noexcept {
    auto pow2 = [](int v) { return v >= 2 && (v & (v - 1)) == 0; };
    FPowerOfTwo = pow2(FRows) && pow2(FCols);
}

void TMtx::SetShapeCapacity(int ARowCap, int AColCap, bool AComplex, std::int64_t AValues) {
    // The column capacity the block already has in the requested kind.
    const int actualCols = AComplex == FComplex ? FActualCols : (AComplex ? FActualCols / 2 : FActualCols * 2);
    if (ARowCap == FActualRows && AColCap == actualCols) {
        FActualCols = actualCols;
        return;
    }
    const std::int64_t elements = static_cast<std::int64_t>(ARowCap) * AColCap;
    if (elements == 0) {
        FBlock.Release();
    } else {
        // A small matrix always gets a block that also holds 32 x 32 complex elements, so that
        // switching a small matrix between real and complex never allocates. A block that is
        // large enough (and not wastefully large) is kept.
        constexpr std::size_t smallBlock = (static_cast<std::size_t>(MtxDefaultCapacity) * MtxDefaultCapacity + 4) * 2;
        const std::size_t needed = static_cast<std::size_t>(elements + 4) * Kind(AComplex);
        const std::size_t wanted = std::max(needed, static_cast<std::size_t>(elements) <= smallBlock / 2 - 4 ? smallBlock : needed);
        const bool keep = FBlock.Data != nullptr && FBlock.Doubles >= needed && FBlock.Doubles <= std::max(2 * needed, smallBlock);
        if (!keep) FBlock.Allocate(wanted, AValues);
    }
    FActualRows = ARowCap;
    FActualCols = AColCap;
}

namespace {
// Refuses, as a failed allocation, a shape whose doubles (or a row's doubles) exceed what a
// matrix can count.
void CheckShape(int ARows, int ACols, bool AComplex) {
    const std::int64_t rowDoubles = static_cast<std::int64_t>(ACols) * Kind(AComplex);
    const std::int64_t values = static_cast<std::int64_t>(ARows) * ACols;
    CheckDoubleCount(rowDoubles, ACols);  // one row alone is too long, whatever the rows
    CheckDoubleCount(rowDoubles * ARows, values);
}
}  // namespace

TMtx& TMtx::SetRows(int Value) {
    if (Value < 0) ERaise("ActualRows < 0");
    if (Value == FRows && FActualRows >= Value) return *this;
    CheckShape(Value, FCols, FComplex);
    if (FActualRows < Value) {
        // Growing: both capacities follow the new shape, so a wide capacity kept from an earlier
        // shape is not multiplied by the new row count.
        const TShapeCapacity cap = CapacityFor(Value, FCols);
        SetShapeCapacity(cap.Rows, cap.Cols, FComplex, static_cast<std::int64_t>(Value) * FCols);
    }
    FRows = Value;
    UpdateFlags();
    return *this;
}

TMtx& TMtx::SetCols(int Value) {
    if (Value < 0) ERaise("Cols < 0");
    if (Value == FCols && FActualCols >= Value) return *this;
    CheckShape(FRows, Value, FComplex);
    if (FActualCols < Value) {
        const TShapeCapacity cap = CapacityFor(FRows, Value);
        SetShapeCapacity(cap.Rows, cap.Cols, FComplex, static_cast<std::int64_t>(FRows) * Value);
    }
    FCols = Value;
    UpdateFlags();
    return *this;
}

// The stored doubles stay where they are and the columns are paired up. Rows keep their starting
// points only if FCols is even: 3 x 4 real becomes 3 x 2 complex row for row, while 3 x 5 also
// becomes 3 x 2 and row 1 then starts at double 4 instead of 5.
TMtx& TMtx::SetComplex(bool Value) {
    if (Value == FComplex) return *this;
    if (Value) {
        FCols /= 2;
        FActualCols /= 2;
    } else {
        FCols *= 2;
        FActualCols *= 2;
    }
    FComplex = Value;
    UpdateFlags();
    return *this;
}

TMtx& TMtx::Size(int ARows, int ACols, bool AComplex) {
    if (ARows == FRows && ACols == FCols && AComplex == FComplex) return *this;
    if (ARows < 0) ERaise("ActualRows < 0");
    if (ACols < 0) ERaise("Cols < 0");
    CheckShape(ARows, ACols, AComplex);
    // The block (in the new kind) before the kind and the shape change: a refused allocation
    // leaves the matrix as it was. Rows, columns and capacities are all set here, so the kind
    // needs no reinterpretation of its own.
    const TShapeCapacity cap = CapacityFor(ARows, ACols);
    SetShapeCapacity(cap.Rows, cap.Cols, AComplex, static_cast<std::int64_t>(ARows) * ACols);
    FComplex = AComplex;
    FRows = ARows;
    FCols = ACols;
    UpdateFlags();
    return *this;
}

TMtx& TMtx::Size(const TMtx& Mtx) { return Size(Mtx.FRows, Mtx.FCols, Mtx.FComplex); }

TMtx& TMtx::Resize(int ARows, int ACols) {
    if (ARows < 0) ERaise("ActualRows < 0");
    if (ACols < 0) ERaise("Cols < 0");
    TMtxTemp kept;
    // The whole matrix is saved first, because Size may replace the block and a new column count
    // moves each row after the first.
    kept->Copy(*this);
    // Taken before Size, which overwrites FRows and FCols.
    const int keepRows = std::min(FRows, ARows);
    const int keepCols = std::min(FCols, ACols);
    Size(ARows, ACols, FComplex);
    const int k = Kind(FComplex);
    // Each side is addressed with its own column count. From 3 x 4 to 2 x 6, row 1 is read from
    // element 4 and written to element 6. Elements outside the kept corner are not cleared.
    for (int r = 0; r < keepRows; ++r)
        CopyDoubles(FBlock.Data + static_cast<std::size_t>(r) * FCols * k,
                    kept->FBlock.Data + static_cast<std::size_t>(r) * kept->FCols * k, static_cast<std::size_t>(keepCols) * k);
    return *this;
}

// ================================================================== TMtx: copying

TMtx& TMtx::Copy(const TMtx& Mtx) {
    if (&Mtx == this) {
        if (ConditionCheck) ERaise("Mtx = Self");
        return *this;
    }
    Size(Mtx);
    CopyDoubles(FBlock.Data, Mtx.FBlock.Data, static_cast<std::size_t>(DoubleCount()));
    return *this;
}

TMtx& TMtx::Copy(const TMtx& Mtx, int MtxRow, int MtxCol, int Row, int Col, int NrRows, int NrCols, bool Transp) {
    // NrRows and NrCols describe the block in Mtx. With Transp a 2 x 3 source block takes up 3 x 2
    // here, so the destination checks use the swapped extents.
    const int dstRows = Transp ? NrCols : NrRows;  // extent of the block in Self
    const int dstCols = Transp ? NrRows : NrCols;
    if (ConditionCheck) {
        if (Mtx.Length() == 0) ERaise("Mtx.Rows*MTx.Cols = 0");
        if (Mtx.FComplex != FComplex) ERaise("Mtx.Complex <> Complex");
        if (Sum64(MtxRow, NrRows) > Mtx.FRows) ERaise("MtxRow + NrRows > Mtx.Rows");
        if (Sum64(MtxCol, NrCols) > Mtx.FCols) ERaise("MtxCol + NrCols > Mtx.Cols");
        if (Sum64(Row, dstRows) > FRows) ERaise("Row + NrRows > Rows");
        if (Sum64(Col, dstCols) > FCols) ERaise("Col + NrCols > Cols");
        if (&Mtx == this) ERaise("Mtx = Self");
        if (MtxRow < 0 || MtxCol < 0 || Row < 0 || Col < 0)
            ERaise("(MtxRow < 0) or (MtxCol < 0) or (Row < 0) or (Col < 0)");
    }
    if (NrCols <= 0 || NrRows <= 0) return *this;
    // Unchecked, a block outside either matrix or of the other kind is not copied; a copy within
    // Self may give overlapping garbage but stays inside the storage.
    if (Mtx.FComplex != FComplex || !InRange(MtxRow, NrRows, Mtx.FRows) || !InRange(MtxCol, NrCols, Mtx.FCols) ||
        !InRange(Row, dstRows, FRows) || !InRange(Col, dstCols, FCols))
        return *this;
    const int k = Kind(FComplex);
    if (!Transp) {
        // The matrices may have different column counts, so the block is copied row by row.
        for (int r = 0; r < NrRows; ++r)
            CopyDoubles(FBlock.Data + (static_cast<std::size_t>(Row + r) * FCols + Col) * k,
                        Mtx.FBlock.Data + (static_cast<std::size_t>(MtxRow + r) * Mtx.FCols + MtxCol) * k,
                        static_cast<std::size_t>(NrCols) * k);
        return *this;
    }
    for (int r = 0; r < NrRows; ++r)
        for (int c = 0; c < NrCols; ++c) {
            // Source element (r, c) goes to (c, r) of the target block. With both blocks at the
            // origin, 3 source columns and FCols = 4, source (1, 2) is element 5 and lands at (2,
            // 1), element 9.
            const std::size_t src = (static_cast<std::size_t>(MtxRow + r) * Mtx.FCols + MtxCol + c) * k;
            const std::size_t dst = (static_cast<std::size_t>(Row + c) * FCols + Col + r) * k;
            FBlock.Data[dst] = Mtx.FBlock.Data[src];
            if (k == 2) FBlock.Data[dst + 1] = Mtx.FBlock.Data[src + 1];
        }
    return *this;
}

TMtx& TMtx::Assign(const TMtx& Mtx) {
    if (&Mtx == this) ERaise("Mtx = Self");
    // Everything that can fail (the caption's copy, the values' block) before anything changes.
    std::string caption = Mtx.Caption;
    Copy(Mtx);
    AutoMtxType = Mtx.AutoMtxType;
    EigGenType = Mtx.EigGenType;
    Balance = Mtx.Balance;
    ConditionCheck = Mtx.ConditionCheck;
    ConditionNumber = Mtx.ConditionNumber;
    SetRefineSolution(Mtx.FRefineSolution);
    TriangleForm = Mtx.TriangleForm;
    TriangleUnit = Mtx.TriangleUnit;
    SuperDiag = Mtx.SuperDiag;
    SubDiag = Mtx.SubDiag;
    Caption = std::move(caption);
    return *this;
}

TMtx& TMtx::SetRefineSolution(bool Value) {
    FRefineSolution = Value;
    FRefinementErrors.clear();
    return *this;
}

TMtx& TMtx::SetIt(int ARows, int ACols, bool AComplex, std::span<const double> A) {
    Size(ARows, ACols, AComplex);
    const auto needed = static_cast<std::size_t>(DoubleCount());
    if (ConditionCheck && A.size() != needed) ERaise(FComplex ? "Rows*Cols*2 <> (High(A)+1)" : "Rows*Cols <> (High(A)+1)");
    // Unchecked, a short list fills the leading elements and the rest are zero, so no element is
    // left as whatever the block held; a long one is cut at the matrix's own doubles.
    const std::size_t given = std::min(needed, A.size());
    CopyDoubles(FBlock.Data, A.data(), given);
    FillDoubles(FBlock.Data + given, needed - given, 0.0);
    return *this;
}

TMtx& TMtx::ReshapeFromVec(const TVec& Vec, int NrRows) {
    if (Vec.Length() == 0) return Size(0, 0, Vec.Complex());
    // A row count below one has no meaning and would divide by zero.
    if (NrRows < 1) ERaise("NrRows < 1");
    if (ConditionCheck && Vec.Length() % NrRows != 0) ERaise("Vec.Length mod NrRows <> 0");
    // Without the check above a remainder is dropped: 10 elements in 3 rows give a 3 x 3 matrix
    // holding the first 9.
    Size(NrRows, Vec.Length() / NrRows, Vec.Complex());
    CopyDoubles(FBlock.Data, Vec.Values(), static_cast<std::size_t>(DoubleCount()));
    return *this;
}

TMtx& TMtx::CopyFromArray(const T2DSampleArray& A) {
    const int rows = ElementCount(A.size(), false);
    const int cols = rows == 0 ? 0 : ElementCount(A[0].size(), false);
    for (const auto& row : A)
        if (row.size() != static_cast<std::size_t>(cols)) ERaise("Array rows differ in length");
    Size(rows, cols, false);
    for (int r = 0; r < rows; ++r) CopyDoubles(Values(r), A[static_cast<std::size_t>(r)].data(), static_cast<std::size_t>(cols));
    return *this;
}

TMtx& TMtx::CopyFromArray(const T2DCplxArray& A) {
    const int rows = ElementCount(A.size(), false);
    const int cols = rows == 0 ? 0 : ElementCount(A[0].size(), true);
    for (const auto& row : A)
        if (row.size() != static_cast<std::size_t>(cols)) ERaise("Array rows differ in length");
    Size(rows, cols, true);
    for (int r = 0; r < rows; ++r)
        CopyDoubles(reinterpret_cast<double*>(CValues(r)), reinterpret_cast<const double*>(A[static_cast<std::size_t>(r)].data()),
                    2 * static_cast<std::size_t>(cols));
    return *this;
}

void TMtx::CopyToArray(T2DSampleArray& A) const {
    A.assign(static_cast<std::size_t>(FRows), {});
    // A complex row is written as Re, Im pairs, so its array row has 2 * FCols entries.
    const int n = FCols * Kind(FComplex);
    for (int r = 0; r < FRows; ++r) A[static_cast<std::size_t>(r)].assign(Values(r), Values(r) + n);
}

void TMtx::CopyToArray(T2DCplxArray& A) const {
    A.assign(static_cast<std::size_t>(FRows), {});
    for (int r = 0; r < FRows; ++r) {
        auto& row = A[static_cast<std::size_t>(r)];
        if (FComplex) {
            row.assign(CValues(r), CValues(r) + FCols);
        } else {
            row.resize(static_cast<std::size_t>(FCols));
            for (int c = 0; c < FCols; ++c) row[static_cast<std::size_t>(c)] = TCplx{Values(r)[c], 0.0};
        }
    }
}

// ================================================================== TMtx: filling and access

TMtx& TMtx::SetVal(double Value) {
    if (FComplex)
        FillCplx(CValues1D(), static_cast<std::size_t>(Length()), TCplx{Value, 0.0});
    else
        FillDoubles(FBlock.Data, static_cast<std::size_t>(Length()), Value);
    return *this;
}

TMtx& TMtx::SetVal(const TCplx& Value) {
    if (!FComplex) return SetVal(Value.Re);
    FillCplx(CValues1D(), static_cast<std::size_t>(Length()), Value);
    return *this;
}

TMtx& TMtx::SetZero() {
    FillDoubles(FBlock.Data, static_cast<std::size_t>(DoubleCount()), 0.0);
    return *this;
}

TMtx& TMtx::Eye(int ARows, int ACols, bool AComplex) {
    Size(ARows, ACols, AComplex);
    // Size can leave old values in the block, so everything is cleared before the diagonal is set.
    // In a 2 x 3 matrix the ones are at (0, 0) and (1, 1).
    SetZero();
    const int n = std::min(ARows, ACols);
    for (int i = 0; i < n; ++i) {
        if (FComplex)
            CValues(i)[i] = C_ONE;
        else
            Values(i)[i] = 1.0;
    }
    return *this;
}

TMtx& TMtx::SetRow(const TVec& Vec, int Row) {
    if (Length() == 0) return *this;
    if (ConditionCheck) {
        if (Vec.Length() != FCols) ERaise("Vec.Length <> Cols");
        if (Vec.Complex() != FComplex) ERaise("Vec.Complex <> Complex");
    }
    // The row index is checked whatever ConditionCheck says; that switch governs only the length
    // and kind tests above.
    if (Row > FRows - 1) ERaise("Row > Rows-1");
    if (Row < 0) ERaise("Row < 0");
    const int k = Kind(FComplex);
    // Limited to one row's doubles so that a longer vector cannot run into the next row. A shorter
    // one leaves the end of the row unchanged.
    const std::size_t n = static_cast<std::size_t>(std::min(Vec.DoubleCount(), FCols * k));
    CopyDoubles(FBlock.Data + static_cast<std::size_t>(Row) * FCols * k, Vec.Values(), n);
    return *this;
}

TMtx& TMtx::SetCol(const TVec& Vec, int Col) {
    if (Length() == 0) return *this;
    if (ConditionCheck) {
        if (Vec.Length() != FRows) ERaise("Vec.Length <> Vec.Rows");
        if (Vec.Complex() != FComplex) ERaise("Vec.Complex <> Complex");
    }
    if (Col > FCols - 1) ERaise("Col > Cols-1");
    if (Col < 0) ERaise("Col < 0");
    // Without the length check the shorter of the two decides: extra vector elements are ignored
    // and rows beyond the vector keep their values. A difference in kind is an error in either
    // case.
    const int n = std::min(Vec.Length(), FRows);
    if (FComplex && Vec.Complex()) {
        for (int r = 0; r < n; ++r) CValues(r)[Col] = Vec.CValues()[r];
    } else if (!FComplex && !Vec.Complex()) {
        for (int r = 0; r < n; ++r) Values(r)[Col] = Vec.Values()[r];
    } else {
        ERaise("Vec.Complex <> Complex");
    }
    return *this;
}

TMtx& TMtx::ExchangeRows(int i, int j) {
    // Equal indices must return here, because swap_ranges requires ranges that do not overlap.
    if (Length() == 0 || i == j) return *this;
    if (i > FRows - 1) ERaise("i > FRows-1");
    if (j > FRows - 1) ERaise("j > FRows-1");
    if (i < 0) ERaise("i < 0");
    if (j < 0) ERaise("j < 0");
    const int k = Kind(FComplex);
    std::swap_ranges(FBlock.Data + static_cast<std::size_t>(i) * FCols * k,
                     FBlock.Data + static_cast<std::size_t>(i + 1) * FCols * k, FBlock.Data + static_cast<std::size_t>(j) * FCols * k);
    return *this;
}

namespace {
// Reports errors only under ConditionCheck. The callers therefore test kind and identity again,
// and an empty source then simply produces an empty result.
void CheckComplexSource(const TMtx& Self, const TMtx& Mtx) {
    if (!Self.ConditionCheck) return;
    if (Mtx.Rows() * Mtx.Cols() == 0) ERaise("Mtx.Rows*Mtx.Cols = 0");
    if (!Mtx.Complex()) ERaise("Mtx.Complex = False");
    if (&Mtx == &Self) ERaise("Mtx = Self");
}
}  // namespace

TMtx& TMtx::RealPart(const TMtx& Mtx) {
    CheckComplexSource(*this, Mtx);
    if (!Mtx.Complex() || &Mtx == this) return *this;  // unchecked misuse: leave Self alone
    // Mtx must be a different object: making Self real would reinterpret its complex data before
    // it could be read.
    Size(Mtx.FRows, Mtx.FCols, false);
    const TCplx* src = Mtx.CValues1D();
    for (int i = 0; i < Length(); ++i) FBlock.Data[i] = src[i].Re;
    return *this;
}

TMtx& TMtx::ImagPart(const TMtx& Mtx) {
    CheckComplexSource(*this, Mtx);
    if (!Mtx.Complex() || &Mtx == this) return *this;
    Size(Mtx.FRows, Mtx.FCols, false);
    const TCplx* src = Mtx.CValues1D();
    for (int i = 0; i < Length(); ++i) FBlock.Data[i] = src[i].Im;
    return *this;
}

TMtx& TMtx::Mag(const TMtx& Mtx) {
    CheckComplexSource(*this, Mtx);
    if (!Mtx.Complex() || &Mtx == this) return *this;
    Size(Mtx.FRows, Mtx.FCols, false);
    const TCplx* src = Mtx.CValues1D();
    // hypot avoids overflow in the squares: parts of 1e200 each have a representable magnitude
    // although their squares do not. Parts 3 and 4 give 5.
    for (int i = 0; i < Length(); ++i) FBlock.Data[i] = std::hypot(src[i].Re, src[i].Im);
    return *this;
}

}  // namespace Tesmora

// TMtx: elementwise arithmetic and the row and column reductions.
//
// Method: a matrix's elements are one contiguous row-major block (the row pitch is the current
// Cols), so every elementwise member is a vector kernel of detail/Kernels over Rows·Cols
// elements (2·Rows·Cols doubles when complex, where real and imaginary parts are treated
// alike). Row sums are pairwise per row; column sums add rows in blocks of 64 and combine the
// blocks pairwise (detail/Kernels ColumnSums), so the rounding error of both grows like
// log(n), not n.
//
// Aliasing and unchecked misuse are handled as for vectors: with ConditionCheck off, Self as
// a source is copied into a pool temporary first, and shape or kind mismatches leave Self
// unchanged.
#include <cmath>
#include <optional>

#include <tesmora/Pellaro.h>
#include "detail/Kernels.h"
#include "detail/Reduce.h"

namespace Tesmora {

namespace kern = detail::kernel;

namespace {

inline std::size_t Sz(int n) noexcept { return static_cast<std::size_t>(n); }
inline std::size_t Doubles(const TMtx& m) noexcept { return static_cast<std::size_t>(m.DoubleCount()); }

// Src itself, or a pool copy of it when Src is Self (possible only with ConditionCheck off).
class TUnaliasedMtx {
public:
    TUnaliasedMtx(const TMtx& Self, const TMtx& Src) : FSrc(&Src) {
        if (&Self != &Src) return;
        FTemp.emplace();
        (*FTemp)->Copy(Src);
        FSrc = FTemp->get();
    }
    const TMtx* operator->() const noexcept { return FSrc; }

private:
    std::optional<TMtxTemp> FTemp;
    const TMtx* FSrc;
};

// The checks of the in-place Add and Sub.
void CheckInPlaceOperand(const TMtx& Self, const TMtx& Mtx) {
    if (!Self.ConditionCheck) return;
    if (Mtx.Rows() == 0) ERaise("Mtx.Rows = 0");
    if (Mtx.Cols() == 0) ERaise("Mtx.Cols = 0");
    if (Mtx.Rows() != Self.Rows()) ERaise("Mtx.Rows <> Rows");
    if (Mtx.Cols() != Self.Cols()) ERaise("Mtx.Cols <> Cols");
    if (Mtx.Complex() != Self.Complex()) ERaise("Mtx.Complex <> Complex");
    if (&Mtx == &Self) ERaise("Mtx = Self");
}

bool SameShapeAndKind(const TMtx& A, const TMtx& B) noexcept {
    return A.Rows() == B.Rows() && A.Cols() == B.Cols() && A.Complex() == B.Complex();
}

}  // namespace

// ================================================================== binary operations

TMtx& TMtx::Add(const TMtx& Mtx, double FactorRe, double FactorIm) {
    CheckInPlaceOperand(*this, Mtx);
    if (!SameShapeAndKind(*this, Mtx) || Length() == 0) return *this;
    const TUnaliasedMtx src(*this, Mtx);
    if (FactorRe == 1 && FactorIm == 0)
        kern::Add(Values1D(), src->Values1D(), Doubles(*this));
    else if (FComplex)
        kern::CplxAxpy(Values1D(), src->Values1D(), Sz(Length()), FactorRe, FactorIm);
    else
        kern::Axpy(Values1D(), src->Values1D(), Sz(Length()), FactorRe);
    return *this;
}

TMtx& TMtx::Sub(const TMtx& Mtx) {
    CheckInPlaceOperand(*this, Mtx);
    if (!SameShapeAndKind(*this, Mtx) || Length() == 0) return *this;
    const TUnaliasedMtx src(*this, Mtx);
    kern::Sub(Values1D(), src->Values1D(), Doubles(*this));
    return *this;
}

TMtx& TMtx::Sub(const TMtx& Mtx1, const TMtx& Mtx2) {
    if (ConditionCheck) {
        if (Mtx1.Length() == 0) ERaise("Mtx1.Rows*Mtx1.Cols = 0 ");
        if (Mtx1.FRows != Mtx2.FRows) ERaise("Mtx1.Rows <> Mtx2.Rows");
        if (Mtx1.FCols != Mtx2.FCols) ERaise("Mtx1.Cols <> Mtx2.Cols");
        if (Mtx1.FComplex != Mtx2.FComplex) ERaise("Mtx1.Complex <> Mtx2.Complex");
        if (&Mtx1 == this || &Mtx2 == this) ERaise("(Self = Mtx1) or (Self = Mtx2)");
    }
    if (!SameShapeAndKind(Mtx1, Mtx2) || Mtx1.Length() == 0) return *this;
    const TUnaliasedMtx a(*this, Mtx1);
    const TUnaliasedMtx b(*this, Mtx2);
    Size(Mtx1.FRows, Mtx1.FCols, Mtx1.FComplex);
    kern::Sub(Values1D(), a->Values1D(), b->Values1D(), Doubles(*this));
    return *this;
}

TMtx& TMtx::MulElem(const TMtx& Mtx) {
    if (ConditionCheck) {
        if (Mtx.Length() == 0) ERaise("Length = 0");
        if (Mtx.FComplex != FComplex) ERaise("Complex <> Vec.Complex");
        if (Mtx.Length() != Length()) ERaise("Mtx.Rows*Mtx.Cols <> Rows*Cols");
        if (&Mtx == this) ERaise("Mtx = Self");
    }
    if (Mtx.FComplex != FComplex || Mtx.Length() != Length() || Length() == 0) return *this;
    const TUnaliasedMtx src(*this, Mtx);
    if (FComplex)
        kern::CplxMul(Values1D(), src->Values1D(), Sz(Length()));
    else
        kern::Mul(Values1D(), src->Values1D(), Sz(Length()));
    return *this;
}

// ================================================================== scaling, offsets, functions

TMtx& TMtx::Scale(double Factor) {
    if (Factor != 1) kern::Scale(Values1D(), Doubles(*this), Factor);
    return *this;
}

TMtx& TMtx::Scale(const TCplx& Factor) {
    // A real factor scales both parts alike (and keeps inf·0 out of the cross terms).
    if (!FComplex || Factor.Im == 0) return Scale(Factor.Re);
    kern::CplxScale(Values1D(), Sz(Length()), Factor.Re, Factor.Im);
    return *this;
}

TMtx& TMtx::Sign() { return Scale(-1.0); }

TMtx& TMtx::Offset(double Value) {
    if (FComplex)
        kern::CplxOffset(Values1D(), Sz(Length()), Value, 0.0);
    else
        kern::Offset(Values1D(), Sz(Length()), Value);
    return *this;
}

TMtx& TMtx::SqrElem(const TMtx& Mtx) {
    if (&Mtx == this) ERaise("Mtx = Self");
    if (Mtx.Length() == 0) return *this;
    Size(Mtx.FRows, Mtx.FCols, Mtx.FComplex);
    if (FComplex)
        kern::CplxSqr(Values1D(), Mtx.Values1D(), Sz(Length()));
    else
        kern::Sqr(Values1D(), Mtx.Values1D(), Sz(Length()));
    return *this;
}

TMtx& TMtx::SqrtElem() {
    if (FComplex)
        kern::CplxSqrt(Values1D(), Sz(Length()));
    else
        kern::Sqrt(Values1D(), Sz(Length()));
    return *this;
}

TMtx& TMtx::Ln() {
    if (FComplex)
        kern::CplxLn(Values1D(), Sz(Length()));
    else
        kern::Ln(Values1D(), Sz(Length()));
    return *this;
}

TMtx& TMtx::InvElem(double Threshold) {
    // As the in-place vector reciprocal: a complex threshold bounds |z|^2.
    if (FComplex)
        kern::CplxInvThresh(Values1D(), Sz(Length()), std::sqrt(Threshold));
    else
        kern::InvThresh(Values1D(), Sz(Length()), Threshold);
    return *this;
}

// ================================================================== reductions

double TMtx::Sum() const {
    if (FComplex) ERaise("Complex = True");
    if (Length() == 0) return NAN;
    return detail::PairwiseSum(Values1D(), Sz(Length()));
}

void TMtx::SumCols(TVec& Vec) const {
    Vec.Size(FCols, FComplex);
    kern::ColumnSums(Values1D(), Sz(FRows), Sz(FComplex ? 2 * FCols : FCols), Vec.Values());
}

void TMtx::SumRows(TVec& Vec) const {
    Vec.Size(FRows, FComplex);
    const auto n = Sz(FCols);
    for (int r = 0; r < FRows; ++r) {
        if (FComplex) {
            const double* row = reinterpret_cast<const double*>(CValues(r));
            Vec.CValues()[r] = TCplx{detail::PairwiseSumStrided(row, n, 2), detail::PairwiseSumStrided(row + 1, n, 2)};
        } else {
            Vec.Values()[r] = detail::PairwiseSum(Values(r), n);
        }
    }
}

void TMtx::MeanCols(TVec& Vec) const {
    SumCols(Vec);
    Vec.Scale(1.0 / FRows);
}

void TMtx::MeanRows(TVec& Vec) const {
    SumRows(Vec);
    Vec.Scale(1.0 / FCols);
}

}  // namespace Tesmora

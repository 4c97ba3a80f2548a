// TVec: elementwise arithmetic, reductions beyond the core ones, autocorrelation, polar
// conversion and the drawing envelope.
//
// Method: each member checks its arguments, sizes Self and hands the inner loop to
// detail/Kernels (vectorized loops; see there for the reciprocal-with-threshold rule and the
// accuracy of exp/ln/pow). Mixed real/complex operands are combined by kernels that read the
// real operand as complex with zero imaginary parts (add, subtract) or as a factor of both parts
// (multiply), which is what promoting it into a complex temporary would give, without the copy.
//
// Sums of complex elements are pairwise (detail/Reduce.h), as for the real reductions.
// Aliasing: a producing member that rejects Self as a source does so with a fixed message; when
// ConditionCheck switches that check off, the source is copied into a pool temporary first, so
// the kernels never see overlapping arrays. Unchecked length or range mismatches leave Self
// unchanged rather than touch memory outside the objects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <tesmora/Pellaro.h>
#include "detail/Kernels.h"
#include "detail/Reduce.h"

namespace Tesmora {

namespace kern = detail::kernel;

namespace {

inline std::size_t Sz(int n) noexcept { return static_cast<std::size_t>(n); }
inline std::size_t Doubles(const TVec& v) noexcept { return static_cast<std::size_t>(v.DoubleCount()); }
inline int KindOf(const TVec& v) noexcept { return v.Complex() ? 2 : 1; }
inline std::int64_t Sum64(int a, int b) noexcept { return static_cast<std::int64_t>(a) + b; }

// The reciprocal threshold DivideVec uses for complex denominators: 2^-511 (1 + 2^-52), the
// smallest magnitude whose square is still a normal double.
const double CplxDivideThreshold = std::bit_cast<double>(std::uint64_t{0x1FF0000000000001});

// Src itself, or a pool copy of it when Src is Self (possible only with ConditionCheck off).
class TUnaliased {
public:
    TUnaliased(const TVec& Self, const TVec& Src) : FSrc(&Src) {
        if (&Self != &Src) return;
        FTemp.emplace();
        (*FTemp)->Copy(Src);
        FSrc = FTemp->get();
    }
    const TVec& operator*() const noexcept { return *FSrc; }
    const TVec* operator->() const noexcept { return FSrc; }

private:
    std::optional<TVecTemp> FTemp;
    const TVec* FSrc;
};

// The one dispatch of the elementwise members. In place: the real kernel over Length doubles or
// the complex one over Length elements. From a source: Self takes the source's kind and length
// (an empty source leaves Self as it is, Self as its own source works on a pool copy), then the
// kernel of that kind runs from source to Self. A member is then one line naming its kernels.
using TInPlaceKernel = void (*)(double*, std::size_t) noexcept;
using TSourceKernel = void (*)(double*, const double*, std::size_t) noexcept;

template <class Real, class Cplx>
TVec& ApplyInPlace(TVec& Self, Real RealKernel, Cplx CplxKernel) {
    if (Self.Complex())
        CplxKernel(Self.Values(), Sz(Self.Length()));
    else
        RealKernel(Self.Values(), Sz(Self.Length()));
    return Self;
}

TVec& ApplyInPlace(TVec& Self, TInPlaceKernel RealKernel, TInPlaceKernel CplxKernel) {
    return ApplyInPlace<TInPlaceKernel, TInPlaceKernel>(Self, RealKernel, CplxKernel);
}

template <class Real, class Cplx>
TVec& ApplyFrom(TVec& Self, const TVec& Src, Real RealKernel, Cplx CplxKernel) {
    if (Src.Length() == 0) return Self;
    const TUnaliased src(Self, Src);
    Self.Size(*src);
    if (Self.Complex())
        CplxKernel(Self.Values(), src->Values(), Sz(Self.Length()));
    else
        RealKernel(Self.Values(), src->Values(), Sz(Self.Length()));
    return Self;
}

TVec& ApplyFrom(TVec& Self, const TVec& Src, TSourceKernel RealKernel, TSourceKernel CplxKernel) {
    return ApplyFrom<TSourceKernel, TSourceKernel>(Self, Src, RealKernel, CplxKernel);
}

void CheckRange(int Index, int Len, int Length) {
    if (Len < 0 || Index < 0) ERaise("(Len <= 0) or (Index < 0)");
    if (Sum64(Index, Len) > Length) ERaise("Index+Len > Length");
}

// Running best of the magnitude-ordered selection: replaces the best when the candidate's
// squared magnitude is strictly better, or equal and the candidate orders after (Max) or
// before (Min) it. The first element with a NaN part is the result, as a NaN is for the real
// Max and Min.
int SelectByMagnitude(const TCplx* z, int Index, int Len, bool Largest, TCplx& Best) {
    int best = Index;
    double bestPower = z[Index].Re * z[Index].Re + z[Index].Im * z[Index].Im;
    for (int i = Index + 1; i < Index + Len && !std::isnan(bestPower); ++i) {
        const double p = z[i].Re * z[i].Re + z[i].Im * z[i].Im;
        if (std::isnan(p)) {
            // A NaN element is the answer: passing over it would hide it behind the rest.
            best = i;
            break;
        }
        const bool better = Largest ? (p > bestPower || (p == bestPower && CplxGreater(z[i], z[best])))
                                    : (p < bestPower || (p == bestPower && CplxLess(z[i], z[best])));
        if (better) {
            best = i;
            bestPower = p;
        }
    }
    Best = z[best];
    return best;
}

}  // namespace

// ================================================================== binary operations

TVec& TVec::Add(const TVec& Vec, double FactorRe, double FactorIm) {
    if (ConditionCheck) {
        if (&Vec == this) ERaise("TVec.Add: Self = Vec");
        if (Vec.FLength != FLength) ERaise("Vec.Length <> Length");
    }
    const bool plain = FactorRe == 1 && FactorIm == 0;
    if (!plain && Vec.FComplex != FComplex) ERaise("TVec.Add: Vec.Complex <> Complex");
    if (Vec.FLength != FLength || FLength == 0) return *this;
    const TUnaliased src(*this, Vec);
    const auto n = Sz(FLength);
    if (!plain) {
        if (FComplex)
            kern::CplxAxpy(Values(), src->Values(), n, FactorRe, FactorIm);
        else
            kern::Axpy(Values(), src->Values(), n, FactorRe);
    } else if (FComplex == src->FComplex) {
        kern::Add(Values(), src->Values(), Doubles(*this));
    } else if (FComplex) {
        kern::CplxAddReal(Values(), src->Values(), n);
    } else {
        // Self is the real operand: it becomes complex, Self := Vec + (Self, 0).
        TVecTemp self;
        self->Copy(*this);
        Size(FLength, true);
        kern::Copy(Values(), src->Values(), 2 * n);
        kern::CplxAddReal(Values(), self->Values(), n);
    }
    return *this;
}

TVec& TVec::Sub(const TVec& Vec) {
    if (Vec.FLength != FLength) ERaise("Vec.Length <> Length");
    if (&Vec == this) ERaise("Vec = Src");
    if (FLength == 0) return *this;
    const auto n = Sz(FLength);
    if (FComplex == Vec.FComplex) {
        kern::Sub(Values(), Vec.Values(), Doubles(*this));
    } else if (FComplex) {
        kern::CplxSubReal(Values(), Vec.Values(), n);
    } else {
        // Self := (Self, 0) − Vec, computed as −Vec + (Self, 0).
        TVecTemp self;
        self->Copy(*this);
        Size(FLength, true);
        kern::Copy(Values(), Vec.Values(), 2 * n);
        kern::Scale(Values(), 2 * n, -1.0);
        kern::CplxAddReal(Values(), self->Values(), n);
    }
    return *this;
}

TVec& TVec::Mul(const TVec& Vec) {
    if (FLength != Vec.FLength) ERaise("Length <> Vec.Length");
    if (&Vec == this) ERaise("Self = Vec");
    if (FLength == 0) return *this;
    const auto n = Sz(FLength);
    if (FComplex == Vec.FComplex) {
        if (FComplex)
            kern::CplxMul(Values(), Vec.Values(), n);
        else
            kern::Mul(Values(), Vec.Values(), n);
    } else if (FComplex) {
        kern::CplxMulReal(Values(), Vec.Values(), n);
    } else {
        TVecTemp self;
        self->Copy(*this);
        Size(FLength, true);
        kern::Copy(Values(), Vec.Values(), 2 * n);
        kern::CplxMulReal(Values(), self->Values(), n);
    }
    return *this;
}

namespace {
// The checks shared by the producing Add/Sub/Mul; KindMessage differs between them.
void CheckPair(const TVec& Self, const TVec& Vec1, const TVec& Vec2, const char* KindMessage) {
    if (Vec1.Length() != Vec2.Length()) ERaise("Vec1.Length <> Vec2.Length");
    if (Vec1.Complex() != Vec2.Complex()) ERaise(KindMessage);
    if (&Self == &Vec1 || &Self == &Vec2) ERaise("(Self = Vec1) or (Self = Vec2)");
}
}  // namespace

TVec& TVec::Add(const TVec& Vec1, const TVec& Vec2) {
    CheckPair(*this, Vec1, Vec2, "Vec1.Complex <> Vec2.Complex");
    if (Vec1.FLength == 0) return *this;
    Size(Vec1);
    kern::Add(Values(), Vec1.Values(), Vec2.Values(), Doubles(*this));
    return *this;
}

TVec& TVec::Sub(const TVec& Vec1, const TVec& Vec2) {
    CheckPair(*this, Vec1, Vec2, "Vec1.Complex  <> Vec2.Complex");
    if (Vec1.FLength == 0) return *this;
    Size(Vec1);
    kern::Sub(Values(), Vec1.Values(), Vec2.Values(), Doubles(*this));
    return *this;
}

TVec& TVec::Mul(const TVec& Vec1, const TVec& Vec2) {
    CheckPair(*this, Vec1, Vec2, "Vec1.Complex  <> Vec2.Complex");
    if (Vec1.FLength == 0) return *this;
    Size(Vec1);
    if (FComplex)
        kern::CplxMul(Values(), Vec1.Values(), Vec2.Values(), Sz(FLength));
    else
        kern::Mul(Values(), Vec1.Values(), Vec2.Values(), Sz(FLength));
    return *this;
}

namespace {
enum class TRangeOp { Add, Sub };

// Shared body of the ranged Add and Sub; only their messages differ.
TVec& RangeOp(TVec& Self, const TVec& Vec1, const TVec& Vec2, int Vec1Index, int Vec2Index, int Index, int Len,
              TRangeOp Op) {
    if (Len == 0) return Self;
    const bool isAdd = Op == TRangeOp::Add;
    if (Self.ConditionCheck) {
        if (Len < 0 || Index < 0 || Vec1Index < 0 || Vec2Index < 0)
            ERaise(isAdd ? "(Len <= 0) or (Index < 0) or (Vec1Index < 0) or (Vec2Index < 0)"
                         : "(Len <= 0) or (Index < 0) or (VecIndex < 0)");
        if (Sum64(Vec1Index, Len) > Vec1.Length()) ERaise("(Vec1Index + Len) > Vec1.Length");
        if (Sum64(Vec2Index, Len) > Vec2.Length()) ERaise("(Vec2Index + Len) > Vec2.Length");
        if (Sum64(Index, Len) > Self.Length()) ERaise("(Index + Len) > Length");
        if (Vec1.Complex() != Vec2.Complex()) ERaise("Vec1.Complex  <> Vec2.Complex");
        if (isAdd && Self.Complex() != Vec2.Complex()) ERaise("Complex  <> Vec2.Complex");
        if (!isAdd && Self.Complex() != Vec1.Complex()) ERaise("Complex <> Vec1.Complex");
        if (&Self == &Vec1 || &Self == &Vec2) ERaise("(Self = Vec1) or (Self = Vec2)");
    }
    const bool valid = Len > 0 && Index >= 0 && Vec1Index >= 0 && Vec2Index >= 0 && Sum64(Vec1Index, Len) <= Vec1.Length() &&
                       Sum64(Vec2Index, Len) <= Vec2.Length() && Sum64(Index, Len) <= Self.Length() &&
                       Vec1.Complex() == Vec2.Complex() && Self.Complex() == Vec1.Complex();
    if (!valid) return Self;
    const TUnaliased a(Self, Vec1);
    const TUnaliased b(Self, Vec2);
    const std::size_t k = static_cast<std::size_t>(KindOf(Self));
    double* dst = Self.Values() + k * Sz(Index);
    const double* pa = a->Values() + k * Sz(Vec1Index);
    const double* pb = b->Values() + k * Sz(Vec2Index);
    if (isAdd)
        kern::Add(dst, pa, pb, k * Sz(Len));
    else
        kern::Sub(dst, pa, pb, k * Sz(Len));
    return Self;
}
}  // namespace

TVec& TVec::Add(const TVec& Vec1, const TVec& Vec2, int Vec1Index, int Vec2Index, int Index, int Len) {
    return RangeOp(*this, Vec1, Vec2, Vec1Index, Vec2Index, Index, Len, TRangeOp::Add);
}

TVec& TVec::Sub(const TVec& Vec1, const TVec& Vec2, int Vec1Index, int Vec2Index, int Index, int Len) {
    return RangeOp(*this, Vec1, Vec2, Vec1Index, Vec2Index, Index, Len, TRangeOp::Sub);
}

// ================================================================== division and reciprocals

TVec& TVec::DivideVec(const TVec& Num, const TVec& Den) {
    if (ConditionCheck) {
        if (Num.FLength != Den.FLength) ERaise("Num.Length <> Den.Length");
        if (&Num == this || &Den == this) ERaise("(Self = Num) or (Self = Den)");
    }
    if (Num.FComplex != Den.FComplex) ERaise("Num.Complex <> Den.Complex");
    if (Num.FLength != Den.FLength || Num.FLength == 0) return *this;
    const TUnaliased num(*this, Num);
    const TUnaliased den(*this, Den);
    Size(Num);
    const auto n = Sz(FLength);
    if (FComplex) {
        kern::CplxInvThresh(Values(), den->Values(), n, CplxDivideThreshold);
        kern::CplxMul(Values(), num->Values(), n);
    } else {
        kern::Div(Values(), num->Values(), den->Values(), n);
    }
    return *this;
}

TVec& TVec::DivideVec(const TVec& Vec) {
    if (ConditionCheck) {
        if (Vec.FLength != FLength) ERaise("Vec.Length <> Length");
        if (Vec.FComplex != FComplex) ERaise("Vec.Complex  <> Complex");
        if (&Vec == this) ERaise("(Self = Vec)");
    }
    if (Vec.FLength != FLength || Vec.FComplex != FComplex || FLength == 0) return *this;
    const TUnaliased src(*this, Vec);
    const auto n = Sz(FLength);
    if (FComplex) {
        TVecTemp inv;
        inv->Size(FLength, true);
        kern::CplxInvThresh(inv->Values(), src->Values(), n, CplxDivideThreshold);
        kern::CplxMul(Values(), inv->Values(), n);
    } else {
        kern::Div(Values(), src->Values(), n);
    }
    return *this;
}

TVec& TVec::Divide(const TVec& Vec, double Threshold) {
    if (ConditionCheck) {
        if (Vec.FLength != FLength) ERaise("Vec.Length <> Length");
        if (Vec.FComplex != FComplex) ERaise("Vec.Complex  <> Complex");
        if (&Vec == this) ERaise("(Self = Vec)");
    }
    if (Vec.FLength != FLength || Vec.FComplex != FComplex || FLength == 0) return *this;
    TVecTemp inv;
    inv->Inv(Vec, Threshold);
    if (FComplex)
        kern::CplxMul(Values(), inv->Values(), Sz(FLength));
    else
        kern::Mul(Values(), inv->Values(), Sz(FLength));
    return *this;
}

TVec& TVec::Inv(double Threshold) {
    // The in-place complex form bounds |z|^2, hence the square root (detail/Kernels.h).
    const double root = std::sqrt(Threshold);
    return ApplyInPlace(
        *this, [=](double* x, std::size_t n) { kern::InvThresh(x, n, Threshold); },
        [=](double* x, std::size_t n) { kern::CplxInvThresh(x, n, root); });
}

TVec& TVec::Inv(const TVec& Vec, double Threshold) {
    if (&Vec == this) {
        // In place, but with the two-operand form's threshold.
        return ApplyInPlace(
            *this, [=](double* x, std::size_t n) { kern::InvThresh(x, n, Threshold); },
            [=](double* x, std::size_t n) { kern::CplxInvThresh(x, n, Threshold); });
    }
    return ApplyFrom(
        *this, Vec, [=](double* dst, const double* src, std::size_t n) { kern::InvThresh(dst, src, n, Threshold); },
        [=](double* dst, const double* src, std::size_t n) { kern::CplxInvThresh(dst, src, n, Threshold); });
}

// ================================================================== scaling and offsets

TVec& TVec::Scale(double Factor) {
    if (Factor != 1) kern::Scale(Values(), Doubles(*this), Factor);
    return *this;
}

TVec& TVec::Scale(const TCplx& Factor) {
    // A real factor scales both parts alike; that also keeps an infinite part from turning
    // into NaN through inf·0 in the cross terms of a complex product.
    if (!FComplex || Factor.Im == 0) return Scale(Factor.Re);
    kern::CplxScale(Values(), Sz(FLength), Factor.Re, Factor.Im);
    return *this;
}

TVec& TVec::Scale(double Factor, int Index, int Len) {
    if (Len == 0) return *this;
    CheckRange(Index, Len, FLength);
    const std::size_t k = static_cast<std::size_t>(KindOf(*this));
    kern::Scale(Values() + k * Sz(Index), k * Sz(Len), Factor);
    return *this;
}

TVec& TVec::Offset(double Value) {
    if (FComplex)
        kern::CplxOffset(Values(), Sz(FLength), Value, 0.0);
    else
        kern::Offset(Values(), Sz(FLength), Value);
    return *this;
}

TVec& TVec::Offset(const TCplx& Value) {
    if (!FComplex) return Offset(Value.Re);
    kern::CplxOffset(Values(), Sz(FLength), Value.Re, Value.Im);
    return *this;
}

TVec& TVec::Sign() { return Scale(-1.0); }

// ================================================================== elementwise functions

TVec& TVec::Sqr() { return ApplyInPlace(*this, kern::Sqr, kern::CplxSqr); }

TVec& TVec::Sqr(const TVec& Vec) {
    if (&Vec == this) return Sqr();
    return ApplyFrom(*this, Vec, kern::Sqr, kern::CplxSqr);
}

TVec& TVec::Sqrt() { return ApplyInPlace(*this, kern::Sqrt, kern::CplxSqrt); }

TVec& TVec::Ln() { return ApplyInPlace(*this, kern::Ln, kern::CplxLn); }

TVec& TVec::Ln(const TVec& Vec) {
    if (&Vec == this) return Ln();
    return ApplyFrom(*this, Vec, kern::Ln, kern::CplxLn);
}

TVec& TVec::Exp() { return ApplyInPlace(*this, kern::Exp, kern::CplxExp); }

TVec& TVec::Exp(int Index, int Len) {
    if (Len == 0) return *this;
    CheckRange(Index, Len, FLength);
    if (FComplex)
        kern::CplxExp(Values() + 2 * Sz(Index), Sz(Len));
    else
        kern::Exp(Values() + Sz(Index), Sz(Len));
    return *this;
}

TVec& TVec::Power(double Exponent) {
    return ApplyInPlace(
        *this, [=](double* x, std::size_t n) { kern::Power(x, n, Exponent); },
        [=](double* x, std::size_t n) { kern::CplxPower(x, n, Exponent); });
}

TVec& TVec::IntPower(int n) {
    return ApplyInPlace(
        *this, [=](double* x, std::size_t count) { kern::IntPower(x, count, n); },
        [=](double* x, std::size_t count) { kern::CplxIntPower(x, count, n); });
}

TVec& TVec::Trunc() {
    kern::Trunc(Values(), Doubles(*this));
    return *this;
}

TVec& TVec::Trunc(const TVec& Vec) {
    if (&Vec == this) return Trunc();
    // Real and imaginary parts alike: the complex form is the real kernel over twice the doubles.
    return ApplyFrom(
        *this, Vec, kern::Trunc, [](double* dst, const double* src, std::size_t n) noexcept { kern::Trunc(dst, src, 2 * n); });
}

TVec& TVec::Abs(const TVec& Vec) {
    if (&Vec == this) ERaise("Self = Vec");
    if (Vec.FLength == 0) return *this;
    if (Vec.FComplex) return Mag(Vec);
    Size(Vec.FLength, false);
    kern::Abs(Values(), Vec.Values(), Sz(FLength));
    return *this;
}

TVec& TVec::Mag(const TVec& Vec) {
    if (!Vec.FComplex) ERaise("Complex = False");
    if (&Vec == this) ERaise("Self = Vec");
    if (Vec.FLength == 0) return *this;
    Size(Vec.FLength, false);
    kern::Mag(Values(), Vec.Values(), Sz(FLength));
    return *this;
}

TVec& TVec::Conj(const TVec& Vec) {
    if (&Vec == this) {
        if (FComplex) kern::Conj(Values(), Sz(FLength));
        return *this;
    }
    if (Vec.FLength == 0) return *this;
    if (!Vec.FComplex) return Copy(Vec);
    Size(Vec);
    kern::Conj(Values(), Vec.Values(), Sz(FLength));
    return *this;
}

TVec& TVec::Reverse() { return ApplyInPlace(*this, kern::Reverse, kern::ReverseCplx); }

TVec& TVec::Normalize(const TVec& Vec, double SubOffset, double DivFactor) {
    if (Vec.FComplex) ERaise("Vec.Complex = True");
    if (&Vec == this) ERaise("Self = Vec");
    if (Vec.FLength == 0) return *this;
    Size(Vec);
    kern::Normalize(Values(), Vec.Values(), Sz(FLength), SubOffset, DivFactor);
    return *this;
}

TVec& TVec::Normalize(const TVec& Vec, const TCplx& SubOffset, double DivFactor) {
    if (&Vec == this) ERaise("Self = Vec");
    if (Vec.FLength == 0) return *this;
    // Self takes Vec's kind: a real Vec is shifted by the real part of the offset.
    Size(Vec);
    if (FComplex)
        kern::CplxNormalize(Values(), Vec.Values(), Sz(FLength), SubOffset.Re, SubOffset.Im, DivFactor);
    else
        kern::Normalize(Values(), Vec.Values(), Sz(FLength), SubOffset.Re, DivFactor);
    return *this;
}

TVec& TVec::Difference(const TVec& Vec, int VecIndex, int Index, int Len) {
    if (ConditionCheck) {
        if (Sum64(Len, VecIndex) > Vec.FLength) ERaise("(Len + VecIndex) > Vec.Length");
        if (Sum64(Len, Index) > FLength) ERaise("(Len + Index) > Length");
        if (FComplex != Vec.FComplex) ERaise("Complex <> Vec.Complex");
        if (&Vec == this) ERaise("Vec = Self");
    }
    if (Len < 2 || VecIndex < 0 || Index < 0 || Sum64(Len, VecIndex) > Vec.FLength || Sum64(Len, Index) > FLength ||
        FComplex != Vec.FComplex)
        return *this;
    const TUnaliased src(*this, Vec);
    const std::size_t k = static_cast<std::size_t>(KindOf(*this));
    const double* x = src->Values() + k * Sz(VecIndex);
    kern::Sub(Values() + k * Sz(Index), x + k, x, k * Sz(Len - 1));
    return *this;
}

TVec& TVec::Ramp(double Offset, double Step) {
    if (FComplex) {
        kern::Fill(Values(), Doubles(*this), 0.0);
        kern::Ramp(Values(), Sz(FLength), 2, Offset, Step);
    } else {
        kern::Ramp(Values(), Sz(FLength), 1, Offset, Step);
    }
    return *this;
}

TVec& TVec::RealToCplx(const TVec& ReVec, const TVec& ImVec) {
    if (ReVec.FLength != ImVec.FLength) ERaise("ReVec.Length <> ImVec.Length");
    if (&ReVec == this || &ImVec == this) ERaise("(Self = ReVec) or (Self = ImVec)");
    if (ReVec.FComplex || ImVec.FComplex) ERaise("ReVec.Complex or ImVec.Complex");
    if (ReVec.FLength == 0) return *this;
    Size(ReVec.FLength, true);
    kern::RealToCplx(Values(), ReVec.Values(), ImVec.Values(), Sz(FLength));
    return *this;
}

TVec& TVec::ExtendToComplex(bool Zeros) {
    if (FComplex) return *this;
    TVecTemp real;
    real->Copy(*this);
    Size(FLength, true);
    kern::RealToCplx(Values(), real->Values(), Sz(FLength), !Zeros);
    return *this;
}

// ================================================================== signal-style operations

void TVec::CartToPolar(TVec& AmpltVec, TVec& PhaseVec) const {
    if (!FComplex) ERaise("TVec.CartToPolar: Not complex!");
    if (FLength == 0) return;
    if (&AmpltVec == this || &PhaseVec == this || &AmpltVec == &PhaseVec) {
        TVecTemp amplt, phase;
        CartToPolar(*amplt, *phase);
        AmpltVec.Copy(*amplt);
        PhaseVec.Copy(*phase);
        return;
    }
    AmpltVec.Size(FLength, false);
    PhaseVec.Size(FLength, false);
    kern::CartToPolar(AmpltVec.Values(), PhaseVec.Values(), Values(), Sz(FLength));
}

TVec& TVec::AutoCorrNormal(const TVec& Vec, int Lags) {
    if (Lags > Vec.FLength) ERaise("TVec.AutoCorrNormal: Lags > Vec.Length");
    if (&Vec == this) ERaise("TVec.AutoCorrNormal: Self = Vec");
    if (Vec.FLength == 0) return *this;
    const int lags = std::max(Lags, 0);
    Size(lags, Vec.FComplex);
    if (FComplex)
        kern::CplxAutoCorr(Values(), Vec.Values(), Sz(Vec.FLength), Sz(lags));
    else
        kern::AutoCorr(Values(), Vec.Values(), Sz(Vec.FLength), Sz(lags));
    return *this;
}

namespace {

// Maximum and minimum of a group of samples, NaN skipped unless the group holds nothing else.
struct TEnvelope {
    double Max = 0;
    double Min = 0;
    bool Any = false;
    void Add(double y) noexcept {
        if (!Any) {
            Max = Min = y;
            Any = true;
            return;
        }
        if (y > Max || Max != Max) Max = y;
        if (y < Min || Min != Min) Min = y;
    }
};

// Y-only envelope of y[0..n) in blocks of step samples into out (2 values per block).
void BlockEnvelope(const double* y, int n, int step, double* out) {
    int j = 0;
    for (int start = 0; start < n; start += step) {
        const int len = std::min(step, n - start);
        out[j++] = detail::MaxValue(y + start, Sz(len));
        out[j++] = detail::MinValue(y + start, Sz(len));
    }
}

// Abscissa-aware envelope: pairs over intervals of width 2w of x starting at x[0]; samples
// beyond the last interval go into the last pair, an interval without samples repeats the
// pair before it.
void IntervalEnvelope(const double* x, const double* y, int n, int pairs, double* out) {
    std::vector<TEnvelope> env(Sz(pairs));
    const double x0 = x[0];
    const double width = (x[n - 1] - x0) / pairs;  // 2w
    const bool usable = width != 0 && std::isfinite(width);
    for (int i = 0; i < n; ++i) {
        int k = 0;
        if (usable) {
            const double pos = (x[i] - x0) / width;
            if (pos != pos) continue;  // NaN abscissa: the sample has no place
            k = pos <= 0 ? 0 : (pos >= pairs - 1 ? pairs - 1 : static_cast<int>(pos));
        }
        env[Sz(k)].Add(y[i]);
    }
    for (int k = 0; k < pairs; ++k) {
        const TEnvelope& e = env[Sz(k)];
        if (e.Any) {
            out[2 * k] = e.Max;
            out[2 * k + 1] = e.Min;
        } else {
            out[2 * k] = k > 0 ? out[2 * k - 2] : NAN;
            out[2 * k + 1] = k > 0 ? out[2 * k - 1] : NAN;
        }
    }
}

}  // namespace

TVec& TVec::PixelDownSample(int Count, const TVec& Src, const TVec* X, TVec* NX, bool YOnly) {
    if (ConditionCheck) {
        if (!YOnly) {
            if (X == nullptr || NX == nullptr) ERaise("(X = nil) or (NX = nil)");
            if (X->FLength != Src.FLength) ERaise("SrcX.Length <> SrcY.Length");
        }
        if (Src.FComplex) ERaise("Src.Complex = True");
    }
    if (Src.FComplex || (!YOnly && (X == nullptr || NX == nullptr || X->FLength != Src.FLength))) return *this;
    const int n = Src.FLength;
    const int step = Count > 0 ? n / Count : 0;
    const bool withAbscissa = X != nullptr && NX != nullptr;
    if (step <= 2) {
        if (&Src != this) Copy(Src);
        if (withAbscissa && X != NX) NX->Copy(*X);
        return *this;
    }
    const int whole = n / step;
    const int outLength = 2 * whole + (n % step != 0 ? 2 : 0);
    // Src, X and the outputs may be the same objects: compute into temporaries first.
    TVecTemp y, nx;
    y->Size(outLength, false);
    if (YOnly) {
        BlockEnvelope(Src.Values(), n, step, y->Values());
        if (withAbscissa && X->FLength > 0) {
            nx->Size(outLength, false);
            kern::Ramp(nx->Values(), Sz(outLength), 1, X->Values()[0], step / 2.0);
        }
    } else {
        IntervalEnvelope(X->Values(), Src.Values(), n, outLength / 2, y->Values());
        nx->Size(outLength, false);
        const double w = (X->Values()[n - 1] - X->Values()[0]) / outLength;
        kern::Ramp(nx->Values(), Sz(outLength), 1, X->Values()[0], w);
    }
    Copy(*y);
    if (withAbscissa && nx->Length() > 0) NX->Copy(*nx);
    return *this;
}

// ================================================================== reductions

double TVec::DotProd(const TVec& Vec) const {
    if (FLength == 0 || Vec.FLength == 0) return NAN;
    if (Vec.FComplex || FComplex) ERaise("Vec.Complex or Self.Complex");
    return kern::Dot(Values(), Vec.Values(), Sz(std::min(FLength, Vec.FLength)));
}

void TVec::DotProd(const TVec& Vec, TCplx& Result, bool Conjugate) const {
    const int n = std::min(FLength, Vec.FLength);
    if (n == 0) {
        Result = CNAN;
        return;
    }
    if (!FComplex && !Vec.FComplex) {
        Result = TCplx{kern::Dot(Values(), Vec.Values(), Sz(n)), 0.0};
        return;
    }
    // A real operand counts as complex with zero imaginary parts.
    std::optional<TVecTemp> promoted;
    const double* a = Values();
    const double* b = Vec.Values();
    if (!FComplex || !Vec.FComplex) {
        promoted.emplace();
        const TVec& real = FComplex ? Vec : *this;
        (*promoted)->Size(n, true);
        kern::RealToCplx((*promoted)->Values(), real.Values(), Sz(n), false);
        (FComplex ? b : a) = (*promoted)->Values();
    }
    kern::CplxDot(a, b, Sz(n), Conjugate, Result.Re, Result.Im);
}

double TVec::NormL2() const {
    if (FLength == 0) return NAN;
    return kern::Norm2(Values(), Doubles(*this));
}

double TVec::NormL2(const TVec& Vec, bool Relative) const {
    const int n = std::min(FLength, Vec.FLength);
    if (n == 0) return NAN;
    std::optional<TVecTemp> promoted;
    const double* a = Values();
    const double* b = Vec.Values();
    std::size_t doubles = Sz(n);
    if (FComplex || Vec.FComplex) {
        doubles *= 2;
        if (!FComplex || !Vec.FComplex) {
            promoted.emplace();
            const TVec& real = FComplex ? Vec : *this;
            (*promoted)->Size(n, true);
            kern::RealToCplx((*promoted)->Values(), real.Values(), Sz(n), false);
            (FComplex ? b : a) = (*promoted)->Values();
        }
    }
    const double norm = kern::NormDiff(a, b, doubles);
    return Relative ? norm / kern::Norm2(b, doubles) : norm;
}

void TVec::Mean(TCplx& Result) const {
    if (!FComplex) ERaise("Complex = False");
    if (FLength == 0) {
        Result = C_ZERO;
        return;
    }
    Sum(Result);
    Result = TCplx{Result.Re / FLength, Result.Im / FLength};
}

void TVec::Mean(TCplx& Result, int Index, int Len) const {
    if (Len < 1 || Index < 0) {
        Result = C_ZERO;
        return;
    }
    if (Sum64(Index, Len) > FLength) ERaise("Index + Len > Length");
    if (!FComplex) ERaise("Complex = False");
    const double* x = Values() + 2 * Sz(Index);
    Result = TCplx{detail::PairwiseSumStrided(x, Sz(Len), 2) / Len, detail::PairwiseSumStrided(x + 1, Sz(Len), 2) / Len};
}

void TVec::Sum(TCplx& Result) const {
    if (!FComplex) ERaise("Complex = False");
    const double* x = Values();
    Result = FLength == 0 ? C_ZERO
                          : TCplx{detail::PairwiseSumStrided(x, Sz(FLength), 2), detail::PairwiseSumStrided(x + 1, Sz(FLength), 2)};
}

int TVec::Max(TCplx& AMax, int Index, int Len) const {
    if (!FComplex) ERaise("Complex = False");
    if (Sum64(Len, Index) > FLength) ERaise("Len+Index > Length");
    if (Len <= 0 || Index < 0) {
        AMax = CNAN;
        return 0;
    }
    return SelectByMagnitude(CValues(), Index, Len, true, AMax);
}

int TVec::Min(TCplx& AMin, int Index, int Len) const {
    if (!FComplex) ERaise("Complex = False");
    if (Sum64(Len, Index) > FLength) ERaise("Len+Index > Length");
    if (Len <= 0 || Index < 0) {
        AMin = CNAN;
        return 0;
    }
    return SelectByMagnitude(CValues(), Index, Len, false, AMin);
}

}  // namespace Tesmora

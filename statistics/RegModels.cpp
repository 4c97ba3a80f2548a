// Regression models: evaluators, derivatives and closed-form fits.
//
// PowerFit and ExpFit linearize by logarithms: ln y = ln B0 + B1·ln x (resp. + B1·x), fitted by
// weighted LinRegress with weights y² (times the caller's). The factor y² compensates to first
// order the transform's distortion of the errors: δ(ln y) ≈ δy/y, so weighting by y² makes the
// linearized sum of squares approximate the original one. The result is an estimate (also a
// good starting point for NLinRegress), not the nonlinear least-squares fit. With no point the
// transform can take (power law: none with x > 0 and y > 0; exponential: none with y > 0) the
// fit is NaN; so it is with a NaN anywhere in X or Y.
#include <tesmora/RegModels.h>

#include <cmath>
#include <string>

#include "detail/Guard.h"
#include "detail/Weights.h"
#include "detail/PositiveNaN.h"

namespace Tesmora {

namespace {

void NeedTwo(std::span<const double> B) {
    if (B.size() < 2) ERaise("Length(B) < 2");
}

// The log-linear fits share everything but the abscissa transform. Name: the caller's name, for
// its messages.
void LogFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights, bool LogX, const std::string& Name) {
    if (X.Length() != Y.Length()) throw Exception("X.Lenght <> Y.Length");
    if (X.Complex() || Y.Complex() || (Weights != nullptr && Weights->Complex()))
        ERaise(Name + ": X.Complex or Y.Complex or Weights.Complex");
    if (Weights != nullptr && Weights->Length() != X.Length()) ERaise(Name + ": Weights.Length <> X.Length");
    if (Weights != nullptr && detail::NegativeWeight(*Weights)) ERaise(Name + ": Weights < 0");
    const int n = X.Length();
    TVecTemp uT, vT, wT;
    TVec& u = *uT;
    TVec& v = *vT;
    TVec& w = *wT;
    u.Size(n, false);
    v.Size(n, false);
    w.Size(n, false);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double x = X[i];
        const double y = Y[i];
        if (std::isnan(x) || std::isnan(y)) {
            // A missing value is not a point outside the domain: dropping it would hide it in a fit.
            B.Size(2, false).SetVal(NAN);
            return;
        }
        if (!(y > 0) || (LogX && !(x > 0))) continue;
        u.Values()[k] = LogX ? std::log(x) : x;
        v.Values()[k] = std::log(y);
        w.Values()[k] = Weights != nullptr ? y * y * (*Weights)[i] : y * y;
        ++k;
    }
    if (k == 0) {
        // No point the transform can take: the data determine no coefficients.
        B.Size(2, false).SetVal(NAN);
        return;
    }
    u.Resize(k);
    v.Resize(k);
    w.Resize(k);
    LinRegress(u, v, B, &w, nullptr, nullptr);
    B.Values()[0] = detail::PositiveNaN(std::exp(B.Values()[0]));
}

}  // namespace

double LineEval(std::span<const double> B, double X) {
    NeedTwo(B);
    return B[0] + B[1] * X;
}

void LineEval(std::span<const double> B, const TVec& X, TVec& Y) {
    NeedTwo(B);
    Y.Copy(X).Scale(B[1]).Offset(B[0]);
}

void LineDeriv(const TRegressFunction&, double X, double, std::span<const double>, TVec& Grad) {
    Grad.SetIt(false, {1.0, X});
}

void LineFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights) {
    LinRegress(X, Y, B, Weights, nullptr, nullptr);
}

double PowerEval(std::span<const double> B, double X) {
    NeedTwo(B);
    return B[0] * Power(X, B[1]);
}

void PowerEval(std::span<const double> B, const TVec& X, TVec& Y) {
    NeedTwo(B);
    Y.Copy(X).Power(B[1]).Scale(B[0]);
}

void PowerDeriv(const TRegressFunction&, double X, double Y, std::span<const double> B, TVec& Grad) {
    NeedTwo(B);
    Grad.SetIt(false, {Y / B[0], Y * Ln(X)});
}

void PowerFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights) {
    LogFit(B, X, Y, Weights, true, "PowerFit");
}

double ExpEval(std::span<const double> B, double X) {
    NeedTwo(B);
    return B[0] * Exp(B[1] * X);
}

void ExpEval(std::span<const double> B, const TVec& X, TVec& Y) {
    NeedTwo(B);
    Y.Copy(X).Scale(B[1]).Exp().Scale(B[0]);
}

void ExpDeriv(const TRegressFunction&, double X, double Y, std::span<const double> B, TVec& Grad) {
    NeedTwo(B);
    Grad.SetIt(false, {Y / B[0], Y * X});
}

void ExpFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights) {
    LogFit(B, X, Y, Weights, false, "ExpFit");
}

double MulLinEval(std::span<const double> B, const TVec& X, bool Constant) {
    const int p = static_cast<int>(B.size());
    double s = 0;
    if (Constant) {
        if (p > 0) s = B[0];
        for (int k = 1; k < p; ++k) s += B[static_cast<std::size_t>(k)] * X[k];
    } else {
        for (int k = 0; k < p; ++k) s += B[static_cast<std::size_t>(k)] * X[k];
    }
    return s;
}

void MulLinEval(std::span<const double> B, const TMtx& A, TVec& Y, bool Constant) {
    TVecTemp bT;
    bT->CopyFromArray(B);
    if (!Constant) {
        Y.TensorProd(A, *bT, mtGeneral);
        return;
    }
    TMtxTemp mT;
    TMtx& m = *mT;
    m.Size(A.Rows(), A.Cols() + 1, A.Complex());
    m.SetVal(1.0);
    m.Copy(A, 0, 0, 0, 1, A.Rows(), A.Cols());
    Y.TensorProd(m, *bT, mtGeneral);
}

void MulLinFit(TVec& B, const TMtx& A, const TVec& Y, bool Constant, const TVec* Weights) {
    if (Weights != nullptr)
        MulLinRegress(Y, A, B, *Weights, Constant, nullptr, nullptr);
    else
        MulLinRegress(Y, A, B, Constant, nullptr, nullptr);
}

}  // namespace Tesmora

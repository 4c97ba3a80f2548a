// RegModels: ready-made regression models — straight line, power law, exponential and multiple
// linear — as evaluators that fit TRegressFunction, vector evaluators, derivative procedures
// that fit TDeriveProcedure, and quick closed-form fits through the linear estimators.
//
// The evaluators read B[0] and B[1] (the multiple linear one, every element of B); a shorter B
// raises "Length(B) < 2". The derivative procedures ignore RegressFun and take the model value
// Y from the caller. PowerFit and ExpFit raise their length message directly as the library
// exception (not through ERaise's path, as their design asks) and refuse complex input and
// negative weights with messages of their own; everything else propagates the messages of the
// routines it calls.
#pragma once

#include <span>

#include <tesmora/Pellaro.h>
#include <tesmora/Regress.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// The ready-made regression models.
enum TRegressionModel { rmLine, rmPower, rmPoly, rmExp, rmMulLin };

/// y = B0 + B1·x
/// A NaN in B or X propagates to the value (derivative); LineFit propagates a NaN in the data to B.
///@{
double LineEval(std::span<const double> B, double X);
void LineEval(std::span<const double> B, const TVec& X, TVec& Y);
void LineDeriv(const TRegressFunction& RegressFun, double X, double Y, std::span<const double> B, TVec& Grad);
void LineFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights = nullptr);
///@}

/// y = B0·x^B1
/// A NaN in B or X propagates to the value (derivative).
///@{
double PowerEval(std::span<const double> B, double X);
void PowerEval(std::span<const double> B, const TVec& X, TVec& Y);
void PowerDeriv(const TRegressFunction& RegressFun, double X, double Y, std::span<const double> B, TVec& Grad);
///@}
/// Log–log fit over the points with x > 0 and y > 0, weighted by y² (times Weights); NaN when
/// there is no such point.
/// A NaN in X, Y or Weights gives NaN coefficients.
void PowerFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights = nullptr);

/// y = B0·exp(B1·x)
/// A NaN in B or X propagates to the value (derivative).
///@{
double ExpEval(std::span<const double> B, double X);
void ExpEval(std::span<const double> B, const TVec& X, TVec& Y);
void ExpDeriv(const TRegressFunction& RegressFun, double X, double Y, std::span<const double> B, TVec& Grad);
///@}
/// Fit of ln y over the points with y > 0, weighted by y² (times Weights); NaN when there is no
/// such point.
/// A NaN in X, Y or Weights gives NaN coefficients.
void ExpFit(TVec& B, const TVec& X, const TVec& Y, const TVec* Weights = nullptr);

/// y = B0 + Σ_{k≥1} Bk·xk with Constant (X[0] unread), y = Σ Bk·xk without.
/// A NaN coefficient or a NaN in an X it reads propagates to the value.
double MulLinEval(std::span<const double> B, const TVec& X, bool Constant);
/// Y = A·B, or [1 | A]·B with Constant.
/// A NaN propagates to the values (coefficients) it reaches.
///@{
void MulLinEval(std::span<const double> B, const TMtx& A, TVec& Y, bool Constant);
void MulLinFit(TVec& B, const TMtx& A, const TVec& Y, bool Constant, const TVec* Weights = nullptr);
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END

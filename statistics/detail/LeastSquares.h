// The least-squares step shared by the multiple-regression estimators.
#pragma once

#include <tesmora/Pellaro.h>

namespace Tesmora::detail {

// Message raised when the design's columns are linearly dependent (numerically): the
// coefficients are then not determined and no numbers are returned.
inline constexpr const char* RankDeficientMessage = "Design matrix is rank deficient";

struct TLeastSquaresInfo {
    int RefinementSteps = 0;  // corrections applied after the plain QR solution
};

// B := the least-squares solution of M·B ≈ Y (M real, Rows >= Cols), refined to nearly the
// exact solution of the given doubles. LeadingOnes: the design is [1 M], a column of ones
// before M's columns (the regression constant), without a copy of M. V (optional): the unscaled covariance factor (MᵀM)⁻¹,
// formed as R⁻¹R⁻ᵀ. Y and B may be the same object. Non-finite input gives NAN results.
// With fewer rows than columns B is the minimum-norm solution and V cannot exist (raised).
// Raises RankDeficientMessage for linearly dependent columns, or, with fewer rows than
// columns, linearly dependent rows (the minimum-norm solution is then not determined either).
TLeastSquaresInfo SolveLeastSquares(const TMtx& M, const TVec& Y, TVec& B, TMtx* V, bool LeadingOnes = false);

// Y := M·B (LeadingOnes: [1 M]·B) with each element accumulated in twice the working precision
// and rounded once.
void AccurateProduct(const TMtx& M, const TVec& B, TVec& Y, bool LeadingOnes = false);

}  // namespace Tesmora::detail

// Linear and multiple linear regression and the regression statistics.
//
// LinRegress: the closed-form normal equations of the straight line, evaluated about the
// (weighted) means: D = S·Sxx − Sx² = S·Σw(x − x̄)², so c00 = 1/S + x̄²/Sxx°, c01 = −x̄/Sxx°,
// c11 = 1/Sxx° and B1 = Sxy°/Sxx°, B0 = ȳ − B1·x̄ (° = about the means). The same numbers as the
// raw sums give, without their cancellation on data far from the origin (NIST's Norris, Pontius).
//
// MulLinRegress: Householder QR refined in double-double (detail/LeastSquares.cpp) and
// V = R⁻¹R⁻ᵀ, itself refined for ill-conditioned designs. On NIST's eleven linear-regression sets
// the coefficients reach 13.2 to 15 correct digits and their standard deviations 13.4 to 16,
// except Filip (7.6 and 7.6), whose double-rounded design caps it there. The plain QR solution
// with V = (MᵀM)⁻¹ reaches 5.9 on Wampler5. The README's certification table lists every value.
// The constant is a column of ones the solver supplies itself: the design is not copied.
//
// RidgeRegress: the augmented least-squares problem [Z; √k·I]·B ≈ [Y; 0] through the same refined
// solver (a square system, m = 0, included).
//
// RegressTest: the three sums of squares in double-double about an accurately rounded mean; the
// significance is the F distribution's upper tail computed as such (FCCDF), so a p-value of
// 1e-23 keeps its digits where 1 − FCDF would return 0. No residual degrees of freedom leave
// the residual variance undetermined: NaN, not the 0 a division by nothing might suggest.
#include <tesmora/Regress.h>

#include <algorithm>
#include <cmath>

#include <tesmora/Probabilities.h>
#include <tesmora/Statistics.h>
#include "detail/Weights.h"
#include "detail/AccurateSum.h"
#include "detail/Guard.h"
#include "detail/LeastSquares.h"
#include "detail/PositiveNaN.h"

namespace Tesmora {

namespace {

using detail::NegativeWeight;

}  // namespace

// ================================================================== LinRegress

void LinRegress(const TVec& X, const TVec& Y, TVec& B, const TVec* Weights, TVec* YCalc, TMtx* V) {
    if (X.Length() != Y.Length()) ERaise("LinRegress : X.Length <> Y.Length");
    if (X.Complex() || Y.Complex()) ERaise("LinRegress : X.Complex or Y.Complex or Weights.Complex");
    if (Weights != nullptr && (Weights->Length() != X.Length() || Weights->Complex()))
        ERaise("LinRegress : (Weights.Length <> X.Length) or Weights.Complex)");
    if (Weights != nullptr && NegativeWeight(*Weights)) ERaise("LinRegress: Weights < 0");
    detail::Guarded("LinRegress : ", [&] {
        const int n = X.Length();
        const double* x = X.Values();
        const double* y = Y.Values();
        const double* w = Weights != nullptr ? Weights->Values() : nullptr;
        double s = 0, sx = 0, sy = 0;
        if (w == nullptr) {
            s = n;
#pragma omp simd reduction(+ : sx, sy)
            for (int i = 0; i < n; ++i) {
                sx += x[i];
                sy += y[i];
            }
        } else {
#pragma omp simd reduction(+ : s, sx, sy)
            for (int i = 0; i < n; ++i) {
                s += w[i];
                sx += w[i] * x[i];
                sy += w[i] * y[i];
            }
        }
        const double xm = sx / s;
        const double ym = sy / s;
        double sxx = 0, sxy = 0, cx = 0, cy = 0;
        // The sums of the deviations (cx, cy: zero but for rounding) correct the means' rounding.
        if (w == nullptr) {
#pragma omp simd reduction(+ : sxx, sxy, cx, cy)
            for (int i = 0; i < n; ++i) {
                const double dx = x[i] - xm;
                const double dy = y[i] - ym;
                sxx += dx * dx;
                sxy += dx * dy;
                cx += dx;
                cy += dy;
            }
        } else {
#pragma omp simd reduction(+ : sxx, sxy, cx, cy)
            for (int i = 0; i < n; ++i) {
                const double dx = x[i] - xm;
                const double dy = y[i] - ym;
                sxx += w[i] * dx * dx;
                sxy += w[i] * dx * dy;
                cx += w[i] * dx;
                cy += w[i] * dy;
            }
        }
        sxx -= cx * cx / s;
        sxy -= cx * cy / s;
        // All x equal (or no weight) leaves sxx = 0: the results are not finite, and any NaN
        // among them is the library's.
        const double c11 = detail::PositiveNaN(1.0 / sxx);
        const double c01 = detail::PositiveNaN(-xm * c11);
        const double c00 = detail::PositiveNaN(1.0 / s + xm * xm * c11);
        const double b1 = detail::PositiveNaN(sxy / sxx);
        const double b0 = detail::PositiveNaN(ym - b1 * xm);
        B.Size(2, false);
        B.Values()[0] = b0;
        B.Values()[1] = b1;
        if (YCalc != nullptr) {
            YCalc->Size(n, false);
            double* yc = YCalc->Values();
            for (int i = 0; i < n; ++i) yc[i] = detail::PositiveNaN(x[i] * b1 + b0);
        }
        if (V != nullptr) V->SetIt(2, 2, false, {c00, c01, c01, c11});
    });
}

// ================================================================== MulLinRegress

void MulLinRegress(const TVec& Y, const TMtx& A, TVec& B, bool Constant, TVec* YCalc, TMtx* V) {
    if (Y.Complex() || A.Complex()) ERaise("MulLinRegress: y.Complex or A.Complex");
    if (Y.Length() != A.Rows()) ERaise("MulLinRegress: y.Length <> A.Rows");
    detail::Guarded("MulLinRegress : ", [&] {
        detail::SolveLeastSquares(A, Y, B, V, Constant);
        if (YCalc != nullptr) detail::AccurateProduct(A, B, *YCalc, Constant);
    });
}

void MulLinRegress(const TVec& Y, const TMtx& A, TVec& B, const TVec& Weights, bool Constant, TVec* YCalc, TMtx* V) {
    if (Y.Complex() || A.Complex()) ERaise("MulLinRegress: Y.Complex or A.Complex");
    if (Y.Length() != Weights.Length()) ERaise("MulLinRegress: Y.Length<>Weights.Length");
    if (!Weights.Complex() && NegativeWeight(Weights)) ERaise("MulLinRegress: Weights < 0");
    detail::Guarded("MulLinRegress : ", [&] {
        // The solver's own check, reached here because the weighted form does not compare A.Rows.
        if (A.Rows() != Y.Length()) ERaise("fRows <> B.Length");
        if (Weights.Complex()) ERaise("Weights.Complex = True");
        const int n = Y.Length();
        const double* w = Weights.Values();
        detail::TDDAccumulator sum;
        for (int i = 0; i < n; ++i) sum.Add(w[i]);
        const double s = sum.Value();
        TVecTemp rT, yT;
        TMtxTemp mT;
        double* r = rT->Size(n, false).Values();
        for (int i = 0; i < n; ++i) r[i] = std::sqrt(w[i] / s);
        double* yw = yT->Size(n, false).Values();
        for (int i = 0; i < n; ++i) yw[i] = Y.Values()[i] * r[i];
        // The weighted design, its constant column (the weights' roots) included: one copy.
        const int lead = Constant ? 1 : 0;
        const int cols = A.Cols();
        TMtx& m = *mT;
        m.Size(n, cols + lead, false);
        for (int i = 0; i < n; ++i) {
            const double* src = A.Values(i);
            double* dst = m.Values(i);
            if (Constant) dst[0] = r[i];
            for (int j = 0; j < cols; ++j) dst[lead + j] = src[j] * r[i];
        }
        detail::SolveLeastSquares(m, *yT, B, V);
        // Fitted values straight from the unweighted design: a zero weight would make the
        // division by its square root undefined for its row.
        if (YCalc != nullptr) detail::AccurateProduct(A, B, *YCalc, Constant);
        if (V != nullptr) V->Scale(1.0 / s);
    });
}

// ================================================================== RidgeRegress

void RidgeRegress(const TVec& Y, const TMtx& A, double k, TVec& B) {
    if (Y.Complex() || A.Complex()) ERaise("RidgeRegress: (y.Complex) or (A.Complex)");
    if (Y.Length() != A.Rows()) ERaise("RidgeRegress: y.Length <> A.Rows");
    detail::Guarded("RidgeRegress : ", [&] {
        const int m = A.Rows();
        const int p = A.Cols();
        TVecTemp muT, sigmaT, yT;
        TMtxTemp gT;
        TVec& mu = *muT;
        TVec& sigma = *sigmaT;
        mu.Size(p, false);
        for (int j = 0; j < p; ++j) mu.Values()[j] = detail::AccurateMean(A.Values1D() + j, static_cast<std::size_t>(m), static_cast<std::size_t>(p));
        StdCols(A, sigma);
        // A column without spread keeps σ = 1: its standardized column is then 0.
        for (int j = 0; j < p; ++j)
            if (std::fabs(sigma.Values()[j]) < 1.4901161193847656e-8) sigma.Values()[j] = 1;
        // G = [Z; √k·I], right side [Y; 0].
        TMtx& g = *gT;
        g.Size(m + p, p, false);
        g.SetZero();
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < p; ++j) g.Values(i)[j] = (A.Values(i)[j] - mu.Values()[j]) / sigma.Values()[j];
        const double root = std::sqrt(k);
        for (int j = 0; j < p; ++j) g.Values(m + j)[j] = root;
        TVec& y = *yT;
        y.Size(m + p, false);
        std::copy(Y.Values(), Y.Values() + m, y.Values());
        std::fill(y.Values() + m, y.Values() + m + p, 0.0);
        detail::SolveLeastSquares(g, y, B, nullptr);
    });
}

// ================================================================== RegressTest

void RegressTest(const TVec& Y, const TVec& YCalc, TMtx& V, TRegStats& RegStats, const TVec* Weights) {
    if (Y.Length() != YCalc.Length()) ERaise("RegressTest: Y.Length <> YCalc.Length");
    if (Weights != nullptr && Weights->Length() != Y.Length()) ERaise("RegressTest: Weights.Length <> Y.Length");
    if (Y.Complex() || YCalc.Complex() || V.Complex() || (Weights != nullptr && Weights->Complex()))
        ERaise("RegressTest: Y.Complex or YCalc.Complex or V.Complex or Weights.Complex");
    // V is the p x p covariance factor of at least one coefficient: p comes from it.
    if (V.Rows() != V.Cols()) ERaise("RegressTest: V.Rows <> V.Cols");
    if (V.Cols() == 0) ERaise("RegressTest: V.Cols = 0");
    detail::Guarded("RegressTest : ", [&] {
        const int n = Y.Length();
        const int p = V.Cols();
        const int df = n - p;
        const double* y = Y.Values();
        const double* yc = YCalc.Values();
        const double* w = Weights != nullptr ? Weights->Values() : nullptr;
        const double ym = n > 0 ? detail::AccurateMean(y, static_cast<std::size_t>(n)) : NAN;
        detail::TDDAccumulator sst, ssr, sse;
        for (int i = 0; i < n; ++i) {
            const double wi = w != nullptr ? w[i] : 1.0;
            const double dt = y[i] - ym;
            const double dr = yc[i] - ym;
            const double de = y[i] - yc[i];
            sst.AddProduct(wi * dt, dt);
            ssr.AddProduct(wi * dr, dr);
            sse.AddProduct(wi * de, de);
        }
        TRegStats stats;
        stats.R2 = detail::PositiveNaN(ssr.Value() / sst.Value());
        if (df > 0) {
            stats.ResidualVar = sse.Value() / df;
            stats.AdjustedR2 = detail::PositiveNaN(1 - (1 - stats.R2) * (n - 1) / df);
            if (stats.ResidualVar > 0) {
                // With p = 1 there is no numerator degree of freedom: F divides by zero and
                // its tail is NaN.
                stats.F = ssr.Value() / ((p - 1) * stats.ResidualVar);
                stats.SignifProb = FCCDF(stats.F, p - 1, df);
            } else if (stats.ResidualVar == 0) {
                stats.F = INF;
                stats.SignifProb = 0;
            } else {
                // Non-finite data.
                stats.ResidualVar = stats.F = stats.SignifProb = NAN;
            }
        } else {
            // No residual degrees of freedom (as many coefficients as observations, or more):
            // the residual variance, and everything built on it, is not determined by the data.
            stats.ResidualVar = stats.AdjustedR2 = stats.F = stats.SignifProb = NAN;
        }
        stats.F = detail::PositiveNaN(stats.F);
        stats.SignifProb = detail::PositiveNaN(stats.SignifProb);
        V.Scale(stats.ResidualVar);
        detail::PositiveNaN(V.Values1D(), static_cast<std::size_t>(p) * static_cast<std::size_t>(p));
        RegStats = stats;
    });
}

void RegressTest(const TVec& Y, const TVec& YCalc, TMtx& V, TRegStats& RegStats, TVec& Residuals, TVec& BStdDev,
                 const TVec* Weights) {
    RegressTest(Y, YCalc, V, RegStats, Weights);
    detail::Guarded("RegressTest : ", [&] {
        const int n = Y.Length();
        TVecTemp resT;
        double* res = resT->Size(n, false).Values();
        for (int i = 0; i < n; ++i) res[i] = Y.Values()[i] - YCalc.Values()[i];
        Residuals.Size(n, false);
        std::copy(res, res + n, Residuals.Values());
        const int k = V.Cols();
        BStdDev.Size(k, false);
        for (int i = 0; i < k; ++i) BStdDev.Values()[i] = detail::PositiveNaN(std::sqrt(V.Values(i)[i]));
    });
}

}  // namespace Tesmora

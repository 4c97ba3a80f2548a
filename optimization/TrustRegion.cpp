// Trust-region Levenberg–Marquardt for nonlinear least squares: minimize Σ F_i(x)².
//
// J. J. Moré, "The Levenberg-Marquardt algorithm: implementation and theory", in G. A. Watson
// (ed.), Numerical Analysis, Lecture Notes in Mathematics 630, Springer 1978, pp. 105–116.
//
// Each iteration takes the Jacobian J at the current point x and the scaling D = diag(d), d_j the
// largest Euclidean norm column j of J has had so far, and finds a step p that minimizes ‖F + J·p‖
// within the trust region ‖D·p‖ <= Δ. The step is the Levenberg–Marquardt step
// p(λ) = −(JᵀJ + λDᵀD)⁻¹JᵀF: λ = 0 (Gauss–Newton) when that step lies within 1.1·Δ, otherwise the
// λ > 0 at which ‖D·p(λ)‖ is within 10 % of Δ, found by the safeguarded Newton iteration on
// φ(λ) = ‖D·p(λ)‖ − Δ of Moré's section 5 (at most ten steps: the 10 % are a generous target, and
// two or three steps usually reach it). Nothing is solved through JᵀJ: J is factored once per
// iteration by Householder QR with column pivoting, J·Π = Q·R, and each λ costs only the Givens
// rotations that fold √λ·D into R (O(n²) per λ, no pass over the data). The ratio ρ of the actual
// to the predicted reduction of ‖F‖² decides: ρ < 1e-4 rejects the step; ρ <= 1/4 shrinks Δ (by a
// factor from 1/10 to 1/2 chosen by the quadratic through the reduction); ρ >= 3/4, or a
// Gauss–Newton step with ρ > 1/4, sets Δ = 2·‖D·p‖. The predicted reduction is written as
// (‖J·p‖/‖F‖)² + 2·λ·(‖D·p‖/‖F‖)², a sum of non-negative terms, so it has no cancellation.
//
// Stops: the relative reductions of ‖F‖², actual and predicted, both at most Tol (or the machine
// epsilon when Tol is smaller) with ρ <= 2 (any ρ once the prediction is at the rounding level,
// where the ratio is noise); or Δ <= Tol·‖D·x‖ (the step is at the tolerance's size relative to
// the point); or F orthogonal to every column of J to rounding (a stationary point); or F = 0; or
// the trial-step limit. The scaling by column norms makes the iteration invariant under rescaled
// coefficients, which is what lets it cross the NIST problems whose coefficients differ by orders
// of magnitude. After a convergence test up to three Gauss–Newton steps follow (see polish below).
//
// Accuracy: the fixed point is where Jᵀ·F = 0 to rounding in the QR, so the derivatives' error
// sets the digits on problems with large residuals. Measured on the 27 NIST problems through
// NLinRegress with numeric derivatives (forward differences at √eps in the iteration, central
// ones for the final steps): at least 6.7 digits on every coefficient from both starts, except
// BoxBOD's first start, which no method leaves (README, certification table). With the forward
// differences alone Lanczos3 and Bennett5 stopped at 4.6–5.1.
// Non-finite values: a trial point whose residuals are not finite is a rejected step (Δ shrinks
// tenfold); residuals that are not finite at the start end the search there, and a Jacobian
// that is not finite at the current point ends it with that point and its (finite) sum of squares. Norms are formed with a power-of-two scaling when plain squares would overflow or
// underflow, and when ‖F‖ at the start lies beyond 2^±200 the residuals and the Jacobian are
// scaled by one power of two for the whole run, so the products of the step's algebra stay in
// range and the iteration does not depend on the residuals' units. Callbacks that resize their
// output are raised, not mended: a mended Jacobian would be a made-up one. Weak regions: a Jacobian that is singular at the solution gives the truncated
// (basic) Gauss–Newton step, and convergence there is linear.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include <tesmora/Optimization.h>
#include <tesmora/Strings.h>
#include "detail/Progress.h"

namespace Tesmora {

namespace {

constexpr double Eps = std::numeric_limits<double>::epsilon();
constexpr double Smallest = std::numeric_limits<double>::min();
constexpr int MaxLambdaSteps = 10;
// A relative reduction of ‖F‖² this small is the rounding of the sums, not progress.
constexpr double RoundingReduction = 100 * Eps;
constexpr double InitialRadiusFactor = 100;
// How much the final Gauss–Newton step may raise ‖F‖ (relative) and still be kept: rounding of
// residuals that are small beside the data.
constexpr double PolishSlack = 1e-10;
// Gauss–Newton steps at the end: the first from the iteration's own Jacobian brings the digits
// the reductions could not show; with FinalJac the later ones bring those of its more accurate
// derivatives (each contracts the error by about the derivatives' own).
constexpr int PolishSteps = 3;

// Σ Term(i) for i < N over four lanes merged in a fixed order: the same sum in every build,
// whether the compiler runs the lanes in vector registers or one after another (a reduction
// left to the vectorizer sums in an order of the build's choosing, and the fits' last digits
// would then differ between optimized and checked builds).
template <class Term>
double LaneSum(int N, Term&& T) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    for (; i + 4 <= N; i += 4) {
        s0 += T(i);
        s1 += T(i + 1);
        s2 += T(i + 2);
        s3 += T(i + 3);
    }
    for (; i < N; ++i) s0 += T(i);
    return (s0 + s1) + (s2 + s3);
}

// Euclidean norm; NaN when an element is not finite. The plain sum of squares serves when it
// neither overflows nor underflows; otherwise the elements are scaled by a power of two (exact).
double Norm(const double* A, int N) {
    double s = LaneSum(N, [A](int i) { return A[i] * A[i]; });
    if (s > 1e-280 && s < 1e280) return std::sqrt(s);
    double m = 0;
    for (int i = 0; i < N; ++i) {
        const double a = std::fabs(A[i]);
        if (!(a <= std::numeric_limits<double>::max())) return NAN;
        m = std::max(m, a);
    }
    if (m == 0) return 0;
    const int e = std::ilogb(m);
    s = 0;
    for (int i = 0; i < N; ++i) {
        const double a = std::ldexp(A[i], -e);
        s += a * a;
    }
    return std::ldexp(std::sqrt(s), e);
}

// Σ A_i·B_i.
double Dot(const double* A, const double* B, int N) {
    return LaneSum(N, [A, B](int i) { return A[i] * B[i]; });
}

// The QR factorization of J (stored by columns, the rows of JacT) with column pivoting, QᵀF, and
// the trust-region step solved from it.
class TLeastSquaresStep {
public:
    TLeastSquaresStep(int N, int M)
        : FN(N), FM(M), FCol(static_cast<std::size_t>(N)), FR(static_cast<std::size_t>(N) * N), FQtF(N), FS(FR.size()),
          FZ(N), FRow(N), FRhs(N), FWork(N), FPartial(N) {}

    // Factors the columns of J (JacT's rows, overwritten by the reflectors) and forms QᵀF, the
    // leading N elements of which are kept; QF is a work vector of M elements. ColNorm: the
    // columns' norms, which are the first pivoting step's.
    void Factor(TMtx& JacT, const double* ColNorm, const double* F, double* QF) {
        const int n = FN, m = FM;
        std::copy(F, F + m, QF);
        for (int j = 0; j < n; ++j) FCol[j] = j;
        std::fill(FR.begin(), FR.end(), 0.0);
        const int steps = std::min(n, m);
        for (int k = 0; k < steps; ++k) {
            // The pivot: the column with the largest norm below row k.
            int best = k;
            for (int j = k; j < n; ++j) {
                FPartial[j] = k == 0 ? ColNorm[FCol[j]] : Norm(JacT.Values(FCol[j]) + k, m - k);
                if (FPartial[j] > FPartial[best]) best = j;
            }
            std::swap(FCol[k], FCol[best]);
            std::swap(FPartial[k], FPartial[best]);
            double* a = JacT.Values(FCol[k]);
            const double norm = FPartial[k];
            double beta = 0;
            if (norm > 0) {
                // Reflector I − τ·v·vᵀ with v_k = 1 and v_i = a_i/(a_k − β) below: the division
                // is by at least the column's norm, and τ = (β − a_k)/β lies in [1, 2].
                beta = a[k] >= 0 ? -norm : norm;
                const double tau = (beta - a[k]) / beta;
                const double scale = 1 / (a[k] - beta);
                for (int i = k + 1; i < m; ++i) a[i] *= scale;
                const auto reflect = [&](double* B) {
                    const double w = tau * (B[k] + Dot(a + k + 1, B + k + 1, m - k - 1));
                    B[k] -= w;
                    for (int i = k + 1; i < m; ++i) B[i] -= w * a[i];
                };
                for (int j = k + 1; j < n; ++j) reflect(JacT.Values(FCol[j]));
                reflect(QF);
            }
            R(k, k) = beta;
        }
        // Above the diagonal R is what the reflections left in each column: a later pivot swap
        // moves whole columns, so the triangle is read only once every position is final (later
        // reflections touch only the rows below their own).
        for (int j = 1; j < n; ++j) {
            const double* a = JacT.Values(FCol[j]);
            for (int i = 0; i < std::min(j, steps); ++i) R(i, j) = a[i];
        }
        for (int k = 0; k < n; ++k) FQtF[k] = k < m ? QF[k] : 0.0;
    }

    // max_j |(JᵀF)_j| / (‖J_j‖·‖F‖): the cosine of the largest angle between F and a column of J.
    double GradientCosine(const double* ColNorm, double FNorm) const {
        double g = 0;
        for (int k = 0; k < FN; ++k) {
            const int c = FCol[k];
            if (ColNorm[c] == 0) continue;
            double s = 0;
            for (int i = 0; i <= k; ++i) s += R(i, k) * FQtF[i];
            g = std::max(g, std::fabs(s / (FNorm * ColNorm[c])));
        }
        return g;
    }

    // The step P (in the original order) for the trust region Delta and the scaling D, and its λ;
    // Lambda comes in as the last iteration's value, the first guess.
    void Step(const double* D, double Delta, double& Lambda, double* P) {
        const int n = FN;
        // Gauss–Newton: R·z = −QᵀF, truncated at the first zero diagonal element.
        int rank = n;
        for (int k = 0; k < n; ++k)
            if (R(k, k) == 0) {
                rank = k;
                break;
            }
        for (int k = 0; k < n; ++k) FRhs[k] = -FQtF[k];
        std::copy(FR.begin(), FR.end(), FS.begin());
        BackSubstitute(rank);
        double dxNorm = ScaledNorm(D, P);
        double phi = dxNorm - Delta;
        if (std::isfinite(dxNorm) && phi <= 0.1 * Delta) {
            Lambda = 0;
            return;
        }
        // Bounds on λ: lower −φ(0)/φ'(0) when J has full rank (0 otherwise), upper ‖(J·D⁻¹)ᵀF‖/Δ.
        double lower = 0;
        if (rank == n && std::isfinite(dxNorm) && dxNorm > 0) {
            lower = phi / (Delta * PhiDerivativeTerm(D, P, dxNorm));
            if (!std::isfinite(lower)) lower = 0;
        }
        for (int k = 0; k < n; ++k) {
            double s = 0;
            for (int i = 0; i <= k; ++i) s += R(i, k) * FQtF[i];
            FWork[k] = s / D[FCol[k]];
        }
        double upper = Norm(FWork.data(), n) / Delta;
        if (!(upper > 0)) upper = Smallest / std::min(Delta, 0.1);
        if (!std::isfinite(upper)) upper = std::numeric_limits<double>::max();

        double lambda = Lambda;
        for (int step = 0; step < MaxLambdaSteps; ++step) {
            if (!(lambda > lower && lambda < upper)) lambda = std::max(0.001 * upper, std::sqrt(lower * upper));
            if (!(lambda > 0)) lambda = Smallest;
            SolveDamped(D, lambda);
            BackSubstitute(n);
            dxNorm = ScaledNorm(D, P);
            phi = dxNorm - Delta;
            if (std::fabs(phi) <= 0.1 * Delta || !std::isfinite(phi)) break;
            const double yy = PhiDerivativeTerm(D, P, dxNorm);
            // φ'(λ) = −‖D·p‖·yy: Newton's step on 1/‖D·p‖, and the lower bound from convexity.
            lower = std::max(lower, lambda + phi / (dxNorm * yy));
            if (phi < 0) upper = std::min(upper, lambda);
            lambda += phi / (Delta * yy);
            if (!std::isfinite(lambda)) break;
        }
        Lambda = lambda;
    }

    // ‖J·p‖ = ‖R·Πᵀp‖.
    double JacobianStepNorm(const double* P) {
        for (int k = 0; k < FN; ++k) {
            double s = 0;
            for (int j = k; j < FN; ++j) s += R(k, j) * P[FCol[j]];
            FWork[k] = s;
        }
        return Norm(FWork.data(), FN);
    }

private:
    int FN, FM;
    std::vector<int> FCol;    // FCol[k]: the column of J at pivoted position k
    std::vector<double> FR;   // N x N upper triangle, row-major, pivoted order
    std::vector<double> FQtF;
    std::vector<double> FS;   // the triangle of the damped system
    std::vector<double> FZ;   // the solution in pivoted order
    std::vector<double> FRow, FRhs, FWork, FPartial;

    double& R(int I, int J) { return FR[static_cast<std::size_t>(I) * FN + J]; }
    double R(int I, int J) const { return FR[static_cast<std::size_t>(I) * FN + J]; }
    double& S(int I, int J) { return FS[static_cast<std::size_t>(I) * FN + J]; }

    // z from S·z = Rhs over the leading Rank rows (the rest 0).
    void BackSubstitute(int Rank) {
        for (int k = FN - 1; k >= 0; --k) {
            if (k >= Rank) {
                FZ[k] = 0;
                continue;
            }
            double s = FRhs[k];
            for (int j = k + 1; j < Rank; ++j) s -= S(k, j) * FZ[j];
            FZ[k] = s / S(k, k);
        }
    }

    // P from z, and ‖D·P‖.
    double ScaledNorm(const double* D, double* P) {
        for (int k = 0; k < FN; ++k) P[FCol[k]] = FZ[k];
        for (int j = 0; j < FN; ++j) FWork[j] = D[j] * P[j];
        return Norm(FWork.data(), FN);
    }

    // ‖S⁻ᵀ·Πᵀ(DᵀD·p)/‖D·p‖‖², S the triangle of the latest solve (R itself for λ = 0).
    double PhiDerivativeTerm(const double* D, const double* P, double DxNorm) {
        for (int k = 0; k < FN; ++k) {
            const int c = FCol[k];
            FWork[k] = D[c] * (D[c] * P[c]) / DxNorm;
        }
        for (int k = 0; k < FN; ++k) {
            double s = FWork[k];
            for (int i = 0; i < k; ++i) s -= S(i, k) * FWork[i];
            FWork[k] = s / S(k, k);
        }
        const double y = Norm(FWork.data(), FN);
        return y * y;
    }

    // The triangle S and right-hand side of min ‖[R; √λ·Πᵀ·D·Π]·z + [QᵀF; 0]‖, by Givens rotations
    // that fold each row of the diagonal block into R.
    void SolveDamped(const double* D, double Lambda) {
        const int n = FN;
        std::copy(FR.begin(), FR.end(), FS.begin());
        for (int k = 0; k < n; ++k) FRhs[k] = -FQtF[k];
        const double root = std::sqrt(Lambda);
        for (int j = 0; j < n; ++j) {
            std::fill(FRow.begin(), FRow.end(), 0.0);
            FRow[j] = root * D[FCol[j]];
            double rowRhs = 0;
            for (int k = j; k < n; ++k) {
                if (FRow[k] == 0) continue;
                const double r = std::hypot(S(k, k), FRow[k]);
                const double c = S(k, k) / r;
                const double s = FRow[k] / r;
                S(k, k) = r;
                for (int i = k + 1; i < n; ++i) {
                    const double t = c * S(k, i) + s * FRow[i];
                    FRow[i] = -s * S(k, i) + c * FRow[i];
                    S(k, i) = t;
                }
                const double t = c * FRhs[k] + s * rowRhs;
                rowRhs = -s * FRhs[k] + c * rowRhs;
                FRhs[k] = t;
            }
        }
    }
};

// Outside this range of ‖F‖ the products of the step's algebra (‖F‖·‖J‖, ‖J‖²) would overflow
// or underflow: the residuals and the Jacobian are then scaled by a power of two (exact).
constexpr int ScaleFreeExponent = 200;

}  // namespace

int TrustRegionLM(const TResidualFunction& Fun, const TResidualJacobian& Jac, std::span<double> Pars, int M,
                  double& FMin, int MaxIter, double Tol, TStrings* Verbose, const TResidualJacobian& FinalJac,
                  TMinOutcome* Outcome) {
    const int n = static_cast<int>(Pars.size());
    const int m = std::max(M, 0);
    TVecTemp xT, xNewT, fT, fNewT, qfT, pT, dT, normT, workT, fCallerT;
    TMtxTemp jacT;
    for (TVec* v : {xT.get(), xNewT.get(), pT.get(), dT.get(), normT.get(), workT.get()}) v->Size(n, false);
    for (TVec* v : {fT.get(), fNewT.get(), qfT.get()}) v->Size(m, false);
    // The current point and its residuals, and the trial's: swapped when a step is accepted.
    TVec* x = xT.get();
    TVec* xNew = xNewT.get();
    TVec* f = fT.get();
    TVec* fNew = fNewT.get();
    std::copy(Pars.begin(), Pars.end(), x->Values());
    TLeastSquaresStep step(n, m);
    const double tol = std::max(Tol, Eps);
    const int limit = std::max(MaxIter, 1);

    int decimals = 0;
    if (Verbose != nullptr) {
        decimals = detail::ProgressDecimals(Tol);
        Verbose->Add("TrustRegionLM");
        Verbose->Add("Iteration Fun                Lambda");
    }

    // The factor applied to the caller's residuals and Jacobian (a power of two, 1 unless ‖F‖ at
    // the start is extreme), and its inverse for FMin.
    double scale = 1, unscale = 1;
    long long evaluations = 0;
    const auto evaluate = [&](const TVec& At, TVec& F) {
        Fun(At.RealSpan(), F);
        ++evaluations;
        if (F.Length() != m || F.Complex()) ERaise("TrustRegionLM: Fun changed the length of F");
        if (scale != 1)
            for (int i = 0; i < m; ++i) F.Values()[i] *= scale;
        return Norm(F.Values(), m);
    };
    const auto sumOfSquares = [&](double Norm) {
        const double unscaled = Norm * unscale;
        return unscaled * unscaled;
    };
    double fNorm = evaluate(*x, *f);
    if (std::isfinite(fNorm) && fNorm > 0 && std::abs(std::ilogb(fNorm)) > ScaleFreeExponent) {
        const int e = std::ilogb(fNorm);
        scale = std::ldexp(1.0, -e);
        unscale = std::ldexp(1.0, e);
        for (int i = 0; i < m; ++i) f->Values()[i] *= scale;
        fNorm = Norm(f->Values(), m);
    }
    FMin = sumOfSquares(fNorm);
    int trials = 0;
    const auto finish = [&](TMinStop Stop) {
        std::copy(x->Values(), x->Values() + n, Pars.begin());
        detail::Report(Outcome, Stop, trials, evaluations, FMin);
        return trials;
    };
    if (!std::isfinite(fNorm)) return finish(msNonFinite);
    if (fNorm == 0 || n == 0) return finish(msConvergedObjective);

    // Every Jacobian after the first follows an accepted trial, so this count is at most trials + 1:
    // wide enough for any trial limit.
    long long jacobians = 0;
    double lambda = 0, delta = 0, xNorm = 0;
    double* d = dT->Values();
    double* colNorm = normT->Values();
    double* p = pT->Values();
    const auto scaledNorm = [&](const double* X) {
        double* w = workT->Values();
        for (int j = 0; j < n; ++j) w[j] = d[j] * X[j];
        return Norm(w, n);
    };
    TMtx& jac = *jacT;
    // The Jacobian at x, its column norms and its factorization; false when it is not finite.
    const auto jacobianAt = [&](const TResidualJacobian& J) {
        jac.Size(n, m, false);
        if (scale != 1) {
            // The caller's Jacobian sees its own residuals.
            TVec& fc = fCallerT->Size(m, false);
            for (int i = 0; i < m; ++i) fc.Values()[i] = f->Values()[i] * unscale;
            J(x->RealSpan(), fc, jac);
        } else {
            J(x->RealSpan(), *f, jac);
        }
        if (jac.Rows() != n || jac.Cols() != m || jac.Complex()) ERaise("TrustRegionLM: Jac changed the size of JacT");
        if (scale != 1)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) jac.Values(j)[i] *= scale;
        bool finite = true;
        for (int j = 0; j < n; ++j) {
            colNorm[j] = Norm(jac.Values(j), m);
            finite = finite && std::isfinite(colNorm[j]);
        }
        if (!finite) return false;
        ++jacobians;
        step.Factor(jac, colNorm, f->Values(), qfT->Values());
        return true;
    };
    // The trial point x + p: its residuals into fNew, their norm returned.
    const auto trial = [&] {
        for (int j = 0; j < n; ++j) xNew->Values()[j] = x->Values()[j] + p[j];
        ++trials;
        return evaluate(*xNew, *fNew);
    };
    const auto accept = [&](double FNewNorm) {
        std::swap(x, xNew);
        std::swap(f, fNew);
        fNorm = FNewNorm;
        FMin = sumOfSquares(fNorm);
        xNorm = scaledNorm(x->Values());
    };
    // Where the reductions have sunk into the rounding of the residuals, a step is judged by noise.
    // One Gauss–Newton step from a fresh Jacobian then solves the linearized problem that the
    // iteration was converging on, which in an ill-conditioned valley moves the coefficients by
    // digits the sum of squares cannot show; it is kept unless the sum grows beyond that noise.
    const auto polish = [&](bool Fresh) {
        for (int round = 0; round < PolishSteps; ++round) {
            if (fNorm == 0 || trials >= limit) return;
            if (FinalJac ? !jacobianAt(FinalJac) : (round > 0 || !Fresh) && !jacobianAt(Jac)) return;
            double gaussNewton = 0;
            step.Step(d, std::numeric_limits<double>::max(), gaussNewton, p);
            for (int j = 0; j < n; ++j)
                if (!std::isfinite(p[j])) return;
            // A step below the tolerance would change nothing that counts: spare its pass.
            if (scaledNorm(p) <= tol * xNorm) return;
            const double fNewNorm = trial();
            if (!(fNewNorm <= fNorm * (1 + PolishSlack))) return;
            accept(fNewNorm);
        }
    };

    for (;;) {
        if (!jacobianAt(Jac)) return finish(msNonFinite);
        if (jacobians == 1) {
            for (int j = 0; j < n; ++j) d[j] = colNorm[j] > 0 ? colNorm[j] : 1;
            xNorm = scaledNorm(x->Values());
            delta = xNorm > 0 ? InitialRadiusFactor * xNorm : InitialRadiusFactor;
        } else {
            for (int j = 0; j < n; ++j) d[j] = std::max(d[j], colNorm[j]);
        }
        if (Verbose != nullptr)
            Verbose->Add(detail::ProgressCounter(static_cast<int>(std::min<long long>(jacobians, INT_MAX))) + detail::FormatFixedPrecision1(FMin, decimals) + "  " +
                         detail::FormatFixedPrecision1(lambda, decimals));
        if (step.GradientCosine(colNorm, fNorm) <= Eps) {
            polish(true);
            return finish(fNorm == 0 ? msConvergedObjective : msConvergedGradient);
        }

        for (;;) {
            step.Step(d, delta, lambda, p);
            const double stepLambda = lambda;
            const double pNorm = scaledNorm(p);
            if (jacobians == 1 && trials == 0) delta = std::min(delta, pNorm);
            const double jpNorm = step.JacobianStepNorm(p);
            const double fNewNorm = trial();

            // Reductions relative to ‖F‖²: a trial that is not finite or ten times worse is a
            // plain failure (its reduction would only overflow).
            const bool finiteTrial = std::isfinite(fNewNorm);
            const double actual =
                finiteTrial && 0.1 * fNewNorm < fNorm ? 1 - (fNewNorm / fNorm) * (fNewNorm / fNorm) : -1;
            const double t1 = jpNorm / fNorm;
            const double t2 = std::sqrt(lambda) * pNorm / fNorm;
            const double predicted = t1 * t1 + 2 * t2 * t2;
            const double directional = -(t1 * t1 + t2 * t2);
            const double ratio = predicted != 0 ? actual / predicted : 0;
            if (!(ratio > 0.25)) {
                // The minimizer of the quadratic through the reduction along the step, kept to
                // between a tenth and a half of the step.
                double mu = actual >= 0 ? 0.5 : 0.5 * directional / (directional + 0.5 * actual);
                if (!finiteTrial || 0.1 * fNewNorm >= fNorm || !(mu >= 0.1)) mu = 0.1;
                mu = std::min(mu, 0.5);
                delta = mu * std::min(delta, 10 * pNorm);
                lambda /= mu;
            } else if (lambda == 0 || ratio >= 0.75) {
                delta = 2 * pNorm;
                lambda *= 0.5;
            }
            const bool accepted = ratio >= 1e-4;
            if (accepted) accept(fNewNorm);
            // Reductions at the rounding level have no meaningful ratio: both small is enough.
            const bool roundingLevel = predicted <= RoundingReduction;
            const bool reductions = std::fabs(actual) <= tol && predicted <= tol && (ratio <= 2 || roundingLevel);
            const bool converged = reductions || delta <= tol * xNorm || !(delta > 0) || fNorm == 0;
            const TMinStop reason = reductions || fNorm == 0 ? msConvergedObjective
                                    : delta <= tol * xNorm  ? msConvergedStep
                                                            : msNoProgress;
            // A last step that was itself an undamped Gauss–Newton step the model predicted well
            // leaves nothing for a polish from the same derivatives: the next one would be of the
            // order of its square.
            const bool gaussNewtonDone =
                accepted && stepLambda == 0 && (std::fabs(ratio - 1) < 0.1 || roundingLevel);
            if (converged && (FinalJac || !gaussNewtonDone)) polish(!accepted);
            if (converged) return finish(reason);
            if (trials >= limit) return finish(msIterationLimit);
            if (accepted) break;
        }
    }
}

}  // namespace Tesmora

// Nonlinear least squares through the general minimizers, and forward-difference derivatives.
//
// NLinRegress minimizes S(B) = Σ w_i·(y_i − f(B, x_i))² with Simplex (Nelder–Mead), BFGS (gradient
// 2·Σ −w_i·e_i·∇f) or Marquardt (gradient and Gauss–Newton Hessian of S/2: −Σ w_i·e_i·∇f and
// Σ w_i·∇f·∇fᵀ). The minimizers receive the constant-object array
//   0 X, 1 Y, 2 Weights or null, 3 the model, 4 the derivative procedure, 5 ŷ, 6 a residual work
//   vector (unused: the sum needs no stored residuals), 7 one row of derivatives,
// but the callbacks keep their state in one problem object they capture, so they need not dig it
// out of the array on every call.
//
// Where the time goes: the minimizers' line searches (Brent on [0, 1] to a tolerance of about
// 1.5e-8 relative) cost 6 to 50 objective evaluations each, every one a pass of the model over
// all points. A fit therefore costs hundreds of passes, and each pass is kept as cheap as the
// model allows: one call per point (straight through the function pointer when the model is a
// plain function), then the squared residuals summed in double-double over four independent
// lanes, so the sum's dependency chain does not set the pace.
//
// The minimizers evaluate the objective again at points they have just evaluated (the line
// search's result, then the new point itself) and ask for the gradient there. Two passes are
// kept, each with its point (compared bit for bit), ŷ and sum: the lowest so far, and the latest
// one that was not (or the former lowest, which a new lowest displaces). An objective call at a
// kept point returns the kept sum, and a gradient at a kept point uses the kept ŷ. Anywhere else ŷ is computed afresh, so a gradient is
// never built on fitted values of another point. The model must be a function of (B, x): a model
// with side effects sees fewer calls than the minimizers' evaluations.
//
// The vector model (TVecRegressFunction) gives ŷ for all points in one call, so a pass costs the
// model's own vector code instead of one call per point; its numeric derivatives take one vector
// call per coefficient, shifted as NumericDerive shifts it. The prescribed methods see exactly the
// values the scalar model would give them: a vector model that computes what the scalar one does
// gives the same fit, bit for bit.
//
// optTrustRegion hands the residuals √w_i·(f(B, x_i) − y_i) and their Jacobian (one row per
// coefficient) to TrustRegionLM (optimization/TrustRegion.cpp), which factors the Jacobian by QR
// and needs no line search: about one pass per iteration and one Jacobian per accepted step.
//
// NumericDerive: forward differences with the relative step |b|·GradEPS. A coefficient exactly 0
// gets the absolute step GradEPS, as if |b| were 1: the relative rule would divide 0 by 0. With
// the default GradEPS (2.2e-10) the derivatives carry about 6 correct digits. Simplex never uses
// them; for BFGS and Marquardt their error shifts the point where the gradient vanishes by about
// that relative amount times the residuals' share, which is what limits those methods on NIST's
// problems with large residuals (README, certification table).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <tesmora/Regress.h>
#include "detail/Weights.h"
#include "detail/DoubleDouble.h"
#include "detail/Guard.h"

namespace Tesmora {

namespace {

// The entries of the constant-object array, by position.
enum TNLinEntry { neX, neY, neWeights, neFun, neDerive, neYCalc, neResid, neJacRow, neCount };

using TPlainModel = double (*)(std::span<const double>, double);
using TPlainDerive = void (*)(const TRegressFunction&, double, double, std::span<const double>, TVec&);

// Calls Body with the model as a plain function pointer when it is one (a direct call per point
// instead of the wrapper's), otherwise with the wrapper itself.
template <class Body>
void WithModel(const TRegressFunction& Fun, Body&& body) {
    if (const TPlainModel* f = Fun.target<TPlainModel>(); f != nullptr && *f != nullptr)
        body(*f);
    else
        body(Fun);
}

// Σ (Y − Yc)²·W (W null: no weights) in double-double over four independent lanes that run side
// by side in vector registers (left to itself the vectorizer keeps them scalar); the lanes and
// the tail are merged by the same error-free additions, so the result has the accuracy of a
// single double-double sum.
template <bool Weighted>
double SumOfSquares(const double* Y, const double* Yc, const double* W, int N, double Scale) {
    constexpr int Lanes = 4;
    double hi[Lanes] = {};
    double lo[Lanes] = {};
    const int whole = N - N % Lanes;
    for (int i = 0; i < whole; i += Lanes) {
        // TwoSum (detail/DoubleDouble.h) per lane.
#pragma omp simd
        for (int k = 0; k < Lanes; ++k) {
            const double e = (Y[i + k] - Yc[i + k]) * Scale;
            double r;
            if constexpr (Weighted)
                r = e * e * W[i + k];
            else
                r = e * e;
            const double t = hi[k] + r;
            const double bb = t - hi[k];
            lo[k] += (hi[k] - (t - bb)) + (r - bb);
            hi[k] = t;
        }
    }
    detail::TDDAccumulator s;
    for (int k = 0; k < Lanes; ++k) s.Add(hi[k]);
    for (int i = whole; i < N; ++i) {
        const double e = (Y[i] - Yc[i]) * Scale;
        if constexpr (Weighted)
            s.Add(e * e * W[i]);
        else
            s.Add(e * e);
    }
    for (int k = 0; k < Lanes; ++k) s.Lo += lo[k];
    return s.Value();
}

double WeightedSumOfSquares(const double* Y, const double* Yc, const double* W, int N, double Scale) {
    return W != nullptr ? SumOfSquares<true>(Y, Yc, W, N, Scale) : SumOfSquares<false>(Y, Yc, nullptr, N, Scale);
}

// One pass of the model over all points: where it was made, ŷ and the sum it gave.
struct TFitSlot {
    TVec* Fitted = nullptr;
    std::vector<double> At;
    double Value = 0;
    bool Valid = false;

    bool Holds(std::span<const double> B) const {
        // No coefficients: nothing to compare (and an empty span's data may be null).
        return Valid && B.size() == At.size() &&
               (B.empty() || std::memcmp(B.data(), At.data(), B.size() * sizeof(double)) == 0);
    }
};

// The model as the caller gave it: one value per call, or all points per call.
struct TNLinModel {
    const TRegressFunction* Fun = nullptr;
    const TDeriveProcedure* Derive = nullptr;        // with Fun: the caller's or NumericDerive
    bool NumericDerivatives = false;                 // with Fun: Derive is NumericDerive
    const TVecRegressFunction* VecFun = nullptr;
    const TVecDeriveProcedure* VecDerive = nullptr;  // with VecFun: null or empty for differences
};

class TNLinProblem {
public:
    TNLinProblem(const TVec& X, const TVec& Y, const TVec* Weights, const TNLinModel& Model, TVec& FitA, TVec& FitB,
                 TVec& JacRow, TVec& Shifted, TVec& ShiftedBack, TMtx& JacT, int P)
        : FX(X), FY(Y), FWeights(Weights), FModel(Model), FJacRow(JacRow), FShifted(Shifted), FShiftedBack(ShiftedBack),
          FJacT(JacT), FP(P), FN(Y.Length()) {
        FSlots[0].Fitted = &FitA;
        FSlots[1].Fitted = &FitB;
        for (TFitSlot& s : FSlots) {
            s.Fitted->Size(FN, false);
            s.At.resize(static_cast<std::size_t>(P));
        }
        FJacRow.Size(P, false);
        FShiftedB.resize(static_cast<std::size_t>(P));
    }

    double Objective(std::span<const double> B) { return Fit(B).Value; }

    // The factor every residual is multiplied by before it is squared (a power of two): 1 unless
    // the data's size would under- or overflow the squares. Set before the first pass.
    void SetScale(double Scale) { FScale = Scale; }

    // The kept pass at B, or null.
    const TFitSlot* Kept(std::span<const double> B) const {
        for (const TFitSlot& s : FSlots)
            if (s.Holds(B)) return &s;
        return nullptr;
    }

    // ŷ at B into Out (sized to the number of points).
    void Evaluate(std::span<const double> B, TVec& Out) {
        if (FModel.VecFun != nullptr) {
            (*FModel.VecFun)(B, FX, Out);
            if (Out.Length() != FN || Out.Complex()) ERaise("RegressFun changed the length of YCalc");
            return;
        }
        double* yc = Out.Values();
        const double* x = FX.Values();
        WithModel(*FModel.Fun, [&](const auto& f) {
            for (int i = 0; i < FN; ++i) yc[i] = f(B, x[i]);
        });
    }

    void Gradient(std::span<const double> B, TVec& Grad) {
        const double* yc = Fit(B).Fitted->Values();
        Grad.Size(FP, false).SetZero();
        double* g = Grad.Values();
        const double* y = FY.Values();
        const double* w = FWeights != nullptr ? FWeights->Values() : nullptr;
        const double c = FScale;
        ForEachRow(B, yc, [&](int I, const double* J) {
            double e = (y[I] - yc[I]) * c;
            if (w != nullptr) e *= w[I];
            for (int k = 0; k < FP; ++k) g[k] -= e * (c * J[k]);
        });
        for (int k = 0; k < FP; ++k) g[k] *= 2;
    }

    // The Gauss–Newton matrix is summed on and above the diagonal and mirrored, so it is
    // symmetric to the last bit.
    void GradientHessian(std::span<const double> B, TVec& Grad, TMtx& Hess) {
        const double* yc = Fit(B).Fitted->Values();
        Grad.Size(FP, false).SetZero();
        Hess.Size(FP, FP, false).SetZero();
        double* g = Grad.Values();
        const double* y = FY.Values();
        const double* w = FWeights != nullptr ? FWeights->Values() : nullptr;
        const double sc = FScale;
        ForEachRow(B, yc, [&](int I, const double* J) {
            const double wi = w != nullptr ? w[I] : 1.0;
            const double e = (y[I] - yc[I]) * sc * wi;
            for (int r = 0; r < FP; ++r) {
                const double a = wi * (sc * J[r]);
                double* h = Hess.Values(r);
                for (int c = r; c < FP; ++c) h[c] += a * (sc * J[c]);
                g[r] -= e * (sc * J[r]);
            }
        });
        for (int r = 1; r < FP; ++r)
            for (int c = 0; c < r; ++c) Hess.Values(r)[c] = Hess.Values(c)[r];
    }

    // The trust-region method's residuals √w_i·(ŷ_i − y_i); RootWeights null: no weights.
    // A new pass takes its sum of squares from the residuals as they are formed (the trust region
    // forms its own norm; the double-double sum would be a pass of its own).
    void Residuals(std::span<const double> B, const double* RootWeights, TVec& F) {
        const TFitSlot* kept = Kept(B);
        TFitSlot& s = kept != nullptr ? FSlots[kept == &FSlots[0] ? 0 : 1] : NewPass(B);
        const double* yc = s.Fitted->Values();
        const double* y = FY.Values();
        double* f = F.Values();
        double sum = 0;
        if (RootWeights != nullptr) {
            const double c = FScale;
#pragma omp simd reduction(+ : sum)
            for (int i = 0; i < FN; ++i) {
                f[i] = (yc[i] - y[i]) * c * RootWeights[i];
                sum += f[i] * f[i];
            }
        } else {
            const double c = FScale;
#pragma omp simd reduction(+ : sum)
            for (int i = 0; i < FN; ++i) {
                f[i] = (yc[i] - y[i]) * c;
                sum += f[i] * f[i];
            }
        }
        if (kept == nullptr) {
            s.Value = sum;
            Rank();
        }
    }

    // Their Jacobian, one row per coefficient.
    void ResidualJacobian(std::span<const double> B, const double* RootWeights, TMtx& JacT) {
        const TFitSlot& s = Fit(B);
        Jacobian(B, *s.Fitted, JacT);
        ScaleRows(RootWeights, JacT);
    }

    // The same by central differences, for the trust-region method's final Gauss–Newton steps
    // when the derivatives are numeric: two passes per coefficient with the step |b|·ε^(1/3) (an
    // absolute step for b = 0), ε = max(GradEPS², machine epsilon). A forward difference
    // balances its truncation error h against the model's rounding ε/h at h = √ε, so GradEPS
    // stands for model values good to GradEPS² (never better than the machine's); a central
    // difference, whose truncation error is h², balances at h = ε^(1/3): about 10 correct digits
    // where the forward ones keep 8, which is what the last digits of the NIST problems with
    // large residuals need.
    void CentralResidualJacobian(std::span<const double> B, const double* RootWeights, TMtx& JacT) {
        JacT.Size(FP, FN, false);
        const double g = GradEPS.load(std::memory_order_relaxed);
        const double eps = std::cbrt(std::max(g * g, std::numeric_limits<double>::epsilon()));
        std::copy(B.begin(), B.end(), FShiftedB.begin());
        const std::span<const double> shifted(FShiftedB.data(), FShiftedB.size());
        FShifted.Size(FN, false);
        FShiftedBack.Size(FN, false);
        for (int k = 0; k < FP; ++k) {
            double& b = FShiftedB[static_cast<std::size_t>(k)];
            const double old = b;
            const double step = (old != 0 ? std::fabs(old) : 1.0) * eps;
            b = old + step;
            const double ahead = b;
            Evaluate(shifted, FShifted);
            b = old - step;
            const double behind = b;
            Evaluate(shifted, FShiftedBack);
            b = old;
            const double* fa = FShifted.Values();
            const double* fb = FShiftedBack.Values();
            double* row = JacT.Values(k);
            const double h = ahead - behind;
            for (int i = 0; i < FN; ++i) row[i] = (fa[i] - fb[i]) / h;
        }
        ScaleRows(RootWeights, JacT);
    }

private:
    const TVec& FX;
    const TVec& FY;
    const TVec* FWeights;
    const TNLinModel& FModel;
    TVec& FJacRow;
    TVec& FShifted;
    TVec& FShiftedBack;
    TMtx& FJacT;
    const int FP;
    const int FN;
    TFitSlot FSlots[2];
    int FBest = 0;  // the slot with the lowest value; the other holds the latest pass that was not
    std::vector<double> FShiftedB;
    double FScale = 1;

    // The rows of a residual Jacobian times √w_i (RootWeights null: none) and the scale.
    void ScaleRows(const double* RootWeights, TMtx& JacT) const {
        for (int k = 0; k < FP; ++k) {
            double* row = JacT.Values(k);
            if (FScale != 1)
                for (int i = 0; i < FN; ++i) row[i] *= FScale;
            if (RootWeights != nullptr)
                for (int i = 0; i < FN; ++i) row[i] *= RootWeights[i];
        }
    }

    // The kept pass at B, or a new one. A new pass goes into the slot that is not the best; if
    // it is lower (or the best is NaN) the slots trade roles, and the former best stays kept.
    const TFitSlot& Fit(std::span<const double> B) {
        if (const TFitSlot* s = Kept(B)) return *s;
        TFitSlot& s = NewPass(B);
        s.Value = WeightedSumOfSquares(FY.Values(), s.Fitted->Values(), FWeights != nullptr ? FWeights->Values() : nullptr,
                                       FN, FScale);
        Rank();
        return s;
    }

    // ŷ at B into the slot that is not the best, not yet ranked.
    TFitSlot& NewPass(std::span<const double> B) {
        TFitSlot& s = FSlots[1 - FBest];
        s.Valid = false;  // a throwing model leaves the slot empty
        Evaluate(B, *s.Fitted);
        std::copy(B.begin(), B.end(), s.At.begin());
        s.Valid = true;
        return s;
    }

    // The new pass (in the slot that is not the best) becomes the best when it is lower.
    void Rank() {
        const TFitSlot& s = FSlots[1 - FBest];
        const TFitSlot& best = FSlots[FBest];
        if (!best.Valid || s.Value <= best.Value || std::isnan(best.Value)) FBest = 1 - FBest;
    }

    // ∂f/∂B_k at every point into row k of JacT (sized FP x FN here), with Yc = f(B, X).
    void Jacobian(std::span<const double> B, const TVec& Yc, TMtx& JacT) {
        JacT.Size(FP, FN, false);
        const double* yc = Yc.Values();
        if (FModel.VecFun != nullptr) {
            if (FModel.VecDerive != nullptr && *FModel.VecDerive) {
                (*FModel.VecDerive)(B, FX, Yc, JacT);
                if (JacT.Rows() != FP || JacT.Cols() != FN || JacT.Complex())
                    ERaise("DeriveProc changed the size of the Jacobian");
                return;
            }
            // Forward differences, one vector pass per coefficient, with NumericDerive's step.
            const double eps = GradEPS.load(std::memory_order_relaxed);
            std::copy(B.begin(), B.end(), FShiftedB.begin());
            const std::span<const double> shifted(FShiftedB.data(), FShiftedB.size());
            FShifted.Size(FN, false);
            for (int k = 0; k < FP; ++k) {
                const double old = FShiftedB[static_cast<std::size_t>(k)];
                const double step = old != 0 ? std::fabs(old) * eps : eps;
                FShiftedB[static_cast<std::size_t>(k)] = old + step;
                const double h = FShiftedB[static_cast<std::size_t>(k)] - old;
                Evaluate(shifted, FShifted);
                const double* fs = FShifted.Values();
                double* row = JacT.Values(k);
                for (int i = 0; i < FN; ++i) row[i] = (fs[i] - yc[i]) / h;
                FShiftedB[static_cast<std::size_t>(k)] = old;
            }
            return;
        }
        ForEachScalarRow(B, yc, [&](int I, const double* J) {
            for (int k = 0; k < FP; ++k) JacT.Values(k)[I] = J[k];
        });
    }

    // Row I of the derivatives, for every point in order, to Row(I, J).
    template <class Row>
    void ForEachRow(std::span<const double> B, const double* Yc, Row&& row) {
        if (FModel.VecFun == nullptr) {
            ForEachScalarRow(B, Yc, row);
            return;
        }
        Jacobian(B, *Fit(B).Fitted, FJacT);  // the pass the caller has just made
        double* j = FJacRow.Values();
        for (int i = 0; i < FN; ++i) {
            for (int k = 0; k < FP; ++k) j[k] = FJacT.Values(k)[i];
            row(i, static_cast<const double*>(j));
        }
    }

    template <class Row>
    void ForEachScalarRow(std::span<const double> B, const double* Yc, Row&& row) {
        const double* x = FX.Values();
        const TRegressFunction& fun = *FModel.Fun;
        const auto rows = [&](const auto& derive) {
            for (int i = 0; i < FN; ++i) {
                derive(fun, x[i], Yc[i], B, FJacRow);
                // A derivative procedure that resized the row is mended.
                if (FJacRow.Length() != FP || FJacRow.Complex()) FJacRow.SetComplex(false).Resize(FP, true);
                row(i, static_cast<const double*>(FJacRow.Values()));
            }
        };
        if (const TPlainDerive* d = FModel.Derive->target<TPlainDerive>(); d != nullptr && *d != nullptr)
            rows(*d);
        else
            rows(*FModel.Derive);
    }
};

using detail::NegativeWeight;

}  // namespace

void NumericDerive(const TRegressFunction& RegressFun, double X, double Y, std::span<const double> B, TVec& Grad) {
    const int p = static_cast<int>(B.size());
    if (Grad.Length() != p || Grad.Complex()) Grad.Size(p, false);
    constexpr int StackCoefficients = 64;
    double stackCopy[StackCoefficients];
    std::vector<double> heapCopy;
    double* b = stackCopy;
    if (p > StackCoefficients) {
        heapCopy.resize(static_cast<std::size_t>(p));
        b = heapCopy.data();
    }
    std::copy(B.begin(), B.end(), b);
    const double eps = GradEPS.load(std::memory_order_relaxed);
    const std::span<const double> shifted(b, static_cast<std::size_t>(p));
    for (int j = 0; j < p; ++j) {
        const double old = b[j];
        const double step = old != 0 ? std::fabs(old) * eps : eps;
        b[j] = old + step;
        Grad.Values()[j] = (RegressFun(shifted, X) - Y) / (b[j] - old);
        b[j] = old;
    }
}

namespace {

// The checks both forms make before anything changes, with their messages.
void CheckArguments(const TVec& X, const TVec& Y, TOptMethod Method, const TVec* Weights, int MaxIter, double Tol) {
    if (X.Length() != Y.Length()) ERaise("NLinRegress: X.Length <> Y.Length");
    if (Weights != nullptr && Weights->Length() != Y.Length()) ERaise("NLinRegress: Weights.Length <> Y.Length");
    if (X.Complex() || Y.Complex() || (Weights != nullptr && Weights->Complex()))
        ERaise("NLinRegress: X.Complex or Y.Complex or Weights.Complex");
    if (Weights != nullptr && NegativeWeight(*Weights)) ERaise("NLinRegress: Weights < 0");
    if (Method != optSimplex && Method != optBFGS && Method != optMarquardt && Method != optTrustRegion)
        ERaise("NLinRegress: Method out of range");
    if (MaxIter < 0) ERaise("NLinRegress: MaxIter < 0");
    if (!(Tol >= 0 && Tol < INF)) ERaise("NLinRegress: (Tol < 0) or (Tol not finite)");
}

// The power of two that brings the largest finite |Y| near 1 when squares of the data's size would
// leave the double range's middle (beyond 2^±200), else 1: the fit then does not depend on Y's
// units, and on ordinary data nothing changes.
double ResidualScale(const TVec& Y) {
    double m = 0;
    for (int i = 0; i < Y.Length(); ++i) {
        const double a = std::fabs(Y.Values()[i]);
        if (a <= std::numeric_limits<double>::max()) m = std::max(m, a);
    }
    if (m == 0) return 1;
    const int e = std::ilogb(m);
    return std::abs(e) > 200 ? std::ldexp(1.0, -e) : 1.0;
}

// The number of observations with a positive weight (all of them without weights).
int WeightedObservations(const TVec* Weights, int N) {
    if (Weights == nullptr) return N;
    int k = 0;
    for (int i = 0; i < N; ++i) k += Weights->Values()[i] > 0;
    return k;
}

void Fit(const TVec& X, const TVec& Y, const TNLinModel& Model, TVec& B, TOptMethod Method, const TVec* CallerWeights,
         TVec* YCalc, int MaxIter, double Tol, const void* ModelObject, const void* DeriveObject, TMinOutcome* Outcome) {
    const int n = Y.Length();
    const int p = B.Length();
    TVecTemp fitAT, fitBT, residT, jacT, shiftT, shiftBackT, weightsT;
    TMtxTemp workT, jacobianT;
    // Weights relative to the largest: only their ratios define the fit, and uniform weights of
    // any size (5e-324, 1e300) become exactly the unweighted fit instead of under- or overflowing.
    const TVec* Weights = CallerWeights;
    if (CallerWeights != nullptr) {
        double wmax = 0;
        for (int i = 0; i < n; ++i) wmax = std::max(wmax, CallerWeights->Values()[i]);
        if (wmax > 0 && wmax <= std::numeric_limits<double>::max()) {
            weightsT->Size(n, false);
            for (int i = 0; i < n; ++i) weightsT->Values()[i] = CallerWeights->Values()[i] / wmax;
            Weights = weightsT.get();
        }
    }
    TNLinProblem problem(X, Y, Weights, Model, *fitAT, *fitBT, *jacT, *shiftT, *shiftBackT, *jacobianT, p);
    const double scale = ResidualScale(Y);
    problem.SetScale(scale);
    // The sum of squares in the data's own units: the minimizers see it times scale².
    const auto unscaled = [scale](double F) { return scale == 1 ? F : std::ldexp(F, -2 * std::ilogb(scale)); };
    const void* objects[neCount] = {&X, &Y, Weights, ModelObject, DeriveObject, fitAT.get(), residT.get(), jacT.get()};
    const TObjConstArray objConst(objects, neCount);

    const TObjectiveFunction objective = [&problem](std::span<const double> Pars, std::span<const double>,
                                                    TObjConstArray) { return problem.Objective(Pars); };
    const std::span<double> pars(B.Values(), static_cast<std::size_t>(p));
    // Fewer observations (with a positive weight) than coefficients determine no coefficients
    // (no data, all weights zero, one point for a line); a sum of squares that is not finite at
    // the start (a NaN or an infinity in the data, or a model that gives one there) makes every
    // step of every method meaningless. Either way the fit is NaN, found without a search.
    TMinOutcome outcome;
    outcome.Stop = msNonFinite;
    const bool determined = n > 0 && WeightedObservations(Weights, n) >= p;
    double fMin = determined ? problem.Objective(pars) : NAN;
    outcome.Evaluations = determined ? 1 : 0;
    if (std::isfinite(fMin)) {
        switch (Method) {
        case optSimplex:
            Simplex(objective, pars, {}, objConst, fMin, MaxIter, Tol, nullptr, &outcome);
            break;
        case optBFGS: {
            const TGradientProcedure grad = [&problem](const TObjectiveFunction&, std::span<const double> Pars,
                                                       std::span<const double>, TObjConstArray,
                                                       TVec& Grad) { problem.Gradient(Pars, Grad); };
            BFGS(objective, grad, pars, {}, objConst, fMin, *workT, MaxIter, Tol, nullptr, &outcome);
            break;
        }
        case optMarquardt: {
            const TGradHessProcedure gradHess = [&problem](const TObjectiveFunction&, std::span<const double> Pars,
                                                           std::span<const double>, TObjConstArray, TVec& Grad,
                                                           TMtx& Hess) { problem.GradientHessian(Pars, Grad, Hess); };
            Marquardt(objective, gradHess, pars, {}, objConst, fMin, *workT, MaxIter, Tol, 1e-5, nullptr, &outcome);
            break;
        }
        case optTrustRegion: {
            // √w once, so a residual costs a multiplication.
            TVecTemp rootT;
            const double* root = nullptr;
            if (Weights != nullptr) {
                rootT->Size(n, false);
                for (int i = 0; i < n; ++i) rootT->Values()[i] = std::sqrt(Weights->Values()[i]);
                root = rootT->Values();
            }
            const TResidualFunction residuals = [&problem, root](std::span<const double> Pars, TVec& F) {
                problem.Residuals(Pars, root, F);
            };
            const TResidualJacobian jacobian = [&problem, root](std::span<const double> Pars, const TVec&, TMtx& JacT) {
                problem.ResidualJacobian(Pars, root, JacT);
            };
            const bool numeric = Model.VecFun != nullptr ? Model.VecDerive == nullptr : Model.NumericDerivatives;
            TResidualJacobian central;
            if (numeric)
                central = [&problem, root](std::span<const double> Pars, const TVec&, TMtx& JacT) {
                    problem.CentralResidualJacobian(Pars, root, JacT);
                };
            TrustRegionLM(residuals, jacobian, pars, n, fMin, MaxIter, Tol, nullptr, central, &outcome);
            break;
        }
        }
    }
    // A search that ended on a non-finite sum of squares, or on derivatives it could not use,
    // has found no fit: its point is not an estimate, and neither are fitted values from it.
    if (outcome.Stop == msNonFinite) fMin = NAN;
    const auto report = [&] {
        if (Outcome == nullptr) return;
        *Outcome = outcome;
        Outcome->FMin = std::isfinite(fMin) ? unscaled(fMin) : NAN;
        if (!std::isfinite(fMin)) Outcome->Stop = msNonFinite;
    };
    if (!std::isfinite(fMin)) {
        std::fill(pars.begin(), pars.end(), NAN);
        if (YCalc != nullptr) YCalc->Size(n, false).SetVal(NAN);
        report();
        return;
    }
    report();
    if (YCalc != nullptr) {
        const std::span<const double> b(B.Values(), static_cast<std::size_t>(p));
        TVecTemp fitT;
        const double* fit = nullptr;
        if (const TFitSlot* kept = problem.Kept(b)) {
            fit = kept->Fitted->Values();
        } else {
            problem.Evaluate(b, fitT->Size(n, false));
            fit = fitT->Values();
        }
        YCalc->Size(n, false);
        std::copy(fit, fit + n, YCalc->Values());
    }
}

}  // namespace

void NLinRegress(const TVec& X, const TVec& Y, const TRegressFunction& RegressFun, const TDeriveProcedure& DeriveProc,
                 TVec& B, TOptMethod Method, const TVec* Weights, TVec* YCalc, int MaxIter, double Tol,
                 double DeriveStep, TMinOutcome* Outcome) {
    (void)DeriveStep;  // numeric derivatives take their step from GradEPS
    CheckArguments(X, Y, Method, Weights, MaxIter, Tol);
    detail::Guarded("NLinRegress : ", [&] {
        if (B.Complex()) ERaise("B.Complex = True");
        if (!RegressFun) ERaise("RegressFun = nil");
        const TDeriveProcedure numeric = &NumericDerive;
        const TDeriveProcedure& derive = DeriveProc ? DeriveProc : numeric;
        TNLinModel model;
        model.Fun = &RegressFun;
        model.Derive = &derive;
        model.NumericDerivatives = !DeriveProc;
        Fit(X, Y, model, B, Method, Weights, YCalc, MaxIter, Tol, &RegressFun, &derive, Outcome);
    });
}

void NLinRegress(const TVec& X, const TVec& Y, const TVecRegressFunction& RegressFun,
                 const TVecDeriveProcedure& DeriveProc, TVec& B, TOptMethod Method, const TVec* Weights, TVec* YCalc,
                 int MaxIter, double Tol, double DeriveStep, TMinOutcome* Outcome) {
    (void)DeriveStep;
    CheckArguments(X, Y, Method, Weights, MaxIter, Tol);
    detail::Guarded("NLinRegress : ", [&] {
        if (B.Complex()) ERaise("B.Complex = True");
        if (!RegressFun) ERaise("RegressFun = nil");
        TNLinModel model;
        model.VecFun = &RegressFun;
        model.VecDerive = DeriveProc ? &DeriveProc : nullptr;
        Fit(X, Y, model, B, Method, Weights, YCalc, MaxIter, Tol, &RegressFun, model.VecDerive, Outcome);
    });
}

}  // namespace Tesmora

// Maximum-likelihood estimates of the beta, gamma and Weibull parameters, with optional
// normal-approximation confidence intervals.
//
// Method: closed-form start values (beta: from the geometric means G0 of x and G1 of 1 - x,
// A0 = (1 - G1)/(2d), B0 = (1 - G0)/(2d), d = 1 - G0 - G1; gamma: the method of moments; Weibull:
// the least-squares line through the probability plot ln(-ln(1 - P_i)) = ln a + b·ln x_(i),
// P_i = (i + 0.5)/n), then the Nelder-Mead simplex on the negative log-likelihood. The Weibull
// objective evaluates the density over the whole sample in one vector call (plus 2^-52, so a zero
// density does not make the sum -INF); the beta and gamma likelihoods depend on the sample only
// through n, Σ ln x, Σ ln(1 - x) and Σ x, formed once, so their evaluations cost O(1) whenever
// the sample lies inside the open support (otherwise they evaluate the density vector too). Intervals: the covariance of the estimates is taken as the
// inverse of the outer product of the per-observation scores S (forward differences with step
// h = 2^-26), (S'S)^-1 = R^-1 R^-T from S = QR, which never forms an n x n matrix and keeps the
// conditioning of S rather than squaring it; each bound is a normal quantile about the estimate.
// References: Johnson, Kotz and Balakrishnan, Continuous Univariate Distributions (2nd ed.,
// 1994/95), chapters 17, 21 and 25 for the likelihoods and start values; Nelder and Mead,
// Computer Journal 7 (1965); the outer-product (BHHH) covariance: Berndt, Hall, Hall and
// Hausman, Ann. Econ. Soc. Meas. 3 (1974).
//
// Accuracy: against the roots of the likelihood equations solved in R (tests/data/mle_ref.csv,
// scripts/refdata/mle_ref.R; 200 observations) the estimates lie within three times Tol, down to
// about 3e-8 relative, where the log-likelihood's change near the optimum drowns in its own
// rounding (measured at Tol 1e-10: beta 6e-9, gamma 2e-8, Weibull 2e-8). Standard errors agree
// with central-difference ones to 1e-4. The simplex works in
// absolute units, so a parameter far below 1 (a Weibull a of 1e-6, say) needs a Tol scaled to
// it; the scores' step h is absolute too, so standard errors of such parameters are coarse.
// A sample with no maximum-likelihood estimate gives NaN estimates and intervals instead of
// whatever the simplex would hold: fewer than two distinct values (the likelihood grows without
// bound as the shape does), a value outside the open support, NaN or an infinity (a zero in a
// Weibull sample makes the likelihood unbounded as the shape falls to 0). MaxIter < 0 and a Tol
// that is negative or not finite are refused: the simplex would return its start as the fit.
#include <cmath>
#include <string>

#include <tesmora/Optimization.h>
#include <tesmora/Statistics.h>
#include "detail/Guard.h"

namespace Tesmora {

namespace {

constexpr double InvThreshold = 5.56268464626801E-309;
constexpr double WeibullFloor = 2.220446049250313e-16;  // 2^-52, added to every Weibull density
constexpr double ScoreStep = 1.4901161193847656e-8;     // sqrt(2^-52)

using TDensity = void (*)(const TVec&, double, double, TVec&);

void BetaPdf(const TVec& X, double A, double B, TVec& Res) { BetaPDF(X, A, B, Res); }
void GammaPdf(const TVec& X, double A, double B, TVec& Res) { GammaPDF(X, A, B, Res); }
void WeibullPdf(const TVec& X, double A, double B, TVec& Res) { WeibullPDF(X, A, B, Res); }

// Res := ln(density(X; P0, P1) + Floor).
void LogDensity(TDensity Density, double Floor, const TVec& X, double P0, double P1, TVec& Res) {
    Density(X, P0, P1, Res);
    if (Floor != 0) Res.Offset(Floor);
    Res.Ln();
}

TObjectiveFunction NegLogLikelihood(TDensity Density, double Floor) {
    return [Density, Floor](std::span<const double> Pars, std::span<const double>, TObjConstArray ObjConst) {
        const TVec& x = *static_cast<const TVec*>(ObjConst[0]);
        TVecTemp f;
        LogDensity(Density, Floor, x, Pars[0], Pars[1], *f);
        return -f->Sum();
    };
}

void Minimize(const TObjectiveFunction& Objective, const TVec& X, double& P0, double& P1, int MaxIter, double Tol) {
    double pars[2] = {P0, P1};
    const void* objects[1] = {&X};
    double fmin = 0;
    Simplex(Objective, pars, {}, objects, fmin, MaxIter, Tol, nullptr);
    P0 = pars[0];
    P1 = pars[1];
}

// The beta and gamma log-likelihoods depend on the sample only through n, Σ ln x, Σ ln(1 - x) and
// Σ x. When every observation lies inside the open support these sums are formed once and each
// evaluation costs O(1); otherwise (zeros, values outside, NaN or infinities) and for parameters
// that are not finite and positive, the objective evaluates the density vector, whose zero and
// NaN values carry the meaning of such data.
struct TSampleSums {
    bool Usable = false;
    double N = 0, SumLn = 0, SumLn1m = 0, Sum = 0;
};

TSampleSums SampleSums(const TVec& X, bool UnitInterval) {
    TSampleSums s;
    const int n = X.Length();
    if (n == 0) return s;
    // The support check as the least and greatest element, in one vectorised pass with the sum;
    // a NaN, which min and max may pass over, shows in the sum.
    const double* x = X.Values();
    double lo = INF, hi = -INF, sum = 0;
#pragma omp simd reduction(min : lo) reduction(max : hi) reduction(+ : sum)
    for (int i = 0; i < n; ++i) {
        const double v = x[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        sum += v;
    }
    if (std::isnan(sum) || !(lo > 0) || !(UnitInterval ? hi < 1 : hi < INF)) return s;
    TVecTemp v;
    v->Ln(X);
    s.SumLn = v->Sum();
    if (UnitInterval) {
        v->Copy(X);
        v->Scale(-1);
        v->Offset(1);
        v->Ln();
        s.SumLn1m = v->Sum();
    }
    s.Sum = sum;
    s.N = n;
    s.Usable = true;
    return s;
}

bool PositiveFinite(double a, double b) { return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b); }

TObjectiveFunction GammaObjective(const TSampleSums& s) {
    const TObjectiveFunction general = NegLogLikelihood(GammaPdf, 0);
    return [s, general](std::span<const double> Pars, std::span<const double> Consts, TObjConstArray ObjConst) {
        const double a = Pars[0], b = Pars[1];
        if (!s.Usable || !PositiveFinite(a, b)) return general(Pars, Consts, ObjConst);
        return -((a - 1) * s.SumLn - s.Sum / b - s.N * (GammaLn(a) + a * std::log(b)));
    };
}

TObjectiveFunction BetaObjective(const TVec& X) {
    const TSampleSums s = SampleSums(X, true);
    const TObjectiveFunction general = NegLogLikelihood(BetaPdf, 0);
    return [s, general](std::span<const double> Pars, std::span<const double> Consts, TObjConstArray ObjConst) {
        const double a = Pars[0], b = Pars[1];
        if (!s.Usable || !PositiveFinite(a, b)) return general(Pars, Consts, ObjConst);
        const double lnBeta = GammaLn(a) + GammaLn(b) - GammaLn(a + b);
        return -((a - 1) * s.SumLn + (b - 1) * s.SumLn1m - s.N * lnBeta);
    };
}

// Normal-approximation intervals from the outer product of the forward-difference scores.
void ScoreIntervals(TDensity Density, double Floor, const TVec& X, double P0, double P1, std::span<double, 2> CI0,
                    std::span<double, 2> CI1, double Alpha) {
    TVecTemp base, shifted;
    TMtxTemp s, r, c;
    const int n = X.Length();
    s->Size(n, 2, false);
    LogDensity(Density, Floor, X, P0, P1, *base);
    LogDensity(Density, Floor, X, P0 + ScoreStep, P1, *shifted);
    shifted->Sub(*base);
    s->SetCol(*shifted, 0);
    LogDensity(Density, Floor, X, P0, P1 + ScoreStep, *shifted);
    shifted->Sub(*base);
    s->SetCol(*shifted, 1);
    s->Scale(1 / ScoreStep);
    s->LQR(nullptr, r.get(), nullptr);
    r->TriangleForm = tfUpper;
    r->Inv(mtTriangle);
    c->Mul(*r, *r, opNone, opTrans);
    const double se0 = std::sqrt(c->Values(0)[0]);
    const double se1 = std::sqrt(c->Values(1)[1]);
    CI0[0] = NormalCDFInv(Alpha / 2, P0, se0);
    CI0[1] = NormalCDFInv(1 - Alpha / 2, P0, se0);
    CI1[0] = NormalCDFInv(Alpha / 2, P1, se1);
    CI1[1] = NormalCDFInv(1 - Alpha / 2, P1, se1);
}

// (Π v_i)^(1/n) as the product of the v_i^(1/n), which cannot underflow on the way.
double GeometricMean(TVec& V) {
    V.Power(1.0 / V.Length());
    double g = 0;
    V.Product(g);
    return g;
}

// True when X has a maximum-likelihood estimate: at least two distinct values, every one inside
// (0, Upper) (Upper = INF: finite and positive).
bool FitSample(const TVec& X, double Upper) {
    const int n = X.Length();
    const double* x = X.Values();
    bool distinct = false;
    for (int i = 0; i < n; ++i) {
        if (!(x[i] > 0 && x[i] < Upper)) return false;
        distinct = distinct || x[i] != x[0];
    }
    return distinct;
}

void NoEstimate(double& P0, double& P1) { P0 = P1 = NAN; }

void NoEstimate(double& P0, double& P1, std::span<double, 2> CI0, std::span<double, 2> CI1) {
    NoEstimate(P0, P1);
    CI0[0] = CI0[1] = CI1[0] = CI1[1] = NAN;
}

void CheckSearch(const std::string& Name, int MaxIter, double Tol) {
    if (MaxIter < 0) ERaise(Name + ": MaxIter < 0");
    if (!(Tol >= 0 && Tol < INF)) ERaise(Name + ": (Tol < 0) or (Tol not finite)");
}

}  // namespace

void BetaFit(const TVec& X, double& A, double& B, int MaxIter, double Tol) {
    if (X.Complex()) ERaise("BetaFit: X.Complex=True");
    CheckSearch("BetaFit", MaxIter, Tol);
    if (!FitSample(X, 1)) return NoEstimate(A, B);
    detail::Guarded("BetaFit : ", [&] {
        TVecTemp v;
        v->Copy(X);
        const double g0 = GeometricMean(*v);
        v->Copy(X);
        v->Offset(-1);
        v->Scale(-1);  // 1 - x
        const double g1 = GeometricMean(*v);
        const double d = 1 - g1 - g0;
        A = (1 - g1) / (2 * d);
        B = (1 - g0) / (2 * d);
        Minimize(BetaObjective(X), X, A, B, MaxIter, Tol);
    });
}

void BetaFit(const TVec& X, double& A, double& B, std::span<double, 2> ACI, std::span<double, 2> BCI, int MaxIter,
             double Tol, double Alpha) {
    if (X.Complex()) ERaise("BetaFit: X.Complex=True");
    CheckSearch("BetaFit", MaxIter, Tol);
    if (!FitSample(X, 1)) return NoEstimate(A, B, ACI, BCI);
    detail::Guarded("BetaFit : ", [&] {
        BetaFit(X, A, B, MaxIter, Tol);
        ScoreIntervals(BetaPdf, 0, X, A, B, ACI, BCI, Alpha);
    });
}

void GammaFit(const TVec& X, double& A, double& B, int MaxIter, double Tol) {
    if (X.Complex()) ERaise("GammaFit: X.Complex=True");
    CheckSearch("GammaFit", MaxIter, Tol);
    if (!FitSample(X, INF)) return NoEstimate(A, B);
    detail::Guarded("GammaFit : ", [&] {
        // The pass of the sums gives the mean too, whenever the sample is usable for them.
        const TSampleSums sums = SampleSums(X, false);
        const double m = sums.Usable ? sums.Sum / sums.N : X.Mean();
        const double s = X.StdDev(m);
        B = s * s / m;
        A = m / B;
        Minimize(GammaObjective(sums), X, A, B, MaxIter, Tol);
    });
}

void GammaFit(const TVec& X, double& A, double& B, std::span<double, 2> ACI, std::span<double, 2> BCI, int MaxIter,
              double Tol, double Alpha) {
    if (X.Complex()) ERaise("GammaFit: X.Complex=True");
    CheckSearch("GammaFit", MaxIter, Tol);
    if (!FitSample(X, INF)) return NoEstimate(A, B, ACI, BCI);
    detail::Guarded("GammaFit : ", [&] {
        GammaFit(X, A, B, MaxIter, Tol);
        ScoreIntervals(GammaPdf, 0, X, A, B, ACI, BCI, Alpha);
    });
}

void WeibullFit(const TVec& X, double& a, double& b, int MaxIter, double Tol) {
    CheckSearch("WeibullFit", MaxIter, Tol);
    // A complex vector reads as its interleaved doubles here (no check of its own).
    if (!X.Complex() && !FitSample(X, INF)) return NoEstimate(a, b);
    detail::Guarded("WeibullFit : ", [&] {
        const int n = X.Length();
        TVecTemp y, z, coef;
        TMtxTemp design;
        // Plotting positions P_i = (i + 0.5)/n and their Weibull scores ln(ln(1/(1 - P_i))).
        y->Size(n, false);
        y->Ramp(0.5 / n, 1.0 / n);
        y->Scale(-1);
        y->Offset(1);
        y->Inv(InvThreshold);
        y->Ln();
        y->Ln();
        z->Copy(X);
        z->SortAscend();
        z->Ln();
        design->VanderMonde(2, *z);
        design->LQRSolve(*y, *coef);
        const double slope = coef->Values()[0];
        const double intercept = coef->Values()[1];
        // ln(-ln(1 - F)) = ln a + b·ln x: the intercept is ln a itself.
        b = slope;
        a = std::exp(intercept);
        Minimize(NegLogLikelihood(WeibullPdf, WeibullFloor), X, a, b, MaxIter, Tol);
    });
}

void WeibullFit(const TVec& X, double& a, double& b, std::span<double, 2> aCI, std::span<double, 2> bCI, int MaxIter,
                double Tol, double Alpha) {
    if (X.Complex()) ERaise("WeibullFit: X.Complex=True");
    CheckSearch("WeibullFit", MaxIter, Tol);
    if (!FitSample(X, INF)) return NoEstimate(a, b, aCI, bCI);
    detail::Guarded("WeibullFit : ", [&] {
        WeibullFit(X, a, b, MaxIter, Tol);
        ScoreIntervals(WeibullPdf, WeibullFloor, X, a, b, aCI, bCI, Alpha);
    });
}

}  // namespace Tesmora

// Closed-form parameter estimators with confidence intervals: binomial, exponential,
// geometric, normal, Poisson, Rayleigh and uniform.
//
// Method. Point estimates are sample means, standard deviations (divisor n − 1) and extremes.
// Intervals at level 1 − Alpha from quantile functions, p₁ = Alpha/2 and p₂ = 1 − Alpha/2:
//   - binomial: Clopper & Pearson (Biometrika 26 (1934) 404) through the F quantiles
//     ν₁F/(ν₂ + ν₁F); a count of 0 has the lower bound 0 and a count of n the upper bound 1,
//     where the F quantile with 0 degrees of freedom is undefined (as binom.test);
//   - exponential and geometric: quantiles of the sample total (gamma, negative binomial)
//     divided by n;
//   - normal: Student quantiles for the mean, chi-square quantiles for the deviation;
//   - Poisson: Poisson quantiles of the total below a total of 100, the normal approximation
//     from 100 on;
//   - Rayleigh: chi-square quantiles with 2n degrees of freedom;
//   - uniform: B − d … A and B … A + d with d = (B − A)/Alpha.
// A bound ν₁F/(ν₂ + ν₁F) at an infinite F quantile (probability 1, Alpha = 0) is its limit 1.
// Every NaN an estimate or bound comes out as (the mean of −∞ and ∞, ∞ − ∞ in a uniform bound)
// is the library's positive NAN.
// Which calls run under the routine's prefix follows the design: every interval form and the
// point estimators BinomFit and GeometricFit guard their computation; the interval forms of
// ExponentFit, NormalFit, PoissonFit and UniformFit call their point estimator before the
// guard, those of BinomFit, GeometricFit and RayleighFit inside it.
//
// Accuracy: the estimates are the core's pairwise means and two-pass deviations; the intervals
// carry the accuracy of the quantile functions (1e-12 relative or better against R, checked in
// tests/statistics/Estimators_test.cpp against t.test, binom.test and R's quantiles).
#include <cmath>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/PositiveNaN.h"

namespace Tesmora {

namespace {

using detail::PositiveNaN;

TCplx Real(double x) { return TCplx{x, 0}; }
TCplx PositiveNaN(const TCplx& Z) { return {PositiveNaN(Z.Re), PositiveNaN(Z.Im)}; }

template <class T>
void PositiveNaN(std::span<T, 2> Interval) {
    for (T& bound : Interval) bound = PositiveNaN(bound);
}

// ν₁F/(ν₂ + ν₁F), the beta quantile an F quantile stands for.
double FToProportion(double Nu1, double Nu2, double F) {
    if (F == INF) return 1;
    return PositiveNaN(Nu1 * F / (Nu2 + Nu1 * F));
}

void CheckComplex(const TVec& X, bool WantComplex, const char* Message) {
    if (X.Complex() != WantComplex) ERaise(Message);
}

}  // namespace

// ---------------------------------------------------------------- binomial

void BinomFit(const TVec& X, double n, TVec& PHat) {
    if (!(n != 0) || std::isnan(n)) ERaise("BinomFit: n cannot be zero!");
    CheckComplex(X, false, "BinomFit: X.Complex=True");
    detail::Guarded("BinomFit : ", [&] {
        PHat.Size(X.Length(), false);
        const double* x = X.Values();
        double* p = PHat.Values();
        for (int i = 0; i < X.Length(); ++i) p[i] = PositiveNaN(x[i] / n);
    });
}

void BinomFit(const TVec& X, const TVec& N, TVec& PHat) {
    if (X.Length() != N.Length() || X.Complex() || N.Complex()) ERaise("BinomFit: X and n must match in size!");
    detail::Guarded("BinomFit : ", [&] {
        PHat.Size(X.Length(), false);
        const double* x = X.Values();
        const double* trials = N.Values();
        double* p = PHat.Values();
        for (int i = 0; i < X.Length(); ++i) p[i] = PositiveNaN(x[i] / trials[i]);
    });
}

void BinomFit(const TVec& X, double n, TVec& PHat, TVec& PLow, TVec& PHigh, double Alpha) {
    detail::Guarded("BinomFit : ", [&] {
        TVecTemp counts;  // X may be one of the outputs
        counts->Copy(X);
        BinomFit(*counts, n, PHat);
        const int len = counts->Length();
        PLow.Size(len, false);
        PHigh.Size(len, false);
        TVecTemp nu1, nu2, f;
        const double* x = counts->Values();
        nu1->Size(len, false);
        nu2->Size(len, false);
        for (int i = 0; i < len; ++i) {
            nu1->Values()[i] = x[i] / 0.5;
            nu2->Values()[i] = 2 * (n + 1 - x[i]);
        }
        FCDFInv(Alpha / 2, *nu1, *nu2, *f);
        for (int i = 0; i < len; ++i) {
            const double a = nu1->Values()[i], b = nu2->Values()[i], q = f->Values()[i];
            PLow.Values()[i] = x[i] == 0 ? 0.0 : FToProportion(a, b, q);
            nu1->Values()[i] = a + 2;
            nu2->Values()[i] = b - 2;
        }
        FCDFInv(1 - Alpha / 2, *nu1, *nu2, *f);
        for (int i = 0; i < len; ++i) {
            const double a = nu1->Values()[i], b = nu2->Values()[i], q = f->Values()[i];
            PHigh.Values()[i] = x[i] == n ? 1.0 : FToProportion(a, b, q);
        }
    });
}

// ---------------------------------------------------------------- exponential

void ExponentFit(const TVec& X, double& Mu) {
    CheckComplex(X, false, "ExponentFit: X.Complex=True");
    Mu = PositiveNaN(X.Mean());
}

void ExponentFit(const TVec& X, TCplx& Mu) {
    CheckComplex(X, true, "ExponentFit: X.Complex=false");
    X.Mean(Mu);
    Mu = PositiveNaN(Mu);
}

void ExponentFit(const TVec& X, double& Mu, std::span<double, 2> MuCI, double Alpha) {
    CheckComplex(X, false, "ExponentFit: A.Complex=True");
    ExponentFit(X, Mu);
    detail::Guarded("ExponentFit : ", [&] {
        const double n = X.Length();
        MuCI[0] = GammaCDFInv(Alpha / 2, n, Mu / n);
        MuCI[1] = GammaCDFInv(1 - Alpha / 2, n, Mu / n);
        PositiveNaN(MuCI);
    });
}

void ExponentFit(const TVec& X, TCplx& Mu, std::span<TCplx, 2> MuCI, double Alpha) {
    CheckComplex(X, true, "ExponentFit: X.Complex=false");
    ExponentFit(X, Mu);
    detail::Guarded("ExponentFit : ", [&] {
        const double n = X.Length();
        MuCI[0] = GammaCDFInv(Alpha / 2, n, Mu) / Real(n);
        MuCI[1] = GammaCDFInv(1 - Alpha / 2, n, Mu) / Real(n);
        PositiveNaN(MuCI);
    });
}

// ---------------------------------------------------------------- geometric

void GeometricFit(const TVec& X, double& P) {
    CheckComplex(X, false, "GeometricFit: X.Complex=True");
    detail::Guarded("GeometricFit : ", [&] { P = PositiveNaN(1 / (X.Mean() + 1)); });
}

void GeometricFit(const TVec& X, double& P, std::span<double, 2> PCI, double Alpha) {
    CheckComplex(X, false, "GeometricFit: X.Complex=True");
    detail::Guarded("GeometricFit : ", [&] {
        GeometricFit(X, P);
        const int n = X.Length();
        PCI[0] = NegBinomCDFInv(Alpha / 2, n, P) * (1.0 / n);
        PCI[1] = NegBinomCDFInv(1 - Alpha / 2, n, P) * (1.0 / n);
        PositiveNaN(PCI);
    });
}

// ---------------------------------------------------------------- normal

void NormalFit(const TVec& X, double& Mu, double& Sigma) {
    CheckComplex(X, false, "NormalFit: X.Complex=True");
    Mu = PositiveNaN(X.Mean());
    Sigma = PositiveNaN(X.StdDev(Mu));
}

void NormalFit(const TVec& X, TCplx& Mu, double& Sigma) {
    CheckComplex(X, true, "NormalFit: X.Complex=False");
    X.Mean(Mu);
    Mu = PositiveNaN(Mu);
    Sigma = PositiveNaN(X.StdDev(Mu));
}

namespace {

// Half-widths of the mean's interval (Student quantiles at p₁ and p₂) and the deviation's
// interval, shared by the real and complex forms.
void NormalIntervals(int n, double Sigma, double Alpha, double (&MuShift)[2], std::span<double, 2> SigmaCI) {
    const int nu = n - 1;
    const double rootN = std::sqrt(static_cast<double>(n));
    MuShift[0] = Sigma * StudentCDFInv(Alpha / 2, nu) / rootN;
    MuShift[1] = Sigma * StudentCDFInv(1 - Alpha / 2, nu) / rootN;
    SigmaCI[0] = Sigma * std::sqrt(nu / ChiSquareCDFInv(1 - Alpha / 2, nu));
    SigmaCI[1] = Sigma * std::sqrt(nu / ChiSquareCDFInv(Alpha / 2, nu));
    PositiveNaN(SigmaCI);
}

}  // namespace

void NormalFit(const TVec& X, double& Mu, double& Sigma, std::span<double, 2> MuCI, std::span<double, 2> SigmaCI,
               double Alpha) {
    CheckComplex(X, false, "NormalFit: X.Complex=True");
    NormalFit(X, Mu, Sigma);
    detail::Guarded("NormalFit : ", [&] {
        double shift[2];
        NormalIntervals(X.Length(), Sigma, Alpha, shift, SigmaCI);
        MuCI[0] = Mu + shift[0];
        MuCI[1] = Mu + shift[1];
        PositiveNaN(MuCI);
    });
}

void NormalFit(const TVec& X, TCplx& Mu, double& Sigma, std::span<TCplx, 2> MuCI, std::span<double, 2> SigmaCI,
               double Alpha) {
    CheckComplex(X, true, "NormalFit: X.Complex=false");
    NormalFit(X, Mu, Sigma);
    detail::Guarded("NormalFit : ", [&] {
        double shift[2];
        NormalIntervals(X.Length(), Sigma, Alpha, shift, SigmaCI);
        MuCI[0] = Mu + Real(shift[0]);
        MuCI[1] = Mu + Real(shift[1]);
        PositiveNaN(MuCI);
    });
}

// ---------------------------------------------------------------- Poisson

void PoissonFit(const TVec& X, double& Lambda) {
    CheckComplex(X, false, "PoissonFit: X.Complex=True");
    Lambda = PositiveNaN(X.Mean());
}

void PoissonFit(const TVec& X, TCplx& Lambda) {
    CheckComplex(X, true, "PoissonFit: X.Complex=False");
    X.Mean(Lambda);
    Lambda = PositiveNaN(Lambda);
}

void PoissonFit(const TVec& X, double& Lambda, std::span<double, 2> LambdaCI, double Alpha) {
    CheckComplex(X, false, "PoissonFit: X.Complex=True");
    PoissonFit(X, Lambda);
    detail::Guarded("PoissonFit : ", [&] {
        const double n = X.Length();
        const double total = n * Lambda;
        const double p[2] = {Alpha / 2, 1 - Alpha / 2};
        for (int k = 0; k < 2; ++k)
            LambdaCI[k] = (total < 100 ? PoissonCDFInv(p[k], total) : NormalCDFInv(p[k], total, std::sqrt(total))) / n;
        PositiveNaN(LambdaCI);
    });
}

void PoissonFit(const TVec& X, TCplx& Lambda, std::span<TCplx, 2> LambdaCI, double Alpha) {
    CheckComplex(X, true, "PoissonFit: X.Complex=false");
    PoissonFit(X, Lambda);
    detail::Guarded("PoissonFit : ", [&] {
        const double n = X.Length();
        const TCplx total{n * Lambda.Re, n * Lambda.Im};
        const double p[2] = {Alpha / 2, 1 - Alpha / 2};
        for (int k = 0; k < 2; ++k)
            LambdaCI[k] = total.Re >= 100 ? NormalCDFInv(p[k], total, CSqrt(total)) / Real(n)
                                          : Real(PoissonCDFInv(p[k], total) / n);
        PositiveNaN(LambdaCI);
    });
}

// ---------------------------------------------------------------- Rayleigh

void RayleighFit(const TVec& X, double& B) {
    CheckComplex(X, false, "RayleighFit: X.Complex=True");
    TVecTemp squares;
    squares->Sqr(X);
    B = PositiveNaN(std::sqrt(squares->Mean() / 2));
}

void RayleighFit(const TVec& X, double& B, std::span<double, 2> BCI, double Alpha) {
    CheckComplex(X, false, "RayleighFit: X.Complex=True");
    detail::Guarded("RayleighFit : ", [&] {
        RayleighFit(X, B);
        const int nu = 2 * X.Length();
        BCI[0] = B * std::sqrt(nu / ChiSquareCDFInv(1 - Alpha / 2, nu));
        BCI[1] = B * std::sqrt(nu / ChiSquareCDFInv(Alpha / 2, nu));
        PositiveNaN(BCI);
    });
}

// ---------------------------------------------------------------- uniform

void UniformFit(const TVec& X, double& A, double& B) {
    CheckComplex(X, false, "UniformFit: X.Complex=True");
    A = PositiveNaN(X.Min());
    B = PositiveNaN(X.Max());
}

void UniformFit(const TVec& X, TCplx& A, TCplx& B) {
    CheckComplex(X, true, "UniformFit: X.Complex=False");
    X.Min(A, 0, X.Length());
    X.Max(B, 0, X.Length());
    A = PositiveNaN(A);
    B = PositiveNaN(B);
}

void UniformFit(const TVec& X, double& A, double& B, std::span<double, 2> ACI, std::span<double, 2> BCI,
                double Alpha) {
    CheckComplex(X, false, "UniformFit: X.Complex=True");
    UniformFit(X, A, B);
    detail::Guarded("UniformFit : ", [&] {
        const double d = (B - A) / Alpha;
        ACI[0] = B - d;
        ACI[1] = A;
        BCI[0] = B;
        BCI[1] = A + d;
        PositiveNaN(ACI);
        PositiveNaN(BCI);
    });
}

void UniformFit(const TVec& X, TCplx& A, TCplx& B, std::span<TCplx, 2> ACI, std::span<TCplx, 2> BCI, double Alpha) {
    CheckComplex(X, true, "UniformFit: X.Complex=false");
    UniformFit(X, A, B);
    detail::Guarded("UniformFit : ", [&] {
        const TCplx d = (B - A) / Real(Alpha);
        ACI[0] = B - d;
        ACI[1] = A;
        BCI[0] = B;
        BCI[1] = A + d;
        PositiveNaN(ACI);
        PositiveNaN(BCI);
    });
}

}  // namespace Tesmora

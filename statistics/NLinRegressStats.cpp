// Statistics of a nonlinear least-squares fit at its coefficients, the coefficient t tests of
// any fit, and the Durbin–Watson statistic.
//
// Method. The weighted Jacobian √wᵢ·∂f/∂B[j](xᵢ) (n x p) is reduced by Householder reflections
// in long double to its triangular factor R, so (JᵀWJ)⁻¹ = R⁻¹R⁻ᵀ without forming JᵀWJ, whose
// condition number is the square of J's: the standard errors keep the digits the data allow
// (R's summary(nls) takes the same route through its QR). Without a derivative procedure the
// Jacobian is formed by central differences, two model passes per coefficient, with the step
// |B[j]|·eps^(1/3) that balances truncation and rounding (relative error ~eps^(2/3)). The
// Wald interval uses the normal quantile (confint.default), the t values Student's upper tail.
// References: Bates and Watts, Nonlinear Regression Analysis (1988) 2.3; R's summary.nls
// (tests/data/nlin_ref.csv).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <tesmora/Probabilities.h>
#include <tesmora/Regress.h>
#include "detail/Guard.h"
#include "detail/PositiveNaN.h"

namespace Tesmora {

void CoefficientTests(const TVec& B, const TVec& BStdDev, int DegF, TVec& T, TVec& Signif) {
    if (B.Complex() || BStdDev.Complex()) ERaise("CoefficientTests: vectors must be real");
    if (B.Length() != BStdDev.Length()) ERaise("CoefficientTests: B.Length <> BStdDev.Length");
    detail::Guarded("CoefficientTests : ", [&] {
        const int p = B.Length();
        std::vector<double> t(p), s(p);
        for (int j = 0; j < p; ++j) {
            const double tj = B.Values()[j] / BStdDev.Values()[j];
            t[j] = DegF < 1 ? NAN : detail::PositiveNaN(tj);
            s[j] = DegF < 1 || std::isnan(tj) ? NAN : std::isinf(tj) ? 0.0 : 2 * StudentCCDF(std::fabs(tj), DegF);
        }
        T.SetIt(false, t);
        Signif.SetIt(false, s);
    });
}

double DurbinWatson(const TVec& Residuals) {
    if (Residuals.Complex()) ERaise("DurbinWatson: vectors must be real");
    const int n = Residuals.Length();
    if (n < 2) return NAN;
    const double* e = Residuals.Values();
    double num = 0, den = e[0] * e[0];
    for (int i = 1; i < n; ++i) {
        const double d = e[i] - e[i - 1];
        num += d * d;
        den += e[i] * e[i];
    }
    return detail::PositiveNaN(num / den);
}

void TNLinRegStats::SetUndetermined(int P, int ADegF) {
    TMtx cov, ci;
    TVec sd, t, sig;
    cov.Size(P, P, false).SetVal(NAN);
    ci.Size(P, 2, false).SetVal(NAN);
    sd.Size(P, false).SetVal(NAN);
    t.Size(P, false).SetVal(NAN);
    sig.Size(P, false).SetVal(NAN);
    RSS = ResidualSD = NAN;
    DegF = ADegF;
    Cov = cov;
    ConfInt = ci;
    BStdDev = sd;
    T = t;
    Signif = sig;
}

namespace {

// Everything after the Jacobian: J is p x n (row j = ∂f/∂B[j] at every x), Res = y − f.
// Numeric: J from central differences, whose relative error (~eps^(2/3)) hides an exact linear
// dependence; a column within √eps of the others' span is then taken as dependent.
void StatsFromJacobian(const std::vector<double>& J, const std::vector<double>& Res, const TVec& B,
                       const TVec* Weights, double Alpha, bool Numeric, TNLinRegStats& Stats) {
    const int p = B.Length();
    const int n = static_cast<int>(Res.size());
    // Data or a model that is not finite at B (NaN, infinities) leave nothing to judge: NaN
    // statistics, as degenerate data give everywhere, rather than a Jacobian called singular.
    bool finite = true;
    for (double v : J) finite = finite && std::isfinite(v);
    for (double v : Res) finite = finite && std::isfinite(v);
    if (!finite) {
        int df = n - p;
        if (Weights) {
            df = -p;
            for (double w : Weights->RealSpan()) df += w > 0;
        }
        Stats.SetUndetermined(p, df);
        return;
    }
    std::vector<long double> a(static_cast<std::size_t>(n) * p);  // column j at a[j·n …]
    long double rss = 0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const double w = Weights ? Weights->Values()[i] : 1.0;
        const long double rw = std::sqrt(static_cast<long double>(w));
        rss += static_cast<long double>(w) * Res[i] * Res[i];
        if (w > 0) ++used;
        for (int j = 0; j < p; ++j) a[static_cast<std::size_t>(j) * n + i] = rw * J[static_cast<std::size_t>(j) * n + i];
    }
    // Householder QR: R is left in the upper triangle of the first p rows.
    std::vector<long double> r(static_cast<std::size_t>(p) * p, 0.0L);
    long double maxDiag = 0;
    for (int k = 0; k < p; ++k) {
        long double* ak = a.data() + static_cast<std::size_t>(k) * n;
        long double norm = 0;
        for (int i = k; i < n; ++i) norm += ak[i] * ak[i];
        norm = std::sqrt(norm);
        const long double alpha = ak[k] > 0 ? -norm : norm;
        r[static_cast<std::size_t>(k) * p + k] = alpha;
        maxDiag = std::max(maxDiag, std::fabs(alpha));
        if (norm == 0 || std::isnan(norm)) continue;
        ak[k] -= alpha;  // v = a − αe_k, stored in place
        long double vnorm2 = 0;
        for (int i = k; i < n; ++i) vnorm2 += ak[i] * ak[i];
        for (int j = k + 1; j < p; ++j) {
            long double* aj = a.data() + static_cast<std::size_t>(j) * n;
            long double dot = 0;
            for (int i = k; i < n; ++i) dot += ak[i] * aj[i];
            const long double f = 2 * dot / vnorm2;
            for (int i = k; i < n; ++i) aj[i] -= f * ak[i];
            r[static_cast<std::size_t>(k) * p + j] = aj[k];
        }
    }
    for (int k = 0; k < p; ++k) {
        const long double d = std::fabs(r[static_cast<std::size_t>(k) * p + k]);
        const double eps = std::numeric_limits<double>::epsilon();
        if (!(d > maxDiag * (Numeric ? std::sqrt(eps) : 64 * eps))) ERaise("the Jacobian is singular");
    }
    // Rinv, upper triangular: R·Rinv = I by back substitution, column by column.
    std::vector<long double> ri(static_cast<std::size_t>(p) * p, 0.0L);
    for (int c = 0; c < p; ++c)
        for (int i = c; i >= 0; --i) {
            long double s = i == c ? 1.0L : 0.0L;
            for (int l = i + 1; l <= c; ++l) s -= r[static_cast<std::size_t>(i) * p + l] * ri[static_cast<std::size_t>(l) * p + c];
            ri[static_cast<std::size_t>(i) * p + c] = s / r[static_cast<std::size_t>(i) * p + i];
        }
    const int df = used - p;
    const long double s2 = df >= 1 ? rss / df : NAN;
    TMtx cov;
    cov.Size(p, p, false);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            long double s = 0;
            for (int l = std::max(i, j); l < p; ++l)
                s += ri[static_cast<std::size_t>(i) * p + l] * ri[static_cast<std::size_t>(j) * p + l];
            cov.Values1D()[i * p + j] = detail::PositiveNaN(static_cast<double>(s2 * s));
        }
    std::vector<double> sd(p);
    for (int j = 0; j < p; ++j) sd[j] = detail::PositiveNaN(std::sqrt(cov.Values1D()[j * p + j]));
    TVec bsd, t, sig;
    bsd.SetIt(false, sd);
    CoefficientTests(B, bsd, df, t, sig);
    const double z = NormalCCDFInv(Alpha / 2, 0, 1);
    TMtx ci;
    ci.Size(p, 2, false);
    for (int j = 0; j < p; ++j) {
        ci.Values1D()[2 * j] = detail::PositiveNaN(B.Values()[j] - z * sd[j]);
        ci.Values1D()[2 * j + 1] = detail::PositiveNaN(B.Values()[j] + z * sd[j]);
    }
    Stats.RSS = static_cast<double>(rss);
    Stats.ResidualSD = detail::PositiveNaN(static_cast<double>(std::sqrt(s2)));
    Stats.DegF = df;
    Stats.Cov = cov;
    Stats.BStdDev = bsd;
    Stats.T = t;
    Stats.Signif = sig;
    Stats.ConfInt = ci;
}

void CheckInputs(const TVec& X, const TVec& Y, const TVec& B, double Alpha, const TVec* Weights) {
    if (X.Complex() || Y.Complex() || B.Complex() || (Weights && Weights->Complex()))
        ERaise("NLinRegressStats: vectors must be real");
    if (X.Length() != Y.Length() || (Weights && Weights->Length() != X.Length()))
        ERaise("NLinRegressStats: X.Length <> Y.Length");
    if (B.Length() == 0) ERaise("NLinRegressStats: B is empty");
    if (!(Alpha > 0 && Alpha < 1)) ERaise("NLinRegressStats: (Alpha <= 0) or (Alpha >= 1)");
    if (Weights)
        for (double w : Weights->RealSpan())
            if (w < 0) ERaise("NLinRegressStats: negative weight");
}

double CentralStep(double b) {
    static const double h = std::cbrt(std::numeric_limits<double>::epsilon());
    return b == 0 ? h : std::fabs(b) * h;
}

}  // namespace

void NLinRegressStats(const TVec& X, const TVec& Y, const TRegressFunction& RegressFun,
                      const TDeriveProcedure& DeriveProc, const TVec& B, TNLinRegStats& Stats, double Alpha,
                      const TVec* Weights) {
    CheckInputs(X, Y, B, Alpha, Weights);
    detail::Guarded("NLinRegressStats : ", [&] {
        const int n = X.Length(), p = B.Length();
        std::vector<double> b(B.Values(), B.Values() + p), J(static_cast<std::size_t>(p) * n), res(n);
        TVec grad;
        for (int i = 0; i < n; ++i) {
            const double x = X.Values()[i];
            const double f = RegressFun(b, x);
            res[i] = Y.Values()[i] - f;
            if (DeriveProc) {
                grad.Size(p, false);
                grad.SetZero();
                DeriveProc(RegressFun, x, f, b, grad);
                if (grad.Length() != p) ERaise("DeriveProc changed the length of Grad");
                for (int j = 0; j < p; ++j) J[static_cast<std::size_t>(j) * n + i] = grad.Values()[j];
            } else {
                for (int j = 0; j < p; ++j) {
                    const double h = CentralStep(b[j]);
                    std::vector<double> up = b, down = b;
                    up[j] += h;
                    down[j] -= h;
                    J[static_cast<std::size_t>(j) * n + i] = (RegressFun(up, x) - RegressFun(down, x)) / (up[j] - down[j]);
                }
            }
        }
        StatsFromJacobian(J, res, B, Weights, Alpha, !DeriveProc, Stats);
    });
}

void NLinRegressStats(const TVec& X, const TVec& Y, const TVecRegressFunction& RegressFun,
                      const TVecDeriveProcedure& DeriveProc, const TVec& B, TNLinRegStats& Stats, double Alpha,
                      const TVec* Weights) {
    CheckInputs(X, Y, B, Alpha, Weights);
    detail::Guarded("NLinRegressStats : ", [&] {
        const int n = X.Length(), p = B.Length();
        std::vector<double> b(B.Values(), B.Values() + p), J(static_cast<std::size_t>(p) * n), res(n);
        TVec f;
        f.Size(n, false);
        RegressFun(b, X, f);
        if (f.Length() != n) ERaise("RegressFun changed the length of YCalc");
        for (int i = 0; i < n; ++i) res[i] = Y.Values()[i] - f.Values()[i];
        if (DeriveProc) {
            TMtx jac;
            jac.Size(p, n, false);
            DeriveProc(b, X, f, jac);
            if (jac.Rows() != p || jac.Cols() != n) ERaise("DeriveProc changed the size of the Jacobian");
            std::copy(jac.Values1D(), jac.Values1D() + static_cast<std::size_t>(p) * n, J.begin());
        } else {
            TVec up, down;
            up.Size(n, false);
            down.Size(n, false);
            for (int j = 0; j < p; ++j) {
                const double h = CentralStep(b[j]);
                std::vector<double> bu = b, bd = b;
                bu[j] += h;
                bd[j] -= h;
                RegressFun(bu, X, up);
                RegressFun(bd, X, down);
                if (up.Length() != n || down.Length() != n) ERaise("RegressFun changed the length of YCalc");
                for (int i = 0; i < n; ++i)
                    J[static_cast<std::size_t>(j) * n + i] = (up.Values()[i] - down.Values()[i]) / (bu[j] - bd[j]);
            }
        }
        StatsFromJacobian(J, res, B, Weights, Alpha, !DeriveProc, Stats);
    });
}

}  // namespace Tesmora

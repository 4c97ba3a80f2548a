// Two-sample tests: Student's t (Welch's unequal variances or the pooled variance) and the
// Mann–Whitney rank-sum test.
//
// Method.
//   - t: Welch's statistic (m₁ − m₂)/√(v₁/n₁ + v₂/n₂) with the Welch–Satterthwaite degrees of
//     freedom (v₁/n₁ + v₂/n₂)²/((v₁/n₁)²/(n₁ − 1) + (v₂/n₂)²/(n₂ − 1)), which are not whole
//     numbers; the pooled statistic with n₁ + n₂ − 2. The Student tail with real degrees of
//     freedom comes from the incomplete beta function (detail/TestTails.h), its quantile from
//     the beta quantile refined by Newton steps on that tail.
//   - Mann–Whitney: W = Σ ranks of X − n₁(n₁ + 1)/2 (the number of pairs with x > y, ties
//     counting ½). Exact below 50 values in each sample without ties: the number of orderings
//     with W = w, f(i, j, w) = f(i − 1, j, w − j) + f(i, j − 1, w) (the largest value is an x,
//     beating all j y's, or a y), summed over the tail on its own side. Otherwise
//     z = (W − n₁n₂/2 − c)/σ with σ² = n₁n₂/12·((N + 1) − Σ(t³ − t)/(N(N − 1))) and the
//     continuity correction c = ±½ toward the centre.
//   References: B. L. Welch, Biometrika 34 (1947); Conover, Practical Nonparametric Statistics
//   (1999) 5.1; R's t.test and wilcox.test, against which tests/data/twosample_ref.csv checks.
#include <algorithm>
#include <cmath>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/AccurateSum.h"
#include "detail/Guard.h"
#include "detail/PositiveNaN.h"
#include "detail/Ranking.h"
#include "detail/TestTails.h"

namespace Tesmora {

namespace detail {

double StudentUpper(double t, double Nu) {
    if (std::isnan(t) || !(Nu > 0)) return NAN;
    if (t < 0) return 1 - StudentUpper(-t, Nu);
    if (std::isinf(t)) return 0;
    const double t2 = t * t;
    if (t2 < Nu) return 0.5 * BetaCCDF(t2 / (Nu + t2), 0.5, Nu / 2);
    return 0.5 * BetaCDF(Nu / (Nu + t2), Nu / 2, 0.5);
}

double StudentUpperInv(double q, double Nu) {
    if (!(q > 0 && q < 1) || !(Nu > 0)) return NAN;
    if (q > 0.5) return -StudentUpperInv(1 - q, Nu);
    if (q == 0.5) return 0;
    const double x = BetaCDFInv(2 * q, Nu / 2, 0.5);
    double t = std::sqrt(Nu * (1 - x) / x);
    // Newton on the tail itself: the density at t is the tail's derivative (with a minus sign).
    const double logNorm = std::lgamma((Nu + 1) / 2) - std::lgamma(Nu / 2) - 0.5 * std::log(Nu * M_PI);
    for (int k = 0; k < 4 && std::isfinite(t); ++k) {
        const double density = std::exp(logNorm - (Nu + 1) / 2 * std::log1p(t * t / Nu));
        const double step = (StudentUpper(t, Nu) - q) / density;
        t += step;
        if (std::fabs(step) <= 1e-16 * std::fabs(t)) break;
    }
    return t;
}

}  // namespace detail

namespace {

void CheckCommon(const TVec& X, const TVec& Y, const THypothesisType& hType, double Alpha, const char* Name) {
    const std::string name(Name);
    if (X.Complex() || Y.Complex()) ERaise(name + ": vectors must be real");
    if (!(Alpha > 0 && Alpha < 1)) ERaise(name + " :(alpha<=0) or (alpha>=1)");
    if (!detail::ValidHypothesisType(hType)) ERaise(name + ": hType out of range");
}

bool HasNaN(const TVec& X) {
    for (double x : X.RealSpan())
        if (std::isnan(x)) return true;
    return false;
}

// Mean and the sum of squared deviations about it, both in double-double (detail/AccurateSum.h):
// the mean kept to twice the working precision, each deviation formed from it, the squares
// summed with their rounding errors. At t = 35 a relative error e of t costs about t²·e in the
// significance, so t must carry nearly every bit of the data.
void MeanSquares(const TVec& X, detail::TDDValue& Mean, double& SS) {
    const int n = X.Length();
    const double* x = X.Values();
    const detail::TDDValue m = detail::DDMean(x, static_cast<std::size_t>(n));
    detail::TDDAccumulator ss;
    for (int i = 0; i < n; ++i) {
        const double d = detail::Deviation(x[i], m);
        ss.AddProduct(d, d);
    }
    Mean = m;
    SS = ss.Value();
}

double Tail(double t, double Nu, THypothesisType hType) {
    switch (hType) {
        case htRightTailed:
            return detail::StudentUpper(t, Nu);
        case htLeftTailed:
            return detail::StudentUpper(-t, Nu);
        case htTwoTailed:
        default:
            return 2 * detail::StudentUpper(std::fabs(t), Nu);
    }
}

}  // namespace

// ---------------------------------------------------------------- t test

void tTest2(const TVec& X, const TVec& Y, THypothesisResult& Result, double& Signif, std::span<double, 2> ConfInt,
            bool EqualVar, THypothesisType hType, double Alpha) {
    CheckCommon(X, Y, hType, Alpha, "tTest2");
    detail::Guarded("tTest2 : ", [&] {
        const int n1 = X.Length(), n2 = Y.Length();
        if (n1 < 2 || n2 < 2 || HasNaN(X) || HasNaN(Y)) {
            Result = hrNan;
            Signif = ConfInt[0] = ConfInt[1] = NAN;
            return;
        }
        detail::TDDValue m1, m2;
        double ss1, ss2;
        MeanSquares(X, m1, ss1);
        MeanSquares(Y, m2, ss2);
        double se, nu;
        if (EqualVar) {
            nu = n1 + n2 - 2.0;
            se = std::sqrt((ss1 + ss2) / nu * (1.0 / n1 + 1.0 / n2));
        } else {
            const double a = ss1 / (n1 - 1.0) / n1, b = ss2 / (n2 - 1.0) / n2;
            se = std::sqrt(a + b);
            nu = (a + b) * (a + b) / (a * a / (n1 - 1.0) + b * b / (n2 - 1.0));
        }
        const double d = (m1.Hi - m2.Hi) + (m1.Lo - m2.Lo);
        const double t = d / se;
        double s = Tail(t, nu, hType);
        double lo, hi;
        if (hType == htTwoTailed) {
            const double q = detail::StudentUpperInv(Alpha / 2, nu) * se;
            lo = d - q;
            hi = d + q;
        } else {
            const double q = detail::StudentUpperInv(Alpha, nu) * se;
            lo = hType == htRightTailed ? d - q : -INF;
            hi = hType == htRightTailed ? INF : d + q;
        }
        ConfInt[0] = detail::PositiveNaN(lo);
        ConfInt[1] = detail::PositiveNaN(hi);
        Result = detail::DecideAt(s, Alpha);
        Signif = s;
    });
}

// ---------------------------------------------------------------- Mann–Whitney

namespace {

// Counts of W = w for n1 x's and n2 y's (every ordering equally likely), w = 0 … n1·n2.
std::vector<double> RankSumCounts(int n1, int n2) {
    const int top = n1 * n2;
    std::vector<double> f(static_cast<std::size_t>(n1 + 1) * (top + 1), 0.0);
    auto at = [&](int i) { return f.data() + static_cast<std::size_t>(i) * (top + 1); };
    for (int i = 0; i <= n1; ++i) at(i)[0] = 1;  // j = 0: no y to beat
    for (int j = 1; j <= n2; ++j)
        for (int i = 1; i <= n1; ++i) {
            // new f(i, j, w) = f(i, j − 1, w) (in place) + f(i − 1, j, w − j) (row i − 1 already at j)
            double* cur = at(i);
            const double* prev = at(i - 1);
            for (int w = i * j; w >= j; --w) cur[w] += prev[w - j];
        }
    return std::vector<double>(at(n1), at(n1) + top + 1);
}

}  // namespace

void MannWhitney(const TVec& X, const TVec& Y, double& W, THypothesisResult& Result, double& Signif,
                 THypothesisType hType, double Alpha) {
    CheckCommon(X, Y, hType, Alpha, "MannWhitney");
    detail::Guarded("MannWhitney : ", [&] {
        const int n1 = X.Length(), n2 = Y.Length();
        if (n1 == 0 || n2 == 0 || HasNaN(X) || HasNaN(Y)) {
            W = Signif = NAN;
            Result = hrNan;
            return;
        }
        const int n = n1 + n2;
        TVecTemp pooled, ranks;
        pooled->Size(n, false);
        std::copy(X.Values(), X.Values() + n1, pooled->Values());
        std::copy(Y.Values(), Y.Values() + n2, pooled->Values() + n1);
        double tie = 0;
        detail::RankWithTies(*pooled, *ranks, tie);
        double rx = 0;
        for (int i = 0; i < n1; ++i) rx += ranks->Values()[i];
        const double w = rx - n1 * (n1 + 1.0) / 2;
        const double centre = 0.5 * n1 * n2;
        double s;
        if (n1 < 50 && n2 < 50 && tie == 0) {
            const std::vector<double> c = RankSumCounts(n1, n2);
            const int k = static_cast<int>(w);  // whole without ties
            double total = 0;
            for (double v : c) total += v;
            auto lower = [&] {
                double a = 0;
                for (int i = 0; i <= k; ++i) a += c[i];
                return a / total;
            };
            auto upper = [&] {
                double a = 0;
                for (int i = static_cast<int>(c.size()) - 1; i >= k; --i) a += c[i];
                return a / total;
            };
            switch (hType) {
                case htRightTailed:
                    s = upper();
                    break;
                case htLeftTailed:
                    s = lower();
                    break;
                case htTwoTailed:
                default:
                    s = 2 * (w > centre ? upper() : lower());
            }
        } else {
            const double nn = n;
            const double sigma = std::sqrt(centre / 6 * ((nn + 1) - 2 * tie / (nn * (nn - 1))));
            const double z = w - centre;
            switch (hType) {
                case htRightTailed:
                    s = detail::NormalUpper((z - 0.5) / sigma);
                    break;
                case htLeftTailed:
                    s = detail::NormalUpper(-(z + 0.5) / sigma);
                    break;
                case htTwoTailed:
                default: {
                    const double zc = (z - (z > 0 ? 0.5 : z < 0 ? -0.5 : 0)) / sigma;
                    s = 2 * detail::NormalUpper(std::fabs(zc));
                }
            }
        }
        Result = detail::DecideAt(s, Alpha);
        Signif = s;
        W = w;
    });
}

void MannWhitney(const TVec& X, const TVec& Y, THypothesisResult& Result, double& Signif, THypothesisType hType,
                 double Alpha) {
    double w = 0;
    MannWhitney(X, Y, w, Result, Signif, hType, Alpha);
}

}  // namespace Tesmora

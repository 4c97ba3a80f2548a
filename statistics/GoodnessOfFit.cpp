// Kolmogorov–Smirnov tests: one sample against a distribution function, and two samples.
//
// Method.
//   - One sample, exact (fewer than 100 values, no ties). One-sided: Birnbaum and Tingey's sum
//     P(D⁺ ≥ d) = d·Σ_{j ≤ n(1 − d)} C(n, j)(1 − d − j/n)^(n − j)(d + j/n)^(j − 1), positive terms,
//     so the upper tail itself. Two-sided: for d ≥ ½ the events D⁺ ≥ d and D⁻ ≥ d exclude each
//     other, so P(D ≥ d) = 2·P(D⁺ ≥ d) to full relative precision however small; below ½ the
//     upper tail is 1 − P(D < d) from Marsaglia, Tsang and Wang's matrix power in long double,
//     whose 64-bit significand keeps about 1e-19/P(D ≥ d) of relative precision there.
//   - One sample, limiting: two-sided Kolmogorov's Q(λ) = 2Σ(−1)^(k−1)e^(−2k²λ²), λ = √n·D, summed
//     as a tail for λ ≥ 1 and as 1 − the theta series √(2π)/λ·Σe^(−(2k−1)²π²/(8λ²)) below;
//     one-sided e^(−2nD²).
//   - Two samples, exact (n₁n₂ < 10000, ties included): the pooled ordering is a lattice path
//     from (0, 0) to (n₁, n₂); D is max |i/n₁ − j/n₂| (or the signed maximum) over the points
//     after which the pooled value changes. The significance counts the paths that reach the
//     observed D, H(i, j) = all paths to (i, j) on the boundary, H(i − 1, j) + H(i, j − 1) off it,
//     over all paths: sums of positive counts, never a difference (below n₁n₂ = 10000 the path
//     count C(n₁ + n₂, n₁) stays below 1e59). D is compared in integers
//     (|i·n₂ − j·n₁| ≥ n₁n₂·D), so rounding never moves a path across the boundary.
//   References: Marsaglia, Tsang, Wang, J. Stat. Software 8 (2003); Birnbaum, Tingey, Ann. Math.
//   Statist. 22 (1951); R's ks.test (tests/data/twosample_ref.csv).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/RadixSort.h"
#include "detail/TestTails.h"

namespace Tesmora {

namespace {

void Check(const TVec& X, const THypothesisType& hType, const char* Name) {
    if (X.Complex()) ERaise(std::string(Name) + ": vectors must be real");
    if (!detail::ValidHypothesisType(hType)) ERaise(std::string(Name) + ": hType out of range");
}

// P(D⁺ ≥ d), n values (Birnbaum–Tingey).
double OneSidedExact(double d, int n) {
    if (!(d > 0)) return 1;
    if (d >= 1) return 0;
    const double nn = n;
    const int top = static_cast<int>(std::floor(nn * (1 - d)));
    double s = 0;
    for (int j = 0; j <= top; ++j) {
        const double a = 1 - d - j / nn;
        const double lc = std::lgamma(nn + 1) - std::lgamma(j + 1.0) - std::lgamma(nn - j + 1);
        const double term = (n - j == 0 ? 1.0 : std::pow(a, n - j)) * std::pow(d + j / nn, j - 1);
        s += std::exp(lc) * term;
    }
    return d * s;
}

// P(D < d), n values (Marsaglia–Tsang–Wang), in long double with a decimal exponent kept aside.
double TwoSidedExactCDF(double d, int n) {
    const long double nd = static_cast<long double>(n) * d;
    const int k = static_cast<int>(nd) + 1;
    const int m = 2 * k - 1;
    const long double h = k - nd;
    using Mat = std::vector<long double>;
    Mat H(static_cast<std::size_t>(m) * m, 0.0L);
    auto at = [m](Mat& A, int i, int j) -> long double& { return A[static_cast<std::size_t>(i) * m + j]; };
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) at(H, i, j) = i - j + 1 < 0 ? 0.0L : 1.0L;
    for (int i = 0; i < m; ++i) {
        at(H, i, 0) -= std::pow(h, static_cast<long double>(i + 1));
        at(H, m - 1, i) -= std::pow(h, static_cast<long double>(m - i));
    }
    if (2 * h - 1 > 0) at(H, m - 1, 0) += std::pow(2 * h - 1, static_cast<long double>(m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (i - j + 1 > 0)
                for (int g = 1; g <= i - j + 1; ++g) at(H, i, j) /= g;
    auto multiply = [&](const Mat& A, int ea, const Mat& B, int eb, Mat& C, int& ec) {
        Mat R(static_cast<std::size_t>(m) * m, 0.0L);
        for (int i = 0; i < m; ++i)
            for (int l = 0; l < m; ++l) {
                const long double a = A[static_cast<std::size_t>(i) * m + l];
                if (a == 0) continue;
                for (int j = 0; j < m; ++j) R[static_cast<std::size_t>(i) * m + j] += a * B[static_cast<std::size_t>(l) * m + j];
            }
        ec = ea + eb;
        if (R[static_cast<std::size_t>(m / 2) * m + m / 2] > 1e140L) {
            for (auto& v : R) v *= 1e-140L;
            ec += 140;
        }
        C = std::move(R);
    };
    // Q = H^n by squaring.
    Mat Q(static_cast<std::size_t>(m) * m, 0.0L), P = H;
    for (int i = 0; i < m; ++i) at(Q, i, i) = 1;
    int eq = 0, ep = 0;
    for (int e = n; e > 0; e >>= 1) {
        if (e & 1) multiply(Q, eq, P, ep, Q, eq);
        if (e > 1) multiply(P, ep, P, ep, P, ep);
    }
    long double s = at(Q, k - 1, k - 1);
    for (int i = 1; i <= n; ++i) {
        s = s * i / n;
        if (s < 1e-140L) {
            s *= 1e140L;
            eq -= 140;
        }
    }
    return static_cast<double>(s * std::pow(10.0L, static_cast<long double>(eq)));
}

// Kolmogorov's limiting upper tail Q(λ) = P(√n·D > λ).
double KolmogorovUpper(double lambda) {
    if (!(lambda > 0)) return 1;
    if (lambda < 1) {
        const double c = -M_PI * M_PI / (8 * lambda * lambda);
        double s = 0;
        for (int k = 1; k < 20; k += 2) s += std::exp(c * k * k);
        return 1 - std::sqrt(2 * M_PI) / lambda * s;
    }
    double s = 0, sign = 1;
    for (int k = 1; k <= 100; ++k, sign = -sign) {
        const double term = std::exp(-2.0 * k * k * lambda * lambda);
        s += sign * term;
        if (term <= 1e-17 * s) break;
    }
    return 2 * s;
}

double OneSampleSignif(double D, int n, THypothesisType hType, bool exact) {
    // A distribution function outside [0, 1] can make D negative or larger than 1.
    if (!(D > 0)) return 1;
    if (exact) {
        if (D >= 1) return 0;
        if (hType != htTwoTailed) return OneSidedExact(D, n);
        if (D >= 0.5) return 2 * OneSidedExact(D, n);
        return 1 - TwoSidedExactCDF(D, n);
    }
    if (hType != htTwoTailed) return std::exp(-2.0 * n * D * D);
    return KolmogorovUpper(std::sqrt(static_cast<double>(n)) * D);
}

}  // namespace

void KSTest(const TVec& X, const std::function<double(double)>& CDF, double& D, double& Signif,
            THypothesisType hType) {
    Check(X, hType, "KSTest");
    detail::Guarded("KSTest : ", [&] {
        const int n = X.Length();
        std::vector<double> x(X.Values(), X.Values() + n);
        if (n == 0 || std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) {
            D = Signif = NAN;
            return;
        }
        detail::RadixSortValues(x);
        const bool ties = std::adjacent_find(x.begin(), x.end()) != x.end();
        double dPlus = -INF, dMinus = -INF;
        const double nn = n;
        for (int i = 0; i < n; ++i) {
            const double f = CDF(x[i]);
            if (std::isnan(f)) {
                D = Signif = NAN;
                return;
            }
            const double r = f - i / nn;  // F − Fₙ just before x₍ᵢ₎
            dPlus = std::max(dPlus, 1 / nn - r);
            dMinus = std::max(dMinus, r);
        }
        const double d = hType == htTwoTailed ? std::max(dPlus, dMinus) : hType == htRightTailed ? dPlus : dMinus;
        D = d;
        const double s = OneSampleSignif(d, n, hType, n < 100 && !ties);
        Signif = std::isnan(s) ? NAN : std::clamp(s, 0.0, 1.0);
    });
}

void KSTest2(const TVec& X, const TVec& Y, double& D, double& Signif, THypothesisType hType) {
    Check(X, hType, "KSTest2");
    if (Y.Complex()) ERaise("KSTest2: vectors must be real");
    detail::Guarded("KSTest2 : ", [&] {
        const int n1 = X.Length(), n2 = Y.Length();
        const int n = n1 + n2;
        struct TItem {
            double Value;
            bool FromX;
        };
        std::vector<double> xs(X.Values(), X.Values() + n1), ys(Y.Values(), Y.Values() + n2);
        auto isNaN = [](double v) { return std::isnan(v); };
        if (n1 == 0 || n2 == 0 || std::any_of(xs.begin(), xs.end(), isNaN) || std::any_of(ys.begin(), ys.end(), isNaN)) {
            D = Signif = NAN;
            return;
        }
        // Each sample sorted on its own, then merged: the pooled order.
        detail::RadixSortValues(xs);
        detail::RadixSortValues(ys);
        std::vector<TItem> z;
        z.reserve(n);
        for (std::size_t i = 0, j = 0; i < xs.size() || j < ys.size();)
            if (j == ys.size() || (i < xs.size() && xs[i] <= ys[j]))
                z.push_back({xs[i++], true});
            else
                z.push_back({ys[j++], false});
        // After position k (1-based) the distribution functions may be compared when the pooled
        // value changes there.
        auto comparable = [&](int k) { return k == n || z[k - 1].Value != z[k].Value; };
        const std::int64_t a = n1, b = n2;
        std::int64_t best = 0;  // n₁n₂·D as an integer
        {
            std::int64_t i = 0, j = 0, hi = INT64_MIN, lo = INT64_MAX;
            for (int k = 1; k <= n; ++k) {
                (z[k - 1].FromX ? i : j) += 1;
                if (!comparable(k)) continue;
                const std::int64_t diff = i * b - j * a;  // n₁n₂·(Fx − Fy)
                hi = std::max(hi, diff);
                lo = std::min(lo, diff);
            }
            best = hType == htTwoTailed ? std::max(hi, -lo) : hType == htRightTailed ? hi : -lo;
        }
        const double d = static_cast<double>(best) / (static_cast<double>(a) * static_cast<double>(b));
        D = d;
        double s;
        if (static_cast<double>(n1) * n2 < 10000) {
            // Hit counts over all paths, row i (x's used) by column j (y's used).
            auto onBoundary = [&](std::int64_t i, std::int64_t j) {
                const int k = static_cast<int>(i + j);
                if (k == 0 || !comparable(k)) return false;
                const std::int64_t diff = i * b - j * a;
                if (hType == htTwoTailed) return diff >= best || -diff >= best;
                return hType == htRightTailed ? diff >= best : -diff >= best;
            };
            std::vector<double> all(n2 + 1), hit(n2 + 1);
            for (int i = 0; i <= n1; ++i)
                for (int j = 0; j <= n2; ++j) {
                    if (i == 0 && j == 0) {
                        all[0] = 1;
                        hit[0] = 0;
                        continue;
                    }
                    const double up = i > 0 ? all[j] : 0, left = j > 0 ? all[j - 1] : 0;
                    const double hup = i > 0 ? hit[j] : 0, hleft = j > 0 ? hit[j - 1] : 0;
                    all[j] = up + left;
                    hit[j] = onBoundary(i, j) ? all[j] : hup + hleft;
                }
            s = hit[n2] / all[n2];
        } else {
            const double m = static_cast<double>(n1) * n2 / n;
            s = hType == htTwoTailed ? KolmogorovUpper(std::sqrt(m) * d) : std::exp(-2 * m * d * d);
        }
        Signif = std::isnan(s) ? NAN : std::clamp(s, 0.0, 1.0);
    });
}

}  // namespace Tesmora

// Rank correlations: Spearman's ρ and Kendall's τ_b with their tests.
//
// Method.
//   - Spearman: ρ is the correlation of the ranks (ties averaged). Exact up to 9 pairs without
//     ties: the counts of S = Σ(i − π(i))² over all n! permutations π (at most 362880), summed
//     over the tail on the observed side (ρ > 0 ⇔ small S). Otherwise t = ρ√((n − 2)/(1 − ρ²))
//     with n − 2 degrees of freedom.
//   - Kendall: S = concordant − discordant pairs by Knight's O(n log n) count (a radix sort by (x, y),
//     then a merge sort of y counting exchanges), τ_b = S/√((n₀ − n₁)(n₀ − n₂)). Exact below 50 pairs
//     without ties: the concordant count T has the distribution of the inversions of a random
//     permutation, c_n(t) = Σ_{i < n} c_(n−1)(t − i) (positive sums, each tail summed on its own
//     side). Otherwise z = S/σ with Kendall's tie-corrected variance
//     σ² = (v₀ − v_t − v_u)/18 + v₁/(2n(n − 1)) + v₂/(9n(n − 1)(n − 2)).
//   References: Kendall, Rank Correlation Methods (1970); W. R. Knight, JASA 61 (1966);
//   R's cor.test (tests/data/twosample_ref.csv).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/RadixSort.h"
#include "detail/Ranking.h"
#include "detail/TestTails.h"

namespace Tesmora {

namespace {

void Check(const TVec& X, const TVec& Y, const THypothesisType& hType, const char* Name) {
    const std::string name(Name);
    if (X.Length() != Y.Length()) ERaise(name + ": X.Length <> Y.Length");
    if (X.Complex() || Y.Complex()) ERaise(name + ": vectors must be real");
    if (!detail::ValidHypothesisType(hType)) ERaise(name + ": hType out of range");
}

bool AnyNaN(const TVec& X) {
    for (double v : X.RealSpan())
        if (std::isnan(v)) return true;
    return false;
}

// Tail of a discrete statistic's counts: Lower P(T ≤ t), Upper P(T ≥ t).
double CountTail(const std::vector<double>& Counts, long long t, bool Upper) {
    double total = 0, s = 0;
    for (double c : Counts) total += c;
    const long long top = static_cast<long long>(Counts.size()) - 1;
    if (Upper) {
        for (long long k = top; k >= std::max(0LL, t); --k) s += Counts[k];
    } else {
        for (long long k = 0; k <= std::min(top, t); ++k) s += Counts[k];
    }
    return s / total;
}

// Counts of S = Σ(i − π(i))² over the permutations of n ≤ 9.
std::vector<double> SpearmanCounts(int n) {
    const int top = n * (n * n - 1) / 3;
    std::vector<double> c(top + 1, 0.0);
    std::vector<int> p(n);
    std::iota(p.begin(), p.end(), 0);
    do {
        int s = 0;
        for (int i = 0; i < n; ++i) s += (i - p[i]) * (i - p[i]);
        c[s] += 1;
    } while (std::next_permutation(p.begin(), p.end()));
    return c;
}

// Counts of the number of inversions of a permutation of n.
std::vector<double> InversionCounts(int n) {
    std::vector<double> c(1, 1.0);
    for (int m = 2; m <= n; ++m) {
        std::vector<double> next(c.size() + m - 1, 0.0);
        // next(t) = Σ_{i = 0}^{m − 1} c(t − i), summed afresh for each t: a running window that
        // subtracts the term leaving it would cancel the large counts against each other.
        for (std::size_t t = 0; t < next.size(); ++t) {
            double sum = 0;
            const std::size_t first = t + 1 > c.size() ? t + 1 - c.size() : 0;
            for (std::size_t i = first; i < static_cast<std::size_t>(m) && i <= t; ++i) sum += c[t - i];
            next[t] = sum;
        }
        c = std::move(next);
    }
    return c;
}

double TwoSidedFromCounts(const std::vector<double>& c, long long t, double centre) {
    return 2 * (t > centre ? CountTail(c, t, true) : CountTail(c, t, false));
}

}  // namespace

void SpearmanCorr(const TVec& X, const TVec& Y, double& Rho, double& Signif, THypothesisType hType) {
    Check(X, Y, hType, "SpearmanCorr");
    detail::Guarded("SpearmanCorr : ", [&] {
        const int n = X.Length();
        if (n < 2 || AnyNaN(X) || AnyNaN(Y)) {
            Rho = Signif = NAN;
            return;
        }
        TVecTemp sx, sy, rx, ry;
        sx->Copy(X);
        sy->Copy(Y);
        double tx = 0, ty = 0;
        detail::RankWithTies(*sx, *rx, tx);
        detail::RankWithTies(*sy, *ry, ty);
        const double centre = (n + 1) / 2.0;
        double sxy = 0, sxx = 0, syy = 0, d2 = 0;
        for (int i = 0; i < n; ++i) {
            const double a = rx->Values()[i] - centre, b = ry->Values()[i] - centre;
            sxy += a * b;
            sxx += a * a;
            syy += b * b;
            const double d = rx->Values()[i] - ry->Values()[i];
            d2 += d * d;
        }
        const double rho = sxy / std::sqrt(sxx * syy);
        if (std::isnan(rho)) {
            Rho = Signif = NAN;
            return;
        }
        double s;
        if (n <= 9 && tx == 0 && ty == 0) {
            const std::vector<double> c = SpearmanCounts(n);
            const long long q = std::llround(d2);
            const double mid = (static_cast<double>(n) * n * n - n) / 6;
            switch (hType) {
                case htRightTailed:
                    s = CountTail(c, q, false);
                    break;
                case htLeftTailed:
                    s = CountTail(c, q, true);
                    break;
                case htTwoTailed:
                default:
                    s = TwoSidedFromCounts(c, q, mid);
            }
        } else if (n < 3) {
            s = NAN;
        } else {
            const double nu = n - 2.0;
            const double t = rho / std::sqrt((1 - rho) * (1 + rho) / nu);
            switch (hType) {
                case htRightTailed:
                    s = detail::StudentUpper(t, nu);
                    break;
                case htLeftTailed:
                    s = detail::StudentUpper(-t, nu);
                    break;
                case htTwoTailed:
                default:
                    s = 2 * detail::StudentUpper(std::fabs(t), nu);
            }
        }
        Rho = rho;
        Signif = std::isnan(s) ? NAN : std::min(s, 1.0);
    });
}

namespace {

struct TKeyPair {
    std::uint64_t X, Y;
};

// Stable LSD radix sort by (X, Y): the 8 bytes of Y, then the 8 of X; a pass whose byte is the
// same for every pair is skipped.
void RadixSortPairs(std::vector<TKeyPair>& P) {
    const std::size_t n = P.size();
    std::vector<TKeyPair> buf(n);
    for (int pass = 0; pass < 16; ++pass) {
        const int shift = 8 * (pass % 8);
        const bool byX = pass >= 8;
        std::size_t count[257] = {};
        for (const TKeyPair& q : P) ++count[((byX ? q.X : q.Y) >> shift & 0xFF) + 1];
        bool trivial = false;
        for (int d = 1; d <= 256; ++d)
            if (count[d] == n) trivial = true;
        if (trivial) continue;
        for (int d = 0; d < 256; ++d) count[d + 1] += count[d];
        for (const TKeyPair& q : P) buf[count[(byX ? q.X : q.Y) >> shift & 0xFF]++] = q;
        P.swap(buf);
    }
}

// Exchanges a stable merge sort makes to sort V ascending: the pairs i < j with V[i] > V[j].
std::int64_t CountExchanges(std::vector<std::uint64_t>& V) {
    const std::size_t n = V.size();
    std::vector<std::uint64_t> buf(n);
    std::int64_t swaps = 0;
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (V[j] < V[i]) {
                    swaps += static_cast<std::int64_t>(mid - i);
                    buf[k++] = V[j++];
                } else {
                    buf[k++] = V[i++];
                }
            }
            while (i < mid) buf[k++] = V[i++];
            while (j < hi) buf[k++] = V[j++];
        }
        V.swap(buf);
    }
    return swaps;
}

// Runs of equal values in a sorted sequence: Σt(t − 1)/2, and the sums of the variance terms.
struct TTies {
    double Pairs = 0;   // Σ t(t − 1)/2
    double V = 0;       // Σ t(t − 1)(2t + 5)
    double T1 = 0;      // Σ t(t − 1)
    double T2 = 0;      // Σ t(t − 1)(t − 2)
};

template <class Equal>
TTies RunsOf(std::size_t n, Equal equal) {
    TTies r;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && equal(i, j)) ++j;
        const double t = static_cast<double>(j - i);
        if (t > 1) {
            r.Pairs += t * (t - 1) / 2;
            r.V += t * (t - 1) * (2 * t + 5);
            r.T1 += t * (t - 1);
            r.T2 += t * (t - 1) * (t - 2);
        }
        i = j;
    }
    return r;
}

}  // namespace

void KendallTau(const TVec& X, const TVec& Y, double& Tau, double& Signif, THypothesisType hType) {
    Check(X, Y, hType, "KendallTau");
    detail::Guarded("KendallTau : ", [&] {
        const int n = X.Length();
        if (n < 2 || AnyNaN(X) || AnyNaN(Y)) {
            Tau = Signif = NAN;
            return;
        }
        // The pairs are sorted by (x, y) as order-preserving integer keys, by a least-significant-
        // digit radix sort: y's bytes, then x's, each pass stable. Equal keys are equal values
        // (−0 is made +0 first; NaN was refused), so ties are runs of equal keys.
        std::vector<TKeyPair> pairs(n);
        for (int i = 0; i < n; ++i) pairs[i] = {detail::OrderKey(X.Values()[i]), detail::OrderKey(Y.Values()[i])};
        RadixSortPairs(pairs);
        std::vector<std::uint64_t> ys(n);
        for (int i = 0; i < n; ++i) ys[i] = pairs[i].Y;
        const TTies xt = RunsOf(n, [&](std::size_t i, std::size_t j) { return pairs[i].X == pairs[j].X; });
        const TTies joint = RunsOf(n, [&](std::size_t i, std::size_t j) {
            return pairs[i].X == pairs[j].X && pairs[i].Y == pairs[j].Y;
        });
        const std::int64_t swaps = CountExchanges(ys);  // ys now sorted
        const TTies yt = RunsOf(n, [&](std::size_t i, std::size_t j) { return ys[i] == ys[j]; });
        const double nn = n;
        const double n0 = nn * (nn - 1) / 2;
        const double S = n0 - xt.Pairs - yt.Pairs + joint.Pairs - 2.0 * static_cast<double>(swaps);
        const double tau = S / std::sqrt((n0 - xt.Pairs) * (n0 - yt.Pairs));
        if (std::isnan(tau)) {
            Tau = Signif = NAN;
            return;
        }
        double s;
        if (n < 50 && xt.Pairs == 0 && yt.Pairs == 0) {
            const std::vector<double> c = InversionCounts(n);
            const long long q = std::llround((S + n0) / 2);  // concordant pairs
            switch (hType) {
                case htRightTailed:
                    s = CountTail(c, q, true);
                    break;
                case htLeftTailed:
                    s = CountTail(c, q, false);
                    break;
                case htTwoTailed:
                default:
                    s = TwoSidedFromCounts(c, q, n0 / 2);
            }
        } else {
            const double var = (nn * (nn - 1) * (2 * nn + 5) - xt.V - yt.V) / 18 + xt.T1 * yt.T1 / (2 * nn * (nn - 1)) +
                               xt.T2 * yt.T2 / (9 * nn * (nn - 1) * (nn - 2));
            const double z = S / std::sqrt(var);
            switch (hType) {
                case htRightTailed:
                    s = detail::NormalUpper(z);
                    break;
                case htLeftTailed:
                    s = detail::NormalUpper(-z);
                    break;
                case htTwoTailed:
                default:
                    s = 2 * detail::NormalUpper(std::fabs(z));
            }
        }
        Tau = tau;
        Signif = std::isnan(s) ? NAN : std::min(s, 1.0);
    });
}

}  // namespace Tesmora

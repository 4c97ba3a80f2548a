// Log-space building blocks: Stirling remainder, deviance, Poisson and binomial terms, ln B.
//
// Method: C. Loader, "Fast and accurate computation of binomial probabilities" (2000). A term
// such as x^k·e^-λ/k! is written exp(−δ(k) − bd0(k, λ))/√(2πk), where δ is the Stirling
// remainder (small, known to full relative precision) and bd0 = k·ln(k/λ) + λ − k is evaluated
// by a series in v = (k − λ)/(k + λ) when k and λ are close. The large terms k·ln k and
// lnΓ(k+1) never meet, so the exponent carries an absolute error of a few ulp of bd0 itself.
// Two roundings would still reach the result through the large shapes: forming one shape as
// (a + b) − a, and the products c·x; the binomial term therefore takes both shapes apart and
// feeds the products' remainders (fma) and the deviation of x + y from 1 in to first order.
//
// Accuracy: relative error of a few units of 1e-16 times (1 + |exponent|); for a result near
// 1e-300 (exponent ≈ 690) this is still below 1e-13.
#include "LogSpace.h"

#include <cmath>
#include <limits>

#include <tesmora/Math387.h>

namespace Tesmora::detail {

double LogGamma(double x) {
    int sign = 0;
    return ::lgamma_r(x, &sign);
}

namespace {

// The unit's own calls go to these internal copies: calls to the exported names from inside
// the shared library pass through its symbol table and cannot be inlined.
inline double StirlingErrorImpl(double n) {
    // Series 1/(12n) − 1/(360n³) + 1/(1260n⁵) − 1/(1680n⁷) + 1/(1188n⁹): above 15 its first
    // omitted term (691/360360·n^-11) is below 2e-16 of the sum.
    constexpr double S0 = 1.0 / 12.0;
    constexpr double S1 = 1.0 / 360.0;
    constexpr double S2 = 1.0 / 1260.0;
    constexpr double S3 = 1.0 / 1680.0;
    constexpr double S4 = 1.0 / 1188.0;
    if (n > 15.0) {
        const double nn = n * n;
        if (n > 500) return (S0 - S1 / nn) / n;
        if (n > 80) return (S0 - (S1 - S2 / nn) / nn) / n;
        if (n > 35) return (S0 - (S1 - (S2 - S3 / nn) / nn) / nn) / n;
        return (S0 - (S1 - (S2 - (S3 - S4 / nn) / nn) / nn) / nn) / n;
    }
    // Small n: lnΓ(n+1) ≤ 28 here, so the absolute error stays at a few ulp of 28.
    if (n <= 0) return n == 0 ? INF : NAN;
    int sign = 0;
    return ::lgamma_r(n + 1.0, &sign) - (n + 0.5) * std::log(n) + n - LNSQRT2PI;
}

inline double Bd0Impl(double x, double np) {
    if (!(x >= 0) || !(np > 0) || std::isinf(x) || std::isinf(np)) {
        if (x == 0 && np >= 0) return np;
        return NAN;
    }
    if (x == 0) return np;
    const double diff = x - np;
    // Halved where the sum would overflow (both near the largest double): v is the same ratio.
    const double scale = x + np > std::numeric_limits<double>::max() ? 0.5 : 1.0;
    const double total = scale * x + scale * np;
    if (std::fabs(scale * diff) < 0.25 * total) {
        // bd0 = (x−np)·v + 2x·Σ_{j≥1} v^(2j+1)/(2j+1), v = (x−np)/(x+np), |v| < ¼ (x/np between
        // 0.6 and 1.67). The sum's terms are below |v|/3 of the first, so nothing cancels; the
        // closed form x·ln(x/np) − (x − np) would lose a factor x·|ln(x/np)|/bd0 to
        // cancellation, 10 just outside |v| = 0.1 (a Poisson tail of 1e-150 at λ = 1e4 was off by
        // 5e-13 with the series stopping there). Beyond ¼ the factor is below 4.6 and falls
        // to 2.5 at |v| = ½, where the series would need twice its 13 terms.
        double v = (scale * diff) / total;
        double s = diff * v;
        if (std::fabs(s) < std::numeric_limits<double>::min()) return s;
        double ej = x * (2 * v);
        v *= v;
        for (int j = 1; j < 200; ++j) {  // |v|² < 1/16: 13 terms reach ε; 200 is a hard stop
            ej *= v;
            const double s1 = s + ej / (2 * j + 1);
            if (s1 == s) return s1;
            s = s1;
        }
        return s;
    }
    // Farther from np the cancellation is mild; ln(x/np) through log1p keeps the ratio's rounding
    // out of the logarithm when x/np is between 1/2 and 2.
    const double ratio = x / np;
    // Where the ratio underflows or overflows (x near the smallest double), the logarithms apart.
    const double logRatio = (ratio > 0.5 && ratio < 2.0)                                            ? std::log1p(diff / np)
                            : (ratio >= std::numeric_limits<double>::min() && ratio < INF) ? std::log(ratio)
                                                                                             : std::log(x) - std::log(np);
    return x * logRatio - diff;
}

}  // namespace

double StirlingError(double n) { return StirlingErrorImpl(n); }

double Bd0(double x, double np) { return Bd0Impl(x, np); }

double PoissonTerm(double k, double lambda) {
    if (std::isnan(k) || std::isnan(lambda) || k < 0 || lambda < 0) return NAN;
    if (lambda == 0) return k == 0 ? 1.0 : 0.0;
    if (std::isinf(lambda)) return 0.0;
    if (k == 0) return std::exp(-lambda);
    if (std::isinf(k)) return 0.0;
    if (k <= lambda * std::numeric_limits<double>::min()) return std::exp(-lambda);
    if (lambda < k * std::numeric_limits<double>::min()) {
        // k·ln λ − lnΓ(k+1) in Stirling form, k·(ln λ − ln k + 1) − ½·ln(2πk) − δ(k): each part
        // finite for k up to the largest double (k·ln λ and lnΓ(k+1) overflow there).
        if (k >= 1)
            return std::exp(-lambda + k * (std::log(lambda) - std::log(k) + 1.0) - 0.5 * (std::log(TWOPI) + std::log(k)) -
                            StirlingErrorImpl(k));
        return std::exp(-lambda + k * std::log(lambda) - LogGamma(k + 1));
    }
    return std::exp(-StirlingErrorImpl(k) - Bd0Impl(k, lambda)) / (SQRT2PI * std::sqrt(k));  // 2π·k overflows near the largest double
}

double BinomialTermABConstant(double a, double b) {
    const double c = a + b;
    // √(c / (2π·a·b)) and the Stirling remainders.
    const double lf = std::log(TWOPI) + std::log(a) + std::log(b) - std::log(c);
    return StirlingErrorImpl(c) - StirlingErrorImpl(a) - StirlingErrorImpl(b) - 0.5 * lf;
}

namespace {

inline double BinomialCoreLogImpl(double a, double b, double Constant, double x, double y) {
    // Loader's form with a and b kept apart: c = a + b may round, but bd0(a, c·x) + bd0(b, c·y)
    // does not move with c to first order (its c-derivative is x + y − (a + b)/c = 0), while
    // forming b as c − a would cost (c's rounding)·ln(b/(c·y)).
    const double c = a + b;
    // x + y − 1 exactly (two-sum): the larger member is corrected by it, so that the pair is an
    // exact complement as far as the first-order terms see.
    const double s = x + y;
    const double e = (x - (s - (s - x))) + (y - (s - x));
    const double d = (s - 1.0) + e;
    const double mx = c * x, my = c * y;
    double loX = std::fma(c, x, -mx), loY = std::fma(c, y, -my);
    if (x <= y)
        loY -= c * d;
    else
        loX -= c * d;
    if (!(mx >= std::numeric_limits<double>::min() && my >= std::numeric_limits<double>::min()) || std::isinf(c))
        return a * std::log(x) + b * std::log(y) + LogGamma(c + 1.0) - LogGamma(a + 1.0) - LogGamma(b + 1.0);
    // bd0 at m = c·z from m's rounded value and its remainder lo: bd0 changes by (1 − k/m) per
    // unit of m, so the remainder enters to first order. For k in the millions and z many
    // standard deviations from k/c, m − k is ~1e5 and the bare rounding of m would cost ~1e-11.
    // (m − k)/m·lo written as lo − k·(lo/m): |lo/m| ≤ ε, so it cannot overflow where m is far
    // below k (the ratio alone would, and times a zero remainder give NaN).
    const double bx = Bd0Impl(a, mx) + (loX - a * (loX / mx));
    const double by = Bd0Impl(b, my) + (loY - b * (loY / my));
    return Constant - bx - by;
}

inline double BinomialCoreImpl(double a, double b, double Constant, double x, double y) {
    return std::exp(BinomialCoreLogImpl(a, b, Constant, x, y));
}

}  // namespace

double BinomialTermABCore(double a, double b, double Constant, double x, double y) {
    return BinomialCoreImpl(a, b, Constant, x, y);
}

double BinomialTermABCached(double a, double b, double x, double y) {
    // The distribution functions evaluate many points with one pair of shapes (a quantile
    // search, a vector, a loop over data): the shape-only part, three Stirling remainders and
    // four logarithms (the larger share of the work for small shapes), is kept per thread for
    // the last pair.
    struct TLast {
        double A = -1.0, B = -1.0, Constant = 0.0;
    };
    thread_local TLast last;
    if (!(a > 0 && b > 0 && x > 0 && y > 0) || std::isinf(a) || std::isinf(b)) return BinomialTermAB(a, b, x, y);
    if (a != last.A || b != last.B) {
        last.Constant = BinomialTermABConstant(a, b);
        last.A = a;
        last.B = b;
    }
    return BinomialCoreImpl(a, b, last.Constant, x, y);
}

double BinomialTermAB(double a, double b, double x, double y) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y)) return NAN;
    if (a < 0 || b < 0) return 0.0;
    if (x <= 0) return a == 0 ? std::exp(b * std::log1p(-x)) : 0.0;
    if (y <= 0) return b == 0 ? std::exp(a * std::log1p(-y)) : 0.0;
    // Of x and y the smaller carries the point (the larger may be its complement rounded), so
    // powers of the larger are taken through log1p of the smaller.
    if (a == 0) return std::exp(b * (x <= y ? std::log1p(-x) : std::log(y)));
    if (b == 0) return std::exp(a * (y <= x ? std::log1p(-y) : std::log(x)));
    return BinomialCoreImpl(a, b, BinomialTermABConstant(a, b), x, y);
}

double BinomialTerm(double k, double n, double p, double q) {
    if (std::isnan(k) || std::isnan(n) || std::isnan(p) || std::isnan(q)) return NAN;
    if (p == 0) return k == 0 ? 1.0 : 0.0;
    if (q == 0) return k == n ? 1.0 : 0.0;
    if (k < 0 || k > n) return 0.0;
    if (k == 0) {
        if (n == 0) return 1.0;
        // (1 − p)^n: through bd0 when p is small so that q's rounding does not enter.
        const double lc = p < 0.1 ? -Bd0Impl(n, n * q) - n * p : n * std::log(q);
        return std::exp(lc);
    }
    if (k == n) {
        const double lc = q < 0.1 ? -Bd0Impl(n, n * p) - n * q : n * std::log(p);
        return std::exp(lc);
    }
    // n − k is exact for the counts the callers pass (integers below 2^53).
    return BinomialTermAB(k, n - k, p, q);
}

double LogBeta(double a, double b) {
    const double p = a < b ? a : b;
    const double q = a < b ? b : a;
    if (std::isnan(p) || std::isnan(q)) return NAN;
    if (p <= 0) return p == 0 ? INF : NAN;
    if (std::isinf(q)) return -INF;
    const double pq = p + q;
    if (p >= 10) {
        // Both large: the Stirling parts (x−½)·ln x − x combine into ratios p/(p+q), q/(p+q).
        const double corr = StirlingErrorImpl(p) + StirlingErrorImpl(q) - StirlingErrorImpl(pq);
        return -0.5 * std::log(pq) + LNSQRT2PI + corr + (p - 0.5) * std::log(p / pq) + (q - 0.5) * std::log1p(-p / pq);
    }
    if (q >= 10) {
        // Only q large: lnΓ(q) − lnΓ(p+q) in Stirling form, lnΓ(p) directly.
        const double corr = StirlingErrorImpl(q) - StirlingErrorImpl(pq);
        return LogGamma(p) + corr + p - p * std::log(pq) + (q - 0.5) * std::log1p(-p / pq);
    }
    return LogGamma(p) + LogGamma(q) - LogGamma(pq);
}

double GammaPrefactor(double a, double x) {
    if (x <= 0) return 0.0;
    // PoissonTerm's main branch with its shape-only part (the Stirling remainder, through lnΓ
    // for small shapes, and √(2πa)) kept per thread for the last shape, as for the beta.
    constexpr double tiny = std::numeric_limits<double>::min();
    if (a > 0 && x > 0 && a < INF && x < INF && a > x * tiny && x >= a * tiny) {
        struct TLast {
            double A = -1.0, Stirling = 0.0, Scale = 0.0;
        };
        thread_local TLast last;
        if (a != last.A) {
            last.Stirling = StirlingErrorImpl(a);
            last.Scale = std::sqrt(a) / SQRT2PI;  // a/√(2πa) without the overflow of 2π·a
            last.A = a;
        }
        return last.Scale * std::exp(-last.Stirling - Bd0Impl(a, x));
    }
    return a * PoissonTerm(a, x);
}

double BetaPrefactor(double x, double y, double a, double b) {
    if (x <= 0 || y <= 0) return 0.0;
    // x^a·y^b/B(a,b) = a·b/(a+b) · C(a+b, a)·x^a·y^b, the last factor a binomial term with a
    // and b kept apart (the count a + b would round).
    // a·b/(a+b) as the smaller over 1 + smaller/larger: the product overflows for huge shapes.
    const double small = a < b ? a : b, large = a < b ? b : a;
    return small / (1.0 + small / large) * BinomialTermABCached(a, b, x, y);
}

double LogBinomialTermAB(double a, double b, double x, double y) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y)) return NAN;
    if (a < 0 || b < 0) return -INF;
    if (x <= 0) return a == 0 ? b * std::log1p(-x) : -INF;
    if (y <= 0) return b == 0 ? a * std::log1p(-y) : -INF;
    if (a == 0) return b * (x <= y ? std::log1p(-x) : std::log(y));
    if (b == 0) return a * (y <= x ? std::log1p(-y) : std::log(x));
    return BinomialCoreLogImpl(a, b, BinomialTermABConstant(a, b), x, y);
}

double LogGammaPrefactor(double a, double x) {
    if (std::isnan(a) || std::isnan(x)) return NAN;
    if (x <= 0) return -INF;
    constexpr double tiny = std::numeric_limits<double>::min();
    if (a > 0 && a < INF && x < INF && a > x * tiny && x >= a * tiny)
        return std::log(std::sqrt(a) / SQRT2PI) - StirlingErrorImpl(a) - Bd0Impl(a, x);
    // a·ln x − lnΓ(a) in Stirling form for a ≥ 1, as in PoissonTerm.
    if (a >= 1 && a < INF && x < INF)
        return a * (std::log(x) - std::log(a) + 1.0) + 0.5 * std::log(a) - x - LNSQRT2PI - StirlingErrorImpl(a);
    return a * std::log(x) - x - LogGamma(a);
}

double LogBetaPrefactor(double x, double y, double a, double b) {
    if (x <= 0 || y <= 0) return -INF;
    const double small = a < b ? a : b, large = a < b ? b : a;
    return std::log(small / (1.0 + small / large)) + LogBinomialTermAB(a, b, x, y);
}

}  // namespace Tesmora::detail

// Incomplete gamma and beta ratios, error function and inverse error function.
//
// Method: the series and modified-Lentz continued fractions of Press, Teukolsky, Vetterling and
// Flannery, "Numerical Recipes", 2nd ed., §6.2 (gammp/gser/gcf) and §6.4 (betai/betacf), with
// W. J. Lentz, Appl. Opt. 15 (1976) for the continued-fraction evaluation. The ratio is chosen
// by the usual split (x < a + 1 for gamma, x < (a+1)/(a+b+2) for beta), which is also the side
// on which the series or fraction converges fast, and the side computed directly is kept, so
// that both the lower and the upper tail are available without cancellation.
//
// Prefactors x^a·e^-x/Γ(a) and x^a·y^b/B(a,b) come from LogSpace.h (saddle-point form), not from
// Exp(a·Ln x − x − lnΓ(a)): the naive form loses about log10(a) digits for large parameters.
//
// The error function is the gamma ratio of order ½ at x², with the square taken exactly
// (x² = hi + lo through fma) and the prefactor x·e^-x²/√π formed from x itself: erfc(26) ≈ 1e-296
// keeps full relative precision, and erf of a tiny x is 2x/√π rather than 0.
//
// ErfInv: a rational start (about 7 correct digits) and two Newton steps in the centre
// (|y| ≤ 0.7). In the tails the Newton correction is taken on ln erfc with 1 − |y| (exact
// there), because erf itself cannot resolve 1 − |y| below 1e-16.
//
// Accuracy (checked against R in tests/data): relative error below 1e-14 in the body, below
// about 1e-13 for tail probabilities down to 1e-300. Weak region: beta shapes a thousand or
// more apart (say a = 2e4, b = 5), where the side that must be read from the fraction of the
// large shape loses up to ~5e-12 to the conditioning of that fraction.
//
// Iteration bounds: the series and fractions stop on their relative-change test; a hard bound
// (a few hundred plus a multiple of the square root of the largest parameter, which is how their
// length grows) keeps every call finite.
#include "SpecialFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "LogSpace.h"
#include "Math387.h"

namespace Tesmora::detail {

namespace {

constexpr double FPMIN = 2.2250738585072014e-308;  // smallest normalized double
constexpr double INVSQRTPI = 0.56418958354775628695;  // 1/√π
constexpr double TWO_INVSQRTPI = 1.1283791670955125739;  // 2/√π
constexpr double LNSQRTPI = 0.57236494292470008707;  // ln √π

int IterationBound(double parameter) {
    const double bound = 500.0 + 60.0 * std::sqrt(std::max(parameter, 0.0));
    return bound > 1e7 ? 10000000 : static_cast<int>(bound);
}

// Σ of the lower-ratio series, scaled as sum = 1/a + x/(a(a+1)) + ...; P = sum·prefactor.
double GammaSeriesSum(double a, double x) {
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    const int limit = IterationBound(a + x);
    for (int n = 0; n < limit; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * EPS) break;
    }
    return sum;
}

// Continued fraction of the upper ratio; Q = h·prefactor.
double GammaContFracValue(double a, double x) {
    double b = x + 1.0 - a;
    double c = 1.0 / FPMIN;
    double d = 1.0 / b;
    double h = d;
    const int limit = IterationBound(a + x);
    for (int i = 1; i <= limit; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < FPMIN) d = FPMIN;
        c = b + an / c;
        if (std::fabs(c) < FPMIN) c = FPMIN;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < EPS) break;
    }
    return h;
}

// erf and erfc of z ≥ 0 given z² = sqHi + sqLo exactly.
TTailPair ErfCore(double z, double sqHi, double sqLo) {
    // Prefactor of the order-½ gamma ratio at z²: z·e^-z²/√π.
    const double prefactor = z * INVSQRTPI * (std::exp(-sqHi) * (1.0 - sqLo));
    if (sqHi < 1.5) {
        const double erfValue = GammaSeriesSum(0.5, sqHi) * prefactor;
        return {erfValue, 1.0 - erfValue};
    }
    const double erfcValue = GammaContFracValue(0.5, sqHi) * prefactor;
    return {1.0 - erfcValue, erfcValue};
}

void ExactSquare(double z, double& hi, double& lo) {
    hi = z * z;
    lo = std::fma(z, z, -hi);
}

// ln erfc(x) and erfc(x) / |d erfc/dx| for x > 0, both finite even where erfc underflows.
void LogErfcAndRatio(double x, double& logErfc, double& ratio) {
    double hi, lo;
    ExactSquare(x, hi, lo);
    if (hi < 1.5) {
        const TTailPair pair = ErfCore(x, hi, lo);
        logErfc = std::log(pair.Upper);
        ratio = pair.Upper / (TWO_INVSQRTPI * std::exp(-hi) * (1.0 - lo));
        return;
    }
    // erfc = h·x·e^-x²/√π and |erfc'| = 2·e^-x²/√π, so the ratio is h·x/2.
    const double h = GammaContFracValue(0.5, hi);
    logErfc = std::log(h) + std::log(x) - hi - lo - LNSQRTPI;
    ratio = h * x / 2.0;
}

}  // namespace

// ------------------------------------------------------------------ incomplete gamma

double GammaSeries(double a, double x) { return GammaSeriesSum(a, x) * GammaPrefactor(a, x); }

double GammaContFrac(double a, double x) { return GammaContFracValue(a, x) * GammaPrefactor(a, x); }

TTailPair GammaRatios(double a, double x, double* Prefactor) {
    if (Prefactor) *Prefactor = 0.0;
    if (std::isnan(a) || std::isnan(x)) {
        if (Prefactor) *Prefactor = NAN;
        return {NAN, NAN};
    }
    if (a <= 0 || x <= 0) return {0.0, 1.0};
    if (std::isinf(x)) return std::isinf(a) ? TTailPair{NAN, NAN} : TTailPair{1.0, 0.0};
    if (std::isinf(a)) return {0.0, 1.0};
    const double prefactor = GammaPrefactor(a, x);
    if (Prefactor) *Prefactor = prefactor;
    if (x < a + 1.0) {
        const double p = GammaSeriesSum(a, x) * prefactor;
        return {p, 1.0 - p};
    }
    const double q = GammaContFracValue(a, x) * prefactor;
    return {1.0 - q, q};
}

double GammaIncomplete(double a, double x) { return GammaRatios(a, x).Lower; }

// ------------------------------------------------------------------ incomplete beta

double BetaContFrac(double a, double b, double x) { return BetaContFracPair(a, b, x, 1.0 - x); }

double BetaContFracPair(double a, double b, double x, double y) {
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    double c = 1.0;
    // First denominator ((a+1) − (a+b)·x)/(a+1) = ((1 − b) + (a+b)·y)/(a+1). Near the split point
    // both forms are small differences; the first cancels terms of size a, the second terms of
    // size b, so the form with the smaller of the two is used (for a = 1e5, b = 91 the first
    // form would lose 1e-12).
    double d = b < a ? ((1.0 - b) + qab * y) / qap : 1.0 - qab * x / qap;
    if (std::fabs(d) < FPMIN) d = FPMIN;
    d = 1.0 / d;
    double h = d;
    const int limit = IterationBound(std::max(a, b));
    for (int m = 1; m <= limit; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < FPMIN) d = FPMIN;
        c = 1.0 + aa / c;
        if (std::fabs(c) < FPMIN) c = FPMIN;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < FPMIN) d = FPMIN;
        c = 1.0 + aa / c;
        if (std::fabs(c) < FPMIN) c = FPMIN;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < EPS) break;
    }
    return h;
}

TTailPair BetaRatios(double x, double y, double a, double b, double* Prefactor) {
    if (Prefactor) *Prefactor = 0.0;
    if (std::isnan(x) || std::isnan(y) || std::isnan(a) || std::isnan(b)) {
        if (Prefactor) *Prefactor = NAN;
        return {NAN, NAN};
    }
    if (!(a > 0 && b > 0 && x >= 0) || x > 1) return {0.0, 1.0};
    if (std::isinf(a) || std::isinf(b)) return {NAN, NAN};
    // x may round to 1 while y = 1 − x is still positive (y from a ratio): y decides.
    if (x == 0) return {0.0, 1.0};
    if (y <= 0) return {1.0, 0.0};
    const double prefactor = BetaPrefactor(x, y, a, b);
    if (Prefactor) *Prefactor = prefactor;
    // The usual split: the lower fraction converges fast for x < (a+1)/(a+b+2). Close to the
    // split both fractions converge, and the one whose first parameter is the smaller is the
    // better conditioned (the other loses up to 1e-11 for shapes like 91 and 1e5, partly through
    // the rounding of the complement it reads); within two standard deviations of the split the
    // choice goes to it.
    const double split = (a + 1.0) / (a + b + 2.0);
    bool lower = x < split;
    const double band = 2.0 * std::sqrt(a * b / (a + b + 1.0)) / (a + b);
    if (!lower && 100.0 * a < b && b > 1000.0 && x < split + band) lower = true;
    if (lower && 100.0 * b < a && a > 1000.0 && y < (b + 1.0) / (a + b + 2.0) + band) lower = false;
    if (lower) {
        const double p = prefactor * BetaContFracPair(a, b, x, y) / a;
        return {p, 1.0 - p};
    }
    const double q = prefactor * BetaContFracPair(b, a, y, x) / b;
    return {1.0 - q, q};
}

double BetaIncomplete(double x, double a, double b) {
    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) return NAN;
    if (!(a > 0 && b > 0 && x >= 0) || x > 1) return 0.0;
    if (x == 0 || x == 1) return x;
    return BetaRatios(x, 1.0 - x, a, b).Lower;
}

// ------------------------------------------------------------------ error function

TTailPair ErfPair(double z) {
    if (std::isnan(z)) return {NAN, NAN};
    if (std::isinf(z)) return {1.0, 0.0};
    double hi, lo;
    ExactSquare(z, hi, lo);
    return ErfCore(z, hi, lo);
}

double Erf(double x) {
    if (x < 0) return -ErfPair(-x).Lower;
    return ErfPair(x).Lower;
}

double Erfc(double x) {
    if (x < 0) return 1.0 + ErfPair(-x).Lower;
    return ErfPair(x).Upper;
}

TTailPair NormalTails(double u) {
    if (std::isnan(u)) return {NAN, NAN};
    if (std::isinf(u)) return u < 0 ? TTailPair{0.0, 1.0} : TTailPair{1.0, 0.0};
    const double w = std::fabs(u);
    double hi, lo;
    ExactSquare(w, hi, lo);
    // z = w/√2 and z² = (hi + lo)/2 exactly: the halving is exact above the subnormal range.
    const TTailPair erfPair = ErfCore(w * INVSQRT2, 0.5 * hi, 0.5 * lo);
    double tail, centre;
    if (0.5 * hi < 1.5) {
        tail = 0.5 - 0.5 * erfPair.Lower;
        centre = 0.5 + 0.5 * erfPair.Lower;
    } else {
        tail = 0.5 * erfPair.Upper;
        centre = 1.0 - tail;
    }
    return u < 0 ? TTailPair{tail, centre} : TTailPair{centre, tail};
}

double NormalDensity(double u) {
    if (std::isnan(u)) return NAN;
    double hi, lo;
    ExactSquare(u, hi, lo);
    return INVSQRT2PI * std::exp(-0.5 * hi) * (1.0 - 0.5 * lo);
}

double ErfcInvTail(double c) {
    if (std::isnan(c) || c < 0 || c > 2) return NAN;
    if (c == 0) return LargeQuantile;
    if (c == 2) return -LargeQuantile;
    // Away from the tail 1 − c carries full precision and the central inverse is the better one.
    if (c > 0.3) return ErfInv(1.0 - c);
    // Start: the tail approximation in z = √(−ln(c/2)) (c/2 = (1 − y)/2 for y = 1 − c).
    constexpr double c1 = -1.970840454, c2 = -1.624906493, c3 = 3.429567803, c4 = 1.641345311;
    constexpr double d1 = 3.5438892, d2 = 1.6370678;
    const double z = std::sqrt(-std::log(0.5 * c));
    double x = (((c4 * z + c3) * z + c2) * z + c1) / ((d2 * z + d1) * z + 1.0);
    if (!(x > 0)) x = 0.5 * c;  // only for c close to 1, where the start is poorest
    const double logC = std::log(c);
    // Newton on ln erfc(x) − ln c: ln erfc is concave, so the iteration converges monotonically
    // from either side; quadratically from a 7-digit start, so a handful of steps is plenty.
    for (int iteration = 0; iteration < 12; ++iteration) {
        double logErfc, ratio;
        LogErfcAndRatio(x, logErfc, ratio);
        const double step = (logErfc - logC) * ratio;
        if (!std::isfinite(step)) break;
        x += step;
        if (std::fabs(step) <= 2.0 * EPS * x) break;
    }
    return x;
}

double ErfInv(double y) {
    if (std::isnan(y)) return NAN;
    if (std::fabs(y) > 1) ERaise("ErfInv: argument outside [-1, 1]");
    if (y == 1) return LargeQuantile;
    if (y == -1) return -LargeQuantile;
    if (std::fabs(y) > 0.7) {
        // 1 − |y| is exact here; erf cannot resolve it, erfc can.
        const double x = ErfcInvTail(1.0 - std::fabs(y));
        return y < 0 ? -x : x;
    }
    constexpr double a1 = 0.886226899, a2 = -1.645349621, a3 = 0.914624893, a4 = -0.140543331;
    constexpr double b1 = -2.118377725, b2 = 1.442710462, b3 = -0.329097515, b4 = 0.012229801;
    const double z = y * y;
    double x = y * (((a4 * z + a3) * z + a2) * z + a1) / ((((b4 * z + b3) * z + b2) * z + b1) * z + 1.0);
    for (int step = 0; step < 2; ++step) x -= (Erf(x) - y) / (TWO_INVSQRTPI * std::exp(-x * x));
    return x;
}

double NormalQuantile(double p) {
    if (std::isnan(p) || p <= 0 || p >= 1) {
        if (p == 0) return -INF;
        if (p == 1) return INF;
        return NAN;
    }
    if (p >= 0.15 && p <= 0.85) return SQRT2 * ErfInv(2.0 * p - 1.0);
    // Tails: work with the small tail probability itself (1 − p is exact for p > 0.5).
    const double q = p < 0.5 ? p : 1.0 - p;
    const double w = SQRT2 * ErfcInvTail(2.0 * q);
    return p < 0.5 ? -w : w;
}

}  // namespace Tesmora::detail

// Incomplete gamma and beta ratios, error function and inverse error function.
//
// Method: the series and modified-Lentz continued fractions of Press, Teukolsky, Vetterling and
// Flannery, "Numerical Recipes", 2nd ed., §6.2 (gammp/gser/gcf) and §6.4 (betai/betacf), with
// W. J. Lentz, Appl. Opt. 15 (1976) for the gamma continued-fraction evaluation; the beta
// fraction is evaluated by the forward recurrence of its convergents (Wallis), rescaled to stay in
// range, which keeps divisions off the dependent chain (about 1.4x faster than Lentz, with the
// same accuracy on the reference tables and a random grid of shapes up to 1000); for larger
// shapes, where that recurrence cancels, the Lentz form, carried in x87 extended precision
// (64-bit significand): for a shape in the millions the fraction needs thousands of terms whose
// partial numerators are near −1, and its value amplifies their rounding (a double-precision
// Lentz loses up to 5e-11 there, the extended one stays at the double rounding level). The
// ratio is chosen
// by the usual split (x < a + 1 for gamma, x < (a+1)/(a+b+2) for beta), which is also the side
// on which the series or fraction converges fast, and the side computed directly is kept, so
// that both the lower and the upper tail are available without cancellation.
//
// Prefactors x^a·e^-x/Γ(a) and x^a·y^b/B(a,b) come from LogSpace.h (saddle-point form), not from
// Exp(a·Ln x − x − lnΓ(a)): the naive form loses about log10(a) digits for large parameters.
//
// The error function and its complement are the C library's erf and erfc (glibc's rational
// approximations, measured against 40-digit values at 0.63 and 2.2 units in the last place at
// most, erfc keeping full relative precision down to its underflow near 27).
//
// NormalTails: Φ(u) and 1 − Φ(u) in one evaluation, after the scheme of W. J. Cody, "Rational
// Chebyshev approximations for the error function", Math. Comp. 23 (1969) 631-637: a rational
// function of w² around 0 and, beyond, e^(−w²/2) times a rational function of w (middle) or of
// 1/w² (far tail), with the coefficients our own near-minimax fits (scripts/refdata/normal_coefficients.py).
// The exponential is taken of the exact w² (hi + lo by fma), so the tail keeps its relative
// precision down to the subnormal range (Φ(−37.5) ≈ 4.6e-308). Measured against 40-digit values
// on 60 000 points (both sides of every region boundary included), with and without fused
// multiply-add: 3.5 units in the last place at most for the tail (middle region; 1.9 in the
// centre, 2.8 in the far tail), 0.8 for the complement; cost one exponential and one division.
//
// NormalQuantile: M. J. Wichura, "Algorithm AS 241: The percentage points of the normal
// distribution", Applied Statistics 37 (1988) 477-484, PPND16: three rational functions of
// degree 7 (centre in q = p − ½, near and far tail in √(−ln min(p, 1 − p))), one evaluation per
// point; measured at 3.1 units in the last place at most (2.9 with fused multiply-add) against
// 40-digit values over the body and both tails down to the smallest subnormal p.
//
// ErfInv: a rational start (about 7 correct digits) and two Newton steps in the centre
// (|y| ≤ 0.7). In the tails the Newton correction is taken on ln erfc with 1 − |y| (exact
// there), because erf itself cannot resolve 1 − |y| below 1e-16.
//
// Accuracy (checked against R in tests/data/prob_ref.csv and against 60-digit values for shapes
// up to 1e7 in tests/data/prob_hard_ref.csv): relative error below 1e-14 in the body, below
// about 1e-13 for tail probabilities down to 1e-300, below 6e-13 for shapes up to 1e7 (equal or
// far apart) down to 1e-300. Gamma shapes from 1e5 on take Temme's uniform expansion within
// |η| ≤ 0.8 of the centre (where the fractions' length grows like the square root of the shape
// and their rounding with it: 0.66 for 0.5 at a = 1e14 before): below 5e-13 against 60-digit
// values for shapes up to 1e300 (tests/data/prob_extreme_ref.csv); outside that band the
// prefactor has underflowed for such shapes. A beta shape beyond 2^52 with the other small goes
// through the gamma limit with the shifted scale b + (a − 1)/2 (the fractions cannot resolve
// their terms of size 1/b there); both beta shapes from 1e9 on take the leading term of the
// uniform beta expansion (below 2e-13 against 60-digit values for shapes 1e9 to 1e15). The logarithms of the pairs (NormalLogTails, GammaLogRatios,
// BetaLogRatios) take the same paths with the logarithm of each prefactor in place of the
// prefactor, so they stay finite where the tails underflow.
//
// Iteration bounds: the series and fractions stop on their relative-change test; a hard bound
// (a few hundred plus a multiple of the square root of the largest parameter, which is how their
// length grows) keeps every call finite.
#include "SpecialFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "LogSpace.h"
#include "NormalQuantile.h"
#include <tesmora/Math387.h>

namespace Tesmora::detail {

namespace {

constexpr double FPMIN = 2.2250738585072014e-308;  // smallest normalized double
constexpr double TWO_INVSQRTPI = 1.1283791670955125739;  // 2/√π
constexpr double LNSQRTPI = 0.57236494292470008707;  // ln √π

// Horner evaluation of c[0] + c[1]·x + ... + c[N−1]·x^(N−1).
template <std::size_t N>
double Horner(const double (&c)[N], double x) {
    double result = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) result = result * x + c[i];
    return result;
}

// Normal tails, w = |u| (scripts/refdata/normal_coefficients.py; constant terms first). Near-minimax in
// relative error; with the coefficients rounded to double each is within 7e-17 of its function.
// Centre, 0 ≤ w < 1/√2: Φ(w) − ½ = w·A(w²), A of degree 4/4.
constexpr double NORMAL_CENTRE_END = 0.7071067811865476;
constexpr double NormalCentreNum[] = {0.3989422804014327, 0.023461687404556855, 0.0035384762773802573,
                                      4.9118016367516236e-05, 1.4433207619240772e-06};
constexpr double NormalCentreDen[] = {1.0, 0.2254763956854829, 0.021449043966906778, 0.0010372418538133873,
                                      2.1974261476990908e-05};
// Middle, 1/√2 ≤ w ≤ 4√2: Φ(−w) = e^(−w²/2)·B(w), B of degree 8/8.
constexpr double NORMAL_MIDDLE_END = 5.656854249492381;
constexpr double NormalMiddleNum[] = {0.49999999999670236,   0.5907428353627475,     0.3493385542475851,
                                      0.12750829776185738,   0.030597244589847597,   0.0048024245839534555,
                                      0.00045762242806037586, 2.063185937067757e-05, 5.145590991895707e-13};
constexpr double NormalMiddleDen[] = {1.0,                 1.9793702314492794,   1.7779860567280092,
                                      0.9499206224663187,  0.33156477939148843,  0.07784184848711333,
                                      0.012089681391949157, 0.0011470861068444457, 5.17164946457625e-05};
// Far, w > 4√2, t = 1/w²: Φ(−w) = e^(−w²/2)/w·C(t), C of degree 6/6 (C(0) = 1/√(2π)).
constexpr double NormalFarNum[] = {0.3989422804014327, 24.09330628584468,  503.86822798683045, 4462.531561050491,
                                   16317.774290484718, 19779.881601602938, 3481.871569646273};
constexpr double NormalFarDen[] = {1.0,               61.39296276544309, 1321.4033097254523, 12338.132208790712,
                                   50092.41113705009, 76978.61344786323, 29375.144305458016};
// Φ(−38.5) is below half the smallest subnormal: the tail rounds to 0 from here on.
constexpr double NORMAL_TAIL_ZERO = 38.5;

// Uniform expansion of the gamma ratios for large shapes (N. M. Temme, "The asymptotic expansion
// of the incomplete gamma functions", SIAM J. Math. Anal. 10 (1979) 757-766): with λ = x/a and
// η = sign(λ − 1)·√(2(λ − 1 − ln λ)),
//     Q(a, x) = ½·erfc(η·√(a/2)) + e^(−a·η²/2)/√(2πa) · Σ_k c_k(η)·a^(−k).
// The c_k are power series in η whose Taylor coefficients (constant first) come from
// scripts/refdata/gamma_temme_coefficients.py; within |η| ≤ TemmeEtaLimit their omitted terms
// are below 1e-18.
constexpr double TemmeC0[] = {
    -0.3333333333333333, 0.08333333333333333, -0.014814814814814815, 0.0011574074074074073,
    0.0003527336860670194, -0.0001787551440329218, 3.919263178522438e-05, -2.185448510679992e-06,
    -1.85406221071516e-06, 8.296711340953087e-07, -1.7665952736826078e-07, 6.707853543401498e-09,
    1.0261809784240309e-08, -4.382036018453353e-09, 9.14769958223679e-10, -2.5514193994946248e-11,
    -5.830772132550426e-11, 2.4361948020667415e-11, -5.0276692801141755e-12, 1.1004392031956135e-13,
    3.371763262400985e-13, -1.392388722418162e-13, 2.8534893807047445e-14, -5.139111834242572e-16,
    -1.9752288294349442e-15, 8.099521156704561e-16, -1.6522531216398162e-16, 2.5305430097478883e-18,
    1.1686939738559576e-17, -4.770037049820485e-18};
constexpr double TemmeC1[] = {
    -0.001851851851851852, -0.003472222222222222, 0.0026455026455026454, -0.0009902263374485596,
    0.00020576131687242798, -4.018775720164609e-07, -1.8098550334489977e-05, 7.64916091608111e-06,
    -1.6120900894563446e-06, 4.647127802807434e-09, 1.378633446915721e-07, -5.752545603517705e-08,
    1.1951628599778148e-08, -1.7543241719747647e-11, -1.0091543710600413e-09, 4.162792991842583e-10,
    -8.56390702649298e-11, 6.067215101604758e-14, 7.1624989648114856e-12, -2.933186643771437e-12,
    5.996696365683689e-13, -2.1671786527323313e-16, -4.978339972369262e-14, 2.0291628823713425e-14,
    -4.13125571381061e-15, 8.286516239883097e-19, 3.4100308869333327e-16, -1.3854195302893971e-16};
constexpr double TemmeC2[] = {
    0.004133597883597883, -0.0026813271604938273, 0.0007716049382716049, 2.0093878600823047e-06,
    -0.0001073665322636516, 5.2923448829120125e-05, -1.2760635188618728e-05, 3.423578734096138e-08,
    1.3721957309062934e-06, -6.298992138380055e-07, 1.4280614206064242e-07, -2.0477098421990866e-10,
    -1.409252991086752e-08, 6.228974084922022e-09, -1.3670488396617114e-09, 9.428356159014678e-13,
    1.2872252400089318e-10, -5.5645956134363323e-11, 1.197593554636698e-11, -4.1689782251838634e-15,
    -1.0940640427884595e-12, 4.662239946390136e-13, -9.905105763906907e-14, 1.8931876768373515e-17,
    8.859221872591127e-15, -3.737820398046405e-15};
constexpr double TemmeC3[] = {
    0.0006494341563786008, 0.00022947209362139917, -0.0004691894943952557, 0.00026772063206283885,
    -7.561801671883977e-05, -2.396505113867297e-07, 1.1082654115347302e-05, -5.6749528269915965e-06,
    1.4230900732435883e-06, -2.7861080291528143e-11, -1.6958404091930278e-07, 8.099464905388083e-08,
    -1.9111168485973655e-08, 2.3928620439808118e-12, 2.0620131815488797e-09, -9.460496661855133e-10,
    2.1541049775774907e-10, -1.388823336813903e-14, -2.1894761681963938e-11, 9.790998951171684e-12,
    -2.178219188018096e-12, 6.208819573407901e-17, 2.126978363279737e-13, -9.344688791517433e-14};
constexpr double TemmeC4[] = {
    -0.0008618882909167117, 0.0007840392217200666, -0.0002990724803031902, -1.4638452578843418e-06,
    6.641498215465122e-05, -3.968365047179435e-05, 1.1375726970678419e-05, 2.507497226237533e-10,
    -1.6954149536558305e-06, 8.907507532205309e-07, -2.292934834000805e-07, 2.956794137544049e-11,
    2.8865829742708783e-08, -1.4189739437803219e-08, 3.4463580499464896e-09, -2.3024517174528067e-13,
    -3.9409233028046403e-10, 1.86023389685045e-10, -4.356323005056618e-11, 1.278600101629623e-15,
    4.67927502665792e-12, -2.149246470613483e-12};
constexpr double TemmeC5[] = {
    -0.00033679855336635813, -6.972813758365857e-05, 0.0002772753244959392, -0.00019932570516188847,
    6.797780477937208e-05, 1.419062920643967e-07, -1.3594048189768693e-05, 8.018470256334202e-06,
    -2.291481176508095e-06, -3.252473551298454e-10, 3.4652846491085265e-07, -1.8447187191171344e-07,
    4.8240967037894184e-08, -1.7989466721743514e-14, -6.306194500013523e-09, 3.162417628774568e-09,
    -7.840924253697429e-10, 5.192679165254041e-15, 9.358944242306784e-11, -4.513426216163278e-11};
constexpr double TemmeEtaLimit = 0.8;
// From this shape on the expansion replaces the series and fraction near the centre, where their
// length grows like √a (and where, beyond 1e9, their rounding grows with it); its first omitted
// term, c_6·a^(−6), is then below 1e-33.
constexpr double TemmeShape = 1e5;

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

// e^(w²/2)·Φ(−w) for w ≥ 0: the normal tail with its Gaussian factor taken out (the rational
// parts of NormalTails), finite for every w.
double NormalTailScaled(double w) {
    if (w < NORMAL_CENTRE_END) {
        const double s = w * w;
        return (0.5 - w * (Horner(NormalCentreNum, s) / Horner(NormalCentreDen, s))) * std::exp(0.5 * s);
    }
    if (w <= NORMAL_MIDDLE_END) return Horner(NormalMiddleNum, w) / Horner(NormalMiddleDen, w);
    if (std::isinf(w)) return 0.0;
    const double t = 1.0 / w / w;  // w² may overflow where 1/w² is still 0 or tiny
    return Horner(NormalFarNum, t) / Horner(NormalFarDen, t) / w;
}

// The tail of the gamma pair that lies away from the centre's larger side (Q for x ≥ a, P below)
// by the uniform expansion, for a ≥ TemmeShape; false outside |η| ≤ TemmeEtaLimit. The tail is
// e^(−s)·bracket with s = a·η²/2 = Bd0(a, x) (computed without the cancellation of
// a·ln(a/x) + x − a), so its logarithm −s + ln(bracket) stays finite where the tail underflows.
bool GammaLargeShapeTail(double a, double x, double& Tail, double& LogTail, bool& UpperTail) {
    if (!(a >= TemmeShape) || std::isinf(a) || !(x > 0) || std::isinf(x)) return false;
    if (!(x > 0.3 * a && x < 2.2 * a)) return false;  // |η| > 0.8 there
    const double s = Bd0(a, x);
    const double w = std::sqrt(2.0 * s);
    const double rootA = std::sqrt(a);
    const double eta = (x < a ? -w : w) / rootA;
    if (!(std::fabs(eta) <= TemmeEtaLimit)) return false;
    const double inv = 1.0 / a;
    // Σ c_k(η)·a^(−k), innermost first; for a ≥ 1e9 the terms from c_2 on are below 1e-18.
    double sum;
    if (a >= 1e9) {
        sum = Horner(TemmeC0, eta) + inv * Horner(TemmeC1, eta);
    } else {
        sum = Horner(TemmeC5, eta);
        sum = Horner(TemmeC4, eta) + inv * sum;
        sum = Horner(TemmeC3, eta) + inv * sum;
        sum = Horner(TemmeC2, eta) + inv * sum;
        sum = Horner(TemmeC1, eta) + inv * sum;
        sum = Horner(TemmeC0, eta) + inv * sum;
    }
    UpperTail = x >= a;
    const double correction = sum / (SQRT2PI * rootA);
    const double bracket = NormalTailScaled(w) + (UpperTail ? correction : -correction);
    Tail = std::exp(-s) * bracket;
    LogTail = std::log(bracket) - s;
    return true;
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
        const double erfc = std::erfc(x);
        logErfc = std::log(erfc);
        ratio = erfc / (TWO_INVSQRTPI * std::exp(-hi) * (1.0 - lo));
        return;
    }
    // erfc = h·x·e^-x²/√π and |erfc'| = 2·e^-x²/√π, so the ratio is h·x/2.
    const double h = GammaContFracValue(0.5, hi);
    logErfc = std::log(h) + std::log(x) - hi - lo - LNSQRTPI;
    ratio = h * x / 2.0;
}

// ln Γ(1 + a) for 0 < a < 1 to full relative precision: 1 + a rounds, and near the zero of ln Γ
// at 1 that rounding (up to 1.1e-16 absolute) would be all of the error; it is put back through
// the slope ψ(1 + a) ≈ −γ + ζ(2)·a, which it needs to a few digits only.
double LogGamma1p(double a) {
    constexpr double EulerGamma = 0.57721566490153286061;
    constexpr double Zeta2 = 1.6449340668482264365;
    const double s = 1.0 + a;
    const double rounding = a - (s - 1.0);
    int sign = 0;
    return ::lgamma_r(s, &sign) + rounding * (-EulerGamma + Zeta2 * a);
}

// Q(a, x) for a shape below SmallShape and x < a + 1, where P is the series' side but Q may be
// small (Q(0.001, 1) = 2.2e-4: 1 − P would keep 12 digits): Q = −expm1(E) − e^E·a·T with
// E = a·ln x − ln Γ(1 + a) and T = Σ_{n≥1} (−x)^n/(n!·(a + n)) (from γ(a, x) =
// Σ (−1)^n x^(a+n)/(n!·(a + n))), whose two parts cancel by a factor of at most 5 for x < 1.1.
// (The continued fraction converges there too, but near x = 1 it keeps only about 14 digits.)
constexpr double SmallShape = 0.1;

double SmallShapeUpper(double a, double x) {
    double term = 1.0, sum = 0.0;
    for (int n = 1; n < 60; ++n) {  // x < 1.1: 22 terms reach ε
        term *= -x / n;
        const double next = sum + term / (a + n);
        if (next == sum) break;
        sum = next;
    }
    const double e = a * std::log(x) - LogGamma1p(a);
    return -std::expm1(e) - std::exp(e) * a * sum;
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
    double tail, logTail;
    bool upperTail;
    if (GammaLargeShapeTail(a, x, tail, logTail, upperTail)) {
        if (Prefactor) *Prefactor = GammaPrefactor(a, x);
        return upperTail ? TTailPair{1.0 - tail, tail} : TTailPair{tail, 1.0 - tail};
    }
    if (a < SmallShape && x < a + 1.0) {
        // Tiny shapes: P = x^a·e^-x/Γ(a+1)·Σ_n x^n/((a+1)···(a+n)), the factor in front taken
        // in one exponential of small terms (the prefactor over a would overflow for a near the
        // smallest double); most of the mass is below x here, so the upper tail, small, is
        // computed on its own.
        if (Prefactor) *Prefactor = GammaPrefactor(a, x);
        double term = 1.0, sum = 1.0;
        for (int n = 1; n < 200; ++n) {  // x < 1.1: 30 terms reach ε
            term *= x / (a + n);
            const double next = sum + term;
            if (next == sum) break;
            sum = next;
        }
        const double p = std::min(std::exp(a * std::log(x) - x - LogGamma1p(a)) * sum, 1.0);
        if (p > 0.5) return {p, SmallShapeUpper(a, x)};
        return {p, 1.0 - p};
    }
    const double prefactor = GammaPrefactor(a, x);
    if (Prefactor) *Prefactor = prefactor;
    // The side the series or fraction delivers is the prefactor times a sum of moderate size
    // (at most about a/|x − a| away from the centre): an underflowed prefactor makes it 0.
    if (!(prefactor > 0)) return x < a + 1.0 ? TTailPair{0.0, 1.0} : TTailPair{1.0, 0.0};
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

namespace {

// The modified Lentz evaluation of the same fraction: for a shape above 1000 the convergents
// recurrence cancels (terms near −1 after a small first denominator) and loses digits that the
// Lentz ratios keep.
double BetaContFracLentz(double a_, double b_, double x_, double y_) {
    using R = long double;
    const R a = a_, b = b_, x = x_, y = y_;
    const R fpmin = FPMIN;
    const R qab = a + b;
    const R qap = a + 1.0L;
    const R qam = a - 1.0L;
    R c = 1.0L;
    // First denominator ((a+1) − (a+b)·x)/(a+1) = ((1 − b) + (a+b)·y)/(a+1). Near the split point
    // both forms are small differences; the first cancels terms of size a, the second terms of
    // size b, so the form with the smaller of the two is used (for a = 1e5, b = 91 the first
    // form would lose 1e-12).
    R d = b < a ? ((1.0L - b) + qab * y) / qap : 1.0L - qab * x / qap;
    if (std::fabs(d) < fpmin) d = fpmin;
    d = 1.0L / d;
    R h = d;
    const int limit = IterationBound(std::max(a_, b_));
    for (int m = 1; m <= limit; ++m) {
        const R m2 = 2 * m;
        R aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0L + aa * d;
        if (std::fabs(d) < fpmin) d = fpmin;
        c = 1.0L + aa / c;
        if (std::fabs(c) < fpmin) c = fpmin;
        d = 1.0L / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0L + aa * d;
        if (std::fabs(d) < fpmin) d = fpmin;
        c = 1.0L + aa / c;
        if (std::fabs(c) < fpmin) c = fpmin;
        d = 1.0L / d;
        const R del = d * c;
        h *= del;
        if (std::fabs(del - 1.0L) < 1e-19L) break;
    }
    return static_cast<double>(h);
}

double BetaContFracImpl(double a, double b, double x, double y) {
    if (a > 1000.0 || b > 1000.0) return BetaContFracLentz(a, b, x, y);
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    // First denominator ((a+1) − (a+b)·x)/(a+1) = ((1 − b) + (a+b)·y)/(a+1). Near the split point
    // both forms are small differences; the first cancels terms of size a, the second terms of
    // size b, so the form with the smaller of the two is used (for a = 1e5, b = 91 the first
    // form would lose 1e-12).
    double first = b < a ? ((1.0 - b) + qab * y) / qap : 1.0 - qab * x / qap;
    if (std::fabs(first) < FPMIN) first = FPMIN;
    // Forward recurrence of the convergents A/B of 1/(first + d2/(1 + d3/(1 + ...))): the two
    // chains are independent multiply-adds with no division on them (the Lentz form needs two
    // dependent divisions per term), rescaled together when B leaves [1e-100, 1e100].
    double aPrev = 1.0, aCur = 1.0, bPrev = 1.0, bCur = first;
    double h = 1.0 / first;
    const int limit = IterationBound(std::max(a, b));
    for (int m = 1; m <= limit; ++m) {
        const int m2 = 2 * m;
        const double even = m * (b - m) * x / ((qam + m2) * (a + m2));
        const double odd = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        double aNext = aCur + even * aPrev;
        double bNext = bCur + even * bPrev;
        aPrev = aCur;
        bPrev = bCur;
        aCur = aNext;
        bCur = bNext;
        aNext = aCur + odd * aPrev;
        bNext = bCur + odd * bPrev;
        aPrev = aCur;
        bPrev = bCur;
        aCur = aNext;
        bCur = bNext;
        const double size = std::fabs(bCur);
        if (size > 1e100 || (size < 1e-100 && size > 0)) {
            const double scale = 1.0 / size;
            aPrev *= scale;
            bPrev *= scale;
            aCur *= scale;
            bCur *= scale;
        }
        if (bCur == 0) continue;
        const double next = aCur / bCur;
        const bool done = std::fabs(next - h) < EPS * std::fabs(next);
        h = next;
        if (done) break;
    }
    return h;
}

// The usual split: the lower fraction converges fast for x < (a+1)/(a+b+2). Close to the
// split both fractions converge, and the one whose first parameter is the smaller is the
// better conditioned (the other loses up to 1e-11 for shapes like 91 and 1e5, partly through
// the rounding of the complement it reads); within two standard deviations of the split the
// choice goes to it.
bool BetaLowerSide(double x, double y, double a, double b) {
    const double split = (a + 1.0) / (a + b + 2.0);
    bool lower = x < split;
    // 2·√(a·b/(a+b+1))/(a+b), in factors that do not overflow for shapes near the largest double.
    const double band = 2.0 * std::sqrt(a / (a + b)) * std::sqrt(b / (a + b + 1.0)) / std::sqrt(a + b);
    if (!lower && 100.0 * a < b && b > 1000.0 && x < split + band) lower = true;
    if (lower && 100.0 * b < a && a > 1000.0 && y < (b + 1.0) / (a + b + 2.0) + band) lower = false;
    return lower;
}

constexpr double LN2 = 0.69314718055994530942;

// Both beta shapes large (each at least BothLargeShapes): the leading term of the uniform
// expansion (N. M. Temme, "Incomplete Laplace integrals: uniform asymptotic expansion with
// application to the incomplete beta function", SIAM J. Math. Anal. 18 (1987) 1638-1663). With
// r = a + b, p = a/r, d = r·x − a, S = bd0(a, a + d) + bd0(b, b − d) = r·η²/2 and w = d/√(ab),
//     I_x(a, b) = Φ(η√r) − φ(η√r)/√r · c_0(η),   c_0 = √(pq)/(x − p) − 1/η = (η − w)/(w·η),
// and η − w = (2/r)·(S − d²(1/a + 1/b)/2)/(η + w) from the series of the deviance beyond its
// square, so that nothing cancels. The omitted term is about φ·c_1/r^(3/2) with c_1 of the order
// of ((q − p)/(pq))²: against 60-digit fractions 2.5e-13 at the mean for a = 2e9, b = 1e11 and
// about 1e-15 for equal shapes, where the fractions themselves are off by 5e-12 (their length
// grows like √min(a, b), and their rounding with it).
constexpr double BothLargeShapes = 1e9;

bool BetaLargeShapesTail(double x, double y, double a, double b, double& Tail, double& LogTail, bool& UpperTail) {
    if (!(a >= BothLargeShapes && b >= BothLargeShapes) || !(a + b <= std::numeric_limits<double>::max())) return false;
    const double r = a + b;
    // d = r·x − a = x·b − y·a, to the last digit: near the mean it is far below the rounding of
    // r·x (r itself rounds by up to 2^-53·r). The products' remainders come from fma, and of x
    // and y the smaller is taken as exact and the larger as its complement (their sum's
    // deviation from 1 by two-sum), as for the binomial terms.
    const double sum = x + y;
    const double deviation = (sum - 1.0) + ((x - (sum - (sum - x))) + (y - (sum - x)));
    const double xb = x * b;
    double d = std::fma(-y, a, xb) + std::fma(x, b, -xb);
    d += x <= y ? deviation * a : -deviation * b;
    // S = bd0(a, a + d) + bd0(b, b − d) = Σ_{k≥2} (a·(−d/a)^k + b·(d/b)^k)/k: within 40 standard
    // deviations |d|/a and |d|/b are below 40/√min(a, b) ≤ 1.3e-3, so the series converges in a
    // few terms and keeps S to its last digit even where S is far below 1 (the deviance formed
    // from logarithms would keep it only to absolute precision, and near the mean that is all of
    // it). t is the part beyond the square.
    const double ra = d / a, rb = d / b;
    if (!(std::fabs(ra) < 0.05 && std::fabs(rb) < 0.05)) return false;
    double t = 0.0, pa = ra * ra, pb = rb * rb;
    const double square = 0.5 * (a * pa + b * pb);
    for (int k = 3; k < 40; ++k) {
        pa *= -ra;  // (−d/a)^k
        pb *= rb;
        // The odd terms cancel for equal shapes, so the test waits for both powers to be small.
        const double term = (a * pa + b * pb) / k;
        t += term;
        if (std::fabs(pa) + std::fabs(pb) <= 1e-18 * (ra * ra + rb * rb)) break;
    }
    const double s = square + t;
    const double rootA = std::sqrt(a), rootB = std::sqrt(b), rootR = std::sqrt(r);
    double c0;
    if (d == 0) {
        c0 = (a - b) / (3.0 * rootA * rootB);
    } else {
        // η − w = (2/r)·t/(η + w), solved by iteration from η = w (the correction is far below
        // w, so two steps settle it): η from S itself would carry S's rounding, which for d near
        // 0 is all of it.
        const double w = d / (rootA * rootB);
        double delta = 0.0;
        for (int step = 0; step < 3; ++step) delta = (2.0 / r) * t / (2.0 * w + delta);
        c0 = delta / (w * (w + delta));
    }
    UpperTail = d > 0;
    const double z = std::sqrt(2.0 * s);
    const double correction = c0 / (SQRT2PI * rootR);
    const double bracket = NormalTailScaled(z) + (UpperTail ? correction : -correction);
    Tail = std::exp(-s) * bracket;
    LogTail = std::log(bracket) - s;
    return true;
}

// ln(1 − e^l) for l ≤ 0 without cancellation on either side of −ln 2.
double Log1mExp(double l) { return l > -0.6931471805599453 ? std::log(-std::expm1(l)) : std::log1p(-std::exp(l)); }

}  // namespace

double BetaContFracPair(double a, double b, double x, double y) { return BetaContFracImpl(a, b, x, y); }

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
    if (a + b > std::numeric_limits<double>::max()) {
        // Shapes whose sum overflows: a standard deviation below 1e-154, far under the spacing of
        // the doubles about the mean a/(a + b), so the law is a step there.
        const double mean = 1.0 / (1.0 + b / a);
        if (Prefactor) *Prefactor = 0.0;
        return x < mean ? TTailPair{0.0, 1.0} : (x > mean ? TTailPair{1.0, 0.0} : TTailPair{0.5, 0.5});
    }
    // One shape 1: I_x(a, 1) = x^a and I_x(1, b) = 1 − y^b, with the logarithm of the larger of
    // x and y through log1p of the smaller (which is exact).
    if (a == 1 || b == 1) {
        if (Prefactor) *Prefactor = BetaPrefactor(x, y, a, b);
        if (b == 1) {
            const double logX = x > 0.5 ? std::log1p(-y) : std::log(x);
            return {std::exp(a * logX), -std::expm1(a * logX)};
        }
        const double logY = y > 0.5 ? std::log1p(-x) : std::log(y);
        return {-std::expm1(b * logY), std::exp(b * logY)};
    }
    // One shape beyond 2^52 and the other small against its two-thirds power: b·X tends to a
    // gamma variable, and with the shifted scale β = b + (a − 1)/2 and u = −ln(1 − x),
    // I_x(a, b) = P(a, β·u)·(1 + O(a·(a + 700)²/b²)) in both tails (the shift cancels the first
    // order; 700 bounds β·u − a where the tails are above the underflow). There the fractions
    // cannot resolve the terms of size 1/b they are made of (1% off for b = 1e20, a = 2).
    constexpr double Huge = 4503599627370496.0;  // 2^52
    if (b >= Huge && a * (a + 700.0) * (a + 700.0) < 1e-17 * b * b) {
        if (Prefactor) *Prefactor = BetaPrefactor(x, y, a, b);
        const double u = x <= 0.5 ? -std::log1p(-x) : -std::log(y);
        return GammaRatios(a, (b + 0.5 * (a - 1.0)) * u);
    }
    if (a >= Huge && b * (b + 700.0) * (b + 700.0) < 1e-17 * a * a) {
        if (Prefactor) *Prefactor = BetaPrefactor(x, y, a, b);
        const double u = y <= 0.5 ? -std::log1p(-y) : -std::log(x);
        const TTailPair g = GammaRatios(b, (a + 0.5 * (b - 1.0)) * u);
        return {g.Upper, g.Lower};
    }
    double tail, logTail;
    bool upperTail;
    if (BetaLargeShapesTail(x, y, a, b, tail, logTail, upperTail)) {
        if (Prefactor) *Prefactor = BetaPrefactor(x, y, a, b);
        return upperTail ? TTailPair{1.0 - tail, tail} : TTailPair{tail, 1.0 - tail};
    }
    const double prefactor = BetaPrefactor(x, y, a, b);
    if (Prefactor) *Prefactor = prefactor;
    const bool lower = BetaLowerSide(x, y, a, b);
    // As for the gamma ratios: the directly computed side is 0 once its prefactor underflows.
    if (prefactor == 0 && a >= 1e-290 && b >= 1e-290) return lower ? TTailPair{0.0, 1.0} : TTailPair{1.0, 0.0};
    // The prefactor over a (or b) as b/(a + b) (or a/(a + b)) times the binomial term: for shapes
    // near the smallest double the prefactor itself is subnormal or 0 while the ratio is ½.
    const bool tiny = a < 1e-290 || b < 1e-290;
    if (lower) {
        // A ratio that rounds above 1 (shapes so small that the prefactor is the whole value)
        // would leave a negative complement.
        const double scaled = tiny ? b / (a + b) * BinomialTermABCached(a, b, x, y) : prefactor / a;
        const double p = std::min(scaled * BetaContFracImpl(a, b, x, y), 1.0);
        return {p, 1.0 - p};
    }
    const double scaled = tiny ? a / (a + b) * BinomialTermABCached(a, b, x, y) : prefactor / b;
    const double q = std::min(scaled * BetaContFracImpl(b, a, y, x), 1.0);
    return {1.0 - q, q};
}

double BetaIncomplete(double x, double a, double b) {
    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) return NAN;
    if (!(a > 0 && b > 0 && x >= 0) || x > 1) return 0.0;
    if (x == 0 || x == 1) return x;
    return BetaRatios(x, 1.0 - x, a, b).Lower;
}

// ------------------------------------------------------------------ error function

double Erf(double x) { return std::erf(x); }

double Erfc(double x) { return std::erfc(x); }

TTailPair NormalTails(double u) {
    if (std::isnan(u)) return {NAN, NAN};
    const double w = std::fabs(u);
    double tail, centre;
    if (w < NORMAL_CENTRE_END) {
        // Φ(±w) = ½ ± w·A(w²); the tail is at least 0.24, so ½ − a loses nothing.
        const double s = w * w;
        const double a = w * (Horner(NormalCentreNum, s) / Horner(NormalCentreDen, s));
        tail = 0.5 - a;
        centre = 0.5 + a;
    } else {
        if (w >= NORMAL_TAIL_ZERO) {
            tail = 0.0;  // below half the smallest subnormal (also w = ∞)
        } else {
            // e^(−w²/2) with w² = hi + lo exact: e^(−hi/2)·(1 − lo/2), the factor applied by fma.
            // Without it the rounding of w² (relative ε, absolute up to 740ε) would reach the
            // tail as a relative error of up to 740ε.
            double hi, lo;
            ExactSquare(w, hi, lo);
            double scaled;
            if (w <= NORMAL_MIDDLE_END) {
                scaled = std::exp(-0.5 * hi) * (Horner(NormalMiddleNum, w) / Horner(NormalMiddleDen, w));
            } else {
                const double t = 1.0 / hi;
                scaled = std::exp(-0.5 * hi) * (Horner(NormalFarNum, t) / Horner(NormalFarDen, t)) / w;
            }
            tail = std::fma(-0.5 * lo, scaled, scaled);
        }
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
    return NormalQuantileInterior(p);
}

// ------------------------------------------------------------------ logarithms of the tails

TTailPair NormalLogTails(double u) {
    if (std::isnan(u)) return {NAN, NAN};
    const double w = std::fabs(u);
    double logTail;
    if (w < NORMAL_CENTRE_END) {
        logTail = std::log(NormalTails(-w).Lower);
    } else {
        // ln Φ(−w) = −w²/2 + ln(e^(w²/2)·Φ(−w)) with w² = hi + lo exact: finite far beyond the
        // underflow of Φ(−w) near w = 38.5.
        double hi, lo;
        ExactSquare(w, hi, lo);
        // Beyond 1e154 the square overflows, and so does ln Φ(−w) ≈ −w²/2.
        logTail = std::isinf(hi) ? -INF : (-0.5 * hi - 0.5 * lo) + std::log(NormalTailScaled(w));
    }
    const double logCentre = Log1mExp(logTail);
    return u < 0 ? TTailPair{logTail, logCentre} : TTailPair{logCentre, logTail};
}

TTailPair GammaLogRatios(double a, double x) {
    if (std::isnan(a) || std::isnan(x)) return {NAN, NAN};
    if (a <= 0 || x <= 0) return {-INF, 0.0};
    if (std::isinf(x)) return std::isinf(a) ? TTailPair{NAN, NAN} : TTailPair{0.0, -INF};
    if (std::isinf(a)) return {-INF, 0.0};
    double tail, logTail;
    bool upperTail;
    if (GammaLargeShapeTail(a, x, tail, logTail, upperTail)) {
        const double other = Log1mExp(logTail);
        return upperTail ? TTailPair{other, logTail} : TTailPair{logTail, other};
    }
    if (a < SmallShape && x < a + 1.0) {
        // As in GammaRatios: the series with its factor in one exponential, the upper tail on
        // its own where it is the small one.
        double term = 1.0, sum = 1.0;
        for (int n = 1; n < 200; ++n) {
            term *= x / (a + n);
            const double next = sum + term;
            if (next == sum) break;
            sum = next;
        }
        const double logP = std::min(a * std::log(x) - x - LogGamma1p(a) + std::log(sum), 0.0);
        if (logP > -0.6931471805599453) {
            // P near 1: its logarithm from the directly computed upper tail, ln(1 − Q).
            const double q = SmallShapeUpper(a, x);
            return {std::log1p(-q), std::log(q)};
        }
        return {logP, Log1mExp(logP)};
    }
    const double logPrefactor = LogGammaPrefactor(a, x);
    if (x < a + 1.0) {
        const double logP = std::min(logPrefactor + std::log(GammaSeriesSum(a, x)), 0.0);
        return {logP, Log1mExp(logP)};
    }
    const double logQ = std::min(logPrefactor + std::log(GammaContFracValue(a, x)), 0.0);
    return {Log1mExp(logQ), logQ};
}

TTailPair BetaLogRatios(double x, double y, double a, double b) {
    if (std::isnan(x) || std::isnan(y) || std::isnan(a) || std::isnan(b)) return {NAN, NAN};
    if (!(a > 0 && b > 0 && x >= 0) || x > 1) return {-INF, 0.0};
    if (std::isinf(a) || std::isinf(b)) return {NAN, NAN};
    if (x == 0) return {-INF, 0.0};
    if (y <= 0) return {0.0, -INF};
    if (b == 1) {
        const double logLower = a * (x > 0.5 ? std::log1p(-y) : std::log(x));
        return {logLower, Log1mExp(logLower)};
    }
    if (a == 1) {
        const double logUpper = b * (y > 0.5 ? std::log1p(-x) : std::log(y));
        return {Log1mExp(logUpper), logUpper};
    }
    constexpr double Huge = 4503599627370496.0;  // 2^52, as in BetaRatios
    if (b >= Huge && a * (a + 700.0) * (a + 700.0) < 1e-17 * b * b)
        return GammaLogRatios(a, (b + 0.5 * (a - 1.0)) * (x <= 0.5 ? -std::log1p(-x) : -std::log(y)));
    if (a >= Huge && b * (b + 700.0) * (b + 700.0) < 1e-17 * a * a) {
        const TTailPair g = GammaLogRatios(b, (a + 0.5 * (b - 1.0)) * (y <= 0.5 ? -std::log1p(-y) : -std::log(x)));
        return {g.Upper, g.Lower};
    }
    if (a + b > std::numeric_limits<double>::max()) {
        const double mean = 1.0 / (1.0 + b / a);  // a step at the mean, as in BetaRatios
        return x < mean ? TTailPair{-INF, 0.0} : (x > mean ? TTailPair{0.0, -INF} : TTailPair{-LN2, -LN2});
    }
    double tail, logTail;
    bool upperTail;
    if (BetaLargeShapesTail(x, y, a, b, tail, logTail, upperTail)) {
        const double other = Log1mExp(logTail);
        return upperTail ? TTailPair{other, logTail} : TTailPair{logTail, other};
    }
    // ln(prefactor/a) = ln(b/(a + b)) + ln(binomial term), and likewise over b.
    const double logTerm = LogBinomialTermAB(a, b, x, y);
    if (BetaLowerSide(x, y, a, b)) {
        const double logP = std::min(std::log(b / (a + b)) + logTerm + std::log(BetaContFracImpl(a, b, x, y)), 0.0);
        return {logP, Log1mExp(logP)};
    }
    const double logQ = std::min(std::log(a / (a + b)) + logTerm + std::log(BetaContFracImpl(b, a, y, x)), 0.0);
    return {Log1mExp(logQ), logQ};
}

}  // namespace Tesmora::detail

// Random variates of sixteen distributions, built from the vectors' own uniform and Gaussian
// streams (the core's RandUniform and RandGauss, which reseed after ResetRand).
//
// Uniform draws lie in [2^-52, 1 - 2^-52], so ln U and ln(1 - U) are always finite. Methods:
//   inversion       exponential -mu·ln U; geometric Trunc(ln U / ln(1 - p)); discrete uniform
//                   Ceil(N·U); Weibull (-ln U)^(1/b) for a = 1, else the quantile function;
//                   hypergeometric through its quantile function;
//   transformation  beta G1/(G1 + G2) of two gammas; chi-square as Gamma(Nu/2, 2); F as a ratio of
//                   scaled chi-squares; Rayleigh as the modulus of two normals; Student t from a
//                   ratio of normals (v = 1), a uniform (v = 2) or a symmetric beta (v >= 3);
//   counting        binomial: N uniform passes, one success test per element and pass; Poisson:
//                   unit-rate arrivals before lambda, one exponential per element and pass;
//                   negative binomial: sums of R geometric variates;
//   rejection       gamma, shape above 1: Best's XG algorithm (D. J. Best, "Letter to the editor",
//                   Appl. Statist. 27, 1978, p. 181; L. Devroye, Non-Uniform Random Variate
//                   Generation, 1986, IX.3); shape below 1: Joehnk's method (Devroye IX.3.5).
// Every pass of the rejection and counting loops draws whole vectors; elements that are already
// settled take nothing from a pass, and the per-element arithmetic runs only over the elements
// still pending (the draws, which fix the stream, stay whole), gathered in cache-sized chunks so
// the logarithms and powers run through the core's vector kernels.
//
// Threads: the draws are the core's uniform fills, shared among the worker threads from jumped
// generator states. The per-element work of a pass (gather, transforms, test) is cut into runs
// of whole chunks, one task each, from SharedFrom pending elements on; every task has its own
// scratch vectors, allocated by the caller before the pass (an allocation failure raises there),
// writes only its own elements of the result and compacts the survivors within its own run of
// the pending list, and the caller joins the runs in task order. The chunks are those of one
// thread (the last, shorter one gets scratch of its own length), so every thread count gives
// the same bits, the same as before the sharing. The inversions (binomial, Poisson and negative
// binomial above CountingLimit), the binomial's counting and the final elementwise loops of
// the beta, Student t and Rayleigh variates are shared the same way, slice by slice. The
// negative binomial below CountingLimit (a stream per element) stays on the calling thread.
// The arithmetic between the kernels (the XG transform, the beta ratio, the Rayleigh modulus)
// runs as branch-free vector loops; the rare elements that need another form are redone after.
//
// Bounds (every loop terminates): the rejection loops stop after MaxRejectionPasses passes (the
// chance that a valid shape leaves an element pending that long is below 2^-300); anything still
// pending then becomes NaN. An infinite gamma shape gives NaN at once. The counting methods cost
// one pass per trial (binomial) or per arrival (Poisson): above CountingLimit trials or a mean of
// CountingLimit arrivals they invert the distribution function instead, one uniform per element
// (the binomial quantile by bisection on BinomCDF, the Poisson one by PoissonCDFInv), so a large
// or infinite parameter cannot stall the routine; an infinite lambda gives NaN. The negative
// binomial likewise inverts NegBinomCDFInv above CountingLimit successes R.
//
// Weak regions: Joehnk's method underflows X = U^(1/A) to 0 for very small shapes (A below about
// 0.01 the smallest variates come out as 0). The beta ratio G1/(G1 + G2) would then be 0/0 when
// both shapes are that small; it is formed from the logarithms of the gammas instead, which the
// gamma routine keeps, scaled by the shape, for variates below the normal range (same draws,
// same stream), so beta variates stay in [0, 1] for every pair of shapes (below about 2e-307
// they are 0 or 1, with the limit's probabilities A/(A + B) of 1). A geometric p below about 1e-300 gives counts of
// about 1e300 and p = 0 gives +INF. Checked against the distribution functions by chi-square and
// Kolmogorov-Smirnov tests on 10^6 draws (tests/statistics/RandomVariates_test.cpp).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <tesmora/Statistics.h>
#include "detail/Guard.h"
#include "detail/Parallel.h"

namespace Tesmora {

namespace {

constexpr double ULow = 2.220446049250313e-16;  // 2^-52
constexpr double UHigh = 0.9999999999999998;    // 1 - 2^-52
constexpr int MaxRejectionPasses = 1000;
constexpr int CountingLimit = 1000;

// Starts U's uniform stream afresh and fills it.
void FreshUniform(TVec& U) {
    U.ResetRand();
    U.RandUniform(ULow, UHigh);
}

// Indices 0 ... n-1: every element pending.
std::vector<int> AllPending(int n) {
    std::vector<int> pending(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) pending[static_cast<std::size_t>(i)] = i;
    return pending;
}

// Pending elements are processed in chunks of this many: the chunk's arithmetic runs as vector
// loops (the logarithms and powers through the core's kernels) on buffers that stay in cache, and
// no scratch vector of the full length is needed beyond the draws themselves.
constexpr int Chunk = 2048;

// Dst[k] := Src[Pending[First + k]], k < Dst.Length().
void Gather(const double* Src, const int* Pending, std::size_t First, TVec& Dst) noexcept {
    double* d = Dst.Values();
    const int len = Dst.Length();
    for (int k = 0; k < len; ++k) d[k] = Src[Pending[First + static_cast<std::size_t>(k)]];
}

// Pending counts from which a pass is shared among the worker threads: each pending element
// costs a gather, a logarithm or two and the test, some sixteen plain passes over a double.
constexpr std::size_t SharedFrom = detail::ParallelMinDoubles / 16;
// At most this many tasks per pass, each with its own scratch (Buffers vectors of Chunk
// doubles): twice the threads, so a slow thread's share is taken over, and a bound on the
// scratch on machines with many cores.
constexpr std::size_t MaxPassTasks = 64;
// What an element of the final elementwise loops (the beta ratio, the t transform, the modulus)
// costs against a plain pass over a double: a division and a square root or two.
constexpr std::size_t ElementWeight = 4;
// The inversions of the distribution functions (a search over the CDF per element, which
// neither raises nor allocates for a uniform inside (0, 1)): hundreds of plain passes.
constexpr std::size_t QuantileWeight = 256;

// The scratch of the tasks of a pass: owned vectors (the tasks run on worker threads, which
// never take pool temporaries and must not resize a vector), allocated here in the caller so
// that a failed allocation raises before any worker starts. Slot t < Tasks() serves task t on
// the full chunks; slot Tasks() is sized by the caller to the pass's last, shorter chunk, so the
// kernels run over exactly the chunk's elements in every case (as a single thread runs them).
class TPassScratch {
public:
    TPassScratch(int N, int Buffers) {
        const std::size_t chunks = (static_cast<std::size_t>(N) + Chunk - 1) / Chunk;
        std::size_t tasks = static_cast<std::size_t>(N) < SharedFrom ? 1 : 2 * detail::WorkerLimit();
        tasks = std::max<std::size_t>(1, std::min({tasks, chunks, MaxPassTasks}));
        FBuffers = static_cast<std::size_t>(Buffers);
        FVectors.resize((tasks + 1) * FBuffers);
        for (std::size_t k = 0; k < tasks * FBuffers; ++k) FVectors[k].Size(Chunk, false);
        FKept.resize(tasks);
    }
    std::size_t Tasks() const noexcept { return FKept.size(); }
    void SizeLast(int Len) {
        for (std::size_t k = Tasks() * FBuffers; k < FVectors.size(); ++k) FVectors[k].Size(Len, false);
    }
    TVec& Buffer(std::size_t Slot, int K) noexcept { return FVectors[Slot * FBuffers + static_cast<std::size_t>(K)]; }
    std::vector<std::size_t>& Kept() noexcept { return FKept; }

private:
    std::size_t FBuffers = 0;
    std::vector<TVec> FVectors;
    std::vector<std::size_t> FKept;
};

// Body(first, last) over [0, N) for loops of costly elements (Weight plain passes each): equal
// runs of consecutive elements, four per thread, from a few hundred elements on. ForPieces
// cuts by the count of doubles alone, which leaves such loops on a couple of threads.
template <class F>
void ShareCostly(int N, std::size_t Weight, F&& Body) {
    const std::size_t n = static_cast<std::size_t>(N);
    const std::size_t threads = detail::WorkerLimit();
    if (n * Weight < detail::ParallelMinDoubles || threads <= 1 || n < 2) {
        Body(std::size_t{0}, n);
        return;
    }
    const std::size_t tasks = std::min(4 * threads, n);
    auto task = [&](std::size_t t) noexcept { Body(n * t / tasks, n * (t + 1) / tasks); };
    detail::RunTasks(tasks, task);
}

// One pass over the pending elements. The list is cut into runs of whole chunks, one per task;
// ChunkBody(Slot, Pending, First, Kept) does the chunk Pending[First, First + Len) with the
// scratch of the slot (whose vectors have Len elements), writes the indices still pending to
// Pending[Kept ...] (never past the chunk's own place) and returns the new end. Afterwards the
// runs' survivors are moved together in task order. Chunks and order are those of a single
// thread, so the result and the next pass's list are the same bits on any thread count.
template <class F>
void Pass(std::vector<int>& Pending, TPassScratch& Scratch, F& ChunkBody) {
    const std::size_t count = Pending.size();
    const std::size_t chunks = (count + Chunk - 1) / Chunk;
    const std::size_t tasks = count < SharedFrom ? 1 : std::min(chunks, Scratch.Tasks());
    int* pending = Pending.data();
    std::vector<std::size_t>& kept = Scratch.Kept();
    const std::size_t lastLen = count - (chunks - 1) * Chunk;
    const bool shortLast = lastLen < Chunk;
    if (shortLast) Scratch.SizeLast(static_cast<int>(lastLen));
    auto begin = [&](std::size_t t) noexcept { return chunks * t / tasks * Chunk; };
    auto task = [&](std::size_t t) noexcept {
        const std::size_t first = begin(t), last = std::min(begin(t + 1), count);
        std::size_t end = first;
        for (std::size_t c = first; c < last; c += Chunk)
            end = ChunkBody(shortLast && c + Chunk > count ? Scratch.Tasks() : t, pending, c, end);
        kept[t] = end - first;
    };
    if (tasks == 1)
        task(0);
    else
        detail::RunTasks(tasks, task);
    std::size_t end = kept[0];
    for (std::size_t t = 1; t < tasks; ++t) {
        const std::size_t first = begin(t);
        std::copy(pending + first, pending + first + kept[t], pending + end);
        end += kept[t];
    }
    Pending.resize(end);
}

// Gamma(A, 1) for A > 1 into R (Best's XG); the caller scales.
void GammaAboveOne(double A, TVec& R) {
    const int n = R.Length();
    const double b = A - 1;
    // c = 3A - 0.75 overflows for shapes above about 6e307: there √(c/W) is formed as
    // √A·√((3 - 0.75/A)/W), the same value without the infinite intermediate.
    const bool huge = !std::isfinite(3 * A - 0.75);
    const double c = huge ? 3 - 0.75 / A : 3 * A - 0.75;
    const double rootScale = huge ? std::sqrt(A) : 1;
    TVecTemp u, v;
    u->Size(n, false);
    v->Size(n, false);
    u->ResetRand();
    v->ResetRand();
    std::vector<int> pending = AllPending(n);
    TPassScratch scratch(n, 5);
    double* r = R.Values();
    auto chunk = [&](std::size_t t, int* p, std::size_t first, std::size_t kept) noexcept {
        const int len = scratch.Buffer(t, 0).Length();
        double* x = scratch.Buffer(t, 0).Values();
        double* y = scratch.Buffer(t, 1).Values();
        double* z = scratch.Buffer(t, 2).Values();
        TVec& lx = scratch.Buffer(t, 3);
        TVec& lz = scratch.Buffer(t, 4);
        Gather(u->Values(), p, first, scratch.Buffer(t, 0));
        Gather(v->Values(), p, first, scratch.Buffer(t, 2));
        double* xb = lx.Values();
        double* zl = lz.Values();
        // Five distinct buffers: without the pragma the compiler gives up on the aliasing checks
        // and runs the square roots and divisions one by one.
#pragma omp simd
        for (int k = 0; k < len; ++k) {
            const double ui = x[k];
            const double vi = z[k];
            const double w = -ui * ui + ui;
            y[k] = std::sqrt(c * (1.0 / w)) * rootScale * (ui - 0.5);
            x[k] = b + y[k];
            z[k] = 64 * w * w * w * (vi * vi);
            xb[k] = x[k] / b;
            zl[k] = z[k];
        }
        lx.Ln();
        lz.Ln();
        for (int k = 0; k < len; ++k) {
            const int i = p[first + static_cast<std::size_t>(k)];
            const bool accept =
                x[k] >= 0 && (z[k] <= 1 - 2 * y[k] * y[k] / x[k] || 2 * (b * xb[k] - y[k]) >= zl[k]);
            if (accept)
                r[i] = x[k];
            else
                p[kept++] = i;
        }
        return kept;
    };
    for (int pass = 0; pass < MaxRejectionPasses && !pending.empty(); ++pass) {
        u->RandUniform(ULow, UHigh);
        v->RandUniform(ULow, UHigh);
        Pass(pending, scratch, chunk);
    }
    for (const int i : pending) r[i] = NAN;
}

// ln x + ln y without forming x + y (log-sum-exp): finite when both underflow.
double LnSumOfExps(double Lx, double Ly) {
    const double hi = std::max(Lx, Ly), lo = std::min(Lx, Ly);
    if (hi == -INF) return -INF;
    return hi + std::log1p(std::exp(lo - hi));
}

// Gamma(A, 1) for 0 < A < 1 into R (Joehnk). With LnTiny, an accepted variate below the
// smallest normal double (X = U^(1/A) underflows for U < exp(-708·A): about 3% of the draws at
// A = 0.005) also leaves its logarithm there, scaled by the shape and formed from the same
// draws: A·ln G = ln U + A·(ln(-ln E) - ln(U^(1/A) + V^(1/(1-A)))). It is finite where the
// variate is 0, and stays finite where ln G itself would overflow (A below about 2e-307).
// Elements of LnTiny whose variate is normal are left as they were.
void GammaBelowOne(double A, TVec& R, TVec* LnTiny) {
    const int n = R.Length();
    const double ea = 1 / A;
    const double eb = 1 / (1 - A);
    TVecTemp u, v, e;
    u->Size(n, false);
    v->Size(n, false);
    e->Size(n, false);
    u->ResetRand();
    v->ResetRand();
    e->ResetRand();
    std::vector<int> pending = AllPending(n);
    TPassScratch scratch(n, 3);
    double* r = R.Values();
    double* lnTiny = LnTiny != nullptr ? LnTiny->Values() : nullptr;
    auto chunk = [&](std::size_t t, int* p, std::size_t first, std::size_t kept) noexcept {
        TVec& xs = scratch.Buffer(t, 0);
        const int len = xs.Length();
        TVec& ys = scratch.Buffer(t, 1);
        TVec& les = scratch.Buffer(t, 2);
        Gather(u->Values(), p, first, xs);
        Gather(v->Values(), p, first, ys);
        Gather(e->Values(), p, first, les);
        xs.Power(ea);
        ys.Power(eb);
        les.Ln();
        const double* x = xs.Values();
        const double* y = ys.Values();
        const double* le = les.Values();
        for (int k = 0; k < len; ++k) {
            const int i = p[first + static_cast<std::size_t>(k)];
            if (x[k] + y[k] <= 1) {
                r[i] = -le[k] * x[k] / (x[k] + y[k]);
                if (lnTiny != nullptr && r[i] < DBL_MIN) {
                    const double lu = std::log(u->Values()[i]);
                    const double ly = std::log(v->Values()[i]) * eb;
                    lnTiny[i] = lu + A * (std::log(-le[k]) - LnSumOfExps(lu * ea, ly));
                }
            } else {
                p[kept++] = i;
            }
        }
        return kept;
    };
    for (int pass = 0; pass < MaxRejectionPasses && !pending.empty(); ++pass) {
        u->RandUniform(ULow, UHigh);
        v->RandUniform(ULow, UHigh);
        e->RandUniform(ULow, UHigh);
        Pass(pending, scratch, chunk);
    }
    for (const int i : pending) r[i] = NAN;
}

// Smallest k in [0, N] with BinomCDF(k; N, p) >= u, by bisection (about log2 N evaluations).
double BinomQuantile(double u, int N, double p) {
    // 64-bit bounds: hi - lo is N + 1 at the start, which overflows an int at N = INT_MAX.
    long long lo = -1;  // CDF(lo) < u (CDF(-1) = 0)
    long long hi = N;   // CDF(hi) = 1 >= u
    while (hi - lo > 1) {
        const long long mid = lo + (hi - lo) / 2;
        if (BinomCDF(static_cast<double>(mid), N, p) >= u)
            hi = mid;
        else
            lo = mid;
    }
    return static_cast<double>(hi);
}

void CheckReal(const TVec& Results, const char* Message) {
    if (Results.Complex()) ERaise(Message);
}

}  // namespace

void RandomUniform(double a, double b, TVec& Results) {
    if (!(a <= b)) ERaise("RandomUniform: a > b");
    CheckReal(Results, "RandomUniform : Results.Complex=true");
    detail::Guarded("RandomUniform : ", [&] {
        Results.ResetRand();
        Results.RandUniform(a, b);
    });
}

void RandomNormal(double mu, double sigma, TVec& Results) {
    if (!(sigma >= 0)) ERaise("RandomNormal: sigma < 0");
    CheckReal(Results, "RandomNormal : Results.Complex=true");
    detail::Guarded("RandomNormal : ", [&] {
        Results.ResetRand();
        Results.RandGauss(mu, sigma);
    });
}

void RandomExponent(double mu, TVec& Results) {
    if (!(mu > 0)) ERaise("RandomExponent: mu <= 0!");
    CheckReal(Results, "RandomExponent : Results.Complex=true");
    detail::Guarded("RandomExponent : ", [&] {
        FreshUniform(Results);
        Results.Ln();
        Results.Scale(-mu);
    });
}

namespace {

// RandomGamma's computation; LnTiny as for GammaBelowOne (shapes below 1 only, scale B = 1).
void GammaVariates(double A, double B, TVec& Results, TVec* LnTiny) {
    detail::Guarded("RandomGamma : ", [&] {
        if (A == 1) {
            RandomExponent(B, Results);
            return;
        }
        if (std::isinf(A)) {
            Results.SetVal(NAN);
            return;
        }
        if (A > 1)
            GammaAboveOne(A, Results);
        else
            GammaBelowOne(A, Results, LnTiny);
        Results.Scale(B);
    });
}

// A·ln G of a gamma variate G of shape A: from G while G is a normal double, the value kept
// by GammaBelowOne below that.
double ScaledLn(double A, double G, const TVec& LnTiny, int I) {
    return A < 1 && G < DBL_MIN ? LnTiny.Values()[I] : A * std::log(G);
}

}  // namespace

void RandomGamma(double A, double B, TVec& Results) {
    if (!(A > 0) || !(B > 0)) ERaise("RandomGamma: A<=0 or B<=0 ");
    CheckReal(Results, "RandomGamma : Results.Complex=true");
    GammaVariates(A, B, Results, nullptr);
}

void RandomBeta(double A, double B, TVec& Results) {
    if (!(A > 0) || !(B > 0)) ERaise("RandomBeta: (A<=0) or (B<=)");
    CheckReal(Results, "RandomBeta: Results.Complex=true");
    detail::Guarded("RandomBeta : ", [&] {
        const int n = Results.Length();
        TVecTemp g1, g2, ln1, ln2;
        g1->Size(n, false);
        g2->Size(n, false);
        ln1->Size(A < 1 ? n : 0, false);
        ln2->Size(B < 1 ? n : 0, false);
        GammaVariates(A, 1, *g1, A < 1 ? &*ln1 : nullptr);
        GammaVariates(B, 1, *g2, B < 1 ? &*ln2 : nullptr);
        double* r = Results.Values();
        const double* a = g1->Values();
        const double* b = g2->Values();
        const TVec& lnA = *ln1;
        const TVec& lnB = *ln2;
        auto ratio = [&](std::size_t first, std::size_t last) noexcept {
            // Near 1 the ratio is taken as 1 − G2/(G1 + G2): the small quotient carries its own
            // rounding far below the spacing of the doubles under 1, so the result is rounded
            // once (G1/(G1 + G2) rounds the sum and then the quotient, which near 1 moves values
            // from 1 − 2^-53 onto 1 − 2^-52 and 1). Shapes near the top of the range can take the
            // sum past it. Both forms are selected rather than branched on, so the loop runs in
            // vector registers; the elements with a gamma below the normal range are redone below.
            double* __restrict rr = r;
            const double* __restrict aa = a;
            const double* __restrict bb = b;
#pragma omp simd
            for (std::size_t i = first; i < last; ++i) {
                const double sum = aa[i] + bb[i];
                const bool nearOne = aa[i] > bb[i];
                const double small = nearOne ? bb[i] : aa[i];
                const double large = nearOne ? aa[i] : bb[i];
                const double quotient = sum <= DBL_MAX ? small / sum : 1 / (1 + large / small);
                rr[i] = nearOne ? 1 - quotient : quotient;
            }
            for (int i = static_cast<int>(first); i < static_cast<int>(last); ++i) {
                if (a[i] >= DBL_MIN && b[i] >= DBL_MIN) continue;
                // A gamma below the normal range (tiny shapes: both may be 0, and 0/0 is NaN):
                // G1/(G1 + G2) = 1/(1 + exp(-d)) with d = ln G1 - ln G2 from the logarithms.
                const double s1 = ScaledLn(A, a[i], lnA, i), s2 = ScaledLn(B, b[i], lnB, i);
                double d = s1 / A - s2 / B;
                if (std::isnan(d) && !std::isnan(s1) && !std::isnan(s2)) {
                    // Both logarithms beyond the double range (both shapes below about 2e-307):
                    // the ratio is 0 or 1, by the sign of d·B = s1·(B/A) - s2.
                    const double sign = s1 * (B / A) - s2;
                    d = sign > 0 ? INF : (sign < 0 ? -INF : 0);
                }
                // 1/(1 + e^-d) as 1 − e^-d/(1 + e^-d) for d ≥ 0, rounded once as above.
                const double t = std::exp(-std::fabs(d));
                const double quotient = t / (1 + t);
                r[i] = d >= 0 ? 1 - quotient : quotient;
            }
        };
        detail::ForPieces(static_cast<std::size_t>(n), 1, ElementWeight, 1, ratio);
    });
}

void RandomChiSquare(int Nu, TVec& Results) {
    CheckReal(Results, "RandomChiSquare : Results.Complex=true");
    detail::Guarded("RandomChiSquare : ", [&] {
        Results.SetZero();
        RandomGamma(Nu / 2.0, 2, Results);
    });
}

void RandomF(int ANu1, int ANu2, TVec& Results) {
    if (ANu1 <= 0 || ANu2 <= 0) ERaise("RandomF:(ANu1<=0) or (ANu2<=0)");
    CheckReal(Results, "RandomF : Results.Complex=true");
    detail::Guarded("RandomF : ", [&] {
        TVecTemp c1, c2;
        c1->Size(Results.Length(), false);
        c2->Size(Results.Length(), false);
        RandomChiSquare(ANu1, *c1);
        c1->Scale(1.0 / ANu1);
        RandomChiSquare(ANu2, *c2);
        c2->Scale(1.0 / ANu2);
        Results.DivideVec(*c1, *c2);
    });
}

void RandomBinom(int N, double p, TVec& Results) {
    if (!(p >= 0 && p <= 1)) ERaise("RandomBinom: (p < 0) or ( p > 1)");
    if (N < 0) ERaise("RandomBinom: N < 0");
    CheckReal(Results, "RandomBinom: Results.Complex=true");
    detail::Guarded("RandomBinom : ", [&] {
        const int n = Results.Length();
        TVec u;
        u.Size(n, false);
        u.ResetRand();
        Results.SetZero();
        double* r = Results.Values();
        if (N > CountingLimit) {
            // One uniform per element through the distribution function: N passes would take
            // time in proportion to N.
            u.RandUniform(ULow, UHigh);
            const double* uu = u.Values();
            ShareCostly(n, QuantileWeight, [&](std::size_t first, std::size_t last) noexcept {
                for (std::size_t i = first; i < last; ++i) r[i] = BinomQuantile(uu[i], N, p);
            });
            return;
        }
        // Counts up to CountingLimit fit 16 bits: a quarter of the memory traffic of counting in
        // the doubles of Results on every pass.
        std::vector<std::uint16_t> count(static_cast<std::size_t>(n), 0);
        std::uint16_t* c = count.data();
        for (int trial = 0; trial < N; ++trial) {
            u.RandUniform(ULow, UHigh);
            const double* uu = u.Values();
            detail::ForPieces(static_cast<std::size_t>(n), 1, 1, 64, [&](std::size_t first, std::size_t last) noexcept {
                for (std::size_t i = first; i < last; ++i)
                    c[i] = static_cast<std::uint16_t>(c[i] + (uu[i] < p ? 1 : 0));
            });
        }
        for (int i = 0; i < n; ++i) r[i] = c[i];
    });
}

void RandomPoisson(double lambda, TVec& Results) {
    if (!(lambda > 0)) ERaise("RandomPoisson: lambda <= 0");
    CheckReal(Results, "RandomPoisson : Results.Complex=true");
    detail::Guarded("RandomPoisson : ", [&] {
        const int n = Results.Length();
        TVecTemp u;
        u->Size(n, false);
        u->ResetRand();
        Results.SetZero();
        double* r = Results.Values();
        if (lambda > CountingLimit) {
            // A pass per arrival would take time in proportion to lambda (forever for +INF).
            u->RandUniform(ULow, UHigh);
            const double* uu = u->Values();
            ShareCostly(n, QuantileWeight, [&](std::size_t first, std::size_t last) noexcept {
                for (std::size_t i = first; i < last; ++i) r[i] = PoissonCDFInv(uu[i], lambda);
            });
            return;
        }
        TVecTemp s;
        s->Size(n, false);
        s->SetZero();
        double* t = s->Values();
        std::vector<int> pending = AllPending(n);
        // The count of an element exceeds lambda + 60·sqrt(lambda) + 60 with probability below
        // 1e-300; the bound only guarantees termination.
        const int maxPasses = static_cast<int>(lambda + 60 * std::sqrt(lambda) + 60);
        TPassScratch scratch(n, 1);
        auto chunk = [&](std::size_t tk, int* p, std::size_t first, std::size_t kept) noexcept {
            TVec& lnu = scratch.Buffer(tk, 0);
            const int len = lnu.Length();
            Gather(u->Values(), p, first, lnu);
            lnu.Ln();
            const double* l = lnu.Values();
            for (int k = 0; k < len; ++k) {
                const int i = p[first + static_cast<std::size_t>(k)];
                t[i] -= l[k];
                if (t[i] < lambda) {
                    r[i] += 1;
                    p[kept++] = i;
                }
            }
            return kept;
        };
        for (int pass = 0; pass < maxPasses && !pending.empty(); ++pass) {
            u->RandUniform(ULow, UHigh);
            Pass(pending, scratch, chunk);
        }
    });
}

void RandomGeometric(double p, TVec& Results) {
    if (!(p >= 0 && p < 1)) ERaise("RandomGeometric: (p < 0 ) or (p >= 1)");
    CheckReal(Results, "RandomGeometric : Results.Complex=true");
    detail::Guarded("RandomGeometric : ", [&] {
        FreshUniform(Results);
        if (p == 0) {
            // Success never comes: the count of failures is infinite (ln U / ln 1 would be -INF).
            Results.SetVal(INF);
            return;
        }
        Results.Ln();
        // log1p keeps ln(1 - p) exact for small p, where 1 - p rounds to 1.
        Results.Scale(1 / std::log1p(-p));
        Results.Trunc();
    });
}

void RandomNegBinom(int R, double p, TVec& Results) {
    if (!(p >= 0 && p < 1) || R < 1) ERaise("RandomNegBinom: (p < 0 ) or (p >= 1)");
    CheckReal(Results, "RandomNegBinom : Results.Complex=true");
    detail::Guarded("RandomNegBinom : ", [&] {
        if (R == 1) {
            RandomGeometric(p, Results);
            return;
        }
        if (Results.Length() == 0) return;
        if (R > CountingLimit) {
            // A stream of R geometric variates per element would take time and memory in
            // proportion to R: invert the distribution function, one uniform per element.
            TVecTemp u;
            u->Size(Results.Length(), false);
            FreshUniform(*u);
            double* r = Results.Values();
            const double* uu = u->Values();
            ShareCostly(Results.Length(), QuantileWeight,
                              [&](std::size_t first, std::size_t last) noexcept {
                                  for (std::size_t i = first; i < last; ++i)
                                      r[i] = p == 0 ? INF : NegBinomCDFInv(uu[i], R, p);
                              });
            return;
        }
        TVecTemp g;
        g->Size(R, false);
        double* r = Results.Values();
        for (int i = 0; i < Results.Length(); ++i) {
            RandomGeometric(p, *g);
            r[i] = g->Sum();
        }
    });
}

void RandomHypGeometric(int M, int K, int N, TVec& Results) {
    detail::Guarded("RandomHypGeometric : ", [&] {
        Results.SetZero();
        if (static_cast<long long>(N) > static_cast<long long>(M) + K) ERaise("RandomHypGeometric: N > M + K");
        CheckReal(Results, "RandomHypGeometric : Results.Complex=true");
        TVecTemp u;
        u->Size(Results.Length(), false);
        FreshUniform(*u);
        HypGeometricCDFInv(*u, M, K, N, Results);
    });
}

void RandomRayleigh(double b, TVec& Results) {
    CheckReal(Results, "RandomRayleigh : Results.Complex=true");
    detail::Guarded("RandomRayleigh : ", [&] {
        TVecTemp x, y;
        x->Size(Results.Length(), false);
        y->Size(Results.Length(), false);
        RandomNormal(0, b, *x);
        RandomNormal(0, b, *y);
        double* r = Results.Values();
        const double* xx = x->Values();
        const double* yy = y->Values();
        detail::ForPieces(static_cast<std::size_t>(Results.Length()), 1, ElementWeight, 1,
                          [&](std::size_t first, std::size_t last) noexcept {
                              double* __restrict rr = r;
                              const double* __restrict xv = xx;
                              const double* __restrict yv = yy;
#pragma omp simd
                              for (std::size_t i = first; i < last; ++i)
                                  rr[i] = std::sqrt(xv[i] * xv[i] + yv[i] * yv[i]);
                              // A large b takes the squares past the range; the modulus itself
                              // is finite. Rare, so redone after the vector loop.
                              for (std::size_t i = first; i < last; ++i)
                                  if (std::isinf(r[i]) && std::isfinite(xx[i]) && std::isfinite(yy[i]))
                                      r[i] = std::hypot(xx[i], yy[i]);
                          });
    });
}

void RandomStudent(int v, TVec& Results) {
    if (v <= 0) ERaise("RandomStudent: v <= 0");
    CheckReal(Results, "RandomStudent : Results.Complex=true");
    detail::Guarded("RandomStudent : ", [&] {
        const int n = Results.Length();
        TVecTemp t1;
        t1->Size(n, false);
        t1->ResetRand();
        double* r = Results.Values();
        if (v == 1) {
            // Cauchy: the ratio of two independent standard normals.
            t1->RandGauss();
            Results.Copy(*t1);
            t1->RandGauss();
            Results.DivideVec(*t1);
            return;
        }
        double scale;
        if (v == 2) {
            t1->RandUniform();
            scale = std::sqrt(2.0);
        } else {
            RandomBeta(v / 2.0, v / 2.0, *t1);
            scale = std::sqrt(static_cast<double>(v));
        }
        // T = (B - 1/2)·sqrt(v) / sqrt(B(1 - B)) for B ~ Beta(v/2, v/2) (uniform for v = 2).
        const double* t = t1->Values();
        detail::ForPieces(static_cast<std::size_t>(n), 1, ElementWeight, 1,
                          [&](std::size_t first, std::size_t last) noexcept {
                              for (std::size_t i = first; i < last; ++i)
                                  r[i] = (t[i] - 0.5) * scale / std::sqrt(t[i] - t[i] * t[i]);
                          });
    });
}

void RandomUniformD(int N, TVec& Results) {
    if (N < 0) ERaise("RandomUniformD: N < 0");
    CheckReal(Results, "RandomUniformD : Results.Complex=true");
    detail::Guarded("RandomUniformD : ", [&] {
        FreshUniform(Results);
        double* r = Results.Values();
        for (int i = 0; i < Results.Length(); ++i) r[i] = std::ceil(N * r[i]);
    });
}

void RandomWeibull(double a, double b, TVec& Results) {
    if (!(a > 0) || !(b > 0)) ERaise("RandomWeibull: (a<=0) or (b<=0)");
    CheckReal(Results, "RandomWeibull : Results.Complex=true");
    detail::Guarded("RandomWeibull : ", [&] {
        if (a == 1) {
            FreshUniform(Results);
            Results.Ln();
            Results.Sign();
            Results.Power(1 / b);
            return;
        }
        TVecTemp u;
        u->Size(Results.Length(), false);
        FreshUniform(*u);
        WeibullCDFInv(*u, a, b, Results);
    });
}

}  // namespace Tesmora

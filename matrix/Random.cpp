// Random streams of the vectors: uniform and Gaussian fills with per-vector state.
//
// Method: each vector carries two independent streams (xoshiro256++ for uniforms, a 256-layer
// ziggurat over its own xoshiro256++ for normals; see detail/Rng.h for the generators and their
// references). A stream is (re)seeded on first use, when a fill asks for other bounds or
// parameters than the stream's, and after ResetRand or a return to the pool:
//   seed := R(2147418111) + 65536, then c := R(100) + 100 and c + Length values are discarded,
//   R(N) being the process-wide host generator. The uniform stream jumps over them (a jump
//   polynomial, detail/Rng.h), so a reseeding fill costs no more than a continuing one; the
//   Gaussian stream draws them into the vector and overwrites them.
// Successive fills otherwise continue the stream, so two fills of one vector never repeat.
// Uniform fills from 2^17 doubles are shared among the worker threads: each piece starts from
// the stream's state jumped to its first index, so the values are the single-threaded ones.
//
// Accuracy: uniforms are Low + (High - Low)·u with u a multiple of 2^-53 in [0, 1); rounding
// can make a value equal High (the interval's end points are not part of the contract). When
// High - Low overflows, Low·(1 - u) + High·u is used instead so the values stay finite.
// Normals are exact to the resolution of 52-bit abscissas, including the tail.
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>

#include <tesmora/Pellaro.h>
#include "detail/Parallel.h"
#include "detail/Rng.h"

namespace Tesmora {

namespace detail {

// ================================================================== ziggurat

namespace {

TZigguratTables BuildZigguratTables() noexcept {
    // Marsaglia and Tsang's construction: layer edges x_i descend from the tail start R so that
    // every layer (the base strip with its tail included) has area V.
    TZigguratTables t{};
    constexpr double m = 0x1.0p52;
    constexpr double r = TZigguratTables::R;
    const double q = TZigguratTables::V / std::exp(-0.5 * r * r);
    t.K[0] = static_cast<std::uint64_t>(r / q * m);
    t.K[1] = 0;
    t.W[0] = q / m;
    t.W[255] = r / m;
    t.F[0] = 1.0;
    t.F[255] = std::exp(-0.5 * r * r);
    double upper = r;
    for (int i = 254; i >= 1; --i) {
        const double x = std::sqrt(-2.0 * std::log(TZigguratTables::V / upper + std::exp(-0.5 * upper * upper)));
        t.K[i + 1] = static_cast<std::uint64_t>(x / upper * m);
        upper = x;
        t.F[i] = std::exp(-0.5 * x * x);
        t.W[i] = x / m;
    }
    return t;
}

}  // namespace

const TZigguratTables& ZigguratTables() noexcept {
    static const TZigguratTables tables = BuildZigguratTables();
    return tables;
}

double ZigguratSlow(TXoshiro256& G, const TZigguratTables& T, std::uint64_t Layer, double X, bool Negative) noexcept {
    // Each pass accepts with probability above 0.98 (tail: about 0.9), so the bound is never met by
    // a working generator; it only guarantees termination.
    constexpr int maxPasses = 1000;
    for (int pass = 0; pass < maxPasses; ++pass) {
        if (Layer == 0) {
            // Tail beyond R: x = R + e1/R with e1, e2 exponential, accepted when 2·e2 > e1²/R².
            double x;
            double y;
            int tries = 0;
            do {
                x = -std::log1p(-G.NextUnit()) / TZigguratTables::R;
                y = -std::log1p(-G.NextUnit());
            } while (y + y < x * x && ++tries < maxPasses);
            const double tail = TZigguratTables::R + x;
            return Negative ? -tail : tail;
        }
        if (T.F[Layer] + G.NextUnit() * (T.F[Layer - 1] - T.F[Layer]) < std::exp(-0.5 * X * X)) return Negative ? -X : X;
        // Rejected in the wedge: draw afresh.
        const std::uint64_t r = G.Next();
        Layer = r & 0xFF;
        Negative = ((r >> 8) & 1) != 0;
        const std::uint64_t magnitude = r >> 12;
        X = static_cast<double>(magnitude) * T.W[Layer];
        if (magnitude < T.K[Layer]) return Negative ? -X : X;
    }
    return Negative ? -X : X;
}

// ================================================================== jumps

namespace {

using TPoly = std::array<std::uint64_t, 4>;  // coefficients of x^0 ... x^255

bool Bit(const TPoly& A, int J) noexcept { return ((A[static_cast<std::size_t>(J >> 6)] >> (J & 63)) & 1) != 0; }

// The characteristic polynomial of the transition without its leading x^256, from the
// recurrence that Berlekamp-Massey finds for bit 0 of S[0] over 512 steps. The polynomial is
// primitive, so every nonzero state's sequence has this one, of degree 256, as its minimum (the
// jump tests against plain stepping hold it).
TPoly FindCharPoly() noexcept {
    constexpr int n = 512;
    std::array<std::uint8_t, n> s{};
    TXoshiro256 g;
    g.Seed(1);
    for (int i = 0; i < n; ++i) {
        s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(g.S[0] & 1);
        g.Next();
    }
    // Connection polynomial C(x) = 1 + c1 x + ... + cL x^L: s[i] = c1 s[i-1] + ... + cL s[i-L].
    std::array<std::uint8_t, n + 1> c{}, b{}, saved{};
    c[0] = b[0] = 1;
    int length = 0;
    int shift = 1;
    for (int i = 0; i < n; ++i) {
        std::uint8_t d = s[static_cast<std::size_t>(i)];
        for (int j = 1; j <= length; ++j) d ^= c[static_cast<std::size_t>(j)] & s[static_cast<std::size_t>(i - j)];
        if (d == 0) {
            ++shift;
            continue;
        }
        saved = c;
        for (int j = 0; j + shift <= n; ++j) c[static_cast<std::size_t>(j + shift)] ^= b[static_cast<std::size_t>(j)];
        if (2 * length <= i) {
            length = i + 1 - length;
            b = saved;
            shift = 1;
        } else {
            ++shift;
        }
    }
    // P(x) = x^256 C(1/x): the coefficient of x^(256 - j) is c_j.
    TPoly low{};
    for (int j = 1; j <= length; ++j)
        if (c[static_cast<std::size_t>(j)] != 0) low[static_cast<std::size_t>((256 - j) >> 6)] |= std::uint64_t{1} << ((256 - j) & 63);
    return low;
}

const TPoly& CharPoly() noexcept {
    static const TPoly low = FindCharPoly();
    return low;
}

// A·x mod P.
void TimesX(TPoly& A, const TPoly& PLow) noexcept {
    const bool carry = (A[3] >> 63) != 0;
    A[3] = (A[3] << 1) | (A[2] >> 63);
    A[2] = (A[2] << 1) | (A[1] >> 63);
    A[1] = (A[1] << 1) | (A[0] >> 63);
    A[0] <<= 1;
    if (carry)
        for (std::size_t w = 0; w < 4; ++w) A[w] ^= PLow[w];
}

// A·B mod P by Horner's rule over the coefficients of A.
TPoly MulMod(const TPoly& A, const TPoly& B, const TPoly& PLow) noexcept {
    TPoly r{};
    for (int j = 255; j >= 0; --j) {
        TimesX(r, PLow);
        if (Bit(A, j))
            for (std::size_t w = 0; w < 4; ++w) r[w] ^= B[w];
    }
    return r;
}

}  // namespace

TJump::TJump(std::uint64_t Steps) noexcept {
    const TPoly& low = CharPoly();
    TPoly r{1, 0, 0, 0};
    for (int bit = 63; bit >= 0; --bit) {
        r = MulMod(r, r, low);
        if (((Steps >> bit) & 1) != 0) TimesX(r, low);
    }
    for (std::size_t w = 0; w < 4; ++w) FPoly[w] = r[w];
}

void TJump::Apply(TXoshiro256& G) const noexcept {
    TXoshiro256 step = G;
    TXoshiro256 sum;
    for (int j = 0; j < 256; ++j) {
        if (((FPoly[static_cast<std::size_t>(j >> 6)] >> (j & 63)) & 1) != 0)
            for (int w = 0; w < 4; ++w) sum.S[w] ^= step.S[w];
        step.Next();
    }
    G = sum;
}

void TXoshiro256::Advance(std::uint64_t Steps) noexcept {
    // Short distances are cheaper stepped than jumped.
    if (Steps <= 4096) {
        for (std::uint64_t i = 0; i < Steps; ++i) Next();
        return;
    }
    TJump(Steps).Apply(*this);
}

// ================================================================== block fills

namespace {

void FillUniformRange(TXoshiro256& G, double* Dst, std::size_t N, double Low, double High) noexcept {
    const double width = High - Low;
    if (std::isfinite(width) || !std::isfinite(Low) || !std::isfinite(High)) {
        for (std::size_t i = 0; i < N; ++i) Dst[i] = Low + width * G.NextUnit();
    } else {
        // Finite bounds whose distance overflows.
        for (std::size_t i = 0; i < N; ++i) {
            const double u = G.NextUnit();
            Dst[i] = Low * (1.0 - u) + High * u;
        }
    }
}

}  // namespace

void FillUniform(TXoshiro256& G, double* Dst, std::size_t N, double Low, double High) noexcept {
    // Every value takes exactly one step of the generator, so value i is the i-th of the stream
    // wherever it is computed: long fills are cut in pieces whose start states one jump gives,
    // and the bits are those of the single-threaded loop for every thread count.
    const std::size_t threads = WorkerLimit();
    if (N < ParallelMinDoubles || threads <= 1) {
        FillUniformRange(G, Dst, N, Low, High);
        return;
    }
    constexpr std::size_t maxPieces = 256;
    std::size_t pieces = 4 * threads;
    if (pieces > maxPieces) pieces = maxPieces;
    const std::size_t length = (N + pieces - 1) / pieces;
    pieces = (N + length - 1) / length;
    std::array<TXoshiro256, maxPieces> starts;
    starts[0] = G;
    const TJump jump(length);
    for (std::size_t t = 1; t < pieces; ++t) {
        starts[t] = starts[t - 1];
        jump.Apply(starts[t]);
    }
    auto task = [&](std::size_t t) noexcept {
        const std::size_t begin = t * length;
        const std::size_t end = begin + length < N ? begin + length : N;
        FillUniformRange(starts[t], Dst + begin, end - begin, Low, High);
    };
    RunTasks(pieces, task);
    G = starts[pieces - 1];  // the last piece's generator ran to the end of the fill
}

void FillGauss(TXoshiro256& G, double* Dst, std::size_t N, double Mean, double StdDev) noexcept {
    // The generator works on a local copy: the rare out-of-line slow path takes its address, and a
    // state kept in memory costs a store-to-load stall on every draw.
    const TZigguratTables& t = ZigguratTables();
    TXoshiro256 g = G;
    for (std::size_t i = 0; i < N; ++i) {
        const std::uint64_t r = g.Next();
        const std::uint64_t layer = r & 0xFF;
        const std::uint64_t magnitude = r >> 12;
        const double x = static_cast<double>(static_cast<std::int64_t>(magnitude)) * t.W[layer];
        const std::uint64_t signBit = (r & 0x100) << 55;
        double z;
        if (magnitude < t.K[layer]) [[likely]] {
            z = std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ signBit);
        } else {
            TXoshiro256 slow = g;
            z = ZigguratSlow(slow, t, layer, x, signBit != 0);
            g = slow;
        }
        Dst[i] = Mean + StdDev * z;
    }
    G = g;
}

// ================================================================== host generator

namespace {

std::uint64_t ClockSeed() noexcept {
    const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return wall ^ (mono << 32 | mono >> 32);
}

// SplitMix64's counter; fetch_add hands every caller its own step without a lock.
std::atomic<std::uint64_t>& HostState() noexcept {
    static std::atomic<std::uint64_t> state{ClockSeed()};
    return state;
}

// Seeded from the clock when the library is loaded, as the start-up sequence does.
[[maybe_unused]] const bool HostSeededAtLoad = (HostState(), true);

}  // namespace

std::uint32_t HostRandom(std::uint32_t N) noexcept {
    constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15ULL;
    std::uint64_t state = HostState().fetch_add(gamma, std::memory_order_relaxed);
    const std::uint64_t z = SplitMix64(state);  // advances the copy by the same gamma
    // Multiply-high maps the 64-bit value onto [0, N); the bias is below N / 2^64.
    __extension__ using TUint128 = unsigned __int128;
    return static_cast<std::uint32_t>((static_cast<TUint128>(z) * N) >> 64);
}

}  // namespace detail

void RandSeed(std::uint64_t Seed) { detail::HostState().store(Seed, std::memory_order_relaxed); }

// ================================================================== TVec streams

namespace {

// Seeds G for a fresh stream and discards the warm-up of c + Length values (c from the host
// generator, 100 to 199): the uniform stream jumps over them, since each uniform value is one
// step of the generator; the Gaussian stream, whose values take one step or more, draws them
// as (c div L + 1) blocks of L elements and then c mod L elements, written into the vector and
// overwritten by the caller's fill.
template <class TFill>
void StartStream(detail::TXoshiro256& G, TVec& V, TFill Fill, bool OneStepPerValue) {
    const std::uint32_t seed = detail::HostRandom(2147418111u) + 65536u;
    G.Seed(seed);
    const std::uint32_t c = detail::HostRandom(100) + 100;
    const auto length = static_cast<std::uint32_t>(V.Length());
    const std::size_t kind = V.Complex() ? 2 : 1;
    if (OneStepPerValue) {
        G.Advance((static_cast<std::uint64_t>(c) + length) * kind);
        return;
    }
    const std::uint32_t blocks = c / length + 1;
    for (std::uint32_t b = 0; b < blocks; ++b) Fill(G, V.Values(), length * kind);
    Fill(G, V.Values(), (c % length) * kind);
}

// Fills V from stream S; Reseed starts a fresh stream first. TStream is the uniform or the
// Gaussian state; both keep a 256-bit generator state and an initialized flag.
template <class TStream, class TFill>
void FillFromStream(TVec& V, TStream& S, bool Reseed, TFill Fill, bool OneStepPerValue) {
    detail::TXoshiro256 g;
    if (Reseed) {
        StartStream(g, V, Fill, OneStepPerValue);
        S.Initialized = true;
    } else {
        g.Load(S.State);
    }
    Fill(g, V.Values(), static_cast<std::size_t>(V.DoubleCount()));
    g.Store(S.State);
}

auto UniformFill(double Low, double High) {
    return [Low, High](detail::TXoshiro256& G, double* Dst, std::size_t N) { detail::FillUniform(G, Dst, N, Low, High); };
}

auto GaussFill(double Mean, double StdDev) {
    return [Mean, StdDev](detail::TXoshiro256& G, double* Dst, std::size_t N) { detail::FillGauss(G, Dst, N, Mean, StdDev); };
}

}  // namespace

TVec& TVec::RandUniform(double Low, double High) {
    if (FLength == 0) return *this;
    const bool reseed = !FUniform.Initialized || FUniform.Low != Low || FUniform.High != High;
    FUniform.Low = Low;
    FUniform.High = High;
    FillFromStream(*this, FUniform, reseed, UniformFill(Low, High), true);
    return *this;
}

TVec& TVec::RandUniform() {
    if (FLength == 0) return *this;
    if (!FUniform.Initialized) return RandUniform(0.0, 1.0);
    FillFromStream(*this, FUniform, false, UniformFill(FUniform.Low, FUniform.High), true);
    return *this;
}

TVec& TVec::RandGauss(double AMean, double AStdDev) {
    if (FLength == 0) return *this;
    const bool reseed = !FGauss.Initialized || FGauss.Mean != AMean || FGauss.StdDev != AStdDev;
    FGauss.Mean = AMean;
    FGauss.StdDev = AStdDev;
    FillFromStream(*this, FGauss, reseed, GaussFill(AMean, AStdDev), false);
    return *this;
}

TVec& TVec::RandGauss() {
    if (FLength == 0) return *this;
    if (!FGauss.Initialized) return RandGauss(0.0, 1.0);
    FillFromStream(*this, FGauss, false, GaussFill(FGauss.Mean, FGauss.StdDev), false);
    return *this;
}

TVec& TVec::ResetRand() {
    FUniform.Initialized = false;
    FGauss.Initialized = false;
    return *this;
}

}  // namespace Tesmora

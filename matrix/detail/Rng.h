// Pseudo-random generators behind the vectors' random streams.
//
// Uniform: xoshiro256++ (Blackman and Vigna, "Scrambled linear pseudorandom number generators",
// ACM TOMS 47(4), 2021): 256 bits of state, period 2^256 - 1, passes BigCrush and PractRand.
// The state is filled from a 64-bit seed with SplitMix64 (Steele, Lea and Flood, OOPSLA 2014).
// The all-zero state, the generator's one fixed point, is replaced explicitly should SplitMix64
// ever produce it.
// A double in [0, 1) takes the top 53 bits of one output: every value is a multiple of 2^-53,
// so 0 can occur and 1 cannot.
//
// Normal: the ziggurat method of Marsaglia and Tsang ("The ziggurat method for generating
// random variables", J. Stat. Software 5(8), 2000) with 256 layers and 52-bit magnitudes taken
// from one 64-bit output (8 bits choose the layer, 1 bit the sign, 52 bits the abscissa). The
// fields do not overlap: a layer index taken from the same bits as the abscissa correlates the
// two (Doornik, "An improved ziggurat method to generate normal random samples", 2005).
// About 99 % of the draws take the fast path (one output, one multiply, one compare); the tail
// beyond r = 3.6541528853610088 uses Marsaglia's exponential rejection (1964), so the tail is
// exact rather than truncated.
//
// The host generator that supplies the streams' seeds is process-wide: SplitMix64 over one
// atomic counter, so concurrent draws never lock and never return the same value twice.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Tesmora::detail {

inline std::uint64_t SplitMix64(std::uint64_t& State) noexcept {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class TXoshiro256 {
public:
    std::uint64_t S[4] = {0, 0, 0, 0};

    void Seed(std::uint64_t Seed) noexcept {
        std::uint64_t sm = Seed;
        for (auto& word : S) word = SplitMix64(sm);
        if ((S[0] | S[1] | S[2] | S[3]) == 0) S[0] = 1;
    }
    void Load(const std::uint64_t (&State)[4]) noexcept {
        for (int i = 0; i < 4; ++i) S[i] = State[i];
    }
    void Store(std::uint64_t (&State)[4]) const noexcept {
        for (int i = 0; i < 4; ++i) State[i] = S[i];
    }

    std::uint64_t Next() noexcept {
        const std::uint64_t result = Rotl(S[0] + S[3], 23) + S[0];
        const std::uint64_t t = S[1] << 17;
        S[2] ^= S[0];
        S[3] ^= S[1];
        S[1] ^= S[2];
        S[0] ^= S[3];
        S[2] ^= t;
        S[3] = Rotl(S[3], 45);
        return result;
    }

    // Uniform double in [0, 1), a multiple of 2^-53.
    double NextUnit() noexcept { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    // The state after Steps calls of Next, in microseconds whatever Steps is (see TJump).
    void Advance(std::uint64_t Steps) noexcept;

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }
};

// A jump of a fixed number of steps through the generator's sequence.
//
// The state transition of xoshiro256 is linear over GF(2), and its characteristic polynomial P
// (degree 256) is primitive. Advancing by k steps is therefore applying the polynomial
// x^k mod P to the transition: Apply sums the states T^j(s) over the set coefficients j of that
// remainder, 256 plain steps with conditional XORs. P itself comes from Berlekamp-Massey on 512
// output bits once per process. Building a jump costs one square-and-multiply over the bits of
// k (about 20 microseconds for k near 2^64); applying it costs about one microsecond, so a long
// fill cut in pieces finds every piece's start state from one jump applied repeatedly.
class TJump {
public:
    explicit TJump(std::uint64_t Steps) noexcept;
    void Apply(TXoshiro256& G) const noexcept;

private:
    std::uint64_t FPoly[4] = {1, 0, 0, 0};  // x^Steps mod P, bit j = coefficient of x^j
};

// Tables of the 256-layer ziggurat; built once on first use.
struct TZigguratTables {
    static constexpr double R = 3.6541528853610088;  // start of the tail
    static constexpr double V = 4.92867323399e-3;    // area of every layer
    std::uint64_t K[256];  // acceptance limits of the fast path, in 52-bit units
    double W[256];         // abscissa per 52-bit unit
    double F[256];         // density exp(-x^2/2) at the layer edges
};
const TZigguratTables& ZigguratTables() noexcept;

// The rare branches (wedges and tail), kept out of line so the fast path stays small.
double ZigguratSlow(TXoshiro256& G, const TZigguratTables& T, std::uint64_t Layer, double X, bool Negative) noexcept;

inline double NextNormal(TXoshiro256& G, const TZigguratTables& T) noexcept {
    const std::uint64_t r = G.Next();
    const std::uint64_t layer = r & 0xFF;
    const std::uint64_t magnitude = r >> 12;  // 52 bits
    const double x = static_cast<double>(static_cast<std::int64_t>(magnitude)) * T.W[layer];
    // The sign goes in by flipping the sign bit: a branch on a random bit mispredicts half the time.
    const std::uint64_t signBit = (r & 0x100) << 55;
    if (magnitude < T.K[layer]) return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ signBit);
    return ZigguratSlow(G, T, layer, x, signBit != 0);
}

// Fills Dst[0..N) with Low + (High - Low)·u, u uniform in [0, 1).
void FillUniform(TXoshiro256& G, double* Dst, std::size_t N, double Low, double High) noexcept;
// Fills Dst[0..N) with Mean + StdDev·z, z standard normal.
void FillGauss(TXoshiro256& G, double* Dst, std::size_t N, double Mean, double StdDev) noexcept;

// The process-wide host generator: an integer in [0, N), N > 0. Thread-safe.
std::uint32_t HostRandom(std::uint32_t N) noexcept;

}  // namespace Tesmora::detail

// Sample formats of the binary vector and matrix files.
//
// Stored numbers are little-endian. Integer formats hold the value itself (no scaling). The
// mu-law and A-law codes are those of ITU-T G.711; they expand to the 16-bit linear scale
// (mu-law -32124..32124, A-law -32256..32256), and compression rounds and clips the linear
// value to 16 bits first. Every code expands to a value that compresses back to the same code,
// except the mu-law negative zero (0x7F), which comes back as positive zero (0xFF).
#include "detail/SampleFormat.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tesmora::detail {

namespace {

template <class T>
T ByteSwapped(T Value) noexcept {
    auto Bytes = std::bit_cast<std::array<unsigned char, sizeof(T)>>(Value);
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(Bytes[i], Bytes[sizeof(T) - 1 - i]);
    return std::bit_cast<T>(Bytes);
}

template <class T>
T LoadLE(const unsigned char* Src) noexcept {
    T Value;
    std::memcpy(&Value, Src, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) Value = ByteSwapped(Value);
    return Value;
}

template <class T>
void StoreLE(T Value, unsigned char* Dst) noexcept {
    if constexpr (std::endian::native == std::endian::big) Value = ByteSwapped(Value);
    std::memcpy(Dst, &Value, sizeof(T));
}

template <class T>
void DecodeAs(const unsigned char* Src, std::size_t Count, double* Dst) noexcept {
    for (std::size_t i = 0; i < Count; ++i) Dst[i] = static_cast<double>(LoadLE<T>(Src + i * sizeof(T)));
}

double RoundBySelector(double x, int Rounding) noexcept {
    switch (Rounding) {
        case 1: return std::trunc(x);
        case 2: return std::ceil(x);
        case 3: return std::floor(x);
        default: return std::round(x);
    }
}

// Rounds and saturates x into T's range; NaN gives 0.
template <class T>
T ToInteger(double x, int Rounding) noexcept {
    if (std::isnan(x)) return 0;
    const double r = RoundBySelector(x, Rounding);
    constexpr auto Lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr auto Hi = static_cast<double>(std::numeric_limits<T>::max());
    if (r <= Lo) return std::numeric_limits<T>::min();
    if (r >= Hi) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

template <class T>
void EncodeAs(const double* Src, std::size_t Count, int Rounding, unsigned char* Dst) noexcept {
    for (std::size_t i = 0; i < Count; ++i) StoreLE(ToInteger<T>(Src[i], Rounding), Dst + i * sizeof(T));
}

constexpr std::array<std::int16_t, 256> MakeMuLawTable() {
    std::array<std::int16_t, 256> Table{};
    for (int Code = 0; Code < 256; ++Code) {
        // Codes are stored inverted; segment in bits 4-6, step in bits 0-3, sign in bit 7.
        const int u = ~Code & 0xFF;
        int t = ((u & 0x0F) << 3) + 0x84;
        t <<= (u & 0x70) >> 4;
        Table[static_cast<std::size_t>(Code)] = static_cast<std::int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
    }
    return Table;
}

constexpr std::array<std::int16_t, 256> MakeALawTable() {
    std::array<std::int16_t, 256> Table{};
    for (int Code = 0; Code < 256; ++Code) {
        // Even bits are inverted on the line (xor 0x55); bit 7 set means positive.
        const int a = Code ^ 0x55;
        int t = (a & 0x0F) << 4;
        const int Segment = (a & 0x70) >> 4;
        if (Segment == 0)
            t += 8;
        else
            t = (t + 0x108) << (Segment - 1);
        Table[static_cast<std::size_t>(Code)] = static_cast<std::int16_t>((a & 0x80) ? t : -t);
    }
    return Table;
}

constexpr auto MuLawTable = MakeMuLawTable();
constexpr auto ALawTable = MakeALawTable();

std::int16_t ToLinear16(double x, int Rounding) noexcept { return ToInteger<std::int16_t>(x, Rounding); }

}  // namespace

std::size_t SampleBytes(TPrecision Precision) noexcept {
    switch (Precision) {
        case prDouble: return 8;
        case prSingle:
        case prInt32:
        case prUInt32: return 4;
        case prInt16:
        case prUInt16: return 2;
        case prInt8:
        case prUInt8:
        case prMuLaw:
        case prALaw: return 1;
    }
    return 0;
}

std::int16_t MuLawToLinear(std::uint8_t Code) noexcept { return MuLawTable[Code]; }
std::int16_t ALawToLinear(std::uint8_t Code) noexcept { return ALawTable[Code]; }

std::uint8_t LinearToMuLaw(std::int16_t Value) noexcept {
    constexpr int Bias = 0x84;
    constexpr int Clip = 32635;
    int Magnitude = Value;
    int Sign = 0;
    if (Magnitude < 0) {
        Magnitude = -Magnitude;
        Sign = 0x80;
    }
    if (Magnitude > Clip) Magnitude = Clip;
    Magnitude += Bias;
    int Segment = 0;
    while (Segment < 7 && Magnitude > (0x100 << Segment) - 1) ++Segment;
    const int Step = (Magnitude >> (Segment + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(Sign | (Segment << 4) | Step) & 0xFF);
}

std::uint8_t LinearToALaw(std::int16_t Value) noexcept {
    int Magnitude = Value >> 3;  // 13-bit scale
    int Mask = 0xD5;
    if (Magnitude < 0) {
        Mask = 0x55;
        Magnitude = -Magnitude - 1;
    }
    int Segment = 0;
    while (Segment < 8 && Magnitude > (0x20 << Segment) - 1) ++Segment;
    if (Segment >= 8) return static_cast<std::uint8_t>(0x7F ^ Mask);
    int Code = Segment << 4;
    Code |= Segment < 2 ? (Magnitude >> 1) & 0x0F : (Magnitude >> Segment) & 0x0F;
    return static_cast<std::uint8_t>(Code ^ Mask);
}

void DecodeSamples(TPrecision Precision, const unsigned char* Src, std::size_t Count, double* Dst) noexcept {
    switch (Precision) {
        case prDouble:
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(Dst, Src, Count * sizeof(double));
            else
                DecodeAs<double>(Src, Count, Dst);
            break;
        case prSingle: DecodeAs<float>(Src, Count, Dst); break;
        case prInt32: DecodeAs<std::int32_t>(Src, Count, Dst); break;
        case prUInt32: DecodeAs<std::uint32_t>(Src, Count, Dst); break;
        case prInt16: DecodeAs<std::int16_t>(Src, Count, Dst); break;
        case prUInt16: DecodeAs<std::uint16_t>(Src, Count, Dst); break;
        case prInt8: DecodeAs<std::int8_t>(Src, Count, Dst); break;
        case prUInt8: DecodeAs<std::uint8_t>(Src, Count, Dst); break;
        case prMuLaw:
            for (std::size_t i = 0; i < Count; ++i) Dst[i] = MuLawTable[Src[i]];
            break;
        case prALaw:
            for (std::size_t i = 0; i < Count; ++i) Dst[i] = ALawTable[Src[i]];
            break;
    }
}

void EncodeSamples(TPrecision Precision, int Rounding, const double* Src, std::size_t Count, unsigned char* Dst) noexcept {
    switch (Precision) {
        case prDouble:
            for (std::size_t i = 0; i < Count; ++i) StoreLE(Src[i], Dst + i * sizeof(double));
            break;
        case prSingle:
            for (std::size_t i = 0; i < Count; ++i) StoreLE(static_cast<float>(Src[i]), Dst + i * sizeof(float));
            break;
        case prInt32: EncodeAs<std::int32_t>(Src, Count, Rounding, Dst); break;
        case prUInt32: EncodeAs<std::uint32_t>(Src, Count, Rounding, Dst); break;
        case prInt16: EncodeAs<std::int16_t>(Src, Count, Rounding, Dst); break;
        case prUInt16: EncodeAs<std::uint16_t>(Src, Count, Rounding, Dst); break;
        case prInt8: EncodeAs<std::int8_t>(Src, Count, Rounding, Dst); break;
        case prUInt8: EncodeAs<std::uint8_t>(Src, Count, Rounding, Dst); break;
        case prMuLaw:
            for (std::size_t i = 0; i < Count; ++i) Dst[i] = LinearToMuLaw(ToLinear16(Src[i], Rounding));
            break;
        case prALaw:
            for (std::size_t i = 0; i < Count; ++i) Dst[i] = LinearToALaw(ToLinear16(Src[i], Rounding));
            break;
    }
}

float LoadSingle(const unsigned char* Src) noexcept { return LoadLE<float>(Src); }
void StoreSingle(float Value, unsigned char* Dst) noexcept { StoreLE(Value, Dst); }

}  // namespace Tesmora::detail

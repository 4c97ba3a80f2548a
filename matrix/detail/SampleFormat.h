// Sample formats of the binary vector and matrix files: sizes, and conversion of stored numbers
// to and from doubles (little-endian on disk whatever the host's byte order).
#pragma once

#include <cstddef>
#include <cstdint>

#include <tesmora/Pellaro.h>

namespace Tesmora::detail {

// True for the ten codes a file may name.
constexpr bool ValidPrecision(long long Code) noexcept { return Code >= prDouble && Code <= prALaw; }

// Bytes of one stored number.
std::size_t SampleBytes(TPrecision Precision) noexcept;

// Count stored numbers at Src to doubles at Dst. Integers convert exactly, mu-law and A-law
// codes expand to the 16-bit linear scale of G.711.
void DecodeSamples(TPrecision Precision, const unsigned char* Src, std::size_t Count, double* Dst) noexcept;

// Count doubles to stored numbers. Integer formats (and the linear value fed to the mu-law and
// A-law compressors) are rounded by Rounding: 0 to nearest with halves away from zero, 1 toward
// zero, 2 toward +Inf, 3 toward -Inf; values beyond the format's range saturate and NaN becomes 0.
void EncodeSamples(TPrecision Precision, int Rounding, const double* Src, std::size_t Count, unsigned char* Dst) noexcept;

// G.711 companding on the 16-bit linear scale.
std::int16_t MuLawToLinear(std::uint8_t Code) noexcept;
std::int16_t ALawToLinear(std::uint8_t Code) noexcept;
std::uint8_t LinearToMuLaw(std::int16_t Value) noexcept;
std::uint8_t LinearToALaw(std::int16_t Value) noexcept;

// Little-endian singles of the file headers.
float LoadSingle(const unsigned char* Src) noexcept;
void StoreSingle(float Value, unsigned char* Dst) noexcept;

}  // namespace Tesmora::detail

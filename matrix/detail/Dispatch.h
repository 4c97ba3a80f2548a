// Which instruction-set variant of the hand-vectorized code runs: one choice for the whole
// toolkit, shared by the core's vector kernels (detail/Kernels) and the statistics library's
// blocked loops (statistics/detail/Simd.h).
//
// On x86-64 with GCC such code is compiled more than once: for the build's own target (Base),
// for AVX2 with fused multiply-add, and for AVX-512. The choice starts as the widest variant the
// processor supports, or as TESMORA_SIMD names it (base, avx2 or avx512; read once, while the
// library loads; never above what the processor supports; any other value is ignored). A program
// or a test changes it with SelectSimd, so every variant the machine can run can be checked
// on it. Elsewhere (other processors or compilers) there is only Base.
#pragma once

#include <atomic>

#include <tesmora/TesmoraExport.h>

namespace Tesmora::detail {

// The variants, ordered by width. Base is zero: what a call sees before the choice is made.
enum class TSimd { Base, Avx2, Avx512 };

// The one piece of the selector the other libraries reach (through ActiveSimd), so it is
// exported; the functions serve Pellaro itself and the tests, which link the objects.
TESMORA_EXPORT_BEGIN
// The active choice; read by every dispatching call (relaxed: a change takes effect at the
// next call, and each call runs one variant throughout).
extern std::atomic<TSimd> SimdChoice;
TESMORA_EXPORT_END
// The widest variant this processor supports (Base off x86-64 or with other compilers).
TSimd BestSimd() noexcept;
// Makes every dispatching call use simd (at most BestSimd()) and returns the previous choice.
TSimd SelectSimd(TSimd simd) noexcept;
// What a value of TESMORA_SIMD selects: the named variant (at most BestSimd()), or BestSimd()
// for a null pointer and any other text.
TSimd SimdFromName(const char* name) noexcept;
// True when the build's own target (the Base variant) has hardware fused multiply-add, as a
// -march=native build on a recent processor does; then Base and the wider variants may give
// the same bits. For the tests, which link the objects: not exported.
bool BaseHasFma() noexcept;

inline TSimd ActiveSimd() noexcept { return SimdChoice.load(std::memory_order_relaxed); }

}  // namespace Tesmora::detail

// Defined where there is more than the Base variant.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESMORA_SIMD_DISPATCH 1
#endif

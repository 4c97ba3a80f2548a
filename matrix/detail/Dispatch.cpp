#include "Dispatch.h"

#include <cstdlib>
#include <cstring>

namespace Tesmora::detail {

namespace {

TSimd DetectSimd() noexcept {
#ifdef TESMORA_SIMD_DISPATCH
    // The levels cover what every variant is built for: the kernels' AVX2 + FMA and AVX-512
    // F/DQ/VL, and the statistics loops' x86-64-v3 and x86-64-v4.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v4")) return TSimd::Avx512;
    if (__builtin_cpu_supports("x86-64-v3")) return TSimd::Avx2;
#endif
    return TSimd::Base;
}

}  // namespace

TSimd BestSimd() noexcept {
    static const TSimd best = DetectSimd();
    return best;
}

TSimd SimdFromName(const char* name) noexcept {
    // "avx512", an unknown name and no name all ask for the widest.
    TSimd wanted = TSimd::Avx512;
    if (name == nullptr)
        ;
    else if (std::strcmp(name, "base") == 0)
        wanted = TSimd::Base;
    else if (std::strcmp(name, "avx2") == 0)
        wanted = TSimd::Avx2;
    return wanted < BestSimd() ? wanted : BestSimd();
}

// Dynamically initialised while the library loads, before any program code runs; a call from
// another initialiser that comes first sees Base, which every processor runs.
std::atomic<TSimd> SimdChoice{SimdFromName(std::getenv("TESMORA_SIMD"))};

TSimd SelectSimd(TSimd simd) noexcept {
    if (simd > BestSimd()) simd = BestSimd();
    return SimdChoice.exchange(simd);
}

bool BaseHasFma() noexcept {
#ifdef __FP_FAST_FMA
    return true;
#else
    return false;
#endif
}

}  // namespace Tesmora::detail

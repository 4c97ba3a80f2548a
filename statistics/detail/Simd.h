// The hand-blocked loops of the statistics library (the covariance product, the principal
// components' QR factorisation and scores) are written once, as always-inline bodies over GCC's
// four-double vector type, and compiled twice: for the build's own target and, on x86-64, for
// AVX2 with fused multiply-add, the variant chosen once at run time. A portable build therefore
// runs 256-bit code on a processor that has it, as the core's vector kernels do.
#pragma once

namespace Tesmora::detail {

// Four doubles in one vector; element-wise arithmetic, a scalar operand broadcast.
using TVec4 = double __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESMORA_STAT_DISPATCH 1
inline bool HasAvx2Fma() noexcept {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
}
#endif

}  // namespace Tesmora::detail

// Defines name (with the parameter list params, called with the arguments args) that runs
// nameBody either as compiled for the build's target or as compiled for AVX2 with FMA.
#ifdef TESMORA_STAT_DISPATCH
#define TESMORA_STAT_VARIANTS(name, params, args)                               \
    void name##Base params { name##Body args; }                                 \
    __attribute__((target("avx2,fma"))) void name##Avx2 params { name##Body args; } \
    void name params {                                                          \
        if (::Tesmora::detail::HasAvx2Fma())                                    \
            name##Avx2 args;                                                    \
        else                                                                    \
            name##Base args;                                                    \
    }
#else
#define TESMORA_STAT_VARIANTS(name, params, args) \
    void name params { name##Body args; }
#endif

// Clones of one function for the processors that have hardware fused multiply-add and wider
// vectors, chosen by the loader (512-bit vectors take 8% off the 10^5 x 21 least-squares fit). The
// default clone calls the library's exact fma, so double-double products stay exact everywhere.
//
// The loader picks a clone by running its resolver while it relocates the library, before any
// sanitizer's runtime has started; an instrumented resolver then calls into that runtime and the
// program dies at load (ThreadSanitizer does). Sanitized builds therefore compile one plain
// version. The build defines TESMORA_SANITIZED when its flags hold -fsanitize=; the compilers'
// own markers cover builds that pass the option some other way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TESMORA_SANITIZED)
#define TESMORA_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
#define TESMORA_SANITIZER_BUILD 1
#endif
#endif

#if defined(__x86_64__) && !defined(TESMORA_SANITIZER_BUILD)
#define TESMORA_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define TESMORA_CLONES
#endif

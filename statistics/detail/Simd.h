// The instruction-set variants of the statistics library's hand-written loops, chosen by the
// toolkit's one selector (matrix/detail/Dispatch.h: the processor's best, TESMORA_SIMD, or
// SelectSimd), so every variant can be forced and checked, sanitized builds included.
//
// The hand-blocked loops (the covariance product, the principal components' QR factorisation and
// scores) are written once, as always-inline bodies over GCC's four-double vector type, and
// compiled twice: for the build's own target and, on x86-64, for AVX2 with fused multiply-add
// (which the AVX-512 choice runs as well). A portable build therefore runs 256-bit code on a
// processor that has it, as the core's vector kernels do.
//
// The least-squares and analysis-of-variance loops are compiled three times: for x86-64-v4
// (512-bit registers; 8% off the 10^5 x 21 least-squares fit), x86-64-v3 and the build's own
// target. The Base variant calls the library's exact fma, so double-double products stay exact
// everywhere.
#pragma once

#include "detail/Dispatch.h"

namespace Tesmora::detail {

// Four doubles in one vector; element-wise arithmetic, a scalar operand broadcast.
using TVec4 = double __attribute__((vector_size(32)));

}  // namespace Tesmora::detail

// Defines name (with the parameter list params, called with the arguments args) that runs
// nameBody either as compiled for the build's target or as compiled for AVX2 with FMA.
#ifdef TESMORA_SIMD_DISPATCH
#define TESMORA_STAT_VARIANTS(name, params, args)                               \
    void name##Base params { name##Body args; }                                 \
    __attribute__((target("avx2,fma"))) void name##Avx2 params { name##Body args; } \
    void name params {                                                          \
        if (::Tesmora::detail::ActiveSimd() >= ::Tesmora::detail::TSimd::Avx2)  \
            name##Avx2 args;                                                    \
        else                                                                    \
            name##Base args;                                                    \
    }
#else
#define TESMORA_STAT_VARIANTS(name, params, args) \
    void name params { name##Body args; }
#endif

// Marks the body of a function that TESMORA_LEVEL_VARIANTS compiles once per variant.
#define TESMORA_VARIANT_BODY [[gnu::always_inline]] inline

// Defines name (returning type, with the parameter list params, called with the arguments args)
// that returns nameBody args as compiled for x86-64-v4, x86-64-v3 or the build's own target.
// The levels are spelled as their instruction sets, which add to the build's own: a
// -march=native build's body, compiled for more than x86-64-v3, still inlines into each variant.
#ifdef TESMORA_SIMD_DISPATCH
#define TESMORA_TARGET_V3 \
    __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c,xsave,popcnt,cx16,sahf,sse4.2")))
#define TESMORA_TARGET_V4                                                                    \
    __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c,xsave,popcnt,cx16,sahf,sse4.2," \
                          "avx512f,avx512bw,avx512cd,avx512dq,avx512vl")))
#define TESMORA_LEVEL_VARIANTS(type, name, params, args)                                         \
    type name##Base params { return name##Body args; }                                           \
    TESMORA_TARGET_V3 type name##V3 params { return name##Body args; }                           \
    TESMORA_TARGET_V4 type name##V4 params { return name##Body args; }                           \
    type name params {                                                                           \
        switch (::Tesmora::detail::ActiveSimd()) {                                               \
            case ::Tesmora::detail::TSimd::Avx512: return name##V4 args;                         \
            case ::Tesmora::detail::TSimd::Avx2: return name##V3 args;                           \
            case ::Tesmora::detail::TSimd::Base: break;                                          \
        }                                                                                        \
        return name##Base args;                                                                  \
    }
#else
#define TESMORA_LEVEL_VARIANTS(type, name, params, args) \
    type name params { return name##Body args; }
#endif

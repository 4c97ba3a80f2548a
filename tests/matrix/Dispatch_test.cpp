// The one choice of instruction-set variant: what TESMORA_SIMD selects, that a selection takes
// effect (and never goes above what the processor runs), and that the variable chose the variant
// this process started with, which is what makes the per-variant runs of the test suites test
// what they name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <vector>

#include "matrix/detail/Dispatch.h"
#include "matrix/detail/Kernels.h"

namespace Tesmora::detail {
namespace {

TSimd AtMostBest(TSimd s) { return s < BestSimd() ? s : BestSimd(); }

TEST(Dispatch, WhatEachValueOfTheVariableSelects) {
    struct TCase {
        const char* value;
        TSimd wanted;
    };
    const TCase cases[] = {
        {"base", TSimd::Base},       {"avx2", TSimd::Avx2},   {"avx512", TSimd::Avx512},
        {nullptr, TSimd::Avx512},    {"", TSimd::Avx512},     {"AVX2", TSimd::Avx512},
        {"avx2 ", TSimd::Avx512},    {"avx", TSimd::Avx512},  {"basex", TSimd::Avx512},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SimdFromName(c.value), AtMostBest(c.wanted)) << (c.value != nullptr ? c.value : "(unset)");
}

TEST(Dispatch, TheVariableChoseTheVariantThisProcessStartedWith) {
    const char* value = std::getenv("TESMORA_SIMD");
    TSimd wanted = TSimd::Avx512;
    if (value != nullptr && std::strcmp(value, "base") == 0) wanted = TSimd::Base;
    if (value != nullptr && std::strcmp(value, "avx2") == 0) wanted = TSimd::Avx2;
    EXPECT_EQ(ActiveSimd(), AtMostBest(wanted)) << "TESMORA_SIMD=" << (value != nullptr ? value : "(unset)");
}

TEST(Dispatch, ASelectionTakesEffectUpToWhatTheProcessorRuns) {
    const TSimd start = ActiveSimd();
    TSimd previous = start;
    for (TSimd s : {TSimd::Base, TSimd::Avx2, TSimd::Avx512, TSimd::Base}) {
        EXPECT_EQ(SelectSimd(s), previous);
        EXPECT_EQ(ActiveSimd(), AtMostBest(s));
        previous = ActiveSimd();
    }
    SelectSimd(start);
    EXPECT_EQ(ActiveSimd(), start);
}

// The base variant of the exponential has no fused multiply-add in a portable build, the wider
// ones do: their results differ in the last place for some arguments, so equal results would
// mean the selection did not reach the kernels.
TEST(Dispatch, TheKernelsRunTheSelectedVariant) {
    if (BestSimd() == TSimd::Base || BaseHasFma()) GTEST_SKIP() << "every variant computes alike here";
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-700, 700);
    std::vector<double> x(4096);
    for (double& v : x) v = u(rng);
    const TSimd start = ActiveSimd();
    auto exp = [&](TSimd s) {
        SelectSimd(s);
        std::vector<double> r = x;
        kernel::Exp(r.data(), r.size());
        return r;
    };
    const std::vector<double> base = exp(TSimd::Base);
    const std::vector<double> wide = exp(TSimd::Avx2);
    SelectSimd(start);
    int differ = 0;
    for (std::size_t i = 0; i < x.size(); ++i) differ += base[i] != wide[i];
    EXPECT_GT(differ, 0);
    std::cout << "  exp of 4096 arguments: " << differ << " differ between base and AVX2\n";
}

}  // namespace
}  // namespace Tesmora::detail

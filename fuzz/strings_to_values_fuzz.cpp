// libFuzzer target: strings to values. The properties checked are in FuzzChecks.h.
#include <cstdio>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Error = Tesmora::FuzzChecks::CheckStringsToValues(Data, Size);
    if (!Error.empty()) {
        std::fprintf(stderr, "property violated: %s\n", Error.c_str());
        __builtin_trap();
    }
    return 0;
}

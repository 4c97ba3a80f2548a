// libFuzzer target: the component stream reader with the five analysis components and the probe
// registered, and a recomputation of what it read. The properties checked are in
// StatToolsFuzzChecks.h.
#include <cstdio>

#include "StatToolsFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Error = Tesmora::FuzzChecks::CheckStatToolsStream(Data, Size);
    if (!Error.empty()) {
        std::fprintf(stderr, "property violated: %s\n", Error.c_str());
        __builtin_trap();
    }
    return 0;
}

// libFuzzer target: delimited text read, written and read back. The properties checked are in
// DataTableFuzzChecks.h.
#include <cstdio>

#include "DataTableFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Error = Tesmora::FuzzChecks::CheckDelimited(Data, Size);
    if (!Error.empty()) {
        std::fprintf(stderr, "property violated: %s\n", Error.c_str());
        __builtin_trap();
    }
    return 0;
}

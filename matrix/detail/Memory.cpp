// Large blocks of memory; see Memory.h for why huge pages are requested.
#include "Memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tesmora::detail {

void* AllocateLarge(std::size_t Bytes) {
    constexpr std::size_t Huge = std::size_t{1} << 21;
    const bool large = Bytes >= 2 * Huge;
    const std::size_t alignment = large ? Huge : 64;
    const std::size_t rounded = (Bytes + alignment - 1) / alignment * alignment;
    void* data = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (data == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (large) madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return data;
}

}  // namespace Tesmora::detail

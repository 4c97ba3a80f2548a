// Large blocks of memory; see Memory.h for why huge pages are requested and why the alignment is
// done here rather than by the C library.
#include "Memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tesmora::detail {

namespace {

constexpr std::size_t Huge = std::size_t{1} << 21;
constexpr std::size_t Line = 64;
// The C library's largest mmap threshold on 64-bit glibc: from here on every block is a fresh
// mapping anyway, so huge pages cost nothing in reuse.
constexpr std::size_t HeapReuseLimit = std::size_t{32} << 20;

}  // namespace

void* AllocateLarge(std::size_t Bytes) {
    const bool large = Bytes >= HeapReuseLimit;
    const std::size_t alignment = large ? Huge : Line;
    // The pad holds the C library's own pointer just before the aligned start; malloc's 16-byte
    // alignment leaves at least that much room.
    if (Bytes > SIZE_MAX - alignment) throw std::bad_alloc();
    void* raw = std::malloc(Bytes + alignment);
    if (raw == nullptr) throw std::bad_alloc();
    const auto start = (reinterpret_cast<std::uintptr_t>(raw) + alignment) & ~(std::uintptr_t{alignment} - 1);
    void* data = reinterpret_cast<void*>(start);
    static_cast<void**>(data)[-1] = raw;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The kernel only backs whole aligned 2 MiB ranges with huge pages; advising the rest is harmless.
    if (large) madvise(reinterpret_cast<void*>(start & ~(std::uintptr_t{4095})), Bytes, MADV_HUGEPAGE);
#endif
    return data;
}

void FreeLarge(void* Data) noexcept {
    if (Data != nullptr) std::free(static_cast<void**>(Data)[-1]);
}

}  // namespace Tesmora::detail

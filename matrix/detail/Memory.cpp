// Large blocks of memory and per-call scratch; see Memory.h for why huge pages are requested, why
// the alignment is done here rather than by the C library, and why large scratch is mapped apart.
#include "Memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// AddressSanitizer builds keep scratch on the heap, where every byte past the end is seen.
#if defined(__SANITIZE_ADDRESS__)
#define TESMORA_SCRATCH_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESMORA_SCRATCH_ON_HEAP 1
#endif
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

TScratchBlock AllocateScratch(std::size_t Bytes) {
    TScratchBlock block;
#if defined(__linux__) && !defined(TESMORA_SCRATCH_ON_HEAP)
    // Two huge pages and more (below that a mapping's own cost outweighs the faults it saves).
    if (Bytes >= 2 * Huge) {
        if (Bytes > SIZE_MAX - 2 * Huge) throw std::bad_alloc();
        // Room to slide the start to the next 2 MiB boundary; the unused head and tail are never
        // touched, so they cost address space only.
        const std::size_t length = (Bytes + Huge - 1) / Huge * Huge + Huge;
        void* raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = (reinterpret_cast<std::uintptr_t>(raw) + Huge - 1) & ~(std::uintptr_t{Huge} - 1);
        block.Data = reinterpret_cast<void*>(start);
        block.Mapping = raw;
        block.MappingBytes = length;
#if defined(MADV_HUGEPAGE)
        madvise(block.Data, (Bytes + Huge - 1) / Huge * Huge, MADV_HUGEPAGE);
#endif
        return block;
    }
#endif
    block.Data = AllocateLarge(Bytes);
    return block;
}

void FreeScratch(const TScratchBlock& Block) noexcept {
#if defined(__linux__)
    if (Block.Mapping != nullptr) {
        munmap(Block.Mapping, Block.MappingBytes);
        return;
    }
#endif
    FreeLarge(Block.Data);
}

}  // namespace Tesmora::detail

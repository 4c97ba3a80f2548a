// Large blocks of memory for values and scratch work.
//
// First-touch page faults, not copying, dominate the cost of filling fresh large memory
// (loading a file, sorting into a work array). Blocks of 32 MiB and more, which the C
// library maps afresh for every allocation, are therefore aligned to 2 MiB and advised for
// transparent huge pages, which cuts those faults by a factor of 512. Smaller blocks come from
// the heap, where a freed block is reused warm by the next allocation of its size - but only if
// the next request asks for exactly that size. The C library's aligned allocation asks for the
// size plus the alignment and trims the rest off, so the block it frees is always too small for
// the next aligned request of the same size: every load of the same matrix then took fresh heap
// (page faults each time, and a heap that kept growing). So the alignment is done here, on a
// plain malloc of a fixed padded size, which the next request of that size reuses exactly.
//
// Scratch that lives for one call (a sort's work arrays) is the opposite case: it is freed at the
// top of the heap, and once the free top exceeds the C library's trim threshold (twice its mmap
// threshold, which a block of a few MiB has already raised) the pages go back to the kernel and
// the next call faults them in again, 4 KiB at a time. A radix sort of 10^6 doubles spent four
// fifths of its time in those faults. Scratch of 4 MiB and more is therefore a mapping of its own,
// 2 MiB-aligned and advised for huge pages: still fresh every call, but at 1/512 of the faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace Tesmora::detail {

// Uninitialized memory of Bytes bytes, at least 64-byte aligned; free with FreeLarge.
void* AllocateLarge(std::size_t Bytes);
void FreeLarge(void* Data) noexcept;

// Memory for the duration of one call: Data, at least 64-byte aligned, and how it was obtained.
struct TScratchBlock {
    void* Data = nullptr;
    void* Mapping = nullptr;  // a mapping of its own (large scratch), else null: Data is a large block
    std::size_t MappingBytes = 0;
};
TScratchBlock AllocateScratch(std::size_t Bytes);
void FreeScratch(const TScratchBlock& Block) noexcept;

// Uninitialized scratch array of trivially copyable items, freed on every exit path.
template <class T>
class TScratch {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit TScratch(std::size_t Count) : FBlock(AllocateScratch(Bytes(Count))) {}
    ~TScratch() { FreeScratch(FBlock); }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    T* data() const noexcept { return static_cast<T*>(FBlock.Data); }
    T& operator[](std::size_t i) const noexcept { return data()[i]; }

private:
    static std::size_t Bytes(std::size_t Count) {
        if (Count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return Count * sizeof(T);
    }
    TScratchBlock FBlock;
};

}  // namespace Tesmora::detail

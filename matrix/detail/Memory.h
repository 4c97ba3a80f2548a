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
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace Tesmora::detail {

// Uninitialized memory of Bytes bytes, at least 64-byte aligned; free with FreeLarge.
void* AllocateLarge(std::size_t Bytes);
void FreeLarge(void* Data) noexcept;

// Uninitialized scratch array of trivially copyable items, freed on every exit path.
template <class T>
class TScratch {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit TScratch(std::size_t Count) : FData(static_cast<T*>(AllocateLarge(Count * sizeof(T)))) {}
    ~TScratch() { FreeLarge(FData); }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    T* data() const noexcept { return FData; }
    T& operator[](std::size_t i) const noexcept { return FData[i]; }

private:
    T* FData;
};

}  // namespace Tesmora::detail

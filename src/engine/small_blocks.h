#pragma once
// Per-thread free lists of small blocks by size class (16-byte steps up to 2 KiB; larger
// blocks go to the allocator). What a frame makes and drops by the thousand (objects,
// components, their lifetime tokens, routine frames) comes back from here instead of the
// allocator. Each thread keeps its own lists, so worlds on separate threads never share
// one; a block may be given back on any thread.

#include <cstddef>

namespace engine::detail {

void* TakeBlock(std::size_t size);
void GiveBlock(void* block, std::size_t size) noexcept;

/// A standard allocator over the blocks (for std::allocate_shared).
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine::detail

#pragma once
// Per-thread free lists of small blocks by size class (16-byte steps up to 2 KiB; larger
// blocks go to the allocator). New blocks are cut from chunks, in the order they are asked for.
// What a frame makes and drops by the thousand (objects, components, their lifetime tokens, routine
// frames) comes back from here instead of the allocator. Each thread keeps its own lists, so worlds
// on separate threads never share one; a block may be given back on any thread.

#include <cstddef>

namespace engine::detail {

inline constexpr std::size_t kBlockStep = 16, kBlockClasses = 128;
// At least one step: a free block holds the link to the next one.
inline std::size_t BlockClassOf(std::size_t size) {
    return size == 0 ? 1 : (size + kBlockStep - 1) / kBlockStep;
}
struct FreeBlock {
    FreeBlock* next;
};
/// This thread's free lists by size class, once its pool is made: null before, after it is
/// gone, and always where blocks are not pooled (under the address sanitizer).
extern thread_local constinit FreeBlock** tlsFreeBlocks;

/// How many chunks new blocks have been cut from, by all threads (none where blocks are not
/// pooled).
std::size_t ChunksCut();

void* TakeBlockSlow(std::size_t size);
void GiveBlockSlow(void* block, std::size_t size) noexcept;

/// The first free block of class k in `lists`, taken off it; null when there is none.
inline void* PopBlock(FreeBlock** lists, std::size_t k) {
    FreeBlock* n = lists[k];
    if (n) lists[k] = n->next;
    return n;
}
inline void PushBlock(FreeBlock** lists, std::size_t k, void* block) {
    auto* n = static_cast<FreeBlock*>(block);
    n->next = lists[k];
    lists[k] = n;
}

// The common case inline: a block of a class whose list is not empty, taken or given back
// without a call.
inline void* TakeBlock(std::size_t size) {
    const std::size_t k = BlockClassOf(size);
    if (FreeBlock** lists = tlsFreeBlocks; lists && k < kBlockClasses)
        if (void* block = PopBlock(lists, k)) return block;
    return TakeBlockSlow(size);
}

inline void GiveBlock(void* block, std::size_t size) noexcept {
    const std::size_t k = BlockClassOf(size);
    if (FreeBlock** lists = tlsFreeBlocks; lists && k < kBlockClasses) {
        PushBlock(lists, k, block);
        return;
    }
    GiveBlockSlow(block, size);
}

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

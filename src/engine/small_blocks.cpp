#include "engine/small_blocks.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace engine::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address checker must see every block come and go
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// New blocks are cut one after the other from chunks of this size, so that what is built
// together (a scene's objects and their components) lies together: a frame or a teardown
// that walks it reads neighbouring lines, not blocks spread over the heap between the
// allocator's own headers.
constexpr std::size_t kChunk = 64 * 1024;
// Blocks taken over from the depot at once, when a thread's own list of a class is empty.
constexpr int kBatch = 16;

// Where new blocks are cut from: the rest of the current chunk.
struct Cutter {
    char* next = nullptr;
    std::size_t left = 0;

    void* Cut(std::size_t bytes) {
        void* block = next;
        next += bytes;
        left -= bytes;
        return block;
    }
};

// A block belongs to a chunk that any thread may have cut it from, and may be given back on
// any thread, so chunks are never freed. A thread that ends hands its free blocks and the
// rest of its chunk to the depot; threads take those over before they cut new blocks, so
// the chunks in use never exceed what the threads held at once. While a thread's own pool
// is gone (in the destructors of its other thread locals) its blocks come from the depot and
// go back to it.
struct Depot {
    std::mutex mutex;
    FreeBlock* free[kBlockClasses] = {};
    // Whether each list above holds a block: set and cleared under the lock, read without
    // it by threads that would otherwise cut a new block.
    std::atomic<bool> holds[kBlockClasses] = {};
    Cutter cutter;              // where blocks are cut while a thread's pool is gone
    std::vector<Cutter> rests;  // the rests of chunks that ended threads were cutting
    std::vector<void*> chunks;  // every chunk cut from, kept reachable

    // These with the lock held.
    void Push(std::size_t k, void* block) {
        PushBlock(free, k, block);
        holds[k].store(true, std::memory_order_relaxed);
    }
    void* Pop(std::size_t k) {
        void* block = PopBlock(free, k);
        if (!free[k]) holds[k].store(false, std::memory_order_relaxed);
        return block;
    }
    // Cuts from `from`, or else from a rest left behind, or else from a new chunk (what was
    // left of `from`, less than a block, stays unused).
    void* Cut(Cutter& from, std::size_t bytes) {
        while (from.left < bytes && !rests.empty()) {
            from = rests.back();
            rests.pop_back();
        }
        if (from.left < bytes) {
            from.next = static_cast<char*>(::operator new(kChunk));
            from.left = kChunk;
            chunks.push_back(from.next);
        }
        return from.Cut(bytes);
    }
};

Depot& TheDepot() {
    static Depot* depot = new Depot;  // never destroyed: blocks outlive every static
    return *depot;
}

class BlockPool {
  public:
    // It starts with nothing to cut from: its first cut takes a rest an ended thread left, or
    // a new chunk (Depot::Cut).
    BlockPool() { tlsFreeBlocks = free_; }
    ~BlockPool() {
        gone = true;
        tlsFreeBlocks = nullptr;
        Depot& depot = TheDepot();
        std::lock_guard lock(depot.mutex);
        for (std::size_t k = 0; k < kBlockClasses; ++k) {
            while (void* block = PopBlock(free_, k)) depot.Push(k, block);
        }
        if (cutter_.left > 0) depot.rests.push_back(cutter_);
    }
    void* Take(std::size_t size) {
        const std::size_t k = BlockClassOf(size);
        if (k >= kBlockClasses) return ::operator new(size);
        if (void* block = PopBlock(free_, k)) return block;
        const std::size_t bytes = k * kBlockStep;
        Depot& depot = TheDepot();
        if (cutter_.left >= bytes && !depot.holds[k].load(std::memory_order_relaxed))
            return cutter_.Cut(bytes);
        std::lock_guard lock(depot.mutex);
        for (int i = 0; i < kBatch; ++i) {
            void* block = depot.Pop(k);
            if (!block) break;
            PushBlock(free_, k, block);
        }
        if (void* block = PopBlock(free_, k)) return block;
        return depot.Cut(cutter_, bytes);
    }
    void Give(void* block, std::size_t size) noexcept {
        const std::size_t k = BlockClassOf(size);
        if (k >= kBlockClasses) {
            ::operator delete(block);
            return;
        }
        PushBlock(free_, k, block);
    }

    // Set once this thread's pool is destroyed.
    static thread_local bool gone;

  private:
    FreeBlock* free_[kBlockClasses] = {};
    Cutter cutter_;
};

thread_local bool BlockPool::gone = false;

BlockPool& Pool() {
    thread_local BlockPool pool;
    return pool;
}

void* TakeFromDepot(std::size_t size) {
    const std::size_t k = BlockClassOf(size);
    if (k >= kBlockClasses) return ::operator new(size);
    Depot& depot = TheDepot();
    std::lock_guard lock(depot.mutex);
    if (void* block = depot.Pop(k)) return block;
    return depot.Cut(depot.cutter, k * kBlockStep);
}

void GiveToDepot(void* block, std::size_t size) noexcept {
    const std::size_t k = BlockClassOf(size);
    if (k >= kBlockClasses) {
        ::operator delete(block);
        return;
    }
    Depot& depot = TheDepot();
    std::lock_guard lock(depot.mutex);
    depot.Push(k, block);
}

}  // namespace

thread_local constinit FreeBlock** tlsFreeBlocks = nullptr;

std::size_t ChunksCut() {
    if (!kPooled) return 0;
    Depot& depot = TheDepot();
    std::lock_guard lock(depot.mutex);
    return depot.chunks.size();
}

void* TakeBlockSlow(std::size_t size) {
    if (!kPooled) return ::operator new(size);
    if (BlockPool::gone) return TakeFromDepot(size);
    return Pool().Take(size);
}

void GiveBlockSlow(void* block, std::size_t size) noexcept {
    if (!kPooled) {
        ::operator delete(block);
        return;
    }
    if (BlockPool::gone) {
        GiveToDepot(block, size);
        return;
    }
    Pool().Give(block, size);
}

}  // namespace engine::detail

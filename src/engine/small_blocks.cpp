#include "engine/small_blocks.h"

#include <new>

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

class BlockPool {
  public:
    BlockPool() { tlsFreeBlocks = free_; }
    ~BlockPool() {
        gone = true;
        tlsFreeBlocks = nullptr;
        for (FreeBlock* head : free_) {
            while (head) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
    void* Take(std::size_t size) {
        const std::size_t k = BlockClassOf(size);
        if (k >= kBlockClasses) return ::operator new(size);
        if (void* block = PopBlock(free_, k)) return block;
        return ::operator new(k* kBlockStep);
    }
    void Give(void* block, std::size_t size) noexcept {
        const std::size_t k = BlockClassOf(size);
        if (k >= kBlockClasses) {
            ::operator delete(block);
            return;
        }
        PushBlock(free_, k, block);
    }

    // Set once this thread's pool is destroyed: a block given back later (a world that
    // outlives the thread's locals) goes straight back to the allocator.
    static thread_local bool gone;

  private:
    FreeBlock* free_[kBlockClasses] = {};
};

thread_local bool BlockPool::gone = false;

BlockPool& Pool() {
    thread_local BlockPool pool;
    return pool;
}

}  // namespace

thread_local constinit FreeBlock** tlsFreeBlocks = nullptr;

void* TakeBlockSlow(std::size_t size) {
    if (!kPooled || BlockPool::gone) return ::operator new(size);
    return Pool().Take(size);
}

void GiveBlockSlow(void* block, std::size_t size) noexcept {
    if (!kPooled || BlockPool::gone) {
        ::operator delete(block);
        return;
    }
    Pool().Give(block, size);
}

}  // namespace engine::detail

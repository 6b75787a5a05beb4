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
    static constexpr std::size_t kStep = 16, kClasses = 128;
    ~BlockPool() {
        gone = true;
        for (Node* head : free_) {
            while (head) {
                Node* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
    // At least one step: a free block holds the link to the next one.
    static std::size_t ClassOf(std::size_t size) {
        return size == 0 ? 1 : (size + kStep - 1) / kStep;
    }
    void* Take(std::size_t size) {
        const std::size_t k = ClassOf(size);
        if (k >= kClasses) return ::operator new(size);
        if (Node* n = free_[k]) {
            free_[k] = n->next;
            return n;
        }
        return ::operator new(k* kStep);
    }
    void Give(void* block, std::size_t size) noexcept {
        const std::size_t k = ClassOf(size);
        if (k >= kClasses) {
            ::operator delete(block);
            return;
        }
        Node* n = static_cast<Node*>(block);
        n->next = free_[k];
        free_[k] = n;
    }

    // Set once this thread's pool is destroyed: a block given back later (a world that
    // outlives the thread's locals) goes straight back to the allocator.
    static thread_local bool gone;

  private:
    struct Node {
        Node* next;
    };
    Node* free_[kClasses] = {};
};

thread_local bool BlockPool::gone = false;

BlockPool& Pool() {
    thread_local BlockPool pool;
    return pool;
}

}  // namespace

void* TakeBlock(std::size_t size) {
    if (!kPooled || BlockPool::gone) return ::operator new(size);
    return Pool().Take(size);
}

void GiveBlock(void* block, std::size_t size) noexcept {
    if (!kPooled || BlockPool::gone) {
        ::operator delete(block);
        return;
    }
    Pool().Give(block, size);
}

}  // namespace engine::detail

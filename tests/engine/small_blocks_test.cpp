// The small blocks: a live block is never handed out twice, whichever threads take and give
// it back; threads that end leave their blocks to those that come after; and a block given
// back after its thread's pool is gone is not handed to the allocator it never came from.

#include "engine/small_blocks.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine::detail {
namespace {

struct Taken {
    void* block;
    std::size_t size;
};

// Sizes over the whole range of classes, in an order that mixes them.
std::size_t SizeOf(int i) {
    return static_cast<std::size_t>(8 + (i * 37) % 2000);
}

std::vector<Taken> TakeMany(int count, unsigned char fill) {
    std::vector<Taken> out;
    for (int i = 0; i < count; ++i) {
        const std::size_t size = SizeOf(i);
        void* block = TakeBlock(size);
        std::memset(block, fill, size);
        out.push_back({block, size});
    }
    return out;
}

bool StillFilled(const Taken& t, unsigned char fill) {
    const auto* bytes = static_cast<const unsigned char*>(t.block);
    for (std::size_t i = 0; i < t.size; ++i)
        if (bytes[i] != fill) return false;
    return true;
}

void GiveAll(const std::vector<Taken>& taken) {
    for (const Taken& t : taken) GiveBlock(t.block, t.size);
}

TEST(SmallBlocks, LiveBlocksAreNeverSharedAcrossThreads) {
    // Taken on four threads at once, each filled with its own byte, given back on others.
    constexpr int kThreads = 4, kEach = 3000;
    std::vector<std::vector<Taken>> taken(kThreads);
    std::barrier sync(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            taken[t] = TakeMany(kEach, static_cast<unsigned char>(t + 1));
            sync.arrive_and_wait();  // all live at once
            GiveAll(taken[(t + 1) % kThreads]);
            sync.arrive_and_wait();
            // The blocks given back here come out again, filled anew, while others are live.
            taken[t] = TakeMany(kEach, static_cast<unsigned char>(t + 11));
        });
    }
    for (std::thread& th : threads) th.join();
    std::set<std::uintptr_t> seen;
    for (int t = 0; t < kThreads; ++t) {
        for (const Taken& b : taken[t]) {
            EXPECT_TRUE(StillFilled(b, static_cast<unsigned char>(t + 11)));
            EXPECT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(b.block)).second);
        }
        GiveAll(taken[t]);
    }
}

TEST(SmallBlocks, ThreadsThatEndLeaveTheirBlocksToTheNext) {
    GiveBlock(TakeBlock(16), 16);
    if (ChunksCut() == 0) GTEST_SKIP() << "blocks are not pooled in this build";
    auto generation = [] {
        constexpr int kThreads = 4;
        std::barrier sync(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                const std::vector<Taken> taken = TakeMany(8000, 0x5a);
                sync.arrive_and_wait();
                GiveAll(taken);
            });
        }
        for (std::thread& th : threads) th.join();
    };
    const std::size_t before = ChunksCut();
    generation();
    const std::size_t first = ChunksCut() - before;
    ASSERT_GT(first, 0u);
    for (int g = 0; g < 4; ++g) generation();
    // Five generations of the same demand hold about what one did, not five times as much.
    EXPECT_LT(ChunksCut() - before, 2 * first);
}

TEST(SmallBlocks, ShortThreadsCutOnFromTheChunksOthersBegan) {
    GiveBlock(TakeBlock(16), 16);
    if (ChunksCut() == 0) GTEST_SKIP() << "blocks are not pooled in this build";
    // Fifty rounds of four threads that each keep a few blocks: 128 KB in all, two chunks'
    // worth. Each thread begins where an ended one left off, not on a chunk of its own.
    constexpr int kRounds = 50, kThreads = 4, kEach = 10;
    std::vector<Taken> kept;
    std::mutex keptMutex;
    const std::size_t before = ChunksCut();
    for (int r = 0; r < kRounds; ++r) {
        std::barrier sync(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                sync.arrive_and_wait();  // all four alive at once
                std::vector<Taken> mine;
                for (int i = 0; i < kEach; ++i) mine.push_back({TakeBlock(64), 64});
                std::lock_guard lock(keptMutex);
                kept.insert(kept.end(), mine.begin(), mine.end());
            });
        }
        for (std::thread& th : threads) th.join();
    }
    EXPECT_LE(ChunksCut() - before, 2u + kThreads);
    GiveAll(kept);
}

// A thread local made before the thread's pool is destroyed after it.
struct KeptPastThePool {
    void* block = nullptr;
    ~KeptPastThePool() {
        if (!block) return;
        GiveBlock(block, 48);
        // And taking one then works too, from the blocks threads have left behind.
        void* again = TakeBlock(48);
        std::memset(again, 1, 48);
        GiveBlock(again, 48);
    }
};

TEST(SmallBlocks, ABlockGivenBackAfterItsPoolIsGoneIsKept) {
    for (int i = 0; i < 3; ++i) {
        std::thread([] {
            thread_local KeptPastThePool kept;
            kept.block = TakeBlock(48);  // the pool is made after `kept`
            std::memset(kept.block, 2, 48);
        }).join();
    }
    // The blocks are reusable, live ones distinct.
    const std::vector<Taken> taken = TakeMany(500, 3);
    std::set<void*> seen;
    for (const Taken& t : taken) EXPECT_TRUE(seen.insert(t.block).second);
    GiveAll(taken);
}

}  // namespace
}  // namespace engine::detail

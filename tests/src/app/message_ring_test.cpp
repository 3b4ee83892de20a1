#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/app/message_ring.h"

namespace {

TEST(MessageRing, RecordsComeOutInOrderAndTheRingEmpties) {
    ClearWindowMessages();
    EXPECT_TRUE(IsWindowMessageRingEmpty());
    for (uint32_t i = 0; i < 40; ++i) QueueWindowMessage(i, 0x1000 + i, i * 2, i * 3);
    EXPECT_EQ(WindowMessageCount(), 40u);
    QueuedWindowMessage r{};
    for (uint32_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(PopWindowMessage(&r));
        EXPECT_EQ(r.message, i);
        EXPECT_EQ(r.window, 0x1000u + i);
        EXPECT_EQ(r.lparam, i * 3u);
    }
    EXPECT_FALSE(PopWindowMessage(&r));
}

// An empty ring has no buffer; it grows to 1, 3, 5, 9, 15, 23 records as they arrive, and a growth while
// the read and write places have wrapped keeps every record in order.
TEST(MessageRing, GrowsByItsOwnStepsAndKeepsEveryRecord) {
    ClearWindowMessages();
    EXPECT_EQ(WindowMessageCapacity(), 0u);
    struct Step {
        uint32_t pushes;  // records pushed in this step (after one was taken, from the second step on)
        size_t capacity;
    };
    const Step steps[] = {{1, 1}, {3, 3}, {3, 5}, {5, 9}, {7, 15}, {9, 23}};
    uint32_t pushed = 0;
    uint32_t taken = 0;
    QueuedWindowMessage r{};
    for (const Step& s : steps) {
        if (pushed > 0) {
            // Take the oldest record first, so that the ring's read place moves off its first slot.
            ASSERT_TRUE(PopWindowMessage(&r));
            EXPECT_EQ(r.message, taken);
            ++taken;
        }
        for (uint32_t i = 0; i < s.pushes; ++i, ++pushed) QueueWindowMessage(pushed, 0x2000 + pushed, pushed, ~pushed);
        EXPECT_EQ(WindowMessageCapacity(), s.capacity) << "after " << pushed << " records";
    }
    EXPECT_EQ(WindowMessageCount(), size_t{pushed - taken});
    for (; taken < pushed; ++taken) {
        ASSERT_TRUE(PopWindowMessage(&r));
        EXPECT_EQ(r.message, taken);
        EXPECT_EQ(r.window, 0x2000u + taken);
        EXPECT_EQ(r.lparam, uint64_t{~taken});
    }
    EXPECT_FALSE(PopWindowMessage(&r));
    ClearWindowMessages();
    EXPECT_EQ(WindowMessageCapacity(), 0u);  // the clear frees the buffer
}

// Producers on several threads (the pump thread and the handlers) and one consumer (the game loop).
TEST(MessageRing, ManyProducersOneConsumerLoseNothing) {
    ClearWindowMessages();
    constexpr uint32_t kProducers = 4;
    constexpr uint32_t kEach = 20000;
    std::atomic<bool> done{false};
    std::vector<uint32_t> next(kProducers, 0);
    uint64_t taken = 0;
    bool ordered = true;
    std::thread consumer([&] {
        QueuedWindowMessage r{};
        while (!done.load() || !IsWindowMessageRingEmpty()) {
            if (!PopWindowMessage(&r)) continue;
            // Each producer's records arrive in the order it pushed them.
            if (r.wparam != next[r.message]) ordered = false;
            next[r.message] = static_cast<uint32_t>(r.wparam) + 1;
            ++taken;
        }
    });
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p)
        producers.emplace_back([p] {
            for (uint32_t i = 0; i < kEach; ++i) QueueWindowMessage(p, 0, i, 0);
        });
    for (std::thread& t : producers) t.join();
    done.store(true);
    consumer.join();
    EXPECT_EQ(taken, uint64_t{kProducers} * kEach);
    EXPECT_TRUE(ordered);
}

}  // namespace

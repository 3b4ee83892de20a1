#include "engine/system/wake_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/handle.h"
#include "engine/system/semaphore.h"
#include "engine/system/task_thread.h"
#include "tests/engine/system/loop_join_record.h"

namespace {

class WakeRelay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(256), 0u);
        sem = vqd::semaphore_create(0);
        ASSERT_NE(sem, vqd::kNullHandle);
    }
    void TearDown() override {
        vqd::semaphore_destroy(sem);
        vqd::mt_task_stop();
        EXPECT_EQ(vqd::g_library_context->handle_free_count, 256u);
        vqd::handle_table_release();
    }
    // Takes every count the semaphore holds.
    uint32_t drain() const {
        uint32_t n = 0;
        while (vqd::semaphore_try_wait(sem) == vqd::kWaitSignalled) ++n;
        return n;
    }
    vqd::engine_handle sem = vqd::kNullHandle;
};

// Nobody helps: the caller makes the call. A helper takes one wake at a time and releases exactly its count
// when it serves or leaves; a second wake while one is pending stays the caller's.
TEST_F(WakeRelay, AHelperTakesOneWakeAtATimeAndReleasesItsCount) {
    EXPECT_FALSE(vqd::wake_relay_hand_on(sem, 1));
    vqd::wake_relay_open();
    const uint64_t handed = vqd::wake_relay_handed();
    EXPECT_FALSE(vqd::wake_relay_hand_on(sem, 0));
    EXPECT_TRUE(vqd::wake_relay_hand_on(sem, 3));
    EXPECT_FALSE(vqd::wake_relay_hand_on(sem, 2)) << "a second wake while one is pending";
    EXPECT_EQ(drain(), 0u);
    vqd::wake_relay_serve();
    EXPECT_EQ(drain(), 3u);
    vqd::wake_relay_serve();
    EXPECT_EQ(drain(), 0u);
    EXPECT_TRUE(vqd::wake_relay_hand_on(sem, 2));
    vqd::wake_relay_close();  // leaving, the helper releases what is pending
    EXPECT_EQ(drain(), 2u);
    EXPECT_EQ(vqd::wake_relay_handed() - handed, 2u);
    EXPECT_FALSE(vqd::wake_relay_hand_on(sem, 1));
}

// Callers hand wakes on while a helper comes and goes: every wake is released exactly once, by the helper
// or by its caller, whatever the order.
TEST_F(WakeRelay, NoWakeIsLostOrDoubledWhileHelpersComeAndGo) {
    constexpr int kCallers = 3, kWakes = 20000;
    std::atomic<bool> done{false};
    std::thread helper([&] {
        for (int round = 0; !done.load(); ++round) {
            vqd::wake_relay_open();
            for (int i = 0; i < round % 7; ++i) vqd::wake_relay_serve();
            vqd::wake_relay_close();
        }
    });
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([this] {
            for (int i = 0; i < kWakes; ++i)
                if (!vqd::wake_relay_hand_on(sem, 1)) vqd::semaphore_signal(sem);
        });
    for (std::thread& t : callers) t.join();
    done.store(true);
    helper.join();
    EXPECT_EQ(drain(), uint32_t(kCallers * kWakes));
}

// A helper that stays open without serving while the task threads stop: the stop wakes its threads itself
// (handed on, it would wait for the helper, and the stop's join with it), and a wake still pending from a
// loop is released before the threads' semaphores go, so nothing is left to release against them.
TEST_F(WakeRelay, StoppingTheTaskThreadsLeavesNoWakeWithAHelper) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (vqd::mt_task_sleeping() != vqd::mt_task_count() - 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(vqd::mt_task_sleeping(), vqd::mt_task_count() - 1);
    vqd::wake_relay_open();
    const uint64_t handed = vqd::wake_relay_handed();
    std::atomic<int> items{0};
    vqd::mt_parallel_for([](uint32_t, void* c, uint32_t) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &items, 8);
    EXPECT_EQ(items.load(), 8);  // the caller ran them, its wake waiting with the helper
    EXPECT_EQ(vqd::wake_relay_handed() - handed, 1u);
    vqd::mt_task_stop();
    EXPECT_TRUE(vqd::wake_relay_hand_on(sem, 1)) << "the loop's wake was still pending";
    vqd::wake_relay_close();
    EXPECT_EQ(drain(), 1u);
}

// While a helper looks, a loop dispatched to sleeping task threads costs its caller no wake of its own:
// the helper wakes one, which wakes the others, and every participant takes part.
TEST_F(WakeRelay, ALoopToSleepingTaskThreadsHandsItsWakeToTheHelper) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    std::atomic<bool> done{false}, open{false};
    std::thread helper([&] {
        vqd::wake_relay_open();
        open.store(true);
        while (!done.load()) vqd::wake_relay_serve();
        vqd::wake_relay_close();
    });
    while (!open.load()) std::this_thread::yield();  // the loops below are to find the helper there
    for (int round = 0; round < 3; ++round) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (vqd::mt_task_sleeping() != vqd::mt_task_count() - 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(vqd::mt_task_sleeping(), vqd::mt_task_count() - 1) << round;
        const uint64_t own = vqd::mt_task_caller_wakes(), handed = vqd::wake_relay_handed();
        loop_join::JoinRecord r;
        r.want = loop_join::ParticipantsOfALoop();
        EXPECT_EQ(vqd::mt_parallel_for(loop_join::wait_for_everyone, &r, 4 * vqd::mt_task_count()), 0u);
        EXPECT_EQ(r.timed_out.load(), 0) << round;
        EXPECT_EQ(r.Count(), r.want) << round;
        EXPECT_EQ(vqd::mt_task_caller_wakes() - own, 0u) << round;
        EXPECT_EQ(vqd::wake_relay_handed() - handed, 1u) << round;
    }
    done.store(true);
    helper.join();
}

}  // namespace

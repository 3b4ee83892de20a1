#include "platform/os/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace plat::os;

TEST(Event, TimedWaitTimesOutWhenNotSignalled) {
    Event e(true, false);
    EXPECT_EQ(e.wait(30), kWaitTimeout);
    EXPECT_EQ(e.wait(0), kWaitTimeout);
}

TEST(Event, WaitEndsWhenAnotherThreadSignals) {
    Event e(false, false);
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        e.set();
    });
    EXPECT_EQ(e.wait(kInfinite), kWaitObject0);
    t.join();
    EXPECT_FALSE(e.is_set()) << "auto-reset event clears itself on release";
}

TEST(Event, ManualResetStaysSetUntilReset) {
    Event e(true, true);
    EXPECT_EQ(e.wait(0), kWaitObject0);
    EXPECT_EQ(e.wait(0), kWaitObject0);
    e.reset();
    EXPECT_EQ(e.wait(0), kWaitTimeout);
}

// Setting in two steps: the state changes at mark_set (what a waiter sees), wake_waiters only wakes sleepers,
// and a late wake after a reset does not end a newer wait.
TEST(Event, MarkSetChangesTheStateAndALateWakeDoesNotSetItAgain) {
    for (bool manual : {true, false}) {
        Event e(manual, false);
        e.mark_set();
        EXPECT_TRUE(e.is_set()) << manual;
        EXPECT_EQ(e.wait(0), kWaitObject0) << manual;
        e.reset();
        e.wake_waiters();
        EXPECT_FALSE(e.is_set()) << manual;
        EXPECT_EQ(e.wait(0), kWaitTimeout) << manual;
    }
    // A thread asleep before the mark wakes once the waiters are woken.
    Event e(true, false);
    std::atomic<bool> returned{false};
    std::thread t([&] {
        EXPECT_EQ(e.wait(kInfinite), kWaitObject0);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    e.mark_set();
    e.wake_waiters();
    t.join();
    EXPECT_TRUE(returned.load());
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    Event e(false, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (e.wait(2000) == kWaitObject0) ++woken;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 4; ++i) {
        e.set();
        // Give the released waiter time to consume the signal before the next set.
        for (int spin = 0; spin < 200 && woken.load() <= i; ++spin)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(woken.load(), i + 1);
    }
    for (auto& t : waiters) t.join();
}

TEST(SleepEx, AlertableSleepRunsQueuedCallsAndEndsEarly) {
    ThreadToken me = current_thread_token();
    int ran = 0;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(queue_user_call(me, [&] { ++ran; }));
    });
    // The result says the sleep ended for the queued call, not for its time running out.
    EXPECT_EQ(sleep_ex(5000, true), kWaitIoCompletion);
    EXPECT_EQ(ran, 1);
    t.join();
}

TEST(SleepEx, PlainSleepLeavesQueuedCallsAlone) {
    int ran = 0;
    ASSERT_TRUE(queue_user_call(current_thread_token(), [&] { ++ran; }));
    EXPECT_EQ(sleep_ex(1, false), 0u);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(sleep_ex(0, true), kWaitIoCompletion);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(sleep_ex(1, true), 0u) << "nothing queued: the time passes";
}

TEST(SleepEx, CallsToAFinishedThreadAreRefused) {
    ThreadToken gone = 0;
    std::thread([&] { gone = current_thread_token(); }).join();
    EXPECT_FALSE(queue_user_call(gone, [] {}));
}

/*
 * Tests the locks that live in a plain 32-bit word, together with the spin waits, the stripe
 * lookup and the critical section. The single-threaded cases pin down the exact word and return
 * value after a call, which fixes the layout the threaded cases rely on: a reader/writer word has
 * its writer in the top bit, a recursive word its owner in the high half and its depth in the low
 * half. The threaded cases then contend for such words, wait on them while a call is queued, or
 * run with no thread index left.
 */
#include "engine/system/lock_word.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/critical_section.h"
#include "platform/os/event.h"

namespace {

uint32_t my_index() { return vqd::thread_current_index(); }

TEST(LockWord, PlainSpinLockTakesAndReleases) {
    uint32_t w = 0;
    vqd::spin_lock(&w);
    EXPECT_EQ(w, 1u);
    vqd::spin_unlock(&w);
    EXPECT_EQ(w, 0u);
}

TEST(LockWord, ReaderWriterTries) {
    struct Case {
        uint32_t before;
        bool read_taken;
        bool write_taken;
    };
    constexpr Case kCases[] = {
        {0, true, true},
        {1, true, false},  // one reader: a writer fails at once and leaves the word unchanged
        {5, true, false},
        {0x80000000u, false, false},
    };
    for (const Case& c : kCases) {
        uint32_t w = c.before;
        EXPECT_EQ(vqd::rw_try_lock_write(&w), c.write_taken) << c.before;
        EXPECT_EQ(w, c.write_taken ? 0x80000000u : c.before) << c.before;
        // A write that succeeded has left 0x80000000 in the word, which would make the read fail,
        // so the row's starting value goes back in first.
        w = c.before;
        EXPECT_EQ(vqd::rw_try_lock_read(&w), c.read_taken) << c.before;
        EXPECT_EQ(w, c.read_taken ? c.before + 1 : c.before) << c.before;
    }
}

TEST(LockWord, ReadersCountAndLeave) {
    uint32_t w = 0;
    // Both lock and unlock return the word as it was before the call: 0 and 1 on the way up, 2 and
    // 1 on the way down.
    EXPECT_EQ(vqd::rw_lock_read(&w), 0u);
    EXPECT_EQ(vqd::rw_lock_read(&w), 1u);
    EXPECT_EQ(vqd::spin_unlock_read(&w), 2u);
    EXPECT_EQ(vqd::spin_unlock_read(&w), 1u);
    EXPECT_EQ(w, 0u);
    vqd::rw_lock_write(&w);
    EXPECT_EQ(w, 0x80000000u);
    vqd::rw_unlock_write(&w);
    EXPECT_EQ(w, 0u);
}

TEST(LockWord, SharedHoldersCountInTheLowHalf) {
    uint32_t w = 0;
    EXPECT_EQ(vqd::spin_lock_shared(&w), 0u);
    EXPECT_TRUE(vqd::spin_try_lock_shared(&w));
    EXPECT_EQ(w, 2u);
    uint32_t owned = (7u << 16) | 1;
    EXPECT_FALSE(vqd::spin_try_lock_shared(&owned));
    EXPECT_EQ(owned, (7u << 16) | 1);
    EXPECT_EQ(vqd::spin_unlock_read(&w), 2u);
    EXPECT_EQ(vqd::spin_unlock_read(&w), 1u);
    EXPECT_EQ(w, 0u);
}

TEST(LockWord, RecursiveOwnerReentersAndOnlyTheLastReleaseClears) {
    const uint32_t me = my_index();
    // An index of 0 would leave the high half empty, which reads as a word with no owner.
    ASSERT_NE(me, 0u);
    uint32_t w = 0;
    // The lock returns the word before the call, so the passes give 0, then depth 1, then depth 2.
    // The two tries raise the depth from 3 to 5, and the last acquire returns depth 5 and leaves
    // 6.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(vqd::spin_lock_recursive(&w), n == 0 ? 0u : (me << 16) | n);
    EXPECT_TRUE(vqd::recursive_lock_try_acquire(&w));
    EXPECT_TRUE(vqd::recursive_lock_try(&w));
    EXPECT_EQ(vqd::recursive_lock_acquire(&w), (me << 16) | 5);
    EXPECT_EQ(w, (me << 16) | 6);
    // Unlike spin_unlock_read, these releases return the word they leave: depth 5 on the first
    // pass down to 1 on the fifth. The sixth release, through the other function, clears the owner
    // as well and returns 0.
    for (uint32_t n = 5; n >= 1; --n) EXPECT_EQ(vqd::spin_unlock_recursive(&w), (me << 16) | n);
    EXPECT_EQ(vqd::recursive_lock_release(&w), 0u);
    EXPECT_EQ(w, 0u);
}

TEST(LockWord, RecursiveTriesFailOnAnotherOwner) {
    const uint32_t other = my_index() + 1;
    uint32_t w = (other << 16) | 1;
    EXPECT_FALSE(vqd::recursive_lock_try_acquire(&w));
    EXPECT_FALSE(vqd::recursive_lock_try(&w));
    EXPECT_EQ(w, (other << 16) | 1);
}

TEST(LockWord, RecursiveAcquireIgnoresTheLowHalfWithoutOwner) {
    const uint32_t me = my_index();
    uint32_t w = 2;  // two shared holders, no owner
    // The acquire looks only at the owner half: it keeps the 2 already counted, adds its own 1 and
    // sets the owner, without waiting for the shared holders to leave.
    EXPECT_EQ(vqd::recursive_lock_acquire(&w), 2u);
    EXPECT_EQ(w, (me << 16) | 3);
    // recursive_lock_try_acquire treats a word with holders but no owner as taken.
    uint32_t shared = 2;
    EXPECT_FALSE(vqd::recursive_lock_try_acquire(&shared));
}

TEST(LockWord, SpinLockRecursiveWaitsForSharedHolders) {
    uint32_t w = 0;
    vqd::spin_lock_shared(&w);
    std::atomic<bool> taken{false};
    std::thread t([&] {
        vqd::spin_lock_recursive(&w);
        taken.store(true);
        vqd::spin_unlock_recursive(&w);
    });
    // Gives the thread time to reach the lock. The shared holder is still counted, so taken must
    // stay false however long this lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken.load());
    vqd::spin_unlock_read(&w);
    t.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(w, 0u);
}

TEST(LockWord, SpinWaitsReturnAtOnceWhenTheConditionHolds) {
    struct Case {
        uint32_t (*wait)(const uint32_t*, uint32_t);
        uint32_t counter;
        uint32_t value;
    };
    const Case kCases[] = {
        {vqd::spin_wait_equal, 5, 5},         {vqd::spin_wait_not_equal, 5, 4},
        {vqd::spin_wait_at_least, 5, 5},      {vqd::spin_wait_above, 0xFFFFFFFFu, 5},  // unsigned
        {vqd::spin_wait_at_most, 5, 5},       {vqd::spin_wait_below, 4, 0xFFFFFFFFu},
    };
    // Each wait returns the counter value that met its condition. Compared as signed numbers,
    // 0xFFFFFFFF would be -1, and the two rows that use it would never return.
    for (const Case& c : kCases) EXPECT_EQ(c.wait(&c.counter, c.value), c.counter);
}

TEST(LockWord, SpinWaitSeesAnotherThreadsStore) {
    uint32_t counter = 0;
    std::thread t([&] {
        for (uint32_t i = 1; i <= 10; ++i) std::atomic_ref<uint32_t>(counter).store(i);
    });
    // The thread never stores more than 10, so the value that ends the wait is exactly 10.
    EXPECT_EQ(vqd::spin_wait_at_least(&counter, 10), 10u);
    t.join();
}

TEST(LockWord, StripeIsChosenByTheLowSixBits) {
    EXPECT_EQ(vqd::lock_stripe(5), &vqd::g_library_context->buffer_locks[5]);
    EXPECT_EQ(vqd::lock_stripe(64 + 5), &vqd::g_library_context->buffer_locks[5]);
    EXPECT_EQ(vqd::lock_stripe(0x00300000u | 63), &vqd::g_library_context->buffer_locks[63]);
}

// Eight threads hammer each kind of word; the data behind each lock is plain and checked for lost
// updates and torn invariants.
TEST(LockWordThreads, EveryKindExcludesUnderContention) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    uint32_t spin = 0, rw = 0, recursive = 0;
    uint64_t spin_count = 0, recursive_count = 0;
    uint64_t pair[2] = {0, 0};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                vqd::spin_lock(&spin);
                ++spin_count;
                vqd::spin_unlock(&spin);

                // Each thread writes in a quarter of its rounds, shifted by t so that writers and
                // readers meet in the same round.
                if ((r + t) % 4 == 0) {
                    vqd::rw_lock_write(&rw);
                    ++pair[0];
                    ++pair[1];
                    vqd::rw_unlock_write(&rw);
                } else {
                    vqd::rw_lock_read(&rw);
                    if (pair[0] != pair[1]) torn.fetch_add(1);
                    vqd::spin_unlock_read(&rw);
                }

                // Odd rounds nest both ways of owning the word; even rounds hold the same word
                // shared, so owners and shared holders contend for it.
                if (r % 2) {
                    vqd::spin_lock_recursive(&recursive);
                    vqd::recursive_lock_acquire(&recursive);
                    ++recursive_count;
                    vqd::recursive_lock_release(&recursive);
                    vqd::spin_unlock_recursive(&recursive);
                } else {
                    vqd::spin_lock_shared(&recursive);
                    (void)recursive_count;
                    vqd::spin_unlock_read(&recursive);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(spin_count, uint64_t(kThreads) * kRounds);
    EXPECT_EQ(recursive_count, uint64_t(kThreads) * kRounds / 2);
    EXPECT_EQ(pair[0], pair[1]);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(spin, 0u);
    EXPECT_EQ(rw, 0u);
    EXPECT_EQ(recursive, 0u);
}

// Polls a flag a bounded number of times, sleeping a millisecond between polls.
bool eventually(const std::atomic<bool>& flag) {
    for (int i = 0; i < 20000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

TEST(LockWordThreads, CallsQueuedToAWaitingThreadRunWhileItWaits) {
    uint32_t word = 1;  // held by this thread
    std::atomic<bool> waiting{false}, ran{false}, done{false};
    std::atomic<plat::os::ThreadToken> token{0};
    std::thread waiter([&] {
        // The token is stored before waiting is set, so the test reads a valid token once it sees
        // the flag.
        token = plat::os::current_thread_token();
        waiting = true;
        vqd::spin_lock(&word);
        vqd::spin_unlock(&word);
        done = true;
    });
    ASSERT_TRUE(eventually(waiting));
    ASSERT_TRUE(plat::os::queue_user_call(token.load(), [&] { ran = true; }));
    // The waiter yields alertably between its spins, so the queued call runs before the word is free.
    const bool ran_while_held = eventually(ran);
    // Runs whether or not the call came through: the waiter spins until the word is free, and the
    // join would otherwise never return.
    vqd::spin_unlock(&word);
    waiter.join();
    EXPECT_TRUE(ran_while_held);
    EXPECT_TRUE(done.load());
}

TEST(LockWordThreads, ARecursiveWordWorksOnAThreadThatGetsNoIndex) {
    vqd::library_context& c = *vqd::g_library_context;
    // Every index taken: a new thread cannot register.
    std::vector<uint64_t> saved_bits(std::begin(c.thread_bits), std::end(c.thread_bits));
    std::vector<uint64_t> saved_ids(std::begin(c.thread_system_ids), std::end(c.thread_system_ids));
    for (uint64_t& w : c.thread_bits) w = ~uint64_t{0};
    for (uint64_t& id : c.thread_system_ids) id = 0;  // no system thread id is 0
    uint32_t word = 0;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> owner{0}, depth_word{0};
    std::thread t([&] {
        vqd::recursive_lock_acquire(&word);
        vqd::spin_lock_recursive(&word);
        owner = word >> 16;
        depth_word = word & 0xFFFF;
        vqd::spin_unlock_recursive(&word);
        vqd::recursive_lock_release(&word);
        done = true;
    });
    // The result is kept until the table is restored and the thread joined, so later tests find
    // the table as it was even when the wait fails.
    const bool finished = eventually(done);
    // Restored, the table lets a stuck thread go on.
    std::copy(saved_bits.begin(), saved_bits.end(), c.thread_bits);
    std::copy(saved_ids.begin(), saved_ids.end(), c.thread_system_ids);
    t.join();
    EXPECT_TRUE(finished);
    EXPECT_GT(owner.load(), vqd::kThreadTableCapacity);  // an owner number no thread index uses
    EXPECT_EQ(depth_word.load(), 2u);
    EXPECT_EQ(word, 0u);
}

TEST(CriticalSection, ReentersSpinsBeforeBlockingAndExcludesOthers) {
    vqd::critical_section s;
    ASSERT_EQ(vqd::critical_section_init(&s), 1);
    EXPECT_EQ(vqd::critical_section_spin_count(&s), 4096u);
    vqd::critical_section_enter(&s);
    EXPECT_TRUE(vqd::critical_section_try_enter(&s));  // its owner enters again
    std::atomic<bool> other{true};
    // Tried from another thread, since the owner's own try would enter again. other starts as
    // true, so a false shows that the try ran.
    std::thread([&] { other = vqd::critical_section_try_enter(&s); }).join();
    EXPECT_FALSE(other.load());
    // One leave for the enter and one for the try that succeeded; with a single leave the section
    // would still be owned.
    vqd::critical_section_leave(&s);
    vqd::critical_section_leave(&s);
    std::thread([&] {
        other = vqd::critical_section_try_enter(&s);
        if (other) vqd::critical_section_leave(&s);
    }).join();
    EXPECT_TRUE(other.load());
    vqd::critical_section_delete(&s);
}

}  // namespace

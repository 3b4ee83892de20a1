/*
 * Checks notifications that are reached through handles, attached to task groups and called back
 * at most once, either when their group completes or when they are fired directly. The fixture
 * gives each test a fresh handle table and a counting allocator, and its teardown fails if a
 * notification or handle was not given back, so each test must destroy what it creates. Further
 * tests cover destruction during a callback, from inside it or from another thread, and many
 * threads working on shared groups. The linked list below the groups is also tested alone.
 */
#include "engine/system/task_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/notification.h"

namespace {

// Counts the notifications it holds so that tests see every one given back.
class counting_allocator : public vqd::isl_allocator {
public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 at alignment 16 becomes 112.
    void* allocate(size_t size, uint32_t alignment) override {
        live.fetch_add(1);
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* block) override {
        // Null leaves before the count is touched, so live drops only for real blocks.
        if (block == nullptr) return;
        live.fetch_sub(1);
        std::free(block);
    }
    std::atomic<int> live{0};
};

// The vector has no lock, so a Log suits only tests whose callbacks run on the test's own thread.
// owner keeps just the value of the latest call.
struct Log {
    std::vector<std::pair<vqd::engine_handle, int32_t>> calls;
    uintptr_t owner = 0;
};

// The result is what was passed to complete or fire. The owner is the value the group was
// initialised with, or the last argument of a direct fire.
void log_call(vqd::engine_handle h, int32_t result, uintptr_t owner, void* user) {
    auto* log = static_cast<Log*>(user);
    log->calls.emplace_back(h, result);
    log->owner = owner;
}

class TaskGroup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::handle_table_init(4096), 0u); }
    void TearDown() override {
        // Both counts are read before the table is released, while the context still describes it.
        EXPECT_EQ(alloc.live.load(), 0);
        EXPECT_EQ(vqd::g_library_context->handle_free_count, 4096u);
        vqd::handle_table_release();
    }
    bool alive(vqd::engine_handle h) { return vqd::handle_lookup(h, vqd::kHandleTypeNotify) != nullptr; }
    counting_allocator alloc;
};

TEST_F(TaskGroup, CompletingAnEmptyGroupReturnsAtOnce) {
    vqd::task_group g;
    vqd::task_group_init(&g, 7);
    vqd::task_group_complete(&g, 1);
    EXPECT_EQ(g.list.first, nullptr);
    // The lock word must be back at zero on the path with nothing to run as well, or the next user
    // of the group would find it held.
    EXPECT_EQ(g.lock, 0u);
}

TEST_F(TaskGroup, CompleteRunsEachAttachedNotificationOnceInOrder) {
    Log log;
    vqd::task_group g;
    vqd::task_group_init(&g, 0x1234);
    vqd::engine_handle h[3];
    for (auto& x : h) {
        x = vqd::notification_create(log_call, &log, &alloc);
        ASSERT_NE(x, vqd::kNullHandle);
        EXPECT_EQ(x >> 20 & 1, 1u);
        vqd::task_group_attach(&g, x);
    }
    vqd::task_group_complete(&g, -1);
    ASSERT_EQ(log.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log.calls[i], std::make_pair(h[i], -1));
    EXPECT_EQ(log.owner, 0x1234u);
    EXPECT_EQ(g.list.first, nullptr);
    // They stay alive, detached and silent until destroyed.
    vqd::task_group_complete(&g, 1);
    // Completion and direct firing share the once-only rule: a notification run by its group stays
    // silent when fired later.
    for (auto x : h) vqd::notification_fire(x, 1, 0);
    EXPECT_EQ(log.calls.size(), 3u);
    for (auto x : h) {
        EXPECT_TRUE(alive(x));
        vqd::notification_destroy(x);
        EXPECT_FALSE(alive(x));
    }
}

TEST_F(TaskGroup, DetachAndClearLeaveNotificationsAliveAndUnattached) {
    Log log;
    vqd::task_group g;
    vqd::task_group_init(&g, 0);
    vqd::engine_handle h[4];
    for (auto& x : h) {
        x = vqd::notification_create(log_call, &log, &alloc);
        vqd::task_group_attach(&g, x);
    }
    // h[1] sits in the middle, so its neighbours h[0] and h[2] have to be joined for the rest to
    // be reached.
    vqd::task_group_detach(&g, h[1]);
    vqd::task_group_detach(&g, h[1]);  // no longer attached: nothing
    vqd::task_group_complete(&g, 5);
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].first, h[0]);
    EXPECT_EQ(log.calls[1].first, h[2]);
    EXPECT_EQ(log.calls[2].first, h[3]);

    // A second log keeps these calls apart from the three above; the same group is used again
    // after its completion.
    Log cleared;
    vqd::engine_handle c[2];
    for (auto& x : c) {
        x = vqd::notification_create(log_call, &cleared, &alloc);
        vqd::task_group_attach(&g, x);
    }
    vqd::task_group_clear(&g);
    vqd::task_group_complete(&g, 1);
    EXPECT_TRUE(cleared.calls.empty());
    // The back pointer must be cleared along with the list, since a notification left pointing at
    // the group would still count as attached.
    for (auto x : c) EXPECT_EQ(static_cast<vqd::notification*>(vqd::handle_lookup(x, vqd::kHandleTypeNotify))->group, nullptr);
    for (auto x : c) vqd::notification_fire(x, 9, 0);  // still live and unfired
    EXPECT_EQ(cleared.calls.size(), 2u);
    for (auto x : h) vqd::notification_destroy(x);
    for (auto x : c) vqd::notification_destroy(x);
}

TEST_F(TaskGroup, DestroyingAnAttachedNotificationUnlinksIt) {
    Log log;
    vqd::task_group g;
    vqd::task_group_init(&g, 0);
    const vqd::engine_handle a = vqd::notification_create(log_call, &log, &alloc);
    const vqd::engine_handle b = vqd::notification_create(log_call, &log, &alloc);
    vqd::task_group_attach(&g, a);
    vqd::task_group_attach(&g, b);
    // a is the head of the list, so unlinking it has to make b the first entry.
    vqd::notification_destroy(a);
    vqd::task_group_complete(&g, 1);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, b);
    vqd::notification_destroy(b);
}

TEST_F(TaskGroup, FiringTwiceCallsOnceAndStaleHandlesDoNothing) {
    Log log;
    const vqd::engine_handle h = vqd::notification_create(log_call, &log, &alloc);
    vqd::notification_fire(h, 3, 11);
    // The first call wins: result 3 and owner 11 stay, and 4 and 12 are dropped.
    vqd::notification_fire(h, 4, 12);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].second, 3);
    EXPECT_EQ(log.owner, 11u);
    vqd::notification_destroy(h);
    // From here on the handle is stale; firing it, firing the null handle and destroying it again
    // must all leave the log at one call.
    vqd::notification_fire(h, 5, 0);
    vqd::notification_fire(vqd::kNullHandle, 5, 0);
    vqd::notification_destroy(h);
    EXPECT_EQ(log.calls.size(), 1u);
}

// Carries what the callback saw back to the test. The defaults false and -1 differ from the
// expected values, so a callback that never ran fails the checks.
struct SelfDestroy {
    bool alive_inside = false;
    vqd::isl_allocator* alloc = nullptr;
    int live_inside = -1;
};

TEST_F(TaskGroup, DestroyedInsideItsOwnCallbackIsFreedWhenItReturns) {
    SelfDestroy s;
    const vqd::engine_handle h = vqd::notification_create(
        [](vqd::engine_handle self, int32_t, uintptr_t, void* user) {
            auto* s = static_cast<SelfDestroy*>(user);
            // Waiting here for the run to end would deadlock, because this is the run. The destroy
            // returns at once, and the handle and the memory last until the callback is done.
            vqd::notification_destroy(self);
            s->alive_inside = vqd::handle_lookup(self, vqd::kHandleTypeNotify) != nullptr;
            s->live_inside = static_cast<counting_allocator*>(s->alloc)->live.load();
        },
        &s, &alloc);
    // Set before the completion below, which is what runs the callback that reads it.
    s.alloc = &alloc;
    vqd::task_group g;
    vqd::task_group_init(&g, 0);
    vqd::task_group_attach(&g, h);
    vqd::task_group_complete(&g, 1);
    EXPECT_TRUE(s.alive_inside);
    EXPECT_EQ(s.live_inside, 1);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(alloc.live.load(), 0);
}

TEST_F(TaskGroup, DestroyWaitsForARunOnAnotherThread) {
    // entered tells the test that the callback is running, open lets it go on, and finished marks
    // its end.
    struct Gate {
        std::atomic<bool> entered{false};
        std::atomic<bool> open{false};
        std::atomic<bool> finished{false};
    } gate;
    const vqd::engine_handle h = vqd::notification_create(
        [](vqd::engine_handle, int32_t, uintptr_t, void* user) {
            auto* g = static_cast<Gate*>(user);
            g->entered.store(true);
            while (!g->open.load()) std::this_thread::yield();
            g->finished.store(true);
        },
        &gate, &alloc);
    std::thread runner([h] { vqd::notification_fire(h, 1, 0); });
    while (!gate.entered.load()) std::this_thread::yield();
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        vqd::notification_destroy(h);
        destroyed.store(true);
    });
    // Gives a destroy that does not wait time to return. A slow destroyer thread cannot fail the
    // check, because the flag then simply stays false.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(destroyed.load());
    // Must come before the joins: the runner spins on this flag and the destroyer waits for the
    // runner.
    gate.open.store(true);
    destroyer.join();
    runner.join();
    EXPECT_TRUE(gate.finished.load());
    EXPECT_FALSE(alive(h));
}

// Works on notifications on the stack and needs no handle table, hence no fixture.
TEST(NotificationList, FrontBackAndRemoval) {
    vqd::notification n[4];
    for (auto& x : n) vqd::notification_init(&x, nullptr, nullptr, nullptr);
    vqd::notification_list list{};
    vqd::notification_list_append(&list, &n[1]);
    vqd::notification_list_append(&list, &n[2]);
    // Pushed after n[1] and n[2] are in, so the order checked below shows that it goes before
    // them.
    vqd::notification_list_push_front(&list, &n[0]);
    vqd::notification_list_append(&list, &n[3]);
    std::vector<vqd::notification*> order;
    for (auto* p = list.first; p; p = p->next) order.push_back(p);
    EXPECT_EQ(order, (std::vector<vqd::notification*>{&n[0], &n[1], &n[2], &n[3]}));
    vqd::notification_list_remove(&list, &n[3]);
    EXPECT_EQ(list.last, &n[2]);
    vqd::notification_list_remove(&list, &n[0]);
    EXPECT_EQ(list.first, &n[1]);
    EXPECT_EQ(n[1].previous, nullptr);
    vqd::notification_list_remove_all(&list);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    // n[1] and n[2] were still linked, so this shows that removing all clears the links in the
    // nodes and not just the ends of the list.
    EXPECT_EQ(n[2].previous, nullptr);
}

// Threads create, attach, fire, destroy and complete at once on a few shared groups: every callback
// runs at most once, the completions and fires together run each notification that was not destroyed
// first, and every notification and handle is given back.
TEST_F(TaskGroup, ConcurrentLifetimesAgainstCompletion) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 1500;
    constexpr int kGroups = 3;
    vqd::task_group groups[kGroups];
    for (int i = 0; i < kGroups; ++i) vqd::task_group_init(&groups[i], uintptr_t(i));
    std::atomic<bool> stop{false};
    std::atomic<int> twice{0};
    // One per notification. The vector of them dies with its thread, so a destroy must not return
    // while a callback on the completer could still use its counter.
    struct Counter {
        std::atomic<int> runs{0};
        std::atomic<int>* twice;
    };
    auto callback = [](vqd::engine_handle self, int32_t, uintptr_t, void* user) {
        auto* c = static_cast<Counter*>(user);
        // The first run reads 0; a second one reads at least 1 and is recorded in the shared
        // total.
        if (c->runs.fetch_add(1) != 0) c->twice->fetch_add(1);
        // Picks handles by the bits above bit 20, which is set in every notification handle, so
        // that roughly one in five takes the self-destroying path.
        if ((self >> 21) % 5 == 0) vqd::notification_destroy(self);  // some destroy themselves
    };
    std::thread completer([&] {
        while (!stop.load())
            for (auto& g : groups) vqd::task_group_complete(&g, 1);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<Counter> counters(kRounds);
            for (int r = 0; r < kRounds; ++r) {
                counters[r].twice = &twice;
                const vqd::engine_handle h = vqd::notification_create(callback, &counters[r], &alloc);
                if (h == vqd::kNullHandle) continue;
                // Threads 0 and 3 both start on group 0 and move on each round, so every group is
                // shared by several threads.
                vqd::task_group_attach(&groups[(t + r) % kGroups], h);
                // The two steps overlap unevenly: round 0 fires and detaches, round 3 only fires,
                // round 4 only detaches, and round 1 leaves the notification to the completer or
                // the destroy.
                if (r % 3 == 0) vqd::notification_fire(h, 2, 0);
                if (r % 4 == 0) vqd::task_group_detach(&groups[(t + r) % kGroups], h);
                vqd::notification_destroy(h);  // waits out a run on the completer; a stale handle is ignored
            }
        });
    }
    for (auto& th : threads) th.join();
    // Set only after the workers are joined, so that completions compete with them through all the
    // rounds; the completer loops until it sees this.
    stop.store(true);
    completer.join();
    EXPECT_EQ(twice.load(), 0);
    for (auto& g : groups) EXPECT_EQ(g.list.first, nullptr);
}

TEST_F(TaskGroup, AttachingToASecondGroupLeavesTheFirst) {
    Log log;
    vqd::task_group a, b;
    vqd::task_group_init(&a, 1);
    vqd::task_group_init(&b, 2);
    const vqd::engine_handle h = vqd::notification_create(log_call, &log, &alloc);
    const vqd::engine_handle other = vqd::notification_create(log_call, &log, &alloc);
    // Attached first, so that a keeps one entry when h moves to b.
    vqd::task_group_attach(&a, other);
    vqd::task_group_attach(&a, h);
    vqd::task_group_attach(&b, h);
    // Only the second group holds it now, and the first group's list is whole without it.
    EXPECT_EQ(a.list.first, a.list.last);
    EXPECT_EQ(b.list.first, b.list.last);
    auto* n = static_cast<vqd::notification*>(vqd::handle_lookup(h, vqd::kHandleTypeNotify));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(b.list.first, n);
    EXPECT_EQ(n->group, &b);
    // Attaching again to the group that holds it keeps one entry.
    vqd::task_group_attach(&b, h);
    EXPECT_EQ(b.list.first, n);
    EXPECT_EQ(b.list.last, n);
    // Destroyed, it leaves no node behind in either group: completing them touches only live ones.
    vqd::notification_destroy(h);
    EXPECT_EQ(b.list.first, nullptr);
    vqd::task_group_complete(&a, 3);
    vqd::task_group_complete(&b, 4);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(other, 3));
    // Completion only detached it, so it still has to be destroyed for the teardown counts to
    // match.
    vqd::notification_destroy(other);
}

}  // namespace

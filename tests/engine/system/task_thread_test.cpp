#include "engine/system/task_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/handle.h"
#include "engine/system/thread_block.h"
#include "tests/engine/system/loop_join_record.h"
#include "engine/system/worker_pacing.h"

namespace {

class TaskThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::handle_table_init(256), 0u); }
    void TearDown() override {
        vqd::mt_task_stop();
        EXPECT_EQ(vqd::g_library_context->handle_free_count, 256u);
        vqd::handle_table_release();
    }
    static uint32_t handles_in_use() { return 256 - vqd::g_library_context->handle_free_count; }
};

struct LoopRecord {
    std::vector<std::atomic<int>> hits;
    std::atomic<uint32_t> participants_seen{0};  // bit per participant
    std::atomic<int> bad_worker{0};
    explicit LoopRecord(uint32_t n) : hits(n) {}
};

void record_item(uint32_t participant, void* context, uint32_t item) {
    auto* r = static_cast<LoopRecord*>(context);
    r->hits[item].fetch_add(1);
    r->participants_seen.fetch_or(1u << participant);
    const uint32_t w = vqd::t_thread_block.worker_number;
    if (participant != 0 && w != participant + 6) r->bad_worker.fetch_add(1);
}

TEST_F(TaskThreads, ParticipantCounts) {
    struct Case {
        int32_t wanted;
        uint32_t count;
        uint32_t result;
        uint32_t threads;
    };
    constexpr Case kCases[] = {{20, 8, 0, 7}, {4, 4, 0, 3}, {0, 2, 0, 1}, {-3, 2, 0, 1}, {1, 1, 1, 0}};
    for (const Case& c : kCases) {
        EXPECT_EQ(vqd::mt_task_start(c.wanted), c.result) << c.wanted;
        EXPECT_EQ(vqd::mt_task_count(), c.count) << c.wanted;
        // Each thread holds a handle; two semaphores come with any thread.
        EXPECT_EQ(handles_in_use(), c.threads == 0 ? 0 : c.threads + 2) << c.wanted;
        vqd::mt_task_stop();
        EXPECT_EQ(vqd::mt_task_count(), 0u);
        EXPECT_EQ(handles_in_use(), 0u);
    }
}

TEST_F(TaskThreads, ParallelForRunsEveryItemOnceOnTheThreads) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    LoopRecord r(10000);
    EXPECT_EQ(vqd::mt_parallel_for(record_item, &r, 10000), 0u);
    for (auto& h : r.hits) ASSERT_EQ(h.load(), 1);
    EXPECT_EQ(r.participants_seen.load() & ~0xFu, 0u);
    EXPECT_EQ(r.bad_worker.load(), 0);
}

// Whether a loop started now would be spread: not without threads, not while loops are forced onto one
// thread, not inside an item, and not while another thread's loop holds the pool; a loop that is spread
// when the answer is yes.
void note_availability(uint32_t, void* context, uint32_t) {
    static_cast<std::atomic<uint32_t>*>(context)->fetch_or(vqd::mt_parallel_available() != 0 ? 2u : 1u);
}

TEST_F(TaskThreads, ParallelAvailableSaysWhetherALoopWouldBeSpread) {
    EXPECT_EQ(vqd::mt_parallel_available(), 0u);  // no threads
    ASSERT_EQ(vqd::mt_task_start(3), 0u);
    EXPECT_EQ(vqd::mt_parallel_available(), 1u);
    LoopRecord r(64);
    EXPECT_EQ(vqd::mt_parallel_for(record_item, &r, 64), 0u);  // spread, as said
    vqd::mt_force_single_thread(true);
    EXPECT_EQ(vqd::mt_parallel_available(), 0u);
    vqd::mt_force_single_thread(false);
    std::atomic<uint32_t> inside{0};
    vqd::mt_parallel_for(note_availability, &inside, 16);
    EXPECT_EQ(inside.load(), 1u);  // every item: no
    std::atomic<bool> release{false};
    auto hold = [](uint32_t, void* context, uint32_t) {
        while (!static_cast<std::atomic<bool>*>(context)->load()) std::this_thread::yield();
    };
    std::thread owner([&] { vqd::mt_parallel_for(hold, &release, 2); });
    while (vqd::mt_parallel_available() != 0) std::this_thread::yield();  // the owner took the pool
    release.store(true);
    owner.join();
    EXPECT_EQ(vqd::mt_parallel_available(), 1u);
}

TEST_F(TaskThreads, SmallLoopsAndASingleParticipantRunInline) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    LoopRecord one(1);
    EXPECT_EQ(vqd::mt_parallel_for(record_item, &one, 1), 1u);
    EXPECT_EQ(one.participants_seen.load(), 1u);
    vqd::mt_task_stop();

    ASSERT_EQ(vqd::mt_task_start(1), 1u);
    LoopRecord r(100);
    EXPECT_EQ(vqd::mt_parallel_for(record_item, &r, 100), 1u);
    EXPECT_EQ(r.participants_seen.load(), 1u);  // participant 0 only
    for (auto& h : r.hits) EXPECT_EQ(h.load(), 1);
    int calls = 0;
    EXPECT_EQ(vqd::mt_run_async([](void* c) { ++*static_cast<int*>(c); }, &calls), 1u);
    EXPECT_EQ(calls, 1);
}

TEST_F(TaskThreads, RunAsyncUsesOneThreadAndRunsInlineWhileALoopRuns) {
    ASSERT_EQ(vqd::mt_task_start(3), 0u);
    std::atomic<uint32_t> worker{0};
    const uint32_t r = vqd::mt_run_async(
        [](void* w) { static_cast<std::atomic<uint32_t>*>(w)->store(vqd::t_thread_block.worker_number); }, &worker);
    EXPECT_EQ(r, 0u);
    vqd::mt_wait_async(r);
    EXPECT_TRUE(worker.load() == 7 || worker.load() == 8) << worker.load();

    // Inside a running loop the busy flag is set: run_async calls at once and returns 1.
    struct Inner {
        std::atomic<int> inline_runs{0};
        std::atomic<int> results_not_one{0};
    } inner;
    vqd::mt_parallel_for(
        [](uint32_t, void* c, uint32_t) {
            auto* in = static_cast<Inner*>(c);
            const uint32_t res = vqd::mt_run_async([](void* x) { static_cast<Inner*>(x)->inline_runs.fetch_add(1); }, in);
            if (res != 1) in->results_not_one.fetch_add(1);
            vqd::mt_wait_async(res);  // does nothing for 1
        },
        &inner, 50);
    EXPECT_EQ(inner.inline_runs.load(), 50);
    EXPECT_EQ(inner.results_not_one.load(), 0);
    // The flag is free again afterwards.
    LoopRecord after(64);
    EXPECT_EQ(vqd::mt_parallel_for(record_item, &after, 64), 0u);
}

// A loop started inside an item runs inline under the participant number of that item, so it can keep
// using that participant's scratch.
TEST_F(TaskThreads, NestedLoopsKeepTheirItemsParticipant) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    struct Outer {
        std::atomic<int> mismatches{0};
        std::atomic<int> inner_items{0};
        std::atomic<uint32_t> participants_seen{0};
    } outer;
    struct Inner {
        Outer* outer;
        uint32_t participant;
    };
    EXPECT_EQ(vqd::mt_parallel_for(
                  [](uint32_t participant, void* c, uint32_t) {
                      auto* o = static_cast<Outer*>(c);
                      o->participants_seen.fetch_or(1u << participant);
                      Inner in{o, participant};
                      const uint32_t r = vqd::mt_parallel_for(
                          [](uint32_t p, void* ic, uint32_t) {
                              auto* i = static_cast<Inner*>(ic);
                              if (p != i->participant) i->outer->mismatches.fetch_add(1);
                              i->outer->inner_items.fetch_add(1);
                          },
                          &in, 5);
                      if (r != 1) o->mismatches.fetch_add(1);
                  },
                  &outer, 400),
              0u);
    EXPECT_EQ(outer.mismatches.load(), 0);
    EXPECT_EQ(outer.inner_items.load(), 2000);
    EXPECT_EQ(outer.participants_seen.load() & ~0xFu, 0u);
}

// Several threads dispatch loops and single calls at once: the busy flag makes the losers run inline,
// and every item of every loop still runs exactly once.
TEST_F(TaskThreads, ConcurrentDispatchersEachGetEveryItemOnce) {
    ASSERT_EQ(vqd::mt_task_start(8), 0u);
    constexpr int kCallers = 4;
    constexpr int kRounds = 200;
    std::atomic<int> errors{0};
    std::atomic<int> async_runs{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&errors, &async_runs, c] {
            for (int round = 0; round < kRounds; ++round) {
                LoopRecord r(50 + (round * 13 + c) % 200);
                vqd::mt_parallel_for(record_item, &r, uint32_t(r.hits.size()));
                for (auto& h : r.hits)
                    if (h.load() != 1) errors.fetch_add(1);
                if (r.bad_worker.load() != 0) errors.fetch_add(1);
                const uint32_t res =
                    vqd::mt_run_async([](void* a) { static_cast<std::atomic<int>*>(a)->fetch_add(1); }, &async_runs);
                vqd::mt_wait_async(res);
            }
        });
    }
    for (auto& t : callers) t.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(async_runs.load(), kCallers * kRounds);
}

// Loops and single calls with pauses between them long enough for the threads to fall asleep, and loops
// right after each other: every item runs once whether the threads were watching or had to be woken.
TEST_F(TaskThreads, DispatchesAfterTheThreadsSleptAndBackToBack) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    std::atomic<int> async_runs{0};
    for (int round = 0; round < 60; ++round) {
        LoopRecord r(1 + (round * 37) % 300);
        vqd::mt_parallel_for(record_item, &r, uint32_t(r.hits.size()));
        for (auto& h : r.hits) ASSERT_EQ(h.load(), 1) << round;
        EXPECT_EQ(r.bad_worker.load(), 0);
        const uint32_t res = vqd::mt_run_async([](void* a) { static_cast<std::atomic<int>*>(a)->fetch_add(1); }, &async_runs);
        vqd::mt_wait_async(res);
        EXPECT_EQ(async_runs.load(), round + 1);
        if (round % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

TEST_F(TaskThreads, ALoopWakesTheSleepingThreadsThroughOneWakeByItsCaller) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the threads stop watching and sleep
        loop_join::JoinRecord r;
        r.want = loop_join::ParticipantsOfALoop();
        const uint64_t before = vqd::mt_task_caller_wakes();
        EXPECT_EQ(vqd::mt_parallel_for(loop_join::wait_for_everyone, &r, 4 * vqd::mt_task_count()), 0u);
        EXPECT_EQ(r.timed_out.load(), 0) << round;
        EXPECT_EQ(r.Count(), r.want) << round;
        EXPECT_EQ(vqd::mt_task_caller_wakes() - before, 1u) << round;
    }
}

// After a loop one thread watches for the next dispatch while the others sleep (they found no watching
// place): a loop dispatched then costs its caller no wake. The watching thread takes it up and wakes the
// others, and every participant holds an item. The watching lasts a short while only, so a round counts
// when that state was seen just before the dispatch.
TEST_F(TaskThreads, AWatchingThreadWakesTheSleepingOnesForItsCaller) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    const uint32_t processors = vqd::usable_processors();
    const uint32_t places = processors <= 2 ? 1 : processors - 1;
    const uint32_t others = vqd::mt_task_count() - 2;  // the task threads beside the watching one
    uint32_t held = 0;
    while (held + 1 < places && vqd::pacing_take_watch(64)) ++held;
    int counted = 0, without_wake = 0;
    for (int round = 0; round < 200 && counted < 5; ++round) {
        loop_join::JoinRecord first;
        first.want = loop_join::ParticipantsOfALoop();
        vqd::mt_parallel_for(loop_join::wait_for_everyone, &first, 4 * vqd::mt_task_count());
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (vqd::mt_task_sleeping() < others && std::chrono::steady_clock::now() < until) {}
        const bool one_watching = vqd::mt_task_sleeping() == others;
        loop_join::JoinRecord r;
        r.want = first.want;
        const uint64_t before = vqd::mt_task_caller_wakes();
        EXPECT_EQ(vqd::mt_parallel_for(loop_join::wait_for_everyone, &r, 4 * vqd::mt_task_count()), 0u);
        const uint64_t woke = vqd::mt_task_caller_wakes() - before;
        EXPECT_EQ(r.timed_out.load(), 0) << round;
        EXPECT_EQ(r.Count(), r.want) << round;
        if (!one_watching) continue;
        ++counted;
        if (woke == 0) ++without_wake;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (bool taken = true; held > 0; --held, taken = true) vqd::pacing_give_watch(taken);
    ASSERT_GT(counted, 0) << "the state was never seen";
    EXPECT_GT(without_wake, 0) << "the caller woke a thread although one was watching";
}

struct TrampolineCall {
    void* context = nullptr;
    uint32_t a = 0, b = 0;
    std::atomic<int> calls{0};
};

void record_bound_pair(void* context, uint32_t a, uint32_t b) {
    auto* call = static_cast<TrampolineCall*>(static_cast<std::pair<TrampolineCall*, int>*>(context)->first);
    call->context = context;
    call->a = a;
    call->b = b;
    call->calls.fetch_add(1);
}

void record_bound(void* context) { static_cast<TrampolineCall*>(context)->calls.fetch_add(1); }

TEST_F(TaskThreads, TrampolineCallsTheStoredFunctionWithTheStoredContext) {
    TrampolineCall call;
    std::pair<TrampolineCall*, int> context{&call, 7};
    const vqd::mt_task_binding<uint32_t, uint32_t> pair{record_bound_pair, &context};
    vqd::mt_task_trampoline<uint32_t, uint32_t>(const_cast<void*>(static_cast<const void*>(&pair)), 3, 4);
    EXPECT_EQ(call.context, &context);  // the stored context, not the binding
    EXPECT_EQ(call.a, 3u);
    EXPECT_EQ(call.b, 4u);
    EXPECT_EQ(call.calls.load(), 1);

    // Through a single call on a task thread: the binding stands in for the argument.
    ASSERT_EQ(vqd::mt_task_start(3), 0u);
    TrampolineCall async;
    const vqd::mt_task_binding<> single{record_bound, &async};
    const uint32_t run = vqd::mt_run_async(vqd::mt_task_trampoline<>, const_cast<void*>(static_cast<const void*>(&single)));
    vqd::mt_wait_async(run);
    EXPECT_EQ(async.calls.load(), 1);
}

}  // namespace

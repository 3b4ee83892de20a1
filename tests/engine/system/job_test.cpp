#include "engine/system/job.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/handle.h"
#include "engine/system/thread_block.h"
#include "engine/system/worker_pacing.h"

namespace {

class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(1024), 0u);
        ASSERT_EQ(vqd::job_system_start(), 0u);
    }
    void TearDown() override {
        vqd::job_frame_end();
        vqd::job_system_stop();
        EXPECT_EQ(vqd::g_library_context->handle_free_count, 1024u);  // threads and semaphore gone
        vqd::handle_table_release();
    }
};

// Submits n jobs as one batch, each adding one to its own cell; returns the ticket.
uint32_t submit_counting_batch(std::atomic<int>* cells, uint32_t n) {
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slots = vqd::job_alloc_slots(&ticket, n);
    if (slots == nullptr) return 0;
    for (uint32_t i = 0; i < n; ++i) slots[i] = [cell = &cells[i]] { cell->fetch_add(1); };
    vqd::job_wake_batch(ticket);
    return ticket;
}

// The system keeps the first 15 characters of a thread name.
int threads_named(const std::string& prefix) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

TEST_F(Jobs, StartsSixNamedWorkersAndTheServer) {
    EXPECT_EQ(threads_named("vqd::job_func("), 6);
    EXPECT_EQ(threads_named("vqd::server_job"), 1);
}

// The server sleeps while nothing is announced: its loop count stays put however long the engine idles,
// and one announcement wakes it once.
TEST_F(Jobs, ServerSleepsUntilWorkIsAnnounced) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it settle into its sleep
    const uint64_t settled = vqd::job_server_rounds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(vqd::job_server_rounds() - settled, 1u) << "the server went round its loop without work";
    for (int round = 0; round < 3; ++round) {
        const uint64_t before = vqd::job_server_rounds();
        std::atomic<int> ran{0};
        uint32_t ticket = 0;
        *vqd::job_alloc_slot(&ticket) = [&ran] { ran.fetch_add(1); };
        vqd::job_add_pending_wake();
        vqd::job_wait_batch(ticket);  // only the server passes the wake on to a worker
        EXPECT_EQ(ran.load(), 1);
        EXPECT_GE(vqd::job_server_rounds(), before + 1);
    }
}

TEST_F(Jobs, SingleJobRunsOnAWorkerAndItsTicketCompletes) {
    std::atomic<uint32_t> worker{99};
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ticket, 0x00010000u);  // generation 0, one job, slot 0
    *slot = [&worker] { worker.store(vqd::t_thread_block.worker_number); };
    vqd::job_add_pending_wake();
    vqd::job_wait_batch(ticket);
    EXPECT_EQ(vqd::job_batch_done(ticket), 1u);
    EXPECT_LE(worker.load(), 6u);  // a worker (1-6), or the waiting main thread (0) that helped
}

// Idle workers watch for work only in places shared with the task threads; a worker that finds none taken
// still runs what the server wakes it for, and one that goes to sleep gives its place back.
TEST_F(Jobs, WorkersRunJobsWhileEveryWatchingPlaceIsTakenAndGiveTheirsBackAsleep) {
    uint32_t held = 0;
    while (vqd::pacing_take_watch(64)) ++held;
    std::atomic<uint32_t> worker{99};
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
    ASSERT_NE(slot, nullptr);
    *slot = [&worker] { worker.store(vqd::t_thread_block.worker_number); };
    vqd::job_add_pending_wake();
    // Polled without helping: only a worker can run it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (vqd::job_batch_done(ticket) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(vqd::job_batch_done(ticket), 1u);
    EXPECT_GE(worker.load(), 1u);
    EXPECT_LE(worker.load(), 6u);
    for (bool taken = true; held > 0; --held, taken = true) vqd::pacing_give_watch(taken);
    // More work, then nothing: the workers watch for a while, then sleep with no place kept.
    std::atomic<int> cells[64] = {};
    vqd::job_wait_batch(submit_counting_batch(cells, 64));
    const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (vqd::pacing_watchers().load() != 0 && std::chrono::steady_clock::now() < idle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(vqd::pacing_watchers().load(), 0u);
}

TEST(WatchingPlaces, NeverMoreHoldersThanTheLimitUnderManyThreads) {
    constexpr uint32_t kLimit = 3;
    std::atomic<uint32_t> holders{0}, most{0}, refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                bool held = vqd::pacing_take_watch(kLimit);
                if (!held) {
                    refused.fetch_add(1);
                    continue;
                }
                const uint32_t now = holders.fetch_add(1) + 1;
                for (uint32_t seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                holders.fetch_sub(1);
                vqd::pacing_give_watch(held);
                EXPECT_FALSE(held);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_LE(most.load(), kLimit);
    EXPECT_GE(most.load(), 1u);
    EXPECT_EQ(vqd::pacing_watchers().load(), 0u) << "every place taken was given back";
}

TEST_F(Jobs, BatchOf255RunsEveryJobOnce) {
    std::vector<std::atomic<int>> cells(255);
    const uint32_t ticket = submit_counting_batch(cells.data(), 255);
    ASSERT_NE(ticket, 0u);
    EXPECT_EQ((ticket >> 16) & 0xFF, 255u);
    vqd::job_wait_batch(ticket);
    for (auto& c : cells) EXPECT_EQ(c.load(), 1);
    uint32_t refused = 0;
    EXPECT_EQ(vqd::job_alloc_slots(&refused, 256), nullptr);  // more than a ticket can name
    EXPECT_EQ(vqd::job_alloc_slots(&refused, 0), nullptr);
}

TEST_F(Jobs, TicketOfAnEndedFrameReadsAsDone) {
    std::vector<std::atomic<int>> cells(10);
    const uint32_t ticket = submit_counting_batch(cells.data(), 10);
    vqd::job_frame_end();
    EXPECT_EQ(vqd::job_batch_done(ticket), 1u);
    vqd::job_wait_batch(ticket);  // returns at once
    // A new batch of the new frame reuses slot 0 under generation 1.
    const uint32_t next = submit_counting_batch(cells.data(), 1);
    EXPECT_EQ(next, 0x01010000u);
    vqd::job_wait_batch(next);
    EXPECT_EQ(cells[0].load(), 2);
}

TEST_F(Jobs, GenerationWrapsFrom255To1) {
    auto generation_of_next_job = [] {
        uint32_t ticket = 0;
        *vqd::job_alloc_slot(&ticket) = [] {};
        vqd::job_add_pending_wake();
        vqd::job_wait_batch(ticket);
        return ticket >> 24;
    };
    EXPECT_EQ(generation_of_next_job(), 0u);
    for (int i = 0; i < 255; ++i) vqd::job_frame_end();
    EXPECT_EQ(generation_of_next_job(), 255u);
    vqd::job_frame_end();
    EXPECT_EQ(generation_of_next_job(), 1u);
}

TEST_F(Jobs, FullSlotTableRefusesWithoutHanging) {
    std::vector<std::atomic<int>> cells(vqd::csl_job::kCapacity);
    std::vector<uint32_t> tickets;
    // 32 batches of 255 and one of 32 fill the 8,192 slots exactly.
    for (uint32_t first = 0; first < 8160; first += 255) tickets.push_back(submit_counting_batch(&cells[first], 255));
    tickets.push_back(submit_counting_batch(&cells[8160], 32));
    for (uint32_t t : tickets) ASSERT_NE(t, 0u);
    uint32_t ticket = 123;
    EXPECT_EQ(vqd::job_alloc_slot(&ticket), nullptr);
    EXPECT_EQ(ticket, 0u);
    EXPECT_EQ(vqd::job_batch_done(ticket), 1u);
    vqd::job_wait_all();
    int ran = 0;
    for (auto& c : cells) ran += c.load();
    EXPECT_EQ(ran, int(vqd::csl_job::kCapacity));
}

TEST_F(Jobs, FullFunctorArenaRunsTheRefusedJobsAndTheirSlotsComplete) {
    struct big {
        unsigned char bytes[4096];
    };
    auto make_job = [](big payload, std::atomic<int>* counter) {
        return [payload, counter] { counter->fetch_add(payload.bytes[0]); };
    };
    using job_type = decltype(make_job(big{}, nullptr));
    std::atomic<int> ran{0};
    constexpr uint32_t kObject = (sizeof(vqd::cfunctor_object<job_type>) + 15) & ~15u;
    const uint32_t want = vqd::csl_job::kArenaBytes / kObject;
    uint32_t last = 0;
    for (uint32_t i = 0; i < want + 3; ++i) {
        big payload{};
        payload.bytes[0] = 1;
        *vqd::job_alloc_slot(&last) = make_job(payload, &ran);
        vqd::job_add_pending_wake();
    }
    vqd::job_wait_all();
    EXPECT_EQ(ran.load(), int(want) + 3);  // the three the arena could not hold ran on this thread
    EXPECT_EQ(vqd::job_batch_done(last), 1u);
}

// Submitters keep arena memory across jobs within a frame; memory a thread kept from an ended frame must
// never be handed out again, or a functor would be written over another that is still waiting to run.
TEST_F(Jobs, FunctorMemoryKeptFromAnEndedFrameIsNotReused) {
    std::vector<std::atomic<int>> runs(200);
    // Places a job that counts its own number; announced later, so nothing runs it meanwhile. A functor
    // written over by another would run the other's number twice and its own never.
    auto place = [&](uint32_t number) {
        uint32_t ticket = 0;
        *vqd::job_alloc_slot(&ticket) = [number, cell = &runs[number]] { cell->fetch_add(1); };
    };
    place(0);  // the main thread takes arena memory in this frame
    vqd::job_add_pending_wake();
    vqd::job_frame_end();
    // In the next frame another thread takes the start of the arena first, then the main thread places
    // its jobs: they must not land on the other thread's.
    std::thread([&] {
        for (uint32_t i = 1; i <= 64; ++i) place(i);
    }).join();
    for (uint32_t i = 100; i < 164; ++i) place(i);
    for (int i = 0; i < 128; ++i) vqd::job_add_pending_wake();
    vqd::job_wait_all();
    for (uint32_t i = 0; i < runs.size(); ++i) {
        const int expected = i <= 64 || (i >= 100 && i < 164) ? 1 : 0;
        EXPECT_EQ(runs[i].load(), expected) << "job " << i;
    }
}

TEST_F(Jobs, BarrierHoldsLaterJobsUntilEarlierOnesFinish) {
    constexpr int kBefore = 24;
    std::atomic<int> finished{0};
    std::atomic<int> seen_after_barrier{-1};
    for (int i = 0; i < kBefore; ++i) {
        uint32_t t = 0;
        *vqd::job_alloc_slot(&t) = [&finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            finished.fetch_add(1);
        };
        vqd::job_add_pending_wake();
    }
    vqd::job_barrier();
    uint32_t after = 0;
    *vqd::job_alloc_slot(&after) = [&] { seen_after_barrier.store(finished.load()); };
    vqd::job_add_pending_wake();
    vqd::job_wait_all();  // spins without running jobs
    EXPECT_EQ(seen_after_barrier.load(), kBefore);
}

// The schedule of the nested-wait barrier test: a job held in its worker until released, the worker of the job
// that waits for it, and the barrier jobs that started while that wait was unfinished.
namespace nested_barrier {
std::atomic<std::thread::id> waiter_thread;
std::atomic<bool> waiter_done{false}, held{false}, release{false};
std::atomic<int> barriers_started{0}, barriers_under_waiter{0};
constexpr uint32_t kHeldSlot = 0, kWaiterSlot = 1, kFirstBarrierSlot = 2;

void hook(uint32_t slot) {
    if (slot == kHeldSlot) {
        held.store(true);
        while (!release.load()) std::this_thread::yield();
    } else if (slot >= kFirstBarrierSlot && slot < kFirstBarrierSlot + vqd::csl_job::kWorkerCount) {
        barriers_started.fetch_add(1);
        if (std::this_thread::get_id() == waiter_thread.load() && !waiter_done.load()) barriers_under_waiter.fetch_add(1);
    }
}
}  // namespace nested_barrier

// A job that waits for an earlier job while a barrier is announced behind them must not take a barrier job in
// its wait: the barrier waits for every earlier job, the waiting one among them, which could then never finish.
TEST_F(Jobs, AJobWaitingForAnEarlierJobTakesNoBarrierJobAnnouncedAfterIt) {
    using namespace nested_barrier;
    waiter_thread.store({});
    waiter_done.store(false);
    held.store(false);
    release.store(false);
    barriers_started.store(0);
    barriers_under_waiter.store(0);
    vqd::job_set_run_hook(&hook);
    // Guards against a hang only.
    auto reach = [](auto&& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return condition();
    };
    uint32_t first = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&first);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(first & 0xFFFF, kHeldSlot);
    *slot = [] {};
    vqd::job_add_pending_wake();
    ASSERT_TRUE(reach([] { return held.load(); }));
    uint32_t second = 0;
    slot = vqd::job_alloc_slot(&second);
    ASSERT_NE(slot, nullptr);
    *slot = [first] {
        waiter_thread.store(std::this_thread::get_id());
        vqd::job_wait_batch(first);
        waiter_done.store(true);
    };
    vqd::job_add_pending_wake();
    ASSERT_TRUE(reach([] { return waiter_thread.load() != std::thread::id{}; }));
    vqd::job_barrier();
    // A job after the barrier, run by this thread's wait below: should a barrier job have been taken under the
    // wait, its count lets the barrier go, so that the fault fails the test instead of hanging it.
    uint32_t after = 0;
    slot = vqd::job_alloc_slot(&after);
    ASSERT_NE(slot, nullptr);
    *slot = [] {};
    vqd::job_add_pending_wake();
    // The four idle workers each hold a barrier job; the waiting job's worker, spinning in its wait, has had
    // every chance to take one of the two left.
    const bool four_held = reach([] { return barriers_started.load() >= 4; });
    const int under_waiter_while_held = barriers_under_waiter.load();
    release.store(true);
    vqd::job_wait_batch(after);
    vqd::job_wait_all();
    vqd::job_set_run_hook(nullptr);
    EXPECT_TRUE(four_held);
    EXPECT_TRUE(waiter_done.load());
    EXPECT_EQ(under_waiter_while_held, 0);
    EXPECT_EQ(barriers_under_waiter.load(), 0);
    EXPECT_EQ(barriers_started.load(), int(vqd::csl_job::kWorkerCount));
}

// A job that takes slots while a barrier is open would put its own jobs behind a barrier that waits for it:
// it gets none (the slots go back as empty jobs) and does its work itself; with no barrier open it gets its
// slots, and so it does again once the barrier has let go.
TEST_F(Jobs, AJobTakesNoSlotsWhileABarrierIsOpen) {
    auto reach = [](auto&& condition) {  // guards against a hang only
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return condition();
    };
    struct Seen {
        std::atomic<bool> running{false}, go{false}, finished{false};
        bool wait_for_own = true;  // off where a slot given behind the barrier would hang the test
        std::atomic<int> slot_given{-1}, inline_work{0}, queued_work{0};
        std::atomic<uint32_t> ticket{1};
    };
    // The job: waits for `go`, then takes one slot for its own work, or does it itself.
    auto submit = [](Seen& seen) {
        uint32_t t = 0;
        *vqd::job_alloc_slot(&t) = [&seen] {
            seen.running.store(true);
            while (!seen.go.load()) std::this_thread::yield();
            uint32_t own = 1;
            vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&own);
            seen.slot_given.store(slot != nullptr ? 1 : 0);
            seen.ticket.store(own);
            if (slot != nullptr) {
                *slot = [&seen] { seen.queued_work.fetch_add(1); };
                vqd::job_add_pending_wake();
                if (seen.wait_for_own) vqd::job_wait_batch(own);
            } else {
                seen.inline_work.fetch_add(1);
            }
            seen.finished.store(true);
        };
        vqd::job_add_pending_wake();
    };
    struct Case {
        const char* name;
        bool barrier;
    };
    for (const Case c : {Case{"no barrier", false}, Case{"barrier open", true}, Case{"after the barrier", false}}) {
        Seen seen;
        seen.wait_for_own = !c.barrier;
        submit(seen);
        ASSERT_TRUE(reach([&] { return seen.running.load(); })) << c.name;
        if (c.barrier) vqd::job_barrier();  // waits for the held job, which is still running
        seen.go.store(true);
        ASSERT_TRUE(reach([&] { return seen.finished.load(); })) << c.name;
        vqd::job_wait_all();
        EXPECT_EQ(seen.slot_given.load(), c.barrier ? 0 : 1) << c.name;
        EXPECT_EQ(seen.inline_work.load() + seen.queued_work.load(), 1) << c.name;
        if (c.barrier) {
            EXPECT_EQ(seen.ticket.load(), 0u) << c.name;
        }
    }
}

// A barrier whose jobs the full functor arena refused holds nothing, so it is not left open: a job that takes
// slots afterwards in the same frame still gets them.
TEST_F(Jobs, ABarrierTheArenaRefusedLeavesNoBarrierOpen) {
    std::atomic<bool> go{false};
    std::atomic<int> slot_given{-1};
    // Another thread submits the job that runs ahead of the barrier, then fills the arena to its last byte:
    // large functors (placed on their own), then small ones (its chunk, then what is left, placed exactly).
    // This thread takes no arena memory before the barrier, so the barrier's functors are refused.
    std::thread([&go, &slot_given] {
        uint32_t t = 0;
        *vqd::job_alloc_slot(&t) = [&go, &slot_given] {
            while (!go.load()) std::this_thread::yield();
            uint32_t own = 0;
            vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&own);
            slot_given.store(slot != nullptr ? 1 : 0);
            if (slot != nullptr) {
                *slot = [] {};  // refused too (the arena is full): an empty job
                vqd::job_add_pending_wake();
            }
        };
        vqd::job_add_pending_wake();
        auto fill = [](auto functor) {
            for (int i = 0; i < 2048; ++i) {
                uint32_t ticket = 0;
                vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
                if (slot == nullptr) return false;
                *slot = functor;
                vqd::job_add_pending_wake();
                if (slot->load() == vqd::csl_job::functor_allocator_t::refused_word()) return true;
            }
            return false;
        };
        struct Big {
            std::array<char, 4096> bytes;
        };
        EXPECT_TRUE(fill([big = Big{}] { (void)big; }));
        EXPECT_TRUE(fill([] {}));
    }).join();
    vqd::job_barrier();
    go.store(true);
    vqd::job_wait_all();
    EXPECT_EQ(slot_given.load(), 1);
}

// Jobs submitted once the functor arena is full still do their work (their submitter runs them as it assigns
// them), whether taken alone or as a batch, and a barrier and the jobs after it still complete.
TEST_F(Jobs, JobsTheFullArenaRefusesStillRun) {
    struct Big {
        std::array<char, 4096> bytes;
    };
    auto fill = [](auto functor) {
        for (int i = 0; i < 2048; ++i) {
            uint32_t ticket = 0;
            vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
            if (slot == nullptr) return false;
            *slot = functor;
            vqd::job_add_pending_wake();
            if (slot->load() == vqd::csl_job::functor_allocator_t::refused_word()) return true;
        }
        return false;
    };
    ASSERT_TRUE(fill([big = Big{}] { (void)big; }));
    ASSERT_TRUE(fill([] {}));
    std::atomic<int> cells[6] = {};
    const uint32_t batch = submit_counting_batch(cells, 4);
    ASSERT_NE(batch, 0u);
    uint32_t one = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&one);
    ASSERT_NE(slot, nullptr);
    *slot = [cell = &cells[4]] { cell->fetch_add(1); };
    vqd::job_add_pending_wake();
    vqd::job_barrier();
    const uint32_t after = submit_counting_batch(&cells[5], 1);
    vqd::job_wait_batch(batch);
    vqd::job_wait_batch(one);
    vqd::job_wait_batch(after);
    vqd::job_wait_all();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cells[i].load(), 1) << "job " << i;
}

// Every worker is held in a job that waits for a later one: only the thread that finishes the jobs is left to
// run it, and the finish must not return before it has.
TEST_F(Jobs, FinishingAllRunsAnnouncedJobsItself) {
    constexpr auto kPatience = std::chrono::seconds(2);
    std::atomic<bool> released{false};
    std::atomic<int> held{0}, gave_up{0};
    for (uint32_t i = 0; i < vqd::csl_job::kWorkerCount; ++i) {
        uint32_t t = 0;
        *vqd::job_alloc_slot(&t) = [&] {
            held.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + kPatience;
            while (!released.load())
                if (std::chrono::steady_clock::now() > until) {
                    gave_up.fetch_add(1);
                    return;
                }
        };
        vqd::job_add_pending_wake();
    }
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (held.load() < int(vqd::csl_job::kWorkerCount) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_EQ(held.load(), int(vqd::csl_job::kWorkerCount));
    std::thread::id ran_on;
    uint32_t t = 0;
    *vqd::job_alloc_slot(&t) = [&] {
        ran_on = std::this_thread::get_id();
        released.store(true);
    };
    vqd::job_add_pending_wake();
    vqd::job_finish_all();
    EXPECT_EQ(gave_up.load(), 0);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// Polls the ticket without helping (only workers can run its jobs); false when it is not done in time.
bool done_by_workers(uint32_t ticket) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (vqd::job_batch_done(ticket) == 0)
        if (std::chrono::steady_clock::now() > until) return false;
    return true;
}

// A worker that has just finished a long job looks for more while the server, idle for longer than it
// watches, sleeps: a batch announced then costs the submitter no wake. The looking worker takes a job and
// passes the wake on to the server, which wakes workers for the rest, and every job of the batch is held by
// a worker of its own at once. The looking lasts a short while only, so a round counts when a worker was
// seen looking just before the batch.
TEST_F(Jobs, ALookingWorkerTakesTheWorkAndPassesTheWakeOnForTheSubmitter) {
    constexpr uint32_t kJobs = 4;
    if (vqd::usable_processors() < kJobs + 1) GTEST_SKIP() << "needs " << kJobs + 1 << " processors";
    int counted = 0, without_wake = 0;
    for (int round = 0; round < 40 && counted < 5; ++round) {
        uint32_t long_job = 0;
        *vqd::job_alloc_slot(&long_job) = [] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
            while (std::chrono::steady_clock::now() < until) {}
        };
        vqd::job_add_pending_wake();
        ASSERT_TRUE(done_by_workers(long_job));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (vqd::job_workers_looking() == 0 && std::chrono::steady_clock::now() < until) {}
        const uint64_t wakes = vqd::job_submitter_wakes();
        const bool looked = vqd::job_workers_looking() != 0;
        std::atomic<uint32_t> started{0}, workers{0};
        std::atomic<int> timed_out{0};
        uint32_t ticket = 0;
        vqd::csl_job::function_t* slots = vqd::job_alloc_slots(&ticket, kJobs);
        ASSERT_NE(slots, nullptr);
        for (uint32_t i = 0; i < kJobs; ++i)
            slots[i] = [&started, &workers, &timed_out] {
                workers.fetch_or(1u << vqd::t_thread_block.worker_number);
                started.fetch_add(1);
                const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (started.load() < kJobs)
                    if (std::chrono::steady_clock::now() > patience) {
                        timed_out.fetch_add(1);
                        return;
                    }
            };
        vqd::job_wake_batch(ticket);
        const uint64_t woke = vqd::job_submitter_wakes() - wakes;
        ASSERT_TRUE(done_by_workers(ticket)) << round;
        EXPECT_EQ(timed_out.load(), 0) << round;
        EXPECT_EQ(__builtin_popcount(workers.load()), int(kJobs)) << round;
        EXPECT_EQ(workers.load() & 1u, 0u) << "the submitter ran a job";
        vqd::job_frame_end();
        if (!looked) continue;
        ++counted;
        if (woke == 0) ++without_wake;
    }
    ASSERT_GT(counted, 0) << "no worker was ever seen looking after its job";
    EXPECT_GT(without_wake, 0) << "the submitter woke a thread although a worker was looking";
}

// Single jobs and batches announced with pauses of every length (none; shorter than the workers' idle
// spin; longer than the server's watch): each is run by the workers alone, whether one was looking, the
// server was watching, or every thread slept. With busy frames each frame also runs a batch of padding jobs
// before its end, which makes the next frame busy (the watching places are one fewer then); a frame end with
// few jobs makes the frames quiet again.
void announce_with_pauses(bool busy_frames) {
    constexpr int kPausesUs[] = {0, 0, 3, 20, 0, 80, 400, 0, 2000, 7};
    std::atomic<int> cells[64] = {};
    std::atomic<int> padding[128] = {};
    int expected = 0, singles = 0;
    for (int frame = 0; frame < 12; ++frame) {
        if (busy_frames && frame > 0) {
            EXPECT_TRUE(vqd::pacing_frames_hot()) << frame;
        }
        const int posts = frame % 3 != 2 ? 28 : 3;
        for (int i = 0; i < posts; ++i) {
            const int pause = kPausesUs[(frame * 7 + i) % 10];
            if (pause != 0) std::this_thread::sleep_for(std::chrono::microseconds(pause));
            uint32_t ticket = 0;
            if (i % 4 == 3) {
                ticket = submit_counting_batch(cells, 1 + uint32_t(i % 5));
                expected += 1 + i % 5;
            } else {
                *vqd::job_alloc_slot(&ticket) = [&cells] { cells[63].fetch_add(1); };
                vqd::job_add_pending_wake();
                ++singles;
            }
            ASSERT_TRUE(done_by_workers(ticket)) << "frame " << frame << " post " << i;
        }
        if (busy_frames) {
            ASSERT_TRUE(done_by_workers(submit_counting_batch(padding, 128)));
        }
        vqd::job_frame_end();
    }
    int ran = 0;
    for (int i = 0; i < 63; ++i) ran += cells[i].load();
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(cells[63].load(), singles);
    for (std::atomic<int>& p : padding) EXPECT_EQ(p.load(), busy_frames ? 12 : 0);
    if (busy_frames) {
        EXPECT_TRUE(vqd::pacing_frames_hot());
        vqd::job_frame_end();  // a frame without jobs: the next is quiet
        EXPECT_FALSE(vqd::pacing_frames_hot());
    }
    // At rest nobody keeps looking, and every watching place is given back.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((vqd::job_workers_looking() != 0 || vqd::pacing_watchers().load() != 0) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(vqd::job_workers_looking(), 0u);
    EXPECT_EQ(vqd::pacing_watchers().load(), 0u);
}

TEST_F(Jobs, NoAnnouncementIsLostWhateverTheWorkersAndServerAreDoing) { announce_with_pauses(false); }

TEST_F(Jobs, NoAnnouncementIsLostThroughBusyFramesWhileWorkersLookOnTheBurstWord) { announce_with_pauses(true); }

// Four submitters push batches for several frames while they and the workers run them; every job runs
// exactly once.
TEST_F(Jobs, ManySubmittersOverManyFrames) {
    constexpr int kSubmitters = 4;
    constexpr int kFrames = 20;
    constexpr uint32_t kPerSubmitter = 2000;  // 8,000 of the 8,192 slots per frame
    std::vector<std::atomic<int>> cells(kSubmitters * kPerSubmitter);
    for (int frame = 0; frame < kFrames; ++frame) {
        std::vector<std::thread> submitters;
        for (int s = 0; s < kSubmitters; ++s) {
            submitters.emplace_back([&cells, s, frame] {
                std::atomic<int>* mine = &cells[s * kPerSubmitter];
                std::vector<uint32_t> tickets;
                for (uint32_t done = 0; done < kPerSubmitter;) {
                    const uint32_t n = std::min<uint32_t>(1 + (done * 7 + frame) % 100, kPerSubmitter - done);
                    const uint32_t ticket = submit_counting_batch(mine + done, n);
                    ASSERT_NE(ticket, 0u);
                    tickets.push_back(ticket);
                    done += n;
                    if (tickets.size() % 3 == 0) vqd::job_wait_batch(tickets[tickets.size() / 2]);
                }
                for (uint32_t t : tickets) {
                    vqd::job_wait_batch(t);
                    EXPECT_EQ(vqd::job_batch_done(t), 1u);
                }
            });
        }
        for (auto& t : submitters) t.join();
        vqd::job_frame_end();
        for (auto& c : cells) ASSERT_EQ(c.load(), frame + 1);
    }
}

// Parents that submit and wait for batches of their own, from several submitters at once, beside barriers
// and pauses long enough for the workers to fall asleep: every job runs once, a wait inside a job returns
// only when its children have run, and no job after a barrier starts before the jobs ahead of it finish.
TEST_F(Jobs, JobsThatWaitForJobsAcrossSleepsAndBarriers) {
    constexpr int kSubmitters = 3;
    constexpr uint32_t kParents = 40;
    constexpr uint32_t kChildren = 5;
    struct Record {
        std::atomic<int> parents{0};
        std::atomic<int> children{0};
        std::atomic<int> early_parent_returns{0};
    };
    for (int frame = 0; frame < 12; ++frame) {
        Record record;
        std::atomic<int> before_barrier{0};
        std::atomic<int> seen_after_barrier{-1};
        std::vector<std::thread> submitters;
        for (int s = 0; s < kSubmitters; ++s) {
            submitters.emplace_back([&record] {
                uint32_t ticket = 0;
                vqd::csl_job::function_t* slots = vqd::job_alloc_slots(&ticket, kParents);
                ASSERT_NE(slots, nullptr);
                for (uint32_t i = 0; i < kParents; ++i) {
                    slots[i] = [r = &record] {
                        std::atomic<int> mine{0};
                        uint32_t child_ticket = 0;
                        vqd::csl_job::function_t* children = vqd::job_alloc_slots(&child_ticket, kChildren);
                        if (children == nullptr) return;
                        for (uint32_t c = 0; c < kChildren; ++c)
                            children[c] = [r, m = &mine] {
                                r->children.fetch_add(1);
                                m->fetch_add(1);
                            };
                        vqd::job_wake_batch(child_ticket);
                        vqd::job_wait_batch(child_ticket);
                        if (mine.load() != int(kChildren)) r->early_parent_returns.fetch_add(1);
                        r->parents.fetch_add(1);
                    };
                }
                vqd::job_wake_batch(ticket);
                vqd::job_wait_batch(ticket);
            });
        }
        for (auto& t : submitters) t.join();
        // Slow jobs, a barrier, and jobs that must see them all finished, announced together so that
        // the workers take them in runs.
        constexpr uint32_t kSlow = 40, kAfter = 40;
        uint32_t slow_ticket = 0;
        vqd::csl_job::function_t* slow = vqd::job_alloc_slots(&slow_ticket, kSlow);
        ASSERT_NE(slow, nullptr);
        for (uint32_t i = 0; i < kSlow; ++i)
            slow[i] = [&before_barrier] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                before_barrier.fetch_add(1);
            };
        vqd::job_barrier();
        uint32_t after_ticket = 0;
        vqd::csl_job::function_t* after = vqd::job_alloc_slots(&after_ticket, kAfter);
        ASSERT_NE(after, nullptr);
        for (uint32_t i = 0; i < kAfter; ++i)
            after[i] = [&] {
                const int seen = before_barrier.load();
                int low = seen_after_barrier.load();
                while ((low < 0 || seen < low) && !seen_after_barrier.compare_exchange_weak(low, seen)) {
                }
            };
        vqd::job_wake_batch(after_ticket);
        vqd::job_wake_batch(slow_ticket);
        vqd::job_wait_all();
        EXPECT_EQ(record.parents.load(), int(kSubmitters * kParents));
        EXPECT_EQ(record.children.load(), int(kSubmitters * kParents * kChildren));
        EXPECT_EQ(record.early_parent_returns.load(), 0);
        EXPECT_EQ(seen_after_barrier.load(), int(kSlow));
        vqd::job_frame_end();
        if (frame % 3 == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the workers sleep
    }
}

TEST(JobSystem, StartsAndStopsRepeatedly) {
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(vqd::job_system_start(), 0u);
        std::atomic<int> ran{0};
        uint32_t t = 0;
        *vqd::job_alloc_slot(&t) = [&ran] { ran.fetch_add(1); };
        vqd::job_add_pending_wake();
        vqd::job_wait_batch(t);
        EXPECT_EQ(ran.load(), 1);
        vqd::job_system_stop();
    }
    EXPECT_EQ(vqd::g_library_context->handle_free_count, 64u);
    vqd::handle_table_release();
}

// A functor aligned beyond what the arena gives cannot be placed in a slot; ordinary ones can.
struct alignas(64) WideCapture {
    float lanes[16];
};
using JobFunction = vqd::csl_job::function_t;
template <typename F>
constexpr bool kAssignable = std::is_assignable_v<JobFunction&, F>;
static_assert(kAssignable<decltype([] {})>);
static_assert(kAssignable<decltype([x = 1.0] { (void)x; })>);
static_assert(!kAssignable<decltype([w = WideCapture{}] { (void)w; })>);
static_assert(vqd::csl_job::functor_allocator_t::kAlignment == 16);

// A word over an allocator that frees what it is given, so that functors may hold resources.
struct HeapFunctors {
    static constexpr size_t kAlignment = 16;
    static constexpr bool kForgetsFunctors = false;
    static inline bool refuse = false;
    static inline int live_blocks = 0;
    static inline size_t last_freed_size = 0;
    static void* allocate(size_t size) {
        if (refuse) return nullptr;
        ++live_blocks;
        return ::operator new(size, std::align_val_t{kAlignment});
    }
    static void deallocate(void* p, size_t size) {
        --live_blocks;
        last_freed_size = size;
        ::operator delete(p, std::align_val_t{kAlignment});
    }
    static uint64_t refused_word() { return 1; }  // no functor lives at address 1
};
using HeapFunction = vqd::t_dynamic_function<void(), HeapFunctors>;

// Destroying a word runs its functor's destructor once (releasing what the functor holds) and frees its
// storage; an empty or refused word has nothing to destroy; a functor replaced by another goes at once.
TEST(JobFunction, DestroyingAWordDestroysTheFunctorItHolds) {
    struct Case {
        const char* what;
        int assignments;
        bool refused;
        long holders_while_held;  // references to the resource while the word lives
    };
    constexpr Case kCases[] = {
        {"empty", 0, false, 1},
        {"filled", 1, false, 2},
        {"filled twice", 2, false, 2},
        {"refused", 1, true, 1},
    };
    for (const Case& c : kCases) {
        auto resource = std::make_shared<int>(7);
        HeapFunctors::refuse = c.refused;
        HeapFunctors::last_freed_size = 0;
        int ran = 0;
        {
            HeapFunction word;
            for (int i = 0; i < c.assignments; ++i) word = [resource, &ran] { ran += *resource; };
            EXPECT_EQ(resource.use_count(), c.holders_while_held) << c.what;
            EXPECT_EQ(HeapFunctors::live_blocks, c.assignments > 0 && !c.refused ? 1 : 0) << c.what;
        }
        EXPECT_EQ(resource.use_count(), 1) << c.what;
        EXPECT_EQ(HeapFunctors::live_blocks, 0) << c.what;
        EXPECT_EQ(ran, 0) << c.what << ": destroying a functor does not run it";
        if (c.assignments > 0 && !c.refused) {
            EXPECT_GE(HeapFunctors::last_freed_size, sizeof(std::shared_ptr<int>)) << c.what;
        }
    }
    HeapFunctors::refuse = false;
}

}  // namespace

#include "engine/system/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "engine/base/library_context.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"

namespace {

class Threads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::handle_table_init(256), 0u); }
    void TearDown() override { vqd::handle_table_release(); }
};

const vqd::thread_record* record(vqd::engine_handle h) {
    return static_cast<const vqd::thread_record*>(vqd::handle_lookup(h, vqd::kHandleTypeThread));
}

TEST_F(Threads, JoinReturnsTheEntryResult) {
    const vqd::engine_handle h =
        vqd::thread_create([](uint64_t a) { return uint32_t(a * 2); }, 21, "worker", vqd::kThreadAnyProcessor,
                           vqd::kThreadPriorityNormal, 0x20000);
    ASSERT_NE(h, vqd::kNullHandle);
    EXPECT_GT(vqd::thread_get_id(h), 0);
    EXPECT_EQ(vqd::thread_join(h), 42u);
    EXPECT_EQ(vqd::thread_join(h), 0u);  // no longer a live thread
    EXPECT_EQ(vqd::thread_get_id(h), -1);
    EXPECT_EQ(vqd::g_library_context->handle_free_count, 256u);
}

TEST_F(Threads, NamesAreKeptToTwentySevenCharacters) {
    struct Case {
        const char* name;
        const char* kept;
    };
    const Case kCases[] = {
        {"0123456789012345678901234567890123456789", "012345678901234567890123456"},
        {nullptr, "vqd::thread(nullptr)"},
        {"vqd::job_func(3)", "vqd::job_func(3)"},
    };
    for (const Case& c : kCases) {
        vqd::engine_handle gate = vqd::semaphore_create(0);
        const vqd::engine_handle h = vqd::thread_create(
            [](uint64_t g) { return vqd::semaphore_wait(vqd::engine_handle(g)); }, gate, c.name,
            vqd::kThreadAnyProcessor, vqd::kThreadPriorityNormal, 0);
        ASSERT_NE(h, vqd::kNullHandle);
        EXPECT_STREQ(record(h)->name, c.kept);
        EXPECT_EQ(std::memcmp(record(h)->tag, "HTRD", 4), 0);
        vqd::semaphore_signal(gate);
        EXPECT_EQ(vqd::thread_join(h), vqd::kWaitSignalled);
        vqd::semaphore_destroy(gate);
    }
}

TEST_F(Threads, AnEngineThreadIsRegisteredAndRunsWithFlushToZero) {
    const vqd::engine_handle h = vqd::thread_create(
        [](uint64_t) {
            uint32_t result = vqd::t_thread_block.thread_index != 0 ? 1 : 0;
#if defined(__x86_64__)
            const unsigned csr = _mm_getcsr();
            if ((csr & 0x8040u) == 0x8040u && (csr & 0x6000u) == 0) result |= 2;
#else
            result |= 2;
#endif
            return result;
        },
        0, "probe", vqd::kThreadAnyProcessor, vqd::kThreadPriorityNormal, 0);
    EXPECT_EQ(vqd::thread_join(h), 3u);
}

TEST_F(Threads, AffinityWithoutSharedProcessorsMeansEveryProcessor) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof(process), &process), 0);
    int process_cpus = CPU_COUNT(&process);
    uint64_t foreign = 0;
    for (int cpu = 63; cpu >= 0; --cpu)
        if (!CPU_ISSET(cpu, &process)) {
            foreign = uint64_t{1} << cpu;
            break;
        }
    if (foreign == 0) GTEST_SKIP() << "the process may use all 64 processors";
    const vqd::engine_handle h = vqd::thread_create(
        [](uint64_t) {
            cpu_set_t set;
            sched_getaffinity(0, sizeof(set), &set);
            return uint32_t(CPU_COUNT(&set));
        },
        0, "affinity", foreign, vqd::kThreadPriorityNormal, 0);
    EXPECT_EQ(vqd::thread_join(h), uint32_t(process_cpus));
}

// The nice value the system runs a thread at (the process's own for pid 0).
int system_nice(uint32_t id) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id != 0 ? id : static_cast<id_t>(getpid()));
    EXPECT_EQ(errno, 0);
    return nice;
}

// Raising a thread above the process needs privileges here, so whether a raise is taken depends on who
// runs the test: what the engine reports must agree with what the system did.
TEST_F(Threads, PrioritiesAreRecordedAndStaleHandlesRefused) {
    vqd::engine_handle gate = vqd::semaphore_create(0);
    const vqd::engine_handle h =
        vqd::thread_create([](uint64_t g) { return vqd::semaphore_wait(vqd::engine_handle(g)); }, gate, "prio",
                           vqd::kThreadAnyProcessor, vqd::kThreadPriorityAboveNormal, 0);
    const int base = system_nice(0);
    const uint32_t id = uint32_t(vqd::thread_get_id(h));
    if (system_nice(id) == base - 5) {
        EXPECT_EQ(vqd::thread_get_priority(h), vqd::kThreadPriorityAboveNormal);
    } else {
        EXPECT_EQ(vqd::thread_get_priority(h), vqd::kThreadPriorityNormal);  // refused: the process's own
    }
    const int before = vqd::thread_get_priority(h);
    if (vqd::thread_set_priority(h, vqd::kThreadPriorityHighest)) {
        EXPECT_EQ(vqd::thread_get_priority(h), vqd::kThreadPriorityHighest);
        EXPECT_EQ(system_nice(id), base - 10);
    } else {
        EXPECT_EQ(vqd::thread_get_priority(h), before);
    }
    EXPECT_FALSE(vqd::thread_set_priority(gate, 0));  // a semaphore is not a thread
    EXPECT_EQ(vqd::thread_get_priority(gate), -1);
    vqd::semaphore_signal(gate);
    vqd::thread_join(h);
    EXPECT_FALSE(vqd::thread_set_priority(h, 0));
    vqd::semaphore_destroy(gate);
}

// A priority goes to the system thread as a nice value from the process's own: lowering is always taken,
// an unknown value always refused, a raise taken only with the privilege for it; a refusal changes nothing.
TEST_F(Threads, APriorityIsGivenToTheSystemThreadAndRefusalsAreReported) {
    vqd::engine_handle gate = vqd::semaphore_create(0);
    const vqd::engine_handle h =
        vqd::thread_create([](uint64_t g) { return vqd::semaphore_wait(vqd::engine_handle(g)); }, gate, "nice",
                           vqd::kThreadAnyProcessor, vqd::kThreadPriorityNormal, 0);
    const int base = system_nice(0);
    const uint32_t id = uint32_t(vqd::thread_get_id(h));
    EXPECT_EQ(system_nice(id), base);
    enum Taken { kRefused, kAccepted, kPrivileged };
    struct Case {
        int32_t priority;
        int offset;  // from the process's nice value
        Taken taken;
    };
    const Case kCases[] = {
        {vqd::kThreadPriorityHighest, -10, kPrivileged},
        {vqd::kThreadPriorityAboveNormal, -5, kPrivileged},
        {7, 0, kRefused},
        {vqd::kThreadPriorityBelowNormal, 5, kAccepted},
        {-2, 10, kAccepted},
        {vqd::kThreadPriorityNormal, 0, kPrivileged},  // back up from below normal
    };
    for (const Case& c : kCases) {
        const int nice_before = system_nice(id);
        const int32_t priority_before = vqd::thread_get_priority(h);
        const bool taken = vqd::thread_set_priority(h, c.priority);
        if (c.taken != kPrivileged) {
            EXPECT_EQ(taken, c.taken == kAccepted) << c.priority;
        }
        if (taken) {
            EXPECT_EQ(system_nice(id), std::clamp(base + c.offset, -20, 19)) << c.priority;
            EXPECT_EQ(vqd::thread_get_priority(h), c.priority) << c.priority;
        } else {
            EXPECT_EQ(system_nice(id), nice_before) << c.priority;
            EXPECT_EQ(vqd::thread_get_priority(h), priority_before) << c.priority;
        }
    }
    vqd::semaphore_signal(gate);
    vqd::thread_join(h);
    vqd::semaphore_destroy(gate);
}

TEST(ThreadTable, AttachCountsAndDetachFrees) {
    std::thread t([] {
        const uint32_t threads_before = vqd::g_library_context->thread_count;
        EXPECT_EQ(vqd::thread_attach(), 0u);
        const uint32_t index = vqd::t_thread_block.thread_index;
        EXPECT_TRUE(index >= 1 && index <= 4096);
        EXPECT_EQ(vqd::thread_attach(), 1u);
        EXPECT_EQ(vqd::thread_current_index(), index);
        EXPECT_EQ(vqd::thread_detach(), 1u);
        EXPECT_EQ(vqd::thread_detach(), 0u);
        EXPECT_EQ(vqd::t_thread_block.thread_index, 0u);
        EXPECT_EQ(vqd::thread_detach(), vqd::kLibraryContextFail);
        EXPECT_EQ(vqd::g_library_context->thread_count, threads_before);
        // An unregistered thread gets its index on first use.
        EXPECT_NE(vqd::thread_current_index(), 0u);
        EXPECT_EQ(vqd::thread_detach(), 0u);
    });
    t.join();
}

TEST(Semaphore, ReleaseCountTryWaitAndMaximum) {
    ASSERT_EQ(vqd::handle_table_init(16), 0u);
    const vqd::engine_handle s = vqd::semaphore_create(1);
    EXPECT_EQ(vqd::semaphore_try_wait(s), vqd::kWaitSignalled);
    EXPECT_EQ(vqd::semaphore_try_wait(s), vqd::kWaitTimedOut);
    EXPECT_EQ(vqd::semaphore_signal_count(s, 3), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vqd::semaphore_wait(s), vqd::kWaitSignalled);
    EXPECT_EQ(vqd::semaphore_try_wait(s), vqd::kWaitTimedOut);
    EXPECT_EQ(vqd::semaphore_signal_count(s, vqd::kSemaphoreMaxCount), 1u);
    EXPECT_EQ(vqd::semaphore_signal(s), 0u);  // past the maximum: refused, count unchanged
    vqd::semaphore_destroy(s);
    EXPECT_EQ(vqd::semaphore_wait(s), vqd::kWaitFailed);
    EXPECT_EQ(vqd::semaphore_try_wait(s), vqd::kWaitFailed);
    vqd::handle_table_release();
}

TEST(ThreadTable, AFullTableRefusesRegistration) {
    vqd::library_context& c = *vqd::g_library_context;
    uint64_t saved[vqd::kThreadTableCapacity / 64];
    std::memcpy(saved, c.thread_bits, sizeof(saved));
    uint32_t result = 0, index = 99;
    std::thread t([&] {
        // Taken inside the thread table's lock so that no other thread registers meanwhile.
        vqd::spin_lock(&c.thread_table_lock.word);
        std::memset(c.thread_bits, 0xFF, sizeof(c.thread_bits));
        vqd::spin_unlock(&c.thread_table_lock.word);
        result = vqd::thread_attach();
        index = vqd::t_thread_block.thread_index;
        vqd::spin_lock(&c.thread_table_lock.word);
        std::memcpy(c.thread_bits, saved, sizeof(saved));
        vqd::spin_unlock(&c.thread_table_lock.word);
    });
    t.join();
    EXPECT_EQ(result, vqd::kLibraryContextFail);
    EXPECT_EQ(index, 0u);
}

// Producers release counts one at a time and in groups while consumers wait and try: every count is
// taken exactly once and nobody sleeps through a release.
TEST(SemaphoreThreads, EveryReleasedCountIsTakenOnce) {
    ASSERT_EQ(vqd::handle_table_init(16), 0u);
    const vqd::engine_handle s = vqd::semaphore_create(0);
    constexpr int kProducers = 3;
    constexpr int kConsumers = 5;
    constexpr int kPerProducer = 30000;
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([s, p] {
            for (int i = 0; i < kPerProducer;) {
                const uint32_t n = p == 0 ? 1 : uint32_t(1 + i % 7);
                const uint32_t give = std::min<uint32_t>(n, kPerProducer - i);
                vqd::semaphore_signal_count(s, give);
                i += int(give);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([s, c, &taken] {
            // A blocking consumer may find every count taken by the others after it decided to wait; once all
            // counts are taken the test releases one extra count per consumer, so each can leave.
            // Extra counts exist only once every real count is taken, so a count got while the tally is
            // already full is an extra one and is not counted.
            while (taken.load() < kProducers * kPerProducer) {
                if (c % 2 == 0) {
                    if (vqd::semaphore_try_wait(s) != vqd::kWaitSignalled) continue;
                } else {
                    vqd::semaphore_wait(s);
                }
                if (taken.load() >= kProducers * kPerProducer) break;
                taken.fetch_add(1);
            }
        });
    }
    for (int p = 0; p < kProducers; ++p) threads[p].join();
    while (taken.load() < kProducers * kPerProducer) std::this_thread::yield();
    vqd::semaphore_signal_count(s, kConsumers);
    for (size_t i = kProducers; i < threads.size(); ++i) threads[i].join();
    EXPECT_EQ(taken.load(), kProducers * kPerProducer);
    int extra = 0;
    while (vqd::semaphore_try_wait(s) == vqd::kWaitSignalled) ++extra;
    EXPECT_LE(extra, kConsumers) << "no count was left over beyond the extra ones";
    vqd::semaphore_destroy(s);
    vqd::handle_table_release();
}

// Sleepers on a semaphore, released by one count each and by one release of several counts: each release
// wakes as many sleepers as it gives counts, and a release of more counts than sleepers leaves the rest
// for later takers.
TEST(SemaphoreThreads, OneReleaseOfSeveralCountsWakesAsManySleepers) {
    ASSERT_EQ(vqd::handle_table_init(16), 0u);
    const vqd::engine_handle s = vqd::semaphore_create(0);
    constexpr int kSleepers = 4;
    struct Case {
        uint32_t release;  // counts per release
        uint32_t releases;
    };
    for (const Case c : {Case{1, 4}, Case{4, 1}, Case{2, 2}, Case{6, 1}}) {
        std::atomic<int> woke{0};
        std::vector<std::thread> sleepers;
        for (int i = 0; i < kSleepers; ++i)
            sleepers.emplace_back([s, &woke] {
                vqd::semaphore_wait(s);
                woke.fetch_add(1);
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past their spin: asleep
        for (uint32_t r = 0; r < c.releases; ++r) EXPECT_EQ(vqd::semaphore_signal_count(s, c.release), 1u);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (woke.load() < kSleepers && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        EXPECT_EQ(woke.load(), kSleepers) << c.release << "x" << c.releases;
        const int missing = kSleepers - woke.load();
        for (int i = 0; i < missing; ++i) vqd::semaphore_signal(s);  // let them leave, one release each
        for (auto& t : sleepers) t.join();
        int left = 0;
        while (vqd::semaphore_try_wait(s) == vqd::kWaitSignalled) ++left;
        EXPECT_EQ(left, int(c.release * c.releases) - kSleepers + missing) << c.release << "x" << c.releases;
    }
    vqd::semaphore_destroy(s);
    vqd::handle_table_release();
}

}  // namespace

#include "src/scene/frame_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/system/handle.h"
#include "engine/system/job.h"

namespace {
namespace frame_jobs_test {

struct FrameJobsTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(1024), 0u);
        ASSERT_EQ(vqd::job_system_start(), 0u);
        ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
    }
    void TearDown() override {
        vqd::job_frame_end();
        vqd::job_system_stop();
        vqd::handle_table_release();
        FrameTasksShutdown();
    }
};

// The frame's last job is announced while every worker is held in a job that waits for it (as workers held up
// or not yet awake leave it untaken): the frame close runs it itself, and returns only once all have finished.
TEST_F(FrameJobsTest, CloseRunsTheFramesUntakenJobsItself) {
    constexpr auto kPatience = std::chrono::seconds(2);
    std::atomic<bool> released{false};
    std::atomic<int> held{0}, finished{0}, gaveUp{0};
    for (uint32_t i = 0; i < vqd::csl_job::kWorkerCount; ++i) {
        uint32_t ticket = 0;
        *vqd::job_alloc_slot(&ticket) = [&] {
            held.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + kPatience;
            while (!released.load())
                if (std::chrono::steady_clock::now() > until) {
                    gaveUp.fetch_add(1);
                    break;
                }
            finished.fetch_add(1);
        };
        vqd::job_add_pending_wake();
    }
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (held.load() < int(vqd::csl_job::kWorkerCount) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_EQ(held.load(), int(vqd::csl_job::kWorkerCount));
    std::thread::id ranOn;
    uint32_t ticket = 0;
    *vqd::job_alloc_slot(&ticket) = [&] {
        ranOn = std::this_thread::get_id();
        released.store(true);
    };
    vqd::job_add_pending_wake();
    FrameJobsClose();
    EXPECT_EQ(finished.load(), int(vqd::csl_job::kWorkerCount));
    EXPECT_EQ(gaveUp.load(), 0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace frame_jobs_test
}  // namespace

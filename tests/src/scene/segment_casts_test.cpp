/*
 * Takes segment casts through their frame cycle: a request returns a ticket,
 * RunPendingSegmentCasts runs what has been filed, WaitSegmentCast turns the ticket into a result
 * pointer and FrameJobsClose ends the frame. One half of the ring takes the current frame's
 * requests while the other keeps the previous frame's results readable. A ticket of 0 is a
 * refusal. The world holds no shapes, so a finished cast is recognised by a non-null result with
 * distance FLT_MAX.
 */
#include "src/scene/segment_casts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <thread>
#include <vector>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "src/scene/frame_jobs.h"

namespace {

// A vertical segment from y = 10 down to y = -10 at the given x. The direction is unit length and
// end.w carries the length, 10 - (-10) = 20, so changing either height means changing w too.
ct::segment DownSegment(float x) {
    ct::segment s{};
    s.start = {x, 10.0f, 0.0f, 0.0f};
    s.direction = {0.0f, -1.0f, 0.0f, 0.0f};
    s.end = {x, -10.0f, 0.0f, 20.0f};
    return s;
}

struct SegmentCastsTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(1024), 0u);
        ASSERT_EQ(vqd::job_system_start(), 0u);
        ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
    }
    // Runs even when an assertion in SetUp fails. The job frame is ended while the job system is
    // still up.
    void TearDown() override {
        vqd::job_frame_end();
        vqd::job_system_stop();
        vqd::handle_table_release();
        FrameTasksShutdown();
    }
};

TEST_F(SegmentCastsTest, ResultIsReadableInTheNextFrameAndGoneInTheOneAfter) {
    const uint32_t t = RequestSegmentCast(DownSegment(1), 1, kSegmentCastAllSets);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(WaitSegmentCast(t), nullptr) << "before the batch point the cast has not run";
    RunPendingSegmentCasts();
    const ct::hit_result* r = WaitSegmentCast(t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 0u);  // an empty world: no hit
    EXPECT_EQ(r->distance, FLT_MAX);
    FrameJobsClose();

    // Frame N+1 files a request too, so the generation moves on.
    const uint32_t t1 = RequestSegmentCast(DownSegment(2), 1, kSegmentCastAllSets);
    ASSERT_NE(t1, 0u);
    EXPECT_EQ(WaitSegmentCast(t), r) << "readable in the next frame";
    RunPendingSegmentCasts();
    FrameJobsClose();
    EXPECT_EQ(WaitSegmentCast(t), nullptr) << "gone two frames later";
    EXPECT_NE(WaitSegmentCast(t1), nullptr);
}

TEST_F(SegmentCastsTest, AFrameWithoutRequestsKeepsTheGeneration) {
    const uint32_t t = RequestSegmentCast(DownSegment(1), 1, 3);
    RunPendingSegmentCasts();
    FrameJobsClose();
    const uint32_t g = SegmentCastRing::Generation();
    // Three idle frames outlast the single extra frame a result normally gets, so the ticket
    // survives only because the generation stands still.
    for (int frame = 0; frame < 3; ++frame) {
        RunPendingSegmentCasts();
        FrameJobsClose();
    }
    EXPECT_EQ(SegmentCastRing::Generation(), g);
    EXPECT_NE(WaitSegmentCast(t), nullptr);
}

TEST_F(SegmentCastsTest, AFullHalfRefusesAndNeverOverwritesReadableResults) {
    std::vector<uint32_t> previous;
    for (uint32_t i = 0; i < kSegmentCastHalfRecords; ++i)
        previous.push_back(RequestSegmentCast(DownSegment(float(i)), 1, kSegmentCastAllSets));
    EXPECT_EQ(RequestSegmentCast(DownSegment(0), 1, kSegmentCastAllSets), 0u) << "first half full";
    RunPendingSegmentCasts();
    FrameJobsClose();
    const ct::hit_result* first = WaitSegmentCast(previous.front());
    ASSERT_NE(first, nullptr);
    uint32_t last = 0;
    for (uint32_t i = 0; i < kSegmentCastHalfRecords; ++i) {
        last = RequestSegmentCast(DownSegment(0), 1, kSegmentCastAllSets);
        ASSERT_NE(last, 0u);
    }
    EXPECT_EQ(RequestSegmentCast(DownSegment(0), 1, kSegmentCastAllSets), 0u) << "second half full";
    // Read after the refused request: a refusal leaves the count at the half's capacity.
    EXPECT_EQ(SegmentCastRing::FiledThisFrame(), kSegmentCastHalfRecords);
    EXPECT_EQ(WaitSegmentCast(previous.front()), first) << "last frame's results stay readable";
    RunPendingSegmentCasts();
    // The request in the ring's very last record is answered like any other.
    EXPECT_EQ(last & 0xFFFFu, kSegmentCastRingRecords);
    EXPECT_NE(WaitSegmentCast(last), nullptr);
    FrameJobsClose();
    EXPECT_NE(WaitSegmentCast(last), nullptr) << "and still readable in the next frame";
}

TEST_F(SegmentCastsTest, ZeroAndMalformedTicketsAreNull) {
    // The low 16 bits are a record number counted from 1, so 1u << 16 names no record even though
    // the ticket is not 0.
    for (uint32_t t : {0u, 1u << 16, (1u << 16) | 2049u, (7u << 16) | 1u}) EXPECT_EQ(WaitSegmentCast(t), nullptr) << t;
}

// Requests filed from several threads, before and across the batch point, on the real job workers.
TEST_F(SegmentCastsTest, ConcurrentFilingAroundTheBatchPointRunsEveryCastOnce) {
    for (int frame = 0; frame < 4; ++frame) {
        constexpr int kThreads = 4, kPerThread = 100;
        // Each thread writes its own range without a lock, thread 2 for example slots 200 to 299;
        // the tickets are read only after the joins.
        std::vector<uint32_t> tickets(kThreads * kPerThread);
        std::atomic<int> started{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while earlier threads are still
            // running.
            threads.emplace_back([&, t] {
                started.fetch_add(1);
                for (int i = 0; i < kPerThread; ++i)
                    tickets[t * kPerThread + i] = RequestSegmentCast(DownSegment(float(i)), 1, kSegmentCastAllSets);
            });
        }
        while (started.load() < kThreads) std::this_thread::yield();
        // Requests may land before, during or after this call. No second batch run follows, yet
        // each ticket must have its result once the threads are joined.
        RunPendingSegmentCasts();
        for (auto& th : threads) th.join();
        for (uint32_t t : tickets) {
            ASSERT_NE(t, 0u);
            const ct::hit_result* r = WaitSegmentCast(t);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->distance, FLT_MAX);
        }
        FrameJobsClose();
        vqd::job_frame_end();
    }
}

}  // namespace

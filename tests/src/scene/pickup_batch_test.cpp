// The pick-up candidate batch: reach and near masks per fighter (with walls from run-time collision
// boxes), the ranking of each fighter's eight candidates, the tickets' one-frame life and the refusals.
#include "src/scene/pickup_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "src/scene/frame_jobs.h"
#include "tests/engine/collision/collision_world_fixture.h"

namespace {

constexpr int32_t kSlot = 5;

class PickupBatchTest : public ctt::CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
        ClosePickupBatch();  // whatever an earlier test left open
    }
    void TearDown() override {
        ClosePickupBatch();
        FrameTasksShutdown();
        CollisionWorldTest::TearDown();
    }
    // Files one query per object, runs the batch with the fighters and closes the frame.
    std::vector<uint32_t> RunFrame(const std::vector<std::array<float, 4>>& objects, std::vector<PickupFighter> fighters,
                                   float radius = 0.5f) {
        std::vector<uint32_t> tickets;
        for (size_t i = 0; i < objects.size(); ++i) {
            const float p[3] = {objects[i][0], objects[i][1], objects[i][2]};
            tickets.push_back(AddPickupQuery(p, int32_t(objects[i][3]), radius));
        }
        SubmitPickupBatchWith(fighters.data(), uint32_t(fighters.size()));
        FrameJobsClose();
        return tickets;
    }
    static PickupFighter At(float x, float z, int32_t slot = kSlot) { return {{x, 1.0f, z}, slot}; }
};

TEST_F(PickupBatchTest, ReachAndNearFollowTheHorizontalDistanceAndTheWalls) {
    const uint64_t bit = uint64_t{1} << kSlot;
    struct Case {
        const char* what;
        float distance;
        float radius;
        float wallX;       // a thin wall across the line at this x; 0: none
        uint32_t wallMask;
        uint64_t reach, nearMask;
    };
    const Case cases[] = {
        {"near with a clear line", 1.7f, 0.5f, 0, 0, bit, bit},
        {"reachable beyond 1.75", 1.8f, 0.5f, 0, 0, bit, 0},
        {"never at exactly 4", 4.0f, 0.5f, 0, 0, 0, 0},
        {"inside its own radius", 3.0f, 3.5f, 0, 0, bit, bit << 32},
        {"a wall on the first layer hides it", 1.7f, 0.5f, 0.8f, 1u << 10, 0, 0},
        {"a wall on the second layer short of the last 1.4 hides it", 3.0f, 0.5f, 0.8f, 1u << 0, 0, 0},
        {"a wall on the second layer within the last 1.4 does not", 3.0f, 0.5f, 2.5f, 1u << 0, bit, 0},
        {"the second layer does not matter within 1.75", 1.7f, 0.5f, 0.8f, 1u << 0, bit, bit},
    };
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        if (c.wallX != 0) ct::add_aabox(ct::aabox{{c.wallX, 1, 0, 1}, {0.05f, 3, 3, 0}}, 0, c.wallMask);
        const std::vector<uint32_t> t = RunFrame({{c.distance, 1.0f, 0.0f, 77}}, {At(0, 0)}, c.radius);
        ASSERT_NE(t[0], 0u) << c.what;
        const PickupResult* r = GetPickupResult(t[0]);
        EXPECT_EQ(r->reach, c.reach) << c.what;
        EXPECT_EQ(r->nearMask, c.nearMask) << c.what;
    }
}

TEST_F(PickupBatchTest, ResultsAreReadInTheFrameAfterTheirBatchOnly) {
    const float p[3] = {1, 1, 0};
    const uint32_t ticket = AddPickupQuery(p, 9, 0.5f);
    const PickupFighter f = At(0, 0);
    SubmitPickupBatchWith(&f, 1);
    EXPECT_EQ(GetPickupResult(ticket)->reach, 0u) << "the batch of this frame is not closed yet";
    FrameJobsClose();
    EXPECT_NE(GetPickupResult(ticket)->reach, 0u);
    EXPECT_EQ(GetPickupCandidates(kSlot)[0].entityId, 9);
    // The next frame's batch closes: last frame's ticket is stale, and its slot in the table is reused.
    const uint32_t next = AddPickupQuery(p, 10, 0.5f);
    EXPECT_EQ(next & 0xFFFF, ticket & 0xFFFF);
    SubmitPickupBatchWith(&f, 1);
    EXPECT_NE(GetPickupResult(ticket)->reach, 0u) << "readable until this frame closes";
    FrameJobsClose();
    EXPECT_EQ(GetPickupResult(ticket)->reach, 0u);
    EXPECT_NE(GetPickupResult(next)->reach, 0u);
    EXPECT_EQ(GetPickupResult(0)->reach, 0u) << "a refused query's ticket reads empty";
}

// Fighter slots outside the table read the empty list, whichever of the two result buffers is current.
TEST_F(PickupBatchTest, CandidatesOfASlotOutsideTheFighterTableAreEmpty) {
    for (int32_t id : {7, 8}) {
        RunFrame({{1.0f, 1.0f, 0.0f, float(id)}}, {At(0, 0, 0), At(0, 0, int32_t(kPickupFighterCapacity) - 1)});
        ASSERT_EQ(GetPickupCandidates(0)[0].entityId, id);
        ASSERT_EQ(GetPickupCandidates(int32_t(kPickupFighterCapacity) - 1)[0].entityId, id) << "the last slot is kept";
        for (int32_t slot : {-1, int32_t(kPickupFighterCapacity), int32_t(kPickupFighterCapacity) + 1})
            for (int32_t k = 0; k < int32_t(kPickupCandidateCount); ++k)
                EXPECT_EQ(GetPickupCandidates(slot)[k].entityId, -1) << "frame " << id << " slot " << slot << " entry " << k;
    }
}

TEST_F(PickupBatchTest, AFrameWithoutQueriesStartsNoBatch) {
    const uint32_t generation = PickupBatchGeneration();
    const PickupFighter f = At(0, 0);
    SubmitPickupBatchWith(&f, 1);
    FrameJobsClose();
    EXPECT_EQ(PickupBatchGeneration(), generation);
}

TEST_F(PickupBatchTest, CandidatesAreNearestFirstExceptStackedObjectsHighestFirst) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> objects;  // x, y, z, entity id
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        {"0.3 apart: the higher first, though farther", {{1.0f, 0.5f, 0, 1}, {1.3f, 1.0f, 0, 2}}, {2, 1}},
        {"0.6 apart: the nearer first", {{1.6f, 1.0f, 0, 3}, {1.0f, 0.5f, 0, 4}}, {4, 3}},
        {"a ninth farther object is dropped",
         {{0.5f, 1, 0, 1}, {0.5f, 1, 1.0f, 2}, {0.5f, 1, -1.0f, 3}, {1.6f, 1, 0, 4}, {1.6f, 1, 1.2f, 5},
          {1.6f, 1, -1.2f, 6}, {2.5f, 1, 0, 7}, {2.5f, 1, 1.5f, 8}, {3.5f, 1, 0, 9}},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a nearer one pushes the eighth out",
         {{0.5f, 1, 1.0f, 2}, {0.5f, 1, -1.0f, 3}, {1.6f, 1, 0, 4}, {1.6f, 1, 1.2f, 5}, {1.6f, 1, -1.2f, 6},
          {2.5f, 1, 0, 7}, {2.5f, 1, 1.5f, 8}, {3.5f, 1, 0, 9}, {0.3f, 1, 0, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        RunFrame(c.objects, {At(0, 0)});
        const PickupCandidate* list = GetPickupCandidates(kSlot);
        std::vector<int32_t> got;
        for (uint32_t k = 0; k < kPickupCandidateCount && list[k].entityId != -1; ++k) got.push_back(list[k].entityId);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST_F(PickupBatchTest, FightersOutsideTheMaskBitsAreLeftOutAndQueriesPast1024Refused) {
    std::vector<std::array<float, 4>> objects(kPickupQueryCapacity, {1.0f, 1.0f, 0.0f, 1});
    std::vector<uint32_t> tickets;
    for (const auto& o : objects) tickets.push_back(AddPickupQuery(o.data(), 1, 0.5f));
    const float p[3] = {1, 1, 0};
    EXPECT_EQ(AddPickupQuery(p, 2, 0.5f), 0u) << "query 1,025 is refused";
    EXPECT_EQ(PickupQueryCount(), int32_t(kPickupQueryCapacity));
    const PickupFighter fighters[] = {At(0, 0, 40), At(0, 0, -1), At(0, 0, 31)};
    SubmitPickupBatchWith(fighters, 3);
    FrameJobsClose();
    EXPECT_EQ(GetPickupResult(tickets.back())->reach, uint64_t{1} << 31);
    EXPECT_EQ(GetPickupCandidates(40)[0].entityId, -1);
}

TEST_F(PickupBatchTest, TwelveJobsOnTheWorkersGiveWhatTheCallingThreadGives) {
    std::vector<std::array<float, 4>> objects;
    for (int i = 0; i < 300; ++i) objects.push_back({float(i % 20) * 0.3f - 3.0f, 1.0f, float(i / 20) * 0.3f - 2.0f, float(i)});
    std::vector<PickupFighter> fighters;
    for (int s = 0; s < 32; ++s) fighters.push_back(At(float(s % 8) - 4.0f, float(s / 8) - 2.0f, s));
    const std::vector<uint32_t> inlineTickets = RunFrame(objects, fighters);
    std::vector<PickupResult> inlineResults;
    for (uint32_t t : inlineTickets) inlineResults.push_back(*GetPickupResult(t));
    std::vector<PickupCandidate> inlineLists;
    for (int s = 0; s < 32; ++s) inlineLists.insert(inlineLists.end(), GetPickupCandidates(s), GetPickupCandidates(s) + 8);

    ASSERT_EQ(vqd::handle_table_init(1024), 0u);
    ASSERT_EQ(vqd::job_system_start(), 0u);
    const std::vector<uint32_t> jobTickets = RunFrame(objects, fighters);
    for (size_t i = 0; i < jobTickets.size(); ++i) {
        EXPECT_EQ(GetPickupResult(jobTickets[i])->reach, inlineResults[i].reach) << i;
        EXPECT_EQ(GetPickupResult(jobTickets[i])->nearMask, inlineResults[i].nearMask) << i;
    }
    for (int s = 0; s < 32; ++s)
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(GetPickupCandidates(s)[k].entityId, inlineLists[size_t(s) * 8 + size_t(k)].entityId) << s << " " << k;
            EXPECT_EQ(GetPickupCandidates(s)[k].kind, inlineLists[size_t(s) * 8 + size_t(k)].kind) << s << " " << k;
        }
    vqd::job_frame_end();
    vqd::job_system_stop();
    vqd::handle_table_release();
}

// A batch run from inside a job: its rank jobs are refused while the barrier it posted is open, so it ranks
// in place once its query jobs are done, and does not wait for the job it runs in.
TEST_F(PickupBatchTest, ABatchRunFromAJobRanksInPlaceAfterItsQueryJobs) {
    std::vector<std::array<float, 4>> objects;
    for (int i = 0; i < 120; ++i) objects.push_back({float(i % 12) * 0.4f - 2.4f, 1.0f, float(i / 12) * 0.4f - 2.0f, float(i)});
    std::vector<PickupFighter> fighters;
    for (int s = 0; s < 8; ++s) fighters.push_back(At(float(s % 4) - 2.0f, float(s / 4) - 1.0f, s));
    const std::vector<uint32_t> inlineTickets = RunFrame(objects, fighters);
    std::vector<PickupResult> inlineResults;
    for (uint32_t t : inlineTickets) inlineResults.push_back(*GetPickupResult(t));
    std::vector<PickupCandidate> inlineLists;
    for (int s = 0; s < 8; ++s) inlineLists.insert(inlineLists.end(), GetPickupCandidates(s), GetPickupCandidates(s) + 8);

    ASSERT_EQ(vqd::handle_table_init(1024), 0u);
    ASSERT_EQ(vqd::job_system_start(), 0u);
    std::vector<uint32_t> jobTickets;
    for (const auto& o : objects) {
        const float p[3] = {o[0], o[1], o[2]};
        jobTickets.push_back(AddPickupQuery(p, int32_t(o[3]), 0.5f));
    }
    std::atomic<bool> done{false};
    uint32_t outer = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&outer);
    ASSERT_NE(slot, nullptr);
    *slot = [&fighters, &done] {
        SubmitPickupBatchWith(fighters.data(), uint32_t(fighters.size()));
        done.store(true);
    };
    vqd::job_add_pending_wake();
    // Guards against a hang only: a job waiting for every job waits for itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    if (!done.load()) {
        ADD_FAILURE() << "the batch run from a job never finished";
        std::fflush(stdout);
        std::_Exit(1);
    }
    FrameJobsClose();
    vqd::job_frame_end();
    for (size_t i = 0; i < jobTickets.size(); ++i) {
        EXPECT_EQ(GetPickupResult(jobTickets[i])->reach, inlineResults[i].reach) << i;
        EXPECT_EQ(GetPickupResult(jobTickets[i])->nearMask, inlineResults[i].nearMask) << i;
    }
    for (int s = 0; s < 8; ++s)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(GetPickupCandidates(s)[k].entityId, inlineLists[size_t(s) * 8 + size_t(k)].entityId) << s << " " << k;
    vqd::job_system_stop();
    vqd::handle_table_release();
}

// With the functor arena full, the rank jobs are refused while the query jobs were placed: the ranking must
// wait for the queries, not run as it is assigned. The workers are held in jobs of their own, so a ranking
// that did not wait would read no result at all. The calling thread's arena chunk is left with room for the
// query jobs only (each holds one number: 16 bytes), measured in a first frame that runs the same steps.
TEST_F(PickupBatchTest, RankJobsTheFullArenaRefusesRankAfterTheQueries) {
    std::vector<std::array<float, 4>> objects;
    for (int i = 0; i < 60; ++i) objects.push_back({float(i % 10) * 0.4f - 2.0f, 1.0f, float(i / 10) * 0.4f - 1.2f, float(i)});
    std::vector<PickupFighter> fighters;
    for (int s = 0; s < 4; ++s) fighters.push_back(At(float(s) - 2.0f, 0.0f, s));
    // Both result buffers first hold a frame in which nobody reached anything.
    const std::vector<PickupFighter> away = {At(100, 100, 0)};
    RunFrame(objects, away);
    RunFrame(objects, away);
    RunFrame(objects, fighters);
    std::vector<PickupCandidate> inlineLists;
    for (int s = 0; s < 4; ++s) inlineLists.insert(inlineLists.end(), GetPickupCandidates(s), GetPickupCandidates(s) + 8);
    RunFrame(objects, away);
    RunFrame(objects, away);

    ASSERT_EQ(vqd::handle_table_init(1024), 0u);
    ASSERT_EQ(vqd::job_system_start(), 0u);
    std::atomic<bool> released{false};
    std::atomic<int> held{0};
    auto placeSmall = [] {
        uint32_t t = 0;
        vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&t);
        if (slot == nullptr) return false;
        const bool placed = slot->place([] {});
        vqd::job_add_pending_wake();
        return placed;
    };
    // Holds the workers, leaves `spare` small jobs of room in this thread's chunk and fills the rest of the
    // arena from another thread; the room this thread still has, in small jobs.
    auto prepare = [&](int spare) {
        vqd::job_frame_end();
        released.store(false);
        held.store(0);
        for (uint32_t i = 0; i < vqd::csl_job::kWorkerCount; ++i) {
            uint32_t t = 0;
            *vqd::job_alloc_slot(&t) = [&released, &held] {
                held.fetch_add(1);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!released.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            };
            vqd::job_add_pending_wake();
        }
        while (held.load() < int(vqd::csl_job::kWorkerCount)) std::this_thread::yield();
        for (int i = 0; i < spare; ++i) EXPECT_TRUE(placeSmall());
        std::thread([&placeSmall] {
            struct Big {
                std::array<char, 4096> bytes;
            };
            for (;;) {
                uint32_t t = 0;
                vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&t);
                ASSERT_NE(slot, nullptr);
                const bool placed = slot->place([big = Big{}] { (void)big; });
                vqd::job_add_pending_wake();
                if (!placed) break;
            }
            while (placeSmall()) {
            }
        }).join();
    };
    prepare(0);
    int room = 0;
    while (placeSmall()) ++room;
    released.store(true);
    ASSERT_GE(room, int(kPickupJobsPerPhase));

    prepare(room - int(kPickupJobsPerPhase));
    for (const auto& o : objects) {
        const float p[3] = {o[0], o[1], o[2]};
        ASSERT_NE(AddPickupQuery(p, int32_t(o[3]), 0.5f), 0u);
    }
    SubmitPickupBatchWith(fighters.data(), uint32_t(fighters.size()));
    released.store(true);
    FrameJobsClose();
    vqd::job_frame_end();
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(GetPickupCandidates(s)[k].entityId, inlineLists[size_t(s) * 8 + size_t(k)].entityId) << s << " " << k;
    EXPECT_NE(inlineLists[0].entityId, -1) << "the fighters reach something";
    vqd::job_system_stop();
    vqd::handle_table_release();
}

// Starting the frame task table again puts the pick-up batch back at its start: generation 1, no query
// open, and nothing of an earlier batch readable.
TEST_F(PickupBatchTest, StartingTheFrameTasksStartsTheBatchAfresh) {
    const std::vector<uint32_t> old = RunFrame({{1.0f, 1.0f, 0.0f, 7}}, {At(0, 0)});
    ASSERT_EQ(old.size(), 1u);
    EXPECT_NE(GetPickupResult(old[0])->reach, 0u) << "readable in the frame after its batch";
    const float p[3] = {2.0f, 1.0f, 0.0f};
    EXPECT_NE(AddPickupQuery(p, 8, 0.5f), 0u);  // a batch left open
    ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
    EXPECT_EQ(PickupBatchGeneration(), 1u);
    EXPECT_EQ(PickupQueryCount(), 0);
    EXPECT_EQ(GetPickupResult(old[0])->reach, 0u);
    EXPECT_EQ(GetPickupCandidates(kSlot)[0].entityId, -1);
    EXPECT_EQ(AddPickupQuery(p, 8, 0.5f), 0x10000u);
}

TEST(FrameTaskGenerationTest, WrapsFrom255To1) {
    ASSERT_EQ(FrameTasksInit(16), 0u);
    while (FrameTaskGeneration() != 254) FrameJobsClose();
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(FrameTaskGeneration());
        FrameJobsClose();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{254, 255, 1, 2}));
    FrameTasksShutdown();
}

}  // namespace

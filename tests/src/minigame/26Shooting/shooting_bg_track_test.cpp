// The sea wakes: no wake from high up and a splash on the way down and up, no nodes without motion
// relative to the water, nodes that live one second, a full node pool, and the water rings.
#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <cstring>
#include <memory>

#include "src/minigame/26Shooting/shooting_bg_track.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/wanderer/random15.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

class ShootingBGTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Random15State;
        g_Random15State = 9;
    }
    void TearDown() override { g_Random15State = saved; }
    uint32_t saved = 0;
};

TEST_F(ShootingBGTrackTest, AGunHighUpLeavesNoWakeUntilItDipsBelowFourUnits) {
    MGShootingBGTrack tracks;
    ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    MGShootingBGTrack::Gen* gen = tracks.FirstGen();
    ASSERT_NE(gen, nullptr);
    const float drift[4] = {};
    MGShootingSound sound;  // a splash takes the background's cool-down
    const struct {
        float y;
        bool track;
        bool splash;  // entering the water and leaving it
    } steps[] = {{6.0f, false, false}, {4.0f, false, false}, {3.9f, true, true}, {2.0f, true, false},
                 {4.5f, false, true}};
    for (const auto& s : steps) {
        // The cube generator with no cube keeps the sample the test writes.
        gen->m_sample[0] = 0.0f, gen->m_sample[1] = s.y, gen->m_sample[2] = 0.0f;
        sound.m_coolC = 0;
        tracks.Update(drift);
        EXPECT_EQ(gen->m_track != nullptr, s.track) << s.y;
        EXPECT_EQ(sound.m_coolC != 0, s.splash) << s.y;
    }
    // The track let go of had laid no node (no motion over the water): it goes at once.
    EXPECT_EQ(tracks.FirstTrack(), nullptr);
}

TEST_F(ShootingBGTrackTest, MotionWithTheDriftLaysNoNodes) {
    MGShootingBGTrack tracks;
    ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    MGShootingBGTrack::Gen* gen = tracks.FirstGen();
    const float drift[4] = {0.5f, 0.0f, 0.0f, 0.0f};
    gen->m_sample[1] = 1.0f;
    tracks.Update(drift);  // the track starts here
    for (int32_t i = 0; i < 60; ++i) {
        gen->m_sample[0] += 0.5f;  // exactly with the world
        tracks.Update(drift);
    }
    ASSERT_NE(gen->m_track, nullptr);
    EXPECT_EQ(gen->m_track->nodes, nullptr);
    EXPECT_EQ(gen->m_track->side[0], 0.0f);
    EXPECT_EQ(gen->m_track->side[2], 0.0f);
    EXPECT_EQ(tracks.FreeNodeCount(), MGShootingBGTrack::kNodes);
}

TEST_F(ShootingBGTrackTest, NodesLiveOneSecondAndAStoppedWakeGoesWithin) {
    MGShootingBGTrack tracks;
    ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    MGShootingBGTrack::Gen* gen = tracks.FirstGen();
    const float drift[4] = {};
    gen->m_sample[1] = 1.0f;
    tracks.Update(drift);
    for (int32_t i = 0; i < 180; ++i) {
        gen->m_sample[2] += 2.0f;  // a node every frame
        tracks.Update(drift);
        for (const MGShootingBGTrack::Node* n = gen->m_track->nodes; n != nullptr; n = n->next)
            EXPECT_GT(n->birth, tracks.m_time - 1.0f);
    }
    const int32_t laid = gen->m_track->NodeCount();
    EXPECT_GE(laid, 58);
    EXPECT_LE(laid, 61);  // one a frame for a second, the edge frame by rounding
    // Above the water (y = 1) the nodes turn one way, slower the higher.
    EXPECT_FLOAT_EQ(gen->m_track->nodes->angleRate, -0.20943953f / 2.0f);
    // The generator goes: its track is orphaned and gone within a second.
    delete gen;
    for (int32_t i = 0; i < 61; ++i) tracks.Update(drift);
    EXPECT_EQ(tracks.FirstTrack(), nullptr);
    EXPECT_EQ(tracks.FreeNodeCount(), MGShootingBGTrack::kNodes);
}

TEST_F(ShootingBGTrackTest, WithTheNodePoolUsedUpNewWakesShowOnlyTheirHead) {
    MGShootingBGTrack tracks;
    for (int32_t i = 0; i < 10; ++i) ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    const float drift[4] = {};
    for (MGShootingBGTrack::Gen* g = tracks.FirstGen(); g != nullptr; g = g->m_next) g->m_sample[1] = -1.0f;
    tracks.Update(drift);
    // Ten wakes of one node a frame fill the pool before a second has passed.
    for (int32_t i = 0; i < 55; ++i) {
        for (MGShootingBGTrack::Gen* g = tracks.FirstGen(); g != nullptr; g = g->m_next) g->m_sample[0] += 2.0f;
        tracks.Update(drift);
    }
    EXPECT_EQ(tracks.FreeNodeCount(), 0);
    ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    MGShootingBGTrack::Gen* late = tracks.FirstGen();
    while (late->m_next != nullptr) late = late->m_next;
    late->m_sample[1] = -1.0f;
    tracks.Update(drift);
    late->m_sample[0] += 2.0f;
    tracks.Update(drift);
    ASSERT_NE(late->m_track, nullptr);
    EXPECT_EQ(late->m_track->nodes, nullptr);
    // Below the water the node shimmer turns the other way.
    EXPECT_GT(tracks.FirstGen()->m_track->nodes->angleRate, 0.0f);
}

TEST_F(ShootingBGTrackTest, CubeGeneratorsStopAtTheirLimitAndFollowTheirCube) {
    MGShootingBGTrack tracks;
    for (int32_t i = 0; i < MGShootingBGTrack::kMaxCubeGens; ++i) ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    EXPECT_EQ(tracks.AddCubeGen(nullptr), 0);
    EXPECT_EQ(MGShootingBGTrack::GenCube::s_count, MGShootingBGTrack::kMaxCubeGens);
    MGShootingCube cube;
    tracks.RemoveCubeGen(&cube);  // not followed: nothing goes
    EXPECT_EQ(MGShootingBGTrack::GenCube::s_count, MGShootingBGTrack::kMaxCubeGens);
}

TEST(ShootingWaterRing, RingsAgeWithTheDriftAndEnd) {
    MGShootingWaterRingList list;
    MGShootingWaterRingSpawn spawn;
    spawn.life = 3.0f;
    spawn.radius = 1.0f;
    spawn.growth = 0.5f;
    MGShootingWaterRing* ring = MGShootingWaterRing::Spawn(&list, spawn);
    ASSERT_NE(ring, nullptr);
    EXPECT_GE(ring->alpha, 0.7f);
    EXPECT_LE(ring->alpha, 0.9f);
    const float alpha = ring->alpha;
    const float drift[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    MGShootingWaterRing::UpdateAll(&list, drift);
    EXPECT_FLOAT_EQ(ring->life, 2.0f);
    EXPECT_FLOAT_EQ(ring->alpha, alpha * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(ring->centre.x, 1.0f);
    EXPECT_FLOAT_EQ(ring->radius, 1.5f);
    MGShootingWaterRing::UpdateAll(&list, drift);
    MGShootingWaterRing::UpdateAll(&list, drift);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(MGShootingWaterRing::Spawn(nullptr, spawn), nullptr);
}

}  // namespace

namespace {

struct TrackSeenVertex {
    float x, y, z, u, v, fade, shimmer;
};

TrackSeenVertex TrackVertexAt(const zelk_test::recorded_draw& d, size_t i) {
    TrackSeenVertex v{};
    if (d.stride == sizeof v && (i + 1) * sizeof v <= d.vertices.size())
        std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

TEST(ShootingBGTrackDraw, TracksShareAStripJoinedByRepeatedVerticesUpToTheLimit) {
    uint32_t saved = g_Random15State;
    g_Random15State = 3;
    MGShootingBGTrack tracks;
    const float drift[4] = {};
    // Three wakes with one node each, then one long wake.
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    for (MGShootingBGTrack::Gen* g = tracks.FirstGen(); g != nullptr; g = g->m_next) g->m_sample[1] = 1.0f;
    tracks.Update(drift);
    for (MGShootingBGTrack::Gen* g = tracks.FirstGen(); g != nullptr; g = g->m_next) g->m_sample[0] += 2.0f;
    tracks.Update(drift);
    zelk_test::recording_context recording;
    tracks.Draw();
    auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    // 3 tracks of 4 vertices and 2 joining vertices between each pair.
    ASSERT_EQ(draws[0].count, 3u * 4u + 2u * 2u);
    EXPECT_EQ(TrackVertexAt(draws[0], 4).x, TrackVertexAt(draws[0], 3).x);
    EXPECT_EQ(TrackVertexAt(draws[0], 5).x, TrackVertexAt(draws[0], 6).x);
    EXPECT_FLOAT_EQ(TrackVertexAt(draws[0], 0).v, -3.14159265f);
    EXPECT_FLOAT_EQ(TrackVertexAt(draws[0], 1).v, 3.14159265f);
    EXPECT_EQ(TrackVertexAt(draws[0], 0).fade, 0.0f);
    EXPECT_EQ(TrackVertexAt(draws[0], 0).shimmer, 1.0f);
    // A wake's only node is also its oldest: the wake fades out to 0 there.
    EXPECT_EQ(TrackVertexAt(draws[0], 2).fade, 0.0f);
    EXPECT_EQ(TrackVertexAt(draws[0], 3).fade, 0.0f);
    // Eight long wakes do not fit one strip: the next track starts a new one once it would pass 877.
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    for (MGShootingBGTrack::Gen* g = tracks.FirstGen(); g != nullptr; g = g->m_next) g->m_sample[1] = 1.0f;
    for (int32_t i = 0; i < 58; ++i) {
        for (MGShootingBGTrack::Gen* g = tracks.FirstGen(); g != nullptr; g = g->m_next) g->m_sample[0] += 2.0f;
        tracks.Update(drift);
    }
    recording.clear();
    tracks.Draw();
    draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_LE(draws[0].count, MGShootingBGTrack::kStripLimit);
    EXPECT_LE(draws[1].count, MGShootingBGTrack::kStripLimit);
    EXPECT_GT(draws[0].count + 2u + draws[1].count, MGShootingBGTrack::kStripLimit);
    g_Random15State = saved;
}

TEST(ShootingWaterRingDraw, ARingAboveTheWaterHigherThanItsRadiusDrawsNothing) {
    MGShootingWaterRingList list;
    MGShootingWaterRingSpawn spawn;
    spawn.life = 10.0f;
    spawn.radius = 2.0f;
    spawn.centre = {1.0f, 3.0f, 0.0f, 1.0f};
    MGShootingWaterRing::Spawn(&list, spawn);
    spawn.centre = {1.0f, 1.0f, 0.0f, 1.0f};
    MGShootingWaterRing::Spawn(&list, spawn);
    zelk_test::recording_context recording;
    MGShootingWaterRing::DrawAll(&list);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 48u);
    // h = 1 >= r / 4: the inner radius is 0, the outer sqrt(4 - 1).
    const TrackSeenVertex inner = TrackVertexAt(draws[0], 0), outer = TrackVertexAt(draws[0], 1);
    EXPECT_FLOAT_EQ(inner.x, 1.0f);
    EXPECT_EQ(inner.y, 0.0f);
    EXPECT_NEAR(std::hypot(outer.x - 1.0f, outer.z), std::sqrt(3.0f), 1e-5f);
    EXPECT_FLOAT_EQ(inner.v, -3.14159265f);
    EXPECT_EQ(inner.shimmer, 0.1f);
}


// Newest first, each node's pair fades by its age, (1 - age) / 2; the oldest node's pair is 0, so a wake
// fades out at its tail instead of ending on a hard edge.
TEST(ShootingBGTrackDraw, AWakeFadesByNodeAgeAndEndsAtZeroOnItsOldestNode) {
    uint32_t saved = g_Random15State;
    g_Random15State = 3;
    MGShootingBGTrack tracks;
    ASSERT_EQ(tracks.AddCubeGen(nullptr), 1);
    MGShootingBGTrack::Gen* gen = tracks.FirstGen();
    const float drift[4] = {};
    gen->m_sample[1] = 1.0f;
    tracks.Update(drift);
    for (int32_t i = 0; i < 20; ++i) {
        gen->m_sample[2] += 2.0f;  // a node every frame
        tracks.Update(drift);
    }
    const int32_t nodes = gen->m_track->NodeCount();
    ASSERT_GE(nodes, 3);
    std::vector<float> want;
    for (const MGShootingBGTrack::Node* n = gen->m_track->nodes; n != nullptr; n = n->next)
        want.push_back(n->next == nullptr ? 0.0f : (1.0f - (tracks.m_time - n->birth)) * 0.5f);
    ASSERT_GT(want[size_t(nodes) - 2], 0.0f);  // the node before the tail still shows
    zelk_test::recording_context recording;
    tracks.Draw();
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 2u + 2u * uint32_t(nodes));
    for (int32_t k = 0; k < nodes; ++k)
        for (int32_t side = 0; side < 2; ++side)
            EXPECT_FLOAT_EQ(TrackVertexAt(draws[0], size_t(2 + 2 * k + side)).fade, want[size_t(k)]) << k;
    EXPECT_EQ(TrackVertexAt(draws[0], draws[0].count - 1).fade, 0.0f);
    g_Random15State = saved;
}

}  // namespace

// The second gallery's beams and sparks: on the glow pass of its object list, their lifetimes, the beam's
// gun end drifting with the world, and the spark's rhombus between the two camera views.
#include "src/minigame/31Shooting2/shooting2_bullet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// Spawns beams and sparks into a local object list and steps or draws them. Spawn takes no list
// argument: it uses the current one, so each test declares its list first. The beam loses 1/30 of
// its intensity per update, and the thirtieth update removes it from the list.
TEST(Shooting2Bullet, BeamLivesThirtyFramesOnTheGlowPassAndItsGunEndDrifts) {
    MGShooting2ObjList list;
    MGShootingBulletSpawn spawn;
    spawn.width = 0.4f;
    spawn.end[0] = 30.0f;
    MGShooting2PlayerBullet* beam = MGShooting2PlayerBullet::Spawn(spawn);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(list.First(), beam);
    EXPECT_EQ(list.FirstDrawable(), beam);
    EXPECT_EQ(beam->m_passMask, 1u << 5);
    EXPECT_FLOAT_EQ(beam->m_length, 30.0f);
    const float drift[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    // 29 updates, leaving 1 - 29/30 = 1/30 of the intensity.
    for (int32_t frame = 1; frame < 30; ++frame) {
        list.Update(1.0f, drift);
        ASSERT_EQ(list.First(), beam) << frame;
    }
    EXPECT_NEAR(beam->m_intensity, 1.0f / 30.0f, 1e-6f);
    EXPECT_GT(beam->m_start[2], 0.0f) << "the gun end is carried with the world";
    EXPECT_EQ(beam->m_end[2], 0.0f) << "the hit end stays";
    // The beam pointer must not be used after this update.
    list.Update(1.0f, drift);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(Shooting2Bullet, AShotsBeamWidensWithItsPushAndItsSparkMirrorsOffTheContact) {
    MGShooting2ObjList list;
    // A 3-4-5 triangle: length 5 and shot direction (0.6, 0.8, 0).
    const float gun[4] = {0.0f, 0.0f, 0.0f, 1.0f}, hit[4] = {3.0f, 4.0f, 0.0f, 1.0f};
    const MGShooting2PlayerBullet* beam = MGShooting2PlayerBullet::SpawnShot(4.0f, gun, hit);
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(beam->m_width, 0.4f);
    EXPECT_FLOAT_EQ(beam->m_length, 5.0f);
    const float normal[3] = {0.0f, -1.0f, 0.0f};
    const MGShooting2PlayerBulletSpark* spark = MGShooting2PlayerBulletSpark::SpawnAtHit(hit, gun, normal);
    ASSERT_NE(spark, nullptr);
    EXPECT_GE(spark->m_scale, 1.0f);
    EXPECT_LE(spark->m_scale, 2.0f);
    EXPECT_FLOAT_EQ(spark->m_position[1], 4.0f);
    // Reflection d - 2(d.n)n with d.n = -0.8 gives (0.6, 0.8 - 1.6) = (0.6, -0.8), scaled by the
    // spark's speed.
    EXPECT_NEAR(spark->m_velocity[0], 0.6f * 0.26666668f, 1e-6f);
    EXPECT_NEAR(spark->m_velocity[1], -0.8f * 0.26666668f, 1e-6f) << "bounced back off the face";
    EXPECT_EQ(spark->m_velocity[2], 0.0f);
}

TEST(Shooting2Bullet, WithoutAListNothingIsMade) {
    // Also requires that lists from earlier tests no longer count as current.
    ASSERT_EQ(MGShooting2ObjList::Current(), nullptr);
    EXPECT_EQ(MGShooting2PlayerBullet::Spawn({}), nullptr);
    EXPECT_EQ(MGShooting2PlayerBulletSpark::Spawn({}), nullptr);
}

// Must match the recorded vertex in size and order, since the raw bytes are copied over it; only
// x, y and z are checked.
struct SparkVertex {
    float x, y, z, a, b, c, d;
};

TEST(Shooting2Bullet, SparkStretchesBetweenThePreviousAndTheCurrentView) {
    MGShooting2ObjList list;
    MGShootingSparkSpawn spawn;
    spawn.scale = 1.5f;
    spawn.velocity[0] = 2.0f;
    MGShooting2PlayerBulletSpark* spark = MGShooting2PlayerBulletSpark::Spawn(spawn);
    ASSERT_NE(spark, nullptr);
    EXPECT_GE(spark->m_life, 15.0f);
    EXPECT_LE(spark->m_life, 45.0f);
    EXPECT_EQ(spark->m_passMask, 1u << 5);
    {
        // Scoped so this recorder is gone before the second one below is created.
        zelk_test::recording_context recording;
        spark->Draw(5);
        EXPECT_TRUE(recording.draws().empty()) << "no camera history";
    }
    list.Update(1.0f);
    // The velocity is damped before the move: 2 x 0.92 = 1.84, not 2.
    EXPECT_FLOAT_EQ(spark->m_position[0], 2.0f * 0.92f);
    EXPECT_FLOAT_EQ(spark->m_previousPosition[0], 0.0f);
    MGShooting2CamHistory history;
    // Elements 0, 5, 10 and 15 are the diagonal, so every sample starts as an identity view.
    for (MGShooting2CamSample& e : history.m_entries)
        for (int32_t i = 0; i < 16; ++i) e.view[i] = i % 5 == 0 ? 1.0f : 0.0f;
    // Only the latest view is moved, so the two ends of the rhombus show which view each was taken
    // through.
    history.m_entries[history.m_latest].view[14] = -10.0f;
    zelk_test::recording_context recording;
    spark->Draw(5);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 4u);
    SparkVertex v[4];
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    // Read back from the spark, not from the spawn record. At a scale of 1.5 the tips would be at
    // 1.84 + 1.5 = 3.34 and -1.5.
    const float scale = spark->m_scale;
    EXPECT_NEAR(v[0].x, 2.0f * 0.92f + scale, 1e-5f) << "ahead of the current place along the motion";
    EXPECT_NEAR(v[0].z, -10.0f, 1e-5f);
    EXPECT_NEAR(v[3].x, -scale, 1e-5f) << "behind the previous place";
    EXPECT_NEAR(v[1].y, scale, 1e-5f);
    EXPECT_NEAR(v[2].y, -scale, 1e-5f);
}

}  // namespace

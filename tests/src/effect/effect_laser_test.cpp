#include "src/effect/effect_laser_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/scene/scene_pass.h"
#include "src/stage/effect_update.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_laser_test {

// A water map that counts as rendered, so the laser draws.
class RenderedMap : public WaterMapRender {
public:
    RenderedMap() {
        m_rendered = 1;
        m_mapTexture = 5;
    }
};

class LaserTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        g_Random15State = 77;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previous;
    }
    static LaserShot Shot(float y = 0.0f) {
        LaserShot s;
        s.life = 30.0f;
        s.width = 1.0f;
        s.end[1] = y;
        s.start[1] = y + 20.0f;
        s.start[2] = 10.0f;
        s.normal[1] = 1.0f;
        return s;
    }
    static uint32_t Beams() {
        uint32_t n = 0;
        if (auto* m = EffectTovrekLaserMngr::GetInstance())
            for (LaserBeam* b = m->beams.next_owner(); b != nullptr; b = b->link.next_owner()) ++n;
        return n;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
};

TEST_F(LaserTest, EveryShotAddsOneBeamAndOneSparkAndTheManagerGoesWithTheLastBeam) {
    ASSERT_TRUE(EffectTovrekLaserMngr::Fire(Shot()));
    EffectTovrekLaserMngr* m = EffectTovrekLaserMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Beams(), 1u);
    const LaserBeam* b = m->beams.next_owner();
    EXPECT_NEAR(b->length, std::sqrt(500.0f), 1e-4f);
    EXPECT_GE(b->life, 24.0f);
    EXPECT_LE(b->life, 36.0f);
    EXPECT_FLOAT_EQ(b->intensity, 1.0f);
    EXPECT_EQ(m->sparks.next_owner()->life >= 6.0f, true);
    // The last beam's death takes the manager's answer to 0 (and the sparks with it).
    LaserBeam::Destroy(m->beams.next_owner());
    EXPECT_EQ(m->IsActive(), 0);
}

TEST_F(LaserTest, BeamAgesLinearlyAndDiesAtTheEndOfItsLife) {
    EffectTovrekLaserMngr::Fire(Shot());
    LaserBeam* b = EffectTovrekLaserMngr::GetInstance()->beams.next_owner();
    b->life = 4.0f;
    b->width = 2.0f;
    const float phase = b->phase;
    ASSERT_TRUE(b->Update(1.0f));
    EXPECT_FLOAT_EQ(b->life, 3.0f);
    EXPECT_FLOAT_EQ(b->intensity, 0.75f);
    EXPECT_FLOAT_EQ(b->width, 1.5f);
    EXPECT_FLOAT_EQ(b->phase, phase + 0.04444445f);
    ASSERT_TRUE(b->Update(2.0f));
    EXPECT_FLOAT_EQ(b->intensity, 0.25f);
    EXPECT_FALSE(b->Update(1.0f)) << "life - dt at 0 ends the beam";
}

TEST_F(LaserTest, SparkFallsOnlyAtTheFullFrameStep) {
    struct Case {
        float dt;
        float vy;  // the vertical velocity after one step from rest
    };
    const Case cases[] = {{1.0f, -0.0027222224f * 0.92f}, {2.0f, 0.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        LaserSpark s;
        s.life = 10.0f;
        s.size = 1.0f;
        ASSERT_TRUE(s.Update(c.dt));
        EXPECT_FLOAT_EQ(s.velocity[1], c.vy) << c.dt;
        EXPECT_FLOAT_EQ(s.size, (10.0f - c.dt) / 10.0f) << c.dt;
    }
}

TEST_F(LaserTest, ShotWithStartAtTheEndGivesAZeroBeamAndAStillSpark) {
    LaserShot s = Shot();
    std::memcpy(s.start, s.end, sizeof s.start);
    LaserSpark spark;
    spark.Init(s);
    for (float v : spark.velocity) EXPECT_EQ(v, 0.0f);
    LaserBeam beam;
    beam.Init(s);
    EXPECT_EQ(beam.length, 0.0f);
    float out[8 * 7];
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    beam.BuildVertices(out, view);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(std::isfinite(out[i * 7]));
        EXPECT_EQ(out[i * 7 + 0], 0.0f) << "the side vector stays zero";
    }
}

TEST_F(LaserTest, AtMost87BeamsAreDrawnInOneStripUnderTheIdentityView) {
    for (int i = 0; i < 88; ++i) EffectTovrekLaserMngr::Fire(Shot(float(i)));
    EffectTovrekLaserMngr* m = EffectTovrekLaserMngr::GetInstance();
    ASSERT_EQ(Beams(), 88u);
    zelk_test::recording_context rec;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    vqd::gs_set_view_matrix(view);
    // Before the water map has been rendered nothing is drawn.
    m->DrawElements();
    EXPECT_TRUE(rec.draws().empty());
    m->waterMap = new RenderedMap;
    m->DrawElements();
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 10u * 87u - 2u) << "beams beyond 87 are not drawn";
    EXPECT_EQ(draws[0].stride, 28u);
    EXPECT_EQ(draws[1].count, 6u * 88u - 2u) << "every spark (at most 146)";
    // The newest beam comes first, taken to view space by V: its first vertex is S + g with S = start + (3, 4, 5).
    float first[7];
    std::memcpy(first, draws[0].vertices.data(), sizeof first);
    const LaserBeam* newest = m->beams.next_owner();
    EXPECT_NEAR(first[1], newest->start[1] + 4.0f, 1e-4f);
    EXPECT_NEAR(first[2], newest->start[2] + 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(first[3], newest->phase);
    // The two degenerate vertices repeat the last of one beam and the first of the next.
    EXPECT_EQ(std::memcmp(draws[0].vertices.data() + 7 * 28, draws[0].vertices.data() + 8 * 28, 28), 0);
    EXPECT_EQ(std::memcmp(draws[0].vertices.data() + 9 * 28, draws[0].vertices.data() + 10 * 28, 28), 0);
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->transform.view.m[3][0], 3.0f) << "V is set again after the strips";
}

// The manager as the effect update manager runs it: set up at its first update, aged in the post-update
// group, drawn in the scene's pass 18.
class LaserUpdateTest : public LaserTest {
protected:
    void TearDown() override {
        SceneCameras.currentPass = savedPass;
        LaserTest::TearDown();
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
        graphics.reset();
    }
    // The draws of one scene pass 18.
    std::vector<zelk_test::recorded_draw> DrawPass(CActEffectUpdateManager* updates) {
        zelk_test::recording_context rec;
        SceneCameras.currentPass = 18;
        updates->Draw();
        SceneCameras.currentPass = savedPass;
        return rec.draws();
    }
    int32_t savedPass = SceneCameras.currentPass;
    std::optional<zelk_test::ScopedGraphics> graphics;  // none: no water map can be made
};

// Without a water map to be had (no graphics device here) the manager stays pending: the update manager asks
// it again every frame, and its beams neither age nor draw.
TEST_F(LaserUpdateTest, WithoutAWaterMapTheManagerStaysPendingAndItsBeamsDoNotAge) {
    ASSERT_TRUE(EffectTovrekLaserMngr::Fire(Shot()));
    EffectTovrekLaserMngr* m = EffectTovrekLaserMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_NE(updates, nullptr);
    const float life = m->beams.next_owner()->life;
    for (int i = 0; i < 3; ++i) {
        updates->Update();
        updates->PostUpdate();
    }
    EXPECT_EQ(m->waterMap, nullptr);
    EXPECT_EQ(updates->FirstPending(), m);
    EXPECT_EQ(updates->FirstInGroup(1), nullptr);
    EXPECT_EQ(m->beams.next_owner()->life, life);
    EXPECT_TRUE(DrawPass(updates).empty());
}

// With a water map made by the set-up but not yet rendered, the beams age from the first frame, and the pass
// shows only the cleared target; once the map has been rendered the beams and sparks are drawn into it.
TEST_F(LaserUpdateTest, ShotsBeforeTheWaterMapIsRenderedAgeButAreNotDrawn) {
    graphics.emplace();
    ASSERT_TRUE(EffectTovrekLaserMngr::Fire(Shot()));
    EffectTovrekLaserMngr* m = EffectTovrekLaserMngr::GetInstance();
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_TRUE(m != nullptr && updates != nullptr);
    const float life = m->beams.next_owner()->life;
    updates->Update();  // the set-up takes its water map
    ASSERT_NE(m->waterMap, nullptr);
    EXPECT_EQ(m->waterMap->Rendered(), 0);
    EXPECT_EQ(updates->FirstInGroup(1), m);
    updates->PostUpdate();
    EXPECT_FLOAT_EQ(m->beams.next_owner()->life, life - 1.0f);
    auto draws = DrawPass(updates);
    ASSERT_EQ(draws.size(), 1u) << "only the composite of the cleared target";
    EXPECT_EQ(draws[0].count, 4u);
    {
        zelk_test::recording_context rec;
        m->waterMap->Render();
    }
    ASSERT_EQ(m->waterMap->Rendered(), 1);
    draws = DrawPass(updates);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].count, 8u) << "the beam";
    EXPECT_EQ(draws[1].count, 4u) << "the spark";
}

}  // namespace effect_laser_test
}  // namespace

// Swinging lanterns: the pendulum at rest and in the wind, size and stiffness from the record and the shared
// generator, the off-screen freeze, the billboard's turn to the camera and the close-up fade of the TC kind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/stage_parts/stage_parts_lantern.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

float g_gimaSway = 0.0f;
float g_gimaWindDirection[4] = {1, 0, 0, 0};
float GimaSwayAt(const float*) { return g_gimaSway; }
void GimaWindDirection(float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = g_gimaWindDirection[i];
}

class GimaLantern : public ::testing::Test {
protected:
    void SetUp() override {
        savedRandom = g_Random15State;
        g_gimaSway = 0.0f;
        g_LanternWindSwayAt = &GimaSwayAt;
        g_LanternWindDirection = &GimaWindDirection;
    }
    void TearDown() override {
        g_LanternWindSwayAt = nullptr;
        g_LanternWindDirection = nullptr;
        g_Random15State = savedRandom;
    }
    template <class TPart>
    TPart* Place(const char* type, std::vector<uint32_t> params = {}, std::vector<uint16_t> materials = {0x01},
                 zelk_test::PrglayPoint at = gima_test::PointAt(0, 5, 0)) {
        world.AddMesh(4, parts_test::PartsTestMesh::WithMaterials(std::move(materials)));
        CFileStagePgl* layout = gima_test::PlaceOne(world, type, 4, {at}, std::move(params));
        return gima_test::FirstPartOf<TPart>(layout);
    }
    parts_test::PartsWorld world;
    uint32_t savedRandom = 0;
};

TEST_F(GimaLantern, SizeAndStiffnessComeFromTheRecordAndTheSharedGenerator) {
    struct Case {
        std::vector<uint32_t> params;
        float size;
    };
    const Case cases[] = {{{}, 1.0f}, {{200}, 2.0f}, {{50}, 0.5f}, {{0}, 1.0f}};  // size 0 counts as the default
    for (const Case& c : cases) {
        g_Random15State = 1000;
        const int32_t r = int32_t((1000u * 85u + 127u) & 0x7FFFu);
        parts_test::PartsWorld local;
        local.AddMesh(4, parts_test::PartsTestMesh::WithMaterials({0x01}));
        CFileStagePgl* layout = gima_test::PlaceOne(local, "Lantern", 4, {gima_test::PointAt(0, 0, 0)}, c.params);
        auto* part = gima_test::FirstPartOf<CStagePartsLantern>(layout);
        ASSERT_NE(part, nullptr);
        EXPECT_STREQ(part->GetName(), "CStagePartsLantern");
        const CStagePartsLanternModel& m = part->GetGeometry()->Models()[0];
        const float stiff = c.size * (float(r) / 32767.0f + 1.0f) / 1.5f;
        EXPECT_FLOAT_EQ(m.m_pushRate, (1.0f / 1200.0f) / c.size) << c.size;
        EXPECT_FLOAT_EQ(m.m_windThreshold, 0.2f * stiff) << c.size;
        EXPECT_FLOAT_EQ(m.m_windGain, 8.0f / stiff) << c.size;
        EXPECT_EQ(g_Random15State, uint32_t(r));  // one draw per lantern
    }
}

TEST_F(GimaLantern, WithoutEnoughWindALanternAtRestStaysAtRest) {
    const float s = std::sin(0.3f), c = std::cos(0.3f);
    auto* part = Place<CStagePartsLantern>("Lantern", {}, {0x01}, gima_test::PointAt(0, 5, 0, 0, s, 0, c));
    CStagePartsLanternModel& m = part->GetGeometry()->Models()[0];
    g_gimaSway = m.m_windThreshold / m.m_windGain * 0.99f;  // pushes below the threshold
    for (int i = 0; i < 200; ++i) m.Update();
    EXPECT_FLOAT_EQ(m.m_direction[1], -1.0f);
    EXPECT_FLOAT_EQ(m.m_velocity[0], 0.0f);
    EXPECT_FLOAT_EQ(m.m_velocity[1], 0.0f);
    EXPECT_FLOAT_EQ(m.m_rotation[1], s);
    EXPECT_FLOAT_EQ(m.m_rotation[3], c);
}

TEST_F(GimaLantern, WindSwingsItAwayAndTheRotationTurnsDownTowardTheHangingDirection) {
    auto* part = Place<CStagePartsLantern>("Lantern");
    CStagePartsLanternModel& m = part->GetGeometry()->Models()[0];
    g_gimaSway = 1.0f;
    for (int i = 0; i < 30; ++i) m.Update();
    EXPECT_GT(m.m_direction[0], 0.0f);  // blown along +x
    EXPECT_NEAR(m.m_direction[0] * m.m_direction[0] + m.m_direction[1] * m.m_direction[1] +
                    m.m_direction[2] * m.m_direction[2],
                1.0f, 1e-5f);
    // The rotation maps straight down onto the hanging direction.
    m.ClipSetup();
    EXPECT_NEAR(-m.m_matrix[1][0], m.m_direction[0], 1e-5f);
    EXPECT_NEAR(-m.m_matrix[1][1], m.m_direction[1], 1e-5f);
    // Without wind gravity brings it back through rest.
    g_gimaSway = 0.0f;
    float lowest = 1.0f;
    for (int i = 0; i < 400; ++i) {
        m.Update();
        lowest = std::fmin(lowest, m.m_direction[0]);
    }
    EXPECT_LT(lowest, 0.0f);
}

TEST_F(GimaLantern, OffScreenItFreezesAfterSixtyOneUpdatesAndResumesWhenSeen) {
    auto* part = Place<CStagePartsLantern>("Lantern");
    CStagePartsLanternModel& m = part->GetGeometry()->Models()[0];
    g_gimaSway = 1.0f;
    m.m_visible = 0;
    float last[3] = {};
    for (int i = 0; i < 61; ++i) {
        for (int k = 0; k < 3; ++k) last[k] = m.m_direction[k];
        m.Update();
    }
    EXPECT_NE(m.m_direction[0], last[0]);  // update 61 still moved it
    float frozen[3], velocity[3];
    for (int k = 0; k < 3; ++k) {
        frozen[k] = m.m_direction[k];
        velocity[k] = m.m_velocity[k];
    }
    for (int i = 0; i < 100; ++i) m.Update();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m.m_direction[k], frozen[k]);
        EXPECT_EQ(m.m_velocity[k], velocity[k]);
    }
    m.m_visible = 1;
    m.Update();
    EXPECT_EQ(m.m_offscreen, 0);
    EXPECT_NE(m.m_direction[0], frozen[0]);
}

TEST_F(GimaLantern, TheBillboardTurnsToTheCameraHeadingAndKeepsItWithoutACamera) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* camera = cameras->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    auto* bb = Place<CStagePartsLanternBB>("LanternBB");
    ASSERT_NE(bb, nullptr);
    EXPECT_STREQ(bb->GetName(), "CStagePartsLanternBB");
    CStagePartsLanternBBModel& m = bb->GetGeometry()->Models()[0];
    // Looking along +x: heading 0x4000.
    const float eye[4] = {0, 0, 0, 0}, target[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        camera->m_eye[i] = eye[i];
        camera->m_target[i] = target[i];
    }
    m.Update();
    EXPECT_EQ(m.m_heading, 0x4000);
    EXPECT_NEAR(m.m_rotation[1], vqd::angle16_sin(0x2000), 1e-6f);
    EXPECT_NEAR(m.m_rotation[3], vqd::angle16_cos(0x2000), 1e-6f);
    manager.DestroyAll();
    g_pActionManager = nullptr;
    m.Update();  // no camera: the heading it had stays
    EXPECT_EQ(m.m_heading, 0x4000);
    EXPECT_NEAR(m.m_rotation[1], vqd::angle16_sin(0x2000), 1e-6f);
}

TEST_F(GimaLantern, TheTcLanternFadesCloseUp) {
    struct Case {
        float depth;
        float fade;
    };
    const Case cases[] = {{-0.5f, 0.0f}, {-0.75f, 0.0f}, {-0.8f, 0.125f}, {-1.0f, 0.375f}, {-1.5f, 1.0f}, {-9.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(CStagePartsLanternModelTC::FadeAtDepth(c.depth), c.fade, 1e-6f) << c.depth;
}

TEST_F(GimaLantern, TheTcLanternDrawsInTheSortedPassesWhileFading) {
    auto* tc = Place<CStagePartsLanternTC>("LanternTC", {}, {0x01, 0x22});
    ASSERT_NE(tc, nullptr);
    EXPECT_STREQ(tc->GetName(), "CStagePartsLanternTC");
    CStagePartsLanternModelTC& m = tc->GetGeometry()->Models()[0];
    EXPECT_NE(m.GetSortGeometry(), nullptr);
    m.ClipSetup();
    EXPECT_NEAR(m.m_fade, 0.375f, 1e-6f);  // the view depth without a culling camera is -1
    parts_test::PartsDrawRecorder rec;
    m.DrawOpaque();
    m.DrawGlare();
    m.DrawLuminance();
    m.DrawFirstPart();
    m.DrawFirstPartLit();
    EXPECT_EQ(rec.Text(), "");
    m.DrawSort();
    EXPECT_EQ(rec.Text(), "world:0 alpha:375 blend:0 colorwrite:1 material:0 items:0 blend:0 colorwrite:1 material:1 "
                          "items:1 alpha:1000");
    rec.Clear();
    m.m_fade = 1.0f;
    m.DrawSort();
    EXPECT_EQ(rec.Text(), "world:0 queue-opaque:0");
    rec.Clear();
    m.DrawOpaque();
    EXPECT_EQ(rec.Text(), "world:0 blend:0 colorwrite:0 material:0 items:0");
}

TEST_F(GimaLantern, AnOpaqueTcLanternStillGetsItsSortedGeometry) {
    auto* tc = Place<CStagePartsLanternTC>("LanternTC", {}, {0x01});
    ASSERT_NE(tc, nullptr);
    EXPECT_NE(tc->GetGeometry()->Models()[0].GetSortGeometry(), nullptr);
    auto* plain = Place<CStagePartsLantern>("Lantern", {}, {0x01});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetGeometry()->Models()[0].GetSortGeometry(), nullptr);
}

}  // namespace

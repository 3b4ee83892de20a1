#include "src/scene/water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_waterface.h"
#include "src/wanderer/random15.h"

namespace {

struct WaterTest : ::testing::Test {
    void SetUp() override {
        WaterState::Reset();
        WaterState::SetWaterLevel(2.0f);
        CRippleManager::Create();
    }
    void TearDown() override { WaterState::Reset(); }
};

TEST_F(WaterTest, TheReflectionLivesWhileAnyRequesterHoldsIt) {
    WaterState::EnableReflection(0);
    WaterState::EnableReflection(1);
    WaterState::DisableReflection(0);
    EXPECT_TRUE(WaterState::HasReflection());
    WaterState::DisableReflection(1);
    EXPECT_FALSE(WaterState::HasReflection());
    EXPECT_EQ(WaterState::GetReflectionMatrix(nullptr), 0);
}

TEST_F(WaterTest, TheLevelMirrorsAboutThePlaneYEqualsLevel) {
    WaterState::EnableReflection(0);
    WaterState::SetWaterLevel(3.0f);
    float m[16];
    ASSERT_EQ(WaterState::GetReflectionMatrix(m), 1);
    // A point at height 5 mirrors to height 1: y' = -y + 2 x level.
    const float y = 5.0f;
    EXPECT_FLOAT_EQ(y * m[5] + m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
}

TEST_F(WaterTest, RipplesAreRefusedAboveTheWaterAndCutWhereSpheresMeetIt) {
    const float at[3] = {0, 2.0f, 0}, above[3] = {0, 2.01f, 0};
    EXPECT_EQ(CRippleManager::AddRipple(at, 1, 1, 0), 1);
    EXPECT_EQ(CRippleManager::AddRipple(above, 1, 1, 0), 0);
    const float centre[3] = {0, 3.0f, 0};
    ASSERT_EQ(CRippleManager::AddRippleSphere(centre, 2.0f, 1, 0), 1);
    const RippleRecord* r = CRippleManager::FirstRipple()->next;
    EXPECT_NEAR(r->radius, 2.0f * std::sqrt(0.75f), 1e-5f);
    const float far[3] = {0, 5.0f, 0};
    EXPECT_EQ(CRippleManager::AddRippleSphere(far, 2.0f, 1, 0), 0);
    const float from[3] = {0, 4, 0}, to[3] = {4, 0, 0}, dry[3] = {4, 3, 0};
    ASSERT_EQ(CRippleManager::AddRippleCrossing(from, to, 1, 1, 0), 1);
    EXPECT_FLOAT_EQ(r->next->position[0], 2.0f);
    EXPECT_EQ(CRippleManager::AddRippleCrossing(from, dry, 1, 1, 0), 0);
}

TEST_F(WaterTest, ARippleAgesThroughFourStepsAndAOneShotLeavesAfterOne) {
    const float p[3] = {0, 0, 0};
    CRippleManager::AddRipple(p, 1, 1, 0);
    CRippleManager::AddRipple(p, 1, 1, 1);
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::RippleCount(), 1u);
    CRippleManager::Step();
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::FirstRipple()->age, 3);
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::RippleCount(), 0u);
    CRippleManager::AddRipple(p, 1, 1, 0);
    EXPECT_EQ(CRippleManager::RippleCount(), 1u) << "the list takes ripples again once emptied";
}

TEST_F(WaterTest, WaveScrollIsPerFrame) {
    WaterState::SetWaveScroll(60.0f, 0.0f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 1);
    EXPECT_FLOAT_EQ(WaterState::GetWaveScroll()[0], 1.0f);
    WaterState::SetWaveScroll(0.0f, 0.0f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 0);
}

TEST(RippleColourTest, NewRipplesPushDownAndLeavingOnesLiftByTheirStrength) {
    struct Case {
        int32_t age;
        float strength;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 1.0f, 0xFF00FF00}, {0, 0.0f, 0xFF00FF80}, {0, 0.5f, 0xFF00FF40}, {0, -1.0f, 0xFF00FFFF},
        {0, -3.0f, 0xFF00FFFF},  // held to a byte
        {3, 1.0f, 0xFF00FFFF}, {3, 0.0f, 0xFF00FF80}, {3, -1.0f, 0xFF00FF01}, {3, 9.0f, 0xFF00FFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(RippleDiscColour(c.age, c.strength), c.want) << c.age << " " << c.strength;
}

// The water's binds and the area, on a render context of its own (no render backend: nothing is drawn).
struct WaterBindTest : WaterTest {
    void SetUp() override {
        WaterTest::SetUp();
        previous = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
    }
    void TearDown() override {
        vqd::gs_set_current_render_context(previous);
        WaterTest::TearDown();
        DestroyWaterfaceEffect();
    }
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previous = nullptr;
};

TEST_F(WaterBindTest, TheAreaMovesInFrontOfTheCameraWithASmallJitterAndTheHeightBindFollowsIt) {
    WaterState::SetRippleAreaSize(20.0f);
    CRippleManager::SetForwardOffset(1.0f);
    g_Random15State = 0;
    const float eye[3] = {0, 5, 0}, target[3] = {0, 5, -10};
    CRippleManager::MoveArea(eye, target, 0x4000);  // sine 1: 20 x 0.5 / 1 + 1 = 11 ahead
    const CRippleManager* m = CRippleManager::Get();
    const float* c = m->m_centres[m->m_current];
    EXPECT_NEAR(c[1], 5.0f, 1e-5f);
    // The jitter of the two draws of the shared generator (127, then 127 x 85 + 127 = 10922).
    EXPECT_NEAR(c[0], 127.0f * 0.03f * 32769.0f / 1073741824.0f, 1e-7f);
    EXPECT_NEAR(c[2], -11.0f + 10922.0f * 0.03f * 32769.0f / 1073741824.0f, 1e-6f);
    CRippleManager::BindHeightTexture();
    EXPECT_FLOAT_EQ(context->vs_registers[224].v[0], c[0]);
    EXPECT_FLOAT_EQ(context->vs_registers[224].v[1], c[2]);
    EXPECT_FLOAT_EQ(context->vs_registers[224].v[2], 1.0f / 20.0f);
    EXPECT_EQ(CRippleManager::GetHeightTexture(), -1) << "no render backend: the fields could not be made";
    const float behind[3] = {0, 5, 0};
    const float before[3] = {c[0], c[1], c[2]};
    CRippleManager::MoveArea(eye, behind, 0x4000);
    EXPECT_EQ(c[0], before[0]) << "a camera without a direction leaves the area where it was";
}

TEST_F(WaterBindTest, TheReflectionCameraAndTheSurfaceObjectNeedTheirOwners) {
    const uint32_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint32_t out[16] = {};
    WaterState::SetReflectionCamera(block);
    EXPECT_EQ(WaterState::GetReflectionCamera(out), 0) << "no reflection: no camera";
    WaterState::EnableReflection(0);
    WaterState::SetReflectionCamera(block);
    EXPECT_EQ(WaterState::GetReflectionCamera(out), 1);
    EXPECT_EQ(out[15], 16u);
    WaterState::SetReflectionCamera(nullptr);
    EXPECT_EQ(WaterState::GetReflectionCamera(nullptr), 0);
    WaterState::SetRippleAreaSize(50.0f);
    WaterState::BindReflectionTexture();
    EXPECT_FLOAT_EQ(context->ps_registers[209].v[0], 0.5f);
    EXPECT_FLOAT_EQ(context->ps_registers[209].v[1], 1.0f);
    EXPECT_FALSE(WaterState::HasSurfaceObject());
    WaterState::CreateSurfaceObject();
    EXPECT_TRUE(WaterState::HasSurfaceObject());
    WaterState::DeleteSurfaceObject();
    EXPECT_FALSE(WaterState::HasSurfaceObject());
}

TEST_F(WaterBindTest, TheRippleManagerMakesTheWaterSurfaceEffectAndTellsItWhenItGoes) {
    EffectWaterface* water = GetWaterfaceEffect();
    ASSERT_NE(water, nullptr) << "made with the ripple manager";
    const uint32_t notices = water->rippleNotices;
    CRippleManager::Destroy();
    EXPECT_EQ(water->rippleNotices, notices + 1);
    CRippleManager::Destroy();
    EXPECT_EQ(water->rippleNotices, notices + 1) << "nothing to tell without a manager";
}

TEST_F(WaterBindTest, TextureSizeConstantsSkipEmptySlotsAndIndexesOutsideTheModel) {
    vqd::cgs_model model{};
    uint32_t handles[1] = {0};
    model.texture_handles = handles;
    model.texture_count = 1;
    vqd::cgs_model_part material{};
    material.textures[0] = 32767;  // no texture
    material.textures[1] = 7;      // outside the model's table
    for (float& f : context->ps_registers[208].v) f = 9.0f;
    SetTextureSizeConstants(&model, &material);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(context->ps_registers[208].v[i], 0.0f) << i;
}

}  // namespace

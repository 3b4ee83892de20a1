#include "src/human_draw_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "platform/gpu/device.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/human_draw.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "tests/engine/gs/render_fixture.h"

namespace {
namespace human_draw_registry_test {

TEST(HumanDrawRegistry, HandsOutSlots1To255ThenZeroAndReusesReleasedSlotsInRingOrder) {
    HumanDrawRegistry r;
    r.Init();
    auto* draw = reinterpret_cast<CHumanDraw*>(&r);
    for (uint32_t i = 1; i <= 255; ++i) ASSERT_EQ(r.Acquire(draw), i);
    EXPECT_EQ(r.Acquire(draw), 0u);
    EXPECT_TRUE(r.Release(7));
    EXPECT_EQ(r.DrawOf(7), nullptr);
    EXPECT_TRUE(r.Release(9));
    // The ring reads slots back in the order they were written.
    EXPECT_EQ(r.Acquire(draw), 7u);
    EXPECT_EQ(r.Acquire(draw), 9u);
    EXPECT_EQ(r.Acquire(draw), 0u);
}

TEST(HumanDrawRegistry, RefusesSlotZeroOutOfRangeAndDoubleReleases) {
    HumanDrawRegistry r;
    r.Init();
    auto* draw = reinterpret_cast<CHumanDraw*>(&r);
    const uint32_t a = r.Acquire(draw);
    EXPECT_FALSE(r.Release(0));
    EXPECT_FALSE(r.Release(256));
    EXPECT_FALSE(r.Release(200));  // never handed out
    EXPECT_TRUE(r.Release(a));
    EXPECT_FALSE(r.Release(a));
    EXPECT_EQ(r.freeCount, 255u);
}

TEST(HumanDrawRegistry, SamplingListsOnlyWhenEnabledAndTheFirstFrameBlendsFully) {
    EXPECT_TRUE(HumanDrawRegistry::SamplingAllowed(0, 1, true, false));
    EXPECT_TRUE(HumanDrawRegistry::SamplingAllowed(0, 2, true, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(0, 0, true, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(3, 1, true, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(0, 1, false, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(0, 1, true, true));

    HumanDrawRegistry r;
    r.Init();
    auto* draw = reinterpret_cast<CHumanDraw*>(&r);
    const uint32_t s = r.Acquire(draw);
    r.enabled = 0;
    r.AddVisible(s);
    r.QueueNew(s);
    EXPECT_EQ(r.visibleCount, 0u);
    EXPECT_EQ(r.newCount, 0u);
    float f = 0;
    EXPECT_FALSE(r.PrepareSampling(&f));
    EXPECT_EQ(r.currentTarget, 27);
    EXPECT_EQ(f, 1.0f);
    r.enabled = 1;
    r.AddVisible(s);
    r.AddVisible(0);  // slot 0 holds no draw
    r.QueueNew(s);
    EXPECT_EQ(r.visibleCount, 1u);
    EXPECT_TRUE(r.PrepareSampling(&f));
    EXPECT_EQ(f, 1.0f);  // the reset asked while disabled
    EXPECT_EQ(r.currentTarget, 28);
    EXPECT_TRUE(r.PrepareSampling(&f));
    EXPECT_FLOAT_EQ(f, 0.15f);
}

// Each frame starts with empty lists and decides the sampling from the stage, the time of day, the current
// mission's kind bits and the heat action: only the city district by day or evening, in an adventure or a
// battle, outside a heat action.
TEST(HumanDrawRegistry, EachFrameDecidesTheSamplingFromStageTimeMissionAndHeatAction) {
    CActionManager actions;
    CActionManager* const previousManager = g_pActionManager;
    g_pActionManager = &actions;
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    CMission mission;
    const int32_t savedStage = CMissionStack::GetStageId();
    const int32_t savedTime = g_GameTimeOfDay;
    const uint32_t savedAttributes = MissionAttributeStandIn;
    CMission* const savedMission = CurrentMissionStandIn;
    struct Case {
        const char* what;
        int32_t stage, timeOfDay;
        uint32_t attributes;
        bool hasMission, heatRuns, enabled;
    };
    const Case cases[] = {
        {"adventure by day", 0, 1, 1u << 31, true, false, true},
        {"battle in the evening", 0, 2, 1u << 30, true, false, true},
        {"at night", 0, 0, 1u << 31, true, false, false},
        {"special time", 0, 3, 1u << 31, true, false, false},
        {"another stage", 3, 1, 1u << 31, true, false, false},
        {"an event mission", 0, 1, 1u << 29, true, false, false},
        {"no mission", 0, 1, 1u << 31, false, false, false},
        {"during a heat action", 0, 1, 1u << 31, true, true, false},
    };
    for (const Case& c : cases) {
        HumanDrawRegistry r;
        r.Init();
        auto* draw = reinterpret_cast<CHumanDraw*>(&r);
        const uint32_t s = r.Acquire(draw);
        r.enabled = 1;
        r.AddVisible(s);
        r.QueueNew(s);
        CMissionStack::SetStageId(c.stage);
        g_GameTimeOfDay = c.timeOfDay;
        MissionAttributeStandIn = c.attributes;
        CurrentMissionStandIn = c.hasMission ? &mission : nullptr;
        heat->m_state = c.heatRuns ? int32_t(eHActPlay) : int32_t(eHActIdle);
        r.BeginFrame();
        EXPECT_EQ(r.enabled, c.enabled ? 1 : 0) << c.what;
        EXPECT_EQ(r.visibleCount, 0u) << c.what;
        EXPECT_EQ(r.newCount, 0u) << c.what;
        // What the frame lists follows the decision.
        r.AddVisible(s);
        r.QueueNew(s);
        EXPECT_EQ(r.visibleCount, c.enabled ? 1u : 0u) << c.what;
        EXPECT_EQ(r.newCount, c.enabled ? 1u : 0u) << c.what;
    }
    heat->m_state = eHActIdle;
    CMissionStack::SetStageId(savedStage);
    g_GameTimeOfDay = savedTime;
    MissionAttributeStandIn = savedAttributes;
    CurrentMissionStandIn = savedMission;
    actions.DestroyAll();
    g_pActionManager = previousManager;
}

// The screen rectangle of a person: the corners of its body boxes (scaled by its height row) through the
// bone, the person's world and the view-projection, from clip space to 0..1 with y downward.
TEST(HumanDrawRegistry, TheScreenBoundsSpanTheProjectedBodyBoxes) {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float bone[1][16];
    std::memcpy(bone[0], kIdentity, sizeof kIdentity);
    CHumanDraw draw;
    draw.m_boneMatrices = bone;
    draw.m_boneCount = 1;
    draw.m_shadowBones[3] = 0;  // one box: centre 0, half extents (0.25, 0.2, 0.2)
    draw.m_world[12] = 0.5f;    // the person stands 0.5 to the right
    struct Case {
        int32_t heightRow;
        float scale;
    };
    const Case cases[] = {{16, 1.0f}, {8, 0.8f}};
    for (const Case& c : cases) {
        draw.m_heightClass = c.heightRow;
        float b[4];
        HumanDrawRegistry::GetScreenBounds(&draw, kIdentity, b);
        EXPECT_FLOAT_EQ(b[0], (0.5f - 0.25f * c.scale + 1.0f) * 0.5f) << c.heightRow;
        EXPECT_FLOAT_EQ(b[2], (0.5f + 0.25f * c.scale + 1.0f) * 0.5f) << c.heightRow;
        EXPECT_FLOAT_EQ(b[1], (1.0f - 0.2f * c.scale) * 0.5f) << c.heightRow;
        EXPECT_FLOAT_EQ(b[3], (1.0f + 0.2f * c.scale) * 0.5f) << c.heightRow;
    }
    // Behind the camera (w below 0.1), or without bones: no rectangle.
    float behind[16];
    std::memcpy(behind, kIdentity, sizeof behind);
    behind[15] = 0.0f;
    float b[4];
    HumanDrawRegistry::GetScreenBounds(&draw, behind, b);
    for (float v : b) EXPECT_EQ(v, -1.0f);
    draw.m_boneMatrices = nullptr;
    HumanDrawRegistry::GetScreenBounds(&draw, kIdentity, b);
    for (float v : b) EXPECT_EQ(v, -1.0f);
}

// The registry's creation hands the scene passes the human renderer's steps; in pass 10 they sample the
// people drawn this frame, and leave every other pass alone.
TEST(HumanDrawRegistry, TheSceneStepsAreInstalledAndOnlyPassTenSamples) {
    HumanDrawRegistry* r = HumanDrawRegistry::Create();
    ASSERT_NE(r, nullptr);
    EXPECT_NE(g_HumanRenderPassStep, nullptr);
    EXPECT_EQ(g_HumanRenderShadowConstants, &CHumanDraw::BuildOffsetShadowView);
    // Without render targets nothing is drawn, but the pass still swaps the averages.
    r->enabled = 1;
    g_HumanRenderPassStep(4);
    EXPECT_EQ(r->currentTarget, HumanDrawRegistry::kNoTarget);
    g_HumanRenderPassStep(10);
    EXPECT_EQ(r->currentTarget, HumanDrawRegistry::kNoTarget);  // no targets: no sampling at all
    HumanDrawRegistry::Destroy();
    EXPECT_EQ(g_HumanRenderPassStep, nullptr);
    EXPECT_EQ(g_HumanRenderShadowConstants, nullptr);
}

// With the render targets: pass 10 downsamples each visible person into its cell, blurs the cells, blends
// them into the average and gives a newcomer its own value; the average is then the shaders' texture 11.
class RegistrySampling : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        Brix::graphics_settings::instance().set_render_scale(100, false);
        Brix::graphics_settings::instance().set_temp_render_scale(100);
        Brix::record_display_size(1280, 720);
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
        dc_ = vqd::g_gs_context->device_context;
    }
    void TearDown() override {
        dc_->immediate->enable_call_log(false);
        HumanDrawRegistry::Destroy();
        RenderTargetDestroy();
        Brix::record_display_size(1920, 1080);
        RenderBackend::TearDown();
    }
    size_t Draws(int32_t pass) {
        dc_->immediate->enable_call_log(true);
        dc_->immediate->clear_call_log();
        g_HumanRenderPassStep(pass);
        size_t n = 0;
        for (size_t i = 0; i < dc_->immediate->call_log_size(); ++i)
            if (std::strncmp(dc_->immediate->call_log_entry(i), "draw", 4) == 0) ++n;
        dc_->immediate->enable_call_log(false);
        return n;
    }
    vqd::cgs_device_context* dc_ = nullptr;
};

TEST_F(RegistrySampling, PassTenSamplesTheVisiblePeopleIntoTheAverage) {
    HumanDrawRegistry* r = HumanDrawRegistry::Create();
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int c = 0; c < kSceneCameraCount; ++c) {
        std::memcpy(SceneCameras.view[c], kIdentity, sizeof kIdentity);
        std::memcpy(SceneCameras.projection[c], kIdentity, sizeof kIdentity);
    }
    float bone[1][16];
    std::memcpy(bone[0], kIdentity, sizeof kIdentity);
    CHumanDraw a, b;
    for (CHumanDraw* d : {&a, &b}) {
        if (d->m_registryId == 0) d->m_registryId = r->Acquire(d);
        d->m_boneMatrices = bone;
        d->m_boneCount = 1;
        d->m_shadowBones[3] = 0;
    }
    r->enabled = 1;
    r->AddVisible(a.m_registryId);
    r->AddVisible(b.m_registryId);
    r->QueueNew(b.m_registryId);
    EXPECT_EQ(Draws(4), 0u);
    // Two cells, the blur, the blend and the newcomer's own texel.
    EXPECT_EQ(Draws(10), 5u);
    EXPECT_EQ(r->currentTarget, 27);
    const vqd::render_context* c = vqd::gs_current_render_context();
    EXPECT_EQ(c->ps_textures[11], uint32_t(CRenderTarget::GetTextureId(27)));  // the render state keeps ids
    // Sampling off: no draws, and the next enabled frame blends fully again.
    r->enabled = 0;
    EXPECT_EQ(Draws(10), 0u);
    EXPECT_EQ(r->resetRequest, 1);
    for (CHumanDraw* d : {&a, &b}) d->m_boneMatrices = nullptr;
}

// In pass 10 the receivers' state is applied before each stage draw, projector included: the people's
// average that the pass step bound to texture 11 must survive it.
TEST_F(RegistrySampling, AProjectorAppliedInPassTenKeepsThePeoplesAverage) {
    HumanDrawRegistry* r = HumanDrawRegistry::Create();
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int c = 0; c < kSceneCameraCount; ++c) {
        std::memcpy(SceneCameras.view[c], kIdentity, sizeof kIdentity);
        std::memcpy(SceneCameras.projection[c], kIdentity, sizeof kIdentity);
    }
    float bone[1][16];
    std::memcpy(bone[0], kIdentity, sizeof kIdentity);
    CHumanDraw a;
    a.m_registryId = r->Acquire(&a);
    a.m_boneMatrices = bone;
    a.m_boneCount = 1;
    r->enabled = 1;
    r->AddVisible(a.m_registryId);
    ShadowMapSetSize(512);
    CShadowMap::Create();
    struct Drop {
        ~Drop() {
            CShadowMap::Destroy();
            ShadowMapSetSize(2048);
        }
    } drop;
    ASSERT_TRUE(CShadowMap::Exists());
    const float pos[3] = {0, 0, 0};
    CShadowMap::SetProjector(5, pos, 8.0f);
    ASSERT_EQ(CShadowMap::BeginPass(10), 1);
    Draws(10);
    ASSERT_EQ(r->currentTarget, 27);
    const uint32_t average = uint32_t(CRenderTarget::GetTextureId(27));
    const vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_EQ(c->ps_textures[11], average);
    CShadowMap::ApplyState();  // what every stage draw of the pass does first
    EXPECT_EQ(g_pShadowMap->m_projectorOn, 1u);
    EXPECT_EQ(c->ps_textures[11], average);
    CShadowMap::EndPass(10);
    CShadowMap::SetProjector(0, pos, 8.0f);
    a.m_boneMatrices = nullptr;
}

}  // namespace human_draw_registry_test
}  // namespace

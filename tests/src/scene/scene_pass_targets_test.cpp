// The scene passes' steps between render targets, recorded on the headless backend: the ambient
// occlusion after pass 12, the resolve of pass 15, the refraction copies of pass 19, the post-effect
// chain of pass 20 and the composition of pass 21.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/post_process.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/render_target/render_target.h"
#include "engine/model/material_state.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "engine/system/job.h"
#include "src/effect/effect_waterface.h"
#include "src/effect/screen_effect_manager.h"
#include "src/scene/draw_job_context.h"
#include "src/scene/shadow_map.h"
#include "src/scene/scene_pass.h"
#include "src/scene/water.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

struct Recorded {
    uint32_t kind;
    const vqd::cpacket* packet;
};

class ScenePassTargetsTest : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
        Brix::record_display_size(1280, 720);
        RenderTargetDestroy();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
    }
    void TearDown() override {
        RenderTargetDestroy();
        Brix::record_display_size(1920, 1080);
        RenderBackend::TearDown();
    }
    // The packets recorded while f runs, in order.
    template <typename F>
    std::vector<Recorded> Record(F f) {
        const uint8_t* start = c_->cursor;
        f();
        std::vector<Recorded> out;
        for (const uint8_t* at = start; at < c_->cursor;) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            out.push_back({uint32_t(p->class_word & 0xFFFFFFFFu), p});
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        return out;
    }
    static std::vector<int32_t> BoundTargets(const std::vector<Recorded>& packets) {
        std::vector<int32_t> out;
        for (const Recorded& r : packets)
            if (r.kind == vqd::kPacketRtBindTex)
                out.push_back(int32_t(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(r.packet)->target));
        return out;
    }
    static size_t Count(const std::vector<Recorded>& packets, uint32_t kind) {
        size_t n = 0;
        for (const Recorded& r : packets) n += r.kind == kind;
        return n;
    }
    vqd::render_context* c_ = nullptr;
};

TEST_F(ScenePassTargetsTest, AmbientOcclusionFollowsPass12WithHandlesOfTheMainTarget) {
    CSceneSort pass(12);
    const CRenderTexture* main = CRenderTarget::GetTarget(kRenderTargetMain);
    const vqd::gs_depth_surface* depth = CRenderTarget::GetDepthSurface(kRenderTargetMain);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(depth, nullptr);
    for (uint8_t on : {0, 1}) {
        Brix::AmbientOcclusionAvailable = on;
        Brix::SceneAmbientOcclusionSwitch = on;
        Brix::graphics_settings::instance().set_ssao_quality(on != 0 ? 2 : 0, false);
        const std::vector<Recorded> packets = Record([&] { pass.Render(); });
        ASSERT_FALSE(packets.empty());
        ASSERT_EQ(packets.back().kind, uint32_t(vqd::kPacketAssaoExecute)) << int(on);
        const auto* ao = static_cast<const vqd::cpacket_cmd_assao_execute*>(packets.back().packet);
        EXPECT_EQ(ao->depth, uint32_t(depth->depth_texture + 1)) << "the depth goes as a handle";
        EXPECT_EQ(ao->target, uint32_t(main->m_colourId + 1));
        const std::vector<int32_t> bound = BoundTargets(packets);
        const bool copied = std::find(bound.begin(), bound.end(), CRenderTarget::GetTextureId(6)) != bound.end();
        EXPECT_EQ(copied, on != 0) << "the main image is kept in target 6 only while ambient occlusion is on";
    }
    Brix::AmbientOcclusionAvailable = 0;
    Brix::SceneAmbientOcclusionSwitch = 0;
    Brix::graphics_settings::instance().set_ssao_quality(0, false);
}

TEST_F(ScenePassTargetsTest, ResolvePassResolvesOnlyWhileThePairIsNotPingPonging) {
    CSceneResolve pass(15);
    g_pRenderTarget->m_pingPong = 0;
    std::vector<Recorded> packets = Record([&] { pass.Render(); });
    EXPECT_EQ(Count(packets, vqd::kPacketRtResolve), 1u);
    EXPECT_EQ(g_pRenderTarget->m_pingPong, 1u) << "ping-pong is on for the rest of the frame";
    g_pRenderTarget->m_pingPongRequest = 0;  // the request alone does not decide
    packets = Record([&] { pass.Render(); });
    EXPECT_TRUE(packets.empty());
}

// The halves of the main pair alternate frame by frame and share one depth buffer: whichever half is
// current, the resolve pass copies the frame's depth into that depth buffer's texture.
TEST_F(ScenePassTargetsTest, ResolvePassCopiesTheDepthIntoEitherHalfOfTheMainPair) {
    CSceneResolve pass(15);
    const int32_t sharedDepth = CRenderTarget::GetTarget(0)->m_depthId;
    ASSERT_GE(sharedDepth, 0);
    for (int32_t frame = 0; frame < 2; ++frame) {
        CRenderTarget::BeginFrame(false, true);
        const uint32_t flip = g_pRenderTarget->m_flip;
        ASSERT_EQ(g_pRenderTarget->m_pingPong, 0u);
        const std::vector<Recorded> packets = Record([&] { pass.Render(); });
        const auto depth = std::find_if(packets.begin(), packets.end(),
                                        [](const Recorded& r) { return r.kind == vqd::kPacketResolveDepth; });
        ASSERT_NE(depth, packets.end()) << "flip " << flip;
        EXPECT_EQ(reinterpret_cast<const vqd::cpacket_cmd_resolve_depth*>(depth->packet)->depth_texture, sharedDepth)
            << "flip " << flip;
        EXPECT_EQ(CRenderTarget::GetDepthSurface(kRenderTargetMain)->depth_texture, sharedDepth) << "flip " << flip;
    }
}

TEST_F(ScenePassTargetsTest, RefractionPassCopiesTheMainImageThroughTarget10IntoTarget11WhenAsked) {
    CSceneEffectRefraction pass(19);
    const int32_t t10 = CRenderTarget::GetTextureId(10), t11 = CRenderTarget::GetTextureId(11);
    for (uint32_t asked : {0u, 1u}) {
        g_pRenderTarget->m_refractionCopy = asked;
        const std::vector<int32_t> bound = BoundTargets(Record([&] { pass.Render(); }));
        const auto at10 = std::find(bound.begin(), bound.end(), t10);
        const auto at11 = std::find(bound.begin(), bound.end(), t11);
        if (asked == 0) {
            EXPECT_EQ(at10, bound.end());
            EXPECT_EQ(at11, bound.end());
        } else {
            ASSERT_NE(at10, bound.end());
            ASSERT_NE(at11, bound.end());
            EXPECT_LT(at10, at11) << "10 is written before 11";
        }
    }
}

// The copies sample their source: each copy's draw hands the executing side the source's texture handle
// (its id plus one), into 10 the main image and into 11 target 10.
TEST_F(ScenePassTargetsTest, EachRefractionCopySamplesItsSourceTarget) {
    CSceneEffectRefraction pass(19);
    g_pRenderTarget->m_refractionCopy = 1;
    // Both sources are at least 1,024 pixels wide: the copies draw with "ps_texture_reg24", here a stage
    // that reads pixel slot 0.
    constexpr uint16_t kCopyStage = 77;
    CShaderSet shaders;
    shaders.m_pixelShaders[kPsTextureReg24] = int32_t(uint32_t(kCopyStage) << 16);
    CShaderSet* savedSet = g_pShaderSet;
    g_pShaderSet = &shaders;
    const vqd::gs_shader_constant_record saved = vqd::g_render.ps_table[kCopyStage];
    vqd::g_render.ps_table[kCopyStage] = {0x1, 0};
    std::vector<uint32_t> sampled;
    for (const Recorded& r : Record([&] { pass.Render(); }))
        if (r.kind == vqd::kPacketDrawUp && (r.packet->state_mask & (1u << 12)) != 0)
            sampled.push_back(reinterpret_cast<const vqd::cpacket_base*>(r.packet)->ps_textures[0]);
    vqd::g_render.ps_table[kCopyStage] = saved;
    g_pShaderSet = savedSet;
    const uint32_t main = uint32_t(CRenderTarget::GetTextureId(kRenderTargetMain) + 1);
    const uint32_t t10 = uint32_t(CRenderTarget::GetTextureId(10) + 1);
    EXPECT_EQ(sampled, (std::vector<uint32_t>{main, t10}));
}

TEST_F(ScenePassTargetsTest, PostEffectAndCompositionDrawIntoTheirTargetsAndRestoreTheBoundOne) {
    CScenePostEffect post(20);
    CSceneDraw2dDepth compose(21);
    CRenderTarget::Select(kRenderTargetMain);
    std::vector<int32_t> bound = BoundTargets(Record([&] { post.Render(); }));
    const int32_t work = CRenderTarget::GetTextureId(kRenderTargetWork3D);
    EXPECT_NE(std::find(bound.begin(), bound.end(), work), bound.end()) << "the chain draws into target 42";
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);

    // Without sharpening the 3-D image is composed into the 2-D target with one screen triangle.
    const std::vector<Recorded> packets = Record([&] { compose.Render(); });
    bound = BoundTargets(packets);
    EXPECT_NE(std::find(bound.begin(), bound.end(), CRenderTarget::GetTextureId(2)), bound.end());
    EXPECT_GE(Count(packets, vqd::kPacketDrawUp), 1u);
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);
}

// Pass 21 hands the anti-aliasing target 4 in place, and the sharpening its upscaled picture into target 2
// on a full-size window (where nothing else composes target 2) or into target 5 for a small window, which
// the pass then copies into target 2.
TEST_F(ScenePassTargetsTest, TwoDDepthPassHandsItsTargetsToAntiAliasingAndSharpening) {
    CScreenEffectManager effects;
    CScreenEffectManager* savedEffects = ScreenEffectManagerSlot();
    ScreenEffectManagerSlot() = &effects;
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const uint8_t savedAvailable = Brix::cas_available;
    const int32_t savedType = settings.get_cas_type(false);
    const int32_t savedScale = settings.get_temp_render_scale();
    const uint8_t savedSmall = g_ScreenSizes.smallWindow;
    Brix::cas_available = 1;
    settings.set_cas_type(1, false);
    settings.set_temp_render_scale(75);
    CSceneDraw2dDepth compose(21);
    const uint32_t t2 = uint32_t(CRenderTarget::GetTextureId(2) + 1);
    const uint32_t t4 = uint32_t(CRenderTarget::GetTextureId(4) + 1);
    const uint32_t t5 = uint32_t(CRenderTarget::GetTextureId(5) + 1);
    for (uint8_t small : {0, 1}) {
        g_ScreenSizes.smallWindow = small;
        const std::vector<Recorded> packets = Record([&] { compose.Render(); });
        const vqd::cpacket_cmd_aa_execute* aa = nullptr;
        const vqd::cpacket_cmd_fidelity_fx_execute* cas = nullptr;
        for (const Recorded& r : packets) {
            if (r.kind == vqd::kPacketAaExecute) aa = static_cast<const vqd::cpacket_cmd_aa_execute*>(r.packet);
            if (r.kind == vqd::kPacketFidelityFxExecute)
                cas = static_cast<const vqd::cpacket_cmd_fidelity_fx_execute*>(r.packet);
        }
        ASSERT_NE(aa, nullptr) << int(small);
        EXPECT_EQ(aa->source, t4);
        EXPECT_EQ(aa->target, t4);
        ASSERT_NE(cas, nullptr) << int(small);
        EXPECT_EQ(cas->source, t4);
        EXPECT_EQ(cas->target, t2);
        EXPECT_EQ(cas->alt_target, t5);
        EXPECT_EQ(cas->use_alt, uint32_t(small)) << "the upscaled picture goes to target 5 only for a small window";
    }
    g_ScreenSizes.smallWindow = savedSmall;
    settings.set_temp_render_scale(savedScale);
    settings.set_cas_type(savedType, false);
    Brix::cas_available = savedAvailable;
    ScreenEffectManagerSlot() = savedEffects;
}

TEST_F(ScenePassTargetsTest, ARippleStepDrawsTheFieldTheNewDiscsAndTheBorderIntoTheCurrentTexture) {
    WaterState::Reset();
    WaterState::SetRippleAreaSize(16.0f);
    std::vector<Recorded> packets = Record([] { CRippleManager::Create(); });
    CRippleManager* m = CRippleManager::Get();
    ASSERT_NE(m, nullptr);
    for (const CRenderTexture* t : m->m_textures) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(vqd::gs_get_texture_width(t->m_colourId), kRippleTextureSize);
    }
    EXPECT_EQ(Count(packets, vqd::kPacketClear), 3u) << "each field starts flat";
    CRenderTarget::Select(kRenderTargetMain);
    const float p[3] = {0, 0, 0};
    CRippleManager::AddRipple(p, 1, 1, 0);
    CRippleManager::AddRipple(p, 1, 1, 1);
    struct Case {
        uint32_t discs;
    };
    const Case steps[] = {{2}, {0}, {0}, {1}};  // new, aging twice, leaving (the one-shot left at once)
    for (const Case& c : steps) {
        const uint32_t current = m->m_current;
        packets = Record([] { CRippleManager::Step(); });
        const std::vector<int32_t> bound = BoundTargets(packets);
        EXPECT_NE(std::find(bound.begin(), bound.end(), m->m_textures[current]->m_colourId), bound.end());
        EXPECT_EQ(Count(packets, vqd::kPacketDrawUp), 2u + c.discs) << "field, discs and band";
        EXPECT_EQ(m->m_current, (current + 1) % 3);
        EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);
    }
    EXPECT_EQ(CRippleManager::RippleCount(), 0u);
    EXPECT_EQ(CRippleManager::GetHeightTexture(), m->m_textures[m->m_current]->m_colourId);
    WaterState::Reset();
    DestroyWaterfaceEffect();
}

TEST_F(ScenePassTargetsTest, ADrawingJobTakesThePassAndTheScreenShadowStateOntoItsWorker) {
    CShadowMap::Create();
    ASSERT_TRUE(CShadowMap::Exists());
    ASSERT_EQ(vqd::job_system_start(), 0u);
    g_pShadowMap->m_screenShadowActive[0] = 1;
    SceneCameras.currentPass = 4;
    DrawJobContext record;
    ASSERT_EQ(DrawJobContext::Open(&record), &record);
    SceneCameras.currentPass = -1;
    EXPECT_NE(record.drawContext, nullptr);
    EXPECT_EQ(record.pass, 4);
    EXPECT_EQ(record.shadowState, 1);
    struct Seen {
        uint32_t slot = 0, active = 0;
        int32_t receive = 0, variant = 0;
        bool current = false;
    } seen;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
    ASSERT_NE(slot, nullptr);
    DrawJobContext* r = &record;
    Seen* out = &seen;
    *slot = [r, out] {
        DrawJobContext::Attach(r);
        out->slot = vqd::gs_worker_slot();
        out->current = vqd::gs_current_render_context() == r->drawContext;
        out->active = g_pShadowMap->m_screenShadowActive[out->slot];
        out->receive = g_pShadowMap->m_receive[out->slot];
        out->variant = g_pShadowMap->m_receiverVariant[out->slot];
        DrawJobContext::Close(r);
    };
    vqd::job_add_pending_wake();
    vqd::job_wait_batch(ticket);
    // The job ran on a worker or, helping while it waited, on this thread: either way in that thread's slot.
    EXPECT_TRUE(seen.current) << "the worker records into the opened context";
    EXPECT_EQ(seen.active, 1u);
    EXPECT_EQ(seen.receive, -1) << "the worker's first receiving draw sets everything again";
    EXPECT_EQ(seen.variant, INT_MAX);
    EXPECT_EQ(record.drawContext, nullptr);
    vqd::job_frame_end();
    vqd::job_system_stop();
    CShadowMap::Destroy();
}


// The main thread runs posted jobs while it waits, in the middle of its own recording (a later pass than
// the one a drawing job was opened in). The job draws with the state it was opened under, and the main
// thread's own state (its current context, render state, shadow and light rows) comes back as it was, so
// that what it records next does not depend on who ran the job.
TEST_F(ScenePassTargetsTest, ADrawingJobRunByTheRecordingThreadGivesItsOwnStateBack) {
    CShadowMap::Create();
    ASSERT_TRUE(CShadowMap::Exists());
    CActLightManager* savedLights = g_pLightManager;
    CActionManager* previousManager = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    CActLightManager& lights = *new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    g_pLightManager = &lights;

    // The pass the job is opened in.
    g_pShadowMap->m_screenShadowActive[0] = 1;
    DrawJobContext record;
    ASSERT_EQ(DrawJobContext::Open(&record), &record);
    ASSERT_NE(record.drawContext, nullptr);
    // The main thread draws on into a later pass.
    g_pShadowMap->m_screenShadowActive[0] = 0;
    g_pShadowMap->m_receive[0] = 5;
    g_pShadowMap->m_receiverVariant[0] = 7;
    lights.SetLightSet(2);
    lights.boundDirSet[0] = 1;
    lights.SetLightStateMode(2);
    vqd::gs_render_state().blend_mode = 3;
    vqd::gs_render_state().alpha_ref = 9;
    const uint32_t logged = vqd::gs_render_state().draw_count;

    // It takes the job up itself.
    DrawJobContext::Attach(&record);
    EXPECT_EQ(vqd::gs_current_render_context(), record.drawContext);
    EXPECT_EQ(g_pShadowMap->m_screenShadowActive[0], 1u) << "the job draws with the state it was opened under";
    EXPECT_EQ(g_pShadowMap->m_receive[0], -1);
    lights.SetLightSet(1);
    lights.SetLightStateMode(1);
    vqd::gs_render_state().blend_mode = 1;
    vqd::gs_render_state().alpha_ref = 0;
    vqd::gs_mesh_log_draw(nullptr, 0);
    DrawJobContext::Close(&record);

    EXPECT_EQ(vqd::gs_current_render_context(), c_);
    EXPECT_EQ(g_pShadowMap->m_screenShadowActive[0], 0u);
    EXPECT_EQ(g_pShadowMap->m_receive[0], 5);
    EXPECT_EQ(g_pShadowMap->m_receiverVariant[0], 7);
    EXPECT_EQ(lights.lightSet[0], 2);
    EXPECT_EQ(lights.boundDirSet[0], 1);
    EXPECT_EQ(lights.SetLightStateMode(2), 2) << "the main thread's light-state mode";
    EXPECT_EQ(vqd::gs_render_state().blend_mode, 3);
    EXPECT_EQ(vqd::gs_render_state().alpha_ref, 9u);
    EXPECT_EQ(vqd::gs_render_state().draw_count, logged + 1) << "the job's draws stay logged where they ran";

    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
    g_pLightManager = savedLights;
    CShadowMap::Destroy();
}

// What a stage drawing job saw: the thread slot and context it drew into, and its light-state depth after
// its own pop.
struct StageJobSeen {
    vqd::render_context* context = nullptr;
    uint32_t slot = 99;
    uint32_t depthAfterOwnPop = 0;
};
StageJobSeen g_stageJobSeen;

// A stage drawing job that pushes a light state (refused: the stack it was handed is full), takes a light
// set of its own and pops.
void StageJobPushingLights(CActionBase*, uint32_t) {
    CActLightManager& lights = *g_pLightManager;
    g_stageJobSeen.context = vqd::gs_current_render_context();
    g_stageJobSeen.slot = vqd::gs_worker_slot();
    lights.PushLightState();
    lights.SetLightSet(1);
    lights.PopLightState();
    g_stageJobSeen.depthAfterOwnPop = lights.lightStateDepth[0];
}

// With the job table full, a stage drawing job is recorded on the thread that submits it. A light-state push
// that thread had refused before must stay paired with its pop after the job, and so must the job's own.
TEST_F(ScenePassTargetsTest, AStageJobRunOnTheRecordingThreadKeepsItsRefusedLightPushPaired) {
    CShadowMap::Create();
    ASSERT_TRUE(CShadowMap::Exists());
    CActLightManager* savedLights = g_pLightManager;
    CActionManager* previousManager = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    CActLightManager& lights = *new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    g_pLightManager = &lights;
    ASSERT_EQ(vqd::job_system_start(), 0u);

    // The main thread fills its light-state stack and pushes once more: that push is refused.
    for (uint32_t i = 0; i + 1 < kLightStateEntries; ++i) lights.PushLightState();
    ASSERT_EQ(lights.lightStateDepth[0], kLightStateEntries - 1);
    lights.PushLightState();
    // Fill the job table: the jobs run at once, but their slots stay taken until the frame ends.
    for (uint32_t taken = 0; taken < vqd::csl_job::kCapacity;) {
        const uint32_t n = std::min(255u, vqd::csl_job::kCapacity - taken);
        uint32_t ticket = 0;
        vqd::csl_job::function_t* slots = vqd::job_alloc_slots(&ticket, n);
        ASSERT_NE(slots, nullptr);
        for (uint32_t i = 0; i < n; ++i) slots[i] = [] {};
        vqd::job_wake_batch(ticket);
        taken += n;
    }
    vqd::job_wait_all();
    g_stageJobSeen = {};

    stage_draw_job::Run(&StageJobPushingLights, nullptr, 0);

    EXPECT_EQ(g_stageJobSeen.slot, 0u) << "recorded on the submitting thread";
    EXPECT_NE(g_stageJobSeen.context, nullptr);
    EXPECT_NE(g_stageJobSeen.context, c_) << "into a worker draw context";
    EXPECT_EQ(g_stageJobSeen.depthAfterOwnPop, kLightStateEntries - 1u) << "the job's pop paired with its push";
    EXPECT_EQ(vqd::gs_current_render_context(), c_);
    lights.PopLightState();
    EXPECT_EQ(lights.lightStateDepth[0], kLightStateEntries - 1) << "the pop pairs with the refused push";
    lights.PopLightState();
    EXPECT_EQ(lights.lightStateDepth[0], kLightStateEntries - 2) << "the next pop removes a real entry";

    vqd::job_frame_end();
    vqd::job_system_stop();
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
    g_pLightManager = savedLights;
    CShadowMap::Destroy();
}

}  // namespace

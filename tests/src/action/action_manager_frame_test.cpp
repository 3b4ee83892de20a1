#include <gtest/gtest.h>
#include "tests/engine/gs/render_fixture.h"
#include "engine/gs/transform_state.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_start.h"
#include "engine/gs/render_thread.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/action/framework_actions.h"
#include "src/action/screen_fade.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/screen_effect_params.h"
#include "src/main/boot_logo.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "src/scene/render_target_table.h"
#include "port/display_info_request.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/recording_context.h"

namespace {

class CountingPass : public CSceneBase {
public:
    using CSceneBase::CSceneBase;
    void Render() override { ++renders; }
    int renders = 0;
};

class Frame : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        Brix::graphics_settings::instance().set_fps_mode(1, false);
        get_display_info().set_slow_frame(0);
        get_display_info().set_skip_frame(0);
        g_ScreenSizes.forceRedraw = 0;
        ScreenFadeReset();
    }
    void TearDown() override {
        Brix::graphics_settings::instance().set_fps_mode(1, false);
        get_display_info().set_skip_frame(0);
        ActionManagerTest::TearDown();
    }
    std::vector<std::string> Steps() {
        std::vector<std::string> out = ActionLog();
        ActionLog().clear();
        return out;
    }
};

TEST_F(Frame, FirstFrameSetUpThenTheThreeSteps) {
    new ProbeAction(1, 0);
    EXPECT_EQ(manager->RunFrame(), 0u);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F1", "U1", "Q1", "L1"}));
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"U1", "Q1", "L1"}));
    EXPECT_EQ(manager->m_totalFrameCounter, 2u);
    EXPECT_EQ(manager->m_frameCounter, 2u);
    EXPECT_EQ(manager->m_gameClock, 2u);
}

// A new action reached later in the same update step takes every step of this frame; its set-up follows in
// the next frame's first-frame step, which alone waits for the new flag. One made behind the walk (a lower
// priority value) is not reached by this update step but takes the later steps.
TEST_F(Frame, NewActionReachedLaterInTheUpdateStepUpdatesBeforeItsSetUp) {
    auto* maker = new ProbeAction(1, 3);
    new ProbeAction(4, 4);  // the walk reads it as the next one before the maker's update
    maker->onUpdate = [maker] {
        maker->onUpdate = nullptr;
        new ProbeAction(2, 5);  // ahead of the walk
        new ProbeAction(3, 0);  // behind it
    };
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F1", "F4", "U1", "U4", "U2", "Q3", "Q1", "Q4", "Q2", "L3", "L1",
                                                 "L4", "L2"}));
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F3", "F2", "U3", "U1", "U4", "U2", "Q3", "Q1", "Q4", "Q2", "L3", "L1",
                                                 "L4", "L2"}));
}

TEST_F(Frame, KilledActionTakesNoLaterStepAndIsDeletedNextFrame) {
    auto* victim = new ProbeAction(2, 5);
    auto* killer = new ProbeAction(1, 0);
    manager->RunFrame();
    Steps();
    killer->onUpdate = [victim] { victim->Kill(); };
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"U1", "Q1", "L1"}));
    killer->onUpdate = nullptr;
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"D2", "U1", "Q1", "L1"}));
}


// An action may destroy another at once from any of its steps (the pre-battle camera facade does so):
// the walk goes on with the action after it, whichever step is running.
TEST_F(Frame, ActionDestroyedAtOnceByTheOneBeforeItIsSkippedAndTheWalkGoesOn) {
    struct Case {
        const char* name;
        void (*arm)(ProbeAction* first, ProbeAction* victim);
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"update",
         [](ProbeAction* first, ProbeAction* victim) { first->onUpdate = [victim] { victim->DestroyNow(); }; },
         {"U1", "D2", "U3", "Q1", "Q3", "L1", "L3"}},
        {"post update",
         [](ProbeAction* first, ProbeAction* victim) { first->onPostUpdate = [victim] { victim->DestroyNow(); }; },
         {"U1", "U2", "U3", "Q1", "D2", "Q3", "L1", "L3"}},
        {"late update",
         [](ProbeAction* first, ProbeAction* victim) { first->onLateUpdate = [victim] { victim->DestroyNow(); }; },
         {"U1", "U2", "U3", "Q1", "Q2", "Q3", "L1", "D2", "L3"}},
        {"first frame",
         [](ProbeAction* first, ProbeAction* victim) { first->onFirstFrame = [victim] { victim->DestroyNow(); }; },
         {"F1", "D2", "F3", "U1", "U3", "Q1", "Q3", "L1", "L3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* first = new ProbeAction(1, 0);
        auto* victim = new ProbeAction(2, 1);
        auto* last = new ProbeAction(3, 2);
        const bool setUp = std::string(c.name) != "first frame";
        if (setUp) {
            manager->RunFrame();
            Steps();
        }
        c.arm(first, victim);
        manager->RunFrame();
        EXPECT_EQ(Steps(), c.want);
        EXPECT_EQ(manager->GetById(2), nullptr);
        first->DestroyNow();
        last->DestroyNow();
        Steps();
    }
}
TEST_F(Frame, SuspendedAndMaskedActionsSkipTheirSteps) {
    auto* suspended = new ProbeAction(1, 0);
    auto* masked = new ProbeAction(2, 0);
    suspended->SetSuspended(1, 0);
    masked->SetModeMask(1u << 3);
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F2"}));  // set-up ignores the mode mask
    suspended->SetSuspended(0, 0);
    manager->m_modeRequests[manager->m_modeRequestCount++] = 3;
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F1", "U2", "Q2", "L2"}));
}

TEST_F(Frame, ActionsWithVisibleNodesAreUnseenUntilCulled) {
    auto* a = new ProbeAction(1, 0);
    new CVisibleBase(a, 1);
    manager->RunFrame();
    // No camera saw the node: the late step is skipped and the flag cleared for the next frame.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F1", "U1", "Q1"}));
    EXPECT_EQ(a->GetFlags() & kActionFlagUnseen, 0u);
}

TEST_F(Frame, HalfRateSkipsDrawingEveryOtherFrame) {
    Brix::graphics_settings::instance().set_fps_mode(0, false);
    EXPECT_TRUE(manager->IsFrameRateHalved());
    CountingPass pass(0);
    CSceneBase* const original = manager->m_passOrders[ePassOrderNormal].passes[0];
    manager->m_passOrders[ePassOrderNormal].passes[0] = &pass;
    std::vector<bool> skipped;
    auto* probe = new ProbeAction(1, 0);
    probe->onUpdate = [&] { skipped.push_back(manager->IsDrawSkipped()); };
    for (int i = 0; i < 4; ++i) manager->RunFrame();
    EXPECT_EQ(skipped, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(pass.renders, 2);  // the skipped frames draw no pass
    manager->m_passOrders[ePassOrderNormal].passes[0] = original;
    EXPECT_EQ(ActionLog().size(), 1u + 4u * 3u);  // every update step still runs

    // Targets rebuilt: that frame draws whatever the toggle says.
    skipped.clear();
    g_ScreenSizes.forceRedraw = 1;
    manager->RunFrame();
    EXPECT_EQ(g_ScreenSizes.forceRedraw, 0);
    EXPECT_EQ(skipped, (std::vector<bool>{false}));

    Brix::graphics_settings::instance().set_fps_mode(1, false);
    skipped.clear();
    for (int i = 0; i < 3; ++i) manager->RunFrame();
    EXPECT_EQ(skipped, (std::vector<bool>{false, false, false}));
}

// At 30 frames a second the frames whose drawing is skipped are not handed to the render side either:
// every other frame presents.
TEST_F(Frame, ThirtyFramesASecondPresentEveryOtherFrame) {
    plat::gpu::control().reset();
    ASSERT_EQ(vqd::handle_table_init(512), 0u);
    vqd::gs_config config = gs_test::small_config();
    const vqd::gs_render_start_record record{320, 240, 0, 0, 0, 0, 0, nullptr, 0};
    ASSERT_GE(vqd::gs_render_start(&record, &config), 0);
    vqd::gs_set_render_thread_enabled(0);  // each present happens inside its frame
    Brix::graphics_settings::instance().set_fps_mode(0, false);
    const uint64_t presents = plat::gpu::control().presents();
    for (int i = 0; i < 4; ++i) manager->RunFrame();
    EXPECT_EQ(plat::gpu::control().presents(), presents + 2);
    Brix::graphics_settings::instance().set_fps_mode(1, false);
    get_display_info().set_skip_frame(0);
    for (int i = 0; i < 3; ++i) manager->RunFrame();
    EXPECT_EQ(plat::gpu::control().presents(), presents + 5);
    vqd::gs_render_shutdown();
    vqd::handle_table_release();
    plat::gpu::control().reset();
}

// An effect that notes the frames its late step runs in.
class LateNotingEffect : public CScreenEffectBase {
public:
    explicit LateNotingEffect(std::vector<int>* frames, int* frame) : m_frames(frames), m_frame(frame) {}
    void SetParams(const void*) override {}
    void GetParams(void*) const override {}
    CScreenEffectAnimation* NewAnimation() override { return nullptr; }
    void BeginFrame() override {}
    void Apply(CScreenEffectAnimation*) override {}
    void LateUpdate() override { m_frames->push_back(*m_frame); }

private:
    std::vector<int>* m_frames;
    int* m_frame;
};

// The end-of-update bracket runs the clip effect's end step (its update) and every other effect's late
// step (its late update) only in frames that draw: at half rate every other frame.
TEST_F(Frame, TheScreenEffectEndBracketRunsOnlyInFramesThatDraw) {
    CScreenEffectManager effects;
    CScreenEffectManager* const savedEffects = ScreenEffectManagerSlot();
    ScreenEffectManagerSlot() = &effects;
    int frame = 0;
    std::vector<int> clipFrames, lateFrames;
    delete effects.effects[kScreenEffectClip];
    delete effects.effects[0];
    effects.effects[kScreenEffectClip] = new LateNotingEffect(&clipFrames, &frame);
    effects.effects[0] = new LateNotingEffect(&lateFrames, &frame);
    new CActScreenEffectUpDateEnd(186, 28, 9, kActionNoParent);

    struct Case {
        int fpsMode;
        std::vector<int> drawn;  // of frames 1-4
    };
    const Case cases[] = {
        {1, {1, 2, 3, 4}},
        {0, {1, 3}},  // half rate: the second frame of each pair draws nothing
    };
    for (const Case& c : cases) {
        Brix::graphics_settings::instance().set_fps_mode(c.fpsMode, false);
        get_display_info().set_skip_frame(0);
        clipFrames.clear();
        lateFrames.clear();
        for (frame = 1; frame <= 4; ++frame) manager->RunFrame();
        EXPECT_EQ(clipFrames, c.drawn) << c.fpsMode;
        EXPECT_EQ(lateFrames, c.drawn) << c.fpsMode;
    }
    ScreenEffectManagerSlot() = savedEffects;
}

TEST_F(Frame, SlowFramesAlsoHalveTheRate) {
    get_display_info().set_slow_frame(1);
    EXPECT_TRUE(manager->IsFrameRateHalved());
    manager->RunFrame();
    EXPECT_EQ(g_FrameRateRatioInverse, 2.0f);  // the draw step at half rate
    get_display_info().set_slow_frame(0);
}

TEST_F(Frame, GameSpeedTwoRunsAtThirtyFramesPerSecond) {
    manager->PushRequest(2);
    manager->RunFrame();
    EXPECT_EQ(manager->m_framesPerSecond, 30);
    EXPECT_FLOAT_EQ(manager->m_frameLength, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(manager->m_gravityStep, 0.010888889f);
    EXPECT_EQ(manager->m_gameClock, 2u);
}

TEST_F(Frame, CountedFramesAdvanceTheShaderTimeAndTheSpeedSetsTheFrameInterval) {
    zelk_test::recording_context rc;
    manager->RunFrame();
    manager->RunFrame();
    EXPECT_FLOAT_EQ(vqd::gs_shader_time(), 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(rc.context()->vs_registers[59].v[0], 2.0f / 60.0f);
    EXPECT_EQ(vqd::gs_frame_interval(), 1u);
    manager->PushRequest(2);
    manager->RunFrame();
    EXPECT_EQ(vqd::gs_frame_interval(), 2u);
    EXPECT_FLOAT_EQ(vqd::gs_shader_time(), 2.0f / 60.0f + 1.0f / 30.0f);
    // A paused mode counts no frame: the time stands.
    manager->m_modeRequests[manager->m_modeRequestCount++] = 11;
    const float before = vqd::gs_shader_time();
    manager->RunFrame();
    EXPECT_EQ(vqd::gs_shader_time(), before);
}

TEST_F(Frame, PausedModesStopTheCounters) {
    manager->m_modeRequests[manager->m_modeRequestCount++] = 11;
    manager->RunFrame();
    EXPECT_EQ(manager->m_frameCounter, 0u);
    EXPECT_EQ(manager->m_unpausedFrameCounter, 0u);
    EXPECT_EQ(manager->m_totalFrameCounter, 1u);
}

TEST_F(Frame, PausedFramesStillUpdateActionsAndDrawThePausedOrder) {
    new ProbeAction(1, 0);
    manager->PushRequest(0);
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F1", "U1", "Q1", "L1"}));
    EXPECT_EQ(manager->m_currentOrder, &manager->m_passOrders[ePassOrderPaused]);
    EXPECT_EQ(manager->m_currentOrder->count, 3);
    manager->PushClearRequest();
    manager->RunFrame();
    EXPECT_EQ(manager->m_currentOrder, &manager->m_passOrders[ePassOrderNormal]);
    EXPECT_EQ(manager->m_currentOrder->count, 20);
}

// A paused frame whose render targets were rebuilt (a resize) asks the camera manager (id 116) alone for a
// pause update, so the frozen view is drawn again through the current camera; unpaused or without the
// rebuild nothing is asked.
TEST_F(Frame, ARebuiltPausedFrameGivesTheCameraManagerAPauseUpdate) {
    new ProbeAction(116, 0);
    new ProbeAction(2, 0);
    struct Case {
        bool paused, rebuilt, asked;
    };
    const Case kCases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : kCases) {
        manager->m_modeRequestCount = 0;
        if (c.paused) manager->PushRequest(0);
        else manager->PushClearRequest();
        manager->RunFrame();
        g_ScreenSizes.forceRedraw = c.rebuilt ? 1 : 0;
        Steps();
        manager->RunFrame();
        const std::vector<std::string> steps = Steps();
        int cameraPauses = 0, otherPauses = 0;
        for (const std::string& s : steps) {
            if (s == "P116") ++cameraPauses;
            if (s == "P2") ++otherPauses;
        }
        EXPECT_EQ(cameraPauses, c.asked ? 1 : 0) << c.paused << c.rebuilt;
        EXPECT_EQ(otherPauses, 0);
    }
    g_ScreenSizes.forceRedraw = 0;
}

// Over the frozen image a pause-like frame lays four faint copies, each shifted by two pixels along both
// axes, so the still picture shimmers slightly instead of being covered by an opaque shifted copy.
TEST_F(Frame, PausedBackgroundLaysFourFaintShiftedCopiesOverTheFrozenImage) {
    zelk_test::recording_context rc;
    manager->PushModeRequest(18);
    manager->RunFrame();
    ASSERT_EQ(manager->m_currentOrder, &manager->m_passOrders[ePassOrderPaused]);
    std::vector<std::pair<float, float>> corners;
    for (const zelk_test::recorded_draw& d : rc.draws()) {
        if (d.stride != 24 || d.vertices.size() < 24) continue;
        uint32_t colour;
        std::memcpy(&colour, d.vertices.data() + 12, 4);
        if (colour != 0x20FFFFFFu) continue;
        float xy[2];
        std::memcpy(xy, d.vertices.data(), 8);
        corners.emplace_back(xy[0], xy[1]);
    }
    // First frame: the total frame count is even, so the shift is -2 first.
    const std::vector<std::pair<float, float>> want = {{2.0f, 2.0f}, {2.0f, -2.0f}, {-2.0f, -2.0f}, {-2.0f, 2.0f}};
    EXPECT_EQ(corners, want);
}

// The frozen image and the faint copies over it sample the frozen target with different filters: the image
// pixel for pixel, the copies filtered. What each draw samples with is the slot-0 sampler word in effect
// when it was recorded.
TEST_F(Frame, PausedBackgroundSamplesTheFrozenImageAndItsCopiesDifferently) {
    struct Graphics : render_test::RenderBackend {
        using RenderBackend::SetUp;
        using RenderBackend::TearDown;
        void TestBody() override {}
    } graphics;
    graphics.SetUp();
    render_test::wait_render_idle();
    Brix::record_display_size(1280, 720);
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());
    ASSERT_GE(CRenderTarget::GetTextureId(41), 0);
    // The frame after the targets were made ends their redraw; the next one shows the frozen image.
    manager->PushModeRequest(18);
    manager->RunFrame();
    std::vector<std::pair<uint32_t, uint16_t>> draws;  // (vertex colour, slot-0 sampler word)
    bool pausedOrder = false;
    {
        // The test shaders read no textures, so draws would carry no sampler words: let every pixel shader
        // read slot 0 while this frame is recorded. The render thread is done with the last frame first: the
        // recording context takes over the frame memory it reads.
        render_test::wait_render_idle();
        zelk_test::recording_context rc;
        std::vector<uint64_t> descriptors;
        for (vqd::gs_shader_constant_record& e : vqd::g_render.ps_table) {
            descriptors.push_back(e.descriptor);
            e.descriptor |= 1u;
        }
        rc.context()->ps_entry[0] |= 1u;
        manager->RunFrame();
        render_test::wait_render_idle();
        for (size_t i = 0; i < descriptors.size(); ++i) vqd::g_render.ps_table[i].descriptor = descriptors[i];
        pausedOrder = manager->m_currentOrder == &manager->m_passOrders[ePassOrderPaused];
        uint16_t word = 0xFFFF;
        for (const vqd::cpacket* h : rc.packets()) {
            if (vqd::gs_packet_kind_of(h) != vqd::kPacketDrawUp) continue;
            const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(h);
            if (h->state_mask & (1ull << 12)) word = d->base.ps_sampler_words[0];
            if (d->base.vertex_stride != 24) continue;
            uint32_t colour;
            std::memcpy(&colour, rc.context()->data_buffer + d->vertex_offset + 12, 4);
            draws.emplace_back(colour, word);
        }
    }
    RenderTargetDestroy();
    Brix::record_display_size(1920, 1080);
    graphics.TearDown();
    ASSERT_TRUE(pausedOrder);
    // The four faint copies follow the opaque draw of the frozen image at once.
    size_t first = 0;
    while (first < draws.size() && draws[first].first != 0x20FFFFFFu) ++first;
    ASSERT_TRUE(first > 0 && first + 4 <= draws.size());
    ASSERT_EQ(draws[first - 1].first, 0xFFFFFFFFu);
    const uint16_t imageWord = draws[first - 1].second;
    std::vector<uint16_t> faint;
    for (size_t i = first; i < first + 4; ++i) {
        ASSERT_EQ(draws[i].first, 0x20FFFFFFu);
        faint.push_back(draws[i].second);
    }
    for (uint16_t w : faint) {
        EXPECT_NE(w & 7u, imageWord & 7u) << std::hex << w << " " << imageWord;
        EXPECT_EQ(w, faint[0]);
    }
    EXPECT_EQ(imageWord & 7u, 0u);  // point sampling
}

// A resize rebuilds the render targets: the paused frame after it draws the normal pass order and the
// camera manager takes its pause update; that frame's end clears the redraw, so the next one is frozen.
TEST_F(Frame, AResizeRedrawsTheNextPausedFrameInFullAndThatFrameEndsTheRedraw) {
    struct Graphics : render_test::RenderBackend {
        using RenderBackend::SetUp;
        using RenderBackend::TearDown;
        void TestBody() override {}
    } graphics;
    graphics.SetUp();
    render_test::wait_render_idle();
    Brix::graphics_settings::instance().set_render_scale(100, false);
    Brix::graphics_settings::instance().set_temp_render_scale(100);
    Brix::record_display_size(1280, 720);
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());

    new ProbeAction(116, 1);
    manager->PushRequest(0);
    manager->RunFrame();
    Steps();
    const struct {
        bool resize;
        std::vector<std::string> steps;
        int32_t order;
    } frames[] = {
        {false, {"U116", "Q116", "L116"}, ePassOrderPaused},
        {true, {"U116", "P116", "Q116", "L116"}, ePassOrderNormal},
        {false, {"U116", "Q116", "L116"}, ePassOrderPaused},
    };
    for (const auto& f : frames) {
        if (f.resize) {
            RenderTargetsResize(&g_RenderTargetTable, 0);
            EXPECT_EQ(g_ScreenSizes.forceRedraw, 1);
        }
        manager->RunFrame();
        EXPECT_EQ(Steps(), f.steps) << f.resize;
        EXPECT_EQ(manager->m_currentOrder, &manager->m_passOrders[f.order]) << f.resize;
        EXPECT_EQ(g_ScreenSizes.forceRedraw, 0) << f.resize;
    }
    RenderTargetDestroy();
    Brix::record_display_size(1920, 1080);
    graphics.TearDown();
}

// Once the display is bound, the table holds no current target: whatever draws onto the display after
// the composition (the boot logo's redraw first) sees id 39 with no record, not the last off-screen target
// of the passes; the frame's end selects the 2-D target again.
struct DisplaySelection {
    int32_t id = -1;
    const CRenderTexture* record = nullptr;
    float width = 0.0f;
    int calls = 0;
};
DisplaySelection g_displaySelection;

TEST_F(Frame, TheDisplayTargetLeavesNoCurrentRecordBehind) {
    struct Graphics : render_test::RenderBackend {
        using RenderBackend::SetUp;
        using RenderBackend::TearDown;
        void TestBody() override {}
    } graphics;
    graphics.SetUp();
    render_test::wait_render_idle();
    Brix::graphics_settings::instance().set_render_scale(100, false);
    Brix::graphics_settings::instance().set_temp_render_scale(100);
    Brix::record_display_size(1280, 720);
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());
    g_displaySelection = {};
    g_BootLogoLive = 1;
    g_BootLogoRedrawFunction = [] {
        g_displaySelection.id = CRenderTarget::GetCurrent();
        g_displaySelection.record = g_pRenderTarget->m_current;
        g_displaySelection.width = CRenderTarget::GetCurrentWidth();
        ++g_displaySelection.calls;
    };

    new ProbeAction(1, 0);
    manager->PushRequest(0);
    CRenderTarget::Select(11);  // an off-screen target left current before the frame
    manager->RunFrame();
    EXPECT_EQ(g_displaySelection.calls, 1);
    EXPECT_EQ(g_displaySelection.id, kRenderTargetNone);
    EXPECT_EQ(g_displaySelection.record, nullptr);
    EXPECT_FLOAT_EQ(g_displaySelection.width, g_pRenderTarget->m_screenWidth) << "no record: the screen's width";
    EXPECT_EQ(CRenderTarget::GetCurrent(), 2) << "the frame ends on the 2-D target";

    g_BootLogoLive = 0;
    g_BootLogoRedrawFunction = nullptr;
    RenderTargetDestroy();
    Brix::record_display_size(1920, 1080);
    graphics.TearDown();
}

TEST_F(Frame, ScreenFadeAdvancesInTheLateStep) {
    ScreenFadeStart(30, 1.0f, -1);
    for (int i = 0; i < 30; ++i) manager->RunFrame();
    EXPECT_EQ(g_ScreenFade.alpha, 1.0f);
    EXPECT_TRUE(ScreenFadeIsDone());
}

TEST_F(Frame, CrossFadeDrawsTwiceUpdatesOnce) {
    new ProbeAction(1, 0);
    manager->m_crossFadeBlend = 0.0f;
    EXPECT_EQ(manager->StartCameraCrossFade(1, 4.0f, 1), 0);
    EXPECT_EQ(manager->m_crossFadeFov, 9102);
    manager->RunFrame();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"F1", "U1", "Q1", "L1"}));
    EXPECT_EQ(manager->m_sweepIndex, 1);
    EXPECT_EQ(manager->m_currentOrder, &manager->m_passOrders[ePassOrderCrossFadeSecond]);
    for (int i = 0; i < 4; ++i) manager->RunFrame();
    EXPECT_EQ(manager->m_crossFadeBlend, 1.0f);
    EXPECT_FLOAT_EQ(manager->GetCrossFadeOffset(), -0.25f);
    // Fading out with no duration stops at once.
    manager->StartCameraCrossFade(1, 0.0f, 0);
    EXPECT_EQ(manager->m_crossFadeFlags & 2u, 0u);
    EXPECT_EQ(manager->m_crossFadeAlpha, 255);
    manager->RunFrame();
    EXPECT_EQ(manager->m_crossFadeFlags, 0u);
}

// An action seen by the main and the mirrored camera answers once per camera in each world draw: a
// cross-fade frame draws the world twice, the second time through the camera's own view again.
TEST_F(Frame, CrossFadeAsksEachVisibleNodeOncePerCamera) {
    class Watched : public ProbeAction {
    public:
        using ProbeAction::ProbeAction;
        uint32_t Query(uint32_t* out) override {
            ++queries;
            if (out != nullptr) *out = 0;
            return 1;
        }
        int queries = 0;
    };
    auto* a = new Watched(1, 0);
    auto* visible = new CVisibleBase(a, 1);
    auto* node = new CDrawBase(a, visible, (1u << 10) | (1u << 6), 1);  // camera 0 and camera 1
    struct Case {
        bool crossFade;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        if (c.crossFade) { ASSERT_EQ(manager->StartCameraCrossFade(1, 4.0f, 1), 0); }
        a->queries = 0;
        manager->RunFrame();
        // Each world draw decides visibility for its own view: the cross-fade's two draws ask twice.
        EXPECT_EQ(a->queries, c.crossFade ? 4 : 2) << "cross-fade " << c.crossFade;
        EXPECT_EQ(node->m_nodeMask & ((1u << 10) | (1u << 6)), (1u << 10) | (1u << 6)) << "cross-fade " << c.crossFade;
    }
    EXPECT_EQ(manager->m_sweepIndex, 1) << "the cross-fade frame drew the world twice";
}

// The old image of a cross-fade is drawn through the view rebuilt from the saved eye, target and up:
// after the frame's two exchanges the saved matrices hold that view again, not camera 0's.
TEST_F(Frame, CrossFadeDrawsTheOldImageThroughTheSavedEye) {
    // The view is built on the main thread's render context, so the backend runs for this one.
    struct Graphics : render_test::RenderBackend {
        using RenderBackend::SetUp;
        using RenderBackend::TearDown;
        void TestBody() override {}
    } graphics;
    graphics.SetUp();
    manager->m_crossFadeEye = {0.0f, 2.0f, -10.0f};
    manager->m_crossFadeTarget = {0.0f, 1.0f, 0.0f};
    manager->m_crossFadeUp = {0.0f, 1.0f, 0.0f};
    const float eye[3] = {0.0f, 2.0f, -10.0f}, target[3] = {0.0f, 1.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    vqd::gs_set_view_look_at(eye, target, up);
    const vqd::render_context* rc = vqd::gs_current_render_context();
    ASSERT_NE(rc, nullptr);
    float expected[16];
    std::memcpy(expected, rc->transform.view.m, sizeof expected);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_view_matrix(identity);
    ASSERT_EQ(manager->StartCameraCrossFade(1, 4.0f, 1), 0);
    manager->RunFrame();
    ASSERT_EQ(manager->m_sweepIndex, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(manager->m_savedView[i], expected[i], 1e-5f) << i;
    graphics.TearDown();
}

TEST_F(Frame, FadeOutEndsWhenItsDurationIsReached) {
    manager->m_crossFadeBlend = 1.0f;
    manager->m_crossFadeFlags = 3;
    manager->StartCameraCrossFade(1, 2.0f, 0);
    manager->RunFrame();
    EXPECT_EQ(manager->m_crossFadeBlend, 1.0f);
    manager->RunFrame();
    EXPECT_EQ(manager->m_crossFadeBlend, 0.5f);
    EXPECT_EQ(manager->m_crossFadeFlags & 2u, 0u);
    manager->RunFrame();
    EXPECT_EQ(manager->m_crossFadeFlags, 0u);
}

}  // namespace

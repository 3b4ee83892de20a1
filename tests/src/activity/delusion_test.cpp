#include "src/activity/delusion.h"

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/hud/press_notice.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/shared_render_state.h"
#include "src/input_device_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

// The talk that opened the scene, held on its end condition 12 (its release flag) as the talk command
// leaves it.
struct WaitingTalk {
    WaitingTalk() {
        conversation = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        if (conversation != nullptr) conversation->talkPlayer = &play;
        wait.a = 12;
        play.endCondition = &wait;
    }
    ~WaitingTalk() {
        if (conversation != nullptr) conversation->talkPlayer = nullptr;
        play.endCondition = nullptr;
    }
    bool Waiting() { return play.EvaluateEndCondition() == 0; }

    CCCC* conversation = nullptr;
    CMsgPlay play;
    SMsgInstr wait{};
};

class DelusionScene : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        for (int32_t n = kDelusionFirstSceneFlag; n < kDelusionFirstSceneFlag + kDelusionScenes; ++n)
            CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(kDelusionSuccessFlag, 0);
        CScenarioState::SetNamedFlag(kDelusionFailureFlag, 0);
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
    }
    CActionDelusionCtrl* Make() {
        return dynamic_cast<CActionDelusionCtrl*>(CreateAction(kDelusionCtrlActionId, nullptr));
    }
    // The control's scene with a particle manager that holds the scene's cut-in effect.
    CActionDelusion* MakeWithEffect() {
        auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kDelusionEffectId)}, 21);
        CActionDelusionCtrl* ctrl = Make();
        return ctrl != nullptr ? ctrl->GetScene() : nullptr;
    }
    // One update of the control with these buttons pressed on pad 0.
    void Frame(CActionDelusionCtrl* ctrl, uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        ctrl->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    CActionManager manager;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(DelusionScene, TheFirstSetSceneFlagPicksTheScene) {
    CActionDelusionCtrl* ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->m_scene, 0);  // no flag: scene 0
    ASSERT_NE(ctrl->GetScene(), nullptr);
    EXPECT_EQ(ctrl->GetScene()->GetParent(), ctrl);
    ctrl->DestroyNow();
    CScenarioState::SetNamedFlag(kDelusionFirstSceneFlag + 5, 1);
    CScenarioState::SetNamedFlag(kDelusionFirstSceneFlag + 9, 1);
    ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->m_scene, 5);
}

TEST_F(DelusionScene, TheSceneSucceedsAtHalfItsLength) {
    struct Case {
        int32_t scene, frame;
        bool reached;
    };
    for (const Case c : {Case{0, 1009, false}, Case{0, 1010, true}, Case{6, 1259, false}, Case{6, 1260, true},
                         Case{13, 970, true}}) {
        EXPECT_EQ(IsDelusionSceneReached(c.scene, c.frame), c.reached) << c.scene << " " << c.frame;
    }
}

TEST_F(DelusionScene, WithoutPressesTheDaydreamFadesToAFailureAndTheTalkGoesOn) {
    WaitingTalk talk;
    ASSERT_NE(talk.conversation, nullptr);
    CActionDelusionCtrl* ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    // Without the movie action and the particle manager the wait ends at once; no movie frame ever passes
    // 30, so the scene is driven into mashing by hand.
    ASSERT_NE(GetActionById(kMovieActionId), nullptr);
    GetActionById(kMovieActionId)->DestroyNow();
    Frame(ctrl);  // the first update takes the first state
    Frame(ctrl);
    EXPECT_EQ(ctrl->m_state, 2);
    for (int i = 0; i < 40; ++i) Frame(ctrl);
    EXPECT_EQ(ctrl->m_state, 2);
    EXPECT_LE(ctrl->m_gauge, 0.2f);
    ctrl->m_nextState = 3;
    ctrl->m_state = 3;
    ctrl->m_gauge = 0.1f;
    int frames = 0;
    while (ctrl->m_state == 3 && frames < 2000) {
        Frame(ctrl);
        ++frames;
        EXPECT_GE(ctrl->m_gauge, 0.0f);
    }
    EXPECT_EQ(ctrl->m_state, 5);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kDelusionFailureFlag, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kDelusionSuccessFlag, 1), 0);
    EXPECT_TRUE(talk.Waiting());
    for (int i = 0; i < 60 && ctrl->m_waitDone == 0; ++i) Frame(ctrl);
    EXPECT_EQ(ctrl->m_waitDone, 1);
    EXPECT_FALSE(talk.Waiting());
    EXPECT_NE(ctrl->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(DelusionScene, PressingEveryFrameFillsTheGaugeButNeverPastFull) {
    CActionDelusionCtrl* ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    GetActionById(kMovieActionId)->DestroyNow();
    Frame(ctrl);
    ctrl->m_nextState = ctrl->m_state = 3;
    ctrl->m_gauge = 0.2f;
    float most = 0.0f;
    int32_t switches = 0;
    for (int i = 0; i < 900 && ctrl->m_state == 3; ++i) {
        // Press whichever button is wanted; every switch moves it to another one.
        const int32_t before = ctrl->m_button;
        const bool switchDue = ctrl->m_switchTimer == 0;
        const uint32_t masks[4] = {0x2, 0x1, 0x8, 0x4};
        Frame(ctrl, masks[ctrl->m_button]);
        if (switchDue) {
            ++switches;
            EXPECT_NE(ctrl->m_button, before) << "a switch at frame " << i;
        } else {
            EXPECT_EQ(ctrl->m_button, before) << "no switch at frame " << i;
        }
        EXPECT_LE(ctrl->m_energy, 0.003f);
        most = std::max(most, ctrl->m_gauge);
    }
    EXPECT_GE(switches, 1);
    EXPECT_FLOAT_EQ(most, 1.0f);
    EXPECT_EQ(ctrl->m_state, 3);  // no movie: the middle is never reached, and the gauge stays up
}

TEST_F(DelusionScene, AMovieThatNeverArrivesEndsTheSceneAsAFailure) {
    WaitingTalk talk;
    ASSERT_NE(talk.conversation, nullptr);
    CActionDelusionCtrl* ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    // A movie action that never becomes ready.
    ASSERT_NE(GetActionById(kMovieActionId), nullptr);
    int frames = 0;
    while (ctrl->m_waitDone == 0 && frames < kDelusionLoadLimit + 5) {
        EXPECT_TRUE(talk.Waiting()) << frames;
        Frame(ctrl);
        ++frames;
    }
    EXPECT_EQ(ctrl->m_waitDone, 1);
    EXPECT_FALSE(talk.Waiting()) << "the talk script is let go";
    EXPECT_EQ(frames, kDelusionLoadLimit + 1);  // the first update takes the first state
    EXPECT_EQ(CScenarioState::TestNamedFlag(kDelusionFailureFlag, 1), 1);
}

// The scene's parameter fades the cut-in effect: it is the instance's own factor, which its draw uses.
TEST_F(DelusionScene, TheScenesParameterIsTheEffectsFadeFactor) {
    CActionDelusion* scene = MakeWithEffect();
    ASSERT_NE(scene, nullptr);
    scene->Start("movie", 0, 1.0f, 0.25f);
    scene->Begin();
    CPtcInstance* effect = scene->m_effect.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->GetFactor(), 0.25f);
}

TEST_F(DelusionScene, ThePlayingMovieCoversTheScreenUnderTheParticlesAttachmentAndTheSharedBlendState) {
    CActionDelusion* scene = MakeWithEffect();
    ASSERT_NE(scene, nullptr);
    const auto* movie = dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId));
    ASSERT_NE(movie, nullptr);
    zelk_test::ScopedBatchList batch;

    // Not playing yet: nothing is drawn.
    scene->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());

    scene->Start("movie", 0, 1.0f, 1.0f);
    scene->Begin();
    CPtcInstance* effect = scene->m_effect.get();
    ASSERT_NE(effect, nullptr);
    // The effect is a cut-in into a 256 x 256 texture, kept running, in the group the control clears.
    EXPECT_TRUE(effect->IsCutin());
    ASSERT_NE(effect->GetCutinTexture(), nullptr);
    EXPECT_NE(effect->m_insFlags & kPtcInsUpdatesInPause, 0u);
    EXPECT_EQ(effect->m_group, 21);
    effect->m_attachId = 77;
    GetSharedRenderState().blendState = 3;
    vqd::gs_set_render_state(0, 0);
    scene->SetAlpha(128);
    scene->SetColor(0xFF204060u);
    scene->Draw();
    EXPECT_EQ(vqd::gs_thread_draw_record().render_state, 77);
    EXPECT_EQ(vqd::gs_thread_draw_record().blend_state, 3);
    const auto quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 1u);
    const zelk_test::DrawnQuad& q = quads[0];
    EXPECT_FLOAT_EQ(q.centreX(), 640.0f);
    EXPECT_FLOAT_EQ(q.centreY(), 360.0f);
    EXPECT_FLOAT_EQ(q.width(), 1280.0f);
    EXPECT_FLOAT_EQ(q.height(), 720.0f);
    EXPECT_EQ(q.priority, 0xD000);
    EXPECT_EQ(q.colour[0] >> 24, 128u);
    EXPECT_EQ(q.colour[0] & 0xFFFFFFu, 0x204060u);
    EXPECT_EQ(q.texture, movie->GetMovieTexture());

    // Once the particle is gone (the link empties itself) the movie is not drawn.
    GetPtcManager()->Kill(effect);
    EXPECT_EQ(scene->m_effect.get(), nullptr);
    batch.clear();
    scene->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    GetSharedRenderState().blendState = 0;
}

}  // namespace

namespace {

// Each switch of the wanted button hides the prompt it showed before: one prompt is ever open.
TEST_F(DelusionScene, EverySwitchOfTheButtonLeavesOnePromptOpen) {
    auto* press = dynamic_cast<CActionPress*>(CreateAction(kPressActionId, nullptr));
    ASSERT_NE(press, nullptr);
    CActionDelusionCtrl* ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    GetActionById(kMovieActionId)->DestroyNow();
    Frame(ctrl);
    ctrl->m_nextState = ctrl->m_state = 3;
    ctrl->m_gauge = 0.5f;  // far from empty: the scene stays in the mashing state
    for (int32_t switches = 0; switches < 3; ++switches) {
        ctrl->m_switchTimer = 0;  // the next update switches the button
        Frame(ctrl);
        press->Update();
        EXPECT_EQ(press->OpenSlotCount(), 1) << switches;
    }
}

}  // namespace

#include <memory>
#include <string>

#include "port/app_active.h"
#include "src/save_data/system_data.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/movie_fixture.h"

namespace {

// The scene played from its movie: the control's own update takes it from the wait through the build-up into
// the mashing once the movie is past frame 30, and to the end when the movie reaches the middle of the scene.
class DelusionMovie : public zelk_test::MovieKitFixture {
protected:
    void SetUp() override {
        MovieKitFixture::SetUp();
        graphics = std::make_unique<zelk_test::ScopedGraphics>(true);
        g_pActionManager = &manager;
        g_pSystemData = &systemData;
        g_AppActive = 1;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        for (int32_t n = kDelusionFirstSceneFlag; n < kDelusionFirstSceneFlag + kDelusionScenes; ++n)
            CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(kDelusionSuccessFlag, 0);
        CScenarioState::SetNamedFlag(kDelusionFailureFlag, 0);
        const char* name = g_DelusionSceneNames[0];
        const std::string movie = name != nullptr && name[0] != '\0' ? name : GetDelusionSceneWord(0);
        AddMovie("data/mvusm/spa/" + movie + ".usm", {16, 8, 60000, 2020});
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
        g_pSystemData = nullptr;
        g_AppActive = 0;
        graphics.reset();
        MovieKitFixture::TearDown();
    }
    // One game frame: the movie, the scene and the control step, then the kit clock moves on.
    void Frame(CActionDelusionCtrl* ctrl, uint32_t buttons = 0) {
        if (auto* movie = dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId))) movie->Update();
        if (CActionDelusion* scene = ctrl->GetScene()) scene->Update();
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        ctrl->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        ++manager.m_totalFrameCounter;
        plat::sound::control().advance_frames(1);
    }
    static CActionDelusionCtrl* Make() {
        return dynamic_cast<CActionDelusionCtrl*>(CreateAction(kDelusionCtrlActionId, nullptr));
    }
    static int32_t MovieFrame() {
        const auto* movie = dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId));
        return movie != nullptr ? movie->GetCurrentFrame() : -1;
    }

    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    CActionManager manager;
    CSystemData systemData;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(DelusionMovie, KeptAliveToTheMiddleOfTheMovieTheSceneSucceedsFadesOutAndLetsTheTalkGoOn) {
    WaitingTalk talk;
    ASSERT_NE(talk.conversation, nullptr);
    CActionDelusionCtrl* ctrl = Make();
    ASSERT_NE(ctrl, nullptr);
    CActionDelusion* scene = ctrl->GetScene();
    ASSERT_NE(scene, nullptr);
    int32_t frames = 0;
    while (ctrl->m_state != 2 && frames++ < 100) Frame(ctrl);
    ASSERT_EQ(ctrl->m_state, 2) << "the movie is ready: the build-up begins";
    EXPECT_EQ(scene->m_state, 3);
    // The build-up lasts while the movie is at frame 30 or before.
    while (ctrl->m_state == 2 && frames++ < 200) {
        const int32_t before = MovieFrame();
        Frame(ctrl);
        if (ctrl->m_state == 2) {
            EXPECT_LE(MovieFrame(), 30);
        }
        else EXPECT_GT(std::max(before, MovieFrame()), 30);
    }
    ASSERT_EQ(ctrl->m_state, 3);
    EXPECT_GT(MovieFrame(), 30);
    // The player keeps the daydream up by pressing whichever button is wanted.
    const uint32_t masks[4] = {0x2, 0x1, 0x8, 0x4};
    while (ctrl->m_state == 3 && frames++ < 3000) Frame(ctrl, masks[ctrl->m_button & 3]);
    ASSERT_EQ(ctrl->m_state, 4);
    EXPECT_GE(MovieFrame(), 1010);
    EXPECT_LE(MovieFrame(), 1012);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kDelusionSuccessFlag, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kDelusionFailureFlag, 1), 0);
    // The movie fades out over sixty frames, then the scene ends and the talk goes on.
    int32_t last = 255, fading = 0;
    while (ctrl->m_waitDone == 0 && fading < 100) {
        EXPECT_TRUE(talk.Waiting()) << "fading, frame " << fading;
        Frame(ctrl);
        ++fading;
        EXPECT_LE(scene->m_alpha, last);
        last = scene->m_alpha;
    }
    EXPECT_EQ(fading, 60);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(ctrl->m_waitDone, 1);
    EXPECT_FALSE(talk.Waiting());
    EXPECT_NE(ctrl->GetFlags() & kActionFlagKilled, 0u);
}

}  // namespace

/*
 * Drives the show controller frame by frame through its cycle of idle, dance and idle again,
 * together with the fade it owns. On the way from initializing through playing to the finish
 * states the show starts streams and asks the camera manager for switches and the conversation
 * action for talks; the tests read those requests back from the two. Several tests write the
 * show's type and state directly to enter the cycle in the middle. An interrupt leaves the cycle:
 * the show fades out, waits for a scenario flag and then hands over to a scenario.
 */
#include "src/action/snd_showpub_controler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/gs_render.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_fixed.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/mission/mission.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/stream_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/scenario_data_install.h"

namespace {

TEST(ShowPubFade, RampsAndDrawsItsAlphaAsTheTopByte) {
    CShowPubFade fade;
    fade.Set(CShowPubFade::kFadeOut, 1.0f, 4.0f);
    fade.Update();
    // The counter begins at 1 and is used before it advances: 1/4 gives 0.25 and leaves it at 2,
    // where the frozen update holds it. The next update gives 2/4.
    EXPECT_FLOAT_EQ(fade.m_alpha, 0.25f);
    fade.m_frozen = 1;
    fade.Update();
    EXPECT_FLOAT_EQ(fade.m_currentFrame, 2.0f);
    fade.m_frozen = 0;
    fade.Update();
    EXPECT_FLOAT_EQ(fade.m_alpha, 0.5f);
    {
        zelk_test::ScopedBatchList batch;
        fade.Draw();
        const std::vector<zelk_test::DrawnQuad> queued = zelk_test::batched_quads();
        ASSERT_EQ(queued.size(), 1u);
        // 0.5 x 255 is 127.5, cut to 127; the colour bytes below stay 0, so the quad is black.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(queued[0].colour[k], 127u << 24) << k;
        EXPECT_EQ(queued[0].priority, 0xFFFF);
    }
    fade.Update();
    fade.Update();
    EXPECT_EQ(fade.m_state, CShowPubFade::kFinishFadeOut);
    EXPECT_EQ(fade.m_alpha, 1.0f);
    fade.Set(CShowPubFade::kFadeIn, 0.0f, 2.0f);
    fade.Update();
    // The fade-in counts from 0, so a length of 2 takes three updates: 1 - 0/2, 1 - 1/2, 1 - 2/2.
    EXPECT_EQ(fade.m_alpha, 1.0f);
    fade.Update();
    EXPECT_FLOAT_EQ(fade.m_alpha, 0.5f);
    fade.Update();
    EXPECT_EQ(fade.m_state, CShowPubFade::kNone);
    EXPECT_EQ(fade.m_alpha, 0.0f);
}

class ShowPubTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        g_pActionManager = &manager;
        g_pScenarioManager = &scenarios;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        talk = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(cameras, nullptr);
        ASSERT_NE(talk, nullptr);
        snd_stream::Start(snd_stream::kConfigNormal);
        AddStream("data/snda2/stream/advbgm_dance01.adx", 4000);  // 240 frames
        AddStream("data/snda2/stream/advbgm_dance02.adx", 4000);
        AddStream("data/snda2/stream/amb_pub.adx", 0);
        // Named flags outlive a test, so the ones used here are cleared both before and after it.
        for (int32_t slot : {kShowPubFlag, kShowPubInterruptedFlag, 813, 1704}) CScenarioState::SetNamedFlag(slot, 0);
        // The constructor registers a fixed camera, so the camera manager has to exist by now.
        show = new CSndShowPubControler();
    }
    void TearDown() override {
        // The destructor files the removal of its camera with the camera manager, so the show goes
        // before the manager's actions do.
        delete show;
        manager.DestroyAll();
        g_pActionManager = nullptr;
        g_pScenarioManager = nullptr;
        for (int32_t slot : {kShowPubFlag, kShowPubInterruptedFlag, 813, 1704}) CScenarioState::SetNamedFlag(slot, 0);
        StreamTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The show updates before the streams advance, so it sees the stream positions of the
            // frame before.
            show->Update();
            StreamFrames(1);
        }
    }
    // Runs frames until the state is reached (at most n).
    bool RunTo(int32_t state, int n = 600) {
        // The state is tested before each frame: one already reached runs no frame, and one
        // entered and left within a single update is missed.
        for (int i = 0; i < n && show->m_state != state; ++i) Frames(1);
        return show->m_state == state;
    }

    // The id of the newest pending switch request (-1 when none).
    int32_t LastSwitch() const {
        const uint32_t n = cameras->GetPendingSwitches();
        // The count is unsigned, so 0 is caught before n - 1 could wrap.
        return n == 0 ? -1 : cameras->GetPendingSwitch(n - 1).id;
    }

    CActionManager manager;
    CScenarioManager scenarios;
    CActionCameraManager* cameras = nullptr;
    CCCC* talk = nullptr;
    CSndShowPubControler* show = nullptr;
};

TEST_F(ShowPubTest, RegistersItsFixedCameraAndRemovesItAtTheEnd) {
    auto* fixed = dynamic_cast<CCameraFixed*>(cameras->FindCamera(show->m_fixedCamera));
    ASSERT_NE(fixed, nullptr);
    // The id is read while the show still exists, because the removal request is compared with it
    // after the delete.
    const int32_t show_fixed_id = static_cast<int32_t>(fixed->GetCameraId());
    EXPECT_STREQ(fixed->GetName(), "CCameraFixed");
    delete show;
    // TearDown deletes this pointer again, which does nothing once it is null.
    show = nullptr;
    // The removal is only queued at this point.
    ASSERT_EQ(cameras->GetPendingRemovals(), 1u);
    EXPECT_EQ(cameras->GetPendingRemoval(0).id, show_fixed_id);
}

TEST_F(ShowPubTest, WhileNotRunningOnlyTheFadeMoves) {
    show->Begin(1);
    show->m_fade.Set(CShowPubFade::kFadeOut, 1.0f, 10.0f);
    Frames(3);
    EXPECT_EQ(show->m_frameCounter, 0.0f);
    EXPECT_EQ(show->m_state, kShowPubInitializing);
    // The counter starts at 1 and three updates bring it to 4, although the show itself stands
    // still.
    EXPECT_FLOAT_EQ(show->m_fade.m_currentFrame, 4.0f);
}

TEST_F(ShowPubTest, PlainModeFollowsTheFlagOfEveryBegin) {
    show->Begin(1);
    EXPECT_EQ(show->m_plainMode, 1);
    EXPECT_EQ(show->m_playingType, kShowPubDanceFloor);
    EXPECT_EQ(show->m_showKind, kShowPubNoKind);
    show->Begin(0);
    EXPECT_EQ(show->m_plainMode, 0);
    EXPECT_EQ(show->m_playingType, kShowPubIdleBefore);
    // A show that is not plain may get any kind from 0 to 5, so only the range is checked.
    EXPECT_GE(show->m_showKind, 0);
    EXPECT_LE(show->m_showKind, 5);
}

TEST_F(ShowPubTest, APlainDanceEndsThirtyFramesBeforeItsMusicAndGoesIdle) {
    show->Begin(1);
    show->m_running = 1;
    ASSERT_TRUE(RunTo(kShowPubPlaying));
    EXPECT_TRUE(snd_stream::IsStarted(show->m_bgmHandle));
    EXPECT_TRUE(snd_stream::IsStarted(show->m_ambienceHandle));
    EXPECT_NEAR(show->m_bgmLength, 240.0f, 1.0f);
    EXPECT_EQ(cameras->GetPendingSwitches(), 0u);  // plain: no camera work
    ASSERT_TRUE(RunTo(kShowPubFinishPlaying));
    // With 240 frames of music the dance ends from frame 210 on; the upper bound of 215 leaves
    // room for the steps in which the stream position moves.
    EXPECT_GE(show->m_bgmFrame, show->m_bgmLength - 30.0f);
    EXPECT_LT(show->m_bgmFrame, show->m_bgmLength - 25.0f);
    EXPECT_EQ(talk->m_talkRequests, 0);  // show kind 6: no half-way talk
    // A copy of the handle lets the later check ask about this music whatever the show's own field
    // holds by then.
    const uint32_t music = show->m_bgmHandle;
    ASSERT_TRUE(RunTo(kShowPubFinishFading));
    EXPECT_FALSE(snd_stream::IsStarted(music) && snd_stream::IsPlaying(music));
    Frames(1);
    EXPECT_EQ(show->m_playingType, kShowPubIdleAfter);
    EXPECT_EQ(show->m_previousType, kShowPubDanceFloor);
    EXPECT_EQ(show->m_danceShown, 0);  // set only when an idle after ends
    // The next part re-enters the cycle here, past the first initializing state.
    EXPECT_EQ(show->m_state, kShowPubFinishInitializing);
    EXPECT_TRUE(snd_stream::IsStarted(show->m_ambienceHandle));
}

TEST_F(ShowPubTest, TheHalfWayTalkComesOncePerDance) {
    show->Begin(0);
    show->m_running = 1;
    show->m_playingType = kShowPubDancePole;
    show->m_showKind = 2;
    // Starting from this state skips the opening idle and goes straight into the pole dance of
    // kind 2.
    show->m_state = kShowPubFinishInitializing;
    auto* free = new CCameraFree();
    cameras->AddCamera(free);
    auto* danceCamera = new CCameraStatic();
    // The show finds the dance camera through the free camera's link, so the switch expected below
    // is to the linked id.
    free->m_linkedCameraId = static_cast<int32_t>(cameras->AddCamera(danceCamera));
    ASSERT_TRUE(RunTo(kShowPubPlaying));
    EXPECT_EQ(LastSwitch(), free->m_linkedCameraId);
    EXPECT_EQ(danceCamera->m_holdByte, 1);
    EXPECT_FLOAT_EQ(danceCamera->m_target[1], 1.3f);
    EXPECT_EQ(CScenarioState::TestNamedFlag(813, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1704, 1), 1);  // protagonist 0
    ASSERT_TRUE(RunTo(kShowPubFinishPlaying));
    // One request over the whole dance shows that the talk is not repeated in each frame after the
    // half-way point.
    EXPECT_EQ(talk->m_talkRequests, 1);
    EXPECT_EQ(uint32_t(talk->m_lastTalk.speaker), CSndShowPubControler::IdleEntity(0, 2));
    EXPECT_EQ(talk->m_lastTalk.variant, 2);
    EXPECT_EQ(talk->m_lastTalk.number, 16);
}

// The idle after the first dance greets the dance to come; every later idle after talks about the one seen.
TEST_F(ShowPubTest, TheFirstIdleAfterADanceTalksOfTheNextOne) {
    show->Begin(0);
    show->m_running = 1;
    show->m_playingType = kShowPubDanceFloor;
    show->m_state = kShowPubFinishFading;
    ASSERT_TRUE(RunTo(kShowPubPlaying));
    ASSERT_EQ(show->m_playingType, kShowPubIdleAfter);
    // The mark that a dance was shown is set only when an idle after ends, so this first one still
    // picks the speaker for a dance to come.
    EXPECT_EQ(uint32_t(talk->m_lastTalk.speaker), 0x18304DAu);  // before the dance
    EXPECT_EQ(talk->m_lastTalk.number, 17);
    // Idle after -> the other dance -> idle after again.
    for (int32_t round = 0; round < 2; ++round) {
        // This ends the current part early. It also takes the state off playing, without which
        // RunTo would return at once.
        show->m_state = kShowPubFinishFading;
        ASSERT_TRUE(RunTo(kShowPubPlaying)) << round;
    }
    ASSERT_EQ(show->m_playingType, kShowPubIdleAfter);
    EXPECT_EQ(uint32_t(talk->m_lastTalk.speaker), 0x1830462u);  // after the dance
}

TEST_F(ShowPubTest, AnIdleShowWaitsForTheFreeCameraAndTheFadeThenTalks) {
    show->Begin(0);
    show->m_running = 1;
    const int32_t kind = show->m_showKind;
    // No free camera is current yet, so the show has to stay where it is.
    Frames(3);
    EXPECT_EQ(show->m_state, kShowPubInitializing);
    auto* free = new CCameraFree();
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(free)));
    g_ScreenFade.mode = 2;
    // Alpha equal to its target makes the fade count as finished without running any fade updates.
    g_ScreenFade.alpha = g_ScreenFade.target = 0.0f;
    ASSERT_TRUE(RunTo(kShowPubPlaying));
    // The fade state is global, so it is put back before anything else can read it.
    g_ScreenFade = ScreenFadeState{};
    EXPECT_EQ(LastSwitch(), show->m_fixedCamera);
    EXPECT_EQ(uint32_t(talk->m_lastTalk.speaker), CSndShowPubControler::IdleEntity(0, kind));
    EXPECT_EQ(talk->m_lastTalk.variant, 1);
    EXPECT_EQ(talk->m_lastTalk.number, 16);
    auto* fixed = dynamic_cast<CCameraFixed*>(cameras->FindCamera(show->m_fixedCamera));
    EXPECT_FLOAT_EQ(fixed->m_pointEye[0][1], 2.0f);
    EXPECT_FLOAT_EQ(fixed->m_pointEye[0][2], -0.56f);
    // The talk the show opened waits for the show's end: finishing releases its player.
    talk->OpenSmokingTalk();
    CMsgPlay* player = talk->talkPlayer;
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->releaseFlag, 0);
    ASSERT_TRUE(RunTo(kShowPubFinishPlaying, 300));
    // The state is reached first; the step that releases the player runs in the following frame.
    Frames(1);
    EXPECT_EQ(player->releaseFlag, 1);
    talk->EndTalk();
}

TEST_F(ShowPubTest, AnInterruptWhilePreparingOrPlayingFadesOutAndHandsOverToTheScenario) {
    zelk_test::ScenarioFileSpec spec;
    spec.groups = {zelk_test::SingleScenarioGroup(0, 0, kShowPubInterruptScenario, 141)};
    zelk_test::InstalledScenarioData tables(scenarios, spec);
    ASSERT_TRUE(tables.Converted());
    CMission mission;
    // Clears the global mission pointer even when a failed ASSERT leaves the test early. Being
    // declared after the mission, it is destroyed first, so the pointer never outlives its object.
    struct Current {
        explicit Current(CMission* m) { CurrentMissionStandIn = m; }
        ~Current() { CurrentMissionStandIn = nullptr; }
    } current(&mission);
    for (int32_t interruptIn : {kShowPubPreparing, kShowPubPlaying}) {
        // Both values are reset in each round, so what is found at the end comes from this round's
        // interrupt.
        scenarios.SetCurrentScenario(-1);
        mission.m_param = 0;
        show->Begin(1);
        show->m_running = 1;
        ASSERT_TRUE(RunTo(interruptIn));
        // The type changes at once, while the state follows with the next update.
        show->Interrupt();
        EXPECT_EQ(show->m_playingType, kShowPubInterrupted);
        Frames(1);
        EXPECT_EQ(show->m_state, kShowPubFinishPlaying) << interruptIn;
        ASSERT_TRUE(RunTo(kShowPubWaitForFinish, 100));
        // Two more frames show that the show keeps waiting: without the flag set below, neither
        // the scenario nor the mission is touched.
        Frames(2);
        EXPECT_EQ(scenarios.GetOverride(), -1) << "no scenario started yet";
        EXPECT_EQ(mission.m_param, 0);
        CScenarioState::SetNamedFlag(kShowPubFlag, 1);
        Frames(1);
        // The show consumes the flag: it was set to 1 and now tests equal to 0.
        EXPECT_EQ(CScenarioState::TestNamedFlag(kShowPubFlag, 0), 1);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kShowPubInterruptedFlag, 1), 1);
        // The interrupt's scenario is the story's current one, and its mission is asked for.
        EXPECT_EQ(scenarios.GetOverride(), kShowPubInterruptScenario) << interruptIn;
        EXPECT_EQ(mission.m_param, 141) << interruptIn;
        show->Stop();
        EXPECT_EQ(show->m_state, kShowPubFinalizing);
        show->m_running = 0;
        Frames(1);
        // The flag stays raised after the handover, so it is cleared for the next round.
        CScenarioState::SetNamedFlag(kShowPubInterruptedFlag, 0);
    }
}

TEST_F(ShowPubTest, PauseFreezesTheFadeAndHoldsTheMusicUntilAnInterrupt) {
    show->Begin(1);
    show->m_running = 1;
    ASSERT_TRUE(RunTo(kShowPubPlaying));
    show->SetPause(1);
    EXPECT_EQ(show->m_fade.m_frozen, 1);
    EXPECT_TRUE(snd_stream::IsPaused(show->m_bgmHandle));
    show->SetPause(0);
    EXPECT_FALSE(snd_stream::IsPaused(show->m_bgmHandle));
    show->SetPause(1);
    show->m_playingType = kShowPubInterrupted;  // after an interrupt the music is left alone
    show->SetPause(0);
    // Resuming still thaws the fade, which has to run on for the interrupt's fade-out.
    EXPECT_EQ(show->m_fade.m_frozen, 0);
    EXPECT_TRUE(snd_stream::IsPaused(show->m_bgmHandle));
}

}  // namespace

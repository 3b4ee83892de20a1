// The capturing mode frame by frame on the bowling screen's layout fixture: the throw loop on the player's
// lane, its rack rules, the waits of the pin action and the result, and its throw control.
#include "src/minigame/07Bowling/bowling_capturing.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/mini07_bowling.h"
#include "src/save_data/game_data.h"
#include "tests/support/bowling_layouts.h"
#include "tests/src/minigame/07Bowling/bowling_test_bowlers.h"
#include "tests/support/bowling_sound_recorder.h"

namespace {

using namespace mng_bowling;

constexpr int32_t kLoad = 1, kAim = 2, kRoll = 3, kPinAction = 4, kResult = 5;

struct CapturingRig {
    zelk_test::BowlingSound sound;
    zelk_test::CseProjects layouts{zelk_test::bowling_screen_projects()};
    // The game's heat-action manager, whose archives the load asks for.
    CActionManager actions;
    CActionManager* previousActions = nullptr;
    CActionHActManager* hact = nullptr;
    CBowlingCapturingManager* m = nullptr;
    bool holdRelease = false;  // the bowler's throw does not let go of the ball yet
    CapturingRig() {
        previousActions = g_pActionManager;
        g_pActionManager = &actions;
        hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
        CBowlingSoundManager::Set(&sound.manager);
        g_ScreenFade = ScreenFadeState{};
        g_ScreenFade.alpha = 1.0f;  // the screen is black when the mode starts
        m = CBowlingCapturingManager::Enter();
    }
    ~CapturingRig() {
        CBowlingCapturingManager::Release();
        CBowlingSoundManager::Set(nullptr);
        g_ScreenFade = ScreenFadeState{};
        if (hact != nullptr) hact->DestroyNow();
        g_pActionManager = previousActions;
    }
    CLane& Lane() { return *m->PlayerLane(); }
    int32_t State() const { return m->sequences->GetCurrent(); }
    void Frame() {
        zelk_test::CseProjects::Pump();
        CseUpdatePlayStates();
        zelk_test::MakeBowlerReady(m->bowler, !holdRelease);
        ClearSubmittedSpriteCommands();  // as the frame's foreground 2-D layer does
        m->Update();
    }
    // Frames until the machine is in state n; false when it never got there.
    bool RunUntil(int32_t n, int32_t limit = 3000) {
        for (int32_t i = 0; i < limit && State() != n; ++i) Frame();
        return State() == n;
    }
    bool Released() const { return m->throwControl->requestedState == CBACapturingThrowParamControl::kReleased; }
    // Confirms every gauge until the ball is released, then sends a straight ball down the lane at z.
    void Throw(float speed, float z) {
        ASSERT_TRUE(RunUntil(kAim));
        Frame();
        for (int32_t i = 0; i < 2000 && State() == kAim && !Released(); ++i) {
            m->decidePressed = 1;
            Frame();
        }
        m->decidePressed = 0;
        CBowlingBowl* b = m->ball;
        b->SetPosition({kPlayerLaneOrigin.x + 1.0f, kPlayerLaneOrigin.y + 0.11f, kPlayerLaneOrigin.z + z, 0});
        b->sphere.position = b->position;
        b->SetVelocityVector({1, 0, 0, 0});
        b->SetThrowSpeed(speed);
    }
    // Knocks the pins of the mask down once the pin action has started.
    void Knock(uint32_t mask) {
        ASSERT_TRUE(RunUntil(kPinAction));
        for (int32_t i = 0; i < 10; ++i)
            if (mask & (1u << i)) Lane().pinSet.pins[i]->SetActive(0);
    }
};

TEST(BowlingCapturing, TheModeRacksTheLaneAndWaitsForTheThrowOnceLoaded) {
    CapturingRig r;
    ASSERT_EQ(CBowlingCapturingManager::Get(), r.m);
    EXPECT_EQ(CBowlingCapturingManager::Enter(), r.m);  // one at a time
    ASSERT_NE(r.m->bowler, nullptr);
    EXPECT_EQ(r.m->bowler->character, 0);
    EXPECT_EQ(r.m->ball, r.Lane().ballSet.GetBall(0));
    EXPECT_EQ(r.m->world->pins, &r.Lane().pinSet);
    for (int32_t i = 0; i < 50 && r.m->sequences->GetRequested() != kAim; ++i) r.Frame();
    ASSERT_EQ(r.m->sequences->GetRequested(), kAim);
    EXPECT_TRUE(r.m->Hud()->IsLoaded());
    EXPECT_EQ(r.Lane().setter.pinMask, kFullRack);
    EXPECT_EQ(r.m->bowler->routine->padControlled, 1);
    EXPECT_EQ(r.m->fadeInRunning, 1);  // the 60-frame fade in holds the sequence
    r.Frame();
    EXPECT_EQ(r.State(), CBowlingCapturingSeqMng::kNone);
    ASSERT_TRUE(r.RunUntil(kAim, 70));
    EXPECT_EQ(r.m->fadeInRunning, 0);
}

TEST(BowlingCapturing, RackRulesAfterEachThrow) {
    struct Case {
        uint32_t firstKnock, secondKnock;
        // After the first throw: the throw index and the rack given to the setter with its deck mode.
        int32_t indexAfterFirst;
        uint32_t rackAfterFirst;
        int32_t deckModeAfterFirst;
    };
    const Case cases[] = {
        {kFullRack, 0, 0, kFullRack, 3},          // a strike: a fresh rack at once, a first throw again
        {0x7, 0x8, 1, kFullRack & ~0x7u, 2},       // the standing pins are racked for the second ball
    };
    for (const Case& c : cases) {
        CapturingRig r;
        r.Throw(1.0f, 0.68f);  // a gutter ball: the pins fall only where knocked here
        r.Knock(c.firstKnock);
        ASSERT_TRUE(r.RunUntil(kResult));
        r.Frame();  // the first update: the rack rules
        EXPECT_EQ(r.m->throwIndex, c.indexAfterFirst) << c.firstKnock;
        EXPECT_EQ(r.Lane().setter.pinMask, c.rackAfterFirst) << c.firstKnock;
        EXPECT_EQ(r.Lane().setter.deckMode, c.deckModeAfterFirst) << c.firstKnock;
        EXPECT_EQ(r.m->Score()->GetResultCode(0, 0, 0), c.firstKnock == kFullRack ? kScoreStrike : 3);
        if (c.indexAfterFirst == 0) continue;
        // The second ball always ends the frame.
        r.Throw(1.0f, 0.68f);
        r.Knock(c.secondKnock);
        ASSERT_TRUE(r.RunUntil(kResult));
        r.Frame();
        EXPECT_EQ(r.m->throwIndex, 0);
        EXPECT_EQ(r.Lane().setter.pinMask, kFullRack);
        EXPECT_EQ(r.Lane().setter.deckMode, 3);
    }
}

TEST(BowlingCapturing, AGutterBallEndsThePinWaitAtOnce) {
    CapturingRig r;
    r.Throw(1.0f, 0.68f);  // into the gutter
    ASSERT_TRUE(r.RunUntil(kPinAction));
    int32_t frames = 0;
    int32_t waitEnded = -1;
    while (r.State() == kPinAction && frames < 500) {
        r.Frame();
        ++frames;
        if (waitEnded < 0 && r.m->sequences->seq.firstUpdate == 0) waitEnded = frames;
    }
    ASSERT_GT(waitEnded, 0);
    EXPECT_LT(frames, 380);  // the full pin-action time never runs
    EXPECT_GE(frames - waitEnded, 99);
    EXPECT_EQ(r.m->knocked, 0);
}

TEST(BowlingCapturing, WhileTheBallRollsTheEyesAnchorRunsDownTheLaneWithIt) {
    CapturingRig r;
    r.Throw(1.0f, 0.0f);
    ASSERT_TRUE(r.RunUntil(kRoll));
    CBowlingCamera* camera = r.m->Camera();
    ASSERT_NE(camera, nullptr);
    r.Frame();
    const float start = camera->eyeMark.GetPosition().x;
    for (int32_t i = 0; i < 20 && r.State() == kRoll; ++i) r.Frame();
    ASSERT_EQ(r.State(), kRoll);
    // The anchor takes the ball's place before the ball's own step: it trails it by one frame's roll.
    EXPECT_GT(camera->eyeMark.GetPosition().x, start + 1.0f) << "the eye's anchor runs down the lane";
    EXPECT_NEAR(camera->eyeMark.GetPosition().x, r.m->ball->GetPosition().x, 0.2f) << "alongside the ball";
    EXPECT_EQ(camera->eyeTarget, static_cast<CObject*>(&camera->eyeMark)) << "and the camera's eye follows the anchor";
}

TEST(BowlingCapturing, ConfirmCutsTheResultShortButTheFadeOutStillRuns) {
    CapturingRig r;
    r.Throw(1.0f, 0.68f);
    r.Knock(0x1);
    ASSERT_TRUE(r.RunUntil(kResult));
    r.Frame();
    EXPECT_TRUE(r.Lane().setter.IsBusy() || r.Lane().rake.IsBusy());  // working the deck
    r.m->decidePressed = 1;
    r.Frame();
    r.m->decidePressed = 0;
    EXPECT_FALSE(r.Lane().setter.IsBusy());
    EXPECT_FALSE(r.Lane().rake.IsBusy());
    EXPECT_EQ(r.m->fadeOutRunning, 1);
    int32_t frames = 0;
    while (r.State() == kResult && frames < 100) {
        r.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 29);
    EXPECT_EQ(r.m->sequences->GetRequested(), kAim);
    EXPECT_EQ(r.m->fadeInRunning, 1);
    EXPECT_EQ(r.m->knocked, 0);  // made ready for the next throw
    EXPECT_EQ(r.m->Score()->GetResultCode(0, 0, 0), 1);
}

TEST(BowlingCapturing, TheThrowControlTakesThePadAndReleasesOnce) {
    CapturingRig r;
    ASSERT_TRUE(r.RunUntil(kAim));
    CBACapturingThrowParamControl& c = *r.m->throwControl;
    CBowlingScreen* hud = r.m->Hud();
    // The control waits for the deck to rack the pins.
    for (int32_t i = 0; i < 2000 && c.enterPending != 0; ++i) r.Frame();
    r.Frame();
    ASSERT_EQ(c.GetState(), CBACapturingThrowParamControl::kPosition);
    ASSERT_FALSE(GetSubmittedSpriteCommands().empty());
    EXPECT_EQ(GetSubmittedSpriteCommands().back().words[0], 41);
    EXPECT_TRUE(hud->IsInAnimation(18, 0));
    c.step = 3;  // moved three steps right
    r.m->decidePressed = 1;
    r.Frame();
    r.m->decidePressed = 0;
    EXPECT_EQ(c.position, 3);
    const Float4 start = r.m->ball->aimGuide.start;
    EXPECT_FLOAT_EQ(start.x, 0.07722f);
    EXPECT_FLOAT_EQ(start.y, r.m->ball->sphere.Radius());
    EXPECT_FLOAT_EQ(start.z, 0.068f * 3 - 13.437f);
    r.Frame();
    ASSERT_EQ(c.GetState(), CBACapturingThrowParamControl::kDirection);
    EXPECT_TRUE(hud->IsInAnimation(19, 0));
    ASSERT_FALSE(GetSubmittedSpriteCommands().empty());
    EXPECT_EQ(GetSubmittedSpriteCommands().back().words[1], 40);
    // Cancel returns to the position, which starts from the one confirmed.
    r.m->cancelPressed = 1;
    r.Frame();
    r.m->cancelPressed = 0;
    EXPECT_TRUE(hud->IsInAnimation(19, 2));
    r.Frame();
    ASSERT_EQ(c.GetState(), CBACapturingThrowParamControl::kPosition);
    EXPECT_EQ(c.step, 3);
    std::vector<int32_t> states;
    int32_t releases = 0;
    r.holdRelease = true;  // until the spin gauge has run a frame
    for (int32_t i = 0; i < 2000 && r.State() == kAim; ++i) {
        r.m->decidePressed = 1;
        const int32_t before = c.GetState();
        if (before == CBACapturingThrowParamControl::kSpin) r.holdRelease = false;
        r.Frame();
        if (states.empty() || states.back() != before) states.push_back(before);
        releases += r.m->sequences->GetRequested() == kRoll ? 1 : 0;
    }
    r.m->decidePressed = 0;
    const std::vector<int32_t> want = {2, 3, 4, 5};
    EXPECT_EQ(states, want);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(c.requestedState, CBACapturingThrowParamControl::kReleased);
    EXPECT_FALSE(c.Step());  // state 6 does nothing
    EXPECT_EQ(c.GetState(), CBACapturingThrowParamControl::kReleased);
}

TEST(BowlingCapturing, TheBowlingActionRunsTheModeInsteadOfTheGameAndEndsIt) {
    zelk_test::BowlingSound sound;
    CBowlingSoundManager::Set(&sound.manager);
    {
        zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects());
        CActionMini07Bowling action{kBowlingActionId, 9, 2, -1};
        CBowlingCapturingManager::Enter();
        action.PostUpdate();
        action.PostUpdate();
        EXPECT_EQ(CActionMini07Bowling::GetManager(), nullptr);
        ASSERT_NE(CBowlingCapturingManager::Get(), nullptr);
        EXPECT_NE(CBowlingCapturingManager::Get()->sequences->GetCurrent(), CBowlingCapturingSeqMng::kNone);
    }
    EXPECT_EQ(CBowlingCapturingManager::Get(), nullptr);  // the action's teardown destroyed it
    CBowlingSoundManager::Set(nullptr);
}

}  // namespace

namespace {

// The load asks for the heat-action archives once (each request starts their manager afresh) and goes on
// only once a request has gone through: without a heat-action manager it waits.
TEST(BowlingCapturing, TheLoadAsksForTheHeatActionArchivesOnceAndWaitsForThem) {
    CapturingRig r;
    r.hact->DestroyNow();
    r.hact = nullptr;
    ASSERT_EQ(GetHActManager(), nullptr);
    for (int32_t i = 0; i < 50; ++i) r.Frame();
    EXPECT_TRUE(r.m->Hud()->IsLoaded());
    EXPECT_EQ(r.m->heatActionsRequested, 0);
    EXPECT_EQ(r.State(), kLoad) << "no heat-action manager: the load waits";
    EXPECT_NE(r.m->sequences->GetRequested(), kAim);
    r.hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(r.hact, nullptr);
    r.Frame();
    EXPECT_EQ(r.m->heatActionsRequested, 1);
    EXPECT_EQ(r.m->sequences->GetRequested(), kAim);
    r.hact->m_flags |= kHActFlagKind3;  // a mark that a fresh start of the manager would wipe
    ASSERT_TRUE(r.RunUntil(kAim, 200));
    for (int32_t i = 0; i < 10; ++i) r.Frame();
    EXPECT_NE(r.hact->m_flags & kHActFlagKind3, 0u) << "the archives were asked for once";
}

}  // namespace

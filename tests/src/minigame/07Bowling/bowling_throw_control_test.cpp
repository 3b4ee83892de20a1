#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/action/action_manager.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/msg/ccc.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/bowling_sound_recorder.h"
#include "src/save_data/game_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/input_device_manager.h"
#include "src/minigame/07Bowling/bowling_resource.h"

namespace {

using namespace mng_bowling;

// A manager with one bowler on the lane and its throw control reset, as the aim sequence leaves it.
struct ControlRig {
    zelk_test::BowlingSound sound;
    PadButtonState pad;
    CBowlingManager m;
    CBAThrowParamControl* c = nullptr;
    explicit ControlRig(int32_t character = 0, bool padControlled = true) {
        CBowlingSoundManager::Set(&sound.manager);
        m.Setup();
        m.input = &pad;
        CBowlingHuman* b = m.resources->GetBowler(m.resources->bowlers.AddBowler(character));
        b->isPlayer = 1;
        b->routine->padControlled = padControlled ? 1 : 0;
        m.currentBowler = b;
        m.currentBall = m.PlayerLane()->ballSet.GetBall(b->GetBallKind());
        c = m.throwControl;
        c->Reset();
    }
    ~ControlRig() {
        m.Shutdown();
        CBowlingSoundManager::Set(nullptr);
    }
    bool Step(bool decide = false, bool cancel = false) {
        m.decidePressed = decide ? 1 : 0;
        m.cancelPressed = cancel ? 1 : 0;
        const bool released = c->Step();
        m.decidePressed = m.cancelPressed = 0;
        return released;
    }
    // How far the bowler stands across the lane from its stance place of kind 0.
    float Across() {
        EntityVec4 at;
        m.currentBowler->GetPosition(&at);
        return at.z - GetStancePlace(0, *m.currentBowler).position.z;
    }
    int32_t Count(int32_t se) const { return int32_t(std::count(sound.played.begin(), sound.played.end(), se)); }
    // Steps until the control is in state s (at most limit steps).
    bool StepTo(int32_t s, bool decide = false, int32_t limit = 50) {
        for (int32_t i = 0; i < limit && c->GetState() != s; ++i) Step(decide);
        return c->GetState() == s;
    }
};

TEST(BowlingThrowControl, PositionClampsAtTheEdgeAndCancelReturnsToTheConfirmedPosition) {
    ControlRig r;
    r.Step();  // start: asks for the position
    r.Step();  // position entered
    ASSERT_EQ(r.c->GetState(), CBAThrowParamControl::kPosition);
    r.pad.pressed = 0x4000;
    r.pad.frames[14] = 1;
    for (int32_t i = 0; i < 9; ++i) {
        r.Step();
        r.pad.frames[14] = 1;  // a fresh press every frame
    }
    EXPECT_EQ(r.c->step, -7);
    const int32_t moves = r.Count(1);
    r.Step();  // pressed again at -7: no move, no sound
    EXPECT_EQ(r.c->step, -7);
    EXPECT_EQ(r.Count(1), moves);
    r.pad = PadButtonState{};
    r.Step(true);
    EXPECT_EQ(r.c->position, -7);
    EXPECT_NEAR(r.Across(), -7 * 0.068f, 1e-5f);  // the bowler stands at the chosen step
    r.Step();  // direction entered, the gauge moves
    ASSERT_EQ(r.c->GetState(), CBAThrowParamControl::kDirection);
    r.Step(false, true);  // cancel
    r.Step();
    EXPECT_EQ(r.c->GetState(), CBAThrowParamControl::kPosition);
    EXPECT_EQ(r.c->step, -7);  // starts again from the confirmed position
    EXPECT_EQ(r.Count(0), 1);
    r.c->Reset();
    EXPECT_EQ(r.c->position, 0);  // every throw starts at position 0
}

TEST(BowlingThrowControl, DirectionAndPowerGaugesSwingAndBounce) {
    ControlRig r;
    ASSERT_TRUE(r.StepTo(CBAThrowParamControl::kPosition));
    r.Step(true);
    r.Step();  // direction: entry and first swing
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < 48; ++i) {
        steps.push_back(r.c->step);
        r.sound.FinishSe(6);  // the tick is short: it has ended by the next pass
        r.Step();
    }
    EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), 12);
    EXPECT_EQ(*std::min_element(steps.begin(), steps.end()), -12);
    EXPECT_EQ(r.c->step, steps[0]);  // a full cycle in 48 frames
    EXPECT_EQ(r.Count(6), 2 + 1);    // at every pass through 0, the first included
    EXPECT_FLOAT_EQ(r.c->value, float(r.c->step) / -12.0f);
    r.Step(true);
    EXPECT_EQ(r.c->directionStep, r.c->step);
    r.Step();  // power: first bounce
    float low = 2.0f, high = 0.0f;
    for (int32_t i = 0; i < 160; ++i) {
        low = std::min(low, r.c->value);
        high = std::max(high, r.c->value);
        r.Step();
    }
    EXPECT_FLOAT_EQ(low, 0.025f);
    EXPECT_FLOAT_EQ(high, 1.0f);
    r.Step(true);
    EXPECT_EQ(r.c->GetState(), CBAThrowParamControl::kPower);
    EXPECT_GT(r.c->powerValue, 0.0f);
    EXPECT_EQ(r.c->requestedState, CBAThrowParamControl::kSpin);
}

TEST(BowlingThrowControl, SpinFollowsTheHeldStickAndTheReleaseAnswersOnce) {
    ControlRig r;
    ASSERT_TRUE(r.StepTo(CBAThrowParamControl::kSpin, true));
    EXPECT_EQ(r.c->cameraKind, 6);
    // The throw waits while the camera moves, the bowler held.
    int32_t waited = 0;
    while (r.m.Camera()->IsMoving() && waited < 500) {
        r.Step();
        EXPECT_EQ(r.m.currentBowler->hold, 1);
        r.m.Camera()->Update();
        ++waited;
    }
    EXPECT_GT(waited, 0);
    r.Step();  // first update: the hold is released
    EXPECT_EQ(r.m.currentBowler->hold, 0);
    r.pad.held = 0x80000000u;  // stick right
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < 6; ++i) {
        r.Step();
        steps.push_back(r.c->step);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 0, 1, 2, 3, 4}));
    EXPECT_LT(r.c->value, 0.0f);
    r.m.currentBowler->releaseFrame = 0.0f;  // the throw motion has reached its release frame
    int32_t answers = 0;
    answers += r.Step() ? 1 : 0;
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(r.c->spinStep, 4);
    EXPECT_FALSE(r.Step());  // state 7 does nothing and never answers again
    EXPECT_EQ(r.c->GetState(), CBAThrowParamControl::kReleased);
    EXPECT_FALSE(r.Step());
}

// The stick counts only through the pad's reader: a claim that takes the direction bits (a talk, a pause
// over the lane) leaves the spin where it is.
TEST(BowlingThrowControl, TheSpinReadsTheStickThroughThePadsReader) {
    struct Case {
        int32_t readerButtons;
        uint32_t held;
        int32_t stepAfterSixFrames;
    };
    const Case cases[] = {
        {-1, 0x80000000u, 4},
        {-1, 0x40000000u, -4},
        {-1, 0xC0000000u, 0},
        {0x3FFFFFFF, 0x80000000u, 0},
        {0x3FFFFFFF, 0x40000000u, 0},
    };
    for (const Case& c : cases) {
        ControlRig r;
        InputClaimPair claim;
        claim.buttons = c.readerButtons;
        r.pad.reader = &claim;
        ASSERT_TRUE(r.StepTo(CBAThrowParamControl::kSpin, true));
        for (int32_t i = 0; i < 500 && r.m.Camera()->IsMoving(); ++i) {
            r.Step();
            r.m.Camera()->Update();
        }
        r.Step();  // first update: the hold is released
        r.pad.held = c.held;
        for (int32_t i = 0; i < 6; ++i) r.Step();
        EXPECT_EQ(r.c->step, c.stepAfterSixFrames) << std::hex << c.readerButtons << " " << c.held;
        r.pad.reader = nullptr;
    }
}

TEST(BowlingThrowControl, ARoutineWalksToItsPlannedPositionAndConfirmsItsPlans) {
    ControlRig r(7, false);
    CBowlingHuman* b = r.m.currentBowler;
    b->isPlayer = 0;
    b->routine->chosen = CThrowStyle{1023, 2, -3, 30, 0};
    b->routine->wait = b->routine->countdown = 1000;  // no time-out within the test
    int32_t frames = 0;
    while (r.c->GetState() != CBAThrowParamControl::kSpin && frames < 400) {
        r.Step();
        ++frames;
    }
    EXPECT_EQ(r.c->position, 2);
    EXPECT_NEAR(r.Across(), 2 * 0.068f, 1e-5f);
    EXPECT_GE(frames, 30 + 8);  // waits half a second, then one step every 8 frames
    EXPECT_EQ(r.c->directionStep, -3);
    EXPECT_EQ(r.c->powerStep, 30);
    EXPECT_EQ(r.c->cameraKind, 8);  // the clerk's throw view
}

// The practice throw explains each gauge with a talk: each state asks its talk once and waits while a talk
// runs (here another talk holds the controller until the test lets it go).
TEST(BowlingThrowControl, ThePracticeThrowAsksEachGaugesTalkOnceAndWaitsWhileATalkRuns) {
    CActionManager manager;
    CActionManager* savedManager = g_pActionManager;
    g_pActionManager = &manager;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    talk->talkDbDirty = 0;
    {
        ControlRig r;
        r.m.practicePending = 1;
        r.Step();
        r.Step();  // position entered: its talk is asked at once
        ASSERT_EQ(r.c->GetState(), CBAThrowParamControl::kPosition);
        EXPECT_EQ(talk->m_talkRequests, 1);
        EXPECT_EQ(talk->m_lastTalk.speaker, 0x01260367);
        EXPECT_EQ(talk->m_lastTalk.variant, 3);
        talk->pauseRequestA = 1;  // a talk runs
        r.Step(true);
        EXPECT_EQ(r.c->requestedState, 0) << "the position waits for the talk";
        talk->pauseRequestA = 0;
        r.Step(true);
        ASSERT_EQ(r.c->requestedState, CBAThrowParamControl::kDirection);
        struct Case {
            int32_t state;
            int32_t variant;
        };
        const Case cases[] = {{CBAThrowParamControl::kDirection, 2}, {CBAThrowParamControl::kPower, 1}};
        for (const Case& c : cases) {
            const int32_t asked = talk->m_talkRequests;
            talk->pauseRequestA = 1;
            for (int32_t i = 0; i < 5; ++i) r.Step();
            EXPECT_EQ(r.c->GetState(), c.state);
            EXPECT_EQ(r.c->firstUpdate, 1) << c.state << ": waits, its gauge still";
            EXPECT_EQ(talk->m_talkRequests, asked) << c.state << ": nothing is asked over a running talk";
            talk->pauseRequestA = 0;
            for (int32_t i = 0; i < 5; ++i) r.Step();
            EXPECT_EQ(r.c->firstUpdate, 0) << c.state;
            EXPECT_EQ(talk->m_talkRequests, asked + 1) << c.state << ": asked once";
            EXPECT_EQ(talk->m_lastTalk.variant, c.variant) << c.state;
            r.Step(true);
        }
        ASSERT_TRUE(r.StepTo(CBAThrowParamControl::kSpin));
        const int32_t asked = talk->m_talkRequests;
        while (r.m.Camera()->IsMoving()) {
            r.Step();
            r.m.Camera()->Update();
        }
        talk->pauseRequestA = 1;
        r.Step();
        EXPECT_EQ(r.m.currentBowler->hold, 1) << "the bowler is held while a talk runs";
        EXPECT_EQ(r.c->confirmed, 0);
        talk->pauseRequestA = 0;
        r.Step();
        EXPECT_EQ(r.c->confirmed, 1);
        EXPECT_EQ(talk->m_talkRequests, asked + 1);
        EXPECT_EQ(talk->m_lastTalk.variant, 0);
        r.Step();
        EXPECT_EQ(talk->m_talkRequests, asked + 1);
    }
    talk->DestroyNow();
    manager.FlushDestroyQueue();
    g_pActionManager = savedManager;
}

}  // namespace

namespace {

using namespace mng_bowling;

// In a 10-frame game the button that shows the whole score sheet is used up by the throw: the slot's shared
// claim, which the slot hands on to the listeners it polls after this, loses every button and the sticks. In a
// 3-frame game the button means nothing to bowling and the claim is left as it was. (In this engine the slot's
// next update resets the claim before its listeners are polled again, so within a frame the write only reaches
// a poll that comes after the throw control's step.)
TEST(BowlingThrowControl, HoldingTheWholeSheetButtonClearsTheSlotsSharedClaim) {
    struct Case {
        int32_t frames;
        uint32_t held;
        bool wholeSheet;
    };
    const Case cases[] = {
        {10, kScorePanelWholeButton | 0x1000u, true},
        {10, 0x1000u, false},  // another button alone is not used up
        {3, kScorePanelWholeButton | 0x1000u, false},
    };
    for (const Case& c : cases) {
        CActInputDeviceManager devices;  // before the rig, so that the bowling listener attaches to its slot
        ControlRig r;
        CSIXAXISSlot* slot = devices.GetSlot(kBowlingListenerSlot);
        ASSERT_NE(slot, nullptr);
        devices.PreUpdate();
        slot->m_state.held = c.held;
        r.m.SetFrameCount(c.frames);
        r.m.ReadInput();  // the manager reads the slot through its listener, as its update does
        ASSERT_EQ(r.m.input, &slot->m_state);
        ASSERT_NE(slot->m_state.claim, nullptr);
        const InputClaimPair before = *slot->m_state.claim;
        ASSERT_TRUE(r.StepTo(CBAThrowParamControl::kPosition));
        r.Step();
        EXPECT_EQ(r.m.scorePanelVariant == 2, c.wholeSheet) << c.frames << " " << c.held;
        const InputClaimPair& after = *slot->m_state.claim;
        if (c.wholeSheet) {
            EXPECT_EQ(after.buttons, 0) << c.frames;
            EXPECT_EQ(after.axes & 0xFu, 0u) << c.frames;
            EXPECT_EQ(after.axes & ~0xFu, before.axes & ~0xFu) << "the other claims are kept";
        } else {
            EXPECT_EQ(after.buttons, before.buttons) << c.frames << " " << c.held;
            EXPECT_EQ(after.axes, before.axes) << c.frames << " " << c.held;
        }
    }
}

}  // namespace

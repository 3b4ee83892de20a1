/*
 * A fixture player is driven one step at a time, and the particles, events, sound cues, trails,
 * tutorial window and blood that come out are checked. A test writes the fields a step reads,
 * calls that step directly (UpdatePlayerEffects, BeginFrame, UpdateTutorial, UpdateEffects,
 * UpdateAfterMotion or a Play method), then reads the shared recorders: live particle counts, the
 * event list, g_TutorialWindow and the recorded cues. One call stands for one frame, so the number
 * and order of calls is part of what is tested. Much of the state is global, so tests with several
 * cases renew it or compare counts before and after.
 */
#include <gtest/gtest.h>

#include "src/activity/if7.h"
#include "src/effect/blood_manager.h"
#include "src/onigokko/chase_event.h"
#include "src/scene/water.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/fighter/player_fixture.h"

namespace {

using player_test::PlayerTest;

using PlayerEffects = PlayerTest;
using PlayerTutorial = PlayerTest;
using FighterAuras = PlayerTest;

// Both the aura tests and the charged grab test count live particles by this id.
constexpr uint32_t kAuraParticle = 34080010;

// A player whose bones stand where the test puts them.
class BonyPlayer : public Player {
public:
    using Player::Player;
    // The base class fills the matrix first, and the offsets are then added to its translation,
    // elements 12 to 14, so the bone's rotation is kept. The bone index must lie in 0 to 63, the
    // size of the offset table.
    void GetBoneMatrix(int32_t bone, float out[16]) const override {
        Player::GetBoneMatrix(bone, out);
        out[12] += bonePosition[bone][0];
        out[13] += bonePosition[bone][1];
        out[14] += bonePosition[bone][2];
    }
    // Offsets along x, y and z from where the base class puts the bone, not positions in the
    // world. They start at zero, so a bone the test leaves alone behaves as in a plain Player.
    float bonePosition[64][3] = {};
};

// Switches the heat action state that the player's effects look at. The manager is created on
// construction and held by a plain pointer; this class does not delete it.
class HeatActionOn {
public:
    HeatActionOn() {
        manager = new CActionHActManager(112, 0, 0, kActionNoParent);
    }
    // State 3 is what makes the player's effects hide and 0 lets them return. The player notices
    // at its next UpdatePlayerEffects, not here.
    void Set(bool on) { manager->m_state = on ? 3 : 0; }
    CActionHActManager* manager;
};

// The single request covers the first update only. The nine updates after it must each show a
// smaller factor with the full set of effects still live, and the tenth must release them all
// together.
TEST_F(PlayerEffects, AnAuraAskedForOneFrameFadesOutAndIsReleasedOnTheTenthFrame) {
    Hodan* p = MakePlayer();
    p->RequestAura(0);
    p->UpdatePlayerEffects();
    EXPECT_EQ(ptc->CountLive(kAuraParticle), kPlayerAuraEffects);
    // Starts above any value the fade takes, so the first comparison in the loop passes and later
    // ones compare with the frame before.
    float lastFactor = 2.0f;
    // The fade value loses 0.1 a frame from 1.0; in float it is below 0 after the tenth step.
    for (int32_t frame = 1; frame <= 9; ++frame) {
        p->UpdatePlayerEffects();
        ASSERT_EQ(ptc->CountLive(kAuraParticle), kPlayerAuraEffects) << frame;
        const float factor = p->auraEffects[0]->m_factor;
        EXPECT_LT(factor, lastFactor);
        lastFactor = factor;
    }
    p->UpdatePlayerEffects();
    EXPECT_EQ(ptc->CountLive(kAuraParticle), 0);
    for (const PtcLink& l : p->auraEffects) EXPECT_FALSE(l);  // the links read empty once released
    // Both flags must be clear: one left set would mean the player still counts the aura as
    // running or fading after its effects are gone.
    EXPECT_FALSE(p->playerEffectFlags & (kPlayerFxAuraOn | kPlayerFxAuraFading));
}

TEST_F(PlayerEffects, AuraEffectsFollowTheirBonesTurnedAndMoved) {
    BonyPlayer* p = MakePlayer<BonyPlayer>();
    p->bonePosition[50][0] = 1.0f;
    p->RequestAura(0);
    p->UpdatePlayerEffects();
    // Effect 6 sits on bone 50, turned a quarter turn back, 0.1 along its turned x axis.
    const float* m = p->auraEffects[6]->m_matrix;
    EXPECT_NEAR(m[12], 1.0f, 1e-4f);
    EXPECT_NEAR(m[14], -0.1f, 1e-4f);
}

// The frame counts are the fade plus two. For n = 2, a fade of 5 shows the factors 5/5 down to 0/5
// over six updates and the seventh removes the effect; for n = 1, 17 frames mean a fade of 15.
TEST_F(PlayerEffects, TimedEffectsGoOneFrameOrTheirFadeAfterTheLastRequest) {
    struct Case {
        int32_t n;
        uint32_t particle;
        int32_t framesAfterLastRequest;
    };
    // The first step without a request starts the countdown at the fade frames; the effect then shows
    // fade + 1 factors (fade / fade down to 0 / fade) and goes on the step after.
    for (const Case& c : {Case{0, 7020001, 2}, Case{1, 7020006, 17}, Case{2, 7020008, 7}}) {
        Hodan* p = MakePlayer();
        // Three requests in a row must keep one instance alive rather than start three, which the
        // count of 1 below checks.
        for (int32_t i = 0; i < 3; ++i) {
            p->KeepTimedEffect(c.n);
            p->UpdatePlayerEffects();
        }
        ASSERT_EQ(ptc->CountLive(c.particle), 1) << c.n;
        int32_t frames = 0;
        // The limit of 100 ends the loop if the effect never goes, so the test fails on the frame
        // count instead of hanging.
        while (ptc->CountLive(c.particle) != 0 && frames < 100) {
            p->UpdatePlayerEffects();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesAfterLastRequest) << c.n;
        ClearFighters();
    }
}

// The same instance is watched through a raw pointer from start to end, so hiding must leave it
// alive and only change its visibility.
TEST_F(PlayerEffects, HeatActionsHideTheTimedEffectsAndRestartThemAfter) {
    HeatActionOn hact;
    Hodan* p = MakePlayer();
    p->StartTimedEffect(3);
    p->UpdatePlayerEffects();
    CPtcInstance* e = p->timedEffects[3].get();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_visible, 1);
    hact.Set(true);
    p->UpdatePlayerEffects();
    EXPECT_EQ(e->m_visible, 0);
    // Going hidden is not a restart; the restart belongs to the moment the effect comes back.
    EXPECT_EQ(e->m_restarts, 0);
    hact.Set(false);
    p->UpdatePlayerEffects();
    EXPECT_EQ(e->m_visible, 1);
    EXPECT_EQ(e->m_restarts, 1);
    // One more update with no heat action shows that the restart happens on the change alone.
    // Restarting on each visible frame would hold the effect at its beginning.
    p->UpdatePlayerEffects();
    EXPECT_EQ(e->m_restarts, 1);
}

// The first row meets all four conditions and plays; each row after it breaks exactly one, so a
// failing row names the condition that is not being checked.
TEST_F(PlayerEffects, TheLastStandEventPlaysOnlyAtOneHealthInHeatModeWithSkill16AndOpponentsLeft) {
    struct Case {
        uint16_t hp;
        bool heatMode;
        bool skill16;
        bool opponent;
        bool plays;
    };
    const Case cases[] = {
        {1, true, true, true, true},   {2, true, true, true, false}, {1, false, true, true, false},
        {1, true, false, true, false}, {1, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Events and learnt skills live outside the player, so they are renewed for each row.
        // Otherwise skill 16 or event 19 from the first row would carry over into rows that expect
        // neither.
        RenewEvents();
        CFileSkill::ResetLearnt();
        Hodan* p = MakePlayer();
        if (c.opponent) Place(4, 1, 0);
        p->status->hp = c.hp;
        if (c.heatMode) p->stateFlags |= 1u << 24;
        if (c.skill16) CFileSkill::SetLearnt(16, 1);
        p->UpdatePlayerEffects();
        EXPECT_EQ(events->IsActive(19), c.plays) << c.hp << c.heatMode << c.skill16 << c.opponent;
        if (c.plays) {
            // Once the condition goes, the event is asked to stop and then handed back.
            p->status->hp = 50;
            // Stopping takes several frames: after two updates the event is still started but no
            // longer playing, and the third hands it back and sets effectEventId to -1. Expecting
            // it gone after one update would fail.
            p->UpdatePlayerEffects();
            p->UpdatePlayerEffects();
            EXPECT_TRUE(events->IsStarted(19) && !events->IsPlaying(19)) << "cancelled, waiting to be handed back";
            p->UpdatePlayerEffects();
            EXPECT_FALSE(events->IsActive(19));
            EXPECT_EQ(p->effectEventId, -1);
        }
        ClearFighters();
    }
}

// In the timed boss battle the frame start tells the battle the player's motion and its frame: the
// battle leans its camera in at the attack's first frame and out at its second.
TEST_F(PlayerEffects, TheFrameStartTellsTheBossBattleTheMotionAndItsFrame) {
    Hodan* p = MakePlayer();
    auto* battle = new CActionIF7(kIF7ActionId, 0, 0, kActionNoParent);
    // At time 16 the battle already knows motion 442 but has not set kIF7ReactionA; the flag comes
    // with time 17. The two frame starts are needed to tell the two steps apart.
    p->motionId = 442;
    p->aiMotion.motionTime = 16.0f;
    p->BeginFrame();
    EXPECT_EQ(battle->m_lastAttack, 442);
    EXPECT_FALSE(battle->m_if7Flags & kIF7ReactionA);
    p->aiMotion.motionTime = 17.0f;
    p->BeginFrame();
    EXPECT_TRUE(battle->m_if7Flags & kIF7ReactionA);
    // The mask is bits 2, 21 and 26; comparing with the mask itself demands all three, where a
    // plain test would pass on any one of them.
    EXPECT_EQ(p->protectFlags & 0x4200004u, 0x4200004u);
    CScenarioState::SetNamedFlag(627, 1);  // the story flag keeps the battle out of it
    // A motion other than 442 is used so that a report slipping past the story flag would show up
    // as 450 in m_lastAttack.
    p->motionId = 450;
    p->BeginFrame();
    EXPECT_EQ(battle->m_lastAttack, 442);
    CScenarioState::SetNamedFlag(627, 0);
    battle->DestroyNow();
}

// While the player chases, the chase's flag holds its own inputs at the start of each frame: the
// chase-flagged runner loses one group of them (bit 16), any other runner the other (bit 15); while the chase
// is held (scene kinds 12 and 15) the runner cannot be killed either (bit 1).
TEST_F(PlayerEffects, AChaseFlagLocksTheChasingPlayersInputsAtTheFrameStart) {
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    struct Case {
        bool chasing;
        uint8_t stateByte;
        uint32_t chaseBit28;
        int32_t sceneKind;
        uint32_t want;  // bits 1, 15 and 16 of the protect flags
    };
    // The two locks are independent and add up. In the row with state byte 1 and scene kind 15,
    // the scene gives bit 1 and the state byte with bit 28 clear gives bit 15, so both are wanted.
    const Case cases[] = {
        {true, 1, 0, 0, 1u << 15},
        {true, 1, 1u << 28, 0, 1u << 16},
        {true, 2, 1u << 28, 0, 0},   // another flag of the chase
        {false, 1, 1u << 28, 0, 0},  // not chasing
        {true, 2, 0, 12, 1u << 1},   // the chase is held
        {true, 1, 0, 15, (1u << 1) | (1u << 15)},
        {true, 2, 0, 9, 0},          // another scene kind holds nothing
        {false, 2, 0, 12, 0},        // held, but this runner is not chasing
    };
    Hodan* p = MakePlayer();
    for (const Case& c : cases) {
        // One player serves all rows, so the flags are zeroed to make sure the bits read below
        // come from this frame start.
        p->protectFlags = 0;
        // Bit 31 marks the player as chasing and bit 28 as the flagged runner; bit 28 without bit
        // 31 must lock nothing.
        p->chaseFlags = (c.chasing ? 1u << 31 : 0u) | c.chaseBit28;
        chase->stateByte = c.stateByte;
        p->manager->battleEventIndex = c.sceneKind;
        p->BeginFrame();
        // Only the three bits under test are compared, so other protect flags that a frame start
        // may set do not disturb the result.
        EXPECT_EQ(p->protectFlags & ((1u << 1) | (1u << 15) | (1u << 16)), c.want)
            << c.chasing << " " << int(c.stateByte) << " " << c.chaseBit28 << " " << c.sceneKind;
        p->chaseFlags = 0;
    }
    p->manager->battleEventIndex = 0;
}

// A charged grab attack lets its charge go where the body is as the motion's window opens (state 1), and at
// no other time.
TEST_F(PlayerEffects, AChargedGrabAttackBurstsAtTheBodyAsItsWindowOpens) {
    struct Case {
        uint8_t grabPhase;
        uint8_t windowState;
        int32_t bursts;
    };
    // Phase 64 bursts in window state 1 but not in 2 or 0, and phase 12 does not burst even in
    // state 1, so both values are needed.
    const Case cases[] = {{64, 1, 1}, {64, 2, 0}, {64, 0, 0}, {12, 1, 0}};
    Hodan* p = MakePlayer();
    p->SetPosition(EntityVec4{2.0f, 0.0f, -1.0f, 0.0f});
    for (const Case& c : cases) {
        // Bursts from earlier rows can still be live, as the rows share one player and the
        // particles are not cleared. The difference counts what this call alone adds.
        const int32_t before = ptc->CountLive(kAuraParticle);
        p->pendingGrabPhase = 0;
        p->grabPhase = c.grabPhase;
        p->bodyMotion.part[3] = c.windowState;
        // The same input is held in all rows, so phase and window state are the only things that
        // tell them apart.
        p->inputRecord.held = 1u << 1;
        p->GrabHoldPostLateUpdate();
        EXPECT_EQ(ptc->CountLive(kAuraParticle) - before, c.bursts) << int(c.grabPhase) << " " << int(c.windowState);
    }
}

// Each bone is compared with a remembered position. The first update has none to compare with and
// adds a ripple for every ripple bone, which gives the count the later steps build on.
TEST_F(PlayerEffects, OnlyABoneMovingMoreThanATenthAddsARipple) {
    WaterState::Reset();
    WaterState::SetWaterLevel(0.0f);
    CRippleManager::Create();
    BonyPlayer* p = MakePlayer<BonyPlayer>();
    StageFlagsStandIn = 1u << 5;
    p->SetPosition(EntityVec4{0, -1.0f, 0, 0});  // below the water level
    p->UpdateRipples();
    const uint32_t first = CRippleManager::RippleCount();
    EXPECT_EQ(first, uint32_t(kPlayerRippleBones));
    p->bonePosition[11][0] = 0.1f;  // exactly 0.1: not more
    p->bonePosition[28][2] = -0.1f;
    p->UpdateRipples();
    EXPECT_EQ(CRippleManager::RippleCount(), first);
    // Bone 11 is now 0.15 from its last place and 0.25 from its first, over a tenth either way.
    // Bone 28 has not moved since, so exactly one ripple is added.
    p->bonePosition[11][0] = 0.25f;
    p->UpdateRipples();
    EXPECT_EQ(CRippleManager::RippleCount(), first + 1);
    StageFlagsStandIn = 0;  // a stage without water: no ripples
    p->bonePosition[11][0] = 5.0f;
    // Bone 11 has jumped by 4.75, far over the limit, so an unchanged count can only come from the
    // stage flag.
    p->UpdateRipples();
    EXPECT_EQ(CRippleManager::RippleCount(), first + 1);
    // The ripple manager and the water state are global, so they are put back for the tests that
    // follow.
    CRippleManager::Destroy();
    WaterState::Reset();
}

TEST_F(PlayerEffects, ReleasingThePlayerReleasesEveryEffectAndHandsBackItsEvent) {
    Hodan* p = MakePlayer();
    p->RequestAura(1);
    p->StartOverlayEffect();
    p->StartTimedEffect(0);
    p->StartBattleEffect();
    p->UpdatePlayerEffects();
    // These two checks prove that there are live particles and a running event to release; without
    // them the zeros below could pass on a player that started nothing.
    ASSERT_GT(ptc->LiveCount(), 0u);
    ASSERT_TRUE(events->IsActive(21));
    ClearFighters();
    EXPECT_EQ(ptc->LiveCount(), 0u);
    EXPECT_FALSE(events->IsActive(21));
}

// Starting shows the overlay at once, before any update. Keeping it lasts for a single update: the
// next update without a new keep removes it, with no fade.
TEST_F(PlayerEffects, TheOverlayStaysOnlyWhileItIsKept) {
    Hodan* p = MakePlayer();
    p->StartOverlayEffect();
    EXPECT_EQ(ptc->CountLive(34080007), 1);
    p->UpdatePlayerEffects();
    p->KeepOverlayEffect();
    p->UpdatePlayerEffects();
    EXPECT_EQ(ptc->CountLive(34080007), 1);
    p->UpdatePlayerEffects();
    EXPECT_EQ(ptc->CountLive(34080007), 0);
}

// Part 20 in state 1 leaves the pad idle although a pattern is already named; only state 2 passes
// pattern 7 on to the first slot.
TEST_F(PlayerEffects, MotionsNameThePadPatternWhileTheirPartAsks) {
    Hodan* p = MakePlayer();
    p->motionVibrationPattern = 7;
    p->motionPartState[20] = 1;
    p->UpdatePadFeedback();
    EXPECT_EQ(Brix::vibration_state.slots[0].state, Brix::kVibrationIdle);
    p->motionPartState[20] = 2;
    p->UpdatePadFeedback();
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 7);
}

class TutorialOn {
public:
    // Writes the global tutorial state and has no destructor, so leaving the scope undoes nothing.
    // The advance and close counts are not touched, so a test with several cases zeroes them
    // itself. The default of 10 steps is more than the tests using it ever advance, which keeps
    // their tutorial from completing; the closing tests pass 1.
    explicit TutorialOn(int32_t page, int32_t steps = 10) {
        CScenarioState::SetNamedFlag(638, 1);
        g_TutorialWindow.present = true;
        g_TutorialWindow.showing = true;
        g_TutorialWindow.page = page;
        g_TutorialWindow.stepsToComplete = steps;
    }
};

TEST_F(PlayerTutorial, APageEventAdvancesOncePerFrameEventCounted) {
    TutorialOn tutorial(36);
    Hodan* p = MakePlayer();
    p->motionId = 667;
    p->damageDealt = 12;
    p->dealtHitFlags = 1u;
    // The count is added whole, so one update gives three advances. It stays at 3 for the second
    // update, which shows that the missing damage alone stops the counting.
    p->frameEventCount = 3;
    p->UpdateTutorial();
    EXPECT_EQ(g_TutorialWindow.advances, 3);
    p->damageDealt = 0;  // no hit: nothing
    p->UpdateTutorial();
    EXPECT_EQ(g_TutorialWindow.advances, 3);
}

// The report is stored when the motion raises it and counted at the next BeginFrame, which also
// uses it up; the second frame start therefore adds nothing.
TEST_F(PlayerTutorial, ReportedEventsCountOnTheNextFrameStartOnly) {
    TutorialOn tutorial(31);
    Hodan* p = MakePlayer();
    CScenarioState::SetNamedFlag(638, 1);
    p->OnMotionTutorial(3040);  // event 31
    p->BeginFrame();
    EXPECT_EQ(g_TutorialWindow.advances, 1);
    p->BeginFrame();
    EXPECT_EQ(g_TutorialWindow.advances, 1);
}

// The gauge is emptied on the change of page from 7 to 8, not while page 8 is shown. The first
// update on page 7 gives the change something to start from, and the 3000 set afterwards must
// survive another update on page 8.
TEST_F(PlayerTutorial, ReachingPageEightEmptiesTheGaugeOnce) {
    TutorialOn tutorial(7);
    Hodan* p = MakePlayer();
    p->status->heat = 5000.0f;
    p->UpdateTutorial();
    EXPECT_EQ(p->GetHeat(), 5000.0f);
    g_TutorialWindow.page = 8;
    p->UpdateTutorial();
    EXPECT_EQ(p->GetHeat(), 0.0f);
    p->status->heat = 3000.0f;
    p->UpdateTutorial();
    EXPECT_EQ(p->GetHeat(), 3000.0f);
}

// State 1 with phase 4 counts as running. Over 120 updates the count must reach 60 twice, so it
// has to begin again after the first advance.
TEST_F(PlayerTutorial, PageFiveCountsSixtyRunningFrames) {
    TutorialOn tutorial(5);
    Hodan* p = MakePlayer();
    p->state = 1;
    p->phase = 4;
    for (int32_t frame = 1; frame <= 120; ++frame) p->UpdateTutorial();
    EXPECT_EQ(g_TutorialWindow.advances, 2);
}

// Page 39 counts a move of motions 345-348 once the player is free to act, in whatever state it runs.
TEST_F(PlayerTutorial, PageThirtyNineCountsItsMotionsOnceThePlayerCanAct) {
    TutorialOn tutorial(39);
    Hodan* p = MakePlayer();
    // Motions 345 and 348 are the two ends of the range and 344 and 349 lie just outside it, so a
    // limit off by one fails here.
    const struct {
        int32_t state;
        int32_t motion;
        int32_t advances;
    } cases[] = {{0, 345, 1}, {3, 348, 1}, {12, 346, 1}, {3, 349, 0}, {0, 344, 0}};
    for (const auto& c : cases) {
        g_TutorialWindow.advances = 0;
        p->state = c.state;
        p->motionId = c.motion;
        // Asserted in each row, so that a row expecting no advance gets it from its motion and not
        // from a player who cannot act.
        ASSERT_TRUE(p->CanAct());  // no motion holds the player
        p->UpdateTutorial();
        EXPECT_EQ(g_TutorialWindow.advances, c.advances) << c.state << " " << c.motion;
    }
}

// An enemy's frame start keeps its page on the one the tutorial window shows, while the tutorial runs.
TEST_F(PlayerTutorial, EnemiesMirrorTheShownPageAtTheirFrameStart) {
    // Two things must hold for the page to be copied: named flag 638 and a showing window. Each is
    // taken away in turn while the window is already on page 13, and the enemy must stay on 12
    // until both are back.
    TutorialOn tutorial(12);
    MakePlayer();
    Enemy* e = Place(3, 0.0f, 2.0f);
    e->BeginFrame();
    EXPECT_EQ(e->tutorialPage, 12);
    g_TutorialWindow.page = 13;
    CScenarioState::SetNamedFlag(638, 0);  // no tutorial running: the page stays
    e->BeginFrame();
    EXPECT_EQ(e->tutorialPage, 12);
    CScenarioState::SetNamedFlag(638, 1);
    g_TutorialWindow.showing = false;
    e->BeginFrame();
    EXPECT_EQ(e->tutorialPage, 12);
    g_TutorialWindow.showing = true;
    e->BeginFrame();
    EXPECT_EQ(e->tutorialPage, 13);
}

// Finishing and closing are separate: the reported event completes the one step even in state 3,
// but the close waits for an update in which the player is in state 0.
TEST_F(PlayerTutorial, ACompleteTutorialClosesOnceThePlayerIsFree) {
    TutorialOn tutorial(36, 1);
    Hodan* p = MakePlayer();
    p->ReportTutorialEvent(36);
    p->state = 3;
    p->UpdateTutorial();
    EXPECT_EQ(g_TutorialWindow.advances, 1);
    EXPECT_EQ(g_TutorialWindow.closes, 0);
    g_TutorialWindow.showing = true;
    p->state = 0;
    p->UpdateTutorial();
    EXPECT_EQ(g_TutorialWindow.closes, 1);
}

// Closing the finished style lesson (page 3) takes the player back to the bare style and starts his motion
// over from the moveset's idle; closing any other page leaves style and motion alone.
TEST_F(PlayerTutorial, ClosingTheStyleLessonStartsTheBareStyleOverFromTheIdle) {
    // Stands in for the motion lookup: code 220 gives a number built from the moveset, such as
    // 2220 for moveset 2, and any other code gives 0. The idle can then be told from the planted
    // motion 77.
    SetMovesetResolver([](int32_t moveset, int32_t code) { return code == 220 ? moveset * 1000 + code : 0; });
    const struct {
        int32_t page;
        uint32_t style;
        bool idle;
    } cases[] = {{3, 0x2000, true}, {36, 0x1000, false}};
    for (const auto& c : cases) {
        TutorialOn tutorial(c.page, 1);
        g_TutorialWindow.advances = 0;
        g_TutorialWindow.closes = 0;
        Save().SetStyle(0x1000);
        Hodan* p = MakePlayer();
        p->BeginFrame();  // the first frame starts the battle's motion
        // Makes sure that the first frame has not closed the window already, so the one close
        // counted below belongs to the reported event.
        ASSERT_EQ(g_TutorialWindow.closes, 0);
        p->ReportTutorialEvent(c.page);
        p->state = kStateNeutral;
        // Mode 5 and motion 77 are markers, planted after the first BeginFrame because that frame
        // starts a motion of its own. They survive for page 36 and are replaced by 0 and the idle
        // for page 3.
        p->neutralMode = 5;
        p->fightMotion.motionId = 77;
        p->BeginFrame();
        EXPECT_EQ(g_TutorialWindow.closes, 1) << c.page;
        EXPECT_EQ(GetPlayerBattleStyle(), c.style) << c.page;
        EXPECT_EQ(p->fightMotion.motionId, c.idle ? p->moveset * 1000 + 220 : 77) << c.page;
        EXPECT_EQ(p->neutralMode, c.idle ? 0 : 5) << c.page;
        ClearFighters();
    }
    SetMovesetResolver(nullptr);
}

// The mask keeps every kind that was added, while the highest one is shown. With bits 3 and 5 set,
// kind 5 shows; removing it leaves bit 3 and kind 3 shows without being added again; with an empty
// mask the shown kind is -1.
TEST_F(FighterAuras, TheHighestKindShowsAndALowerOneReturnsWhenItGoes) {
    Hodan* p = MakePlayer();
    LightAuraKinds({3, 5});
    p->AddAura(5, 0);
    EXPECT_EQ(ShownAuraKind(p), 5);
    EXPECT_EQ(AuraParticleKind(p, HumanAuraEffect::kStart), 5) << "with its start particle";
    p->AddAura(3, 0);
    EXPECT_TRUE(p->auraMask & (1u << 3));
    EXPECT_EQ(ShownAuraKind(p), 5) << "the lower kind stays unlit";
    EXPECT_EQ(p->GetVisibleAuraKind(), 5);
    EXPECT_EQ(CountCues(131099), 1);
    p->RemoveAura(5, 0);
    EXPECT_EQ(ShownAuraKind(p), 3) << "the lower kind returns";
    EXPECT_EQ(p->GetVisibleAuraKind(), 3);
    EXPECT_EQ(CountCues(131098), 1);
    // The last kind ends with its finish particle while its body dies out.
    p->RemoveAura(3, 0);
    EXPECT_EQ(AuraParticleKind(p, HumanAuraEffect::kFinish), 3);
    EXPECT_TRUE(AuraDyingOut(p));
    EXPECT_EQ(ShownAuraKind(p), -1);
}

// Kind 27 must be refused before it reaches the mask, which would otherwise end up non-zero. The
// cue list is checked once at the end and so covers all the adds and removes.
TEST_F(FighterAuras, KindsBelowFiveAddAndGoWithoutCues) {
    Hodan* p = MakePlayer();
    for (int32_t kind = 0; kind < 5; ++kind) {
        p->AddAura(kind, 0);
        p->RemoveAura(kind, 0);
    }
    p->AddAura(27, 0);  // no such kind
    EXPECT_EQ(p->auraMask, 0u);
    EXPECT_TRUE(player_test::g_playerTestCues.empty());
}

// Kinds 0 and 1 make a mask of 3, and the one removal must clear both bits along with effect flag
// 5, which belongs to kind 1.
TEST_F(FighterAuras, RemovingKindZeroTakesTheHeatFullAuraWithIt) {
    Hodan* p = MakePlayer();
    p->AddAura(0, 0);
    p->AddAura(1, 0);
    EXPECT_TRUE(p->effectFlags & (1u << 5));
    p->RemoveAura(0, 0);
    EXPECT_EQ(p->auraMask, 0u);
    EXPECT_FALSE(p->effectFlags & (1u << 5));
}

TEST_F(FighterAuras, OutsideBattlesOnlyEscapeMissionsAddNewAuras) {
    Hodan* p = MakePlayer();
    MissionAttributeStandIn = 0;
    p->AddAura(6, 0);
    EXPECT_EQ(p->auraMask, 0u);
    MissionAttributeStandIn = 1u << 31;
    EscapeMissionStandIn = 1;
    p->AddAura(6, 0);
    EscapeMissionStandIn = 0;
    EXPECT_EQ(p->auraMask, 1u << 6);
}

TEST_F(FighterAuras, TheHeatFullAuraFollowsTheUsableStock) {
    Hodan* p = MakePlayer();
    p->AddAura(0, 0);
    p->status->heat = 9200.0f;
    p->SetHeatStock(2);
    p->UpdateEffects();
    // The second update with the same stock checks that the aura's cue sounds when it is added and
    // not on each frame it stays.
    p->UpdateEffects();
    EXPECT_TRUE(p->auraMask & (1u << 1));
    EXPECT_EQ(CountCues(65545), 1);
    p->SetHeatStock(0);
    p->UpdateEffects();
    EXPECT_FALSE(p->auraMask & (1u << 1));
}

// A loss of three points shows nothing yet: at 97 the figure still reads 100, where rounding to
// the nearest five would give 95. At 95 it drops one step. A maximum of zero must give 0 and not
// the result of a division by zero.
TEST_F(FighterAuras, TheHudHealthMovesInStepsOfFiveAndSurvivesNoMaximum) {
    Hodan* p = MakePlayer();
    p->status->hp = 97;
    p->UpdateEffects();
    EXPECT_EQ(p->GetHudHealthPercent(), 100.0f);
    p->status->hp = 95;
    p->UpdateEffects();
    EXPECT_EQ(p->GetHudHealthPercent(), 95.0f);
    p->status->maxHp = 0;
    p->UpdateEffects();
    EXPECT_EQ(p->GetHudHealthPercent(), 0.0f);
}

TEST_F(FighterAuras, AFrozenFighterIsHiddenOnceAndShownAgainWhenTheFreezeEnds) {
    Hodan* p = MakePlayer();
    p->AddAura(6, 0);
    auto hidden = [p] { return (p->GetFlags() & kEntityFlagHidden) != 0; };
    p->UpdateEffects();
    EXPECT_FALSE(hidden());
    p->stateFlags |= kStateFlagFrozen;
    p->UpdateEffects();
    EXPECT_TRUE(hidden());
    // Something else showing the fighter mid-freeze is not undone every frame: the switch happens once.
    p->SetHidden(1);
    p->UpdateEffects();
    EXPECT_FALSE(hidden());
    // The argument 1 shows the fighter, as the check above proves, so 0 hides him again. The
    // visible state after the next update is then the work of the freeze ending.
    p->SetHidden(0);
    p->stateFlags &= ~kStateFlagFrozen;
    p->UpdateEffects();
    EXPECT_FALSE(hidden());
    p->UpdateEffects();
    EXPECT_FALSE(hidden());
}

// Kinds 2 and 9 lie on either side of kind 5, below which no cues sound; one update must clear
// both, mask 0x204 to 0.
TEST_F(FighterAuras, ADeadFighterLosesEveryAura) {
    Hodan* p = MakePlayer();
    p->AddAura(2, 0);
    p->AddAura(9, 0);
    p->stateFlags |= kStateFlagDead;
    p->UpdateEffects();
    EXPECT_EQ(p->auraMask, 0u);
}

}  // namespace

namespace {

using FighterMotionEvents = player_test::PlayerTest;

TEST_F(FighterMotionEvents, TheDashLoopRunsWhileTheProtagonistDashesAndStopsTheFirstStillFrame) {
    Hodan* p = MakePlayer();
    p->state = 0;
    p->neutralMode = 7;
    // The old root is saved before the new one is set, so the difference UpdateAfterMotion sees is
    // exactly this frame's move. In the other order it would be zero and the dash would look like
    // standing still.
    auto step = [p](float move) {
        p->motionPreviousRoot[0] = p->motionRoot[0];
        p->motionRoot[0] += move;
        p->UpdateAfterMotion();
    };
    step(0.05f);
    step(0.05f);
    EXPECT_EQ(CountCues(65554), 1);  // one loop, not a cue a frame
    EXPECT_GE(p->dashCueHandle, 0);
    step(0.03f);  // below 1/30 of a unit: standing still
    EXPECT_EQ(player_test::g_playerTestStops.size(), 1u);
    // A handle of -1 means that no loop is running, so a later dash can start a new one and the
    // stopped cue is not stopped twice.
    EXPECT_EQ(p->dashCueHandle, -1);
    p->neutralMode = 5;  // walking never plays the loop
    step(0.05f);
    EXPECT_EQ(CountCues(65554), 1);
}


// The dash loop starts at the root and follows it each frame the dash goes on.
std::vector<std::pair<int32_t, float>> g_dashMoves;
// Keeps the handle and x alone, which is enough because the test moves the root along x.
void RecordDashMove(int32_t handle, const float* position) { g_dashMoves.push_back({handle, position[0]}); }

TEST_F(FighterMotionEvents, TheDashLoopFollowsTheRoot) {
    g_dashMoves.clear();
    // Only the move callback is new; the cue and stop recorders are passed again because CountCues
    // still depends on them.
    SetFighterSoundSink(&player_test::RecordPlayerTestCue, &player_test::RecordPlayerTestStop, &RecordDashMove);
    Hodan* p = MakePlayer();
    p->state = 0;
    p->neutralMode = 7;
    for (int32_t frame = 0; frame < 3; ++frame) {
        p->motionPreviousRoot[0] = p->motionRoot[0];
        p->motionRoot[0] += 0.05f;
        p->UpdateAfterMotion();
    }
    EXPECT_EQ(CountCues(65554), 1);
    // The first frame starts the loop at x 0.05 and sends no move; the second and third move it to
    // 0.10 and 0.15. The size is asserted because the next lines index both entries.
    ASSERT_EQ(g_dashMoves.size(), 2u) << "moved on each frame after the first";
    EXPECT_EQ(g_dashMoves[0].first, p->dashCueHandle);
    EXPECT_FLOAT_EQ(g_dashMoves[0].second, 0.10f);
    EXPECT_FLOAT_EQ(g_dashMoves[1].second, 0.15f);
}

}  // namespace

namespace {

using FighterHitEffects = player_test::PlayerTest;

// Motions 618, 620 and 2851 share one bone, so three starts leave one live trail. Motion 632
// belongs to the other slot and adds a second, and motion 700 must neither start a trail nor end
// the running ones.
TEST_F(FighterHitEffects, WeaponTrailsReplaceTheRunningOneOfTheirBone) {
    Hodan* p = MakePlayer();
    p->SetPosition(EntityVec4{2, 0, 0, 0});
    for (int32_t motion : {618, 620, 2851}) {
        p->trailMotion = motion;
        p->PlayWeaponTrail();
    }
    EXPECT_EQ(ptc->CountLive(157310005), 1);
    p->trailMotion = 632;
    p->PlayWeaponTrail();
    EXPECT_EQ(ptc->CountLive(157310005), 2);
    ASSERT_TRUE(p->weaponTrails[1]);
    EXPECT_EQ(p->weaponTrails[1]->m_matrix[0], -1.0f);  // turned half a turn
    EXPECT_EQ(p->weaponTrails[1]->m_matrix[12], 2.0f);
    p->trailMotion = 700;  // no trail for other motions
    p->PlayWeaponTrail();
    EXPECT_EQ(ptc->CountLive(157310005), 2);
}

// The spark is asked of the victim, which reaches the player through attackerSlot. A trail needs
// both a bare-handed hit and a swing motion: motion 82 with a weapon contact starts none, nor does
// motion 100 with a bare hand.
TEST_F(FighterHitEffects, HitSparksFollowTheKindOfHitAndSwingsStartTheAttackersTrail) {
    struct Case {
        uint32_t damageFlags;
        uint16_t word;
        int32_t motion;
        int32_t force;
        uint32_t effect;  // 0: none
        int32_t trails;
    } const cases[] = {
        {0, 0x0010, 82, 0, 157310001, 1},       // a bare-handed hit in a swing motion
        {0, 0x0010, 100, 0, 157310001, 0},
        {4, 0x0010, 82, 0, 157300008, 0},       // a weapon contact
        {4, 0x7010, 82, 0, 47320010, 0},
        {2, 0x0010, 82, 0, 0, 0},               // a weapon strike sparks by its weapon
        {2, 0x0010, 100, 1, 157310001, 0},      // unless forced
    };
    Hodan* p = MakePlayer();
    Enemy* victim = Place(3, 0.0f, 1.0f);
    constexpr uint32_t kSparks[3] = {157310001u, 157300008u, 47320010u};
    for (const Case& c : cases) {
        p->trailMotion = 618;
        int32_t before[3];
        // Sparks of earlier rows may still be live, so the counts are taken before the call and
        // only the difference is judged, for all three ids, so that a wrong extra spark also
        // fails.
        for (int32_t k = 0; k < 3; ++k) before[k] = ptc->CountLive(kSparks[k]);
        const int32_t trailsBefore = ptc->CountLive(157310005);
        const bool hadTrail = static_cast<bool>(p->weaponTrails[0]);
        victim->attackerSlot = 0;
        victim->damageFlags = c.damageFlags;
        victim->reactionWord = c.word;
        for (int32_t i = 0; i < 4; ++i) victim->hitPointWorld[i] = i == 2 ? 1.0f : 0.0f;
        victim->PlayHitSpark(c.motion, c.force);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(ptc->CountLive(kSparks[k]) - before[k], kSparks[k] == c.effect ? 1 : 0)
                << std::hex << c.damageFlags << " " << c.word;
        // A started trail replaces the running one.
        EXPECT_EQ(ptc->CountLive(157310005) - trailsBefore, c.trails != 0 && !hadTrail ? 1 : 0) << c.motion;
        if (c.trails != 0) {
            EXPECT_TRUE(static_cast<bool>(p->weaponTrails[0]));
        }
    }
    // Even with the force argument set there must be no spark, so the missing attacker is decisive
    // before the force is.
    victim->attackerSlot = kNoSlot;  // no attacker: no spark
    const int32_t before = ptc->CountLive(157310001);
    victim->damageFlags = 0;
    victim->PlayHitSpark(82, 1);
    EXPECT_EQ(ptc->CountLive(157310001), before);
}

TEST_F(FighterHitEffects, AWeaponContactLeavesBloodAndABareHandedHitNone) {
    auto* blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
    ASSERT_NE(blood, nullptr);
    MakePlayer();
    Enemy* victim = Place(3, 0.0f, 1.0f);
    victim->attackerSlot = 0;
    for (int32_t i = 0; i < 4; ++i) victim->hitPointWorld[i] = i == 1 ? 1.0f : 0.0f;
    // The bare-handed hit comes first because a splash stays once made; in the other order
    // HasSplash would be true whatever this hit did.
    victim->damageFlags = 0;
    victim->PlayHitSpark(100, 0);
    EXPECT_FALSE(blood->HasSplash());
    victim->damageFlags = 4;
    victim->PlayHitSpark(100, 0);
    ASSERT_TRUE(blood->HasSplash()) << "the ground splashes (the stage has no collision for wall ones)";
    const BloodSplash* s = blood->splashes[0];
    EXPECT_FLOAT_EQ(s->matrix[13], 1.0f) << "placed at the hit point";
}

// The direction has length 3 but the matrix must hold it at length 1, so element 10 reads -1 and
// not -3, while element 12 carries the x of the hit point.
TEST_F(FighterHitEffects, GuardSparksPointAlongTheHitDirection) {
    Hodan* p = MakePlayer();
    const float point[4] = {1, 1, 1, 1};
    const float direction[4] = {0, 0, -3, 0};
    p->PlayGuardSpark(point, direction);
    ASSERT_EQ(ptc->CountLive(19240005), 1);
    const CPtcInstance* spark = zelk_test::last_live_ptc(*ptc);
    EXPECT_FLOAT_EQ(spark->m_matrix[10], -1.0f);
    EXPECT_FLOAT_EQ(spark->m_matrix[12], 1.0f);
    const float straightUp[4] = {0, 2, 0, 0};  // parallel to the helper's usual up vector
    p->PlayGuardSpark(point, straightUp);
    // A direction parallel to the up vector gives a zero cross product, so another up vector is
    // needed to build the axes. The forward axis must still come out as y = 1.
    EXPECT_FLOAT_EQ(zelk_test::last_live_ptc(*ptc)->m_matrix[9], 1.0f);
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/grab_table.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"
#include "tests/src/fighter/scripted_moveset.h"

namespace {
namespace body_states_test {

// A fighter whose step command, protagonist answer, skills and heat are set by the test.
class Stepper : public Fighter {
public:
    using Fighter::Fighter;
    int32_t protagonist = 0;
    int32_t stepPressed = 0;
    uint32_t skills = 0;
    int32_t heatChange = 0;
    int32_t IsProtagonist() const override { return protagonist; }
    int32_t MatchStepCommand() override { return stepPressed; }
    int32_t flagPlus = 0;
    int32_t IsMotionFlagPlus() const override { return flagPlus; }
    // The test sets the lock-on target itself.
    int32_t ChooseTarget() override { return lockOnSlot; }
    int32_t HasSkill(int32_t skill) const override { return skill >= 0 && skill < 32 && (skills >> skill) & 1u; }
    int32_t AddHeat(int32_t n) override {
        heatChange += n;
        return 1;
    }
};

class BodyStates : public fighter_test::FighterWorld {
protected:
    static int32_t MotionOf(int32_t code) { return fighter_test::ScriptedMoveset::MotionOf(code); }
    // Every moveset code has a motion of its own, unlike the code.
    fighter_test::ScriptedMoveset moveset;
    Stepper* Place(int32_t slot, uint8_t role, float x, float z) { return PlaceFighter<Stepper>(slot, role, x, z); }
    // Runs the state change of one frame (think, then the state loop).
    static void Think(Fighter& f) {
        f.BeginFrame();
        f.UpdateStateChange();
    }
};

TEST_F(BodyStates, AStepPressDuringTheProtagonistsStepLockIsSwallowed) {
    Stepper* p = Place(0, kRolePlayer, 0, 0);
    p->protagonist = 1;
    p->stepPressed = 1;
    Think(*p);
    ASSERT_TRUE(p->RequestStep());
    Think(*p);
    ASSERT_EQ(p->GetState(), kStateStep);
    EXPECT_EQ(p->stepLock, 30);
    EXPECT_EQ(p->bodyMotion.code, MotionOf(236));  // no stick: straight back, kind 0
    // During the lock a press clears the input history and changes nothing.
    p->bodyMotion.done = 1;
    p->StepLateUpdate();
    Think(*p);
    ASSERT_EQ(p->GetState(), kStateNeutral);
    p->inputRecord.pressed = 0x1234;
    p->PushInputHistory();
    EXPECT_TRUE(p->RequestStep());
    EXPECT_EQ(p->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(p->inputHistory[0].pressed, 0);
    p->stepLock = 0;  // the neutral state counts the lock down
    EXPECT_TRUE(p->RequestStep());
    EXPECT_EQ(p->GetRequestedState(), kStateStep);
    // Other fighters have no lock; without the command nothing happens.
    Stepper* e = Place(1, kRoleEnemy, 5, 5);
    e->stepPressed = 1;
    Think(*e);
    e->RequestStep();
    Think(*e);
    EXPECT_EQ(e->stepLock, 0);
    e->stepPressed = 0;
    EXPECT_FALSE(e->RequestStep());
}

// The neutral state's step press plays the moveset's motion for the step's code; a moveset without that code
// takes no step, and one without the directional steps steps as usual with the direction held.
TEST_F(BodyStates, TheStepPressPlaysTheMovesetsMotionForTheStepsCode) {
    struct Case {
        const char* what;
        uint32_t held;
        int32_t missing;
        int32_t state;
        int32_t code;  // the code whose motion plays
        uint32_t kind;
    };
    const Case cases[] = {
        {"back", 0, 0, kStateStep, 236, 0},
        {"back, missing from the moveset", 0, 236, kStateNeutral, 0, 0},
        {"back with the direction held", 1u << 8, 0, kStateStep, 228, 3},
        {"direction held, no directional steps", 1u << 8, 229, kStateStep, 236, 0},
    };
    for (const Case& c : cases) {
        moveset.Set(236, fighter_test::kScriptedMotionBase + 236);
        moveset.Set(229, fighter_test::kScriptedMotionBase + 229);
        if (c.missing != 0) moveset.Set(c.missing, 0);
        Stepper* f = Place(2, kRoleEnemy, 0, 0);
        ASSERT_NE(f->m_humanDraw, nullptr);
        f->m_humanDraw->m_state = CHumanDraw::kReady;  // its model has loaded: the neutral state decides
        fighter_test::Frame(*f);
        ASSERT_EQ(f->GetState(), kStateNeutral) << c.what;
        const int32_t plays = f->bodyMotion.plays;
        f->stepPressed = 1;
        f->inputRecord.held = c.held;
        fighter_test::Frame(*f);
        fighter_test::Frame(*f);
        EXPECT_EQ(f->GetState(), c.state) << c.what;
        if (c.state == kStateStep) {
            EXPECT_EQ(f->bodyMotion.code, MotionOf(c.code)) << c.what;
            EXPECT_EQ(f->stepKind, c.kind) << c.what;
        } else {
            EXPECT_EQ(f->bodyMotion.plays, plays) << c.what;
        }
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(BodyStates, TheStepLockOutlivesOnlyTheStepItself) {
    // Back to neutral from the step keeps the lock; from any other state it ends it.
    struct Case {
        int32_t fromState;
        uint8_t lockAfter;
    };
    const Case cases[] = {{kStateStep, 30}, {kStateAttack, 0}, {kStateStance, 0}};
    for (const Case& c : cases) {
        Stepper* p = Place(0, kRolePlayer, 0, 0);
        p->protagonist = 1;
        p->stepPressed = 1;
        Think(*p);
        ASSERT_TRUE(p->RequestStep());
        Think(*p);
        ASSERT_EQ(p->GetState(), kStateStep);
        ASSERT_EQ(p->stepLock, 30);
        p->state = c.fromState;  // the step went on into another state (an attack, say) within the lock
        p->ReturnToNeutral(1);
        EXPECT_EQ(p->stepLock, c.lockAfter) << c.fromState;
        delete p;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

// A dodge keeps facing its lock-on target while it runs, whatever way it goes.
TEST_F(BodyStates, AStepKeepsFacingItsTarget) {
    struct Case {
        uint32_t kind;
        bool target;
    };
    const Case cases[] = {{0, true}, {1, true}, {3, true}, {0, false}};
    for (const Case& c : cases) {
        Stepper* f = Place(2, kRoleEnemy, 0, 0);
        Stepper* t = Place(3, kRoleEnemy, 3, 0);
        f->SetAngle(0);
        f->lockOnSlot = c.target ? 3 : kNoSlot;
        f->RequestStepDirect(int32_t(c.kind), 0x8000);
        f->UpdateStateChange();  // enters the step and runs its update
        ASSERT_EQ(f->GetState(), kStateStep) << c.kind;
        t->SetPosition(EntityVec4{3, 0, 3, 0});  // the target moves on
        f->StepUpdate();
        const int32_t want = c.target ? (fighters->GetDirection(2, 3) & 0xFFFF) : 0;
        EXPECT_EQ(f->GetAngle() & 0xFFFF, want) << c.kind << " " << c.target;
        delete f;
        delete t;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(BodyStates, AForwardStepAimedOffACloseTargetBecomesASideStep) {
    struct Case {
        float targetZ;
        int16_t stickAngle;  // the stick's world direction; the target lies straight ahead at angle 0
        int32_t side;
        int32_t motion;
    };
    const Case cases[] = {
        {1.0f, 4000, 3, 240},    // left of the target, close: side step
        {1.0f, -4000, 1, 242},   // right of it
        {1.0f, 2000, 0, 238},    // within 3,072 units: forward
        {1.6f, 4000, 0, 238},    // 1.6 away is not near
        {1.0f, 0x7000, 2, 236},  // a back step stays one
    };
    for (const Case& c : cases) {
        Stepper* f = Place(2, kRoleEnemy, 0, 0);
        Stepper* t = Place(3, kRoleEnemy, 0, c.targetZ);
        f->lockOnSlot = 3;
        f->inputRecord.stickMagnitude = 1.0f;
        f->inputRecord.stickHeading = uint16_t(c.stickAngle);
        f->stepPressed = 1;
        ASSERT_TRUE(f->RequestStep());
        f->UpdateStateChange();
        ASSERT_EQ(f->GetState(), kStateStep) << c.stickAngle;
        EXPECT_EQ(f->stepSide, c.side) << c.targetZ << " " << c.stickAngle;
        EXPECT_EQ(f->bodyMotion.code, MotionOf(c.motion));
        delete f;
        delete t;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(BodyStates, TheChainedStepIsOfKindOneAndDoesNotChainAgain) {
    Stepper* f = Place(4, kRoleEnemy, 0, 0);
    f->skills = 1u << 5;
    f->stepPressed = 1;
    Think(*f);
    ASSERT_TRUE(f->RequestStep());
    Think(*f);
    ASSERT_EQ(f->stepKind, 0u);
    f->bodyMotion.part[3] = 1;
    f->StepUpdate();
    EXPECT_EQ(f->stepKind, 1u);
    f->UpdateStateChange();
    EXPECT_EQ(f->GetState(), kStateStep);
    EXPECT_EQ(f->bodyMotion.code, MotionOf(180));  // kind 1, back
    f->bodyMotion.part[3] = 1;
    const int32_t plays = f->bodyMotion.plays;
    f->StepUpdate();
    f->UpdateStateChange();
    EXPECT_EQ(f->bodyMotion.plays, plays);  // no third step
}

TEST_F(BodyStates, TheProtagonistTakesHalfTheHeatDamageButAtLeastOne) {
    struct Case {
        int32_t damage;
        int32_t option1;
        int32_t want;
    };
    const Case cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 2}, {11, 0, 5}, {3, 1, 3}, {0, 0, 1}};
    Stepper* p = Place(0, kRolePlayer, 0, 0);
    p->protagonist = 1;
    for (const Case& c : cases) {
        p->heatChange = 0;
        p->TakeHeatActionDamage(c.damage, 5, 7, c.option1, 0, 0);
        EXPECT_EQ(p->delayedDamage, c.want) << c.damage;
        EXPECT_EQ(p->battleFlags & (1u << 29), 1u << 29);
        EXPECT_EQ(p->heatChange, -20 * c.want);
        EXPECT_EQ(p->heatDamageProperty, 7);
    }
}

TEST_F(BodyStates, InAnEventTheProtagonistTakesTheWholeHeatDamage) {
    Stepper* p = Place(0, kRolePlayer, 0, 0);
    p->protagonist = 1;
    CActionManager* saved = g_pActionManager;
    CActionManager actions;
    g_pActionManager = &actions;
    for (const uint32_t mode : {15u, 14u}) {
        actions.m_gameMode = mode;
        p->TakeHeatActionDamage(11, 5, 7, 0, 0, 0);
        EXPECT_EQ(p->delayedDamage, mode == 15 ? 11 : 5) << mode;
    }
    g_pActionManager = saved;
}

TEST_F(BodyStates, EnemiesTakeHeatDamageScaledByTheProtagonistAndCreditIt) {
    Stepper* p = Place(0, kRolePlayer, 0, 0);
    p->protagonist = 1;
    Stepper* e = Place(1, kRoleEnemy, 0, 2);
    e->TakeHeatActionDamage(100, 5, 0, 0, 0, 0);
    EXPECT_EQ(e->delayedDamage, 100);
    EXPECT_EQ(p->damageDealt, 100);
    p->SetAbility(44, 1);
    e->TakeHeatActionDamage(100, 5, 0, 0, 0, 0);
    EXPECT_EQ(e->delayedDamage, 90);
    e->TakeHeatActionDamage(100000, 5, 0, 1, 0, 0);
    EXPECT_EQ(e->delayedDamage, 0xFFFF);
    // While chasing only the damage is stored.
    e->chaseFlags |= 1u << 31;
    e->TakeHeatActionDamage(40, 5, 0, 0, 0, 0);
    EXPECT_EQ(e->delayedDamage, 40);
}

TEST_F(BodyStates, AKnockedOutFighterOffersOnlyTheNoneSituation) {
    Stepper* f = Place(5, kRoleEnemy, 0, 0);
    Think(*f);
    int32_t ids[8] = {};
    ASSERT_EQ(f->CollectHeatSituations(ids, 8), 2);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 30);
    f->stateFlags |= kStateFlagKnockedOut;
    ASSERT_EQ(f->CollectHeatSituations(ids, 8), 1);
    EXPECT_EQ(ids[0], 30);
    EXPECT_EQ(f->CollectHeatSituations(ids, 0), 0);
}

TEST(GrabTable, RowsAreFoundOnlyForTheirKindAndPhase) {
    struct Case {
        int32_t kind, phase;
        int32_t performer, receiver;  // -1: no row
    };
    const Case cases[] = {
        {1, 1, 438, 116}, {1, 2, 443, 121}, {1, 3, 441, 119}, {1, 4, 240, 373}, {1, 5, 0, 122}, {1, 6, 242, 375},
        {1, 7, 249, 377}, {1, 8, 439, 117}, {1, 9, 442, 120}, {1, 12, 417, 96}, {1, 13, 418, 97}, {1, 14, 419, 98},
        {1, 10, -1, -1}, {2, 1, 447, 0}, {2, 2, 452, 0}, {2, 3, 451, 0}, {2, 4, 241, 0}, {3, 1, 2411, 2392},
        {60, 11, 666, 661}, {60, 18, 3502, 3496}, {0, 1, -1, -1}, {61, 1, -1, -1}, {1, 0, -1, -1}, {-3, 1, -1, -1},
    };
    for (const Case& c : cases) {
        const GrabRow* row = FindGrabPhase(c.kind, c.phase);
        if (c.performer < 0) {
            EXPECT_EQ(row, nullptr) << c.kind << " " << c.phase;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.kind << " " << c.phase;
        EXPECT_EQ(row->performerMotion, c.performer);
        EXPECT_EQ(row->receiverMotion, c.receiver);
    }
}

TEST_F(BodyStates, PhasesHaveAClassAndACategoryThatPicksThePairStates) {
    struct Case {
        int32_t phase, cls, category, performer, receiver;
    };
    const Case cases[] = {
        {0, 0, 0, -1, -1},   {1, 1, 1, 9, 10},   {2, 0, 2, 9, 10},    {5, 0, 2, 9, 10},   {9, 2, 3, 11, 12},
        {6, 3, 3, 11, 12},   {17, 3, 4, 17, 18}, {35, 1, 1, 9, 10},   {64, 1, 4, 17, 18}, {70, 1, 3, 11, 12},
        {71, 0, 0, -1, -1},  {-1, 0, 0, -1, -1}, {200, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrabPhaseClass(c.phase), c.cls) << c.phase;
        EXPECT_EQ(GrabPhaseCategory(c.phase), c.category) << c.phase;
        Stepper* a = Place(8, kRoleEnemy, 0, 0);
        Stepper* b = Place(9, kRoleEnemy, 0, 1);
        const int32_t beforeA = a->GetRequestedState(), beforeB = b->GetRequestedState();
        a->StartPairAction(1, 1, c.phase, 9);
        b->StartPairAction(0, 1, c.phase, 8);
        EXPECT_EQ(a->GetRequestedState(), c.performer < 0 ? beforeA : c.performer) << c.phase;
        EXPECT_EQ(b->GetRequestedState(), c.receiver < 0 ? beforeB : c.receiver) << c.phase;
        // Every phase keeps kind, phase and partner, even one without pair states; both sides of a hold
        // phase re-enter.
        EXPECT_EQ(a->grabKind, 1) << c.phase;
        EXPECT_EQ(a->grabPhase, c.phase) << c.phase;
        EXPECT_EQ(a->grabPartnerSlot, 9) << c.phase;
        EXPECT_EQ(b->grabPartnerSlot, 8) << c.phase;
        EXPECT_EQ((a->stateFlags & kStateFlagReenter) != 0, c.category == 2);
        EXPECT_EQ((b->stateFlags & kStateFlagReenter) != 0, c.category == 2) << c.phase;
        delete a;
        delete b;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(BodyStates, EscapeCountsAndStruggleTimersStayInTheirBytes) {
    struct EscapeCase {
        int32_t grip;
        bool skill54, halve, ability42;
        int32_t random;
        int32_t want;
    };
    const EscapeCase escapes[] = {
        {2, false, false, false, 0, 4}, {6, false, false, false, 3, 9}, {2, true, false, false, 0, 2},
        {8, true, false, false, 1, 5},  {6, false, true, true, 0, 1},   {2, true, true, true, 0, 0},
        {1000, false, false, false, 0, 255},
    };
    for (const EscapeCase& c : escapes)
        EXPECT_EQ(ComputeEscapeCount(c.grip, c.skill54, c.halve, c.ability42, c.random), c.want) << c.grip;
    EXPECT_EQ(ComputeStruggleTimer(60, false), 60);
    EXPECT_EQ(ComputeStruggleTimer(60, true), 240);
    EXPECT_EQ(ComputeStruggleTimer(100, true), 255);  // four times 100 does not wrap to 144
    Stepper* f = Place(10, kRoleEnemy, 0, 0);
    f->escapeCount = 0;
    EXPECT_TRUE(f->TakeEscapePress());  // an empty count escapes at the first press
    EXPECT_EQ(f->escapeCount, 0);
    f->escapeCount = 3;
    EXPECT_FALSE(f->TakeEscapePress());
    EXPECT_FALSE(f->TakeEscapePress());
    EXPECT_TRUE(f->TakeEscapePress());
}

TEST_F(BodyStates, WaitAndScriptedMotionsPlayTheirMotion) {
    Stepper* f = Place(11, kRoleEnemy, 0, 0);
    Think(*f);
    f->RequestWait();
    f->UpdateStateChange();
    ASSERT_EQ(f->GetState(), kStateWait);
    f->WaitLateUpdate();
    EXPECT_EQ(f->bodyMotion.code, 461);
    f->SetWaitMotion(500);
    f->WaitLateUpdate();
    EXPECT_EQ(f->bodyMotion.code, 461);  // waits for the running motion to end
    f->bodyMotion.done = 1;
    f->WaitLateUpdate();
    EXPECT_EQ(f->bodyMotion.code, 500);
    f->RequestScriptedMotion(400, 77);
    EXPECT_EQ(f->phaseB, 255);
    EXPECT_EQ(f->bodyMotion.code, 77);
    f->UpdateStateChange();
    EXPECT_EQ(f->GetState(), kStateScripted);
    const int32_t plays = f->bodyMotion.plays;
    f->RequestScriptedMotion(10, 77);  // already playing: not restarted
    EXPECT_EQ(f->bodyMotion.plays, plays);
}

// Without a tilted stick the step goes where the main camera looks while the fighter dashes, else straight
// back; a tilted stick always decides.
TEST_F(BodyStates, AnUntiltedStepWhileDashingGoesTheWayTheCameraLooks) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    const float eye[3] = {0.0f, 1.5f, 0.0f};
    const float target[3] = {5.0f, 1.5f, 0.0f};
    camera->SetEye(eye);
    camera->SetTarget(target);
    cameras->SwitchNow(int32_t(cameras->AddCamera(camera)), 0);
    const int32_t view = camera->GetViewHeading() & 0xFFFF;
    ASSERT_NE(view, 0x8000);
    struct Case {
        uint8_t dash;
        float stick;
        int32_t want;
    };
    const Case cases[] = {
        {1, 0.0f, view},
        {0, 0.0f, 0x8000},    // heading 0: straight back
        {1, 1.0f, 0x1234},    // the stick's direction
    };
    for (const Case& c : cases) {
        Stepper* f = Place(5, kRoleEnemy, 0, 0);
        f->SetAngle(0);
        f->stepPressed = 1;
        f->dashCounter = c.dash;
        f->inputRecord.stickMagnitude = c.stick;
        f->inputRecord.stickHeading = 0x1234;
        ASSERT_TRUE(f->RequestStep());
        EXPECT_EQ(f->stepAngle & 0xFFFF, c.want) << int(c.dash) << " " << c.stick;
    }
}

// In the step's window a motion marked for it trips the fighter, and with skill 6 a heavy-attack press turns
// the step into the step attack of its side (not for a fighter kept to limb attacks, whose step attacks do
// not strike with a limb).
TEST_F(BodyStates, InTheStepsWindowAMarkedMotionTripsAndSkillSixStrikes) {
    struct Case {
        const char* what;
        int32_t flagPlus;
        uint32_t skills;
        uint16_t pressed;
        uint32_t attribute;
        uint8_t side;
        int32_t state;
        int32_t motion;  // the moveset code whose motion plays afterwards
        uint32_t kind;
        int32_t missing = 0;  // a code the moveset lacks
    };
    const Case cases[] = {
        {"marked motion", 1, 1u << 6, 1u << 1, 0, 0, kStateDown, 238, 0},
        {"front", 0, 1u << 6, 1u << 1, 0, 0, kStateStep, 239, 2},
        {"right", 0, 1u << 6, 1u << 1, 0, 1, kStateStep, 243, 2},
        {"back", 0, 1u << 6, 1u << 1, 0, 2, kStateStep, 237, 2},
        {"left", 0, 1u << 6, 1u << 1, 0, 3, kStateStep, 241, 2},
        {"no press", 0, 1u << 6, 0, 0, 0, kStateStep, 238, 0},
        {"no skill", 0, 0, 1u << 1, 0, 0, kStateStep, 238, 0},
        {"limb attacks only", 0, 1u << 6, 1u << 1, 1u << 5, 0, kStateStep, 238, 0},
        {"no step attack in the moveset", 0, 1u << 6, 1u << 1, 0, 0, kStateStep, 238, 0, 239},
    };
    for (const Case& c : cases) {
        Stepper* f = Place(6, kRoleEnemy, 0, 0);
        moveset.Set(239, c.missing == 239 ? 0 : fighter_test::kScriptedMotionBase + 239);
        f->stepKind = 0;
        f->stepAngle = 0;
        f->StepEnter();
        f->requestedState = kStateStep;
        f->PlayBodyMotion(MotionOf(238));
        f->stepSide = c.side;
        f->slideSpeed = 1.0f;
        f->flagPlus = c.flagPlus;
        f->skills = c.skills;
        f->attributeFlags |= c.attribute;
        f->inputRecord.pressed = c.pressed;
        f->bodyMotion.part[3] = 1;
        f->StepUpdate();
        EXPECT_EQ(f->GetRequestedState(), c.state) << c.what;
        EXPECT_EQ(f->bodyMotion.code, MotionOf(c.motion)) << c.what;
        EXPECT_EQ(f->stepKind, c.kind) << c.what;
        if (c.kind == 2) { EXPECT_EQ(f->slideSpeed, 0.0f) << c.what; }
        if (c.flagPlus) { EXPECT_EQ(f->reactionWord, 0xF030) << c.what; }
    }
}

// Every step but a chained one plays the step's layered motion.
TEST_F(BodyStates, EveryStepButAChainedOnePlaysTheStepLayer) {
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    for (uint32_t kind : {0u, 1u, 3u}) {
        Stepper* f = Place(7, kRoleEnemy, 0, 0);
        f->fightMotion.layerMotion = 0;
        f->stepKind = kind;
        f->StepEnter();
        EXPECT_EQ(f->fightMotion.layerMotion, kind == 1 ? 0 : 1340) << kind;
    }
    SetMovesetResolver(nullptr);
}

// A step attack faces its target as it plays.
TEST_F(BodyStates, AStepAttackFacesItsTarget) {
    Stepper* f = Place(8, kRoleEnemy, 0, 0);
    Place(9, kRoleEnemy, 4, 3);
    f->SetAngle(0);
    f->lockOnSlot = 9;
    f->stepKind = 2;
    f->StepUpdate();
    EXPECT_EQ(f->GetAngle() & 0xFFFF, fighters->GetDirection(8, 9) & 0xFFFF);
}

}  // namespace body_states_test
}  // namespace

namespace {

TEST(BodyGrabTable, AGrabStartsAtPhaseOneOnlyWhereTheKindHasIt) {
    Fighter f;
    EXPECT_EQ(f.HasGrabPhase1(1), 1);
    EXPECT_EQ(f.HasGrabPhase1(3), 1);
    EXPECT_EQ(f.HasGrabPhase1(60), 0);  // the tackle starts at phase 11
    EXPECT_EQ(f.HasGrabPhase1(0), 0);
}

}  // namespace

// The neutral state's situations and locomotion: pick-up candidates, what stops a dash, and the moveset that
// follows the situation in free roam.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/fighter_lines.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace hits_neutral_test {

using hits_test::HitsFighter;

// Runs one whole frame on fresh input. The record is rebuilt, so no button or stick value survives
// from an earlier call, and pressed bits are merged into held: pressing grab with held at 0 gives
// a record with grab in both.
void NeutralFrame(Fighter& f, uint16_t pressed, float stick = 0.0f, uint16_t held = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.pressed = pressed;
    f.inputRecord.held = uint16_t(held | pressed);
    f.inputRecord.stickMagnitude = stick;
    fighter_test::Frame(f);
}

// Restores the mission globals the neutral state reads.
struct MissionScope {
    // Saved when the scope is constructed, so a test must declare its MissionScope before its
    // first write to MissionAttributeStandIn. The destructor puts the value back even when an
    // ASSERT leaves the test early.
    uint32_t attributes = MissionAttributeStandIn;
    ~MissionScope() { MissionAttributeStandIn = attributes; }
};

TEST(HitsNeutral, AWorldObjectWhoseCandidateCodeSaysPickUpIsPickedUpByTheGrabButton) {
    struct Case {
        int32_t code;
        uint32_t protect, attributes;
        bool picked;
    };
    // Codes 2 and 3 allow the pick-up and code 1 does not. The last two rows keep the good code 2
    // and show that protect bit 24 or attribute bit 14 alone is enough to refuse it.
    const Case cases[] = {
        {2, 0, 0, true}, {3, 0, 0, true}, {1, 0, 0, false}, {2, 1u << 24, 0, false}, {2, 0, 1u << 14, false},
    };
    for (const Case& c : cases) {
        CActionManager actions;
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        {
            // The inner scope destroys the fighter before DestroyAll runs, while the action
            // manager and the spawned object still exist.
            HitsFighter f;
            uint32_t id = kEntityNoId;
            reactive_object* o = arms->SpawnObjectByName("WEPIP", 0, 1, 1, &id);
            ASSERT_NE(o, nullptr);
            // The table entry is written by hand into the row of the fighter's own slot, so the
            // code under test comes from the case and not from a search of the world.
            arms->pickupTables[f.slot][0] = ArmsPickupEntry{int32_t(o->GetId()), c.code};
            f.protectFlags = c.protect;
            f.attributeFlags = c.attributes;
            // The frame without buttons must find the candidate by itself; the grab press in the
            // next frame then acts on it. Refused cases go through both frames too, so they also
            // prove that grab does not enter the pick-up state.
            NeutralFrame(f, 0);
            EXPECT_EQ(f.pickUpCandidate == int32_t(o->GetId()), c.picked) << c.code;
            NeutralFrame(f, kCmdBitGrab);
            EXPECT_EQ(f.GetState() == kStatePickUp, c.picked) << c.code;
            if (c.picked) {
                EXPECT_EQ(f.pickUpTarget, int32_t(o->GetId()));
            }
        }
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
    }
}

// The line query is installed as a plain function, which can carry no state, so each case passes
// its answers through these globals.
bool g_class1Blocked = false, g_class4Blocked = false;
// Ignores both end points and answers by collision class alone: classes 1 and 4 give the scripted
// flags, and any other class reports nothing in the way.
bool ScriptedLine(const float*, const float*, uint32_t collisionClass) {
    return collisionClass == 1 ? g_class1Blocked : (collisionClass == 4 ? g_class4Blocked : false);
}

class HitsRunner : public HitsFighter {
public:
    int32_t protagonist = 0;
    int32_t IsProtagonist() const override { return protagonist; }
};

TEST(HitsNeutral, WhatStopsADash) {
    MissionScope mission;
    SetFighterLineQuery(&ScriptedLine);
    struct Case {
        const char* what;
        uint8_t noRun, areaNoRun;
        uint32_t motionStatus;
        int32_t protagonist;
        bool class1, class4;
        uint32_t missionAttributes;
        uint16_t held;
        bool allowed;
    };
    // Most rows change one thing from the free row. For the protagonist, a class 1 line that hits
    // stops the dash, but a class 4 line that hits as well allows it again. The stance button
    // counts with mission bit 31 set, not with bit 30.
    const Case cases[] = {
        {"free", 0, 0, 0, 0, false, false, 0, 0, true},
        {"the human's no-run bit", 1, 0, 0, 0, false, false, 0, 0, false},
        {"an area that forbids running", 0, 1, 0, 0, false, false, 0, 0, false},
        {"a motion that forbids running", 0, 0, 0x40000, 0, false, false, 0, 0, false},
        {"the protagonist facing an obstacle", 0, 0, 0, 1, true, false, 0, 0, false},
        {"the protagonist facing a kind-4 obstacle", 0, 0, 0, 1, true, true, 0, 0, true},
        {"another fighter facing an obstacle", 0, 0, 0, 0, true, false, 0, 0, true},
        {"stance held in free roam", 0, 0, 0, 0, false, false, 1u << 31, kCmdBitStance, false},
        {"stance held outside free roam", 0, 0, 0, 0, false, false, 1u << 30, kCmdBitStance, true},
    };
    for (const Case& c : cases) {
        HitsRunner f;
        f.noRun = c.noRun;
        f.stageAreaNoRun = c.areaNoRun;
        f.fightMotion.motionStatus = c.motionStatus;
        f.protagonist = c.protagonist;
        g_class1Blocked = c.class1;
        g_class4Blocked = c.class4;
        MissionAttributeStandIn = c.missionAttributes;
        f.inputRecord = FighterInputRecord{};
        f.inputRecord.held = c.held;
        // The rule is asked directly, without running a frame, so the fields set above reach it
        // exactly as written.
        EXPECT_EQ(f.IsDashAllowed(), c.allowed) << c.what;
    }
    // The scripted query is removed before whole frames run below, so those two fighters do not
    // depend on the flags left by the last case.
    SetFighterLineQuery(nullptr);
    // A blocked dash leaves a full stick at a walk.
    MissionAttributeStandIn = 1u << 30;
    // Walker and runner get the same full stick and differ in noRun alone, so mode 4 against mode
    // 5 is due to that bit.
    HitsRunner walker;
    walker.noRun = 1;
    NeutralFrame(walker, 0, 1.0f);
    EXPECT_EQ(walker.neutralMode, 4);
    HitsRunner runner;
    NeutralFrame(runner, 0, 1.0f);
    EXPECT_EQ(runner.neutralMode, 5);
}

// A guard started from a walk or a run plays over the whole body: the locomotion's layered motion is gone.
TEST(HitsNeutral, AGuardFromAWalkOrARunDropsTheLayeredMotion) {
    MissionScope mission;
    MissionAttributeStandIn = 0;
    // With this resolver a resolved motion is 1000 plus its code, so the numbers expected below
    // can be read back: layer 1338 is code 338, layer 1335 is code 335 and the guard's body motion
    // 1160 is code 160.
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case { const char* what; float stick; int32_t layer; };
    const Case cases[] = {{"a walk", 0.5f, 1338}, {"a run", 1.0f, 1335}};
    for (const Case& c : cases) {
        HitsFighter f;
        NeutralFrame(f, 0, c.stick);
        // Must hold before the guard is pressed; without a layer in place, the checks for 0 at the
        // end would pass without proving anything.
        ASSERT_EQ(f.fightMotion.layerMotion, c.layer) << c.what;
        NeutralFrame(f, kCmdBitGuard);
        ASSERT_EQ(f.GetState(), 19) << c.what;
        EXPECT_EQ(f.bodyMotion.code, 1160) << c.what;
        // The layer is recorded both in the fighting view and on the fighter itself, and the guard
        // has to clear the two together.
        EXPECT_EQ(f.fightMotion.layerMotion, 0) << c.what;
        EXPECT_EQ(f.layerMotionFull, 0) << c.what;
    }
    SetMovesetResolver(nullptr);
}

// Fighters with the motion system running; motion 5 is marked "+" in its flag byte, motion 6 is only endless;
// motions 3 (marked) and 4 (not) open a step's chain window (part 3) from frame 5 to 30.
class HitsNeutralMotion : public fighter_motion_system::MotionSystemTest {
protected:
    // Each number serves both as an index into the described motions and as the motion id that the
    // tests play, so it has to stay below the eight entries created in DescribeMotions.
    static constexpr int32_t kMarked = 5, kEndless = 6, kPlain = 2, kMarkedStep = 3, kPlainStep = 4;
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        for (int i = 0; i < 8; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        properties.motions[kMarked].attributes[0] = '+';
        // The character '+' is 0x2B, which includes bit 0x20. This motion carries that bit alone,
        // so a check that tested just the shared bit would wrongly trip the fighter here.
        properties.motions[kEndless].attributes[0] = 0x20;
        zelk_test::motion_list_entry window;
        window.start = 5;
        window.end = 30;
        window.kind = 3;
        for (int32_t step : {kMarkedStep, kPlainStep}) properties.motions[step].events = {window};
        properties.motions[kMarkedStep].attributes[0] = '+';
    }
    // The fighter's motion takes what the fighting view plays and is playing it now.
    void PlayNow(int32_t id) {
        // The order matters. The request goes from the fighting view to the motion, then the
        // pending id is cleared and the current id set by hand so the motion counts as playing
        // already, and the read-back comes last so the fighter sees that finished state.
        fighter->fightMotion.Play(id);
        fighter->ForwardMotionRequests();
        fighter->m_motion->pendingId = 0;
        fighter->m_motion->current.id = id;
        fighter->ReadMotionBack();
    }
};

// A full dash on a motion whose data is marked for it trips the fighter in the frame's think step.
TEST_F(HitsNeutralMotion, AFullDashOnAMotionMarkedForItTripsTheFighter) {
    struct Case { int32_t motion; int32_t dash; bool trips; };
    // A trip needs both the mark and a dash counter of 8: the marked motion at 7 does not trip,
    // nor do the unmarked motions at 8.
    const Case cases[] = {{kMarked, 8, true}, {kEndless, 8, false}, {kPlain, 8, false}, {kMarked, 7, false}};
    for (const Case& c : cases) {
        fighter = std::make_unique<HitsFighter>(kRoleEnemy);
        ASSERT_NE(fighter->m_motion, nullptr);
        PlayNow(c.motion);
        // Mode 5 is the run, the mode a full stick gives when nothing blocks the dash.
        fighter->neutralMode = 5;
        fighter->dashCounter = uint8_t(c.dash);
        fighter->inputRecord = FighterInputRecord{};
        fighter->UpdateThink();
        // The think step is run alone, so the test looks at the requested state and not at the
        // current one.
        EXPECT_EQ(fighter->GetRequestedState() == kStateDown, c.trips) << c.motion << " " << c.dash;
        if (c.trips) {
            EXPECT_EQ(fighter->reactionWord, 0xF030);
            EXPECT_EQ(fighter->attackerSlot, kNoSlot);
        }
    }
}

// A step whose motion is marked and has a chain window trips the fighter in the frame's state loop, even when
// a heavy press with skill 6 would have turned the step into a step attack.
TEST_F(HitsNeutralMotion, AStepOnAMotionMarkedForItTripsTheFighterInItsWindow) {
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case { int32_t motion; float frame; bool strikeHeld; bool trips; };
    // The third row is marked but has no chain window, and the fourth has the window but no mark;
    // neither trips. The last row shows that the heavy press does work when no trip comes first.
    const Case cases[] = {{kMarkedStep, 10.0f, false, true},
                          {kMarkedStep, 10.0f, true, true},
                          {kMarked, 10.0f, false, false},
                          {kPlainStep, 10.0f, false, false},
                          {kPlainStep, 10.0f, true, false}};
    for (const Case& c : cases) {
        fighter = std::make_unique<HitsFighter>(kRoleEnemy);
        ASSERT_NE(fighter->m_motion, nullptr);
        if (c.strikeHeld) fighter->skills[0] = 6;
        // Both fields are set to the step, so no state change is waiting when the update starts
        // and any move to the down state comes from the step itself.
        fighter->state = fighter->requestedState = kStateStep;
        fighter->stepKind = 0;
        fighter->bodyMotion.code = c.motion;
        Motion::HumanMotion& m = *fighter->m_motion;
        m.pendingId = 0;
        m.current.id = c.motion;
        m.current.frame = c.frame;
        const Motion::MotionRecord* r = manager->GetPropertyFile()->GetEntry(c.motion);
        // The windows are updated from frame 9 to frame 10, both inside the range 5 to 30, so the
        // chain window is open when the state update runs.
        m.windows.Update(r != nullptr ? &r->events : nullptr, c.frame, c.frame - 1.0f);
        fighter->ReadMotionBack();
        fighter->inputRecord = FighterInputRecord{};
        if (c.strikeHeld) fighter->inputRecord.pressed = 1u << 1;  // heavy attack
        fighter->UpdateStateChange();
        EXPECT_EQ(fighter->GetState() == kStateDown, c.trips) << c.motion << " strike " << c.strikeHeld;
        if (c.trips) {
            EXPECT_EQ(fighter->reactionWord, 0xF030);
        }
        // The step kind becomes 2 for the heavy press on the unmarked step. It stays 0 on the
        // marked one, which shows that the trip is decided before the step attack.
        EXPECT_EQ(fighter->stepKind, c.strikeHeld && !c.trips ? 2u : 0u) << c.motion << " strike " << c.strikeHeld;
    }
    SetMovesetResolver(nullptr);
}

// A fighter with idle movesets 300 + n and a scripted hurt answer.
class HitsRoamer : public HitsFighter {
public:
    int32_t hurt = 0;
    int32_t GetIdleMoveset(int32_t n) const override { return 300 + n; }
    int32_t UseHurtMoveset() override { return hurt; }
};

TEST(HitsNeutral, InFreeRoamTheMovesetFollowsTheSituation) {
    MissionScope mission;
    // In the wanted values, a moveset of -1 and a motion of 0 mean unchanged, and the test then
    // compares with what the fighter had before the update.
    struct Case {
        uint32_t missionAttributes;
        int32_t hurt;
        uint8_t locked;
        int32_t wantMoveset, wantMotion, wantMode;
    };
    // The third row sets bits 31 and 30 together: bit 30 cancels the free roam behaviour that bit
    // 31 gives alone.
    const Case cases[] = {
        {1u << 31, 0, 0, 300, 2775, 9},   // free roam: the adventure moveset
        {1u << 31, 1, 0, 301, 2777, 9},   // hurt: the held-reaction moveset
        {3u << 30, 0, 0, -1, 0, 1},       // a mission battle keeps its moveset
        {1u << 31, 0, 1, -1, 0, 1},       // the game's moveset lock
        {0, 0, 0, -1, 0, 1},              // neither free roam nor a chase
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.missionAttributes;
        HitsRoamer f;
        f.hurt = c.hurt;
        f.movesetLocked = c.locked;
        // Starting from mode 1 makes both outcomes visible: 9 when the moveset was switched, still
        // 1 when the update left the fighter alone.
        f.neutralMode = 1;
        f.neutralEntryMode = 7;
        f.inputRecord = FighterInputRecord{};
        const int32_t before = f.fightMotion.motionId;
        const int32_t movesetBefore = f.moveset;
        f.UpdateMotionState();
        EXPECT_EQ(f.moveset, c.wantMoveset >= 0 ? c.wantMoveset : movesetBefore) << c.missionAttributes << " hurt " << c.hurt;
        EXPECT_EQ(f.fightMotion.motionId, c.wantMotion != 0 ? c.wantMotion : before);
        EXPECT_EQ(f.neutralMode, c.wantMode);
    }
}

TEST(HitsNeutral, TheRunsOfAnAiFighterFollowItsDirectionalButtons) {
    MissionScope mission;
    MissionAttributeStandIn = 1u << 30;
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case {
        int32_t protagonist;
        uint16_t held;
        // Less the resolver's 1000, the plain run is code 184, and held bits 8, 10 and 11 select
        // codes 79, 80 and 81. The last row holds bit 8 on the protagonist, who keeps the plain
        // run.
        int32_t motion;
    } const cases[] = {
        {0, 0, 1184}, {0, 1u << 8, 1079}, {0, 1u << 10, 1080}, {0, 1u << 11, 1081}, {1, 1u << 8, 1184},
    };
    for (const Case& c : cases) {
        HitsRunner f;
        f.protagonist = c.protagonist;
        NeutralFrame(f, 0, 1.0f, c.held);
        // Confirms that the fighter is really running, so the motion compared next is a run's and
        // not that of a walk or a stand.
        ASSERT_EQ(f.neutralMode, 5) << c.held;
        EXPECT_EQ(f.fightMotion.motionId, c.motion) << c.protagonist << " " << c.held;
    }
    SetMovesetResolver(nullptr);
}

}  // namespace hits_neutral_test
}  // namespace

// The neutral state's situations and locomotion: pick-up candidates, what stops a dash, and the moveset that
// follows the situation in free roam.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/fighter_lines.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace hits_neutral_test {

using hits_test::HitsFighter;

void NeutralFrame(Fighter& f, uint16_t pressed, float stick = 0.0f, uint16_t held = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.pressed = pressed;
    f.inputRecord.held = uint16_t(held | pressed);
    f.inputRecord.stickMagnitude = stick;
    fighter_test::Frame(f);
}

// Restores the mission globals the neutral state reads.
struct MissionScope {
    uint32_t attributes = MissionAttributeStandIn;
    ~MissionScope() { MissionAttributeStandIn = attributes; }
};

TEST(HitsNeutral, AWorldObjectWhoseCandidateCodeSaysPickUpIsPickedUpByTheGrabButton) {
    struct Case {
        int32_t code;
        uint32_t protect, attributes;
        bool picked;
    };
    const Case cases[] = {
        {2, 0, 0, true}, {3, 0, 0, true}, {1, 0, 0, false}, {2, 1u << 24, 0, false}, {2, 0, 1u << 14, false},
    };
    for (const Case& c : cases) {
        CActionManager actions;
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        {
            HitsFighter f;
            uint32_t id = kEntityNoId;
            reactive_object* o = arms->SpawnObjectByName("WEPIP", 0, 1, 1, &id);
            ASSERT_NE(o, nullptr);
            arms->pickupTables[f.slot][0] = ArmsPickupEntry{int32_t(o->GetId()), c.code};
            f.protectFlags = c.protect;
            f.attributeFlags = c.attributes;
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

bool g_class1Blocked = false, g_class4Blocked = false;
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
        EXPECT_EQ(f.IsDashAllowed(), c.allowed) << c.what;
    }
    SetFighterLineQuery(nullptr);
    // A blocked dash leaves a full stick at a walk.
    MissionAttributeStandIn = 1u << 30;
    HitsRunner walker;
    walker.noRun = 1;
    NeutralFrame(walker, 0, 1.0f);
    EXPECT_EQ(walker.neutralMode, 4);
    HitsRunner runner;
    NeutralFrame(runner, 0, 1.0f);
    EXPECT_EQ(runner.neutralMode, 5);
}

// A fighter whose dash motion may carry the trip marker.
class HitsTripper : public HitsFighter {
public:
    int32_t plus = 0;
    int32_t IsMotionFlagPlus() const override { return plus; }
};

TEST(HitsNeutral, AFullDashOnAMotionMarkedForItTripsTheFighter) {
    struct Case { int32_t plus; int32_t dash; bool trips; };
    const Case cases[] = {{1, 8, true}, {0, 8, false}, {1, 7, false}};
    for (const Case& c : cases) {
        HitsTripper f;
        f.plus = c.plus;
        f.neutralMode = 5;
        f.dashCounter = uint8_t(c.dash);
        f.inputRecord = FighterInputRecord{};
        f.NeutralThink();
        EXPECT_EQ(f.GetRequestedState() == kStateDown, c.trips) << c.plus << " " << c.dash;
        if (c.trips) {
            EXPECT_EQ(f.reactionWord, 0xF030);
            EXPECT_EQ(f.attackerSlot, kNoSlot);
        }
    }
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
    struct Case {
        uint32_t missionAttributes;
        int32_t hurt;
        uint8_t locked;
        int32_t wantMoveset, wantMotion, wantMode;
    };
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
        int32_t motion;
    } const cases[] = {
        {0, 0, 1184}, {0, 1u << 8, 1079}, {0, 1u << 10, 1080}, {0, 1u << 11, 1081}, {1, 1u << 8, 1184},
    };
    for (const Case& c : cases) {
        HitsRunner f;
        f.protagonist = c.protagonist;
        NeutralFrame(f, 0, 1.0f, c.held);
        ASSERT_EQ(f.neutralMode, 5) << c.held;
        EXPECT_EQ(f.fightMotion.motionId, c.motion) << c.protagonist << " " << c.held;
    }
    SetMovesetResolver(nullptr);
}

}  // namespace hits_neutral_test
}  // namespace

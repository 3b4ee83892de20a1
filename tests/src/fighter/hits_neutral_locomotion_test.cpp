// The neutral state's locomotion rules: when the dash button counts, what goes straight back to a dash, how a
// walk stops in free roam, who turns by the stick, and whom an enemy faces in the arena's tournaments.
#include <gtest/gtest.h>

#include <memory>

#include "src/colosseum/arena_state.h"
#include "src/fighter/fighter_input.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_module.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/arena_state_scope.h"

namespace {
namespace hits_neutral_locomotion_test {

using hits_test::HitsFighter;

struct MissionScope {
    uint32_t attributes = MissionAttributeStandIn;
    ~MissionScope() { MissionAttributeStandIn = attributes; }
};

constexpr uint32_t kMissionBattle = 1u << 30;
constexpr uint32_t kFreeRoam = 1u << 31;

// One locomotion update from a settled neutral state.
void Step(Fighter& f, float stick, uint16_t held = 0, int32_t stickAngle = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.held = held;
    f.inputRecord.stickMagnitude = stick;
    f.inputRecord.stickAngle = uint16_t(stickAngle);
    f.UpdateMotionState();
}

TEST(HitsNeutralLocomotion, TheDashButtonCountsOutsideMissionBattlesOnly) {
    MissionScope mission;
    struct Case { uint32_t attributes; uint16_t held; int32_t hold; };
    const Case cases[] = {
        {0, kCmdBitGuard, 5},               // a street fight: the held dash button holds the dash
        {kMissionBattle, kCmdBitGuard, 0},  // a mission battle: never
        {0, 0, 0},                          // no button
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        HitsFighter f;
        f.neutralMode = 0;
        f.neutralEntryMode = 7;
        Step(f, 1.0f, c.held);
        EXPECT_EQ(f.dashHoldCounter, c.hold) << std::hex << c.attributes << " " << c.held;
    }
}

// A neutral frame with the stick pushed all the way and the given buttons. The fighter may not guard, so the
// dash button (the guard button) starts no guard.
void DashFrame(Fighter& f, uint16_t held, uint16_t pressed = 0) {
    f.protectFlags |= 1u << 25;
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.held = uint16_t(held | pressed);
    f.inputRecord.pressed = pressed;
    f.inputRecord.stickMagnitude = 1.0f;
    fighter_test::Frame(f);
}

// Who holds a dash (the dash-hold counter) on a full stick: the dash button only counts once the game has opened
// dashing; a chase dashes by itself unless its dash value leaves it to the button; the human's auto-run
// dashes without a hold whatever is pressed.
TEST(HitsNeutralLocomotion, TheDashButtonFollowsTheGamesDashFlagTheChaseAndTheAutoRun) {
    MissionScope mission;
    struct Case {
        const char* what;
        uint32_t attributes;
        bool chasing;
        uint8_t dashUnlocked, autoRun;
        uint16_t chaseValue, held;
        int32_t hold;
    };
    const Case cases[] = {
        {"the button, dashing opened", 0, false, 1, 0, 0, kCmdBitGuard, 5},
        {"the button before the game opens dashing", 0, false, 0, 0, 0, kCmdBitGuard, 0},
        {"a chase, no button", 0, true, 0, 0, 0, 0, 5},
        {"a chase leaving it to the button, none", 0, true, 0, 0, 0xFFF, 0, 0},
        {"a chase leaving it to the button, held", 0, true, 0, 0, 0xFFF, kCmdBitGuard, 5},
        {"the auto-run with the button held", 0, false, 1, 1, 0, kCmdBitGuard, 0},
        {"a chase in a mission battle", kMissionBattle, true, 1, 0, 0, kCmdBitGuard, 0},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        HitsFighter f;
        if (c.chasing) f.chaseFlags |= 1u << 31;
        f.dashUnlocked = c.dashUnlocked;
        f.autoRun = c.autoRun;
        f.chaseDashValue = c.chaseValue;
        f.neutralMode = 0;  // just back in neutral, settled
        f.neutralEntryMode = 7;
        DashFrame(f, c.held);
        ASSERT_EQ(f.GetState(), kStateNeutral) << c.what;
        EXPECT_EQ(f.dashHoldCounter, c.hold) << c.what;
    }
}

// An enemy the AI drives (input mode 1).
class AiEnemy : public HitsFighter {
public:
    AiEnemy() { inputMode = 1; }
    int32_t IsEnemy() const override { return 1; }
};

// Who the motion module moves on a full stick a quarter turn to the left: in free roam it walks at the
// stick's speed, blending half way each frame; an AI enemy chasing outside free roam runs at four times the
// stick toward the stick's heading, at once and with the full turn, and does not turn by the stick itself;
// the player chasing turns by the stick and leaves the module alone.
TEST(HitsNeutralLocomotion, TheMotionModuleRunsAChasingAiEnemyAtFourTimesTheStick) {
    MissionScope mission;
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case {
        const char* what;
        uint32_t attributes;
        bool ai, chasing;
        bool moved;              // the module has a move command
        float speed, rate;
        int32_t turnThreshold, targetHeading;
        int16_t fighterHeading;  // what the stick turned the fighter itself by
    };
    const Case cases[] = {
        {"free roam", kFreeRoam, false, false, true, 2.0f, 0.5f, 512, 0, 0},
        {"an AI enemy chasing", 0, true, true, true, 4.0f, 1.0f, 0x8000, 0xF000, 0},
        {"a fighter chasing", 0, false, true, false, 0, 0, 0, 0, -(4096 >> 1)},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        std::unique_ptr<HitsFighter> f = c.ai ? std::make_unique<AiEnemy>() : std::make_unique<HitsFighter>();
        auto* module = new MotionModule();
        uint8_t key[32];
        AttachEntityModule(f.get(), key, kMotionModuleName, module);
        ASSERT_EQ(f->GetMotionModule(), module);
        if (c.chasing) f->chaseFlags |= 1u << 31;
        f->movesetLocked = 1;
        f->m_angle = 0;
        f->inputRecord = FighterInputRecord{};
        f->inputRecord.stickMagnitude = 1.0f;
        f->inputRecord.stickAngle = 4096;
        f->inputRecord.stickHeading = 0xF000;
        fighter_test::Frame(*f);
        ASSERT_EQ(f->GetState(), kStateNeutral) << c.what;
        EXPECT_EQ(module->IsBusy(), c.moved) << c.what;
        if (c.moved) {
            EXPECT_FLOAT_EQ(module->Move().speed, c.speed) << c.what;
            EXPECT_FLOAT_EQ(module->Move().rate, c.rate) << c.what;
            EXPECT_EQ(module->Move().turnThreshold, c.turnThreshold) << c.what;
            if (c.chasing) {
                EXPECT_EQ(module->Move().targetHeading, c.targetHeading) << c.what;
            }
        }
        if (!c.attributes) {
            EXPECT_EQ(int16_t(uint16_t(f->GetAngle())), c.fighterHeading) << c.what;
        }
        f->RemoveModuleByName(kMotionModuleName);
        delete module;
    }
    SetMovesetResolver(nullptr);
}

TEST(HitsNeutralLocomotion, AKeptUpDashOrBit4GoesStraightBackToTheDash) {
    MissionScope mission;
    MissionAttributeStandIn = 0;
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case { const char* what; int32_t entry; uint32_t flags; int32_t mode; };
    const Case cases[] = {
        {"a dash kept up through the entry", 3, 0, 7},
        {"bit 4", 7, 1u << 4, 7},
        {"a plain dash start", 7, 0, 5},
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.neutralMode = 0;
        f.neutralEntryMode = c.entry;
        f.stateFlags |= c.flags;
        Step(f, 1.0f, kCmdBitGuard);
        EXPECT_EQ(f.neutralMode, c.mode) << c.what;
        if (c.mode == 7) {
            EXPECT_EQ(f.fightMotion.motionId, 1062) << c.what;
        }
        EXPECT_EQ(f.stateFlags & (1u << 4), 0u) << "bit 4 lasts one update";
    }
    SetMovesetResolver(nullptr);
}

TEST(HitsNeutralLocomotion, AWalkStopsAfterADashInFreeRoamOnlyWhileTheMotionMovesOn) {
    MissionScope mission;
    struct Case { uint32_t attributes; float speed; uint8_t dash; int32_t mode; };
    const Case cases[] = {
        {kFreeRoam, 1.0f, 6, 6},         // free roam, still moving forward after a dash: the run stop
        {kFreeRoam, -0.5f, 6, 1},        // free roam, the motion runs backwards: idle at once
        {kFreeRoam, 1.0f, 5, 1},         // free roam wants more than four dash frames
        {0, -0.5f, 6, 6},                // elsewhere the dash counter alone decides
        {0, 1.0f, 4, 1},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        HitsFighter f;
        f.neutralMode = 4;
        f.neutralEntryMode = 7;
        f.dashCounter = c.dash;  // one is taken off by the idle stick
        f.fightMotion.speed = c.speed;
        Step(f, 0.0f);
        EXPECT_EQ(f.neutralMode, c.mode) << std::hex << c.attributes << std::dec << " " << c.speed << " " << int(c.dash);
    }
}

TEST(HitsNeutralLocomotion, WithoutAMotionModuleTheStickTurnsTheFighterItself) {
    MissionScope mission;
    struct Case { uint32_t attributes; int32_t heading; };
    const Case cases[] = {{0, -1024}, {kFreeRoam, -1024}};
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        HitsFighter f;
        f.neutralMode = 4;
        f.neutralEntryMode = 7;
        f.m_angle = 0;
        Step(f, 0.5f, 0, 4096);
        EXPECT_EQ(int16_t(uint16_t(f.GetAngle())), c.heading) << std::hex << c.attributes;
    }
}

TEST(HitsNeutralLocomotion, InTheArenasTournamentsAnEnemyKeepsItsOpponent) {
    zelk_test::ArenaStateScope arena;
    struct Case { int32_t active, kind; int32_t target; };
    const Case cases[] = {
        {1, 13, 2}, {1, 28, 2},  // a tournament fight: the opponent it has
        {1, 12, 0}, {0, 13, 0},  // elsewhere the one ahead
    };
    for (const Case& c : cases) {
        ArenaModeActive = c.active;
        ArenaTournamentKind = c.kind;
        zelk_test::TestFighterSlots slots;
        HitsFighter player{kRolePlayer}, enemy{kRoleEnemy}, ally{kRoleEnemy};
        slots.Place(0, &player, kRolePlayer);
        slots.Place(1, &enemy, kRoleEnemy);
        slots.Place(2, &ally, 3);
        player.m_position.z = 2.0f;  // ahead of the enemy
        ally.m_position.z = -3.0f;   // behind it
        enemy.m_angle = 0;
        enemy.lockOnSlot = 2;
        EXPECT_EQ(enemy.ChooseTarget(), c.target) << c.active << " " << c.kind;
    }
}

}  // namespace hits_neutral_locomotion_test
}  // namespace

namespace {
namespace hits_neutral_run_stop_test {

using hits_test::HitsFighter;

// Coming to rest (entry mode 6, or 5 once its motion ended untouched) plays the run's stop with the run's
// layer and settles with entry mode 1.
TEST(HitsNeutralLocomotion, ComingToRestPlaysTheRunStopWithItsLayerAndSettlesInEntryModeOne) {
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case { uint32_t entry; bool motionDone; };
    const Case cases[] = {{6, false}, {5, true}};
    for (const Case& c : cases) {
        HitsFighter f;
        f.neutralEntryMode = c.entry;
        f.fightMotion.Play(1341);
        f.fightMotion.finished = c.motionDone ? 1 : 0;
        f.inputRecord = FighterInputRecord{};
        f.UpdateMotionState();
        EXPECT_EQ(f.fightMotion.motionId, 1115) << c.entry;
        EXPECT_EQ(f.fightMotion.layerMotion, 1335) << c.entry;
        EXPECT_EQ(f.neutralEntryMode, 1u) << c.entry;
    }
    // Back from a heat action the entry itself plays the stop with its layer.
    HitsFighter after;
    after.previousState = kStateHeatAction;
    after.neutralEntryMode = 6;
    after.fightMotion.Play(1341);
    after.NeutralEnter();
    EXPECT_EQ(after.fightMotion.motionId, 1115);
    EXPECT_EQ(after.fightMotion.layerMotion, 1335);
    SetMovesetResolver(nullptr);
}

}  // namespace hits_neutral_run_stop_test
}  // namespace

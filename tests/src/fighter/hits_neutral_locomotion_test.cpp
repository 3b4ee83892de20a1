// The neutral state's locomotion rules: when the dash button counts, what goes straight back to a dash, how a
// walk stops in free roam, who turns by the stick, and whom an enemy faces in the arena's tournaments.
#include <gtest/gtest.h>

#include "src/colosseum/arena_state.h"
#include "src/fighter/fighter_input.h"
#include "src/mission/mission_flags.h"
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

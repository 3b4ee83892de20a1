// Every battle of a session brings in its disposition's first group, once: the first battle (whose player
// placement's empty restore still makes group 0) as well as the ones after it, staged or fenced in the field.
#include <gtest/gtest.h>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/enemy_dispose_fixture.h"

namespace {
namespace battle_groups {

class BattleGroups : public BattleMissionGame {
protected:
    void SetUp() override {
        BattleMissionGame::SetUp();
        fighters = dynamic_cast<CActionFighterManager*>(CreateAction(kFighterManagerActionId, GetActionById(0)));
        placements = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, GetActionById(0)));
        ASSERT_NE(fighters, nullptr);
        ASSERT_NE(placements, nullptr);
        // The running mission is a battle: the player's placement goes through the placement manager.
        active = Manager().m_mainMission;
        attributes = active->m_desc.attributes;
        worldReady = g_worldReady;
        active->m_desc.attributes = MISSION_ATTR_BATTLE;
        active->m_stateFlags = 0;
        UseFight({});
    }
    void TearDown() override {
        if (active != nullptr) active->m_desc.attributes = attributes;
        g_worldReady = worldReady;
        BattleMissionGame::TearDown();
    }
    // The fight's disposition: the player and one enemy of group 0 (the group-1 member comes later, if at all).
    void AdoptDisposition() {
        zelk_test::DisposeFileSpec spec;
        spec.records.resize(3);
        spec.records[1].bytes92[2] = kRoleEnemy;
        spec.records[2].bytes92[2] = kRoleEnemy;
        spec.records[2].wave = 1;
        placements->AdoptFile(zelk_test::load_enemy_dispose(spec));
    }
    // One battle's staging as far as its fighters go: the battle area (phase 11 when the fight is fenced in
    // the field), the player's placement (phase 7) and the uncovering (phase 16). The fighters it asked the
    // fighter manager for.
    int32_t StageBattle(bool fenced) {
        AdoptDisposition();
        const uint32_t before = fighters->pendingMask;
        if (fenced) mission->RunPhase(11);
        Manager().m_param->m_changes = kChangeRebuild;  // the player is built anew
        mission->m_command->PlacePlayerForMission(nullptr, 0);
        Uncover();
        return __builtin_popcount(fighters->pendingMask & ~before);
    }
    // The uncovering, once the world the player's placement rebuilt is up again.
    void Uncover() {
        g_worldReady = 1;
        mission->RunPhase(16);
    }
    // The fight's end: its placements leave with it.
    void EndBattle() { mission->m_command->ResetPlacements(); }

    CActionFighterManager* fighters = nullptr;
    CActionDisposeManager* placements = nullptr;
    CMission* active = nullptr;
    uint32_t attributes = 0;
    uint8_t worldReady = 0;
};

TEST_F(BattleGroups, EveryBattleOfASessionBringsInItsFirstGroupOnce) {
    struct Case {
        const char* what;
        bool fenced;
    };
    // A story battle, then a street encounter fenced in the field, then a staged battle again: no return to
    // the title between them.
    for (const Case& c : {Case{"the session's first battle", false}, Case{"a street encounter after it", true},
                          Case{"a staged battle after both", false}, Case{"a fenced one again", true}}) {
        mission->m_retrying = 0;
        EXPECT_EQ(StageBattle(c.fenced), 2) << c.what << ": the player and the one enemy of group 0";
        ASSERT_GT(placements->GetSlotCount(), 2u) << c.what;
        EXPECT_GE(placements->GetFighterSlots()[1], 0) << c.what;
        EXPECT_EQ(placements->GetFighterSlots()[2], -1) << c.what << ": the later group waits";
        EXPECT_EQ(placements->GetGroupState(0).spawned, 1u) << c.what;
        EXPECT_EQ(placements->GetGroupState(1).spawned, 0u) << c.what;
        EndBattle();
    }
}

TEST_F(BattleGroups, TheUncoveringWaitsUntilTheWorldIsUp) {
    mission->m_retrying = 0;
    AdoptDisposition();
    Manager().m_param->m_changes = kChangeRebuild;
    mission->m_command->PlacePlayerForMission(nullptr, 0);
    g_worldReady = 0;
    MissionGlobals().battleWordB = 0;
    mission->m_requestedPhase = -1;
    for (int32_t frame = 0; frame < 3; ++frame) mission->RunPhase(16);
    EXPECT_EQ(mission->m_requestedPhase, -1) << "still waiting";
    EXPECT_EQ(MissionGlobals().battleWordB, 0) << "nothing uncovered yet";
    Uncover();
    EXPECT_EQ(mission->m_requestedPhase, 13) << "a staged fight goes on to its camera";
}

// A fight that opens with a heat action is uncovered only once that heat action has played out: while it
// waits to start or plays, phase 16 holds; a fight without that opening does not wait for heat actions.
TEST_F(BattleGroups, TheUncoveringWaitsForTheOpeningHeatActionToPlayOut) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    mission->m_retrying = 0;
    AdoptDisposition();
    Manager().m_param->m_changes = kChangeRebuild;
    mission->m_command->PlacePlayerForMission(nullptr, 0);
    g_worldReady = 1;
    struct Case {
        int32_t battleOpening;
        bool heatActionPending;
        bool uncovers;
    };
    const Case cases[] = {{1, true, false}, {1, false, true}, {-1, true, true}, {0, true, true}};
    for (const Case& c : cases) {
        mission->m_battleOpening = c.battleOpening;
        hact->m_flags = c.heatActionPending ? kHActFlagStartAwaited : 0u;
        MissionGlobals().battleWordB = 0;
        mission->m_requestedPhase = -1;
        mission->RunPhase(16);
        EXPECT_EQ(mission->m_requestedPhase != -1, c.uncovers) << c.battleOpening << " " << c.heatActionPending;
        EXPECT_EQ(MissionGlobals().battleWordB != 0, c.uncovers) << c.battleOpening << " " << c.heatActionPending;
    }
    hact->m_flags = 0;
}

TEST_F(BattleGroups, ARetryPlacesNoGroupOfItsOwn) {
    // The first attempt brought its enemy in; on the retry his fighter comes back with the player's
    // placement (the fight's snapshot), so the staging places no second one.
    mission->m_retrying = 0;
    ASSERT_EQ(StageBattle(false), 2);
    mission->m_retrying = 1;
    const uint32_t before = fighters->pendingMask;
    mission->RunPhase(11);
    Uncover();
    EXPECT_EQ(fighters->pendingMask, before);
}

TEST_F(BattleGroups, AGroupTheStoryAskedForIsNotPlacedAgain) {
    mission->m_retrying = 0;
    ASSERT_EQ(StageBattle(false), 2);  // the session's first battle
    EndBattle();
    AdoptDisposition();
    Manager().m_param->m_changes = kChangeRebuild;
    mission->m_command->PlacePlayerForMission(nullptr, 0);
    // The story's generate request answered between the player's placement and the uncovering.
    uint32_t before = fighters->pendingMask;
    placements->GenerateGroup(0, false);
    ASSERT_EQ(__builtin_popcount(fighters->pendingMask & ~before), 1);
    before = fighters->pendingMask;
    Uncover();
    EXPECT_EQ(fighters->pendingMask, before);
}

}  // namespace battle_groups
}  // namespace

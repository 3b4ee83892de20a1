// What a battle mission asks of the passers-by as its fight is staged, shown and left: a fight in the field
// clears the crowd of an earlier fight, the story's special wall is formed as the fight is uncovered, the
// crowd puts up its umbrellas when a fight ends, and the walkers around a fight in the field fade away.
#include <gtest/gtest.h>

#include <vector>

#include "src/action/action_ultimate.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/game_records.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/mission/mission_fixture.h"

namespace {
namespace mission_battle_wanderers_test {

int32_t g_umbrellasOffered = 0;

class BattleWanderers : public BattleMissionGame {
protected:
    void SetUp() override {
        BattleMissionGame::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        g_umbrellasOffered = 0;
        Human::UmbrellaModelForKind = [](int32_t) -> const char* {
            ++g_umbrellasOffered;
            return nullptr;
        };
    }
    void TearDown() override {
        Human::UmbrellaModelForKind = nullptr;
        for (Wanderer* w : made)
            if (auto* t = dynamic_cast<WandererTranslator*>(w->GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        BattleMissionGame::TearDown();
    }
    Wanderer* In(int32_t list) {
        Wanderer* w = wanderers->CreateWanderer(EntityVec4{float(made.size()), 0, 0, 0}, kWandererDefaultModel, -1, 0,
                                                0xFFFF, 0);
        EXPECT_NE(w, nullptr);
        w->SetIdFromValue(0x00003000u + uint32_t(made.size()));
        wanderers->AddWanderer(w);
        wanderers->MoveWanderer(w, list);
        made.push_back(w);
        return w;
    }
    static uint16_t RootKind(Human* h) {
        AIChip* root = GetRootAIChip(h);
        return root != nullptr ? root->m_kind : 0xFFFF;
    }
    CActionWandererManager* wanderers = nullptr;
    std::vector<Wanderer*> made;
};

// Phase 8 runs for a fight in the field that is not a retry (or whose encounter placed the player): the
// crowd still standing from an earlier fight is sent back to the spares.
TEST_F(BattleWanderers, AFightInTheFieldStartsWithoutTheCrowdOfAnEarlierFight) {
    UseFight({});
    struct Case {
        int32_t inField, retrying, encounterKind;
        bool cleared;
    };
    const Case kCases[] = {{1, 0, 0, true}, {1, 1, 1, true}, {1, 1, 0, false}, {0, 0, 0, false}};
    for (const Case& c : kCases) {
        In(eWandererBystanders);
        In(eWandererBystanders);
        const uint64_t spares = wanderers->ListCount(eWandererSpares);
        mission->m_inFieldFight = c.inField;
        mission->m_retrying = c.retrying;
        mission->m_encounterKind = c.encounterKind;
        mission->RunPhase(8);
        EXPECT_EQ(wanderers->ListCount(eWandererBystanders) == 0, c.cleared) << c.inField << c.retrying << c.encounterKind;
        EXPECT_EQ(wanderers->ListCount(eWandererSpares), spares + (c.cleared ? 2u : 0u));
        wanderers->HideCrowd();
    }
    mission->m_retrying = 0;
}

// A fight set up on the spot under a named pre-battle camera brings every passer-by back into view (the
// encounter's preload hid them for its camera); the random camera or none leaves them as they are.
TEST_F(BattleWanderers, ASetUpUnderANamedPreBattleCameraShowsEveryWanderer) {
    const std::vector<Wanderer*> live = {In(eWandererPlaced), In(eWandererWalkers), In(eWandererBystanders)};
    struct Case {
        int32_t onTheSpot;
        const char* camera;
        bool shown;
    };
    const Case kCases[] = {{1, "a_pre_battle", true}, {1, "rnd", false}, {1, nullptr, false}, {0, "a_pre_battle", false}};
    mission->m_retrying = 1;  // the set-up runs at once
    for (const Case& c : kCases) {
        CScenarioManager::Scenario fight;
        fight.ints = {{35, c.onTheSpot}};
        if (c.camera != nullptr) fight.texts = {{4, c.camera}};
        UseFight(fight);
        wanderers->SetAllActive(0);
        mission->m_requestedPhase = -1;
        mission->RunPhase(2);
        ASSERT_EQ(mission->m_requestedPhase, 3);
        for (Wanderer* w : live)
            EXPECT_EQ((w->GetFlags() & kEntityFlagHidden) == 0, c.shown) << c.onTheSpot << (c.camera ? c.camera : "-");
    }
    mission->m_retrying = 0;
}

// The fight shown (phase 16) arms the placed passers-by of the story's special wall, only in that story
// battle (named flag 5, chapter record kind 0 and value 1).
TEST_F(BattleWanderers, TheUncoveredFightFormsTheSpecialWallOnlyInItsStoryBattle) {
    UseFight({});
    Wanderer* placed = In(eWandererPlaced);
    const uint8_t worldReady = g_worldReady;
    g_worldReady = 1;
    const bool hadSnapshot = HasSettingsSnapshot();
    CreateSettingsSnapshot();  // the chapter record lives in the hand-over records
    UltimateHandOver taken{};
    for (const bool story : {false, true}) {
        TakeUltimateHandOver(&taken);
        PutUltimateHandOver(0, 1);
        CScenarioState::SetNamedFlag(OnlookerWorld::kSPWallerNamedFlag, story ? 1 : 0);
        mission->m_requestedPhase = -1;
        mission->RunPhase(16);
        ASSERT_NE(mission->m_requestedPhase, -1) << story;
        EXPECT_EQ(RootKind(placed) == kAIChipKindSPWaller, story) << story;
    }
    TakeUltimateHandOver(&taken);
    CScenarioState::SetNamedFlag(OnlookerWorld::kSPWallerNamedFlag, 0);
    if (!hadSnapshot) DestroySettingsSnapshot();
    g_worldReady = worldReady;
}

// Every fight's end offers the crowd members who want one an umbrella; the end of a fight in the field also
// fades out the walkers around it (and leaves the placed passers-by alone).
TEST_F(BattleWanderers, TheEndOfAFightGivesTheCrowdItsUmbrellasAndFadesTheFieldsWalkersOut) {
    UseFight({});
    Wanderer* wet = In(eWandererBystanders);
    wet->m_statusWord |= kWalkerWantsUmbrella;
    In(eWandererBystanders);  // wants none
    for (const int32_t inField : {0, 1}) {
        Wanderer* walker = In(eWandererWalkers);
        Wanderer* placed = In(eWandererPlaced);
        g_umbrellasOffered = 0;
        mission->m_inFieldFight = inField;
        mission->Shutdown();
        EXPECT_EQ(g_umbrellasOffered, 1) << inField;
        EXPECT_EQ(RootKind(walker) == kAIChipKindFadeOut, inField == 1) << inField;
        EXPECT_EQ((walker->m_statusWord & kWalkerFadingOut) != 0, inField == 1) << inField;
        EXPECT_NE(RootKind(placed), kAIChipKindFadeOut) << inField;
    }
}

}  // namespace mission_battle_wanderers_test
}  // namespace

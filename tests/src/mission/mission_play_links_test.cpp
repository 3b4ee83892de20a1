// What the battle mission tells other parts of the game as its fight comes up, is won and ends: the cloth
// warm-up, the talk entries of people gone during a fight, the street traffic and the survival run.
#include <gtest/gtest.h>

#include "src/action/action_survival_battle_manager.h"
#include "src/action/action_visible_manager.h"
#include "src/cloth_action.h"
#include "src/cloth_human.h"
#include "src/mission/mission_battle.h"
#include "src/msg/ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/stage_parts/stage_parts_car.h"
#include "tests/src/mission/mission_fixture.h"

namespace {
namespace play_links {

class BattleLinks : public BattleMissionGame {
protected:
    void TearDown() override {
        g_StreetTraffic.battleFlag = 0;
        g_StreetTraffic.streetBattleLatch = 0;
        BattleMissionGame::TearDown();
    }
    // Runs the hand-over once its waits hold (the start caption has been shown).
    void HandOver() {
        mission->m_openingHeatMode = 0;
        MissionGlobals().battleWordE = 1;
        mission->m_requestedPhase = -1;
        mission->RunPhase(17);
        ASSERT_EQ(mission->m_requestedPhase, 0) << "the fight was handed over";
    }
};

TEST_F(BattleLinks, TheActionsPhaseWarmsTheClothUp) {
    ASSERT_NE(CreateAction(kClothActionId, nullptr), nullptr);
    CClothHuman set;
    set.m_warmup = 0;
    ASSERT_NE(RunActionsAndCameraPhase(), nullptr);
    ASSERT_EQ(mission->m_requestedPhase, 19) << "the phase ran";
    EXPECT_EQ(set.m_warmup, 1);
}

// A fight retried in the field keeps its talk data; the talk entries whose people are no longer in the
// world are closed and wait for the talk pass again. A fresh fight leaves the lists to its stage.
TEST_F(BattleLinks, ARetriedFightClosesTheTalkEntriesOfPeopleNoLongerInTheWorld) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    CScenarioManager::Scenario field;
    field.ints = {{28, 1}};  // the retry does not restart the talk data
    UseFight(field);
    for (const int32_t retrying : {0, 1}) {
        talk->areaActive = 1;  // the fresh fight's resume keeps the area
        delete talk->talkDb;
        talk->talkDb = new WandererTalkDb(1);
        WandererTalkEntry* gone = &talk->talkDb->entries[0];  // no person of its id exists
        talk->talkDb->Move(gone, 2);
        talk->talkDb->Move(gone, 12);
        mission->m_retrying = retrying;
        mission->RunPhase(4);
        EXPECT_EQ(gone->List(0), retrying != 0 ? 4u : 2u) << retrying;
        EXPECT_EQ(gone->List(1), retrying != 0 ? 8u : 12u) << retrying;
    }
}

TEST_F(BattleLinks, TheFightsStartTellsTheStreetTrafficAFightIsOnAndItsEndClosesTheStreetBattle) {
    UseFight({});
    HandOver();
    EXPECT_EQ(g_StreetTraffic.battleFlag, 0) << "a stage without traffic";
    {
        CStagePartsCar cars;
        g_StreetTraffic.carPart = &cars;
        HandOver();
        EXPECT_EQ(g_StreetTraffic.battleFlag, 1);
        // The part's draw nodes and geometry go with its entity's teardown, which a part on the stack skips.
        cars.DestroyRenderers();
        cars.DestroyGeometries();
    }
    const float inside[4] = {10.0f, 1.0f, 2.0f, 30.0f};
    ASSERT_EQ(TestStreetBattleBox(inside), 0xF);
    ASSERT_EQ(g_StreetTraffic.streetBattleLatch, 1);
    mission->Shutdown();
    EXPECT_EQ(g_StreetTraffic.streetBattleLatch, 0);
}

// A won fight of a survival run settles the run's flags (which drops a defeat noted earlier) and notes the
// win, which the run's result counts.
TEST_F(BattleLinks, AWonFightOfASurvivalRunIsNotedByTheSurvivalBattleManager) {
    UseFight({});
    mission->RunPhase(36);  // without a survival run nothing is there to note it
    mission->RequestAction(kSurvivalBattleManagerId, kNoActionId);
    auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSurvivalBattleManagerId));
    ASSERT_NE(survival, nullptr);
    survival->defeated = 1;
    mission->RunPhase(36);
    EXPECT_EQ(survival->battleWon, 1);
    EXPECT_EQ(survival->defeated, 0);
}

}  // namespace play_links
}  // namespace

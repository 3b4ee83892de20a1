/*
 * Runs the survival-battle action against a real save-data object and checks three stages: the
 * start, which swaps in fresh data with a starting kit; the end, which brings the earlier data
 * back plus what was earned; and the rank, flag and reward rules of the run itself. The fixture
 * points the global action manager, save data and random generator at its own objects and hands
 * the earlier ones back afterwards, so a test begins with counter 0 at 100 and item 900 in the
 * first inventory slot.
 */
#include "src/action/action_survival_battle_manager.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {
namespace survival_test {

class SurvivalRun : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        savedSave = g_pSaveData;
        g_pSaveData = &save;
        savedRandom = g_pMtRandom;
        // The fixed seed makes draws predictable: a std::mt19937 that is also seeded with 11 gives
        // the same first number, which the starting-kit check relies on.
        random.Seed(11);
        g_pMtRandom = &random;
        savedAttributes = MissionAttributeStandIn;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        save.AddCounter(0, 0, 100);  // the real game's counter 0
        save.AddInventoryItem(0, 0, 900, 1, 0);
    }
    void TearDown() override {
        // Actions still alive go first, while the globals still point at the fixture's objects,
        // because the end of a run works on the save data.
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        g_pSaveData = savedSave;
        g_pMtRandom = savedRandom;
        MissionAttributeStandIn = savedAttributes;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
    }
    CActionSurvivalBattleManager* Start() {
        return dynamic_cast<CActionSurvivalBattleManager*>(CreateAction(kSurvivalBattleManagerId, nullptr));
    }

    CSaveData save;
    CMtRandom random;
    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CSaveData* savedSave = nullptr;
    CMtRandom* savedRandom = nullptr;
    uint32_t savedAttributes = 0;
};

TEST_F(SurvivalRun, StartsOnFreshDataWithTheKit) {
    CScenarioState::SetNamedFlag(kSurvivalKeepFlag, 1);
    std::mt19937 twin;
    twin.seed(11);
    CActionSurvivalBattleManager* run = Start();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->savedCounter0, 100);
    EXPECT_EQ(save.GetCounter(0, 0), 0);
    EXPECT_EQ(save.GetInventoryItem(0, 0), kSurvivalFirstItem);
    // The second item is the generator's first draw modulo 14, the length of the table, so the
    // start must not draw anything before it.
    EXPECT_EQ(save.GetInventoryItem(0, 1), kSurvivalStartItems[twin() % 14]);
    EXPECT_EQ(save.GetInventoryItem(0, 2), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1), 0);  // lowered at the end of the set-up
    EXPECT_EQ(CScenarioState::TestNamedFlag(kSurvivalKeepFlag, 1), 1);
    // Six of the fourteen starting items are item 2.
    int twos = 0;
    for (uint16_t item : kSurvivalStartItems) twos += item == 2;
    EXPECT_EQ(twos, 6);
}

TEST_F(SurvivalRun, TheEndCarriesOverOnlyWhatTheRunEarned) {
    struct Case {
        const char* what;
        int32_t seed;      // SetCounter0 argument (0: not called)
        int32_t earned;    // added to counter 0 during the run
        int32_t keepNothing;
        int32_t want;      // counter 0 of the restored data
    };
    // The last row ends its run at 100 + 10 - 30 = 80, below the saved 100, and still gets 100
    // back: a loss is not carried over.
    const Case cases[] = {
        {"nothing earned", 0, 0, 0, 100},
        {"earned", 0, 50, 0, 150},
        {"broken off", 0, 50, 1, 100},
        {"seeded with the saved value", 10, 5, 0, 115},  // run counter 100 + 10 + 5: 15 above the saved value
        {"seeded, then lost", 10, -30, 0, 100},
    };
    for (const Case& c : cases) {
        CActionSurvivalBattleManager* run = Start();
        ASSERT_NE(run, nullptr);
        run->SetCounter0(c.seed);
        save.AddCounter(0, 0, c.earned);
        run->keepNothing = c.keepNothing;
        // Has to exist before the run is destroyed, since the end of the run is expected to have
        // reset it exactly once. A new one per case starts its count afresh.
        auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
        run->DestroyNow();
        EXPECT_EQ(save.GetCounter(0, 0), c.want) << c.what;
        EXPECT_EQ(save.GetInventoryItem(0, 0), 900) << c.what;  // the real inventory is back
        EXPECT_EQ(encount->m_resets, 1) << c.what;
        encount->DestroyNow();
        // Adds the difference to get back to 100 for the next case, for example -50 after a
        // restored 150.
        save.AddCounter(0, 0, 100 - save.GetCounter(0, 0));
    }
}

TEST_F(SurvivalRun, ResultRankAndFlagUpdates) {
    CActionSurvivalBattleManager* run = Start();
    struct Case {
        int32_t won, flag, defeated;
        float want;
    };
    // A defeat gives 1 even beside a win. Without a defeat a win gives 2 whether or not the run
    // flag is raised, and with neither the rank is 0.
    const Case cases[] = {{1, 0, 0, 2.0f}, {1, 1, 0, 2.0f}, {0, 0, 0, 0.0f}, {0, 1, 1, 1.0f}, {1, 1, 1, 1.0f}};
    for (const Case& c : cases) {
        run->battleWon = c.won;
        run->defeated = c.defeated;
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, c.flag);
        EXPECT_EQ(run->GetResultRank(), c.want) << c.won << c.flag << c.defeated;
    }
    CScenarioState::SetNamedFlag(kSurvivalRunFlag, 0);
    run->battleWon = run->defeated = 1;
    MissionAttributeStandIn = 0xC0000000u;  // bit 30: no flag changes
    run->UpdateFlags();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1), 0);
    EXPECT_EQ(run->battleWon, 0);
    EXPECT_EQ(run->defeated, 0);
    MissionAttributeStandIn = 0x80000000u;
    // The call before has already cleared both results, so the flag goes up here although neither
    // is set; bit 30 is the only difference between the two attribute values.
    run->UpdateFlags();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1), 1);
    std::set<uint16_t> rewards;
    for (int i = 0; i < 200; ++i) rewards.insert(CActionSurvivalBattleManager::DrawRewardItem());
    // Equality asks for two things: each of these eight items turns up within 200 draws, and no
    // other item does.
    EXPECT_EQ(rewards, (std::set<uint16_t>{2, 3, 4, 5, 10, 11, 12, 13}));
}

}  // namespace survival_test
}  // namespace

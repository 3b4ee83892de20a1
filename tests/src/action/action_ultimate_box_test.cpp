// The ultimate challenge box: a returned result is rated and stored, the reward comes once, the group list
// wraps on fresh presses and stops on held ones, and a started challenge puts its hand-over record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/support/scenario_tables_scope.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_ultimate.h"
#include "src/action/action_ultimate_box.h"
#include "src/file/file_ultimate.h"
#include "src/menu/completion_record.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_slot.h"

namespace {

class UltimateBoxTest : public ::testing::Test {
protected:
    // The story flags this test sets are put back when it ends.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        g_pActionManager = &manager;
        g_pSystemData = &system;
        CreateSettingsSnapshot();
        ClearHandOverRecords();
        g_TrophyUnlockCalls = 0;
        g_RecordedCompletionUnlocks.clear();
        box = dynamic_cast<CActionUltimateBox*>(CreateAction(kUltimateBoxActionId, nullptr));
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override {
        manager.DestroyAll();
        ClearHandOverRecords();
        DestroySettingsSnapshot();
        g_pSystemData = nullptr;
        g_pActionManager = nullptr;
    }
    static PadButtonState Fresh(uint32_t bit) {
        PadButtonState p{};
        p.pressed = bit;
        p.frames[__builtin_ctz(bit)] = 1;
        return p;
    }
    static PadButtonState Held(uint32_t bit) {
        PadButtonState p{};
        p.frames[__builtin_ctz(bit)] = 30;
        return p;
    }
    CActionManager manager;
    CSystemData system;
    CActionUltimateBox* box = nullptr;
};

TEST_F(UltimateBoxTest, WithoutTheTableAFirstAttemptStoresFailedAndALaterOneChangesNothing) {
    box->ProcessResult(1, 0, 1234);
    EXPECT_EQ(GetUltimateRank(1, 0), kUltimateRankFailedStored);
    EXPECT_TRUE(box->Recorded());
    EXPECT_EQ(box->NextState(), 7);
    StoreUltimateResult(1, 1, 3, true, 50);
    box->ProcessResult(1, 1, 10);
    EXPECT_EQ(GetUltimateRank(1, 1), 3);
    EXPECT_EQ(GetUltimateBest(1, 1), 50);
    EXPECT_FALSE(box->Recorded());
    EXPECT_FALSE(box->RankImproved());
}

TEST_F(UltimateBoxTest, TheAllClearRewardComesOnceAndAnnouncesNoUnlock) {
    for (int32_t g = 0; g < kUltimateGroups; ++g)
        for (int32_t i = 0; i < UltimateGroupCount(g); ++i) StoreUltimateResult(g, i, 2, true, 1);
    // Every challenge cleared and the all-clear bit still clear: the next return grants the reward.
    box->ProcessResult(4, 4, 1);
    EXPECT_TRUE(box->Reward());
    EXPECT_FALSE(box->UnlockAnnounced());
    EXPECT_EQ(g_TrophyUnlockCalls, 1);
    ASSERT_EQ(g_RecordedCompletionUnlocks.size(), 1u);
    EXPECT_EQ(g_RecordedCompletionUnlocks[0], kUltimateCompletionId);
    EXPECT_TRUE(IsUltimateAllClearSet());
    box->ProcessResult(4, 4, 1);
    EXPECT_FALSE(box->Reward());
    EXPECT_EQ(g_RecordedCompletionUnlocks.size(), 1u);
}

TEST_F(UltimateBoxTest, TheGroupListWrapsOnAFreshPressAndStopsAtTheEndWhenHeld) {
    // Nothing cleared: four open groups.
    const PadButtonState downFresh = Fresh(kPadMenuDown), downHeld = Held(kPadMenuDown), upFresh = Fresh(kPadMenuUp);
    box->Select(3, 2);
    box->GroupList(&downHeld);
    EXPECT_EQ(box->Group(), 3);
    box->GroupList(&downFresh);
    EXPECT_EQ(box->Group(), 0);
    EXPECT_EQ(box->Index(), 0);
    box->GroupList(&upFresh);
    EXPECT_EQ(box->Group(), 3);
    const PadButtonState cancel = Fresh(1u << CancelButtonIndex);
    box->GroupList(&cancel);
    EXPECT_EQ(box->NextState(), 24);
}

TEST_F(UltimateBoxTest, AStartedChallengePutsItsHandOverRecordAndReportsNoScenarioAsACancel) {
    box->Select(4, 1);
    box->StartChallenge();
    EXPECT_TRUE(box->IsChoiceMade());
    EXPECT_EQ(box->GetChosenMission(), -1);
    EXPECT_EQ(GetUltimateChallengeGroup(), 4);
    EXPECT_EQ(GetUltimateChallengeIndex(), 1);
}

TEST_F(UltimateBoxTest, TheChallengeGridOfAGroupWithSevenUnlockedHasTwoRowsInItsFirstColumns) {
    for (int32_t i = 0; i < 6; ++i) StoreUltimateResult(0, i, 2, true, 1);  // 7 unlocked
    ASSERT_EQ(CountUnlockedUltimateChallenges(0), 7);
    box->Select(0, 1);
    const PadButtonState down = Fresh(kPadMenuDown), right = Fresh(kPadMenuRight);
    box->ChallengeList(&down);
    EXPECT_EQ(box->Index(), 6);
    box->ChallengeList(&right);  // the second row has two columns
    EXPECT_EQ(box->Index(), 5);
    box->Select(0, 3);
    box->ChallengeList(&down);  // column 3 has one row
    EXPECT_EQ(box->Index(), 3);
}

}  // namespace

#include "src/msg/scenario_state.h"

namespace {

TEST_F(UltimateBoxTest, AFinalGroupChallengeSetsAndClearsTheFlagWithItsSuffix) {
    auto& entry = CScenarioState::s_groupNames[0];
    const auto saved = entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", "ULTIMATE_究極闘技2_1");
    entry.group = 9;
    entry.bit = 3;
    CScenarioState::DiscardQueuedFlags();
    box->Select(4, 1);
    box->StartChallenge();
    ASSERT_EQ(CScenarioState::s_queued, 1);
    EXPECT_EQ(CScenarioState::s_queue[0].group, 9);
    EXPECT_EQ(CScenarioState::s_queue[0].value, 1);
    box->ProcessResult(4, 1, -1);
    ASSERT_EQ(CScenarioState::s_queued, 2);
    EXPECT_EQ(CScenarioState::s_queue[1].group, 9);
    EXPECT_EQ(CScenarioState::s_queue[1].value, 0);
    CScenarioState::DiscardQueuedFlags();
    entry = saved;
}

}  // namespace

#include <memory>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

namespace {

// With the keyboard and mouse in use, the pointer over a group row selects an open group, and over the
// challenge grid a cell of an unlocked challenge.
TEST_F(UltimateBoxTest, ThePointerSelectsAnOpenGroupAndAnUnlockedChallenge) {
    InputKeyboard keyboard(0);
    keyboard.SetActiveDevice(1);
    InputKeyboard* const savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
    auto mouse = std::make_unique<InputMouse>();
    InputMouse* const savedMouse = g_pInputMouse.exchange(mouse.get());
    auto* const savedMode = g_InputShellView.display_mode;
    g_InputShellView.display_mode = [] { return int32_t(0); };
    const PadButtonState none{};
    auto point = [&](int32_t x, int32_t y) {
        mouse->m_cursorX = x;
        mouse->m_cursorY = y;
    };

    box->Select(0, 3);
    point(230, 280);  // group 2's row
    box->GroupList(&none);
    EXPECT_EQ(box->Group(), 2);
    EXPECT_EQ(box->Index(), 0);
    point(230, 430);  // group 4's row: not open with nothing cleared
    box->GroupList(&none);
    EXPECT_EQ(box->Group(), 2);

    for (int32_t i = 0; i < 6; ++i) StoreUltimateResult(0, i, 2, true, 1);  // 7 unlocked in group 0
    box->Select(0, 0);
    point(378 + 136 + 5, 120 + 46 + 5);  // second row, second column: challenge 6
    box->ChallengeList(&none);
    EXPECT_EQ(box->Index(), 6);
    point(378 + 2 * 136 + 5, 120 + 46 + 5);  // challenge 7 is not unlocked
    box->ChallengeList(&none);
    EXPECT_EQ(box->Index(), 6);

    g_InputShellView.display_mode = savedMode;
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace

#include <vector>

#include "src/save_data/save_data.h"
#include "tests/support/scenario_state_writer.h"

namespace {

// The box opens on a clean story state: a flag of the game before it is gone.
TEST_F(UltimateBoxTest, OpeningTheBoxResetsTheStoryState) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "OTHER"}});
    d.namedFlags.assign(300, {0, 0});
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    CSaveData save;
    CSaveData* const savedData = g_pSaveData;
    g_pSaveData = &save;
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    manager.DestroyAll();
    CScenarioState::SetFlag(0, 1, 1);
    ASSERT_EQ(CScenarioState::TestFlag(0, 1, 1), 1);
    box = dynamic_cast<CActionUltimateBox*>(CreateAction(kUltimateBoxActionId, nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CScenarioState::TestFlag(0, 1, 1), 0);
    manager.DestroyAll();
    CScenarioState::Destroy();
    g_pSaveData = savedData;
}

}  // namespace

#include "src/file/file_ultimate.h"
#include "src/item_inventory.h"
#include "src/mission/scenario_manager.h"
#include "tests/support/loadout_save.h"
#include "tests/support/tutorial_ultimate_writer.h"

namespace {

// A challenge of one protagonist starts everyone with empty hands and bags; its three items are put in the
// bag and worn in equipment slots 0, 2 and 1.
TEST_F(UltimateBoxTest, PreparingAChallengeEmptiesTheHandsAndWearsTheRecordsItems) {
    zelk_test::UltimateRow row;
    row.selector = 1;  // protagonist 1
    row.items = {11, 22, 33};
    std::string bytes = zelk_test::write_ultimate_table({row});
    uint32_t count = 0;
    ASSERT_TRUE(ConvertUltimateTable(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), nullptr, 0, &count));
    CFileUltimate table{"ultimate.bin", 0u, 0u, 0};
    table.records = reinterpret_cast<const UltimateRecord*>(bytes.data());
    table.count = count;
    CScenarioManager scenarios;
    CScenarioManager* const savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    scenarios.ready_files[4] = &table;
    zelk_test::LoadoutSave save;
    CSaveData& data = save.Data();
    save.Equip(0, 5, 0xFFFF, 0xFFFF, 3);  // another protagonist's weapon
    ASSERT_NE(data.GetProtagonistEquip(0, 3), data.Bag(game_data::kEmptySlotEntry));

    PrepareUltimateChallenge(0, 0);
    EXPECT_EQ(data.GetProtagonistEquip(0, 3), data.Bag(game_data::kEmptySlotEntry));
    const int32_t slots[3] = {0, 2, 1};
    for (int32_t k = 0; k < 3; ++k) {
        const InventoryEntry* worn = data.GetProtagonistEquip(slots[k], 1);
        ASSERT_NE(worn, nullptr) << k;
        EXPECT_EQ(worn->item, row.items[size_t(k)]) << k;
    }
    scenarios.ready_files[4] = nullptr;
    table.records = nullptr;
    g_pScenarioManager = savedScenarios;
}

}  // namespace

#include "src/pause/completion_unlock.h"

namespace {

// One recording operation serves both readers of a completion unlock: the ordered record and the pause
// list's last entry and count.
TEST(CompletionUnlock, OneRecordReachesTheOrderedListAndThePauseListsLastEntry) {
    const zelk_test::ScenarioTablesScope tables(true);
    g_RecordedCompletionUnlocks.clear();
    g_CompletionUnlocks = {};
    RecordCompletionUnlock(1587);
    RecordCompletionUnlock(12);
    EXPECT_EQ(g_RecordedCompletionUnlocks, (std::vector<int32_t>{1587, 12}));
    EXPECT_EQ(g_CompletionUnlocks.lastItem, 12);
    EXPECT_EQ(g_CompletionUnlocks.count, 2);
    g_RecordedCompletionUnlocks.clear();
    g_CompletionUnlocks = {};
}

}  // namespace

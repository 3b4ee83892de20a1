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

#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"

namespace {
namespace ultimate_box_screen {

// Every object plays animations 0-3 and 6 (two frames each). Main object 2 holds the group rows (nodes 0x1D-0x21)
// and the challenge cells (0x22-0x44), objects 8 and 9 the label patterns, objects 10 and 11 the rank marks.
zelk_test::CsbProjectSpec Layout(int objects, int rowsObject) {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    std::vector<int> rows;
    for (int n = 0x1D; n <= 0x44; ++n) rows.push_back(n);
    for (int o = 0; o < objects; ++o) {
        p.objects.push_back(zelk_test::csb_tree(o == rowsObject ? rows : std::vector<int>{1, 2, 3, 7, 9, 10, 12, 15}));
        p.objects.back().anims.clear();
        for (uint8_t id : {0, 1, 2, 3, 6}) p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{id, 0, 2, {}});
    }
    return p;
}

// The three layouts mounted before the box is made, the ultimate table (one record that rates every value
// 4) and the font the box prints with; the group names and numerals are named so that prints can be told apart.
class UltimateBoxScreen : public UltimateBoxTest {
protected:
    void SetUp() override {
        scenarios.ready_files[4] = &table;
        record.kind = 4;
        table.records = &record;
        table.count = 1;
        g_pScenarioManager = &scenarios;
        g_pFont = &font;
        for (int g = 0; g < 5; ++g) savedGroups[g] = UltimateSkillCategoryTexts[g], UltimateSkillCategoryTexts[g] = kGroups[g];
        for (int i = 0; i < 10; ++i) savedNumerals[i] = PartNumeralTexts[i], PartNumeralTexts[i] = kNumerals[i];
        UltimateBoxTest::SetUp();
    }
    void TearDown() override {
        UltimateBoxTest::TearDown();
        for (int g = 0; g < 5; ++g) UltimateSkillCategoryTexts[g] = savedGroups[g];
        for (int i = 0; i < 10; ++i) PartNumeralTexts[i] = savedNumerals[i];
        ClearSubmittedSpriteCommands();
        g_pFont = nullptr;
        table.records = nullptr;
        g_pScenarioManager = nullptr;
    }
    // Updates (with the layouts' automatic pass) until the box reaches the state, at most n frames.
    bool RunTo(int32_t state, int n = 400) {
        for (int i = 0; i < n && box->State() != state; ++i) {
            zelk_test::CseProjects::Pump();
            box->Update();
            zelk_test::CseProjects::Frames(1);
        }
        return box->State() == state;
    }
    std::vector<std::string> Prints() {
        font.m_prints = 0;
        box->Draw();
        std::vector<std::string> out;
        const int32_t n = font.m_prints < 8 ? font.m_prints : 8;
        for (int32_t i = 0; i < n; ++i) out.emplace_back(font.m_recent[(font.m_prints - n + i) % 8].text);
        return out;
    }

    static constexpr const char* kGroups[5] = {"G0", "G1", "G2", "G3", "G4"};
    static constexpr const char* kNumerals[10] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10"};
    const char* savedGroups[5] = {};
    const char* savedNumerals[10] = {};
    CFileUltimate table{"ultimate.bin", 0u, 0u, 0};
    zelk_test::CseProjects projects{{{"pjs_kyukyokutougi", Layout(12, 2)},
                                     {"pjs_kyukyokutougi_bg", Layout(4, -1)},
                                     {"pjs_kyukyokutougi_clear", Layout(6, -1)}}};
    CScenarioManager scenarios;
    UltimateRecord record{};
    CFont font;
};

TEST_F(UltimateBoxScreen, TheSetUpMakesTheLabelsAndAMarkForEveryRankButFiveAndTheDrawPrintsEveryRow) {
    StoreUltimateResult(0, 0, 2, true, 10);                          // cleared: a mark of object 11
    StoreUltimateResult(1, 0, kUltimateRankFailedStored, false, 0);  // failed: no mark
    ASSERT_TRUE(RunTo(3));
    for (int g = 0; g < kUltimateGroups; ++g) {
        EXPECT_NE(box->GroupLabel(g), nullptr) << g;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(box->ChallengeLabel(g * 10 + i) != nullptr, i < UltimateGroupCount(g)) << g << "/" << i;
    }
    ASSERT_NE(box->Mark(0), nullptr);
    EXPECT_EQ(box->Mark(0)->GetIndex(), 11);
    ASSERT_NE(box->Mark(1), nullptr);
    EXPECT_EQ(box->Mark(1)->GetIndex(), 10) << "never played: the rank-0 mark";
    EXPECT_EQ(box->Mark(10), nullptr);

    // The group list: five names, thirty-five cells, the selected group's name as the heading and its help line.
    box->Select(2, 0);
    const std::vector<std::string> prints = Prints();
    EXPECT_EQ(font.m_prints, 5 + 35 + 1 + 1);
    ASSERT_GE(prints.size(), 2u);
    EXPECT_EQ(prints[prints.size() - 2], "G2");
    EXPECT_EQ(prints.back(), MissionKindHelpTexts[2]);
    // The last cells are group 4's, all locked: the unknown text in grey 215.
    EXPECT_EQ(font.m_recent[(font.m_prints - 3) % 8].colour & 0xFFFFFFu, 0xD7D7D7u);
    // The selected group's label shows style 0 (selected in the group list), a closed group's style 2.
    const CSENodeRecord* open = box->GroupLabel(2)->FindNode(0x80001);
    const CSENodeRecord* closed = box->GroupLabel(4)->FindNode(0x80001);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    EXPECT_FLOAT_EQ(open->frame, 0.0f);
    EXPECT_FLOAT_EQ(closed->frame, 2.0f);
}

TEST_F(UltimateBoxScreen, EveryUpdateSendsThePromptAndPutsTheCursorOnTheSelectedGroup) {
    ASSERT_TRUE(RunTo(3));
    ClearSubmittedSpriteCommands();
    box->Select(1, 0);
    box->Update();
    const std::vector<SpriteCommandRecord>& sent = GetSubmittedSpriteCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[0], 22);
    EXPECT_EQ(sent[0].words[1], 15);
    // Group 1's row node (number 0x1E) sits at (300, 150) of the rows object: the cursor (main object 6) is
    // moved there by its node 0x60000.
    CSEObj* cursor = box->MainLayout()->GetObj(6);
    ASSERT_NE(cursor, nullptr);
    float at[2] = {};
    cursor->AttachNodePosition(0x60000, at, 1);
    cursor->Evaluate();
    EXPECT_FLOAT_EQ(at[0], 300.0f);
    EXPECT_FLOAT_EQ(at[1], 150.0f);
}

TEST_F(UltimateBoxScreen, AnImprovedRankKeepsItsMarkHiddenUntilTheRevealAndDrawingDoesNotShowItEarly) {
    StoreUltimateResult(0, 0, 2, true, 10);
    PutUltimateHandOver(0, 0);  // returned with value 0: the table rates it 4
    ASSERT_TRUE(RunTo(8));
    EXPECT_TRUE(box->RankImproved());
    ASSERT_NE(box->Mark(0), nullptr);
    EXPECT_TRUE(box->Mark(0)->IsHidden());
    Prints();
    EXPECT_TRUE(box->Mark(0)->IsHidden()) << "the draw leaves the returned mark to its reveal";
    EXPECT_FALSE(box->Mark(1)->IsHidden());
    ASSERT_TRUE(RunTo(9));  // the update that enters state 9 reveals the mark with its animation 3
    EXPECT_FALSE(box->Mark(0)->IsHidden());
    EXPECT_EQ(box->Mark(0)->m_animIndex, 3);
}

}  // namespace ultimate_box_screen
}  // namespace

#include "tests/support/written_story_state.h"

namespace {
namespace ultimate_box_screen {

// The story state of a game that has the ultimate mode's flag: named flag 5 is flag 1 of a group of three.
zelk_test::ScenarioStateDesc ModeFlagStory() {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "OTHER"}});
    d.groups.push_back({"MODE", {"MODE_A", "MODE_ULTIMATE", "MODE_C"}});
    d.namedFlags.assign(300, {0, 0});
    d.namedFlags[kUltimateModeFlagId] = {1, 1};
    return d;
}

// Opening the box raises the mode flag (and only it); it stays up through the lists and into a started
// challenge, and only leaving the box with cancel takes it down.
TEST_F(UltimateBoxScreen, TheModeFlagIsRaisedOnOpeningAndClearedOnlyByLeavingWithCancel) {
    struct Case {
        const char* name;
        bool cancel;
        int32_t flagAfter;
    };
    for (const Case c : {Case{"cancel", true, 0}, Case{"start", false, 1}}) {
        SCOPED_TRACE(c.name);
        manager.DestroyAll();
        zelk_test::LoadoutSave save;
        zelk_test::WrittenStoryState story;
        ASSERT_TRUE(story.Install(ModeFlagStory()));
        ASSERT_EQ(CScenarioState::TestNamedFlag(kUltimateModeFlagId, 1), 0);
        box = dynamic_cast<CActionUltimateBox*>(CreateAction(kUltimateBoxActionId, nullptr));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kUltimateModeFlagId, 1), 1);
        EXPECT_EQ(CScenarioState::TestFlag(1, 0, 1) + CScenarioState::TestFlag(1, 2, 1), 0) << "one flag, not its group";
        ASSERT_TRUE(RunTo(3));
        EXPECT_EQ(CScenarioState::TestNamedFlag(kUltimateModeFlagId, 1), 1);
        if (c.cancel) {
            const PadButtonState cancel = Fresh(1u << CancelButtonIndex);
            box->GroupList(&cancel);
        } else {
            const PadButtonState confirm = Fresh(1u << ConfirmButtonIndex);
            box->GroupList(&confirm);
            ASSERT_TRUE(RunTo(4));
            box->ChallengeList(&confirm);
        }
        ASSERT_TRUE(RunTo(1));
        EXPECT_TRUE(box->IsChoiceMade());
        EXPECT_EQ(CScenarioState::TestNamedFlag(kUltimateModeFlagId, 1), c.flagAfter);
        manager.DestroyAll();
        box = nullptr;
        ClearHandOverRecords();
    }
}

}  // namespace ultimate_box_screen
}  // namespace

namespace {

// A story whose twenty skill flag ids each name a group of their own, of two to five flags.
zelk_test::ScenarioStateDesc SkillStory(std::vector<int32_t>* groupOfSlot) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START"}});
    d.namedFlags.assign(1700, {0, 0});
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t s = 0; s < 5; ++s) {
            const int32_t id = UltimateSkillFlagId(q, s);
            groupOfSlot->push_back(id == 0 ? -1 : int32_t(d.groups.size()));
            if (id == 0) continue;
            zelk_test::ScenarioStateDesc::Group g;
            g.name = "SKILL_" + std::to_string(id);
            for (size_t b = 0; b < d.groups.size() % 4 + 2; ++b) g.flags.push_back(g.name + "_" + std::to_string(b));
            d.namedFlags[size_t(id)] = {uint16_t(d.groups.size()), 0};
            d.groups.push_back(g);
        }
    return d;
}

// Starting a challenge first takes every protagonist's skills away (every flag of each skill group), then
// gives the challenge's protagonists at level 20 all of theirs: one of them for selectors 4-7, all four for 8,
// none for a level-1 challenge.
TEST_F(UltimateBoxTest, StartingAChallengeTakesTheSkillsAwayAndGivesTheLevel20ProtagonistsAllOfTheirs) {
    struct Case {
        int32_t selector;
        uint32_t skilled;  // bit q: protagonist q ends with every skill flag set
    };
    for (const Case c : {Case{1, 0u}, Case{5, 0x2u}, Case{6, 0x4u}, Case{8, 0xFu}}) {
        SCOPED_TRACE(c.selector);
        zelk_test::UltimateRow row;
        row.selector = c.selector;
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
        std::vector<int32_t> groupOfSlot;
        zelk_test::WrittenStoryState story;
        ASSERT_TRUE(story.Install(SkillStory(&groupOfSlot)));
        // Every skill owned before the challenge.
        for (int32_t g : groupOfSlot)
            for (int32_t b = 0; g >= 0 && b < CScenarioState::GroupFlagCount(g); ++b) CScenarioState::SetFlag(g, b, 1);

        box->Select(0, 0);
        box->StartChallenge();
        for (int32_t q = 0; q < 4; ++q)
            for (int32_t s = 0; s < 5; ++s) {
                const int32_t g = groupOfSlot[size_t(q * 5 + s)];
                if (g < 0) continue;
                const int32_t want = (c.skilled >> q) & 1u;
                ASSERT_GE(CScenarioState::GroupFlagCount(g), 2);
                for (int32_t b = 0; b < CScenarioState::GroupFlagCount(g); ++b)
                    EXPECT_EQ(CScenarioState::TestFlag(g, b, want), 1) << "protagonist " << q << " slot " << s << " flag " << b;
            }
        scenarios.ready_files[4] = nullptr;
        table.records = nullptr;
        g_pScenarioManager = savedScenarios;
        ClearHandOverRecords();
    }
}

}  // namespace

#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "src/input_device_manager.h"

namespace {
namespace ultimate_box_screen {

// The box driven by the mouse alone through its own frames: the pointer over a cell takes the cursor, a click
// over it is injected as the next frame's confirm, as the pad update does.
class UltimateBoxMouse : public UltimateBoxScreen {
protected:
    void SetUp() override {
        UltimateBoxScreen::SetUp();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        keyboard.SetActiveDevice(1);
        savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
        savedMouse = g_pInputMouse.exchange(&mouse);
        savedMode = g_InputShellView.display_mode;
        g_InputShellView.display_mode = [] { return int32_t(0); };
        savedStatus = g_pInputDeviceStatus;
        g_pInputDeviceStatus = &status;
        savedConfirm = ConfirmButtonIndex;
        savedCancel = CancelButtonIndex;
        ConfirmButtonIndex = 0;  // the click command is button 0
        CancelButtonIndex = 1;
        // The box made by the base fixture had no input manager to attach its listener to.
        manager.DestroyAll();
    }
    void TearDown() override {
        manager.DestroyAll();
        ConfirmButtonIndex = savedConfirm;
        CancelButtonIndex = savedCancel;
        g_pInputDeviceStatus = savedStatus;
        g_InputShellView.display_mode = savedMode;
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        UltimateBoxScreen::TearDown();
    }
    // One frame with the pointer at (x, y), clicked or not.
    void Mouse(int32_t x, int32_t y, bool click = false) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        if (click) mouse.m_clicks[0] = 1;
        const uint32_t injected = status.m_injectedButtons != -1 ? uint32_t(status.m_injectedButtons) : 0u;
        status.m_injectedButtons = -1;
        pads[0].held = injected;
        pads[0].pressed = pads[0].held & ~pads[0].previous;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        box->Update();
        g_pInputDeviceManager->PostUpdate();
        zelk_test::CseProjects::Frames(1);
        pads[0].previous = pads[0].held;
        pads[0].held = pads[0].pressed = 0;
        mouse.m_clicks[0] = mouse.m_clicks[1] = 0;
    }
    // Group 4's cell n (one row of five from (378, 430), 130 x 40 cells six pixels apart).
    static int32_t CellX(int32_t n) { return 378 + n * 136 + 5; }
    static constexpr int32_t kGroup4RowY = 430 + 5;

    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse mouse;
    InputMouse* savedMouse = nullptr;
    int32_t (*savedMode)() = nullptr;
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = nullptr;
    int32_t savedConfirm = 1, savedCancel = 0;
};

// With groups 0 and 2 cleared, group 4 holds entries 0 and 2 unlocked and entry 1 locked between them. A click
// on the locked cell leaves the cursor where it was, so the confirm it injects starts entry 0; a click on
// entry 2's cell starts entry 2.
TEST_F(UltimateBoxMouse, AClickOnALockedCellBetweenGroupFoursUnlockedEntriesStartsNoLockedChallenge) {
    struct Case {
        const char* name;
        int32_t cell;
        int32_t started;
    };
    for (const Case c : {Case{"locked entry 1", 1, 0}, Case{"unlocked entry 2", 2, 2}}) {
        SCOPED_TRACE(c.name);
        for (int32_t g : {0, 2})
            for (int32_t i = 0; i < UltimateGroupCount(g); ++i) StoreUltimateResult(g, i, 2, true, 1);
        ASSERT_TRUE(IsUltimateChallengeUnlocked(4, 0));
        ASSERT_FALSE(IsUltimateChallengeUnlocked(4, 1));
        ASSERT_TRUE(IsUltimateChallengeUnlocked(4, 2));
        ClearHandOverRecords();
        box = dynamic_cast<CActionUltimateBox*>(CreateAction(kUltimateBoxActionId, nullptr));
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < 400 && box->State() != 3; ++i) Mouse(0, 0);
        ASSERT_EQ(box->State(), 3);
        // Group 4's row, clicked: the group is taken and opened.
        Mouse(230, 430, true);
        EXPECT_EQ(box->Group(), 4);
        for (int i = 0; i < 4 && box->State() != 4; ++i) Mouse(230, 430);
        ASSERT_EQ(box->State(), 4);
        ASSERT_EQ(box->Index(), 0);

        Mouse(CellX(c.cell), kGroup4RowY, true);
        EXPECT_EQ(box->Index(), c.started);
        for (int i = 0; i < 6 && box->State() != 1; ++i) Mouse(CellX(c.cell), kGroup4RowY);
        ASSERT_EQ(box->State(), 1);
        EXPECT_EQ(GetUltimateChallengeGroup(), 4);
        EXPECT_EQ(GetUltimateChallengeIndex(), c.started);
        manager.DestroyAll();
        box = nullptr;
        CScenarioState::DiscardQueuedFlags();
    }
}

}  // namespace ultimate_box_screen
}  // namespace

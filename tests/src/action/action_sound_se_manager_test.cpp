/*
 * Checks which sound-effect sheets a mission or stage brings in and when they go again. The table
 * tests call plain lookups, while the manager tests run over a sound core with small written
 * sheets. There SetupMission derives a sound mode from the attribute bits, reserves slots and
 * lists sheets, stepping the core loads them, Update notices that they are ready, and EndMission
 * unloads them. The current mission, its attributes, the protagonist and the stage id are globals
 * read by the code under test, so they are set before a call and put back afterwards.
 */
#include "src/action/action_sound_se_manager.h"

#include <gtest/gtest.h>

#include "src/fighter/name_key.h"

#include <string>
#include <vector>

#include "src/mission/mission_flags.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using zelk_test::numbered_cues;

TEST(SeManagerTables, SoundModeFollowsTheFirstAttributeBitThatApplies) {
    struct Case {
        uint32_t attributes;
        int32_t type, mode;
    };
    // Bit 30 wins over bit 31, and bit 29 over bit 27. Bits 27 and 28 also look at the type: with
    // bit 27, type 204 gives mode 2 but 205 gives mode 4; with bit 28, type 104 gives mode 5 but
    // 105 falls back to 0.
    const Case cases[] = {
        {1u << 30 | 1u << 31, 0, 1}, {1u << 31, 0, 2}, {1u << 29 | 1u << 27, 0, 3}, {1u << 27, 204, 2},
        {1u << 27, 205, 4},          {1u << 28, 104, 5}, {1u << 28, 105, 0},        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetMissionSoundMode(c.attributes, c.type), c.mode) << std::hex << c.attributes;
    EXPECT_EQ(GetSeGroupForLevel(2), 11);
    EXPECT_EQ(GetSeGroupForLevel(7), 9);
    EXPECT_EQ(GetStageSeSheet(90), 1124u);
    // 0 means that the stage has no sheet of its own.
    EXPECT_EQ(GetStageSeSheet(1), 0u);
}

TEST(SeManagerTables, ProtagonistSheetsFollowThePlayerModel) {
    CMission mission;
    CurrentMissionStandIn = &mission;
    struct Case {
        const char* model;
        int32_t protagonist;
        uint32_t want;
    };
    // A model changes the sheet only for the protagonist it belongs to: c_cm_torigai_p gives 2323
    // with protagonist 2, while protagonist 1 keeps 2322 with the same model.
    const Case cases[] = {{"c_cm_torigai_p", 2, 2323},        {"other", 2, 2321},
                          {"c_cm_torigai_p", 1, 2322},        {"c_cm_sekimon_homeless", 1, 2323},
                          {"c_cm_minegawa_kungfub", 3, 2323}, {"c_cm_minegawa_kungfua", 0, 2322}};
    for (const Case& c : cases) {
        // The lookup reads the model from the current mission, so the key has to be rewritten
        // before each call.
        MakeNameKey(mission.m_desc.playerModelKey, c.model);
        EXPECT_EQ(GetProtagonistSeSheet(0, c.protagonist), c.want) << c.model << " " << c.protagonist;
    }
    EXPECT_EQ(GetProtagonistSeSheet(3, 2), 1213u);
    // A first argument of 4 or a protagonist of 4 lies outside the table and gives 0, no sheet.
    EXPECT_EQ(GetProtagonistSeSheet(4, 0), 0u);
    EXPECT_EQ(GetProtagonistSeSheet(0, 4), 0u);
    CurrentMissionStandIn = nullptr;
}

// As the mode table above shows, bit 31 alone selects mode 2. Bit 27 selects mode 4 or 2 depending
// on the mission type.
constexpr uint32_t kSeAdventure = 1u << 31;
constexpr uint32_t kSeMinigame = 1u << 27;

class SeManagerTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("other_3", numbered_cues(1));
        WriteSheet("other_11", numbered_cues(1));
        WriteSheet("caba_extra", numbered_cues(1));
        WriteSheet("other_1080", numbered_cues(1));
        // The table is sorted by sheet id.
        std::vector<zelk_test::SoundDefSheet> sheets = {{3, "other_3"}, {11, "other_11"}, {900, "caba_extra"}};
        // Ids 910 to 918 go between 900 and 1080 to keep the order. There are nine of them, one
        // more than the manager accepts by name.
        for (uint32_t i = 0; i < 9; ++i) {
            WriteSheet("named_" + std::to_string(i), numbered_cues(1));
            sheets.push_back({910 + i, "named_" + std::to_string(i)});
        }
        sheets.push_back({1080, "other_1080"});
        InstallTable(sheets);
        StartActions();
        mission.m_kind = 100;
        CurrentMissionStandIn = &mission;
        se = new CActionSoundSEManager(kSoundSEManagerActionId, 20, 2, kActionNoParent);
    }
    void TearDown() override {
        CurrentMissionStandIn = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        CMissionStack::s_stageId = 0;
        SoundCoreTest::TearDown();
    }
    // Takes the count from the first active slot that holds the sheet; 0 means that no active slot
    // has it.
    static int32_t RefCount(uint32_t sheet) {
        for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) {
            const snd_sys_port::cuesheet_port* slot = snd_sys_port::GetSlot(i);
            if (slot->m_active && slot->m_sheetId == sheet) return slot->m_refCount;
        }
        return 0;
    }
    CMission mission;
    CActionSoundSEManager* se = nullptr;
};

TEST_F(SeManagerTest, TheSameSetUpOnlyRequestsWhatIsMissingAndMission409ReloadsAll) {
    se->SetupMission(nullptr, kSeAdventure, 100, 0, 0, 0);
    EXPECT_EQ(se->m_soundMode, 2);
    ASSERT_EQ(se->m_missionCount, 2);  // sheets 3 and 11
    EXPECT_FALSE(se->IsReady());
    ASSERT_TRUE(StepUntilReady(11));
    ASSERT_TRUE(StepUntilReady(3));
    // Loading alone does not finish the set-up: this Update sees both sheets ready, clears the
    // state and stops the timer at -1.
    se->Update();
    EXPECT_EQ(se->m_state, 0);
    EXPECT_EQ(se->m_loadTimer, -1);
    EXPECT_TRUE(se->IsReady());

    se->SetupMission(nullptr, kSeAdventure, 100, 0, 0, 0);
    // A second request would have raised the count to 2.
    EXPECT_EQ(RefCount(3), 1);  // ready sheets are not requested again
    EXPECT_EQ(snd_cue::IsSheetReady(3), 1);

    // The kind is changed in the current mission as well as in the argument, so that both agree.
    mission.m_kind = 409;
    se->SetupMission(nullptr, kSeAdventure, 409, 0, 0, 0);
    // Still 1 but no longer ready: the sheet was dropped and requested afresh, not referenced a
    // second time.
    EXPECT_EQ(RefCount(3), 1);
    EXPECT_EQ(snd_cue::IsSheetReady(3), 0);  // released and read again
    EXPECT_EQ(se->m_loadTimer, CActionSoundSEManager::kLoadFrames);
}

// A battle set-up reserves the slot rows of its story phase (kind 3) and lists sheet 2 with the protagonist's
// two battle sheets; the phase-6 fights add their own sheet in front.
TEST_F(SeManagerTest, ABattleSetUpReservesItsPhaseRowsAndListsTheProtagonistsBattleSheets) {
    // Slots of equal group and block size are counted together as one row.
    struct Row {
        int32_t group, count;
        uint32_t blockSize;
    };
    struct Case {
        int32_t phase, protagonist;
        std::vector<Row> rows;
        std::vector<uint32_t> sheets;
    };
    // A row {9, 4, 512000} asks for four slots of group 9 with a capacity of 512000 each. The
    // sheet lists are compared in order, the rows in any order. The closing pair depends on the
    // protagonist, not on the phase: protagonist 1 gets 1116 and 1108 in phases 1 and 6 alike.
    const Case cases[] = {
        {0, 0, {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 4, 512000}, {5, 18, 102400}}, {2, 9, 1109}},
        {1, 1, {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 3, 512000}, {5, 13, 102400}}, {2, 1116, 1108}},
        {2, 2, {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 3, 512000}, {5, 23, 102400}}, {2, 1121, 1110}},
        {3, 3,
         {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 3, 512000}, {5, 22, 102400}, {10, 1, 102400}},
         {2, 1122, 1111}},
        // Outside the story windows that pick a pair, phases 4 and 5 add no sheet.
        {4, 0, {{6, 1, 1126400}, {7, 2, 409600}, {8, 2, 921600}, {9, 2, 512000}, {5, 15, 102400}}, {2, 9, 1109}},
        {5, 2, {{6, 1, 1126400}, {7, 3, 409600}, {8, 3, 921600}, {5, 12, 102400}}, {2, 1121, 1110}},
        {6, 1, {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 4, 512000}, {5, 8, 102400}}, {1577, 2, 1116, 1108}},
        // A protagonist outside the table has no battle sheets of its own.
        {0, 4, {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 4, 512000}, {5, 18, 102400}}, {2}},
    };
    for (const Case& c : cases) {
        ProtagonistStandIn = c.protagonist;
        se->m_soundMode = 0;  // the last mission was of another kind: a full set-up follows
        se->SetupMission(nullptr, 1u << 30, 100, 0, 0, c.phase);
        EXPECT_EQ(se->m_soundMode, 1);
        std::vector<Row> got;
        // Rebuilds the rows from the live slot list, leaving out slots of other kinds.
        for (const snd_sys_port::cuesheet_port* slot = snd_sys_port::ActiveSlots().head; slot != nullptr;
             slot = slot->m_next) {
            if (slot->m_kind != 3) continue;
            bool merged = false;
            // The comma expression raises the count and then yields true. Both group and block
            // size are compared, so one group with two sizes would show up as two rows.
            for (Row& r : got)
                if (r.group == slot->m_group && r.blockSize == slot->m_blockCapacity) merged = (++r.count, true);
            if (!merged) got.push_back({slot->m_group, 1, slot->m_blockCapacity});
        }
        // Equal sizes together with every wanted row being found rule out surplus rows.
        ASSERT_EQ(got.size(), c.rows.size()) << "phase " << c.phase;
        for (const Row& want : c.rows) {
            bool found = false;
            for (const Row& r : got)
                if (r.group == want.group && r.blockSize == want.blockSize) {
                    found = true;
                    EXPECT_EQ(r.count, want.count) << "phase " << c.phase << " group " << want.group;
                }
            EXPECT_TRUE(found) << "phase " << c.phase << " group " << want.group;
        }
        const std::vector<uint32_t> sheets(se->m_missionSheets, se->m_missionSheets + se->m_missionCount);
        EXPECT_EQ(sheets, c.sheets) << "phase " << c.phase;
    }
    // TearDown does not reset this global, so the test does it.
    ProtagonistStandIn = 0;
}

TEST_F(SeManagerTest, EndMissionUnloadsTheKindsOfTheMissionThatWasSetUp) {
    se->SetupMission(nullptr, kSeMinigame, 201, 0, 0, 0);  // mode 4 with two extra slots of kind 5
    ASSERT_EQ(se->m_soundMode, 4);
    // Sheet 900 is loaded apart from the mission's own list, to show that EndMission clears slots
    // by kind and not only the sheets it listed.
    ASSERT_EQ(snd_cue::LoadSheet(900, nullptr, 0, 0), 1);
    ASSERT_TRUE(StepUntilReady(900));
    snd_sys_port::cuesheet_port* slot = snd_cue::FindValidSlot(900);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_kind, 5);
    // The caller passes another type code: the stored one decides what goes.
    se->EndMission(0, 205);
    Frames(2);
    EXPECT_EQ(snd_cue::IsSheetReady(900), 0);
    EXPECT_EQ(se->m_missionCount, 0);
}

TEST_F(SeManagerTest, NamedSheetsAreBoundedToEightAndGoAtTheMissionEnd) {
    std::string names;
    // Spaces and commas alternate, so both have to work as separators.
    for (int i = 0; i < 9; ++i) names += "named_" + std::to_string(i) + (i % 2 ? "," : " ");
    names += "unknown_sheet";
    se->SetupMission(names.c_str(), 0, 0, 0, 0, 0);
    ASSERT_EQ(se->m_namedCount, 8);
    EXPECT_EQ(se->m_namedSheets[0], 910u);
    EXPECT_EQ(se->m_namedSheets[7], 917u);
    // 918 is the ninth name; the limit of eight stops before it.
    EXPECT_EQ(snd_cue::IsSheetInSlots(918), 0);
    se->EndMission(0, 0);
    EXPECT_EQ(se->m_namedCount, 0);
    EXPECT_EQ(snd_cue::IsSheetInSlots(910), 0);
}

TEST_F(SeManagerTest, StageSetUpListsTheStageSheetUnlessTheMissionForbidsIt) {
    se->SetupStage(0x8000000u, 0, 0, 0);  // bit 27 alone: nothing at all
    // -1 means that no stage has been set up.
    EXPECT_EQ(se->m_stage, -1);
    EXPECT_EQ(se->m_state, 2);

    // The attributes are supplied twice, through the global and as the argument, and have to
    // agree.
    MissionAttributeStandIn = kSeAdventure;
    CMissionStack::s_stageId = 0;
    se->SetupStage(kSeAdventure, 0, 0, 0);
    ASSERT_EQ(se->m_stageCount, 1);
    EXPECT_EQ(se->m_stageSheets[0], 1080u);
    EXPECT_EQ(se->m_stage, 0);
    EXPECT_EQ(se->m_state, 1);
    EXPECT_EQ(snd_cue::IsSheetInSlots(1080), 1);

    MissionAttributeStandIn = 1u << 30;
    se->SetupStage(1u << 30, 0, 0, 0);
    EXPECT_EQ(se->m_stageCount, 0);
    // The stage id global is still 0, yet with bit 30 the manager records stage 152, lists nothing
    // and lets sheet 1080 go.
    EXPECT_EQ(se->m_stage, 152);
    EXPECT_EQ(snd_cue::IsSheetInSlots(1080), 0);
}

}  // namespace

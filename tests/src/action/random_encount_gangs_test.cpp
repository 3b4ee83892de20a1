// The gang quests of the street encounters over a story state read from a "scenario_state.bin" image whose
// gang groups hold five flags: started is bit 0, the final stage bit 3 and finished bit 4.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_random_encount.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_action.h"
#include "tests/support/random_encount_writer.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace {
namespace random_encount_gangs_test {

constexpr int32_t kFirstGangGroup = 2;  // the group after the one named flag 60 names
constexpr int32_t kStarted = 0, kFinalStage = 3, kFinished = 4;

// Builds a state with two single-flag groups followed by six gang groups, which makes the gangs
// groups 2 to 7. The order matters, because kFirstGangGroup is a position in this list.
std::vector<uint8_t> GangImage() {
    zelk_test::ScenarioStateDesc d;
    d.groups = {{"START", {"S0"}}, {"GANG_BASE", {"B"}}};
    for (int g = 0; g < 6; ++g) d.groups.push_back({"GANG" + std::to_string(g), {"G0", "G1", "G2", "G3", "G4"}});
    // Each pair is a group and a bit. All named flags but the first point at bit 0 of group 1,
    // flag 60 among them, and this is what puts the first gang at group 2.
    d.namedFlags.assign(1694, {1, 0});
    d.namedFlags[0] = {0, 0};
    return zelk_test::write_scenario_state(d);
}

class StreetGangs : public ::testing::Test {
protected:
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        g_pSaveData = &save;
        image = GangImage();
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        // The two groups before the gangs have one flag each, so a count of 5 confirms that the
        // gangs really begin at this index.
        ASSERT_EQ(CScenarioState::GroupFlagCount(kFirstGangGroup), 5);
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        savedScenario = g_pScenarioManager;
        g_pScenarioManager = &scenario;
        savedRandom = g_pMtRandom;
        random.Seed(7);
        g_pMtRandom = &random;
        ProtagonistStandIn = 0;
        stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        ASSERT_NE(stage, nullptr);
        stage->m_stageId = 0;
        encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
        ASSERT_NE(encount, nullptr);
    }
    void TearDown() override {
        // The actions go first, while the managers, the scenario state and the save data they were
        // created with are still in place.
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        g_pScenarioManager = savedScenario;
        g_pMtRandom = savedRandom;
        CScenarioState::Destroy();
        g_pSaveData = nullptr;
    }
    // Raises one flag of gang g, counted from 0: finishing gang 2 sets bit 4 of group 4.
    static void Gang(int32_t g, int32_t bit) { CScenarioState::SetFlag(kFirstGangGroup + g, bit, 1); }
    // Lowers all 30 gang flags, five for each of six gangs, because the cases run on one shared
    // state and would otherwise inherit each other's progress.
    static void ClearGangs() {
        for (int32_t g = 0; g < 6; ++g)
            for (int32_t b = 0; b < 5; ++b) CScenarioState::SetFlag(kFirstGangGroup + g, b, 0);
    }
    // An encounter table whose area 0 draws only kind 4 (the gangs) once a gang is finished.
    void GangTable() {
        zelk_test::RandomEncountSpec s;
        s.stages = {{0, 0, 0, 1, 1, 4}};
        s.areas = {{0, {0, 0, 0, 0, 1}, 1, {11, 12, 13, 14, 15}}};
        s.sizes = {{1, 1, 1, 0, 0}};
        s.lists = {zelk_test::EncounterListSpec{}};
        s.weights = {{0, {1, 0, 0, 0, 0}, 1}};
        s.grid = true;
        s.grids[0] = std::vector<uint32_t>(10, 500);
        bytes = zelk_test::write_random_encount(s);
        ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
        // The scenario manager is handed a pointer to the parsed file, so the file and its bytes
        // are fixture members that outlast this method.
        scenario.ready_files[kRandomEncountScenarioFile] = &file;
    }

    CSaveData save;
    std::vector<uint8_t> image;
    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CScenarioManager scenario;
    CScenarioManager* savedScenario = nullptr;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    CActionStage* stage = nullptr;
    CActionRandomEncount* encount = nullptr;
    std::string bytes;
    CFileRandomEncount file{"random_encount.bin", 2, kFileLoadAlloc, 0};
};

TEST_F(StreetGangs, TheQuestStateReadsEachGangsOwnLastBits) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> flags;  // (gang, bit)
        int32_t quest, finished;
        bool finalStage;
    };
    // The running quest is a gang that is started but not finished, and the final stage is asked
    // of that gang alone. In the last row gang 0 is finished, so its bit 3 no longer counts; gang
    // 4 is the quest and has not reached its own final stage.
    const Case cases[] = {
        {"nothing started", {}, -1, 0, false},
        {"gang 2 running", {{2, kStarted}}, 2, 0, false},
        {"gang 2 finished", {{2, kStarted}, {2, kFinished}}, -1, 1, false},
        {"gang 1 at its final stage", {{1, kStarted}, {1, kFinalStage}}, 1, 0, true},
        {"the final stage of a finished gang", {{0, kStarted}, {0, kFinalStage}, {0, kFinished}, {4, kStarted}}, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGangs();
        for (const auto& [g, bit] : c.flags) Gang(g, bit);
        EXPECT_EQ(encount->CurrentGangQuest(), c.quest);
        EXPECT_EQ(encount->FinishedGangCount(), c.finished);
        EXPECT_EQ(encount->IsGangFinalStage(), c.finalStage);
    }
}

// Without a running quest and with three gangs finished, a new gang group is drawn from gangs 0 and 2 while
// fewer than two gangs already have a group: the group being made is not one of them.
TEST_F(StreetGangs, ANewGangGroupDoesNotCountItselfAmongTheGroupsThatExist) {
    GangTable();
    for (int32_t g = 0; g < 3; ++g) {
        Gang(g, kStarted);
        Gang(g, kFinished);
    }
    ASSERT_EQ(encount->FinishedGangCount(), 3);
    // The three gangs keep their started bit after finishing, so -1 here depends on the finished
    // bit taking precedence.
    ASSERT_EQ(encount->CurrentGangQuest(), -1);
    // Slot 0 already holds a group, that of gang 5 in area 7. One existing group is still fewer
    // than two; if the group being made in slot 1 were counted as well, the total would be 2 and
    // the draw from gangs 0 and 2 would no longer apply.
    EncounterSlot* existing = encount->GetSlot(0);
    existing->state = kEncounterWaiting;
    existing->kind = 4;
    existing->gang = 5;
    existing->areaId = 7;
    std::set<uint32_t> drawn;
    for (int32_t i = 0; i < 24; ++i) {
        // The slot is wiped and its area set to -1 before each try, so the group made in the round
        // before cannot be counted as an existing one.
        EncounterSlot* s = encount->GetSlot(1);
        *s = EncounterSlot{};
        s->areaId = -1;
        encount->GenerateEncounter(*s, 0, 0, 2000 + i);
        ASSERT_EQ(s->kind, 4u);
        drawn.insert(s->gang);
        // The message type follows from the gang drawn: 10 for gang 0 and 12 for gang 2.
        EXPECT_EQ(s->talk.messageType, 10 + s->gang);
    }
    // Gang 1 is finished too but must not be drawn, while 0 and 2 must both turn up within the 24
    // tries.
    EXPECT_EQ(drawn, (std::set<uint32_t>{0, 2}));
}

}  // namespace random_encount_gangs_test
}  // namespace

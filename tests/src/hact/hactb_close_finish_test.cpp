// What the heat-action manager's play, close and finish states hand back to the game: the conditions a
// chained heat action starts from, the end flag through the story's queue and the scenario step it starts,
// and the player's pose on a seamless exit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/fighter/fighter.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_manager.h"
#include "src/human_render.h"
#include "src/mission/mission_stack.h"
#include "src/motion/human_motion.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/scenario_data_install.h"
#include "tests/support/scenario_state_writer.h"

namespace {
namespace hactb_close_finish_test {

struct Rig {
    std::string table;
    CActionHActManager* manager = nullptr;
    Rig() {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "first";
        e.archiveNo = 5;
        e.kind = 2;
        spec.entries.push_back(e);
        table = zelk_test::write_hact_table(spec);
        manager = new CActionHActManager(112, 0, 0, kActionNoParent);
        EXPECT_TRUE(zelk_test::InstallHActTable(manager, table));
        manager->m_entryIndex = 0;
    }
    ~Rig() { delete manager; }
};

TEST(HActCloseFinish, ThePlayStartsWithoutTheConditionsOfTheHeatActionBefore) {
    Rig rig;
    CActionHActManager& m = *rig.manager;
    m.EnterLoadState();
    m.m_conditionFlags = 0x81;
    m.SetConditionFlags(0x30, 0);
    m.m_nextState = eHActPlay;
    m.EnterPlayState();
    EXPECT_EQ(m.m_conditionFlags, 0u);
    EXPECT_EQ(m.m_pendingConditionFlags, 0u);
    EXPECT_FALSE(m.TestConditionFlags(0x01, 0));
    m.EnterFinishState();
}

// A draw mode that turned the renderer's shadow switch on during the heat action leaves it off at the end.
TEST(HActCloseFinish, TheEndTurnsTheDrawModesShadowSwitchOff) {
    Rig rig;
    CActionHActManager& m = *rig.manager;
    m.EnterLoadState();
    m.m_nextState = eHActPlay;
    m.EnterPlayState();
    HActDrawObjectBase object;
    object.RequestDrawMode(3);
    ASSERT_NE(HumanRenderFlags & kHActHumanDrawStateBit, 0u);
    m.EnterFinishState();
    EXPECT_EQ(HumanRenderFlags & kHActHumanDrawStateBit, 0u);
    HumanRenderFlags = 0;
}

// The story's flags and a scenario table in which the end flag "HACT_END" triggers one battle step, beside an
// encounter fight (its parameters 28 and 35 set) whose start and end hooks are counted.
int32_t g_encounterStarts = 0, g_encounterEnds = 0;

class HActCloseStory : public ::testing::Test {
protected:
    static constexpr uint32_t kEncounter = 0x01000000, kTriggered = 0x01000001;
    void SetUp() override {
        savedSave = g_pSaveData;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        zelk_test::ScenarioStateDesc d;
        d.groups.push_back({"MAIN", {"START", "F_ONE"}});
        d.groups.push_back({"HACT_END", {"DONE"}});
        d.namedFlags.assign(4, {0, 0});
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        ASSERT_TRUE(CScenarioState::FindGroupByName("HACT_END", &group, &bit));
        savedScenarios = g_pScenarioManager;
        scenarios = std::make_unique<CScenarioManager>();
        g_pScenarioManager = scenarios.get();
        zelk_test::ScenarioEntrySpec encounter;
        encounter.kind = 1;
        encounter.missionType = 401;
        encounter.params = zelk_test::scenario_list({zelk_test::scenario_item(28, {1}), zelk_test::scenario_item(35, {1})});
        zelk_test::ScenarioEntrySpec triggered;
        triggered.kind = 1;
        triggered.missionType = 402;
        triggered.conditions = zelk_test::scenario_item(16, {group, bit, 1});
        zelk_test::ScenarioGroupSpec g;
        g.number = kEncounter >> 16;
        g.kind = 1;
        g.entries = {encounter, triggered};
        zelk_test::ScenarioFileSpec spec;
        spec.groups = {g};
        spec.triggerGroups = {uint32_t(group)};
        tables = std::make_unique<zelk_test::InstalledScenarioData>(*scenarios, spec);
        ASSERT_TRUE(tables->Converted());
        g_encounterStarts = g_encounterEnds = 0;
        scenarios->SetEncounterHooks([] { ++g_encounterStarts; }, [] { ++g_encounterEnds; });
        CMissionStack::SetScenarioId(kNoScenario);
        CMissionStack::SetSecondScenarioId(0);
    }
    void TearDown() override {
        CMissionStack::SetScenarioId(kNoScenario);
        CMissionStack::SetSecondScenarioId(0);
        tables.reset();
        g_pScenarioManager = savedScenarios;
        scenarios.reset();
        CScenarioState::Destroy();
        g_pSaveData = savedSave;
    }
    CSaveData* savedSave = nullptr;
    std::unique_ptr<CSaveData> save;
    std::vector<uint8_t> image;
    CScenarioManager* savedScenarios = nullptr;
    std::unique_ptr<CScenarioManager> scenarios;
    std::unique_ptr<zelk_test::InstalledScenarioData> tables;
    int32_t group = -1, bit = -1;
};

TEST_F(HActCloseStory, TheEndFlagIsQueuedOnceAndStartsTheScenarioItTriggers) {
    Rig rig;
    CActionHActManager& m = *rig.manager;
    m.SetEndFlagName("HACT_END");
    m.m_nextState = eHActClose;
    m.UpdateCloseState();
    EXPECT_EQ(CScenarioState::IsGroupQueued(group), 1);
    EXPECT_EQ(CScenarioState::QueuedCount(), 1);
    EXPECT_EQ(CScenarioState::TestFlag(group, bit, 1), 0) << "queued, not set at once";
    EXPECT_EQ(scenarios->GetCurrentScenario(), kTriggered);
    EXPECT_EQ(CMissionStack::GetScenarioId(), kTriggered) << "the story's own step, not an override";
    EXPECT_EQ(scenarios->GetOverride(), -1);
    EXPECT_EQ(m.m_endFlagName[0], '\0');
    EXPECT_EQ(m.m_nextState, eHActClose);
    m.UpdateCloseState();  // the name is spent: the close goes on to the finish
    EXPECT_EQ(m.m_nextState, eHActFinish);
    EXPECT_EQ(CScenarioState::QueuedCount(), 1);
}

// An end flag the story has already set queues nothing and leaves the story where it is.
TEST_F(HActCloseStory, AnEndFlagAlreadySetLeavesTheStoryWhereItIs) {
    CScenarioState::SetFlag(group, bit, 1);
    CMissionStack::SetScenarioId(kEncounter);  // the story has gone on past the flag's step
    const uint32_t before = CMissionStack::GetScenarioId();
    Rig rig;
    CActionHActManager& m = *rig.manager;
    m.SetEndFlagName("HACT_END");
    m.m_nextState = eHActClose;
    m.UpdateCloseState();
    EXPECT_EQ(CScenarioState::QueuedCount(), 0);
    EXPECT_EQ(CMissionStack::GetScenarioId(), before);
    EXPECT_NE(CMissionStack::GetScenarioId(), kTriggered);
    EXPECT_EQ(m.m_endFlagName[0], '\0') << "the name is spent all the same";
}

// A heat action that ends an encounter fight's story step must not tear the fight's preparations down
// (pending fighters, caption, motion archives, pre-battle camera): the encounter's end hook does not run.
TEST_F(HActCloseStory, TheScenarioStepOfTheEndFlagLeavesARunningEncounterFightPrepared) {
    scenarios->SetCurrentScenario(int32_t(kEncounter));
    ASSERT_EQ(g_encounterStarts, 1);
    ASSERT_EQ(scenarios->GetStartedEncounter(), int32_t(kEncounter));
    Rig rig;
    CActionHActManager& m = *rig.manager;
    m.SetEndFlagName("HACT_END");
    m.m_nextState = eHActClose;
    m.UpdateCloseState();
    EXPECT_EQ(g_encounterEnds, 0);
    EXPECT_EQ(scenarios->GetStartedEncounter(), int32_t(kEncounter));
    EXPECT_EQ(scenarios->GetOverride(), -1) << "no override is left behind";
    EXPECT_EQ(CMissionStack::GetScenarioId(), kTriggered);
    EXPECT_EQ(g_encounterStarts, 1);
}

TEST(HActCloseFinish, ASeamlessExitPosesThePlayerOnceAtTheFinish) {
    for (const int32_t seamless : {0, 1}) {
        zelk_test::TestFighterSlots slots;
        Fighter player;
        slots.SetPlayer(&player);
        Motion::HumanMotion* motion = Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1);
        player.m_motion = motion;
        motion->stateFlags2 &= ~Motion::kHumanEvaluated;
        {
            Rig rig;
            CActionHActManager& m = *rig.manager;
            m.EnterLoadState();
            m.m_seamlessExit = seamless;
            m.EnterFinishState();
        }
        EXPECT_EQ((motion->stateFlags2 & Motion::kHumanEvaluated) != 0, seamless != 0) << seamless;
        player.m_motion = nullptr;
        delete motion;
    }
}

}  // namespace hactb_close_finish_test
}  // namespace

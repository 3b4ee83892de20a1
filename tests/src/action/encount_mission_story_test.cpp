// The encounter mission over a story state read from a "scenario_state.bin" image, whose flag groups are
// smaller than 32 bits: the completed bit of an assignment is its group's own last bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_encount_mission.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_action.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/encount_conversation.h"
#include "tests/support/encount_table_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace {
namespace encount_mission_story_test {

using zelk_test::EncountRowSpec;

// The groups of the image: the district's assignments lie strictly between groups 2 and 6.
constexpr int32_t kGroupA = 3;  // 6 flags
constexpr int32_t kGroupB = 4;  // 4 flags
constexpr int32_t kGroupC = 5;  // 5 flags
constexpr int32_t kVariantGroup = 9;

std::vector<uint8_t> StoryImage() {
    zelk_test::ScenarioStateDesc d;
    d.groups = {
        {"START", {"S0"}},
        {"MISC", {"NONE", "OPEN"}},
        {"ENC_FIRST", {"F"}},
        {"ENC_A", {"A0", "A1", "A2", "A3", "A4", "A5"}},
        {"ENC_B", {"B0", "B1", "B2", "B3"}},
        {"ENC_C", {"C0", "C1", "C2", "C3", "C4"}},
        {"ENC_LAST", {"L"}},
        {"ROOF_FIRST", {"F"}},
        {"ROOF_LAST", {"L"}},
        {"VARIANT", {"V0", "V1", "V2"}},
    };
    // Every named flag the mission reads but these few is a clear bit of MISC.
    d.namedFlags.assign(1412, {1, 0});
    d.namedFlags[0] = {0, 0};
    d.namedFlags[63] = {uint16_t(kVariantGroup), 0};
    d.namedFlags[64] = {2, 0};
    d.namedFlags[65] = {6, 0};
    d.namedFlags[66] = {7, 0};
    d.namedFlags[67] = {8, 0};
    d.namedFlags[1180] = {1, 1};
    d.counters = {{"DONE", 0, 100}};
    d.namedCounters.assign(3, {0, 0});
    return zelk_test::write_scenario_state(d);
}

int g_flagReactions = 0;
void CountReaction() { ++g_flagReactions; }

class EncounterMissionStory : public ::testing::Test {
protected:
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        g_pSaveData = &save;
        image = StoryImage();
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        ASSERT_TRUE(CScenarioState::IsReady());
        ASSERT_EQ(CScenarioState::GroupFlagCount(kGroupA), 6);
        CScenarioState::SetNamedFlag(1180, 1);  // the assignments are open
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        ProtagonistStandIn = 3;
        CurrentMissionStandIn = &mission;
        stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        stage->m_stageId = 0;
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        slots.SetPlayer(&player);
        player.SetPosition(EntityVec4{0, 0, 0, 0});
        player.SetAngle(0);
        savedHook = CScenarioState::s_onFlagChange;
        CScenarioState::s_onFlagChange = CountReaction;
        g_flagReactions = 0;
    }
    void TearDown() override {
        CScenarioState::s_onFlagChange = savedHook;
        slots.Reset();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        ProtagonistStandIn = 0;
        CurrentMissionStandIn = nullptr;
        CScenarioState::Destroy();
        g_pSaveData = nullptr;
    }
    CActionEncountMission* Start(const std::vector<EncountRowSpec>& rows) {
        EXPECT_TRUE(data.GiveTable(talk, rows));
        EXPECT_TRUE(data.GivePoints(talk, points));
        auto* m = dynamic_cast<CActionEncountMission*>(CreateAction(kEncountMissionActionId, nullptr));
        m->Update();  // Init
        return m;
    }
    // A talk point of the stage: it takes effect with the next Start.
    void Point(uint32_t key, float x, float z) { points[key] = {x, 0, z}; }
    static bool Flag(int32_t group, int32_t bit) { return CScenarioState::TestFlag(group, bit, 1) != 0; }
    static void SetFlag(int32_t group, int32_t bit) { CScenarioState::SetFlag(group, bit, 1); }
    // The flags of a group as a bit mask.
    static uint32_t Bits(int32_t group) {
        uint32_t mask = 0;
        for (int32_t b = 0; b < CScenarioState::GroupFlagCount(group); ++b) mask |= Flag(group, b) ? 1u << b : 0u;
        return mask;
    }

    CSaveData save;
    std::vector<uint8_t> image;
    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CMission mission;
    CActionStage* stage = nullptr;
    CCCC* talk = nullptr;
    zelk_test::EncountConversationData data;
    std::map<uint32_t, std::array<float, 3>> points;
    Fighter player;
    zelk_test::TestFighterSlots slots;
    void (*savedHook)() = nullptr;
};

// A restart of the game keeps completed assignments, completes the ones a script finished (the bit before
// the last) and clears the others, without a change reaction for each flag.
TEST_F(EncounterMissionStory, AGameRestartKeepsCompletedAssignmentsByTheirOwnLastBit) {
    CActionEncountMission* m = Start({{uint16_t(kGroupA), 0, 1}});
    ASSERT_EQ(m->state, 1);
    SetFlag(kGroupA, 0);
    SetFlag(kGroupA, 5);  // completed
    SetFlag(kGroupB, 0);
    SetFlag(kGroupB, 2);  // finished by a script
    SetFlag(kGroupC, 0);
    SetFlag(kGroupC, 1);  // merely started
    // Nothing is offered, so that only the restart's own work shows.
    CScenarioState::SetNamedFlag(1180, 0);
    g_flagReactions = 0;
    m->OnGameRestart();
    EXPECT_EQ(Bits(kGroupA), 0x21u);
    EXPECT_EQ(Bits(kGroupB), 0xDu);
    EXPECT_EQ(Bits(kGroupC), 0u);
    EXPECT_EQ(g_flagReactions, 0);
    EXPECT_EQ(CScenarioState::Get()->hooksEnabled, 1u) << "the reactions are on again";
    EXPECT_EQ(m->state, 1);
    EXPECT_EQ(m->pendingDelay, 8.0f);
}

// An assignment left behind when its cooldown ends is completed in its group's last bit.
TEST_F(EncounterMissionStory, TheCooldownCompletesAStartedAssignmentInItsLastBit) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{uint16_t(kGroupA), 0, 1}});
    m->ChooseSpots();
    m->Update();
    ASSERT_EQ(m->state, 2);
    ASSERT_TRUE(Flag(kGroupA, 0));
    m->Complete();
    player.SetPosition(EntityVec4{0, 0, -100, 0});
    m->timer = 7200.0f;
    m->Update();
    EXPECT_TRUE(Flag(kGroupA, 5));
    EXPECT_EQ(m->state, 1);
}

// A spot whose every assignment is completed offers them again: their flags are cleared quietly, and the
// variant roll that follows is quiet too. An open assignment beside a completed one is the one offered.
TEST_F(EncounterMissionStory, ASpotWhoseAssignmentsAreAllCompletedOffersThemAgainQuietly) {
    Point(1, 0, 45);
    Point(2, 0, 45);
    CActionEncountMission* m =
        Start({{uint16_t(kGroupA), 0, 1}, {uint16_t(kGroupC), 0, 1}, {uint16_t(kGroupB), 1, 2}});
    SetFlag(kGroupA, 0);
    SetFlag(kGroupA, 5);
    SetFlag(kGroupC, 4);
    SetFlag(kGroupB, 3);
    g_flagReactions = 0;
    m->ChooseSpots();
    m->RollVariant();
    ASSERT_NE(m->spots[0].row, nullptr);
    ASSERT_NE(m->spots[1].row, nullptr);
    EXPECT_EQ(Bits(kGroupA), 0u);
    EXPECT_EQ(Bits(kGroupB), 0u);
    EXPECT_EQ(Bits(kGroupC), 0u);
    EXPECT_EQ(__builtin_popcount(Bits(kVariantGroup)), 1);
    EXPECT_EQ(g_flagReactions, 0);
    EXPECT_EQ(CScenarioState::Get()->hooksEnabled, 1u);
    SetFlag(kGroupA, 5);
    for (int i = 0; i < 8; ++i) {
        m->ChooseSpots();
        ASSERT_NE(m->spots[0].row, nullptr);
        EXPECT_EQ(m->spots[0].row->flagGroup, kGroupC) << i;
    }
}

// The talk-data refresh hands the mission its clock ticks: a new clock word ends a cooling assignment as
// completed, and lets a running one go; either write refreshes the story state.
TEST_F(EncounterMissionStory, ClockTicksFromTheTalkRefreshEndAssignments) {
    auto refresh = [&] {
        talk->talkDbDirty = 1;
        ReevaluateTalkDb(*talk);
    };
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{uint16_t(kGroupA), 0, 1}});
    const int32_t savedClock = g_GameTimeOfDay;
    struct Case {
        const char* what;
        int32_t state;
        bool completed;
        int32_t after;
    };
    const Case cases[] = {{"cooling down", 3, true, 1}, {"running", 2, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t b = 0; b < 6; ++b) CScenarioState::SetFlag(kGroupA, b, 0);
        g_GameTimeOfDay = 5;
        player.SetPosition(EntityVec4{0, 0, 0, 0});
        m->state = 1;
        m->recentSpots[0][0] = m->recentSpots[0][1] = -1;
        m->ChooseSpots();
        m->Update();
        ASSERT_EQ(m->state, 2);
        m->state = c.state;
        g_GameTimeOfDay = 6;
        refresh();
        EXPECT_EQ(talk->talkDbDirty, 1) << "the flag's write asks the talks to be evaluated again";
        EXPECT_EQ(Flag(kGroupA, 5), c.completed);
        EXPECT_EQ(m->state, c.after);
    }
    g_GameTimeOfDay = savedClock;
}

// The mission counts its timer in its own frame step: at half speed a frame adds half a step.
TEST_F(EncounterMissionStory, TheTimerAdvancesByTheActionsFrameStep) {
    CActionEncountMission* m = Start({{uint16_t(kGroupA), 0, 1}});
    ASSERT_EQ(m->state, 1);
    actions->SetTimeScale(m->GetTimeGroup(), 0.5f);
    actions->RunFrame();
    m->timer = 0.0f;
    actions->RunFrame();
    EXPECT_FLOAT_EQ(m->timer, 0.5f);
    EXPECT_FLOAT_EQ(m->frameStep, 0.5f);
}

}  // namespace encount_mission_story_test
}  // namespace

// The crane game's own mission (216), switched to by the mission manager from the street's adventure mission
// and stepped as the frame steps it: the mission first, then every live action's passes. The mission's own
// action is the selector; the game is the booth machine's (made here once the mission runs, as the stage's
// machine makes it), and it runs alone, as a minigame mission has it.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include "src/action/screen_fade.h"
#include "src/mission/mission_stack.h"
#include "src/save_data/system_data.h"
#include "tests/src/mission/mission_fixture.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

constexpr int32_t kCraneMissionType = 216;
constexpr int32_t kAdventureMissionType = 300;

class CraneMission : public CraneVisit {
protected:
    zelk_test::ScenarioTablesScope tables{true};
    zelk_test::ArenaStateScope arena;
    zelk_test::WrittenStoryState story;

    void SetUp() override {
        CraneVisit::SetUp();
        if (HasFatalFailure()) return;
        // The game comes with the mission's stage, not before it.
        game->DestroyNow();
        game = nullptr;
        org = nullptr;
        // So does the select-button pause.
        pause->DestroyNow();
        pause = nullptr;
        CreateAction(0, nullptr);
        scenarios = new CScenarioManager();
        g_pScenarioManager = scenarios;
        CreateMissionManager();
        ASSERT_NE(g_pMissionManager, nullptr);
        ASSERT_TRUE(story.Install());
        CMissionStack::SetStageId(-1);
        CreateSettingsSnapshot();
        CreateAction(kCCCCActionId, nullptr);
        if (CMissionVal* val = GetMissionVal()) val->handOver = 1;
        ScreenFadeReset();
        throughManager = true;
    }
    void TearDown() override {
        DestroySettingsSnapshot();
        CMissionStack::SetStageId(0);
        ShutdownMissions();
        DestroyMissionManager();
        delete scenarios;
        g_pScenarioManager = nullptr;
        ScreenFadeReset();
        snd_cue::ResetDeferredQueue();
        CraneVisit::TearDown();
    }
    CMissionManager& Missions() { return *g_pMissionManager; }
    // One frame as the main loop runs it: the mission manager, then the actions.
    void MissionFrame(uint32_t held = 0, uint32_t pressed = 0) {
        Missions().Step();
        Frame(held, pressed);
    }
    bool EndRequested() { return Missions().m_requestedType == kAdventureMissionType; }
    // From the street, into the crane mission until it runs; then the booth's machine makes the game.
    void EnterMission() {
        Missions().m_mainMission->m_desc.type = kAdventureMissionType;
        CMissionStack::SetMissionType(kAdventureMissionType);
        ASSERT_TRUE(Missions().RequestMission(kCraneMissionType));
        auto running = [this] {
            return Missions().m_switchState == 0 && Missions().m_currentType == kCraneMissionType &&
                   Missions().m_mainMission->m_state == eMissionRunning;
        };
        for (int32_t i = 0; i < 600 && !running(); ++i) MissionFrame();
        ASSERT_EQ(Missions().m_currentType, kCraneMissionType);
        ASSERT_EQ(Missions().m_mainMission->m_state, eMissionRunning);
        ASSERT_NE(dynamic_cast<CActionMini14Klimbo_selector*>(GetActionById(kCraneSelectorActionId)), nullptr);
        game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        ASSERT_NE(game, nullptr);
        org = game->organizer;
        ASSERT_NE(org, nullptr);
        ASSERT_NE(org->flags & kUfoStandAlone, 0u) << "the mission's booth stands alone";
    }

    CScenarioManager* scenarios = nullptr;
};

// Walking about the booth ends nothing; once the player has sat at a machine and left it, the screen fades
// out and the mission finishes, asking for the street it came from.
TEST_P(CraneMission, LeavingTheMachineFadesOutAndFinishesTheMissionBackToTheStreet) {
    EnterMission();
    ASSERT_FALSE(HasFatalFailure());
    SetMoney(0);
    Stock(0, 5);
    Run(FramesFor(2.0f));
    EXPECT_FALSE(EndRequested()) << "nothing ends before a machine was played";
    EnterMachine(0);
    ASSERT_FALSE(HasFatalFailure());
    MissionFrame();
    MissionFrame();
    EXPECT_FALSE(EndRequested()) << "nothing ends while he is at the machine";

    for (int32_t i = 0; i < FramesFor(1.0f); ++i) MissionFrame();
    MissionFrame(Cancel(), Cancel());
    ASSERT_EQ(org->phase, kPhaseOutside);
    int32_t endAt = -1;
    float coverAtEnd = 0.0f;
    for (int32_t frame = 0; frame < 400 && endAt < 0; ++frame) {
        MissionFrame();
        if (EndRequested()) {
            endAt = frame;
            coverAtEnd = g_ScreenFade.alpha;
        }
    }
    ASSERT_GE(endAt, 0) << "the mission ends";
    EXPECT_GE(endAt, CActionMini14Klimbo_selector::kLeaveFadeFrames) << "after the fade";
    EXPECT_GE(coverAtEnd, 1.0f) << "the screen is covered when the street is asked for";
    EXPECT_EQ(Missions().m_currentType, kCraneMissionType) << "it is the crane's own mission that ends";
    EXPECT_EQ(Missions().m_switchState, 1) << "the switch back is under way";
    for (int32_t i = 0; i < 60 && GetActionById(kCraneSelectorActionId) != nullptr; ++i) MissionFrame();
    EXPECT_EQ(GetActionById(kCraneSelectorActionId), nullptr) << "the crane's mission stops and lets its action go";
}

// The menu's quit retires the mission itself, and the leave it causes ends nothing a second time (which would
// take the mission stack one level further than the street).
TEST_P(CraneMission, AQuitFromTheMenuEndsTheMissionOnceBackToTheStreet) {
    EnterMission();
    ASSERT_FALSE(HasFatalFailure());
    SetMoney(0);
    Stock(0, 5);
    EnterMachine(0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(CMissionStack::GetMissionType(), kAdventureMissionType);
    // The menu of the select-button pause that the mission brought up.
    auto* menu = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    ASSERT_NE(menu, nullptr);
    menu->Quit();
    ASSERT_TRUE(EndRequested()) << "the quit retires the mission";
    MissionFrame();
    EXPECT_EQ(org->phase, kPhaseOutside) << "the quit leaves the machine";
    for (int32_t frame = 0; frame < CActionMini14Klimbo_selector::kLeaveFadeFrames * 2; ++frame) MissionFrame();
    EXPECT_EQ(CMissionStack::GetMissionType(), kAdventureMissionType) << "the stack was taken back once: the street";
    EXPECT_EQ(Missions().m_requestedType, kAdventureMissionType);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneMission, ::testing::Values(60), [](const ::testing::TestParamInfo<int32_t>& info) {
    return "fps" + std::to_string(info.param);
});

}  // namespace
}  // namespace crane_test

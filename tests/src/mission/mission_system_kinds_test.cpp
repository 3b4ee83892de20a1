#include <gtest/gtest.h>
#include "src/file/file_wdraccessory.h"
#include "src/file/file_pause_item.h"
#include "src/file/file_human_model.h"
#include "src/file/file_explanation.h"
#include "src/file/file_environment.h"
#include "src/file/first_load.h"
#include "src/file/file_manager.h"
#include "tests/support/stage_flag_writer.h"
#include "src/file/file_stage_flag.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "src/action/action_message.h"
#include "src/action/action_result.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/shared_mode_word.h"
#include "src/action/screen_fade.h"
#include "src/app/startup.h"
#include "src/action/action_event.h"
#include "src/action/action_movie.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_yes_no.h"
#include "src/file/install.h"
#include "src/mission/mission_command.h"
#include "src/msg/language_index.h"
#include "src/mission/mission_event_replay.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_resume.h"
#include "src/action/action_ultimate.h"
#include "src/save_data/game_records.h"
#include "src/mission/mission_story.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/system_data.h"
#include "src/file/file_item.h"
#include "src/hud/gauge.h"
#include "src/hud/start_caption.h"
#include "src/action/action_one_sheet.h"
#include "src/story/title.h"
#include "src/motion/motion_manager.h"
#include "src/cse/cse_resident.h"
#include "src/story/ultimate_box.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/title_layouts.h"

namespace {

constexpr int32_t kYesNoActionIdForTest = 88;

// Covers the screen at once, so that the waits for a finished fade pass.
void CoverScreenNow() {
    ScreenFadeReset();
    ScreenFadeStart(1, 1.0f, -1);
    ScreenFadeUpdate();
    ASSERT_TRUE(ScreenFadeIsDone());
}

class SystemMissions : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        system = std::make_unique<CSystemData>();
        g_pSystemData = system.get();
        g_eventReplayList = EventReplayList{};
        g_MissionGlobals = MissionGlobalsStandIn{};
        DestroySettingsSnapshot();
        CreateSettingsSnapshot();
        g_UnlockedTrophies = 0;
        CMissionStack::SetScenarioId(0);
        GetMissionVal()->handOver = 1;
        ScreenFadeReset();
    }
    void TearDown() override {
        missions.clear();
        g_eventReplayList = EventReplayList{};
        g_MissionGlobals = MissionGlobalsStandIn{};
        DestroySettingsSnapshot();
        g_pSystemData = nullptr;
        MissionGame::TearDown();
    }
    // The title screen up with its layouts built, before the title mission looks for it (the layouts'
    // projects must be mounted).
    CActionTitle* MakeReadyTitle() {
        auto* screen = dynamic_cast<CActionTitle*>(CreateAction(kTitleActionId, nullptr));
        for (int i = 0; i < 3 && screen != nullptr && !screen->IsReady(); ++i) {
            zelk_test::CseProjects::Pump();
            screen->Update();
        }
        EXPECT_TRUE(screen != nullptr && screen->IsReady());
        return screen;
    }
    // A mission of the type as the manager builds it, owned by the test.
    template <class T>
    T* Build(int32_t type) {
        CMission* m = CreateMission(FindMissionDesc(MissionDescList, type));
        EXPECT_NE(m, nullptr) << type;
        if (m == nullptr) return nullptr;
        AttachMissionObjects(m);
        missions.emplace_back(m);
        T* kind = dynamic_cast<T*>(m);
        EXPECT_NE(kind, nullptr) << type;
        return kind;
    }
    // Runs the phase and then the phases it requests, until one waits (repeats itself) or reaches 0.
    static std::vector<int32_t> Run(CMissionImpBase* m, int32_t phase, int32_t frames = 20) {
        std::vector<int32_t> ran;
        m->RequestPhase(phase);
        for (int32_t i = 0; i < frames; ++i) {
            m->Update();
            if (ran.empty() || ran.back() != m->m_phase) ran.push_back(m->m_phase);
            if (m->m_requestedPhase == 0 || (m->m_requestedPhase == -1 && i > 0)) break;
        }
        if (m->m_requestedPhase == 0) ran.push_back(0);
        return ran;
    }
    // Drops the request a mission made, so that the next case starts from an idle manager.
    void ForgetRequest() {
        Manager().m_switchState = 0;
        Manager().m_requestedType = -1;
    }
    void AddScenario(uint32_t group, std::vector<CScenarioManager::Scenario> list) {
        CScenarioManager::Group g;
        g.number = group;
        g.scenarios = std::move(list);
        scenarios->m_groups.push_back(std::move(g));
    }

    std::unique_ptr<CSystemData> system;
    std::vector<std::unique_ptr<CMission>> missions;
};

// ------------------------------------------------------------------------------------ return to title

TEST_F(SystemMissions, AResetWipesTheWorldOnceThenRequestsTheTypeAFreshStartBeginsWith) {
    RequestStartMission(-1);  // afterResetType 102
    ASSERT_GT(StepUntilIdle(), 0);
    std::vector<int32_t> early;  // events 0 and 1 as they are heard
    CMissionCallBackListener listener(9, "test");
    listener.Bind(0, std::function<void()>([&] { early.push_back(0); }));
    listener.Bind(1, std::function<void()>([&] { early.push_back(1); }));
    save->m_image[100] = 7;
    ASSERT_NE(g_missionStack, nullptr);
    g_missionStack->Push();
    auto* talkWindow = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
    ASSERT_NE(talkWindow, nullptr);
    talkWindow->SetStyle(3);
    talkWindow->Control(eMessageOpen);
    SharedModeWord = 1;
    ASSERT_TRUE(Manager().RequestMission(124));
    // The reset requests its successor in the frame it becomes current, so the switch never rests between.
    for (int32_t frame = 0; frame < 50 && Manager().m_currentType != 124; ++frame) {
        Manager().Step();
        ScreenFadeUpdate();
    }
    ASSERT_NE(dynamic_cast<CMissionSoftwareReset*>(Manager().m_mainMission), nullptr);
    EXPECT_EQ(SharedModeWord, 0u);
    EXPECT_TRUE(early.empty()) << "events 0 and 1 wait for the switch away from the reset";
    // The game data record was reset and the stack emptied; the type of a fresh start is requested.
    EXPECT_EQ(save->m_image[100], 0);
    EXPECT_LT(g_missionStack->Top(), 0);
    EXPECT_EQ(Manager().m_requestedType, 102);
    EXPECT_NE(Manager().m_switchState, 0);
    // The second switch clears the stack and keeps the screen black, but does not wipe the world again.
    save->m_image[100] = 9;
    g_missionStack->Push();
    for (int32_t frame = 0; frame < 200 && Manager().m_currentType != 102; ++frame) {
        Manager().Step();
        ScreenFadeUpdate();
    }
    EXPECT_EQ(Manager().m_currentType, 102);
    EXPECT_EQ(save->m_image[100], 9);
    EXPECT_LT(g_missionStack->Top(), 0);
    EXPECT_EQ(early, (std::vector<int32_t>{0, 1}));
    // The talk window was reset with the world: closed, in the standard style. It is one of the boot actions
    // the boot load drops and makes again on a reset, so it is looked up afresh.
    talkWindow = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId));
    ASSERT_NE(talkWindow, nullptr);
    EXPECT_EQ(talkWindow->openCount, 0);
    EXPECT_EQ(talkWindow->GetStyle(), 0);
}

// A survival run still under way when the game is reset is broken off: the reset tells the run to carry
// nothing of it over into the real game data.
TEST_F(SystemMissions, AResetBreaksOffASurvivalRun) {
    RequestStartMission(-1);
    ASSERT_GT(StepUntilIdle(), 0);
    auto* run = dynamic_cast<CActionSurvivalBattleManager*>(CreateAction(kSurvivalBattleManagerId, nullptr));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->keepNothing, 0);
    ASSERT_TRUE(Manager().RequestMission(124));
    for (int32_t frame = 0; frame < 50 && Manager().m_currentType != 124; ++frame) {
        Manager().Step();
        ScreenFadeUpdate();
    }
    ASSERT_NE(dynamic_cast<CMissionSoftwareReset*>(Manager().m_mainMission), nullptr);
    run = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSurvivalBattleManagerId));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->keepNothing, 1);
    run->DestroyNow();
}

// ------------------------------------------------------------------------------ save, load and system

TEST_F(SystemMissions, ASavePointChoosesTheScenarioToContinueWithFromTheEndingFlags) {
    struct Case {
        bool ending, completed;
        int32_t pending;
        std::vector<int32_t> indexSelected, kindSelected, selected;
        uint32_t stackScenario;
    };
    const Case cases[] = {
        {true, false, -1, {104}, {104}, {}, 0x10005},
        {true, true, 0x20001, {104}, {104}, {}, 0x10005},
        {false, true, -1, {102}, {102}, {}, 0x10005},
        {false, false, 0x20001, {}, {}, {0x20001}, 0x20001},
        {false, false, -1, {}, {}, {}, 0x10005},
    };
    // The save point's success rule queues flag (7, 4); when that flag starts a scenario, it is the pending one.
    std::vector<CScenarioManager::Scenario> group1(6);
    group1[5].rules[18] = {{7, "", 4, 1}};
    AddScenario(1, group1);
    for (const Case& c : cases) {
        scenarios->m_indexSelections.clear();
        scenarios->m_kindSelections.clear();
        scenarios->m_selections.clear();
        scenarios->m_flagScenarios.clear();
        if (c.pending != -1) scenarios->m_flagScenarios[{7, 4}] = c.pending;
        CScenarioState::DiscardQueuedFlags();
        CMissionStack::SetScenarioId(0x10005);
        CScenarioState::SetNamedFlag(1717, c.ending ? 1 : 0);
        CScenarioState::SetNamedFlag(3, c.completed ? 1 : 0);
        auto* save = Build<CMissionMacroMemcardSave>(105);
        ASSERT_NE(save, nullptr);
        save->Start();
        EXPECT_EQ(CMissionStack::GetStageId(), -1);
        CoverScreenNow();
        save->RequestPhase(50);
        save->Update();
        EXPECT_EQ(save->m_requestedPhase, 51);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1717, 0), 1) << "the ending flag is taken and cleared";
        save->RequestPhase(22);
        save->Update();
        EXPECT_EQ(save->m_requestedPhase, 0);
        EXPECT_EQ(scenarios->m_indexSelections, c.indexSelected) << c.ending << c.completed << c.pending;
        EXPECT_EQ(scenarios->m_kindSelections, c.kindSelected) << c.ending << c.completed << c.pending;
        EXPECT_EQ(scenarios->m_selections, c.selected) << c.ending << c.completed << c.pending;
        EXPECT_EQ(CMissionStack::GetScenarioId(), c.stackScenario);
    }
}

TEST_F(SystemMissions, TheMemcardWaitKeepsWaitingWhileTheLoadScreenLivesEvenWithThePausesClear) {
    auto* save = Build<CMissionMacroMemcardSave>(105);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(CreateAction(243, GetActionById(0)), nullptr);
    save->RequestPhase(21);
    save->Update();
    save->Update();
    EXPECT_EQ(save->m_phase, 21);
    EXPECT_EQ(save->m_requestedPhase, -1);
    GetActionById(243)->DestroyNow();
    save->Update();
    EXPECT_EQ(save->m_requestedPhase, 22);
}

TEST_F(SystemMissions, ALoadedGameStartsTheMissionOfItsResumePointAndAnEmptyOneReturnsToTheTitle) {
    // Without a readable resume block the load names no mission: the game goes to the title.
    auto* load = Build<CMissionMacroMemcardPachiLoad>(133);
    ASSERT_NE(load, nullptr);
    save->m_resumeBlockOffset = CSaveData::kImageSize;  // outside the record
    g_justLoadedGame = 0;
    load->RequestPhase(50);
    load->Update();
    EXPECT_EQ(load->m_resumeType, 0);
    EXPECT_EQ(g_justLoadedGame, 1);
    EXPECT_NE(GetActionById(191), nullptr) << "the achievements of the loaded data are reported again";
    load->RequestPhase(22);
    load->Update();
    EXPECT_EQ(Manager().m_requestedType, 104);
    ForgetRequest();
    // A resume point of an adventure starts the adventure.
    auto* again = Build<CMissionMacroMemcardPachiLoad>(133);
    again->m_resumeType = 300;
    again->RequestPhase(22);
    again->Update();
    EXPECT_EQ(Manager().m_requestedType, 300);
    g_justLoadedGame = 0;
}

TEST_F(SystemMissions, TheSystemSaveRequestsNoMissionUnlessTheNextTypeIsTheBootSheet) {
    for (int32_t next : {300, 102}) {
        scenarios->m_nextTypes[scenarios->m_currentScenario] = next;
        scenarios->m_indexSelections.clear();
        auto* write = Build<CMissionMacroSystemSave>(110);
        ASSERT_NE(write, nullptr);
        const int32_t writes = system->m_writes;
        EXPECT_EQ(Run(write, 50), (std::vector<int32_t>{50, 21, 22, 0}));
        EXPECT_EQ(system->m_writes, writes + 1);
        EXPECT_EQ(Manager().m_switchState, 0) << next;
        EXPECT_EQ(scenarios->m_indexSelections, next == 102 ? std::vector<int32_t>{102} : std::vector<int32_t>{});
    }
}

// ------------------------------------------------------------------------------------- front end

TEST_F(SystemMissions, TheTitlePutsTheCursorAtTheWindowCentreOnlyWithFocusOrForeground) {
    namespace win = plat::window;
    win::control().reset();
    win::WindowClass cls;
    cls.proc = [](win::Window w, uint32_t m, uintptr_t wp, intptr_t lp) { return win::default_window_proc(w, m, wp, lp); };
    cls.class_name = "TITLE_CURSOR_TEST";
    win::register_class(cls);
    win::Window game = win::create_window(0, "TITLE_CURSOR_TEST", "", win::kWsOverlappedWindow, 100, 50, 640, 480, nullptr,
                                          nullptr, nullptr, nullptr);
    win::Window other = win::create_window(0, "TITLE_CURSOR_TEST", "", win::kWsOverlappedWindow, 900, 600, 200, 100, nullptr,
                                           nullptr, nullptr, nullptr);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(other, nullptr);
    g_MainWindow.store(game);
    win::Rect client;
    ASSERT_TRUE(win::get_client_rect(game, &client));
    win::Point centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ASSERT_TRUE(win::client_to_screen(game, &centre));
    zelk_test::CseProjects projects{zelk_test::TitleLayoutProjects()};
    struct Case {
        bool focus, foreground, moves;
    };
    // Focusing a window activates it, so the foreground-only case is made by dropping the focus.
    for (const Case c : {Case{false, false, false}, Case{true, true, true}, Case{false, true, true}}) {
        win::set_foreground_window(c.foreground ? game : other);
        win::set_focus(c.focus ? game : (c.foreground ? nullptr : other));
        ASSERT_EQ(win::get_focus() == game, c.focus);
        ASSERT_EQ(win::get_foreground_window() == game, c.foreground);
        ASSERT_TRUE(win::set_cursor_pos(3, 4));
        CActionTitle* screen = MakeReadyTitle();
        ASSERT_NE(screen, nullptr);
        auto* title = Build<CMissionMacroTitle>(104);
        ASSERT_NE(title, nullptr);
        title->RequestPhase(59);
        title->Update();
        EXPECT_EQ(title->m_requestedPhase, 60) << c.focus << c.foreground;
        win::Point at;
        ASSERT_TRUE(win::get_cursor_pos(&at));
        const win::Point expected = c.moves ? centre : win::Point{3, 4};
        EXPECT_EQ(at.x, expected.x) << c.focus << c.foreground;
        EXPECT_EQ(at.y, expected.y) << c.focus << c.foreground;
        title->ReleaseAllActions();
        screen->DestroyNow();
        missions.clear();
    }
    g_MainWindow.store(nullptr);
    win::destroy_window(other);
    win::destroy_window(game);
    win::control().reset();
}

// A return to the title that changes the protagonist selects his HUD icons and opens the title only once
// they have loaded.
TEST_F(SystemMissions, TheTitleOpensOnlyOnceTheNewProtagonistsHudIconsHaveLoaded) {
    auto specs = zelk_test::TitleLayoutProjects();
    specs.push_back({"pjs_hud_icon02", zelk_test::CsbProjectSpec{}});
    zelk_test::CseProjects projects{specs};
    ReleaseHudIconSet();
    Manager().m_param->m_incoming.protagonist = 2;
    Manager().m_param->AddChange(kChangeProtagonist);
    CActionTitle* screen = MakeReadyTitle();
    ASSERT_NE(screen, nullptr);
    auto* title = Build<CMissionMacroTitle>(104);
    ASSERT_NE(title, nullptr);
    title->m_manager = g_pMissionManager;  // the switch record is the manager's
    CoverScreenNow();
    title->RequestPhase(1);
    title->Update();
    ASSERT_EQ(title->m_requestedPhase, 59);
    ASSERT_NE(GetHudIconLayout(), nullptr) << "phase 1 selects the incoming protagonist's icons";
    title->Update();
    EXPECT_EQ(title->m_requestedPhase, -1) << "the icons are still loading";
    for (int i = 0; i < 4 && title->m_requestedPhase != 60; ++i) {
        zelk_test::CseProjects::Pump();
        title->Update();
    }
    EXPECT_EQ(title->m_requestedPhase, 60);
    Manager().m_param->m_changes = 0;
    ReleaseHudIconSet();
    title->ReleaseAllActions();
    screen->DestroyNow();
    missions.clear();
}

TEST_F(SystemMissions, TheTitleWithAPendingRequestFadesInBlackKeepsTheWorldAndLetsTheTitleTakeTheRequest) {
    zelk_test::CseProjects projects{zelk_test::TitleLayoutProjects()};
    struct Case {
        bool pending;
        uint8_t colour;  // the fade colour's first byte
        bool reset;
    };
    for (const Case c : {Case{true, 0x00, false}, Case{false, 0xFF, true}}) {
        ClearHandOverRecords();
        const uint8_t request[kHandOverRecordBytes] = {};
        if (c.pending) PutHandOverRecord(0, request);
        save->m_image[5] = 3;
        ScreenFadeReset();  // a running fade keeps its colour
        auto* title = Build<CMissionMacroTitle>(104);
        ASSERT_NE(title, nullptr);
        title->Start();
        EXPECT_EQ(g_ScreenFade.c1, c.colour) << c.pending;
        EXPECT_EQ(save->m_image[5], c.reset ? 0 : 3) << c.pending;
        // The title screen is up, its layouts built, before the mission looks for it.
        CActionTitle* screen = MakeReadyTitle();
        ASSERT_NE(screen, nullptr);
        CoverScreenNow();
        title->RequestPhase(59);
        title->Update();
        ASSERT_EQ(title->m_requestedPhase, 60);
        title->Update();
        EXPECT_EQ(title->m_requestedPhase, c.pending ? 0 : -1) << "without a request the title waits for its fade";
        ASSERT_EQ(GetActionById(kTitleActionId), screen);
        // With a request the title took it and reopened the recorded entry (new game); without one its flow
        // waits for the fade.
        EXPECT_EQ(screen->InState(&CActionTitle::DifficultySetup), c.pending);
        EXPECT_FALSE(IsTitleRequestPending());
        title->ReleaseAllActions();
        screen->DestroyNow();
        missions.clear();
    }
}

TEST_F(SystemMissions, OneSheetsOfTheNoticeTypesSelectTheBootEntryAndTheOthersHandTheNextType) {
    scenarios->m_nextTypes[scenarios->m_currentScenario] = 114;
    for (int32_t type : {125, 116, 145}) {
        scenarios->m_currentScenario = 0;
        scenarios->m_kindSelections.clear();
        auto* sheet = Build<CMissionMacroOneSheet>(type);
        ASSERT_NE(sheet, nullptr);
        CoverScreenNow();
        EXPECT_EQ(Run(sheet, 59), (std::vector<int32_t>{59, 60, 0}));
        auto* screen = dynamic_cast<CActionOneSheet*>(GetActionById(kOneSheetActionId));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetNotice(), FindOneSheetNotice(type));
        EXPECT_TRUE(screen->IsShown());
        EXPECT_EQ(Run(sheet, 21), (std::vector<int32_t>{21, 0}));
        const bool notice = type == 125 || type == 116;
        EXPECT_EQ(scenarios->m_kindSelections, notice ? std::vector<int32_t>{102} : std::vector<int32_t>{}) << type;
        EXPECT_EQ(Manager().m_requestedType, notice ? -1 : 114) << type;
        ForgetRequest();
        sheet->ReleaseAllActions();
        missions.clear();
    }
}

// The notice put up over the game (type 116) brings the three gauges to their values at once; the other
// sheets leave them moving as they were.
TEST_F(SystemMissions, TheNoticeSheetShowsTheGaugesAtTheirPresentValues) {
    auto* gauges = dynamic_cast<CActionGaugeManager*>(CreateAction(kGaugeManagerActionId, nullptr));
    ASSERT_NE(gauges, nullptr);
    for (int32_t type : {116, 145}) {
        for (int32_t n = 0; n < kGaugeCount; ++n) {
            gauges->GetGauge(n)->m_target = 80.0f;
            gauges->GetGauge(n)->m_shown = 10.0f;
        }
        auto* sheet = Build<CMissionMacroOneSheet>(type);
        ASSERT_NE(sheet, nullptr);
        CoverScreenNow();
        Run(sheet, 59);
        for (int32_t n = 0; n < kGaugeCount; ++n)
            EXPECT_EQ(gauges->GetGauge(n)->m_shown, type == 116 ? 80.0f : 10.0f) << type << " gauge " << n;
        sheet->ReleaseAllActions();
        missions.clear();
    }
    gauges->DestroyNow();
}

// The boot sheet hands over only once the boot load has brought every loader the game needs from its first
// frame: the six boot tables and the completion tables. The boot load runs here for real, one read a frame,
// over a data tree that lacks the files (a finished read counts, failed or not).
TEST_F(SystemMissions, TheBootSheetStaysUpUntilTheBootLoadersHaveLoaded) {
    // The root's boot load ran without a file manager (everything failed at once): it runs again with one.
    if (CActionBase* earlier = GetActionById(kFirstLoadActionId)) earlier->DestroyNow();
    actions->FlushDestroyQueue();
    CFileManager files;
    g_pFileManager = &files;
    scenarios->m_nextTypes[scenarios->m_currentScenario] = 103;
    auto* sheet = Build<CMissionMacroOneSheet>(114);
    ASSERT_NE(sheet, nullptr);
    CoverScreenNow();
    Run(sheet, 59);
    auto* screen = dynamic_cast<CActionOneSheet*>(GetActionById(kOneSheetActionId));
    ASSERT_NE(screen, nullptr);
    screen->Open();
    sheet->RequestPhase(21);
    sheet->Update();
    EXPECT_EQ(sheet->m_phase, 21) << "no boot load yet";
    auto* boot = dynamic_cast<CActionFirstLoad*>(CreateAction(kFirstLoadActionId, nullptr));
    ASSERT_NE(boot, nullptr);
    const auto bootTablesIn = [] {
        const CFileBase* loaders[] = {g_pFileEnvironment, g_pFileExplanation, g_pFileItem,
                                      g_pFileHumanModel,  g_pFileWdraccessory, g_pFilePauseItem};
        for (const CFileBase* f : loaders)
            if (f == nullptr || !f->IsLoaded()) return false;
        return true;
    };
    // The boot tables come in before the completion tables: the sheet waits for those too.
    int32_t frames = 0;
    files.m_stepsPerFrame = 1;  // the boot load opens the manager up; here it reads one file a frame
    for (; frames < 1000 && !bootTablesIn(); ++frames) files.Update();
    ASSERT_TRUE(bootTablesIn());
    ASSERT_NE(boot->FindResident("data/boot/complete_police.bin"), nullptr);
    ASSERT_FALSE(boot->FindResident("data/boot/complete_police.bin")->IsLoaded());
    // What the boot load's start asked of the mission objects is not the sheet's doing.
    ForgetRequest();
    sheet->RequestPhase(21);
    for (int32_t frame = 0; frame < 3; ++frame) sheet->Update();
    EXPECT_EQ(sheet->m_phase, 21);
    EXPECT_EQ(Manager().m_requestedType, -1) << "the completion tables are still loading";
    for (; frames < 1000 && files.HasPendingRequests(); ++frames) files.Update();
    ASSERT_TRUE(boot->AreCompletionTablesLoaded());
    // One boot table missing holds the sheet as well.
    CFileItem* const items = g_pFileItem;
    g_pFileItem = nullptr;
    sheet->Update();
    EXPECT_EQ(Manager().m_requestedType, -1) << "the item table is missing";
    g_pFileItem = items;
    sheet->Update();
    EXPECT_EQ(Manager().m_requestedType, 103);
    ForgetRequest();
    sheet->ReleaseAllActions();
    boot->DestroyNow();
    actions->FlushDestroyQueue();
    g_pFileManager = nullptr;
}

TEST_F(SystemMissions, TheChallengeListReturnsToTheTitleWithoutAChoiceAndTheMovieReviewKeepsAskingForIt) {
    auto* box = Build<CMissionMacroUltimateBox>(112);
    ASSERT_NE(box, nullptr);
    CoverScreenNow();
    Run(box, 59);
    auto* list = dynamic_cast<CActionUltimateBox*>(GetActionById(kUltimateBoxActionId));
    ASSERT_NE(list, nullptr);
    box->RequestPhase(21);
    box->Update();
    EXPECT_EQ(box->m_requestedPhase, -1) << "waits for the choice";
    list->m_choiceMade = true;
    list->m_choice = -1;
    box->Update();
    EXPECT_EQ(Manager().m_requestedType, 104);
    ForgetRequest();
    box->ReleaseAllActions();

    auto* review = Build<CMissionMacroMovieReview>(123);
    ASSERT_NE(review, nullptr);
    review->RequestPhase(21);
    for (int32_t frame = 0; frame < 3; ++frame) {
        ForgetRequest();
        review->Update();
        EXPECT_EQ(review->m_phase, 21) << "the phase is not left";
        EXPECT_EQ(Manager().m_requestedType, 104) << frame;
    }
    ForgetRequest();
}

TEST_F(SystemMissions, HostedScreensThatWereNeverCreatedCountAsGone) {
    scenarios->m_nextTypes[scenarios->m_currentScenario] = 101;
    for (int32_t type : {141, 131, 140, 128, 144}) {
        auto* host = Build<CMissionMacroOneShot>(type);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(Run(host, 21), (std::vector<int32_t>{21, 0})) << type;
        EXPECT_EQ(Manager().m_requestedType, 101) << type;
        ForgetRequest();
    }
}

// The auto install plays its event to the field music while the install runs; once the install is done the
// event is told to play to its end and the install display starts from nothing again.
TEST_F(SystemMissions, TheAutoInstallPlaysItsEventToTheFieldMusicAndEndsItWhenTheInstallIsDone) {
    auto* host = Build<CMissionMacroAutoInstall>(129);
    ASSERT_NE(host, nullptr);
    auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
    auto* display = dynamic_cast<CActionInstallProgress*>(CreateAction(230, nullptr));
    auto* install = dynamic_cast<CActionInstall*>(CreateAction(152, nullptr));
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_TRUE(event != nullptr && display != nullptr && install != nullptr && bgm != nullptr);
    install->m_state = 2;
    bgm->m_adxBattleMusic = 1;
    host->m_requestedPhase = -1;
    host->RunPhase(61);
    ASSERT_EQ(host->m_requestedPhase, 0) << "the event started";
    EXPECT_EQ(bgm->m_adxBattleMusic, 0) << "the field music took over";

    const int32_t installState = GetInstallStatus().status;
    GetInstallStatus().status = kInstallStatusComplete;
    display->AddProgress(40);
    event->startFlags = 0;
    host->RunPhase(20);
    GetInstallStatus().status = installState;
    ASSERT_EQ(host->m_requestedPhase, 21);
    EXPECT_EQ(event->startFlags & 0x4u, 0x4u) << "the event plays to its end";
    EXPECT_EQ(display->GetProgress(), 0);
}

// The install screens are the last drawn over the boot logo: stopping either lets its texture go, and a
// screen of another host kind leaves it held.
TEST_F(SystemMissions, StoppingAnInstallScreenReleasesTheBootLogo) {
    struct Case {
        int32_t type;
        bool releases;
    };
    constexpr Case kCases[] = {{141, true}, {129, true}, {140, false}};
    for (const Case& c : kCases) {
        auto* host = Build<CMissionImpBase>(c.type);
        ASSERT_NE(host, nullptr);
        g_BootLogoLive = 1;
        EXPECT_EQ(Run(host, 24), (std::vector<int32_t>{24, 0})) << c.type;
        EXPECT_EQ(g_BootLogoLive == 0, c.releases) << c.type;
        g_BootLogoLive = 0;
        host->ReleaseAllActions();
    }
}

// ------------------------------------------------------------------------------ result and staff roll

TEST_F(SystemMissions, TheResultUnlocksTheLevelsAchievementsAndMarksTheLevelCleared) {
    struct Case {
        uint8_t level;
        int32_t lowered;
        uint64_t trophies;
    };
    const Case cases[] = {{1, 0, 1u << 9}, {1, 2, 0}, {2, 0, 0}, {3, 0, 1u << 6}, {0, 0, 0}};
    for (const Case& c : cases) {
        g_UnlockedTrophies = 0;
        system->m_clearMarks = 0;
        save->SetChosenPlayLevel(c.level);
        save->WriteS32(game_data::kTallySectionAt + 4 + 4 * game_data::kTallyEasyContinues, c.lowered);
        auto* result = Build<CMissionMacroResult>(107);
        ASSERT_NE(result, nullptr);
        result->RequestPhase(21);
        result->Update();
        EXPECT_EQ(g_UnlockedTrophies, c.trophies) << int(c.level) << " " << c.lowered;
        EXPECT_EQ(system->m_clearMarks, 1u << c.level) << int(c.level);
        EXPECT_EQ(result->m_requestedPhase, 0);
        ForgetRequest();
    }
    save->SetChosenPlayLevel(0);
}

// Once the screen has faded out and the previous stage handed over, the result mission opens the game's
// result (mode 1) and goes idle; until the hand-over it waits with nothing opened.
TEST_F(SystemMissions, TheResultMissionOpensTheGameResultOnceTheStageHasHandedOver) {
    struct Case {
        int32_t handOver;
        bool opened;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.handOver);
        GetMissionVal()->handOver = c.handOver;
        auto* result = Build<CMissionMacroResult>(107);
        ASSERT_NE(result, nullptr);
        result->Start();  // the fade out to black it waits for
        for (int i = 0; i < 90 && !ScreenFadeIsDone(); ++i) ScreenFadeUpdate();
        ASSERT_TRUE(ScreenFadeIsDone());
        result->RequestPhase(57);
        result->Update();
        auto* screen = dynamic_cast<CActionResult*>(GetActionById(kResultActionId));
        ASSERT_EQ(screen != nullptr, c.opened);
        if (screen != nullptr) {
            EXPECT_EQ(screen->GetMode(), 1);
            EXPECT_EQ(result->m_requestedPhase, 0);
            screen->DestroyNow();
        } else {
            EXPECT_EQ(result->m_phase, 57) << "still waiting";
        }
        result->ReleaseAllActions();
        ForgetRequest();
    }
}

TEST_F(SystemMissions, AStaffRollFromTheReplayListLeavesTheGameDataAndTheStackAsTheyWere) {
    AddScenario(3, {CScenarioManager::Scenario{}});
    ASSERT_TRUE(AppendEventReplay(1, 4, 0x30000));
    g_MissionGlobals.specialFlag = 1;
    CMissionStack::SetScenarioId(0x10002);
    CMissionStack::SetMissionType(300);
    save->m_image[40] = 5;
    const int16_t top = g_missionStack->Top();
    auto* roll = Build<CMissionMacroStaffRoll>(108);
    ASSERT_NE(roll, nullptr);
    roll->Start();
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x30000u);
    EXPECT_EQ(CSystemData::TestUnlockBit(system.get(), 1, 4), 0) << "the entry is unlocked";
    save->m_image[40] = 6;  // what the roll's scenario changes
    roll->RequestPhase(21);
    roll->Update();
    EXPECT_EQ(save->m_image[40], 5);
    EXPECT_EQ(g_missionStack->Top(), top);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x10002u);
    EXPECT_EQ(Manager().m_requestedType, CMissionStack::GetMissionType()) << "the stacked mission resumes";
}

// ------------------------------------------------------------------------------------- the replay list

TEST(EventReplay, TheListRefusesA513thEntryAndKeepsItsIndexInsideTheEntries) {
    g_eventReplayList = EventReplayList{};
    SkipReplayToLast();
    EXPECT_EQ(g_eventReplayList.currentIndex, 0u) << "an empty list has no last entry";
    EXPECT_FALSE(AdvanceReplayIndex());
    for (uint32_t i = 0; i < EventReplayList::kCapacity; ++i) ASSERT_TRUE(AppendEventReplay(0, 0, i));
    EXPECT_FALSE(AppendEventReplay(0, 0, 9999));
    EXPECT_EQ(g_eventReplayList.count, EventReplayList::kCapacity);
    SkipReplayToLast();
    EXPECT_EQ(g_eventReplayList.currentIndex, EventReplayList::kCapacity - 1);
    EXPECT_EQ(GetReplayScenario(), EventReplayList::kCapacity - 1);
    EXPECT_FALSE(AdvanceReplayIndex());
    EXPECT_EQ(g_eventReplayList.currentIndex, EventReplayList::kCapacity - 1);
    g_MissionGlobals.specialFlag = 1;
    ClearEventReplayList();
    EXPECT_EQ(g_eventReplayList.count, 0u);
    EXPECT_EQ(GetMissionSpecialFlag(), 0u);
    g_eventReplayList = EventReplayList{};
}

TEST(EventReplay, UnlockingAnEntrySetsItsBitOnlyInsideTheUnlockWordsAndChainsWhenTheScenarioAsks) {
    CSystemData data;
    g_pSystemData = &data;
    CScenarioManager manager;
    g_pScenarioManager = &manager;
    CScenarioManager::Scenario chained;
    chained.ints[39] = 1;
    manager.m_groups.push_back(CScenarioManager::Group{2, 0, {chained, CScenarioManager::Scenario{}}});
    g_eventReplayList = EventReplayList{};
    ASSERT_TRUE(AppendEventReplay(3, 0, 0x20000));
    ASSERT_TRUE(AppendEventReplay(3, 31, 0x20001));
    ASSERT_TRUE(AppendEventReplay(200, 40, 0x20001));  // outside the words and the bits
    UnlockReplayEntry();
    EXPECT_EQ(data.m_watched[3], 0x80000001u) << "the entry and, through parameter 39, the next one";
    ASSERT_TRUE(AdvanceReplayIndex());
    ASSERT_TRUE(AdvanceReplayIndex());
    const CSystemData before = data;
    UnlockReplayEntry();
    EXPECT_EQ(std::memcmp(before.m_watched, data.m_watched, sizeof data.m_watched), 0);
    g_eventReplayList = EventReplayList{};
    g_pScenarioManager = nullptr;
    g_pSystemData = nullptr;
}

// ----------------------------------------------------------------------------------- chapter and events

TEST(ChapterNames, TheJingleFallsBackToTheSharedChapterJingleAndTheIntroMovieFollowsTheLanguage) {
    char path[64];
    FormatChapterJinglePath(path, sizeof path, nullptr);
    EXPECT_STREQ(path, "data/sound/stream/title_chapter.adx");
    FormatChapterJinglePath(path, sizeof path, "ch02.adx");
    EXPECT_STREQ(path, "data/sound/stream/ch02.adx");
    char small[12];
    FormatChapterJinglePath(small, sizeof small, "a_very_long_jingle_name.adx");
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    struct Case {
        const char* movie;
        uint32_t language;
        const char* played;
    };
    for (const Case& c : {Case{"ci_jp", 3, "ci_us"}, Case{"ci_jp", 0, "ci_jp"}, Case{"op01", 3, "op01"}}) {
        char name[16];
        FormatEventMovieName(name, sizeof name, c.movie, c.language);
        EXPECT_STREQ(name, c.played) << c.movie << " " << c.language;
    }
}

TEST_F(SystemMissions, AChapterWhoseJingleCouldNotBePreparedPlaysTheCardWithoutWaitingForIt) {
    AddScenario(2, {CScenarioManager::Scenario{}});
    CMissionStack::SetScenarioId(0x20000);
    CProtagonistRecord* hero = save->GetProtagonistRecord(kProtagonistCurrent);
    hero->health = 10;
    auto* chapter = Build<CMissionMacroChapter>(106);
    ASSERT_NE(chapter, nullptr);
    chapter->Start();
    CoverScreenNow();
    chapter->RequestPhase(52);
    chapter->Update();
    EXPECT_EQ(hero->health, hero->maxHealth) << "the chapter begins at full health";
    EXPECT_EQ(chapter->m_streamHandle, CMissionMacroChapter::kNoStream);  // no stream system here
    EXPECT_EQ(chapter->m_requestedPhase, 53);
    auto* card = dynamic_cast<CActionChapter*>(GetActionById(66));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetChapter(), 2);
    chapter->Update();
    // The card's layout does not load here, so the chapter waits for the card, not for the jingle.
    EXPECT_EQ(chapter->m_phase, 53);
    card->DestroyNow();
    chapter->Update();
    EXPECT_EQ(chapter->m_requestedPhase, 0);
}

// After its card the chapter queues its success rules and moves the story on to the scenario they start;
// when they start none, the scenario manager keeps the scenario it has.
TEST_F(SystemMissions, AChapterMovesTheStoryOnToTheScenarioItsSuccessRulesStart) {
    struct Case {
        bool ruleStartsOne;
        std::vector<int32_t> selected;
        uint32_t current;
    };
    for (const Case& c : {Case{true, {0x30001}, 0x30001}, Case{false, {-1}, 0x30000}}) {
        CScenarioManager::Scenario chapterScenario;
        chapterScenario.rules[18] = {{9, "", 4, 1}};
        scenarios->m_groups.clear();
        AddScenario(3, {chapterScenario, CScenarioManager::Scenario{}});
        scenarios->m_flagScenarios.clear();
        if (c.ruleStartsOne) scenarios->m_flagScenarios[{9, 4}] = 0x30001;
        scenarios->m_selections.clear();
        scenarios->m_currentScenario = 0x30000;
        CMissionStack::SetScenarioId(0x30000);
        CScenarioState::DiscardQueuedFlags();
        auto* chapter = Build<CMissionMacroChapter>(106);
        ASSERT_NE(chapter, nullptr);
        chapter->Start();
        chapter->RequestPhase(22);
        chapter->Update();
        EXPECT_EQ(chapter->m_requestedPhase, 0);
        EXPECT_EQ(scenarios->m_selections, c.selected) << c.ruleStartsOne;
        EXPECT_EQ(scenarios->GetCurrentScenario(), c.current) << c.ruleStartsOne;
        EXPECT_EQ(CScenarioState::TestFlag(9, 4, 0), 1) << "the rule waits in the queue for the mission change";
        EXPECT_EQ(CScenarioState::QueuedCount(), 1);
        missions.clear();
    }
}

TEST_F(SystemMissions, AReplayedEventEndsTheReplayAtItsLastEntryAndGivesTheGameDataBack) {
    AddScenario(4, {CScenarioManager::Scenario{}, CScenarioManager::Scenario{}});
    struct Case {
        bool skipAll;
        uint32_t entries;
    };
    for (const Case c : {Case{false, 1}, Case{true, 3}}) {
        g_eventReplayList = EventReplayList{};
        for (uint32_t i = 0; i < c.entries; ++i) ASSERT_TRUE(AppendEventReplay(0, int32_t(i), 0x40000 + (i & 1)));
        CMissionStack::SetScenarioId(0x10007);
        CMissionStack::SetMissionType(300);
        const int16_t top = g_missionStack->Top();
        save->m_image[60] = 1;
        StartEventReplay();
        EXPECT_EQ(GetMissionSpecialFlag(), 1u);
        auto* event = Build<CMissionMacroEvent>(103);
        ASSERT_NE(event, nullptr);
        event->Start();
        EXPECT_EQ(g_missionStack->Top(), top + 1) << "the first entry keeps the return point";
        save->m_image[60] = 2;
        if (c.skipAll) SkipReplayToLast();
        event->RequestPhase(22);
        event->Update();
        EXPECT_EQ(save->m_image[60], 1) << "the game data comes back from the snapshot";
        EXPECT_EQ(g_missionStack->Top(), top);
        EXPECT_EQ(CMissionStack::GetScenarioId(), 0x10007u);
        EXPECT_EQ(Manager().m_requestedType, CMissionStack::GetMissionType()) << "the stacked mission resumes";
        EXPECT_EQ(GetMissionSpecialFlag(), 0u) << "the list is cleared";
        EXPECT_EQ(g_eventReplayList.count, 0u);
        ForgetRequest();
        missions.clear();
    }
}

TEST_F(SystemMissions, AReplayWithANextEntryMovesOnToItsScenarioInsteadOfHandingTheNextType) {
    AddScenario(4, {CScenarioManager::Scenario{}, CScenarioManager::Scenario{}});
    ASSERT_TRUE(AppendEventReplay(0, 0, 0x40000));
    ASSERT_TRUE(AppendEventReplay(0, 1, 0x40001));
    StartEventReplay();
    auto* event = Build<CMissionMacroEvent>(103);
    ASSERT_NE(event, nullptr);
    scenarios->m_replayFlagsPrepared.clear();
    event->Start();
    EXPECT_EQ(scenarios->m_replayFlagsPrepared, std::vector<int32_t>{0x40000}) << "the entry's story flags are rebuilt";
    scenarios->m_selections.clear();
    event->RequestPhase(22);
    event->Update();
    EXPECT_EQ(g_eventReplayList.currentIndex, 1u);
    EXPECT_EQ(scenarios->m_selections, std::vector<int32_t>{0x40001});
    EXPECT_EQ(Manager().m_requestedType, -1);
    EXPECT_EQ(GetMissionSpecialFlag(), 1u);
}

// A return to the title in the middle of a replayed event: the boot load's reload drops the replay, so the
// new game's first event plays as a story event (it hands on the next type) and gives no old game data back.
TEST_F(SystemMissions, AReturnToTheTitleDuringAReplayLeavesTheNextGamesEventsUnreplayed) {
    RequestStartMission(-1);
    ASSERT_GT(StepUntilIdle(), 0);
    ASSERT_NE(GetActionById(kFirstLoadActionId), nullptr) << "the boot load hears the reset";
    AddScenario(4, {CScenarioManager::Scenario{}, CScenarioManager::Scenario{}});
    ASSERT_TRUE(AppendEventReplay(0, 0, 0x40000));
    ASSERT_TRUE(AppendEventReplay(0, 1, 0x40001));
    save->m_image[60] = 1;  // the old game's data, kept aside by the replay's first event
    StartEventReplay();
    auto* replayed = Build<CMissionMacroEvent>(103);
    ASSERT_NE(replayed, nullptr);
    replayed->Start();
    missions.clear();
    ASSERT_TRUE(Manager().RequestMission(124));
    for (int32_t frame = 0; frame < 200 && Manager().m_currentType != 102; ++frame) {
        Manager().Step();
        ScreenFadeUpdate();
    }
    ASSERT_EQ(Manager().m_currentType, 102);
    EXPECT_EQ(GetMissionSpecialFlag(), 0u);
    EXPECT_EQ(g_eventReplayList.count, 0u);
    ForgetRequest();
    // The new game reaches its first event.
    scenarios->m_currentScenario = 0x40000;
    scenarios->m_nextTypes[0x40000] = 300;
    CMissionStack::SetScenarioId(0x40000);
    save->m_image[60] = 7;
    const int16_t top = g_missionStack->Top();
    scenarios->m_replayFlagsPrepared.clear();
    scenarios->m_selections.clear();
    auto* event = Build<CMissionMacroEvent>(103);
    ASSERT_NE(event, nullptr);
    event->Start();
    EXPECT_EQ(g_missionStack->Top(), top) << "no replay keeps a return point";
    EXPECT_TRUE(scenarios->m_replayFlagsPrepared.empty());
    event->RequestPhase(22);
    event->Update();
    EXPECT_EQ(save->m_image[60], 7) << "the new game's data stays";
    EXPECT_TRUE(scenarios->m_selections.empty()) << "no replay scenario is moved on to";
    EXPECT_EQ(Manager().m_requestedType, 300);
    ForgetRequest();
}

// The replay's continue event: once the screen is covered it fades in and, when the fade has run, asks
// whether to go on. A yes moves to the next entry and on to the scenario that follows it; a no ends the
// replay, giving the game data back and resuming the stacked mission.
TEST_F(SystemMissions, TheContinueEventAsksAfterTheEventAndGoesOnOrEndsTheReplayByTheAnswer) {
    AddScenario(4, {CScenarioManager::Scenario{}, CScenarioManager::Scenario{}, CScenarioManager::Scenario{}});
    scenarios->m_continuations[0x40001] = 0x40002;
    struct Case {
        int32_t answer;
        uint32_t index;
        std::vector<int32_t> selected;
        uint32_t flag;
        int32_t data;
    };
    for (const Case& c : {Case{1, 1, {0x40002}, 1, 2}, Case{0, 0, {}, 0, 1}}) {
        g_eventReplayList = EventReplayList{};
        ASSERT_TRUE(AppendEventReplay(0, 0, 0x40000));
        ASSERT_TRUE(AppendEventReplay(0, 1, 0x40001));
        CMissionStack::SetScenarioId(0x10007);
        CMissionStack::SetMissionType(300);
        const int16_t top = g_missionStack->Top();
        save->m_image[60] = 1;
        StartEventReplay();
        auto* event = Build<CMissionMacroContinueEvent>(127);
        ASSERT_NE(event, nullptr);
        event->Start();
        save->m_image[60] = 2;  // what the replayed event changed
        CoverScreenNow();
        event->RequestPhase(4);
        event->Update();
        ASSERT_EQ(event->m_requestedPhase, 5) << c.answer;
        event->Update();
        EXPECT_EQ(GetActionById(kYesNoActionIdForTest), nullptr) << "the question waits for the fade-in";
        for (int32_t frame = 0; frame < 40 && ScreenFadeIsActive(); ++frame) ScreenFadeUpdate();
        ASSERT_FALSE(ScreenFadeIsActive());
        event->Update();
        EXPECT_EQ(event->m_requestedPhase, 0);
        auto* question = dynamic_cast<CActionReturnYesNo*>(GetActionById(kYesNoActionIdForTest));
        ASSERT_NE(question, nullptr) << c.answer;
        EXPECT_EQ(question->m_kind, 6);
        EXPECT_EQ(question->m_answer, &event->m_answer);
        scenarios->m_selections.clear();
        event->RequestPhase(21);
        event->Update();
        EXPECT_EQ(event->m_phase, 21) << "the answer is awaited";
        EXPECT_EQ(event->m_requestedPhase, -1);
        question->Decide(c.answer);
        for (int32_t frame = 0; frame < 200 && GetActionById(kYesNoActionIdForTest) != nullptr; ++frame) {
            question->Update();
            actions->FlushDestroyQueue();
        }
        ASSERT_EQ(GetActionById(kYesNoActionIdForTest), nullptr);
        event->Update();
        EXPECT_EQ(event->m_requestedPhase, 0) << c.answer;
        EXPECT_EQ(g_eventReplayList.currentIndex, c.index) << c.answer;
        EXPECT_EQ(scenarios->m_selections, c.selected) << c.answer;
        EXPECT_EQ(GetMissionSpecialFlag(), c.flag) << c.answer;
        EXPECT_EQ(save->m_image[60], c.data) << c.answer;
        EXPECT_EQ(g_missionStack->Top(), c.answer != 0 ? top + 1 : top) << c.answer;
        if (c.answer == 0) {
            EXPECT_EQ(Manager().m_requestedType, CMissionStack::GetMissionType()) << "the stacked mission resumes";
        }
        // Stopping hands over and ends idle.
        GetMissionVal()->handOver = 0;
        event->RequestPhase(24);
        event->Update();
        EXPECT_EQ(GetMissionVal()->handOver, 1) << c.answer;
        EXPECT_EQ(event->m_requestedPhase, 0) << c.answer;
        if (c.answer != 0) g_missionStack->Pop();
        ForgetRequest();
        missions.clear();
    }
}

TEST_F(SystemMissions, AnEventWithoutMovieOrCutSceneLoadsItsStageAndPrepPackAndEndsIdle) {
    AddScenario(5, {CScenarioManager::Scenario{}});
    scenarios->m_currentScenario = 0x50000;
    CMissionStack::SetScenarioId(0x50000);
    CMissionStack::SetStageId(-1);
    auto* event = Build<CMissionMacroEvent>(103);
    ASSERT_NE(event, nullptr);
    event->Start();
    EXPECT_EQ(event->m_eventFlags, 0u);
    CoverScreenNow();
    const std::vector<int32_t> ran = Run(event, 1, 40);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 5, 6, 18, 0}));
    EXPECT_EQ(GetActionById(61), nullptr);
    EXPECT_EQ(GetActionById(36), nullptr);
}

// A replayed cut-scene is told it is a replay; without a movie the scene holds the screen from its start
// until it has ended.
TEST_F(SystemMissions, ACutSceneEventTellsTheSceneOfAReplayAndHoldsItUntilItEnds) {
    CScenarioManager::Scenario scene;
    scene.texts[12] = "c0100";
    AddScenario(7, {scene});
    scenarios->m_currentScenario = 0x70000;
    CMissionStack::SetScenarioId(0x70000);
    ASSERT_TRUE(AppendEventReplay(0, 0, 0x70000));
    StartEventReplay();
    auto* event = Build<CMissionMacroEvent>(103);
    ASSERT_NE(event, nullptr);
    event->RequestPhase(6);
    event->Update();
    auto* cut = dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->m_windowOverride, 1u) << "the scene knows a replay runs";
    EXPECT_EQ(event->m_requestedPhase, 18);
    cut->state = kEventStateReady;  // the scene has loaded
    CoverScreenNow();
    event->Update();
    EXPECT_EQ(event->m_requestedPhase, 0);
    EXPECT_EQ(cut->hold, 1);
    cut->state = kEventStateFinished;
    event->RequestPhase(21);
    event->Update();
    EXPECT_EQ(event->m_requestedPhase, 22);
    EXPECT_EQ(cut->hold, 0);
    event->ReleaseAllActions();
}

// An event's scene waits for the stage's event textures: the pack its scenario names starts loading with the
// scene, and the scene starts only once that pack has come in.
TEST_F(SystemMissions, AnEventSceneStartsOnlyOnceTheStagesEventTexturesHaveLoaded) {
    std::vector<zelk_test::StageFlagSpec> records(4);
    for (int32_t i = 0; i < 4; ++i) records[size_t(i)].packStage = i;
    const std::string image = zelk_test::StageFlagFile(records);
    CFileStageFlag flags{nullptr, 2, 0, 0};
    ASSERT_TRUE(flags.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    CFileStageFlag* const ownFlags = stage->stageFlags;  // the stage's own table goes with the stage
    stage->stageFlags = &flags;
    CFileManager files(8);  // reads the pack when stepped
    g_pFileManager = &files;
    CScenarioManager::Scenario scene;
    scene.texts[12] = "c0100";
    scene.ints[22] = 2;  // the event's texture pack
    AddScenario(7, {scene});
    scenarios->m_currentScenario = 0x70000;
    CMissionStack::SetScenarioId(0x70000);
    auto* event = Build<CMissionMacroEvent>(103);
    ASSERT_NE(event, nullptr);
    event->RequestPhase(6);
    event->Update();
    ASSERT_EQ(event->m_requestedPhase, 18);
    auto* pack = static_cast<CFileBase*>(stage->texturePacks.texturePack);
    ASSERT_NE(pack, nullptr) << "the event's pack is asked for";
    ASSERT_FALSE(pack->IsLoaded());
    auto* cut = dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent));
    ASSERT_NE(cut, nullptr);
    cut->state = kEventStateReady;  // the scene has loaded
    CoverScreenNow();
    event->Update();
    EXPECT_EQ(event->m_phase, 18);
    EXPECT_EQ(event->m_requestedPhase, -1) << "the pack is still loading";
    for (int32_t frame = 0; frame < 100 && files.HasPendingRequests(); ++frame) files.Update();
    ASSERT_TRUE(pack->IsLoaded()) << "the pack's read has ended (there is no such file here)";
    event->Update();
    EXPECT_EQ(event->m_requestedPhase, 0) << "the scene has started";
    event->ReleaseAllActions();
    stage->ReleaseTexturePack();
    stage->stageFlags = ownFlags;
    g_pFileManager = nullptr;
    actions->DestroyAction(stage);
}

// A scripted event loads the motions of the scene that follows it while it loads its stage, and waits for
// them before it starts: a story scene's pack 0, a story fight's pack 5 (and 22 when the event asks for it).
TEST_F(SystemMissions, AScriptedEventLoadsTheMotionsOfTheSceneThatFollowsAndWaitsForThem) {
    auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
    ASSERT_NE(motions, nullptr);
    motions->Update();  // what it asked for when built cannot load here and goes
    struct Case {
        int32_t followKind;
        int32_t scripted;  // integer parameter 39 of the event
        std::vector<int32_t> asked;
    };
    const Case cases[] = {{0, 1, {0}}, {1, 2, {5, 22}}};
    uint32_t group = 8;
    for (const Case& c : cases) {
        CScenarioManager::Scenario event;
        event.ints[39] = c.scripted;
        CScenarioManager::Scenario follow;
        follow.kind = c.followKind;
        AddScenario(group, {event, follow});
        scenarios->m_currentScenario = group << 16;
        CMissionStack::SetScenarioId(group << 16);
        CMissionStack::SetStageId(-1);
        // The event's success rule queues a flag that starts the scene that follows it.
        scenarios->m_groups.back().scenarios[0].rules[18] = {{int32_t(group), "", 2, 1}};
        scenarios->m_flagScenarios[{int32_t(group), 2}] = int32_t(group << 16 | 1);
        CScenarioState::DiscardQueuedFlags();
        auto* mission = Build<CMissionMacroEvent>(103);
        ASSERT_NE(mission, nullptr);
        mission->Start();
        ASSERT_NE(mission->m_eventFlags & kEventScripted, 0u);
        mission->RequestPhase(5);
        mission->Update();
        ASSERT_EQ(mission->m_requestedPhase, 6) << c.followKind;
        for (const int32_t archive : c.asked)
            EXPECT_NE(motions->GetArchiveState(archive), Motion::kArchiveIdle) << c.followKind << " " << archive;
        mission->Update();
        EXPECT_EQ(mission->m_requestedPhase, -1) << "the motions are not loaded yet, kind " << c.followKind;
        mission->ReleaseAllActions();
        missions.clear();
        ++group;
    }
}

TEST_F(SystemMissions, AnEventMoviePlaysTheEnglishIntroInLanguage3) {
    CScenarioManager::Scenario withMovie;
    withMovie.texts[27] = "ci_jp";
    AddScenario(6, {withMovie});
    scenarios->m_currentScenario = 0x60000;
    CMissionStack::SetScenarioId(0x60000);
    const int language = LanguageIndexStandIn;
    LanguageIndexStandIn = 3;
    auto* event = Build<CMissionMacroEvent>(103);
    ASSERT_NE(event, nullptr);
    event->Start();
    EXPECT_EQ(event->m_eventFlags, kEventHasMovie);
    event->RequestPhase(6);
    event->Update();
    const auto* movie = dynamic_cast<const CActionMovie*>(GetActionById(kMovieActionId));
    ASSERT_NE(movie, nullptr);
    EXPECT_NE(std::strstr(movie->GetFileName(), "ci_us"), nullptr) << movie->GetFileName();
    EXPECT_EQ(event->m_requestedPhase, 18);
    event->ReleaseAllActions();
    LanguageIndexStandIn = language;
}

// An empty list unlocks nothing, and a cleared list starts its next replay at its first entry.
TEST(EventReplay, AnEmptyListUnlocksNothingAndAClearedListStartsAtItsFirstEntry) {
    CSystemData data;
    g_pSystemData = &data;
    g_eventReplayList = EventReplayList{};
    const CSystemData before = data;
    UnlockReplayEntry();
    EXPECT_EQ(std::memcmp(before.m_watched, data.m_watched, sizeof data.m_watched), 0);
    ASSERT_TRUE(AppendEventReplay(0, 1, 0x20000));
    ASSERT_TRUE(AppendEventReplay(0, 2, 0x20001));
    ASSERT_TRUE(AdvanceReplayIndex());
    ClearEventReplayList();
    ASSERT_TRUE(AppendEventReplay(0, 3, 0x20005));
    EXPECT_EQ(g_eventReplayList.currentIndex, 0u);
    EXPECT_EQ(GetReplayScenario(), 0x20005u);
    g_eventReplayList = EventReplayList{};
    g_pSystemData = nullptr;
}

// The save point stores the game as the chapter to go on with, or as the title sheet once the game has been
// cleared; the resume block takes that type, since the stack holds no stage while the save screen is up.
TEST_F(SystemMissions, TheSavePointStoresAChapterOrOnceClearedTheTitleSheetAsTheResumeType) {
    save->m_resumeBlockOffset = 64;
    for (const auto& c : {std::pair<int32_t, int32_t>{0, 106}, std::pair<int32_t, int32_t>{1, 102}}) {
        CScenarioState::SetNamedFlag(878, c.first);
        auto* m = Build<CMissionMacroMemcardSave>(105);
        ASSERT_NE(m, nullptr);
        m->Start();
        m->RequestPhase(51);
        m->Update();
        EXPECT_EQ(m->m_requestedPhase, 21);
        EXPECT_EQ(CMissionStack::GetMissionType(), c.second) << c.first;
        ResumeBlock r;
        ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 64, &r));
        EXPECT_EQ(r.missionType, c.second) << c.first;
        if (CActionBase* screen = GetActionById(243)) screen->DestroyNow();
    }
    CScenarioState::SetNamedFlag(878, 0);
}

// The chase questions answer for the running chase mission of their type, and during the ultimate challenges
// (group 3, with named flag 5 set) for the escape challenges 0 and 2 and the pursuit challenges 1 and 4.
TEST_F(SystemMissions, TheChaseQuestionsAnswerForTheirMissionOrTheirUltimateChallenges) {
    CMission* mission = Manager().m_mainMission;
    mission->m_desc.attributes = MISSION_ATTR_ADVENTURE;
    mission->m_stateFlags |= kMissionChaseRunning;
    CScenarioState::SetNamedFlag(5, 1);
    struct Case {
        int32_t type, group, index, escape, pursuit;
    };
    const Case cases[] = {{301, -1, 0, 1, 0}, {302, -1, 0, 0, 1}, {300, 3, 0, 1, 0}, {300, 3, 2, 1, 0}, {300, 3, 1, 0, 1},
                          {300, 3, 4, 0, 1},  {300, 3, 3, 0, 0},  {300, 2, 0, 0, 0}, {300, -1, 0, 0, 0}};
    for (const Case& c : cases) {
        mission->m_desc.type = c.type;
        ClearHandOverRecords();
        if (c.group != -1) PutUltimateHandOver(c.group, c.index);
        EXPECT_EQ(IsEscapeMissionActive(), c.escape) << c.type << " " << c.group << " " << c.index;
        EXPECT_EQ(IsPursuitMissionActive(), c.pursuit) << c.type << " " << c.group << " " << c.index;
    }
    ClearHandOverRecords();
    CScenarioState::SetNamedFlag(5, 0);
    mission->m_stateFlags &= ~kMissionChaseRunning;
}

}  // namespace

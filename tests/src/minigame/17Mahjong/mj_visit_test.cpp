#include "src/minigame/17Mahjong/mj_visit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_turn_page.h"
#include "src/camera/camera_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/17Mahjong/mini17_mahjong.h"
#include "src/minigame/17Mahjong/mj_camera.h"
#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_cutin.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_main_menu.h"
#include "src/minigame/17Mahjong/mj_manual.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_result.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_mesh.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_action.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_hud_layouts.h"
#include "tests/src/minigame/17Mahjong/mj_sheet_recorder.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"
#include "tests/support/recording_context.h"

namespace {

class FinishRecorder final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int finishes = 0;
    bool lastSuccess = false;
};

// Answers "loaded" for every table file once the test lets them in.
struct HeldLoads final : MjResourceProbe {
    bool Loaded(const CFileBase*) const override { return released; }
    bool released = false;
};

// A task under the root that reads the pad each frame: it shows the overhead view while 0x40 is held (as the
// table does) and records what the manual button (0x8) query answered.
struct PadReader {
    static std::vector<uint32_t>* log;
    static int draws;
    static void Update(void*) {
        if (MjPadHeld(0x40) != 0 && g_MjVisit.camera != nullptr) g_MjVisit.camera->viewIndex = 1;
        log->push_back(MjPadTest(0x8));
    }
    static void Draw(void*) { ++draws; }
};
std::vector<uint32_t>* PadReader::log = nullptr;
int PadReader::draws = 0;
constexpr MjTaskOps kReaderOps = {nullptr, PadReader::Update, PadReader::Draw, nullptr, nullptr, nullptr};

class MjVisitTest : public ::testing::Test {
protected:
    // The HUD's layouts, mounted for the whole test (the visit builds its HUD from them).
    zelk_test::CseProjects hudLayouts{mj_test::HudProjects()};
    mj_test::HudFont hudFont;
    mj_test::SheetRecorder sheets;  // the table's cue sheets are in at once
    void SetUp() override {
        if (resetTable) MjTableReset();
        manager = new CActionManager();
        g_pActionManager = manager;
        g_pSaveData = &save;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->stageStateFlags |= CActionStage::kStageLoaded;
        MjSetResourceProbe(&loads);
        g_Random15State = 4321;
        CScenarioState::SetNamedFlag(581, 0);
        action = dynamic_cast<CActionMini17Mahjong*>(CreateAction(kMini17MahjongActionId, nullptr));
        ASSERT_NE(action, nullptr);
        PadReader::log = &padLog;
        PadReader::draws = 0;
    }
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        MjSetResourceProbe(nullptr);
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        CScenarioState::SetNamedFlag(581, 0);
        CScenarioState::DiscardQueuedFlags();
        CurrentMissionStandIn = savedMission;
        g_pSaveData = nullptr;
        g_Random15State = 0;
    }
    // One frame with `buttons` held and pressed on pad 0.
    void Frame(uint32_t buttons = 0) {
        zelk_test::CseProjects::Pump();
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        action->PostUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // Lets the files in and runs the frame in which the root starts the first table main task.
    void LoadTable() {
        loads.released = true;
        Frame();
        ASSERT_NE(g_MjVisit.rootTask->child, nullptr);
        ASSERT_EQ(g_MjVisit.rootTask->state, kMjTableWaitingForScreen);
    }
    // Chooses the main menu's first item (the game) once its opening delay is over and waits out its blink.
    void PassMenu() {
        for (int32_t i = 0; i < 31; ++i) Frame();
        Frame(kMjPadConfirm);
        for (int32_t i = 0; i < 61; ++i) Frame();
    }
    void AddPadReader() { ASSERT_NE(MjTaskCreateChild(g_MjVisit.rootTask, &kReaderOps, 8), nullptr); }

    bool resetTable = true;
    CActionManager* manager = nullptr;
    CSaveData save;
    FinishRecorder mission;
    CMission* savedMission = nullptr;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionStage* stage = nullptr;
    HeldLoads loads;
    CActionMini17Mahjong* action = nullptr;
    std::vector<uint32_t> padLog;
};

TEST_F(MjVisitTest, TheVisitIsBuiltAtConstructionAndTheRootWaitsForTheFilesWithoutATable) {
    ASSERT_NE(g_MjVisit.rootTask, nullptr);
    EXPECT_NE(g_MjVisit.pack, nullptr);
    EXPECT_NE(g_MjVisit.tileModel, nullptr);
    EXPECT_NE(g_MjVisit.stickModel, nullptr);
    EXPECT_NE(g_MjVisit.camera, nullptr);
    EXPECT_NE(g_MjVisit.padListener, nullptr);
    EXPECT_NE(g_MjVisit.guardListener, nullptr);
    EXPECT_EQ(g_MjVisit.ranking, nullptr);  // not the ranking mission
    EXPECT_EQ(g_MjVisit.savedRandState, 4321);
    EXPECT_EQ(CScenarioState::TestNamedFlag(581, 1), 1);
    EXPECT_EQ(g_MjTable.seatInfo[0].character, 29 + GetCurrentProtagonist());
    EXPECT_EQ(g_MjTable.seatInfo[3].character, 2);
    EXPECT_EQ(g_MjTable.seatInfo[3].hasModel, 1);
    EXPECT_NE(stage->TestFlag3(), 0u);  // the stage is held while the table loads
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(g_MjVisit.rootTask->state, 2);
    EXPECT_EQ(g_MjVisit.rootTask->child, nullptr);
    EXPECT_EQ(action->QueryPauseMode(), kPauseNoOpinion);
    LoadTable();
    EXPECT_EQ(g_MjTable.tasks[0], g_MjVisit.rootTask->child);
    EXPECT_EQ(stage->TestFlag3(), 0u);
}

// A visit as the game's first one: built in a fresh process, with nothing before it touching the table record.
class MjVisitDeathTest : public MjVisitTest {
protected:
    MjVisitDeathTest() { resetTable = false; }
    static bool TablePlaysUnderTheDefaults() {
        const MjTable& t = g_MjTable;
        return t.rules.options == 0x4DEF && t.activeSeat == 4 && t.maxHands == 99 && t.minHan == 1 &&
               t.tiles[0].attr == 0x243 && t.tiles[4].attr == 0x45 && t.tiles[135].attr == 0x228 &&
               t.tiles[135].owner == 4 && t.tiles[135].number == 2;
    }
};

TEST_F(MjVisitDeathTest, TheFirstVisitOfTheProgramPlaysUnderTheDefaultRulesAndTileRecords) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoadTable();
            // Out at once: the fixture's file threads still run, and the program's static teardown would
            // race them.
            std::_Exit(TablePlaysUnderTheDefaults() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MjVisitTest, ThePackFollowsTheLanguageAndTheModelsAreTheTileAndStickModels) {
    const int savedLanguage = g_LanguageIndex;
    ASSERT_EQ(GetLanguageIndex(), 3);
    ASSERT_NE(g_MjVisit.pack->fileName, nullptr);
    EXPECT_STREQ(g_MjVisit.pack->fileName, "mahjong_en.par");
    EXPECT_STREQ(g_MjVisit.tileModel->fileName, "o_mn_mj_pai_prg000.gmd");
    EXPECT_STREQ(g_MjVisit.stickModel->fileName, "o_mn_mj_tenbou_prg001.gmd");
    action->DestroyNow();
    g_LanguageIndex = 0;
    action = dynamic_cast<CActionMini17Mahjong*>(CreateAction(kMini17MahjongActionId, nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(g_MjVisit.pack->fileName, "mahjong.par");
    g_LanguageIndex = savedLanguage;
}

TEST_F(MjVisitTest, AFinishedTableMainTaskIsFollowedByANewOne) {
    LoadTable();
    MjTableMainTask* first = g_MjVisit.rootTask->child;
    MjTaskKill(first);
    Frame();  // the root sees it killed and starts the next table in the same pass
    ASSERT_NE(g_MjVisit.rootTask->child, nullptr);
    EXPECT_NE(g_MjVisit.rootTask->child, first);
    EXPECT_EQ(g_MjVisit.rootTask->state, kMjTableWaitingForScreen);
}

TEST_F(MjVisitTest, ThePauseAnswerFollowsTheManualThePromptsAndTheTableState) {
    LoadTable();
    EXPECT_EQ(action->QueryPauseMode(), kPauseBlocked) << "the table waits for its main menu";
    PassMenu();
    EXPECT_EQ(action->QueryPauseMode(), kPauseNoOpinion);
    struct Case {
        uint32_t prompts;
        int32_t answer;
    };
    const Case cases[] = {{0x400, kPauseBlocked}, {0x400 | 0x2, kPauseNoOpinion}, {0x800, kPauseBlocked},
                          {0x800 | 0x2, kPauseBlocked}, {0x2, kPauseNoOpinion}};
    for (const Case& c : cases) {
        g_MjTable.promptFlags = c.prompts;
        EXPECT_EQ(action->QueryPauseMode(), c.answer) << c.prompts;
    }
    Frame();  // a frame clears the panel bits (the seats' plates bit stays while their points tasks run)
    EXPECT_EQ(g_MjTable.promptFlags & ~0x4u, 0x2u);
    g_MjTable.promptFlags = 0;
    g_MjVisit.rootTask->child->state = kMjTableWaitingForScreen;
    EXPECT_EQ(action->QueryPauseMode(), kPauseBlocked);
    g_MjVisit.rootTask->child->state = kMjTablePlay;
    g_MjVisit.manual->Open(2);
    Frame();
    EXPECT_EQ(action->QueryPauseMode(), kPauseBlocked);
}

TEST_F(MjVisitTest, AnOpenManualStopsTheTableAndThePressThatClosesItReachesNothing) {
    LoadTable();
    AddPadReader();
    Frame(0x8);
    EXPECT_EQ(padLog, (std::vector<uint32_t>{0x8}));
    g_MjVisit.manual->Open(4);
    Frame(0x8);
    Frame(0x8);
    EXPECT_EQ(padLog.size(), 1u);  // nothing under the root ran while the screen was open
    g_MjVisit.manual->Close();      // this frame's press closes it
    Frame(0x8);
    EXPECT_EQ(padLog, (std::vector<uint32_t>{0x8, 0}));
    EXPECT_EQ(g_MjVisit.inputLock, 0);
    Frame(0x8);
    EXPECT_EQ(padLog.back(), 0x8u);
}

TEST_F(MjVisitTest, TheOverheadViewShutsInputAndTheTaskDrawsUntilTheButtonIsLet_go) {
    LoadTable();
    AddPadReader();
    Frame(0x40 | 0x8);  // the reader turns the view, then reads
    EXPECT_EQ(padLog.back(), 0u);
    EXPECT_EQ(g_MjVisit.camera->viewIndex, 1);
    EXPECT_FALSE(MjIsInputFree());
    EXPECT_EQ(MjPadHeld(0xFFFFFFFF), 0u);
    const int hudDraws = g_MjTable.hud->draws2D;
    g_MjVisit.manual->Open(4);
    g_MjVisit.manual->Update();
    MjDraw2D();
    EXPECT_EQ(PadReader::draws, 0);
    EXPECT_EQ(g_MjTable.hud->draws2D, hudDraws);
    EXPECT_EQ(g_MjVisit.manual->draws, 1);  // the manual still draws
    g_MjVisit.manual->Close();
    g_MjVisit.manual->Update();
    Frame();
    Frame(0x8);  // let go: the seated view and the input are back
    EXPECT_EQ(g_MjVisit.camera->viewIndex, 0);
    EXPECT_EQ(padLog.back(), 0x8u);
    MjDraw2D();
    EXPECT_EQ(PadReader::draws, 1);
    EXPECT_EQ(g_MjTable.hud->draws2D, hudDraws + 1);
}

TEST_F(MjVisitTest, LeavingFinishesTheMissionOnTheHundredAndTwentySecondFrame) {
    LoadTable();
    MjBeginLeaving();
    for (int i = 1; i <= 121; ++i) {
        Frame();
        ASSERT_EQ(mission.finishes, 0) << i;
    }
    Frame();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_EQ(g_MjVisit.leaving, 0);
    Frame();
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(MjVisitTest, TeardownRunsTheExitsAndGivesBackTheGeneratorAndFiles) {
    LoadTable();
    action->DestroyNow();
    action = nullptr;
    EXPECT_EQ(g_Random15State, 4321u);
    EXPECT_EQ(g_MjVisit.pack, nullptr);
    EXPECT_EQ(g_MjVisit.tileModel, nullptr);
    EXPECT_EQ(g_MjVisit.padListener, nullptr);
    EXPECT_EQ(g_MjVisit.camera, nullptr);
    EXPECT_EQ(g_MjTable.hud, nullptr);
    EXPECT_EQ(g_MjTable.tasks[0], nullptr);  // the table main task's exit ran
    EXPECT_FALSE(MjTaskSystemActive());
}

TEST_F(MjVisitTest, OnlyTheRankingMissionHasALadderAndATopPlaceWithAStreakSetsItsFlag) {
    EXPECT_EQ(g_MjVisit.ranking, nullptr);
    action->DestroyNow();
    CScenarioState::SetNamedFlag(409, 0);
    struct Case {
        int32_t place, streak, flag;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{0, 0, 0}, Case{3, 5, 0}}) {
        mission.m_kind = kMjRankingMissionType;
        action = dynamic_cast<CActionMini17Mahjong*>(CreateAction(kMini17MahjongActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(g_MjVisit.ranking, nullptr);
        mng_mahjong::CMjRanking& ladder = *g_MjVisit.ranking;
        std::swap(ladder.entries[ladder.ProtagonistPlace()].character, ladder.entries[c.place].character);
        ladder.streak = c.streak;
        action->DestroyNow();
        action = nullptr;
        EXPECT_EQ(CScenarioState::TestNamedFlag(409, 1), c.flag) << c.place << " " << c.streak;
    }
    CScenarioState::SetNamedFlag(409, 0);
}

TEST_F(MjVisitTest, TheCursorWrapsOnAFreshPressButAutoRepeatStopsAtTheEnds) {
    constexpr uint32_t kUp = 0x10000000, kDown = 0x20000000;
    // One frame of the pad with `held` down, `pressed` of it new, and the cursor moved from `from`.
    auto step = [&](uint32_t held, uint32_t pressed, int32_t from, int32_t count) {
        pads[0].held = held;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        const int32_t to = MjCursorUpDown(from, count);
        g_pInputDeviceManager->PostUpdate();
        return to;
    };
    EXPECT_EQ(step(kDown, kDown, 2, 3), 0);
    EXPECT_EQ(g_MjTable.soundPlayer->lastCue, 0x00010001u);
    EXPECT_EQ(step(kUp, kUp, 0, 3), 2);
    EXPECT_EQ(step(kUp, kUp, 1, 3), 0);
    step(0, 0, 0, 3);
    int32_t cursor = 0;
    cursor = step(kDown, kDown, cursor, 3);
    for (int i = 0; i < 60; ++i) cursor = step(kDown, 0, cursor, 3);
    EXPECT_EQ(cursor, 2);  // held down: it ran to the last entry and stayed there
    step(0, 0, cursor, 3);
    g_MjTable.soundPlayer->lastCue = 0;
    EXPECT_EQ(step(kDown, kDown, 0, 1), 0);  // a one-entry list never moves
    EXPECT_EQ(g_MjTable.soundPlayer->lastCue, 0u);
}

TEST(MjCursor, ListsOfFewerThanTwoEntriesAlwaysAnswerZero) {
    for (int32_t cursor : {-3, 0, 1, 5}) {
        EXPECT_EQ(MjCursorUpDown(cursor, 0), 0);
        EXPECT_EQ(MjCursorUpDown(cursor, 1), 0);
        EXPECT_EQ(MjCursorLeftRight(cursor, 0), 0);
    }
    EXPECT_EQ(MjCursorUpDown(2, 3), 2);  // no pad: the cursor stays
    EXPECT_EQ(MjCursorUpDown(4, 3), 1);  // and is brought into the list
}

}  // namespace

namespace {
TEST_F(MjVisitTest, AMatchPlaysThroughTheActionFromTheDealToTheNextTable) {
    LoadTable();
    MjTableMainTask* first = g_MjVisit.rootTask->child;
    g_MjTable.maxHands = 1;  // one hand ends the match
    bool dealt = false, result = false, over = false;
    int32_t frames = 0;
    // The player confirms every frame: discards the tile under the cursor, takes the first menu item of a
    // claim prompt and acknowledges the result.
    while (g_MjVisit.rootTask->child == first && frames < 60000) {
        Frame(kMjPadConfirm);
        ++frames;
        dealt = dealt || (g_MjTable.phase == kMjPhaseHand && g_MjTable.wallLeft < 70);
        result = result || g_MjTable.resultKind != 0;
        if (!over && g_MjTable.phase == kMjPhaseMatchOver) {
            // Points only move between seats and the riichi sticks (the placement bonus adds up to 0).
            int32_t total = 1000 * g_MjTable.riichiSticks;
            for (const MjPlayer* p : g_MjTable.players) total += p != nullptr ? p->points : 0;
            EXPECT_EQ(total, 100000) << "result kind " << g_MjTable.resultKind;
            over = true;
        }
    }
    ASSERT_NE(g_MjVisit.rootTask->child, first) << frames << " phase " << g_MjTable.phase << " step " << g_MjTable.step;
    EXPECT_TRUE(dealt);
    EXPECT_TRUE(result);
    EXPECT_TRUE(over);
    EXPECT_GT(frames, 300);  // the deal, the draws and the banners take their time
    uint32_t games = 0;
    std::memcpy(&games, save.Section(32) + 16, sizeof(games));
    EXPECT_GE(games, 1u);
}
}  // namespace

namespace {
TEST_F(MjVisitTest, HoldingTheViewButtonDuringPlayLooksDownOnTheTable) {
    LoadTable();
    PassMenu();
    for (int32_t i = 0; i < 50 && g_MjVisit.rootTask->child->state != kMjTablePlay; ++i) Frame();
    ASSERT_EQ(g_MjVisit.rootTask->child->state, kMjTablePlay);
    Frame(0x40);
    EXPECT_EQ(g_MjVisit.camera->viewIndex, 1);
    EXPECT_FALSE(MjIsInputFree());  // nothing else of the table reads the pad meanwhile
    Frame();
    EXPECT_EQ(g_MjVisit.camera->viewIndex, 0);
}
}  // namespace

namespace {
TEST_F(MjVisitTest, ButtonFourHidesTheStopQuestionUntilPressedAgain) {
    LoadTable();
    MjTableMainTask* main = g_MjVisit.rootTask->child;
    main->state = kMjTableDelay;  // the table waits: only the question reads the pad
    main->delay = 1 << 30;
    g_MjTable.eventRead = g_MjTable.eventWrite;  // and no table event is waiting
    g_MjTable.phase = kMjPhaseResult;
    g_MjTable.askStopMatch = 1;
    g_MjTable.resultSeat = 0;
    ASSERT_NE(MjStartActionMenu(0), nullptr);
    Frame();  // the question is up, "no" selected
    ASSERT_EQ(g_MjTable.askStopMatch, 1);
    struct Step {
        uint32_t buttons;
        int32_t stillAsked;
    };
    const Step steps[] = {
        {kMjPadMenu, 1},    // hidden
        {kMjPadCancel, 1},  // a hidden question takes no answer
        {kMjPadMenu, 1},    // shown again
        {kMjPadCancel, 0},  // cancel answers no
    };
    for (const Step& s : steps) {
        Frame(s.buttons);
        EXPECT_EQ(g_MjTable.askStopMatch, s.stillAsked) << s.buttons;
    }
}
}  // namespace

namespace {
TEST_F(MjVisitTest, AnAbortiveDrawShowsItsHandsThenItsResultAndTheHandWaitsForThePlayersConfirmation) {
    LoadTable();
    PassMenu();
    MjTable& t = g_MjTable;
    // Play until the table waits on a seat in the middle of a hand, with nothing on screen.
    int32_t frames = 0;
    while (!(t.phase == kMjPhaseHand && (t.step == kMjStepDrawing || t.step == kMjStepDiscard) && !MjTicketsBusy()) &&
           frames < 5000) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(t.phase, kMjPhaseHand) << frames;
    const int32_t pointsBefore = t.players[t.humanSeat]->points;
    const int32_t handsBefore = t.handsPlayed;
    MjDeclareHandEnd(kMjEndFourKans, t.humanSeat, 4);
    ASSERT_EQ(t.phase, kMjPhaseResult);
    EXPECT_EQ(MjOpenHandResultTask(), nullptr) << "the settlement opens no screen of its own";
    // The abortive draw shows its hands first; its result screen follows and waits for the player.
    MjHandResultTask* screen = nullptr;
    int32_t openedAt = -1;
    for (int32_t f = 0; f < 600; ++f) {
        Frame();
        if (screen == nullptr && MjOpenHandResultTask() != nullptr) {
            screen = MjOpenHandResultTask();
            openedAt = f;
        }
    }
    ASSERT_NE(screen, nullptr);
    EXPECT_GE(openedAt, 59) << "one second of the abortive draw comes first";
    EXPECT_EQ(MjOpenHandResultTask(), screen) << "still waiting";
    EXPECT_EQ(screen->kind, 4);
    EXPECT_STREQ(MjResultSpecialLine(screen->kind), "四開槓");
    EXPECT_EQ(t.phase, kMjPhaseResult);
    EXPECT_NE(t.resultAckPending >> t.humanSeat & 1, 0) << "the player has not gone on yet";
    EXPECT_TRUE(MjTicketsBusy()) << "the next hand's animations wait for the screen";
    // The player confirms: the screen ends and lets the player's seat go on.
    for (int32_t f = 0; f < 200 && MjOpenHandResultTask() != nullptr; ++f) Frame(kMjPadConfirm);
    EXPECT_EQ(MjOpenHandResultTask(), nullptr);
    for (int32_t f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(t.handsPlayed, handsBefore + 1) << "the hand is over and the table has gone on";
    EXPECT_EQ(t.players[t.humanSeat]->points, pointsBefore) << "an abortive draw moves no points";
}
}  // namespace

namespace {
TEST_F(MjVisitTest, TheMainMenuIgnoresThePadForHalfASecondThenStartsTheChosenGame) {
    LoadTable();
    MjTableMainTask* main = g_MjVisit.rootTask->child;
    ASSERT_EQ(main->state, kMjTableWaitingForScreen);
    auto* menu = static_cast<MjMainMenuTask*>(main->child);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->count, 4);
    EXPECT_EQ(std::vector<int32_t>(menu->ids, menu->ids + 4), (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_STREQ(menu->texts[0], "ゲームを開始する");
    int32_t frames = 0;
    while (menu->state != 3 && frames < 100) {
        Frame(kMjPadConfirm);
        ++frames;
    }
    EXPECT_GE(frames, 30) << "the confirm held from the start is only taken after the opening delay";
    EXPECT_LE(frames, 32);
    for (int32_t f = 0; f < 62 && main->state == kMjTableWaitingForScreen; ++f) Frame();
    EXPECT_NE(main->state, kMjTableWaitingForScreen) << "the game starts once the choice has blinked";
}

// The menu's items show the string table's texts for their ids, whatever the table holds.
TEST_F(MjVisitTest, TheMainMenuItemsShowTheStringTablesTexts) {
    const std::vector<const char*> builtin(MahjongMenuTexts, MahjongMenuTexts + 6);
    EXPECT_STREQ(builtin[4], "麻雀の基礎知識");
    const char* const replaced[6] = {"Start", "Ranked", "Leave", "Rules", "Basics", "Ranking"};
    std::copy(replaced, replaced + 6, MahjongMenuTexts);
    LoadTable();
    auto* menu = static_cast<MjMainMenuTask*>(g_MjVisit.rootTask->child->child);
    std::copy(builtin.begin(), builtin.end(), MahjongMenuTexts);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->count, 4);
    for (int32_t i = 0; i < menu->count; ++i) EXPECT_STREQ(menu->texts[i], replaced[menu->ids[i]]) << i;
}

// The first game ever at the table hands the pause manager the game's pause answer and the story remembers
// it; later games start the match at once. A new game also starts with no prompt up.
TEST_F(MjVisitTest, TheFirstGameEverAtTheTableGivesThePauseManagerItsAnswerOnce) {
    auto* pauseManager = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pauseManager, nullptr);
    for (const int32_t before : {0, 1}) {
        // A fresh table for each case; the HUD and the sound player stay the visit's, which frees them.
        mng_mahjong::CMj2D* const visitHud = g_MjTable.hud;
        mng_mahjong::CMjSE* const visitSounds = g_MjTable.soundPlayer;
        MjTableReset();
        g_MjTable.hud = visitHud;
        g_MjTable.soundPlayer = visitSounds;
        pauseManager->m_pauseFlags = 0;
        CScenarioState::SetNamedFlag(kMjFirstSittingFlag, before);
        void* root = g_MjVisit.rootTask;
        MjTableMainTask* main = MjCreateTableMainTask(root);
        ASSERT_NE(main, nullptr);
        g_MjTable.promptFlags = kMjPromptBlocking;
        main->state = kMjTableMenu;
        MjTableMainUpdate(main);
        EXPECT_EQ(g_MjTable.promptFlags, 0u);
        main->child = nullptr;  // the menu has been answered
        MjTableMainUpdate(main);
        EXPECT_EQ(pauseManager->m_pauseFlags & 2u, before == 0 ? 2u : 0u) << before;
        EXPECT_NE(CScenarioState::TestNamedFlag(kMjFirstSittingFlag, 1), 0);
        EXPECT_EQ(main->state, before == 0 ? kMjTableFirstSitting : kMjTableLoadSeats) << before;
        if (before == 0) {
            MjTableMainUpdate(main);  // the match starts on the next frame
            EXPECT_EQ(main->state, kMjTableLoadSeats);
        }
        MjTaskKill(main);
    }
    CScenarioState::SetNamedFlag(kMjFirstSittingFlag, 0);
}

TEST_F(MjVisitTest, TheRankingMissionsMenuOffersTheRankingMatchAndTheLadder) {
    action->DestroyNow();
    mission.m_kind = kMjRankingMissionType;
    action = dynamic_cast<CActionMini17Mahjong*>(CreateAction(kMini17MahjongActionId, nullptr));
    ASSERT_NE(action, nullptr);
    LoadTable();
    auto* menu = static_cast<MjMainMenuTask*>(g_MjVisit.rootTask->child->child);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::vector<int32_t>(menu->ids, menu->ids + menu->count), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

class MjManualTest : public MjVisitTest {
protected:
    mng_mahjong::CMjManual& Manual() { return *g_MjVisit.manual; }
    // Frames until the screen takes input (the switch and its two quiet frames).
    void Settle(int32_t screen) {
        for (int32_t i = 0; i < 10 && !(Manual().state == screen && Manual().delay == 0); ++i) Frame();
        ASSERT_EQ(Manual().state, screen);
        ASSERT_EQ(Manual().delay, 0);
    }
};

TEST_F(MjManualTest, ConfirmAndCancelTogetherInTheBasicsMenuCloseIt) {
    LoadTable();
    Manual().OpenBasics();
    Settle(mng_mahjong::CMjManual::kBasics);
    Frame(kMjPadConfirm | kMjPadCancel);
    Frame();
    EXPECT_TRUE(Manual().IsIdle());
    // Confirm alone blinks and then opens the chosen pictures.
    Manual().OpenBasics();
    Settle(mng_mahjong::CMjManual::kBasics);
    g_MjTable.soundPlayer->lastCue = 0;
    Frame(kMjPadConfirm);
    EXPECT_EQ(g_MjTable.soundPlayer->lastCue, 0x00010003u);
    Frame();
    EXPECT_EQ(Manual().state, mng_mahjong::CMjManual::kBasicsBlink);
    for (int32_t f = 0; f < 70 && Manual().state == mng_mahjong::CMjManual::kBasicsBlink; ++f) Frame();
    EXPECT_EQ(Manual().state, mng_mahjong::CMjManual::kRulePages);
    ASSERT_NE(Manual().pageViewer, nullptr);
    EXPECT_EQ(Manual().pageViewer->PageIndex(), 0u);
    // Cancel goes back to the basics menu once the pages are in, and the viewer goes with it.
    Settle(mng_mahjong::CMjManual::kRulePages);
    ASSERT_TRUE(Manual().pageViewer->IsLoaded());  // no picture on disc: the pages count as arrived
    Frame(kMjPadCancel);
    Frame();
    EXPECT_EQ(Manual().pageViewer, nullptr);
    EXPECT_EQ(Manual().state, mng_mahjong::CMjManual::kBasics);
}

TEST_F(MjManualTest, TheRankingListStopsAtPlaceTwentySixWithoutTheCursorSound) {
    LoadTable();
    Manual().OpenRanking(20, kMjPadCancel);
    Settle(mng_mahjong::CMjManual::kRanking);
    EXPECT_EQ(Manual().scroll, 20);
    for (int32_t f = 0; f < 200; ++f) Frame(0x20000000);
    EXPECT_EQ(Manual().scroll, 26);
    g_MjTable.soundPlayer->lastCue = 0;
    Frame(0x20000000);
    EXPECT_EQ(g_MjTable.soundPlayer->lastCue, 0u) << "no sound at the end of the list";
    Frame(kMjPadConfirm);
    EXPECT_EQ(Manual().state, mng_mahjong::CMjManual::kRanking) << "closed by cancel only";
    Frame(kMjPadCancel);
    Frame();
    EXPECT_TRUE(Manual().IsIdle());
}

TEST_F(MjManualTest, TheRuleScreenChangesTheSelectedRowAndSavesOnCancel) {
    LoadTable();
    g_MjTable.ruleOptions[1] = 0;
    Manual().OpenRules();
    Settle(mng_mahjong::CMjManual::kRules);
    Frame(0x20000000);  // down to row 1
    Frame();
    Frame(0x80000000u);  // the other value of row 1
    Frame();
    EXPECT_EQ(Manual().ruleRow, 1);
    EXPECT_EQ(g_MjTable.ruleOptions[1], 1);
    EXPECT_EQ(save.Section(32)[4 + 1], 0) << "saved only on leaving";
    Frame(kMjPadCancel);
    EXPECT_EQ(save.Section(32)[4 + 1], 1);
    Frame();
    EXPECT_TRUE(Manual().IsIdle());
}
}  // namespace

namespace {
TEST_F(MjVisitTest, LeavingFromTheMainMenuEndsTheVisitWithoutStartingAGame) {
    LoadTable();
    MjTableMainTask* main = g_MjVisit.rootTask->child;
    auto* menu = static_cast<MjMainMenuTask*>(main->child);
    ASSERT_NE(menu, nullptr);
    for (int32_t i = 0; i < 31; ++i) Frame();
    Frame(0x20000000);  // down to "麻雀を終了する"
    Frame();
    ASSERT_EQ(menu->cursor, 1);
    EXPECT_STREQ(menu->texts[menu->cursor], "麻雀を終了する");
    Frame(kMjPadConfirm);
    for (int32_t i = 0; i < 61 && g_MjVisit.leaving == 0; ++i) Frame();
    ASSERT_EQ(g_MjVisit.leaving, 1);
    const int32_t games = g_MjTable.handsPlayed;
    for (int32_t i = 0; i < 130 && mission.finishes == 0; ++i) Frame();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(g_MjTable.phase == kMjPhaseHand, false) << "no game was started on the way out";
    EXPECT_EQ(g_MjTable.handsPlayed, games);
}
}  // namespace

namespace {
// Lets every file in but the win cut-in's pictures until told.
struct HeldPictures final : MjResourceProbe {
    bool Loaded(const CFileBase* loader) const override {
        return released || std::strstr(loader->path, "2d_mn_mg_mahjong_0") == nullptr;
    }
    bool released = false;
};

TEST_F(MjVisitTest, TheTableWaitsForTheCutInPicturesToo) {
    HeldPictures pictures;
    MjSetResourceProbe(&pictures);
    ASSERT_NE(g_MjVisit.pictures, nullptr);
    for (const CFileTexture* p : g_MjVisit.pictures->pictures) ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(g_MjVisit.rootTask->child, nullptr) << "no table while a picture is still loading";
    pictures.released = true;
    Frame();
    EXPECT_NE(g_MjVisit.rootTask->child, nullptr);
    MjSetResourceProbe(&loads);
}
}  // namespace

namespace {
TEST_F(MjVisitTest, TheOpaquePassRunsOverTheShownSlotsWithTheModelsStillAway) {
    LoadTable();
    MjShowSlot(5);
    MjShowSlot(kMjStickSlotBase);
    zelk_test::recording_context rc;
    MjDrawOpaque();  // the models have not arrived in this test: the pass draws nothing and survives
    EXPECT_TRUE(MjSlotDrawn(5));
}
}  // namespace

namespace {
// A task under the root that counts the passes the visit's frame gives it.
struct PassCounter {
    static int updates, draws2D, drawsOpaque, draws3D;
    static void Update(void*) { ++updates; }
    static void Draw2D(void*) { ++draws2D; }
    static void DrawOpaque(void*) { ++drawsOpaque; }
    static void Draw3D(void*, int32_t) { ++draws3D; }
    static void Clear() { updates = draws2D = drawsOpaque = draws3D = 0; }
};
int PassCounter::updates = 0, PassCounter::draws2D = 0, PassCounter::drawsOpaque = 0, PassCounter::draws3D = 0;
constexpr MjTaskOps kPassCounterOps = {nullptr, PassCounter::Update, PassCounter::Draw2D, nullptr, PassCounter::DrawOpaque,
                                       PassCounter::Draw3D};

// The player's ron freezes the table from the end of that frame's draw for as long as the heat action is held:
// the tasks are neither run nor drawn and the opaque pass is left out, only the still frame shows; the table
// goes on after the post-update that finds the heat action over.
TEST_F(MjVisitTest, WhileTheCutInFreezesTheScreenTheTableNeitherRunsNorDraws) {
    LoadTable();
    PassCounter::Clear();
    ASSERT_NE(MjTaskCreateChild(g_MjVisit.rootTask, &kPassCounterOps, 8), nullptr);
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    auto frame = [&] {
        Frame();
        action->DrawOpaque();
        action->Draw();
    };
    auto expectCounts = [](int n, const char* when) {
        EXPECT_EQ(PassCounter::updates, n) << when;
        EXPECT_EQ(PassCounter::draws2D, n) << when;
        EXPECT_EQ(PassCounter::drawsOpaque, n) << when;
        EXPECT_EQ(PassCounter::draws3D, n) << when;
    };
    frame();
    expectCounts(1, "a plain frame");

    heat->m_flags |= kHActFlagReserved;  // the cut-in's heat action, held
    g_MjTable.discarderSeat = 2;
    Frame();
    MjStartWinCutIn(10, 0);
    ASSERT_EQ(g_MjFrozen.captureRequest, 1);
    action->DrawOpaque();
    action->Draw();
    expectCounts(2, "the frame of the ron is drawn whole");
    ASSERT_TRUE(MjFrozenScreenActive()) << "captured at the end of its draw";

    const float pictureAt = g_MjVisit.pictures->position[0];
    for (int32_t f = 0; f < 3; ++f) frame();
    expectCounts(2, "frozen");
    EXPECT_TRUE(MjFrozenScreenActive());
    EXPECT_EQ(g_MjFrozen.frozenFrameShown, 1) << "the still frame is drawn in the table's place";
    EXPECT_NE(g_MjVisit.pictures->position[0], pictureAt) << "the picture slides on while frozen";

    heat->m_flags &= ~kHActFlagReserved;
    Frame();
    EXPECT_FALSE(MjFrozenScreenActive());
    EXPECT_EQ(PassCounter::updates, 2) << "the post-update that ends the freeze runs nothing else";
    frame();
    EXPECT_EQ(PassCounter::updates, 3);
    EXPECT_EQ(PassCounter::draws2D, 3);
    EXPECT_EQ(PassCounter::drawsOpaque, 3);
    EXPECT_EQ(PassCounter::draws3D, 3);
}
}  // namespace

namespace {
// The table under the pointer: the keyboard and mouse are the device in use.
class MjMouseTest : public MjVisitTest {
protected:
    void SetUp() override {
        MjVisitTest::SetUp();
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    }
    void TearDown() override {
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        MjVisitTest::TearDown();
    }
    void Point(int32_t x, int32_t y) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
    }
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
};

TEST_F(MjMouseTest, ThePointerPicksTheMainMenuItemUnderIt) {
    LoadTable();
    auto* menu = static_cast<MjMainMenuTask*>(g_MjVisit.rootTask->child->child);
    ASSERT_NE(menu, nullptr);
    for (int32_t i = 0; i < 31; ++i) Frame();
    ASSERT_EQ(menu->state, 2);
    struct Case {
        int32_t x, y, cursor;
    };
    // Four items from y 285, 33 high with 8 between, x 435 to 805, inside the list area from (445, 270); off
    // the area nothing moves.
    for (const Case c : {Case{600, 290, 0}, Case{600, 330, 1}, Case{450, 375, 2}, Case{800, 410, 3}, Case{600, 500, 3}, Case{440, 290, 3}}) {
        Point(c.x, c.y);
        Frame();
        EXPECT_EQ(menu->cursor, c.cursor) << c.x << "," << c.y;
    }
}

TEST_F(MjMouseTest, ClickingARulesSwitchSetsItsOption) {
    LoadTable();
    g_MjTable.ruleOptions[2] = 0;
    g_MjVisit.manual->OpenRules();
    for (int32_t i = 0; i < 5; ++i) Frame();
    ASSERT_EQ(g_MjVisit.manual->state, mng_mahjong::CMjManual::kRules);
    Point(360, 290 + 49 * 2 + 10);  // over row 2
    Frame();
    EXPECT_EQ(g_MjVisit.manual->ruleRow, 2);
    Point(789 + 20, 290 + 49 * 2 + 10);  // its right-hand switch
    mouse.m_clicks[0] = 1;
    Frame();
    EXPECT_EQ(g_MjTable.ruleOptions[2], 1);
    Point(659 + 20, 290 + 49 * 2 + 10);  // and its left-hand one
    mouse.m_clicks[0] = 1;
    Frame();
    EXPECT_EQ(g_MjTable.ruleOptions[2], 0);
}
}  // namespace

namespace {
TEST_F(MjVisitTest, OnTheResultThePlayerScrollsALongListConfirmsAndSkipsTheCount) {
    LoadTable();
    MjTableMainTask* main = g_MjVisit.rootTask->child;
    MjTaskKill(main->child);  // no menu: the table only holds the screen
    main->child = nullptr;
    main->state = kMjTableDelay;
    main->delay = 1 << 30;
    Frame();
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    MjTable& t = g_MjTable;
    t.phase = kMjPhaseResult;
    t.resultKind = 2;
    t.winnerSeat = 1;
    const int32_t delta[4] = {-4000, 12000, -4000, -4000};
    for (int32_t s = 0; s < 4; ++s) {
        t.pointDelta[s] = delta[s];
        t.players[s]->points = t.players[s]->shownPoints = 25000;
    }
    MjClearYaku();
    for (int32_t row = 0; row < 11; ++row) MjAddYaku(row, 1);
    MjHandResultTask* screen = MjOpenHandResult(main, 0);
    ASSERT_NE(screen, nullptr);
    for (int32_t f = 0; f < 3000 && screen->state != 2; ++f) Frame();
    ASSERT_EQ(screen->state, 2);
    struct Step {
        uint32_t button;
        int32_t scroll;
    };
    // Down, down, down (stops at 11 - 9 = 2), up.
    for (const Step s : {Step{0x20000000, 1}, Step{0x20000000, 2}, Step{0x20000000, 2}, Step{0x10000000, 1}}) {
        Frame(s.button);
        Frame();
        EXPECT_EQ(screen->scroll, s.scroll) << s.button;
    }
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(t.players[s]->points, 25000) << "nothing moves before the confirmation";
    Frame(kMjPadConfirm);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(t.players[s]->points, 25000 + delta[s]) << s;
    Frame();
    Frame(kMjPadConfirm);  // during the count: every plate jumps to its points
    Frame();
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(t.players[s]->shownPoints, t.players[s]->points) << s;
}
}  // namespace

namespace {
// The table plays a hand with the player at seat 0 and three passive seats (which never take a tile), the
// action menu up: cancel in a chi or kan option choice steps back to the choice that opened it, and only
// that; the press is not also the menu's own cancel.
TEST_F(MjVisitTest, CancelInAnOptionChoiceStepsBackToTheMenuThatOpenedItAndNothingElse) {
    LoadTable();
    MjTableMainTask* main = g_MjVisit.rootTask->child;
    MjTaskKill(main->child);  // no main menu: straight to play
    main->child = nullptr;
    main->state = kMjTablePlay;
    MjTable& t = g_MjTable;
    auto settle = [&] {
        for (int32_t f = 0; f < 40; ++f) Frame();
    };
    auto seat = [&] {
        mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        t.humanSeat = 0;
        t.activeSeat = 0;
        t.wallLeft = 50;
        t.eventRead = t.eventWrite;
        ASSERT_NE(MjStartActionMenu(0), nullptr);
    };
    auto pending = [&] { return (t.claimPending & 1) != 0; };
    const int32_t fiveM = MjKindToTileId(0, 4) + 3;
    struct Case {
        const char* what;
        uint32_t then[2];  // pressed after backing out
        bool passed;       // the tile went by
        int32_t melds;     // the player's called tiles
    };
    const Case cases[] = {
        {"a second cancel is the claim menu's: the tile is passed", {kMjPadCancel, 0}, true, 0},
        {"the pon still offered can be taken", {kMjPadNext, kMjPadConfirm}, true, 3},
    };
    for (const Case& c : cases) {
        seat();
        settle();
        mj_test::SetHand(0, "34m55m67m19p19s123z");  // 5m: chi three ways, or pon
        t.turnSeat = 3;
        MjOfferClaims(3, fiveM, false);
        ASSERT_TRUE(pending()) << c.what;
        ASSERT_EQ(t.players[0]->chiCount, 3);
        Frame();                // the claim menu opens on chi
        Frame(kMjPadConfirm);   // chi: the option cursor opens
        ASSERT_EQ(t.players[0]->selectMode, 1) << c.what;
        settle();               // the raise of the first option's tile
        Frame(kMjPadCancel);
        EXPECT_EQ(t.players[0]->selectMode, 0) << c.what;
        EXPECT_EQ(t.players[0]->uiState, kMjUiClaim) << c.what;
        EXPECT_TRUE(pending()) << c.what << ": backing out answers nothing";
        for (uint32_t buttons : c.then)
            if (buttons != 0) Frame(buttons);
        EXPECT_EQ(pending(), !c.passed) << c.what;
        EXPECT_EQ(t.seatTiles[0].melds.count, c.melds) << c.what;
        settle();
    }
    // The kan choice of the player's own turn: cancel steps back to the turn, declaring and discarding nothing.
    seat();
    settle();
    mj_test::SetHand(0, "1111m2222m345p67s8s");
    t.turnSeat = 0;
    MjPlayer* p = t.players[0];
    MjOps(p).OnTurnPrompt(p, 1);
    settle();
    ASSERT_EQ(p->closedKanCount, 2);
    MjHumanRequest(0, 3);  // the menu's kan item
    ASSERT_EQ(p->selectMode, 2);
    settle();
    Frame(kMjPadCancel);
    EXPECT_EQ(p->selectMode, 0);
    EXPECT_EQ(p->uiState, kMjUiOwnTurn);
    EXPECT_EQ(t.seatTiles[0].melds.count, 0);
    EXPECT_EQ(t.seatTiles[0].hand.count, 14);
    EXPECT_EQ(t.step, kMjStepDiscard);
}
}  // namespace

/*
 * Drives the boat chase one frame at a time, from the shell action that opens it to the result it
 * reports, and checks what it does to the systems around it. The fixture puts its own action
 * manager, save data, screen-effect recorder and mission behind the globals, and mounts a small
 * course from memory. A test then opens the shell, calls StartGame to get past the loading state,
 * and steps manager and game together until the state it wants. Because the manager runs before
 * the game in a frame, it reacts to a change in the game one frame later, and several tests step
 * one more frame for that. The last tests add layouts, a font and caption tables to check what is
 * shown and printed.
 */
#include "src/minigame/32BoatChase/mgbc_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/effect/screen_effect_manager.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/boat_chase_course_writer.h"
#include "tests/support/boat_chase_enemy_pose.h"
#include "tests/support/par_writer.h"
#include "tests/support/cse_projects.h"
#include "src/chase/chase_gauge.h"
#include "src/cse/layout.h"
#include "src/render_target/render_target.h"

namespace {

// The fade of kind 7 as the screen-effect manager is asked for it.
class FadeRecorder : public CScreenEffectManager {
public:
    // Hands out slot 3 for every request. SetParam and StopRequest below record only calls that
    // carry this slot, so the manager has to keep the number it got here and pass it back for its
    // fade to be seen.
    int32_t Request(int32_t k, const ScreenEffectTiming&, const void*, float, float) override {
        if (k == kBcFadeEffectKind) ++requests;
        return 3;
    }
    void SetParam(int32_t k, int32_t n, float x) override {
        if (k == kBcFadeEffectKind && n == 3) params.push_back(x);
    }
    void StopRequest(int32_t k, int32_t n) override {
        if (k == kBcFadeEffectKind && n == 3) ++stops;
    }
    int32_t requests = 0, stops = 0;
    std::vector<float> params;
};

// Keeps every reported outcome in order, so a test can tell one report from two as well as a win
// from a loss.
class ResultRecorder : public CMission {
public:
    void Finish(bool success) override { results.push_back(success); }
    std::vector<bool> results;
};

// The shell, manager and game on the real course pack; the shared resources that never load here (music,
// sheets, layouts, the world object) are passed over by the manager's ready step alone.
class MgBcManagerFlow : public file_test::Loaders {
protected:
    // Each global is saved or known to be null before it is replaced, so that TearDown can put it
    // back. The two scenario flags live outside the fixture and would otherwise carry a value over
    // from one test to the next.
    void SetUp() override {
        Loaders::SetUp();
        g_pActionManager = &actions;
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        savedEffects = ScreenEffectManagerSlot();
        ScreenEffectManagerSlot() = &effects;
        CurrentMissionStandIn = &mission;
        for (int32_t flag : {kBcAltCourseFlag, kBcPauseTutorialFlag}) CScenarioState::SetNamedFlag(flag, 0);
        std::vector<zelk_test::BoatChaseParamSpec> entries(4);
        for (auto& e : entries) {
            e.playerMax2 = e.playerMin2 = e.playerAccel2 = e.enemyNear2 = e.enemyFar2 = 0.0f;
            e.playerDrift2 = 0;
        }
        zelk_test::BoatChaseRoutePointSpec start;
        const std::string course = zelk_test::WriteBoatChaseCourse({start}, 0);
        const std::string params = zelk_test::WriteBoatChaseParams(entries);
        // The packs are nested: the mounted archive holds bc.par, which holds the course files.
        // Pairs 00 and 01 have the same contents, so whichever one is read, the course is the same
        // single-point route. The bytes sit in a member and so outlive SetUp, while loads are
        // still to come.
        pack = zelk_test::write_par(
            {{"bc.par", zelk_test::write_par({{"00.bcd", course}, {"00.bin", params}, {"01.bcd", course}, {"01.bin", params}})}});
        ASSERT_NE(MountInMemory("data/minigame/bc", pack), 0u);
    }
    // The actions are destroyed first, while the save data, effect recorder and mission they were
    // opened with are still in place. Only then do the globals go back, which has to happen before
    // the fixture's members are freed.
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
        g_pSaveData = savedData;
        ScreenEffectManagerSlot() = savedEffects;
        CurrentMissionStandIn = nullptr;
        for (int32_t flag : {kBcAltCourseFlag, kBcPauseTutorialFlag}) CScenarioState::SetNamedFlag(flag, 0);
        ScreenFadeReset();
        Loaders::TearDown();
    }
    // Creates only the shell and finds the manager and the game by their ids, since the shell
    // brings them up itself. The checks here are EXPECT because a fatal gtest assertion needs a
    // void function; callers assert on the returned pointer instead. A second call overwrites both
    // pointers.
    CActionMgBcMan* Open() {
        CreateAction(kActionIdMini32BoatChase, nullptr);
        manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
        game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
        EXPECT_NE(manager, nullptr);
        EXPECT_NE(game, nullptr);
        return manager;
    }
    // One frame: the manager, then the game, as their priorities order them.
    void Frame() {
        manager->Update();
        // The game is looked up by id before the kept pointer is used, because that pointer would
        // dangle if the game had been destroyed by now.
        if (GetActionById(kActionIdMgBcGame) != nullptr) {
            game->Update();
            game->PostUpdate();
        }
        Pump();
    }

    CActionManager actions;
    CSaveData* savedData = nullptr;
    std::unique_ptr<CSaveData> data;
    CScreenEffectManager* savedEffects = nullptr;
    FadeRecorder effects;
    ResultRecorder mission;
    std::string pack;
    // Neither pointer owns its action: both objects belong to the action manager. They are stale
    // once the chase is destroyed or a second shell replaces it.
    CActionMgBcMan* manager = nullptr;
    CActionMgBcGame* game = nullptr;
};

TEST_F(MgBcManagerFlow, TheShellStartsAManagerThatMakesTheGameAndTheMaskAndWaitsForItsResources) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(manager->GetState(), eBcManLoading);
    EXPECT_NE(GetActionById(kActionIdMgBcZoZorirMask), nullptr);
    EXPECT_EQ(effects.requests, 1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(manager->GetState(), eBcManLoading);  // the music never plays here
    EXPECT_EQ(game->GetState(), eBcGameIdle);
    for (float p : effects.params) EXPECT_EQ(p, 0.0f);
}

TEST_F(MgBcManagerFlow, TheFadeIsHeldUntilTheGameStartsThenCountsOneToFourteenAndStops) {
    ASSERT_NE(Open(), nullptr);
    manager->StartGame();
    // Marks how many fade values were sent before the start. The check after the loop asks for at
    // least 15 more: 14 for the count and at least one 0, which shows the fade is still held for a
    // while after StartGame.
    const size_t held = effects.params.size();
    for (int i = 0; i < 40; ++i) Frame();
    ASSERT_GT(effects.params.size(), held + 14);
    // The last 14 values have to be exactly 1 to 14 and everything before them 0. As the 40 frames
    // may run past the end of the count, this also proves that no value is sent after 14.
    std::vector<float> counted(effects.params.end() - 14, effects.params.end());
    for (int i = 0; i < 14; ++i) EXPECT_EQ(counted[i], float(i + 1)) << i;
    for (size_t i = 0; i + 14 < effects.params.size(); ++i) EXPECT_EQ(effects.params[i], 0.0f) << i;
    EXPECT_EQ(effects.stops, 1);
    EXPECT_EQ(manager->GetFadeSlot(), -1);
}

TEST_F(MgBcManagerFlow, TutorialFlagIsSetOnTheFirstRaceFrameExceptOnTheAltCourse) {
    for (bool alt : {false, true}) {
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, alt ? 1 : 0);
        CScenarioState::SetNamedFlag(kBcPauseTutorialFlag, 0);
        ASSERT_NE(Open(), nullptr);
        manager->StartGame();
        // The flag has to stay clear up to and including the frame in which the game enters the
        // race: the manager's update for that frame has already run by then.
        while (!game->IsRacing()) {
            EXPECT_EQ(CScenarioState::TestNamedFlag(kBcPauseTutorialFlag, 1), 0);
            Frame();
        }
        Frame();  // the manager sees the race
        EXPECT_EQ(CScenarioState::TestNamedFlag(kBcPauseTutorialFlag, 1), alt ? 0 : 1) << alt;
        // Destroying the manager alone has to take the game and the mask with it. It also lets the
        // second pass open a new chase with the other course flag.
        manager->DestroyNow();
        EXPECT_EQ(GetActionById(kActionIdMgBcGame), nullptr);
        EXPECT_EQ(GetActionById(kActionIdMgBcZoZorirMask), nullptr);
    }
}

TEST_F(MgBcManagerFlow, ThePauseMenuComesBackOnTheFirstRaceFrameNotAtTheIntro) {
    // Both pause actions are created before the chase, because the manager switches the pause off
    // while it is being opened; the check straight after Open relies on that.
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(42, nullptr));
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(102, nullptr));
    ASSERT_TRUE(pause != nullptr && select != nullptr);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(pause->m_pauseAllowed, 0);  // no mission manager: attribute bit 27 reads as set
    EXPECT_NE(manager->GetFlags() & kBcManPauseSwitchedOff, 0u);
    manager->StartGame();
    // The pause is still off after the frame that starts the race, for the manager updated before
    // the game did. The extra frame below is the one that gives it back.
    while (!game->IsRacing()) {
        Frame();
        EXPECT_EQ(pause->m_pauseAllowed, 0);
    }
    Frame();
    EXPECT_EQ(pause->m_pauseAllowed, 1);
    EXPECT_EQ(select->m_menuKind, 1);
    EXPECT_EQ(select->m_menuFlag, 1);
    EXPECT_EQ(manager->GetFlags() & kBcManPauseSwitchedOff, 0u);
}

// A mission without attribute bit 27 keeps its pause-enable word through the intro; the chase still counts
// the pause as switched off and gives it back on the first race frame.
TEST_F(MgBcManagerFlow, AMissionWithoutAttributeBit27KeepsItsPauseWordThroughTheIntro) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(42, nullptr));
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(102, nullptr));
    ASSERT_TRUE(pause != nullptr && select != nullptr);
    // Restores the mission attributes from a destructor, so they are put back even when a fatal
    // assertion leaves the test early.
    struct Restore {
        uint32_t attributes = MissionAttributeStandIn;
        ~Restore() { MissionAttributeStandIn = attributes; }
    } restore;
    // Sets every attribute bit except 27. The start values are picked to show a write: a pause
    // word of 1 would drop to 0 if it were switched off, and menu kind 5 differs from the 1 that
    // the first race frame writes.
    MissionAttributeStandIn = ~(1u << 27);
    pause->m_pauseAllowed = 1;
    select->m_menuKind = 5;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(pause->m_pauseAllowed, 1);
    EXPECT_EQ(select->m_menuKind, 5) << "the pause menu service leaves a mission without bit 27 alone";
    EXPECT_NE(manager->GetFlags() & kBcManPauseSwitchedOff, 0u);
    manager->StartGame();
    while (!game->IsRacing()) {
        Frame();
        EXPECT_EQ(pause->m_pauseAllowed, 1);
    }
    Frame();
    EXPECT_EQ(pause->m_pauseAllowed, 1);
    EXPECT_EQ(select->m_menuKind, 1);
    EXPECT_EQ(select->m_menuFlag, 1);
    EXPECT_EQ(manager->GetFlags() & kBcManPauseSwitchedOff, 0u);
}

TEST_F(MgBcManagerFlow, EndingTheChaseDuringItsIntroGivesBackThePauseMenuAndThePingPongRequest) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(42, nullptr));
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(102, nullptr));
    ASSERT_TRUE(pause != nullptr && select != nullptr);
    CRenderTarget targets;
    CRenderTarget* const savedTargets = g_pRenderTarget;
    g_pRenderTarget = &targets;
    // Two passes show that the request is saved and put back, not just cleared: starting from 0 it
    // goes 0, 1, 0, and starting from 1 it has to end at 1 again.
    for (uint32_t before : {0u, 1u}) {
        targets.m_pingPongRequest = before;
        pause->m_pauseAllowed = 1;
        // The shell is created directly instead of through Open, since its pointer is needed below
        // to end the whole chase from the top.
        CActionBase* shell = CreateAction(kActionIdMini32BoatChase, nullptr);
        ASSERT_NE(shell, nullptr);
        manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
        game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
        ASSERT_TRUE(manager != nullptr && game != nullptr);
        EXPECT_EQ(targets.m_pingPongRequest, 1u) << "ping-pong rendering on for the chase";
        EXPECT_EQ(pause->m_pauseAllowed, 0);
        manager->StartGame();
        for (int i = 0; i < 3; ++i) Frame();
        ASSERT_EQ(game->GetState(), eBcGameIntro);
        shell->DestroyNow();  // the mission ends before the race
        EXPECT_EQ(targets.m_pingPongRequest, before) << before;
        EXPECT_EQ(pause->m_pauseAllowed, 1);
        EXPECT_EQ(select->m_menuKind, 1);
        EXPECT_EQ(select->m_menuFlag, 1);
    }
    g_pRenderTarget = savedTargets;
}

TEST_F(MgBcManagerFlow, ALostChaseIsReportedToTheMissionOnce) {
    ASSERT_NE(Open(), nullptr);
    manager->StartGame();
    while (!game->IsRacing()) Frame();
    // The CPU boat keeps to its guide points: it is put, guides and all, 500 units on.
    zelk_test::MoveBoatChaseEnemy(game->GetBoatMan()->GetEnemy(), 0.0f, 500.0f);
    // Stops as soon as the manager is done, with 60 frames as the limit, so a chase that never
    // ends fails the state check instead of looping on.
    for (int i = 0; i < 60 && manager->GetState() != eBcManDone; ++i) Frame();
    EXPECT_EQ(manager->GetState(), eBcManDone);
    ASSERT_EQ(mission.results.size(), 1u);
    EXPECT_FALSE(mission.results[0]);
    // One more frame in the done state must not report the result again.
    Frame();
    EXPECT_EQ(mission.results.size(), 1u);
}

TEST_F(MgBcManagerFlow, ASecondShellReplacesTheManagerAndDestroyingTheShellEndsTheChase) {
    ASSERT_NE(Open(), nullptr);
    manager->StartGame();
    Frame();
    ASSERT_EQ(manager->GetState(), eBcManRunning);
    // From here the kept manager pointer must not be used, as the new shell replaces that manager.
    // The old one was running, so finding the loading state under the same id shows that the
    // lookup returns a new object.
    CActionBase* second = CreateAction(kActionIdMini32BoatChase, nullptr);
    ASSERT_NE(second, nullptr);
    auto* fresh = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetState(), eBcManLoading);
    second->DestroyNow();
    EXPECT_EQ(GetActionById(kActionIdMgBcMan), nullptr);
    EXPECT_EQ(GetActionById(kActionIdMgBcGame), nullptr);
}

// The chase's two layouts on the real layout player: the HUD with its item 8 (nodes 7 and 8 place the
// hit-point gauges, 12 and 13 the rider names) and the caption with its objects 0 and 11.
zelk_test::CsbProjectSpec ChaseLayout(int32_t objects, int32_t item, std::vector<int> nodes) {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    // Only the chosen object gets the given nodes; the others get node 1 alone. ChaseLayout(9, 8,
    // {7, 8, 12, 13}) makes objects 0 to 8, the last with four nodes, while ChaseLayout(12, 11,
    // {1}) makes objects 0 to 11 that all have the same single node.
    for (int32_t o = 0; o < objects; ++o)
        p.objects.push_back(zelk_test::csb_tree(o == item ? nodes : std::vector<int>{1}, kCsbNodePicture, 30));
    return p;
}

TEST_F(MgBcManagerFlow, TheIntroShowsTheCaptionAndTheRaceHudPlacesTheGaugesAtItsNodes) {
    // The layout projects are put in place before Open, because the manager asks for its layouts
    // while it loads.
    zelk_test::CseProjects projects({{kBcHudLayout, ChaseLayout(9, 8, {7, 8, 12, 13})},
                                     {kBcCaptionLayout, ChaseLayout(12, 11, {1})}});
    ASSERT_NE(Open(), nullptr);
    zelk_test::CseProjects::Pump();
    Frame();  // the layouts are set up (hidden and held) by the loading step
    CCSEObjAll* hud = manager->GetLayout(0);
    CCSEObjAll* caption = manager->GetLayout(1);
    ASSERT_TRUE(hud != nullptr && caption != nullptr);
    // Hidden here, so that the visible state checked during the intro must come from the game and
    // not from the layout's setup.
    EXPECT_TRUE(caption->GetObj(11)->IsHidden());
    manager->StartGame();
    while (game->GetState() != eBcGameIntro) Frame();
    for (int32_t o : {0, 11}) {
        EXPECT_FALSE(caption->GetObj(o)->IsHidden()) << o;
        EXPECT_TRUE(caption->GetObj(o)->IsPlaying()) << o;
        EXPECT_EQ(caption->GetObj(o)->m_flags & (kCseHeld | kCseRunPaused), 0u) << o;
    }
    EXPECT_TRUE(caption->GetObj(5)->IsHidden());  // only the two caption objects are shown
    CSEObj* item = hud->GetObj(8);
    EXPECT_FALSE(item->IsHidden());
    EXPECT_TRUE(item->IsPlaying());
    // The gauges are read after one more frame, which gives the game an update with the HUD item
    // already showing.
    Frame();
    CChaseGauge* player = game->GetBoatMan()->GetHpGauge(0);
    CChaseGauge* enemy = game->GetBoatMan()->GetHpGauge(1);
    EXPECT_NE(player->m_x, enemy->m_x);  // nodes 7 and 8 are apart
    EXPECT_EQ(player->m_priority, 0x7000);
    EXPECT_FLOAT_EQ(player->m_width, 200.0f);
    EXPECT_FLOAT_EQ(player->m_target, 1.0f);  // full hit points
}

}  // namespace

#include "src/action/action_ultimate.h"
#include "src/cse/font.h"
#include "src/file/db_registry.h"
#include "src/hud/start_caption.h"
#include "src/msg/language_index.h"
#include "src/save_data/game_records.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/caption_record_writer.h"

namespace {

TEST_F(MgBcManagerFlow, TheRidersNamesArePrintedAtTheirTextNodesOfTheHudItem) {
    zelk_test::CseProjects projects({{kBcHudLayout, ChaseLayout(9, 8, {7, 8, 12, 13})},
                                     {kBcCaptionLayout, ChaseLayout(12, 11, {1})}});
    // The shared font (one of the test's own when none is in place) and the player rider's bound name, both
    // given back however the test ends.
    struct Restore {
        CFont* font = g_pFont;
        const char* name = MinegawaFullNameText;
        std::unique_ptr<CFont> own;
        // The body of this destructor runs before the members are destroyed, so g_pFont no longer
        // points at the test's own font when that font is freed.
        ~Restore() {
            g_pFont = font;
            MinegawaFullNameText = name;
        }
    } restore;
    if (g_pFont == nullptr) {
        restore.own = std::make_unique<CFont>();
        g_pFont = restore.own.get();
    }
    MinegawaFullNameText = "Minegawa";  // as the string table binds it
    ASSERT_NE(Open(), nullptr);
    zelk_test::CseProjects::Pump();
    Frame();
    manager->StartGame();
    while (game->GetState() != eBcGameIntro) Frame();
    Frame();
    CSEObj* item = manager->GetLayout(0)->GetObj(8);
    float at12[2] = {}, at13[2] = {};
    // Attaching only names where a node's position is to go; Evaluate fills the arrays, so they
    // are read after it. The two positions must differ, or names printed at each other's node
    // would pass unnoticed.
    item->AttachNodePosition(12, at12, 1);
    item->AttachNodePosition(13, at13, 1);
    item->Evaluate();
    ASSERT_NE(at12[0], at13[0]);

    // Cleared so that the depth checked at the end can only come from Draw2D.
    g_pFont->m_z = 0.0f;
    const int32_t before = g_pFont->m_prints;
    game->Draw2D();
    ASSERT_EQ(g_pFont->m_prints - before, 2);
    // The font keeps its last eight prints in a ring, indexed by the running print count. With 15
    // prints before, the player's name is in entry 15 % 8 = 7 and the enemy's wraps round to 16 %
    // 8 = 0.
    const CFont::PrintRecord& player = g_pFont->m_recent[before % 8];
    const CFont::PrintRecord& enemy = g_pFont->m_recent[(before + 1) % 8];
    EXPECT_STREQ(player.text, "Minegawa");
    // Node positions are floats and prints take whole coordinates, so the expected value is
    // rounded to the nearest integer, not cut off: 100.6 gives 101.
    EXPECT_EQ(player.x, int32_t(std::lround(at12[0])));
    EXPECT_EQ(player.y, int32_t(std::lround(at12[1])));
    EXPECT_EQ(enemy.x, int32_t(std::lround(at13[0])));
    EXPECT_EQ(enemy.y, int32_t(std::lround(at13[1])));
    EXPECT_FLOAT_EQ(g_pFont->m_z, 32768.0f);  // in front of the gauges' 0x7000

}


// The chapter caption under the race HUD: in the two languages that have it, while the caption's object 11
// plays, the caption text of the course's picture is looked up in the captions of kind 19 (by its Shift-JIS
// form when it is UTF-8) and printed, on the alternate course with the chapter number after it.
TEST_F(MgBcManagerFlow, TheChapterCaptionIsPrintedInItsLanguagesWhileItsObjectPlays) {
    zelk_test::CseProjects projects({{kBcHudLayout, ChaseLayout(9, 8, {7, 8, 12, 13})},
                                     {kBcCaptionLayout, ChaseLayout(12, 11, {1})}});
    struct Restore {
        CFont* font = g_pFont;
        int language = GetLanguageIndex();
        // Read before the snapshot is created below, so this object has to be declared first. A
        // snapshot that already existed is left alone at the end, and only one made by this test
        // is destroyed.
        bool ownSnapshot = !HasSettingsSnapshot();
        std::unique_ptr<CFont> own;
        ~Restore() {
            g_pFont = font;
            g_LanguageIndex = language;
            ClearHandOverRecords();
            if (ownSnapshot) DestroySettingsSnapshot();
        }
    } restore;
    CreateSettingsSnapshot();  // where the chapter record is handed over
    if (g_pFont == nullptr) {
        restore.own = std::make_unique<CFont>();
        g_pFont = restore.own.get();
    }
    // The main course's caption is UTF-8 ("章三"), found under its Shift-JIS bytes; the alternate course's is
    // already Shift-JIS ("章"), not UTF-8, and is looked up as it is.
    const std::string mainUtf8 = "\xE7\xAB\xA0\xE4\xB8\x89", mainSjis = "\x8F\xCD\x8E\x4F", altSjis = "\x8F\xCD";
    char path[260];
    DbTablePath(path, 4);
    // The archive is mounted at data/db.vosk, so that prefix is cut from the table's path to get
    // the member name. Two rows are decoys: "Unconverted" would be printed if the UTF-8 bytes were
    // looked up without conversion, and "Other kind" if the caption's kind were ignored.
    std::string db = zelk_test::write_par({{std::string(path).substr(std::strlen("data/db.vosk/")),
                                            zelk_test::WriteDbCaptionTable4({{19, mainSjis, "Chapter"},
                                                                             {19, mainUtf8, "Unconverted"},
                                                                             {19, altSjis, "Extra"},
                                                                             {18, mainSjis, "Other kind"}})}});
    ASSERT_NE(MountInMemory("data/db.vosk", db), 0u);
    ASSERT_NE(CreateAction(kActionIdDb, nullptr), nullptr);
    DbInitTables();
    Pump();
    auto* captions = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(captions, nullptr);
    // Each record ties a picture name to the caption text of one course, and that text is then the
    // key into the table above.
    const std::string records = zelk_test::write_caption_records(
        {{1, 0, "2d_mn_ch_321_ch", mainUtf8, ""}, {2, 0, "2d_mn_ch_dlc_sissou_4_ch", altSjis, ""}});
    ASSERT_TRUE(captions->LoadRecords(records.data(), records.size()));
    // The printed number is one higher than the stored value, so 4 here leads to "Extra 5" in the
    // alternate course's case.
    PutUltimateHandOver(1, 4);  // the chapter record's value: 4

    ASSERT_NE(Open(), nullptr);
    zelk_test::CseProjects::Pump();
    Frame();
    manager->StartGame();
    while (game->GetState() != eBcGameIntro) Frame();
    Frame();
    CSEObj* picture = manager->GetLayout(1)->GetObj(11);
    ASSERT_TRUE(picture->IsPlaying());
    // The flags of the playing object, from which each case builds its own, so that no case
    // inherits a change from the one before.
    const uint32_t playing = picture->m_flags;

    enum Object { kPlaying, kStopped, kAtEnd };
    const struct {
        const char* what;
        int language;
        bool altCourse;
        Object object;
        const char* printed;  // null: nothing past the two rider names
    } cases[] = {
        {"language 1, main course", 1, false, kPlaying, "Chapter"},
        {"language 2, alternate course", 2, true, kPlaying, "Extra 5"},
        {"language 0", 0, false, kPlaying, nullptr},
        {"language 3", 3, true, kPlaying, nullptr},
        {"object 11 not playing", 1, false, kStopped, nullptr},
        {"object 11 at its end", 2, false, kAtEnd, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguageIndex(c.language);
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, c.altCourse ? 1 : 0);
        // A stopped object loses its playing bit. One at its end keeps that bit and gains the end
        // bit, so that case shows that the playing bit alone is not enough for the caption to be
        // printed.
        picture->m_flags = c.object == kStopped ? playing & ~kCsePlaying : c.object == kAtEnd ? playing | kCseAtEnd : playing;
        const int32_t before = g_pFont->m_prints;
        game->Draw2D();
        // The two rider names are printed in every case and come first. A caption is therefore the
        // third print, at before + 2 in the ring.
        ASSERT_EQ(g_pFont->m_prints - before, c.printed != nullptr ? 3 : 2);
        if (c.printed == nullptr) continue;
        const CFont::PrintRecord& caption = g_pFont->m_recent[(before + 2) % 8];
        EXPECT_STREQ(caption.text, c.printed);
        EXPECT_EQ(caption.x, 640);
        EXPECT_EQ(caption.y, 666);
        EXPECT_EQ(caption.size, 32);
    }
    // Gives the object its real flags back before the chase is torn down.
    picture->m_flags = playing;
}

}  // namespace

#include "src/minigame/18BattingCenter/mini18_batting_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/sixaxis_slot.h"
#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "engine/base/library_context.h"
#include "src/file/resource_csv.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"
#include "src/hud/press_notice.h"
#include "src/msg/ccc.h"
#include "tests/support/bare_conversation.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "engine/gs/packet.h"
#include "engine/gs/target_packets.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/ptc_test_bodies.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_film_screen.h"
#include "src/minigame/18BattingCenter/batting_frame.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/shadow_map.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/light_manager/light_manager.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/model/model_instance.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"
#include "tests/support/item_table_texts.h"

using batting_test::SharedTec;
using batting_test::TecTable;

namespace {

constexpr int32_t kCourseFlags[] = {550, 551, 552, 553, 1342, 1049, 1365, 1366, 1392, 582, 614, 554, 14,
                                    1343, 1344, 1393, 1394};

class FinishRecorder final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int finishes = 0;
    bool lastSuccess = false;
};

uint32_t ReadWord(CSaveData* save, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, save->Record() + offset, 4);
    return v;
}

class BattingGameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        savedGlobals = g_Batting;
        g_Batting = MGBattingGlobals{};
        g_Batting.machine.origin[2] = 18.44f;
        g_Batting.machine.origin[1] = 1.0f;
        savedFade = g_ScreenFade;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        g_pActionManager = &manager;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(20, "BAT");
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        g_Random15State = 1;
    }
    void TearDown() override {
        action.reset();
        // The manager owns what the game made in it (the item-get window, which frees itself only in the
        // manager's own update the tests do not run; the cameras of the tests that watch them).
        manager.DestroyAll();
        cameras = nullptr;
        tables.clear();
        EXPECT_EQ(teResourceCSV::LiveCount(), 0);
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        items.reset();
        g_pActionManager = nullptr;
        CurrentMissionStandIn = savedMission;
        g_ScreenFade = savedFade;
        g_Batting = savedGlobals;
    }
    void Tables(const TecTable& battingItem) {
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/pitch.tec", TecTable{{"CAUS", "TYPE"}, {{"EASY", "FAST"}}}));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/type.tec",
                                                     TecTable{{"TYPE", "SPE0", "FORX", "FORY"}, {{"SLOW", "80", "0", "0"}, {"FAST", "130", "0.2", "-0.3"}}}));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/batting_item.tec", battingItem));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/billboard_item.tec", TecTable{{"ITEM"}, {}}));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/pinup.tec", TecTable{{"IMAG", "ITEM"}, {}}));
    }
    void Begin(int32_t storyFlag = -1) {
        if (storyFlag >= 0) CScenarioState::SetNamedFlag(storyFlag, 1);
        action = std::make_unique<CActionMini18BattingCenter>(kBattingCenterActionId, 9, 2, -1);
    }
    MGBattingGame& Game() { return action->game; }
    // One frame of the action; the fade runs as the screen would run it.
    // The item-get window's layout comes up as soon as the window is there.
    void Frame() {
        if (auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId))) window->m_layoutReady = true;
        action->PostUpdate();
        if (cameras != nullptr) cameras->Update();
        ScreenFadeUpdate();
    }
    // The player pages through the result list and the prize windows.
    bool EndScreens() {
        return Game().state == 40 || Game().state == 43 || Game().state == 44;
    }
    // Decide in the swing window of the next pitched ball (a clean contact), or never.
    void SwingInTime(bool hit) {
        Game().decideSource = [this, hit] {
            if (EndScreens()) return true;
            const MGBattingBall* b = FindSwingBall(Game().balls);
            return hit && b != nullptr && SwingInContact(*b, 1.0f);
        };
    }
    int RunToEnd(int limit = 40000) {
        int frames = 0;
        while (mission.finishes == 0 && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    CActionManager manager;
    FinishRecorder mission;
    MGBattingGlobals savedGlobals;
    ScreenFadeState savedFade{};
    CMission* savedMission = nullptr;
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    std::vector<std::unique_ptr<SharedTec>> tables;
    std::unique_ptr<CActionMini18BattingCenter> action;
    CActionCameraManager* cameras = nullptr;  // made by the tests that watch the cameras
};

}  // namespace

TEST_F(BattingGameFlow, TheCourseIsTheFirstSetFlagOfTheCourseTable) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t course;
    };
    const Case cases[] = {
        {{}, 0},           {{550}, 0},        {{551}, 1},   {{553, 551}, 1}, {{1342}, 4},
        {{1049, 1342}, 4}, {{1049}, 5},       {{1365}, 1},  {{1366}, 2},     {{1392, 1049}, 5},
        {{1392}, 3},
    };
    for (const Case& c : cases) {
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t f : c.flags) CScenarioState::SetNamedFlag(f, 1);
        EXPECT_EQ(ChooseBattingCourse(), c.course) << c.flags.size();
    }
}

TEST_F(BattingGameFlow, WithItsOwnCameraTheGameTurnsBothShadowSwitchesOffWhileLoadingAndOnWhenItEnds) {
    Tables({{"COUR"}, {}});
    CShadowMap::Create();
    struct Case {
        int32_t cameraMode;     // the mode value the game runs with
        uint32_t whilePlaying;  // both switches after the load has started
    };
    const Case cases[] = {{1, 0u}, {2, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraMode);
        CShadowMap::SetMode(1);
        CShadowMap::SetAuxFlag(1);
        Begin();
        g_Batting.cameraMode = c.cameraMode;
        Game().decideSource = [] { return false; };
        Frame();
        ASSERT_GE(Game().state, 3) << "the load has started";
        EXPECT_EQ(CShadowMap::GetMode(), c.whilePlaying);
        EXPECT_EQ(CShadowMap::GetAuxFlag(), c.whilePlaying);
        for (int i = 0; i < 200; ++i) Frame();
        EXPECT_EQ(CShadowMap::GetMode(), c.whilePlaying) << "kept for the whole game";
        action.reset();
        EXPECT_EQ(CShadowMap::GetMode(), 1u);
        EXPECT_EQ(CShadowMap::GetAuxFlag(), 1u);
    }
    // A game that ends also puts back switches that were off before it started.
    CShadowMap::SetMode(0);
    CShadowMap::SetAuxFlag(0);
    Begin();
    g_Batting.cameraMode = 2;
    action.reset();
    EXPECT_EQ(CShadowMap::GetMode(), 1u);
    EXPECT_EQ(CShadowMap::GetAuxFlag(), 1u);
    CShadowMap::Destroy();
}

TEST_F(BattingGameFlow, TheGameIsOverByTheRuleOfItsCourse) {
    Tables({{"COUR"}, {}});
    Begin();
    MGBattingGame& g = Game();
    struct Case {
        int32_t course, thrown;
        uint32_t flags;
        bool over;
    };
    const Case cases[] = {
        {0, 19, kBattingFlagLastHit, false}, {0, 20, 0, true},  {3, 20, kBattingFlagLastHit, true},
        {4, 3, 0, false},                    {4, 3, kBattingFlagKingWon, true}, {4, 10, 0, true},
        {5, 500, kBattingFlagLastHit, false}, {5, 1, 0, true},
    };
    for (const Case& c : cases) {
        g_Batting.course = c.course;
        g_Batting.balls_per_game = c.course == 4 ? 10 : 20;
        g.thrown = c.thrown;
        g.flags = c.flags;
        EXPECT_EQ(g.IsGameOver(), c.over) << c.course << " " << c.thrown;
    }
}

TEST_F(BattingGameFlow, AnEasyGameThrowsTwentyBallsKeepsItsRecordsAndTellsTheMissionOnce) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    CSaveData* save = items->Save();
    Begin();
    EXPECT_EQ(g_Batting.course, 0);
    EXPECT_EQ(g_Batting.balls_per_game, 20);
    EXPECT_TRUE(g_Batting.showTargets);
    EXPECT_EQ(CScenarioState::TestNamedFlag(582, 1), 1);
    EXPECT_FALSE(action->IsReady());
    SwingInTime(false);
    Frame();
    EXPECT_NE(g_Batting.pad, nullptr);
    EXPECT_TRUE(action->IsReady()) << "tables shared before the game: loaded in the first frame";
    const uint32_t started = g_Batting.gamesStarted;
    EXPECT_EQ(Game().resource.pitchLists.count[0], 1);
    const int frames = RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_EQ(Game().thrown, 20);
    EXPECT_EQ(Game().swings, 0);
    EXPECT_EQ(Game().state, 0);
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(ReadWord(save, kBattingPlayedOffset) & 1u, 1u);
    EXPECT_EQ(ReadWord(save, kBattingClearedOffset) & 1u, 1u) << "0 points reach the threshold 0 of this data";
    EXPECT_EQ(Game().prizes.count, 1u);
    EXPECT_EQ(Game().prizes.entries[0].item, 20);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(mission.finishes, 1) << "the mission is told once";
    EXPECT_LT(frames, 40000);
}

TEST_F(BattingGameFlow, EachPitchShowsItsTypeOnThePitchInformationPanel) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    Begin();
    SwingInTime(false);
    for (int i = 0; i < 4000 && Game().thrown == 0; ++i) Frame();
    ASSERT_EQ(Game().thrown, 1);
    EXPECT_TRUE(Game().panels.pitchInfoShown);
    EXPECT_EQ(Game().panels.pitchInfoType, Game().pitchType);
}

TEST_F(BattingGameFlow, TheWinUsesTheCoursesClearPointsAndTheSavedClearedBitTheTablesThreshold) {
    struct Case {
        int32_t storyFlag, course, points;
        bool won, cleared;
    };
    const Case cases[] = {
        {-1, 0, 1100, true, false},  // clear points reached, threshold 1500 of the table not
        {-1, 0, 1099, false, false},
        {-1, 0, 1500, true, true},
        {551, 1, 1599, false, true},  // the threshold of NORMAL is 1000
        {553, 3, 2000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"},
                {{"EASY", "NOSUCH", "", "1500", "1600", "1"}, {"NORMAL", "NOSUCH", "", "1000", "1001", "1"}}});
        Begin(c.storyFlag);
        ASSERT_EQ(g_Batting.course, c.course);
        bool given = false;
        // The points are given once the last ball has been thrown: the pause after it asks for decide.
        Game().decideSource = [&] {
            if (Game().state == 31 && Game().thrown == 20 && !given) {
                Game().AddPoints(c.points, 1);
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        EXPECT_EQ(Game().batter->GetMotionId(), c.won ? 2227 : 2228);
        EXPECT_EQ(Game().sound.lastVoice, c.won ? 6 : 7);
        const uint32_t bit = 1u << c.course;
        EXPECT_EQ((ReadWord(items->Save(), kBattingClearedOffset) & bit) != 0, c.cleared);
        EXPECT_EQ(ReadWord(items->Save(), kBattingBestOffset + 4 * c.course), uint32_t(c.points));
        action.reset();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        std::memset(items->Save()->Record() + kBattingClearedOffset, 0, 24);
    }
}

// The words of the game data's batting block as the pause's completion list reads them.
constexpr uint32_t kClearedWordAt = 73728, kPlayedWordAt = 73732;

TEST_F(BattingGameFlow, APlayedCourseIsMarkedInThePlayedWordAndOnlyAClearedOneInTheClearedWord) {
    struct Case {
        int32_t points;
        bool cleared;
    };
    const Case cases[] = {{1499, false}, {1500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "NOSUCH", "", "1500", "1600", "1"}}});
        Begin();
        ASSERT_EQ(g_Batting.course, 0);
        bool given = false;
        Game().decideSource = [&] {
            if (Game().state == 31 && Game().thrown == 20 && !given) {
                Game().AddPoints(c.points, 1);
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(ReadWord(items->Save(), kPlayedWordAt), 1u) << "played, whatever the score";
        EXPECT_EQ(ReadWord(items->Save(), kClearedWordAt), c.cleared ? 1u : 0u);
        action.reset();
        tables.clear();
        mission.finishes = 0;
        std::memset(items->Save()->Record() + kClearedWordAt, 0, 24);
    }
}

TEST_F(BattingGameFlow, TheRankingGameLastsWhileTheBatterKeepsHittingAndScoresAPointAHit) {
    Tables({{"COUR"}, {}});
    Begin(1049);
    ASSERT_EQ(g_Batting.course, 5);
    int hits = 0;
    Game().decideSource = [&] {
        if (EndScreens()) return true;
        const MGBattingBall* b = FindSwingBall(Game().balls);
        if (hits >= 3 || b == nullptr || !SwingInContact(*b, 1.0f)) return false;
        ++hits;
        return true;
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().score.points, 3);
    EXPECT_EQ(Game().thrown, 4) << "the first pitch not hit ends the game";
    EXPECT_EQ(ReadWord(items->Save(), kBattingPlayedOffset), 0u) << "no record for the ranking course";
}

TEST_F(BattingGameFlow, TheStoryChallengeAgainstThePitcherEndsAtTheFirstCleanHit) {
    Tables({{"COUR"}, {}});
    Begin(1342);
    ASSERT_EQ(g_Batting.course, 4);
    EXPECT_TRUE(g_Batting.humanPitcher);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1344, 1), 1);
    int pitches = 0;
    Game().decideSource = [&] {
        if (EndScreens()) return true;
        const MGBattingBall* b = FindSwingBall(Game().balls);
        return Game().thrown >= 3 && b != nullptr && SwingInContact(*b, 1.0f) && ++pitches > 0;
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().thrown, 3);
    EXPECT_NE(Game().flags & kBattingFlagKingWon, 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1343, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1344, 1), 0);
    ASSERT_NE(Game().pitcher, nullptr);
    EXPECT_TRUE(Game().pitcher->IsCharacter());
    // The character answers the clean hit: its reaction, then the motion queued after it.
    EXPECT_EQ(static_cast<MGBattingPitcherHuman*>(Game().pitcher)->character->GetMotionId(), 1136);
}

TEST_F(BattingGameFlow, SeveralStatesPassInOneFrame) {
    Tables({{"COUR"}, {}});
    Begin();
    Frame();
    EXPECT_GE(Game().state, 7) << "pad, load, poll, ring, pitcher, batter and rule in the first frame";
    EXPECT_NE(Game().rule, nullptr);
    EXPECT_NE(Game().pitcher, nullptr);
    EXPECT_FALSE(Game().resource.HasStage()) << "no stage action: not the batting stage";
    EXPECT_FALSE(g_Batting.showTargets) << "a stage other than 111 sets up no targets";
    EXPECT_EQ(Game().resource.targetReady, 0x1FFFFu);
}

TEST(BattingPad, ASecondListenerTakesTheGlobalsSlotAndTheGameMakesOneOnlyWhenItHasNone) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    MGBattingPad* first = MGBattingPad::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_Batting.pad, first);
    MGBattingPad* second = MGBattingPad::Create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(g_Batting.pad, second) << "the newest";
    EXPECT_FALSE(second->DecidePressed()) << "a listener without a slot reads nothing";
    EXPECT_FALSE(second->StickDeflected());
    delete first;
    EXPECT_EQ(g_Batting.pad, second) << "the older listener leaves the newest in place";
    delete second;
    EXPECT_EQ(g_Batting.pad, nullptr);
    {
        CActionManager manager;
        g_pActionManager = &manager;
        // The tables are there already, so the game's load shares them.
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(), TecTable{{"ITEM"}, {}}));
        auto game = std::make_unique<MGBattingGame>();
        game->RequestState(1);
        game->Update();
        MGBattingPad* made = game->pad;
        ASSERT_NE(made, nullptr);
        game->RequestState(1);
        game->Update();
        EXPECT_EQ(game->pad, made) << "state 1 keeps the game's listener";
        game.reset();
        EXPECT_EQ(g_Batting.pad, nullptr);
        g_pActionManager = nullptr;
    }
    g_Batting = saved;
}

TEST(BattingSwingJudgement, AnEarlySwingJudgesNoBallAndAWindowSwingSpeedsTheBatUp) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    CActionManager manager;
    g_pActionManager = &manager;
    {
        auto game = std::make_unique<MGBattingGame>();
        MGBattingHumanDesc desc;
        FillBatterDesc(desc);
        game->batter = game->humans.AddBatter(desc);
        ASSERT_NE(game->batter, nullptr);
        struct Case {
            float T, t;
            int32_t next, contact;
            bool judged;
            float timeToContact, rate;
        };
        const Case cases[] = {
            {1.0f, 0.3f, 18, 0, false, 0.0f, 1.0f},   // 0.7 s early: normal speed
            {0.6f, 0.4f, 16, 1, true, 6.0f, 0.25f},   // in the window, 0.2 s left
            {0.6f, 0.3f, 16, 0, true, 9.0f, 0.0f},    // judged but not in contact
            {0.6f, 0.55f, 18, 0, false, 0.0f, 1.0f},  // too late to be a candidate: a whiff
        };
        for (const Case& c : cases) {
            game->balls.Clear();
            game->batter->timeToContact = 0.0f;
            MGBattingBallParams p;
            BallFlightPath::Aim(p.path, {0, 1, 18}, {0, 1, 0}, c.T, {0, 0, 0}, 0.74f);
            game->balls.Create(p)->t = c.t;
            const int32_t voices = game->sound.voices;
            EXPECT_EQ(game->JudgeSwing(), c.next) << c.T << " " << c.t;
            EXPECT_EQ(game->contact, c.contact) << c.t;
            EXPECT_EQ(game->judged != nullptr, c.judged) << c.t;
            EXPECT_NEAR(game->batter->timeToContact, c.timeToContact, 1e-3f) << c.t;
            EXPECT_NEAR(game->batter->Speed(), c.rate, 1e-4f) << c.t;
            EXPECT_EQ(game->sound.voices - voices, c.contact) << "voice 8 only with contact";
        }
        EXPECT_EQ(game->whiffsInRow, 1);
        EXPECT_EQ(game->swings, 4);
    }
    g_pActionManager = nullptr;
    g_Batting = saved;
}

TEST_F(BattingGameFlow, TheLoaderAsksForThePlayedProtagonistsPeople) {
    const int32_t saved = ProtagonistStandIn;
    for (int32_t p = 0; p < 4; ++p) {
        Tables({{"COUR"}, {}});
        ProtagonistStandIn = p;
        Begin();
        Frame();
        EXPECT_EQ(Game().resource.flags & 0xF0u, 16u << p) << p;
        EXPECT_EQ(Game().resource.flags & 0x1u, 1u) << "the easy course's target layouts";
        action.reset();
        tables.clear();
    }
    ProtagonistStandIn = saved;
}

TEST_F(BattingGameFlow, PendingPointsAreShownOnceInTheirMultipliedFormAndCleared) {
    Tables({{"COUR"}, {}});
    Begin();
    Frame();
    ASSERT_GE(Game().state, 7);
    EXPECT_EQ(Game().panels.pointsShown, 0) << "a new game shows 0 points";
    struct Case {
        int32_t amount, multiplier, shownMultiplier;
    };
    const Case cases[] = {{300, 2, 2}, {100, 1, 1}, {50, 0, 1}};
    for (const Case& c : cases) {
        const int32_t shows = Game().panels.pointsShows;
        Game().AddPoints(c.amount, c.multiplier);
        Frame();
        EXPECT_EQ(Game().panels.pointsShown, c.amount);
        EXPECT_EQ(Game().panels.pointsMultiplier, c.shownMultiplier);
        EXPECT_EQ(Game().panels.pointsShows - shows, 1);
        EXPECT_EQ(Game().score.pending, 0);
        Frame();
        EXPECT_EQ(Game().panels.pointsShows - shows, 1) << "nothing pending: nothing shown again";
    }
}

TEST_F(BattingGameFlow, TheResultListShowsTheRankAndWaitsForDecideThenThePrizeWindowShowsEachPrize) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"},
            {{"EASY", "BAT", "", "0", "999", "1"}, {"EASY", "BAT", "", "1000", "9999", "3"}, {"EASY", "BAT", "", "5000", "9999", "4"}}});
    Begin();
    bool given = false;
    int waitedInList = 0;
    int32_t windowItem = -1;
    Game().decideSource = [&] {
        if (Game().state == 31 && Game().thrown == 20 && !given) {
            Game().AddPoints(1200, 1);
            given = true;
        }
        if (Game().state == 40) return ++waitedInList > 5;  // the player reads the list for a while
        if (auto* w = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId)); w != nullptr && w->m_open)
            windowItem = w->m_item;
        return Game().state == 43 || Game().state == 44;
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().panels.resultCourse, 0);
    EXPECT_EQ(Game().panels.resultPoints, 1200);
    EXPECT_EQ(Game().panels.resultRank, 3) << "the largest rank of the rows the points reach";
    EXPECT_TRUE(Game().panels.resultNewRecord) << "1200 beats the best of 0";
    EXPECT_FALSE(Game().panels.resultOpen) << "closed after its last page";
    EXPECT_EQ(waitedInList, 6) << "the list stays until decide";
    EXPECT_EQ(windowItem, 20) << "the prize is shown in the item-get window";
    EXPECT_FALSE(Game().panels.thrownShown) << "the thrown-balls panel is hidden at the end";
}

TEST_F(BattingGameFlow, TheEndWaitsForTheFadeAndRaisesTheCompletionFlags) {
    // A clear screen whose last fade was white and drawn low, as another screen may leave it.
    g_ScreenFade = ScreenFadeState{};
    g_ScreenFade.c1 = g_ScreenFade.c2 = g_ScreenFade.c3 = 0xFF;
    g_ScreenFade.priority = 0;
    Tables({{"COUR"}, {}});
    Begin();
    SwingInTime(false);
    int framesIn49 = 0;
    while (mission.finishes == 0 && framesIn49 < 1000) {
        Frame();
        if (Game().state == 49) {
            if (framesIn49++ == 0) {
                EXPECT_EQ(g_ScreenFade.priority, kScreenFadeDefaultPriority) << "over the game's own screens";
                EXPECT_EQ(g_ScreenFade.c1 | g_ScreenFade.c2 | g_ScreenFade.c3, 0) << "to black";
                EXPECT_EQ(g_ScreenFade.target, 1.0f);
            }
            EXPECT_EQ(manager.m_returnFlags[0], 0u) << "not before the fade is done";
        }
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(framesIn49, 120) << "the fade lasts 120 frames";
    EXPECT_TRUE(ScreenFadeIsDone());
    EXPECT_EQ(manager.m_returnFlags[0], 1u);
    EXPECT_EQ(manager.m_returnFlags[1], 1u);
}

TEST_F(BattingGameFlow, TheCheeringGirlStandsAtTheSpotReactsToWhiffRunsAndLeavesWithTheGame) {
    Tables({{"COUR"}, {}});
    // Only the batting stage has cheering spots.
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    const uint32_t humansBefore = LiveHumanList.count;
    Begin(14);
    SwingInTime(false);
    Frame();
    ASSERT_EQ(Game().cheerCount, 1);
    const MGBattingCheerSpot* spot = GetCheerSpot(0);
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(Game().cheer[0]->GetPosition().x, spot->position[0]);
    EXPECT_FLOAT_EQ(Game().cheer[0]->GetPosition().z, spot->position[2]);
    EXPECT_EQ(Game().cheer[0]->speaker, 4);
    EXPECT_EQ(LiveHumanList.count, humansBefore + 2u) << "the batter and the girl";
    int longPauses = 0;
    int32_t lastState = -1;
    while (mission.finishes == 0 && Game().state != 0) {
        Frame();
        if (Game().state == 31 && lastState != 31 && Game().timer > 40.0f) ++longPauses;
        lastState = Game().state;
    }
    // Twenty whiffs: a reaction after every third (3, 6 ... 18) and one when the game is over.
    EXPECT_EQ(Game().cheerReactions, 7);
    EXPECT_EQ(longPauses, 7) << "the pause after a cheering reaction lasts 45";
    action.reset();
    EXPECT_EQ(LiveHumanList.count, humansBefore) << "the game takes its people with it";
    manager.DestroyAll();
}

// After a struck ball that hit two or more targets the girl cheers only for points above the most this
// game has scored at once; with fewer targets only at the end of the game.
TEST_F(BattingGameFlow, TheGirlCheersAStruckBallOnlyForTheLargestScoreOfTheGame) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    Begin(14);
    Game().decideSource = [] { return false; };
    for (int i = 0; i < 2000 && Game().state != 15; ++i) Frame();
    ASSERT_EQ(Game().state, 15) << "a ball is on its way";
    ASSERT_EQ(Game().cheerCount, 1);
    ASSERT_FALSE(Game().IsGameOver());
    MGBattingTarget targets[3] = {MGBattingTarget(1), MGBattingTarget(2), MGBattingTarget(3)};
    for (MGBattingTarget& t : targets) t.standing = 1;
    struct Case {
        int32_t targets;  // standing main targets the swing hit
        int32_t points;   // scored by the ball's hits in the frame before
        bool cheers;
        int32_t largest;  // the largest score at once, after the ball
    };
    const Case cases[] = {
        {2, 300, true, 300}, {2, 200, false, 300}, {2, 300, false, 300},
        {1, 1000, false, 300}, {3, 400, true, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targets << " targets, " << c.points << " points");
        Game().hitList = {};
        for (int32_t k = 0; k < c.targets; ++k) ASSERT_TRUE(Game().hitList.Append(&targets[k], {}));
        Game().targetsHit = c.targets;
        const int32_t reactions = Game().cheerReactions;
        Game().RequestState(24);
        Game().AddPoints(c.points, 1);  // as the ball's flight adds them after the states of a frame
        Frame();
        ASSERT_EQ(Game().state, 31);
        EXPECT_EQ(Game().cheerReactions - reactions, c.cheers ? 1 : 0);
        EXPECT_EQ(Game().largestPending, c.largest);
        EXPECT_EQ(Game().timer > 40.0f, c.cheers) << "a cheer lengthens the pause to 45";
        EXPECT_EQ(Game().score.pending, 0) << "shown and cleared in the same frame";
    }
    Game().hitList = {};
    action.reset();
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, TheRankingHitCounterCountsTheHitsWhileTheGameRuns) {
    Tables({{"COUR"}, {}});
    Begin(1049);
    int hits = 0;
    bool shownWhilePlaying = false;
    Game().decideSource = [&] {
        if (Game().state == 40) return true;
        shownWhilePlaying = shownWhilePlaying || Game().panels.rankingShown;
        const MGBattingBall* b = FindSwingBall(Game().balls);
        if (hits >= 2 || b == nullptr || !SwingInContact(*b, 1.0f)) return false;
        ++hits;
        return true;
    };
    RunToEnd();
    EXPECT_TRUE(shownWhilePlaying);
    EXPECT_STREQ(Game().panels.rankingText, "2");
    EXPECT_FALSE(Game().panels.rankingShown) << "hidden before the records";
    EXPECT_FALSE(Game().panels.thrownShown) << "the ranking game shows no thrown-balls panel";
}

// The camera of the recording context: at (0, 0, z) looking along -z, projection scale 1.
void PlaceCamera(zelk_test::recording_context& recorder, float z = 0.0f) {
    auto& c = recorder.context()->transform;
    std::memset(&c.view, 0, sizeof c.view);
    std::memset(&c.projection, 0, sizeof c.projection);
    for (int i = 0; i < 4; ++i) c.view.m[i][i] = c.projection.m[i][i] = 1.0f;
    c.view.m[3][2] = -z;
}

TEST_F(BattingGameFlow, TheCagesPropsBallsAndScreenAreDrawnInTheirPasses) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        parts_test::PartsWorld world;
        world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x01, 0x20}));  // the ball
        // The film screen: an opaque part, a cut-out one and the four glow groups.
        world.AddMesh(105, parts_test::PartsTestMesh::WithMaterials({0x01, 0x10, 0x100, 0x1000, 0x2200, 0x8800}));
        world.AddMesh(106, parts_test::PartsTestMesh::WithMaterials({0x01, 0x04}));  // one prop of three
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().balls.Count(kBallPitched) == 0; ++i) Frame();
        ASSERT_EQ(Game().balls.Count(kBallPitched), 1);
        ASSERT_NE(Game().propSet, nullptr);
        zelk_test::recording_context recorder;
        PlaceCamera(recorder);
        new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);  // stage lighting on
        struct Case {
            int32_t pass;
            const char* trace;
        };
        const Case cases[] = {
            {2, "world:0 material:0 items:0 material:1 items:1"},  // the ball's shadow: every part
            {3, "world:0 material:0 items:0 material:1 items:1"},  // the prop's shadow
            // Prop, ball, screen, each lit with blend 0 and their first and cut-out layers in the screen shadow.
            {4, "dirlight:1 lights:0 world:0 blend:0 colorwrite:0 material:0 items:0 shadow:2 "
                "lights:0 world:0 blend:0 colorwrite:0 shadow:0 material:0 items:0 shadow:2 "
                "lights:0 world:0 blend:0 colorwrite:0 shadow:0 material:0 items:0 shadow:2 material:1 items:1"},
            // Ball, screen, prop: lit with blend 0; the screen and the prop keep the shadow values.
            {11, "lights:0 world:0 blend:0 colorwrite:0 shadow:0 material:0 items:0 shadow:2 "
                 "lights:0 world:0 blend:0 colorwrite:0 material:0 items:0 material:1 items:1 "
                 "lights:0 world:0 blend:0 colorwrite:0 material:0 items:0"},
            // The screen's glow, each group with its blend and colour-write modes.
            {13, "world:0 blend:0 colorwrite:0 material:2 items:2 blend:1 colorwrite:0 material:3 items:3 "
                 "blend:1 colorwrite:1 material:4 items:4 blend:1 colorwrite:2 material:5 items:5"},
        };
        for (const Case& c : cases) {
            parts_test::PartsDrawRecorder trace;
            action->DrawPass(c.pass);
            EXPECT_EQ(trace.Text(), c.trace) << c.pass;
        }
        action.reset();
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, APitchedBallIsAsLargeAsTheCagesBallMesh) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    struct Case {
        bool withMesh;
        float radius;  // of the mesh's bounding sphere
        float expected;
    };
    for (const Case& c : {Case{true, 0.05f, 0.05f}, Case{false, 0.0f, 0.037f}}) {
        parts_test::PartsWorld world;
        if (c.withMesh) {
            auto ball = parts_test::PartsTestMesh::WithMaterials({0x01});
            ball->radius_ = c.radius;
            world.AddMesh(0, std::move(ball));
        }
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().balls.Count(kBallPitched) == 0; ++i) Frame();
        const MGBattingBall* b = Game().balls.FindFirst(kBallPitched);
        ASSERT_NE(b, nullptr) << c.withMesh;
        EXPECT_FLOAT_EQ(b->radius, c.expected) << c.withMesh;
        action.reset();
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, TheMachineTheGameMakesShowsItsFilmOnTheScreenListTheLoadTookOver) {
    // A screen mesh with a texture list of its own.
    class ListedScreen final : public parts_test::PartsTestMesh {
    public:
        ListedScreen() : PartsTestMesh(0x10001, {Part{0x01}}) {
            model.texture_handles = list;
            model.texture_count = 2;
        }
        vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model); }
        uint32_t list[2] = {5, 6};
        vqd::cgs_model model{};
    };
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        parts_test::PartsWorld world;
        world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x01}));
        auto owned = std::make_unique<ListedScreen>();
        ListedScreen* screen = owned.get();
        world.AddMesh(105, std::move(owned));
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().pitcher == nullptr; ++i) Frame();
        auto* machine = dynamic_cast<MGBattingPitcherMovie*>(Game().pitcher);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(Game().resource.TextureRemap(105), nullptr) << "built by the load before the machine was made";
        EXPECT_EQ(machine->screenRemap, Game().resource.TextureRemap(105));
        EXPECT_EQ(screen->model.texture_handles, machine->screenRemap->copy) << "the screen draws from the copy";
        action.reset();
        EXPECT_EQ(screen->model.texture_handles, screen->list) << "and has its own list back after the game";
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, APropIsDrawnOnlyWhileItStandsInFrontOfTheCamera) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        parts_test::PartsWorld world;
        world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x01}));
        world.AddMesh(106, parts_test::PartsTestMesh::WithMaterials({0x01}));  // at z -4.97
        world.AddMesh(107, parts_test::PartsTestMesh::WithMaterials({0x10}));  // at z -6.12
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().state < 6; ++i) Frame();
        ASSERT_NE(Game().propSet, nullptr);
        Game().balls.Clear();
        zelk_test::recording_context recorder;
        struct Case {
            float cameraZ;
            const char* drawn;  // the parts drawn in the lit passes
        };
        // Between the two props only the farther one is ahead; past both neither is.
        const Case cases[] = {{0.0f, "items:0 items:0"}, {-5.5f, "items:0"}, {-7.0f, ""}};
        for (const Case& c : cases) {
            PlaceCamera(recorder, c.cameraZ);
            for (int32_t pass : {4, 11}) {
                parts_test::PartsDrawRecorder trace;
                action->DrawPass(pass);
                std::string drawn;
                for (const std::string& e : trace.Events())
                    if (e.rfind("items", 0) == 0) drawn += (drawn.empty() ? "" : " ") + e;
                EXPECT_EQ(drawn, c.drawn) << "camera at " << c.cameraZ << ", pass " << pass;
            }
        }
        action.reset();
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, ABallAddsItsShadowCasterOnlyWhenItIsSeenLargeEnoughAndNotHidden) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    CShadowMap::Create();
    CCullingFOV fov;
    fov.SetPerspective(0x4000, 0.1f, 1000.0f, 1.0f);  // 90 degrees
    CCullingFOV* savedFov = g_pCullingFOV;
    g_pCullingFOV = &fov;
    {
        parts_test::PartsWorld world;
        {
            // A regulation ball: its size is what the caster test judges.
            auto ball = parts_test::PartsTestMesh::WithMaterials({0x01});
            ball->radius_ = 0.037f;
            world.AddMesh(0, std::move(ball));
        }
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().state < 6; ++i) Frame();
        ASSERT_EQ(Game().propSet, nullptr);
        zelk_test::recording_context recorder;
        PlaceCamera(recorder);
        // A wall 3 m ahead hides the middle of the view up to 2 m off the axis.
        Occluder wall{};
        const float corner[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        for (int k = 0; k < 4; ++k) {
            wall.corners[k].world[0] = corner[k][0];
            wall.corners[k].world[1] = corner[k][1];
            wall.corners[k].world[2] = -3.0f;
            wall.corners[k].world[3] = 1.0f;
        }
        wall.ComputeBounds();
        Occluder* walls[1] = {&wall};
        struct Case {
            const char* what;
            MGBattingVec at;
            bool occluded;  // with the wall in place
            bool casts;
        };
        const Case cases[] = {
            {"near and in view", {0, 1, -5, 1}, false, true},                 // 0.037 / 5 across
            {"far enough to be too small", {0, 1, -12, 1}, false, false},     // 0.037 / 12 < 0.0037
            {"behind the camera", {0, 1, 5, 1}, false, false},
            {"beside the view cone", {9, 1, -5, 1}, false, false},
            {"fallen out of the cage", {0, -1.5f, -5, 1}, false, false},
            {"behind the wall", {0, 1, -5, 1}, true, false},
            {"beside the wall", {4, 1, -5, 1}, true, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            OccluderSet::Create();
            if (c.occluded) OccluderSet::Install(walls, 1);
            Game().balls.Clear();
            MGBattingBallParams params;
            params.kind = kBallLoose;
            params.mode = kBallFree;
            params.position = c.at;
            ASSERT_NE(Game().balls.Create(params), nullptr);
            vqd::gs_shadow_bounds_clear();
            action->DrawPass(1);
            ASSERT_EQ(vqd::gs_shadow_bounds_registered(), c.casts ? 1u : 0u);
            if (c.casts) {
                const float* bound = vqd::gs_shadow_bounds_slot(0);
                EXPECT_FLOAT_EQ(bound[0], c.at.x);
                EXPECT_FLOAT_EQ(bound[2], c.at.z);
                EXPECT_FLOAT_EQ(bound[4], Game().balls.FindFirstAny()->radius);
            }
            OccluderSet::Destroy();
        }
        action.reset();
    }
    g_pCullingFOV = savedFov;
    CShadowMap::Destroy();
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, OnTheBattingStageTheBatterTheMachineAndTheGirlStandAtTheCagesFrames) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    // Whatever a game elsewhere left in the records, this stage's cage decides.
    g_Batting.batterBox = MGBattingPlacement{};
    g_Batting.cheerSpotCount = 0;
    {
        parts_test::PartsWorld world;
        world.AddMesh(105, parts_test::PartsTestMesh::WithMaterials({0x01, 0x1000}));  // the film screen
        Begin(14);
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().balls.Count(kBallPitched) == 0; ++i) Frame();
        const MGBattingBall* ball = Game().balls.FindFirst(kBallPitched);
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(Game().batter, nullptr);
        ASSERT_EQ(Game().cheerCount, 1) << "the stage has cheering spots";
        auto* machine = dynamic_cast<MGBattingPitcherMovie*>(Game().pitcher);
        ASSERT_NE(machine, nullptr);
        const MGBattingVec girl = Game().cheer[0]->GetPosition();
        const MGBattingVec batter = Game().batter->GetPosition();
        struct Case {
            const char* what;
            MGBattingVec got;
            float x, y, z, tolerance;
        };
        const Case cases[] = {
            {"the batter beside booth 0's plate", batter, 7.4f, 0.0f, -7.4f, 1e-4f},
            {"the machine at the pitcher frame",
             {machine->placement.origin[0], machine->placement.origin[1], machine->placement.origin[2], 1}, 9.7867f, 1.33747f, -25.0f, 1e-4f},
            {"the pitch leaves beside the screen", ball->path.P0, 9.2867f, 1.83747f, -25.0f, 1e-3f},
            {"the pitch crosses the strike zone before booth 0", ball->path.P1, 8.2f, 0.9f, -7.4f, 0.1001f},
            {"the girl on the stage's spot", girl, 0.0f, 0.0f, 0.0f, 1e-4f},
        };
        for (const Case& c : cases) {
            EXPECT_NEAR(c.got.x, c.x, c.tolerance) << c.what;
            EXPECT_NEAR(c.got.y, c.y, c.tolerance) << c.what;
            EXPECT_NEAR(c.got.z, c.z, c.tolerance) << c.what;
        }
        // The girl faces between the batter and the machine: equally turned toward both.
        const MGBattingPlacement& spot = g_Batting.cheerSpot;
        const MGBattingVec facing{spot.axes[2][0], 0, spot.axes[2][2], 0};
        auto toward = [](MGBattingVec v) { return v * (1.0f / std::sqrt(v.x * v.x + v.z * v.z)); };
        const float toBatter = Dot3(facing, toward({batter.x, 0, batter.z, 0}));
        const float toMachine = Dot3(facing, toward({machine->placement.origin[0], 0, machine->placement.origin[2], 0}));
        EXPECT_GT(toBatter, 0.5f);
        EXPECT_NEAR(toBatter, toMachine, 1e-4f);
        // Every pitch ends in booth 0's strike zone: 0.2 m wide about the plate, 0.8-1.0 m high.
        int32_t seen = Game().thrown, inZone = 0;
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 20000 && seen < 9; ++i) {
            Frame();
            if (Game().thrown == seen) continue;
            seen = Game().thrown;
            const MGBattingBall* pitch = Game().balls.FindNewest(kBallPitched);
            ASSERT_NE(pitch, nullptr);
            const MGBattingVec e = pitch->path.P1;
            SCOPED_TRACE(seen);
            EXPECT_NEAR(e.z, -7.4f, 1e-4f);
            EXPECT_GE(e.x, 8.1f - 1e-4f);
            EXPECT_LE(e.x, 8.3f + 1e-4f);
            EXPECT_GE(e.y, 0.8f - 1e-4f);
            EXPECT_LE(e.y, 1.0f + 1e-4f);
            lowX = std::min(lowX, e.x), highX = std::max(highX, e.x);
            lowY = std::min(lowY, e.y), highY = std::max(highY, e.y);
            ++inZone;
        }
        EXPECT_EQ(inZone, 8);
        EXPECT_GT(highX - lowX, 0.05f) << "the pitches spread over the zone";
        EXPECT_GT(highY - lowY, 0.05f);
        action.reset();
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, TheTargetLayoutsAreDrawnIntoTexturesThatTheBoardShowsAsTheirMarkers) {
    // A graphics device for the layouts' textures.
    plat::gpu::control().reset();
    get_display_info().reset();
    get_display_info().current_mode() = {};
    const bool ownHandles = vqd::g_library_context->handle_slots == nullptr && vqd::handle_table_init(256) == 0;
    vqd::gs_config config = gs_test::small_config();
    ASSERT_GE(vqd::gs_init(&config), 0);
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        zelk_test::CseProjects projects({{"pjs_mg_batting_target_hr01", zelk_test::simple_csb(3, 3, 10)}});
        Begin();  // Easy: three home-run targets, markers 9-11 in layout slots 26-28
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().state < 7; ++i) {
            zelk_test::CseProjects::Pump();
            Frame();
        }
        ASSERT_GE(Game().state, 7);
        for (int32_t k = 0; k < 3; ++k) {
            const CCSEObjAll* layout = Game().resource.Layout(26 + k);
            ASSERT_NE(layout, nullptr) << k;
            ASSERT_NE(layout->GetRenderTexture(), nullptr) << k;
            const int32_t texture = layout->GetRenderTexture()->m_colourId;
            EXPECT_GE(texture, 0) << k;
            EXPECT_EQ(Game().field.slotTextures[k], texture) << "the board shows target " << k << "'s own layout";
        }
        // The markers still play on their own: a hit's animation runs to its end without a drawn frame.
        CSEObj* marker = Game().resource.Layout(26)->GetObj(0);
        ASSERT_NE(marker, nullptr);
        marker->Restart(0);
        const float before = marker->m_time;
        zelk_test::CseProjects::Frames(3);
        EXPECT_GT(marker->m_time, before);
        // Pass 1 binds each target layout's texture to draw it.
        std::vector<int64_t> bound;
        {
            zelk_test::recording_context recorder;
            action->DrawPass(1);
            for (const vqd::cpacket* p : recorder.packets())
                if (uint32_t(p->class_word & 0xFFFFFFFFu) == vqd::kPacketRtBindTex)
                    bound.push_back(int64_t(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target));
        }
        for (int32_t k = 0; k < 3; ++k) {
            const int64_t texture = Game().resource.Layout(26 + k)->GetRenderTexture()->m_colourId;
            EXPECT_NE(std::find(bound.begin(), bound.end(), texture), bound.end()) << k;
        }
        action.reset();
    }
    manager.DestroyAll();
    mesh_fixture::ProcessRenderReleases();
    vqd::gs_shutdown();
    if (ownHandles) vqd::handle_table_release();
    plat::gpu::control().reset();
}

TEST_F(BattingGameFlow, ThePinupSequenceCuesEachAreaAndTheBoardThenTurnsTheCardToTheNextPinup) {
    Tables({{"COUR"}, {}});
    tables.pop_back();
    tables.push_back(std::make_unique<SharedTec>(
        "data/minigame/batting/pinup.tec",
        TecTable{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R", "AT1X", "AT1Y", "AT1R"},
                 {{"p0", "NOSUCH", "0.5", "0.5", "0.1", "0.2", "0.3", "0.1"}, {"p1", "NOSUCH", "0.4", "0.4", "0.2", "0", "0", "0"}}}));
    Begin(553);  // UltraHard: the pin-up ring, and the empty board is cleared at the first ball
    Game().decideSource = [] { return false; };
    int32_t pictureOnCard = -2, pinupCues = 0, lastCues = 0;
    // One pin-up cue at most a frame: states 34 and 36 each go on to a state that waits.
    for (int i = 0; i < 4000 && Game().ring.done[0] == 0; ++i) {
        Frame();
        if (Game().state >= 6 && pictureOnCard == -2) pictureOnCard = Game().field.pictureIndex;
        if (Game().sound.cues != lastCues && Game().sound.lastCue == kBattingCuePinup) ++pinupCues;
        lastCues = Game().sound.cues;
    }
    ASSERT_EQ(Game().ring.count, 2);
    const int32_t first = Game().ring.rows[0];
    EXPECT_EQ(pictureOnCard, first) << "the card hides the current pin-up from the start";
    EXPECT_EQ(Game().field.pictureIndex, Game().ring.rows[1]) << "and then the next one";
    EXPECT_EQ(pinupCues, first == 0 ? 3 : 2) << "a cue for each hit area and one for the board";
    EXPECT_EQ(Game().ring.done[0], 1);
    EXPECT_EQ(Game().ring.done[1], 0);
}

TEST_F(BattingGameFlow, APinupWhosePictureNameFormsNoPathShowsNoPictureAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {{"empty name", ""}, {"over-long name", std::string(kPinupPathBytes, 'x')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tables({{"COUR"}, {}});
        tables.pop_back();
        // Row 0 is the bad one: the ring starts there, so state 4 asks for it first and state 37 as the next.
        tables.push_back(std::make_unique<SharedTec>(
            "data/minigame/batting/pinup.tec", TecTable{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R"},
                                                        {{c.name, "NOSUCH", "0.5", "0.5", "0.1"}, {"p1", "NOSUCH", "0.4", "0.4", "0.2"}}}));
        g_Batting.gamesStarted = 0;
        Begin(553);
        Game().decideSource = [] { return false; };
        int frames = 0;
        for (; frames < 600 && Game().state < 6; ++frames) Frame();
        ASSERT_GE(Game().state, 6) << "the loading states went past the bad picture";
        ASSERT_EQ(Game().ring.count, 2);
        ASSERT_EQ(Game().ring.Current(), 0);
        EXPECT_EQ(Game().resource.GetPictureTextureId(0), 0) << "nothing to show for it";
        for (; frames < 6000 && Game().ring.index == 0; ++frames) Frame();
        EXPECT_EQ(Game().ring.done[0], 1) << "the pin-up sequence ran";
        EXPECT_EQ(Game().ring.Current(), 1);
        for (int i = 0; i < 10 && Game().state == 37; ++i) Frame();
        EXPECT_NE(Game().state, 37) << "asking again for the bad row as the next pin-up does not hold the game";
        action.reset();
        tables.clear();
        CScenarioState::SetNamedFlag(553, 0);
    }
}

TEST(BattingSwingJudgement, AContactSendsTheBallOffWithTheContactSpark) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    CActionManager manager;
    g_pActionManager = &manager;
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {112410002});
    {
        auto game = std::make_unique<MGBattingGame>();
        MGBattingHumanDesc desc;
        FillBatterDesc(desc);
        game->batter = game->humans.AddBatter(desc);
        ASSERT_NE(game->batter, nullptr);
        struct Case {
            float t;
            int32_t contact;
            size_t sparks;
        };
        const Case cases[] = {{0.4f, 1, 1}, {0.3f, 0, 0}};  // in the window; judged early without contact or targets
        for (const Case& c : cases) {
            game->balls.Clear();
            MGBattingBallParams p;
            BallFlightPath::Aim(p.path, {0, 1, 18}, {0, 1, 0}, 0.6f, {0, 0, 0}, 0.74f);
            game->balls.Create(p)->t = c.t;
            ASSERT_EQ(game->JudgeSwing(), 16);
            ASSERT_EQ(game->contact, c.contact);
            const size_t before = ptc->LiveCount();
            game->SendJudgedBall();
            EXPECT_EQ(ptc->LiveCount() - before, c.sparks) << c.t;
            EXPECT_EQ(game->judged->kind, kBallStruck);
        }
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
    g_Batting = saved;
}

TEST_F(BattingGameFlow, TheGameShowsItsPromptAndRaisesTheTalkSystemsMinigameFlagWhileItLives) {
    Tables({{"COUR"}, {}});
    auto* button = new CActionButton(kButtonActionId, 0, 0, kActionNoParent);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    Begin();
    EXPECT_EQ(button->GetKind(), 4);
    EXPECT_EQ(button->GetParameter(), 30);
    EXPECT_EQ(talk->minigameFlag, 0u);
    Frame();
    ASSERT_GE(Game().state, 7);
    EXPECT_EQ(talk->minigameFlag, 1u) << "raised once the cage is set up";
    action.reset();
    EXPECT_EQ(button->GetKind(), 0) << "the prompt goes with the game";
    EXPECT_EQ(talk->minigameFlag, 0u);
    manager.DestroyAll();
}

TEST(BattingResources, TheLoadWaitsForItsLayoutsAndAnUnreadableOneDoesNotHoldIt) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    {
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(), TecTable{{"ITEM"}, {}}));
        // The main layout can be read; the ranking layout's project is missing.
        zelk_test::CseProjects projects({{"pjs_mg_batting", zelk_test::simple_csb(2)}});
        const int32_t slotsBefore = CseLayoutSlotsInUse();
        MGBattingResource r;
        ASSERT_TRUE(r.Load(16u | 512u));
        ASSERT_NE(r.Layout(34), nullptr);
        ASSERT_NE(r.Layout(35), nullptr);
        EXPECT_EQ(r.Layout(17), nullptr) << "no stage: no target layouts";
        EXPECT_EQ(r.targetReady, 0x1FFFFu);
        int polls = 0;
        while (!r.Poll() && polls < 50) {
            zelk_test::CseProjects::Pump();
            ++polls;
        }
        EXPECT_TRUE(r.Poll());
        EXPECT_GT(polls, 0) << "the main layout was still loading at the first poll";
        EXPECT_TRUE(r.Layout(34)->IsBuilt());
        EXPECT_FALSE(r.Layout(35)->IsBuilt());
        EXPECT_EQ(r.mainReady, 3u);
        r.Release();
        EXPECT_EQ(r.Layout(34), nullptr);
        EXPECT_EQ(CseLayoutSlotsInUse(), slotsBefore);
    }
    g_Batting = saved;
}

TEST(BattingResources, TheBattersModelIsLoadedAheadAndTheLoadWaitsUntilItIsReady) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    {
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(), TecTable{{"ITEM"}, {}}));
        MGBattingResource r;
        ASSERT_TRUE(r.Load(16u));
        ASSERT_NE(r.batterDraw, nullptr) << "the protagonist's model is asked for with the rest";
        // The model is still loading: its part list not yet read.
        r.batterDraw->m_hasPartList = false;
        r.batterDraw->m_state = CHumanDraw::kReady - 1;
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.Poll()) << i;
        r.batterDraw->m_state = CHumanDraw::kReady;
        EXPECT_TRUE(r.Poll());
        r.Release();
        EXPECT_EQ(r.batterDraw, nullptr);
    }
    g_Batting = saved;
}

TEST_F(BattingGameFlow, TheAimCameraStandsThroughTheGameWhileTheEventCamerasCutInAndEnd) {
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    Begin();
    SwingInTime(true);
    bool batterShotAtStart = false, aimBeforeFirstPitch = false, ballShotAfterContact = false, outcomeShot = false;
    bool aimedWithTheCamera = true;
    int frames = 0;
    while (mission.finishes == 0 && frames++ < 40000) {
        Frame();
        const MGBattingGame& g = Game();
        CCameraBase* current = cameras->GetCurrentCamera();
        if (g.state == 8 && dynamic_cast<MGBattingCamHuman*>(current) != nullptr) batterShotAtStart = true;
        if (g.state == 13 && g.thrown == 0 && current != nullptr && current == g.targeting) aimBeforeFirstPitch = true;
        if (g.state >= 17 && g.state <= 31 && dynamic_cast<MGBattingCamBallTrace*>(current) != nullptr) ballShotAfterContact = true;
        if (g.state >= 15 && g.state <= 16 && g.targeting == nullptr) aimedWithTheCamera = false;
        if (g.state >= 39 && g.state <= 48) {
            EXPECT_EQ(g.targeting, nullptr) << "the aim camera goes at the outcome";
            if (dynamic_cast<MGBattingCamHuman*>(current) != nullptr) outcomeShot = true;
        }
        if (g.state == 11) { EXPECT_EQ(g.eventCamera, nullptr) << "every pitch starts on the aim camera"; }
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().swings, 20);
    EXPECT_TRUE(batterShotAtStart) << "the batter's shot opens the game";
    EXPECT_TRUE(aimBeforeFirstPitch) << "the shot ends and the aim camera is shown again";
    EXPECT_TRUE(ballShotAfterContact) << "the struck ball is followed";
    EXPECT_TRUE(aimedWithTheCamera);
    EXPECT_TRUE(outcomeShot);
    action.reset();
    cameras->Update();
    for (uint32_t i = 0; i < cameras->GetCameraCount(); ++i)
        EXPECT_EQ(dynamic_cast<MGBattingCamBase*>(cameras->CameraAt(i)), nullptr) << "every camera of the game is removed with it";
}

TEST_F(BattingGameFlow, AGameThatOutlivesTheCameraManagerLeavesItsCamerasToTheManagersTeardown) {
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    Begin();
    SwingInTime(true);
    // Run until the aim camera and an event camera (the struck ball's) are both held.
    int frames = 0;
    while ((Game().targeting == nullptr || Game().eventCamera == nullptr) && mission.finishes == 0 && frames++ < 40000)
        Frame();
    ASSERT_NE(Game().targeting, nullptr);
    ASSERT_NE(Game().eventCamera, nullptr);
    ASSERT_GE(Game().targeting->camId, 0);
    ASSERT_GE(Game().eventCamera->camId, 0);
    // The manager's teardown destroys every camera in its table; the game, destroyed after it, must not
    // free them again.
    cameras->DestroyNow();
    manager.FlushDestroyQueue();
    cameras = nullptr;
    ASSERT_EQ(g_pActionCameraManager, nullptr);
    action.reset();
    SUCCEED();
}

namespace {
// A pitcher that winds up for ever: the pause before the release lasts as long as a test wants.
class HoldingPitcher final : public MGBattingPitcher {
public:
    bool StartPitch() override { return true; }
    bool IsReleased() override { return false; }
    MGBattingVec GetReleasePoint() override { return {0.0f, 1.0f, 18.44f, 1.0f}; }
};
}  // namespace

TEST_F(BattingGameFlow, ThePitchersWindUpShotRunsItsCountAndEndsOnAStickPushOnlyAfterItsFirstMoments) {
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR"}, {}});
    Begin(1342);
    Game().decideSource = [] { return false; };
    int frames = 0;
    while (Game().state != 13 && frames++ < 2000) Frame();
    ASSERT_EQ(Game().state, 13);
    ASSERT_TRUE(Game().pitcher != nullptr && Game().pitcher->IsCharacter());
    auto* shot = dynamic_cast<MGBattingCamHuman*>(Game().eventCamera);
    ASSERT_NE(shot, nullptr) << "the wind-up is shown on the pitcher";
    EXPECT_EQ(shot->human, static_cast<MGBattingPitcherHuman*>(Game().pitcher)->character);
    EXPECT_EQ(shot->focusSet, 2);
    EXPECT_GE(shot->followRate, 0.1f);
    EXPECT_LE(shot->followRate, 0.5f);

    // From here the pitcher holds the ball; each case starts a fresh shot of 130 frames.
    Game().SwitchEventCamera(nullptr);
    delete Game().pitcher;
    Game().pitcher = new HoldingPitcher();
    CSIXAXISSlot slot;
    ASSERT_NE(Game().pad, nullptr);
    Game().pad->m_slot = &slot;
    struct Case {
        float stick;
        int pushFrom;   // frames after the shot shows
        int endsAfter;  // frames until the shot has ended
    } cases[] = {{0.0f, 0, 129}, {0.9f, 0, 15}, {0.9f, 40, 41}, {0.4f, 0, 129}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Game().ShowHumanCamera(Game().batter, 0, 1, 1, 0.3f, 0.2f));
        Game().counter = 130;
        cameras->Update();  // the shot shows
        slot.m_state.left_x = 0.0f;
        int n = 0;
        while (Game().eventCamera != nullptr && n < 400) {
            if (n == c.pushFrom) slot.m_state.left_x = c.stick;
            action->PostUpdate();
            cameras->Update();
            ++n;
        }
        EXPECT_EQ(n, c.endsAfter) << c.stick << " from " << c.pushFrom;
        EXPECT_EQ(Game().counter, 0);
        EXPECT_EQ(Game().state, 13) << "the skip does not end the wait for the release";
    }
    Game().pad->m_slot = nullptr;
}

namespace {
// A listener above the game's that takes the buttons it is given from the ones left to lower listeners.
class ButtonTaker final : public CSIXAXISListener {
public:
    void SetupMasks() override {
        if (PadButtonState* state = GetInputState(); state != nullptr && state->claim != nullptr)
            state->claim->buttons &= ~static_cast<int32_t>(take);
    }
    uint32_t take = 0;
};
}  // namespace

// The result list waits for the configured decide button of the real pad: pressed in this frame and left
// to the game's listener by the listeners above it.
TEST_F(BattingGameFlow, TheResultListTurnsOnTheDecideButtonThePadLeavesToTheGame) {
    // The pads of the input layer, gone again after the game (whose listener they would delete).
    struct Pads {
        std::unique_ptr<CActionMini18BattingCenter>& game;
        vqd::PadState states[vqd::kPadStateCount] = {};
        explicit Pads(std::unique_ptr<CActionMini18BattingCenter>& g) : game(g) {
            vqd::g_library_context->input_device_table = states;
            vqd::g_library_context->input_device_count = vqd::kPadStateCount;
            new CActInputDeviceManager();
        }
        ~Pads() {
            game.reset();
            delete g_pInputDeviceManager;
            vqd::g_library_context->input_device_table = nullptr;
            vqd::g_library_context->input_device_count = 0;
        }
    };
    auto pads = std::make_unique<Pads>(action);
    vqd::PadState* states = pads->states;
    auto* taker = new ButtonTaker();
    CActInputDeviceManager::AttachListener(0, taker, 6);
    Tables({{"COUR"}, {}});
    Begin();
    Game().decideSource = [] { return false; };
    auto padFrame = [&] {
        g_pInputDeviceManager->PreUpdate();
        Frame();
        g_pInputDeviceManager->PostUpdate();
    };
    // Through the balls to the result list; the game sees only the pad from here on.
    for (int i = 0; i < 20000 && Game().state != 40; ++i) {
        if (Game().state == 31) Game().timer = 0.0f;
        padFrame();
    }
    ASSERT_EQ(Game().state, 40);
    ASSERT_NE(Game().pad, nullptr);
    ASSERT_EQ(Game().pad->m_slot, g_pInputDeviceManager->GetSlot(0)) << "the game's listener reads pad slot 0";
    Game().decideSource = nullptr;
    const uint32_t decide = 1u << (static_cast<uint32_t>(ConfirmButtonIndex) & 31u);
    const uint32_t other = decide == 1u ? 2u : 1u;
    struct Case {
        const char* what;
        uint32_t held, pressed, taken;
        bool decides;
    };
    const Case cases[] = {
        {"nothing pressed", 0, 0, 0, false},
        {"another button pressed", other, other, 0, false},
        {"decide held from an earlier frame", decide, 0, 0, false},
        {"decide pressed but taken by a listener above", decide, decide, decide, false},
        {"decide pressed and left to the game", decide, decide, other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        taker->take = c.taken;
        states[0].held = c.held;
        states[0].pressed = c.pressed;
        padFrame();
        EXPECT_EQ(Game().state != 40, c.decides);
    }
    pads.reset();
}

// A swing that hit targets: the board replays its hit movie whenever its movies are on, and the batter
// speaks of the hit only when main or bonus targets were among the hits (a billboard alone says nothing).
TEST_F(BattingGameFlow, AHitReplaysTheBoardsMovieAndTheBatterSpeaksOnlyOfMainOrBonusTargets) {
    Tables({{"COUR"}, {}});
    Begin();
    Game().decideSource = [] { return false; };
    for (int i = 0; i < 2000 && Game().state != 15; ++i) Frame();
    ASSERT_EQ(Game().state, 15) << "a ball is on its way";
    struct Case {
        const char* what;
        int32_t number;  // the target's number: -2 bonus, -3 billboard, else a main target
        int32_t fieldFlags;
        bool movieStarts;
        bool speaks;
    };
    const Case cases[] = {
        {"main target, movies on", 3, kBattingFieldMoviesOn, true, true},
        {"bonus target, movies on", -2, kBattingFieldMoviesOn, true, true},
        {"billboard alone, movies on", -3, kBattingFieldMoviesOn, true, false},
        {"main target, movies off", 3, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MGBattingTarget target(c.number);
        target.standing = 1;
        Game().hitList = {};
        ASSERT_TRUE(Game().hitList.Append(&target, {}));
        Game().targetsHit = 1;
        Game().field.flags = c.fieldFlags;
        const int32_t voices = Game().sound.voices;
        Game().sound.lastVoice = -1;
        ASSERT_NE(g_Batting.filmPlayer, nullptr);
        g_Batting.filmPlayer->currentFilm = kBattingNoFilm;  // the next start plays its film afresh
        Game().RequestState(24);
        Frame();
        EXPECT_GE(Game().state, 30) << "the hit is resolved";
        const MGBattingFilmPlayer& films = *g_Batting.filmPlayer;
        const bool started = films.currentFilm != kBattingNoFilm && !films.clips.empty() &&
                             films.clips.front() == Game().field.hitMovie && Game().field.hitMovie != nullptr;
        EXPECT_EQ(started, c.movieStarts) << "the hit movie starts in the frame of the hit";
        EXPECT_EQ(Game().field.flags & kBattingFieldMoviePending, 0);
        EXPECT_EQ(Game().sound.voices != voices && Game().sound.lastVoice == 4, c.speaks);
        Game().hitList = {};
    }
}

// At the end of a story challenge the challenge is won by the rule of its slot: more than nine hitting
// swings, 2600 points or 4000 points; then the won flag is raised and the open flag lowered.
TEST_F(BattingGameFlow, AStoryChallengeIsWonByTheRuleOfItsSlot) {
    struct Case {
        int32_t slot;
        int32_t hits;
        int32_t points;
        bool won;
    };
    const Case cases[] = {{1365, 10, 0, true},   {1365, 9, 5000, false},  {1366, 0, 2600, true},
                          {1366, 20, 2599, false}, {1392, 0, 4000, true}, {1392, 20, 3999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " hits " << c.hits << " points " << c.points);
        Tables({{"COUR"}, {}});
        Begin(c.slot);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), 0) << "the challenge opens";
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1);
        bool given = false;
        Game().decideSource = [&] {
            if (Game().state == 31 && Game().thrown == 20 && !given) {
                Game().AddPoints(c.points, 1);
                Game().hitCount = c.hits;
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        EXPECT_TRUE(given);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.won ? 1 : 0);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.won ? 0 : 1);
        action.reset();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}

// With the bag full the prize window waits for decide, closes, and the prize is handed over by its count
// (which, finding no room, offers to make room for it); the game goes on once no popup is open.
TEST_F(BattingGameFlow, WithTheBagFullThePrizeIsHandedOverByItsCountAfterDecide) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    items->Item(21, "STONE");
    ASSERT_NE(items->Save(), nullptr);
    for (int32_t slot = FindEmptyInventorySlot(0); slot >= 0; slot = FindEmptyInventorySlot(0))
        ASSERT_NE(AddInventoryItem(0, slot, 21, 0, 0, 1, 4), nullptr);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    Begin();
    bool sawFullWait = false, windowOpenInWait = false;
    int32_t offeredBeforeDecide = -1;
    Game().decideSource = [&] {
        if (Game().state == 44) {
            sawFullWait = true;
            auto* w = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            windowOpenInWait = w != nullptr && w->m_open && w->m_item == 20;
            offeredBeforeDecide = talk->shopNumber;
        }
        return EndScreens();
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(sawFullWait) << "the prize found no slot";
    EXPECT_TRUE(windowOpenInWait);
    EXPECT_NE(offeredBeforeDecide, 20) << "nothing is handed over before decide";
    EXPECT_EQ(talk->shopNumber, 20) << "the count change offered room for the prize";
    auto* w = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    EXPECT_TRUE(w == nullptr || !w->m_open || w->m_closing) << "the window closed";
    EXPECT_EQ(HasInventoryItem(0, 20), 0);
    action.reset();
    manager.DestroyAll();
}

// The prize list: a course prize on the hard course marks slot 554 (no prize or another course does not).
TEST_F(BattingGameFlow, APrizeOnTheHardCourseMarksItsStorySlot) {
    struct Case {
        int32_t courseFlag;
        const char* course;
        bool prize;
        bool marked;
    };
    const Case cases[] = {{552, "HARD", true, true}, {552, "HARD", false, false}, {551, "NORMAL", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.course << (c.prize ? " with a prize" : " without a prize"));
        if (c.prize) Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{c.course, "BAT", "", "0", "0", "2"}}});
        else Tables({{"COUR"}, {}});
        Begin(c.courseFlag);
        Game().decideSource = [&] { return EndScreens(); };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        EXPECT_EQ(Game().prizes.count != 0, c.prize);
        EXPECT_EQ(CScenarioState::TestNamedFlag(554, 1), c.marked ? 1 : 0);
        action.reset();
        manager.DestroyAll();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}

// A pin-up whose sequence ran adds its item as a prize, unless the player holds it already in the bag,
// the storage or the valuables.
TEST_F(BattingGameFlow, ADonePinupAddsItsItemUnlessThePlayerHoldsItAlready) {
    items->Item(22, "PHOTO");
    for (int32_t held : {-1, 0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "held in list " << held);
        Tables({{"COUR"}, {}});
        tables.pop_back();
        tables.push_back(std::make_unique<SharedTec>(
            "data/minigame/batting/pinup.tec",
            TecTable{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R"}, {{"p0", "PHOTO", "0.5", "0.5", "0.1"}, {"p1", "PHOTO", "0.4", "0.4", "0.2"}}}));
        ASSERT_NE(items->Save(), nullptr);
        for (int32_t list = 0; list < 3; ++list)
            while (InventoryEntry* e = FindInventoryItem(list, 22, 4)) {
                if (list == kInventoryEquip) e->item = 0;
                else RemoveInventoryItem(e, 1, 0);
            }
        if (held >= 0) {
            // The equipment list takes no new item: the item is worn in its first place.
            if (held == kInventoryEquip) {
                InventoryEntry* worn = GetInventorySlot(kInventoryEquip, 0, 4);
                ASSERT_NE(worn, nullptr);
                worn->item = 22;
            } else {
                ASSERT_NE(AddInventoryItem(held, FindEmptyInventorySlot(held), 22, 0, 0, 1, 4), nullptr);
            }
            ASSERT_NE(HasInventoryItem(held, 22), 0);
        }
        Begin(553);
        Game().decideSource = [&] { return EndScreens(); };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        ASSERT_GT(Game().ring.count, 0);
        ASSERT_NE(Game().ring.done[0], 0) << "the pin-up sequence ran";
        int32_t pinupPrizes = 0;
        for (uint32_t i = 0; i < Game().prizes.count; ++i)
            if (Game().prizes.entries[i].kind == 2) {
                ++pinupPrizes;
                EXPECT_EQ(Game().prizes.entries[i].item, 22);
            }
        EXPECT_EQ(pinupPrizes != 0, held < 0);
        action.reset();
        manager.DestroyAll();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}

#include "src/minigame/29TableTennis/mini29_table_tennis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/cse/sprite.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "src/cse/layout.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/src/minigame/29TableTennis/tt_layouts.h"
#include "tests/support/cse_projects.h"
#include "tests/support/keyed_object_factory.h"

namespace {

constexpr int32_t kTTennisFlags[] = {104, 105, 106, 414, 555, 556, 1051, 1263, 1264, 1265, 1552};

class FinishCount final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        last = success;
    }
    int finishes = 0;
    bool last = false;
};

// How side 0 plays: never swings, or releases a charged swing on the perfect window of its plan (Heat:
// and takes the heat shot whenever its heat is full).
// LoseThenHeat: idle until the opponent has won a point, then as Heat.
enum class Side0 { Idle, Perfect, Heat, LoseThenHeat };

class TTennisGameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.cameras, nullptr);
        savedBatting = g_Batting;
        g_Batting = MGBattingGlobals{};
        savedTennis = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        savedInput = g_TTennisInput;
        savedFade = g_ScreenFade;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        savedSave = g_pSaveData;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        for (int32_t n : kTTennisFlags) CScenarioState::SetNamedFlag(n, 0);
        savedRandom = g_Random15State;
        g_Random15State = 3;
        savedLoad = MGTTennisLoader::loadSheet;
        savedRelease = MGTTennisLoader::releaseSheet;
        MGTTennisLoader::loadSheet = [](uint32_t) { return true; };
        MGTTennisLoader::releaseSheet = [](uint32_t) {};
    }
    void TearDown() override {
        action.reset();
        MGTTennisLoader::loadSheet = savedLoad;
        MGTTennisLoader::releaseSheet = savedRelease;
        for (int32_t n : kTTennisFlags) CScenarioState::SetNamedFlag(n, 0);
        g_Random15State = savedRandom;
        g_pSaveData = savedSave;
        save.reset();
        CurrentMissionStandIn = savedMission;
        g_ScreenFade = savedFade;
        g_TTennisInput = savedInput;
        g_TTennis = savedTennis;
        g_Batting = savedBatting;
    }
    static bool ScriptSide0() {
        TTennisInput in;
        in.confirmPressed = true;  // every wait that a button skips is skipped
        MGTTennisMatch* m = g_TTennis.match;
        const bool heat = script == Side0::Heat || (script == Side0::LoseThenHeat && m != nullptr && m->points[1] > 0);
        // Heat comes from the strokes: the heat scripts play perfect strokes and take the heat shot once
        // the strokes have filled the heat.
        if ((script == Side0::Perfect || heat) && m != nullptr && m->players[0] != nullptr && g_TTennis.ball != nullptr) {
            const MGTTennisHumanPlayer* p = m->players[0];
            const float lead = p->Stroke().impactLead;
            const float clock = g_TTennis.ball->clock;
            if ((p->state == 10 || p->state == 11) && p->impactTime > 0.0f && clock < p->impactTime - lead) in.swingHeld = true;
        }
        if (heat && m != nullptr && m->players[0] != nullptr && m->players[0]->GetHeat() >= 1.0f) in.heatHeld = true;
        in.viewHeld = viewHeld;
        g_TTennisInput = in;
        return true;
    }
    void Begin(Side0 side0, bool ranking = false) {
        script = side0;
        viewHeld = false;
        if (ranking) CScenarioState::SetNamedFlag(1051, 1);
        action = std::make_unique<CActionMini29TableTennis>(kTableTennisActionId, 9, 2, -1);
        action->game.padSource = &ScriptSide0;
    }
    void Step() {
        zelk_test::CseProjects::Pump();
        action->PostUpdate();
        world.cameras->Update();
        ScreenFadeUpdate();
    }
    // Frames until the match reaches the state (false when it does not within the limit).
    bool RunToMatchState(int32_t state, int limit = 20000) {
        for (int f = 0; f < limit; ++f) {
            if (action->game.match != nullptr && action->game.match->state == state) return true;
            Step();
        }
        return false;
    }
    int RunToEnd(int limit) {
        int frames = 0;
        while (mission.finishes == 0 && frames < limit) {
            zelk_test::CseProjects::Pump();
            action->PostUpdate();
            world.cameras->Update();
            ScreenFadeUpdate();
            ++frames;
        }
        return frames;
    }
    uint32_t Word(uint32_t offset) const {
        uint32_t v;
        std::memcpy(&v, save->Record() + offset, 4);
        return v;
    }

    static inline Side0 script = Side0::Idle;
    static inline bool viewHeld = false;
    mg_camera_test::CameraWorld world;
    zelk_test::CseProjects projects{tt_test::TTennisProjects()};
    FinishCount mission;
    MGBattingGlobals savedBatting;
    MGTTennisGlobals savedTennis;
    TTennisInput savedInput;
    ScreenFadeState savedFade{};
    CMission* savedMission = nullptr;
    CSaveData* savedSave = nullptr;
    std::unique_ptr<CSaveData> save;
    uint32_t savedRandom = 0;
    bool (*savedLoad)(uint32_t) = nullptr;
    void (*savedRelease)(uint32_t) = nullptr;
    std::unique_ptr<CActionMini29TableTennis> action;
};

TEST_F(TTennisGameFlow, APlayerWhoNeverSwingsLosesTwoNilAndTheMissionHearsOnce) {
    Begin(Side0::Idle);
    EXPECT_FALSE(action->IsReady());
    EXPECT_EQ(CScenarioState::TestNamedFlag(555, 1), 1);  // set at the game's start
    EXPECT_EQ(g_TTennis.game, &action->game);
    // The screen's last fade was a white one under the screens: the game's own end fade is the mission's.
    ScreenFadeReset();
    g_ScreenFade.c1 = g_ScreenFade.c2 = g_ScreenFade.c3 = 255;
    g_ScreenFade.priority = 0;
    const int frames = RunToEnd(200000);
    EXPECT_EQ(g_ScreenFade.priority, kScreenFadeDefaultPriority);
    EXPECT_EQ(g_ScreenFade.c1 + g_ScreenFade.c2 + g_ScreenFade.c3, 0) << "black";
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f);
    ASSERT_EQ(mission.finishes, 1) << "frames " << frames << " game " << action->game.state;
    EXPECT_TRUE(mission.last);
    EXPECT_EQ(Word(kTTennisPlayCounterOffset), 1u);  // level 0
    EXPECT_EQ(Word(kTTennisWinCounterOffset), 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(105, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(104, 1), 0);
    ASSERT_NE(action->game.match, nullptr);
    const MGTTennisMatch& m = *action->game.match;
    EXPECT_EQ(m.gamesWon[0], 0u);
    EXPECT_EQ(m.gamesWon[1], 2u);
    EXPECT_EQ(m.gamesStarted, 2u);  // no third game after 0-2
    EXPECT_EQ(m.points[1], 11u);
    // The board shows side 1's eleven with two digits.
    ASSERT_NE(m.pointInfo, nullptr);
    CSEObj* digits = m.pointInfo->digits[1];
    ASSERT_NE(digits, nullptr);
    for (uint32_t node : {4u, 5u}) {
        ASSERT_NE(digits->FindNode(node), nullptr);
        EXPECT_NE(digits->FindNode(node)->flags & kCseNodeFrozen, 0u) << node;
        EXPECT_EQ(digits->FindNode(node)->flags & kCseNodeForcedHidden, 0u) << node;
        EXPECT_FLOAT_EQ(digits->FindNode(node)->frame, 1.0f) << node;
    }
    EXPECT_EQ(m.pointInfo->games[1], 2u);
    for (int i = 0; i < 5; ++i) action->PostUpdate();
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(TTennisGameFlow, ThePerfectPlayerWinsTheMatchAndItsWinIsCounted) {
    Begin(Side0::Perfect);
    RunToEnd(400000);
    ASSERT_EQ(mission.finishes, 1);
    const MGTTennisMatch& m = *action->game.match;
    EXPECT_EQ(m.gamesWon[0], 2u);
    EXPECT_LT(m.gamesWon[1], 2u);
    EXPECT_EQ(m.gamesStarted, m.gamesWon[0] + m.gamesWon[1]);  // a third game only after 1-1
    EXPECT_EQ(Word(kTTennisWinCounterOffset), 1u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(104, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(414, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(555, 1), 0);
}

TEST_F(TTennisGameFlow, TheRankingRunWinsNoGameAndEndsAtTheFirstPointTheOpponentWins) {
    Begin(Side0::Perfect, true);
    EXPECT_EQ(CScenarioState::TestNamedFlag(556, 1), 1);
    RunToEnd(400000);
    ASSERT_EQ(mission.finishes, 1);
    const MGTTennisMatch& m = *action->game.match;
    EXPECT_EQ(m.gamesWon[0], 0u);
    EXPECT_EQ(m.gamesWon[1], 0u);
    EXPECT_EQ(m.gamesStarted, 1u);
    EXPECT_EQ(m.pointWinner, 1u);
    EXPECT_EQ(m.points[1], 1u);
    ASSERT_NE(MGTTennisInfoList::MainObj(5), nullptr);
    EXPECT_TRUE(MGTTennisInfoList::MainObj(5)->IsHidden());  // no score board in the ranking run
    ASSERT_NE(MGTTennisInfoList::RankingObj(0), nullptr);
    EXPECT_FALSE(MGTTennisInfoList::RankingObj(0)->IsHidden());
    ASSERT_NE(m.rankingInfo, nullptr);
    EXPECT_EQ(std::string(m.rankingInfo->text), std::to_string(m.rallyTotal));
}

TEST_F(TTennisGameFlow, TheMatchReachesTheRallyAfterTheOpening) {
    Begin(Side0::Idle);
    int frames = 0;
    while (frames < 5000 && (action->game.match == nullptr || action->game.match->state < 14)) {
        Step();
        ++frames;
    }
    ASSERT_NE(action->game.match, nullptr);
    EXPECT_TRUE(action->IsReady());
    MGTTennisMatch& m = *action->game.match;
    EXPECT_EQ(m.server, 0u);  // side 0 serves first
    EXPECT_EQ(m.players[0]->served, 1);
    EXPECT_EQ(m.striker, 1u);
    EXPECT_NE(m.rallyCamera, nullptr);
    EXPECT_NE(g_TTennis.ball, nullptr);
    // The view switch is offered once the serve is made, through the action-button prompt.
    ClearSubmittedSpriteCommands();
    action->PostUpdate();
    bool offered = false;
    for (const SpriteCommandRecord& r : GetSubmittedSpriteCommands()) offered = offered || r.words[5] == 3;
    EXPECT_TRUE(offered);
    ClearSubmittedSpriteCommands();
}

TEST_F(TTennisGameFlow, HeatShotsOnAnExhaustedOpponentScoreAndThreeInAGameUnlockTheTrophy) {
    Begin(Side0::Heat);
    RunToEnd(400000);
    ASSERT_EQ(mission.finishes, 1);
    const MGTTennisMatch& m = *action->game.match;
    EXPECT_EQ(m.gamesWon[0], 2u);
    EXPECT_EQ(m.gamesWon[1], 0u);
    EXPECT_GE(m.heatShotsWon, 3u);
    EXPECT_EQ(m.heatSuccess, 1u);
    EXPECT_EQ(m.trophyUnlocked, 1);
    EXPECT_EQ(action->game.drawEnabled, 1);  // every heat action's end shows the table again
}

// A heat point is the hitter's: the reaction's score display plays the point jingle for side 0's heat
// shot even when the opponent won the point before.
TEST_F(TTennisGameFlow, TheReactionsScoreDisplayPlaysThePointJingleForTheHittersHeatPoint) {
    Begin(Side0::LoseThenHeat);
    std::vector<uint32_t> cues;
    uint32_t before = 0;
    bool found = false;
    for (int f = 0; f < 400000 && !found && mission.finishes == 0; ++f) {
        Step();
        MGTTennisMatch* m = action->game.match;
        if (m == nullptr) continue;
        if (m->state == 14 || m->state == 15) before = m->pointWinner;
        found = m->state == 18 && m->heatSuccess == 1 && m->striker == 0 && m->GameWinner() < 0 && before == 1;
    }
    ASSERT_TRUE(found) << "no heat point of side 0 after a point of the opponent";
    g_TTennis.sound->play = [&cues](uint32_t cue, const float*, float) {
        cues.push_back(cue);
        return 0u;
    };
    ASSERT_TRUE(RunToMatchState(13));
    EXPECT_EQ(std::count(cues.begin(), cues.end(), TTennisCue(1, 10)), 1);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), TTennisCue(2, 56)), 0);
    EXPECT_EQ(action->game.match->pointWinner, 0u);
}

TEST_F(TTennisGameFlow, TheFirstPersonViewOpensOnlyDuringTheRallyAndClosesOnRelease) {
    Begin(Side0::Idle);
    viewHeld = true;
    ASSERT_TRUE(RunToMatchState(13));
    Step();
    MGTTennisMatch& m = *action->game.match;
    if (m.state == 13) { EXPECT_EQ(m.viewCamera, nullptr); }  // not before the serve has been made
    ASSERT_TRUE(RunToMatchState(15));
    Step();
    ASSERT_NE(m.viewCamera, nullptr);
    const int32_t id = m.viewCamera->camId;
    EXPECT_GE(id, 0);
    EXPECT_EQ(g_TTennis.sound->muffled, 1);
    float heat = m.players[0]->GetHeat();
    Step();
    EXPECT_GT(m.players[0]->GetHeat(), heat);  // the view fills side 0's heat
    EXPECT_GT(action->game.slowMotion.Count(), 0);  // and slows the game while it is up
    viewHeld = false;
    Step();
    EXPECT_EQ(m.viewCamera, nullptr);
    EXPECT_EQ(g_TTennis.sound->muffled, 0);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(action->game.slowMotion.Count(), 0);
}

// Watched from side 0's eyes, the opponent's return shakes its breast cloths: each callback takes one
// push, upwards between 1/120 and 2/120 and sideways within 1/600.
TEST_F(TTennisGameFlow, TheOpponentsReturnSeenInTheFirstPersonViewShakesItsCloth) {
    Begin(Side0::Perfect);
    viewHeld = true;
    bool shaken = false;
    for (int f = 0; f < 40000 && !shaken; ++f) {
        Step();
        const MGTTennisMatch* m = action->game.match;
        shaken = m != nullptr && m->players[1] != nullptr && m->players[1]->clothCallbacks[0].velocity[1] != 0.0f;
        if (shaken) { EXPECT_NE(m->viewCamera, nullptr); }
    }
    ASSERT_TRUE(shaken);
    for (const auto& cb : action->game.match->players[1]->clothCallbacks) {
        EXPECT_GT(cb.velocity[1], 1.0f / 120.0f - 1e-7f);
        EXPECT_LE(cb.velocity[1], 2.0f / 120.0f + 1e-7f);
        EXPECT_LE(std::fabs(cb.velocity[0]), 1.0f / 600.0f + 1e-7f);
        EXPECT_LE(std::fabs(cb.velocity[2]), 1.0f / 600.0f + 1e-7f);
    }
    EXPECT_EQ(action->game.match->players[1]->flags & kTTennisReturnStruck, 0u);
}

}  // namespace

#include "engine/gs/gs_render.h"
#include "port/letterbox.h"
#include "tests/support/drawn_quads.h"

namespace {
TEST_F(TTennisGameFlow, TheFaderDrawsABlackQuadAsOpaqueAsItsLevelInTheFirst2DPass) {
    Begin(Side0::Idle);
    zelk_test::ScopedBatchList batch;
    action->DrawPass(21);
    EXPECT_TRUE(zelk_test::batched_quads().empty());  // level 0: nothing
    action->game.fader.level = 0.5f;
    action->DrawPass(4);
    EXPECT_TRUE(zelk_test::batched_quads().empty());  // not in the 3-D passes
    action->DrawPass(21);
    const std::vector<zelk_test::DrawnQuad> queued = zelk_test::batched_quads();
    ASSERT_EQ(queued.size(), 1u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(queued[0].colour[k], 0x7F000000u) << k;
}
}  // namespace

namespace {
TEST_F(TTennisGameFlow, TheGameLeavesNoSingletonBehind) {
    Begin(Side0::Idle);
    ASSERT_TRUE(RunToMatchState(15));
    EXPECT_EQ(g_Batting.cameraHistory, &action->game.cameraHistory);
    EXPECT_NE(g_TTennis.ball, nullptr);
    EXPECT_NE(g_TTennis.heat, nullptr);
    action.reset();
    EXPECT_EQ(g_TTennis.game, nullptr);
    EXPECT_EQ(g_TTennis.match, nullptr);
    EXPECT_EQ(g_TTennis.humans, nullptr);
    EXPECT_EQ(g_TTennis.balls, nullptr);
    EXPECT_EQ(g_TTennis.ball, nullptr);
    EXPECT_EQ(g_TTennis.sound, nullptr);
    EXPECT_EQ(g_TTennis.settings, nullptr);
    EXPECT_EQ(g_TTennis.loader, nullptr);
    EXPECT_EQ(g_TTennis.infos, nullptr);
    EXPECT_EQ(g_TTennis.heat, nullptr);
    EXPECT_EQ(g_TTennis.fader, nullptr);
    EXPECT_EQ(g_Batting.cameraHistory, nullptr);
}

// With the held-item service the game's items and each player's racket are world objects; when the
// minigame ends none of them stays behind in the world.
// Plain rackets, and rackets the let-go itself deletes (held in an equip slot): either way none is left and
// none is deleted twice.
class TTennisRacketTeardown : public TTennisGameFlow, public ::testing::WithParamInterface<bool> {};

TEST_P(TTennisRacketTeardown, TheRacketsLeaveTheWorldWhenTheGameEnds) {
    // The world's objects are found by their ids, as in the game.
    struct WorldGuard {
        CActEntityManager registry;
        CActEntityManager* saved = g_pEntityManager;
        WorldGuard() {
            g_pEntityManager = &registry;
            g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        }
        ~WorldGuard() {
            g_ReactiveObjectFactory = nullptr;
            g_pEntityManager = saved;
        }
    } objects;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    ASSERT_EQ(GetArmsDispose(), arms);
    Begin(Side0::Idle);
    ASSERT_TRUE(RunToMatchState(15));
    MGTTennisMatch& m = *action->game.match;
    std::vector<reactive_object*> rackets;
    for (MGTTennisHumanPlayer* p : m.players) {
        ASSERT_NE(p->racket, nullptr);
        EXPECT_EQ(p->human->GetHands()->GetObjectInHand(0), p->racket);
        rackets.push_back(p->racket);
        if (GetParam()) p->racket->state |= kObjEquipSlotValid;
    }
    ASSERT_EQ(arms->GetObjectCount(), 4u);  // the two items of the game and the two rackets
    action.reset();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
        EXPECT_EQ(std::count(rackets.begin(), rackets.end(), arms->GetObject(i)), 0) << i;
}

INSTANTIATE_TEST_SUITE_P(LetGo, TTennisRacketTeardown, ::testing::Bool());

TEST(TTennisRules, OnlyAnOrdinaryComputerOrTheHumanWithoutStaminaIsExhausted) {
    MGTTennisHumanPlayer striker, other;
    struct Case {
        int32_t kind;
        float stamina;
        bool exhausted;
    };
    const Case cases[] = {{0, 0.0f, true}, {0, 0.1f, false}, {1, 0.0f, false}, {2, -1.0f, true}};
    for (const Case& c : cases) {
        other.kind = c.kind;
        other.stamina = c.stamina;
        EXPECT_EQ(IsTTennisOpponentExhausted(&striker, &other), c.exhausted) << c.kind << " " << c.stamina;
    }
}
}  // namespace

#include <cmath>

#include "engine/gs/draw_packets.h"
#include "src/scene/scene_pass.h"
#include "tests/support/recording_context.h"

namespace {
// The timing flash of the rally's ball is a fan around the ball in view space, drawn by the effects pass
// only, brightest in the middle of its span.
TEST_F(TTennisGameFlow, TheEffectsPassDrawsTheBallsTimingFlashAsAFanAroundItInViewSpace) {
    Begin(Side0::Perfect);
    bool flashing = false;
    for (int f = 0; f < 20000 && !flashing; ++f) {
        Step();
        const MGTTennisBallPlaying* b = g_TTennis.ball;
        if (b == nullptr || b->flashStart == kTTennisLowest) continue;
        const float u = (b->clock - b->flashStart) * b->flashRate;
        flashing = u > 0.2f && u < 0.8f;
    }
    ASSERT_TRUE(flashing) << "no ball in its flash span";
    const MGTTennisBallPlaying& b = *g_TTennis.ball;
    const SceneCameraRecord savedCameras = SceneCameras;
    const int32_t camera = kScenePassTable[18].camera;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -1.0f, 4.0f, 1};
    std::memcpy(SceneCameras.view[camera], view, sizeof view);
    zelk_test::recording_context rc;
    struct Case {
        int32_t pass;
        size_t fans;
    };
    const Case cases[] = {{4, 0}, {10, 0}, {21, 0}, {18, 1}};
    for (const Case& c : cases) {
        rc.clear();
        SceneCameras.currentPass = c.pass;
        action->DrawPass(c.pass);
        size_t fans = 0;
        for (const zelk_test::recorded_draw& d : rc.draws()) fans += d.kind == vqd::kPrimitiveFan ? 1 : 0;
        ASSERT_EQ(fans, c.fans) << "pass " << c.pass;
    }
    const zelk_test::recorded_draw d = rc.draws().back();
    SceneCameras = savedCameras;
    ASSERT_EQ(d.count, 13u);  // centre, eleven rim points and the first again
    ASSERT_EQ(d.stride, 16u);
    struct V {
        float x, y, z;
        uint32_t colour;
    } v[13];
    std::memcpy(v, d.vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].x, b.matrix[3][0] + 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, b.matrix[3][1] - 1.0f);
    EXPECT_FLOAT_EQ(v[0].z, b.matrix[3][2] + 4.0f);
    const float u = (b.clock - b.flashStart) * b.flashRate;
    const float k = std::pow(std::sin(3.14159265f * u), 4.0f);
    EXPECT_EQ(v[0].colour >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<float>(v[0].colour & 0xFF), k * 255.0f, 1.0f);
    for (int i = 1; i < 13; ++i) {
        EXPECT_EQ(v[i].colour, 0u);
        EXPECT_NEAR(std::hypot(v[i].x - v[0].x, v[i].y - v[0].y), 0.1875f * k + 0.0625f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(v[i].z, v[0].z);
    }
    EXPECT_EQ(std::memcmp(&v[12], &v[1], sizeof v[1]), 0);
}
}  // namespace

#include "src/hact/hact_manager.h"

namespace {
// Before the hitter's heat action the game holds the world once, and waits while the heat-action manager
// refuses the request; a minigame flag left raised goes with the game.
TEST_F(TTennisGameFlow, AHeatShotHoldsTheWorldOnceWhileARefusingManagerKeepsItWaiting) {
    Begin(Side0::Heat);
    ASSERT_TRUE(RunToMatchState(18));
    auto* hact = new CActionHActManager(112, 0, 0, kActionNoParent);  // not started: it refuses every request
    ASSERT_FALSE(hact->CanAcceptRequest());
    const int32_t depth = world.Manager().m_speedRequestCount;
    ASSERT_TRUE(RunToMatchState(19, 200));
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(action->game.match->state, 19);
    EXPECT_TRUE(hact->IsWorldHeld());
    EXPECT_EQ(world.Manager().m_speedRequestCount, depth + 1);
    EXPECT_EQ(hact->minigamePlay, 0);  // nothing was accepted
    hact->minigamePlay = 1;
    action.reset();
    EXPECT_EQ(hact->minigamePlay, 0);
    delete hact;
}
}  // namespace

namespace {
// While the heat-action manager is still taking up a reservation, the hitter's and the reaction's heat
// actions wait: the ball does not change sides, however far the manager's clock stands; once the
// reservation is taken up and nothing plays, the striker switches and the match goes on.
TEST_F(TTennisGameFlow, TheHeatShotStatesWaitWhileTheManagersReservationIsTakenUp) {
    auto* hact = new CActionHActManager(112, 0, 0, kActionNoParent);
    struct Case {
        int32_t state, next;
    };
    // 20 goes on to the reaction, which the manager does not accept; 22 hands the rally back (23 on).
    for (const Case& c : {Case{20, 21}, Case{22, -1}}) {
        // The HUD list the game gives its match: it owns the heat gauge the rally shows, and outlives the match.
        MGTTennisInfoList infos;
        MGTTennisHumanSet set;
        MGTTennisMatch match;
        for (int32_t side = 0; side < 2; ++side) {
            TTennisPlayerParam param;
            param.transform = GetTTennisSideTransform(side);
            param.side = side;
            match.players[side] = CreateTTennisPlayer(&set, param);
            ASSERT_NE(match.players[side], nullptr);
        }
        match.state = c.state;
        match.striker = 0;
        match.flags |= kTTennisSwitchPending;
        hact->m_clockCurrent = 1.0e6f;  // past every switch frame
        hact->m_flags |= kHActFlagReserved;
        for (int i = 0; i < 5; ++i) match.Frame();
        EXPECT_EQ(match.state, c.state);
        EXPECT_EQ(match.striker, 0u) << c.state;
        EXPECT_NE(match.flags & kTTennisSwitchPending, 0u) << c.state;
        hact->m_flags &= ~kHActFlagReserved;
        match.Frame();
        EXPECT_EQ(match.striker, 1u) << c.state;
        if (c.next >= 0) {
            EXPECT_EQ(match.state, c.next);
        }
        else EXPECT_NE(match.state, c.state);
        delete g_TTennis.ball;
    }
    delete hact;
}
}  // namespace

#include "src/file/file_hact_archive.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
// The opening heat action is asked for only once its archive is in: until then the game waits in its
// state 5 and the manager, which would accept the request, is left alone.
TEST_F(TTennisGameFlow, TheOpeningWaitsForItsArchiveBeforeAskingTheManager) {
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    HACT::ResourceManager* resources = hact->GetResources();
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(resources->table, nullptr);
    Begin(Side0::Idle);
    for (int f = 0; f < 200 && action->game.state < 5; ++f) Step();
    ASSERT_EQ(action->game.state, 5);
    HActArchiveSlot* archive = resources->FindSlot(30081);
    ASSERT_NE(archive, nullptr);  // asked for on the way in
    ASSERT_NE(archive->loader, nullptr);
    // The test has neither file: once both reads have ended, the archive is held out and the table the
    // test writes takes the place of the manager's. It lists the opening, whose one actor takes a slot no
    // fighter fills, so the idle manager would accept it.
    for (int f = 0; f < 200 && (archive->loader->result == -1 || resources->table->result == -1); ++f) Step();
    ASSERT_NE(archive->loader->result, -1);
    ASSERT_NE(resources->table->result, -1);
    archive->loader->loaded = false;
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry opening;
    opening.name = "HACT_30081";
    opening.kind = 6;
    opening.archiveNo = 30081;
    zelk_test::HActCsvActor actor;
    actor.AnyKind();
    actor.selector = 3;
    opening.actors.push_back(actor);
    spec.entries.push_back(opening);
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
    hact->ApplyStateChange();  // idle
    hact->m_flags |= kHActFlagEnabled;
    ASSERT_TRUE(hact->CanAcceptRequest());
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(action->game.state, 5);
    EXPECT_TRUE(hact->CanAcceptRequest());  // nothing was asked of it
    archive->loader->loaded = true;
    Step();
    EXPECT_FALSE(hact->CanAcceptRequest());  // the opening is reserved
    EXPECT_GT(action->game.state, 5);
    action.reset();
    delete hact;
}
}  // namespace

#include <vector>

#include "src/file/file_hact.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_play_data.h"
#include "tests/support/hact_tev_writer.h"

namespace {
// The reaction's camera ends at frame 60.
class TTennisEndingCamera : public HActEventBase {
public:
    TTennisEndingCamera() : HActEventBase(1, kKinds) {}
    float GetEndFrame() const override { return 60.0f; }
    static constexpr int32_t kKinds[1] = {kHActElemEffect};
};

struct TTennisAlignedBytes {
    explicit TTennisAlignedBytes(const std::string& file) : size(uint32_t(file.size())), words(file.size() / 4 + 2, 0) {
        std::memcpy(words.data(), file.data(), file.size());
    }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    uint32_t size;
    std::vector<uint32_t> words;
};

// The winning reaction fades the picture out so that the fade ends with it: once at most twelve fader
// frames (six of the heat action's) are left, over exactly the frames that are left, never fewer than 0.
TEST_F(TTennisGameFlow, TheReactionsFadeOutRunsOverTheFramesLeft) {
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry row;
    row.name = "row";
    spec.entries.push_back(row);
    TTennisAlignedBytes table(zelk_test::write_hact_table(spec));
    ASSERT_TRUE(HactCsvPrepare(table.bytes(), table.size));
    HactCsvResolveNames(table.bytes(), table.size);
    const HActTableView view(table.bytes(), table.size);
    zelk_test::TevSpec tev;
    zelk_test::TevNodeSpec camera;
    camera.id = 1;
    camera.kind = kHActNodeCamera;
    tev.nodes = {camera};
    TTennisAlignedBytes event(zelk_test::write_tev(tev));
    ASSERT_TRUE(HactTevPrepare(event.bytes(), event.size));
    float current = 0.0f, next = 0.0f, previous = 0.0f;
    int32_t whole = 0, active = 1;
    uint32_t clockFlags = 0, conditions = 0, pending = 0;
    HActActorSlot slots[18] = {};
    RegisterHActSetCreator(HActSetKind::kCamera, []() -> HActEventBase* { return new TTennisEndingCamera(); });
    auto* play = new CHActPlayData(0, slots, nullptr);
    play->SetClock(HActClockRef{&current, &next, &previous, &whole, &clockFlags, &conditions, &pending, &active});
    play->SetTable(table.bytes(), table.size, view.GetEntry(0));
    play->SetEventData(event.bytes(), event.size);
    play->CreateSets();
    play->SetCamera(0);
    play->SetupSets();
    RegisterHActSetCreator(HActSetKind::kCamera, nullptr);
    ASSERT_FLOAT_EQ(play->GetCurrentStepValue(), 60.0f);
    hact->m_playData = play;
    hact->m_flags |= kHActFlagStartAwaited;  // the reaction plays on
    struct Case {
        float clock;
        float frames;  // the fade-out's length; -1: not started yet
    };
    const Case cases[] = {{40.0f, -1.0f}, {53.0f, -1.0f}, {54.0f, 12.0f}, {55.0f, 10.0f}, {59.75f, 0.5f}, {62.0f, 0.0f}};
    for (const Case& c : cases) {
        MGTTennisFader fader;
        fader.frames = -1.0f;
        MGTTennisMatch match;
        match.state = 22;
        match.flags |= kTTennisFadePending;
        hact->m_clockCurrent = c.clock;
        match.Frame();
        EXPECT_EQ(match.state, 22) << c.clock;
        EXPECT_FLOAT_EQ(fader.frames, c.frames) << c.clock;
        EXPECT_EQ(fader.toClear, c.frames < 0.0f ? 1 : 0) << c.clock;
        EXPECT_EQ((match.flags & kTTennisFadePending) != 0, c.frames < 0.0f) << c.clock;
    }
    hact->m_flags &= ~kHActFlagStartAwaited;
    hact->m_playData = nullptr;
    delete play;
    delete hact;
}
}  // namespace

#include "src/action/action_soundsys_manager.h"

namespace {
// Once loaded, the game tells the sound system whose voice the heat actions speak with: the opponent's
// heat-action character number.
TEST_F(TTennisGameFlow, TheOpponentsHeatActionVoiceIsHandedToTheSoundSystem) {
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 0, 0, kActionNoParent);
    struct Case {
        int32_t hostess, number;
    };
    const Case cases[] = {{0, 1}, {4, 7}, {9, 10}, {11, 11}};
    for (const Case& c : cases) {
        sys->m_hostessVoiceOverride = -1;
        Begin(Side0::Idle);
        action->game.settings.hostessIndex = c.hostess;
        for (int f = 0; f < 50 && action->game.state < 4; ++f) Step();
        ASSERT_GE(action->game.state, 4);
        EXPECT_EQ(sys->m_hostessVoiceOverride, c.number) << c.hostess;
        action.reset();
    }
    delete sys;
}
}  // namespace

#include "src/motion/motion_manager.h"
#include "tests/src/human_motion_fixture.h"

namespace {
class TTennisLoaderMotions : public human_motion_fixture::LiveHuman {};

// With a motion manager that does not hold the players' motion sets, the loaded game waits for them and
// never reports ready.
TEST_F(TTennisLoaderMotions, TheGameWaitsForThePlayersMotionSets) {
    ASSERT_NE(MotionManager::Get(), nullptr);
    for (int32_t id : {4972, 5212, 5360}) ASSERT_EQ(MotionManager::Get()->IsMotionSetResident(id), 0) << id;
    const MGBattingGlobals savedBatting = g_Batting;
    const MGTTennisGlobals savedTennis = g_TTennis;
    g_Batting = MGBattingGlobals{};
    g_TTennis = MGTTennisGlobals{};
    auto* savedLoad = MGTTennisLoader::loadSheet;
    auto* savedRelease = MGTTennisLoader::releaseSheet;
    MGTTennisLoader::loadSheet = [](uint32_t) { return true; };
    MGTTennisLoader::releaseSheet = [](uint32_t) {};
    {
        mg_camera_test::CameraWorld world;
        ASSERT_NE(world.cameras, nullptr);
        auto action = std::make_unique<CActionMini29TableTennis>(kTableTennisActionId, 9, 2, -1);
        action->game.padSource = [] { return true; };
        for (int f = 0; f < 60; ++f) action->PostUpdate();
        EXPECT_EQ(action->game.state, 3);
        EXPECT_EQ(action->game.loader.motionSetsRequested, 1);
        EXPECT_FALSE(action->game.loader.IsReady());
        EXPECT_FALSE(action->IsReady());
    }
    MGTTennisLoader::loadSheet = savedLoad;
    MGTTennisLoader::releaseSheet = savedRelease;
    g_TTennis = savedTennis;
    g_Batting = savedBatting;
}
}  // namespace

#include "src/action/action_pause.h"

namespace {
// The pause menu shut for a heat shot may open and move its cursor again once the reaction has ended.
TEST_F(TTennisGameFlow, TheReactionsEndOpensThePauseMenuAgain) {
    auto* select = new CActionSelectPause(kSelectPauseActionId, 0, 0, kActionNoParent);
    Begin(Side0::Heat);
    ASSERT_TRUE(RunToMatchState(18));
    select->m_menuKind = 0;  // shut as the heat shot leaves it
    select->m_menuFlag = 0;
    ASSERT_TRUE(RunToMatchState(13, 2000));
    EXPECT_EQ(select->m_menuKind, 1);
    EXPECT_EQ(select->m_menuFlag, 1);
    action.reset();
    delete select;
}
}  // namespace

#include "src/scene/shadow_map.h"

namespace {
// The table draws its own shadows: the shadow map's pass and second switch are off while the game lives
// and on again once it has gone.
TEST_F(TTennisGameFlow, TheShadowMapIsOffWhileTheGameLivesAndOnAgainAfterIt) {
    const bool own = !CShadowMap::Exists();
    if (own) CShadowMap::Create();
    ASSERT_TRUE(CShadowMap::Exists());
    CShadowMap::SetMode(1);
    CShadowMap::SetAuxFlag(1);
    Begin(Side0::Idle);
    EXPECT_EQ(CShadowMap::GetMode(), 0u);
    EXPECT_EQ(CShadowMap::GetAuxFlag(), 0u);
    action.reset();
    EXPECT_EQ(CShadowMap::GetMode(), 1u);
    EXPECT_EQ(CShadowMap::GetAuxFlag(), 1u);
    if (own) CShadowMap::Destroy();
}
}  // namespace

namespace {
// While the heat-action manager counts whole frames its clock reads rounded at a quarter frame: the match
// waits on these frames for a heat shot's end and fade.
TEST_F(TTennisGameFlow, TheHeatActionFrameRoundsAtAQuarterWhileTheManagerCountsWholeFrames) {
    EXPECT_EQ(GetTTennisHeatActionFrame(), FLT_MAX);  // no manager
    auto* hact = new CActionHActManager(112, 0, 0, kActionNoParent);
    struct Case {
        float clock;
        int32_t whole;
        float frame;
    };
    const Case cases[] = {{2.7f, 0, 2.7f}, {2.7f, 1, 2.0f}, {2.76f, 1, 3.0f}, {2.74f, 1, 2.0f}, {5.0f, 1, 5.0f}};
    for (const Case& c : cases) {
        hact->m_clockCurrent = c.clock;
        hact->m_wholeFrame = c.whole;
        EXPECT_FLOAT_EQ(GetTTennisHeatActionFrame(), c.frame) << c.clock << " " << c.whole;
    }
    delete hact;
}
}  // namespace

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

namespace {
// With the keyboard and mouse active, or the mouse in use, the mouse swings (left), takes the heat shot
// (right) and steers (its movement over three, at most a full stick); with the pad active and the mouse
// not in use the mouse does nothing.
TEST_F(TTennisGameFlow, TheMouseSwingsTakesTheHeatShotAndSteersWhileItIsTheActiveDeviceOrInUse) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    Begin(Side0::Idle);
    action->game.padSource = nullptr;  // the game reads its own devices
    struct Case {
        int32_t device;
        int32_t button;
        uint8_t inUse;  // the mouse's own in-use flag
        float moveRight, moveUp;
        bool swing, heat;
        float h, v;
    };
    const Case cases[] = {
        {kInputDeviceKeyboardMouse, 0, 0, 25.0f, 0.0f, true, false, 1.0f / 3.0f, 0.0f},
        {kInputDeviceKeyboardMouse, 1, 0, 250.0f, -50.0f, false, true, 1.0f, -2.0f / 3.0f},
        {0, 0, 0, 25.0f, 0.0f, false, false, 0.0f, 0.0f},
        {0, 0, 1, 25.0f, 0.0f, true, false, 1.0f / 3.0f, 0.0f},
        {0, 1, 1, 250.0f, -50.0f, false, true, 1.0f, -2.0f / 3.0f},
    };
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.device);
        mouse.m_pointerMode.store(c.inUse);
        for (int32_t b = 0; b < 2; ++b) mouse.m_buttons[b] = b == c.button ? 1 : 0;
        mouse.m_moveRight = c.moveRight;
        mouse.m_moveUp = c.moveUp;
        action->PostUpdate();
        EXPECT_EQ(g_TTennisInput.swingHeld, c.swing) << c.device << " " << c.button << " " << int(c.inUse);
        EXPECT_EQ(g_TTennisInput.heatHeld, c.heat) << c.device << " " << c.button << " " << int(c.inUse);
        EXPECT_NEAR(g_TTennisInput.h, c.h, 1e-5f) << c.device << " " << c.button << " " << int(c.inUse);
        EXPECT_NEAR(g_TTennisInput.v, c.v, 1e-5f) << c.device << " " << c.button << " " << int(c.inUse);
    }
    action.reset();
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}
}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_mission_sequence.h"
#include "src/chase/chaser_type_file.h"
#include "src/chase/chase_script.h"
#include "src/chase/chase_walkers.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "tests/support/chase_section_writer.h"
#include "src/camera/camera_free.h"
#include "src/effect/entity_module.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_rolling.h"
#include "src/hact/hact_manager.h"
#include "src/motion/motion_module.h"
#include "src/reactive_object/arms_slots.h"
#include "src/hud/hud_timer.h"
#include "src/mission/mission_stack.h"
#include "src/onigokko/chase_event.h"
#include "src/file/file_stage_area.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/fighter/chase_fixture.h"
#include "tests/support/stage_area_writer.h"

namespace {

// A chaser that notes the start gaps it is given.
class GapProbe final : public Fighter {
public:
    using Fighter::Fighter;
    void RepositionOnPath(float distance) override { gaps.push_back(distance); }
    std::vector<float> gaps;
};

class ChaseOutcome : public chase_test::ChaseWorldTest {
protected:
    void SetUp() override {
        ChaseWorldTest::SetUp();
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        chase->stateByte = kChaseStatePlaced;  // the mission has placed its runners
    }
    void TearDown() override {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        ChaseWorldTest::TearDown();
    }
    static bool Named(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }
    static void Set(int32_t slot) { CScenarioState::SetNamedFlag(slot, 1); }
    void Laps(int32_t ring, int32_t target) {
        chase->flags |= kChaseOptionLaps;
        chase->ringSize = ring;
        chase->lapTarget = target;
        chase->stateByte |= kChaseStateActive;
    }
    // The fighter manager's frame: its chase-mode step, then its frame end, which runs the chase's test.
    void Frame() {
        fm->UpdateChaseMode();
        fm->PostUpdate();
    }
    // The runner reaches a checkpoint.
    void Pass(int32_t position) {
        Set(kChaseNamedCheckpoint0 + position);
        Frame();
    }
};

TEST_F(ChaseOutcome, TwoLapsOfAFourPointRingWinTheRace) {
    Laps(4, 2);
    for (int32_t p : {1, 2, 3, 0, 1, 2, 3}) Pass(p);
    EXPECT_EQ(chase->laps, 1);
    EXPECT_FALSE(Named(293));
    Pass(0);
    EXPECT_EQ(chase->laps, 2);
    EXPECT_EQ(chase->bestLaps, 2);
    EXPECT_TRUE(Named(293));
    EXPECT_TRUE(Named(302));
    EXPECT_FALSE(Named(301));  // taken by the win
    EXPECT_NE(chase->stateByte & kChaseStateDecided, 0);
    EXPECT_EQ(chase->stateByte & kChaseStateActive, 0);  // the chase ended
}

TEST_F(ChaseOutcome, SteppingBackFromTheStartLosesALapAndStrayFlagsAreCleared) {
    Laps(4, 2);
    for (int32_t p : {1, 2, 3, 0}) Pass(p);
    ASSERT_EQ(chase->laps, 1);
    Pass(3);  // back over the line
    EXPECT_EQ(chase->laps, 0);
    EXPECT_EQ(chase->checkpoint, 3);
    EXPECT_EQ(chase->bestLaps, 1);
    Set(kChaseNamedCheckpoint0 + 6);
    Frame();
    EXPECT_FALSE(Named(kChaseNamedCheckpoint0 + 6));
    EXPECT_TRUE(Named(kChaseNamedCheckpoint0 + 3));  // the current position stays

    chase->lapTarget = 0;  // no target: nothing advances, the others are still cleared
    Pass(0);
    EXPECT_EQ(chase->checkpoint, 3);
    EXPECT_FALSE(Named(kChaseNamedCheckpoint0 + 0));
}

TEST_F(ChaseOutcome, ARingSizeOutsideOneToEightIsClamped) {
    for (int32_t ring : {0, -3, 12}) {
        Laps(ring, 1);
        chase->checkpoint = 0;
        chase->laps = 0;
        Pass(1);
        if (ring > 8) {
            EXPECT_EQ(chase->checkpoint, 1) << ring;
        }
        else EXPECT_EQ(chase->checkpoint, 0) << ring;  // a ring of one: every pass is a lap
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        chase->stateByte = kChaseStatePlaced;
    }
    // A ring of twelve runs over the eight checkpoints there are: the last one is followed by the first.
    Laps(12, 5);
    chase->checkpoint = 7;
    chase->laps = chase->bestLaps = 0;
    Pass(0);
    EXPECT_EQ(chase->checkpoint, 0);
    EXPECT_EQ(chase->laps, 1);
}

TEST_F(ChaseOutcome, RulesInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<int32_t> set;
        std::vector<int32_t> want;
        bool finished;
    };
    const Case cases[] = {
        {"suspend request", {1237, 303}, {1238}, false},
        {"story loss", {303, 305}, {294, 304}, true},
        {"end request", {926}, {294, 927}, true},
        {"suspended", {1238, 303}, {1238, 303}, false},
    };
    for (const Case& c : cases) {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        chase->stateByte = kChaseStatePlaced | kChaseStateActive;
        for (int32_t s : c.set) Set(s);
        Frame();
        for (int32_t s : c.want) EXPECT_TRUE(Named(s)) << c.what << " " << s;
        EXPECT_EQ((chase->stateByte & kChaseStateDecided) != 0, c.finished) << c.what;
    }
}

// The later rules, each on its own: a pursuit lost by a gap past the limit; a win by exhausting the
// pursuers (none left in the fight, or in an escape the one left nearly spent); the player's defeat, which
// the escape-ends-when-spent option and the no-loss scene kind 15 set aside; and the time trial's overtime
// past 35,998 frames. The gap limit is 10; the player chases the fighter in slot 1.
TEST_F(ChaseOutcome, TheGapTheSpentPursuersAndThePlayersDefeatDecideInTurn) {
    struct Case {
        const char* what;
        int32_t mode;  // 1 pursuit, 2 escape
        uint32_t flags;
        float gap;
        bool enemyLeft;
        int32_t enemyVitality, playerVitality;
        int32_t scene, timerCount;
        std::vector<int32_t> want;  // empty: the chase goes on
    };
    const uint32_t gapFails = kChaseOptionGapFails, spentEnds = kChaseFlagHeatDistance;
    const Case cases[] = {
        {"the runner got away", 1, gapFails, -12.0f, true, 500, 500, 0, 0, {294, 295}},
        {"the runner within the limit", 1, gapFails, 9.0f, true, 500, 500, 0, 0, {}},
        {"the runner right at the limit", 1, gapFails, -10.0f, true, 500, 500, 0, 0, {}},
        {"far, without the gap option", 1, 0, 12.0f, true, 500, 500, 0, 0, {}},
        {"far, in an escape", 2, gapFails, 12.0f, true, 500, 500, 0, 0, {}},
        {"far, in the no-loss scene", 1, gapFails, 12.0f, true, 500, 500, 15, 0, {}},
        {"no pursuer left in the fight", 2, 0, 1.0f, false, 500, 500, 0, 0, {293, 298}},
        {"the last pursuer spent", 2, spentEnds, 1.0f, true, 1, 500, 0, 0, {293, 298}},
        {"the last pursuer nearly spent", 2, spentEnds, 1.0f, true, 2, 500, 0, 0, {}},
        {"spent, in a pursuit", 1, spentEnds, 1.0f, true, 1, 500, 0, 0, {}},
        {"the player down", 2, 0, 1.0f, true, 500, 1, 0, 0, {294}},
        {"the player down where spent ends the escape", 2, spentEnds, 1.0f, true, 500, 1, 0, 0, {}},
        {"the player down in the no-loss scene", 2, 0, 1.0f, true, 500, 1, 15, 0, {}},
        {"the time trial past its time", 1, 0, 1.0f, true, 500, 500, 28, 35999, {294}},
        {"the time trial at its last frame", 1, 0, 1.0f, true, 500, 500, 28, 35998, {}},
        {"that time outside the time trial", 1, 0, 1.0f, true, 500, 500, 0, 35999, {}},
    };
    Player* player = Place<Player>(0, kRolePlayer);
    GapProbe* enemy = Place<GapProbe>(1, kRoleChaser);
    ASSERT_NE(player->status, nullptr);
    ASSERT_NE(enemy->status, nullptr);
    ASSERT_NE(chase->timer, nullptr);
    chase->gapLimit = 10.0f;
    for (const Case& c : cases) {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        chase->stateByte = kChaseStatePlaced | kChaseStateActive;
        chase->chaseKind = c.mode;
        chase->flags = c.flags;
        fm->battleEventIndex = c.scene;
        chase->timer->m_count = c.timerCount;
        player->chaseTarget = 1;
        player->pathDistance = c.gap;
        player->status->chaseStamina = uint16_t(c.playerVitality);
        enemy->status->chaseStamina = uint16_t(c.enemyVitality);
        fm->activeOpponentMask = c.enemyLeft ? SlotBit(1) : 0;
        Frame();
        for (int32_t s : {293, 294, 295, 298, 299})
            EXPECT_EQ(Named(s), std::find(c.want.begin(), c.want.end(), s) != c.want.end()) << c.what << " " << s;
        EXPECT_EQ((chase->stateByte & kChaseStateDecided) != 0, !c.want.empty()) << c.what;
        fm->managerFlags &= ~kManagerChase;
    }
    fm->battleEventIndex = 0;
}

// The frame end tests the outcome only while the manager's chase mode is on: from the runners' placing
// until the chase is decided; an end request before the runners are placed decides nothing.
TEST_F(ChaseOutcome, TheOutcomeIsTestedOnlyInChaseMode) {
    struct Case {
        uint8_t stateByte;
        bool decided;
    };
    const Case cases[] = {
        {kChaseStatePlaced | kChaseStateActive, true},
        {kChaseStateActive, false},  // runners not placed: no chase mode
    };
    for (const Case& c : cases) {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        chase->stateByte = c.stateByte;
        Set(926);
        Frame();
        EXPECT_EQ(Named(294), c.decided) << int(c.stateByte);
        EXPECT_EQ((chase->stateByte & kChaseStateDecided) != 0, c.decided) << int(c.stateByte);
        fm->managerFlags &= ~kManagerChase;
    }
}

TEST_F(ChaseOutcome, AKnockOutWinsAndTheSlotIsResetEveryFrame) {
    Place<Player>(0, kRolePlayer);
    Place<GapProbe>(1, kRoleChaser);
    chase->stateByte |= kChaseStateActive;
    chase->knockOutSlot = 1;
    Frame();
    EXPECT_TRUE(Named(293));
    EXPECT_TRUE(Named(299));
    EXPECT_EQ(chase->knockOutSlot, kChaseNoSlot);
}

TEST_F(ChaseOutcome, EndChaseBeforeBeginChaseOrTwiceDoesNothing) {
    Player* player = Place<Player>(0, kRolePlayer);
    player->pathDistance = 20.0f;
    chase->EndChase();
    EXPECT_FALSE(Named(1060));
    chase->BeginChase();
    player->pathDistance = 20.0f;  // the distance the run left
    chase->EndChase();
    EXPECT_TRUE(Named(1060));
    CScenarioState::SetNamedFlag(1060, 0);
    chase->EndChase();
    EXPECT_FALSE(Named(1060));
    // Once ended by the mission, the outcome test no longer runs.
    Set(303);
    Frame();
    EXPECT_FALSE(Named(294));
}

TEST_F(ChaseOutcome, TheEndGapClassCarriesIntoTheNextChase) {
    struct Case {
        float gap;
        int32_t slot;
        float next;
    };
    const Case cases[] = {{-10.5f, 1060, 12.0f}, {10.0f, 1061, 8.0f}, {5.0f, 1062, 5.0f}};
    for (const Case& c : cases) {
        Player* player = Place<Player>(0, kRolePlayer);
        GapProbe* runner = Place<GapProbe>(1, kRoleChaser);
        chase->BeginChase();
        player->pathDistance = c.gap;  // the distance the run left
        chase->EndChase();
        EXPECT_TRUE(Named(c.slot)) << c.gap;
        // The next chase does not clear the class, and a scene of kind 13 starts its pursuers from it.
        chase->DestroyNow();
        Set(293);
        Set(1238);
        chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
        EXPECT_TRUE(Named(c.slot)) << c.gap;
        EXPECT_FALSE(Named(293)) << c.gap;  // the outcome and request flags start clear
        EXPECT_FALSE(Named(1238)) << c.gap;
        fm->battleEventIndex = 13;
        chase->BeginChase();
        ASSERT_EQ(runner->gaps.size(), 1u);
        EXPECT_EQ(runner->gaps[0], c.next);
        fm->battleEventIndex = 0;
        chase->EndChase();
        fm->RequestRemoval(0);
        fm->RequestRemoval(1);
        fm->RemoveFighters();
    }
}

// Ending the chase puts the stage back on its first boundary set and tells the streaming so; a stage
// without an area file is left as it is.
TEST_F(ChaseOutcome, TheChaseEndReturnsTheStageToItsFirstAreaSet) {
    using zelk_test::AreaRecordSpec;
    using zelk_test::AreaSetSpec;
    const std::string image = zelk_test::StageAreaFile(
        {AreaSetSpec{{AreaRecordSpec::Box(1, 0, 10, 0, 10)}}, AreaSetSpec{{AreaRecordSpec::Box(2, 0, 10, 0, 10)}}});
    CFileStageArea areas(nullptr, 2, 0, 0);
    ASSERT_TRUE(areas.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    ASSERT_TRUE(areas.SelectSet(1, nullptr));
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->streaming.areaSetChanged = 0;
    stage->streaming.areaFile = &areas;
    chase->DestroyNow();
    chase = nullptr;
    EXPECT_EQ(areas.CurrentSet(), 0u);
    EXPECT_EQ(stage->streaming.areaSetChanged, 1);
    // Without an area file the stage goes back to no area (the empty area name), and no set changes.
    stage->streaming.areaFile = nullptr;
    stage->streaming.areaSetChanged = 0;
    std::strcpy(stage->m_currentAreaName, "tester_area");
    chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    chase->DestroyNow();
    chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    EXPECT_EQ(stage->streaming.areaSetChanged, 0);
    EXPECT_STREQ(stage->GetCurrentAreaName(), "");
    stage->DestroyNow();
}

TEST_F(ChaseOutcome, TheChaserTypeFileFollowsTheDifficulty) {
    struct Case {
        int32_t difficulty;
        const char* want;
    };
    const Case cases[] = {{0, "chaser_type_easy.bin"}, {1, "chaser_type_normal.bin"}, {3, "chaser_type_superhard.bin"},
                          {5, "chaser_type_normal.bin"}, {-1, "chaser_type_normal.bin"}};
    for (const Case& c : cases) EXPECT_STREQ(ChaserTypeFileName(c.difficulty), c.want) << c.difficulty;
}

TEST_F(ChaseOutcome, SceneFlagsByTheSceneKind) {
    struct Case {
        int32_t kind;
        int32_t slot;
        bool want;
        bool wantOrMode;
    };
    const Case cases[] = {{9, 928, true, true}, {9, 930, false, false}, {6, 932, true, true},
                          {12, 0, false, true}, {15, 0, false, true}, {3, 928, false, false}};
    for (const Case& c : cases) {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        fm->battleEventIndex = c.kind;
        if (c.slot != 0) Set(c.slot);
        EXPECT_EQ(TestChaseSceneFlags(), c.want) << c.kind << " " << c.slot;
        EXPECT_EQ(TestChaseSceneFlagsOrMode(), c.wantOrMode) << c.kind << " " << c.slot;
    }
    fm->battleEventIndex = 0;
}

TEST_F(ChaseOutcome, TheRunStartsTwoFramesAfterStartRun) {
    Player* player = Place<Player>(0, kRolePlayer);
    chase->BeginChase();
    chase->PlaceChasers();
    EXPECT_EQ(player->IsInChaseIntro(), 1);
    chase->StartRun();
    chase->Update();
    EXPECT_EQ(chase->stateByte & kChaseStateRun, 0);
    chase->Update();
    EXPECT_NE(chase->stateByte & kChaseStateRun, 0);
    EXPECT_EQ(player->IsInChaseIntro(), 0);
    ASSERT_NE(chase->timer, nullptr);
    EXPECT_EQ(chase->timer->m_limit, kTimerChaseLimit);
}

// The fighters ask the running chase whether their own inputs are held and whether the runner's heat
// actions are allowed; both follow the action's state bits alone, not a heat action in progress.
TEST_F(ChaseOutcome, TheChaseStateHoldsInputsAndForbidsHeatActions) {
    struct Case {
        const char* what;
        uint8_t state;
        bool heat;
        bool blocked, forbidden;
    };
    const Case cases[] = {
        {"placed, not yet running", kChaseStateActive | kChaseStatePlaced, false, false, true},
        {"running", kChaseStateActive | kChaseStatePlaced | kChaseStateRun, false, false, false},
        {"running, held from outside", kChaseStatePlaced | kChaseStateRun | kChaseStateHold, false, true, true},
        {"running during a heat action", kChaseStatePlaced | kChaseStateRun, true, false, false},
        {"held during a heat action", kChaseStatePlaced | kChaseStateRun | kChaseStateHold, true, true, true},
        {"outcome decided", kChaseStatePlaced | kChaseStateRun | kChaseStateDecided, false, false, true},
    };
    auto* hact = new CActionHActManager(112, 0, 0, kActionNoParent);
    for (const Case& c : cases) {
        chase->stateByte = c.state;
        hact->m_state = c.heat ? eHActPlay : eHActNotStarted;
        EXPECT_EQ(IsChaseInputBlocked(), c.blocked) << c.what;
        EXPECT_EQ(IsChaseHeatActionForbidden(), c.forbidden) << c.what;
    }
    hact->m_state = eHActNotStarted;
    // The hold flag comes from the chase's own setter.
    chase->stateByte = kChaseStateRun;
    chase->SetHoldFlag(1);
    EXPECT_TRUE(IsChaseInputBlocked());
    chase->SetHoldFlag(0);
    EXPECT_FALSE(IsChaseInputBlocked());
}

// The guide of a runner leads over the chase graph from the player's node to the project's goal node and
// grows closer with the way left; a pursuer's leads to where its runner goes next and follows the gap. The
// first frame's update finds no route to keep, so the route is rebuilt once the guide has faded out.
TEST_F(ChaseOutcome, TheGuideRouteLeadsARunnerToTheGoalAndAPursuerAfterItsRunner) {
    ChaserControlFactoryStandIn = chase_test::MakeRecordingControl;
    BuildPath(4);
    Player* p = Place<Player>(0, kRolePlayer, 0, 0);
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 10, 5);
    c->EnterChaseMode(kPathId, false);
    for (bool pursuer : {false, true}) {
        p->LeaveChaseMode();
        p->EnterChaseMode(kPathId, pursuer);
        p->SetChaseTarget(2);
        ASSERT_EQ(p->GetPathNodeId(), NodeId(0));
        chase->chaseKind = pursuer ? 1 : 2;  // pursuit or escape
        chase->goalNodeId = NodeId(3);
        chase->routeState = 0;
        chase->settleCounter = 0;
        chase->guide.SetRoute(nullptr);  // no route yet
        if (pursuer) {
            static_cast<chase_test::RecordingControl*>(c->control)->next = nodes[2].get();
            p->pathDistance = 20.0f;
        }
        chase->Update();
        EXPECT_EQ(chase->routeState, 1) << pursuer;
        chase->Update();
        EXPECT_EQ(chase->routeState, 0) << pursuer;
        const uint32_t want = pursuer ? 3u : 4u;
        ASSERT_EQ(chase->guide.GetRouteCount(), want) << pursuer;
        for (uint32_t i = 0; i < want; ++i) EXPECT_EQ(chase->guide.GetRouteEntry(i).node, nodes[i].get()) << i;
        EXPECT_FLOAT_EQ(chase->guide.goal[2], pursuer ? 10.0f : 30.0f);
        const float closeness = pursuer ? chase->gapSprings[0].current / 50.0f * 1.1f : 30.0f / 50.0f * 1.1f;
        EXPECT_NEAR(chase->guide.closeness, closeness, 1e-5f) << pursuer;
    }
    // Without a goal node a runner's guide has no target and fades.
    p->LeaveChaseMode();
    p->EnterChaseMode(kPathId, false);
    p->SetChaseTarget(2);
    chase->goalNodeId = 0;
    chase->routeState = 0;
    chase->Update();
    EXPECT_EQ(chase->routeState, 1);
    EXPECT_EQ(chase->guide.intensityTarget, 0.0f);
}

// A weapon of parameter kind 1 in the player's hand lights the weapon hint while the placed chase is open.
TEST_F(ChaseOutcome, TheWeaponHintShowsForAWeaponOfKindOneDuringTheOpenChase) {
    Player* p = Place<Player>(0, kRolePlayer);
    WeaponParamRecord kindOne{1, 0}, kindTwo{2, 0};
    struct Case {
        const char* what;
        const WeaponParamRecord* held;
        uint8_t state;
        bool want;
    };
    const Case cases[] = {
        {"kind 1 while placed", &kindOne, kChaseStateActive | kChaseStatePlaced, true},
        {"another kind", &kindTwo, kChaseStateActive | kChaseStatePlaced, false},
        {"empty hands", nullptr, kChaseStateActive | kChaseStatePlaced, false},
        {"before the chasers are placed", &kindOne, kChaseStateActive, false},
        {"outcome decided", &kindOne, kChaseStatePlaced | kChaseStateDecided, false},
    };
    for (const Case& c : cases) {
        p->m_arms.m_held[1] = c.held;
        chase->stateByte = c.state;
        chase->Update();
        EXPECT_EQ((chase->hudShownElements & 128u) != 0, c.want) << c.what;
    }
    p->m_arms.m_held[1] = nullptr;
}

// Placing the chasers stops whatever a fighter's motion module had queued.
TEST_F(ChaseOutcome, PlacingTheChasersClearsTheQueuedMotionCommands) {
    Player* p = Place<Player>(0, kRolePlayer);
    auto* module = new MotionModule();
    uint8_t key[32];
    AttachEntityModule(p, key, kMotionModuleName, module);
    p->RequestScriptedMotion(10, 778);
    ASSERT_EQ(module->QueueCount(), 1u);
    chase->PlaceChasers();
    EXPECT_EQ(module->QueueCount(), 0u);
    RemoveEntityModule(p, kMotionModuleName);
}

// A new chase takes the heading control from the current camera: the chase turns the camera itself.
TEST_F(ChaseOutcome, ANewChaseSwitchesTheCurrentCamerasHeadingControlOff) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* free = new CCameraFree();
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(free)));
    ASSERT_EQ(cameras->GetCurrentCamera(), free);
    free->SetHeadingControl(1);
    new CActionChase(kChaseActionId, 22, 2, kActionNoParent);  // the action tree owns it
    EXPECT_EQ(free->m_headingControl, 0);
}

// The free camera's chase flag: on the district stage every frame; elsewhere only on the frame after a
// message-script command cleared the request flag. The chase's end puts the camera's distances back.
TEST_F(ChaseOutcome, TheFreeCameraCarriesTheChaseFlagAndGetsItsDistancesBackAtTheEnd) {
    chase->DestroyNow();
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* free = new CCameraFree();
    cameras->AddCamera(free);
    free->m_orbitDistance = 4.5f;
    free->m_targetDistance = 5.0f;
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = 3;
    chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 0) << "another stage, no request";
    chase->talkMode = 0;  // a message-script command asks for one frame
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 1);
    EXPECT_EQ(chase->talkMode, 1);
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 0);
    stage->m_stageId = 0;
    for (int i = 0; i < 2; ++i) {
        chase->Update();
        EXPECT_EQ(free->m_chaseFlag, 1) << "the district stage: every frame";
    }
    free->m_orbitDistance = 1.0f;
    free->m_targetDistance = 1.5f;
    chase->DestroyNow();
    chase = nullptr;
    EXPECT_FLOAT_EQ(free->m_orbitDistance, 4.5f);
    EXPECT_FLOAT_EQ(free->m_targetDistance, 5.0f);
    EXPECT_EQ(free->m_chaseFlag, 0);
    stage->DestroyNow();
    chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
}

// A row that names an intro camera gets a rolling camera when the chasers are placed, and it rolls on with
// every frame of the chase until the run starts and removes it.
TEST_F(ChaseOutcome, TheIntroCameraRollsFromThePlacementOn) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(new CCameraFree())));
    chase->introCameraName = "simple";  // as the row names it
    chase->introYaw = 90;
    chase->PlaceChasers();
    CCameraRolling* rolling = chase->introCamera;
    ASSERT_NE(rolling, nullptr);
    EXPECT_GE(chase->introCameraId, 0);
    for (int i = 0; i < 30; ++i) chase->Update();
    EXPECT_FLOAT_EQ(rolling->m_elapsed, 30.0f);
    chase->StartRun();
    EXPECT_EQ(chase->introCameraId, -1);
    EXPECT_EQ(chase->introCamera, nullptr);
}

// The player starts where the mission kept its position and heading; a chaser stays where it is without a
// record of its own.
TEST_F(ChaseOutcome, PlacingTheChasersPutsThePlayerAtTheKeptPositionAndHeading) {
    float savedPosition[4];
    CMissionStack::GetSavedPosition(savedPosition);
    const uint16_t savedHeading = CMissionStack::GetSavedHeading();
    const float kept[4] = {12.0f, 1.0f, -7.5f, 1.0f};
    CMissionStack::SetSavedPosition(kept);
    CMissionStack::SetSavedHeading(0x4000);
    Player* p = Place<Player>(0, kRolePlayer, 3.0f, 4.0f);
    GapProbe* other = Place<GapProbe>(1, kRoleChaser, 8.0f, 9.0f);
    chase->PlaceChasers();
    EntityVec4 at;
    p->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 12.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, -7.5f);
    EXPECT_EQ(p->GetAngle() & 0xFFFF, 0x4000);
    EXPECT_FLOAT_EQ(p->savedPosition.x, 12.0f) << "each fighter remembers where it was placed";
    EXPECT_EQ(p->savedHeading, 0x4000);
    other->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 8.0f);
    EXPECT_FLOAT_EQ(other->savedPosition.z, 9.0f);
    CMissionStack::SetSavedPosition(savedPosition);
    CMissionStack::SetSavedHeading(savedHeading);
}

}  // namespace

namespace {

class ChaseMissionSteps : public chase_test::ChaseWorldTest {};

TEST_F(ChaseMissionSteps, LoadThenBeginThenStartTheRun248FramesLater) {
    Place<Player>(0, kRolePlayer);
    CChaseMissionSequence sequence;
    int frames = 0;
    while (!sequence.StepLoad(chase) && frames < 20) ++frames;
    ASSERT_LT(frames, 20);
    EXPECT_GE(frames, 4);  // pack, files, the build delay, built, ready
    EXPECT_NE(chase->stateByte & kChaseStateLoading, 0);
    EXPECT_NE(chase->stateByte & kChaseStateProject, 0);
    EXPECT_TRUE(chase->GetProjectManager()->IsBuilt());
    sequence.Begin(chase);
    EXPECT_NE(chase->stateByte & kChaseStateActive, 0);
    EXPECT_NE(chase->stateByte & kChaseStatePlaced, 0);
    for (int i = 0; i < kChaseRunDelayFrames - 1; ++i) sequence.StepRun(chase);
    EXPECT_EQ(chase->introCountdown, 0);
    sequence.StepRun(chase);
    EXPECT_EQ(chase->introCountdown, 2);
    sequence.Stop(chase);
    EXPECT_EQ(chase->stateByte & kChaseStateActive, 0);
}

// The load of a project with a walker section gated by a script: the sections are linked and placed (the
// script compiled) once their files are in, the walker graph is built after the build delay, and the walkers
// come only once everything is built.
TEST_F(ChaseMissionSteps, TheLoadLinksAndPlacesThenBuildsThenSpawnsTheWalkers) {
    Place<Player>(0, kRolePlayer);
    auto* groups = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 6, kActionNoParent);
    new CActWandererPathNodeManager(kPathNodeManagerActionId, 11, 6, kActionNoParent);
    new CActWandererPathEdgeManager(kPathEdgeManagerActionId, 11, 6, kActionNoParent);
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    // The pedestrian street: two nodes 5 apart along +x.
    auto street = std::make_unique<PathGroup>();
    groups->AddGroup(street.get(), 0);
    auto a = std::make_unique<PathNode>(EntityVec4{0, 0, 0, 0}, 0.5f);
    auto b = std::make_unique<PathNode>(EntityVec4{5, 0, 0, 0}, 0.5f);
    a->SetIdFromValue(0x08100000u);
    b->SetIdFromValue(0x08100001u);
    street->AddNode(a.get());
    street->AddNode(b.get());
    auto edge = std::make_unique<PathEdge>(a.get(), b.get(), 0.5f, 0.5f);
    edge->SetIdFromValue(0x09100001u);
    street->AddEdge(edge.get());

    zelk_test::ChaseSectionWriter walkerFile, scriptFile;
    walkerFile.Link("t_script.bin").WalkerSetting(1, {1, 0, 0, 0}, 3, 0).Area(2, {2, 0, 0, 0}, {4, 2, 2, 0});
    for (uint32_t i = 0; i < 2; ++i) walkerFile.Walker(10 + i, {}, "c_em_walker");
    scriptFile.Number(1);
    std::vector<uint8_t> images[2] = {walkerFile.Build(false), scriptFile.Build(false)};
    auto* walkers = new CFileChaseProjectWalker("t_walker.bin");
    auto* script = new CFileChaseProjectScript("t_script.bin");
    CFileChaseProject* sections[2] = {walkers, script};
    CChaseProjectManager* project = chase->GetProjectManager();
    ASSERT_NE(project, nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PrepareChaseSectionImage(images[i].data(), images[i].size()));
        sections[i]->header = images[i].data();
        sections[i]->linkName = reinterpret_cast<const char*>(images[i].data() + kChaseLinkNameAt);
        sections[i]->loaded = true;
        sections[i]->result = 1;
        ASSERT_TRUE(project->AddSection(sections[i]));
    }
    auto spawned = [&] {
        const auto* record = reinterpret_cast<const WalkerRecord*>(walkers->GetRecord(3));
        return record != nullptr && record->head.word3 != 0;
    };
    const int32_t bystanders = wanderers->InstanceCount();
    CChaseMissionSequence sequence;
    int linkedAt = -1, placedAt = -1, builtAt = -1, spawnedAt = -1, frames = 0;
    for (; frames < 40; ++frames) {
        const bool loaded = sequence.StepLoad(chase);
        if (linkedAt < 0 && walkers->linked == script) linkedAt = frames;
        if (placedAt < 0 && script->GetCompiledCount() > 0) placedAt = frames;
        if (builtAt < 0 && walkers->GetWalkerGroup() != nullptr) builtAt = frames;
        if (spawnedAt < 0 && spawned()) spawnedAt = frames;
        // Nothing spawns before the graph it walks on is built.
        EXPECT_FALSE(spawnedAt >= 0 && builtAt < 0) << frames;
        if (loaded) break;
    }
    ASSERT_LT(frames, 40);
    EXPECT_GE(linkedAt, 0);
    EXPECT_EQ(placedAt, linkedAt);
    EXPECT_EQ(builtAt - placedAt, kChaseBuildDelayFrames + 1);
    EXPECT_GT(spawnedAt, builtAt);
    EXPECT_EQ(wanderers->InstanceCount(), bystanders + 2);
    project->ReleaseAll();
    EXPECT_EQ(wanderers->InstanceCount(), bystanders);
    for (CFileChaseProject* section : sections) section->header = nullptr;
    groups->RemoveGroup(street.get());
}

}  // namespace

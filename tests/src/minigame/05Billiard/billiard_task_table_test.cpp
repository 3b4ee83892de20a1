/*
 * Exercises the billiard table task with GoogleTest, from single physics calls up to whole turns.
 * The fixture wires a table to a model, a task list and a random source, and tests then write ball
 * state, turn parameters or pair order straight into it. Physics tests call RunSubsteps or
 * StepSimulation themselves, while turn tests call Start or StartShot and then pump Update until
 * the task is idle. A full shot takes two such runs: the aim and stroke fill in Shot, and
 * StartShot then simulates it. Sound, vibration and scenario state are global, so the code resets
 * them around the checks that use them.
 */
#include "src/minigame/05Billiard/billiard_task_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_table_sounds.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/util/pad_vibration.h"

namespace {

using namespace mng_billiard;

constexpr float kTableTestPi = 3.14159265358979f;

// A table task on a real table model, with the scene tasks it looks up (camera, live view, rule book) in
// its own task list.
class BilliardTableTest : public ::testing::Test {
protected:
    void SetUp() override { Build(0); }
    // Makes a fresh set of objects and may be called again within a test to change the table kind
    // or drop old state. Pointers and ball references taken before a second call must not be used
    // after it. Values copied out, such as a BVec4, stay valid.
    void Build(int32_t kind) {
        model = std::make_unique<CBilliardModel>(kind);
        tasks = std::make_unique<CBilliardTaskList>();
        cameraView = std::make_unique<CBilliardCamera>();
        camera = new CBilliardTaskCamera(cameraView.get());
        live = new CBilliardTaskLive;
        rule = new CBilliardTaskRule;
        // The fixture hands these three tasks to the list and never deletes them itself. The raw
        // pointers remain so that tests can read or force the tasks' state.
        tasks->Add(camera);
        tasks->Add(live);
        tasks->Add(rule);
        table = std::make_unique<CBilliardTaskTable>();
        table->Attach(model.get(), tasks.get(), &random);
        // The sound log is global, so it is emptied here to let strike and break counts start from
        // zero.
        g_billiardTableSounds = BilliardTableSoundLog{};
    }
    CBilliardBall& Ball(uint32_t i) { return table->GetBall(i); }
    // Lays one ball at rest and leaves the others alone, so layouts add up within a test. Reset
    // comes first because the flags are set afterwards. The cue argument sets only the ball's
    // flag; CueIndex, which picks the shooter's ball, has to be set separately.
    void PutOnTable(uint32_t i, float x, float z, bool cue = false) {
        CBilliardBall& b = Ball(i);
        b.Reset();
        b.Number = uint8_t(i);
        b.position = {x, kRestingY, z, 0.0f};
        b.StartPosition = b.RestPosition = b.position;
        b.Set(CBilliardBall::kInPlay);
        if (cue) b.Set(CBilliardBall::kCueBall);
    }
    // Plays frames of the per-frame handler until the task is idle; the number of frames played.
    int32_t PlayUntilIdle(int32_t limit) {
        int32_t frames = 0;
        while (!table->IsIdle() && frames < limit) {
            table->Update();
            ++frames;
        }
        return frames;
    }

    // Members are destroyed in reverse order, so the table goes first, while the model, task list
    // and random source it was attached to still exist. Keep the table last.
    CMtRandom random;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardTaskList> tasks;
    std::unique_ptr<CBilliardCamera> cameraView;
    CBilliardTaskCamera* camera = nullptr;
    CBilliardTaskLive* live = nullptr;
    CBilliardTaskRule* rule = nullptr;
    std::unique_ptr<CBilliardTaskTable> table;
};

TEST_F(BilliardTableTest, ABallLyingOnTheBedStaysAtRestingHeightAndSettles) {
    PutOnTable(0, 0.2f, 0.1f, true);
    for (int32_t k = 0; k < 240; ++k) table->RunSubsteps();
    EXPECT_NEAR(Ball(0).position.y, 0.769f, 1e-4f);
    EXPECT_NEAR(Ball(0).position.x, 0.2f, 1e-6f);
    EXPECT_TRUE(Ball(0).IsSettled());
    EXPECT_TRUE(table->StepSimulation(4)) << "nothing moves: the shot is settled";
}

// The centres lie 0.05 apart and touching balls are 0.058 apart, so the overlap is 0.008. The
// whole 0.008 goes to the ball that comes first in PairOrder, and the other keeps its exact
// position, hence the plain equality check.
TEST_F(BilliardTableTest, TouchingBallsAreSeparatedByMovingTheFirstOfThePairOrder) {
    struct Case {
        uint8_t first;
        uint32_t moved, stays;
    };
    for (const Case& c : {Case{3, 3, 5}, Case{5, 5, 3}}) {
        PutOnTable(3, 0.0f, 0.0f);
        PutOnTable(5, 0.05f, 0.0f);
        for (uint8_t i = 0; i < 16; ++i) table->PairOrder[i] = i;
        // Swapping two entries keeps PairOrder a permutation. With first = 5 it becomes 5, 1, 2,
        // 3, 4, 0 and so on, which puts ball 5 ahead of ball 3.
        table->PairOrder[0] = c.first;
        table->PairOrder[c.first] = 0;
        const float stayX = Ball(c.stays).position.x, movedX = Ball(c.moved).position.x;
        table->RunSubsteps();
        EXPECT_EQ(Ball(c.stays).position.x, stayX);
        EXPECT_NEAR(std::fabs(Ball(c.moved).position.x - movedX), 0.008f, 1e-5f);
        EXPECT_NEAR(Length3(Ball(3).position - Ball(5).position), 0.058f, 1e-5f);
        EXPECT_EQ(Ball(3).ContactCounts[5], 1);
    }
}

TEST_F(BilliardTableTest, TheFirstContactOfTheShootersBallIsRecordedOnce) {
    table->BeginTurnReset();
    PutOnTable(0, 0.0f, 0.0f, true);
    PutOnTable(4, 0.05f, 0.0f);
    PutOnTable(7, -0.5f, 0.3f);
    table->RunSubsteps();
    EXPECT_EQ(table->GetFirstContactBall(), 4);
    EXPECT_TRUE(table->HadBallContact());
    // Puts the shooter's ball 0.05 from ball 7, again an overlap. FirstBallHit and the shot's
    // first contact keep ball 4, while LastBallHit moves on to 7.
    Ball(0).position = {-0.5f, kRestingY, 0.25f, 0.0f};
    table->RunSubsteps();
    EXPECT_EQ(Ball(0).ContactCounts[7], 1);
    EXPECT_EQ(table->GetFirstContactBall(), 4) << "a later contact changes nothing";
    EXPECT_EQ(Ball(0).FirstBallHit, 4);
    EXPECT_EQ(Ball(0).LastBallHit, 7);
}

// FirstPocketedBall uses 0 both for no ball yet and for the cue ball's number, so a scratch cannot
// be read from it. IsPocketed(0) tells the two apart.
TEST_F(BilliardTableTest, AScratchLeavesTheFirstPocketedBallAtZero) {
    table->BeginTurnReset();
    const BVec4 catch2 = GetPocketCenter(2) - BVec4{0.0f, 0.116f, 0.0f};
    PutOnTable(0, catch2.x, catch2.z, true);
    // PutOnTable forces the resting height, so the lowered catch point has to be written after it.
    // The same order is needed for ball 6 below.
    Ball(0).position = catch2;
    table->RunSubsteps();
    EXPECT_TRUE(table->IsPocketed(0));
    EXPECT_EQ(Ball(0).PocketNumber, 2);
    EXPECT_EQ(Ball(0).EventFlags & CBilliardBall::kEventDropSound, CBilliardBall::kEventDropSound);
    EXPECT_EQ(table->Live.shot.FirstPocketedBall, 0) << "the shooter's ball is not recorded";
    const BVec4 catch0 = GetPocketCenter(0) - BVec4{0.0f, 0.116f, 0.0f};
    PutOnTable(6, catch0.x, catch0.z);
    Ball(6).position = catch0;
    table->RunSubsteps();
    EXPECT_EQ(table->Live.shot.FirstPocketedBall, 6);
    EXPECT_EQ(Ball(6).PocketNumber, 0);
    // Both balls are down, but the object-ball count leaves out ball 0, which gives 2 against 1.
    EXPECT_EQ(table->CountPocketedBalls(), 2u);
    EXPECT_EQ(table->CountPocketedObjectBalls(), 1u);
    EXPECT_FALSE(table->IsBallOffTable(6)) << "a pocketed ball is never off the table";
    // Being pocketed does not by itself end being in play. The balls keep both flags until this
    // call clears the in-play one.
    table->TakePocketedOutOfPlay();
    EXPECT_FALSE(table->IsInPlay(6));
}

TEST_F(BilliardTableTest, ABallRollingOnTheFloorIsReleasedAfterThreeHundredCalls) {
    PutOnTable(3, 2.5f, 0.0f);
    // Puts the centre one ball radius, 0.029, above height zero, so the ball starts in contact
    // with the floor.
    Ball(3).position.y = 0.029f;
    // Fast enough that the floor's friction and speed loss (24 contacts a call) leave it rolling.
    Ball(3).Velocity = {0.0f, 0.0f, 5.0f};
    for (int32_t call = 1; call <= 300; ++call) ASSERT_FALSE(table->StepSimulation(4)) << call;
    EXPECT_EQ(Ball(3).FramesOffTable, 300);
    // The speed is checked before the last call to show that the following true result comes from
    // the count of 300 frames and not from the ball having stopped.
    EXPECT_GT(Length3(Ball(3).Velocity), 0.00011362211f) << "still rolling";
    EXPECT_TRUE(table->StepSimulation(4)) << "the 301st call no longer waits for it";
    EXPECT_TRUE(table->IsAnyBallOffTable());
    table->TakeFallenOutOfPlay();
    EXPECT_FALSE(table->IsInPlay(3));
}

TEST_F(BilliardTableTest, ACannonOfTheSecondPlayersBallSetsTheCaromBit) {
    Build(1);
    table->SetUpFourBall();
    // Makes ball 1 the shooter's ball, so contacts are recorded for it and ball 0 is just the
    // other player's ball.
    table->CueIndex = 1;
    table->BeginTurnReset();
    for (uint8_t i = 0; i < 16; ++i) table->PairOrder[i] = i;
    Ball(1).position = {0.0f, kRestingY, 0.0f, 0.0f};
    Ball(2).position = {0.05f, kRestingY, 0.0f, 0.0f};
    Ball(3).position = {-0.6f, kRestingY, 0.3f, 0.0f};
    table->RunSubsteps();
    EXPECT_EQ(table->GetFirstContactBall(), 2);
    EXPECT_FALSE(Ball(2).Has(CBilliardBall::kCaromDone)) << "one ball hit so far";
    // Moves the shooter's ball from ball 2 to 0.05 from ball 3. The carom bit goes on the second
    // ball hit, not on the first one or on the shooter's own ball.
    Ball(1).position = {-0.6f, kRestingY, 0.25f, 0.0f};
    table->RunSubsteps();
    EXPECT_TRUE(Ball(3).Has(CBilliardBall::kCaromDone)) << "the shooter's ball touched two balls cleanly";
    EXPECT_FALSE(Ball(0).Has(CBilliardBall::kCaromDone));
}

TEST_F(BilliardTableTest, ALagTurnStrokesAlongPlusXWithoutAiming) {
    table->SetUpLag();
    // The turn parameters carry only the address of the plan, so the plan stays in scope while
    // frames are played.
    const BilliardPlannedShot plan{0.0f, 0.5f, 0.0f, 0.0f, 0.0f, {255, 255}};
    TableTurnParams turn;
    turn.Mode = 0;
    turn.PlannedShot = &plan;
    table->Start(turn);
    // AimYaw points from the ball back towards the player, half a turn from the direction of
    // travel. A shot along +x, with Shot.yaw 0, therefore has AimYaw pi.
    EXPECT_FLOAT_EQ(table->AimYaw, kTableTestPi);
    EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::StrokeHandler)) << "no aiming in a lag";
    EXPECT_TRUE(table->IsInStrokePhase());
    ASSERT_LT(PlayUntilIdle(200), 200) << "a planned stroke strikes within its second";
    // Comparing cosine and sine accepts 0 and a full turn alike, which a direct comparison of the
    // angle would not.
    EXPECT_NEAR(std::cos(table->Shot.yaw), 1.0f, 1e-6f);
    EXPECT_NEAR(std::sin(table->Shot.yaw), 0.0f, 1e-5f);
    EXPECT_EQ(table->Shot.kind, 0);
}

TEST_F(BilliardTableTest, TheRuleBookDuringTheStrokeReturnsToTheStroke) {
    table->RackNineBall();
    const BilliardPlannedShot plan{0.0f, 0.5f, 0.0f, 0.0f, 0.0f, {255, 255}};
    TableTurnParams turn;
    turn.Mode = 2;
    turn.TargetBall = 1;
    turn.PlannedShot = &plan;
    turn.PlayerIndex = 1;
    table->Start(turn);
    EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::AimHandler));
    EXPECT_TRUE(table->IsBlocking());
    // The aim turns to the plan, confirms, and the stroke set-up runs at once.
    for (int32_t k = 0; k < 800 && !table->IsInState(&CBilliardTaskTable::StrokeHandler); ++k) table->Update();
    ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::StrokeHandler));
    // The detour takes effect over the next frames. The first Update starts the rule book with the
    // turn's player while the table still reports the stroke phase, and the second puts the table
    // into its waiting state.
    table->RuleBookDetour();
    EXPECT_TRUE(table->IsInStrokePhase());
    table->Update();
    EXPECT_EQ(rule->m_starts, 1);
    EXPECT_EQ(rule->m_player, 1);
    EXPECT_TRUE(table->IsInStrokePhase());
    table->Update();
    EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::RuleBookWait)) << "the table waits for the book";
    rule->SetStateNow(&CBilliardTaskRule::Close);  // the player closes the book (no viewer here)
    EXPECT_TRUE(rule->IsIdle());
    // Coming back also takes two frames once the book is idle, so a single Update would be too
    // early for the check on StrokeHandler.
    table->Update();
    table->Update();
    EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::StrokeHandler));
    EXPECT_FALSE(table->IsIdle());
}

TEST_F(BilliardTableTest, AnAimOnlyTurnFinishesWithoutAStroke) {
    table->RackNineBall();
    const BilliardPlannedShot plan{0.4f, 0.5f, 0.0f, 0.0f, 0.0f, {255, 255}};
    TableTurnParams turn;
    turn.Mode = 2;
    turn.TargetBall = 1;
    turn.PlannedShot = &plan;
    turn.AimOnly = 1;
    table->Start(turn);
    const float before = table->AimYaw;
    ASSERT_LT(PlayUntilIdle(800), 800);
    // A finished turn leaves no state bound, which goes together with the task being idle.
    EXPECT_EQ(table->GetBinding(kBindState), nullptr);
    // One aiming frame: the aim took its first degree towards the plan and the turn ended.
    EXPECT_NEAR(std::fabs(table->AimYaw - before), kTableTestPi / 180.0f, 1e-5f);
    EXPECT_LT(std::fabs(table->AimYaw - (0.4f + kTableTestPi)), std::fabs(before - (0.4f + kTableTestPi)));
    EXPECT_EQ(table->Shot.power, 0.0f) << "no stroke was made";
}

// The tip offset is scaled by 0.9 before it is put on the sphere. A full upward offset gives a
// height of 0.9 radii and leaves sqrt(1 - 0.81) = sqrt(0.19) radii sideways. At yaw 0 that part
// lies along +x, because yaw points from the ball towards the player.
TEST_F(BilliardTableTest, TipPointsLieOnTheBallAndOversizedOffsetsAreNormalised) {
    const BVec4 c{0.1f, kRestingY, 0.2f, 0.0f};
    const BVec4 top = CBilliardTaskTable::GetTipContactPoint(c, 0.0f, 0.0f, 1.0f, false);
    EXPECT_NEAR(top.x - c.x, 0.029f * std::sqrt(0.19f), 1e-6f);
    EXPECT_NEAR(top.y - c.y, 0.029f * 0.9f, 1e-6f);
    for (float x : {-1.0f, 0.3f, 1.0f})
        for (float y : {-1.0f, 0.0f, 0.6f})
            EXPECT_NEAR(Length3(CBilliardTaskTable::GetTipContactPoint(c, 1.0f, x, y, false) - c), 0.029f, 1e-6f);
    // The offset (1, 0.6) has length sqrt(1 + 0.36), which is more than 1, so it must give the
    // same point as the offset divided by that length.
    const float l = std::sqrt(1.36f);
    const BVec4 big = CBilliardTaskTable::GetTipContactPoint(c, 0.5f, 1.0f, 0.6f, true);
    const BVec4 unit = CBilliardTaskTable::GetTipContactPoint(c, 0.5f, 1.0f / l, 0.6f / l, true);
    EXPECT_NEAR(Length3(big - unit), 0.0f, 1e-6f);
    // With the last argument true the point stands off from the surface: 0.032625 is 1.125 times
    // the ball radius of 0.029.
    EXPECT_NEAR(Length3(big - c), 0.032625f, 1e-6f);
}

TEST_F(BilliardTableTest, ACueBlockedAtEveryElevationFindsNone) {
    PutOnTable(0, 0.5f, 0.0f, true);
    const float yaw = kTableTestPi;  // towards the player: the cue lies along -x, short of the far cushion
    // A centre hit at yaw pi puts the tip at x = 0.5 - 0.029 = 0.471. The cue is 1.5 long, so its
    // butt ends near x = -1.03.
    const BVec4 tip = CBilliardTaskTable::GetTipContactPoint(Ball(0).position, yaw, 0.0f, 0.0f, false);
    float e = -1.0f;
    BVec4 butt;
    ASSERT_TRUE(table->FindCueElevation(tip, yaw, &e, &butt));
    EXPECT_NEAR(e, 1.0f * kTableTestPi / 180.0f, 1e-6f) << "the lowest elevation when nothing is in the way";
    EXPECT_NEAR(Length3(butt - tip), 1.5f, 1e-5f);
    // Ball 5 sits on the cue's line, 0.091 from the tip. That is too close for any elevation to
    // lift the cue over it.
    PutOnTable(5, 0.38f, 0.0f);
    EXPECT_FALSE(table->FindCueElevation(tip, yaw, &e, &butt));
    // Near the rail the cue rises over the cushion (0.05 above the bed, 0.173 away from the tip).
    Ball(5).Clear(CBilliardBall::kInPlay);
    // The tip is at z = -0.469. Its height is 0.029 above the bed, so a bare line to the cushion
    // top rises 0.021 over 0.173, about 6.9 degrees. The bound of 8 degrees below is higher, so
    // clearing that line alone is not enough.
    Ball(0).position = {1.0f, kRestingY, -0.44f, 0.0f};
    const BVec4 railTip = CBilliardTaskTable::GetTipContactPoint(Ball(0).position, kTableTestPi / 2.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(table->FindCueElevation(railTip, kTableTestPi / 2.0f, &e, &butt));
    EXPECT_GT(e, 8.0f * kTableTestPi / 180.0f) << "raised over the cushion";
    // Frozen to the cushion with the cue across it: blocked at every elevation.
    Ball(0).position = {1.0f, kRestingY, -0.6130308f, 0.0f};
    EXPECT_FALSE(table->FindCueElevation(
        CBilliardTaskTable::GetTipContactPoint(Ball(0).position, kTableTestPi / 2.0f, 0.0f, 0.0f, false),
        kTableTestPi / 2.0f, &e, &butt));
}

TEST_F(BilliardTableTest, AFullPowerBreakLeavesAtTheTopSpeedAndJumps) {
    PutOnTable(0, -0.684f, 0.0f, true);
    // StrikeBall sets the speeds and shifts the ball at once, with no simulation step in between,
    // so the values can be checked directly. The last argument matches the turn's Mode: 0 for a
    // lag, 1 for a break and 2 for other shots.
    table->StrikeBall(0, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1);
    EXPECT_NEAR(Ball(0).Velocity.x, 0.1f, 1e-6f);
    EXPECT_NEAR(Ball(0).Velocity.z, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(Ball(0).Velocity.y, 0.0085f);
    EXPECT_NEAR(Ball(0).position.x, -0.684f + 0.01f, 1e-6f) << "pushed away from the strike point";
    EXPECT_EQ(g_billiardTableSounds.strike[0], 1u);
    // A lag gets no added jump; its vertical speed comes from the strike point alone.
    PutOnTable(1, 0.0f, 0.3f, true);
    table->StrikeBall(1, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_NEAR(Ball(1).Velocity.y, 0.0f, 1e-7f);
    EXPECT_EQ(g_billiardTableSounds.strike[2], 1u) << "a soft shot";
    // Side spin to the right of the shot line, draw from a low tip.
    PutOnTable(2, 0.5f, 0.0f, true);
    table->StrikeBall(2, 0.8f, 0.0f, 1.0f, -1.0f, 1.0f, -1.0f, 2);
    EXPECT_GT(Ball(2).English.z, 0.0f);
    EXPECT_EQ(Ball(2).SpinDecaySteps, 2240);
    EXPECT_LT(Ball(2).Spin.x, 0.0f) << "draw pulls back";
}

TEST_F(BilliardTableTest, AHumanStrikeShakesThePadByPower) {
    struct Case {
        float power;
        int32_t pattern;
    };
    for (const Case& c : {Case{0.7f, 6}, Case{0.5f, 3}, Case{0.2f, 0}}) {
        // Clears what the previous strike left in the slot, so the state read below belongs to
        // this power alone.
        Brix::reset_pad_vibration();
        PutOnTable(0, 0.0f, 0.0f, true);
        table->StrikeBall(0, c.power, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2);
        EXPECT_EQ(Brix::vibration_state.slots[0].state, c.pattern) << c.power;
    }
    Brix::reset_pad_vibration();
    table->TableFlags = 0x04;
    table->StrikeBall(0, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, Brix::kVibrationIdle) << "vibration switched off";
    Brix::reset_pad_vibration();
}

// In versus play without a connected second pad both players share the first pad: player 1's strike shakes it
// and never the absent one.
TEST_F(BilliardTableTest, AVersusStrikeWithoutASecondPadShakesTheFirstPad) {
    CScenarioState::SetNamedFlag(622, 1);
    {
        // The strike is given no reference to this scene; the scene just has to be alive while the
        // ball is struck. The inner block ends its life before the flag is put back.
        CBilliardScene scene(0);
        scene.m_matchSettings.versus = 1;
        scene.m_matchSettings.twoPads = 1;
        scene.m_matchSettings.isCpu[0] = scene.m_matchSettings.isCpu[1] = 0;
        ASSERT_FALSE(scene.m_pads[1]->IsConnected());
        Brix::reset_pad_vibration();
        PutOnTable(0, 0.0f, 0.0f, true);
        table->Turn.PlayerIndex = 1;
        table->StrikeBall(0, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2);
        EXPECT_EQ(Brix::vibration_state.slots[0].state, 6);
        EXPECT_EQ(Brix::vibration_state.slots[1].state, Brix::kVibrationIdle) << "the absent pad was asked to shake";
    }
    CScenarioState::SetNamedFlag(622, 0);
    Brix::reset_pad_vibration();
}

// The shot camera follows the balls the guide predicted; the aimed-at ball or balls 0-2 stand in for a
// missing prediction, and a plan names its own targets on the carom table.
TEST_F(BilliardTableTest, TheShotCameraFollowsTheGuidesPredictedBalls) {
    struct Case {
        int32_t kind;
        int32_t cueIndex;
        uint8_t first, second;
        bool planned;
        // Bit n stands for ball n, so 0x000B is balls 0, 1 and 3, and 0x000E is balls 1, 2 and 3.
        // A guide value of 255 means no prediction, while 0 is a real ball and may be predicted on
        // the carom table.
        uint32_t tracked;  // bit per ball
    };
    const Case kCases[] = {
        {0, 0, 3, 255, false, 0x0009},  // the cue ball and the guide's first ball, not the aimed-at ball 1
        {0, 0, 255, 255, false, 0x0003},  // no prediction: the aimed-at ball
        {1, 1, 3, 0, false, 0x000B},      // the shooter's ball and both predictions
        {1, 0, 3, 255, false, 0x0007},    // one prediction missing: balls 0, 1 and 2, whoever shoots
        {1, 1, 3, 0, true, 0x000E},       // the plan's targets 2 and 3 over the guide's
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(int32_t(&c - kCases));
        Build(c.kind);
        for (uint32_t i = 0; i < 4; ++i) PutOnTable(i, -0.4f + 0.2f * float(i), 0.0f, i == uint32_t(c.cueIndex));
        if (c.kind == 1) Ball(1).EventFlags |= CBilliardBall::kEventCameraTracked;  // left over: cleared first
        const BilliardPlannedShot plan{0.0f, 0.5f, 0.0f, 0.0f, 0.0f, {2, 3}};
        TableTurnParams turn;
        turn.Mode = 2;
        turn.TargetBall = 1;
        turn.PlannedShot = c.planned ? &plan : nullptr;
        table->CueIndex = c.cueIndex;
        // Turn is assigned directly instead of through Start, so no aiming runs and the guide
        // result written next is the one StartShot sees.
        table->Turn = turn;
        table->Guide.GuideResult.firstBall = c.first;
        table->Guide.GuideResult.secondBall = c.second;
        ShotRequest request;
        table->TableFlags = 0x02;  // only the set-up, no simulation frame
        table->StartShot(request);
        uint32_t tracked = 0;
        for (uint32_t i = 0; i < 16; ++i)
            if ((Ball(i).EventFlags & CBilliardBall::kEventCameraTracked) != 0) tracked |= 1u << i;
        EXPECT_EQ(tracked, c.tracked);
    }
}

TEST_F(BilliardTableTest, ABreakShotPlaysUntilTheTableSettles) {
    table->RackNineBall();
    const BilliardPlannedShot plan{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, {255, 255}};
    TableTurnParams turn;
    turn.Mode = 1;
    turn.PlannedShot = &plan;
    table->Start(turn);
    // This first idle point ends only the aim and stroke, with Shot filled in and the balls not
    // yet simulated. The request below passes that shot on to the simulation.
    ASSERT_LT(PlayUntilIdle(200), 200);
    ShotRequest request;
    request.BreakShot = 1;
    request.shots[0] = &table->Shot;
    table->StartShot(request);
    EXPECT_EQ(live->m_cameraDataCount, 1) << "the live view gets the default shot camera";
    // The angle is in radians and equals 10 degrees.
    EXPECT_FLOAT_EQ(live->m_cameraData.angles[1], 0.17453292f);
    EXPECT_FALSE(table->IsResting());
    const int32_t frames = PlayUntilIdle(20000);
    ASSERT_LT(frames, 20000) << "the shot ends";
    EXPECT_TRUE(table->IsResting());
    EXPECT_GT(frames, 60);
    EXPECT_EQ(table->GetFirstContactBall(), 1) << "the break hits the head ball";
    EXPECT_EQ(g_billiardTableSounds.breaks, 1u);
    EXPECT_TRUE(table->AreAllBallsSettled());
    for (uint32_t i = 0; i < 16; ++i) {
        const CBilliardBall& b = Ball(i);
        // The bed checks hold only for balls still lying on the table, so pocketed balls and those
        // that left it are skipped.
        if (!b.Has(CBilliardBall::kInPlay) || b.Has(CBilliardBall::kPocketed) || b.IsOffTable()) continue;
        EXPECT_NEAR(b.position.y, kRestingY, 1e-3f) << i;
        EXPECT_LE(std::fabs(b.position.x), 1.2930982f) << i;
        // The limit is the cushion line and not the furthest centre position, which is one radius
        // less, so the check leaves 0.029 of slack.
        EXPECT_LE(std::fabs(b.position.z), 0.6420308f) << i;
    }
    EXPECT_EQ(table->Live.shot.strokes[0].CueFlags & 0x02, 0) << "the cue model is put away";
}

// Two conditions end a shot: the balls have settled and the live view is idle. The balls are at
// rest from the start, so m_idle alone decides here.
TEST_F(BilliardTableTest, AShotEndsOnlyOnceTheLiveViewHasFinishedAndWithoutOneWhenSettled) {
    PutOnTable(0, 0.0f, 0.0f, true);
    ShotRequest request;  // no strokes: settled at once
    live->m_idle = 0;
    table->StartShot(request);
    EXPECT_FALSE(table->IsIdle()) << "the live view still plays";
    table->Update();
    EXPECT_FALSE(table->IsIdle());
    live->m_idle = 1;
    table->Update();
    EXPECT_TRUE(table->IsIdle());
    // A scene without a live view does not hold the shot for ever.
    tasks->Remove(live);
    live = nullptr;
    table->StartShot(request);
    EXPECT_TRUE(table->IsIdle());
}

TEST_F(BilliardTableTest, StartShotWithTheHoldFlagPlaysNothingInItsFrame) {
    PutOnTable(0, 0.0f, 0.0f, true);
    Ball(0).Velocity = {0.01f, 0.0f, 0.0f};
    table->TableFlags = 0x02;
    ShotRequest request;
    table->StartShot(request);
    EXPECT_EQ(table->GetSubstepGroupCount(), 0);
    EXPECT_EQ(Ball(0).position.x, 0.0f);
    // The flag is still set, yet this frame plays four substep groups. The hold covers only the
    // frame that StartShot would otherwise play itself.
    table->Update();
    EXPECT_EQ(table->GetSubstepGroupCount(), 4);
}

TEST_F(BilliardTableTest, TheEightBallRackHasTheEightInTheMiddleAndNoOverlaps) {
    // The rack is rebuilt on the same table with the random source running on, so the checks have
    // to hold for more than one draw. The position tolerance of 0.004 allows for small shifts.
    for (int32_t round = 0; round < 3; ++round) {
        table->RackEightBall();
        EXPECT_EQ(table->CountObjectBallsInPlay(), 15u);
        EXPECT_TRUE(Ball(0).Has(CBilliardBall::kCueBall));
        EXPECT_NEAR(Ball(0).position.x, -0.684f, 1e-6f);
        // Third row, middle: two rows of 0.06 * cos 30 behind the apex on the foot spot.
        EXPECT_NEAR(Ball(8).position.x, 0.655f + 2.0f * 0.06f * std::cos(kTableTestPi / 6.0f), 0.004f);
        EXPECT_NEAR(Ball(8).position.z, 0.0f, 0.004f);
        for (uint32_t i = 0; i < 16; ++i)
            for (uint32_t j = i + 1; j < 16; ++j)
                EXPECT_GE(Length3(Ball(i).position - Ball(j).position), 0.058f - 1e-5f) << i << " " << j;
        EXPECT_EQ(table->CountGroupInPlay(0), 7u);
        EXPECT_EQ(table->CountGroupInPlay(1), 7u);
        EXPECT_EQ(table->GetLowestObjectBall(), 1u);
    }
}

TEST_F(BilliardTableTest, SpottingOnAnOccupiedSpotSlidesTowardsTheHead) {
    table->TakeAllOutOfPlay();
    PutOnTable(1, kFootSpot.x, kFootSpot.z);
    table->SpotBall(9, kFootSpot);
    EXPECT_TRUE(table->IsInPlay(9));
    EXPECT_FALSE(table->IsPocketed(9));
    EXPECT_EQ(Ball(9).position.z, 0.0f);
    EXPECT_LE(Ball(9).position.x, kFootSpot.x - 0.058f + 1e-5f);
    // The slide goes in steps of 0.0018125, a sixteenth of the radius. The ball must stop at the
    // first free step, so it ends less than one step beyond the touching distance of 0.058.
    EXPECT_GT(Ball(9).position.x, kFootSpot.x - 0.058f - 0.0018125f);
    EXPECT_FALSE(table->OverlapsOtherBall(9));
}

TEST_F(BilliardTableTest, PlacementNearACornerPocketIsRefused) {
    table->TakeAllOutOfPlay();
    const BVec4 centre = GetPocketCenter(0);
    const BVec4 inwards = BilliardRefinedNormalise(BVec4{1.0f, 0.0f, 1.0f, 0.0f});
    // The two distances bracket the limit: 0.0931 from the pocket centre is refused and 0.0933 is
    // accepted.
    EXPECT_FALSE(table->IsPlacementFree(centre + inwards * 0.0931f));
    EXPECT_TRUE(table->IsPlacementFree(centre + inwards * 0.0933f));
    PutOnTable(4, 0.0f, 0.0f);
    EXPECT_FALSE(table->IsPlacementFree({0.05f, kRestingY, 0.0f, 0.0f}));
    EXPECT_FALSE(CBilliardTaskTable::IsClearOfPockets(GetPocketCenter(4)));
    Build(1);
    EXPECT_TRUE(table->IsPlacementFree(centre + inwards * 0.05f)) << "no pockets on the carom table";
}

TEST_F(BilliardTableTest, SavedStateAndQueriesFollowTheBalls) {
    table->RackNineBall();
    table->SaveState();
    Ball(3).position.x += 0.3f;
    table->Live.shot.FirstContactBall = 7;
    table->RestoreState();
    EXPECT_NE(table->GetFirstContactBall(), 7);
    EXPECT_TRUE(table->IsBallOnTable(9));
    BilliardTableSnapshot snap;
    table->SaveSnapshot(snap);
    EXPECT_TRUE(snap.inPlay[9]);
    EXPECT_FALSE(snap.inPlay[10]);
    // The second argument names a ball to leave out. Ball 5's own position overlaps ball 5 unless
    // that ball is skipped, and the negative margin in the next check keeps its close neighbours
    // in the rack from counting.
    EXPECT_TRUE(table->OverlapsAnyBall(Ball(5).position, 0, 0.0f));
    EXPECT_FALSE(table->OverlapsAnyBall(Ball(5).position, 5, -0.029f));
}

// The counting queries over a few layouts: a ball laid down with a speed, and whether it went down or
// lies off the table.
TEST_F(BilliardTableTest, TheBallCountsTakeTheBallsInPlayAndLeaveTheOthers) {
    struct Laid {
        uint32_t ball;
        bool down, off;
        float speed;
    };
    struct Case {
        const char* name;
        std::vector<Laid> balls;  // ball 0 is the cue ball
        // Pocketed balls stay in play until they are taken out, so lowest and groupInPlay include
        // them. In the last case ball 7 is down and still the lowest, and group 1 counts both 9
        // and 15. onTable leaves out the cue ball as well as balls that are down or off the table.
        uint32_t lowest, groupInPlay[2], groupDown[2], onTable, objectsDown, down;
        bool anyOff, anyObjectDown;
        // A pocketed ball's speed is ignored but that of a ball off the table is not. The second
        // case gives 0.01 despite ball 3's 0.5, and the third gives 0.03 from ball 15.
        float maxSpeed;
    };
    const Case cases[] = {
        {"only the cue ball", {{0, false, false, 0.02f}}, 0, {0, 0}, {0, 0}, 0, 0, 0, false, false, 0.02f},
        {"a ball down lies below the bed and counts as down, not off",
         {{0, false, false, 0.01f}, {3, true, true, 0.5f}, {8, false, false, 0.0f}, {9, false, false, 0.0f}},
         3, {1, 1}, {1, 0}, 2, 1, 1, false, true, 0.01f},
        {"a ball off the table", {{0, false, false, 0.0f}, {7, false, false, 0.0f}, {15, false, true, 0.03f}}, 7,
         {1, 1}, {0, 0}, 1, 0, 0, true, false, 0.03f},
        {"the group ranges leave out the eight",
         {{0, true, false, 0.0f}, {7, true, false, 0.0f}, {8, true, false, 0.0f}, {9, false, false, 0.0f},
          {15, true, false, 0.0f}},
         7, {1, 2}, {1, 1}, 1, 3, 4, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        table->TakeAllOutOfPlay();
        // A ball out of play counts nowhere, wherever it lies and however fast it goes.
        PutOnTable(2, 2.0f, 0.0f);
        Ball(2).Velocity = {1.0f, 0.0f, 0.0f, 0.0f};
        Ball(2).Clear(CBilliardBall::kInPlay);
        for (const Laid& l : c.balls) {
            PutOnTable(l.ball, -1.0f + 0.1f * float(l.ball), 0.2f, l.ball == 0);
            // A ball both down and off is put below the bed outside the cushion lines, to show
            // that being pocketed wins over its position. A ball that is only off goes past the
            // end of the table at resting height.
            if (l.off) Ball(l.ball).position = l.down ? BVec4{1.304f, 0.5f, 0.657f, 0.0f} : BVec4{1.5f, kRestingY, 0.0f, 0.0f};
            if (l.down) Ball(l.ball).Set(CBilliardBall::kPocketed);
            Ball(l.ball).Velocity = {0.0f, 0.0f, l.speed, 0.0f};
        }
        EXPECT_EQ(table->GetLowestObjectBall(), c.lowest) << c.name;
        for (int32_t g = 0; g < 2; ++g) {
            EXPECT_EQ(table->CountGroupInPlay(g), c.groupInPlay[g]) << c.name << " group " << g;
            EXPECT_EQ(table->CountGroupPocketed(g), c.groupDown[g]) << c.name << " group " << g;
        }
        EXPECT_EQ(table->CountObjectBallsOnTable(), c.onTable) << c.name;
        EXPECT_EQ(table->CountPocketedObjectBalls(), c.objectsDown) << c.name;
        EXPECT_EQ(table->CountPocketedBalls(), c.down) << c.name;
        EXPECT_EQ(table->IsAnyBallOffTable(), c.anyOff) << c.name;
        EXPECT_EQ(table->IsAnyObjectBallPocketed(), c.anyObjectDown) << c.name;
        EXPECT_FLOAT_EQ(table->GetMaxSpeed(), c.maxSpeed) << c.name;
    }
}

TEST_F(BilliardTableTest, AStartedGameRacksTheTableForItsKind) {
    CBilliardTaskCpu cpu(table.get());
    CBilliardTaskMatch match(table.get(), &cpu);
    for (uint32_t ruleSet = 0; ruleSet < 4; ++ruleSet) {
        match.Start(ruleSet, 0, 0);
        match.Update();  // the game-start state racks the table
        ASSERT_NE(match.m_rules.row, nullptr);
        const uint32_t objects[4] = {9, 15, 15, 3};
        // The expected count is looked up by the kind in the chosen rule row, not by the rule set
        // number, and the mask keeps the index within the four entries.
        EXPECT_EQ(table->CountObjectBallsInPlay(), objects[match.m_rules.row->kind & 3]) << ruleSet;
        EXPECT_TRUE(table->IsBallOnTable(0));
        EXPECT_EQ(table->GetFirstContactBall(), 255);
    }
}

TEST_F(BilliardTableTest, APairCorrectionPutsTheBallOnItsRecordedPathOnlyWhenClose) {
    struct Case {
        float offset;  // of the recorded point from where the ball is hit
        float yaw;     // of the recorded direction
        float expectYaw;
    };
    for (const Case& c : {Case{0.0005f, 0.05f, 0.05f}, Case{0.003f, 0.05f, 0.0f}, Case{0.0005f, 0.1f, 0.0f}}) {
        PutOnTable(0, 0.0f, 0.0f, true);
        PutOnTable(1, 0.05f, 0.0f);
        Ball(0).Velocity = {0.02f, 0.0f, 0.0f};
        // With ball 0 first in the order, the overlap is resolved by moving ball 0. Ball 1 is
        // therefore hit exactly at x = 0.05, the point the recorded offset is measured from.
        for (uint8_t i = 0; i < 16; ++i) table->PairOrder[i] = i;
        BilliardCorrectionList list;
        list.count = 1;
        list.records[0].direction = Dir(c.yaw);
        list.records[0].point = {0.05f + c.offset, kRestingY, 0.0f, 0.0f};
        list.records[0].ballA = 1;
        list.records[0].ballB = 0;
        table->CorrectionList = &list;
        table->RunSubsteps();
        EXPECT_NEAR(GetYaw(Ball(1).Velocity), c.expectYaw, 1e-4f) << c.offset << " " << c.yaw;
        // The list lives only for this pass of the loop, so the table's pointer to it is cleared
        // before it goes out of scope.
        table->CorrectionList = nullptr;
    }
}

}  // namespace

// The computer golfers: how they choose club and power, how their simulated swing ends, and how a stroke's
// result counts, on flat ground of one kind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "port/button_assignment.h"
#include "src/action/screen_fade.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::CGolfManager;
using mng_golf::CGolfPartner;
using mng_golf::CGolfPlay;
using mng_golf::GolfVec;

// The higher the club number, the shorter the distance. The pairs around 60 and 160 fix the edges:
// 60 still takes club 12 and 61 takes 11, while 160 takes club 1 and 161 takes 0.
TEST(GolfPartnerPlan, HerClubIsTheOneWhoseCarryTheDistanceToTheCupFits) {
    const struct {
        float distance;
        int32_t club;
    } cases[] = {{150, 1}, {161, 0}, {160, 1}, {59, 12}, {60, 12}, {61, 11}, {200, 0}, {100, 6}, {95.5f, 6}};
    for (const auto& c : cases) EXPECT_EQ(mng_golf::PartnerClubForDistance(c.distance), c.club) << c.distance;
}

// The rows cover the branches of the power curve. Very short distances stop at 0.1 and long ones
// at 1.0. In between, a putt of 15 with a carry of 30 gives 0.5 + 0.1 = 0.6. A shot of 20 with a
// carry of 60 also gets the extra 0.1, about 0.433, but one of 45 is the plain ratio 0.75.
TEST(GolfPartnerPlan, ThePowerOfAShortPuttAndAShortShotStartsFromItsFloor) {
    const struct {
        float d, carry;
        bool putter;
        float power;
    } cases[] = {
        {1.0f, 30, true, 0.1f + 0.2f / 2.2f * 0.13f},  // about 0.1118
        {0.5f, 30, true, 0.1f},
        {15.0f, 30, true, 0.6f},
        {40.0f, 30, true, 1.0f},
        {0.4f, 60, false, 0.1f},
        {0.8f, 60, false, 0.125f},
        {20.0f, 60, false, 20.0f / 60.0f + 0.1f},
        {45.0f, 60, false, 0.75f},
        {100.0f, 60, false, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(mng_golf::PartnerShotPower(c.d, c.carry, c.putter), c.power, 1e-6f) << c.d << " " << c.putter;
}

// The arguments are the hole, counted from 1, and the point's index on that hole. A hole or index
// with no entry gives 999 in the coordinates, far from any landing, so callers can compare
// distances without a separate check.
TEST(GolfPartnerPlan, AHoleWithoutAnApproachPointHasTheSentinelNoLandingComesNear) {
    const GolfVec none = mng_golf::PartnerApproachPoint(2, 0);
    EXPECT_EQ(none.x, 999.0f);
    EXPECT_EQ(mng_golf::PartnerApproachPoint(9, 1).z, 999.0f);
    EXPECT_EQ(mng_golf::PartnerApproachPoint(0, 0).y, 999.0f) << "no hole 0";
    const GolfVec first = mng_golf::PartnerApproachPoint(9, 0);
    // The table is one flat list shared by the holes: hole 9's first point is entry 8, and hole
    // 4's second is entry 5.
    EXPECT_EQ(first.x, mng_golf::kPartnerApproachPoints[8].x);
    EXPECT_EQ(mng_golf::PartnerApproachPoint(4, 1).z, mng_golf::kPartnerApproachPoints[5].z);
}

TEST(GolfPartnerPlan, OnlyTheTenHostessesPlayAndAnotherCharacterPlaysAsTheFirst) {
    // 0 and 9 are the ends of the valid range, 10 and -1 the first values outside it, and both of
    // those must become character 0.
    for (const int32_t character : {0, 9, 10, -1}) {
        CGolfPartner her(mng_golf::kPartnerKindOpponent, character, nullptr);
        EXPECT_EQ(her.m_character, uint32_t(character >= 0 && character <= 9 ? character : 0)) << character;
        EXPECT_NE(her.m_ball, nullptr) << "the opponent plays a ball of her own";
        EXPECT_EQ(her.m_ball->m_playerBall, 0);
        EXPECT_FLOAT_EQ(her.m_ball->m_pos.z, mng_golf::kHoleTee[1].z) << "on the first tee";
    }
    EXPECT_STREQ(mng_golf::GolfHostessModelName(42), mng_golf::GolfHostessModelName(0));
}

// Two or more over par share one motion, so 2 and 5 give the same number. Under par, level and one
// over each have their own.
TEST(GolfPartnerPlan, HerScoreReactionFollowsHerStrokesAgainstPar) {
    const struct {
        int32_t toPar, motion;
    } cases[] = {{-1, 6553}, {0, 5648}, {1, 6555}, {2, 6554}, {5, 6554}};
    for (const auto& c : cases) EXPECT_EQ(mng_golf::PartnerScoreMotion(c.toPar), c.motion) << c.toPar;
}

// A versus round on a flat plane of one ground kind, her ball and the player's on it.
class GolfPartnerStroke : public golf_test::GolfGround {
protected:
    // The base fixture comes first, then the listener gets its slot with no button down, and only
    // then are the objects built that take the listener. The random state is saved because some
    // tests seed it.
    void SetUp() override {
        golf_test::GolfGround::SetUp();
        listener.m_slot = &slot;
        listener.m_claim.axes = 0xFF;
        Press(false);
        manager = std::make_unique<CGolfManager>();
        manager->m_score = new mng_golf::CGolfScore(&listener);
        manager->m_play = new CGolfPlay(&listener);
        play = manager->m_play;
        play->m_manager = manager.get();
        // Mode 4 is the versus round. The doubles tests below change it to 8 before they make the
        // partner.
        play->m_mode = 4;
        manager->m_hole = 1;
        savedRandom = g_Random15State;
        ScreenFadeReset();
    }
    // The manager goes first, while the listener it was given still has its slot. The play belongs
    // to it, so the fixture's own pointer is only set to null. Tests with several cases call
    // TearDown and then SetUp at the top of each pass, which keeps the calls paired with those of
    // the test framework.
    void TearDown() override {
        manager.reset();
        play = nullptr;
        listener.m_slot = nullptr;
        g_Random15State = savedRandom;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        ScreenFadeReset();
        golf_test::GolfGround::TearDown();
    }
    // Pressed and held are set together and stay set until the next call, so a test that presses
    // once has the button down on every later frame. The mask with 31 keeps the shift inside 32
    // bits whatever the index, for example -1 becomes bit 31.
    void Press(bool on) {
        const uint32_t mask = on ? 1u << (uint32_t(ConfirmButtonIndex) & 31) : 0;
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    // Her, as the round makes her, on the hole with her ball at `at`.
    CGolfPartner* Opponent(GolfVec at) {
        // The pointer is stored without looking at what was there, so call this once per SetUp.
        // Her ball is placed last, after her round, camera, target and hole are known.
        play->m_opponent = new CGolfPartner(mng_golf::kPartnerKindOpponent, 3, &listener);
        CGolfPartner* p = play->m_opponent;
        p->m_play = play;
        p->m_camera = play->m_camera;
        p->m_target = Cup();
        p->m_hole = 1;
        p->ResetBallAt(at);
        return p;
    }
    // This is a made-up cup on flat ground, not the real one of hole 1. Play runs towards -z, so a
    // smaller z is nearer the cup until -150.
    static GolfVec Cup() { return {0, 0, -150, 0}; }
    // The result is the number of the update that left the state, counted from 1, or -1 if the
    // limit ran out first. A result of 51 means that fifty updates stayed in the state and the
    // next one left it. The caller sets the state beforehand.
    int32_t RunWhile(CGolfPartner* p, CGolfPartner::Handler state, int32_t limit) {
        for (int32_t i = 1; i <= limit; ++i) {
            p->Update();
            if (p->m_updateHandler != state) return i;
        }
        return -1;
    }

    // The slot and listener are declared before the manager, so they are destroyed after it.
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    std::unique_ptr<CGolfManager> manager;
    CGolfPlay* play = nullptr;
    uint32_t savedRandom = 0;
};

// The penalty is counted in one place. Following the ball only picks the penalty state and leaves
// the count at 3, and that state then adds two, giving 5.
TEST_F(GolfPartnerStroke, AShotIntoWaterOrOutOfBoundsCostsHerTwoStrokes) {
    AddPlane(mng_golf::GroundFairway, 0.0f);
    const struct {
        bool water;
        CGolfPartner::Handler penalty;
    } cases[] = {{true, &CGolfPartner::UpdateWaterDrop}, {false, &CGolfPartner::UpdateOutOfBounds}};
    for (const auto& c : cases) {
        // Each pass rebuilds the round and drops the ground with it, so the plane has to be added
        // again.
        TearDown();
        SetUp();
        AddPlane(mng_golf::GroundFairway, 0.0f);
        CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
        her->m_strokes = 3;
        // She played from z = 0 and the ball ended at z = -40. The two spots differ so that the
        // final position tells a return from a drop.
        her->m_lastSpot = her->m_ball->m_pos;
        her->m_ball->m_pos = {0, mng_golf::kBallRadius, -40, 0};
        if (c.water)
            her->m_ball->m_inWater = 1;
        else
            her->m_ball->m_lost = 1;
        // With the shot already marked as skipped, one update is enough to judge where the ball
        // lies, with no flight to wait for.
        her->m_skipped = 1;
        her->m_updateHandler = &CGolfPartner::UpdateFollowBall;
        her->Update();
        ASSERT_EQ(her->m_updateHandler, c.penalty) << c.water;
        EXPECT_EQ(her->m_strokes, 3) << "the penalty state counts the stroke";
        // The button ends the penalty display at once, so the count, the new ball position and the
        // next state can all be checked after a single update.
        Press(true);
        her->Update();
        EXPECT_EQ(her->m_strokes, 5) << c.water;
        EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdatePrepareShot);
        // Both marks must be gone before the next stroke, or the same shot would be judged lost or
        // in water again.
        EXPECT_EQ(her->m_ball->m_inWater, 0);
        EXPECT_EQ(her->m_ball->m_lost, 0);
        EXPECT_TRUE(her->m_ball->IsAtRest());
        if (!c.water) { EXPECT_FLOAT_EQ(her->m_ball->m_pos.z, 0.0f) << "back where she played from"; }
        if (c.water) { EXPECT_LT(her->m_ball->m_pos.z, 0.0f) << "dropped on the line back, on dry ground"; }
    }
}

TEST_F(GolfPartnerStroke, HerWaterDropIsJudgedAtHerOwnBallWhereverThePlayersLies) {
    AddPlane(mng_golf::GroundFairway, 0.0f);
    CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
    // The player's ball lies off the course: no stance there would leave a swing free.
    ASSERT_NE(play->m_golfer1, nullptr);
    // Player 1 is made the golfer in turn, so a drop that wrongly looked at the current golfer's
    // ball would test a spot at x = z = 1000 and find no room to swing.
    play->m_currentGolfer = play->m_golfer1;
    play->m_golfer1->m_ball->m_pos = {1000, mng_golf::kBallRadius, 1000, 0};
    her->m_lastSpot = her->m_ball->m_pos;
    her->m_ball->m_pos = {0, mng_golf::kBallRadius, -40, 0};
    her->m_ball->m_inWater = 1;
    her->m_skipped = 1;
    her->m_updateHandler = &CGolfPartner::UpdateFollowBall;
    her->Update();
    ASSERT_EQ(her->m_updateHandler, &CGolfPartner::UpdateWaterDrop);
    Press(true);
    her->Update();
    // A refused drop would put her back at z = 0. A value strictly between -40 and 0 shows that a
    // spot on the line between the water and her last place was accepted.
    EXPECT_LT(her->m_ball->m_pos.z, 0.0f) << "dropped on the line back, not returned to where she played from";
    EXPECT_GT(her->m_ball->m_pos.z, -40.0f);
}

// The limit is tested after the stroke has been added: 11 + 1 = 12 gives the hole up, while 10 + 1
// = 11 plays on.
TEST_F(GolfPartnerStroke, TheOpponentGivesTheHoleUpAtEightOverParAfterAShotThatDidNotHole) {
    const struct {
        int32_t before;
        CGolfPartner::Handler next;
    } cases[] = {{11, &CGolfPartner::UpdateGiveUp}, {10, &CGolfPartner::UpdatePrepareShot}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(mng_golf::GroundFairway, 0.0f);
        CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, -100, 0});
        // The player's ball lies nearer the cup, so that she plays on when she does not give up.
        play->m_golfer1->m_ball->m_pos = {0, mng_golf::kBallRadius, -140, 0};
        her->m_strokes = c.before;
        her->m_skipped = 1;
        her->m_updateHandler = &CGolfPartner::UpdateFollowBall;
        her->Update();
        ASSERT_EQ(her->m_updateHandler, &CGolfPartner::UpdateShotResult);
        // The stroke is counted on the way into the result state, so the fifty-odd frames of
        // display that follow do not change it.
        EXPECT_EQ(her->m_strokes, c.before + 1);
        EXPECT_EQ(RunWhile(her, &CGolfPartner::UpdateShotResult, 60), 51) << c.before;
        EXPECT_EQ(her->m_updateHandler, c.next) << c.before;
        if (c.next == &CGolfPartner::UpdateGiveUp) { EXPECT_EQ(her->m_drawHandler, &CGolfPartner::DrawGiveUpHud); }
    }
}

// The button is down from the first frame, so the frame on which the skip takes effect is set by
// the waiting time alone and not by when it was pressed.
TEST_F(GolfPartnerStroke, TheSkipButtonWorksFromTheFiftiethFrameOfHerFlightAndTheSeventiethOfAPutt) {
    const struct {
        uint32_t club;
        int32_t skipFrame;
    } cases[] = {{5, 50}, {13, 70}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(mng_golf::GroundFairway, 0.0f);
        CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
        her->m_heldClub = her->m_club = c.club;
        // A long drive whatever the club in her hands, so that the ball is still flying when the skip counts.
        her->m_ball->m_groundKind = mng_golf::GroundFairway;
        // The club on the ball is set apart from the club in her hands. The latter picks the
        // waiting time, while the strong shot keeps the ball moving past frame 70 in both cases.
        her->m_ball->SetClub(2939, 10, 1.0f);
        her->m_ball->PrepareShot();
        her->m_ball->StartFlight();
        her->m_updateHandler = &CGolfPartner::UpdateFollowBall;
        Press(true);
        int32_t skippedOn = -1;
        for (int32_t frame = 1; frame <= 100 && skippedOn < 0; ++frame) {
            her->Update();
            if (her->m_skipped != 0) {
                skippedOn = frame;
                EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdateShotResult) << "in the same frame";
            } else {
                // If the ball came to rest early she would leave this state without a skip, and
                // the frame number would prove nothing.
                ASSERT_EQ(her->m_updateHandler, &CGolfPartner::UpdateFollowBall) << "still flying at " << frame;
            }
        }
        EXPECT_EQ(skippedOn, c.skipFrame) << c.club;
    }
}

TEST_F(GolfPartnerStroke, WithoutASafeLandingTheSwingWhiffsTurningTheAimByThreeAndAThirdDegrees) {
    AddPlane(mng_golf::GroundFairway, 0.0f);
    CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
    her->m_heldClub = her->m_club = 5;
    her->m_ball->SetClub(1611, 17, 1.0f);
    // These lines put her at the top of the swing by hand: the gauge is at 0.98, where the
    // backswing leaves it, and the whiff is already decided.
    her->m_forceWhiff = 1;
    her->m_gauge = 0.98f;
    const float heading = her->m_ball->m_heading;
    const GolfVec at = her->m_ball->m_pos;
    her->m_updateHandler = &CGolfPartner::UpdateDownswing;
    EXPECT_EQ(RunWhile(her, &CGolfPartner::UpdateDownswing, 40), 29);
    // The value is -(0.0165 + 0.15) = -0.1665, a fixed miss that uses no planned impact.
    EXPECT_NEAR(her->m_impact, -(0.15f * 0.11f + 0.15f), 1e-6f);
    EXPECT_NEAR(her->m_ball->m_heading - heading, -3.33f, 1e-4f);
    // The flag is used up by this swing, so it cannot make her next stroke a whiff as well.
    EXPECT_EQ(her->m_forceWhiff, 0);
    EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdateFollowBall);
    // Set only after the swing, so the 3 checked below can come only from the state that follows
    // the ball.
    her->m_strokes = 2;
    EXPECT_GT(RunWhile(her, &CGolfPartner::UpdateFollowBall, 400), 0);
    EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdateShotResult);
    EXPECT_EQ(her->m_strokes, 3) << "the whiff counts";
    // A small tolerance is left for the ball settling on the ground.
    EXPECT_NEAR(mng_golf::Length3(her->m_ball->m_pos - at), 0.0f, 0.05f) << "the ball stays where it was";
}

TEST_F(GolfPartnerStroke, HerImpactIsOneOfSevenValuesOfHerErrorScale) {
    AddPlane(mng_golf::GroundFairway, 0.0f);
    const float planned = 0.2f;
    // With a planned impact of 0.2, the exact result is 200 and the others are smaller misses to
    // either side. The two entries of 167 have the size of a whiff, 0.1665, rounded.
    const std::set<int32_t> allowed = {99, 50, -50, -99, 200, 167, -167};  // thousandths, rounded
    std::set<int32_t> seen;
    // Steps of 7 from 0 to 399 give 58 seeds, enough to meet the different outcomes while every
    // run stays repeatable.
    for (uint32_t seed = 0; seed < 400; seed += 7) {
        TearDown();
        SetUp();
        AddPlane(mng_golf::GroundFairway, 0.0f);
        CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
        her->m_heldClub = her->m_club = 5;
        her->m_ball->SetClub(1611, 17, 1.0f);
        her->m_plannedImpact = planned;
        her->m_gauge = 0.98f;
        her->m_updateHandler = &CGolfPartner::UpdateDownswing;
        // The seed is written last, just before the swing, so that nothing in building the round
        // can draw from it first. TearDown puts the saved state back.
        g_Random15State = seed;
        ASSERT_EQ(RunWhile(her, &CGolfPartner::UpdateDownswing, 40), 29);
        // Rounding to whole thousandths lets the floats be looked up in a set without comparing
        // them exactly.
        const int32_t v = int32_t(std::lround(her->m_impact * 1000.0f));
        EXPECT_TRUE(allowed.count(v) == 1) << her->m_impact << " seed " << seed;
        seen.insert(v);
    }
    EXPECT_EQ(seen.count(200), 1u) << "an exact impact takes the planned value";
    // Five of the seven are enough, so the test does not depend on these seeds reaching the rarest
    // outcomes.
    EXPECT_GE(seen.size(), 5u);
}

// The planned power decides what is locked in, not how long the swing lasts: both cases take 57
// frames and end with the gauge at the top.
TEST_F(GolfPartnerStroke, TheBackswingTakesThePlannedPowerOnTheWayUpAndTopsOutOnTheFiftySeventhFrame) {
    const struct {
        float planned;
        int32_t fullPower;
    } cases[] = {{0.5f, 0}, {1.0f, 1}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
        her->m_heldClub = her->m_club = 5;
        her->m_plannedPower = c.planned;
        her->m_updateHandler = &CGolfPartner::UpdateBackswing;
        EXPECT_EQ(RunWhile(her, &CGolfPartner::UpdateBackswing, 80), 57) << c.planned;
        // The comparison is exact because the plan itself is stored, not the gauge reading of that
        // frame. A plan of 1.0 is stored as 1.0 although the gauge tops out at 0.98.
        EXPECT_EQ(her->m_lockedPower, c.planned);
        EXPECT_EQ(her->m_fullPower, c.fullPower);
        EXPECT_FLOAT_EQ(her->m_gauge, 0.98f);
    }
}

TEST_F(GolfPartnerStroke, OnTheGreenSheAimsAPuttAtTheCupWithNoSafeLandingSearch) {
    AddPlane(mng_golf::GroundGreen, 0.0f);
    CGolfPartner* her = Opponent({3, mng_golf::kBallRadius, -140, 0});
    her->m_ball->m_groundKind = mng_golf::GroundGreen;
    // The ball keeps its own hole position, which is set here to the same cup as her target so
    // that the plan sees one cup.
    her->m_ball->m_holePos = Cup();
    her->PlanStroke();
    EXPECT_EQ(her->m_club, 13u);
    EXPECT_EQ(her->m_heldClub, 13u);
    EXPECT_EQ(her->m_forceWhiff, 0);
    // The ball is 3 to the side and 10 short of the cup, so an aim left pointing straight down the
    // course would fail. A flat dot product above 0.999 allows about two and a half degrees.
    const GolfVec toCup = mng_golf::Unit3(Cup() - her->m_ball->m_pos);
    const GolfVec aim = mng_golf::Unit3(her->m_ball->m_aimDir);
    EXPECT_GT(toCup.x * aim.x + toCup.z * aim.z, 0.999f) << "the aim starts at the cup";
    // The distance is scaled by 0.9144 before it goes into the power rule. Here about 10.44
    // becomes about 9.55, with the putter's carry of 30.
    EXPECT_NEAR(her->m_plannedPower, mng_golf::PartnerShotPower(0.9144f * mng_golf::Length3(Cup() - her->m_ball->m_pos), 30, true), 1e-4f);
}

TEST_F(GolfPartnerStroke, WhenEveryLandingIsOffTheFairwayTheStrokeIsPlannedAsAWhiff) {
    // The whole plane is rough, so the search cannot find a landing on the fairway however she
    // turns or whichever club she tries.
    AddPlane(mng_golf::GroundRough, 0.0f);
    CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
    her->m_ball->m_groundKind = mng_golf::GroundRough;
    her->m_ball->m_holePos = Cup();
    her->PlanStroke();
    EXPECT_EQ(her->m_forceWhiff, 1);
    // She still plans with an ordinary club, since 13 is the putter and is not for use here.
    EXPECT_LE(her->m_club, 12u);
}

// Unlike the tests that set the whiff by hand, this one starts at the preparing state and lets the
// plan, the address and the swing follow each other, so it checks that the flag survives from plan
// to downswing.
TEST_F(GolfPartnerStroke, AStrokePlannedWithoutASafeLandingIsSwungAsAWhiffThatLeavesTheBall) {
    AddPlane(mng_golf::GroundRough, 0.0f);
    CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, 0, 0});
    her->m_ball->m_groundKind = mng_golf::GroundRough;
    her->m_ball->m_holePos = Cup();
    her->m_skipped = 1;
    const GolfVec at = her->m_ball->m_pos;
    her->m_updateHandler = &CGolfPartner::UpdatePrepareShot;
    int32_t frames = 0;
    // The cap turns a state that never ends into a failed assertion instead of a hang.
    while (her->m_updateHandler != &CGolfPartner::UpdateFollowBall && frames < 2000) {
        her->Update();
        ++frames;
    }
    ASSERT_EQ(her->m_updateHandler, &CGolfPartner::UpdateFollowBall) << "planned, addressed and swung";
    EXPECT_EQ(her->m_forceWhiff, 0) << "the whiff was taken";
    // The exact whiff value is checked elsewhere. Here it is enough that the impact lies beyond
    // -0.15.
    EXPECT_LT(her->m_impact, -0.15f) << "the impact of a whiff";
    EXPECT_GT(RunWhile(her, &CGolfPartner::UpdateFollowBall, 400), 0);
    EXPECT_NEAR(mng_golf::Length3(her->m_ball->m_pos - at), 0.0f, 0.05f) << "the ball stays where it was";
}

TEST_F(GolfPartnerStroke, TheVersusOpponentMadeByTheRoundDrivesDownTheFairwayAndHandsTheTurnBack) {
    AddPlane(mng_golf::GroundFairway, 0.0f, 0.0f, 600.0f);
    // The seed is fixed before she is made, so the same impact is drawn each time and the length
    // of the drive does not vary between runs.
    g_Random15State = 1234;  // her impact draws
    play->SetUpdateHandler(&CGolfPlay::UpdateCreateCooperatorA);
    play->Update();
    ASSERT_NE(play->m_opponent, nullptr);
    CGolfPartner* her = play->m_opponent;
    EXPECT_EQ(her->m_kind, 4u);
    EXPECT_EQ(her->m_play, play);
    EXPECT_EQ(her->m_listener, &listener);
    // The first update makes her and the second hands over to the player's address, so the two are
    // checked separately.
    play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress);
    // Her turn on the hole from its tee, the player's ball still on the tee too.
    const mng_golf::GolfPoint tee = mng_golf::kHoleTee[1];
    her->StartHole(her->m_target, 1, GolfVec{tee.x, tee.y, tee.z, 0});
    // With the player's ball still on the tee, her drive leaves her nearer the cup and the turn
    // has to go back to the player.
    play->m_golfer1->m_ball->m_pos = {tee.x, tee.y, tee.z, 0};
    play->SetUpdateHandler(&CGolfPlay::UpdatePartnerTurn);
    int32_t frames = 0;
    // Her whole stroke runs through the round's own update, as in play. The cap keeps a turn that
    // never ends from hanging the test.
    while (play->m_updateHandler == &CGolfPlay::UpdatePartnerTurn && frames < 3000) {
        play->Update();
        ++frames;
    }
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << "after " << frames << " frames";
    EXPECT_EQ(her->m_strokes, 1);
    EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdatePrepareShot) << "she starts her next stroke at the ball";
    // Length alone would also accept a drive in the wrong direction, so the distance left to the
    // cup is checked as well. It is measured with the cup's height taken as 0, like the plane.
    const float carried = 0.9144f * mng_golf::Length3(her->m_ball->m_pos - GolfVec{tee.x, tee.y, tee.z, 0});
    EXPECT_GT(carried, 100.0f);
    const mng_golf::GolfPoint cup = mng_golf::kHoleCup[1];
    EXPECT_LT(mng_golf::Length3(her->m_ball->m_pos - GolfVec{cup.x, 0, cup.z, 0}), 378.0f) << "toward the cup";
}

// The pair share one ball object, so the partner's shot moves the player's ball too and nothing
// has to be copied when the turn changes.
TEST_F(GolfPartnerStroke, TheDoublesPartnerPlaysThePlayersBallAndGivesItBackForTheNextStroke) {
    AddPlane(mng_golf::GroundFairway, 0.0f);
    play->m_mode = 8;
    play->SetUpdateHandler(&CGolfPlay::UpdateCreateRival);
    play->Update();
    ASSERT_NE(play->m_teammate, nullptr);
    mng_golf::CGolfCooperator* her = play->m_teammate;
    EXPECT_EQ(her->m_kind, 8u);
    EXPECT_EQ(her->m_ball, play->m_golfer1->m_ball) << "she plays player 1's ball";
    EXPECT_NE(her->m_spectator, nullptr) << "the protagonist watches";
    play->Update();
    EXPECT_EQ(her->m_hole, 1u);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateHoleCamera);
    // Her shot came to rest on the fairway short of the cup.
    her->m_ball->m_pos = {0, mng_golf::kBallRadius, -60, 0};
    her->m_lastSpot = {0, mng_golf::kBallRadius, 0, 0};
    play->m_golfer1->m_stroke = 2;
    her->m_strokes = 1;
    her->m_skipped = 1;
    her->m_updateHandler = &CGolfPartner::UpdateFollowBall;
    play->SetUpdateHandler(&CGolfPlay::UpdateRivalTurn);
    // Sixty updates leave room for the result display, which takes 51, and for the change of turn.
    for (int32_t i = 0; i < 60 && play->m_updateHandler == &CGolfPlay::UpdateRivalTurn; ++i) play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << "the player plays the next stroke";
    EXPECT_EQ(her->m_strokes, 2);
    // Two counts go up for one shot: her own from 1 to 2, and the number of the pair's next stroke
    // from 2 to 3.
    EXPECT_EQ(play->m_golfer1->m_stroke, 3) << "the next stroke of the pair's ball";
    EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdatePrepareShot);
    EXPECT_FLOAT_EQ(play->m_golfer1->m_ball->m_pos.z, -60.0f) << "from where her ball lies";
}

// The planned impact shows which plan was used: 0.2 comes from the approach plan and 0 from the
// general one.
TEST_F(GolfPartnerStroke, TheDoublesPartnerAimsAtTheHolesApproachPointWhenItsLandingComesWithinFifty) {
    const struct {
        uint32_t hole;
        bool approach;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(mng_golf::GroundFairway, 0.0f, 0.0f, 600.0f);
        manager->m_hole = c.hole;
        play->m_mode = 8;
        auto* her = new mng_golf::CGolfCooperator(mng_golf::kPartnerKindCooperator, &listener, play->m_golfer1->m_ball, 0);
        play->m_teammate = her;
        her->m_play = play;
        her->m_camera = play->m_camera;
        // Both cases use the cup of hole 1 and the same ball position. Only the hole number
        // differs, so only the lookup of the approach point can change the plan.
        const mng_golf::GolfPoint cup = mng_golf::kHoleCup[1];
        her->m_target = {cup.x, 0, cup.z, 0};
        her->m_hole = c.hole;
        her->ResetBallAt({0, 0.03f, -230, 0});
        her->PlanStroke();
        const GolfVec w = mng_golf::PartnerApproachPoint(1, 0);
        if (c.approach) {
            EXPECT_FLOAT_EQ(her->m_plannedImpact, 0.2f) << "the approach plan";
            // The landing point itself is measured as well, because the plan counts as an approach
            // only within 50 of that point.
            EXPECT_LE(mng_golf::Length3(her->m_landingPoint - w), 50.0f);
        } else {
            EXPECT_FLOAT_EQ(her->m_plannedImpact, 0.0f) << "no point on hole 2: the general plan";
        }
    }
}

// Holes 1 and 3 pass one motion on to her model and hole 4 passes none, so the hole she has been
// playing decides this step and nothing else that is checked here.
TEST_F(GolfPartnerStroke, TheDoublesPartnerStartsTheNextHoleFromTheCupWithNoStrokes) {
    const struct {
        uint32_t hole;
        int32_t forwards;
    } cases[] = {{1, 1}, {3, 1}, {4, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto* her = new mng_golf::CGolfCooperator(mng_golf::kPartnerKindCooperator, &listener, play->m_golfer1->m_ball, 0);
        play->m_teammate = her;
        her->m_play = play;
        her->m_camera = play->m_camera;
        her->m_hole = c.hole;
        // The strokes and gauge start away from zero, so that the zeros below show a reset and not
        // just fresh values.
        her->m_strokes = 5;
        her->m_gauge = 0.5f;
        her->StartNextHole(1);
        EXPECT_EQ(her->m_strokes, 0);
        EXPECT_EQ(her->m_gauge, 0.0f);
        EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdateHoleDone);
        EXPECT_EQ(her->m_drawHandler, &CGolfPartner::DrawHoleOutHud);
        EXPECT_FLOAT_EQ(play->m_camera->m_distance, 8.0f);
        EXPECT_EQ(her->m_human->m_motionForwardCount, c.forwards) << c.hole;
        if (c.forwards != 0) { EXPECT_EQ(her->m_human->m_forwardedMotionValue, 180); }
    }
}

// Arming needs several things at once: the ball near the spot, on the right ground, moved from
// where she played, and the talk not yet played. The first row meets them all and each later row
// breaks exactly one.
TEST_F(GolfPartnerStroke, TheDoublesPartnersBallNearASpotOfTheHoleArmsItsTalkWithTheHolesWind) {
    // Hole 3: the bunker spot (1.0, -11.5, -40.0) within 30, kind 2.
    const GolfVec spot{1.0f, -11.5f, -40.0f, 0};
    const struct {
        const char* what;
        GolfVec lastSpot;
        int32_t ground;
        bool played;
        bool armed;
    } cases[] = {
        {"in the bunker by the spot", {1.0f, -11.5f, 0, 0}, mng_golf::GroundBunker, false, true},
        {"the ball did not move", spot, mng_golf::GroundBunker, false, false},
        {"on other ground", {1.0f, -11.5f, 0, 0}, mng_golf::GroundRough, false, false},
        {"the talk has played", {1.0f, -11.5f, 0, 0}, mng_golf::GroundBunker, true, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The plane lies at the height of the spot, so the height does not add to the distance
        // from it.
        AddPlane(c.ground, -11.5f);
        manager->m_hole = 3;
        manager->m_talkEvent = new mng_golf::CGolfTalkEvent(&listener);
        mng_golf::CGolfTalkEvent* talk = manager->m_talkEvent;
        // The list of played talks is indexed by the talk's kind, so entry 2 is the one that
        // blocks this spot.
        talk->m_done[2] = c.played ? 1 : 0;
        play->m_mode = 8;
        // A wind with two different nonzero parts shows below that both were saved and not mixed
        // up.
        play->m_wind = {0.5f, 0, -1.5f, 0};
        auto* her = new mng_golf::CGolfCooperator(mng_golf::kPartnerKindCooperator, &listener, play->m_golfer1->m_ball, 6);
        play->m_teammate = her;
        her->m_play = play;
        her->m_camera = play->m_camera;
        her->m_hole = 3;
        her->ResetBallAt(spot);
        her->m_ball->m_groundKind = c.ground;
        her->m_lastSpot = c.lastSpot;
        her->m_strokes = 1;
        her->m_updateHandler = &CGolfPartner::UpdateShotResult;
        play->SetUpdateHandler(&CGolfPlay::UpdateRivalTurn);
        int32_t frames = 0;
        // The result display lasts 51 frames whether or not a talk follows, since the choice is
        // made when it ends.
        while (her->m_updateHandler == &CGolfPartner::UpdateShotResult && frames < 60) {
            play->Update();
            ++frames;
        }
        EXPECT_EQ(frames, 51) << c.what;
        if (!c.armed) {
            // Without a talk she goes straight on to her next stroke, and the kind stays 0,
            // meaning that nothing was armed.
            EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdatePrepareShot) << c.what;
            EXPECT_EQ(talk->m_kind, 0) << c.what;
            continue;
        }
        EXPECT_EQ(her->m_updateHandler, &CGolfPartner::UpdateWaitTalk);
        EXPECT_EQ(her->m_drawHandler, &CGolfPartner::Idle);
        EXPECT_EQ(talk->m_kind, 2);
        EXPECT_EQ(talk->m_storyFlag, 1123);
        EXPECT_EQ(talk->m_partner, 6) << "her character picks the talk";
        EXPECT_EQ(talk->m_state, 0);
        EXPECT_FLOAT_EQ(talk->m_wind.x, 0.5f) << "the hole's wind comes back after the talk";
        EXPECT_FLOAT_EQ(talk->m_wind.z, -1.5f);
        // Arming leaves the talk at state 0, and one more update of the round moves it to 1. The
        // round reaches the talk through her waiting state, so her turn must stay active until it
        // is over.
        play->Update();
        EXPECT_EQ(talk->m_state, 1) << "she runs the talk event while she waits";
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateRivalTurn) << "her turn goes on through the talk";
    }
}

}  // namespace

TEST_F(GolfPartnerStroke, WhenTheGolferInTurnHasNotHoledSheWalksOffBesideTheCupFacingAlongHerWalk) {
    CGolfPartner* her = Opponent({0, mng_golf::kBallRadius, -140, 0});
    ASSERT_NE(her->m_human, nullptr);
    // Her model is a stand-in without a motion here: lend it one for the walk.
    Motion::HumanMotion walk(her->m_human, 0);
    // This clears the borrowed pointer when the test leaves, even through a failed assertion. It
    // is declared after the motion and so destroyed before it, and her model never points at a
    // dead object.
    struct Lend {
        Human* h;
        ~Lend() { h->m_motion = nullptr; }
    } lend{her->m_human};
    her->m_human->m_motion = &walk;
    ASSERT_NE(play->m_golfer1, nullptr);
    play->m_currentGolfer = play->m_golfer1;
    // Zero means that the ball is not in the hole, the case in which she takes her place from the
    // line between that ball and the cup.
    play->m_golfer1->m_ball->m_holeState = 0;
    GolfVec cup{};
    play->GetCupPosition(&cup);
    // The player's ball due +x of the cup, so the way from the ball to the cup heads -x (a quarter turn back).
    play->m_golfer1->m_ball->m_pos = cup + GolfVec{10, 0, 0, 0};
    // Her walk-off motion moves her along her own +z: she is turned so that it carries her on along the line
    // from the ball through the cup, away from the ball (-x), not mirrored towards it.
    float* move = const_cast<float*>(her->m_human->m_motion->GetMoveVector());
    // The motion's own vector is written directly, giving a pure step along +z without needing a
    // loaded motion.
    move[0] = 0.0f;
    move[2] = 1.0f;
    her->m_updateHandler = &CGolfPartner::UpdateHoleDone;
    // The state counts its frames from here. The 121 updates below carry her through the whole
    // wait and the walk, after which both handlers are idle.
    her->m_frames = 0;
    for (int32_t i = 0; i < 121; ++i) her->Update();
    EXPECT_EQ(her->m_updateHandler, &CGolfPartner::Idle);
    EXPECT_EQ(her->m_drawHandler, &CGolfPartner::Idle);
    const int32_t expected = -16384;  // the engine's heading of (dx, dz) = (-10, 0): a quarter turn back
    // A full turn is 65536, so a quarter turn back is -16384. Casting both sides to 16 bits makes
    // equal headings compare equal, for instance 49152 and -16384.
    EXPECT_EQ(int16_t(her->m_human->m_motion->displayHeading), int16_t(expected));
    // The ball is 10 from the cup, so she stands halfway between them, 5 from the cup on the
    // ball's side.
    EXPECT_NEAR(her->m_human->m_motion->transform.position[0], cup.x + 5.0f, 1e-3f);
}

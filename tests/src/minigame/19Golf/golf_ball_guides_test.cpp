/*
 * Checks the predictions behind the ball's aiming aids, along with the guide's alpha pulse and the
 * order of the trail. The collision world starts without ground, so a test adds planes or a wall
 * before asking for a prediction, or leaves it empty to provoke a miss. Predictions return a point
 * through a pointer and leave their result bits in m_landingFlags, which the next prediction
 * overwrites.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/19Golf/golf_ball.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::GolfVec;

class GolfGuides : public golf_test::GolfGround {
protected:
    // A ball on the tee at the origin, aimed down -z with the club's power and loft.
    static void Tee(CGolfBall& ball, float power, float loft) {
        ball.ResetBall();
        // The start position is set along with the current one because a prediction that finds no
        // ground ends at the start height. A test that moves the ball afterwards has to move both.
        ball.m_pos = ball.m_startPos = {0, 1.0f, 0, 0};
        ball.m_holePos = {0, 0, -500, 0};
        ball.SetClub(power, loft, 1.0f);
    }
};

TEST_F(GolfGuides, ALandingOverAGapEndsAtTheStartHeightWithNoLanding) {
    CGolfBall ball(1);
    Tee(ball, 1500, 20);
    GolfVec at;
    ball.PredictLanding(&at);
    EXPECT_FLOAT_EQ(at.y, ball.m_startPos.y);
    // The top bit does not by itself mean a miss: landing on kind 63 gives 0x80800000, which has
    // it too. The height check is what separates the two cases.
    EXPECT_NE(ball.m_landingFlags & 0x80000000u, 0u);
    EXPECT_LT(at.z, -5.0f);
}

TEST_F(GolfGuides, SweptHitsOfDecorationKindsNeverEndTheLandingPrediction) {
    // 63 and 64, then 82 and 83, pin both edges of the range that a swept ball passes through; 70
    // lies inside it.
    struct Case {
        int32_t kind;
        bool lands;
        uint32_t flags;
    } cases[] = {{63, true, 0x80800000u}, {64, false, 0}, {70, false, 0}, {82, false, 0}, {83, true, 0x80800000u},
                 {mng_golf::GroundFairway, true, 0x41000000u}};
    for (const auto& c : cases) {
        // Without this, the plane of an earlier kind would remain at the same height and could
        // stop the ball in place of the one under test.
        ctt::empty_collision_world();
        AddPlane(c.kind, 0.0f);
        CGolfBall ball(1);
        Tee(ball, 1500, 20);
        GolfVec at;
        ball.PredictLanding(&at);
        if (c.lands) {
            EXPECT_NEAR(at.y, 0.0f, 0.01f) << c.kind;
            EXPECT_EQ(ball.m_landingFlags, c.flags) << c.kind;
            EXPECT_LT(at.z, -20.0f) << c.kind;
        } else {
            EXPECT_FLOAT_EQ(at.y, ball.m_startPos.y) << c.kind << ": the ball passed through to a gap";
            EXPECT_NE(ball.m_landingFlags & 0x80000000u, 0u) << c.kind;
        }
    }
}

TEST_F(GolfGuides, AnOverlapWithADecorationKindEndsTheLandingPrediction) {
    AddPlane(70, 1.0f);
    CGolfBall ball(1);
    Tee(ball, 1500, 20);
    // Has to follow Tee, which puts the ball at height 1.0. Kind 70 lets a swept ball through, so
    // the landing expected here comes from the initial contact.
    ball.m_pos = ball.m_startPos = {0, 1.01f, 0, 0};  // the ball starts touching the plane
    GolfVec at;
    ball.PredictLanding(&at);
    EXPECT_EQ(ball.m_landingFlags, 0x80800000u);
    EXPECT_NEAR(at.y, 1.0f, 0.01f);
}

TEST_F(GolfGuides, TheFirstContactOfTheLaunchLiesOnTheGroundAndAMissGoesFarBelow) {
    CGolfBall ball(1);
    Tee(ball, 1500, 20);
    ball.PrepareShot();
    GolfVec miss;
    ball.PredictFirstContact(&miss);
    EXPECT_NE(ball.m_landingFlags & 0x80000000u, 0u);
    EXPECT_LT(miss.y, -50.0f);

    AddPlane(mng_golf::GroundRough, 0.0f);
    GolfVec hit;
    ball.PredictFirstContact(&hit);
    // Read before PredictLanding runs below, since that call replaces the flags.
    EXPECT_EQ(ball.m_landingFlags, 0x10800000u);
    EXPECT_NEAR(hit.y, 0.0f, 0.01f);
    GolfVec ideal;
    ball.PredictLanding(&ideal);
    EXPECT_NEAR(hit.z, ideal.z, 1.0f) << "without wind or spin the launch lands where the ideal shot does";
}

TEST_F(GolfGuides, TheGroundGuideRunsFifteenOrThirtyStepsNearTheCup) {
    AddPlane(mng_golf::GroundGreen, 0.0f);
    struct Case {
        float selector;
        float length;
    } cases[] = {{0.0f, 15 * 1.093f}, {0.69f, 15 * 1.093f}, {0.7f, 30 * 1.093f}, {1.0f, 30 * 1.093f}};
    // 0.69 and 0.7 pin the switch from 15 to 30 steps. At 1.093 a step the lengths are 16.395 and
    // 32.79, so the longer guide runs past the cup 20 away.
    for (const auto& c : cases) {
        CGolfBall ball(1);
        ball.ResetBall();
        ball.SetClub(510, 0, 1.0f);
        ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
        ball.m_holePos = {0, 0, -20, 0};
        GolfVec end;
        ball.GetGroundGuideEnd(&end, c.selector);
        EXPECT_NEAR(end.z, -c.length, 1e-3f) << c.selector;
        EXPECT_NEAR(end.y, 0.1f, 1e-4f) << c.selector;
    }
}

TEST_F(GolfGuides, FarFromTheCupTheGroundGuideStopsAtAWallAhead) {
    AddPlane(mng_golf::GroundGreen, 0.0f);
    // A wall across the aim 10 m ahead.
    const std::vector<std::array<float, 3>> v = {{-5, -1, -10}, {-5, 5, -10}, {5, -1, -10}, {5, 5, -10}};
    zelk_test::KctdSet wall = zelk_test::kctd_single_leaf(v, {{0, 2, 1}, {2, 3, 1}}, {});
    for (auto& t : wall.triangles) t.attribute = 38u << 8;
    add_set(zelk_test::write_kctd(wall));
    CGolfBall ball(1);
    ball.ResetBall();
    ball.SetClub(510, 0, 1.0f);
    ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
    // At 100 the cup is far enough for the wall to matter; the near-cup test above uses 20.
    ball.m_holePos = {0, 0, -100, 0};
    GolfVec end;
    ball.GetGroundGuideEnd(&end, 1.0f);
    EXPECT_NEAR(end.z, -10.0f, 0.05f);
}

// Alpha moves by 2 a call. Fifty calls take it from 100 to 0 at index 49, index 50 repeats 0,
// fifty more reach 100 at index 100, and index 101 repeats 100. A full cycle is therefore 102
// calls, and 104 samples include the start of the next descent.
TEST_F(GolfGuides, TheGuideAlphaPulsesDownAndUpTurningOnceAtEachEnd) {
    CGolfBall ball(1);
    std::vector<float> seen;
    for (int32_t i = 0; i < 104; ++i) {
        ball.PulseGuideAlpha();
        seen.push_back(ball.m_guideAlpha);
    }
    EXPECT_EQ(seen[0], 98.0f);
    EXPECT_EQ(seen[49], 0.0f);
    EXPECT_EQ(seen[50], 0.0f) << "the turn at the bottom costs one call";
    EXPECT_EQ(seen[51], 2.0f);
    EXPECT_EQ(seen[100], 100.0f);
    EXPECT_EQ(seen[101], 100.0f) << "and one at the top";
    EXPECT_EQ(seen[102], 98.0f);
}

TEST_F(GolfGuides, TheTrailKeepsTheNewestPositionFirst) {
    CGolfBall ball(1);
    ball.m_pos = {1, 2, 3, 0};
    // Fills the whole trail with the current position, so m_pos must be set first. After one push
    // the last entry therefore still holds 1.
    ball.ResetTrail();
    ball.m_pos = {4, 5, 6, 0};
    ball.PushTrail();
    EXPECT_EQ(ball.m_trail[0].x, 4.0f);
    EXPECT_EQ(ball.m_trail[1].x, 1.0f);
    EXPECT_EQ(ball.m_trail[mng_golf::kTrailPoints - 1].x, 1.0f);
}

}  // namespace

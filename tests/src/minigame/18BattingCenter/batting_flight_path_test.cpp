/*
 * Checks the flight path of a ball: aimed at a point for a given time, launched with a given
 * velocity, or asked when it meets a plane. Aim and Launch fill a path in place, and the position,
 * velocity and plane queries then read it, so one of the two has to come first.
 */
#include "src/minigame/18BattingCenter/batting_flight_path.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BallFlightPath, AimedPathStartsAndEndsAtItsPoints) {
    struct Case {
        MGBattingVec p0, p1, g;
        float t, d;
    };
    // The last case starts where it ends, without gravity, and its flight lasts only 0.1 s, so the
    // velocity check at 0.3 s reads that path beyond its arrival.
    const Case cases[] = {
        {{0, 1, 18.44f}, {0.1f, 0.8f, 0}, {0.3f, -0.6f, 0}, 0.7f, 0.74f},
        {{0, 1, 0}, {3, 5, -20}, {0, -9.8f, 0}, 1.6f, 0.5f},
        {{2, 2, 2}, {2, 2, 2}, {0, 0, 0}, 0.1f, 0.99f},
    };
    for (const Case& c : cases) {
        BallFlightPath path;
        BallFlightPath::Aim(path, c.p0, c.p1, c.t, c.g, c.d);
        const MGBattingVec start = path.PositionAt(0.0f), end = path.PositionAt(c.t);
        EXPECT_NEAR(start.x, c.p0.x, 1e-5f);
        EXPECT_NEAR(start.z, c.p0.z, 1e-5f);
        EXPECT_NEAR(end.x, c.p1.x, 1e-4f);
        EXPECT_NEAR(end.y, c.p1.y, 1e-4f);
        EXPECT_NEAR(end.z, c.p1.z, 1e-4f);
        // The velocity is the derivative of the position.
        const float h = 1e-3f;
        const MGBattingVec v = path.VelocityAt(0.3f);
        EXPECT_NEAR((path.PositionAt(0.3f + h).y - path.PositionAt(0.3f - h).y) / (2 * h), v.y, 2e-2f);
    }
}

TEST(BallFlightPath, LaunchedPathTargetsWhereItIsAfterOneSecond) {
    BallFlightPath path;
    BallFlightPath::Launch(path, {0, 1, 0}, {2, 4, 0}, {0, -9.8f, 0}, 0.8f);
    EXPECT_FLOAT_EQ(path.T, 1.0f);
    EXPECT_FLOAT_EQ(path.P1.y, path.PositionAt(1.0f).y);
}

TEST(BallFlightPath, ADragBaseOf1IsClampedInsteadOfDividingByZero) {
#ifdef NDEBUG
    // Whatever base is used in place of these, the path must still arrive at z = 10 after 1 s, not
    // merely stay finite.
    for (float d : {1.0f, 0.0f, 2.0f}) {
        BallFlightPath path;
        BallFlightPath::Aim(path, {0, 0, 0}, {0, 0, 10}, 1.0f, {0, 0, 0}, d);
        EXPECT_TRUE(std::isfinite(path.k)) << d;
        EXPECT_TRUE(std::isfinite(path.V0.z)) << d;
        EXPECT_NEAR(path.PositionAt(1.0f).z, 10.0f, 1e-2f) << d;
    }
#else
    EXPECT_FLOAT_EQ(BallFlightPath::ClampDrag(0.5f), 0.5f);
#endif
}

TEST(BallFlightPath, TimeToPlaneFindsTheFirstCrossingOrAnswersTheLowestFloat) {
    BallFlightPath fall;
    BallFlightPath::Launch(fall, {0, 2, 0}, {1, 0, 0}, {0, -9.8f, 0}, 0.9f);
    // Without drag a fall from 2 under 9.8 takes sqrt(2 * 2 / 9.8) = 0.639 s; the drag may shift
    // that by about 0.05 at most.
    const float t = fall.TimeToPlane(0.0f, {0, 1, 0}, 0.0f);  // the floor
    ASSERT_GT(t, 0.0f);
    EXPECT_NEAR(fall.PositionAt(t).y, 0.0f, 2e-2f);
    EXPECT_NEAR(t, 0.64f, 0.05f);

    BallFlightPath rise;
    BallFlightPath::Launch(rise, {0, 2, 0}, {0, 1, 0}, {0, 0.5f, 0}, 0.9f);
    EXPECT_EQ(rise.TimeToPlane(0.0f, {0, 1, 0}, 0.0f), kBallPathNoTime) << "moving away from the plane";

    BallFlightPath hover;
    BallFlightPath::Launch(hover, {0, -5, 0}, {0, 0, 0}, {0, 0, 0}, 0.9f);
    EXPECT_EQ(hover.TimeToPlane(0.0f, {0, 1, 0}, 0.0f), kBallPathNoTime) << "never reached within 120 s";
}

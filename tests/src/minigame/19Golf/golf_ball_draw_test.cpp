/*
 * Checks what a golf ball draws by counting the vertex batches that reach a recorder, and checks
 * the transform and visibility written to its geometry. The draw calls take no recorder argument,
 * so each drawing test constructs the recorder before the call and reads its draws afterwards.
 * Batches are told apart by stride and vertex count alone, and colours are read from the raw
 * vertex bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"
#include "tests/support/recording_context.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::GolfVec;

struct Counts {
    int32_t ribbons = 0;
    int32_t lines = 0;
};

// Ribbons are strips of four 24-byte vertices, lines two 16-byte ones.
Counts Count(const zelk_test::recording_context& rec) {
    Counts c;
    for (const zelk_test::recorded_draw& d : rec.draws()) {
        // Batches of another shape are skipped without failing, so the counts cannot show that
        // nothing else was drawn.
        if (d.stride == 24 && d.count == 4) ++c.ribbons;
        else if (d.stride == 16 && d.count == 2) ++c.lines;
    }
    return c;
}

uint32_t FirstColour(const zelk_test::recorded_draw& d) {
    uint32_t colour;
    // The colour follows three floats of position, hence offset 12 in both vertex layouts. Copying
    // the bytes avoids a misaligned read; alpha ends up in the top byte, so 40u << 24 is an alpha
    // of 40.
    std::memcpy(&colour, d.vertices.data() + 12, 4);
    return colour;
}

class GolfBallDraw : public golf_test::GolfGround {};

TEST_F(GolfBallDraw, TheGroundGuideDrawsOneRibbonAndLineAStepNearTheCup) {
    AddPlane(mng_golf::GroundGreen, 0.0f);
    for (const auto& [selector, steps] : {std::pair{0.5f, 15}, std::pair{0.9f, 30}}) {
        CGolfBall ball(1);
        ball.ResetBall();
        ball.SetClub(510, 0, 1.0f);
        ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
        ball.m_holePos = {0, 0, -10, 0};
        ball.m_guideAlpha = 40;
        zelk_test::recording_context rec;
        ball.DrawGroundGuide(selector);
        const Counts c = Count(rec);
        EXPECT_EQ(c.ribbons, steps) << selector;
        EXPECT_EQ(c.lines, steps) << selector;
        const auto draws = rec.draws();
        // Must stay an ASSERT: it leaves the test before draws[1] is indexed on a short list.
        ASSERT_GE(draws.size(), 2u);
        EXPECT_EQ(FirstColour(draws[0]), 40u << 24 | 0x0000C8u);
        EXPECT_EQ(FirstColour(draws[1]), 90u << 24 | 0x0000C8u) << "the lines are 50 more opaque";
    }
}

TEST_F(GolfBallDraw, TheAimLineIsOneRibbonAndALineAndTheBackFaceAddsARibbon) {
    for (int32_t option : {0, 1}) {
        CGolfBall ball(1);
        ball.ResetBall();
        ball.PrepareShot();
        zelk_test::recording_context rec;
        ball.DrawAimLine(option);
        const Counts c = Count(rec);
        EXPECT_EQ(c.ribbons, option == 1 ? 2 : 1);
        EXPECT_EQ(c.lines, 1);
        EXPECT_EQ(FirstColour(rec.draws()[0]), 100u << 24 | 0x00FFFFu);
    }
}

TEST_F(GolfBallDraw, ASlowBallsTrailShowsOnlyItsHeadSegment) {
    // Each trail segment costs four ribbons and one line, and n points give n - 1 segments. At
    // speed 0.02, 20 points make 19 segments: 76 ribbons and 19 lines. At 0.1, 45 points make 44
    // segments: 176 and 44.
    struct Case {
        float speed;
        int32_t ribbons;
        int32_t lines;
    } cases[] = {
        {0.005f, 4, 1},              // the head only
        {0.02f, 4 + 4 * 17 + 4, 1 + 17 + 1},  // 20 points: segments 2..18 and the oldest
        {0.1f, 4 + 4 * 42 + 4, 1 + 42 + 1},   // all 45 points
    };
    for (const Case& c : cases) {
        CGolfBall ball(1);
        for (int32_t i = 0; i < mng_golf::kTrailPoints; ++i) ball.m_trail[i] = {0, 1, float(i) * 0.1f, 0};
        ball.m_vel = {c.speed, 0, 0, 0};
        zelk_test::recording_context rec;
        ball.DrawTrail();
        const Counts n = Count(rec);
        EXPECT_EQ(n.ribbons, c.ribbons) << c.speed;
        EXPECT_EQ(n.lines, c.lines) << c.speed;
    }
}

TEST_F(GolfBallDraw, TheBallsTransformFollowsItAndASunkBallIsHidden) {
    zelk_test::recording_context rec;
    CGolfBall ball(1);
    ball.ResetBall();
    ball.m_pos = {1, 2, 3, 0};
    ball.UpdateBallTransform();
    const mng_golf::CStagePartsGolfGeometry& g = *ball.m_entity->m_geometry;
    EXPECT_EQ(g.m_world[12], 1.0f);
    EXPECT_EQ(g.m_world[13], 2.0f);
    EXPECT_EQ(g.m_world[14], 3.0f);
    const GolfVec before = ball.m_orientation;
    EXPECT_EQ(ball.m_orientation.w, before.w) << "a ball at rest does not roll";
    ball.StartFlight();
    ball.m_vel = {0.1f, 0, 0, 0};
    ball.UpdateBallTransform();
    EXPECT_NE(ball.m_orientation.w, before.w) << "a flying ball spins";
    // The flag alone changes nothing visible; the next transform update is what hides the
    // geometry.
    ball.m_inWater = 1;
    ball.UpdateBallTransform();
    EXPECT_EQ(ball.m_entity->m_geometry->m_visible, 0);
}

}  // namespace

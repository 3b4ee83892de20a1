/*
 * Checks the arithmetic that fits the golfer to sloping ground. Two foot probes, a root height and
 * the club bone's offset go in; a body drop, a shift and a wrist turn come out, or a result marked
 * as not applied. A separate check decides whether a new offset is different enough to replace the
 * one in use.
 */
#include "src/minigame/19Golf/golf_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mng_golf::ComputeGolfSlopeStance;
using mng_golf::GolfFootProbe;

TEST(GolfSlopeStance, TheBodyDropsToTheLowerFootOnly) {
    const struct {
        GolfFootProbe feet[2];
        bool applied;
        float drop;
    } cases[] = {
        {{{true, 0.0f}, {true, 0.2f}}, false, 0.0f},       // level or higher ground
        {{{false, 0.0f}, {false, 0.0f}}, false, 0.0f},     // nothing within reach
        {{{true, -0.005f}, {true, 0.0f}}, true, -0.015f},  // 0.005 below the root
        {{{false, -5.0f}, {true, -0.1f}}, true, -0.11f},   // a miss leaves the ground height alone
    };
    for (const auto& c : cases) {
        // The drop is the lowest hit relative to the root height 0, less another 0.01: a foot at
        // -0.1 gives -0.11. The probe that missed at -5 is ignored.
        const mng_golf::GolfSlopeStance s = ComputeGolfSlopeStance(0.0f, c.feet, 0.3f, -0.6f);
        EXPECT_EQ(s.applied, c.applied);
        EXPECT_NEAR(s.drop, c.drop, 1e-6f);
        if (!c.applied) {
            EXPECT_EQ(s.dx, 0.0f);
            EXPECT_EQ(s.turn, 0.0f);
        }
    }
}

TEST(GolfSlopeStance, TheWristTurnKeepsTheClubLengthAndClampsTheArcsine) {
    const GolfFootProbe low[2] = {{true, -0.05f}, {true, 0.0f}};
    const mng_golf::GolfSlopeStance s = ComputeGolfSlopeStance(0.0f, low, 0.3f, -0.4f);
    ASSERT_TRUE(s.applied);
    EXPECT_NEAR(s.drop, -0.06f, 1e-6f);
    // The club end turned by the wrist angle lands drop lower at the offset dx.
    const float l = 0.5f, a1 = std::atan2(-0.4f, 0.3f) + s.turn;
    // The bone (0.3, -0.4) has length 0.5. After the turn its end must be at height -0.46, the old
    // -0.4 plus the drop of -0.06.
    EXPECT_NEAR(std::sin(a1) * l, -0.4f + s.drop, 1e-5f);
    EXPECT_NEAR(std::cos(a1) * l - 0.3f, s.dx, 1e-5f);

    const GolfFootProbe deep[2] = {{true, -3.0f}, {true, 0.0f}};
    // The drop of about -3 asks for a sine far below -1, which an unclamped arcsine would turn
    // into NaN. Clamped, the club points straight down at minus a quarter turn.
    const mng_golf::GolfSlopeStance c = ComputeGolfSlopeStance(0.0f, deep, 0.3f, -0.4f);
    ASSERT_TRUE(c.applied);
    EXPECT_TRUE(std::isfinite(c.turn));
    EXPECT_NEAR(std::atan2(-0.4f, 0.3f) + c.turn, -1.5707963f, 1e-5f) << "clamped to -1";
}

TEST(GolfSlopeStance, AClubBoneOnTheAxisGivesNoTurnInsteadOfNaN) {
    const GolfFootProbe low[2] = {{true, -0.1f}, {true, 0.0f}};
    // Both bone offsets are zero, so the length is zero and there is no angle to work out.
    const mng_golf::GolfSlopeStance s = ComputeGolfSlopeStance(0.0f, low, 0.0f, 0.0f);
    EXPECT_FALSE(s.applied);
    EXPECT_EQ(s.turn, 0.0f);
}

TEST(GolfSlopeStance, SmallOffsetChangesKeepTheOldOffsetUnlessTheFeetWereRefreshed) {
    const float kept[3] = {0.1f, -0.2f, 0.0f};
    const float near[3] = {0.1f, -0.2f + 0.009f, 0.0f};
    const float far[3] = {0.1f, -0.2f + 0.011f, 0.0f};
    // The limit lies between a change of 0.009 and one of 0.011. With the last argument at 1 even
    // an identical offset counts as changed.
    EXPECT_FALSE(mng_golf::GolfSlopeOffsetChanged(kept, near, 0));
    EXPECT_TRUE(mng_golf::GolfSlopeOffsetChanged(kept, far, 0));
    EXPECT_TRUE(mng_golf::GolfSlopeOffsetChanged(kept, near, 1));
    EXPECT_TRUE(mng_golf::GolfSlopeOffsetChanged(kept, kept, 1));
}

}  // namespace

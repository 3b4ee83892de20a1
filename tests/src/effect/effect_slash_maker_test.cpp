/*
 * Builds short bone tracks with known motion, runs them through the slash ribbon makers and
 * compares the samples with geometry worked out by hand. A track and an input describing the blade
 * go into Make, which fills a fixed number of samples, each with an inner and an outer point. The
 * arc maker fits a circle through three tip positions and falls back to a straight ribbon when
 * they lie on a line. The linear maker builds thrusts from a single sample and the global random
 * state, so its tests set that state first.
 */
#include "src/effect/effect_slash_maker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/random15.h"

namespace {
namespace effect_slash_maker_test {

constexpr float kPi = 3.14159265f;

struct P3 {
    float x, y, z;
};

// A track whose bone only translates: sample i (oldest first) sits at positions[i] at times[i].
EffectMatrixTrack TranslatingTrack(std::initializer_list<P3> positions, std::initializer_list<float> times) {
    EffectMatrixTrack track;
    // The times are walked without a bounds check, so there must be at least one for each
    // position.
    auto t = times.begin();
    for (const P3& p : positions) {
        // The translation sits in the last row, so points are row vectors multiplied from the
        // left.
        const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {p.x, p.y, p.z, 1}};
        track.Push(m, *t++);
    }
    return track;
}

EffectSlashMakerInput Input(const EffectMatrixTrack& track, P3 tip, float width, float duration) {
    // The input keeps only a pointer, so the track must outlive it. Shape limits start from the
    // zeroed struct, and tests that need them set them afterwards.
    EffectSlashMakerInput in{};
    in.track = &track;
    in.tip[0] = tip.x, in.tip[1] = tip.y, in.tip[2] = tip.z, in.tip[3] = 1;
    in.width = width;
    in.duration = duration;
    in.anchor[0] = 5, in.anchor[1] = 5, in.anchor[2] = 5, in.anchor[3] = 1;
    return in;
}

float Distance(const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool AllFinite(const EffectSlashLocasMakerBase& maker) {
    for (uint32_t i = 0; i < maker.GetCount(); ++i)
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(maker.GetSample(i)->inner[k]) || !std::isfinite(maker.GetSample(i)->outer[k])) return false;
    // An empty maker counts as a failure, so the check cannot pass just because there was nothing
    // to look at.
    return maker.GetCount() > 0;
}

TEST(EffectSlashMakerTest, ThreeTipsOnALineGiveTheStraightRibbonCentredOnTheAnchor) {
    const EffectMatrixTrack track = TranslatingTrack({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    const EffectSlashMakerInput in = Input(track, {0, 0, 1}, 0.25f, 0.5f);
    EffectSlashArcMakerBuff<64> arc;
    ASSERT_TRUE(arc.Make(in));
    ASSERT_EQ(arc.GetCount(), 64u);
    // v = (1, 0, 0) per time unit, d = B·v: inner from anchor + d to anchor - d, outer a width along the blade.
    const EffectSlashSample* first = arc.GetSample(0);
    const EffectSlashSample* last = arc.GetSample(63);
    EXPECT_FLOAT_EQ(first->parameter, -0.5f);
    EXPECT_FLOAT_EQ(last->parameter, 0.5f);
    // B is 0.5 and v is 1 along x, so the inner edge runs from 5 + 0.5 to 5 - 0.5. The blade
    // points along z, which puts the outer edge at 5 + 0.25.
    EXPECT_FLOAT_EQ(first->inner[0], 5.5f);
    EXPECT_FLOAT_EQ(last->inner[0], 4.5f);
    EXPECT_FLOAT_EQ(first->outer[2], 5.25f);
    EXPECT_EQ(arc.GetSample(64), nullptr);

    EffectSlashArcMakerBuff<64> straight;
    ASSERT_TRUE(straight.MakeStraight(in));
    // Three points on a line have no circle, so Make has to give the same ribbon as MakeStraight.
    for (uint32_t i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(straight.GetSample(i)->inner[0], arc.GetSample(i)->inner[0]) << i;

    const EffectMatrixTrack shortTrack = TranslatingTrack({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    // Two samples are too few for an arc. The failed call also empties the maker, so the 64
    // samples of the earlier ribbon cannot be taken for a result.
    EXPECT_FALSE(arc.Make(Input(shortTrack, {0, 0, 1}, 0.25f, 0.5f)));
    EXPECT_EQ(arc.GetCount(), 0u);
}

// Tips on the unit circle about the origin in the x-z plane; the tip sits at the bone's origin.
EffectMatrixTrack CircleTrack(float step, float dt) {
    return TranslatingTrack({{std::cos(0.0f), 0, std::sin(0.0f)},
                             {std::cos(step), 0, std::sin(step)},
                             {std::cos(2 * step), 0, std::sin(2 * step)}},
                            {0, dt, 2 * dt});
}

float AngleAtOrigin(const float* a, const float* b) {
    // Rounding can push the cosine just past 1, where acos returns NaN, hence the clamp. The
    // result is at most pi, so this only suits arcs shorter than half a turn.
    const float dot = (a[0] * b[0] + a[2] * b[2]) / (std::hypot(a[0], a[2]) * std::hypot(b[0], b[2]));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot)));
}

TEST(EffectSlashMakerTest, AnArcFollowsTheFittedCircleAndHonoursItsLengthLimits) {
    // Speed: a chord of about 0.3 over 2 time units, so the natural ribbon length 2·s·B is about 0.3.
    const float step = 0.3f, dt = 2.0f, B = 1.0f;
    const EffectMatrixTrack track = CircleTrack(step, dt);
    // The chord is 2 * sin(0.15) = 0.299 and takes 2 time units, so the speed is 0.149 and the
    // natural length 2 * 0.149 * 1 = 0.299. On a unit circle that length is also the angle in
    // radians.
    const float speed = 2.0f * std::sin(step / 2) / dt;
    struct Row {
        const char* what;
        float lmin, lmax;
        float length;  // expected arc length along the unit circle
    };
    const Row rows[] = {
        {"natural", 0, 0, 2 * speed * B},
        {"stretched to LMIN", 1.0f, 0, 1.0f},
        {"shortened to LMAX", 0, 0.1f, 0.1f},
    };
    for (const Row& row : rows) {
        EffectSlashMakerInput in = Input(track, {0, 0, 0}, 0.5f, B);
        in.shape.LMIN = row.lmin;
        in.shape.LMAX = row.lmax;
        EffectSlashArcMakerBuff<64> arc;
        ASSERT_TRUE(arc.Make(in)) << row.what;
        // Steps of 21 visit samples 0, 21, 42 and 63, both ends included. The points lie 1 and 1.5
        // from the origin, so an arc follows the fitted circle and not the anchor at (5, 5, 5).
        for (uint32_t i = 0; i < 64; i += 21) {
            EXPECT_NEAR(std::hypot(arc.GetSample(i)->inner[0], arc.GetSample(i)->inner[2]), 1.0f, 1e-4f) << row.what;
            EXPECT_NEAR(std::hypot(arc.GetSample(i)->outer[0], arc.GetSample(i)->outer[2]), 1.5f, 1e-4f) << row.what;
        }
        EXPECT_NEAR(AngleAtOrigin(arc.GetSample(0)->inner, arc.GetSample(63)->inner), row.length, 1e-3f) << row.what;
    }
    // A minimum radius of 3 widens the circle about the newest tip: the centre moves to h - 3·unit(h).
    EffectSlashMakerInput in = Input(track, {0, 0, 0}, 0.5f, B);
    // ALIM is chosen so that ALIM * speed * B / pi equals 3, which is about 63.1 here. The fitted
    // radius of 1 is below that and gets raised.
    in.shape.ALIM = 3.0f * kPi / (speed * B);
    EffectSlashArcMakerBuff<64> wide;
    ASSERT_TRUE(wide.Make(in));
    const float h[3] = {std::cos(2 * step), 0, std::sin(2 * step)};
    // The newest tip h has length 1, so h - 3h = -2h. The inner edge then lies 3 from this centre
    // and the outer edge 3.5.
    const float centre[4] = {h[0] * -2.0f, 0, h[2] * -2.0f, 1};
    for (uint32_t i = 0; i < 64; i += 9) {
        EXPECT_NEAR(Distance(wide.GetSample(i)->inner, centre), 3.0f, 1e-3f) << i;
        EXPECT_NEAR(Distance(wide.GetSample(i)->outer, centre), 3.5f, 1e-3f) << i;
    }
}

TEST(EffectSlashMakerTest, AFullTurnSpiralsAlongTheAxis) {
    const EffectMatrixTrack track = CircleTrack(0.3f, 0.01f);  // fast: the ribbon is far longer than the circle
    EffectSlashMakerInput in = Input(track, {0, 0, 0}, 0.5f, 1.0f);
    EffectSlashArcMakerBuff<64> arc;
    ASSERT_TRUE(arc.Make(in));
    const float speed = 2.0f * std::sin(0.15f) / 0.01f;
    // The speed is 29.9 and the angle 59.8 radians, about nine and a half turns. At 0.1 / (2 pi) =
    // 0.0159 per radian the ends lie 0.95 apart in height, which keeps the turns from overlapping.
    const float theta = 2.0f * speed;  // R = 1
    ASSERT_GE(theta, 2 * kPi);
    // The centre climbs 0.1 per turn along the axis (y); the ends differ by that much.
    EXPECT_NEAR(std::fabs(arc.GetSample(0)->inner[1] - arc.GetSample(63)->inner[1]), theta * 0.015915494f, 1e-3f);
    EXPECT_TRUE(AllFinite(arc));
}

TEST(EffectSlashMakerTest, EqualSampleTimesGiveAStillRibbonInsteadOfInfinities) {
    // No time passes between the samples, so a plain distance over time would be infinite. The
    // speed has to count as 0 instead, for the fitted arc as well as for the straight ribbon.
    EffectMatrixTrack arcTrack = CircleTrack(0.3f, 0.0f);
    EffectSlashArcMakerBuff<64> arc;
    ASSERT_TRUE(arc.Make(Input(arcTrack, {0, 0, 0}, 0.5f, 1.0f)));
    EXPECT_TRUE(AllFinite(arc));
    const EffectMatrixTrack line = TranslatingTrack({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {3, 3, 3});
    ASSERT_TRUE(arc.MakeStraight(Input(line, {0, 0, 1}, 0.5f, 1.0f)));
    EXPECT_TRUE(AllFinite(arc));
    EXPECT_FLOAT_EQ(arc.GetSample(0)->inner[0], 5.0f);  // no motion: every inner point on the anchor
}

TEST(EffectSlashMakerTest, AThrustRibbonRepeatsWithTheSameDrawsAndKeepsItsWidthForABladeAlongUp) {
    const EffectMatrixTrack track = TranslatingTrack({{0, 0, 0}}, {0});
    struct Row {
        const char* what;
        P3 tip;
    };
    // A blade parallel to the up axis is the special case: a side vector made by crossing the two
    // would be zero and the ribbon would lose its width.
    for (const Row& row : {Row{"blade along z", {0, 0, 1}}, Row{"blade along up", {0, 1, 0}}}) {
        const EffectSlashMakerInput in = Input(track, row.tip, 0.2f, 0.5f);
        g_Random15State = 1234;
        EffectSlashLinearMakerBuff<64> a, b;
        ASSERT_TRUE(a.Make(in)) << row.what;
        const uint32_t after = g_Random15State;
        g_Random15State = 1234;
        // Advancing the generator three times from the same seed must reach the state that Make
        // left behind. A changed number of draws would shift the random values of whatever draws
        // next.
        Random15(), Random15(), Random15();
        EXPECT_EQ(g_Random15State, after) << row.what;  // exactly three draws
        g_Random15State = 1234;
        ASSERT_TRUE(b.Make(in));
        for (uint32_t i = 0; i < 64; ++i) {
            EXPECT_EQ(a.GetSample(i)->inner[0], b.GetSample(i)->inner[0]) << row.what;
            EXPECT_NEAR(Distance(a.GetSample(i)->inner, a.GetSample(i)->outer), 0.2f, 1e-4f) << row.what << " " << i;
        }
        // The centre runs from anchor + B·d to anchor - B·d along the blade (d = 2.5 × the tip offset).
        EXPECT_FLOAT_EQ(a.GetSample(63)->parameter, 1.0f);
    }
    EffectMatrixTrack empty;
    EffectSlashLinearMakerBuff<64> none;
    EXPECT_FALSE(none.Make(Input(empty, {0, 0, 1}, 0.2f, 0.5f)));
}

TEST(EffectSlashMakerTest, TheThrustScoreIsPositiveOnlyForMotionAlongTheBlade) {
    struct Row {
        const char* what;
        EffectMatrixTrack track;
        float sign;
    };
    const Row rows[] = {
        {"along the blade", TranslatingTrack({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {0, 1, 2}), 1},
        {"backwards", TranslatingTrack({{0, 0, 2}, {0, 0, 1}, {0, 0, 0}}, {0, 1, 2}), -1},
        {"sideways", TranslatingTrack({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}), 0},
        {"one sample", TranslatingTrack({{0, 0, 0}}, {0}), 0},
    };
    const float tip[4] = {0, 0, 2, 1};
    for (const Row& row : rows) {
        const float score = EffectSlashThrustScore(row.track, tip);
        if (row.sign == 0) {
            EXPECT_FLOAT_EQ(score, 0.0f) << row.what;
        } else {
            // The motion is 1 per time unit along a tip offset of length 2, yet the expected score
            // is 1 + 0.8 * 1. The blade thus counts only as a direction, and its length does not
            // enter.
            EXPECT_NEAR(score, row.sign * 1.8f, 1e-5f) << row.what;  // 1 + 0.8 × 1
        }
    }
}

TEST(EffectSlashMakerTest, TheCircleCentreOfThreePointsOrNoneOnALine) {
    // All three points lie 2 away from (1, 1, 2), which is the centre to be found.
    const float a[4] = {3, 1, 2, 1}, b[4] = {1, 3, 2, 1}, c[4] = {-1, 1, 2, 1};
    float centre[4];
    ASSERT_TRUE(EffectSlashCircleCentre(centre, a, b, c));
    EXPECT_NEAR(centre[0], 1.0f, 1e-5f);
    EXPECT_NEAR(centre[1], 1.0f, 1e-5f);
    EXPECT_NEAR(centre[2], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(centre[3], 1.0f);
    // Together with a and c this point lies on the line y = 1, z = 2, so no circle passes through
    // the three.
    const float d[4] = {5, 1, 2, 1};
    EXPECT_FALSE(EffectSlashCircleCentre(centre, a, c, d));
}

}  // namespace effect_slash_maker_test
}  // namespace

/*
 * Checks the table tennis scoring, stroke timing, stamina, animation speed and court geometry
 * against worked numbers, mostly held in small case tables. The rules take their times and random
 * draws as arguments, so each result here is repeatable. The swing-plan tests pass a planned
 * release back through the grading function, so planner and grader must agree on where the perfect
 * window lies. The heat-row picks depend on the shared g_TTennis, so that test resets it first and
 * puts the saved copy back.
 */
#include "src/minigame/29TableTennis/tt_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_motion_speed.h"

namespace {

TEST(TTennisRules, AGameGoesToElevenAndAfterTenAllNeedsATwoPointLead) {
    struct Case {
        uint32_t p0, p1;
        bool deuce, ranking;
        int32_t winner;
    };
    // The winner is a player index, or -1 while the game is open. Without deuce 11 points are
    // enough; with it 11-10 stays open because the lead is one, and 12-10 goes to player 0.
    const Case cases[] = {
        {11, 5, false, false, 0}, {7, 11, false, false, 1}, {10, 9, false, false, -1},
        {11, 10, true, false, -1}, {12, 10, true, false, 0}, {11, 13, true, false, 1},
        {11, 0, false, true, -1},  // no game is ever won in the ranking run
    };
    for (const Case& c : cases) {
        const uint32_t points[2] = {c.p0, c.p1};
        EXPECT_EQ(TTennisGameWinner(points, c.deuce, c.ranking), c.winner) << c.p0 << "-" << c.p1;
    }
}

TEST(TTennisRules, TheGradeOfAReleaseFollowsItsWindowsAndOnlyTheMiddleFiveStrike) {
    // The graded value is the time left until impact at the release, so a larger value means an
    // earlier stroke. Grade 0 is far too early (lead + 0.5), grade 3 sits on the lead, and grade 6
    // is too late (lead - 0.45 leaves about 0.017 s).
    const float lead = 0.46666667f;
    struct Case {
        float a;
        int32_t grade;
    };
    const Case cases[] = {{lead + 0.5f, 0}, {lead + 0.3f, 1}, {lead + 0.1f, 2}, {lead, 3},
                          {lead - 0.2f, 4}, {lead - 0.35f, 5}, {lead - 0.45f, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(TTennisStrokeGrade(c.a, lead), c.grade) << c.a;
        EXPECT_EQ(TTennisGradeStrikes(c.grade), c.grade != 0 && c.grade != 6);
    }
    // Grades 1 and 5 always aim with no quality; the perfect window with all of it.
    EXPECT_EQ(TTennisStrokeQuality(lead + 0.3f, lead), 0.0f);
    EXPECT_EQ(TTennisStrokeQuality(lead - 0.35f, lead), 0.0f);
    EXPECT_EQ(TTennisStrokeQuality(lead, lead), 1.0f);
    // Just outside the perfect window keeps almost all; near the early bound almost none.
    EXPECT_GT(TTennisStrokeQuality(lead + 0.07f, lead), 0.95f);
    // Quality falls as the release gets earlier: 0.07 s early still scores above 0.95, 0.26 s
    // early less than 0.05.
    EXPECT_LT(TTennisStrokeQuality(lead + 0.26f, lead), 0.05f);
    // A lead so short that the bounds meet at 1/15 s never divides by zero.
    EXPECT_TRUE(std::isfinite(TTennisStrokeQuality(0.1f, 0.0f)));
}

TEST(TTennisRules, FlightTimeAndHeatFollowTheGradeAndTheCharge) {
    // A full charge halves the flight of a grade 3 stroke from 0.8 to 0.4. Without charge, grade 2
    // takes 1.2 times as long (0.96) and grade 5 takes 1.5 times as long (1.2).
    EXPECT_FLOAT_EQ(TTennisReturnFlightTime(0.0f, 3), 0.8f);
    EXPECT_FLOAT_EQ(TTennisReturnFlightTime(1.0f, 3), 0.4f);
    EXPECT_FLOAT_EQ(TTennisReturnFlightTime(0.0f, 2), 0.96f);
    EXPECT_FLOAT_EQ(TTennisReturnFlightTime(0.0f, 5), 1.2f);
    EXPECT_FLOAT_EQ(TTennisGradeHeat(3), 0.125f);
    EXPECT_FLOAT_EQ(TTennisGradeHeat(4), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(TTennisGradeHeat(1), 0.0f);
}

TEST(TTennisRules, AFreshComputerReleasesAtThePerfectCentreAndATiredOneTooLate) {
    const float lead = 0.33333334f, impact = 2.0f;
    // At full freshness the random draw r must not move the release: with impact at 2 and a lead
    // of 1/3 it stays near 1.6667.
    for (float r : {0.0f, 0.5f, 1.0f}) {
        const TTennisSwingPlan fresh = TTennisPlanComputerSwing(impact, lead, 1.0f, r, 1.0f, 0.0f);
        EXPECT_EQ(TTennisStrokeGrade(impact - fresh.release, lead), 3) << r;
        EXPECT_NEAR(impact - fresh.release, lead, 1e-5f);
    }
    const TTennisSwingPlan tired = TTennisPlanComputerSwing(impact, lead, 0.0f, 0.5f, 1.0f, 0.0f);
    // With no freshness left and a draw of 0.5 the release falls on the impact itself, leaving 0
    // s, which grades 6 and misses.
    EXPECT_EQ(tired.release, impact);
    EXPECT_EQ(TTennisStrokeGrade(impact - tired.release, lead), 6);
    // A long charge (c at least 0.5) presses at once; a short one just before the release.
    EXPECT_EQ(tired.press, 0.0f);
    const TTennisSwingPlan quick = TTennisPlanComputerSwing(impact, lead, 1.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_NEAR(quick.press, quick.release - 1.0f / 30.0f, 1e-6f);
}

TEST(TTennisRules, TheRankingComputerIsLooseEarlyAndExactFromTheSixteenthStroke) {
    const float lead = 0.2f, impact = 1.5f;
    // At 16/16 the off-centre draw of 0.9 has no effect.
    const TTennisSwingPlan exact = TTennisPlanRankingSwing(impact, lead, 16.0f / 16.0f, 0.9f);
    // The target is the middle of the perfect window. For a lead of 0.2 the bounds are 0.1333 and
    // 0.2667, so the release comes 0.2 before impact, at 1.3. The max keeps the late bound from
    // dropping below 1/15 for short leads.
    EXPECT_NEAR(impact - exact.release, (std::max(1.0f / 15, lead - 1.0f / 15) + (lead + 1.0f / 15)) / 2, 1e-5f);
    EXPECT_EQ(exact.press, 0.0f);  // c = 0.5 presses at once
    // At 1/16 the draw spreads the release to both sides: 0 gives one earlier than the exact time,
    // 1 a later one.
    const TTennisSwingPlan early = TTennisPlanRankingSwing(impact, lead, 1.0f / 16.0f, 0.0f);
    const TTennisSwingPlan late = TTennisPlanRankingSwing(impact, lead, 1.0f / 16.0f, 1.0f);
    EXPECT_LT(early.release, exact.release);
    EXPECT_GT(late.release, exact.release);
}

TEST(TTennisRules, ARunEstimateAboveSevenAndAHalfFramesIsSoftenedBelowThirty) {
    EXPECT_FLOAT_EQ(TTennisSoftRunFrames(7.5f), 7.5f);
    EXPECT_FLOAT_EQ(TTennisSoftRunFrames(5.0f), 5.0f);
    // Only the part above 7.5 is compressed: here an excess of 15 shrinks to 9, giving 16.5.
    EXPECT_FLOAT_EQ(TTennisSoftRunFrames(22.5f), 16.5f);
    EXPECT_LT(TTennisSoftRunFrames(1e6f), 30.0f);
}

TEST(TTennisRules, StaminaOfALevelInterpolatesItsPairs) {
    TTennisStamina s;
    s.SetFromLevel(1, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(s.maxStamina, 0.5f);
    s.SetFromLevel(1, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.maxStamina, 3.0f);
    EXPECT_FLOAT_EQ(s.chargeFresh, 1.0f);
    // Halfway between 0.5 and 6 the result is the geometric mean, about 1.73; a linear blend would
    // give 3.25.
    s.SetFromLevel(2, 0.5f, 0.5f);
    EXPECT_NEAR(s.maxStamina, std::sqrt(0.5f * 6.0f), 1e-5f);  // geometric
    float strength = 0, mix = 0;
    TTennisStaminaInputs(5, 1, &strength, &mix);
    EXPECT_FLOAT_EQ(strength, 0.5f);
    EXPECT_FLOAT_EQ(mix, 0.75f);
    // The stage steps up at 4 and at 8, then stays at 2; both sides of each step are tested.
    EXPECT_EQ(TTennisUndressStage(3), 0);
    EXPECT_EQ(TTennisUndressStage(4), 1);
    EXPECT_EQ(TTennisUndressStage(7), 1);
    EXPECT_EQ(TTennisUndressStage(8), 2);
    EXPECT_EQ(TTennisUndressStage(40), 2);
}

TEST(TTennisRules, CountersStopAtTheTop) {
    // The add is by one and must not wrap: a full counter that rolled over to 0 would lose its
    // whole count.
    EXPECT_EQ(TTennisSaturatingAdd(0xFFFFFFFEu), 0xFFFFFFFFu);
    EXPECT_EQ(TTennisSaturatingAdd(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(TTennisSaturatingAdd(4u), 5u);
}

TEST(TTennisMotionSpeed, TheCurvesKeepTheirBounds) {
    MGTTennisMotSpdAcc acc(0.5f, 0.3f);
    // Ten steps of 0.3 would carry 0.5 to 3.5 without the cap at 1; the falling curve below would
    // likewise reach -2.5 without its floor at 0.
    for (int i = 0; i < 10; ++i) acc.Advance(1.0f);
    EXPECT_EQ(acc.GetSpeed(), 1.0f);
    MGTTennisMotSpdAcc down(0.5f, -0.3f);
    for (int i = 0; i < 10; ++i) down.Advance(1.0f);
    EXPECT_EQ(down.GetSpeed(), 0.0f);
    // Braking ends at normal speed, not at a standstill: 3.0 losing 0.5 a step is down to 1 after
    // four steps and stays there.
    MGTTennisMotSpdAccBrake brake(3.0f, -0.5f);
    for (int i = 0; i < 10; ++i) brake.Advance(1.0f);
    EXPECT_EQ(brake.GetSpeed(), 1.0f);
    MGTTennisMotSpd1 one;
    one.Advance(5.0f);
    one.Release();  // never freed: the object stays usable
    EXPECT_EQ(one.GetSpeed(), 1.0f);
}

TEST(TTennisMotionSpeed, TheChargeCurveReachesBAtTAndApproachesC) {
    // The position should reach 9 after 10 frames, hence the starting speed of 9/10, and then
    // creep towards 12 without reaching it.
    MGTTennisMotSpdCharge charge(10.0f, 9.0f, 12.0f, 1.0f);
    EXPECT_FLOAT_EQ(charge.GetSpeed(), 0.9f);
    for (int i = 0; i < 10; ++i) charge.Advance(1.0f);
    EXPECT_NEAR(charge.position, 9.0f, 1e-4f);
    for (int i = 0; i < 10000; ++i) charge.Advance(1.0f);
    EXPECT_LT(charge.position, 12.0f);
    EXPECT_GT(charge.position, 11.9f);
    const float before = charge.GetSpeed();
    charge.Advance(0.0f);  // a zero step keeps the speed
    EXPECT_EQ(charge.GetSpeed(), before);
}

TEST(TTennisCourt, PointsOfAHalfAndTheSideFrames) {
    struct Case {
        int32_t side;
        float u, v, x, z;
    };
    // On both sides u runs from the player's own end (x = -1.37 or 1.37) to the middle at x = 0.
    // The direction of v is mirrored: z = 9.2375 is v = 1 on side 0 but v = 0 on side 1.
    const Case cases[] = {{0, 0.5f, 0.5f, -0.685f, 10.0f}, {1, 0.5f, 0.5f, 0.685f, 10.0f},
                          {0, 0.0f, 1.0f, -1.37f, 9.2375f}, {1, 1.0f, 0.0f, 0.0f, 9.2375f}};
    for (const Case& c : cases) {
        const MGBattingVec p = GetTTennisTablePoint(c.side, c.u, c.v);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.side << " " << c.u << " " << c.v;
        EXPECT_NEAR(p.z, c.z, 1e-5f);
        EXPECT_FLOAT_EQ(p.y, 0.76f);
        EXPECT_TRUE(IsOnTTennisTable(p));
    }
    // Points are not clamped to the half, so v = 1.2 lands past the edge and is rejected.
    EXPECT_FALSE(IsOnTTennisTable(GetTTennisTablePoint(0, 0.5f, 1.2f)));
    // Side 1 has its origin at x = 1.62, 0.25 beyond the table end, with axis[2] pointing back
    // along -x towards the table.
    const TTennisFrame s1 = GetTTennisSideTransform(1);
    EXPECT_FLOAT_EQ(s1.axis[3].x, 1.62f);
    EXPECT_FLOAT_EQ(s1.axis[2].x, -1.0f);
    EXPECT_FLOAT_EQ(s1.axis[0].z, 1.0f);
}

TEST(TTennisCourt, OpponentRowsAndHeatRowPicks) {
    EXPECT_EQ(GetTTennisOpponentRow(11), 4);
    EXPECT_EQ(GetTTennisOpponentRow(0), 5);
    EXPECT_EQ(GetTTennisOpponentRow(9), 14);
    EXPECT_EQ(GetTTennisOpponentRow(10), 0);
    EXPECT_EQ(GetTTennisOpponentRow(-3), 0);
    EXPECT_EQ(GetTTennisOpponentHActNumber(11), 11);
    EXPECT_EQ(GetTTennisOpponentHActNumber(99), 0);
    TTennisPlayerParam p;
    EXPECT_EQ(p.SetOpponentCharacter(11), 1);
    EXPECT_FLOAT_EQ(p.scale, 0.89f);
    EXPECT_STREQ(p.modelNames[2], "c_at_cpu_yukata_hadake02");
    TTennisPlayerParam q;
    // The call returns 0 here yet still fills in modelName, so 0 alone does not mean that nothing
    // was set. Slot 1 of modelNames stays null.
    EXPECT_EQ(q.SetProtagonistCharacter(7), 0);
    EXPECT_STREQ(q.modelName, "c_cm_hodan_yukata");
    EXPECT_EQ(q.modelNames[1], nullptr);
    const MGTTennisGlobals saved = g_TTennis;
    // The pickers keep their place in g_TTennis, so the sequences below hold only from a fresh
    // state. Each counts down through its own rows and wraps, as in 3, 2, 1, 3.
    g_TTennis = MGTTennisGlobals{};
    const int32_t striker[] = {3, 2, 1, 3};
    const int32_t reaction[] = {7, 6, 5, 4, 7};
    const int32_t finish[] = {10, 9, 8, 10};
    for (int32_t v : striker) EXPECT_EQ(NextTTennisStrikerHeatRow(), v);
    for (int32_t v : reaction) EXPECT_EQ(NextTTennisReactionHeatRow(), v);
    for (int32_t v : finish) EXPECT_EQ(NextTTennisFinishHeatRow(), v);
    g_TTennis = saved;
}

}  // namespace

/*
 * These tests cover a batting ball from pitch to rest: its path and swirl, the swing's contact
 * window and speed, the notices to targets at the path's end, the list that owns the balls, and
 * the slow motion. Time steps are given in units of 1/30 s, so Update(1.0f) moves a ball's t by
 * that much. Most tests place a ball through the list, set its time by hand or step it, and
 * compare with values worked out from the formulas. The last test compares exact bits, so it also
 * fixes the order of the arithmetic.
 */
#include "src/minigame/18BattingCenter/batting_ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/base/fast_math.h"
#include "src/action/action_manager.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_rule.h"
#include "src/minigame/18BattingCenter/batting_slow_motion.h"

namespace {

class BattingBalls : public ::testing::Test {
protected:
    // The globals are copied and reset so that no test sees another's state.
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
    }
    void TearDown() override {
        // The list goes first, so the balls are destroyed while the test's own globals are still
        // in place.
        list.reset();
        g_Batting = saved;
    }
    // Builds a pitch without gravity from z = 18 to z = 0 and puts its clock at t. Only the clock
    // is set; position is not recomputed until the ball is stepped. The list owns the returned
    // ball.
    MGBattingBall* Pitch(float duration, float t) {
        MGBattingBallParams p;
        BallFlightPath::Aim(p.path, {0, 1, 18}, {0, 0.8f, 0}, duration, {0, 0, 0}, 0.74f);
        MGBattingBall* b = list->Create(p);
        b->t = t;
        return b;
    }
    MGBattingGlobals saved;
    std::unique_ptr<MGBattingBallList> list = std::make_unique<MGBattingBallList>();
};

// Records every notice the balls send.
class RecordingRule final : public MGBattingRule {
public:
    void OnTargetHit(const MGBattingTargetHit& hit) override { hits.push_back(hit); }
    std::vector<MGBattingTargetHit> hits;
};

}  // namespace

TEST_F(BattingBalls, TheContactWindowIsTheLastFifthBeforeThePoint01sFromTheEnd) {
    struct Case {
        float T, t, multiplier;
        bool contact;
    };
    // The window ends at T - 0.1 and is a fifth of that long. For T = 0.6 it is 0.4 to 0.5; for T
    // = 10 it opens at 9.9 - 1.98 = 7.92. For T = 0.2 a fifth is only 0.02, so two frames of 1/60
    // s apply and it opens at 0.1 - 0.033 = 0.067, or at 0.033 with multiplier 2. The 0.4 case
    // lies right on the edge, so a change in rounding can flip it.
    const Case cases[] = {
        {0.6f, 0.4f, 1, true}, {0.6f, 0.39f, 1, false}, {0.6f, 0.49f, 1, true},
        {10.0f, 7.9f, 1, false}, {10.0f, 7.93f, 1, true},
        // On a short path the last two frames before T - 0.1 are the longer window (four at half rate).
        {0.2f, 0.06f, 1, false}, {0.2f, 0.07f, 1, true}, {0.2f, 0.04f, 2, true}, {0.2f, 0.03f, 2, false},
    };
    for (const Case& c : cases) {
        MGBattingBall* b = Pitch(c.T, c.t);
        EXPECT_EQ(SwingInContact(*b, c.multiplier), c.contact) << c.T << " " << c.t << " x" << c.multiplier;
        list->Remove(b);
    }
}

TEST_F(BattingBalls, BallsWithinPoint1sOfTheirEndAreNeverSwingCandidates) {
    MGBattingBall* late = Pitch(0.6f, 0.55f);
    EXPECT_EQ(FindSwingBall(*list), nullptr);
    MGBattingBall* next = Pitch(0.6f, 0.2f);
    EXPECT_EQ(FindSwingBall(*list), next) << "the first ball with time left, in list order";
    // Now both balls qualify, and the earlier one in the list wins although the other has less
    // time left.
    late->t = 0.1f;
    EXPECT_EQ(FindSwingBall(*list), late);
}

TEST(BattingSwing, TheSwingSpeedsUpToMeetTheBall) {
    // b = 0.2 s: c = 0.5, start rate min(max(0, 0.25), 0.5) = 0.25.
    const MGBattingSwingRate r = SwingRateFor(0.2f);
    // The contact frame is 3 swing frames away and 0.2 s is 6 steps, so a constant rate would be
    // 0.5. Starting at half of that, the swing must gain (5 - 2.5) / 30 = 0.0833 per step and
    // reaches 0.75 at contact.
    EXPECT_FLOAT_EQ(r.start, 0.25f);
    EXPECT_FLOAT_EQ(r.accel, (0.2f / 0.04f - 2 * 0.25f / 0.2f) / 30.0f);
    EXPECT_FLOAT_EQ(r.stepsToContact, 6.0f);
    // In 6 steps the accelerating motion covers 0.25 * 6 + accel * 36 / 2 = 3 frames of the swing.
    EXPECT_NEAR(r.start * r.stepsToContact + 0.5f * r.accel * r.stepsToContact * r.stepsToContact, 3.0f, 1e-4f);
}

TEST_F(BattingBalls, AtTheEndOfItsPathABallTellsTheRuleOfEachTargetThenFallsFreely) {
    // The rule is not handed to the list or the ball; constructing it is enough for the notices to
    // arrive.
    RecordingRule rule;
    MGBattingTarget a(0), b(1), down(2);
    // The third target is left fallen. It is still notified, but it does not count towards the
    // multiplier, hence 2 and not 3.
    a.standing = b.standing = 1;
    MGBattingBallParams p;
    p.kind = kBallStruck;
    p.owner = 0;
    p.notifyCount = 3;
    p.notify[0] = &a;
    p.notify[1] = &b;
    p.notify[2] = &down;
    BallFlightPath::Aim(p.path, {0, 1, 0}, {0, 3, -20}, 0.5f, {0, -9.8f, 0}, 0.74f);
    MGBattingBall* ball = list->Create(p);
    ASSERT_NE(ball, nullptr);
    // Half steps of 1/60 s need 30 rounds for the 0.5 s path. The loop stops as soon as the ball
    // leaves the path, and the bound keeps a stuck ball from hanging the test.
    for (int i = 0; i < 30 && ball->mode == kBallOnPath; ++i) list->Update(0.5f);
    ASSERT_EQ(rule.hits.size(), 3u);
    EXPECT_EQ(rule.hits[0].target, &a);
    EXPECT_EQ(rule.hits[2].target, &down);
    EXPECT_EQ(rule.hits[0].multiplier, 2) << "the targets still standing when the ball arrived";
    EXPECT_EQ(rule.hits[0].skip, 0);
    EXPECT_EQ(ball->kind, kBallLoose);
    // Clearing the count is what keeps the free-falling ball from sending its notices again.
    EXPECT_EQ(ball->notifyCount, 0);
    const float y = ball->position.y;
    for (int i = 0; i < 60; ++i) list->Update(1.0f);
    EXPECT_LT(ball->position.y, y - 1.0f) << "falls under gravity";
    EXPECT_EQ(rule.hits.size(), 3u) << "told once";
}

TEST_F(BattingBalls, TheListKeepsCreationOrderAndDropsTheOldestLooseBalls) {
    MGBattingBallParams loose;
    loose.kind = kBallLoose;
    loose.mode = kBallFree;
    for (int i = 0; i < 25; ++i) {
        // The x coordinate serves as a creation number, so the survivors can be identified:
        // keeping 20 of 0 to 24 must drop 0 to 4 and leave 5 as the first.
        loose.position = {float(i), 0, 0};
        list->Create(loose);
    }
    Pitch(1.0f, 0.0f);
    EXPECT_EQ(list->Count(kBallLoose), 25);
    list->KeepNewest(kBallLoose, 20);
    EXPECT_EQ(list->Count(kBallLoose), 20);
    EXPECT_FLOAT_EQ(list->FindFirst(kBallLoose)->position.x, 5.0f);
    EXPECT_FLOAT_EQ(list->FindNewest(kBallLoose)->position.x, 24.0f);
    // Trimming one kind leaves balls of other kinds alone.
    EXPECT_EQ(list->Count(kBallPitched), 1);
    MGBattingBallParams bad;
    // A mode outside the known ones makes Create return null rather than add a ball.
    bad.mode = 7;
    EXPECT_EQ(list->Create(bad), nullptr);
    list->RemoveKind(kBallLoose);
    EXPECT_EQ(list->Count(kBallLoose), 0);
}

TEST(BattingSlowMotion, TheNewestRequestWinsAndTheCamerasTakeTwiceItsScaleAtMost1) {
    CActionManager manager;
    CActionManager* savedManager = g_pActionManager;
    // The controller writes to whatever manager this pointer names, so it is set before the inner
    // block and restored after it. The controller's destructor then still finds the local manager.
    g_pActionManager = &manager;
    {
        MGBattingSlowMotion slow;
        slow.Push(30.0f, 0.1f);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[0], 0.1f);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[2], 0.1f);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[3], 0.2f);
        slow.Push(4.0f, 0.7f);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[0], 0.7f);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[3], 1.0f) << "clamped";
        // Two updates of 2 use up the newer request's 4 units, and control falls back to the older
        // one.
        slow.Update(2.0f);
        slow.Update(2.0f);
        EXPECT_EQ(slow.Count(), 1);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[0], 0.1f) << "the older request again";
        // The first request was 30 units long, so 30 more are enough to end it however much had
        // already run.
        for (int i = 0; i < 30; ++i) slow.Update(1.0f);
        EXPECT_EQ(slow.Count(), 0);
        EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[1], 1.0f);
        // This request is still active when the block ends, so the scales of 1 checked below can
        // only come from the destructor.
        slow.Push(30.0f, 0.25f);
    }
    EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[0], 1.0f) << "the controller's end restores every group";
    EXPECT_FLOAT_EQ(manager.m_requestedGroupScale[3], 1.0f);
    g_pActionManager = savedManager;
}

// A swirling ball is pushed off its path by the swirl, sin(pi t / T) of its amplitude at its height, turned
// about the swirl axis by t / T of the swirl angle.
TEST_F(BattingBalls, ASwirlingBallLeavesItsPathByTheSwirlTurnedAboutItsAxis) {
    struct Case {
        float t, angle;
    };
    // Halfway along the path the sine is 1, so the push is the full 0.25. With angle 0 it points
    // along z; with angle 3 it has turned by 1.5, giving x = 0.249 and z = 0.018. At a quarter of
    // the path the push is 0.177, turned by 0.25.
    for (const Case& c : {Case{0.3f, 0.0f}, Case{0.3f, 3.0f}, Case{0.15f, 1.0f}}) {
        MGBattingBallParams p;
        BallFlightPath::Aim(p.path, {0, 1, 18}, {0, 0.8f, 0}, 0.6f, {0, 0, 0}, 0.74f);
        p.swirlAmplitude = 0.25f;
        p.swirlAngle = c.angle;
        MGBattingBall* b = list->Create(p);
        ASSERT_NE(b, nullptr);
        // A vertical axis keeps the push in the x-z plane, which is why y must stay on the path.
        b->swirlAxis = MGBattingVec{0, 1, 0, 0};
        // The clock starts one step early because StepPath advances it by 1/30 s before placing
        // the ball. The expected values use b->t, not c.t, to share its rounding.
        b->t = c.t - 1.0f / 30.0f;
        MGBattingBallList::StepPath(*b, 1.0f);
        const float u = b->t / b->path.T;
        const float s = 0.25f * std::sin(3.14159265f * u), turn = u * c.angle;
        const MGBattingVec onPath = b->path.PositionAt(b->t);
        EXPECT_NEAR(b->position.x - onPath.x, s * std::sin(turn), 1e-4f) << c.t << " " << c.angle;
        EXPECT_NEAR(b->position.y - onPath.y, 0.0f, 1e-4f) << c.t << " " << c.angle;
        EXPECT_NEAR(b->position.z - onPath.z, s * std::cos(turn), 1e-4f) << c.t << " " << c.angle;
        list->Remove(b);
    }
}

TEST_F(BattingBalls, APitchedBallFollowsItsPathWithTheEnginesPowerAndLogarithmBitForBit) {
    // Replays and records rely on the ball landing on the same bits everywhere: the path's decay d^t and
    // 1 / ln d are the engine's own functions, not the platform library's.
    struct Case {
        float d, duration;
        MGBattingVec p0, p1, g;
    };
    const Case cases[] = {
        {0.74f, 0.7f, {0, 1, 18.44f, 0}, {0.1f, 0.8f, 0, 0}, {0.3f, -0.6f, 0, 0}},
        {0.5f, 1.6f, {0, 1, 0, 0}, {3, 5, -20, 0}, {0, -9.8f, 0, 0}},
        {0.93f, 2.3f, {-1, 0.9f, 0, 0}, {12, 7, -60, 0}, {0, -9.8f, 0, 0}},
    };
    int differences = 0;
    for (const Case& c : cases) {
        MGBattingBallParams p;
        BallFlightPath::Aim(p.path, c.p0, c.p1, c.duration, c.g, c.d);
        MGBattingBall* ball = list->Create(p);
        ASSERT_NE(ball, nullptr);
        const float ln = vqd::math_log(c.d);
        // This solves the path equation at t = T for the starting velocity: the displacement left
        // after gravity, divided by (d^T - 1) / ln d. Regrouping the factors could change the last
        // bits and fail the exact comparisons below.
        const MGBattingVec v0 = (c.p1 - c.p0 - c.g * (c.duration * c.duration * 0.5f)) * (ln / (vqd::math_pow(c.d, c.duration) - 1.0f));
        // Stops before the path's end, where the ball would no longer follow this formula.
        for (int step = 0; step < 12 && ball->t + 1.0f / 30.0f < c.duration; ++step) {
            list->Update(1.0f);
            const float t = ball->t;
            const MGBattingVec expected = c.p0 + v0 * ((1.0f / ln) * (vqd::math_pow(c.d, t) - 1.0f)) + c.g * (t * t * 0.5f);
            EXPECT_EQ(ball->position.x, expected.x) << c.d << " step " << step;
            EXPECT_EQ(ball->position.y, expected.y) << c.d << " step " << step;
            EXPECT_EQ(ball->position.z, expected.z) << c.d << " step " << step;
            // The same formula with the standard library's log and pow. It reuses v0, so any
            // difference comes from the decay term alone.
            const MGBattingVec platform = c.p0 + v0 * ((1.0f / std::log(c.d)) * (std::pow(c.d, t) - 1.0f)) + c.g * (t * t * 0.5f);
            if (platform.y != expected.y || platform.z != expected.z) ++differences;
        }
        list->Clear();
    }
    // If both libraries gave equal bits throughout, the exact comparisons could not show which one
    // the path uses.
    EXPECT_GT(differences, 0) << "the cases tell the two libraries apart";
}

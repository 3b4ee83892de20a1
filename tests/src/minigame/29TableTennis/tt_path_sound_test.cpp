/*
 * Checks the sounds, flight paths and rally ball of the table-tennis game without playing audio or
 * drawing. A path is built as a chain of segments, handed to MGTTennisBallPlaying::Create(), and
 * then followed by Update() until the ball goes over to free flight. Sounds are caught by
 * replacing the `play` and `stop` hooks of MGTTennisSound, so a test can look at cue numbers,
 * volumes and handles. Ball list, ball and sound find one another through g_TTennis, so a list
 * must exist before a ball is created, and the globals are restored after the objects are gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_path.h"
#include "src/minigame/29TableTennis/tt_sound.h"
#include "src/wanderer/random15.h"

namespace {

// `positioned` records whether the hook was given a place at all, which tells QueueCueAt() from
// QueueCue() without keeping the pointer.
struct PlayedCue {
    uint32_t cue;
    bool positioned;
    float volume;
};

class TTennisSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        savedRandom = g_Random15State;
        // A fixed seed makes the weighted picks the same in each run, whatever tests ran before.
        g_Random15State = 7;
        sound = std::make_unique<MGTTennisSound>();
        sound->play = [this](uint32_t cue, const float* position, float volume) {
            played.push_back({cue, position != nullptr, volume});
            // The handle is the count of cues so far, so handles run 1, 2, 3 and a stopped one can
            // be matched to its cue.
            return static_cast<uint32_t>(played.size());
        };
        sound->stop = [this](uint32_t handle) { stopped.push_back(handle); };
    }
    void TearDown() override {
        // Destroyed while the test's globals are still in place, so nothing it does on the way out
        // reaches the restored ones.
        sound.reset();
        g_Random15State = savedRandom;
        g_TTennis = saved;
    }
    MGTTennisGlobals saved;
    uint32_t savedRandom = 0;
    std::unique_ptr<MGTTennisSound> sound;
    std::vector<PlayedCue> played;
    std::vector<uint32_t> stopped;
};

TEST_F(TTennisSoundTest, APickNeverRepeatsAndAnUnheardCueGainsWeight) {
    // A reference, not a copy: the weights checked in the loop are the live ones that Pick() has
    // just changed.
    const MGTTennisCuePicker& hard = sound->pickers[kTTennisPickHardBounce];
    uint32_t last = sound->Pick(kTTennisPickHardBounce);
    for (int i = 0; i < 200; ++i) {
        const uint32_t next = sound->Pick(kTTennisPickHardBounce);
        EXPECT_NE(next, last) << i;
        last = next;
        uint32_t chosen = 0;
        while (hard.cues[chosen] != next) ++chosen;
        for (uint32_t k = 0; k < hard.count; ++k) {
            if (k == chosen) {
                // Weight 0 is what keeps the cue from being drawn next time. The others stay at 1
                // or more, so the next pick has something to choose from.
                EXPECT_EQ(hard.weights[k], 0);
            }
            else EXPECT_GE(hard.weights[k], 1);
        }
    }
    // A cue number carries its sheet in the upper sixteen bits and its index within the sheet in
    // the lower.
    EXPECT_EQ(last >> 16, kTTennisEffectSheet);
}

TEST_F(TTennisSoundTest, ACueOfNoDelayPlaysAtOnceAndADelayedOneWhenItsStepsHavePassed) {
    EXPECT_TRUE(sound->QueueCue(TTennisCue(1, 5), 0.0f));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(sound->delayed.empty());
    const float at[3] = {1, 2, 3};
    EXPECT_TRUE(sound->QueueCueAt(TTennisCue(1, 6), at, 2.0f));
    sound->Update(1.0f);
    sound->Update(1.0f);
    // The delay of 2 is counted down to exactly 0 by the two steps, and a cue plays once it is
    // below zero: the next half step gives -0.5.
    EXPECT_EQ(played.size(), 1u);  // not below zero yet
    sound->Update(0.5f);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].cue, TTennisCue(1, 6));
    EXPECT_TRUE(played[1].positioned);
    EXPECT_TRUE(sound->delayed.empty());
}

TEST_F(TTennisSoundTest, AVoiceForASituationTheBankLacksPlaysNothingAndStopsNothing) {
    // The first line played with this starting value stops nothing, as the empty `stopped` list
    // further down shows.
    uint32_t handle = 0xFFFFFFFFu;
    const float at[3] = {0, 0, 0};
    ASSERT_TRUE(sound->PlayVoice(7, 10, at, &handle));  // bank 7: cue 0 of sheet 1373 is its only line for 10
    EXPECT_EQ(played.back().cue, TTennisCue(1373, 0));
    const uint32_t first = handle;
    EXPECT_FALSE(sound->PlayVoice(7, 3, at, &handle));
    // A refused call leaves the caller's handle alone, so it still names the line that is playing
    // and the next accepted call can stop it.
    EXPECT_EQ(handle, first);
    EXPECT_TRUE(stopped.empty());
    EXPECT_FALSE(sound->PlayVoice(kTTennisNoVoiceBank, 10, at, &handle));
    EXPECT_FALSE(sound->PlayVoice(7, kTTennisNoSituation, at, &handle));
    ASSERT_TRUE(sound->PlayVoice(7, 22, at, &handle));  // a new line stops the one before
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0], first);
}

TEST_F(TTennisSoundTest, TableBouncesPickTheirSetBySpeed) {
    const float at[3] = {0, 0, 0};
    sound->PlayTableBounceAt(at, 5.9f);
    // 6.0 itself belongs to the faster set, cues 12 to 14, while 5.9 still draws from cues 7 to
    // 11.
    sound->PlayTableBounceAt(at, 6.0f);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_GE(played[0].cue & 0xFFFF, 7u);
    EXPECT_LE(played[0].cue & 0xFFFF, 11u);
    EXPECT_GE(played[1].cue & 0xFFFF, 12u);
    EXPECT_LE(played[1].cue & 0xFFFF, 14u);
}

// The target is passed through, not stopped at: the segment runs on until the ball meets the floor
// plane, and there the path ends.
TEST(TTennisPath, AShotThatMissesTheTableEndsOnTheFloorInOneSegment) {
    MGTTennisPath path;
    const MGBattingVec from{-1.6f, 1.0f, 10.0f, 0}, to{3.0f, 0.5f, 10.0f, 0};  // far beyond the far end
    ASSERT_TRUE(path.BuildBouncing(from, to, 0.8f));
    ASSERT_EQ(path.GetSegmentCount(), 1u);
    EXPECT_EQ(path.GetSegment(0)->bouncesOnTable, 0);
    EXPECT_NEAR(path.GetPositionAt(path.GetDuration()).y, kTTennisFloorPlane, 0.01f);  // the plane search stops within 1/60 s
}

// Each landing closes a segment and starts the next. The last one, which GetTail() gives, leaves
// the table and so has bouncesOnTable 0.
TEST(TTennisPath, AReturnBouncesOnTheTableAndThenLeavesIt) {
    MGTTennisPath path;
    const MGBattingVec from{-1.6f, 1.0f, 10.0f, 0};
    ASSERT_TRUE(path.BuildBouncing(from, GetTTennisTablePoint(1, 0.5f, 0.7f), 0.7f));
    ASSERT_GE(path.GetSegmentCount(), 2u);
    EXPECT_EQ(path.GetSegment(0)->bouncesOnTable, 1);
    EXPECT_NEAR(path.GetPositionAt(path.GetSegment(0)->duration).y, kTTennisTablePlane, 1e-3f);
    EXPECT_EQ(path.GetTail()->bouncesOnTable, 0);
    // The bounce keeps about three quarters of the vertical speed.
    const float down = path.GetSegment(0)->flight.VelocityAt(path.GetSegment(0)->duration).y;
    // `down` is negative at the landing, so the minus sign makes the next launch an upward one.
    EXPECT_NEAR(path.GetSegment(1)->flight.V0.y, -kTTennisTableBounce * down, 1e-3f);
}

// With no sideways speed each bounce lands on the same spot, so the ball never leaves the table
// and only the limit of nine ends the building. The last segment is then a table bounce too,
// unlike in an ordinary return.
TEST(TTennisPath, ABallThatKeepsBouncingOnTheTableStopsAfterNineSegments) {
    MGTTennisPath path;
    // Dropped straight onto the middle of a half: it bounces there for ever.
    const MGBattingVec p = GetTTennisTablePoint(0, 0.5f, 0.5f);
    const MGBattingVec from{p.x, 1.2f, p.z, 0}, to{p.x, 0.78f, p.z, 0};
    ASSERT_TRUE(path.BuildBouncing(from, to, 0.3f));
    EXPECT_EQ(path.GetSegmentCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(path.GetSegment(i)->bouncesOnTable, 1) << i;
}

// The serve starts beyond side 0's end at x = -1.6, so a first landing at negative x is on the
// server's half. Three segments are the least: to the own half, to the second bounce, and away.
TEST(TTennisPath, AServeBouncesOnItsOwnHalfFirst) {
    MGTTennisPath path;
    const MGBattingVec from{-1.6f, 1.1f, 10.0f, 0};
    ASSERT_TRUE(path.BuildServe(from, GetTTennisTablePoint(1, 0.5f, 0.7f), 1.0f));
    ASSERT_GE(path.GetSegmentCount(), 3u);
    const MGBattingVec first = path.GetPositionAt(path.GetSegment(0)->duration);
    EXPECT_LT(first.x, 0.0f);
    EXPECT_NEAR(first.y, kTTennisTablePlane, 1e-3f);
    EXPECT_EQ(path.GetSegment(1)->bouncesOnTable, 1);
}

TEST(TTennisPath, HeightWindowsOfTheLastSegment) {
    MGTTennisPath path;
    TTennisSegment s;
    // Thrown up from the floor: it rises through both heights and falls back through them.
    BallFlightPath::Launch(s.flight, {0, 0.1f, 0, 0}, {0, 6.0f, 0, 0}, {0, -9.8f, 0, 0}, kTTennisVelocityFactor);
    s.duration = 1.2f;
    ASSERT_TRUE(path.Append(s));
    TTennisHeightWindows w;
    // Leaving kTTennisVelocityFactor aside, the throw tops out near 0.1 + 36 / 19.6 = 1.94, above
    // 1.6, so there are two windows. They come in order of time, each as start and end: first 0.76
    // to 1.6 rising, then 1.6 to 0.76 falling.
    ASSERT_TRUE(path.FindHeightWindows(0.0f, 0.76f, 1.6f, &w));
    ASSERT_EQ(w.count, 2);
    EXPECT_NEAR(path.GetPositionAt(w.window[0][0]).y, 0.76f, 0.02f);
    EXPECT_NEAR(path.GetPositionAt(w.window[0][1]).y, 1.6f, 0.02f);
    EXPECT_NEAR(path.GetPositionAt(w.window[1][0]).y, 1.6f, 0.02f);
    EXPECT_NEAR(path.GetPositionAt(w.window[1][1]).y, 0.76f, 0.02f);
    // Already above the upper height and still rising high: the search from its top finds the fall; a
    // ball that never comes down through the upper height gives none.
    MGTTennisPath rising;
    TTennisSegment up;
    // The acceleration points upwards here, so the ball starts above 1.6 and never comes back.
    BallFlightPath::Launch(up.flight, {0, 2.0f, 0, 0}, {0, 5.0f, 0, 0}, {0, 9.8f, 0, 0}, kTTennisVelocityFactor);
    up.duration = 2.0f;
    ASSERT_TRUE(rising.Append(up));
    EXPECT_FALSE(rising.FindHeightWindows(0.0f, 0.76f, 1.6f, &w));
    // `w` still held two windows from the search before, so a failed search has to clear the count
    // itself.
    EXPECT_EQ(w.count, 0);
}

TEST(TTennisBall, TheRallyBallFollowsItsPathThenFliesFreelyAndPlaysTheTableBounce) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    {
        MGTTennisBallList list;
        MGTTennisSound sound;
        std::vector<uint32_t> cues;
        sound.play = [&](uint32_t cue, const float*, float) { cues.push_back(cue); return 1u; };
        MGTTennisPath path;
        ASSERT_TRUE(path.BuildBouncing({-1.6f, 1.0f, 10.0f, 0}, GetTTennisTablePoint(1, 0.5f, 0.7f), 0.7f));
        // Read before Create(), which empties `path`.
        const float total = path.GetDuration();
        MGTTennisBallPlaying* ball = MGTTennisBallPlaying::Create(path);
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(g_TTennis.ball, ball);
        EXPECT_EQ(path.GetSegmentCount(), 0u);  // the segments moved into the ball
        EXPECT_FLOAT_EQ(ball->duration, total);
        EXPECT_EQ(ball->freeFlight, 0);
        while (ball->freeFlight == 0) ball->Update(1.0f);
        // Free flight begins once the clock has reached the whole length of the path, not at a
        // bounce.
        EXPECT_GE(ball->clock, total);
        EXPECT_FALSE(cues.empty());  // at least the bounce on the table
        const float y = ball->Position().y;
        ball->Update(1.0f);
        // Going over to free flight must carry on from where the path ended: one step may not lift
        // the ball by half a metre.
        EXPECT_LT(ball->Position().y, y + 0.5f);
        EXPECT_EQ(list.balls.size(), 1u);
        MGTTennisPath second;
        ASSERT_TRUE(second.BuildDirect({0, 1, 10, 0}, {0, 1.2f, 10, 0}, 0.3f));
        // `ball` is dangling from here on. The list holds one rally ball at a time, so a pointer
        // from an earlier Create() must not be used again.
        MGTTennisBallPlaying* next = MGTTennisBallPlaying::Create(second);  // the previous ball goes
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(list.balls.size(), 1u);
    }
    // The list was destroyed with the block, and both global pointers were cleared with it.
    EXPECT_EQ(g_TTennis.ball, nullptr);
    EXPECT_EQ(g_TTennis.balls, nullptr);
    g_TTennis = saved;
}

}  // namespace

#include "engine/collision/collision_world.h"
#include "tests/support/kctd_writer.h"

namespace {

// Gives the ball a real collision floor to hit, since a free-flying ball bounces on the collision
// world and not on a planned path. The sound hook keeps cue and volume at matching indices.
class TTennisFreeBall : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        // A floor at height 0 over [0, 4] x [0, 4].
        block = zelk_test::write_kctd(
            zelk_test::kctd_single_leaf({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}}, {{0, 1, 2}, {2, 1, 3}}, {}));
        handle = ct::register_set(block.data(), uint32_t(block.size()));
        balls = std::make_unique<MGTTennisBallList>();
        sound = std::make_unique<MGTTennisSound>();
        sound->play = [this](uint32_t cue, const float*, float volume) {
            cues.push_back(cue);
            volumes.push_back(volume);
            return 1u;
        };
    }
    void TearDown() override {
        sound.reset();
        balls.reset();
        // The set is removed while `block`, a member, still holds its bytes, and no later test
        // finds this floor.
        ct::remove(handle);
        g_TTennis = saved;
    }
    // A ball in free flight at the height with the downward speed (m/s), one step.
    float DropOnce(float height, float down) {
        MGTTennisPath path;
        // The path serves just to put the ball at the height. Setting freeFlight and the velocity
        // by hand then takes it off the path before its first step.
        EXPECT_TRUE(path.BuildDirect({1, height, 1, 0}, {1, height, 1.1f, 0}, 0.1f));
        MGTTennisBallPlaying* ball = MGTTennisBallPlaying::Create(path);
        ball->freeFlight = 1;
        ball->velocity = {0, -down, 0, 0};
        ball->Update(1.0f);
        return ball->velocity.y;
    }
    MGTTennisGlobals saved;
    std::vector<uint8_t> block;
    uint32_t handle = 0;
    std::unique_ptr<MGTTennisBallList> balls;
    std::unique_ptr<MGTTennisSound> sound;
    std::vector<uint32_t> cues;
    std::vector<float> volumes;
};

TEST_F(TTennisFreeBall, AFastBounceIsLoudAndReturnsNinetyPercentOfItsSpeed) {
    ASSERT_NE(handle, ct::kInvalidHandle);
    const float up = DropOnce(0.05f, 3.0f);
    // One step is 1/30 s: gravity adds 9.8 / 30 = 0.3267 to the fall and the sum is damped by
    // 0.98, giving about -3.26. The bounce returns 0.9 of that, about 2.93 upwards.
    const float before = (-3.0f - 0.32666668f) * 0.98f;
    EXPECT_NEAR(up, -0.9f * before, 1e-3f);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0] >> 16, kTTennisEffectSheet);
    EXPECT_GE(cues[0] & 0xFFFFu, 25u);  // the free-bounce set
    EXPECT_LE(cues[0] & 0xFFFFu, 27u);
    EXPECT_FLOAT_EQ(volumes[0], 1.0f);
    // The fall of that step would carry the ball from 0.05 to about 0.06 below the floor, so the
    // bounce must also bring it back up.
    EXPECT_GE(g_TTennis.ball->Position().y, 0.0f);
}

TEST_F(TTennisFreeBall, ASlowBounceIsSilent) {
    ASSERT_NE(handle, ct::kInvalidHandle);
    // By the same arithmetic (0.12 - 0.3267) x 0.98 is about -0.2, a small fraction of the fast
    // bounce's 3.26.
    DropOnce(0.025f, -0.12f);  // rising slowly, pulled back onto the floor
    EXPECT_TRUE(cues.empty());
}

TEST(TTennisTrail, TheTrailReachesBackHalfASecondWithAtMostThirtySixPoints) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    {
        MGTTennisBallList list;
        MGTTennisPath path;
        ASSERT_TRUE(path.BuildBouncing({-1.6f, 1.0f, 10.0f, 0}, GetTTennisTablePoint(1, 0.5f, 0.7f), 0.7f));
        MGTTennisBallPlaying* ball = MGTTennisBallPlaying::Create(path);
        ASSERT_NE(ball, nullptr);
        // Larger than the trail's own limit, so it is that limit and not the array that bounds the
        // count.
        MGBattingVec points[64];
        // Twenty steps bring the clock to about 0.67 s, past the half second, so the full trail
        // fits behind the ball.
        for (int i = 0; i < 20; ++i) ball->Update(1.0f);
        const int32_t n = ball->CollectTrailPoints(points, 64);
        EXPECT_EQ(n, kTTennisMaxTrailPoints);
        const MGBattingVec oldest = ball->path.GetPositionAt(ball->clock - 0.5f);
        // Points run from newest to oldest: the first is the ball itself, the last its place half
        // a second ago.
        EXPECT_NEAR(points[n - 1].x, oldest.x, 0.05f);
        const MGBattingVec now = ball->Position();
        EXPECT_NEAR(points[0].x, now.x, 1e-4f);
        // Early in the flight only the path since the stroke is drawn.
        MGTTennisPath again;
        ASSERT_TRUE(again.BuildBouncing({-1.6f, 1.0f, 10.0f, 0}, GetTTennisTablePoint(1, 0.5f, 0.7f), 0.7f));
        MGTTennisBallPlaying* fresh = MGTTennisBallPlaying::Create(again);
        fresh->Update(1.0f);
        // After one step only 1/30 s of flight exists, so the trail is cut at the stroke and not
        // stretched to its full count.
        EXPECT_LE(fresh->CollectTrailPoints(points, 64), 4);
    }
    g_TTennis = saved;
}

}  // namespace

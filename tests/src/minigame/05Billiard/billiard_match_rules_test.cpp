/*
 * Feeds hand-written shot results to the billiard rules and checks fouls, scores, turns and
 * outcomes without simulating a stroke. Most tests set up a rules object, build the facts of one
 * shot, call Judge to settle fouls and outcome, then ChangeTurn with the same facts to pass or
 * keep the turn and learn which balls go back on the table. Tests after the break clear the
 * opening state first, because a new game starts on its break shot. Further tests cover the lag
 * for the break, the search for a free respot place, fouls seen while balls still move, and the
 * match task that joins the rules to a real table.
 */
#include "src/minigame/05Billiard/billiard_match_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/save_data/achievements.h"

namespace {

using namespace mng_billiard;

// A shot on a table holding `balls`; `down` go into pocket `pocket` in that order.
BilliardShotFacts Shot(std::initializer_list<uint32_t> balls, int32_t first, std::initializer_list<uint32_t> down,
                       int32_t pocket = 0) {
    // Ball 0 is the cue ball, so listing 0 in `down` makes a scratch. A `first` of -1 means that
    // the cue ball met nothing.
    BilliardShotFacts f;
    for (uint32_t b : balls) f.inPlayAtStart[b] = true;
    f.firstContact = first;
    // A cushion contact is reported for every shot built here, so a test expecting exact foul bits
    // needs no cushion setup of its own.
    f.anyCushion = true;
    for (uint32_t b : down) {
        f.pocketed[b] = true;
        f.pocket[b] = pocket;
        // The order is stored apart from the per-ball flags because some rules depend on which
        // ball dropped first, such as the choice of group in eight-ball.
        f.pocketOrder[f.pocketOrderCount++] = b;
    }
    return f;
}

// Rule sets are chosen by index: 0 is nine-ball, 1 rotation, 2 eight-ball and 3 four-ball. The
// returned state is still before the break, with player 0 to shoot.
BilliardMatchRules Game(uint32_t ruleSet) {
    BilliardMatchRules r;
    r.NewGame(ruleSet, true, false, true);
    return r;
}

// The lowest ball on the table is the 2, so meeting the 3 first is the foul. Without it the 9
// going down would win the game; with it the 9 comes back and the game goes on.
TEST(BilliardNineBall, WrongBallWithTheNineDownIsAFoulAndTheNineIsRespotted) {
    BilliardMatchRules r = Game(0);
    // Both the shot flags and the rack's first-shot mark have to be cleared to leave the break,
    // since a new game sets them up for the opening shot.
    r.shotFlags = 0;
    r.rackFirstShot = 0;
    BilliardShotFacts f = Shot({0, 2, 3, 9}, 3, {9});
    r.Judge(f, {});
    EXPECT_EQ(r.foulBits, FoulWrongBallNine);
    EXPECT_EQ(r.outcome, kOutcomePlayOn);
    EXPECT_EQ(r.gameFlags & GameOver, 0);
    // ChangeTurn reads what Judge left in the rules object, so it must come second and get the
    // same facts. It only reports the balls to put back; placing them is up to the caller.
    BilliardRespot respot = r.ChangeTurn(f);
    ASSERT_EQ(respot.count, 1u);
    EXPECT_EQ(respot.balls[0], 9u);
    EXPECT_EQ(r.current, 1u);
    EXPECT_NE(r.shotFlags & BallInHand, 0);
    EXPECT_NE(r.shotFlags & TurnChanged, 0);
    EXPECT_FLOAT_EQ(kRespotPoint[0], 0.655f);
    EXPECT_FLOAT_EQ(kRespotPoint[1], 0.769f);
}

// The break state from the new game is kept on purpose here. The 1 is met first, so the shot is
// legal and the 9 wins at once, while the 1 and 2 still on the table rule out a run-out.
TEST(BilliardNineBall, NineOnTheBreakIsABreakAce) {
    BilliardMatchRules r = Game(0);
    BilliardShotFacts f = Shot({0, 1, 2, 3, 9}, 1, {9, 3});
    r.Judge(f, {});
    EXPECT_EQ(r.foulBits, 0u);
    EXPECT_EQ(r.outcome, kOutcomeWin);
    EXPECT_NE(r.gameFlags & BreakAce, 0);
    EXPECT_EQ(r.gameFlags & RunOut, 0);  // balls are left on the table
    EXPECT_EQ(r.playerStats[0].breakAces, 1u);
    EXPECT_EQ(r.playerStats[0].wins, 1u);
    EXPECT_EQ(r.pocketHistory[0].count, 2);
    // Index 0 is the oldest entry: the 9 was listed before the 3 in the shot, and the history
    // keeps that order.
    EXPECT_EQ(r.pocketHistory[0].At(0), 9);
}

// Three legal shots in a row take the 1, the 2 and the 9, and the last leaves just the cue ball.
// Each shot needs its own facts with the balls still standing, and ChangeTurn between them keeps
// player 0 at the table, which gives a best run of 3.
TEST(BilliardNineBall, RunOutNeedsEveryShotToPocketAndTheTableCleared) {
    BilliardMatchRules r = Game(0);
    BilliardShotFacts brk = Shot({0, 1, 2, 9}, 1, {1});
    r.Judge(brk, {});
    r.ChangeTurn(brk);
    EXPECT_EQ(r.current, 0u);
    BilliardShotFacts second = Shot({0, 2, 9}, 2, {2});
    r.Judge(second, {});
    r.ChangeTurn(second);
    BilliardShotFacts last = Shot({0, 9}, 9, {9});
    r.Judge(last, {});
    EXPECT_EQ(r.outcome, kOutcomeWin);
    EXPECT_NE(r.gameFlags & RunOut, 0);
    EXPECT_EQ(r.playerStats[0].runOuts, 1u);
    EXPECT_EQ(r.playerStats[0].bestRun, 3u);
}

// A pocketed ball is worth its number: 7 + 8 gives 15, then 50 + 10 + 11 gives 71, which passes
// the winning score. From 95, the 14 and 15 would give 124, so the score stops at 99.
TEST(BilliardRotation, PointsAddUpWinAtSixtyOneAndCapAtNinetyNine) {
    BilliardMatchRules r = Game(1);
    r.shotFlags = 0;
    BilliardShotFacts f = Shot({0, 7, 8, 10}, 7, {7, 8});
    r.Judge(f, {});
    EXPECT_EQ(r.scores[0], 15);
    EXPECT_EQ(r.outcome, kOutcomePlayOn);
    r.ChangeTurn(f);
    EXPECT_EQ(r.current, 0u);
    EXPECT_EQ(r.consecutiveShots, 1u);

    // Writing the score directly stands in for the shots that would have earned it; the next Judge
    // adds to whatever value is there.
    r.scores[0] = 50;
    BilliardShotFacts win = Shot({0, 10, 11}, 10, {10, 11});
    r.Judge(win, {});
    EXPECT_EQ(r.scores[0], 71);
    EXPECT_EQ(r.outcome, kOutcomeWin);

    BilliardMatchRules cap = Game(1);
    cap.scores[0] = 95;
    BilliardShotFacts big = Shot({0, 14, 15}, 14, {14, 15});
    cap.Judge(big, {});
    EXPECT_EQ(cap.scores[0], 99);
}

// The 10 is the one ball pocketed, so 50, 51 and 52 become 60, 61 and 62. The 11 stays up in each
// case, which keeps the cleared-rack rule out of the result.
TEST(BilliardRotation, SixtyOneIsTheFirstWinningScore) {
    const struct {
        int32_t before;
        int32_t after;
        int32_t outcome;
    } cases[] = {{50, 60, kOutcomePlayOn}, {51, 61, kOutcomeWin}, {52, 62, kOutcomeWin}};
    for (const auto& c : cases) {
        BilliardMatchRules r = Game(1);
        r.shotFlags = 0;
        r.scores[0] = c.before;
        r.Judge(Shot({0, 10, 11}, 10, {10}), {});
        EXPECT_EQ(r.scores[0], c.after) << c.before;
        EXPECT_EQ(r.outcome, c.outcome) << c.before;
        EXPECT_EQ((r.gameFlags & GameOver) != 0, c.outcome == kOutcomeWin) << c.before;
    }
}

// The 15 is the last ball, and 15 points are short of 61. Judge only marks the rack as cleared;
// ChangeTurn turns that into a new rack, with the same player breaking and the cue ball in hand.
TEST(BilliardRotation, ClearingTheRackBelowSixtyOneRacksAgainForTheShooter) {
    BilliardMatchRules r = Game(1);
    r.shotFlags = 0;
    BilliardShotFacts f = Shot({0, 15}, 15, {15});
    r.Judge(f, {});
    EXPECT_EQ(r.outcome, kOutcomePlayOn);
    EXPECT_EQ(r.rackCleared, 1);
    r.ChangeTurn(f);
    EXPECT_EQ(r.current, 0u);
    EXPECT_EQ(r.reRack, 1);
    EXPECT_EQ(r.shotFlags & (BallInHand | BreakShot), BallInHand | BreakShot);
}

// The 2 drops on the same break, yet no group is given out for it. Only the 8 is returned to the
// table; the 2 stays down.
TEST(BilliardEightBall, EightOnTheBreakIsRespottedAndTheTableStaysOpen) {
    BilliardMatchRules r = Game(2);
    BilliardShotFacts f = Shot({0, 1, 2, 8, 9}, 1, {8, 2});
    r.Judge(f, {});
    EXPECT_EQ(r.outcome, kOutcomePlayOn);
    EXPECT_EQ(r.openTable, 1);
    BilliardRespot respot = r.ChangeTurn(f);
    ASSERT_EQ(respot.count, 1u);
    EXPECT_EQ(respot.balls[0], 8u);
}

// The 12 drops before the 3, so player 0 gets group 1, the high balls, and player 1 gets group 0.
// The cue ball going down costs the turn but does not undo that choice, so both results must hold
// after one Judge.
TEST(BilliardEightBall, OpenTableTakesTheGroupOfTheFirstBallDownEvenOnAFoul) {
    BilliardMatchRules r = Game(2);
    r.shotFlags = 0;
    BilliardShotFacts f = Shot({0, 3, 8, 12}, 12, {12, 3, 0});
    r.Judge(f, {});
    EXPECT_NE(r.foulBits & FoulScratch, 0u);
    EXPECT_EQ(r.groups[0], 1);
    EXPECT_EQ(r.groups[1], 0);
    EXPECT_EQ(r.openTable, 0);
    EXPECT_NE(r.shotFlags & GroupsDecided, 0);
    r.ChangeTurn(f);
    EXPECT_EQ(r.current, 1u);
    EXPECT_NE(r.shotFlags & BallInHand, 0);
}

// Player 0 has cleared the low balls and called pocket 2. The 8 in pocket 2 wins and in pocket 4
// loses, but the 8 together with the cue ball is neither: it is respotted and the other player
// gets ball in hand.
TEST(BilliardEightBall, MoneyBallOutcomes) {
    struct Case {
        const char* name;
        int32_t first;
        std::initializer_list<uint32_t> down;
        int32_t pocket;
        uint32_t foul;
        int32_t outcome;
        bool respot;
    } cases[] = {
        {"called pocket", 8, {8}, 2, 0, kOutcomeWin, false},
        {"wrong pocket", 8, {8}, 4, FoulWrongPocket, kOutcomeLoss, false},
        {"called pocket with a scratch", 8, {8, 0}, 2, FoulScratch, kOutcomePlayOn, true},
        {"miss", 8, {}, 2, FoulNoOwnBall, kOutcomePlayOn, false},
    };
    for (const Case& c : cases) {
        BilliardMatchRules r = Game(2);
        // These fields describe a game well under way: on the money ball, table closed, groups
        // shared out and a pocket called. They are set for each case because Judge and ChangeTurn
        // alter the rules object.
        r.shotFlags = OnMoneyBall;
        r.openTable = 0;
        r.groups[0] = 0;
        r.groups[1] = 1;
        r.calledPocket = 2;
        BilliardShotFacts f = Shot({0, 8, 12}, c.first, c.down, c.pocket);
        r.Judge(f, {});
        EXPECT_EQ(r.foulBits, c.foul) << c.name;
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        BilliardRespot respot = r.ChangeTurn(f);
        EXPECT_EQ(respot.count == 1 && respot.balls[0] == 8, c.respot) << c.name;
        if (c.outcome == kOutcomePlayOn && c.foul != 0) { EXPECT_NE(r.shotFlags & BallInHand, 0) << c.name; }
    }
}

// The 3 is met first but is still on the table and the shooter is not on the money ball, so the 8
// going down loses in whichever pocket it falls.
TEST(BilliardEightBall, EightDownBeforeTheGroupIsClearedLoses) {
    BilliardMatchRules r = Game(2);
    r.shotFlags = 0;
    r.openTable = 0;
    BilliardShotFacts f = Shot({0, 3, 8}, 3, {8});
    r.Judge(f, {});
    EXPECT_NE(r.foulBits & FoulEightDown, 0u);
    EXPECT_EQ(r.outcome, kOutcomeLoss);
}

TEST(BilliardFourBall, FifteenEndsTheGameAtOnceAndAPointUnlocksTheTrophy) {
    BilliardMatchRules r;
    // With the first flag false there is no second player, and the rules still score and end the
    // game in the same way.
    r.NewGame(3, false, false, false);  // solo practice
    r.shotFlags = 0;
    r.scores[0] = 14;
    // The trophy bits are global, so they are saved and zeroed to prove that this shot sets the
    // bit, and put back at the end. The checks in between are EXPECT, which do not leave the test
    // early, so the restore runs even when one fails.
    const uint64_t before = g_UnlockedTrophies;
    g_UnlockedTrophies = 0;
    BilliardShotFacts f = Shot({0, 1, 2, 3}, 2, {});
    // Bit n stands for ball n. Touching both the 2 and the 3 makes one point, so 14 becomes 15 and
    // the game ends inside Judge.
    f.cueTouched = (1u << 2) | (1u << 3);
    r.Judge(f, {});
    EXPECT_EQ(r.scores[0], 15);
    EXPECT_EQ(r.outcome, kOutcomeWin);
    EXPECT_EQ(r.hitCount, 2);
    EXPECT_NE(g_UnlockedTrophies & (uint64_t(1) << Trophy::CAROM_FIRST_POINT), 0u);
    g_UnlockedTrophies = before;
}

TEST(BilliardFourBall, NoPointPassesTheTurnAndAPointKeepsIt) {
    // The balls the cue ball touched, one bit a ball.
    for (uint32_t touched : {1u << 2, (1u << 2) | (1u << 3)}) {
        // The first mask touches only the 2 and scores nothing, so the turn goes to player 1. The
        // second touches the 2 and 3, scores, and leaves player 0 shooting.
        BilliardMatchRules r = Game(3);
        r.shotFlags = 0;
        BilliardShotFacts f = Shot({0, 1, 2, 3}, 2, {});
        f.cueTouched = touched;
        r.Judge(f, {});
        r.ChangeTurn(f);
        EXPECT_EQ(r.current, touched == (1u << 2) ? 1u : 0u) << touched;
    }
}

// The foul needs the cue ball and two others in the same corner zone with none having gone out.
// Zones {1, 1, 1, 2} foul, but setting an entry of outOfZone lifts it, and {1, 1, 2, 2} has too
// few balls with the cue ball. Being outside the zones together does not count as sharing one.
TEST(BilliardFourBall, CornerZoneFoul) {
    struct Case {
        const char* name;
        uint8_t zones[4];
        bool outOfZone1;
        bool foul;
    } cases[] = {
        {"cue and two in one zone", {1, 1, 1, 2}, false, true},
        {"one left the zones", {1, 1, 1, 2}, true, false},
        {"cue outside the zones", {kNoZone, kNoZone, kNoZone, 2}, false, false},
        {"only one other", {1, 1, 2, 2}, false, false},
    };
    for (const Case& k : cases) {
        BilliardShotFacts f = Shot({0, 1, 2, 3}, 2, {});
        f.cueTouched = (1u << 2) | (1u << 3);
        for (int b = 0; b < 4; ++b) f.zone[b] = k.zones[b];
        f.outOfZone[1] = k.outOfZone1;
        // JudgeShot is called directly, without a match state, so the zones must come from the
        // facts themselves. Masking one bit ignores other fouls the same shot might have.
        EXPECT_EQ((JudgeShot(f, {&BilliardRuleSets[3]}) & FoulCornerZone) != 0, k.foul) << k.name;
    }
}

TEST(BilliardTurns, SoloNeverChangesTurnAndPocketHistoryKeepsTheLastEight) {
    BilliardMatchRules r;
    r.NewGame(0, false, false, false);
    r.shotFlags = 0;
    // A shot that meets nothing is a foul, which would pass the turn in a two-player game; here
    // there is nobody to pass it to.
    BilliardShotFacts miss = Shot({0, 1}, -1, {});
    r.Judge(miss, {});
    EXPECT_NE(r.foulBits & FoulNoHit, 0u);
    r.ChangeTurn(miss);
    EXPECT_EQ(r.current, 0u);

    BilliardPocketHistory h;
    // Ten pushes into eight places drop the two oldest, so balls 3 to 10 remain, oldest first.
    // Reading past the end gives -1 rather than a ball.
    for (int32_t b = 1; b <= 10; ++b) h.Push(b);
    EXPECT_EQ(h.count, 8);
    EXPECT_EQ(h.At(0), 3);
    EXPECT_EQ(h.At(7), 10);
    EXPECT_EQ(h.At(8), -1);
}

// The same winning shot is judged twice, with and without the opening state. The 9 wins in both,
// and only the flag and the break-ace counter may differ.
TEST(BilliardNineBall, OnlyTheRacksFirstShotMakesABreakAce) {
    for (const int32_t first : {1, 0}) {
        BilliardMatchRules r = Game(0);
        r.shotFlags = first != 0 ? BreakShot : 0;
        r.rackFirstShot = first;
        r.Judge(Shot({0, 1, 2, 9}, 1, {9}), {});
        EXPECT_EQ(r.outcome, kOutcomeWin) << first;
        EXPECT_EQ((r.gameFlags & BreakAce) != 0, first != 0) << first;
        EXPECT_EQ(r.playerStats[0].breakAces, first != 0 ? 1u : 0u) << first;
    }
}

// Each technique of a legal shot is counted under its own name in the shooter's record.
TEST(BilliardNineBall, TechniquesAreCountedEachUnderItsOwnName) {
    // All three counters are checked for each technique, so a swapped pair fails just as a missing
    // count does.
    for (int t = 0; t < 3; ++t) {
        BilliardMatchRules r = Game(0);
        r.shotFlags = 0;
        r.rackFirstShot = 0;
        BilliardShotFacts f = Shot({0, 1, 2, 9}, 1, {2});
        f.technique[t] = true;  // combination, carom, kiss
        r.Judge(f, {});
        const BilliardPlayerStats& st = r.playerStats[0];
        EXPECT_EQ(st.techniqueCombination, t == 0 ? 1u : 0u) << t;
        EXPECT_EQ(st.techniqueCarom, t == 1 ? 1u : 0u) << t;
        EXPECT_EQ(st.techniqueKiss, t == 2 ? 1u : 0u) << t;
    }
}

// With the 7 down, the first table has only the 8 and 9 left, so the low group is finished. In the
// second the 6 remains and the shooter must go on with the low balls.
TEST(BilliardEightBall, ClearingTheOwnGroupPutsTheShooterOnTheEight) {
    const struct {
        const char* what;
        std::initializer_list<uint32_t> balls;
        bool onEight;
    } cases[] = {
        {"the last solid down", {0, 7, 8, 9}, true},
        {"a solid still left", {0, 6, 7, 8, 9}, false},
    };
    for (const auto& c : cases) {
        BilliardMatchRules r = Game(2);
        r.shotFlags = 0;
        r.openTable = 0;
        r.groups[0] = 0;
        r.groups[1] = 1;
        BilliardShotFacts f = Shot(c.balls, 7, {7});
        r.Judge(f, {});
        // A foul would pass the turn, and the flag checked below would then describe the other
        // player, so the case stops here if one is found.
        ASSERT_EQ(r.foulBits, 0u) << c.what;
        r.ChangeTurn(f);
        EXPECT_EQ(r.current, 0u) << c.what;
        EXPECT_EQ((r.shotFlags & OnMoneyBall) != 0, c.onEight) << c.what;
    }
}

// The winning point itself lengthens the run by one: a run of 0 before the shot ends at 1 and
// misses the challenge, while 1 ends at 2 and meets it.
TEST(BilliardStory, FirstChallengeNeedsAFourBallWinWithARunOfTwo) {
    for (const uint32_t runBefore : {0u, 1u, 2u}) {
        BilliardMatchRules r = Game(3);
        r.shotFlags = 0;
        r.scores[0] = 14;
        r.playerStats[0].currentRun = runBefore;
        BilliardShotFacts point = Shot({0, 1, 2, 3}, 2, {});
        point.cueTouched = (1u << 2) | (1u << 3);
        // The second argument switches the two story challenges on one by one; the empty braces in
        // other tests leave both off.
        r.Judge(point, {true, false});
        ASSERT_EQ(r.outcome, kOutcomeWin) << runBefore;
        EXPECT_EQ(r.playerStats[0].bestRun, runBefore + 1) << runBefore;
        EXPECT_EQ(r.challengeFlags[0], runBefore + 1 >= 2 ? 1 : 0) << runBefore;
    }
}

// With the second challenge on, a legal 9 sets its flag and wins. Losing on an early 8 leaves the
// flag at 0, and the outcome stays a loss.
TEST(BilliardStory, SecondChallengeDecidesTheOutcome) {
    BilliardMatchRules r = Game(0);
    r.shotFlags = 0;
    r.rackFirstShot = 0;
    BilliardShotFacts f = Shot({0, 9}, 9, {9});
    r.Judge(f, {false, true});
    EXPECT_EQ(r.challengeFlags[1], 1);
    EXPECT_EQ(r.outcome, kOutcomeWin);

    BilliardMatchRules lost = Game(2);
    lost.shotFlags = 0;
    lost.openTable = 0;
    BilliardShotFacts eight = Shot({0, 3, 8}, 3, {8});
    lost.Judge(eight, {false, true});
    EXPECT_EQ(lost.outcome, kOutcomeLoss);
    EXPECT_EQ(lost.challengeFlags[1], 0);
}

}  // namespace

namespace {

TEST(BilliardFourBall, TheCornerRuleUsesTheZonesRecordedWhenTheTurnStayed) {
    using namespace mng_billiard;
    BilliardMatchRules r;
    r.NewGame(3, true, false, true);
    r.shotFlags = 0;
    BilliardShotFacts point = Shot({0, 1, 2, 3}, 2, {});
    point.cueTouched = (1u << 2) | (1u << 3);
    // zoneNow holds where the balls lie after the shot. The point keeps the turn, so ChangeTurn
    // carries these zones over as the starting position of the next shot.
    for (int b = 0; b < 3; ++b) point.zoneNow[b] = 2;
    r.Judge(point, {});
    r.ChangeTurn(point);
    ASSERT_EQ(r.current, 0u);
    // No zones are filled in for this shot, so the foul can come only from those the rules object
    // remembered. Once the turn passes, that memory is reset to kNoZone.
    BilliardShotFacts next = Shot({0, 1, 2, 3}, 2, {});
    next.cueTouched = (1u << 2) | (1u << 3);
    r.Judge(next, {});
    EXPECT_EQ(r.foulBits, FoulCornerZone);
    r.ChangeTurn(next);
    EXPECT_EQ(r.current, 1u);
    EXPECT_EQ(r.zones[0], kNoZone);
}

}  // namespace

namespace {

// The result is the index of the player who breaks, or -1 when both balls are faulty and nobody
// has won the lag. A single fault gives the break to the other player whatever the distances; with
// two good balls the lower x wins, so -1.1 beats -1.0.
TEST(BilliardLag, FaultsAndTheBreaker) {
    using namespace mng_billiard;
    BilliardLagBall good;
    good.cushionContacts = 1;
    good.x = -1.0f;
    BilliardLagBall nearer = good;
    nearer.x = -1.1f;
    // Each faulty ball differs from the good one in a single field, which shows that any one of
    // the four is enough.
    BilliardLagBall down = good, noCushion = good, crossed = good, off = good;
    down.pocketed = true;
    noCushion.cushionContacts = 0;
    crossed.crossedCentreLine = true;
    off.onTable = false;
    for (const BilliardLagBall& bad : {down, noCushion, crossed, off}) {
        EXPECT_TRUE(BilliardLagFault(bad));
        EXPECT_EQ(BilliardLagBreaker(bad, good), 1);
        EXPECT_EQ(BilliardLagBreaker(good, bad), 0);
        EXPECT_EQ(BilliardLagBreaker(bad, bad), -1);
    }
    EXPECT_FALSE(BilliardLagFault(good));
    EXPECT_EQ(BilliardLagBreaker(nearer, good), 0);
    EXPECT_EQ(BilliardLagBreaker(good, nearer), 1);
    EXPECT_EQ(BilliardLagBreaker(good, good), 1);  // equal x: player 1 breaks
}

}  // namespace

namespace {

TEST(BilliardRespot, TheBallFindsAFreePlaceInTheFourRowsOrGivesThePointBack) {
    using namespace mng_billiard;
    // The point is given as x and z; index 1 of kRespotPoint is the height and is left out.
    const float point[2] = {kRespotPoint[0], kRespotPoint[2]};
    float positions[16][2] = {};
    bool inPlay[16] = {};
    float at[2];

    // A free spot stays the spot.
    ASSERT_TRUE(BilliardRespotPlace(8, point, positions, inPlay, at));
    EXPECT_FLOAT_EQ(at[0], point[0]);
    EXPECT_FLOAT_EQ(at[1], point[1]);

    // A ball on the spot pushes the 8 toward the head along the same row, just clear of it.
    inPlay[1] = true;
    positions[1][0] = point[0];
    positions[1][1] = point[1];
    ASSERT_TRUE(BilliardRespotPlace(8, point, positions, inPlay, at));
    EXPECT_FLOAT_EQ(at[1], point[1]);
    // Two balls are clear when their centres are 0.058 apart. The search moves in small steps, so
    // the place found may lie up to 0.0019 beyond that distance but must not be nearer.
    EXPECT_LE(at[0], point[0] - 0.058f + 0.0019f);
    EXPECT_GE(point[0] - at[0], 0.058f - 0.0001f);

    // The four rows are blocked end to end by a wall of balls at every row: no place is found, and the
    // point is given back for the table to part the balls.
    float wall[16][2] = {};
    bool wallInPlay[16] = {};
    for (uint32_t b = 1; b < 16; ++b) wallInPlay[b] = true;
    // Fifteen balls cannot fill four whole rows, so block each row at its start and let the range run out:
    // put the point at the lowest x, where only the first place of each row exists.
    const float edge[2] = {-1.2770674f, 0.0f};
    // The rows run toward negative z, one ball width apart: 0, -0.058, -0.116 and -0.174. One ball
    // at the start of each closes it.
    for (uint32_t r = 0; r < 4; ++r) {
        wall[r + 1][0] = edge[0];
        wall[r + 1][1] = edge[1] - 0.058f * static_cast<float>(r);
    }
    // Just balls 1 to 4 form the wall; the others have no place of their own and are taken out of
    // play.
    for (uint32_t b = 5; b < 16; ++b) wallInPlay[b] = false;
    EXPECT_FALSE(BilliardRespotPlace(8, edge, wall, wallInPlay, at)) << "no row above or beyond the four is tried";
    EXPECT_FLOAT_EQ(at[0], edge[0]);
    EXPECT_FLOAT_EQ(at[1], edge[1]);
}

// With the four rows taken the table puts the ball at the point itself, stops every ball and lets one group
// of sub-steps part the overlapping balls.
TEST(BilliardRespot, ATableWithTheFourRowsTakenSpotsAtThePointAndStopsEveryBall) {
    using namespace mng_billiard;
    CBilliardTaskTable table;
    // The table is emptied first so that no ball other than those put down below can block a place
    // or be pushed.
    table.TakeAllOutOfPlay();
    auto put = [&](uint32_t b, float x, float z) {
        CBilliardBall& ball = table.GetBall(b);
        ball.Number = uint8_t(b);
        ball.Set(CBilliardBall::kInPlay);
        ball.Clear(CBilliardBall::kPocketed);
        ball.position = {x, kRestingY, z, 0.0f};
        ball.Velocity = {};
    };
    const BVec4 point{-1.2f, kRestingY, 0.0f, 0.0f};
    // Two balls per row block every place from the point's x down to the end of the range, on all four rows.
    for (uint32_t r = 0; r < 4; ++r) {
        // At x -1.21 a ball blocks centres from -1.268 to -1.152, and one at -1.30 blocks from
        // -1.358 to -1.242. The spans overlap, so nothing is free from -1.2 down to the end of the
        // range near -1.277. The numbering uses balls 1 to 8 and leaves the 9 free to be spotted.
        put(1 + 2 * r, -1.21f, -0.058f * static_cast<float>(r));
        put(2 + 2 * r, -1.30f, -0.058f * static_cast<float>(r));
    }
    put(12, 0.8f, 0.3f);  // far away, still rolling
    table.GetBall(12).Velocity = {0.01f, 0.0f, 0.0f, 0.0f};
    table.SpotBall(9, point);
    const CBilliardBall& nine = table.GetBall(9);
    EXPECT_TRUE(nine.Has(CBilliardBall::kInPlay));
    // The 9 starts at the point but overlaps its neighbours, and parting them may shift it, so the
    // check allows up to one ball width instead of asking for the exact spot.
    EXPECT_LT(std::fabs(nine.position.z - point.z), 0.058f) << "not moved to a row above the point";
    EXPECT_LT(std::fabs(nine.position.x - point.x), 0.058f);
    EXPECT_EQ(table.GetBall(12).Velocity.x, 0.0f) << "every ball was stopped";
    EXPECT_NEAR(table.GetBall(12).position.x, 0.8f, 1e-6f) << "and did not roll on in the sub-steps";
}

}  // namespace

namespace {

// Unlike the tests above, one JudgeShot call on the task covers the judging, the turn change and
// the respot on the table. Player 1 starts, fouls by meeting the 2 while the 1 is up, and player 0
// then wins by taking the 1 and 9 legally.
TEST(BilliardMatchTask, AJudgedShotRespotsOnTheTableAndAWinEndsTheGame) {
    using namespace mng_billiard;
    CBilliardTaskTable table;
    CBilliardTaskCpu cpu(&table);
    CBilliardTaskMatch match(&table, &cpu);
    match.Start(0, 0, 1);
    match.Update();
    EXPECT_EQ(match.m_rules.current, 1u);
    EXPECT_EQ(match.m_rules.isSecond[0], 1);
    match.m_rules.shotFlags = 0;
    match.m_rules.rackFirstShot = 0;
    // A ball rests on the spot, so the 9 goes back just clear of it.
    table.SetBallOnTable(1, true);
    table.GetBall(1).position = {kRespotPoint[0], kRespotPoint[1], kRespotPoint[2], 0.0f};
    BilliardShotFacts foul = Shot({0, 1, 2, 9}, 2, {9});
    match.JudgeShot(foul, {});
    EXPECT_EQ(match.m_rules.current, 0u);
    EXPECT_TRUE(table.IsBallOnTable(9));
    EXPECT_TRUE(table.m_state.inPlay[9]);
    // The ball on the spot pushes the 9 toward lower x by about one ball width of 0.058; the bound
    // of 0.057 leaves a little room for rounding.
    EXPECT_LT(table.GetBall(9).position.x, kRespotPoint[0] - 0.057f);
    EXPECT_EQ(match.m_outcome.noWinner, 1);

    BilliardShotFacts win = Shot({0, 1, 9}, 1, {1, 9});
    match.JudgeShot(win, {});
    EXPECT_EQ(match.m_outcome.noWinner, 0);
    EXPECT_EQ(match.m_outcome.winner, 0);
    // A win does not pass the turn, so the current player is still the winner.
    EXPECT_EQ(match.m_rules.current, 0u);
}

}  // namespace

namespace {

// LiveFoul is asked during the shot, so having met nothing yet is no foul, although Judge treats
// it as one at the end. The 8 in a pocket counts only once groups are decided, and on the money
// ball only outside called pocket 2. Four-ball reports nothing even with the cue ball listed as
// down.
TEST(BilliardLiveFoul, SeenWhileTheBallsMove) {
    using namespace mng_billiard;
    struct Case {
        const char* name;
        uint32_t ruleSet;
        bool decided, money;
        int32_t first;
        std::initializer_list<uint32_t> down;
        int32_t pocket;
        bool foul;
    } cases[] = {
        {"legal first ball", 0, false, false, 3, {}, 0, false},
        {"wrong first ball", 0, false, false, 5, {}, 0, true},
        {"cue ball down", 0, false, false, 3, {0}, 0, true},
        {"nothing met yet", 0, false, false, -1, {}, 0, false},
        {"eight down, groups decided", 2, true, false, 3, {8}, 0, true},
        {"eight down, open table", 2, false, false, 3, {8}, 0, false},
        {"eight in the called pocket", 2, true, true, 8, {8}, 2, false},
        {"eight in another pocket", 2, true, true, 8, {8}, 5, true},
        {"four-ball never", 3, false, false, 3, {0}, 0, false},
    };
    for (const Case& c : cases) {
        BilliardMatchRules r;
        r.NewGame(c.ruleSet, true, false, true);
        r.openTable = c.decided ? 0 : 1;
        r.shotFlags = c.money ? OnMoneyBall : 0;
        r.calledPocket = 2;
        // The caller supplies the balls that may legally be met first. The 3 is always among them,
        // and the 8 joins when the shooter is on the money ball.
        CBallNumberIterator targets;
        targets.Add(3);
        if (c.money) targets.Add(8);
        BilliardShotFacts f = Shot({0, 3, 5, 8}, c.first, c.down, c.pocket);
        EXPECT_EQ(r.LiveFoul(f, targets), c.foul) << c.name;
    }
    // In eight-ball the 8 leaving the table is seen at once, open table or not.
    for (const bool decided : {false, true}) {
        BilliardMatchRules r;
        r.NewGame(2, true, false, true);
        r.openTable = decided ? 0 : 1;
        CBallNumberIterator targets;
        targets.Add(3);
        BilliardShotFacts f = Shot({0, 3, 8}, 3, {});
        // The first contact is legal and no ball is pocketed, so the 8 leaving the table is the
        // sole cause of the foul. This differs from pocketing it, which an open table tolerates.
        f.leftTable[8] = true;
        EXPECT_TRUE(r.LiveFoul(f, targets)) << decided;
    }
}

}  // namespace

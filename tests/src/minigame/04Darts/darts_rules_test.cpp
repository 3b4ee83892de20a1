/*
 * Drives the darts rules engine through gtest cases covering "01", cricket, bull hunter and
 * count-up, together with the CPU's aiming, the saved records and the story flags. A case sets up
 * a game, then either throws darts through the fixture, which scores each one and advances the
 * turn, or writes marks, scores and innings straight into the rules to reach a rare position.
 * Cricket cases draw their targets after the set-up and before they look up or overwrite a target
 * slot. CPU cases compare the chosen landing point with the aim point of the expected number. The
 * random state, the save data pointer and the named scenario flags are globals, so the cases that
 * depend on them set them and put back what would outlive them.
 */
#include "src/minigame/04Darts/darts_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <set>

#include "src/minigame/04Darts/darts_led.h"
#include "src/minigame/04Darts/darts_sound.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/darts_records.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

using namespace MGDarts;

namespace {

// Builds the dart as a landing would be classified: 25 stands for the bull, and a multiplier of 2
// on it makes the inner bull. Hit(0, 0) is a miss. Fields not set here keep the defaults of
// DartsThrow.
DartsThrow Hit(int32_t number, int32_t multiplier) {
    DartsThrow t;
    t.number = number;
    t.multiplier = multiplier;
    t.isBull = number == 25 ? 1 : 0;
    t.isInnerBull = number == 25 && multiplier == 2 ? 1 : 0;
    return t;
}

class DartsRules : public ::testing::Test {
protected:
    void SetUp() override {
        // The rules hold plain pointers, while the fixture owns the objects. gtest builds a new
        // fixture for each test, so the sound and page logs start fresh per test, but not per case
        // inside a loop.
        rules.m_sound = &sound;
        rules.m_scoreboard = &board;
        rules.m_random = &random;
        // The generator state is global and would otherwise carry over from the previous test,
        // making CPU throws and drawn targets depend on the order in which tests run.
        g_Random15State = 0;
    }
    // Throws one dart for the current player and advances.
    TurnStep Throw(int32_t number, int32_t multiplier) {
        // Scoring uses the current player, inning and dart, so it has to come before the advance
        // that moves them on. Tests that need to look at the state between the two steps call them
        // separately.
        rules.ScoreDart(Hit(number, multiplier));
        return rules.AdvanceTurn();
    }
    // A turn of three misses.
    void MissTurn() {
        // The misses still go through scoring and advancing, so the turn passes to the other slot,
        // or to the next inning in a solo game.
        for (int32_t d = 0; d < 3; ++d) Throw(0, 0);
    }
    DartsGameRules rules;
    MGDartsSound sound;
    DartsLedBoard board;
    CMtRandom random;
};

}  // namespace

TEST_F(DartsRules, ZeroOneFinishesOnExactlyZeroAndABustRestoresTheTurnStart) {
    // The second argument picks the "01" start score (0 is 301, 1 is 501) and the third the
    // cricket variant (0 standard, 1 random, 2 hidden). The fourth is 1 for a solo game, and the
    // last is the opponent, -1 when there is none.
    rules.SetupGame(kGameZeroOne, 0, 0, 1, -1);
    ASSERT_EQ(rules.StartScore(), 301);
    EXPECT_EQ(Throw(20, 3), TurnStep::kNextDart);
    Throw(20, 3);
    EXPECT_EQ(Throw(20, 3), TurnStep::kChanged);  // solo: the inning advances
    EXPECT_EQ(rules.Remainder(0), 121);
    EXPECT_EQ(rules.m_inningScores[0][0], 180);
    Throw(20, 3);                       // 61
    Throw(20, 3);                       // 1
    // Scored without advancing, so that the checks below see the state the bust leaves behind. The
    // inning began at 121; 60 and 60 leave 1, and a 2 overshoots, so both the remainder and the
    // score go back to 121.
    rules.ScoreDart(Hit(2, 1));         // -1: bust
    EXPECT_EQ(rules.m_dart, 2);         // the turn ends with this dart
    EXPECT_EQ(rules.Remainder(0), 121);
    EXPECT_EQ(rules.m_scores[0], 121);
    // A bust inning is stored as -1 rather than 0, which lets the rating tell it apart from an
    // inning of three misses.
    EXPECT_EQ(rules.m_inningScores[0][1], -1);
    EXPECT_EQ(sound.Count(MGDartsSound::kCue, 0x277000C), 1);
    EXPECT_EQ(sound.Count(MGDartsSound::kResultVoice, kResultVoiceBust), 1);
    // Has to be an ASSERT: with fewer than two pages the unsigned size() - 2 below would wrap
    // around and index far outside the log.
    ASSERT_GE(board.m_pageLog.size(), 2u);  // the bust page, then the hit page
    EXPECT_EQ(board.m_pageLog[board.m_pageLog.size() - 2], 3);  // "LED_BUST.txt"
    EXPECT_EQ(rules.AdvanceTurn(), TurnStep::kChanged);
    Throw(20, 3);
    Throw(20, 3);
    rules.ScoreDart(Hit(1, 1));  // any ring finishes: there is no double-out rule
    EXPECT_EQ(rules.m_gameWon, 1);
    // Innings count from 0, so 2 is the third one: 180 in the first, a bust in the second, then
    // 121 - 60 - 60 - 1 = 0.
    EXPECT_EQ(rules.m_finishInning, 2);
    EXPECT_EQ(sound.Count(MGDartsSound::kResultVoice, kResultVoiceFinish), 1);
    EXPECT_EQ(rules.AdvanceTurn(), TurnStep::kGameOver);
}

// A triple on two marks closes the number with its first mark and leaves two over, worth 2 * 20 =
// 40. They score only while the opponent's number is open and the lead is below 200; otherwise the
// dart is cut to the one mark that closed the number. The pair of 250 and 249 against 50 pins that
// limit from both sides.
TEST_F(DartsRules, CricketTripleOnTwoMarksScoresUnlessClosedOrCapped) {
    struct Case {
        const char* what;
        int32_t opponentMarks;
        int32_t ownScore, opponentScore;
        int32_t wantScoreGain, wantCounted;
        bool capped;
    };
    const Case cases[] = {
        {"opponent open", 0, 0, 0, 40, 3, false},
        {"opponent closed", 3, 0, 0, 0, 1, false},
        {"lead of 200 caps", 0, 250, 50, 0, 1, true},
        {"lead of 199 scores", 0, 249, 50, 40, 3, false},
    };
    for (const Case& c : cases) {
        // The sound log keeps growing across cases, so without clearing it the lead cap cue of the
        // third case would be counted again in the fourth.
        sound.ClearLog();
        rules.SetupGame(kGameCricket, 0, 0, 0, 1);
        rules.DrawCricketTargets();
        const int32_t k = rules.CricketTargetIndex(20);
        // The index is used to write into the marks right away, so a number that is not a target
        // must stop the test here.
        ASSERT_GE(k, 0);
        rules.m_marks[0][k] = 2;
        rules.m_marks[1][k] = c.opponentMarks;
        rules.m_scores[0] = c.ownScore;
        rules.m_scores[1] = c.opponentScore;
        const DartsThrow t = rules.ScoreDart(Hit(20, 3));
        EXPECT_EQ(rules.m_scores[0] - c.ownScore, c.wantScoreGain) << c.what;
        EXPECT_EQ(t.multiplier, c.wantCounted) << c.what;
        // The cut multiplier must also reach the stored throw, not just the returned copy, because
        // the table is indexed by player, inning and dart and read again later.
        EXPECT_EQ(rules.m_throws[0][0][0].multiplier, c.wantCounted) << c.what;
        EXPECT_EQ(rules.m_marks[0][k], 3) << c.what;
        EXPECT_EQ(sound.Count(MGDartsSound::kCue, int32_t(kCueLeadCap)), c.capped ? 1 : 0) << c.what;
    }
}

TEST_F(DartsRules, HiddenCricketFirstHitCountsAnExtraMark) {
    rules.SetupGame(kGameCricket, 0, 2, 1, -1);
    rules.DrawCricketTargets();
    const int32_t code = rules.m_targets[3];
    // Target codes are the number minus one, with a separate code for the bull. The draw is
    // random, so the test has to work with either kind in slot 3.
    const int32_t number = code == kCricketBullCode ? 25 : code + 1;
    ASSERT_EQ(rules.m_hidden[3], 1);
    // The bull has no triple, so its best dart is a double: 2 + 1 extra = 3 marks, against 3 + 1 =
    // 4 for a number. Both fill the slot, which is why the marks check is the same for the two.
    const DartsThrow t = rules.ScoreDart(Hit(number, number == 25 ? 2 : 3));
    EXPECT_EQ(rules.m_hidden[3], 0);
    EXPECT_EQ(rules.m_marks[0][3], 3);                  // capped at 3
    EXPECT_EQ(t.multiplier, number == 25 ? 3 : 4);      // the record keeps the extra mark
    EXPECT_EQ(sound.Count(MGDartsSound::kCue, int32_t(kCueHiddenReveal)), 1);
    const DartsThrow again = rules.ScoreDart(Hit(number, 1));
    EXPECT_EQ(sound.Count(MGDartsSound::kCue, int32_t(kCueHiddenReveal)), 1);  // revealed once
    EXPECT_EQ(again.counted, 0);  // closed by the player alone in a solo game
}

TEST_F(DartsRules, CricketClosingEverythingOnLevelScoresKeepsPlaying) {
    rules.SetupGame(kGameCricket, 0, 0, 0, 1);
    rules.DrawCricketTargets();
    for (int32_t k = 0; k < kCricketTargets; ++k) rules.m_marks[0][k] = 3;
    // The position is one mark short of closing everything: slot 0 lacks a single 15, while slot 1
    // has closed only 16. Equal scores then isolate the rule that closing all targets wins only
    // with a lead.
    rules.m_marks[0][0] = 2;
    rules.m_marks[1][1] = 3;
    rules.m_scores[0] = rules.m_scores[1] = 30;
    rules.ScoreDart(Hit(15, 1));  // closes the last target, scores nothing
    EXPECT_EQ(rules.m_scores[0], 30);
    EXPECT_EQ(rules.m_standing, 2);
    EXPECT_EQ(rules.m_gameWon, 0);
    // The dart is advanced without leaving slot 0's turn, so all three darts here belong to the
    // same inning. This shows that the win test runs on later darts too, not only on the one that
    // closes the last target.
    rules.AdvanceTurn();
    rules.ScoreDart(Hit(16, 1));  // slot 1 has closed 16: nothing scores, still level
    EXPECT_EQ(rules.m_gameWon, 0);
    rules.AdvanceTurn();
    // 17 is closed by slot 0 and still open for slot 1, so the single scores: 30 + 17 = 47 against
    // 30.
    rules.ScoreDart(Hit(17, 1));  // 17 points: now ahead, the test is made again and wins
    EXPECT_EQ(rules.m_scores[0], 47);
    EXPECT_EQ(rules.m_standing, 0);
    EXPECT_EQ(rules.m_gameWon, 1);
}

TEST_F(DartsRules, BullHunterEndsOnTheFirstMissAndStopsAtTheCap) {
    rules.SetupGame(kGameBullHunter, 0, 0, 1, -1);
    // Far more innings than the per-inning tables hold: nothing is stored, nothing overruns.
    for (int32_t i = 0; i < 3 * 25; ++i) ASSERT_NE(Throw(25, 1), TurnStep::kGameOver) << i;
    EXPECT_EQ(rules.m_inning, 25);
    EXPECT_EQ(rules.m_bulls[0], 75);
    // Placed one below the cap to avoid throwing all the way there. The next bull reaches the cap
    // exactly and ends the game, although it is a hit and not a miss.
    rules.m_bulls[0] = kBullHunterCap - 1;
    EXPECT_EQ(Throw(25, 2), TurnStep::kGameOver);
    EXPECT_EQ(rules.m_bulls[0], kBullHunterCap);
    rules.SetupGame(kGameBullHunter, 0, 0, 1, -1);
    Throw(25, 1);
    // A triple 20 counts as a miss here, since anything but the bull ends the run; the one bull
    // thrown before it stays on the count.
    EXPECT_EQ(Throw(20, 3), TurnStep::kGameOver);
    EXPECT_EQ(rules.m_bulls[0], 1);
}

TEST_F(DartsRules, CountUpPlaysThreeInningsOfBothPlayersInTurn) {
    rules.SetupGame(kGameCountUp, 0, 0, 0, 2);
    int32_t changes = 0;
    TurnStep step = TurnStep::kNextDart;
    // 18 darts are 3 innings of 3 darts for 2 players. The bound also stops the loop if the game
    // never reports its end.
    for (int32_t dart = 0; dart < 18 && step != TurnStep::kGameOver; ++dart) {
        const int32_t player = rules.m_player;
        step = Throw(player == 0 ? 20 : 19, 3);
        if (step == TurnStep::kChanged) {
            ++changes;
            EXPECT_EQ(rules.m_player, 1 - player);
        }
    }
    EXPECT_EQ(step, TurnStep::kGameOver);
    // Six turns have five changes between them; the last turn reports the end of the game instead
    // of a change.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(rules.m_scores[0], 540);
    EXPECT_EQ(rules.m_scores[1], 513);
    EXPECT_EQ(rules.m_standing, 0);
    // Nine triple 20s make 540 and nine triple 19s make 513. The figure checked next is the
    // average per inning: 540 / 3 = 180.
    EXPECT_EQ(rules.m_rouletteKind, 2);  // margin 27
    EXPECT_FLOAT_EQ(rules.m_stats[0], 180.0f);
}

TEST_F(DartsRules, StandingsPickTheRouletteKind) {
    struct Case {
        int32_t kind;
        int32_t s0, s1;
        int32_t standing, roulette;
    };
    // In "01" the lower remainder leads, in the other types the higher score. The margins sit on
    // the limits: in "01" 101 gives kind 1 and 100 gives kind 0, while count-up gives 1 at 201, 0
    // at 101 and 2 at 100. When slot 1 leads or the scores are level (standing 2) the kind stays
    // at -1.
    const Case cases[] = {
        {kGameZeroOne, 100, 201, 0, 1}, {kGameZeroOne, 100, 200, 0, 0}, {kGameZeroOne, 200, 100, 1, -1},
        {kGameZeroOne, 50, 50, 2, -1},  {kGameCountUp, 301, 100, 0, 1}, {kGameCountUp, 201, 100, 0, 0},
        {kGameCountUp, 200, 100, 0, 2}, {kGameCricket, 201, 100, 0, 1},
    };
    for (const Case& c : cases) {
        rules.SetupGame(c.kind, 0, 0, 0, 1);
        rules.m_rouletteKind = -1;
        rules.m_scores[0] = c.s0;
        rules.m_scores[1] = c.s1;
        rules.UpdateStandings();
        EXPECT_EQ(rules.m_standing, c.standing) << c.kind << " " << c.s0 << "/" << c.s1;
        EXPECT_EQ(rules.m_rouletteKind, c.roulette) << c.kind << " " << c.s0 << "/" << c.s1;
    }
}

TEST_F(DartsRules, ZeroOneRatingStopsCountingAtEightyPercentOfTheStart) {
    rules.SetupGame(kGameZeroOne, 0, 0, 1, -1);  // 301: the mark is 240
    // 80 percent of 301 is 240.8, cut to 240. The -1 is a bust and adds neither points nor an
    // inning, so the divisor is 3 and not 4. The 41 falls after the mark was passed.
    const int32_t innings[] = {100, -1, 100, 60, 41};
    for (int32_t i = 0; i < 5; ++i) rules.m_inningScores[0][i] = innings[i];
    rules.m_inning = 4;
    rules.UpdateTurnStats(0);
    // 100 + 100 + 60 reach the mark; the bust is skipped; the last inning is not counted.
    EXPECT_FLOAT_EQ(rules.m_stats[0], 260.0f / 3.0f);
}

TEST_F(DartsRules, TheDartsRecordsTakeOneAveragePerGameAndTheResultOnce) {
    CSaveData save;
    // The global points at a local object, so it is set back to null before the object goes out of
    // scope; later tests would otherwise reach through a dangling pointer.
    g_pSaveData = &save;
    rules.SetupGame(kGameZeroOne, 0, 0, 0, 1);
    for (int32_t d = 0; d < 3; ++d) Throw(20, 3);  // slot 0: 121 left, above 20 percent: no record
    EXPECT_EQ(GetDartsAverage(darts_records::Section(), 0), 0.0f);
    // This is slot 1's turn. The average is taken from slot 0, so the opponent's misses only pass
    // the turn.
    MissTurn();
    Throw(20, 3);
    Throw(20, 3);
    Throw(0, 0);  // 1 left: below 60
    const float first = GetDartsAverage(darts_records::Section(), 0);
    // Starting from an empty record, one game moves the average to its figure divided by 31. Here
    // that is 300 points over two innings, 150 / 31.
    EXPECT_FLOAT_EQ(first, 150.0f / 31.0f);  // (180 + 120) / 2 points per inning
    // One turn for each slot. Slot 0 is still on 1 and therefore still close to the end, so a
    // second recording would show up as a changed average.
    MissTurn();
    MissTurn();
    EXPECT_FLOAT_EQ(GetDartsAverage(darts_records::Section(), 0), first);  // once a game
    rules.m_standing = 0;
    rules.RecordGameEnd();
    EXPECT_EQ(DartsRecordsState(), 2u);
    // The bit is addressed by opponent and rule: opponent 1 in "01", won because slot 0's standing
    // is 0.
    EXPECT_EQ(TestDartsBit(darts_records::Section(), darts_records::kBeatenSet, 1, 0), 1);
    g_pSaveData = nullptr;
}

TEST_F(DartsRules, CricketTargetsOfEachVariant) {
    rules.SetupGame(kGameCricket, 0, 0, 1, -1);
    rules.DrawCricketTargets();
    // Codes 14 to 19 are the numbers 15 to 20, and code 20 is the bull in the last slot.
    EXPECT_EQ(std::vector<int32_t>(rules.m_targets, rules.m_targets + 7),
              (std::vector<int32_t>{14, 15, 16, 17, 18, 19, 20}));
    // The draws are random, so one round would prove little. The random variant sorts six distinct
    // numbers and keeps the bull in slot 6; the hidden variant draws all seven from codes 4 to 20,
    // so the bull can turn up in any slot or not at all.
    for (int32_t round = 0; round < 50; ++round) {
        rules.SetupGame(kGameCricket, 0, 1, 1, -1);
        rules.DrawCricketTargets();
        EXPECT_TRUE(std::is_sorted(rules.m_targets, rules.m_targets + 6));
        EXPECT_EQ(std::set<int32_t>(rules.m_targets, rules.m_targets + 6).size(), 6u);
        EXPECT_GE(rules.m_targets[0], 4);
        EXPECT_EQ(rules.m_targets[6], kCricketBullCode);
        rules.SetupGame(kGameCricket, 0, 2, 1, -1);
        rules.DrawCricketTargets();
        EXPECT_EQ(std::set<int32_t>(rules.m_targets, rules.m_targets + 7).size(), 7u);
        for (int32_t k = 0; k < 7; ++k) {
            EXPECT_EQ(rules.m_hidden[k], 1);
            EXPECT_TRUE(rules.m_targets[k] >= 4 && rules.m_targets[k] <= 20);
        }
    }
}

TEST_F(DartsRules, CpuFinishesWhatItCanAndOtherwiseAimsAtTripleTwenty) {
    struct Case {
        int32_t remainder, dart;
        int32_t number, multiplier;
    };
    // 40 goes out on double 20, 170 as 60 + 60 + 50 beginning with triple 20, and 50 on the last
    // dart with the inner bull. 181 is more than three darts can score, and 169 cannot be made
    // with three darts, so both fall back to triple 20.
    const Case cases[] = {{40, 0, 20, 2}, {170, 0, 20, 3}, {50, 2, 25, 2}, {181, 0, 20, 3}, {169, 0, 20, 3}};
    for (const Case& c : cases) {
        rules.SetupGame(kGameZeroOne, 0, 0, 0, 2);  // opponent 2 always plays the checkout
        rules.m_player = 1;
        rules.m_dart = c.dart;
        // With no dart recorded yet, the start score is the CPU's remainder, which allows any
        // value without playing down to it.
        rules.m_startScore = c.remainder;
        float x = 0.0f, y = 0.0f, ax = 0.0f, ay = 0.0f;
        rules.ChooseCpuThrow(&x, &y);
        AimPointOf(c.number, c.multiplier, &ax, &ay);
        // The throw is scattered around its aim, so the check is a distance and not equality. The
        // small excess over 0.02 leaves room for float rounding.
        EXPECT_LE(std::hypot(x - ax, y - ay), 0.0201f) << c.remainder;
    }
}

TEST_F(DartsRules, CpuCricketAimsAtTheReasonedTarget) {
    rules.SetupGame(kGameCricket, 0, 0, 0, 1);
    rules.DrawCricketTargets();
    // Reset again after the set-up and the target draw, since any number taken there would shift
    // the next one. The draw decides whether this opponent plays the reasoned target at all.
    g_Random15State = 0;  // the next draw is 127: within the skill
    float x = 0.0f, y = 0.0f, ax = 0.0f, ay = 0.0f;
    rules.m_player = 1;
    rules.ChooseCpuThrow(&x, &y);
    AimPointOf(20, 3, &ax, &ay);
    EXPECT_LE(std::hypot(x - ax, y - ay), 0.0301f);
}

// The CPU's reasoned cricket target by variant: a lead large enough to stop scoring makes it close its own
// numbers, the last inning makes it score where only it has closed, otherwise it plays the first number still
// open for either player. Targets are aimed as triples, the bull at the centre; the numbers used lie at least
// two segments apart on the board, so the nearest target tells the aim apart from the CPU's scatter.
TEST_F(DartsRules, CpuCricketTargetFollowsTheLeadTheLastInningAndWhatIsStillOpen) {
    enum When { kEarly, kLast };
    struct Case {
        const char* what;
        int32_t variant;  // 0 standard, 1 random, 2 hidden
        int32_t lead;
        When when;
        int32_t own[7], opp[7];
        int32_t hidden[7];
        int32_t number;
    };
    constexpr int32_t O = 0, C = 3;  // open, closed
    // Empty braces leave a row at zero, meaning all open or all revealed. Example: in the last
    // inning the CPU has closed 18 and 20 but the human has closed 20 as well, so only 18 can
    // still score and is chosen. The lead that makes the CPU stop scoring is 200 in the standard
    // and random variants and 100 in the hidden one.
    const Case cases[] = {
        // Standard: slots 15, 16, 17, 18, 19, 20, bull.
        {"standard, lead 200: its first open high number", 0, 200, kEarly, {O, O, O, O, O, C, O}, {}, {}, 19},
        {"standard, lead 200, high numbers closed: the bull", 0, 250, kEarly, {O, O, C, C, C, C, O}, {}, {}, 25},
        {"standard, lead 200, bull closed too: 16", 0, 250, kEarly, {O, O, C, C, C, C, C}, {}, {}, 16},
        {"standard, lead 200, only 15 open: 15", 0, 250, kEarly, {O, C, C, C, C, C, C}, {}, {}, 15},
        {"standard, lead 199 is no lead: 20 is open for the human", 0, 199, kEarly, {O, O, O, O, O, C, O}, {}, {}, 20},
        {"standard, last inning: where only it has closed", 0, 0, kLast, {O, O, O, C, O, C, O},
         {O, O, O, O, O, C, O}, {}, 18},
        {"standard, last inning: the bull before 16", 0, 0, kLast, {O, C, O, O, O, O, C}, {}, {}, 25},
        {"standard, last inning, nowhere to score: 15", 0, 0, kLast, {}, {}, {}, 15},
        {"standard, early: the bull before 16", 0, 0, kEarly, {O, O, C, C, C, C, O}, {O, O, C, C, C, C, O}, {}, 25},
        {"standard, early: 16 when only it is open", 0, 0, kEarly, {C, O, C, C, C, C, C}, {C, O, C, C, C, C, C}, {}, 16},
        {"standard, early, everything closed: 15", 0, 0, kEarly, {C, C, C, C, C, C, C}, {C, C, C, C, C, C, C}, {}, 15},
        // Random: slots 0-5 hold 11, 4, 17, 10, 7, 20; slot 6 the bull.
        {"random, lead 200: the bull while its own is open", 1, 200, kEarly, {}, {}, {}, 25},
        {"random, lead 200: the first open of slots 5 to 2", 1, 200, kEarly, {O, O, C, O, C, C, C}, {}, {}, 10},
        {"random, lead 200, own slot 1 closed: slot 0", 1, 200, kEarly, {O, C, C, C, C, C, C}, {}, {}, 11},
        {"random, lead 200, own slot 1 open: slot 1", 1, 200, kEarly, {O, O, C, C, C, C, C}, {}, {}, 4},
        {"random, last inning: the bull where only it has closed", 1, 0, kLast, {O, O, O, O, O, O, C}, {}, {}, 25},
        {"random, last inning: slot 2 where only it has closed", 1, 0, kLast, {O, O, C, O, O, O, O}, {}, {}, 17},
        {"random, last inning, the human closed slot 1: slot 0", 1, 0, kLast, {}, {O, C, O, O, O, O, O}, {}, 11},
        {"random, last inning, only it closed slot 1: slot 1", 1, 0, kLast, {O, C, O, O, O, O, O}, {}, {}, 4},
        {"random, early: slot 1 when only it is open", 1, 0, kEarly, {C, O, C, C, C, C, C}, {C, O, C, C, C, C, C}, {}, 4},
        {"random, early, everything closed: slot 0", 1, 0, kEarly, {C, C, C, C, C, C, C}, {C, C, C, C, C, C, C}, {}, 11},
        // Hidden, past the first inning, with the random variant's targets.
        {"hidden, lead 100: a hidden bull is passed over", 2, 100, kEarly, {}, {}, {0, 0, 0, 0, 0, 0, 1}, 20},
        {"hidden, lead 100: the revealed bull", 2, 100, kEarly, {}, {}, {}, 25},
        {"hidden, lead 100: hidden slots are passed over", 2, 150, kEarly, {O, O, O, O, O, O, C}, {},
         {0, 0, 0, 1, 1, 1, 0}, 17},
        {"hidden, last inning: the bull where only it has closed", 2, 0, kLast, {O, O, O, O, O, O, C}, {}, {}, 25},
        {"hidden, last inning: a hidden bull is passed over", 2, 0, kLast, {O, O, O, O, C, O, C}, {},
         {0, 0, 0, 0, 0, 0, 1}, 7},
        {"hidden, lead 99: the first revealed slot open for either", 2, 99, kEarly, {O, O, O, O, O, O, C},
         {O, O, O, O, O, O, C}, {0, 0, 0, 0, 0, 1, 0}, 7},
    };
    // Clockwise on the board these are 20, 4, 10, 17, 7 and 11, three segments apart. Their slots
    // are deliberately not in ascending order, so a choice by slot can be told from a choice by
    // value.
    constexpr int32_t kSpreadTargets[6] = {11, 4, 17, 10, 7, 20};
    for (const Case& c : cases) {
        rules.SetupGame(kGameCricket, 0, c.variant, 0, 2);  // opponent 2 always plays the reasoned target
        rules.m_player = 1;
        // The early cases use inning 1 rather than 0 because the hidden ones describe the play
        // after the first inning.
        rules.m_inning = c.when == kLast ? rules.m_innings - 1 : 1;
        rules.m_scores[0] = 300;
        rules.m_scores[1] = 300 + c.lead;
        int32_t numbers[7];
        for (int32_t s = 0; s < 7; ++s) {
            numbers[s] = s == 6 ? 25 : c.variant == 0 ? 15 + s : kSpreadTargets[s];
            // Replaces the targets by known ones, stored as number minus one except for the bull.
            // Row 1 of the marks belongs to the CPU and row 0 to the human.
            rules.m_targets[s] = s == 6 ? kCricketBullCode : numbers[s] - 1;
            rules.m_marks[1][s] = c.own[s];
            rules.m_marks[0][s] = c.opp[s];
            rules.m_hidden[s] = c.hidden[s];
        }
        g_Random15State = 0;  // the next draw is 127: within the skill
        float x = 0.0f, y = 0.0f;
        rules.ChooseCpuThrow(&x, &y);
        int32_t nearest = -1;
        float best = 1e9f;
        // Finds which target the throw was meant for by the closest aim point. The distance check
        // after the loop then also proves the ring, since a throw at the single or double of the
        // right number would be nearest too but too far off.
        for (int32_t n : numbers) {
            float ax = 0.0f, ay = 0.0f;
            AimPointOf(n, n == 25 ? 1 : 3, &ax, &ay);
            const float d = std::hypot(x - ax, y - ay);
            if (d < best) best = d, nearest = n;
        }
        EXPECT_EQ(nearest, c.number) << c.what;
        EXPECT_LE(best, 0.0201f) << c.what;
    }
}

TEST_F(DartsRules, HiddenCricketCpuAimsAtACodeNobodyHitAndFallsBackToTheBull) {
    // 7 leaves the number 8 as the only one not yet hit; -1 leaves none, which forces the
    // fallback.
    for (int32_t open : {7, -1}) {
        rules.SetupGame(kGameCricket, 0, 2, 0, 2);
        rules.DrawCricketTargets();
        rules.m_player = 1;
        // The human's darts of this inning have hit every code but `open` (more records than one inning
        // holds are spread over earlier rows of the table, which the first inning does not read: so the
        // codes go into row 0 and the CPU's own earlier rows).
        int32_t n = 0;
        // The 20 or 21 darts fill the human's rows 0 to 6 in order, three per inning. For example,
        // the dart with n = 19 goes to row (19 - 3) / 3 + 1 = 6, column 1.
        for (int32_t code = 0; code <= 20; ++code) {
            if (code == open) continue;
            DartsThrow t = Hit(code == 20 ? 25 : code + 1, 1);
            if (n < 3)
                rules.m_throws[0][0][n] = t;
            else
                rules.m_throws[0][(n - 3) / 3 + 1][(n - 3) % 3] = t;
            ++n;
        }
        // The CPU throws second, so the human's row 6 is already complete in this inning. A
        // smaller inning would leave some of the codes looking unhit.
        rules.m_inning = 6;  // the human's innings 0-6 count
        for (int32_t s = 0; s < 7; ++s) rules.m_hidden[s] = 1;  // nothing revealed: the random rule
        float x = 0.0f, y = 0.0f, ax = 0.0f, ay = 0.0f;
        rules.ChooseCpuThrow(&x, &y);
        if (open >= 0)
            AimPointOf(open + 1, 3, &ax, &ay);
        else
            AimPointOf(25, 2, &ax, &ay);
        EXPECT_LE(std::hypot(x - ax, y - ay), 0.0201f) << open;
    }
}

TEST_F(DartsRules, CountUpCpuNeverAimsWhereItsWeightIsZero) {
    struct Case {
        int32_t opponent;
        std::set<int32_t> never;
    };
    const Case cases[] = {{2, {14, 15, 16}}, {1, {14, 15}}};
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        // The random state is not reset between rounds, so the 400 throws differ, while the new
        // set-up gives each of them the same opening position.
        for (int32_t i = 0; i < 400; ++i) {
            rules.SetupGame(kGameCountUp, 0, 0, 0, c.opponent);
            rules.m_player = 1;
            float x = 0.0f, y = 0.0f;
            rules.ChooseCpuThrow(&x, &y);
            seen.insert(ClassifyLanding(x, y, kGameCountUp).number);
        }
        for (int32_t n : c.never) EXPECT_EQ(seen.count(n), 0u) << c.opponent << " hit " << n;
        // Guards against an empty proof: a CPU that kept aiming at one or two numbers would also
        // avoid the forbidden ones.
        EXPECT_GT(seen.size(), 2u);
    }
}

TEST_F(DartsRules, CpuPowerLevelsFollowTheOpponentsChances) {
    int32_t levels[3] = {};
    rules.SetupGame(kGameCountUp, 0, 0, 0, 7);  // weak 0.65, strong 0.15
    // With 2000 samples the expected spread of a share is about 0.011 at 0.65 and 0.008 at 0.15,
    // so the tolerances are several times wider than chance while still telling the levels apart.
    // The remaining 0.20 belongs to level 1.
    for (int32_t i = 0; i < 2000; ++i) {
        float x, y;
        rules.ChooseCpuThrow(&x, &y);
        ++levels[rules.m_powerLevel];
    }
    EXPECT_NEAR(levels[0] / 2000.0, 0.65, 0.05);
    EXPECT_NEAR(levels[2] / 2000.0, 0.15, 0.04);
}

TEST_F(DartsRules, TheResultWritesTheStoryFlagsOfAStoryGame) {
    struct Case {
        const char* what;
        int32_t storyFlag;  // 1357 the story count-up, 1358 the story "01"
        int32_t gameType;
        int32_t score, won, finishInning, standing, storyResult;
        int32_t passed;     // 1393 set and 1394 clear, or the reverse
        int32_t resultFlag; // 104, 105 or 106 with the story result, 0 without
    };
    // Count-up passes from 250 points and "01" when finished within six innings, and as innings
    // count from 0, index 5 passes and 6 does not. A finish inning of -1 means not finished, and
    // passed = -1 skips the check of that flag pair.
    const Case cases[] = {
        {"count-up 250", 1357, kGameCountUp, 250, 0, -1, 0, 0, 1, 0},
        {"count-up 249", 1357, kGameCountUp, 249, 0, -1, 0, 0, 0, 0},
        {"01 in six innings", 1358, kGameZeroOne, 0, 1, 5, 0, 0, 1, 0},
        {"01 in seven innings", 1358, kGameZeroOne, 0, 1, 6, 0, 0, 0, 0},
        {"01 not finished", 1358, kGameZeroOne, 40, 0, -1, 0, 0, 0, 0},
        {"won against an opponent", 0, kGameZeroOne, 0, 1, 3, 0, 1, -1, 104},
        {"lost against an opponent", 0, kGameZeroOne, 0, 1, 3, 1, 1, -1, 105},
        {"level", 0, kGameCountUp, 0, 0, -1, 2, 1, -1, 106},
    };
    for (const Case& c : cases) {
        // The flags are global and survive from case to case, so a flag left by the previous case
        // could make this one pass or fail wrongly.
        for (int32_t n : {1357, 1358, 1389, 1393, 1394, 104, 105, 106}) CScenarioState::SetNamedFlag(n, 0);
        if (c.storyFlag != 0) CScenarioState::SetNamedFlag(c.storyFlag, 1);
        // Set beforehand so that the result has to clear it: after the game it may remain only in
        // the lost case.
        CScenarioState::SetNamedFlag(105, 1);  // set while the story game runs
        // A story result of 0 goes with a solo game without an opponent; any other plays against
        // opponent 7.
        rules.SetupGame(c.gameType, 2, 0, c.storyResult != 0 ? 0 : 1, c.storyResult != 0 ? 7 : -1);
        rules.m_scores[0] = c.score;
        rules.m_gameWon = c.won;
        rules.m_finishInning = c.finishInning;
        rules.m_standing = c.standing;
        rules.m_storyResult = c.storyResult;
        rules.RecordGameEnd();
        if (c.passed >= 0) {
            EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.passed) << c.what;
            EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1 - c.passed) << c.what;
        }
        for (int32_t n : {104, 105, 106}) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), n == c.resultFlag ? 1 : 0) << c.what << " " << n;
    }
    for (int32_t n : {1357, 1358, 1393, 1394, 104, 105, 106}) CScenarioState::SetNamedFlag(n, 0);
}

// The records take slot 0's figure once the player who just threw is close to the end: in "01" below a
// fifth of the start score (301: 60.2, cut to 60), in standard cricket with six targets closed.
TEST_F(DartsRules, TheRecordsTakeSlotZerosFigureWhenEitherThrowerComesCloseToTheEnd) {
    struct Dart {
        int32_t number, multiplier;
    };
    struct Case {
        const char* what;
        int32_t gameType;
        std::vector<std::vector<Dart>> turns;  // turn by turn, slot 0 first; a missing dart misses
        int32_t kind;
        float before, after;  // the average before the last turn and after it
    };
    // First case: 180 and then 61 leave exactly 60, which records nothing; one more point leaves
    // 59 and records (180 + 61) / 2 = 120.5, as the 80 percent mark was reached after two innings.
    // In cricket the figure is marks per inning: 18 marks in two innings give 9, and 9 marks
    // followed by an empty inning give 4.5. When slot 1 comes close, slot 0's figure is still the
    // one stored.
    const Case cases[] = {
        {"01: 60 left records nothing, 59 does", kGameZeroOne,
         {{{20, 3}, {20, 3}, {20, 3}}, {}, {{20, 3}, {1, 1}}, {}, {{1, 1}}}, 0, 0.0f, 120.5f / 31.0f},
        {"01: slot 1 comes close", kGameZeroOne,
         {{{20, 1}}, {{20, 3}, {20, 3}, {20, 3}}, {{20, 1}}, {{20, 3}, {1, 1}, {1, 1}}}, 0, 0.0f, 20.0f / 31.0f},
        {"cricket: six closed by slot 0", kGameCricket,
         {{{15, 3}, {16, 3}, {17, 3}}, {}, {{18, 3}, {19, 3}, {20, 3}}}, 1, 0.0f, 9.0f / 31.0f},
        {"cricket: six closed by slot 1", kGameCricket,
         {{{15, 3}, {16, 3}, {17, 3}}, {{18, 3}, {19, 3}, {20, 3}}, {}, {{15, 3}, {16, 3}, {17, 3}}}, 1, 0.0f,
         4.5f / 31.0f},
    };
    for (const Case& c : cases) {
        CSaveData save;
        g_pSaveData = &save;
        rules.SetupGame(c.gameType, 0, 0, 0, 1);
        rules.DrawCricketTargets();
        for (size_t t = 0; t < c.turns.size(); ++t) {
            // Checked just before the last turn, which shows that this turn and not an earlier one
            // triggers the record.
            if (t + 1 == c.turns.size()) {
                EXPECT_EQ(GetDartsAverage(darts_records::Section(), c.kind), c.before) << c.what;
            }
            for (size_t d = 0; d < 3; ++d) {
                const Dart dart = d < c.turns[t].size() ? c.turns[t][d] : Dart{0, 0};
                Throw(dart.number, dart.multiplier);
            }
        }
        EXPECT_FLOAT_EQ(GetDartsAverage(darts_records::Section(), c.kind), c.after) << c.what;
        g_pSaveData = nullptr;
    }
}

TEST_F(DartsRules, AWonGameRecordsOpponentsUpToFiveAsBeatenAndCountUpKeepsItsBest) {
    struct Case {
        const char* what;
        int32_t gameType, opponent, standing, score;
        int32_t beaten, best;
    };
    // Opponent 5 is the last one recorded as beaten, and a loss or a bull hunter game records
    // nothing. The best score is kept for count-up only, so the 40 points of the cricket win leave
    // it at 0.
    const Case cases[] = {
        {"01 against opponent 5", kGameZeroOne, 5, 0, 0, 1, 0},
        {"01 against opponent 6", kGameZeroOne, 6, 0, 0, 0, 0},
        {"cricket won", kGameCricket, 2, 0, 40, 1, 0},
        {"01 lost", kGameZeroOne, 3, 1, 0, 0, 0},
        {"bull hunter", kGameBullHunter, 2, 0, 4, 0, 0},
        {"count-up", kGameCountUp, 4, 0, 420, 1, 420},
    };
    for (const Case& c : cases) {
        CSaveData save;
        g_pSaveData = &save;
        rules.SetupGame(c.gameType, 0, 0, 0, c.opponent);
        rules.m_scores[0] = c.score;
        rules.m_standing = c.standing;
        rules.RecordGameEnd();
        // The beaten bits are indexed by mode and not by game type, so the type has to be
        // translated before the lookup.
        const int32_t rule = GetDartsModeIndex(c.gameType, 0);
        EXPECT_EQ(TestDartsBit(darts_records::Section(), darts_records::kBeatenSet, c.opponent, rule), c.beaten) << c.what;
        EXPECT_EQ(GetDartsBest(darts_records::Section()), c.best) << c.what;
        g_pSaveData = nullptr;
    }
}

TEST_F(DartsRules, ABustOnAnEarlyDartEndsTheTurn) {
    for (int32_t bustDart = 0; bustDart < 2; ++bustDart) {
        SCOPED_TRACE(bustDart);
        rules.SetupGame(kGameZeroOne, 0, 0, 1, -1);
        for (int32_t d = 0; d < 3; ++d) Throw(20, 3);  // 121
        Throw(20, 3);
        Throw(20, 3);
        Throw(0, 0);  // 1 left
        // Misses move the bust to the second dart in the second round while the remainder stays at
        // 1.
        for (int32_t d = 0; d < bustDart; ++d) EXPECT_EQ(Throw(0, 0), TurnStep::kNextDart);
        rules.ScoreDart(Hit(2, 1));
        // The bust jumps to the last dart index, so the ordinary advance ends the turn and the
        // remaining darts are not thrown.
        EXPECT_EQ(rules.m_dart, 2);
        EXPECT_EQ(rules.AdvanceTurn(), TurnStep::kChanged);
        EXPECT_EQ(rules.m_dart, 0);
        EXPECT_EQ(rules.m_inning, 3);
        EXPECT_EQ(rules.Remainder(0), 1);
    }
}

TEST_F(DartsRules, CricketMarksPastThreeScoreTheNumberOrTwentyFiveForTheBull) {
    struct Case {
        int32_t number, marks, multiplier, gain;
    };
    // Only marks beyond the third score. A triple 19 on one mark makes 4, so one is over and worth
    // 19; a triple 16 on none makes exactly 3 and scores nothing.
    constexpr Case kCases[] = {
        {25, 2, 2, 25},  // the double bull on two marks: one mark over
        {25, 1, 2, 0},
        {25, 0, 1, 0},
        {19, 1, 3, 19},
        {16, 0, 3, 0},
    };
    for (const Case& c : kCases) {
        rules.SetupGame(kGameCricket, 0, 0, 1, -1);
        rules.DrawCricketTargets();
        const int32_t k = rules.CricketTargetIndex(c.number);
        ASSERT_GE(k, 0);
        rules.m_marks[0][k] = c.marks;
        rules.ScoreDart(Hit(c.number, c.multiplier));
        EXPECT_EQ(rules.m_scores[0], c.gain) << c.number << " on " << c.marks;
    }
}

TEST_F(DartsRules, TheFinishHintCoversRemaindersUpToOneHundredEighty) {
    struct Case {
        int32_t lastDart;  // the first inning: triple 20, triple 20 and this single
        bool hint;
    };
    constexpr Case kCases[] = {{1, true}, {0, false}};  // 180 left, 181 left
    for (const Case& c : kCases) {
        rules.SetupGame(kGameZeroOne, 0, 0, 1, -1);
        Throw(20, 3);
        Throw(20, 3);
        // Completes the turn, so the hint is asked for with three darts in hand, which 180 needs
        // in full.
        Throw(c.lastDart, c.lastDart != 0 ? 1 : 0);
        CheckoutResult r;
        ASSERT_EQ(rules.FinishHint(&r), c.hint) << 181 - c.lastDart;
        if (!c.hint) continue;
        ASSERT_EQ(r.count, 3);
        // 180 has a single solution, triple 20 three times, so each dart has to be worth 60.
        for (const CheckoutDart& d : r.darts) EXPECT_EQ(d.number * d.multiplier, 60);
    }
}

TEST_F(DartsRules, ZeroOneRatingCountsInningsUntilTheTotalHasReachedEightyPercent) {
    struct Case {
        int32_t variant;  // 301 (mark 240) or 501 (mark 400)
        int32_t innings[3];
        float rating;
    };
    // The inning that reaches the mark still counts and the ones after it do not: 150 + 90 = 240
    // gives 240 / 2 = 120, leaving out the 50. For 501 the mark is 400.8 cut to 400, so 180 + 180
    // falls short and the result is 420 / 3 = 140.
    constexpr Case kCases[] = {
        {0, {150, 80, 50}, 280.0f / 3.0f},  // 230 is still short of 240: the third inning counts
        {0, {150, 90, 50}, 120.0f},         // 240 reached after two
        {1, {180, 180, 60}, 140.0f},        // 360 short of 400
    };
    for (const Case& c : kCases) {
        rules.SetupGame(kGameZeroOne, c.variant, 0, 1, -1);
        for (int32_t i = 0; i < 3; ++i) rules.m_inningScores[0][i] = c.innings[i];
        rules.m_inning = 2;
        rules.UpdateTurnStats(0);
        EXPECT_FLOAT_EQ(rules.m_stats[0], c.rating) << c.innings[0] << " " << c.innings[1];
    }
}

/*
 * Checks how a mahjong hand and a match progress: payments, the end of a hand and of a match, the
 * event ring and the numbering of seat words, seating, table sounds and what a win records. Tests
 * put the global table into a chosen phase and step, set hands, rivers and points, call one
 * function of the flow and read the outcome from the same table. Queued events take effect when
 * MjPumpEvent is called. As one table serves all cases of a loop, a case must first set back
 * whatever the previous one changed, above all phase, step and the ring's read and write
 * positions.
 */
#include "src/minigame/17Mahjong/mj_table_flow.h"

#include <gtest/gtest.h>

#include <numeric>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// A table in the middle of a hand: four seats of the given kinds around the table in seat order, seat 0
// dealing, the wall half drawn. No table main task exists, so nothing waits for animations.
class MjFlowTest : public ::testing::Test {
protected:
    // The table is reset before the players are seated on it. The fixed random state makes each
    // run the same.
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 777;
        Seat({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    }
    void TearDown() override {
        MjDeletePlayers();
        g_Random15State = 0;
    }
    static void Seat(std::initializer_list<int32_t> kinds) { mj_test::SeatPlayers(kinds); }
    static MjPlayer* P(int32_t seat) { return g_MjTable.players[seat]; }
    // Zero when points merely move between seats; above zero when riichi sticks come in from the
    // table.
    static int32_t DeltaSum() { return std::accumulate(g_MjTable.pointDelta, g_MjTable.pointDelta + 4, 0); }
    // Puts tiles into a seat's river (all unclaimed).
    static void River(int32_t seat, const std::string& tiles, int32_t copyBase = 2) {
        // The count of used copies starts at copyBase for each of the 34 kinds, so by default two
        // copies of a kind are taken as used before the river picks its own.
        int32_t used[34];
        for (int32_t& u : used) u = copyBase;
        for (int32_t id : mj_test::Tiles(tiles, used)) {
            // A discard is recorded twice, in the seat's list and in the tile's place. The place
            // is what later tells a tile still in the river from one that was claimed.
            MjListPush(&g_MjTable.seatTiles[seat].discards, id);
            g_MjTable.tiles[id].place = kMjDiscarded;
        }
    }
};

// ---- payments

TEST_F(MjFlowTest, ARonWithThreeCountersAndTwoSticksPaysTheWinnerTheSticksAndTheCountersOnTop) {
    // Seat 1 waits on 1p or 4p; seat 2 discards the 4p.
    mj_test::SetHand(1, "123m456m789s11p23p");
    // The four copies of a kind have consecutive ids, so + 3 is the last copy of the 4p.
    const int32_t tile = MjKindToTileId(2, 3) + 3;
    // The first settlement, without counters or sticks, measures the hand's own value h. The
    // second is compared with it, so the test does not depend on the scoring of this hand.
    MjSettleRon(1, 2, tile);
    ASSERT_EQ(g_MjTable.resultKind, 1);
    const int32_t h = g_MjTable.pointDelta[1];
    ASSERT_GT(h, 0);
    EXPECT_EQ(g_MjTable.pointDelta[2], -h);
    // The first settlement moved the table on to the result; the second needs a hand in play
    // again.
    g_MjTable.phase = kMjPhaseHand;
    g_MjTable.step = kMjStepDiscard;
    g_MjTable.counterSticks = 3;
    g_MjTable.riichiSticks = 2;
    MjSettleRon(1, 2, tile);
    // Three counters are 3 * 300 = 900, paid by the discarder. Two sticks are 2 * 1000 = 2000 and
    // come from the table, which is why the discarder's loss does not include them.
    EXPECT_EQ(g_MjTable.pointDelta[1], h + 900 + 2000);
    EXPECT_EQ(g_MjTable.pointDelta[2], -(h + 900));
    EXPECT_EQ(g_MjTable.pointDelta[0], 0);
    EXPECT_EQ(g_MjTable.riichiSticks, 0);  // the sticks left the table
    EXPECT_EQ(g_MjTable.phase, kMjPhaseResult);
}

// Covers a dealer and a non-dealer winner, with and without counters and sticks. The winner's gain
// is not spelled out; the sum ties it to what the others pay.
TEST_F(MjFlowTest, ASelfDrawIsZeroSumApartFromTheRiichiSticks) {
    struct Case {
        int32_t winner, counters, sticks;
    };
    const Case cases[] = {{1, 0, 0}, {1, 3, 2}, {0, 2, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDiscard;
        g_MjTable.counterSticks = c.counters;
        g_MjTable.riichiSticks = c.sticks;
        mj_test::SetHand(c.winner, "123m456m789s11p234p");
        MjSettleSelfDraw(c.winner, false);
        ASSERT_EQ(g_MjTable.resultKind, 2) << c.winner;
        EXPECT_EQ(DeltaSum(), 1000 * c.sticks) << c.winner << " " << c.counters;
        // Each of the three payers adds 100 per counter to its share of the hand, so with three
        // counters its loss must be greater than 300.
        for (int32_t s = 0; s < 4; ++s)
            if (s != c.winner) { EXPECT_LT(g_MjTable.pointDelta[s], -100 * c.counters) << s; }
    }
}

TEST_F(MjFlowTest, AFalseWinCostsTheDealerTwelveThousandAndOthersEightThousand) {
    struct Case {
        int32_t seat, cost, dealerGain;
    };
    // When the dealer pays, its 12000 are also the change expected for seat 0. When seat 2 pays
    // 8000, the dealer gets 4000, and the zero sum leaves 4000 for the other two seats together.
    const Case cases[] = {{0, 12000, -12000}, {2, 8000, 4000}};
    for (const Case& c : cases) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDiscard;
        // Fourteen tiles that do not form a winning hand, so declaring a self-draw on them is a
        // false win.
        mj_test::SetHand(c.seat, "13579m13579p147s9s");  // no win
        MjDeclareHandEnd(kMjEndSelfDraw, c.seat, 4);
        EXPECT_EQ(g_MjTable.resultKind, 5) << c.seat;
        EXPECT_EQ(g_MjTable.falseWin, 2) << c.seat;
        EXPECT_EQ(g_MjTable.pointDelta[c.seat], -c.cost) << c.seat;
        EXPECT_EQ(g_MjTable.pointDelta[0], c.dealerGain) << c.seat;
        EXPECT_EQ(DeltaSum(), 0);
    }
}

TEST_F(MjFlowTest, AnExhaustiveDrawSharesThreeThousandBetweenReadyAndNotReadySeats) {
    // Both hands have 13 tiles. The ready one lacks 1p or 4p to complete 23p; the other is nowhere
    // near complete.
    constexpr const char* kReady = "123m456m789s11p23p";
    constexpr const char* kNotReady = "13579m13579p147s";
    struct Case {
        int32_t ready;
        int32_t gain, loss;
    };
    // The 3000 are split on each side: one ready seat gets 3000 from three paying 1000, two get
    // 1500 from two paying 1500, three get 1000 from one paying 3000. With none or four ready
    // there is nobody to pay or to be paid.
    const Case cases[] = {{0, 0, 0}, {1, 3000, -1000}, {2, 1500, -1500}, {3, 1000, -3000}, {4, 0, 0}};
    for (const Case& c : cases) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDrawing;
        for (int32_t s = 0; s < 4; ++s) mj_test::SetHand(s, s < c.ready ? kReady : kNotReady);
        MjSettleExhaustiveDraw(6);
        for (int32_t s = 0; s < 4; ++s) {
            EXPECT_EQ(g_MjTable.pointDelta[s], s < c.ready ? c.gain : c.loss) << c.ready << " seat " << s;
            // Outcome 1 stands for ready and 2 for not ready; it is set even when no points move.
            EXPECT_EQ(g_MjTable.handOutcome[s], s < c.ready ? 1 : 2);
        }
        EXPECT_EQ(g_MjTable.resultKind, 3);
        EXPECT_EQ(g_MjTable.resultClass, 0);
    }
}

// The rivers of seats 1 and 2 consist of terminals and honours only, while a 5 spoils those of
// seats 0 and 3. Turn order from the dealer decides between the two that qualify.
TEST_F(MjFlowTest, WithTwoAllTerminalRiversOnlyTheFirstFromTheDealerIsPaidAMangan) {
    // With an empty wall, MjAdvanceTurn has no tile to draw and settles the draw instead.
    g_MjTable.wallLeft = 0;
    g_MjTable.step = kMjStepDrawing;
    g_MjTable.dealerSeat = 1;
    for (int32_t s = 0; s < 4; ++s) mj_test::SetHand(s, "13579m13579p147s");
    River(0, "5m");
    River(1, "19m");
    River(2, "1z9p");
    River(3, "7z5s");
    MjAdvanceTurn();
    EXPECT_EQ(g_MjTable.resultKind, 4);
    EXPECT_EQ(g_MjTable.winnerSeat, 1);  // the dealer itself is first in turn order
    // A dealer's mangan is 12000. A second payment to seat 2 would change this figure.
    EXPECT_EQ(g_MjTable.pointDelta[1], 12000);
    EXPECT_EQ(DeltaSum(), 0);
}

TEST_F(MjFlowTest, AClaimedTileTakesARiverOutOfTheManganAtTheDraw) {
    g_MjTable.wallLeft = 0;
    g_MjTable.step = kMjStepDrawing;
    for (int32_t s = 0; s < 4; ++s) mj_test::SetHand(s, "13579m13579p147s");
    River(0, "4m");
    River(1, "5m");
    River(2, "1z9p");
    River(3, "5s");
    // The entry stays in the river's list and only the tile's place changes, so the check for the
    // mangan has to look at the place. Without this line seat 2 would be paid.
    g_MjTable.tiles[g_MjTable.seatTiles[2].discards.entries[0]].place = kMjInMeld;  // the 1z was called
    MjAdvanceTurn();
    EXPECT_EQ(g_MjTable.resultKind, 3);
    // An ordinary exhaustive draw leaves its reason, 6, here; a win leaves its limit rank in the
    // same field.
    EXPECT_EQ(g_MjTable.limitOrAbort, 6);
}

TEST_F(MjFlowTest, TheMatchEndsAsTheRulesSayAndOtherwiseTheNextHandIsQueued) {
    // roundNumber counts from 1 and roundIndex from 0. A case sets the number alone and expects
    // the index to follow from it: number 3 gives index 2 if the round does not move, and number 1
    // gives index 1 if it does.
    struct Case {
        const char* what;
        int32_t roundNumber, handsPlayed, negativeSeat;
        bool dealerStays, endRequested;
        bool over;
        int32_t roundAfter;  // roundIndex afterwards
    };
    // When the match ends, the round stays where it was, so the index remains 7 in the last round.
    // In the final case 98 hands are already played and the one finishing is the ninety-ninth,
    // which ends the match although the dealer stays.
    const Case cases[] = {
        {"dealer passes in the first round", 1, 0, -1, false, false, false, 1},
        {"dealer stays", 1, 0, -1, true, false, false, 0},
        {"a seat below zero ends before the round moves", 3, 0, 2, false, false, true, 2},
        {"the last round's dealer passes", 8, 0, -1, false, false, true, 7},
        {"the last round's dealer stays on", 8, 0, -1, true, false, false, 7},
        {"the dealer asked to stop", 8, 0, -1, true, true, true, 7},
        {"ninety-nine hands", 8, 98, -1, true, false, true, 7},
    };
    for (const Case& c : cases) {
        MjTable& t = g_MjTable;
        // Set back for each case, because a finished hand changes the phase, the dealer and the
        // hand count. Equal read and write positions empty the ring.
        t.phase = kMjPhaseResult;
        t.step = kMjStepWaitHand;
        t.finishGuard = 0;
        t.roundNumber = int16_t(c.roundNumber);
        t.handsPlayed = c.handsPlayed;
        t.dealerSeat = 0;
        t.eventRead = t.eventWrite = 0;
        for (int32_t s = 0; s < 4; ++s) P(s)->points = s == c.negativeSeat ? -100 : 25000;
        MjFinishHand(c.dealerStays, false, false, c.endRequested);
        EXPECT_EQ(t.phase == kMjPhaseMatchOver, c.over) << c.what;
        EXPECT_EQ(t.roundIndex, c.roundAfter) << c.what;
        EXPECT_EQ(MjEventsQueued(), c.over ? 0 : 1) << c.what;
        // The deal passes from seat 0 to seat 1 only if the match goes on and the dealer does not
        // stay.
        EXPECT_EQ(t.dealerSeat, !c.over && !c.dealerStays ? 1 : 0) << c.what;
    }
}

// The hand ends once every seat has gone on from its result: the way it ended decides whether the dealer
// keeps the seat, whether it is played again, and what happens to the counters (two before the hand).
TEST_F(MjFlowTest, OnceEverySeatGoesOnTheWayTheHandEndedDecidesTheDealerAndTheCounters) {
    enum How { kDealerReadyDraw, kDraw, kDealerRon, kDealerSelfDraw, kDealerManganAtDraw, kOtherRon, kAbortive,
               kPenalty, kDrawWithPenalty };
    // With 0x40 a dealer must be ready at the draw to stay. Without it, one who is not ready still
    // stays from round index 4 on. 0x80 adds a counter after an abortive draw.
    constexpr uint32_t kNone = 0, kStayOnDraw = 0x40, kCountReplay = 0x80;
    struct Case {
        const char* what;
        How how;
        int32_t roundIndex;
        uint32_t rules;  // of the bits 0x40 and 0x80
        bool dealerStays;
        int32_t counters;
    };
    // Counters start at 2. A draw or a dealer's win makes them 3, another seat's win clears them,
    // and a hand replayed after a penalty leaves them at 2 even under rule 0x80.
    const Case cases[] = {
        {"a ready dealer at the draw", kDealerReadyDraw, 1, kStayOnDraw, true, 3},
        {"a dealer not ready at the draw, rule 0x40", kDraw, 4, kStayOnDraw, false, 3},
        {"a dealer not ready at a draw past the east round", kDraw, 4, kNone, true, 3},
        {"a dealer not ready at a draw in the east round", kDraw, 3, kNone, false, 3},
        {"the dealer's ron", kDealerRon, 1, kStayOnDraw, true, 3},
        {"the dealer's self-draw", kDealerSelfDraw, 1, kStayOnDraw, true, 3},
        {"the dealer's mangan at the draw", kDealerManganAtDraw, 1, kStayOnDraw, true, 3},
        {"another seat's ron", kOtherRon, 1, kStayOnDraw, false, 0},
        {"an abortive draw, rule 0x80", kAbortive, 1, kCountReplay, true, 3},
        {"an abortive draw", kAbortive, 1, kNone, true, 2},
        {"a false win, rule 0x80", kPenalty, 1, kCountReplay, true, 2},
        {"a draw with a seat penalised, rule 0x80", kDrawWithPenalty, 1, kCountReplay, true, 2},
    };
    const int32_t fourP = MjKindToTileId(2, 3) + 3;
    for (const Case& c : cases) {
        // Resetting the table also means seating the players again before points or hands can be
        // given to them.
        mj_test::FreshTable();
        Seat({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        MjTable& t = g_MjTable;
        // Replaces just the two rule bits under test and keeps the other options of the fresh
        // table.
        t.rules.options = (t.rules.options & ~(kStayOnDraw | kCountReplay)) | c.rules;
        t.roundIndex = c.roundIndex;
        t.roundNumber = int16_t(c.roundIndex + 1);
        t.counterSticks = 2;
        t.eventRead = t.eventWrite = 0;
        for (int32_t s = 0; s < 4; ++s) {
            // The default for each case; those that need a ready or winning seat replace that
            // seat's hand below.
            mj_test::SetHand(s, "13579m13579p147s");  // nobody ready
            P(s)->points = 25000;
        }
        switch (c.how) {
            case kDealerReadyDraw:
                mj_test::SetHand(0, "123m456m789s11p23p");
                MjSettleExhaustiveDraw(6);
                break;
            case kDraw: MjSettleExhaustiveDraw(6); break;
            case kDealerRon:
            case kOtherRon: {
                const int32_t winner = c.how == kDealerRon ? 0 : 1;
                mj_test::SetHand(winner, "123m456m789s11p23p");
                MjSettleRon(winner, 2, fourP);
                break;
            }
            case kDealerSelfDraw:
                mj_test::SetHand(0, "123m456m789s11p234p");
                MjSettleSelfDraw(0, false);
                break;
            // The second argument selects the mangan at the draw, which needs no winning hand, so
            // the unready hand stays.
            case kDealerManganAtDraw: MjSettleSelfDraw(0, true); break;
            case kAbortive: MjSettleAbortiveDraw(7, 0); break;
            case kPenalty: MjSettlePenalty(2); break;
            case kDrawWithPenalty:
                // A seat in riichi must have a ready hand. The draw reveals that seat 2 has none,
                // so the hand is replayed without a new counter instead of passing the deal.
                t.seatRound[2].riichiState = 3;  // in riichi without a ready hand
                MjSettleExhaustiveDraw(6);
                break;
        }
        ASSERT_EQ(t.phase, kMjPhaseResult) << c.what;
        // Three of the four seats go on first, to show that the hand does not finish early; the
        // fourth call finishes it.
        for (int32_t s = 0; s < 3; ++s) MjAcknowledgeResult(s, 0);
        EXPECT_EQ(t.handsPlayed, 0) << c.what << ": a seat has not gone on yet";
        MjAcknowledgeResult(3, 0);
        EXPECT_EQ(t.handsPlayed, 1) << c.what;
        EXPECT_EQ(t.dealerSeat, c.dealerStays ? 0 : 1) << c.what;
        // The round moves together with the deal: it stays if the dealer stays and goes up by one
        // otherwise.
        EXPECT_EQ(t.roundIndex, c.dealerStays ? c.roundIndex : c.roundIndex + 1) << c.what;
        EXPECT_EQ(t.counterSticks, c.counters) << c.what;
        // The counters are also noted separately for the next hand, and both values must agree.
        EXPECT_EQ(t.carriedCounters, c.counters) << c.what;
        EXPECT_EQ(MjEventsQueued(), 1) << c.what << ": the next hand is queued";
    }
}

TEST_F(MjFlowTest, FinalStandingsBreakTiesByFirstDealerOrderAndGiveTheSticksToTheTop) {
    MjTable& t = g_MjTable;
    t.firstDealerSeat = 2;
    t.riichiSticks = 2;
    t.rules.options |= 0x100;
    // Two ties at once: seats 0 and 1 for the first place, seats 2 and 3 for the third.
    const int32_t points[4] = {30000, 30000, 20000, 20000};
    for (int32_t s = 0; s < 4; ++s) P(s)->points = points[s];
    int32_t bonus[4];
    MjFinalStandings(bonus);
    // Tie-breaks: seat 2 (first dealer) 3, seat 3 2, seat 0 1, seat 1 0.
    const int32_t ranks[4] = {1, 2, 3, 4};
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(t.seatInfo[s].finalRank, ranks[s]) << s;
    // First place brings 25000, and the two sticks left on the table add 2000.
    EXPECT_EQ(bonus[0], 25000 + 2000);
    EXPECT_EQ(bonus[3], -15000);
    MjFinalStandings(bonus);
    EXPECT_EQ(bonus[0], 0);  // the placement bonus is paid once a match
}

// The adjustments used here are -10000 for third and -15000 for fourth place. An opponent below
// zero afterwards counts as knocked out, unless the player is below zero too; exactly 0 is not
// below.
TEST_F(MjFlowTest, TheMatchRecordNotesAnOpponentKnockedOutAfterTheFinalAdjustments) {
    struct Case {
        int32_t points[4];
        int32_t knockedOut;
    };
    // In the second case seats 0 and 3 tie at 10000. Seat 0 dealt first and takes third place,
    // ending at 0, while seat 3 ends at -5000. In the last case the fourth keeps 20000 - 15000 =
    // 5000.
    const Case cases[] = {
        {{30000, 40000, 31000, -1000}, 1},
        {{10000, 40000, 40000, 10000}, 1},  // only the 4th's -15000 takes it below zero; the player ends at 0
        {{5000, 40000, 40000, -1000}, 0},   // the player itself ends below zero after the 3rd's -10000
        {{30000, 30000, 20000, 20000}, 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        MjTable& t = g_MjTable;
        t.knockedOut = 0;
        // The adjustments are paid once a match, so without clearing this the later cases would
        // run without them.
        t.bonusApplied = 0;
        t.humanSeat = 0;
        t.firstDealerSeat = 0;
        t.riichiSticks = 0;
        t.rules.options |= 0x100;
        for (int32_t s = 0; s < 4; ++s) P(s)->points = c.points[s];
        int32_t bonus[4];
        MjFinalStandings(bonus);
        EXPECT_EQ(t.knockedOut, c.knockedOut) << k;
    }
}

// ---- table sounds

TEST_F(MjFlowTest, CountingPointsUpOnTheResultPlaysTheCountSound) {
    mng_mahjong::CMjSE se;
    g_MjTable.soundPlayer = &se;
    struct Case {
        int32_t phase;
        int32_t shown;  // seat 1's shown points; its points are 25000
        bool sound;
    };
    const Case cases[] = {
        {kMjPhaseResult, 20000, true},
        {kMjPhaseMatchOver, 24900, true},
        {kMjPhaseHand, 20000, false},           // points counting during play are silent
        {kMjPhaseResult, 25000, false},         // nothing moved
        {kMjPhaseResult, kMjPointsNotShown, false},  // set straight, not counted
    };
    for (const Case& c : cases) {
        g_MjTable.phase = c.phase;
        g_MjTable.preparing = 1;  // no result entries
        // All seats start with shown and real points equal, so that seat 1 is the one seat whose
        // display can move.
        for (int32_t s = 0; s < 4; ++s) P(s)->points = P(s)->shownPoints = 25000;
        P(1)->shownPoints = c.shown;
        se.lastCue = 0;
        MjCountScores();
        EXPECT_EQ(se.lastCue == kMjCueCount, c.sound) << c.phase << " " << c.shown;
    }
    // Taken back before the local sound object goes out of scope, as the later tests with a sound
    // object also do.
    g_MjTable.soundPlayer = nullptr;
}

TEST_F(MjFlowTest, AHumanTurnAfterADrawOutsideRiichiPlaysTheTurnSound) {
    Seat({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mng_mahjong::CMjSE se;
    g_MjTable.soundPlayer = &se;
    struct Case {
        int32_t afterDraw, riichi;
        bool sound;
    };
    // Riichi state 1 still plays the sound and state 3 does not. Without a draw, as after a claim,
    // the turn is silent too.
    const Case cases[] = {{1, 0, true}, {1, 1, true}, {0, 0, false}, {1, 3, false}};
    for (const Case& c : cases) {
        MjTable& t = g_MjTable;
        t.phase = kMjPhaseHand;
        t.step = kMjStepDiscard;
        t.eventRead = t.eventWrite = 0;
        mj_test::SetHand(0, "123m456m789s11p23p7z");
        t.seatRound[0].riichiState = c.riichi;
        P(0)->autoMode = 0;
        se.lastCue = 0;
        // The push only queues the prompt; the sound comes when the next line pumps it.
        ASSERT_TRUE(MjPushTurnPromptFront(0, c.afterDraw));
        MjPumpEvent();
        EXPECT_EQ(se.lastCue == kMjCueTurn, c.sound) << c.afterDraw << " " << c.riichi;
        // The turn sound is placed at the player's seat, in front of the camera.
        if (c.sound) {
            EXPECT_TRUE(se.lastCuePlaced);
            EXPECT_FLOAT_EQ(se.lastCueAt[0], 0.0f);
        }
    }
    g_MjTable.soundPlayer = nullptr;
}

// The discard sounds from the computer's seat: the one at table position 1 sits right of the player.
TEST_F(MjFlowTest, AComputerDiscardPlaysTheDiscardSoundAtItsSeat) {
    Seat({kMjSeatHuman, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
    mng_mahjong::CMjSE se;
    g_MjTable.soundPlayer = &se;
    MjTable& t = g_MjTable;
    t.phase = kMjPhaseHand;
    t.step = kMjStepDiscard;
    t.eventRead = t.eventWrite = 0;
    mj_test::SetHand(1, "159m159s159p1234z");
    // Keeps the computer from declaring riichi, so that its turn ends in a plain discard.
    P(1)->riichiAllowed() = 0;
    ASSERT_EQ(P(1)->tablePosition, 1);
    ASSERT_TRUE(MjPushTurnPromptFront(1, 1));
    // A computer seat decides while its prompt is handled, so a single pump is enough to get the
    // discard.
    MjPumpEvent();
    EXPECT_EQ(se.lastCue, kMjCueDiscard);
    EXPECT_TRUE(se.lastCuePlaced);
    EXPECT_FLOAT_EQ(se.lastCueAt[0], 0.3f);
    g_MjTable.soundPlayer = nullptr;
}

// ---- event ring and seat words

TEST_F(MjFlowTest, AFullRingRefusesTheEventAndKeepsTheOldest) {
    int32_t queued = 0;
    while (MjPushCommand(9, queued, 0)) ++queued;
    // The ring holds one event less than its capacity, because equal read and write positions mean
    // empty.
    EXPECT_EQ(queued, kMjEventCapacity - 1);
    const int32_t before = g_MjRefusals;
    EXPECT_FALSE(MjPushTurnPromptFront(0, 1));
    const int32_t word = MjMakeSeatWord(1, 1, 5);
    EXPECT_FALSE(MjPushSeatWords(&word, 1));
    // Taken after the filling loop, whose last push was refused as well, so the difference is just
    // the two refusals here.
    EXPECT_EQ(g_MjRefusals, before + 2);
    EXPECT_EQ(MjEventsQueued(), kMjEventCapacity - 1);
    // The first command carried 0 in this argument. Finding it still at the read position shows
    // that refused events overwrote nothing.
    EXPECT_EQ(g_MjTable.eventQueue[g_MjTable.eventRead].args[1], 0);
}

TEST_F(MjFlowTest, ABatchOfSeatWordsGoesInWholeOrNotAtAll) {
    // Leaves three free places: the ring takes capacity - 1 events and holds capacity - 4. Five
    // words do not fit, three fill it exactly.
    for (int32_t i = 0; i < kMjEventCapacity - 4; ++i) ASSERT_TRUE(MjPushCommand(9, i, 0));
    const int32_t words[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(MjPushSeatWords(words, 5));
    EXPECT_EQ(MjEventsQueued(), kMjEventCapacity - 4);
    // The count of waiting seat words must not move for a refused batch, or it would stay too high
    // once the ring is empty.
    EXPECT_EQ(g_MjTable.inputEvents, 0);
    EXPECT_TRUE(MjPushSeatWords(words, 3));
    EXPECT_EQ(g_MjTable.inputEvents, 3);
}

TEST_F(MjFlowTest, ADrawThatCannotBeQueuedPutsItsTilesBackInTheWall) {
    Seat({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    while (MjPushCommand(9, 0, 0)) {
    }
    // Drawing takes tiles from the wall before they can be queued, so the refusal has to undo
    // that; otherwise they would be in nobody's hand and not in the wall either.
    MjOps(P(0)).DrawTiles(P(0), 13);
    for (const MjTile& t : g_MjTable.tiles) EXPECT_EQ(t.place, kMjInWall);
}

TEST_F(MjFlowTest, ARefusedDrawLeavesTheNextDrawAbleToArrive) {
    Seat({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    MjTable& t = g_MjTable;
    t.phase = kMjPhaseHand;
    t.step = kMjStepDrawing;
    mj_test::SetHand(0, "123m456m789s11p23p");
    while (MjPushCommand(9, 0, 0)) {
    }
    t.nextDrawSeat = 0;
    MjAdvanceTurn();  // the ring is full: the draw is refused
    // Empties the ring at once, dropping the filler commands, so that the same draw can be tried
    // again with room for it.
    t.eventRead = t.eventWrite = 0;
    t.nextDrawSeat = 0;
    MjAdvanceTurn();
    while (MjEventsQueued() > 0) MjPumpEvent();
    // Thirteen tiles plus the one from the second draw.
    EXPECT_EQ(t.seatTiles[0].hand.count, 14);
}

TEST_F(MjFlowTest, SequenceNumbersAcceptTheNextIgnoreARepeatedDrawAndDropASkip) {
    MjTable& t = g_MjTable;
    t.step = kMjStepDrawing;
    // The counters themselves run on past 63, while a word carries only the low 6 bits. The next
    // number, 64, therefore appears in a word as 0.
    t.seqAccepted = t.seqIssued = 63;  // the 6-bit field wraps to 0
    const int32_t words[4] = {MjMakeSeatWord(1, 0, 10), MjMakeSeatWord(1, 0, 11), MjMakeSeatWord(1, 2, 12),
                              MjMakeSeatWord(1, 1, 13)};
    ASSERT_TRUE(MjPushSeatWords(words, 4));
    while (t.eventQueue[t.eventRead].kind == kMjEventSeatWord && MjEventsQueued() > 0) MjPumpEvent();
    // Word by word: 0 is the expected 64 and is accepted, the second 0 repeats it, 2 is refused
    // because 1 is due, and 1 is accepted as 65.
    EXPECT_EQ(t.seqAccepted, 65);
    EXPECT_EQ(t.seqIssued, 65);
    // Tiles 10 and 13 arrive; 11 was a repeat, 12 skipped a number.
    ASSERT_EQ(MjEventsQueued(), 2);
    EXPECT_EQ(t.eventQueue[t.eventRead].args[2], 10);
    EXPECT_EQ(t.eventQueue[(t.eventRead + 1) % kMjEventCapacity].args[2], 13);
    // Ignored and dropped words also leave the count of waiting seat words.
    EXPECT_EQ(t.inputEvents, 0);
}

TEST_F(MjFlowTest, ARepeatedSequenceStillCarriesADecision) {
    MjTable& t = g_MjTable;
    mj_test::SetHand(1, "123m456m789s11p234p");
    t.turnSeat = 1;
    t.seqAccepted = t.seqIssued = 5;
    // Sequence 5 equals the last accepted number. The payload 192 + 13 means a discard of hand
    // index 13, the last of fourteen tiles, and not a drawn tile; such a decision must still be
    // carried out.
    const int32_t word = MjMakeSeatWord(1, 5, 192 + 13);
    ASSERT_TRUE(MjPushSeatWords(&word, 1));
    MjPumpEvent();
    EXPECT_EQ(t.seatTiles[1].discards.count, 1);
    EXPECT_EQ(t.seatTiles[1].hand.count, 13);
}

TEST_F(MjFlowTest, WhileTheDeadWallIsSetTheSlotWordsFillItAndGoNoFurther) {
    MjTable& t = g_MjTable;
    t.step = kMjStepSetUp;
    // During the set-up the sequence field of a word is the slot in the dead wall, so the first
    // word puts tile 50 into slot 3.
    const int32_t words[2] = {MjMakeSeatWord(2, 3, 50), MjMakeSeatWord(2, 14, 51)};
    ASSERT_TRUE(MjPushSeatWords(words, 2));
    MjPumpEvent();
    EXPECT_EQ(t.deadWall[3], 50);
    EXPECT_EQ(t.tiles[50].place, kMjInDeadWall);
    // Slot words do not advance the sequence, which would otherwise be wrong for the first real
    // draw.
    EXPECT_EQ(t.seqAccepted, 0);
    MjPumpEvent();  // sequence 14 is no slot: it is decoded as seat 2's word (a skip, dropped)
    EXPECT_EQ(t.tiles[51].place, kMjInWall);
    EXPECT_EQ(MjEventsQueued(), 0);
}

TEST_F(MjFlowTest, ADiscardIndexPastTheHandIsDroppedAndNothingMoves) {
    mj_test::SetHand(1, "123m456m789s11p234p");
    g_MjTable.turnSeat = 1;
    const int32_t before = g_MjRefusals;
    // Indexes 0 to 13 are valid for fourteen tiles, so 14 is the first one past the end.
    MjDiscard(1, 14);
    EXPECT_EQ(g_MjTable.seatTiles[1].hand.count, 14);
    EXPECT_EQ(g_MjTable.seatTiles[1].discards.count, 0);
    EXPECT_EQ(g_MjTable.step, kMjStepDiscard);
    EXPECT_EQ(g_MjRefusals, before + 1);
}

TEST_F(MjFlowTest, SeatingDrawsThreeOpponentsFromThePoolOrSeatsTheOtherProtagonists) {
    struct Case {
        int32_t flag;
    };
    const int32_t who = GetCurrentProtagonist() & 3;
    const Case cases[] = {{0}, {1}};
    for (const Case& c : cases) {
        // The flag chooses the opponents: clear draws three different characters from 33 to 47,
        // set takes characters from 48 up.
        CScenarioState::SetNamedFlag(1603, c.flag);
        g_MjTable.phase = kMjPhasePrepare;
        g_MjTable.eventRead = g_MjTable.eventWrite = 0;
        g_MjTable.roundNumber = 1;
        g_Random15State = 1234;
        // The argument picks the dealer: 5 mod 4 = 1.
        MjSeatPlayers(5);
        const MjSeatInfo* info = g_MjTable.seatInfo;
        EXPECT_EQ(info[0].character, 29 + who);
        EXPECT_EQ(info[0].hasModel, 0);
        EXPECT_EQ(P(0)->kind, kMjSeatHuman);
        for (int32_t s = 1; s < 4; ++s) {
            if (c.flag != 0) {
                EXPECT_GE(info[s].character, 48) << s;
            } else {
                EXPECT_GE(info[s].character, 33) << s;
                EXPECT_LE(info[s].character, 47) << s;
                for (int32_t o = 1; o < s; ++o) EXPECT_NE(info[s].character, info[o].character);
            }
            EXPECT_EQ(info[s].hasModel, 1);
            EXPECT_EQ(P(s)->kind, kMjSeatPassive);  // until the hand starts
        }
        EXPECT_EQ(g_MjTable.dealerSeat, 1);  // seat order entry 5 mod 4
        EXPECT_EQ(g_MjTable.step, kMjStepWaitHand);
        ASSERT_EQ(MjEventsQueued(), 1);
        // Pumping the queued command makes the step go from waiting for a hand to setting up.
        MjPumpEvent();  // command 2: the hand starts and the passive seats become computers
        for (int32_t s = 1; s < 4; ++s) {
            EXPECT_EQ(P(s)->kind, kMjSeatCpu) << s;
            EXPECT_EQ(P(s)->cpuProfile, &MjOpponentTable[info[s].character]) << s;
            EXPECT_EQ(P(s)->points, 25000);
        }
        EXPECT_EQ(g_MjTable.step, kMjStepSetUp);
        // 136 tiles less the 14 of the dead wall.
        EXPECT_EQ(g_MjTable.wallLeft, 122);
        for (int32_t slot = 0; slot < kMjDeadWallSize; ++slot)
            EXPECT_EQ(g_MjTable.tiles[g_MjTable.deadWall[slot]].place, kMjInDeadWall) << slot;  // set aside
    }
    // The flag is global scenario state and would change the seating of later tests.
    CScenarioState::SetNamedFlag(1603, 0);
}

TEST_F(MjFlowTest, OnlyAWinningDealerOnTopInTheLastRoundMayEndTheMatch) {
    struct Case {
        const char* what;
        int32_t roundIndex, winner, dealerPoints, otherPoints, delta;
        int32_t resultSeat;
    };
    // The comparison uses the points after the hand and wants the dealer strictly ahead: in the
    // second case 24000 + 1000 = 25000 only equals the others, so the result offers no seat the
    // choice.
    const Case cases[] = {
        {"last round, on top", 7, 0, 30000, 25000, 1000, 0},
        {"last round, tied after the hand", 7, 0, 24000, 25000, 1000, kMjNoSeat},
        {"not the last round", 6, 0, 30000, 25000, 1000, kMjNoSeat},
        {"another seat won", 7, 2, 30000, 25000, 1000, kMjNoSeat},
        {"east-only length's last round", 3, 0, 30000, 25000, 1000, kMjNoSeat},  // the chosen length is 8
    };
    for (const Case& c : cases) {
        MjTable& t = g_MjTable;
        t.phase = kMjPhaseHand;
        t.roundIndex = c.roundIndex;
        t.resultKind = 2;
        t.winnerSeat = c.winner;
        t.abortive = 0;
        for (int32_t s = 0; s < 4; ++s) {
            P(s)->points = s == 0 ? c.dealerPoints : c.otherPoints;
            t.pointDelta[s] = s == c.winner ? c.delta : 0;
        }
        MjOpenResult(1);
        EXPECT_EQ(t.resultSeat, c.resultSeat) << c.what;
        EXPECT_EQ(t.phase, kMjPhaseResult);
        EXPECT_EQ(t.askStopMatch, 0) << "a computer dealer is not asked";
    }
    // The same situation with a human dealer: resultSeat is set as for a computer, but now the
    // question is put to the player.
    Seat({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.roundIndex = 7;
    g_MjTable.resultKind = 2;
    g_MjTable.winnerSeat = 0;
    P(0)->points = 30000;
    MjOpenResult(1);
    EXPECT_EQ(g_MjTable.resultSeat, 0);
    EXPECT_EQ(g_MjTable.askStopMatch, 1);  // the human dealer is asked whether to stop
}

TEST_F(MjFlowTest, ThePlayerDealingTheLastRoundIsAskedToStopAfterTheManganAtTheDraw) {
    struct Case {
        int32_t paidSeat;  // the only seat whose river is all terminals and honours
        int32_t resultSeat, asked;
    };
    // If seat 0 is paid, it is a winning dealer with 30000 + 12000 and is asked. If seat 2 is
    // paid, the dealer did not win, so the match cannot be stopped.
    const Case cases[] = {{0, 0, 1}, {2, kMjNoSeat, 0}};
    for (const Case& c : cases) {
        Seat({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        MjTable& t = g_MjTable;
        t.askStopMatch = 0;
        t.roundIndex = 7;  // the last round of the chosen length
        // The empty wall ends the hand at the next turn, so the result is reached through the
        // normal flow and not by calling the settlement directly.
        t.wallLeft = 0;
        t.step = kMjStepDrawing;
        for (int32_t s = 0; s < 4; ++s) {
            mj_test::SetHand(s, "13579m13579p147s");
            P(s)->points = s == 0 ? 30000 : 25000;
            River(s, s == c.paidSeat ? "19m1z" : "5m");
        }
        MjAdvanceTurn();
        ASSERT_EQ(t.resultKind, 4) << c.paidSeat;
        EXPECT_EQ(t.winnerSeat, c.paidSeat);
        EXPECT_EQ(t.resultSeat, c.resultSeat) << c.paidSeat;
        EXPECT_EQ(t.askStopMatch, c.asked) << c.paidSeat;
    }
}

}  // namespace

// ---- what a win records for its result

TEST_F(MjFlowTest, ARonRecordsTheLimitRankItsResultNamesAndTheFuRoundedUpToTens) {
    const struct Case {
        const char* hand;
        // The kind is suit times 9 plus rank, with the suits in the order m, s, p: 9 + 5 is the 6s
        // that completes 78s, 3 is the 4m and 0 the 1m.
        int32_t winningKind;
        int32_t rank;  // 0 none, 1 mangan, 2 haneman, 3 baiman, 4 sanbaiman, 5 limit hand
        int32_t fu;    // shown, or 0 where a limit name stands in its place
    } cases[] = {
        {"111z234m567p78s55p", 9 + 5, 0, 40},   // East triplet, closed ron, open wait: 38 fu shown as 40
        {"123m456m789m11m23m", 3, 3, 0},         // one suit, a full straight and all sequences: 9 han
        {"19m19s19p1234567z", 0, 5, 0},          // thirteen orphans
    };
    for (const Case& c : cases) {
        mj_test::FreshTable();
        mj_test::SetHand(1, c.hand);
        // Uses the fourth copy of the winning kind: kind 14 gives id 14 * 4 + 3 = 59.
        MjSettleRon(1, 2, c.winningKind * 4 + 3);
        ASSERT_EQ(g_MjTable.resultKind, 1) << c.hand;
        EXPECT_EQ(g_MjTable.limitOrAbort, c.rank) << c.hand;
        if (c.fu != 0) { EXPECT_EQ(g_MjTable.winFu, c.fu) << c.hand; }
    }
}

TEST_F(MjFlowTest, ASelfDrawRecordsTheLimitRankOfItsPaymentsAndAManganAtTheDrawIsAMangan) {
    mj_test::FreshTable();
    mj_test::SetHand(1, "123m456m789m11m234m");  // one suit, a full straight, all sequences, drawn: 10 han
    MjSettleSelfDraw(1, false);
    ASSERT_EQ(g_MjTable.resultKind, 2);
    // The self-draw adds one han to the nine of the same hand won by ron; 8 to 10 han are a
    // baiman, so the rank is 3 in both tests.
    EXPECT_EQ(g_MjTable.limitOrAbort, 3);
    mj_test::FreshTable();
    // Seat 2 has no winning hand here; the rank comes from the kind of result and not from
    // counting han.
    MjSettleSelfDraw(2, true);
    ASSERT_EQ(g_MjTable.resultKind, 4);
    EXPECT_EQ(g_MjTable.limitOrAbort, 1);
}

#include "src/minigame/17Mahjong/mj_com.h"

#include <gtest/gtest.h>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

class MjComTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 31;
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
        for (int32_t& s : Cpu()->cpuSwitches) s = 1;
        g_MjTable.turnSeat = 1;
    }
    void TearDown() override {
        MjDeletePlayers();
        g_Random15State = 0;
    }
    static MjPlayer* Cpu() { return g_MjTable.players[1]; }
    static int32_t LastId(int32_t seat) { return MjListLast(&g_MjTable.seatTiles[seat].hand); }
    static void River(int32_t seat, int32_t id) {
        MjListPush(&g_MjTable.seatTiles[seat].discards, id);
        g_MjTable.tiles[id].place = kMjDiscarded;
    }
};

TEST_F(MjComTest, AComputerInRiichiAlwaysDiscardsTheDrawnTile) {
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    g_MjTable.seatRound[1].riichiState = 3;
    const int32_t drawn = LastId(1);
    MjCpuOnTurn(Cpu(), false);
    ASSERT_EQ(g_MjTable.seatTiles[1].discards.count, 1);
    EXPECT_EQ(g_MjTable.seatTiles[1].discards.entries[0] & 0xFF, drawn);
    EXPECT_EQ(g_MjTable.seatRound[1].riichiState, 4);  // the one-go-around chance ended with it
}

TEST_F(MjComTest, AComputerDeclaresItsSelfDrawWin) {
    mj_test::SetHand(1, "123m456m789s11p234p");
    MjCpuOnTurn(Cpu(), false);
    EXPECT_EQ(g_MjTable.resultKind, 2);
    EXPECT_EQ(g_MjTable.winnerSeat, 1);
}

TEST_F(MjComTest, AReadyComputerDeclaresRiichiWithTheDiscard) {
    // Either isolated tile (the 1p beside a 1-2-3p run, or the red dragon) leaves a ready hand.
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    Cpu()->points = 25000;
    g_MjTable.wallLeft = 50;
    MjCpuOnTurn(Cpu(), false);
    ASSERT_EQ(g_MjTable.seatTiles[1].discards.count, 1);
    const int32_t thrown = g_MjTable.seatTiles[1].discards.entries[0];
    EXPECT_TRUE(MjKindOf(thrown & 0xFF) == MjKindOf(MjKindToTileId(2, 0)) || MjKindOf(thrown & 0xFF) == 33) << thrown;
    EXPECT_NE(thrown & 0x100, 0);  // laid sideways
    EXPECT_TRUE(MjIsReady(1, &g_MjTable.seatTiles[1]));
    EXPECT_EQ(g_MjTable.seatRound[1].riichiState, 3);  // nobody claimed: the riichi stands
    EXPECT_EQ(Cpu()->points, 24000);
}

TEST_F(MjComTest, WithTwoRiichiSeatsTheTileSafeAgainstTheHigherScorerGoes) {
    mj_test::SetHand(1, "1z5m9m234p567p345s1s");
    MjTable& t = g_MjTable;
    t.seatRound[2].riichiState = 3;
    t.seatRound[3].riichiState = 4;
    struct Case {
        int32_t points2, points3;
        int32_t want;  // hand index
    };
    // 1z lies in seat 3's river only, 9m in seat 2's only.
    River(3, MjKindToTileId(3, 0) + 3);
    River(2, MjKindToTileId(0, 8) + 3);
    const Case cases[] = {{30000, 20000, 2}, {20000, 30000, 0}};
    for (const Case& c : cases) {
        t.players[2]->points = c.points2;
        t.players[3]->points = c.points3;
        EXPECT_EQ(MjSafestDiscard(Cpu(), &g_MjTable.seatTiles[1]), c.want) << c.points2;
    }
    River(3, MjKindToTileId(0, 8) + 2);  // now 9m is safe against both
    EXPECT_EQ(MjSafestDiscard(Cpu(), &g_MjTable.seatTiles[1]), 2);
}

TEST_F(MjComTest, AClaimThatDoesNotRaiseTheCompleteGroupsIsPassed) {
    mj_test::SetHand(1, "555p123m456m19s1z");
    g_MjTable.claimPending = 0x2;
    MjCpuOnDiscard(Cpu(), kMjOfferPon | kMjOfferKan, MjKindToTileId(2, 4) + 3);
    EXPECT_EQ(g_MjTable.claimPending, 0);
    EXPECT_EQ(g_MjTable.claimAnswer[1], kMjAnswerPass);
}

// A computer building all triplets takes a fourth copy it may kong as a kong; the same tile offered only for
// pon is taken as a pon.
TEST_F(MjComTest, AComputerAimingAtAllTripletsDeclaresAKongItIsOffered) {
    struct Case {
        int32_t offer;
        int32_t answer;
    };
    for (const Case c : {Case{kMjOfferPon | kMjOfferKan, kMjAnswerKan}, Case{kMjOfferPon, kMjAnswerPon}}) {
        // Three triplets, a pair and 6-7p: a fourth 5p also makes 5-6-7p, one complete group more.
        mj_test::SetHand(1, "555p67p222m888s33p");
        g_MjTable.wallLeft = 10;  // late enough that a hand of three groups calls
        Cpu()->neverCall() = 0;
        g_MjTable.discarderSeat = 0;
        g_MjTable.claimPending = 0x2;
        g_MjTable.claimOffer[1] = c.offer;
        const int32_t tile = MjKindToTileId(2, 4) + 3;
        MjOps(Cpu()).OnClaimPrompt(Cpu(), c.offer, tile);
        EXPECT_EQ(Cpu()->aimTarget, 7) << "all triplets";
        EXPECT_EQ(g_MjTable.claimAnswer[1], c.answer) << c.offer;
    }
}

// A defending computer with no tile safe against the riichi seats plays on toward a ready hand, reading the hand
// as the defence did: read that way the 4-5m and 6-8m partials hold every tile of 4568m, and the third 5s is the
// lone tile (read for the all-triplets target it would be the 8m instead).
TEST_F(MjComTest, ADefendingComputerWithNoSafeTileThrowsTheLoneTileOfItsDefenceReading) {
    MjTable& t = g_MjTable;
    mj_test::SetHand(1, "4568m555s111z22z77z");
    mj_test::SetHand(2, "147m258s369p1234z");
    mj_test::SetHand(3, "147m258s369p1234z");
    t.seatRound[2].riichiState = 3;
    t.seatRound[3].riichiState = 4;
    River(2, MjKindToTileId(2, 8) + 3);  // a 9p: nothing of the computer's hand is safe
    River(3, MjKindToTileId(2, 8) + 2);
    t.turnSeat = 1;
    t.activeSeat = 1;
    MjOps(Cpu()).OnTurnPrompt(Cpu(), 0);
    EXPECT_EQ(Cpu()->aimTarget, 14);
    ASSERT_EQ(t.seatTiles[1].discards.count, 1);
    EXPECT_EQ(MjKindOf(t.seatTiles[1].discards.entries[0] & 0xFF), MjKindOf(MjKindToTileId(1, 4)));
}

// A defending computer offered a tile it would throw straight back as its safest discard lets it go by.
TEST_F(MjComTest, ADefendingComputerPassesATileItWouldThrowBackAsItsSafest) {
    struct Case {
        bool tileInRiichiRiver;
        int32_t answer;
    };
    const Case cases[] = {{true, kMjAnswerPass}, {false, kMjAnswerChi}};
    for (const Case& c : cases) {
        mj_test::FreshTable();
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
        for (int32_t& sw : Cpu()->cpuSwitches) sw = 1;
        Cpu()->neverCall() = 0;
        g_Random15State = 31;
        MjTable& t = g_MjTable;
        // A red dragon pon makes the value-tile target, which calls freely; no concealed group is complete yet.
        mj_test::SetHand(1, "12m58m3s7s1p5p9p1z", "777z", 1);
        mj_test::SetHand(2, "147m258s369p1234z");
        t.seatRound[2].riichiState = 3;
        t.wallLeft = 30;
        if (c.tileInRiichiRiver) River(2, MjKindToTileId(0, 2) + 2);
        River(2, MjKindToTileId(1, 8) + 3);  // a 9s, which the computer does not hold
        t.turnSeat = 0;
        const int32_t tile = MjKindToTileId(0, 2) + 3;  // a 3m: 1-2-3m, one complete group more
        MjOfferClaims(0, tile, false);
        ASSERT_NE(t.claimOffer[1] & kMjOfferChi, 0) << c.tileInRiichiRiver;
        EXPECT_EQ(t.claimAnswer[1], c.answer) << c.tileInRiichiRiver;
        EXPECT_EQ(Cpu()->aimTarget, 14) << c.tileInRiichiRiver;
    }
}

// Called triplets count toward all triplets: after two pons, two pairs in the hand keep the aim, and a tile
// that makes a third pair a triplet is called.
TEST_F(MjComTest, AComputerWithTwoPonsAndTwoPairsStillAimsAtAllTripletsAndCallsTheNext) {
    MjTable& t = g_MjTable;
    Cpu()->neverCall() = 0;
    mj_test::SetHand(1, "33p77p1z4z9m", "222m888s", 1);
    t.wallLeft = 30;
    t.turnSeat = 3;
    MjOfferClaims(3, MjKindToTileId(2, 2) + 3, false);  // a 3p from the seat before the dealer
    ASSERT_NE(t.claimOffer[1] & kMjOfferPon, 0);
    EXPECT_EQ(Cpu()->aimTarget, 7);
    EXPECT_EQ(t.claimAnswer[1], kMjAnswerPon);
}

// A chi's tiles beside single copies in the hand are no pairs: an open hand never sets out for seven pairs.
TEST_F(MjComTest, AnOpenHandWithChiTilesBesideSinglesDoesNotAimAtSevenPairs) {
    MjTable& t = g_MjTable;
    mj_test::SetHand(1, "123m55p77p1z3z6s9s", "123m", 2);
    t.wallLeft = 30;
    t.activeSeat = 1;
    MjOps(Cpu()).OnTurnPrompt(Cpu(), 0);
    ASSERT_EQ(t.seatTiles[1].discards.count, 1);
    EXPECT_NE(Cpu()->aimTarget, 6);
}

TEST_F(MjComTest, AComputerTakesARonItIsOffered) {
    mj_test::SetHand(1, "123m456m789s11p23p");
    g_MjTable.discarderSeat = 0;
    g_MjTable.claimPending = 0x2;
    g_MjTable.claimOffer[1] = 0x11;
    MjCpuOnDiscard(Cpu(), kMjOfferRon, MjKindToTileId(2, 3) + 3);
    EXPECT_EQ(g_MjTable.claimAnswer[1], kMjAnswerRon);
}

TEST_F(MjComTest, TheWantedTileFillsTheGapOfTheHand) {
    mj_test::SetHand(1, "13m456p789p123s55s");
    struct Case {
        uint32_t wish;
        bool found;
        int32_t suit, number;
    };
    const Case cases[] = {{8, true, 0, 1}, {0x8000000u, true, 0, 1}, {0, false, 5, 9}};
    for (const Case& c : cases) {
        int32_t suit = -1, number = -1;
        EXPECT_EQ(MjProposeWantedTile(Cpu(), &g_MjTable.seatTiles[1], &suit, &number, c.wish), c.found) << c.wish;
        EXPECT_EQ(suit, c.suit) << c.wish;
        EXPECT_EQ(number, c.number) << c.wish;
    }
}

TEST_F(MjComTest, AComputerAimingAtThirteenOrphansWithNoSimplesThrowsAPairedOrphan) {
    // Twelve orphan kinds (the red dragon missing, all four copies unseen) with the 1m and the 9m paired; the
    // East wind at hand index 0 is a single the hand needs.
    mj_test::SetHand(1, "1z1199m19s19p23456z");
    MjSeatTiles* h = &g_MjTable.seatTiles[1];
    const int32_t c = MjChooseDiscard(Cpu(), h);
    EXPECT_EQ(Cpu()->aimTarget, 4);
    ASSERT_GE(c, 0);
    ASSERT_LT(c, h->hand.count);
    const int32_t kind = MjKindOf(h->hand.entries[c] & 0xFF);
    EXPECT_TRUE(kind == 0 || kind == 8) << kind;
}

TEST_F(MjComTest, AComputerAimingAtAStraightKeepsEveryNumberOfItAndThrowsASpareOne) {
    // 1-9 of characters with a spare 6m and 8m, and a 2-3-4 of circles. Read with the straight's own weights a
    // spare goes; a plan that read the hand again with the standard weights threw the lone 9m and broke the
    // straight.
    mj_test::SetHand(1, "123456789m24p68m3p");
    MjSeatTiles* h = &g_MjTable.seatTiles[1];
    for (int32_t i = 0; i < h->hand.count; ++i) g_MjTable.tiles[h->hand.entries[i]].owner = 1;
    const int32_t c = MjChooseDiscard(Cpu(), h);
    EXPECT_EQ(Cpu()->aimTarget, 12);
    ASSERT_GE(c, 0);
    ASSERT_LT(c, h->hand.count);
    const int32_t kind = MjKindOf(h->hand.entries[c] & 0xFF);
    EXPECT_TRUE(kind == 5 || kind == 7) << kind;
}

TEST_F(MjComTest, UnseenCopiesLeaveOutWhatTheSeatCanSee) {
    mj_test::SetHand(1, "55p");
    for (int32_t i = 0; i < 2; ++i) g_MjTable.tiles[g_MjTable.seatTiles[1].hand.entries[i]].owner = 1;
    River(2, MjKindToTileId(2, 4) + 2);
    EXPECT_EQ(MjUnseenCopies(1, 2, 4), 1);
    EXPECT_EQ(MjUnseenCopies(0, 2, 4), 3);  // another seat sees only the river
}

TEST_F(MjComTest, AtLevelTwoCandidatesComeSafestFirstAndTheShuffleDrawsOncePerEntry) {
    mj_test::SetHand(1, "5m1z9p7z2s3z123m456m789s");
    struct Case {
        int32_t entry;  // opponent entry: 0 plays at level 2, 20 at level 0
        bool ordered;
    };
    const Case cases[] = {{0, true}, {20, false}};
    for (const Case& c : cases) {
        Cpu()->cpuProfile = &MjOpponentTable[c.entry];
        MjDecomposeStandard(1, &g_MjTable.seatTiles[1]);
        g_Random15State = 31;
        int32_t list[14];
        const int32_t n = MjCollectByTag(Cpu(), kMjTagIsolated, list);
        ASSERT_EQ(n, 6) << c.entry;
        uint32_t want = 31;
        for (int32_t i = 0; i < n; ++i) want = (want * 85u + 127u) & 0x7FFFu;
        EXPECT_EQ(g_Random15State, want);
        if (!c.ordered) continue;
        for (int32_t i = 1; i < n; ++i) {
            const int32_t a = g_MjTable.seatTiles[1].hand.entries[list[i - 1]];
            const int32_t b = g_MjTable.seatTiles[1].hand.entries[list[i]];
            EXPECT_LE(MjDangerScore(1, a), MjDangerScore(1, b)) << i;
        }
    }
    // The danger of the kinds: a plain wind, the round wind, a dragon, a terminal, a simple with dora.
    struct Danger {
        int32_t suit, number, dora, want;
    };
    const Danger dangers[] = {{3, 2, 0, -2}, {3, 0, 0, -1}, {3, 1, 0, -1}, {4, 0, 0, -1}, {2, 8, 0, -1}, {0, 4, 1, 1}};
    for (const Danger& d : dangers) {
        const int32_t id = MjKindToTileId(d.suit, d.number);
        g_MjTable.tiles[id].doraValue = d.dora;
        EXPECT_EQ(MjDangerScore(1, id), d.want) << d.suit << " " << d.number;
    }
}

}  // namespace

#include "src/minigame/17Mahjong/mj_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

class MjClaimsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 99;
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    }
    void TearDown() override {
        MjDeletePlayers();
        g_Random15State = 0;
    }
    static MjPlayer* P(int32_t seat) { return g_MjTable.players[seat]; }
    static void Human(int32_t seat) {
        MjFreePlayer(g_MjTable.players[seat]);
        MjPlayer* p = MjAllocPlayer();
        MjCreateHumanPlayer(p, seat);
        g_MjTable.players[seat] = p;
        MjRotateSeats(0);
    }
    // A tile id of a kind that no test hand holds a copy of at that copy index.
    static int32_t TileOf(int32_t suit, int32_t number, int32_t copy = 3) { return MjKindToTileId(suit, number) + copy; }
    static bool Pending(int32_t seat) { return (g_MjTable.claimPending >> seat & 1) != 0; }
};

TEST_F(MjClaimsTest, AHumanInRiichiIsOfferedOnlyRonAndAPromptWithoutItPassesByItself) {
    Human(1);
    struct Case {
        int32_t riichi;
        int32_t tile;
        bool waits;       // still deciding
        int32_t menu;     // menu bits while deciding
    };
    const Case cases[] = {
        {3, TileOf(2, 4), false, 0},       // 5p: a pair in hand, but no pon in riichi
        {3, TileOf(2, 3), true, 0x21},     // 4p completes the hand: ron and pass
        {0, TileOf(2, 4), true, 0x5},      // not in riichi: pon and pass
    };
    for (const Case& c : cases) {
        mj_test::SetHand(1, "123m456m789s55p23p");
        g_MjTable.seatRound[1].riichiState = c.riichi;
        g_MjTable.seatRound[1].furiten = 0;
        g_MjTable.phase = kMjPhaseHand;
        MjOfferClaims(0, c.tile, false);
        EXPECT_EQ(Pending(1), c.waits) << c.riichi << " " << c.tile;
        if (c.waits) {
            EXPECT_EQ(P(1)->menuBits, c.menu) << c.tile;
            EXPECT_EQ(P(1)->uiState, kMjUiClaim);
            MjHumanChoose(P(1), 0);  // pass
        }
        EXPECT_FALSE(Pending(1));
    }
}

TEST_F(MjClaimsTest, WithTwoOrMoreChiOptionsChoosingChiOpensTheOptionCursor) {
    Human(1);
    mj_test::SetHand(1, "34m67m19p19s1234z");
    MjOfferClaims(0, TileOf(0, 4), false);
    ASSERT_TRUE(Pending(1));
    EXPECT_EQ(P(1)->chiCount, 3);  // 3-4, 4-6, 6-7
    EXPECT_EQ(g_MjTable.claimOffer[1] & kMjOfferChi, kMjOfferChi);
    MjHumanChoose(P(1), 1);
    EXPECT_EQ(P(1)->selectMode, 1);
    EXPECT_TRUE(Pending(1));  // nothing answered yet
    EXPECT_EQ(P(1)->cursor, 0);  // on the first option's first tile
    MjMoveCursor(1, 2, ~0u);     // confirm: chi option 0
    EXPECT_FALSE(Pending(1));
    EXPECT_EQ(g_MjTable.seatTiles[1].melds.count, 3);
    EXPECT_EQ(g_MjTable.turnSeat, 1);
}

TEST_F(MjClaimsTest, OneChiOptionIsAnsweredAtOnce) {
    Human(1);
    mj_test::SetHand(1, "34m19p19s12345z");
    MjOfferClaims(0, TileOf(0, 4), false);
    MjHumanChoose(P(1), 1);
    EXPECT_FALSE(Pending(1));
    EXPECT_EQ(g_MjTable.seatTiles[1].melds.count, 3);
}

TEST_F(MjClaimsTest, TwoRonsOnOneDiscardGoToTheSeatNearerInTurnOrderAndTheOtherIsFuriten) {
    mj_test::SetHand(1, "123m456m789s11p23p");
    mj_test::SetHand(2, "123m456m789s11p23p");
    MjOfferClaims(0, TileOf(2, 3), false);
    EXPECT_EQ(g_MjTable.claimOffer[1] & 0x11, 0x11);
    EXPECT_EQ(g_MjTable.claimOffer[2] & 0x11, 0x11);
    MjAnswerClaim(2, kMjAnswerRon, 0);
    MjAnswerClaim(1, kMjAnswerRon, 0);
    EXPECT_EQ(g_MjTable.winnerSeat, 1);
    EXPECT_EQ(g_MjTable.resultKind, 1);
    EXPECT_EQ(g_MjTable.seatRound[2].furiten, 1);
    EXPECT_EQ(g_MjTable.phase, kMjPhaseResult);
}

TEST_F(MjClaimsTest, TheLastDiscardCanOnlyBeClaimedForRon) {
    struct Case {
        int32_t wallLeft, offer;
    };
    const Case cases[] = {{10, kMjOfferPon}, {0, 0}};
    for (const Case& c : cases) {
        g_MjTable.wallLeft = c.wallLeft;
        mj_test::SetHand(2, "55p123m456m789s1z");
        MjOfferClaims(0, TileOf(2, 4), false);
        EXPECT_EQ(g_MjTable.claimOffer[2], c.offer) << c.wallLeft;
    }
}

TEST_F(MjClaimsTest, APonAnswerWithdrawsASeatThatCouldOnlyChi) {
    Human(1);
    mj_test::SetHand(1, "34m19p19s12345z");
    mj_test::SetHand(2, "55m19p19s12345z");
    MjOfferClaims(0, TileOf(0, 4), false);
    ASSERT_TRUE(Pending(1));
    ASSERT_TRUE(Pending(2));
    MjAnswerClaim(2, kMjAnswerPon, 0);
    EXPECT_FALSE(Pending(1));  // the human's prompt passed by itself
    EXPECT_EQ(g_MjTable.claimPending, 0);
    EXPECT_EQ(g_MjTable.seatTiles[2].melds.count, 3);
    EXPECT_EQ(g_MjTable.turnSeat, 2);
    EXPECT_EQ(g_MjTable.step, kMjStepDiscard);
}

TEST_F(MjClaimsTest, NobodyClaimingConfirmsTheDiscardersRiichiAndQueuesTheNextDraw) {
    MjTable& t = g_MjTable;
    t.seatRound[0].riichiState = 2;
    P(0)->points = 25000;
    t.eventRead = t.eventWrite = 0;
    MjOfferClaims(0, TileOf(3, 0), false);
    EXPECT_EQ(t.claimPending, 0);
    EXPECT_EQ(t.seatRound[0].riichiState, 3);
    EXPECT_EQ(P(0)->points, 24000);
    EXPECT_EQ(t.riichiSticks, 1);
    ASSERT_EQ(MjEventsQueued(), 1);
    EXPECT_EQ(t.eventQueue[t.eventRead].args[0], kMjCommandAdvanceTurn);
}

TEST_F(MjClaimsTest, AFourthKanEndsTheHandOnlyWhenTheKansAreShared) {
    struct Case {
        int32_t thirdBy;  // the seat that declared the third kan; seat 1 declares the fourth
        bool ends;
    };
    const Case cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        mj_test::FreshTable();
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        MjTable& t = g_MjTable;
        t.kanCount = 2;  // two kans stand already, declared by nobody at this table
        mj_test::SetHand(1, "1111m2222m345p678s");
        mj_test::SetHand(2, "9999p111z222z333z4z");
        // A closed kan nobody can rob: the claims pass and the kan stands.
        auto declare = [&](int32_t seat) {
            t.step = kMjStepDiscard;
            t.turnSeat = seat;
            t.robbingKong = 0;
            ASSERT_TRUE(MjFindKanOptions(P(seat))) << seat;
            MjDeclareClosedKan(seat, 0);
        };
        declare(c.thirdBy);
        ASSERT_EQ(t.kanCount, 3) << c.thirdBy;
        ASSERT_EQ(t.phase, kMjPhaseHand);
        declare(1);
        EXPECT_EQ(t.phase == kMjPhaseResult, c.ends) << c.thirdBy;
        if (c.ends) {
            EXPECT_EQ(t.limitOrAbort, 7);
        } else {
            EXPECT_EQ(t.kanCount, 4);
            EXPECT_EQ(t.step, kMjStepDrawing);
            EXPECT_EQ(P(1)->turnAction, kMjTurnKanDraw);
        }
    }
}

TEST_F(MjClaimsTest, AClosedKanInRiichiThatChangesTheWaitsFlagsTheSeat) {
    struct Case {
        const char* hand;  // the drawn fourth 1m last
        bool changes;
    };
    const Case cases[] = {
        {"111m456m234p567s9s1m", false},
        {"111m23m234p567s99s1m", true},
        {"11123m456p789s23s1m", true},   // waiting in another suit, on 1s or 4s: after the kan, on nothing
        {"111z456m234p567s9s1z", false},  // an honour kan
    };
    for (const Case& c : cases) {
        MjTable& t = g_MjTable;
        t.phase = kMjPhaseHand;
        t.step = kMjStepDiscard;
        t.turnSeat = 1;
        t.robbingKong = 0;
        mj_test::SetHand(1, c.hand);
        t.seatRound[1].riichiState = 3;
        MjPlayer* p = P(1);
        p->closedKanCount = 1;
        const int32_t last = t.seatTiles[1].hand.count - 1;
        const int32_t option[4] = {0, 1, 2, last};
        for (int32_t q = 0; q < 4; ++q) p->closedKanOptions[0][q] = option[q];
        int32_t wanted[4];
        for (int32_t q = 0; q < 4; ++q) wanted[q] = t.seatTiles[1].hand.entries[option[q]];
        MjDeclareClosedKan(1, 0);
        // The meld holds the four tiles that were in the hand, the drawn one among them.
        std::vector<int32_t> got(t.seatTiles[1].melds.entries, t.seatTiles[1].melds.entries + 4);
        std::sort(got.begin(), got.end());
        std::sort(wanted, wanted + 4);
        EXPECT_EQ(got, std::vector<int32_t>(wanted, wanted + 4)) << c.hand;
        EXPECT_EQ(t.seatRound[1].riichiState == 5, c.changes) << c.hand;
        EXPECT_EQ(t.seatTiles[1].melds.count, 4);
        EXPECT_EQ(t.tiles[t.seatTiles[1].melds.entries[0]].turned, 1);  // the outer tiles lie face down
        EXPECT_EQ(t.tiles[t.seatTiles[1].melds.entries[1]].turned, 0);
        EXPECT_EQ(t.kanCount, 1);  // nobody robbed it: the kan stands
        t.kanCount = 0;
    }
}

TEST_F(MjClaimsTest, AComputerLevelThreeTakesItsLevelFromSettingFour) {
    struct Case {
        int32_t entry, option, level;
    };
    const Case cases[] = {{33, 0, 0}, {33, 1, 1}, {33, 2, 2}, {47, 2, 2}, {0, 0, 2}, {15, 2, 1}, {25, 2, 0}};
    for (const Case& c : cases) {
        g_MjTable.ruleOptions[4] = uint8_t(c.option);
        P(1)->cpuProfile = &MjOpponentTable[c.entry];
        EXPECT_EQ(MjCpuLevel(P(1)), c.level) << c.entry << " " << c.option;
    }
}

TEST_F(MjClaimsTest, TheDealAndTheHumansDrawsNeverRollForAWish) {
    MjTable& t = g_MjTable;
    t.step = kMjStepDrawing;
    MjFreePlayer(t.players[1]);
    t.players[1] = MjAllocPlayer();
    MjCreateCpuPlayer(t.players[1], 1, &MjOpponentTable[5]);  // wishes on 20-80 % of first draws
    t.seatRound[1].firstDrawPending = 1;
    Human(2);
    t.seatRound[2].firstDrawPending = 1;
    struct Case {
        int32_t seat, count, draws;  // generator steps: 17 switch rolls at the deal, one pick per tile
    };
    const Case cases[] = {{1, 13, 17 + 13}, {2, 13, 13}, {2, 1, 1}};
    for (const Case& c : cases) {
        g_Random15State = 4242;
        uint32_t want = 4242;
        for (int32_t i = 0; i < c.draws; ++i) want = (want * 85u + 127u) & 0x7FFFu;
        MjOps(P(c.seat)).DrawTiles(P(c.seat), c.count);
        EXPECT_EQ(g_Random15State, want) << c.seat << " " << c.count;
    }
    EXPECT_EQ(t.seqIssued, 27);
}

TEST_F(MjClaimsTest, TheSeatWindFollowsTheDealerAroundTheTable) {
    g_MjTable.dealerSeat = 2;
    const int32_t winds[4] = {2, 3, 0, 1};
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(MjSeatWindOf(s), winds[s]) << s;
}

TEST_F(MjClaimsTest, AHumanSwitchesRiichiOnAndOffAndTheDiscardThatNobodyTakesConfirmsIt) {
    Human(1);
    MjTable& t = g_MjTable;
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    t.turnSeat = 1;
    t.wallLeft = 50;
    MjPlayer* p = P(1);
    MjOps(p).OnTurnPrompt(p, 1);
    EXPECT_EQ(p->menuBits & kMjMenuRiichi, kMjMenuRiichi);
    EXPECT_EQ(p->uiState, kMjUiOwnTurn);
    EXPECT_EQ(p->cursor, 13);  // on the drawn tile
    const int32_t states[] = {2, 0, 2};
    for (int32_t want : states) {
        MjHumanChoose(p, 4);
        EXPECT_EQ(t.seatRound[1].riichiState, want);
    }
    MjMoveCursor(1, 2, ~0u);  // confirm: the red dragon goes, laid sideways
    ASSERT_EQ(t.seatTiles[1].discards.count, 1);
    EXPECT_NE(t.seatTiles[1].discards.entries[0] & 0x100, 0);
    EXPECT_EQ(t.seatRound[1].riichiState, 3);
    EXPECT_EQ(p->points, 24000);
    EXPECT_EQ(t.riichiSticks, 1);
    EXPECT_EQ(p->callsOff, 1);
    EXPECT_EQ(p->menuBits, kMjMenuAutoOffered);
}

TEST_F(MjClaimsTest, TurningAutoDiscardOnThrowsTheDrawnTile) {
    Human(1);
    MjTable& t = g_MjTable;
    mj_test::SetHand(1, "13579m13579p147s9s");
    t.turnSeat = 1;
    MjOps(P(1)).OnTurnPrompt(P(1), 1);
    const int32_t drawn = MjListLast(&t.seatTiles[1].hand);
    MjHumanChoose(P(1), 14);
    ASSERT_EQ(t.seatTiles[1].discards.count, 1);
    EXPECT_EQ(t.seatTiles[1].discards.entries[0] & 0xFF, drawn);
    EXPECT_EQ(P(1)->menuBits, kMjMenuAutoOn);
}

TEST_F(MjClaimsTest, KanOptionsFollowTheRiichiAndTheOpenPons) {
    struct Case {
        const char* hand;
        const char* melds;  // pons
        int32_t riichi;
        int32_t closed, added;
    };
    const Case cases[] = {
        {"1111m234p567s99s56z", "", 0, 1, 0},
        {"1111m234p567s99s56z", "", 3, 0, 0},  // in riichi only the drawn tile may make the four
        {"111m234p567s99s56z1m", "", 3, 1, 0},
        {"234p567s99s56z5p", "555p", 1, 0, 1},
    };
    for (const Case& c : cases) {
        mj_test::SetHand(1, c.hand, c.melds, 1);
        g_MjTable.seatRound[1].riichiState = c.riichi;
        MjPlayer* p = P(1);
        p->flags &= ~kMjPlayerJustCalled;
        EXPECT_EQ(MjFindKanOptions(p), c.closed + c.added > 0) << c.hand;
        EXPECT_EQ(p->closedKanCount, c.closed) << c.hand << " " << c.riichi;
        EXPECT_EQ(p->addedKanCount, c.added) << c.hand;
        if (c.added > 0) {
            EXPECT_EQ(p->addedKanOptions[0][0], g_MjTable.seatTiles[1].hand.count - 1);
            EXPECT_EQ(p->addedKanOptions[0][1], 0);
        }
    }
    P(1)->flags |= kMjPlayerJustCalled;  // right after a call nothing is offered
    EXPECT_FALSE(MjFindKanOptions(P(1)));
    P(1)->flags &= ~kMjPlayerJustCalled;
    g_MjTable.wallLeft = 0;  // nor with the live wall empty
    EXPECT_FALSE(MjFindKanOptions(P(1)));
}

TEST_F(MjClaimsTest, ThePointerOverAHandCellSelectsThatTileWhenTheMouseIsInUse) {
    Human(1);
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    g_MjTable.seatRound[1].riichiState = 0;
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Case {
        const char* what;
        int32_t device, x, y;
        uint32_t allowed;
        int32_t cursor;
    };
    const Case cases[] = {
        {"third cell", kInputDeviceKeyboardMouse, 612 + 2 * 36 + 5, 340, ~0u, 2},
        {"the pad in use", 0, 612 + 5 * 36, 340, ~0u, -1},
        {"below the row", kInputDeviceKeyboardMouse, 612 + 5 * 36, 334 + 51, ~0u, -1},
        {"past the hand", kInputDeviceKeyboardMouse, 612 + 14 * 36, 340, ~0u, -1},
        {"a tile not allowed", kInputDeviceKeyboardMouse, 612 + 5 * 36, 340, ~(1u << (31 - 5)), -1},
        {"the last cell", kInputDeviceKeyboardMouse, 612 + 13 * 36 + 35, 384, ~0u, 13},
    };
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.device);
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        P(1)->cursor = -1;
        MjPointerSelect(1, c.allowed);
        EXPECT_EQ(P(1)->cursor, c.cursor) << c.what;
    }
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(MjClaimsTest, DeclaringRiichiKeepsTheCursorOnTilesThatLeaveTheHandReady) {
    Human(1);
    MjTable& t = g_MjTable;
    struct Case {
        const char* hand;
        uint32_t candidates;
        int32_t cursor;  // where a cursor on a tile that breaks the wait goes
    };
    const Case cases[] = {
        // Throwing either 1p or the red dragon leaves the hand ready.
        {"123m456m789s11p23p7z", (1u << (31 - 9)) | (1u << (31 - 10)) | (1u << (31 - 13)), 9},
        // The red dragon first: the mask's top bit is set.
        {"7z123m456m789s11p23p", (1u << 31) | (1u << (31 - 10)) | (1u << (31 - 11)), 0},
    };
    for (const Case& c : cases) {
        mj_test::SetHand(1, c.hand);
        t.turnSeat = 1;
        t.wallLeft = 50;
        t.activeSeat = 1;
        MjPlayer* p = P(1);
        MjOps(p).OnTurnPrompt(p, 1);
        MjHumanChoose(p, 4);  // riichi declared: the riichi item stays offered
        ASSERT_EQ(t.seatRound[1].riichiState, 2) << c.hand;
        ASSERT_EQ(p->riichiCandidates, -1) << c.hand;
        p->cursor = 3;
        MjHumanSeatFrame(1);
        EXPECT_EQ(uint32_t(p->riichiCandidates), c.candidates) << c.hand;
        EXPECT_EQ(p->cursor, c.cursor) << c.hand;
        t.activeSeat = 0;  // another seat's animation: the player's input waits
        p->cursor = 3;
        MjHumanSeatFrame(1);
        EXPECT_EQ(p->cursor, 3) << c.hand;
        MjHumanChoose(p, 4);  // riichi called off again for the next case
        t.seatRound[1].riichiState = 0;
    }
}

TEST_F(MjClaimsTest, RobbingAnAddedKanIsARealRon) {
    MjTable& t = g_MjTable;
    t.phase = kMjPhaseHand;
    t.step = kMjStepDiscard;
    t.turnSeat = 1;
    t.robbingKong = 0;
    mj_test::SetHand(1, "234p567s99s56z5p", "555p", 1);
    mj_test::SetHand(2, "234m567m888s22s46p");  // waits on 5p, closed, all simples
    ASSERT_TRUE(MjFindKanOptions(P(1)));
    ASSERT_EQ(P(1)->addedKanCount, 1);
    MjDeclareAddedKan(1, 0);
    ASSERT_EQ(t.claimOffer[2] & kMjOfferRon, kMjOfferRon);
    MjAnswerClaim(2, kMjAnswerRon, 0);
    EXPECT_EQ(t.falseWin, 0);
    EXPECT_EQ(t.resultKind, 1);
    EXPECT_EQ(t.winnerSeat, 2);
    EXPECT_GT(t.pointDelta[2], 0);
    EXPECT_LT(t.pointDelta[1], 0);
}

TEST_F(MjClaimsTest, TheHudMarksTheCursorAndShowsTheWaitsOfTheHandWithoutItWhileDeclaringRiichi) {
    Human(1);
    MjTable& t = g_MjTable;
    mng_mahjong::CMj2D hud;
    t.hud = &hud;
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    t.turnSeat = 1;
    t.wallLeft = 50;
    t.activeSeat = 1;
    t.seatRound[1].furiten = 1;  // the waits are shown as if the seat could win
    MjPlayer* p = P(1);
    MjOps(p).OnTurnPrompt(p, 1);
    p->cursor = 5;
    MjHumanSeatFrame(1);
    EXPECT_EQ(hud.highlightBits, 1u << (31 - 5));
    EXPECT_FALSE(hud.hasWaits);  // not declaring
    EXPECT_EQ(hud.waitCount, 0);
    MjHumanChoose(p, 4);
    p->cursor = 9;  // throwing a 1p: 123p and a lone red dragon wait on the red dragon
    MjHumanSeatFrame(1);
    EXPECT_EQ(hud.highlightBits, 1u << (31 - 9));
    ASSERT_TRUE(hud.hasWaits);
    ASSERT_EQ(hud.waitCount, 1);
    EXPECT_EQ(hud.waits[0].tile, 33 * 4);
    EXPECT_EQ(t.seatRound[1].furiten, 1);
    EXPECT_EQ(t.seatTiles[1].hand.count, 14);
    t.hud = nullptr;
}

// While declaring riichi the waits panel lists what the hand without the cursor tile wins on, judged as a
// discard would be, each kind with the copies the player has not yet seen.
TEST_F(MjClaimsTest, TheRiichiWaitsAreTheKindsTheHandWouldWinOnAsADiscard) {
    struct Case {
        const char* hand;
        int32_t cursor;
        std::vector<std::pair<int32_t, int32_t>> waits;  // {tile id, unseen copies}
    };
    const Case cases[] = {
        // Without the red dragon: the 1-1p pair and 2-3p wait on 1p (two of them held) or 4p.
        {"123m456m789s11p23p7z", 13, {{18 * 4, 2}, {21 * 4, 4}}},
        // The nine-sided wait: 1m and 9m have one copy left each, the middle numbers three.
        {"1112345678999m7z", 13,
         {{0, 1}, {4, 3}, {8, 3}, {12, 3}, {16, 3}, {20, 3}, {24, 3}, {28, 3}, {32, 1}}},
        // Throwing the 2p leaves no ready hand: the cursor moves on to the first tile that does (a 1p), and
        // the lone red dragon waits on itself.
        {"123m456m789s11p23p7z", 11, {{33 * 4, 3}}},
    };
    for (const Case& c : cases) {
        Human(0);
        MjTable& t = g_MjTable;
        mng_mahjong::CMj2D hud;
        t.hud = &hud;
        mj_test::SetHand(0, c.hand);
        for (int32_t i = 0; i < t.seatTiles[0].hand.count; ++i) t.tiles[t.seatTiles[0].hand.entries[i] & 0xFF].owner = 0;
        t.turnSeat = 0;
        t.wallLeft = 50;
        t.activeSeat = 0;
        MjPlayer* p = P(0);
        MjOps(p).OnTurnPrompt(p, 1);
        MjHumanChoose(p, 4);
        p->cursor = c.cursor;
        MjHumanSeatFrame(0);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (int32_t i = 0; i < hud.waitCount; ++i) got.emplace_back(hud.waits[i].tile, hud.waits[i].unseen);
        EXPECT_EQ(got, c.waits) << c.hand;
        EXPECT_EQ(hud.hasWaits, !c.waits.empty()) << c.hand;
        t.hud = nullptr;
        MjHumanChoose(p, 4);
        t.seatRound[0].riichiState = 0;
    }
}

// The waits panel lasts only while riichi is being declared: once the riichi tile is thrown, or the riichi is
// taken back and the action menu opened, the 3-D pass no longer draws it, through the other seats' turns too.
TEST_F(MjClaimsTest, TheWaitsPanelGoesOnceTheRiichiIsNoLongerBeingDeclared) {
    struct Case {
        const char* name;
        bool throwTheTile;
    };
    const Case cases[] = {{"the riichi tile thrown", true}, {"riichi taken back, menu opened", false}};
    for (const Case& c : cases) {
        mj_test::FreshTable();
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        Human(1);
        MjTable& t = g_MjTable;
        mng_mahjong::CMj2D hud;
        t.hud = &hud;
        mj_test::SetHand(1, "123m456m789s11p23p7z");
        t.turnSeat = 1;
        t.wallLeft = 50;
        t.activeSeat = 1;
        MjPlayer* p = P(1);
        MjOps(p).OnTurnPrompt(p, 1);
        MjHumanChoose(p, 4);
        p->cursor = 13;  // the red dragon: the rest waits on 1p or 4p
        MjHumanSeatFrame(1);
        hud.Draw3D();
        ASSERT_TRUE(hud.lastWaits.drawn) << c.name;
        if (c.throwTheTile) {
            MjMoveCursor(1, 2, ~0u);  // the frame's confirm
            ASSERT_EQ(t.seatTiles[1].discards.count, 1) << c.name;
            EXPECT_EQ(t.seatRound[1].riichiState, 3) << c.name;
            t.activeSeat = 2;  // the next seat's turn: the player's frame no longer runs
        } else {
            MjHumanChoose(p, 4);
            ASSERT_EQ(t.seatRound[1].riichiState, 0) << c.name;
            p->menuOpen = 1;
            MjHumanSeatFrame(1);
        }
        for (int32_t frame = 0; frame < 3; ++frame) {
            hud.Draw3D();
            EXPECT_FALSE(hud.lastWaits.drawn) << c.name << " frame " << frame;
        }
        t.hud = nullptr;
    }
}

TEST_F(MjClaimsTest, TheCursorComingToTheDrawnTileBringsTheTileIntoTheHand) {
    Human(1);
    MjTable& t = g_MjTable;
    MjTileSlotsReset();
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    const int32_t drawn = t.seatTiles[1].hand.entries[13];
    t.turnSeat = 1;
    MjPlayer* p = P(1);
    MjOps(p).OnTurnPrompt(p, 0);  // no draw: the cursor goes to the first tile
    EXPECT_FALSE(MjSlotVisible(drawn));
    MjOps(p).OnTurnPrompt(p, 1);
    EXPECT_TRUE(MjSlotVisible(drawn));
    EXPECT_EQ(p->cursor, 13);
    MjTileSlotsReset();
}

TEST_F(MjClaimsTest, InRiichiTheDiscardCursorTakesOnlyTheDrawnTile) {
    struct Case {
        int32_t riichiState, index, option;
    };
    constexpr Case kCases[] = {
        {0, 0, 0}, {0, 13, 13}, {2, 0, 0},    // closed, and riichi being declared: any tile
        {3, 0, -1}, {3, 13, 13},              // riichi with its one go-around still live
        {4, 5, -1}, {4, 13, 13}, {5, 12, -1}, {5, 13, 13},
    };
    Human(1);
    mj_test::SetHand(1, "123m456m789s11p23p7z");
    MjPlayer* p = P(1);
    p->selectMode = 0;
    p->handCountAtTurn = 13;
    for (const Case& c : kCases) {
        g_MjTable.seatRound[1].riichiState = c.riichiState;
        EXPECT_EQ(MjCursorToOption(1, c.index, true), c.option) << c.riichiState << " " << c.index;
    }
}

}  // namespace

/*
 * Checks what CTintiroManager::EndRound decides once a round is paid out: a seat is broke, the
 * bank passes on, or the player is asked to go on. A hand-built table is placed directly in state
 * 24, so no round has to be played first. The outcome is read from the table's state, the talk
 * service's last request and the last call sounded. EndRound finds the talk service through the
 * global action manager, so the tests that check talks install one first.
 */
#include <gtest/gtest.h>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "tests/support/bare_conversation.h"

using namespace tintiro;

namespace {

// Seats 0-3 with kinds 0, 4, 6, 8 and 1000 each; the banker and the throwing order as at the table.
struct RoundTable {
    // The manager is given pointers into this array, so a copied RoundTable would still point at
    // the seats of the original.
    CTintiroEntity seats[4];
    CTintiroManager m;
    RoundTable(int32_t bankerSeat, int32_t firstBanker) {
        const int32_t kinds[4] = {0, 4, 6, 8};
        for (int32_t i = 0; i < 4; ++i) {
            seats[i].seatId = i;
            // Talk ids and kinds differ from seat to seat, so a recorded speaker or call
            // identifies exactly one seat.
            seats[i].talkId = 0x1030020 + i;
            seats[i].kind = kinds[i];
            seats[i].holdings = 1000;
        }
        m.player = &seats[0];
        for (int32_t i = 0; i < 3; ++i) m.opponents[i] = &seats[i + 1];
        m.banker = &seats[bankerSeat];
        // The other three seats in order after the banker, wrapping at four: banker 2 gives seats
        // 3, 0, 1.
        for (int32_t i = 0; i < 3; ++i) m.players[i] = &seats[(bankerSeat + 1 + i) % 4];
        m.firstBanker = firstBanker;
        m.state = 24;
    }
};

}  // namespace

TEST(TintiroEndRound, DecidesBrokeBankPassOrGoOn) {
    struct Case {
        const char* what;
        int32_t bankerSeat, firstBanker;
        int32_t brokeSeats[2];  // -1 none
        float playerBet;
        int32_t wantState, wantSpeaker, wantVariant, wantCallSeat, wantCallEntry;
    };
    // Broke seats are decided first, the player ahead of the opponents. Otherwise the seat after
    // the banker is compared with firstBanker: banker 3 is followed by (3 + 1) % 4 = 0, so
    // firstBanker 0 ends the circuit in state 26, while firstBanker 1 passes the bank in state 25.
    constexpr Case kCases[] = {
        {"player broke", 2, 2, {0, -1}, 0.0f, 31, 2, 11, 0, kCallLose},
        {"player broke as banker", 0, 0, {0, -1}, 0.0f, 31, 1, 11, 0, kCallLose},
        {"player with a bet left is not broke", 2, 3, {0, -1}, 100.0f, 26, 2, 9, 2, kCallGoOn},
        {"first broke opponent speaks", 1, 1, {2, 3}, 0.0f, 31, 2, 10, 2, kCallLose},
        {"bank passes to the player", 3, 1, {-1, -1}, 0.0f, 25, 3, 7, 3, kCallBankPasses},
        {"bank passes to an opponent", 1, 3, {-1, -1}, 0.0f, 25, 1, 8, -1, -1},
        {"round the table", 3, 0, {-1, -1}, 0.0f, 26, 3, 9, 3, kCallGoOn},
        {"round the table, player banks", 0, 1, {-1, -1}, 0.0f, 26, 1, 9, 1, kCallGoOn},
    };
    CActionManager manager;
    g_pActionManager = &manager;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->talkDbDirty = 0;
    talk->state = kCCCCStateReady;
    for (const Case& c : kCases) {
        RoundTable t(c.bankerSeat, c.firstBanker);
        for (int32_t s : c.brokeSeats)
            if (s >= 0) t.seats[s].holdings = 0;
        t.seats[0].bet = c.playerBet;
        t.m.EndRound();
        EXPECT_EQ(t.m.state, c.wantState) << c.what;
        EXPECT_EQ(talk->m_lastTalk.speaker, t.seats[c.wantSpeaker].talkId) << c.what;
        EXPECT_EQ(talk->m_lastTalk.variant, c.wantVariant) << c.what;
        EXPECT_EQ(t.m.sound.lastCallEntry, c.wantCallEntry) << c.what;
        // A seat of -1 means no call is expected, so there is no kind to compare.
        if (c.wantCallSeat >= 0) {
            EXPECT_EQ(t.m.sound.lastCallKind, t.seats[c.wantCallSeat].kind) << c.what;
        }
    }
    // The manager is a local, so its actions are destroyed while the global still points to it,
    // and the global is cleared before it goes out of scope.
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST(TintiroEndRound, TheBankPassAndTheGoOnQuestionWaitForTheTalkToStart) {
    struct Case { const char* what; int32_t bankerSeat, firstBanker, wantState, wantVariant, wantMode; };
    const Case kCases[] = {
        {"the bank passes to an opponent", 1, 3, CTintiroManager::kStateBankPasses, 8, CTintiroMessage::kModeTalk},
        {"round the table: go on or leave", 3, 0, CTintiroManager::kStateGoOnOrLeave, 9, CTintiroMessage::kModeChoice},
    };
    for (const Case& c : kCases) {
        CActionManager manager;
        g_pActionManager = &manager;
        {
            RoundTable t(c.bankerSeat, c.firstBanker);
            CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
            ASSERT_NE(talk, nullptr);
            talk->talkDbDirty = 0;
            ASSERT_FALSE(talk->CanStartTalk()) << "the talk service is not ready yet";
            // With the service not ready, EndRound leaves the state at 24 and sounds nothing, so
            // the same call can be repeated on a later frame.
            t.m.EndRound();
            EXPECT_EQ(t.m.state, 24) << c.what;
            EXPECT_EQ(t.m.sound.calls, 0) << c.what << ": no call before its talk";
            talk->state = kCCCCStateReady;
            ASSERT_TRUE(talk->CanStartTalk());
            t.m.EndRound();
            EXPECT_EQ(t.m.state, c.wantState) << c.what;
            EXPECT_EQ(t.m.message.mode, c.wantMode) << c.what;
            EXPECT_EQ(talk->m_lastTalk.variant, c.wantVariant) << c.what;
            EXPECT_EQ(talk->m_lastTalk.number, 17) << c.what;
            manager.DestroyAll();
        }
        g_pActionManager = nullptr;
    }
}

// No talk service is set up here, yet a single EndRound call must already have cleared the flags.
TEST(TintiroEndRound, RoundItemsEndButTheVisitsItemStaysUsed) {
    struct Case { uint32_t before, after; };
    // The first row shows the whole mask: 0xFF becomes 0x81 in the top byte, so bits 25 to 30 are
    // cleared while bits 31 and 24 stay.
    constexpr Case kCases[] = {
        {0xFF000000u, 0x81000000u}, {0xA0000000u, 0x80000000u}, {0x88000000u, 0x80000000u},
        {0x00800000u, 0x00800000u}, {0u, 0u},
    };
    for (const Case& c : kCases) {
        RoundTable t(1, 1);
        t.m.itemFlags = c.before;
        t.m.EndRound();
        EXPECT_EQ(t.m.itemFlags, c.after) << std::hex << c.before;
    }
}

#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"
#include "tests/support/bare_conversation.h"

namespace chohan_test {

namespace {

// A pad the test presses, read through a listener standing in for the table's own while it lives.
struct ChohanTestPad {
    explicit ChohanTestPad(CChohanGame* game) : game(game) {
        listener.m_slot = &slot;
        own = game->listener;
        game->listener = &listener;
    }
    ~ChohanTestPad() {
        listener.m_slot = nullptr;
        game->listener = own;
    }
    ChohanTestPad(const ChohanTestPad&) = delete;
    ChohanTestPad& operator=(const ChohanTestPad&) = delete;
    void Press(uint32_t bits) {
        slot.m_state.pressed = bits;
        for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u;
    }
    CChohanGame* game;
    CSIXAXISListener* own = nullptr;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
};

}  // namespace

TEST_F(ChohanVisit, PayingAddsToTheMoneyAndTheWinningsRecordUpToItsCap) {
    struct Case { int32_t payout; uint32_t winningsBefore, wantWinnings; };
    constexpr Case kCases[] = {{500, 0, 500},
                               {500, 99999800, 99999999},
                               {0, 10, 10},
                               {99999999, 99999999, 99999999},
                               {2000000000, 3000000, 99999999}};  // never wraps past the cap
    for (const Case& c : kCases) {
        SetMoney(100);
        Frame();
        CChohanGame* g = Game();
        ASSERT_NE(g, nullptr);
        SetGameDataWord(kWinningsByte, c.winningsBefore);
        const int64_t wonBefore = g->reputation.totalWon;
        g->moneyWindow->Open(g->moneyShown);  // as from the intro on
        g->payout = c.payout;
        g->PayOut();
        EXPECT_EQ(g->moneyShown, Money());
        EXPECT_EQ(g->moneyWindow->target, Money());
        EXPECT_EQ(g->reputation.totalWon, wonBefore + c.payout);
        // The completion page reads one uint32 at this byte of the game data.
        EXPECT_EQ(GameDataWord(kWinningsByte), c.wantWinnings) << c.payout << " " << c.winningsBefore;
        EXPECT_EQ(ChohanWinningsRecord(), int32_t(c.wantWinnings));
        save->ResetGameData();
    }
}

TEST_F(ChohanVisit, ThrowAndLeaveRecordsStopAt999) {
    for (int32_t i = 0; i < 1001; ++i) {
        CountChohanThrow();
        CountChohanLeave();
    }
    EXPECT_EQ(GameDataWord(kThrowsByte), 999u);
    EXPECT_EQ(GameDataWord(kLeavesByte), 999u);
    EXPECT_EQ(ChohanThrowRecord(), 999);
    EXPECT_EQ(ChohanLeaveRecord(), 999);
    // One count for the save, whichever protagonist plays; the winnings beside them are untouched.
    const int32_t saved = ProtagonistStandIn;
    ProtagonistStandIn = 1;
    EXPECT_EQ(ChohanThrowRecord(), 999);
    ProtagonistStandIn = saved;
    EXPECT_EQ(GameDataWord(kWinningsByte), 0u);
    // A damaged count past the cap is held at the cap instead of growing.
    SetGameDataWord(kThrowsByte, 5000);
    CountChohanThrow();
    EXPECT_EQ(GameDataWord(kThrowsByte), 999u);
    EXPECT_EQ(ChohanThrowRecord(), 999);
}

TEST_F(ChohanVisit, ALostThrowShowsTheMoneyThatRemains) {
    struct Case { int32_t side; int32_t wantShown; };
    // The dice total 7 (han); the counter holds 700 and the window still shows 999 from before the bet.
    constexpr Case kCases[] = {{kCho, 700}, {kHan, 999}};
    for (const Case& c : kCases) {
        SetMoney(700);
        CChohanGame g;
        g.die1 = 3;
        g.die2 = 4;
        g.parity = kHan;
        g.side = c.side;
        g.amount = 100;
        g.totalCho = 500;
        g.totalHan = 500;
        g.moneyShown = 999;
        g.ComputePayout();
        EXPECT_EQ(g.moneyShown, c.wantShown) << c.side;
    }
}

TEST_F(ChohanVisit, TheBetWindowShowsWhatTheAmountOnTheStakeWindowWouldBring) {
    // With 800 on cho and 600 on han at stake 200.
    struct Case { int32_t kind; int32_t language; int32_t onWindow; const char* want; };
    const Case kCases[] = {
        {0, 0, 100, "163"},                       // (600 / 900 × 0.95 + 1) × 100 on cho
        {2, 0, 100, "丁: 271/半: 326"},          // (600 / 800 × 0.95 + 2), (800 / 600 × 0.95 + 2)
        {2, 3, 1000, "丁:2,712/半:3,266"},
        {3, 0, 40, "1400"},                       // the whole pot
    };
    for (const Case& c : kCases) {
        const int32_t savedLanguage = GetLanguageIndex();
        SetLanguageIndex(c.language);
        MountGamblerFile(GamblerTable());  // under the language's name
        CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
        CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
        SetMoney(5000);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_TRUE(RunToBetChoice());
        // The pots the gamblers left, put at the case's sums.
        Game()->totalCho = 800u;
        Game()->totalHan = 600u;
        Choose(c.kind);
        if (c.kind >= 2) {
            ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->picking; }, 10));
            PickNumbers(3, 5);
        }
        ASSERT_TRUE(RunToStakeWindow());
        auto* w = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        if (c.kind == 3) {
            EXPECT_EQ(w->m_value, 40);  // a fixed fifth of the stake
            EXPECT_NE(w->m_betFlags & kMinigameBetLocked, 0u);
        }
        w->m_value = c.onWindow;
        Frame();
        EXPECT_EQ(Game()->betWindow->text, c.want) << c.kind << " " << c.language;
        SetLanguageIndex(savedLanguage);
        manager.DestroyAll();
        action = nullptr;
        ClearFlags();
    }
}

TEST_F(ChohanVisit, TheTwoNumberBetIsRefusedBelowAFifthOfTheStakeAndOfferedAgain) {
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
    SetMoney(39);
    ASSERT_TRUE(RunToBetChoice());
    EXPECT_EQ(Game()->choiceWindow->count, 4);
    Choose(3);
    Frame();
    EXPECT_EQ(Game()->talk.id, kTalkItems);
    EXPECT_EQ(Game()->talk.entry, 6);  // stake 200
    EXPECT_EQ(Game()->lastCue, 0x960006u);
    EXPECT_EQ(Game()->stakeOpened, 0);
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active && !Game()->notEnoughMoneyPending; }, 30));
    EXPECT_EQ(Game()->choiceWindow->cursor, 3);  // the cursor stays on the refused entry
    Choose(0);
    EXPECT_TRUE(RunToStakeWindow());
}

TEST_F(ChohanVisit, ASpecialBetPaysOnTheNumbersWhateverTheSide) {
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
    SetMoney(1000);
    ASSERT_TRUE(RunToBetChoice());
    const int32_t a = Game()->die1;
    const int32_t b = Game()->die2;
    const int32_t pot = int32_t(Game()->totalCho + Game()->totalHan);
    Choose(3);
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->picking; }, 10));
    PickNumbers(b, a);  // either order wins
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(40);
    ASSERT_TRUE(RunToState(kStateSettle));
    EXPECT_EQ(Game()->specialKind, kSpecialTwoNumbers);
    EXPECT_EQ(Game()->payout, pot);  // the whole pot; the player's amount is not on a side
    // The won two-number bet's 30, less 3 for an amount under 100, plus 1 for the won throw.
    EXPECT_EQ(Game()->suspicionDelta, 30 - 3 + 1);
    EXPECT_EQ(Money(), 1000 - 40 + pot);
}

TEST_F(ChohanVisit, LosingTheLastCoinLeadsThroughTheBrokeStateToTheEnd) {
    SetMoney(0);
    ASSERT_TRUE(RunToBetChoice());
    EXPECT_EQ(Money(), 20);  // the gift to a player arriving with nothing
    Choose(1 - Game()->parity);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(20);
    ASSERT_TRUE(RunToState(kStateSettle));
    EXPECT_EQ(Game()->won, 0);
    EXPECT_EQ(Game()->moneyShown, 0);
    EXPECT_EQ(Game()->lastCue, kChohanLossCues[0][0]);
    Game()->protagonist->lookWeight = 0.25f;  // as a reaction leaves it
    ASSERT_TRUE(RunUntil([&] { return Game()->state != kStateSettle; }));
    EXPECT_EQ(Game()->protagonist->lookWeight, 1.0f);  // given back on leaving the settlement
    EXPECT_EQ(Game()->nextState, kStateBroke);
    EXPECT_EQ(Game()->suspicionDelta, -50);
    ASSERT_TRUE(RunUntil([&] { return mission.finishes > 0 || Game()->state == kStateContinue; }));
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game()->state, kStateEnd);
}

TEST_F(ChohanVisit, AWonThrowCanBeDoubledAndADoubleUpPaysTwiceTheStake) {
    CScenarioState::SetNamedFlag(kFlagDoubleUp, 1);
    SetMoney(1000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(Game()->parity);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(200);
    ASSERT_TRUE(RunToState(kStateSettle));
    const int32_t first = Game()->payout;
    ASSERT_GT(first, 200);
    EXPECT_EQ(Money(), 800);  // the payment waits for the offer
    ASSERT_TRUE(RunToState(kStateDoubleUpOffer));
    EXPECT_EQ(Game()->talk.entry, 26);  // count 0, level 0
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active && Game()->timer > 20; }, 200));
    EXPECT_TRUE(Game()->pointWindow->open);
    EXPECT_EQ(Game()->pointWindow->value, first);
    Choose(0);  // "はい"
    ASSERT_TRUE(RunToState(kStateDoubleUpStart, 10));
    EXPECT_EQ(Game()->lastCue, kChohanDoubleUpStartCues[0]);
    EXPECT_EQ(Game()->doubleUpCount, 1);
    EXPECT_EQ(Game()->amount, first);  // the double-up stakes the payout
    ASSERT_TRUE(RunToState(kStateDoubleUpBet));
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 200));
    EXPECT_EQ(Game()->choiceWindow->count, 2);
    EXPECT_EQ(Game()->totalCho + Game()->totalHan, 0u);  // no gamblers in a double-up
    Choose(Game()->parity);
    ASSERT_TRUE(RunToState(kStateSettle));
    EXPECT_EQ(Game()->payout, 2 * first);
    EXPECT_EQ(Game()->lastCue, DoubleUpResultCue(true, 1));
    EXPECT_EQ(Game()->lastCue, 0x960008u);
    EXPECT_EQ(Game()->protagonist->motion, 3070) << "a double-up's win is played out like any other";
    ASSERT_TRUE(RunToState(kStateDoubleUpOffer));
    EXPECT_EQ(Game()->talk.id, kTalkShake);
    EXPECT_EQ(Game()->talk.entry, 17);
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 200));
    Choose(1);  // "いいえ": paid
    Frame();
    EXPECT_EQ(Money(), 800 + 2 * first);
    EXPECT_FALSE(Game()->pointWindow->open);
    EXPECT_EQ(Game()->nextState, kStateUnlock);

    // The series is over: the next plain bet is offered at the table's stake again, not at the payout.
    ASSERT_TRUE(RunToState(kStateContinue));
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 300));
    Choose(0);  // go on
    ASSERT_TRUE(RunToBetChoice());
    EXPECT_EQ(Game()->doubleUpCount, 0);
    EXPECT_EQ(Game()->stake, 200);
    Choose(Game()->parity);
    ASSERT_TRUE(RunToStakeWindow());
    EXPECT_EQ(StakeWindow()->m_limit, 200);
    ConfirmStake(200);
    ASSERT_TRUE(RunToState(kStateSettle));
    EXPECT_EQ(Money(), 800 + 2 * first - 200);
}

// However the series ends, the table's stake is back once it asks whether to go on.
TEST_F(ChohanVisit, EveryWayOutOfADoubleUpGivesTheTableItsStakeBack) {
    struct Case { const char* how; int32_t accepts; bool loseLast; };
    constexpr Case kCases[] = {{"declined after one", 1, false}, {"lost", 1, true}, {"five in a row", 5, false}};
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(kFlagDoubleUp, 1);
        SetMoney(1000);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_TRUE(RunToBetChoice()) << c.how;
        // A straight house for the series: it is about the stake, and a tilted throw would turn a called win.
        Game()->houseMode = 0;
        Game()->houseThrowsLeft = 1000;
        Choose(Game()->parity);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(200);
        for (int32_t n = 0; n < c.accepts; ++n) {
            ASSERT_TRUE(RunToState(kStateDoubleUpOffer)) << c.how << n;
            ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 300)) << c.how << n;
            Choose(0);  // "はい"
            ASSERT_TRUE(RunToState(kStateDoubleUpBet)) << c.how << n;
            ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 300)) << c.how << n;
            EXPECT_GT(Game()->stake, 200) << c.how << n;  // the payout, for this series only
            const bool last = n + 1 == c.accepts;
            Choose(last && c.loseLast ? 1 - Game()->parity : Game()->parity);
        }
        if (!c.loseLast && c.accepts < 5) {
            ASSERT_TRUE(RunToState(kStateDoubleUpOffer)) << c.how;
            ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 300)) << c.how;
            Choose(1);  // "いいえ"
        }
        ASSERT_TRUE(RunToState(kStateContinue)) << c.how;
        EXPECT_EQ(Game()->stake, 200) << c.how;
        action->DestroyNow();
        action = nullptr;
    }
}

TEST_F(ChohanVisit, DoubleUpCuesByCount) {
    struct Case { bool won; int32_t count; uint32_t cue; };
    constexpr Case kCases[] = {{false, 3, 0x96000D}, {true, 1, 0x960008}, {true, 2, 0x960009}, {true, 3, 0x96000A},
                               {true, 4, 0x96000B},  {true, 5, 0x96000C}, {true, 9, 0x96000C}};
    for (const Case& c : kCases) EXPECT_EQ(DoubleUpResultCue(c.won, c.count), c.cue) << c.won << c.count;
    struct Streak { int32_t streak, k; };
    constexpr Streak kStreaks[] = {{1, 0}, {2, 0}, {3, 1}, {-4, 1}, {5, 2}, {-40, 2}};
    for (const Streak& s : kStreaks) EXPECT_EQ(StreakCueIndex(s.streak), s.k) << s.streak;
}

TEST_F(ChohanVisit, AHintReturnsToTheSameBetWithoutANewThrow) {
    SetMoney(1000);
    ASSERT_TRUE(RunToState(kStateBet));
    Game()->hintEvent = 1;
    const int32_t a = Game()->die1;
    const int32_t b = Game()->die2;
    ASSERT_TRUE(RunToState(kStateHint));
    const uint32_t cho = Game()->totalCho;
    const uint32_t han = Game()->totalHan;
    EXPECT_EQ(Game()->hintEvent, 2);
    EXPECT_EQ(Game()->lastCue, 0x96000Eu);
    ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateBet; }, 400));
    EXPECT_EQ(Game()->hintShown, 1);
    Frame();
    EXPECT_TRUE(Game()->choiceWindow->active);  // the player's input starts at once
    EXPECT_EQ(Game()->die1, a);
    EXPECT_EQ(Game()->die2, b);
    EXPECT_EQ(Game()->totalCho, cho);
    EXPECT_EQ(Game()->totalHan, han);
}


}  // namespace chohan_test

namespace chohan_test {

TEST_F(ChohanVisit, TheCompanionReactsToWhetherHerHintWasFollowedAndRight) {
    struct Case { bool win; bool followed; uint32_t companionCue; int32_t lasts; };
    constexpr Case kCases[] = {
        {true, true, 0x25A0002, 241}, {true, false, 0x25A0004, 241},
        {false, true, 0x25A0003, 361}, {false, false, 0x25A0005, 361},
    };
    for (const Case& c : kCases) {
        SetMoney(1000);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_TRUE(RunToState(kStateBet));
        Game()->companion = new ChohanMihariHuman("c_ck_tamsel13", 0xC000, 6, 7, 4192, 170);
        Game()->hintEvent = 1;
        ASSERT_TRUE(RunToState(kStateHint));
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateBet && Game()->choiceWindow->active; }, 400));
        const int32_t side = c.win ? Game()->parity : 1 - Game()->parity;
        Game()->hintParity = c.followed ? side : 1 - side;
        Choose(side);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateSettle));
        EXPECT_EQ(Game()->lastCue, 0x970002u);  // the hint reaction, whatever the result
        EXPECT_EQ(Game()->camera->lastShot, ChohanShot::Hint);
        ASSERT_TRUE(RunUntil([&] { return Game()->timer >= 57; }, 100));
        EXPECT_EQ(Game()->lastCue, c.companionCue) << c.win << c.followed;
        int32_t lastTimer = Game()->timer;
        while (Game()->nextState == kStateSettle && lastTimer < 600) {
            Frame();
            lastTimer = Game()->timer;
        }
        // The reaction runs its length before the table goes on: the handler leaves in the frame in which
        // the timer reads it, and the clock then steps once more.
        EXPECT_EQ(lastTimer, c.lasts + 1) << c.win << c.followed;
        EXPECT_EQ(Game()->lastCue, c.win ? c.companionCue : 0x970004u) << c.win << c.followed;
        EXPECT_EQ(Game()->hintShown, 0);  // cleared on leaving the settlement
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test

namespace chohan_test {

TEST_F(ChohanVisit, WinsInARowRaiseTheResultCueAndEachThrowIsRecorded) {
    SetMoney(5000);
    const uint32_t kWantCue[3] = {kChohanWinCues[0][0], kChohanWinCues[0][0], kChohanWinCues[0][1]};  // streaks 1, 2, 3
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_TRUE(RunToBetChoice());
        Choose(Game()->parity);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateSettle));
        EXPECT_EQ(Game()->won, 1);
        EXPECT_EQ(Game()->lastCue, kWantCue[n]) << n;
        ASSERT_TRUE(RunToState(kStateContinue));
        EXPECT_EQ(ChohanThrowRecord(), n + 1);
        ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 200));
        Choose(0);  // "続ける"
        ASSERT_TRUE(RunToState(kStateShake, 10));
    }
    EXPECT_EQ(Game()->reputation.streak, 3);
}

TEST_F(ChohanVisit, TheFifthThrowWonOpensTheOneNumberBet) {
    struct Case { bool win; int32_t wantChoices; int32_t wantFlag; };
    constexpr Case kCases[] = {{true, 3, 1}, {false, 2, 0}};
    for (const Case& c : kCases) {
        save->ResetGameData();
        SetMoney(5000);
        for (int32_t i = 0; i < 4; ++i) CountChohanThrow();
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_TRUE(RunToBetChoice());
        Choose(c.win ? Game()->parity : 1 - Game()->parity);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateUnlock));
        EXPECT_EQ(Game()->choices, c.wantChoices);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagOneNumberBet, 1), c.wantFlag);
        if (c.win) {
            EXPECT_EQ(Game()->lastCue, 0x960006u);
            EXPECT_EQ(Game()->talk.id, kTalkSuspicion);
            EXPECT_EQ(Game()->talk.entry, 0);
            ASSERT_TRUE(RunUntil([&] { return Game()->talk.id == kTalkUnlock; }, 100));
            EXPECT_EQ(Game()->talk.entry, 0);
        }
        ASSERT_TRUE(RunToState(kStateContinue));
        manager.DestroyAll();
        action = nullptr;
        ClearFlags();
    }
}

}  // namespace chohan_test

namespace chohan_test {

TEST_F(ChohanVisit, FromTheFifthDoubleUpThePayoutIsPaidWithoutAsking) {
    CScenarioState::SetNamedFlag(kFlagDoubleUp, 1);
    SetMoney(1000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(Game()->parity);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(100);
    ASSERT_TRUE(RunToState(kStateSettle));
    const int32_t payout = Game()->payout;
    Game()->doubleUpCount = 5;
    ASSERT_TRUE(RunToState(kStateDoubleUpOffer));
    EXPECT_EQ(Game()->talk.id, kTalkShake);
    EXPECT_EQ(Game()->talk.entry, 21);
    ASSERT_TRUE(RunUntil([&] { return Game()->nextState != kStateDoubleUpOffer; }, 100));
    EXPECT_FALSE(Game()->choiceWindow->active);  // nothing is asked
    EXPECT_EQ(Game()->nextState, kStateContinue);
    EXPECT_EQ(Money(), 900 + payout);
}

}  // namespace chohan_test

#include "src/msg/msg_play.h"
#include "src/msg/msg_play_script.h"

namespace chohan_test {

// The hint goes back to the bet once the protagonist's talk has shown the whole of its last page, while the
// talk is still up; an item pressed then cuts that talk short and lets it close.
TEST_F(ChohanVisit, TheHintGoesBackToTheBetOnceItsTalkHasShownItsLastPage) {
    struct Case { bool pageShown; bool lastPage; bool wantBack; };
    constexpr Case kCases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : kCases) {
        CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(service, nullptr);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        SetMoney(1000);
        ASSERT_TRUE(RunToState(kStateBet));
        Game()->hintEvent = 1;
        ASSERT_TRUE(RunToState(kStateHint));
        ASSERT_TRUE(RunUntil([&] { return Game()->timer > 80; }, 200));
        // At 80 the protagonist looks at the companion's seat, a little above it.
        EXPECT_EQ(Game()->protagonist->lookEntry, 6);
        EXPECT_EQ(Game()->protagonist->lookOffset[0], 0.0f);
        EXPECT_EQ(Game()->protagonist->lookOffset[1], 0.5f);
        EXPECT_EQ(Game()->protagonist->lookOffset[2], 0.0f);
        ASSERT_TRUE(RunUntil([&] { return Game()->timer > 160; }, 200));
        ASSERT_EQ(Game()->talk.id, Game()->ProtagonistTalk());
        // The protagonist's talk is up in the talk service, on page 2 or 3 of three.
        SMsgTalk pages{};
        pages.stepCount = 3;
        CMsgPlay play(0x7777);
        play.talk = &pages;
        play.stepIndex = c.lastPage ? 2 : 1;
        play.total = 10.0f;
        play.revealed = c.pageShown ? 10.0f : 4.0f;
        service->talkPlayer = &play;
        RunUntil([&] { return Game()->state == kStateBet; }, 120);
        EXPECT_EQ(Game()->state == kStateBet, c.wantBack) << c.pageShown << c.lastPage;
        if (c.wantBack) {
            EXPECT_EQ(play.releaseFlag, 0);
            ChohanTestPad pad(Game());
            pad.Press(kItemButton);
            Frame();
            pad.Press(0);
            EXPECT_EQ(Game()->itemPhase, 1);
            EXPECT_EQ(play.releaseFlag, 1);  // the cut-short talk closes
        }
        service->talkPlayer = nullptr;
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test

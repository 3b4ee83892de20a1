/*
 * Drives the blackjack command window and the human seat with scripted pad input and checks items,
 * cursor, chips and turn results. The pad fixture puts its own pad array into the library context,
 * so an update of the input manager reads what the test wrote there. The window tests open windows
 * directly; the seat tests add a dealer, a shoe, save data and a player who has already bet 100.
 * There the test also plays the table's part: it deals a split hand's second card and resets the
 * window after a decision. Card ranks are indices, so 7 is an eight and 0 an ace.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "src/minigame/13BlackJack/blackjack_command_window.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/cse/sprite_window.h"
#include "src/mission/mt_random.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/13BlackJack/blackjack_cards_fixture.h"
#include "tests/src/minigame/13BlackJack/blackjack_texts_fixture.h"

namespace {

namespace bj = mng_blackjack;
using namespace zelk_test::bj_rank;

// Pad 0 through the real input slots to one listener: a press is one frame down; a hold keeps the button
// down frame after frame, as the repeat counts it.
class PadScript : public ::testing::Test {
protected:
    // The pad table is in the context and the listener is attached before the first update runs.
    // The pointer from `new` is not kept: the rest of the fixture uses the manager, and deletes
    // it, through g_pInputDeviceManager.
    void SetUp() override {
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        listener = new CSIXAXISListener("blackjack commands test");
        CActInputDeviceManager::AttachListener(0, listener, 7);
        g_pInputDeviceManager->PreUpdate();
    }
    // Undoes SetUp from the listener down: it is detached while the manager still exists, then
    // both are deleted. The context lets go of the pad array last; the array is a member of the
    // fixture and dies with it.
    void TearDown() override {
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
    }
    // The input of one frame: `down` held, `pressed` newly down.
    void Pad(uint32_t down, uint32_t pressed) {
        // The two fields are set apart so that a hold can pass the button in `down` with `pressed`
        // at 0. One PreUpdate is one frame, so the number of Pad calls is the number of frames the
        // repeat sees.
        pads[0].held = down;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
    }
    void Release() { Pad(0, 0); }

    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CSIXAXISListener* listener = nullptr;
};

// ---- the command window

TEST(BlackjackCommandWindow, TurnItemsStackFortyApartAroundTheWindowWhoseHeightFollowsTheirCount) {
    struct Case {
        uint32_t hidden;
        std::vector<const char*> texts;
        float height;
    };
    // The height is 40 per item plus 40: five items give 240, two give 120. Hidden commands leave
    // no gap, so SURRENDER moves up to fourth place when SPLIT is hidden.
    const Case cases[] = {
        {0, {"HIT", "STAND", "DOUBLEDOWN", "SPLIT", "SURRENDER"}, 240.0f},
        {bj::kHideSplit, {"HIT", "STAND", "DOUBLEDOWN", "SURRENDER"}, 200.0f},
        {bj::kHideSplit | bj::kHideSurrender, {"HIT", "STAND", "DOUBLEDOWN"}, 160.0f},
        {bj::kHideSplit | bj::kHideSurrender | bj::kHideDouble, {"HIT", "STAND"}, 120.0f},
    };
    for (const Case& c : cases) {
        bj::CBJCommandWindow w;
        ASSERT_EQ(w.CreateWindows(), 1);
        w.HideCommands(c.hidden);
        w.Open(bj::kCmdWindowTurn);
        EXPECT_EQ(w.itemCount, c.texts.size());
        EXPECT_EQ(w.select->m_height, c.height);
        EXPECT_EQ(w.select->m_x, 350.0f);
        EXPECT_EQ(w.select->m_windowPriority, 0x4000);
        EXPECT_EQ(w.select->m_textPriority, 0x3000);
        // The items are centred on zero: five run from 20 - 100 = -80 to 80, two sit at -20 and
        // 20. These whole numbers are exact in a float, so plain equality works.
        const float top = 20.0f - 20.0f * float(c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_STREQ(w.select->m_items[i].text, c.texts[i]);
            EXPECT_EQ(w.select->m_items[i].y, top + 40.0f * float(i)) << c.texts[i];
        }
        // Reads one slot past the last item, index 5 in the longest case, so m_items has to hold
        // at least six entries.
        EXPECT_FALSE(w.select->m_items[c.texts.size()].used);
    }
}

TEST(BlackjackCommandWindow, TheBetChoiceShowsRebetOnlyWhenAllowedAndTheQuestionHasYesAndNo) {
    bj::CBJCommandWindow w;
    ASSERT_EQ(w.CreateWindows(), 1);
    w.Open(bj::kCmdWindowBet);
    EXPECT_EQ(w.itemCount, 1u);
    EXPECT_EQ(w.select->m_height, 80.0f);
    EXPECT_EQ(w.select->m_items[0].y, 0.0f);
    // The window is opened again after the flag is set, so that its items are laid out from the
    // new state: two items, 2 * 40 + 40 = 120 high.
    w.rebetAllowed = 1;
    w.Open(bj::kCmdWindowBet);
    EXPECT_EQ(w.itemCount, 2u);
    EXPECT_STREQ(w.select->m_items[1].text, "REBET");
    EXPECT_EQ(w.select->m_height, 120.0f);
    w.Open(bj::kCmdWindowInsurance);
    EXPECT_STREQ(w.select->m_items[0].text, "はい");
    EXPECT_STREQ(w.select->m_items[1].text, "いいえ");
    EXPECT_EQ(w.select->m_y, 300.0f);
}

TEST(BlackjackCommandWindow, WithoutSplitTheFourthItemIsSurrender) {
    bj::CBJCommandWindow w;
    ASSERT_EQ(w.CreateWindows(), 1);
    w.HideCommands(bj::kHideSplit);
    w.Open(bj::kCmdWindowTurn);
    const int32_t want[] = {bj::kCmdHit, bj::kCmdStand, bj::kCmdDoubleDown, bj::kCmdSurrender};
    for (uint8_t i = 0; i < 4; ++i) {
        // The cursor is written directly, without the pad, so this checks only how an item maps to
        // a command: item 3 has to skip the hidden split and give surrender.
        w.cursor = i;
        EXPECT_EQ(w.GetCommand(), want[i]) << int(i);
    }
    w.ClearModeState();
    w.Open(bj::kCmdWindowTurn);
    w.cursor = 3;
    EXPECT_EQ(w.GetCommand(), bj::kCmdSplit) << "the hidden commands were cleared";
}

class BlackjackCommandCursor : public PadScript {};

TEST_F(BlackjackCommandCursor, PressingWrapsAtTheEndsWhileHoldingStopsThere) {
    bj::CBJCommandWindow w;
    ASSERT_EQ(w.CreateWindows(), 1);
    w.HideCommands(bj::kHideSplit | bj::kHideSurrender | bj::kHideDouble);  // HIT, STAND
    w.Open(bj::kCmdWindowTurn);
    Pad(kPadMenuDown, kPadMenuDown);
    w.HandleCursor(listener);
    EXPECT_EQ(w.cursor, 1u);
    EXPECT_EQ(w.cursorMoved, 1u);
    // Held on the last item for 40 frames: the repeat starts at 30 and stops at the end.
    for (int i = 0; i < 40; ++i) {
        Pad(kPadMenuDown, 0);
        w.HandleCursor(listener);
        EXPECT_EQ(w.cursor, 1u) << i;
    }
    // A frame with nothing down ends the hold, so the next Pad call is a new press. On the last
    // item that decides the result: a hold stays at 1, a press goes to 0.
    Release();
    Pad(kPadMenuDown, kPadMenuDown);
    w.HandleCursor(listener);
    EXPECT_EQ(w.cursor, 0u) << "a press on the last item wraps to the first";
    Release();
    Pad(kPadMenuUp, kPadMenuUp);
    w.HandleCursor(listener);
    EXPECT_EQ(w.cursor, 1u) << "and up from the first to the last";
    EXPECT_EQ(w.select->m_cursor, 1);
}

TEST_F(BlackjackCommandCursor, AHeldDirectionRepeatsAfterThirtyFramesThenEveryTwo) {
    bj::CBJCommandWindow w;
    ASSERT_EQ(w.CreateWindows(), 1);
    w.Open(bj::kCmdWindowTurn);  // five items
    Pad(kPadMenuDown, kPadMenuDown);
    w.HandleCursor(listener);
    ASSERT_EQ(w.cursor, 1u);
    std::vector<int32_t> movedAt;
    // The press was frame 1, so i counts the frames the button has been down. Three moves are left
    // from item 1 to item 4; two frames apart from about frame 30 (30, 32, 34) they fit within the
    // 40 frames.
    for (int i = 2; i <= 40; ++i) {
        Pad(kPadMenuDown, 0);
        const uint8_t before = w.cursor;
        w.HandleCursor(listener);
        if (w.cursor != before) movedAt.push_back(i);
    }
    ASSERT_GE(movedAt.size(), 3u);
    EXPECT_EQ(w.cursor, 4u) << "stopped on the last item";
    EXPECT_EQ(movedAt[1] - movedAt[0], 2);
    EXPECT_GE(movedAt[0], 30);
}

TEST_F(BlackjackCommandCursor, WithOneItemTheCursorCannotMove) {
    bj::CBJCommandWindow w;
    ASSERT_EQ(w.CreateWindows(), 1);
    w.Open(bj::kCmdWindowBet);
    for (uint32_t b : {kPadMenuDown, kPadMenuUp}) {
        Pad(b, b);
        w.HandleCursor(listener);
        EXPECT_EQ(w.cursor, 0u);
        EXPECT_EQ(w.cursorMoved, 0u);
        Release();
    }
}

// ---- the human player's turn

class HumanSeat : public PadScript {
protected:
    // The base runs first because the player is given its listener. The generator is seeded before
    // the shoe is filled, which makes the order of the cards the same on every run.
    void SetUp() override {
        PadScript::SetUp();
        savedRandom = g_pMtRandom;
        random.Seed(7);
        g_pMtRandom = &random;
        savedMode = bj::BJMode;
        bj::BJMode = bj::BJ_MODE_NORMAL;
        g_pSaveData = &save;
        save.SetCounterFor(1, 5000, 4);
        ring.Build();
        dealer.CreateHand();
        dealer.SetLayout(ring.Layout(bj::kDealerLayout));
        ASSERT_EQ(shoe.Allocate(1), 1);
        shoe.Fill(0);
        dealer.SetShoe(&shoe);
        ASSERT_EQ(human.Setup(), 1);
        human.SetListener(listener);
        human.SetSeatLayout(ring.Layout(bj::kBJHumanSeat));
        human.ResetRound();
        ASSERT_EQ(human.PlaceBet(100), 1);
        // Sets the saved chips to 5000 less the bet of 100. A split or a double that costs another
        // 100 then has to read 4800.
        save.SetCounterFor(1, 4900, 4);
    }
    // The player is torn down first, while the save data and the listener it was given still
    // exist; the base teardown deletes the listener.
    void TearDown() override {
        human.Teardown();
        g_pSaveData = nullptr;
        bj::BJMode = savedMode;
        g_pMtRandom = savedRandom;
        PadScript::TearDown();
    }
    // These cards come from the fixture's pool, so the shoe does not advance. The dealer's card is
    // added to whatever the hand holds, so a test that deals twice has to clear the dealer's hand
    // in between. The default up card, rank 5, is a six.
    void Deal(std::initializer_list<int32_t> mine, int32_t up = 5) {
        cards.Fill(*dealer.hand, {up});
        for (int32_t r : mine) human.ReceiveCard(cards.Rank(r));
        human.UpdateTotal();
    }
    // StackRank works on the card at shoe.next, so `next` is walked over the coming positions and
    // then put back. Stack({9, 9}) makes the next two draws tens without drawing anything.
    void Stack(std::initializer_list<int32_t> ranks) {
        const uint32_t base = shoe.next;
        uint32_t k = base;
        for (int32_t r : ranks) {
            shoe.next = k++;
            ASSERT_EQ(shoe.StackRank(r), 1);
        }
        shoe.next = base;
    }
    // One frame of the turn with the buttons; the table's reset of the window after a decision.
    int32_t Turn(uint32_t buttons = 0) {
        Pad(buttons, buttons);
        const int32_t done = human.PlayTurn(&dealer);
        // Checked after PlayTurn, so the frame that finishes hand 1 also gives hand 0 its second
        // card, and the caller sees both cards as soon as Turn returns.
        if (human.TestRequest(bj::kReqSecondHandBegins) != 0) {
            human.ClearRequest(bj::kReqSecondHandBegins);
            human.ReceiveCard(dealer.Draw());
        }
        if (human.window.closing != 0) human.window.Reset();
        Release();
        return done;
    }
    // Moves the cursor to the command's item and confirms it; the turn's answer.
    int32_t Choose(int32_t command) {
        // The answer of this frame is dropped, so Choose is for a turn that is still waiting for a
        // command. The frame has to come first because it fills in window.hidden, which the count
        // below reads.
        Turn();  // the window shows this frame's commands
        int32_t item = 0;
        // Counts the visible commands in front of the wanted one, with bit c of `hidden` standing
        // for command c. With split hidden, surrender is item 3: hit, stand and double-down come
        // before it.
        for (int32_t c = 0; c < command; ++c) item += (human.window.hidden & (1u << c)) == 0 ? 1 : 0;
        // A press on the last item wraps, so pressing down reaches the item from any start. The
        // limit of 8 ends the loop if the cursor never arrives.
        for (int32_t i = 0; i < 8 && human.window.cursor != item; ++i) Turn(kPadMenuDown);
        return Turn(1u << ConfirmButtonIndex);
    }

    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    int32_t savedMode = 0;
    CSaveData save;
    bj::CSeatRing ring;
    bj::CDealer dealer;
    bj::CBJShoe shoe;
    bj::CPlayer human{0};
    zelk_test::BJCards cards;
};

TEST_F(HumanSeat, ATwoCard21EndsTheTurnOnItsFirstFrameWithoutTheCommands) {
    Deal({A, K});
    EXPECT_EQ(Turn(), 1);
    EXPECT_NE(human.TestOption(bj::kOptBlackjack), 0u);
    EXPECT_EQ(human.window.mode, bj::kCmdWindowClosed);
}

TEST_F(HumanSeat, TheOfferedCommandsFollowTheHandAndTheMode) {
    struct Case {
        const char* what;
        int32_t mode;
        std::initializer_list<int32_t> mine;
        bool hitFirst;
        uint32_t set;
        uint32_t items;
    };
    // The duel deals the same pair as the first case but offers only two commands, so the mode
    // outweighs the hand. The hit case goes from five to seven (2 + 3 + 2), well short of a bust,
    // so the turn is still open.
    const Case cases[] = {
        {"a pair", bj::BJ_MODE_NORMAL, {7, 7}, false, 1, 5},
        {"no pair", bj::BJ_MODE_NORMAL, {7, 2}, false, 2, 4},
        {"after a hit", bj::BJ_MODE_NORMAL, {1, 2}, true, 4, 2},
        {"the duel", bj::BJ_MODE_DUEL, {7, 7}, false, 4, 2},
    };
    for (const Case& c : cases) {
        human.ResetRound();
        human.PlaceBet(100);
        dealer.hand->Clear();
        bj::BJMode = c.mode;
        Deal(c.mine);
        Stack({1});
        if (c.hitFirst) {
            ASSERT_EQ(Choose(bj::kCmdHit), 0) << c.what;
        }
        Turn();
        EXPECT_EQ(human.commandSet, c.set) << c.what;
        EXPECT_EQ(human.window.itemCount, c.items) << c.what;
    }
}

TEST_F(HumanSeat, SplitEightsPlayHandOneFirstWithItsCardThenHandZeroTakesItsCardFromTheTable) {
    Deal({7, 7});
    Stack({9, 9});
    // Each eight gets a ten, so both hands hold 18. The answer is 0 because two hands are still to
    // be played; only the stand on hand 0 gives 1.
    EXPECT_EQ(Choose(bj::kCmdSplit), 0);
    ASSERT_NE(human.TestRequest(bj::kReqSplit), 0u);
    EXPECT_EQ(human.currentHand, 1);
    EXPECT_EQ(human.hands[1].count, 2u) << "hand 1's second card at once";
    EXPECT_EQ(save.GetCounter(1), 4800);
    Turn();
    EXPECT_EQ(human.commandSet, 3u) << "after a split: HIT, STAND, DOUBLEDOWN";
    EXPECT_EQ(Choose(bj::kCmdStand), 0);
    EXPECT_EQ(human.currentHand, 0);
    EXPECT_EQ(human.hands[0].count, 2u) << "the table dealt hand 0 its second card";
    EXPECT_EQ(Choose(bj::kCmdStand), 1);
    EXPECT_EQ(human.voices, (std::vector<int32_t>{bj::kBJVoiceSplit, bj::kBJVoiceStand, bj::kBJVoiceStand}));
}

TEST_F(HumanSeat, DoublingDownOnFiveDealsExactlyOneCardAndStands) {
    Deal({1, 2});
    Stack({1});
    // The confirming frame does everything: it takes another 100 chips, draws the stacked two (2 +
    // 3 + 2 = 7) and ends the turn, with no further stand needed.
    EXPECT_EQ(Choose(bj::kCmdDoubleDown), 1);
    EXPECT_EQ(human.hands[0].count, 3u);
    EXPECT_EQ(human.hands[0].total, 7u);
    EXPECT_EQ(save.GetCounter(1), 4800);
}

TEST_F(HumanSeat, ADoubleTheChipsDoNotCoverIsRefusedAndTheTurnGoesOn) {
    // The first 100 is already staked, so only the extra stake of the double is short. The refusal
    // must leave the hand undoubled and the turn open, which the stand at the end confirms.
    human.SetChipsHeld(0);
    Deal({1, 2});
    EXPECT_EQ(Choose(bj::kCmdDoubleDown), 0);
    EXPECT_EQ(human.refused, 1u);
    EXPECT_TRUE(human.CommandTalkWanted());
    EXPECT_EQ(human.window.cursor, 0u) << "back on the first item";
    EXPECT_EQ(human.hands[0].TestState(bj::kHandDoubled), 0u);
    EXPECT_EQ(Choose(bj::kCmdStand), 1);
}

TEST_F(HumanSeat, TheChallengeBetNeedsNoWindowAndIsZeroAtOtherRates) {
    bj::BJMode = bj::BJ_MODE_CHALLENGE;
    const int32_t savedRate = bj::BJRateLevel;
    const struct { int32_t rate; uint32_t bet; int32_t counter; } rows[] = {{1, 500, 4500}, {2, 2000, 3000}, {0, 0, 5000}};
    for (const auto& r : rows) {
        bj::BJRateLevel = r.rate;
        human.ResetRound();
        human.SetChipsHeld(5000);
        save.SetCounterFor(1, 5000, 4);
        EXPECT_EQ(human.Bet(), 1) << r.rate;
        EXPECT_EQ(human.chips.bet, r.bet) << r.rate;
        EXPECT_EQ(save.GetCounter(1), r.counter) << r.rate;
    }
    // The fixture restores the mode but not the rate, so the test does it. The loop uses only
    // EXPECT checks, so this line is reached even when a row fails.
    bj::BJRateLevel = savedRate;
}

TEST_F(HumanSeat, AYesThatCannotBePaidLeavesTheQuestionOpen) {
    Deal({9, 7}, A);
    human.SetChipsHeld(10);  // half the bet is 50
    Pad(1u << ConfirmButtonIndex, 1u << ConfirmButtonIndex);
    EXPECT_EQ(human.AnswerInsurance(), 0);
    EXPECT_EQ(human.TestOption(bj::kOptInsured), 0u);
    EXPECT_NE(human.commandPhase & bj::kPhaseInsurance, 0u);
    EXPECT_EQ(save.GetCounter(1), 4900);
    human.window.Reset();
    Release();
    // Down to "no", then confirm: answered.
    Pad(kPadMenuDown, kPadMenuDown);
    EXPECT_EQ(human.AnswerInsurance(), 0);
    Release();
    Pad(1u << ConfirmButtonIndex, 1u << ConfirmButtonIndex);
    // "No" needs no chips, so it closes the question where the unpaid "yes" did not. The phase is
    // compared as a whole value, not by one bit.
    EXPECT_EQ(human.AnswerInsurance(), 1);
    EXPECT_EQ(human.commandPhase, bj::kPhaseChoosing);
}

// The seat's windows show the bound table's texts, and the built-in texts while no table is bound.
TEST_F(HumanSeat, TheBetTurnAndInsuranceTextsComeFromTheBoundTablesElseTheBuiltIns) {
    struct Case {
        bool bound;
        std::vector<const char*> bet, turn;
        const char* question;
    };
    const Case cases[] = {
        {false, {"BET", "REBET"}, {"HIT", "STAND", "DOUBLEDOWN", "SPLIT", "SURRENDER"}, "インシュアランスしますか？"},
        {true, {"Bet!", "Again!"}, {"Hit!", "Stand!", "Double!", "Split!", "Give up!"}, "Insure?"},
    };
    for (const Case& c : cases) {
        // Empty in the first pass. In the second the bound texts live until the end of the pass,
        // so the bet, turn and insurance windows are all opened while they exist.
        std::optional<zelk_test::BoundBlackjackTexts> texts;
        if (c.bound) texts.emplace();
        human.ResetRound();
        ASSERT_EQ(human.PlaceBet(100), 1);
        dealer.hand->Clear();
        human.BeginCommandInput();
        // No button is pressed, so Bet answers 0 and leaves its window open to be read.
        EXPECT_EQ(human.Bet(), 0);
        ASSERT_EQ(human.window.mode, bj::kCmdWindowBet);
        ASSERT_EQ(human.window.itemCount, 2u) << "the last bet can be staked again";
        for (size_t i = 0; i < c.bet.size(); ++i) EXPECT_STREQ(human.window.select->m_items[i].text, c.bet[i]) << c.bound;

        Deal({7, 7});  // a pair: every command is offered
        Turn();
        ASSERT_EQ(human.window.mode, bj::kCmdWindowTurn);
        ASSERT_EQ(human.window.itemCount, c.turn.size());
        for (size_t i = 0; i < c.turn.size(); ++i) EXPECT_STREQ(human.window.select->m_items[i].text, c.turn[i]) << c.bound;

        EXPECT_EQ(human.AnswerInsurance(), 0);
        EXPECT_STREQ(human.window.question, c.question);
        EXPECT_STREQ(human.window.select->m_items[0].text, c.bound ? "Yes" : "はい");
        EXPECT_STREQ(human.window.select->m_items[1].text, c.bound ? "No" : "いいえ");
        human.window.Reset();
    }
}

}  // namespace

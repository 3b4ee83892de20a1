// The seats at the oichokabu table played through the visit: the human's cursor and draws, the CPU levels, the
// dealers' showdowns, the menus, help lines, banners, markers and the seats' cues.
#include "tests/src/minigame/25Oichokabu/oichokabu_flow_fixture.h"

namespace {

constexpr uint32_t kLeft = kPadMenuLeft;
constexpr uint32_t kRight = kPadMenuRight;

// Positions are checked against the list of free boxes and not against raw box numbers, because
// the cursor skips the box seat 3 holds. If seat 3 took box 1, the free list is 0, 2, 3: one press
// of right from 0 lands on 2, and a wrap to the left from 0 lands on 3.
TEST_F(OichokabuFlow, AHeldDirectionStopsAtTheLastFreeBoxAndOnlyAFreshPressWrapsRound) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    // The dealer is overwritten after step 1 has been reached and before the betting steps run, so
    // the turn order follows it. The seat after the dealer chooses at step 4 and the next one at
    // step 5: with dealer 2 that is seat 3, then seat 0.
    action->dealerSeat = 2;  // seat 3 chooses first, then the human
    ASSERT_TRUE(RunToStep(5));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    const int32_t taken = action->Seat(3)->box;
    // A box of -1 means the seat has not chosen yet. With -1 here all four boxes would count as
    // free and the expectations below would describe the wrong table.
    ASSERT_GE(taken, 0);
    std::vector<int32_t> free;
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        if (b != taken) free.push_back(b);
    Frame();
    EXPECT_NE(int32_t(human->cursor), taken) << "the cursor starts on a free box";
    // To the second free box from the left with a fresh press of right from the leftmost.
    while (int32_t(human->cursor) != free.front()) Tap(kLeft);
    Tap(kRight);
    ASSERT_EQ(int32_t(human->cursor), free[1]);
    // Left held for 60 frames: one step to the leftmost free box, and there it stays.
    FrameHeld(kLeft, kLeft);
    // FrameHeld takes the buttons held down and then the buttons newly pressed. The frame before
    // passed left in both; these pass it as held alone, so movement in this loop can come from the
    // held repeat and not from a new press.
    for (int i = 0; i < 60; ++i) FrameHeld(kLeft, 0);
    EXPECT_EQ(int32_t(human->cursor), free.front()) << "a held left does not wrap";
    // A frame with no buttons releases left. Without it the following tap would continue the hold,
    // and the wrap that needs a fresh press would not be tested.
    Frame();
    Tap(kLeft);
    EXPECT_EQ(int32_t(human->cursor), free.back()) << "released and pressed again, it wraps to the rightmost free box";
    // The mirror: right held from the box before the rightmost stops there, a fresh press wraps to the leftmost.
    Tap(kLeft);
    ASSERT_EQ(int32_t(human->cursor), free[free.size() - 2]);
    FrameHeld(kRight, kRight);
    for (int i = 0; i < 60; ++i) FrameHeld(kRight, 0);
    EXPECT_EQ(int32_t(human->cursor), free.back());
    Frame();
    Tap(kRight);
    EXPECT_EQ(int32_t(human->cursor), free.front());
    EXPECT_NE(int32_t(human->cursor), taken);
    Frame(Decide());
    EXPECT_EQ(human->box, free.front()) << "decide takes the box under the cursor";
    // The seat keeps its box number and the table keeps an owner for the box. A choice has to
    // write both, since the drawing and the settlement go through the table's owner.
    EXPECT_EQ(action->table.Owner(free.front()), human);
}

// A fresh press wraps round to the free box nearest the far end, also when the far end itself is taken.
TEST_F(OichokabuFlow, AWrapPassesOverATakenBoxAtTheFarEnd) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 2;  // seat 3 chooses first, then the human
    ASSERT_TRUE(RunToStep(5));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    COichokabuPlayerBase* other = action->Seat(3);
    struct Case {
        int32_t taken;   // the far-end box another seat holds
        uint32_t from;   // the leftmost or rightmost free box the cursor starts on
        uint32_t press;
        int32_t lands;
    };
    // With box 3 taken the free boxes are 0, 1 and 2: left from 0 wraps to the far right, finds 3
    // held and lands on 2. With box 0 taken, right from 3 wraps to the far left, finds 0 held and
    // lands on 1.
    const Case cases[] = {{3, 0, kLeft, 2}, {0, 3, kRight, 1}};
    for (const Case& c : cases) {
        // Seat 3's real choice and the owner set by the previous case are wiped first, so one
        // taken box is all the cursor has to step over.
        action->table.ClearOwners();
        action->table.SetOwner(c.taken, other);
        // The cursor is written directly, without input. The plain frame after it lets the seat
        // update once with the new owners and with no button down, so the tap that follows is a
        // fresh press.
        human->cursor = c.from;
        Frame();
        Tap(c.press);
        EXPECT_EQ(int32_t(human->cursor), c.lands) << c.taken;
    }
}

// Base for the tests that start where the human's own box is about to be played. ReachHumansDraw
// has to run first: until then `human` is null and box 0 has no stake on it.
class OichokabuHumanDraw : public OichokabuFlow {
protected:
    // The human stakes first (seat 3 deals) on box 0; returns at the entry of that box's draw.
    void ReachHumansDraw() {
        MountPack();
        Start();
        ASSERT_TRUE(RunToStep(1));
        // Seeding after the opening steps keeps whatever they took from the generator from
        // shifting the later rolls, so the CPU seats act the same on each run.
        random.Seed(4);
        action->dealerSeat = 3;
        ASSERT_TRUE(RunToStep(4));
        Frame(Decide());
        // The cursor was not moved, so the decision takes the box it starts on. The tests of this
        // class read box 0 directly and depend on that.
        ASSERT_EQ(action->Seat(0)->box, 0);
        ConfirmStake(50);
        // Steps 8 to 11 play boxes 0 to 3 in order, so the box the human has just staked on is the
        // one step 8 plays.
        ASSERT_TRUE(RunToStep(8));
        ASSERT_EQ(action->currentPlayer, action->Seat(0));
        human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
        ASSERT_NE(human, nullptr);
    }
    // The helper hands its result over through this field, because gtest's ASSERT macros can only
    // be used in a function that returns void. The seat belongs to the action, so the pointer is
    // good for as long as the action lives.
    COichokabuPlayerHodan* human = nullptr;
};

TEST_F(OichokabuHumanDraw, TheHumansSecondAndThirdCardsComeFaceDownAndTheThirdTurnsUpOnceItLands) {
    ReachHumansDraw();
    // The next card is chosen to differ from this one: after a 5 comes a 6, after anything else a
    // 5. That rules out a pair, and as neither a 5 nor a 6 is part of a one-four or a one-nine,
    // the hand stays ordinary and the draw window has to ask.
    const int32_t first = OichokabuCardValue(action->table.BoxCard(0, 0));
    // A second card that makes no special hand with the first.
    ASSERT_TRUE(StackNextCard(first == 5 ? 6 : 5));
    // The wait ends as soon as the window shows. The limit of 200 frames makes a window that fails
    // to open end in a failed assertion and not in an endless loop.
    for (int i = 0; i < 200 && human->drawWindowShown == 0; ++i) Frame();
    ASSERT_EQ(human->drawWindowShown, 1) << "two ordinary cards: the draw window asks";
    mngHanafuda::CCard* second = action->table.BoxCard(0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->faceDown, 1) << "the second card lies face-down";
    Tap(kPadMenuDown);
    EXPECT_EQ(human->drawCursor, 1u) << "down picks another card";
    Frame(Decide());
    mngHanafuda::CCard* third = nullptr;
    // The slot stays null until the card is dealt, so it is read again after each frame. Stopping
    // on the first frame it is filled catches the card while it still lies face-down.
    for (int i = 0; i < 200 && third == nullptr; ++i) {
        Frame();
        third = action->table.BoxCard(0, 2);
    }
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->faceDown, 1) << "the third card is dealt face-down";
    EXPECT_EQ(human->thirdFaceDown, 1);
    EXPECT_EQ(human->lookCard, third);
    for (int i = 0; i < 400 && action->transition.Contains(&CActionMini25Oichokabu::BoxDraw); ++i) Frame();
    EXPECT_EQ(human->handFinished, 1);
    EXPECT_EQ(human->lookCard, nullptr);
    // The turn-over is still running when the box's step has ended, so the card's face is read
    // after all cards have come to rest. Read right after the step, it could still be face-down.
    for (int i = 0; i < 200 && !action->cards.AreAllIdle(); ++i) Frame();
    EXPECT_EQ(third->faceDown, 0) << "it was turned face-up after it landed";
    // The total is the plain sum and is not reduced to its last digit: 3, 5 and 9 give 17 here,
    // although the hand counts as 7. Code that ranks a hand has to take the total modulo 10
    // itself.
    EXPECT_EQ(human->total, uint32_t(first + OichokabuCardValue(second) + OichokabuCardValue(third)));
    EXPECT_EQ(action->table.GetBoxTotal(0), int32_t(human->total)) << "the box total shows all three cards";
}

// A one-four is complete with two cards, so the seat finishes its hand without asking. The test
// checks the window on each frame of the draw, as a window that opened for a moment and closed
// again would be missed by a check at the end.
TEST_F(OichokabuHumanDraw, AOneFourAfterTwoCardsSkipsTheDrawWindow) {
    ReachHumansDraw();
    const int32_t first = OichokabuCardValue(action->table.BoxCard(0, 0));
    // ShowBoxes sets the first card of all four boxes at once. Boxes 1 to 3 are therefore given
    // the values they already show, and box 0 alone changes to a 1.
    if (first != 1 && first != 4) {
        // The box's first card made a 1 for the hand's sake: swap in a 1 from the deck.
        ShowBoxes({1, OichokabuCardValue(action->table.BoxCard(1, 0)), OichokabuCardValue(action->table.BoxCard(2, 0)),
                   OichokabuCardValue(action->table.BoxCard(3, 0))});
    }
    // The value is read again because box 0 may just have been given another card. The stacked
    // card is then the missing half: a 4 after a 1, a 1 after a 4.
    const int32_t a = OichokabuCardValue(action->table.BoxCard(0, 0));
    ASSERT_TRUE(StackNextCard(a == 1 ? 4 : 1));
    for (int i = 0; i < 400 && action->transition.Contains(&CActionMini25Oichokabu::BoxDraw); ++i) {
        Frame();
        ASSERT_EQ(human->drawWindowShown, 0) << "the window never asks";
    }
    EXPECT_EQ(human->handFinished, 1);
    EXPECT_EQ(human->handKind, uint32_t(kOichokabuPlayerOneFour));
    EXPECT_EQ(action->table.BoxCard(0, 2), nullptr) << "no third card";
}

// Three CPU seats take three of the four boxes, and the box left over is played by the dealer
// under a fixed rule without asking anyone. The human is the dealer here, so a third card on a low
// total also shows that no decision was waited for.
TEST_F(OichokabuFlow, TheFreeBoxDrawsAThirdCardOnlyOnATwoCardTotalOf0To4) {
    MountPack();
    struct Case {
        int32_t twoCardTotal;  // modulo 10
        bool draws;
    };
    // These are the two ends of the range that draws, 0 and 4, and the two ends of the range that
    // stands, 5 and 9. A limit that is off by one fails on 4 or on 5.
    constexpr Case kCases[] = {{0, true}, {4, true}, {5, false}, {9, false}};
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(9);
        action->dealerSeat = 0;  // the three CPU seats leave one box to the human dealer
        int32_t freeBox = -1;
        // Which box stays free depends on the CPU choices, so it is looked for. The run stops at
        // the entry of each box's step, and the box whose step holds FreeBoxPlay is the free one;
        // stopping there leaves its second card still to be stacked.
        for (int32_t step = 8; step < 12 && freeBox < 0; ++step) {
            ASSERT_TRUE(RunToStep(step)) << c.twoCardTotal;
            if (action->transition.Contains(&CActionMini25Oichokabu::FreeBoxPlay)) freeBox = step - 8;
        }
        ASSERT_GE(freeBox, 0);
        const int32_t first = OichokabuCardValue(action->table.BoxCard(freeBox, 0));
        // Solves for the second card: for a total of 4 after a 7, (4 - 7 + 20) % 10 is 7, and 7 +
        // 7 = 14 ends in 4. Adding 20 keeps the left side positive, since 0 - 10 would otherwise
        // be a negative operand for the remainder.
        int32_t second = (c.twoCardTotal - first + 20) % 10;
        // Cards run from 1 to 10, so there is no 0 to stack; a 10 adds nothing to the last digit
        // and takes its place. After a first 10 and a wanted total of 0, the second card is a 10
        // as well: 20 ends in 0.
        if (second == 0) second = 10;
        ASSERT_TRUE(StackNextCard(second)) << c.twoCardTotal;
        for (int i = 0; i < 300 && action->transition.Contains(&CActionMini25Oichokabu::FreeBoxPlay); ++i) Frame();
        EXPECT_EQ(OichokabuCardValue(action->table.BoxCard(freeBox, 1)), second);
        EXPECT_EQ(action->table.BoxCard(freeBox, 2) != nullptr, c.draws) << "two-card total " << c.twoCardTotal;
        EXPECT_EQ(action->table.Owner(freeBox), action->Dealer()) << "the dealer plays the free box";
        // The manager destroys the action, so the pointer is cleared with it and the next case
        // begins with a new table from Start.
        manager.DestroyAll();
        action = nullptr;
    }
}

// Seat 1 chooses first on four free boxes whose cards the test lays out, so its choice depends on
// its level, the cards showing and the seed. Each layout is played with twelve seeds, and the box
// and the stake must fall in the case's allowed set each time.
TEST_F(OichokabuFlow, ACpuSeatsBoxAndStakeFollowItsLevelAndTheCardsShowing) {
    MountPack();
    struct Case {
        const char* name;
        int32_t flag;  // 0 level 1, 591 level 2, 592 level 3
        int32_t shown[4];
        std::set<int32_t> boxes;  // where the seat may sit
        int32_t stakeLow, stakeHigh;  // inclusive; 500 is also allowed when `orFiveHundred`
        bool orFiveHundred;
    };
    const Case kCases[] = {
        {"level 1, only 1s and 4s: any box, 100-199", 0, {1, 4, 4, 1}, {0, 1, 2, 3}, 100, 199, false},
        {"level 1 avoids 1s and 4s, 80-129 (or a 10 on a one-in-ten roll, 0-99)", 0, {1, 6, 4, 7}, {1, 3}, 80, 129, false},
        {"level 2, only 10s: any box, 0-249", 591, {10, 10, 10, 10}, {0, 1, 2, 3}, 0, 249, false},
        {"level 2 takes a 4: 300-450 or 500", 591, {2, 4, 3, 4}, {1, 3}, 300, 450, true},
        {"level 3 avoids 10s: 600-799", 592, {10, 2, 10, 3}, {1, 3}, 600, 799, false},
        {"level 3, only 10s: any box, 0-399", 592, {10, 10, 10, 10}, {0, 1, 2, 3}, 0, 399, false},
    };
    for (const Case& c : kCases) {
        // Both flags are written in each case, also to 0, because they are global state: a 592
        // left over from an earlier case would make the next seat play at the wrong level.
        CScenarioState::SetNamedFlag(591, c.flag == 591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        std::set<int32_t> seenBoxes;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Start();
            ASSERT_TRUE(RunToStep(1));
            action->dealerSeat = 0;  // seat 1 chooses first, on four free boxes
            ASSERT_TRUE(RunToStep(4));
            ShowBoxes(c.shown);
            // Seeded after the cards are laid out and right before the seat begins to think, so
            // its rolls depend on the seed and not on what the deal used up.
            random.Seed(seed);
            COichokabuPlayerBase* cpu = action->currentPlayer;
            ASSERT_EQ(cpu, action->Seat(1));
            int frames = 0;
            // The loop ends when the seat reports that it is done. Counting the frames gives the
            // time its choice was shown, which would be too short if the seat finished on the
            // frame it made the choice.
            for (; frames < 200 && cpu->done == 0; ++frames) Frame();
            EXPECT_GE(frames, 60) << c.name << ": the seat shows its choice for 60 frames";
            ASSERT_GE(cpu->box, 0) << c.name;
            const int32_t shownThere = c.shown[cpu->box];
            const bool tenRoll = c.flag == 0 && shownThere == 10;
            if (!tenRoll) {
                EXPECT_TRUE(c.boxes.count(cpu->box) == 1) << c.name << " seed " << seed << ": box " << cpu->box;
                // The range is inclusive at both ends. A stake of 500 lies outside 300 to 450 and
                // is accepted separately, so 451 to 499 still fail.
                const bool inRange = cpu->stake >= c.stakeLow && cpu->stake <= c.stakeHigh;
                EXPECT_TRUE(inRange || (c.orFiveHundred && cpu->stake == 500))
                    << c.name << " seed " << seed << ": stake " << cpu->stake;
            }
            seenBoxes.insert(cpu->box);
            manager.DestroyAll();
            action = nullptr;
        }
        // A seat that may sit anywhere must have used at least two different boxes over the twelve
        // seeds. Without this a seat that took box 0 each time would pass all the checks above.
        if (c.boxes.size() == 4) { EXPECT_GT(seenBoxes.size(), 1u) << c.name << ": the box is random"; }
    }
}

// WantsThirdCard is asked sixty times in one turn with the same hand. At levels 1 and 2 the first
// refusal is remembered until StartTurn, so repeated asking cannot change the answer; at level 3
// each call rolls anew.
TEST_F(OichokabuFlow, ALevelOneOrTwoSeatThatRefusedOnceStandsWhileLevelThreeRollsAgain) {
    MountPack();
    struct Case {
        int32_t flag;
        bool latches;
    };
    for (const Case& c : {Case{0, true}, Case{591, true}, Case{592, false}}) {
        CScenarioState::SetNamedFlag(591, c.flag == 591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        Start();
        ASSERT_TRUE(RunToStep(3));
        COichokabuPlayerBase* cpu = action->Seat(1);
        // StartTurn clears what the seat remembers of an earlier refusal. The hand values are
        // written after it, and they stand in for dealt cards, so the decision can be asked for
        // without playing the box.
        cpu->StartTurn(0);
        // A total of 6 with unequal cards: a roll of 50 (level 1) or 25 (levels 2 and 3).
        cpu->firstValue = 2;
        cpu->secondValue = 4;
        cpu->total = 6;
        random.Seed(3);
        int refusedAt = -1;
        int drawsAfter = 0;
        for (int i = 0; i < 60; ++i) {
            // Draws are counted from the first refusal on. The answers yes, no, yes give a first
            // refusal at 1 and one later draw: that breaks the rule for levels 1 and 2 and is what
            // level 3 has to show at least once.
            const bool wants = cpu->WantsThirdCard();
            if (!wants && refusedAt < 0) refusedAt = i;
            else if (wants && refusedAt >= 0) ++drawsAfter;
        }
        // If all sixty rolls said yes, there would be no refusal to remember and the check for
        // zero later draws would pass without having tested anything.
        ASSERT_GE(refusedAt, 0) << c.flag;
        if (c.latches) {
            EXPECT_EQ(drawsAfter, 0) << c.flag << ": the seat stands for the rest of the turn";
        }
        else EXPECT_GT(drawsAfter, 0) << "level 3 has no latch";
        cpu->StartTurn(0);
        cpu->total = 2;
        EXPECT_TRUE(cpu->WantsThirdCard()) << c.flag << ": a new turn clears the latch; 2 always draws";
        manager.DestroyAll();
        action = nullptr;
    }
}

// A pair of 4s totals 8 and a pair of 9s totals 18, so both count as 8, and no other pair does.
// The values, the total and the seed are set directly, so the decision is tested without a deal.
TEST_F(OichokabuFlow, ALevelThreeSeatStandsOnAPairOfFoursOrNinesAndDrawsOnAnyOtherPair) {
    MountPack();
    CScenarioState::SetNamedFlag(592, 1);
    Start();
    ASSERT_TRUE(RunToStep(3));
    COichokabuPlayerBase* cpu = action->Seat(2);
    for (int32_t pair = 1; pair <= 10; ++pair) {
        cpu->StartTurn(0);
        cpu->firstValue = cpu->secondValue = pair;
        cpu->total = uint32_t(2 * pair);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            // Five seeds for each pair show that the answer does not hang on a roll: with the same
            // pair, a different generator state must not change it.
            random.Seed(seed);
            EXPECT_EQ(cpu->WantsThirdCard(), pair != 4 && pair != 9) << "pair of " << pair;
        }
    }
}

// The human deals, so three CPU seats are settled one after another. The test notes the frame of
// each settlement and of each voice and compares them pair by pair, the first voice with the first
// settlement and so on.
TEST_F(OichokabuFlow, ADealingHumanHearsOneVoicePerSettledBoxSixtyFramesAfterItsSettlement) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(14));
    std::vector<int> settledAt, voicedAt;
    int32_t settledBefore = 0;
    // Voices are counted from the counter's present value, so anything it already held does not
    // appear as a voice of the first frame.
    int32_t voicesBefore = action->resultVoicesPlayed;
    for (int frame = 0; frame < 1500 && action->resultVoicesPlayed < kOichokabuResultVoices; ++frame) {
        Frame(HumanDecides());
        int32_t settled = 0;
        for (int32_t n = 1; n < 4; ++n) settled += action->Seat(n)->settled;
        // One entry is added for each step of the count, not one per frame. Two seats settled on
        // the same frame would give two entries, which keeps settlement i lined up with voice i.
        for (; settledBefore < settled; ++settledBefore) settledAt.push_back(frame);
        for (; voicesBefore < action->resultVoicesPlayed; ++voicesBefore) voicedAt.push_back(frame);
    }
    ASSERT_EQ(settledAt.size(), 3u);
    ASSERT_EQ(voicedAt.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(voicedAt[i] - settledAt[i], 60) << "box " << i;
    EXPECT_EQ(action->settleDelay, kOichokabuSettleDelayFrames - 1)
        << "the third voice starts the settle delay, which counts its own frame";
}

}  // namespace

namespace {

// The title menu has two entries, so its first and last are neighbours: a hold that wrapped would
// flip back and forth between them. The test then opens the rules from the second entry, cancels,
// and starts the game from the first.
TEST_F(OichokabuFlow, TheTitleMenuStopsAHeldCursorAtTheEndWrapsOnAFreshPressAndShowsTheRulesUntilCancel) {
    MountPack();
    MountRulePictures();
    Start();
    for (int i = 0; i < 2000 && action->menu.state != COichokabuMenu::kOpen; ++i) Frame();
    ASSERT_EQ(action->menu.state, COichokabuMenu::kOpen);
    ASSERT_EQ(action->menu.cursor, 0);
    // Down held for 60 frames: one step to the last entry, and there it stays.
    FrameHeld(kPadMenuDown, kPadMenuDown);
    for (int i = 0; i < 60; ++i) FrameHeld(kPadMenuDown, 0);
    EXPECT_EQ(action->menu.cursor, 1) << "a held down stops at the last entry";
    Frame();
    Tap(kPadMenuDown);
    EXPECT_EQ(action->menu.cursor, 0) << "pressed again there, it wraps to the first";
    Tap(kPadMenuUp);
    EXPECT_EQ(action->menu.cursor, 1) << "a fresh up wraps from the first to the last";
    // "ルール説明": the decision blinks 60 frames, then the eight rule pictures show.
    Frame(Decide());
    int blink = 0;
    // The frame that delivered the decision ran before this count starts, so the bound checked
    // below lies slightly under 60.
    for (; blink < 200 && action->menu.state == COichokabuMenu::kOpen; ++blink) Frame();
    EXPECT_GE(blink, 58);
    ASSERT_EQ(action->menu.state, COichokabuMenu::kRulePictures);
    // The viewer is a separate action looked up by its id, not a member of the menu. The cast
    // gives null both when there is no such action and when it is of another type, so the
    // assertion covers both.
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(action->currentStep, 2) << "the game waits on the menu";
    // The pictures are given time to load before cancel is sent, so the cancel reaches a viewer
    // that is showing them.
    for (int i = 0; i < 20 && !viewer->IsLoaded(); ++i) Frame();
    Frame(Cancel());
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "cancel puts the pictures away";
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(action->menu.state, COichokabuMenu::kOpen) << "back on the menu";
    EXPECT_EQ(action->menu.cursor, 1) << "with the cursor kept";
    // Deciding on the rules entry must leave the start flag alone. If it were set, the game would
    // begin as soon as the pictures closed.
    EXPECT_EQ(action->menu.start, 0);
    // "ゲームをはじめる" starts the game.
    Tap(kPadMenuDown);
    ASSERT_EQ(action->menu.cursor, 0);
    Frame(Decide());
    EXPECT_TRUE(RunToStep(3));
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, TheHelpLineSaysWhoDealsAndWhatTheStakingSeatIsDoing) {
    MountPack();
    // The text code prints through a global font pointer, which is aimed at a local object for
    // this test. It has to be reset before the function ends, or later drawing would go through a
    // pointer to a dead object.
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    // The font counts its prints and keeps the last eight, so the count before a call, modulo 8,
    // is the place of the first print that call makes: after 13 prints the next lands in place 5.
    // If the count has not moved, nothing was printed.
    auto helpLine = [&]() -> std::string {
        const int32_t before = font.m_prints;
        action->DrawHelpText();
        return font.m_prints == before ? std::string() : std::string(font.m_recent[before % 8].text);
    };
    struct Case {
        const char* name;
        int32_t dealer;
        int32_t step;
        bool decide;  // the human has taken its box: the stake window is open
        const char* text;
    };
    const Case kCases[] = {
        {"the human deals", 0, 3, false, "プレイヤーが親です。"},
        {"the human chooses its box", 3, 4, false, "賭ける場所を選択してください。"},
        {"the human names its stake", 3, 4, true, "賭け点を決定してください。"},
        {"a CPU seat chooses", 2, 4, false, "他のプレイヤーが賭ける場所を選択しています。"},
    };
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        action->dealerSeat = c.dealer;
        ASSERT_TRUE(RunToStep(c.step)) << c.name;
        // Where the human has to name its stake, the first frame carries the decision that takes
        // the box and opens the stake window. The second, empty frame lets the help line catch up
        // with the new state.
        Frame(c.decide ? Decide() : 0);
        Frame();
        EXPECT_EQ(action->helpShown, 1) << c.name;
        // The font's log keeps the head of each print.
        const std::string printed = helpLine();
        // The comparison below cuts the expected text to the length of what was printed, so an
        // empty print would match anything. The minimum length keeps that from passing.
        EXPECT_GE(printed.size(), 24u) << c.name;
        EXPECT_EQ(printed, std::string(c.text).substr(0, printed.size())) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
    // Once the cards are out the line is put away: nothing is printed.
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(8));
    EXPECT_EQ(action->helpShown, 0);
    EXPECT_EQ(helpLine(), "");
    g_pFont = nullptr;
}

// The human deals and steps back from the showdown at step 14 to the third-card decision at step
// 13. A special hand has no third card to reconsider, so there cancel must do nothing.
TEST_F(OichokabuFlow, CancelInTheHumanDealersShowdownGoesBackToTheThirdCardUnlessItsHandIsSpecial) {
    MountPack();
    for (const bool special : {false, true}) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(6);
        action->dealerSeat = 0;
        ASSERT_TRUE(RunToStep(14));
        auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
        ASSERT_NE(human, nullptr);
        // Cancel is sent once the showdown is running and the human's settlement timer stands at
        // 0, that is, when no earlier action is still being timed.
        for (int i = 0; i < 300 && !(action->transition.Contains(&CActionMini25Oichokabu::Showdown) && human->settlementTimer == 0);
             ++i)
            Frame();
        ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
        // Just the kind of hand is replaced, and the cards stay as dealt. That is enough because
        // the choice between staying and going back rests on the kind.
        if (special) human->handKind = uint32_t(kOichokabuDealerTriple);
        Frame(Cancel());
        // The step change is carried out over the following frames, so the test waits before it
        // reads the step. In the special case the same wait gives a wrong change time to show
        // itself.
        for (int i = 0; i < 10; ++i) Frame();
        if (special) {
            EXPECT_EQ(action->currentStep, 14) << "a special hand stays in the showdown";
            EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
        } else {
            EXPECT_EQ(action->currentStep, 13) << "back to the third-card decision";
            EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision));
            EXPECT_EQ(action->table.DealerCard(2), nullptr);
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace

namespace {

// Hovering moves the same cursor the pad moves, and a click counts as the decision for the box
// under the mouse. The keyboard and mouse device is made the active one first, since the mouse is
// to be used in place of the pad.
TEST_F(OichokabuFlow, TheMouseOverAFreeBoxPutsTheCursorThereAndAClickTakesIt) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;  // the human chooses first, on four free boxes
    ASSERT_TRUE(RunToStep(4));
    InputKeyboard keyboard(0);
    // The global input pointers are saved and put back at the end, because both replacements are
    // locals of this test and are gone once it returns.
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    // The boxes: 60 x 100 from x 394, y 232, 122 apart, each over its box's first card.
    for (const int32_t box : {2, 1, 3, 0}) {
        // This aims at the middle of the box: for box 2, x is 394 + 244 + 30 = 668 and y is 282.
        // The order 2, 1, 3, 0 makes the cursor move on each hover, so an unchanged cursor cannot
        // pass.
        mouse.m_cursorX = 394 + box * 122 + 30;
        mouse.m_cursorY = 232 + 50;
        Frame();
        EXPECT_EQ(int32_t(human->cursor), box) << box;
        EXPECT_EQ(human->box, -1) << "hovering takes nothing";
    }
    // The last hover left the cursor on box 0, so the mouse goes back to box 2 and gets a frame of
    // its own before the button goes down.
    mouse.m_cursorX = 394 + 2 * 122 + 30;
    Frame();
    mouse.m_clicks[0] = 1;
    Frame();
    // The button is cleared after one frame so that the click counts once and does not go on to
    // the stake window that has just opened.
    mouse.m_clicks[0] = 0;
    EXPECT_EQ(human->box, 2) << "the click takes the box under the mouse";
    EXPECT_EQ(action->betWindowOpen, 1);
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace

namespace {

// The dealer's hand is forced to begin with a 1 and its second card is stacked. The one-nine is
// the telling case: 1 + 9 = 10 counts as 0, a total on which this dealer draws, so it can stand
// there only because the special hand is looked at first.
TEST_F(OichokabuFlow, ACpuDealerWithASpecialHandNeverDrawsAThirdCardAndOtherwiseDrawsOnALowTotal) {
    MountPack();
    struct Case {
        const char* name;
        int32_t second;  // the dealer's second card after its 1
        bool draws;
    };
    for (const Case& c : {Case{"one-nine", 9, false}, Case{"a total of 3 draws", 2, true}}) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(2);
        action->dealerSeat = 1;  // a level 1 dealer: a total of 0 to 4 always draws
        // The loop stops where step 7 has already named its successor, so the dealer's first card
        // is out and the boxes have not been played yet. That is the moment at which the card can
        // be exchanged.
        for (int i = 0; i < 3000 && !(action->currentStep == 7 && action->nextStep != kOichokabuNoStep); ++i) {
            // The human has to stake on the way there. The stake is given when the window is open,
            // its layout is ready and its value is still 0; the last condition keeps the same
            // window from being confirmed twice.
            CActionMinigameBet* w = StakeWindow();
            if (w != nullptr && action->betWindowOpen != 0 && (w->m_betFlags & kMinigameBetOpen) != 0 && w->m_value == 0 &&
                w->IsLayoutReady()) {
                ConfirmStake(50);
                continue;
            }
            Frame(HumanDecides());
        }
        ASSERT_EQ(action->currentStep, 7) << c.name;
        for (int32_t i = 0; i < COichokabuCardManager::kPlayedCards; ++i) {
            mngHanafuda::CCard& card = action->cards.cards[i];
            // A card already lying in a box is passed over, because the same card in two slots
            // would belong to two hands at once and be moved and turned over for both.
            const bool inPlay = std::any_of(std::begin(action->table.boxSlots), std::end(action->table.boxSlots),
                                            [&](const OichokabuSlot& s) { return s.card == &card; });
            // Months count from 0, so month 0 is a card worth 1. The dealer's present first card
            // is left out too, and the first 1 that is not in play takes its place.
            if (card.month == 0 && !inPlay && &card != action->table.DealerCard(0)) {
                action->table.dealerSlots[0].card = &card;
                break;
            }
        }
        ASSERT_EQ(DealerValue(), 1);
        ASSERT_TRUE(RunToStep(12, 4000)) << c.name;
        // The card is stacked at step 12, after the boxes have been played in steps 8 to 11.
        // Stacked earlier, it would go to one of the boxes and not to the dealer.
        ASSERT_TRUE(StackNextCard(c.second)) << c.name;
        ASSERT_TRUE(RunToStep(16, 4000)) << c.name;
        EXPECT_EQ(action->table.DealerCard(2) != nullptr, c.draws) << c.name;
        if (!c.draws) { EXPECT_EQ(action->Dealer()->handKind, uint32_t(kOichokabuDealerOneNine)) << c.name; }
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace

namespace {

// The whole round is played by input alone and the test measures two gaps: from the settlement to
// the banner and from the banner to the voice. Counting frames between events keeps the result
// independent of how long the betting took.
TEST_F(OichokabuFlow, ASettledHumanPlayerSeesItsBannerOnThe50thUpdateAndHearsItsVoiceAsItLeaves) {
    MountPack();
    struct Case {
        uint32_t seed;
        bool won;
    };
    // Seat 1 deals; the human stakes 120 (seed 5 wins it, seed 3 loses it).
    for (const Case& c : {Case{5, true}, Case{3, false}}) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        // The seed decides the cards and with them who wins, so a change in how the table uses the
        // generator can turn a result round. The check of the winner further down then fails
        // instead of testing the wrong banner.
        random.Seed(c.seed);
        action->dealerSeat = 1;
        int frame = 0, settledAt = -1, bannerAt = -1, voiceAt = -1;
        COichokabuPlayerBase* human = action->Seat(0);
        for (; frame < 4000 && voiceAt < 0; ++frame) {
            CActionMinigameBet* w = StakeWindow();
            if (w != nullptr && action->betWindowOpen != 0 && (w->m_betFlags & kMinigameBetOpen) != 0 && w->m_value == 0 &&
                w->IsLayoutReady()) {
                // Time spent inside the stake confirmation is not counted frame by frame. That
                // does no harm, as the stake comes before the settlement and just the differences
                // after it are compared.
                ConfirmStake(120);
                continue;
            }
            Frame(HumanDecides());
            if (settledAt < 0 && human->settled != 0) settledAt = frame;
            // The banner flag is 0 before the banner as well as after it. The check below
            // therefore waits until a banner has been seen; otherwise the first frame would pass
            // for the banner leaving.
            if (bannerAt < 0 && action->bannerArmed != 0) bannerAt = frame;
            // The voice plays on the frame the banner is disarmed.
            if (bannerAt >= 0 && voiceAt < 0 && action->bannerArmed == 0) voiceAt = frame;
        }
        ASSERT_GE(settledAt, 0) << c.seed;
        EXPECT_EQ(human->won, c.won ? 1u : 0u) << c.seed;
        EXPECT_EQ(action->bannerWon, c.won ? 1 : 0) << c.seed;
        // The countdown of 50 runs after the step that settled the seat, so that update is the first of the 50;
        // the banner is armed at the end of its update and leaves once its hold has passed 120.
        EXPECT_EQ(bannerAt - settledAt, 49) << c.seed;
        EXPECT_EQ(voiceAt - bannerAt, 121) << c.seed;
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, ThePointsLabelShowsTheHumansPointsWithSeparatorsUnderLanguageThree) {
    MountPack();
    // The points are written before the table is created, so that the human's seat opens with this
    // value.
    save.SetCounterFor(2, 1234567, 4);
    Start();
    ASSERT_TRUE(RunToStep(4));
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    // The language is a global setting, so it is saved here and put back after the loop to keep
    // later tests on the language they expect.
    const int32_t savedLanguage = g_LanguageIndex;
    struct Case {
        int32_t language;
        const char* points;
    };
    for (const Case& c : {Case{3, "1,234,567"}, Case{0, "1234567"}}) {
        g_LanguageIndex = c.language;
        const int32_t before = font.m_prints;
        action->DrawPointsLabel();
        // The label is two prints, first the caption and then the number, which is why the number
        // is read one place further on in the font's log.
        ASSERT_EQ(font.m_prints - before, 2) << c.language;
        EXPECT_EQ(std::string(font.m_recent[before % 8].text), "持ち点");
        EXPECT_EQ(std::string(font.m_recent[(before + 1) % 8].text), c.points) << c.language;
    }
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, EachSeatsMarkerSitsOnItsNamePlateAndThePlatePrintsTheSeatsNameInFrontOfTheTable) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    for (int32_t seat = 0; seat < 4; ++seat) {
        const CSEObj* marker = action->seatMarkers[seat];
        ASSERT_NE(marker, nullptr) << seat;
        EXPECT_FLOAT_EQ(marker->m_x, kPlateMarkerPlace[seat][0]) << "seat " << seat;
        EXPECT_FLOAT_EQ(marker->m_y, kPlateMarkerPlace[seat][1]) << "seat " << seat;
    }
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    // The priority is cleared first, so the value checked at the end must have been set by the
    // drawing itself and not left over.
    font.m_z = 0.0f;
    const int32_t before = font.m_prints;
    action->DrawNamePlates();
    ASSERT_EQ(font.m_prints - before, 4);
    for (int32_t seat = 0; seat < 4; ++seat) {
        const CFont::PrintRecord& r = font.m_recent[(before + seat) % 8];
        // The log holds each text in a fixed buffer with room for its terminator, so the expected
        // name is cut to one byte less than the buffer. A long name is thus compared by its
        // beginning.
        EXPECT_EQ(std::string(r.text), std::string(action->Seat(seat)->GetDisplayName()).substr(0, sizeof r.text - 1));
        EXPECT_EQ(r.x, int32_t(kPlateNamePlace[seat][0])) << "seat " << seat;
        EXPECT_EQ(r.y, int32_t(kPlateNamePlace[seat][1])) << "seat " << seat;
    }
    EXPECT_EQ(font.m_z, 45056.0f) << "the names print at the table's text priority";
    g_pFont = nullptr;
}

// All the texts share one font object, so a draw that leaves out a setting would take over the one
// from the text before it. The test fills the font with odd values, runs each draw and compares
// what was printed with the layout's own style and place.
TEST_F(OichokabuFlow, EveryTextTakesItsPlaceAlignmentColourAndSizeFromItsLayoutNodeNotFromTheTextBefore) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    Frame();
    ASSERT_EQ(action->helpShown, 1);
    // Two owned boxes whose hands are finished, so their totals keep the colour their nodes give them.
    OichokabuTable& table = action->table;
    table.ClearOwners();
    table.SetOwner(0, action->Seat(0));
    table.SetOwner(2, action->Seat(1));
    for (int32_t seat : {0, 1}) action->Seat(seat)->handFinished = 1;
    // The totals case counts on a print for the dealer before those of the two owned boxes. This
    // makes sure first that the dealer has a total to show.
    ASSERT_NE(table.GetVisibleDealerTotal(), 0);
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    struct Printed {
        TextNodeStyle style;
        const float* place;
    };
    // The draw functions are held as member pointers, so one loop can run them all under the same
    // conditions. The prints are listed in drawing order, and their number is checked as well.
    struct Case {
        const char* name;
        void (CActionMini25Oichokabu::*draw)();
        std::vector<Printed> prints;
    };
    const Case kCases[] = {
        {"name plates", &CActionMini25Oichokabu::DrawNamePlates,
         {{kPlateNameStyle[0], kPlateNamePlace[0]}, {kPlateNameStyle[1], kPlateNamePlace[1]},
          {kPlateNameStyle[2], kPlateNamePlace[2]}, {kPlateNameStyle[3], kPlateNamePlace[3]}}},
        {"points label", &CActionMini25Oichokabu::DrawPointsLabel,
         {{kPointsCaptionStyle, kPointsCaptionPlace}, {kPointsValueStyle, kPointsValuePlace}}},
        {"help line", &CActionMini25Oichokabu::DrawHelpText, {{kHelpLineStyle, kHelpLinePlace}}},
        {"dealer and box totals", &CActionMini25Oichokabu::DrawTotals,
         {{kDealerTotalStyle, kDealerTotalPlace}, {kBoxTotalStyle[0], kBoxTotalPlace[0]}, {kBoxTotalStyle[2], kBoxTotalPlace[2]}}},
        {"stakes and results", &CActionMini25Oichokabu::DrawStakeLabels,
         {{kPlateStakeStyle[0], kPlateStakePlace[0]}, {kPlateStakeStyle[1], kPlateStakePlace[1]}}},
    };
    // The wrong values are set again for each case, so a draw cannot pass on good settings that
    // the previous case left in the font.
    for (const Case& c : kCases) {
        // Whatever an earlier text left in the shared font.
        font.m_align = 7;
        font.m_colour = 0x12345678u;
        font.SetSize(99);
        font.m_scaleX = font.m_scaleY = 3.0f;
        font.m_z = 0.0f;
        const int32_t before = font.m_prints;
        (action->*c.draw)();
        // The count is checked before the log is read. The longest case makes four prints, fewer
        // than the eight places of the log, so no entry of a case is overwritten by a later one.
        ASSERT_EQ(font.m_prints - before, int32_t(c.prints.size())) << c.name;
        for (size_t i = 0; i < c.prints.size(); ++i) {
            const CFont::PrintRecord& r = font.m_recent[(before + int32_t(i)) % 8];
            const TextNodeStyle& want = c.prints[i].style;
            EXPECT_EQ(r.x, int32_t(c.prints[i].place[0])) << c.name << " " << i;
            EXPECT_EQ(r.y, int32_t(c.prints[i].place[1])) << c.name << " " << i;
            EXPECT_EQ(r.align, int32_t(want.anchor)) << c.name << " " << i;
            EXPECT_EQ(r.colour, want.Colour()) << std::hex << c.name << " " << i;
        }
        // The size and scale of the draw's last text are its node's.
        const TextNodeStyle& last = c.prints.back().style;
        EXPECT_EQ(font.m_size, int32_t(last.size)) << c.name;
        EXPECT_FLOAT_EQ(font.m_lastScaleX, last.scale) << c.name;
        EXPECT_EQ(font.m_z, 45056.0f) << c.name << ": at the table's text priority";
    }
    g_pFont = nullptr;
}

// The human's seat owns an input listener apart from the table's. The test takes the table's away
// to show that the cursor still moves, and then destroys the table to show that the seat's
// listener is removed from the input slot.
TEST_F(OichokabuFlow, TheHumanSeatReadsThePadThroughItsOwnListenerWhichLeavesWithIt) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;  // the human chooses first
    ASSERT_TRUE(RunToStep(4));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->listener, nullptr);
    const CSIXAXISSlot* slot = g_pInputDeviceManager->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    auto inRow7 = [&](const CInputDeviceListener* l) {
        for (int32_t i = 0; i < slot->RowCount(7); ++i)
            if (slot->RowAt(7, i) == l) return true;
        return false;
    };
    EXPECT_TRUE(inRow7(human->listener)) << "on input slot 0, priority row 7";
    // Without the table's listener the seat still hears the pad.
    COwnedSIXAXISListener::Release(&action->listener);
    Frame();
    const uint32_t before = human->cursor;
    Tap(kPadMenuRight);
    EXPECT_NE(human->cursor, before) << "right moved the cursor";
    // The address is kept for a comparison after the seat is gone. It must not be followed then,
    // and the search in the row does no more than compare pointers.
    const CInputDeviceListener* own = human->listener;
    manager.DestroyAll();
    action = nullptr;
    EXPECT_FALSE(inRow7(own)) << "the seat took its listener with it";
}

TEST_F(OichokabuFlow, TheMouseOverAColumnOfTheHumanDealersShowdownAimsAtThatBoxsOwner) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(14));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    for (int i = 0; i < 300 && !(action->transition.Contains(&CActionMini25Oichokabu::Showdown) && human->settlementTimer == 0);
         ++i)
        Frame();
    ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    // The columns: 107 x 360 from x 374, y 220, 129 apart, over the boxes.
    std::vector<int32_t> owned;
    int32_t freeBox = -1;
    // The next line picks its target by condition: the dealer's own box number goes to freeBox,
    // any other is appended to the list. Both arms are references to an int, since emplace_back
    // returns one, so the assignment at its end writes to whichever was chosen.
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        (action->table.Owner(b) == human ? freeBox : owned.emplace_back(b)) = b;
    ASSERT_EQ(owned.size(), 3u);
    // The columns are visited from right to left, so each hover after the first has to move the
    // cursor to a different box. For box 2 the x is 374 + 258 + 53 = 685, the middle of its
    // column.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        mouse.m_cursorX = 374 + *it * 129 + 53;
        mouse.m_cursorY = 220 + 300;
        Frame();
        EXPECT_EQ(int32_t(human->cursor), *it) << "column " << *it;
    }
    // The mouse then goes over the one column that has no opponent. The cursor has to keep its
    // last aim, because a cursor on the dealer's own box would name the dealer as the seat to
    // face.
    const uint32_t aimed = human->cursor;
    mouse.m_cursorX = 374 + freeBox * 129 + 53;
    Frame();
    EXPECT_EQ(human->cursor, aimed) << "the dealer's own free box is no opponent";
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

// The text of the active balloon that flies to this seat's place, or "" when none does.
std::string BalloonAt(const CActionMini25Oichokabu& action, float endX, float endY) {
    // Exact comparison works here because the places are whole numbers such as 400 and 300, which
    // a float holds without rounding. Entries that are not active are passed over, since they can
    // still carry the text of an earlier balloon.
    for (const CSprPopupTextList::Entry& e : action.balloons->m_entries)
        if (e.active && e.endX == endX && e.endY == endY) return e.text;
    return "";
}

// The dealer's hand and the other seats' third cards are written straight into a waiting table,
// and a single UpdateShowdown makes the choice. The target, timer, balloon, voice wait and settled
// flag are then compared, as together they show which branch was taken.
TEST_F(OichokabuFlow, ACpuDealerChoosesWhomToFaceByItsLevelAndItsCardsAndCallsOutToTheHuman) {
    MountPack();
    struct Case {
        const char* name;
        int32_t flag;  // 0 level 1, 592 level 3
        uint32_t dealerTotal;
        bool dealerSpecial, dealerThird;
        int32_t thirds[4];   // each player's third card value (0 none); seat 1 deals
        int32_t settled[4];
        int32_t target;      // -1 none
        bool balloon;
        bool draws;          // the dealer decides to draw a third card instead
    };
    // A total of 17 counts as 7 and faces the first open seat. On 5 with thirds 0, 0, 6 and 8, the
    // human without a third card and seat 2 with a 6 are passed over, and seat 3 with an 8 is
    // faced. On 4 even thirds of 7, 8 and 9 are passed over and the dealer draws.
    const Case kCases[] = {
        {"level 3 on 7 faces the first seat", 592, 17, false, false, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, false},
        {"level 3 with a special hand faces the first seat", 592, 2, true, false, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, false},
        {"level 3 holding a third card faces the first seat without a word", 592, 15, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, false, false},
        {"level 3 on 5 passes over thirds of 6 or less", 592, 5, false, false, {0, 0, 6, 8}, {0, 0, 0, 0}, 3, false, false},
        {"level 3 on 5 faces the human's third 7 with a word", 592, 5, false, false, {7, 0, 0, 0}, {0, 0, 0, 0}, 0, true, false},
        {"level 3 skips the settled seats", 592, 7, false, false, {0, 0, 0, 0}, {1, 0, 0, 0}, 2, false, false},
        {"level 3 on 4 passes over everyone and draws", 592, 4, false, false, {7, 0, 8, 9}, {0, 0, 0, 0}, -1, false, true},
        {"level 3 with nobody left settles", 592, 7, false, false, {0, 0, 0, 0}, {1, 0, 1, 1}, -1, false, false},
        {"level 1 faces the first seat whatever the cards", 0, 8, false, false, {9, 0, 9, 9}, {0, 0, 0, 0}, 0, true, false},
    };
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        action->dealerSeat = 1;
        ASSERT_TRUE(RunToStep(4)) << c.name;
        for (int i = 0; i < 400 && !action->cards.AreAllIdle(); ++i) Frame();
        auto* dealer = dynamic_cast<COichokabuPlayerEnemyBase*>(action->Seat(1));
        ASSERT_NE(dealer, nullptr);
        ASSERT_EQ(dealer->dealer, 1);
        dealer->total = c.dealerTotal;
        // An ordinary hand's kind is the last digit of its total, so 17 becomes 7. It has to be
        // set together with the total, or the dealer would hold two values that contradict each
        // other.
        dealer->handKind = c.dealerSpecial ? uint32_t(kOichokabuDealerOneNine) : c.dealerTotal % 10;
        if (c.dealerThird) action->table.dealerSlots[2].card = action->cards.DrawNext();
        for (int32_t n : {0, 2, 3}) {
            action->Seat(n)->thirdValue = c.thirds[n];
            action->Seat(n)->settled = c.settled[n];
        }
        // Balloons left over from the play so far are switched off, so one found after the update
        // must have come from that update.
        for (CSprPopupTextList::Entry& e : action->balloons->m_entries) e.active = false;
        dealer->UpdateShowdown();
        // No target is stored as the largest unsigned value, which is -1 converted to 32 bits.
        // Seat 0 is a real target, so 0 cannot stand for none.
        EXPECT_EQ(dealer->challengeTarget, c.target < 0 ? 0xFFFFFFFFu : uint32_t(c.target)) << c.name;
        // Facing the human takes 30 frames and facing another CPU seat takes 1, as does the
        // decision to draw. With nobody left to face the dealer is settled at once and the timer
        // stays at 0.
        const uint32_t timer = c.target == 0 ? 30u : c.target > 0 || c.draws ? 1u : 0u;
        EXPECT_EQ(dealer->settlementTimer, timer) << c.name;
        EXPECT_EQ(BalloonAt(*action, 400, 300), c.balloon ? "よし！勝負！！" : "") << c.name;
        EXPECT_EQ(dealer->voiceWait, c.target == 0 ? 1 : 0) << c.name << ": the human is called out and waited for";
        EXPECT_EQ(dealer->settled, c.target < 0 && !c.draws ? 1 : 0) << c.name;
        if (c.draws) {
            // The next frames: the timer runs out, then the third card comes with its own word.
            dealer->UpdateShowdown();
            dealer->UpdateShowdown();
            EXPECT_NE(action->table.DealerCard(2), nullptr) << c.name;
            EXPECT_EQ(BalloonAt(*action, 400, 300), "３枚で勝負や！") << c.name;
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

// When the human dealer draws a third card it no longer picks whom to face: the other three boxes
// are settled one by one without further input. The test notes the frame at which each box is
// first seen settled and checks order, spacing and payment.
TEST_F(OichokabuFlow, TheHumanDealersThirdCardLeadsToAShowdownOfEveryBoxInBoxOrder) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(13));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    for (int i = 0; i < 300 && !action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision); ++i) Frame();
    ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision));
    Tap(kPadMenuDown);
    ASSERT_EQ(human->dealerDrawCursor, 1u) << "もう一枚";
    Frame(Decide());
    std::vector<std::pair<int32_t, int>> settledAt;  // box, frame
    // The loop runs until step 16 has come to rest with no next step named. Stopping on the step
    // number alone would end the watch before the boxes have been settled.
    for (int frame = 0; frame < 2000 && !(action->currentStep == 16 && action->nextStep == kOichokabuNoStep); ++frame) {
        Frame();
        for (int32_t b = 0; b < kOichokabuBoxes; ++b) {
            COichokabuPlayerBase* owner = action->table.Owner(b);
            if (owner == nullptr || owner == human || owner->settled == 0) continue;
            // A box is noted once, on the first frame its owner is seen settled. The flag stays
            // set afterwards, so without the search the box would be added again on each later
            // frame.
            if (std::none_of(settledAt.begin(), settledAt.end(), [&](const auto& p) { return p.first == b; }))
                settledAt.push_back({b, frame});
        }
    }
    ASSERT_EQ(action->currentStep, 16) << "the showdown after the draw ended";
    EXPECT_NE(action->table.DealerCard(2), nullptr) << "the dealer drew its third card";
    EXPECT_FALSE(action->transition.Contains(&CActionMini25Oichokabu::ShowdownAfterDraw));
    for (int i = 0; i < 200 && !action->cards.AreAllIdle(); ++i) Frame();
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        for (int32_t k = 0; k < kOichokabuBoxSlots; ++k)
            if (const mngHanafuda::CCard* card = action->table.BoxCard(b, k); card != nullptr && action->table.Owner(b) != human) {
                EXPECT_EQ(card->faceDown, 0) << "box " << b << " slot " << k << ": every faced box was revealed";
            }
    ASSERT_EQ(settledAt.size(), 3u) << "every other box was settled";
    for (size_t i = 1; i < settledAt.size(); ++i) {
        EXPECT_LT(settledAt[i - 1].first, settledAt[i].first) << "in box order";
        EXPECT_GE(settledAt[i].second - settledAt[i - 1].second, 120) << "each after its own 60-frame aim and 60-frame look";
    }
    // The round pays out in both directions from the dealer: results of 100, -50 and 30 add up to
    // 80, so the dealer's must be -80. A result left out or counted twice breaks the sum.
    int32_t paid = 0;
    for (int32_t n = 1; n < 4; ++n) paid += action->Seat(n)->roundResult;
    EXPECT_EQ(human->roundResult, -paid) << "the dealer's result is the sum of the others'";
}

// Facing the boxes after the draw leaves the human's marker hidden at the end of the round. The
// next round uses the same marker for choosing a box, so the hidden state must have been cleared
// by then; the test plays on into that round and counts what is drawn.
TEST_F(OichokabuFlow, AfterARoundTheHumanDealtWithAThirdCardItsMarkerShowsOnItsBoxAgain) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(13));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    for (int i = 0; i < 300 && !action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision); ++i) Frame();
    ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision));
    Tap(kPadMenuDown);
    Frame(Decide());
    ASSERT_TRUE(ReachRoundEndWindow());
    ASSERT_NE(action->table.DealerCard(2), nullptr) << "the human dealt itself a third card";
    // This makes sure that the marker really was put away. If it had stayed visible, finding it in
    // the next round would prove nothing.
    ASSERT_EQ(human->markerHidden, 1) << "the last settlement after the draw put the aim marker away";
    ChooseRoundEnd(0);
    // The next round: seat 1 deals, the human is the last to choose its box.
    for (int i = 0; i < 3000 && !(action->currentPlayer == human && human->betting != 0 && action->cards.AreAllIdle()); ++i)
        Frame();
    ASSERT_EQ(action->currentPlayer, human);
    ASSERT_EQ(human->dealer, 0);
    ASSERT_NE(human->betting, 0);
    InitSceneCameras();
    // The number 7 is simply a mark by which the human's quads can be told from others in the
    // batch. The size check below sorts out further quads that use the same texture.
    action->frameTextures[1] = 7;  // the human's seat frame; the other seats have none, so draw nothing
    zelk_test::ScopedBatchList batch;
    action->DrawSeatMarkers();
    int32_t markers = 0;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (q.texture == 7 && std::abs(q.width() - 64.0f) < 0.01f && std::abs(q.height() - 128.0f) < 0.01f) ++markers;
    EXPECT_EQ(markers, 1) << "the human's 64 x 128 marker is drawn on the box under its cursor";
}

// Adds sound to the table: the tests step the table and the sound core together and compare the
// cues that started with the frame they started on. QuietFrame runs a whole table frame, while
// SoundFrame lets a test drive one seat by hand and still hear it.
class OichokabuSeatCues : public OichokabuRoundEndCues {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the flag is already in place
    // when the fixture prepares its sound sheets.
    OichokabuSeatCues() { withSeatSheets = true; }
    // Frames until the deal has come to rest and the human's box choice waits.
    void ReachBoxChoice(int32_t dealer) {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
        // The dealer is set where step 1 has already named its next step, so that nothing later in
        // step 1 can replace it.
        for (int i = 0; i < 2000 && !(action->currentStep == 1 && action->nextStep != kOichokabuNoStep); ++i) Frame();
        ASSERT_EQ(action->currentStep, 1);
        action->dealerSeat = dealer;
        for (int i = 0; i < 2000 && !(action->currentStep == 4 && action->cards.AreAllIdle()); ++i) Frame();
        ASSERT_EQ(action->currentStep, 4);
    }
    // One frame of the sound core only; what started in it is recorded.
    void SoundFrame() {
        // A voice remains in the active list for as long as it sounds. Its handle is remembered,
        // so it is recorded on the first frame it appears and not again while it plays on.
        Step();
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            if (seen.insert(v->m_handle).second) started.push_back(v->m_cueId);
    }
    // One frame of the table with only these buttons on pad 0 (the human decides nothing by itself).
    void QuietFrame(uint32_t buttons = 0) {
        // The buttons count as held and newly pressed for this one frame. The order matters:
        // PreUpdate has to take them in before the table updates, and they are cleared at the end
        // so that the next frame does not see them as pressed again.
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        action->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        // The sound core steps after the table, so a cue that the table starts in this frame is
        // recorded in the same frame. Stepped before it, each cue would show up one frame late and
        // the frame counts in the tests would be off.
        SoundFrame();
    }
};

// The human's result banner: the win banner (object 13) with its cue, the special-hand cue for a special hand,
// or the lose banner (object 14); the human's voice (8 won, 9 lost) comes as the banner leaves. The countdown
// runs after the step that settled the seat, also while the rule pictures are open; the banner's leave and
// its voice wait for them to close.
TEST_F(OichokabuSeatCues, TheHumansResultBannerShowsItsObjectWithItsCueAndLeavesWithItsVoice) {
    // A cue id holds the number of its sheet in the upper 16 bits and the cue within that sheet in
    // the lower ones, so the line numbers 8 and 9 can simply be added with an or.
    constexpr uint32_t kVoice = kVoiceSheet << 16;
    struct Case {
        const char* name;
        uint32_t won;
        uint32_t kind;
        bool viewerOpen;
        int32_t object;
        uint32_t cue;
        uint32_t voice;
    };
    const Case kCases[] = {
        {"won", 1, 5, false, 13, 0x28B0018u, kVoice | 8u},
        {"won with a special hand", 1, 11, false, 13, 0x28B0019u, kVoice | 8u},
        {"lost", 0, 5, false, 14, 0x28B001Bu, kVoice | 9u},
        {"won, the rule pictures open", 1, 5, true, 13, 0x28B0018u, kVoice | 8u},
    };
    for (const Case& c : kCases) {
        ReachBoxChoice(1);
        // Both banners are hidden by hand before the settlement, so one that is visible later must
        // have been shown by it. The array puts object 13 at index 0 and object 14 at index 1.
        CSEObj* banners[2] = {action->mainLayout->GetObj(13), action->mainLayout->GetObj(14)};
        for (CSEObj* o : banners) {
            ASSERT_NE(o, nullptr);
            o->SetHidden(1);
        }
        COichokabuPlayerBase* human = action->Seat(0);
        human->handKind = c.kind;
        human->SetSettled(c.won);
        if (c.viewerOpen) {
            QuietFrame(1u << 3);  // the rules button
            ASSERT_NE(action->ruleViewer, nullptr) << c.name;
        }
        // Opening the rule pictures already used one frame after the settlement, so that case
        // begins to count at 1. The banner is then expected on frame 50 in all the cases.
        int frame = c.viewerOpen ? 1 : 0, shownAt = -1, voiceAt = -1;
        size_t shownFrom = 0;
        for (; frame < 400 && voiceAt < 0; ) {
            const size_t before = started.size();
            QuietFrame();
            ++frame;
            if (shownAt < 0 && banners[c.object - 13]->IsHidden() == 0) {
                // The number of cues before the frame is kept along with the frame itself, so the
                // cue that came with the banner can be told from those started earlier or later.
                shownAt = frame;
                shownFrom = before;
            }
            const std::vector<uint32_t> now = StartedSince(before);
            if (voiceAt < 0 && std::find(now.begin(), now.end(), c.voice) != now.end()) voiceAt = frame;
        }
        ASSERT_GT(shownAt, 0) << c.name;
        EXPECT_EQ(shownAt, 50) << c.name << ": the 50th update after the settlement shows the banner";
        EXPECT_NE(banners[c.object == 13 ? 1 : 0]->IsHidden(), 0) << c.name << ": only the one banner";
        const std::vector<uint32_t> atShow(started.begin() + std::ptrdiff_t(shownFrom), started.begin() + std::ptrdiff_t(shownFrom) + 1);
        EXPECT_EQ(atShow, std::vector<uint32_t>{c.cue}) << c.name;
        if (c.viewerOpen) {
            EXPECT_NE(action->ruleViewer, nullptr) << c.name;
            // With the rule pictures left open the loop runs through all its 400 frames. That is
            // far beyond the 171 at which the voice would come without them, so its absence shows
            // a wait and not a late voice.
            EXPECT_LT(voiceAt, 0) << c.name << ": the voice waits while the rule pictures are open";
        } else {
            EXPECT_EQ(voiceAt - shownAt, 121) << c.name << ": the voice as the banner leaves, after its 120 frames";
        }
        action->DestroyNow();
        action = nullptr;
        // Voices outlive the table that started them, so they are stopped before the next case
        // sets up its own.
        snd_cue::StopAll(1, 1);
    }
}

// A dealing human whose special hand beats a player's ordinary hand has the win banner shown at once with
// the win cue, besides the banner of its own result.
TEST_F(OichokabuSeatCues, ADealingHumansSpecialHandWinOverAnOrdinaryHandShowsTheWinBannerWithItsCue) {
    ReachBoxChoice(0);
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->dealer, 0u);
    // Play on to the human's showdown, where it picks the box to face.
    for (int i = 0; i < 4000 && !(action->transition.Contains(&CActionMini25Oichokabu::Showdown) &&
                                  human->showdownRunning == 0 && human->settlementTimer == 0);
         ++i) {
        Frame();
    }
    ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
    // The dealer holds one and nine; every box holds a 2 and a 3 with no third card.
    auto CardOf = [&](int32_t value, std::set<int32_t>& used) -> mngHanafuda::CCard* {
        // The set holds the indexes already given out, and insert reports whether an index is new.
        // The month is compared first, so only cards of the wanted value are marked as used, and
        // no card ends up in two slots.
        for (int32_t i = 0; i < COichokabuCardManager::kPlayedCards; ++i)
            if (action->cards.cards[i].month == value - 1 && used.insert(i).second) return &action->cards.cards[i];
        return nullptr;
    };
    std::set<int32_t> used;
    action->table.dealerSlots[0].card = CardOf(1, used);
    action->table.dealerSlots[1].card = CardOf(9, used);
    action->table.dealerSlots[2].card = nullptr;
    // The slots of all boxes lie in one array, three to a box here: slot k of box b is at b *
    // kOichokabuBoxSlots + k. A 2 and a 3 make an ordinary 5 whichever box is faced, so the test
    // does not depend on the cursor.
    for (int32_t b = 0; b < kOichokabuBoxes; ++b) {
        action->table.boxSlots[b * kOichokabuBoxSlots].card = CardOf(2, used);
        action->table.boxSlots[b * kOichokabuBoxSlots + 1].card = CardOf(3, used);
        action->table.boxSlots[b * kOichokabuBoxSlots + 2].card = nullptr;
    }
    CSEObj* win = action->mainLayout->GetObj(13);
    ASSERT_NE(win, nullptr);
    win->SetHidden(1);
    const size_t before = started.size();
    int frames = 0;
    for (; frames < 300 && action->Seat(1)->settled + action->Seat(2)->settled + action->Seat(3)->settled == 0; ++frames)
        Frame();
    ASSERT_LT(frames, 300) << "a box was faced";
    // The cards were exchanged after the hand had first been judged, so this also shows that the
    // dealer's hand is worked out again from the slots when a box is faced.
    EXPECT_EQ(human->handKind, uint32_t(kOichokabuDealerOneNine));
    EXPECT_EQ(win->IsHidden(), 0);
    // The cue is looked for among all that started, not compared with the whole list, because the
    // settlement can start other cues in the same stretch of frames.
    const std::vector<uint32_t> cues = StartedSince(before);
    EXPECT_NE(std::find(cues.begin(), cues.end(), 0x28B0018u), cues.end()) << "the dealer's special-hand win cue";
    action->DestroyNow();
    action = nullptr;
    snd_cue::StopAll(1, 1);
}

// The dealer's UpdateShowdown is called directly and the table itself stands still. Each call is
// one frame of the dealer, so the exact frame on which it stops waiting and faces the human can be
// checked.
TEST_F(OichokabuSeatCues, ACpuDealerWaitsForItsChallengeVoiceBeforeFacingTheHuman) {
    ReachBoxChoice(1);
    auto* dealer = dynamic_cast<COichokabuPlayerEnemyBase*>(action->Seat(1));
    ASSERT_NE(dealer, nullptr);
    COichokabuPlayerBase* human = action->Seat(0);
    dealer->total = 8;  // a level 1 dealer never draws on 8
    dealer->handKind = 8;
    const size_t before = started.size();
    dealer->UpdateShowdown();
    SoundFrame();
    ASSERT_EQ(dealer->challengeTarget, 0u);
    EXPECT_EQ(StartedSince(before), (std::vector<uint32_t>{(kBessikSheet << 16) | 3u})) << "the challenge voice";
    ASSERT_EQ(dealer->voiceWait, 1);
    // The voice runs far longer than the 30-frame timer: the human is not faced while it plays.
    for (int i = 0; i < 200; ++i) {
        dealer->UpdateShowdown();
        SoundFrame();
    }
    EXPECT_EQ(human->settled, 0) << "still waiting for the voice";
    EXPECT_EQ(dealer->voiceWait, 1);
    // Stopping the voice by its handle stands in for its natural end, and the sound frame after it
    // lets the core drop the voice before the dealer looks again.
    snd_cue::Stop(uint32_t(dealer->voiceHandle), 1);
    SoundFrame();
    dealer->UpdateShowdown();
    EXPECT_EQ(dealer->voiceWait, 0) << "the voice ended";
    EXPECT_EQ(human->settled, 0) << "the frame that sees it end does nothing more";
    dealer->UpdateShowdown();
    EXPECT_EQ(human->settled, 1) << "then the human is faced";
    EXPECT_EQ(dealer->challengeTarget, 0xFFFFFFFFu);
    EXPECT_EQ(dealer->settlementTimer, 90u) << "and the dealer looks 90 frames at the human's result";
    action->DestroyNow();
    action = nullptr;
    snd_cue::StopAll(1, 1);
}

// Each kind of hand is set directly and shown by ShowHandKind, after which the caption, the spoken
// line and the delayed cheer are checked. The second half checks a CPU seat, first as a player and
// then as the dealer.
TEST_F(OichokabuSeatCues, TheHumansHandShowsItsCaptionAndItsLineAndASpecialHandIsCheeredThirtyFramesLater) {
    ReachBoxChoice(3);
    COichokabuPlayerBase* human = action->Seat(0);
    struct Case {
        uint32_t kind;
        int32_t caption;  // result-layout object
        uint32_t line;    // cue of the protagonist's hand sheet
    };
    // From kind 10 on the captions do not follow the order of the kinds: 10, 11 and 12 show
    // objects 13, 12 and 11. Kinds 12 and 13 share a caption and a line, so here they cannot be
    // told apart.
    constexpr Case kCases[] = {{0, 1, 0},   {1, 2, 1},   {2, 3, 5},    {3, 4, 6},   {4, 5, 7},
                               {5, 6, 10},  {6, 7, 11},  {7, 8, 12},   {8, 9, 14},  {9, 10, 16},
                               {10, 13, 20}, {11, 12, 18}, {12, 11, 17}, {13, 11, 17}};
    for (const Case& c : kCases) {
        for (int32_t n = 0; n < 14; ++n)
            if (CSEObj* o = action->resultLayout->GetObj(n)) o->SetHidden(1);
        human->handKind = c.kind;
        // The timer is cleared because a special hand in the case before leaves its cheer timing
        // behind, which must not run on into an ordinary hand.
        human->cueTimer = 0;
        const size_t before = started.size();
        human->ShowHandKind();
        SoundFrame();
        EXPECT_EQ(StartedSince(before), (std::vector<uint32_t>{(kHandSheet << 16) | c.line})) << "kind " << c.kind;
        for (int32_t n = 0; n < 14; ++n)
            EXPECT_EQ(action->resultLayout->GetObj(n)->IsHidden() == 0, n == 0 || n == c.caption) << "kind " << c.kind << " object " << n;
        const bool special = c.kind >= 10;
        const size_t shown = started.size();
        // Twenty-nine updates must stay silent and the thirtieth must bring the cheer. Splitting
        // the wait like this catches a cheer that comes a frame early as well as one that is late.
        for (int i = 0; i < 29; ++i) {
            human->UpdateStampTimers();
            SoundFrame();
        }
        EXPECT_EQ(started.size(), shown) << "kind " << c.kind;
        human->UpdateStampTimers();
        SoundFrame();
        EXPECT_EQ(StartedSince(shown), special ? std::vector<uint32_t>{0x28B001Au} : std::vector<uint32_t>{})
            << "kind " << c.kind << ": a special hand is cheered on the 30th frame";
    }
    // A CPU seat shows nothing of its own hand unless it deals and holds a special one.
    COichokabuPlayerBase* cpu = action->Seat(2);
    // One ordinary and one special kind are tried, so that being a player is shown to be the
    // reason for hiding the hand and not the kind itself.
    for (const uint32_t kind : {4u, 11u}) {
        for (int32_t n = 0; n < 14; ++n) action->resultLayout->GetObj(n)->SetHidden(1);
        cpu->handKind = kind;
        cpu->ShowHandKind();
        for (int32_t n = 0; n < 14; ++n) EXPECT_NE(action->resultLayout->GetObj(n)->IsHidden(), 0) << kind;
    }
    // As the dealer it shows its special hand; the shared generator picks one of its lines 4 to 6, of which
    // the seat has none to give.
    cpu->dealer = 1;
    cpu->handKind = uint32_t(kOichokabuDealerOneNine);
    for (int32_t n = 0; n < 14; ++n) action->resultLayout->GetObj(n)->SetHidden(1);
    // The state is kept because the choice of a line leaves no sound to check. That the generator
    // has moved is the visible sign that the choice was made.
    const uint32_t generator = g_Random15State;
    const size_t before = started.size();
    cpu->ShowHandKind();
    SoundFrame();
    EXPECT_NE(g_Random15State, generator) << "the shared generator advanced";
    EXPECT_TRUE(StartedSince(before).empty()) << "a CPU seat's cue for it is 0: nothing plays";
    for (int32_t n = 0; n < 14; ++n) EXPECT_EQ(action->resultLayout->GetObj(n)->IsHidden() == 0, n == 0 || n == 13) << n;
    // The seat was made dealer by hand although seat 3 deals in this round. The flag is put back
    // so that the table does not end with two dealers.
    cpu->dealer = 0;
    action->DestroyNow();
    action = nullptr;
    snd_cue::StopAll(1, 1);
}

// The badge's picture node doubles as the stamp: frames below 2 show the seat's part in the round,
// 2 is won and 3 is lost. The delay depends on who is settled and who deals, so the cases pair a
// CPU seat with both sorts of dealer and the human with a CPU dealer.
TEST_F(OichokabuSeatCues, ASettledSeatsStampShowsAtOnceOrAfter30Or120Frames) {
    struct Case {
        const char* name;
        int32_t dealer;
        int32_t seat;
        uint32_t won;
        int frames;
    };
    constexpr Case kCases[] = {
        {"a CPU seat facing a CPU dealer, at once", 1, 2, 1, 0},
        {"a CPU seat facing the human, 30 frames", 0, 2, 0, 30},
        {"the human facing a CPU dealer, 120 frames", 1, 0, 1, 120},
        {"the human, lost, 120 frames", 1, 0, 0, 120},
    };
    for (const Case& c : kCases) {
        ReachBoxChoice(c.dealer);
        COichokabuPlayerBase* seat = action->Seat(c.seat);
        CSEObj* badge = action->seatBadges[c.seat];
        ASSERT_NE(badge, nullptr);
        const CSENodeRecord* picture = badge->FindNode(5);
        ASSERT_NE(picture, nullptr);
        ASSERT_LT(picture->frame, 2.0f) << c.name << ": the badge shows dealer or player";
        seat->SetSettled(c.won);
        int frames = 0;
        // This counts the updates until the picture leaves the frames below 2. For the case with
        // no delay SetSettled has already changed it, so the body does not run and the count stays
        // at 0.
        for (; frames < 200 && picture->frame < 2.0f; ++frames) seat->UpdateStampTimers();
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(picture->frame, c.won != 0 ? 2.0f : 3.0f) << c.name;
        action->DestroyNow();
        action = nullptr;
        snd_cue::StopAll(1, 1);
    }
}

}  // namespace

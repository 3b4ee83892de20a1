// One koi-koi round driven through the action's update: the deal, the choices, captures, the koi-koi choice
// and the round's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"

namespace {

using namespace mngHanafuda;

// Drives rounds by writing a situation straight into the game's state and then stepping frames
// until the state under test is reached or left. Seat puts the match at the start of a round with
// an empty table, and TurnOf builds on it to open one player's hand choice. Cards, owners and the
// next draw have to be set after either of them, since both clear the table and shuffle the deck.
// StatesUntil plays on with confirm and records the path of states, while the longer tests run
// their own frame loops with a limit.
class HanafudaRound : public hanafuda_test::HanafudaGame {
protected:
    // A match of `rounds` rounds seated at the table with the given dealer, about to start its first round.
    void Seat(int32_t dealer, int32_t rounds = 3) {
        HanafudaSettings settings;
        game->StartMatch(settings);
        // These are written after StartMatch so that the test's round count and dealer stand,
        // whatever the start of the match has set up.
        game->rounds = rounds;
        game->round = 1;
        game->dealer = game->currentPlayer = dealer;
        game->state = kStateRoundStart;
        game->stepStarted = 0;
        game->playedCard = game->targetCard = nullptr;
        game->table->Clear();
        // A fresh deck: nobody owns a card and every card lies still on the stack.
        game->deck->Shuffle(kDeckPosition);
        for (int32_t f = 0; f < 3; ++f) game->deck->UpdateCards();
    }
    // Lays card `index` into hand slot `slot` of a player, or into field slot `slot` (player -1), as dealt.
    CCard* Put(int32_t player, int32_t slot, int32_t index) {
        // Cards are numbered four to a month, so index / 4 is the month counted from 0. Card 10 is
        // the third card of month 2, and 8, 9 and 11 match it.
        CCard* card = &game->deck->cards[index];
        // Only the slot's pointer changes. The card keeps the position, flip and owner it had, so
        // a test that depends on one of those has to set it as well.
        if (player < 0)
            game->table->field[slot].card = card;
        else
            game->table->hands[player][slot].card = card;
        return card;
    }
    // The next card the deck turns is card `index`.
    void NextDraw(int32_t index) {
        // With 30 cards counted as drawn, the next draw reads entry 30. Only that entry is fixed:
        // the entries after it keep the shuffled order, and the same card may turn up there again,
        // so a test should not count on a second draw.
        game->deck->drawnCount = 30;
        game->deck->deckOrder[30] = index;
    }
    // A turn of `player` about to choose its hand card on an empty table.
    void TurnOf(int32_t player) {
        Seat(player);
        game->table->Clear();
        game->state = kStateChooseHand;
        game->stepStarted = 0;
        game->phase = 0;
        // The turn begins before the caller has laid any card, so BeginTurn finds both hands and
        // the field empty. A test that needs a chosen card at once has to set it itself.
        game->players[player]->BeginTurn();
    }
    // The distinct states passed through (consecutive repeats merged) until `until` or the frame limit;
    // confirm is pressed whenever the game waits on the human's choice.
    std::vector<int32_t> StatesUntil(int32_t until, int32_t limit = 3000) {
        // The starting state is the first entry, so the list is never empty and back() is valid
        // even if no frame runs.
        std::vector<int32_t> seen{game->state};
        // Running into the limit is not reported here. The last entry then differs from `until`,
        // which is why callers compare back() or the game's state afterwards.
        for (int32_t f = 0; f < limit && game->state != until; ++f) {
            // The koi-koi choice is left out on purpose: a run that stops there still has the
            // question open, and the caller answers it.
            const bool humanChooses = game->currentPlayer == 0 &&
                                      (game->state == kStateChooseHand || game->state == kStateChooseField);
            Frame(humanChooses ? Confirm() : 0);
            // The state is sampled once per frame, so one entered and left within a single frame
            // is not seen. A state that comes back later is listed again, as kStatePlayCard is for
            // the hand card and then for the drawn card.
            if (game->state != seen.back()) seen.push_back(game->state);
        }
        return seen;
    }
};

// The order of the deck is not fixed here, so the checks must hold for any deal, including one
// that gathers a triple on the field or gives a player a special hand.
TEST_F(HanafudaRound, TheDealGivesEightCardsToEachHandAndEightToTheFieldAndTheDealerPlaysFirst) {
    for (int32_t dealer : {0, 1}) {
        Seat(dealer);
        FramesUntilStateLeaves(kStateRoundStart);
        ASSERT_EQ(game->state, kStateDeal);
        FramesUntilStateLeaves(kStateDeal, 800);
        ASSERT_TRUE(game->state == kStateChooseHand || game->state == kStateSpecialHand) << game->state;
        int32_t onField = 0;
        // A gathered triple fills one slot with a stack count of 3, so it adds 1 for its card and
        // 2 for the others. Five single cards and one triple give 5 + 3 = 8.
        for (const CardFieldSlot& slot : game->table->field)
            onField += (slot.card != nullptr ? 1 : 0) + (slot.stackCount == 3 ? 2 : 0);
        EXPECT_EQ(onField, 8) << "gathered triples still count as three";
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t i = 0; i < kHandSlots; ++i) {
                const CCard* card = game->table->HandSlot(p, i)->card;
                ASSERT_NE(card, nullptr);
                EXPECT_EQ(card->flip, p == 0 ? 0 : kFaceDownFlip) << "only the human's hand is shown";
            }
        // Eight cards for each of the two hands and eight for the field make 24.
        EXPECT_EQ(game->deck->drawnCount, 24);
        // A special hand makes its holder the current player, who need not be the dealer, so the
        // dealer is checked only when normal play begins.
        if (game->state == kStateChooseHand)
            EXPECT_EQ(game->currentPlayer, dealer);
        else
            EXPECT_TRUE(game->table->HasFourOfOneMonth(game->currentPlayer) ||
                        game->table->HasFourPairs(game->currentPlayer))
                << "the special hand is announced for the player who holds it";
        EXPECT_EQ(game->dealCuePlaying, 1) << "the deal's end is cued at frame 360";
        EXPECT_EQ(game->monthCard->month, 0) << "the first round is January";
    }
}

TEST_F(HanafudaRound, ConfirmDuringTheDealLandsEveryCardAtOnceAndTheDealCueNeverPlays) {
    Seat(0);
    FramesUntilStateLeaves(kStateRoundStart);
    Frame();  // the deal is laid out
    Frame(Confirm());
    // Four frames are far fewer than the 360 after which an undisturbed deal plays its cue, so
    // leaving the state here can only come from the confirm.
    for (int32_t f = 0; f < 4 && game->state == kStateDeal; ++f) Frame();
    EXPECT_NE(game->state, kStateDeal);
    EXPECT_EQ(game->dealCuePlaying, 0);
}

TEST_F(HanafudaRound, AHandCardWithTwoMatchesWaitsForTheChoiceAndOneMatchCapturesAtOnce) {
    struct Case {
        int32_t player, fieldA, fieldB;
        int32_t wantTarget;  // -1: two matches, waits for the human
    };
    constexpr Case kCases[] = {
        {0, 1, 2, -1},  // a chaff and a ribbon of January: the human picks
        {1, 5, 7, 7},   // the CPU takes the better card
        {0, 1, -1, 1},  // one match: no choice to make
    };
    for (const Case& c : kCases) {
        TurnOf(c.player);
        // Card 0 matches the January cards 1 and 2, and card 4 matches the February cards 5 and 7,
        // so the hand card always shares its month with the field cards of its case.
        const int32_t hand = c.player == 0 ? 0 : 4;
        Put(c.player, 0, hand);
        Put(-1, 0, c.fieldA);
        if (c.fieldB >= 0) Put(-1, 1, c.fieldB);
        // The CPU gets no button and has to choose by itself. The loop ends as soon as the state
        // changes, so the field choice is not stepped before it is checked.
        for (int32_t f = 0; f < 3 && game->state == kStateChooseHand; ++f) Frame(c.player == 0 ? Confirm() : 0);
        ASSERT_EQ(game->state, kStateChooseField) << "any match goes through the field choice";
        // Ten frames let a choice that needs no human finish by itself. With two matches for the
        // human, all ten pass and the state must still be the same.
        for (int32_t f = 0; f < 10 && game->state == kStateChooseField; ++f) Frame();
        if (c.wantTarget < 0) {
            EXPECT_EQ(game->state, kStateChooseField) << "two matches wait for the player";
            EXPECT_EQ(game->step, 2);
            Frame(Confirm());
            EXPECT_EQ(game->state, kStatePlayCard);
            EXPECT_EQ(game->targetCard, &game->deck->cards[c.fieldA]) << "the cursor starts on the first match";
        } else {
            EXPECT_EQ(game->state, kStatePlayCard);
            EXPECT_EQ(game->targetCard, &game->deck->cards[c.wantTarget]);
        }
        EXPECT_EQ(game->table->HandSlot(c.player, 0)->card, nullptr) << "the played card has left the hand";
    }
}

TEST_F(HanafudaRound, TheHumansCancelInTheFieldChoiceGoesBackToTheHand) {
    TurnOf(0);
    Put(0, 0, 0);
    Put(-1, 0, 1);
    // The second match matters: with only one, the field choice would go on by itself and leave
    // nothing to cancel.
    Put(-1, 1, 2);
    Frame(Confirm());
    ASSERT_EQ(game->state, kStateChooseField);
    Frame();
    Frame(Cancel());
    EXPECT_EQ(game->state, kStateChooseHand);
    EXPECT_EQ(game->table->HandSlot(0, 0)->card, &game->deck->cards[0]) << "the card is still in the hand";
}

TEST_F(HanafudaRound, TheCpusHandCardCapturePausesSixteenFramesAndItsDrawnCardDoesNot) {
    struct Case {
        int32_t player, phase, wantFrames;
    };
    constexpr Case kCases[] = {{1, 0, 16}, {1, 1, 1}, {0, 0, 1}};
    for (const Case& c : kCases) {
        TurnOf(c.player);
        Put(-1, 0, 1);
        // In phase 0 the card comes from the hand, in phase 1 from the deck, so only the first
        // case of each player lays it into a hand slot.
        CCard* q = c.phase == 0 ? Put(c.player, 0, 0) : &game->deck->cards[0];
        game->players[c.player]->chosenHandCard = q;
        game->targetCard = &game->deck->cards[1];
        // By the time a card is played it has already left the hand, so the slot is emptied to
        // match what the normal path leaves behind.
        if (c.phase == 0) game->table->HandSlot(c.player, 0)->card = nullptr;
        game->state = kStatePlayCard;
        game->phase = c.phase;
        // Starting at step 1 enters the capture directly, without the steps before it, so the
        // count below holds nothing but the capture's own pause.
        game->step = 1;
        Frame();  // the capture's first frame
        int32_t frames = 0;
        // Seat has set playedCard to null, and its being filled marks the end of the pause. The
        // first capture frame is not counted, and the limit of 40 turns a capture that never ends
        // into a failed check instead of a hang.
        while (game->playedCard == nullptr && frames < 40) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.wantFrames) << c.player << " " << c.phase;
        EXPECT_EQ(q->owner, c.player);
        EXPECT_EQ(game->deck->cards[1].owner, c.player);
        EXPECT_EQ(game->table->field[0].card, nullptr) << "the captured card has left the field";
    }
}

TEST_F(HanafudaRound, ACaptureOfAGatheredTripleTakesAllThreeCards) {
    TurnOf(0);
    Put(-1, 0, 8);
    Put(-1, 1, 9);
    Put(-1, 2, 11);  // month 2's light: the triple gathers on it
    // The three March cards lie in slots 0 to 2 and gather in slot 2, where card 11 is, so the
    // stack is looked for there. Card 10 is the one March card left to capture them.
    game->table->GatherTriples();
    ASSERT_EQ(game->table->field[2].stackCount, 3);
    Put(0, 0, 10);
    Put(0, 1, 40);
    NextDraw(44);
    const std::vector<int32_t> seen = StatesUntil(kStateDrawFromDeck);
    ASSERT_EQ(seen.back(), kStateDrawFromDeck);
    for (int32_t index : {8, 9, 10, 11}) EXPECT_EQ(game->deck->cards[index].owner, 0) << index;
    EXPECT_EQ(game->table->field[2].stackCount, 0) << "the triple is gone once its cards are piled";
    // The pile holds the played card and the three from the stack: 1 + 3 = 4.
    EXPECT_EQ(game->table->piles[0].cardCount, 4);
}

TEST_F(HanafudaRound, ANewCombinationOfTheHandCardIsAnnouncedAtOnceButTheKoiKoiChoiceWaitsForTheDrawnCard) {
    TurnOf(0);
    game->deck->cards[2].SetOwner(0);  // two red poem ribbons already taken
    game->deck->cards[6].SetOwner(0);
    // The owners are set on the cards, so the player's captures are brought up to date before its
    // combinations are taken. Whatever the two ribbons give is then already dealt with, and only
    // the third can bring something new.
    game->players[0]->UpdateCaptures();
    game->players[0]->TakeNewCombinations(1);
    Put(0, 0, 10);  // the third red poem ribbon
    Put(0, 1, 36);
    Put(-1, 0, 8);
    NextDraw(44);  // matches nothing on the field
    const std::vector<int32_t> seen = StatesUntil(kStateKoiKoiChoice);
    // The hand card and the drawn card each pass through kStatePlayCard and kStateAfterCapture.
    // The announcement comes only in the first pass, and the choice only after the second, when
    // the drawn card has been placed.
    const std::vector<int32_t> want = {kStateChooseHand,   kStateChooseField,  kStatePlayCard,
                                       kStateAnnounce,     kStateAfterCapture, kStateDrawFromDeck,
                                       kStatePlayCard,     kStateAfterCapture, kStateShowCombinations,
                                       kStateKoiKoiChoice};
    EXPECT_EQ(seen, want);
    EXPECT_NE(game->players[0]->combinations & kYakuRedPoems, 0u);
    // Slot 0 held card 8 until card 10 captured it, so the drawn card, which has no match, lands
    // in the slot that became free.
    EXPECT_EQ(game->table->field[0].card, &game->deck->cards[44]) << "the drawn card lies on the field";
    EXPECT_EQ(game->roundTotals[0], 5);
    // Calling koi-koi hands the turn on.
    Frame(Confirm());
    for (int32_t f = 0; f < 200 && game->state != kStateChooseHand; ++f) Frame();
    EXPECT_EQ(game->state, kStateChooseHand);
    EXPECT_EQ(game->currentPlayer, 1);
}

TEST_F(HanafudaRound, TheCpuJudgesEachKoiKoiChoiceAfreshAndNotByItsLastDecision) {
    TurnOf(1);
    game->round = game->rounds;  // in the last round a round total that wins the match is enough to stop
    game->deck->cards[2].SetOwner(1);  // two red poem ribbons already taken
    game->deck->cards[6].SetOwner(1);
    game->players[1]->UpdateCaptures();
    game->players[1]->TakeNewCombinations(1);
    Put(1, 0, 10);  // the third red poem ribbon
    Put(1, 1, 36);
    Put(-1, 0, 8);
    NextDraw(44);
    // No button is pressed in the CPU's turn, so it reaches the choice through its own decisions.
    // The list of states is not needed, only the state it ends in.
    StatesUntil(kStateKoiKoiChoice);
    ASSERT_EQ(game->state, kStateKoiKoiChoice);
    // Its choice of an earlier turn was koi-koi; this time it stops.
    game->players[1]->decisionCache = 0;
    EXPECT_GT(FramesUntilStateLeaves(kStateKoiKoiChoice), 90) << "its answer shows after the window's count";
    EXPECT_EQ(game->state, kStateSettleRound);
}

TEST_F(HanafudaRound, ASettledRoundOfSevenCountsDoubleOnlyWithTheAdvancedLevelAndTheOption) {
    struct Case {
        uint64_t set;
        int32_t basicWins, doubleAtSeven, want;
    };
    // Bit n of the set stands for card n, so these are cards 3, 11, 31 and 43, and kThree is the
    // same set without card 43. The first is worth 7 points and the second 6, one on each side of
    // the doubling limit.
    constexpr uint64_t kRainy = (1ull << 3) | (1ull << 11) | (1ull << 31) | (1ull << 43);
    constexpr uint64_t kThree = (1ull << 3) | (1ull << 11) | (1ull << 31);
    // Only the first case meets every condition and gives 7 * 2 = 14. Each of the others misses
    // exactly one: four basic wins instead of five, the option switched off, or a total of 6.
    constexpr Case kCases[] = {
        {kRainy, 5, 1, 14}, {kRainy, 4, 1, 7}, {kRainy, 5, 0, 7}, {kThree, 5, 1, 6},
    };
    for (const Case& c : kCases) {
        Seat(0);
        save->WriteS32(kHanafudaBasicWinsAt, c.basicWins);
        // The game and its screen each hold the option, so both are set to keep the points and the
        // display in agreement.
        game->doubleAtSeven = c.doubleAtSeven;
        game->screen->doubleAtSeven = c.doubleAtSeven;
        CHanafudaAgent* human = game->players[0];
        // The captured set is written directly, without giving any card an owner, so the
        // combinations have to be worked out from the same set by hand.
        human->captured = c.set;
        human->combinations = game->judge->Completed(c.set);
        human->score = 0;
        game->state = kStateSettleRound;
        game->stepStarted = 0;
        // The points are added on this first frame, before any confirm. The confirm after it only
        // moves on to the next round, and the last check shows that the score is not added twice
        // or cleared.
        Frame();
        EXPECT_EQ(human->score, c.want) << c.basicWins << " " << c.doubleAtSeven;
        Frame(Confirm());
        EXPECT_EQ(game->state, kStateRoundStart) << "the next round is prepared";
        EXPECT_EQ(game->round, 2);
        EXPECT_EQ(game->dealer, 0) << "the winner deals";
        EXPECT_EQ(human->captured, 0u) << "the round is reset, the score stays";
        EXPECT_EQ(human->score, c.want);
    }
}

TEST_F(HanafudaRound, SixteenTurnsWithoutAStopPassTheDealAndTheLastRoundEndsTheMatch) {
    struct Case {
        int32_t dealer, round, rounds;
        int32_t wantState, wantDealer;
    };
    constexpr Case kCases[] = {{1, 1, 3, kStateRoundStart, 0}, {0, 1, 3, kStateRoundStart, 1}, {0, 3, 3, kStateMatchResult, 0}};
    for (const Case& c : kCases) {
        Seat(c.dealer, c.rounds);
        game->round = c.round;
        // The dealer plays the first turn and the players alternate, so the sixteenth and last
        // turn belongs to the other player. With the turn count one short of the limit, ending
        // this turn ends the round.
        game->currentPlayer = 1 - c.dealer;
        game->turns = kTurnsPerRound - 1;
        game->state = kStateEndOfTurn;
        Frame();
        ASSERT_EQ(game->state == kStateNoCombination || game->state == kStateMatchResult, true);
        EXPECT_EQ(game->currentPlayer, c.dealer);
        // Before the last round the screen stays until confirm. In the last round there is no next
        // deal to announce, so the match goes on to its result without a button.
        if (c.round < c.rounds) {
            Frame();
            EXPECT_TRUE(game->screen->IsItemShown(0, kItemMessage)) << "no combination: the dealer changes";
            Frame();
            EXPECT_EQ(game->state, kStateNoCombination) << "waits for confirm";
            Frame(Confirm());
        } else {
            Frame();
        }
        EXPECT_EQ(game->state, c.wantState);
        EXPECT_EQ(game->dealer, c.wantDealer);
        EXPECT_EQ(game->currentPlayer, c.wantDealer);
        if (c.round < c.rounds) {
            EXPECT_EQ(game->round, c.round + 1);
            EXPECT_TRUE(game->screen->IsItemShown(0, c.wantDealer == 0 ? kItemDealer0 : kItemDealer1));
            EXPECT_FALSE(game->screen->IsItemShown(0, c.wantDealer == 0 ? kItemDealer1 : kItemDealer0));
        }
    }
}

TEST_F(HanafudaRound, ASpecialHandScoresSixAndEndsTheRoundForEitherPlayer) {
    struct Case {
        int32_t player;
        int32_t hand[8];
        int32_t wantPhase;
    };
    // Phase 0 is four cards of one month and phase 1 is four pairs. The first hand has four of
    // month 0 and also pairs in months 4 and 8, and it counts as the four. The second has pairs in
    // months 0 to 3.
    constexpr Case kCases[] = {
        {0, {0, 1, 2, 3, 16, 17, 32, 33}, 0},  // four of January
        {1, {0, 1, 4, 5, 8, 9, 12, 13}, 1},    // four pairs, reached only by a direct test
        {1, {20, 21, 22, 23, 16, 24, 32, 40}, 0},
    };
    for (const Case& c : kCases) {
        Seat(0);
        game->table->Clear();
        for (int32_t i = 0; i < 8; ++i) {
            CCard* card = Put(c.player, i, c.hand[i]);
            // The cards are first turned away from flip 0 and given time to get there. The later
            // check for a target of 0 then proves that the special hand turned the CPU's cards
            // over.
            card->Flip(1, 1.0f, 0);
            for (int32_t f = 0; f < 3; ++f) card->Update();
        }
        game->state = kStateChooseHand;
        game->TestSpecialHands();
        ASSERT_EQ(game->state, kStateSpecialHand);
        EXPECT_EQ(game->currentPlayer, c.player);
        EXPECT_EQ(game->phase, c.wantPhase);
        if (c.player == 1) {
            EXPECT_EQ(game->table->HandSlot(1, 7)->card->targetFlip, 0) << "the CPU's hand is shown";
        }
        // The points are given when step leaves 0, after the announcement has run, so the score is
        // read only then.
        for (int32_t f = 0; f < 800 && game->step == 0; ++f) Frame();
        ASSERT_EQ(game->step, 1) << game->state << " " << game->stepStarted << " " << game->screen->banner << " t" << game->screen->bannerTimer << " w" << game->wait << " o" << game->overlayOpen;
        EXPECT_EQ(game->players[c.player]->score, kSpecialHandPoints);
        EXPECT_TRUE(game->screen->IsItemShown(0, kItemResult));
        Frame(Confirm());
        EXPECT_EQ(game->state, kStateNextRound);
        EXPECT_EQ(game->dealer, c.player) << "the holder deals next";
        Frame();
        EXPECT_EQ(game->state, kStateRoundStart);
        EXPECT_EQ(game->round, 2);
    }
}

TEST_F(HanafudaRound, TheRoundsScreensTellWhoWonOrThatTheDealerChanges) {
    struct Case {
        int32_t state, player, round;
        const char* want;  // null: no message
    };
    const Case kCases[] = {
        {kStateSettleRound, 0, 1, "あなたの勝ちです！"},
        {kStateSettleRound, 1, 1, "あなたの負けです。"},
        {kStateNoCombination, 1, 1, "役が成立しなかったので、親が変わります。"},
        {kStateNoCombination, 1, 3, nullptr},
    };
    // Nothing is updated in this test: the state is set as already started at step 1 and drawn
    // once, so the texts checked come from drawing alone.
    for (const Case& c : kCases) {
        Seat(c.player, 3);
        game->round = c.round;
        game->state = c.state;
        game->step = 1;
        game->stepStarted = 1;
        // The game is shared by the cases, so the message of the case before is cleared. Otherwise
        // the last case, the final round with no dealer change to tell, would find the old text.
        game->screen->message = nullptr;
        game->players[c.player]->combinations = kYakuRedPoems;
        game->players[c.player]->captured = (1ull << 2) | (1ull << 6) | (1ull << 10);
        SceneCameras.currentPass = 22;
        action->Draw();
        // The pass is shared by the whole program, so it is put back before the next case or test
        // runs.
        SceneCameras.currentPass = 0;
        if (c.want == nullptr)
            EXPECT_EQ(game->screen->message, nullptr);
        else
            EXPECT_STREQ(game->screen->message, c.want);
        if (c.state == kStateSettleRound) {
            EXPECT_STREQ(game->screen->combinationNames[0], "赤短") << "the panel lists the player's combinations";
            EXPECT_EQ(game->screen->combinationOwner, c.player == 0 ? game->playerName : game->opponentName);
        }
    }
}

TEST_F(HanafudaRound, AOneRoundMatchIsPlayedFromTheDealToTheResult) {
    Seat(0, 1);
    int32_t frames = 0;
    int32_t ending = -1, ender = -1;  // the state the round ended in and its player
    while (game->state != kStateMatchResult && frames < 40000) {
        // Only the first end state seen is kept, together with the current player at that moment,
        // because the states that follow may change whose turn it is.
        if (ending < 0 && (game->state == kStateSettleRound || game->state == kStateNoCombination ||
                           game->state == kStateSpecialHand)) {
            ending = game->state;
            ender = game->currentPlayer;
        }
        // The human plays its first card, takes the first match and stops whenever it may.
        const bool choosing = (game->currentPlayer == 0 &&
                               (game->state == kStateChooseHand || game->state == kStateChooseField ||
                                game->state == kStateKoiKoiChoice)) ||
                              game->state == kStateSettleRound;
        // Cursor 1 is the answer to stop. It is set before the frame that presses confirm, so the
        // human never calls koi-koi, while the CPU still decides for itself.
        if (game->state == kStateKoiKoiChoice && game->currentPlayer == 0) game->screen->koiKoiCursor = 1;
        Frame(choosing || game->state == kStateNoCombination || game->state == kStateSpecialHand ? Confirm() : 0);
        ++frames;
    }
    ASSERT_EQ(game->state, kStateMatchResult) << "after " << frames << " frames";
    EXPECT_EQ(game->table->refusedPlacements, 0);
    // Only the round's scorer has points: the stopping player its round total, a special hand six, and
    // nobody when sixteen turns passed without a stop.
    const int32_t scores[2] = {game->players[0]->score, game->players[1]->score};
    ASSERT_NE(ending, -1) << "the round ended in none of its end states";
    if (ending == kStateNoCombination) {
        EXPECT_EQ(scores[0], 0);
        EXPECT_EQ(scores[1], 0);
    } else {
        // The deal is not fixed, so the size of a stopping player's score is unknown. It can only
        // be checked that it is above 0 and that the other player got nothing.
        EXPECT_EQ(scores[1 - ender], 0) << "state " << ending;
        if (ending == kStateSpecialHand)
            EXPECT_EQ(scores[ender], 6);
        else
            EXPECT_GT(scores[ender], 0);
    }
}

}  // namespace

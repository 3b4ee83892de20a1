// One round of koi-koi, from the deal to the round's settlement: the game object's states 11-25.
#include "src/minigame/10Hanafuda/hanafuda_game.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mngHanafuda {

namespace {

constexpr int32_t kRoundLayout = 0;
constexpr float kMonthCardPosition[4] = {0.143f, 0.0f, 0.05f, 0.0f};
constexpr int32_t kMonthCardTurn = -728;
constexpr int32_t kCapturedTurn = -8192;
constexpr float kDealSpeed = 0.125f;
constexpr int32_t kDealInterval = 45;
// Equal to the delay StateDeal gives the flip of the human's first card, so the cue goes with the
// hand turning face up.
constexpr int32_t kDealCueAt = 360;
// One past the cue's time: StateDeal raises the timer before comparing, so a skipped deal reads
// 362 and the equality test cannot match.
constexpr int32_t kDealSkippedTimer = 361;
constexpr int32_t kCpuPauseFrames = 15;  // the CPU's hand card waits until the timer passes this
// The counter is raised before the comparison, so 60 calls return early and the 61st moves on.
constexpr int32_t kShowCombinationFrames = 61;
constexpr int32_t kCpuChoiceTakenAfter = 90;
constexpr int32_t kChoiceWait = 30;
// This and the banner table below are indexed by the kind of special hand: 0 for four cards of one
// month, 1 for four pairs.
constexpr uint32_t kSpecialHandVoice[2] = {0x0F, 0x10};
constexpr int32_t kSpecialHandBanner[2] = {13, 14};
constexpr uint32_t kKoiKoiVoiceCue = 0;

// Announcements, five lights down to chaff: banner, cue and the protagonist's voice line.
struct Announcement {
    uint32_t bit;
    int32_t banner;
    uint32_t cue;
    uint32_t voice;
};
// The order of the rows is the order of announcement, since StateAnnounce takes the first row
// whose bit is still set. The voice is the low half of a cue number whose high half is the
// protagonist's sheet.
constexpr Announcement kAnnouncements[] = {
    {0x40000000, 1, 0x91001A, 0x01},  {0x20000000, 2, 0x91001A, 0x02},  {0x10000000, 4, 0x91001A, 0x03},
    {0x08000000, 3, 0x910019, 0x04},  {0x04000000, 6, 0x910019, 0x05},  {0x02000000, 7, 0x910019, 0x06},
    {0x01000000, 5, 0x910019, 0x09},  {0x00800000, 8, 0x910019, 0x0A},  {0x00400000, 9, 0x910019, 0x0B},
    {0x00200000, 11, 0x910018, 0x0C}, {0x00100000, 10, 0x910018, 0x0D}, {0x00080000, 12, 0x910018, 0x0E},
};

void PlayRoundCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

}  // namespace

// Records the item in shownItems as well as showing it. The states that hide the message and
// result items reset the whole mask to 0; the dealer marks bypass it.
void CHanafudaGame::NoteShown(int32_t item) {
    screen->ShowItem(kRoundLayout, item);
    shownItems |= ShownBit(item);
}

// Also hands the new dealer the turn, so the dealer plays first in the next round.
void CHanafudaGame::ShowDealer(int32_t player) {
    dealer = currentPlayer = player;
    screen->ShowItem(kRoundLayout, player == 0 ? kItemDealer0 : kItemDealer1);
    screen->HideItem(kRoundLayout, player == 0 ? kItemDealer1 : kItemDealer0);
}

// Reads the winner from currentPlayer, so it has to run before the turn passes on. A protagonist
// outside 0 to 3 has no voice sheet and stays silent.
void CHanafudaGame::RoundVoice() {
    if (protagonist < 0 || protagonist > 3) return;
    PlayRoundCue(kProtagonistVoiceSheets[protagonist] << 16 | (currentPlayer == 0 ? kRoundWonByHumanCue : kRoundWonByCpuCue));
}

// The deal is tested against the dealer, so the dealer of the coming round must be set before this
// is called.
void CHanafudaGame::PrepareRound() {
    do {
        deck->Shuffle(table->deckPosition);
    } while (!deck->IsDealAcceptable(dealer));
    // Rounds count from 1 and months from 0, held within 0 to 11: round 5 gives month 4 and card
    // 16, while round 13 still gives month 11 and card 44.
    const int32_t month = round < 1 ? 0 : round > 12 ? 11 : round - 1;
    *monthCard = deck->cards[4 * month];
    // These moves act on the month card's own copy and must follow the assignment, which would
    // overwrite the pose they set.
    monthCard->MoveTo(kMonthCardPosition, 1.0f, 0, 0, 0, 0);
    monthCard->Flip(1, 1.0f, 0);
    monthCard->RotateTo(kMonthCardTurn, 1.0f, 0);
}

void CHanafudaGame::StateRoundStart() {
    if (stepStarted == 0) {
        PrepareRound();
        stepStarted = 1;
    }
    // StartNextRound arrives with stepStarted already 1, so the shuffle is not repeated and this
    // wait is all that is left before the deal.
    if (!deck->AreAllIdle()) return;
    state = kStateDeal;
    stepStarted = 0;
    turns = 0;
    timer = 0;
    dealCuePlaying = 0;
    roundTotals[0] = roundTotals[1] = 0;
    monthCard->Flip(0, 0.25f, 0);
}

void CHanafudaGame::StateDeal() {
    if (stepStarted == 0) {
        const int32_t nonDealer = 1 - dealer;
        // The whole deal is assigned in this one call; the delays merely spread the motion out.
        // The slots therefore hold their cards long before those cards arrive.
        for (int32_t i = 0; i < kHandSlots; ++i) {
            // Each pass gives a card to the non-dealer, the dealer and the field, 15 apart. For i
            // = 2 the delays are 90, 105 and 120, and the next pass starts at 135.
            const int32_t d = kDealInterval * i;
            const struct {
                int32_t player;
                int32_t delay;
            } hands[2] = {{nonDealer, d}, {dealer, d + 15}};
            for (const auto& h : hands) {
                CCard* card = deck->DrawNext();
                if (card == nullptr) continue;
                CardHandSlot* slot = table->HandSlot(h.player, i);
                slot->card = card;
                card->MoveTo(slot->position, kDealSpeed, h.delay, 0, 0, 0);
                card->shadow = 0;
            }
            if (CCard* card = deck->DrawNext()) {
                card->Flip(0, 1.0f, 0);
                table->PlaceOnField(card, kDealSpeed, d + 30);
            }
        }
        // Turns up the human's hand from left to right, 5 apart: slot 3 starts at 375. The CPU's
        // cards stay as dealt.
        for (int32_t i = 0; i < kHandSlots; ++i)
            if (CCard* card = table->HandSlot(0, i)->card) card->Flip(0, 0.0625f, 360 + 5 * i);
        stepStarted = 1;
    }
    if (ConfirmPressed(listener)) {
        // The human may skip the deal: every card lands at once and the deal's end cue is never due.
        deck->FinishAllMotions();
        timer = kDealSkippedTimer;
        if (dealCuePlaying != 0) snd_cue::Stop(dealCue, 0);
    }
    if (++timer == kDealCueAt) {
        snd_cue::Play(kDealEndCue, &dealCue, 0, 0);
        dealCuePlaying = 1;
    }
    if (!deck->AreAllIdle()) return;
    state = kStateChooseHand;
    stepStarted = 0;
    timer = 0;
    if (players[currentPlayer] != nullptr) players[currentPlayer]->BeginTurn();
    table->GatherTriples();
    // Runs after the normal start of the turn is set up, because a special hand replaces the state
    // and the current player chosen above.
    TestSpecialHands();
    if (dealer == 1) wait = 30;
}

// Starts the flips 20 apart. StateSpecialHand waits for the cards to be idle, so its banner comes
// after the last one has turned.
void CHanafudaGame::RevealCpuHand() {
    for (int32_t i = 0; i < kHandSlots; ++i)
        if (CCard* card = table->HandSlot(1, i)->card) card->Flip(0, 0.0625f, 20 * i);
    snd_cue::Play(kDealEndCue, &dealCue, 0, 0);
}

void CHanafudaGame::TestSpecialHands() {
    // Later matches override earlier ones. The deal test keeps the CPU's special hands out of the game;
    // they are still honoured should a deal ever carry one.
    const struct {
        int32_t player;
        bool held;
        int32_t kind;
    } hands[4] = {{0, table->HasFourOfOneMonth(0), 0},
                  {1, table->HasFourOfOneMonth(1), 0},
                  {0, table->HasFourPairs(0), 1},
                  {1, table->HasFourPairs(1), 1}};
    for (const auto& h : hands) {
        if (!h.held) continue;
        if (h.player == 1) RevealCpuHand();
        currentPlayer = h.player;
        state = kStateSpecialHand;
        // Here phase carries the kind of hand, not the half of the turn. StateSpecialHand sets it
        // back to 0 on leaving, as the next turn must begin with the hand card.
        phase = h.kind;
    }
}

// Runs in three stages: stepStarted 0 waits for the cards and starts the banner, step 0 waits for
// the banner to end, and step 1 waits for the confirm button.
void CHanafudaGame::StateSpecialHand() {
    const int32_t kind = phase != 0 ? 1 : 0;
    if (stepStarted == 0) {
        if (!deck->AreAllIdle()) return;
        screen->StartBanner(kSpecialHandBanner[kind]);
        PlayRoundCue(kBigYakuCue);
        if (currentPlayer == 0 && protagonist >= 0 && protagonist < 4)
            PlayRoundCue(kProtagonistYakuSheets[protagonist] << 16 | kSpecialHandVoice[kind]);
        stepStarted = 1;
        return;
    }
    if (step == 0) {
        if (screen->UpdateBanner() == 0) return;
        step = 1;
        NoteShown(kItemMessage);
        NoteShown(kItemResult);
        // Added in the same call that sets step to 1, so the points are counted once however long
        // the message stays up.
        if (players[currentPlayer] != nullptr) players[currentPlayer]->score += kSpecialHandPoints;
        return;
    }
    if (!ConfirmPressed(listener)) return;
    PlayRoundCue(kConfirmCue);
    state = kStateNextRound;
    stepStarted = step = phase = 0;
    shownItems = 0;
    screen->HideItem(kRoundLayout, kItemMessage);
    screen->HideItem(kRoundLayout, kItemResult);
    // The voice is left out after the last round, where StateNextRound goes straight to the match
    // result.
    if (round < rounds) RoundVoice();
    ShowDealer(currentPlayer);
}

// The field cards of the chosen card's month: the last one is the target, their number the step.
static int32_t CountFieldMatches(CCardTable& table, const CCard* card, CCard** last) {
    int32_t n = 0;
    *last = nullptr;
    if (card == nullptr) return 0;
    for (CardFieldSlot& slot : table.field) {
        // Compares a slot's own card and not the cards stacked in it, so a stack counts as one
        // match and asks for no choice.
        if (slot.card == nullptr || slot.card->month != card->month) continue;
        *last = slot.card;
        ++n;
    }
    return n;
}

void CHanafudaGame::StateChooseHand() {
    if (!deck->AreAllIdle()) return;
    CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr) return;
    agent->ChooseHandCard();
    if (agent->decided == 0 || agent->chosenHandCard == nullptr) return;
    // The match count travels on in step: 0 goes straight to StatePlayCard, 1 passes through
    // StateChooseField without asking, and 2 or more lets the player choose.
    step = CountFieldMatches(*table, agent->chosenHandCard, &targetCard);
    state = step > 0 ? kStateChooseField : kStatePlayCard;
}

void CHanafudaGame::StateChooseField() {
    CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr) return;
    if (stepStarted == 0) {
        // Has to run for a single match too, because the target below is read from the agent's
        // chosenFieldCard in both cases.
        agent->PrepareFieldChoice();
        stepStarted = 1;
    }
    if (step > 1) agent->ChooseFieldCard();
    if (agent->decided != 0 || step == 1) {
        // From here on step no longer counts matches: StatePlayCard reads 1 as a capture and 0 as
        // a card without a partner.
        step = 1;
        state = kStatePlayCard;
        targetCard = agent->chosenFieldCard;
        stepStarted = 0;
        // Phase 0 is the hand card's half of the turn. In phase 1 the chosen card came from the
        // deck, so no hand slot has to be emptied.
        if (phase == 0) {
            for (int32_t i = 0; i < kHandSlots; ++i) {
                CardHandSlot* slot = table->HandSlot(currentPlayer, i);
                if (slot->card == agent->chosenHandCard) slot->card = nullptr;
            }
        }
        return;
    }
    // Going back is possible for a hand card with several matches. A single match has already
    // returned above, and a drawn card cannot be put back.
    if (currentPlayer == 0 && phase == 0 && CancelPressed(listener)) {
        state = kStateChooseHand;
        agent->BeginTurn();
        stepStarted = 0;
    }
}

void CHanafudaGame::CaptureCard() {
    CHanafudaAgent* agent = players[currentPlayer];
    CCard* q = agent->chosenHandCard;
    if (q == nullptr || targetCard == nullptr) return;
    if (currentPlayer == 1) q->Flip(0, 1.0f, 0);
    q->shadow = 0;
    targetCard->shadow = 0;
    q->RotateTo(kCapturedTurn, 0.75f, 0);
    // Only the hand card leaves the hand; the drawn card never was in it.
    if (phase == 0) table->CompactHand(currentPlayer);
    playedCard = q;
    capturePlayed = q;
    captureTarget = targetCard;
    q->SetOwner(currentPlayer);
    targetCard->SetOwner(currentPlayer);
    // Remembered for StateAfterCapture, which empties the slot's stack; -1 means the target was in
    // no field slot.
    captureSlot = -1;
    for (int32_t i = 0; i < kFieldSlots; ++i) {
        CardFieldSlot& slot = table->field[i];
        if (slot.card != targetCard) continue;
        captureSlot = i;
        // Frees the slot's own card but leaves its stack in place, because StateAfterCapture still
        // has to scale those cards down.
        slot.card = nullptr;
        if (slot.stackCount == 3) {
            for (CCard* under : slot.stacked) {
                if (under == nullptr) continue;
                under->SetOwner(currentPlayer);
                under->shadow = 0;
            }
        }
        break;
    }
    // Comes after the new owner is set on all the captured cards, and before asking for new
    // combinations, so that the answer takes this capture into account.
    agent->UpdateCaptures();
    const uint32_t fresh = agent->TakeNewCombinations(0);
    // Splits a sideways shift of 0.02 evenly over two axes, about 0.0141 on each, so the played
    // card lies diagonally across the captured one and 0.02 above it.
    const float d = 0.02f / std::sqrt(2.0f);
    const float onTop[4] = {targetCard->position[0] + d, targetCard->position[1] + 0.02f, targetCard->position[2] + d,
                            targetCard->position[3]};
    q->MoveTo(onTop, 0.75f, 0, 0, fresh != 0 ? 2 : 1, 1);
    // Sends StatePlayCard to its last stage, which waits for the cards to land before announcing.
    stepStarted = 2;
}

void CHanafudaGame::PlaceUnmatched() {
    CHanafudaAgent* agent = players[currentPlayer];
    CCard* q = agent->chosenHandCard;
    if (phase == 0) {
        playedCard = q;
        if (q != nullptr) {
            if (currentPlayer == 1) q->Flip(0, 1.0f, 0);
            // A full field refuses the card: it stays in the hand and the turn goes on with the draw.
            if (table->PlaceOnField(q, kDealSpeed, 0) != nullptr) {
                q->shadow = 1;
                // The card is looked up by pointer and removed once the field has accepted it;
                // closing the gap comes last, since it moves the other cards to new slots.
                for (int32_t i = 0; i < kHandSlots; ++i)
                    if (table->HandSlot(currentPlayer, i)->card == q) table->HandSlot(currentPlayer, i)->card = nullptr;
                table->CompactHand(currentPlayer);
            }
        }
        state = kStateDrawFromDeck;
        timer = step = 0;
        phase = 1;
        stepStarted = 0;
        return;
    }
    if (q != nullptr) table->PlaceOnField(q, kDealSpeed, 0);
    playedCard = nullptr;
    // The drawn card matched nothing, but the hand card may have completed a combination earlier
    // in this turn. Entering StateAfterCapture with stepStarted 1 skips the tidying and, as phase
    // is still 1, leads on to showing it.
    if (agent->newCombination != 0) {
        state = kStateAfterCapture;
        stepStarted = 1;
    } else {
        state = kStateEndOfTurn;
        phase = 0;
    }
}

void CHanafudaGame::StatePlayCard() {
    CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr) return;
    // A drawn card without a partner is put down at once, with no pause for the CPU.
    if (step == 0 && phase == 1) {
        PlaceUnmatched();
        return;
    }
    if (stepStarted == 0) {
        if (currentPlayer == 1) timer = 0;
        stepStarted = 1;
        return;
    }
    if (stepStarted == 1) {
        // The CPU's hand card is played after a short pause, as if it were thinking.
        if (currentPlayer == 1 && phase == 0 && ++timer <= kCpuPauseFrames) return;
        if (step == 1)
            CaptureCard();
        else
            PlaceUnmatched();
        return;
    }
    // Reached after a capture only, since PlaceUnmatched moves on to another state by itself.
    if (!deck->AreAllIdle()) return;
    state = kStateAnnounce;
    playedCard = nullptr;
    targetCard = nullptr;
    timer = step = stepStarted = 0;
}

void CHanafudaGame::StateAnnounce() {
    CHanafudaAgent* agent = players[currentPlayer];
    if (stepStarted == 0) {
        announceBits = agent != nullptr ? agent->TakeNewCombinations(1) : 0;
        stepStarted = 1;
        return;
    }
    // Holds back the next announcement until the running banner ends. It has to let the call
    // through when no banner is running, or the first would never start.
    if (screen->UpdateBanner() == 0) return;
    for (const Announcement& a : kAnnouncements) {
        if ((announceBits & a.bit) == 0) continue;
        // Clearing the bit moves the next pass on to the following row: bits 0x10200000 show
        // banner 4, then banner 11, and then the state ends.
        announceBits &= ~a.bit;
        screen->StartBanner(a.banner);
        PlayRoundCue(a.cue);
        if (currentPlayer == 0 && protagonist >= 0 && protagonist < 4)
            PlayRoundCue(kProtagonistYakuSheets[protagonist] << 16 | a.voice);
        return;
    }
    announceBits = 0;
    state = kStateAfterCapture;
    stepStarted = 0;
}

void CHanafudaGame::StateAfterCapture() {
    CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr) return;
    if (stepStarted == 0) {
        table->ArrangeCaptured(currentPlayer, agent->captured, *deck);
        for (CCard* card : {capturePlayed, captureTarget})
            if (card != nullptr) card->ScaleTo(0.75f, 0.25f, 0);
        if (CardFieldSlot* slot = table->FieldSlotAt(captureSlot); slot != nullptr && slot->stackCount == 3) {
            for (CCard*& under : slot->stacked) {
                if (under != nullptr) under->ScaleTo(0.75f, 0.25f, 0);
                // The loop variable is a reference, so this empties the slot's own entry and not a
                // copy of the pointer.
                under = nullptr;
            }
            slot->stackCount = 0;
        }
        capturePlayed = captureTarget = nullptr;
        captureSlot = -1;
        stepStarted = 1;
    }
    if (!deck->AreAllIdle()) return;
    // After the hand card the turn goes on with the deck. A combination made in the first half is
    // thus shown only when the drawn card is dealt with too.
    if (phase == 0) {
        state = kStateDrawFromDeck;
        phase = 1;
    } else {
        if (agent->newCombination != 0) {
            state = kStateShowCombinations;
            // Both totals are refreshed, not just the current player's, because the CPU's decision
            // to stop weighs one against the other.
            for (int32_t p = 0; p < 2; ++p)
                if (players[p] != nullptr)
                    roundTotals[p] = screen->DrawCombinations(players[p]->combinations, players[p]->captured,
                                                              p == 0 ? playerName : opponentName);
        } else {
            state = kStateEndOfTurn;
        }
        phase = 0;
    }
    stepStarted = 0;
}

void CHanafudaGame::StateDrawFromDeck() {
    CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr || !deck->AreAllIdle()) return;
    if (stepStarted == 0) {
        CCard* card = deck->DrawNext();
        if (card == nullptr) {
            // An empty deck has nothing to turn: the turn ends.
            state = kStateEndOfTurn;
            phase = 0;
            return;
        }
        playedCard = card;
        // The drawn card takes the hand card's place, so the same matching and capturing code
        // serves both halves of the turn; phase 1 keeps that code away from the hand.
        agent->chosenHandCard = card;
        card->Flip(0, 0.125f, 0);
        PlayRoundCue(kDeckTurnCue);
        stepStarted = 1;
        return;
    }
    // Matching waits until the card has finished turning over, as this line is reached on a later
    // call with the deck idle.
    step = CountFieldMatches(*table, agent->chosenHandCard, &targetCard);
    state = step > 0 ? kStateChooseField : kStatePlayCard;
    stepStarted = 0;
    playedCard = nullptr;
}

// Draws the combination list as well as returning its total, so calling it for the number alone
// still puts the list on the screen.
int32_t CHanafudaGame::CurrentTotal() {
    const CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr) return 0;
    return screen->DrawCombinations(agent->combinations, agent->captured, currentPlayer == 0 ? playerName : opponentName);
}

void CHanafudaGame::StateShowCombinations() {
    if (stepStarted == 0) {
        NoteShown(kItemResult);
        stepStarted = 1;
    }
    roundTotals[currentPlayer] = CurrentTotal();
    if (++step < kShowCombinationFrames) return;
    // Hands are closed up after a card is played, so an empty first slot means that the whole hand
    // is spent.
    if (table->HandSlot(currentPlayer, 0)->card == nullptr) {
        // A spent hand has no koi-koi to call: the round is scored.
        state = kStateSettleRound;
        NoteShown(kItemMessage);
    } else {
        state = kStateKoiKoiChoice;
        PlayRoundCue(kConfirmCue);
    }
    screen->ResetKoiKoiChoice();
    stepStarted = step = 0;
}

void CHanafudaGame::StateKoiKoiChoice() {
    CHanafudaAgent* agent = players[currentPlayer];
    if (agent == nullptr) return;
    // Stage 0 waits for an answer; 1 stands for koi-koi and 2 for stopping. The answer is carried
    // out once the window has stopped blinking.
    if (choiceStage == 0) {
        bool taken = false;
        if (currentPlayer == 0) {
            screen->UpdateKoiKoiChoice();
            taken = ConfirmPressed(screen->listener);
        } else {
            // The decision of the CPU's last choice (an earlier turn's koi-koi) must not answer this one.
            if (stepStarted == 0) agent->ClearDecisionCache();
            stepStarted = 1;
            const int32_t score0 = players[0] != nullptr ? players[0]->score : 0;
            // The CPU's answer is fed in again on each call and moves the same cursor the human
            // uses, so the code below need not know who decided.
            screen->FeedKoiKoiChoice(agent->DecideStop(difficulty, score0, roundTotals[0], roundTotals[1]));
            taken = screen->koiKoiCount > kCpuChoiceTakenAfter;
        }
        if (!taken) return;
        PlayRoundCue(kDecideCue);
        screen->StartWindowBlink();
        if (screen->koiKoiCursor == 0) {
            choiceStage = 1;
            if (currentPlayer == 1)
                agent->KoiKoiCue();
            else if (protagonist >= 0 && protagonist < 4)
                PlayRoundCue(kProtagonistYakuSheets[protagonist] << 16 | kKoiKoiVoiceCue);
        } else {
            choiceStage = 2;
        }
        wait = kChoiceWait;
        stepStarted = 0;
        return;
    }
    if (screen->IsWindowBlinking()) return;
    // Koi-koi scores nothing here: the items are hidden and the round goes on with the other
    // player.
    if (choiceStage == 1) {
        state = kStateEndOfTurn;
        screen->HideItem(kRoundLayout, kItemResult);
        screen->HideItem(kRoundLayout, kItemMessage);
        shownItems = 0;
    } else {
        state = kStateSettleRound;
        NoteShown(kItemMessage);
    }
    choiceStage = 0;
}

void CHanafudaGame::StateEndOfTurn() {
    if (!deck->AreAllIdle()) return;
    // The turn also passes after the last card. Sixteen swaps bring it back to the dealer, which
    // is why StateNoCombination can name the new dealer from currentPlayer: if 0 dealt, it is 0
    // again and 1 becomes dealer.
    currentPlayer = 1 - currentPlayer;
    ++turns;
    stepStarted = 0;
    playedCard = nullptr;
    if (turns < kTurnsPerRound) {
        if (players[currentPlayer] != nullptr) players[currentPlayer]->BeginTurn();
        state = kStateChooseHand;
        return;
    }
    state = kStateNoCombination;
    step = 1;
}

// Clears the table and the agents before shuffling for the new round. Callers set the dealer
// first, because PrepareRound tests the deal against it.
void CHanafudaGame::StartNextRound() {
    table->Clear();
    for (CHanafudaAgent* agent : players)
        if (agent != nullptr) agent->ResetRound();
    ++round;
    state = kStateRoundStart;
    PrepareRound();
    stepStarted = 1;  // the round is prepared: state 11 only waits for the cards
    deck->UpdateCards();
}

void CHanafudaGame::EndMatchPlay() {
    state = kStateMatchResult;
    SetActionPauseMenu(GetActionById(kSelectPauseActionId), 0);
}

void CHanafudaGame::StateSettleRound() {
    const int32_t t = CurrentTotal();
    if (stepStarted == 0) {
        // A total exactly at the threshold is doubled as well. The bonus needs both the advanced
        // rules to be open and the option to be on.
        const bool doubled = IsKoiKoiAdvancedOpen() && doubleAtSeven != 0 && t >= kDoubleAtSevenPoints;
        if (players[currentPlayer] != nullptr) players[currentPlayer]->score += doubled ? 2 * t : t;
        // Later calls redraw the list and wait for the confirm button without adding the score
        // again.
        stepStarted = 1;
    }
    if (!ConfirmPressed(listener)) return;
    PlayRoundCue(kConfirmCue);
    screen->HideItem(kRoundLayout, kItemResult);
    screen->HideItem(kRoundLayout, kItemMessage);
    shownItems = 0;
    stepStarted = step = 0;
    if (round >= rounds) {
        EndMatchPlay();
        return;
    }
    RoundVoice();
    if (players[1] != nullptr) {
        if (currentPlayer == 0)
            players[1]->RoundLostCue();
        else
            players[1]->RoundWonCue();
    }
    // The winner deals the next round.
    if (currentPlayer != dealer) ShowDealer(currentPlayer);
    // By now the winner is both dealer and current player: either ShowDealer has just set it, or
    // the dealer won and nothing had to change.
    StartNextRound();
}

void CHanafudaGame::StateNoCombination() {
    if (step == 1 && stepStarted == 0) {
        if (round < rounds) {
            NoteShown(kItemMessage);
            stepStarted = 1;
        } else {
            // The last round has no next dealer to announce, so step 0 skips the confirm and the
            // match ends within this same call.
            step = 0;
        }
    }
    if (step == 1) {
        if (!ConfirmPressed(listener)) return;
        PlayRoundCue(kConfirmCue);
        step = stepStarted = 0;
        screen->HideItem(kRoundLayout, kItemMessage);
        shownItems = 0;
        // Sixteen turns without a stop: the deal passes to the other player.
        if (round < rounds) ShowDealer(currentPlayer == 1 ? 0 : 1);
    }
    if (round < rounds)
        StartNextRound();
    else
        EndMatchPlay();
}

// Follows a special hand. Unlike StartNextRound it leaves stepStarted at 0, so StateRoundStart
// does the shuffling.
void CHanafudaGame::StateNextRound() {
    if (round >= rounds) {
        EndMatchPlay();
        return;
    }
    table->Clear();
    for (CHanafudaAgent* agent : players)
        if (agent != nullptr) agent->ResetRound();
    ++round;
    state = kStateRoundStart;
    stepStarted = 0;
}

void CHanafudaGame::DrawRoundScreens() {
    CHanafudaAgent* agent = currentPlayer == 0 || currentPlayer == 1 ? players[currentPlayer] : nullptr;
    const char* verdict = currentPlayer == 0 ? "あなたの勝ちです！" : "あなたの負けです。";
    switch (state) {
        case kStateSpecialHand:
            // Waits for the banner to be over, which is when step leaves 0, so the message does
            // not cover it.
            if (step != 0 && deck->AreAllIdle()) {
                screen->DrawMessage(verdict);
                // A special hand is held and not captured, so its combination is passed in
                // directly with no captured cards; phase still tells which of the two it is.
                screen->DrawCombinations(phase == 0 ? kYakuFourOfMonth : kYakuFourPairs, 0,
                                         currentPlayer == 0 ? playerName : opponentName);
            }
            break;
        case kStateChooseHand:
        case kStateChooseField:
            // Only the human has cursors to draw; the CPU's draw hooks are empty.
            if (agent != nullptr) {
                agent->DrawHandCursor();
                if (state == kStateChooseField) {
                    if (agent->chosenFieldCard != nullptr) agent->DrawFieldCursor();
                    agent->DrawMatches();
                }
            }
            break;
        case kStateShowCombinations:
        case kStateKoiKoiChoice:
        case kStateSettleRound:
            // Called for its drawing; the total it returns is not needed here.
            CurrentTotal();
            if (state == kStateKoiKoiChoice && overlayOpen == 0) screen->DrawKoiKoiWindow();
            if (state == kStateSettleRound) screen->DrawMessage(verdict);
            break;
        case kStateNoCombination:
            if (round < rounds) screen->DrawMessage("役が成立しなかったので、親が変わります。");
            break;
        default:
            break;
    }
}

}  // namespace mngHanafuda

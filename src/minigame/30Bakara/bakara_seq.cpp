/*
 * Runs the coups as a state machine: Step takes up the requested state, calls its enter function
 * once and then its update function step by step, until an update asks for another state with
 * Goto. The current record holds the timer and pass marks of one state, and Goto wipes it. The
 * squeeze, the item window and the rules are pushed over a running state, whose record waits in a
 * single saved slot until Resume. A coup leads from side and stake through the deal, the third
 * cards and the settlement to a menu that starts the next coup or leaves. Most updates work in
 * passes and wait for cards, camera or talk between them.
 */
#include "src/minigame/30Bakara/bakara_seq.h"

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/squeeze.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_bakara {

namespace {

// Bits of the pressed-button mask that UpdateRules asks the listener for.
constexpr uint32_t kPageForward = 1u << 31;
constexpr uint32_t kPageBack = 1u << 30;
// The dealer's talk steps out of the way while the view is turned aside and comes back at the centre.
constexpr int32_t kTalkAside = 1;
constexpr int32_t kTalkAtCentre = 0;
// Open marks of the first cards (Player, Banker) and of every later card.
constexpr int32_t kFirstOpenPlayer = 2;
constexpr int32_t kFirstOpenBanker = 3;
constexpr int32_t kLaterOpen = 0;
// Table marks by position in the hand, indexed with the number of cards the hand held before the
// deal: a Banker hand with one card gets its second at mark 5.
constexpr int32_t kPlayerPlaces[3] = {1, 2, 3};
constexpr int32_t kBankerPlaces[3] = {4, 5, 6};
// An index, not a count: the search in Deal includes it.
constexpr int32_t kLastShoePosition = kShoeCards - 1;
// Effects of the sound manager.
constexpr int32_t kSeCardTurned = 1;
constexpr int32_t kSeLoss = 11;
constexpr int32_t kSeWin = 10;
constexpr int32_t kSeContinue = 12;
constexpr int32_t kSeDeal = 13;

// Looked up at each use, so callers must be ready for null when the window is missing or the id
// belongs to another type.
CActionMinigameBet* StakeWindow() { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }

// Without a generator the result is 0, so a choice on its lowest bit falls to the even case, such
// as effect 4 rather than 5 after a win.
uint32_t SeqRandom() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

// Frames a table update stands for: 2 when the engine runs at 30 a second.
int32_t FrameStep() {
    // Adding a half rounds to the nearest whole number: 1.0 gives 1 and 2.0 gives 2. A ratio below
    // 0.5 would give 0 and stop the timers that count down by this step, hence the floor of 1.
    const int32_t n = int32_t(g_FrameRateRatioInverse + 0.5f);
    return n < 1 ? 1 : n;
}

// Puts each field back to its default, which also makes the next Step run the enter function of
// the state it takes up.
void ResetRecord(CBakaraSeqMng::StepRecord& r) { r = CBakaraSeqMng::StepRecord{}; }

}  // namespace

// Shuffles in place by swapping pairs, so the list keeps exactly its values and no entry is lost
// or doubled.
void SwapShuffle(int32_t* list, int32_t n) {
    // Without a generator every draw gives the same index and no pair of two could ever be drawn: the
    // list keeps its order.
    if (list == nullptr || n <= 1 || g_pMtRandom == nullptr) return;
    for (int32_t k = 0; k < kSeatShuffleSwaps; ++k) {
        int32_t a = 0;
        int32_t b = 0;
        // Draws again until the two indices differ, so each round really moves two entries. With a
        // single entry this loop could not end, which is why short lists return above.
        do {
            a = int32_t(SeqRandom() % uint32_t(n));
            b = int32_t(SeqRandom() % uint32_t(n));
        } while (a == b);
        const int32_t t = list[a];
        list[a] = list[b];
        list[b] = t;
    }
}

CBakaraSeqMng::CBakaraSeqMng(CBakaraManager* owner) : owner(owner) {
    using S = CBakaraSeqMng;
    // Both tables are indexed by state number, so their order must match the kSeq constants and a
    // new state needs an entry in each. The greeting, state 3, stands at index 3; states 0 to 2
    // have nothing to do on entry.
    const Op enters[kSeqStates] = {
        &S::EnterNothing,          &S::EnterNothing,          &S::EnterNothing,        &S::EnterGreeting,
        &S::EnterChooseSide,       &S::EnterPlaceBet,         &S::EnterDealFirstCards, &S::EnterPlayerSecondCard,
        &S::EnterBankerSecondCard, &S::EnterCheckNaturals,    &S::EnterPlayerThirdCard, &S::EnterBankerThirdCard,
        &S::EnterSettle,           &S::EnterContinueMenu,     &S::EnterLeave,          &S::EnterSqueeze,
        &S::EnterUseItem,          &S::EnterRules,
    };
    const Op updates[kSeqStates] = {
        &S::UpdateNothing,          &S::UpdateSeatCustomers,   &S::UpdateWaitLoad,        &S::UpdateGreeting,
        &S::UpdateChooseSide,       &S::UpdatePlaceBet,        &S::UpdateDealFirstCards,  &S::UpdatePlayerSecondCard,
        &S::UpdateBankerSecondCard, &S::UpdateCheckNaturals,   &S::UpdatePlayerThirdCard, &S::UpdateBankerThirdCard,
        &S::UpdateSettle,           &S::UpdateContinueMenu,    &S::UpdateLeave,           &S::UpdateSqueeze,
        &S::UpdateUseItem,          &S::UpdateRules,
    };
    for (int32_t i = 0; i < kSeqStates; ++i) {
        enter[i] = enters[i];
        update[i] = updates[i];
    }
}

// ---- records

void CBakaraSeqMng::Restart() {
    // Only the current record is cleared; the first state is merely requested here and taken up by
    // the next Step.
    ResetRecord(data.current);
    data.current.next = kSeqSeatCustomers;
}

// A request made by Goto during one step takes effect at the start of the next. Enter and the
// first update of a state run in the same step.
void CBakaraSeqMng::Step() {
    StepRecord& r = data.current;
    if (r.next != 0) {
        r.state = r.next;
        r.next = 0;
    }
    // Keeps state 0 and numbers beyond the tables from being used as an index; in those cases the
    // step calls nothing.
    if (r.state > 0 && r.state < kSeqStates) {
        if (r.entered == 1) {
            (this->*enter[r.state])();
            // Cleared after the enter function, so a state that is pushed aside and resumed later
            // goes on with its updates and is not entered a second time.
            data.current.entered = 0;
        }
        (this->*update[data.current.state])();
    }
    // Read after the update, so this sees a record that Goto has just reset or Resume has just put
    // back.
    if (data.current.state >= kSeqGreeting && owner->resources != nullptr && owner->resources->hud != nullptr)
        owner->resources->hud->DrawHands(owner->bankerSide, owner->playerSide);
}

// Covers the choice of side through the Banker's third card, except the first deal. The pushed
// states lie outside this range, so an interruption cannot be laid over another one and overwrite
// the saved record. A waiting change of state also rules it out.
bool CBakaraSeqMng::CanInterrupt() const {
    const StepRecord& r = data.current;
    return r.state >= kSeqChooseSide && r.state <= kSeqBankerThirdCard && r.state != kSeqDealFirstCards && r.next == 0;
}

// Accepts only the item window and the rules, and leaves it to the caller to ask CanInterrupt
// first. The talk is told 0 here and 1 again when either state ends.
void CBakaraSeqMng::Interrupt(int32_t n) {
    if (n != kSeqUseItem && n != kSeqRules) return;
    PushGoto(n);
    if (owner->resources != nullptr && owner->resources->talk != nullptr) owner->resources->talk->SetContinue(0);
}

// Wipes timer, value and pass marks before the request is written, so the order of these two lines
// matters. Code that runs after a Goto in the same update already sees the fresh record.
void CBakaraSeqMng::Goto(int32_t n) {
    ResetRecord(data.current);
    data.current.next = n;
}

// There is one saved slot, so a second push before Resume would lose the first state.
void CBakaraSeqMng::PushGoto(int32_t n) {
    data.saved = data.current;
    Goto(n);
}

// Brings the interrupted state back with its timer and pass marks, so it continues at the pass
// where it stopped.
void CBakaraSeqMng::Resume() {
    data.current = data.saved;
    ResetRecord(data.saved);
}

// ---- helpers

CPlayerBase* CBakaraSeqMng::Hand(int32_t side) const {
    // A tie is nobody's hand, so it gives null, like any other number.
    if (side == kSidePlayer) return owner->playerSide;
    if (side == kSideBanker) return owner->bankerSide;
    return nullptr;
}

// True only for the hand the protagonist has bet on. If his side is neither Player nor Banker,
// both calls are false, no card goes to the squeeze and the dealer turns them all.
bool CBakaraSeqMng::Backs(int32_t side) const {
    return owner->playerCustomer != nullptr && owner->playerCustomer->side == side;
}

bool CBakaraSeqMng::CameraBusy() const {
    const CBakaraResourceMng* r = owner->resources;
    return r != nullptr && r->camera != nullptr && r->camera->IsBusy();
}

// Missing cards or a missing camera count as at rest, so their absence does not hold up the deal.
// The dealing states ask this before each pass, so that a card is not moved on while another move
// is still under way.
bool CBakaraSeqMng::TableReady() const {
    const CBakaraResourceMng* r = owner->resources;
    const bool idle = r == nullptr || r->cards == nullptr || r->cards->IsIdle();
    return idle && !CameraBusy();
}

// Confirm on the pad, or a left click.
bool CBakaraSeqMng::Confirmed() const {
    if (owner->resources != nullptr && ListenerButton(owner->resources->listener, ConfirmButtonIndex) != 0) return true;
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->GetButtonTrigger(0) != 0;
}

bool CBakaraSeqMng::Cancelled() const {
    return owner->resources != nullptr && ListenerButton(owner->resources->listener, CancelButtonIndex) != 0;
}

void CBakaraSeqMng::Say(int32_t line) {
    if (owner->resources != nullptr && owner->resources->talk != nullptr) owner->resources->talk->Say(line);
}

bool CBakaraSeqMng::Talking() const {
    return owner->resources != nullptr && owner->resources->talk != nullptr && owner->resources->talk->IsTalking();
}

void CBakaraSeqMng::EndTalk() {
    if (owner->resources != nullptr && owner->resources->talk != nullptr) owner->resources->talk->RequestEnd();
}

void CBakaraSeqMng::PlaySe(int32_t n) {
    if (owner->resources != nullptr && owner->resources->sound != nullptr) owner->resources->sound->PlaySe(n);
}

void CBakaraSeqMng::FollowCard(const CBKCard* card) {
    CBakaraCamera* camera = owner->resources != nullptr ? owner->resources->camera : nullptr;
    if (camera == nullptr) return;
    // The look-at glides after the card while it travels; none lets it rest where it is.
    if (card != nullptr) camera->FollowLookAt(card, 1, 1, 0);
    else camera->lookAt.follow = nullptr;
}

// ---- dealing and turning

void CBakaraSeqMng::DealToPlayer(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Deal(kSidePlayer);
}

void CBakaraSeqMng::DealToBanker(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Deal(kSideBanker);
}

// Gives one card from the shoe to a hand that still has room. When the table is rigged for this
// side, the card due next is first exchanged for one that brings the hand to 9. A hand's first
// card is left to chance, because the rank needed depends on a card already there.
void CBakaraSeqMng::Deal(int32_t side) {
    CPlayerBase* hand = Hand(side);
    CBKCardManager* cards = owner->resources != nullptr ? owner->resources->cards : nullptr;
    if (hand == nullptr || cards == nullptr || hand->CardCount() >= kHandCards) return;
    const int32_t rigFor = side == kSidePlayer ? kRigPlayerNine : kRigBankerNine;
    if (hand->CardCount() > 0 && owner->rigMode == rigFor) {
        hand->CalcOpenTotal();
        // The open total has just been brought up to date for this question: with 4 open, a 5 is
        // wanted.
        const int32_t rank = owner->GetRankForTotal(hand, 9);
        const int32_t from = cards->GetNextPosition();
        int32_t found = -1;
        // Takes the first match among the cards not yet dealt. If no rank can serve, the loop does
        // not run at all and the order of the shoe stays.
        for (int32_t p = from; p <= kLastShoePosition && rank != CardGame::kNoRank && found < 0; ++p) {
            const CBKCard* c = cards->At(p);
            if (c != nullptr && c->rank == rank) found = p;
        }
        // Equal positions mean the wanted card is already next, and -1 means none is left; neither
        // needs a swap.
        if (found > from) cards->SwapPositions(from, found);
    }
    CBKCard* card = cards->Next();
    if (card == nullptr) return;
    // Read before AddCard, while the count still equals the new card's index in its hand. The
    // check for a full hand above keeps it inside the place tables.
    const int32_t at = hand->CardCount();
    card->PushMark(cards->PlaceMark(kPlaceDealing));
    card->PushMark(cards->PlaceMark(side == kSidePlayer ? kPlayerPlaces[at] : kBankerPlaces[at]));
    hand->AddCard(card);
}

// Turning a card is another move: it gets an open mark as its target and goes back to the dealing
// state. The sound plays only once card and marks are known to exist.
void CBakaraSeqMng::OpenCard(int32_t side, int32_t index, int32_t mark) {
    CPlayerBase* hand = Hand(side);
    CBKCard* card = hand != nullptr ? hand->Card(index) : nullptr;
    CBKCardManager* cards = owner->resources != nullptr ? owner->resources->cards : nullptr;
    if (card == nullptr || cards == nullptr) return;
    PlaySe(kSeCardTurned);
    card->PushMark(cards->OpenMark(mark));
    card->state = kCardDealing;
}

void CBakaraSeqMng::OpenPlayerCard(int32_t card, int32_t mark) { OpenCard(kSidePlayer, card, mark); }
void CBakaraSeqMng::OpenBankerCard(int32_t card, int32_t mark) { OpenCard(kSideBanker, card, mark); }

void CBakaraSeqMng::BringToSqueeze(int32_t side, int32_t index, bool keepPlace) {
    CPlayerBase* hand = Hand(side);
    CBKCard* card = hand != nullptr ? hand->Card(index) : nullptr;
    CBKCardManager* cards = owner->resources != nullptr ? owner->resources->cards : nullptr;
    if (card == nullptr || cards == nullptr) return;
    // Taken before the squeeze mark is pushed, while lastMark still names the card's place in the
    // hand, so that the card can find its way back.
    if (keepPlace) card->returnMark = card->lastMark;
    card->PushMark(cards->PlaceMark(kPlaceSqueeze));
    card->state = kCardDealing;
}

void CBakaraSeqMng::BringPlayerCardToSqueeze(int32_t card, bool keepPlace) { BringToSqueeze(kSidePlayer, card, keepPlace); }
void CBakaraSeqMng::BringBankerCardToSqueeze(int32_t card, bool keepPlace) { BringToSqueeze(kSideBanker, card, keepPlace); }

// ---- states 1-3: seating, loading, greeting

void CBakaraSeqMng::UpdateSeatCustomers() {
    CPlayTable* table = owner->playTable;
    if (owner->playerCustomer != nullptr) {
        const int32_t p = GetCurrentProtagonist();
        // Numbers outside 1 to 3 use voice set 0, as protagonist 5 would.
        owner->playerCustomer->voiceSet = p >= 1 && p <= 3 ? p : 0;
        owner->playerCustomer->SetProtagonist(p >= 0 && p <= 3 ? p : 0);
        if (table != nullptr) table->Sit(owner->playerCustomer, kProtagonistSeat);
    }
    const int32_t n = owner->cpuCount;
    // Seat 5 is in neither list, which keeps the protagonist's place free between the two sides.
    int32_t left[5] = {0, 1, 2, 3, 4};
    int32_t right[5] = {6, 7, 8, 9, 10};
    // A seat that will not take a customer passes him on to the next seat of the order.
    const auto seatInOrder = [&](int32_t i, const int32_t* order, int32_t& next) {
        // With no table or no such customer, no seat of the order is used up.
        if (table == nullptr || owner->Cpu(i) == nullptr) return;
        // The position advances on refusal and on success alike, so the next customer starts
        // behind the seat just taken. When all five seats have been tried, the customer stays
        // unseated.
        while (next < 5 && !table->Sit(owner->Cpu(i), order[next++])) {}
    };
    SwapShuffle(left, 5);
    // An odd customer goes to the left: of 5, three sit there and two on the right.
    const int32_t first = (n + 1) / 2;
    int32_t nextLeft = 0;
    for (int32_t i = 0; i < first; ++i) seatInOrder(i, left, nextLeft);
    SwapShuffle(right, 5);
    int32_t nextRight = 0;
    for (int32_t i = first; i < n; ++i) seatInOrder(i, right, nextRight);
    CChipPool* chips = owner->resources != nullptr ? owner->resources->chips : nullptr;
    // Chips go by seat and not by customer number, so only those who really found a seat take a
    // set from the pool.
    for (int32_t seat = 0; seat < kSeatCount && chips != nullptr && table != nullptr; ++seat) {
        CCustomer* c = table->GetOccupant(seat);
        if (c != nullptr && seat != kProtagonistSeat) c->chips = chips->Take();
    }
    Goto(kSeqWaitLoad);
}

void CBakaraSeqMng::UpdateWaitLoad() {
    CBakaraResourceMng* r = owner->resources;
    // The sequence does not get past this state without the resource holder, which is why the
    // later states use it without a test.
    if (r == nullptr || !r->IsLoaded()) return;
    const int32_t rows = r->cpuRows != nullptr ? r->cpuRows->RowCount() : 0;
    int32_t list[64] = {};
    // Bounds the row count to the list's 64 places and turns a negative count into 0.
    const int32_t n = rows > 64 ? 64 : rows < 0 ? 0 : rows;
    for (int32_t i = 0; i < n; ++i) list[i] = i;
    // Each row number occurs once in the shuffled list, so no two customers get the same row. If
    // the list starts 7, 2, 9, the first three customers get rows 7, 2 and 9; customers beyond the
    // row count get none here.
    SwapShuffle(list, n);
    for (int32_t i = 0; i < owner->cpuCount && r->cpuRows != nullptr; ++i)
        if (i < n) owner->Cpu(i)->SetRow(r->cpuRows->Row(list[i]), list[i]);
    Goto(kSeqGreeting);
}

void CBakaraSeqMng::EnterGreeting() {
    Say(0);
    if (owner->resources != nullptr && owner->resources->sound != nullptr) owner->resources->sound->StartAmbience();
}

// The first visit brings up the pause action with its own flags. The scenario flag is set in the
// same update, so the following updates, which only wait for the greeting to end, do not repeat
// it.
void CBakaraSeqMng::UpdateGreeting() {
    if (CScenarioState::TestNamedFlag(kFirstVisitFlag, 1) == 0) {
        SetActionPauseFlags(GetActionById(kPauseManagerId), kFirstVisitPauseFlags);
        CScenarioState::SetNamedFlag(kFirstVisitFlag, 1);
    }
    if (!Talking()) Goto(kSeqChooseSide);
}

// ---- states 4 and 5: the side and the stake

void CBakaraSeqMng::EnterChooseSide() {
    CBakaraResourceMng& r = *owner->resources;
    owner->NewCoup();
    if (r.menu != nullptr) {
        r.menu->Open(kMenuSides);
        // The menu only keeps the choice here; the player sees it through the cursor on the table,
        // which UpdateChooseSide moves to the menu's position.
        r.menu->SetHidden(1);
    }
    Say(3);
    owner->CameraToBetView();
    if (r.camera != nullptr) r.camera->Recentre();
    if (r.cursor != nullptr) r.cursor->Reset();
    // The kinds of bet are settled before the bets themselves are placed.
    owner->ChooseCpuBetKinds();
    owner->PlaceCpuBets();
    // Done only here, between two coups, so the shoe is never gathered in while a coup's cards are
    // being dealt from it.
    if (r.cards != nullptr && r.cards->GetRemaining() <= kReshuffleAt) {
        r.cards->Collect();
        r.cards->Shuffle();
    }
    data.current.timer = kChooseSideWait;
    if (r.cpuMessage != nullptr) r.cpuMessage->FadeIn(30);
}

// The view decides what happens: at the centre the choice is open, at either side the customers'
// panels are shown, and in between both give way. The choice can therefore be made only while the
// view is at the centre.
void CBakaraSeqMng::UpdateChooseSide() {
    if (CameraBusy()) return;
    CBakaraResourceMng& r = *owner->resources;
    StepRecord& s = data.current;
    CBakaraCamera* camera = r.camera;
    // Runs once, after the camera has finished the move begun on entry.
    if (s.firstPass != 0) {
        s.firstPass = 0;
        if (camera != nullptr) camera->SetSideViews(kSideTurnAngle, kSideTargetRadius);
    }
    if (camera != nullptr) camera->SetTurnInput(r.listener != nullptr ? r.listener->GetInputState() : nullptr);
    CBakaraHud* hud = r.hud;
    CBakaraChoiceMenu* menu = r.menu;
    if (camera == nullptr || camera->IsLookingAtCentre(0.1f)) {
        owner->ChooseCpuRemarks();
        // The wait counts down only while the view is at the centre; after it the two HUD objects
        // and the talk come back.
        if (s.timer > 0) {
            s.timer -= FrameStep();
        } else {
            if (hud != nullptr && hud->IsObjectOut(8)) hud->ShowObject(8);
            if (hud != nullptr && hud->IsObjectOut(7)) hud->ShowObject(7);
            if (r.talk != nullptr) r.talk->SetMode(kTalkAtCentre);
        }
        if (menu == nullptr) return;
        menu->Update(FrameStep());
        // A decided menu blinks for a while first. The state is left only when that is over, and
        // until then the check below keeps further input out.
        if (menu->IsDecided() && !menu->IsBlinking()) {
            EndTalk();
            if (camera != nullptr) camera->Recentre();
            menu->Open(kMenuClosed);
            Goto(kSeqPlaceBet);
            return;
        }
        if (menu->IsDecided()) return;
        menu->ReadInput(r.listener);
        if (r.cursor != nullptr) r.cursor->Show(menu->cursor);
        if (Confirmed()) {
            if (r.cpuMessage != nullptr) r.cpuMessage->FadeOut(30);
            menu->Confirm();
            // The side is recorded at the moment of confirming, before the blinking ends; the
            // later states ask it through Backs.
            if (owner->playerCustomer != nullptr) owner->playerCustomer->Back(menu->cursor);
        }
    } else if (camera->IsLookingAtSide(1, 0.1f)) {
        owner->ShowCpuPanels(6, kSeatCount);
    } else if (camera->IsLookingAtSide(0, 0.1f)) {
        owner->ShowCpuPanels(0, kProtagonistSeat);
    } else {
        // The test keeps an object that is already out from being sent out again at every update
        // of the turn.
        if (hud != nullptr && !hud->IsObjectOut(8)) hud->HideObject(8);
        if (hud != nullptr && !hud->IsObjectOut(7)) hud->HideObject(7);
        if (r.talk != nullptr) r.talk->SetMode(kTalkAside);
        owner->HideCpuPanels(0, kSeatCount);
    }
}

void CBakaraSeqMng::EnterPlaceBet() {
    CActionMinigameBet* bet = StakeWindow();
    // A window that is already open is left as it stands, with its limits and labels.
    if (bet == nullptr || (bet->m_betFlags & kMinigameBetOpen) != 0) return;
    bet->SetUnitDigits(3);
    bet->Setup(1000, kChipsCounter, 0);
    bet->SetLabels(kStakeHeldLabel, kStakeBetLabel);
    bet->m_minimum = kMinimumStake;
    bet->m_limit = kMaximumStake;
    // Another table may have left the shared window quiet; this one shows the stake's notice and labels.
    bet->m_betFlags = (bet->m_betFlags & ~kMinigameBetLocked) | kMinigameBetNotify;
    CBakaraHud* hud = owner->resources->hud;
    if (hud != nullptr) hud->ShowObject(9);
    Say(4);
    if (hud != nullptr && hud->IsObjectOut(8)) hud->ShowObject(8);
    if (hud != nullptr && hud->IsObjectOut(7)) hud->ShowObject(7);
}

void CBakaraSeqMng::UpdatePlaceBet() {
    CActionMinigameBet* bet = StakeWindow();
    // Leaves only with a decision and a stake above zero; a decided 0 keeps the table waiting.
    if (bet == nullptr || (bet->m_betFlags & kMinigameBetDecided) == 0 || bet->m_value <= 0) return;
    if (owner->playerCustomer != nullptr) owner->playerCustomer->PlaceBet(bet->m_value);
    bet->Deactivate(0);
    Goto(kSeqDealFirstCards);
    CBakaraResourceMng& r = *owner->resources;
    if (r.hud != nullptr) r.hud->HideObject(9);
    if (r.cursor != nullptr) r.cursor->Reset();
    EndTalk();
}

// ---- states 6-11: the deal

void CBakaraSeqMng::EnterDealFirstCards() {
    if (CBakaraHud* hud = owner->resources->hud)
        for (int32_t o : {1, 3, 5, 0, 2, 4}) hud->ShowObject(o);
    // The Player's card leaves the shoe first, then the Banker's, and the second cards follow in
    // the same order.
    DealToPlayer(1);
    DealToBanker(1);
    Say(5);
    owner->CameraToTableView();
    PlaySe(kSeDeal);
}

// Takes three passes, each begun when cards and camera are at rest: the first cards are turned,
// the second cards are dealt face down, and then the state changes. The second cards stay unopened
// for the next two states.
void CBakaraSeqMng::UpdateDealFirstCards() {
    if (!TableReady()) return;
    StepRecord& s = data.current;
    owner->playerSide->CalcOpenTotal();
    owner->bankerSide->CalcOpenTotal();
    if (s.firstPass != 0) {
        s.firstPass = 0;
        OpenPlayerCard(0, kFirstOpenPlayer);
        OpenBankerCard(0, kFirstOpenBanker);
    } else if (s.finished == 0) {
        if (owner->resources->talk != nullptr) owner->resources->talk->Cancel();
        s.finished = 1;
        DealToPlayer(1);
        DealToBanker(1);
    } else {
        Goto(kSeqPlayerSecondCard);
    }
}

void CBakaraSeqMng::EnterSecondCard(int32_t side) {
    if (!Backs(side)) Say(side == kSidePlayer ? 7 : 14);
    if (side == kSidePlayer) owner->CameraToPlayerPlace(1);
    else owner->CameraToBankerPlace(1);
}

// A hand the protagonist does not back has its card turned in the first pass; a backed one has it
// brought to the squeeze and pushes the squeeze state. Both then meet in the announcement, and the
// state changes once that has been spoken.
void CBakaraSeqMng::UpdateSecondCard(int32_t side) {
    if (!TableReady()) return;
    CPlayerBase* hand = Hand(side);
    StepRecord& s = data.current;
    hand->CalcOpenTotal();
    if (Talking()) {
        // Other lines hold the state until they are spoken. The squeeze line is ended as soon as
        // the card has arrived, so the squeeze need not wait for it.
        if (owner->resources->talk->CurrentLine() == kSqueezeLine) EndTalk();
        return;
    }
    const bool backed = Backs(side);
    if (s.firstPass != 0) {
        s.firstPass = 0;
        if (!backed) {
            OpenCard(side, 1, kLaterOpen);
        } else {
            FollowCard(hand->Card(1));
            if (hand->CardCount() == 2) BringToSqueeze(side, 1, true);
            Say(kSqueezeLine);
        }
        return;
    }
    if (s.finished == 1) {
        Goto(side == kSidePlayer ? kSeqBankerSecondCard : kSeqCheckNaturals);
        return;
    }
    if (backed && s.squeezed == 0) {
        // Set before the push, so the saved record carries it. On return this branch is skipped
        // and the hand is announced; otherwise the squeeze would start over.
        s.squeezed = 1;
        FollowCard(nullptr);
        PushGoto(kSeqSqueeze);
        return;
    }
    s.finished = 1;
    if (side == kSideBanker) {
        AnnounceBanker();
        return;
    }
    const int32_t p = hand->openTotal;
    Say(p >= 6 && p <= 9 ? 8 + (p - 6) : 12);
}

// Relies on the Banker's total that UpdateSecondCard has just worked out, and refreshes only the
// Player's.
void CBakaraSeqMng::AnnounceBanker() {
    CPlayerBase* player = owner->playerSide;
    CPlayerBase* banker = owner->bankerSide;
    player->CalcOpenTotal();
    const int32_t p = player->openTotal;
    const int32_t b = banker->openTotal;
    const bool playerNatural = player->CardCount() == 2 && p >= 8;
    const bool bankerNatural = banker->CardCount() == 2 && b >= 8;
    int32_t line = 0;
    if (playerNatural && !bankerNatural) line = 24;
    else if (b == 6) line = p >= 6 ? 15 : 16;
    else if (b == 7) line = p >= 6 ? 17 : 18;
    else if (b == 8) line = 19;
    else if (b == 9) line = 20;
    else line = p <= 5 ? 21 : 22;
    Say(line);
}

void CBakaraSeqMng::EnterCheckNaturals() { owner->CameraToTableView(); }

void CBakaraSeqMng::UpdateCheckNaturals() {
    if (CameraBusy()) return;
    CPlayerBase* player = owner->playerSide;
    CPlayerBase* banker = owner->bankerSide;
    player->CalcOpenTotal();
    banker->CalcOpenTotal();
    // The classes are taken after both totals have been refreshed. The Player's class is also what
    // the next state goes by.
    player->UpdateDrawClass();
    banker->UpdateDrawClass();
    const bool natural = player->drawClass == kClassNatural || banker->drawClass == kClassNatural;
    const bool bothStand = player->drawClass == kClassStand && banker->drawClass == kClassStand;
    // One natural is enough to end the deal, but standing takes both hands. If only the Player
    // stands, the sequence still passes through his third-card state, which deals nothing and
    // leads on to the Banker.
    Goto(natural || bothStand ? kSeqSettle : kSeqPlayerThirdCard);
}

void CBakaraSeqMng::EnterPlayerThirdCard() {
    if (owner->playerSide->drawClass != kClassStand) {
        DealToPlayer(1);
        owner->CameraToPlayerPlace(2);
    } else {
        // Marks the work as done, so UpdateThirdCard goes on to the next state once the table is
        // at rest, without talk or squeeze.
        data.current.finished = 1;
        data.current.firstPass = 0;
    }
}

void CBakaraSeqMng::EnterBankerThirdCard() {
    CPlayerBase* player = owner->playerSide;
    CBanker* banker = owner->bankerSide;
    banker->CalcOpenTotal();
    bool draws = false;
    // The number of the Player's cards shows whether he drew. With three, the Banker's decision
    // depends on the rank of the third; with two, on a rule that needs no card of the Player.
    if (player->CardCount() == 3) {
        const CardGame::CCard* third = player->Card(2);
        draws = third != nullptr && banker->DrawsThirdCard(third->rank);
    } else if (player->CardCount() == 2) {
        draws = banker->DrawsWithoutPlayerCard();
    }
    if (draws) {
        DealToBanker(1);
        owner->CameraToBankerPlace(2);
    } else {
        data.current.finished = 1;
        data.current.firstPass = 0;
    }
}

// Works like the second card with one difference: the dealer speaks first, and the card of a hand
// that is not backed is turned only after the line has ended.
void CBakaraSeqMng::UpdateThirdCard(int32_t side) {
    if (!TableReady()) return;
    CPlayerBase* hand = Hand(side);
    StepRecord& s = data.current;
    hand->CalcOpenTotal();
    if (Talking()) {
        if (owner->resources->talk->CurrentLine() == kSqueezeLine) EndTalk();
        return;
    }
    const bool backed = Backs(side);
    if (s.firstPass != 0) {
        s.firstPass = 0;
        if (!backed) {
            Say(side == kSidePlayer ? 23 : 26);
        } else {
            FollowCard(hand->Card(2));
            if (hand->CardCount() == 3) BringToSqueeze(side, 2, true);
            Say(kSqueezeLine);
        }
        return;
    }
    if (s.finished == 1) {
        Goto(side == kSidePlayer ? kSeqBankerThirdCard : kSeqSettle);
        return;
    }
    if (backed && s.squeezed == 0) {
        s.squeezed = 1;
        FollowCard(nullptr);
        PushGoto(kSeqSqueeze);
        return;
    }
    s.finished = 1;
    // A backed card has already been through the squeeze, so only the dealer's own card is turned
    // here.
    if (!backed) OpenCard(side, 2, kLaterOpen);
}

// ---- states 12-14: settlement, continue, leaving

void CBakaraSeqMng::EnterSettle() {
    CPlayerBase* player = owner->playerSide;
    CPlayerBase* banker = owner->bankerSide;
    player->CalcOpenTotal();
    banker->CalcOpenTotal();
    player->UpdateDrawClass();
    banker->UpdateDrawClass();
    const int32_t p = player->openTotal;
    const int32_t b = banker->openTotal;
    int32_t line = 0;
    if (p < b) {
        owner->result = kSideBanker;
        line = 28;
        data.current.value = 8;
    } else if (p == b) {
        owner->result = kSideTie;
        line = 29;
        data.current.value = 9;
    } else {
        owner->result = kSidePlayer;
        line = 27;
        data.current.value = 7;
    }
    Say(line);
    PlaySe(data.current.value);
    // Called once the result has been written, and before UpdateSettle reads whether the
    // protagonist lost.
    owner->SettleCoup();
    owner->CameraToTableView();
    if (owner->resources->hud != nullptr) owner->resources->hud->HideObject(7);
}

// Goes through three stages: after the jingle and the talk the payout is worked out and shown,
// then the player confirms, and last the chips are credited and the way on is chosen. The two
// marks tell the stages apart.
void CBakaraSeqMng::UpdateSettle() {
    CBakaraResourceMng& r = *owner->resources;
    if (CameraBusy() || (r.sound != nullptr && r.sound->IsJinglePlaying(data.current.value))) return;
    StepRecord& s = data.current;
    CCustomerPlayer* me = owner->playerCustomer;
    CBakaraHud* hud = r.hud;
    // With no protagonist at the table, the coup is shown as lost.
    const bool lost = me == nullptr || me->lost != 0;
    if (s.firstPass == 0 && s.finished == 0 && (hud == nullptr || hud->IsWinLoseState(lost ? 1 : 0, 1))) {
        if (Confirmed()) {
            if (hud != nullptr) hud->HideObject(6);
            s.finished = 1;
            EndTalk();
            // With both marks at 1, neither the confirming block nor the payout block can run
            // again while the dealer's line is still ending.
            s.firstPass = 1;
        } else if (hud != nullptr && hud->IsObjectOut(6)) {
            hud->ShowObject(6);
        }
    }
    // Stands below the confirmation, so the player can confirm while the dealer is still speaking.
    if (Talking()) return;
    if (s.firstPass == 1 && s.finished == 0) {
        s.firstPass = 0;
        if (hud != nullptr) hud->HideObject(8);
        const int32_t pay = me != nullptr ? owner->GetPayout(me) : 0;
        if (me != nullptr) {
            me->paidTotal += pay;
            // Kept with the customer because the chips are added only after the confirmation, in a
            // later update.
            me->payout = pay;
        }
        if (!lost) {
            PlaySe(kSeWin);
            if (hud != nullptr) {
                hud->ShowWinLose(0);
                hud->ShowWinLose(3);
            }
            Say(30);
            PlaySe((SeqRandom() & 1u) != 0 ? 5 : 4);
        } else {
            PlaySe(kSeLoss);
            if (hud != nullptr) hud->ShowWinLose(1);
            Say(31);
            PlaySe((SeqRandom() & 1u) != 0 ? 3 : 2);
        }
        return;
    }
    if (s.finished != 1) return;
    // Reached once a coup, since both branches below leave the state. A payout of 0 leaves the
    // save data untouched.
    if (me != nullptr && me->payout != 0 && g_pSaveData != nullptr)
        g_pSaveData->AddCounter(kChipsCounter, me->payout, kPayoutCounterFlags, 0, kCurrentProtagonist);
    // Read after the payout has been added, so winnings count toward the minimum stake. Without
    // save data the count is 0.
    const int32_t chips = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kChipsCounter) : 0;
    if (chips < kMinimumStake) {
        Goto(kSeqLeave);
        // The farewell starts right after the request; UpdateLeave waits for it to end before it
        // fades the screen.
        Say(2);
    } else {
        Goto(kSeqContinueMenu);
    }
}

void CBakaraSeqMng::EnterContinueMenu() {
    SetCasinoGroupFlag(kContinueMenuFlag);
    CBakaraResourceMng& r = *owner->resources;
    if (r.menu != nullptr) {
        r.menu->Open(kMenuContinue);
        // This menu is shown, unlike the one for the sides, which stays hidden.
        r.menu->SetHidden(0);
    }
    Say(32);
    PlaySe(kSeContinue);
    owner->HideHands();
    if (r.hud != nullptr)
        for (int32_t o = 0; o <= 5; ++o) r.hud->HideObject(o);
}

// Confirming only marks the choice. It is acted on in a later update, when the menu has stopped
// blinking.
void CBakaraSeqMng::UpdateContinueMenu() {
    CBakaraChoiceMenu* menu = owner->resources->menu;
    if (menu == nullptr) return;
    menu->Update(FrameStep());
    if (!menu->IsDecided()) {
        menu->ReadInput(owner->resources->listener);
        if (Confirmed()) menu->Confirm();
        return;
    }
    if (menu->IsBlinking()) return;
    EndTalk();
    // Read before the menu is closed, since opening it in another mode may move the cursor.
    const bool quit = menu->cursor == 1;
    menu->Open(kMenuClosed);
    if (quit) {
        Goto(kSeqLeave);
        Say(1);
    } else {
        Goto(kSeqChooseSide);
    }
}

void CBakaraSeqMng::EnterLeave() { owner->CheckStoryWinnings(); }

void CBakaraSeqMng::UpdateLeave() {
    if (Talking()) return;
    StepRecord& s = data.current;
    if (s.firstPass != 0) {
        s.firstPass = 0;
        CMissionCommand(nullptr).FadeScreen(1, float(kLeaveFrames), 0, 0);
        // Fade, ambience and timer share one length, so the mission is finished about when the
        // screen has gone dark.
        s.timer = kLeaveFrames;
        if (owner->resources->sound != nullptr) owner->resources->sound->StopAmbience(kLeaveFrames);
        return;
    }
    s.timer -= FrameStep();
    if (s.timer > 0) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    // No next state is requested, so the sequence has nothing further to take up.
    ResetRecord(data.current);
}

// ---- states 15-17: pushed over a coup

void CBakaraSeqMng::EnterSqueeze() {
    // This state is pushed only for a backed hand, so if it is not the Player's it must be the
    // Banker's. The card in question is the last one of that hand: the second or the third,
    // depending on the state below.
    const int32_t side = Backs(kSidePlayer) ? kSidePlayer : kSideBanker;
    CPlayerBase* hand = Hand(side);
    CBKCard* card = hand->Card(hand->CardCount() - 1);
    if (owner->squeeze != nullptr) owner->squeeze->Enter(*owner, card);
}

void CBakaraSeqMng::UpdateSqueeze() {
    StepRecord& s = data.current;
    // While the squeeze reports that it is unfinished, the state stays. It is told which state
    // lies below through the saved record. Without a squeeze object the coup resumes at once.
    if (owner->squeeze != nullptr &&
        !owner->squeeze->Update(*owner, data.saved.state, s.finished, s.timer, s.value, squeezePointer))
        return;
    Resume();
}

void CBakaraSeqMng::EnterUseItem() {
    owner->OpenItemWindow();
    if (owner->resources->hud != nullptr) owner->resources->hud->HideAll();
    // The stake window is put away only if it is open, as when the item is used while the stake is
    // being set.
    if (CActionMinigameBet* bet = StakeWindow(); bet != nullptr && (bet->m_betFlags & kMinigameBetOpen) != 0)
        bet->Deactivate(0);
}

void CBakaraSeqMng::UpdateUseItem() {
    StepRecord& s = data.current;
    // The first update passes without asking, so the window is not tested for being closed in the
    // same step that opened it.
    if (s.firstPass != 0) {
        s.firstPass = 0;
        return;
    }
    // The window gives its item when it closes; until then the table waits.
    if (!owner->IsItemWindowClosed()) return;
    const int32_t item = owner->GetChosenItem();
    // Any other item leaves the rigging as it was. The setting takes effect in Deal, for cards
    // that have not yet left the shoe.
    if (item == kItemBankerNine) owner->rigMode = kRigBankerNine;
    else if (item == kItemPlayerNine) owner->rigMode = kRigPlayerNine;
    if (owner->resources->hud != nullptr) owner->resources->hud->RestoreAll();
    if (CActionMinigameBet* bet = StakeWindow()) bet->Activate();
    Resume();
    if (owner->resources->talk != nullptr) owner->resources->talk->SetContinue(1);
}

void CBakaraSeqMng::EnterRules() { owner->resources->OpenRules(); }

void CBakaraSeqMng::UpdateRules() {
    CBakaraResourceMng& r = *owner->resources;
    // Until the pictures have loaded, neither turning nor closing is possible.
    if (!r.RulesLoaded()) return;
    const uint32_t pressed = ListenerPressed(r.listener, kPageForward | kPageBack);
    if ((pressed & kPageForward) != 0) r.RulesForward();
    if ((pressed & kPageBack) != 0) r.RulesBack();
    if (Cancelled()) {
        // The viewer is closed before the interrupted state returns, and the talk is let go on
        // last.
        r.CloseRules();
        Resume();
        if (r.talk != nullptr) r.talk->SetContinue(1);
    }
}

}  // namespace mng_bakara

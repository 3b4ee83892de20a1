/*
 * Runs the turns of the poker seats: posting blinds, paying bets out of chips, taking the human's
 * command and working out the CPU's decision. A derived Turn is called once per frame; it opens a
 * new turn, lets BaseTurn settle blinds and closed rounds, and asks for a command or decision only
 * while no action is set. Both kinds of seat end in the same Bet, Raise, Call, Check and Fold,
 * which update the seat's chips together with the current bet and pot total in PokerBetState. The
 * seats meet only through that shared state, so the order in which they act matters. ResetHand
 * must run between hands, because turn counts, flags and the CPU's moods build up until then.
 */
#include "src/minigame/12Poker/poker_players.h"

#include <cstring>

#include "engine/input/input_mouse.h"
#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/12Poker/poker_random.h"
#include "src/minigame/12Poker/poker_roster.h"
#include "src/minigame/12Poker/poker_table.h"
#include "port/button_assignment.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_poker {

namespace {

constexpr int32_t kCasinoChipsCounter = 1;
constexpr uint32_t kPaymentNoticeFlags = 0x80000000u;
constexpr int32_t kCurrentProtagonist = 4;

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

// The unit follows the current round, while the blinds read round 1's unit directly.
uint32_t RoundUnit() { return PokerBetState::GetUnit(PokerBetState::round); }

}  // namespace

// ---- the common seat

int32_t CPlayerBase::Turn() {
    BaseTurn();
    return 1;
}

// Settles whatever needs no choice. It relies on the derived Turn having counted the turn already:
// a blind is due only at turn 1 of round 1, and a seat can close its round only from turn 2 on, so
// a seat whose pile happens to equal the bet still gets to act once. If action is still unset on
// return, the caller has to obtain a choice.
void CPlayerBase::BaseTurn() {
    if (HasAction()) return;
    if (PokerBetState::round == 1 && turns == 1) {
        if (HasFlags(kFlagLittleBlind))
            LittleBlind();
        else if (HasFlags(kFlagBigBlind))
            BigBlind();
        // A blind the stack cannot cover is not posted: the seat then plays its first turn as usual.
        if (HasAction()) return;
    }
    if (turns <= 1 || chips.pile != PokerBetState::currentBet) return;
    // The big blind has matched the bet without having chosen anything, so its second turn stays
    // open with the option flag instead of closing. If it raises and is called, turn 3 no longer
    // passes this test and the round closes.
    if (PokerBetState::round == 1 && HasFlags(kFlagBigBlind) && turns == 2) {
        flags |= kFlagOption;
        return;
    }
    action = kActionRoundOver;
}

// Virtual so that the human seat can silence the cues of Bet, Raise and Call, whose sounds its
// command handler plays itself.
void CPlayerBase::PlayActionCue(uint32_t cue) { PlayCue(cue); }

// Opens the betting. The payment comes first, so a refusal returns 0 with pile, current bet, pot
// and action untouched. The pile is set rather than added to, which fits only a round where this
// seat has put nothing in yet.
int32_t CPlayerBase::Bet() {
    const uint32_t u = RoundUnit();
    if (chips.Pay(u) == 0) return 0;
    chips.SetPile(u);
    shownAmount += u;
    action = kActionBet;
    PokerBetState::SetCurrentBet(u);
    PokerBetState::AddToPotTotal(u);
    OnPaid(u);
    PlayActionCue(kCueBetCall);
    return 1;
}

int32_t CPlayerBase::Raise() {
    const uint32_t u = RoundUnit();
    // What the seat still owes plus one unit. With a current bet of 20, a unit of 10 and 5 already
    // in the pile, it pays 25. The arithmetic is unsigned, so the pile must not exceed the sum. It
    // must also be worked out before RaiseCurrentBet moves the bet.
    const uint32_t amount = PokerBetState::currentBet + u - chips.pile;
    if (chips.Bet(amount) == 0) return 0;
    shownAmount += amount;
    PokerBetState::RaiseCurrentBet(u);
    PokerBetState::AddToPotTotal(amount);
    action = kActionRaise;
    OnPaid(amount);
    PlayActionCue(kCueRaise);
    return 1;
}

int32_t CPlayerBase::Call() {
    // Only the difference is paid: with a bet of 20 and a pile of 5 the call costs 15. The pile
    // must not be above the current bet, since the unsigned result would wrap to a huge amount.
    const uint32_t amount = PokerBetState::currentBet - chips.pile;
    if (chips.Bet(amount) == 0) return 0;
    shownAmount += amount;
    PokerBetState::AddToPotTotal(amount);
    action = kActionCall;
    OnPaid(amount);
    PlayActionCue(kCueBetCall);
    return 1;
}

// Sets the current bet as well as paying, so the other seats then have something to call. The
// shown amount is overwritten, not added to, because this is the first payment of the hand.
int32_t CPlayerBase::BigBlind() {
    const uint32_t amount = PokerBetState::GetUnit(1);
    if (chips.Pay(amount) == 0) return 0;
    chips.SetPile(amount);
    shownAmount = amount;
    action = kActionBlind;
    PokerBetState::SetCurrentBet(amount);
    PokerBetState::AddToPotTotal(amount);
    OnPaid(amount);
    return 1;
}

int32_t CPlayerBase::LittleBlind() {
    // Half the unit, rounded down: 10 gives 5, and 5 gives 2. The current bet is left alone, so it
    // is the big blind that fixes the price; a later Call pays only what is missing from this
    // pile.
    const uint32_t amount = PokerBetState::GetUnit(1) >> 1;
    if (chips.Pay(amount) == 0) return 0;
    chips.SetPile(amount);
    shownAmount = amount;
    PokerBetState::AddToPotTotal(amount);
    action = kActionBlind;
    OnPaid(amount);
    return 1;
}

int32_t CPlayerBase::Check() {
    // The big blind's check on its option closes the round instead of counting as a check.
    if (HasFlags(kFlagOption)) {
        action = kActionRoundOver;
        return 1;
    }
    action = kActionCheck;
    PlayCue(kCueCheck);
    return 1;
}

// Folding sets both the action, which ends this turn, and the flag, which keeps IsInHand false
// until ResetHand clears it.
int32_t CPlayerBase::Fold() {
    flags |= kFlagFolded;
    action = FALLD;
    PlayCue(kCueFold);
    return 1;
}

// Clears what belongs to one hand and keeps the stack. The blind flags go too, so they have to be
// assigned after this call or BaseTurn will post no blinds.
void CPlayerBase::ResetHand() {
    shownAmount = 0;
    action = kActionNone;
    flags = 0;
    turns = 0;
    toCall = toRaise = unit = 0;
    chips.ClearPile();
    judgement.Clear();
    privateHand.Clear();
    result = 0;
}

int32_t CPlayerBase::CanContinue() const {
    // The smallest stack that may stay at the table: 500 at stake level 1, 50 at other levels.
    return chips.stack >= (PokerBetState::stakeLevel == 1 ? 500u : 50u) ? 1 : 0;
}

// The judgement hand takes the card first, and a refusal there leaves the private hand unchanged.
// The first two accepted cards also become private, so hole cards must be dealt before board
// cards; board cards can instead go through GiveBoardCard, which skips the private hand.
int32_t CPlayerBase::GiveCard(CCard* card) {
    if (card == nullptr || judgement.count >= kHandCapacity) return 0;
    if (judgement.AddCard(card) == 0) return 0;
    if (privateHand.count < 2) {
        if (slot != nullptr) {
            // The count is read before the card is added, so the first card takes slot index 0 and
            // the second index 1. Without a slot the card keeps the position it had.
            slot->SetIndex(privateHand.count);
            slot->GetPosition(card->position);
        }
        privateHand.AddCard(card);
    }
    return 1;
}

// Answers -1 for a position outside the hand or an empty entry, so callers can tell it from a real
// rank.
int32_t CPlayerBase::GetCardRank(int32_t position) const {
    if (position < 0 || position >= judgement.count || judgement.cards[position] == nullptr) return -1;
    return judgement.cards[position]->rank;
}

// Reads the amounts that UpdateTurnAmounts stored when the human's turn opened; actions without a
// price give 0.
uint32_t CPlayerBase::GetShownAmount(int32_t actionCode) const {
    switch (actionCode) {
    case kActionBet:
        return unit;
    case kActionCall:
        return toCall;
    case kActionRaise:
        return toRaise;
    default:
        return 0;
    }
}

void CPlayerBase::SetName(const char* text) {
    // The name holds 255 bytes and its end; a longer text is cut, never written past the field.
    const size_t n = text != nullptr ? strnlen(text, kPlayerNameBytes - 1) : 0;
    // The length test also keeps a null text away from memcpy; the name then becomes an empty
    // string.
    if (n > 0) std::memcpy(name, text, n);
    name[n] = '\0';
}

namespace {
constexpr const char* kSuitNames[4] = {"Ｓ", "Ｈ", "Ｄ", "Ｃ"};
constexpr const char* kRankNames[13] = {"Ａ", "２", "３", "４", "５", "６", "７", "８", "９", "10", "Ｊ", "Ｑ", "Ｋ"};
constexpr const char* kHandRankNames[kHandRankCount] = {"BUTA",     "PAIR",       "PAIR2",     "THREE_CARD",
                                                        "STRAIGHT", "FLUSH",      "FULL_HOUSE", "FOUR_CARD",
                                                        "STRAIGHT_FLUSH", "ROYAL_STRAIGHT_FLUSH"};

void PrintCards(CFont* font, const CHand& hand) {
    for (int32_t i = 0; i < hand.count; ++i) {
        const CCard* c = hand.cards[i];
        // Cards outside the name tables are skipped, since suit and rank are used directly as
        // array indices.
        if (c == nullptr || c->suit < 0 || c->suit > 3 || c->rank < 0 || c->rank > 12) continue;
        font->m_colour = c->debugColour;
        font->Printf("%s - %s ", kSuitNames[c->suit], kRankNames[c->rank]);
    }
}
}  // namespace

void CPlayerBase::DrawDebugHands(int32_t x, int32_t y) const {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    font->m_x = x - 200;
    font->m_y = y;
    font->Printf("%s", "手札");
    PrintCards(font, privateHand);
    font->m_x = x;
    font->m_y = y;
    font->Printf("%s", "判定用");
    PrintCards(font, judgement);
    const int32_t r = judgement.rank;
    font->Printf("yaku = %s", r >= 0 && r < kHandRankCount ? kHandRankNames[r] : "");
}

void CPlayerBase::DrawDebugStatus(int32_t x, int32_t y) const {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    font->SetSize(18);
    font->m_x = x;
    font->m_y = y;
    font->Printf("%20s HC-%05d BC-%05d    ", GetName(), int32_t(chips.stack), int32_t(chips.pile));
    switch (action) {
    case FALLD:
        font->m_colour = 0xFF0000CCu;
        font->Printf("%s", "FALLD");
        break;
    case kActionBet:
        font->Printf("%s", "BET");
        break;
    case kActionCheck:
        font->Printf("%s", "CHECK");
        break;
    case kActionCall:
        font->Printf("%s", "CALL");
        break;
    case kActionRaise:
        font->Printf("%s", "RAISE");
        break;
    case kActionBlind:
        if (HasFlags(kFlagLittleBlind)) font->Printf("%s", "LITTILE_BLIND");
        else if (HasFlags(kFlagBigBlind)) font->Printf("%s", "BIG_BLIND");
        break;
    default:
        break;
    }
    if (result == 1) font->Printf("%s", "WIN");
}

// ---- the human

namespace {
// The soft light over the human's seat: a point light that never fades nor ends.
SOneshotPLightDesc MarkerLightDesc() {
    SOneshotPLightDesc d = {};
    d.point.light.kind = 1;
    for (uint8_t& c : d.point.light.colour) c = 0xFF;
    d.point.light.radius = 0.25f;
    d.point.light.intensity = 0.5f;
    d.point.light.position[1] = 0.08f;
    d.point.light.position[2] = 0.17f;
    d.point.enabled = 1;
    d.point.mask = 2;
    d.lifetime = -1;
    return d;
}
}  // namespace

// The save data test comes before the light is added, so a failed set-up leaves no light behind.
int32_t CPlayer::Setup() {
    // Without save data there are no chips to seat the human with: the set-up fails, and the table leaves through
    // its failed set-up path instead of playing with chips from nowhere.
    if (g_pSaveData == nullptr) return 0;
    if (CActLightManager* lights = GetLightManager()) markerLight = lights->AddPointLight(MarkerLightDesc());
    const int32_t held = g_pSaveData->GetCounter(kCasinoChipsCounter);
    chips.SetStack(0);
    // A negative counter is taken as 0; cast straight to unsigned it would become an enormous
    // stack.
    chips.AddToStack(held > 0 ? uint32_t(held) : 0u);
    startChips = chips.stack;
    return 1;
}

// The handle is reset to -1 afterwards, so a second call removes nothing.
void CPlayer::Release() {
    if (CActLightManager* lights = GetLightManager(); lights != nullptr && markerLight >= 0)
        lights->RemoveOneshotLight(markerLight);
    markerLight = -1;
}

// Called by the base seat after a payment has gone through, so a refused bet costs the save data
// nothing. The amount is negated because the counter takes a change, not a new total.
void CPlayer::OnPaid(uint32_t amount) {
    // The stack and the save data's chips move together.
    if (g_pSaveData != nullptr && amount != 0)
        g_pSaveData->AddCounter(kCasinoChipsCounter, -int32_t(amount), kPaymentNoticeFlags, 0, kCurrentProtagonist);
}

int32_t CPlayer::IsConfirmPressed() const { return ListenerButton(listener, ConfirmButtonIndex) != 0 ? 1 : 0; }

// The tilt limit is set before the motion starts, so that the motion runs with it.
// RevealPrivateCards later raises the limit from 140 to 180 and starts a tilt again.
void CPlayer::ShowPrivateCards() {
    for (int32_t i = 0; i < privateHand.count; ++i) privateHand.cards[i]->tiltLimit = 140.0f;
    privateHand.StartCardMotion(1);
}

void CPlayer::RevealPrivateCards() {
    for (int32_t i = 0; i < privateHand.count; ++i) {
        CCard* card = privateHand.cards[i];
        card->tiltLimit = 180.0f;
        card->AddMotionFlags(kMotionTilt);
        card->StartMotion();
    }
}

// Matches the amounts Call and Raise will charge. With a bet of 20, a pile of 10 and a unit of 10,
// toCall is 10 and toRaise is 20.
void CPlayer::UpdateTurnAmounts() {
    unit = RoundUnit();
    toCall = PokerBetState::currentBet - chips.pile;
    toRaise = unit + toCall;
}

int32_t CPlayer::Fold() {
    privateHand.SetCardsOverlay(1);
    return CPlayerBase::Fold();
}

// Waits across frames: it returns 0 until an action is set, then rearms newTurn so that the next
// call opens a fresh turn. Blinds and closed rounds end the turn through BaseTurn without any
// input.
int32_t CPlayer::Turn() {
    // The clamp comes before the increment, so a long wait holds the count at no more than 601.
    if (turnFrames > kTurnFramesCap) turnFrames = kTurnFramesCap;
    if (newTurn != 0) {
        ++turns;
        cursor = 1;
        cursorMoved = 0;
        newTurn = 0;
        turnFrames = 0;
        if (turns == 1) judgement.Evaluate();
        // The prices are taken once as the turn opens and stay fixed while the human thinks.
        UpdateTurnAmounts();
    }
    ++turnFrames;
    BaseTurn();
    if (!HasAction()) {
        MoveCursor();
        TakeCommand();
    }
    if (!HasAction()) return 0;
    newTurn = 1;
    return 1;
}

// The mouse is read first and the pad second, so a pad step on the same frame starts from the
// hovered row. The move is judged against the cursor before both, giving at most one cursor cue
// per frame.
void CPlayer::MoveCursor() {
    previousCursor = cursor;
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->IsCursorUsable()) {
        int32_t hovered = cursor;
        if (mouse->HitTestList(492, 100, 233, 46, 8, 3, &hovered) && hovered >= 0 && hovered <= 2) cursor = hovered;
        mouse->UpdateClickCommand();
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        // A fresh press wraps round the ends; a held direction stops at them.
        const uint32_t upTrigger = pad->pressed & kPadMenuUp;
        const uint32_t upRepeat = pad->GetRepeat(kPadMenuUp, 30, 2);
        // The fresh press is tested before the repeat, because only the press may wrap: from row
        // 0, up goes to row 2, while holding up stays at row 0.
        if (upTrigger != 0) {
            cursor = cursor == 0 ? 2 : cursor - 1;
        } else if (upRepeat != 0) {
            if (cursor > 0) --cursor;
        } else if ((pad->pressed & kPadMenuDown) != 0) {
            cursor = cursor == 2 ? 0 : cursor + 1;
        } else if (pad->GetRepeat(kPadMenuDown, 30, 2) != 0) {
            if (cursor < 2) ++cursor;
        }
    }
    cursorMoved = cursor != previousCursor ? 1 : 0;
    if (cursorMoved != 0) PlayCue(kCueCursor);
}

// Row 0 bets or raises, row 1 checks or calls, row 2 folds. When the chips are refused, action
// stays unset, so Turn keeps returning 0 and the human can choose again.
void CPlayer::TakeCommand() {
    if (IsConfirmPressed() == 0) return;
    // The command's cue plays whether or not the chips were there; a refused payment leaves the turn open.
    if (cursor == 0) {
        if (PokerBetState::IsBetOpen()) {
            Raise();
            PlayCue(kCueRaise);
        } else {
            Bet();
            PlayCue(kCueBetCall);
        }
    } else if (cursor == 1) {
        // On its option the big blind faces an open bet it has already matched, so this row must
        // check rather than call for nothing.
        if (!PokerBetState::IsBetOpen() || HasFlags(kFlagOption)) {
            Check();
            PlayCue(kCueCheckCommand);
        } else {
            Call();
            PlayCue(kCueBetCall);
        }
    } else {
        Fold();
        PlayCue(kCueFold);
    }
}

void CPlayer::ResetHand() {
    CPlayerBase::ResetHand();
    cursor = 1;
    cursorMoved = 0;
    newTurn = 1;
}

// ---- the CPU

namespace {

constexpr float kOutsRound2[20] = {22.5f, 10.8f, 7.01f, 5.07f, 3.91f, 3.14f, 2.59f, 2.18f, 1.86f, 1.6f,
                                   1.4f,  1.22f, 1.08f, 0.95f, 0.85f, 0.75f, 0.67f, 0.6f,  0.54f, 0.48f};
constexpr float kOutsRound3[20] = {45.0f, 22.0f, 14.3f, 10.5f, 8.2f,  6.67f, 5.57f, 4.75f, 4.11f, 3.6f,
                                   3.18f, 2.83f, 2.54f, 2.29f, 2.07f, 1.88f, 1.71f, 1.56f, 1.42f, 1.3f};
constexpr float kNoOutsThreshold = 46.0f;
constexpr float kCap = 99.0f;
constexpr int32_t kMaxOuts = 19;
constexpr uint32_t kBalloonColour = 0xFF323232u;
constexpr int32_t kBalloonMove = 40;
// Indexed by seat. Say accepts seats 1 to 3, so row 0 only keeps the index equal to the seat
// number.
constexpr float kBalloonFrom[4][2] = {{0, 0}, {234, 96}, {640, 96}, {1045, 96}};
constexpr float kBalloonTo[4][2] = {{0, 0}, {280, 200}, {640, 200}, {1000, 200}};

uint32_t SingleRoll() { return PokerRandom().Next() % 100u; }
// Draws twice and reduces the product to 0 to 99. The spread is uneven: an odd result needs both
// draws to be odd. Swapping this for SingleRoll would shift how often the CPU folds, raises or
// bluffs.
uint32_t DoubleRoll() {
    const uint32_t a = PokerRandom().Next();
    const uint32_t b = PokerRandom().Next();
    return uint32_t(a * b) % 100u;
}

}  // namespace

// Splits the wait into steps of 60 frames: 59 gives 0, 150 gives 2, and 240 or more gives 4. The
// result is the row for GetFloat13.
int32_t ThinkTimeBucket(int32_t frames) {
    return frames >= 240 ? 4 : frames >= 180 ? 3 : frames >= 120 ? 2 : frames >= 60 ? 1 : 0;
}

// No outs gives 46, which is above all the table entries and so the hardest to meet. Larger counts
// are cut to 19, the last index of the tables. Rounds other than 2 and 3 give 0, which
// AssessPostFlop reads as no reason to call.
float OutsThreshold(int32_t round, int32_t outs) {
    if (outs <= 0) return kNoOutsThreshold;
    if (outs > kMaxOuts) outs = kMaxOuts;
    if (round == 2) return kOutsRound2[outs];
    if (round == 3) return kOutsRound3[outs];
    return 0.0f;
}

namespace {

const char* TextOr(const char* t) { return t != nullptr ? t : ""; }

}  // namespace

// No profile, or a negative row or column, reads as a failed load: 0 and empty texts.
const char* PokerRosterProfileReader::GetName() const { return profile != nullptr ? TextOr(profile->GetName()) : ""; }
uint32_t PokerRosterProfileReader::GetStartingChips() const {
    return profile != nullptr ? profile->GetStartingChips() : 0u;
}
uint32_t PokerRosterProfileReader::GetIntCell(int32_t column, int32_t row) const {
    return profile != nullptr && column >= 0 && row >= 0 ? profile->GetIntCell(uint32_t(column), uint32_t(row)) : 0u;
}
const char* PokerRosterProfileReader::GetLine6(int32_t row) const {
    return profile != nullptr && row >= 0 ? TextOr(profile->GetLine6(uint32_t(row))) : "";
}
uint32_t PokerRosterProfileReader::GetStreetRankThreshold(int32_t row) const {
    return profile != nullptr && row >= 0 ? profile->GetStreetRankThreshold(uint32_t(row)) : 0u;
}
uint32_t PokerRosterProfileReader::GetDrawKind() const { return profile != nullptr ? profile->GetDrawKind() : 0u; }
uint32_t PokerRosterProfileReader::GetValue9() const { return profile != nullptr ? profile->GetValue9() : 0u; }
float PokerRosterProfileReader::GetFloat10(int32_t row) const {
    return profile != nullptr && row >= 0 ? profile->GetFloat10(uint32_t(row)) : 0.0f;
}
float PokerRosterProfileReader::GetFloat11(int32_t row) const {
    return profile != nullptr && row >= 0 ? profile->GetFloat11(uint32_t(row)) : 0.0f;
}
float PokerRosterProfileReader::GetFloat12() const { return profile != nullptr ? profile->GetFloat12() : 0.0f; }
float PokerRosterProfileReader::GetFloat13(int32_t row) const {
    return profile != nullptr && row >= 0 ? profile->GetFloat13(uint32_t(row)) : 0.0f;
}
const char* PokerRosterProfileReader::GetLine14(int32_t row) const {
    return profile != nullptr && row >= 0 ? TextOr(profile->GetLine14(uint32_t(row))) : "";
}
const char* PokerRosterProfileReader::GetLine15(int32_t row) const {
    return profile != nullptr && row >= 0 ? TextOr(profile->GetLine15(uint32_t(row))) : "";
}

// Points the default reader at the profile as well. Chips and name do not change until
// ApplyProfile, which must therefore come after this.
void CNonPlayer::SetProfile(PokerProfile* p) {
    profile = p;
    rosterReader.profile = p;
    shownAmount = 0;
}

// Goes through the current reader, so a replacement set by SetProfileReader decides the values.
// With the default reader and no profile the seat gets 0 chips and an empty name.
void CNonPlayer::ApplyProfile() {
    chips.SetStack(0);
    chips.AddToStack(reader->GetStartingChips());
    SetName(reader->GetName());
}

int32_t CNonPlayer::Fold() {
    privateHand.SetCardsOverlay(0);
    return CPlayerBase::Fold();
}

// The weights, patience and category are left alone here; AssessPreFlop sets them again on the
// first turn of round 1.
void CNonPlayer::ResetHand() {
    CPlayerBase::ResetHand();
    newTurn = 1;
    outs = 0;
    decision = kDecideCall;
    potOdds = 0.0f;
    callThreshold = 0.0f;
    wariness = 0.0f;
    suspicion = 0.0f;
    observedAction = 0;
    observedFrames = 0;
    thinkDelay = kThinkFrames;
}

// Opens a turn, updates the moods from what was observed of the human, waits out the think delay
// and then decides. Wariness restarts whenever turns is 1, while suspicion lasts until ResetHand.
int32_t CNonPlayer::Turn() {
    const int32_t round = int32_t(PokerBetState::round);
    if (newTurn != 0) {
        ++turns;
        newTurn = 0;
        if (turns == 1) {
            judgement.Evaluate();
            if (round == 1) AssessPreFlop();
            wariness = 0.0f;
            // Dropping the old observation means that a first turn adds nothing to the moods or to
            // the delay.
            observedAction = 0;
            observedFrames = 0;
        }
        if (observedAction != FALLD) {
            if (observedAction == kActionBet || observedAction == kActionRaise) {
                // Wariness grows only after a bet or raise, by a per-round value scaled by how
                // long the human took. With values 20 and 1.5 it rises by 30.
                wariness += reader->GetFloat10(round - 1) * reader->GetFloat13(ThinkTimeBucket(observedFrames));
                if (wariness > kCap) wariness = kCap;
            }
            // Suspicion grows with time alone, whatever the human did short of folding: 300 frames
            // add half of the round's value, 600 add all of it.
            suspicion += reader->GetFloat11(round - 1) * float(observedFrames) / 600.0f;
            if (suspicion > kCap) suspicion = kCap;
            // A warier CPU thinks longer: wariness 50 adds 60 frames to the usual 60.
            thinkDelay += int32_t(wariness / 100.0f * 120.0f);
        }
    }
    BaseTurn();
    // The delay holds back only the decision: a blind or a closed round is reported on the frame it happens.
    if (thinkDelay > 0) {
        --thinkDelay;
    } else if (!HasAction()) {
        // Later rounds are assessed afresh for each decision. Round 1 keeps the decision made on
        // its first turn, so there it is patience, counted down in Adjust, that limits how often
        // the CPU goes on calling.
        if (round >= 2 && round <= 4) AssessPostFlop();
        Adjust();
        CarryOut();
    }
    if (!HasAction()) return 0;
    newTurn = 1;
    // The option holds for one turn only; left set, it would make a later Check close the round.
    flags &= ~kFlagOption;
    thinkDelay = kThinkFrames;
    return 1;
}

// Turns the decision into an action. A call with no bet open, or on the option, becomes a check,
// and a raise with no bet open becomes a bet.
void CNonPlayer::CarryOut() {
    const bool open = PokerBetState::IsBetOpen();
    // Each fallback is tried when the one before was refused for want of chips, so the turn always ends.
    if (decision == kDecideCall) {
        if (open && !HasFlags(kFlagOption)) {
            if (Call() == 0) Fold();
        } else {
            Check();
        }
    } else if (decision == kDecideRaise) {
        if (open) {
            if (Raise() == 0 && Call() == 0) Fold();
        } else if (Bet() == 0) {
            Check();
        }
    } else {
        Fold();
    }
}

// Sorts the two hole cards into a category that picks the profile row for the weights. The tests
// expect the ace first and otherwise the higher card first, so they depend on the order in the
// judgement hand; king then ace would match none of the ace cases. Later tests overwrite earlier
// ones.
void CNonPlayer::AssessPreFlop() {
    const CCard* c0 = judgement.count > 0 ? judgement.cards[0] : nullptr;
    const CCard* c1 = judgement.count > 1 ? judgement.cards[1] : nullptr;
    if (c0 == nullptr || c1 == nullptr) return;
    int32_t k = -1;
    bool final = false;
    if (c0->rank == kAce) {
        if (c1->rank == kKing) k = 1;
        else if (c1->rank == kKing - 1) k = 2;
        else if (c1->rank == kKing - 2) k = 3;
        // Any suited ace lands in category 5, replacing the categories just given for king, queen
        // or jack.
        if (c0->suit == c1->suit) k = 5;
    }
    if (judgement.rank == PAIR) k = c0->rank >= kTen ? c0->rank : 16;
    if (c0->rank == kTen && c1->rank == kTen - 1 && c0->suit == c1->suit) k = 4;
    if (c0->rank == kKing && c1->rank == kKing - 1) k = 13;
    if (c0->rank == kKing - 1 && c1->rank == kKing - 2) {
        k = 14;
        // Category 14 lies outside the ranges tested below, so it sets its patience here.
        patience = 3;
        final = true;
    }
    if (!final) {
        if (k == -1) {
            // Unmatched hands are graded by the sum of their ranks, which start at 0, with a
            // leading ace counted as 13. King and five give 12 + 4 = 16, category 17; nine and
            // four give 8 + 3 = 11, category 18; seven and two give 7, category 19.
            const int32_t s = c1->rank + (c0->rank == kAce ? 13 : c0->rank);
            k = s > 15 ? 17 : s >= 10 ? 18 : 19;
            patience = 2;
        } else if (k >= 1 && k <= 3) {
            patience = 6;
        } else if (k >= 4 && k <= 13) {
            patience = 4;
        } else if (k == 16) {
            patience = 3;
        }
    }
    category = k;
    raiseWeight = int32_t(reader->GetIntCell(3, k));
    callWeight = int32_t(reader->GetIntCell(4, k));
    foldWeight = int32_t(reader->GetIntCell(5, k));
    // The fold weight acts as a threshold on the roll: 0 cannot fold, because the roll stops at
    // 99, and 100 folds on any roll.
    if (int32_t(DoubleRoll()) >= 100 - foldWeight) {
        decision = kDecideFold;
        return;
    }
    // Both weights 0 leave no raise share: the CPU calls rather than dividing by zero.
    const int32_t sum = raiseWeight + callWeight;
    // The call share in percent. Raise weight 25 and call weight 75 give 75, so rolls 0 to 24
    // raise and the rest call.
    const int32_t p = sum != 0 ? int32_t(float(callWeight) / float(sum) * 100.0f) : 100;
    decision = int32_t(DoubleRoll()) < 100 - p ? kDecideRaise : kDecideCall;
}

// Starts from the strength of the hand or the price of calling, then lets mood change the result.
// The order counts: wariness may first lower a call to a fold, and the bluff step may then lift
// that fold again. The short stack test comes last so that it also catches a bluffed raise.
void CNonPlayer::AssessPostFlop() {
    const int32_t round = int32_t(PokerBetState::round);
    // At least one private card must belong to the scoring cards, so a strong combination lying
    // wholly on the board does not lead to a raise.
    const bool scoring = (privateHand.count > 0 && judgement.IsScoringCard(privateHand.cards[0]) != 0) ||
                         (privateHand.count > 1 && judgement.IsScoringCard(privateHand.cards[1]) != 0);
    if (uint32_t(judgement.rank) >= reader->GetStreetRankThreshold(round - 1) && scoring) {
        decision = kDecideRaise;
    } else if (!PokerBetState::IsBetOpen()) {
        decision = kDecideCall;
    } else {
        potOdds = PokerBetState::PotOdds(PokerBetState::currentBet - chips.pile);
        outs = judgement.CountOuts(int32_t(reader->GetDrawKind()));
        if (outs > kMaxOuts) outs = kMaxOuts;
        float threshold = OutsThreshold(round, outs);
        // The profile's margin is a fraction of the threshold: 10 with a margin of 0.5 becomes 15,
        // and a negative margin makes the CPU call more readily.
        if (threshold != 0.0f) threshold = threshold * reader->GetFloat12() + threshold;
        callThreshold = threshold;
        // No threshold means no card is left to draw to: the outs are worth nothing and the bet is not called.
        if (threshold != 0.0f && potOdds >= threshold) {
            decision = kDecideCall;
            // Adjust takes one patience from a call in this same turn and folds when none is left,
            // so 1 is just enough for this call to stand.
            patience = 1;
        } else {
            decision = kDecideFold;
        }
    }
    // Wariness works as a chance to step down: at 0 no roll passes, at 30 rolls 70 to 99 do. The
    // cap of 99 leaves roll 0 as the one escape.
    if (int32_t(DoubleRoll()) > 99 - int32_t(wariness)) {
        if (decision == kDecideRaise) {
            decision = kDecideCall;
            patience = 1;
        } else if (decision == kDecideCall) {
            decision = kDecideFold;
        }
    }
    // The bluff: a fold is reconsidered when the roll falls within GetValue9, and suspicion then
    // decides between a raise and a call.
    if (decision == kDecideFold && int32_t(SingleRoll()) > 99 - int32_t(reader->GetValue9())) {
        if (int32_t(DoubleRoll()) > 99 - int32_t(suspicion)) {
            decision = kDecideRaise;
        } else {
            decision = kDecideCall;
            patience = 1;
        }
    }
    if (decision == kDecideRaise && PokerBetState::shortStack != 0) {
        decision = kDecideCall;
        patience = 1;
    }
}

// Fits the decision to the table's limits, and must run before CarryOut. A fold that would save
// nothing becomes a call, which CarryOut plays as a check.
void CNonPlayer::Adjust() {
    if (HasFlags(kFlagOption) && decision == kDecideFold) {
        decision = kDecideCall;
        patience = 1;
    }
    if (!PokerBetState::IsBetOpen()) {
        // Nothing to pay: folding would throw the hand away for free.
        if (decision == kDecideFold) {
            decision = kDecideCall;
            patience = 1;
        }
        // Leaving here means that an opening bet uses up neither a shared raise nor any patience.
        return;
    }
    if (decision == kDecideRaise) {
        // The raise count is shared by the CPU seats. A raise turned into a call here skips the
        // patience test below, because that branch is not reached in the same pass.
        if (PokerBetState::shortStack == 0 && PokerBetState::raisesLeft > 0)
            --PokerBetState::raisesLeft;
        else
            decision = kDecideCall;
    } else if (decision == kDecideCall && !HasFlags(kFlagOption)) {
        if (patience > 0)
            --patience;
        else
            decision = kDecideFold;
    }
}

// The seat is checked because it indexes the balloon tables; a seat outside 1 to 3 says nothing.
void CNonPlayer::Say(CSprPopupTextList* balloons, const char* text, int32_t holdFrames) const {
    if (balloons == nullptr || text == nullptr || seat < 1 || seat > 3) return;
    balloons->Add(kBalloonFrom[seat][0], kBalloonFrom[seat][1], kBalloonTo[seat][0], kBalloonTo[seat][1], text,
                  kBalloonColour, kBalloonMove, holdFrames);
}

void CNonPlayer::SayHandComment(CSprPopupTextList* balloons) {
    int32_t line;
    if (int32_t(SingleRoll()) < 100 - int32_t(reader->GetValue9())) {
        judgement.Evaluate();
        const int32_t r = judgement.rank;
        line = r >= FULL_HOUSE ? 3 : r >= THREE_CARD ? 2 : r >= PAIR ? 1 : 0;
    } else {
        line = int32_t(PokerRandom().Next() & 3);
    }
    lastLine = line;
    Say(balloons, reader->GetLine6(line), 60);
}

// Kind 0 uses the first text and holds it for 50 frames; other kinds share the second text and
// hold it for 20. The line is recorded even when no balloon can be shown.
void CNonPlayer::SayGreeting(CSprPopupTextList* balloons, int32_t kind) {
    lastLine = 100 + kind;
    Say(balloons, reader->GetLine14(kind == 0 ? 0 : 1), kind == 0 ? 50 : 20);
}

// The offset of 200 keeps these apart from greetings and hand comments in lastLine.
void CNonPlayer::SayGameOver(CSprPopupTextList* balloons, int32_t kind) {
    lastLine = 200 + kind;
    Say(balloons, reader->GetLine15(kind == 0 ? 0 : 1), 50);
}

}  // namespace mng_poker

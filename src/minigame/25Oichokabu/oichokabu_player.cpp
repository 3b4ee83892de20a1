/*
 * Runs the seats of the oichokabu table, the human in seat 0 and the CPU opponents, either of
 * which can deal. The phases are Update methods called repeatedly; they advance through timer and
 * drawState and report their end by raising done or settled. The base class deals cards, sums
 * their values and settles stakes against the dealer, while the subclasses choose boxes, draws and
 * challenges from pad and mouse or from random rolls. Cards and box owners live in the game's
 * shared table. StartTurn has to run before a new hand, because the deal methods only add to
 * total.
 */
#include "src/minigame/25Oichokabu/oichokabu_player.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "port/graphics_settings.h"
#include "src/cse/sprite.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {

constexpr int32_t kSeatPlateObjects[4] = {1, 3, 5, 7};
constexpr uint32_t kSeatPlateNodes[4] = {0x10004, 0x30004, 0x50004, 0x70004};
constexpr float kDrawSpeed = 0.25f;
constexpr float kRevealSpeed = 0.2f;
constexpr float kLookTurnSpeed = 0.125f;
constexpr int32_t kSeatRepeatDelay = 30;
constexpr int32_t kSeatRepeatInterval = 2;
constexpr uint32_t kDealerSpecialWinCue = 0x28B0018;
constexpr uint32_t kStampCue = 0x28B001A;
constexpr int32_t kDealerSpecialWinObject = 13;
constexpr int32_t kBadgePictureNode = 5;
constexpr int32_t kBadgeSettledAnim = 4;
constexpr int32_t kMaxPicks = 61;
constexpr const char* kDrawChoices[2] = {"いらない", "もう一枚"};
constexpr const char* kDealerDrawChoices[2] = {"勝負する", "もう一枚"};
constexpr const char* kChallengeBalloon = "よし！勝負！！";
constexpr const char* kThreeCardBalloon = "３枚で勝負や！";

CActionMini25Oichokabu* Game() { return GetOichokabuAction(); }

OichokabuTable* Table() {
    CActionMini25Oichokabu* game = Game();
    return game != nullptr ? &game->table : nullptr;
}

// The draw timers count down only while this is true, so their pauses start once the cards rest.
// Without a game it reports idle, which lets them run out.
bool CardsIdle() {
    CActionMini25Oichokabu* game = Game();
    return game == nullptr || game->cards.AreAllIdle();
}

// Returns the lowest box without an owner, or -1 when all are taken. ChooseBox and RandomFreeBox
// test for -1 before drawing at random, as their loops end only on a free box.
int32_t FirstFreeBox(const OichokabuTable& table) {
    for (int32_t box = 0; box < kOichokabuBoxes; ++box)
        if (table.Owner(box) == nullptr) return box;
    return -1;
}

uint32_t NextRandom() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

void PlaySeatCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

constexpr int32_t kMarkerUvMode = 5;
constexpr uint32_t kMarkerPriority = 0x7000;
constexpr float kReferenceAspect = 16.0f / 9.0f;

// The seat-frame sprite over slot 0 of a box, scaled from the render resolution; false without a place.
bool MarkerPlace(int32_t boxIndex, float at[2]) {
    const OichokabuTable* table = Table();
    if (table == nullptr || boxIndex < 0 || boxIndex >= kOichokabuBoxes) return false;
    if (!OichokabuProjectToScreen(table->BoxSlotPosition(boxIndex, 0), at)) return false;
    const float scale = Brix::graphics_settings::instance().get_render_scale_factor(false);
    // Takes the render scale out of the projected point: at a scale of 2, x 1280 becomes 640. A
    // scale of zero or less leaves the point as projected.
    if (scale > 0.0f) {
        at[0] *= 1.0f / scale;
        at[1] *= 1.0f / scale;
    }
    return true;
}

void DrawMarkerSprite(int32_t seat, float x, float y, float width, float height, int32_t alpha) {
    CActionMini25Oichokabu* game = Game();
    const int32_t texture = game != nullptr ? game->GetSeatFrameTexture(seat) : -1;
    if (texture < 0) return;
    CSprite marker;
    marker.SetTextureHandle(texture);
    marker.SetUvMode(kMarkerUvMode);
    marker.SetSize(width, height);
    marker.SetColor4(uint8_t(alpha), 255, 255, 255);
    marker.SetPosition(x, y, kMarkerPriority);
    marker.Draw();
}

bool IsSpecial(uint32_t kind) { return OichokabuRules::IsSpecialHand(int32_t(kind)); }

// Null when there is no game, seat 0 is not the human class or its listener is missing. ReadInput
// turns that null into an input with nothing pressed.
const PadButtonState* HumanPad() {
    CActionMini25Oichokabu* game = Game();
    const auto* human = game != nullptr ? dynamic_cast<const COichokabuPlayerHodan*>(game->Seat(0)) : nullptr;
    return human != nullptr && human->listener != nullptr ? human->listener->GetInputState() : nullptr;
}

// The mouse counts only while keyboard and mouse are the active device. Otherwise the pointing
// helpers below report -1 and MouseClicked reports false, so a resting pointer does not disturb
// pad play.
InputMouse* SeatMouse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? g_pInputMouse.load() : nullptr;
}

// The entry of a two-entry choice window under the mouse (-1 none), in the 1280 x 720 reference.
int32_t PointedChoice() {
    InputMouse* mouse = SeatMouse();
    int32_t pointed = -1;
    if (mouse == nullptr || !mouse->HitTestList(579, 511, 356, 42, 0, 2, &pointed)) return -1;
    return pointed >= 0 && pointed < 2 ? pointed : -1;
}

bool MouseClicked() {
    InputMouse* mouse = SeatMouse();
    return mouse != nullptr && mouse->GetButtonTrigger(0) != 0;
}

// The box of a one-row grid of four under the mouse, when the mouse moved onto it this frame (-1 otherwise).
int32_t PointedBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t gapX, int32_t gapY, int32_t* inner,
                   int32_t* outer) {
    InputMouse* mouse = SeatMouse();
    if (mouse == nullptr) return -1;
    if (!mouse->HitTestGrid(1, kOichokabuBoxes, 0, 0, y, x, width, height, gapX, gapY, inner, outer, false, 0, 0, 0))
        return -1;
    return *outer >= 0 && *outer < kOichokabuBoxes ? *outer : -1;
}

struct ChoiceInput {
    uint32_t held = 0;
    bool up = false, down = false, left = false, right = false, decide = false, cancel = false;
};

ChoiceInput ReadInput() {
    ChoiceInput in;
    const PadButtonState* pad = HumanPad();
    if (pad == nullptr) return in;
    in.held = pad->held;
    in.up = pad->GetRepeat(kPadMenuUp, kSeatRepeatDelay, kSeatRepeatInterval) != 0;
    in.down = pad->GetRepeat(kPadMenuDown, kSeatRepeatDelay, kSeatRepeatInterval) != 0;
    in.left = pad->GetRepeat(kPadMenuLeft, kSeatRepeatDelay, kSeatRepeatInterval) != 0;
    in.right = pad->GetRepeat(kPadMenuRight, kSeatRepeatDelay, kSeatRepeatInterval) != 0;
    in.decide = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    in.cancel = PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    return in;
}

void ShowObject(CCSEObjAll* layout, int32_t n) {
    if (CSEObj* o = layout != nullptr ? layout->GetObj(n) : nullptr) {
        o->Restart(0);
        o->m_flags &= ~kCseRunPaused;
        o->SetHidden(0);
    }
}

// The caption of a hand kind in the result layout.
int32_t CaptionObject(uint32_t kind) {
    // Kinds 0 to 9 map to objects 1 to 10, so kind 7 shows object 8. Higher kinds break that
    // order: 10 shows 13, 11 shows 12, and the rest show 11.
    if (kind <= 9) return int32_t(kind) + 1;
    if (kind == 10) return 13;
    if (kind == 11) return 12;
    return 11;
}

}  // namespace

const char* OichokabuOpponentName(int32_t entry) {
    static constexpr const char* kNames[9] = {"Bessik Harl", "Ispen Oad",   "Elvast Rune", "Juvrel Kast", "Kestrum Vey",
                                              "Dorvan Pell", "Fanric Tosh", "Gilmet Sarn", "Hurdal Quin"};
    // Entries 5 to 13 index the nine names from 0, so 5 gives the first and 13 the last; other
    // entries give an empty string.
    return entry >= 5 && entry <= 13 ? kNames[entry - 5] : "";
}

// ---- every seat

COichokabuPlayerBase::COichokabuPlayerBase(int32_t seatNumber) : seat(seatNumber) {
    if (seatNumber >= 0 && seatNumber < 4) {
        namePlateObject = kSeatPlateObjects[seatNumber];
        namePlateNode = kSeatPlateNodes[seatNumber];
    }
}

// Clears what the last hand left. box becomes -1, which the CPU box choice reads as nothing picked
// yet, and total becomes 0 for the additions that follow. timer is not touched here.
void COichokabuPlayerBase::StartTurn(int32_t announce) {
    box = -1;
    done = 0;
    firstValue = thirdValue = secondValue = 0;
    total = freeBoxTotal = 0;
    stake = roundResult = 0;
    settled = 0;
    drawState = 0;
    thirdFaceDown = 0;
    chosen = 0;
    if (announce != 0 && dealer == 0) PlayTurnVoice();
    handFinished = 0;
}

void COichokabuPlayerBase::UpdateBoxChoice() { betting = 1; }

void COichokabuPlayerBase::TakeDealerFirstCard() {
    done = 1;
    chosen = 1;
    OichokabuTable* table = Table();
    firstValue = table != nullptr ? OichokabuCardValue(table->DealerCard(0)) : 0;
    total += uint32_t(firstValue);
}

void COichokabuPlayerBase::UpdateBoxDraw() {
    done = 1;
    handFinished = 1;
}

// Prepares the dealer for the next challenge: no target, and a wait of 120 frames, or 30 when no
// other box owner is left to settle. Other seats are left unchanged.
void COichokabuPlayerBase::BeginSettlement() {
    if (dealer == 0) return;
    settlementTimer = 120;
    challengeTarget = 0xFFFFFFFFu;
    OichokabuTable* table = Table();
    if (table == nullptr) return;
    bool everyoneSettled = true;
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        if (COichokabuPlayerBase* owner = table->Owner(b); owner != nullptr && owner != this && owner->settled == 0)
            everyoneSettled = false;
    if (everyoneSettled) settlementTimer = 30;
}

void COichokabuPlayerBase::UpdateShowdown() { settled = 1; }
void COichokabuPlayerBase::UpdateShowdownAfterDraw() { UpdateShowdown(); }
void COichokabuPlayerBase::UpdateDealerDraw() { done = 1; }

// Takes the wanted box, or another free one if that is owned: a random one, or the first free one
// without a generator. Only the low two bits of wanted count, so 5 means box 1. False means
// nothing was changed.
bool COichokabuPlayerBase::ChooseBox(int32_t wanted) {
    OichokabuTable* table = Table();
    // Every box taken: no draw could ever find a free one.
    if (table == nullptr || FirstFreeBox(*table) < 0) return false;
    int32_t chosenBox = wanted & 3;
    while (table->Owner(chosenBox) != nullptr)
        chosenBox = g_pMtRandom != nullptr ? int32_t(g_pMtRandom->Next() & 3u) : FirstFreeBox(*table);
    box = chosenBox;
    firstValue = OichokabuCardValue(table->BoxCard(chosenBox, 0));
    total += uint32_t(firstValue);
    table->SetOwner(chosenBox, this);
    return true;
}

void COichokabuPlayerBase::CancelBoxChoice() {
    firstValue = 0;
    if (OichokabuTable* table = Table(); table != nullptr && table->Owner(box) == this) table->ClearOwner(box);
    box = 0;
    total = 0;
}

// Classifies the cards now on the table and stores the result in handKind; the return value tells
// only whether the hand is special. handKind does not follow the cards by itself, so this has to
// run again after one is added.
bool COichokabuPlayerBase::EvaluateHand() {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) return false;
    const OichokabuTable& table = game->table;
    int32_t v[3] = {};
    for (int32_t k = 0; k < 3; ++k)
        v[k] = OichokabuCardValue(dealer != 0 ? table.DealerCard(k) : table.BoxCard(box, k));
    handKind = uint32_t(game->rules.Classify(dealer != 0 ? 1 : 0, v[0], v[1], v[2]));
    return IsSpecial(handKind);
}

void COichokabuPlayerBase::RevealCards() {
    OichokabuTable* table = Table();
    if (table == nullptr) return;
    for (int32_t k = 0; k < kOichokabuBoxSlots; ++k) {
        mngHanafuda::CCard* card = table->BoxCard(box, k);
        if (card == nullptr || card->faceDown == 0) continue;
        card->Flip(0, kRevealSpeed, 0);
        PlaySeatCue(kOichokabuTurnCardCue);
    }
}

int32_t COichokabuPlayerBase::GetVisibleTotal() const {
    const OichokabuTable* table = Table();
    if (table == nullptr || firstValue == 0) return 0;
    if (dealer != 0) return table->GetVisibleDealerTotal();
    return box >= 0 ? table->GetBoxTotal(box) : 0;
}

mngHanafuda::CCard* COichokabuPlayerBase::DealToBox(int32_t slot, int32_t delay) {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr || box < 0) return nullptr;
    mngHanafuda::CCard* card = OichokabuDealCard(game->cards, game->table.BoxSlotPosition(box, slot), kDrawSpeed, delay);
    if (card == nullptr || !game->table.PutBoxCard(box, slot, card)) return nullptr;
    card->RotateTo(OichokabuRandomTilt(), kOichokabuTiltSpeed, delay);
    // Slot 1 sets secondValue and any other slot sets thirdValue. total keeps the plain sum, so 8
    // and 7 give 15, and the drawing rules take % 10 of it.
    const int32_t value = OichokabuCardValue(card);
    (slot == 1 ? secondValue : thirdValue) = value;
    total += uint32_t(value);
    return card;
}

mngHanafuda::CCard* COichokabuPlayerBase::DealToDealer(int32_t slot) {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) return nullptr;
    mngHanafuda::CCard* card = OichokabuDealCard(game->cards, game->table.DealerSlotPosition(slot), kDrawSpeed, 0);
    if (card == nullptr) return nullptr;
    card->Flip(0, 1.0f, 0);
    game->table.PutDealerCard(slot, card);
    const int32_t value = OichokabuCardValue(card);
    (slot == 1 ? secondValue : thirdValue) = value;
    total += uint32_t(value);
    return card;
}

// Step 2 of the box draw. The card is kept in lookCard so that DrawLookCard can highlight it until
// FinishBoxDraw lets go of it. delay is passed on to the deal, while wait is the pause before step
// 3 turns the card.
void COichokabuPlayerBase::DrawThirdCard(int32_t delay, int32_t wait) {
    lookCard = DealToBox(2, delay);
    thirdFaceDown = lookCard != nullptr ? 1 : 0;
    timer = wait;
    drawState = 3;
}

void COichokabuPlayerBase::TurnThirdCard(int32_t wait) {
    // With no third card dealt there is nothing to turn, but the pause and the move to step 4
    // still happen, so the draw can end.
    if (thirdFaceDown != 0 && lookCard != nullptr) {
        lookCard->Flip(0, kLookTurnSpeed, 0);
        PlaySeatCue(kOichokabuTurnCardCue);
        lookCard->shadow = 0;
    }
    timer = wait;
    drawState = 4;
}

// Ends the box draw. The hand is evaluated again here because a third card may have arrived since
// step 1 did so.
void COichokabuPlayerBase::FinishBoxDraw() {
    done = 1;
    handFinished = 1;
    if (lookCard != nullptr) lookCard->shadow = 1;
    lookCard = nullptr;
    EvaluateHand();
}

void COichokabuPlayerBase::DealDealerSecondCard() {
    // The first call deals, and drawState 1 then keeps this branch from dealing again when timer
    // is back at 0. Later calls count 15 frames with the cards at rest before the hand is
    // evaluated and done is raised.
    if (timer == 0 && drawState == 0) {
        DealToDealer(1);
        timer = 15;
        drawState = 1;
        return;
    }
    if (timer > 0) {
        if (CardsIdle()) --timer;
        if (timer > 0) return;
    }
    if (EvaluateHand()) ShowHandKind();
    done = 1;
}

// Plays the first box that nobody took. This seat is entered as its owner, but the points go to
// freeBoxTotal and stay apart from the seat's own total. With no free box only the 15-frame wait
// is left.
void COichokabuPlayerBase::PlayHouseBox() {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) {
        done = 1;
        return;
    }
    OichokabuTable& table = game->table;
    if (timer == 0 && drawState == 0) {
        drawState = 1;
        const int32_t freeBox = FirstFreeBox(table);
        if (freeBox >= 0) {
            box = freeBox;
            freeBoxTotal += uint32_t(OichokabuCardValue(table.BoxCard(freeBox, 0)));
            table.SetOwner(freeBox, this);
            if (mngHanafuda::CCard* card = OichokabuDealCard(game->cards, table.BoxSlotPosition(freeBox, 1), kDrawSpeed, 0);
                card != nullptr && table.PutBoxCard(freeBox, 1, card)) {
                card->RotateTo(OichokabuRandomTilt(), kOichokabuTiltSpeed, 0);
                card->Flip(0, 1.0f, 0);
                freeBoxTotal += uint32_t(OichokabuCardValue(card));
            }
            // The house draws on a last digit of 0 to 4: 8 and 6 make 14, which draws, while 8 and
            // 7 make 15, which stands. The third card is dealt with a delay of 60, the second with
            // none.
            if (freeBoxTotal % 10 < 5)
                if (mngHanafuda::CCard* card = OichokabuDealCard(game->cards, table.BoxSlotPosition(freeBox, 2), kDrawSpeed, 60);
                    card != nullptr && table.PutBoxCard(freeBox, 2, card)) {
                    card->RotateTo(OichokabuRandomTilt(), kOichokabuTiltSpeed, 60);
                    card->Flip(0, 1.0f, 0);
                    freeBoxTotal += uint32_t(OichokabuCardValue(card));
                }
        }
        timer = 15;
        return;
    }
    if (timer > 0 && CardsIdle()) --timer;
    if (timer == 0) done = 1;
}

// Lets DealDealerSecondCard or PlayHouseBox begin again, since both deal only at drawState 0 with
// timer at 0.
void COichokabuPlayerBase::ResetLook() {
    done = 0;
    drawState = 0;
    lookCard = nullptr;
}

// A CPU seat shows its hand only as a dealer with a special one, and then also plays one of three
// voice cues, 4 to 6. The human's hand is shown and voiced whatever its kind; a special one adds
// vibration and a cue 30 frames later.
void COichokabuPlayerBase::ShowHandKind() {
    const bool special = IsSpecial(handKind);
    if (!IsHuman()) {
        if (dealer == 0 || !special) return;
        const int32_t v = SharedRandom15();
        PlaySeatCue(GetVoiceCue(4 + v % 3));
    }
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) return;
    ShowObject(game->resultLayout, CaptionObject(handKind));
    if (IsHuman()) {
        PlayHandVoice(int32_t(handKind));
        if (special) {
            cueTimer = 30;
            RequestPadVibration(3, 2, 1, 0, 0);
        }
    }
    ShowObject(game->resultLayout, 0);
}

// Records a box owner's result. With the human not dealing, CPU seats are stamped at once and the
// human after 120 frames; when the human deals, the stamp waits 30. A human dealer's banner shows
// the reverse of the owner's result, so hasWon 1 is passed on as 0.
void COichokabuPlayerBase::SetSettled(uint32_t hasWon) {
    settled = 1;
    won = hasWon;
    CActionMini25Oichokabu* game = Game();
    const COichokabuPlayerBase* human = game != nullptr ? game->Seat(0) : nullptr;
    const bool humanDeals = human != nullptr && human->dealer != 0;
    if (!IsHuman() && !humanDeals) ShowStamp();
    else stampTimer = IsHuman() && !humanDeals ? 120 : 30;
    if (game == nullptr) return;
    if (IsHuman()) game->StartResultBanner(int32_t(hasWon), 0);
    if (humanDeals) game->StartResultBanner(hasWon != 0 ? 0 : 1, 1);
}

// Settles one box owner against this seat, which has to be the dealer. Both hands are evaluated
// first so that their kinds match the table. True does not mean any win: it is returned only when
// a special dealer hand beats an ordinary one, and callers choose the effect that follows by it.
bool COichokabuPlayerBase::SettleOwner(COichokabuPlayerBase* owner, int32_t ownerTotal) {
    if (owner == nullptr) return false;
    owner->EvaluateHand();
    EvaluateHand();
    const OichokabuSettlement outcome =
        OichokabuSettle(int32_t(handKind), int32_t(total), int32_t(owner->handKind), ownerTotal, owner->stake);
    if (!outcome.dealerWins && IsSpecial(owner->handKind)) owner->RevealCards();
    // One side gains what the other loses: with an amount of 300 and a winning dealer, the owner
    // gets -300 and the dealer's result rises by 300. The owner's result is replaced, while the
    // dealer's adds up over all owners.
    owner->roundResult = outcome.dealerWins ? -outcome.amount : outcome.amount;
    roundResult -= owner->roundResult;
    owner->SetSettled(outcome.dealerWins ? 0 : 1);
    return outcome.dealerWins && IsSpecial(handKind) && !IsSpecial(owner->handKind);
}

void COichokabuPlayerBase::ShowStamp() {
    CActionMini25Oichokabu* game = Game();
    if (CSEObj* badge = game != nullptr && seat >= 0 && seat < 4 ? game->seatBadges[seat] : nullptr) {
        badge->SetNodeTime(kBadgePictureNode, won != 0 ? 2.0f : 3.0f);
        badge->SetAnim(kBadgeSettledAnim, 0);
    }
}

void COichokabuPlayerBase::UpdateStampTimers() {
    if (stampTimer > 0 && --stampTimer == 0) ShowStamp();
    if (IsHuman() && cueTimer > 0 && --cueTimer == 0) PlaySeatCue(kStampCue);
}

void COichokabuPlayerBase::DrawLookCard() {
    if (lookCard != nullptr) lookCard->DrawHighlighted(1.0f);
}

void COichokabuPlayerBase::DrawNamePlate() {
    CActionMini25Oichokabu* game = Game();
    // The plate's text node gives the name its place and its style, whatever the last text left behind.
    if (game != nullptr && game->SetUpTextAt(namePlateObject, namePlateNode)) g_pFont->Printf("%s", GetDisplayName());
}

// voiceSheetHeld records that the load was accepted, so ReleaseVoiceSheet gives back only what was
// taken and a second release does nothing.
void COichokabuPlayerBase::AcquireVoiceSheet() {
    if (cueSheet > 0 && snd_cue::LoadSheet(uint32_t(cueSheet), nullptr, 1, 0) != 0) voiceSheetHeld = true;
}

void COichokabuPlayerBase::ReleaseVoiceSheet() {
    if (voiceSheetHeld) snd_cue::ReleaseSheet(uint32_t(cueSheet), 0, 1);
    voiceSheetHeld = false;
}

// A sheet that can never arrive does not hold the table shut: the seat only stays silent.
bool COichokabuPlayerBase::IsVoiceSheetReady() const {
    const uint32_t sheet = uint32_t(cueSheet);
    if (!voiceSheetHeld || snd_cue::IsSheetReady(sheet) != 0) return true;
    return snd_cue::IsSheetInSlots(sheet) == 0 && snd_cue::IsSheetQueued(sheet) == 0;
}

// ---- the human seat

COichokabuPlayerHodan::COichokabuPlayerHodan() : COichokabuPlayerBase(0) {
    constexpr int32_t kSheets[4] = {151, 1370, 1347, 1348};
    const int32_t protagonist = GetCurrentProtagonist();
    // A number outside 0 to 3 falls back to the first sheet. The sheet forms the upper 16 bits of
    // a cue, so 151 gives the base 0x970000. AcquireVoiceSheet reads cueSheet and therefore comes
    // later.
    cueSheet = kSheets[protagonist >= 0 && protagonist < 4 ? protagonist : 0];
    cueBase = uint32_t(cueSheet) << 16;
    COwnedSIXAXISListener::Attach(&listener, 0, kOichokabuListenerRow);
    window = new CSpriteSelectWindow();
    AcquireVoiceSheet();
}

COichokabuPlayerHodan::~COichokabuPlayerHodan() {
    COwnedSIXAXISListener::Release(&listener);
    delete window;
    ReleaseVoiceSheet();
}

const char* COichokabuPlayerHodan::GetDisplayName() {
    const char* name = GetCurrentProtagonistName();
    return name != nullptr ? name : "";
}

void COichokabuPlayerHodan::StartTurn(int32_t announce) {
    COichokabuPlayerBase::StartTurn(announce);
    // A round the human dealt can end with its aim marker hidden after the last showdown; a new turn shows it.
    markerHidden = 0;
    drawCursor = 0;
    cursor = 0;
    // Down from box 0 (0, 3, 2, 1) to the first free box.
    if (const OichokabuTable* table = Table())
        for (int32_t i = 0; i < kOichokabuBoxes && table->Owner(int32_t(cursor)) != nullptr; ++i) cursor = (cursor + 3) & 3;
    markerSteady = 0;
}

// Moves the cursor to the next box that allowed accepts, skipping the others. With boxes 0, 2 and
// 3 allowed and the cursor on 0, a fresh left wraps to 3; holding it goes on to 2 and 0, then
// stops. The callers reset the stop and wrap flags when a direction is let go, and have to do so
// before calling.
template <typename Allowed>
void COichokabuPlayerHodan::MoveCursor(uint32_t pressedLeft, uint32_t pressedRight, Allowed allowed) {
    // A held direction stops at the last box; only a fresh press wraps round.
    auto step = [&](int32_t dir, int32_t& stop, int32_t& wrapAllowed) {
        if (stop != 0) return;
        int32_t found = -1;
        for (int32_t b = int32_t(cursor) + dir; b >= 0 && b < kOichokabuBoxes; b += dir)
            if (allowed(b)) {
                found = b;
                break;
            }
        if (found < 0 && wrapAllowed != 0)
            // Round from the far end, the same way: left wraps to the free box nearest the right end, right
            // to the one nearest the left end.
            for (int32_t b = dir < 0 ? kOichokabuBoxes - 1 : 0; b >= 0 && b < kOichokabuBoxes && b != int32_t(cursor); b += dir)
                if (allowed(b)) {
                    found = b;
                    break;
                }
        if (found >= 0 && found != int32_t(cursor)) {
            cursor = uint32_t(found);
            PlaySeatCue(kOichokabuCursorCue);
        } else if (found < 0) {
            stop = 1;
        }
        // The first step uses this up whether it wrapped or not, so repeats of a held direction
        // cannot wrap.
        wrapAllowed = 0;
    };
    if (pressedLeft != 0) step(-1, heldLeftStop, leftWrapAllowed);
    if (pressedRight != 0) step(+1, heldRightStop, rightWrapAllowed);
}

void COichokabuPlayerHodan::UpdateBoxChoice() {
    COichokabuPlayerBase::UpdateBoxChoice();
    const ChoiceInput in = ReadInput();
    if ((in.held & kPadMenuLeft) == 0) {
        heldLeftStop = 0;
        leftWrapAllowed = 1;
    }
    if ((in.held & kPadMenuRight) == 0) {
        heldRightStop = 0;
        rightWrapAllowed = 1;
    }
    const OichokabuTable* table = Table();
    if (table == nullptr) return;
    // The row of boxes from x 394, y 232: each item lies over its box's first card.
    const int32_t hovered = PointedBox(394, 232, 60, 100, 62, 62, &mouseInner, &mouseOuter);
    // PointedBox reports a box only when the mouse moved onto it, so a resting mouse does not pull
    // the cursor back from where the pad put it.
    if (hovered >= 0 && table->Owner(hovered) == nullptr && uint32_t(hovered) != cursor) {
        cursor = uint32_t(hovered);
        PlaySeatCue(kOichokabuCursorCue);
    }
    MoveCursor(in.left, in.right, [&](int32_t b) { return table->Owner(b) == nullptr; });
    if (in.decide || (MouseClicked() && table->Owner(int32_t(cursor)) == nullptr)) {
        done = 1;
        ChooseBox(int32_t(cursor));
        chosen = 1;
        PlaySeatCue(kOichokabuDecideCue);
    }
}

// Runs the human's draw by drawState: 0 deals the second card, 1 asks about a third, 2 deals it, 3
// turns it and 4 finishes. A special hand or a refusal jumps from 1 to 4. The blink and then the
// timer are served first, so a step waits for the pause set before it.
void COichokabuPlayerHodan::UpdateBoxDraw() {
    if (drawDeciding != 0) {
        if (blink > 0 && --blink > 0) return;
        drawDeciding = 0;
        drawWindowShown = 0;
        if (drawCursor == 0) {
            drawState = 4;
            timer = 30;
        } else {
            drawState = 2;
        }
        return;
    }
    if (timer > 0) {
        if (CardsIdle()) --timer;
        return;
    }
    switch (drawState) {
    case 0:
        if (mngHanafuda::CCard* card = DealToBox(1, 0)) card->faceDown = 1;
        drawState = 1;
        break;
    case 1: {
        if (EvaluateHand()) {
            drawState = 4;
            timer = 30;
            drawWindowShown = 0;
            break;
        }
        drawWindowShown = 1;
        const ChoiceInput in = ReadInput();
        const int32_t pointed = PointedChoice();
        if (pointed >= 0 && uint32_t(pointed) != drawCursor) {
            drawCursor = uint32_t(pointed);
            PlaySeatCue(kOichokabuCursorCue);
        }
        if (in.up || in.down) {
            drawCursor ^= 1u;
            PlaySeatCue(kOichokabuCursorCue);
        }
        if (in.decide || (pointed >= 0 && MouseClicked())) {
            blink = kOichokabuBlinkFrames;
            if (window != nullptr) window->StartBlink(kOichokabuBlinkFrames);
            drawDeciding = 1;
            PlaySeatCue(kOichokabuDecideCue);
        }
        break;
    }
    case 2:
        DrawThirdCard(60, 30);
        break;
    case 3:
        TurnThirdCard(30);
        break;
    default:
        FinishBoxDraw();
        break;
    }
}

void COichokabuPlayerHodan::DrawDrawWindow() {
    if (drawWindowShown == 0 || window == nullptr) return;
    window->SetPosition(640.0f, 620.0f);
    window->SetSize(300.0f, 116.0f);
    for (int32_t i = 0; i < 15; ++i) window->ClearItem(i);
    window->SetItem(0, 0.0f, -20.0f, 4, kDrawChoices[0]);
    window->SetItem(1, 0.0f, 20.0f, 4, kDrawChoices[1]);
    window->SetCursor(int32_t(drawCursor));
    window->DrawBlink();
}

// Lets the human dealer choose between standing and a third card. done stays 0 while the question
// is open and rises once the blink is over. A card is dealt only into an empty slot 2.
void COichokabuPlayerHodan::UpdateDealerDraw() {
    if (dealerDrawDeciding != 0) {
        if (blink > 0 && --blink > 0) return;
        dealerDrawDeciding = 0;
        done = 1;
        OichokabuTable* table = Table();
        if (dealerDrawCursor == 1 && table != nullptr && table->DealerCard(2) == nullptr) {
            DealToDealer(2);
            if (EvaluateHand()) ShowHandKind();
        }
        return;
    }
    done = 0;
    const ChoiceInput in = ReadInput();
    const uint32_t before = dealerDrawCursor;
    const int32_t pointed = PointedChoice();
    if (pointed >= 0) dealerDrawCursor = uint32_t(pointed);
    // Applied after the mouse, so the pad wins when both act in one frame. Each direction names
    // its entry directly, without wrapping.
    if (in.up) dealerDrawCursor = 0;
    if (in.down) dealerDrawCursor = 1;
    if (dealerDrawCursor != before) PlaySeatCue(kOichokabuCursorCue);
    if (in.decide || (pointed >= 0 && MouseClicked())) {
        blink = kOichokabuBlinkFrames;
        if (window != nullptr) window->StartBlink(kOichokabuBlinkFrames);
        dealerDrawDeciding = 1;
        PlaySeatCue(kOichokabuDecideCue);
    }
}

void COichokabuPlayerHodan::DrawDealerDrawWindow() {
    if (window == nullptr) return;
    window->SetPosition(640.0f, 620.0f);
    window->SetSize(250.0f, 116.0f);
    for (int32_t i = 0; i < 15; ++i) window->ClearItem(i);
    window->SetItem(0, 0.0f, -20.0f, 4, kDealerDrawChoices[0]);
    window->SetItem(1, 0.0f, 20.0f, 4, kDealerDrawChoices[1]);
    window->SetCursor(int32_t(dealerDrawCursor));
    window->DrawBlink();
}

// True for a box the dealer can still challenge: it has an owner, that owner is another seat, and
// the seat is not settled yet.
bool COichokabuPlayerHodan::IsUnsettledOtherOwner(int32_t boxIndex) const {
    const OichokabuTable* table = Table();
    const COichokabuPlayerBase* owner = table != nullptr ? table->Owner(boxIndex) : nullptr;
    return owner != nullptr && owner != this && owner->settled == 0;
}

// Puts the aim cursor on the first box still to settle and drops the base class's wait, since the
// human picks the moment. Nothing changes when the human is not dealing.
void COichokabuPlayerHodan::BeginSettlement() {
    COichokabuPlayerBase::BeginSettlement();
    if (dealer == 0) return;
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        if (IsUnsettledOtherOwner(b)) {
            cursor = uint32_t(b);
            break;
        }
    showdownRunning = 0;
    settlementTimer = 0;
}

// The human dealer challenges one box at a time. Deciding reveals its cards and starts a 60-frame
// wait with showdownRunning set; the call after that wait settles the box and aims at one that is
// left. settled rises when no owner remains.
void COichokabuPlayerHodan::UpdateShowdown() {
    // Cleared on each call, so a request made with cancel has to be read before the next one.
    drawRequest = 0;
    bool anyLeft = false;
    for (int32_t b = 0; b < kOichokabuBoxes; ++b) anyLeft = anyLeft || IsUnsettledOtherOwner(b);
    if (!anyLeft) {
        settled = 1;
        return;
    }
    if (settlementTimer > 0) {
        --settlementTimer;
        return;
    }
    const ChoiceInput in = ReadInput();
    // The dealer's aiming columns from x 374, y 220: each as tall as its marker, centred on y 400.
    const int32_t hovered = PointedBox(374, 220, 107, 360, 22, 0, &mouseInner, &mouseOuter);
    if (hovered >= 0 && IsUnsettledOtherOwner(hovered) && uint32_t(hovered) != cursor) {
        cursor = uint32_t(hovered);
        PlaySeatCue(kOichokabuCursorCue);
    }
    if (InputMouse* mouse = SeatMouse()) mouse->UpdateClickCommand();
    if ((in.held & kPadMenuLeft) == 0) {
        heldLeftStop = 0;
        leftWrapAllowed = 1;
    }
    if ((in.held & kPadMenuRight) == 0) {
        heldRightStop = 0;
        rightWrapAllowed = 1;
    }
    if (in.cancel && showdownRunning == 0) {
        PlaySeatCue(kOichokabuCancelCue);
        // A special hand stands as it is: no way back to the third card.
        if (!IsSpecial(handKind)) drawRequest = 1;
        return;
    }
    OichokabuTable* table = Table();
    if (table == nullptr) return;
    if (showdownRunning != 0) {
        COichokabuPlayerBase* owner = table->Owner(int32_t(cursor));
        if (owner != nullptr && owner != this && owner->settled == 0) {
            const bool specialWin = SettleOwner(owner, owner->GetVisibleTotal());
            if (specialWin) {
                CActionMini25Oichokabu* game = Game();
                ShowObject(game != nullptr ? game->mainLayout : nullptr, kDealerSpecialWinObject);
                PlaySeatCue(kDealerSpecialWinCue);
            } else {
                owner->ShowHandKind();
            }
        }
        // Has to follow SettleOwner, which marks the owner settled; only then does the cursor pass
        // over that box.
        BeginSettlement();
        anyLeft = false;
        for (int32_t b = 0; b < kOichokabuBoxes; ++b) anyLeft = anyLeft || IsUnsettledOtherOwner(b);
        if (!anyLeft) settled = 1;
        showdownRunning = 0;
        return;
    }
    MoveCursor(in.left, in.right, [&](int32_t b) { return IsUnsettledOtherOwner(b); });
    if ((in.decide || MouseClicked()) && IsUnsettledOtherOwner(int32_t(cursor))) {
        table->Owner(int32_t(cursor))->RevealCards();
        settlementTimer = 60;
        showdownRunning = 1;
        PlaySeatCue(kOichokabuDecideCue);
    }
}

// Settles the remaining owners in box order without reading input. Each takes two passes: one aims
// the marker and waits 60 frames, the next reveals and settles. challengeTarget carries the seat
// number, not the box, between them, with 0xFFFFFFFF for none.
void COichokabuPlayerHodan::UpdateShowdownAfterDraw() {
    markerSteady = 1;
    if (settlementTimer > 0) {
        --settlementTimer;
        return;
    }
    if (!CardsIdle()) return;
    CActionMini25Oichokabu* game = Game();
    OichokabuTable* table = Table();
    if (game == nullptr || table == nullptr) {
        settled = 1;
        return;
    }
    if (challengeTarget == 0xFFFFFFFFu) {
        for (int32_t b = 0; b < kOichokabuBoxes; ++b)
            if (IsUnsettledOtherOwner(b)) {
                settlementTimer = 60;
                challengeTarget = uint32_t(table->Owner(b)->seat);
                markerHidden = 0;
                cursor = uint32_t(b);
                return;
            }
        settled = 1;
        return;
    }
    COichokabuPlayerBase* target = game->Seat(int32_t(challengeTarget));
    // Cleared before the bout so that the next pass looks for another owner. SettleOwner marks
    // this one settled, which keeps it from being found again.
    challengeTarget = 0xFFFFFFFFu;
    if (target == nullptr) return;
    target->RevealCards();
    if (SettleOwner(target, int32_t(target->total))) {
        // BeginSettlement leaves no wait here, so after a special win the next owner can follow at
        // once. Any other result holds for 60 frames with the marker hidden.
        BeginSettlement();
    } else {
        target->ShowHandKind();
        markerHidden = 1;
        settlementTimer = 60;
    }
}

void COichokabuPlayerHodan::DrawMarker() {
    if (markerHidden != 0) return;
    float at[2] = {};
    if (MarkerPlace(int32_t(cursor), at)) {
        if (dealer == 0) {
            DrawMarkerSprite(seat, at[0], at[1], 64.0f, 128.0f, 255);
        } else {
            // A window taller than 16:9 moves the row down by half its extra height, in the 1280-wide reference.
            const Brix::graphics_settings& settings = Brix::graphics_settings::instance();
            const float width = float(settings.get_window_width(false));
            const float height = float(settings.get_window_height(false));
            float y = 400.0f;
            // At 1280 x 800 the window is 80 taller than 720, so y moves from 400 to 440; 1920 x
            // 1200 scales to the same result.
            if (width > 0.0f && height / width > 1.0f / kReferenceAspect)
                y += (height * 1280.0f / width - 720.0f) * 0.5f;
            DrawMarkerSprite(seat, at[0], y, 80.0f, 360.0f, markerSteady != 0 ? 255 : markerAlpha);
        }
    }
    markerAlpha += markerAlphaStep;
    // Alpha is set to the limit before the step turns round, so it swings between 30 and 255 and
    // does not stick outside.
    if (markerAlpha > 255 || markerAlpha < 30) {
        markerAlpha = markerAlpha > 255 ? 255 : 30;
        markerAlphaStep = -markerAlphaStep;
    }
}

void COichokabuPlayerHodan::PlayGreeting() { PlaySeatCue(cueBase + uint32_t(SharedRandom15() & 1)); }

void COichokabuPlayerHodan::PlayHandVoice(int32_t kind) {
    // Indexed by hand kind: kind 9 plays cue 16, and kinds 12 and 13 share 17. The sheet comes
    // from the game's protagonistSheet, not from this seat's cueBase.
    static constexpr uint32_t kCues[14] = {0, 1, 5, 6, 7, 10, 11, 12, 14, 16, 20, 18, 17, 17};
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr || kind < 0 || kind > 13) return;
    PlaySeatCue((uint32_t(game->protagonistSheet) << 16) | kCues[kind]);
}

// ---- the CPU seats

COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase(int32_t seatNumber, int32_t sheet, uint32_t base)
    : COichokabuPlayerBase(seatNumber) {
    cueSheet = sheet;
    cueBase = base & 0xFFFF0000u;
    AcquireVoiceSheet();
}

COichokabuPlayerEnemyBase::~COichokabuPlayerEnemyBase() { ReleaseVoiceSheet(); }

void COichokabuPlayerEnemyBase::PlayGreeting() { PlaySeatCue(cueBase + 0); }
void COichokabuPlayerEnemyBase::PlayDealerCall() { PlaySeatCue(cueBase + 1); }
void COichokabuPlayerEnemyBase::PlayTurnVoice() { PlaySeatCue(cueBase + 2); }
void COichokabuPlayerEnemyBase::PlayChallengeVoice() {
    // If Play leaves the handle as it is, voiceHandle becomes -1, which UpdateShowdown takes as no
    // voice to wait for.
    uint32_t handle = 0xFFFFFFFFu;
    snd_cue::Play(cueBase + 3, &handle, 0, 0);
    voiceHandle = int32_t(handle);
}

// The first call picks box and stake, the next 60 run the wait, and the last of them raises done.
// The wait runs even if no box could be taken, so the turn still passes on.
void COichokabuPlayerEnemyBase::UpdateBoxChoice() {
    COichokabuPlayerBase::UpdateBoxChoice();
    // The marker shows on the chosen box for 60 frames before the turn passes on.
    if (timer > 0) {
        if (--timer == 0) {
            done = 1;
            chosen = 1;
        }
        return;
    }
    if (box >= 0) return;
    ChooseBoxAndBet();
    timer = 60;
}

void COichokabuPlayerEnemyBase::DrawMarker() {
    float at[2] = {};
    if (MarkerPlace(box, at)) DrawMarkerSprite(seat, at[0], at[1], 64.0f, 128.0f, 255);
}

// The same steps as the human's draw, with WantsThirdCard in place of the window. Step 1 is left
// within the call that enters it, so the decision is made once per hand.
void COichokabuPlayerEnemyBase::UpdateBoxDraw() {
    if (timer > 0) {
        if (CardsIdle()) --timer;
        return;
    }
    switch (drawState) {
    case 0:
        if (mngHanafuda::CCard* card = DealToBox(1, 0)) card->faceDown = 1;
        drawState = 1;
        break;
    case 1:
        if (EvaluateHand() || !WantsThirdCard()) {
            drawState = 4;
            timer = 5;
        } else {
            drawState = 2;
            // The pause grows with the score: a total of 13 gives 3 and so 6 frames, while 20
            // gives none.
            timer = int32_t(total % 10) * 2;
        }
        break;
    case 2:
        DrawThirdCard(20, 5);
        break;
    case 3:
        TurnThirdCard(5);
        break;
    default:
        FinishBoxDraw();
        break;
    }
}

// Value of the first card in a free box, or -1 when the box is taken. The value lists below
// include -1 so that taken boxes do not spoil the match.
int32_t COichokabuPlayerEnemyBase::FreeBoxValue(int32_t j) const {
    const OichokabuTable* table = Table();
    if (table == nullptr || table->Owner(j) != nullptr) return -1;
    return OichokabuCardValue(table->BoxCard(j, 0));
}

int32_t COichokabuPlayerEnemyBase::RandomFreeBox() const {
    const OichokabuTable* table = Table();
    if (table == nullptr || FirstFreeBox(*table) < 0) return -1;
    int32_t b = int32_t(NextRandom() & 3u);
    while (table->Owner(b) != nullptr) b = int32_t(NextRandom() & 3u);
    return b;
}

// Picks a free box at random and picks again while its first card has an avoided value, up to 61
// picks in all. The last pick then stands, so an avoided value can still come back. With no free
// box the result is -1.
int32_t COichokabuPlayerEnemyBase::PickFree(int32_t avoid, int32_t avoid2) const {
    int32_t free[kOichokabuBoxes] = {};
    int32_t count = 0;
    for (int32_t j = 0; j < kOichokabuBoxes; ++j)
        if (FreeBoxValue(j) >= 0) free[count++] = j;
    if (count == 0) return -1;
    int32_t pick = free[NextRandom() % uint32_t(count)];
    for (int32_t picks = 1; picks < kMaxPicks && (FreeBoxValue(pick) == avoid || FreeBoxValue(pick) == avoid2); ++picks)
        pick = free[NextRandom() % uint32_t(count)];
    return pick;
}

void COichokabuPlayerEnemyBase::TakeBoxWithStake(int32_t boxIndex, int32_t stakeValue) {
    // The stake is set only once the box is taken, so a seat that got none keeps the 0 from
    // StartTurn.
    if (boxIndex >= 0 && ChooseBox(boxIndex)) stake = stakeValue;
}

namespace {
bool EveryValueIn(const COichokabuPlayerEnemyBase& seat, std::initializer_list<int32_t> values,
                  int32_t (COichokabuPlayerEnemyBase::*valueOf)(int32_t) const) {
    for (int32_t j = 0; j < kOichokabuBoxes; ++j) {
        const int32_t v = (seat.*valueOf)(j);
        bool in = false;
        for (int32_t w : values) in = in || v == w;
        if (!in) return false;
    }
    return true;
}

// Whether to draw at total t: always up to `always`, then by the chances for the next three totals.
bool RollForCard(uint32_t t, uint32_t always, int32_t* latch) {
    // With always at 4, totals 0 to 4 draw, 5, 6 and 7 draw at 80, 50 and 25 percent, and 8 and 9
    // stand. A failed roll sets the latch, so one refusal holds until the next StartTurn.
    if (t <= always) return true;
    static constexpr uint32_t kChances[3] = {80, 50, 25};
    if (t > always + 3) return false;
    if (NextRandom() % 100u < kChances[t - always - 1]) return true;
    if (latch != nullptr) *latch = 1;
    return false;
}
}  // namespace

void COichokabuPlayerEnemyLevel1::StartTurn(int32_t announce) {
    COichokabuPlayerEnemyBase::StartTurn(announce);
    standLatch = 0;
}

void COichokabuPlayerEnemyLevel1::ChooseBoxAndBet() {
    // When the free boxes show only 1s and 4s, a random one gets 100 to 199. Otherwise a 10 has
    // one chance in ten at 0 to 99, and failing that a box without 1 or 4 is sought for 80 to 129.
    if (EveryValueIn(*this, {-1, 1, 4}, &COichokabuPlayerEnemyLevel1::FreeBoxValue)) {
        // The box is drawn in a statement of its own. As two arguments of one call, box and stake
        // would take their random numbers in an unspecified order.
        const int32_t b = RandomFreeBox();
        TakeBoxWithStake(b, int32_t(NextRandom() % 100u) + 100);
        return;
    }
    for (int32_t j = 0; j < kOichokabuBoxes; ++j)
        if (FreeBoxValue(j) == 10 && NextRandom() % 10u == 0) {
            TakeBoxWithStake(j, int32_t(NextRandom() % 100u));
            return;
        }
    const int32_t b = PickFree(1, 4);
    TakeBoxWithStake(b, int32_t(NextRandom() % 50u) + 80);
}

bool COichokabuPlayerEnemyLevel1::WantsThirdCard() {
    // A dealing seat is asked again on later showdown passes, so the latch has to answer before a
    // new roll is made.
    if (standLatch != 0) return false;
    return RollForCard(total % 10, 4, &standLatch);
}

void COichokabuPlayerEnemyLevel2::StartTurn(int32_t announce) {
    COichokabuPlayerEnemyBase::StartTurn(announce);
    standLatch = 0;
}

void COichokabuPlayerEnemyLevel2::ChooseBoxAndBet() {
    // Free boxes that all show 10 get 0 to 249 on a random one. Otherwise a 4 is looked for from a
    // random end, so no side is favoured, and without one a box not showing 10 is sought for 200
    // to 299.
    if (EveryValueIn(*this, {-1, 10}, &COichokabuPlayerEnemyLevel2::FreeBoxValue)) {
        const int32_t b = RandomFreeBox();
        TakeBoxWithStake(b, int32_t(NextRandom() % 250u));
        return;
    }
    const bool downward = (NextRandom() & 1u) != 0;
    for (int32_t i = 0; i < kOichokabuBoxes; ++i) {
        const int32_t j = downward ? kOichokabuBoxes - 1 - i : i;
        if (FreeBoxValue(j) != 4) continue;
        int32_t s = int32_t(NextRandom() % 200u) + 300;
        // Rolls of 451 to 499 become 500, so this stake is 300 to 450 or exactly 500.
        if (s > 450) s = 500;
        TakeBoxWithStake(j, s);
        return;
    }
    const int32_t b = PickFree(10, 10);
    TakeBoxWithStake(b, int32_t(NextRandom() % 100u) + 200);
}

bool COichokabuPlayerEnemyLevel2::WantsThirdCard() {
    if (standLatch != 0) return false;
    return RollForCard(total % 10, 3, &standLatch);
}

void COichokabuPlayerEnemyLevel3::StartTurn(int32_t announce) {
    COichokabuPlayerEnemyBase::StartTurn(announce);
    dealerDrawDecision = 0;
}

void COichokabuPlayerEnemyLevel3::ChooseBoxAndBet() {
    // Free boxes that all show 10 get 0 to 399 on a random one; otherwise a box not showing 10 is
    // sought for 600 to 799.
    if (EveryValueIn(*this, {-1, 10}, &COichokabuPlayerEnemyLevel3::FreeBoxValue)) {
        const int32_t b = RandomFreeBox();
        TakeBoxWithStake(b, int32_t(NextRandom() % 400u));
        return;
    }
    (void)NextRandom();
    // The discarded draw above still uses up a number; without it, the picks and rolls that follow
    // would change.
    const int32_t b = PickFree(10, 10);
    TakeBoxWithStake(b, int32_t(NextRandom() % 200u) + 600);
}

bool COichokabuPlayerEnemyLevel3::WantsThirdCard() {
    // For a dealer the answer comes from ChooseChallenge, which sets dealerDrawDecision when it
    // finds nobody worth challenging.
    if (dealer != 0) return dealerDrawDecision != 0;
    // A pair stands only on 4s and 9s.
    if (firstValue == secondValue) return firstValue != 4 && firstValue != 9;
    return RollForCard(total % 10, 3, nullptr);
}

// Names the seat to challenge and sets a wait that is not 0, because UpdateShowdown reads 0 after
// choosing as nobody left. The human gets 30 frames and, if asked for, a balloon. s must not be
// null.
void COichokabuPlayerEnemyBase::Target(COichokabuPlayerBase* s, bool balloon) {
    challengeTarget = uint32_t(s->seat);
    settlementTimer = s->IsHuman() ? 30 : 1;
    if (balloon && s->IsHuman())
        if (CActionMini25Oichokabu* game = Game()) game->AddBalloon(seat, kChallengeBalloon);
}

void COichokabuPlayerEnemyBase::ChooseChallenge() {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) return;
    for (int32_t n = 0; n < 4; ++n)
        if (COichokabuPlayerBase* s = game->Seat(n); s != nullptr && s->dealer == 0 && s->settled == 0) {
            Target(s, true);
            return;
        }
}

// Weighs the dealer's hand first. A score of 7 or more, a special hand or a third card already
// drawn takes on the first unsettled seat. Otherwise a score of 5 or 6 challenges only a seat
// whose third card is above 6, and 4 or less challenges nobody. With a total of 15, a third card
// of 8 is challenged and one of 3 is skipped.
void COichokabuPlayerEnemyLevel3::ChooseChallenge() {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) return;
    const OichokabuTable& table = game->table;
    bool anyUnsettled = false;
    for (int32_t n = 0; n < 4; ++n) {
        COichokabuPlayerBase* s = game->Seat(n);
        if (s == nullptr || s->dealer != 0 || s->settled != 0) continue;
        anyUnsettled = true;
        if (total % 10 > 6 || IsSpecial(handKind)) {
            Target(s, true);
            return;
        }
        if (table.DealerCard(2) != nullptr) {
            Target(s, false);
            return;
        }
        if (s->thirdValue <= 6 || total % 10 <= 4) continue;
        Target(s, true);
        return;
    }
    // Nobody was worth challenging, so the dealer will draw. The wait of 1 keeps UpdateShowdown
    // from raising settled now, and its next working pass finds WantsThirdCard true.
    if (table.DealerCard(2) == nullptr && settlementTimer == 0 && anyUnsettled) {
        dealerDrawDecision = 1;
        settlementTimer = 1;
    }
}

// Runs the CPU dealer's showdown. Once cards, wait and voice are done, a pass draws a third card,
// picks a target or settles the one picked before. settled rises when nobody is left to pick, but
// also when the third card is drawn; slot 2 is filled from then on, so later passes only
// challenge.
void COichokabuPlayerEnemyBase::UpdateShowdown() {
    CActionMini25Oichokabu* game = Game();
    if (game == nullptr) {
        settled = 1;
        return;
    }
    if (!game->cards.AreAllIdle()) return;
    if (settlementTimer > 0) {
        --settlementTimer;
        return;
    }
    if (voiceWait != 0) {
        const uint32_t h = uint32_t(voiceHandle);
        if (voiceHandle == -1 || snd_cue::IsPlaying(&h) == 0) voiceWait = 0;
        return;
    }
    COichokabuPlayerBase* target =
        challengeTarget != 0xFFFFFFFFu ? game->Seat(int32_t(challengeTarget)) : nullptr;
    if (target != nullptr) target->RevealCards();
    if (game->table.DealerCard(2) == nullptr && !IsSpecial(handKind) && WantsThirdCard()) {
        settled = 1;
        DealToDealer(2);
        EvaluateHand();
        ShowHandKind();
        game->AddBalloon(seat, kThreeCardBalloon);
        return;
    }
    if (target == nullptr) {
        ChooseChallenge();
        COichokabuPlayerBase* chosenTarget =
            challengeTarget != 0xFFFFFFFFu ? game->Seat(int32_t(challengeTarget)) : nullptr;
        if (chosenTarget != nullptr && chosenTarget->IsHuman()) {
            PlayChallengeVoice();
            voiceWait = 1;
        }
        if (settlementTimer == 0) settled = 1;
        return;
    }
    if (SettleOwner(target, int32_t(target->total))) BeginSettlement();
    else target->ShowHandKind();
    // target still points to the seat just settled. The wait set next replaces the one
    // BeginSettlement may have set: 90 frames after the human's bout, 1 after another seat's.
    challengeTarget = 0xFFFFFFFFu;
    settlementTimer = target->IsHuman() ? 90 : 1;
}

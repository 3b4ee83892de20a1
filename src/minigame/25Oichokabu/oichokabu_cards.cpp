/*
 * Keeps the cards and boxes of an oichokabu round, draws the figures over them and settles each
 * hand. Shuffle fills deckOrder, OichokabuDealCard takes cards from it and sends them to a table
 * position, and the caller then records each card in a table slot; totals, numerals and labels are
 * read back from those slots at draw time. The table holds plain pointers to cards and seats, so
 * both must outlive their entries. Classify turns card values into a hand kind, and
 * OichokabuSettle compares two kinds and totals without touching the table. Text goes through the
 * one shared font, so its state has to be set again before each print.
 */
#include "src/minigame/25Oichokabu/oichokabu_cards.h"

#include <cstdio>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/minigame/25Oichokabu/oichokabu_player.h"
#include "src/mission/mt_random.h"
#include "src/msg/language_index.h"
#include "src/scene/scene_pass.h"
#include "port/graphics_settings.h"
#include "src/util/number_text.h"

namespace oichokabu_cards {
// Static storage, so the position getters can return a usable pointer even for a box or slot out
// of range.
constexpr float kNoPosition[4] = {};
constexpr int32_t kPlayedCards = COichokabuCardManager::kPlayedCards;
constexpr float kOffTable[4] = {-100.0f, 0.0f, 0.0f, 0.0f};
constexpr const char* kNumerals[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
constexpr int32_t kDealerTotalObject = 10;
constexpr uint32_t kDealerTotalNode = 4;
constexpr int32_t kBoxTotalObject = 11;
constexpr int32_t kStakeLabelObjects[4] = {1, 3, 5, 7};
// The upper 16 bits repeat the object number from the table above: 0x30005 belongs to object 3.
// The two tables are indexed by seat together and must stay in step.
constexpr uint32_t kStakeLabelNodes[4] = {0x10005, 0x30005, 0x50005, 0x70005};
constexpr int32_t kUnfinishedColour = 2;
constexpr int32_t kWesternNumbersLanguage = 3;
// An amount kind without a unit word: the label prints its own.
constexpr int32_t kBareNumber = 7;
constexpr int32_t kTiltRange = 5376;
constexpr int32_t kTiltLow = 1872;

CMtRandom& DeckRandom() {
    // Tests and tools may run without the program's generator; they then share one of their own.
    static CMtRandom fallback;
    return g_pMtRandom != nullptr ? *g_pMtRandom : fallback;
}

bool FaceUp(const mngHanafuda::CCard* card) { return card != nullptr && card->faceDown == 0; }

// Readies the shared font at a text node of the main layout; false without the game, its layout object or
// the font.
bool TextAt(int32_t object, uint32_t node) {
    CActionMini25Oichokabu* game = GetOichokabuAction();
    return game != nullptr && game->SetUpTextAt(object, node);
}

constexpr int32_t kCardsPass = 10;
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
// Frame and numeral are both set back from the projected point. The numeral's offsets are 5 units
// smaller on each axis, which puts it 5 units right of and below the frame's corner before
// scaling.
constexpr float kFrameOffset[2] = {55.0f, 90.0f};
constexpr float kNumeralOffset[2] = {50.0f, 85.0f};
constexpr float kFrameSize = 32.0f;
constexpr int32_t kNumeralColour = 3;
constexpr float kNumeralPriority = 9.0f;
constexpr int32_t kHanafudaFrame = 0;

// A table point on the 1280 x 720 reference screen through the camera the cards are drawn with; false
// behind the camera.
bool ProjectToReference(const float p[4], float out[2]) {
    // The camera is looked up from the pass table on each call, so the numerals follow whichever
    // camera the card pass uses. On a false return out is left unwritten, and callers must not
    // read it.
    const int32_t camera = kScenePassTable[kCardsPass].camera;
    if (camera < 0 || camera >= kSceneCameraCount) return false;
    const float* v = SceneCameras.view[camera];
    const float* m = SceneCameras.projection[camera];
    float eye[4], clip[4];
    // Row-vector product with w taken as 1; the point's fourth component is ignored.
    for (int k = 0; k < 4; ++k) eye[k] = p[0] * v[k] + p[1] * v[4 + k] + p[2] * v[8 + k] + v[12 + k];
    for (int k = 0; k < 4; ++k) clip[k] = eye[0] * m[k] + eye[1] * m[4 + k] + eye[2] * m[8 + k] + eye[3] * m[12 + k];
    // Must come before the divide: a w of zero or less would divide by zero or mirror the point
    // onto the screen.
    if (clip[3] <= 0.0f) return false;
    // Clip range -1 to 1 becomes 0 to 1280 across and, with y turned over, 0 to 720 down. A point
    // on the camera's axis, clip (0, 0), lands at (640, 360).
    out[0] = (clip[0] / clip[3] + 1.0f) * 0.5f * kReferenceWidth;
    out[1] = (1.0f - clip[1] / clip[3]) * 0.5f * kReferenceHeight;
    // A window smaller than the reference (down to 800 x 600) shrinks the positions with it.
    const Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const float width = float(settings.get_window_width(false));
    const float height = float(settings.get_window_height(false));
    // Each axis takes its own ratio: in an 800 x 600 window the centre (640, 360) becomes (400,
    // 300). Windows under 800 or 600 keep the reference position.
    if (width >= 800.0f && height >= 600.0f && (width < kReferenceWidth || height < kReferenceHeight)) {
        out[0] *= width / kReferenceWidth;
        out[1] *= height / kReferenceHeight;
    }
    return true;
}

// Draws one card's numeral over its frame, or nothing when the card is behind the camera. The font
// is used unchecked here; DrawCardNumerals has already returned if there is none.
void DrawNumeral(const mngHanafuda::CCard& card, int32_t frameTexture) {
    float at[2];
    if (!ProjectToReference(card.position, at)) return;
    CSprite frame;
    frame.SetTextureHandle(frameTexture);
    frame.SetUvMode(kSpriteUvCentred & ~0xF);  // anchored at its top-left corner
    frame.SetSize(kFrameSize, kFrameSize);
    const Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    frame.SetPosition(at[0] - settings.scale_ui_width(kFrameOffset[0], false),
                      at[1] - settings.scale_ui_height(kFrameOffset[1], false), 0x7000);
    frame.Draw();
    // The table's other texts use this same font, so the reset comes first and the depth, colour
    // and place are set after it, or it would undo them.
    g_pFont->ResetDrawState();
    g_pFont->m_z = kNumeralPriority;
    g_pFont->m_colour = GetUiColor(kNumeralColour);
    g_pFont->m_x = int32_t(at[0] - settings.scale_ui_width(kNumeralOffset[0], false));
    g_pFont->m_y = int32_t(at[1] - settings.scale_ui_height(kNumeralOffset[1], false));
    g_pFont->PrintfMode1("%s", OichokabuCardNumeral(OichokabuCardValue(&card)));
}

}  // namespace oichokabu_cards

using namespace oichokabu_cards;

COichokabuCardManager::COichokabuCardManager() {
    for (int32_t i = 0; i < kPlayedCards; ++i) cards[i].startCue = kOichokabuCardStartCue;
}

void COichokabuCardManager::Shuffle(const float deckPosition[4]) {
    for (int32_t& entry : deckOrder) entry = -1;
    drawnCount = 0;
    CMtRandom& random = DeckRandom();
    for (int32_t i = 0; i < kPlayedCards; ++i) {
        int32_t r;
        do {
            // Draws again until a free place turns up. With i cards placed, 40 - i places are
            // still free, so the loop can end, and every order is reachable.
            r = int32_t(random.Next() % uint32_t(kPlayedCards));
        } while (deckOrder[r] != -1);
        // deckOrder maps draw place to card, so r is the place in the draw order and i the card.
        deckOrder[r] = i;
        mngHanafuda::CCard& card = cards[i];
        card.cardId = i;
        card.SetOwner(mngHanafuda::kNobody);
        card.Flip(1, 1.0f, 0);
        card.shadow = 0;
        // The card drawn first lies on top of the stack.
        const float onStack[4] = {deckPosition[0], deckPosition[1] + float(kPlayedCards - r) * 0.001f, deckPosition[2],
                                  deckPosition[3]};
        // Place 0 lies 0.040 above the deck position and place 39 only 0.001, so the heights run
        // opposite to the draw order.
        card.MoveTo(onStack, 1.0f, 0, 0, 0, 0);
        card.RotateTo(0, 1.0f, 0);
    }
    // Cards from 40 up keep their own index in deckOrder, behind the shuffled ones, so the array
    // holds no -1 after a shuffle.
    for (int32_t j = kPlayedCards; j < mngHanafuda::kCardCount; ++j) {
        deckOrder[j] = j;
        mngHanafuda::CCard& card = cards[j];
        card.cardId = j;
        card.SetOwner(mngHanafuda::kNobody);
        card.Flip(1, 1.0f, 0);
        card.shadow = 0;
        // Position and target are set together, so neither still points at the table.
        for (int32_t k = 0; k < 4; ++k) card.position[k] = card.targetPosition[k] = kOffTable[k];
        card.moveState = 0;
    }
}

mngHanafuda::CCard* COichokabuCardManager::DrawNext() {
    // Past this count the entries of deckOrder are the unplayed cards, so the base draw must not
    // be reached.
    if (drawnCount >= kPlayedCards) return nullptr;
    return mngHanafuda::CCardManager::DrawNext();
}

int32_t OichokabuCardValue(const mngHanafuda::CCard* card) { return card != nullptr ? card->month + 1 : 0; }

const char* OichokabuCardNumeral(int32_t value) { return value >= 1 && value <= 10 ? kNumerals[value - 1] : ""; }

// Does not enter the card in any table slot: the caller must do that with PutBoxCard or
// PutDealerCard, or no total or numeral will include it. Setting the owner takes the card out of
// the kNobody state that DrawCardNumerals skips.
mngHanafuda::CCard* OichokabuDealCard(COichokabuCardManager& cards, const float target[4], float speed, int32_t delay) {
    mngHanafuda::CCard* card = cards.DrawNext();
    if (card == nullptr) return nullptr;
    card->SetOwner(0);
    card->MoveTo(target, speed, delay, 0, 0, 0);
    return card;
}

bool OichokabuProjectToScreen(const float p[4], float out[2]) { return ProjectToReference(p, out); }

// Gives -1872 to 3503, about -10 to +19 degrees with 65536 units to a turn, so tilts lean more
// often to the positive side.
int32_t OichokabuRandomTilt() { return int32_t(DeckRandom().Next() % uint32_t(kTiltRange)) - kTiltLow; }

OichokabuTable::OichokabuTable() {
    for (int32_t box = 0; box < kOichokabuBoxes; ++box)
        for (int32_t slot = 0; slot < kOichokabuBoxSlots; ++slot) {
            OichokabuSlot& s = boxSlots[box * kOichokabuBoxSlots + slot];
            // Boxes stand at x -0.112, -0.049, 0.014 and 0.077. Within a box each later slot moves
            // 0.04 along z and 0.002 up, so overlapping cards do not share a plane.
            s.position[0] = float(box) * 0.063f - 0.112f;
            s.position[1] = float(slot) * 0.002f;
            s.position[2] = float(slot) * 0.04f - 0.04f;
            s.labelId = 0xB0007 + box;
        }
    for (int32_t k = 0; k < kOichokabuDealerSlots; ++k) {
        dealerSlots[k].position[0] = float(k) * 0.04f - 0.24f;
        dealerSlots[k].position[1] = 0.002f;
        dealerSlots[k].position[2] = -0.11f;
    }
}

const float* OichokabuTable::BoxSlotPosition(int32_t box, int32_t slot) const {
    if (box < 0 || box >= kOichokabuBoxes || slot < 0 || slot >= kOichokabuBoxSlots) return kNoPosition;
    return boxSlots[box * kOichokabuBoxSlots + slot].position;
}

const float* OichokabuTable::DealerSlotPosition(int32_t slot) const {
    return slot >= 0 && slot < kOichokabuDealerSlots ? dealerSlots[slot].position : kNoPosition;
}

mngHanafuda::CCard* OichokabuTable::BoxCard(int32_t box, int32_t slot) const {
    if (box < 0 || box >= kOichokabuBoxes || slot < 0 || slot >= kOichokabuBoxSlots) return nullptr;
    return boxSlots[box * kOichokabuBoxSlots + slot].card;
}

mngHanafuda::CCard* OichokabuTable::DealerCard(int32_t slot) const {
    return slot >= 0 && slot < kOichokabuDealerSlots ? dealerSlots[slot].card : nullptr;
}

// An occupied slot is refused and keeps its card, so the caller must check the result; Clear
// empties the slots between rounds.
bool OichokabuTable::PutBoxCard(int32_t box, int32_t slot, mngHanafuda::CCard* card) {
    if (box < 0 || box >= kOichokabuBoxes || slot < 0 || slot >= kOichokabuBoxSlots) return false;
    OichokabuSlot& s = boxSlots[box * kOichokabuBoxSlots + slot];
    if (s.card != nullptr) return false;
    s.card = card;
    return true;
}

// Unlike PutBoxCard this replaces whatever the slot holds, and null empties it.
void OichokabuTable::PutDealerCard(int32_t slot, mngHanafuda::CCard* card) {
    if (slot >= 0 && slot < kOichokabuDealerSlots) dealerSlots[slot].card = card;
}

void OichokabuTable::SetOwner(int32_t box, COichokabuPlayerBase* owner) {
    if (box >= 0 && box < kOichokabuBoxes) owners[box] = owner;
}

void OichokabuTable::ClearOwners() {
    for (COichokabuPlayerBase*& owner : owners) owner = nullptr;
}

void OichokabuTable::Clear() {
    for (OichokabuSlot& s : boxSlots) s.card = nullptr;
    for (OichokabuSlot& s : dealerSlots) s.card = nullptr;
}

// The sum is not reduced to its last digit. A card is worth at least 1, so 0 means that no card
// shows yet, while a shown 4 and 6 give 10.
int32_t OichokabuTable::GetVisibleDealerTotal() const {
    int32_t sum = 0;
    const mngHanafuda::CCard* first = dealerSlots[0].card;
    // The first card counts only once it has landed face-up, so the total does not show before the card does.
    if (FaceUp(first) && first->IsIdle()) sum += OichokabuCardValue(first);
    for (int32_t k = 1; k < kOichokabuDealerSlots; ++k)
        if (FaceUp(dealerSlots[k].card)) sum += OichokabuCardValue(dealerSlots[k].card);
    return sum;
}

// Also unreduced: 8 and 5 give 13, and callers take the last digit. The first two cards count even
// face down, so this must not be used to show an opponent's hand.
int32_t OichokabuTable::GetBoxTotal(int32_t box) const {
    if (box < 0 || box >= kOichokabuBoxes) return 0;
    const OichokabuSlot* s = &boxSlots[box * kOichokabuBoxSlots];
    int32_t sum = OichokabuCardValue(s[0].card) + OichokabuCardValue(s[1].card);
    if (FaceUp(s[2].card)) sum += OichokabuCardValue(s[2].card);
    return sum;
}

void OichokabuTable::DrawTotals() {
    if (g_pFont == nullptr) return;
    // The test is on the full sum, so a 4 and a 6 still print "0", while an empty place prints
    // nothing.
    if (const int32_t dealerTotal = GetVisibleDealerTotal(); dealerTotal != 0 && TextAt(kDealerTotalObject, kDealerTotalNode))
        g_pFont->Printf("%d", dealerTotal % 10);
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
        const COichokabuPlayerBase* owner = owners[box];
        if (owner == nullptr) continue;
        const OichokabuSlot* s = &boxSlots[box * kOichokabuBoxSlots];
        int32_t total = 0;
        if (owner->IsHuman()) {
            // The human sees its own cards whatever their face.
            total = GetBoxTotal(box);
        } else {
            // For the other seats face-down cards are left out, so the printed total gives away no
            // hidden card.
            for (int32_t slot = 0; slot < kOichokabuBoxSlots; ++slot)
                if (FaceUp(s[slot].card)) total += OichokabuCardValue(s[slot].card);
        }
        // The set-up takes the colour from the node, so it has to run before the grey below is
        // applied; running it for each box also keeps one box's grey off the next.
        if (!TextAt(kBoxTotalObject, uint32_t(s[0].labelId))) continue;
        // An unfinished hand's total is greyed over its node's colour.
        if (owner->handFinished == 0) g_pFont->m_colour = GetUiColor(kUnfinishedColour);
        g_pFont->Printf("%d", total % 10);
    }
}

void OichokabuTable::DrawStakeLabels() {
    if (g_pFont == nullptr) return;
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
        const COichokabuPlayerBase* owner = owners[box];
        // The seat indexes both four-entry label tables, so it is checked before use.
        if (owner == nullptr || owner->seat < 0 || owner->seat > 3) continue;
        if (!TextAt(kStakeLabelObjects[owner->seat], kStakeLabelNodes[owner->seat])) continue;
        // A dealer has a result and no stake to show; a player's label changes from stake to
        // result once its hand is settled.
        const bool result = owner->dealer != 0 || owner->settled != 0;
        const int32_t value = result ? owner->roundResult : owner->stake;
        if (GetLanguageIndex() == kWesternNumbersLanguage) {
            char number[32] = {};
            FormatLargeNumberWestern(number, sizeof number, value, kBareNumber, false);
            g_pFont->Printf(result ? "結果 %s点" : "賭け点 %s点", number);
        } else {
            g_pFont->Printf(result ? "結果 %d点" : "賭け点 %d点", value);
        }
    }
}

void CActionMini25Oichokabu::DrawCardNumerals() {
    if (g_pFont == nullptr) return;
    const int32_t frameTexture = frameTextures[kHanafudaFrame];
    // A card still moving gets no numeral, since the numeral is placed from the card's current
    // position; a card nobody owns, as Shuffle leaves them, gets none either.
    const auto shown = [](const mngHanafuda::CCard* c) { return c != nullptr && c->IsIdle() && c->owner != mngHanafuda::kNobody; };
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
        const COichokabuPlayerBase* owner = table.Owner(box);
        const bool humans = owner != nullptr && owner->IsHuman();
        for (int32_t slot = 0; slot < kOichokabuBoxSlots; ++slot) {
            const mngHanafuda::CCard* c = table.BoxCard(box, slot);
            // The human reads its own cards whatever their face.
            if (shown(c) && (c->faceDown == 0 || humans)) DrawNumeral(*c, frameTexture);
        }
    }
    for (int32_t k = 0; k < kOichokabuDealerSlots; ++k) {
        const mngHanafuda::CCard* c = table.DealerCard(k);
        if (shown(c) && c->faceDown == 0) DrawNumeral(*c, frameTexture);
    }
}

// The first two values must be real cards: the triple test compares values alone, so three zeros
// would match it. With two cards the third is 0, so a pair such as 5 and 5 is no triple and totals
// 0.
int32_t OichokabuRules::Classify(int32_t dealer, int32_t a, int32_t b, int32_t c) const {
    if (a == b && b == c) return dealer != 0 ? kOichokabuDealerTriple : kOichokabuPlayerTriple;
    if (dealer != 0 && switches[0] == 1 && ((a == 1 && b == 9 && c == 0) || (a == 9 && b == 1)))
        return kOichokabuDealerOneNine;
    if (dealer == 0 && switches[3] == 1 && ((a == 1 && b == 4 && c == 0) || (a == 4 && b == 1)))
        return kOichokabuPlayerOneFour;
    // A one-nine or one-four hand whose switch is off ends here as a plain 0 or 5. Results stay
    // within 0 to 9, clear of the special kinds from 10 up.
    return (a + b + c) % 10;
}

// The amount is a multiple of the stake and carries no sign; dealerWins tells which way it goes.
// The totals matter only when neither side has a special hand.
OichokabuSettlement OichokabuSettle(int32_t dealerKind, int32_t dealerTotal, int32_t playerKind, int32_t playerTotal,
                                    int32_t stake) {
    if (OichokabuRules::IsSpecialHand(playerKind)) {
        // A player's triple is the one hand that gets past the dealer's one-nine. With a stake of
        // 100, one-four against one-nine loses 200, while a triple against it wins 300.
        if (dealerKind == kOichokabuDealerOneNine && playerKind != kOichokabuPlayerTriple) return {true, 2 * stake};
        // The dealer's triple beats even a player's triple, at three times the stake.
        if (dealerKind == kOichokabuDealerTriple) return {true, 3 * stake};
        const int32_t times = playerKind == kOichokabuPlayerOneFour ? 2 : playerKind == kOichokabuPlayerTriple ? 3 : 1;
        return {false, times * stake};
    }
    if (dealerKind == kOichokabuDealerOneNine) return {true, 2 * stake};
    if (dealerKind == kOichokabuDealerTriple) return {true, 3 * stake};
    // Only last digits count: a dealer's 17 loses to a player's 8, since 7 is below 8. The
    // comparison is strict, so equal digits go to the dealer.
    if (dealerTotal % 10 < playerTotal % 10) return {false, stake};
    return {true, stake};
}

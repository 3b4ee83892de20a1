/*
 * Places the cards in table coordinates, keeps track of which slot points at which card and draws
 * the captured counts. The constructor works out the hand, field and pile positions once; later
 * methods reassign card pointers and slide the cards to match, so pointer and movement have to
 * change together. ArrangeCaptured stores the group counts and label positions that
 * DrawCapturedCounts projects to the screen, so it has to run before any count appears. The two
 * hand checks share one tally per month.
 */
#include "src/minigame/10Hanafuda/hanafuda_table.h"

#include <cmath>
#include <cstdio>

#include "engine/gs/gs_render.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/system/debug_output.h"
#include "port/display_info_request.h"
#include "port/letterbox.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/fighter/name_key.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"

namespace mngHanafuda {

namespace {

constexpr float kHandX0 = -0.231f;
constexpr float kSlotStep = 0.043f;
constexpr float kHandZ[2] = {0.1575f, -0.0645f};
constexpr float kFieldX0 = -0.132f;
constexpr float kFieldZ0 = 0.015f;
constexpr float kFieldRowStep = 0.063f;
constexpr float kPilePositions[2][4] = {{0.264f, 0.0f, 0.155f, 0.0f}, {0.264f, 0.0f, -0.0695f, 0.0f}};
constexpr float kSlideSpeed = 0.125f;
// Groups of a captured pile, left to right from the pile: their points, the gap before them and each card's
// step (each card a little below the one before, so the group's first card lies on top).
constexpr int32_t kGroupPoints[kCapturedGroups] = {20, 10, 5, 0};
constexpr float kGroupGap[kCapturedGroups] = {0.0f, -0.0325f, -0.0325f, -0.045f};
constexpr float kGroupStepX[kCapturedGroups] = {-0.0125f, -0.0125f, -0.0125f, -0.0025f};
constexpr float kCardStepY = -0.001f;
constexpr float kCountSpriteSize = 40.0f;
constexpr float kCountSpriteY[2] = {640.0f, 183.0f};
constexpr int32_t kCountTextY[2] = {627, 170};
constexpr int32_t kCountUvMode = 5;

void SetTablePoint(float out[4], float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = 0.0f;
}

// A table position's x on the 1280 x 720 reference screen; false when it does not project onto the screen
// (no camera yet). Only x follows the projected label: the counts sit on fixed rows, which the window's
// letterbox moves down as a whole, so the shift is handed back for the caller to add to its row.
bool TableToReference(const float at[4], float* x, float* yShift) {
    float screen[2] = {};
    if (!ProjectTablePoint(at, screen)) return false;
    *x = screen[0];
    *yShift = 0.0f;
    const float width = Brix::display_size.width;
    const float height = Brix::display_size.height;
    // A narrower window (800 pixels at least) shrinks x with it; a window taller than 16:9 (600 pixels at
    // least) moves y down by half its letterbox.
    if (width > 0.0f && width < 1280.0f) *x *= (width < 800.0f ? 800.0f : width) / 1280.0f;
    // At 1280 x 960 the test compares 15360 with 11520 and the shift applies; an exact 16:9 window
    // gives equality and keeps 0.
    if (width > 0.0f && height > 0.0f && height * 16.0f > width * 9.0f && height >= 600.0f) {
        float bx = 0.0f, by = 0.0f;
        Brix::get_letterbox_size(&bx, &by, true);
        *yShift = by * 0.5f;
    }
    return true;
}

}  // namespace

CCardTable::CCardTable() {
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t i = 0; i < kHandSlots; ++i) SetTablePoint(hands[p][i].position, kHandX0 + kSlotStep * float(i), 0.0f, kHandZ[p]);
        for (int32_t c = 0; c < 4; ++c) piles[p].position[c] = kPilePositions[p][c];
    }
    for (int32_t i = 0; i < kFieldSlots; ++i) {
        CardFieldSlot& slot = field[i];
        // Index 5 gives column 2, row 1, so x = -0.132 + 2 x 0.043 = -0.046 and z = 0.015 + 0.063
        // = 0.078. FieldSlot reverses this with 2 x 2 + 1.
        slot.column = i / 2;
        slot.row = i % 2;
        SetTablePoint(slot.position, kFieldX0 + kSlotStep * float(slot.column), 0.0f, kFieldZ0 + kFieldRowStep * float(slot.row));
    }
    uint8_t key[32];
    frameTexture = uint32_t(vqd::gs_find_resource_by_key(MakeNameKey(key, kCountFrameTextureName), 1));
}

CardHandSlot* CCardTable::HandSlot(int32_t player, int32_t i) {
    if (player < 0 || player > 1 || i < 0 || i >= kHandSlots) return nullptr;
    return &hands[player][i];
}

CardFieldSlot* CCardTable::FieldSlot(int32_t row, int32_t column) {
    if (row < 0 || row > 1 || column < 0 || column >= kFieldSlots / 2) return nullptr;
    return &field[2 * column + row];
}

CardFieldSlot* CCardTable::FieldSlotAt(int32_t index) {
    return index >= 0 && index < kFieldSlots ? &field[index] : nullptr;
}

CardFieldSlot* CCardTable::FirstFreeFieldSlot() {
    for (CardFieldSlot& slot : field)
        if (slot.card == nullptr) return &slot;
    return nullptr;
}

CardFieldSlot* CCardTable::PlaceOnField(CCard* card, float speed, int32_t delay) {
    CardFieldSlot* slot = FirstFreeFieldSlot();
    if (slot == nullptr) {
        // Sixteen cards already lie out: there is no seventeenth place, so the card is not laid at all.
        ++refusedPlacements;
        vqd::debug_print("koi-koi: the field is full; card %d is not placed\n", card != nullptr ? card->cardId : -1);
        return nullptr;
    }
    if (card != nullptr) card->MoveTo(slot->position, speed, delay, 0, 0, 0);
    // The slot is taken at once, even if the card starts moving later, so the next placement finds
    // another slot. A null card leaves the slot free, yet the slot is still returned.
    slot->card = card;
    return slot;
}

// Drops the pointers without moving or deleting any card. Slot and label positions and the refusal
// count stay; the zeroed group counts keep old labels from being drawn.
void CCardTable::Clear() {
    for (CardFieldSlot& slot : field) {
        slot.card = nullptr;
        slot.stackCount = 0;
        for (CCard*& c : slot.stacked) c = nullptr;
    }
    for (auto& hand : hands)
        for (CardHandSlot& slot : hand) slot.card = nullptr;
    for (CapturedPile& pile : piles) {
        pile.cardCount = 0;
        for (int32_t& n : pile.groupCounts) n = 0;
    }
}

void CCardTable::GatherTriples() {
    for (int32_t month = 0; month < 12; ++month) {
        int32_t found[kFieldSlots];
        int32_t n = 0;
        for (int32_t i = 0; i < kFieldSlots; ++i)
            if (field[i].card != nullptr && field[i].card->month == month) found[n++] = i;
        // Exactly three cards gather: two of a month stay apart, and so do four.
        if (n != 3) continue;
        int32_t keep = found[0];
        // The comparison is strict, so among equal points the card at the lowest index stays on
        // top.
        for (int32_t k = 1; k < 3; ++k)
            if (field[found[k]].card->points > field[keep].card->points) keep = found[k];
        CardFieldSlot& top = field[keep];
        for (CCard*& c : top.stacked) c = nullptr;
        int32_t k = 0;
        for (int32_t f = 0; f < 3; ++f) {
            if (found[f] == keep) continue;
            ++k;
            CardFieldSlot& from = field[found[f]];
            const float under[4] = {top.position[0] + 0.0025f * float(k), top.position[1] - 0.001f * float(k),
                                    top.position[2], top.position[3]};
            from.card->MoveTo(under, kSlideSpeed, 0, 0, 0, 0);
            // Stored by f and not packed: with a triple found at 2, 5 and 9 and slot 5 kept,
            // stacked holds the card of 2, null and the card of 9. A reader has to skip the null
            // instead of stopping at it. The stackCount of 3 includes the top card.
            top.stacked[f] = from.card;
            from.card = nullptr;
        }
        top.stackCount = 3;
    }
}

bool CCardTable::CompactHand(int32_t player) {
    if (player < 0 || player > 1) return false;
    CardHandSlot* hand = hands[player];
    int32_t gap = 0;
    while (gap < kHandSlots && hand[gap].card != nullptr) ++gap;
    // Only a hand a card has just left has a gap to close.
    if (gap == kHandSlots) return false;
    // With slots 0-2, 4 and 5 filled, the gap starts at 3: the card of 4 goes to 3, that of 5 to
    // 4, and the gap ends at 5. The cards keep their order.
    for (int32_t j = gap + 1; j < kHandSlots; ++j) {
        if (hand[j].card == nullptr) continue;
        hand[j].card->MoveTo(hand[gap].position, kSlideSpeed, 0, 0, 0, 0);
        hand[gap].card = hand[j].card;
        hand[j].card = nullptr;
        ++gap;  // every slot between the gap and j was empty
    }
    // Also true when the empty slots are all at the end and no card had to move, as with an empty
    // hand.
    return true;
}

// Recounts from zero on each call. Bit i of the mask stands for deck.cards[i]; a card whose points
// are none of 20, 10, 5 and 0 is neither moved nor counted.
void CCardTable::ArrangeCaptured(int32_t player, uint64_t mask, CCardManager& deck) {
    if (player < 0 || player > 1) return;
    CapturedPile& pile = piles[player];
    pile.cardCount = 0;
    for (int32_t& n : pile.groupCounts) n = 0;
    float p[4] = {pile.position[0], pile.position[1], pile.position[2], pile.position[3]};
    for (int32_t g = 0; g < kCapturedGroups; ++g) {
        // The gap is measured from the last card laid. Two lights lie at 0.2515 and 0.239, so the
        // animals start from 0.239 - 0.0325 = 0.2065 and their first card lies at 0.194. An empty
        // group still takes its gap.
        p[0] += kGroupGap[g];
        if (g > 0) p[1] = 0.0f;
        float firstX = 0.0f, lastX = 0.0f;
        for (int32_t i = 0; i < kCardCount; ++i) {
            CCard& card = deck.cards[i];
            if ((mask >> i & 1u) == 0 || card.points != kGroupPoints[g]) continue;
            p[0] += kGroupStepX[g];
            p[1] += kCardStepY;
            card.MoveTo(p, kSlideSpeed, 0, 0, 0, 1);
            card.RotateTo(0, 0.75f, 0);
            ++pile.cardCount;
            if (pile.groupCounts[g]++ == 0) {
                for (int32_t c = 0; c < 4; ++c) pile.labelPositions[g][c] = p[c];
                firstX = p[0];
            }
            lastX = p[0];
        }
        // Centres the label between the first and last card, such as (0.2515 + 0.239) / 2 =
        // 0.24525; y and z stay those of the first card. An empty group keeps its old label, so
        // check its count before using it.
        if (pile.groupCounts[g] > 0) pile.labelPositions[g][0] = (firstX + lastX) * 0.5f;
    }
}

// The tally is cleared before the player check, so an invalid player reads as an empty hand and
// both checks built on it answer false.
void CCardTable::MonthsInHand(int32_t player, int32_t perMonth[12]) const {
    for (int32_t m = 0; m < 12; ++m) perMonth[m] = 0;
    if (player < 0 || player > 1) return;
    for (const CardHandSlot& slot : hands[player])
        if (slot.card != nullptr && slot.card->month >= 0 && slot.card->month < 12) ++perMonth[slot.card->month];
}

bool CCardTable::HasFourOfOneMonth(int32_t player) const {
    int32_t perMonth[12];
    MonthsInHand(player, perMonth);
    for (int32_t n : perMonth)
        if (n == 4) return true;
    return false;
}

// A pair is exactly two cards; a month held three or four times does not count. Four pairs
// therefore fill all eight slots.
bool CCardTable::HasFourPairs(int32_t player) const {
    int32_t perMonth[12];
    MonthsInHand(player, perMonth);
    int32_t pairs = 0;
    for (int32_t n : perMonth)
        if (n == 2) ++pairs;
    return pairs == 4;
}

void CCardTable::DrawCapturedCounts() {
    for (int32_t g = 0; g < kCapturedGroups; ++g) {
        for (int32_t player = 0; player < 2; ++player) {
            const CapturedPile& pile = piles[player];
            if (pile.groupCounts[g] <= 0) continue;
            float x = 0.0f, yShift = 0.0f;
            if (!TableToReference(pile.labelPositions[g], &x, &yShift)) continue;
            CSprite sprite;
            sprite.SetUvMode(kCountUvMode);
            sprite.SetSize(kCountSpriteSize, kCountSpriteSize);
            sprite.SetTextureHandle(int32_t(frameTexture));
            sprite.SetBlendMode(1);
            sprite.m_x = x;
            sprite.m_y = kCountSpriteY[player] + yShift;
            sprite.DrawDirect(0);
            vqd::gs_set_blend_mode(0);
            if (g_pFont == nullptr) continue;
            g_pFont->ResetDrawState();
            g_pFont->m_x = int32_t(std::lround(x));
            g_pFont->m_y = kCountTextY[player] + int32_t(std::lround(yShift));
            g_pFont->Printf("%d", pile.groupCounts[g]);
        }
    }
}

bool ProjectTablePoint(const float at[4], float screen[2]) {
    // Stored table points carry 0 as their fourth component; 1 makes this a position, so that the
    // camera's translation applies to it.
    const float point[4] = {at[0], at[1], at[2], 1.0f};
    float projected[4] = {};
    float unit[4] = {};
    vqd::gs_project_to_screen(point, projected);
    vqd::gs_unit_to_screen(projected, unit);
    // A projection that yields infinity or NaN is rejected before anything is written, so screen
    // keeps its old values on false.
    if (!std::isfinite(unit[0]) || !std::isfinite(unit[1])) return false;
    screen[0] = unit[0];
    screen[1] = unit[1];
    return true;
}

}  // namespace mngHanafuda

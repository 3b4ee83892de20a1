// The koi-koi table: where the deck lies, the eight hand slots of each player, the sixteen field slots in
// two rows of eight and each player's pile of captured cards. It only points at cards; the deck owns them.
#pragma once

#include <cstdint>

namespace mngHanafuda {

class CCard;
class CCardManager;

// The deck lies at the left of the table, seen from above.
inline constexpr float kDeckPosition[4] = {-0.231f, 0.0f, 0.0465f, 0.0f};
constexpr int32_t kHandSlots = 8;
constexpr int32_t kFieldSlots = 16;
constexpr int32_t kCapturedGroups = 4;  // lights, animals, ribbons, chaff
constexpr const char* kCountFrameTextureName = "mg_hanafuda_waku03_always";

struct CardHandSlot {
    float position[4] = {};
    CCard* card = nullptr;
};

struct CardFieldSlot {
    float position[4] = {};
    CCard* card = nullptr;
    int32_t column = 0;
    int32_t row = 0;
    int32_t stackCount = 0;            // 3 while the slot holds a gathered triple
    CCard* stacked[3] = {};            // the cards laid under the slot's own, at the indices they were found
};

struct CapturedPile {
    float position[4] = {};
    int32_t cardCount = 0;
    int32_t groupCounts[kCapturedGroups] = {};
    float labelPositions[kCapturedGroups][4] = {};
};

class CCardTable {
public:
    CCardTable();
    virtual ~CCardTable() = default;

    // Hand slot i of player 0 or 1; null for any other player or slot.
    CardHandSlot* HandSlot(int32_t player, int32_t i);
    // Field slot 2 x column + row; null outside the 2 x 8 field.
    CardFieldSlot* FieldSlot(int32_t row, int32_t column);
    // Field slot by its index 0-15; null outside.
    CardFieldSlot* FieldSlotAt(int32_t index);
    // The first empty field slot, column by column with row 0 first; null when all 16 are taken.
    CardFieldSlot* FirstFreeFieldSlot();
    // Moves a card into the first empty field slot and returns it; a full field refuses the card (it stays
    // where it is, the refusal is counted and reported) and null comes back.
    CardFieldSlot* PlaceOnField(CCard* card, float speed, int32_t delay);
    void Clear();
    // Three cards of one month on the field gather onto the one worth most.
    void GatherTriples();
    // Closes the gap a played card has left in the player's hand; false when the hand has no gap.
    bool CompactHand(int32_t player);
    // Lays the player's captured cards out by kind and counts them.
    void ArrangeCaptured(int32_t player, uint64_t mask, CCardManager& deck);
    bool HasFourOfOneMonth(int32_t player) const;
    bool HasFourPairs(int32_t player) const;
    // The captured counts beside each pile, in the 2-D pass.
    void DrawCapturedCounts();

    uint32_t frameTexture = 0xFFFFFFFFu;
    float deckPosition[4] = {kDeckPosition[0], kDeckPosition[1], kDeckPosition[2], kDeckPosition[3]};
    CardHandSlot hands[2][kHandSlots];
    CardFieldSlot field[kFieldSlots];
    CapturedPile piles[2];
    int32_t refusedPlacements = 0;  // cards refused because the field was full

private:
    void MonthsInHand(int32_t player, int32_t perMonth[12]) const;
};

// A table position projected by the current camera onto the screen (pixels of the current display); false
// when it does not project (no camera yet).
bool ProjectTablePoint(const float at[4], float screen[2]);

}  // namespace mngHanafuda

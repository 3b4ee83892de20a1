// The oichokabu table model: the 40-card deck on the flower-card manager, the table with its four boxes,
// the dealer's place and the box owners, and the rule switches chosen on the title menu.
#pragma once

#include <cstdint>

#include "src/minigame/10Hanafuda/hanafuda_card.h"

class COichokabuPlayerBase;

constexpr int32_t kOichokabuBoxes = 4;
constexpr int32_t kOichokabuBoxSlots = 3;
constexpr int32_t kOichokabuDealerSlots = 3;
constexpr uint32_t kOichokabuCardStartCue = 0x28B0015;

// Plays with the first 40 cards (months 0 to 9) of the flower-card deck.
class COichokabuCardManager : public mngHanafuda::CCardManager {
public:
    static constexpr int32_t kPlayedCards = 40;

    COichokabuCardManager();
    // The 40 played cards in a new random order, stacked face down at the deck position with the first to be
    // drawn on top; the other eight are put far off the table.
    void Shuffle(const float deckPosition[4]) override;
    // The next played card, or null once all 40 have been drawn since the shuffle: the eight unplayed cards
    // never reach the table.
    mngHanafuda::CCard* DrawNext();
};

// A card's value: its month + 1 (1 to 10); 0 for no card.
int32_t OichokabuCardValue(const mngHanafuda::CCard* card);
// The numeral printed on a card of this value (1 to 10); "" outside.
const char* OichokabuCardNumeral(int32_t value);

// One card from the deck to a table position: owned by the table, moving at the caller's speed and delay.
// Null when the deck is spent.
mngHanafuda::CCard* OichokabuDealCard(COichokabuCardManager& cards, const float target[4], float speed, int32_t delay);
// A table point on the 1280 x 720 reference screen through the camera the cards are drawn with; false behind
// the camera.
bool OichokabuProjectToScreen(const float p[4], float out[2]);
// The random tilt of a seat's second or third card, in 16-bit angle units.
int32_t OichokabuRandomTilt();
constexpr float kOichokabuTiltSpeed = 0.25f;

struct OichokabuSlot {
    float position[4] = {};
    mngHanafuda::CCard* card = nullptr;  // not owned
    int32_t labelId = 0;
};

class OichokabuTable {
public:
    OichokabuTable();

    // (0, 0, 0, 0) outside the four boxes and three slots.
    const float* BoxSlotPosition(int32_t box, int32_t slot) const;
    const float* DealerSlotPosition(int32_t slot) const;
    mngHanafuda::CCard* BoxCard(int32_t box, int32_t slot) const;
    mngHanafuda::CCard* DealerCard(int32_t slot) const;
    // Only into an empty slot of the four boxes.
    bool PutBoxCard(int32_t box, int32_t slot, mngHanafuda::CCard* card);
    void PutDealerCard(int32_t slot, mngHanafuda::CCard* card);
    COichokabuPlayerBase* Owner(int32_t box) const { return box >= 0 && box < kOichokabuBoxes ? owners[box] : nullptr; }
    void SetOwner(int32_t box, COichokabuPlayerBase* owner);
    void ClearOwner(int32_t box) { SetOwner(box, nullptr); }
    void ClearOwners();
    // Empties every card slot; the owners stay.
    void Clear();
    // The dealer's cards that show: the first when face-up and at rest, the second and third when face-up.
    int32_t GetVisibleDealerTotal() const;
    // Slots 0 and 1 when present, slot 2 when present and face-up.
    int32_t GetBoxTotal(int32_t box) const;
    void DrawTotals();
    void DrawStakeLabels();

    OichokabuSlot boxSlots[kOichokabuBoxes * kOichokabuBoxSlots];
    float deckPosition[4] = {-0.2f, 0.01f, 0.0f, 0.0f};
    OichokabuSlot dealerSlots[kOichokabuDealerSlots];
    COichokabuPlayerBase* owners[kOichokabuBoxes] = {};
};

// Hand kinds: 0-9 the total; the special hands follow.
constexpr int32_t kOichokabuDealerOneNine = 10;
constexpr int32_t kOichokabuPlayerOneFour = 11;
constexpr int32_t kOichokabuDealerTriple = 12;
constexpr int32_t kOichokabuPlayerTriple = 13;

// The rule switches: the dealer's one-nine hand, two unused, the players' one-four hand.
struct OichokabuRules {
    // The kind of a hand of these card values (third 0 without a third card).
    int32_t Classify(int32_t dealer, int32_t first, int32_t second, int32_t third) const;
    static bool IsSpecialHand(int32_t kind) { return kind >= 10 && kind <= 13; }

    int32_t switches[4] = {};
};

// One player's settlement against the dealer: who wins and how many points.
struct OichokabuSettlement {
    bool dealerWins = true;
    int32_t amount = 0;
};
OichokabuSettlement OichokabuSettle(int32_t dealerKind, int32_t dealerTotal, int32_t playerKind, int32_t playerTotal,
                                    int32_t stake);

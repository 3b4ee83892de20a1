// The five seats around the table and each seat's card layout (the dealer's place is a sixth layout): where a
// place's cards, split hands and bet chips lie and which way they face; the ring also draws the table's own
// mesh.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

class IStagePartMesh;

namespace mng_blackjack {

class CPlayerBase;

// Which row of a layout a card goes to.
constexpr int32_t kLayoutSingle = 0;
constexpr int32_t kLayoutSplit0 = 1;
constexpr int32_t kLayoutSplit1 = 2;

class CSeatLayout {
public:
    // single base + single count x turned step.
    BJVec4 SingleSlot() const { return singleBase + turnedCardStep * float(int32_t(cardCount[kLayoutSingle])); }
    // Split hand h's next place; the zero vector for a hand other than 0 or 1.
    BJVec4 SplitSlot(int32_t h) const;
    // The next place of a row: the single hand, or split hand 0 or 1.
    BJVec4 NextSlot(int32_t row) const { return row == kLayoutSingle ? SingleSlot() : SplitSlot(row - kLayoutSplit0); }
    BJVec4 BetSpot() const { return betSpot; }
    void SetHeading(float degrees) {
        heading = degrees;
        turnedCardStep = TurnDegrees(step, degrees);
    }
    float GetHeading() const { return heading; }

    BJVec4 singleBase{};
    float heading = 0.0f;  // degrees
    // Card numbers of the next slot queries: the single hand, split hand 0, split hand 1.
    uint32_t cardCount[3] = {};
    BJVec4 splitBase[2] = {};
    int32_t currentHand = 0;
    int32_t splitFlag = 0;
    BJVec4 betSpot{};
    BJVec4 turnedCardStep{};
    BJVec4 step{};
};

constexpr int32_t kSeatLayoutCount = 6;
constexpr int32_t kDealerLayout = 5;
constexpr int32_t kBJTableMeshId = 700;

struct BJSeatEntry {
    uint8_t number = 0;
    CPlayerBase* player = nullptr;
};

class CSeatRing {
public:
    CSeatRing() = default;
    ~CSeatRing() { Release(); }
    CSeatRing(const CSeatRing&) = delete;
    CSeatRing& operator=(const CSeatRing&) = delete;

    // The seats, the six layouts and the table mesh; 1 when both arrays were made.
    int32_t Build();
    void Release();
    // seat >= 0: that seat (refused above 4); seat < 0: the first empty one (0 when all are taken). The
    // player is given the seat's layout.
    int32_t Seat(CPlayerBase* player, int32_t seat);
    CPlayerBase* PlayerAt(int32_t i) const;
    // Moves the current seat on (after 4 comes 0) to the next one holding a player; needs one seated player.
    void NextOccupied();
    int32_t SetCurrent(int32_t i);
    int32_t SetCurrentTo(const CPlayerBase* player);
    void DrawMesh();
    CSeatLayout* Layout(int32_t n) { return layouts != nullptr && n >= 0 && n < kSeatLayoutCount ? &layouts[n] : nullptr; }

    uint32_t current = 0;
    BJSeatEntry* seats = nullptr;
    BJVec4 meshPosition{0.45f, 0.0f, -0.3f, 0.0f};
    float meshHeading = -40.0f;
    IStagePartMesh* mesh = nullptr;
    CSeatLayout* layouts = nullptr;
};

}  // namespace mng_blackjack

// The baccarat table's eleven seats and the two hands of a coup (the Player and the Banker hands, not
// people), with the totals and two-card classes the coup decides on.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_hand.h"

namespace mng_bakara {

class CCustomer;

// Side codes: what a customer backs, a coup's result, a menu item and the cursor's marker.
constexpr int32_t kSideTie = 0;
constexpr int32_t kSideBanker = 1;
constexpr int32_t kSidePlayer = 2;
constexpr int32_t kSideNone = 3;

constexpr int32_t kSeatCount = 11;
constexpr int32_t kProtagonistSeat = 5;
constexpr int32_t kNotSeated = 11;

// Draw classes of a two-card hand.
constexpr int32_t kClassNatural = 0;
constexpr int32_t kClassStand = 1;
constexpr int32_t kClassDraw = 2;

// A card of rank r counts r + 1 for ace to nine, 0 for ten and the faces.
int32_t CardValue(int32_t rank);

class CSeat {
public:
    virtual ~CSeat() = default;
    int32_t number = 0;
    CCustomer* occupant = nullptr;
};

struct BetSpot {
    float x = 0, y = 0, z = 0;
};

class CPlayTable {
public:
    virtual ~CPlayTable() { Release(); }
    bool Setup();
    // Seat kNotSeated takes the first free seat; false when the seat is taken, none is free or the number
    // names no seat.
    bool Sit(CCustomer* customer, int32_t seat);
    CCustomer* GetOccupant(int32_t seat) const;
    void ResetAll();
    void Release();
    static BetSpot GetBetSpot(int32_t seat, int32_t side);
    static float GetBetSpotAngle(int32_t seat, int32_t side);

private:
    CSeat* seats = nullptr;
};

class CPlayerBase {
public:
    virtual ~CPlayerBase() = default;
    virtual void Clear();
    void AddCard(CBKCard* card) { hand.Add(card); }
    void CalcOpenTotal();
    void UpdateDrawClass();
    int32_t TwoCardClass() const;
    int32_t Total() const;
    bool Draws() const { return drawClass != kClassStand; }
    int32_t CardCount() const { return hand.Count(); }
    CBKCard* Card(int32_t i) const { return hand.Get(i); }

    CBKHand hand;
    int32_t drawClass = kClassDraw;
    int32_t openTotal = 0;
};

class CPlayer final : public CPlayerBase {
public:
    void Clear() override { CPlayerBase::Clear(); }
};

class CBanker final : public CPlayerBase {
public:
    void Clear() override { CPlayerBase::Clear(); }
    // The Player stood on two cards: the Banker draws unless it stands on 6 or 7.
    bool DrawsWithoutPlayerCard() const { return drawClass != kClassStand; }
    // The Player drew a third card of rank r: the rule on the Banker's open total.
    bool DrawsThirdCard(int32_t rank) const { return DrawsThirdCardFor(rank, openTotal); }
    static bool DrawsThirdCardFor(int32_t rank, int32_t total);
};

}  // namespace mng_bakara

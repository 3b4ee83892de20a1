/*
 * Keeps the seating and evaluates the two hands of a coup. Cards go into a hand; CalcOpenTotal
 * sums the revealed ones into openTotal, UpdateDrawClass derives the draw class from that, and the
 * Banker's third-card rule reads the same total. The calls must therefore run in that order after
 * each reveal. Seats only point at customers and do not own them.
 */
#include "src/minigame/30Bakara/bakara_players.h"

#include <new>

#include "src/minigame/30Bakara/bakara_customer.h"

namespace mng_bakara {

namespace {

// (x, z, turn in degrees) of each seat's chips for Tie, Banker and Player; y is 0.
constexpr float kBetSpots[kSeatCount][3][3] = {
    {{-0.709f, -0.16f, -175.0f}, {-0.779f, -0.28f, -175.0f}, {-0.819f, -0.379f, -171.5f}},
    {{-1.039f, -0.119f, -115.0f}, {-1.159f, -0.16f, -115.0f}, {-1.319f, -0.2f, -115.0f}},
    {{-0.999f, 0.109f, -65.0f}, {-1.119f, 0.179f, -65.0f}, {-1.259f, 0.2f, -65.0f}},
    {{-0.739f, 0.159f, -13.5f}, {-0.769f, 0.25f, -12.0f}, {-0.829f, 0.369f, -12.0f}},
    {{-0.379f, 0.149f, 0.0f}, {-0.439f, 0.25f, 0.0f}, {-0.439f, 0.379f, 0.0f}},
    {{0.0f, 0.15f, 0.0f}, {0.0f, 0.24f, 0.0f}, {0.0f, 0.36f, 0.0f}},
    {{0.419f, 0.159f, -355.5f}, {0.419f, 0.24f, -357.5f}, {0.489f, 0.389f, -357.5f}},
    {{0.769f, 0.159f, -351.5f}, {0.809f, 0.26f, -351.5f}, {0.869f, 0.369f, -351.5f}},
    {{1.029f, 0.129f, -297.0f}, {1.149f, 0.149f, -297.0f}, {1.269f, 0.169f, -297.0f}},
    {{1.059f, -0.1f, -244.0f}, {1.169f, -0.129f, -244.0f}, {1.279f, -0.22f, -244.0f}},
    {{0.719f, -0.18f, -190.0f}, {0.779f, -0.26f, -192.0f}, {0.879f, -0.379f, -192.0f}},
};

// Keeps kSideNone (3) and kNotSeated (11) from indexing past the spot table.
bool ValidSpot(int32_t seat, int32_t side) { return seat >= 0 && seat < kSeatCount && side >= 0 && side <= 2; }

int32_t SumValues(const CBKHand& hand, bool revealedOnly) {
    int32_t sum = 0;
    for (int32_t i = 0; i < hand.Count(); ++i) {
        const CardGame::CCard* card = hand.Get(i);
        if (card == nullptr || (revealedOnly && card->revealed == 0)) continue;
        sum += CardValue(card->rank);
    }
    // Only the last digit counts: a nine and a seven make 16, which is 6.
    return sum % 10;
}

}  // namespace

// Ranks start at 0 for the ace, so rank 8 is a nine and counts 9; rank 9 and above, or a negative
// rank, counts 0.
int32_t CardValue(int32_t rank) { return rank >= 0 && rank <= 8 ? rank + 1 : 0; }

bool CPlayTable::Setup() {
    // Dropping old seats first means a repeated Setup neither leaks nor keeps earlier occupants.
    Release();
    seats = new (std::nothrow) CSeat[kSeatCount];
    if (seats == nullptr) return false;
    for (int32_t i = 0; i < kSeatCount; ++i) seats[i].number = i;
    return true;
}

bool CPlayTable::Sit(CCustomer* customer, int32_t seat) {
    // kNotSeated equals kSeatCount and passes this test on purpose, as the request for any free
    // seat.
    if (seats == nullptr || customer == nullptr || seat < 0 || seat > kNotSeated) return false;
    if (seat == kNotSeated) {
        // The scan runs up from seat 0 and does not spare the protagonist's seat 5, so that seat
        // can go to someone else while it is empty.
        for (seat = 0; seat < kSeatCount && seats[seat].occupant != nullptr; ++seat) {}
        if (seat == kSeatCount) return false;
    }
    if (seats[seat].occupant != nullptr) return false;
    seats[seat].occupant = customer;
    customer->seat = seat;
    return true;
}

CCustomer* CPlayTable::GetOccupant(int32_t seat) const {
    if (seats == nullptr || seat < 0 || seat >= kSeatCount) return nullptr;
    return seats[seat].occupant;
}

void CPlayTable::ResetAll() {
    if (seats == nullptr) return;
    for (int32_t i = 0; i < kSeatCount; ++i)
        if (seats[i].occupant != nullptr) seats[i].occupant->ClearBet();
}

void CPlayTable::Release() {
    delete[] seats;
    seats = nullptr;
}

BetSpot CPlayTable::GetBetSpot(int32_t seat, int32_t side) {
    if (!ValidSpot(seat, side)) return {};
    return {kBetSpots[seat][side][0], 0.0f, kBetSpots[seat][side][1]};
}

float CPlayTable::GetBetSpotAngle(int32_t seat, int32_t side) {
    return ValidSpot(seat, side) ? kBetSpots[seat][side][2] : 0.0f;
}

void CPlayerBase::Clear() {
    hand.Clear();
    // "Draw" is the starting class, and UpdateDrawClass never sets it back, so a hand must be
    // cleared between coups or an earlier stand would persist.
    drawClass = kClassDraw;
    openTotal = 0;
}

void CPlayerBase::CalcOpenTotal() { openTotal = SumValues(hand, true); }

int32_t CPlayerBase::Total() const { return SumValues(hand, false); }

void CPlayerBase::UpdateDrawClass() {
    // With a third card the class stays as the first two decided it. Below 6 nothing is written.
    if (hand.Count() != 2 || openTotal < 6) return;
    drawClass = openTotal >= 8 ? kClassNatural : kClassStand;
}

// Unlike UpdateDrawClass this counts face-down cards too and stores nothing, so it can tell the
// class before the reveal.
int32_t CPlayerBase::TwoCardClass() const {
    if (hand.Count() != 2) return kClassDraw;
    const int32_t total = Total();
    if (total >= 8) return kClassNatural;
    if (total >= 6) return kClassStand;
    return kClassDraw;
}

bool CBanker::DrawsThirdCardFor(int32_t rank, int32_t total) {
    switch (total) {
    case 0:
    case 1:
    case 2: return true;
    // The rank is one less than the card's value, so 7 means an eight, the only card a total of 3
    // stands against. Likewise a total of 5 draws against ranks 3 to 6, four to seven: a three
    // (rank 2) makes it stand.
    case 3: return rank != 7;
    case 4: return rank >= 1 && rank <= 6;
    case 5: return rank >= 3 && rank <= 6;
    case 6: return rank >= 5 && rank <= 6;
    case 7: return false;
    default: return true;  // a natural never gets this far
    }
}

}  // namespace mng_bakara

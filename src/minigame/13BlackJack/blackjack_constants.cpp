// The blackjack layout vectors. They live in this one file so that their start-up order is the order below:
// the table centre is set before the five points taken from it.
#include "src/minigame/13BlackJack/blackjack_constants.h"

#include <cmath>

namespace mng_blackjack {
namespace {

// Pi / 180 as a single.
constexpr float kDegree = 0.017453292f;
// The single nearest to 155 degrees in radians.
constexpr float kCardStepTurn = 2.7052603f;

}  // namespace

BJVec4 operator+(const BJVec4& a, const BJVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
BJVec4 operator*(const BJVec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

// A positive angle turns +z towards +x: (0, 0, 1) by 90 degrees becomes (1, 0, 0). y and w pass
// through, so height offsets survive the turn.
BJVec4 TurnRadians(const BJVec4& v, float radians) {
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s, v.w};
}

BJVec4 TurnDegrees(const BJVec4& v, float degrees) { return TurnRadians(v, degrees * kDegree); }

const BJVec4 kZeroVector{0.0f, 0.0f, 0.0f, 0.0f};
const BJVec4 kSeatViewEyeOffset{0.0f, 0.25f, 0.90999997f, 0.0f};
const BJVec4 kOverviewEye{0.0f, 0.432f, 0.98f, 0.0f};
const BJVec4 kOverviewLookAt{0.0f, 0.0f, 0.17f, 0.0f};
const BJVec4 kHandViewEyeOffset{0.0f, 0.27f, 0.07000001f, 0.0f};
const BJVec4 kSpareBackOffset{0.0f, 0.0f, -0.15f, 0.0f};
const BJVec4 kDealerViewEyeOffset{0.0f, 0.27f, 0.17f, 0.0f};
const BJVec4 kSpareOffset{-0.067f, 0.03f, 0.08000001f, 0.0f};
const BJVec4 kChipStackSpacing{0.0f, 0.0f, 0.04f, 0.0f};
// Comes to about (0.0085, 0.001, -0.0181): each card lies a little nearer the table centre and
// 0.001 higher than the one before. SeatCardStep turns it again by the seat's angle.
const BJVec4 kPlayerCardStep = TurnRadians({0.0f, 0.001f, 0.02f, 0.0f}, kCardStepTurn);
const BJVec4 kSpareCardStep{-0.05f, 0.002f, 0.0f, 0.0f};
const BJVec4 kDealerCardStep{0.05f, 0.001f, 0.0f, 0.0f};
const BJVec4 kDealerFanRadius{0.0f, 0.0f, 0.05f, 0.0f};
const BJVec4 kSeatHandOffset{0.0f, 0.0f, 0.64f, 0.0f};
// Moving this point moves the seats, the shoe and the dealer's fan together. Start-up order
// between source files is not fixed, so a static elsewhere should not copy these vectors' values.
const BJVec4 kTableCentre{0.0f, 0.0f, -0.41f, 0.0f};
// Works out as (-0.285, 0, -0.265).
const BJVec4 kShoeExitPoint = kTableCentre + BJVec4{-0.285f, 0.0f, 0.145f, 0.0f};
const BJVec4 kDealArcEntry = kTableCentre + BJVec4{0.314f, 0.02f, 0.263f, 0.0f};
const BJVec4 kDeckStackPoint = kTableCentre + BJVec4{-0.3f, 0.0f, 0.005f, 0.0f};
const BJVec4 kDealerTurnPoint = kTableCentre + BJVec4{0.16f, 0.07f, 0.14f, 0.0f};
const BJVec4 kSeatInnerOffset{0.0f, 0.002f, 0.65f, 0.0f};
const BJVec4 kSeatBetOffset{0.0f, 0.002f, 0.74f, 0.0f};
const BJVec4 kDealerFanPivot = kTableCentre + BJVec4{-0.05f, 0.0f, 0.28f, 0.0f};
const BJVec4 kDealerRevealOffset1{-0.056f, 0.015f, 0.106f, 0.0f};
const BJVec4 kDealerRevealOffset2{-0.003f, 0.01f, 0.094f, 0.0f};
const BJVec4 kDealerRevealOffset3{0.03f, 0.03f, 0.055f, 0.0f};
const BJVec4 kDealArcRadius{0.0f, 0.01f, 0.41f, 0.0f};

// The seat offsets point along +z, so angle 0 is the middle seat: seat 2 gets (0, 0, 0.23). Seat
// 4, at 46 degrees, gets about (0.46, 0, 0.035).
BJVec4 SeatHandPoint(float degrees) { return kTableCentre + TurnDegrees(kSeatHandOffset, degrees); }
BJVec4 SeatInnerPoint(float degrees) { return kTableCentre + TurnDegrees(kSeatInnerOffset, degrees); }
// The bet radius of 0.74 is larger than the hand's 0.64, which puts the bet on the outer side of
// the cards.
BJVec4 SeatBetPoint(float degrees) { return kTableCentre + TurnDegrees(kSeatBetOffset, degrees); }
BJVec4 SeatCardStep(float degrees) { return TurnDegrees(kPlayerCardStep, degrees); }

// Cards 0, 1 and 2 lie at 20, 0 and -20 degrees. The small rise per card keeps overlapping cards
// out of one plane.
BJVec4 DealerFanCard(const BJVec4& pivot, int32_t n) {
    BJVec4 place = pivot + TurnDegrees(kDealerFanRadius, kBJDealerAngle * float(1 - n));
    place.y += 0.0001f * float(n);
    return place;
}

// For a seat at 23 degrees the side stacks are turned by -17 and 63 degrees, and the back one is
// 0.06 along z.
BJChipStacks ChipStackPoints(const BJVec4& bet, float degrees) {
    return {bet + TurnDegrees(kChipStackSpacing, degrees - 40.0f), bet + TurnDegrees(kChipStackSpacing, degrees + 40.0f),
            bet + kChipStackSpacing * 1.5f};
}

}  // namespace mng_blackjack

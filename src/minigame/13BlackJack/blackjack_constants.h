// The blackjack table's layout vectors: camera shots, seats, cards and chips are placed around them. They are
// set before the game's code runs and never written again.
#pragma once

#include <cstdint>

namespace mng_blackjack {

// x, y (up), z, w; w is always 0.
struct alignas(16) BJVec4 {
    float x, y, z, w;
};

// In the order they are built; kTableCentre is built before every vector taken from it.
extern const BJVec4 kZeroVector;
extern const BJVec4 kSeatViewEyeOffset;
extern const BJVec4 kOverviewEye;
extern const BJVec4 kOverviewLookAt;
extern const BJVec4 kHandViewEyeOffset;
extern const BJVec4 kSpareBackOffset;
extern const BJVec4 kDealerViewEyeOffset;
extern const BJVec4 kSpareOffset;
extern const BJVec4 kChipStackSpacing;
extern const BJVec4 kPlayerCardStep;
extern const BJVec4 kSpareCardStep;
extern const BJVec4 kDealerCardStep;
extern const BJVec4 kDealerFanRadius;
extern const BJVec4 kSeatHandOffset;
extern const BJVec4 kTableCentre;
extern const BJVec4 kShoeExitPoint;
extern const BJVec4 kDealArcEntry;
extern const BJVec4 kDeckStackPoint;
extern const BJVec4 kDealerTurnPoint;
extern const BJVec4 kSeatInnerOffset;
extern const BJVec4 kSeatBetOffset;
extern const BJVec4 kDealerFanPivot;
extern const BJVec4 kDealerRevealOffset1;
extern const BJVec4 kDealerRevealOffset2;
extern const BJVec4 kDealerRevealOffset3;
extern const BJVec4 kDealArcRadius;

constexpr int32_t kBJSeatCount = 5;
// The action the table's windows (stake window, rule pages) hang under: they go and pause with it.
constexpr int32_t kBJMinigameParentId = 1;
constexpr float kBJDealerAngle = 20.0f;
// Seat i sits at 23 * i - 46 degrees.
constexpr float BJSeatAngle(int32_t seat) { return 23.0f * float(seat) - 46.0f; }

BJVec4 operator+(const BJVec4& a, const BJVec4& b);
BJVec4 operator*(const BJVec4& v, float s);
// Turned about the vertical axis by radians: (x cos a + z sin a, y, z cos a - x sin a, w).
BJVec4 TurnRadians(const BJVec4& v, float radians);
BJVec4 TurnDegrees(const BJVec4& v, float degrees);

// Where a seat at the angle (degrees) keeps its hand, its second point and its bet, and its per-card step.
BJVec4 SeatHandPoint(float degrees);
BJVec4 SeatInnerPoint(float degrees);
BJVec4 SeatBetPoint(float degrees);
BJVec4 SeatCardStep(float degrees);
// Card n (from 0) of the dealer's fan around the pivot.
BJVec4 DealerFanCard(const BJVec4& pivot, int32_t n);
// The stacks beside a bet at its point and angle (degrees): the spacing turned by the angle - 40 and + 40,
// and one further back at 1.5 spacings, unturned.
struct BJChipStacks {
    BJVec4 left, right, back;
};
BJChipStacks ChipStackPoints(const BJVec4& bet, float degrees);

}  // namespace mng_blackjack

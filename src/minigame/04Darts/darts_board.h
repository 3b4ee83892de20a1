// The dart board: where a point on the board face scores (rings, segments, the bull), where to aim for a
// segment, the hit cue of a dart, and the checkout search of the "01" hint and the CPU.
// Board points are in board units: (0, 0) the bull's centre, x right and y up as the thrower sees it.
#pragma once

#include <cstdint>

namespace MGDarts {

// Game kinds (the manager's m_gameType).
constexpr int32_t kGameZeroOne = 0;
constexpr int32_t kGameCricket = 1;
constexpr int32_t kGameCountUp = 2;
constexpr int32_t kGameShootOut = 3;
constexpr int32_t kGameBullHunter = 4;

constexpr int32_t kBullNumber = 25;

// The result of one dart.
struct DartsThrow {
    int32_t number = 0;      // 1-20, 25 the bull, 0 a miss
    int32_t multiplier = 0;  // 0 miss, 1-3; in cricket the marks the dart counted
    int32_t isBull = 0;
    int32_t isInnerBull = 0;
    int32_t isOuterSingle = 0;  // the single area between the triple and the double ring
    int32_t counted = 0;        // cricket: the number was still open for someone
    int32_t shootOut[2] = {};   // used only by the shoot-out kind
};

// Ring radii, tested from the centre outwards (each edge belongs to the inner region).
constexpr float kInnerBullRadius = 0.01f;
constexpr float kOuterBullRadius = 0.0255f;
constexpr float kTripleInnerRadius = 0.1f;
constexpr float kTripleOuterRadius = 0.12f;
constexpr float kDoubleInnerRadius = 0.172f;
constexpr float kDoubleOuterRadius = 0.193f;

// 20 segments of 3,276 angle steps, centred on the top; the 16 steps left over belong to the 20 again.
constexpr int32_t kSegmentSteps = 3276;
constexpr int32_t kSegmentHalf = 1638;
constexpr int32_t kSegmentNumbers[21] = {20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5, 20};
// The centre angle of each number's segment (index 0 the bull, 1-20 the numbers).
constexpr int32_t kSegmentCentreAngles[21] = {0,     3276,  26214, 32768, 9830,  62259, 16384,
                                              39321, 45875, 55705, 19660, 49152, 58982, 13107,
                                              52428, 22937, 42598, 29491, 6553,  36044, 0};
// The radius aimed at by multiplier: 0 the bull, 1 single, 2 double, 3 triple.
constexpr float kAimRadius[4] = {0.0f, 0.1455f, 0.1815f, 0.1095f};

// The number of the segment at a 16-bit angle (0 at the top, clockwise).
int32_t SegmentNumberAt(int32_t angle);
// The throw record of a dart landing at board point (x, y) in a game of the kind.
DartsThrow ClassifyLanding(float x, float y, int32_t gameType);
// The board point aimed at for (number, multiplier); the bull (25) is the centre.
void AimPointOf(int32_t number, int32_t multiplier, float* x, float* y);

// The hit cue of a dart (0: none). ownMultiplier is the dart's own multiplier (in cricket the record's
// multiplier is replaced by the marks counted).
uint32_t DartHitCue(int32_t gameType, const DartsThrow& hit, int32_t ownMultiplier);

struct CheckoutDart {
    int32_t number;
    int32_t multiplier;
    int32_t isBull;
    int32_t isInnerBull;
};
struct CheckoutResult {
    int32_t count = 0;
    CheckoutDart darts[3] = {};
};
constexpr int32_t kCheckoutRows = 61;
// Finishing darts for a remainder with 1-3 darts left: the fewest darts, then the lowest cost; false when
// no combination within the darts left sums to the remainder.
bool ComputeCheckout(int32_t remainder, int32_t dartsLeft, CheckoutResult* out);

}  // namespace MGDarts

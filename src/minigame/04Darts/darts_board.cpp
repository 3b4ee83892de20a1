/*
 * Converts board points to throw records and back, picks the hit cue of a dart and searches for
 * finishing darts. A landing is judged by its radius first and its angle second. The aim lookup
 * uses the same angle convention, so the point it returns for a valid number and multiplier
 * classifies as that same segment and ring. The checkout search tries combinations from a constant
 * table whose costs rank finishes of equal length.
 */
#include "src/minigame/04Darts/darts_board.h"

#include <cmath>

#include "engine/base/angle.h"

namespace MGDarts {

namespace {

struct CheckoutRow {
    int32_t number;
    int32_t multiplier;
    int32_t cost;
};

// Triples 20 down to 1, the double bull, doubles 20 down to 1, singles 1 up to 20; no single bull.
struct CheckoutTable {
    CheckoutRow rows[kCheckoutRows];
    constexpr CheckoutTable() : rows() {
        int32_t i = 0;
        // The costs put singles (1-20) below doubles (101-120), the double bull (5000) and triples
        // (from 10001), so the plainest dart wins for an equal score: 20 left takes single 20 at
        // cost 20, not double 10 at 111.
        for (int32_t n = 20; n >= 1; --n) rows[i++] = {n, 3, 10001 + (20 - n)};
        rows[i++] = {kBullNumber, 2, 5000};
        for (int32_t n = 20; n >= 1; --n) rows[i++] = {n, 2, 101 + (20 - n)};
        for (int32_t n = 1; n <= 20; ++n) rows[i++] = {n, 1, n};
    }
};
constexpr CheckoutTable kCheckout;

CheckoutDart CheckoutDartOf(const CheckoutRow& row) {
    const int32_t bull = row.number == kBullNumber ? 1 : 0;
    return {row.number, row.multiplier, bull, bull != 0 && row.multiplier == 2 ? 1 : 0};
}

// The cue of a multiplier 0-3 from a four-entry row; 0 for any other multiplier.
uint32_t CueByMultiplier(const uint32_t (&cues)[4], int32_t multiplier) {
    return multiplier >= 0 && multiplier <= 3 ? cues[multiplier] : 0;
}

constexpr uint32_t kCueInnerBull = 0x2770021;
constexpr uint32_t kCueBull = 0x277000B;
constexpr uint32_t kCueMiss = 0x2770041;
// Entry 0 is the miss cue, so an own multiplier of 0 needs no separate test where these rows are
// used.
constexpr uint32_t kCuesPoints[4] = {kCueMiss, 0x2770033, 0x277001C, 0x2770040};
constexpr uint32_t kCuesCricketCounted[4] = {kCueMiss, 0x2770017, 0x2770016, 0x2770018};
constexpr uint32_t kCueCricketDead = 0x2770032;
constexpr uint32_t kCuesShootOut[4] = {kCueMiss, 0x277003B, 0x2770035, 0x277003C};
constexpr uint32_t kCuePlainHit = 0x2770036;

}  // namespace

// Adding half a segment makes each segment start at a multiple of 3276, and the 16-bit cast wraps
// negative angles. Angle 16384 gives 18022 / 3276 = 5, the number 6. Shifted values 65520-65535
// give index 20, which is why the number table has 21 entries.
int32_t SegmentNumberAt(int32_t angle) {
    const uint32_t shifted = uint32_t(uint16_t(angle + kSegmentHalf));
    return kSegmentNumbers[shifted / uint32_t(kSegmentSteps)];
}

DartsThrow ClassifyLanding(float x, float y, int32_t gameType) {
    DartsThrow t;
    const float r = std::sqrt(x * x + y * y);
    if (r <= kInnerBullRadius) {
        t.number = kBullNumber;
        t.multiplier = 2;
        t.isBull = 1;
        t.isInnerBull = 1;
        return t;
    }
    if (r <= kOuterBullRadius) {
        t.number = kBullNumber;
        // The outer bull is worth 50 in these two kinds and a single 25 in the others; isInnerBull
        // stays 0 either way, so the cue can still tell them apart.
        t.multiplier = gameType == kGameZeroOne || gameType == kGameCountUp ? 2 : 1;
        t.isBull = 1;
        return t;
    }
    if (r > kDoubleOuterRadius) return t;  // a miss
    // The board angle: 0 at the top, clockwise (the angle of (x, y) from +y towards +x).
    t.number = SegmentNumberAt(vqd::math_atan2_angle16(x, y));
    if (r > kTripleInnerRadius && r <= kTripleOuterRadius)
        t.multiplier = 3;
    else if (r > kDoubleInnerRadius)
        t.multiplier = 2;
    else {
        t.multiplier = 1;
        t.isOuterSingle = r > kTripleOuterRadius ? 1 : 0;
    }
    return t;
}

void AimPointOf(int32_t number, int32_t multiplier, float* x, float* y) {
    // Anything outside the tables aims at the centre, which keeps both lookups below within their
    // bounds.
    if (number == kBullNumber || number < 1 || number > 20 || multiplier < 1 || multiplier > 3) {
        *x = 0.0f;
        *y = 0.0f;
        return;
    }
    // Sine goes to x and cosine to y because angle 0 is the top and angles run clockwise: number 6
    // at 16384 lies straight to the right.
    const int32_t angle = kSegmentCentreAngles[number];
    *x = kAimRadius[multiplier] * vqd::angle16_sin(angle);
    *y = kAimRadius[multiplier] * vqd::angle16_cos(angle);
}

uint32_t DartHitCue(int32_t gameType, const DartsThrow& hit, int32_t ownMultiplier) {
    const bool shootOutScored = gameType == kGameShootOut && hit.shootOut[0] != 0;
    const bool bullRows = gameType == kGameZeroOne || gameType == kGameCountUp || gameType == kGameBullHunter ||
                          (gameType == kGameCricket && hit.counted != 0) || shootOutScored;
    // An inner bull has both bull flags set, so it must be tested before the plain bull.
    if (bullRows && hit.isInnerBull != 0) return kCueInnerBull;
    if (bullRows && hit.isBull != 0) return kCueBull;
    switch (gameType) {
    case kGameZeroOne:
    case kGameCountUp: return CueByMultiplier(kCuesPoints, ownMultiplier);
    case kGameCricket:
        if (hit.counted != 0) return CueByMultiplier(kCuesCricketCounted, ownMultiplier);
        return ownMultiplier > 0 ? kCueCricketDead : kCueMiss;
    case kGameShootOut:
        if (shootOutScored) return CueByMultiplier(kCuesShootOut, ownMultiplier);
        return ownMultiplier > 0 ? kCuePlainHit : kCueMiss;
    case kGameBullHunter: return ownMultiplier > 0 ? kCuePlainHit : kCueMiss;
    default: return 0;
    }
}

// Tries ordered picks of up to three rows. With 100 left and two darts, two double bulls cost
// 10000 and beat triple 20 with double 20 at 10102. On failure out is left untouched, and a null
// out only asks whether a finish exists.
bool ComputeCheckout(int32_t remainder, int32_t dartsLeft, CheckoutResult* out) {
    int32_t bestDarts = 4;
    int32_t bestCost = 0;
    int32_t best[3] = {};
    // Replaces the best so far on fewer darts, or as many darts and a strictly lower cost.
    auto offer = [&](int32_t darts, int32_t cost, int32_t p, int32_t q, int32_t r) {
        // On equal cost the first pick found stays, so 41 is given as double 20 and then single 1.
        if (darts < bestDarts || (darts == bestDarts && cost < bestCost)) {
            bestDarts = darts;
            bestCost = cost;
            best[0] = p;
            best[1] = q;
            best[2] = r;
        }
    };
    auto points = [](const CheckoutRow& row) { return row.number * row.multiplier; };
    for (int32_t p = 0; p < kCheckoutRows; ++p) {
        const CheckoutRow& rp = kCheckout.rows[p];
        if (points(rp) == remainder) offer(1, rp.cost, p, -1, -1);
        if (dartsLeft <= 1) continue;
        for (int32_t q = 0; q < kCheckoutRows; ++q) {
            const CheckoutRow& rq = kCheckout.rows[q];
            if (points(rp) + points(rq) == remainder) offer(2, rp.cost + rq.cost, p, q, -1);
            if (dartsLeft <= 2) continue;
            for (int32_t r = 0; r < kCheckoutRows; ++r) {
                const CheckoutRow& rr = kCheckout.rows[r];
                if (points(rp) + points(rq) + points(rr) == remainder)
                    offer(3, rp.cost + rq.cost + rr.cost, p, q, r);
            }
        }
    }
    // The starting value 4 means nothing was found. The second test rejects one-dart finishes when
    // no darts are left, as the outer loop offers them regardless.
    if (bestDarts > 3 || bestDarts > dartsLeft) return false;
    if (out != nullptr) {
        *out = CheckoutResult{};
        out->count = bestDarts;
        for (int32_t i = 0; i < bestDarts; ++i) out->darts[i] = CheckoutDartOf(kCheckout.rows[best[i]]);
    }
    return true;
}

}  // namespace MGDarts

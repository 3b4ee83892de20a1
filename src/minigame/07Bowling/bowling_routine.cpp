/*
 * Picks a computer bowler's throw and then times the two gauge stops for it. AimFor chooses a
 * style, Randomise spreads it by level, and the result is clamped into range in chosen. The Wait
 * methods are then polled with the gauge's value until they return 1; they share one countdown,
 * which AimFor sets.
 */
#include "src/minigame/07Bowling/bowling_routine.h"

#include <algorithm>
#include <cstdlib>

#include "src/mission/mt_random.h"

namespace mng_bowling {

namespace {

struct Spread {
    int32_t position, direction, spin;
};

Spread LevelSpread(int32_t level) {
    switch (level) {
        case 1: return {4, 6, 4};
        case 2: return {3, 4, 3};
        case 3: return {2, 2, 2};
        default: return {0, 0, 0};
    }
}

// a mod s, negated when b is odd; 0 for a spread of 0.
int32_t SignedOffset(CMtRandom& random, int32_t spread) {
    const uint32_t a = random.Next();
    const uint32_t b = random.Next();
    // Both numbers are drawn before this test, so Randomise uses five draws at every level and the
    // random sequence does not depend on the spread. A spread of 4 gives -3 to 3.
    if (spread <= 0) return 0;
    const int32_t offset = int32_t(a % uint32_t(spread));
    return (b & 1u) != 0 ? -offset : offset;
}

}  // namespace

void CBowlingRoutine::Randomise(const CThrowStyle& style) {
    chosen = style;
    CMtRandom& random = BowlingRandom();
    const Spread s = LevelSpread(level);
    chosen.position += SignedOffset(random, s.position);
    // An off-centre position narrows the direction range on its own side: position 3 gives e = 4/7
    // and an upper limit of int(6.86) = 6, while the lower stays -12.
    const float e = chosen.position > 0 ? float(7 - chosen.position) / 7.0f : 1.0f;
    const float f = chosen.position < 0 ? float(7 + chosen.position) / 7.0f : 1.0f;
    const int32_t lower = int32_t(-12.0f * f);
    const int32_t upper = int32_t(12.0f * e);
    chosen.direction = std::min(std::max(chosen.direction + SignedOffset(random, s.direction), lower), upper);
    // A negative direction shrinks the spin spread: at -6, g is 0.5 and a spread of 4 becomes 2,
    // so spin drops by 0 or 1.
    const float g = chosen.direction < 0 ? float(12 - std::abs(chosen.direction)) / 12.0f : 1.0f;
    const int32_t x = int32_t(float(s.spin) * g);
    const uint32_t a = random.Next();
    if (x > 0) chosen.spin -= int32_t(a % uint32_t(x));
}

void CBowlingRoutine::AimFor(uint32_t mask) {
    wait = 120;
    if (styles != nullptr) {
        const CThrowStyleList& first = styles->firstBall;
        const uint32_t bit = (31u - mask) % 32u;
        if (first.count != 0 && ((uint32_t(first.records[0]->pinMask) >> bit) & 1u) != 0) {
            Randomise(*first.records[BowlingRandom().Next() % first.count]);
        } else {
            // An exact pattern wins over a style that merely shares a pin with the mask; with no
            // match, chosen keeps its previous aim.
            const CThrowStyle* pick = nullptr;
            for (uint32_t i = 0; i < styles->patterns.count && pick == nullptr; ++i)
                if (uint32_t(styles->patterns.records[i]->pinMask) == mask) pick = styles->patterns.records[i];
            for (uint32_t i = 0; i < styles->pins.count && pick == nullptr; ++i)
                if ((uint32_t(styles->pins.records[i]->pinMask) & mask) != 0) pick = styles->pins.records[i];
            if (pick != nullptr) Randomise(*pick);
        }
    } else {
        chosen.position = -4;
        chosen.power = 22;
        chosen.direction = 0;
        chosen.spin = -5;
        wait = 50;
    }
    chosen.position = std::clamp(chosen.position, -7, 7);
    chosen.power = std::clamp(chosen.power, 1, 40);
    chosen.direction = std::clamp(chosen.direction, -12, 12);
    chosen.spin = std::clamp(chosen.spin, -20, 20);
    directionPasses = 3;
    powerPasses = chosen.power <= 20 ? 1 : 0;
    countdown = wait;
}

int32_t CBowlingRoutine::Wait(int32_t current, int32_t target, int32_t& passes) {
    // Time limit: with a wait of 120, the 121st call returns 1 whatever the gauge shows.
    if (--countdown < 0) {
        countdown = wait;
        return 1;
    }
    if (passes > 0) {
        // Each matching call uses up one pass, so with 3 passes the fourth match is the one taken.
        if (current == target) --passes;
        return 0;
    }
    return current == target ? 1 : 0;
}

int32_t CBowlingRoutine::WaitForDirection(int32_t current) { return Wait(current, chosen.direction, directionPasses); }

int32_t CBowlingRoutine::WaitForPower(int32_t current) { return Wait(current, chosen.power, powerPasses); }

}  // namespace mng_bowling

// The throw routine of a computer bowler: it chooses the position, direction, power and spin of the next
// ball from its throw styles (or a default aim), spreads them by its level, and answers the throw control
// as a player pressing the buttons would.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_helpers.h"

namespace mng_bowling {

class CBowlingRoutine {
public:
    explicit CBowlingRoutine(int32_t level = 0) : level(level) {}
    virtual ~CBowlingRoutine() = default;

    void AimFor(uint32_t mask);
    // 1 when the gauge's current value is taken now.
    int32_t WaitForDirection(int32_t current);
    int32_t WaitForPower(int32_t current);
    int32_t PositionDelta(int32_t current) const { return chosen.position - current; }
    int32_t SpinDelta(int32_t current) const { return chosen.spin - current; }
    void ClearPasses() { powerPasses = directionPasses = 0; }

    const CThrowStyleSet* styles = nullptr;  // null: the default aim
    CThrowStyle chosen{0, 0, 0, 0, 0};
    int32_t level;
    int32_t padControlled = 0;
    int32_t wait = 0;
    int32_t countdown = 0;
    int32_t powerPasses = 0;
    int32_t directionPasses = 0;

private:
    int32_t Wait(int32_t current, int32_t target, int32_t& passes);
    void Randomise(const CThrowStyle& style);
};

}  // namespace mng_bowling

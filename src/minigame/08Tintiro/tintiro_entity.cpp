#include "src/minigame/08Tintiro/tintiro_entity.h"

namespace {

int32_t SignColour(float v) { return v > 0.0f ? 15 : v < 0.0f ? 5 : 0; }

}  // namespace

int32_t CTintiroEntity::MoveShownBet(float d) {
    const float target = bet + d;
    bool arrived;
    if (d > 0.0f) {
        shownBet += d / (60.0f * kTransferSeconds);
        arrived = shownBet >= target;
    } else if (d < 0.0f) {
        shownBet += d / (60.0f * kTransferSeconds);
        arrived = shownBet <= target;
    } else {
        // Nothing to move: a shown bet left below its bet would otherwise never arrive.
        arrived = true;
    }
    if (arrived) shownBet = target;
    colour = isBanker ? SignColour(shownBet) : SignColour(d);
    return arrived ? 1 : 0;
}

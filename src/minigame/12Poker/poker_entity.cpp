#include "src/minigame/12Poker/poker_entity.h"

#include <cstring>

namespace mng_poker {

void CPKEntityCard::SetFrame(const float matrix[16], const float position[4], int32_t visible) {
    std::memcpy(world, matrix, sizeof world);
    std::memcpy(this->position, position, sizeof this->position);
    this->visible = visible;
}

}  // namespace mng_poker

// What the reaction, fade, control and follow chips share: starting children and pushing chips in front,
// the moves between the wanderer manager's calm and watching lists, and small vector helpers.
#pragma once

#include <cmath>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

class Human;

constexpr float kReactEpsilon = 1.1920929e-7f;

// Starts the chip as a child of the stepped chip; the handle (may be null) follows it.
void ReactStartChild(AIChip* child, AIChipHandle* handle);
// Puts the chip in front of self without suspending self; false when it could not be queued.
bool ReactPushFront(AIChip* self, AIChip* chip);
// Moves the human into the calm list (7) unless it stands there; answers whether it stood in the watching
// list (8) before.
bool ReactEnterCalmList(Human* human);
// Back to the watching list when it came from there, else the calm list.
void ReactLeaveCalmList(Human* human, bool fromWatching);
// Moves the human into the watching list; answers whether it stood there already.
bool ReactEnterWatchingList(Human* human);
// The human's position.
EntityVec4 ReactPositionOf(Entity* entity);
// The character-record flags the street chips test: 0x20000 when the human's info record has its flag bit 1
// (the draw keeps it as its state flag 0x20000); 0 without a human.
uint32_t ReactCharacterFlags(Human* human);
// The 16-bit heading of a direction (x, z).
int32_t ReactHeadingOf(float x, float z);

inline float ReactHorizontalLength(float x, float z) { return std::sqrt(x * x + z * z); }

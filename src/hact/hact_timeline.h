// A heat action's timeline slot: the effect list of one node's timeline block, bound to the play data, which
// puts the node's (or its actor's bone's) matrix on the thread's matrix stack before each player updates.
#pragma once

#include <cstdint>

#include "src/hact/hact_effect_list.h"

class CHActPlayData;

constexpr uint32_t kHActTimelineCapacity = 100;
constexpr uint32_t kHActCameraEffectKind = 1061;

struct HActTimelineSlot {
    HActTimelineSlot() { list.Clear(); }
    const uint8_t* node = nullptr;
    const uint8_t* ownerNode = nullptr;
    TVEffectListCustom<CHActPlayData, kHActTimelineCapacity> list;
};

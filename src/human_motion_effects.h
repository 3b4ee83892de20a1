// The two effect lists of a human: the effect elements of the motion it plays and of the motion on its upper
// body layer, each played at its motion's frame on top of the bone it names.
#pragma once

#include "src/hact/hact_effect_list.h"

class Human;

constexpr uint32_t kHumanEffectListCapacity = 80;
using HumanEffectList = TVEffectList<Human, kHumanEffectListCapacity>;

struct HumanEffectLists {
    HumanEffectList motion;  // the current motion's elements
    HumanEffectList upper;   // the upper-layer motion's elements
};

// The effect elements of a motion id (its property record's effect file), null when it has none in memory.
const uint8_t* FindMotionEffectBlock(int32_t motionId, uint32_t* size);

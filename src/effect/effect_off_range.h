// The effect switch of range slot 15: entering such a range turns the disco-ball effects off (the disco
// switch the balls' draw reads), leaving turns them on again.
#pragma once

#include <cstdint>

#include "src/effect/effect_discoball.h"

namespace stage {
struct SStageRangeItem;
}

inline void OnEnterEffectOffRange(const stage::SStageRangeItem*, int32_t) { DiscoballSwitchOff(); }
inline void OnLeaveEffectOffRange(const stage::SStageRangeItem*, int32_t, int32_t) { DiscoballSwitchOn(); }

// The effect switch of range slot 15: entering such a range turns the confetti and disco-ball effects off,
// leaving turns them on. Minimal for now: only the global switch; the effects do not read it yet.
#pragma once

#include <cstdint>

namespace stage {
struct SStageRangeItem;
}

inline int32_t g_EffectOffRangeSwitch = 1;  // 1 the effects may show

inline void OnEnterEffectOffRange(const stage::SStageRangeItem*, int32_t) { g_EffectOffRangeSwitch = 0; }
inline void OnLeaveEffectOffRange(const stage::SStageRangeItem*, int32_t, int32_t) { g_EffectOffRangeSwitch = 1; }

// The program-wide light scale and offset of the human draws: a human draw whose mode flag 0x1000 is set
// multiplies its light colour by the scale and adds the offset. Both are zero at start-up; timelines set them.
#pragma once

#include <cstring>

inline float HumanLightScale[4] = {};
inline float HumanLightOffset[4] = {};

inline void SetHumanLightTint(const float* scale, const float* offset) {
    std::memcpy(HumanLightScale, scale, sizeof HumanLightScale);
    std::memcpy(HumanLightOffset, offset, sizeof HumanLightOffset);
}

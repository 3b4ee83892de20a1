// The program-wide light scale and offset that the human draw applies to humans whose light-tint flag
// (0x1000) is set; timelines set them.
#pragma once

#include <cstring>

struct HumanLightTint {
    float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float offset[4] = {};
};
inline HumanLightTint g_HumanLightTint;
inline void SetHumanLightTint(const float* scale, const float* offset) {
    std::memcpy(g_HumanLightTint.scale, scale, sizeof g_HumanLightTint.scale);
    std::memcpy(g_HumanLightTint.offset, offset, sizeof g_HumanLightTint.offset);
}

// The objects a human holds in its two hands, with their weapon parameter records. Minimal for now: the
// records are plain values a caller places.
#pragma once

#include <cstdint>

struct WeaponParamRecord {
    uint8_t kind = 0;
    uint32_t type = 0;
};

class HumanArmsSlots {
public:
    // The parameter record of the held object (which: 0 left, 1 right, 3 either with hand 1 first), or null.
    static const WeaponParamRecord* GetHeldParam(const HumanArmsSlots* hands, int32_t which) {
        if (hands == nullptr) return nullptr;
        if (which == 3) return hands->m_held[1] != nullptr ? hands->m_held[1] : hands->m_held[0];
        return which == 0 || which == 1 ? hands->m_held[which] : nullptr;
    }
    const WeaponParamRecord* m_held[2] = {nullptr, nullptr};
};

// The boat chase's distance gauge: how far the CPU boat has pulled away, with its ram and damage flashes.
// Minimal for now (distance gauge): it keeps the value and what it was asked to show.
#pragma once

#include <cstdint>

class CMgBcGaugeDistance {
public:
    void Show() { shown = 1; }
    void PlayEnd() { ended = 1; }
    void SetValue(float v) { value = v; }
    void FlashRam() { ++ramFlashes; }
    void FlashDamage() { ++damageFlashes; }
    float value = 0.0f;
    int32_t shown = 0;
    int32_t ended = 0;
    int32_t ramFlashes = 0;
    int32_t damageFlashes = 0;
};

// The stage's water surface: enabled at load when the stage's flag record has the water bit (0x200), with
// the record's height, flow (per second, applied per frame) and water parameter; disabled at unload. The
// stage state flags keep bit 5 (water on) and bit 7 (water also drawn in the luminance map).
#pragma once

#include <cstdint>

struct StageFlagRecord;

constexpr uint32_t kStageStateWater = 0x20;
constexpr uint32_t kStageStateWaterLuminance = 0x80;
constexpr uint32_t kStageBitWater = 0x200;
constexpr uint32_t kStageBitWaterLuminance = 0x400;

// Only when bit 5 is clear: creates the ripple manager and sets the water from the record; sets bit 5, and
// bit 7 when alsoLuminance is non-zero.
void StageEnableWater(uint32_t* stageStateFlags, const StageFlagRecord& record, int32_t alsoLuminance);
// Only when bit 5 is set: removes the ripple manager and the water and clears bits 5 and 7.
void StageDisableWater(uint32_t* stageStateFlags);
// At stage load: water when the record's stage bits ask for it.
void StageWaterOnLoad(uint32_t* stageStateFlags, const StageFlagRecord& record);

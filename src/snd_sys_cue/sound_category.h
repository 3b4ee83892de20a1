// Sound categories: the constant volume factor of each category (0-18) a cue plays in, and the
// resolution of the automatic category 18 from the cue's sheet and the current mission.
#pragma once

#include <cstdint>

constexpr int32_t kSoundCategoryCount = 19;
constexpr int32_t kSoundCategoryAuto = 18;

int32_t ResolveSoundCategory(int32_t category, uint32_t cueId);
// The category's volume factor; -1.0 for categories outside 0-18.
float GetSoundCategoryVolume(int32_t category);

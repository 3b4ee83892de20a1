/*
 * Turns the automatic category into a concrete one from the cue's sheet, the sheet's group and the
 * mission state, and maps categories to fixed volume factors. Resolution has to come first, since
 * the automatic category's own factor is 0 and would silence the cue.
 */
#include "src/snd_sys_cue/sound_category.h"

#include "src/mission/mission_flags.h"
#include "src/snd_sys_port/sheet_table.h"

namespace {
namespace sound_category {

constexpr float kVolumes[kSoundCategoryCount] = {0.8f, 0.5f, 0.85f, 1.0f, 1.0f,  0.9f,  1.0f, 0.36f, 0.53f, 0.75f,
                                                 0.35f, 0.45f, 0.55f, 0.45f, 0.7f, 0.5f, 1.0f, 0.8f,  0.0f};

bool IsBodySheet(uint32_t sheet) { return (sheet >= 1112 && sheet <= 1115) || (sheet >= 2321 && sheet <= 2323); }

}  // namespace sound_category
}  // namespace

int32_t ResolveSoundCategory(int32_t category, uint32_t cueId) {
    if (category != kSoundCategoryAuto) return category;
    const uint32_t sheet = cueId >> 16;
    if (sheet == 1) return 0;
    if (sound_category::IsBodySheet(sheet)) return 1;
    const int32_t group = snd_cue::GetSheetGroup(sheet);
    // The order of the flag tests matters: with bits 30 and 31 both set, sheet 3 gets 8 or 9 by
    // its group and never reaches category 2.
    if (IsMissionFlagBit30() != 0) return group == 8 || group == 9 ? 8 : 9;
    if (IsMissionFlagBit31() != 0) {
        if (sheet == 3) return 2;
        return group >= 24 && group <= 26 ? 6 : 4;
    }
    if (IsMissionFlagBit27() == 0) return 17;
    const CMission* mission = GetCurrentMission();
    const int32_t type = mission != nullptr ? mission->m_kind : 0;
    if (type == 208) return 14;
    if (type == 229 || type == 237) return 13;
    if (type == 238) return 12;
    return 15;
}

float GetSoundCategoryVolume(int32_t category) {
    return category >= 0 && category < kSoundCategoryCount ? sound_category::kVolumes[category] : -1.0f;
}

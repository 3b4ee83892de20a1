/*
 * Turns slot and mesh numbers into file paths by indexing fixed name tables. Layout and mesh paths
 * are formatted into the caller's buffer, then pass one shared check that turns a failed or
 * cut-off result into an empty string and false. Blueprint paths need no formatting, so those are
 * handed out as pointers into the table itself. No state is kept between calls, so they can be
 * made in any order.
 */
#include "src/minigame/14Klimbo/ufo_files.h"

#include <cstdio>

namespace mg_ufo {

namespace {

// Indexed by set number counted from 0, so "hina" belongs to the files numbered 01 and "fall" to
// those numbered 06.
constexpr const char* kSetWords[6] = {"hina", "big", "jump", "slope", "spiral", "fall"};
constexpr const char* kStoryLayouts[3] = {"tenkei_start", "tenkei_end", "tenkei_right"};

// The position in the list is the slot number, so entries must not be moved or dropped. The null
// at 28 holds its place and keeps "tri.bux" at 29 and the two ufo files at 30 and 31.
constexpr const char* kBlueprintFiles[kUfoBlueprintSlots] = {
    "data/minigame/ufo/prizes_piyo_y.bux",           "data/minigame/ufo/prizes_piyo_b.bux",
    "data/minigame/ufo/prizes_piyo_p.bux",           "data/minigame/ufo/prizes_piyo_k.bux",
    "data/minigame/ufo/prizes_piyo_big.bux",         "data/minigame/ufo/prizes_tobble.bux",
    "data/minigame/ufo/prizes_manjiro.bux",          "data/minigame/ufo/prizes_manjiro_g.bux",
    "data/minigame/ufo/prizes_syrup.bux",            "data/minigame/ufo/prizes_hito_nyan_normal.bux",
    "data/minigame/ufo/prizes_hito_nyan_bad.bux",    "data/minigame/ufo/prizes_hito_nyan_joy.bux",
    "data/minigame/ufo/prizes_big_dog_golden.bux",   "data/minigame/ufo/prizes_big_dog_shiba.bux",
    "data/minigame/ufo/prizes_big_dog_bull.bux",     "data/minigame/ufo/prizes_big_dog_chiwawa.bux",
    "data/minigame/ufo/prizes_dog_golden.bux",       "data/minigame/ufo/prizes_dog_shiba.bux",
    "data/minigame/ufo/prizes_dog_bull.bux",         "data/minigame/ufo/prizes_dog_chiwawa.bux",
    "data/minigame/ufo/prizes_bar_mentai.bux",       "data/minigame/ufo/prizes_bar_sarami.bux",
    "data/minigame/ufo/prizes_bar_sauce.bux",        "data/minigame/ufo/prizes_stopper.bux",
    "data/minigame/ufo/prizes_panel.bux",            "data/minigame/ufo/prizes_panel_s.bux",
    "data/minigame/ufo/prizes_pole.bux",             "data/minigame/ufo/prizes_hito_nyan_normal_tenkei.bux",
    nullptr,                                         "data/minigame/ufo/tri.bux",
    "data/minigame/ufo/ufo_body.bux",                "data/minigame/ufo/ufo_arm.bux",
};

// Indices 0-27 follow the blueprint slots name for name, but the ufo body and arm are 28 and 29
// here against slots 30 and 31 there. "window_prize_out" stands twice, at 33 and 34, and both
// entries are needed to keep the later indices in place. A list shorter than the count would still
// compile and leave null names at the end.
constexpr const char* kMeshNames[kUfoMeshCount] = {
    "prizes_piyo_y", "prizes_piyo_b", "prizes_piyo_p", "prizes_piyo_k", "prizes_piyo_big", "prizes_tobble",
    "prizes_manjiro", "prizes_manjiro_g", "prizes_syrup", "prizes_hito_nyan_normal", "prizes_hito_nyan_bad",
    "prizes_hito_nyan_joy", "prizes_big_dog_golden", "prizes_big_dog_shiba", "prizes_big_dog_bull",
    "prizes_big_dog_chiwawa", "prizes_dog_golden", "prizes_dog_shiba", "prizes_dog_bull", "prizes_dog_chiwawa",
    "prizes_bar_mentai", "prizes_bar_sarami", "prizes_bar_sauce", "prizes_stopper", "prizes_panel",
    "prizes_panel_s", "prizes_pole", "prizes_hito_nyan_normal_tenkei",
    "ufo_body", "ufo_arm",
    "window_front", "window_left", "window_right", "window_prize_out", "window_prize_out", "floor_mask_0",
    "floor_mask_1", "button_one", "button_two",
    "ufo_pipe01", "ufo_pipe02", "ufo_pipe03", "ufo_pipe04", "ufo_base", "ufo_rail_depth", "box", "window_center",
    "hina", "hina_panel_01", "hina_panel_02", "hina_panel_03", "big", "big_panel_01", "big_stopper_01", "jump",
    "jump_panel_01", "jump_panel_02", "jump_panel_03", "jump_stopper_01", "jump_stopper_02", "slope",
    "slope_panel_01", "slope_panel_02", "slope_stopper_01", "slope_stopper_02", "spiral", "spiral_panel_01",
    "spiral_panel_02", "spiral_panel_03", "spiral_stopper_01", "spiral_stopper_02", "spiral_stopper_03",
    "spiral_stopper_04", "fall", "fall_panel_01", "07", "07_panel_01", "07_panel_02", "poster_hito", "poster_piyo",
};

// n is what snprintf returned: negative on an error, otherwise the full length without the
// terminator. A length equal to size therefore already means a cut-off path, and it is emptied so
// that no caller opens a wrong name.
bool Fill(char* out, uint32_t size, int n) {
    if (n < 0 || uint32_t(n) >= size) {
        if (size > 0) out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool UfoLayoutPath(int32_t slot, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return false;
    if (slot < 0 || slot >= kUfoLayoutSlots) {
        out[0] = '\0';
        return false;
    }
    int n;
    // Seven sets of three variants fill slots 0-20, so 21-23 index the story names from 0. This
    // test has to come before the division, which would make slot 21 an eighth set.
    if (slot >= 21) {
        n = std::snprintf(out, size, "data/minigame/ufo/layout_%s_s.bux_layout", kStoryLayouts[slot - 21]);
    } else {
        // Slot 4 gives set 1 and variant 1, hence "layout_02_big_02_s.bux_layout"; slot 20 gives
        // set 6 and variant 2, hence "layout_07_03_s.bux_layout".
        const int set = slot / 3, variant = slot % 3;
        // The last set has no word of its own.
        if (set < 6)
            n = std::snprintf(out, size, "data/minigame/ufo/layout_%02d_%s_%02d_s.bux_layout", set + 1, kSetWords[set],
                              variant + 1);
        else
            n = std::snprintf(out, size, "data/minigame/ufo/layout_%02d_%02d_s.bux_layout", set + 1, variant + 1);
    }
    return Fill(out, size, n);
}

const char* UfoBlueprintPath(int32_t slot) {
    return slot >= 0 && slot < kUfoBlueprintSlots ? kBlueprintFiles[slot] : nullptr;
}

// The longest name, index 27, needs 53 bytes with its terminator, two more than the longest layout
// path.
bool UfoMeshPath(int32_t i, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return false;
    if (i < 0 || i >= kUfoMeshCount) {
        out[0] = '\0';
        return false;
    }
    return Fill(out, size, std::snprintf(out, size, "data/minigame/ufo/%s.gmd", kMeshNames[i]));
}

}  // namespace mg_ufo

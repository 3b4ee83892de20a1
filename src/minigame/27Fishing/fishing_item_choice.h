// What the bait choice needs of the talk system's item-choice window: whether it is open, the item under its
// cursor, its text callback and the confirmation word of the last choice. Minimal for now: the talk system
// has no item-choice window yet; its state is kept here, where the window (or a test) writes it.
#pragma once

#include <cstdint>

struct FishingItemChoiceWindow {
    using TextCallback = void (*)(FishingItemChoiceWindow&);
    bool open = false;
    // The item id of the row under the cursor; -1 when no row is under it.
    int32_t cursorItem = -1;
    // Non-zero when the last choice was confirmed.
    int32_t confirmed = 0;
    TextCallback textCallback = nullptr;
    const char* texts[8] = {};
};

inline FishingItemChoiceWindow g_FishingItemChoice;

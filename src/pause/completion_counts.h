// The pause menu's completion pages count, per completion category ("food", "locker", "tougijyo", "heat",
// "arms", "caba", "minigame", "mission", "etc", in this order), the items done and the items in total.
// The completion pages supply each category's pair; the built pause pages have no completion page, so a
// category whose pair is unset counts 0 done of 0 (and the completion rate stays 0).
#pragma once

#include <cstdint>

struct CompletionCategoryCounter {
    uint32_t (*done)() = nullptr;
    uint32_t (*total)() = nullptr;
};
inline CompletionCategoryCounter g_CompletionCategoryCounts[9] = {};

inline uint32_t GetCompletionDoneCount(int32_t category) {
    if (category < 0 || category >= 9 || g_CompletionCategoryCounts[category].done == nullptr) return 0;
    return g_CompletionCategoryCounts[category].done();
}
inline uint32_t GetCompletionTotalCount(int32_t category) {
    if (category < 0 || category >= 9 || g_CompletionCategoryCounts[category].total == nullptr) return 0;
    return g_CompletionCategoryCounts[category].total();
}

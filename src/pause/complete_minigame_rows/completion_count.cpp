#include "src/map/action_map_manager.h"
#include "src/pause/completion_unlock.h"
#include "src/pause/pause_complete_minigame.h"

namespace {
constexpr int32_t kAllMinigamesUnlock = 802;
}

void CountCompletedCategories() {
    ++g_completedCategoryCounts;
    int32_t complete = 0;
    // Every row is tested (and recorded) even after one fails.
    for (int32_t row = 0; row < kMinigameRows; ++row) complete += IsMinigameRowComplete(row) != 0 ? 1 : 0;
    if (complete == kMinigameRows) RecordCompletionUnlock(kAllMinigamesUnlock);
}

/*
 * Records an unlock in turn as a named flag, as system data bits when system data exists, and in
 * the global unlock list with its last item and count; a repeated id is appended and counted
 * again.
 */
#include "src/pause/completion_unlock.h"

#include "src/msg/scenario_state.h"
#include "src/save_data/system_data.h"

void RecordCompletionUnlock(int32_t id) {
    CScenarioState::SetNamedFlag(id, 1);
    if (g_pSystemData != nullptr) {
        for (const auto& entry : kCarriedCompletionEntries)
            if (entry[1] == id) g_pSystemData->SetCompletionBit(entry[0]);
        if (id == kCompletionEntryTitleMark) g_pSystemData->SetMilestoneFlags(kCompletionTitleMarkBit, true);
        if (id == kCompletionEntryUltimateAllClear)
            g_pSystemData->SetMilestoneFlags(kCompletionUltimateAllClearBit, true);
    }
    g_RecordedCompletionUnlocks.push_back(id);
    g_CompletionUnlocks.lastItem = id;
    ++g_CompletionUnlocks.count;
}

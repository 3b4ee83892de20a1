#include "src/pause/completion_unlock.h"

#include "src/msg/scenario_state.h"
#include "src/save_data/system_data.h"

namespace {
namespace completion_unlock {

// (completion bit of the system data, completion entry) of the entries whose unlock outlives the play-through:
// the title raises each entry's flag again in every new game while its bit is set.
constexpr int32_t kCarriedEntries[23][2] = {
    {0, 1556},  {1, 1557},  {2, 1558},  {3, 1559},  {4, 1560},  {5, 796},   {6, 797},  {7, 800},
    {8, 1561},  {9, 801},   {10, 802},  {11, 795},  {12, 1562}, {13, 1563}, {14, 1567}, {15, 1568},
    {16, 1569}, {17, 799},  {18, 1564}, {19, 1565}, {20, 1566}, {21, 1570}, {22, 798}};

}  // namespace completion_unlock
}  // namespace

void RecordCompletionUnlock(int32_t id) {
    CScenarioState::SetNamedFlag(id, 1);
    if (g_pSystemData != nullptr) {
        for (const auto& entry : completion_unlock::kCarriedEntries)
            if (entry[1] == id) g_pSystemData->SetCompletionBit(entry[0]);
        if (id == kCompletionEntryTitleMark) g_pSystemData->SetMilestoneFlags(kCompletionTitleMarkBit, true);
        if (id == kCompletionEntryUltimateAllClear)
            g_pSystemData->SetMilestoneFlags(kCompletionUltimateAllClearBit, true);
    }
    g_RecordedCompletionUnlocks.push_back(id);
    g_CompletionUnlocks.lastItem = id;
    ++g_CompletionUnlocks.count;
}

#include "src/minigame/30Bakara/bakara_record_sheet.h"

namespace mng_bakara {

void CScoreSheet::Push(int32_t result, int32_t lost) {
    const uint32_t n = entryCount;
    if (n >= uint32_t(kSheetCapacity)) return;
    entries[n] = {result, lost, int32_t(n)};
    if (lost == 0) {
        ++winCount;
        // A run's counter keeps its length through the other kind's entries until a new run starts.
        if (n >= 1) winRepeat = entries[n - 1].lost == 0 ? winRepeat + 1 : 0;
    } else if (n >= 1) {
        lossRepeat = entries[n - 1].lost == 1 ? lossRepeat + 1 : 0;
    }
    entryCount = n + 1;
}

}  // namespace mng_bakara

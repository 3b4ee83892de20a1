#include "src/minigame/28Pachi/mini28_pachi.h"

#include <cstring>

#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

uint32_t PachinkoEntryWord() {
    uint32_t word = 0;
    if (g_pSaveData != nullptr) std::memcpy(&word, g_pSaveData->Record() + kPachinkoEntryWordAt, sizeof word);
    return word;
}

CActionMini28Pachi::CActionMini28Pachi(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    if (g_pSaveData == nullptr) return;
    // Only the bit of this visit is added: the other records an earlier visit in the other story state.
    const uint32_t bit = CScenarioState::TestNamedFlag(kPachinkoStoryFlag, 1) != 0 ? kPachinkoEnteredWithFlag
                                                                                     : kPachinkoEnteredWithoutFlag;
    const uint32_t word = PachinkoEntryWord() | bit;
    std::memcpy(g_pSaveData->Record() + kPachinkoEntryWordAt, &word, sizeof word);
}

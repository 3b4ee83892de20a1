// The pachinko parlour (action id 275). It has no game of its own: being created records in the game data
// that the parlour was entered, and it then stays idle until the mission that made it removes it.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

constexpr int32_t kMini28PachiActionId = 275;
// The game data word of the parlour's visits: bit 0 entered while story flag 992 was set, bit 1 while it
// was clear. The records list shows the parlour's row once either is set.
constexpr uint32_t kPachinkoEntryWordAt = 78240;
constexpr int32_t kPachinkoStoryFlag = 992;
constexpr uint32_t kPachinkoEnteredWithFlag = 1u, kPachinkoEnteredWithoutFlag = 2u;

class CActionMini28Pachi final : public CActionMinigame {
public:
    CActionMini28Pachi(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
};

// The parlour's visit bits of the game data (0 without save data).
uint32_t PachinkoEntryWord();

// The protagonists' model names as the menus keep them: each protagonist's default model (its own clothes,
// costume 0 of the costume table) and the special costume of a player slot.
#pragma once

#include <cstdint>

#include "src/costume_table.h"

// Protagonists 0-3; null for anyone else.
inline const char* GetDefaultModelName(int32_t protagonist) {
    return protagonist >= 0 && protagonist < 4 ? GetCostumeTableEntry(protagonist, 0) : nullptr;
}
// The special costume of a player slot (0-6; 4 is the partner): the costume a protagonist's slot (0-3) has
// chosen in the save data, which the stage's model gives way to; null for the default clothes and for the
// other slots, which take no chosen costume.
inline const char* GetSpecialCostume(int32_t slot) {
    return slot >= 0 && slot < 4 ? GetSavedCostumeModel(slot) : nullptr;
}

// The protagonists' model names as the menus keep them: each protagonist's default model (its own clothes,
// costume 0 of the costume table) and the special costume of a player slot.
#pragma once

#include <cstdint>

#include "src/costume_table.h"

// Protagonists 0-3; null for anyone else.
inline const char* GetDefaultModelName(int32_t protagonist) {
    return protagonist >= 0 && protagonist < 4 ? GetCostumeTableEntry(protagonist, 0) : nullptr;
}
// The special costume of a player slot (0-6; 4 is the partner): the costume the slot has chosen in the save
// data, which the stage's model gives way to; null for the default clothes and for slots 5 and 6, which the
// costume table has no person for.
inline const char* GetSpecialCostume(int32_t slot) {
    return slot >= 0 && slot < kCostumePersons ? GetSavedCostumeModel(slot) : nullptr;
}

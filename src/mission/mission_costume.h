// The costume services of the missions and the save data: the model names a mission descriptor gives for
// the protagonist and the girl, the costume each protagonist wears, and whether the human model data file
// is loaded.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/costume_table.h"
#include "src/fighter/name_key.h"
#include "src/mission/mission_flags.h"

// The name text of the player-model key (field 0) or the partner-model key (field 1) of the active
// mission's descriptor; the empty name for any other field or without a mission.
const char* GetMissionDescriptorName(int32_t field);

// The model of a protagonist as the minigames ask it: the descriptor's player model for the mission's own
// protagonist, null for person 4, otherwise the protagonist's chosen special costume or, in the own clothes,
// the default model (costume 0).
inline const char* GetProtagonistModelName(int32_t protagonist) {
    if (protagonist == GetCurrentProtagonist()) return GetMissionDescriptorName(0);
    if (protagonist < 0 || protagonist >= 4) return nullptr;
    const char* special = GetSavedCostumeModel(protagonist);
    return special != nullptr ? special : GetCostumeTableEntry(protagonist, 0);
}

// The model of the person's current costume: the descriptor's field 0 for the mission's own protagonist,
// null for person 4, otherwise the saved costume.
inline const char* GetProtagonistCostumeModel(int32_t person) {
    if (person == 4 || person < 0) return nullptr;
    if (person == GetCurrentProtagonist()) {
        const char* own = GetMissionDescriptorName(0);
        return own[0] != 0 ? own : nullptr;
    }
    return GetSavedCostumeModel(person);
}

// Whether the protagonist (0-3) now wears the given costume (0-3, a column of the costume table): the model
// of the protagonist's current costume is that costume's model, compared as name keys (the descriptor's model
// comes back in lower case). False without a current costume, as for a protagonist in the default clothes.
inline bool IsProtagonistInCostume(int32_t costume, int32_t protagonist) {
    if (protagonist < 0 || protagonist >= 4) return false;
    const char* wanted = GetCostumeTableEntry(protagonist, costume);
    const char* worn = GetProtagonistCostumeModel(protagonist);
    if (wanted == nullptr || worn == nullptr) return false;
    uint8_t a[32], b[32];
    return std::memcmp(MakeNameKey(a, wanted), MakeNameKey(b, worn), 32) == 0;
}

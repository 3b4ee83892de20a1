// The costume services of the missions and the save data: the model names a mission descriptor gives for
// the protagonist and the girl, the costume each protagonist wears, and whether the human model data file
// is loaded.
#pragma once

#include <cstdint>

#include "src/costume_table.h"
#include "src/mission/mission_flags.h"

// The name text of the player-model key (field 0) or the partner-model key (field 1) of the active
// mission's descriptor; the empty name for any other field or without a mission.
const char* GetMissionDescriptorName(int32_t field);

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

// Whether the protagonist wears the given costume. Minimal for now: the costume choice is not kept here; the
// answer is the pair tests and callers set (protagonist, costume).
inline int32_t ProtagonistInCostumeStandIn[2] = {-1, -1};
inline bool IsProtagonistInCostume(int32_t protagonist, int32_t costume) {
    return protagonist >= 0 && ProtagonistInCostumeStandIn[0] == protagonist &&
           ProtagonistInCostumeStandIn[1] == costume;
}

// The stage-id name table: one name per stage id, "STID_" followed by the stage id, in stage-id order
// (the city district first). Binary tables name stages by these texts.
// Minimal for now: only the district's name is known here; the other entries stay empty (an empty name
// matches no cell).
#pragma once

#include <cstdint>

constexpr int32_t kStageIdNameCount = 152;

inline const char* const StageIdNameTable[kStageIdNameCount] = {"STID_ST_HAZURO"};

// The shooting galleries bring their game-data sections (36 for the first gallery, 39 for the second) up
// to date before others read them. Minimal for now (shooting galleries): the galleries have no code yet,
// so the sections stay as they are; the calls are counted.
#pragma once

#include <cstdint>

inline int32_t g_ShootingRecordUpdates = 0;
inline int32_t g_ShootingRecord2Updates = 0;
// Runs while the word at offset 4 of section 36 is 0 or 1.
inline void UpdateShootingRecord() { ++g_ShootingRecordUpdates; }
// Runs while the word at offset 4 of section 39 is not 1.
inline void UpdateShootingRecord2() { ++g_ShootingRecord2Updates; }

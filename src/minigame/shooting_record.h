// The shooting galleries bring their game-data sections (36 for the first gallery, 39 for the second) up
// to date before others read them. The first gallery's record is validated for real (a fresh or old
// record gets the preset ranking); the second gallery's is minimal for now and only counted. Both calls
// are counted, so that a reader can be seen asking.
#pragma once

#include <cstdint>

inline int32_t g_ShootingRecordUpdates = 0;
inline int32_t g_ShootingRecord2Updates = 0;
// Puts the preset ranking into section 36 while its validity word (offset 4) is 0 or 1.
void ValidateShootingRecord();
inline void UpdateShootingRecord() {
    ++g_ShootingRecordUpdates;
    ValidateShootingRecord();
}
// Runs while the word at offset 4 of section 39 is not 1.
inline void UpdateShootingRecord2() { ++g_ShootingRecord2Updates; }

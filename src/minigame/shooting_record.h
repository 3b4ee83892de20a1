// The shooting galleries bring their game-data sections (36 for the first gallery, 39 for the second) up
// to date before others read them: a fresh or old record gets the preset ranking. Both calls are counted,
// so that a reader can be seen asking.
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
// Puts the preset ranking into section 39 while its validity word (offset 4) is not 1.
void ValidateShooting2Record();
inline void UpdateShootingRecord2() {
    ++g_ShootingRecord2Updates;
    ValidateShooting2Record();
}

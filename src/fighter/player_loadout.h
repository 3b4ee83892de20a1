// The player loadout record (what the protagonist carries between missions), made by the boot load and
// released at its unload. Minimal for now: the record is only marked held; the fighters keep their own
// equipment.
#pragma once

#include <cstdint>

inline int32_t g_PlayerLoadoutLive = 0;

inline void PlayerLoadoutCreate() { g_PlayerLoadoutLive = 1; }
inline void PlayerLoadoutRelease() { g_PlayerLoadoutLive = 0; }

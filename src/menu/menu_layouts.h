// The menus' resident layouts: the menu background "pjs_bg_menu" and the pause layout "pjs_pause", made by
// the boot load of the common game data and kept for the whole game. Minimal for now: creating marks the
// layout held and releasing clears it; the pause pages ask for "pjs_pause" once the pause menu exists.
#pragma once

#include <cstdint>

struct MenuLayoutsStandIn {
    int32_t menuBackground = 0;
    int32_t pause = 0;
};
inline MenuLayoutsStandIn g_MenuLayouts;

inline void MenuBgLayoutCreate() { g_MenuLayouts.menuBackground = 1; }
inline void MenuBgLayoutRelease() { g_MenuLayouts.menuBackground = 0; }
inline void PauseLayoutCreate() { g_MenuLayouts.pause = 1; }
inline void PauseLayoutRelease() { g_MenuLayouts.pause = 0; }

// The boot logo's live state, read by the action manager's frame, which redraws the logo over the first
// frames. The shell's start-up creates the logo and installs the redraw; the frame only sees this header.
#pragma once

#include <cstdint>

// 1 from the logo's creation until its texture is released.
inline uint8_t g_BootLogoLive = 0;
// Draws the logo without presenting; installed by the logo's creation.
inline void (*g_BootLogoRedrawFunction)() = nullptr;

inline bool IsBootLogoLive() { return g_BootLogoLive != 0; }
inline void BootLogoRedraw() {
    if (g_BootLogoLive != 0 && g_BootLogoRedrawFunction != nullptr) g_BootLogoRedrawFunction();
}

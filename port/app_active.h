// Whether the game window is the active application window: kept by the window procedure on the pump
// thread and by the focus handler, read by the frame and by the movie action (which mutes while it is not).
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> g_AppActive;
bool IsAppActive();

// The system-state flags and the quit request of the game loop. Minimal for now: no state is raised.
#pragma once

#include <cstdint>

inline uint32_t TestSystemStateFlags(uint32_t /*mask*/) { return 0; }
inline bool IsQuitReady() { return false; }
inline void RefreshGamepadTextInputFlag() {}

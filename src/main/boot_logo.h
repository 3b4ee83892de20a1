// The boot logo. Minimal for now: it is never live.
#pragma once

inline bool IsBootLogoLive() { return false; }
inline void BootLogoRedraw() {}

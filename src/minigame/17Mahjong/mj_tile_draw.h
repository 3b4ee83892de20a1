// The tile and stick display. Minimal for now: set-up and clean-up keep no tile objects.
#pragma once

inline void MjTileRendererSetup() {}
inline void MjTileRendererCleanup() {}
inline void MjTileObjectsSetup(void* /*rootPayload*/) {}

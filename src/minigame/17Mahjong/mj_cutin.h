// The win cut-in pictures and the frozen screen. Minimal for now: no picture is loaded, the set counts as
// loaded and the frozen-screen mode is never entered.
#pragma once

#include <cstdint>

namespace mng_mahjong {
struct MjPictureSet {
    bool loaded = true;
};
}  // namespace mng_mahjong

// The cut-in asked for last (the banner kind and its seat); minimal for now: nothing freezes.
struct MjCutInRequest {
    int32_t kind = -1, seat = -1, count = 0;
};
inline MjCutInRequest g_MjCutInRequest;
inline void MjStartWinCutIn(int32_t kind, int32_t seat) {
    g_MjCutInRequest.kind = kind;
    g_MjCutInRequest.seat = seat;
    g_MjCutInRequest.count += 1;
}

inline bool MjFrozenScreenActive() { return false; }
inline void MjFrozenScreenReset() {}
inline void MjFrozenScreenStep() {}
inline void MjFrozenScreenDraw() {}
inline void MjFrozenScreenCapture() {}
inline void MjCreateRenderTargets() {}
inline void MjReleaseRenderTargets() {}

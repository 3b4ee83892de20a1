// The win cut-in pictures and the frozen screen. Minimal for now: no picture is loaded, the set counts as
// loaded and the frozen-screen mode is never entered.
#pragma once

namespace mng_mahjong {
struct MjPictureSet {
    bool loaded = true;
};
}  // namespace mng_mahjong

inline bool MjFrozenScreenActive() { return false; }
inline void MjFrozenScreenReset() {}
inline void MjFrozenScreenStep() {}
inline void MjFrozenScreenDraw() {}
inline void MjFrozenScreenCapture() {}
inline void MjCreateRenderTargets() {}
inline void MjReleaseRenderTargets() {}

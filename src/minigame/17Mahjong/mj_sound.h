// The table's sound. Minimal for now: no cue sheet is loaded and no cue is played, the sound counts as ready.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMjSE {
public:
    bool ready = true;
    uint32_t lastCue = 0xFFFFFFFFu;
};
}  // namespace mng_mahjong

inline bool MjSoundIsReady(const mng_mahjong::CMjSE* se) { return se != nullptr && se->ready; }
void MjPlaySE(uint32_t cue);

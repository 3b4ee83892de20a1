// The shogi game's sound cues: fire-and-forget on the sound-effect category, with a short log of the cues
// the game asked for (the last 64), which the game's own diagnostics and its tests read.
#pragma once

#include <cstdint>

namespace mng_shogi {

constexpr int32_t kShogiCueLogSize = 64;
constexpr int32_t kShogiCueCategory = 18;
// A piece set down on the board, after every move of either side.
constexpr uint32_t kCueSetDown = 0x940008;

void ShogiPlayCue(uint32_t cue);
struct ShogiCueLog {
    uint32_t cues[kShogiCueLogSize] = {};
    int32_t count = 0;  // cues asked for since the last clear (the log keeps the last 64)
    // How often `cue` was asked for among the logged ones.
    int32_t Count(uint32_t cue) const;
    uint32_t Last() const { return count > 0 ? cues[(count - 1) % kShogiCueLogSize] : 0; }
    void Clear() { count = 0; }
};
ShogiCueLog& ShogiCues();

}  // namespace mng_shogi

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

// Cues of the table: sheet 1 holds the shared interface sounds, sheet 146 the tile sounds played at a seat.
constexpr uint32_t kMjCueCount = 0x00010002;  // the points counting up
constexpr uint32_t kMjCueMenu = 0x00010003;   // a menu or question opening
constexpr uint32_t kMjCueCursor = 0x00010001;
constexpr uint32_t kMjCueDraw = (146u << 16) | 89;
constexpr uint32_t kMjCueDiscard = (146u << 16) | 90;
constexpr uint32_t kMjCueStick = (146u << 16) | 91;
constexpr uint32_t kMjCueTurn = (146u << 16) | 92;  // a seat's turn begins after its draw

// The table's sound. Minimal for now: no cue sheet is loaded and no cue is played, the sound counts as ready.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMjSE {
public:
    bool ready = true;
    uint32_t lastCue = 0xFFFFFFFFu;
    // The last table-talk event asked for and its seat (the voice sheets are not loaded yet).
    int32_t lastVoice = -1, lastVoiceSeat = -1;
};
}  // namespace mng_mahjong

// Table-talk events, as the banners ask for them.
enum MjVoiceEvent : int32_t {
    kMjSayPon = 0, kMjSayChi, kMjSayKan, kMjSayRiichi, kMjSayDoubleRiichi, kMjSaySelfDraw, kMjSayRon,
};

inline bool MjSoundIsReady(const mng_mahjong::CMjSE* se) { return se != nullptr && se->ready; }
// Minimal for now: the event is only remembered.
inline void MjSayEvent(mng_mahjong::CMjSE* se, int32_t event, int32_t seat) {
    if (se == nullptr) return;
    se->lastVoice = event;
    se->lastVoiceSeat = seat;
}
inline void MjSayPon(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayPon, seat); }
inline void MjSayChi(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayChi, seat); }
inline void MjSayKan(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayKan, seat); }
inline void MjSayRiichi(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayRiichi, seat); }
inline void MjSayDoubleRiichi(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayDoubleRiichi, seat); }
inline void MjSaySelfDraw(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSaySelfDraw, seat); }
inline void MjSayRon(mng_mahjong::CMjSE* se) { MjSayEvent(se, kMjSayRon, -1); }
void MjPlaySE(uint32_t cue);

// Cues of the table: sheet 1 holds the shared interface sounds, sheet 146 the tile sounds played at a seat.
constexpr uint32_t kMjCueCount = 0x00010002;  // the points counting up
constexpr uint32_t kMjCueMenu = 0x00010003;   // a menu or question opening
constexpr uint32_t kMjCueCursor = 0x00010001;
constexpr uint32_t kMjCueDraw = (146u << 16) | 89;
constexpr uint32_t kMjCueDiscard = (146u << 16) | 90;
constexpr uint32_t kMjCueStick = (146u << 16) | 91;
constexpr uint32_t kMjCueTurn = (146u << 16) | 92;  // a seat's turn begins after its draw

/*
 * Plays a cue and records it in a 64-entry ring; the count keeps growing and its remainder picks
 * the slot to overwrite.
 */
#include "src/minigame/16Shogi/shogi_cues.h"

#include "src/snd_sys_cue/snd_cue.h"

namespace mng_shogi {

namespace {
ShogiCueLog g_shogiCueLog;
}

void ShogiPlayCue(uint32_t cue) {
    g_shogiCueLog.cues[g_shogiCueLog.count % kShogiCueLogSize] = cue;
    g_shogiCueLog.count += 1;
    snd_cue::Play(cue, nullptr, 0, kShogiCueCategory);
}

int32_t ShogiCueLog::Count(uint32_t cue) const {
    // After 70 cues all 64 slots are filled, so the scan stops at 64.
    const int32_t n = count < kShogiCueLogSize ? count : kShogiCueLogSize;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (cues[i] == cue) ++k;
    return k;
}

ShogiCueLog& ShogiCues() { return g_shogiCueLog; }

}  // namespace mng_shogi

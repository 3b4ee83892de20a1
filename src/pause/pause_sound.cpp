/*
 * Plays a menu cue after recording it in a 32-entry ring, where the running count modulo 32 picks
 * the slot, so the 33rd cue overwrites the first.
 */
#include "src/pause/pause_sound.h"

#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace pause_sound {
constexpr int32_t kMenuCategory = 18;
}  // namespace pause_sound
}  // namespace

void PlayPauseCue(uint32_t cue) {
    PauseCueLog& log = GetPauseCueLog();
    log.cues[log.count % 32] = cue;
    ++log.count;
    snd_cue::Play(cue, nullptr, 0, pause_sound::kMenuCategory);
}

PauseCueLog& GetPauseCueLog() {
    static PauseCueLog log;
    return log;
}

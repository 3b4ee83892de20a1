#include "src/fighter/fighter_sounds.h"

#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace fighter_sounds {

int32_t PlayThroughSoundLayer(uint32_t cue, int32_t category, const float* position) {
    uint32_t handle = 0;
    const int32_t played = position != nullptr ? snd_cue::PlayAtPosition(cue, position, &handle, 0, category)
                                               : snd_cue::PlayGated(cue, &handle, 0, category);
    return played != 0 ? int32_t(handle & 0x7FFFFFFFu) : -1;
}

void StopThroughSoundLayer(int32_t handle) {
    if (handle >= 0) snd_cue::Stop(uint32_t(handle), 0);
}

FighterSoundSink g_sink = &PlayThroughSoundLayer;
FighterSoundStopSink g_stop = &StopThroughSoundLayer;

}  // namespace fighter_sounds
}  // namespace

FighterSoundSink SetFighterSoundSink(FighterSoundSink sink, FighterSoundStopSink stop) {
    const FighterSoundSink before = fighter_sounds::g_sink;
    fighter_sounds::g_sink = sink != nullptr ? sink : &fighter_sounds::PlayThroughSoundLayer;
    fighter_sounds::g_stop = stop != nullptr ? stop : &fighter_sounds::StopThroughSoundLayer;
    return before;
}

int32_t PlayFighterSound(uint32_t cue, int32_t category, const float* position) {
    return fighter_sounds::g_sink(cue, category, position);
}

void StopFighterSound(int32_t handle) { fighter_sounds::g_stop(handle); }

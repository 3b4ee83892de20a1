#include "src/fighter/fighter_sounds.h"

#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace fighter_sounds {

void PlayThroughSoundLayer(uint32_t cue, int32_t category, const float* position) {
    uint32_t handle = 0;
    if (position != nullptr)
        snd_cue::PlayAtPosition(cue, position, &handle, 0, category);
    else
        snd_cue::PlayGated(cue, &handle, 0, category);
}

FighterCueSink g_sink = &PlayThroughSoundLayer;

}  // namespace fighter_sounds
}  // namespace

FighterCueSink SetFighterCueSink(FighterCueSink sink) {
    const FighterCueSink before = fighter_sounds::g_sink;
    fighter_sounds::g_sink = sink != nullptr ? sink : &fighter_sounds::PlayThroughSoundLayer;
    return before;
}

void PlayFighterCue(uint32_t cue, int32_t category, const float* position) { fighter_sounds::g_sink(cue, category, position); }

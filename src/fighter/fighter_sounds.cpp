/*
 * Routes fighter sound requests through three replaceable function pointers, which start out aimed
 * at the snd_cue layer. A play yields a signed handle that the caller keeps and passes back to
 * move or stop the cue. The pointers are file-wide state, so a replacement affects every fighter
 * at once.
 */
#include "src/fighter/fighter_sounds.h"

#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace fighter_sounds {

int32_t PlayThroughSoundLayer(uint32_t cue, int32_t category, const float* position) {
    uint32_t handle = 0;
    const int32_t played = position != nullptr ? snd_cue::PlayAtPosition(cue, position, &handle, 0, category)
                                               : snd_cue::PlayGated(cue, &handle, 0, category);
    // Clearing the top bit keeps a real handle non-negative, so -1 can only mean nothing played:
    // 0x80000005 comes back as 5.
    return played != 0 ? int32_t(handle & 0x7FFFFFFFu) : -1;
}

void StopThroughSoundLayer(int32_t handle) {
    // Ignores the -1 of a play that failed, so callers can stop without checking.
    if (handle >= 0) snd_cue::Stop(uint32_t(handle), 0);
}

void MoveThroughSoundLayer(int32_t handle, const float* position) {
    if (handle >= 0 && position != nullptr) snd_cue::SetPosition(uint32_t(handle), position);
}

void IgnoreMove(int32_t, const float*) {}

// None of the three is ever null, because the setter replaces null with a default; the calls below
// rely on that.
FighterSoundSink g_sink = &PlayThroughSoundLayer;
FighterSoundStopSink g_stop = &StopThroughSoundLayer;
FighterSoundMoveSink g_move = &MoveThroughSoundLayer;

}  // namespace fighter_sounds
}  // namespace

FighterSoundSink SetFighterSoundSink(FighterSoundSink sink, FighterSoundStopSink stop, FighterSoundMoveSink move) {
    const FighterSoundSink before = fighter_sounds::g_sink;
    fighter_sounds::g_sink = sink != nullptr ? sink : &fighter_sounds::PlayThroughSoundLayer;
    // Chosen independently of the play sink: omitting it selects the sound layer's stop even
    // beside a custom play.
    fighter_sounds::g_stop = stop != nullptr ? stop : &fighter_sounds::StopThroughSoundLayer;
    // A test's sinks that do not follow moves swallow them (its handles are not the sound layer's).
    fighter_sounds::g_move = move != nullptr   ? move
                             : sink != nullptr ? &fighter_sounds::IgnoreMove
                                               : &fighter_sounds::MoveThroughSoundLayer;
    return before;
}

int32_t PlayFighterSound(uint32_t cue, int32_t category, const float* position) {
    return fighter_sounds::g_sink(cue, category, position);
}

void StopFighterSound(int32_t handle) { fighter_sounds::g_stop(handle); }

void MoveFighterSound(int32_t handle, const float* position) { fighter_sounds::g_move(handle, position); }

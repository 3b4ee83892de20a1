/*
 * Forwards the crane game's sound requests to the cue and stream layers through one replaceable
 * object. The play calls return a handle that the caller keeps and passes back to stop, query or
 * adjust that sound. Calls that take a handle test for kNoSound first, so a caller can pass on a
 * failed or never started sound without a check of its own.
 */
#include "src/minigame/14Klimbo/crane_sound.h"

#include "src/action/action_sound_bgm_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mg_ufo {

namespace {
crane_sound g_realSound;
crane_sound* g_sound = &g_realSound;
}  // namespace

crane_sound& CraneSound() { return *g_sound; }
// The object is borrowed, not owned: put the real one back with null before the replacement is
// destroyed.
void SetCraneSound(crane_sound* sound) { g_sound = sound != nullptr ? sound : &g_realSound; }

uint32_t crane_sound::PlayCue(uint32_t cueId, const float* position) {
    // Preset, so a play call that leaves the handle unwritten still returns kNoSound.
    uint32_t handle = kNoSound;
    if (position != nullptr) snd_cue::PlayAtPosition(cueId, position, &handle, 0, 0);
    else snd_cue::Play(cueId, &handle, 0, 0);
    return handle;
}
void crane_sound::StopCue(uint32_t handle) {
    if (handle != kNoSound) snd_cue::Stop(handle, 0);
}
// Without a sound the status is 0, outside the 1 and 2 that mean playing.
int32_t crane_sound::CueStatus(uint32_t handle) { return handle != kNoSound ? snd_cue::GetStatus(handle) : 0; }
void crane_sound::SetCueVolume(uint32_t handle, float volume) {
    if (handle != kNoSound) snd_cue::SetVolume(handle, volume);
}
uint32_t crane_sound::PlayAmbience(const char* name, int32_t frames, int32_t volume, int32_t category) {
    return snd_stream::PlayAixFade(name, frames, volume, 0, category, 0, 0);
}
uint32_t crane_sound::PlayMusic(const char* name, int32_t category) { return snd_stream::PlayAdxFade(name, 0, 100, category, 0); }
void crane_sound::StopStream(uint32_t handle, int32_t frames) {
    if (handle != kNoSound) snd_stream::Stop(handle, frames);
}
void crane_sound::StopAllStreams(int32_t frames) { snd_stream::StopAll(frames); }
void crane_sound::SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames) {
    if (handle != kNoSound) snd_stream::SetVolume(handle, volume, frames);
}
bool crane_sound::IsStreamStarted(uint32_t handle) { return handle != kNoSound && snd_stream::IsStarted(handle); }
bool crane_sound::IsStreamPlaying(uint32_t handle) { return handle != kNoSound && snd_stream::IsPlaying(handle); }
bool crane_sound::IsStreamActive(uint32_t handle) { return handle != kNoSound && snd_stream::IsActive(handle); }
void crane_sound::SetMusicManagerLevel(float level, int32_t frames) {
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->SetDuckFactor(level, frames);
}

}  // namespace mg_ufo

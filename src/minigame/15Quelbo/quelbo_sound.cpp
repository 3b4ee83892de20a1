/*
 * Passes the quiz's sound requests on to the game's cue system and stream port under one sound
 * category. Callers reach it through Get, which returns the layer installed with Use or, if there
 * is none, a built-in default.
 */
#include "src/minigame/15Quelbo/quelbo_sound.h"

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace mng_quelbo {

namespace {

// Not owned: nothing here deletes the layer, so whoever installs one must keep it alive until it
// is replaced.
CQuelboSoundLayer* g_quelboSoundLayer = nullptr;

}  // namespace

void CQuelboSoundLayer::LoadSheet(uint32_t sheet) { snd_cue::LoadSheet(sheet, nullptr, 0, 0); }
void CQuelboSoundLayer::ReleaseSheet(uint32_t sheet) { snd_cue::ReleaseSheet(sheet, 0, 0); }
bool CQuelboSoundLayer::IsSheetAvailable(uint32_t sheet) { return snd_cue::IsSheetReady(sheet) != 0; }

uint32_t CQuelboSoundLayer::PlayCue(uint32_t cue) {
    // Preset so that a Play that stores no handle is reported as kNoQuelboSound.
    uint32_t handle = kNoQuelboSound;
    snd_cue::Play(cue, &handle, 0, kQuelboSoundCategory);
    return handle;
}

int32_t CQuelboSoundLayer::CueStatus(uint32_t handle) { return snd_cue::GetStatus(handle); }
void CQuelboSoundLayer::StopCue(uint32_t handle) { snd_cue::Stop(handle, 0); }

uint32_t CQuelboSoundLayer::PlayStream(const char* path) {
    return snd_stream::PlayAdxFade(path, 0, 100, kQuelboSoundCategory, 0);
}

void CQuelboSoundLayer::StopStream(uint32_t handle, int32_t frames) { snd_stream::Stop(handle, frames); }
void CQuelboSoundLayer::SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames) {
    snd_stream::SetVolume(handle, volume, frames);
}
bool CQuelboSoundLayer::IsStreamPlaying(uint32_t handle) { return snd_stream::IsPlaying(handle); }

CQuelboSoundLayer& CQuelboSoundLayer::Get() {
    // Created on the first call and kept from then on, so Use(nullptr) simply brings the default
    // back.
    static CQuelboSoundLayer system;
    return g_quelboSoundLayer != nullptr ? *g_quelboSoundLayer : system;
}

void CQuelboSoundLayer::Use(CQuelboSoundLayer* layer) { g_quelboSoundLayer = layer; }

}  // namespace mng_quelbo

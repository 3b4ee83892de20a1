#include "src/minigame/30Bakara/bakara_sound_manager.h"

#include "src/snd_stream_port_adx2/snd_stream.h"

namespace mng_bakara {

CBakaraSoundManager::CBakaraSoundManager() {
    ambience = int32_t(snd_stream::PlayAixFade(kBakaraAmbience, 0, 100, 1, 0, 0, 0));
}

CBakaraSoundManager::~CBakaraSoundManager() {
    if (ambience != -1 && snd_stream::IsValidHandle(uint32_t(ambience))) snd_stream::Stop(uint32_t(ambience), 0);
}

void CBakaraSoundManager::StartAmbience() { ambienceStarted = 1; }

void CBakaraSoundManager::StopAmbience(int32_t frames) {
    if (ambience != -1 && snd_stream::IsValidHandle(uint32_t(ambience))) snd_stream::Stop(uint32_t(ambience), frames);
}

bool CBakaraSoundManager::IsLoaded() const {
    if (ambience == -1 || snd_stream::State().aixCount == 0) return true;
    const uint32_t h = uint32_t(ambience);
    if (!snd_stream::IsValidHandle(h)) return true;
    return snd_stream::IsPlaying(h) || !snd_stream::IsActive(h);
}

}  // namespace mng_bakara

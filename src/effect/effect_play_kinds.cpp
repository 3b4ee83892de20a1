#include "src/effect/effect_play_kinds.h"

void RegisterEffectPlayKinds() {
    RegisterEffectPlaySound();
    RegisterEffectPlayVoice();
    RegisterEffectPlayEvent();
    RegisterEffectPlayScreen();
    // particles, blood, weather and lights
    RegisterEffectPlayParticle();
    RegisterEffectPlayLight();
    // Scene state, caption, subtitles, track and human-draw kinds.
    RegisterEffectPlaySubtitles();
    RegisterEffectPlayHuman();
    RegisterEffectPlayCaption();
    RegisterEffectPlayTrack();
    RegisterEffectPlaySceneState();
}

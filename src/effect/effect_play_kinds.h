// The element kinds that have a class of their own put their creators in the factory table here; the
// factory runs this once before its table is first read.
#pragma once

#include <cstdint>
#include <new>

#include "src/effect/effect_play.h"

void RegisterEffectPlayKinds();

// Each kind's own registration.
void RegisterEffectPlaySound();      // 3 sound effect, 11 music
void RegisterEffectPlayVoice();      // 10 spoken line, 1048 pad vibration
void RegisterEffectPlayScreen();     // the screen-effect kinds and the two shadow switches
void RegisterEffectPlayEvent();      // the effect-event elements and 1050 nested event play
// particles, blood, weather and lights
void RegisterEffectPlayParticle();   // 1002 particle, 1003 blood, 1074/1077/1086/1088 rain and snow
void RegisterEffectPlayLight();      // 1014, 1015, 1039, 1040, 1063, 1071, 1075 lights
// Scene state, caption, subtitles, track and human-draw kinds.
void RegisterEffectPlaySubtitles();  // 20 subtitles
void RegisterEffectPlayHuman();      // 1012 texture change, the human-draw kinds
void RegisterEffectPlayCaption();    // 1064 character-introduction caption
void RegisterEffectPlayTrack();      // 1000 ribbon track
void RegisterEffectPlaySceneState(); // 0, 4 movie texture, 1042 stage flag, 1068 massage, 1085 boat

// The creator of a kind whose constructor takes nothing.
template <typename T>
CEffectPlayBase* CreateEffectPlayOf(const uint8_t* /*block*/, const uint8_t* /*record*/) {
    return new (std::nothrow) T();
}

// Reverses the bytes of each whole 4-byte group of a text stored as big-endian words.
inline void ReverseEffectTextWords(char* text, uint32_t bytes) {
    for (uint32_t at = 0; at + 4 <= bytes; at += 4) {
        char* p = text + at;
        char a = p[0], b = p[1];
        p[0] = p[3];
        p[1] = p[2];
        p[2] = b;
        p[3] = a;
    }
}

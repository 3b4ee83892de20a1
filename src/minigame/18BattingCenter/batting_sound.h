// The batting centre's sound: jingles, voices and the cues of the machine, the bat and the ball. Minimal
// for now (batting sound and voice cues): requests are counted, nothing plays.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

class MGBattingSound {
public:
    MGBattingSound();
    ~MGBattingSound();
    MGBattingSound(const MGBattingSound&) = delete;
    MGBattingSound& operator=(const MGBattingSound&) = delete;

    void QueueHomerunJingle() { ++homerunJingles; }
    void QueuePanelJingle(bool last) { ++(last ? lastPanelJingles : panelJingles); }
    void PlayVoice(int32_t situation) {
        ++voices;
        lastVoice = situation;
    }
    void PlayAmbience() { ambience = true; }
    void PlayCue(int32_t which, const MGBattingVec&) {
        ++cues;
        lastCue = which;
    }
    void Update() {}

    int32_t homerunJingles = 0, panelJingles = 0, lastPanelJingles = 0;
    int32_t voices = 0, lastVoice = -1;
    int32_t cues = 0, lastCue = -1;
    bool ambience = false;
};

// The cues the game asks for.
enum : int32_t {
    kBattingCueStart,
    kBattingCueMachine,
    kBattingCueRelease,
    kBattingCueSwing,
    kBattingCueHit,
    kBattingCuePass,
    kBattingCueBounce,
    kBattingCueFirstBounce,
    kBattingCueLastBall,
};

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
    // A line of the speaker for the situation at a place; false for no speaker (6) or no situation (12).
    bool PlayVoice(int32_t speaker, int32_t situation, const MGBattingVec&, int32_t* handle) {
        if (speaker == 6 || situation == 12) return false;
        ++voices;
        lastVoice = situation;
        lastSpeaker = speaker;
        if (handle != nullptr) *handle = -1;
        return true;
    }
    // The speaker of the protagonist being played: 1-3 for protagonists 1-3, else 0.
    static int32_t SpeakerOfProtagonist();
    void PlayAmbience() { ambience = true; }
    void PlayCue(int32_t which, const MGBattingVec&) {
        ++cues;
        lastCue = which;
    }
    void Update() {}

    int32_t homerunJingles = 0, panelJingles = 0, lastPanelJingles = 0;
    int32_t voices = 0, lastVoice = -1, lastSpeaker = -1;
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
    kBattingCuePinup,  // a pin-up hit area or the whole pin-up board comes into view
};

// The pitcher character of the story challenge as the pitcher sees it: its motion, frame and hand. Minimal
// for now (batting humans): the character is not drawn; its motion is a number and a frame count.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

class MGBattingPitcherCharacter {
public:
    void PlayMotion(int32_t id, int32_t blend) {
        motion = id;
        lastBlend = blend;
        frame = 0.0f;
        finished = false;
    }
    void OnPitchStart() { ++pitchStarts; }
    void FinishThrow() { ++throwsFinished; }
    void Update(float step) { frame += step; }

    int32_t motion = -1;
    int32_t lastBlend = 0;
    float frame = 0.0f;
    bool finished = false;
    int32_t pitchStarts = 0;
    int32_t throwsFinished = 0;
    MGBattingVec hand{0.0f, 1.8f, 0.0f, 1.0f};
};

// The people of the cage as the game drives them: the batter's motion, its speed-up and time to contact,
// and the cheering humans. Minimal for now (batting humans and motion speed): motions are numbers with a
// length in steps; nothing is drawn.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

struct MGBattingBatter {
    int32_t motion = -1;
    float frame = 0.0f;
    float length = 30.0f;  // steps a motion lasts
    float rate = 1.0f;
    float accel = 0.0f;
    float timeToContact = 0.0f;
    int32_t lastVoice = -1;
    MGBattingVec position{0.0f, 0.0f, 0.0f, 1.0f};

    void PlayMotion(int32_t id, float startRate = 1.0f, float acceleration = 0.0f) {
        motion = id;
        frame = 0.0f;
        rate = startRate;
        accel = acceleration;
    }
    bool MotionFinished() const { return frame >= length; }
    void Update(float step) {
        frame += rate * step;
        rate += accel * step;
        timeToContact = timeToContact > step ? timeToContact - step : 0.0f;
    }
};

class MGBattingHumanManager {
public:
    MGBattingHumanManager();
    ~MGBattingHumanManager();
    MGBattingHumanManager(const MGBattingHumanManager&) = delete;
    MGBattingHumanManager& operator=(const MGBattingHumanManager&) = delete;

    MGBattingBatter* CreateBatter();
    void DestroyBatter();
    void Update(float step) {
        if (batter != nullptr) batter->Update(step);
    }
    void LateUpdate() {}
    int32_t CheerCount() const { return 0; }

    MGBattingBatter* batter = nullptr;
};

/*
 * Moves a value by equal steps, then assigns the target so that rounding error does not remain.
 */
#include "src/action/snd_fade_ctrl.h"

void CSndFadeCtrl::Update() {
    if (frames > 0) {
        current += step;
        --frames;
    } else if (frames == 0) {
        current = target;
        target = -1.0f;
        frames = -1;
    }
}

void CSndFadeCtrl::Start(float newTarget, int32_t newFrames) {
    frames = newFrames;
    target = newTarget;
    if (newFrames == 0) {
        step = -1.0f;
        // Running one update here applies the target within this call and leaves the fade idle.
        Update();
    } else {
        step = (newTarget - current) / static_cast<float>(newFrames);
    }
}

// Karaoke's talk module: the gestures of a human talking in the karaoke room. The room's people keep the
// motion the game gives them while they talk, so the module neither starts the usual talk set-up nor plays
// gestures; a talk motion from the motion bank plays on the human's own motion.
#pragma once

#include <cstdint>

#include "src/motion/talk_module.h"

class KaraokeTalkModule : public TalkModule {
public:
    void Start() override {}
    void PlayGesture(int32_t key, int32_t endValue) override {
        (void)key;
        (void)endValue;
    }
    // Bank entry `motion` of the motion manager goes to the owner as the room's motion command and plays on
    // its motion: cut in at once with applyNow, else started with the transition its motion asks for.
    // Nothing for an entry the manager does not know or a human without a motion.
    void PlayBankMotion(int32_t motion, uint8_t ground, uint8_t applyNow) override;
};

// HActButtonEffect (effect types 5 and 6): a button prompt inside a running heat action. At its start frame
// it asks for one of four face buttons, once in a window or repeatedly (mash); the outcome sets or clears
// condition flags, so that the heat action branches on the player's input, and a failed prompt may be
// retried by jumping the clock back.
#pragma once

#include <cstdint>

#include "src/hact/hact_button_input.h"
#include "src/hact/hact_effect.h"

constexpr uint32_t kHActButtonWindowOffset = 320;  // i32 of the type-9 element record: the window length

class HActButtonEffect : public HActEffectBase {
public:
    using ButtonInput = HActButtonInput;

    explicit HActButtonEffect(const HActEffectDef* def) : HActEffectBase(def) {}
    void Setup() override;
    void OnFrame() override;

    ButtonInput input;
    int32_t seriesLength = 0;
    uint32_t attempt = 0;
    int32_t anySuccess = 0;
    int32_t decided = 0;
    int32_t applied = 0;
};

// The expected button of parameter 1 (8 draws one from the shared generator).
int32_t HActButtonForParam(int32_t p1);

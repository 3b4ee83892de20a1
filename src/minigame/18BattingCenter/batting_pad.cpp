/*
 * Creates the pad listener, publishes it in the globals and answers two questions from its current
 * input state, both false when there is no state.
 */
#include "src/minigame/18BattingCenter/batting_pad.h"

#include <new>

#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/sixaxis_slot.h"

MGBattingPad* MGBattingPad::Create() {
    auto* pad = new (std::nothrow) MGBattingPad();
    if (pad == nullptr) return nullptr;
    g_Batting.pad = pad;
    pad->m_claim = InputClaimPair{-1, 0xFF};
    CActInputDeviceManager::AttachListener(0, pad, 7);
    return pad;
}

MGBattingPad::~MGBattingPad() {
    // A newer pad may have taken the slot, so it is cleared only if it still holds this one.
    if (g_Batting.pad == this) g_Batting.pad = nullptr;
}

bool MGBattingPad::DecidePressed() {
    const PadButtonState* state = GetInputState();
    if (state == nullptr) return false;
    // The mask keeps the shift below 32.
    return PadTestButtons(state, 1u << (static_cast<uint32_t>(ConfirmButtonIndex) & 31u)) != 0;
}

bool MGBattingPad::StickDeflected() {
    const PadButtonState* state = GetInputState();
    if (state == nullptr) return false;
    // No reader means both axes count.
    const uint32_t axes = state->reader != nullptr ? state->reader->axes : 0xFFu;
    const float x = (axes & 1u) != 0 ? state->left_x : 0.0f;
    const float y = (axes & 2u) != 0 ? state->left_y : 0.0f;
    // Squared length against 0.5 squared, avoiding a root: (0.4, 0.4) gives 0.32 and passes.
    return x * x + y * y > 0.25f;
}

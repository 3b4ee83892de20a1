// Whether the confirm and cancel buttons are swapped (the confirm button on the right face button), as the
// keyboard object holds it; false before the input layer exists.
#pragma once

#include "engine/input/input_keyboard.h"

inline bool InputBindingLayoutFlag() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->m_swappedDefaults != 0;
}

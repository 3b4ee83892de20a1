/*
 * Gathers the frame timing, mouse, sensitivity and pad values the cameras work with. Each function
 * reads the engine's global objects on the spot and answers with a neutral value when one is
 * absent, so callers need no null tests and nothing is kept between calls.
 */
#include "src/camera/camera_input.h"

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/sixaxis_slot.h"

float CameraScaledStep() { return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f; }

float CameraFrameStep() {
    const float step = CameraScaledStep();
    // Only an exact zero is replaced; a slow-motion step of 0.5 passes through unchanged.
    return step == 0.0f ? 1.0f : step;
}

float CameraFrameSeconds() {
    const float length = g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f;
    // At a frame length of 1/60 and a step of 0.5 this gives 1/120 second.
    return length * CameraFrameStep();
}

int32_t CameraFrameRate() {
    // A rate of zero or below also becomes 60, so the result can be used as a divisor.
    return g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond > 0 ? g_pActionManager->m_framesPerSecond
                                                                                  : 60;
}

int32_t CameraDoubleStep() {
    return g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved() ? 1 : 0;
}

int32_t CameraKeyboardMouseActive() {
    return IsKeyboardMouseActive() ? 1 : 0;
}

int32_t CameraMouseLook() {
    if (CameraKeyboardMouseActive() != 0) return 1;
    // The pointer is loaded once, so the null test and the read concern the same object.
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->m_mouseLook != 0 ? 1 : 0;
}

float CameraMouseMoveX() {
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr ? mouse->GetMoveX() : 0.0f;
}

float CameraMouseMoveY() {
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr ? mouse->GetMoveY() : 0.0f;
}

int32_t CameraMouseSensitivity() {
    return g_pInputDeviceStatus != nullptr ? g_pInputDeviceStatus->m_mouseSensitivity : 50;
}

int32_t CameraPadSensitivity() {
    return g_pInputDeviceStatus != nullptr ? g_pInputDeviceStatus->m_controllerSensitivity : 50;
}

int32_t CameraKeyboardLayoutVariant() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->m_swappedDefaults == 2 ? 1 : 0;
}

CameraPadView CameraReadPad(CInputDeviceListener* listener) {
    CameraPadView view;
    if (listener == nullptr) return view;
    const PadButtonState* state = listener->GetInputState();
    if (state == nullptr) return view;
    view.state = state;
    // Without a reader nothing is filtered. With one, held buttons 0x30 under mask 0x10 leave
    // 0x10, and axis bits 0 to 3 admit left x, left y, right x and right y.
    const uint32_t mask = state->reader != nullptr ? static_cast<uint32_t>(state->reader->buttons) : 0xFFFFFFFFu;
    const uint32_t axes = state->reader != nullptr ? state->reader->axes : 0xFFu;
    view.held = state->held & mask;
    view.pressed = state->pressed & mask;
    view.leftX = (axes & 1u) != 0 ? state->left_x : 0.0f;
    view.leftY = (axes & 2u) != 0 ? state->left_y : 0.0f;
    view.rightX = (axes & 4u) != 0 ? state->right_x : 0.0f;
    view.rightY = (axes & 8u) != 0 ? state->right_y : 0.0f;
    return view;
}

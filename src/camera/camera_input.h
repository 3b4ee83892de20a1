// What the cameras read of the frame's timing and of the keyboard and mouse: the action manager's frame
// step and frame time, whether keyboard and mouse are the active input device, the mouse movement and the
// sensitivity settings, and the pad state a camera's listener sees.
#pragma once

#include <cstdint>

struct PadButtonState;
class CInputDeviceListener;

// The action manager's scaled frame step of time group 0 (1.0 per frame at normal speed); 1 when it is 0
// (the steering cameras keep moving while game time stands still).
float CameraFrameStep();
// The same step as it is: 0 while game time stands still (1.0 without an action manager). What plays in
// game time (a camera motion) uses it.
float CameraScaledStep();
// The frame's length in seconds (1/60 at normal speed), scaled like the frame step.
float CameraFrameSeconds();
// The action manager's frame rate (60 without one).
int32_t CameraFrameRate();
// 1 while the game steps twice per drawn frame (the half-rate display mode).
int32_t CameraDoubleStep();
// 1 while keyboard and mouse are the active input device (device kind 1).
int32_t CameraKeyboardMouseActive();
// 1 while keyboard and mouse are active or the mouse-look flag is set.
int32_t CameraMouseLook();
float CameraMouseMoveX();
float CameraMouseMoveY();
// The sensitivity settings (0-100; 50 without an input layer).
int32_t CameraMouseSensitivity();
int32_t CameraPadSensitivity();
// 1 while the keyboard's setting byte 2 selects the keyboard variant of the decide and reset buttons.
int32_t CameraKeyboardLayoutVariant();

// A listener's view of its slot's pad state: held and pressed buttons within the listener's mask, and the
// four stick axes, each 0 when its axis is not available to the listener.
struct CameraPadView {
    uint32_t held = 0;
    uint32_t pressed = 0;
    float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;
    const PadButtonState* state = nullptr;
};
CameraPadView CameraReadPad(CInputDeviceListener* listener);

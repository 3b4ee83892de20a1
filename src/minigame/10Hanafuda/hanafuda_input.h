// What the koi-koi menus read of the pad and the mouse.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class InputMouse;

namespace mngHanafuda {

constexpr uint32_t kMenuButton = 1u << 3;
constexpr uint32_t kCursorCue = 0x10001;
constexpr uint32_t kDecideCue = 0x10003;
constexpr uint32_t kCancelCue = 0x10000;
constexpr uint32_t kConfirmCue = 0x10002;

// The mouse while the keyboard and mouse are the active device, else null.
InputMouse* ActiveMouse();
// The configured confirm button this frame, or a left click.
bool ConfirmPressed(CSIXAXISListener* listener);
// The configured cancel button this frame.
bool CancelPressed(CSIXAXISListener* listener);
// Buttons of mask pressed this frame, as menus test them.
uint32_t ButtonsPressed(CSIXAXISListener* listener, uint32_t mask);
// Buttons of mask pressed now or repeating (delay 30, interval 2).
uint32_t ButtonsRepeated(CSIXAXISListener* listener, uint32_t mask);

}  // namespace mngHanafuda

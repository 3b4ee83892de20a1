/*
 * Forwards the two-player pad state to two input objects: the pad count and the done flag live in
 * the device status, the rest in the keyboard object. A slot is assigned by starting it, polling
 * until finished and then reading its pad.
 */
#include "src/minigame/minigame_pads.h"

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"

int32_t ConnectedPadCount() {
    return g_pInputDeviceStatus != nullptr ? g_pInputDeviceStatus->m_connectedDeviceCount : 0;
}

void SetTwoPlayerSetupFlag(bool raised) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->m_padSetupRunning = raised ? 1 : 0;
}

void SetSecondPadFlag(bool raised) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->m_twoPlayerGame = raised ? 1 : 0;
}

void SetPadAssignmentDone(bool done) {
    if (g_pInputDeviceStatus != nullptr) g_pInputDeviceStatus->m_twoPlayerMode = done ? 1 : 0;
}

void ClearAssignedPads() {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load())
        keyboard->m_playerPadState[0] = keyboard->m_playerPadState[1] = -1;
}

void StartPadAssignment(int32_t slot) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->ResetKeySlot(slot);
}

bool PadAssignmentFinished() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    // No keyboard object counts as finished, so a caller that polls is not left waiting.
    return keyboard == nullptr || keyboard->m_padAssignRunning == 0;
}

int32_t GetAssignedPad(int32_t slot) {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    // The slot check guards the two-element array.
    if (keyboard == nullptr || slot < 0 || slot > 1) return -1;
    return keyboard->m_playerPadState[slot];
}

// The set-up flag is left as it is.
void ClearTwoPlayerPadState() {
    SetPadAssignmentDone(false);
    SetSecondPadFlag(false);
    ClearAssignedPads();
}

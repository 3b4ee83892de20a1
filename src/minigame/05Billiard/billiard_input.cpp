// Recording, repeats and the pad's per-frame read.
#include "src/minigame/05Billiard/billiard_input.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_billiard {

namespace {
namespace billiard_input {

constexpr int32_t kListenerAttachRow = 7;
constexpr int32_t kListenerRow = 6;
constexpr uint8_t kSecondPadSlot = 8;

// The product is truncated, so at a ratio of 0.25 the 2-frame interval becomes 0 and is raised to
// 1. IsRepeat divides by that interval, so it must never be zero.
int32_t Scaled(float frames) {
    const int32_t n = static_cast<int32_t>(frames * g_FrameRateRatio);
    return n < 1 ? 1 : n;
}

// Whether the mouse movement joins this pad's right stick: keyboard and mouse active and the mouse in use;
// in two-player play only when the deciding slot (this pad's with two pads, else the first) is driven by
// keyboard and mouse.
bool MouseDrivesPad(uint8_t slot) {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    const InputMouse* mouse = g_pInputMouse.load();
    if (keyboard == nullptr || mouse == nullptr) return false;
    if (keyboard->GetActiveDevice() != kInputDeviceKeyboardMouse || mouse->m_pointerMode.load() == 0) return false;
    if (!mng_billiard::IsVersusMode()) return true;
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const bool twoPads = scene != nullptr && scene->m_matchSettings.twoPads != 0;
    // Slot 8 stands for player 1 only while two pads are in play; otherwise it answers for player
    // 0 like any other slot.
    const int32_t player = twoPads && slot == kSecondPadSlot ? 1 : 0;
    return keyboard->m_playerDeviceKind[player] == kInputDeviceKeyboardMouse;
}

}  // namespace billiard_input
}  // namespace

int32_t BilliardRepeatDelay() { return billiard_input::Scaled(30.0f); }
int32_t BilliardRepeatInterval() { return billiard_input::Scaled(2.0f); }

// Call once per frame: a second call with the same buttons would clear the press and count the
// hold twice.
void CBilliardInput::Record(uint32_t newButtons, float lx, float ly, float rx, float ry) {
    previousButtons = buttons;
    buttons = newButtons;
    for (float* axis : {leftX, leftY, rightX, rightY}) {
        // The oldest entry moves first, or the newest value would fill the whole history.
        axis[2] = axis[1];
        axis[1] = axis[0];
    }
    leftX[0] = lx;
    leftY[0] = ly;
    rightX[0] = rx;
    rightY[0] = ry;
    // With 0b0011 held before and 0b0110 now, pressed is 0b0100 and released is 0b0001.
    pressed = newButtons & ~previousButtons;
    released = ~newButtons & previousButtons;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((newButtons >> bit) & 1u) {
            if (holdFrames[bit] < kBilliardHoldFramesMax) ++holdFrames[bit];
        } else {
            holdFrames[bit] = 0;
        }
    }
}

// Changes no state, so it can be asked repeatedly within a frame. At ratio 1 a held button fires
// on frame 1, then on 30, 32, 34 and so on.
uint32_t CBilliardInput::IsRepeat(uint32_t mask) {
    const uint32_t delay = static_cast<uint32_t>(BilliardRepeatDelay());
    const uint32_t interval = static_cast<uint32_t>(BilliardRepeatInterval());
    uint32_t fired = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const uint32_t n = holdFrames[bit];
        const bool first = n == 1 && ((pressed >> bit) & 1u) != 0;
        // The delay test comes first because the unsigned subtraction would wrap for shorter
        // holds.
        const bool repeat = n >= delay && (n - delay) % interval == 0;
        if (first || repeat) fired |= 1u << bit;
    }
    return mask & fired;
}

CBilliardInputPad::CBilliardInputPad(uint8_t slot) : padIndex(slot) {
    COwnedSIXAXISListener::Attach(&listener, slot, billiard_input::kListenerAttachRow);
    if (listener != nullptr) listener->SetPriority(billiard_input::kListenerRow);
}

CBilliardInputPad::~CBilliardInputPad() { COwnedSIXAXISListener::Release(&listener); }

PadButtonState* CBilliardInputPad::GetInputState() { return listener != nullptr ? listener->GetInputState() : nullptr; }

void CBilliardInputPad::Update() {
    const PadButtonState* state = GetInputState();
    if (state == nullptr) {
        // Recording a neutral frame makes held buttons come out as released and brings the stick
        // averages to zero within three frames.
        Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // Without a reader, -1 becomes a mask of all 32 bits, so no button is filtered out.
    const uint32_t enabled = static_cast<uint32_t>(state->reader != nullptr ? state->reader->buttons : -1);
    // Bits 0 to 3 enable left x, left y, right x and right y; a mask of 0x3 passes the left stick
    // alone.
    const uint32_t axes = state->reader != nullptr ? state->reader->axes : 0xFFu;
    const float lx = (axes & 0x1u) != 0 ? state->left_x : 0.0f;
    const float ly = (axes & 0x2u) != 0 ? state->left_y : 0.0f;
    float rx = (axes & 0x4u) != 0 ? state->right_x : 0.0f;
    float ry = (axes & 0x8u) != 0 ? state->right_y : 0.0f;
    if (billiard_input::MouseDrivesPad(padIndex)) {
        const InputMouse* mouse = g_pInputMouse.load();
        // Added after the axis mask, so mouse movement counts even when the reader disables the
        // right stick.
        rx += mouse->GetMoveX();
        ry += mouse->GetMoveY();
    }
    Record(state->held & enabled, lx, ly, rx, ry);
}

bool CBilliardInputPad::IsConnected() {
    const CSIXAXISSlot* slot = g_pInputDeviceManager != nullptr ? g_pInputDeviceManager->GetSlot(padIndex) : nullptr;
    return slot != nullptr && slot->m_state.device_index != -1;
}

// Uses the slot's current state, where the base class answers from the last recorded frame.
uint32_t CBilliardInputPad::IsDecided(uint32_t mask) { return PadTestButtons(GetInputState(), mask); }

}  // namespace mng_billiard

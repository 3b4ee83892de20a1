// The fighter's input: the pad listener's per-poll record, the input history scanners and the command table.
#include "src/fighter/fighter_input.h"

#include <new>

#include "engine/base/heap.h"
#include "src/action/action_fighter_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"

namespace {
namespace fighter_input {

constexpr const char* kListenerSource = "src/sixaxis_listener";

// A signed ring size lets index arithmetic go below zero before it is wrapped back into range.
constexpr int32_t kEntries = int32_t(kInputHistoryEntries);
constexpr uint32_t kMainCameraId = 1;
constexpr int32_t kCameraKindLookAround = 5;

// The ring indices a scan walks: from the window start up to, not including, the write index.
struct ScanWindow {
    int32_t start = 0;
    int32_t count = 0;
};

// The window is the last n records, cut short at the read index so that consumed records stay out
// of reach. With write 10, read 4 and n 3 it covers 7, 8 and 9; with read 9 it covers 9 alone.
// Equal indices mean nothing is unread and give a count of 0.
ScanWindow MakeWindow(int32_t write, int32_t read, int32_t n) {
    // Once the write index has wrapped below the read index, read moves down by one ring so the
    // two can be compared directly. With write 2, read two below the ring's end and n 10, r and
    // start are both -2; start then wraps to the second last entry and count is 4.
    const int32_t r = write < read ? read - kEntries : read;
    int32_t start = write - n > r ? write - n : r;
    if (start < 0) start += kEntries;
    ScanWindow w;
    w.start = start;
    w.count = (write - start + kEntries) % kEntries;
    return w;
}

uint16_t Word(const FighterInputRecord& e, int32_t half) { return half == 0 ? e.pressed : e.held; }

// Every bit of the mask must be set in the same record; a zero mask matches any record.
bool HasAll(uint16_t word, uint32_t mask) { return (word & mask) == mask; }

CCameraBase* MainCamera() {
    CActionCameraManager* cameras = g_pActionCameraManager;
    return cameras != nullptr ? cameras->GetCurrentCamera(int32_t(kMainCameraId)) : nullptr;
}

}  // namespace fighter_input
}  // namespace

// ---- the pad listener

FighterController::~FighterController() = default;

// The base class polls first, so OnInput asks for the input state only after that poll is done.
void FighterController::Poll() {
    CSIXAXISListener::Poll();
    OnInput();
}

void FighterController::OnInput() {
    Fighter* f = m_fighter;
    if (f == nullptr) return;
    // The sticks as the cameras read them: 0 for an axis the listener does not claim, and while locked.
    f->m_moveStick[0] = f->m_moveStick[1] = 0.0f;
    f->m_cameraStick[0] = f->m_cameraStick[1] = 0.0f;
    if (IsFighterManagerLocked()) {
        // The history goes along with the current record, so a press stored before the lock cannot
        // satisfy a command after it.
        f->ClearInputHistory();
        f->inputRecord = FighterInputRecord{};
        return;
    }
    const PadButtonState* pad = GetInputState();
    FighterInputRecord rec;
    if (pad != nullptr) {
        const float x = (m_claim.axes & 1u) ? pad->left_x : 0.0f;
        const float y = (m_claim.axes & 2u) ? pad->left_y : 0.0f;
        f->m_moveStick[0] = x;
        f->m_moveStick[1] = y;
        f->m_cameraStick[0] = (m_claim.axes & 4u) ? pad->right_x : 0.0f;
        f->m_cameraStick[1] = (m_claim.axes & 8u) ? pad->right_y : 0.0f;
        const uint32_t enable = uint32_t(m_claim.buttons);
        rec.stickMagnitude = FighterStickMagnitude(x, y);
        CCameraBase* camera = fighter_input::MainCamera();
        if (rec.stickMagnitude > kStickDeadZone) {
            const uint16_t v = FighterStickScreenAngle(x, y);
            int32_t t = 0;
            if (camera != nullptr) {
                camera->TurnToHeading(v);
                t = camera->GetViewHeading();
            }
            // This is the fighter's facing minus the stick's world heading, wrapped to 16 bits, so
            // 0 means a push straight along the facing. Facing 0x1000 with heading 0x2000 gives
            // 0xF000, which the direction scan later reads as -0x1000.
            rec.stickAngle = uint16_t(f->GetAngle() - t - v);
            rec.stickHeading = uint16_t(t + v);
        } else if (camera != nullptr) {
            camera->SetHeadingControl(0);
        }
        // The claimed buttons are masked out of the raw pad word before mapping, because the claim
        // is in pad bits and not in command bits.
        rec.pressed = MapPadToFighterCommands(pad->pressed & enable);
        rec.held = MapPadToFighterCommands(pad->held & enable);
        // Looking around with the unlocked first-person camera only its button passes.
        const auto* eye = dynamic_cast<const CCameraFirstPerson*>(camera);
        // A camera of this kind that is not a CCameraFirstPerson has no lock to read and counts as
        // looking around.
        const bool lookingAround = camera != nullptr && camera->GetKind() == fighter_input::kCameraKindLookAround &&
                                   (eye == nullptr || eye->m_frozen == 0);
        if (lookingAround) {
            rec.pressed &= kCmdBitCamera;
            rec.held &= kCmdBitCamera;
            rec.stickMagnitude = 0.0f;
            rec.stickAngle = 0;
            rec.stickHeading = 0;
        }
    }
    // Only the current record is replaced here; it reaches the scanners once PushInputHistory
    // copies it into the ring. Without a pad state the record stored is neutral.
    f->inputRecord = rec;
}

// ---- input modes and the listener's life

void Fighter::CreateInputListener(int32_t inputSlot) {
    // Any earlier listener is detached and deleted first, so the fighter never owns two.
    DestroyInputListener();
    const bool pushed = vqd::heap_push_category(2, 0) != vqd::kHeapFail;
    // The listener's block carries the listener module's source name, as every listener's does.
    void* block = vqd::heap_alloc_aligned_tagged(sizeof(FighterController), alignof(FighterController),
                                                 fighter_input::kListenerSource, __LINE__);
    inputListener = block != nullptr ? new (block) FighterController(this) : nullptr;
    // The category is popped only if the push succeeded, which keeps the heap's category stack
    // balanced.
    if (pushed) vqd::heap_pop_category();
    if (inputListener != nullptr)
        CActInputDeviceManager::AttachListener(uint32_t(inputSlot), inputListener, kFighterListenerRow);
}

void Fighter::DestroyInputListener() {
    if (inputListener == nullptr) return;
    // Detaching must come before the delete, while the listener attached by CreateInputListener is
    // still a live object.
    CActInputDeviceManager::DetachListener(inputListener);
    delete inputListener;
    inputListener = nullptr;
}

// Modes 2 and 3 are the ones that own a listener, on input slots 0 and 1. Going from 2 to 3
// therefore destroys one listener and creates another, while asking for the current mode again
// leaves listener and history alone. Mode 0 also wipes the record and history so no old input
// lingers.
void Fighter::SetInputMode(int32_t mode) {
    if (mode == inputMode) return;
    if (inputMode == 2 || inputMode == 3) DestroyInputListener();
    if (mode == 2 || mode == 3) CreateInputListener(mode == 2 ? 0 : 1);
    if (mode == 0) {
        inputRecord = FighterInputRecord{};
        ClearInputHistory();
    }
    inputMode = mode;
}

float Fighter::PadAxis(int32_t axis) const {
    if (inputMode != 2 && inputMode != 3) return 0.0f;
    // With a slot of kind 1 the axis comes straight from the slot's state, filtered by the
    // listener's claim; otherwise the stick values last stored by OnInput answer.
    if (inputListener != nullptr && inputListener->m_slot != nullptr && inputListener->m_slot->GetKind() == 1) {
        const PadButtonState& pad = static_cast<CSIXAXISSlot*>(inputListener->m_slot)->m_state;
        const float axes[4] = {pad.left_x, pad.left_y, pad.right_x, pad.right_y};
        if (axis < 0 || axis > 3) return 0.0f;
        return (inputListener->m_claim.axes >> axis) & 1u ? axes[axis] : 0.0f;
    }
    return axis < 2 ? m_moveStick[axis] : m_cameraStick[axis - 2];
}

// ---- history

void Fighter::PushInputHistory() {
    inputHistory[historyWrite] = inputRecord;
    historyWrite = uint8_t((historyWrite + 1) % kInputHistoryEntries);
    // When the write index catches up with the read index, the oldest unread record is given up.
    // Equal indices thus always mean an empty history, and at most one record fewer than the ring
    // size can be unread.
    if (historyWrite == historyRead) historyRead = uint8_t((historyRead + 1) % kInputHistoryEntries);
}

void Fighter::ClearInputHistory() {
    for (FighterInputRecord& entry : inputHistory) entry = FighterInputRecord{};
    strongStick = 0.0f;
    strongAngle = 0;
    historyWrite = 0;
    historyRead = 0;
}

// Entry 0 is the newest record, and consumed records can still be reached because the read index
// is not consulted. With the write index at 0, entry 0 computes -1, which the line below wraps to
// the last slot.
const FighterInputRecord& Fighter::GetInputHistoryEntry(int32_t n) const {
    int32_t i = (int32_t(historyWrite) - 1 - n) % fighter_input::kEntries;
    if (i < 0) i += fighter_input::kEntries;
    return inputHistory[i];
}

// ---- scanners

int32_t Fighter::ScanButtons(uint32_t mask, int32_t half, int32_t window) {
    // The scan runs from oldest to newest and stops at the first match. Consuming moves the read
    // index just past that record, so neither it nor anything older can match again; with the peek
    // flag set the history stays as it was.
    const fighter_input::ScanWindow w = fighter_input::MakeWindow(historyWrite, historyRead, window);
    for (int32_t k = 0; k < w.count; ++k) {
        const int32_t i = (w.start + k) % fighter_input::kEntries;
        if (fighter_input::HasAll(fighter_input::Word(inputHistory[i], half), mask)) {
            if (!(stateFlags & kStateFlagPeek)) historyRead = uint8_t((i + 1) % fighter_input::kEntries);
            return 1;
        }
    }
    return 0;
}

int32_t Fighter::ScanHeldAndPressed(uint32_t heldMask, uint32_t pressedMask, int32_t window) {
    const fighter_input::ScanWindow w = fighter_input::MakeWindow(historyWrite, historyRead, window);
    for (int32_t k = 0; k < w.count; ++k) {
        const int32_t i = (w.start + k) % fighter_input::kEntries;
        const FighterInputRecord& e = inputHistory[i];
        // All held bits are required but any one pressed bit is enough, and both must come from
        // the same record.
        if (fighter_input::HasAll(e.held, heldMask) && (e.pressed & pressedMask) != 0) {
            if (!(stateFlags & kStateFlagPeek)) historyRead = uint8_t((i + 1) % fighter_input::kEntries);
            return 1;
        }
    }
    return 0;
}

int32_t Fighter::ScanNthPress(uint32_t mask, int32_t half, int32_t window, int32_t count) {
    if (count <= 0) return 0;
    const fighter_input::ScanWindow w = fighter_input::MakeWindow(historyWrite, historyRead, window);
    int32_t seen = 0;
    for (int32_t k = 0; k < w.count; ++k) {
        const int32_t i = (w.start + k) % fighter_input::kEntries;
        // Matches are counted from the oldest record on, and only the one that completes the count
        // consumes history; a scan that falls short leaves the read index in place.
        if (fighter_input::HasAll(fighter_input::Word(inputHistory[i], half), mask) && ++seen == count) {
            if (!(stateFlags & kStateFlagPeek)) historyRead = uint8_t((i + 1) % fighter_input::kEntries);
            return 1;
        }
    }
    return 0;
}

int32_t Fighter::ScanHeldThroughout(uint32_t mask, int32_t half, int32_t window) {
    const int32_t n = window < fighter_input::kEntries ? window : fighter_input::kEntries;
    const fighter_input::ScanWindow w = fighter_input::MakeWindow(historyWrite, historyRead, n);
    // An empty window (right after the history was cleared) holds no entry that lacks the bits: a button
    // held now still counts as held throughout, so a release test does not fire while it stays down.
    for (int32_t k = 0; k < w.count; ++k) {
        const int32_t i = (w.start + k) % fighter_input::kEntries;
        if (!fighter_input::HasAll(fighter_input::Word(inputHistory[i], half), mask)) return 0;
    }
    // Success consumes the whole unread history, not just the window.
    if (!(stateFlags & kStateFlagPeek)) historyRead = historyWrite;
    return 1;
}

int32_t Fighter::ScanButtonsWithDirection(uint32_t mask, int32_t half, uint16_t direction, int32_t window) {
    const fighter_input::ScanWindow w = fighter_input::MakeWindow(historyWrite, historyRead, window);
    float rememberedStick = 0.0f;
    uint16_t rememberedAngle = 0;
    int32_t memory = 0;
    int32_t found = 0;
    for (int32_t k = 0; k < w.count && !found; ++k) {
        const int32_t i = (w.start + k) % fighter_input::kEntries;
        const FighterInputRecord& e = inputHistory[i];
        // A strong push counts for its own record and the next two, so the stick may be let go
        // slightly before the button. After a push in record 0, a press in record 2 with a centred
        // stick still matches; by record 3 the memory has run out and that record's own weak stick
        // replaces it.
        if (e.stickMagnitude >= kStrongStick || memory == 0) {
            rememberedStick = e.stickMagnitude;
            rememberedAngle = e.stickAngle;
            memory = kStickMemoryEntries;
        }
        // The signed 16-bit difference takes the short way round the circle: angle 0xF000 against
        // direction 0 gives -4096, not 61440. The tolerance is about 56 degrees each way, so
        // neighbouring directions overlap and a stick at 0x2000 fits both 0x0000 and 0x4000.
        const int32_t diff = int16_t(uint16_t(rememberedAngle - direction));
        if (fighter_input::HasAll(fighter_input::Word(e, half), mask) && rememberedStick >= kStrongStick &&
            (diff < 0 ? -diff : diff) < kDirectionTolerance) {
            if (!(stateFlags & kStateFlagPeek)) historyRead = uint8_t((i + 1) % fighter_input::kEntries);
            found = 1;
        }
        if (memory != 0) --memory;
    }
    // The remembered push is stored even when nothing matched; an empty window stores zeros.
    strongStick = rememberedStick;
    strongAngle = rememberedAngle;
    return found;
}

// A flick is a record below 0.3 followed directly by one at or above the threshold. With threshold
// 0.7, the run 0.2, 0.8 counts but 0.2, 0.5, 0.8 does not. Nothing is consumed, and angle is
// written only on success.
int32_t Fighter::FindStickFlick(float threshold, int32_t window, uint16_t* angle) const {
    const fighter_input::ScanWindow w = fighter_input::MakeWindow(historyWrite, historyRead, window);
    bool previousLow = false;
    for (int32_t k = 0; k < w.count; ++k) {
        const FighterInputRecord& e = inputHistory[(w.start + k) % fighter_input::kEntries];
        if (previousLow && e.stickMagnitude >= threshold) {
            if (angle != nullptr) *angle = e.stickAngle;
            return 1;
        }
        previousLow = e.stickMagnitude < 0.3f;
    }
    return 0;
}

// ---- the command table

int32_t Fighter::TestCommand(int32_t command, int32_t n) {
    constexpr uint16_t kDirections[4] = {0x0000, 0x4000, 0xC000, 0x8000};
    constexpr uint32_t kDirBits[4] = {kCmdBitDir0, kCmdBitDir1, kCmdBitDir2, kCmdBitDir3};
    constexpr int32_t kPressed = 0, kHeld = 1;
    const uint16_t heldNow = inputRecord.held;
    switch (command) {
    case 0: return 1;
    case 1: return ScanButtons(kCmdBitAttack, kPressed, n);
    case 2: return ScanNthPress(kCmdBitAttack, kPressed, 30, 6);
    case 3: return (heldNow & kCmdBitAttack) ? 1 : 0;
    case 4: return (heldNow & kCmdBitAttack) ? 0 : 1;
    // This holds if the button is up now or was up in some record of the window. While it stays
    // down throughout, the answer is 0 and the scan consumes the history unless peeking.
    case 5: return (heldNow & kCmdBitAttack) && ScanHeldThroughout(kCmdBitAttack, kHeld, n) ? 0 : 1;
    case 6: case 7: case 8: case 9:
        return ScanButtonsWithDirection(kCmdBitAttack, kPressed, kDirections[command - 6], n);
    case 10: return ScanButtons(kCmdBitHeavy, kPressed, n);
    case 11: return ScanNthPress(kCmdBitHeavy, kPressed, 60, n);
    case 12: return (heldNow & kCmdBitHeavy) ? 1 : 0;
    case 13: return (heldNow & kCmdBitHeavy) ? 0 : 1;
    case 14: return (heldNow & kCmdBitHeavy) && ScanHeldThroughout(kCmdBitHeavy, kHeld, n) ? 0 : 1;
    case 15: case 16: case 17: case 18:
        return ScanButtonsWithDirection(kCmdBitHeavy, kPressed, kDirections[command - 15], n);
    case 19: return ScanButtons(kCmdBitGrab, kPressed, n);
    case 20: return ScanNthPress(kCmdBitGrab, kPressed, 60, n);
    // The stick is tested in the current record, while the grab press may lie further back in the
    // window.
    case 21: return inputRecord.stickMagnitude != 0.0f && ScanButtons(kCmdBitGrab, kPressed, n) ? 1 : 0;
    case 22: return ScanButtons(kCmdBitStep, kPressed, n);
    case 23: return ScanNthPress(kCmdBitStep, kPressed, 60, n);
    case 24: return ScanHeldAndPressed(kCmdBitAttack, kCmdBitHeavy, n);
    case 25: return ScanButtons(kCmdBitGuard, kPressed, n);
    case 26: case 27: case 28: case 29: return ScanHeldAndPressed(kDirBits[command - 26], kCmdBitAttack, n);
    case 30: case 31: case 32: case 33: return ScanHeldAndPressed(kDirBits[command - 30], kCmdBitHeavy, n);
    case 34: return ScanHeldAndPressed(kCmdBitDir0 | kCmdBitDir2, kCmdBitHeavy, n);
    case 35: return ScanHeldAndPressed(kCmdBitDir0 | kCmdBitDir3, kCmdBitHeavy, n);
    case 36: return ScanButtons(kCmdBitStance | kCmdBitGuard, kPressed, n);
    case 37: return ScanButtons(kCmdBitGrab | kCmdBitGuard, kPressed, n);
    default: return 0;
    }
}

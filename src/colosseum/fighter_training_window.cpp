/*
 * Turns pad state into the dojo's menu input and switches windows by the mode's state mask. A mask
 * is first tested for visibility and then, in windows that take input, for activity. Both tests
 * act only on a change, so repeating a mask fires no hook.
 */
#include "src/colosseum/fighter_training_window.h"

#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace fighter_training_window {
constexpr uint32_t kFtwListenerSlot = 0, kFtwListenerRow = 7;
constexpr uint32_t kFtwMenuDirections = kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight;
constexpr int32_t kFtwRepeatDelay = 30, kFtwRepeatInterval = 2;
}  // namespace fighter_training_window
}  // namespace

using namespace fighter_training_window;

FtInput ReadFtInput(CSIXAXISListener* listener) {
    FtInput in;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // Without a listener or pad state the result stays zero and false, which callers read as no
    // input.
    if (pad == nullptr) return in;
    in.pressed = pad->pressed & kFtwMenuDirections;
    in.repeat = pad->GetRepeat(kFtwMenuDirections, kFtwRepeatDelay, kFtwRepeatInterval);
    in.decide = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    in.cancel = PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    return in;
}

CActionFT_CtrlBase::CActionFT_CtrlBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask |= 1u << kFtOverlayMode;
}

void CActionFT_CtrlBase::CreateDrawNode() { new CDrawBase(this, nullptr, kFtPassMask2D, 1); }

int32_t CActionFT_CtrlBase::ApplyStateMask(uint32_t mask) {
    // State 3 broadcasts 0x10000000, so a window whose mask is 0x30000000 shows in states 2 and 3.
    const bool wanted = (mask & m_visibleMask) != 0;
    if (wanted && m_hidden != 0) {
        m_hidden = 0;
        OnVisibilityChanged(mask, 0);
        return 1;
    }
    if (!wanted && m_hidden == 0) {
        m_hidden = 1;
        OnVisibilityChanged(mask, 1);
        return 1;
    }
    return 0;
}

CActionFT_ExecBase::CActionFT_ExecBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_CtrlBase(id, priority, heapCategory, parentId) {
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(kFtwListenerSlot, m_listener, kFtwListenerRow);
}

CActionFT_ExecBase::~CActionFT_ExecBase() {
    // Detach comes before delete so the manager is not left holding a freed listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
}

// The base's result is dropped: a window that is shown or hidden without an input change returns
// 0.
int32_t CActionFT_ExecBase::ApplyStateMask(uint32_t mask) {
    CActionFT_CtrlBase::ApplyStateMask(mask);
    const bool wanted = (mask & m_activeMask) != 0;
    // Equal means out of step, as the flag is inverted: wanted 1 with m_inactive 1 switches input
    // on.
    if (wanted == (m_inactive != 0)) {
        m_inactive = wanted ? 0 : 1;
        OnActiveChanged();
        return 1;
    }
    return 0;
}

#include "src/sixaxis_listener.h"

#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"

CInputDeviceListener::~CInputDeviceListener() { CActInputDeviceManager::DetachListener(this); }

void CInputDeviceListener::SetPriority(int32_t row) {
    if (m_slot != nullptr) m_slot->QueuePriorityChange(this, row);
}

PadButtonState* CInputDeviceListener::GetInputState() {
    if (m_slot == nullptr || m_slot->GetKind() != 1) return nullptr;
    auto* slot = static_cast<CSIXAXISSlot*>(m_slot);
    if (m_claimPair != nullptr) slot->m_state.reader = m_claimPair;
    return &slot->m_state;
}

void CSIXAXISListener::Poll() {
    if (m_slot != nullptr && m_slot->GetKind() == 1) {
        const InputClaimPair* shared = static_cast<CSIXAXISSlot*>(m_slot)->m_state.claim;
        if (shared != nullptr) m_claim = *shared;
    }
    SetupMasks();
}

void CSIXAXISListener::OnAttach() {
    m_claim.buttons = -1;
    m_claim.axes |= 0xFF;
    if (m_slot != nullptr && m_slot->GetKind() == 1)
        if (InputClaimPair* shared = static_cast<CSIXAXISSlot*>(m_slot)->m_state.claim) {
            shared->buttons = -1;
            shared->axes |= 0xFF;
        }
}

void CSIXAXISListener::SetPriority(int32_t row) {
    CInputDeviceListener::SetPriority(row);
    if (row == kInputParkedRow) {
        m_claim.buttons = 0;
        m_claim.axes &= ~0xFFu;
    }
}

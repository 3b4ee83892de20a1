/*
 * Connects listeners to the pad state of the slot they are attached to. Poll copies the slot's
 * shared claim into m_claim and lets SetupMasks change it; GetInputState then makes that pair the
 * slot's reader, so later button tests are masked by it. The free functions at the end turn pad
 * words and stick axes into fighter input values.
 */
#include "src/sixaxis_listener.h"

#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"

#include <cmath>

CInputDeviceListener::~CInputDeviceListener() { CActInputDeviceManager::DetachListener(this); }

void CInputDeviceListener::SetPriority(int32_t row) {
    if (m_slot != nullptr) m_slot->QueuePriorityChange(this, row);
}

PadButtonState* CInputDeviceListener::GetInputState() {
    if (m_slot == nullptr || m_slot->GetKind() != 1) return nullptr;
    auto* slot = static_cast<CSIXAXISSlot*>(m_slot);
    // The slot has one reader at a time, so a state pointer kept from earlier may by now be masked
    // by another listener's pair.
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

void COwnedSIXAXISListener::Attach(CSIXAXISListener** member, uint32_t slot, uint32_t row) {
    if (member == nullptr || *member != nullptr) return;
    *member = new COwnedSIXAXISListener(member);
    CActInputDeviceManager::AttachListener(slot, *member, row);
}

void COwnedSIXAXISListener::Release(CSIXAXISListener** member) {
    if (member == nullptr || *member == nullptr) return;
    auto* listener = static_cast<COwnedSIXAXISListener*>(*member);
    // The member is cleared here, so the destructor must find no owner to write through.
    listener->m_owner = nullptr;
    *member = nullptr;
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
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

uint16_t MapPadToFighterCommands(uint32_t padWord) {
    uint16_t bits = 0;
    // Pad word 0x0006 matches entries 0 (0x0004) and 2 (0x0002), giving command bits 0x0005.
    for (uint32_t i = 0; i < 14; ++i)
        if (kFighterPadBits[i] != 0 && (padWord & kFighterPadBits[i]) != 0) bits = uint16_t(bits | (1u << i));
    return bits;
}

float FighterStickMagnitude(float x, float y) {
    const float m = std::sqrt(x * x + y * y);
    return m < 1.0f ? m : 1.0f;
}

uint16_t FighterStickScreenAngle(float x, float y) {
    const double a = std::atan2(double(-x), double(-y));  // -pi..pi
    // Half a turn is 32768: x = -1, y = 0 gives 0x4000, and x = 1, y = 0 gives -16384, stored as
    // 0xC000. Both -pi and pi become 0x8000.
    return uint16_t(int32_t(std::lround(a * 32768.0 / 3.14159265358979323846)) & 0xFFFF);
}

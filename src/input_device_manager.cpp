/*
 * Owns the input slots and the manager's own listener, and runs the slots' work before and after
 * each frame's actions. Listeners reach a slot through the static attach and detach calls, which
 * find the manager by its global pointer and keep the listener's m_slot in step with the slot's
 * rows.
 */
#include "src/input_device_manager.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "engine/system/facade.h"
#include "src/main/system_state.h"

CActInputDeviceManager* g_pInputDeviceManager = nullptr;

namespace {
namespace input_device_manager {

// Releases a chain of holders from the last node back to the first, then deletes them.
void ReleaseChain(otl::delegate* head) {
    // The chain is copied out first because it is walked backwards for the release, and because
    // m_next cannot be read once a node is deleted. A null head does nothing.
    otl::delegate* nodes[64];
    int32_t count = 0;
    for (otl::delegate* d = head; d != nullptr && count < 64; d = d->m_next) nodes[count++] = d;
    for (int32_t i = count - 1; i >= 0; --i) nodes[i]->release();
    for (int32_t i = 0; i < count; ++i) delete nodes[i];
}

}  // namespace input_device_manager
}  // namespace

CActInputDeviceManager::InputSystemListener::~InputSystemListener() {
    for (otl::delegate*& holder : m_callbacks) {
        input_device_manager::ReleaseChain(holder);
        holder = nullptr;
    }
}

// The listener owns the installed holder and deletes it when it is replaced or when the listener
// dies. Passing null just empties the place.
void CActInputDeviceManager::InputSystemListener::SetCallback(int32_t index, otl::delegate* holder) {
    if (index < 0 || index >= kInputSystemCallbacks) return;
    input_device_manager::ReleaseChain(m_callbacks[index]);
    m_callbacks[index] = holder;
}

otl::delegate* CActInputDeviceManager::InputSystemListener::GetCallback(int32_t index) const {
    return index >= 0 && index < kInputSystemCallbacks ? m_callbacks[index] : nullptr;
}

CActInputDeviceManager::CActInputDeviceManager() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Set this early because AttachListener below finds the manager through this pointer and would
    // return without attaching if it were null.
    g_pInputDeviceManager = this;
    vqd::input_system_update(0);
    for (int32_t i = 0; i < kInputSlotCount; ++i) {
        m_slots[i] = new CSIXAXISSlot();
        m_slots[i]->m_index = i;
    }
    m_listener = new InputSystemListener();
    AttachListener(0, m_listener, 0);
    vqd::heap_pop_category();
}

CActInputDeviceManager::~CActInputDeviceManager() {
    // The listener goes first, while the slot its m_slot points to still exists.
    delete m_listener;
    m_listener = nullptr;
    for (CSIXAXISSlot*& slot : m_slots) {
        delete slot;
        slot = nullptr;
    }
    if (g_pInputDeviceManager == this) g_pInputDeviceManager = nullptr;
}

void CActInputDeviceManager::AttachListener(uint32_t slot, CInputDeviceListener* listener, uint32_t row) {
    CActInputDeviceManager* manager = g_pInputDeviceManager;
    if (listener == nullptr || manager == nullptr) return;
    if (slot >= static_cast<uint32_t>(kInputSlotCount) || row >= static_cast<uint32_t>(kInputListenerRows)) {
        vqd::debug_print("input: no slot %u row %u, listener not attached\n", slot, row);
        return;
    }
    // A listener attached already moves to the new place.
    DetachListener(listener);
    CSIXAXISSlot* target = manager->m_slots[slot];
    // The listener has already left its old place here, so a refused row leaves it attached
    // nowhere, with m_slot null and no OnAttach call.
    if (!target->AddToRow(listener, static_cast<int32_t>(row))) return;
    listener->m_slot = target;
    listener->OnAttach();
}

// Does nothing for a listener that is not attached. By the time OnDetach runs, the listener is out
// of its row and m_slot is null.
void CActInputDeviceManager::DetachListener(CInputDeviceListener* listener) {
    if (listener == nullptr || listener->m_slot == nullptr) return;
    CInputDeviceSlot* slot = listener->m_slot;
    slot->CancelPendingChange(listener);
    slot->RemoveFromRow(listener);
    listener->m_slot = nullptr;
    listener->OnDetach();
}

void CActInputDeviceManager::PreUpdate() {
    if (TestSystemStateFlags(kInputPauseMask) != 0) return;
    // Two loops, so that every slot is updated before the first PreUpdate runs: slot 0's PreUpdate
    // already finds slot 8 refreshed.
    for (CSIXAXISSlot* slot : m_slots) slot->Update();
    for (CSIXAXISSlot* slot : m_slots) slot->PreUpdate();
}

void CActInputDeviceManager::PostUpdate() {
    // Same mask as in PreUpdate, so a pause skips both halves of the frame.
    if (TestSystemStateFlags(kInputPauseMask) != 0) return;
    for (CSIXAXISSlot* slot : m_slots) slot->PostUpdate();
}

void CActInputDeviceManager::NotifySlot(uint32_t slot) {
    if (slot < static_cast<uint32_t>(kInputSlotCount)) m_slots[slot]->OnNotify();
}

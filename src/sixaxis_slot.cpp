/*
 * Drives the listeners of an input slot through each frame and keeps the pad state they read. Row
 * changes wait in a ring and are applied at the start of PreUpdate, before any listener is polled.
 * For a pad slot, Update copies the engine state and reopens the shared claim, so it has to run
 * before PreUpdate for the frame's polling to start with everything unclaimed.
 */
#include "src/sixaxis_slot.h"

#include <algorithm>
#include <cstring>

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"

namespace {
namespace sixaxis_slot {

// The ring has one entry more than its capacity, so valid indices run from 0 to 64 and a full ring
// never has its head equal to its tail.
int32_t NextPending(int32_t i) { return i == kInputPendingCapacity ? 0 : i + 1; }
int32_t PreviousPending(int32_t i) { return i == 0 ? kInputPendingCapacity : i - 1; }

}  // namespace sixaxis_slot
}  // namespace

uint32_t PadButtonState::GetRepeat(uint32_t mask, int32_t delay, int32_t interval) const {
    // Delay and interval are given in frames at 60 per second; at a slower step they shrink with the frame
    // rate so that a held button repeats as often in time.
    const float f = g_FrameRateRatio;
    // A delay of 20 at a frame rate ratio of 0.5 becomes 10 steps. The floor of 1 also keeps the
    // interval from being a zero divisor below.
    const int32_t d = std::max(static_cast<int32_t>(static_cast<float>(delay) * f), 1);
    const int32_t i = std::max(static_cast<int32_t>(static_cast<float>(interval) * f), 1);
    const uint32_t allowed = mask & static_cast<uint32_t>(reader != nullptr ? reader->buttons : -1);
    uint32_t result = 0;
    for (int32_t bit = 0; bit < 32; ++bit) {
        const uint32_t b = 1u << bit;
        if ((allowed & b) == 0) continue;
        const int64_t c = frames[bit];
        // With d = 10 and i = 3 a held button reports at counts 1, 10, 13, 16 and so on; count 1
        // also needs the pressed bit.
        if (c == 1 ? (pressed & b) != 0 : c >= d && (c - d) % i == 0) result |= b;
    }
    return result;
}

uint32_t PadTestButtons(const PadButtonState* state, uint32_t mask) {
    if (state == nullptr) return 0;
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    // The mask is compared as one number, so a single bit at 12 or above selects the pressed word
    // for the whole mask.
    const bool released = keyboard != nullptr && keyboard->m_context == kInputContextUI && mask < 4096;
    const uint32_t readerMask = static_cast<uint32_t>(state->reader != nullptr ? state->reader->buttons : -1);
    return mask & readerMask & (released ? state->released : state->pressed);
}

// ---- CInputDeviceSlot

CInputDeviceSlot::~CInputDeviceSlot() {
    // Each deletion detaches the listener from its row, so the first entry is always a new one.
    for (Row& row : m_rows)
        while (row.count > 0) delete row.items[0];
    m_pendingCount = 0;
}

// The row is not searched for the listener first, so a caller moving one takes it out of its old
// row beforehand, as PreUpdate does.
bool CInputDeviceSlot::AddToRow(CInputDeviceListener* listener, int32_t row) {
    if (row < 0 || row >= kInputListenerRows) return false;
    Row& r = m_rows[row];
    if (r.count >= kInputRowCapacity) {
        vqd::debug_print("input slot %d: row %d is full, listener not attached\n", m_index, row);
        return false;
    }
    r.items[r.count++] = listener;
    listener->m_row = row;
    return true;
}

void CInputDeviceSlot::RemoveFromRow(CInputDeviceListener* listener) {
    const int32_t row = listener->m_row;
    if (row < 0 || row >= kInputListenerRows) return;
    Row& r = m_rows[row];
    for (int32_t i = 0; i < r.count; ++i)
        if (r.items[i] == listener) {
            // Shifting keeps the attach order, which decides who is polled first within a row;
            // filling the gap with the last entry would change it.
            std::copy(r.items + i + 1, r.items + r.count, r.items + i);
            r.items[--r.count] = nullptr;
            return;
        }
}

void CInputDeviceSlot::CancelPendingChange(CInputDeviceListener* listener) {
    using namespace sixaxis_slot;
    // With entries at 63, 64 and 0 and the tail at 1, cancelling the one at 63 moves 64 to 63 and
    // 0 to 64, and the tail becomes 0.
    int32_t at = m_pendingHead;
    for (int32_t n = 0; n < m_pendingCount; ++n, at = NextPending(at)) {
        if (m_pending[at].listener != listener) continue;
        // Close the gap: every later entry moves back by one, across the ring's end too.
        for (int32_t i = at, next = NextPending(at); next != m_pendingTail; i = next, next = NextPending(next))
            m_pending[i] = m_pending[next];
        m_pendingTail = PreviousPending(m_pendingTail);
        m_pending[m_pendingTail] = Pending{};
        --m_pendingCount;
        return;
    }
}

void CInputDeviceSlot::QueuePriorityChange(CInputDeviceListener* listener, int32_t row) {
    if (row == listener->m_row) return;
    // A listener has at most one change waiting, so a later request replaces the earlier one and
    // goes to the back of the ring.
    CancelPendingChange(listener);
    if (m_pendingCount >= kInputPendingCapacity) return;
    m_pending[m_pendingTail] = {listener, row};
    m_pendingTail = sixaxis_slot::NextPending(m_pendingTail);
    ++m_pendingCount;
}

void CInputDeviceSlot::PreUpdate() {
    while (m_pendingCount > 0) {
        // Taken off the ring before OnAttach runs, so that a change it queues lands behind it.
        const Pending entry = m_pending[m_pendingHead];
        m_pending[m_pendingHead] = Pending{};
        m_pendingHead = sixaxis_slot::NextPending(m_pendingHead);
        --m_pendingCount;
        RemoveFromRow(entry.listener);
        // A full or invalid target row parks the listener instead, and OnAttach is then skipped.
        if (!AddToRow(entry.listener, entry.row)) {
            AddToRow(entry.listener, kInputParkedRow);
            continue;
        }
        entry.listener->OnAttach();
    }
    // Row 0 goes first and so has first pick of the shared claim; the parked row is left out. A
    // callback may remove listeners, so the index is checked against the current count before each
    // call.
    for (int32_t row = 0; row < kInputParkedRow; ++row)
        for (int32_t i = m_rows[row].count - 1; i >= 0; --i)
            if (i < m_rows[row].count) m_rows[row].items[i]->Poll();
}

void CInputDeviceSlot::PostUpdate() {
    for (int32_t row = 0; row < kInputParkedRow; ++row)
        for (int32_t i = m_rows[row].count - 1; i >= 0; --i)
            if (i < m_rows[row].count) m_rows[row].items[i]->OnFrame();
}

// ---- CSIXAXISSlot

CSIXAXISSlot::CSIXAXISSlot() {
    m_kind = 1;
    // The cast limits the clearing to the engine part of the state; the pointers and frame
    // counters after it keep their own initial values.
    std::memset(static_cast<vqd::PadState*>(&m_state), 0, sizeof(vqd::PadState));
    m_state.device_index = -1;
    m_state.reader = &m_readerDefault;
    m_state.claim = &m_frameClaim;
    m_fetch = otl::delegate1<CSIXAXISSlot>::take(this, &CSIXAXISSlot::FetchState);
}

CSIXAXISSlot::~CSIXAXISSlot() {
    otl::delegate1<CSIXAXISSlot>::give_back(m_fetch);
    m_fetch = nullptr;
}

void CSIXAXISSlot::FetchState() {
    vqd::PadState& front = m_state;
    if (const vqd::PadState* source = vqd::pad_state_at(m_index)) front = *source;
    else std::memset(static_cast<vqd::PadState*>(&front), 0, sizeof(vqd::PadState));
}

void CSIXAXISSlot::Update() {
    // The fetch comes first because the counters below are advanced from the new held word. With
    // no engine state for this index the word is zero and every counter resets.
    if (m_fetch != nullptr) (*m_fetch)();
    m_readerDefault.buttons = -1;
    m_readerDefault.axes |= 0xFF;
    m_frameClaim.buttons = -1;
    m_frameClaim.axes |= 0xFF;
    // GetInputState may have left the reader pointing into a listener, so the slot's own open pair
    // is put back each frame.
    m_state.reader = &m_readerDefault;
    m_state.claim = &m_frameClaim;
    for (int32_t bit = 0; bit < 32; ++bit) {
        uint32_t& f = m_state.frames[bit];
        // A button reads 1 in its first held frame, and the count stops at the maximum instead of
        // growing on.
        if ((m_state.held & (1u << bit)) != 0) f = std::min(f + 1, kInputFrameCounterMax);
        else f = 0;
    }
}

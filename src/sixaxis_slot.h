// Input slots: each keeps nine priority rows of listeners and a ring of row changes waiting for the next
// pre-update; a pad slot also shows one engine pad state (with frame counters) to its listeners, masked by
// the reading listener's claim.
#pragma once

#include <cstdint>

#include "engine/input/pad_state.h"
#include "src/otl/delegate1.h"
#include "src/sixaxis_listener.h"

constexpr int32_t kInputRowCapacity = 64;
constexpr int32_t kInputPendingCapacity = 64;
constexpr uint32_t kInputFrameCounterMax = 6000;

// A slot's copy of one pad state, the reader and claim pairs, and per-button frame counters.
struct PadButtonState : vqd::PadState {
    InputClaimPair* reader = nullptr;
    InputClaimPair* claim = nullptr;
    uint32_t frames[32] = {};

    // Within mask and the reader's mask: the buttons pressed this frame (counter 1) and those held at least
    // delay frames, every interval frames after that.
    uint32_t GetRepeat(uint32_t mask, int32_t delay, int32_t interval) const;
};

// mask against the reader's mask and the pressed word, or the released word in the UI context for the
// buttons below 4096.
uint32_t PadTestButtons(const PadButtonState* state, uint32_t mask);

// The menu directions of a pad word (directional pad or left stick).
constexpr uint32_t kPadMenuUp = 0x10000000u;
constexpr uint32_t kPadMenuDown = 0x20000000u;
constexpr uint32_t kPadMenuLeft = 0x40000000u;
constexpr uint32_t kPadMenuRight = 0x80000000u;

// What a menu's listener reads this frame: the buttons of mask pressed now, and PadTestButtons of one
// button by index; 0 without a listener or an input state.
inline uint32_t ListenerPressed(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? pad->pressed & mask : 0;
}
inline uint32_t ListenerButton(CSIXAXISListener* listener, int32_t index) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? PadTestButtons(pad, 1u << index) : 0;
}

class CInputDeviceSlot {
public:
    CInputDeviceSlot() = default;
    // Deletes every listener still attached, each once.
    virtual ~CInputDeviceSlot();
    CInputDeviceSlot(const CInputDeviceSlot&) = delete;
    CInputDeviceSlot& operator=(const CInputDeviceSlot&) = delete;

    virtual void Update() {}
    virtual int32_t GetKind() const { return m_kind; }
    virtual void OnNotify() {}
    virtual void Reserved0() {}
    virtual void Reserved1() {}

    // Appends the listener to the row (storing the row in it); false when the row is full.
    bool AddToRow(CInputDeviceListener* listener, int32_t row);
    // Takes the listener out of the row its row field names; the others keep their order.
    void RemoveFromRow(CInputDeviceListener* listener);
    void QueuePriorityChange(CInputDeviceListener* listener, int32_t row);
    void CancelPendingChange(CInputDeviceListener* listener);
    // Applies the queued row changes, then polls rows 0-7 (the latest attached first).
    void PreUpdate();
    // Every listener's end-of-frame hook, in the same order.
    void PostUpdate();

    int32_t RowCount(int32_t row) const { return row >= 0 && row < kInputListenerRows ? m_rows[row].count : 0; }
    CInputDeviceListener* RowAt(int32_t row, int32_t i) const { return m_rows[row].items[i]; }
    int32_t PendingCount() const { return m_pendingCount; }

    struct Row {
        CInputDeviceListener* items[kInputRowCapacity] = {};
        int32_t count = 0;
    };
    struct Pending {
        CInputDeviceListener* listener = nullptr;
        int32_t row = 0;
    };

    Row m_rows[kInputListenerRows];
    int32_t m_kind = 0;
    int32_t m_index = -1;
    Pending m_pending[kInputPendingCapacity + 1];
    int32_t m_pendingHead = 0;
    int32_t m_pendingTail = 0;
    int32_t m_pendingCount = 0;
};

class CSIXAXISSlot : public CInputDeviceSlot {
public:
    CSIXAXISSlot();
    ~CSIXAXISSlot() override;

    // Refreshes the state from the engine pad state of this slot's index, resets both pairs and advances the
    // frame counters.
    void Update() override;
    void FetchState();

    PadButtonState m_state;
    InputClaimPair m_readerDefault;
    InputClaimPair m_frameClaim;
    otl::delegate1<CSIXAXISSlot>* m_fetch = nullptr;
};

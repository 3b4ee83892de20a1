// Input listeners and their attachment to the input device slots.
// Minimal for now: a listener keeps its slot, flag word and the reader of each slot.
#pragma once

#include <cstdint>

constexpr int32_t kInputSlotCount = 10;

class CInputDeviceListener {
public:
    CInputDeviceListener(int32_t slot, uint32_t flags) : m_slot(slot), m_flags(flags) {}
    virtual ~CInputDeviceListener() {
        for (CInputDeviceListener*& reader : s_currentReader)
            if (reader == this) reader = nullptr;
    }
    // Called when the listener is attached to a slot.
    virtual void OnAttach() {}

    // The listener that reads each slot's state.
    static CInputDeviceListener* CurrentReader(int32_t slot) {
        return slot >= 0 && slot < kInputSlotCount ? s_currentReader[slot] : nullptr;
    }
    void MakeCurrentReader() {
        if (m_slot >= 0 && m_slot < kInputSlotCount) s_currentReader[m_slot] = this;
    }

    int32_t m_slot;
    uint32_t m_flags;

private:
    static inline CInputDeviceListener* s_currentReader[kInputSlotCount] = {};
};

class CSIXAXISListener : public CInputDeviceListener {
public:
    using CInputDeviceListener::CInputDeviceListener;
};

class CActInputDeviceManager {
public:
    // Attaches the listener to an input slot at a priority row and tells the listener.
    static void AttachListener(int32_t slot, CInputDeviceListener* listener, int32_t /*row*/) {
        listener->m_slot = slot;
        listener->OnAttach();
    }
    // Run before and after the action manager's frame; minimal for now: counted.
    void PreUpdate() { ++m_preUpdates; }
    void PostUpdate() { ++m_postUpdates; }

    uint32_t m_preUpdates = 0;
    uint32_t m_postUpdates = 0;
};

// The input device manager that game initialisation creates; null before and after.
inline CActInputDeviceManager* g_pInputDeviceManager = nullptr;

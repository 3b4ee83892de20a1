// CActInputDeviceManager: the nine input slots, refreshed from the engine pad states before the action
// manager runs each frame, with their listeners polled in priority order, and the end-of-frame hooks after
// it. One instance, created by game initialisation and reachable through g_pInputDeviceManager.
#pragma once

#include <cstdint>

#include "src/otl/delegate.h"
#include "src/sixaxis_slot.h"

constexpr int32_t kInputSlotCount = 9;
constexpr int32_t kInputSystemCallbacks = 9;
constexpr uint32_t kInputPauseMask = 0x1FE;

class CActInputDeviceManager {
public:
    // The manager's own listener: nine owned callback holders (chains of delegates), empty at first.
    class InputSystemListener : public CSIXAXISListener {
    public:
        ~InputSystemListener() override;
        // Installs a holder, releasing the one that was there.
        void SetCallback(int32_t index, otl::delegate* holder);
        otl::delegate* GetCallback(int32_t index) const;
        void SetupMasks() override {}

        otl::delegate* m_callbacks[kInputSystemCallbacks] = {};
    };

    CActInputDeviceManager();
    virtual ~CActInputDeviceManager();
    CActInputDeviceManager(const CActInputDeviceManager&) = delete;
    CActInputDeviceManager& operator=(const CActInputDeviceManager&) = delete;

    // Attaches at once (also during a frame): the listener's slot and row are set and its OnAttach runs.
    // A full row or an unknown slot refuses the attach and reports it.
    static void AttachListener(uint32_t slot, CInputDeviceListener* listener, uint32_t row);
    static void DetachListener(CInputDeviceListener* listener);
    void PreUpdate();
    void PostUpdate();
    void NotifySlot(uint32_t slot);
    CSIXAXISSlot* GetSlot(int32_t index) const {
        return index >= 0 && index < kInputSlotCount ? m_slots[index] : nullptr;
    }
    InputSystemListener* GetSystemListener() const { return m_listener; }

private:
    InputSystemListener* m_listener = nullptr;
    CSIXAXISSlot* m_slots[kInputSlotCount] = {};
};

// The one input device manager; null before game initialisation and after teardown.
extern CActInputDeviceManager* g_pInputDeviceManager;

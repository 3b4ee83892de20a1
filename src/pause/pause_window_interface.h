// The interface a pause-menu window implements beside its action base so that the pause menu can drive it
// as a window: a mode and a parameter set by its initialisation, and a table of up to four attached windows.
#pragma once

#include <cstdint>

class CPauseWindowInterface {
public:
    static constexpr int32_t kWindowSlots = 4;
    static constexpr int32_t kModeReset = 4;

    CPauseWindowInterface() : m_windows(m_windowSlots) {}
    virtual ~CPauseWindowInterface() = default;
    // The table pointer aims into the object itself: a copy would share the original's slots.
    CPauseWindowInterface(const CPauseWindowInterface&) = delete;
    CPauseWindowInterface& operator=(const CPauseWindowInterface&) = delete;
    // Enters the waiting state.
    virtual void Wait() = 0;
    // Activates the window; it picks its next state from the parameter.
    virtual void Activate() = 0;
    virtual void Initialise(int32_t mode, int64_t parameter) = 0;
    virtual void ResetMode() = 0;
    // Forwards one input request to the window's own input handler.
    virtual void ForwardInput(int32_t id, void* object, int32_t value) = 0;

    // Index 0-3 of the first empty slot, which then holds the pointer; -1 when all four are taken.
    int32_t AddWindow(void* window) {
        for (int32_t i = 0; i < kWindowSlots; ++i)
            if (m_windows[i] == nullptr) {
                m_windows[i] = window;
                return i;
            }
        return -1;
    }
    void RemoveWindow(uint32_t index) {
        if (index < uint32_t(kWindowSlots)) m_windows[index] = nullptr;
    }
    void* GetWindow(uint32_t index) const { return index < uint32_t(kWindowSlots) ? m_windows[index] : nullptr; }

protected:
    int32_t m_mode = kModeReset;
    int64_t m_parameter = 0;

private:
    void** m_windows;
    void* m_windowSlots[kWindowSlots] = {};
    int64_t m_last = 0;
};

// Listeners of the mission system's callback events (event 0 unload, 1 load, 7 show the loading screen,
// 8 hide it, ...): an action registers one listener under its priority and binds its events to member
// operations. Minimal for now: the mission system is not built; listeners are kept in registration order
// and MissionCallbackDispatch runs an event on every listener that bound it (the mission system's side,
// used by tests).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class CMissionCallBackListener;

inline std::vector<CMissionCallBackListener*>& MissionCallbackListeners() {
    static std::vector<CMissionCallBackListener*> listeners;
    return listeners;
}

class CMissionCallBackListener {
public:
    static constexpr int32_t kEventCount = 16;

    CMissionCallBackListener(int32_t priority, const char* name) : m_priority(priority), m_name(name) {
        MissionCallbackListeners().push_back(this);
    }
    ~CMissionCallBackListener() {
        auto& all = MissionCallbackListeners();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    CMissionCallBackListener(const CMissionCallBackListener&) = delete;
    CMissionCallBackListener& operator=(const CMissionCallBackListener&) = delete;

    void Bind(int32_t event, std::function<void()> handler) {
        if (event >= 0 && event < kEventCount) m_handlers[event] = std::move(handler);
    }
    void Fire(int32_t event) const {
        if (event >= 0 && event < kEventCount && m_handlers[event]) m_handlers[event]();
    }
    int32_t GetPriority() const { return m_priority; }
    const char* GetName() const { return m_name; }

private:
    int32_t m_priority;
    const char* m_name;
    std::function<void()> m_handlers[kEventCount];
};

// The mission system's callback state (which events are pending for the listeners). Minimal for now:
// events run at once through MissionCallbackDispatch, so nothing is pending; the resets are counted.
inline int32_t g_MissionCallbackStateResets = 0;
inline void MissionCallbackStateReset() { ++g_MissionCallbackStateResets; }

// Runs the event on every listener (a copy of the list: a handler may add or remove listeners).
inline void MissionCallbackDispatch(int32_t event) {
    const std::vector<CMissionCallBackListener*> listeners = MissionCallbackListeners();
    for (CMissionCallBackListener* l : listeners) {
        const auto& all = MissionCallbackListeners();
        if (std::find(all.begin(), all.end(), l) != all.end()) l->Fire(event);
    }
}

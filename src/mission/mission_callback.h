// The mission events and their listeners: the mission manager posts numbered events (2 the next mission
// was created, 3 the mission action was created, 4 the switch completed, 5-10 points of the start
// sequence, ...) on a queue of 32, and at the end of its step every queued event reaches the registered
// listeners with the switch record, in priority order (last to first for events 0, 5, 6 and 7).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class IMissionParam;
class CMissionCallBackListener;

constexpr int32_t kMissionEventCount = 13;
constexpr int32_t kMissionListenerCapacity = 128;

// The listeners, kept sorted by priority (equal priorities in registration order). Listeners outlive any
// one mission manager, so the list is the program's.
std::vector<CMissionCallBackListener*>& MissionCallbackListeners();

class CMissionCallBackListener {
public:
    using Handler = std::function<void(const IMissionParam*)>;

    CMissionCallBackListener(int32_t priority, bool registerNow, const char* label);
    CMissionCallBackListener(int32_t priority, const char* label) : CMissionCallBackListener(priority, true, label) {}
    virtual ~CMissionCallBackListener();
    CMissionCallBackListener(const CMissionCallBackListener&) = delete;
    CMissionCallBackListener& operator=(const CMissionCallBackListener&) = delete;

    void Bind(int32_t event, Handler handler) {
        if (event >= 0 && event < kMissionEventCount) m_handlers[event] = std::move(handler);
    }
    void Bind(int32_t event, std::function<void()> handler) {
        if (!handler) return Bind(event, Handler());
        Bind(event, Handler([h = std::move(handler)](const IMissionParam*) { h(); }));
    }
    // Runs the event's handler with the switch record (events 0-12; others do nothing).
    void Fire(int32_t event, const IMissionParam* param = nullptr) const {
        if (event >= 0 && event < kMissionEventCount && m_handlers[event]) m_handlers[event](param);
    }
    void Unregister();
    int32_t GetPriority() const { return m_priority; }
    bool IsRegistered() const { return (m_flags & 0x80000000u) != 0; }

private:
    Handler m_handlers[kMissionEventCount];
    int32_t m_priority = 0;
    uint32_t m_flags = 0;  // bit 31: registered
};

class CMissionCallBack {
public:
    static constexpr int32_t kRing = 33;
    static constexpr int32_t kQueueLimit = 32;

    virtual ~CMissionCallBack() = default;
    // Queues an event; a full queue drops it.
    void Post(int32_t event);
    // Hands every queued event to Notify, then empties the queue.
    virtual void Dispatch(const IMissionParam* param);
    virtual void Notify(int32_t event, const IMissionParam* param);
    static void AddListener(CMissionCallBackListener* listener);
    static void RemoveListener(CMissionCallBackListener* listener);
    int32_t Count() const { return m_count; }

private:
    int32_t m_ring[kRing] = {};
    int32_t m_head = 0;
    int32_t m_tail = 0;
    int32_t m_count = 0;
};

// Posts an event on the mission manager's queue (nothing without a manager).
void PostMissionEvent(int32_t event);

// Runs an event on the listeners at once with the manager's switch record (null without a manager).
void MissionCallbackDispatch(int32_t event);

// The mission system's callback state as the first-load action resets it (the reset is counted).
inline int32_t g_MissionCallbackStateResets = 0;
inline void MissionCallbackStateReset() { ++g_MissionCallbackStateResets; }

// The mission action manager and the mission event queue with its listeners.
#include <algorithm>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_action_manager.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_desc.h"
#include "src/mission/mission_param.h"

// ------------------------------------------------------------------------------------ mission action manager

CMissionActionManager::CMissionActionManager(uint8_t count) : m_count(count == 0 ? kDefaultCount : count) {
    // A count of 0 is replaced by kDefaultCount in the initialiser, so the table has room for at
    // least that many records in that case. The array is allocated once and does not grow later.
    m_records = new Record[m_count];
    // This is the form of a free record. FindFree tests the id, the action and the count, so code
    // that gives a record up must reset all three.
    for (uint8_t i = 0; i < m_count; ++i) m_records[i] = Record{kNoActionId, nullptr, 0, 0, 0};
}

CMissionActionManager::~CMissionActionManager() { delete[] m_records; }

// Gives the index of the record that still describes the running action, or kNone. The serial is
// compared as well as the pointer, because a new action can be allocated at the address of one
// that has ended.
uint8_t CMissionActionManager::FindLive(int32_t id) const {
    // Another owner may have ended the action (a timeline's weather stops a manager the mission asked for),
    // and may have made another under the same id since: a record counts only while its id finds its own
    // action.
    const CActionBase* current = GetActionById(id);
    if (current == nullptr) return kNone;
    for (uint8_t i = 0; i < m_count; ++i)
        if (m_records[i].actionId == id && m_records[i].action == current && m_records[i].serial == current->GetSerial())
            return i;
    return kNone;
}

// Clears records of this id whose action has ended or been replaced, whatever count they still
// hold. References to an ended action are not carried over to its successor.
void CMissionActionManager::FreeEnded(int32_t id) {
    const CActionBase* current = GetActionById(id);
    for (uint8_t i = 0; i < m_count; ++i)
        if (m_records[i].actionId == id &&
            (current == nullptr || m_records[i].action != current || m_records[i].serial != current->GetSerial()))
            m_records[i] = Record{kNoActionId, nullptr, 0, 0, 0};
}

uint8_t CMissionActionManager::FindFree() const {
    for (uint8_t i = 0; i < m_count; ++i)
        if (m_records[i].refs == 0 && m_records[i].action == nullptr && m_records[i].actionId == kNoActionId) return i;
    return kNone;
}

// Adds a reference ahead of the next Request, which then does not count again. For example, a
// count of 1 becomes 2 here, the next Request leaves it at 2 and clears the mark, and the one
// after makes it 3.
void CMissionActionManager::Retain(int32_t id) {
    const uint8_t n = FindLive(id);
    if (n == kNone) return;
    ++m_records[n].refs;
    m_records[n].retained = 1;
}

void CMissionActionManager::Request(int32_t id, int32_t parentId) {
    FreeEnded(id);
    const uint8_t live = FindLive(id);
    if (live != kNone) {
        Record& r = m_records[live];
        if (r.retained == 0) ++r.refs;
        r.retained = 0;
        return;
    }
    // The slot is found before the action is made, so a full table creates nothing instead of
    // leaving an action without a record.
    const uint8_t n = FindFree();
    if (n == kNone) return;
    // Without a given parent the action is placed under action 0.
    CActionBase* parent = GetActionById(parentId == kNoActionId ? 0 : parentId);
    CActionBase* action = CreateAction(id, parent);
    // An id no type covers gets no record: there is nothing to count or release.
    if (action == nullptr) return;
    m_records[n] = Record{id, action, 1, 0, action->GetSerial()};
}

// Drops one reference and destroys the action when none is left. With a count of 2 the first call
// only lowers it to 1, and the second destroys the action and frees the record.
void CMissionActionManager::Release(int32_t id) {
    FreeEnded(id);
    const uint8_t n = FindLive(id);
    if (n == kNone) return;
    Record& r = m_records[n];
    if (r.refs > 0) --r.refs;
    if (r.refs > 0) return;
    if (CActionBase* action = GetActionById(id)) action->DestroyNow();
    r = Record{kNoActionId, nullptr, 0, 0, 0};
}

// ------------------------------------------------------------------------------------------ event listeners

std::vector<CMissionCallBackListener*>& MissionCallbackListeners() {
    // A function-local static is built on first use, so listeners constructed during static
    // initialisation can already register.
    static std::vector<CMissionCallBackListener*> listeners;
    return listeners;
}

CMissionCallBackListener::CMissionCallBackListener(int32_t priority, bool registerNow, const char* /*label*/) {
    if (!registerNow) return;
    // The priority must be set before AddListener, which sorts by it.
    m_priority = priority;
    CMissionCallBack::AddListener(this);
    m_flags |= 0x80000000u;
}

CMissionCallBackListener::~CMissionCallBackListener() {
    if (IsRegistered()) Unregister();
    for (int32_t e = kMissionEventCount - 1; e >= 0; --e) m_handlers[e] = nullptr;
}

void CMissionCallBackListener::Unregister() {
    CMissionCallBack::RemoveListener(this);
    m_flags &= ~0x80000000u;
}

void CMissionCallBack::AddListener(CMissionCallBackListener* listener) {
    auto& all = MissionCallbackListeners();
    if (listener == nullptr || int32_t(all.size()) >= kMissionListenerCapacity) return;
    // Keeps the list in ascending priority, with equal priorities in order of registration. Adding
    // 3 to 1, 3, 5 gives 1, 3, 3, 5, the new one third.
    const auto at = std::find_if(all.begin(), all.end(), [&](const CMissionCallBackListener* l) {
        return l->GetPriority() > listener->GetPriority();
    });
    all.insert(at, listener);
}

void CMissionCallBack::RemoveListener(CMissionCallBackListener* listener) {
    auto& all = MissionCallbackListeners();
    const auto it = std::find(all.begin(), all.end(), listener);
    if (it != all.end()) all.erase(it);
}

void CMissionCallBack::Post(int32_t event) {
    // When the queue is full the new event is dropped and the waiting ones are kept.
    if (m_count >= kQueueLimit) return;
    m_ring[m_tail] = event;
    ++m_count;
    m_tail = m_tail + 1 >= kRing ? 0 : m_tail + 1;
}

void CMissionCallBack::Dispatch(const IMissionParam* param) {
    if (m_count == 0) return;
    int32_t at = m_head;
    // m_count is read again on each turn, so an event that a handler posts to this queue is
    // delivered in the same pass. Delivered events still count towards kQueueLimit until the reset
    // below.
    for (int32_t i = 0; i < m_count; ++i) {
        Notify(m_ring[at], param);
        at = at + 1 >= kRing ? 0 : at + 1;
    }
    m_head = m_tail = m_count = 0;
}

void CMissionCallBack::Notify(int32_t event, const IMissionParam* param) {
    // A handler may register or remove listeners: walk a copy and skip the ones that left.
    const std::vector<CMissionCallBackListener*> listeners = MissionCallbackListeners();
    // These four events go from the highest priority value down to the lowest, the others from the
    // lowest up.
    const bool backwards = event == 0 || event == 5 || event == 6 || event == 7;
    const auto fire = [&](CMissionCallBackListener* l) {
        const auto& all = MissionCallbackListeners();
        if (std::find(all.begin(), all.end(), l) != all.end()) l->Fire(event, param);
    };
    if (backwards)
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) fire(*it);
    else
        for (CMissionCallBackListener* l : listeners) fire(l);
}

void PostMissionEvent(int32_t event) {
    if (g_pMissionManager != nullptr && g_pMissionManager->m_callbacks != nullptr) g_pMissionManager->m_callbacks->Post(event);
}

void MissionCallbackDispatch(int32_t event) {
    const IMissionParam* param = g_pMissionManager != nullptr ? g_pMissionManager->m_param : nullptr;
    // Delivers at once, without the queue. A temporary is enough because Notify works on the
    // shared listener list and uses no queue state.
    CMissionCallBack().Notify(event, param);
}

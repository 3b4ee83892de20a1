// CActionBase: the base of every per-frame object of the game. Actions are made only by the action
// manager from an action id, live in one tree of parents and children, are run by the manager's
// frame in priority order and are destroyed through its deferred queue.
#pragma once

#include <cstdint>

#include "src/otl/link.h"

class CActionManager;
class CVisibleBase;
class CDrawBase;

// The parent id that means "no parent".
constexpr int32_t kActionNoParent = 315;

// Flag bits of an action.
constexpr uint32_t kActionFlagNew = 0x1;        // first-frame set-up still pending
constexpr uint32_t kActionFlagUnseen = 0x2;     // owns visible nodes and no camera saw one this frame
constexpr uint32_t kActionFlagSuspended = 0x4;  // skipped by every update pass
constexpr uint32_t kActionFlag3 = 0x8;
constexpr uint32_t kActionFlagKilled = 0x20;    // waits in the destroy queue
// The world-freezing mode of a menu window (the shop and item windows, the money input). A modal action that
// pushes a mode adds that mode's bit to its own mode mask, so it goes on taking its steps while the rest of
// the world holds; a screen that lives beside such a window adds the window's mode likewise.
constexpr uint32_t kActionMenuGameMode = 12;

constexpr uint32_t kActionDefaultModeMask = 0x10C003;  // modes 0, 1, 14, 15, 20

// Answers of GetKind to the pause query.
constexpr int32_t kPauseNoOpinion = 37;
constexpr int32_t kPauseBlocked = 2;

class CActionBase {
public:
    CActionBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    virtual ~CActionBase();

    virtual int32_t GetKind();
    virtual void OnFirstFrame();
    virtual void Update();
    virtual void OnPauseUpdate(uint32_t flag);
    virtual void PostUpdate();
    virtual void LateUpdate();
    virtual void Draw();
    virtual uint32_t Query(uint32_t* out);
    virtual void CreateDrawNode();
    virtual void SetFlag3(uint32_t flag);
    virtual uint32_t TestFlag3();

    // Queues the action and its whole subtree for deletion at the next frame start.
    void Kill();
    // Destroys the action and its whole subtree at once, children first.
    void DestroyNow();
    // Sets or clears the suspended flag, for the whole subtree when recursive is non-zero.
    void SetSuspended(uint32_t flag, uint32_t recursive);

    CActionBase(const CActionBase&) = delete;
    CActionBase& operator=(const CActionBase&) = delete;

    uint32_t GetFlags() const { return m_flags; }
    // A camera saw one of the action's visible nodes: its late update runs this frame.
    void ClearSkipLateUpdate() { m_flags &= ~kActionFlagUnseen; }
    uint32_t GetModeMask() const { return m_modeMask; }
    void SetModeMask(uint32_t mask) { m_modeMask = mask; }
    int32_t GetId() const { return m_id; }
    // A number no other action made in this run has: tells apart two actions made one after the other at
    // the same address under the same id.
    uint32_t GetSerial() const { return m_serial; }
    int32_t GetPriority() const { return m_priority; }
    int32_t GetHeapCategory() const { return m_heapCategory; }
    int32_t GetTimeGroup() const { return m_timeGroup; }
    void SetTimeGroup(int32_t group) { m_timeGroup = group; }
    float GetTimeFactor() const { return m_timeFactor; }
    float GetTimeFactorSquared() const { return m_timeFactorSquared; }

    // The parent (null when none), the newest child and the next older sibling.
    CActionBase* GetParent() const;
    CActionBase* GetFirstChild() const { return m_childList.next_owner(); }
    CActionBase* GetNextSibling() const { return m_siblingLink.next_owner(); }

    otl::link<CVisibleBase>& VisibleList() { return m_visibleList; }
    otl::link<CDrawBase>& DrawList() { return m_drawList; }

protected:
    uint32_t m_flags;
    uint32_t m_modeMask;
    int32_t m_id;
    int32_t m_priority;
    int32_t m_heapCategory;
    int32_t m_timeGroup;
    float m_timeFactor;
    float m_timeFactorSquared;
    otl::link<CActionBase> m_childList;
    otl::link<CActionBase> m_siblingLink;
    otl::link<CActionBase> m_updateLink;
    otl::link<CActionBase> m_destroyLink;
    otl::link<CVisibleBase> m_visibleList;
    otl::link<CDrawBase> m_drawList;
    uint32_t m_serial = 0;

private:
    friend class CActionManager;
};

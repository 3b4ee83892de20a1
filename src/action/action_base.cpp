#include "src/action/action_base.h"

#include <atomic>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/scene/draw_node.h"

CActionBase::CActionBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : m_flags(kActionFlagNew),
      m_modeMask(kActionDefaultModeMask),
      m_id(id),
      m_priority(priority),
      m_heapCategory(heapCategory),
      m_timeGroup(0),
      m_timeFactor(1.0f),
      m_timeFactorSquared(1.0f),
      m_childList(this),
      m_siblingLink(this),
      m_updateLink(this),
      m_destroyLink(this) {
    static std::atomic<uint32_t> s_serials{0};
    m_serial = s_serials.fetch_add(1, std::memory_order_relaxed) + 1;
    if (g_pActionManager == nullptr) return;
    g_pActionManager->Register(this);
    if (parentId == kActionNoParent) return;
    // A parent id whose slot is empty leaves the action without a parent.
    if (CActionBase* parent = g_pActionManager->GetById(parentId)) m_siblingLink.insert_after(parent->m_childList);
}

CActionBase::~CActionBase() {
    ForgetActionPauseFlags(this);
    for (CDrawBase* node = m_drawList.next_owner(); node != nullptr;) {
        CDrawBase* next = node->OwnerLink().next_owner();
        delete node;
        node = next;
    }
    for (CVisibleBase* node = m_visibleList.next_owner(); node != nullptr;) {
        CVisibleBase* next = node->OwnerLink().next_owner();
        delete node;
        node = next;
    }
    m_drawList.unlink();
    m_visibleList.unlink();
    m_destroyLink.unlink();
    m_updateLink.unlink();
    m_siblingLink.unlink();
    // Children that are still linked forget their parent.
    while (otl::link<CActionBase>* child = m_childList.next_link()) child->unlink();
    m_childList.unlink();
}

int32_t CActionBase::GetKind() { return kPauseNoOpinion; }
void CActionBase::OnFirstFrame() {}
void CActionBase::Update() {}
void CActionBase::OnPauseUpdate(uint32_t) {}
void CActionBase::PostUpdate() {}
void CActionBase::LateUpdate() {}
void CActionBase::Draw() {}

uint32_t CActionBase::Query(uint32_t* out) {
    if (out != nullptr) *out = 0;
    return 1;
}

void CActionBase::CreateDrawNode() {}

void CActionBase::SetFlag3(uint32_t flag) {
    if (flag != 0)
        m_flags |= kActionFlag3;
    else
        m_flags &= ~kActionFlag3;
}

uint32_t CActionBase::TestFlag3() { return m_flags & kActionFlag3; }

CActionBase* CActionBase::GetParent() const {
    // The first child's previous node is the parent's child-list head, owned by the parent.
    const otl::link<CActionBase>* node = &m_siblingLink;
    while (node->prev_link() != nullptr) {
        const otl::link<CActionBase>* prev = node->prev_link();
        if (prev->prev_link() == nullptr) return prev->owner();
        node = prev;
    }
    return nullptr;
}

void CActionBase::Kill() {
    vqd::heap_push_category(m_heapCategory, 0);
    if (!m_destroyLink.is_linked()) {
        for (CActionBase* child = m_childList.next_owner(); child != nullptr;) {
            CActionBase* next = child->m_siblingLink.next_owner();
            child->Kill();
            child = next;
        }
        m_siblingLink.unlink();
        while (otl::link<CActionBase>* child = m_childList.next_link()) child->unlink();
        if (g_pActionManager != nullptr) g_pActionManager->QueueDestroy(this, 0);
    }
    vqd::heap_pop_category();
}

void CActionBase::DestroyNow() {
    vqd::heap_push_category(m_heapCategory, 0);
    if (m_destroyLink.is_linked()) {
        vqd::heap_pop_category();
        return;
    }
    // Each child leaves the list as it is destroyed, and a child's destructor may take siblings along:
    // always take the child that is first now rather than one read before the call.
    while (CActionBase* child = m_childList.next_owner()) {
        if (child->m_destroyLink.is_linked())
            child->m_siblingLink.unlink();  // already queued: the queue deletes it
        else
            child->DestroyNow();  // leaves the list
    }
    m_siblingLink.unlink();
    if (g_pActionManager != nullptr) {
        g_pActionManager->QueueDestroy(this, 1);
        g_pActionManager->DestroyAction(this);  // the action is gone after this call
    } else {
        delete this;
    }
    vqd::heap_pop_category();
}

void CActionBase::SetSuspended(uint32_t flag, uint32_t recursive) {
    if (flag != 0)
        m_flags |= kActionFlagSuspended;
    else
        m_flags &= ~kActionFlagSuspended;
    if (recursive == 0) return;
    for (CActionBase* child = m_childList.next_owner(); child != nullptr; child = child->m_siblingLink.next_owner())
        child->SetSuspended(flag, recursive);
}

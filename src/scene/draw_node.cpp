// Draw-node registration under the global draw lock, and the visible nodes' answers.
#include "src/scene/draw_node.h"

#include <atomic>

#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "src/scene/scene_pass.h"

namespace {
namespace draw_nodes {

// The global draw lock over the per-pass arrays and the draw-node lists.
uint32_t g_drawLock = 0;
// Total of nodes left out of full passes. Append prints its message only when the old value was 0,
// so later refusals raise the count silently.
std::atomic<uint32_t> g_refusals{0};
// Counts changes that may reorder or change the draw list's nodes with a visible node.
std::atomic<uint32_t> g_visibleNodeChanges{0};

// Nodes without a visible node do not count. Relaxed order is enough for a number that is only
// compared for change; it does not publish the lists themselves.
void NoteChange(const CVisibleBase* visible) {
    if (visible != nullptr) g_visibleNodeChanges.fetch_add(1, std::memory_order_relaxed);
}

void Lock() { vqd::spin_lock(&g_drawLock); }
// The release order keeps list writes made under the lock from moving past the store that frees
// it.
void Unlock() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::atomic_ref<uint32_t>(g_drawLock).store(0, std::memory_order_release);
}

// Called with the draw lock held. No search for an existing entry is made: each successful call
// adds one.
bool Append(PassNodeList& list, CDrawBase* node, int32_t pass) {
    if (list.count >= kPassNodeCapacity) {
        // A pass holds 8,192 nodes: the node is left out of it rather than written past the array.
        if (g_refusals.fetch_add(1) == 0)
            vqd::debug_printf_raw("draw nodes: pass %d is full (%u nodes), node not listed\n", pass, kPassNodeCapacity);
        return false;
    }
    list.nodes[list.count++] = node;
    return true;
}

// Takes out one entry, the last match, and closes the gap so that the others keep their order:
// removing B from A, B, C, D leaves A, C, D. A node not in the list changes nothing.
void Remove(PassNodeList& list, CDrawBase* node) {
    for (uint32_t i = list.count; i-- > 0;) {
        if (list.nodes[i] != node) continue;
        for (uint32_t j = i + 1; j < list.count; ++j) list.nodes[j - 1] = list.nodes[j];
        --list.count;
        return;
    }
}

}  // namespace draw_nodes
}  // namespace

uint32_t DrawNodeRefusals() { return draw_nodes::g_refusals.load(); }
uint32_t DrawNodeVisibleChanges() { return draw_nodes::g_visibleNodeChanges.load(std::memory_order_relaxed); }

CVisibleBase::CVisibleBase(CActionBase* owner, int32_t registerNow)
    : m_owner(owner), m_ownerLink(this), m_managerLink(this) {
    if (registerNow != 0) Register();
}

// Attached draw nodes outlive this object, so each is detached. The loop ends because
// DetachVisible unlinks the node it is called on, which brings the next one to the front.
CVisibleBase::~CVisibleBase() {
    m_managerLink.unlink();
    m_ownerLink.unlink();
    while (CDrawBase* node = m_drawNodes.next_owner()) node->DetachVisible();
}

// The link checks make a repeated call harmless, and let a later call add the manager's list if no
// manager existed at first.
void CVisibleBase::Register() {
    if (m_owner != nullptr && !m_ownerLink.is_linked()) m_ownerLink.insert_after(m_owner->VisibleList());
    if (g_pActionManager != nullptr && !m_managerLink.is_linked()) m_managerLink.insert_after(g_pActionManager->VisibleList());
}

void CVisibleBase::Unregister() {
    m_managerLink.unlink();
    m_ownerLink.unlink();
}

// Without an owner the node counts as seen, at depth 0. The depth is written to the draw nodes
// even when the answer is not seen.
int32_t CVisibleBase::UpdateVisibility() {
    uint32_t out[4] = {};
    const uint32_t seen = m_owner != nullptr ? m_owner->Query(out) : 1;
    float depth;
    static_assert(sizeof depth == sizeof out[0]);
    // The first word of the answer holds the bits of a float, so they are copied rather than
    // converted: 0xC0A00000 becomes -5.0.
    __builtin_memcpy(&depth, &out[0], 4);
    WriteDrawNodeDepth(SceneCameras.currentCamera, depth);
    return seen != 0 ? 1 : 0;
}

void CVisibleBase::WriteDrawNodeDepth(int32_t camera, float depth) {
    // A camera index outside the slots is ignored, as it would write past m_cameraDepth.
    if (camera < 0 || camera >= kCullingCameraCount) return;
    for (CDrawBase* node = m_drawNodes.next_owner(); node != nullptr; node = node->VisibleLink().next_owner())
        node->m_cameraDepth[camera] = depth;
}

// The links have no owner object yet; Setup supplies it before the node can be found through a
// list.
CDrawBase::CDrawBase() : m_ownerLink(nullptr), m_managerLink(nullptr), m_visibleLink(nullptr) {}

CDrawBase::CDrawBase(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow)
    : m_ownerLink(this), m_managerLink(this), m_visibleLink(this) {
    m_owner = owner;
    m_visible = visible;
    m_passMask = passMask;
    // A node with a visible node starts with no pass allowed, and one without starts with all
    // allowed.
    m_nodeMask = visible == nullptr ? 0xFFFFFFFFu : 0u;
    if (registerNow != 0) Register(1);
}

// Unregister returns at once for an unregistered node, so links still in place are dropped here as
// well.
CDrawBase::~CDrawBase() {
    Unregister();
    if (m_managerLink.is_linked()) draw_nodes::NoteChange(m_visible);
    m_visibleLink.unlink();
    m_ownerLink.unlink();
    m_managerLink.unlink();
}

void CDrawBase::Draw() {
    if (m_owner != nullptr) m_owner->Draw();
}

void CDrawBase::Setup(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow) {
    // Both the old and the new visible node are noted, since either change makes a remembered draw
    // list out of date.
    draw_nodes::NoteChange(m_visible);
    draw_nodes::NoteChange(visible);
    m_owner = owner;
    m_visible = visible;
    m_passMask = passMask;
    m_nodeMask = visible == nullptr ? 0xFFFFFFFFu : 0u;
    for (float& d : m_cameraDepth) d = 0.0f;
    m_ownerLink.set_owner(this);
    m_managerLink.set_owner(this);
    m_visibleLink.set_owner(this);
    if (registerNow != 0) Register(1);
}

// The lock covers the links and the pass arrays together. Without an action manager the node still
// joins its owner's and visible node's lists and counts as registered, but enters no pass.
void CDrawBase::Register(int32_t persistent) {
    using namespace draw_nodes;
    Lock();
    NoteChange(m_visible);
    m_persistent = persistent != 0 ? 1 : 0;
    m_registered = 1;
    if (m_owner != nullptr && !m_ownerLink.is_linked()) m_ownerLink.insert_after(m_owner->DrawList());
    if (m_visible != nullptr && !m_visibleLink.is_linked()) m_visibleLink.insert_after(m_visible->DrawNodes());
    if (CActionManager* manager = g_pActionManager) {
        if (!m_managerLink.is_linked()) m_managerLink.insert_after(manager->DrawList());
        for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
            // Bit n selects pass n, so a mask of 0x5 selects passes 0 and 2.
            if ((m_passMask & (1u << pass)) == 0) continue;
            // A persistent node goes into both arrays so that it is also drawn in the current
            // frame. A full pass does not undo the registration or stop the other passes.
            if (m_persistent != 0) Append(manager->m_passLists[pass], this, pass);
            Append(manager->m_framePassLists[pass], this, pass);
        }
    }
    Unlock();
}

void CDrawBase::Unregister() {
    using namespace draw_nodes;
    // Makes a second call, such as the destructor's after an explicit one, do nothing.
    if (m_registered == 0) return;
    Lock();
    NoteChange(m_visible);
    m_registered = 0;
    if (m_persistent != 0 && g_pActionManager != nullptr) {
        for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
            // Relies on the mask being the one used at Register, since only the passes it names
            // are searched.
            if ((m_passMask & (1u << pass)) == 0) continue;
            Remove(g_pActionManager->m_passLists[pass], this);
            Remove(g_pActionManager->m_framePassLists[pass], this);
        }
    }
    m_ownerLink.unlink();
    m_visibleLink.unlink();
    m_managerLink.unlink();
    Unlock();
}

void CDrawBase::DetachVisible() {
    // Must come before m_visible is cleared, because NoteChange ignores null. The node stays
    // registered in its passes, and the full mask below lets it draw in all of them.
    draw_nodes::NoteChange(m_visible);
    m_visibleLink.unlink();
    m_visible = nullptr;
    m_nodeMask = 0xFFFFFFFFu;
}

/*
 * Keeps the after-image trails of the characters alive, stepped and drawn. A character draw owns
 * one manager and the manager owns its trails, while a handle only points at a trail and is
 * cleared when the trail goes. Managers are linked into the single action, whose Draw steps the
 * trails when an update is pending, counts the bone matrices they may need, takes one block for
 * the total and then draws. Counting has to follow stepping and precede drawing, because the
 * trails take their blended matrices from that shared block.
 */
#include "src/stage/after_image.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/circular_buffer.h"
#include "src/human_draw.h"
#include "src/scene/draw_node.h"
#include "src/stage/after_image_trail.h"

namespace {
namespace after_image_action {

AfterImageScratch* g_scratch = nullptr;

// The two-entry trail factory: kind 0 direct, 1 colour.
AfterImageOption* MakeTrail(uint32_t kind) {
    switch (kind) {
    case 0: return new (std::nothrow) AfterImageOptionDirect();
    case 1: return new (std::nothrow) AfterImageOptionColor();
    default: return nullptr;
    }
}

// Managers newest first: the action's list keeps the newest last.
template <class F>
void ForEachManager(CActAfterImage* action, F&& f) {
    // The previous node is read before the call, so f may unlink or delete the manager it is
    // given.
    for (auto* n = action->m_managers.last(); n != nullptr;) {
        auto* prev = n->prev;
        f(n->element);
        n = prev;
    }
}

}  // namespace after_image_action
}  // namespace

// ---- handle

void AfterImageHandle::Detach() {
    if (m_trail != nullptr) m_trail->m_handles.remove(&m_link);
    m_trail = nullptr;
}

// Stopping comes first, since Detach clears the pointer. The trail stays with its manager, which
// goes on updating and drawing it.
void AfterImageHandle::StopAndDetach() {
    if (m_trail != nullptr) m_trail->Stop();
    Detach();
}

// ---- trail base

AfterImage::~AfterImage() {
    // Handles may outlive the trail: each is unlinked and its pointer nulled, so a later Detach or
    // StopAndDetach on it does nothing.
    while (auto* n = m_handles.first()) {
        m_handles.remove(n);
        n->element->m_trail = nullptr;
    }
    if (m_manager != nullptr) m_manager->m_trails.remove(&m_link);
    m_manager = nullptr;
}

// A handle follows one trail at a time, so its link leaves the old trail's list before it joins
// this one.
void AfterImage::AttachHandle(AfterImageHandle* handle) {
    handle->Detach();
    m_handles.push_back(&handle->m_link);
    handle->m_trail = this;
}

// ---- manager

AfterImageMngr::~AfterImageMngr() {
    while (auto* n = m_trails.last()) delete n->element;
    if (m_link.list != nullptr) m_link.list->remove(&m_link);
}

AfterImageMngr* AfterImageMngr::Create() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* manager = new (std::nothrow) AfterImageMngr();
    vqd::heap_pop_category();
    if (manager == nullptr) return nullptr;
    // A manager that no action lists would not be stepped or drawn, so a failed registration gives
    // up the manager too.
    if (!CActAfterImage::RegisterManager(manager)) {
        delete manager;
        return nullptr;
    }
    return manager;
}

// The action's destructor unlinks managers that live on; one that outlasted its action is entered
// here into the next.
bool AfterImageMngr::EnsureRegistered() {
    CActAfterImage* action = CActAfterImage::Instance();
    if (action != nullptr && m_link.list == &action->m_managers) return true;
    return CActAfterImage::RegisterManager(this);
}

bool AfterImageMngr::AddImage(AfterImageHandle* handle, const AfterImageDesc& desc) {
    if (desc.source == nullptr || desc.source->m_palette == nullptr) return false;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    AfterImageOption* trail = after_image_action::MakeTrail(desc.kind);
    bool ok = trail != nullptr && trail->Init(desc);
    vqd::heap_pop_category();
    if (!ok) {
        delete trail;
        return false;
    }
    // The trail is tied to the manager only after Init has succeeded, so deleting a failed one
    // above leaves the manager's list untouched.
    trail->m_manager = this;
    m_trails.push_back(&trail->m_link);
    if (handle != nullptr) trail->AttachHandle(handle);
    return true;
}

// Index 0 is the newest trail; an index past the oldest gives null.
AfterImage* AfterImageMngr::TrailAt(uint32_t i) const {
    auto* n = m_trails.last();
    for (; n != nullptr && i > 0; --i) n = n->prev;
    return n != nullptr ? n->element : nullptr;
}

// The n trails kept are the newest: with A, B and C added in that order and n = 1, A and B are
// deleted at once, without fading.
void AfterImageMngr::KeepFirst(uint32_t n) {
    // The newest are at the end of the list: delete from the front while too many remain.
    while (m_trails.count() > n) delete m_trails.first()->element;
}

void AfterImageMngr::StopAll() {
    for (auto* n = m_trails.last(); n != nullptr; n = n->prev) n->element->Stop();
}

void AfterImageMngr::UpdateAll() {
    for (auto* n = m_trails.last(); n != nullptr;) {
        auto* prev = n->prev;
        // False means the trail has ended. Its destructor unlinks it, which is why prev was read
        // beforehand.
        if (!n->element->Update()) delete n->element;
        n = prev;
    }
}

uint32_t AfterImageMngr::CountMatrices() const {
    uint32_t sum = 0;
    for (auto* n = m_trails.last(); n != nullptr; n = n->prev) sum += n->element->CountMatrices();
    return sum;
}

void AfterImageMngr::DrawAll() {
    for (auto* n = m_trails.last(); n != nullptr; n = n->prev) n->element->Draw();
}

void StopAllAfterImages() {
    if (CActAfterImage* action = CActAfterImage::Instance())
        after_image_action::ForEachManager(action, [](AfterImageMngr* m) { m->StopAll(); });
}

bool CHumanDraw::AddAfterImage(AfterImageHandle* handle, const AfterImageDesc& desc) {
    if (m_afterImages == nullptr) {
        m_afterImages = AfterImageMngr::Create();
        if (m_afterImages == nullptr) return false;
    } else if (!m_afterImages->EnsureRegistered()) {
        return false;
    }
    return m_afterImages->AddImage(handle, desc);
}

void CHumanDraw::DeleteAfterImage() {
    delete m_afterImages;
    m_afterImages = nullptr;
}

void LimitAndStopHumanAfterImages(CHumanDraw* draw, uint32_t limit) {
    if (draw == nullptr || draw->m_afterImages == nullptr) return;
    draw->m_afterImages->KeepFirst(limit);
    draw->m_afterImages->StopAll();
}

// ---- scratch block

AfterImageMatrix* AfterImageScratch::Take(uint32_t n) {
    // A request is met whole or not at all: with 100 matrices left and 60 bones, the first Take
    // leaves 40 and the second returns null.
    if (cursor == nullptr || n > remaining) return nullptr;
    AfterImageMatrix* block = cursor;
    cursor += n;
    remaining -= n;
    return block;
}

AfterImageScratch* GetAfterImageScratch() { return after_image_action::g_scratch; }

// ---- action

CActAfterImage::CActAfterImage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    Instance() = this;
    after_image_action::g_scratch = &m_scratch;
}

CActAfterImage::~CActAfterImage() {
    // The managers belong to their character draws: only take them out of the list.
    while (auto* n = m_managers.first()) m_managers.remove(n);
    // Cleared only while it still points at this action's block, so an action constructed in the
    // meantime keeps its own.
    if (after_image_action::g_scratch == &m_scratch) after_image_action::g_scratch = nullptr;
    if (Instance() == this) Instance() = nullptr;
}

bool CActAfterImage::RegisterManager(AfterImageMngr* manager) {
    if (manager == nullptr) return false;
    if (Instance() == nullptr) CreateAction(kAfterImageActionId, GetActionById(1));
    // Read again because the new action's constructor sets Instance(); it is still null when
    // creation failed.
    CActAfterImage* action = Instance();
    if (action == nullptr) return false;
    action->m_managers.push_back(&manager->m_link);
    return true;
}

// Only sets a flag: several updates before the next draw still make one step, and draws without an
// update between them do not advance the trails.
void CActAfterImage::Update() { m_updatePending = 1; }

void CActAfterImage::CreateDrawNode() { new CDrawBase(this, nullptr, kAfterImagePassMask, 1); }

void CActAfterImage::Draw() {
    if (m_managers.empty()) return;
    if (m_updatePending != 0) {
        m_updatePending = 0;
        after_image_action::ForEachManager(this, [](AfterImageMngr* m) { m->UpdateAll(); });
        uint32_t total = 0;
        after_image_action::ForEachManager(this, [&total](AfterImageMngr* m) { total += m->CountMatrices(); });
        m_scratch = AfterImageScratch{};
        circular_buffer* ring = circular_buffer::matrices();
        if (total > 0 && ring != nullptr) {
            void* block = ring->take(static_cast<size_t>(total) * sizeof(AfterImageMatrix));
            if (block != nullptr) {
                m_scratch.base = static_cast<AfterImageMatrix*>(block);
                m_scratch.capacity = total;
            }
        }
    }
    // Each run starts again at the beginning of the block; without this a second run would find it
    // used up.
    m_scratch.remaining = m_scratch.capacity;
    m_scratch.cursor = m_scratch.base;
    after_image_action::ForEachManager(this, [](AfterImageMngr* m) { m->DrawAll(); });
}

/*
 * Steps registered updaters through their life: a new one waits in the pending list until its
 * Setup succeeds, then sits in one of three group lists until it reports itself inactive and is
 * released. Drawing is separate: an updater enters draw lists with further links through
 * MoveEffectUpdaterToGroup, and Draw picks the lists by the current scene pass. Which list a link
 * is in is the state, so moving the link is what changes it.
 */
#include "src/stage/effect_update.h"

#include <cfloat>

#include "src/action/action_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace effect_update {

// The draw lists of each scene pass, in the order they run; -1 ends a row.
struct PassLists {
    int32_t pass;
    int32_t lists[2];
};
// The passes here match the bits of kEffectUpdatePassMask. A new row needs its bit in the mask
// too, and a pass without a row draws nothing.
constexpr PassLists kPassLists[] = {
    {1, {0, -1}},  {4, {1, -1}},  {10, {2, -1}}, {12, {3, 4}},  {13, {5, -1}},
    {14, {6, 7}},  {18, {8, 9}},  {19, {10, -1}}, {21, {11, -1}},
};

}  // namespace effect_update
}  // namespace

CActEffectUpdateManager::CActEffectUpdateManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActEffectUpdateManager::~CActEffectUpdateManager() {
    ReleaseAll(m_pending);
    for (UpdaterLink& group : m_groups) ReleaseAll(group);
    // The vertex-format hold and the list heads go with the members.
}

void CActEffectUpdateManager::ReleaseAll(UpdaterLink& head) {
    while (EffectUpdater* updater = head.next_owner()) {
        // Unlinked first, so the loop finds a new first updater each time, whatever Release does
        // with this one.
        updater->m_registration.unlink();
        updater->Release();
    }
}

CActEffectUpdateManager* CActEffectUpdateManager::Get() {
    return dynamic_cast<CActEffectUpdateManager*>(GetActionById(kEffectUpdateManagerActionId));
}

EffectUpdater* CActEffectUpdateManager::FirstInGroup(int32_t group) const {
    return group >= 0 && group < kEffectUpdateGroupCount ? m_groups[group].next_owner() : nullptr;
}

UpdaterLink* CActEffectUpdateManager::DrawListHead(int32_t list) {
    return list >= 0 && list < kEffectDrawListCount ? &m_drawLists[list] : nullptr;
}

void CActEffectUpdateManager::Update() {
    // Set up the pending updaters; a ready one moves to the front of its group (so a group-0 updater is
    // advanced in this same update).
    EffectUpdater* next = nullptr;
    for (EffectUpdater* u = m_pending.next_owner(); u != nullptr; u = next) {
        // Taken before Setup, because a ready updater leaves this list for its group. One whose
        // Setup returns 0 stays and is asked again in the next update.
        next = u->m_registration.next_owner();
        if (u->Setup() == 0) continue;
        // Both lists fill from the front, so updaters A and B registered in that order wait as B,
        // A and, when ready together, run as A, B.
        u->m_registration.insert_after(m_groups[u->m_group]);
    }
    RunGroup(0);
}

void CActEffectUpdateManager::PostUpdate() { RunGroup(1); }

void CActEffectUpdateManager::LateUpdate() { RunGroup(2); }

void CActEffectUpdateManager::RunGroup(int32_t group) {
    EffectUpdater* next = nullptr;
    for (EffectUpdater* u = m_groups[group].next_owner(); u != nullptr; u = next) {
        next = u->m_registration.next_owner();
        // RunGroup calls nothing else on a live updater, so IsActive is also the step that
        // advances it.
        if (u->IsActive() != 0) continue;
        u->m_registration.unlink();
        u->Release();  // its destructor takes its draw links out of the draw lists
    }
}

void CActEffectUpdateManager::CreateDrawNode() {
    auto* node = new CDrawBase(this, nullptr, kEffectUpdatePassMask, 1);
    node->m_cameraDepth[0] = FLT_MAX;
}

void CActEffectUpdateManager::Draw() {
    const int32_t pass = SceneCameras.currentPass;
    for (const effect_update::PassLists& row : effect_update::kPassLists) {
        if (row.pass != pass) continue;
        for (int32_t list : row.lists)
            if (list >= 0) RunDrawList(list);
        return;
    }
}

void CActEffectUpdateManager::RunDrawList(int32_t list) {
    // The next link is read after RunPass returns, so RunPass must leave the current link in its
    // list.
    for (UpdaterLink* link = m_drawLists[list].next_link(); link != nullptr; link = link->next_link())
        if (EffectUpdater* owner = link->owner()) owner->RunPass(list);
}

int32_t RegisterEffectUpdater(EffectUpdater* updater, int32_t group) {
    if (updater == nullptr || group < 0 || group >= kEffectUpdateGroupCount) return 0;
    CActEffectUpdateManager* manager = CActEffectUpdateManager::Get();
    if (manager == nullptr) {
        // Without an action manager nothing could own the action.
        if (g_pActionManager == nullptr) return 0;
        CreateAction(kEffectUpdateManagerActionId, GetActionById(kStageActionId));
        manager = CActEffectUpdateManager::Get();
        if (manager == nullptr) return 0;
    }
    // Update indexes m_groups with this value unchecked; the range test above is what keeps it
    // valid.
    updater->m_group = group;
    updater->m_registration.insert_after(manager->m_pending);
    return 1;
}

void MoveEffectUpdaterToGroup(EffectUpdater* /*updater*/, int32_t drawList, UpdaterLink* link) {
    if (link == nullptr) return;
    link->unlink();
    CActEffectUpdateManager* manager = CActEffectUpdateManager::Get();
    if (manager == nullptr || drawList < 0 || drawList >= kEffectDrawListCount) return;
    link->insert_after(manager->m_drawLists[drawList]);
}

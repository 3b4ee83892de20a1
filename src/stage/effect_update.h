// The effect update manager (action 58): the scheduler of every effect-manager singleton. An updater
// registers once; each frame the manager sets up the pending ones, advances each group in its update pass
// (group 0 update, 1 post-update, 2 late update), releases those that finish, and during the scene passes
// calls every updater once for each draw list it entered. It owns no effect state of its own.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/effect_updater.h"
#include "src/effect/effect_vertex_format.h"

constexpr int32_t kEffectUpdateManagerActionId = 58;
constexpr int32_t kEffectUpdateGroupCount = 3;
constexpr int32_t kEffectDrawListCount = 12;
// Scene passes 1, 4, 10, 12, 13, 14, 18, 19 and 21.
constexpr uint32_t kEffectUpdatePassMask = 0x2C7412;

class CActEffectUpdateManager : public CActionBase, public EffectUpdaterTypes {
public:
    CActEffectUpdateManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Releases every updater still registered, pending ones first, then groups 0, 1 and 2.
    ~CActEffectUpdateManager() override;

    void Update() override;
    void PostUpdate() override;
    void LateUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    // The live manager, or null.
    static CActEffectUpdateManager* Get();

    // The first owner of the pending list, of a group list (null for a group outside 0..2), and a draw
    // list's head (null outside 0..11), for walks from outside.
    EffectUpdater* FirstPending() const { return m_pending.next_owner(); }
    EffectUpdater* FirstInGroup(int32_t group) const;
    UpdaterLink* DrawListHead(int32_t list);

private:
    friend int32_t RegisterEffectUpdater(EffectUpdater* updater, int32_t group);
    friend void MoveEffectUpdaterToGroup(EffectUpdater* updater, int32_t drawList, UpdaterLink* link);

    void RunGroup(int32_t group);
    void RunDrawList(int32_t list);
    static void ReleaseAll(UpdaterLink& head);

    UpdaterLink m_pending;
    UpdaterLink m_groups[kEffectUpdateGroupCount];
    UpdaterLink m_drawLists[kEffectDrawListCount];
    EffectVertexFormatRef m_vertexFormats;
};

// Registers an effect manager in update group 0..2, creating action 58 (under the stage action when there
// is one) when it is missing. 0 when the action cannot be had or the group is outside 0..2; else 1.
int32_t RegisterEffectUpdater(EffectUpdater* updater, int32_t group);
// Moves a draw link to the front of draw list 0..11 (called from Setup). The link's owner is the updater
// whose RunPass that list calls. Without a manager, or with an index outside 0..11, the link only leaves
// the list it was in.
void MoveEffectUpdaterToGroup(EffectUpdater* updater, int32_t drawList, UpdaterLink* link);

/*
 * Keeps a fixed pool of mask entries, each owned by an id key, and draws one shared stage mesh at
 * the matrix of each active entry. The constructor allocates the pool and looks up the mesh. A
 * user claims an entry with AddMask, switches it with SetMaskActive, which also captures where to
 * draw, and gives it back with RemoveMask. Draw then walks the pool, and does nothing when the
 * mesh or the pool could not be had.
 */
#include "src/minigame/32BoatChase/mgbc_zozorir_mask.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/app/id_key.h"
#include "src/minigame/32BoatChase/mgbc_mesh_draw.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/util/math_helper.h"

namespace {
namespace mgbc_mask {

constexpr int32_t kStageActionId = 7;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The none key is what marks an entry as free for AddMask; clearing the flags also stops it from
// being drawn.
void FreeEntry(BcMaskEntry& e) {
    IdKeySetNone(e.key);
    e.flags = 0;
    std::memcpy(e.matrix, kIdentity, sizeof e.matrix);
}

// The three set-ups of the mask's draw: group flags, blend mode and the low bits of the render state.
struct MaskGroup {
    uint16_t flags;
    int32_t blend, colorWrite;
};
// A part is drawn in a row when its attribute shares any bit with the row's flags: 0x20 matches
// the first row, 0x04 the second, and 0x01 none.
constexpr MaskGroup kGroups[3] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};

// The node matrices of the mask mesh placed by a matrix: storage grown once and reused.
std::vector<float>& NodeStorage() {
    static std::vector<float> storage;
    return storage;
}

}  // namespace mgbc_mask
}  // namespace

CActionMgBcZoZorirMask::CActionMgBcZoZorirMask(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    AllocateMasks();
    FindMaskMesh();
}

CActionMgBcZoZorirMask::~CActionMgBcZoZorirMask() { FreeMasks(); }

void CActionMgBcZoZorirMask::FindMaskMesh() {
    m_mesh = nullptr;
    // Without the stage action the mesh stays null. The search uses the area that is current at
    // this moment, so the stage must be there before this action is constructed.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(mgbc_mask::kStageActionId));
    if (stage == nullptr) return;
    const uint16_t id = stage->GetStageId() == kMgBcMaskFishingStage ? kMgBcMaskMeshIdFishingStage : kMgBcMaskMeshId;
    m_mesh = FindStageMeshById(stage, id, stage->streaming.currentArea);
}

void CActionMgBcZoZorirMask::AllocateMasks() {
    // Frees an earlier pool first, so a repeated call does not leak it. If the allocation then
    // fails, m_entries stays null, which the other methods test for.
    FreeMasks();
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    void* block = vqd::heap_alloc_tagged(sizeof(BcMaskEntry) * kMgBcMaskEntries, __FILE__, __LINE__);
    if (block == nullptr) return;
    std::memset(block, 0, sizeof(BcMaskEntry) * kMgBcMaskEntries);
    m_entries = static_cast<BcMaskEntry*>(block);
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i) mgbc_mask::FreeEntry(m_entries[i]);
}

void CActionMgBcZoZorirMask::FreeMasks() {
    if (m_entries != nullptr) vqd::heap_free(m_entries);
    m_entries = nullptr;
}

// The first free entry is taken and starts inactive; with a full pool the call has no effect. Keys
// are not compared, so adding one twice uses two entries: SetMaskActive reaches the first,
// RemoveMask frees both.
void CActionMgBcZoZorirMask::AddMask(const uint32_t* key) {
    if (m_entries == nullptr || key == nullptr) return;
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i) {
        BcMaskEntry& e = m_entries[i];
        if (!IdKeyIsNone(e.key)) continue;
        std::memcpy(e.key, key, sizeof e.key);
        e.flags = 0;
        std::memcpy(e.matrix, mgbc_mask::kIdentity, sizeof e.matrix);
        return;
    }
}

void CActionMgBcZoZorirMask::RemoveMask(const uint32_t* key) {
    if (m_entries == nullptr || key == nullptr || IdKeyIsNone(key)) return;
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i)
        if (IdKeyEquals(m_entries[i].key, key)) mgbc_mask::FreeEntry(m_entries[i]);
}

void CActionMgBcZoZorirMask::SetMaskActive(const uint32_t* key, bool on) {
    if (m_entries == nullptr || key == nullptr || IdKeyIsNone(key)) return;
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i) {
        BcMaskEntry& e = m_entries[i];
        if (!IdKeyEquals(e.key, key)) continue;
        if (on) {
            e.flags |= kMgBcMaskActive;
            const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
            // The matrix is a copy of the calling thread's current stack top, so the caller sets
            // up its transform before this call. Later stack changes do not move the mask; another
            // call with on set refreshes it. Without a stack the previous matrix stays.
            if (stack != nullptr && stack->top != nullptr) std::memcpy(e.matrix, stack->top, sizeof e.matrix);
        } else {
            e.flags &= ~kMgBcMaskActive;
        }
        return;
    }
}

void CActionMgBcZoZorirMask::CreateDrawNode() {
    if (auto* node = new (std::nothrow) CDrawBase(this, nullptr, kMgBcMaskPassMask, 1))
        node->m_sortKeyOpaque = kMgBcMaskSortKey;
}

void CActionMgBcZoZorirMask::Draw() {
    if (m_mesh == nullptr || m_entries == nullptr) return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    IStagePartNodeMesh* nodes = StagePartNodeMeshOf(m_mesh);
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i) {
        const BcMaskEntry& e = m_entries[i];
        if ((e.flags & kMgBcMaskActive) == 0) continue;
        // When there is no stack or the push fails, the entry's own matrix is used directly, so
        // the mask is still drawn.
        const bool pushed = stack != nullptr && stack->push();
        if (pushed) stack->load(e.matrix);
        const float* top = pushed ? stack->top : e.matrix;
        BcNodeMatrices posed = nullptr;
        if (nodes != nullptr && nodes->NodeCount() > 0) {
            std::vector<float>& storage = mgbc_mask::NodeStorage();
            // Sixteen floats per node, so 5 nodes need 80. The pointer is taken after the resize,
            // which may move the data, and the next entry overwrites the same storage, so posed is
            // good only for this entry's draws.
            if (storage.size() < size_t(nodes->NodeCount()) * 16) storage.resize(size_t(nodes->NodeCount()) * 16);
            auto* out = reinterpret_cast<float(*)[4][4]>(storage.data());
            nodes->CalcNodeMatrices(reinterpret_cast<const float(*)[4]>(top), nullptr, 0, out);
            posed = out;
        }
        // Must come before the pop, because top may point into the stack slot that the pop gives
        // up.
        vqd::gs_set_world_matrix(top);
        if (pushed) stack->pop();
        vqd::gs_mesh_set_stencil(false);
        for (const mgbc_mask::MaskGroup& g : mgbc_mask::kGroups) {
            // Skipping a group that the mesh lacks saves setting its colour-write and blend modes
            // for nothing.
            if (!BcMeshHasGroup(m_mesh, g.flags)) continue;
            StagePartsSetColorWriteMode(g.colorWrite);
            BcDrawMeshGroups(m_mesh, g.flags, g.blend, posed);
        }
        vqd::gs_mesh_set_stencil(true);
    }
}

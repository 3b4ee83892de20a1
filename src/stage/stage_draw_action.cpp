/*
 * Carries the stage's deferred mesh parts into the depth-sorted passes and switches its optional
 * nodes. A submission reaches AddSortObject through the installed hook, claims the next ready-made
 * object, fills it and registers it; the object's Draw later runs the stored function under the
 * stored world matrix. The objects come from one pooled block that the action creates and frees,
 * and submissions are accepted only between TakeSortObjects and ReleaseSortObjects. Update rewinds
 * the submission counters and then prepares the meshes of the loaded stage blocks.
 */
#include "src/stage/stage_draw_action.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/mesh_stage.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_state.h"

namespace {
namespace stage_draw_action_impl {

constexpr uint32_t kGroupModeBits = 0x1FD7FF;
// The name the sort-object pool's block is recorded under in the heap's allocation records.
constexpr const char* kSortPoolName = "CStageDrawSortObject,otl::Pool::AllocCategory<eHEAP_CATEGORY_INSTANCE>";

// The pool of sort objects: one block of 1,024, chained in address order; a free object's first word points
// to the next free one.
struct SortObjectPool {
    void* block = nullptr;
    void* head = nullptr;
};
// Global because the objects' operator delete receives only a pointer and has to find the free
// list by itself. The list is changed without a lock, so taking and deleting objects must not
// overlap between threads.
SortObjectPool g_sortPool;

void PoolCreate() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The class holds a 16-byte aligned matrix, so its size is a multiple of 16 and every object
    // in the aligned block is aligned too.
    const size_t size = sizeof(CStageDrawSortObject);
    g_sortPool.block = vqd::heap_alloc_aligned_tagged(size * CActionStageDraw::kSortObjectCount, 16, kSortPoolName, __LINE__);
    vqd::heap_pop_category();
    // Cleared before the null test, so a failed allocation leaves an empty list and PoolTake
    // returns null.
    g_sortPool.head = nullptr;
    if (g_sortPool.block == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(g_sortPool.block);
    // Runs backwards so that the head ends on object 0: object 1023 gets a null link, object 1022
    // gets the address of 1023, and so on.
    for (uint32_t i = CActionStageDraw::kSortObjectCount; i-- > 0;) {
        void* object = bytes + size * i;
        std::memcpy(object, &g_sortPool.head, sizeof(void*));
        g_sortPool.head = object;
    }
}

// Pops the head of the free list, or returns null when it is empty. The result is raw storage
// whose first word still holds the old link; the caller constructs the object in place.
void* PoolTake() {
    void* object = g_sortPool.head;
    if (object != nullptr) std::memcpy(&g_sortPool.head, object, sizeof(void*));
    return object;
}

// All objects must be back in the pool by now, since a later delete would write its link into the
// freed block.
void PoolFree() {
    vqd::heap_free(g_sortPool.block);
    g_sortPool = {};
}

CActionStageDraw* DrawAction() { return dynamic_cast<CActionStageDraw*>(GetActionById(kStageDrawActionId)); }

// Passes a null fn along with the body, which makes the object's Draw take its meshBody branch
// with the mesh and record as arguments.
void SortHook(uint32_t passMask, CStageMesh* owner, StageObjectRecord* record, StageObjectBody body, float depth,
              const float (*world)[4]) {
    CActionStageDraw* action = DrawAction();
    if (action == nullptr) return;
    action->AddSortObject(passMask, owner, record, depth, nullptr, body, world);
}


}  // namespace stage_draw_action_impl
}  // namespace

bool IsHazuroStage() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr && stage->GetStageId() == ST_HAZURO;
}

// ---- sort objects

void CStageDrawSortObject::operator delete(void* p) {
    using namespace stage_draw_action_impl;
    if (p == nullptr) return;
    // The destructor has already run, so the first word is free to hold the link. The object
    // becomes the head and is the next one handed out.
    std::memcpy(p, &g_sortPool.head, sizeof(void*));
    g_sortPool.head = p;
}

// The pass runs after the submitter has moved on, so the world matrix has to be set again from the
// stored copy. fn wins if both functions are set.
void CStageDrawSortObject::Draw() {
    vqd::gs_set_world_matrix(&world[0][0]);
    if (fn != nullptr) fn(data, part);
    else if (meshBody != nullptr) meshBody(static_cast<CStageMesh*>(data), static_cast<StageObjectRecord*>(part));
}

// ---- flex draws

CStageFlexDrawBase::~CStageFlexDrawBase() { delete node; }

// The registered flag makes repeated calls harmless, and UnregisterAll acts only after a
// registration.
void CStageFlexDrawBase::RegisterAll() {
    if (registered != 0 || node == nullptr) return;
    node->Register(1);
    registered = 1;
}

void CStageFlexDrawBase::UnregisterAll() {
    if (registered == 0 || node == nullptr) return;
    node->Unregister();
    registered = 0;
}

CStageFlexDrawGroupBase::~CStageFlexDrawGroupBase() {
    for (uint32_t i = 0; i < count; ++i) delete entries[i];
    delete[] entries;
}

void CStageFlexDrawGroupBase::RegisterAll() {
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i] != nullptr) entries[i]->RegisterAll();
}

void CStageFlexDrawGroupBase::UnregisterAll() {
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i] != nullptr) entries[i]->UnregisterAll();
}

// Slots follow creation order, not draw order: slot 1 has key 7, while the decals in slots 2 to 5
// have keys 3 to 6. Mask 8192 is bit 13, so all six draw in pass 13.
CStageFlexDrawGlare::CStageFlexDrawGlare() {
    using R = CStageDataRender;
    count = 6;
    entries = new CStageFlexDrawBase*[6];
    entries[0] = new CStageFlexDrawT<CDrawStageData<&R::DrawOpaqueGlare>, 8192>(0);
    entries[1] = new CStageFlexDrawT<CDrawStageData<&R::DrawTranslGlare>, 8192>(7);
    for (uint32_t i = 0; i < 4; ++i)
        entries[2 + i] = new CStageFlexDrawDecalT<CDrawStageDataDecal<&R::DrawDecalGlare>, 8192>(i);
}

CStageFlexDrawWater::CStageFlexDrawWater() {
    const uint32_t stageFlags = GetStageFlags();
    // Leaves count at 0 and entries null, which the group's loops and destructor accept. Flags
    // 0x80 alone end here, 0x20 gives one node and 0xA0 gives two.
    if ((stageFlags & 0x20) == 0) return;
    count = (stageFlags & 0xA0) == 0xA0 ? 2 : 1;
    entries = new CStageFlexDrawBase*[count];
    entries[0] = new CStageFlexDrawT<CDrawStage<&StageDrawWater>, 1664>(2);
    if (count == 2) entries[1] = new CStageFlexDrawT<CDrawStage<&StageDrawWaterLuminanceMap>, 16>(2);
}

// ---- the action

CActionStageDraw::CActionStageDraw(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace stage_draw_action_impl;
    m_modeMask |= kGroupModeBits;
    PoolCreate();
    glareSwitch = new CSwitchT<CStageFlexDrawGlare>();
    reflectionSwitch = new CSwitchT<CStageFlexDrawReflection>();
    waterSwitch = new CSwitchT<CStageFlexDrawWater>();
    // Installed last, once the pool exists. Submissions are still dropped until TakeSortObjects
    // sets its flag.
    g_StageSortObjectHook = &SortHook;
}

CActionStageDraw::~CActionStageDraw() {
    using namespace stage_draw_action_impl;
    // The hook goes first so that no new submission starts during teardown, and only if it is
    // still this one. The objects must then be released before PoolFree.
    if (g_StageSortObjectHook == &SortHook) g_StageSortObjectHook = nullptr;
    ReleaseSortObjects();
    delete glareSwitch;
    delete reflectionSwitch;
    delete waterSwitch;
    PoolFree();
}

void CActionStageDraw::TakeSortObjects() {
    using namespace stage_draw_action_impl;
    if ((flags & kFlagSortObjectsTaken) != 0) return;
    for (CStageDrawSortObject*& entry : sortObjects) {
        void* memory = PoolTake();
        // An entry stays null when the pool has run dry; AddSortObject skips such an entry.
        entry = memory != nullptr ? new (memory) CStageDrawSortObject(this) : nullptr;
    }
    usedCount.store(0, std::memory_order_relaxed);
    flags |= kFlagSortObjectsTaken;
}

void CActionStageDraw::ReleaseSortObjects() {
    if ((flags & kFlagSortObjectsTaken) == 0) return;
    for (CStageDrawSortObject*& entry : sortObjects) {
        // Runs the destructor and then the class's own operator delete, which returns the storage
        // to the pool instead of the heap.
        delete entry;
        entry = nullptr;
    }
    flags &= ~kFlagSortObjectsTaken;
}

void CActionStageDraw::AddSortObject(uint32_t passMask, void* data, void* part, float depth,
                                     CStageDrawSortObject::DrawFn fn, StageObjectBody meshBody,
                                     const float (*world)[4]) {
    if ((flags & kFlagSortObjectsTaken) == 0) return;
    // Each caller gets a different index, so threads fill their objects without a lock. The
    // counter keeps rising past the limit: the 1,024th submission gets index 1023, the next gets
    // 1024 and is dropped.
    const uint32_t i = usedCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kSortObjectCount) return;
    CStageDrawSortObject* object = sortObjects[i];
    if (object == nullptr) return;
    // The objects are constructed with pass mask 0, so the mask of this submission is supplied
    // here.
    object->Setup(this, nullptr, passMask, 0);
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (world != nullptr) {
        std::memcpy(object->world, world, sizeof object->world);
    } else if (c != nullptr) {
        std::memcpy(object->world, c->transform.world.m, sizeof object->world);
    } else {
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) object->world[r][k] = r == k ? 1.0f : 0.0f;
    }
    object->data = data;
    object->part = part;
    // Both function fields are written every time, because a reused object still holds those of an
    // earlier frame.
    object->fn = fn;
    object->meshBody = meshBody;
    object->m_cameraDepth[0] = depth;
    // Comes last, when the matrix, arguments and depth are all in place.
    object->Register(0);
}

void CActionStageDraw::Update() {
    using namespace stage_draw_action_impl;
    // The next submission starts again at object 0 and overwrites the previous frame's data. This
    // happens even when no stage is loaded.
    if ((flags & kFlagSortObjectsTaken) != 0) usedCount.store(0, std::memory_order_relaxed);
    StageDrawNodesReset();
    CActionBase* stage = GetActionById(kStageActionId);
    if (stage == nullptr || !IsStageLoaded()) return;
    // Two full walks: every block has its matrices set before the first block's flags are reset.
    StageForEachBlock(&stage_draw_nodes_detail::VisitBlock<&CStageDataRender::SetMeshMatrices>, 0);
    StageForEachBlock(&stage_draw_nodes_detail::VisitBlock<&CStageDataRender::ResetMeshFlags>, 0);
}

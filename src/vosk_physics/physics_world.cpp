// Physics worlds, start-up and shutdown, the frame step and its jobs, static polygons from the collision
// world, and the surface material table.
#include "src/vosk_physics/physics_world.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/library_context.h"
#include "engine/physics/actor_base.h"
#include "engine/physics/rigid_body.h"
#include "engine/system/debug_output.h"
#include "engine/system/task_thread.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "src/reactive_object/reactive_pre_physics.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_data_block.h"
#include "src/vosk_physics/actor_walks.h"

namespace ops {

namespace {
namespace world_step {

PhysicsWorld g_worlds[kPhysicsWorlds];
int32_t g_sweep_flag = 0;
PhysicsFrameStats g_stats;
constexpr int32_t kStageActionId = 7;

// Work memory when the engine's scratch block is missing or too small for the gather areas and a job list.
constexpr uint64_t kFallbackScratch = kJobListOffset + uint64_t(kJobEntryBytes) * 16384;
uint8_t* g_fallback_scratch = nullptr;

struct MaterialRow {
    uint8_t first, last;
    float restitution, friction, slow_friction;
};
constexpr MaterialRow kMaterialRows[] = {
    {0, 0, 0.209f, 0.94f, 0.98f},   {1, 2, 0.2f, 0.9f, 0.95f},      {3, 4, 0.19f, 0.94f, 0.98f},
    {5, 5, 0.2f, 0.92f, 0.94f},     {6, 6, 0.19f, 0.94f, 0.97f},    {7, 7, 0.19f, 0.9f, 0.94f},
    {8, 8, 0.17f, 0.94f, 0.97f},    {9, 9, 0.08f, 0.98f, 1.0f},     {10, 10, 0.03f, 1.0f, 1.0f},
    {11, 11, 0.19f, 0.95f, 0.98f},  {12, 12, 0.2f, 0.89f, 0.94f},   {13, 13, 0.18f, 0.89f, 0.94f},
    {14, 14, 0.11f, 0.94f, 0.98f},  {15, 15, 0.12f, 0.96f, 1.0f},   {16, 16, 0.04f, 1.0f, 1.0f},
    {17, 17, 0.05f, 0.96f, 0.98f},  {18, 18, 0.14f, 0.85f, 0.91f},  {19, 19, 0.18f, 0.83f, 0.87f},
    {20, 20, 0.19f, 0.94f, 0.97f},  {21, 21, 0.14f, 0.98f, 1.0f},   {22, 22, 0.16f, 0.94f, 0.97f},
    {23, 23, 0.08f, 0.98f, 1.0f},   {24, 24, 0.04f, 0.99f, 1.0f},   {25, 25, 0.19f, 0.8f, 0.85f},
    {26, 26, 0.05f, 0.96f, 0.98f},  {27, 27, 0.04f, 1.0f, 1.0f},    {28, 28, 0.09f, 0.94f, 0.97f},
    {29, 29, 0.04f, 1.0f, 1.0f},    {30, 30, 0.19f, 0.94f, 0.98f},  {31, 31, 0.14f, 0.85f, 0.91f},
    {32, 32, 0.18f, 0.89f, 0.94f},  {33, 34, 0.08f, 0.98f, 1.0f},   {35, 35, 0.11f, 0.94f, 0.98f},
    {36, 63, 0.19f, 0.94f, 0.98f},  {64, 64, 0.209f, 0.94f, 0.98f}, {65, 65, 0.187f, 0.94f, 0.97f},
    {66, 66, 0.198f, 0.92f, 0.97f}, {67, 67, 0.154f, 0.98f, 1.0f},  {68, 68, 0.22f, 0.89f, 0.94f},
    {69, 71, 0.022f, 0.98f, 1.0f},  {72, 72, 0.22f, 0.8f, 0.8f},    {73, 73, 0.209f, 0.94f, 0.97f},
    {74, 74, 0.209f, 0.9f, 0.96f},  {75, 76, 0.22f, 0.9f, 0.95f},   {77, 77, 0.033f, 0.98f, 1.0f},
    {78, 255, 0.209f, 0.94f, 0.98f},
};

struct MaterialTable {
    ct::vec4 rows[256];
    MaterialTable() {
        for (const MaterialRow& r : kMaterialRows)
            for (uint32_t i = r.first; i <= r.last; ++i) rows[i] = ct::vec4{r.restitution, r.friction, r.slow_friction, 0};
    }
};
const MaterialTable g_materials;

// The work memory of the frame step and its size.
uint8_t* scratch(uint64_t* size) {
    vqd::library_context* c = vqd::g_library_context;
    if (c != nullptr && c->scratch_block != nullptr && c->scratch_size >= uint64_t(kJobListOffset) + kJobEntryBytes) {
        *size = c->scratch_size;
        return static_cast<uint8_t*>(c->scratch_block);
    }
    if (g_fallback_scratch == nullptr)
        g_fallback_scratch = static_cast<uint8_t*>(std::aligned_alloc(128, kFallbackScratch));
    *size = g_fallback_scratch != nullptr ? kFallbackScratch : 0;
    return g_fallback_scratch;
}

template <typename T>
bool attach(vqd::cphys_shape_array& a, uint8_t*& cursor, uint32_t capacity) {
    (void)sizeof(T);
    if (a.items == nullptr && cursor != nullptr && (reinterpret_cast<uintptr_t>(cursor) & 7) == 0) {
        a.items = reinterpret_cast<vqd::cphys_shape**>(cursor);
        a.capacity = capacity;
        a.count = 0;
    }
    cursor += sizeof(vqd::cphys_shape*) * capacity;
    return a.items != nullptr;
}

void world_startup(PhysicsWorld& w) {
    constexpr size_t kBlock = sizeof(vqd::cphys_contact) * kWorldContacts +
                              sizeof(vqd::cphys_shape*) * (kWorldStatics + kWorldBodies + kWorldExtra);
    if (w.block == nullptr) w.block = vqd::heap_alloc_aligned_tagged(kBlock, 128, "src/vosk_physics", 263);
    auto* cursor = static_cast<uint8_t*>(w.block);
    if (cursor != nullptr) {
        if (w.contacts.entries == nullptr && (reinterpret_cast<uintptr_t>(cursor) & 15) == 0) {
            w.contacts.entries = reinterpret_cast<vqd::cphys_contact*>(cursor);
            w.contacts.capacity = kWorldContacts;
            w.contacts.count = 0;
        }
        cursor += sizeof(vqd::cphys_contact) * kWorldContacts;
        attach<vqd::cphys_shape*>(w.statics, cursor, kWorldStatics);
        attach<vqd::cphys_shape*>(w.bodies, cursor, kWorldBodies);
        attach<vqd::cphys_shape*>(w.extra, cursor, kWorldExtra);
    }
    if (w.plane_pool == nullptr) w.plane_pool = vqd::create_static_pool<vqd::cphys_static_plane>(kWorldPlanes);
    if (w.triangle_pool == nullptr) w.triangle_pool = vqd::create_static_pool<vqd::cphys_static_triangle>(kWorldTriangles);
    if (w.quad_pool == nullptr) w.quad_pool = vqd::create_static_pool<vqd::cphys_static_quad>(kWorldQuads);
    if (w.bodies.items != nullptr && w.contacts.entries != nullptr)
        w.scene.init(&w.bodies, w.statics.items != nullptr ? &w.statics : nullptr, &w.extra, &w.contacts);
    w.scene.set_time_step(1.0f / 60.0f, 1);
    w.gather = ct::polygon_collector{};
    w.gather.capacity = kWorldGatherCapacity;
    w.gather.options = ct::kCollectorBounds;
}

// A world whose block, arrays or pools could not be had is never stepped.
bool world_ready(const PhysicsWorld& w) {
    return w.block != nullptr && w.bodies.items != nullptr && w.statics.items != nullptr &&
           w.contacts.entries != nullptr && w.triangle_pool != nullptr && w.quad_pool != nullptr &&
           w.scene.lists.bodies != nullptr;
}

void world_shutdown(PhysicsWorld& w) {
    w.scene.shutdown();
    w.extra = vqd::cphys_shape_array{};
    w.bodies = vqd::cphys_shape_array{};
    w.statics = vqd::cphys_shape_array{};
    w.contacts = vqd::cphys_contact_buffer{};
    vqd::destroy_static_pool(w.plane_pool);
    vqd::destroy_static_pool(w.triangle_pool);
    vqd::destroy_static_pool(w.quad_pool);
    w.plane_pool = nullptr;
    w.triangle_pool = nullptr;
    w.quad_pool = nullptr;
    vqd::heap_free(w.block);
    w.block = nullptr;
    w.scene = vqd::cphys_scene{};
}

template <typename Static>
void fill_static(Static& s, const ct::gathered_polygon& g, uint32_t i, int corners) {
    s.material = SurfaceMaterial((g.attribute >> 8) & 0xFF);
    s.normal = g.normal;
    for (int k = 0; k < corners; ++k) s.corner[k] = g.corner[k];
    s.bounds_centre = g.bounds_centre;
    s.bounds_half = g.bounds_half;
    s.flags = (s.flags & 0x0FFFFFFFu) | (g.flags & 0xF0000000u);
    s.user_word = 0xFF000000u | i;
    s.collide_mask = 0;
    s.collide_group = g.mask & ~0x93u;
}

// Every reactive-object layout of the loaded stage: areas in order, each area's blocks in order, each
// block's "LAYOUT" list and then its "LAYARI" list.
template <typename F>
void for_each_stage_layout(F&& f) {
    const auto* stage_action = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    if (stage_action == nullptr || stage_action->m_stageId == -1) return;
    stage_action->VisitStageData([&f](stage::CStageData& block) {
        for (uint32_t kind : {uint32_t(stage::kKindLayout), uint32_t(stage::kKindLayAri)}) {
            CFileBase* const* loaders = block.LoaderArray(kind);
            for (uint32_t i = 0; loaders != nullptr && i < block.Count(kind); ++i)
                if (auto* layout = static_cast<CFileRObjLayout*>(loaders[i])) f(*layout);
        }
    });
}

void run_jobs(PhysicsJobEntry* entries, uint32_t count) {
    // Worlds exist for four participants; a pool with more threads runs the frame on the calling thread.
    if (vqd::mt_task_count() > kPhysicsWorlds) {
        for (uint32_t i = 0; i < count; ++i) PhysicsJob(0, entries, i);
        return;
    }
    vqd::mt_parallel_for(&PhysicsJob, entries, count);
}

// The object walks of a frame, spread over the task threads: each item walks a run of shapes and notes
// their partners, then the pairs are made on the calling thread in the order one walk after the other
// makes them. Pairing changes only the groups, which no walk reads, so the groups come out the same.
// The character walks that open the step go the same way, each item also probing its characters' world
// contacts: a probe only asks the collision world about its own character's move, which neither pairing
// nor another character's contact changes, and each contact is applied after its character's pairs, as
// one character after the other would.
constexpr uint32_t kWalkShapesPerItem = 8;

struct PairWalk {
    std::vector<Grue3Physics::ActorShape*> shapes;  // the shapes that walk, in list order
    std::vector<std::vector<Grue3Physics::ActorShape*>> noted;  // one item's partners, shape after shape
    std::vector<uint32_t> ends;                    // per shape: where its partners end in its item's list
    std::vector<Grue3Physics::WorldContactProbe> probes;  // per shape, for the character walk
};
PairWalk g_pair_walk;
PairWalk g_character_walk;

template <bool kCharacters>
void PairWalkItem(uint32_t, void* context, uint32_t item) {
    auto* w = static_cast<PairWalk*>(context);
    std::vector<Grue3Physics::ActorShape*>& noted = w->noted[item];
    noted.clear();
    const uint32_t first = item * kWalkShapesPerItem;
    const uint32_t end = std::min<uint32_t>(first + kWalkShapesPerItem, uint32_t(w->shapes.size()));
    for (uint32_t i = first; i < end; ++i) {
        if constexpr (kCharacters) {
            CollectCharacterPairs(Grue3Physics::actor_grid(), w->shapes[i], Grue3Physics::kListCharacters, &noted);
            w->probes[i] = Grue3Physics::ProbeWorldContact(*w->shapes[i]);
        } else {
            CollectActorPairs(Grue3Physics::actor_grid(), w->shapes[i], Grue3Physics::kListAll, &noted);
        }
        w->ends[i] = uint32_t(noted.size());
    }
}

// Runs the walks of `w.shapes` on the task threads, then makes the pairs (and, for characters, applies
// the contacts) in list order.
template <bool kCharacters>
void run_walk_items(PairWalk& w) {
    const uint32_t items = uint32_t((w.shapes.size() + kWalkShapesPerItem - 1) / kWalkShapesPerItem);
    if (w.noted.size() < items) w.noted.resize(items);
    w.ends.resize(w.shapes.size());
    if (kCharacters) w.probes.resize(w.shapes.size());
    vqd::mt_parallel_for(&PairWalkItem<kCharacters>, &w, items);
    for (uint32_t item = 0; item < items; ++item) {
        const std::vector<Grue3Physics::ActorShape*>& noted = w.noted[item];
        uint32_t k = 0;
        const uint32_t end = std::min<uint32_t>((item + 1) * kWalkShapesPerItem, uint32_t(w.shapes.size()));
        for (uint32_t i = item * kWalkShapesPerItem; i < end; ++i) {
            for (; k < w.ends[i]; ++k) Grue3Physics::PairActors(w.shapes[i], noted[k]);
            if (kCharacters) Grue3Physics::ApplyWorldContact(w.shapes[i], w.probes[i]);
        }
    }
    if (!w.shapes.empty() && Grue3Physics::actor_grid() != nullptr) Grue3Physics::actor_grid()->current = w.shapes.back();
}

// The walks on the task threads; false when they are to run one after the other here: no task threads,
// or a shape sweeps its motion this frame (a sweep changes what the walks after it see).
bool walk_pairs_on_tasks(ActorShapeList& list) {
    if (vqd::mt_parallel_available() == 0) return false;
    PairWalk& w = g_pair_walk;
    w.shapes.clear();
    for (ActorShapeListNode* n = list.first; n != nullptr; n = n->next) {
        ActorShape* s = n->shape;
        if (s->cell_code == Grue3Physics::kNoCell) continue;
        if (s->actor_type == 1 && (s->state & 3) != 0 && g_sweep_flag == 1) return false;
        if (!(s->state & Grue3Physics::kStateNoActorTests)) w.shapes.push_back(s);
    }
    run_walk_items<false>(w);
    return true;
}

// The characters that walk and touch the world at the start of the step, in list order.
bool walks_as_character(const Grue3Physics::ActorShape* s) {
    return !(s->state & Grue3Physics::kStateDisabled) && s->cell_code != Grue3Physics::kNoCell && s->actor_type == 1;
}

// The character walks and world contacts on the task threads; false when there are none to use.
bool walk_characters_on_tasks(ActorShapeList& list) {
    if (vqd::mt_parallel_available() == 0) return false;
    PairWalk& w = g_character_walk;
    w.shapes.clear();
    for (ActorShapeListNode* n = list.first; n != nullptr; n = n->next)
        if (walks_as_character(n->shape)) w.shapes.push_back(n->shape);
    run_walk_items<true>(w);
    return true;
}

// The read-backs that close the step, on the task threads in items of 8 shapes: each shape reads back
// its own body (a character also sweeps its own move against the collision world), and none reads what
// another's read-back writes, so they come out the same in any order.
std::vector<ActorShape*> g_read_back;

void ReadBackItem(uint32_t, void* context, uint32_t item) {
    auto* shapes = static_cast<std::vector<ActorShape*>*>(context);
    const uint32_t first = item * kWalkShapesPerItem;
    const uint32_t end = std::min<uint32_t>(first + kWalkShapesPerItem, uint32_t(shapes->size()));
    for (uint32_t i = first; i < end; ++i) (*shapes)[i]->ReadBack();
}

void read_back(ActorShapeList& list) {
    g_read_back.clear();
    for (ActorShapeListNode* n = list.first; n != nullptr; n = n->next)
        if (!(n->shape->state & Grue3Physics::kStateDisabled)) g_read_back.push_back(n->shape);
    const uint32_t items = uint32_t((g_read_back.size() + kWalkShapesPerItem - 1) / kWalkShapesPerItem);
    vqd::mt_parallel_for(&ReadBackItem, &g_read_back, items);
}

}  // namespace world_step
}  // namespace

PhysicsWorld* physics_world(uint32_t index) {
    return index < kPhysicsWorlds ? &world_step::g_worlds[index] : nullptr;
}

int32_t CharacterSweepFlag() { return world_step::g_sweep_flag; }
PhysicsFrameStats LastPhysicsFrameStats() { return world_step::g_stats; }
ct::vec4 SurfaceMaterial(uint32_t index) { return world_step::g_materials.rows[index & 0xFF]; }

void PhysicsStartup() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    Grue3Physics::CreateActorGrid();
    for (PhysicsWorld& w : world_step::g_worlds) world_step::world_startup(w);
    // A new session sweeps no character until its first frame step has read the mission: the chase of
    // the session before does not carry over.
    world_step::g_sweep_flag = 0;
    vqd::set_momentum_limit(kMomentumCap);
    vqd::heap_pop_category();
}

void PhysicsShutdown() {
    for (PhysicsWorld& w : world_step::g_worlds) world_step::world_shutdown(w);
    ClearActorShapeList();
    Grue3Physics::DestroyActorGrid();
    std::free(world_step::g_fallback_scratch);
    world_step::g_fallback_scratch = nullptr;
    world_step::g_pair_walk = world_step::PairWalk{};  // its lists may lie in a heap that goes next
    world_step::g_character_walk = world_step::PairWalk{};
    world_step::g_read_back = {};
}

uint32_t GatherStaticPolygons(PhysicsWorld* world) {
    ct::vec4 s{};
    world->scene.get_bounding_sphere(&s);
    const uint32_t gathered = ct::gather_polygons(&world->gather, ct::sphere{s}, 0xFFFFFFFFu);
    const uint32_t n = gathered < kWorldStatics ? gathered : kWorldStatics;
    uint32_t tris = 0, quads = 0;
    for (uint32_t i = 0; i < n && world->gather.buffer != nullptr; ++i) {
        const ct::gathered_polygon& g = world->gather.buffer[i];
        vqd::cphys_shape* shape = nullptr;
        if (g.kind == ct::kGatheredTriangle && tris < kWorldTriangles) {
            vqd::cphys_static_triangle& t = world->triangle_pool[tris++];
            world_step::fill_static(t, g, i, 3);
            shape = &t;
        } else if (g.kind == ct::kGatheredQuadrangle && quads < kWorldQuads) {
            vqd::cphys_static_quad& q = world->quad_pool[quads++];
            world_step::fill_static(q, g, i, 4);
            shape = &q;
        }
        if (shape != nullptr) world->scene.add_shape(shape);
    }
    return n;
}

void PhysicsJob(uint32_t participant, void* entries, uint32_t index) {
    PhysicsWorld* w = physics_world(participant);
    if (w == nullptr || !world_step::world_ready(*w)) return;
    const PhysicsJobEntry& e = static_cast<const PhysicsJobEntry*>(entries)[index];
    w->scene.clear_lists(255);
    int awake = 0;
    if (e.kind == 1) {
        awake = static_cast<ActorShape*>(e.pointer)->Submit(&w->scene);
    } else {
        const auto* members = static_cast<const Grue3Physics::ActorGroupList*>(e.pointer);
        for (Grue3Physics::ActorGroupNode* n = members->first; n != nullptr; n = n->next) {
            auto* s = static_cast<ActorShape*>(n->shape);
            if (!(s->state & Grue3Physics::kStateNoActorTests)) awake += s->Submit(&w->scene);
        }
    }
    if (awake == 0) return;
    GatherStaticPolygons(w);
    w->scene.step();
    ++w->steps;
}

void StageObjectJobsStart() {
    world_step::for_each_stage_layout([](CFileRObjLayout& layout) { layout.StartVisibilityJobs(); });
}

void StageObjectJobsWait() {
    world_step::for_each_stage_layout([](CFileRObjLayout& layout) { layout.WaitVisibilityJobs(); });
}

void PhysicsFrameStep() {
    namespace pw = world_step;
    using Grue3Physics::ActorShape;
    const bool chase = IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0;
    pw::g_sweep_flag = (IsMissionFlagBit30() != 0 || chase) ? 1 : 0;
    ReactiveObjectsPrePhysics();
    const uint32_t mode = chase ? 2 : (IsMissionFlagBit31() == 0 ? 1 : 0);
    Grue3Physics::SetCollisionMode(mode);
    ActorShapeList& list = actor_shape_list();
    if (!pw::walk_characters_on_tasks(list)) {
        for (ActorShapeListNode* n = list.first; n != nullptr; n = n->next) {
            ActorShape* s = n->shape;
            if (!pw::walks_as_character(s)) continue;
            WalkCharacterPairs(s, Grue3Physics::kListCharacters);
            Grue3Physics::ActorWorldContact(s);
        }
    }
    pw::g_stats.groups_resolved = Grue3Physics::GroupCount();
    Grue3Physics::ResolveGroups(mode);
    for (PhysicsWorld& w : pw::g_worlds) w.scene.set_time_step(1.0f / 60.0f, 1);
    if (!pw::walk_pairs_on_tasks(list)) {
        for (ActorShapeListNode* n = list.first; n != nullptr; n = n->next) {
            ops::ActorShape* s = n->shape;
            if (s->cell_code == Grue3Physics::kNoCell) continue;
            if (s->actor_type == 1 && (s->state & 3) != 0 && pw::g_sweep_flag == 1) s->SweepMotion();
            if (!(s->state & Grue3Physics::kStateNoActorTests)) WalkActorPairs(s, Grue3Physics::kListAll);
        }
    }
    uint64_t size = 0;
    uint8_t* work = pw::scratch(&size);
    for (uint32_t k = 1; k < kPhysicsWorlds; ++k) {
        pw::g_worlds[k].gather.buffer =
            work != nullptr ? reinterpret_cast<ct::gathered_polygon*>(work + (k - 1) * kWorldGatherBytes) : nullptr;
        pw::g_worlds[k].gather.capacity = work != nullptr ? kWorldGatherCapacity : 0;
    }
    const uint32_t room = size > kJobListOffset ? uint32_t((size - kJobListOffset) / kJobEntryBytes) : 0;
    auto* jobs = work != nullptr ? reinterpret_cast<PhysicsJobEntry*>(work + kJobListOffset) : nullptr;
    uint32_t count = 0, dropped = 0;
    for (uint32_t g = 0; g < Grue3Physics::GroupCount(); ++g) {
        Grue3Physics::ActorGroup* group = Grue3Physics::GroupAt(g);
        if (group->members.count == 0) continue;
        if (count < room) jobs[count++] = PhysicsJobEntry{0, 0, &group->members};
        else ++dropped;
    }
    for (ActorShapeListNode* n = list.first; n != nullptr; n = n->next) {
        ActorShape* s = n->shape;
        if ((s->state & Grue3Physics::kStateNoActorTests) || s->group_index != Grue3Physics::kNoGroup) continue;
        if (count < room) jobs[count++] = PhysicsJobEntry{1, 0, s};
        else ++dropped;
    }
    if (dropped != 0) vqd::debug_print("physics: %u jobs past the job list's room are not stepped\n", dropped);
    uint32_t steps_before = 0;
    for (const PhysicsWorld& w : pw::g_worlds) steps_before += w.steps;
    if (count != 0) pw::run_jobs(jobs, count);
    uint32_t steps_after = 0;
    for (const PhysicsWorld& w : pw::g_worlds) steps_after += w.steps;
    pw::g_stats = PhysicsFrameStats{count, dropped, steps_after - steps_before, pw::g_stats.groups_resolved};
    pw::read_back(list);
    Grue3Physics::ResetGroups();
}

}  // namespace ops

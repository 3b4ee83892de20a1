// The four physics worlds (one per participating thread), physics start-up and shutdown, and the frame
// step: actor walks and groups on the main thread, one job per group or lone shape on the task threads,
// then every shape reads its result back.
#pragma once

#include <cstdint>

#include "engine/collision/polygon_collector.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/phys_shape.h"

namespace ops {

constexpr uint32_t kPhysicsWorlds = 4;
constexpr uint32_t kWorldContacts = 5120;
constexpr uint32_t kWorldStatics = 2048;
constexpr uint32_t kWorldBodies = 5120;
constexpr uint32_t kWorldExtra = 5120;
constexpr uint32_t kWorldPlanes = 256;
constexpr uint32_t kWorldTriangles = 2048;
constexpr uint32_t kWorldQuads = 2048;
constexpr uint32_t kWorldGatherCapacity = 2048;
constexpr uint32_t kWorldGatherBytes = 256 * 1024;
constexpr uint32_t kJobListOffset = 768 * 1024;
constexpr uint32_t kJobEntryBytes = 16;
constexpr float kMomentumCap = 3728.5f;

struct PhysicsWorld {
    void* block = nullptr;
    vqd::cphys_contact_buffer contacts;
    vqd::cphys_shape_array statics;
    vqd::cphys_shape_array bodies;
    vqd::cphys_shape_array extra;
    vqd::cphys_static_plane* plane_pool = nullptr;
    vqd::cphys_static_triangle* triangle_pool = nullptr;
    vqd::cphys_static_quad* quad_pool = nullptr;
    vqd::cphys_scene scene;
    ct::polygon_collector gather;
    uint32_t steps = 0;  // scene steps this world ran (counted for tests and measurements)
};

// Job entry: kind 0 a group (pointer: its member list), kind 1 a lone shape.
struct PhysicsJobEntry {
    uint32_t kind;
    uint32_t spare;
    void* pointer;
};
static_assert(sizeof(PhysicsJobEntry) == kJobEntryBytes);

PhysicsWorld* physics_world(uint32_t index);
int32_t CharacterSweepFlag();
// (restitution, friction, slow-body friction, 0) of a surface material index.
ct::vec4 SurfaceMaterial(uint32_t index);

void PhysicsStartup();
void PhysicsShutdown();
void PhysicsFrameStep();
// Start, and later wait for, the visibility jobs of every reactive-object layout of the loaded stage's
// blocks (the action manager's frame brackets the physics step with them).
void StageObjectJobsStart();
void StageObjectJobsWait();
void PhysicsJob(uint32_t participant, void* entries, uint32_t index);
uint32_t GatherStaticPolygons(PhysicsWorld* world);

// What the last frame step did (for tests and measurements).
struct PhysicsFrameStats {
    uint32_t jobs = 0;
    uint32_t jobs_dropped = 0;  // shapes or groups past the job list's room
    uint32_t scenes_stepped = 0;
    uint32_t groups_resolved = 0;  // groups the character walks and world contacts made
};
PhysicsFrameStats LastPhysicsFrameStats();

}  // namespace ops

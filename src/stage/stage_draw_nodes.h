// The stage draw action's per-frame draw nodes and the stage's depth-sorted mesh queue, as the stage meshes
// use them. Minimal for now: nodes and queued meshes are kept in fixed arrays for the frame (readable by
// tests) and no scene pass draws them.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

class CMesh;
class CStageMesh;
struct StageObjectRecord;
using StageObjectBody = void (*)(CStageMesh* mesh, StageObjectRecord* record);

struct StageDrawNode {
    uint32_t passMask;
    CStageMesh* owner;
    StageObjectRecord* record;
    StageObjectBody body;
    float depth;
    float world[4][4];
};

constexpr uint32_t kStageDrawNodes = 1024;
constexpr uint32_t kStageSortMeshes = 256;

inline std::atomic<uint32_t> g_StageDrawNodeCount{0};
inline StageDrawNode g_StageDrawNodes[kStageDrawNodes];
inline bool g_StageDrawEnabled = true;

// Adds a node for this frame while the stage draw is enabled and fewer than 1,024 were added; false when
// it was dropped.
inline bool StageDrawNodeAdd(uint32_t passMask, CStageMesh* owner, StageObjectRecord* record, StageObjectBody body,
                             float depth, const float (*world)[4]) {
    if (!g_StageDrawEnabled) return false;
    const uint32_t i = g_StageDrawNodeCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kStageDrawNodes) return false;
    StageDrawNode& n = g_StageDrawNodes[i];
    n.passMask = passMask;
    n.owner = owner;
    n.record = record;
    n.body = body;
    n.depth = depth;
    std::memcpy(n.world, world, sizeof n.world);
    return true;
}

inline uint32_t StageDrawNodesAdded() {
    const uint32_t n = g_StageDrawNodeCount.load(std::memory_order_relaxed);
    return n < kStageDrawNodes ? n : kStageDrawNodes;
}
inline void StageDrawNodesReset() { g_StageDrawNodeCount.store(0, std::memory_order_relaxed); }

// The stage's depth-sorted pass: meshes queued for this frame (at most 256).
inline std::atomic<uint32_t> g_StageSortCount{0};
inline CMesh* g_StageSortMeshes[kStageSortMeshes];
inline bool StageSortQueueMeshAtDepth(CMesh* mesh, const float* /*matrix*/, float /*depth*/) {
    const uint32_t i = g_StageSortCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kStageSortMeshes) return false;
    g_StageSortMeshes[i] = mesh;
    return true;
}
inline bool StageSortQueueMesh(CMesh* mesh, const float* matrix) { return StageSortQueueMeshAtDepth(mesh, matrix, 0.0f); }

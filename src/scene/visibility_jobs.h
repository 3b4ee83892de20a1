// Culling of long lists of bounding volumes on the job workers against the packed view context (view
// volume, occluders, minimum screen size), a fork-join form of the box kernel over the task threads, a few
// small jobs, a segment clipper for convex volumes and a descending merge sort.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t kSpheresPerJob = 128;
constexpr uint32_t kBoxesPerJob = 64;
constexpr float kMinScreenSize = 0.012f;

// The far limit of the kernels: the nearer of minus the camera's far distance and the packed far depth,
// stored by the camera's view set-up after it rebuilt the occluders.
inline float g_CullFarLimit = -1.0e30f;
// The camera's view set-up, after the view volume: rebuilds the occluder set for the view and stores the
// far limit (the nearer of minus the far distance and the packed far depth).
void CullingSetView(const float (*view)[4], float farDistance);
// Returns once no visibility job posted so far is still to run or running (the calling thread takes part):
// the packed view context's writers call it before they change what the jobs read.
void WaitVisibilityJobs();

// Spheres are (x, y, z, radius), 16 bytes. One job per 128 spheres (the last takes the rest); flags get 1
// or 0, depths of visible spheres get the view z of the centre plus the radius (float bits). Returns the
// batch ticket (0 when the work ran on the calling thread because no job slot could be had).
uint32_t CullSpheresJobs(uint8_t* flags, int32_t* depths, const float (*spheres)[4], uint32_t count,
                         const float (*model)[4]);
// Oriented boxes are centre, half extents, rotation quaternion (48 bytes). One job per 64 boxes; a group
// whose whole bound fails is cleared at once. Depth: view z of the nearest corner.
uint32_t CullBoxGroupJobs(uint8_t* flags, int32_t* depths, const float (*boxes)[3][4], uint32_t count,
                          const float (*model)[4]);
// The box-group kernel over the task threads (fork-join, the caller takes part); returns when done.
void CullBoxGroupsParallel(uint8_t* flags, int32_t* depths, const float (*boxes)[3][4], uint32_t count,
                           const float (*model)[4]);
// The box-group kernel for one group of at most 64 boxes, on the calling thread.
void CullBoxGroup(uint8_t* flags, int32_t* depths, const float (*boxes)[3][4], uint32_t count,
                  const float (*modelView)[4], float farLimit);
// Shadow casters: elements of 48 bytes or more with the centre at bytes 16-31 and half extents with the
// bounding radius in w at bytes 32-47; stride in bytes. Runs on the calling thread.
void CullShadowCasters(uint8_t* flags, const uint8_t* elements, uint32_t count, uint32_t stride,
                       const float* shadowDirection);

// The part data of a mesh at its current level of detail: 64-byte parts (a 16-byte head, the centre with
// the bounding radius in w, half extents, rotation quaternion) and, for a part tree (kind 2), the nodes of
// its two trees and their roots. Node links of 0xFFFF name no node.
struct MeshPart {
    float head[4];
    float centre[4];
    float half[4];
    float rotation[4];
};
struct MeshPartNode {
    uint16_t part;
    uint16_t firstChild;
    uint16_t nextSibling;
    uint16_t unused;
};
constexpr uint16_t kMeshPartNone = 0xFFFF;
constexpr uint32_t kMeshPartTreeKind = 2;
struct MeshPartTree {
    const MeshPart* parts;
    uint32_t partCount;
    uint32_t treeKind;
    uint16_t roots[2];
    const MeshPartNode* nodes;
    uint32_t nodeCount;
};
// One job for a whole mesh: every part's flag (1 seen) and, for seen parts, the view z of its nearest
// corner. A part tree of more than six parts is walked, skipping the subtrees of parts not seen. Returns
// the ticket (0 when the work ran on the calling thread).
uint32_t CullMeshPartsJob(uint8_t* flags, int32_t* depths, const MeshPartTree* tree, const float (*model)[4]);
// The kernel of that job on the calling thread, with the model-to-view matrix.
void CullMeshParts(uint8_t* flags, int32_t* depths, const MeshPartTree* tree, const float (*modelView)[4], float farLimit);

// Slot records of 16 bytes: word 0 := 0, word 1 := word 2, for the first table (firstCount records) and the
// second and third tables (secondCount records each). Returns the ticket.
uint32_t SubmitSlotResetJob(uint16_t (*first)[8], uint32_t firstCount, uint16_t (*second)[8], uint32_t secondCount,
                            uint16_t (*third)[8]);
void ResetDrawSlots(uint16_t (*first)[8], uint32_t firstCount, uint16_t (*second)[8], uint32_t secondCount,
                    uint16_t (*third)[8]);

// One entry of ClipSegmentsToVolume: start, a 64-bit tag, end with the weight in w (48 bytes).
struct ClipSegmentEntry {
    float start[4];
    uint64_t tag;
    uint64_t pad;
    float end[4];
};
// One plane of the volume (80 bytes): unit normal, then the distance in the w of the second vector.
struct ClipVolumePlane {
    float normal[4];
    float distance[4];
    float unused[3][4];
};
// Clips every entry to the six planes (inside: n . p >= distance) and writes the survivors to the front of
// the same array after a count: {int32 count, int32 0} then {tag, weight x remaining / length} of 16 bytes.
// Returns the count.
int32_t ClipSegmentsToVolume(const ClipVolumePlane* planes, ClipSegmentEntry* entries, int32_t count);

// Stable sort of pointers by the signed 32-bit integer each points to, largest first; scratch holds count
// pointers (null: a stack area, at most 4,096 items).
void SortByKeyDescending(void** items, uint32_t count, void** scratch);

namespace vqd {
struct cgs_model;
struct cgs_local_pose;
class cgs_motion_ctrl;
}  // namespace vqd

// One job evaluating one layer of a motion controller for the model's nodes (null: the binding's model)
// into the pose buffer. When given, *result receives the evaluation's result (0, or negative when the layer
// plays nothing) once the job has run. Returns the ticket (0 when it ran here: no job could be had).
uint32_t SubmitMotionLayerJob(const vqd::cgs_model* model, vqd::cgs_motion_ctrl* controller, vqd::cgs_local_pose* poses,
                              uint32_t layer, std::atomic<int32_t>* result = nullptr);
// One job running PoseMatrixJob.
uint32_t SubmitPoseMatrixJob(float* output, const vqd::cgs_local_pose* pose, const vqd::cgs_model* model,
                             int32_t scaledNode, float scale);
// The node matrices of a pose (64 bytes a node at output): from the identity, each node is translated in
// its own frame and rotated by its quaternion, pushing and popping the stack as the node flags say; the
// scaled node's three axis rows are scaled (its children are not). The same walk as the motion
// controllers' matrix build, so a job and a build in place give the same matrices.
void PoseMatrixJob(float* output, const vqd::cgs_local_pose* pose, const vqd::cgs_model* model, int32_t scaledNode,
                   float scale);

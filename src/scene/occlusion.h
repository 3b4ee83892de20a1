// Occlusion culling: the stage's hand-placed occluder quads. Each camera frame the set keeps those that face
// the eye and lie in the view volume, sorts them nearest first, drops those hidden behind nearer ones, and
// packs at most 128 with the view volume and view matrix into one block that tests on any thread read.
#pragma once

#include <cstdint>

constexpr int32_t kOccluderCapacity = 1024;
constexpr int32_t kPackedOccluderCapacity = 128;
constexpr int32_t kOccluderFacingAwayKey = -4000000;

// One occluder record (256 bytes) of the stage's occlusion file, used in place.
struct alignas(16) Occluder {
    int32_t unused0;
    int32_t depthKey;      // trunc(1,024 x view z of the nearest corner); kOccluderFacingAwayKey facing away
    int32_t active;        // faces the eye this frame
    int32_t quadrantMask;  // bit 0: x<0,y<0; 1: x>0,y<0; 2: x<0,y>0; 3: x>0,y>0 of the view-space bounds
    float boundCentre[4];  // world
    float plane[4];        // view space, positive on the eye's side
    struct Corner {
        float world[4];
        float view[4];  // pushed 0.02 away from the eye
        float side[4];  // after the update: row k of the transposed side planes (x, y, z, distance)
    } corners[4];
    float boundExtents[4];  // world half extents

    // Bound centre and extents from the four world corners.
    void ComputeBounds();
    // Refreshes the view-space data for the view matrix.
    void Update(const float (*view)[4]);
};
static_assert(sizeof(Occluder) == 256);

// The packed view context read by the occlusion tests and the visibility kernels (12,544 bytes).
struct alignas(128) PackedView {
    int32_t count;
    int32_t zero4[15];
    float minScreenSize[4];   // 0.012
    float negScreenScale[4];  // minus the projection scale
    float threshold[4];       // 0
    float farDepth[4];
    float nearDepth[4];
    float planeX[4], planeY[4], planeZ[4];
    float view[4][4];
    uint8_t slotOf[kOccluderCapacity];  // occluder index -> packed slot + 1 (0: not packed)
    int32_t keys[kPackedOccluderCapacity][2];  // depth key + 10, quadrant mask
    float planes[kPackedOccluderCapacity][4];
    float sides[kPackedOccluderCapacity][4][4];  // transposed side planes: x, y, z, distance rows

    int32_t IsBoxVisible(const float* centre, const float (*axes)[4], float farLimit) const;
    int32_t IsSphereVisible(const float* centre, float radius, float farLimit) const;
    int32_t IsBoxUnoccluded(const float* centre, const float (*axes)[4]) const;
    int32_t IsSphereUnoccluded(const float* centre, float radius) const;
    int32_t IsPointUnoccluded(const float* point) const;
};
static_assert(sizeof(PackedView) == 12544);

class OccluderSet {
public:
    static void Create();
    static void Destroy();
    // Installs a loaded occlusion file's occluders (at most 1,024 are used; more are reported and ignored)
    // and rebuilds at once with the calling thread's view matrix.
    static void Install(Occluder** occluders, int32_t count);
    // When that array is the installed one, the set is switched off (the array stays).
    static void Uninstall(Occluder** occluders);
    static void Clear();
    static void Rebuild(const float (*view)[4]);
    // A cut-scene's near distance, applied by a rebuild at once.
    static void SetNearDistance(float distance);
    static void SetSkipOnce();

    int32_t* visibleList;
    int32_t* visibleFlags;
    float* nearestDepths;
    int32_t visibleCount;
    float nearDistance;
    int32_t skipOnce;
    int32_t capacity;
    Occluder** occluders;
    int32_t occluderCount;
    int32_t enabled;
    int32_t reserved;
    PackedView* packed;
};

inline OccluderSet* g_pOccluderSet = nullptr;
// The packed context the job kernels read; null while no set exists.
inline PackedView* g_pPackedView = nullptr;

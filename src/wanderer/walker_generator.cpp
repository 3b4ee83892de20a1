/*
 * Once a frame, this code works out where pedestrians may appear around the camera and publishes
 * the places as weighted line segments across path edges. RunWalkerGeneratorFrame refreshes three
 * nested view volumes, then visits each street group twice on the task threads: one visit clips
 * the group's edges to the view, the other turns the surviving edges into spawn records.
 * CollectSpawns copies those records into candidates the generator owns, because the work area is
 * given up at the end of the frame. PickSpawnPoint draws from the candidates later, in proportion
 * to their weights. The camera must be updated before the passes run, since they read the volumes,
 * heading and motion flags without locking.
 */
#include "src/wanderer/walker_generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/library_context.h"
#include "engine/collision/collision_matrix.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/scene/visibility_jobs.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/random15.h"

WalkerGenerator* g_pWalkerGenerator = nullptr;

namespace {

constexpr int32_t kGenStageActionId = 7;
constexpr float kGenSegmentEpsilon = 1.1920929e-7f;
constexpr float kGenParallel = 1.0f / 32768.0f;
constexpr float kGenSquareHalf = 50.0f;
constexpr float kGenCutNearPlane = 5.0f;
constexpr float kGenTurnNearPlane = 3.0f;
constexpr float kGenMinimumSegment = 0.1f;
constexpr float kGenWideAreaAhead = 12.8f;
constexpr float kGenWideAreaRadius = 64.0f;
// An upper bound on the sweep loop, which otherwise ends at the first square that misses the edge.
constexpr uint32_t kGenSweepLimit = 4096;  // a sweep never needs more squares than this
// Must stay a power of two, because the layout code and the alignment test use this value minus
// one as a bit mask.
constexpr size_t kGenBatchAlign = 128;
// The smallest batch area asked for, even when the street has fewer edges: 8192 entries of 48
// bytes are 393216 bytes.
constexpr size_t kGenFallbackBatchEntries = 8192;
// In these stages the sweep takes longer steps and IsInView tests a circle on the ground instead
// of the view volume.
constexpr int32_t kGenWideAreaStages[] = {42, 62, 69, 83, 84, 86};

static_assert(sizeof(ClipSegmentEntry) == 48, "an edge batch entry is 48 bytes");

float GenDot(const EntityVec4& a, const EntityVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector helpers return w as 0, because w is borrowed elsewhere for a segment's length or a
// plane's constant and must not leak into new points.
EntityVec4 GenSub(const EntityVec4& a, const EntityVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
EntityVec4 GenAdd(const EntityVec4& a, const EntityVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
EntityVec4 GenScale(const EntityVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0}; }
EntityVec4 GenCross(const EntityVec4& a, const EntityVec4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float GenLength(const EntityVec4& a) { return std::sqrt(GenDot(a, a)); }
EntityVec4 GenPoint(const EntityVec4& a) { return {a.x, a.y, a.z, 0}; }
EntityVec4 GenLerp(const EntityVec4& a, const EntityVec4& b, float t) { return GenAdd(a, GenScale(GenSub(b, a), t)); }

ct::vec4 GenToCt(const EntityVec4& v) { return ct::vec4{v.x, v.y, v.z, v.w}; }
EntityVec4 GenFromCt(const ct::vec4& v) { return EntityVec4{v.x, v.y, v.z, 0}; }

// One draw of the shared 15-bit generator as one atomic step of its state: passes of several groups draw
// from it at once on the task threads.
int32_t GenRandom15() {
    std::atomic_ref<uint32_t> state(g_Random15State);
    uint32_t x = state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = (x * 85u + 127u) & 0x7FFFu;
    } while (!state.compare_exchange_weak(x, next, std::memory_order_relaxed));
    return int32_t(next);
}
// Ranges from 0 to about 1 with both ends possible, so callers must cope with a result of 1.
float GenFraction() { return float(GenRandom15()) * (1.0f / 32767.0f); }

// A face from four corners: the normal of its first two sides, turned to point at `inside`; the plane
// constant in corner 0's w.
WalkerGeneratorFace GenMakeFace(const EntityVec4& c0, const EntityVec4& c1, const EntityVec4& c2, const EntityVec4& c3,
                                const EntityVec4& inside) {
    WalkerGeneratorFace f;
    f.corners[0] = GenPoint(c0);
    f.corners[1] = GenPoint(c1);
    f.corners[2] = GenPoint(c2);
    f.corners[3] = GenPoint(c3);
    EntityVec4 n = GenCross(GenSub(c1, c0), GenSub(c2, c1));
    const float len = GenLength(n);
    // Corners that span no area give a zero normal, which also makes the plane constant 0;
    // Contains then accepts any point for that face.
    n = len > 0 ? GenScale(n, 1.0f / len) : EntityVec4{0, 0, 0, 0};
    // Inward normals let the rest of the code treat a non-negative distance as inside, whatever
    // winding the corners came in.
    if (GenDot(n, GenSub(inside, c0)) < 0) n = GenScale(n, -1.0f);
    f.normal = n;
    f.corners[0].w = GenDot(n, f.corners[0]);
    return f;
}

// The plane of a face as the clipper takes it: normal with the constant in w.
EntityVec4 GenPlane(const WalkerGeneratorFace& f) { return EntityVec4{f.normal.x, f.normal.y, f.normal.z, f.corners[0].w}; }
// Negating all four values describes the same plane with its kept side swapped, which lets
// ClipSegmentToPlane cut away the inside instead of the outside.
EntityVec4 GenFlipPlane(const EntityVec4& p) { return EntityVec4{-p.x, -p.y, -p.z, -p.w}; }
EntityVec4 GenPlaneThrough(const EntityVec4& normal, const EntityVec4& point) {
    return EntityVec4{normal.x, normal.y, normal.z, GenDot(normal, point)};
}

// The hits of quad `sides`' four sides with quad `target`, in side order; returns the count.
int32_t GenSideHits(EntityVec4 hits[4], const WalkerGeneratorFace& sides, const WalkerGeneratorFace& target) {
    ct::quadrangle q;
    q.normal = GenToCt(target.normal);
    for (int i = 0; i < 4; ++i) q.corner[i] = GenToCt(target.corners[i]);
    q.corner[0].w = target.corners[0].w;
    int32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const WalkerSegment s = MakeWalkerSegment(sides.corners[i], sides.corners[(i + 1) & 3]);
        const ct::segment seg{GenToCt(s.start), GenToCt(s.direction), GenToCt(s.end)};
        ct::vec4 hit;
        if (ct::intersect_segment_quad(&hit, seg, q) != 0) hits[n++] = GenFromCt(hit);
    }
    return n;
}

bool GenSamePoint(const EntityVec4& a, const EntityVec4& b) { return GenLength(GenSub(b, a)) < kGenSegmentEpsilon; }

// The angle is measured from +z toward +x with 65536 units to a full turn, matching ViewDirection,
// which rebuilds the vector as sine in x and cosine in z.
int32_t GenHeadingOf(const EntityVec4& d) { return vqd::math_atan2_angle16(d.x, d.z) & 0xFFFF; }

}  // namespace

// A point lying exactly on a face counts as inside, since a distance of 0 is not rejected.
bool WalkerViewVolume::Contains(const EntityVec4& p) const {
    for (const WalkerGeneratorFace& f : faces)
        if (GenDot(f.normal, p) - f.corners[0].w < 0) return false;
    return true;
}

// The direction is a unit vector and the length is kept in end.w, which clipping and weighting
// rely on. Two equal points give a zero direction and length 0 rather than a division by zero.
WalkerSegment MakeWalkerSegment(const EntityVec4& a, const EntityVec4& b) {
    WalkerSegment s;
    s.start = GenPoint(a);
    const EntityVec4 d = GenSub(b, a);
    const float len = GenLength(d);
    s.direction = len > 0 ? GenScale(d, 1.0f / len) : EntityVec4{0, 0, 0, 0};
    s.end = GenPoint(b);
    s.end.w = len;
    return s;
}

// Keeps the part of the segment on the side the normal points to. It returns 1, leaving the
// segment untouched, when nothing remains, and 0 otherwise. A segment from x = 0 to x = 10 against
// the plane x >= 4 has t = 4, so the start moves to 4 and the length drops to 6; against x <= 4
// the end moves to 4 and the length becomes 4.
int32_t ClipSegmentToPlane(WalkerSegment* s, const EntityVec4& plane) {
    const EntityVec4 n{plane.x, plane.y, plane.z, 0};
    const float d = GenDot(n, s->direction);
    const float atStart = GenDot(n, s->start) - plane.w;
    const float atEnd = GenDot(n, s->end) - plane.w;
    // The endpoint farthest along the normal decides: if even that one is behind the plane, the
    // whole segment is.
    if ((d > 0 && atEnd < 0) || (d <= 0 && atStart < 0)) return 1;
    // A nearly parallel segment is kept whole, because dividing by so small a d would give a
    // meaningless crossing.
    if (std::fabs(d) <= kGenParallel) return 0;
    const float t = -atStart / d;  // along the direction from the start to the crossing
    if (t > 0 && t < s->end.w) {
        if (d > 0) {
            s->start = GenAdd(s->start, GenScale(s->direction, t));
            // The length has to shrink with the moved start, since later clips compare t with
            // end.w and the record's weight is taken from it.
            s->end.w -= t;
        } else {
            const float w = t;
            s->end = GenAdd(s->start, GenScale(s->direction, t));
            s->end.w = w;
        }
    }
    return 0;
}

// Two crossing quads share a line segment, and each of its ends is a point where a side of one
// quad pierces the other. A path narrower than a view face has both long sides piercing that face,
// so both ends come from quad2; with a partial overlap each quad supplies one end. On false, a and
// b are not written.
bool QuadContactSegment(EntityVec4* a, EntityVec4* b, const WalkerGeneratorFace& quad1, const WalkerGeneratorFace& quad2) {
    static const char* const kGenSource = "src/wanderer/walker_generator.cpp";
    // The line numbers in these texts are the ones the tools that read the debug log know the failures by;
    // they stay fixed whatever this file's layout.
    constexpr int32_t kLineQuad2Inside = 1086, kLineQuad2Vertex = 1095, kLineSidesTouch = 1117, kLineQuad1Vertex = 1130;
    EntityVec4 hits2[4];
    const int32_t n2 = GenSideHits(hits2, quad2, quad1);
    if (n2 >= 3) {
        vqd::debug_print("%s, L:%d> qr2の一辺、もしくは全てがqr1内に含まれる %d\n", kGenSource, kLineQuad2Inside, n2);
        return false;
    }
    if (n2 == 2) {
        // Two hits at the same place mean a corner is merely touching, which would give a segment
        // without length or direction.
        if (GenSamePoint(hits2[0], hits2[1])) {
            vqd::debug_print("%s, L:%d> qr2の１頂点でqr1に接触 %d\n", kGenSource, kLineQuad2Vertex, n2);
            return false;
        }
        *a = hits2[0];
        *b = hits2[1];
        return true;
    }
    EntityVec4 hits1[4];
    const int32_t n1 = GenSideHits(hits1, quad1, quad2);
    if (n1 == 1 && n2 == 1) {
        if (GenSamePoint(hits2[0], hits1[0])) {
            vqd::debug_print("%s, L:%d> 一辺同士が接触 %d\n", kGenSource, kLineSidesTouch, n1);
            return false;
        }
        *a = hits2[0];
        *b = hits1[0];
        return true;
    }
    if (n1 == 2) {
        if (GenSamePoint(hits1[0], hits1[1])) {
            vqd::debug_print("%s, L:%d> qr2の１頂点でqr1に接触 %d\n", kGenSource, kLineQuad1Vertex, n1);
            return false;
        }
        *a = hits1[0];
        *b = hits1[1];
        return true;
    }
    return false;  // any other count: no segment, nothing to report
}

// --- camera ------------------------------------------------------------------------------------------------

namespace {

// Gives null both when the action is absent and when the action under that id is of another type,
// so callers test the result.
CCameraBase* GenCamera0() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    return cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
}

int32_t GenStageNumber() { return GetCurrentStageId(); }

}  // namespace

WalkerGenerator::WalkerGenerator() {
    // Start from camera 0 as it stands, so that the first frame measures no motion.
    if (CCameraBase* camera = GenCamera0()) {
        const float* e = camera->GetEye();
        const float* t = camera->GetTarget();
        m_eye = EntityVec4{e[0], e[1], e[2], 0};
        m_lookCentre = EntityVec4{(e[0] + t[0]) * 0.5f, (e[1] + t[1]) * 0.5f, (e[2] + t[2]) * 0.5f, 0};
        m_previousLookCentre = m_lookCentre;
        m_heading = GenHeadingOf(EntityVec4{t[0] - e[0], 0, t[2] - e[2], 0});
        m_previousHeading = m_heading;
    }
}

// CollectSpawns appends at m_candidateCount, so this reset has to come before each collection.
// With the published count at 0, PickSpawnPoint returns null until the frame's candidates are in.
void WalkerGenerator::BeginFrame() {
    m_candidateCount = 0;
    m_publishedCount = 0;
    m_publishedWeight = 0;
}

void WalkerGenerator::UpdateCamera() {
    const int32_t stage = GenStageNumber();
    m_wideArea = std::find(std::begin(kGenWideAreaStages), std::end(kGenWideAreaStages), stage) !=
                         std::end(kGenWideAreaStages)
                     ? 1
                     : 0;
    CCameraBase* camera = GenCamera0();
    // Without a camera the last view and its motion flags stay in force; the wide-area flag has
    // already been refreshed by then.
    if (camera == nullptr) return;
    const float width = CRenderTarget::GetWidth(kRenderTargetMain);
    const float height = CRenderTarget::GetHeight(kRenderTargetMain);
    // A render target without a size would otherwise divide by zero or give a useless aspect.
    const float aspect = width > 0 && height > 0 ? width / height : kCameraViewAspect;
    UpdateView(camera->GetEye(), camera->GetTarget(), camera->m_view, camera->GetFovAngle16(), camera->m_near,
               camera->m_far, aspect);
}

void WalkerGenerator::UpdateView(const float eye[3], const float target[3], const float view[16], int32_t fov,
                                 float nearDistance, float farDistance, float aspect) {
    const EntityVec4 newEye{eye[0], eye[1], eye[2], 0};
    // The previous centre and heading must be saved before the new ones overwrite them, or the
    // measured motion would be zero.
    m_previousLookCentre = m_lookCentre;
    m_previousHeading = m_heading;
    m_lookCentre = EntityVec4{(eye[0] + target[0]) * 0.5f, (eye[1] + target[1]) * 0.5f, (eye[2] + target[2]) * 0.5f, 0};
    m_centreDisplacement = GenSub(m_lookCentre, m_previousLookCentre);
    m_displacementLength = GenLength(m_centreDisplacement);
    const EntityVec4 eyeMove = GenSub(newEye, m_eye);
    m_eye = newEye;
    m_heading = GenHeadingOf(EntityVec4{target[0] - eye[0], 0, target[2] - eye[2], 0});
    // Cutting the difference to 16 signed bits takes the short way round: from 0xFF00 to 0x0100
    // gives 512, not -65024.
    m_headingChange = int32_t(int16_t(uint16_t(m_heading - m_previousHeading)));
    const int32_t turn = std::abs(m_headingChange);
    // One step for each started 4096 units, a sixteenth of a turn, so a still camera has 1 step
    // and a turn of 8192 has 3.
    m_turnSteps = turn / 4096 + 1;
    m_fastTurn = turn > 384 ? 1 : 0;
    // A move of more than one unit in a frame, or a turn of at least 8192 units (45 degrees),
    // counts as a cut. The length is compared squared, which needs no root as the limit is 1.
    m_cameraCut = GenDot(eyeMove, eyeMove) > 1.0f || m_turnSteps > 2 ? 1 : 0;

    m_aspect = aspect;
    m_fov = fov;
    m_halfFieldTangent = vqd::angle16_tan(fov / 2);
    m_near = nearDistance;
    // A divisor of 0 leaves the far distance as it is.
    const float depth = m_depthDivisor != 0 ? farDistance / m_depthDivisor : farDistance;

    ct::vec4 rows[4], inverse[4];
    for (int r = 0; r < 4; ++r) rows[r] = ct::vec4{view[4 * r], view[4 * r + 1], view[4 * r + 2], view[4 * r + 3]};
    // The inverse of the view matrix carries camera-space corners back into the world.
    InvertMatrix44(inverse, rows);
    float inv[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) inv[4 * r + c] = inverse[r][c];

    const float e = aspect * m_halfFieldTangent;
    // Shifting a side plane of slope e sideways by s moves it s / sqrt(e * e + 1) = 1 unit along
    // its own normal. The left and right faces of volumes 1 and 2 therefore stand one and two
    // units outside the visible ones.
    const float s = std::sqrt(e * e + 1.0f);
    // Adding 0x4000, a quarter turn, makes the sine the cosine of half the field of view.
    const float w = vqd::angle16_sin(fov / 2 + 0x4000);
    m_volumeDepth = depth;
    BuildViewVolume(&m_volumes[0], inv, depth, 0, 0);
    // Taken before volume 1 is rebuilt, because a fast turn compares the new segments with what
    // the last frame covered.
    m_previousVolume1 = m_volumes[1];
    m_volumeDepth = depth + 1.0f;
    BuildViewVolume(&m_volumes[1], inv, depth + 1.0f, w, s);
    m_volumeDepth = depth + 2.0f;
    BuildViewVolume(&m_volumes[2], inv, depth + 2.0f, 2 * w, 2 * s);
    m_volumeDepth = depth;
}

// Builds the eight corners in camera space, carries them into the world and joins them into six
// faces. The amounts a and b are added at both the near and the far end, so the side planes shift
// outward without changing their slope.
void WalkerGenerator::BuildViewVolume(WalkerViewVolume* volume, const float inv[16], float depth, float a, float b) const {
    const float e = m_aspect * m_halfFieldTangent, c = m_halfFieldTangent;
    // Corners in camera space (the camera looks down -z), each moved away from the centre by a and b.
    EntityVec4 corners[2][2][2];  // [far][right][top]
    for (int f = 0; f < 2; ++f) {
        const float d = f == 0 ? m_near : depth;
        for (int r = 0; r < 2; ++r)
            for (int t = 0; t < 2; ++t) {
                const float sx = r == 1 ? 1.0f : -1.0f, sy = t == 1 ? 1.0f : -1.0f;
                const float x = sx * (d * e + b), y = sy * (d * c + a), z = -d;
                // Points are multiplied as row vectors, so the translation is read from elements
                // 12 to 14.
                corners[f][r][t] = EntityVec4{x * inv[0] + y * inv[4] + z * inv[8] + inv[12],
                                              x * inv[1] + y * inv[5] + z * inv[9] + inv[13],
                                              x * inv[2] + y * inv[6] + z * inv[10] + inv[14], 0};
            }
    }
    EntityVec4 centre{0, 0, 0, 0};
    for (auto& f : corners)
        for (auto& r : f)
            for (auto& t : r) centre = GenAdd(centre, t);
    // The average of the eight corners lies inside the volume and serves as the reference that
    // turns the six normals inward.
    centre = GenScale(centre, 1.0f / 8.0f);
    const auto& n = corners[0];
    const auto& fr = corners[1];
    volume->faces[eVolumeFaceRight] = GenMakeFace(n[1][1], fr[1][1], fr[1][0], n[1][0], centre);
    volume->faces[eVolumeFaceLeft] = GenMakeFace(n[0][1], n[0][0], fr[0][0], fr[0][1], centre);
    volume->faces[eVolumeFaceTop] = GenMakeFace(n[1][1], n[0][1], fr[0][1], fr[1][1], centre);
    volume->faces[eVolumeFaceBottom] = GenMakeFace(n[1][0], fr[1][0], fr[0][0], n[0][0], centre);
    volume->faces[eVolumeFaceNear] = GenMakeFace(n[1][1], n[1][0], n[0][0], n[0][1], centre);
    volume->faces[eVolumeFaceFar] = GenMakeFace(fr[1][1], fr[0][1], fr[0][0], fr[1][0], centre);
}

// The pitch is ignored: the result is a horizontal unit vector, so depths measured with it are
// distances over the ground.
EntityVec4 WalkerGenerator::ViewDirection() const {
    return EntityVec4{vqd::angle16_sin(m_heading), 0, vqd::angle16_cos(m_heading), 0};
}

// --- group passes ------------------------------------------------------------------------------------------

void WalkerGenerator::RunGroupPass(WalkerGeneratorScratch* scratch, uint32_t index) {
    if (scratch == nullptr || scratch->generator == nullptr || index >= 2 * scratch->groupCount) return;
    scratch->generator->GenerateForGroup(scratch->groups[index], scratch);
}

// Fills one spawn record and may run on several threads at once. A false result means the storage
// is full and tells the callers to stop.
bool WalkerGenerator::MakeRecord(WalkerGeneratorScratch* scratch, const WalkerSegment& segment, PathEdge* edge,
                                 int32_t heading, uint32_t flags) const {
    // The atomic increment gives each caller its own slot. The counter goes on rising after the
    // storage is full, so readers must limit it to the capacity.
    const uint32_t slot = scratch->spawnCount.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kWalkerSpawnCapacity) return false;
    SpawnRecord& r = scratch->records[slot];
    r.segment = segment;
    r.edge = edge;
    r.heading = heading;
    // Detour-built edges count a quarter of their length, so 8 units weigh 2. PickSpawnPoint
    // likewise uses the first quarter of such a segment, which keeps the density per unit of
    // length equal to that of other edges.
    r.weight = (edge->m_derivedFlags & kPathEdgeDetourBuilt) != 0 ? segment.end.w * 0.25f : segment.end.w;
    r.flags = flags;
    return true;
}

// Runs twice per group and frame. Which half is done depends on whether m_generatorTable is set,
// not on the item's index, so either thread may arrive first. The group's lock keeps the two
// visits apart and has to be released on both ways out.
void WalkerGenerator::GenerateForGroup(PathGroup* group, WalkerGeneratorScratch* scratch) {
    if (group == nullptr || scratch == nullptr) return;
    std::atomic_ref<uint32_t> lock(group->m_generatorLock);
    while (lock.exchange(1, std::memory_order_acquire) != 0) vqd::sleep(0);

    // A null table means no batch is waiting, so this visit makes one.
    auto* batch = static_cast<uint8_t*>(group->m_generatorTable);
    if (batch == nullptr) {
        // First pass: write the group's open edges into a batch and clip them to volume 1.
        const uint32_t wanted = uint32_t(group->m_edges.Count());
        // Reserves room for the whole edge list in one atomic step, so groups on other threads
        // write to ranges that do not overlap. Skipped edges leave their part of the range unused.
        const uint32_t first = scratch->batchOffset.fetch_add(wanted, std::memory_order_relaxed);
        uint32_t count = 0;
        // The batch storage is bounded: a group whose edges no longer fit gets no batch this frame.
        const bool fits = first <= scratch->batchCapacity && wanted <= scratch->batchCapacity - first;
        auto* entries = reinterpret_cast<ClipSegmentEntry*>(scratch->batchStorage) + (fits ? first : 0);
        if (fits && wanted != 0) {
            for (PathLink* l = group->m_edges.First(); l != nullptr && count < wanted; l = group->m_edges.Next(l)) {
                auto* edge = static_cast<PathEdge*>(l->owner);
                // Edges that are closed or barred to walkers stay out of the batch and so yield no
                // spawn records.
                if ((edge->m_derivedFlags & (kPathEdgeNoWalkers | kPathEdgeClosed)) != 0) continue;
                ClipSegmentEntry& en = entries[count++];
                const EntityVec4 a = edge->GetEndNode(0)->Position(), b = edge->GetEndNode(1)->Position();
                en.start[0] = a.x, en.start[1] = a.y, en.start[2] = a.z, en.start[3] = a.w;
                // The edge's address travels through the clipper as the tag, which is how the
                // second visit finds the edge again.
                en.tag = reinterpret_cast<uint64_t>(edge);
                en.end[0] = b.x, en.end[1] = b.y, en.end[2] = b.z, en.end[3] = edge->m_capacity;
                // An edge that does not survive the clip keeps this 0; the second visit overwrites
                // it for the surviving edges it reaches.
                edge->m_generatorValue = 0;
            }
        }
        group->m_generatorCount = count;
        uint32_t ticket = 0;
        if (count != 0) {
            ClipVolumePlane planes[6] = {};
            for (int k = 0; k < 6; ++k) {
                // Volume 1 reaches past the visible sides, so edges just off the screen survive
                // the clip as well.
                const WalkerGeneratorFace& f = m_volumes[1].faces[k];
                planes[k].normal[0] = f.normal.x, planes[k].normal[1] = f.normal.y, planes[k].normal[2] = f.normal.z;
                planes[k].distance[3] = f.corners[0].w;
            }
            ClipSegmentsToVolume(planes, entries, int32_t(count));
        }
        group->m_generatorValue = ticket;
        // Pending even when empty, so that the group's other pass makes no second batch.
        group->m_generatorTable = fits ? static_cast<void*>(entries) : static_cast<void*>(scratch->batchStorage);
        if (!fits) group->m_generatorCount = 0;
        lock.store(0, std::memory_order_release);
        return;
    }

    // Second pass: take the clipped batch and make spawn records.
    vqd::job_wait_batch(group->m_generatorValue);
    const uint32_t entryCount = group->m_generatorCount;
    // Clearing the table puts the group back into its first-visit state for the next frame.
    group->m_generatorTable = nullptr;
    group->m_generatorCount = 0;
    int32_t kept = 0;
    if (entryCount != 0) std::memcpy(&kept, batch, 4);
    // The count is read from the batch memory, so it is held against the number of entries put in
    // before it limits the loop.
    if (kept < 0 || uint32_t(kept) > entryCount) kept = 0;
    struct Clipped {
        uint64_t tag;
        float weight;
        uint32_t pad;
    };
    // The results lie over the input: a count in the first 4 bytes, then 16-byte items from offset
    // 16. One result ends at byte 32, within the 48 bytes of one entry.
    const auto* clipped = reinterpret_cast<const Clipped*>(batch + 16);
    for (int32_t i = 0; i < kept; ++i) {
        if (scratch->spawnCount.load(std::memory_order_relaxed) >= kWalkerSpawnCapacity) break;
        Clipped c;
        std::memcpy(&c, &clipped[i], sizeof c);
        auto* edge = reinterpret_cast<PathEdge*>(c.tag);
        const float visible = c.weight;
        edge->m_generatorValue = visible;
        // The edge already carries as many navigators as its visible weight allows: with 3 on it
        // and a weight of 2.5 it gets no more.
        if (float(edge->NavigatorCount()) >= visible) continue;
        const float y = m_populating != 0 ? 30.0f : m_fastTurn != 0 ? 50.0f : 100.0f;
        // The edge goes on with a chance of about visible / y. A weight of 5 passes in about 5% of
        // steady frames, 10% during a fast turn and 17% while populating.
        if (GenFraction() * y > visible) continue;
        bool open = true;
        // Populating comes first, because at that time the edge may be filled anywhere, without
        // regard to what the camera sees.
        if (m_populating != 0) open = PopulateEdge(scratch, edge);
        else if (m_cameraCut != 0 || m_fastTurn != 0) open = SweepEdge(scratch, edge);
        else open = SteadyEdge(scratch, edge);
        // False means the record storage is full, so the remaining edges are pointless; the lock
        // below is still released.
        if (!open) break;
    }
    lock.store(0, std::memory_order_release);
}

bool WalkerGenerator::PopulateEdge(WalkerGeneratorScratch* scratch, PathEdge* edge) const {
    const EntityVec4* c = edge->m_corners;
    for (int k = 0; k < 6; ++k) {
        if (GenFraction() > 0.2f) continue;
        const float t = float(k) / 6.0f;
        const WalkerSegment s = MakeWalkerSegment(GenLerp(c[0], c[1], t), GenLerp(c[3], c[2], t));
        EntityVec4 d = GenSub(edge->GetEndNode(1)->Position(), edge->GetEndNode(0)->Position());
        if (GenFraction() < 0.5f) d = GenScale(d, -1.0f);
        if (!MakeRecord(scratch, s, edge, GenHeadingOf(d), 0)) return false;
    }
    return true;
}

namespace {

// The edge's walking surface as a face.
WalkerGeneratorFace GenEdgeQuad(const PathEdge* edge) {
    WalkerGeneratorFace q;
    q.normal = edge->m_normal;
    for (int i = 0; i < 4; ++i) q.corners[i] = edge->m_corners[i];
    return q;
}

}  // namespace

// Pushes an upright 100 by 100 square away from the eye in equal steps and takes its crossing with
// the edge at each depth. With corners between 10 and 13 units ahead and a step of 1, squares at
// 10.5, 11.5 and 12.5 give segments, and the one at 13.5 misses and ends the sweep.
bool WalkerGenerator::SweepEdge(WalkerGeneratorScratch* scratch, PathEdge* edge) const {
    const WalkerGeneratorFace quad = GenEdgeQuad(edge);
    const EntityVec4 dir = ViewDirection();
    const EntityVec4 side{dir.z, 0, -dir.x, 0};
    const EntityVec4 up{0, 1, 0, 0};
    float depth = GenDot(GenSub(quad.corners[0], m_eye), dir);
    for (int i = 1; i < 4; ++i) depth = std::min(depth, GenDot(GenSub(quad.corners[i], m_eye), dir));
    // Exactly at the nearest corner the square would merely touch the edge, which gives no segment
    // and would end the sweep before it began.
    depth += 0.5f;
    // Longer steps make fewer segments, so rain and wide areas give fewer places along the same
    // edge.
    const float step = m_wideArea != 0 ? 5.0f : m_rain != 0 ? 2.0f : 1.0f;
    for (uint32_t n = 0; n < kGenSweepLimit; ++n) {
        const EntityVec4 centre = GenAdd(m_eye, GenScale(dir, depth));
        const EntityVec4 sx = GenScale(side, kGenSquareHalf), sy = GenScale(up, kGenSquareHalf);
        const WalkerGeneratorFace square = GenMakeFace(GenAdd(GenAdd(centre, sx), sy), GenAdd(GenSub(centre, sx), sy),
                                                       GenSub(GenSub(centre, sx), sy), GenSub(GenAdd(centre, sx), sy),
                                                       GenAdd(centre, dir));
        EntityVec4 a, b;
        if (!QuadContactSegment(&a, &b, square, quad)) break;
        depth += step;
        if (!HandleSweptSegment(scratch, edge, a, b)) return false;
    }
    return true;
}

// Trims one crossing to the ground where people may appear after a cut or during a fast turn. A
// segment that is trimmed away returns true, so that the sweep goes on; false is kept for full
// storage.
bool WalkerGenerator::HandleSweptSegment(WalkerGeneratorScratch* scratch, PathEdge* edge, const EntityVec4& a,
                                         const EntityVec4& b) const {
    const EntityVec4 dir = ViewDirection();
    WalkerSegment s = MakeWalkerSegment(a, b);
    if (m_cameraCut != 0) {
        // Ground less than 5 units ahead of the eye is cut off, so nobody appears right in front
        // of the camera.
        const EntityVec4 plane = GenPlaneThrough(dir, GenAdd(m_eye, GenScale(dir, kGenCutNearPlane)));
        if (ClipSegmentToPlane(&s, plane) != 0) return true;
        for (const WalkerGeneratorFace& f : m_volumes[2].faces)
            if (ClipSegmentToPlane(&s, GenPlane(f)) != 0) return true;
        if (s.end.w < kGenMinimumSegment) return true;
    } else {
        // Fast turn: the side the camera turns toward, beyond the near plane, inside volume 2.
        const int32_t turnSide = m_headingChange >= 0 ? 0x4000 : -0x4000;
        const EntityVec4 sideNormal{vqd::angle16_sin(m_heading + turnSide), 0, vqd::angle16_cos(m_heading + turnSide), 0};
        if (ClipSegmentToPlane(&s, GenPlaneThrough(sideNormal, m_eye)) != 0) return true;
        if (ClipSegmentToPlane(&s, GenPlaneThrough(dir, GenAdd(m_eye, GenScale(dir, kGenTurnNearPlane)))) != 0) return true;
        for (const WalkerGeneratorFace& f : m_volumes[2].faces)
            if (ClipSegmentToPlane(&s, GenPlane(f)) != 0) return true;
        if (s.end.w < kGenMinimumSegment) return true;
        // What the previous view already showed is dropped: keep the part outside the old volume 1.
        int32_t inside = 0;
        for (const WalkerGeneratorFace& f : m_previousVolume1.faces) {
            const EntityVec4 plane = GenPlane(f);
            // Here 1 means that the segment lies wholly on the inner side of this face and was not
            // changed. Six such answers mean the old view covered all of it, so there is nothing
            // newly revealed to fill.
            if (ClipSegmentToPlane(&s, GenFlipPlane(plane)) != 0) ++inside;
        }
        if (inside == 6) return true;
    }
    EntityVec4 d = GenSub(edge->GetEndNode(1)->Position(), edge->GetEndNode(0)->Position());
    if (GenFraction() < 0.5f) d = GenScale(d, -1.0f);
    return MakeRecord(scratch, s, edge, GenHeadingOf(d), 0);
}

// With a calm camera, people start where an edge passes through the boundary of volume 1 and walk
// inward. One edge can give up to six records, one for each face it crosses.
bool WalkerGenerator::SteadyEdge(WalkerGeneratorScratch* scratch, PathEdge* edge) const {
    const WalkerGeneratorFace quad = GenEdgeQuad(edge);
    for (int k = 0; k < 6; ++k) {
        const WalkerGeneratorFace& face = m_volumes[1].faces[k];
        // A face moving along its inward normal trails behind the camera and passes over ground
        // already in view. Moving forward, the near face is skipped and the far face is used. With
        // a displacement of 0.05 or less the direction says little, so all six faces are tried.
        if (m_displacementLength > 0.05f && GenDot(face.normal, m_centreDisplacement) > 0) continue;
        EntityVec4 a, b;
        if (!QuadContactSegment(&a, &b, face, quad)) continue;
        EntityVec4 d = GenSub(edge->GetEndNode(1)->Position(), edge->GetEndNode(0)->Position());
        if (GenDot(d, face.normal) < 0) d = GenScale(d, -1.0f);  // walk into the view
        const uint32_t flags = (k == eVolumeFaceFar ? kSpawnFlagFarFace : 0) | (k == eVolumeFaceBottom ? kSpawnFlagBottomFace : 0);
        if (!MakeRecord(scratch, MakeWalkerSegment(a, b), edge, GenHeadingOf(d), flags)) return false;
    }
    return true;
}

// Must run after the parallel passes have ended, since it reads their records without locking.
void WalkerGenerator::CollectSpawns(WalkerGeneratorScratch* scratch) {
    const uint32_t made = scratch != nullptr ? scratch->spawnCount.load(std::memory_order_acquire) : 0;
    // Failed claims are counted too, so the raw number can exceed the records that were filled.
    const uint32_t n = std::min(made, kWalkerSpawnCapacity);
    float total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const SpawnRecord& r = scratch->records[i];
        SpawnCandidate& c = m_candidates[m_candidateCount++];
        c.segment = r.segment;
        c.edge.reset(r.edge);
        c.weight = r.weight;
        c.heading = r.heading;
        c.flags = r.flags;
        total += r.weight;
    }
    m_publishedCount = uint32_t(m_candidateCount);
    // The total is the scale on which PickSpawnPoint places its draw, so it has to be the sum of
    // the candidates' weights in the same order.
    m_publishedWeight = total;
}

// --- picking -----------------------------------------------------------------------------------------------

PathEdge* WalkerGenerator::PickSpawnPoint(EntityVec4* position, int32_t* heading, float* lateral, uint32_t* flags) {
    // Drawn before the emptiness test, so the shared random sequence advances even when there is
    // nothing to pick.
    const float x = float(Random15()) * (1.0f / 32767.0f);
    if (m_publishedCount == 0) return nullptr;
    const float threshold = x * m_publishedWeight;
    float before = 0;
    for (uint32_t i = 0; i < m_publishedCount; ++i) {
        const SpawnCandidate& c = m_candidates[i];
        const float after = before + c.weight;
        auto* edge = static_cast<PathEdge*>(c.edge.get());
        // If the chosen edge is gone, the next candidate with a living edge takes over. In the
        // example above the third would get (4 - 5) / 5 = -0.2, which the clamp turns into its
        // start.
        if (after >= threshold && edge != nullptr) {
            float f = c.weight > 0 ? (threshold - before) / c.weight : 0.0f;
            // A candidate whose edge vanished passed its share on: never place beyond this segment.
            f = std::clamp(f, 0.0f, 1.0f);
            if ((edge->m_derivedFlags & kPathEdgeDetourBuilt) != 0) f *= 0.25f;
            const EntityVec4 p = GenLerp(c.segment.start, c.segment.end, f);
            if (position != nullptr) *position = EntityVec4{p.x, p.y, p.z, 0};
            if (heading != nullptr) *heading = c.heading;
            // Scaling the offset by 0.8 draws the walker in from the rim of the path toward its
            // axis.
            if (lateral != nullptr) *lateral = edge->LateralOffset(p, c.heading) * 0.8f;
            if (flags != nullptr) *flags = c.flags;
            return edge;
        }
        before = after;
    }
    return nullptr;
}

// Makes a complete draw and discards it, so asking also advances the random sequence; a later pick
// may give another place.
bool WalkerGenerator::TryPickSpawnPoint() {
    EntityVec4 p;
    int32_t h;
    float l;
    uint32_t f;
    return PickSpawnPoint(&p, &h, &l, &f) != nullptr;
}

bool WalkerGenerator::IsInView(const EntityVec4& point) const {
    if (m_wideArea != 0) {
        // The circle's centre lies 12.8 units ahead of the eye with a radius of 64, so it reaches
        // 76.8 units forward and 51.2 back. Height plays no part.
        const EntityVec4 dir = ViewDirection();
        const float dx = point.x - (m_eye.x + dir.x * kGenWideAreaAhead);
        const float dz = point.z - (m_eye.z + dir.z * kGenWideAreaAhead);
        return dx * dx + dz * dz < kGenWideAreaRadius * kGenWideAreaRadius;
    }
    // Tests a point one unit above the given one, so a position on the ground is judged nearer to
    // body height than at the feet.
    const EntityVec4 lifted{point.x, point.y + 1.0f, point.z, 0};
    return m_volumes[2].Contains(lifted);
}

bool IsInWalkerGeneratorView(const EntityVec4& point) {
    // Without a generator there is no view to test against, and the point counts as in view.
    return g_pWalkerGenerator == nullptr || g_pWalkerGenerator->IsInView(point);
}

// --- the frame ---------------------------------------------------------------------------------------------

namespace {

// The frame's work area: the engine's scratch block when it is large enough, else a block of the
// generator's own that grows with the street graph.
struct GenFrameArea {
    uint8_t* block = nullptr;
    size_t size = 0;
};
GenFrameArea g_genOwnArea;

void GenPassItem(uint32_t /*participant*/, void* context, uint32_t item) {
    WalkerGenerator::RunGroupPass(static_cast<WalkerGeneratorScratch*>(context), item);
}

int32_t GenPopulatingPhase() {
    auto* wanderers = GetWandererManager();
    return wanderers != nullptr && wanderers->InStartupPhase() ? 1 : 0;
}

}  // namespace

void RunWalkerGeneratorFrame(CActWandererPathGroupManager* manager) {
    WalkerGenerator* generator = g_pWalkerGenerator;
    if (generator == nullptr || manager == nullptr) return;
    // This return comes before BeginFrame, so the candidates published by the last completed frame
    // stay available.
    if (IsMissionFlagBit31() == 0 || IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) return;
    generator->BeginFrame();
    // Has to come before the next call, which passes on the wide-area flag set here.
    generator->UpdateCamera();
    generator->SetFrameConditions(GenPopulatingPhase(), g_GameWeather == 1 ? 1 : 0, generator->WideArea());

    PathList& street = manager->GroupList(0);
    const uint32_t groupCount = uint32_t(street.Count());
    if (groupCount == 0) return;
    uint64_t edgeTotal = 0;
    for (PathLink* l = street.First(); l != nullptr; l = street.Next(l))
        edgeTotal += static_cast<PathGroup*>(l->owner)->m_edges.Count();

    // Layout: header with the records, the doubled group list, then the batches aligned to 128 bytes.
    const size_t header = (sizeof(WalkerGeneratorScratch) + 15) & ~size_t(15);
    // Room for each group's pointer twice, once for each of its two visits.
    const size_t groupsBytes = 2 * size_t(groupCount) * sizeof(PathGroup*);
    // Rounds up to the next multiple of 128: 1000 bytes of header and groups put the batches at
    // 1024.
    const size_t batchStart = (header + groupsBytes + kGenBatchAlign - 1) & ~(kGenBatchAlign - 1);
    const size_t wantedBatch = size_t(std::max<uint64_t>(edgeTotal, kGenFallbackBatchEntries)) * sizeof(ClipSegmentEntry);
    uint8_t* block = nullptr;
    size_t size = 0;
    const vqd::library_context* context = vqd::g_library_context;
    if (context != nullptr && context->scratch_block != nullptr && context->scratch_size >= batchStart + wantedBatch &&
        (reinterpret_cast<uintptr_t>(context->scratch_block) & (kGenBatchAlign - 1)) == 0) {
        block = static_cast<uint8_t*>(context->scratch_block);
        size = size_t(context->scratch_size);
    } else {
        // The block is replaced only when it is too small and is kept between frames. Its old
        // contents are not copied, as the work area is rebuilt each frame.
        if (g_genOwnArea.size < batchStart + wantedBatch) {
            ::operator delete[](g_genOwnArea.block, std::align_val_t(kGenBatchAlign));
            g_genOwnArea.size = batchStart + wantedBatch;
            g_genOwnArea.block = static_cast<uint8_t*>(::operator new[](g_genOwnArea.size, std::align_val_t(kGenBatchAlign)));
        }
        block = g_genOwnArea.block;
        size = g_genOwnArea.size;
    }
    // The header is constructed inside the raw block, so it is ended by an explicit destructor
    // call below and not by delete, which would try to free the block.
    auto* scratch = new (block) WalkerGeneratorScratch();
    scratch->generator = generator;
    scratch->groupCount = groupCount;
    scratch->groups = reinterpret_cast<PathGroup**>(block + header);
    uint32_t i = 0;
    for (PathLink* l = street.First(); l != nullptr; l = street.Next(l), ++i) {
        auto* g = static_cast<PathGroup*>(l->owner);
        g->m_generatorTable = nullptr;  // no batch left from an interrupted frame
        g->m_generatorCount = 0;
        scratch->groups[i] = g;
        // With three groups, group 1 is item 1 and item 4. Keeping the two visits a full round
        // apart lets most groups be clipped before their second visit comes up, with less waiting
        // on the locks.
        scratch->groups[i + groupCount] = g;
    }
    scratch->batchStorage = block + batchStart;
    // The whole remainder of the block is usable, not just the amount asked for, limited to what a
    // 32-bit count can hold.
    scratch->batchCapacity = uint32_t(std::min<size_t>((size - batchStart) / sizeof(ClipSegmentEntry), UINT32_MAX));
    vqd::mt_parallel_for(&GenPassItem, scratch, 2 * groupCount);
    // The records live in the work area, so they have to be copied before its header is destroyed.
    generator->CollectSpawns(scratch);
    scratch->~WalkerGeneratorScratch();
}

void ReleaseWalkerGeneratorArea() {
    ::operator delete[](g_genOwnArea.block, std::align_val_t(kGenBatchAlign));
    // Resetting the size as well as the pointer makes the next frame that needs the block allocate
    // it again.
    g_genOwnArea = GenFrameArea{};
}

// --- the path-group manager's side -------------------------------------------------------------------------

namespace {
CActWandererPathGroupManager* g_genOwner = nullptr;
}  // namespace

// A later manager replaces the generator of an earlier one and becomes its owner, so one generator
// exists at a time.
void CreateWalkerGeneratorOf(CActWandererPathGroupManager* manager) {
    delete g_pWalkerGenerator;
    g_pWalkerGenerator = new WalkerGenerator();
    g_genOwner = manager;
}

void DeleteWalkerGeneratorOf(CActWandererPathGroupManager* manager) {
    // A manager that has since been replaced must not delete its successor's generator, so this
    // call does nothing for it.
    if (manager != g_genOwner) return;
    delete g_pWalkerGenerator;
    g_pWalkerGenerator = nullptr;
    g_genOwner = nullptr;
    ReleaseWalkerGeneratorArea();
}

void CActWandererPathGroupManager::Update() {
    // The record dispatch: the placement set's wanted groups are made.
    CreatePending(GetEntityKind());
    // Runs after the pending groups are made, so new ones already take part. The owner test keeps
    // a second manager from overwriting the candidates with those of its own groups.
    if (g_genOwner == this) RunWalkerGeneratorFrame(this);
}

int32_t CActWandererPathGroupManager::GetGeneratorTurnSteps() const {
    // Without a generator the answer is 1, the same value a camera that does not turn gives.
    return g_pWalkerGenerator != nullptr ? g_pWalkerGenerator->TurnSteps() : 1;
}

int32_t CActWandererPathGroupManager::GetGeneratorFastTurn() const {
    return g_pWalkerGenerator != nullptr ? g_pWalkerGenerator->FastTurn() : 0;
}

uint32_t CActWandererPathGroupManager::GetPublishedSpawnCount() const {
    return g_pWalkerGenerator != nullptr ? g_pWalkerGenerator->PublishedCount() : 0;
}

PathEdge* CActWandererPathGroupManager::PickSpawnPoint(EntityVec4* position, int32_t* heading, float* lateral,
                                                       uint32_t* flags) {
    return g_pWalkerGenerator != nullptr ? g_pWalkerGenerator->PickSpawnPoint(position, heading, lateral, flags) : nullptr;
}

bool CActWandererPathGroupManager::IsInGeneratorView(const EntityVec4& point) const {
    return IsInWalkerGeneratorView(point);
}

// A larger divisor brings the far plane nearer, from the next UpdateView on. If the generator or
// the stage action is absent, the divisor stays as it was.
void CActWandererPathGroupManager::SetGeneratorDepthDivisor() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kGenStageActionId));
    if (g_pWalkerGenerator == nullptr || stage == nullptr) return;
    g_pWalkerGenerator->SetDepthDivisor(stage->GetStageId() == kWalkerGeneratorRoofStage ? kWalkerGeneratorRoofDepthDivisor
                                                                                      : kWalkerGeneratorDepthDivisor);
}

// The visibility kernels. Every kernel reads only the packed view context, its captured matrix and its
// input, and writes its own slice of the outputs, so any number may run at once.
#include "src/scene/visibility_jobs.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/matrix_affine.h"
#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_thread.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"

namespace {
namespace vis_flight {

// The visibility jobs posted and not yet finished: they read the packed view context when they run, so the
// view's set-up waits for them before it rewrites the context (each then sees the view it was posted under,
// as it would have run at once on one thread).
std::atomic<uint32_t> g_inFlight{0};

// Release order publishes the kernel's flag and depth writes: a thread that reads the count as 0
// with acquire order, as WaitVisibilityJobs does, also sees those results.
void Done() { g_inFlight.fetch_sub(1, std::memory_order_release); }

// Places a kernel run in a job slot, counted in flight (a slot the full functor arena refused runs the
// kernel here at once, as it is assigned).
template <class Fn>
void Post(vqd::csl_job::function_t& slot, const Fn& kernel) {
    // Counted before the assignment, since the kernel may run inside it; the other order would let
    // Done take the count from 0 to 4,294,967,295.
    g_inFlight.fetch_add(1, std::memory_order_relaxed);
    slot = [kernel] {
        kernel();
        Done();
    };
}

}  // namespace vis_flight

namespace vis_kernels {

struct Matrix {
    float m[4][4];
};

Matrix Identity() { return Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// The view the kernels test against: the packed context's, or, without one, the calling thread's view
// (and nothing is culled then).
Matrix CurrentView() {
    Matrix v = Identity();
    if (g_pPackedView != nullptr)
        std::memcpy(v.m, g_pPackedView->view, sizeof v.m);
    else if (const vqd::render_context* c = vqd::gs_current_render_context())
        std::memcpy(v.m, c->transform.view.m, sizeof v.m);
    return v;
}

// model x view (row vectors: model first).
Matrix ModelView(const float (*model)[4]) {
    // Runs on the submitting thread, and the product is handed to the jobs, because the fallback
    // in CurrentView depends on which thread asks.
    const Matrix v = CurrentView();
    Matrix out{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            out.m[i][k] = model[i][0] * v.m[0][k] + model[i][1] * v.m[1][k] + model[i][2] * v.m[2][k] + model[i][3] * v.m[3][k];
    return out;
}

void Point(const float* p, const float (*m)[4], float* out) {
    for (int a = 0; a < 3; ++a) out[a] = p[0] * m[0][a] + p[1] * m[1][a] + p[2] * m[2][a] + m[3][a];
    out[3] = 0.0f;
}
void Vector(const float* p, const float (*m)[4], float* out) {
    for (int a = 0; a < 3; ++a) out[a] = p[0] * m[0][a] + p[1] * m[1][a] + p[2] * m[2][a];
    out[3] = 0.0f;
}

// The bits of the float are kept, not a converted value: -12.5 is still -12.5 when the slot is
// read back as a float.
void StoreDepth(int32_t* depths, uint32_t i, float z) { std::memcpy(&depths[i], &z, 4); }

// Kept when it reaches through the near plane or is at least the minimum screen size.
bool BigEnough(const PackedView& v, float nearestZ, float radius) {
    // View space looks down negative z, so a greater z is nearer. Given a near depth below zero,
    // -nearestZ is a positive distance past this return. Radius 0.5, scale word -2 and nearest z
    // -50 give 0.5 x 2 / 50 = 0.02, which is held against the minimum.
    if (nearestZ > v.nearDepth[0]) return true;
    return radius * -v.negScreenScale[0] / -nearestZ >= v.minScreenSize[0];
}

// Writes a flag for each sphere from first up to but not including end, but a depth only for the
// visible ones, so a culled sphere's depth slot keeps what it held before. The radius is not put
// through the matrix and has to be in view-space units already.
void SphereKernel(uint8_t* flags, int32_t* depths, const float (*spheres)[4], uint32_t first, uint32_t end,
                  const Matrix& mv, float farLimit) {
    const PackedView* v = g_pPackedView;
    for (uint32_t i = first; i < end; ++i) {
        float c[4];
        Point(spheres[i], mv.m, c);
        const float r = spheres[i][3];
        bool visible;
        if (v == nullptr)
            visible = r > 0.0f;  // no view context: nothing is culled
        else
            visible = v->IsSphereVisible(c, r, farLimit) != 0 && v->IsSphereUnoccluded(c, r) != 0 &&
                      BigEnough(*v, c[2] + r, r);
        flags[i] = visible ? 1 : 0;
        if (visible) StoreDepth(depths, i, c[2] + r);
    }
}

// A box in view space: centre and the rotation rows scaled by the half extents, through the matrix.
void BoxToView(const float (*box)[4], const float (*m)[4], float* c, float (*axes)[4]) {
    // Each axis comes out as a half edge of the box in view space, so the absolute z values of the
    // three axes add up to the box's reach along z on either side of its centre. Callers add that
    // sum to the centre's z to get the nearest depth.
    float rows[3][4];
    QuaternionToRows(box[2], rows);
    Point(box[0], m, c);
    for (int i = 0; i < 3; ++i) {
        float a[4] = {rows[i][0] * box[1][i], rows[i][1] * box[1][i], rows[i][2] * box[1][i], 0};
        Vector(a, m, axes[i]);
    }
}

// One job's range of spheres, with the far limit and the matrix held by value. The arrays behind
// the pointers are not copied and must outlive the job.
struct SphereWork {
    uint8_t* flags;
    int32_t* depths;
    const float (*spheres)[4];
    uint32_t first, end;
    float farLimit;
    Matrix mv;
};

struct BoxWork {
    uint8_t* flags;
    int32_t* depths;
    const float (*boxes)[3][4];
    uint32_t count;
    float farLimit;
    Matrix mv;
};

void BoxChunkItem(uint32_t, void* context, uint32_t item) {
    const BoxWork& w = *static_cast<const BoxWork*>(context);
    const uint32_t first = item * kBoxesPerJob;
    const uint32_t n = w.count - first < kBoxesPerJob ? w.count - first : kBoxesPerJob;
    CullBoxGroup(w.flags + first, w.depths + first, w.boxes + first, n, w.mv.m, w.farLimit);
}

// One mesh part: its box in view space, the frustum, occluder and size tests; flag and depth written.
void CullOnePart(uint8_t* flags, int32_t* depths, const MeshPart& part, uint32_t index, const Matrix& mv, float farLimit) {
    const float box[3][4] = {{part.centre[0], part.centre[1], part.centre[2], 1.0f},
                             {part.half[0], part.half[1], part.half[2], 0.0f},
                             {part.rotation[0], part.rotation[1], part.rotation[2], part.rotation[3]}};
    float c[4], axes[3][4];
    BoxToView(box, mv.m, c, axes);
    const float nearest = c[2] + std::fabs(axes[0][2]) + std::fabs(axes[1][2]) + std::fabs(axes[2][2]);
    const PackedView* v = g_pPackedView;
    const bool visible = v == nullptr || (v->IsBoxVisible(c, axes, farLimit) != 0 && v->IsBoxUnoccluded(c, axes) != 0 &&
                                          BigEnough(*v, nearest, part.centre[3]));
    flags[index] = visible ? 1 : 0;
    if (visible) StoreDepth(depths, index, nearest);
}

constexpr uint32_t kPartStack = 256;

// The explicit-stack walk of one part tree from a node; false when the data is bad (a link out of range,
// a deeper stack than the walk keeps, or more steps than the tree has nodes).
bool WalkPartTree(uint8_t* flags, int32_t* depths, const MeshPartTree& t, uint16_t start, const Matrix& mv, float farLimit) {
    uint16_t stack[kPartStack];
    uint32_t top = 0, steps = 0;
    if (start != kMeshPartNone) stack[top++] = start;
    while (top > 0) {
        const uint16_t n = stack[--top];
        // A sound tree visits a node at most once, so more steps than nodes means the links form a
        // loop; without the count such a loop could run for ever.
        if (n >= t.nodeCount || ++steps > t.nodeCount) return false;
        const MeshPartNode& node = t.nodes[n];
        if (node.part >= t.partCount) return false;
        CullOnePart(flags, depths, t.parts[node.part], node.part, mv, farLimit);
        if (top + 2 > kPartStack) return false;
        // The sibling is pushed whatever the part's own result, the child only below a visible
        // part: a hidden part takes its whole subtree with it, and those flags stay 0 from the
        // clearing in CullMeshParts. The child goes on last, so it is popped first.
        if (node.nextSibling != kMeshPartNone) stack[top++] = node.nextSibling;
        if (flags[node.part] != 0 && node.firstChild != kMeshPartNone) stack[top++] = node.firstChild;
    }
    return true;
}

// The parts taken as seen without a test: the first four children of the second tree's root.
bool SecondTreeStarts(const MeshPartTree& t, uint16_t* starts, uint32_t* count, uint8_t* flags, int32_t* depths,
                      const Matrix& mv) {
    *count = 0;
    if (t.roots[1] >= t.nodeCount) return t.roots[1] == kMeshPartNone;
    uint16_t n = t.nodes[t.roots[1]].firstChild;
    for (uint32_t k = 0; k < 4 && n != kMeshPartNone; ++k) {
        if (n >= t.nodeCount || t.nodes[n].part >= t.partCount) return false;
        const MeshPart& part = t.parts[t.nodes[n].part];
        const float box[3][4] = {{part.centre[0], part.centre[1], part.centre[2], 1.0f},
                                 {part.half[0], part.half[1], part.half[2], 0.0f},
                                 {part.rotation[0], part.rotation[1], part.rotation[2], part.rotation[3]}};
        float c[4], axes[3][4];
        BoxToView(box, mv.m, c, axes);
        flags[t.nodes[n].part] = 1;
        StoreDepth(depths, t.nodes[n].part, c[2] + std::fabs(axes[0][2]) + std::fabs(axes[1][2]) + std::fabs(axes[2][2]));
        // A child without children of its own still takes an entry, holding kMeshPartNone, which
        // WalkPartTree accepts as an empty walk. The bound of four matches the size of the
        // caller's starts array.
        starts[(*count)++] = t.nodes[n].firstChild;
        n = t.nodes[n].nextSibling;
    }
    return true;
}

struct PartWork {
    uint8_t* flags;
    int32_t* depths;
    const MeshPartTree* tree;
    float farLimit;
    Matrix mv;
};

}  // namespace vis_kernels
}  // namespace

void CullingSetView(const float (*view)[4], float farDistance) {
    OccluderSet::Rebuild(view);
    float limit = -farDistance;
    // Both limits are negative view-space z, so the greater one is the nearer: a far distance of
    // 500 and a far depth of -300 give -300. The culling jobs copy g_CullFarLimit when they are
    // submitted, so setting a later view does not change theirs.
    if (g_pPackedView != nullptr) limit = std::fmax(limit, g_pPackedView->farDepth[0]);
    g_CullFarLimit = limit;
}

void WaitVisibilityJobs() {
    if (vis_flight::g_inFlight.load(std::memory_order_acquire) != 0) vqd::job_finish_all();
}

// Returns the ticket to wait on before flags and depths are read, or 0 when they are already
// complete. The three arrays must stay in place until then.
uint32_t CullSpheresJobs(uint8_t* flags, int32_t* depths, const float (*spheres)[4], uint32_t count,
                         const float (*model)[4]) {
    using namespace vis_kernels;
    if (count == 0) return 0;
    const Matrix mv = ModelView(model);
    const float farLimit = g_CullFarLimit;
    const uint32_t jobs = (count + kSpheresPerJob - 1) / kSpheresPerJob;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slots =
        jobs <= vqd::csl_job::kMaxBatch && vqd::job_system_running() != 0 ? vqd::job_alloc_slots(&ticket, jobs) : nullptr;
    // Too many chunks for one batch, a job system that is not running and refused slots all end
    // here, with the same kernel over the whole range on the calling thread.
    if (slots == nullptr) {
        SphereKernel(flags, depths, spheres, 0, count, mv, farLimit);
        return 0;
    }
    for (uint32_t j = 0; j < jobs; ++j) {
        const uint32_t first = j * kSpheresPerJob;
        const uint32_t end = first + kSpheresPerJob < count ? first + kSpheresPerJob : count;
        // The matrix travels by value in the functor: the caller's may change once this returns.
        const SphereWork w{flags, depths, spheres, first, end, farLimit, mv};
        vis_flight::Post(slots[j], [w] { SphereKernel(w.flags, w.depths, w.spheres, w.first, w.end, w.mv, w.farLimit); });
    }
    vqd::job_wake_batch(ticket);
    return ticket;
}

// Tests up to kBoxesPerJob boxes, first through one enclosing box and then singly; a larger count
// is cut, because the local arrays hold no more. mv is already model x view. Unlike the sphere and
// mesh-part tests, this one has no minimum screen size.
void CullBoxGroup(uint8_t* flags, int32_t* depths, const float (*boxes)[3][4], uint32_t count,
                  const float (*mv)[4], float farLimit) {
    using namespace vis_kernels;
    if (count > kBoxesPerJob) count = kBoxesPerJob;
    const PackedView* v = g_pPackedView;
    float centres[kBoxesPerJob][4];
    float axes[kBoxesPerJob][3][4];
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (uint32_t i = 0; i < count; ++i) {
        BoxToView(boxes[i], mv, centres[i], axes[i]);
        float rows[3][4];
        QuaternionToRows(boxes[i][2], rows);
        for (int a = 0; a < 3; ++a) {
            // Half width of the turned box along model axis a. Half extents 2, 1, 1 turned a
            // quarter about y give 1, 1, 2, because the long edge then lies along z.
            const float e = std::fabs(rows[0][a]) * boxes[i][1][0] + std::fabs(rows[1][a]) * boxes[i][1][1] +
                            std::fabs(rows[2][a]) * boxes[i][1][2];
            lo[a] = std::fmin(lo[a], boxes[i][0][a] - e);
            hi[a] = std::fmax(hi[a], boxes[i][0][a] + e);
        }
    }
    if (v == nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
            flags[i] = 1;
            const float z = centres[i][2] + std::fabs(axes[i][0][2]) + std::fabs(axes[i][1][2]) + std::fabs(axes[i][2][2]);
            StoreDepth(depths, i, z);
        }
        return;
    }
    // The whole group's bound first: one test rejects the chunk.
    const float gc[4] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, 1};
    const float ge[3][4] = {{(hi[0] - lo[0]) * 0.5f, 0, 0, 0}, {0, (hi[1] - lo[1]) * 0.5f, 0, 0}, {0, 0, (hi[2] - lo[2]) * 0.5f, 0}};
    float vc[4], va[3][4];
    Point(gc, mv, vc);
    for (int i = 0; i < 3; ++i) Vector(ge[i], mv, va[i]);
    // The bound encloses each box of the group, so a miss here settles them all; the flags are
    // cleared and the depths keep their old contents. An empty group ends here too, before its
    // untouched start values of lo and hi could matter.
    if (count == 0 || v->IsBoxVisible(vc, va, farLimit) == 0 || v->IsBoxUnoccluded(vc, va) == 0) {
        std::memset(flags, 0, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const bool visible = v->IsBoxVisible(centres[i], axes[i], farLimit) != 0 && v->IsBoxUnoccluded(centres[i], axes[i]) != 0;
        flags[i] = visible ? 1 : 0;
        if (visible) {
            const float z = centres[i][2] + std::fabs(axes[i][0][2]) + std::fabs(axes[i][1][2]) + std::fabs(axes[i][2][2]);
            StoreDepth(depths, i, z);
        }
    }
}

uint32_t CullBoxGroupJobs(uint8_t* flags, int32_t* depths, const float (*boxes)[3][4], uint32_t count,
                          const float (*model)[4]) {
    using namespace vis_kernels;
    if (count == 0) return 0;
    const BoxWork w{flags, depths, boxes, count, g_CullFarLimit, ModelView(model)};
    const uint32_t jobs = (count + kBoxesPerJob - 1) / kBoxesPerJob;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slots =
        jobs <= vqd::csl_job::kMaxBatch && vqd::job_system_running() != 0 ? vqd::job_alloc_slots(&ticket, jobs) : nullptr;
    if (slots == nullptr) {
        for (uint32_t j = 0; j < jobs; ++j) BoxChunkItem(0, const_cast<BoxWork*>(&w), j);
        return 0;
    }
    // Each job copies the whole of w, so nothing points into this stack frame after the return.
    // The const_cast only satisfies the void pointer parameter; BoxChunkItem reads the work as
    // const.
    for (uint32_t j = 0; j < jobs; ++j) vis_flight::Post(slots[j], [w, j] { BoxChunkItem(0, const_cast<BoxWork*>(&w), j); });
    vqd::job_wake_batch(ticket);
    return ticket;
}

void CullBoxGroupsParallel(uint8_t* flags, int32_t* depths, const float (*boxes)[3][4], uint32_t count,
                           const float (*model)[4]) {
    using namespace vis_kernels;
    BoxWork w{flags, depths, boxes, count, g_CullFarLimit, ModelView(model)};
    // w is passed by address and lives in this frame, so the call relies on mt_parallel_for
    // returning only after the last item. These items are not counted in g_inFlight.
    vqd::mt_parallel_for(BoxChunkItem, &w, (count + kBoxesPerJob - 1) / kBoxesPerJob);
}

// Flags the casters whose shadow on the plane y = 0 may reach the view. Elements lie stride bytes
// apart, each with its centre at byte 16 and its half extents at byte 32, four floats apiece. d is
// the direction whose slope stretches the shadow; it may be null.
void CullShadowCasters(uint8_t* flags, const uint8_t* elements, uint32_t count, uint32_t stride,
                       const float* d) {
    using namespace vis_kernels;
    const PackedView* v = g_pPackedView;
    const Matrix view = CurrentView();
    // The eye in world space: minus the translation row expressed in the view's rotation.
    float eye[3];
    // With row vectors, view = world x R + t, so the eye is -t times the transpose of R. This
    // holds as long as R is a pure rotation.
    for (int a = 0; a < 3; ++a)
        eye[a] = -(view.m[3][0] * view.m[a][0] + view.m[3][1] * view.m[a][1] + view.m[3][2] * view.m[a][2]);
    float s = 1.0f;
    // Horizontal over vertical part of d, at least 1: d = (3, -1, 4) gives 5, so a caster at
    // height 2 reaches 10 units sideways. A null d, or one with no vertical part, leaves 1 and
    // avoids the division by zero.
    if (d != nullptr && d[1] != 0.0f) s = std::fmax(1.0f, std::sqrt(d[0] * d[0] + d[2] * d[2]) / std::fabs(d[1]));
    for (uint32_t i = 0; i < count; ++i) {
        float c[4], h[4];
        std::memcpy(c, elements + size_t(i) * stride + 16, 16);
        std::memcpy(h, elements + size_t(i) * stride + 32, 16);
        float nearest[3];
        // The eye clamped into the box is the box's nearest point, and an eye inside it gives
        // distance 0. Only x and z count in the test below, which compares squares: 4,096 is 64 x
        // 64.
        for (int a = 0; a < 3; ++a) nearest[a] = std::fmin(std::fmax(eye[a], c[a] - h[a]), c[a] + h[a]);
        const float dx = nearest[0] - eye[0], dz = nearest[2] - eye[2];
        if (dx * dx + dz * dz > 4096.0f) {
            flags[i] = 0;
            continue;
        }
        const float ground[4] = {c[0], 0.0f, c[2], 0.0f};
        float g[4];
        Point(ground, view.m, g);
        // A sphere on the ground under the caster, wide enough for the thrown distance plus the
        // caster's own size: height 3, s = 2 and h[3] = 1.5 give a radius of 7.5.
        const float r = std::fabs(c[1]) * s + h[3];
        flags[i] = (v == nullptr || (v->IsSphereVisible(g, r, g_CullFarLimit) != 0 && v->IsSphereUnoccluded(g, r) != 0)) ? 1 : 0;
    }
}

void ResetDrawSlots(uint16_t (*first)[8], uint32_t firstCount, uint16_t (*second)[8], uint32_t secondCount,
                    uint16_t (*third)[8]) {
    // A null table is skipped. Word 0 returns to zero and word 1 to the value in word 2; the other
    // words stay as they are. The third table is taken to have as many rows as the second.
    auto reset = [](uint16_t (*t)[8], uint32_t n) {
        for (uint32_t i = 0; t != nullptr && i < n; ++i) {
            t[i][0] = 0;
            t[i][1] = t[i][2];
        }
    };
    reset(first, firstCount);
    reset(second, secondCount);
    reset(third, secondCount);
}

uint32_t SubmitSlotResetJob(uint16_t (*first)[8], uint32_t firstCount, uint16_t (*second)[8], uint32_t secondCount,
                            uint16_t (*third)[8]) {
    uint32_t ticket = 0;
    // The slot is filled directly and not through vis_flight::Post, since the reset reads no view
    // context. WaitVisibilityJobs therefore does not count this job, and its ticket is what the
    // caller waits on.
    vqd::csl_job::function_t* slot = vqd::job_system_running() != 0 ? vqd::job_alloc_slot(&ticket) : nullptr;
    if (slot != nullptr) {
        *slot = [=] { ResetDrawSlots(first, firstCount, second, secondCount, third); };
        vqd::job_add_pending_wake();
        return ticket;
    }
    ResetDrawSlots(first, firstCount, second, secondCount, third);
    return 0;
}

// Clips each segment against six planes, keeping the side the normals point to, and packs the
// survivors into the same memory: 16-byte records from byte 16 on, with the count in the first 8
// bytes. The input entries are overwritten, and the header is written even for a count of 0.
int32_t ClipSegmentsToVolume(const ClipVolumePlane* planes, ClipSegmentEntry* entries, int32_t count) {
    struct Out {
        uint64_t tag;
        float weight;
        uint32_t pad;
    };
    static_assert(sizeof(Out) == 16 && sizeof(ClipSegmentEntry) == 48 && sizeof(ClipVolumePlane) == 80);
    int32_t kept = 0;
    // Record k ends at byte 32 + 16k while entry k + 1 starts at byte 48 + 48k, so packing does
    // not reach an entry that is still to be read.
    auto* out = reinterpret_cast<Out*>(reinterpret_cast<uint8_t*>(entries) + 16);
    for (int32_t e = 0; e < count; ++e) {
        const ClipSegmentEntry in = entries[e];  // read before the front of the array is overwritten
        float s[3] = {in.start[0], in.start[1], in.start[2]}, t[3] = {in.end[0], in.end[1], in.end[2]};
        float dir[3] = {t[0] - s[0], t[1] - s[1], t[2] - s[2]};
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (float& x : dir) x = length > 1.0f / 65536.0f ? x / length : 0.0f;
        bool rejected = false;
        for (int p = 0; p < 6 && !rejected; ++p) {
            const float* n = planes[p].normal;
            const float dist = planes[p].distance[3];
            const float c = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
            const float ds = n[0] * s[0] + n[1] * s[1] + n[2] * s[2] - dist;
            const float dt = n[0] * t[0] + n[1] * t[1] + n[2] * t[2] - dist;
            if (c > 0.0f) {
                // Heading inwards, the end is the deepest point, so an end outside means the whole
                // segment is outside. Otherwise an outside start moves up to the plane: ds = -2
                // and c = 0.5 give k = 4.
                if (dt < 0.0f) rejected = true;
                else if (std::fabs(c) > 1.0f / 32768.0f && ds < 0.0f) {
                    const float k = -ds / c;  // along the direction from the start to the crossing
                    for (int a = 0; a < 3; ++a) s[a] += dir[a] * k;
                }
            } else {
                // Heading outwards or parallel, the roles swap: the start decides, and an outside
                // end is pulled back, dt = -3 and c = -0.5 giving k = 6. At slopes of 1/32768 or
                // less nothing is cut, which keeps the division bounded.
                if (ds < 0.0f) rejected = true;
                else if (std::fabs(c) > 1.0f / 32768.0f && dt < 0.0f) {
                    const float k = dt / c;  // back from the end to the crossing
                    for (int a = 0; a < 3; ++a) t[a] -= dir[a] * k;
                }
            }
        }
        if (rejected) continue;
        const float remaining = std::sqrt((t[0] - s[0]) * (t[0] - s[0]) + (t[1] - s[1]) * (t[1] - s[1]) + (t[2] - s[2]) * (t[2] - s[2]));
        // The weight shrinks with the length: 0.8 on a segment cut from 10 units to 5 leaves 0.4.
        // A segment of length 0 gets weight 0 instead of a division by zero.
        Out o{in.tag, length > 0.0f ? in.end[3] * remaining / length : 0.0f, 0};
        std::memcpy(&out[kept++], &o, sizeof o);
    }
    const int32_t head[4] = {kept, 0, 0, 0};
    std::memcpy(entries, head, 8);
    return kept;
}

// Sorts the pointers, not the items, by the signed 32-bit integer at the start of each item. A
// scratch area passed in must hold count pointers and must not overlap items.
void SortByKeyDescending(void** items, uint32_t count, void** scratch) {
    constexpr uint32_t kStackItems = 4096;
    void* local[kStackItems];
    if (scratch == nullptr) {
        if (count > kStackItems) count = kStackItems;  // the stack area bounds an unscratched sort
        scratch = local;
    }
    auto key = [](const void* p) {
        int32_t k;
        std::memcpy(&k, p, 4);
        return k;
    };
    // Bottom-up merge sort: sorted runs of 1, 2, 4 and so on are merged in pairs and copied back
    // after each pass. Taking the left item on equal keys keeps equal items in their given order.
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t lo = 0; lo < count; lo += 2 * width) {
            const uint32_t mid = lo + width < count ? lo + width : count;
            const uint32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            uint32_t i = lo, j = mid, o = lo;
            while (i < mid && j < hi) scratch[o++] = key(items[i]) >= key(items[j]) ? items[i++] : items[j++];
            while (i < mid) scratch[o++] = items[i++];
            while (j < hi) scratch[o++] = items[j++];
        }
        std::memcpy(items, scratch, sizeof(void*) * count);
    }
}

void CullMeshParts(uint8_t* flags, int32_t* depths, const MeshPartTree* tree, const float (*modelView)[4], float farLimit) {
    using namespace vis_kernels;
    if (tree == nullptr || flags == nullptr) return;
    const MeshPartTree& t = *tree;
    // Cleared first because the walk does not visit the parts below a hidden one.
    std::memset(flags, 0, t.partCount);
    if (t.parts == nullptr) return;
    Matrix mv;
    std::memcpy(mv.m, modelView, sizeof mv.m);
    if (t.treeKind != kMeshPartTreeKind || t.partCount <= 6 || t.nodes == nullptr) {
        for (uint32_t i = 0; i < t.partCount; ++i) CullOnePart(flags, depths, t.parts[i], i, mv, farLimit);
        return;
    }
    // Roots are not tested: the first tree starts below its root, the second below its first four children.
    bool good = t.roots[0] == kMeshPartNone ||
                (t.roots[0] < t.nodeCount && WalkPartTree(flags, depths, t, t.nodes[t.roots[0]].firstChild, mv, farLimit));
    uint16_t starts[4];
    uint32_t n = 0;
    good = good && SecondTreeStarts(t, starts, &n, flags, depths, mv);
    for (uint32_t k = 0; good && k < n; ++k) good = WalkPartTree(flags, depths, t, starts[k], mv, farLimit);
    if (!good) {
        // A tree whose links leave the part data is not trusted: every part is tested on its own.
        vqd::debug_printf_raw("mesh parts: a part tree links outside its %u nodes; parts tested one by one\n", t.nodeCount);
        // Each flag is written again here, so nothing the abandoned walk left in them survives.
        for (uint32_t i = 0; i < t.partCount; ++i) CullOnePart(flags, depths, t.parts[i], i, mv, farLimit);
    }
}

uint32_t CullMeshPartsJob(uint8_t* flags, int32_t* depths, const MeshPartTree* tree, const float (*model)[4]) {
    using namespace vis_kernels;
    if (tree == nullptr || flags == nullptr) return 0;
    const PartWork w{flags, depths, tree, g_CullFarLimit, ModelView(model)};
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_system_running() != 0 ? vqd::job_alloc_slot(&ticket) : nullptr;
    if (slot == nullptr) {
        CullMeshParts(flags, depths, tree, w.mv.m, w.farLimit);
        return 0;
    }
    vis_flight::Post(*slot, [w] { CullMeshParts(w.flags, w.depths, w.tree, w.mv.m, w.farLimit); });
    vqd::job_add_pending_wake();
    return ticket;
}

void PoseMatrixJob(float* output, const vqd::cgs_local_pose* pose, const vqd::cgs_model* model, int32_t scaledNode,
                   float scale) {
    if (output == nullptr || pose == nullptr || model == nullptr) return;
    // The worker's own matrix stack, from a pushed identity; a thread without one walks on a stack here.
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The push preserves whatever the thread had on top, and the pop brings it back. A failed push
    // falls through to the local stack.
    if (stack != nullptr && stack->push()) {
        stack->load_identity();
        vqd::cgs_model_pose_matrices(stack, output, pose, model, scaledNode, scale);
        stack->pop();
        return;
    }
    auto local = std::make_unique<vqd::t_matrix_stack<vqd::kModelStackNestingLimit + 1>>();
    vqd::cgs_model_pose_matrices(local.get(), output, pose, model, scaledNode, scale);
}

uint32_t SubmitPoseMatrixJob(float* output, const vqd::cgs_local_pose* pose, const vqd::cgs_model* model,
                             int32_t scaledNode, float scale) {
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_system_running() != 0 ? vqd::job_alloc_slot(&ticket) : nullptr;
    if (slot == nullptr) {
        PoseMatrixJob(output, pose, model, scaledNode, scale);
        return 0;
    }
    *slot = [=] { PoseMatrixJob(output, pose, model, scaledNode, scale); };
    vqd::job_add_pending_wake();
    return ticket;
}

uint32_t SubmitMotionLayerJob(const vqd::cgs_model* model, vqd::cgs_motion_ctrl* controller, vqd::cgs_local_pose* poses,
                              uint32_t layer, std::atomic<int32_t>* result) {
    // Missing input returns ticket 0, just as finished work does; the -1 in result is what reports
    // it.
    if (controller == nullptr || poses == nullptr) {
        if (result != nullptr) result->store(-1, std::memory_order_relaxed);
        return 0;
    }
    auto evaluate = [=] {
        const int32_t r = controller->sample_layer(poses, layer, model);
        // Release order lets a thread that reads the result with acquire order also see the
        // sampled poses. The result object has to outlive the job.
        if (result != nullptr) result->store(r, std::memory_order_release);
    };
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_system_running() != 0 ? vqd::job_alloc_slot(&ticket) : nullptr;
    if (slot == nullptr) {
        evaluate();
        return 0;
    }
    *slot = evaluate;
    vqd::job_add_pending_wake();
    return ticket;
}

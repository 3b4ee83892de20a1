/*
 * Holds a turnable test box and a fixed-size capture store. The box builds six quads from a table,
 * and Turn recomputes them on the thread's matrix stack. The store's entries point into two pools,
 * one of transforms and one of shape sets; Create allocates all three arrays, the Add methods fill
 * the entry at count and move on once its slot is taken, and Stop fills gaps in the transforms.
 * Reset frees pool records for reuse without releasing memory.
 */
#include "src/minigame/07Bowling/bowling_sandbox.h"

#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/minigame/07Bowling/bowling_pin.h"

namespace mng_bowling {

namespace {

struct FaceRow {
    Float4 p[4];
    Float4 normal;
};

// A cube from -2 to 2 on each axis with its normals pointing inward: the face at y = -2 has the
// normal +y.
constexpr FaceRow kGardenFaces[CMiniatureGarden::kFaces] = {
    {{{-2, -2, -2, 0}, {-2, -2, 2, 0}, {2, -2, 2, 0}, {2, -2, -2, 0}}, {0, 1, 0, 0}},
    {{{-2, 2, 2, 0}, {-2, 2, -2, 0}, {2, 2, -2, 0}, {2, 2, 2, 0}}, {0, -1, 0, 0}},
    {{{2, 2, -2, 0}, {2, -2, -2, 0}, {2, -2, 2, 0}, {2, 2, 2, 0}}, {-1, 0, 0, 0}},
    {{{-2, 2, 2, 0}, {-2, -2, 2, 0}, {-2, -2, -2, 0}, {-2, 2, -2, 0}}, {1, 0, 0, 0}},
    {{{-2, 2, -2, 0}, {-2, -2, -2, 0}, {2, -2, -2, 0}, {2, 2, -2, 0}}, {0, 0, 1, 0}},
    {{{2, 2, 2, 0}, {2, -2, 2, 0}, {-2, -2, 2, 0}, {-2, 2, 2, 0}}, {0, 0, -1, 0}},
};

// The half-angle quaternion of a 16-bit turn about a unit axis.
void GardenAxisTurn(vqd::cmm_matrix_stack* stack, int32_t angle, int32_t axis) {
    const int32_t half = angle / 2;
    float q[4] = {0, 0, 0, vqd::angle16_cos(half)};
    q[axis] = vqd::angle16_sin(half);
    stack->rotate_quat(q);
}

// The translation in m[12] to m[14] is added without regard to w, which passes through unchanged,
// so corners with w = 0 still move as points.
Float4 GardenApply(const float* m, Float4 p) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], p.w};
}

}  // namespace

CMiniatureGarden::CMiniatureGarden() : CObject(kImmovableMaterial) {
    for (int32_t i = 0; i < kFaces; ++i) {
        const FaceRow& r = kGardenFaces[i];
        CCollision::CQuad& q = faces[i];
        q.kind = kShapeQuad;
        q.normal = r.normal;
        CCollision::SetQuadCorners(q, r.p[0], r.p[1], r.p[2], r.p[3]);
        // The normal in use is computed from the corners and replaces the table's, so the order of
        // corners in the table matters.
        q.normal = CCollision::TriangleNormal(q.a, q.b, q.c);
    }
}

void CMiniatureGarden::Turn(int32_t ax, int32_t ay, int32_t az) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    // Starting from identity keeps the caller's transform out of the box; the pop below brings it
    // back.
    stack->load_identity();
    GardenAxisTurn(stack, ax, 0);
    GardenAxisTurn(stack, ay, 1);
    GardenAxisTurn(stack, az, 2);
    for (CCollision::CQuad& q : faces) {
        // The built corners stay in the copies, so turns never accumulate.
        q.a = GardenApply(stack->top, q.copy[0]);
        q.b = GardenApply(stack->top, q.copy[1]);
        q.c = GardenApply(stack->top, q.copy[2]);
        q.d = GardenApply(stack->top, q.copy[3]);
        q.normal = CCollision::TriangleNormal(q.a, q.b, q.c);
    }
    stack->pop();
}

void CTestCaptureBuffer::Init() {
    // Frees nothing, so it suits only a buffer that owns no arrays, as in the constructor.
    entries = nullptr;
    transforms = nullptr;
    shapeSets = nullptr;
    subject = nullptr;
    frame = count = 0;
    state = kStopped;
}

int32_t CTestCaptureBuffer::Create() {
    Release();
    entries = new (std::nothrow) Entry[kEntries];
    transforms = new (std::nothrow) TransformRecord[kEntries];
    shapeSets = new (std::nothrow) ShapeSetRecord[kEntries];
    // After a partial failure the arrays that were obtained stay in place until Release.
    return entries != nullptr && transforms != nullptr && shapeSets != nullptr ? 1 : 0;
}

void CTestCaptureBuffer::Release() {
    delete[] entries;
    delete[] transforms;
    delete[] shapeSets;
    entries = nullptr;
    transforms = nullptr;
    shapeSets = nullptr;
}

void CTestCaptureBuffer::Reset() {
    state = kStopped;
    frame = 0;
    if (transforms != nullptr)
        for (int32_t i = 0; i < kEntries; ++i) transforms[i].inUse = 0;
    if (shapeSets != nullptr)
        for (int32_t i = 0; i < kEntries; ++i) shapeSets[i].inUse = 0;
    if (entries != nullptr)
        for (int32_t i = 0; i < kEntries; ++i)
            if (entries[i].inUse != 0) entries[i] = Entry{};
}

CTestCaptureBuffer::Entry* CTestCaptureBuffer::EntryFor(bool full) {
    if (entries == nullptr || count < 0 || count >= kEntries) return nullptr;
    // From count 0, a transform added at frame 5 goes to entry 0. A shape set at frame 6 joins it,
    // since that slot is empty, and firstFrame stays 5; the next transform finds its slot taken
    // and opens entry 1. Moving past entry 999 makes count 1000, which stops the capture and turns
    // later calls away.
    if (full && ++count >= kEntries) {
        Stop();
        return nullptr;
    }
    Entry* e = &entries[count];
    e->inUse = 1;
    if (e->firstFrame == kNone) e->firstFrame = frame;
    return e;
}

void CTestCaptureBuffer::AddTransform(const float* matrix) {
    if (entries == nullptr || transforms == nullptr || matrix == nullptr) return;
    Entry* e = EntryFor(count >= 0 && count < kEntries && entries[count].transform != nullptr);
    if (e == nullptr) return;
    for (int32_t i = 0; i < kEntries; ++i) {
        if (transforms[i].inUse != 0) continue;
        transforms[i].inUse = 1;
        std::memcpy(transforms[i].matrix, matrix, sizeof transforms[i].matrix);
        e->transform = &transforms[i];
        return;
    }
}

void CTestCaptureBuffer::AddShapeSet(const CTestShapeSet& source, int32_t a, int32_t b, int32_t c) {
    if (entries == nullptr || shapeSets == nullptr) return;
    Entry* e = EntryFor(count >= 0 && count < kEntries && entries[count].shapeSet != nullptr);
    if (e == nullptr) return;
    e->values[0] = a;
    e->values[1] = b;
    e->values[2] = c;
    for (int32_t i = 0; i < kEntries; ++i) {
        ShapeSetRecord& r = shapeSets[i];
        if (r.inUse != 0) continue;
        r.inUse = 1;
        // A record freed by Reset still holds its old spheres, so all of them go back to defaults
        // before the copy.
        for (CCollision::CSphere& s : r.set.spheres) {
            s.position = Float4{};
            s.radius = Float4{1.0f, 1.0f, 1.0f, 1.0f};
        }
        const int32_t n = source.count < 0 ? 0 : (source.count > CTestShapeSet::kSpheres ? CTestShapeSet::kSpheres : source.count);
        r.set.count = source.count;
        for (int32_t k = 0; k < 6; ++k) r.set.extra[k] = source.extra[k];
        r.set.bound[0] = source.bound[0];
        r.set.bound[1] = source.bound[1];
        for (int32_t k = 0; k < n; ++k) r.set.spheres[k] = source.spheres[k];
        e->shapeSet = &r;
        return;
    }
}

void CTestCaptureBuffer::Stop() {
    state = kStopped;
    if (entries == nullptr) return;
    // Runs forward so that a gap takes what its predecessor has just received: with a transform in
    // entry 3 and none in 4 and 5, both end up pointing at the same record. Entry 0 has no
    // predecessor and can stay null.
    for (int32_t i = 1; i < count && i < kEntries; ++i)
        if (entries[i].transform == nullptr) entries[i].transform = entries[i - 1].transform;
}

void CTestCaptureBuffer::RestoreBody(CBowlingPin& pin, const MotionRecord& record) {
    uint32_t x, y;
    std::memcpy(&x, &record.position.x, sizeof x);
    std::memcpy(&y, &record.position.y, sizeof y);
    // Compares bit patterns: x and y both exactly +0 mean there is nothing to restore, while -0
    // counts as a value. z is not looked at.
    if (x == 0 && y == 0) return;
    pin.position = record.position;
    pin.velocity = record.velocity;
    pin.angularVelocity = record.angularVelocity;
    pin.orientation = record.orientation;
    pin.UpdateBounds();
    pin.UpdateShapes();
}

}  // namespace mng_bowling

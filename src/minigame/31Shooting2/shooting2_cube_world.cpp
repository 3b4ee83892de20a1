/*
 * Simulates soft cubes as a spring lattice whose vertices, edges and cubes come from fixed pools
 * and go back by reference count. A cube holds references on its corners and edges, and an edge on
 * its two ends, so neighbouring cubes can share them until Detach gives one its own. Step applies
 * the springs, moves the vertices, then recomputes cube centres and exposed face bounds; sphere
 * sweeps read those bounds. Queries on a cube go through Group, which numbers its block on demand,
 * and the world then picks out the vertices carrying that number.
 */
#include "src/minigame/31Shooting2/shooting2_cube_world.h"

#include <cmath>

#include "engine/collision/sphere_sweep.h"
#include "src/minigame/26Shooting/shooting_cube_lattice.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"

namespace MGShooting {

// A corner's index is three bits: 1 is set on the +X side, 2 on +Y, 4 on +Z. Face 0 lists 5, 1, 7
// and 3, the odd corners, so it is the +X face. The rows follow the order of the neighbour
// directions, because faces and neighbours share one index.
const int32_t kShooting2FaceCorners[6][4] = {{5, 1, 7, 3}, {0, 4, 2, 6}, {4, 5, 6, 7},
                                             {1, 0, 3, 2}, {3, 2, 7, 6}, {0, 1, 4, 5}};

namespace {

// Indexed by direction in the order +X, -X, +Z, -Z, +Y, -Y; gives the slot on the other cube that
// faces back.
constexpr int32_t kCube2Opposite[6] = {kCubeMinusX, kCubePlusX, kCubeMinusZ, kCubePlusZ, kCubeMinusY, kCubePlusY};
constexpr int32_t kCube2Diagonals[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};
// Gravity and drag act once per Step. Together they limit a free fall: the speed settles where (v
// + g) * 0.98 = v, at 49 times gravity, about 0.16 units a step relative to the drift.
constexpr float kCube2Gravity = -0.003266667f;
constexpr float kCube2Drag = 0.98f;
constexpr float kCube2GroundSlide = 0.8f;
constexpr float kCube2FaceRadiusCap = 2.0f;

MGShooting2CubeWorld* g_Shooting2CubeWorld = nullptr;

float Cube2Dot3(const ShootingVec4& a, const ShootingVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

ShootingVec4 Cube2Scale(const ShootingVec4& a, float k) { return {a.x * k, a.y * k, a.z * k, a.w * k}; }

ShootingVec4 Cube2Add(const ShootingVec4& a, const ShootingVec4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

bool Cube2Finite(const ShootingVec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

float Cube2PlaneValue(const float* plane, const ShootingVec4& p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// Walks every live vertex, so the cost is that of the whole world, not of the group. The callback
// must leave the vertex on the live list, as its link is read afterwards.
template <class F>
void ForGroup2Vertices(const ShootingCubeLink<MGShooting2CubeVertex>& head, uint32_t id, F f) {
    for (MGShooting2CubeVertex* v = head.nextOwner; v != nullptr; v = v->link.nextOwner)
        if (v->groupId == id) f(*v);
}

}  // namespace

// ---- records

void MGShooting2CubeVertex::Release() {
    if (--references > 0) return;
    if (MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance()) w->FreeVertex(this);
}

void MGShooting2CubeEdge::Release() {
    if (--references > 0) return;
    // The edge gives up its hold on both ends before it returns to the pool, so a pooled edge
    // keeps no vertex alive.
    for (MGShooting2CubeVertex*& end : ends) {
        if (end != nullptr) end->Release();
        end = nullptr;
    }
    if (MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance()) w->FreeEdge(this);
}

// Being exposed means being on the world's face list, which sweeps and bounds updates walk. A
// hidden face keeps its old bounds until a Step or Place refreshes it once it is exposed again.
void MGShooting2CubeFace::SetExposed(int32_t exposed) {
    if (exposed == 0) {
        link.Unlink();
        return;
    }
    if (link.Linked()) return;
    if (MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance()) link.PushFront(w->m_faces);
}

// Covers the face's travel in the last step. Velocity is a displacement per step, so position
// minus velocity is where a corner came from. A face with a corner missing keeps its earlier
// bounds.
void MGShooting2CubeFace::RefreshBounds() {
    ShootingVec4 prev, cur;
    for (const MGShooting2CubeVertex* v : corners) {
        if (v == nullptr) return;
        prev = Cube2Add(prev, LatticeSub(v->position, v->velocity));
        cur = Cube2Add(cur, v->position);
    }
    previousCentre = Cube2Scale(prev, 0.25f);
    centre = Cube2Scale(cur, 0.25f);
    // A negative radius means not worked out yet; SweepSphere fills it in only for faces whose box
    // is touched.
    radius = -kLatticeFloatMax;
    const float* a = &previousCentre.x;
    const float* b = &centre.x;
    float* h = &boxHalf.x;
    float* c = &boxCentre.x;
    for (int32_t i = 0; i < 4; ++i) {
        const float lo = std::fmin(a[i], b[i]), hi = std::fmax(a[i], b[i]);
        // The box spans both centres with a margin of 1, the largest radius a face's sphere can
        // get: from 2 to 6 gives a half size of 3 and a centre of 4.
        h[i] = (hi - lo) * 0.5f + 1.0f;
        c[i] = lo + (h[i] - 1.0f);
    }
    boxCentre.w = LatticeLength3(boxHalf);
}

// Tests a moving sphere against the face, itself treated as a sphere travelling from its previous
// centre to its present one. A box test comes first; if that fails, out is left untouched, while a
// later miss writes only hit = 0.
int32_t MGShooting2CubeFace::SweepSphere(MGShooting2SweepResult* out, const MGShooting2Sweep& sweep) {
    ct::segment swept;
    swept.start = {sweep.start.x, sweep.start.y, sweep.start.z, sweep.start.w};
    swept.direction = {sweep.direction.x, sweep.direction.y, sweep.direction.z, 0.0f};
    swept.end = {sweep.end.x, sweep.end.y, sweep.end.z, sweep.end.w};
    ct::aabox box;
    box.centre = {boxCentre.x, boxCentre.y, boxCentre.z, boxCentre.w};
    box.half = {boxHalf.x, boxHalf.y, boxHalf.z, boxHalf.w};
    ct::vec4 touchCentre, touchPoint;
    if (ct::sweep_sphere_aabb(&touchCentre, &touchPoint, swept, box) == 0) return 0;

    // Half the distance to the farthest corner: a unit square has corners 0.707 away and gets
    // 0.354, while corners 3 away are capped to 2 and give 1.
    if (radius < 0.0f) {
        float far = 0.0f;
        for (const MGShooting2CubeVertex* v : corners)
            if (v != nullptr) far = std::fmax(far, LatticeLength3(LatticeSub(v->position, centre)));
        radius = std::fmin(far, kCube2FaceRadiusCap) * 0.5f;
    }
    const float ra = sweep.start.w, rb = radius;
    const ShootingVec4 a0 = sweep.start, a1 = sweep.end, b0 = previousCentre, b1 = centre;
    // Seen from the face only the sphere moves: e is the starting offset, f the relative travel,
    // and the touch is the first t with |e + f * t| = R. With e = 10, f = -20 and R = 2 along one
    // axis, g = -200, m = 400 and disc = 1600, so t = (200 - 40) / 400 = 0.4.
    const ShootingVec4 e = LatticeSub(a0, b0);
    const ShootingVec4 f = LatticeSub(LatticeSub(a1, b1), e);
    const float g = Cube2Dot3(e, f);
    const float R = ra + rb;
    const float m = Cube2Dot3(f, f);
    const float disc = g * g - (Cube2Dot3(e, e) - R * R) * m;
    auto miss = [out]() {
        out->hit = 0;
        return 0;
    };
    // A positive g means the two are moving apart. A tiny m means no relative travel and would
    // divide by almost zero, and a disc near zero is a graze, counted as a miss.
    if (g > 0.0f || R <= kLatticeEpsilon || m <= kLatticeEpsilon || disc <= kLatticeEpsilon) return miss();
    const float root = std::sqrt(disc);
    if ((root - g) / m < 0.0f) return miss();
    float t = (-g - root) / m;
    if (t > 1.0f) return miss();
    if (t < 0.0f) t = 0.0f;
    out->hit = 1;
    out->time = t;
    const ShootingVec4 ca = Cube2Add(a0, Cube2Scale(LatticeSub(a1, a0), t));
    const ShootingVec4 cb = Cube2Add(b0, Cube2Scale(LatticeSub(b1, b0), t));
    // The contact divides the line between the centres in the ratio of the radii, which puts it on
    // both surfaces when they just touch.
    ShootingVec4 contact = Cube2Add(ca, Cube2Scale(LatticeSub(cb, ca), ra / R));
    contact.w = 0.0f;
    ShootingVec4 n = LatticeSub(contact, b0);
    const float len2 = Cube2Dot3(n, n);
    // The contact lies on the face's sphere (rb > 0) or at its centre; without a direction the shot's
    // own reverse direction stands in, so no NaN reaches the plane.
    if (len2 > kLatticeEpsilon * kLatticeEpsilon) {
        const float k = 1.0f / std::sqrt(len2);
        n = {n.x * k, n.y * k, n.z * k, 0.0f};
    } else {
        n = {-sweep.direction.x, -sweep.direction.y, -sweep.direction.z, 0.0f};
    }
    out->point = contact;
    out->plane = {n.x, n.y, n.z, -Cube2Dot3(contact, n)};
    return 1;
}

// Moves the face back until its sphere lies wholly behind the contact plane. It needs the radius
// from a SweepSphere made since the last RefreshBounds; without one it does nothing.
void MGShooting2CubeFace::PushOut(const MGShooting2SweepResult& contact) {
    if (radius < 0.0f) return;
    const ShootingVec4& p = contact.plane;
    // x is how far the sphere reaches past the plane: a centre 0.2 behind it with radius 0.5 gives
    // 0.3, and the corners shift by 0.3 against the normal.
    const float x = Cube2Dot3(p, centre) + p.w + radius;
    if (x < 0.0f) return;
    const ShootingVec4 d = Cube2Scale(p, -x);
    centre = Cube2Add(centre, d);
    for (MGShooting2CubeVertex* v : corners) {
        if (v == nullptr) continue;
        // Shifting position and velocity alike leaves position minus velocity, the previous place,
        // unchanged and carries the push into the next step.
        v->position = Cube2Add(v->position, d);
        v->velocity = Cube2Add(v->velocity, d);
    }
}

// References are taken before the corners are checked, so a failed Init leaves holds that Release
// must give back, as CreateCube does. Edges may be missing, corners may not.
int32_t MGShooting2Cube::Init(const MGShooting2CubeParts& parts) {
    groupId = 0;
    for (int32_t i = 0; i < 8; ++i) {
        corners[i] = parts.corners[i];
        if (corners[i] != nullptr) ++corners[i]->references;
    }
    for (int32_t i = 0; i < 12; ++i) {
        edges[i] = parts.edges[i];
        if (edges[i] != nullptr) ++edges[i]->references;
    }
    ShootingVec4 sum;
    for (const MGShooting2CubeVertex* c : corners) {
        if (c == nullptr) return 0;
        sum = Cube2Add(sum, c->position);
    }
    // The present shape becomes the rest shape of the diagonals, so the corners must already stand
    // undeformed.
    for (int32_t d = 0; d < 4; ++d)
        diagonalRest[d] = LatticeLength3(
            LatticeSub(corners[kCube2Diagonals[d][0]]->position, corners[kCube2Diagonals[d][1]]->position));
    for (MGShooting2Cube*& n : neighbours) n = nullptr;
    centre = Cube2Scale(sum, 0.125f);
    facesExposed = 1;
    // New faces start on the face list; LinkNeighbour takes the inner ones off. Their centres and
    // boxes are first filled by Step or Place.
    for (int32_t f = 0; f < 6; ++f) {
        for (int32_t k = 0; k < 4; ++k) faces[f].corners[k] = corners[kShooting2FaceCorners[f][k]];
        faces[f].radius = -1.0f;
        faces[f].SetExposed(1);
    }
    return 1;
}

void MGShooting2Cube::Release() {
    if (--references > 0) return;
    Clear();
    if (MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance()) w->FreeCube(this);
}

// Order matters here. The group is reset while the cube still has its number, as taking a cube out
// can split the block. Unlink exposes the cube's own faces again, so they must come off the list
// after it, or the world would go on walking the faces of a pooled cube.
void MGShooting2Cube::Clear() {
    if (groupId != 0)
        if (MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance()) w->ResetGroup(groupId);
    Unlink();
    for (MGShooting2CubeFace& f : faces) f.SetExposed(0);
    for (MGShooting2CubeVertex*& c : corners) {
        if (c != nullptr) c->Release();
        c = nullptr;
    }
    for (MGShooting2CubeEdge*& e : edges) {
        if (e != nullptr) e->Release();
        e = nullptr;
    }
    for (MGShooting2CubeFace& f : faces)
        for (MGShooting2CubeVertex*& c : f.corners) c = nullptr;
}

void MGShooting2Cube::Unlink() {
    for (int32_t d = 0; d < 6; ++d) {
        MGShooting2Cube* n = neighbours[d];
        if (n == nullptr) continue;
        const int32_t o = kCube2Opposite[d];
        // LinkNeighbour overwrites a slot without telling the cube held there before, so the other
        // side is cleared only if it still points back here.
        if (n->neighbours[o] == this) {
            n->neighbours[o] = nullptr;
            n->faces[o].SetExposed(n->facesExposed);
        }
        neighbours[d] = nullptr;
        faces[d].SetExposed(facesExposed);
    }
}

void MGShooting2Cube::LinkNeighbour(int32_t direction, MGShooting2Cube* other) {
    if (direction < 0 || direction > 5 || other == nullptr || other == this) return;
    const int32_t o = kCube2Opposite[direction];
    neighbours[direction] = other;
    other->neighbours[o] = this;
    faces[direction].SetExposed(0);
    other->faces[o].SetExposed(0);
}

// Gives the cube corners and edges of its own, with the same shape and motion, and cuts it from
// its neighbours. All eight corners and twelve edges must be present; a pool too low returns 0
// with nothing changed.
int32_t MGShooting2Cube::Detach() {
    MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance();
    // Running the pools dry half way would leave the cube with some corners shared and some not.
    if (w == nullptr || w->FreeVertexCount() < 8 || w->FreeEdgeCount() < 12) return 0;
    if (groupId != 0) w->ResetGroup(groupId);
    Unlink();
    MGShooting2CubeVertex* fresh[8];
    for (int32_t i = 0; i < 8; ++i) {
        const MGShooting2CubeVertex& old = *corners[i];
        MGShooting2CubeVertex* v = w->AllocVertex();
        // This reference is the cube's own. Each CreateEdge below adds one per end, so a corner,
        // meeting three edges, ends with 4.
        v->references = 1;
        v->groupId = 0;
        v->shade = old.shade;
        v->position = old.position;
        v->velocity = old.velocity;
        v->impulse = old.impulse;
        v->rest = old.rest;
        v->tangentCounts[0] = old.tangentCounts[0];
        v->tangentCounts[1] = old.tangentCounts[1];
        v->tangent = old.tangent;
        v->bitangent = old.bitangent;
        fresh[i] = v;
    }
    MGShooting2CubeEdge* freshEdges[12];
    for (int32_t i = 0; i < 12; ++i) {
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[i];
        freshEdges[i] = w->CreateEdge(s.axis, edges[i]->restLength, fresh[s.a], fresh[s.b]);
    }
    // The old records are let go only now, since the copies above read them and an earlier release
    // could have put them back in the pool.
    for (int32_t i = 0; i < 8; ++i) {
        corners[i]->Release();
        corners[i] = fresh[i];
    }
    for (int32_t i = 0; i < 12; ++i) {
        edges[i]->Release();
        edges[i] = freshEdges[i];
    }
    for (int32_t f = 0; f < 6; ++f) {
        for (int32_t k = 0; k < 4; ++k) faces[f].corners[k] = corners[kShooting2FaceCorners[f][k]];
        faces[f].SetExposed(facesExposed);
    }
    return 1;
}

// Numbers are handed out on demand, 0 meaning none yet. Clear and Detach reset the whole group, so
// a returned number holds only as long as the block keeps its cubes.
uint32_t MGShooting2Cube::Group() {
    if (groupId == 0)
        if (MGShooting2CubeWorld* w = MGShooting2CubeWorld::Instance()) w->AssignGroup(this);
    return groupId;
}

MGShootingCubeBounds MGShooting2Cube::GetBounds() {
    const uint32_t id = Group();
    return MGShooting2CubeWorld::Instance()->GetBounds(id);
}
void MGShooting2Cube::GetBounds(float* min, float* max) {
    const MGShootingCubeBounds b = GetBounds();
    const float* lo = &b.min.x;
    const float* hi = &b.max.x;
    for (int32_t i = 0; i < 4; ++i) min[i] = lo[i], max[i] = hi[i];
}
MGShootingCubeBounds MGShooting2Cube::GetBoundsTransformed(const float* m) {
    const uint32_t id = Group();
    return MGShooting2CubeWorld::Instance()->GetBoundsTransformed(id, m);
}
MGShootingCubeBounds MGShooting2Cube::GetRestBounds() {
    const uint32_t id = Group();
    return MGShooting2CubeWorld::Instance()->GetRestBounds(id);
}
ShootingVec4 MGShooting2Cube::GetRestCentroid() {
    const uint32_t id = Group();
    return MGShooting2CubeWorld::Instance()->GetRestCentroid(id);
}
int32_t MGShooting2Cube::CountGroupCubes() {
    const uint32_t id = Group();
    return MGShooting2CubeWorld::Instance()->CountGroupCubes(id);
}
void MGShooting2Cube::PullToTransform(float strength, float linear, float quadratic, const ShootingVec4& c,
                                      const float* m) {
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->PullToTransform(id, strength, linear, quadratic, c, m);
}
void MGShooting2Cube::Place(const float* m) {
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->Place(id, m);
}

void MGShooting2Cube::GetRange(const float* plane, float* min, float* max) {
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, plane, nullptr, false, min, max);
}
float MGShooting2Cube::GetMin(const float* plane) {
    float lo, hi;
    GetRange(plane, &lo, &hi);
    return lo;
}
float MGShooting2Cube::GetMax(const float* plane) {
    float lo, hi;
    GetRange(plane, &lo, &hi);
    return hi;
}
float MGShooting2Cube::GetMinTransformed(const float* plane, const float* m) {
    float lo, hi;
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, plane, m, false, &lo, &hi);
    return lo;
}
float MGShooting2Cube::GetMaxTransformed(const float* plane, const float* m) {
    float lo, hi;
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, plane, m, false, &lo, &hi);
    return hi;
}
void MGShooting2Cube::GetRestRangeTransformed(const float* plane, const float* m, float* min, float* max) {
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, plane, m, true, min, max);
}
float MGShooting2Cube::GetRestMin(const float* plane) {
    float lo, hi;
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, plane, nullptr, true, &lo, &hi);
    return lo;
}
float MGShooting2Cube::GetRestMax(const float* plane) {
    float lo, hi;
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, plane, nullptr, true, &lo, &hi);
    return hi;
}
float MGShooting2Cube::GetRestMinTransformed(const float* plane, const float* m) {
    float lo, hi;
    GetRestRangeTransformed(plane, m, &lo, &hi);
    return lo;
}
float MGShooting2Cube::GetRestMaxTransformed(const float* plane, const float* m) {
    float lo, hi;
    GetRestRangeTransformed(plane, m, &lo, &hi);
    return hi;
}
// The plane's offset would cancel in the difference, so it is zeroed. Rest positions from y = 1 to
// y = 4 give 3 along (0, 1, 0).
float MGShooting2Cube::GetRestExtent(const float* plane) {
    const float n[4] = {plane[0], plane[1], plane[2], 0.0f};
    float lo, hi;
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->GetRange(id, n, nullptr, true, &lo, &hi);
    return hi - lo;
}
void MGShooting2Cube::SetShadeDistance(const ShootingVec4& point) {
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->SetShadeDistance(id, point);
}
void MGShooting2Cube::SetShadePlanar(const float* m) {
    const uint32_t id = Group();
    MGShooting2CubeWorld::Instance()->SetShadePlanar(id, m);
}

// ---- world

MGShooting2CubeWorld::MGShooting2CubeWorld()
    : m_cubePool(new MGShooting2Cube[kCubes]),
      m_edgePool(new MGShooting2CubeEdge[kEdges]),
      m_vertexPool(new MGShooting2CubeVertex[kVertices]) {
    // Every record starts on a free list; the pools do not grow, so an Alloc call returns null
    // once its list is empty.
    for (int32_t i = 0; i < kCubes; ++i) m_cubePool[i].link.PushFront(m_freeCubes);
    for (int32_t i = 0; i < kEdges; ++i) m_edgePool[i].liveLink.PushFront(m_freeEdges);
    for (int32_t i = 0; i < kVertices; ++i) m_vertexPool[i].link.PushFront(m_freeVertices);
    m_freeCubeCount = kCubes;
    m_freeEdgeCount = kEdges;
    m_freeVertexCount = kVertices;
    g_Shooting2CubeWorld = this;
}

MGShooting2CubeWorld::~MGShooting2CubeWorld() {
    DestroyCubeShadow();
    if (g_Shooting2CubeWorld == this) g_Shooting2CubeWorld = nullptr;
}

MGShooting2CubeWorld* MGShooting2CubeWorld::Instance() { return g_Shooting2CubeWorld; }

MGShooting2Cube* MGShooting2CubeWorld::AllocCube() {
    return LatticeTake(m_freeCubes, m_liveCubes, &MGShooting2Cube::link, m_freeCubeCount);
}

MGShooting2CubeEdge* MGShooting2CubeWorld::AllocEdge(int32_t axis) {
    if (axis < 0 || axis > 2) return nullptr;
    MGShooting2CubeEdge* e = LatticeTake(m_freeEdges, m_liveEdges, &MGShooting2CubeEdge::liveLink, m_freeEdgeCount);
    if (e == nullptr) return nullptr;
    e->axis = axis;
    e->axisLink.PushFront(m_axisEdges[axis]);
    return e;
}

MGShooting2CubeVertex* MGShooting2CubeWorld::AllocVertex() {
    return LatticeTake(m_freeVertices, m_liveVertices, &MGShooting2CubeVertex::link, m_freeVertexCount);
}

void MGShooting2CubeWorld::FreeCube(MGShooting2Cube* cube) {
    LatticeGive(cube, m_freeCubes, &MGShooting2Cube::link, m_freeCubeCount);
}

void MGShooting2CubeWorld::FreeEdge(MGShooting2CubeEdge* edge) {
    // An edge sits on two lists. LatticeGive is handed only the live link, so the axis link is
    // undone here first.
    edge->axisLink.Unlink();
    LatticeGive(edge, m_freeEdges, &MGShooting2CubeEdge::liveLink, m_freeEdgeCount);
}

void MGShooting2CubeWorld::FreeVertex(MGShooting2CubeVertex* vertex) {
    LatticeGive(vertex, m_freeVertices, &MGShooting2CubeVertex::link, m_freeVertexCount);
}

MGShooting2CubeVertex* MGShooting2CubeWorld::CreateVertex(const ShootingVec4& position) {
    MGShooting2CubeVertex* v = AllocVertex();
    if (v == nullptr) return nullptr;
    // This reference belongs to the caller. Init adds another for each cube, so the caller must
    // release this one once the cubes are built, or the vertex never returns to the pool.
    v->references = 1;
    v->groupId = 0;
    v->position = v->rest = position;
    v->velocity = v->impulse = {};
    v->tangentCounts[0] = v->tangentCounts[1] = 0;
    v->tangent = v->bitangent = {};
    v->shade = {0.0f, 0.0f, position.x, position.z};
    return v;
}

MGShooting2CubeEdge* MGShooting2CubeWorld::CreateEdge(int32_t axis, float restLength, MGShooting2CubeVertex* a,
                                                      MGShooting2CubeVertex* b) {
    if (a == nullptr || b == nullptr) return nullptr;
    MGShooting2CubeEdge* e = AllocEdge(axis);
    if (e == nullptr) return nullptr;
    e->references = 1;
    e->ends[0] = a;
    e->ends[1] = b;
    ++a->references;
    ++b->references;
    // A rest length of 0 or less asks for the present distance: ends at (0, 0, 0) and (3, 4, 0)
    // give 5.
    e->restLength = restLength > 0.0f ? restLength : LatticeLength3(LatticeSub(a->position, b->position));
    return e;
}

MGShooting2Cube* MGShooting2CubeWorld::CreateCube(const MGShooting2CubeParts& parts) {
    MGShooting2Cube* c = AllocCube();
    if (c == nullptr) return nullptr;
    c->references = 1;
    if (c->Init(parts) == 0) {
        c->Release();
        return nullptr;
    }
    return c;
}

void MGShooting2CubeWorld::AssignGroup(MGShooting2Cube* start) {
    if (start == nullptr) return;
    LatticeAssignGroup<kCubes>(start, m_nextGroupId++);
}

void MGShooting2CubeWorld::ResetGroup(uint32_t id) { LatticeResetGroup(m_liveCubes, id); }

void MGShooting2CubeWorld::DetachCubesNear(const ShootingVec4& centre, float radius) {
    LatticeDetachCubesNear(m_liveCubes, centre, radius);
}

void MGShooting2CubeWorld::AddRadialImpulse(const ShootingVec4& centre, float strength, float falloff) {
    LatticeAddRadialImpulse(m_liveVertices, centre, strength, falloff);
}

MGShootingCubeBounds MGShooting2CubeWorld::GetBounds(uint32_t id) const {
    return LatticeGroupBounds(m_liveVertices, id, [](const MGShooting2CubeVertex& v) { return v.position; });
}

MGShootingCubeBounds MGShooting2CubeWorld::GetBoundsTransformed(uint32_t id, const float* m) const {
    return LatticeGroupBounds(m_liveVertices, id,
                              [m](const MGShooting2CubeVertex& v) { return LatticeTransform(m, v.position); });
}

MGShootingCubeBounds MGShooting2CubeWorld::GetBoundsTransformed(const float* m) const {
    MGShootingCubeBounds b = LatticeEmptyBounds();
    for (const MGShooting2CubeVertex* v = m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner)
        LatticeGrowBounds(b, LatticeTransform(m, v->position));
    return b;
}

MGShootingCubeBounds MGShooting2CubeWorld::GetRestBounds(uint32_t id) const {
    return LatticeGroupBounds(m_liveVertices, id, [](const MGShooting2CubeVertex& v) { return v.rest; });
}

ShootingVec4 MGShooting2CubeWorld::GetRestCentroid(uint32_t id) const {
    return LatticeRestCentroid(m_liveVertices, id);
}

int32_t MGShooting2CubeWorld::CountGroupCubes(uint32_t id) const { return LatticeCountGroupCubes(m_liveCubes, id); }

void MGShooting2CubeWorld::PullToTransform(uint32_t id, float strength, float linear, float quadratic,
                                           const ShootingVec4& c, const float* m) {
    LatticePullToTransform(m_liveVertices, id, strength, linear, quadratic, c, m);
}

void MGShooting2CubeWorld::Place(uint32_t id, const float* m) {
    LatticePlace(m_liveVertices, id, m);
    // The group's cubes and the faces on its corners follow at once, so a placed block can be shot before
    // the next step.
    for (MGShooting2Cube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner) {
        if (c->groupId != id) continue;
        ShootingVec4 sum;
        for (const MGShooting2CubeVertex* v : c->corners)
            if (v != nullptr) sum = Cube2Add(sum, v->position);
        c->centre = Cube2Scale(sum, 0.125f);
    }
    // A face's corners belong to one cube and so to one group, which makes the first corner enough
    // to tell.
    for (MGShooting2CubeFace* f = m_faces.nextOwner; f != nullptr; f = f->link.nextOwner)
        if (f->corners[0] != nullptr && f->corners[0]->groupId == id) f->RefreshBounds();
}

void MGShooting2CubeWorld::GetRange(uint32_t id, const float* plane, const float* m, bool rest, float* min,
                                    float* max) const {
    // Starting from the extremes lets the first vertex set both ends; a group without vertices
    // returns min above max.
    float lo = kLatticeFloatMax, hi = -kLatticeFloatMax;
    ForGroup2Vertices(m_liveVertices, id, [&](const MGShooting2CubeVertex& v) {
        const ShootingVec4& p = rest ? v.rest : v.position;
        const float value = Cube2PlaneValue(plane, m != nullptr ? LatticeTransform(m, p) : p);
        lo = std::fmin(lo, value);
        hi = std::fmax(hi, value);
    });
    *min = lo;
    *max = hi;
}

// Measured from rest positions, so the values stay fixed to the block while it bends.
void MGShooting2CubeWorld::SetShadeDistance(uint32_t id, const ShootingVec4& point) {
    ForGroup2Vertices(m_liveVertices, id,
                      [&](MGShooting2CubeVertex& v) { v.shade.y = LatticeLength3(LatticeSub(v.rest, point)); });
}

void MGShooting2CubeWorld::SetShadePlanar(uint32_t id, const float* m) {
    ForGroup2Vertices(m_liveVertices, id, [&](MGShooting2CubeVertex& v) {
        const ShootingVec4 q = LatticeTransform(m, v.rest);
        v.shade.z = q.x;
        v.shade.w = q.y;
    });
}

// Returns the face met first on the way from start to end, or null. Each hit shortens the sweep to
// the sphere's centre at that contact, one radius out along the normal, so the list may be in any
// order and the last face to report a hit wins.
MGShooting2CubeFace* MGShooting2CubeWorld::SweepSphere(MGShooting2SweepResult* out, const ShootingVec4& start,
                                                       const ShootingVec4& end, float radius) {
    MGShooting2Sweep sweep;
    auto aim = [&sweep](const ShootingVec4& to) {
        ShootingVec4 d = LatticeSub(to, sweep.start);
        d.w = 0.0f;
        const float len = LatticeLength3(d);
        sweep.direction = len > 0.0f ? Cube2Scale(d, 1.0f / len) : ShootingVec4{};
        sweep.end = {to.x, to.y, to.z, len};
    };
    sweep.start = {start.x, start.y, start.z, radius};
    aim(end);
    MGShooting2CubeFace* best = nullptr;
    for (MGShooting2CubeFace* f = m_faces.nextOwner; f != nullptr; f = f->link.nextOwner) {
        if (f->SweepSphere(out, sweep) == 0) continue;
        // Later faces must be met before this contact.
        aim(Cube2Add(out->point, Cube2Scale(out->plane, radius)));
        best = f;
    }
    // A miss on a later face may have written 0 over the flag, while time, point and plane still
    // hold the best contact.
    if (best != nullptr) out->hit = 1;
    return best;
}

MGShooting2Cube* MGShooting2CubeWorld::FindCubeOfFace(const MGShooting2CubeFace* face) const {
    // Faces are stored inside their cube, so the address alone tells the owner.
    for (MGShooting2Cube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        if (face >= c->faces && face < c->faces + 6) return c;
    return nullptr;
}

// Advances one vertex by one step. r is the drift: drag pulls the velocity towards it, not towards
// zero, so a speed of 1 along a drift of 0.5 becomes 0.99, before gravity.
void MGShooting2CubeWorld::Integrate(MGShooting2CubeVertex& vertex, const ShootingVec4& r, GroundQuery query,
                                     const void* ground) {
    // A non-finite impulse (a shot inside a collapsed cube) is dropped whole rather than poisoning the lattice.
    ShootingVec4 v = Cube2Finite(vertex.impulse) ? Cube2Add(vertex.impulse, vertex.velocity) : vertex.velocity;
    vertex.impulse = {};
    v.w = 0.0f;
    v.y += kCube2Gravity;
    v = Cube2Add(Cube2Scale(LatticeSub(v, r), kCube2Drag), r);
    ShootingVec4 p = Cube2Add(vertex.position, v);
    MGShooting2GroundHit hit;
    if (query != nullptr && query(ground, &hit, &p.x)) {
        const ShootingVec4 n = {hit.normal[0], hit.normal[1], hit.normal[2], 0.0f};
        const ShootingVec4 g = {hit.point[0], hit.point[1], hit.point[2], 0.0f};
        const float ng = Cube2Dot3(n, g);
        // s is negative below the ground plane, and the vertex is then moved along the normal back
        // onto it.
        const float s = Cube2Dot3(n, p) - ng;
        if (s < 0.0f) {
            p = LatticeSub(p, Cube2Scale(ShootingVec4{n.x, n.y, n.z, -ng}, s));
            ShootingVec4 w = LatticeSub(v, r);
            // Only motion into the ground is changed. The part along the normal is turned round at
            // full size and the part along the surface keeps four fifths: relative to the drift,
            // (1, -0.5, 0) on level ground becomes (0.8, 0.5, 0).
            const float o = Cube2Dot3(n, w);
            if (o < 0.0f) {
                w = LatticeSub(Cube2Scale(LatticeSub(w, Cube2Scale(n, o)), kCube2GroundSlide), Cube2Scale(n, o));
                v = Cube2Add(r, w);
            }
        }
    }
    vertex.position = p;
    vertex.velocity = v;
}

// Springs run over the whole lattice before any vertex is moved, so no spring sees one end already
// stepped and the other not. Centres and face bounds come last because they are read from the new
// positions. Without an environment there is neither drift nor ground, and the cubes just fall.
void MGShooting2CubeWorld::Step() {
    for (MGShooting2Cube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        LatticeApplyDiagonalSprings(*c);
    for (MGShooting2CubeEdge* e = m_liveEdges.nextOwner; e != nullptr; e = e->liveLink.nextOwner)
        LatticeApplySpring(*e);

    ShootingVec4 drift;
    const MGShooting2Ground* ground = nullptr;
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) {
        drift = {env->m_driftVelocity[0], env->m_driftVelocity[1], env->m_driftVelocity[2], env->m_driftVelocity[3]};
        ground = &env->m_ground;
    }
    const GroundQuery query = [](const void* g, MGShooting2GroundHit* hit, const float* point) {
        return static_cast<const MGShooting2Ground*>(g)->QueryHeight(hit, point);
    };
    for (MGShooting2CubeVertex* v = m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner)
        Integrate(*v, drift, ground != nullptr ? query : nullptr, ground);
    for (MGShooting2Cube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner) {
        ShootingVec4 sum;
        for (const MGShooting2CubeVertex* v : c->corners)
            if (v != nullptr) sum = Cube2Add(sum, v->position);
        c->centre = Cube2Scale(sum, 0.125f);
    }
    for (MGShooting2CubeFace* f = m_faces.nextOwner; f != nullptr; f = f->link.nextOwner) f->RefreshBounds();
}

// Only edges along axes 0 and 2 feed the tangents. Step does not call this, so the caller must do
// so once vertices have moved.
void MGShooting2CubeWorld::UpdateTangents() { LatticeUpdateTangents(m_liveVertices, m_axisEdges[0], m_axisEdges[2]); }

}  // namespace MGShooting

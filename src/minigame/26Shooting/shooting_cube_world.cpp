/*
 * Hands out cubes, spring edges and vertices from fixed pools and shares them by reference count:
 * a cube holds its corners and edges, an edge holds its two ends, and a record goes back to its
 * pool when its last holder lets go. Live records sit in intrusive lists, which the frame step,
 * the group queries and the shot test walk. Group queries select vertices by label, so the cube
 * wrappers call Group() before they ask the world. The shot test and the visibility test read the
 * projected and view positions stored by the last Step.
 */
#include "src/minigame/26Shooting/shooting_cube_world.h"

#include <cmath>

#include "src/minigame/26Shooting/shooting_bg_track.h"
#include "src/minigame/26Shooting/shooting_cube_lattice.h"
#include "src/minigame/26Shooting/shooting_smoke_band_cube.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

// Corner numbers are three bits, and the axis is the bit in which the two corners differ: 1 and 3
// differ in bit 1, so that edge has axis 1. Detach rebuilds a cube from this table, so edges[i]
// must join the corners of row i.
const ShootingCubeEdgeShape kShootingCubeEdges[12] = {
    {0, 1, 0}, {1, 3, 1}, {2, 3, 0}, {0, 2, 1}, {4, 5, 0}, {5, 7, 1},
    {6, 7, 0}, {4, 6, 1}, {0, 4, 2}, {1, 5, 2}, {3, 7, 2}, {2, 6, 2},
};

namespace {

constexpr float kCubeEpsilon = 1.1920929e-7f;
constexpr float kCubeFloatMax = 3.4028235e38f;
// Indexed by direction, in the order of the direction enum; directions pair up as 0-1, 2-3 and
// 4-5.
constexpr int32_t kCubeOpposite[6] = {kCubeMinusX, kCubePlusX, kCubeMinusZ, kCubePlusZ, kCubeMinusY, kCubePlusY};
// Each pair has all three corner bits flipped, so its numbers add up to 7. The row number is also
// the index into diagonalRest.
constexpr int32_t kCubeDiagonals[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};

MGShootingCubeWorld* g_ShootingCubeWorld = nullptr;

// Leaves w out, so only x, y and z count toward rest lengths.
float CubeDistance(const ShootingVec4& a, const ShootingVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

template <class F>
void ForGroupVertices(const ShootingCubeLink<MGShootingCubeVertex>& head, uint32_t id, F f) {
    for (MGShootingCubeVertex* v = head.nextOwner; v != nullptr; v = v->link.nextOwner)
        if (v->groupId == id) f(*v);
}

}  // namespace

// ---- records

void MGShootingCubeVertex::Release() {
    if (--references > 0) return;
    if (MGShootingCubeWorld* w = MGShootingCubeWorld::Instance()) w->FreeVertex(this);
}

// The last release gives back the edge's hold on both ends before the record returns to the pool,
// so an end survives only while another edge, a cube or its creator still holds it.
void MGShootingCubeEdge::Release() {
    if (--references > 0) return;
    for (MGShootingCubeVertex*& end : ends) {
        if (end != nullptr) end->Release();
        end = nullptr;
    }
    if (MGShootingCubeWorld* w = MGShootingCubeWorld::Instance()) w->FreeEdge(this);
}

// Takes its own reference on every part given, so the caller keeps the ones it had. Old corner and
// edge pointers are overwritten without a release, so the cube must be empty beforehand.
int32_t MGShootingCube::Init(const MGShootingCubeParts& parts) {
    groupId = 0;
    ShootingVec4 sum;
    for (int32_t i = 0; i < 8; ++i) {
        corners[i] = parts.corners[i];
        if (corners[i] != nullptr) ++corners[i]->references;
    }
    for (int32_t i = 0; i < 12; ++i) {
        edges[i] = parts.edges[i];
        if (edges[i] != nullptr) ++edges[i]->references;
    }
    for (int32_t i = 0; i < 8; ++i) {
        // A missing corner fails only after the references are taken; CreateCube then calls
        // Release, whose Clear gives them back.
        if (corners[i] == nullptr) return 0;
        sum.x += corners[i]->position.x, sum.y += corners[i]->position.y;
        sum.z += corners[i]->position.z, sum.w += corners[i]->position.w;
    }
    // The shape at this moment becomes the relaxed shape for the diagonals.
    for (int32_t d = 0; d < 4; ++d)
        diagonalRest[d] = CubeDistance(corners[kCubeDiagonals[d][0]]->position, corners[kCubeDiagonals[d][1]]->position);
    for (MGShootingCube*& n : neighbours) n = nullptr;
    centre = {sum.x / 8.0f, sum.y / 8.0f, sum.z / 8.0f, sum.w / 8.0f};
    // A cube that failed above has already returned and is not counted, so it does not shift which
    // cubes get a wake.
    if ((++g_ShootingCubesMade & 1u) != 0)
        if (MGShootingBGTrack* track = MGShootingBGTrack::Instance()) track->AddCubeGen(this);
    return 1;
}

void MGShootingCube::Release() {
    if (--references > 0) return;
    Clear();
    if (MGShootingCubeWorld* w = MGShootingCubeWorld::Instance()) w->FreeCube(this);
}

// Drops everything that points at the cube or that it holds, so the record can be reused. Each
// pointer is nulled after its release, which makes a second call harmless to the counts.
void MGShootingCube::Clear() {
    if (MGShootingBGTrack* track = MGShootingBGTrack::Instance()) track->RemoveCubeGen(this);
    MGShootingSmokeBandCube::ForgetCube(this);
    // Taking a cube away can split its group, so the old label cannot stand for the cubes that
    // remain.
    if (groupId != 0)
        if (MGShootingCubeWorld* w = MGShootingCubeWorld::Instance()) w->ResetGroup(groupId);
    Unlink();
    // Corners may go first because each edge has its own reference on its ends; a corner used by a
    // remaining edge stays alive until that edge is released.
    for (MGShootingCubeVertex*& c : corners) {
        if (c != nullptr) c->Release();
        c = nullptr;
    }
    for (MGShootingCubeEdge*& e : edges) {
        if (e != nullptr) e->Release();
        e = nullptr;
    }
}

void MGShootingCube::Unlink() {
    for (int32_t d = 0; d < 6; ++d) {
        if (neighbours[d] == nullptr) continue;
        // LinkNeighbour overwrites a slot without cutting the former link, so the other side may
        // already point to a different cube. That newer link must survive.
        if (neighbours[d]->neighbours[kCubeOpposite[d]] == this) neighbours[d]->neighbours[kCubeOpposite[d]] = nullptr;
        neighbours[d] = nullptr;
    }
}

// With direction 0 (plus x), this cube's slot 0 gets the other cube and the other cube's slot 1
// gets this one. A bad direction, null or the cube itself is ignored.
void MGShootingCube::LinkNeighbour(int32_t direction, MGShootingCube* other) {
    if (direction < 0 || direction > 5 || other == nullptr || other == this) return;
    neighbours[direction] = other;
    other->neighbours[kCubeOpposite[direction]] = this;
}

// Copies corners and edges into fresh records and then lets go of the shared ones, which
// neighbours go on using. The cube must have all eight corners and twelve edges, since they are
// read without a null check.
int32_t MGShootingCube::Detach() {
    MGShootingCubeWorld* w = MGShootingCubeWorld::Instance();
    // Running the pools dry half way would leave the cube with some corners shared and some not.
    if (w == nullptr || w->FreeVertexCount() < 8 || w->FreeEdgeCount() < 12) return 0;
    if (groupId != 0) w->ResetGroup(groupId);
    Unlink();
    MGShootingCubeVertex* fresh[8];
    for (int32_t i = 0; i < 8; ++i) {
        const MGShootingCubeVertex& old = *corners[i];
        MGShootingCubeVertex* v = w->AllocVertex();
        // This one reference is the cube's own. The three edges that meet at the corner add theirs
        // in CreateEdge, so the count ends at 4.
        v->references = 1;
        v->groupId = 0;
        // Motion, rest position and screen positions are carried over, so the cube goes on moving
        // from where it was and can be shot at before the next Step.
        v->shade = old.shade;
        v->position = old.position;
        v->velocity = old.velocity;
        v->impulse = old.impulse;
        v->rest = old.rest;
        v->projected = old.projected;
        v->previousProjected = old.previousProjected;
        v->view = old.view;
        fresh[i] = v;
    }
    MGShootingCubeEdge* freshEdges[12];
    for (int32_t i = 0; i < 12; ++i) {
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[i];
        // The old rest length is passed on so that a stretched edge still pulls back to its former
        // length. CreateEdge starts the count at 1, which serves as the cube's reference.
        freshEdges[i] = w->CreateEdge(s.axis, edges[i]->restLength, fresh[s.a], fresh[s.b]);
        freshEdges[i]->hittable = edges[i]->hittable;
    }
    // The old parts are released only now, when nothing more is read from them; a release may
    // return a record to the pool.
    for (int32_t i = 0; i < 8; ++i) {
        corners[i]->Release();
        corners[i] = fresh[i];
    }
    for (int32_t i = 0; i < 12; ++i) {
        edges[i]->Release();
        edges[i] = freshEdges[i];
    }
    return 1;
}

// Answers 0 when there is no world, the value that also means unlabelled.
uint32_t MGShootingCube::Group() {
    if (groupId == 0)
        if (MGShootingCubeWorld* w = MGShootingCubeWorld::Instance()) w->AssignGroup(this);
    return groupId;
}

// The label is fetched first because the world finds the group's vertices by it. This and the
// wrappers below, down to Place, need a live world.
MGShootingCubeBounds MGShootingCube::GetBounds() {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->GetBounds(id);
}
MGShootingCubeBounds MGShootingCube::GetBoundsTransformed(const float* m) {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->GetBoundsTransformed(id, m);
}
MGShootingCubeBounds MGShootingCube::GetViewBounds() {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->GetViewBounds(id);
}
MGShootingCubeBounds MGShootingCube::GetRestBounds() {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->GetRestBounds(id);
}
ShootingVec4 MGShootingCube::GetRestCentroid() {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->GetRestCentroid(id);
}
int32_t MGShootingCube::CountGroupCubes() {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->CountGroupCubes(id);
}
int32_t MGShootingCube::IsVisible() {
    const uint32_t id = Group();
    return MGShootingCubeWorld::Instance()->IsVisible(id);
}
void MGShootingCube::PullToTransform(float strength, float linear, float quadratic, const ShootingVec4& c,
                                     const float* m) {
    const uint32_t id = Group();
    MGShootingCubeWorld::Instance()->PullToTransform(id, strength, linear, quadratic, c, m);
}
void MGShootingCube::Place(const float* m) {
    const uint32_t id = Group();
    MGShootingCubeWorld::Instance()->Place(id, m);
}

// A corner glowing at 0.5 adds 1.5, as three edges end there. Shared corners count in full for
// each cube that has them.
float MGShootingCube::GetDamage() const {
    float sum = 0.0f;
    for (const MGShootingCubeEdge* e : edges) {
        if (e == nullptr) continue;
        for (const MGShootingCubeVertex* v : e->ends)
            if (v != nullptr) sum += v->shade.x;
    }
    return sum;
}

int32_t MGShootingCube::HasForeignCorner() const {
    for (const MGShootingCubeVertex* v : corners)
        if (v != nullptr && v->groupId != groupId) return 1;
    return 0;
}

// A shared corner moves once for each cube that is faded: with two cubes and a step of -0.25 it
// drops by 0.5.
void MGShootingCube::FadeCorners(float step) {
    for (MGShootingCubeVertex* v : corners)
        if (v != nullptr) v->shade.z += step;
}

// True once every corner has reached -1 or less; a missing corner counts as faded. From 0.5, a
// step of -0.25 takes six calls.
int32_t MGShootingCube::IsFadedOut() const {
    for (const MGShootingCubeVertex* v : corners)
        if (v != nullptr && v->shade.z > -1.0f) return 0;
    return 1;
}

// ---- world

MGShootingCubeWorld::MGShootingCubeWorld()
    : m_cubePool(new MGShootingCube[kCubes]),
      m_edgePool(new MGShootingCubeEdge[kEdges]),
      m_vertexPool(new MGShootingCubeVertex[kVertices]) {
    // The pools are never resized, so the raw pointers between records stay valid for the world's
    // lifetime.
    for (int32_t i = 0; i < kCubes; ++i) m_cubePool[i].link.PushFront(m_freeCubes);
    for (int32_t i = 0; i < kEdges; ++i) m_edgePool[i].liveLink.PushFront(m_freeEdges);
    for (int32_t i = 0; i < kVertices; ++i) m_vertexPool[i].link.PushFront(m_freeVertices);
    m_freeCubeCount = kCubes;
    m_freeEdgeCount = kEdges;
    m_freeVertexCount = kVertices;
    g_ShootingCubeWorld = this;
}

MGShootingCubeWorld::~MGShootingCubeWorld() {
    // A world made later may have taken over the instance, and it must stay reachable. Clearing
    // the pointer before the pools go keeps later releases from touching them.
    if (g_ShootingCubeWorld == this) g_ShootingCubeWorld = nullptr;
}

MGShootingCubeWorld* MGShootingCubeWorld::Instance() { return g_ShootingCubeWorld; }

MGShootingCube* MGShootingCubeWorld::AllocCube() {
    return LatticeTake(m_freeCubes, m_liveCubes, &MGShootingCube::link, m_freeCubeCount);
}

MGShootingCubeEdge* MGShootingCubeWorld::AllocEdge(int32_t axis) {
    // Checked before a record is taken, so a bad axis costs nothing from the pool.
    if (axis < 0 || axis > 2) return nullptr;
    MGShootingCubeEdge* e = LatticeTake(m_freeEdges, m_liveEdges, &MGShootingCubeEdge::liveLink, m_freeEdgeCount);
    if (e == nullptr) return nullptr;
    e->axis = axis;
    // A live edge is in two lists at once: the live list for springs and shots, and its axis list
    // for the tangents.
    e->axisLink.PushFront(m_axisEdges[axis]);
    return e;
}

MGShootingCubeVertex* MGShootingCubeWorld::AllocVertex() {
    return LatticeTake(m_freeVertices, m_liveVertices, &MGShootingCubeVertex::link, m_freeVertexCount);
}

void MGShootingCubeWorld::FreeCube(MGShootingCube* cube) {
    LatticeGive(cube, m_freeCubes, &MGShootingCube::link, m_freeCubeCount);
}

void MGShootingCubeWorld::FreeEdge(MGShootingCubeEdge* edge) {
    // The edge must leave its axis list too, or UpdateTangents would still walk over a free
    // record.
    edge->axisLink.Unlink();
    LatticeGive(edge, m_freeEdges, &MGShootingCubeEdge::liveLink, m_freeEdgeCount);
}

void MGShootingCubeWorld::FreeVertex(MGShootingCubeVertex* vertex) {
    LatticeGive(vertex, m_freeVertices, &MGShootingCubeVertex::link, m_freeVertexCount);
}

// The one reference belongs to the caller. Cubes and edges add their own, so the caller has to
// release this one when it is done building.
MGShootingCubeVertex* MGShootingCubeWorld::CreateVertex(const ShootingVec4& position) {
    MGShootingCubeVertex* v = AllocVertex();
    if (v == nullptr) return nullptr;
    v->references = 1;
    v->groupId = 0;
    v->position = v->rest = position;
    v->velocity = v->impulse = v->projected = v->previousProjected = v->view = {};
    v->tangentCounts[0] = v->tangentCounts[1] = 0;
    v->tangent = v->bitangent = {};
    // The fade value starts at random, so corners faded by equal steps can reach the end at
    // different times.
    v->shade = {0.0f, 0.0f, float(Random15()) / 32767.0f, 0.0f};
    return v;
}

MGShootingCubeEdge* MGShootingCubeWorld::CreateEdge(int32_t axis, float restLength, MGShootingCubeVertex* a,
                                                    MGShootingCubeVertex* b) {
    if (a == nullptr || b == nullptr) return nullptr;
    MGShootingCubeEdge* e = AllocEdge(axis);
    if (e == nullptr) return nullptr;
    e->references = 1;
    e->ends[0] = a;
    e->ends[1] = b;
    // References are taken only after the edge record is secured, so a failed call leaves the
    // ends' counts as they were.
    ++a->references;
    ++b->references;
    e->restLength = restLength > 0.0f ? restLength : CubeDistance(a->position, b->position);
    e->hittable = 1;
    return e;
}

MGShootingCube* MGShootingCubeWorld::CreateCube(const MGShootingCubeParts& parts) {
    MGShootingCube* c = AllocCube();
    if (c == nullptr) return nullptr;
    c->references = 1;
    if (c->Init(parts) == 0) {
        // Release runs Clear, which returns the references Init took, and then puts the cube back
        // in the pool.
        c->Release();
        return nullptr;
    }
    return c;
}

void MGShootingCubeWorld::AssignGroup(MGShootingCube* start) {
    if (start == nullptr) return;
    // Each call uses up a new id. Ids start at 2, so a fresh label is not mistaken for 0, the
    // unlabelled state.
    LatticeAssignGroup<kCubes>(start, m_nextGroupId++);
}

void MGShootingCubeWorld::ResetGroup(uint32_t id) { LatticeResetGroup(m_liveCubes, id); }

void MGShootingCubeWorld::DetachCubesNear(const ShootingVec4& centre, float radius) {
    LatticeDetachCubesNear(m_liveCubes, centre, radius);
}

void MGShootingCubeWorld::AddRadialImpulse(const ShootingVec4& centre, float strength, float falloff) {
    LatticeAddRadialImpulse(m_liveVertices, centre, strength, falloff);
}

MGShootingCubeBounds MGShootingCubeWorld::GetBounds(uint32_t id) const {
    return LatticeGroupBounds(m_liveVertices, id, [](const MGShootingCubeVertex& v) { return v.position; });
}

MGShootingCubeBounds MGShootingCubeWorld::GetBoundsTransformed(uint32_t id, const float* m) const {
    return LatticeGroupBounds(m_liveVertices, id,
                              [m](const MGShootingCubeVertex& v) { return LatticeTransform(m, v.position); });
}

// Uses the view positions from the last Step; a vertex created since then still counts as lying at
// zero.
MGShootingCubeBounds MGShootingCubeWorld::GetViewBounds(uint32_t id) const {
    return LatticeGroupBounds(m_liveVertices, id, [](const MGShootingCubeVertex& v) { return v.view; });
}

MGShootingCubeBounds MGShootingCubeWorld::GetRestBounds(uint32_t id) const {
    return LatticeGroupBounds(m_liveVertices, id, [](const MGShootingCubeVertex& v) { return v.rest; });
}

ShootingVec4 MGShootingCubeWorld::GetRestCentroid(uint32_t id) const { return LatticeRestCentroid(m_liveVertices, id); }

int32_t MGShootingCubeWorld::CountGroupCubes(uint32_t id) const { return LatticeCountGroupCubes(m_liveCubes, id); }

// One vertex inside is enough. A vertex is inside when it lies strictly on the positive side of
// the four planes in rows 20 to 23, so a new vertex, whose view position is still zero, does not
// count.
int32_t MGShootingCubeWorld::IsVisible(uint32_t id) const {
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    if (f == nullptr) return 0;
    for (const MGShootingCubeVertex* v = m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        if (v->groupId != id) continue;
        bool inside = true;
        for (int32_t r = 20; r < 24 && inside; ++r) {
            const float* pl = f->m_rows[r];
            inside = pl[0] * v->view.x + pl[1] * v->view.y + pl[2] * v->view.z + pl[3] * v->view.w > 0.0f;
        }
        if (inside) return 1;
    }
    return 0;
}

void MGShootingCubeWorld::PullToTransform(uint32_t id, float strength, float linear, float quadratic,
                                          const ShootingVec4& c, const float* m) {
    LatticePullToTransform(m_liveVertices, id, strength, linear, quadratic, c, m);
}

void MGShootingCubeWorld::Place(uint32_t id, const float* m) { LatticePlace(m_liveVertices, id, m); }

// Solves p + s(q - p) = a + u(b - a) in x and y for each edge and keeps the smallest s, the
// crossing nearest to p. With p (0,0), q (2,0), a (1,-1) and b (1,1), h is 4 and both s and u are
// 0.5, so the hit is at (1,0). No reference is taken on the edge returned, and on a miss only
// out->edge is written.
int32_t MGShootingCubeWorld::HitTestSegment(MGShootingCubeHit* out, const ShootingVec4& p,
                                            const ShootingVec4& q) const {
    out->edge = nullptr;
    float best = kCubeFloatMax;
    const MGShootingCubeEdge* found = nullptr;
    float foundU = 0.0f;
    for (const MGShootingCubeEdge* e = m_liveEdges.nextOwner; e != nullptr; e = e->liveLink.nextOwner) {
        if (e->hittable == 0) continue;
        const ShootingVec4& a = e->ends[0]->projected;
        const ShootingVec4& b = e->ends[1]->projected;
        // Integrate divides x and y by z only for vertices in front of the eye, where z is
        // negative. Other vertices keep undivided values that cannot be compared with screen
        // points.
        if (!(a.z < -kCubeEpsilon) || !(b.z < -kCubeEpsilon)) continue;
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float gx = q.x - p.x, gy = q.y - p.y;
        const float ex = p.x - a.x, ey = p.y - a.y;
        const float h = dy * gx - gy * dx;
        // Parallel lines have no single crossing, and dividing by h would blow up. When p equals
        // q, h is 0 for every edge and nothing is hit.
        if (std::fabs(h) <= kCubeEpsilon) continue;
        const float s = (ey * dx - dy * ex) / h;
        const float u = (ey * gx - gy * ex) / h;
        // Both crossings must lie within their segments. The strict test against best lets the
        // edge met first win a tie, and the negated form also rejects NaN.
        if (!(s >= 0.0f && s <= 1.0f && s < best && u >= 0.0f && u <= 1.0f)) continue;
        best = s;
        found = e;
        foundU = u;
    }
    if (found == nullptr) return 0;
    const ShootingVec4& a = found->ends[0]->projected;
    const ShootingVec4& b = found->ends[1]->projected;
    out->edge = const_cast<MGShootingCubeEdge*>(found);
    out->point = {a.x + (b.x - a.x) * foundU, a.y + (b.y - a.y) * foundU, a.z + (b.z - a.z) * foundU,
                  a.w + (b.w - a.w) * foundU};
    const ShootingVec4& va = found->ends[0]->view;
    const ShootingVec4& vb = found->ends[1]->view;
    // The cross product of the two view-space ends is perpendicular to the plane through the eye
    // and the edge.
    ShootingVec4 n = {va.y * vb.z - va.z * vb.y, va.z * vb.x - va.x * vb.z, va.x * vb.y - va.y * vb.x, 0.0f};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // An edge that points straight at the eye gives a product of zero length, so a fixed z
    // direction stands in.
    out->normal = len > kCubeEpsilon ? ShootingVec4{n.x / len, n.y / len, n.z / len, 0.0f}
                                     : ShootingVec4{0.0f, 0.0f, 1.0f, 0.0f};
    return 1;
}

// Axis 1 is left out: MGShootingCubeBoneRows takes its vertical direction from the corner
// positions and needs only tangent and bitangent from here.
void MGShootingCubeWorld::UpdateTangents() { LatticeUpdateTangents(m_liveVertices, m_axisEdges[0], m_axisEdges[2]); }

}  // namespace MGShooting

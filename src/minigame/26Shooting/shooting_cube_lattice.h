// The spring lattice algorithms both galleries' soft cube worlds run on their own record types: body
// diagonal springs, edge springs with damping along the edge, the tangent frames of the drawing and the
// flood fill that labels a group. A record type only needs the fields these read.
#pragma once

#include <cmath>
#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"

namespace MGShooting {

constexpr float kLatticeEpsilon = 1.1920929e-7f;
constexpr float kLatticeFloatMax = 3.4028235e38f;

inline float LatticeLength3(const ShootingVec4& d) { return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z); }
inline ShootingVec4 LatticeSub(const ShootingVec4& a, const ShootingVec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline void LatticeAddScaled(ShootingVec4& a, const ShootingVec4& d, float k) {
    a.x += d.x * k, a.y += d.y * k, a.z += d.z * k, a.w += d.w * k;
}
// m is four rows: p maps to p.x row0 + p.y row1 + p.z row2 + row3.
inline ShootingVec4 LatticeTransform(const float* m, const ShootingVec4& p) {
    ShootingVec4 r;
    float* out = &r.x;
    for (int32_t c = 0; c < 4; ++c) out[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
    return r;
}
inline MGShootingCubeBounds LatticeEmptyBounds() {
    MGShootingCubeBounds b;
    b.min = {kLatticeFloatMax, kLatticeFloatMax, kLatticeFloatMax, kLatticeFloatMax};
    b.max = {-kLatticeFloatMax, -kLatticeFloatMax, -kLatticeFloatMax, -kLatticeFloatMax};
    return b;
}
inline void LatticeGrowBounds(MGShootingCubeBounds& b, const ShootingVec4& p) {
    const float* v = &p.x;
    float* lo = &b.min.x;
    float* hi = &b.max.x;
    for (int32_t i = 0; i < 4; ++i) {
        lo[i] = std::fmin(lo[i], v[i]);
        hi[i] = std::fmax(hi[i], v[i]);
    }
}

// Compressed diagonals push eight times as hard as stretched ones pull. Two corners that meet have no
// direction between them; the diagonal then waits for the edges to pull them apart instead of spreading
// a NaN through the lattice.
template <class Cube>
void LatticeApplyDiagonalSprings(Cube& cube) {
    constexpr int32_t kDiagonals[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int32_t i = 0; i < 4; ++i) {
        auto* a = cube.corners[kDiagonals[i][0]];
        auto* b = cube.corners[kDiagonals[i][1]];
        if (a == nullptr || b == nullptr) continue;
        const ShootingVec4 d = LatticeSub(a->position, b->position);
        const float len = LatticeLength3(d);
        if (len <= kLatticeEpsilon) continue;
        float k = (cube.diagonalRest[i] - len) / len;
        k *= k > 0.0f ? 0.2f : 0.025f;
        LatticeAddScaled(a->impulse, d, k);
        LatticeAddScaled(b->impulse, d, -k);
    }
}

template <class Edge>
void LatticeApplySpring(Edge& edge) {
    auto* a = edge.ends[0];
    auto* b = edge.ends[1];
    if (a == nullptr || b == nullptr) return;
    constexpr float kSpring = 0.4f;
    const ShootingVec4 d = LatticeSub(a->position, b->position);
    const float len = LatticeLength3(d);
    ShootingVec4 u;
    ShootingVec4 c;
    if (len > kLatticeEpsilon) {
        u = {d.x / len, d.y / len, d.z / len, d.w / len};
        const float k = (edge.restLength - len) * kSpring;
        c = {u.x * k, u.y * k, u.z * k, u.w * k};
    } else {
        // Coincident ends: push them apart along the direction they had at rest.
        const ShootingVec4 r = LatticeSub(a->rest, b->rest);
        const float rl = LatticeLength3(r);
        if (rl <= kLatticeEpsilon) return;
        u = {r.x / rl, r.y / rl, r.z / rl, 0.0f};
        const float k = (edge.restLength - len) * kSpring;
        c = {u.x * k, u.y * k, u.z * k, 0.0f};
    }
    LatticeAddScaled(a->position, c, 1.0f);
    LatticeAddScaled(a->velocity, c, 1.0f);
    LatticeAddScaled(b->position, c, -1.0f);
    LatticeAddScaled(b->velocity, c, -1.0f);
    // Both ends keep only their mean velocity along the edge.
    const ShootingVec4 m = {(a->velocity.x + b->velocity.x) * 0.5f, (a->velocity.y + b->velocity.y) * 0.5f,
                            (a->velocity.z + b->velocity.z) * 0.5f, (a->velocity.w + b->velocity.w) * 0.5f};
    for (auto* v : {a, b}) {
        const ShootingVec4 rel = LatticeSub(v->velocity, m);
        const float along = rel.x * u.x + rel.y * u.y + rel.z * u.z;
        LatticeAddScaled(v->velocity, u, -along);
    }
}

// The mean directions of the x and z edges at each vertex, which bend the piece mesh's frames.
template <class Vertex, class Edge>
void LatticeUpdateTangents(const ShootingCubeLink<Vertex>& vertices, const ShootingCubeLink<Edge>& xEdges,
                           const ShootingCubeLink<Edge>& zEdges) {
    for (Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        v->tangentCounts[0] = v->tangentCounts[1] = 0;
        v->tangent = v->bitangent = {};
    }
    auto gather = [](const ShootingCubeLink<Edge>& head, int32_t slot) {
        for (Edge* e = head.nextOwner; e != nullptr; e = e->axisLink.nextOwner) {
            Vertex* a = e->ends[0];
            Vertex* b = e->ends[1];
            const ShootingVec4 t = LatticeSub(b->position, a->position);
            for (Vertex* v : {a, b}) {
                LatticeAddScaled(slot == 0 ? v->tangent : v->bitangent, t, 1.0f);
                ++v->tangentCounts[slot];
            }
        }
    };
    gather(xEdges, 0);
    gather(zEdges, 1);
    for (Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            ShootingVec4& acc = slot == 0 ? v->tangent : v->bitangent;
            const int32_t n = v->tangentCounts[slot];
            acc = n != 0 ? ShootingVec4{acc.x / float(n), acc.y / float(n), acc.z / float(n), acc.w / float(n)}
                         : ShootingVec4{1.0f, 0.0f, 0.0f, 0.0f};
        }
    }
}

// Breadth-first fill over the neighbour links from `start`, labelling every cube reached and its corners
// with `id`. A cube is queued once at most (its id becomes 1 meanwhile), so a queue as long as the cube
// pool cannot overflow.
template <int32_t kPool, class Cube>
void LatticeAssignGroup(Cube* start, uint32_t id) {
    if (start == nullptr) return;
    Cube* queue[kPool];
    int32_t head = 0, tail = 0;
    queue[tail++] = start;
    while (head < tail) {
        Cube* c = queue[head++];
        c->groupId = id;
        for (auto* v : c->corners)
            if (v != nullptr) v->groupId = id;
        for (Cube* n : c->neighbours) {
            if (n == nullptr || n->groupId == 1 || n->groupId == id || tail >= kPool) continue;
            n->groupId = 1;
            queue[tail++] = n;
        }
    }
}

// ---- pools and group queries, over either world's lists

// Moves the first record of `from` to the front of `to` through its link `link`; null when `from` is empty.
template <class T>
T* LatticeTake(ShootingCubeLink<T>& from, ShootingCubeLink<T>& to, ShootingCubeLink<T> T::*link, int32_t& freeCount) {
    T* r = from.nextOwner;
    if (r == nullptr) return nullptr;
    (r->*link).Unlink();
    (r->*link).PushFront(to);
    --freeCount;
    return r;
}

template <class T>
void LatticeGive(T* r, ShootingCubeLink<T>& to, ShootingCubeLink<T> T::*link, int32_t& freeCount) {
    (r->*link).Unlink();
    (r->*link).PushFront(to);
    ++freeCount;
}

template <class Cube>
void LatticeResetGroup(const ShootingCubeLink<Cube>& cubes, uint32_t id) {
    for (Cube* c = cubes.nextOwner; c != nullptr; c = c->link.nextOwner) {
        if (c->groupId != id) continue;
        c->groupId = 0;
        for (auto* v : c->corners)
            if (v != nullptr) v->groupId = 0;
    }
}

template <class Cube>
void LatticeDetachCubesNear(const ShootingCubeLink<Cube>& cubes, const ShootingVec4& centre, float radius) {
    for (Cube* c = cubes.nextOwner; c != nullptr;) {
        Cube* next = c->link.nextOwner;
        const float dx = c->centre.x - centre.x, dy = c->centre.y - centre.y, dz = c->centre.z - centre.z;
        if (dx * dx + dy * dy + dz * dz <= radius * radius) c->Detach();
        c = next;
    }
}

template <class Vertex>
void LatticeAddRadialImpulse(const ShootingCubeLink<Vertex>& vertices, const ShootingVec4& centre, float strength,
                             float falloff) {
    for (Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        const ShootingVec4 d = LatticeSub(v->position, centre);
        LatticeAddScaled(v->impulse, d, strength / (LatticeLength3(d) * falloff + 1.0f));
    }
}

template <class Cube>
int32_t LatticeCountGroupCubes(const ShootingCubeLink<Cube>& cubes, uint32_t id) {
    int32_t n = 0;
    for (const Cube* c = cubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        if (c->groupId == id) ++n;
    return n;
}

// The box over `point(v)` of the group's vertices.
template <class Vertex, class Point>
MGShootingCubeBounds LatticeGroupBounds(const ShootingCubeLink<Vertex>& vertices, uint32_t id, Point point) {
    MGShootingCubeBounds b = LatticeEmptyBounds();
    for (const Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner)
        if (v->groupId == id) LatticeGrowBounds(b, point(*v));
    return b;
}

template <class Vertex>
ShootingVec4 LatticeRestCentroid(const ShootingCubeLink<Vertex>& vertices, uint32_t id) {
    ShootingVec4 sum;
    int32_t n = 0;
    for (const Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        if (v->groupId != id) continue;
        LatticeAddScaled(sum, v->rest, 1.0f);
        ++n;
    }
    if (n == 0) return sum;
    return {sum.x / float(n), sum.y / float(n), sum.z / float(n), sum.w / float(n)};
}

template <class Vertex>
void LatticePullToTransform(const ShootingCubeLink<Vertex>& vertices, uint32_t id, float strength, float linear,
                            float quadratic, const ShootingVec4& c, const float* m) {
    for (Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        if (v->groupId != id) continue;
        const float o = LatticeLength3(LatticeSub(v->rest, c));
        const float w = strength / ((o * quadratic + linear) * o + 1.0f);
        const ShootingVec4 t = LatticeSub(LatticeTransform(m, v->rest), v->position);
        LatticeAddScaled(v->position, t, w);
        LatticeAddScaled(v->velocity, t, w);
    }
}

template <class Vertex>
void LatticePlace(const ShootingCubeLink<Vertex>& vertices, uint32_t id, const float* m) {
    for (Vertex* v = vertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        if (v->groupId != id) continue;
        v->position = LatticeTransform(m, v->rest);
        v->velocity = {};
    }
}

}  // namespace MGShooting

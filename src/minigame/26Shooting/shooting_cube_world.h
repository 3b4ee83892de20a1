// The soft cube world: fixed pools of cubes, spring edges and mass-point vertices. Neighbouring cubes
// share corners and edges, so a block is one spring lattice; groups of connected cubes are labelled on
// demand by a flood fill. Everything an enemy, a shot or the level flow does to cubes goes through here.
#pragma once

#include <cstdint>
#include <memory>

namespace MGShooting {

class MGShootingCube;
class MGShootingCubeEdge;
class MGShootingCubeVertex;
struct MGShootingPieceMesh;

struct ShootingVec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// An intrusive link; the head has the same shape and its cached following record is the first one.
template <class T>
struct ShootingCubeLink {
    T* owner = nullptr;
    T* nextOwner = nullptr;
    ShootingCubeLink* prev = nullptr;
    ShootingCubeLink* next = nullptr;

    bool Linked() const { return prev != nullptr; }
    // Inserts at the front of the list whose head is `head`.
    void PushFront(ShootingCubeLink& head) {
        next = head.next;
        nextOwner = head.nextOwner;
        prev = &head;
        if (next != nullptr) next->prev = this;
        head.next = this;
        head.nextOwner = owner;
    }
    void Unlink() {
        if (prev == nullptr) return;
        prev->next = next;
        prev->nextOwner = nextOwner;
        if (next != nullptr) next->prev = prev;
        prev = next = nullptr;
        nextOwner = nullptr;
    }
};

class MGShootingCubeVertex {
public:
    MGShootingCubeVertex() { link.owner = this; }
    void Release();

    int32_t references = 0;
    uint32_t groupId = 0;
    // x hit glow, y core mark, z fade value, w unused.
    ShootingVec4 shade;
    ShootingVec4 position;
    ShootingVec4 velocity;
    ShootingVec4 impulse;
    ShootingVec4 rest;
    ShootingVec4 projected;
    ShootingVec4 previousProjected;
    ShootingVec4 view;
    int32_t tangentCounts[2] = {};
    ShootingVec4 tangent;
    ShootingVec4 bitangent;
    ShootingCubeLink<MGShootingCubeVertex> link;
};

class MGShootingCubeEdge {
public:
    MGShootingCubeEdge() {
        liveLink.owner = this;
        axisLink.owner = this;
    }
    void Release();

    int32_t references = 0;
    int32_t hittable = 0;
    float restLength = 0.0f;
    MGShootingCubeVertex* ends[2] = {};
    int32_t axis = 0;
    ShootingCubeLink<MGShootingCubeEdge> liveLink;
    ShootingCubeLink<MGShootingCubeEdge> axisLink;
};

// Neighbour directions.
enum : int32_t { kCubePlusX, kCubeMinusX, kCubePlusZ, kCubeMinusZ, kCubePlusY, kCubeMinusY };

// Corner pairs and axes of the twelve cube edges.
struct ShootingCubeEdgeShape {
    int32_t a, b, axis;
};
extern const ShootingCubeEdgeShape kShootingCubeEdges[12];

struct MGShootingCubeParts {
    MGShootingCubeVertex* corners[8] = {};
    MGShootingCubeEdge* edges[12] = {};
};

struct MGShootingCubeBounds {
    ShootingVec4 min, max;
};

class MGShootingCube {
public:
    MGShootingCube() { link.owner = this; }

    int32_t Init(const MGShootingCubeParts& parts);
    void Release();
    void Clear();
    // Cuts every neighbour link, on both sides.
    void Unlink();
    // Links this cube and `other` as neighbours across `direction` (and back).
    void LinkNeighbour(int32_t direction, MGShootingCube* other);
    // Gives the cube private corners and edges; 0 (nothing changed) when the pools cannot supply them.
    int32_t Detach();
    // Labels the cube's group when it has no label yet; answers the group id.
    uint32_t Group();

    MGShootingCubeBounds GetBounds();
    MGShootingCubeBounds GetBoundsTransformed(const float* m);
    MGShootingCubeBounds GetViewBounds();
    MGShootingCubeBounds GetRestBounds();
    ShootingVec4 GetRestCentroid();
    int32_t CountGroupCubes();
    int32_t IsVisible();
    void PullToTransform(float strength, float linear, float quadratic, const ShootingVec4& centre, const float* m);
    void Place(const float* m);
    // The hit glow of both ends of every edge: each corner counts three times.
    float GetDamage() const;
    // A corner labelled with another group than the cube's: the cube has lost its hold.
    int32_t HasForeignCorner() const;
    void FadeCorners(float step);
    int32_t IsFadedOut() const;

    int32_t references = 0;
    uint32_t groupId = 0;
    MGShootingCubeVertex* corners[8] = {};
    MGShootingCubeEdge* edges[12] = {};
    MGShootingCube* neighbours[6] = {};
    float diagonalRest[4] = {};
    ShootingVec4 centre;
    ShootingCubeLink<MGShootingCube> link;
};

// The result of a screen-space shot test: the nearest hittable edge crossed.
struct MGShootingCubeHit {
    MGShootingCubeEdge* edge = nullptr;
    ShootingVec4 point;
    ShootingVec4 normal;
    uint64_t reserved[2] = {};
};

class MGShootingCubeWorld {
public:
    static constexpr int32_t kCubes = 132;
    static constexpr int32_t kEdges = 1596;
    static constexpr int32_t kVertices = 1064;

    MGShootingCubeWorld();
    ~MGShootingCubeWorld();
    MGShootingCubeWorld(const MGShootingCubeWorld&) = delete;
    MGShootingCubeWorld& operator=(const MGShootingCubeWorld&) = delete;
    static MGShootingCubeWorld* Instance();

    MGShootingCubeVertex* CreateVertex(const ShootingVec4& position);
    // A rest length of 0 or less is measured from the ends.
    MGShootingCubeEdge* CreateEdge(int32_t axis, float restLength, MGShootingCubeVertex* a, MGShootingCubeVertex* b);
    MGShootingCube* CreateCube(const MGShootingCubeParts& parts);

    MGShootingCube* AllocCube();
    MGShootingCubeEdge* AllocEdge(int32_t axis);
    MGShootingCubeVertex* AllocVertex();
    void FreeCube(MGShootingCube* cube);
    void FreeEdge(MGShootingCubeEdge* edge);
    void FreeVertex(MGShootingCubeVertex* vertex);

    void AssignGroup(MGShootingCube* start);
    void ResetGroup(uint32_t id);
    void DetachCubesNear(const ShootingVec4& centre, float radius);
    void AddRadialImpulse(const ShootingVec4& centre, float strength, float falloff);
    void SetPieceMesh(MGShootingPieceMesh* mesh) { m_pieceMesh = mesh; }

    MGShootingCubeBounds GetBounds(uint32_t id) const;
    // m is four rows: p maps to p.x row0 + p.y row1 + p.z row2 + row3.
    MGShootingCubeBounds GetBoundsTransformed(uint32_t id, const float* m) const;
    MGShootingCubeBounds GetViewBounds(uint32_t id) const;
    MGShootingCubeBounds GetRestBounds(uint32_t id) const;
    ShootingVec4 GetRestCentroid(uint32_t id) const;
    int32_t CountGroupCubes(uint32_t id) const;
    int32_t IsVisible(uint32_t id) const;
    void PullToTransform(uint32_t id, float strength, float linear, float quadratic, const ShootingVec4& centre,
                         const float* m);
    void Place(uint32_t id, const float* m);

    // The shot test in projected space from p to q; 1 on a hit.
    int32_t HitTestSegment(MGShootingCubeHit* out, const ShootingVec4& p, const ShootingVec4& q) const;

    void Step();
    void UpdateTangents();
    void Draw();

    int32_t FreeVertexCount() const { return m_freeVertexCount; }
    int32_t FreeEdgeCount() const { return m_freeEdgeCount; }
    int32_t FreeCubeCount() const { return m_freeCubeCount; }

    uint32_t m_nextGroupId = 2;
    MGShootingPieceMesh* m_pieceMesh = nullptr;
    ShootingCubeLink<MGShootingCube> m_liveCubes, m_freeCubes;
    ShootingCubeLink<MGShootingCubeEdge> m_liveEdges, m_freeEdges;
    ShootingCubeLink<MGShootingCubeEdge> m_axisEdges[3];
    ShootingCubeLink<MGShootingCubeVertex> m_liveVertices, m_freeVertices;

private:
    std::unique_ptr<MGShootingCube[]> m_cubePool;
    std::unique_ptr<MGShootingCubeEdge[]> m_edgePool;
    std::unique_ptr<MGShootingCubeVertex[]> m_vertexPool;
    int32_t m_freeCubeCount = 0;
    int32_t m_freeEdgeCount = 0;
    int32_t m_freeVertexCount = 0;
};

// Vertex registers of the cube draw: three pass constants (focus point in view space and the two glow
// colours), then the eight corner shades.
constexpr uint32_t kShootingCubePassRegister = 224;
constexpr uint32_t kShootingCubeShadeRegister = 227;

// Position, tangent and bitangent of corners 0-7 (either gallery's cube).
template <class Cube>
void MGShootingCubeGetCorners(const Cube& cube, ShootingVec4* positions, ShootingVec4* tangents,
                              ShootingVec4* bitangents) {
    for (int32_t i = 0; i < 8; ++i) {
        const auto* v = cube.corners[i];
        positions[i] = v != nullptr ? v->position : ShootingVec4{};
        tangents[i] = v != nullptr ? v->tangent : ShootingVec4{};
        bitangents[i] = v != nullptr ? v->bitangent : ShootingVec4{};
    }
}

// The four bone matrices of the cube (bone k on the vertical edge at local x = +-0.5 by bit 0 of k, z by
// bit 1), each as three rows of four: a local point (x, y, z) maps to X x + Y y + Z z + origin.
template <class Cube>
void MGShootingCubeBoneRows(const Cube& cube, float* rows) {
    constexpr int32_t kBoneLower[4] = {0, 1, 4, 5};
    ShootingVec4 p[8], t[8], b[8];
    MGShootingCubeGetCorners(cube, p, t, b);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t lo = kBoneLower[k], hi = lo + 2;
        const float sx = (k & 1) != 0 ? 0.5f : -0.5f;
        const float sz = (k & 2) != 0 ? 0.5f : -0.5f;
        const float X[3] = {(t[lo].x + t[hi].x) * 0.5f, (t[lo].y + t[hi].y) * 0.5f, (t[lo].z + t[hi].z) * 0.5f};
        const float Z[3] = {(b[lo].x + b[hi].x) * 0.5f, (b[lo].y + b[hi].y) * 0.5f, (b[lo].z + b[hi].z) * 0.5f};
        const float Y[3] = {p[lo].x - p[hi].x, p[lo].y - p[hi].y, p[lo].z - p[hi].z};
        const float M[3] = {(p[lo].x + p[hi].x) * 0.5f, (p[lo].y + p[hi].y) * 0.5f, (p[lo].z + p[hi].z) * 0.5f};
        float* out = rows + k * 12;
        for (int32_t r = 0; r < 3; ++r) {
            out[r * 4 + 0] = X[r];
            out[r * 4 + 1] = Y[r];
            out[r * 4 + 2] = Z[r];
            out[r * 4 + 3] = M[r] - sx * X[r] - sz * Z[r];
        }
    }
}

// The eight corner shades in register order: register j holds the corner with x = bit 0 of j, z = bit 1,
// y = bit 2.
template <class Cube>
void MGShootingCubeShadeRegisters(const Cube& cube, float (*shades)[4]) {
    constexpr int32_t kShadeOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int32_t j = 0; j < 8; ++j) {
        const auto* v = cube.corners[kShadeOrder[j]];
        const ShootingVec4 s = v != nullptr ? v->shade : ShootingVec4{};
        shades[j][0] = s.x, shades[j][1] = s.y, shades[j][2] = s.z, shades[j][3] = s.w;
    }
}

// How many cubes have been made since the program started; every other one (the 1st, 3rd, ...) gets a
// wake on the sea.
inline uint32_t g_ShootingCubesMade = 0;

}  // namespace MGShooting

// The second gallery's soft cube world: the first gallery's spring lattice with larger pools and six face
// records per cube. Exposed faces (no neighbour on that side) sit in a face list that the shots sweep
// spheres against; the vertices touch the gallery's ground instead of a flat sea, and plane queries and
// shade setters serve the enemies and the level flow.
#pragma once

#include <cstdint>
#include <memory>

#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_ground.h"

namespace MGShooting {

class MGShooting2Cube;
class MGShooting2CubeEdge;
class MGShooting2CubeVertex;
class MGShooting2CubeFace;

class MGShooting2CubeVertex {
public:
    MGShooting2CubeVertex() { link.owner = this; }
    void Release();

    int32_t references = 0;
    uint32_t groupId = 0;
    int32_t tangentCounts[2] = {};
    // x hit glow, y core mark or distance shade, z and w the planar shade (x and z at creation).
    ShootingVec4 shade;
    ShootingVec4 position;
    ShootingVec4 velocity;
    ShootingVec4 impulse;
    ShootingVec4 rest;
    ShootingVec4 tangent;
    ShootingVec4 bitangent;
    ShootingCubeLink<MGShooting2CubeVertex> link;
};

class MGShooting2CubeEdge {
public:
    MGShooting2CubeEdge() {
        liveLink.owner = this;
        axisLink.owner = this;
    }
    void Release();

    int32_t references = 0;
    float restLength = 0.0f;
    MGShooting2CubeVertex* ends[2] = {};
    int32_t axis = 0;
    ShootingCubeLink<MGShooting2CubeEdge> liveLink;
    ShootingCubeLink<MGShooting2CubeEdge> axisLink;
};

// A sphere moving along a segment: start (radius in w), unit direction, end (length in w).
struct MGShooting2Sweep {
    ShootingVec4 start;
    ShootingVec4 direction;
    ShootingVec4 end;
};

// Where a swept sphere met a face: the step fraction, the contact point and the contact plane
// (unit normal n, d = -n . contact).
struct MGShooting2SweepResult {
    int32_t hit = 0;
    float time = 0.0f;
    ShootingVec4 point;
    ShootingVec4 plane;
};

class MGShooting2CubeFace {
public:
    MGShooting2CubeFace() { link.owner = this; }

    // Into the world's face list (1) unless already there, or out of it (0).
    void SetExposed(int32_t exposed);
    // The face as a sphere moving from its previous to its current centre, against the swept shot.
    int32_t SweepSphere(MGShooting2SweepResult* out, const MGShooting2Sweep& sweep);
    // Moves the face and its corners out of the contact plane of `contact`.
    void PushOut(const MGShooting2SweepResult& contact);
    // Centres and box from the corners' current and previous positions; the radius is measured again on
    // the next test.
    void RefreshBounds();

    // Negative: measured on first use.
    float radius = -1.0f;
    MGShooting2CubeVertex* corners[4] = {};
    ShootingVec4 boxCentre;
    ShootingVec4 boxHalf;
    ShootingVec4 previousCentre;
    ShootingVec4 centre;
    ShootingCubeLink<MGShooting2CubeFace> link;
};

struct MGShooting2CubeParts {
    MGShooting2CubeVertex* corners[8] = {};
    MGShooting2CubeEdge* edges[12] = {};
};

// The four corners of each face, by direction (+x, -x, +z, -z, +y, -y).
extern const int32_t kShooting2FaceCorners[6][4];

class MGShooting2Cube {
public:
    MGShooting2Cube() { link.owner = this; }

    int32_t Init(const MGShooting2CubeParts& parts);
    void Release();
    void Clear();
    void Unlink();
    void LinkNeighbour(int32_t direction, MGShooting2Cube* other);
    // Gives the cube private corners and edges; 0 (nothing changed) when the pools cannot supply them.
    int32_t Detach();
    uint32_t Group();

    MGShootingCubeBounds GetBounds();
    // The same box as two arrays of four (the cameras' form).
    void GetBounds(float* min, float* max);
    MGShootingCubeBounds GetBoundsTransformed(const float* m);
    MGShootingCubeBounds GetRestBounds();
    ShootingVec4 GetRestCentroid();
    int32_t CountGroupCubes();
    void PullToTransform(float strength, float linear, float quadratic, const ShootingVec4& centre, const float* m);
    void Place(const float* m);

    // Plane queries: a plane is (n, d) and a point's value n . p + d.
    void GetRange(const float* plane, float* min, float* max);
    float GetMin(const float* plane);
    float GetMax(const float* plane);
    float GetMinTransformed(const float* plane, const float* m);
    float GetMaxTransformed(const float* plane, const float* m);
    void GetRestRangeTransformed(const float* plane, const float* m, float* min, float* max);
    float GetRestMin(const float* plane);
    float GetRestMax(const float* plane);
    float GetRestMinTransformed(const float* plane, const float* m);
    float GetRestMaxTransformed(const float* plane, const float* m);
    float GetRestExtent(const float* plane);
    void SetShadeDistance(const ShootingVec4& point);
    void SetShadePlanar(const float* m);

    int32_t references = 0;
    uint32_t groupId = 0;
    int32_t facesExposed = 0;
    MGShooting2CubeVertex* corners[8] = {};
    MGShooting2CubeEdge* edges[12] = {};
    MGShooting2Cube* neighbours[6] = {};
    float diagonalRest[4] = {};
    ShootingVec4 centre;
    MGShooting2CubeFace faces[6];
    ShootingCubeLink<MGShooting2Cube> link;
};

class MGShooting2CubeShadow;

// Vertex registers of the cube draw: five pass constants (focus point in view space, the focused core's
// colour, three rows of the camera-to-world matrix), then the eight corner shades.
constexpr uint32_t kShooting2CubePassRegister = 224;
constexpr uint32_t kShooting2CubeShadeRegister = 229;

class MGShooting2CubeWorld {
public:
    static constexpr int32_t kCubes = 216;
    static constexpr int32_t kEdges = 2604;
    static constexpr int32_t kVertices = 1736;

    MGShooting2CubeWorld();
    ~MGShooting2CubeWorld();
    MGShooting2CubeWorld(const MGShooting2CubeWorld&) = delete;
    MGShooting2CubeWorld& operator=(const MGShooting2CubeWorld&) = delete;
    static MGShooting2CubeWorld* Instance();

    MGShooting2CubeVertex* CreateVertex(const ShootingVec4& position);
    MGShooting2CubeEdge* CreateEdge(int32_t axis, float restLength, MGShooting2CubeVertex* a, MGShooting2CubeVertex* b);
    MGShooting2Cube* CreateCube(const MGShooting2CubeParts& parts);

    MGShooting2Cube* AllocCube();
    MGShooting2CubeEdge* AllocEdge(int32_t axis);
    MGShooting2CubeVertex* AllocVertex();
    void FreeCube(MGShooting2Cube* cube);
    void FreeEdge(MGShooting2CubeEdge* edge);
    void FreeVertex(MGShooting2CubeVertex* vertex);

    void AssignGroup(MGShooting2Cube* start);
    void ResetGroup(uint32_t id);
    void DetachCubesNear(const ShootingVec4& centre, float radius);
    void AddRadialImpulse(const ShootingVec4& centre, float strength, float falloff);
    void SetPieceMesh(MGShootingPieceMesh* mesh) { m_pieceMesh = mesh; }

    MGShootingCubeBounds GetBounds(uint32_t id) const;
    MGShootingCubeBounds GetBoundsTransformed(uint32_t id, const float* m) const;
    // Over every live vertex (the shadow's box).
    MGShootingCubeBounds GetBoundsTransformed(const float* m) const;
    MGShootingCubeBounds GetRestBounds(uint32_t id) const;
    ShootingVec4 GetRestCentroid(uint32_t id) const;
    int32_t CountGroupCubes(uint32_t id) const;
    void PullToTransform(uint32_t id, float strength, float linear, float quadratic, const ShootingVec4& centre,
                         const float* m);
    void Place(uint32_t id, const float* m);
    // Min and max of n . p + d over the group's positions, or rest positions, taken through m when given.
    void GetRange(uint32_t id, const float* plane, const float* m, bool rest, float* min, float* max) const;
    void SetShadeDistance(uint32_t id, const ShootingVec4& point);
    void SetShadePlanar(uint32_t id, const float* m);

    // The sphere of `radius` swept from start to end against every exposed face; the nearest face met.
    MGShooting2CubeFace* SweepSphere(MGShooting2SweepResult* out, const ShootingVec4& start, const ShootingVec4& end,
                                     float radius);
    MGShooting2Cube* FindCubeOfFace(const MGShooting2CubeFace* face) const;

    void Step();
    // One vertex's frame: impulse, gravity, drag toward the drift velocity, then the ground under its new
    // place (the query answers false where there is none) pushes it back onto its plane and bounces what
    // moves into it.
    using GroundQuery = bool (*)(const void* ground, MGShooting2GroundHit* hit, const float* point);
    static void Integrate(MGShooting2CubeVertex& vertex, const ShootingVec4& drift, GroundQuery query,
                          const void* ground);
    void UpdateTangents();
    // Makes the world's shadow caster and links it into the shadow manager; 0 when it cannot be allocated
    // (the cubes then cast no shadows).
    int32_t CreateCubeShadow();
    void DestroyCubeShadow();
    // Every live cube into the shadow target: no blending, no depth, the shadow shader, no corner shades.
    void DrawShadow();
    // Every live cube as one piece-mesh draw, after the shadow target is rendered.
    void Draw();

    int32_t FreeVertexCount() const { return m_freeVertexCount; }
    int32_t FreeEdgeCount() const { return m_freeEdgeCount; }
    int32_t FreeCubeCount() const { return m_freeCubeCount; }

    uint32_t m_nextGroupId = 2;
    MGShooting2CubeShadow* m_shadow = nullptr;
    MGShootingPieceMesh* m_pieceMesh = nullptr;
    ShootingCubeLink<MGShooting2Cube> m_liveCubes, m_freeCubes;
    ShootingCubeLink<MGShooting2CubeFace> m_faces;
    ShootingCubeLink<MGShooting2CubeEdge> m_liveEdges, m_freeEdges;
    ShootingCubeLink<MGShooting2CubeEdge> m_axisEdges[3];
    ShootingCubeLink<MGShooting2CubeVertex> m_liveVertices, m_freeVertices;

private:
    std::unique_ptr<MGShooting2Cube[]> m_cubePool;
    std::unique_ptr<MGShooting2CubeEdge[]> m_edgePool;
    std::unique_ptr<MGShooting2CubeVertex[]> m_vertexPool;
    int32_t m_freeCubeCount = 0;
    int32_t m_freeEdgeCount = 0;
    int32_t m_freeVertexCount = 0;
};

}  // namespace MGShooting

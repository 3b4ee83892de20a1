// The makers that collect a piece mesh's triangles before its vertex buffer is written, the 32-byte
// vertex every piece mesh uses, and the box grid that writes subdivided boxes straight into a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {
struct cgs_vertex_buffer;
}

namespace MGShooting {

// Position in the unit cell, four corner-bone weights, bone indices 0-3, a packed tangent and bitangent
// (c x 127 + 127, w byte 127) and half-float texture coordinates. B x T is the face normal.
struct PieceVertex {
    float position[3];
    uint8_t weights[4];
    uint8_t bones[4];
    uint8_t tangent[4];
    uint8_t bitangent[4];
    uint16_t uv[2];
};
static_assert(sizeof(PieceVertex) == 32);
static_assert(offsetof(PieceVertex, weights) == 12 && offsetof(PieceVertex, tangent) == 20 &&
              offsetof(PieceVertex, uv) == 28);

// Position, four 8-bit weights, four 8-bit indices, two packed 4-byte vectors and two half floats.
constexpr uint64_t kPieceVertexFormat = 0x41800FFC3ull;

struct ShootingMeshVec {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct ShootingMeshTriangle {
    uint32_t index[3] = {};
    ShootingMeshVec normal;
};

class MGShootingCubeMeshMaker {
public:
    MGShootingCubeMeshMaker() = default;
    virtual ~MGShootingCubeMeshMaker();
    MGShootingCubeMeshMaker(const MGShootingCubeMeshMaker&) = delete;
    MGShootingCubeMeshMaker& operator=(const MGShootingCubeMeshMaker&) = delete;

    static MGShootingCubeMeshMaker* Create(uint32_t vertices, uint32_t triangles);
    // 1, or 0 when an array cannot be had.
    int32_t Init(uint32_t vertices, uint32_t triangles);
    // The first write of a slot wins; 0 for an index beyond the capacity.
    int32_t SetVertex(uint32_t index, const ShootingMeshVec& position);
    // 0 (nothing added) when the triangles are full or an index is beyond the vertex capacity.
    int32_t AddTriangle(uint32_t i0, uint32_t i1, uint32_t i2);
    void ComputeFaceNormals();
    // A buffer of three vertices a triangle, corner weights written; null when it cannot be made or filled.
    vqd::cgs_vertex_buffer* BuildVertexBuffer() const;
    // Writes the triangles into `out` (room for 3 x the triangle count) without weights; answers the count.
    uint32_t WriteVertices(PieceVertex* out) const;

    uint32_t m_vertexCapacity = 0;
    uint32_t m_triangleCapacity = 0;
    uint32_t m_triangleCount = 0;
    ShootingMeshVec* m_vertices = nullptr;  // w 0: unset
    ShootingMeshTriangle* m_triangles = nullptr;
    // The position axis the texture's v follows: y in the first gallery, z in the second.
    int32_t m_textureAxisV = 1;

protected:
    void FreeArrays();
    // Every set slot becomes x row0 + y row1 + z row2 + row3 (16 floats), w 1.
    void TransformSet(const float* m);
};

// Triangles and quads given as positions, each taking fresh vertex slots at a cursor.
class MGShootingCubeMeshMakerEZ : public MGShootingCubeMeshMaker {
public:
    static MGShootingCubeMeshMakerEZ* Create(uint32_t vertices, uint32_t triangles);
    int32_t Init(uint32_t vertices, uint32_t triangles);
    using MGShootingCubeMeshMaker::AddTriangle;
    int32_t AddTriangle(const ShootingMeshVec& p, const ShootingMeshVec& q, const ShootingMeshVec& r);
    // Triangles (n, n+1, n+2) and (n+1, n+2, n+3), strip order; the second only when the first was added.
    int32_t AddQuad(const ShootingMeshVec& p, const ShootingMeshVec& q, const ShootingMeshVec& r,
                    const ShootingMeshVec& s);

    uint32_t m_cursor = 0;
};

// The second gallery's makers: texture coordinates from x and z, and the set slots can be moved.
class MGShooting2CubeMeshMaker : public MGShootingCubeMeshMaker {
public:
    MGShooting2CubeMeshMaker() { m_textureAxisV = 2; }
    static MGShooting2CubeMeshMaker* Create(uint32_t vertices, uint32_t triangles);
    void Transform(const float* m) { TransformSet(m); }
};

class MGShooting2CubeMeshMakerEZ : public MGShootingCubeMeshMakerEZ {
public:
    MGShooting2CubeMeshMakerEZ() { m_textureAxisV = 2; }
    static MGShooting2CubeMeshMakerEZ* Create(uint32_t vertices, uint32_t triangles);
    void Transform(const float* m) { TransformSet(m); }
};

// The frame of a face normal, packed into the tangent and bitangent bytes.
void PackTangentFrame(const ShootingMeshVec& normal, uint8_t* tangent, uint8_t* bitangent);
// Three vertices of the maker's triangle, in index order.
void WriteTriangleVertices(const MGShootingCubeMeshMaker& maker, const ShootingMeshTriangle& t, PieceVertex* out);
// Weights of the four corner bones from each vertex's x and z.
void WriteCornerWeights(PieceVertex* vertices, uint32_t count);

struct BoxGridDesc {
    uint32_t nx = 1, ny = 1, nz = 1;
    float xmin = -0.5f, xmax = 0.5f, ymin = -0.5f, ymax = 0.5f, zmin = -0.5f, zmax = 0.5f;
};
uint32_t BoxGridVertexCount(uint32_t nx, uint32_t ny, uint32_t nz);
// Writes the six faces; answers the vertices written.
uint32_t BuildBoxGrid(PieceVertex* vertices, const BoxGridDesc& desc);

}  // namespace MGShooting

/*
 * Collects triangles in fixed-size arrays and turns them into skinned piece vertices, or generates
 * a subdivided box as such vertices directly. On the maker route, slots are filled and triangles
 * refer to them by index, face normals are computed, and each triangle is then unrolled into three
 * vertices of its own. Normals are stored with the triangles and not refreshed, so any move of the
 * slots belongs before ComputeFaceNormals, and that before writing. Positions are written before
 * corner weights, because the weights are derived from them.
 */
#include "src/minigame/26Shooting/shooting_cube_mesh_maker.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/half_float.h"
#include "engine/base/heap.h"
#include "engine/gs/vb_draw.h"

namespace MGShooting {

namespace {

constexpr float kMeshEpsilon = 1.1920929e-7f;

// Clamping comes before the cast because converting an out-of-range float to a byte is undefined.
// The negated test also sends a NaN to 0.
uint8_t PackMeshByte(float v) {
    const float r = std::nearbyint(v);  // ties to even in the default rounding mode
    if (!(r >= 0.0f)) return 0;
    return r >= 255.0f ? 255 : uint8_t(r);
}

// Maps -1 to 0, 0 to 127 and 1 to 254, so zero has an exact byte; the fourth byte is that zero.
void PackMeshVector(float x, float y, float z, uint8_t* out) {
    out[0] = PackMeshByte(x * 127.0f + 127.0f);
    out[1] = PackMeshByte(y * 127.0f + 127.0f);
    out[2] = PackMeshByte(z * 127.0f + 127.0f);
    out[3] = 127;
}

// 1 / sqrt(x) refined by one Newton step.
float MeshRsqrt(float x) {
    const float y = 1.0f / std::sqrt(x);
    return y * (1.5f - 0.5f * x * y * y);
}

// Leaves the tangent and bitangent bytes unwritten, so the caller has to fill them. The zero
// weights are placeholders until WriteCornerWeights runs.
void SetPieceVertexPlain(PieceVertex& v, float x, float y, float z, float u, float t) {
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    for (uint8_t b = 0; b < 4; ++b) v.bones[b] = b, v.weights[b] = 0;
    v.uv[0] = vqd::float_to_half(u);
    v.uv[1] = vqd::float_to_half(t);
}

}  // namespace

// ---- indexed maker

MGShootingCubeMeshMaker::~MGShootingCubeMeshMaker() { FreeArrays(); }

// Clearing the pointers lets this run again, as it does when Init fails and the destructor
// follows.
void MGShootingCubeMeshMaker::FreeArrays() {
    if (m_vertices != nullptr) vqd::heap_free_any_thread(m_vertices);
    if (m_triangles != nullptr) vqd::heap_free_any_thread(m_triangles);
    m_vertices = nullptr;
    m_triangles = nullptr;
}

MGShootingCubeMeshMaker* MGShootingCubeMeshMaker::Create(uint32_t vertices, uint32_t triangles) {
    auto* m = new (std::nothrow) MGShootingCubeMeshMaker;
    if (m != nullptr && m->Init(vertices, triangles) == 0) {
        delete m;
        m = nullptr;
    }
    return m;
}

// Can be called again to start over: the old arrays go first. The capacities stay 0 until both
// allocations succeed, so after a failure SetVertex and AddTriangle refuse everything instead of
// touching null arrays.
int32_t MGShootingCubeMeshMaker::Init(uint32_t vertices, uint32_t triangles) {
    FreeArrays();
    m_vertexCapacity = m_triangleCapacity = m_triangleCount = 0;
    // The extra element keeps the request above zero bytes when a count is 0. It lies outside the
    // capacity and is never indexed.
    m_vertices = static_cast<ShootingMeshVec*>(vqd::heap_alloc_any_thread(sizeof(ShootingMeshVec) * (vertices + 1)));
    m_triangles =
        static_cast<ShootingMeshTriangle*>(vqd::heap_alloc_any_thread(sizeof(ShootingMeshTriangle) * (triangles + 1)));
    if (m_vertices == nullptr || m_triangles == nullptr) {
        FreeArrays();
        return 0;
    }
    // Zeroing also sets each w to 0, which is what marks a slot as unset.
    std::memset(static_cast<void*>(m_vertices), 0, sizeof(ShootingMeshVec) * vertices);
    std::memset(static_cast<void*>(m_triangles), 0, sizeof(ShootingMeshTriangle) * triangles);
    m_vertexCapacity = vertices;
    m_triangleCapacity = triangles;
    return 1;
}

int32_t MGShootingCubeMeshMaker::SetVertex(uint32_t index, const ShootingMeshVec& p) {
    if (index >= m_vertexCapacity) return 0;
    ShootingMeshVec& slot = m_vertices[index];
    // The w passed in is ignored. A slot already set keeps its position and the call still answers
    // 1.
    if (slot.w == 0.0f) slot = {p.x, p.y, p.z, 1.0f};
    return 1;
}

// Checks indices against the capacity only, not whether the slots are set. An unset slot counts as
// the origin when the triangle is written.
int32_t MGShootingCubeMeshMaker::AddTriangle(uint32_t i0, uint32_t i1, uint32_t i2) {
    if (m_triangleCount >= m_triangleCapacity || i0 >= m_vertexCapacity || i1 >= m_vertexCapacity ||
        i2 >= m_vertexCapacity)
        return 0;
    ShootingMeshTriangle& t = m_triangles[m_triangleCount++];
    t.index[0] = i0, t.index[1] = i1, t.index[2] = i2;
    t.normal = {};
    return 1;
}

// The normal is (b - a) x (c - b), so the index order decides its side. For a = (0,0,0), b =
// (0,0,1), c = (1,0,0) the edges are (0,0,1) and (1,0,-1), giving (0,1,0).
void MGShootingCubeMeshMaker::ComputeFaceNormals() {
    for (uint32_t i = 0; i < m_triangleCount; ++i) {
        ShootingMeshTriangle& t = m_triangles[i];
        const ShootingMeshVec& a = m_vertices[t.index[0]];
        const ShootingMeshVec& b = m_vertices[t.index[1]];
        const ShootingMeshVec& c = m_vertices[t.index[2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float len2 = nx * nx + ny * ny + nz * nz;
        // A triangle without area has no normal of its own; it gets the upward one, never a NaN.
        if (!(len2 > kMeshEpsilon * kMeshEpsilon)) {
            t.normal = {0.0f, 1.0f, 0.0f, 0.0f};
            continue;
        }
        const float k = MeshRsqrt(len2);
        t.normal = {nx * k, ny * k, nz * k, 0.0f};
    }
}

uint32_t MGShootingCubeMeshMaker::WriteVertices(PieceVertex* out) const {
    for (uint32_t i = 0; i < m_triangleCount; ++i) WriteTriangleVertices(*this, m_triangles[i], out + 3 * i);
    return 3 * m_triangleCount;
}

// The maker keeps no pointer to the buffer, so releasing it falls to the caller. An empty maker
// answers null without creating one.
vqd::cgs_vertex_buffer* MGShootingCubeMeshMaker::BuildVertexBuffer() const {
    const uint32_t count = 3 * m_triangleCount;
    if (count == 0) return nullptr;
    vqd::cgs_vertex_buffer* vb = vqd::gs_create_vertex_buffer(kPieceVertexFormat, count);
    if (vb == nullptr) return nullptr;
    auto* out = static_cast<PieceVertex*>(vqd::gs_vb_update_begin(vb));
    if (out == nullptr) {
        vqd::gs_release_vertex_buffer(vb);
        return nullptr;
    }
    WriteVertices(out);
    // Must follow WriteVertices, which sets the x and z read here and would reset the weights to
    // 0.
    WriteCornerWeights(out, count);
    vqd::gs_vb_update_end(vb);
    return vb;
}

void MGShootingCubeMeshMaker::TransformSet(const float* m) {
    for (uint32_t i = 0; i < m_vertexCapacity; ++i) {
        ShootingMeshVec& v = m_vertices[i];
        // Unset slots are skipped, so they stay free for a later SetVertex and do not turn into
        // points at the translation.
        if (v.w == 0.0f) continue;
        const float x = v.x, y = v.y, z = v.z;
        v = {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
             x * m[2] + y * m[6] + z * m[10] + m[14], 1.0f};
    }
}

MGShooting2CubeMeshMaker* MGShooting2CubeMeshMaker::Create(uint32_t vertices, uint32_t triangles) {
    auto* m = new (std::nothrow) MGShooting2CubeMeshMaker;
    if (m != nullptr && m->Init(vertices, triangles) == 0) {
        delete m;
        m = nullptr;
    }
    return m;
}

MGShooting2CubeMeshMakerEZ* MGShooting2CubeMeshMakerEZ::Create(uint32_t vertices, uint32_t triangles) {
    auto* m = new (std::nothrow) MGShooting2CubeMeshMakerEZ;
    if (m != nullptr && m->Init(vertices, triangles) == 0) {
        delete m;
        m = nullptr;
    }
    return m;
}

// ---- maker with a cursor

MGShootingCubeMeshMakerEZ* MGShootingCubeMeshMakerEZ::Create(uint32_t vertices, uint32_t triangles) {
    auto* m = new (std::nothrow) MGShootingCubeMeshMakerEZ;
    if (m != nullptr && m->Init(vertices, triangles) == 0) {
        delete m;
        m = nullptr;
    }
    return m;
}

// Init is not virtual, so this version runs only through a cursor maker's own type; a call through
// the base type would leave the old cursor in place.
int32_t MGShootingCubeMeshMakerEZ::Init(uint32_t vertices, uint32_t triangles) {
    m_cursor = 0;
    return MGShootingCubeMeshMaker::Init(vertices, triangles);
}

// The SetVertex results can be ignored because the indexed AddTriangle tests the same indices
// against the same capacity. The cursor advances even when the triangle is refused.
int32_t MGShootingCubeMeshMakerEZ::AddTriangle(const ShootingMeshVec& p, const ShootingMeshVec& q,
                                               const ShootingMeshVec& r) {
    const uint32_t n = m_cursor;
    m_cursor += 3;
    SetVertex(n, p);
    SetVertex(n + 1, q);
    SetVertex(n + 2, r);
    return MGShootingCubeMeshMaker::AddTriangle(n, n + 1, n + 2);
}

// An answer of 0 can still leave half the quad behind. With 7 vertex slots, a second quad takes 4
// to 7: triangle (4, 5, 6) is added, (5, 6, 7) is refused.
int32_t MGShootingCubeMeshMakerEZ::AddQuad(const ShootingMeshVec& p, const ShootingMeshVec& q,
                                           const ShootingMeshVec& r, const ShootingMeshVec& s) {
    const uint32_t n = m_cursor;
    m_cursor += 4;
    SetVertex(n, p);
    SetVertex(n + 1, q);
    SetVertex(n + 2, r);
    SetVertex(n + 3, s);
    if (MGShootingCubeMeshMaker::AddTriangle(n, n + 1, n + 2) == 0) return 0;
    return MGShootingCubeMeshMaker::AddTriangle(n + 1, n + 2, n + 3);
}

// ---- writers

void PackTangentFrame(const ShootingMeshVec& n, uint8_t* tangent, uint8_t* bitangent) {
    // This tangent is horizontal and perpendicular to the normal. It vanishes when the normal
    // points straight up or down, hence the second choice in the xy plane.
    float tx = -n.z, ty = 0.0f, tz = n.x;
    float len = std::sqrt(tx * tx + ty * ty + tz * tz);
    if (!(len > kMeshEpsilon)) {
        tx = n.y, ty = -n.x, tz = 0.0f;
        len = std::sqrt(tx * tx + ty * ty + tz * tz);
    }
    if (!(len > kMeshEpsilon)) {
        // No normal at all: the frame of the upward one.
        PackMeshVector(1.0f, 0.0f, 0.0f, tangent);
        PackMeshVector(0.0f, 0.0f, 1.0f, bitangent);
        return;
    }
    tx /= len, ty /= len, tz /= len;
    // B is T x N, which makes B x T the normal again. For N = (0,1,0), T is (1,0,0) and B is
    // (0,0,1).
    float bx = ty * n.z - tz * n.y, by = tz * n.x - tx * n.z, bz = tx * n.y - ty * n.x;
    const float bl = std::sqrt(bx * bx + by * by + bz * bz);
    if (bl > kMeshEpsilon) bx /= bl, by /= bl, bz /= bl;
    PackMeshVector(tx, ty, tz, tangent);
    PackMeshVector(bx, by, bz, bitangent);
}

void WriteTriangleVertices(const MGShootingCubeMeshMaker& maker, const ShootingMeshTriangle& t, PieceVertex* out) {
    uint8_t tangent[4], bitangent[4];
    PackTangentFrame(t.normal, tangent, bitangent);
    for (int32_t k = 0; k < 3; ++k) {
        const ShootingMeshVec& p = maker.m_vertices[t.index[k]];
        // Texture coordinates are the raw positions, so they follow the mesh's size and are not
        // fitted to 0 to 1.
        SetPieceVertexPlain(out[k], p.x, p.y, p.z, p.x, maker.m_textureAxisV == 2 ? p.z : p.y);
        std::memcpy(out[k].tangent, tangent, 4);
        std::memcpy(out[k].bitangent, bitangent, 4);
    }
}

// Bilinear weights over a cell from -0.5 to 0.5: bone 0 sits at low x and z, 1 at high x, 2 at
// high z, 3 at both high. The corner (0.5, -0.5) gives 0, 255, 0, 0. Each byte is rounded alone,
// so the centre gives four times 64, a sum of 256.
void WriteCornerWeights(PieceVertex* vertices, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const float x = vertices[i].position[0], z = vertices[i].position[2];
        const float w[4] = {(0.5f - x) * (0.5f - z), (0.5f + x) * (0.5f - z), (0.5f - x) * (0.5f + z),
                            (0.5f + x) * (0.5f + z)};
        for (int32_t k = 0; k < 4; ++k) vertices[i].weights[k] = PackMeshByte(w[k] * 255.0f);
    }
}

// Two opposite faces of six vertices a cell make the 12. A 2 x 1 x 1 grid needs 12 x (2 + 1 + 2) =
// 60. It has to agree with what BuildBoxGrid writes, which checks no limit.
uint32_t BoxGridVertexCount(uint32_t nx, uint32_t ny, uint32_t nz) { return 12 * (nx * ny + ny * nz + nz * nx); }

// Weights are left at 0, so a caller that needs them runs WriteCornerWeights afterwards.
uint32_t BuildBoxGrid(PieceVertex* vertices, const BoxGridDesc& d) {
    // Face: which axis is fixed (and at which end), which runs in the outer and inner loop, T and B.
    struct Face {
        int32_t fixed, atMax, outer, inner;
        float t[3], b[3];
        bool innerFirst;  // texture coordinate order (inner, outer) on the two z faces
    };
    // Opposite faces share B and negate T, which turns B x T outward at both ends: the low z face
    // gives (0,0,-1), the high one (0,0,1).
    static constexpr Face kFaces[6] = {
        {2, 0, 1, 0, {1, 0, 0}, {0, 1, 0}, true},  {2, 1, 1, 0, {-1, 0, 0}, {0, 1, 0}, true},
        {0, 0, 1, 2, {0, 1, 0}, {0, 0, 1}, false}, {0, 1, 1, 2, {0, -1, 0}, {0, 0, 1}, false},
        {1, 0, 2, 0, {0, 0, 1}, {1, 0, 0}, false}, {1, 1, 2, 0, {0, 0, -1}, {1, 0, 0}, false},
    };
    const uint32_t counts[3] = {d.nx, d.ny, d.nz};
    const float lo[3] = {d.xmin, d.ymin, d.zmin};
    const float hi[3] = {d.xmax, d.ymax, d.zmax};
    uint32_t written = 0;
    for (const Face& f : kFaces) {
        uint8_t tangent[4], bitangent[4];
        PackMeshVector(f.t[0], f.t[1], f.t[2], tangent);
        PackMeshVector(f.b[0], f.b[1], f.b[2], bitangent);
        const uint32_t no = counts[f.outer], ni = counts[f.inner];
        for (uint32_t i = 0; i < no; ++i)
            for (uint32_t j = 0; j < ni; ++j) {
                // Each pair is an (inner, outer) step. The two triangles share the diagonal from
                // (1,0) to (0,1).
                static constexpr uint32_t kCellCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
                for (const auto& corner : kCellCorners) {
                    // Dividing whole steps makes neighbouring cells meet exactly: with two cells,
                    // the end of the first and the start of the second are both 0.5. A count of 0
                    // never gets here, as the loop is empty.
                    const float fi = float(j + corner[0]) / float(ni);
                    const float fo = float(i + corner[1]) / float(no);
                    float p[3];
                    p[f.fixed] = f.atMax != 0 ? hi[f.fixed] : lo[f.fixed];
                    p[f.inner] = lo[f.inner] + (hi[f.inner] - lo[f.inner]) * fi;
                    p[f.outer] = lo[f.outer] + (hi[f.outer] - lo[f.outer]) * fo;
                    PieceVertex& v = vertices[written++];
                    // Coordinates run 0 to 1 across the whole face, u along the axis of T and v
                    // along that of B.
                    SetPieceVertexPlain(v, p[0], p[1], p[2], f.innerFirst ? fi : fo, f.innerFirst ? fo : fi);
                    std::memcpy(v.tangent, tangent, 4);
                    std::memcpy(v.bitangent, bitangent, 4);
                }
            }
    }
    return written;
}

}  // namespace MGShooting

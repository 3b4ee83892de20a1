// Piece meshes: the makers' capacities and first-write rule, the packed tangent frames (degenerate faces
// included), the corner weights, the box grid's faces, and the holders the resources keep.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/vb_draw.h"
#include "src/minigame/26Shooting/shooting_cube_mesh_maker.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "tests/support/graphics_fixture.h"

using namespace MGShooting;

namespace {

float Unpack(uint8_t b) { return (float(b) - 127.0f) / 127.0f; }

}  // namespace

TEST(ShootingCubeMesh, FirstWriteOfASlotWinsAndCapacitiesRefuse) {
    std::unique_ptr<MGShootingCubeMeshMaker> m(MGShootingCubeMeshMaker::Create(4, 1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SetVertex(1, {0.1f, 0.2f, 0.3f, 0.0f}), 1);
    EXPECT_EQ(m->SetVertex(1, {0.9f, 0.9f, 0.9f, 0.0f}), 1);
    EXPECT_FLOAT_EQ(m->m_vertices[1].x, 0.1f);
    EXPECT_FLOAT_EQ(m->m_vertices[1].w, 1.0f);
    EXPECT_FLOAT_EQ(m->m_vertices[0].w, 0.0f);
    EXPECT_EQ(m->SetVertex(4, {}), 0);
    EXPECT_EQ(m->AddTriangle(0, 1, 4), 0);
    EXPECT_EQ(m->m_triangleCount, 0u);
    EXPECT_EQ(m->AddTriangle(0, 1, 2), 1);
    EXPECT_EQ(m->AddTriangle(0, 1, 3), 0);  // full
    EXPECT_EQ(m->m_triangleCount, 1u);
}

TEST(ShootingCubeMesh, CursorAdvancesEvenPastTheCapacity) {
    struct Case {
        uint32_t vertices, triangles;
        int32_t quad;
        uint32_t count;
    };
    // The second triangle is skipped when the first fails, refused when its own slot or room is missing.
    constexpr Case kCases[] = {{8, 4, 1, 2}, {3, 4, 0, 1}, {4, 1, 0, 1}, {2, 4, 0, 0}};
    for (const Case& c : kCases) {
        std::unique_ptr<MGShootingCubeMeshMakerEZ> m(MGShootingCubeMeshMakerEZ::Create(c.vertices, c.triangles));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->AddQuad({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}), c.quad) << c.vertices;
        EXPECT_EQ(m->m_cursor, 4u);
        EXPECT_EQ(m->m_triangleCount, c.count);
        m->AddTriangle(ShootingMeshVec{0, 0, 0, 0}, ShootingMeshVec{1, 0, 0, 0}, ShootingMeshVec{0, 0, 1, 0});
        EXPECT_EQ(m->m_cursor, 7u);
    }
}

TEST(ShootingCubeMesh, TangentFramesHaveTheFaceNormalAsBCrossT) {
    struct Case {
        ShootingMeshVec a, b, c;  // triangle corners
        float n[3];               // the normal the frame stands for
    };
    const Case kCases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1}},
        {{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 0}},   // along +y: T from (N.y, -N.x, 0)
        {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {0, -1, 0}},  // along -y
        {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {0, 1, 0}},   // no area: the upward frame
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : kCases) {
        std::unique_ptr<MGShootingCubeMeshMakerEZ> m(MGShootingCubeMeshMakerEZ::Create(3, 1));
        ASSERT_EQ(m->AddTriangle(c.a, c.b, c.c), 1);
        m->ComputeFaceNormals();
        PieceVertex v[3];
        ASSERT_EQ(m->WriteVertices(v), 3u);
        const float t[3] = {Unpack(v[0].tangent[0]), Unpack(v[0].tangent[1]), Unpack(v[0].tangent[2])};
        const float b[3] = {Unpack(v[0].bitangent[0]), Unpack(v[0].bitangent[1]), Unpack(v[0].bitangent[2])};
        const float bt[3] = {b[1] * t[2] - b[2] * t[1], b[2] * t[0] - b[0] * t[2], b[0] * t[1] - b[1] * t[0]};
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(bt[i], c.n[i], 0.02f) << c.n[0] << c.n[1] << c.n[2] << " " << i;
        EXPECT_EQ(v[0].tangent[3], 127);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(v[k].bones[0], 0);
            EXPECT_EQ(v[k].bones[3], 3);
        }
        EXPECT_EQ(v[1].uv[0], vqd::float_to_half(c.b.x));
        EXPECT_EQ(v[1].uv[1], vqd::float_to_half(c.b.y));
    }
    // The degenerate frame is exactly T = +x, B = +z.
    std::unique_ptr<MGShootingCubeMeshMakerEZ> m(MGShootingCubeMeshMakerEZ::Create(3, 1));
    m->AddTriangle(ShootingMeshVec{}, ShootingMeshVec{}, ShootingMeshVec{});
    m->ComputeFaceNormals();
    PieceVertex v[3];
    m->WriteVertices(v);
    EXPECT_EQ(v[0].tangent[0], 254);
    EXPECT_EQ(v[0].tangent[1], 127);
    EXPECT_EQ(v[0].bitangent[2], 254);
}

TEST(ShootingCubeMesh, CornerWeightsFollowTheCellCorners) {
    struct Case {
        float x, z;
        uint8_t w[4];
    };
    constexpr Case kCases[] = {
        {0.0f, 0.0f, {64, 64, 64, 64}},   {-0.5f, -0.5f, {255, 0, 0, 0}}, {0.5f, -0.5f, {0, 255, 0, 0}},
        {-0.5f, 0.5f, {0, 0, 255, 0}},    {0.5f, 0.5f, {0, 0, 0, 255}},   {-0.7f, 0.0f, {153, 0, 153, 0}},
    };
    for (const Case& c : kCases) {
        PieceVertex v{};
        v.position[0] = c.x, v.position[2] = c.z;
        WriteCornerWeights(&v, 1);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(v.weights[k], c.w[k]) << c.x << " " << c.z << " " << k;
    }
}

TEST(ShootingCubeMesh, BoxGridWritesSixOutwardFaces) {
    struct Case {
        uint32_t nx, ny, nz, count;
    };
    constexpr Case kCases[] = {{1, 1, 1, 36}, {2, 1, 4, 168}, {3, 2, 1, 132}};
    for (const Case& c : kCases) {
        ASSERT_EQ(BoxGridVertexCount(c.nx, c.ny, c.nz), c.count);
        std::vector<PieceVertex> v(c.count);
        BoxGridDesc d;
        d.nx = c.nx, d.ny = c.ny, d.nz = c.nz;
        d.xmin = -0.45f, d.xmax = -0.01f;
        ASSERT_EQ(BuildBoxGrid(v.data(), d), c.count);
        const float centre[3] = {-0.23f, 0.0f, 0.0f};
        for (uint32_t i = 0; i < c.count; ++i) {
            const PieceVertex& p = v[i];
            const float t[3] = {Unpack(p.tangent[0]), Unpack(p.tangent[1]), Unpack(p.tangent[2])};
            const float b[3] = {Unpack(p.bitangent[0]), Unpack(p.bitangent[1]), Unpack(p.bitangent[2])};
            const float n[3] = {b[1] * t[2] - b[2] * t[1], b[2] * t[0] - b[0] * t[2], b[0] * t[1] - b[1] * t[0]};
            float out = 0.0f;
            for (int32_t k = 0; k < 3; ++k) out += n[k] * (p.position[k] - centre[k]);
            EXPECT_GT(out, 0.0f) << i;
            EXPECT_GE(p.position[0], -0.45f - 1e-6f);
            EXPECT_LE(p.position[0], -0.01f + 1e-6f);
        }
        // Face 1 (z = zmin): the first cell's corners A, B, C with texture coordinates from x and y.
        EXPECT_FLOAT_EQ(v[0].position[2], -0.5f);
        EXPECT_FLOAT_EQ(v[1].position[0], -0.45f + 0.44f / float(c.nx));
        EXPECT_EQ(v[2].uv[1], vqd::float_to_half(1.0f / float(c.ny)));
        EXPECT_EQ(v[0].tangent[0], 254);
    }
}

TEST(ShootingCubeMesh, PieceMeshesAreBuiltIntoBuffersOfTheVertexFormat) {
    EXPECT_EQ(vqd::gs_vertex_format_stride(kPieceVertexFormat), 32u);
    zelk_test::ScopedGraphics graphics;
    // Kind 0 is the two blocks without a played game; 1-5 the hex piece, 6-10 the bracket piece.
    const uint32_t counts[kShootingPieceMeshKinds] = {336, 216, 216, 216, 216, 216, 360, 360, 360, 360, 360};
    for (int32_t kind = 0; kind < kShootingPieceMeshKinds; ++kind) {
        MGShootingPieceMesh* mesh = CreatePieceMesh({kind});
        ASSERT_NE(mesh, nullptr) << kind;
        ASSERT_NE(mesh->buffer, nullptr);
        EXPECT_EQ(mesh->buffer->count, counts[kind]) << kind;
        ReleasePieceMesh(&mesh);
        EXPECT_EQ(mesh, nullptr);
    }
    EXPECT_EQ(CreatePieceMesh({11}), nullptr);
    EXPECT_EQ(CreatePieceMesh({-1}), nullptr);
}

TEST(ShootingCubeMesh, MakerBuildsThreeVerticesATriangle) {
    zelk_test::ScopedGraphics graphics;
    std::unique_ptr<MGShootingCubeMeshMakerEZ> m(MGShootingCubeMeshMakerEZ::Create(8, 2));
    EXPECT_EQ(m->BuildVertexBuffer(), nullptr);  // nothing to build
    m->AddQuad({-0.5f, 0, -0.5f, 0}, {0.5f, 0, -0.5f, 0}, {-0.5f, 0, 0.5f, 0}, {0.5f, 0, 0.5f, 0});
    m->ComputeFaceNormals();
    vqd::cgs_vertex_buffer* vb = m->BuildVertexBuffer();
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->count, 6u);
    EXPECT_EQ(vb->stride, 32u);
    vqd::gs_release_vertex_buffer(vb);
}

TEST(ShootingCubeMesh, NoBufferMeansNoHolder) {
    // With no render backend running no vertex buffer can be made: the holder is not kept either.
    EXPECT_EQ(CreatePieceMesh({0}), nullptr);
    std::unique_ptr<MGShootingCubeMeshMakerEZ> m(MGShootingCubeMeshMakerEZ::Create(3, 1));
    m->AddTriangle(ShootingMeshVec{0, 0, 0, 0}, ShootingMeshVec{1, 0, 0, 0}, ShootingMeshVec{0, 1, 0, 0});
    EXPECT_EQ(m->BuildVertexBuffer(), nullptr);
}

TEST(ShootingCubeMesh, SecondGalleryMakersTakeTextureFromXAndZAndMoveTheSetSlots) {
    std::unique_ptr<MGShooting2CubeMeshMakerEZ> m(MGShooting2CubeMeshMakerEZ::Create(6, 2));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->AddTriangle(ShootingMeshVec{0.1f, 0.2f, 0.3f, 0}, ShootingMeshVec{0.4f, 0.2f, 0.3f, 0},
                             ShootingMeshVec{0.1f, 0.2f, -0.3f, 0}),
              1);
    // Turned a quarter about y and lifted: (x, y, z) -> (z, y + 1, -x); slots never set stay unset.
    const float turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1};
    m->Transform(turn);
    EXPECT_FLOAT_EQ(m->m_vertices[0].x, 0.3f);
    EXPECT_FLOAT_EQ(m->m_vertices[0].y, 1.2f);
    EXPECT_FLOAT_EQ(m->m_vertices[0].z, -0.1f);
    EXPECT_FLOAT_EQ(m->m_vertices[0].w, 1.0f);
    EXPECT_FLOAT_EQ(m->m_vertices[3].w, 0.0f);
    EXPECT_FLOAT_EQ(m->m_vertices[3].x, 0.0f);
    m->ComputeFaceNormals();
    PieceVertex v[3];
    ASSERT_EQ(m->WriteVertices(v), 3u);
    EXPECT_EQ(v[0].uv[0], vqd::float_to_half(0.3f));
    EXPECT_EQ(v[0].uv[1], vqd::float_to_half(-0.1f));
    std::unique_ptr<MGShooting2CubeMeshMaker> indexed(MGShooting2CubeMeshMaker::Create(3, 1));
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->m_textureAxisV, 2);
}

#include "engine/gs/render_context.h"
#include "engine/gs/render_release_queue.h"
#include "src/minigame/26Shooting/shooting_resource.h"

// A buffer that is made but cannot be written (no context to map it through) is released, once, whether
// the box grid or a maker made it; the loading keeps no holder and makes the piece on a later try.
TEST(ShootingCubeMesh, ABufferThatCannotBeWrittenIsReleasedAndLoadingTriesAgain) {
    zelk_test::ScopedGraphics graphics;
    vqd::render_context* context = vqd::gs_current_render_context();
    ASSERT_NE(context, nullptr);
    for (int32_t kind : {0, 1}) {  // the box grid; the hex piece's maker
        const uint32_t queued = vqd::render_release_queue_count();
        vqd::gs_set_current_render_context(nullptr);
        MGShootingPieceMesh* mesh = CreatePieceMesh({kind});
        vqd::gs_set_current_render_context(context);
        EXPECT_EQ(mesh, nullptr) << kind;
        EXPECT_EQ(vqd::render_release_queue_count(), queued + 1) << kind;
    }
    MGShootingResource res;
    const uint32_t queued = vqd::render_release_queue_count();
    vqd::gs_set_current_render_context(nullptr);
    EXPECT_EQ(res.Load(), 0);
    vqd::gs_set_current_render_context(context);
    EXPECT_EQ(res.GetPieceMesh(0), nullptr);
    EXPECT_EQ(vqd::render_release_queue_count(), queued + 1);
    res.Load();
    EXPECT_NE(res.GetPieceMesh(0), nullptr);
}

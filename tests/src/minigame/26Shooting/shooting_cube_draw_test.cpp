// Drawing the soft cubes: the four bone matrices a cube's corners give, one piece-mesh draw per live cube
// with the pass constants and corner shades the shader reads.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/render_target/render_target.h"
#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// A lone cube of edge e with its lowest corner at the origin, tangents gathered from its edges.
MGShootingCube* MakeCube(MGShootingCubeWorld& w, float e) {
    MGShootingCubeParts parts;
    for (int32_t i = 0; i < 8; ++i)
        parts.corners[i] = w.CreateVertex({e * float(i & 1), e * float((i >> 1) & 1), e * float((i >> 2) & 1), 0.0f});
    for (int32_t k = 0; k < 12; ++k) {
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[k];
        parts.edges[k] = w.CreateEdge(s.axis, 0.0f, parts.corners[s.a], parts.corners[s.b]);
    }
    MGShootingCube* c = w.CreateCube(parts);
    for (MGShootingCubeVertex* v : parts.corners) v->Release();
    for (MGShootingCubeEdge* ed : parts.edges) ed->Release();
    w.UpdateTangents();
    return c;
}

int32_t CountVbDraws(const zelk_test::recording_context& rec) {
    int32_t n = 0;
    for (const vqd::cpacket* p : rec.packets()) n += vqd::gs_packet_kind_of(p) == vqd::kPacketDrawVb;
    return n;
}

}  // namespace

TEST(ShootingCubeDraw, UndeformedCubeGivesFourEqualBonesOntoTheCube) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    const float e = 2.0f;
    MGShootingCube* cube = MakeCube(*w, e);
    float rows[48];
    MGShootingCubeBoneRows(*cube, rows);
    const float want[12] = {e, 0, 0, e / 2, 0, -e, 0, e / 2, 0, 0, e, e / 2};
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(rows[k * 12 + i], want[i], 1e-5f) << k << " " << i;
}

TEST(ShootingCubeDraw, PushingCorners0And2TogetherBendsOnlyBone0) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    MGShootingCube* cube = MakeCube(*w, 1.0f);
    float before[48], after[48];
    MGShootingCubeBoneRows(*cube, before);
    cube->corners[2]->position.y = 0.2f;
    MGShootingCubeBoneRows(*cube, after);
    EXPECT_NEAR(after[1 * 4 + 1], -0.2f, 1e-6f);  // bone 0's Y: corner 0 minus corner 2
    EXPECT_NEAR(after[1 * 4 + 3], 0.1f, 1e-6f);   // its origin now at mid-height of the squashed edge
    for (int32_t i = 12; i < 48; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
}

TEST(ShootingCubeDraw, EveryLiveCubeIsOneDrawWithItsShades) {
    zelk_test::ScopedGraphics graphics;
    auto w = std::make_unique<MGShootingCubeWorld>();
    MGShootingPieceMesh* mesh = CreatePieceMesh({0});
    ASSERT_NE(mesh, nullptr);
    w->SetPieceMesh(mesh);
    {
        zelk_test::recording_context recording;
        w->Draw();
        EXPECT_EQ(CountVbDraws(recording), 0);  // no cube, nothing
    }
    auto grid = std::make_unique<MGShootingCubeFormGrid>();
    MGShootingCubeFormDesc desc;
    desc.width = 3;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
    ASSERT_EQ(grid->CreateCubes(out), 3);
    w->UpdateTangents();
    int32_t n = 0;
    for (MGShootingCube* c = w->m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner) ++n;
    ASSERT_EQ(n, 3);
    MGShootingCube* last = w->m_liveCubes.nextOwner;
    while (last->link.nextOwner != nullptr) last = last->link.nextOwner;
    for (int32_t i = 0; i < 8; ++i) last->corners[i]->shade = {float(i), 0.5f, -0.25f, 0.0f};

    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) ctx->transform.view.m[r][c] = r == c ? 1.0f : 0.0f;
    ctx->transform.view.m[3][2] = -10.0f;
    w->Draw();
    EXPECT_EQ(CountVbDraws(recording), 3);
    // No enemy: no glow, and the focus is the first live cube's centre in view space.
    const MGShootingCube* first = w->m_liveCubes.nextOwner;
    float centre[3] = {};
    for (const MGShootingCubeVertex* v : first->corners)
        centre[0] += v->position.x / 8, centre[1] += v->position.y / 8, centre[2] += v->position.z / 8;
    EXPECT_NEAR(ctx->vs_registers[kShootingCubePassRegister].v[0], centre[0], 1e-5f);
    EXPECT_NEAR(ctx->vs_registers[kShootingCubePassRegister].v[2], centre[2] - 10.0f, 1e-5f);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(ctx->vs_registers[kShootingCubePassRegister + 1].v[k], 0.0f);
        EXPECT_EQ(ctx->vs_registers[kShootingCubePassRegister + 2].v[k], 0.0f);
    }
    // The shades of the last cube drawn, corners in the order 0, 1, 4, 5, 2, 3, 6, 7.
    constexpr int32_t kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int32_t j = 0; j < 8; ++j) {
        EXPECT_FLOAT_EQ(ctx->vs_registers[kShootingCubeShadeRegister + j].v[0], float(kOrder[j])) << j;
        EXPECT_FLOAT_EQ(ctx->vs_registers[kShootingCubeShadeRegister + j].v[2], -0.25f);
    }
    grid.reset();
    w->SetPieceMesh(nullptr);
    ReleasePieceMesh(&mesh);
}

// The scene copy the cubes refract is sampled filtered and clamped from the first frame: the slot takes the
// texture's word when it is bound, so whatever word another pass left on it is set right before the bind.
TEST(ShootingCubeDraw, TheSceneCopyIsBoundFilteredAndClampedWhateverWordItHad) {
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    {
        auto w = std::make_unique<MGShootingCubeWorld>();
        MGShootingPieceMesh* mesh = CreatePieceMesh({0});
        ASSERT_NE(mesh, nullptr);
        w->SetPieceMesh(mesh);
        MakeCube(*w, 1.0f);
        const int32_t scene = CRenderTarget::GetTextureId(11);
        ASSERT_GE(scene, 0);
        vqd::gs_set_texture_filter(scene, 0);
        vqd::gs_set_texture_address(scene, 1, 1, 1);  // wrapping, as another pass left it
        const uint16_t left = vqd::gs_texture_sampler_word(scene);
        zelk_test::recording_context recording;
        w->Draw();
        const uint16_t drawn = vqd::gs_texture_sampler_word(scene);
        EXPECT_NE(drawn, left);
        EXPECT_EQ(recording.context()->ps_sampler_words[0], drawn);
        w->SetPieceMesh(nullptr);
        ReleasePieceMesh(&mesh);
    }
    RenderTargetDestroy();
}

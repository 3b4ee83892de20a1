// Drawing the second gallery's cubes: one piece-mesh draw per live cube, the focused core's centre and
// colour and the camera's frame in the pass constants, and nothing to draw without cubes or a mesh.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/minigame/31Shooting2/shooting2_cube_form_grid.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// The comparison yields 0 or 1, so summing it over the recorded packets counts the vertex-buffer
// draws and passes over packets of other kinds.
int32_t CountVbDraws(const zelk_test::recording_context& rec) {
    int32_t n = 0;
    for (const vqd::cpacket* p : rec.packets()) n += vqd::gs_packet_kind_of(p) == vqd::kPacketDrawVb;
    return n;
}

TEST(Shooting2CubeDraw, OneDrawPerCubeWithTheCoreAndTheCameraFrame) {
    zelk_test::ScopedGraphics graphics;
    auto w = std::make_unique<MGShooting2CubeWorld>();
    MGShootingPieceMesh* mesh = CreatePieceMesh({0});
    ASSERT_NE(mesh, nullptr);
    auto grid = std::make_unique<MGShooting2CubeFormGrid>();
    MGShooting2CubeFormDesc desc;
    desc.width = 3;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    // Sized for the whole cube pool, so CreateCubes has room whatever the block's size.
    MGShooting2Cube* out[MGShooting2CubeWorld::kCubes] = {};
    ASSERT_EQ(grid->CreateCubes(out), 3);
    {
        // This recording ends with its scope, so the count of three further down starts from zero.
        zelk_test::recording_context recording;
        w->Draw();
        EXPECT_EQ(CountVbDraws(recording), 0) << "cubes without a piece mesh";
    }
    w->SetPieceMesh(mesh);
    w->UpdateTangents();
    MGShooting2EnemyCubeCore core;
    // The core is wired up by hand instead of being spawned: the pointer it stores gets its own
    // reference, and LinkCore puts it where Draw looks for the focus and the colour.
    core.m_cube = out[1];
    ++core.m_cube->references;
    core.m_currentColour[0] = 0.25f, core.m_currentColour[3] = 1.0f;
    core.LinkCore();

    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) ctx->transform.view.m[r][c] = r == c ? 1.0f : 0.0f;
    ctx->transform.view.m[3][2] = -10.0f;  // camera at z = 10 looking down -z
    w->Draw();
    // The core lives on the stack, so it leaves the list as soon as the draw is done.
    core.m_coreLink.Unlink();
    EXPECT_EQ(CountVbDraws(recording), 3);
    // The pass constant holds the centre in view space: the view only translates, so x stays and z
    // drops by 10.
    const ShootingVec4 centre = out[1]->centre;
    EXPECT_NEAR(ctx->vs_registers[kShooting2CubePassRegister].v[0], centre.x, 1e-5f);
    EXPECT_NEAR(ctx->vs_registers[kShooting2CubePassRegister].v[2], centre.z - 10.0f, 1e-5f);
    EXPECT_EQ(ctx->vs_registers[kShooting2CubePassRegister + 1].v[0], 0.25f);
    EXPECT_EQ(ctx->vs_registers[kShooting2CubePassRegister + 1].v[3], 1.0f);
    // These rows are the inverse of the view: the camera's axes, with its world position (0, 0,
    // 10) in the fourth column. The view's -10 therefore comes back as +10.
    const float frame[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 10}};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(ctx->vs_registers[kShooting2CubePassRegister + 2 + r].v[c], frame[r][c]) << r << c;
    // The shades follow the pass constants; the last cube drawn is the oldest in the list.
    const MGShooting2Cube* last = w->m_liveCubes.nextOwner;
    while (last->link.nextOwner != nullptr) last = last->link.nextOwner;
    // The grid still holds its cubes here, so the walk had a live cube to start from and the
    // corners can be read.
    EXPECT_FLOAT_EQ(ctx->vs_registers[kShooting2CubeShadeRegister + 1].v[2], last->corners[1]->shade.z);
    EXPECT_FLOAT_EQ(ctx->vs_registers[kShooting2CubeShadeRegister + 2].v[2], last->corners[4]->shade.z);
    grid.reset();
    // The world must forget the mesh before it is released, or it would keep a dangling pointer.
    w->SetPieceMesh(nullptr);
    ReleasePieceMesh(&mesh);
}

}  // namespace

/*
 * Checks how shadow casters are gathered, fitted into a light and drawn. Casters link themselves
 * into a manager; fitting asks the active ones for their light-space boxes and builds the light's
 * view and projection from the union, and Render then draws them with those matrices, so a fit has
 * to come first. Casters with known boxes test the manager alone, followed by the cube world, the
 * explosion manager and the player's gun. The cube world and the explosions register without being
 * handed a manager, so it must exist before they do so. Results are read from matrices, recorded
 * packets, the render context and a per-thread draw record, not from pixels.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "src/minigame/31Shooting2/shooting2_cube_shadow.h"
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/minigame/31Shooting2/shooting2_cube_form_grid.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/shooting2_cube_block.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "engine/model/matrix_stack.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"

namespace {

using namespace MGShooting;

// A caster with a fixed light-space box that counts its draws.
class BoxCaster final : public MGShooting2Shadow {
public:
    // The box is taken as already being in light space, which lets a test know the fitted range in
    // advance.
    BoxCaster(float x0, float y0, float z0, float x1, float y1, float z1, int32_t active = 1)
        : lo{x0, y0, z0}, hi{x1, y1, z1}, active(active) {}
    int32_t IsActive() override { return active; }
    // Ignores the matrix and writes three floats to each output, leaving a fourth component
    // untouched. The counter lets a test show that a caster was not even asked.
    void GetBounds(float* min, float* max, const float* m) override {
        (void)m;
        ++bounded;
        std::memcpy(min, lo, sizeof lo);
        std::memcpy(max, hi, sizeof hi);
    }
    void Draw() override { ++drawn; }
    float lo[3], hi[3];
    int32_t active;
    int32_t bounded = 0, drawn = 0;
};

// Multiplies the point as a row vector with w = 1, so the translation sits in m[12] to m[14].
// There is no divide by w, which is enough for the affine and orthographic matrices used here.
void Project(const float* m, const float* p, float* out) {
    for (int32_t c = 0; c < 4; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// A camera at (5, 9, 7) looking along -z.
const float kView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -9, -7, 1};

TEST(Shooting2ShadowMngr, OrthoProjectionMapsTheBoxToTheUnitSquareAndTheDepthRangeToZeroOne) {
    float m[16];
    // The y bounds are passed larger first, so y = 4 lands on -1 and y = -2 on +1. Depth is linear
    // between 0.01 and 1024 in front of the light, which puts the halfway depth 512.005 at 0.5.
    MakeOrthoLightProjection(m, -3.0f, 5.0f, 4.0f, -2.0f, 0.01f, 1024.0f);
    const struct {
        float p[3];
        float x, y, z;
    } cases[] = {
        {{-3.0f, 4.0f, -0.01f}, -1.0f, -1.0f, 0.0f},  // smallest x, largest y, nearest depth
        {{5.0f, -2.0f, -1024.0f}, 1.0f, 1.0f, 1.0f},  // largest x, smallest y, farthest depth
        {{1.0f, 1.0f, -512.005f}, 0.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        float q[4];
        Project(m, c.p, q);
        EXPECT_NEAR(q[0], c.x, 1e-5f);
        EXPECT_NEAR(q[1], c.y, 1e-5f);
        EXPECT_NEAR(q[2], c.z, 1e-5f);
        EXPECT_FLOAT_EQ(q[3], 1.0f);
    }
}

// The range must fit the box with no margin: x from -2 to 6 and y from 1 to 3 fill the clip square
// from -1 to 1 exactly.
TEST(Shooting2ShadowMngr, OneActiveCasterIsExactlyTheLightsRangeAndTheLightLooksDownFromAbove) {
    MGShooting2ShadowMngr shadows;
    BoxCaster caster(-2.0f, 1.0f, -50.0f, 6.0f, 3.0f, -40.0f);
    shadows.Add(&caster);
    shadows.FitFromView(kView);
    ASSERT_EQ(shadows.m_active, 1);
    // Depth is not taken from the caster's box: these corners lie on the near and far distances of
    // the light, while x and y come from the box.
    const float corners[2][3] = {{-2.0f, 3.0f, -0.01f}, {6.0f, 1.0f, -1024.0f}};
    float q[4];
    Project(shadows.m_lightProjection, corners[0], q);
    EXPECT_NEAR(q[0], -1.0f, 1e-5f);
    EXPECT_NEAR(q[1], -1.0f, 1e-5f);
    Project(shadows.m_lightProjection, corners[1], q);
    EXPECT_NEAR(q[0], 1.0f, 1e-5f);
    EXPECT_NEAR(q[1], 1.0f, 1e-5f);
    // The light sits 128 above the ground point under the eye and looks straight down.
    const float under[3] = {5.0f, 0.0f, 7.0f};
    // The height is measured from the ground, not from the eye. With the eye at y = 9, a light
    // placed 128 above the eye would give -137 here.
    Project(shadows.m_lightView, under, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-5f);
    EXPECT_NEAR(q[1], 0.0f, 1e-5f);
    EXPECT_NEAR(q[2], -128.0f, 1e-4f);
}

TEST(Shooting2ShadowMngr, ACameraLookingStraightDownStillGivesAFiniteLight) {
    MGShooting2ShadowMngr shadows;
    BoxCaster caster(-2.0f, -2.0f, -50.0f, 2.0f, 2.0f, -40.0f);
    shadows.Add(&caster);
    // The third column of the rotation is (0, 1, 0), so this camera looks along -y, parallel to
    // the light. Its heading on the ground has zero length, and a light axis normalised from it
    // without a fallback would fill the matrices with NaN.
    const float down[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, -30, 1};
    shadows.FitFromView(down);
    ASSERT_EQ(shadows.m_active, 1);
    for (float v : shadows.m_lightView) EXPECT_TRUE(std::isfinite(v));
    for (float v : shadows.m_lightProjection) EXPECT_TRUE(std::isfinite(v));
}

TEST(Shooting2ShadowMngr, InactiveCastersAreNeitherBoundedNorDrawnAndNoneActiveLeavesTheTargetAlone) {
    MGShooting2ShadowMngr shadows;
    BoxCaster on(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    // The box is far larger than the active one, so counting it by mistake would be plain: over
    // -100 to 100, x = 1 would map to 0.01 instead of 1.
    BoxCaster off(-100.0f, -100.0f, -100.0f, 100.0f, 100.0f, 100.0f, 0);
    shadows.Add(&off);
    shadows.Add(&on);
    zelk_test::recording_context recording;
    shadows.FitFromView(kView);
    shadows.Render();
    EXPECT_EQ(off.bounded, 0);
    EXPECT_EQ(off.drawn, 0);
    EXPECT_EQ(on.drawn, 1);
    float q[4];
    const float p[3] = {1.0f, 0.0f, -1.0f};
    Project(shadows.m_lightProjection, p, q);
    EXPECT_NEAR(q[0], 1.0f, 1e-5f);  // the range is the active caster's alone

    // The caster stays linked and merely turns inactive. The refit must bring m_active down to 0,
    // and Render then draws nothing, so the count stays at 1.
    on.active = 0;
    shadows.FitFromView(kView);
    EXPECT_EQ(shadows.m_active, 0);
    shadows.Render();
    EXPECT_EQ(on.drawn, 1);
}

TEST(Shooting2ShadowMngr, CastersLeaveTheListWhenDestroyedAndTheManagerEmptiesItOnItsWay) {
    auto shadows = std::make_unique<MGShooting2ShadowMngr>();
    // This caster is declared outside the inner scope so that it is still linked when the manager
    // goes.
    BoxCaster kept(0, 0, 0, 1, 1, 1);
    {
        BoxCaster gone(0, 0, 0, 1, 1, 1);
        shadows->Add(&kept);
        shadows->Add(&gone);
        EXPECT_EQ(shadows->CountCasters(), 2);
    }
    EXPECT_EQ(shadows->CountCasters(), 1);
    shadows.reset();
    // The manager has to unlink the casters that outlive it, or their own destructors would later
    // reach into a freed list.
    EXPECT_FALSE(kept.Linked());
    // A new manager starts empty; the surviving caster is not picked up again unless it is added.
    shadows = std::make_unique<MGShooting2ShadowMngr>();
    shadows->FitFromView(kView);
    EXPECT_EQ(shadows->m_active, 0);
}

TEST(Shooting2ShadowMngr, TextureMatrixTakesTheLightClipSquareToTextureCoordinates) {
    MGShooting2ShadowMngr shadows;
    BoxCaster caster(-2.0f, -2.0f, 0.0f, 2.0f, 2.0f, 1.0f);
    shadows.Add(&caster);
    shadows.FitFromView(kView);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float tex[16];
    EXPECT_EQ(shadows.GetTextureMatrix(tex, identity), 1.0f);
    // World points whose light-space x, y are the box's corners: u, v = 0.5 x' + 0.5, 0.5 - 0.5 y'.
    float q[4];
    // Light space x = -(p.x - 5), y = p.z - 7 for this camera.
    const float corner[3] = {5.0f - (-2.0f), 0.0f, 7.0f + 2.0f};  // light (x, y) = (-2, 2): clip (-1, -1)
    // The clip corner (-1, -1) gives u = 0.5 * -1 + 0.5 = 0 and v = 0.5 - 0.5 * -1 = 1. The flip
    // in v is needed because clip y points up while texture rows run down.
    Project(tex, corner, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-5f);
    EXPECT_NEAR(q[1], 1.0f, 1e-5f);
}

TEST(Shooting2CubeShadow, IdleWithoutCubesAndBoundedOverEveryLiveVertex) {
    MGShooting2ShadowMngr shadows;
    // Declared after the manager, so the world and its caster are destroyed while the list they
    // are linked into still exists.
    MGShooting2CubeWorld world;
    ASSERT_EQ(world.CreateCubeShadow(), 1);
    ASSERT_NE(world.m_shadow, nullptr);
    EXPECT_EQ(shadows.CountCasters(), 1);
    // Being registered and being active are separate: with no cubes the caster is counted in the
    // list but leaves the light unfitted.
    EXPECT_EQ(world.m_shadow->IsActive(), 0);
    shadows.FitFromView(kView);
    EXPECT_EQ(shadows.m_active, 0);

    // Two unit cubes side by side from (0, 1, 0), covering x from 0 to 2 and y from 1 to 2.
    auto cubes = shooting2_fixture::BuildCubeRow(world, 2, {0.0f, 1.0f, 0.0f, 1.0f}, 1.0f);
    ASSERT_EQ(cubes.size(), 2u);
    EXPECT_EQ(world.m_shadow->IsActive(), 1);
    // The second cube falls apart: its vertices still count.
    ASSERT_EQ(cubes[1]->Detach(), 1);
    // Moves the loose cube from x = 1..2 to 11..12. An upper bound of 12 therefore proves that its
    // vertices were visited, while the lower bound of 0 still comes from the standing cube.
    for (MGShooting2CubeVertex* v : cubes[1]->corners) v->position.x += 10.0f;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Starts from an inverted box, so the first vertex folded in replaces both ends and no
    // starting value can survive into the result.
    float lo[4] = {FLT_MAX, FLT_MAX, FLT_MAX, 0}, hi[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0};
    world.m_shadow->GetBounds(lo, hi, identity);
    EXPECT_FLOAT_EQ(lo[0], 0.0f);
    EXPECT_FLOAT_EQ(hi[0], 12.0f);
    EXPECT_FLOAT_EQ(lo[1], 1.0f);
    EXPECT_FLOAT_EQ(hi[1], 2.0f);
}

// Counts the vertex buffer draws and skips state packets, so the result does not depend on how
// much state is set around each mesh.
int32_t CountShadowVbDraws(const zelk_test::recording_context& rec) {
    int32_t n = 0;
    for (const vqd::cpacket* p : rec.packets()) n += vqd::gs_packet_kind_of(p) == vqd::kPacketDrawVb;
    return n;
}

TEST(Shooting2CubeShadow, DrawsOneSkinnedMeshPerLiveCubeWithoutCornerShades) {
    zelk_test::ScopedGraphics graphics;
    MGShooting2ShadowMngr shadows;
    auto world = std::make_unique<MGShooting2CubeWorld>();
    ASSERT_EQ(world->CreateCubeShadow(), 1);
    {
        zelk_test::recording_context recording;
        // With no cubes the draw must return before recording anything, state packets included.
        world->DrawShadow();
        EXPECT_TRUE(recording.packets().empty()) << "no cubes";
    }
    MGShootingPieceMesh* mesh = CreatePieceMesh({0});
    ASSERT_NE(mesh, nullptr);
    auto grid = std::make_unique<MGShooting2CubeFormGrid>();
    MGShooting2CubeFormDesc desc;
    // With the other sizes left at their defaults, a width of 3 makes a block of three cubes,
    // hence three draws below.
    desc.width = 3;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    MGShooting2Cube* out[MGShooting2CubeWorld::kCubes] = {};
    ASSERT_EQ(grid->CreateCubes(out), 3);
    // The cubes are drawn with this shared mesh, so it is handed to the world and the tangents are
    // brought up to date before DrawShadow.
    world->SetPieceMesh(mesh);
    world->UpdateTangents();
    {
        zelk_test::recording_context recording;
        world->DrawShadow();
        EXPECT_EQ(CountShadowVbDraws(recording), 3);
        // Eight registers, one for each cube corner, hold the shades in a normal draw. They must
        // still be zero here, since the shadow pass needs no shading.
        for (int32_t r = 0; r < 8; ++r)
            EXPECT_EQ(recording.context()->vs_registers[kShooting2CubeShadeRegister + r].v[0], 0.0f) << r;
    }
    grid.reset();
    // The world's pointer is cleared before the mesh is released, so the world does not hold a
    // dangling mesh while it is destroyed.
    world->SetPieceMesh(nullptr);
    ReleasePieceMesh(&mesh);
}

TEST(Shooting2ExplosionShadow, IdleWhileNoPuffPassedTheCulling) {
    MGShooting2ExplosionMngr explosions;
    EXPECT_EQ(explosions.m_shadow.IsActive(), 0);
    MGShooting2ShadowMngr shadows;
    explosions.RegisterShadow();
    EXPECT_EQ(shadows.CountCasters(), 1);
    // With no puff culled in, the manager's box stays empty and the light is not fitted.
    shadows.FitFromView(kView);
    EXPECT_EQ(shadows.m_active, 0);
    // No puff was added, so setting the count by hand shows that activity follows m_visibleCount.
    explosions.m_visibleCount = 3;
    EXPECT_EQ(explosions.m_shadow.IsActive(), 1);
}

}  // namespace

namespace {

using namespace MGShooting;

// A caster that draws as the real ones do (the shadow draw state first) and notes what it drew into.
class NotingCaster final : public MGShooting2Shadow {
public:
    // IsActive is not overridden, so the base class's answer applies, and the test relies on that
    // being active.
    void GetBounds(float* min, float* max, const float* m) override {
        (void)m;
        const float lo[3] = {-4.0f, -3.0f, -60.0f}, hi[3] = {5.0f, 6.0f, -20.0f};
        std::memcpy(min, lo, sizeof lo);
        std::memcpy(max, hi, sizeof hi);
    }
    void Draw() override {
        // The draw state must be set first, because the lines below record what it left in the
        // context. They have to read it during Draw, as Render puts the camera and the target back
        // afterwards.
        MGShooting2ShadowMngr::SetDrawState();
        const vqd::render_context* c = vqd::gs_current_render_context();
        target = CRenderTarget::GetCurrent();
        std::memcpy(view, &c->transform.view.m[0][0], sizeof view);
        std::memcpy(projection, &c->transform.projection.m[0][0], sizeof projection);
        depthMode = vqd::gs_get_depth_mode();
        blend = uint32_t(c->blend_key & 0xF);
        materialWord = c->draw_params[2];
        cull = c->raster_extra[0];
        // Packs the vertex shader index into the low 16 bits and the pixel shader index into the
        // high 16, so that one compare covers the pair.
        shaders = uint32_t(c->vs_index) | uint32_t(c->ps_index) << 16;
    }
    int32_t target = -1;
    float view[16] = {}, projection[16] = {};
    // 99 matches none of the expected values, so a Draw that did not run cannot pass by accident.
    uint32_t depthMode = 99, blend = 99, materialWord = 99, cull = 99, shaders = 0;
};

TEST(Shooting2ShadowRender, CastersDrawIntoAClearedTarget15WithTheLightAndTheCameraComesBack) {
    zelk_test::ScopedGraphics graphics;
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    // The shadow technique's pair, as the shader set would give it.
    g_pShadowMap->m_layerShaders[0] = 31;
    // The pixel shader index is kept in the upper half of its word, hence the shift; the caster
    // must then report 31 and 37 as its pair.
    g_pShadowMap->m_layerShaders[2] = 37 << 16;
    MGShooting2ShadowMngr shadows;
    NotingCaster caster;
    shadows.Add(&caster);
    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    // Fit takes no view argument, so the camera is placed in the render context before it is
    // called. Render must later restore these same bytes.
    std::memcpy(&ctx->transform.view.m[0][0], kView, sizeof kView);
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
    std::memcpy(&ctx->transform.projection.m[0][0], projection, sizeof projection);
    // Target 2 differs from the shadow target 15, so finding it selected after Render shows that
    // it was restored. The earlier target is kept for the end of the test.
    const int32_t before = CRenderTarget::Select(2);
    // Depth mode, material word and culling are all set to values other than those expected during
    // the draw (3, 0 and 0), so a match proves that they were changed. The blend mode is expected
    // to stay at 4.
    vqd::gs_set_blend_mode(4);
    vqd::gs_set_depth_mode(0);
    ctx->draw_params[2] = 7;
    vqd::gs_context_set_culling(2);

    shadows.Fit();
    ASSERT_EQ(shadows.m_active, 1);
    // Drops the packets recorded during setup and fitting, so the clear counted below can only
    // come from Render.
    recording.clear();
    shadows.Render();

    EXPECT_EQ(caster.target, 15);
    EXPECT_EQ(0, std::memcmp(caster.view, shadows.m_lightView, sizeof caster.view));
    EXPECT_EQ(0, std::memcmp(caster.projection, shadows.m_lightProjection, sizeof caster.projection));
    EXPECT_EQ(caster.depthMode, 3u);
    EXPECT_EQ(caster.blend, 4u) << "the blend mode is left alone";
    EXPECT_EQ(caster.materialWord, 0u);
    EXPECT_EQ(caster.cull, 0u);
    EXPECT_EQ(caster.shaders, 31u | 37u << 16);
    // One clear of the colour to all ones, before the caster's draw.
    int32_t clears = 0;
    for (const vqd::cpacket* p : recording.packets()) {
        if (vqd::gs_packet_kind_of(p) != vqd::kPacketClear) continue;
        const auto* clear = reinterpret_cast<const vqd::cpacket_cmd_clear*>(p);
        EXPECT_EQ(clear->flags, 1u);
        EXPECT_EQ(clear->colour, 0xFFFFFFFFu);
        ++clears;
    }
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(CRenderTarget::GetCurrent(), 2);
    EXPECT_EQ(0, std::memcmp(&ctx->transform.view.m[0][0], kView, sizeof kView));
    EXPECT_EQ(0, std::memcmp(&ctx->transform.projection.m[0][0], projection, sizeof projection));
    CRenderTarget::Select(before);
    shadows.Remove(&caster);
    // The shadow map is a global and would otherwise remain for the tests that follow.
    CShadowMap::Destroy();
}

// Three nodes in a chain (each moved along one axis from its parent) and two meshes: one bound to the
// last node, one skinned over the first two.
struct ShadowChainModel {
    vqd::cgs_model model{};
    vqd::cgs_model_node nodes[3]{};
    vqd::cgs_model_mesh meshes[2]{};
    // The first byte is the length of the list and the next two are the node indices, which is why
    // bone_remap_count is 3 for two bones.
    uint8_t remap[3] = {2, 0, 1};  // list (0, 1)

    // The model points into this object's own arrays, so a copy would still refer to the
    // original's nodes and meshes. Use it in place and keep it alive while the model is in use.
    ShadowChainModel() {
        model.nodes = nodes;
        model.node_count = 3;
        model.meshes = meshes;
        model.mesh_count = 2;
        model.bone_remap = remap;
        model.bone_remap_count = 3;
        model.bone_remap_width = 1;
        const float moves[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
        for (int32_t i = 0; i < 3; ++i) {
            nodes[i].index = uint16_t(i);
            for (int32_t k = 0; k < 3; ++k) nodes[i].vectors[0][k] = moves[i][k];
            nodes[i].vectors[1][3] = 1.0f;  // no turn
        }
        // This mesh has no remap list, so it is drawn rigidly with node 2's matrix. Topology 5 is
        // a strip and the other mesh's 4 is a list, which is how last_strip tells which one came
        // last.
        meshes[0].node = 2;
        meshes[0].topology = 5;
        meshes[0].index_count = 30;
        meshes[0].vertex_count = 20;
        meshes[1].index = 1;
        meshes[1].bone_remap = remap;
        meshes[1].topology = 4;
        meshes[1].index_count = 12;
        meshes[1].vertex_count = 8;
    }
};

TEST(Shooting2ShadowModel, NodesAreWalkedUnderTheBaseMatrixOnAPushThatIsPoppedAgain) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::recording_context recording;
    ShadowChainModel m;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    // Depth and top matrix are both saved: an unbalanced push would change the depth, and writing
    // to the caller's entry instead of a pushed one would change the top.
    const uint32_t depth = stack->depth;
    float top[16];
    std::memcpy(top, stack->top, sizeof top);
    vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    r = {};
    // A quarter turn about y (x to -z) and a move to (10, 0, 0).
    const float base[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    DrawModelShadow(&m.model, base);
    EXPECT_EQ(r.draws, 2u);
    // The nodes are posed once and both meshes share the result.
    EXPECT_EQ(r.node_matrix_calcs, 1u);
    // Node 2 sits at the base's (10, 0, 0) moved 1 along x, 2 along y and 3 along z, all turned.
    EXPECT_EQ(r.world_sets, 1u);
    // The chain adds up to (1, 2, 3) at node 2. The turn sends x to -z and z to +x, giving (3, 2,
    // -1), and the base's 10 along x makes it (13, 2, -1).
    const float node2[3] = {10.0f + 3.0f, 2.0f, -1.0f};
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(r.last_world[12 + k], node2[k], 1e-5f) << k;
    EXPECT_NEAR(r.last_world[2], -1.0f, 1e-6f);  // the turn is kept
    EXPECT_EQ(r.palette_uploads, 1u);
    ASSERT_EQ(r.last_palette_count, 2u);
    EXPECT_EQ(r.last_palette_nodes[0], 0);
    EXPECT_EQ(r.last_palette_nodes[1], 1);
    // The skinned mesh reads nodes 0 and 1 from the transposed palette.
    const vqd::gs_matrix44* palette = vqd::gs_node_scratch();
    ASSERT_NE(palette, nullptr);
    const float want[2][3] = {{10, 0, -1}, {10, 2, -1}};
    // The palette is transposed, so the translation sits in the fourth element of each row, at 4k
    // + 3. Node 0 is moved by (1, 0, 0), which the turn makes (0, 0, -1); node 1 adds 2 along y.
    for (int32_t n = 0; n < 2; ++n)
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(palette[n][4 * k + 3], want[n][k], 1e-5f) << n << " " << k;
    EXPECT_EQ(r.last_strip, 0);  // the skinned mesh's list came last
    // The stack is as the caller left it.
    EXPECT_EQ(stack->depth, depth);
    EXPECT_EQ(0, std::memcmp(stack->top, top, sizeof top));
    // The record belongs to the thread and outlives the test, so it is cleared again for the next
    // user.
    r = {};
}

}  // namespace

namespace {

// The gun as the stage hands it over: a stage mesh whose model is the node chain. Drawing its parts directly
// (no nodes posed) is counted, so a caster that bypasses the model shows.
class ChainGun final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0x11; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0x11; }
    // Drawing parts this way would skip the node matrices, so the test expects this count to stay
    // at zero.
    void DrawPartItems(uint32_t) override { ++directDraws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = 0.0f, half[i] = 1.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    // The interface asks for a mutable model from a const method, hence the cast; the model itself
    // is owned by this object.
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&chain.model); }

    ShadowChainModel chain;
    int32_t directDraws = 0;
};

TEST(Shooting2PlayerShadow, TheGunCastsThroughItsModelWithItsNodesPosedUnderTheScaledFrame) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::recording_context recording;
    ChainGun gun;
    MGShooting2Player player;
    // The player is given the address of a local, so the gun is declared first and is destroyed
    // after the player.
    player.m_model = &gun;
    player.m_frame[3][0] = 10.0f;
    vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    r = {};
    player.m_shadow.Draw();
    EXPECT_EQ(gun.directDraws, 0);
    EXPECT_EQ(r.node_matrix_calcs, 1u);
    EXPECT_EQ(r.draws, 2u);
    // Node 2 at the gun's (10, 0, 0) moved (1, 2, 3) along the frame's axes scaled to a fifth.
    const float node2[3] = {10.0f + 0.2f, 0.4f, 0.6f};
    // The scale applies to the steps along the axes and not to the gun's position: x is 10 + 1 / 5
    // = 10.2, where scaling the position too would give 2.2.
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(r.last_world[12 + k], node2[k], 1e-5f) << k;
    r = {};
}

}  // namespace

/*
 * Draws a mesh by walking its parts and drawing those whose material attributes match a bit mask.
 * The draw functions run their passes inside WithWorld, which pushes the matrix, runs the passes
 * and pops it again. Lit and glow draws go over the parts once per group, because blend,
 * colour-write and shadow state must be set before the parts that use it. The two position tests
 * draw nothing and share one view-depth calculation.
 */
#include "src/minigame/18BattingCenter/batting_mesh_draw.h"

#include <cstring>

#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/scene/culling.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace batting_mesh_draw {

// Compared with radius x projection scale / depth. With radius 0.04 and scale 1, a ball at depth
// 10 gives 0.004 and passes, while at depth 11 it gives about 0.0036 and is dropped.
constexpr float kMinCasterScreenSize = 0.0037f;

struct Group {
    uint32_t bits;
    int32_t blend;
    int32_t colorWrite;
};

// One shared bit is enough: 0x2200 matches a part that has just 0x200.
bool HasParts(IStagePartMesh* mesh, uint32_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & bits) != 0) return true;
    return false;
}

// The material goes in before the part's items are drawn. A part with bits from two groups is
// drawn once for each group.
void DrawParts(IStagePartMesh* mesh, uint32_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p) {
        if (bits != 0 && (mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        mesh->ApplyPartMaterial(p);
        mesh->DrawPartItems(p);
    }
}

// Runs `draw` with `world` on top of the thread's matrix stack and set as the draw's world matrix.
template <typename Draw>
void WithWorld(const float world[16], Draw draw) {
    // If the push fails the draw is skipped whole, so the pop below always has a push to match.
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    stack->load(world);
    float top[4][4];
    std::memcpy(top, stack->top, sizeof top);
    StagePartsSetWorldMatrix(top);
    draw();
    stack->pop();
}

// The view z of a world point (the camera looks along -z, so a point in front has a negative z).
float ViewZ(const vqd::render_context& c, const float p[3]) {
    // Row vector times the third column of the view matrix, plus its translation.
    const auto& v = c.transform.view.m;
    return p[0] * v[0][2] + p[1] * v[1][2] + p[2] * v[2][2] + v[3][2];
}

}  // namespace batting_mesh_draw
}  // namespace

void BattingDrawMeshParts(IStagePartMesh* mesh, const float world[16], uint32_t bits) {
    if (mesh == nullptr) return;
    batting_mesh_draw::WithWorld(world, [&] { batting_mesh_draw::DrawParts(mesh, bits); });
}

void BattingBindStageLights(const float position[4]) {
    // The fourth component is forced to 1, whatever the caller passed.
    const float at[4] = {position[0], position[1], position[2], 1.0f};
    uint16_t ids[2] = {};
    const int32_t count = StagePartsFindNearestLights(at, ids);
    StagePartsBindLights(at, ids, count);
}

void BattingDrawLitMesh(IStagePartMesh* mesh, const float world[16], const float position[4], bool receiveShadow) {
    using namespace batting_mesh_draw;
    if (mesh == nullptr) return;
    BattingBindStageLights(position);
    WithWorld(world, [&] {
        StagePartsSetBlendMode(0);
        StagePartsSetColorWriteMode(0);
        // Without shadow values to switch, both opaque kinds can go in a single pass.
        if (!receiveShadow) {
            DrawParts(mesh, kStageAttrOpaque);
            return;
        }
        StagePartsSetShadowValues(0, 0);
        DrawParts(mesh, 0x01);
        StagePartsSetShadowValues(1, 0);
        DrawParts(mesh, 0x10);
    });
}

void BattingDrawGlowMesh(IStagePartMesh* mesh, const float world[16]) {
    using namespace batting_mesh_draw;
    if (mesh == nullptr) return;
    // Table order is drawing order.
    static constexpr Group kGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}, {0x8800, 1, 2}};
    WithWorld(world, [&] {
        for (const Group& g : kGroups) {
            if (!HasParts(mesh, g.bits)) continue;
            StagePartsSetBlendMode(g.blend);
            StagePartsSetColorWriteMode(g.colorWrite);
            DrawParts(mesh, g.bits);
        }
    });
}

bool BattingInFrontOfCamera(const float position[3]) {
    const vqd::render_context* c = vqd::gs_current_render_context();
    return c == nullptr || batting_mesh_draw::ViewZ(*c, position) < 0.0f;
}

bool BattingBallCastsShadow(const float position[3], float radius) {
    using namespace batting_mesh_draw;
    // Balls fallen out of the cage cast nothing.
    if (position[1] <= -1.0f) return false;
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return true;
    // Negated so that depth grows away from the camera.
    const float depth = -ViewZ(*c, position);
    const float scale = c->transform.projection.m[1][1];
    // A ball at or behind the eye has no size on the screen.
    if (!(depth > 0.0f) || radius * scale / depth < kMinCasterScreenSize) return false;
    const float centre[4] = {position[0], position[1], position[2], 1.0f};
    const auto* view = c->transform.view.m;
    // Without a culling volume this test is skipped and occlusion alone decides.
    if (g_pCullingFOV != nullptr && g_pCullingFOV->IsSphereVisible(nullptr, centre, radius, view) == 0) return false;
    return OcclusionTestWorldSphere(centre, radius, view) != 0;
}

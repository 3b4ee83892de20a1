// Drawing the second gallery's soft cubes: back faces culled, depth tested and written, the environment
// cube map and the cell pattern as textures, the focused core's centre and colour and the camera's frame
// as pass constants, then one skinned piece-mesh draw per cube.
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_cube_draw.h"
#include "src/minigame/31Shooting2/shooting2_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/shader_set/shader_set.h"

namespace MGShooting {

namespace {
constexpr uint32_t kCube2ShaderEntry = 91;
}  // namespace

void MGShooting2CubeWorld::Draw() {
    if (m_liveCubes.nextOwner == nullptr) return;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    // Cubes alive without a piece mesh have nothing to be drawn with.
    if (ctx == nullptr || m_pieceMesh == nullptr || m_pieceMesh->buffer == nullptr) return;

    effect_draw::SetCullMode(0);
    effect_draw::SetDepthMode(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->m_cubeTexture : -1);
    effect_draw::SetTexture(1, res != nullptr ? res->m_patternTexture : -1);

    const auto& V = ctx->transform.view.m;
    float pass[5][4] = {};
    const MGShooting2EnemyCubeCore* core = MGShooting2EnemyCube::FirstCore();
    if (const MGShooting2Cube* focus = core != nullptr ? core->Cube() : nullptr) {
        float p[3] = {};
        for (const MGShooting2CubeVertex* v : focus->corners) {
            if (v == nullptr) continue;
            for (int32_t c = 0; c < 3; ++c)
                p[c] +=
                    (v->position.x * V[0][c] + v->position.y * V[1][c] + v->position.z * V[2][c] + V[3][c]) * 0.125f;
        }
        pass[0][0] = p[0], pass[0][1] = p[1], pass[0][2] = p[2], pass[0][3] = 1.0f;
        for (int32_t i = 0; i < 4; ++i) pass[1][i] = core->m_currentColour[i];
    }
    // Camera to world: the transposed rotation of the view, the camera position as the last column.
    for (int32_t r = 0; r < 3; ++r) {
        pass[2 + r][0] = V[r][0], pass[2 + r][1] = V[r][1], pass[2 + r][2] = V[r][2];
        pass[2 + r][3] = -(V[r][0] * V[3][0] + V[r][1] * V[3][1] + V[r][2] * V[3][2]);
    }
    vqd::gs_write_vs_registers(ctx, kShooting2CubePassRegister, &pass[0][0], 5);
    if (g_pShaderSet != nullptr) vqd::gs_context_set_shader_pair(uint32_t(g_pShaderSet->Effect(kCube2ShaderEntry)));

    for (const MGShooting2Cube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        ShootingDrawCubePiece(ctx, *c, *m_pieceMesh, kShooting2CubeShadeRegister);
}

}  // namespace MGShooting

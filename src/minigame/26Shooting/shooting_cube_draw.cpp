// Drawing the soft cubes: every live cube is one draw of the piece mesh, skinned to four bones built from
// the cube's vertical edges so the piece bends with the body, its eight corner shades sent along.
#include "src/minigame/26Shooting/shooting_cube_draw.h"

#include <cmath>

#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_enemy.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"

namespace MGShooting {

namespace {

constexpr int32_t kCubeSceneCopyTarget = 11;
constexpr uint32_t kCubeShaderEntry = 66;
constexpr float kCubePi = 3.1415927f;

ShootingVec4 DrawCornerMeanView(const MGShootingCube& cube, const float (*view)[4]) {
    float s[3] = {};
    for (const MGShootingCubeVertex* v : cube.corners) {
        if (v == nullptr) continue;
        for (int32_t i = 0; i < 3; ++i)
            s[i] += (v->position.x * view[0][i] + v->position.y * view[1][i] + v->position.z * view[2][i] +
                     view[3][i]) * 0.125f;
    }
    return {s[0], s[1], s[2], 1.0f};
}

}  // namespace

void MGShootingCubeWorld::Draw() {
    if (m_liveCubes.nextOwner == nullptr) return;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    // Cubes alive without a piece mesh have nothing to be drawn with.
    if (ctx == nullptr || m_pieceMesh == nullptr || m_pieceMesh->buffer == nullptr) return;

    CRenderTarget::Copy(CRenderTarget::GetCurrent(), kCubeSceneCopyTarget, 0, 0);
    effect_draw::SetCullMode(2);
    const int32_t scene = CRenderTarget::GetTextureId(kCubeSceneCopyTarget);
    // The slot takes the texture's sampler word when it is bound: filter and clamp first.
    vqd::gs_set_texture_filter(scene, 1);
    vqd::gs_set_texture_address(scene, 0, -1, -1);
    effect_draw::SetTexture(0, scene);
    const MGShootingResource* res = MGShootingResource::Instance();
    effect_draw::SetTexture(1, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetShadingType(0);

    float view[4][4];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) view[r][c] = ctx->transform.view.m[r][c];
    const MGShootingEnemyCore* enemy = MGShootingEnemyCore::First();
    const MGShootingCube* focus = enemy != nullptr ? enemy->GetCube() : nullptr;
    if (focus == nullptr) focus = m_liveCubes.nextOwner;
    float pass[3][4] = {};
    const ShootingVec4 f = DrawCornerMeanView(*focus, view);
    pass[0][0] = f.x, pass[0][1] = f.y, pass[0][2] = f.z, pass[0][3] = f.w;
    if (enemy != nullptr) {
        const float t = enemy->m_pulsePhase;
        const float a = std::cos(t + kCubePi) + 3.0f;
        const float b = (std::cos(t) + 1.0f) * 0.5f;
        const float* c = &enemy->m_colour.x;
        for (int32_t i = 0; i < 4; ++i) pass[1][i] = c[i] * a, pass[2][i] = c[i] * b;
    }
    vqd::gs_write_vs_registers(ctx, kShootingCubePassRegister, &pass[0][0], 3);
    if (g_pShaderSet != nullptr) vqd::gs_context_set_shader_pair(uint32_t(g_pShaderSet->Effect(kCubeShaderEntry)));

    for (MGShootingCube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        ShootingDrawCubePiece(ctx, *c, *m_pieceMesh, kShootingCubeShadeRegister);
}

}  // namespace MGShooting

/*
 * Casts the soft cubes' shadow by drawing each live cube with the piece mesh, posed by four bones.
 * The world owns the caster and registers it with the shadow manager, and the caster calls back
 * into the world for its bounds and its drawing.
 */
#include "src/minigame/31Shooting2/shooting2_cube_shadow.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_cube_draw.h"
#include "src/shader_set/shader_set.h"

namespace MGShooting {

namespace {
constexpr uint32_t kCubeShadowShaderEntry = 92;
}  // namespace

int32_t MGShooting2CubeShadow::IsActive() {
    return m_world != nullptr && m_world->m_liveCubes.nextOwner != nullptr ? 1 : 0;
}

// Without a world, min and max keep what the caller put in them.
void MGShooting2CubeShadow::GetBounds(float* min, float* max, const float* m) {
    if (m_world == nullptr) return;
    const MGShootingCubeBounds b = m_world->GetBoundsTransformed(m);
    min[0] = b.min.x, min[1] = b.min.y, min[2] = b.min.z;
    max[0] = b.max.x, max[1] = b.max.y, max[2] = b.max.z;
}

void MGShooting2CubeShadow::Draw() {
    if (m_world != nullptr) m_world->DrawShadow();
}

int32_t MGShooting2CubeWorld::CreateCubeShadow() {
    // A second call keeps the caster already made, so it is registered once.
    if (m_shadow != nullptr) return 1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0);
    m_shadow = new (std::nothrow) MGShooting2CubeShadow(this);
    vqd::heap_pop_category();
    if (m_shadow == nullptr) return 0;
    // With no manager the caster is still made and the call still succeeds.
    if (MGShooting2ShadowMngr* shadows = MGShooting2ShadowMngr::Instance()) shadows->Add(m_shadow);
    return 1;
}

void MGShooting2CubeWorld::DestroyCubeShadow() {
    delete m_shadow;
    m_shadow = nullptr;
}

void MGShooting2CubeWorld::DrawShadow() {
    if (m_liveCubes.nextOwner == nullptr) return;
    if (m_pieceMesh == nullptr || m_pieceMesh->buffer == nullptr) return;
    effect_draw::SetCullMode(0);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    if (g_pShaderSet != nullptr)
        vqd::gs_context_set_shader_pair(uint32_t(g_pShaderSet->Effect(kCubeShadowShaderEntry)));
    static constexpr uint8_t kBones[4] = {0, 1, 2, 3};
    // Twelve floats a bone, three rows of four, for four bones: 48 in all, refilled for every
    // cube.
    float rows[4 * 12];
    for (const MGShooting2Cube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner) {
        MGShootingCubeBoneRows(*c, rows);
        vqd::gs_upload_matrix_palette34_bytes(rows, kBones, 4);
        vqd::gs_draw_vb_triangles(m_pieceMesh->buffer, 0, 0);
    }
}

}  // namespace MGShooting

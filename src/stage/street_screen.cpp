/*
 * Draws one fixed textured quad that samples a shared render target. Each draw that is not hidden
 * first stores the player's distance from the origin, even when no vertex memory is then
 * available.
 */
#include "src/stage/street_screen.h"

#include <cmath>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "src/app/app_display.h"
#include "src/fighter/fighter.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"

// The distance is measured from the world origin, not from the screen: a player at (3, 0, 4) gives
// 5.
float BigScreenConstant() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return 0.0f;
    EntityVec4 p{};
    player->GetPosition(&p);
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

CActionBigScreen::~CActionBigScreen() = default;

void CActionBigScreen::CreateDrawNode() { new CDrawBase(this, nullptr, kBigScreenPassMask, 1); }

void CActionBigScreen::Draw() {
    if ((AppGlobalOptionFlags & kBigScreenHiddenOption) != 0) return;
    m_screenConstant = BigScreenConstant();
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The corners are used as world coordinates, so the identity replaces whatever transform an
    // earlier draw left behind.
    vqd::gs_set_world_matrix(kIdentity);
    if (vqd::render_context* c = vqd::gs_current_render_context()) vqd::gs_reload_cull_mode(c);
    vqd::gs_set_blend_mode(0);
    vqd::gs_set_depth_mode(1);
    CRenderTarget::SetTexture(kRenderTargetOtherMain, 0);
    auto* v = static_cast<BigScreenVertex*>(vqd::gs_begin_quads(4, sizeof(BigScreenVertex)));
    if (v == nullptr) return;
    std::memcpy(v, kBigScreenQuad, sizeof kBigScreenQuad);
    vqd::gs_end_quads();
    ++m_quadsDrawn;
}

// The aids the play HUD puts in the world: the aim marker at the landing point and the wind arrow, a stage
// mesh rendered into the round's own texture and shown beside the wind panel.
#include <cmath>

#include "engine/base/angle.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "src/cloth_obj.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/render_target/render_target.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_golf {
namespace {

constexpr int32_t kAidsWindTarget = 37;

void AidsDrawMesh(IStagePartMesh* mesh) {
    for (uint32_t part = 0; part < mesh->PartCount(); ++part) {
        mesh->ApplyPartMaterial(part);
        mesh->DrawPartItems(part);
    }
}

// a x b in the row-vector convention (p x a x b).
void AidsMultiply(const float (&a)[4][4], const float (&b)[4][4], float (&out)[4][4]) {
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
}

}  // namespace

void CGolfPlay::DrawAimIndicator(GolfVec p, float distance) {
    if (m_aimMeshes[0] == nullptr || m_aimMeshes[1] == nullptr) return;
    IStagePartMesh* mesh = m_aimMeshes[m_powerMode > 0.8f ? 0 : 1];
    const vqd::render_context* rc = vqd::gs_current_render_context();
    float inverse[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (rc != nullptr) InvertMatrix44(inverse, rc->transform.view.m);
    // Facing the camera at the same size on screen wherever it stands.
    const float s = distance * 0.2f;
    float m[16];
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) m[r * 4 + c] = inverse[r][c] * s;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    m[15] = 1.0f;
    vqd::gs_set_world_matrix(m);
    AidsDrawMesh(mesh);
}

void CGolfPlay::DrawOverheadMap(int32_t mode) {
    if (mode == 0) {
        m_windArrowRequested = 1;
        return;
    }
    if (m_windArrowRequested == 0 || m_aimMeshes[2] == nullptr || m_aimMeshes[3] == nullptr || m_aimMeshes[4] == nullptr)
        return;
    m_overlayTag = &CGolfPlay::OverlayMapPending;
    m_windArrowRequested = 0;
    const int32_t a = vqd::math_atan2_angle16(m_wind.x, m_wind.z);
    const float v = Length3(m_wind);
    float centre[4] = {}, half[4] = {};
    m_aimMeshes[3]->GetBoundingBox(centre, half);
    const float tw = CRenderTarget::GetWidth(kAidsWindTarget), th = CRenderTarget::GetHeight(kAidsWindTarget);
    const float outW = Brix::display_size.width > 800.0f ? Brix::display_size.width : 800.0f;
    const float outH = Brix::display_size.height > 600.0f ? Brix::display_size.height : 600.0f;
    // A screen point is four floats to the conversion (z and w pass through, unused here).
    const float screen[4] = {tw * 0.5f * outW / 1280.0f, th * 0.5f * outH / 720.0f, 0.0f, 0.0f};
    float unit[4] = {}, g[4] = {};
    vqd::gs_screen_to_unit(screen, unit);
    vqd::gs_unproject_from_screen(unit, -1.0f, g);
    // Translated to G, tipped 110 degrees about x, turned to the wind about the vertical, the mesh centred.
    const float tx = vqd::angle16_cos(0x4E38), sx = vqd::angle16_sin(0x4E38);
    const float ty = vqd::angle16_cos(a - 0x8000), sy = vqd::angle16_sin(a - 0x8000);
    const float centreOff[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-centre[0], -centre[1], -centre[2], 1}};
    const float turnY[4][4] = {{ty, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, ty, 0}, {0, 0, 0, 1}};
    const float tipX[4][4] = {{1, 0, 0, 0}, {0, tx, sx, 0}, {0, -sx, tx, 0}, {0, 0, 0, 1}};
    const float toG[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {g[0], g[1], g[2], 1}};
    float m1[4][4], m2[4][4], m3[4][4];
    AidsMultiply(centreOff, turnY, m1);
    AidsMultiply(m1, tipX, m2);
    AidsMultiply(m2, toG, m3);
    const int32_t previous = CRenderTarget::GetCurrent();
    CRenderTarget::Select(kAidsWindTarget);
    m_windArrowMesh = -1;
    // Colour, depth and stencil are all cleared: the arrow is depth-tested against nothing but itself. A
    // target table without the arrow's target would have both the clear and the arrow land on the scene.
    if (g_pRenderTarget == nullptr || CRenderTarget::IsValid(kAidsWindTarget) != 0) {
        vqd::gs_clear(7, 0);
        if (v >= 0.1f) {
            m_windArrowMesh = v < 3.5f ? 0 : v < 7.0f ? 1 : 2;
            vqd::gs_set_world_matrix(&m3[0][0]);
            AidsDrawMesh(m_aimMeshes[2 + m_windArrowMesh]);
        }
    }
    CRenderTarget::Select(previous);
    float at[2] = {0, 0};
    if (m_layout != nullptr)
        if (CSEObj* panel = m_layout->GetObj(2)) {
            panel->AttachNodePosition(11, at, 1);
            panel->Evaluate();
        }
    CSprite sprite;
    sprite.Reset();
    sprite.SetTextureHandle(CRenderTarget::GetTextureId(kAidsWindTarget));
    sprite.SetSize(th > 0.0f ? tw * 180.0f / th : 180.0f, 180.0f);
    sprite.SetPosition(at[0] + 55.0f, at[1] + 30.0f, 0xB000);
    sprite.Draw();
}

}  // namespace mng_golf

namespace mng_golf {

void CGolfPlay::DrawReplay() {
    ++m_hudDraws;
    m_course.Draw();
    if (m_layout == nullptr) return;
    HideHud();
    if (CSEObj* label = m_layout->GetObj(38)) {
        label->m_flags &= ~kCseHeld;  // its animation runs again
        label->SetHidden(0);
    }
}

}  // namespace mng_golf

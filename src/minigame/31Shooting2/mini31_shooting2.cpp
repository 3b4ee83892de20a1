/*
 * Runs the gallery core inside an action: the constructor switches render settings and sets the
 * core up, PostUpdate steps it, and Draw hands it the world and overlay passes. The destructor
 * body puts the settings back in reverse order; m_game, being a member, is destroyed after that.
 */
#include "src/minigame/31Shooting2/mini31_shooting2.h"

#include <limits>

#include "src/action/action_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"

namespace {
constexpr int32_t kShooting2WorldPass = 1;
constexpr int32_t kShooting2OverlayPass = 18;
}  // namespace

CActionMini31Shooting2::CActionMini31Shooting2(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    CRenderTarget::SetPingPong(1);
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    CShadowMap::SetMode(0);
    m_game.SetUp();
}

CActionMini31Shooting2::~CActionMini31Shooting2() {
    CShadowMap::SetMode(1);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    CRenderTarget::SetPingPong(0);
}

void CActionMini31Shooting2::PostUpdate() {
    m_game.Update();
    // m_notified is set even when there is no current mission, so the report is made at most once
    // and not retried.
    if (m_game.m_state == 0 && m_game.m_request == MGShooting::kShooting2NoRequest && m_notified == 0) {
        m_notified = 1;
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    }
}

void CActionMini31Shooting2::Draw() {
    // Drawing starts at state 3, one state before IsReady turns true.
    if (m_game.m_state < 3) return;
    const int32_t pass = SceneCameras.currentPass;
    if (pass == kShooting2WorldPass) m_game.DrawWorld();
    else if (pass == kShooting2OverlayPass) m_game.DrawOverlay();
}

void CActionMini31Shooting2::CreateDrawNode() {
    // Drawn for every camera and after everything else of its passes.
    auto* node = new CDrawBase(this, nullptr, kShooting2PassMask, 1);
    for (float& depth : node->m_cameraDepth) depth = -std::numeric_limits<float>::max();
}

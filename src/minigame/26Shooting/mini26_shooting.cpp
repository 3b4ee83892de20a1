/*
 * Hosts the gallery's game core as an action. The constructor switches global rendering and action
 * settings before setting the core up, PostUpdate advances it and reports its end to the mission,
 * and Draw picks the core's world or overlay drawing by scene pass.
 */
#include "src/minigame/26Shooting/mini26_shooting.h"

#include <limits>

#include "src/action/action_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"

namespace {
constexpr int32_t kShootingEnterFlag = 585;
// These two numbers must match the bits of kShootingPassMask, 1 << 12 and 1 << 18, or the node and
// Draw would disagree.
constexpr int32_t kShootingWorldPass = 12;
constexpr int32_t kShootingOverlayPass = 18;
}  // namespace

CActionMini26Shooting::CActionMini26Shooting(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    CScenarioState::SetNamedFlag(kShootingEnterFlag, 1);
    CRenderTarget::SetPingPong(1);
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    CShadowMap::SetMode(0);
    m_game.SetUp();
}

CActionMini26Shooting::~CActionMini26Shooting() {
    // Undoes the constructor's shadow, request and ping-pong settings in reverse order.
    CShadowMap::SetMode(1);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    CRenderTarget::SetPingPong(0);
}

void CActionMini26Shooting::PostUpdate() {
    m_game.Update();
    // State 0 alone is not enough, as a queued request may still start something. The flag is set
    // before the mission lookup, so the report is tried once even when no mission exists.
    if (m_game.m_state == 0 && m_game.m_request == MGShooting::kShootingNoRequest && m_notified == 0) {
        m_notified = 1;
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    }
}

void CActionMini26Shooting::Draw() {
    const int32_t pass = SceneCameras.currentPass;
    if (pass == kShootingWorldPass) m_game.DrawWorld();
    else if (pass == kShootingOverlayPass) m_game.DrawOverlay();
}

void CActionMini26Shooting::CreateDrawNode() {
    // Drawn for every camera and after everything else of its passes.
    auto* node = new CDrawBase(this, nullptr, kShootingPassMask, 1);
    for (float& depth : node->m_cameraDepth) depth = -std::numeric_limits<float>::max();
}

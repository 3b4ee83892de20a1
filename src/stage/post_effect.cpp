/*
 * Runs the post pass of a frame in a fixed order: the requested capture, the screen effects, then
 * the particles. Game speed and mode decide whether the last two draw, but do not hold back the
 * capture.
 */
#include "src/stage/post_effect.h"

#include "engine/gs/gs_render.h"
#include "engine/gs/state_packets.h"
#include "src/action/action_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionPostEffect::~CActionPostEffect() = default;

void CActionPostEffect::CreateDrawNode() { new CDrawBase(this, nullptr, kPostEffectPassMask, 1); }

void CActionPostEffect::Draw() {
    // Copying first keeps this pass's effects out of the captured image. Clearing the flag makes
    // several requests before one draw a single copy.
    if (m_captureRequested != 0) {
        CRenderTarget::Copy(kRenderTargetMain, kRenderTargetOtherMain, 1, 0);
        m_captureRequested = 0;
    }
    const CActionManager* manager = g_pActionManager;
    // While the frame advances no ticks, or in the quiet modes, the particles' post list is only emptied.
    const int32_t draw =
        manager != nullptr && manager->m_gameSpeed != 0 && (manager->m_modeMask & kPostEffectQuietModes) == 0 ? 1 : 0;
    if (draw != 0) {
        if (CScreenEffectManager* effects = GetScreenEffectManager()) {
            vqd::gs_set_depth_mode(1);
            SceneSetCullIndex(1);  // the cull table's second column
            vqd::gs_set_blend_mode(3);
            effects->DrawPostEffects();
        }
    }
    // Called with 0 as well, since the list has to be emptied even when nothing is drawn.
    if (auto* particles = dynamic_cast<CActionPtcMan*>(GetActionById(kActionIdPtcMan))) particles->RunPostPass(draw);
}

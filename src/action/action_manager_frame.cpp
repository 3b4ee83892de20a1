// One frame of the game world: time, queued destroys, speed and mode changes, the update passes
// over all actions in priority order with the engine steps between them, the scene passes (twice
// during a camera cross-fade, skipped every other frame at half rate), the final image and present.
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "src/vosk_physics/physics_world.h"
#include "engine/system/job.h"
#include "engine/gs/display_manager.h"
#include "port/graphics_settings.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/async_mesh_loader.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_action.h"
#include "src/cse/cse_resident.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/effect/effect_file_manager.h"
#include "src/file/file_manager.h"
#include "src/main/boot_logo.h"
#include "src/main/system_state.h"
#include "src/action/action_common_popup.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/pickup_batch.h"
#include "src/scene/scene_pass.h"
#include "src/scene/segment_casts.h"
#include "src/scene/water.h"
#include "src/sound/sound_system.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_action.h"

namespace {

constexpr int32_t kCameraManagerId = 116;
constexpr int32_t kStageDrawId = 8;
constexpr int32_t kLightManagerId = 125;
constexpr int32_t kFighterTrainingId = 292;
constexpr int32_t kClothId = 5;
constexpr uint32_t kWorldModes = 0x10C003;         // modes 0, 1, 14, 15, 20
constexpr uint32_t kUncountedModes = 0x81818;      // 3, 4, 11, 12, 19
constexpr uint32_t kUnpausedUncounted = 0x80800;   // 11, 19
// Running is the request, set by StartCameraCrossFade and cleared there or in UpdateCrossFade.
// Drawing follows it only at the head of RunFrame, so a fade that ends in the middle of a frame
// still gets both of its sweeps.
constexpr uint32_t kCrossFadeRunning = 0x2;
constexpr uint32_t kCrossFadeDrawing = 0x1;
constexpr uint32_t kPausedJitterColour = 0x20FFFFFF;  // white at an eighth of full cover

bool SystemPaused() { return TestSystemStateFlags(kSystemPauseStateMask) != 0; }

// Calls one of an action's steps under its heap category.
template <class Fn>
void UnderCategory(CActionBase* action, Fn fn) {
    vqd::heap_push_category(action->GetHeapCategory(), 0);
    fn();
    vqd::heap_pop_category();
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

bool CActionManager::IsFrameRateHalved() const {
    return Brix::graphics_settings::instance().get_fps_mode(false) == 0 || get_display_info().is_slow_frame();
}

bool CActionManager::IsDrawSkipped() const {
    return IsFrameRateHalved() && get_display_info().is_skip_frame() && g_ScreenSizes.forceRedraw == 0;
}

// ---- the update passes

// An action that waits in the destroy queue, is suspended or unseen takes no per-frame step. The new flag
// holds back only the first-frame step: an action created during a step and reached later in the same walk
// takes that step (and the later ones) this frame, before its set-up in the next one.
static bool TakesSteps(const CActionBase* action, uint32_t modeMask) {
    if (action->GetFlags() & (kActionFlagKilled | kActionFlagUnseen | kActionFlagSuspended)) return false;
    return (action->GetModeMask() & modeMask) != 0;
}

// The walk record lives on the stack and is linked into m_walks while it runs, which puts its next
// pointer within reach of code called from fn. Nested walks chain through outer, and the innermost
// is unlinked first.
template <class Fn>
void CActionManager::WalkUpdateList(Fn fn) {
    UpdateWalk walk{m_updateList.next_owner(), m_walks};
    m_walks = &walk;
    while (CActionBase* a = walk.next) {
        // The successor is read before fn runs, so the walk can go on even if the action leaves
        // the list during its own step.
        walk.next = a->m_updateLink.next_owner();
        fn(a);
    }
    m_walks = walk.outer;
}

void CActionManager::RunFirstFrameStep() {
    WalkUpdateList([](CActionBase* a) {
        // The mode mask is not asked here, unlike in TakesSteps, so a new action is set up in
        // whatever mode the game is in. One that is unseen or suspended keeps its new flag and
        // gets the set-up in a later frame.
        if ((a->m_flags & kActionFlagNew) &&
            !(a->m_flags & (kActionFlagUnseen | kActionFlagSuspended | kActionFlagKilled))) {
            // Cleared before the calls, so a nested walk started from OnFirstFrame cannot set the
            // same action up twice.
            a->m_flags &= ~kActionFlagNew;
            UnderCategory(a, [a] {
                a->OnFirstFrame();
                a->CreateDrawNode();
            });
        }
    });
}

void CActionManager::RunUpdateStep() {
    WalkUpdateList([this](CActionBase* a) {
        if (!TakesSteps(a, m_modeMask)) return;
        UnderCategory(a, [this, a] {
            // A time group outside the table falls back to group 0, which keeps the array reads
            // below in range.
            const int32_t g = a->m_timeGroup >= 0 && a->m_timeGroup < kTimeGroupCount ? a->m_timeGroup : 0;
            a->m_timeFactor = m_groupScale[g] * m_globalTimeScale;
            a->m_timeFactorSquared = m_groupScaleSquared[g] * m_globalTimeScale2;
            // The top popup and the stage drawing go on updating while a popup is open. The others
            // still had their time factors refreshed above, and only their Update is held back.
            const bool heldByPopup = IsPopupOpen() && a != GetTopPopup() && a->m_id != kStageDrawId;
            if (!heldByPopup) a->Update();
        });
    });
    const bool paused = m_pauseLike != 0 || m_gameSpeed == 0 || SystemPaused();
    if (paused && g_ScreenSizes.forceRedraw != 0) {
        WalkUpdateList([](CActionBase* a) {
            if (a->m_id == kCameraManagerId && !(a->m_flags & kActionFlagKilled)) a->OnPauseUpdate(1);
        });
    }
}

void CActionManager::RunPostUpdateStep() {
    WalkUpdateList([this](CActionBase* a) {
        if (TakesSteps(a, m_modeMask)) UnderCategory(a, [a] { a->PostUpdate(); });
    });
    // Marking comes after the PostUpdate walk because TakesSteps turns unseen actions away. An
    // action with entries in m_visibleList starts out unseen here, ahead of the CullDrawNodes call
    // in RunFrame, and RunLateUpdateStep reads the flag last. A plain loop will do, since no
    // action code runs in it.
    for (CActionBase* a = m_updateList.next_owner(); a != nullptr; a = a->m_updateLink.next_owner()) {
        if (!a->m_visibleList.empty())
            a->m_flags |= kActionFlagUnseen;
        else
            a->m_flags &= ~kActionFlagUnseen;
    }
}

void CActionManager::RunLateUpdateStep() {
    WalkUpdateList([this](CActionBase* a) {
        if (a->m_flags & (kActionFlagUnseen | kActionFlagSuspended)) {
            // An action still unseen by now misses this one step and loses the flag, so that the
            // next frame's first steps are not withheld from it. The suspended flag stays.
            a->m_flags &= ~kActionFlagUnseen;
        } else if (TakesSteps(a, m_modeMask)) {
            UnderCategory(a, [a] { a->LateUpdate(); });
        }
    });
}

// ---- drawing

void CActionManager::DrawPausedBackground() {
    uint32_t colour = 0;
    if (m_gameMode == 3 && IsMissionFlagBit27() == 0) colour = GetUiColor(23 + GetCurrentProtagonist());
    const float w = CRenderTarget::GetWidth(2);
    const float h = CRenderTarget::GetHeight(2);
    // The frozen image itself is laid down pixel for pixel (point sampling).
    CRenderTarget::SetTextureFilter(41, 0);
    CRenderTarget::SetTexture(41, 0);
    CRenderTarget::DrawQuad(0.0f, 0.0f, w, h, 41);
    // A slight jitter of four faint copies over it keeps the frozen image from looking like a still. They
    // sample it filtered (the target's usual state, which it keeps afterwards), so the two-pixel shifts blur
    // softly; texture and blend are otherwise those of the opaque draw, and only the offset (x, y) differs.
    CRenderTarget::SetTextureFilter(41, 1);
    CRenderTarget::BindPixelTexture(41, 0);
    // The sign flips with the frame counter, but the four corners stay the same and only their
    // drawing order changes: d = 2 starts at (-2, -2), d = -2 starts at (2, 2).
    const float d = (m_totalFrameCounter & 1) ? 2.0f : -2.0f;
    const float offsets[4][2] = {{-d, -d}, {-d, d}, {d, d}, {d, -d}};
    for (const auto& o : offsets)
        CRenderTarget::DrawQuadEx(o[1], o[0], w, h, kPausedJitterColour, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    CSprite sprite;
    sprite.SetScreenAdjust(1, 0);
    sprite.SetUvMode(0);
    sprite.SetPosition(0.0f, 0.0f, 0xFFFF);
    sprite.SetSize(w, h);
    sprite.SetColor(colour);
    sprite.Draw();
}

void CActionManager::PrepareTargets(bool rebuilt, bool halfSkip) {
    const bool systemPause = SystemPaused();
    // This differs from drawWorld in RunFrame: speed 0 still counts as world here and is sorted
    // out by the next test, while a live action 292 counts as paused unless a redraw is forced.
    const bool world = (IsPauseMode(0) == 0 && !systemPause && GetById(kFighterTrainingId) == nullptr) || rebuilt;
    if (world && m_gameSpeed == 0) {
        CRenderTarget::SelectMain();
    } else if (world) {
        if (halfSkip) return;
        CRenderTarget::BeginFrame(m_sweepIndex == 0, m_sweepIndex == 0);
    } else {
        if (!systemPause) {
            // The scene passes draw into target 40. Its image goes into 41 before main is
            // selected, because DrawPausedBackground then reads 41 as its texture; the other way
            // round it would show whatever 41 held before.
            CRenderTarget::Select(41);
            CRenderTarget::DrawQuad(0.0f, 0.0f, CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2), 40);
        }
        CRenderTarget::SelectMain();
        if (!systemPause) DrawPausedBackground();
    }
}

// ---- the frame

uint32_t CActionManager::RunFrame() {
    FrameDoubleStep = 0;  // set again during the frame by whoever needs a doubled step
    // 1-3: timing, matrices, time groups
    UpdateTiming();
    g_FrameRateRatioInverse = IsFrameRateHalved() ? 2.0f : 1.0f;
    vqd::gs_set_default_matrices();
    m_sweepIndex = 0;
    for (int32_t g = 0; g < kTimeGroupCount; ++g) {
        // The requested scales are taken over once here, so a change requested during the steps
        // takes effect in the next frame. A scale of 0.5 is kept squared as 0.25.
        m_groupScale[g] = m_requestedGroupScale[g];
        m_groupScaleSquared[g] = m_groupScale[g] * m_groupScale[g];
    }

    // 4-5: queued changes, file and effect-file steps
    FlushDestroyQueue();
    UpdateGameSpeed();
    UpdateGameModes();
    if (g_pFileManager != nullptr) g_pFileManager->Update();
    if (CEffectFileManager* effects = GetEffectFileManager()) effects->ReleaseLoadedArchives();

    // 6: cross-fade flags
    if ((m_crossFadeFlags & kCrossFadeRunning) && !(m_crossFadeFlags & kCrossFadeDrawing))
        m_crossFadeFlags |= kCrossFadeDrawing;
    else if ((m_crossFadeFlags & kCrossFadeDrawing) && !(m_crossFadeFlags & kCrossFadeRunning))
        m_crossFadeFlags &= ~kCrossFadeDrawing;

    // Both are read once for the whole frame, so that the sweeps and the flip agree on whether
    // this frame is a skipped one, even if the display's state changes on the way.
    const bool halfRate = IsFrameRateHalved();
    const bool skipToggle = get_display_info().is_skip_frame();

    // 7: the sweep loop
    for (;;) {
        const bool rebuilt = g_ScreenSizes.forceRedraw != 0;
        const bool systemPause = SystemPaused();
        const bool crossFade = (m_crossFadeFlags & kCrossFadeDrawing) != 0;
        const bool halfSkip = halfRate && skipToggle && !rebuilt;

        const bool drawWorld = (IsPauseMode(0) == 0 && m_gameSpeed != 0 && !systemPause) || rebuilt;
        if (!drawWorld) {
            m_currentOrder = &m_passOrders[ePassOrderPaused];
        } else if (crossFade) {
            vqd::job_wait_all();
            m_currentOrder = &m_passOrders[m_sweepIndex == 0 ? ePassOrderCrossFadeFirst : ePassOrderCrossFadeSecond];
        } else {
            m_currentOrder = &m_passOrders[ePassOrderNormal];
        }

        // Each sweep takes its copy of the pass lists here, before the steps run, so nodes added
        // to the lists later do not enter the copy until the next sweep. Only the used entries are
        // copied.
        for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
            const uint32_t count = m_passLists[pass].count;
            m_framePassLists[pass].count = count;
            std::memcpy(m_framePassLists[pass].nodes, m_passLists[pass].nodes, count * sizeof(CDrawBase*));
        }

        vqd::gs_reset_batch_counter();
        if (m_gameMode != 19) CRenderTarget::ResetFrameSelectors();

        // Only the first sweep steps the world. The second one of a cross-fade draws the same
        // moment again, so stepping there would advance the game twice in one frame.
        if (m_sweepIndex == 0) {
            RunFirstFrameStep();
            RunUpdateStep();
        }

        if (crossFade) {
            vqd::job_wait_all();
            // UpdateCrossFade must come first: it leaves the old view in m_savedView, and the
            // exchange moves that into camera 0 while keeping the live matrices aside. The second
            // sweep exchanges again, which brings the live ones back.
            if (m_sweepIndex == 0) UpdateCrossFade();
            SwapCameraMatrices();
            auto* cameras = dynamic_cast<CActionCameraManager*>(GetById(kCameraManagerId));
            if (CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr) {
                const float* view = SceneCameras.view[0];
                const float* projection = SceneCameras.projection[0];
                if (m_sweepIndex == 0)
                    camera->SetRenderCamera(view, projection, m_crossFadeFov, m_crossFadeNear, m_crossFadeFar);
                else
                    camera->SetRenderCamera(view, projection, static_cast<uint16_t>(camera->GetFovAngle16()), camera->m_near,
                                            camera->m_far);
            }
            // These two run in both sweeps, outside the update walk, after the camera matrices
            // have been exchanged. No flag or mode is asked, only that the action exists.
            for (int32_t id : {kStageDrawId, kLightManagerId}) {
                CActionBase* a = GetById(id);
                if (a != nullptr) UnderCategory(a, [a] { a->Update(); });
            }
        }

        if (CShadowMap::Exists()) CShadowMap::CollectStageCasters();

        bool physicsRan = false;
        if (m_sweepIndex == 0) {
            // The stage object jobs are started before the physics step and waited for only after
            // PostUpdate and the segment casts, so they may overlap all of that. physicsRan makes
            // sure the wait matches a start.
            if (!systemPause && IsPauseMode(1) == 0) {
                ops::StageObjectJobsStart();
                vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
                ops::PhysicsFrameStep();
                vqd::heap_pop_category();
                if (auto* motion = dynamic_cast<MotionManager*>(GetById(kMotionManagerActionId))) motion->UpdateAfterPhysicsGroup(0);
                physicsRan = true;
            }
            RunPostUpdateStep();
        }

        RunPendingSegmentCasts();
        if (physicsRan) ops::StageObjectJobsWait();

        // Visibility is decided for every world draw: the second draw of a cross-fade looks through the
        // camera's own matrices again, and the first draw's answers were made for the old view.
        if (!systemPause) CullDrawNodes();

        if (m_sweepIndex == 0) {
            RunLateUpdateStep();
            SubmitPickupBatch();
            CseUpdatePlayStates();
            SpriteColorUpdate();
            ScreenFadeUpdate();
            UpdateCommonTextures();
        }

        if (m_modeMask & kWorldModes)
            CRippleManager::Step();
        else
            CRippleManager::ClearRipples();

        if (CAsyncMeshLoader* meshLoader = AsyncMeshLoader()) meshLoader->Update();
        if (auto* cloth = dynamic_cast<CActionCloth*>(GetById(kClothId))) cloth->FinishClothFrame();
        CollectFighterPositions();

        vqd::gs_set_matrix_stack_identity();
        vqd::gs_reset_batch_list();
        vqd::gs_set_blend_mode(0);

        PrepareTargets(rebuilt, halfSkip);

        CRenderTarget::Select(40);
        if (!halfSkip) {
            for (int32_t i = 0; i < m_currentOrder->count; ++i) {
                CSceneBase* pass = m_currentOrder->passes[i];
                const bool deferred = pass->GetPass() == 10 && IsHazuroStage();
                if (deferred) vqd::gs_begin_deferred_pass();
                pass->Render();
                if (deferred) vqd::gs_end_deferred_pass();
            }
        }

        // The old view's image moves to 41, where DrawCrossFade picks it up as a texture, and the
        // loop starts over for the new view. Setting the index to 1 is what ends the loop after
        // the second sweep.
        if (crossFade && m_sweepIndex == 0) {
            CRenderTarget::Copy(40, 41, 1, 0);
            m_sweepIndex = 1;
            continue;
        }
        break;
    }

    // 8: the final image
    const bool rebuilt = g_ScreenSizes.forceRedraw != 0;
    vqd::gs_bind_render_target(0, -1);
    // The display has no record in the table: the table's current target is none from here on, so that
    // nothing drawn onto the display measures itself against the last off-screen target.
    CRenderTarget::ResetFrameSelectors();
    vqd::gs_set_viewport(nullptr);
    vqd::gs_set_screen_rect(nullptr, 7);
    CRenderTarget::DrawToDisplay(2);

    // 9-11: boot logo, sound, job batch, present
    if (IsBootLogoLive()) BootLogoRedraw();
    SoundFrameStep();
    SoundPendingStep();
    FrameJobsClose();
    // There is no flip on a skipped frame, so the image shown before stays up. The rebuilt value
    // is read afresh after the loop, so a redraw requested during the steps counts here.
    if (!(halfRate && skipToggle && !rebuilt)) vqd::gs_flip(0);

    // 12
    g_ScreenSizes.forceRedraw = 0;
    CSndStreamControl::Update();
    if (CRenderTarget::Exists()) {
        CRenderTarget::Select(2);
        const int32_t viewport[4] = {0, 0, 1280, 720};
        vqd::gs_set_viewport(viewport);
    }

    // 13: counters
    if (!(m_modeMask & kUncountedModes)) {
        // The clock moves by the game speed and the counter by one, so at speed 0 the clock stands
        // still while the counter runs on. Modes 3, 4 and 12 hold both back but still count in
        // m_unpausedFrameCounter.
        m_gameClock += m_gameSpeed;
        ++m_frameCounter;
        vqd::gs_advance_shader_time(m_globalTimeScale * m_groupScale[0] * m_frameLength);
    }
    if (!(m_modeMask & kUnpausedUncounted)) ++m_unpausedFrameCounter;
    ++m_totalFrameCounter;

    // 14: the skip toggle alternates while drawing at half rate
    const bool fullRate = Brix::graphics_settings::instance().get_fps_mode(false) != 0 && !get_display_info().is_slow_frame();
    // Full rate clears the toggle. At half rate a frame with 0 is drawn and sets 1, and the next
    // is skipped and sets 0, which gives one drawn frame in two.
    get_display_info().set_skip_frame(fullRate ? 0 : (skipToggle ? 0 : 1));

    return IsQuitReady() ? kFrameResultQuit : 0;
}

// ---- camera cross-fade

int32_t CActionManager::StartCameraCrossFade(int32_t kind, float duration, int32_t fadeIn) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetById(kCameraManagerId));
    if (CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr) {
        m_crossFadeFov = static_cast<uint16_t>(camera->GetFovAngle16());
        m_crossFadeNear = camera->m_near;
        m_crossFadeFar = camera->m_far;
    } else {
        m_crossFadeFov = 9102;
        m_crossFadeNear = 0.1f;
        m_crossFadeFar = 1000.0f;
    }
    m_crossFadeKind = kind;
    m_crossFadeElapsed = 0.0f;
    m_crossFadeDuration = duration;
    // Starting from the present blend lets a new fade take over in the middle of another: a
    // fade-out begun at 0.6 runs from 0.6 down to 0 and does not jump to 1 first.
    m_crossFadeStartBlend = Clamp01(m_crossFadeBlend);
    if (fadeIn != 0) {
        m_crossFadeFlags |= kCrossFadeRunning;
        m_crossFadeTargetBlend = 1.0f;
    } else {
        m_crossFadeTargetBlend = 0.0f;
        // A fade-out never sets the running flag; it relies on the fade-in having left it set.
        // With no duration the flag is dropped at once, otherwise UpdateCrossFade drops it when
        // the time is up.
        if (duration <= 0.0f) {
            m_crossFadeFlags &= ~kCrossFadeRunning;
            m_crossFadeAlpha = 255;
        }
    }
    return 0;
}

void CActionManager::UpdateCrossFade() {
    if (m_crossFadeKind != 2) {
        // A duration of 0 goes straight to the target and avoids the division. Otherwise the blend
        // is linear: from 0 to 1 over 30, an elapsed 15 gives 0.5. Kind 2 skips this, so its blend
        // is not driven from here.
        const float blend = m_crossFadeDuration == 0.0f
                                ? m_crossFadeTargetBlend
                                : m_crossFadeStartBlend + (m_crossFadeTargetBlend - m_crossFadeStartBlend) *
                                                              m_crossFadeElapsed / m_crossFadeDuration;
        m_crossFadeBlend = Clamp01(blend);
    }
    m_crossFadeElapsed += m_globalTimeScale * m_groupScale[0];
    const float eye[3] = {m_crossFadeEye.x, m_crossFadeEye.y, m_crossFadeEye.z};
    const float target[3] = {m_crossFadeTarget.x, m_crossFadeTarget.y, m_crossFadeTarget.z};
    const float up[3] = {m_crossFadeUp.x, m_crossFadeUp.y, m_crossFadeUp.z};
    // The old image is drawn through the view rebuilt from the saved eye, target and up, with the
    // projection the thread holds now; the exchange that follows hands both to camera 0.
    vqd::gs_set_view_look_at(eye, target, up);
    if (const vqd::render_context* rc = vqd::gs_current_render_context()) {
        std::memcpy(m_savedView, rc->transform.view.m, sizeof m_savedView);
        std::memcpy(m_savedProjection, rc->transform.projection.m, sizeof m_savedProjection);
    }
    // Only a fade towards 0 ends by itself. After a fade-in the flag stays set at blend 1, and
    // both views go on being drawn until a fade-out finishes.
    if (m_crossFadeElapsed >= m_crossFadeDuration && m_crossFadeTargetBlend == 0.0f)
        m_crossFadeFlags &= ~kCrossFadeRunning;
}

void CActionManager::SwapCameraMatrices() {
    float temp[16];
    std::memcpy(temp, SceneCameras.view[0], sizeof temp);
    std::memcpy(SceneCameras.view[0], m_savedView, sizeof temp);
    std::memcpy(m_savedView, temp, sizeof temp);
    std::memcpy(temp, SceneCameras.projection[0], sizeof temp);
    std::memcpy(SceneCameras.projection[0], m_savedProjection, sizeof temp);
    std::memcpy(m_savedProjection, temp, sizeof temp);
}

void CActionManager::DrawCrossFade() {
    if (m_crossFadeKind != 1 && m_crossFadeKind != 2) return;
    // The size is read before Select(2) changes the current target, so it is that of the target
    // the caller had selected, which is selected again at the end.
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    const float b = m_crossFadeBlend;
    const int32_t remembered = CRenderTarget::Select(2);
    CRenderTarget::SetTexture(41, 0);
    vqd::gs_set_blend_mode(3);
    if (m_crossFadeKind == 1) {
        // A slanted wipe: the old image slides off to the right along a sloped edge.
        const float l = w / 2.0f;
        // At width 1280 l is 640. Blend 0 gives g = 740, which puts the corner at y = h on x =
        // 1280, right at the edge, so nothing shows. Blend 1 gives g = 0 and an edge from x = 740
        // at y = 0 to x = 540 at y = h.
        const float g = std::sqrt(1.0f - b) * (l + 100.0f);
        if (auto* v = static_cast<float*>(vqd::gs_begin_quads(4, 5 * sizeof(float)))) {
            const float quad[4][5] = {
                {g + l + 100.0f, 0.0f, 0.0f, (l + 100.0f) / w - 0.25f, 0.0f},
                {g + l - 100.0f, h, 0.0f, (l - 100.0f) / w - 0.25f, 1.0f},
                {g + w, h, 0.0f, 0.75f, 1.0f},
                {g + w, 0.0f, 0.0f, 0.75f, 0.0f},
            };
            std::memcpy(v, quad, sizeof quad);
            vqd::gs_end_quads();
        }
    } else {
        const uint32_t colour = m_crossFadeAlpha == 255 ? 0xFFFFFFFFu : (uint32_t(m_crossFadeAlpha) << 24 | 0xFFFFFFu);
        float c;
        std::memcpy(&c, &colour, sizeof c);
        // Position and texture coordinate share b, so the old image stays in place and is only cut
        // off: at width 1280 and blend 0.25 it covers 320 to 1280 with u from 0.25 to 1. If no
        // vertex room is returned, nothing is drawn.
        if (auto* v = static_cast<float*>(vqd::gs_begin_quads(4, 6 * sizeof(float)))) {
            const float quad[4][6] = {
                {w * b, 0.0f, 0.0f, c, b, 0.0f},
                {w * b, h, 0.0f, c, b, 1.0f},
                {w, h, 0.0f, c, 1.0f, 1.0f},
                {w, 0.0f, 0.0f, c, 1.0f, 0.0f},
            };
            std::memcpy(v, quad, sizeof quad);
            vqd::gs_end_quads();
        }
    }
    CRenderTarget::Select(remembered);
}

// Follows the same root as the slanted wipe: blend 0 gives 0, 0.75 gives -0.125 and 1 gives -0.25.
// The blend must not exceed 1, or the root has a negative argument; Clamp01 sees to that in
// UpdateCrossFade.
float CActionManager::GetCrossFadeOffset() const {
    return m_crossFadeKind == 1 ? (1.0f - std::sqrt(1.0f - m_crossFadeBlend)) * -0.25f : 0.0f;
}

/*
 * Makes the free camera, hands the view over to pre-battle shots and back, and fades or draws the
 * two on-screen prompts. A shot is created by StartPreBattleCamera and activated by SetMode with
 * the pre-battle mode; Update then watches it until it is gone, finishes or is skipped, and
 * EndRunningPreBattleCamera gives the view back. The ending mode lasts until the next Update,
 * which returns to idle. Draw changes no mode and shows what Update left in the hint level, the
 * mode and the glyph code. Other actions are looked up by id at each use, so one that is absent is
 * simply passed over.
 */
#include "src/action/action_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/auto_motion_cam_base.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_stage.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_dispose_manager.h"
#include "src/hact/hact_manager.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/scene/draw_node.h"
#include "src/camera/camera_area_ranges.h"
#include "src/action/act_arms_dispose.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/ft_btl_manager.h"
#include "src/hud/start_caption.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/msg/ccc.h"
#include "src/action/action_message.h"
#include "src/app/shell_facade.h"

namespace {
namespace action_camera {

// The hint level runs from 0 to this, moved by the scaled time step; with a step of 1 a full fade
// takes ten updates.
constexpr float kHintMax = 10.0f;
constexpr float kStickDeadZone = 0.3f;
// Shared by Update and Draw, so the skip prompt does not appear before the button starts to count.
constexpr int32_t kSkipCompletion = 90;
constexpr uint32_t kDrawPassMask = 1024;
constexpr int32_t kHActManagerId = 112;
// The weapons-in-the-world manager's flag that holds back its pick-up highlights during a cut-in.
constexpr uint32_t kArmsCutInHold = 0x2u;
// The sprite textures of the camera-lock hint and of the skip prompt's frame, and the button glyphs of the
// skip prompt (pad and keyboard).
constexpr uint32_t kHintTexture = 10;
constexpr uint32_t kSkipFrameTexture = 47;
constexpr int32_t kPadSkipGlyph = 15;
constexpr int32_t kKeyboardSkipGlyph = 0;

// Null when there is no manager or nothing lives under the id. The dynamic_casts around the calls
// pass that null on, so one check after the cast covers both a missing action and one of another
// class.
CActionBase* Live(int32_t id) { return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr; }
CActionPreBtlCamMotion* MotionShot(int32_t id = kPreBtlCamMotionId) {
    return dynamic_cast<CActionPreBtlCamMotion*>(Live(id));
}

// DestroyNow rather than Kill, so the action is gone on return instead of waiting for the next
// frame start, unless it was already queued.
void DestroyIfLive(int32_t id) {
    if (CActionBase* a = Live(id)) a->DestroyNow();
}

// The eye comes from the saved camera, but the target is worked out afresh: a stage camera's
// follow point unless the caller asks for the player, and the player's position for any other
// camera. The current camera must not be null.
void PlaceAtSavedCamera(CCameraBase* current, int32_t targetFromPlayer) {
    current->SetEye(CMissionStack::s_savedCamera);
    float target[4];
    auto* stage = dynamic_cast<CCameraStage*>(current);
    if (stage != nullptr && current->IsStageCamera() != 0 && targetFromPlayer == 0) stage->GetFollowPoint(target);
    else GetPlayerPosition(target);
    current->SetTarget(target);
}

// The end of a cut-in as the heat-action manager and the weapons-in-the-world manager see it.
void HActAndArmsCutInEnd() {
    if (auto* hact = dynamic_cast<CActionHActManager*>(Live(kHActManagerId))) hact->OnCutInEnd();
    if (auto* arms = dynamic_cast<CActArmsDispose*>(Live(kArmsDisposeActionId))) arms->suppressFlags &= ~kArmsCutInHold;
}

// Something else holds the screen: a talk, a message, the battle start caption, a mission that asks for
// quiet, or the crane game.
bool ScreenBusy() {
    if (auto* talk = dynamic_cast<CCCC*>(Live(kCCCCActionId)); talk != nullptr && talk->IsBusy() != 0) return true;
    if (auto* msg = dynamic_cast<CActionMessage*>(Live(kMessageActionId)); msg != nullptr && msg->IsBusy() != 0)
        return true;
    if (IsStartCaptionPlaying() != 0 || IsMissionFlagBit27() != 0) return true;
    // The crane game's action may live without a game going on, so its presence alone does not
    // count as busy.
    auto* crane = dynamic_cast<CActionMini14Klimbo*>(Live(kCraneGameActionId));
    return crane != nullptr && crane->IsGameActive() != 0;
}

// A stick axis inside the dead zone (an axis the listener may not read counts as 0).
bool AxisQuiet(float v) { return std::fabs(v) <= kStickDeadZone; }

}  // namespace action_camera
}  // namespace

CActionCamera::CActionCamera(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_hint.SetPosition(640.0f, 610.0f, 0xFFFF);
    m_hint.SetTexture(action_camera::kHintTexture, 0);
    m_hint.SetSize(32.0f, 32.0f);
    m_hint.SetScale(1.5f, 1.5f);
    m_skipFrame.SetPosition(1172.0f, 666.0f, 0x2000);
    m_skipFrame.SetTexture(action_camera::kSkipFrameTexture, 0);
    m_skipFrame.SetSize(128.0f, 64.0f);
    m_skipFrame.SetUvMode(10);
    m_skipGlyph.SetPosition(1108.0f, 666.0f, 0x2000);
    // The glyph follows the sprite's height, so the size comes first.
    m_skipGlyph.SetSize(28.0f, 28.0f);
    m_skipGlyph.SetGlyph(m_skipGlyphCode);
    m_skipGlyph.SetUvMode(10);
    // The arena's per-kind hooks (heat floor, cliff) run when a match's camera is made.
    RunArenaKindHooks();

    if (g_pActionCameraManager != nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        // The pushed heap category covers just this allocation and must be popped again on the way
        // out.
        auto* free = new CCameraFree();
        vqd::heap_pop_category();
        free->SetNameAndRegister("CCameraFree");
        const uint32_t freeId = g_pActionCameraManager->AddCamera(free);
        if (freeId == kCameraIdFailure) {
            // A camera the manager did not take is still ours to delete. One it took is not
            // deleted here: the destructor only requests its removal.
            delete free;
        } else {
            // Kept because SetMode, ReturnToFreeCamera and EndRunningPreBattleCamera all switch
            // back by this id.
            m_freeCameraId = freeId;
            g_pActionCameraManager->RequestSwitch(static_cast<int32_t>(freeId), 0, 0);
        }
    }
    m_mode = kCameraActionIdle;
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, 7);
}

CActionCamera::~CActionCamera() {
    // Detached before it is deleted, so the input device manager is not left with a pointer to a
    // dead listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
    PreBattleCameraEnd();
    // These three hold connecting, held and preloaded shots, which are destroyed by id in addition
    // to the general end call above.
    for (int32_t id : {kPreBtlCamConnectId, kPreBtlCamHeldId, kPreloadMotionCamId}) action_camera::DestroyIfLive(id);
    if (g_pActionCameraManager == nullptr) return;
    if (auto* free = dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera())) {
        // The first-person camera is dropped while the free camera it is reached through is still
        // there.
        free->RemoveFirstPersonCamera();
        g_pActionCameraManager->RequestRemove(static_cast<int32_t>(free->GetCameraId()), 0, 0);
    }
    // Leaves the current camera at the player, looking straight up from the player's position: for
    // a player at (2, 0, 5) the eye is (2, 0, 5) and the target (2, 1, 5).
    if (CCameraBase* current = g_pActionCameraManager->GetCurrentCamera()) {
        float p[4];
        GetPlayerPosition(p);
        current->SetEye(p);
        p[1] += 1.0f;
        current->SetTarget(p);
    }
}

// The pointer is not kept here; the base destructor deletes the nodes on the action's draw list.
void CActionCamera::CreateDrawNode() { new CDrawBase(this, nullptr, action_camera::kDrawPassMask, 1); }

// The earlier shot is ended before the name is looked at, so a null name just ends it. "rnd"
// builds an automatic shot from the battle's fighters; any other name plays a motion, with the
// prefix "a_" locking its placement.
void CActionCamera::StartPreBattleCamera(const char* name) {
    PreBattleCameraEnd();
    if (name == nullptr) return;
    if (std::strcmp(name, "rnd") == 0) {
        auto* dispose = dynamic_cast<CActionDisposeManager*>(action_camera::Live(kDisposeManagerActionId));
        if (dispose == nullptr) return;
        // At most 32 fighters are handed over. With none, one zeroed element is still allocated
        // and Start gets a count of 0.
        const int32_t count = static_cast<int32_t>(std::min<uint32_t>(dispose->GetBattleFighterCount(), 32));
        AutoMotionSubject* subjects = new (std::nothrow) AutoMotionSubject[count > 0 ? count : 1]();
        if (subjects == nullptr) return;
        for (int32_t i = 0; i < count; ++i) {
            const EnemyDisposeRecord& r = *dispose->GetRecord(i);
            std::memcpy(subjects[i].position, r.position, sizeof subjects[i].position);
            subjects[i].heading = r.heading;
            // Records hold the height in hundredths: 175 becomes 1.75.
            subjects[i].height = static_cast<float>(r.height) * 0.01f;
        }
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(CreateAction(kPreBtlCamAutoId, action_camera::Live(0)));
        vqd::heap_pop_category();
        if (shot != nullptr) shot->Start(subjects, count);
        // The subjects live only until Start returns.
        delete[] subjects;
        return;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, action_camera::Live(0)));
    vqd::heap_pop_category();
    if (motion == nullptr) return;
    const bool attached = std::strncmp(name, "a_", 2) == 0;
    // Locked before either way of starting, and the preload branch below then sets no placement
    // for such a shot.
    if (attached) motion->LockPlacement();
    if (action_camera::Live(kPreloadMotionCamId) != nullptr) {
        // Outside a mission there is no battle to place the shot at: it plays where the motion puts it.
        if (!attached && GetCurrentMission() != nullptr) {
            // A held shot passes on its origin and heading, so the new one plays in the same
            // place; without one the player's position and facing are used.
            if (const CActionPreBtlCamMotion* held = action_camera::MotionShot(kPreBtlCamHeldId)) {
                motion->SetPlacement(held->GetOrigin(), held->GetHeading());
            } else {
                float position[4];
                GetPlayerPosition(position);
                motion->SetPlacement(position, GetPlayerFacing());
            }
        }
        // Comes after SetPlacement, so the shot starts with its placement already set.
        motion->StartFromPreload();
        return;
    }
    char path[260];
    const int n = std::snprintf(path, sizeof path, "data/pre_btl_cam/%s.par", name);
    // snprintf returns the length it wanted, so a result of 260 or more means a cut-off path,
    // which is not loaded. Names of up to 238 characters fit.
    if (n > 0 && static_cast<size_t>(n) < sizeof path) motion->LoadOwnArchive(path);
}

// Modes without a case of their own are stored with no other effect.
void CActionCamera::SetMode(int32_t mode) {
    switch (mode) {
        case kCameraActionIdle:
            // The switch is requested only when another camera is current, so setting idle again
            // does not restart a switch to the free camera.
            if (g_pActionCameraManager != nullptr &&
                g_pActionCameraManager->GetCurrentCameraId() != static_cast<int32_t>(m_freeCameraId))
                g_pActionCameraManager->RequestSwitch(static_cast<int32_t>(m_freeCameraId), 1, 0);
            break;
        case kCameraActionPreBattle:
            PreBattleCameraActivate();
            // Each shot starts unskippable, so SetSkippable has to be called after this mode is
            // set; a call made before it is lost. The skip-blocked flag is left as it was.
            m_flags &= ~kCameraActionSkippable;
            break;
        case 3:
            // The end of a cut-in: the hooks run, the mode is not stored.
            action_camera::HActAndArmsCutInEnd();
            return;
        default:
            break;
    }
    m_mode = mode;
}

void CActionCamera::EndPreBattleCameras() { PreBattleCameraEnd(); }

// The saved camera is good for one restore: the flag is cleared at the end even when skip is set,
// no camera is current, or the current one is an auto-motion or motion camera, which is left where
// it is.
void CActionCamera::RestoreSavedCamera(int32_t targetFromPlayer, int32_t skip) {
    PreBattleCameraPlaceAtPlayer();
    CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (current != nullptr && skip == 0 && CMissionStack::s_hasSavedCamera != 0 &&
        current->GetKind() != kCameraKindAutoMotion && current->GetKind() != kCameraKindMotion)
        action_camera::PlaceAtSavedCamera(current, targetFromPlayer);
    CMissionStack::s_hasSavedCamera = 0;
}

// Unlike RestoreSavedCamera this applies the saved view to whatever camera is current after the
// request, and keeps the saved flag when there is none. The area bindings are released in either
// case.
void CActionCamera::ReturnToFreeCamera() {
    if (g_pActionCameraManager != nullptr) {
        g_pActionCameraManager->RequestSwitch(static_cast<int32_t>(m_freeCameraId), 0, 0);
        CCameraBase* current = g_pActionCameraManager->GetCurrentCamera();
        if (current != nullptr && CMissionStack::s_hasSavedCamera != 0) {
            action_camera::PlaceAtSavedCamera(current, 0);
            CMissionStack::s_hasSavedCamera = 0;
        }
    }
    CameraAreaReleaseBindings(0);
}

// Reads 0 outside the pre-battle mode, including while the shot is ending.
int32_t CActionCamera::GetPreBattleCompletion() const {
    return m_mode == kCameraActionPreBattle ? PreBattleCameraCompletion() : 0;
}

int32_t CActionCamera::IsPreBattleCameraReady() const { return PreBattleCameraMayEnd() ? 1 : 0; }

void CActionCamera::SetSkippable(int32_t on) {
    if (on != 0) m_flags |= kCameraActionSkippable;
    else m_flags &= ~kCameraActionSkippable;
}

void CActionCamera::SetSkipBlocked(int32_t on) {
    if (on != 0) m_flags |= kCameraActionSkipBlocked;
    else m_flags &= ~kCameraActionSkipBlocked;
}

// Non-zero hides the hint. It shows when the player tries to steer a camera that takes no input:
// with the right stick at x 0.5 on a camera that is not the free one and whose AcceptsCameraInput
// gives 0, the result is 0.
int32_t CActionCamera::IsCameraHintSuppressed() {
    if (action_camera::ScreenBusy() || m_mode != kCameraActionIdle) return 1;
    CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (current == nullptr) return 1;
    const CameraPadView pad = CameraReadPad(m_listener);
    // On the free camera the stick alone does not bring up the hint; the 0x800 button must be
    // held.
    if (current->GetKind() == kCameraKindFree) return (pad.held & 0x800u) != 0 ? current->AcceptsCameraInput() : 1;
    if ((pad.held & 0x810u) == 0 && action_camera::AxisQuiet(pad.rightX) && action_camera::AxisQuiet(pad.rightY))
        return 1;
    return current->AcceptsCameraInput();
}

// The mode is moved to ending before the other systems are told, so the state already reads as
// ending in their cut-in hooks. The switch back to the free camera is requested before the motion
// is released.
void CActionCamera::EndRunningPreBattleCamera() {
    PreBattleCameraSkip();
    m_mode = kCameraActionEnding;
    if (g_pActionCameraManager != nullptr)
        g_pActionCameraManager->RequestSwitch(static_cast<int32_t>(m_freeCameraId), 1, 0);
    CameraAreaClearSuppression();
    PreBattleCameraReleaseMotion(0, 0);
    if (auto* dispose = dynamic_cast<CActionDisposeManager*>(action_camera::Live(kDisposeManagerActionId)))
        dispose->ResetEnemyChips();
    action_camera::HActAndArmsCutInEnd();
    if (auto* training = dynamic_cast<CActionFT_BTLManager*>(action_camera::Live(kFighterTrainingBattleActionId)))
        training->OnCutInEnd();
}

void CActionCamera::Update() {
    switch (m_mode) {
        case kCameraActionIdle: {
            // Scaled time makes the fade follow the game's speed; without a manager each update
            // counts as one step.
            const float step = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
            m_hintLevel += IsCameraHintSuppressed() != 0 ? -step : step;
            // Without the clamp the level would run on while the state holds, delaying the next
            // fade and pushing the alpha in Draw out of byte range.
            m_hintLevel = std::clamp(m_hintLevel, 0.0f, action_camera::kHintMax);
            break;
        }
        case kCameraActionPreBattle: {
            // Chosen anew on each update, so changing device during a shot changes both the glyph
            // and the button that skips.
            const bool keyboard = CameraKeyboardMouseActive() != 0 && CameraKeyboardLayoutVariant() != 0;
            const uint32_t skipButton = keyboard ? 2u : 256u;
            m_skipGlyphCode = keyboard ? action_camera::kKeyboardSkipGlyph : action_camera::kPadSkipGlyph;
            m_skipGlyph.SetGlyph(m_skipGlyphCode);
            // A shot that is no longer active ends the mode whether or not it was skippable.
            bool end = !PreBattleCameraIsActive();
            // Ending early needs a skippable camera with 90 percent of it shown; the camera may then end on
            // its own word, or the player skips it with the button while skipping is not blocked.
            if (!end && (m_flags & kCameraActionSkippable) != 0 &&
                PreBattleCameraCompletion() >= action_camera::kSkipCompletion) {
                const CameraPadView pad = CameraReadPad(m_listener);
                const bool pressed = (pad.pressed & skipButton) != 0;
                // The shot's own finish counts even while skipping is blocked; the block and the
                // game data flags hold back only the button.
                end = PreBattleCameraIsFinished() ||
                      ((m_flags & kCameraActionSkipBlocked) == 0 && CheckCharaGameDataFlags() == 0 && pressed);
            }
            if (end) EndRunningPreBattleCamera();
            break;
        }
        case kCameraActionEnding:
            // The shot reads as ending until this update, so IsNotInSpecialMode gives 0 up to
            // here.
            m_mode = kCameraActionIdle;
            break;
        default:
            break;
    }
}

void CActionCamera::Draw() {
    if (m_mode == kCameraActionIdle) {
        const float w = m_hintLevel / action_camera::kHintMax;
        // The level maps to 0 to 255: a level of 5 gives 127.5, which lround takes to 128.
        const uint8_t alpha = static_cast<uint8_t>(std::lround(0.0f + (255.0f - 0.0f) * w));
        m_hint.SetColor4(alpha, 0xFF, 0xFF, 0xFF);
        m_hint.Draw();
    } else if (m_mode == kCameraActionPreBattle && (m_flags & kCameraActionSkippable) != 0) {
        // The same conditions as for the button in Update, so the prompt is drawn only when a
        // press could skip.
        if (CheckCharaGameDataFlags() == 0 && (m_flags & kCameraActionSkipBlocked) == 0 &&
            PreBattleCameraCompletion() >= action_camera::kSkipCompletion) {
            m_skipFrame.SetColor(0xFFFFFFFFu);
            m_skipGlyph.SetColor(0xFFFFFFFFu);
            m_skipFrame.Draw();
            m_skipGlyph.Draw();
            ++m_promptsDrawn;
        }
    }
}

/*
 * Slowdown and blur last as long as the effect object lives: the constructor puts them on and the
 * destructor takes them off. Starting a variant sets the state, takes a camera and plays the cue;
 * from then on Update advances one frame counter. Both the overlay colour and the finished test
 * read that counter, so changing how it counts shifts the darkening and the ending together.
 * IsFinished is more than a query, since it can wind the counter back.
 */
#include "src/stage/battle_finish.h"

#include <algorithm>
#include <cstring>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_default.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_scenario.h"
#include "src/camera/mission_camera.h"
#include "src/cse/sprite.h"
#include "src/effect/screen_effect_manager.h"
#include "src/file/load_game.h"
#include "src/hact/hact_manager.h"
#include "src/menu/action_ability.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace battle_finish {

constexpr int32_t kLoadGameActionId = 243;

// Without an action manager there is nothing to scale, which lets the destructor call this even
// when the manager is gone.
void SetWorldTimeScale(float scale) {
    if (g_pActionManager == nullptr) return;
    for (int32_t group = 0; group < kFinishBattleTimeGroups; ++group) g_pActionManager->SetTimeScale(group, scale);
}

// Null when the action is absent or of another type, so callers test the result.
CActionCameraManager* Cameras() {
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

}  // namespace battle_finish
}  // namespace

// Red and green stay 0. Frame 120 gives alpha 80 and blue 191; frame 240 gives 160 and 127, where
// the second branch takes over without a jump.
uint32_t FinishBattleOverlayColour(uint32_t frames) {
    const float t = float(frames);
    uint32_t alpha = 0;
    uint32_t blue = 0;
    if (frames <= kFinishBattleFirstFrames) {
        const float b = std::min(1.0f, t / 240.0f);
        alpha = uint32_t(b * 160.0f);
        blue = uint32_t(255.0f - b * 128.0f);
    } else {
        // Deep blue reached at 240 frames, then towards black until 420.
        const float e = (t - 240.0f) / 180.0f;
        // The sum passes 255 before the end: at frame 420 e is 1 and 160 + 100 is cut to 255.
        // Uncut, 260 would lose its top bit in the shift and leave alpha 4.
        alpha = uint32_t(std::min(255.0f, 160.0f + e * 100.0f));
        const float scaled = std::min(e * 128.0f, 255.0f);  // keeps the truncation in int range
        // At frame 420 this is 127 - 128 = -1; the clamp makes it 0 before the unsigned
        // conversion.
        blue = uint32_t(std::clamp(127 - int32_t(scaled), 0, 255));
    }
    return alpha << 24 | blue;
}

CActionEffectFinishBattle::CActionEffectFinishBattle(int32_t id, int32_t priority, int32_t heapCategory,
                                                     int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    battle_finish::SetWorldTimeScale(kFinishBattleTimeScale);
    if (CScreenEffectManager* effects = GetScreenEffectManager()) {
        FinishBattleBlurBlock block;
        std::memset(&block, 0, sizeof block);
        block.values[0] = 180;
        block.values[1] = block.values[2] = block.values[3] = 255;
        // The block is the leading part of the blur's record; the rest of the record stays 0.
        uint8_t record[sizeof(BlurParams)] = {};
        // BlurParams must be at least as large as the block, or this copy would overrun the
        // record.
        std::memcpy(record, &block, sizeof block);
        effects->Start(kFinishBattleBlurKind, record);
    }
}

CActionEffectFinishBattle::~CActionEffectFinishBattle() {
    // -1 means no camera was taken. A mission's prepared camera is removed here too, as its id is
    // kept in the same field.
    if (m_cameraId != -1) {
        if (CActionCameraManager* cameras = battle_finish::Cameras()) cameras->RequestRemove(m_cameraId, 0, 0);
    }
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetEffect(kFinishBattleBlurKind);
    battle_finish::SetWorldTimeScale(1.0f);
}

// The counter needs no reset for the first start, because Update leaves it at 0 while the state is
// 0.
void CActionEffectFinishBattle::Start(int32_t variant) {
    m_state = variant;
    TakeCamera(variant);
    uint32_t handle = 0;
    snd_cue::Play(kFinishBattleCue, &handle, 0, kFinishBattleCueCategory);
}

// The prepared camera is looked up first, so neither the story flag nor a running HAct holds it
// back.
void CActionEffectFinishBattle::TakeCamera(int32_t variant) {
    CActionCameraManager* cameras = battle_finish::Cameras();
    // A mission that prepared its own closing camera gets it, with its finishing set-up.
    if (const int32_t prepared = GetPreparedMissionCamera(); prepared != 0) {
        m_cameraId = prepared;
        if (cameras != nullptr && cameras->FindCamera(prepared) != nullptr) PrepareMissionCamera(prepared);
        return;
    }
    if (CameraScenarioFlag(kFinishBattleNoCameraFlagEntry)) return;
    if (IsHActActive() || cameras == nullptr) return;

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraDead();
    vqd::heap_pop_category();
    camera->SetNameAndRegister("CCameraDead");
    const uint32_t id = cameras->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // Refused: the camera is still ours and is not used.
        delete camera;
        return;
    }
    m_cameraId = int32_t(id);
    camera->SetTimer(kFinishBattleCameraFrames);
    camera->SetMode(variant);
    // The orbit keeps the free camera's framing: its target offset and the height cap above the subject.
    if (auto* free = dynamic_cast<CCameraStage*>(cameras->FindFreeCamera())) {
        std::memcpy(camera->m_targetOffset, free->m_targetOffset, sizeof camera->m_targetOffset);
        camera->m_maxHeight = free->m_maxHeight;
    }
    // Requested last, once the timer, mode and framing are set.
    cameras->RequestSwitch(m_cameraId, 1, 0);
}

bool CActionEffectFinishBattle::IsFinished() {
    if (auto* ability = dynamic_cast<CActionAbility*>(GetActionById(kAbilityActionId));
        ability != nullptr && ability->IsShowing()) {
        // The whole sequence runs again once the screen closes.
        m_counter = std::min(m_counter, kFinishBattleHeldFrames);
        return false;
    }
    // The two limits differ by one: the first variant finishes at count 241, the second at exactly
    // 420. Before a variant starts the answer is false.
    if (m_state == 1) return m_counter > kFinishBattleFirstFrames;
    if (m_state == 2) return m_counter >= kFinishBattleDarkFrames;
    return false;
}

void CActionEffectFinishBattle::Update() {
    if (m_state == 1 || m_state == 2) ++m_counter;
}

void CActionEffectFinishBattle::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kFinishBattlePassMask, 1);
}

void CActionEffectFinishBattle::Draw() {
    if (m_state != 2) return;
    if (auto* loading = dynamic_cast<CActionLoadGame*>(GetActionById(battle_finish::kLoadGameActionId));
        loading != nullptr && loading->IsShown())
        return;
    CSprite sprite;
    sprite.Reset();
    sprite.SetPosition(0.0f, 0.0f, kFinishBattleSpriteOrder);
    sprite.SetSize(CRenderTarget::GetWidth(kFinishBattleScreenTarget), CRenderTarget::GetHeight(kFinishBattleScreenTarget));
    sprite.SetUvMode(0);
    sprite.SetColor(FinishBattleOverlayColour(m_counter));
    sprite.SetScreenAdjust(1, 0, 0);
    sprite.Draw();
}

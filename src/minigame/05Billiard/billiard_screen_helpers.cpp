// The shared screen helpers of the billiards tasks.
#include "src/minigame/05Billiard/billiard_screen_helpers.h"

#include <cmath>

#include "engine/gs/immediate_draw.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/motion/human_motion.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_instance.h"
#include "src/human.h"

namespace mng_billiard {

namespace {

// The node inside an indicator object whose pattern selects the ball picture;
// UpdatePocketIndicators writes it.
constexpr uint32_t kIndicatorPictureNode = 5;
// Vertical spacing between indicators: objects 0, 1 and 2 are placed at y offsets 0, 64 and 128.
constexpr float kIndicatorRowHeight = 64.0f;

constexpr uint32_t kDebugColors[16] = {0xFFFFFFFF, 0xFF00FFFF, 0xFFFF8080, 0xFF4040FF, 0xFFFF00FF, 0xFF4480FF,
                                       0xFF40FF40, 0xFF004080, 0xFF000000, 0xFF008080, 0xFF800000, 0xFF000080,
                                       0xFF800080, 0xFF004080, 0xFF008000, 0xFF002040};

// The pocket screen's object of indicator k, null while the screen has not built it.
CSEObj* IndicatorObject(int32_t k) {
    // The object is looked up again on each call and not cached, so callers must handle null:
    // there may be no scene, no screens, or k may lie outside 0-2.
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || scene->m_screens == nullptr || k < 0 || k >= 3) return nullptr;
    return scene->m_screens->m_pocket.m_clones[k];
}

// Without an action manager every slot gets start time 0, and FindFreeIndicator then settles the
// tie in favour of slot 1.
float IndicatorClock() { return g_pActionManager != nullptr ? float(g_pActionManager->m_frameCounter) : 0.0f; }

// Rewinds the object, makes it visible and puts it on its row. If the object does not exist
// nothing happens, yet the caller's slot or cell stays filled.
void RestartIndicator(int32_t k) {
    if (CSEObj* obj = IndicatorObject(k)) {
        obj->Restart(0);
        obj->SetHidden(0);
        obj->SetTransform(0.0f, kIndicatorRowHeight * float(k), 1.0f, 1.0f);
        obj->ApplyTransform();
    }
}

}  // namespace

void InitPocketIndicators(BilliardPocketIndicatorList& list) {
    list = BilliardPocketIndicatorList{};
    // The index must be set here because a default slot has index 0: without this step all three
    // slots would drive object 0.
    for (int32_t k = 0; k < 3; ++k) list.slots[k].index = k;
}

int32_t FindFreeIndicator(const BilliardPocketIndicatorList& list) {
    for (int32_t k = 0; k < 3; ++k)
        if (list.slots[k].active == 0) return k;
    // Only slots 1 and 2 compete, and the older one is replaced. With start times 10, 20 and 35
    // the answer is slot 1; once that is refilled at 50, 35 < 50 gives slot 2. Equal times give
    // slot 1.
    return list.slots[2].startTime < list.slots[1].startTime ? 2 : 1;
}

// Fills the chosen slot, overwriting an older ball when all three are busy, and restarts its
// object. The ball's picture is not set here; it appears with the next UpdatePocketIndicators.
void AddPocketIndicator(BilliardPocketIndicatorList& list, int32_t ball, int32_t pocket) {
    BilliardPocketIndicator& slot = list.slots[FindFreeIndicator(list)];
    slot.active = 1;
    slot.ball = ball;
    slot.pocket = pocket;
    slot.startTime = IndicatorClock();
    RestartIndicator(slot.index);
}

void UpdatePocketIndicators(BilliardPocketIndicatorList& list) {
    for (BilliardPocketIndicator& slot : list.slots) {
        if (slot.active == 0) continue;
        CSEObj* obj = IndicatorObject(slot.index);
        // Without an object the end of the animation cannot be seen, so the slot stays active
        // until the object exists or HidePocketIndicators clears it.
        if (obj == nullptr) continue;
        if ((obj->m_flags & kCseAtEnd) != 0) {
            slot.active = 0;
            continue;
        }
        // Ball 0 is never indicated, so there is no picture -1.
        if (slot.ball < 1) continue;
        obj->SetNodeAlwaysDraw(kIndicatorPictureNode, 1);
        // Patterns count from 0 and balls from 1, so ball 9 uses pattern 8.
        obj->SetNodePattern(kIndicatorPictureNode, float(slot.ball - 1));
    }
}

// Frees the active slots at once without waiting for their animations. The slot is cleared even
// when its object is missing, and the cells filled by AttachToIndicator are left alone.
void HidePocketIndicators(BilliardPocketIndicatorList& list) {
    for (BilliardPocketIndicator& slot : list.slots) {
        if (slot.active == 0) continue;
        if (CSEObj* obj = IndicatorObject(slot.index)) obj->SetHidden(1);
        slot.active = 0;
    }
}

bool AnyPocketIndicator(const BilliardPocketIndicatorList& list) {
    for (const BilliardPocketIndicator& slot : list.slots)
        if (slot.active != 0) return true;
    return false;
}

// Stores the value in the first empty cell and restarts the object with the same number, without
// touching the slots. A value that finds all three cells taken is not stored.
void AttachToIndicator(BilliardPocketIndicatorList& list, void* value) {
    for (int32_t k = 0; k < 3; ++k) {
        if (list.cells[k] != nullptr) continue;
        list.cells[k] = value;
        RestartIndicator(k);
        return;
    }
}

void BeginHudHide(uint32_t value) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    // The scene bit makes repeated calls harmless: only the first one pushes a request, so a
    // single EndHudHide is enough to release it.
    if (scene == nullptr || (scene->m_sceneFlags & kBilliardSceneHudHold) != 0) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(value);
    scene->m_sceneFlags |= kBilliardSceneHudHold;
}

void EndHudHide() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || (scene->m_sceneFlags & kBilliardSceneHudHold) == 0) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    // The complement is computed as an int, so it is cast back to eight bits; the mask 0xFE clears
    // bit 0 and keeps the other scene flags.
    scene->m_sceneFlags &= uint8_t(~kBilliardSceneHudHold);
}

void SetTableCameraNearClip() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr && scene->m_camera != nullptr) scene->m_camera->SetNearClip(kBilliardTableNearClip);
}

// May be called when no hold is set, because EndHudHide returns early unless the scene's hold bit
// is on.
void ResetAfterShot() {
    if (g_pActionManager != nullptr) g_pActionManager->m_heatActionDisplay.character = 0;
    SetTableCameraNearClip();
    if (const CBilliardScene* scene = GetCurrentBilliardScene()) scene->ShowProp(false);
    EndHudHide();
}

void HideCharacters() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    for (Human* human : scene->m_humans) {
        if (human == nullptr) continue;
        human->ReleaseHeldObject();
        human->SetScale(1.0f);
        human->SetHidden(0);
    }
    scene->ShowProp(false);
}

void ResetBilliardFigures() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    for (Human* human : scene->m_humans) {
        if (human == nullptr) continue;
        // A figure may have no motion object, in which case only its pose reset is skipped.
        if (Motion::HumanMotion* motion = human->m_motion) motion->ResetPose(kBilliardFigurePose);
        human->SetHidden(0);
    }
    scene->ShowProp(false);
}

void HideBilliardCues() {
    if (CBilliardSceneEntities* entities = GetBilliardSceneEntities())
        for (CBilliardEntityCue* cue : entities->cues)
            if (cue != nullptr) cue->SetHidden(0);
}

// False means the talk system is busy and nothing was requested, so the caller has to ask again
// later. A missing talk system answers true, which keeps a waiting task from stalling.
bool RequestBilliardTalk(int32_t id, int32_t variant, int32_t kind) {
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return true;
    if (!talk->CanStartTalk()) return false;
    talk->RequestTalk(id, static_cast<uint16_t>(variant), kind, id, 0);
    return true;
}

bool IsBilliardTalkIdle() {
    const CCCC* talk = GetCCCC();
    // Being able to start a talk is not enough: the talk player must also be gone.
    return talk == nullptr || (talk->CanStartTalk() && talk->talkPlayer == nullptr);
}

void DrawCornerZone(int32_t zone) {
    if (zone < 0 || zone > 3) return;
    struct ZoneVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const BilliardZoneBox box = GetCornerZoneBox(zone);
    // The signs of the box centre tell which table corner the zone belongs to; a centre of exactly
    // 0 counts as positive.
    const float sx = box.centre.x < 0.0f ? -1.0f : 1.0f, sz = box.centre.z < 0.0f ? -1.0f : 1.0f;
    // The immediate draw has no table transform: the corner is placed in the room like every other table draw.
    const float ox = kBilliardTableOrigin[0], oz = kBilliardTableOrigin[2];
    const float cx = sx * kBedHalfLength + ox, cz = sz * kBedHalfWidth + oz;
    const float y = kBedHeight + kCornerZoneLift + kBilliardTableOrigin[1];
    // The vertex size is passed as the stride, so the field order of ZoneVertex is the layout that
    // is drawn.
    auto* v = static_cast<ZoneVertex*>(vqd::gs_begin_triangles(3, sizeof(ZoneVertex)));
    if (v == nullptr) return;
    v[0] = {cx, y, cz, kCornerZoneColour, 0.0f, 0.0f};
    // Subtracting sign times leg runs each leg inward from the corner. With sx = -1 the corner is
    // at -kBedHalfLength + ox and this vertex lies 0.18 further towards positive x.
    v[1] = {cx - sx * kCornerZoneLeg, y, cz, kCornerZoneColour, 0.0f, 0.0f};
    v[2] = {cx, y, cz - sz * kCornerZoneLeg, kCornerZoneColour, 0.0f, 0.0f};
    vqd::gs_end_triangles();
}

void ShowRewardPlane(int32_t n) {
    if (CBilliardSceneEntities* entities = GetBilliardSceneEntities()) entities->ShowRewardPlane(n);
}

void UpdateBonusEffects(int32_t side) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    const uint8_t flags = scene->m_sceneFlags;
    const bool shown = IsBonusEffectEnabled() && (flags & kBilliardScenePrizeShot) != 0 &&
                       (flags & kBilliardSceneRecordedInput) == 0;
    // Any non-zero side becomes 1 so that it can be compared with the effect index below.
    side = side != 0 ? 1 : 0;
    // Just short of the look-at toward the eye: nearer the look-at in the top view than behind the cue.
    float at[3] = {};
    if (const CBilliardCamera* camera = scene->m_camera) {
        const float* eye = camera->m_wantEye;
        const float* look = camera->m_wantLookAt;
        const float d[3] = {eye[0] - look[0], eye[1] - look[1], eye[2] - look[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float move = side != 0 ? 0.029f : 0.176f;
        // Moves from the look-at along the unit vector to the eye. If the eye is 2 units away
        // along x, side 0 gives look-at x + 0.176. The length test avoids dividing by zero when
        // eye and look-at coincide.
        for (int32_t i = 0; i < 3; ++i) at[i] = look[i] + (length > 1e-6f ? d[i] / length * move : 0.0f);
    }
    for (int32_t i = 0; i < 2; ++i) {
        CPtcInstance* effect = scene->m_particles[i].get();
        if (effect == nullptr) continue;
        if (shown) {
            // The translation sits in elements 12 to 14. The matrix is written only while the
            // effects are shown, so hidden ones keep their last position.
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
            effect->SetMatrix(m);
        }
        effect->SetFactor(0.5f, 1);
        effect->SetVisible(shown && i == side ? 1 : 0);
    }
}

uint32_t GetDebugColor(int32_t i) { return i >= 0 && i < 16 ? kDebugColors[i] : kDebugColors[0]; }

}  // namespace mng_billiard

// The blur's pan-dolly mode: a radial and sideways blur about the player's face (or the boat chase's boat)
// that grows with the camera's swing, or with the player's own run while the first-person view looks back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/fighter/fighter.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_module.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_action.h"

namespace pan_dolly_blur {
namespace {

constexpr float kBoatFaceHeight = 1.5f;
constexpr float kMinimumViewDistance = 2.0f;

const CCameraBase* PanDollyCamera() {
    return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
}

// The first-person view's look-back views are its sub-modes 1 and 2; every other camera has only 0.
int32_t SubMode(const CCameraBase& camera) {
    if (camera.GetKind() != kCameraKindFirstPerson) return 0;
    const auto* first = dynamic_cast<const CCameraFirstPerson*>(&camera);
    return first != nullptr ? first->m_lookMode : 0;
}

bool ChaseMissionRuns() { return IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0; }

const CActionMgBcGame* BoatChase() { return dynamic_cast<const CActionMgBcGame*>(GetActionById(kActionIdMgBcGame)); }

// The player's motion module bound to its body.
bool PlayerBodyLinked(Fighter* player) {
    const auto* module = FindEntityModule<MotionModule>(player, kHumanMotionModuleName);
    return module != nullptr && module->human != nullptr;
}

// A world point on last frame's screen, about its centre: half a screen to each edge, y up; z is how far it
// lies in front of last frame's eye. The eyes themselves sit on (or next to) last frame's eye plane, where the
// projection gives no finite position: points within a unit of that plane are taken at a unit's depth, so
// they keep small, steady positions, and their depth stays the distance the eye moved along the view.
void ProjectPrevious(const float* p, const float (&m)[16], float (&out)[3]) {
    float clip[4];
    for (int k = 0; k < 4; ++k) clip[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
    const float w = clip[3] > 1.0f ? clip[3] : 1.0f;
    out[0] = clip[0] / w * 0.5f;
    out[1] = clip[1] / w * 0.5f;
    out[2] = clip[3];
}

float TowardTenth(float value, float target) { return value + (target - value) * 0.1f; }

uint32_t PanDollyBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
}

}  // namespace
}  // namespace pan_dolly_blur

using namespace pan_dolly_blur;

bool CScreenEffectBlur::FaceBlurHolds() {
    if (!ChaseMissionRuns()) {
        const CActionMgBcGame* chase = BoatChase();
        return chase != nullptr && chase->IsRacing();
    }
    Fighter* player = GetPlayerFighter();
    const CCameraBase* camera = PanDollyCamera();
    if (player == nullptr || camera == nullptr || !PlayerBodyLinked(player)) return false;
    return camera->GetKind() == kCameraKindFree || camera->GetKind() == kCameraKindFirstPerson;
}

bool CScreenEffectBlur::FollowedRoot(float (&out)[3]) {
    if (ChaseMissionRuns()) {
        const Fighter* player = GetPlayerFighter();
        if (player == nullptr) return false;
        const EntityVec4 at = player->CurrentPosition();
        out[0] = at.x, out[1] = at.y, out[2] = at.z;
        return true;
    }
    const CActionMgBcGame* chase = BoatChase();
    if (chase == nullptr) return false;
    float at[4] = {};
    chase->GetPlayerPosition(at);
    std::memcpy(out, at, sizeof out);
    return true;
}

bool CScreenEffectBlur::PanDollyBlur(const CCameraBase& camera, float (&rows)[2][4]) {
    const float* eye = camera.GetEye();
    const float* at = camera.GetTarget();
    const float view[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    if (std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]) < kMinimumViewDistance) return false;
    if (!FaceBlurHolds()) return false;

    float facePoint[4] = {};
    if (ChaseMissionRuns()) {
        const Fighter* player = GetPlayerFighter();
        if (player == nullptr) return false;
        player->GetBonePosition(int32_t(player->m_faceBone), facePoint);
    } else {
        const CActionMgBcGame* chase = BoatChase();
        if (chase == nullptr) return false;
        chase->GetPlayerPosition(facePoint);
        facePoint[1] += kBoatFaceHeight;
    }
    float face[3], e[3], e0[3], l[3], l0[3];
    ProjectPrevious(facePoint, previousViewProjection, face);
    ProjectPrevious(eye, previousViewProjection, e);
    ProjectPrevious(previousEye, previousViewProjection, e0);
    ProjectPrevious(at, previousViewProjection, l);
    ProjectPrevious(previousLookAt, previousViewProjection, l0);

    float c[2] = {face[0] + 0.5f, 0.5f - face[1]};
    if (GetCurrentStageId() == ST_HAZURO) c[1] = 0.01f;
    float d[2] = {(l0[0] - l[0]) - (e0[0] - e[0]) * 2.5f, (l0[1] - l[1]) - (e0[1] - e[1]) * 2.5f};
    const float u = std::max(std::fabs(d[0]) / 0.4f, 0.0f);

    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    faceMask.texture = 0;
    faceMask.x = faceMask.y = faceMask.angle = 0.0f;
    faceMask.scale = 1000.0f;
    faceMask.value = PanDollyBits(0.7f);
    float amount = 0.0f;
    const int32_t subMode = SubMode(camera);
    if (camera.GetKind() == kCameraKindFree || BoatChase() != nullptr) {
        // The camera's swing toward or away from the face (its move along last frame's view), gated by how
        // steadily it keeps swinging.
        const float dz = e[2] - e0[2];
        swingGate = TowardTenth(swingGate, dz);
        swing = TowardTenth(swing, std::fabs(dz) > 0.2f ? 1.0f : 0.0f);
        faceMask.x = w * face[0];
        faceMask.y = -0.5f * h;
        faceMask.value = PanDollyBits(5.0f);
        amount = std::clamp(4.0f * swingGate * swing, -1.0f, 1.0f) * (1.0f - std::min(u, 1.0f)) * 0.75f;
    } else if (subMode == 1 || subMode == 2) {
        // Looking back: the blur streams from the side the player runs away from, as fast as it runs.
        float root[3] = {};
        float moved = 0.0f;
        const bool kept = previousRoot[0] != 0.0f || previousRoot[1] != 0.0f || previousRoot[2] != 0.0f;
        if (kept && FollowedRoot(root)) {
            const float r[3] = {root[0] - previousRoot[0], root[1] - previousRoot[1], root[2] - previousRoot[2]};
            moved = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        }
        amount = moved / -0.257f * 0.75f;
        faceMask.x = subMode == 1 ? -w / 2.0f : w / 2.0f;
        c[0] = subMode == 1 ? 0.0f : 1.0f;
        c[1] = 0.5f;
        swing = TowardTenth(swing, 1.0f);
        faceMask.scale = 800.0f;
        faceMask.value = PanDollyBits(1.0f);
        d[0] = d[1] = 0.0f;
    }
    rows[0][0] = c[0];
    rows[0][1] = c[1];
    rows[0][2] = rows[0][3] = 0.0f;
    rows[1][0] = d[0];
    rows[1][1] = d[1];
    rows[1][2] = -amount;
    rows[1][3] = swing;
    working.centreU = c[0];
    working.centreV = c[1];
    return true;
}

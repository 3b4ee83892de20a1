/*
 * Carries out a warp instruction: puts the player in front of the talk partner, frames the partner
 * with a still camera, then starts the scenario named in the instruction. RunInstruction creates
 * the action and fills in the instruction and talk id; the constructor has by then added the
 * camera and taken its holds on the action manager and on talks. Update moves one step per call,
 * and its last step finishes the warp and destroys the action. PlacePlayerAndCamera steers the
 * camera only through its stored eye and target, which the camera copies on each of its own
 * updates.
 */
#include "src/stage/stage_warp.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_requests.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_state.h"
#include "src/util/collision_query.h"

namespace {
namespace stage_warp {

constexpr uint16_t kNoScenario = 0xFFFF;
constexpr uint32_t kGroundMask = 0xFFFF;
constexpr uint32_t kWallMask = 0x20;
constexpr float kGroundProbe = 100.0f;
// In 16-bit angles 0x10000 is a full turn, so this is 22.5 degrees.
constexpr int32_t kOffsetTurn = 0x1000;
constexpr int32_t kMissionRequestScenario = 12;

struct V {
    float x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator*(float s, V a) { return {s * a.x, s * a.y, s * a.z}; }
// Turns about the Y axis; 0x4000, a quarter turn, takes (0, 0, 1) to (1, 0, 0).
V RotateY16(V v, int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}
// A zero vector comes back unchanged instead of being divided by zero.
V Normalised(V v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? V{v.x / l, v.y / l, v.z / l} : v;
}

// The talk id current as the instruction runs: the conversation's speaker while the conversation action
// runs the talk, else the one the talk state keeps.
int32_t CurrentTalkId() {
    return GetMsgConversation() != nullptr ? GetCurrentTalkSpeaker() : GetTalkState().currentTalkId;
}
Brix::vec4 ToVec4(V v) { return {v.x, v.y, v.z, 0.0f}; }
void Store(float out[4], V v) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0.0f;
}

}  // namespace stage_warp
}  // namespace

// ---- camera

CStageWarpExCamera::CStageWarpExCamera() {
    // Starting from the current camera's eye and target keeps the picture where it was until the
    // warp places the player. With no current camera, this camera's own values serve.
    m_kind = kStageWarpCameraKind;
    CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    const float* eye = current != nullptr ? current->m_eye : m_eye;
    const float* target = current != nullptr ? current->m_target : m_target;
    std::memcpy(m_storedEye, eye, sizeof(m_storedEye));
    std::memcpy(m_storedTarget, target, sizeof(m_storedTarget));
}

CStageWarpExCamera::~CStageWarpExCamera() = default;

namespace {
// The display's aspect ratio: 16:9 until a display size has been recorded.
float DisplayAspect() { return Brix::display_aspect > 0.0f ? Brix::display_aspect : kCameraViewAspect; }
}  // namespace

// The working eye and target are overwritten here each time, so a lasting move has to go into
// m_storedEye and m_storedTarget.
void CStageWarpExCamera::Update() {
    std::memcpy(m_eye, m_storedEye, sizeof(m_eye));
    std::memcpy(m_target, m_storedTarget, sizeof(m_target));
    if (m_fovAngle16 != 0) SetFovAngle16(static_cast<int32_t>(m_fovAngle16));
    vqd::gs_set_view_look_at(m_eye, m_target, m_up);
    vqd::gs_set_perspective(GetFovAngle16(), m_near, m_far, DisplayAspect());
    // The matrices are read back from the render context, so this has to follow the look-at and
    // perspective calls that set them.
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        static_assert(sizeof(c->transform.view) == sizeof(m_view));
        static_assert(sizeof(c->transform.projection) == sizeof(m_projection));
        std::memcpy(m_view, &c->transform.view, sizeof(m_view));
        std::memcpy(m_projection, &c->transform.projection, sizeof(m_projection));
    }
}

// ---- action

uint16_t CActionStageWarpEx::ScenarioId() const {
    // The id is little-endian: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(m_instruction[10] | (m_instruction[11] << 8));
}

// Returns 0 only when the instruction names no scenario. While a warp is already running, a
// further instruction is dropped but still returns 1, as does a failed creation.
int32_t CActionStageWarpEx::RunInstruction(const uint8_t instruction[16]) {
    const uint16_t scenario = static_cast<uint16_t>(instruction[10] | (instruction[11] << 8));
    if (scenario == stage_warp::kNoScenario) return 0;
    if (GetActionById(kStageWarpActionId) != nullptr) return 1;
    if (auto* warp = dynamic_cast<CActionStageWarpEx*>(CreateAction(kStageWarpActionId, GetActionById(1)))) {
        // Filled in after construction, so the constructor cannot use either member. Taking the
        // talk id now ties the warp to the partner of this moment, though the placement comes
        // several updates later.
        std::memcpy(warp->m_instruction, instruction, sizeof(warp->m_instruction));
        warp->m_talkId = stage_warp::CurrentTalkId();
    }
    return 1;
}

CActionStageWarpEx::CActionStageWarpEx(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace stage_warp;
    CActionCameraManager* cameras = g_pActionCameraManager;
    if (CCameraBase* current = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr) {
        // Points from target to eye. It has to be read before the switch to the new camera is
        // requested below, as it later decides on which side of the partner the new eye goes.
        const V d = Normalised({current->m_eye[0] - current->m_target[0], current->m_eye[1] - current->m_target[1],
                                current->m_eye[2] - current->m_target[2]});
        Store(m_previousViewDirection, d);
    }
    if (cameras != nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new CStageWarpExCamera();
        vqd::heap_pop_category();
        if (camera != nullptr) {
            camera->SetNameAndRegister("CStageWarpExCamera");
            const uint32_t cameraId = cameras->AddCamera(camera);
            if (cameraId == kCameraIdFailure) {
                // Refused: the camera is still ours and is not used.
                delete camera;
            } else {
                m_cameraId = static_cast<int32_t>(cameraId);
                cameras->RequestSwitch(m_cameraId, 1, 0);
            }
        }
    }
    if (CActionManager* manager = g_pActionManager) {
        manager->AddHudHide(1);
        AddTalkBlock(0);
        manager->PushRequest(0);
        // Notes that a PushClearRequest is still owed; step 3 or the destructor, whichever comes
        // first, pays it once.
        m_speedPushed = 1;
    }
}

// Gives back whatever is still held, so the action may be destroyed at any step, not just after
// Finish.
CActionStageWarpEx::~CActionStageWarpEx() {
    CActionManager* manager = g_pActionManager;
    if (m_speedPushed != 0) {
        m_speedPushed = 0;
        if (manager != nullptr) manager->PushClearRequest();
    }
    if (manager != nullptr) {
        manager->AddHudHide(0);
        AddTalkBlock(1);
    }
    if (m_cameraId != -1 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(m_cameraId, 0, 0);
}

// The first call only advances the step, the third places the player and the fifth finishes.
// DestroyNow comes last and is followed by a return, so no member is touched after it.
void CActionStageWarpEx::Update() {
    switch (m_step) {
    case 0: m_step = 1; break;
    case 1:
        if (StopsPlayer()) {
            if (Fighter* player = GetPlayerFighter()) {
                player->EnterEventIdle(0);
                // Set only when a player was really stopped, so that Finish releases no one else.
                m_stoppedPlayer = 1;
            }
        }
        m_step = 2;
        break;
    case 2:
        PlacePlayerAndCamera();
        m_step = 3;
        break;
    case 3:
        if (m_speedPushed != 0) {
            m_speedPushed = 0;
            if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        }
        m_step = 4;
        break;
    default:
        Finish();
        DestroyNow();
        return;
    }
}

// Needs partner, player and camera together; if one is missing nothing is moved, yet the later
// steps still run and the scenario starts.
void CActionStageWarpEx::PlacePlayerAndCamera() {
    using namespace stage_warp;
    Entity* partner = FindTalkEntityById(m_talkId);
    Fighter* player = GetPlayerFighter();
    // Looked up by id each time, since the manager owns the camera once it has been added.
    CCameraBase* found = g_pActionCameraManager != nullptr && m_cameraId != -1
                             ? g_pActionCameraManager->FindCamera(m_cameraId)
                             : nullptr;
    auto* camera = dynamic_cast<CStageWarpExCamera*>(found);
    if (partner == nullptr || player == nullptr || camera == nullptr) return;

    EntityVec4 position{};
    partner->GetPosition(&position);
    const V t{position.x, position.y, position.z};
    const int32_t a = partner->GetAngle();
    // The partner's forward direction; angle 0 faces +z.
    const V f = Normalised(RotateY16({0.0f, 0.0f, 1.0f}, a));

    // The player's spot, dropped to the ground; with no ground within reach it stays where it is.
    const V p = t + 0.3f * f + V{0.0f, 0.3f, 0.0f};
    uint8_t hit = 0;
    // The probe starts 0.3 above the partner's height. For a partner at the origin with angle 0 it
    // runs from (0, 0.3, 0.3) down to (0, -99.7, 0.3).
    const Brix::vec4 ground =
        CheckLineCollision(&hit, ToVec4(p), ToVec4(p + V{0.0f, -kGroundProbe, 0.0f}), kGroundMask, nullptr);
    const EntityVec4 spot = hit != 0 ? EntityVec4{ground.x, ground.y, ground.z, 0.0f} : EntityVec4{p.x, p.y, p.z, 0.0f};
    player->SetPositionEx(spot, 0, 0);
    // Half a turn from the partner's angle, so the two face each other.
    player->SetAngle(a + 0x8000);

    const V eyeHeight = t + V{0.0f, 1.9f, 0.0f};
    const V lookAt = t + V{0.0f, 1.0f, 0.0f};
    const V straight = 3.0f * f;
    const V side = RotateY16(f, 0x4000);
    // The sign tells on which side of the partner the earlier view lay, and the eye turns to that
    // same side. With angle 0, side is (1, 0, 0); an earlier eye towards -x gives a negative dot
    // and an offset of about (-1.15, 0, 2.77). A zero dot turns the positive way.
    const float dot = side.x * m_previousViewDirection[0] + side.y * m_previousViewDirection[1] +
                      side.z * m_previousViewDirection[2];
    const V turned = RotateY16(straight, dot < 0.0f ? -kOffsetTurn : kOffsetTurn);
    uint8_t blocked = 0;
    // Tests the stretch between the two possible eye positions, not the line to the partner; a
    // wall in it keeps the eye straight ahead.
    CheckLineCollision(&blocked, ToVec4(eyeHeight + straight), ToVec4(eyeHeight + turned), kWallMask, nullptr);
    Store(camera->m_storedEye, eyeHeight + (blocked != 0 ? straight : turned));
    Store(camera->m_storedTarget, lookAt);
}

void CActionStageWarpEx::Finish() {
    using namespace stage_warp;
    // The player stopped for the warp is free again where the warp put him (the scenario it starts poses him
    // as it needs); left held, nothing would ever move him again.
    if (m_stoppedPlayer != 0) {
        m_stoppedPlayer = 0;
        if (Fighter* player = GetPlayerFighter()) player->LeaveEventIdle();
    }
    HoldTalkEndFlags();
    // Asked before StartScenario, while the scenario being left is still the current one.
    if (IsMissionFlagBit31() != 0 && g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentScenarioKind1())
        PostActiveMissionRequest(kMissionRequestScenario);
    if (g_pScenarioManager != nullptr) g_pScenarioManager->StartScenario(ScenarioId());
    ClearTalkCameraPending();
    StartTalkCoolDown();
}

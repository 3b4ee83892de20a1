/*
 * Runs the gaze test of the cabaret minigame: the player looks at the hostess through a
 * first-person camera and holds circle to fill a meter. GazeTestCore keeps the rules and numbers,
 * while CActCabaretHeatEyes feeds it input and turns its results into camera, talk, sound, light
 * and screen effects. The constructor starts the hit file load and the effects, IsReady polls
 * until both are there and the screen has faded in, and PostUpdate then drives the test frame by
 * frame. Within a frame the camera is placed first, because the gaze ray is cast from it, and
 * StepState then moves through states 0 to 5. IsFinished fades the screen out after the closing
 * talk or a failed load.
 */
#include "src/minigame/01Cabaret/club_gaze.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/input/input_mouse.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/screen_effect_params.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_base.h"
#include "src/file/file_manager.h"
#include "src/fighter/name_key.h"
#include "src/hud/press_notice.h"
#include "src/light_manager/light_manager.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_instance.h"
#include "src/cse/sprite.h"
#include "src/scene/draw_node.h"
#include "src/ptc/ptc_manager.h"
#include "src/motion/human_motion.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_camera.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

// Set when the opening talk has been accepted. The destructor leaves it set, so an action built
// while it is still true starts in state 1 and does not ask for that talk again.
bool g_CabaretGazeIntroRequested = false;

namespace {

constexpr int32_t kGazeTalkVariant = 17;
constexpr int32_t kGazeFadeFrames = 40;
constexpr int32_t kGazeListenerSlot = 0;
constexpr int32_t kGazeListenerRow = 7;
// Compared with "greater than": the delay ends on the 61st single step, or on the 31st frame when
// frames count double (62 > 60).
constexpr int32_t kGazeLineDelay = 60;
// Converts degrees to units of 65536 per full turn. Together with kGazeAngleToRadians, 90 degrees
// become 16384 units and then pi / 2.
constexpr float kGazeDegreesToAngle = 182.04445f;
constexpr uint32_t kGazePassMask = 0x440000;
// The action-button prompt's "look and hold" command, shown every frame of the gaze.
constexpr int32_t kGazeButtonPrompt = 12;
constexpr int32_t kGazeTalkCameraFree = 1;
constexpr float kGazeAngleToRadians = 3.14159265358979f / 32768.0f;
// The colour correction's first tone group (its flag bit) and the strength both its values take in the test.
constexpr uint32_t kGazeToneGroup = 0x4;
constexpr float kGazeToneStrength = 1.3f;
// The listener's claim bits of the left stick's X and Y axes.
constexpr uint32_t kGazeStickX = 0x1, kGazeStickY = 0x2, kGazeStickAxes = kGazeStickX | kGazeStickY;

// Maps an inclusive range of body part numbers to the talk line the hostess answers with. The
// ranges do not overlap, so the order of the table does not matter.
struct GazeReaction {
    uint8_t first, last;
    uint16_t line;  // of the first test; the second adds 14
};
constexpr GazeReaction kGazeReactions[] = {{4, 4, 1}, {5, 5, 2}, {13, 16, 3}, {18, 19, 4}, {1, 1, 5}, {10, 10, 6}};

float GazeClamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

CActionCameraManager* GazeCameras() {
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

// Role 0 is the player and role 1 the hostess. The entity is looked up anew on each call, and the
// result is null when the manager, the id or a matching Human is absent, so callers must test it.
Human* GazeActor(int32_t role) {
    CActCabaretManager* m = GetCabaretManager();
    if (m == nullptr || g_pEntityManager == nullptr) return nullptr;
    const int32_t id = m->param.GetActorEntityId(role);
    return id != 0 ? dynamic_cast<Human*>(g_pEntityManager->FindById(uint32_t(id))) : nullptr;
}

// The world matrices of the listed bones of a human (model-space bone matrix, then the world matrix; row
// layout). Bones the model lacks stay null in the scene.
void GazeBoneWorlds(Human* human, float (&out)[kGazeBones][16], GazeRayScene& scene) {
    // The scene only receives pointers into the caller's matrix array, so that array has to live
    // as long as the scene is used.
    for (int32_t b = 0; b < kGazeBones; ++b)
        if (CabaretBoneWorld(human, GazeBoneName(b), out[b])) scene.boneWorld[b] = out[b];
}

// A fade that has reached its target counts as over even if its mode is still set.
bool GazeFadeRunning() { return g_ScreenFade.mode != 0 && g_ScreenFade.alpha != g_ScreenFade.target; }

}  // namespace

// ---- the rules

void GazeTestCore::StartAt(float startYaw) {
    // Yaw may move 40 degrees to either side of the start. The limits are not wrapped: a start of
    // 170 gives 130 to 210, which works because the yaw is only clamped and passed to sine and
    // cosine.
    yaw = startYaw;
    yawMin = startYaw - 40.0f;
    yawMax = startYaw + 40.0f;
    pitch = -10.0f;
    fov = 30.0f;
}

// Looking past her (gazed below 0) counts as well, so the meter can also fill without a body part
// in view.
bool GazeTestCore::GazeCounts() const { return gazed < 0 || GazePartCounts(gazedPart); }

// Advances one frame using the part picked on an earlier frame. It returns true when the caller
// should pick again; while a valid hold lasts it returns false, so the view and the picked part
// stay locked and the meter cannot lose its target to her movement.
bool GazeTestCore::StepInput(const GazeTestInput& in, bool& cue) {
    const float s = float(in.step);
    const bool counts = GazeCounts();
    const bool holding = in.holding && counts;
    float factor = 1.0f;
    if (holding) {
        // An empty meter fills in 67 steps. Letting go drains it four times as fast, so a full one
        // is empty after 17 steps.
        meter += 0.015f * s;
        strength += s;
        // The focus values cross their whole range of 1000 to 1500 in 25 steps, slightly ahead of
        // the strength, which needs 30.
        focus[0] -= 20.0f * s;
        focus[1] -= 20.0f * s;
        factor = 0.5f;
    } else {
        meter -= 0.06f * s;
        strength -= s;
        focus[0] += 20.0f * s;
        focus[1] += 20.0f * s;
    }
    // Reported for the first press only, and only if the part counts; pressing on a part that does
    // not count stays silent.
    cue = in.newPress && counts;
    if (!holding) {
        // A stick value of 1 turns the view by 0.75 degrees per step. An axis this listener was
        // not given adds nothing.
        float dx = in.hasX ? -in.stickX * factor * 0.75f * s : 0.0f;
        float dy = in.hasY ? -in.stickY * factor * 0.75f * s : 0.0f;
        if (in.invertYaw) dx = -dx;
        if (in.invertPitch) dy = -dy;
        yaw += dx;
        pitch += dy;
    }
    // Clamping comes after all changes, so the sums above may overshoot. It also puts the meter on
    // exactly 1.0, which StepState tests to end the test.
    yaw = GazeClamp(yaw, yawMin, yawMax);
    pitch = GazeClamp(pitch, pitchMin, pitchMax);
    fov = GazeClamp(fov, fovMin, fovMax);
    meter = GazeClamp(meter, 0.0f, 1.0f);
    strength = GazeClamp(strength, 0.0f, 30.0f);
    focus[0] = GazeClamp(focus[0], 1000.0f, 1500.0f);
    focus[1] = GazeClamp(focus[1], 1000.0f, 1500.0f);
    return !holding;
}

uint16_t GazeTestCore::WantedLine() const {
    const uint16_t shift = secondTest ? 14 : 0;
    if (gazed < 0) return uint16_t(7 + shift);
    for (const GazeReaction& r : kGazeReactions)
        if (gazedPart >= r.first && gazedPart <= r.last) return uint16_t(r.line + shift);
    return kGazeNoLine;
}

// Compares the wanted line with the running one and asks for a change only after the delay, so a
// brief glance does not interrupt her. The counter keeps its value while nothing needs changing,
// and does not restart when the wanted line becomes another one.
GazeTestCore::LineAction GazeTestCore::StepLine(bool talkRunning, int32_t step) {
    // Forgetting a line that has ended lets the same reaction be requested again if the player
    // keeps looking at the same part.
    if (line != kGazeNoLine && !talkRunning) line = kGazeNoLine;
    const uint16_t t = WantedLine();
    if (t != kGazeNoLine && t != line) {
        lineCounter = uint16_t(lineCounter + step);
        // The counter is not reset here. If the talk system refuses the line, the next frame asks
        // again at once; LineRequested resets the counter when it is accepted.
        if (lineCounter > kGazeLineDelay) return LineAction::kRequest;
    } else if (line != kGazeNoLine && t == kGazeNoLine) {
        lineCounter = uint16_t(lineCounter + step);
        if (lineCounter > kGazeLineDelay) {
            line = kGazeNoLine;
            lineCounter = 0;
            return LineAction::kCancel;
        }
    }
    return LineAction::kNone;
}

// Call this only after the talk was accepted, since StepLine treats the stored line as the one she
// is speaking.
void GazeTestCore::LineRequested(uint16_t t) {
    line = t;
    lineCounter = 0;
}

// A fade of 1 takes 67 steps to reach 0, longer than the 30 the strength needs at most. The
// comparison with exactly 0 is reliable because the clamp returns its lower limit itself. The
// meter is left alone, so the camera stays close.
bool GazeTestCore::StepFadeOut(int32_t step) {
    const float s = float(step);
    strength = GazeClamp(strength - s, 0.0f, 30.0f);
    focus[0] = GazeClamp(focus[0] + 20.0f * s, 1000.0f, 1500.0f);
    focus[1] = GazeClamp(focus[1] + 20.0f * s, 1000.0f, 1500.0f);
    fade = GazeClamp(fade - 0.015f * s, 0.0f, 1.0f);
    return fade == 0.0f && strength == 0.0f;
}

uint16_t GazeTestCore::ClosingTalk() const {
    if (line == kGazeNoLine) return secondTest ? 28 : 14;
    // The closing of a reaction is the reaction + 7 (closings 8-14 and 22-28).
    if ((line >= 1 && line <= 7) || (line >= 15 && line <= 21)) return uint16_t(line + 7);
    return 7;
}

// Protagonist 3 carries the third set of cues and protagonist 2 none, as its voice sheets do.
uint32_t GazePressCue(int32_t protagonist) {
    switch (protagonist) {
    case 0: return 0x2560021;
    case 1: return 0x5860021;
    case 3: return 0x5870021;
    default: return 0;
    }
}
// Played once, when the meter is full. A result of 0 means there is no cue, and the caller then
// plays nothing.
uint32_t GazeFullCue(int32_t protagonist) {
    switch (protagonist) {
    case 0: return 0x2560020;
    case 1: return 0x5860020;
    case 3: return 0x5870020;
    default: return 0;
    }
}

// ---- the action

CActCabaretHeatEyes::CActCabaretHeatEyes(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Must come before SetupCamera, which already asks for bones by name.
    BuildGazeNameTables();
    camera_ = new CCameraStatic();
    if (CActionCameraManager* cameras = GazeCameras()) {
        const uint32_t cid = cameras->AddCamera(camera_);
        // On failure the manager has not taken the camera, so it is deleted here. On success
        // cameraId_ is set, and the destructor asks the manager to remove the camera instead of
        // deleting it.
        if (cid == kCameraIdFailure) {
            delete camera_;
            camera_ = nullptr;
        } else {
            cameraId_ = int32_t(cid);
            cameras->RequestSwitch(cameraId_, 1, 0);
        }
    }
    loader_ = new CFileBase(kGazeHitFile, 2, kFileLoadAlloc, 0);
    COwnedSIXAXISListener::Attach(&listener_, kGazeListenerSlot, kGazeListenerRow);
    if (CActCabaretManager* m = GetCabaretManager()) {
        HostessSaveRecord record(m->CurrentRecordBytes());
        core.secondTest = m->CurrentRecordBytes() != nullptr && record.Has(kHostessGaze56);
    }
    SetupCamera();
    ShowActionButton(4, 30);
    RequestScreenEffects();
    if (CActEffectEventPlay* events = GetEffectEventPlay())
        for (const int32_t e : kGazeEffectEvents) events->Play(e, false);
    if (g_CabaretGazeIntroRequested) state = 1;
    if (Human* player = GazeActor(0)) player->SetHidden(0);
}

CActCabaretHeatEyes::~CActCabaretHeatEyes() {
    FreeGazeNameTables();
    // An id of -1 means that no manager holds the camera, so this action still owns it. The
    // pointer may be null after a failed add, which delete accepts.
    if (cameraId_ != -1) {
        if (CActionCameraManager* cameras = GazeCameras()) cameras->RequestRemove(cameraId_, 0, 0);
    } else {
        delete camera_;
    }
    COwnedSIXAXISListener::Release(&listener_);
    delete loader_;
    ShowActionButton(0, 30);
    if (CScreenEffectManager* effects = GetScreenEffectManager())
        for (int32_t i = 0; i < 5; ++i)
            if (effectRequests[i] >= 0) {
                // A stop may wait for the next frame: the blocks go with this action, so they are let go first.
                if (i < 4) effects->SetCurveAndMask(kGazeEffectKinds[i], effectRequests[i], nullptr, nullptr);
                effects->StopRequest(kGazeEffectKinds[i], effectRequests[i]);
            }
    ReleaseEffectEvents();
    if (auto* cursor = dynamic_cast<CActionFirstPersonCursor*>(GetActionById(kFirstPersonCursorActionId)))
        cursor->Hide();
    ClearSceneCharacterLight();
}

// Returns 1 once the records can be used and 0 otherwise. A 0 means either still loading or
// failed, and failed_ tells the two apart. It may be called repeatedly, as the work is done only
// once.
int32_t CActCabaretHeatEyes::ParseHitData() {
    if (parsed_) return 1;
    if (failed_ || loader_ == nullptr) return 0;
    // A loader that no file manager took will never complete: it counts as a failed load.
    const bool waiting = !loader_->IsLoaded() && loader_->requestIndex != kFileRequestNone;
    if (waiting) return 0;
    // A failed load is given the result of a file that is too short, so both end in the same
    // failure path below.
    const GazeHitParse result =
        loader_->IsLoaded() && loader_->result == 1
            ? ParseGazeHitData(static_cast<const uint8_t*>(loader_->buffer), loader_->size, records)
            : GazeHitParse::kTooShort;
    delete loader_;
    loader_ = nullptr;
    if (result != GazeHitParse::kOk) {
        failed_ = true;
        return 0;
    }
    parsed_ = true;
    return 1;
}

// Reached both from the end of the fade-out and from the destructor; the flag makes sure the
// events are checked off only once.
void CActCabaretHeatEyes::ReleaseEffectEvents() {
    if (eventsReleased_) return;
    eventsReleased_ = true;
    if (CActEffectEventPlay* events = GetEffectEventPlay())
        for (const int32_t e : kGazeEffectEvents) events->CheckFinished(e);
}

bool CActCabaretHeatEyes::IsReady() {
    // A failed load reports ready so that the caller does not wait forever; IsFinished then ends
    // the action without a test.
    if (failed_) return true;
    if (const CActEffectEventPlay* events = GetEffectEventPlay())
        for (const int32_t e : kGazeEffectEvents)
            if (!events->IsStarted(e)) return false;
    if (ParseHitData() != 1) return failed_;
    if (GazeFadeRunning()) return false;
    // Everything is loaded but the screen is still covered. This starts the fade-in, and later
    // calls return false until it has run out.
    if (g_ScreenFade.alpha > 0.0f) {
        ScreenFadeStart(kGazeFadeFrames, 0.0f, kScreenFadeDefaultPriority);
        return false;
    }
    return true;
}

bool CActCabaretHeatEyes::IsFinished() {
    // After the test or a failure, the first call starts a fade to full cover, and true is
    // returned only when that fade has arrived. The action is therefore not reported finished
    // while the scene is still visible.
    if (!done && !failed_) return false;
    if (!GazeFadeRunning()) {
        if (g_ScreenFade.alpha >= 1.0f) return true;
        ScreenFadeStart(kGazeFadeFrames, 1.0f, kScreenFadeDefaultPriority);
        return false;
    }
    return false;
}

namespace {

// The midpoint of a human's eyes from its eye bones; its position raised to eye height when it has none.
bool GazeEyeMidpoint(Human* human, float out[3]) {
    // On a null human the output is left untouched, and SetupCamera relies on this to keep its
    // default points.
    if (human == nullptr) return false;
    if (human->m_motion != nullptr) {
        GazeRayScene scene;
        float matrices[kGazeBones][16];
        GazeBoneWorlds(human, matrices, scene);
        if (scene.boneWorld[1] != nullptr && scene.boneWorld[2] != nullptr) {
            // Elements 12 to 14 of a row-layout matrix hold the position. Bones 1 and 2 are the
            // two eyes.
            for (int32_t i = 0; i < 3; ++i) out[i] = (scene.boneWorld[1][12 + i] + scene.boneWorld[2][12 + i]) * 0.5f;
            return true;
        }
    }
    EntityVec4 pos;
    human->GetPosition(&pos);
    out[0] = pos.x;
    out[1] = pos.y + 1.6f;
    out[2] = pos.z;
    return true;
}

}  // namespace

void CActCabaretHeatEyes::SetupCamera() {
    Human* player = GazeActor(0);
    float p[3] = {}, h[3] = {0.0f, 0.0f, 1.0f};
    GazeEyeMidpoint(player, p);
    GazeEyeMidpoint(GazeActor(1), h);
    if (player != nullptr) {
        // A little ahead of the player's eyes, along the first axis of his heading.
        const float a = float(player->GetAngle()) * kGazeAngleToRadians;
        p[0] += 0.15f * std::cos(a);
        p[2] -= 0.15f * std::sin(a);
    }
    eye[0] = p[0];
    eye[1] = p[1];
    eye[2] = p[2];
    // The camera looks along its -Z axis; the yaw that points it at the hostess's eyes.
    const float startYaw = std::atan2(-(h[0] - p[0]), -(h[2] - p[2])) * 180.0f / 3.14159265358979f;
    // A hostess straight ahead along -Z gives a start yaw of 0, and one along +X gives -90.
    // StartAt must run before UpdateCamera, which reads the angles it sets.
    core.StartAt(startYaw);
    UpdateCamera();
}

void CActCabaretHeatEyes::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kGazePassMask, 1);
}

void CActCabaretHeatEyes::UpdateCamera() {
    // With keyboard and mouse the mouse looks around, within the same limits as the stick.
    if (const InputMouse* mouse = ActiveMouse()) {
        core.yaw = std::fmax(core.yawMin, std::fmin(core.yawMax, core.yaw - mouse->GetMoveX()));
        core.pitch = std::fmax(core.pitchMin, std::fmin(core.pitchMax, core.pitch - mouse->GetMoveY()));
    }
    const float yaw = core.yaw * kGazeDegreesToAngle * kGazeAngleToRadians;
    const float pitch = core.pitch * kGazeDegreesToAngle * kGazeAngleToRadians;
    // The third axis of the yaw-then-pitch rotation.
    const float axis[3] = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    // The target lies 0.9 units ahead of the eye point, against the axis because the camera looks
    // along -Z.
    for (int32_t i = 0; i < 3; ++i) cameraTarget[i] = eye[i] - 0.9f * axis[i];
    // The camera leans in as the meter fills. The factor goes from 1 at empty to 0.75 at full, so
    // its distance to the target shrinks from 0.9 to 0.675.
    const float k = 0.75f + 0.25f * (1.0f - core.meter);
    for (int32_t i = 0; i < 3; ++i) cameraEye[i] = cameraTarget[i] + (eye[i] - cameraTarget[i]) * k;
    // Without a camera the eye and target are still computed above, since the gaze ray and the
    // closing talk use them.
    if (camera_ != nullptr) {
        for (int32_t i = 0; i < 3; ++i) {
            camera_->m_eye[i] = cameraEye[i];
            camera_->m_target[i] = cameraTarget[i];
        }
        camera_->SetFovDegrees(core.fov);
    }
}

void CActCabaretHeatEyes::PickGazedPart() {
    GazeRayScene scene;
    Human* hostess = GazeActor(1);
    CActCabaretManager* m = GetCabaretManager();
    if (hostess != nullptr && hostess->m_motion != nullptr) {
        float matrices[kGazeBones][16];
        GazeBoneWorlds(hostess, matrices, scene);
        const int32_t motion = hostess->m_motion->GetMotionId();
        // During these two motions the arm and hand parts cannot be picked, so the ray passes
        // through to what lies behind them.
        scene.skipArmAndHandParts = motion == 4329 || motion == 4331;
        // For hostess 1 the arm parts stay out of the pick until her record has the kHostessGaze56
        // flag.
        if (m != nullptr && m->param.currentHostess == 1 && m->CurrentRecordBytes() != nullptr)
            scene.skipArmParts = !HostessSaveRecord(m->CurrentRecordBytes()).Has(kHostessGaze56);
        const float dir[3] = {cameraTarget[0] - cameraEye[0], cameraTarget[1] - cameraEye[1],
                              cameraTarget[2] - cameraEye[2]};
        // The direction runs from camera eye to target and is not normalised: its length is 0.9
        // with an empty meter and 0.675 with a full one.
        core.gazed = PickGazeSphere(records, scene, cameraEye, dir);
    } else {
        core.gazed = -1;
    }
    // Part 0 stands in when nothing was hit. Readers test gazed first, so it is not mistaken for a
    // real part.
    core.gazedPart = core.gazed >= 0 ? records[core.gazed].part : 0;
}

// Turns her head by the eye contact angles for the current camera. If an eye bone is absent
// nothing changes; if no angles can be found, the last ones are applied again.
void CActCabaretHeatEyes::UpdateHostessLook() {
    Human* hostess = GazeActor(1);
    if (hostess == nullptr || hostess->m_motion == nullptr) return;
    GazeRayScene scene;
    float matrices[kGazeBones][16];
    GazeBoneWorlds(hostess, matrices, scene);
    const float* right = scene.boneWorld[1];
    const float* left = scene.boneWorld[2];
    if (right == nullptr || left == nullptr) return;
    int32_t pitch = 0, yaw = 0;
    if (GazeEyeContactAngles(right + 12, left + 12, left, cameraEye, cameraTarget, pitch, yaw)) {
        hostessHeadPitch = pitch;
        hostessHeadYaw = yaw;
    }
    // Her draw takes the turn within its own limits.
    if (hostess->m_humanDraw != nullptr) hostess->m_humanDraw->SetHeadTurn(hostessHeadYaw, hostessHeadPitch);
}

// Returns true only if the talk exists and was accepted. StepState changes state or line only on
// true, so a refused request is simply repeated on a later frame.
bool CActCabaretHeatEyes::RequestHostessTalk(uint16_t number) {
    CActCabaretManager* m = GetCabaretManager();
    CCCC* talk = GetCCCC();
    if (m == nullptr || talk == nullptr) return false;
    const int32_t speaker = m->param.GetActorEntityId(1);
    const int32_t player = m->param.GetActorEntityId(0);
    if (!talk->HasTalk(speaker, number, kGazeTalkVariant, player)) return false;
    return talk->RequestTalk(speaker, number, kGazeTalkVariant, player, 1) != 0;
}

// State 0 requests the opening talk, 1 waits for it, 2 runs the test, 3 fades the effects, 4 waits
// for the closing talk and 5 is the end.
void CActCabaretHeatEyes::StepState() {
    // A double-step frame counts as two steps, so meter, delays and fades take the same time at
    // either frame rate.
    const int32_t step = FrameDoubleStep != 0 ? 2 : 1;
    CCCC* talk = GetCCCC();
    // Read once before the switch, so a talk requested during this frame is first seen as running
    // on the next one.
    const bool talkRunning = talk != nullptr && talk->IsTalkBusy();
    switch (state) {
    case 0:
        if (RequestHostessTalk(0)) {
            g_CabaretGazeIntroRequested = true;
            state = 1;
        }
        break;
    case 1:
        if (talkRunning) break;
        if (auto* cursor = dynamic_cast<CActionFirstPersonCursor*>(GetActionById(kFirstPersonCursorActionId)))
            cursor->Show();
        state = 2;
        break;
    case 2: {
        GazeTestInput in;
        const PadButtonState* pad = listener_ != nullptr ? listener_->GetInputState() : nullptr;
        if (pad != nullptr) {
            in.holding = (pad->held & vqd::ePadCircle) != 0;
            in.newPress = PadTestButtons(pad, vqd::ePadCircle) != 0;
            // A listener above this one may have taken a stick axis: only the axes it left are read.
            const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : kGazeStickAxes;
            in.hasX = (axes & kGazeStickX) != 0;
            in.hasY = (axes & kGazeStickY) != 0;
            in.stickX = pad->left_x;
            in.stickY = pad->left_y;
        }
        in.invertYaw = CSystemData::GetOption(g_pSystemData, 11) != 0;
        in.invertPitch = CSystemData::GetOption(g_pSystemData, 10) != 0;
        in.step = step;
        bool cue = false;
        // The meter has just been stepped with the old pick; the line logic below already sees the
        // new one.
        if (core.StepInput(in, cue)) PickGazedPart();
        CSpriteCommand prompt;
        prompt.SetParam(0, kGazeButtonPrompt);
        prompt.Submit();
        if (cue)
            if (const uint32_t c = GazePressCue(GetCurrentProtagonist())) snd_cue::Play(c, nullptr, 0, 0);
        switch (core.StepLine(talkRunning, step)) {
        case GazeTestCore::LineAction::kRequest:
            if (RequestHostessTalk(core.WantedLine())) core.LineRequested(core.WantedLine());
            break;
        case GazeTestCore::LineAction::kCancel:
            if (talk != nullptr) talk->CancelTalk(GetCabaretManager() != nullptr ? GetCabaretManager()->param.GetActorEntityId(1) : 0);
            break;
        case GazeTestCore::LineAction::kNone: break;
        }
        if (core.meter >= 1.0f) {
            if (const uint32_t c = GazeFullCue(GetCurrentProtagonist())) snd_cue::Play(c, nullptr, 0, 0);
            if (auto* cursor = dynamic_cast<CActionFirstPersonCursor*>(GetActionById(kFirstPersonCursorActionId)))
                cursor->Hide();
            state = 3;
        }
        break;
    }
    case 3:
        // This state repeats until the closing talk is accepted. Further calls are harmless, as
        // the values stay clamped and the events are released only once.
        if (core.StepFadeOut(step)) ReleaseEffectEvents();
        if (core.fade == 0.0f && core.strength == 0.0f && RequestHostessTalk(core.ClosingTalk())) {
            // The closing talk starts from the gaze view.
            if (CMsgCamera* talkCamera = talk != nullptr ? talk->GetTalkCamera() : nullptr) {
                for (int32_t i = 0; i < 3; ++i) {
                    talkCamera->m_eye[i] = cameraEye[i];
                    talkCamera->m_target[i] = cameraTarget[i];
                }
                talkCamera->SetFovDegrees(core.fov);
                talkCamera->mode = kGazeTalkCameraFree;
                talkCamera->SetFocus(0, 128, 0.0f);
            }
            state = 4;
        }
        break;
    case 4:
        // While another camera is showing, its view is copied into the gaze camera. UpdateCamera
        // has already written to that camera this frame, so the copy made here is the one that
        // stands.
        if (CActionCameraManager* cameras = GazeCameras(); cameras != nullptr && camera_ != nullptr)
            if (const CCameraBase* current = cameras->GetCurrentCamera(); current != nullptr && current != camera_) {
                for (int32_t i = 0; i < 3; ++i) {
                    camera_->m_eye[i] = current->m_eye[i];
                    camera_->m_target[i] = current->m_target[i];
                }
                camera_->SetFov(current->GetFov());
            }
        if (!talkRunning) {
            done = true;
            state = 5;
        }
        break;
    default: break;
    }
}

void CActCabaretHeatEyes::RequestScreenEffects() {
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects == nullptr) return;
    // Parameter records, word by word; the kinds read as much of them as their parameters take.
    alignas(16) uint32_t glow[128] = {}, blur[128] = {};
    // Copies the bits of a float into a word of the record; assigning it directly would convert
    // the number to an integer.
    const auto put = [](uint32_t* r, int32_t at, float v) { std::memcpy(&r[at], &v, 4); };
    glow[0] = 0xFFFFFFFFu;  // colour 255, 255, 255, 255
    put(glow, 1, 0.5f);
    put(glow, 2, 0.5f);
    glow[5] = 4;
    put(blur, 0, 1.2f);
    put(blur, 1, 0.005f);
    put(blur, 2, 10.0f);
    blur[3] = 255;
    put(blur, 4, 1.0f);
    put(blur, 5, 10.0f);
    blur[6] = 255;
    put(blur, 12, 1.0f);
    ScreenEffectTiming still;
    still.flags = 2;
    // The first two requests hold steady at parameter 0. The next two have the same kinds but fade
    // over 30 frames and follow the strength, which PostUpdate passes on.
    effectRequests[0] = effects->Request(1, still, glow, 0.0f, 1.0f);
    effectRequests[1] = effects->Request(3, still, blur, 0.0f, 1.0f);
    ScreenEffectTiming faded = still;
    faded.fadeIn = faded.fadeOut = 30;
    put(glow, 6, -1.5f);
    effectRequests[2] = effects->Request(1, faded, glow, 0.0f, 60.0f);
    effectRequests[3] = effects->Request(3, faded, blur, 0.0f, 60.0f);
    // Both requests of each kind share the kind's parameter block.
    UpdateFocusBlocks();
    // The effects are given the address of a member, so later changes by UpdateFocusBlocks reach
    // them without a new request. Kind 1 uses block 0 and the other kind block 1.
    for (int32_t i = 0; i < 4; ++i)
        if (effectRequests[i] >= 0)
            effects->SetCurveAndMask(kGazeEffectKinds[i], effectRequests[i], nullptr,
                                     &focusBlocks[kGazeEffectKinds[i] == 1 ? 0 : 1]);
    // The colour correction starts from the look it has now and blends only its first tone group, whose
    // two strengths rise to 1.3; the rest of the grading stays as the club set it.
    effects->EnsureEffect(kScreenEffectColorCorrect);
    ColorCorrectParams tone;
    if (const CScreenEffectBase* current = effects->Effect(kScreenEffectColorCorrect)) current->GetParams(&tone);
    tone.flags = kGazeToneGroup;
    tone.tone[0].scA = tone.tone[0].scB = kGazeToneStrength;
    effectRequests[4] = effects->Request(kScreenEffectColorCorrect, faded, &tone, 0.0f, 60.0f);
}

void CActCabaretHeatEyes::UpdateFocusBlocks() {
    constexpr float kFactor = 1.0f;
    for (int32_t i = 0; i < 2; ++i) {
        focusBlocks[i].scale = core.focus[i];
        std::memcpy(&focusBlocks[i].value, &kFactor, sizeof kFactor);
    }
}

// Scales the first colour component of the gradation layers and the factor of the eye particles.
// The scaled colour is written back into the live request, so a fade below 1 works on the result
// of the previous frame, while a fade of 1 leaves it as it is.
void GazeFadeEffects(float fade) {
    if (CScreenEffectManager* effects = GetScreenEffectManager())
        if (CScreenEffectBase* gradation = effects->Effect(kScreenEffectGradation))
            for (CScreenEffectAnimation* a : gradation->slots)
                if (auto* request = dynamic_cast<CScreenEffectAnimationOf<GradationParams>*>(a))
                    for (GradationLayer& layer : request->params.layers)
                        for (GradationFrame* frame : {&layer.from, &layer.to})
                            frame->colour[0] = ScreenEffectTruncI32(float(frame->colour[0]) * fade);
    // Instances are asked for by index until null comes back, so any number of them is covered,
    // including none.
    if (CActionPtcMan* particles = GetPtcManager())
        for (int32_t n = 0; CPtcInstance* eye = particles->FindInstanceById(kGazeEyeParticle, n); ++n) eye->SetFactor(fade);
}

// Before the hit data is parsed only the light is updated. Afterwards the order matters: the
// camera must be placed before StepState casts the gaze ray, and the focus blocks are filled last
// so that they carry this frame's values.
void CActCabaretHeatEyes::PostUpdate() {
    if (parsed_) {
        if (CScreenEffectManager* effects = GetScreenEffectManager())
            for (int32_t i = 0; i < 5; ++i)
                if (effectRequests[i] >= 0)
                    effects->SetParam(kGazeEffectKinds[i], effectRequests[i], i < 2 ? 0.0f : core.strength);
        // The opening effect events end once the test can run.
        if (CActEffectEventPlay* events = GetEffectEventPlay())
            for (const int32_t e : kGazeEffectEvents)
                if (!events->IsStopping(e)) events->Stop(e);
        // While a screen fade runs nothing moves, the light included.
        if (GazeFadeRunning()) return;
        UpdateCamera();
        GazeFadeEffects(core.fade);
        StepState();
        UpdateFocusBlocks();
    }
    UpdateGazeLight();
}

// Places the light beside the player, at right angles to the line towards the hostess. With the
// player at the origin, the hostess at (0, 0, 2) and club 0, the side vector is (1, 0, 0) and the
// light stands at (-0.2, 0, 0) with intensity 0.7. A club outside 0 to 2 uses the fallback values.
bool GazeLight(const float hostess[3], const float player[3], int32_t club, float from[3], float& intensity) {
    struct ClubLight {
        float side, rise, intensity;
    };
    static constexpr ClubLight kClubs[3] = {{-0.2f, 0.0f, 0.7f}, {-0.2f, 0.0f, 2.0f}, {0.2f, 0.0f, 0.7f}};
    constexpr ClubLight kOther = {1.0f, 1.0f, 1.0f};
    const ClubLight& c = club >= 0 && club < 3 ? kClubs[club] : kOther;
    float n[3] = {hostess[0] - player[0], hostess[1] - player[1], hostess[2] - player[2]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    intensity = c.intensity;
    // Both at the same spot give no direction to divide by. The intensity is already set then, but
    // the position is not, so the caller must heed the result.
    if (!(length > 0.0f)) return false;
    for (float& v : n) v /= length;
    const float q[3] = {n[2], 0.0f, -n[0]};
    for (int32_t i = 0; i < 3; ++i) from[i] = player[i] + c.side * q[i];
    from[1] += c.rise;
    return true;
}

void CActCabaretHeatEyes::UpdateGazeLight() {
    const CActCabaretManager* m = GetCabaretManager();
    Human* hostess = GazeActor(1);
    Human* player = GazeActor(0);
    // If anyone is absent, the light keeps its last setting, as it does when GazeLight finds no
    // direction.
    if (m == nullptr || hostess == nullptr || player == nullptr) return;
    EntityVec4 a, b;
    hostess->GetPosition(&a);
    player->GetPosition(&b);
    const float to[3] = {a.x, a.y, a.z}, at[3] = {b.x, b.y, b.z};
    float from[3];
    float intensity = 0.0f;
    if (GazeLight(to, at, m->param.club, from, intensity)) SetSceneCharacterLight(from, to, intensity);
}

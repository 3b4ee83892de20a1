// The club's camera (scene set-ups, pans, pair views, the talk camera), its light sets and screen effect, the
// voices and ambience, and the receipt drawn when a visit is paid.
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/minigame/01Cabaret/club_presentation_shared.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "src/camera/camera_manager.h"
#include "src/cse/msg_params.h"
#include "src/effect/screen_effect_manager.h"
#include "src/cse/font.h"
#include "src/hud/money_board.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_camera.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

using namespace club_presentation_shared;

namespace {

constexpr const char* kReceiptProject = "pjs_kyaba_receipt";
// Talk camera modes: free (it takes the view it is given) and the one a talk script keeps to itself.
constexpr int32_t kPresTalkCameraFree = 1, kPresTalkCameraScripted = 9;
constexpr uint32_t kReceiptOpenCue = 0x10011;
constexpr uint32_t kReceiptCloseCue = 0x10000;
constexpr int32_t kReceiptCloseAnim = 2;
constexpr int32_t kClubScreenEffectKind = 3;
// A full turn is 65536 angle units, so 16384 units give 90 degrees. Anchor headings are converted
// with this factor even where the result serves as a field of view or a number of seconds.
constexpr float kPresDegreesPerAngle = 360.0f / 65536.0f;

// No talk object counts as a closed talk.
bool PresTalkOpen() {
    CCCC* talk = GetCCCC();
    return talk != nullptr && talk->IsTalkBusy();
}

// Looks the manager up afresh on each call. The cast yields null when the action is absent or of
// another type, so callers test the result before use.
CActionCameraManager* PresCameras() {
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

}  // namespace

// ================================================================ camera, light sets, screen effect

CabaretCameraView CabaretBlendViews(const CabaretCameraView& a, const CabaretCameraView& b, float t) {
    // t is not clamped here: 0 gives a, 1 gives b, and a value outside that range runs on past the
    // end views.
    CabaretCameraView v;
    for (int32_t i = 0; i < 3; ++i) {
        v.eye[i] = a.eye[i] + (b.eye[i] - a.eye[i]) * t;
        v.target[i] = a.target[i] + (b.target[i] - a.target[i]) * t;
    }
    v.fovDegrees = a.fovDegrees + (b.fovDegrees - a.fovDegrees) * t;
    return v;
}

// Half a cosine wave: 0 gives 0, 0.25 gives about 0.146, 0.5 gives 0.5 and 1 gives 1, with no
// speed at either end. Past 1 the curve turns back down, which is why callers clamp x first.
float CabaretSmoothStep(float x) { return 0.5f - std::cos(x * 3.14159265358979f) * 0.5f; }

// Answers -1 when there is no duration to pan over, which UpdateCamera reads as "no pan". The
// negated test also catches a NaN duration. With timer 30 and duration 120 the result is 0.25, or
// about 0.146 when eased; past the duration it stays at 1.
float CabaretPanBlend(float timer, float durationFrames, bool eased) {
    if (!(durationFrames > 0.0f)) return -1.0f;
    float t = std::fmax(0.0f, std::fmin(1.0f, timer / durationFrames));
    return eased ? CabaretSmoothStep(t) : t;
}

// Maps a camera set-up to the light file set that goes with it; set-ups not listed share set 0.
int32_t CabaretLightSetOfSetup(int32_t setup) {
    switch (setup) {
    case 3: case 8: case 10: case 12: case 16: case 18: case 20: return 3000;
    case 4: return 3001;
    case 5: return 3002;
    default: return 0;
    }
}

namespace {

// A set-up's view from its anchors: eye = the eye anchor, target = the target anchor, field of view = the
// target anchor's heading; the pair's pan duration = the heading of the eye anchor of k + 1, as seconds.
bool SetupView(const CActCabaretManager& m, int32_t setup, CabaretCameraView& v) {
    // Both anchors must exist. On failure v is left as it was, so callers must check the result
    // before they use the view.
    Entity* eye = PresEntity(m.param.GetCameraEyeEntityId(setup));
    Entity* target = PresEntity(m.param.GetCameraTargetEntityId(setup));
    if (eye == nullptr || target == nullptr) return false;
    EntityVec4 e, t;
    eye->GetPosition(&e);
    target->GetPosition(&t);
    v.eye[0] = e.x; v.eye[1] = e.y; v.eye[2] = e.z;
    v.target[0] = t.x; v.target[1] = t.y; v.target[2] = t.z;
    // The cast to 16 bits makes the heading signed: 8192 gives 45 degrees, while headings from
    // 32768 up come out negative.
    v.fovDegrees = float(int16_t(target->GetAngle())) * kPresDegreesPerAngle;
    return true;
}

// A heading of 364 units is about 2 degrees, read as 2 seconds, so about 120 frames. A missing
// anchor gives 0, which CabaretPanBlend turns into "no pan".
float PanFrames(const CActCabaretManager& m, int32_t setup) {
    Entity* eye = PresEntity(m.param.GetCameraEyeEntityId(setup + 1));
    return eye != nullptr ? float(int16_t(eye->GetAngle())) * kPresDegreesPerAngle * 60.0f : 0.0f;
}

// The talk camera takes the manager camera's view and holds it (free mode, no blend of its own), unless a
// talk script keeps it to itself.
void GiveTalkCameraView(CMsgCamera* talkCamera, const CCameraStatic& camera) {
    SetCameraEyeTarget(talkCamera, camera.m_eye, camera.m_target);
    talkCamera->SetFov(camera.GetFov());
    if (talkCamera->mode != kPresTalkCameraScripted) talkCamera->mode = kPresTalkCameraFree;
    talkCamera->SetFocus(0, 128, 0.0f);
}

void ApplyView(CActCabaretManager& m, const CabaretCameraView& v) {
    CCameraStatic* camera = m.presentation.camera;
    if (camera == nullptr) return;
    SetCameraEyeTarget(camera, v.eye, v.target);
    // The set-up's field of view goes to the camera as a 16-bit angle (the camera keeps radians).
    camera->SetFovAngle16(int32_t(std::lround(v.fovDegrees / kPresDegreesPerAngle)));
    // A talk camera that films the scene follows the manager's view.
    CCCC* talk = GetCCCC();
    CMsgCamera* talkCamera = talk != nullptr ? talk->GetTalkCamera() : nullptr;
    // The talk camera is fed from the manager's camera and not from v, so it also receives the
    // fallback eye and target when SetCameraEyeTarget had to replace an unusable view.
    if (talkCamera != nullptr && talkCamera->IsCurrent() != 0) GiveTalkCameraView(talkCamera, *camera);
}

// While a talk films with its own camera, the manager's camera copies it (and keeps doing so once the talk
// has closed, until a talk without a camera runs).
bool FollowTalkCamera(CActCabaretManager& m) {
    // The flag changes only while a talk is busy, which is what makes it outlast the talk. A true
    // result ends UpdateCamera early, so the pan and blend timer stands still as long as the talk
    // camera is followed.
    CCCC* talk = GetCCCC();
    if (talk != nullptr && talk->IsTalkBusy()) {
        CMsgCamera* talkCamera = talk->GetTalkCamera();
        if (talkCamera != nullptr && talkCamera->IsCurrent() != 0) m.flags |= kCabaretTalkCamera;
        else m.flags &= ~kCabaretTalkCamera;
    }
    if ((m.flags & kCabaretTalkCamera) == 0) return false;
    CActionCameraManager* cameras = PresCameras();
    const CCameraBase* current = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    // When the manager's own camera is the current one there is nothing to copy, and source and
    // destination would be the same memory.
    if (current != nullptr && m.presentation.camera != nullptr && current != m.presentation.camera) {
        std::memcpy(m.presentation.camera->m_eye, current->m_eye, sizeof current->m_eye);
        std::memcpy(m.presentation.camera->m_target, current->m_target, sizeof current->m_target);
        m.presentation.camera->SetFov(current->GetFov());
    }
    return true;
}

// Turns the gauge into a position between two set-ups. Each display step is 1/80, and the fill
// adds the part of a step on top (0.0125 is 1/80): display 40 with fill 51 gives 0.5 + 0.0025 =
// 0.5025. Without a heart the result is 0, the first set-up's view.
float AffectionFraction(const CActCabaretManager& m) {
    const CActCabaretHeart* heart = m.Heart();
    return heart != nullptr ? heart->gauge.fill / 255.0f * 0.0125f + float(heart->gauge.display) / 80.0f : 0.0f;
}

// A pair is two neighbouring set-ups, k and k + 1, which is why the selectable pairs go up in
// twos: 16 with 17, 18 with 19, 20 with 21. If either view is missing, v stays untouched.
bool PairView(const CActCabaretManager& m, int32_t k, float t, CabaretCameraView& v) {
    CabaretCameraView a, b;
    if (!SetupView(m, k, a) || !SetupView(m, k + 1, b)) return false;
    v = CabaretBlendViews(a, b, t);
    return true;
}

}  // namespace

// Writes a view that has a direction. If eye and target coincide, or a coordinate is infinite or
// NaN, both points are replaced together, since a fallback eye with the original target could
// still coincide or point anywhere.
void SetCameraEyeTarget(CCameraBase* camera, const float eye[3], const float target[3]) {
    if (camera == nullptr) return;
    bool usable = eye[0] != target[0] || eye[1] != target[1] || eye[2] != target[2];
    // The comparison above lets NaN through, because NaN is unequal to everything, so finiteness
    // needs its own test.
    for (int32_t i = 0; i < 3; ++i) usable = usable && std::isfinite(eye[i]) && std::isfinite(target[i]);
    static constexpr float kFallbackEye[3] = {0.0f, 0.5f, 2.0f};
    static constexpr float kFallbackTarget[3] = {0.0f, 0.0f, 0.0f};
    const float* e = usable ? eye : kFallbackEye;
    const float* t = usable ? target : kFallbackTarget;
    for (int32_t i = 0; i < 3; ++i) {
        camera->m_eye[i] = e[i];
        camera->m_target[i] = t[i];
    }
    camera->m_eye[3] = 0.0f;
    camera->m_target[3] = 0.0f;
}

// Creates the manager's static camera and hands it to the camera manager. The id serves later
// switch and removal requests, the pointer lets ApplyView write views into it. Without a camera
// manager neither field changes.
void CabaretRegisterCamera(CActCabaretManager& m) {
    CActionCameraManager* cameras = PresCameras();
    if (cameras == nullptr) return;
    auto* camera = new CCameraStatic();
    camera->SetNameAndRegister("CCameraStatic");
    const uint32_t id = cameras->AddCamera(camera);
    // The camera manager has not taken the camera on, so it is still ours to delete.
    if (id == kCameraIdFailure) {
        delete camera;
        return;
    }
    m.cameraId = int32_t(id);
    m.presentation.camera = camera;
}

// Removal goes by id through the camera manager, so nothing is deleted here. Clearing the pointer
// with the id keeps ApplyView from writing to a camera on its way out, and makes a second call do
// nothing.
void CabaretRemoveCamera(CActCabaretManager& m) {
    if (m.cameraId < 0) return;
    if (CActionCameraManager* cameras = PresCameras()) cameras->RequestRemove(m.cameraId, 0, 0);
    m.cameraId = -1;
    m.presentation.camera = nullptr;
}

// Picks the scene's set-up, applies its view and makes the manager's camera current. Returns false
// if an anchor is missing, with currentCamera unchanged; a scene without a camera is a success
// that leaves the view alone.
bool CActCabaretManager::SetSceneCamera() {
    CActCabaretManager& m = *this;
    const CabaretSceneSetting* scene = PresScene(m);
    int32_t setup = scene != nullptr ? scene->cameraSetup : kCabaretCameraNone;
    // In a hostess's entry talk the script byte for that talk overrides the scene's choice: 0, 1
    // and 2 select set-ups 16, 18 and 20. Other byte values keep the scene's set-up.
    if ((m.flags & kCabaretEntryTalkAsked) != 0 && m.GetSpeakerRole() == kPresRoleHostess && m.talkNumber < 32) {
        const int32_t v = m.scriptBytes[m.talkNumber];
        if (v >= 0 && v <= 2) setup = 16 + 2 * v;
    }
    // Stored before the anchors are checked. ResetToSceneCamera and SelectPairCamera return to
    // this value and SelectSceneLights derives the lights from it, so the lights must be chosen
    // after this call.
    m.sceneCamera = setup;
    if (setup == kCabaretCameraNone) {
        m.currentCamera = setup;
        return true;
    }
    CabaretCameraView view;
    if (!SetupView(m, setup, view)) return false;
    ApplyView(m, view);
    if (CActionCameraManager* cameras = PresCameras(); cameras != nullptr && m.cameraId >= 0 &&
                                                       cameras->GetCurrentCameraId() != m.cameraId)
        cameras->RequestSwitch(m.cameraId, 1, 0);
    m.currentCamera = setup;
    // Pans, pair blends and the cut-in share this one timer, so a new scene restarts it and drops
    // a cut-in still under way.
    m.presentation.cameraTimer = 0.0f;
    m.cutInCamera = kCabaretCameraNone;
    m.presentation.cutInReturning = false;
    return true;
}

// Runs once per update. The heat-eyes action and a filming talk camera take precedence and end it
// early. Otherwise a pan, an affection view or a pair blend yields a view, a cut-in replaces it,
// and the result is applied once at the end.
void CActCabaretManager::UpdateCamera() {
    CActCabaretManager& m = *this;
    if (GetActionById(kCabaretHeatEyesActionId) != nullptr) return;
    if (FollowTalkCamera(m)) return;
    CabaretPresentationState& p = m.presentation;
    // The timer counts 60 Hz frames: at half frame rate it moves two a frame.
    const float step = g_FrameRateRatioInverse > 0.0f ? g_FrameRateRatioInverse : 1.0f;
    const int32_t k = m.currentCamera;
    CabaretCameraView view;
    bool have = false;
    if (m.pairedCamera == kCabaretCameraNone) {
        if (k == 8 || k == 10 || k == 12 || k == 14 || k == 22 || k == 24 || k == 26) {
            // Only the greeting scene eases its pan; other scenes move at constant speed. The
            // timer may run on past the duration, since the blend stops at 1.
            const float t = CabaretPanBlend(p.cameraTimer, PanFrames(m, k), m.currentScene == kSceneGreeting);
            if (t >= 0.0f) {
                have = PairView(m, k, t, view);
                p.cameraTimer += step;
            }
        } else if (k == 16 || k == 18 || k == 20) {
            // These pairs do not run on the timer: the camera sits between the two set-ups where
            // the affection gauge puts it and moves as the gauge does.
            if (m.Heart() != nullptr) have = PairView(m, k, AffectionFraction(m), view);
        }
    } else {
        // Both pairs are sampled at the same affection, then blended over 180 frames, three
        // seconds. At frame 60 the eased blend is 0.25, at frame 90 it is 0.5.
        const float t = AffectionFraction(m);
        CabaretCameraView a, b;
        if (PairView(m, k, t, a) && PairView(m, m.pairedCamera, t, b)) {
            const float blend = CabaretSmoothStep(std::fmax(0.0f, std::fmin(1.0f, p.cameraTimer / 180.0f)));
            view = CabaretBlendViews(a, b, blend);
            have = true;
            // The target pair becomes the current one. For 16, 18 and 20 the next update computes
            // the same affection view without a blend, so the picture does not jump.
            if (blend >= 1.0f) {
                m.currentCamera = m.pairedCamera;
                m.pairedCamera = kCabaretCameraNone;
                p.cameraTimer = 0.0f;
            } else {
                p.cameraTimer += step;
            }
        }
    }
    // Comes after the pan and pair views because it overwrites them while a cut-in is set.
    if (m.cutInCamera != kCabaretCameraNone) {
        CabaretCameraView a, c;
        if (SetupView(m, m.currentCamera, a) && SetupView(m, m.cutInCamera, c)) {
            // The cut-in moves from the current set-up's own view to the waiter's set-up and back.
            const float b = CabaretSmoothStep(std::fmax(0.0f, std::fmin(1.0f, p.cameraTimer / 300.0f)));
            view = CabaretBlendViews(a, c, b);
            have = true;
        }
        // Counts up on the way out and down on the way back, even when an anchor is missing, so a
        // returning cut-in still comes to its end.
        p.cameraTimer += p.cutInReturning ? -step : step;
        if (p.cameraTimer <= 0.0f) {
            p.cameraTimer = 0.0f;
            // Zero ends the cut-in only on the way back; on the way out it is merely the starting
            // point.
            if (p.cutInReturning) m.cutInCamera = kCabaretCameraNone;
        }
        // Holding the timer at 300 keeps the camera on the cut-in set-up, and lets the return
        // start moving at once instead of first counting down the time spent waiting.
        if (p.cameraTimer > 300.0f) p.cameraTimer = 300.0f;
    }
    // When no branch produced a view, the camera keeps the one it has.
    if (have) ApplyView(m, view);
}

// Unlike ApplyView, this hands the view over whether or not the talk camera is the current one.
void CabaretHandViewToTalkCamera(CActCabaretManager& m) {
    CCCC* talk = GetCCCC();
    CMsgCamera* talkCamera = talk != nullptr ? talk->GetTalkCamera() : nullptr;
    const CCameraStatic* camera = m.presentation.camera;
    if (talkCamera == nullptr || camera == nullptr) return;
    GiveTalkCameraView(talkCamera, *camera);
}

void CActCabaretManager::ResetToSceneCamera() {
    // A talk camera that a script moved drops its keys and clip and frames the talk afresh.
    CCCC* talk = GetCCCC();
    if (CMsgCamera* talkCamera = talk != nullptr ? talk->GetTalkCamera() : nullptr) {
        talkCamera->ClearKeys();
        talkCamera->StopMotionClip();
        talkCamera->Reframe();
    }
    // Only the selection changes here; the camera moves when a later UpdateCamera computes a view
    // for it.
    currentCamera = sceneCamera;
    presentation.cameraTimer = 0.0f;
}

// Set-ups 22, 24 and 26 are the first halves of pairs that UpdateCamera pans through, and -1 goes
// back to the scene's own set-up.
void CActCabaretManager::SelectPanCamera(int32_t value) {
    switch (value) {
    case -1: currentCamera = sceneCamera; break;
    case 0: currentCamera = 22; break;
    case 1: currentCamera = 24; break;
    case 2: currentCamera = 26; break;
    default: break;  // any other value only restarts the pan
    }
    presentation.cameraTimer = 0.0f;
}

void CActCabaretManager::SelectPairCamera(int32_t value) {
    // A blend still on its way is finished at once before the next one starts.
    if (pairedCamera != kCabaretCameraNone) currentCamera = pairedCamera;
    // Value 1 selects 18, so UpdateCamera blends from the current pair to the view between set-ups
    // 18 and 19.
    if (value >= 0 && value <= 2) pairedCamera = 16 + 2 * value;
    else if (uint8_t(value) == 255) pairedCamera = sceneCamera;  // the script's byte 255 (-1 signed)
    presentation.cameraTimer = 0.0f;
}

namespace {

// Switches the light manager to a light file set and blends into it when it switched.
void SwitchClubLightSet(CActCabaretManager& m, int32_t lightSet) {
    // Recorded even when there is no light manager or it does not switch.
    m.lightSet = lightSet;
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr && lights->SwitchLightFiles(lightSet, lightSet, 1) == 1) lights->StartLightBlend();
}

}  // namespace

// Values 0 to 2 select sets 3000 to 3002; any other value is ignored and the current lights stay.
void CActCabaretManager::SetLightSet(int32_t value) {
    if (value >= 0 && value <= 2) SwitchClubLightSet(*this, 3000 + value);
}

void CActCabaretManager::SelectSceneLights() {
    // A set-up without a room light set of its own takes set 0, so no scene keeps the last one's lights.
    SwitchClubLightSet(*this, CabaretLightSetOfSetup(sceneCamera));
}

void CActCabaretManager::StartClubScreenEffect() {
    CActCabaretManager& m = *this;
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects == nullptr) return;
    // An effect from an earlier call is stopped first, because its handle is about to be
    // overwritten and could not be stopped afterwards.
    if (m.screenEffects[0] >= 0) effects->StopRequest(kClubScreenEffectKind, m.screenEffects[0]);
    // The block mixes floats and integers in 32-bit words, so floats are copied in as bit
    // patterns; plain assignment would convert 0.16 to 0. Words 0 to 2, 4, 5 and 12 hold floats,
    // word 3 holds an integer, and the rest stay zero.
    uint32_t block[16] = {};
    const float head[3] = {4.0f, 0.16f, 2.45f};
    std::memcpy(block, head, sizeof head);
    block[3] = 255;
    const float tail[2] = {0.015f, 0.0f};
    std::memcpy(block + 4, tail, sizeof tail);
    const float one = 1.0f;
    std::memcpy(block + 12, &one, sizeof one);
    m.screenEffects[0] = effects->RequestStatic(kClubScreenEffectKind, block);
}

void CabaretStopScreenEffect(CActCabaretManager& m) {
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects != nullptr && m.screenEffects[0] >= 0) effects->StopRequest(kClubScreenEffectKind, m.screenEffects[0]);
    // Cleared even without an effect manager, so a repeated stop sends no second request for the
    // same handle.
    m.screenEffects[0] = -1;
}

// ================================================================ voices and ambience

uint32_t CabaretProtagonistSheet(int32_t protagonist) {
    // 0 means no sheet; the load, release and readiness code all skip a slot holding 0.
    switch (protagonist) {
    case 0: return 598;
    case 1: return 1414;
    case 3: return 1415;
    default: return 0;
    }
}

uint32_t CabaretHostessSheet(int32_t hostess) {
    static constexpr uint32_t kSheets[kCabaretHostesses] = {1344, 1339, 1202, 1342, 1203,
                                                            1201, 1204, 1340, 1341, 1343};
    // The table is indexed by hostess number, so hostess 2 gets sheet 1202. A number out of range
    // gives 0, meaning no sheet.
    return hostess >= 0 && hostess < kCabaretHostesses ? kSheets[hostess] : 0;
}

const char* CabaretAmbienceStream(int32_t club) {
    static constexpr const char* kStreams[kCabaretClubs] = {"/data/sound/stream/amb_caba_morvi.aix",
                                                            "/data/sound/stream/amb_caba_talsk.aix",
                                                            "/data/sound/stream/amb_caba_ikusei.aix"};
    return club >= 0 && club < kCabaretClubs ? kStreams[club] : nullptr;
}

void CActCabaretManager::LoadPlayerVoiceSheet() {
    CActCabaretManager& m = *this;
    // Slot 0 is the protagonist's sheet, slot 1 the current hostess's and slot 2 that of the free
    // hostess.
    m.cueSheets[0] = int32_t(CabaretProtagonistSheet(GetCurrentProtagonist()));
    if (m.cueSheets[0] != 0) snd_cue::LoadSheet(uint32_t(m.cueSheets[0]), nullptr, 0, 0);
}

void CActCabaretManager::LoadHostessVoiceSheet() {
    CActCabaretManager& m = *this;
    // Without a current hostess the slot keeps what it holds, and CabaretReleaseVoices still
    // releases it.
    if (m.param.currentHostess == kCabaretNoHostess) return;
    const int32_t sheet = int32_t(CabaretHostessSheet(m.param.currentHostess));
    const int32_t old = m.cueSheets[1];
    if (old != 0 && old != sheet) snd_cue::ReleaseSheet(uint32_t(old), 0, 0);
    m.cueSheets[1] = sheet;
    if (sheet == 0) return;
    // The visit holds her sheet once and releases it once: the same hostess's sheet, still loading or
    // loaded, is not acquired again; one that was dropped meanwhile is.
    if (sheet != old || (snd_cue::IsSheetReady(uint32_t(sheet)) == 0 && snd_cue::IsSheetHeld(uint32_t(sheet)) == 0))
        snd_cue::LoadSheet(uint32_t(sheet), nullptr, 0, 0);
}

// Takes the hostess from the caller instead of the current one and keeps her in a slot of her own,
// so both hostesses' sheets can be held together.
void CabaretLoadFreeHostessVoice(CActCabaretManager& m, int32_t hostess) {
    const int32_t sheet = int32_t(CabaretHostessSheet(hostess));
    if (m.cueSheets[2] != 0 && m.cueSheets[2] != sheet) snd_cue::ReleaseSheet(uint32_t(m.cueSheets[2]), 0, 0);
    m.cueSheets[2] = sheet;
    if (sheet != 0) snd_cue::LoadSheet(uint32_t(sheet), nullptr, 0, 0);
}

void CabaretReleaseVoices(CActCabaretManager& m) {
    for (int32_t& sheet : m.cueSheets) {
        if (sheet != 0) snd_cue::ReleaseSheet(uint32_t(sheet), 0, 0);
        // Zeroing each slot makes a second call harmless and lets the next load start without an
        // old sheet to release.
        sheet = 0;
    }
}

// Empty slots do not count, so with no sheets at all the answer is true.
bool CabaretAreCueSheetsLoaded(const CActCabaretManager& m) {
    for (int32_t sheet : m.cueSheets)
        if (sheet != 0 && snd_cue::IsSheetReady(uint32_t(sheet)) == 0) return false;
    return true;
}

// A club without a stream leaves the handle as it was; a start that yields no valid handle stores
// -1, which the other ambience functions take as "none".
void CActCabaretManager::StartAmbience() {
    CActCabaretManager& m = *this;
    const char* stream = CabaretAmbienceStream(m.param.club);
    if (stream == nullptr) return;
    const uint32_t handle = snd_stream::PlayAixFade(stream, 0, 100, 0, 0, 0, 0);
    m.ambience = snd_stream::IsValidHandle(handle) ? int32_t(handle) : -1;
}

bool CabaretIsAmbiencePlaying(const CActCabaretManager& m) {
    // No ambience answers true, so a caller waiting for it to start is not held up by a stream
    // that could not be opened. True therefore does not prove that a stream exists.
    if (m.ambience < 0) return true;
    if (!snd_stream::IsPlaying(uint32_t(m.ambience))) return false;
    // More than a query: each call that finds the stream playing also sets its volume to 100.
    snd_stream::SetVolume(uint32_t(m.ambience), 100, 0);
    return true;
}

// The handle is dropped at once, even if the stream still has fade frames to run, so from here on
// CabaretIsAmbiencePlaying answers true.
void CabaretStopAmbience(CActCabaretManager& m, int32_t fadeFrames) {
    if (m.ambience >= 0) snd_stream::Stop(uint32_t(m.ambience), fadeFrames);
    m.ambience = -1;
}

// ================================================================ receipt

void CabaretReceiptAmounts(const CabaretVisitBill& bill, int32_t (&rows)[5]) {
    rows[0] = bill.setCharge;
    rows[1] = bill.nominationFee;
    rows[2] = bill.foodAndDrink + bill.food;
    rows[3] = bill.serviceCharge;
    rows[4] = rows[0] + rows[1] + rows[2] + rows[3];
}

void CabaretReceiptLabel(int32_t row, bool discount, char* out, size_t size) {
    // With no room there is not even space for the terminator. After this, out holds a valid
    // string on every path, empty for a row out of range.
    if (size == 0) return;
    out[0] = '\0';
    if (row < 0 || row >= 5) return;
    // Text 0 is the receipt's heading, so the rows start at 1.
    const char* label = ClubBillTexts[1 + row];
    // Only the set charge row changes with the discount: its normal label is inserted as "title"
    // into a longer text.
    if (row == 0 && discount) {
        MsgParamList params;
        params.Set("title", label);
        FormatMsgParams(out, size, GetStrTbl14Text(1, 108), params);
        return;
    }
    std::snprintf(out, size, "%s", label != nullptr ? label : "");
}

// The receipt stays up while the bill is unpaid, and after payment for as long as the money
// display is still rolling. It goes once the bill is paid and the rolling has ended, or at once
// when the talk closes, a fade runs or the scene changes.
bool CabaretReceiptWanted(int32_t scene, bool talkOpen, bool fadeRunning, bool billPaid, bool moneyRolling) {
    return (scene == kScenePaymentTalk || scene == kSceneFreePaymentTalk) && talkOpen && !fadeRunning &&
           !(billPaid && !moneyRolling);
}

// Called repeatedly, it creates the receipt on first use, then opens, fills or closes it according
// to CabaretReceiptWanted.
void CActCabaretManager::DrawReceipt() {
    CActCabaretManager& m = *this;
    CabaretPresentationState& p = m.presentation;
    if (p.receipt == nullptr) p.receipt = new CCSEObjAll(kReceiptProject, 0);
    // Setup answers 1 only on the call that builds the objects: the receipt works from then on.
    p.receipt->Setup(0);
    if (!p.receipt->IsBuilt()) return;
    CSEObj* obj = p.receipt->GetObj(0);
    if (obj == nullptr) return;
    const bool wanted = CabaretReceiptWanted(m.currentScene, PresTalkOpen(), PresFadeRunning(),
                                             (m.flags & kCabaretBillPaid) != 0, IsMoneyBoardAnimating());
    if (!wanted) {
        // The animation index marks a close already begun; without that test the animation and its
        // sound would restart on each call.
        if (!obj->IsHidden() && obj->m_animIndex != kReceiptCloseAnim) {
            obj->SetAnim(kReceiptCloseAnim, kCseAnimRawIndex);
            snd_cue::Play(kReceiptCloseCue, nullptr, 0, 0);
        }
        return;
    }
    // Only the first wanted call finds the object hidden, so the opening sound plays once per
    // showing.
    if (obj->IsHidden()) {
        obj->SetHidden(0);
        snd_cue::Play(kReceiptOpenCue, nullptr, 0, 0);
    }
    if (g_pFont == nullptr) return;
    // The font is shared, so its depth is saved here and put back after the last row. No return
    // may be added in between without restoring it.
    const float depth = g_pFont->m_z;
    g_pFont->m_z = 32768.0f;
    obj->SetupFontFromNode(37, 0);
    g_pFont->Printf("%s", ClubBillTexts[0]);
    int32_t rows[5];
    CabaretReceiptAmounts(g_CabaretVisitBill, rows);
    const bool discount = CScenarioState::TestNamedFlag(kClubFlagDiscount, 1) != 0;
    for (int32_t r = 0; r < 5; ++r) {
        // Labels use nodes 38 to 42 and amounts 43 to 47, so the total in row 4 is drawn at 42 and
        // 47. The font must be set up from the node before each print.
        obj->SetupFontFromNode(uint32_t(38 + r), 0);
        char label[256];
        CabaretReceiptLabel(r, discount, label, sizeof label);
        g_pFont->Printf("%s", label);
        obj->SetupFontFromNode(uint32_t(43 + r), 0);
        char amount[256] = {};
        FormatLargeNumber(amount, sizeof amount, rows[r], 0, false);
        g_pFont->Printf("%s", amount);
    }
    g_pFont->m_z = depth;
}

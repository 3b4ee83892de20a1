/*
 * Computes the camera pose of a conversation and hands it to the renderer. Start splits a
 * parameter text into fields and primes one mode; after that each Update refreshes the
 * participants, lets a playing clip, else a key pair, else the mode write the eye and target,
 * repairs an unusable pose, reports cuts, and sets view, projection and focus blur. Most modes
 * work from the participants' smoothed points, so RefreshParticipants has to run before them. The
 * framing modes start again from a stored rest pose on each call, while Follow and Turn build on
 * the pose of the previous one.
 */
#include "src/msg/msg_camera.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/transform_state.h"
#include "engine/model/camera_clip.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/human.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_event.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {
constexpr float kPi = 3.14159265358979f;
// Angles are 16-bit units with 65536 to a full turn: 8192 is 45 degrees, 16384 is 90.
constexpr float kAngleToRadians = 2.0f * kPi / 65536.0f;
// Casts that place the target use this filter, casts that place the eye use kEyeFilter.
constexpr uint32_t kTargetFilter = 4;
constexpr uint32_t kEyeFilter = 32;
// About 8.4 degrees (1536 * 360 / 65536), taken off the rest field of view by Framing.
constexpr int32_t kRestFovDrop = 1536;
constexpr int32_t kFocusBlurKind = 3;
// Shots are numbered 0 to 29. Shot / 2 picks the movement and the lowest bit its side, so 2 and 3
// mirror each other.
constexpr int32_t kShots = 30;
constexpr int32_t kSpeedStackGameMode = 19;
constexpr int32_t kTurnStep = 2048;
constexpr float kTurnClose = 256.0f;
// The cosine of about 12.8 degrees: two people closer together than this, seen from the eye, count
// as standing in a line.
constexpr float kAlignedCosine = 0.975f;

using V = float[4];

void CamSet(float* o, float x, float y, float z) {
    o[0] = x;
    o[1] = y;
    o[2] = z;
    o[3] = 0.0f;
}
void CamCopy(float* o, const float* a) { std::memcpy(o, a, 16); }
// Squared distance, so the limits it is compared with are squares too: 0.25 stands for half a
// unit.
float CamDist2(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}
float CamLen(const float* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// (x, z) turned about the vertical by the 16-bit angle: (x cos a + z sin a, -x sin a + z cos a).
void CamTurnY(float* v, float angle16) {
    const float r = angle16 * kAngleToRadians;
    const float c = std::cos(r), s = std::sin(r);
    const float x = v[0] * c + v[2] * s;
    const float z = -v[0] * s + v[2] * c;
    v[0] = x;
    v[2] = z;
}
// Yaw 0 looks along +z and grows towards +x, which matches CamTurnY: (0, 0, 1) turned by an angle
// has that angle as its yaw.
int32_t CamYaw16(const float* d) { return int32_t(std::atan2(d[0], d[2]) / kAngleToRadians); }
bool CamFinite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

Brix::vec4 CamVec(const float* v) { return Brix::vec4{v[0], v[1], v[2], 0.0f}; }

// Cast from a towards b: the nearest hit pushed 0.41 out along the hit normal, or b.
void CamClip(float* out, const float* a, const float* b, uint32_t filter) {
    uint8_t hit = 0;
    ct::hit_result r{};
    // `out` is written only after the cast, so a caller may pass one array as both `out` and `a`,
    // as Framing does with m_eye.
    const Brix::vec4 p = CheckLineCollision(&hit, CamVec(a), CamVec(b), filter, &r);
    if (hit != 0) CamSet(out, p.x + 0.41f * r.normal.x, p.y + 0.41f * r.normal.y, p.z + 0.41f * r.normal.z);
    else CamSet(out, b[0], b[1], b[2]);
}

bool CamBlocked(const float* a, const float* b, uint32_t filter, float* hitAt = nullptr) {
    uint8_t hit = 0;
    ct::hit_result r{};
    const Brix::vec4 p = CheckLineCollision(&hit, CamVec(a), CamVec(b), filter, &r);
    // Filled without a hit as well; callers use the point only after a true result or replace it.
    if (hitAt != nullptr) CamSet(hitAt, p.x, p.y, p.z);
    return hit != 0;
}

float CamFps() { return g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f; }

int32_t CamGameSpeed() { return g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameSpeed) : 1; }

// With more than one entry on the speed stack, framing runs only at game speed 0 or 1. Modes 0, 2,
// 4 and 6 ask this before they run and otherwise hold their last pose; modes 5 and 7 do the work
// of 4 and 6 without asking.
bool CamSpeedAllowsFraming() {
    if (g_pActionManager == nullptr) return true;
    const int32_t d = CamGameSpeed();
    return g_pActionManager->m_speedDepth > 1 ? (d == 0 || d == 1) : true;
}

Entity* CamTalkEntity(int32_t id) { return ResolveTalkEntity(id); }

// The point a talk frames a person by: the entity's centre point (a human's neck), not its feet.
void CamEntityRef(Entity* e, float* out) {
    EntityVec4 p{};
    e->GetCentrePoint(&p);
    CamSet(out, p.x, p.y, p.z);
}

// Where the entity stands: the keys of an anchored move are relative to it.
void CamEntityPosition(Entity* e, float* out) {
    EntityVec4 p{};
    e->GetPosition(&p);
    CamSet(out, p.x, p.y, p.z);
}

bool CamHeldByMotion(Entity* e) {
    if ((e->GetFlags() & kEntityFlagActive) == 0) return false;
    auto* human = dynamic_cast<Human*>(e);
    // The order matters: the cast gives null for an entity that is not a human, and a human may
    // have no motion.
    return human != nullptr && human->m_motion != nullptr && human->IsMotionBusy();
}

int32_t CamField(const char* s) { return s[0] != '\0' ? 1 : 0; }
}  // namespace

// Returns the number of filled fields. A run of underscores counts as one separator and leading
// ones are dropped, so an empty field in the middle cannot be written: "Player__30" gives "Player"
// and "30". Surplus fields are ignored.
int32_t SplitCameraParamText(const char* text, char fields[kMsgCameraFields][kMsgCameraFieldBytes]) {
    std::memset(fields, 0, size_t(kMsgCameraFields) * kMsgCameraFieldBytes);
    if (text == nullptr) return 0;
    int32_t f = 0, n = 0;
    for (const char* p = text; *p != '\0' && f < kMsgCameraFields; ++p) {
        if (*p == '_') {
            if (n > 0) {
                ++f;
                n = 0;
            }
            continue;
        }
        // An overlong field is cut one byte short of its size, and the memset above leaves that
        // last byte as the terminator.
        if (n < kMsgCameraFieldBytes - 1) fields[f][n++] = *p;
    }
    return n > 0 ? f + 1 : f;
}

int32_t ParseCameraEntityRef(const char* field, int32_t talkerId) {
    if (field == nullptr) return 0;
    if (std::strcmp(field, "Player") == 0) return 0;
    if (std::strcmp(field, "Talker") == 0) return talkerId;
    uint32_t v = 0;
    for (const char* p = field; *p != '\0'; ++p) {
        const char c = *p;
        int32_t d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
        else break;
        // Digits build up in base 16, so "1a" gives 1 * 16 + 10 = 26. Reading stops at the first
        // character that is neither digit nor letter, and an empty field gives 0, the same id as
        // "Player".
        v = v * 16u + uint32_t(d);
    }
    return int32_t(v);
}

float CameraCurve(int32_t curve, float elapsed, float duration) {
    // A move without duration is finished at once; this also keeps the division below away from
    // zero.
    if (duration <= 0.0f) return 1.0f;
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    float r = t;
    // Curve 1 starts slowly, 2 ends slowly, 3 does both and the rest are linear. Halfway through,
    // at t = 0.5, they give 0.25, 0.75, 0.5 and 0.5.
    switch (curve) {
    case 1: r = t * t; break;
    case 2: r = 1.0f - (1.0f - t) * (1.0f - t); break;
    case 3: r = (1.0f - std::cos(kPi * t)) * 0.5f; break;
    default: break;
    }
    return std::clamp(r, 0.0f, 1.0f);
}

// ---- the clip file

CFileMsgCameraMotion::CFileMsgCameraMotion(const char* path, CMsgCamera* o)
    : CFileBase(path, vqd::eHEAP_CATEGORY_MSG, 0, 0), owner(o) {}

void CFileMsgCameraMotion::OnLoaded(uint32_t, int32_t, uint32_t) {
    // The bytes go to the camera that asked for them, whichever camera the talk has now.
    if (result != 1 || buffer == nullptr || owner == nullptr) return;
    // TakeMotionData makes its own copy, so the camera does not depend on the loader's buffer
    // afterwards.
    owner->TakeMotionData(static_cast<const uint8_t*>(buffer), size);
}

// ---- the camera

CMsgCamera::CMsgCamera() {
    m_kind = kCameraKindTalk;
    for (Key& k : keys) k = Key{{}, {}, kMsgCameraKeyFree, 0, 0, 0.0f, 0.0f};
    // The pose the camera has at construction becomes the rest pose: Framing starts from it, and
    // Update returns to it when a computed pose is unusable.
    CamCopy(restEye, m_eye);
    CamCopy(restTarget, m_target);
    restFov = GetFovAngle16();
    // ApplyKeys reads key poses as relative to this entity; -1 means the keys are in world space.
    if (CCCC* c = GetMsgConversation()) anchorId = c->cameraPreset;
}

CMsgCamera::~CMsgCamera() {
    // The clip was created from motionData, so it is released first and the bytes are deleted
    // last.
    if (motionClip != nullptr) vqd::cgs_motion_clip_release(motionClip);
    motionClip = nullptr;
    delete motionLoader;
    motionLoader = nullptr;
    delete[] motionData;
    // The blur's parameters outlive the camera: a focus it set would stay on the screen after the talk.
    if (focusWasSet != 0)
        if (CScreenEffectManager* s = GetScreenEffectManager()) s->ResetEffect(kFocusBlurKind);
    if (holdsRequest != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    // Cleared only while it still points here, so a camera that has since taken this one's place
    // stays registered.
    if (CCCC* c = GetMsgConversation(); c != nullptr && c->talkCamera == this) c->talkCamera = nullptr;
}

void CMsgCamera::Start(int32_t m, const char* t, uint32_t o) {
    if (focusKind != 0)
        if (CScreenEffectManager* s = GetScreenEffectManager()) s->ResetEffect(kFocusBlurKind);
    // Options add up over repeated starts; a later start cannot take one away.
    options |= o;
    mode = m;
    text = t;
    SplitCameraParamText(t, fields);
    // Must come before the mode is primed: the talker's id and the starting points below are read
    // from the participants.
    RefreshParticipants();
    // Participant 1 counts as the talker. With fewer than two participants the id 1 is used.
    const int32_t talker = participantCount > 1 ? participants[1].id : 1;
    switch (m) {
    case 0:
    case 2: Framing(); break;
    case 3: {
        SetFovDegrees(40.0f);
        // The seed drives only the later, non-fresh picks in PickShot, so a fixed number repeats
        // their draws while "time" varies them. The first pick uses the shared generator.
        seed = std::strcmp(fields[0], "time") == 0 ? uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()) : uint32_t(std::atoi(fields[0]));
        startSeed = seed;
        // This serves as the previous shot for PickShot below, which chooses one that may follow
        // it. It stays in force if the entity to focus on is not found.
        shot = (Random15() / 7) % kShots;
        shotTimer = 0.0f;
        for (int32_t i = 0; i < 2; ++i) {
            shotIds[i] = CamField(fields[2 + i]) ? ParseCameraEntityRef(fields[2 + i], talker) : -1;
            Entity* e = shotIds[i] >= 0 ? CamTalkEntity(shotIds[i]) : nullptr;
            if (e != nullptr) CamEntityRef(e, shotPoints[i]);
            else if (i < participantCount) CamCopy(shotPoints[i], participants[i].smooth);
        }
        PickShot(ParseCameraEntityRef(fields[1], talker), 1);
        break;
    }
    case 4:
    case 5:
        targetId = ParseCameraEntityRef(fields[0], talker);
        // A percentage: "50" becomes 0.5, which puts the target halfway between the group's centre
        // and the entity.
        followWeight = float(std::atoi(fields[1])) / 100.0f;
        // Also a percentage, but one the distance is divided by: "200" halves it. The lower limit
        // of 1 keeps the divisor above zero.
        divisor = CamField(fields[2]) ? std::max(1, std::atoi(fields[2])) / 100.0f : 1.0f;
        // Follow recomputes restPoint only when its entity is found; until then the first
        // participant is looked at.
        if (participantCount > 0) CamCopy(restPoint, participants[0].smooth);
        Follow();
        break;
    case 6:
    case 7:
        targetId = ParseCameraEntityRef(fields[0], talker);
        if (std::strcmp(fields[1], "FRONT") == 0) viewKind = 1;
        else if (std::strcmp(fields[1], "TOP") == 0) viewKind = 2;
        else if (std::strcmp(fields[1], "AORI") == 0) viewKind = 3;
        else if (std::strcmp(fields[1], "BACK\x81\xAA") == 0) viewKind = 4;
        else viewKind = 0;
        if (participantCount > 0) {
            // Orbit replaces this base with the entity's own point and heading once it finds the
            // entity; otherwise it circles the first participant.
            CamCopy(basePosition, participants[0].smooth);
            baseHeading = participants[0].heading;
        }
        distance = 2.5f;
        distance = float(std::atof(fields[2]));
        collision = std::strcmp(fields[3], "ON") == 0 ? 1 : 0;
        Orbit();
        break;
    case 9:
        // The field is in seconds and the timer counts updates: "1.5" at 60 frames per second
        // gives 90.
        swingFrames = float(std::atof(fields[0])) * CamFps();
        // Degrees become 16-bit units: "90" gives 16384. A negative number swings the other way.
        swingAngle = int32_t(float(std::atoi(fields[1])) * 65536.0f / 360.0f);
        swingCurve = std::strcmp(fields[2], "FASTER") == 0 ? 1
                     : std::strcmp(fields[2], "SLOWER") == 0 ? 2
                     : std::strcmp(fields[2], "MOUNTAIN") == 0 ? 3
                                                               : 0;
        // 1 keeps the eye still and turns the target about it; 0 moves the eye round the target.
        pivot = std::strcmp(fields[3], "VT") == 0 ? 1 : 0;
        collision = std::strcmp(fields[4], "ON") == 0 ? 1 : 0;
        // Swing turns this saved pose by the whole angle reached so far, so rounding does not pile
        // up from update to update.
        CamCopy(swingEye, m_eye);
        CamCopy(swingTarget, m_target);
        swingTimer = 0.0f;
        break;
    case 10: Turn(true); break;
    default: break;
    }
}

void CMsgCamera::RefreshParticipants() {
    CCCC* c = GetMsgConversation();
    // With refreshParticipants at 0 the list stays as it was, and the modes go on framing the last
    // known points.
    if (c == nullptr || refreshParticipants == 0) return;
    participantCount = std::min(c->participantCount, kMsgCameraParticipants);
    for (int32_t i = 0; i < participantCount; ++i) {
        Participant& p = participants[i];
        const int32_t id = c->participants[i].entityId;
        Entity* e = CamTalkEntity(id);
        // Another person has taken this slot. The smoothed point starts right at the new one, so
        // the view does not slide over from the old.
        if (p.id != id) {
            p = Participant{};
            p.id = id;
            if (e != nullptr) {
                CamEntityRef(e, p.ref);
                CamCopy(p.smooth, p.ref);
            }
        }
        if (e == nullptr) {
            p = Participant{};
            p.id = id;
            continue;
        }
        // A person held in a partner motion is moved by it: the framing keeps the last point and heading.
        if (CamHeldByMotion(e)) continue;
        float ref[4];
        CamEntityRef(e, ref);
        // A step of more than 0.5 since the last call counts as a jump and is taken over at once.
        // Otherwise the smoothed point moves only when it is over 0.1 away, and then trails by
        // exactly 0.1: from x = 0 with the person now at 0.3, it goes to 0.2. Smaller sway leaves
        // the view still.
        if (CamDist2(ref, p.ref) > 0.25f) {
            CamCopy(p.smooth, ref);
        } else if (CamDist2(p.smooth, ref) > 0.01f) {
            float d[4] = {p.smooth[0] - ref[0], p.smooth[1] - ref[1], p.smooth[2] - ref[2], 0.0f};
            const float l = CamLen(d);
            CamSet(p.smooth, ref[0] + d[0] / l * 0.1f, ref[1] + d[1] / l * 0.1f, ref[2] + d[2] / l * 0.1f);
        }
        // Stored last, because the jump test compares with the previous call's point, not with the
        // smoothed one.
        CamCopy(p.ref, ref);
        p.heading = e->GetAngle();
    }
}

void CMsgCamera::Update() {
    if (freeze != 0) return;
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == uint32_t(kSpeedStackGameMode)) return;
    // Kept for the cut test below, so it must be taken before RunMode changes the pose.
    CamCopy(lastEye, m_eye);
    CamCopy(lastTarget, m_target);
    RunMode();
    m_eye[3] = m_target[3] = 0.0f;
    // A look-at view needs finite points and a direction, so a pose without them is replaced by
    // the rest pose.
    if (!CamFinite(m_eye) || !CamFinite(m_target) || CamDist2(m_eye, m_target) == 0.0f) {
        CamCopy(m_eye, restEye);
        CamCopy(m_target, restTarget);
    }
    float dir[4] = {m_target[0] - m_eye[0], m_target[1] - m_eye[1], m_target[2] - m_eye[2], 0.0f};
    const float l = CamLen(dir);
    const float upl = CamLen(m_up);
    // A view within about 0.8 degrees of the up vector leaves the look-at without a usable
    // sideways axis, so the eye is shifted slightly along z.
    if (l > 0.0f && upl > 0.0f &&
        std::fabs((dir[0] * m_up[0] + dir[1] * m_up[1] + dir[2] * m_up[2]) / (l * upl)) > 0.9999f)
        m_eye[2] += 0.001f;
    // The squared moves of eye and target are added: a jump of more than 0.3 by either one is a
    // cut, while 0.2 by each (0.08 together) is not.
    if (CamDist2(m_eye, lastEye) + CamDist2(m_target, lastTarget) > 0.09f) {
        ++cutSignals;
        if (auto* m = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))) m->m_cut = 1;
    }
    vqd::gs_set_view_look_at(m_eye, m_target, m_up);
    vqd::gs_set_perspective(GetFovAngle16(), m_near, m_far, kCameraViewAspect);
    // Runs after the pose is final, since the focus distance is measured from it.
    FeedFocus();
}

void CMsgCamera::RunMode() {
    RefreshParticipants();
    // A playing clip outranks the keys, and the keys outrank the mode. When the clip ends, the
    // next update falls through to whichever of the two applies.
    if (playingClip != nullptr) {
        PlayClip();
        return;
    }
    // ApplyKeys never drops the last two keys, so a finished move holds its end pose here until
    // ClearKeys gives control back to the mode.
    if (HasKeyPair()) {
        ApplyKeys();
        return;
    }
    switch (mode) {
    case 1:
        CamCopy(m_eye, restEye);
        CamCopy(m_target, restTarget);
        break;
    case 3: Shot(); break;
    case 4:
        if (CamSpeedAllowsFraming()) Follow();
        break;
    case 5: Follow(); break;
    case 6:
        if (CamSpeedAllowsFraming()) Orbit();
        break;
    case 7: Orbit(); break;
    case 9: Swing(); break;
    case 10: Turn(false); break;
    case 0:
    case 2:
        if (CamSpeedAllowsFraming()) Framing();
        break;
    default: break;
    }
}

// ---- keys

void CMsgCamera::AddKey(int32_t curve, float duration, const float* eye, const float* target, uint16_t fov) {
    int32_t used = 0;
    for (const Key& k : keys) used += k.order != kMsgCameraKeyFree ? 1 : 0;
    // The first key needs something to move from, so the present pose is stored as key 0. The
    // first call therefore fills two slots.
    if (used == 0) {
        Key& s = keys[0];
        CamCopy(s.eye, m_eye);
        CamCopy(s.target, m_target);
        s.order = 0;
        s.curve = 0;
        s.fov = uint16_t(GetFovAngle16());
        s.duration = s.elapsed = 0.0f;
        used = 1;
    }
    // When no slot is free the loop ends without storing anything, and the key is dropped.
    for (Key& k : keys) {
        if (k.order != kMsgCameraKeyFree) continue;
        CamCopy(k.eye, eye);
        CamCopy(k.target, target);
        // Orders in use always run from 0 without a gap, so the count is the next free one;
        // ApplyKeys keeps this up when it removes a key.
        k.order = uint8_t(used);
        k.curve = uint8_t(curve & 3);
        // A field of view of 0 means "keep the present one".
        k.fov = fov != 0 ? fov : uint16_t(GetFovAngle16());
        k.duration = duration;
        k.elapsed = 0.0f;
        return;
    }
}

void CMsgCamera::ClearKeys() {
    for (Key& k : keys) k = Key{{}, {}, kMsgCameraKeyFree, 0, 0, 0.0f, 0.0f};
}

bool CMsgCamera::HasKeyPair() const {
    bool start = false, end = false;
    for (const Key& k : keys) {
        start = start || k.order == 0;
        end = end || k.order == 1;
    }
    return start && end;
}

void CMsgCamera::ApplyKeys() {
    Key *s = nullptr, *e = nullptr;
    int32_t used = 0;
    for (Key& k : keys) {
        if (k.order == 0) s = &k;
        if (k.order == 1) e = &k;
        used += k.order != kMsgCameraKeyFree ? 1 : 0;
    }
    if (s == nullptr || e == nullptr) return;
    // Durations are counted in full steps: a key of 30 takes 60 updates at game speed 0 or 1 and
    // 30 at speed 2 or more. At a halved frame rate each update counts double, so the move takes
    // as long as before.
    float step = CamGameSpeed() < 2 ? 0.5f : 1.0f;
    if (g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved()) step *= 2.0f;
    e->elapsed = std::min(e->elapsed + step, std::max(e->duration, 0.0f));
    const float t = CameraCurve(e->curve, e->elapsed, e->duration);
    for (int32_t i = 0; i < 3; ++i) {
        m_eye[i] = s->eye[i] + (e->eye[i] - s->eye[i]) * t;
        m_target[i] = s->target[i] + (e->target[i] - s->target[i]) * t;
    }
    SetFovAngle16(int32_t(float(s->fov) + (float(e->fov) - float(s->fov)) * t));
    // Anchored poses are turned by the entity's heading first and then moved to where it stands.
    // The other order would swing the position itself round the world's origin.
    if (anchorId != -1)
        if (Entity* a = CamTalkEntity(anchorId)) {
            float p[4];
            CamEntityPosition(a, p);
            const float h = float(a->GetAngle());
            CamTurnY(m_eye, h);
            CamTurnY(m_target, h);
            for (int32_t i = 0; i < 3; ++i) {
                m_eye[i] += p[i];
                m_target[i] += p[i];
            }
        }
    // With more than two keys, a finished leg drops its start and every other order goes down by
    // one, so 0, 1, 2 become free, 0, 1 and the next leg begins. With two keys left, the end pose
    // is held.
    if (e->elapsed >= e->duration && used > 2)
        for (Key& k : keys)
            if (k.order != kMsgCameraKeyFree) k.order = k.order == 0 ? kMsgCameraKeyFree : uint8_t(k.order - 1);
}

// ---- clips

void CMsgCamera::LoadMotion(const char* name) {
    if (motionClip != nullptr) vqd::cgs_motion_clip_release(motionClip);
    motionClip = nullptr;
    // playingClip points into motionClip, so it must not outlive the release; RunMode would play
    // it on the next update.
    playingClip = nullptr;
    delete motionLoader;
    motionLoader = nullptr;
    char path[256];
    std::snprintf(path, sizeof path, "data/wdr%s/cmt/%s.cmt", GetLanguageSuffix(), name != nullptr ? name : "");
    // The clip is not there yet. It is created when the load delivers, and until then
    // SelectMotionClip does nothing.
    motionLoader = new CFileMsgCameraMotion(path, this);
}

void CMsgCamera::TakeMotionData(const uint8_t* data, uint32_t size) {
    if (motionClip != nullptr) vqd::cgs_motion_clip_release(motionClip);
    motionClip = nullptr;
    playingClip = nullptr;
    delete[] motionData;
    motionData = nullptr;
    if (data == nullptr || size == 0) return;
    // The category applies to allocations until the matching pop, so the two calls have to enclose
    // the copy's allocation and nothing else.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    motionData = new uint8_t[size];
    vqd::heap_pop_category();
    std::memcpy(motionData, data, size);
    motionClip = vqd::cgs_motion_clip_create(motionData, size, nullptr);
}

void CMsgCamera::SelectMotionClip(int32_t n) {
    // An index outside the file, or no clip file at all, changes nothing: a clip that is already
    // playing goes on.
    if (motionClip == nullptr || n < 0 || uint32_t(n) >= motionClip->path_count) return;
    playingClip = &motionClip->paths[n];
    clipIndex = n;
    clipTime = 0.0f;
}

void CMsgCamera::StopMotionClip() {
    playingClip = nullptr;
    clipIndex = -1;
}

void CMsgCamera::PlayClip() {
    vqd::cgs_camera_sample sample{};
    vqd::cgs_camera_motion_evaluate(playingClip, &sample, clipTime);
    // The clip's poses are turned by the camera's own heading, but no position is added to them.
    const float h = float(GetAngle());
    CamTurnY(sample.eye, h);
    CamTurnY(sample.target, h);
    CamTurnY(sample.up, h);
    // A clip's values are data: an eye or target that is not finite falls back to the rest pose below, an up
    // vector or field of view that is not finite is not taken.
    CamCopy(m_eye, sample.eye);
    CamCopy(m_target, sample.target);
    if (CamFinite(sample.up) && CamLen(sample.up) > 0.0f) CamCopy(m_up, sample.up);
    // The limit lies just above a full turn in radians, 6.283.
    if (std::isfinite(sample.field_of_view) && std::fabs(sample.field_of_view) < 6.3f) SetFov(sample.field_of_view);
    float rate = 60.0f;
    // The rate is the first four bytes of the entry, read as a float; memcpy makes no demand on
    // their alignment. Without an entry, or with an unusable value, 60 applies.
    if (playingClip->entry != nullptr) std::memcpy(&rate, playingClip->entry, 4);
    if (!std::isfinite(rate) || rate < 0.0f) rate = 60.0f;
    const float delta = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    // The time is counted in keys: at a rate of 30 and a delta of 1 it moves on half a key per
    // update.
    clipTime += delta * rate / 60.0f;
    // Comes last because it clears playingClip, which the lines above still read. The pose sampled
    // in this call is still shown.
    if (clipTime > float(playingClip->key_count() - 1)) StopMotionClip();
}

// ---- focus

void CMsgCamera::SetFocus(int32_t kind, int32_t amount, float frames) {
    // Without frames the new focus applies in full at the next feed. Otherwise the present values
    // become the start of a fade that FeedFocus runs over `frames` updates.
    if (frames <= 0.0f) {
        prevAmount = amount;
        focusFrames = focusCounter = 0.0f;
        prevNear = prevFar = focusNear = 0.0f;
    } else {
        prevNear = focusNear;
        prevFar = focusFar;
        prevAmount = focusAmount;
        focusCounter = 0.0f;
        focusFrames = frames;
    }
    focusAmount = amount;
    focusKind = kind;
    focusWasSet = 1;
}

void CMsgCamera::FeedFocus() {
    CScreenEffectManager* s = GetScreenEffectManager();
    if (s == nullptr) return;
    if (focusKind == 0) {
        s->ResetEffect(kFocusBlurKind);
        return;
    }
    // Kind 2 focuses on the participant chosen by PickShot; the other kinds, or an index past the
    // list, use the view's target.
    const float* point = focusKind == 2 && focused < participantCount ? participants[focused].smooth : m_target;
    const float d = std::sqrt(CamDist2(point, m_eye));
    // Both limits grow with the distance: at 4 units the near one is 0.0825 and the far one
    // 0.0675.
    focusNear = d / 64.0f + 0.02f;
    focusFar = d / 64.0f + 0.005f;
    float c = 1.0f;
    if (focusFrames > 0.0f) {
        // Counts updates up to the fade's length. Going from amount 0 to 200 over 20 frames, the
        // fifth update has c = 0.25 and an alpha of 50.
        focusCounter = std::min(std::max(focusCounter + 1.0f, 0.0f), focusFrames);
        c = focusCounter / focusFrames;
    }
    // The blur's record mixes floats and integers (the amount is the near layer's alpha).
    FocusBlurParams b;
    b.blurSigma = 4.0f;
    b.nearStart = prevNear + (focusNear - prevNear) * c;
    b.nearPower = 2.0f;
    b.nearAlpha = uint32_t(std::clamp(int32_t(float(prevAmount) + float(focusAmount - prevAmount) * c), 0, 255));
    b.farStart = prevFar + (focusFar - prevFar) * c;
    b.farPower = 15.0f;
    b.farAlpha = 0;
    b.focusMode = 0;
    b.focusPoint[0] = b.focusPoint[1] = b.focusPoint[2] = 0.0f;
    b.focusNode = 0;
    b.layerValue = 1.0f;
    // Kind 3 has fixed strengths and ignores the requested amount.
    if (focusKind == 3) {
        b.blurSigma = 2.0f;
        b.nearPower = 1.7f;
        b.nearAlpha = 255;
        b.farPower = 10.0f;
    }
    // The effect is given a pointer, so the values are put in a member, which outlives this call.
    focusBlock = b;
    ++focusStarts;
    s->Start(kFocusBlurKind, &focusBlock);
}

// ---- the modes

void CMsgCamera::Follow() {
    // The average of the smoothed points. With no participants the loops do not run, so nothing is
    // divided by zero.
    float centre[4] = {};
    for (int32_t i = 0; i < participantCount; ++i)
        for (int32_t k = 0; k < 3; ++k) centre[k] += participants[i].smooth[k] / float(participantCount);
    if (Entity* e = CamTalkEntity(targetId)) {
        float p[4];
        CamEntityRef(e, p);
        for (int32_t k = 0; k < 3; ++k) restPoint[k] = centre[k] + (p[k] - centre[k]) * followWeight;
    }
    CamCopy(m_target, restPoint);
    float dist = 1.5f;
    // Two people are seen from 1.25 times the distance between them, within 1.5 to 3.5: standing 2
    // apart, they give 2.5.
    if (participantCount == 2)
        dist = std::clamp(1.25f * std::sqrt(CamDist2(participants[0].smooth, participants[1].smooth)), 1.5f, 3.5f);
    float d[4] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2], 0.0f};
    const float l = CamLen(d);
    // An eye exactly on the target has no direction to keep; Update then falls back to the rest
    // pose.
    if (l <= 0.0f) return;
    // Only the distance is reset. The direction comes from the present eye, so the camera trails a
    // moving target instead of turning with it.
    for (int32_t k = 0; k < 3; ++k) m_eye[k] = m_target[k] + d[k] / l * (dist / divisor);
}

void CMsgCamera::Orbit() {
    // When the entity is gone, the last known point and heading stay in use.
    if (Entity* e = CamTalkEntity(targetId)) {
        CamEntityRef(e, basePosition);
        baseHeading = e->GetAngle();
    }
    // Offsets in the entity's own frame with +z in front, indexed by viewKind: behind, in front,
    // above, in front from below, behind from above. The small z of the third row gives the view
    // from above a horizontal part that turns with the heading.
    static const float kOffsets[5][3] = {{0, 0, -1}, {0, 0, 1}, {0, 1, -0.01f}, {0, -0.5f, 1}, {0, 1, -1}};
    CamCopy(m_target, basePosition);
    float o[4] = {kOffsets[viewKind][0], kOffsets[viewKind][1], kOffsets[viewKind][2], 0.0f};
    CamTurnY(o, float(baseHeading));
    for (int32_t k = 0; k < 3; ++k) m_eye[k] = m_target[k] + distance * o[k];
    if (collision != 0) {
        float at[4];
        if (!CamBlocked(m_target, m_eye, kEyeFilter, at)) CamCopy(at, m_eye);
        // An obstacle has left the eye less than 0.7 from the person, so it is raised by up to one
        // unit, or less where something is in the way above.
        if (CamDist2(at, m_target) < 0.49f) {
            float up[4] = {at[0], at[1] + 1.0f, at[2], 0.0f};
            float r[4];
            if (!CamBlocked(at, up, kEyeFilter, r)) CamCopy(r, up);
            CamCopy(at, r);
        }
        CamCopy(m_eye, at);
    }
}

void CMsgCamera::Swing() {
    swingTimer += 1.0f;
    const float t = CameraCurve(swingCurve, swingTimer, swingFrames);
    // The total angle since the start: for 16384 over 90 frames on the linear curve, update 45
    // gives 8192.
    const float angle = t * float(swingAngle);
    float eye[4], target[4];
    if (pivot == 0) {
        float d[4] = {swingEye[0] - swingTarget[0], swingEye[1] - swingTarget[1], swingEye[2] - swingTarget[2], 0.0f};
        CamTurnY(d, angle);
        CamSet(eye, swingTarget[0] + d[0], swingTarget[1] + d[1], swingTarget[2] + d[2]);
        CamCopy(target, swingTarget);
    } else {
        float d[4] = {swingTarget[0] - swingEye[0], swingTarget[1] - swingEye[1], swingTarget[2] - swingEye[2], 0.0f};
        CamTurnY(d, angle);
        CamCopy(eye, swingEye);
        CamSet(target, swingEye[0] + d[0], swingEye[1] + d[1], swingEye[2] + d[2]);
    }
    if (collision != 0) {
        // Each point moves only if its way from the present place is free. A blocked target holds
        // the eye as well, but a blocked eye still lets the target move. The timer runs on, so the
        // swing can resume further along its path.
        if (CamBlocked(m_target, target, kTargetFilter)) return;
        CamCopy(m_target, target);
        if (CamBlocked(m_eye, eye, kEyeFilter)) return;
        CamCopy(m_eye, eye);
        return;
    }
    CamCopy(m_eye, eye);
    CamCopy(m_target, target);
}

void CMsgCamera::Turn(bool start) {
    Entity* player = CamTalkEntity(0);
    const float* talker = participantCount > 1 ? participants[1].smooth : m_target;
    auto takeFree = [&]() {
        if (auto* m = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
            if (CCameraBase* f = m->FindFreeCamera()) {
                CamCopy(m_eye, f->GetEye());
                CamCopy(m_target, f->GetTarget());
                SetFov(f->GetFov());
            }
        Framing();
    };
    if (start) {
        turning = 0;
        turnTimer = 0.0f;
        float v[4] = {m_target[0] - m_eye[0], 0, m_target[2] - m_eye[2], 0};
        float w[4] = {talker[0] - m_eye[0], 0, talker[2] - m_eye[2], 0};
        // Cutting to 16 bits gives the shorter way round: yaws 32000 and -32000 differ by 64000,
        // which becomes -1536.
        const int32_t diff = int16_t(uint16_t(CamYaw16(v) - CamYaw16(w)));
        // From 11.25 degrees on, the later updates pan towards the talker first. Below that the
        // pan is skipped and the closing view is taken at once.
        if (std::abs(diff) >= kTurnStep) return;
        turning = 1;
        // The next update counts this to 25, past the window in which takeFree runs, so the view
        // is not taken twice.
        turnTimer = 24.0f;
        takeFree();
        if (player != nullptr) player->SetHidden(1);
        done = 1;
        return;
    }
    turnTimer += 1.0f;
    if (turning == 0) {
        float v[4] = {m_target[0] - m_eye[0], m_target[1] - m_eye[1], m_target[2] - m_eye[2], 0};
        float w[4] = {talker[0] - m_eye[0], 0, talker[2] - m_eye[2], 0};
        // The turn adds its angle to the view's yaw: turning by the clamped difference pans towards the talker.
        const int32_t diff = int16_t(uint16_t(CamYaw16(w) - CamYaw16(v)));
        // The pan turns at most 11.25 degrees per update.
        const int32_t step = std::clamp(diff, -kTurnStep, kTurnStep);
        CamTurnY(v, float(step));
        CamSet(m_target, m_eye[0] + v[0], m_eye[1] + v[1], m_eye[2] + v[2]);
        // Close enough once the panned view lies within 256 units of the talker's direction.
        const float hv = std::sqrt(v[0] * v[0] + v[2] * v[2]), hw = std::sqrt(w[0] * w[0] + w[2] * w[2]);
        // The directions are compared by cosine over x and z only, so a height difference does not
        // matter. 256 units are about 1.4 degrees.
        const bool aligned =
            hv > 0.0f && hw > 0.0f && (v[0] * w[0] + v[2] * w[2]) / (hv * hw) >= std::cos(kTurnClose * kAngleToRadians);
        // After 120 updates the pan counts as finished even if the talker was not reached, so the
        // turn cannot go on for ever.
        if (aligned || turnTimer > 120.0f) {
            turning = 1;
            turnTimer = 0.0f;
        }
        if (player != nullptr) player->SetHidden(0);
        done = 0;
        return;
    }
    // After the pan the view rests for 24 updates. The timer grows by one each time, so this
    // window is hit exactly once.
    if (turnTimer >= 24.0f && turnTimer < 25.0f) takeFree();
    if (turnTimer >= 24.0f) {
        done = 1;
        if (player != nullptr) player->SetHidden(1);
    } else if (player != nullptr) {
        player->SetHidden(0);
    }
}

void CMsgCamera::Framing() {
    // Each call begins at the rest pose, so the corrections below do not add up from one update to
    // the next.
    CamCopy(m_eye, restEye);
    CamCopy(m_target, restTarget);
    float hit4[4], hit32[4];
    const bool b4 = CamBlocked(m_eye, m_target, kTargetFilter, hit4);
    const bool b32 = CamBlocked(m_eye, m_target, kEyeFilter, hit32);
    // The target is in view, but something of the eye's filter lies within half a unit ahead of
    // the eye: the rest pose is kept unchanged.
    if (!b4 && b32 && CamDist2(hit32, m_eye) < 0.25f) {
        SetFovAngle16(restFov - kRestFovDrop);
        return;
    }
    float centre[4] = {};
    for (int32_t i = 0; i < participantCount; ++i)
        for (int32_t k = 0; k < 3; ++k) centre[k] += participants[i].smooth[k] / float(participantCount);
    const float* p0 = participantCount > 0 ? participants[0].smooth : centre;
    // The group is more than 5 units from the rest target, so the pose is rebuilt around it: the
    // eye goes 1.5 units out in the rest pose's direction and 0.2 higher. Nearer groups only move
    // the target.
    if (CamDist2(centre, m_target) > 25.0f) {
        CamClip(m_target, p0, centre, kTargetFilter);
        float d[4] = {restEye[0] - restTarget[0], restEye[1] - restTarget[1], restEye[2] - restTarget[2], 0};
        const float l = CamLen(d);
        float want[4];
        CamSet(want, m_target[0] + (l > 0 ? 1.5f * d[0] / l : 0), m_target[1] + (l > 0 ? 1.5f * d[1] / l : 0) + 0.2f,
            m_target[2] + (l > 0 ? 1.5f * d[2] / l : 0));
        CamClip(m_eye, p0, want, kEyeFilter);
    } else {
        float t[4];
        CamClip(t, m_target, centre, kTargetFilter);
        CamCopy(m_target, t);
    }
    if (mode == 2) {
        float up[4] = {m_eye[0], m_eye[1] + 1.5f, m_eye[2], 0};
        CamClip(m_eye, m_eye, up, kEyeFilter);
    }
    // Without options the framing ends here; the steps below, which avoid hidden people and fit
    // the distance, run only when Start was given some.
    if (options == 0) {
        m_eye[3] = m_target[3] = 0.0f;
        SetFovAngle16(restFov - kRestFovDrop);
        if (CamDist2(m_eye, m_target) == 0.0f) {
            CamCopy(m_eye, restEye);
            CamCopy(m_target, restTarget);
        }
        return;
    }
    // Two people in a line from the eye hide one another: swing the eye 45 degrees round the target.
    if (participantCount >= 2 && HasAlignedPair(m_eye)) SidewaysTrial(8192.0f);
    // The target hidden from the eye: try a quarter turn to either side.
    if (participantCount >= 2 && CamBlocked(m_eye, m_target, kTargetFilter)) SidewaysTrial(16384.0f);
    float dist = 2.5f;
    if (mode == 0 && participantCount == 2) {
        const float* a = participants[0].smooth;
        const float* b = participants[1].smooth;
        dist = std::clamp(1.25f * std::sqrt(CamDist2(a, b)), 1.5f, 3.5f);
        const bool kind1 = (uint32_t(participants[0].id) >> 24) == 1 || (uint32_t(participants[1].id) >> 24) == 1;
        const float dh = std::fabs(a[1] - b[1]);
        // With clearly different heights the target is lowered by half the difference and the eye
        // moves back by all of it, so both people fit. Pairs with an id whose top byte is 1 are
        // left out.
        if (!kind1 && dh > 0.4f) {
            float low[4] = {m_target[0], m_target[1] - dh * 0.5f, m_target[2], 0};
            CamClip(m_target, m_target, low, kTargetFilter);
            dist += dh;
        }
    } else if (mode == 0) {
        float far = 1.5f;
        for (int32_t i = 0; i < participantCount; ++i) {
            const float dx = participants[i].smooth[0] - centre[0], dz = participants[i].smooth[2] - centre[2];
            far = std::max(far, std::sqrt(dx * dx + dz * dz));
        }
        // For a group the distance follows the person farthest from the centre, measured flat, and
        // is never less than 2.2.
        dist = 0.7f + far;
    }
    float d[4] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2], 0};
    const float l = CamLen(d);
    if (l > 0.0f) {
        float want[4];
        CamSet(want, m_target[0] + d[0] / l * dist, m_target[1] + d[1] / l * dist, m_target[2] + d[2] / l * dist);
        // Cast from the present eye, not from the target, so the eye stops at the first obstacle
        // on its way to the wanted distance.
        CamClip(m_eye, m_eye, want, kEyeFilter);
    }
    if (CamDist2(m_eye, m_target) < 1.0f) {
        float up[4] = {m_eye[0], m_eye[1] + 1.0f, m_eye[2], 0};
        CamClip(m_eye, m_eye, up, kEyeFilter);
    }
    // Still in a line: look over the nearer one's head.
    if (participantCount >= 2 && HasAlignedPair(m_eye)) {
        float up[4] = {m_eye[0], m_eye[1] + 0.5f, m_eye[2], 0};
        CamClip(m_eye, m_eye, up, kEyeFilter);
    }
    m_eye[3] = m_target[3] = 0.0f;
    if (CamDist2(m_eye, m_target) == 0.0f) {
        CamCopy(m_eye, restEye);
        CamCopy(m_target, restTarget);
        SetFovAngle16(restFov - kRestFovDrop);
    }
}

bool CMsgCamera::HasAlignedPair(const float* eye) const {
    float dirs[kMsgCameraParticipants][2];
    bool has[kMsgCameraParticipants];
    for (int32_t i = 0; i < participantCount; ++i) {
        const float x = participants[i].smooth[0] - eye[0], z = participants[i].smooth[2] - eye[2];
        const float l = std::sqrt(x * x + z * z);
        // A person straight above or below the eye has no flat direction and is left out of the
        // comparison.
        has[i] = l > 0.0f;
        dirs[i][0] = has[i] ? x / l : 0.0f;
        dirs[i][1] = has[i] ? z / l : 0.0f;
    }
    for (int32_t i = 0; i < participantCount; ++i)
        for (int32_t j = i + 1; j < participantCount; ++j)
            if (has[i] && has[j] && std::fabs(dirs[i][0] * dirs[j][0] + dirs[i][1] * dirs[j][1]) > kAlignedCosine)
                return true;
    return false;
}

int32_t CMsgCamera::SideOfTalker(const float* from) const {
    // The sideways component of participant 1 -> participant 0 in the view from `from` towards the target.
    const float fx = m_target[0] - from[0], fz = m_target[2] - from[2];
    const float dx = participants[0].smooth[0] - participants[1].smooth[0];
    const float dz = participants[0].smooth[2] - participants[1].smooth[2];
    // Looking along +z, participant 0 at the larger x gives 1 and at the smaller x gives -1. The
    // caller must make sure that two participants exist.
    const float side = fz * dx - fx * dz;
    return side > 0.0f ? 1 : (side < 0.0f ? -1 : 0);
}

void CMsgCamera::SidewaysTrial(float angle16) {
    float aim[2][4], clipped[2][4], value[2];
    for (int32_t k = 0; k < 2; ++k) {
        float d[4] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2], 0};
        CamTurnY(d, k == 0 ? angle16 : -angle16);
        CamSet(aim[k], m_target[0] + d[0], m_target[1] + d[1], m_target[2] + d[2]);
        CamClip(clipped[k], m_eye, aim[k], kEyeFilter);
        // How far the clipped eye stopped short of its aim: 0 means that side is free, so the
        // smaller value is the better one.
        value[k] = std::sqrt(CamDist2(clipped[k], aim[k]));
    }
    if (value[0] < 0.5f && value[1] < 0.5f) {
        // Both sides free: prefer the one that keeps the two people on the sides they are on now.
        const int32_t now = SideOfTalker(m_eye);
        // Gives 0 when the trial keeps the present sides, 2 when it swaps them and 1 when either
        // side is undecided.
        for (int32_t k = 0; k < 2; ++k) value[k] = 1.0f - float(SideOfTalker(aim[k]) * now);
    }
    float eye[4];
    // On a tie the second trial, turned by the negative angle, is taken.
    CamClip(eye, m_eye, value[1] > value[0] ? clipped[0] : clipped[1], kEyeFilter);
    CamCopy(m_eye, eye);
}

void CMsgCamera::Reframe() {
    RefreshParticipants();
    // Only the framing modes start from the rest pose that is renewed here; the visible pose
    // changes with their next run.
    if ((mode != 0 && mode != 2) || participantCount == 0) return;
    float centre[4] = {};
    for (int32_t i = 0; i < participantCount; ++i)
        for (int32_t k = 0; k < 3; ++k) centre[k] += participants[i].smooth[k] / float(participantCount);
    const float* p0 = participants[0].smooth;
    float oldEye[4];
    CamCopy(oldEye, restEye);
    CamClip(restTarget, p0, centre, kTargetFilter);
    // The height is left out, so the new eye keeps its old compass direction but sits 0.2 above
    // the new target.
    float d[4] = {oldEye[0] - restTarget[0], 0, oldEye[2] - restTarget[2], 0};
    const float l = CamLen(d);
    float want[4];
    CamSet(want, restTarget[0] + (l > 0 ? d[0] / l * 1.5f : 0), restTarget[1] + 0.2f,
        restTarget[2] + (l > 0 ? d[2] / l * 1.5f : 0));
    CamClip(restEye, p0, want, kEyeFilter);
}

void CMsgCamera::PickShot(int32_t entityId, int32_t fresh) {
    Entity* e = CamTalkEntity(entityId);
    if (e == nullptr) return;
    int32_t index = -1;
    for (int32_t i = 0; i < participantCount; ++i)
        if (participants[i].id == entityId) index = i;
    // The person already in focus keeps the running shot unless a fresh one is asked for.
    if (fresh == 0 && index >= 0 && index == focused) return;
    // Set in every mode, because the focus of kind 2 also follows this index.
    if (index >= 0) focused = index;
    if (mode != 3) return;
    // The next shot comes from the other side: an even shot is followed by an odd one and the
    // reverse. Shots 22 and 23 have one fixed successor each, 25 and 24, whose drift starts at the
    // 0.175 where theirs ends.
    const int32_t rule = shot >= 22 && shot <= 25 ? 3 : (shot % 2 == 0 ? 1 : 2);
    int32_t candidates[kShots];
    int32_t count = 0;
    for (int32_t s = 0; s < kShots; ++s) {
        const int32_t side = s % 2 == 0 ? 1 : 2;
        bool ok = false;
        if (rule == 1) ok = side == 2;
        else if (rule == 2) ok = side == 1;
        else if (shot == 22) ok = s == 25;
        else if (shot == 23) ok = s == 24;
        else if (shot == 24) ok = side == 2;
        else ok = side == 1;
        if (ok) candidates[count++] = s;
    }
    int32_t x;
    if (fresh != 0) {
        x = Random15();
    } else {
        // The camera's seed is lent to the shared generator for one draw and the old state put
        // back, so the shots repeat for a given seed and other users' numbers are not disturbed.
        const uint32_t saved = g_Random15State;
        g_Random15State = seed;
        x = Random15();
        seed = g_Random15State;
        g_Random15State = saved;
    }
    shot = count > 0 ? candidates[(x / 7) % count] : 0;
    shotTimer = 0.0f;
}

void CMsgCamera::Shot() {
    SetFovDegrees(40.0f);
    shotTimer += 1.0f;
    float p;
    // Progress is even up to 0.8 at update 480 and then slows down to 1 at update 720. The parts
    // meet: at 480 the second also gives 0.8, and at 600 it gives 0.95.
    if (shotTimer < 480.0f) {
        p = 0.8f * shotTimer / 480.0f;
    } else {
        const float m = std::min(std::max(720.0f - shotTimer, 0.0f), 240.0f);
        p = 1.0f - 0.2f * m * m / 57600.0f;
    }
    p = std::clamp(p, 0.0f, 1.0f);
    if (participantCount == 0) return;
    const Participant& f = participants[std::min(focused, participantCount - 1)];
    float facing[4] = {0, 0, 1, 0};
    CamTurnY(facing, float(f.heading));
    // The near pose looks at the face from 0.5 units in front, the far one from 1 unit and with a
    // slightly lower target.
    float nearT[4], nearE[4], farT[4], farE[4];
    CamSet(nearT, f.smooth[0], f.smooth[1] - 0.04f, f.smooth[2]);
    CamSet(nearE, nearT[0] + 0.5f * facing[0], nearT[1], nearT[2] + 0.5f * facing[2]);
    CamSet(farT, f.smooth[0], f.smooth[1] - 0.15f, f.smooth[2]);
    CamSet(farE, farT[0] + facing[0], farT[1], farT[2] + facing[2]);
    float t[4], e[4];
    auto anchor = [&](const float* at, const float* ae) {
        CamCopy(t, at);
        CamCopy(e, ae);
    };
    auto between = [&]() {
        for (int32_t k = 0; k < 3; ++k) {
            t[k] = farT[k] + (nearT[k] - farT[k]) * p;
            e[k] = farE[k] + (nearE[k] - farE[k]) * p;
        }
    };
    auto turn = [&](float a) {
        float o[4] = {e[0] - t[0], e[1] - t[1], e[2] - t[2], 0};
        CamTurnY(o, a);
        CamSet(e, t[0] + o[0], t[1] + o[1], t[2] + o[2]);
    };
    auto push = [&](float v) {
        // The step of 2 takes x and z only, so a push never changes the height.
        for (int32_t k = 0; k < 3; k += 2) {
            t[k] += v * facing[k];
            e[k] += v * facing[k];
        }
    };
    const float sgn = shot % 2 == 0 ? 1.0f : -1.0f;
    const int32_t pair = shot / 2;
    // Pairs 0 to 3 use the near pose and 4 to 7 the far one: straight, at 45 degrees, turning out
    // to 45, turning back. Pairs 8, 9 and 13 blend from far to near, and 10 to 12 look from the
    // side. These cases rely on anchor or between having filled t and e before turn and push
    // change them.
    switch (pair) {
    case 0: anchor(nearT, nearE); break;
    case 1: anchor(nearT, nearE), turn(sgn * 8192.0f), push(0.15f); break;
    case 2: anchor(nearT, nearE), turn(sgn * 8192.0f * p), push(0.15f * p); break;
    case 3: anchor(nearT, nearE), turn(sgn * (8192.0f - 8192.0f * p)), push(0.15f * p); break;
    case 4: anchor(farT, farE); break;
    case 5: anchor(farT, farE), turn(sgn * 8192.0f), push(0.35f); break;
    case 6: anchor(farT, farE), turn(sgn * 8192.0f * p), push(0.35f * p); break;
    case 7: anchor(farT, farE), turn(sgn * (8192.0f - 8192.0f * p)), push(0.35f * p); break;
    case 8: between(), push(0.35f - 0.2f * p); break;
    case 9: between(), turn(sgn * 8192.0f), push(0.35f - 0.2f * p); break;
    case 10: anchor(nearT, nearE), turn(sgn * 16384.0f), push(0.05f); break;
    case 11: anchor(nearT, nearE), turn(sgn * 16384.0f), push(0.25f * p - 0.075f); break;
    case 12: anchor(nearT, nearE), turn(sgn * 16384.0f), push(0.175f - 0.25f * p); break;
    case 13: between(), turn(sgn * 16384.0f), push(0.15f - 0.1f * p); break;
    default: {
        const float* a = shotPoints[0];
        const float* b = shotPoints[1];
        const float d = std::sqrt(CamDist2(a, b));
        // 0 when the two people are 1 unit apart and 1 at 5 units. Over that range the field of
        // view narrows from 10 to 2 degrees while the eye moves back from 1.5 to 7.5 units.
        const float i = (d - 1.0f) / 4.0f;
        SetFovDegrees(std::min(std::max(10.0f - 8.0f * i, 2.0f), 10.0f));
        CamSet(t, (a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f - 0.1f, (a[2] + b[2]) * 0.5f);
        const bool aFocused = focused < participantCount && participants[focused].id == shotIds[0];
        // The eye starts from the person who is not in focus and backs away against the focused
        // person's facing.
        const float* from = aFocused ? b : a;
        const float go = std::clamp(1.5f + 6.0f * i, 1.5f, 7.5f);
        CamSet(e, from[0] - go * facing[0], from[1], from[2] - go * facing[2]);
        turn(sgn * std::min(std::max(4096.0f - 3328.0f * i, 768.0f), 4096.0f));
        break;
    }
    }
    CamCopy(m_target, t);
    // Cast from the target outwards, so an obstacle between them brings the eye in front of it and
    // the person stays in view.
    CamClip(m_eye, t, e, kEyeFilter);
}

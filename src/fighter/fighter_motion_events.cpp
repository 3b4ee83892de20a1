// What a fighter does after its motion was sampled: the dash footstep loop of the protagonist, the sound,
// hand-sound, camera-shake and prop events of the motion's event windows, and its sounds and footsteps.
#include <cmath>
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/sound_helpers.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/entity_highlight.h"
#include "src/fighter/fighter.h"
#include "src/human_info.h"
#include "src/fighter/fighter_sounds.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/foot_solver.h"
#include "src/motion/file_motion_property.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/snd_sys_cue/voice_kind_tables.h"

namespace {
namespace fighter_motion_events {

constexpr uint32_t kCueDashLoop = 65554;
constexpr int32_t kCueCategory = 18;
constexpr float kDashMinMoveSq = 0.0011111113f;  // (1/30 of a unit)^2

constexpr int32_t kSoundPart = 1, kHandSoundPart = 2, kShakePart = 18, kPropPart = 31;
constexpr uint32_t kAlwaysMatches = (1u << 1) | (1u << 2);
constexpr uint32_t kFirstClassBit = 3, kLastClassBit = 8;  // filter bits that name a voice class
constexpr uint32_t kHandHeldQuiet = 0x3550000u;  // the cue a held "WEQUV1601" keeps silent
constexpr uint32_t kEmptyHandsQuiet = 0x3C80004u;
constexpr uint32_t kSwingCueA = 131111, kSwingCueB = 131112;
constexpr uint32_t kModelSwingFlag = 0x10;
constexpr int32_t kSwingMotionA = 696, kSwingMotionB = 697;
constexpr int32_t kPropBone = 13;
constexpr uint8_t kPropInterval = 8;
constexpr int32_t kPropKindA = 38;
constexpr float kThrowSpeedScale = 1.0f / 216.0f;  // km/h to units a frame

// The event's cue: the payload's first word, else the plain last word.
uint32_t CueOf(const Motion::ListEntry& e) { return e.has_payload ? e.payload[0] : uint32_t(e.plain); }

// A sound event's voice filter (its value) against a voice kind: bits 1 and 2 match everybody, bits 3-8
// the kinds whose voice class has that number, and any bit the voice kind of its number.
bool VoiceMatches(uint32_t filter, uint32_t voiceKind) {
    if (filter & kAlwaysMatches) return true;
    const uint32_t voiceClass =
        voiceKind < uint32_t(snd_cue::kVoiceKindCount) ? snd_cue::GetVoiceClass(int32_t(voiceKind)) : 0;
    if (voiceClass >= kFirstClassBit && voiceClass <= kLastClassBit && (filter & (1u << voiceClass)) != 0)
        return true;
    return voiceKind < 16 && (filter & (1u << voiceKind)) != 0;
}

bool ModelIs(const reactive_object* o, const char* name) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    return std::memcmp(o->params.key, key, 16) == 0;
}

}  // namespace fighter_motion_events
}  // namespace

void Fighter::UpdateAfterMotion() {
    namespace fe = fighter_motion_events;
    const float dx = motionRoot[0] - motionPreviousRoot[0];
    const float dy = motionRoot[1] - motionPreviousRoot[1];
    const float dz = motionRoot[2] - motionPreviousRoot[2];
    const bool dashing = IsProtagonist() && IsNeutralMode7() && dx * dx + dy * dy + dz * dz > fe::kDashMinMoveSq;
    if (dashing) {
        // The loop starts at the root and then follows it.
        if (dashCueHandle < 0)
            dashCueHandle = PlayFighterSound(fe::kCueDashLoop, fe::kCueCategory, motionRoot);
        else
            MoveFighterSound(dashCueHandle, motionRoot);
    } else if (dashCueHandle >= 0) {
        StopFighterSound(dashCueHandle);
        dashCueHandle = -1;
    }
    bool propEvent = false;
    const bool inHeat = state == kStateHeatAction || state == kStateHeatPartner;
    const bool fading = IsMissionFlagBit30() && IsScreenFadeRunning();
    if ((!inHeat || (battleFlags & (1u << 25))) && !fading) propEvent = RunMotionEvents();
    // Props follow each other at nine frames while the event lasts.
    if (!propEvent) propSpawnTimer = 0;
}

bool Fighter::RunMotionEvents() {
    namespace fe = fighter_motion_events;
    const FighterMotion* m = GetFighterMotion();
    if (m == nullptr) return false;
    const Motion::EventWindows& w = m->windows;
    // Sound events play once, in the frame their part comes on.
    const auto startsNow = [&w](int32_t part) { return w.IsActive(uint32_t(part)) && w.HasChanged(uint32_t(part)); };
    if (startsNow(fe::kSoundPart)) {
        for (uint32_t k = 0; k < w.GetActiveCount(fe::kSoundPart); ++k) {
            const Motion::ListEntry* e = w.GetActiveEntry(fe::kSoundPart, k);
            // A voice event names a slot of the fighter's character voice set, heard at the root.
            if (e == nullptr || !fe::VoiceMatches(e->value, voiceKind)) continue;
            const float at[4] = {motionRoot[0], motionRoot[1], motionRoot[2], 0.0f};
            PlayCharacterVoice(GetSoundSysManager(), voiceKind, int32_t(fe::CueOf(*e)), at, nullptr, 0);
        }
    }
    if (startsNow(fe::kHandSoundPart)) {
        for (uint32_t k = 0; k < w.GetActiveCount(fe::kHandSoundPart); ++k) {
            const Motion::ListEntry* e = w.GetActiveEntry(fe::kHandSoundPart, k);
            if (e == nullptr || !fe::VoiceMatches(e->value, voiceKind)) continue;
            const uint32_t cue = fe::CueOf(*e);
            if (HandsLetCuePlay(cue, m->current.id)) PlayFighterSound(cue, fe::kCueCategory, motionRoot);
        }
    }
    if (startsNow(fe::kShakePart)) {
        const auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
        CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
        if (const Motion::ListEntry* e = w.GetFirstActiveEntry(fe::kShakePart); e != nullptr && camera != nullptr)
            camera->StartShake(int32_t(e->value));
    }
    if (!IsProtagonist() && w.HasActiveValue(fe::kPropPart, 1)) {
        if (propSpawnTimer == 0) {
            SpawnMotionProp();
            propSpawnTimer = fe::kPropInterval;
        } else {
            --propSpawnTimer;
        }
        return true;
    }
    return false;
}

bool Fighter::HandsLetCuePlay(uint32_t cue, int32_t motion) const {
    namespace fe = fighter_motion_events;
    // Hand 1 decides first; an empty hand, or one holding anything else, passes to the next.
    for (int32_t hand = 1; hand >= 0; --hand) {
        const reactive_object* o = m_arms.GetObjectInHand(hand);
        if (o == nullptr) continue;
        if (fe::ModelIs(o, "WEQUV1601")) return cue != fe::kHandHeldQuiet;
        const bool swingCue = cue == fe::kSwingCueA || cue == fe::kSwingCueB;
        if ((swingCue && !(o->params.flags & fe::kModelSwingFlag)) || fe::ModelIs(o, "WEQUV0504"))
            return motion == fe::kSwingMotionA || motion == fe::kSwingMotionB;
    }
    return cue != fe::kEmptyHandsQuiet;
}

reactive_object* Fighter::SpawnMotionProp() {
    namespace fe = fighter_motion_events;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return nullptr;
    float bone[4][4];
    GetBodyBoneMatrix(fe::kPropBone, bone);
    uint8_t key[16];
    MakeUpperNameKey16(kind == fe::kPropKindA ? "WEBIX0001" : "WEBIX0002", key);
    const EntityVec4 at{bone[3][0], bone[3][1], bone[3][2], 0.0f};
    // Spawned turned as the bone is (a degenerate bone gives the identity turn).
    Vec4f q = QuatFromMatrix(bone);
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (len2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        q = Vec4f{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    } else {
        q = Vec4f{0.0f, 0.0f, 0.0f, 1.0f};
    }
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    uint32_t id = kEntityNoId;
    reactive_object* prop = arms->SpawnObjectAt(key, at, rotation, 3, 1, 1, &id);
    if (prop == nullptr) return nullptr;
    // Thrown along the bone's forward axis at the model's throw speed, striking with the fighter's power.
    const float speed = float(prop->params.throwSpeed) * fe::kThrowSpeedScale;
    const float velocity[3] = {bone[2][0] * speed, bone[2][1] * speed, bone[2][2] * speed};
    prop->Throw(velocity, GetAttackPower(prop->params.power));
    prop->SetHolderSlot(uint32_t(slot));
    ++motionPropsSpawned;
    return prop;
}

void Fighter::SetupVoice() {
    voiceKind = 0;
    if (m_info != nullptr) {
        switch (human_draw::CHumanInfo::GetKindCode(m_info)) {
            case 0: voiceKind = 9; break;
            case 3: voiceKind = 10; break;
            case 4: voiceKind = 11; break;
            case 5: voiceKind = 12; break;
            default:
                if (m_info->GetVoiceKind() > 1) voiceKind = m_info->GetVoiceKind();
                break;
        }
    }
    // The protagonists' voices are resident; the others' sets are claimed for the battle.
    if (IsMissionFlagBit30() && voiceKind != 0 && (voiceKind < 9 || voiceKind > 12)) {
        uint32_t handle = 0;
        voiceClaimed = LoadCharacterVoiceSheet(voiceKind, &handle) != 0 ? 1 : 0;
    }
}

void Fighter::StopVoice() {
    if (voiceClaimed) {
        ReleaseCharacterVoiceSheet(voiceKind);
        voiceClaimed = 0;
    }
    if (voiceCue != -1) {
        StopFighterSound(voiceCue);
        voiceCue = -1;
    }
}

void Fighter::Highlight() {
    HighlightRequest request;
    SetHighlightPreset(&request, 2);
    SetEntityHighlight(this, request);
}

void Fighter::HighlightKind4() {
    HighlightRequest request;
    SetHighlightPreset(&request, 3);
    if (SetEntityHighlight(this, request)) SetEntityHighlightMode(this, 4);
}

void Fighter::EndHighlight() { delete RemoveModuleByName(kEntityHighlightModuleName); }

int32_t Fighter::PlaySound(uint32_t cue) {
    if (IsScreenFadeRunning()) return -1;
    EntityVec4 root;
    GetRootPoint(&root);
    const float at[4] = {root.x, root.y, root.z, 0.0f};
    return PlayFighterSound(cue, fighter_motion_events::kCueCategory, at);
}

void Fighter::PlayFootstep(uint32_t contactAttributes) {
    // The protagonist's step sounds the footstep cue of the ground it meets (running in modes 5, 7), taken
    // from the protagonist's body sheet; the system sound manager's switch and the story can hold steps.
    if (!IsProtagonist() || state == kStateHeatAction || state == kStateHeatPartner || IsHActActive() ||
        IsFootstepSilenced())
        return;
    const CActionSoundSysManager* sys = GetSoundSysManager();
    if (sys == nullptr || sys->m_footstepEnable == 0) return;
    EntityVec4 root;
    GetRootPoint(&root);
    const float at[4] = {root.x, root.y, root.z, 0.0f};
    const int32_t running = IsNeutralMode5() || IsNeutralMode7() ? 1 : 0;
    const int32_t remap = GetDraw()->m_flagByte == 0 ? 1 : 0;
    const uint32_t step = GetFootstepCue(contactAttributes, running, at, remap) & 0xFFFFu;
    // A step of cue number 0 (an item that silences the surface) still plays the body sheet's cue 0.
    const uint32_t cue = GetProtagonistSeSheet(0, GetCurrentProtagonist()) << 16 | step;
    PlayFighterSound(cue, fighter_motion_events::kCueCategory, at);
}

// A tracked foot sounds once, in the frame it comes to rest on the ground, with the surface it met. The record
// keeps its landing through frames the foot solver does not run in: that landing has been heard.
void Fighter::OnFootFrame(int32_t foot, const Motion::FootRecord& record) {
    uint8_t& heard = footLandingHeard[foot & 1];
    if (record.landed == 0) {
        heard = 0;
        return;
    }
    if (heard != 0) return;
    heard = 1;
    PlayFootstep(uint32_t(record.surfaceAttribute));
}

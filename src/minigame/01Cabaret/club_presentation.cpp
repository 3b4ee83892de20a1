#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/minigame/01Cabaret/club_presentation_shared.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/matrix_affine.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/cse/layout.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/effect_glass_water.h"
#include "src/effect/entity_glass_water.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/entity/model_meshes.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/bone_motion.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/mission/mission_flags.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/solver_math.h"
#include "src/msg/scenario_state.h"
#include "src/mesh.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/cloth_human.h"
#include "src/cloth_obj.h"

using namespace club_presentation_shared;

namespace {

// The colour scale the hostesses' models are drawn with in every club scene.
constexpr float kHostessColourScale = 2.0f;

Human* PresActor(const CActCabaretManager& m, int32_t role) {
    const int32_t id = m.param.GetActorEntityId(role);
    return id != 0 && g_pEntityManager != nullptr ? dynamic_cast<Human*>(g_pEntityManager->FindById(uint32_t(id)))
                                                  : nullptr;
}

int32_t PresMotionId(const Human* h) { return h != nullptr && h->m_motion != nullptr ? h->m_motion->GetMotionId() : -1; }

int32_t ResolveMotionIdByName(const char* name) {
    const MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* property = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    return property != nullptr ? property->FindByName(name) : 0;
}

// The bone set a human's bones are found in (null without a motion or its bank).
const void* PresSkeleton(Human* h) {
    return h != nullptr && h->m_motion != nullptr ? static_cast<const void*>(h->m_motion->GetBankMasks()) : nullptr;
}

// Finds the followed bones of a human by name in its current bone set.
void PresFindActorBones(CabaretActorBoneCache& cache, Human* h) {
    static constexpr const char* kNames[kCabaretActorBones] = {"face", "mune_n", "buki_l_n", "buki_r_n"};
    cache = CabaretActorBoneCache{};
    cache.skeleton = PresSkeleton(h);
    if (cache.skeleton == nullptr) return;
    uint8_t key[32];
    for (int32_t b = 0; b < kCabaretActorBones; ++b) cache.bones[b] = h->m_motion->FindBone(MakeNameKey(key, kNames[b]));
}

// A bone's world frame by its index in the human's bone set; false when the human, its motion or the bone
// is missing.
bool PresBoneIndexWorld(Human* human, int32_t bone, float out[16]) {
    Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    if (motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr || bone < 0) return false;
    uint32_t count = 0;
    const float (*bones)[16] = g_HumanMotionServices.boneMatrices(motion, &count);
    const float* world = motion->GetWorldMatrix();
    if (bones == nullptr || world == nullptr || uint32_t(bone) >= count) return false;
    Motion::solver_math::MatrixMul(out, bones[bone], world);
    return true;
}

// The world frame of one of a role's followed bones, its index kept from the scene's start unless the
// actor's bone set has changed since.
bool PresActorBoneWorld(CActCabaretManager& m, int32_t role, Human* h, CabaretActorBone bone, float out[16]) {
    if (role < 0 || role >= kCabaretRoles) return false;
    CabaretActorBoneCache& cache = m.presentation.actorBones[role];
    if (cache.skeleton != PresSkeleton(h)) PresFindActorBones(cache, h);
    return PresBoneIndexWorld(h, cache.bones[bone], out);
}

}  // namespace

// ================================================================ scene actors

void CabaretBuildMotionTable(CActCabaretManager& m) { m.presentation.motions.Build(ResolveMotionIdByName); }
void CabaretFreeMotionTable(CActCabaretManager& m) { m.presentation.motions.Free(); }

namespace club_cloth {

// The cloth part kinds a scene retunes: hair, skirts and the two spring kinds.
constexpr int32_t kHair = 6, kSkirt = 10, kSpringA = 11, kSpringB = 12;
constexpr const char* kPlayerModel = "c_am_minegawa_185";

struct ClothPose {
    float p[4];
    uint8_t on;
};
// A skirt hangs free while its hostess stands and is held to her lap while she sits.
constexpr ClothPose kSkirtStanding = {{0.2f, 0.75f, 0.0f, 0.0f}, 0};
constexpr ClothPose kSkirtSeated = {{0.0f, 0.0f, 0.04f, 0.04f}, 1};
// The springs of kinds 11 and 12 by part order (the last row serves every later part): stiff enough that
// ribbons and sleeves settle in a few frames in the sofa and the standing poses.
constexpr float kSprings[3][4] = {{0.3f, 0.3f, 0.1f, 0.1f}, {0.25f, 0.25f, 0.08f, 0.08f}, {0.2f, 0.2f, 0.06f, 0.06f}};

void SetPose(CClothObjChara* part, const ClothPose& pose) {
    for (int32_t i = 0; i < 4; ++i) part->m_poseParams[i] = pose.p[i];
    part->m_poseSwitch = pose.on;
}

// The scenes in which the actors stand: choosing the hostess, the greeting and leaving the club.
bool StandingScene(int32_t scene) { return scene == kSceneSelectHostess || scene == kSceneGreeting || scene == kSceneLeaveShop; }

// Tunes a scene actor's cloth for the pose it holds in the scene.
void Retune(Human* h, bool woman, int32_t scene) {
    CClothHuman* cloth = h->m_humanDraw != nullptr ? h->m_humanDraw->m_cloth : nullptr;
    if (cloth == nullptr) return;
    const bool standing = StandingScene(scene);
    if (woman) {
        for (int32_t n = 0; CClothObjChara* skirt = cloth->GetCloth(kSkirt, n); ++n)
            SetPose(skirt, standing ? kSkirtStanding : kSkirtSeated);
        for (const int32_t kind : {kSpringA, kSpringB})
            for (int32_t n = 0; CClothObjChara* part = cloth->GetCloth(kind, n); ++n)
                for (int32_t i = 0; i < 4; ++i) part->m_poseParams[i] = kSprings[n < 2 ? n : 2][i];
        return;
    }
    uint8_t player[32];
    MakeNameKey(player, kPlayerModel);
    if (std::memcmp(h->m_humanDraw->m_modelKey, player, sizeof player) != 0) return;
    const float hair = standing ? 0.34f : 0.385f;
    for (int32_t n = 0; CClothObjChara* part = cloth->GetCloth(kHair, n); ++n)
        part->m_poseParams[2] = part->m_poseParams[3] = hair;
}

}  // namespace club_cloth

bool CActCabaretManager::SetUpSceneActors() {
    CActCabaretManager& m = *this;
    // Every scene actor takes up its first motion's looks afresh.
    for (int32_t& id : m.presentation.looksMotionId) id = -1;
    const CabaretSceneSetting* scene = PresScene(m);
    // The held props' kinds are looked up again for the new scene.
    for (int32_t& kind : m.presentation.heldPropKinds) kind = -1;
    for (int32_t role = 0; role < kCabaretRoles; ++role) {
        if (m.currentScene == kSceneSelectHostess && (role == kPresRoleHostess || role == kPresRoleHelp)) continue;
        bool inScene = false;
        for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i)
            inScene = inScene || scene->actors[i].role == role;
        Human* h = PresActor(m, role);
        PresFindActorBones(m.presentation.actorBones[role], h);
        // An actor the scene names must be there; one it leaves out is switched off when it is there.
        if (h == nullptr || h->m_motion == nullptr) {
            if (inScene) return false;
            continue;
        }
        // Every actor starts the scene switched off with a fresh talk emotion; the scene's own come back on.
        h->SetHidden(0);
        if (auto* emotion = dynamic_cast<HumanTalkEmotion*>(h->FindModuleByName(kHumanTalkEmotionName))) {
            emotion->flags = 0;
            emotion->emotion = HumanTalkEmotion{}.emotion;
        }
        if (inScene) {
            h->SetHidden(1);
            // A request left over from the last scene must not cut into this scene's first motion.
            h->m_motion->requestFlags &= ~(Motion::kRequestCut | Motion::kRequestSubBlend);
            h->m_motion->pendingId = 0;
        }
        const bool woman = role == kPresRoleHostess || role == kPresRoleHelp;
        const int32_t heightClass = h->m_humanDraw != nullptr ? h->m_humanDraw->m_heightClass : -1;
        h->SetScale(CabaretActorScale(woman, m.currentScene, heightClass));
        if (woman && h->m_humanDraw != nullptr) h->m_humanDraw->m_colourScale = kHostessColourScale;
        club_cloth::Retune(h, woman, m.currentScene);
    }
    return true;
}

float CabaretActorScale(bool woman, int32_t scene, int32_t heightClass) {
    if (!woman) return 1.0f;
    // The greeting shows the hostesses standing at their own height; seated scenes use one scale for all.
    if (scene != kSceneGreeting) return 0.89f;
    return heightClass >= 0 && heightClass < kHumanHeightRows ? HumanHeightTable[heightClass].scale[0] : 1.0f;
}

int32_t CabaretRestartLead(const Motion::MotionRecord* record) {
    // An endless motion never runs out and is left alone.
    if (record == nullptr || (record->attributes[0] & Motion::kAttrEndless) != 0) return 0;
    for (uint32_t i = 0; i < record->events.count; ++i) {
        const Motion::ListEntry& e = record->events.entries[i];
        if (e.Unused() || e.kind != 1) continue;
        if (e.value == 3 || e.value == 4 || e.value == 9 || e.value == 10) return e.end;
    }
    return 0;
}

void CActCabaretManager::ApplyMotionLooks(int32_t role, const char* motionName) {
    CActCabaretManager& m = *this;
    if (role < 0 || role >= kCabaretRoles) return;
    const int32_t index = m.presentation.motions.FindName(motionName);
    const CabaretMotionEntry* e = m.presentation.motions.Entry(index);
    if (e == nullptr) return;
    CabaretActorRecord& a = m.actors[role];
    if (index == 7 && (m.currentScene == 41 || m.currentScene == 42 || m.currentScene == 48)) {
        CabaretActorRecord& player = m.actors[0];
        player.lookWeight = 1.01f;
        player.eyeYaw = 50;
        player.eyePitch = 0;
        return;
    }
    if ((a.flags & 1) == 0) {
        a.lookWeight = 0.2f;
        a.eyeYaw = e->eye[0];
        a.eyePitch = e->eye[1];
        if (role == kPresRoleHostess && m.currentScene == kCabaretGazeScene && index == 38) {
            a.eyeYaw = m.param.club == 2 ? 70 : 80;
            a.eyePitch = m.param.club == 2 ? -25 : -10;
        }
    }
    a.flags &= uint8_t(~1u);
    if ((a.flags & 2) == 0) {
        a.headYaw = e->head[0];
        a.headPitch = e->head[1];
        if (role == kPresRoleHostess && m.param.currentHostess == 4 && (index == 38 || index == 39)) {
            a.headYaw = 13;
            a.headPitch = 0;
        }
    }
    a.flags &= uint8_t(~2u);
}

void CabaretSetScriptEyeLook(CActCabaretManager& m, int32_t role, int32_t weight, int32_t yaw, int32_t pitch) {
    if (role < 0 || role >= kCabaretRoles) return;
    CabaretActorRecord& a = m.actors[role];
    const float w = std::fmax(-1.0f, std::fmin(1.0f, float(weight) / 100.0f));
    a.lookWeight = 1.0f + w;
    a.eyeYaw = yaw;
    a.eyePitch = pitch;
    if (yaw != 0 || pitch != 0) a.flags |= 1;
    else a.flags &= uint8_t(~1u);
}

void CabaretSetScriptHeadLook(CActCabaretManager& m, int32_t role, int32_t yaw, int32_t pitch) {
    if (role < 0 || role >= kCabaretRoles) return;
    CabaretActorRecord& a = m.actors[role];
    a.headYaw = yaw;
    a.headPitch = pitch;
    if (yaw != 0 || pitch != 0) a.flags |= 2;
    else a.flags &= uint8_t(~2u);
}

namespace {

// The reactive-object kinds of the 23 prop kinds.
constexpr const char* kPropKindNames[kCabaretPropKinds] = {
    "ACYAM7004", "ACYAM7005", "ACYAM7006", "ACYAM7105", "ACYAM7007", "ACQEB7008", "ACQEB7008", "ACYAM7009",
    "ACYAM7110", "ACYAM7111", "ACYAM7112", "ACYAM7011", "ACYAM7012", "ACYAM7013", "ACYAM7014", "ACYAM7015",
    "ACYAM7019", "ACYAM7019", "ACYAM7106", "ACYAM7106", "ACYAM7016", "ACYAM7016", "ACYAM7016"};
constexpr int32_t kRightHand = 0, kLeftHand = 1;

bool IsGlassKind(int32_t kind) { return kind == 5 || kind == 6 || kind == 20 || kind == 21 || kind == 22; }

}  // namespace

void CabaretRequestPropResources() {
    for (const char* name : kPropKindNames) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        RequestReactiveObjectResource(key, 0);
    }
}

void CabaretReleasePropResources() {
    for (const char* name : kPropKindNames) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        ReleaseReactiveObjectResource(key, 0, 0);
    }
}

void CabaretResetHostessCloth(CActCabaretManager& m) {
    for (int32_t role : {kPresRoleHostess, kPresRoleHelp})
        if (Human* h = PresActor(m, role); h != nullptr && h->m_humanDraw != nullptr)
            CHumanDraw::ResetCloth(h->m_humanDraw);
}

void CActCabaretManager::RemoveHandProp(int32_t role, bool right) {
    CActCabaretManager& m = *this;
    if (role < 0 || role >= kCabaretRoles) return;
    int32_t& kind = right ? m.actors[role].rightProp : m.actors[role].leftProp;
    if (kind >= 0 && kind < kCabaretPropKinds) {
        uint32_t& link = m.presentation.propLinks[kind];
        if (Entity* prop = PresEntity(int32_t(link))) {
            RemoveEntityGlassWater(prop);
            if (CActArmsDispose* arms = GetArmsDispose()) arms->DeleteEntity(prop);
        }
        link = 0;
    }
    kind = kCabaretNoPropKind;
}

void CActCabaretManager::SetHandProps(int32_t role, int32_t left, int32_t right) {
    CActCabaretManager& m = *this;
    if (role < 0 || role >= kCabaretRoles) return;
    CabaretActorRecord& a = m.actors[role];
    if (a.leftProp == left && a.rightProp == right) return;
    Human* h = PresActor(m, role);
    if (h == nullptr) return;
    h->DropHeldObjects();
    m.RemoveHandProp(role, true);
    m.RemoveHandProp(role, false);
    for (const bool second : {false, true}) {
        const int32_t kind = second ? right : left;
        if (kind < 0 || kind >= kCabaretPropKinds || m.presentation.propLinks[kind] != 0) continue;
        // A kind whose resource is not in yet is tried again on the next change.
        reactive_object* prop = h->SpawnHeldObject(kPropKindNames[kind], second ? kRightHand : kLeftHand, 0);
        if (prop == nullptr) return;
        m.presentation.propLinks[kind] = prop->GetId();
        // The prop starts hidden in the hand.
        prop->SetVisible(false);
        (second ? a.rightProp : a.leftProp) = kind;
        if (IsGlassKind(kind)) {
            // The drink the player ordered tints the glass's liquid (a glass model carries one).
            if (FindEntityGlassWater(prop) != nullptr) AttachEntityGlassWater(prop, CabaretGlassColour(m.orderedItem));
            SetEntityGlassWaterParam(prop, 0.7f);
        }
    }
}

namespace {

// The scene role of a human (-1 for one that is none of the visit's actors).
int32_t PresRoleOf(const CActCabaretManager& m, const Human* h) {
    for (int32_t role = 0; h != nullptr && role < kCabaretRoles; ++role)
        if (PresActor(m, role) == h) return role;
    return -1;
}

// Plays a motion by name on a human, which becomes the current AI-chip owner first (the motion request
// goes to the chips of the one that plays it); the id it asked for, 0 for a name without one.
int32_t PresPlayMotion(const CActCabaretManager& m, Human* h, const char* name) {
    AIChipRunner::SetCurrentOwner(h);
    const int32_t index = m.presentation.motions.FindName(name);
    const int32_t id = index >= 0 ? m.presentation.motions.Id(index) : ResolveMotionIdByName(name);
    if (id > 0 && id < 0x8000) h->m_motion->RequestMotion(id);
    return id;
}

}  // namespace

const char* CActCabaretManager::ResolveSceneMotion(int32_t role, const char* motionName) {
    const bool hostess = role == kPresRoleHostess && param.currentHostess != kCabaretNoHostess;
    return presentation.motions.Resolve(PresMotionId(PresActor(*this, role)), motionName, hostess, currentScene,
                                        param.club, flags);
}

void CActCabaretManager::StartActorMotion(const CabaretSceneActor& entry) {
    if (entry.role < 0 || entry.role >= kCabaretRoles) return;
    Human* h = PresActor(*this, entry.role);
    const CabaretMotionEntry* e = presentation.motions.Entry(entry.motion);
    if (h == nullptr || h->m_motion == nullptr || e == nullptr) return;
    const char* name = ResolveSceneMotion(entry.role, e->name);
    const int32_t id = PresPlayMotion(*this, h, name);
    ApplyMotionLooks(entry.role, name);
    // The looks of this motion are in: the per-frame re-apply leaves it alone once it plays.
    presentation.looksMotionId[entry.role] = id;
}

// The hand props of every actor from the motion it plays.
void CActCabaretManager::PlaceHandProps() {
    CActCabaretManager& m = *this;
    for (int32_t role = 0; role < kCabaretRoles; ++role) {
        const Human* h = PresActor(m, role);
        if (h == nullptr) continue;
        const int32_t index = m.presentation.motions.FindId(PresMotionId(h));
        const float frame = h->m_motion != nullptr ? h->m_motion->GetFrame() : 0.0f;
        int32_t left = kCabaretNoPropKind, right = kCabaretNoPropKind;
        CabaretChooseHandProps(role, index, int32_t(frame), (m.flags & kCabaretSeated) != 0, m.param.club, left,
                               right);
        m.SetHandProps(role, left, right);
    }
}

uint32_t CabaretSceneEventFlags(int32_t scene, int32_t talkCounter) {
    if (scene == kSceneFreeTalk1_2) return 0x2000;
    if (scene == kSceneFreeTalk3_2) return 0x1000;
    if (scene == kSceneNormalTalk && (talkCounter == 2 || talkCounter == 5)) return 0x4000;
    return 0;
}

uint32_t CabaretMotionEventFlags(uint32_t flags, int32_t motion, float frame, int32_t& cutIn, bool& returning,
                                 bool& showSecondAshtray) {
    showSecondAshtray = false;
    if (motion == 32 || motion == 33) {
        const float lo = motion == 32 ? 34.0f : 43.0f, hi = motion == 32 ? 149.0f : 169.0f;
        return frame >= lo && frame <= hi ? flags | kCabaretCarryGlass : flags & ~kCabaretCarryGlass;
    }
    if (motion != 36) return flags & ~kCabaretCarryGlass;
    // Each range leaves out its lower end: the ashtrays change hands at 194, 235, 274 and 309.
    if (frame >= 0.0f && frame <= 194.0f) {
        flags |= 0x10000;
        showSecondAshtray = true;
    } else if (frame <= 235.0f) {
        flags = (flags & ~0x10000u) | 0x20000;
    } else if (frame <= 274.0f) {
        flags |= 0x40000;
    } else if (frame <= 309.0f) {
        flags = (flags & ~0x40000u) | 0x80000;
    } else if (frame <= 514.0f) {
        flags &= ~0x20000u;
    } else {
        flags &= ~0x80000u;
    }
    if (frame >= 370.0f && cutIn == 7) returning = true;
    else if (frame >= 50.0f) cutIn = 7;
    return flags;
}

// The help hostess pours or wipes and the waiter changes the ashtray when the scene asked for it; then the
// flags of the motions being played.
void CActCabaretManager::TrackMotionEvents() {
    CActCabaretManager& m = *this;
    struct Pending {
        uint32_t flag;
        int32_t role, motion;
    };
    static constexpr Pending kPending[] = {{0x1000, kPresRoleHelp, 32}, {0x2000, kPresRoleHelp, 33},
                                           {0x4000, kPresRoleWaiter, 36}};
    for (const Pending& p : kPending) {
        if ((m.flags & p.flag) == 0) continue;
        Human* h = PresActor(m, p.role);
        const int32_t now = m.presentation.motions.FindId(PresMotionId(h));
        if (h != nullptr && now != 32 && now != 33 && now != 36) {
            CabaretSceneActor entry;
            entry.role = p.role;
            entry.motion = p.motion;
            m.StartActorMotion(entry);
        }
        m.flags &= ~p.flag;
        break;
    }
    // Only the scene's own actors: one that the scene leaves out stands hidden in whatever it last played.
    const CabaretSceneSetting* scene = PresScene(m);
    for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i) {
        const Human* h = PresActor(m, scene->actors[i].role);
        if (h == nullptr || h->m_motion == nullptr) continue;
        const int32_t motion = m.presentation.motions.FindId(PresMotionId(h));
        bool second = false;
        m.flags = CabaretMotionEventFlags(m.flags, motion, h->m_motion->GetFrame(), m.cutInCamera,
                                          m.presentation.cutInReturning, second);
        if (second) m.presentation.tableSlots[4].visible = true;
    }
}

void CActCabaretManager::StartSceneMotions() {
    CActCabaretManager& m = *this;
    m.flags &= ~kCabaretPostureB;
    const CabaretSceneSetting* scene = PresScene(m);
    for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i)
        m.StartActorMotion(scene->actors[i]);
    m.flags |= CabaretSceneEventFlags(m.currentScene, g_CabaretVisitBill.talkCounter);
    m.PlaceHandProps();
}

void PlayCabaretGesture(CActCabaretManager* m, Human* human, const char* motionName, bool force) {
    if (human == nullptr || human->m_motion == nullptr || motionName == nullptr) return;
    if (m == nullptr) {
        // Outside a club visit the gesture plays as it is named.
        AIChipRunner::SetCurrentOwner(human);
        const int32_t id = ResolveMotionIdByName(motionName);
        if (id > 0 && id < 0x8000) human->m_motion->RequestMotion(id);
        return;
    }
    const int32_t now = m->presentation.motions.FindId(PresMotionId(human));
    if (!force && (now == 32 || now == 33 || now == 36)) return;
    const int32_t role = PresRoleOf(*m, human);
    const char* name = role >= 0 ? m->ResolveSceneMotion(role, motionName)
                                 : m->presentation.motions.Resolve(PresMotionId(human), motionName, false,
                                                                   m->currentScene, m->param.club, m->flags);
    PresPlayMotion(*m, human, name);
}

void CActCabaretManager::MoveHostessToPlayer() {
    CActCabaretManager& m = *this;
    if ((m.flags & kCabaretMoveToPlayer) == 0) return;
    if (PresFadeRunning()) return;
    if (g_ScreenFade.alpha < 1.0f) {
        ScreenFadeStart(40, 1.0f, kScreenFadeDefaultPriority);
        return;
    }
    Human* player = PresActor(m, 0);
    Human* hostess = PresActor(m, kPresRoleHostess);
    if (player != nullptr && hostess != nullptr) {
        EntityVec4 p;
        player->GetPosition(&p);
        const float a = float(player->GetAngle()) * 3.14159265358979f / 32768.0f;
        // The player's local -X axis.
        p.x -= 0.7f * std::cos(a);
        p.z += 0.7f * std::sin(a);
        hostess->SetPosition(p);
    }
    if (m.moveCounter < 31) ++m.moveCounter;
    if (m.moveCounter >= 31) {
        ScreenFadeStart(40, 0.0f, kScreenFadeDefaultPriority);
        m.flags &= ~kCabaretMoveToPlayer;
        m.moveCounter = 0;
    }
}

bool CActCabaretManager::AreActorsSettled() {
    CActCabaretManager& m = *this;
    const CabaretSceneSetting* scene = PresScene(m);
    if (scene == nullptr) return true;
    uint8_t counters[kCabaretSceneActors] = {};
    int32_t current[kCabaretSceneActors] = {}, expected[kCabaretSceneActors] = {};
    int32_t roles[kCabaretSceneActors] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < scene->actorCount && i < kCabaretSceneActors; ++i) {
        const CabaretSceneActor& entry = scene->actors[i];
        const Human* h = PresActor(m, entry.role);
        if (h == nullptr || entry.role < 0 || entry.role >= kCabaretRoles) continue;  // a missing actor is skipped
        roles[n] = entry.role;
        counters[n] = m.actors[entry.role].settleCounter;
        current[n] = PresMotionId(h);
        expected[n] = m.presentation.motions.ExpectedId(entry.motion, entry.role == kPresRoleHostess, m.currentScene,
                                                        m.param.club, m.flags);
        ++n;
    }
    const bool settled = CabaretSettleActors(counters, current, expected, n, CabaretSettleLimit(m.currentScene));
    for (int32_t i = 0; i < n; ++i) m.actors[roles[i]].settleCounter = counters[i];
    return settled;
}

void CActCabaretManager::ChainActorMotions() {
    CActCabaretManager& m = *this;
    const CabaretSceneSetting* scene = PresScene(m);
    for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i) {
        const CabaretSceneActor& entry = scene->actors[i];
        const Human* h = PresActor(m, entry.role);
        if (h == nullptr || h->m_motion == nullptr) continue;
        // A motion that stands at its end starts again (continuing into its loop when it has one).
        if ((h->m_motion->mainStatus & 0x8000u) != 0) {
            m.StartActorMotion(entry);
            continue;
        }
        const int32_t now = PresMotionId(h);
        const int32_t index = m.presentation.motions.FindId(now);
        bool inLoop = false;
        for (const auto& pair : kCabaretStartLoopPairs) inLoop = inLoop || (index >= 0 && pair[1] == index);
        if (inLoop) continue;
        // The scene's motion starts again before it runs into its blend-out, so the actor never drops out of it.
        const CabaretMotionEntry* e = m.presentation.motions.Entry(entry.motion);
        if (e == nullptr) continue;
        const char* name = m.ResolveSceneMotion(entry.role, e->name);
        const int32_t wanted = m.presentation.motions.FindName(name);
        const int32_t wantedId = wanted >= 0 ? m.presentation.motions.Id(wanted) : ResolveMotionIdByName(name);
        if (wantedId <= 0 || wantedId != now) continue;
        const int32_t lead = CabaretRestartLead(Motion::BoneMotion::RecordOf(now));
        if (h->m_motion->GetMotionLength() - h->m_motion->GetFrame() < float(lead)) m.StartActorMotion(entry);
    }
}

void CActCabaretManager::ReapplyMotionLooks() {
    // A motion that an actor took up without a scene start (a talk gesture, a start motion going on in its
    // loop) brings its own looks; looks a script holds are left to the script.
    const CabaretSceneSetting* scene = PresScene(*this);
    for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i) {
        const int32_t role = scene->actors[i].role;
        if (role < 0 || role >= kCabaretRoles) continue;
        const int32_t now = PresMotionId(PresActor(*this, role));
        if (now < 0 || now == presentation.looksMotionId[role]) continue;
        presentation.looksMotionId[role] = now;
        if (const CabaretMotionEntry* e = presentation.motions.Entry(presentation.motions.FindId(now)))
            ApplyMotionLooks(role, e->name);
    }
}

namespace {

HumanTalkEmotion* TalkEmotionOf(const CActCabaretManager& m, int32_t role) {
    Human* h = PresActor(m, role);
    return h != nullptr ? dynamic_cast<HumanTalkEmotion*>(h->FindModuleByName(kHumanTalkEmotionName)) : nullptr;
}

// The actors of the scene whose emotion is handed on: every entry, the hostess only once she is seated.
template <class F>
void ForEachEmotionActor(CActCabaretManager& m, bool hostessOnlySeated, F f) {
    const CabaretSceneSetting* scene = PresScene(m);
    for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i) {
        const int32_t role = scene->actors[i].role;
        if (role < 0 || role >= kCabaretRoles) continue;
        if (hostessOnlySeated && role == kPresRoleHostess && (m.flags & kCabaretSeated) == 0) continue;
        f(role, TalkEmotionOf(m, role));
    }
}

}  // namespace

void CActCabaretManager::ApplyTalkEmotions() {
    CActCabaretManager& m = *this;
    ForEachEmotionActor(m, false, [&m](int32_t role, HumanTalkEmotion* module) {
        if (role == kPresRoleHostess) m.actors[role].talkStartEmotion = 4;
        if (module != nullptr) module->SetEmotion(m.actors[role].talkStartEmotion);
    });
}

void CActCabaretManager::StoreTalkEmotions() {
    CActCabaretManager& m = *this;
    ForEachEmotionActor(m, true, [&m](int32_t role, HumanTalkEmotion* module) {
        if (module != nullptr) m.actors[role].currentEmotion = uint16_t(module->emotion);
    });
}

void CActCabaretManager::RestoreTalkEmotions() {
    CActCabaretManager& m = *this;
    ForEachEmotionActor(m, true, [&m](int32_t role, HumanTalkEmotion* module) {
        if (module != nullptr) module->SetEmotion(m.actors[role].currentEmotion);
    });
}
void CActCabaretManager::UpdateActorLooks() {
    CActCabaretManager& m = *this;
    constexpr float kDegreesToAngle = 182.04445f;
    constexpr int32_t kCabaretLookWeightKind = 1;
    const CabaretSceneSetting* scene = PresScene(m);
    const bool gazeRuns = GetActionById(kCabaretHeatEyesActionId) != nullptr;
    for (int32_t i = 0; scene != nullptr && i < scene->actorCount && i < kCabaretSceneActors; ++i) {
        const int32_t role = scene->actors[i].role;
        if (role < 0 || role >= kCabaretRoles) continue;
        if (role == kPresRoleHostess && (m.flags & kCabaretSeated) == 0) continue;
        Human* h = PresActor(m, role);
        if (h == nullptr || h->m_motion == nullptr || h->m_humanDraw == nullptr) continue;
        const CabaretActorRecord& a = m.actors[role];
        Motion::ILookSolver* look = h->m_motion->lookSolvers[1];
        if (a.eyeYaw != 0 || a.eyePitch != 0) {
            // The look target: from the chest raised by the chest-to-face distance, turned by the eye look,
            // half a unit ahead.
            float face[16], chest[16];
            if (look != nullptr && PresActorBoneWorld(m, role, h, kCabaretBoneFace, face) &&
                PresActorBoneWorld(m, role, h, kCabaretBoneChest, chest)) {
                const float dx = face[12] - chest[12], dy = face[13] - chest[13], dz = face[14] - chest[14];
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                CabaretNormaliseFrame(chest);
                for (int32_t k = 0; k < 3; ++k) chest[12 + k] += d * chest[4 + k];
                auto* f = reinterpret_cast<float(*)[4]>(chest);
                vqd::MatrixRotateY16(f, f, int32_t(float(a.eyeYaw) * kDegreesToAngle));
                vqd::MatrixRotateX16(f, f, int32_t(float(a.eyePitch) * kDegreesToAngle));
                const float target[4] = {chest[12] + 0.5f * chest[8], chest[13] + 0.5f * chest[9],
                                         chest[14] + 0.5f * chest[10], 1.0f};
                look->SetTarget(target);
                h->m_motion->SetLookSolvers(true);
                h->SetMotionBlendValue(kCabaretLookWeightKind, a.lookWeight);
            }
        } else if (look != nullptr) {
            look->Release();
        }
        if (m.phase == 2 && look != nullptr) look->Reset();
        // During the gaze test the test turns the hostess's head, unless a script holds it.
        if (gazeRuns && role == kPresRoleHostess && (a.flags & 2) == 0) continue;
        h->m_humanDraw->SetHeadTurn(int32_t(float(a.headYaw) * kDegreesToAngle),
                                    int32_t(float(a.headPitch) * kDegreesToAngle));
    }
}

// ================================================================ props

int32_t CabaretGlassColour(int32_t item) { return item >= 385 && item <= 395 ? item - 385 : 4; }

void CabaretChooseHandProps(int32_t role, int32_t motion, int32_t frame, bool seated, int32_t club, int32_t& left,
                            int32_t& right) {
    static constexpr int32_t kCard[kCabaretClubs] = {9, 8, 10};
    const int32_t card = club >= 0 && club < kCabaretClubs ? kCard[club] : kCabaretNoPropKind;
    left = right = kCabaretNoPropKind;
    switch (role) {
    case 1:
        if (seated && (motion == 68 || motion == 70 || motion == 81 || motion == 108)) right = 5;
        else if (motion == 74) right = 7;
        else if (motion == 82) right = card;
        else if (motion == 83) { right = 1; left = 5; }
        else if (motion == 84) { right = 16; left = 7; }
        else if (motion == 120) right = 11;
        else if (motion == 78) right = 20;
        break;
    case 0:
        if (motion == 69 || motion == 71 || motion == 85) right = 6;
        else if (motion == 75) right = 17;
        else if (motion == 79) right = 21;
        break;
    case 3:
        if (seated && (motion == 29 || motion == 30 || motion == 31)) right = card;
        else if (motion == 32) right = frame < 196 ? 1 : kCabaretNoPropKind;
        else if (motion == 33) right = 0;
        else if (motion == 80) right = 22;
        break;
    default: break;
    }
}

float CabaretGlassFill(int32_t scene, int32_t talkCounter) {
    static constexpr float kByTalk[6] = {0.6f, 0.4f, 0.2f, 0.6f, 0.4f, 0.2f};
    if ((scene == kSceneNormalTalk || (scene >= 18 && scene <= 20)) && talkCounter >= 1 && talkCounter <= 6)
        return kByTalk[talkCounter - 1];
    if (scene >= 37 && scene <= 47) return 0.7f;
    return 0.1f;
}

void CabaretAnchorFrame(const float position[3], int32_t heading, float x, float y, float z, int32_t turn,
                        float out[16]) {
    constexpr float kAngle = 3.14159265358979f / 32768.0f;
    const float a = float(heading) * kAngle;
    const float c = std::cos(a), sn = std::sin(a);
    const float px = position[0] + x * c + z * sn, py = position[1] + y, pz = position[2] - x * sn + z * c;
    const float b = float(heading + turn) * kAngle;
    const float cb = std::cos(b), sb = std::sin(b);
    const float frame[16] = {cb, 0, -sb, 0, 0, 1, 0, 0, sb, 0, cb, 0, px, py, pz, 1};
    std::memcpy(out, frame, sizeof frame);
}

namespace {
namespace club_glasses {

// The two liquids stand in the glasses of table slot 2 (kind 5) and slot 1 (kind 6).
constexpr int32_t kGlassSlot[2] = {2, 1};
constexpr int32_t kGlassKind[2] = {5, 6};

const vqd::cgs_model* PropModel(int32_t kind) {
    uint8_t key[16];
    MakeUpperNameKey16(kPropKindNames[kind], key);
    const CMesh* mesh = GetReactiveObjectResource(key);
    return mesh != nullptr ? mesh->model : nullptr;
}

void FollowSlot(CabaretPresentationState& p, int32_t i) {
    if (EffectGlassWaterElem* liquid = p.glassEffects[i])
        std::memcpy(liquid->model, p.tableSlots[kGlassSlot[i]].matrix, sizeof liquid->model);
}

// Creates the liquid once the glass's model is in, else moves the one there is to its slot.
void PlaceLiquid(CActCabaretManager& m, int32_t i, float fill) {
    CabaretPresentationState& p = m.presentation;
    EffectGlassWaterElem*& liquid = p.glassEffects[i];
    if (liquid == nullptr) {
        const vqd::cgs_model* model = PropModel(kGlassKind[i]);
        if (model == nullptr) return;
        GlassWaterCreateArgs args;
        args.SetDefaults();
        GetGlassWaterParam(&args.param, CabaretGlassColour(m.orderedItem));
        args.param.SetF(5, fill);  // the surface starts at its level
        args.model = model;
        std::memcpy(args.world, p.tableSlots[kGlassSlot[i]].matrix, sizeof args.world);
        liquid = CreateGlassWater(args);
        if (liquid == nullptr) return;
        // The effect manager may free the liquid first; it then clears this pointer.
        liquid->ownerSlot = &liquid;
    } else {
        FollowSlot(p, i);
    }
    liquid->SetLevel(fill);
}

}  // namespace club_glasses
}  // namespace

void CabaretDestroyGlassEffects(CActCabaretManager& m) {
    for (EffectGlassWaterElem*& liquid : m.presentation.glassEffects) {
        EffectGlassWaterElem* l = liquid;
        liquid = nullptr;
        delete l;
    }
}

void CActCabaretManager::PlaceTableProps() {
    CActCabaretManager& m = *this;
    CabaretPresentationState& p = m.presentation;
    const int32_t s = m.currentScene;
    const bool atTable = s == kSceneNormalTalk || (g_CabaretVisitBill.talkCounter != 0 && s != kSceneLeaveShop) ||
                         (s >= 37 && s <= 47);
    if (atTable) {
        // The glasses stand by the help hostess's seat, the ashtray by the waiter's place.
        float sit[3] = {}, boy[3] = {};
        int32_t sitHeading = 0, boyHeading = 0;
        if (Entity* a = PresEntity(m.param.GetPositionAnchorEntityId(7))) {
            EntityVec4 v;
            a->GetPosition(&v);
            sit[0] = v.x, sit[1] = v.y, sit[2] = v.z;
            sitHeading = a->GetAngle();
        }
        if (Entity* a = PresEntity(m.param.GetPositionAnchorEntityId(14))) {
            EntityVec4 v;
            a->GetPosition(&v);
            boy[0] = v.x, boy[1] = v.y, boy[2] = v.z;
            boyHeading = a->GetAngle();
        }
        const bool nearHelp = (m.flags & 0x1000) != 0;
        const bool freeTalk = s >= 37 && s <= 47;
        CabaretAnchorFrame(sit, sitHeading, nearHelp ? -0.016f : freeTalk ? -0.095f : -0.005f, 0.55f,
                           nearHelp ? 0.692f : freeTalk ? 0.856f : 0.88f, 0, p.tableSlots[1].matrix);
        static constexpr float kHostessGlass[kCabaretClubs][3] = {
            {-8.49f, 1.15f, -1.398f}, {-3.573f, 0.74f, 1.666f}, {-1.436f, 0.55f, 3.07f}};
        if (m.param.HasClub()) {
            const float* g = kHostessGlass[m.param.club];
            CabaretAnchorFrame(sit, sitHeading, g[0], g[1], g[2], 0, p.tableSlots[2].matrix);
        }
        CabaretAnchorFrame(boy, boyHeading, -0.057f, 0.5f, 1.6f, 11832, p.tableSlots[3].matrix);
        const float fill = CabaretGlassFill(s, g_CabaretVisitBill.talkCounter);
        p.glassFill[0] = p.glassFill[1] = fill;
        for (int32_t i = 0; i < 2; ++i) club_glasses::PlaceLiquid(m, i, fill);
        p.tableSlots[1].visible = p.tableSlots[2].visible = p.tableSlots[3].visible = true;
        p.tableSlots[4].visible = false;
    } else {
        p.glassFill[0] = p.glassFill[1] = 0.0f;
        CabaretDestroyGlassEffects(m);
        p.tableSlots[1].visible = p.tableSlots[2].visible = false;
    }
    m.flags &= ~(0x8000u | 0x10000u | 0x20000u | 0x40000u | 0x80000u);
}

bool CabaretBoneWorld(Human* human, const char* boneName, float out[16]) {
    if (human == nullptr || human->m_motion == nullptr) return false;
    uint8_t key[32];
    return PresBoneIndexWorld(human, human->m_motion->FindBone(MakeNameKey(key, boneName)), out);
}

void CabaretNormaliseFrame(float m[16]) {
    for (int32_t row = 0; row < 3; ++row) {
        float* r = m + 4 * row;
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (!(length > 0.0f)) continue;  // a collapsed axis stays as it is rather than becoming NaN
        for (int32_t k = 0; k < 3; ++k) r[k] /= length;
    }
}

namespace {
namespace club_follow {

// The object kind of a held prop, looked up by name once per scene and time of day (-1 while the object
// table has none).
int32_t HeldPropKind(CabaretPresentationState& p, CabaretHeldProp prop) {
    static constexpr const char* kNames[kCabaretHeldProps] = {kPropKindNames[6], "ACYAM7106"};
    if (p.heldPropTimeOfDay != g_GameTimeOfDay) {
        for (int32_t& kind : p.heldPropKinds) kind = -1;
        p.heldPropTimeOfDay = g_GameTimeOfDay;
    }
    int32_t& kind = p.heldPropKinds[prop];
    if (kind < 0) {
        uint8_t key[16];
        MakeUpperNameKey16(kNames[prop], key);
        kind = GetReactiveObjectKindIndex(key);
    }
    return kind;
}

// A prop held at a bone of a role's actor: the kind's hold offset (the first entry of its attachment list
// `column`, as the hands' grips are read) in the bone's frame.
bool HeldFrame(CActCabaretManager& m, int32_t role, CabaretActorBone bone, CabaretHeldProp prop, int32_t column,
               float out[16]) {
    float frame[16];
    if (!PresActorBoneWorld(m, role, PresActor(m, role), bone, frame)) return false;
    const ArmsMatrix& offset = GetReactiveObjectMatrix(HeldPropKind(m.presentation, prop), column, 0);
    Motion::solver_math::MatrixMul(out, &offset[0][0], frame);
    return true;
}

}  // namespace club_follow
}  // namespace

void CActCabaretManager::FollowHandProps() {
    CActCabaretManager& m = *this;
    CabaretPresentationState& p = m.presentation;
    if ((m.flags & kCabaretCarryGlass) != 0) {
        // The help hostess carries the player's glass while she pours or wipes; its liquid goes with it.
        if (club_follow::HeldFrame(m, kPresRoleHelp, kCabaretBoneLeftHand, kCabaretHeldGlass, 0,
                                   p.tableSlots[1].matrix))
            club_glasses::FollowSlot(p, 1);
    }
    if (!p.tableSlots[4].visible) return;
    float frame[16];
    auto waiterHolds = [&m, &frame](CabaretActorBone hand, int32_t column) {
        return club_follow::HeldFrame(m, kPresRoleWaiter, hand, kCabaretHeldAshtray, column, frame);
    };
    if ((m.flags & 0x10000) != 0 && waiterHolds(kCabaretBoneLeftHand, 0)) {
        CabaretNormaliseFrame(frame);
        std::memcpy(p.tableSlots[4].matrix, frame, sizeof frame);
    }
    if ((m.flags & 0x20000) != 0 && waiterHolds(kCabaretBoneRightHand, 1)) {
        CabaretNormaliseFrame(frame);
        std::memcpy(p.tableSlots[4].matrix, frame, sizeof frame);
    }
    if ((m.flags & 0x40000) != 0 && waiterHolds(kCabaretBoneRightHand, 1)) {
        for (int32_t k = 0; k < 3; ++k) frame[12 + k] -= 0.025f * frame[4 + k];  // down along its up axis
        CabaretNormaliseFrame(frame);
        std::memcpy(p.tableSlots[3].matrix, frame, sizeof frame);
    }
    if ((m.flags & 0x80000) != 0 && waiterHolds(kCabaretBoneLeftHand, 0)) {
        CabaretNormaliseFrame(frame);
        std::memcpy(p.tableSlots[3].matrix, frame, sizeof frame);
    }
}

void CabaretRemoveHandProps(CActCabaretManager& m) {
    for (int32_t role = 0; role < kCabaretRoles; ++role) {
        if (Human* h = PresActor(m, role)) h->DropHeldObjects();
        m.RemoveHandProp(role, true);
        m.RemoveHandProp(role, false);
    }
}

namespace {
namespace club_table_props {
// The prop kind each table slot shows: the player's glass, the hostess's glass and the two ashtrays.
constexpr int32_t kSlotKind[5] = {-1, 6, 5, 18, 19};
constexpr uint32_t kMaxNodes = 256;
struct SortedGroup {
    uint32_t passMask;
    int32_t blend;
    int32_t renderState;
};
constexpr SortedGroup kSortedGroups[3] = {{0x22u, 0, 241}, {0x44u, 1, 243}, {0x08u, 1, 242}};
}  // namespace club_table_props
}  // namespace

int32_t CabaretDrawTableModel(const vqd::cgs_model* model, const float matrix[16], int32_t pass) {
    using namespace club_table_props;
    if (model == nullptr || (pass != 10 && pass != 12)) return 0;  // passes 4 and 5 draw nothing of the props
    const uint32_t nodeCount = model->node_count;
    if (nodeCount == 0 || nodeCount > kMaxNodes) return 0;
    // The nodes at their rest place under the slot transform.
    std::unique_ptr<float[][16]> nodes = std::make_unique<float[][16]>(nodeCount);
    for (uint32_t k = 0; k < nodeCount; ++k)
        for (int e = 0; e < 16; ++e) nodes[k][e] = (e % 5 == 0) ? 1.0f : 0.0f;
    const float (*palette)[16] = vqd::gs_model_calc_node_matrices_pair(model, matrix, nodes.get(), nodes.get());
    if (palette == nullptr) return 0;
    RigidModelDraw request;
    request.model = model;
    request.palette = palette;
    request.paletteCount = nodeCount;
    vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();
    if (pass == 10) {
        const int32_t saved = record.render_state;
        record.render_state = 0;
        request.blendBits = 0x11u;
        DrawRigidModel(request);
        record.render_state = saved;
        return 1;
    }
    for (const SortedGroup& g : kSortedGroups) {
        vqd::gs_set_render_state(g.renderState, g.blend);
        request.blendBits = g.passMask;
        DrawRigidModel(request);
    }
    return 3;
}

void CActCabaretManager::DrawTableProps(int32_t pass) {
    CActCabaretManager& m = *this;
    using namespace club_table_props;
    if (pass != 10 && pass != 12) return;
    CActLightManager* lights = GetLightManager();
    for (int32_t slot = 1; slot <= 4; ++slot) {
        const CabaretTableSlot& t = m.presentation.tableSlots[slot];
        if (!t.visible) continue;
        uint8_t key[16];
        MakeUpperNameKey16(kPropKindNames[kSlotKind[slot]], key);
        const CMesh* mesh = GetReactiveObjectResource(key);
        if (mesh == nullptr || mesh->model == nullptr) continue;
        vqd::gs_set_world_matrix(t.matrix);
        if (lights != nullptr) {
            lights->PushLightState();
            const int32_t n = lights->FindLightsAt(0, &t.matrix[12], m.presentation.tableLights[slot]);
            lights->BindCharaDirLight();
            lights->BindCharaLightsForModel(&t.matrix[12], m.presentation.tableLights[slot], n < 0 ? 0 : (n > 2 ? 2 : n));
        }
        CabaretDrawTableModel(mesh->model, t.matrix, pass);
        if (lights != nullptr) lights->PopLightState();
    }
}

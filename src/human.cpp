#include "src/human.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/angle.h"
#include "engine/collision/collision_world.h"
#include "engine/gs/gs_context.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/cloth_human.h"
#include "src/effect/entity_highlight.h"
#include "src/effect/human_aura_effect.h"
#include "src/effect/human_particle_generators.h"
#include "src/effect/human_particle_aura.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/translator.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_manager.h"
#include "src/human_draw_object.h"
#include "src/human_info.h"
#include "src/human_motion_effects.h"
#include "src/motion/human_motion.h"
#include "src/human_render.h"
#include "engine/gs/name_table.h"
#include "src/camera/camera_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/culling.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"
#include "src/entity/entity_registry.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_entity {

// Per-thread copy of a model name that fills its key (30 bytes, no terminator inside).
thread_local char t_longName[31];

const char* NameOfKey(const uint8_t* key) {
    std::memcpy(t_longName, key + 2, 30);
    t_longName[30] = 0;
    return t_longName;
}

constexpr int32_t kFirstPersonCameraKind = 5;
constexpr uint8_t kDropEdgeMaterial = 44;  // the ground of a drop edge
constexpr size_t kPlacementListIndexByte = 42;
constexpr const char* kTalkModuleName = "TalkModule";
constexpr const char* kGlobePartName = "c_bm_boyoyon_globe";
constexpr const char* const kModelChangeModules[] = {
    "HumanSlashEffect", "HumanAura2Effect",     "HumanBodyDamage",   "HumanBodyWet", "HumanBodyOil",
    "EntityHighlight",  "HumanWaterfacePtcGen", "HumanGroundPtcGen", "HumanFlash"};
// Destroyed with the human after its own modules, in this order.
constexpr const char* const kDestroyedModules[] = {
    "HumanAura2Effect", "HumanFlash", "HumanSlashEffect", "HumanBodyDamage",  "EntityHighlight",
    "HumanWaterfacePtcGen", "HumanGroundPtcGen", "HumanAuraEffect"};

// The bone of that name in the skeleton, 0 (the root) when there is none.
int32_t HumanBoneByName(const CMesh* mesh, const char* name) {
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->node_names == nullptr) return 0;
    vqd::gs_name_key k;
    MakeNameKey(k.bytes, name);
    const int32_t i = vqd::cgs_name_table_find(mesh->model->node_names, k);
    return i >= 0 && uint32_t(i) < mesh->model->bone_count ? i : 0;
}

// Removes and deletes every module of the name.
void DeleteModulesNamed(Entity* entity, const char* name) {
    while (EntityModule* module = entity->RemoveModuleByName(name)) delete module;
}
constexpr int32_t kCabaretManagerActionId = 143;
constexpr int32_t kKaraokeActionId = 256;
constexpr const char* kLongPropKind = "ACOKA0185";
// How far above the given position the ground snap starts, and how far down it looks.
constexpr float kSpawnLift = 0.42f;
constexpr float kSpawnDrop = 100.0f;
constexpr uint32_t kSpawnMask = 0xFFFF;

CHumanMesh* FirstPartMesh(CHumanDraw* draw) {
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next)
        if (CHumanMesh* mesh = o->Mesh()) return mesh;
    return nullptr;
}

bool IsMotionReady(Human* human) {
    if (human->m_motion == nullptr || g_HumanMotionServices.isMotionReady == nullptr) return true;
    return g_HumanMotionServices.isMotionReady(human->m_motion) != 0;
}

// A world point through the camera's view matrix (rows; identity without a camera).
void ToView(const float* p, const float* v, float* out) {
    if (v == nullptr) {
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 1.0f;
        return;
    }
    for (int i = 0; i < 3; ++i) out[i] = p[0] * v[i] + p[1] * v[4 + i] + p[2] * v[8 + i] + v[12 + i];
    out[3] = 1.0f;
}

// The view volume's sphere test; without a view volume everything is inside.
bool IsViewSphereInVolume(const float* viewCentre, float radius) {
    return g_pCullingFOV == nullptr || g_pCullingFOV->IsViewSphereVisible(nullptr, viewCentre, radius) != 0;
}

// The crowd's searches find every human from its first frame: in the registry's grid cells, and with its two
// links in the wanderer manager's new and calm lists. A wanderer is left to its manager, which files it
// itself and moves it between its lists.
void FileInCrowd(Human* human) {
    if ((human->GetFlags() & kEntityFlagWanderer) != 0) return;
    Human::UpdateSpatialKey(human);
    CActionWandererManager* manager = GetWandererManager();
    if (manager == nullptr) return;
    if (human->m_managerLinks.links[0].next == nullptr) manager->MoveWanderer(human, eWandererNew);
    if (human->m_managerLinks.links[1].next == nullptr) manager->MoveWanderer(human, eWandererCalm);
}

// A human that goes leaves the grid cells and the manager's lists, so no search meets a freed human. Each
// link leaves the list it is in by itself: a manager that was killed this frame is no longer found by its
// id, yet its lists stand until it is deleted.
void TakeOutOfCrowd(Human* human) {
    if ((human->GetFlags() & kEntityFlagWanderer) != 0) return;
    if (g_pEntityManager != nullptr && human->GetSpatialNode().parent != nullptr) g_pEntityManager->SpatialRemove(human);
    for (HumanListLink& link : human->m_managerLinks.links) {
        if (link.next != nullptr && link.list != nullptr) link.list->Remove(&link);
        link.set_list_number(HumanListLink::kNoList);
    }
}

}  // namespace human_entity
}  // namespace

HumanMotionServices g_HumanMotionServices;

Human::Human() {
    m_flags |= kEntityFlagActive;
    m_gatherLink.owner = this;
    m_shadowLayer = HumanDefaultShadowLayer;
    // Every human, a fighter too, carries the particle aura that fighters light on six bones, and the talk
    // emotion that holds its face and talk props.
    AttachHumanParticleAura(this);
    if (auto* talk = new (std::nothrow) HumanTalkEmotion()) {
        uint8_t key[32];
        AttachEntityModule(this, key, kHumanTalkEmotionName, talk);
        m_ownModules[0] = talk;
    }
}

Human::Human(const EntityVec4& position, int32_t heading, int32_t exactPosition, const char* modelName,
             uint16_t variation, int32_t value)
    : Human(position, heading, exactPosition, modelName, variation, value, nullptr) {}

Human::Human(const EntityVec4& position, int32_t heading, int32_t exactPosition, const char* modelName,
             uint16_t variation, int32_t value, EntityVec4* snappedOut)
    : Human() {
    m_prevLive = LiveHumanList.last;
    m_nextLive = nullptr;
    if (LiveHumanList.last != nullptr)
        LiveHumanList.last->m_nextLive = this;
    else
        LiveHumanList.first = this;
    LiveHumanList.last = this;
    ++LiveHumanList.count;
    m_liveListed = true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    // Unless placed exactly, the human stands on the first surface below a point a step above the position
    // (the end of the probe when nothing is there). Without any collision loaded there is nothing to stand
    // on and the position is kept.
    m_position = position;
    ct::set_bounds worldBounds;
    if (exactPosition == 0 && ct::world_bounds(&worldBounds) == 0) {
        using namespace human_entity;
        const Brix::vec4 from{position.x, position.y + kSpawnLift, position.z, 1.0f};
        const Brix::vec4 to{from.x, from.y - kSpawnDrop, from.z, 1.0f};
        const Brix::vec4 hit = CheckLineCollision(nullptr, from, to, kSpawnMask, nullptr);
        m_position.x = hit.x;
        m_position.y = hit.y;
        m_position.z = hit.z;
        if (snappedOut != nullptr) *snappedOut = m_position;
    }
    uint8_t key[32];
    MakeNameKey(key, modelName != nullptr ? modelName : "");
    CreateDrawByName(human_entity::NameOfKey(key), 0, variation, value);
    vqd::heap_pop_category();
    m_angle = heading;
    // The motion module (bound to the motion once the set-up creates it).
    uint8_t moduleKey[32];
    if (g_HumanMotionServices.createMotionModule != nullptr)
        if (EntityModule* module = g_HumanMotionServices.createMotionModule()) {
            AttachEntityModule(this, moduleKey, kHumanMotionModuleName, module);
            m_ownModules[1] = module;
        }
    // A placed human speaks with the voice its placement block names.
    size_t blockSize = 0;
    const uint8_t* block = GetModelHeaderBlock(this, &blockSize);
    if (block != nullptr && blockSize > kPlacementVoiceKindByte && block[kPlacementVoiceKindByte] != 0)
        SetVoiceKind(block[kPlacementVoiceKindByte]);
    // The first level of detail from the current camera: a human appearing too near or too far starts
    // faded out.
    if (g_pActionCameraManager != nullptr)
        if (CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera()) {
            const float p[4] = {m_position.x, m_position.y, m_position.z, 1.0f};
            float v[4];
            human_entity::ToView(p, camera->m_view, v);
            m_cameraDepth = v[2];
            const auto* projection = reinterpret_cast<const float (*)[4]>(camera->m_projection);
            g_HumanCameraKind = camera->GetKind();  // the near limit depends on it
            m_lodLevel = uint8_t(HumanMeshLodLevel(3, m_cameraDepth, projection, true));
            if (m_lodLevel == 0 || m_lodLevel == 5) m_fade = 0.0f;
        }
}

Motion::HumanMotion* Human::CreateMotion() {
    return g_HumanMotionServices.createMotion != nullptr ? g_HumanMotionServices.createMotion(this) : nullptr;
}

void Human::CreateRenderPasses() {
    if (m_motion == nullptr) m_motion = CreateMotion();
    CreateHumanRenderNodes(this);
    if (GetTranslator() == nullptr) SetTranslator(CreateTranslator());
    if (m_motion != nullptr) {
        if (g_HumanMotionServices.placeMotion != nullptr) {
            const float p[4] = {m_position.x, m_position.y, m_position.z, m_position.w};
            g_HumanMotionServices.placeMotion(m_motion, p, m_angle);
        }
        // From now on the motion holds the placement.
        if (!m_placementMirrored) {
            m_placementMirrored = true;
            m_placementMirror = m_position;
            m_headingMirror = m_angle;
            SyncPlacement();
        }
    }
    human_entity::FileInCrowd(this);
    if (m_motion == nullptr) return;
    if (g_HumanMotionServices.bindMotionModule != nullptr && !m_motionModuleBound) {
        g_HumanMotionServices.bindMotionModule(FindModuleByName(kHumanMotionModuleName), this, m_motion);
        m_motionModuleBound = true;
    }
}

Human::~Human() {
    human_entity::DeleteModulesNamed(this, human_entity::kTalkModuleName);
    human_entity::TakeOutOfCrowd(this);
    // The chips let go of the human while it is still whole.
    DeleteController();
    // A chip's exit may have filed the human again (back to the calm list, a fresh grid key).
    human_entity::TakeOutOfCrowd(this);
    DestroyRenderNodes();
    // The modules point at the motion: they go first.
    static const char* const kOwnModuleNames[2] = {kHumanTalkEmotionName, kHumanMotionModuleName};
    for (int i = 0; i < 2; ++i) {
        if (m_ownModules[i] == nullptr) continue;
        // Take out exactly this module: others of the same name go back. One taken out by somebody else
        // belongs to whoever took it.
        EntityModule* others[4];
        uint32_t otherCount = 0;
        bool found = false;
        while (EntityModule* removed = RemoveModuleByName(kOwnModuleNames[i])) {
            if (removed == m_ownModules[i]) {
                found = true;
                break;
            }
            if (otherCount == 4) break;
            others[otherCount++] = removed;
        }
        for (uint32_t k = 0; k < otherCount; ++k) {
            uint8_t key[32];
            AttachEntityModule(this, key, kOwnModuleNames[i], others[k]);
        }
        if (found) delete m_ownModules[i];
        m_ownModules[i] = nullptr;
    }
    RestoreMotion();
    if (m_motion != nullptr) {
        if (g_HumanMotionServices.destroyMotion != nullptr) g_HumanMotionServices.destroyMotion(m_motion);
        m_motion = nullptr;
    }
    for (const char* name : human_entity::kDestroyedModules) human_entity::DeleteModulesNamed(this, name);
    delete m_humanDraw;
    m_humanDraw = nullptr;
    // The effect players go before the human is unlinked (upper-layer list first).
    ClearEffectLists();
    delete m_effectLists;
    m_effectLists = nullptr;
    if (!m_liveListed) return;
    if (m_prevLive != nullptr)
        m_prevLive->m_nextLive = m_nextLive;
    else if (LiveHumanList.first == this)
        LiveHumanList.first = m_nextLive;
    if (m_nextLive != nullptr)
        m_nextLive->m_prevLive = m_prevLive;
    else if (LiveHumanList.last == this)
        LiveHumanList.last = m_prevLive;
    if (LiveHumanList.count != 0) --LiveHumanList.count;
}

void Human::CreateDrawByName(const char* name, int32_t loadNow, uint16_t variation, int32_t value) {
    using namespace human_entity;
    // The list index of a placed human is byte 42 of its placement block.
    size_t blockSize = 0;
    const uint8_t* block = GetPlacementPayload(this, &blockSize);
    const uint8_t listIndex = block != nullptr && blockSize > kPlacementListIndexByte ? block[kPlacementListIndexByte] : 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    auto* draw = new (std::nothrow) CHumanDraw(name != nullptr ? name : "", loadNow, variation, value, 1, this, listIndex);
    if (draw != nullptr && IsHumanScenarioFlagEntrySet(kHumanGlobePartFlagEntry)) AddGlobePart(draw, loadNow);
    vqd::heap_pop_category();
    if (draw == nullptr) return;
    m_neckBone = uint32_t(HumanBoneByName(draw->m_skeleton, "kubi_n"));
    m_faceBone = uint32_t(HumanBoneByName(draw->m_skeleton, "face"));
    m_classNumber = uint32_t(draw->GetInfoClass());
    m_classBit = 1u << m_classNumber;
    m_info = draw->m_info;
    if (m_info != nullptr) std::memcpy(m_charaName, m_info->nameKey + 2, sizeof m_charaName);
    CHumanDraw* old = m_humanDraw;
    m_humanDraw = draw;
    // The motion must not keep the model of the draw that goes.
    if (old != nullptr) SetMotionDrawModel(nullptr);
    delete old;
}

void Human::AddGlobePart(CHumanDraw* draw, int32_t loadNow) {
    uint8_t key[32];
    MakeNameKey(key, human_entity::kGlobePartName);
    if (const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key)) {
        draw->AddModelParts(info, draw->m_loadMode, draw->m_partMask);
    } else {
        const bool plain = draw->m_info != nullptr && human_draw::CHumanInfo::GetKindCode(draw->m_info) == 0;
        draw->AddDrawObject(key, plain ? 0u : 0x0B0Bu, draw->m_loadMode, CHumanDraw::GetPartKind(key), draw->m_partMask);
    }
    if (loadNow != 0) CHumanDraw::UpdateLoadState(draw);
}

uint8_t Human::SetVoiceKind(uint32_t v) {
    m_kindByte = v < 104 ? uint8_t(v) : 0;
    return m_kindByte;
}

int32_t Human::SetInterestLevel(int32_t n) {
    if (n == -1) n = Random15() % 100;
    m_interestLevel = n >= 0 && n <= 99 ? n : 100;
    return m_interestLevel;
}

bool Human::IsDrawnInMainPasses(float* depth) const {
    if (depth != nullptr) *depth = m_cameraDepth;
    return (m_passFlags & 3) == 3;
}

bool Human::IsDrawnInShadowPasses(float* depth) const {
    if (depth != nullptr) *depth = m_cameraDepth;
    return (m_passFlags & 6) == 6;
}

float Human::GetCullRadiusScale() const {
    const int32_t stage = GetCurrentStageId();
    if (stage == 2 || stage == 58) return 0.5f;
    const int32_t motionId = m_motion != nullptr && g_HumanMotionServices.currentMotionId != nullptr
                                 ? g_HumanMotionServices.currentMotionId(m_motion)
                                 : 0;
    if (stage == 77 && IsMissionFlagBit30() != 0 && IsFighter() == 0 && motionId != 1776 && motionId != 1777)
        return 0.5f;
    if (stage == 78 && ((motionId >= 6733 && motionId <= 6739) || motionId == 1753)) return 0.5f;
    return 1.0f;
}

void Human::GetWorldMatrix(float out[16]) const {
    if (m_motion != nullptr && g_HumanMotionServices.worldMatrix != nullptr) {
        g_HumanMotionServices.worldMatrix(m_motion, out);
        return;
    }
    const float c = vqd::angle16_cos(m_angle), s = vqd::angle16_sin(m_angle);
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, m_position.x, m_position.y, m_position.z, 1};
    std::memcpy(out, m, sizeof m);
}

void Human::SetMotionDrawModel(CHumanMesh* model) {
    if (m_motion != nullptr && g_HumanMotionServices.setDrawModel != nullptr) g_HumanMotionServices.setDrawModel(m_motion, model);
}

void Human::RunVisibility(CCameraBase* camera, uint32_t r, int32_t crowd) {
    using namespace human_entity;
    // 1. Opacity of the frame.
    if (m_oneShotAlphaFlag != 0) {
        m_alpha = m_oneShotAlpha;
        if ((m_stateFlagsB & 0x10000) == 0) {
            m_oneShotAlphaFlag = 0;
            m_oneShotAlpha = 1.0f;
        }
    } else {
        m_alpha = 1.0f;
    }
    m_cameraDepth = 0.0f;
    m_passFlags = 0;
    m_shadowLayer = HumanShadowLayer1;
    // 2. Draw-skip requests are consumed here.
    bool skipped = false;
    if (m_drawSkip[0] != 0 || m_drawSkip[1] != 0) {
        m_drawSkip[0] = m_drawSkip[1] = 0;
        m_drawSkipped = 1;
        skipped = true;
    } else {
        m_drawSkipped = 0;
    }
    // 3-5. Not drawn without a ready draw and motion, nor after a skip request.
    CHumanDraw* draw = m_humanDraw;
    // The motion plays on the ready draw's model, and on none while the draw loads (a draw being replaced
    // frees its model).
    SetMotionDrawModel(draw != nullptr && draw->m_state == CHumanDraw::kReady ? FirstPartMesh(draw) : nullptr);
    if (draw == nullptr) return;
    if (draw->m_state != CHumanDraw::kReady || !IsMotionReady(this)) {
        m_fade = ScreenFadeIsBlack() ? 1.0f : 0.0f;
        if (crowd != 0 && draw->m_cloth != nullptr && draw->m_cloth->m_state != kClothSetShown)
            draw->m_cloth->m_state = 0;
        return;
    }
    if (skipped) return;
    // 6. Which fades apply.
    if (crowd != 0 && camera != nullptr && camera->GetKind() == kFirstPersonCameraKind) r &= ~1u;
    auto* talk = FindTalkEmotion();
    if ((talk != nullptr && talk->IsPlaying()) || crowd == 0) {
        r &= ~2u;
        r |= 16u;
        if (CanFadeNearCamera() == 0) r &= ~1u;
    }
    if (camera == nullptr) r &= ~0xFu;
    // 7. Camera test: the draw's bounding sphere, placed in the human's frame, in view space.
    int32_t level = 1;
    float centre[4] = {0, 0, 0, 1}, viewCentre[4] = {0, 0, 0, 1}, radius = 0.0f;
    const float* view = camera != nullptr ? camera->m_view : nullptr;
    if ((r & 4) != 0) {
        float root[4];
        GetRootPosition(root);
        const int32_t heading = CurrentHeading();
        const float c = vqd::angle16_cos(heading), s = vqd::angle16_sin(heading);
        const float* b = draw->m_bounds;
        centre[0] = root[0] + b[0] * c + b[2] * s;
        centre[1] = root[1] + b[1];
        centre[2] = root[2] - b[0] * s + b[2] * c;
        radius = b[3] * GetCullRadiusScale();
        ToView(centre, view, viewCentre);
        m_cameraDepth = viewCentre[2];
        if (draw->m_bodyClass >= 28 && draw->m_bodyClass <= 55 && m_cameraDepth > -1.4f) NearBodyDepth(camera);
        const auto* projection = reinterpret_cast<const float (*)[4]>(camera->m_projection);
        g_HumanCameraKind = camera->GetKind();  // the near limit depends on it
        level = HumanMeshLodLevel(m_lodLevel, m_cameraDepth, projection, (m_stateFlagsB & 0x400000) != 0);
    }
    // 8. Near humans go into the second shadow map when the shadow map runs in mode 1.
    if ((draw->m_flags & CHumanDraw::kFlagNoShadowLayer) == 0 &&
        ((HumanRenderFlags & 0x10000000u) == 0 || (draw->m_flags & CHumanDraw::kFlagShadowLayerForced) != 0) &&
        level <= 1 && CShadowMap::Exists() && g_pShadowMap->m_mode == 1)
        m_shadowLayer = HumanShadowLayer2;
    // 9. Only a fully opaque human near enough casts a shadow.
    const bool shadowAllowed =
        m_noShadow == 0 && m_alpha == 1.0f && (level < 4 || (level == 4 && m_cameraDepth >= -30.0f));
    // 10-12. Clamps and fades.
    if ((r & 1) == 0 && level == 0) level = 1;
    if ((r & 2) == 0 && level == 5) level = 4;
    if (level == 0 || level == 5) {
        m_fade = m_fade - 0.25f < 0.0f ? 0.0f : m_fade - 0.25f;
        if (m_fade > 0.0f) level = level == 0 ? 1 : 4;
    } else {
        m_fade = m_fade + 0.25f > 1.0f ? 1.0f : m_fade + 0.25f;
    }
    if ((r & 16) != 0 && level != 0 && level != 5) level = 1;
    m_lodLevel = uint8_t(level);
    // 13. The draw and its cloth take the level on every update: a set made after the level last changed,
    // or one dropped while the draw reloaded, must not wait for the next change.
    draw->m_detailLevel = level;
    draw->SetClothLevelOfDetail(level);
    // 14. Main passes: in the view volume, and not hidden behind an occluder.
    if (level >= 1 && level <= 4) {
        if ((r & 4) == 0) {
            m_passFlags |= 3;
        } else if (IsViewSphereInVolume(viewCentre, radius)) {
            m_passFlags |= 1;
            if (OcclusionTestSphere(viewCentre, radius) != 0) m_passFlags |= 2;
        }
        UpdateDrawGroundFlag(crowd);
    }
    // 15. Shadow passes.
    if (!shadowAllowed) return;
    if ((r & 4) == 0) {
        m_passFlags |= 4;
        return;
    }
    if ((r & 8) != 0 && centre[1] - radius > camera->GetEye()[1]) return;
    if ((m_passFlags & 3) == 3) {
        m_passFlags |= 4;
        return;
    }
    // Off screen: the shadow may still fall into view. Move the sphere along the light, flattened to the
    // ground, by twice the shadow length of its radius and test again.
    const CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    const float* d = lights->shadowDirection;
    const float horizontal = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    float moved[4] = {centre[0], centre[1], centre[2], 1.0f};
    if (horizontal > 0.0f) {
        const float step = 2.0f * lights->shadowRatio * radius / horizontal;
        moved[0] += d[0] * step;
        moved[2] += d[2] * step;
    }
    float movedView[4];
    ToView(moved, view, movedView);
    if (!IsViewSphereInVolume(movedView, radius)) return;
    m_passFlags |= 4;
    if (OcclusionTestSphere(movedView, radius) != 0) m_passFlags |= 2;
}

void Human::NearBodyDepth(const CCameraBase* camera) {
    // Bodies of classes 28-55 near the camera: the depth becomes minus the distance from the eye to the spine
    // segment (bone 13 to the middle of bones 8 and 4), shortened by the arms' reach.
    if (m_motion == nullptr || g_HumanMotionServices.boneWorldPosition == nullptr || camera == nullptr) return;
    float top[4], a[4], b[4];
    if (!g_HumanMotionServices.boneWorldPosition(m_motion, 13, top) ||
        !g_HumanMotionServices.boneWorldPosition(m_motion, 8, a) ||
        !g_HumanMotionServices.boneWorldPosition(m_motion, 4, b))
        return;
    const float* eye = camera->GetEye();
    const float bottom[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
    const float seg[3] = {bottom[0] - top[0], bottom[1] - top[1], bottom[2] - top[2]};
    const float toEye[3] = {eye[0] - top[0], eye[1] - top[1], eye[2] - top[2]};
    const float len2 = seg[0] * seg[0] + seg[1] * seg[1] + seg[2] * seg[2];
    float t = len2 > 0.0f ? (toEye[0] * seg[0] + toEye[1] * seg[1] + toEye[2] * seg[2]) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float dx = toEye[0] - seg[0] * t, dy = toEye[1] - seg[1] * t, dz = toEye[2] - seg[2] * t;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (HoldsObjectOfKind(human_entity::kLongPropKind))
        distance -= 0.3f;
    else if (!(eye[1] > top[1] + 0.05f))
        distance -= 0.18f;
    m_cameraDepth = -distance;
}

void Human::UpdateDrawGroundFlag(int32_t crowd) {
    CHumanDraw* draw = m_humanDraw;
    if (m_groundFlagOff != 0) {
        draw->m_groundFlag = 0;
        draw->m_groundFlagRemembered = 255;
        return;
    }
    if (crowd != 0 && (m_stateFlagsB & 0x2000000) == 0) {
        draw->m_groundFlag = 1;
        draw->m_groundFlagRemembered = 255;
        return;
    }
    if (m_groundFlagTracking == 0) {
        draw->m_groundFlag = uint8_t(m_groundFlagState);
        draw->m_groundFlagRemembered = 255;
        return;
    }
    uint32_t flags = 0;
    const EntityVec4 at = CurrentPosition();
    float point[4] = {at.x, at.y, at.z, 1.0f};
    if (m_motion != nullptr && g_HumanMotionServices.groundRecord != nullptr)
        g_HumanMotionServices.groundRecord(m_motion, &flags, point);
    const float position[4] = {at.x, at.y, at.z, 1.0f};
    UpdateGroundFlag(draw, (flags & 0x10000) != 0 ? 0 : 1, position, point);
    m_groundFlagState = draw->m_groundFlag != 0 ? 1 : 0;
}

void UpdateGroundFlag(CHumanDraw* draw, uint8_t v, const float* position, const float* groundPoint) {
    if (draw == nullptr) return;
    if (v != draw->m_groundFlagRemembered) {
        if (position[1] < groundPoint[1])
            draw->m_groundFlagRemembered = v;
        else if (position[1] > groundPoint[1] + 0.1f)
            v = draw->m_groundFlagRemembered;
        else
            draw->m_groundFlagRemembered = v;
    }
    draw->m_groundFlag = v;
}

void Human::PrepareDraw(CCameraBase* camera, uint32_t viewFlags) {
    if (m_humanDraw == nullptr) return;
    UpdateVisibility(camera, viewFlags);
    UpdateHeldObjectAlpha();
    PrepareDraw();
}

void Human::PrepareDraw() {
    CHumanDraw* draw = m_humanDraw;
    if (draw == nullptr) return;
    if (IsDrawnInMainPasses() || IsDrawnInShadowPasses()) {
        if (m_effectLists != nullptr)
            for (HumanEffectList* list : {&m_effectLists->motion, &m_effectLists->upper})
                for (uint64_t i = 0; i < list->GetCount(); ++i)
                    if (list->items[i].player != nullptr) list->items[i].player->Validate();
        UpdateEffectChannels();
        float world[16];
        GetWorldMatrix(world);
        uint32_t poseCount = 0;
        const float (*pose)[16] = nullptr;
        if (m_motion != nullptr && g_HumanMotionServices.boneMatrices != nullptr)
            pose = g_HumanMotionServices.boneMatrices(m_motion, &poseCount);
        HumanMotionFace face;
        const bool faceKnown = m_motion != nullptr && g_HumanMotionServices.faceState != nullptr &&
                               g_HumanMotionServices.faceState(m_motion, &face);
        const bool faceData = faceKnown && face.hasFaceData;
        // A motion that carries face data poses the eyelids itself; the draw blends them over the face.
        alignas(16) uint8_t eyelids[kHumanEyelidRecordBytes];
        const bool eyelidRecord = faceData && BuildEyelidRecord(eyelids);
        draw->PrepareDraw(pose, pose != nullptr ? poseCount : 0, world, faceData ? 1 : 0,
                          eyelidRecord ? eyelids : nullptr);
        draw->m_flags = (draw->m_flags & ~CHumanDraw::kFlagOverlay) |
                        ((m_stateFlagsA & 0x100) != 0 ? CHumanDraw::kFlagOverlay : 0u);
    } else {
        draw->ClearQueued();
    }
    draw->m_flags &= ~CHumanDraw::kFlagKeepChannelSpeeds;
}

bool Human::BuildEyelidRecord(uint8_t (&out)[kHumanEyelidRecordBytes]) const {
    const CHumanDraw* draw = m_humanDraw;
    if (draw == nullptr || m_motion == nullptr || g_HumanMotionServices.boneLocal == nullptr ||
        (draw->m_flags & CHumanDraw::kFlagFreezeExpressions) != 0)
        return false;
    const CHumanMesh* mesh = human_entity::FirstPartMesh(const_cast<CHumanDraw*>(draw));
    const vqd::cgs_model* model = mesh != nullptr ? mesh->model : nullptr;
    if (model == nullptr || model->node_names == nullptr) return false;
    static const char* const kNames[3] = {"face", "_eyelid_r", "_eyelid_l"};
    int32_t bones[3];
    uint8_t keys[3][32];
    for (int i = 0; i < 3; ++i) {
        vqd::gs_name_key k;
        MakeNameKey(k.bytes, kNames[i]);
        std::memcpy(keys[i], k.bytes, 32);
        bones[i] = vqd::cgs_name_table_find(model->node_names, k);
        if (bones[i] < 0 || uint32_t(bones[i]) >= model->node_count) return false;
    }
    std::memset(out, 0, sizeof out);
    const uint32_t count = 2;
    std::memcpy(out + 16, &count, 4);
    for (int e = 0; e < 2; ++e)
        if (!FillEyelidRecord(out + 32 + e * 112, bones[1 + e], bones[0], keys[1 + e], keys[0])) return false;
    return true;
}

bool Human::FillEyelidRecord(uint8_t* r, int32_t eyelid, int32_t face, const uint8_t eyelidKey[32],
                             const uint8_t faceKey[32]) const {
    float t[4], q[4];
    if (!g_HumanMotionServices.boneLocal(m_motion, eyelid, t, q)) return false;
    std::memcpy(r, eyelidKey, 32);
    std::memcpy(r + 32, faceKey, 32);
    // The rotation comes first, as in every face record.
    std::memcpy(r + 64, q, 16);
    std::memcpy(r + 80, t, 16);
    std::memcpy(r + 96, &eyelid, 4);
    std::memcpy(r + 100, &face, 4);
    return true;
}

void Human::UpdateEffectChannels() {
    using namespace human_entity;
    CHumanDraw* draw = m_humanDraw;
    if (draw == nullptr) return;
    constexpr float kStep = 1.0f / 16.0f;
    // Every channel fades out unless the draw holds its channels this frame.
    if ((draw->m_flags & CHumanDraw::kFlagKeepChannelSpeeds) == 0) draw->SetAllEffectChannelSpeeds(-kStep);
    HumanMotionFace face;
    if (m_motion != nullptr && g_HumanMotionServices.faceState != nullptr) g_HumanMotionServices.faceState(m_motion, &face);
    if ((face.flags & 0x20000000u) != 0) draw->m_face.extraBSpeed = kStep;
    auto* talk = FindTalkEmotion();
    const bool heatAction = IsHActActive();
    const bool talking = talk != nullptr && talk->IsPlaying();
    if (heatAction || (!talking && GetActionById(kCabaretManagerActionId) == nullptr &&
                       GetActionById(kKaraokeActionId) == nullptr)) {
        // The motion drives the face.
        if (m_motion != nullptr && g_HumanMotionServices.applyFacePattern != nullptr) {
            g_HumanMotionServices.applyFacePattern(m_motion, draw);
        } else {
            const bool any = !(face.expressionA < 0 && face.expressionB < 0);
            CrossFadeExpressionChannels(face.expressionA, face.expressionB, face.blend, draw, any && !heatAction ? 1 : 0);
        }
    } else if (!face.hasFaceData && talk != nullptr) {
        if ((talk->flags & 1u) != 0) draw->SetEffectChannelSpeed(kFaceTalkChannel, 0.25f);
        if ((talk->flags & 4u) != 0)
            draw->m_face.extraBSpeed = kStep;
        else if ((talk->flags & 8u) == 0)
            draw->SetEffectChannelSpeed(kFaceBlinkChannel, kStep);
        draw->SetEffectSlotSpeed(talk->emotion, kStep);
    }
    draw->UpdateEffectChannels();
}

void CrossFadeExpressionChannels(int32_t a, int32_t b, float x, CHumanDraw* draw, int32_t flag) {
    if (draw == nullptr || (draw->m_flags & CHumanDraw::kFlagFreezeExpressions) != 0) return;
    static constexpr int32_t kExpressionChannels[10] = {0, 1, 2, 3, 4, 12, 13, 14, 15, 16};
    if (a == b) x = 1.0f;
    for (int32_t channel : kExpressionChannels) {
        float value = 0.0f;
        if (channel == b)
            value = x;
        else if (channel == a)
            value = 1.0f - x;
        draw->SetEffectChannel(channel, value);
    }
    if (flag != 0 && a != 1 && b != 1) draw->SetEffectChannelSpeed(kFaceBlinkChannel, 1.0f / 16.0f);
}

void Human::ChangeModel(const char* modelName, int32_t loadNow, uint16_t variation, int32_t value, int32_t motionId) {
    using namespace human_entity;
    SyncPlacement();
    for (const char* name : kModelChangeModules) DeleteModulesNamed(this, name);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    uint8_t key[32];
    MakeNameKey(key, modelName != nullptr ? modelName : "");
    CreateDrawByName(NameOfKey(key), loadNow, variation, value);
    // A new motion takes over the old one's collision, motion, position and heading.
    if (m_motion != nullptr && g_HumanMotionServices.changeMotion != nullptr) {
        if (Motion::HumanMotion* motion = CreateMotion()) {
            Motion::HumanMotion* old = m_motion;
            g_HumanMotionServices.changeMotion(this, old, motion, motionId);
            m_motion = motion;
            if (g_HumanMotionServices.bindMotionModule != nullptr)
                g_HumanMotionServices.bindMotionModule(FindModuleByName(kHumanMotionModuleName), this, motion);
            if (g_HumanMotionServices.destroyMotion != nullptr) g_HumanMotionServices.destroyMotion(old);
            SyncPlacement();
        }
    }
    RequestDrawSkip();
    vqd::heap_pop_category();
}

// ---- positions

bool Human::GetBonePosition(int32_t bone, float out[4]) const {
    if (m_motion != nullptr && g_HumanMotionServices.boneWorldPosition != nullptr &&
        g_HumanMotionServices.boneWorldPosition(m_motion, bone, out))
        return true;
    const EntityVec4 at = CurrentPosition();
    out[0] = at.x, out[1] = at.y, out[2] = at.z, out[3] = 1.0f;
    return false;
}

void Human::GetKeyBonePosition(float out[4]) const { GetBonePosition(int32_t(m_neckBone), out); }

void Human::GetCenterPosition(float out[4]) const {
    const int32_t kind = m_humanDraw != nullptr ? m_humanDraw->m_bodyClass : 0;
    if (kind >= 28 && kind <= 55) {
        float a[4], b[4];
        GetBonePosition(20, a);
        GetBonePosition(24, b);
        for (int i = 0; i < 3; ++i) out[i] = (a[i] + b[i]) * 0.5f;
        out[3] = 1.0f;
        return;
    }
    GetKeyBonePosition(out);
}

EntityVec4* Human::GetCentrePoint(EntityVec4* out) {
    float p[4];
    GetKeyBonePosition(p);
    *out = EntityVec4{p[0], p[1], p[2], p[3]};
    return out;
}

EntityVec4* Human::GetEyePosition(EntityVec4* out) {
    float p[4];
    if (IsMissionFlagBit29() != 0) {
        GetKeyBonePosition(p);
    } else {
        const EntityVec4 at = CurrentPosition();
        p[0] = at.x, p[1] = at.y, p[2] = at.z;
        int32_t row = m_humanDraw != nullptr ? m_humanDraw->m_heightClass : 0;
        if (row < 0 || row >= kHumanHeightRows) row = 0;
        p[1] += float(HumanHeightTable[row].centimetres) / 100.0f - 0.2f;
    }
    *out = EntityVec4{p[0], p[1], p[2], 1.0f};
    return out;
}

EntityVec4* Human::GetOverheadPosition(EntityVec4* out) {
    float p[4];
    GetBonePosition(int32_t(m_faceBone), p);
    *out = EntityVec4{p[0], p[1] + 0.3f, p[2], 1.0f};
    return out;
}

// ---- motion swaps and queries

void Human::SetTemporaryMotion(Motion::HumanMotion* motion) {
    if (motion == nullptr || m_temporaryMotion) return;
    SyncPlacement();
    ClearEffectLists();
    if (m_motion != nullptr && g_HumanMotionServices.setSuspended != nullptr) g_HumanMotionServices.setSuspended(m_motion, 1);
    m_savedMotion = m_motion;
    m_motion = motion;
    m_temporaryMotion = true;
    SyncPlacement();
    RefreshMotionState();
}

void Human::RestoreMotion() {
    // A human that had no motion of its own goes back to none: the temporary one belongs to its lender.
    if (!m_temporaryMotion) return;
    SyncPlacement();
    ClearEffectLists();
    // The lent motion no longer plays on this human: its lender must not hand it back here again.
    if (m_motion != nullptr && m_motion->owner == this) m_motion->owner = nullptr;
    m_motion = m_savedMotion;
    m_savedMotion = nullptr;
    m_temporaryMotion = false;
    if (m_motion != nullptr && g_HumanMotionServices.setSuspended != nullptr) g_HumanMotionServices.setSuspended(m_motion, 0);
    SyncPlacement();
    RefreshMotionState();
}

void Human::SetScale(float scale) {
    if (m_motion != nullptr && g_HumanMotionServices.setScale != nullptr) g_HumanMotionServices.setScale(m_motion, scale);
    if (m_humanDraw != nullptr) m_humanDraw->SetClothScale(scale);
}

void Human::SetMotionBlendValue(int32_t kind, float value) {
    if (kind < 0 || kind >= kHumanMotionBlendKinds) return;
    if (m_motion != nullptr && g_HumanMotionServices.setBlendValue != nullptr)
        g_HumanMotionServices.setBlendValue(m_motion, kind, value);
}

bool Human::IsMotionBusy() const {
    return m_motion != nullptr && g_HumanMotionServices.isPartnerLinked != nullptr &&
           g_HumanMotionServices.isPartnerLinked(m_motion);
}

bool Human::IsOverDrop(float height) const {
    uint8_t material = 0;
    const EntityVec4 at = CurrentPosition();
    float ground[4] = {at.x, at.y, at.z, 1.0f};
    const bool onGround = m_motion != nullptr && g_HumanMotionServices.groundContact != nullptr &&
                          g_HumanMotionServices.groundContact(m_motion, &material, ground);
    if (onGround) return material == human_entity::kDropEdgeMaterial;
    return height + 0.01f < at.y + 0.01f - ground[1];
}

bool Human::HoldsObjectOfKind(const char* kind) const {
    const HumanArmsSlots* hands = GetHands();
    if (hands == nullptr || kind == nullptr) return false;
    // Compared in the form objects keep their kind keys in (upper-cased, each half byte-swapped).
    uint8_t key[16];
    MakeUpperNameKey16(kind, key);
    for (int32_t hand = 0; hand < 2; ++hand) {
        const reactive_object* object = hands->GetObjectInHand(hand);
        if (object != nullptr && std::memcmp(object->params.key, key, sizeof key) == 0) return true;
    }
    return false;
}

// ---- hiding and the controller

void Human::SetHidden(int32_t shown) {
    Entity::SetHidden(shown);
    HumanAuraShow(this, shown != 0 ? 1 : 0);
    if (shown != 0)
        ActivateHeldObjects(3);
    else
        DeactivateHeldObjects(3);
    SetEntityHighlightMode(this, shown != 0 ? 1 : 0);
}

// ---- umbrellas

int32_t Human::GiveUmbrella() {
    if (UmbrellaModelForKind == nullptr) return 0;
    const int32_t kind = m_info != nullptr ? human_draw::CHumanInfo::GetKindCode(m_info) : -1;
    const char* model = UmbrellaModelForKind(kind);
    // Hand value 3: the hands record chooses the hand, as for every carried item.
    return SpawnHeldObject(model, 3, 0) != nullptr ? 1 : 0;
}

int32_t Human::GiveUmbrellaIfWanted() {
    constexpr uint32_t kWalkerWantsUmbrella = 0x400000;
    return (m_statusWord & kWalkerWantsUmbrella) != 0 ? GiveUmbrella() : 0;
}

int32_t Human::GetHitTarget(int32_t request) {
    SetEntityHighlightById(this, request);
    return 1;
}

// ---- water-surface splash

namespace {
namespace human_waterface {

constexpr int32_t kNoCrowdSplashStage = 58;
constexpr int32_t kWaterStageActionId = 7;  // the stage action

bool StageHasWater() {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kWaterStageActionId));
    return stage != nullptr && (stage->stageStateFlags & CActionStage::kWaterOn) != 0;
}

void Attach(Human* human, bool crowd) {
    if (human->HasWaterSurfaceGenerator() || !human_waterface::StageHasWater()) return;
    // The module comes with its splash generator linked into the water-surface particle manager.
    if (!AttachHumanWaterfacePtcGen(human)) return;
    if (HumanWaterfacePtcGen* module = FindHumanWaterfacePtcGen(human)) module->m_crowd = crowd;
}

}  // namespace human_waterface
}  // namespace

HumanTalkEmotion* Human::FindTalkEmotion() {
    static const NameKey kTalkEmotionKey = NameKeyOf(kHumanTalkEmotionName);
    return FindModuleKeptAs<HumanTalkEmotion>(kTalkEmotionKey, m_talkEmotionLookup);
}

bool Human::HasWaterSurfaceGenerator() { return FindModuleByName(kHumanWaterfacePtcGenName) != nullptr; }

void Human::AttachWaterSurfaceGenerator() { human_waterface::Attach(this, false); }

void Human::EnsureWaterSurfaceModule() {
    if (GetCurrentStageId() == human_waterface::kNoCrowdSplashStage) return;
    human_waterface::Attach(this, true);
}

void RemoveHumanWaterfacePtcGen(Human* human) {
    if (human == nullptr) return;
    delete human->RemoveModuleByName(kHumanWaterfacePtcGenName);
}

translator* Human::CreateTranslator() { return new (std::nothrow) WandererTranslator(this); }

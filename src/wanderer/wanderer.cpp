#include "src/wanderer/wanderer.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/sound_helpers.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/human_draw.h"
#include "src/human_render.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/motion/wanderer_motion.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"

namespace {

constexpr size_t kWandererParameterArrayWord = 36;  // the tenth word
constexpr size_t kWandererOptionMask = 43;
constexpr size_t kWandererOptionalWords = 76;
constexpr float kWandererOffsetScale = 0.02f;
constexpr int32_t kWandererSoundCategory = 18;
// The action-set key of a passer-by's standing motion.
constexpr int32_t kWandererStandMotionKey = 95;

bool WandererLiveList(int32_t list) { return list == 1 || list == 3 || list == 5; }

}  // namespace

Wanderer::Wanderer() {
    m_allLink.owner = this;
    m_flags |= kEntityFlagWanderer;
}

Wanderer::Wanderer(const EntityVec4& position, const char* modelName, int32_t commandIndex, uint8_t kindByte,
                   uint16_t variation, int32_t value)
    // Placed where it is asked to stand: the callers ground it (or keep it floating) themselves.
    : Human(position, 0, 1, modelName, variation, value) {
    m_allLink.owner = this;
    m_kindByte = kindByte;
    AIChipRunner::SetCurrentOwner(this);
    m_translatorCommand = commandIndex;
    m_flags |= kEntityFlagWanderer;
}

Wanderer::~Wanderer() {
    if (WandererLiveList(GetWandererState()) && g_pEntityManager != nullptr) g_pEntityManager->SpatialRemove(this);
    // The translator releases the chips while the wanderer is still whole.
    delete m_translator;
    m_translator = nullptr;
}

void Wanderer::OnSetup() {
    // The wanderer's own culling node, on which the human's set-up builds the render nodes.
    AttachOwnHumanGeometry<WandererGeometry>(this);
    Human::OnSetup();
    if (m_translator == nullptr) m_translator = CreateTranslator();
    // A passer-by shows its standing pose from the first frame, not the model's bind pose; which of the
    // key's alternatives it stands in is drawn like any other motion choice.
    if (m_motion != nullptr) m_motion->ResetPose(m_motion->GetActionSetMotion(kWandererStandMotionKey));
    // On stages with water the walker splashes.
    EnsureWaterSurfaceModule();
}

int32_t Wanderer::BindToSkeleton(HumanEffectList* list, float frame) {
    return BindToSkeletonSeen(list, frame, IsGeometryVisible(0));
}

Motion::HumanMotion* Wanderer::CreateMotion() {
    // The motion is given back through the same services that delete it.
    if (g_HumanMotionServices.createMotion == nullptr) return nullptr;
    return Motion::CreateMotion<WandererMotion>(this, Motion::HumanMotion::BankOf(this));
}

int32_t Wanderer::UsesFootstepCues() const {
    return HasPlacementRecord() != 0 && (m_placementFlags & kPlacementFootsteps) != 0 ? 1 : 0;
}

void Wanderer::OnFootFrame(int32_t foot, const Motion::FootRecord& record) {
    if (UsesFootstepCues() == 0) return;
    float at[4];
    GetRootPosition(at);
    // A draw whose flag byte is clear hears the remapped surfaces.
    const int32_t remap = GetDraw()->m_flagByte == 0 ? 1 : 0;
    uint32_t cue = GetFootstepCue(uint32_t(record.surfaceAttribute), foot, at, remap);
    if (cue == 0) return;  // a silenced step
    // The costume flag takes the cue's upper half.
    if (IsProtagonistInCostume(0, GetCurrentProtagonist())) cue = (cue & 0xFFFFu) | (1u << 16);
    PlaySound(cue);
}

void Wanderer::GetCollisionPoint(float out[4]) const {
    out[0] = m_storedPosition.x;
    out[1] = m_storedPosition.y;
    out[2] = m_storedPosition.z;
    out[3] = m_storedPosition.w;
}

int32_t Wanderer::PlaySound(uint32_t cue) {
    if (ScreenFadeIsActive()) return 0;
    float at[4];
    GetRootPosition(at);
    return snd_cue::PlayAtPosition(cue, at, nullptr, 0, kWandererSoundCategory);
}

void Wanderer::PrepareDraw() {
    const int32_t list = GetWandererState();
    if (list == 0 || list == 2 || list == 4 || list == 6) RequestDrawSkip();
    Human::PrepareDraw();
}

void Wanderer::UpdateVisibility(CCameraBase* camera, uint32_t requestBits) {
    RunVisibility(camera, requestBits, (m_statusWord & kWalkerNotCrowd) != 0 ? 0 : 1);
}

void Wanderer::StepFrame() {
    AIChipRunner::SetCurrentOwner(this);
    EntityVec4 p;
    GetPosition(&p);
    if (p.y < kWandererFallLimit) {
        static const float kZero[4] = {};
        if (m_motion != nullptr) m_motion->SetMoveVector(kZero);
        ++m_fallResets;
        // A placed wanderer goes back onto its record.
        if (HasPlacementRecord() != 0) {
            if (auto* manager = GetWandererManager())
                manager->ApplyStateById(GetId());
        }
    }
    if (m_motion != nullptr) {
        // Feet held at the height the motion stands at (a placed walker on a bench, a stair).
        if ((m_placementFlags & kPlacementKeepFeet) != 0) m_motion->SetFootHeight(m_motion->transform.position[1]);
        // A walker whose steps are heard has its feet set on the ground in every case.
        if (UsesFootstepCues() != 0) m_motion->optionFlags |= Motion::kOptionGroundAdjustOverride;
    }
    static const NameKey kMotionModuleKey = NameKeyOf(kMotionModuleName);
    if (auto* module = FindModuleKeptAs<MotionModule>(kMotionModuleKey, m_motionModuleLookup)) module->Update();
}

const char* ReadPlacementText(const uint8_t* payload, size_t size, size_t field) {
    if (payload == nullptr || size < field + 4) return nullptr;
    int32_t offset;
    std::memcpy(&offset, payload + field, 4);
    if (offset == 0) return nullptr;
    const int64_t at = int64_t(field) + offset;
    if (at < 0 || uint64_t(at) >= size) return nullptr;
    const auto* text = reinterpret_cast<const char*>(payload + at);
    return std::memchr(text, 0, size - size_t(at)) != nullptr ? text : nullptr;
}

bool ReadPlacementParameterWord(const uint8_t* payload, size_t size, uint32_t n, uint32_t* out) {
    if (payload == nullptr || size < kWandererParameterArrayWord + 4) return false;
    int32_t offset;
    std::memcpy(&offset, payload + kWandererParameterArrayWord, 4);
    const int64_t at = int64_t(kWandererParameterArrayWord) + offset + int64_t(n) * 4;
    if (offset == 0 || at < 0 || uint64_t(at) + 4 > size) return false;
    std::memcpy(out, payload + at, 4);
    return true;
}

bool ReadPlacementParameterFloat(const uint8_t* payload, size_t size, uint32_t n, float* out) {
    uint32_t w;
    if (!ReadPlacementParameterWord(payload, size, n, &w)) return false;
    std::memcpy(out, &w, 4);
    return true;
}

void ReadPlacementCollisionOffset(const uint8_t* payload, size_t size, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (payload == nullptr || size <= kWandererOptionMask) return;
    if ((payload[kWandererOptionMask] & 1) == 0 || size < kWandererOptionalWords + 4) return;
    for (int i = 0; i < 4; ++i) out[i] = float(int8_t(payload[kWandererOptionalWords + size_t(i)])) * kWandererOffsetScale;
}

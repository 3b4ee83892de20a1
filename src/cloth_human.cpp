/*
 * Keeps one person's cloth objects in an ordered array, owns them and steps them. SetupBoneCloth
 * builds objects from a model's list and puts them at the front, and AttachDraw must enable the
 * set before Calc does any work. Calc steps the objects in list order with warm-up or normal time
 * multipliers, then has them write back their results. Add and InsertFront join the background
 * task before they touch the array.
 */
#include "src/cloth_human.h"

#include <algorithm>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/cloth_action.h"
#include "src/cloth_bone.h"
#include "src/cloth_math.h"

namespace {
namespace cloth_human_impl {

constexpr uint32_t kWarmupSteps = 18;
// The seven enlarged steps fade to 1.0, and all 18 add up to 32. An object that asks for 5 steps
// gets the first five, 17.5 in total.
constexpr float kWarmupMultipliers[kWarmupSteps] = {4.5f, 4.0f, 3.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 1.0f,
                                                    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint8_t kParkedCounter = 10;
constexpr int32_t kFulcrumKind = 11;
constexpr int32_t kTipKind = 12;
constexpr uint8_t kFixedStepVariant = 7;

float NormalMultiplier() { return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(2) : 1.0f; }

}  // namespace cloth_human_impl
}  // namespace

CClothHuman::CClothHuman() {
    cloth::Identity(m_world);
    cloth::Identity(m_worldInv);
    // Stays 0 when there is no cloth action or it refuses the set; the join and the destructor
    // then leave the action alone.
    if (CActionCloth* action = CActionCloth::Get()) m_registered = action->AddSet(this) ? 1 : 0;
}

CClothHuman::~CClothHuman() {
    // The set leaves the action before its objects are deleted, so the action is not left holding
    // a set of freed objects.
    if (m_registered != 0)
        if (CActionCloth* action = CActionCloth::Get()) action->RemoveSet(this);
    for (uint32_t i = 0; i < m_count; ++i) delete m_objects[i];
}

CClothObjChara* CClothHuman::GetCloth(int32_t kind, int32_t n) {
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_objects[i]->GetKind() != kind) continue;
        // Counts down on objects of the right kind only; a negative n finds nothing.
        if (n-- == 0) return m_objects[i];
    }
    return nullptr;
}

// A registered set may be in the hands of the background part: its objects change only after the join.
void CClothHuman::JoinClothTask() const {
    if (m_registered != 0)
        if (CActionCloth* action = CActionCloth::Get()) action->JoinBeforeChange();
}

bool CClothHuman::Add(CClothObjChara* object) {
    if (object == nullptr) return false;
    JoinClothTask();
    if (m_count >= kClothSetCapacity) {
        vqd::debug_print("cloth: a cloth set holds at most %u objects\n", kClothSetCapacity);
        return false;
    }
    // From here the set owns the object and deletes it in its destructor.
    m_objects[m_count++] = object;
    object->m_set = this;
    return true;
}

bool CClothHuman::InsertFront(CClothObjChara* object) {
    if (object == nullptr) return false;
    JoinClothTask();
    if (m_count >= kClothSetCapacity) {
        vqd::debug_print("cloth: a cloth set holds at most %u objects\n", kClothSetCapacity);
        return false;
    }
    for (uint32_t i = m_count; i > 0; --i) m_objects[i] = m_objects[i - 1];
    m_objects[0] = object;
    ++m_count;
    object->m_set = this;
    return true;
}

void CClothHuman::SetupBoneCloth(ClothModel* skeleton, const char* modelName) {
    ClothSetupList list;
    BuildSetupList(&list, modelName, "");
    // Walks the list backwards because each insert goes to the front: records 0, 1, 2 are inserted
    // as 2, 1, 0 and end up in list order ahead of the older objects. If the set fills up, the
    // earliest records are the ones left out.
    for (uint32_t i = list.count; i > 0; --i) {
        // A full set admits nothing more: no object (and no colliders) is built for it.
        if (m_count >= kClothSetCapacity) break;
        CClothObjChara* object = CreateClothObject(this, list.records[i - 1], modelName, "");
        if (object == nullptr) continue;
        if (!InsertFront(object)) {
            delete object;
            continue;
        }
        object->BindSkeleton(skeleton);
        // Every part of the person that shares the skeleton draws from its one palette: that is the target.
        object->AddTargetModel(skeleton);
    }
}

void CClothHuman::ResetAll() {
    const float origin[4] = {0, 0, 0, 1};
    for (uint32_t i = 0; i < m_count; ++i) {
        m_objects[i]->LinkSiblings();
        m_objects[i]->ResetPose(origin);
    }
}

void CClothHuman::PrepareAll() {
    if (!IsActive()) return;
    for (uint32_t i = 0; i < m_count; ++i) m_objects[i]->Prepare();
}

void CClothHuman::SetLevelOfDetail(int32_t level) {
    m_lod = level;
    // Only a dropped set changes state; a shown one stays shown.
    if (m_state == 0) m_state = kClothSetActive;
}

void CClothHuman::AttachDraw(ClothModel* model, float lengthScale) {
    for (uint32_t i = 0; i < m_count; ++i) {
        m_objects[i]->m_lengthScale = lengthScale;
        m_objects[i]->AttachModel(model);
    }
    m_enabled = 1;
    m_draw = model;
}

void CClothHuman::DrawCloth(uint32_t mask, void (*callback)(CClothObjChara*, void*), void* context,
                            int32_t globalClothOption) {
    if (!IsActive() || callback == nullptr) return;
    // Mode 2 needs the option and level 2 or lower, so level 3 gives 0. Objects the mask leaves
    // out keep their earlier mode.
    const uint32_t mode = globalClothOption != 0 && m_lod <= 2 ? 2 : 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        CClothObjChara* o = m_objects[i];
        if ((o->GetDrawMask() & mask) == 0) continue;
        o->m_drawMode = mode;
        callback(o, context);
    }
}

int32_t CClothHuman::IsSynchronous() const {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_objects[i]->IsSynchronous() != 0) return 1;
    return 0;
}

void CClothHuman::Calc() {
    using namespace cloth_human_impl;
    if (!IsActive() || m_enabled == 0) return;
    if (m_lod <= 0 || m_lod >= 5) {
        // Parks the counter above the interval so the first call back in levels 1-4 runs at once.
        // The warm-up and reset flags are not cleared here and wait for that call.
        m_frameCounter = kParkedCounter;
        return;
    }
    // Levels 1-4 run every frame.
    constexpr uint8_t interval = 1;
    if (uint8_t(++m_frameCounter) < interval) return;
    m_frameCounter = 0;
    m_ranInFrame = s_preparationFrame;

    // Without an owner the matrices keep their last values, which are identity after construction.
    if (m_owner != nullptr) {
        m_owner->GetWorldMatrix(m_world);
        InvertMatrix44(m_worldInv, m_world);
    }
    const float normal = NormalMultiplier();
    for (uint32_t i = 0; i < m_count; ++i) {
        CClothObjChara* o = m_objects[i];
        const int32_t kind = o->GetKind();
        const int32_t fixed = o->m_variant == kFixedStepVariant ? 1 : 0;
        const bool breast = kind == kFulcrumKind || kind == kTipKind;
        // A reset singles out kinds 11 and 12; other kinds in the same call take the warm-up or
        // normal branch.
        if (m_reset != 0 && breast) {
            // One run of warm-up length settles a reset breast, with or without the warm-up flag.
            o->ClearVelocities();
            for (uint32_t k = 0; k < kWarmupSteps; ++k) o->Calc(m_warmup != 0 ? kWarmupMultipliers[k] : normal, fixed);
        } else if (m_warmup != 0) {
            // Negative counts are raised to 0 before the unsigned cast, otherwise -1 would become
            // a huge number and be cut to 18 steps. At 0 the object is not stepped in this call
            // but still writes back.
            const uint32_t steps = std::min<uint32_t>(uint32_t(std::max(o->GetWarmupSteps(), 0)), kWarmupSteps);
            for (uint32_t k = 0; k < steps; ++k) o->Calc(kWarmupMultipliers[k], fixed);
        } else {
            o->Calc(normal, fixed);
        }
        // Written inside the loop, so objects later in the list are stepped after this write-back.
        // The other kinds wait until every object has been stepped.
        if (kind == kFulcrumKind) o->WriteBack();
    }
    // Cleared only after the loop, since each object reads both flags; clearing them earlier would
    // warm up just the first one.
    m_warmup = 0;
    m_reset = 0;
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_objects[i]->GetKind() != kFulcrumKind) m_objects[i]->WriteBack();
}

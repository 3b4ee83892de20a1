#include "src/hact/hact_set_human.h"

#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/listed_entity_managers.h"
#include "src/file/file_base.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/motion/hact_motion.h"
#include "src/motion/motion_ctrl.h"
#include "src/entity/entity_registry.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/human_list.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace hact_set_human {

constexpr int32_t kKinds[4] = {kHActElemObjectMotion, kHActElemShow, kHActElemHide, kHActElemEffect};
// The draw flags a heat action's actor keeps when its set goes.
constexpr uint32_t kDrawFlagsKept = 0x7FCFFF;
constexpr float kSizeScales[8] = {0.6f, 0.68f, 0.76f, 0.84f, 0.92f, 1.0f, 1.07f, 1.15f};
constexpr int32_t kTemp = 12;
constexpr int32_t kDefaultCreationNumber = 185;
// The motion a spawned human is restarted on, and the draw mode node +252 asks for.
constexpr int32_t kSpawnedPose = 12;
constexpr uint8_t kNodeDrawMode = 4;

int32_t NodeI32(const uint8_t* node, uint32_t at) {
    int32_t v;
    std::memcpy(&v, node + at, 4);
    return v;
}

// The requirement's own model name, read through the table's checked view.
// The requirement's own model name, read from the table the play data's row comes from (the manager's table in
// the game).
const char* OwnModelName(const CHActPlayData* playData, const HActActorReq* req) {
    if (playData == nullptr || req == nullptr || playData->GetTableData() == nullptr) return nullptr;
    return HActTableView(playData->GetTableData(), playData->GetTableSize()).Text(&req->modelName);
}

}  // namespace hact_set_human
}  // namespace

void HActRestoreDrawFlag(CHumanDraw* draw) {
    if (draw == nullptr || draw->m_info == nullptr) return;
    if (draw->m_info->GetFirstPart() != nullptr && draw->m_info->GetSecondPart() != nullptr)
        draw->m_flags |= CHumanDraw::kFlagSeparateHead;
}

float HActHumanSizeScale(int32_t sizeClass) {
    return sizeClass >= 0 && sizeClass < 8 ? hact_set_human::kSizeScales[sizeClass] : 1.0f;
}

const char* HActActorModelName(const HActActorReq* req, const char* ownName, const CActionHActManager* manager,
                               bool* protagonistModel) {
    if (protagonistModel != nullptr) *protagonistModel = false;
    if (req == nullptr) return nullptr;
    static constexpr uint32_t kSlotFlags[5] = {0x2000000, 0x1000000, 0x800000, 0x400000, 0x200000};
    for (int32_t n = 0; n < 5; ++n)
        if (req->actorFlags & kSlotFlags[n]) return manager != nullptr ? manager->GetNameSlot(n) : nullptr;
    if (req->actorFlags & 0x100000) {
        if (protagonistModel != nullptr) *protagonistModel = true;
        return manager != nullptr ? manager->GetNameSlot(1) : nullptr;
    }
    return ownName;
}

CHActHumanSet::CHActHumanSet() : HActDrawObjectBase(4, hact_set_human::kKinds) {}

CHActHumanSet::~CHActHumanSet() { Release(); }

void CHActHumanSet::Release() {
    Human* actor = GetActor(nullptr);
    // The fighter gets its own motion back, posed at once with its grips put back, before anything it holds
    // is let go: a given weapon leaves from the hand where the fighter's own pose puts it. The motion is
    // given back to whoever still plays it, also a fighter the slot lookup no longer finds (one going
    // while its manager is torn down): it must not keep playing a motion deleted here.
    if (m_motion != nullptr) DetachHActMotion();
    if (CHumanDraw* draw = actor != nullptr ? actor->GetDraw() : nullptr) {
        if (m_restoreFlag != 0) HActRestoreDrawFlag(draw);
        draw->m_flags &= hact_set_human::kDrawFlagsKept;
    }
    if (m_givenWeapon != 0 && actor != nullptr) DropGivenWeapons();
    m_givenWeapon = 0;
    delete m_motion;
    m_motion = nullptr;
    if (m_spawned != nullptr) {
        if (HActActorSlot* slot = GetActorSlot(); slot != nullptr && slot->spawnedHuman == m_spawned)
            slot->spawnedHuman = nullptr;
        // Out of the world in one step: its hands emptied (a weapon given to it is not left held by a human
        // that is gone), off the registry's active list, deleted.
        DestroyWorldEntity(m_spawned);
        m_spawned = nullptr;
    }
}

HActElementBase* CHActHumanSet::CreateElement(int32_t type, const uint8_t* record) {
    if (type == kHActElemObjectMotion) {
        auto* motion = new CHActHumanMotionSet();
        Bind(motion, GetPlayData(), GetNode(), record);
        return motion;
    }
    return HActDrawObjectBase::CreateElement(type, record);
}

Human* CHActHumanSet::GetActor(int32_t* isFighter) const {
    if (isFighter != nullptr) *isFighter = 0;
    const HActActorSlot* slot = GetActorSlot();
    if (slot == nullptr) return nullptr;
    if (slot->fighterSlot >= 0) {
        if (Fighter* f = GetFighterBySlot(slot->fighterSlot)) {
            if (isFighter != nullptr) *isFighter = 1;
            return f;
        }
    }
    return dynamic_cast<Human*>(slot->spawnedHuman);
}

namespace {
const float* ActorBoneMatrices(const Human* actor, uint32_t* count) {
    *count = 0;
    if (actor == nullptr || actor->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return nullptr;
    const float(*bones)[16] = g_HumanMotionServices.boneMatrices(actor->m_motion, count);
    if (bones == nullptr) *count = 0;
    return bones != nullptr ? bones[0] : nullptr;
}
}  // namespace

const float* CHActHumanSet::GetBoneMatrices() const {
    uint32_t count = 0;
    return ActorBoneMatrices(GetActor(nullptr), &count);
}

int32_t CHActHumanSet::GetBoneCount() const {
    uint32_t count = 0;
    ActorBoneMatrices(GetActor(nullptr), &count);
    return int32_t(count);
}

int32_t CHActHumanSet::GetActorSlotFighter() const {
    const HActActorSlot* slot = GetActorSlot();
    return slot != nullptr ? slot->fighterSlot : -1;
}

const HActActorReq* CHActHumanSet::GetActorRequirement() const {
    const HActActorSlot* slot = GetActorSlot();
    return slot != nullptr ? slot->requirement : nullptr;
}

bool CHActHumanSet::IsActorDrawReady() const {
    Human* actor = GetActor(nullptr);
    if (actor == nullptr || actor->m_humanDraw == nullptr) return true;
    // The actor's draw is put first in the loader's queue (distance 0) so the heat action does not wait on
    // every nearer passer-by's parts; the answer is the draw's own state once the step has run.
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(actor->m_humanDraw, 0.0f);
    CHumanDraw::LoadSelected();
    return actor->IsDrawReady();
}

void CHActHumanSet::DropGivenWeapons() {
    HumanArmsSlots* hands = HActActorHands(GetActor(nullptr));
    if (hands == nullptr) return;
    CActArmsDispose* dispose = GetArmsDispose();
    for (int32_t hand = 1; hand >= 0; --hand) {
        reactive_object* object = hands->GetObjectInHand(hand);
        if (object == nullptr) continue;
        hands->Drop(hand, 0);
        object->Release(1, 0, 0);
        if (dispose != nullptr) dispose->AddReleasedObject(object);
    }
}

bool CHActHumanSet::HasMotionRecords() const {
    return CountOf(kHActElemObjectMotion) + CountOf(kHActElemShow) + CountOf(kHActElemHide) > 0;
}

void CHActHumanSet::DetachHActMotion() {
    // The actor gets its own motion back before the heat-action motion goes. The motion names the human it
    // plays on (a human that gives it back, or goes, lets go of it), so the set needs no lookup to find it.
    Human* actor = m_motion != nullptr ? m_motion->owner : nullptr;
    if (actor != nullptr && actor->m_motion == m_motion) {
        actor->RestoreMotion();
        // A fighter's own motion is posed once at once and its grips are put back.
        if (dynamic_cast<Fighter*>(actor) != nullptr) {
            if (actor->m_motion != nullptr) actor->m_motion->EvaluateNow();
            actor->ReseatHeldObjects(1);
            actor->ReseatHeldObjects(2);
        }
    }
    delete m_motion;
    m_motion = nullptr;
    for (uint32_t i = 0; i < GetElementCount(); ++i)
        if (auto* m = dynamic_cast<CHActHumanMotionSet*>(GetElement(i))) m->SetHActMotion(nullptr, m->m_slot);
}

void CHActHumanSet::Setup() {
    namespace hsh = hact_set_human;
    const uint8_t* node = GetNode();
    if (node != nullptr) {
        m_restoreFlag = hsh::NodeI32(node, 256);
        m_nodeWords[0] = hsh::NodeI32(node, 276);
        m_nodeWords[1] = hsh::NodeI32(node, 272);
        m_nodeWords[2] = hsh::NodeI32(node, 268);
        m_nodeWords[3] = hsh::NodeI32(node, 264);
        m_creationNumber = hsh::NodeI32(node, 284);
        if (m_creationNumber == 0) m_creationNumber = hsh::kDefaultCreationNumber;
    }

    // A spawned actor: only when the requirement names a model and the slot has no live fighter.
    HActActorSlot* slot = GetActorSlot();
    int32_t isFighter = 0;
    Human* actor = GetActor(&isFighter);
    if (slot != nullptr && slot->requirement != nullptr && actor == nullptr) {
        bool protagonist = false;
        // A requirement without a model name of its own makes no actor, even where its flags would take the
        // name from one of the manager's name slots.
        const char* own = hsh::OwnModelName(GetPlayData(), slot->requirement);
        const char* name = own != nullptr && own[0] != '\0'
                               ? HActActorModelName(slot->requirement, own,
                                                    GetPlayData() != nullptr ? GetPlayData()->GetManager() : nullptr,
                                                    &protagonist)
                               : nullptr;
        if (name != nullptr && name[0] != '\0') {
            // A refused push leaves the caller's category current: popping then would take the caller's.
            const bool pushed = vqd::heap_push_category(hsh::kTemp, 0) != vqd::kHeapFail;
            // The protagonist's model set is asked for by the switch, raised for this construction only.
            const bool savedSwitch = ProtagonistModelSwitch;
            ProtagonistModelSwitch = protagonist;
            m_spawned = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, name, uint16_t(m_creationNumber), 0);
            ProtagonistModelSwitch = savedSwitch;
            // Registered like every human (its set-up makes its motion), then standing in the rest pose.
            m_spawned->SetNameAndRegister("Human");
            if (m_spawned->m_motion != nullptr) m_spawned->m_motion->ResetPose(hsh::kSpawnedPose);
            if (pushed) vqd::heap_pop_category();
            slot->spawnedHuman = m_spawned;
            actor = m_spawned;
            ++g_EntityChangeCounter;
        }
    }

    // An actor whose node asks for it draws without its separate head for the heat action (the flag is
    // derived again when the set goes); node +252 puts the draw in mode 4; the pattern node is bound.
    if (actor != nullptr && actor->GetDraw() != nullptr) {
        CHumanDraw* draw = actor->GetDraw();
        if (m_restoreFlag != 0) draw->m_flags &= ~CHumanDraw::kFlagSeparateHead;
        if (node != nullptr && hsh::NodeI32(node, 252) != 0) draw->SetModeByte(hsh::kNodeDrawMode);
        BindPatternNode(draw);
    }

    HActDrawObjectBase::Setup();

    // One heat-action motion fed by the type-3 elements in record order, slots 0, 1, 2 ...
    if (actor != nullptr && HasMotionRecords()) {
        int32_t next = 0;
        for (uint32_t i = 0; i < GetElementCount(); ++i) {
            auto* element = dynamic_cast<CHActHumanMotionSet*>(GetElement(i));
            if (element == nullptr) continue;
            if (m_motion == nullptr) {
                // On the actor's skeleton (its own motion's bank), with one slot per type-3 record.
                const int32_t bank = actor->m_motion != nullptr ? actor->m_motion->bank : -1;
                m_motion = Motion::CreateMotion<Motion::HActMotion>(actor, bank, GetMotionCount());
                if (m_motion == nullptr) break;
                m_motion->m_model = actor->GetDraw();
                m_motion->Start();
                // From the origin facing heading 0, then under the actor's place and heading; one evaluation
                // lets the motion settle there before its first frame.
                const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                m_motion->SetPositionAndHeading(origin, 0);
                EntityVec4 p;
                actor->GetPosition(&p);
                const int32_t heading = actor->GetAngle();
                const float s = vqd::angle16_sin(heading), c = vqd::angle16_cos(heading);
                const float base[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, p.x, p.y, p.z, 1};
                m_motion->SetBaseMatrix(base);
                m_motion->Evaluate();
            }
            char path[260];
            element->BuildMotionPath(path, sizeof path);
            m_motion->AddMotionFile(path, -1);
            // The element's loaded motion file becomes the data of its slot.
            if (const CFileBase* file = element->m_motionFile; file != nullptr && file->buffer != nullptr)
                m_motion->AttachMotionData(file->buffer, file->size, next);
            element->SetHActMotion(m_motion, next++);
        }
        // The actor plays the heat-action motion for the whole heat action. A motion the actor would not take
        // (it already plays another lent one) names no human: nothing is given back for it at the end.
        if (m_motion != nullptr) {
            actor->SetTemporaryMotion(m_motion);
            if (actor->m_motion != m_motion) m_motion->owner = nullptr;
        }
    }
    // A fighter plays at scale 1 with the grips of its hands put back; a spawned human at the scale of its
    // draw's size class.
    if (actor != nullptr) {
        m_actorScale = isFighter != 0 ? 1.0f : HActHumanSizeScale(actor->GetDraw()->m_heightClass);
        actor->SetScale(m_actorScale);
        if (isFighter != 0) {
            actor->ReseatHeldObjects(1);
            actor->ReseatHeldObjects(2);
        }
    }
}

void CHActHumanSet::AskFirstEffect() {
    for (uint32_t i = 0; i < GetElementCount(); ++i) {
        const uint8_t* record = GetElementRecord(i);
        if (record == nullptr || HActRecordType(record) != kHActElemEffect) continue;
        auto* effect = dynamic_cast<HActTevEffectBase*>(GetElement(i));
        if (effect == nullptr) continue;
        if (effect->IsHandIKOff() && m_motion != nullptr) m_motion->SetHandIK(false);
        return;
    }
}

void CHActHumanSet::RunActorHook() {
    if (Human* actor = GetActor(nullptr)) actor->OnHActHidden();
}

const human_draw::CHumanMeshContainer* CHActHumanSet::FirstDrawAttachment(const CHumanDraw* draw) {
    if (draw == nullptr) return nullptr;
    for (const human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next)
        if (o->model != nullptr) return o->model;
    return nullptr;
}

HumanList* CHActHumanSet::CollectHumansInRadius(HumanList* list, const float* centre, float radius) {
    if (list == nullptr || centre == nullptr || g_pEntityManager == nullptr) return list;
    const float r2 = radius * radius;
    const int32_t z1 = int32_t(centre[2] + radius) + 4, x1 = int32_t(centre[0] + radius) + 4;
    for (int32_t z = int32_t(centre[2] - radius); z < z1; z += 4) {
        for (int32_t x = int32_t(centre[0] - radius); x < x1; x += 4) {
            const CActEntityManager::Range range = g_pEntityManager->FindSpatialCell(HashGridCell(x, 0, z));
            for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n)) {
                auto* h = dynamic_cast<Human*>(static_cast<otl::tree_node<uint32_t, Entity>*>(n)->value);
                // Only the awake passers-by of the wanderer manager: those it placed and the bystanders.
                if (h == nullptr) continue;
                const int32_t role = h->GetWandererState();
                if (role != eWandererPlaced && role != eWandererBystanders) continue;
                EntityVec4 q;
                h->GetPosition(&q);
                const float dx = centre[0] - q.x, dy = centre[1] - q.y, dz = centre[2] - q.z;
                if (dx * dx + dy * dy + dz * dz > r2) continue;
                // A link still in another list cannot join this one without breaking both.
                if (h->m_gatherLink.next != nullptr) continue;
                list->Append(&h->m_gatherLink);
            }
        }
    }
    return list;
}

void CHActHumanSet::BindPatternNode(CHumanDraw* draw) {
    if (draw == nullptr) return;
    if (const int32_t node = draw->FindPatternChannel(); node >= 0) draw->m_patternChannel = node;
}

void CHActHumanSet::Update() {
    int32_t isFighter = 0;
    Human* actor = GetActor(&isFighter);
    CHumanDraw* draw = actor != nullptr ? actor->GetDraw() : nullptr;
    // The draw starts the frame as an effect frame (the timeline's draw effects act on it this frame), and
    // its pattern rows follow the heat-action motion's pattern node.
    if (draw != nullptr) {
        if (m_motion != nullptr) m_motion->m_attachment = FirstDrawAttachment(draw);
        draw->ResetEffectState();
        if (draw->m_patternChannel >= 0 && m_motion != nullptr && m_motion->controller != nullptr)
            draw->SamplePatternTrack(m_motion->controller);
    }
    AskFirstEffect();
    HActDrawObjectBase::Update();
    // The heat action's motion has now put the actor where it stands this frame. A human it made was filed in
    // the crowd's grid where it was built (the zero position), and nothing else moves it between cells; a
    // fighter is refreshed by his manager.
    if (actor != nullptr && isFighter == 0) actor->RefreshSpatialKey();
    if (actor != nullptr) {
        // A hidden actor takes the heat-action hook.
        if (!IsVisible()) RunActorHook();
        // Each requested draw mode switches its draw flag on for the frame.
        if (draw != nullptr)
            for (int32_t mode = 0; mode < 16; ++mode)
                if ((m_drawModeRequests >> mode & 1u) != 0) draw->ApplyDrawFlag(mode);
    }
    m_drawModeRequests = 0;
}

void CHActHumanMotionSet::Update() {
    if (m_motion == nullptr) return;
    if (vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack(); stack != nullptr && stack->top != nullptr)
        m_motion->SetBaseMatrix(stack->top);
    m_motion->SelectSlot(m_slot);
    m_motion->SetTime(GetMotionTime());
    m_motion->Evaluate();
}

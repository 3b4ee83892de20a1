#include "src/hact/hact_timeline.h"

#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_sound.h"
#include "src/effect/effect_play_track.h"

#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/system/debug_output.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_play_data.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

HActTimelineSlot* CHActPlayData::FindTimelineSlot(uint32_t nodeId) {
    for (uint32_t i = 0; i < m_timelineCount; ++i)
        if (timelines[i].node != nullptr && HActTevView::NodeId(timelines[i].node) == nodeId) return &timelines[i];
    return nullptr;
}

void CHActPlayData::RegisterTimeline(const uint8_t* node) {
    uint32_t bytes = 0;
    const uint8_t* block = m_tev.Timeline(node, &bytes);
    const uint8_t* owner = FindOwnerNode(node);
    if (block == nullptr || owner == nullptr) return;
    if (m_timelineCount >= m_timelineCapacity) {
        vqd::debug_print("CHActPlayData: more timelines than the header announces (%u); node %u skipped\n",
                         m_timelineCapacity, HActTevView::NodeId(node));
        return;
    }
    HActTimelineSlot& slot = timelines[m_timelineCount];
    const int32_t kind = HActTevView::Kind(owner), sub = HActTevView::SubKind(owner);
    slot.list.owner = this;
    slot.list.binder = nullptr;
    if (kind == kHActNodeCamera || kind == kHActNodePath || (kind == kHActNodeActor && sub == kHActSubArms))
        slot.list.binder = &PlaceByMember<CHActPlayData, &CHActPlayData::BindToNode>;
    else if (kind == kHActNodeActor && (sub == kHActSubHuman || sub == kHActSubPlacedHuman))
        slot.list.binder = &PlaceByMember<CHActPlayData, &CHActPlayData::BindToHuman>;
    else if (kind == kHActNodeActor && sub == kHActSubArmsAttach && m_tev.Parent(owner) != nullptr)
        slot.list.binder = &PlaceByMember<CHActPlayData, &CHActPlayData::BindToHuman>;
    else if (kind == kHActNodeCustomObj || (kind == kHActNodeActor && sub == kHActSubCustomArms))
        slot.list.binder = &PlaceByMember<CHActPlayData, &CHActPlayData::BindToModelBone>;
    slot.list.Clear();
    slot.list.Disable(0);
    if (!slot.list.AddElements(block, bytes, 0))
        vqd::debug_print("CHActPlayData: timeline of node %u runs past the file; the rest is dropped\n",
                         HActTevView::NodeId(node));
    slot.node = node;
    slot.ownerNode = owner;
    ++m_timelineCount;
}

void CHActPlayData::BindToNode(EffectListEntry&) {
    if (vqd::cmm_matrix_stack* stack = HActThreadMatrixStack()) stack->load(nodeMatrix);
}

void CHActPlayData::BindToHuman(EffectListEntry& entry) {
    // The entry's bone of the human's motion in the node's space, placed as the motion places its own
    // attachments: -1 the node itself, -2 between the bones 4 and 8, a bone the motion does not hold the node.
    Motion::HumanMotion::AttachPoint point;
    point.bone = entry.bone;
    Motion::HumanMotion::ComputeAttachMatrix(point, nodeMatrix, nodeMotion,
                                             nodeMotion != nullptr && nodeBoneCount > 0 ? uint32_t(nodeBoneCount) : 0u,
                                             false);
}

void CHActPlayData::BindToModelBone(EffectListEntry& entry) {
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    if (stack == nullptr || nodeMotion == nullptr) return;
    if (entry.bone >= 0 && entry.bone < nodeBoneCount) stack->load(nodeMotion + entry.bone * 16);
}

void CHActPlayData::RunTimeline(const uint8_t* node) {
    HActTimelineSlot* slot = FindTimelineSlot(HActTevView::NodeId(node));
    if (slot == nullptr || slot->ownerNode == nullptr) return;
    const uint8_t* owner = slot->ownerNode;
    const int32_t kind = HActTevView::Kind(owner), sub = HActTevView::SubKind(owner);
    const float frame = GetCurrentFrame();
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    auto plain = [&]() {
        if (stack != nullptr && stack->top != nullptr) std::memcpy(nodeMatrix, stack->top, sizeof nodeMatrix);
        nodeMotion = nullptr;
        nodeBoneCount = 0;
        slot->list.Update(frame, nullptr, nullptr, 1, 0, 1);
    };
    auto human = [&](const uint8_t* humanNode) {
        if (humanNode == nullptr) return;
        HActEventBase* set = FindSet(HActSetKind::kHuman, HActTevView::NodeId(humanNode));
        HActActorSlot* actor = set != nullptr ? set->GetActorSlot() : nullptr;
        if (actor == nullptr) return;
        Fighter* f = actor->fighterSlot >= 0 ? GetFighterBySlot(actor->fighterSlot) : nullptr;
        if (f != nullptr) RunFighterEffects(*slot, f);
        else if (Human* h = dynamic_cast<Human*>(actor->spawnedHuman)) RunHumanEffects(*slot, h);
    };
    auto model = [&](HActEventBase* set) {
        if (set == nullptr) return;
        if (stack != nullptr && stack->top != nullptr) std::memcpy(nodeMatrix, stack->top, sizeof nodeMatrix);
        nodeMotion = set->GetBoneMatrices();
        nodeBoneCount = set->GetBoneCount();
        runningSetNodeId = static_cast<int32_t>(set->GetNodeId());
        slot->list.Update(frame, set->GetModel(), nodeMotion, nodeBoneCount, 0, 1);
    };
    switch (kind) {
        case kHActNodeCamera: {
            const HActEventBase* camera = GetSelectedCameraSet();
            if (camera != nullptr && camera->GetNode() == owner) plain();
            break;
        }
        case kHActNodePath: plain(); break;
        case kHActNodeCustomObj: model(FindSet(HActSetKind::kCustomObj, HActTevView::NodeId(owner))); break;
        case kHActNodeActor:
            if (sub == kHActSubHuman || sub == kHActSubPlacedHuman) human(owner);
            else if (sub == kHActSubArmsAttach) human(m_tev.Parent(owner));
            else if (sub == kHActSubArms) plain();
            else if (sub == kHActSubCustomArms) model(FindSet(HActSetKind::kCustomArms, HActTevView::NodeId(owner)));
            break;
        default: break;
    }
    runningSetNodeId = -1;
}

namespace {
namespace hact_timeline {

// The fighter parameter record the character effects of a fighter's timeline take: the motion's root matrix,
// the root bone's world position, the current motion, the heat-action stance, the fighter's slot (the byte the
// players find their owner by), health, maximum health and the fighter's state bits 31-25 as its snapshot
// gives them (leaving, timed guard hit, the effect flags 3 and 2, heat mode, weapon-strike hit, shown).
constexpr uint32_t kFighterEffectStateBits = 0xFE000000u;

void FillFighterEffectParams(Fighter* fighter, EffectAttachParams* params) {
    MakeDefaultEffectAttachParams(params);
    if (fighter == nullptr) return;
    if (fighter->m_motion != nullptr) {
        if (const float* root = fighter->m_motion->GetWorldMatrix()) std::memcpy(params->matrix, root, sizeof params->matrix);
        params->words[0] = uint32_t(fighter->m_motion->current.id);
    }
    fighter->GetRootPosition(params->vector);
    params->words[1] = uint32_t(fighter->GetHActStance());
    params->bytes[1] = uint8_t(fighter->GetSlot());
    params->tail[0] = uint32_t(fighter->GetHealth());
    params->tail[1] = uint32_t(fighter->GetMaxHealth());
    Fighter::Snapshot snapshot;
    fighter->FillSnapshot(&snapshot);
    params->tail[2] = snapshot.flags & kFighterEffectStateBits;
}

// The held-object record of a character effect: up to four points of the held object, their count at byte 64
// and the object's kind key (its grip parameters, which name the trail a track draws) at byte 80. Only a track
// (type 1000) is given the object: the one in hand 0 when the track asks for the first hand, else hand 1's.
void FillHeldObjectRecord(const CEffectPlayBase* player, const HumanArmsSlots* hands, uint8_t (&record)[96]) {
    std::memset(record, 0, sizeof record);
    const auto* track = dynamic_cast<const CEffectPlayTrack*>(player);
    if (track == nullptr || hands == nullptr || hands->GetHeldMask() == 0) return;
    const int32_t hand = track->IsHand1() ? 0 : 1;
    const reactive_object* object = hands->GetObjectInHand(hand);
    if (object == nullptr || object->param == nullptr || object->RenderRecord() == nullptr) return;
    int32_t count = hands->GetHeldCollisionPointCount(hand);
    if (count < 0) count = 0;
    if (count > 4) count = 4;  // the record holds four points; more are not passed
    for (int32_t p = 0; p < count; ++p) {
        float point[4];
        hands->GetHeldPointPosition(hand, p, point);
        std::memcpy(record + 16 * p, point, sizeof point);
    }
    const uint32_t n = uint32_t(count);
    std::memcpy(record + 64, &n, sizeof n);
    static_assert(kTrackSourceNameOffset + sizeof object->params.key <= sizeof record);
    std::memcpy(record + kTrackSourceNameOffset, object->params.key, sizeof object->params.key);
}

}  // namespace hact_timeline
}  // namespace

void CHActPlayData::RunFighterEffects(HActTimelineSlot& slot, Fighter* fighter) {
    const float frame = GetCurrentFrame();
    EffectAttachParams params;
    bool filled = false;
    for (uint64_t i = 0; fighter != nullptr && i < slot.list.count; ++i) {
        EffectListEntry& e = slot.list.items[i];
        if (e.player == nullptr || (e.flags & kEffectEntryEnabled) == 0 || !e.player->IsActive(frame)) continue;
        // A sound effect of the fighter's timeline speaks with the fighter's voice.
        if (auto* se = dynamic_cast<CEffectPlaySE*>(e.player)) {
            se->SetOwnerHuman(fighter);
            continue;
        }
        if (!IsEffectPlayCmnType(e.player->GetTypeId())) continue;
        auto* cmn = dynamic_cast<CEffectPlayCmn*>(e.player);
        if (cmn == nullptr) continue;
        if (!filled) {
            hact_timeline::FillFighterEffectParams(fighter, &params);
            filled = true;
        }
        cmn->SetAttachParams(&params);
    }
    RunHumanEffects(slot, dynamic_cast<Human*>(static_cast<Entity*>(fighter)));
}

void CHActPlayData::RunHumanEffects(HActTimelineSlot& slot, Human* human) {
    // The character effects play on the human, hold what its hands hold and draw with its draw object.
    const float frame = GetCurrentFrame();
    if (human != nullptr)
        for (uint64_t i = 0; i < slot.list.count; ++i) {
            EffectListEntry& e = slot.list.items[i];
            if (e.player == nullptr || (e.flags & kEffectEntryEnabled) == 0 || !e.player->IsActive(frame)) continue;
            if (!IsEffectPlayCmnType(e.player->GetTypeId())) continue;
            auto* cmn = dynamic_cast<CEffectPlayCmn*>(e.player);
            if (cmn == nullptr) continue;
            uint8_t held[96];
            hact_timeline::FillHeldObjectRecord(e.player, human->GetHands(), held);
            cmn->SetHeldObjectData(held);
            cmn->SetHuman(human);
            cmn->SetHumanDraw(human->GetDraw());
        }
    if (vqd::cmm_matrix_stack* stack = HActThreadMatrixStack(); stack != nullptr && stack->top != nullptr)
        std::memcpy(nodeMatrix, stack->top, sizeof nodeMatrix);
    // The human's bones (model space) for the placement, with the human's draw model. They are read through
    // the motion's service, which waits for the frame's matrix job that builds them.
    uint32_t bones = 0;
    const float(*matrices)[16] = human != nullptr && human->m_motion != nullptr && g_HumanMotionServices.boneMatrices
                                     ? g_HumanMotionServices.boneMatrices(human->m_motion, &bones)
                                     : nullptr;
    nodeMotion = matrices != nullptr ? matrices[0] : nullptr;
    nodeBoneCount = nodeMotion != nullptr ? int32_t(bones) : 0;
    const void* model = human != nullptr ? human->GetDraw()->GetMainModel() : nullptr;
    slot.list.Update(frame, model, nodeMotion, nodeBoneCount, 0, 1);
}

void CHActPlayData::RunCameraEffects(const uint8_t* node) {
    if (node == nullptr) return;
    HActTimelineSlot* slot = FindTimelineSlot(HActTevView::NodeId(node));
    const HActEventBase* camera = GetSelectedCameraSet();
    if (slot == nullptr || slot->ownerNode == nullptr || HActTevView::Kind(slot->ownerNode) != kHActNodeCamera ||
        camera == nullptr || camera->GetNode() != slot->ownerNode)
        return;
    if (vqd::cmm_matrix_stack* stack = HActThreadMatrixStack(); stack != nullptr && stack->top != nullptr)
        std::memcpy(nodeMatrix, stack->top, sizeof nodeMatrix);
    nodeMotion = nullptr;
    nodeBoneCount = 0;
    slot->list.typeFilter = kHActCameraEffectKind;
    slot->list.Update(GetCurrentFrame(), nullptr, nullptr, 1, 0, 1);
    slot->list.typeFilter = 0;
}

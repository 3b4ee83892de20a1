// A human's motion effects: the effect elements of its current motion and of its upper-layer motion are
// refilled when those motions start or loop and played each frame at their frames, bound to the human's
// bones; players that outlive a refill play out at frame -1 until they report finished.
#include "src/human_motion_effects.h"

#include <cstring>
#include <new>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_track.h"
#include "src/human.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace human_motion_effects {

constexpr uint32_t kMotionLooped = 0x4000;  // the layer's frame wrapped in this update

// The common family plays on the human it is bound to.
CEffectPlayCmn* AsHumanKind(CEffectPlayBase* player) {
    return player != nullptr && IsEffectPlayCmnType(player->GetTypeId()) ? dynamic_cast<CEffectPlayCmn*>(player)
                                                                           : nullptr;
}

// The human's placement as the attach block its elements take: its frame and root, then its heading, play
// kind and id, its two percentages and its flag word; no fighter slot.
EffectAttachParams AttachParamsOf(const EffectPlacement& placement) {
    EffectAttachParams params;
    MakeDefaultEffectAttachParams(&params);
    std::memcpy(params.matrix, placement.world, sizeof params.matrix);
    std::memcpy(params.vector, placement.root, sizeof params.vector);
    params.words[0] = uint32_t(placement.heading);
    params.words[1] = uint32_t(placement.kind);
    params.words[2] = placement.id;
    params.tail[0] = uint32_t(placement.values[0]);
    params.tail[1] = uint32_t(placement.values[1]);
    params.tail[2] = placement.flags;
    return params;
}

// Releases the list (survivors play out), fills it from the motion's elements and binds the human kinds.
// The lists are made only once a motion has elements to play.
void Refill(Human* human, bool upper, int32_t motionId) {
    uint32_t size = 0;
    const uint8_t* block = FindMotionEffectBlock(motionId, &size);
    if (block == nullptr && human->m_effectLists == nullptr) return;
    HumanEffectList* list = upper ? human->UpperEffects() : human->MotionEffects();
    if (list == nullptr) return;
    list->Disable(0);
    if (block == nullptr) return;
    const uint64_t first = list->GetCount();
    list->AddElements(block, size, 0);
    for (uint64_t i = first; i < list->GetCount(); ++i) {
        if (CEffectPlayCmn* player = AsHumanKind(list->items[i].player)) player->SetHuman(human);
    }
}

const void* DrawModel(Human* human) {
    CHumanDraw* draw = human->m_humanDraw;
    if (draw == nullptr) return nullptr;
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next)
        if (CHumanMesh* mesh = o->Mesh()) return mesh->model;
    return nullptr;
}

// Every active element of the human kinds takes the human's placement and draw; a weapon trail also takes
// the object in the swinging hand, so that it follows what the human holds.
void BindActiveElements(Human* human, HumanEffectList* list, float frame) {
    EffectPlacement placement;
    EffectAttachParams params;
    bool placed = false;
    for (uint64_t i = 0; i < list->GetCount(); ++i) {
        EffectListEntry& e = list->items[i];
        CEffectPlayCmn* player = AsHumanKind(e.player);
        if (player == nullptr || (e.flags & kEffectEntryEnabled) == 0 || !player->IsActive(frame)) continue;
        if (!placed) {
            human->FillEffectPlacement(&placement);
            params = AttachParamsOf(placement);
            placed = true;
        }
        player->SetAttachParams(&params);
        player->SetHumanDraw(human->m_humanDraw);
        BindTrackToSwingingHand(player, human->GetHands());
    }
}

}  // namespace human_motion_effects
}  // namespace

const uint8_t* FindMotionEffectBlock(int32_t motionId, uint32_t* size) {
    *size = 0;
    const MotionManager* manager = MotionManager::Get();
    const CFileMotionProperty* property = manager != nullptr ? manager->Property() : nullptr;
    const Motion::MotionRecord* record = property != nullptr && motionId > 0 ? property->GetEntry(motionId) : nullptr;
    if (record == nullptr || record->effect_reference == -1) return nullptr;
    size_t bytes = 0;
    const void* block = manager->GetEffectBlock(record->effect_reference + 1, &bytes);
    if (block == nullptr || bytes > 0xFFFFFFFFu) return nullptr;
    *size = uint32_t(bytes);
    return static_cast<const uint8_t*>(block);
}

HumanEffectList* Human::MotionEffects() {
    if (m_effectLists == nullptr) {
        m_effectLists = new (std::nothrow) HumanEffectLists();
        if (m_effectLists == nullptr) return nullptr;
        for (HumanEffectList* list : {&m_effectLists->motion, &m_effectLists->upper}) {
            list->owner = this;
            list->binder = &PlaceByMember<Human, &Human::LoadEffectAttachMatrix>;
        }
    }
    return &m_effectLists->motion;
}

HumanEffectList* Human::UpperEffects() { return MotionEffects() != nullptr ? &m_effectLists->upper : nullptr; }

void Human::LoadEffectAttachMatrix(EffectListEntry& entry) {
    if (m_motion == nullptr) return;
    Motion::HumanMotion::AttachPoint point;
    point.bone = entry.bone;
    Motion::HumanMotion::ComputeAttachMatrix(point, m_motion->GetWorldMatrix(), m_motion->bones, m_motion->boneCount, false);
}

void Human::RefreshMotionEffects() {
    using namespace human_motion_effects;
    Motion::HumanMotion* motion = m_motion;
    if (motion == nullptr) return;
    if ((motion->frameFlags & Motion::kFrameRestarted) != 0 || (motion->mainStatus & kMotionLooped) != 0)
        Refill(this, false, motion->current.id);
    const Motion::HumanMotion::SubMotion& upper = motion->subMotions[0];
    if (upper.id != 0 && (upper.started != 0 || (upper.status & kMotionLooped) != 0)) Refill(this, true, upper.id);
}

void Human::PlayMotionEffects() {
    if (m_motion == nullptr || m_effectLists == nullptr) return;
    PlayMotionEffectList(&m_effectLists->motion, m_motion->GetFrame());
    const Motion::HumanMotion::SubMotion& upper = m_motion->subMotions[0];
    PlayMotionEffectList(&m_effectLists->upper, upper.id != 0 ? upper.frame : -1.0f);
}

int32_t Human::PlayEffectList(HumanEffectList* list, float frame) {
    if (list == nullptr || list->GetCount() == 0) return 0;
    return BindToSkeleton(list, frame);
}

int32_t Human::BindToSkeletonSeen(HumanEffectList* list, float frame, int32_t seen) {
    if (list == nullptr) return 0;
    const float* bones = m_motion != nullptr ? m_motion->bones : nullptr;
    const int32_t boneCount = m_motion != nullptr ? int32_t(m_motion->boneCount) : 0;
    return list->Update(frame, human_motion_effects::DrawModel(this), bones, boneCount, 0, seen);
}

int32_t Human::PlayEffectListWithWeapons(HumanEffectList* list, float frame) {
    if (list == nullptr) return 0;
    human_motion_effects::BindActiveElements(this, list, frame);
    return PlayEffectList(list, frame);
}

int32_t Human::BindEffectEvents(HumanEffectList* list, float frame) {
    if (list == nullptr) return 0;
    human_motion_effects::BindActiveElements(this, list, frame);
    return BindToSkeletonSeen(list, frame, 1);
}

void Human::ClearEffectLists() {
    if (m_effectLists == nullptr) return;
    m_effectLists->upper.Clear();
    m_effectLists->motion.Clear();
}

void Human::PostUpdate() {
    Motion::HumanMotion* motion = m_motion;
    if (motion == nullptr || motion->IsSuspended()) return;
    SyncPlacement();
    if (UsesFootTracking() != 0 && motion->footSolver != nullptr) {
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        for (uint32_t foot = 0; foot < 2; ++foot) {
            const Motion::FootRecord& record = motion->footSolver->GetFoot(foot);
            if (record.active == 0 || record.bone == 0xffff) continue;
            motion->LoadBoneMatrixOfFootBone(foot);
            if (stack != nullptr && stack->top != nullptr) stack->top[13] = record.groundPoint[1];
            OnFootFrame(int32_t(foot), record);
        }
    }
    RefreshMotionEffects();
    PlayMotionEffects();
}

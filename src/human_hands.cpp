// The hands of a human: taking objects into the hands record and letting them go, placing them back at the
// hand bones, spawning held props by name or from a crowd placement, and the motion's own sound cue.
#include "src/human_hands.h"

#include <cmath>
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/effect/entity_glass_water.h"
#include "src/fighter/fighter_math.h"
#include "src/human.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/wanderer/random15.h"

bool HumanBoneFrame::Fetch(Motion::HumanMotion* motion) {
    motion_ = nullptr;
    bones_ = nullptr;
    count_ = 0;
    worldFetched_ = false;
    if (motion == nullptr) return false;
    if (g_HumanMotionServices.boneMatrices == nullptr || g_HumanMotionServices.worldMatrix == nullptr) return false;
    uint32_t n = 0;
    const float(*matrices)[16] = g_HumanMotionServices.boneMatrices(motion, &n);
    if (matrices == nullptr) return false;
    motion_ = motion;
    bones_ = matrices;
    count_ = n;
    return true;
}

bool HumanBoneFrame::BoneWorldMatrix(int32_t bone, float out[4][4]) {
    if (bones_ == nullptr || bone < 0 || uint32_t(bone) >= count_) return false;
    if (!worldFetched_) {
        g_HumanMotionServices.worldMatrix(motion_, world_);
        worldFetched_ = true;
    }
    const float* b = bones_[bone];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k) v += b[r * 4 + k] * world_[k * 4 + c];
            out[r][c] = v;
        }
    return true;
}

bool HumanBoneWorldMatrix(Motion::HumanMotion* motion, int32_t bone, float out[4][4]) {
    if (motion == nullptr || bone < 0) return false;
    HumanBoneFrame frame;
    return frame.Fetch(motion) && frame.BoneWorldMatrix(bone, out);
}

namespace {
namespace human_hands {

// The world matrix of a hand bone: the bone's model-space matrix carried by the motion's world matrix. False
// when the motion cannot tell (no motion, no bone matrices, or the skeleton has no such bone).
bool HandWorldMatrix(Motion::HumanMotion* motion, int32_t hand, float out[4][4]) {
    if (hand < 0 || hand > 1) return false;
    return HumanBoneWorldMatrix(motion, kHumanHandBones[hand], out);
}

}  // namespace human_hands
}  // namespace

bool Human::TakeIntoHands(reactive_object* object, int32_t hand, int32_t holderSlot, int32_t flag, int32_t clearBoth) {
    if (object == nullptr) return false;
    // What the hands read of the object while it is held comes from its kind.
    object->weapon.kind = uint8_t(object->params.kind);
    object->weapon.dropRule = object->params.dropRule;
    object->weapon.weaponAttach = object->params.weaponAttach;
    object->weapon.power = object->params.power;
    object->weapon.extent = object->params.extent;
    // Held by id through the record's take: its hooks, the grip, the last free pose, a pair's second piece,
    // a nunchaku's chain and a laser pointer's beam come with it. The flag is the drop flag of whatever it
    // displaces. Either hand is the record's own choice by the kind's grip (hand 1 for a kind gripped that
    // way, else hand 0), letting go of what that hand holds, or of both hands when clearBoth is set.
    HumanArmsSlots* hands = Hands();
    hands->Take(object, uint8_t(holderSlot), hand, flag, clearBoth);
    return hands->GetObjectInHand(0) == object || hands->GetObjectInHand(1) == object;
}

void Human::HoldObject(reactive_object* object, int32_t hand, int32_t flag) {
    if (object == nullptr) {
        Hands()->Drop(1, flag);
        Hands()->Drop(0, flag);
        return;
    }
    TakeIntoHands(object, hand, -1, flag);
}

reactive_object* Human::ReleaseHeldObject() {
    // Let go where it is, fully opaque again, with the hooks around it.
    return Hands()->DetachHeldObject(0, 0);
}

void Human::DropHand(int32_t hand) {
    if (hand == 0 || hand == 1) Hands()->Drop(hand, 1);
}

void Human::ReleaseAttachments() {
    HoldObject(nullptr, 3, 1);
    Entity::ReleaseAttachments();
}

void Human::ReseatHeldObjects(uint32_t mask) {
    HumanArmsSlots* hands = Hands();
    for (int32_t hand = 1; hand >= 0; --hand) {
        if ((mask & (1u << hand)) == 0) continue;
        reactive_object* object = hands->GetObjectInHand(hand);
        float m[4][4];
        if (object == nullptr || !human_hands::HandWorldMatrix(m_motion, hand, m)) continue;
        hands->UpdateGripPose(hand, m);
    }
}

reactive_object* Human::SpawnHeldObject(const char* name, int32_t hand, int32_t skipResourceCheck) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    if (skipResourceCheck == 0 && IsReactiveKindBusy(key)) return nullptr;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return nullptr;
    uint32_t id = kEntityNoId;
    reactive_object* object = arms->SpawnObjectDefault(key, 5, 1, 1, &id);
    if (object == nullptr) return nullptr;
    object->state |= kHumanHeldObjectFlag;
    HoldObject(object, hand, 1);
    // The take gives every held object the held look; the one visible kind goes without it.
    uint8_t visible[16];
    MakeUpperNameKey16(kHumanVisibleHeldKind, visible);
    if (std::memcmp(object->params.key, visible, sizeof visible) == 0) object->state &= ~kObjHeldLook;
    else object->state |= kObjHeldLook;
    if (object->params.kind == kHumanLargePropKind) m_stateFlagsB |= kHumanLargePropFlag;
    // A glass handed to the human holds a drink of a random colour at 0.6 of its height, kept while hidden.
    if (IsGlassWaterModel(object->params.key)) {
        AttachEntityGlassWaterDefault(object);
        SetEntityGlassWaterParam(object, 0.6f);
        SetEntityGlassWaterRandomColor(object);
        SetEntityGlassWaterHold(object, 1);
    }
    return object;
}

int32_t Human::SpawnWandererProps(const uint8_t* payload, size_t size) {
    if (payload == nullptr) return 0;
    int32_t spawned = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The human's prop-slot flags, and the same bits of the placement flags, keep a prop back.
        if (((m_stateFlagsA | m_placementFlags) & kHumanPropSlotFlag[i]) != 0) continue;
        const size_t field = kHumanPropNameField + 4 * i;
        if (field + 4 > size) break;
        int32_t offset;
        std::memcpy(&offset, payload + field, 4);
        if (offset == 0) continue;
        // The name must start inside the payload and end there.
        const int64_t at = int64_t(field) + offset;
        if (at < 0 || uint64_t(at) >= size) continue;
        const char* name = reinterpret_cast<const char*>(payload + at);
        if (std::memchr(name, '\0', size - size_t(at)) == nullptr) continue;
        if (SpawnHeldObject(name, kHumanPropSlotHand[i], 0) != nullptr) ++spawned;
    }
    return spawned;
}

int32_t Human::SpawnRecordObjects(const PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    return SpawnWandererProps(payload, size);
}

void Human::PlayMotionCue() {
    if (m_motion == nullptr || g_HumanMotionCueQuery == nullptr) return;
    uint32_t cue = 0;
    if (g_HumanMotionCueQuery(m_motion, &cue)) PlaySound(cue);
}

bool Human::SecondGripTarget(float out[4]) {
    const HumanArmsSlots* hands = GetHands();
    reactive_object* object = hands->GetObjectInHand(0);  // null once the object is gone
    if (object == nullptr || !hands->IsTwoHanded() || object->param == nullptr) return false;
    // Switched off, or on its way out of the world: the other hand has nothing to reach for.
    if ((object->state & (kObjSwitchedOff | kObjRemovalStarted | kObjDisposeRequested)) != 0) return false;
    float h[4][4];
    if (!human_hands::HandWorldMatrix(m_motion, 0, h)) return false;
    for (int r = 0; r < 3; ++r) {
        const float len = std::sqrt(h[r][0] * h[r][0] + h[r][1] * h[r][1] + h[r][2] * h[r][2]);
        const float inv = len > 0.0f ? 1.0f / len : 0.0f;
        for (int c = 0; c < 3; ++c) h[r][c] *= inv;
    }
    // A grip is the object's placement relative to its hand: the object sits at grip 0 from hand 0, and the
    // second hand belongs where the object sits at grip 1 from it. The take copied both grips of a two-handed
    // object into the hands' records.
    const float(&g0)[4][4] = hands->m_grip[0];
    const float(&g1)[4][4] = hands->m_grip[1];
    float axes[3][3];
    float at[3] = {h[3][0], h[3][1], h[3][2]};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) axes[r][c] = g0[r][0] * h[0][c] + g0[r][1] * h[1][c] + g0[r][2] * h[2][c];
    for (int c = 0; c < 3; ++c) at[c] += g0[3][0] * h[0][c] + g0[3][1] * h[1][c] + g0[3][2] * h[2][c];
    // Grip 1 taken back off the object: its offset turned back by its rotation, in the object's axes.
    for (int j = 0; j < 3; ++j) {
        const float u = -(g1[3][0] * g1[j][0] + g1[3][1] * g1[j][1] + g1[3][2] * g1[j][2]);
        for (int c = 0; c < 3; ++c) at[c] += u * axes[j][c];
    }
    out[0] = at[0];
    out[1] = at[1];
    out[2] = at[2];
    out[3] = 1.0f;
    return true;
}

void Human::UpdateHeldObject() {
    ReseatHeldObjects(3);
    // A two-handed object: the right arm reaches for its second grip and the pose is built again with it.
    float target[4];
    if (g_HumanMotionServices.reachArm != nullptr && SecondGripTarget(target))
        g_HumanMotionServices.reachArm(m_motion, 0, target, 1.0f);
    // Then the pieces attached to what is held: a nunchaku's chain rests on the floor under the holder.
    EntityVec4 at{};
    GetPosition(&at);
    const float ground[4] = {at.x, at.y, at.z, 0.0f};
    Hands()->UpdateAttached(ground);
}

void Human::UpdateHeldObjectAlpha() {
    // Held objects are drawn with the human: its opacity and fade while its first geometry is visible.
    const float alpha = IsGeometryVisible(0) != 0 ? m_alpha * m_fade : 0.0f;
    const HumanArmsSlots* hands = GetHands();
    for (int32_t hand = 1; hand >= 0; --hand) {
        reactive_object* object = hands->GetObjectInHand(hand);
        if (object == nullptr) continue;
        object->SetAlpha(alpha);
        if (alpha < kHeldObjectSkipAlpha) object->renderFlags |= kHeldObjectSkipDraw;
    }
}

void Human::DetachHeldObjects(uint32_t mask) {
    HumanArmsSlots* hands = Hands();
    for (int32_t hand = 0; hand < 2; ++hand) {
        if ((mask & (1u << hand)) == 0) continue;
        if (hands->GetObjectInHand(hand) != nullptr) hands->DetachHeldObjectIn(hand, 0, 0);
    }
}

void Human::BreakHeldObjects(uint32_t mask) {
    HumanArmsSlots* hands = Hands();
    for (int32_t hand = 1; hand >= 0; --hand)
        if ((mask & (1u << hand)) != 0) hands->BreakHeldObject(hand);
}

void Human::WearHeldObjects(int32_t amount, uint32_t mask) {
    HumanArmsSlots* hands = Hands();
    for (int32_t hand = 0; hand < 2; ++hand)
        if ((mask & (1u << hand)) != 0) hands->WearHeldObject(hand, amount);
}

void Human::ActivateHeldObjects(uint32_t mask) {
    const HumanArmsSlots* hands = GetHands();
    for (int32_t hand = 0; hand < 2; ++hand)
        if (reactive_object* object = (mask & (1u << hand)) != 0 ? hands->GetObjectInHand(hand) : nullptr)
            object->Reactivate();
}

void Human::DeactivateHeldObjects(uint32_t mask) {
    const HumanArmsSlots* hands = GetHands();
    for (int32_t hand = 0; hand < 2; ++hand)
        if (reactive_object* object = (mask & (1u << hand)) != 0 ? hands->GetObjectInHand(hand) : nullptr)
            object->Deactivate();
}

void Human::FlagHeldObjectsSkipped(uint32_t mask) {
    const HumanArmsSlots* hands = GetHands();
    for (int32_t hand = 0; hand < 2; ++hand)
        if (reactive_object* object = (mask & (1u << hand)) != 0 ? hands->GetObjectInHand(hand) : nullptr)
            object->renderFlags |= kHeldObjectSkipDraw;
}

reactive_object* Human::SpawnRandomProp() {
    const int32_t body = GetDraw()->m_bodyClass;
    const int32_t x = Random15();
    const char* name = body == 41 || body == 13 ? kHumanRandomPropsFive[x % 5] : kHumanRandomPropsFour[x & 3];
    return SpawnHeldObject(name, 0, 0);
}

void Human::RestoreRandomProp() {
    if ((m_stateFlagsB & kHumanLargePropFlag) != 0) SpawnRandomProp();
}

void Human::HideHeldObjectPieces(uint32_t mask) {
    const HumanArmsSlots* hands = GetHands();
    for (int32_t hand = 0; hand < 2; ++hand)
        if (reactive_object* object = (mask & (1u << hand)) != 0 ? hands->GetObjectInHand(hand) : nullptr)
            object->SetPiecesVisible(0);
}

void Human::ShowHeldObjectPieces(uint32_t mask) {
    const HumanArmsSlots* hands = GetHands();
    for (int32_t hand = 0; hand < 2; ++hand)
        if (reactive_object* object = (mask & (1u << hand)) != 0 ? hands->GetObjectInHand(hand) : nullptr)
            object->SetPiecesVisible(1);
}

void Human::SetHeldObjectEffect(int32_t hand, int32_t value) {
    if (reactive_object* object = GetHands()->GetObjectInHand(hand)) object->SetEffectSlotValue(value);
}

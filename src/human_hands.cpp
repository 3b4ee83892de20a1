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
#include "src/wanderer/random15.h"

bool HumanBoneWorldMatrix(Motion::HumanMotion* motion, int32_t bone, float out[4][4]) {
    if (motion == nullptr || bone < 0) return false;
    if (g_HumanMotionServices.boneMatrices == nullptr || g_HumanMotionServices.worldMatrix == nullptr) return false;
    uint32_t count = 0;
    const float(*bones)[16] = g_HumanMotionServices.boneMatrices(motion, &count);
    if (bones == nullptr || uint32_t(bone) >= count) return false;
    float world[16];
    g_HumanMotionServices.worldMatrix(motion, world);
    const float* b = bones[bone];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k) v += b[r * 4 + k] * world[k * 4 + c];
            out[r][c] = v;
        }
    return true;
}

namespace {
namespace human_hands {

// The world matrix of a hand bone: the bone's model-space matrix carried by the motion's world matrix. False
// when the motion cannot tell (no motion, no bone matrices, or the skeleton has no such bone).
bool HandWorldMatrix(Motion::HumanMotion* motion, int32_t hand, float out[4][4]) {
    if (hand < 0 || hand > 1) return false;
    return HumanBoneWorldMatrix(motion, kHumanHandBones[hand], out);
}

// Poses an object at a hand: the hand matrix without its scale gives the position (its origin) and the
// rotation (normalised).
void PlaceAtHand(reactive_object* object, const float hand[4][4]) {
    float m[4][4];
    std::memcpy(m, hand, sizeof m);
    for (int c = 0; c < 3; ++c) {
        const float len = std::sqrt(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
        if (len <= 0.0f) continue;
        for (int r = 0; r < 3; ++r) m[r][c] /= len;
    }
    object->SetPosition(EntityVec4{m[3][0], m[3][1], m[3][2], 1.0f});
    Vec4f q = QuatFromMatrix(m);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n > 0.0f) {
        object->rotation[0] = q.x / n;
        object->rotation[1] = q.y / n;
        object->rotation[2] = q.z / n;
        object->rotation[3] = q.w / n;
    }
}

}  // namespace human_hands
}  // namespace

bool Human::TakeIntoHands(reactive_object* object, int32_t hand, int32_t holderSlot, int32_t flag) {
    if (object == nullptr) return false;
    // What the hands read of the object while it is held comes from its kind.
    object->weapon.kind = uint8_t(object->params.kind);
    object->weapon.dropRule = object->params.dropRule;
    object->weapon.weaponAttach = object->params.weaponAttach;
    object->weapon.power = object->params.power;
    object->weapon.extent = object->params.extent;
    if (!Hands()->Take(object, &object->weapon, int32_t(object->GetId()), hand, holderSlot, flag)) return false;
    object->SetHolderSlot(uint32_t(holderSlot));
    return true;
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
    HumanArmsSlots* hands = Hands();
    const int32_t hand = hands->GetObjectInHand(0) != nullptr ? 0 : hands->GetObjectInHand(1) != nullptr ? 1 : -1;
    if (hand < 0) return nullptr;
    reactive_object* object = hands->GetObjectInHand(hand);
    hands->Drop(hand, 0);
    // Let go where it is, fully opaque again.
    object->Release(0, 0, 0);
    object->SetAlpha(1.0f);
    return object;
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
        // Objects taken through the hands record are posed at their kind's grip.
        if (hands->m_byId[hand])
            hands->UpdateGripPose(hand, m);
        else
            human_hands::PlaceAtHand(object, m);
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
    uint8_t visible[16];
    MakeUpperNameKey16(kHumanVisibleHeldKind, visible);
    if (std::memcmp(object->params.key, visible, sizeof visible) != 0) object->flags |= kObjHeldLook;
    object->flags |= kHumanHeldObjectFlag;
    HoldObject(object, hand, 1);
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

void Human::UpdateHeldObject() {
    // The second hand's reach to a two-handed object's second grip waits for the kinds' grip matrices.
    ReseatHeldObjects(3);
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
        reactive_object* object = hands->GetObjectInHand(hand);
        if (object == nullptr) continue;
        hands->Drop(hand, 0);
        object->Release(0, 0, 0);
        object->SetAlpha(1.0f);
    }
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
    const int32_t body = GetDraw()->m_modelKind;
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

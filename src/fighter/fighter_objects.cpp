// Held, carried and attached objects of a fighter, the pick-up state and the motion-driven object steps.
#include "src/fighter/fighter_objects.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/player.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_sounds.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"

namespace {
namespace fighter_objects {

// One prop choice: a fighter kind, the model it gets and the motion the row is limited to.
struct PropRow {
    int32_t kind;
    const char* model;
    int32_t motion;  // 0: any
};
// FindMotionProp takes the first row that fits, so a row bound to one motion must stand before the
// open row of the same kind. Kind 21 gets WEZOQ0016 in motion 3820 and WEQEB1012 in others;
// swapped, the first would be unreachable.
constexpr PropRow kPropTable[] = {
    {21, "WEZOQ0016", 3820}, {21, "WEQEB1012", 0}, {34, "WEQEB1008", 0}, {152, "WEQEB1008", 0},
    {16, "WEQEB1006", 0},    {23, "WEQUV3040", 0}, {24, "WEQUV3041", 0}, {25, "WEQUV3042", 0},
    {26, "WEQUV3043", 0},    {43, "WEQEB1008", 0},
};
constexpr const char* kKind73Props[4] = {"WEQUV3040", "WEQUV3041", "WEQUV3042", "WEQUV3043"};
constexpr int32_t kTwoPropMotions[4] = {5758, 5759, 7272, 7273};
constexpr int32_t kPickUpMotionDefault = 424;
constexpr int32_t kPickUpTurnLimit = 4096;
constexpr int32_t kHandBone[2] = {45, 68};  // hand 0, hand 1
// A cue packs its sheet into the upper 16 bits and its number into the lower 16, here 131144.
constexpr uint32_t kThrowHitCue = (2u << 16) | 72u;  // cue 72 of cue sheet 2
constexpr int32_t kPointCueCategory = 18;           // the fighters' sound channel
constexpr int32_t kShellFrames = 4;                  // between two shells
constexpr int32_t kGunEmptyFrames = 60;              // after the last round
constexpr uint32_t kGunEmptyCue = (968u << 16) | 4;  // the empty gun's click
constexpr uint32_t kGunEmptyRecord = 0x1000000u;
constexpr uint32_t kSilentGunEmptyRecord = 0x2000000u;  // a silent gun runs dry without the click

// These fighters take their prop, and the hand that lets go of it, from the motion's record value
// instead of the prop table.
bool IsTwoPropFighter(int32_t kind, int32_t motion) {
    if (kind != 38 && kind != 160) return false;
    for (int32_t m : kTwoPropMotions)
        if (m == motion) return true;
    return false;
}

// out must not be p: out[0] is written while p[0] is still needed for the other two coordinates.
void TransformPoint(const float m[4][4], const float p[3], float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k];
}

// Before every change of what the hands hold: the held weapon type as it stands.
void BeforeHeldChange(HumanArmsSlots* record, uint64_t user, uint64_t, uint64_t) {
    // Runs while the record still shows the old contents, so humanHeldKind keeps the kind held
    // before the change. user is the Fighter address that InstallArmsCallbacks handed over.
    reinterpret_cast<Fighter*>(user)->humanHeldKind = record->GetHeldKind();
}
// After it: the fighter's held-object-changed step.
uint64_t AfterHeldChange(HumanArmsSlots* record, uint64_t user) {
    auto* f = reinterpret_cast<Fighter*>(user);
    // What the player now holds shows on its weapon gauge; letting go has cleared the gauge already.
    if (f->IsPlayer() != 0 && record->GetHeldMask() != 0) record->ShowHeldOnGauge();
    // The player's view of what each hand holds follows the hands record.
    if (auto* p = dynamic_cast<Player*>(f)) {
        for (int32_t h = 0; h < 2; ++h) {
            Player::HeldView& v = p->held[h];
            const WeaponParamRecord* params = HumanArmsSlots::GetHeldParam(&f->m_arms, h);
            reactive_object* o = f->m_arms.GetObjectInHand(h);
            // A hand without a weapon record gets a default view, so nothing of the previous
            // object lingers. A record without an object keeps its kind and zeroes the fields read
            // from the object.
            if (params == nullptr) {
                v = Player::HeldView{};
                continue;
            }
            v.kind = params->kind;
            v.paramKind = o != nullptr ? o->kind : 0;
            v.subKind = o != nullptr ? o->GetGripKind() : 0;
            v.stateWord = o != nullptr ? o->state : 0;
        }
    }
    // Comes after the change is in the hands record, because the moveset is chosen from the held
    // kind found there.
    f->RefreshMoveset();
    return 0;
}

}  // namespace fighter_objects
}  // namespace

// The two-prop motions are tested first and give null for a record value other than 1 or 2. Kind
// 73 draws one of its four models at random, so two calls with the same arguments can differ. The
// result is null when no row fits.
const char* FindMotionProp(int32_t fighterKind, int32_t motion, int32_t recordValue) {
    if (fighter_objects::IsTwoPropFighter(fighterKind, motion))
        return recordValue == 1 ? "ACQAZ0000" : recordValue == 2 ? "WEWOJ0006" : nullptr;
    if (fighterKind == 73) return fighter_objects::kKind73Props[Random15() % 4];
    for (const fighter_objects::PropRow& row : fighter_objects::kPropTable)
        if (row.kind == fighterKind && (row.motion == 0 || row.motion == motion)) return row.model;
    return nullptr;
}

void Fighter::PlayBodyMotion(int32_t code) {
    bodyMotion.code = code;
    // The play count tells two plays of the same code apart. The launcher and the prop window
    // remember it to act once per play, so a motion restarted without this step would get no
    // second shot.
    ++bodyMotion.plays;
    bodyMotion.frame = 0.0f;
    bodyMotion.done = 0;
    bodyMotion.part0Value = 0;
    bodyMotion.length = 0.0f;
    std::memset(bodyMotion.part, 0, sizeof bodyMotion.part);
}

// Looks through the arms owner's objects first and then asks the entity manager. An id that
// belongs to some other type of entity fails the cast and gives null, the same as an unknown id.
reactive_object* Fighter::FindWorldObject(int32_t id) const {
    if (id == -1) return nullptr;
    if (CActArmsDispose* arms = GetArmsDispose())
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            if (int32_t(arms->GetObject(i)->GetId()) == id) return arms->GetObject(i);
    if (g_pEntityManager != nullptr)
        return dynamic_cast<reactive_object*>(static_cast<Entity*>(g_pEntityManager->FindById(uint32_t(id))));
    return nullptr;
}

// ---- Effects and throws at a point.

void Fighter::PlayHitEffectAt(const float point[4], uint32_t effect, uint32_t cue) {
    // Effect and cue are independent, and 0 leaves either one out. A missing particle manager
    // drops the effect but still lets the cue play.
    if (point == nullptr) return;
    if (effect != 0) {
        if (CActionPtcMan* ptc = GetPtcManager()) {
            if (CPtcInstance* p = PlayForFighter(ptc, effect, this)) {
                // An unturned matrix with the point in its last row; point[3] is not used.
                const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, point[0], point[1], point[2], 1};
                p->SetMatrix(m);
            }
        }
    }
    if (cue != 0) PlayFighterSound(cue, fighter_objects::kPointCueCategory, point);
}

reactive_object* Fighter::ThrowSpawnedObject(const float point[4], const uint8_t modelKey[16], float power,
                                             uint32_t effect) {
    if (point == nullptr || modelKey == nullptr) return nullptr;
    // Effect and sound come before the spawn, so they play even when no object can be made.
    PlayHitEffectAt(point, effect, fighter_objects::kThrowHitCue);
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return nullptr;
    const float identity[4] = {0, 0, 0, 1};
    uint32_t id = kEntityNoId;
    reactive_object* object =
        arms->SpawnObjectAt(modelKey, EntityVec4{point[0], point[1], point[2], 0.0f}, identity, 0, 1, 1, &id);
    if (object == nullptr) return nullptr;
    object->Throw(nullptr, power);
    object->SetHolderSlot(uint32_t(slot));
    return object;
}

// ---- Hands.

void Fighter::InstallArmsCallbacks() {
    // The hooks carry the fighter's address as a plain integer, so it holds only while the fighter
    // stays at the same place in memory.
    const uint64_t self = reinterpret_cast<uint64_t>(this);
    m_arms.SetHooks(&fighter_objects::BeforeHeldChange, self, &fighter_objects::AfterHeldChange, self);
}

// A null object means empty hands: both are dropped and hand and flag are ignored.
void Fighter::HoldObject(reactive_object* object, int32_t hand, int32_t flag) {
    if (object == nullptr) {
        m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        return;
    }
    TakeIntoHands(object, hand, slot, flag);
}

void Fighter::DropForReaction(int32_t all) {
    if (m_arms.GetHeldMask() == 0) return;
    const int32_t heldKind = m_arms.GetHeldKind();
    // Kinds 3, 6 and 8 leave the hands even when all is 0; kind 26 has its own way out below.
    if (all || heldKind == 3 || heldKind == 6 || heldKind == 8) {
        m_arms.Drop(HumanArmsSlots::kBothHands, IsProtagonist());
        return;
    }
    if (heldKind == 26) {
        DropHeldObjects();
        return;
    }
    // A one-handed object lets go only when its drop rule names its hand.
    const WeaponParamRecord* hand1 = HumanArmsSlots::GetHeldParam(&m_arms, 1);
    // Drop rule 0 belongs to hand 1 and rule 1 to hand 0, so the numbers run crosswise. A
    // one-handed object with rule 1 stays in hand 1 but falls from hand 0.
    if (hand1 != nullptr && !IsTwoHandedKind(hand1->kind) && hand1->dropRule == 0) m_arms.Drop(1, 1);
    // Looked up after hand 1 was dealt with, so it describes what hand 0 holds now.
    const WeaponParamRecord* hand0 = HumanArmsSlots::GetHeldParam(&m_arms, 0);
    if (hand0 != nullptr && !IsTwoHandedKind(hand0->kind) && hand0->dropRule == 1) m_arms.Drop(0, 1);
}

// Called after a change of the hands, through AfterHeldChange. The moveset must be settled first,
// since the hook and the stance byte are both derived from it.
void Fighter::RefreshMoveset() {
    const int32_t heldKind = m_arms.GetHeldKind();
    // With empty hands and an unchanged kind the current moveset stays. A held object has it
    // chosen again even when the kind is the same, as when one weapon is swapped for another of
    // its kind.
    if (storedHeldKind != heldKind || m_arms.GetHeldMask() != 0) {
        if (IsChasing())
            RestoreMoveset();
        else
            moveset = GetMovesetForHeld(heldKind);
    }
    storedHeldKind = heldKind;
    SetMovesetHook(moveset);
    // A moveset with the turning stance motions (codes 86 and 88) stands differently.
    stanceByte = CollectMovesetMotion(moveset, 86) != 0 ? 2 : CollectMovesetMotion(moveset, 88) != 0 ? 1 : 0;
    ClearInputHistory();
    SetWeaponPose(0);
    SetWeaponPose(1);
    PostEnemyGroupEvents(kEnemyEventMovesetRefreshed);
}

void Fighter::SetWeaponPose(int32_t hand) {
    if (hand != 0 && hand != 1) return;
    const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    // 255 stands for no weapon pose, which is what an empty hand gets.
    weaponPose[hand] = p != nullptr ? p->weaponAttach : 255;
}

// ---- The carried object.

reactive_object* Fighter::GetCarriedObject() const { return dynamic_cast<reactive_object*>(carriedLink.get()); }

// Bone and transform are stored before anything can fail, and a null transform keeps the one
// stored earlier. The result is null without an arms owner or when the spawn fails; in the second
// case the old object is already gone.
reactive_object* Fighter::SpawnCarriedObject(const char* model, int32_t bone, const float transform[4][4]) {
    carriedBone = bone;
    if (transform != nullptr) std::memcpy(carriedTransform, transform, sizeof carriedTransform);
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return nullptr;
    // The object carried so far goes back to the owner before the link is taken by the new one, so it
    // is never left in the world without a carrier.
    if (reactive_object* old = GetCarriedObject()) {
        // The link is cleared before the deletion, so it does not point at an object being
        // destroyed.
        carriedLink.reset(nullptr);
        arms->DeleteEntity(old);
    }
    // Without a mission manager the battle counts as a mission battle. Creation class 3 then goes
    // to enemies; other fighters get 0.
    const bool missionBattle = g_pMissionManager == nullptr || IsMissionFlagBit30() != 0;
    const int32_t creationClass = missionBattle && IsEnemy() ? 3 : 0;
    uint32_t id = kEntityNoId;
    reactive_object* object = arms->SpawnObjectByName(model, creationClass, 1, 1, &id);
    if (object == nullptr) return nullptr;
    carriedLink.reset(object);
    object->state |= kObjBreaksOnLanding | kObjHeldLook;
    object->SetHolderSlot(uint32_t(slot));
    return object;
}

void Fighter::ReleaseCarriedObject(int32_t toOwner, int32_t a, int32_t b) {
    // The pointer is fetched before the link is cleared, as GetCarriedObject reads that same link.
    reactive_object* object = GetCarriedObject();
    carriedLink.reset(nullptr);
    if (object == nullptr) return;
    if (toOwner) {
        // Without an arms owner the object is just unlinked and stays as it is.
        if (CActArmsDispose* arms = GetArmsDispose()) arms->DeleteEntity(object);
    } else {
        object->Release(1, a, b);
    }
}

// Carries out a release that was requested earlier through the state flag. The flag is cleared
// afterwards, so one request releases once and further calls do nothing until it is set again.
void Fighter::FlushCarriedRelease(int32_t a, int32_t b, int32_t /*c*/) {
    if (!(stateFlags & kStateFlagCarriedRelease)) return;
    ReleaseCarriedObject(0, a, b);
    stateFlags &= ~kStateFlagCarriedRelease;
}

void Fighter::FollowCarriedBone() {
    reactive_object* object = GetCarriedObject();
    if (object == nullptr) return;
    float bone[4][4];
    GetBodyBoneMatrix(carriedBone, bone);
    float world[3];
    // Row 3 of the carried transform is the offset in the bone's own space, so the object swings
    // with the bone and does not merely share its position.
    fighter_objects::TransformPoint(bone, carriedTransform[3], world);
    object->SetPosition(EntityVec4{world[0], world[1], world[2], 0.0f});
    // The world orientation: the local axes turned by the bone and normalised.
    float axes[3][3];
    // Dividing by the length takes out scale, which QuatFromMatrix would read as part of the
    // rotation: a row (2, 0, 0) becomes (1, 0, 0). A zero row is left alone to avoid dividing by
    // zero.
    for (int r = 0; r < 3; ++r) {
        float len = 0.0f;
        for (int k = 0; k < 3; ++k) {
            axes[r][k] = carriedTransform[r][0] * bone[0][k] + carriedTransform[r][1] * bone[1][k] +
                         carriedTransform[r][2] * bone[2][k];
            len += axes[r][k] * axes[r][k];
        }
        len = std::sqrt(len);
        if (len > 0.0f)
            for (float& v : axes[r]) v /= len;
    }
    const float m[4][4] = {{axes[0][0], axes[0][1], axes[0][2], 0},
                           {axes[1][0], axes[1][1], axes[1][2], 0},
                           {axes[2][0], axes[2][1], axes[2][2], 0},
                           {world[0], world[1], world[2], 1}};
    const Vec4f q = QuatFromMatrix(m);
    object->rotation[0] = q.x;
    object->rotation[1] = q.y;
    object->rotation[2] = q.z;
    object->rotation[3] = q.w;
    // Set again with each follow, so the flag is back on even if something cleared it since the
    // spawn.
    object->state |= kObjBreaksOnLanding;
}

// ---- Attachments: records from the manager's pool of 64.

bool Fighter::AttachObject(reactive_object* object, const FighterAttachDescriptor& d) {
    if (object == nullptr || manager == nullptr) return false;
    FighterAttachmentNode* node = manager->TakeAttachmentNode();
    if (node == nullptr) return false;  // an empty pool attaches nothing
    node->next = nullptr;
    // The node keeps the id and not the pointer, so an object deleted elsewhere is noticed by
    // UpdateAttachments when the lookup fails.
    node->objectId = object->GetId();
    node->bone = d.bone;
    std::memcpy(node->offset, d.offset, sizeof node->offset);
    node->options = d.options;
    node->options2 = d.options2;
    // Walking the address of the link lets an empty list and a longer one be handled alike, and
    // puts the new node last.
    FighterAttachmentNode** tail = &attachments;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
    return true;
}

void Fighter::UpdateAttachments() {
    const bool paused = IsPausedPassRunning();
    // link is the pointer that leads to the current node. Removing a node rewrites it in place and
    // does not advance, so the node that follows is still visited.
    for (FighterAttachmentNode** link = &attachments; *link != nullptr;) {
        FighterAttachmentNode* node = *link;
        reactive_object* object = FindWorldObject(int32_t(node->objectId));
        if (object == nullptr) {
            *link = node->next;
            // The node goes back to the pool after it is unlinked, since its next field may be
            // reused from then on.
            if (manager != nullptr) manager->ReturnAttachmentNode(node);
            continue;
        }
        float bone[4][4];
        GetBodyBoneMatrix(node->bone, bone);
        float target[3];
        fighter_objects::TransformPoint(bone, node->offset, target);
        EntityVec4 p;
        object->GetPosition(&p);
        // During a paused pass the object is put right on its target. Otherwise it covers a fixed
        // share of the remaining gap per call and trails a moving bone; with a share of one half,
        // a gap of 4 would shrink to 2 and then to 1.
        if (paused) {
            p.x = target[0];
            p.y = target[1];
            p.z = target[2];
        } else {
            p.x += (target[0] - p.x) * kAttachmentFollow;
            p.y += (target[1] - p.y) * kAttachmentFollow;
            p.z += (target[2] - p.z) * kAttachmentFollow;
        }
        object->SetPosition(p);
        link = &node->next;
    }
}

void Fighter::ReturnAllAttachments() {
    while (attachments != nullptr) {
        FighterAttachmentNode* node = attachments;
        // The head moves on before the node is given back, because its next field must be read
        // while the list still owns it. The attached objects themselves are not touched.
        attachments = node->next;
        if (manager != nullptr) manager->ReturnAttachmentNode(node);
    }
}

void Fighter::ReleaseHeldAndAttached() {
    // Taken before the drop, after which the hands could no longer name the objects to delete.
    reactive_object* held[2] = {m_arms.GetObjectInHand(0), m_arms.GetObjectInHand(1)};
    m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    if (CActArmsDispose* arms = GetArmsDispose()) {
        if (held[1] != nullptr) arms->DeleteEntity(held[1]);
        // A two-handed object can be reported by both hands; the comparison keeps it from being
        // deleted twice.
        if (held[0] != nullptr && held[0] != held[1]) arms->DeleteEntity(held[0]);
    }
    ReturnAllAttachments();
}

int32_t Fighter::CountAttachments() const {
    int32_t n = 0;
    for (const FighterAttachmentNode* node = attachments; node != nullptr; node = node->next) ++n;
    return n;
}

// ---- Pick-up (state 8).

void Fighter::PickUpThink() {}

void Fighter::PickUpEnter() {
    phase = 0;
    reactive_object* object = FindWorldObject(pickUpTarget);
    // The bending motion comes from the moveset of the object about to be taken, not of what is
    // held now. If the target has vanished, kind 0 is used; a moveset without code 144 falls back
    // to motion 424.
    const int32_t set = GetMovesetForHeld(object != nullptr ? object->params.kind : 0);
    const int32_t motion = CollectMovesetMotion(set, 144);
    PlayBodyMotion(motion != 0 ? motion : fighter_objects::kPickUpMotionDefault);
}

// Phase 0 turns towards the object until motion part 6 reaches state 2; that update makes the one
// attempt to take it and enters phase 1, after which nothing more happens here.
void Fighter::PickUpUpdate() {
    if (phase != 0) return;
    reactive_object* object = FindWorldObject(pickUpTarget);
    if (object != nullptr) {
        EntityVec4 root, at;
        GetRootPoint(&root);
        object->GetPosition(&at);
        // The 16-bit cast picks the shorter way round: from heading 65000 to direction 1000 the
        // difference is -64000, which wraps to 1536. The limit of 4096 is 22.5 degrees per update.
        int32_t turn = int16_t(vqd::math_atan2_angle16(at.x - root.x, at.z - root.z) - GetAngle());
        if (turn > fighter_objects::kPickUpTurnLimit) turn = fighter_objects::kPickUpTurnLimit;
        if (turn < -fighter_objects::kPickUpTurnLimit) turn = -fighter_objects::kPickUpTurnLimit;
        SetAngle((GetAngle() + turn) & 0xFFFF);
    }
    if (bodyMotion.part[6] != 2) return;
    // Set before the checks below, so a failed attempt is not repeated while the motion plays on.
    phase = 1;
    // The object may have vanished while the fighter bent down: nothing is taken then.
    CActArmsDispose* arms = GetArmsDispose();
    if (object == nullptr || arms == nullptr || !object->IsFreeToTake()) return;
    reactive_object* take = object;
    // Bit 19 marks an object that stays in place and gives up its inner one. With bit 14 the inner
    // object is also taken, but the outer one is released into the world. Without an inner object
    // the outer one is taken itself.
    if ((object->params.paramFlags & (1u << 19)) && object->inner != nullptr) {
        ++object->reseats;  // the outer object bounces back into its seat
        take = object->inner;
    } else if ((object->params.paramFlags & (1u << 14)) && object->inner != nullptr) {
        // The inner pointer is read before the release, so nothing done to the outer object can
        // change what is taken.
        take = object->inner;
        object->Release(1, 0, 0);
        if (object->state & (1u << 3)) ++object->reseats;
    }
    // A pick-up lets go of everything the hands hold.
    TakeIntoHands(take, HumanArmsSlots::kEitherHand, slot, 1, 1);
}

void Fighter::PickUpLateUpdate() {
    // The state ends with the motion, whether or not anything was picked up.
    if (bodyMotion.done) ReturnToNeutral(5);
}

// ---- The motion-driven object steps.

bool Fighter::ThrowHeldObjectByMotion() {
    // Returns true when an object left the hands. Both the object and its weapon record must
    // exist, otherwise the hands stay as they are.
    if (!IsMotionPart7()) return false;
    if (const FighterMotion* fm = GetFighterMotion()) {
        // The throw window's record: bytes 4-5 (the value) pitch and yaw, bytes 8-9 (the flags) speed and hand.
        if (const Motion::ListEntry* e = fm->GetPropertyRecord(7)) {
            // Pitch and yaw are signed bytes in degrees: a value of 0x0AF6 gives pitch -10 and yaw
            // 10. Without a record the fields keep what they last held.
            bodyMotion.throwRecord.pitch = int8_t(e->value & 0xFF);
            bodyMotion.throwRecord.yaw = int8_t(e->value >> 8);
            // Speed is in hundredths and the hand sits one byte higher: flags 0x0164 mean speed
            // 100, a factor of 1.0, from hand 1.
            bodyMotion.throwRecord.speed = uint8_t(e->flags & 0xFF);
            bodyMotion.throwRecord.hand = uint8_t((e->flags >> 8) & 0xFF);
        }
    }
    const BodyMotion::ThrowRecord& r = bodyMotion.throwRecord;
    // Record values 1 and 2 name hand 1 and hand 0. Any other value takes hand 1 if it holds
    // something, else hand 0.
    int32_t hand = r.hand == 1 ? 1 : r.hand == 2 ? 0 : (m_arms.GetObjectInHand(1) != nullptr ? 1 : 0);
    reactive_object* object = m_arms.GetObjectInHand(hand);
    const WeaponParamRecord* params = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    if (object == nullptr || params == nullptr) return false;
    const bool heavy = params->kind == 2 || params->kind == 5;
    float power = GetAttackPower(params->power);
    // One ability or both give the same doubling, not a fourfold power.
    if (HasAbility(47) || HasAbility(50)) power *= 2.0f;
    // The direction: the heading turned by the record's yaw and pitched down by its pitch, or straight at
    // the locked-on target while chasing.
    const float speed = float(r.speed) * 0.01f;
    float velocity[3];
    Fighter* target = IsChasing() && manager != nullptr && lockOnSlot != kNoSlot ? manager->GetFighter(lockOnSlot) : nullptr;
    if (target != nullptr) {
        EntityVec4 a, b;
        GetPosition(&a);
        target->GetPosition(&b);
        const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Fighters standing at the same point leave no direction, so the velocity becomes zero
        // instead of a division by zero.
        for (int k = 0; k < 3; ++k) velocity[k] = len > 0.0f ? d[k] / len * speed : 0.0f;
    } else {
        constexpr float kAngleUnitsPerDegree = 182.04445f;
        constexpr float kRadiansPerUnit = 6.2831853f / 65536.0f;
        // Degrees become 16-bit units before the heading is added, so a yaw of 90 adds 16384, a
        // quarter turn.
        const float yaw = float(GetAngle() + int32_t(std::lround(float(r.yaw) * kAngleUnitsPerDegree))) * kRadiansPerUnit;
        // The minus sign makes a positive pitch point down: 30 degrees at speed 1.0 gives a
        // vertical velocity of -0.5.
        const float pitch = -float(r.pitch) * kAngleUnitsPerDegree * kRadiansPerUnit;
        velocity[0] = std::sin(yaw) * std::cos(pitch) * speed;
        velocity[1] = std::sin(pitch) * speed;
        velocity[2] = std::cos(yaw) * std::cos(pitch) * speed;
    }
    if (object->param != nullptr) {
        // An object of a kind row leaves through the hands' throws: from its last clear pose, at the kind's
        // throw speed scaled by the record's, with the fighter's power as the thrower value; at a locked-on
        // target through the aim solver, the direction to the target as the fallback.
        float direction[4] = {velocity[0], velocity[1], velocity[2], 0.0f};
        // The speed is passed to the hands' throws separately, so it has to be divided out of the
        // direction again or it would count twice.
        const float len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        for (int k = 0; k < 3; ++k) direction[k] = len > 0.0f ? direction[k] / len : 0.0f;
        const int32_t throwerValue = int32_t(power);
        if (target != nullptr) {
            int32_t aim = kAimNone;
            m_arms.ThrowHeldAtTarget(&aim, this, target, direction, throwerValue, 0, speed, hand, heavy ? 1 : 0);
        } else {
            m_arms.ThrowHeld(direction, throwerValue, 0, speed, hand, heavy ? 1 : 0);
        }
    } else {
        // The hands let go before the object is given its velocity, so it is not thrown while
        // still held.
        m_arms.Drop(hand, 1);
        object->Throw(velocity, power, heavy ? 1 : 0);
    }
    object->SetHolderSlot(uint32_t(slot));
    if (CActArmsDispose* arms = GetArmsDispose()) arms->AddReleasedObject(object);
    return true;
}

void Fighter::AdjustCarryRoot() {
    constexpr float kCarryRootStep = 0.02205f;
    // In these states, and in state 2 while motion 3574 plays, the root is left where it is.
    if (state == 1 || state == 7 || (state >= 14 && state <= 16)) return;
    if (state == 2 && bodyMotion.code == 3574) return;
    const float a = float(GetAngle()) * (6.2831853f / 65536.0f);
    EntityVec4 p;
    GetPosition(&p);
    // Moves the root a small step forward along the heading; angle 0 faces +z, so sine goes to x
    // and cosine to z.
    p.x += std::sin(a) * kCarryRootStep;
    p.z += std::cos(a) * kCarryRootStep;
    SetPosition(p);
}

void Fighter::UpdateHeldFirearm() {
    const int32_t hand = HumanArmsSlots::GetHeldParam(&m_arms, 1) != nullptr ? 1 : 0;
    const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    reactive_object* gun = m_arms.GetObjectInHand(hand);
    if (p == nullptr || gun == nullptr) return;
    const int32_t code = bodyMotion.code;
    const float frame = bodyMotion.frame;
    // The spray spans three motions: 4152 throughout, 4153 up to frame 8 and 4154 from frame 9. At
    // frame 8.5 of motion 4153 the window is shut and a running spray is stopped.
    const bool window = code == 4152 || (code == 4153 && frame <= 8.0f) || (code == 4154 && frame >= 9.0f);
    // The spraying state: the spray starts once, then the nozzle follows the other hand's bone every frame.
    if (p->kind == 16 && p->grip == 1 && window) {
        if (gun->IsSpraying() == 0) gun->StartSpray();
        float bone[4][4];
        GetBodyBoneMatrix(fighter_objects::kHandBone[1 - hand], bone);
        gun->UpdateNozzle(bone);
    } else if (gun->IsSpraying() != 0) {
        gun->StopSpray();
    }
}

void Fighter::UpdateHeldLauncher() {
    const int32_t hand = HumanArmsSlots::GetHeldParam(&m_arms, 1) != nullptr ? 1 : 0;
    const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    reactive_object* launcher = m_arms.GetObjectInHand(hand);
    if (p == nullptr || launcher == nullptr || p->kind != 10 || p->grip != 1) return;
    if (launcher->silent && (bodyMotion.properties & (1u << 14))) return;
    // With a motion object the start of property 5 is looked up for the current code; without one
    // the value already in bodyMotion stands. A negative start means no shot.
    if (GetFighterMotion() != nullptr) bodyMotion.attackStart = FighterMotion::FindPropertyStart(bodyMotion.code, 5);
    if (bodyMotion.attackStart < 0.0f || bodyMotion.frame < bodyMotion.attackStart) return;
    if (launcherShotPlay == bodyMotion.plays) return;  // one shot a motion
    // Marked before the spawn, so a shot that cannot be made is not tried again until the next
    // play.
    launcherShotPlay = bodyMotion.plays;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr || launcher->params.projectileModel[0] == '\0') return;
    // One byte longer than the 16 copied and zeroed, so the name is terminated even when it fills
    // the whole field.
    char model[17] = {};
    std::memcpy(model, launcher->params.projectileModel, 16);
    uint32_t id = kEntityNoId;
    reactive_object* shot = arms->SpawnObjectByName(model, 0, 1, 1, &id);
    if (shot == nullptr) return;
    EntityVec4 at;
    launcher->GetPosition(&at);
    shot->SetPosition(at);
    // Along the weapon: its forward axis turned by its rotation.
    const float* q = launcher->rotation;
    // This is the axis (0, 0, 1) turned by the launcher's rotation. The identity (0, 0, 0, 1)
    // gives (0, 0, 1); a quarter turn about y, (0, 0.7071, 0, 0.7071), gives about (1, 0, 0).
    const float dir[3] = {2.0f * (q[0] * q[2] + q[3] * q[1]), 2.0f * (q[1] * q[2] - q[3] * q[0]),
                          1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1])};
    shot->Throw(dir, GetAttackPower(p->power));
    shot->SetHolderSlot(uint32_t(slot));
    m_arms.WearHeldObject(hand, -1);
}

// A firearm firing in its shell window wears by a round every fourth frame; the round that empties it sounds
// the empty gun and marks the battle record (a silent gun only marks a record bit of its own) and holds the
// next shell back for a second. (Which model a shell is and where it leaves the weapon no data names, so no
// shell object is spawned.)
void Fighter::EjectShells() {
    const int32_t hand = HumanArmsSlots::GetHeldParam(&m_arms, 1) != nullptr ? 1 : 0;
    const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    reactive_object* gun = m_arms.GetObjectInHand(hand);
    const bool firing = p != nullptr && gun != nullptr && p->kind == 16 && (bodyMotion.properties & (1u << 16)) &&
                        shellWindowValue == 0 && (!gun->silent || IsProtagonist());
    if (!firing) {
        // Leaving the window clears the wait, so the next burst wears its first round at once.
        shellTimer = 0;
        return;
    }
    // A wait of 4 is counted down by four calls, each of which returns, and the call after them
    // wears the next round.
    if (shellTimer > 0) {
        --shellTimer;
        return;
    }
    shellTimer = fighter_objects::kShellFrames;
    EntityVec4 at;
    gun->GetPosition(&at);
    // False ends the step with the short wait in force; the lines below handle the round that
    // empties the gun.
    if (!m_arms.WearHeldObject(hand, -1)) return;
    if (gun->silent) {
        // Only the protagonist fires a silent gun here; it runs dry quietly and marks its own record bit.
        GetFighterBattleGlobals().battleRecord |= fighter_objects::kSilentGunEmptyRecord;
    } else {
        const float point[4] = {at.x, at.y, at.z, 1.0f};
        PlayFighterSound(fighter_objects::kGunEmptyCue, fighter_objects::kPointCueCategory, point);
        GetFighterBattleGlobals().battleRecord |= fighter_objects::kGunEmptyRecord;
    }
    // Replaces the short wait set above, which had to be in place already for the ordinary round
    // that returns early.
    shellTimer = fighter_objects::kGunEmptyFrames;
}

// The motion is read back first because the steps below act on its values. The held mask is asked
// again before each hand step since the one before may have emptied the hands. EjectShells runs
// without that test, as it must also clear its timer when nothing is held.
void Fighter::UpdateMotionControl() {
    ReadMotionBack();
    FollowCarriedBone();
    if (m_arms.GetHeldMask() != 0) {
        const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&m_arms, 3);
        if (held != nullptr && held->kind == 22 && held->grip == 0) AdjustCarryRoot();
    }
    if (m_arms.GetHeldMask() != 0) UpdateHeldObject();
    if (m_arms.GetHeldMask() != 0) UpdateHeldFirearm();
    if (m_arms.GetHeldMask() != 0) ThrowHeldObjectByMotion();
    EjectShells();
    if (m_arms.GetHeldMask() != 0) UpdateHeldLauncher();
    if (m_arms.GetHeldMask() != 0 && !IsProtagonist() && IsMotionPart15()) {
        // Prop release: the two-prop fighters let go of the hand the motion names, the others of both.
        if (fighter_objects::IsTwoPropFighter(kind, bodyMotion.code)) {
            stateFlags &= ~(1u << 12);
            // Here 0 names hand 0 and 1 names hand 1; with any other value a two-prop fighter
            // keeps both props.
            if (bodyMotion.recordValue == 0) m_arms.Drop(0, 1);
            else if (bodyMotion.recordValue == 1) m_arms.Drop(1, 1);
        } else {
            m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        }
    }
    // The window opens once per motion play. In play 7 the stored value goes from -1 to 7 and
    // later frames find it equal; play 8 opens it again even if the property never went off
    // between them. Closing stores -1, so a second window in the same play also counts.
    const bool propWindow = (bodyMotion.properties & (1u << 27)) != 0;
    const bool propWindowOpens = propWindow && propWindowPlay != bodyMotion.plays;
    propWindowPlay = propWindow ? bodyMotion.plays : -1;
    if (propWindowOpens) {
        const int32_t value = int32_t(bodyMotion.recordValue);
        const char* model = FindMotionProp(kind, bodyMotion.code, value);
        CActArmsDispose* arms = GetArmsDispose();
        if (model != nullptr && arms != nullptr) {
            uint32_t id = kEntityNoId;
            if (reactive_object* prop = arms->SpawnObjectByName(model, 3, 1, 1, &id)) {
                // Value 1 goes to hand 1 and value 2 to hand 0, opposite in order to the release
                // above; other values pass 3.
                const int32_t hand = value == 1 ? 1 : value == 2 ? 0 : 3;
                float bone[4][4];
                // The prop is placed at the hand bone before it is taken. Hand value 3 uses the
                // bone of hand 0.
                GetBodyBoneMatrix(fighter_objects::kHandBone[hand == 1 ? 1 : 0], bone);
                prop->SetPosition(EntityVec4{bone[3][0], bone[3][1], bone[3][2], 0.0f});
                HoldObject(prop, hand, 1);
            }
        }
    }
}

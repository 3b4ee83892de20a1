// How a reactive object wears, runs out, shows on the weapon gauge, breaks and answers the pick-up tests.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/effect/entity_highlight.h"
#include "src/effect/track_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/hud/enemy_gauge.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_continue.h"

namespace {
namespace robj_wear {

constexpr int32_t kContinueActionId = 62;
constexpr uint32_t kLineOfSightMask = 1024;
constexpr float kNearReach2 = 1.75f * 1.75f;
constexpr float kReach2 = 4.0f * 4.0f;
// Row flags (+72 first word, +116 second word).
constexpr uint32_t kRowAPickUpAtZero = 0x4000;
constexpr uint32_t kRowAKeepsAtZero = 0x80000;
constexpr uint32_t kRowANoReplacement = 0x20000;
constexpr uint32_t kRowALimited = 0x100000;
constexpr uint32_t kRowBNoPlayer = 0x4000;
constexpr uint32_t kRowBNoOthers = 0x2000;

// The row's colour word of the break particle.
constexpr int32_t kBreakColour = 2;
// The broken forms of one story prop are shifted by half a metre along +Z turned by -4096 less its heading.
constexpr float kStoryFormShift = 0.5f;
constexpr int32_t kStoryFormTurn = -4096;

bool IsKind(const uint8_t key[16], const uint8_t setting[16]) {
    static const uint8_t kNoKey[16] = {};
    return std::memcmp(setting, kNoKey, 16) != 0 && std::memcmp(key, setting, 16) == 0;
}

// The 16-bit heading of a rotation: that of its turned forward axis (x over z).
int32_t Heading16(const float q[4]) {
    const float fx = 2.0f * (q[0] * q[2] + q[3] * q[1]);
    const float fz = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
    return vqd::math_atan2_angle16(fx, fz);
}

// Weapon types whose uses count (firearms and sprays).
bool UsesCount(int32_t type) { return type == 10 || type == 16 || type == 18 || type == 25; }

}  // namespace robj_wear
}  // namespace

int32_t reactive_object::WeaponType() const { return param != nullptr ? param->weapon_class : 0; }
bool reactive_object::RowFlagA(uint32_t bits) const { return param != nullptr && (param->flags_a & bits) != 0; }
bool reactive_object::RowFlagB(uint32_t bits) const { return param != nullptr && (param->flags_b & bits) != 0; }

void reactive_object::RequestBreakKinds() {
    if ((state & kObjBreakKindsRequested) != 0 || param == nullptr) return;
    RequestReactiveObjectKind(param->fragment_kind, request_mode);
    RequestReactiveObjectKind(param->companion_kind, request_mode);
    for (int32_t form : param->broken_forms) RequestReactiveObjectKind(form, request_mode);
    state |= kObjBreakKindsRequested;
}

void reactive_object::ReleaseBreakKinds() {
    if ((state & kObjBreakKindsRequested) == 0 || param == nullptr) return;
    state &= ~kObjBreakKindsRequested;
    ReleaseReactiveObjectKind(param->fragment_kind, request_mode, 0);
    ReleaseReactiveObjectKind(param->companion_kind, request_mode, 0);
    for (int32_t form : param->broken_forms) ReleaseReactiveObjectKind(form, request_mode, 0);
}

void reactive_object::ReleaseAttachments() {
    ClearTargetSlot();
    if (partner != nullptr) {
        partner->Deactivate();
        partner->state |= kObjDisposeRequested;
        partner = nullptr;
    }
    if ((state & kObjOnGauge) != 0) {
        state &= ~kObjOnGauge;
        ClearGauge();
    }
    state &= ~kObjStartTrack;
    // A ribbon still following the object ends by itself (it scrolls and fades out).
    if (track_handle >= 0)
        if (CActTrackManager* tracks = GetTrackManager()) tracks->EndTrack(track_handle);
    track_handle = -2;
    DeleteEffects();
    // The collision-set instance and the parts go once; the handle is cleared with them.
    RemoveStaticCollision();
    if (layoutSlots.layout != nullptr) layoutSlots.layout->ForgetObject(int32_t(GetId()));
    ReleaseBodies();
    ReleaseBreakKinds();
    if (param != nullptr) ReleaseReactiveObjectKind(kind, request_mode, (state & kObjHoldsSounds) != 0 ? 1 : 0);
    state &= ~kObjHoldsSounds;
    // An outline requested on the object is its own module and goes with it.
    delete RemoveModuleByName(kEntityHighlightModuleName);
    Entity::ReleaseAttachments();
}

bool reactive_object::ChangeDurability(int32_t amount, reactive_object** out, const float* point) {
    if (out != nullptr) *out = nullptr;
    RequestBreakKinds();
    // An object made without a kind row (callers' stand-ins) wears without a cap.
    const bool unbreakable = param != nullptr && param->durability == -1;
    const int32_t n = unbreakable ? 0 : amount;
    if (equip_slot != kEquipSlotNone) AddEquipDurability(equip_slot, n);
    if (!unbreakable) {
        // Widened so a large gain cannot wrap.
        const int64_t cap = param != nullptr ? int64_t(param->durability) * 10 : INT32_MAX;
        durability = int32_t(std::clamp<int64_t>(int64_t(durability) + n, INT32_MIN, cap));
    }
    UpdateGauge();
    if (durability > 0 || (state & kObjBroken) != 0 || unbreakable) return false;
    PlayBreakEffects(point);
    reactive_object* replacement = SpawnBrokenForms();
    if (replacement != nullptr) {
        brokenForm = replacement;
        if (CActArmsDispose* arms = GetArmsDispose()) arms->ChangeStagePartLinkId(int32_t(GetId()), int32_t(replacement->GetId()));
        // The replacement wakes with a body and on the update list, whether or not a hand takes it.
        replacement->Activate();
        state &= ~kObjOnGauge;
    }
    if (out != nullptr) *out = replacement;
    return true;
}

bool reactive_object::ChangeDurabilityAtCentre(int32_t amount) {
    const EntityVec4 c = LocalPointToWorld();
    const float point[4] = {c.x, c.y, c.z, 1.0f};
    return ChangeDurability(amount, nullptr, point);
}

void reactive_object::ChangeUses(int32_t amount) {
    const bool unlimited = param == nullptr || param->charges == -1;
    const int32_t n = unlimited ? 0 : amount;
    if (equip_slot != kEquipSlotNone) AddEquipCounter(equip_slot, n);
    if (!unlimited) uses = int32_t(std::min<int64_t>(int64_t(uses) + n, param->charges));
    if (!unlimited && uses <= 0)
        state |= kObjEmpty;
    else
        state &= ~kObjEmpty;
    UpdateGauge();
}

void reactive_object::ShowOnGauge() {
    state |= kObjOnGauge;
    UpdateGauge();
}

void reactive_object::UpdateGauge() {
    if ((state & kObjOnGauge) == 0 || WeaponType() == 0) return;
    // Whole points rounded up; negative values (unbreakable) pass as they are.
    const int32_t shown = durability < 0 ? durability : (durability + 9) / 10;
    const int32_t type = WeaponType();
    const bool counted = robj_wear::UsesCount(type);
    // The player reads the kind's name from the names table, not the row's internal label.
    SetWeaponGauge(GetDisplayName(), shown, counted ? uses : 0, counted ? param->charges : 0, counted ? type : 0);
}

void reactive_object::ClearGauge() { SetWeaponGauge("", 0, 0, 0, 0); }

void reactive_object::PlayBreakEffects(const float* point) {
    if ((state & kObjBroken) != 0) return;
    const float origin[4] = {0, 0, 0, 1};
    const float* at = point != nullptr ? point : origin;
    if (param != nullptr && param->sound_ids[1] != -1 && GetActionById(robj_wear::kContinueActionId) == nullptr &&
        GetActionById(kGameOverActionId) == nullptr) {
        uint32_t handle = 0;
        if (snd_cue::PlayAtPosition(uint32_t(param->sound_ids[1]), at, &handle, 0, 18) != 0) break_sound = int32_t(handle);
    }
    DestroyMainActor();
    if (param != nullptr && param->effect_ids[2] != -1) {
        if (CActionPtcMan* ptc = GetPtcManager()) {
            if (CPtcInstance* p = ptc->Play(uint32_t(param->effect_ids[2]), this)) {
                const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
                p->SetMatrix(m);
                const ArmsColour c = ArmsEffectColour(*param, robj_wear::kBreakColour);
                const float colour[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 0.0f};
                p->SetColour(colour);
            }
        }
    }
    state &= ~kObjStartTrack;
    // The ribbon that follows the object ends with it; the handle is forgotten only once it was ended.
    if (track_handle >= 0)
        if (CActTrackManager* tracks = GetTrackManager()) tracks->EndTrack(track_handle);
    track_handle = -2;
    state |= kObjBroken | kObjDisposeRequested;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr || param == nullptr || param->fragment_kind == -1) return;
    const ArmsParameter* row = GetReactiveObjectRow(param->fragment_kind);
    if (row == nullptr) return;
    EntityVec4 position;
    GetPosition(&position);
    // The pieces join the owner's remains: when too many lie about, the oldest start to vanish.
    reactive_object* fragment = arms->SpawnReplacement(row->name_key, position, rotation, request_mode);
    if (fragment == nullptr) return;
    if (layoutSlots.layout != nullptr) {
        // The pieces belong to the group of the placement, not to the placement itself; left out of a full
        // table, they keep no link to the layout.
        fragment->layoutSlots.record = fragment->layout_index = -1;
        fragment->layoutSlots.group = fragment->layout_group = layoutSlots.group;
        if (layoutSlots.layout->AddObject(int32_t(fragment->GetId()), -1))
            fragment->layoutSlots.layout = layoutSlots.layout;
    }
    fragment->LaunchFragment(velocity);
}

void reactive_object::LaunchFragment(const float v[3]) {
    state |= kObjWantsUpdates;
    if (!(state & kObjListed))
        if (CActArmsDispose* arms = GetArmsDispose()) arms->Enlist(this);
    state &= ~kObjDormant;
    state |= kObjFragment;
    for (int i = 0; i < 3; ++i) velocity[i] = 0.5f * v[i];
}

reactive_object* reactive_object::SpawnBrokenForms() {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr || param == nullptr) return nullptr;
    reactive_object* replacement = nullptr;
    EntityVec4 position;
    GetPosition(&position);
    if (robj_wear::IsKind(params.key, g_StoryPinnedAwayPropKindKey)) {
        // That prop's broken forms lie half a metre off its base, to the side its heading gives.
        const Vec4f side = RotateVectorY16(Vec4f{0, 0, 1, 0}, robj_wear::kStoryFormTurn - robj_wear::Heading16(rotation));
        position.x += robj_wear::kStoryFormShift * side.x;
        position.z += robj_wear::kStoryFormShift * side.z;
    }
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t kind = param->broken_forms[i];
        if (kind == -1) break;
        const ArmsParameter* row = GetReactiveObjectRow(kind);
        if (row == nullptr) continue;
        uint32_t id = kEntityNoId;
        reactive_object* form = arms->SpawnObjectAt(row->name_key, position, rotation, request_mode, 1, 1, &id);
        if (form == nullptr) continue;
        if (i == 0 && !RowFlagA(robj_wear::kRowANoReplacement)) {
            Fighter* holder = holder_slot != 255 ? GetFighterBySlot(holder_slot) : nullptr;
            if (form->WeaponType() != 0 || holder == nullptr || holder->IsPlayer() != 0) replacement = form;
        }
        if (layoutSlots.layout != nullptr && layoutSlots.layout->AddObject(int32_t(form->GetId()), layoutSlots.record)) {
            // The form takes over the placement: removing or hiding the group reaches it, and the record
            // is not made again while it lies there. A form left out of a full table keeps no link to the
            // layout, and the placement stays with this object.
            form->layoutSlots.layout = layoutSlots.layout;
            form->layoutSlots.record = form->layout_index = layoutSlots.record;
            form->layoutSlots.group = form->layout_group = layoutSlots.group;
            layoutSlots.record = layout_index = -1;
        }
        form->state2 |= state2 & kObj2FromRecord;
        form->state |= kObjWantsUpdates;
        if (!(form->state & kObjListed)) arms->Enlist(form);
        if ((state & kObjRestricted) != 0) {
            form->RefreshRestrictFlag();
            // The placement's visibility words live in the layout: only a form that joined it shares them.
            if ((form->state & kObjRestricted) != 0 && form->layoutSlots.layout == layoutSlots.layout) {
                // The placement's visibility words, not its layout link, which the form already holds.
                ReactiveLayoutSlots visibility = layoutSlots;
                visibility.layout = form->layoutSlots.layout;
                visibility.record = form->layoutSlots.record;
                visibility.group = form->layoutSlots.group;
                form->layoutSlots = visibility;
            }
        } else {
            form->state2 |= kObj2SleepRequested;
        }
    }
    return replacement;
}

int32_t reactive_object::IsAllowedFor(int32_t byPlayer, int32_t ignoreLimit) {
    if (ignoreLimit == 0 && RowFlagA(robj_wear::kRowALimited)) return 0;
    if (byPlayer != 0) {
        const int32_t protagonist = GetCurrentProtagonist();
        if (protagonist >= 0 && protagonist < 27 && RowFlagB(1u << (5 + protagonist))) return 0;
        if (RowFlagB(robj_wear::kRowBNoPlayer)) return 0;
    } else if (RowFlagB(robj_wear::kRowBNoOthers)) {
        return 0;
    }
    return 1;
}

int32_t reactive_object::IsFreeToTake() {
    if ((state & (kObjHeld | kObjFlying | kObjPinned | kObjBroken)) != 0) return 0;
    if (robj_wear::UsesCount(WeaponType()) && uses == 0) return 0;
    return 1;
}

int32_t reactive_object::CanBePickedUp() {
    if ((state & kObjWeapon) == 0) return 0;
    if ((state & (kObjHeld | kObjFlying | kObjFragment | kObjPinned | kObjBroken)) != 0) return 0;
    const int32_t type = WeaponType();
    if (durability == 0 && !RowFlagA(robj_wear::kRowAPickUpAtZero | robj_wear::kRowAKeepsAtZero) &&
        !robj_wear::UsesCount(type))
        return 0;
    if (robj_wear::UsesCount(type) && uses == 0) return 0;
    if (type == 0 || type == 26) return 0;
    return lifetime > 0.0f ? 0 : 1;
}

int32_t reactive_object::GetPickupReach(float* out, const float position[4], int32_t byPlayer, int32_t ignoreLimit) {
    const int32_t type = WeaponType();
    if ((state & (kObjBroken | kObjHeld | kObjFlying | kObjFragment | kObjPinned)) != 0) return 0;
    if (durability == 0 && !RowFlagA(robj_wear::kRowAPickUpAtZero)) return 0;
    if (type == 0 || (robj_wear::UsesCount(type) && uses == 0)) return 0;
    if ((state & kObjWeapon) == 0 || IsAllowedFor(byPlayer, ignoreLimit) == 0) return 0;
    const EntityVec4 c = LocalPointToWorld();
    const float dx = c.x - position[0], dz = c.z - position[2];
    const float d2 = dx * dx + dz * dz;
    if (out != nullptr) *out = d2;
    if (d2 >= robj_wear::kReach2) return 0;
    const float from[4] = {c.x, c.y, c.z, 1.0f};
    const float to[4] = {position[0], position[1], position[2], 1.0f};
    const bool blocked = ArmsSegmentBlocked(from, to, robj_wear::kLineOfSightMask);
    if (blocked) return 0;
    return d2 < robj_wear::kNearReach2 ? 3 : 1;
}

uint8_t reactive_object::SetHolderSlot(uint32_t n) {
    holder_slot = (n & 0x80) != 0 ? 255 : uint8_t(n);
    return holder_slot;
}

uint8_t reactive_object::SetTargetSlot(uint32_t n) {
    target_slot = (n & 0x80) != 0 ? 255 : uint8_t(n);
    return target_slot;
}

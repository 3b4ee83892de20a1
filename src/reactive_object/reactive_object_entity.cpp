// How a reactive object is set up, taken into a hand, released, woken, put to sleep, switched off and on,
// and where its weapon-collision points, volumes and frames lie in the world.
#include <cmath>
#include <cstring>

#include "engine/collision/shape_records.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/file/db_registry.h"
#include "src/file/db_table.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/reactive_static_collision.h"
#include "src/save_data/equipment_durability.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace robj_entity {

constexpr uint32_t kRowBKeepsRestrict = 0x1000;   // +116: stays fixed in place when taken
constexpr uint32_t kRowBDrawModeSwitch = 0x200;   // +116: drawn in mode 8 held, 4 lying
constexpr uint32_t kRowBBreaksOnLanding = 0x4000;
constexpr uint32_t kRowBFixedA = 0x800;
// This is the same bit as kRowBKeepsRestrict: the row bit that makes RefreshRestrictFlag fix an
// object also stops TakeIntoHand from clearing kObjRestricted.
constexpr uint32_t kRowBFixedB = 0x1000;
constexpr uint32_t kRowBUnbound = 0x2;
constexpr uint32_t kRowAItem = 0x1000;
constexpr int32_t kItemClass = 9;
constexpr uint8_t kFlightKeepsGroup = 6;  // weapon class whose flight stays in the normal group
constexpr uint32_t kHeldDrawMode = 8;
constexpr uint32_t kLyingDrawMode = 4;
// Weapon-collision record fields.
constexpr uint32_t kRecKind = 4;
// Byte offsets from the start of a record, whose first word is the record's own size in bytes.
constexpr uint32_t kRecPosition = 16;
constexpr uint32_t kRecW = 28;
constexpr uint32_t kRecRotation = 32;
constexpr uint32_t kRecSize = 48;
// Smallest sizes that hold every field read: a point ends after its w (28 + 4 = 32), a volume or
// frame after its three size floats (48 + 12 = 60). Shorter records count as absent in PointOf and
// PosedRecord.
constexpr uint32_t kPointBytes = 32;
constexpr uint32_t kVolumeBytes = 60;

bool ChaseMission() { return IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0; }

// Copying the bytes avoids any demand on the alignment of the record data.
float F32(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}


// A column-major matrix (translation in 12-14) from a rotation and a translation.
void MatrixOf(const float q[4], const float t[3], float m[16]) {
    for (int c = 0; c < 3; ++c) {
        // Each column of the rotation part is the image of one unit axis, so three rotated axes
        // give the whole 3x3 block.
        const float unit[3] = {c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f};
        robj_actor::RotateByQuat(q, unit, m + 4 * c);
        m[4 * c + 3] = 0.0f;
    }
    m[12] = t[0], m[13] = t[1], m[14] = t[2], m[15] = 1.0f;
}

// With w = 1 the translation is added, with w = 0 it is left out. The array out must not be v,
// because out[0] is written before v[0] is read for the next row.
void Apply(const float m[16], const float v[3], float w, float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * w;
}

// Computes a * b, so b is applied to a point first and a second. The result is written while the
// inputs are still being read, so out must not overlap either of them.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = s;
        }
}


// The kind's weapon-collision records as the attachment queries read them: the loader's index, or the
// inline image walked by its record sizes (checked when the parameter file was read).
struct Records {
    const FileWeaponCollision* loader = nullptr;
    const uint8_t* image = nullptr;
    uint32_t count = 0;

    explicit Records(int32_t kind) {
        image = GetReactiveObjectCollision(kind);
        // With no image the count stays 0, so At and Find then report nothing without further
        // checks.
        if (image == nullptr) return;
        loader = GetReactiveObjectCollisionLoader(kind);
        count = loader != nullptr ? loader->RecordCount() : robj_data::Load32(image + 16);
    }
    // Reads the per-kind count byte from the image header rather than counting records. The kind
    // is not range-checked; the callers here pass 0 to 2.
    uint8_t Counted(int32_t k) const { return image != nullptr ? image[robj_data::kWcsKindCounts + k] : 0; }
    // Record i with its size; null when there is none.
    const uint8_t* At(uint32_t i, uint32_t* size) const {
        // When null is returned here, *size is left untouched, which is why callers set it to 0
        // first.
        if (image == nullptr || i >= count) return nullptr;
        const uint8_t* r = nullptr;
        if (loader != nullptr) {
            r = loader->Record(i);
        } else {
            r = image + robj_data::kImageHeaderBytes;
            // Records have different lengths, so record i is reached by adding up the sizes before
            // it. With sizes 32 and 60, record 2 starts 92 bytes after the header.
            for (uint32_t n = 0; n < i; ++n) r += robj_data::Load32(r);
        }
        if (r != nullptr) *size = robj_data::Load32(r);
        return r;
    }
    // The index of the n-th record of a kind, or -1.
    int32_t Find(int32_t kind, int32_t n) const {
        // Here n counts within one kind, while the result is the position among all records. With
        // kinds 1, 0, 0, Find(0, 1) skips record 0, counts n down at record 1 and returns 2.
        if (n < 0) return -1;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t size = 0;
            const uint8_t* r = At(i, &size);
            // A record under 8 bytes has no kind word to read, so the size test must come before
            // the Load32.
            if (r == nullptr || size < 8 || int32_t(robj_data::Load32(r + kRecKind)) != kind) continue;
            if (n-- == 0) return int32_t(i);
        }
        return -1;
    }
};

}  // namespace robj_entity
}  // namespace

// ---- Taking and releasing.

void reactive_object::TakeIntoHand(uint8_t slot) {
    // Taking the object cuts a running fade-in short, so it is fully opaque in the hand.
    if ((state2 & kObj2FadingIn) && RenderRecord() != nullptr) {
        SetAlpha(1.0f);
        state2 &= ~kObj2FadingIn;
    }
    // Sounds that are held but not ready are given back and asked for again with argument 1, where
    // Activate passes 0. The flag is cleared in between, so the acquire below runs and one hold
    // stays matched by one drop.
    if ((state & kObjHoldsSounds) && !AreReactiveObjectSoundsReady(kind)) {
        DropReactiveObjectSounds(kind);
        state &= ~kObjHoldsSounds;
    }
    if (!(state & kObjHoldsSounds)) {
        AcquireReactiveObjectSounds(kind, 1);
        state |= kObjHoldsSounds;
    }
    state |= kObjWantsUpdates;
    CActArmsDispose* arms = GetArmsDispose();
    if (!(state & kObjListed) && arms != nullptr) arms->Enlist(this);
    RequestBreakKinds();
    // EndFlight sets holder_slot to 255, so it has to come before SetHolderSlot names the new
    // holder.
    EndFlight();
    RemoveStaticCollision();
    ClearLayoutVisibility();
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->OnTaken();
    state &= ~(kObjAtRest | kObjLandingPending);
    state |= kObjHeld;
    if (!RowFlagB(robj_entity::kRowBKeepsRestrict)) state &= ~kObjRestricted;
    SetHolderSlot(slot);
    // A held object has no physics actor of its own; Activate builds one again on release when it
    // finds MainActor() null.
    DestroyMainActor();
    for (float& v : velocity) v = 0.0f;
    state |= kObjHeldLook;
    calm_frames = 0;
    stage_cell = -1;
    if (geomRigidMesh* g = RenderRecord()) {
        g->m_options |= kMeshOptFixedOpacity | kMeshOptShadowAboveCamera;
        g->m_groundRay = 0;
        if (RowFlagB(robj_entity::kRowBDrawModeSwitch)) g->m_shadowKind = robj_entity::kHeldDrawMode;
    }
    // Nobody (255) holds no bit: the slot is not folded into the mask.
    if (arms != nullptr && slot < 32) arms->holderMask |= 1u << slot;
}

// Ends the motion but, unlike EndFlight, leaves holder_slot, homing_slot and throw_arg as they
// are, so the thrower is still known afterwards.
void reactive_object::Stop() {
    for (float& v : velocity) v = 0.0f;
    if (state & kObjFlying) {
        state &= ~kObjFlying;
        SetNormalGroup();
    }
    if (ops::ActorShape* actor = MainActor()) {
        const EntityVec4 c = LocalPointToWorld();
        actor->SetPositionMotion(ct::vec4{c.x, c.y, c.z, 0.0f}, ct::vec4{});
    }
}

void reactive_object::Kick(const float v[3]) {
    // A kick starts with an empty record of struck fighters and no old speed. BeginFlight comes
    // before Launch so that the flying flag and collision group are set when the speed is applied.
    struckFighters = 0;
    for (float& x : velocity) x = 0.0f;
    BeginFlight();
    const float v4[4] = {v[0], v[1], v[2], 0.0f}, none[4] = {};
    Launch(v4, none, 0, 0);
}

void reactive_object::PlaceInWorld(reactive_object* object, int32_t slot) {
    if (object == nullptr) return;
    // A held or flying object needs the full Release, which clears those states and then activates
    // it; any other one just has to be activated. The argument 0 means no landing is awaited
    // unless the row or state asks for it.
    if (object->state & (kObjHeld | kObjFlying))
        object->Release(0);
    else
        object->Activate();
    // This must follow Release, which for a flying object goes through EndFlight and resets the
    // holder to 255.
    object->SetHolderSlot(uint32_t(slot));
}

void reactive_object::ResetState(int32_t mode) {
    if (state & kObjFlying) EndFlight();
    // Repeated here because EndFlight, which also resets both slots, runs only for a flying
    // object.
    holder_slot = homing_slot = 255;
    ClearTargetSlot();
    if (mode != 0) {
        state &= ~kObjEquipSlotValid;
        equip_slot = 7;  // no equipment slot
    }
}

void reactive_object::FadeInStep() {
    if (!(state2 & kObj2FadingIn) || RenderRecord() == nullptr) return;
    // Adds a sixtieth per call, so a fade from 0 takes about 60 calls; fmin stops it from passing
    // 1.
    const float alpha = std::fmin(Alpha() + 1.0f / 60.0f, 1.0f);
    SetAlpha(alpha);
    // The limit lies just under 1 so that a rounding error in the sum cannot keep the fade flag
    // set.
    if (alpha >= 0.9999999f) state2 &= ~kObj2FadingIn;
}

// Puts a held or thrown object back into the world: the hand states go first, then Activate gives
// it collision again, and last come the look and the settling flags.
void reactive_object::Release(int32_t drop) {
    const bool chase = robj_entity::ChaseMission();
    if (state & kObjOnGauge) {
        state &= ~kObjOnGauge;
        ClearGauge();
    }
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->OnReleased();
    const bool flying = (state & kObjFlying) != 0;
    state &= ~(kObjHeld | kObjAtRest | kObjEquipSlotValid);
    state2 &= ~kObj2Quiet;
    // Only a flying object loses its holder here; one dropped from the hand keeps holder_slot for
    // the landing.
    if (flying) EndFlight();
    equip_slot = 7;  // no equipment slot
    // A chase mission suppresses the landing that the caller asked for, but the break-on-landing
    // test below still applies. Release(0) with row bit 0x4000 therefore sets both
    // kObjLandingPending and kObjBreaksOnLanding.
    if (!chase && drop != 0) state |= kObjLandingPending;
    if (RowFlagB(robj_entity::kRowBBreaksOnLanding) || (state & kObjBreaksOnLanding))
        state |= kObjLandingPending | kObjBreaksOnLanding;
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->OnDropped();
    // The actor was destroyed when the object was taken, so this has to run before SetSettleGroup,
    // which does nothing without an actor.
    Activate();
    state &= ~kObjHeldLook;
    if (geomRigidMesh* g = RenderRecord()) {
        g->m_options &= ~(kMeshOptFixedOpacity | kMeshOptShadowAboveCamera);
        if (RowFlagB(robj_entity::kRowBDrawModeSwitch)) g->m_shadowKind = robj_entity::kLyingDrawMode;
    }
    state2 &= ~kObj2FlatChecked;
    state2 |= kObj2SleepRequested | kObj2Settling;
    SetSettleGroup();
    state2 |= kObj2AutoPickup;
    // The holder stays named until the first contact, which credits the landing to it.
}

// ---- Flight and groups.

void reactive_object::BeginFlight() {
    // The flag is set even when there is no actor, or the weapon class keeps its group, so flight
    // state must not be judged from the collision group.
    state |= kObjFlying;
    homing_mask = 0;
    ops::ActorShape* actor = MainActor();
    if (actor == nullptr || WeaponType() == robj_entity::kFlightKeepsGroup) return;
    robj_actor::ToGroup(actor, robj_actor::kSettleGroup, false);
}

// Forgets the holder as well as the flight, so whatever still needs to know who threw the object
// must read holder_slot before this call.
void reactive_object::EndFlight() {
    state &= ~kObjFlying;
    homing_mask = 0;
    throw_arg = 0;
    holder_slot = 255;
    homing_slot = 255;
    if (ops::ActorShape* actor = MainActor()) robj_actor::ToGroup(actor, robj_actor::kNormalGroup, true);
}

void reactive_object::SetSettleGroup() {
    if (ops::ActorShape* actor = MainActor()) robj_actor::ToGroup(actor, robj_actor::kSettleGroup, false);
}

void reactive_object::SetNormalGroup() {
    if (ops::ActorShape* actor = MainActor()) robj_actor::ToGroup(actor, robj_actor::kNormalGroup, true);
}

// ---- Waking and sleeping.

void reactive_object::Activate() {
    state &= ~kObjDormant;
    state |= kObjWantsUpdates;
    if (!(state & kObjListed))
        if (CActArmsDispose* arms = GetArmsDispose()) arms->Enlist(this);
    if (body_block.bodies != nullptr) {
        // A restricted or pinned object becomes static collision instead of a moving actor.
        // Without body_block.bodies neither is made.
        if (state & (kObjRestricted | kObjPinned)) {
            AddStaticCollision();
        } else if (MainActor() == nullptr) {
            CreateBody(GetReactiveObjectMesh(kind));
            ClearLayoutVisibility();
        }
    }
    if (!(state & kObjHoldsSounds)) {
        AcquireReactiveObjectSounds(kind, 0);
        state |= kObjHoldsSounds;
    }
    impact_cooldown = 0.0f;
}

void reactive_object::WakePhysics() {
    // Activate comes first because it may create the very actor that is woken next. A fixed object
    // can still have none, hence the null test.
    Activate();
    if (ops::ActorShape* actor = MainActor()) actor->WakeBody();
}

void reactive_object::Sleep() {
    state |= kObjDormant;
    // A broken object keeps its sounds while dormant; any other gives them back, and Activate asks
    // for them again.
    if (!(state & kObjBroken) && (state & kObjHoldsSounds)) {
        DropReactiveObjectSounds(kind);
        state &= ~kObjHoldsSounds;
    }
    if (body_block.bodies == nullptr) return;
    // Undoes whichever form Activate gave the object: static parts or a valid handle mean fixed
    // collision, otherwise the moving actor is destroyed.
    if (!collision_parts.empty() || collision_handle != -1) {
        RemoveStaticCollision();
    } else {
        DestroyMainActor();
    }
}

void reactive_object::OnReactive(void*) { Sleep(); }

void reactive_object::RefreshBody() {
    // Held objects, item objects and class 9 rows are left out, as is anything without bodies, so
    // none of these is woken or put to sleep by distance here.
    if (body_block.bodies == nullptr || (state & kObjHeld) || (state2 & kObj2ItemObject)) return;
    if (param != nullptr && param->object_class == robj_entity::kItemClass) return;
    // Outside free roam a dormant object wakes (its body made again, a fixed one fixed again) once someone
    // comes near, and a fixed one nobody is near goes to sleep.
    if (state & kObjDormant) {
        WakeWhenNear();
        return;
    }
    if (state & kObjRestricted) SleepWhenAlone();
    // The dormant flag is tested again because SleepWhenAlone may just have set it; adding
    // collision then would bring back what Sleep removed.
    if (!(state & kObjDormant) && (state & (kObjRestricted | kObjPinned))) AddStaticCollision();
}

void reactive_object::OnListed() {
    state |= kObjListed;
    // An object that is already in a hand when it is listed gets the same sound renewal as in
    // TakeIntoHand.
    if (!(state & kObjHeld)) return;
    if ((state & kObjHoldsSounds) && !AreReactiveObjectSoundsReady(kind)) {
        DropReactiveObjectSounds(kind);
        state &= ~kObjHoldsSounds;
    }
    if (!(state & kObjHoldsSounds)) {
        AcquireReactiveObjectSounds(kind, 1);
        state |= kObjHoldsSounds;
    }
}

void reactive_object::OnUnlisted() {
    // With the flag cleared, the next Activate enlists the object again.
    state &= ~kObjListed;
    Sleep();
}

// Works the flag out afresh: a held object ends up unrestricted, mission flag bit 31 restricts
// outside chase missions, and the row bits restrict whatever the mission is.
void reactive_object::RefreshRestrictFlag() {
    state &= ~kObjRestricted;
    if (state & kObjHeld) return;
    if (IsMissionFlagBit31() != 0 && !robj_entity::ChaseMission()) state |= kObjRestricted;
    if (RowFlagB(robj_entity::kRowBFixedA | robj_entity::kRowBFixedB)) state |= kObjRestricted;
}

int32_t reactive_object::IsMissionBound() {
    if (state2 & kObj2ItemObject) return 0;
    if (param != nullptr && param->object_class == robj_entity::kItemClass) return 0;
    // A row that is fixed in place (0x1000) does not count as bound unless it also has bit 0x2.
    if (RowFlagB(robj_entity::kRowBKeepsRestrict) && !RowFlagB(robj_entity::kRowBUnbound)) return 0;
    if (IsMissionFlagBit31() == 0) return 0;
    const bool fragment = (state & kObjFragment) != 0;
    // The conditional binds looser than ||, so in a chase mission any one of the three tests gives
    // 0. Outside a chase only being a fragment does.
    if (robj_entity::ChaseMission())
        return (state2 & kObj2ModeTwoListed) || RowFlagA(robj_entity::kRowAItem) || fragment ? 0 : 1;
    return fragment ? 0 : 1;
}

void reactive_object::Deactivate() {
    // The flag lets SetHidden run once per switch-off, while the effects are suppressed on every
    // call. SetHidden gets 0 here and 1 in Reactivate.
    if (!(state & kObjSwitchedOff)) {
        SetHidden(0);
        state |= kObjSwitchedOff;
    }
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->Suppress();
    if (state & kObjOnGauge) ClearGauge();
}

void reactive_object::Reactivate() {
    // Retiring is final for display: once kObjRetired is set, neither this call nor
    // ResumeAfterHeatAction shows the object again.
    if (state & kObjRetired) return;
    if (state & kObjSwitchedOff) {
        SetHidden(1);
        state &= ~kObjSwitchedOff;
    }
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->Unsuppress();
    UpdateGauge();
}

// The actor is disabled, not destroyed, so the same one carries on after ResumeAfterHeatAction.
// The state is a single flag, so nested suspensions are not counted.
void reactive_object::SuspendForHeatAction() {
    state |= kObjSuspended;
    Deactivate();
    if (ops::ActorShape* actor = MainActor()) actor->Disable();
}

void reactive_object::ResumeAfterHeatAction() {
    state &= ~kObjSuspended;
    Reactivate();
    if (ops::ActorShape* actor = MainActor()) actor->Enable();
}

void reactive_object::Retire() {
    state |= kObjRetired;
    // Clearing the flag along with the drop keeps a later Sleep from giving the sounds back a
    // second time.
    if (state & kObjHoldsSounds) {
        DropReactiveObjectSounds(kind);
        state &= ~kObjHoldsSounds;
    }
}

uint32_t reactive_object::ClearTargetSlot() {
    // The caller gets state2 as it was before the change and can test kObj2TargetValid in it to
    // learn whether a target was set.
    const uint32_t old = state2;
    if (state2 & kObj2TargetValid) {
        target_slot = 255;
        state2 &= ~kObj2TargetValid;
    }
    return old;
}

// ---- Set-up.

void reactive_object::OnSetup() {
    if (param == nullptr) return;
    const int32_t status = RequestReactiveObjectKind(kind, request_mode);
    // Status 3 makes FinishSetup return early, so the object stays pending until a later try;
    // status 4 lets it finish within this same call.
    if (status == 3 || status == 4) setup_pending = 1;
    if (load_user != 0) RequestBreakKinds();
    if (setup_pending) FinishSetup();
}

// Builds render, palettes, pose, body and effects, in that order, once the kind has left status 3.
// The pending flag is cleared at the start, so a second call does nothing.
void reactive_object::FinishSetup() {
    if (!setup_pending || GetReactiveObjectStatus(kind) == 3) return;
    setup_pending = 0;
    CMesh* mesh = GetReactiveObjectMesh(kind);
    CreateRender(mesh);
    CreatePalettes(mesh);
    // The point queries read a current and a previous palette, so both need a pose before the
    // first query.
    SyncPose(0);
    SyncPose(0);
    CreateBody(mesh);
    if (!(state & (kObjDormant | kObjHeld))) Activate();
    CreateEffects();
    // An object taken before its set-up ended had no effects yet when TakeIntoHand ran, so they
    // are told now.
    if (state & kObjHeld)
        for (genericEffectBase* e : effects)
            if (e != nullptr) e->OnTaken();
    // The stage-area cell it was built in, as the frame update keeps it afterwards.
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId))) {
        const EntityVec4 c = LocalPointToWorld();
        const float at[4] = {c.x, c.y, c.z, 1.0f};
        stage_cell = stage->FindCell(stage_cell, at);
    }
    // The partner stays in place until this object is fully built, then it is switched off and
    // marked for disposal, and the pointer is dropped.
    if (partner != nullptr) {
        partner->Deactivate();
        partner->state |= kObjDisposeRequested;
        partner = nullptr;
    }
}

int32_t reactive_object::TryFinishSetup() {
    if (setup_pending) FinishSetup();
    // Also returns 1 for an object that was never pending, so 1 means nothing left to wait for,
    // not that set-up succeeded.
    return setup_pending == 0 ? 1 : 0;
}

// ---- Pose.

void reactive_object::GetWorldMatrix(float out[16]) {
    EntityVec4 p;
    GetPosition(&p);
    const float t[3] = {p.x, p.y, p.z};
    // Uses draw_rotation, while the fallback in RecordMatrix uses rotation, so the two matrices
    // can differ.
    robj_entity::MatrixOf(draw_rotation, t, out);
}

bool reactive_object::GetModelBox(ct::orbox* out) const {
    const geomRigidMesh* g = RenderRecord();
    if (g == nullptr || out == nullptr) return false;
    const OrientedBox& local = g->LocalBox();
    // The box centre is given in model space, so it is turned with the object before the position
    // is added.
    const float c[3] = {local.centre.x, local.centre.y, local.centre.z};
    float turned[3];
    robj_actor::RotateByQuat(draw_rotation, c, turned);
    const EntityVec4& p = m_position;
    const EntityVec4& e = local.halfExtents;
    const float n = std::sqrt(draw_rotation[0] * draw_rotation[0] + draw_rotation[1] * draw_rotation[1] +
                              draw_rotation[2] * draw_rotation[2] + draw_rotation[3] * draw_rotation[3]);
    // The w of the centre is the half diagonal, a bounding radius: half extents 1, 2, 2 give 3.
    out->centre = ct::vec4{p.x + turned[0], p.y + turned[1], p.z + turned[2], std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z)};
    out->half = ct::vec4{e.x, e.y, e.z, 0.0f};
    // The rotation is brought to unit length; a zero quaternion would divide by zero and becomes
    // the identity instead.
    out->rotation = n > 0.0f ? ct::vec4{draw_rotation[0] / n, draw_rotation[1] / n, draw_rotation[2] / n, draw_rotation[3] / n}
                             : ct::vec4{0.0f, 0.0f, 0.0f, 1.0f};
    return true;
}


// ---- Effects.

void reactive_object::CreateEffects() {
    if (param == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t id = param->effect_ids[kFirstEntryEffect + i];
        // A filled entry is left alone, so a second call neither leaks nor restarts a strategy; id
        // -1 marks an empty entry.
        if (effects[i] != nullptr || id == -1) continue;
        const ArmsColour c = ArmsEffectColour(*param, kFirstEntryEffect + i);
        // Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
        const int32_t colour = int32_t(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        // effect_slots holds pairs: the even element chooses the strategy and is the trigger
        // GetEffectIdOfTrigger looks for, the odd one goes to Start.
        effects[i] = reactive_effects::CreateEffectStrategy(param->effect_slots[2 * i], id, colour);
        if (effects[i] != nullptr) effects[i]->Start(kind, param->effect_slots[2 * i + 1]);
    }
}

void reactive_object::PlaceEffectStrategies(const float* matrix) {
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->Place(matrix);
}

void reactive_object::DeleteEffects() {
    for (genericEffectBase*& e : effects) {
        delete e;
        // Nulling each entry prevents a second delete and lets CreateEffects fill it again.
        e = nullptr;
    }
}

// ---- Attachment points.

int32_t reactive_object::GetAttachCount() {
    // An object still being set up, a fragment, or a pinned, retired or broken one offers no
    // attachments, nor does one without a current palette.
    if (setup_pending || (state & (kObjFragment | kObjPinned | kObjRetired | kObjBroken)) ||
        body_block.palettes[palette_index & 1] == nullptr)
        return 0;
    if (GetReactiveObjectCollisionSet(kind) != nullptr) return 1;
    return int32_t(robj_entity::Records(kind).count);
}

int32_t reactive_object::GetAttachKind(int32_t i) {
    // A kind with its own collision set answers with the set, placed in the world or not.
    if (GetReactiveObjectCollisionSet(kind) != nullptr) return 3;
    const robj_entity::Records records(kind);
    uint32_t size = 0;
    // A negative index is rejected before the cast, which would turn it into a huge unsigned
    // number.
    const uint8_t* r = i >= 0 ? records.At(uint32_t(i), &size) : nullptr;
    if (records.image == nullptr) return -1;
    return r != nullptr && size >= 8 ? int32_t(robj_data::Load32(r + robj_entity::kRecKind)) : -1;
}

namespace {
namespace robj_entity {
int32_t CountOf(reactive_object* o, int32_t k) {
    // A kind with its own collision set answers one attachment and no records of any kind.
    if (o->GetAttachCount() == 0 || GetReactiveObjectCollisionSet(o->kind) != nullptr) return 0;
    return Records(o->kind).Counted(k);
}
}  // namespace robj_entity
}  // namespace

// The kind numbers 0, 1 and 2 for points, volumes and frames are the ones PointOf, GetVolume and
// GetFrame pass on to FindCollisionRecord.
int32_t reactive_object::GetPointCount() { return robj_entity::CountOf(this, 0); }
int32_t reactive_object::GetVolumeCount() { return robj_entity::CountOf(this, 1); }
int32_t reactive_object::GetFrameCount() { return robj_entity::CountOf(this, 2); }

namespace {
namespace robj_entity {

// The matrix that carries record `index` into the world: its node's palette matrix, or the object's own
// transform (current or previous) for node -1 and for nodes the palette does not have.
void RecordMatrix(reactive_object* o, int32_t index, bool previous, float m[16]) {
    int32_t node = -1;
    const reactive_object::BodyBlock& block = o->body_block;
    // attach_nodes is indexed by the position among all records, not by the n-th of a kind, which
    // is why FindCollisionRecord hands that index out.
    if (block.attach_nodes != nullptr && index >= 0 && uint32_t(index) < block.attach_count) node = block.attach_nodes[index];
    // Two palettes take turns: with palette_index 1 the current one is 1 and the previous is (1 +
    // 1) & 1 = 0.
    const float(*palette)[16] = block.palettes[(o->palette_index + (previous ? 1 : 0)) & 1];
    if (node >= 0 && palette != nullptr && node < o->body_count) {
        std::memcpy(m, palette[node], 16 * sizeof(float));
        return;
    }
    if (previous) {
        const float t[3] = {o->prev_position.x, o->prev_position.y, o->prev_position.z};
        MatrixOf(o->prev_rotation, t, m);
        return;
    }
    EntityVec4 p;
    o->GetPosition(&p);
    const float t[3] = {p.x, p.y, p.z};
    MatrixOf(o->rotation, t, m);
}

EntityVec4 PointOf(reactive_object* o, int32_t i, bool previous) {
    int32_t index = -1;
    const uint8_t* r = FindCollisionRecord(o->kind, 0, i, &index);
    // With no usable record the object's centre stands in, so a point query always yields a
    // position; its w is then not taken from a record.
    if (r == nullptr || robj_data::Load32(r) < kPointBytes) {
        if (!previous) {
            return o->LocalPointToWorld();
        }
        float local[3];
        // The previous centre is rebuilt from the previous rotation and position, so that both
        // ends of a movement use the same spot on the object.
        robj_actor::RotateByQuat(o->prev_rotation, o->centre_offset, local);
        return {o->prev_position.x + local[0], o->prev_position.y + local[1], o->prev_position.z + local[2], o->bounds.w};
    }
    float m[16];
    RecordMatrix(o, index, previous, m);
    const float v[3] = {F32(r + kRecPosition), F32(r + kRecPosition + 4), F32(r + kRecPosition + 8)};
    float w[3];
    Apply(m, v, 1.0f, w);
    return {w[0], w[1], w[2], F32(r + kRecW)};
}

// A volume or frame record (kind 1 or 2) with its world matrix; null when there is no i-th one.
const uint8_t* PosedRecord(reactive_object* o, int32_t kind, int32_t i, float world[16]) {
    int32_t index = -1;
    const uint8_t* r = FindCollisionRecord(o->kind, kind, i, &index);
    if (r == nullptr || robj_data::Load32(r) < kVolumeBytes) return nullptr;
    float node[16], local[16];
    RecordMatrix(o, index, false, node);
    const float q[4] = {F32(r + kRecRotation), F32(r + kRecRotation + 4), F32(r + kRecRotation + 8),
                        F32(r + kRecRotation + 12)};
    const float t[3] = {F32(r + kRecPosition), F32(r + kRecPosition + 4), F32(r + kRecPosition + 8)};
    MatrixOf(q, t, local);
    // The record's pose is relative to its node, so the node matrix goes on the left. An unrotated
    // node at (10, 0, 0) and a record at (0, 1, 0) give a world position of (10, 1, 0).
    Multiply(node, local, world);
    return r;
}

}  // namespace robj_entity
}  // namespace

const uint8_t* FindCollisionRecord(int32_t kind, int32_t recordKind, int32_t n, int32_t* outIndex) {
    // Set to -1 first, so a failed search never leaves an old index with the caller.
    if (outIndex != nullptr) *outIndex = -1;
    const robj_entity::Records records(kind);
    const int32_t index = records.Find(recordKind, n);
    uint32_t size = 0;
    const uint8_t* r = index >= 0 ? records.At(uint32_t(index), &size) : nullptr;
    if (r != nullptr && outIndex != nullptr) *outIndex = index;
    return r;
}

const char* GetCollisionRecordName(const BodyNameTable& names, int32_t index) {
    return index == -1 ? nullptr : names.Name(index);
}

EntityVec4 reactive_object::GetPointPosition(int32_t i) { return robj_entity::PointOf(this, i, false); }
EntityVec4 reactive_object::GetPreviousPointPosition(int32_t i) { return robj_entity::PointOf(this, i, true); }

float* reactive_object::GetVolume(int32_t i, float* buffer) {
    float world[16];
    const uint8_t* r = robj_entity::PosedRecord(this, 1, i, world);
    // A missing record leaves the buffer as it was and still returns it, so the return value does
    // not show whether a volume was found.
    if (r == nullptr || buffer == nullptr) return buffer;
    const float size[3] = {robj_entity::F32(r + robj_entity::kRecSize), robj_entity::F32(r + robj_entity::kRecSize + 4),
                           robj_entity::F32(r + robj_entity::kRecSize + 8)};
    // The buffer takes twelve floats: centre, half diagonal in 3, the three sizes in 4 to 6, a
    // zero, and the rotation from 8. Sizes 2, 3, 6 give a half diagonal of 7.
    buffer[0] = world[12], buffer[1] = world[13], buffer[2] = world[14];
    buffer[3] = std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    buffer[4] = size[0], buffer[5] = size[1], buffer[6] = size[2], buffer[7] = 0.0f;
    robj_actor::QuatOfMatrix(world, buffer + 8);
    return buffer;
}

float* reactive_object::GetFrame(int32_t i, float* buffer) {
    float world[16];
    if (buffer == nullptr || robj_entity::PosedRecord(this, 2, i, world) == nullptr) return buffer;
    // world is a true array here, so sizeof covers all 16 floats; the buffer must have room for
    // them.
    std::memcpy(buffer, world, sizeof world);
    return buffer;
}

// ---- Points.

void reactive_object::AwardBreakPoints() {
    if (param != nullptr) AddProtagonistPoints(param->points);
}

void ReactiveObjectBreakCounters::OnBroken(const reactive_object* object) {
    if (object == nullptr) return;
    // The counts live in the save data's completion record (the records screen shows them as weapons
    // broken; the first protagonist's hundredth unlocks the trophy there); without save data (tools, tests)
    // they are kept here.
    if (g_pSaveData != nullptr) {
        counted = g_pSaveData->CountFlaggedObject();
        countedByFirst = g_pSaveData->CountFlaggedObjectFirst();
        return;
    }
    // The total stops at kCap, but the first protagonist's count goes on separately below.
    if (counted < kCap) ++counted;
    if (GetCurrentProtagonist() != 0 || countedByFirst >= kCap) return;
    // The trophy is unlocked by the step that reaches kCap; after that the test above returns
    // first, so it happens once.
    if (++countedByFirst == kCap) UnlockTrophy(kFirstProtagonistTrophy);
}

void CountBrokenPlacedObject(const reactive_object* object) {
    // Objects without kObj2FromRecord are not counted when they break.
    if (object != nullptr && (object->state2 & kObj2FromRecord)) ReactiveObjectBreakCounters::OnBroken(object);
}


// ---- Light set and effect ids.

void reactive_object::SetLightSet(int32_t set) {
    // The flag is stored inverted: set 0 sets kObjLightSet0, any other number clears it, so set 5
    // also ends up as light bank 1. The choice is kept even when there is no render record yet.
    if (set != 0)
        state &= ~kObjLightSet0;
    else
        state |= kObjLightSet0;
    if (geomRigidMesh* g = RenderRecord()) g->m_lightBank = (state & kObjLightSet0) != 0 ? 0 : 1;
}

int32_t reactive_object::GetEffectIdOfTrigger(const reactive_object* object, int32_t trigger) {
    if (object == nullptr || object->param == nullptr) return -1;
    for (int32_t i = 0; i < 4; ++i)
        if (object->param->effect_slots[2 * i] == trigger && object->param->effect_ids[kFirstEntryEffect + i] != -1)
            return object->param->effect_ids[kFirstEntryEffect + i];
    return -1;
}

int32_t reactive_object::GetHitEffectId(uint32_t hitFlags) const {
    struct Rule {
        uint32_t hit, row;
        int32_t trigger;
    };
    static constexpr Rule kRules[] = {{0x8, 0x40, 14}, {0x10, 0x80, 15}, {0x20, 0x100, 16}, {0x40, 0x200, 17}};
    // Rules are tried in order and need both the hit bit and the row bit. Hit flags 0x18 on a row
    // with just 0x80 skip the first rule and look up trigger 15. The first match decides, even if
    // its lookup gives -1.
    for (const Rule& r : kRules)
        if ((hitFlags & r.hit) && RowFlagA(r.row)) return GetEffectIdOfTrigger(this, r.trigger);
    return -1;
}

// ---- Display name.

namespace {
namespace robj_display_name {

constexpr uint32_t kNameColumn = 0;
constexpr uint32_t kTextColumn = 1;

// Whether the table carries no text column: too few columns, or (row-major) its descriptor marked absent.
bool TextColumnAbsent(DbTable t) {
    if (DbTableColumnCount(t) <= kTextColumn) return true;
    DbTableHeader h;
    std::memcpy(&h, t.header, sizeof h);
    // Only a row-major table with descriptors can mark a column absent; in any other layout having
    // enough columns is sufficient.
    if (!(h.flags & kDbFlagRowMajor) || h.descriptors == 0) return false;
    DbColumnDescriptor d;
    std::memcpy(&d, t.base + h.descriptors + sizeof(DbColumnDescriptor) * kTextColumn, sizeof d);
    return d.offset == kDbColumnAbsent;
}

}  // namespace robj_display_name
}  // namespace

const char* GetReactiveObjectDisplayName(const ArmsParameter* row) {
    using namespace robj_display_name;
    if (row == nullptr) return DbEmptyString();
    const DbTable table = DbGetTableRef(db::eID_MIDDLE_FILE_REACTIVE_OBJ_NAME);
    if (table.header == nullptr) return DbEmptyString();
    // Worked out once before the loop, since it depends on the table and not on the row.
    const bool absent = TextColumnAbsent(table);
    const uint32_t rows = DbTableRowCount(table);
    for (uint32_t r = 0; r < rows; ++r) {
        if (!DbTableRowPresent(table, r)) continue;
        // The name cell as a kind key: at most 15 characters, upper-cased, in the key's swapped halves.
        char name[16] = {};
        const char* cell = DbTableGetText(table, r, kNameColumn);
        // Copying at most 15 characters into a zeroed 16-byte array keeps the terminator; a null
        // cell leaves the name empty.
        if (cell != nullptr) std::strncpy(name, cell, 15);
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        // The cell is turned into the same key form as name_key, so all 16 bytes can be compared
        // directly. The first matching row ends the search.
        if (std::memcmp(key, row->name_key, sizeof key) != 0) continue;
        if (!absent) return DbTableGetText(table, r, kTextColumn);
        // Without a text column the row's own name is used, or the empty string if it has none.
        const char* generic = DbTableRowName(table, r);
        return generic != nullptr ? generic : DbEmptyString();
    }
    return DbEmptyString();
}

// A null param needs no check here, because the function called returns the empty string for a
// null row.
const char* reactive_object::GetDisplayName() const { return GetReactiveObjectDisplayName(param); }

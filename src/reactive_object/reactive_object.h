// The world objects that can be picked up, held, thrown, used or broken (weapons, props, remains): the
// reactive-object entity with its two state words, its kind row and parameters, its render record, body and
// static collision, and the operations the fighters, heat actions, chases and the weapons-in-the-world
// manager call. The factory makes the class its kind's row asks for; tests of callers may install their own.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity.h"
#include "src/reactive_object/arms_slots.h"

class Wall;
namespace ct {
struct segment;
struct orbox;
}  // namespace ct
class CMesh;
class geomRigidMesh;
namespace vqd {
struct cgs_model;
}
struct StaticCollisionPart;
namespace ops {
class ActorShape;
}
namespace reactive_effects {
class genericEffectBase;
}
struct ArmsParameter;
class CFileRObjLayout;
class CMesh;

// What a layout hands the objects it places: itself, the record and group, and (newer layouts) the
// record's bounds and visibility slots in the file and their run-time copies.
class reactive_object;

// The tracking link to a paired piece that follows an object's pose: it reads null as soon as that piece
// is destroyed, whichever of the two goes first.
class ReactivePartnerLink {
public:
    ReactivePartnerLink& operator=(reactive_object* object);
    reactive_object* get() const;
    reactive_object* operator->() const { return get(); }
    operator reactive_object*() const { return get(); }

private:
    otl::weak_ref<Entity> m_link;
};

struct ReactiveLayoutSlots {
    CFileRObjLayout* layout = nullptr;
    int32_t record = -1;
    int32_t group = -1;
    const uint8_t* fileVisibility = nullptr;
    const uint32_t* fileValue = nullptr;
    const float* fileBounds = nullptr;
    uint8_t* visibility = nullptr;
    uint32_t* value = nullptr;
    float* bounds = nullptr;
};

// Object state bits (the `state` word).
constexpr uint32_t kObjWeapon = 1u << 0;            // the kind's name begins "WE"
constexpr uint32_t kObjHeld = 1u << 1;              // in a hand
constexpr uint32_t kObjAtRest = 1u << 2;            // 60 calm post-updates in a row
constexpr uint32_t kObjEmpty = 1u << 3;             // a finite use count ran out
constexpr uint32_t kObjFlying = 1u << 4;            // thrown, until the first contact
constexpr uint32_t kObjFragment = 1u << 5;          // the pieces of a broken object
constexpr uint32_t kObjLandingPending = 1u << 6;    // the next first contact is a landing
constexpr uint32_t kObjRestricted = 1u << 7;        // fixed in place
constexpr uint32_t kObjHoldsSounds = 1u << 8;       // holds one use of the kind's sounds
constexpr uint32_t kObjOnGauge = 1u << 9;           // shown on the player's weapon gauge
constexpr uint32_t kObjNoWorldFade = 1u << 10;      // never faded for leaving the world box
constexpr uint32_t kObjAimed = 1u << 11;            // flies nose first along its velocity
constexpr uint32_t kObjBreaksOnLanding = 1u << 12;
constexpr uint32_t kObjLightSet0 = 1u << 13;
constexpr uint32_t kObjSwitchedOff = 1u << 14;
constexpr uint32_t kObjEquipSlotValid = 1u << 15;
constexpr uint32_t kObjStaticCollision = 1u << 16;  // static collision primitives registered
constexpr uint32_t kObjInContact = 1u << 17;
constexpr uint32_t kObjHeldLook = 1u << 18;         // mirrors the render record's flag 0x10
constexpr uint32_t kObjPinned = 1u << 19;           // may not be picked up; the body stays fixed
constexpr uint32_t kObjStartTrack = 1u << 20;       // start a ribbon track
constexpr uint32_t kObjListed = 1u << 21;           // on the weapons manager's update list
constexpr uint32_t kObjBreakKindsRequested = 1u << 22;
constexpr uint32_t kObjWantsUpdates = 1u << 23;
constexpr uint32_t kObjThrowFlag = 1u << 25;
constexpr uint32_t kObjSuspended = 1u << 26;        // suspended by a heat action
constexpr uint32_t kObjRetired = 1u << 27;          // stashed; skipped by area queries
constexpr uint32_t kObjDormant = 1u << 28;          // no live physics body
constexpr uint32_t kObjBroken = 1u << 29;
constexpr uint32_t kObjRemovalStarted = 1u << 30;
constexpr uint32_t kObjDisposeRequested = 1u << 31;  // to be deleted
// The `state2` word.
constexpr uint32_t kObj2Quiet = 1u << 0;            // no impact effects until the first real contact
constexpr uint32_t kObj2SleepRequested = 1u << 1;   // settling
constexpr uint32_t kObj2Flat = 1u << 2;
constexpr uint32_t kObj2FlatChecked = 1u << 3;
constexpr uint32_t kObj2FromRecord = 1u << 4;
constexpr uint32_t kObj2ItemObject = 1u << 5;
constexpr uint32_t kObj2FadingIn = 1u << 6;
constexpr uint32_t kObj2AutoPickup = 1u << 7;
constexpr uint32_t kObj2Settling = 1u << 8;         // set and cleared with bit 1
constexpr uint32_t kObj2TargetValid = 1u << 9;
constexpr uint32_t kObj2ModeTwoListed = 1u << 10;
// Kind flags and categories.
constexpr uint32_t kKindCanPickUp = 0x8000;
constexpr uint32_t kKindNoPanel = 0x10000;
constexpr uint32_t kKindItem = 0x1000;
constexpr uint32_t kKindRestrictFlags2 = 0x1800;
constexpr int32_t kKindCategoryMotionObject = 10;
constexpr int32_t kHighlightNone = 0x7FFFFFFF;

// The kind parameters of an object (the parameter record the fighters read as well).
struct ReactiveKindParams {
    uint8_t key[16] = {};      // the 16-byte kind key
    int32_t kind = 0;          // held kind (0 none)
    int32_t category = 0;      // 10: motion object
    uint32_t flags = 0;        // 0x8000 pick-up, 0x10000 no panel, 0x1000 item
    uint32_t flags2 = 0;       // 0x1800 restriction
    int32_t durability = -1;   // whole points, -1 unbreakable
    float power = 1.0f;
    int32_t throwSpeed = 0;    // km/h; x 1/216 gives units a frame
    uint32_t paramFlags = 0;   // bit 14: hands over the inner object, bit 19: re-seat then take the inner one
    int32_t dropRule = -1;     // which hand lets go on a hit (0 hand 1, 1 hand 0)
    uint8_t weaponAttach = 255;
    float extent = 0.0f;
    int32_t breakPoints = 0;   // points the protagonist earns for breaking it
    char projectileModel[16] = {};  // the model a launcher fires (empty: none)
};

class reactive_object : public Entity {
public:
    reactive_object() = default;
    // The factory's constructor: the object of a kind row at a position and rotation, with the request
    // mode (passed to every request and release of the kind's files), the load user (non-zero: the kinds it
    // breaks into are requested at set-up) and the spawn argument. It starts dormant and quiet; weapons,
    // the light-set-0 kind, the story's pinned kinds, item objects and request mode 2 are marked here.
    reactive_object(const EntityVec4& position, const float rotation[4], const uint8_t key[16],
                    const ArmsParameter* row, int32_t kindIndex, int32_t requestMode, int32_t loadUser,
                    int32_t spawnArg);
    ~reactive_object() override;

    // The attachment-point queries: the points, volumes and frames of the kind's weapon-collision records
    // in the world. A kind with its own collision set answers one attachment of kind 3 and no records.
    // A volume is centre (w: size length), size and rotation (12 floats); a frame a 4x4 matrix.
    virtual int32_t GetAttachCount();
    virtual int32_t GetAttachKind(int32_t i);
    virtual int32_t GetPointCount();
    virtual EntityVec4 GetPointPosition(int32_t i);
    virtual EntityVec4 GetPreviousPointPosition(int32_t i);
    virtual int32_t GetVolumeCount();
    virtual float* GetVolume(int32_t i, float* buffer);
    virtual int32_t GetFrameCount();
    virtual float* GetFrame(int32_t i, float* buffer);
    virtual int32_t HasCollisionHandle() { return collision_handle != -1 ? 1 : 0; }
    virtual int32_t GetCollisionHandle() { return collision_handle; }
    virtual int32_t IsTriggerable() { return 0; }
    // The muzzle of objects that fire or spray: the world centre and the rotation by default.
    virtual EntityVec4 GetMuzzlePosition() { return LocalPointToWorld(); }
    virtual EntityVec4 GetMuzzleRotation() { return {rotation[0], rotation[1], rotation[2], rotation[3]}; }
    // The physics actors, one per model node; entry 0 is the object's own body (the main actor).
    ops::ActorShape* MainActor() const {
        return body_block.bodies != nullptr && body_block.count > 0 ? body_block.bodies[0] : nullptr;
    }
    bool HasMainActor() const { return MainActor() != nullptr; }

    const ArmsParameter* param = nullptr;  // the kind's row
    int32_t kind = -1;                     // the row's index
    int32_t request_mode = 0;
    int32_t load_user = 0;
    int32_t spawn_arg = 0;
    int32_t collision_handle = -1;
    EntityVec4 prev_position;
    float prev_rotation[4] = {0, 0, 0, 1};
    EntityVec4 bounds;  // every lane the model's bounding radius once the model is set up (0 before)
    float BoundingRadius() const { return bounds.w; }
    ReactiveLayoutSlots layoutSlots;

    void SetObjectId(uint32_t id) { SetIdFromValue(id); }

    // Lets go of what the object holds when it is deleted: its target, gauge, collision and the kinds it
    // requested. Runs once.
    void ReleaseAttachments() override;
    void ReleaseBreakKinds();
    // Switched off: hidden with its effects, nothing released; and on again (not while retired).
    virtual void Deactivate();
    virtual void Reactivate();
    // The value of the object's up to four effect slots, and whether its attached pieces are shown.
    virtual void SetEffectSlotValue(int32_t value) { effectSlotValue = value; }
    virtual void SetPiecesVisible(int32_t shown) { piecesVisible = shown; }
    // Whether the kind's files were requested and the model, palettes and body are not built yet.
    bool IsLoading() const { return setup_pending != 0; }
    // Knocked by fighters passing close: its physics wakes.
    virtual void Knock() { WakePhysics(); }
    // Sends the object flying with a velocity (no spin): its flight begins and its body takes the velocity.
    // No landing is to be paid for; a new flight may strike the fighters the last one struck.
    virtual void Kick(const float velocity[3]);
    // Stops the object where it is: no velocity (its body's too), a flight ends with its body back in the
    // normal group; the holder and the owner that stopped it stay named (a kick follows).
    virtual void Stop();
    // Throws the object: velocity and spin per frame (the spin in the object's frame), the value given
    // with the throw, whether it flies nose first, the throw flag and whether the pose takes the spin.
    virtual void Throw(const float velocity[4], const float spin[4], int32_t throwArg, int32_t aimAlongVelocity,
                       int32_t throwFlag, int32_t poseFlag);
    // The fighters' throw: a velocity (null: from where it lies) and the power its strikes deal, flagged
    // heavy for heavy objects (the throw flag).
    void Throw(const float* velocity, float power, int32_t heavy = 0) {
        thrownPower = power;
        const float v[4] = {velocity != nullptr ? velocity[0] : 0.0f, velocity != nullptr ? velocity[1] : 0.0f,
                            velocity != nullptr ? velocity[2] : 0.0f, 0.0f};
        const float none[4] = {};
        Throw(v, none, 0, 0, heavy, 0);
    }
    // The parts that take impacts (its attachment records) and the parts that strike (its point records),
    // for the impacts between objects.
    virtual int32_t TargetPartCount();
    virtual int32_t StrikingPartCount();
    // Sweeps a striking part of this object from its previous to its current position against a target part
    // of another object; the contact point and the hit direction on a hit.
    virtual bool SweepPartAgainst(reactive_object* target, int32_t targetPart, int32_t strikePart, float point[3],
                                  float direction[3]);
    // Changes the durability (tenths) by an amount at a point; true when that broke the object. The
    // durability never rises above ten times the row's value; an unbreakable kind (-1) ignores changes. A
    // break plays the break effects and spawns the broken forms; the replacement (or null) goes to `out`.
    virtual bool ChangeDurability(int32_t amount, const float* point) { return ChangeDurability(amount, nullptr, point); }
    bool ChangeDurability(int32_t amount, reactive_object** out, const float* point);
    bool ChangeDurabilityAtCentre(int32_t amount);
    // Changes the remaining uses; an unlimited kind (-1) ignores changes. Bit 3 tells an empty object.
    void ChangeUses(int32_t amount);
    // The weapon gauge: shown while bit 9 is set and the kind has a weapon type.
    void ShowOnGauge();
    void UpdateGauge();
    static void ClearGauge();
    // The first half of a break: the break cue and particle, the body gone, the object flagged broken and
    // to be deleted, and its fragment spawned. Skipped for an object already broken.
    void PlayBreakEffects(const float* point);
    // The second half: up to four broken forms spawned in the object's place; the one that takes its place
    // in the holder's hand, or null.
    reactive_object* SpawnBrokenForms();
    // A freshly spawned fragment: awake, flagged a fragment, moving with half the given velocity.
    void LaunchFragment(const float v[3]);
    // Requests the kinds the object breaks into (once).
    void RequestBreakKinds();
    // Pick-up permission by the row's flags, whether the object is free to take, whether it can be picked
    // up, and the reach class (3 near, 1 within reach, 0 none) from a position, its squared horizontal
    // distance to `out`.
    virtual int32_t IsAllowedFor(int32_t byPlayer, int32_t ignoreLimit);
    virtual int32_t IsFreeToTake();
    virtual int32_t CanBePickedUp();
    virtual int32_t GetPickupReach(float* out, const float position[4], int32_t byPlayer, int32_t ignoreLimit);
    // The holder and target slots: a value with bit 7 set stores 255 (none); the stored value is returned.
    virtual uint8_t SetHolderSlot(uint32_t n);
    // The fighter slot of the holder (the one that last held, threw or kicked the object until its first
    // contact), -1 for none.
    int32_t HolderFighterSlot() const { return holder_slot == 255 ? -1 : int32_t(holder_slot); }
    uint8_t SetTargetSlot(uint32_t n);
    // The row's weapon type (0: not a weapon).
    int32_t WeaponType() const;
    // Whether the row carries a flag in its first (+72) or second (+116) flag word.
    bool RowFlagA(uint32_t bits) const;
    bool RowFlagB(uint32_t bits) const;
    // A motion object's one-time start (angle, category); a second start is ignored.
    virtual void StartMotionObject(float angle, int32_t category) {
        if (motionStarted) return;
        motionStarted = 1;
        motionAngle = angle;
        motionCategory = category;
    }
    // Wakes the object with its body (or its static collision when fixed) and wakes that body.
    virtual void WakePhysics();
    // Shown unless the entity is hidden (switched off, or hidden by its holder).
    virtual bool IsVisible() const { return (GetFlags() & kEntityFlagHidden) == 0; }
    // Shows or hides the object: the entity's hidden state, which its render record follows.
    void SetVisible(bool shown) { SetHidden(shown ? 1 : 0); }
    // The outline of the pick-up focus: the level is the highlight request (kHighlightNone switches it off).
    virtual void SetHighlight(int32_t level) {
        highlight = level;
        GetHitTarget(level);
    }
    // Recomputes bit 7 (fixed in place) from the mission and the row.
    virtual void RefreshRestrictFlag();
    virtual void SetMissionVisibility(int32_t flag) { missionVisible = flag; }
    // Whether the object's placed model box meets a wall's collision quadrangle (never without a model).
    virtual bool OverlapsWall(Wall* wall);
    // Whether one of its effect strategies plays that effect id.
    virtual bool OwnsEffect(int32_t id) const;
    bool IsRestricted() const { return (state & kObjRestricted) != 0; }
    // Restricted or pinned: the object stays where it lies (no kick moves it).
    bool IsFixedInPlace() const { return (state & (kObjRestricted | kObjPinned)) != 0; }
    // Fade-in, while the object has a render record: 1/60 of opacity a frame until it reaches 0.9999999.
    void FadeInStep();
    // Lets the object go from the hand that held it: its body free again; `drop` makes the next first
    // contact a landing (outside chases).
    virtual void Release(int32_t drop);
    // The fighters' release, with the two values of their request (kept for them), then the release.
    void Release(int32_t mode, int32_t a, int32_t b) {
        ++releases;
        lastRelease[0] = mode;
        lastRelease[1] = a;
        lastRelease[2] = b;
        Release(mode);
    }
    // Puts an object back to lying in the world: a held or flying one is let go (no landing), any other
    // is woken (listed, with a body or fixed in place); then the holder and owner are the slot (255 or -1:
    // nobody).
    static void PlaceInWorld(reactive_object* object, int32_t slot);
    // Clears the hold state: the flight, the holder, homing and target slots and the owner; a non-zero mode
    // also forgets the protagonist's equipment slot the object came from.
    virtual void ResetState(int32_t mode);
    // Plays the object's break at a point: its sound and fragments, then the kind's broken forms take its
    // place (the one for the holder's hand kept as its broken form). The call and the point are kept for the callers that ask.
    virtual void PlayBreak(const float* point) {
        ++breaksPlayed;
        if (point != nullptr)
            for (int i = 0; i < 3; ++i) breakPoint[i] = point[i];
        PlayBreakEffects(point);
        reactive_object* replacement = SpawnBrokenForms();
        if (replacement != nullptr) brokenForm = replacement;
    }
    // The object that takes a broken object's place (set by the break), or null when the kind has none.
    virtual reactive_object* GetBrokenForm() const { return brokenForm; }
    reactive_object* brokenForm = nullptr;
    int32_t breaksPlayed = 0;
    float breakPoint[3] = {};
    // The world reference point: the position plus the local centre offset.
    EntityVec4 ReferencePoint() {
        EntityVec4 p;
        GetPosition(&p);
        p.x += centre_offset[0];
        p.y += centre_offset[1];
        p.z += centre_offset[2];
        return p;
    }
    // The world centre: the local centre offset turned by the object's rotation (x, y, z, w) and added to
    // its position, with w the bounding radius, as every world point the object reports carries it.
    EntityVec4 LocalPointToWorld() {
        EntityVec4 p;
        GetPosition(&p);
        const float* q = rotation;
        const float* v = centre_offset;
        // v + 2w (q x v) + 2 q x (q x v)
        const float t[3] = {2.0f * (q[1] * v[2] - q[2] * v[1]), 2.0f * (q[2] * v[0] - q[0] * v[2]),
                            2.0f * (q[0] * v[1] - q[1] * v[0])};
        p.x += v[0] + q[3] * t[0] + (q[1] * t[2] - q[2] * t[1]);
        p.y += v[1] + q[3] * t[1] + (q[2] * t[0] - q[0] * t[2]);
        p.z += v[2] + q[3] * t[2] + (q[0] * t[1] - q[1] * t[0]);
        p.w = bounds.w;
        return p;
    }

    uint32_t state = 0;
    uint32_t state2 = 0;
    // The render record's flags (0x10 kept faded out, 0x20 parked while a heat action plays).
    uint32_t renderFlags = 0;
    ReactiveKindParams params;
    WeaponParamRecord weapon;  // what the hands read while the object is held
    int32_t missionVisible = 1;
    int32_t soundStatus = 0;  // the break sound: 1 or 2 while it plays
    float lifetime = 0.0f;  // frames left before a timed object goes; it cannot be taken while above 0
    int32_t durability = 0;   // tenths of a point
    int32_t uses = -1;        // remaining uses, -1 unlimited
    float velocity[4] = {};
    uint8_t holder_slot = 255;
    uint8_t homing_slot = 255;
    uint8_t target_slot = 255;
    int32_t break_sound = -1;
    int32_t track_handle = -2;
    int32_t layout_index = -1;
    int32_t layout_group = -1;
    float centre_offset[3] = {};  // the model's centre in the object's frame (set with the model and the body)
    int32_t highlight = kHighlightNone;
    int32_t queryHandle = 0;
    uint32_t proximityFighters = 0;  // the fighters the previous frame's proximity query reported
    uint32_t proximityFighters2 = 0;
    reactive_object* inner = nullptr;  // the object inside this one (bags, boxes)
    int32_t equip_slot = 7;  // the protagonist's equipment slot it came from, 7 none
    float rotation[4] = {0, 0, 0, 1};
    int32_t effectSlotValue = 0;
    int32_t piecesVisible = 1;
    int32_t releases = 0, reseats = 0;
    int32_t lastRelease[3] = {};
    int32_t kicks = 0;
    int32_t silent = 0;  // flagged silent: a launcher of it does not fire during its shot window
    // Set by whoever places the object in a chase's way; a chasing fighter's body bumps into it.
    uint8_t chaseObstacle = 0;
    float thrownPower = 0.0f;
    // Fighters (one bit per slot) this object struck in its current flight, and fighters whose strikes
    // reached it.
    uint32_t struckFighters = 0;
    uint32_t strikerFighters = 0;
    int32_t motionStarted = 0;
    float motionAngle = 0.0f;
    int32_t motionCategory = -1;

    // The frame's two passes around the physics step: Update prepares the main actor's step (velocity,
    // pushes, steering, timers, a vanished holder), PostUpdate takes its result (pose, contacts, landing,
    // rest, the stage area).
    void Update() override;
    void PostUpdate() override;
    // The lifetime countdown: by the scaled frame step, fading over the last 30 frames, to deletion at 0.
    void UpdateLifetime();
    // Counts calm post-updates (every axis at most 0.005 a frame, turned less than 1 degree); 60 in a row
    // put the object at rest. Anything more resets the count.
    void RestTest();
    int32_t calm_frames = 0;
    // Makes the object part of the static collision world (a fixed object): an instance of the kind's
    // collision set, or boxes and quads from its volume records; and removes it again.
    void AddStaticCollision();
    void RemoveStaticCollision();
    std::vector<StaticCollisionPart*> collision_parts;  // while fixed in place by volumes

    // --- Held, thrown and touched: what the hands record, the proximity tests and the small setters use.
    // The effect strategies of a held object: hidden while the hand hides them, and told of an attack.
    void SuppressEffectStrategies();
    void UnsuppressEffectStrategies();
    void NotifyEffectStrategiesAttack(float frames);
    int32_t GetGripKind() const;
    // The kind's display name (GetReactiveObjectDisplayName of the row).
    const char* GetDisplayName() const;

    // The small operations: setters of durability, uses, slots and display state, the variant roll, the
    // companion kind and the flat-ground test of its placement.
    int32_t SetDurability(int32_t value, const float* breakPoint);
    void SetUses(int32_t value);
    void SetEquipSlot(int32_t slot);
    uint32_t SetTargetSlotOnce(uint8_t slot);
    void ApplyRampHold(int32_t flag);
    void AttachPartner(reactive_object* object);
    void HideGauge();
    void DropTrack();
    void SetListed(int32_t listed);
    CMesh* GetResource() const;
    int32_t RequestKind(int32_t n) const;
    void ReleaseKind(int32_t n) const;
    static void Nop(reactive_object*, int32_t, float) {}
    void RollVariant();
    void TransformIntoCompanion();
    int32_t CanPlaceCompanion(float point[4]);
    uint32_t variant_bits = 0;

    // Proximity and touch pick-up.
    void SleepWhenAlone();
    void WakeWhenNear();
    void UpdateTouchPickup();
    using Entity::GetHitTarget;
    int32_t GetHitTarget(int32_t request);

    // ---- Taking, releasing, flight, waking and sleeping.
    using genericEffectBase = reactive_effects::genericEffectBase;
    // Takes the object into a fighter's hand (slot 255: nobody): no body, follows the hand.
    void TakeIntoHand(uint8_t slot);
    // The collision-group switches of the main actor: flight (bit 4 set; weapon class 6 stays in group 6),
    // its end (the holder and homing slots forgotten), settling (group 9) and normal (group 6).
    void BeginFlight();
    void EndFlight();
    void SetSettleGroup();
    void SetNormalGroup();
    // The physical part of a throw: the body free, the velocity added, optionally aimed along it.
    void Launch(const float velocity[4], const float spin[4], int32_t aimAlongVelocity, int32_t poseFlag);
    // Wakes the object (a body, or static collision when fixed in place) and makes it dormant again.
    void Activate();
    void Sleep();
    void OnReactive(void* info) override;
    // The weapons manager's proximity step: a dormant object gets a body again once someone is near, a
    // fixed one is refixed (or sleeps when nobody is near).
    virtual void RefreshBody();
    // The weapons manager entered the object into its update list, or took it out.
    virtual void OnListed();
    virtual void OnUnlisted();
    // Whether the mission's bookkeeping counts the object.
    int32_t IsMissionBound();
    void SuspendForHeatAction();
    void ResumeAfterHeatAction();
    void Revive() { state &= ~kObjRetired; }
    void Retire();
    // Clears the target slot when it is valid; `state2` as it was.
    uint32_t ClearTargetSlot();
    // Requests the kind's files; finishes the set-up at once when they are ready.
    void OnSetup() override;
    // Builds the model, palettes and body once the kind's files are ready, creates the effects and
    // activates the object; true once the set-up is complete.
    void FinishSetup();
    // The weapons manager's set-up step: finishes a pending set-up once the kind's files are ready; 1 once
    // the set-up is complete.
    virtual int32_t TryFinishSetup();
    // The world matrix of the drawn pose (rotation by `draw_rotation`, translation by the position),
    // column-major with the translation in 12-14.
    void GetWorldMatrix(float out[16]);
    // The model's bounds placed by that world transform: an oriented box (centre, w the length of the half
    // extents; half extents; rotation). False while the object has no render record (no model yet).
    bool GetModelBox(ct::orbox* out) const;
    // The first contact with something that is not another reactive object ends the quiet start.
    void CheckFirstContact();
    void HomingNudge();
    void NotifyContact();
    void PlayImpactEffects();
    // Builds the effect strategies of the row's four effect entries, and places them at the object.
    void CreateEffects();
    void DeleteEffects();
    // The ribbon track of a swung weapon.
    void UpdateTrack();
    // Adds the row's points to the current protagonist's total.
    void AwardBreakPoints();
    // The world-aligned half height of the draw object's bounding box.
    float FlatHalfHeight();
    // A story chase notes when its one weapon kind is knocked over.
    void StoryKnockCheck();

    // Switches every primitive of the static collision parts off or on; whether a part holds a handle.
    void DisableStaticCollision();
    void EnableStaticCollision();
    bool HasStaticPrimitive(int32_t handle) const;
    // Light set 0 (bit 13) or 1 for the drawn object.
    void SetLightSet(int32_t set);
    // The effect id of the row's first effect entry of a trigger type (-1 none), and the hit effect the
    // fighters play for hit flags (0x8, 0x10, 0x20, 0x40 with the row's +72 bits 0x40-0x200).
    static int32_t GetEffectIdOfTrigger(const reactive_object* object, int32_t trigger);
    int32_t GetHitEffectId(uint32_t hitFlags) const;

    // Effect entry i (0-3) of the row keeps its particle id and colour word at index kFirstEntryEffect + i
    // of the row's id and colour columns; the earlier ones are the object's own (2 its break, 3 its impact).
    static constexpr int32_t kFirstEntryEffect = 4;
    reactive_effects::genericEffectBase* effects[4] = {};
    int32_t setup_pending = 0;
    uint16_t homing_limit = 0;
    uint16_t homing_count = 0;
    uint32_t throw_arg = 0;
    uint32_t homing_mask = 0;
    int32_t stage_cell = -1;
    float impact_cooldown = 0.0f;
    float prev_velocity[4] = {};
    // ---- Render record, node palettes and body (reactive_object_render.cpp, reactive_body.cpp).
    // What the object needs to be seen and to move, built once its kind's files are loaded: the render
    // record (the entity's first geometry) with its draw node, two node palettes with the actor slots and
    // the attachment node map in one block, and the physics body in actor slot 0.
    virtual void CreateRender(CMesh* resource);
    virtual void CreatePalettes(CMesh* resource);
    virtual void CreateBody(CMesh* resource);
    // The same from the model; a material animation of animationFrames frames starts at a random time.
    void CreateRenderFromModel(vqd::cgs_model* model, uint32_t animationFrames = 0);
    virtual void CreatePalettesFromModel(vqd::cgs_model* model);
    virtual void CreateBodyFromModel(vqd::cgs_model* model);
    // The kind's textures in place of the model's textures of the same names (kinds with a mesh model).
    void ApplyTextureOverrides(geomRigidMesh* g, const vqd::cgs_model* model);
    // The render record (null until CreateRender ran) and the model it draws.
    geomRigidMesh* RenderRecord() const;
    // Moves the object (the previous position kept) and its render record.
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    virtual void SetRotation(const float q[4]);
    uint8_t placedSwitch = 0;  // 1 once a heat action has put the object at a node's place
    // Hands the pose to the render record (palettes flipped), the partner and the effects; with
    // updateGround the shadow's ground ray is collected and issued again.
    virtual void SyncPose(int32_t updateGround);
    void PlaceEffects();
    // Sends each of the object's effect strategies the matrix it follows (its world pose).
    virtual void PlaceEffectStrategies(const float* matrix);
    void UpdateGroundRay();
    // The layout's visibility records: object byte, value and box, then the shadow's byte, value and box.
    void SetLayoutVisibility(void* const slots[6]);
    void ClearLayoutVisibility();
    void UpdateLayoutVisibility();
    // The render alpha; below 1/32 the object is not drawn this frame. It is the render record's: 1 while
    // the object has none (a fade-in starts from 0 once the record is made).
    void SetAlpha(float alpha);
    float Alpha() const;
    // Destroys every actor and frees the palette block (the release of attachments runs it).
    void ReleaseBodies();
    // Destroys the main actor (actor slot 0) and clears its slot.
    void DestroyMainActor();
    // The model's bounding box as a static-collision part, for a fixed object without volume records (a
    // class-4 object is cut to 0.77 high), and the arms-dispose action's list of fixed objects.
    void AddModelBoxStaticCollision();
    // The palette block: two palettes of body_count matrices, the actors, the attachment node map.
    struct BodyBlock {
        void* memory = nullptr;
        float (*palettes[2])[16] = {nullptr, nullptr};
        ops::ActorShape** bodies = nullptr;
        int32_t* attach_nodes = nullptr;
        uint32_t attach_count = 0;
        EntityVec4* piece_offsets = nullptr;  // fragments: per node, its body's centre to the node origin
        uint32_t count = 0;                    // actor slots
        ~BodyBlock();
        void Free();
    };
    BodyBlock body_block;
    int32_t body_count = 0;
    int32_t palette_index = 0;
    float draw_rotation[4] = {0, 0, 0, 1};
    ReactivePartnerLink partner;  // follows this object's pose
    void* layout_visibility[6] = {};
    float effect_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // where the effects were placed

    // ---- What the special objects add to every object.
    // Attaches an always-on strategy for each effect entry of trigger type 7; and at landing swaps those
    // for the entries of trigger type 8.
    void AttachTrigger7Effects();
    void SwitchTrigger7To8Effects();
    // The main actor's contact after the step (bit 0 a body with an entity, bit 1 anything) and the
    // touched entity's id; 0 without a main actor.
    uint32_t MainActorContact(uint32_t* contactId) const;
    // The palette matrix of a model node in the current palette, or null outside the palette.
    float* PaletteMatrix(int32_t node) {
        float(*p)[16] = body_block.palettes[palette_index & 1];
        return p != nullptr && node >= 0 && node < body_count ? p[node] : nullptr;
    }
    // Fires the object's function at a fighter slot (-1 none); the base has none.
    virtual void Trigger(int32_t /*fighterSlot*/) {}
    // The authored motion of motion objects; the base has none.
    virtual void StartMotion(float /*yaw*/, int32_t /*motionIndex*/) {}
    virtual void StopMotion() {}
    virtual void SetMotionRate(float /*value*/) {}
    // A quick test of a segment against the object's placed model bounds (the render record's world box);
    // false without a render record.
    bool SegmentTouchesBounds(const ct::segment& segment) const;
    // The render record's hidden flag (8).
    static constexpr uint32_t kRenderHidden = 8;
    bool IsRenderHidden() const { return (renderFlags & kRenderHidden) != 0; }
    // Spraying (the extinguisher's); the base never sprays.
    virtual int32_t IsSpraying() { return 0; }
    virtual int32_t StartSpray() { return 0; }
    virtual void StopSpray() {}
    virtual void UpdateNozzle(const float /*hand*/[4][4]) {}
};

inline ReactivePartnerLink& ReactivePartnerLink::operator=(reactive_object* object) {
    m_link.reset(object);
    return *this;
}
inline reactive_object* ReactivePartnerLink::get() const { return static_cast<reactive_object*>(m_link.get()); }

// The module name under which a glass object's water is attached to it.
constexpr const char* kReactiveGlassWaterModuleName = "EntityGlassWater";

// Kinds (16-byte keys) with rules of their own, settings of the data set (all zeros match no kind): the
// weapon kind drawn with light set 0, and the two prop kinds a story stretch pins in place (the first one
// only away from one spot).
inline uint8_t g_LightSet0WeaponKindKey[16] = {};
inline uint8_t g_StoryPinnedPropKindKey[16] = {};
inline uint8_t g_StoryPinnedAwayPropKindKey[16] = {};
// The weapon kind whose knocking over during one chase of the story sets a story flag.
inline uint8_t g_StoryKnockWeaponKindKey[16] = {};

// The world box every object is faded out for leaving: measured at each physics step, and marked
// unmeasured when a layout is made.
void RefreshWorldBox();
void InvalidateWorldBox();
// The n-th (from 0) weapon-collision record of a record kind (0 point, 1 volume, 2 frame) in a kind's data,
// its index in the data to `outIndex` (-1 when there is none); null when there is none.
const uint8_t* FindCollisionRecord(int32_t kind, int32_t recordKind, int32_t n, int32_t* outIndex);
// The 32-byte name entry of a record's node-name index in a name table; null for -1 or outside the table.
struct BodyNameTable;
const char* GetCollisionRecordName(const BodyNameTable& names, int32_t index);
// The display name of a kind row from database table 13: the first present row whose name, as a kind key,
// is the row's key gives its text (the row's own name when the table has no text column); "" otherwise.
const char* GetReactiveObjectDisplayName(const ArmsParameter* row);
// Counts a broken object that a layout record placed.
void CountBrokenPlacedObject(const reactive_object* object);

// The two byte counters of broken objects that a layout placed (the save data keeps them; these mirror them,
// and keep them alone without save data): every protagonist's, and the
// first protagonist's, whose hundredth unlocks trophy 44. Both stop at 100.
struct ReactiveObjectBreakCounters {
    static constexpr uint32_t kCountedFlag = 0x10;
    static constexpr int32_t kCap = 100;
    static constexpr int32_t kFirstProtagonistTrophy = 44;
    static inline int32_t counted = 0;
    static inline int32_t countedByFirst = 0;
    static void OnBroken(const reactive_object* object);
};

// The reactive-object factory: a new object of the kind key (its class chosen by the kind's row), named and
// registered, or null when the parameter data is not loaded, no kind has the key or the object cannot be
// allocated. `fragment` asks for a fragment object. An `id` other than kEntityNoId is given to the object
// before it is registered, so its set-up (the body's owner among it) already knows it.
reactive_object* CreateReactiveObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                                      int32_t mode, int32_t loadUser, int32_t spawnArg, int32_t fragment,
                                      uint32_t id = kEntityNoId);
// Copies the name into the entity, enters it into the registry's active list and runs its set-up.
Entity* RegisterNamedEntity(Entity* entity, const char* name);

// A factory that replaces the kind table's, for tests of callers that need objects without parameter
// data; null (the default) uses the kind table.
using ReactiveObjectFactory = reactive_object* (*)(const uint8_t key[16], const EntityVec4& position,
                                                   const float rotation[4], int32_t mode, int32_t a, int32_t b,
                                                   int32_t extra);
inline ReactiveObjectFactory g_ReactiveObjectFactory = nullptr;

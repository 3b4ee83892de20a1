// The objects a human holds in its two hands. The record decides which hand an object goes into, takes the
// second piece of a paired weapon, keeps each held object posed at its grip and the last pose at which it
// was clear of the world, lets objects go, wears, breaks and replaces them, throws them, and owns the chain
// of a nunchaku and the beam of a laser pointer. Objects taken through the record's own Take are held by
// entity id and resolved through the registry every time (an id whose entity went counts as empty); the
// pointer form of Take, for callers that bring a parameter record of their own, keeps the object pointer it
// was given.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/collision/polygon_collector.h"
#include "src/otl/trackable.h"

class reactive_object;
class Entity;
class Fighter;
struct ArmsParameter;
class nunchaku_chain;
class laser_pointer;

struct WeaponParamRecord {
    uint8_t kind = 0;
    uint32_t type = 0;
    uint32_t flags = 0;          // 0x10 leaves slash trails, 0x1000000 lower hits, 0x400000 / 0x800000 guard masks
    int32_t dropRule = -1;       // on a hit: 0 hand 1 lets go, 1 hand 0 lets go
    uint8_t weaponAttach = 255;  // the motion's attachment byte of the weapon
    float power = 1.0f;
    float extent = 0.0f;
    uint8_t grip = 0;            // how the hand holds it (1: aimed, for firearms and launchers)
    uint8_t slashKind = 0;       // the slash trail's kind: 1 = "A" .. 26 = "Z", 0 none
};

// Kinds held with both hands.
// A kind row's grip mode that holds the object with both hands, its grip read from hand 0.
constexpr int32_t kGripModeTwoHandedKind = 2;
inline bool IsTwoHandedKind(int32_t kind) {
    return kind == 11 || kind == 13 || kind == 21 || kind == 22 || kind == 24;
}

// The weapon types held as two pieces, one per hand.
inline bool IsPairedWeaponType(int32_t type) {
    return type == 11 || type == 13 || type == 21 || type == 22 || type == 24;
}
constexpr int32_t kWeaponTypeNunchaku = 22;
constexpr int32_t kWeaponTypeDeletedOnRelease = 26;
constexpr int32_t kObjectClassLaserPointer = 13;
// Gravity of thrown objects, metres per frame squared.
constexpr float kThrowGravity = 0.0023354504f;
// Aim results of a throw at a target.
constexpr int32_t kAimInCone = 0;
constexpr int32_t kAimAlongThrower = 1;
constexpr int32_t kAimUnderCeiling = 2;
constexpr int32_t kAimNone = 3;

// The collision list a fighter builds for a swing: the gathered world polygons the held object's box and
// travel are tested against, and the same polygons as primitives its own mesh is tested against in order
// (kind 1 a triangle, kind 2 a quadrangle; world space, as the gather wrote them).
constexpr int32_t kSwingTriangle = 1;
constexpr int32_t kSwingQuadrangle = 2;
struct SwingPrimitive {
    int32_t kind = 0;
    ct::quadrangle shape{};  // a triangle uses the normal and the first three corners
};
struct SwingPrimitiveList {
    const ct::polygon_collector* polygons = nullptr;
    bool enabled = true;
    std::vector<SwingPrimitive> items;
};

class HumanArmsSlots {
public:
    using KindQuery = int32_t (*)(void* user, int32_t kind);
    using ChangeNotice = void (*)(void* user);
    using BeforeChangeHook = void (*)(HumanArmsSlots* record, uint64_t user, uint64_t a, uint64_t b);
    using AfterChangeHook = uint64_t (*)(HumanArmsSlots* record, uint64_t user);
    static constexpr int32_t kEitherHand = 3;
    static constexpr int32_t kBothHands = 4;

    HumanArmsSlots() = default;
    ~HumanArmsSlots();
    HumanArmsSlots(const HumanArmsSlots&) = delete;
    HumanArmsSlots& operator=(const HumanArmsSlots&) = delete;

    // The parameter record of the held object (which: 0 left, 1 right, 3 either with hand 1 first), or null.
    static const WeaponParamRecord* GetHeldParam(const HumanArmsSlots* hands, int32_t which);
    uint32_t GetHeldMask() const {
        return (HandHolds(0) ? 1u : 0u) | (HandHolds(1) ? 2u : 0u);
    }
    // The weapon type of the held object: hand 0's when only hand 0 holds, otherwise hand 1's; 0 when none.
    int32_t GetHeldKind() const;
    // The object in a hand (resolved through the registry for objects taken by id), or null.
    reactive_object* GetObjectInHand(int32_t hand) const;
    reactive_object* GetHeldObject(int32_t hand) const { return GetObjectInHand(hand); }
    int32_t GetHeldId(int32_t hand) const { return hand == 0 || hand == 1 ? m_heldIds[hand] : -1; }

    // Puts an object with a parameter record of the caller's own into a free hand (3: hand 1 first), held
    // by the pointer given rather than by id. It runs no hooks and spawns no partner; the object sits at the
    // hand bone (an identity grip). The game takes through the Take below; this form serves callers that
    // stand in for a kind row with a record of their own. False when no hand is free or the arguments are bad.
    bool Take(reactive_object* object, const WeaponParamRecord* params, int32_t id, int32_t hand, int32_t ownerSlot,
              int32_t flag);
    // Lets go of hand 0, 1 or 4 (hand 0, then hand 1) with the drop flag: the hooks run before and after
    // whether or not the hands held anything; returns the after-change hook's result.
    uint64_t Drop(int32_t hand, int32_t flag);
    // Wears the object in a hand at its grip point by `amount` tenths of durability (signed: callers pass
    // -10 for one point) through the object's own durability change. Every wear of a held object goes through
    // here. True when that broke it; false for an empty hand.
    bool WearHeldObject(int32_t hand, int32_t amount);
    bool WearHeldObjectAt(int32_t hand, int32_t amount, const float point[4]);
    void SetCallbacks(KindQuery kindQuery, ChangeNotice changeNotice, void* user) {
        m_kindQuery = kindQuery;
        m_changeNotice = changeNotice;
        m_user = user;
    }

    const WeaponParamRecord* m_held[2] = {nullptr, nullptr};
    reactive_object* m_objects[2] = {nullptr, nullptr};
    int32_t m_heldIds[2] = {-1, -1};
    int32_t m_ownerSlot = -1;
    int32_t m_lastFlag = 0;
    KindQuery m_kindQuery = nullptr;
    ChangeNotice m_changeNotice = nullptr;
    void* m_user = nullptr;

    // --- Changes of what is held (hooks before and after; Release is the inner step of the others).
    // Takes an object into hand 0, 1 or 3 (either: hand 1 for grip mode 1, else hand 0) for a holder slot
    // (255 none), letting go of what is displaced with the drop flag (clear-both: everything held).
    uint64_t Take(reactive_object* object, uint8_t holderSlot, int32_t hand, int32_t dropFlag, int32_t clearBoth);
    void Release(int32_t hand, int32_t dropFlag);
    reactive_object* DetachHeldObject(uint64_t a, uint64_t b);
    // The same for a named hand (0 or 1): what a human puts down where it stands.
    reactive_object* DetachHeldObjectIn(int32_t hand, uint64_t a, uint64_t b);
    void RefreshHeldFlags();

    // --- Wear and break.
    int32_t SetHeldDurability(int32_t hand, int32_t value);
    void BreakHeldObject(int32_t hand);
    void ReplaceWithBrokenForm(int32_t hand, reactive_object* object, reactive_object* broken);

    // --- Per frame and display.
    void UpdateGripPose(int32_t hand, const float boneMatrix[4][4]);
    // The frame of the object held in a hand (0 or 1) at its kind's grip, carried by that hand's bone world
    // matrix (row-major, translation in the last row); false for an empty hand.
    bool GetHeldGripFrame(int32_t hand, const float boneMatrix[4][4], float out[4][4]) const;
    void UpdateAttached(const float aimPoint[4]);
    void HideHeldObject(int32_t hand);
    void ShowHeldObject(int32_t hand);
    void ShowHeldOnGauge();
    void SuppressHeldEffects(int32_t hand);
    void UnsuppressHeldEffects(int32_t hand);
    void NotifyHeldAttack(int32_t hand, int32_t value);
    // The same with the duration also as a float (a swing whose fade ends between frames): the strategies
    // count down the float.
    void NotifyHeldAttack(int32_t hand, int32_t frames, float duration);

    // --- Queries (none: the hand is empty or its id does not resolve).
    int32_t GetHeldGripKind() const;
    const ArmsParameter* GetHeldRow(int32_t hand) const;
    bool IsTwoHanded() const;
    int32_t GetHeldDurability(int32_t hand) const;
    int32_t GetHeldUses(int32_t hand) const;
    void AddHeldUses(int32_t hand, int32_t amount);
    void SetHeldUses(int32_t hand, int32_t value);
    int32_t GetHeldCollisionPointCount(int32_t hand) const;
    int32_t GetHeldPointPosition(int32_t hand, int32_t i, float out[4]) const;
    int32_t GetHeldPreviousPointPosition(int32_t hand, int32_t i, float out[4]) const;
    int32_t CollectHeldPointPositions(int32_t hand, std::vector<float>* list) const;
    int32_t CollectHeldPreviousPointPositions(int32_t hand, std::vector<float>* list) const;
    void GetHeldKindPoint(int32_t hand, uint32_t n, float out[4]) const;
    int32_t GetHeldKindPointCount(int32_t hand) const;
    int32_t GetHeldKindPointPair(float position[4], float rotation[4], int32_t list, uint32_t entry) const;

    // --- Throws and the swing sweep.
    reactive_object* ThrowHeld(const float direction[4], int32_t thrower, int32_t second, float speedFactor,
                               int32_t hand, int32_t flag);
    reactive_object* ThrowHeldAtTarget(int32_t* resultKind, Fighter* thrower, Fighter* target,
                                       const float fallback[4], int32_t throwerValue, int32_t second,
                                       float speedFactor, int32_t hand, int32_t flag);
    uint64_t ThrowHeldToward(const float point[4], int32_t thrower, int32_t second, float speedFactor, int32_t hand);
    static int32_t SolveThrowArc(float velocity[4], float spin[4], int32_t* resultKind, float* flightTime,
                                 Fighter* thrower, Fighter* target, const float fallback[4], reactive_object* object,
                                 float speed, int32_t noLead);
    void SweepHeldObject(const SwingPrimitiveList* list, int32_t hand);

    // --- The chain and the laser.
    void CreateNunchakuChain(reactive_object* object, int32_t mode);
    void CreateLaserPointer(reactive_object* object, int32_t mode);
    void DestroyChain();
    void DestroyLaser();

    void SetHooks(BeforeChangeHook before, uint64_t beforeUser, AfterChangeHook after, uint64_t afterUser) {
        m_beforeChange = before;
        m_beforeUser = beforeUser;
        m_afterChange = after;
        m_afterUser = afterUser;
    }

    float m_grip[2][4][4] = {};
    float m_lastFreePoint[2][4] = {};
    float m_lastFreePosition[2][4] = {};
    float m_lastFreeRotation[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    uint32_t m_kindFlagsA = 0;
    uint32_t m_kindFlagsB = 0;
    int32_t m_gripPending = 0;
    BeforeChangeHook m_beforeChange = nullptr;
    uint64_t m_beforeUser = 0;
    AfterChangeHook m_afterChange = nullptr;
    uint64_t m_afterUser = 0;
    int32_t m_shownOnGauge = 0;
    uint64_t m_lastChangeResult = 0;  // the after-change hook's answer to the last throw
    bool m_byId[2] = {false, false};  // taken through Take (resolved by id) rather than the pointer form
    // Follows each held object's lifetime: an object deleted while held reads as an empty hand even where
    // no registry resolves ids.
    otl::weak_ref<Entity> m_alive[2];

    void Before(uint64_t a, uint64_t b) {
        if (m_beforeChange != nullptr) m_beforeChange(this, m_beforeUser, a, b);
    }
    uint64_t After() { return m_afterChange != nullptr ? m_afterChange(this, m_afterUser) : 0; }
    // ---- The entities a held nunchaku or laser pointer brings along (the record creates them at the take
    // and deletes them at the release), stepped every frame by the holder with the ground point below it
    // and its aim point.
    nunchaku_chain* m_chain = nullptr;
    laser_pointer* m_laser = nullptr;
    void UpdateNunchakuChain(const float ground[4]);
    void UpdateLaserPointer(const float aim[4]);

private:
    bool HandHolds(int32_t hand) const {
        return GetObjectInHand(hand) != nullptr ||
               (hand >= 0 && hand < 2 && m_held[hand] != nullptr && !m_byId[hand] && !HandObjectGone(hand));
    }
    // The hand's object was deleted while held: the hand is empty, and the record it kept (often the object's
    // own) went with the object, so it must not be read.
    bool HandObjectGone(int32_t hand) const { return m_objects[hand] != nullptr && m_alive[hand].get() == nullptr; }
    void StoreHand(int32_t hand, reactive_object* object, uint8_t holderSlot);
    void CopyGrip(int32_t hand, const ArmsParameter* row, int32_t gripHand);
    void GripFrame(int32_t hand, const float bone[4][4], float out[4][4]) const;
    void StoreLastFreePose(int32_t hand, reactive_object* object);

    int32_t ApplyWear(reactive_object* object, int32_t amount, const float point[4]);
    int32_t HandOf(const reactive_object* object) const;
    void Changed() {
        if (m_kindQuery != nullptr) m_kindQuery(m_user, GetHeldKind());
        if (m_changeNotice != nullptr) m_changeNotice(m_user);
    }
};

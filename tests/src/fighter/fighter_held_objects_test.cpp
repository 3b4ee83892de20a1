// A fighter's held objects through its own take and drop: kinds of the parameter file taken with
// Fighter::HoldObject bring their second piece, chain or beam; a knock-out lets go with a landing to come;
// the grip of the kind places the object at the hand; letting go of empty hands still tells the fighter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/menu/action_item.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/held_object_entities.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/robj_kinds_scope.h"

namespace {
namespace fighter_held_test {

constexpr float kQuarter = 0.70710678f;  // sine and cosine of an eighth of a turn

ArmsParameter Row(const char* name, uint8_t weaponType, int32_t model = -1) {
    ArmsParameter r = zelk_test::rop_row(name, model);
    r.weapon_class = weaponType;
    r.durability = 5;
    r.charges = 9;
    r.grip_hands = 1;  // one-handed kinds are stored with grip mode 1: either hand means hand 1
    return r;
}

// The kinds: a pair of sticks, a nunchaku, a laser pointer, a bat, and a bat whose hand-1 grip sits half a
// metre along the bone's x axis turned a quarter about y.
zelk_test::RopSpec Spec() {
    zelk_test::RopSpec spec;
    ArmsParameter laser = Row("WELASER", 1);
    laser.object_class = kObjectClassLaserPointer;
    ArmsParameter pole = Row("WEPOLE", 1);
    pole.grip_hands = kGripModeTwoHandedKind;
    spec.rows = {Row("WESTICKS", 11), Row("WENUNCHAKU", kWeaponTypeNunchaku), laser, Row("WEBAT", 1),
                 Row("WEGRIP", 1, 0), pole};
    zelk_test::RopModel grip;
    grip.name = "object/grip.gmd";
    grip.lists[1] = {zelk_test::RopPoint{{0.5f, 0, 0, 1}, {0, kQuarter, 0, kQuarter}}};
    spec.models = {grip};
    return spec;
}

// A fighter's hand bones: identity bones, hand 1's at (1, 2, 3) in a motion at the origin.
const float (*HandBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[70][16];
    for (auto& b : bones) {
        std::memset(b, 0, sizeof b);
        b[0] = b[5] = b[10] = b[15] = 1.0f;
    }
    bones[kHumanHandBones[1]][12] = 1.0f;
    bones[kHumanHandBones[1]][13] = 2.0f;
    bones[kHumanHandBones[1]][14] = 3.0f;
    *count = 70;
    return bones;
}
void AtOrigin(Motion::HumanMotion*, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

class FighterHeld : public ::testing::Test {
protected:
    void SetUp() override {
        savedServices = g_HumanMotionServices;
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        kinds = std::make_unique<zelk_test::ReactiveKindsScope>(Spec());
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        victim = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        attacker = std::make_unique<hits_test::HitsFighter>(kRolePlayer);
        slots.Place(2, victim.get(), kRoleEnemy);
        slots.Place(1, attacker.get(), kRolePlayer);
    }
    void TearDown() override {
        // The fighters let go of what they hold while the objects and the registry are still there.
        slots.Reset();
        victim.reset();
        attacker.reset();
        actions.DestroyAll();
        kinds.reset();
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
        g_HumanMotionServices = savedServices;
    }
    reactive_object* Spawn(const char* name, EntityVec4 at = EntityVec4{}) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        const float rotation[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, at, rotation, 1, 0, 0, nullptr);
    }

    // Whether the object is still alive in the world objects' list (compared, never read).
    bool Alive(const reactive_object* o) const {
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            if (arms->GetObject(i) == o && (o->state & kObjDisposeRequested) == 0) return true;
        return false;
    }

    HumanMotionServices savedServices;
    CActionManager actions;
    CActEntityManager registry;
    std::unique_ptr<zelk_test::ReactiveKindsScope> kinds;
    CActArmsDispose* arms = nullptr;
    zelk_test::TestFighterSlots slots;
    std::unique_ptr<hits_test::HitsFighter> victim, attacker;
};

TEST_F(FighterHeld, APairedKindTakenByAFighterFillsBothHandsWithItsSecondPiece) {
    reactive_object* first = Spawn("westicks");
    ASSERT_NE(first, nullptr);
    first->durability = 33;
    victim->HoldObject(first, 3, 1);
    ASSERT_EQ(victim->m_arms.GetObjectInHand(1), first) << "either hand: hand 1 for a kind of that grip mode";
    reactive_object* second = victim->m_arms.GetObjectInHand(0);
    ASSERT_NE(second, nullptr) << "the second piece";
    EXPECT_NE(second, first);
    EXPECT_EQ(second->kind, first->kind);
    EXPECT_EQ(second->durability, 33);
    EXPECT_EQ(second->holder_slot, 2);
    EXPECT_NE(second->state & kObjEquipSlotValid, 0u);
    EXPECT_EQ(victim->m_arms.m_chain, nullptr);
    victim->DropHeldObjects();
    EXPECT_EQ(victim->m_arms.GetHeldMask(), 0u);
    EXPECT_TRUE(Alive(first)) << "the first piece is put down";
    EXPECT_FALSE(Alive(second)) << "letting go of a pair deletes its second piece";
}

TEST_F(FighterHeld, ATwoHandedKindTakenWithEitherHandSitsInHandZeroWhereItsGripIsRead) {
    reactive_object* pole = Spawn("wepole");
    ASSERT_NE(pole, nullptr);
    victim->HoldObject(pole, 3, 1);
    EXPECT_EQ(victim->m_arms.GetObjectInHand(0), pole);
    EXPECT_TRUE(victim->m_arms.IsTwoHanded());
    victim->DropHeldObjects();
    reactive_object* bat = Spawn("webat");
    ASSERT_NE(bat, nullptr);
    victim->HoldObject(bat, 3, 1);
    EXPECT_EQ(victim->m_arms.GetObjectInHand(1), bat) << "a one-handed kind goes to hand 1";
    // With hand 0 taken, a two-handed kind still takes hand 0, letting go of what it held.
    victim->DropHeldObjects();
    reactive_object* held = Spawn("webat");
    ASSERT_NE(held, nullptr);
    victim->HoldObject(held, 0, 1);
    ASSERT_EQ(victim->m_arms.GetObjectInHand(0), held);
    reactive_object* second = Spawn("wepole");
    ASSERT_NE(second, nullptr);
    victim->HoldObject(second, 3, 1);
    EXPECT_EQ(victim->m_arms.GetObjectInHand(0), second);
    EXPECT_NE(victim->m_arms.GetObjectInHand(1), second);
    EXPECT_TRUE(victim->m_arms.IsTwoHanded());
}

// Either hand never looks for a free hand: a one-handed kind takes hand 1, letting go of what hand 1 held,
// whether or not hand 0 is free; what hand 0 holds stays.
TEST_F(FighterHeld, AOneHandedKindTakenWithEitherHandDisplacesHandOnesObjectAndLeavesHandZero) {
    for (const bool handZeroHolds : {false, true}) {
        reactive_object* kept = handZeroHolds ? Spawn("webat") : nullptr;
        if (kept != nullptr) victim->HoldObject(kept, 0, 1);
        reactive_object* old = Spawn("webat");
        ASSERT_NE(old, nullptr);
        victim->HoldObject(old, 1, 1);
        reactive_object* fresh = Spawn("webat");
        ASSERT_NE(fresh, nullptr);
        victim->HoldObject(fresh, 3, 1);
        EXPECT_EQ(victim->m_arms.GetObjectInHand(1), fresh) << handZeroHolds;
        EXPECT_EQ(victim->m_arms.GetObjectInHand(0), kept) << handZeroHolds;
        EXPECT_EQ(old->state & kObjHeld, 0u) << "hand 1's object is let go: " << handZeroHolds;
        victim->DropHeldObjects();
    }
}

// The player's weapon gauge follows what the player takes: its durability in whole points, kept up as it
// wears, cleared when it is let go; what another fighter takes never reaches the gauge.
TEST_F(FighterHeld, AWeaponThePlayerTakesShowsOnTheWeaponGaugeUntilItIsLetGo) {
    auto* item = new CActionItem(kItemActionId, 0, 0, kActionNoParent);
    reactive_object* enemys = Spawn("webat");
    ASSERT_NE(enemys, nullptr);
    victim->HoldObject(enemys, 3, 1);
    EXPECT_EQ(item->weaponDurability, 0) << "an enemy's weapon is not the player's to show";
    EXPECT_EQ(enemys->state & kObjOnGauge, 0u);

    reactive_object* bat = Spawn("webat");
    ASSERT_NE(bat, nullptr);
    bat->durability = 43;
    attacker->HoldObject(bat, 3, 1);
    EXPECT_NE(bat->state & kObjOnGauge, 0u);
    EXPECT_EQ(item->weaponDurability, 5) << "43 tenths show as 5 points";
    EXPECT_EQ(item->weaponKind, 0) << "a bat counts no uses";
    attacker->m_arms.WearHeldObject(1, -10);
    EXPECT_EQ(item->weaponDurability, 4);
    attacker->DropHeldObjects();
    EXPECT_EQ(bat->state & kObjOnGauge, 0u);
    EXPECT_EQ(item->weaponDurability, 0) << "cleared when it is let go";
    EXPECT_STREQ(item->weaponName, "");
}

TEST_F(FighterHeld, ANunchakuBringsItsChainAndALaserPointerItsBeam) {
    victim->HoldObject(Spawn("wenunchaku"), 3, 1);
    EXPECT_EQ(victim->m_arms.GetHeldMask(), 3u);
    ASSERT_NE(victim->m_arms.m_chain, nullptr);
    EXPECT_STREQ(victim->m_arms.m_chain->GetName(), "nunchaku_chain");
    EXPECT_EQ(victim->m_arms.m_chain->request_mode, 3) << "held by a fighter that is not the player";
    victim->DropHeldObjects();
    EXPECT_EQ(victim->m_arms.m_chain, nullptr);

    attacker->HoldObject(Spawn("welaser"), 3, 1);
    ASSERT_NE(attacker->m_arms.m_laser, nullptr);
    EXPECT_STREQ(attacker->m_arms.m_laser->GetName(), "laser_pointer");
    EXPECT_EQ(attacker->m_arms.m_laser->request_mode, 4) << "held by the player";
    attacker->HoldObject(Spawn("webat"), 1, 1);
    EXPECT_EQ(attacker->m_arms.m_laser, nullptr) << "the pointer's beam goes when it is let go";
}

TEST_F(FighterHeld, AKnockOutOfTheHandLetsTheObjectFallFromWhereItWasPickedUpWithItsLandingToCome) {
    reactive_object* bat = Spawn("webat", EntityVec4{4, 0, -2, 1});
    victim->HoldObject(bat, 1, 1);
    ASSERT_EQ(victim->m_arms.GetObjectInHand(1), bat);
    bat->SetPosition(EntityVec4{0, 1, 0, 1});  // carried away in the hand
    attacker->Strike(0x0194, 5);               // form 6
    victim->RegisterHit(attacker.get(), 2, 3, nullptr, nullptr, 0);
    victim->ResolveHits();
    EXPECT_EQ(victim->m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(bat->state & kObjHeld, 0u);
    EXPECT_NE(bat->state & kObjLandingPending, 0u) << "dropped: it takes damage when it lands";
    EntityVec4 p;
    bat->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
}

TEST_F(FighterHeld, TheKindsGripPlacesTheHeldObjectAtTheHand) {
    g_HumanMotionServices.boneMatrices = &HandBones;
    g_HumanMotionServices.worldMatrix = &AtOrigin;
    int motionStandIn = 0;
    victim->m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    reactive_object* o = Spawn("wegrip");
    victim->HoldObject(o, 1, 1);
    ASSERT_EQ(victim->m_arms.GetObjectInHand(1), o);
    victim->UpdateHeldObject();
    victim->m_motion = nullptr;
    // The hand bone's origin carried by the kind's grip offset, half a metre from it.
    const ArmsMatrix& grip = GetReactiveObjectParam(o->param->name_key, 1, 0);
    EntityVec4 p;
    o->GetPosition(&p);
    EXPECT_NEAR(std::sqrt(grip[3][0] * grip[3][0] + grip[3][1] * grip[3][1] + grip[3][2] * grip[3][2]), 0.5f, 1e-5f);
    EXPECT_NEAR(p.x, 1.0f + grip[3][0], 1e-5f);
    EXPECT_NEAR(p.y, 2.0f + grip[3][1], 1e-5f);
    EXPECT_NEAR(p.z, 3.0f + grip[3][2], 1e-5f);
    EXPECT_NEAR(std::fabs(o->rotation[1]), kQuarter, 1e-4f) << "turned a quarter about y";
    EXPECT_NEAR(std::fabs(o->rotation[3]), kQuarter, 1e-4f);
}

TEST_F(FighterHeld, LettingGoOfEmptyHandsStillRunsTheFightersHeldObjectSteps) {
    ASSERT_EQ(victim->m_arms.GetHeldMask(), 0u);
    victim->humanHeldKind = 99;
    victim->storedHeldKind = 99;
    victim->DropHeldObjects();
    EXPECT_EQ(victim->humanHeldKind, 0) << "the before-change hook ran";
    EXPECT_EQ(victim->storedHeldKind, 0) << "the after-change hook chose the moveset again";
}

}  // namespace fighter_held_test
}  // namespace

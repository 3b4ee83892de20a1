/*
 * Tests the two hand slots of HumanArmsSlots against real objects spawned from small, hand-built
 * weapon rows. Each test first starts the kinds it needs, then spawns objects, puts them in the
 * hands and checks both sides: what the slots report and what the objects' state bits, poses and
 * effects became. Release order is not reported anywhere, so tests read it from the arms action's
 * awake list, which has to be emptied of the objects beforehand. The last test goes through a
 * Fighter instead, so that its own update runs the sweep against collision geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/action/action_fighter_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/held_object_entities.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/support/actor_shape_desc_writer.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/rop_writer.h"

namespace {
namespace held_objects_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

// Adds to the shared world fixture the helpers for making weapon rows, spawning by kind name and
// seeing which objects were let go, deleted or woken. The world has to be started with its rows
// before Spawn is used.
class HeldObjects : public robj_test::World {
protected:
    // Spawns with the identity quaternion, stored as x, y, z, w, so an object's later rotation
    // comes wholly from the code under test. Rows carry upper-case names while the tests pass
    // lower-case ones, and KindKey makes the lookup key from the latter.
    reactive_object* Spawn(const char* name, EntityVec4 at = EntityVec4{}) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key.data(), at, rotation, 1, 0, 0, nullptr);
    }
    // Builds a row whose weapon type and grip mode decide how the hands treat the object.
    // Durability defaults to 5, so a test that sets another value on a spawned object can tell a
    // copy of the object from a fresh one made from the row.
    static ArmsParameter Row(const char* name, uint8_t weaponType, int32_t gripMode = 0, int32_t durability = 5) {
        ArmsParameter r = rop_row(name);
        r.weapon_class = weaponType;
        r.grip_hands = gripMode;
        r.durability = durability;
        r.charges = 9;
        return r;
    }
    // Whether the object is still alive in the arms-dispose action's list.
    bool Alive(const reactive_object* o) const {
        // The pointer is compared with the list entry before its state is read, so an object that
        // has left the list is never dereferenced. One that is still listed but already marked for
        // disposal counts as dead.
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            if (arms->GetObject(i) == o && (o->state & kObjDisposeRequested) == 0) return true;
        return false;
    }
    // Takes the objects off the awake list, as if asleep: a let-go object wakes and goes back on it, so the
    // order they come back in is the order they were let go in.
    void PutToSleep(std::initializer_list<reactive_object*> objects) {
        for (reactive_object* o : objects) {
            // The list entry and the kObjListed bit are removed together, since they describe the
            // same fact and must agree when the object is woken again.
            std::erase(arms->awakeObjects, o);
            o->state &= ~kObjListed;
        }
    }
    // Where the object stands on the awake list (-1: not on it).
    int32_t AwakeIndex(const reactive_object* o) const {
        // Indexes of two objects can be compared to learn which was let go first, but only once
        // both are known to be listed: -1 would otherwise pass as the earliest.
        for (size_t i = 0; i < arms->awakeObjects.size(); ++i)
            if (arms->awakeObjects[i] == o) return int32_t(i);
        return -1;
    }
    // Keeps the model in the fixture and returns a plain pointer to it. The pointer stays good
    // when the vector grows, because only the unique_ptrs move and not the models they own.
    robj_test::TestModel* Model(std::vector<std::string> names) {
        models.push_back(std::make_unique<robj_test::TestModel>(std::move(names)));
        return models.back().get();
    }
    std::vector<std::unique_ptr<robj_test::TestModel>> models;  // outlive the objects drawing them
    void StartKinds() {
        RopSpec spec;
        // The kinds differ in what the hands do with them: two single weapons of type 1, the pipe
        // with grip mode 1; sticks of type 11, which fill both hands; a box of type 26, deleted on
        // release; and an axe with grip mode 2, held two-handed.
        spec.rows = {Row("WEBAT", 1), Row("WEPIPE", 1, 1), Row("WESTICKS", 11), Row("WEBOX", 26), Row("WEAXE", 2, 2)};
        Start(spec);
    }
};

TEST_F(HeldObjects, TakeChoosesTheHandAndLetsGoOfWhatItDisplaces) {
    StartKinds();
    // One take into hands that are both full. A hand value of 3 means either hand, and newHand is
    // where the taken object must end up.
    struct Case {
        const char* what;
        const char* kind;
        int32_t hand;
        int32_t clearBoth;
        bool hand0Released, hand1Released;
        int32_t newHand;
    };
    // In the first case the pipe pushes out only the right bat and lands in hand 1, while the left
    // bat stays. In the second, clear-both empties hand 1 and then hand 0, and the new bat goes to
    // hand 0.
    const Case cases[] = {
        {"grip mode 1, either hand, clear-both 0: hand 1 only", "wepipe", 3, 0, false, true, 1},
        {"either hand, clear-both 1: both, hand 1 first", "webat", 3, 1, true, true, 0},
        {"hand 0 named: only hand 0 goes", "webat", 0, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HumanArmsSlots hands;
        reactive_object* left = Spawn("webat");
        reactive_object* right = Spawn("webat");
        ASSERT_TRUE(left && right);
        hands.Take(left, 0, 0, 0, 0);
        hands.Take(right, 0, 1, 0, 0);
        // One bit per hand: 1 for hand 0 plus 2 for hand 1.
        ASSERT_EQ(hands.GetHeldMask(), 3u);
        // Both objects leave the awake list only after they are held, so finding one there later
        // proves that the next take released it.
        PutToSleep({left, right});
        reactive_object* taken = Spawn(c.kind);
        // The arguments are the object, the holder's slot, the hand, the drop flag for whatever is
        // displaced, and clear-both. The holder slot and the drop flag are checked on the objects
        // below.
        hands.Take(taken, 2, c.hand, 1, c.clearBoth);
        EXPECT_EQ(hands.GetObjectInHand(c.newHand), taken);
        EXPECT_EQ((left->state & kObjHeld) == 0, c.hand0Released);
        EXPECT_EQ((right->state & kObjHeld) == 0, c.hand1Released);
        EXPECT_EQ(AwakeIndex(left) >= 0, c.hand0Released) << "a let-go object wakes";
        EXPECT_EQ(AwakeIndex(right) >= 0, c.hand1Released);
        if (c.hand0Released && c.hand1Released) { EXPECT_LT(AwakeIndex(right), AwakeIndex(left)); }
        if (!c.hand0Released) { EXPECT_EQ(hands.GetObjectInHand(0), left); }
        if (c.hand1Released) {
            EXPECT_NE(right->state & kObjLandingPending, 0u) << "the drop flag reaches the displaced object";
        }
        EXPECT_EQ(taken->holder_slot, 2);
        EXPECT_NE(taken->state & kObjHeld, 0u);
    }
}

TEST_F(HeldObjects, DropOfBothHandsLetsGoHand0FirstWithOneCallOfEachHook) {
    StartKinds();
    // Declared before the hands, so it is destroyed after them: the hooks keep its address as an
    // integer and must not outlive it.
    struct Log {
        int before = 0, after = 0;
    } log;
    HumanArmsSlots hands;
    // The lambdas capture nothing; the counter reaches them through the user value registered
    // beside each hook. The second one returns its count, which gives Drop a recognisable answer.
    hands.SetHooks([](HumanArmsSlots*, uint64_t u, uint64_t, uint64_t) { ++reinterpret_cast<Log*>(u)->before; },
                   reinterpret_cast<uint64_t>(&log),
                   [](HumanArmsSlots*, uint64_t u) -> uint64_t { return uint64_t(++reinterpret_cast<Log*>(u)->after); },
                   reinterpret_cast<uint64_t>(&log));
    reactive_object* a = Spawn("webat", EntityVec4{1, 0, 0, 1});
    reactive_object* b = Spawn("webat", EntityVec4{2, 0, 0, 1});
    hands.Take(a, 0, 0, 0, 0);
    hands.Take(b, 0, 1, 0, 0);
    // Clears whatever the two takes counted, so the totals below belong to the drop alone.
    log = {};
    PutToSleep({a, b});
    // The hand moved the objects; letting go puts each where it was last clear.
    a->SetPosition(EntityVec4{9, 9, 9, 1});
    // Hand value 4 lets go of both hands here. The hooks run once for the whole drop and not once
    // per hand, so the after hook counts from 0 to 1 and that 1 comes back.
    EXPECT_EQ(hands.Drop(4, 1), 1u) << "the after-change hook's answer";
    EXPECT_EQ(log.before, 1);
    EXPECT_EQ(log.after, 1);
    // Has to hold before the order is compared, since an unlisted object's -1 would also be less
    // than b's index.
    ASSERT_GE(AwakeIndex(a), 0);
    EXPECT_LT(AwakeIndex(a), AwakeIndex(b));
    EXPECT_EQ(hands.GetHeldMask(), 0u);
    EntityVec4 p;
    a->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_TRUE(Alive(a) && Alive(b));
    EXPECT_NE(a->state2 & kObj2AutoPickup, 0u) << "a dropped object is not collected by touch at once";
}

TEST_F(HeldObjects, PairedKindsFillBothHandsAndTheSecondPieceIsDeletedOnRelease) {
    StartKinds();
    HumanArmsSlots hands;
    reactive_object* other = Spawn("webat");
    hands.Take(other, 0, 1, 0, 0);
    reactive_object* first = Spawn("westicks");
    // Set before the take, because the second piece copies these values when it is made. The row's
    // durability is 5, so 33 on the second piece can only have come from the first.
    first->durability = 33;
    first->uses = 4;
    hands.Take(first, 0, 0, 0, 0);
    EXPECT_EQ(other->state & kObjHeld, 0u) << "the other hand's object makes room for the second piece";
    reactive_object* second = hands.GetObjectInHand(1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, other);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->kind, first->kind);
    EXPECT_EQ(second->durability, 33);
    EXPECT_EQ(second->uses, 4);
    EXPECT_NE(second->state & kObjEquipSlotValid, 0u);

    // Wear without a break copies the durability; the pair keeps both pieces.
    EXPECT_FALSE(hands.WearHeldObject(0, -10));
    EXPECT_EQ(second->durability, 23);

    hands.Drop(4, 0);
    EXPECT_TRUE(Alive(first)) << "the first piece is put down";
    EXPECT_FALSE(Alive(second)) << "the second piece is deleted";

    // Weapon type 26 is deleted rather than put down.
    reactive_object* box = Spawn("webox");
    hands.Take(box, 0, 0, 0, 0);
    // Names hand 0 alone, unlike the 4 above.
    hands.Drop(0, 0);
    EXPECT_FALSE(Alive(box));
}

TEST_F(HeldObjects, ANunchakuBringsItsChainAndALaserPointerItsBeamUntilTheyAreLetGo) {
    ArmsParameter laser = Row("WELASER", 1);
    // The pointer is recognised by its object class; its weapon type is 1, the same as the bat's,
    // which brings no beam.
    laser.object_class = kObjectClassLaserPointer;
    RopSpec spec;
    spec.rows = {Row("WENUNCHAKU", kWeaponTypeNunchaku), laser, Row("WEBAT", 1)};
    Start(spec);
    HumanArmsSlots hands;
    hands.Take(Spawn("wenunchaku"), 3, 0, 0, 0);
    // The nunchaku is also a paired kind, so taking it into hand 0 fills hand 1 as well.
    ASSERT_NE(hands.GetObjectInHand(1), nullptr) << "the second stick";
    ASSERT_NE(hands.m_chain, nullptr);
    EXPECT_STREQ(hands.m_chain->GetName(), "nunchaku_chain");
    EXPECT_EQ(hands.m_chain->request_mode, 3) << "held by a fighter that is not the player";
    EXPECT_EQ(hands.m_laser, nullptr);
    hands.Drop(4, 0);
    EXPECT_EQ(hands.m_chain, nullptr) << "letting go deletes the chain";

    hands.Take(Spawn("welaser"), 3, 0, 0, 0);
    ASSERT_NE(hands.m_laser, nullptr);
    EXPECT_STREQ(hands.m_laser->GetName(), "laser_pointer");
    EXPECT_EQ(hands.m_chain, nullptr);
    // Taking something else into the hand lets the pointer go, and its beam with it.
    hands.Take(Spawn("webat"), 3, 0, 0, 0);
    EXPECT_EQ(hands.m_laser, nullptr);
}

TEST_F(HeldObjects, BreakingOnePieceDeletesThePartner) {
    StartKinds();
    HumanArmsSlots hands;
    reactive_object* first = Spawn("westicks");
    // Exactly the wear applied below: 10 - 10 = 0 breaks the weapon and makes the call return
    // true.
    first->durability = 10;
    // Taken into hand 1 this time, so the second piece must appear in hand 0, the mirror of the
    // pair test above.
    hands.Take(first, 255, 1, 0, 0);
    reactive_object* second = hands.GetObjectInHand(0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(hands.WearHeldObject(1, -10));
    EXPECT_FALSE(Alive(second));
    EXPECT_NE(first->state & kObjBroken, 0u);
    EXPECT_EQ(hands.GetHeldMask(), 0u) << "no broken form and no equipment slot: both hands let go";
}

TEST_F(HeldObjects, QueriesFollowTheHandRulesAndAnEmptyHandGivesDefaults) {
    StartKinds();
    HumanArmsSlots hands;
    // Starts at zero so that the ones read back prove the call fills the output even when it
    // returns 0 for an empty hand.
    float out[4] = {};
    EXPECT_EQ(hands.GetHeldPointPosition(0, 0, out), 0);
    for (float v : out) EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(hands.GetHeldKind(), 0);
    reactive_object* axe = Spawn("weaxe");
    hands.Take(axe, 0, 0, 0, 0);
    EXPECT_TRUE(hands.IsTwoHanded());
    EXPECT_EQ(hands.GetHeldKind(), 2);
    reactive_object* bat = Spawn("webat");
    // The axe stays in hand 0 although it is two-handed: naming hand 1 with clear-both 0 displaces
    // nothing from the other hand. That is why the mask at the end is still 1.
    hands.Take(bat, 0, 1, 0, 0);
    EXPECT_EQ(hands.GetHeldKind(), 1) << "with both hands holding, hand 1's weapon type";
    // Asking with hand 3 follows the same rule as the kind: hand 1 wins while both hold something.
    EXPECT_EQ(hands.GetHeldRow(3), bat->param);
    // An object whose entity went counts as empty, and the next refresh forgets its id.
    arms->DeleteEntity(bat);
    EXPECT_EQ(hands.GetObjectInHand(1), nullptr);
    hands.RefreshHeldFlags();
    EXPECT_EQ(hands.GetHeldId(1), -1);
    EXPECT_EQ(hands.GetHeldMask(), 1u);
}

TEST_F(HeldObjects, TheHandsHideTheHeldObjectsEffectsAndTellThemOfAnAttack) {
    StartKinds();
    HumanArmsSlots hands;
    reactive_object* bat = Spawn("webat");
    hands.Take(bat, 0, 0, 0, 0);
    // Empties the effect slots first, so the two effects placed by hand below replace nothing that
    // is still live.
    bat->DeleteEffects();
    auto* swing = new reactive_effects::genericEffectAttacking(5, 0);
    auto* glint = new reactive_effects::genericEffectPickuped(6, 0);
    bat->effects[0] = swing;
    bat->effects[2] = glint;
    hands.SuppressHeldEffects(0);
    EXPECT_NE(swing->flags & reactive_effects::kEffectSuppressed, 0u);
    EXPECT_NE(glint->flags & reactive_effects::kEffectSuppressed, 0u);
    hands.UnsuppressHeldEffects(1);
    EXPECT_NE(swing->flags & reactive_effects::kEffectSuppressed, 0u) << "the other hand holds nothing";
    hands.UnsuppressHeldEffects(0);
    EXPECT_EQ(swing->flags & reactive_effects::kEffectSuppressed, 0u);
    EXPECT_EQ(glint->flags & reactive_effects::kEffectSuppressed, 0u);
    hands.NotifyHeldAttack(0, 30);
    EXPECT_FLOAT_EQ(swing->countdown, 30.0f) << "the swing's sparks show for the attack's frames";
}

TEST_F(HeldObjects, AClearSweepKeepsTheRenderRecordsBoxCentreAsTheLastFreePoint) {
    StartKinds();
    HumanArmsSlots hands;
    reactive_object* bat = Spawn("webat", EntityVec4{2, 1, -3, 1});
    hands.Take(bat, 0, 0, 0, 0);
    // A marker value: the sweep must overwrite it even when the object has no render record to
    // take a box from.
    hands.m_lastFreePoint[0][0] = 7.0f;
    hands.SweepHeldObject(nullptr, 0);
    EXPECT_EQ(hands.m_lastFreePoint[0][0], 0.0f) << "no render record: the unit box at the origin";
    robj_test::TestModel* model = Model({"root"});
    model->model.bounds[0][1] = 0.5f;  // the box centre half a metre up
    bat->CreateRenderFromModel(&model->model);
    ASSERT_NE(bat->RenderRecord(), nullptr);
    bat->SetPosition(EntityVec4{2, 1, -3, 1});
    // Brings the record's world box up to the new position; the sweep reads that box and not the
    // object's position.
    bat->RenderRecord()->UpdateTransform();
    hands.SweepHeldObject(nullptr, 0);
    const OrientedBox& w = bat->RenderRecord()->WorldBox();
    EXPECT_FLOAT_EQ(hands.m_lastFreePoint[0][0], w.centre.x);
    EXPECT_FLOAT_EQ(hands.m_lastFreePoint[0][1], w.centre.y);
    EXPECT_FLOAT_EQ(hands.m_lastFreePoint[0][2], w.centre.z);
    // Matching the box alone would also hold if both were still at the origin, so the x position
    // is checked against the spawn point as well.
    EXPECT_NEAR(w.centre.x, 2.0f, 1e-5f);
}

TEST_F(HeldObjects, GripPoseRemovesANonUniformBoneScaleRowByRow) {
    StartKinds();
    HumanArmsSlots hands;
    reactive_object* bat = Spawn("webat");
    hands.Take(bat, 0, 0, 0, 0);
    // The grip: turned a quarter about z, offset one metre along the bone's x axis.
    const float grip[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
    // Written after the take, which stores the kind's own grip in the same place.
    std::memcpy(hands.m_grip[0], grip, sizeof grip);
    // A bone turned 30 degrees about z, its x axis scaled by 2 and its y axis by 3.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    // Rows are the bone's axes and the last row its position. Dividing row 0 by its length 2 and
    // row 1 by 3 leaves a pure turn of 30 degrees.
    const float bone[4][4] = {{2 * c, 2 * s, 0, 0}, {-3 * s, 3 * c, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    hands.UpdateGripPose(0, bone);
    EntityVec4 p;
    bat->GetPosition(&p);
    // The grip's offset (1, 0, 0) turned by the unscaled bone is (c, s, 0), giving about (5.866,
    // 6.5, 7). With the scale left in, x would be 5 + 2c, about 6.732.
    EXPECT_NEAR(p.x, 5 + c, 1e-5f);
    EXPECT_NEAR(p.y, 6 + s, 1e-5f);
    EXPECT_NEAR(p.z, 7, 1e-5f);
    // 30 + 90 degrees about z.
    const float half = 0.5f * (0.5235988f + 1.5707963f);
    // The total turn is 120 degrees, so z is sin 60, about 0.866, and w is cos 60, 0.5. Absolute
    // values are compared because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(bat->rotation[2]), std::sin(half), 1e-4f);
    EXPECT_NEAR(std::fabs(bat->rotation[3]), std::cos(half), 1e-4f);
    // The pose reached the object's followers: its effects are placed at the grip.
    EXPECT_NEAR(bat->effect_matrix[12], 5 + c, 1e-5f);
    EXPECT_NEAR(bat->effect_matrix[13], 6 + s, 1e-5f);
}

// A two-handed object taken while its kind's data was still on its way gets both of its grips once the data
// is there: the second hand's reach reads grip 1 from the hands' records.
TEST_F(HeldObjects, ATwoHandedObjectTakenBeforeItsKindWasReadyGetsBothGripsOnceItIs) {
    RopSpec spec;
    ArmsParameter r = Row("WEAXE", 2, 2);
    r.model = 0;
    zelk_test::RopModel model;
    // Lists 0 and 1 supply the points for grips 0 and 1. Their heights differ, 0.2 against -0.3,
    // so the two grips cannot be mistaken for each other.
    model.lists[0] = {zelk_test::RopPoint{{0.1f, 0.2f, 0.0f, 1.0f}}};
    model.lists[1] = {zelk_test::RopPoint{{0.0f, -0.3f, 0.4f, 1.0f}}};
    spec.rows = {r};
    spec.models = {model};
    Start(spec);
    HumanArmsSlots hands;
    reactive_object* axe = Spawn("weaxe");
    ASSERT_NE(axe, nullptr);
    Settle();  // the kind's files are in
    hands.Take(axe, 0, 0, 0, 0);
    ASSERT_TRUE(hands.IsTwoHanded());
    float want[2][4][4];
    // With the kind ready, the take itself fills both grips, and this copy serves as the reference
    // for the late load.
    std::memcpy(want, hands.m_grip, sizeof want);
    EXPECT_NE(want[0][3][1], want[1][3][1]) << "two different grips";
    // What a take while the kind was loading leaves: the grips unread, to be copied at the first pose.
    std::memset(hands.m_grip, 0, sizeof hands.m_grip);
    hands.m_gripPending = 1;
    const float bone[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // One pose update for hand 0 must fetch both grips and clear the pending mark, although hand 1
    // has no update of its own.
    hands.UpdateGripPose(0, bone);
    EXPECT_EQ(hands.m_gripPending, 0);
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(hands.m_grip[g][i][j], want[g][i][j]) << g << " " << i << j;
}

TEST_F(HeldObjects, ThrowsEmptyTheHandsAndLaunchFromTheLastClearPose) {
    RopSpec spec;
    ArmsParameter r = Row("WEBAT", 1);
    // Gives a base speed of 1, so the speed factor passed to a throw can be read straight from the
    // velocity.
    r.throw_speed = 216;  // 1 m a frame
    spec.rows = {r};
    Start(spec);
    HumanArmsSlots hands;
    reactive_object* a = Spawn("webat", EntityVec4{1, 2, 3, 1});
    hands.Take(a, 0, 0, 0, 0);
    // Moves the object without a sweep, so the last clear position is still the (1, 2, 3) it was
    // taken at.
    a->SetPosition(EntityVec4{8, 8, 8, 1});
    const float dir[4] = {0, 0, 1, 0};
    // Hand 3 throws both hands; the empty one is skipped.
    EXPECT_EQ(hands.ThrowHeld(dir, 7, 8, 0.5f, 3, 1), a);
    EXPECT_EQ(hands.GetHeldMask(), 0u);
    EXPECT_NEAR(a->velocity[2], 0.5f, 1e-6f);
    EXPECT_EQ(a->throw_arg, 7u);
    EXPECT_NE(a->state & kObjThrowFlag, 0u) << "the throw flag reaches the object";
    EXPECT_NE(a->state & kObjAimed, 0u) << "the second value aims it along its velocity";
    EXPECT_NE(a->state & kObjFlying, 0u);
    EntityVec4 p;
    a->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 1.0f) << "thrown from the last clear position";
    EXPECT_FLOAT_EQ(a->effect_matrix[12], 1.0f) << "the pose handed on before the launch";
    EXPECT_FLOAT_EQ(a->effect_matrix[14], 3.0f);

    // A hand that holds nothing named alone throws nothing.
    reactive_object* b = Spawn("webat");
    hands.Take(b, 0, 1, 0, 0);
    EXPECT_EQ(hands.ThrowHeld(dir, 0, 0, 1.0f, 0, 0), nullptr);
    EXPECT_EQ(hands.GetObjectInHand(1), b);
    // The target lies 3 units along x from the object, yet the velocity expected is 1 and not 3:
    // the point gives only a direction, and the speed comes from the row and the factor.
    const float point[4] = {b->LocalPointToWorld().x + 3, 0, 0, 1};
    hands.ThrowHeldToward(point, 0, 0, 1.0f, 1);
    EXPECT_NEAR(b->velocity[0], 1.0f, 1e-5f);
}

// A fighter swinging a held weapon: the weapon's own solid shape, a sphere of half a metre, touches a wall
// 0.3 m beside it that neither its travel nor its box test reaches; the sweep of the fighter's update then
// keeps the last clear pose. With the wall 2 m off the pose follows the weapon.
TEST_F(HeldObjects, AFightersSwingKeepsTheLastClearPoseWhileTheWeaponsOwnShapeTouchesTheWorld) {
    RopSpec spec;
    ArmsParameter row = Row("WEBAT", 1);
    row.model = 0;
    spec.rows = {row};
    zelk_test::RopModel m = robj_test::NamedModel("thing");
    // The half-metre sphere belongs to the kind's rigid body and is separate from the render model
    // given to the object later, whose box does not reach the near wall.
    m.rigid_body = zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f)}}, false);
    spec.models = {m};
    Start(spec, false, {"thing"});
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord r{};
    r.role = kRoleEnemy;
    r.baseValueA = 100;
    r.slot = 2;
    auto* fighter = new Fighter(r, fighters);
    fighter->OnSetup();
    // The bit matches the record's slot 2 and is set by hand here, marking the fighter alive in
    // the manager.
    fighters->aliveMask |= SlotBit(2);
    struct Case {
        float wallX;
        bool kept;
    };
    // The bat stands at x = 2, so its sphere reaches x = 2.5. The walls stand at 4.3, out of
    // reach, and at 2.3, inside the sphere.
    for (const Case& c : {Case{2.3f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.wallX);
        // Removes the wall of the previous case, so each case is tested against one wall only.
        ct::reset_world(0);
        ct::quadrangle wall{};
        wall.normal = ct::vec4{-1, 0, 0, 0};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // A square of 2 by 2 centred on the weapon in y and z, with its normal pointing back along
        // -x towards it.
        for (int i = 0; i < 4; ++i) wall.corner[i] = ct::vec4{2 + c.wallX, 1 + corners[i][0], -3 + corners[i][1], 0};
        // Corner 0 also carries the plane constant, the normal dotted with a point on the wall:
        // -2.3 for the near one. It is set after the loop, which writes 0 there.
        wall.corner[0].w = -(2 + c.wallX);
        ASSERT_NE(ct::add_quadrangle(wall, 0, 64, 0), ct::kInvalidHandle);
        reactive_object* bat = Spawn("webat", EntityVec4{2, 1, -3, 1});
        ASSERT_NE(bat, nullptr);
        bat->CreateRenderFromModel(&Model({"root"})->model);
        ASSERT_NE(bat->RenderRecord(), nullptr);
        bat->RenderRecord()->UpdateTransform();
        fighter->HoldObject(bat, 1, 1);
        ASSERT_EQ(fighter->m_arms.GetObjectInHand(1), bat);
        fighter->attackOverrideActive = 1;  // the attack window is open
        // Filled after the object is taken, because taking it records its pose as clear. A 9 that
        // survives the update means the sweep refused the pose; a 2 is the weapon's x copied in.
        for (float& v : fighter->m_arms.m_lastFreePosition[1]) v = 9.0f;
        fighter->UpdateObjectInteraction();
        fighter->attackOverrideActive = 0;
        if (c.kept) {
            EXPECT_EQ(fighter->m_arms.m_lastFreePosition[1][0], 9.0f) << "the shape touches the wall";
        } else {
            EXPECT_FLOAT_EQ(fighter->m_arms.m_lastFreePosition[1][0], 2.0f) << "clear: the pose follows";
        }
        // Empties the hand so the next case starts with nothing held.
        fighter->DropHeldObjects();
    }
    // The collision world is shared beyond this test, so the last wall must not stay in it.
    ct::reset_world(0);
}

}  // namespace held_objects_test
}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/effect/entity_highlight.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/wall.h"
#include "src/fighter/enemy.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_pre_physics.h"
#include "src/save_data/equipment_durability.h"
#include "src/save_data/game_data_stats.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/physics_world.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/wcs_writer.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/story/chapter_record.h"
#include "tests/support/challenge_record.h"
#include "src/reactive_object/reactive_static_collision.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "engine/collision/collision_world.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "src/file/file_stage_area.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area.h"
#include "tests/support/empty_stage_area_io.h"
#include "tests/support/stage_area_writer.h"

namespace {
namespace robj_entity_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

// An object whose body builder makes a sphere actor and, as the builder does for flying bodies, puts it
// into the settling group.
class BodyMakingObject : public reactive_object {
public:
    using reactive_object::reactive_object;
    // Does nothing without a body table or when the entry already holds an actor, so a second wake
    // makes no second body. bodiesMade counts the calls that got past this check.
    void CreateBody(CMesh*) override {
        if (body_block.bodies == nullptr || body_block.bodies[0] != nullptr) return;
        body_block.bodies[0] = ops::CreateActorShapeSphere(0, ct::sphere{ct::vec4{0, 0, 0, 0.2f}}, ct::vec4{0.15f, 0.8f, 0.33f, 0});
        if (body_block.bodies[0] != nullptr && (state & kObjFlying)) robj_actor::ToGroup(body_block.bodies[0], robj_actor::kSettleGroup, false);
        ++bodiesMade;
    }
    int32_t bodiesMade = 0;
};

class ReactiveEntity : public robj_test::World {
protected:
    void TearDown() override {
        // The slots hold plain pointers to fighters that the fixture owns, so they are emptied
        // before those fighters are destroyed with the fixture.
        slots.Reset();
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        for (reactive_object* o : owned) {
            // Objects from Make are deleted here; those from Spawn are left to the manager that
            // made them. An object leaves the active list before its delete, or the list would
            // keep a pointer to freed memory. The base tear-down comes after, so the world still
            // stands while the objects go.
            o->ReleaseAttachments();
            if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(o);
            delete o;
        }
        owned.clear();
        robj_test::World::TearDown();
    }
    static ArmsParameter Row(const char* name, int32_t durability, uint8_t weaponType = 1) {
        ArmsParameter r = rop_row(name);
        r.durability = durability;
        r.weapon_class = weaponType;
        // The value the landing test expects to be credited when the player's object breaks.
        r.points = 7;
        return r;
    }
    // Uses the manager's factory and places the object unrotated at the origin. The 1 is the spawn
    // mode; the test of the fighters' list passes 2 there.
    reactive_object* Spawn(const char* name) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key.data(), EntityVec4{}, rotation, 1, 0, 0, nullptr);
    }
    // An object of the kind built outside the factory, with a body table of one entry.
    BodyMakingObject* Make(const char* name) {
        const std::vector<uint8_t> key = KindKey(name);
        const int32_t kind = GetReactiveObjectKindIndex(key.data());
        const float rotation[4] = {0, 0, 0, 1};
        auto* o = new BodyMakingObject(EntityVec4{}, rotation, key.data(), GetReactiveObjectRow(kind), kind, 1, 0, 0);
        // The object gets its own row of the table, numbered by how many objects are owned before
        // it. It is set before OnSetup because CreateBody does nothing while there is no body
        // table.
        o->body_block.bodies = table[owned.size()];
        o->body_block.count = 1;
        // Listed before the set-up runs, so that TearDown frees the object whatever happens in it.
        owned.push_back(o);
        o->OnSetup();
        return o;
    }
    // Gives an object a live sphere actor.
    ops::ActorShape* GiveBody(reactive_object* o) {
        // Uses the upper half of the table, away from the rows that Make hands out: with one
        // object owned the row is 9, with two it is 10. With 16 rows this holds for up to seven
        // owned objects.
        ops::ActorShape*& slot = table[owned.size() + 8][0];
        slot = ops::CreateActorShapeSphere(0, ct::sphere{ct::vec4{0, 1, 0, 0.2f}}, ct::vec4{0.15f, 0.8f, 0.33f, 0});
        o->body_block.bodies = &slot;
        o->body_block.count = 1;
        return slot;
    }
    Enemy* PlaceFighter(int32_t slot, bool player) {
        FighterSpawnRecord r{};
        r.role = kRoleEnemy;
        // The vector keeps the fighter alive; the slot table below just gets its address, as the
        // player or as an ordinary fighter.
        fighters.push_back(std::make_unique<Enemy>(r));
        if (player)
            slots.SetPlayer(fighters.back().get(), slot);
        else
            slots.Place(slot, fighters.back().get());
        return fighters.back().get();
    }
    ops::ActorShape* table[16][1] = {};
    std::vector<reactive_object*> owned;
    std::vector<std::unique_ptr<Enemy>> fighters;
    zelk_test::TestFighterSlots slots;
    robj_test::TestModel drawModel{{"root"}};  // gives the objects a render record
};

TEST_F(ReactiveEntity, TakingSetsTheHoldersMaskBitAndNobodySetsNone) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    struct Case {
        uint8_t slot;
        uint32_t mask;
    };
    // Slot 31 is the top bit of the 32-bit mask. Slot 255 stands for nobody and must not be
    // shifted, so the mask stays 0.
    const Case cases[] = {{3, 1u << 3}, {31, 1u << 31}, {255, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.slot));
        // Objects taken in earlier cases have left their bits in the manager's mask.
        arms->holderMask = 0;
        reactive_object* o = Spawn("webat");
        ASSERT_NE(o, nullptr);
        // Set by hand, so that the check below shows that taking the object clears them.
        o->state |= kObjAtRest | kObjLandingPending;
        o->TakeIntoHand(c.slot);
        EXPECT_EQ(arms->holderMask, c.mask);
        EXPECT_EQ(o->holder_slot, c.slot);
        EXPECT_EQ(o->state & (kObjHeld | kObjHeldLook | kObjWantsUpdates), kObjHeld | kObjHeldLook | kObjWantsUpdates);
        EXPECT_EQ(o->state & (kObjAtRest | kObjLandingPending), 0u);
        EXPECT_NE(o->state & kObjListed, 0u) << "a taken object is on the update list";
    }
}

TEST_F(ReactiveEntity, ADropIsALandingOutsideChasesAndAlwaysForObjectsThatBreakOnLanding) {
    RopSpec spec;
    ArmsParameter breaks = Row("WEGLASS", 3);
    // This bit of flags_b marks a kind that breaks on landing.
    breaks.flags_b = 0x4000;
    spec.rows = {Row("WEBAT", 3), breaks};
    Start(spec);
    struct Case {
        const char* kind;
        int32_t chase, drop, carried;
        bool landing, breaksOnLanding;
    };
    // A landing is pending after a drop outside a chase, or whenever the object breaks on landing.
    // During a chase a dropped "webat" gets none, until the bit is already on the object itself;
    // "weglass" gets both bits even with drop 0, from its kind alone.
    const Case cases[] = {
        {"webat", 0, 1, 0, true, false},   {"webat", 0, 0, 0, false, false}, {"webat", 1, 1, 0, false, false},
        {"webat", 1, 1, 1, true, true},    {"weglass", 1, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.chase << c.drop << c.carried);
        EscapeMissionStandIn = c.chase;
        reactive_object* o = Spawn(c.kind);
        ASSERT_NE(o, nullptr);
        o->TakeIntoHand(4);
        // The bit can come from the object as well as from its kind, and Release has to keep it.
        if (c.carried) o->state |= kObjBreaksOnLanding;
        o->Release(c.drop);
        EXPECT_EQ((o->state & kObjLandingPending) != 0, c.landing);
        EXPECT_EQ((o->state & kObjBreaksOnLanding) != 0, c.breaksOnLanding);
        EXPECT_EQ(o->state & kObjHeld, 0u);
        EXPECT_EQ(o->state2 & (kObj2SleepRequested | kObj2Settling | kObj2AutoPickup),
                  kObj2SleepRequested | kObj2Settling | kObj2AutoPickup);
        EXPECT_EQ(o->holder_slot, 4) << "a drop keeps its holder until the landing";
    }
}

TEST_F(ReactiveEntity, TheLandingOfADropIsCreditedToTheDropperWhoIsThenForgotten) {
    RopSpec spec;
    spec.rows = {Row("WEBOTTLE", 1)};
    Start(spec);
    struct Case {
        bool player;
        int32_t points;
    };
    // The same slot is filled once by the player and once by an ordinary fighter; just the
    // player's break earns the row's 7 points.
    for (const Case& c : {Case{true, 7}, Case{false, 0}}) {
        SCOPED_TRACE(c.player);
        PlaceFighter(2, c.player);
        g_protagonistPoints = 0;
        BodyMakingObject* o = Make("webottle");
        o->CreateRenderFromModel(&drawModel.model);
        o->TakeIntoHand(2);
        o->Release(1);
        // An Update between the release and the landing must leave the holder slot alone, since
        // the landing needs it to find out who dropped the object.
        o->Update();
        EXPECT_EQ(o->holder_slot, 2);
        ops::ActorShape* actor = o->MainActor();
        ASSERT_NE(actor, nullptr) << "the release woke the object with a body";
        // No physics step runs in this test, so the contact bit is set by hand; PostUpdate reads
        // it as the first touch of the ground.
        actor->state |= robj_actor::kContactAny;
        o->PostUpdate();
        EXPECT_NE(o->state & kObjBroken, 0u) << "one point of durability lost at the landing";
        EXPECT_EQ(g_protagonistPoints, c.points);
        EXPECT_EQ(o->holder_slot, 255);
        // Empties slot 2 for the fighter of the next case.
        slots.Reset();
    }
}

TEST_F(ReactiveEntity, AVanishedHolderDropsWhatItHeldButNotWhatItHadDropped) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    reactive_object* held = Spawn("webat");
    reactive_object* dropped = Spawn("webat");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(dropped, nullptr);
    // No fighter was placed in slot 6, so for Update the holder is gone. The held object is let go
    // and forgets the slot, while the dropped one keeps 6 because its landing is still to come.
    held->TakeIntoHand(6);
    dropped->TakeIntoHand(6);
    dropped->Release(1);
    held->Update();
    dropped->Update();
    EXPECT_EQ(held->holder_slot, 255);
    EXPECT_EQ(held->state & kObjHeld, 0u);
    EXPECT_EQ(dropped->holder_slot, 6);
}

TEST_F(ReactiveEntity, AThrownBodyFliesInTheGroupOfItsWeaponClassAndOnlyClassSixSkipsSettling) {
    RopSpec spec;
    spec.rows = {Row("WESWORD", 3, 6), Row("WEBAT", 3, 1)};
    Start(spec);
    struct Case {
        const char* kind;
        uint32_t group;
        bool characterBits, settles;
    };
    // A class 6 body flies in the normal group with the character bits in its mask, and asks for
    // no sleep after landing. A class 1 body flies in the settling group without those bits and
    // stays in that group when it has landed.
    const Case cases[] = {{"wesword", robj_actor::kNormalGroup, true, false},
                          {"webat", robj_actor::kSettleGroup, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BodyMakingObject* o = Make(c.kind);
        o->CreateRenderFromModel(&drawModel.model);
        // Held by nobody: the throw needs a held object but no fighter.
        o->TakeIntoHand(255);
        const float v[4] = {0.1f, 0.05f, 0.0f, 0.0f}, spin[4] = {};
        // The 9 is kept in throw_arg for the length of the flight, and the landing sets it back to
        // 0.
        o->Throw(v, spin, 9, 0, 1, 0);
        ops::ActorShape* actor = o->MainActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(o->bodiesMade, 1);
        EXPECT_EQ(actor->GetGroup(), c.group);
        EXPECT_EQ((actor->GetMask() & robj_actor::kCharacterMaskBits) == robj_actor::kCharacterMaskBits, c.characterBits);
        EXPECT_EQ(o->state & (kObjFlying | kObjLandingPending | kObjThrowFlag | kObjStartTrack),
                  kObjFlying | kObjLandingPending | kObjThrowFlag | kObjStartTrack);
        EXPECT_EQ(o->throw_arg, 9u);
        // The first contact ends the flight; the group and the sleep request checked below are the
        // result of that landing.
        actor->state |= robj_actor::kContactAny;
        o->PostUpdate();
        EXPECT_EQ(o->state & kObjFlying, 0u);
        EXPECT_EQ(o->throw_arg, 0u);
        EXPECT_EQ((o->state2 & kObj2SleepRequested) != 0, c.settles);
        EXPECT_EQ(actor->GetGroup(), c.settles ? robj_actor::kSettleGroup : robj_actor::kNormalGroup);
        // The row gives 3 points and 20 is left after losing one, so a point counts as 10 units:
        // 30 at the start, less 10.
        EXPECT_EQ(o->durability, 20) << "the landing costs one point";
    }
}

TEST_F(ReactiveEntity, PlacingInTheWorldLetsAHeldObjectGoAndWakesALyingOne) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    struct Case {
        const char* what;
        bool held;
        int32_t slot;
        uint8_t holder;
    };
    // Both 255 and -1 mean nobody when passed in. The object stores 255 for it, and
    // HolderFighterSlot reports that as -1.
    const Case cases[] = {{"held, to nobody", true, 255, 255},
                          {"held, to nobody by -1", true, -1, 255},
                          {"lying dormant", false, 255, 255},
                          {"lying, to a fighter", false, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BodyMakingObject* o = Make("webat");
        o->CreateRenderFromModel(&drawModel.model);
        o->CreatePalettesFromModel(&drawModel.model);
        if (c.held) o->TakeIntoHand(3);
        // Gives the lying objects an earlier holder too, so that the result shows the slot being
        // replaced and not just left at its starting value.
        o->SetHolderSlot(3);
        // No body exists yet in any of the cases, so the one found afterwards was made by
        // PlaceInWorld.
        ASSERT_EQ(o->HasMainActor(), false);
        reactive_object::PlaceInWorld(o, c.slot);
        EXPECT_EQ(o->state & (kObjHeld | kObjDormant | kObjHeldLook), 0u);
        EXPECT_EQ(o->state & kObjLandingPending, 0u) << "laid down, not dropped: no landing to pay for";
        EXPECT_NE(o->state & kObjListed, 0u) << "on the manager's update list";
        EXPECT_TRUE(o->HasMainActor()) << "it lies with a body again";
        EXPECT_EQ(o->holder_slot, c.holder);
        EXPECT_EQ(o->HolderFighterSlot(), c.holder == 255 ? -1 : int32_t(c.holder));
        EXPECT_EQ(o->RenderRecord()->m_options & kMeshOptFixedOpacity, 0u) << "drawn as lying";
    }
    reactive_object::PlaceInWorld(nullptr, 255);  // nothing to place
}

TEST_F(ReactiveEntity, AStopEndsTheFlightWhereTheObjectIsAndKeepsWhoStoppedIt) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    BodyMakingObject* o = Make("webat");
    o->CreateRenderFromModel(&drawModel.model);
    o->TakeIntoHand(255);
    const float v[4] = {0.2f, 0.1f, 0.0f, 0.0f}, spin[4] = {};
    o->Throw(v, spin, 0, 0, 1, 0);
    ops::ActorShape* actor = o->MainActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(o->state & kObjFlying, 0u);
    ASSERT_EQ(actor->GetGroup(), robj_actor::kSettleGroup);
    // The fighter is entered while the object still flies; Stop must clear the flight without
    // clearing this slot.
    o->SetHolderSlot(4);
    o->Stop();
    EXPECT_EQ(o->state & kObjFlying, 0u);
    for (float x : o->velocity) EXPECT_EQ(x, 0.0f);
    // The object's velocity and its body's motion are separate. Clearing one alone would let the
    // body carry the object on.
    const ct::vec4 motion = actor->GetMotion();
    EXPECT_EQ(motion.x * motion.x + motion.y * motion.y + motion.z * motion.z, 0.0f) << "the body stops too";
    EXPECT_EQ(actor->GetGroup(), robj_actor::kNormalGroup);
    EXPECT_EQ(o->HolderFighterSlot(), 4) << "the fighter that stopped it kicks it next";
    // A stop of a lying object only clears what moved it.
    reactive_object* lying = Spawn("webat");
    ASSERT_NE(lying, nullptr);
    // This object has no flight to end, so the velocity is written directly to show that Stop
    // clears it all the same.
    lying->velocity[0] = 0.3f;
    lying->Stop();
    EXPECT_EQ(lying->velocity[0], 0.0f);
    EXPECT_EQ(lying->state & kObjFlying, 0u);
}

TEST_F(ReactiveEntity, TheStateResetForgetsTheHoldAndModeOneTheEquipmentSlot) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    // Both modes forget the holder, the homing and target slots and the flight. Mode 0 keeps
    // equipment slot 2 and its valid bit; mode 1 clears the bit and sets the slot to 7.
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        reactive_object* o = Spawn("webat");
        ASSERT_NE(o, nullptr);
        o->holder_slot = 3;
        o->homing_slot = 2;
        o->SetHolderSlot(3);
        o->SetTargetSlotOnce(6);
        o->SetEquipSlot(2);
        o->state |= kObjFlying;
        o->ResetState(mode);
        EXPECT_EQ(o->holder_slot, 255);
        EXPECT_EQ(o->homing_slot, 255);
        EXPECT_EQ(o->HolderFighterSlot(), -1);
        EXPECT_EQ(o->target_slot, 255);
        EXPECT_EQ(o->state2 & kObj2TargetValid, 0u);
        EXPECT_EQ(o->state & kObjFlying, 0u);
        EXPECT_EQ((o->state & kObjEquipSlotValid) != 0, mode == 0);
        EXPECT_EQ(o->equip_slot, mode == 0 ? 2 : 7);
    }
}

TEST_F(ReactiveEntity, TheModelCentreOffsetPlacesTheObjectUnderItsBodyAndItsPreviousPoint) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    reactive_object* o = Spawn("webat");
    ASSERT_NE(o, nullptr);
    robj_test::TestModel model({"root"});
    model.model.bounds[0][1] = 1.0f;  // the model's centre stands one above its origin
    model.model.bounds[0][3] = 0.6f;  // its bounding radius
    o->CreateRenderFromModel(&model.model);
    const EntityVec4 muzzle = o->GetMuzzlePosition();
    EXPECT_NEAR(muzzle.y, 1.0f, 1e-6f) << "the muzzle of a plain object is its world centre";
    EXPECT_FLOAT_EQ(muzzle.w, 0.6f) << "which carries the bounding radius";
    GiveBody(o);  // a body at (0, 1, 0): where the centre of an object at the origin lies
    // PostUpdate takes the pose back from the body. The body's centre is at y = 1 and the model's
    // centre stands 1 above its origin, so the object lands at y = 0; without the offset it would
    // rise by 1 here.
    o->PostUpdate();
    EntityVec4 p;
    o->GetPosition(&p);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f) << "the object stays under its body's centre, not on it";
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    // Without weapon-collision points the previous point is the previous centre.
    o->SetPosition(EntityVec4{4, 0, 0, 0});
    // The move keeps the old place as the previous one: the centre was at (0, 1, 0) and is now at
    // (4, 1, 0). Sweeps between two frames depend on this pair.
    const EntityVec4 before = o->GetPreviousPointPosition(0);
    EXPECT_NEAR(before.x, 0.0f, 1e-6f);
    EXPECT_NEAR(before.y, 1.0f, 1e-6f);
    const EntityVec4 now = o->GetPointPosition(0);
    EXPECT_NEAR(now.x, 4.0f, 1e-6f);
    EXPECT_NEAR(now.y, 1.0f, 1e-6f);
}

TEST_F(ReactiveEntity, AnAimedThrowPointsTheUpAxisAlongTheVelocity) {
    RopSpec spec;
    spec.rows = {Row("WEKNIFE", 3)};
    Start(spec);
    struct Case {
        float v[4];
        float up[3];
    };
    // Straight down is the special case: a turn from +y to -y has no single axis, and the object
    // is expected to stay upright. The other velocities, whatever their length, become the unit up
    // axis.
    const Case cases[] = {{{0.3f, 0, 0, 0}, {1, 0, 0}}, {{0, 0, -0.5f, 0}, {0, 0, -1}}, {{0, 2.0f, 0, 0}, {0, 1, 0}},
                          {{0, -2.0f, 0, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v[0] + 10 * c.v[1] + 100 * c.v[2]);
        reactive_object* o = Spawn("weknife");
        ASSERT_NE(o, nullptr);
        const float spin[4] = {};
        o->Throw(c.v, spin, 0, 1, 0, 0);
        EXPECT_NE(o->state & kObjAimed, 0u);
        const float* q = o->rotation;
        // Turns (0, 1, 0) by the quaternion (x, y, z, w). For a velocity along +x, q is (0, 0, -s,
        // s) with s the root of 0.5, so the first component is 2 * s * s = 1 and the second is 1 -
        // 2 * s * s = 0.
        const float up[3] = {2 * (q[0] * q[1] - q[2] * q[3]), 1 - 2 * (q[0] * q[0] + q[2] * q[2]),
                             2 * (q[1] * q[2] + q[0] * q[3])};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(up[i], c.up[i], 1e-5f) << i;
    }
}

TEST_F(ReactiveEntity, LeavingTheMeasuredWorldStartsTheFadeUnlessExempt) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    // A box centred on the origin that reaches 10 each way, written directly instead of being
    // measured.
    g_ReactiveWorldBounds.bounds = ct::set_bounds{ct::vec4{0, 0, 0, 0}, ct::vec4{10, 10, 10, 0}};
    struct Case {
        bool valid, exempt;
        float x, lifetime;
    };
    // The fade starts, with a lifetime of 120, just for x = 12 with a valid box and no exemption.
    // At x = 9 the object is inside, and without a valid box nothing counts as outside.
    const Case cases[] = {{true, false, 12, 120}, {true, false, 9, 0}, {true, true, 12, 0}, {false, false, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valid << c.exempt << c.x);
        g_ReactiveWorldBounds.valid = c.valid;
        BodyMakingObject* o = Make("webat");
        o->CreateRenderFromModel(&drawModel.model);
        if (c.exempt) o->state |= kObjNoWorldFade;
        ops::ActorShape* actor = GiveBody(o);
        // The body is moved, not the object: PostUpdate copies the body's pose to the object and
        // then compares it with the box.
        actor->SetPose(ct::vec4{c.x, 0, 0, 0}, ct::vec4{}, ct::vec4{0, 0, 0, 1}, 0);
        o->lifetime = 0.0f;
        o->PostUpdate();
        EXPECT_FLOAT_EQ(o->lifetime, c.lifetime);
    }
    g_ReactiveWorldBounds.valid = 1;
    // Constructing the layout is enough to clear the valid mark; nothing is loaded from the path
    // for this.
    CFileRObjLayout layout("data/reactive_obj/none.bin", 2, 0, 0);
    EXPECT_EQ(g_ReactiveWorldBounds.valid, 0) << "a new layout has the box measured again";
}

// A physics step over a collision world with nothing in it (between stages) keeps the box the last step
// measured: the objects lying inside it stay, those outside it still fade.
TEST_F(ReactiveEntity, AStepOverAnEmptyWorldKeepsTheLastMeasuredBox) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    // Starts from a blank box, so the valid mark checked below can have come from the first
    // physics step alone.
    g_ReactiveWorldBounds = ReactiveWorldBounds{};
    std::vector<uint8_t> block =
        zelk_test::write_kctd(zelk_test::kctd_single_leaf({{-5, -5, -5}, {5, 5, 5}, {0, 5, 0}}, {{0, 1, 2}}, {}));
    const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    ops::PhysicsFrameStep();
    ASSERT_EQ(g_ReactiveWorldBounds.valid, 1);
    // Copied by value, because the second step could otherwise change both sides of the
    // comparison.
    const ReactiveWorldBounds measured = g_ReactiveWorldBounds;
    // With its one set removed the collision world is empty, and the next step has nothing to
    // measure.
    ct::remove(set);
    ops::PhysicsFrameStep();
    EXPECT_EQ(g_ReactiveWorldBounds.valid, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_ReactiveWorldBounds.bounds.centre[k], measured.bounds.centre[k]) << k;
        EXPECT_EQ(g_ReactiveWorldBounds.bounds.half[k], measured.bounds.half[k]) << k;
    }
    struct Case {
        float x, lifetime;
    };
    // The triangle's corners lie between -5 and 5 on each axis, so an object at x = 3 is inside
    // the kept box and one at 40 is far outside and gets the fade of 120.
    for (const Case c : {Case{3, 0}, Case{40, 120}}) {
        SCOPED_TRACE(c.x);
        BodyMakingObject* o = Make("webat");
        o->CreateRenderFromModel(&drawModel.model);
        ops::ActorShape* actor = GiveBody(o);
        actor->SetPose(ct::vec4{c.x, 0, 0, 0}, ct::vec4{}, ct::vec4{0, 0, 0, 1}, 0);
        o->lifetime = 0.0f;
        o->PostUpdate();
        EXPECT_FLOAT_EQ(o->lifetime, c.lifetime);
    }
    // The box is global; blanking it keeps objects of later tests from being judged by it.
    g_ReactiveWorldBounds = ReactiveWorldBounds{};
}

// ---- Effect strategies.

class ReactiveEffects : public ReactiveEntity {
protected:
    // Adds a particle manager after the base set-up and gives it bodies for the effect ids listed
    // here. An effect added to a test needs its id in this list. Tests see the results through the
    // live count and the record of played ids.
    void SetUp() override {
        ReactiveEntity::SetUp();
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {33, 50, 61, 70, 71, 80, 81, 90});
    }
    size_t Live() const { return ptc->LiveCount(); }
    CActionPtcMan* ptc = nullptr;
    // Unrotated, with the translation (2, 3, 4) in elements 12 to 14, so an effect's own offset
    // shows up as a sum with it.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
};

TEST_F(ReactiveEffects, EachStrategyShowsOnItsOwnEvents) {
    using namespace reactive_effects;
    // The values index the after array, so their order must stay that of the calls in the loop.
    enum Event { kTaken, kReleased, kDropped, kLanded };
    struct Case {
        int32_t trigger;
        bool initially;
        bool after[4];  // active after taken, released, dropped, landed (in that order)
    };
    // One strategy goes through the four events in a row, so each column builds on the one before.
    // The can-pickup strategy starts on, goes off when taken, on at the release, off at the drop
    // and on again at the landing.
    const Case cases[] = {
        {kTriggerPickuped, false, {true, false, false, false}},
        {kTriggerAlways, true, {true, true, true, true}},
        {kTriggerThrown, false, {false, false, true, true}},
        {kTriggerCanPickup, true, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        std::unique_ptr<genericEffectBase> e(CreateEffectStrategy(c.trigger, 50, 0));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ((e->flags & kEffectActive) != 0, c.initially);
        e->OnTaken();
        EXPECT_EQ((e->flags & kEffectActive) != 0, c.after[kTaken]);
        e->OnReleased();
        EXPECT_EQ((e->flags & kEffectActive) != 0, c.after[kReleased]);
        e->OnDropped();
        EXPECT_EQ((e->flags & kEffectActive) != 0, c.after[kDropped]);
        e->OnLanded();
        EXPECT_EQ((e->flags & kEffectActive) != 0, c.after[kLanded]);
    }
    EXPECT_EQ(CreateEffectStrategy(4, 50, 0), nullptr) << "types other code plays make no strategy";
}

TEST_F(ReactiveEffects, PlacementStartsOneInstanceWithTheColourAndMovesIt) {
    using namespace reactive_effects;
    // The colour word reads red, green, blue from the top: 0xFF gives 1, 0x80 is 128 of 255, and
    // 0x00 gives 0.
    std::unique_ptr<genericEffectBase> e(CreateEffectStrategy(kTriggerAlways, 61, 0xFF8000));
    e->offset[1] = 1.0f;
    // The first Place starts the instance. The offset of 1 is added to the matrix's y of 3, which
    // gives the 4 checked below.
    e->Place(identity);
    ASSERT_EQ(Live(), 1u);
    CPtcInstance* p = e->Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_effectId, 61u);
    EXPECT_FLOAT_EQ(p->m_colour[0], 1.0f);
    EXPECT_NEAR(p->m_colour[1], 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p->m_colour[2], 0.0f);
    EXPECT_FLOAT_EQ(p->m_matrix[13], 4.0f) << "the offset is carried by the object's matrix";
    float moved[16];
    std::memcpy(moved, identity, sizeof moved);
    moved[12] = 10.0f;
    // A second Place finds the running instance and moves it, so the pointer taken earlier stays
    // valid and the live count stays 1.
    e->Place(moved);
    EXPECT_EQ(Live(), 1u);
    EXPECT_FLOAT_EQ(p->m_matrix[12], 10.0f);
    e.reset();
    EXPECT_EQ(Live(), 0u) << "deleting the strategy stops its instance";
}

TEST_F(ReactiveEffects, ASpawnBurstPlaysOnceAndASuppressedEffectStartsHidden) {
    using namespace reactive_effects;
    std::unique_ptr<genericEffectBase> spawn(CreateEffectStrategy(kTriggerSpawn, 70, 0));
    // The first call plays the burst and switches the strategy off; the second then has nothing to
    // start.
    spawn->Place(identity);
    spawn->Place(identity);
    EXPECT_EQ(ptc->m_played.size(), 1u);
    EXPECT_EQ(spawn->flags & kEffectActive, 0u);
    std::unique_ptr<genericEffectBase> hidden(CreateEffectStrategy(kTriggerThrown, 71, 0));
    // Hiding and being active are separate: the drop activates the effect and Place starts its
    // instance, but the instance stays invisible until Unsuppress.
    hidden->Suppress();
    hidden->OnDropped();
    hidden->Place(identity);
    ASSERT_NE(hidden->Instance(), nullptr);
    EXPECT_EQ(hidden->Instance()->m_visible, 0);
    hidden->Unsuppress();
    EXPECT_EQ(hidden->Instance()->m_visible, 1);
}

TEST_F(ReactiveEffects, AnAttackShowsForAtLeastOneFrameAndASecondAttackStartsAFreshInstance) {
    using namespace reactive_effects;
    struct Case {
        float frames;
        int32_t shown;
    };
    // An attack of 0.2 frames is still shown for one tick, one of 3.0 for three.
    for (const Case& c : {Case{0.2f, 1}, Case{3.0f, 3}}) {
        SCOPED_TRACE(c.frames);
        genericEffectAttacking e(80, 0);
        e.OnAttack(c.frames);
        int32_t ticks = 0;
        // The bound of 10 ticks ends the loop if the countdown should never run out.
        while (e.countdown > 0.0f && ticks < 10) {
            e.Tick();
            ++ticks;
            // The strategy has to stay active up to the last tick, which is the one that switches
            // it off.
            if (ticks < c.shown) {
                EXPECT_NE(e.flags & kEffectActive, 0u) << ticks;
            }
        }
        EXPECT_EQ(ticks, c.shown) << "frames of the group-0 step until it stops";
        EXPECT_EQ(e.flags & kEffectActive, 0u);
    }
    genericEffectAttacking e(81, 0);
    // Place after Tick makes the instance. The second attack begins while the first, of two
    // frames, has had one tick, and must not go on with the old instance; both starts appear in
    // the played record.
    e.OnAttack(2.0f);
    e.Tick();
    e.Place(identity);
    CPtcInstance* first = e.Instance();
    ASSERT_NE(first, nullptr);
    e.OnAttack(2.0f);
    e.Tick();
    e.Place(identity);
    EXPECT_NE(e.Instance(), nullptr);
    EXPECT_NE(e.Instance(), first);
    EXPECT_EQ(ptc->m_played.size(), 2u);
}

TEST_F(ReactiveEffects, TheGlintOfAnObjectGoesWhileItIsHeldOrFliesAndReturnsAtItsLanding) {
    RopSpec spec;
    ArmsParameter row = Row("WEBAT", 5);
    row.model = 0;
    constexpr int32_t first = reactive_object::kFirstEntryEffect;
    // Entry 0 is the glint, in its own colour (blue, green, red); entry 2 has a trigger but no particle.
    row.effect_slots[0] = reactive_effects::kTriggerCanPickup;
    // An entry takes two words in effect_slots, its trigger first, so entry 0 starts at 0 and
    // entry 2 at 4. Ids and colours have one element for an entry, counted from first.
    row.effect_slots[1] = 0;
    row.effect_ids[first + 0] = 90;
    std::memcpy(row.effect_colours[first + 0], "\x33\x66\xFF\x00", 4);
    row.effect_slots[4] = reactive_effects::kTriggerAlways;
    // The object's own particles (its break one among them) come before the entries' and belong to none
    // of them.
    row.effect_ids[0] = 80;
    // If entries were read without the shift by first, entry 0 would find 80 and entry 2 would
    // find 33. These two ids make such a mix-up visible.
    row.effect_ids[2] = 33;
    std::memcpy(row.effect_colours[0], "\xFF\x00\x00\x00", 4);
    spec.rows = {row};
    spec.models = {robj_test::NamedModel("bat")};
    Start(spec, false, {"bat"});
    BodyMakingObject* o = Make("webat");
    // Lets the pending loads finish; the set-up can complete only with the model there.
    Settle();
    ASSERT_EQ(o->TryFinishSetup(), 1) << "the set-up completes once the model has arrived";
    ASSERT_NE(o->effects[0], nullptr);
    EXPECT_EQ(o->effects[1], nullptr);
    EXPECT_EQ(o->effects[2], nullptr) << "an entry without a particle of its own makes no strategy";
    EXPECT_EQ(o->effects[3], nullptr);
    EXPECT_TRUE(o->OwnsEffect(90)) << "its strategies' effect ids are its own";
    EXPECT_FALSE(o->OwnsEffect(91));
    EXPECT_FALSE(o->OwnsEffect(-1));
    o->PlaceEffects();
    EXPECT_EQ(Live(), 1u) << "on while it lies in the world";
    ASSERT_NE(o->effects[0]->Instance(), nullptr);
    EXPECT_EQ(o->effects[0]->Instance()->m_effectId, 90u);
    // The stored bytes are blue 0x33, green 0x66 and red 0xFF. As red, green, blue they give 255,
    // 102 and 51 of 255, that is 1.0, 0.4 and 0.2.
    EXPECT_FLOAT_EQ(o->effects[0]->Instance()->m_colour[0], 1.0f) << "the entry's own colour word";
    EXPECT_FLOAT_EQ(o->effects[0]->Instance()->m_colour[1], 0.4f);
    EXPECT_FLOAT_EQ(o->effects[0]->Instance()->m_colour[2], 0.2f);
    o->TakeIntoHand(255);
    EXPECT_EQ(Live(), 0u);
    const float v[4] = {0.1f, 0, 0, 0}, spin[4] = {};
    o->Throw(v, spin, 0, 0, 0, 0);
    o->PlaceEffects();
    EXPECT_EQ(Live(), 0u) << "off in flight";
    // The throw gave the object a body; its first contact is set by hand, and PostUpdate handles
    // the landing and places the effects again.
    o->MainActor()->state |= robj_actor::kContactAny;
    o->PostUpdate();
    EXPECT_EQ(Live(), 1u) << "on again at the first contact";
    // Deactivating hides the instance without stopping it, so Reactivate can show the same one
    // again.
    o->Deactivate();
    EXPECT_EQ(o->effects[0]->Instance()->m_visible, 0);
    o->Reactivate();
    EXPECT_EQ(o->effects[0]->Instance()->m_visible, 1);
    o->ReleaseAttachments();
    EXPECT_EQ(o->effects[0], nullptr);
    EXPECT_EQ(Live(), 0u);
    // This object is the one entry in owned. It is taken off the list before the delete, as
    // TearDown would otherwise delete it a second time.
    owned.pop_back();
    delete o;
}

// ---- Attachment points.

TEST_F(ReactiveEntity, AttachmentPointsAreCarriedByTheirNodeAndNeverReadPastTheNodeTables) {
    RopSpec spec;
    spec.rows = {rop_row("WEGUN", 0)};
    spec.models = {robj_test::NamedModel("gun")};
    // The first value of a record is its kind: 0 is a point, 1 a volume. The list holds a point of
    // radius 0.25, a volume of size (1, 2, 2) and a point of radius 0.5.
    spec.models[0].collision = zelk_test::wcs_build(
        {zelk_test::WcsRecord{0, 0, {1, 0, 0}, 0.25f}, zelk_test::WcsRecord{1, 0, {0, 0, 0}, 0, {0, 0, 0, 1}, {1, 2, 2}},
         zelk_test::WcsRecord{0, 0, {0, 0, 2}, 0.5f}},
        true, true);
    Start(spec, false, {"gun"});
    BodyMakingObject* o = Make("wegun");
    Settle();
    EXPECT_EQ(o->TryFinishSetup(), 1);
    o->SetPosition(EntityVec4{10, 0, 0, 0});
    ASSERT_NE(o->body_block.palettes[0], nullptr) << "the set-up built the palettes";
    // One node palette moving its node up by 5, and a node table shorter than the record list.
    float node[1][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1}};
    int32_t nodes[1] = {0};
    // Replaces the palettes from the set-up, so that the node's place is known exactly.
    o->body_block.palettes[0] = o->body_block.palettes[1] = node;
    o->body_count = 1;
    o->body_block.attach_nodes = nodes;
    // One node entry for three records: looking up record 1 or 2 in this table would read past its
    // end, so the count has to be checked.
    o->body_block.attach_count = 1;
    // Two points, one volume and no frame make three. Points and volumes are numbered within their
    // own kind, so point 1 is record 2.
    EXPECT_EQ(o->GetAttachCount(), 3);
    EXPECT_EQ(o->GetPointCount(), 2);
    EXPECT_EQ(o->GetVolumeCount(), 1);
    EXPECT_EQ(o->GetFrameCount(), 0);
    EXPECT_EQ(o->GetAttachKind(1), 1);
    // An index beyond the list is answered with -1.
    EXPECT_EQ(o->GetAttachKind(7), -1);
    const EntityVec4 first = o->GetPointPosition(0);
    // The record's (1, 0, 0) is raised by the node's 5. The object's x of 10 does not enter,
    // because the palette matrix is already a world matrix.
    EXPECT_FLOAT_EQ(first.x, 1.0f);
    EXPECT_FLOAT_EQ(first.y, 5.0f);
    EXPECT_FLOAT_EQ(first.w, 0.25f);
    // Record 2 has no node entry: the object's own transform carries it.
    const EntityVec4 second = o->GetPointPosition(1);
    EXPECT_FLOAT_EQ(second.x, 10.0f);
    EXPECT_FLOAT_EQ(second.z, 2.0f);
    EXPECT_FLOAT_EQ(second.w, 0.5f);
    o->bounds = EntityVec4{0.7f, 0.7f, 0.7f, 0.7f};
    EXPECT_FLOAT_EQ(o->GetPointPosition(5).w, 0.7f) << "no such point: the centre with the bounding radius";
    float volume[12] = {};
    // The caller's buffer is filled and returned.
    ASSERT_EQ(o->GetVolume(0, volume), volume);
    EXPECT_FLOAT_EQ(volume[0], 10.0f) << "no node entry for the volume's record either";
    // The size (1, 2, 2) has the length 3, the root of 1 + 4 + 4.
    EXPECT_FLOAT_EQ(volume[3], 3.0f) << "w is the length of the size vector";
    float untouched[16] = {9};
    // The model has no frame record, so the buffer is left as it was.
    o->GetFrame(0, untouched);
    EXPECT_EQ(untouched[0], 9.0f);
    // A pinned object reports no attachments at all, although its records are still loaded.
    o->state |= kObjPinned;
    EXPECT_EQ(o->GetAttachCount(), 0);
    EXPECT_EQ(o->GetPointCount(), 0);
}

TEST_F(ReactiveEntity, AnObjectMeetsAWallWhenItsPlacedModelBoxCrossesTheWallsQuadrangle) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 5)};
    Start(spec);
    ct::reset_world(0);
    // A wall 2 high across x at z = 0.2; the model's box has half extents of 0.25.
    Wall wall(EntityVec4{-2, 0, 0.2f, 0}, EntityVec4{2, 0, 0.2f, 0}, 2.0f, 0, kWallCollisionKind);
    ASSERT_NE(wall.Quad(), nullptr);
    BodyMakingObject* o = Make("webat");
    EXPECT_FALSE(o->OverlapsWall(&wall)) << "no model yet: nothing to meet the wall with";
    o->CreateRenderFromModel(&drawModel.model);
    struct Case {
        float z;
        bool meets;
    };
    // The box reaches 0.25 from the object's z and the wall stands at 0.2. At 0.0 and 0.4 the
    // distance is 0.2 and they cross; at 0.5 and -0.1 it is 0.3 and they do not.
    for (const Case c : {Case{0.0f, true}, Case{0.4f, true}, Case{0.5f, false}, Case{-0.1f, false}}) {
        SCOPED_TRACE(c.z);
        o->SetPosition(EntityVec4{0, 0.5f, c.z, 0});
        EXPECT_EQ(o->OverlapsWall(&wall), c.meets);
    }
    EXPECT_FALSE(o->OverlapsWall(nullptr));
    wall.ReleaseAttachments();  // its box and render record, as the registry's removal would
}

TEST_F(ReactiveEntity, AStrikingPointSweptThroughATargetPartHitsItAtTheContact) {
    RopSpec spec;
    spec.rows = {rop_row("WESIGN", 0), rop_row("WEBOTTLE", 1)};
    spec.models = {robj_test::NamedModel("sign"), robj_test::NamedModel("bottle")};
    // The sign: a volume (half extents 1, 2, 2) at its centre and a point of radius 0.5 two units ahead; the
    // bottle strikes with one point of radius 0.25.
    spec.models[0].collision = zelk_test::wcs_build(
        {zelk_test::WcsRecord{1, -1, {0, 0, 0}, 0, {0, 0, 0, 1}, {1, 2, 2}}, zelk_test::WcsRecord{0, -1, {0, 0, 4}, 0.5f}},
        true, true);
    spec.models[1].collision = zelk_test::wcs_build({zelk_test::WcsRecord{0, -1, {0, 0, 0}, 0.25f}}, true, true);
    Start(spec, false, {"sign", "bottle"});
    BodyMakingObject* sign = Make("wesign");
    BodyMakingObject* bottle = Make("webottle");
    Settle();
    ASSERT_EQ(sign->TryFinishSetup(), 1);
    ASSERT_EQ(bottle->TryFinishSetup(), 1);
    sign->SetPosition(EntityVec4{10, 0, 0, 0});
    // The volume and the point can both be struck, so the sign has two target parts, while just
    // its point can strike.
    ASSERT_EQ(sign->TargetPartCount(), 2);
    ASSERT_EQ(bottle->StrikingPartCount(), 1);
    EXPECT_EQ(sign->StrikingPartCount(), 1) << "only point records strike";
    struct Case {
        const char* what;
        EntityVec4 from, to;
        int32_t part;
        bool hit;
        float contactX, directionX;
    };
    // The bottle's radius of 0.25 is added to the target. The volume's top is at 2, so a path at
    // 2.2 grazes it and one at 2.3 misses. The point reaches 0.5 + 0.25 = 0.75, so 0.8 beside it
    // misses and a rest at 0.7 touches; that contact lies on the point's surface at 10.5, with the
    // direction back towards it.
    const Case cases[] = {
        {"through the volume", {7, 0, 0, 0}, {13, 0, 0, 0}, 0, true, 10.0f, 1.0f},
        {"over the volume", {7, 2.3f, 0, 0}, {13, 2.3f, 0, 0}, 0, false, 0, 0},
        {"grazing its top", {7, 2.2f, 0, 0}, {13, 2.2f, 0, 0}, 0, true, 10.0f, 1.0f},
        {"past the point", {7, 0, 4, 0}, {13, 0, 4, 0}, 1, true, 10.0f, 1.0f},
        {"beside the point", {7, 0, 4.8f, 0}, {13, 0, 4.8f, 0}, 1, false, 0, 0},
        {"resting against the point", {10.7f, 0, 4, 0}, {10.7f, 0, 4, 0}, 1, true, 10.5f, -1.0f},
        {"no such part", {7, 0, 0, 0}, {13, 0, 0, 0}, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two calls make the sweep: the first position becomes the previous one when the second is
        // set. Equal positions give an object at rest.
        bottle->SetPosition(c.from);
        bottle->SetPosition(c.to);
        float point[3] = {}, direction[3] = {};
        ASSERT_EQ(bottle->SweepPartAgainst(sign, c.part, 0, point, direction), c.hit);
        // After a miss the point and the direction carry no result, so they are not compared.
        if (!c.hit) continue;
        EXPECT_NEAR(point[0], c.contactX, 1e-4f);
        EXPECT_NEAR(direction[0], c.directionX, 1e-4f);
    }
    float point[3], direction[3];
    EXPECT_FALSE(bottle->SweepPartAgainst(bottle, 0, 0, point, direction)) << "never against itself";
    EXPECT_FALSE(bottle->SweepPartAgainst(sign, 0, 1, point, direction)) << "the bottle has one striking point";
}

TEST_F(ReactiveEntity, AKindWithItsOwnCollisionSetIsOnePartStruckAtItsModelBoxWhereverItLies) {
    // The collision world is shared by the whole program, so it is emptied before the test and
    // again at its end.
    ct::reset_world(0);
    RopSpec spec;
    spec.rows = {rop_row("WECRATE", 0), rop_row("WEBOTTLE", 1)};
    // An index into coli_sets; with a set of its own the kind no longer uses its model's records.
    spec.rows[0].coli_set = 0;
    spec.coli_sets = {"coli/crate_coli.bin"};
    spec.models = {robj_test::NamedModel("crate"), robj_test::NamedModel("bottle")};
    // Weapon-collision records of the crate's model are never its parts: the collision set stands for them.
    spec.models[0].collision = zelk_test::wcs_build(
        {zelk_test::WcsRecord{0, -1, {0, 0, 0}, 0.5f}, zelk_test::WcsRecord{1, -1, {0, 0, 0}, 0, {0, 0, 0, 1}, {1, 1, 1}}},
        true, true);
    spec.models[1].collision = zelk_test::wcs_build({zelk_test::WcsRecord{0, -1, {0, 0, 0}, 0.25f}}, true, true);
    const std::vector<uint8_t> floor =
        zelk_test::write_kctd(zelk_test::kctd_single_leaf({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{0, 1, 2}}, {}));
    Start(spec, false, {"crate", "bottle"}, {}, {{"object/crate_coli.bin", std::string(floor.begin(), floor.end())}});
    BodyMakingObject* crate = Make("wecrate");
    BodyMakingObject* bottle = Make("webottle");
    Settle();
    ASSERT_EQ(crate->TryFinishSetup(), 1);
    ASSERT_EQ(bottle->TryFinishSetup(), 1);
    ASSERT_NE(GetReactiveObjectCollisionSet(crate->kind), nullptr);
    ASSERT_FALSE(crate->HasCollisionHandle()) << "lying free: its set is not placed in the world";
    crate->SetPosition(EntityVec4{10, 0, 0, 0});
    // The whole collision set counts as one part, of kind 3, so the point, volume and frame counts
    // are 0 although the model carries a point and a volume.
    EXPECT_EQ(crate->GetAttachCount(), 1);
    EXPECT_EQ(crate->GetAttachKind(0), 3);
    EXPECT_EQ(crate->GetPointCount(), 0);
    EXPECT_EQ(crate->GetVolumeCount(), 0);
    EXPECT_EQ(crate->GetFrameCount(), 0);
    ct::orbox box{};
    ASSERT_TRUE(crate->GetModelBox(&box));
    struct Case {
        const char* what;
        float dy;
        bool hit;
    };
    // The second path runs 2 above the top of the box, well beyond the bottle's radius of 0.25.
    for (const Case c : {Case{"through the box", 0.0f, true}, Case{"high over it", box.half.y + 2.0f, false}}) {
        SCOPED_TRACE(c.what);
        const float y = box.centre.y + c.dy;
        // The sweep starts 2 before the near face and ends 2 behind the far one, so it passes
        // right through the box.
        bottle->SetPosition(EntityVec4{box.centre.x - box.half.x - 2.0f, y, box.centre.z, 0});
        bottle->SetPosition(EntityVec4{box.centre.x + box.half.x + 2.0f, y, box.centre.z, 0});
        float point[3] = {}, direction[3] = {};
        ASSERT_EQ(bottle->SweepPartAgainst(crate, 0, 0, point, direction), c.hit);
        if (c.hit) {
            EXPECT_NEAR(point[0], box.centre.x - box.half.x, 1e-3f) << "at the box's near face";
        }
    }
    ct::reset_world(0);
}

}  // namespace robj_entity_test
}  // namespace

namespace {
namespace robj_entity_test {

TEST_F(ReactiveEntity, TheStoryStretchPinsItsPropsAndTheFirstOnlyAwayFromItsSpot) {
    RopSpec spec;
    spec.rows = {Row("REBENCH", -1, 0), Row("RESIGN", -1, 0)};
    Start(spec);
    // The keys are globals that the test fills in for its own kinds and clears again at the end.
    MakeUpperNameKey16("REBENCH", g_StoryPinnedAwayPropKindKey);
    MakeUpperNameKey16("RESIGN", g_StoryPinnedPropKindKey);
    struct Case {
        const char* kind;
        float dx;
        bool story, pinned;
    };
    const Case cases[] = {{"rebench", 3.0f, true, false}, {"rebench", 3.01f, true, true},
                          {"rebench", 3.01f, false, false}, {"resign", 0.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.dx << c.story);
        // The story stretch is flag 915 set while flag 916 is clear. With 915 clear the same place
        // pins nothing.
        CScenarioState::SetNamedFlag(915, c.story ? 1 : 0);
        CScenarioState::SetNamedFlag(916, 0);
        const std::vector<uint8_t> key = KindKey(c.kind);
        const float rotation[4] = {0, 0, 0, 1};
        // The spot is x = -17.62, z = -73.3, and the object is put 4 away from it in z. With dx =
        // 3 the distance is exactly 5 and it stays free; with 3.01 it is just above 5 and it is
        // pinned. The second kind is pinned at any distance, here 4.
        const EntityVec4 at{-17.62f + c.dx, 0.0f, -73.3f + 4.0f, 0.0f};
        reactive_object* o = arms->SpawnObjectAt(key.data(), at, rotation, 1, 0, 0, nullptr);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ((o->state & kObjPinned) != 0, c.pinned);
        EXPECT_NE(o->state & kObjDormant, 0u) << "a new object has no body yet";
    }
    CScenarioState::SetNamedFlag(915, 0);
    std::memset(g_StoryPinnedAwayPropKindKey, 0, 16);
    std::memset(g_StoryPinnedPropKindKey, 0, 16);
}

// A drawn object with one volume.
class OneVolumeObject : public BodyMakingObject {
public:
    using BodyMakingObject::BodyMakingObject;
    int32_t GetVolumeCount() override { return 1; }
    // Twelve floats: the centre, the half extents and the rotation as a quaternion, each with four
    // values. It lets an object have a volume without weapon-collision records in its model.
    float* GetVolume(int32_t, float* v) override {
        const float record[12] = {0, 0.25f, 0, 0, 0.5f, 0.25f, 0.5f, 0, 0, 0, 0, 1};
        std::memcpy(v, record, sizeof record);
        return v;
    }
};

TEST_F(ReactiveEntity, AFixedObjectStandsInTheCollisionWorldWhileAwakeAndOnlyThen) {
    RopSpec spec;
    spec.rows = {Row("RECRATE", -1, 0)};
    Start(spec);
    ct::reset_world(0);
    const std::vector<uint8_t> key = KindKey("recrate");
    const int32_t kind = GetReactiveObjectKindIndex(key.data());
    const float rotation[4] = {0, 0, 0, 1};
    // Built by hand because Make creates the plain subclass. It still goes into owned, so TearDown
    // deletes it.
    auto* o = new OneVolumeObject(EntityVec4{}, rotation, key.data(), GetReactiveObjectRow(kind), kind, 1, 0, 0);
    o->body_block.bodies = table[0];
    o->body_block.count = 1;
    owned.push_back(o);
    o->CreateRenderFromModel(&drawModel.model);
    // This bit makes the object a fixed one: waking it then places its volumes in the collision
    // world instead of giving it a moving body.
    o->state |= kObjRestricted;
    o->Activate();
    EXPECT_EQ(o->state & kObjDormant, 0u);
    ASSERT_EQ(o->collision_parts.size(), 1u);
    EXPECT_EQ(o->MainActor(), nullptr) << "a fixed object has no moving body";
    EXPECT_EQ(arms->fixedObjects.size(), 1u);
    // The handle belongs to the current collision part and is good only until Sleep takes that
    // part out of the world.
    const int32_t handle = o->collision_parts[0]->handles[0];
    EXPECT_TRUE(o->HasStaticPrimitive(handle));
    EXPECT_FALSE(o->HasStaticPrimitive(-1));
    // Sleep must undo both entries, the parts in the collision world and the object's place in the
    // manager's list of fixed objects.
    o->Sleep();
    EXPECT_NE(o->state & kObjDormant, 0u);
    EXPECT_TRUE(o->collision_parts.empty());
    EXPECT_TRUE(arms->fixedObjects.empty());
    o->RefreshBody();
    EXPECT_EQ(o->collision_parts.size(), 1u) << "the weapons manager's refresh fixes it again";
    // Taking the object also clears the fixed bit, so a later wake treats it as movable.
    o->TakeIntoHand(1);
    EXPECT_TRUE(o->collision_parts.empty()) << "a taken object leaves the collision world";
    EXPECT_EQ(o->state & kObjRestricted, 0u);
    ct::reset_world(0);
}

TEST_F(ReactiveEntity, EffectIdsAreFoundByTriggerAndHitEffectsByTheFirstMatchingRule) {
    RopSpec spec;
    ArmsParameter row = Row("WEPIPE", 3);
    // Pairs with the trigger first: entries 0 to 3 have the triggers 14, 15, 15 and 17.
    const int32_t slots[8] = {14, 0, 15, 0, 15, 0, 17, 0};
    // The object's own four particles, then entries 0-3 (entry 1 without one).
    const int32_t ids[8] = {70, 71, 72, 73, 40, -1, 42, 43};
    std::memcpy(row.effect_slots, slots, sizeof slots);
    std::memcpy(row.effect_ids, ids, sizeof ids);
    row.flags_a = 0x40 | 0x80 | 0x200;
    spec.rows = {row};
    Start(spec);
    reactive_object* o = Spawn("wepipe");
    ASSERT_NE(o, nullptr);
    struct Case {
        uint32_t hit;
        int32_t id;
    };
    // Bit 0x8 leads to trigger 14 and id 40, 0x10 to trigger 15 and id 42, 0x40 to trigger 17 and
    // id 43. In 0x18 two bits match and the earlier rule wins, giving 40. A hit without a matching
    // rule gives -1.
    const Case cases[] = {{0x8, 40}, {0x10, 42}, {0x18, 40}, {0x20, -1}, {0x40, 43}, {0x1, -1}};
    for (const Case& c : cases) EXPECT_EQ(o->GetHitEffectId(c.hit), c.id) << c.hit;
    EXPECT_EQ(reactive_object::GetEffectIdOfTrigger(o, 15), 42) << "the entry with id -1 is passed over";
    EXPECT_EQ(reactive_object::GetEffectIdOfTrigger(o, 5), -1);
}

TEST_F(ReactiveEntity, ModeTwoObjectsAreListedForTheFightersUntilTheyGo) {
    RopSpec spec;
    ArmsParameter item = Row("WEITEM", 3);
    // Kinds with this bit are kept off the list even when they are spawned in mode 2.
    item.flags_a = 0x1000;
    spec.rows = {Row("WEBAT", 3), item};
    Start(spec);
    const float rotation[4] = {0, 0, 0, 1};
    const std::vector<uint8_t> bat = KindKey("webat"), itemKey = KindKey("weitem");
    reactive_object* listed = arms->SpawnObjectAt(bat.data(), EntityVec4{}, rotation, 2, 0, 0, nullptr);
    reactive_object* notItem = arms->SpawnObjectAt(itemKey.data(), EntityVec4{}, rotation, 2, 0, 0, nullptr);
    reactive_object* other = arms->SpawnObjectAt(bat.data(), EntityVec4{}, rotation, 1, 0, 0, nullptr);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(notItem, nullptr);
    ASSERT_NE(other, nullptr);
    // Of the three objects just one has both mode 2 and a kind without the item bit.
    ASSERT_EQ(arms->modeTwoObjects.size(), 1u);
    EXPECT_EQ(arms->modeTwoObjects[0], listed);
    EXPECT_NE(listed->state2 & kObj2ModeTwoListed, 0u);
    // The list holds plain pointers, so an object has to be taken off it when it is deleted.
    arms->DeleteEntity(listed);
    EXPECT_TRUE(arms->modeTwoObjects.empty());
}

}  // namespace robj_entity_test
}  // namespace

namespace {
namespace robj_entity_test {

TEST_F(ReactiveEntity, KnockingOverTheStoryWeaponDuringItsChaseSetsTheStoryFlag) {
    RopSpec spec;
    spec.rows = {Row("WEPOLE", 3), Row("WEBAT", 3)};
    Start(spec);
    MakeUpperNameKey16("WEPOLE", g_StoryKnockWeaponKindKey);
    // The chase, the challenge record and flag 5 stay the same for the whole test; the cases
    // change the kind, the chase's state byte and the pose.
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    ScopedChallengeRecord challenge(3, 0);
    CScenarioState::SetNamedFlag(5, 1);
    // With z and w both at the root of 0.5 the quaternion is a turn of 90 degrees about z, which
    // lays the upright axis level.
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* kind;
        uint8_t chaseState;
        float rotation[4];
        bool flagged;
    };
    const Case cases[] = {
        {"wepole", 0x2, {0, 0, s, s}, true},   // lying on its side
        {"wepole", 0x2, {0, 0, 0, 1}, false},  // upright
        {"wepole", 0xA, {0, 0, s, s}, false},  // the chase is past that stretch
        {"webat", 0x2, {0, 0, s, s}, false},   // another kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << int(c.chaseState) << c.rotation[3]);
        // The flag stays set once it has been set, so it is cleared before each case.
        CScenarioState::SetNamedFlag(1407, 0);
        chase->stateByte = c.chaseState;
        BodyMakingObject* o = Make(c.kind);
        o->CreateRenderFromModel(&drawModel.model);
        // The body lies as the case says: the post-update takes its pose.
        GiveBody(o)->SetOrientation(ct::vec4{c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]});
        o->PostUpdate();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1407, 1) != 0, c.flagged);
    }
    CScenarioState::SetNamedFlag(5, 0);
    CScenarioState::SetNamedFlag(1407, 0);
    std::memset(g_StoryKnockWeaponKindKey, 0, 16);
}

}  // namespace robj_entity_test
}  // namespace

namespace {
namespace robj_entity_test {

TEST_F(ReactiveEffects, ImpactsStayQuietUntilARealContactAndThenPlayAtMostEveryTwelveFrames) {
    RopSpec spec;
    ArmsParameter row = Row("WECAN", 50);
    // The last of the object's own four particles is the one played on impacts.
    row.effect_ids[3] = 33;
    spec.rows = {row};
    Start(spec);
    BodyMakingObject* o = Make("wecan");
    o->CreateRenderFromModel(&drawModel.model);
    ops::ActorShape* actor = GiveBody(o);
    ops::ActorShape* other = ops::CreateActorShapeSphere(0, ct::sphere{ct::vec4{0, 0, 0, 0.2f}}, ct::vec4{0.15f, 0.8f, 0.33f, 0});
    ASSERT_NE(other, nullptr);
    // The body's support tells what it rests on, and the user word of that body tells what kind of
    // thing it is.
    actor->Body()->support = other->Body();
    const auto frame = [&](bool contact, uint32_t touchedId) {
        other->Body()->user_word = touchedId;
        // Clears the two lowest contact bits of the last frame and sets them again only when
        // asked, leaving the rest of the state alone.
        actor->state = (actor->state & ~3u) | (contact ? robj_actor::kContactAny | robj_actor::kContactBody : 0u);
        o->Update();
        o->PostUpdate();
    };
    const auto played = [&] { return std::count(ptc->m_played.begin(), ptc->m_played.end(), 33u); };
    // Touching another reactive object does not end the quiet start; the later contact with
    // something else does, but that contact itself is still silent.
    frame(true, 0x37000001u);  // another reactive object
    frame(false, 0);
    EXPECT_NE(o->state2 & kObj2Quiet, 0u);
    frame(true, 0x21000001u);  // something else: the quiet start ends
    EXPECT_EQ(o->state2 & kObj2Quiet, 0u);
    EXPECT_EQ(played(), 0);
    // A frame without contact comes first, so that the next one is a new impact and not a lasting
    // touch.
    frame(false, 0);
    frame(true, 0x21000001u);
    EXPECT_EQ(played(), 1);
    // Ten frames without contact put the next impact 11 frames after the one that played, still
    // inside the twelve. The impact after that comes 13 frames after it and plays.
    for (int i = 0; i < 10; ++i) frame(false, 0);
    frame(true, 0x21000001u);
    EXPECT_EQ(played(), 1) << "still cooling down";
    frame(false, 0);
    frame(true, 0x21000001u);
    EXPECT_EQ(played(), 2);
    // The support is cleared before the other actor is destroyed, so the body keeps no pointer to
    // it.
    actor->Body()->support = nullptr;
    ops::DestroyActorShape(other);
}

}  // namespace robj_entity_test
}  // namespace

namespace {
namespace robj_entity_test {

TEST_F(ReactiveEntity, AFixedObjectWithoutVolumesStandsAsItsModelsBoxALowClassCutTo077) {
    RopSpec spec;
    ArmsParameter low = rop_row("RESTOOL", 0);
    // Class 4 is the low class whose box is cut; class 1 below keeps its height.
    low.object_class = 4;
    ArmsParameter plain = rop_row("RECRATE", 0);
    plain.object_class = 1;
    spec.rows = {low, plain};
    spec.models = {robj_test::NamedModel("box")};
    Start(spec, false, {"box"});
    MissionAttributeStandIn = 0;
    ct::reset_world(0);
    struct Case {
        const char* kind;
        float half, centre;
    };
    // A model box 1.2 high standing on the ground (centre 0.6).
    const Case cases[] = {{"restool", 0.385f, 0.385f}, {"recrate", 0.6f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BodyMakingObject* o = Make(c.kind);
        Settle();
        CMesh* mesh = GetReactiveObjectMesh(o->kind);
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->model, nullptr);
        // The first bounds row is the centre with the radius in w, the second the half extents.
        // They are written into the loaded model before the collision box is built from it.
        const float sphere[4] = {0, 0.6f, 0, 0.8f}, half[4] = {0.3f, 0.6f, 0.3f, 0};
        std::memcpy(mesh->model->bounds[0], sphere, sizeof sphere);
        std::memcpy(mesh->model->bounds[1], half, sizeof half);
        if (o->RenderRecord() == nullptr) o->CreateRenderFromModel(mesh->model);  // the record draws the model
        ASSERT_NE(o->RenderRecord(), nullptr);
        o->SyncPose(0);
        o->AddStaticCollision();
        ASSERT_EQ(o->collision_parts.size(), 1u);
        EXPECT_NEAR(o->collision_parts[0]->box.half.y, c.half, 1e-6f);
        EXPECT_NEAR(o->collision_parts[0]->box.centre.y, c.centre, 1e-6f) << "the bottom stays on the ground";
        EXPECT_NE(std::find(arms->fixedObjects.begin(), arms->fixedObjects.end(), o), arms->fixedObjects.end());
        o->RemoveStaticCollision();
        EXPECT_EQ(std::find(arms->fixedObjects.begin(), arms->fixedObjects.end(), o), arms->fixedObjects.end());
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
    ct::reset_world(0);
}

}  // namespace robj_entity_test
}  // namespace

namespace {
namespace robj_entity_test {

// A module that counts its deletion.
struct CountedModule : EntityModule {
    // The counter belongs to the test and must outlive the module, whose destructor writes to it.
    explicit CountedModule(int32_t* deleted) : deleted(deleted) {}
    ~CountedModule() override { ++*deleted; }
    int32_t* deleted;
};

TEST_F(ReactiveEntity, TheOutlineGoesWithTheAttachmentsAndTheGlassWaterWithTheObject) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    BodyMakingObject* o = Make("webat");
    int32_t outlineDeleted = 0, waterDeleted = 0;
    uint8_t outlineKey[32], waterKey[32];
    // Attaching hands the module over: the object deletes it, and the counters show at which step
    // that happens.
    AttachEntityModule(o, outlineKey, kEntityHighlightModuleName, new CountedModule(&outlineDeleted));
    AttachEntityModule(o, waterKey, kReactiveGlassWaterModuleName, new CountedModule(&waterDeleted));
    o->ReleaseAttachments();
    EXPECT_EQ(outlineDeleted, 1);
    EXPECT_EQ(o->FindModuleByName(kEntityHighlightModuleName), nullptr);
    EXPECT_EQ(waterDeleted, 0) << "the water stays until the object itself goes";
    // The test deletes the object itself to watch the water module go, so it first does what
    // TearDown would do: takes it off the owned list and off the active list.
    owned.erase(std::find(owned.begin(), owned.end(), o));
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(o);
    delete o;
    EXPECT_EQ(waterDeleted, 1);
}

TEST_F(ReactiveEntity, APartnerTornDownFirstLeavesNoDanglingLink) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    reactive_object* a = Spawn("webat");
    reactive_object* b = Spawn("webat");
    ASSERT_TRUE(a && b);
    // The link does not keep its target alive. It is told when the target goes and then reads
    // null, so code that follows it has to expect null.
    a->partner = b;
    ASSERT_EQ(a->partner.get(), b);
    arms->DeleteEntity(b);
    EXPECT_EQ(a->partner.get(), nullptr) << "the link reads empty once its piece is gone";
    a->SetPosition(EntityVec4{2, 0, 0, 1});
    a->SyncPose(0);  // hands the pose to nobody
    a->ReleaseAttachments();
    EXPECT_EQ(a->partner.get(), nullptr);
    // The other way round: the object that holds the link goes first; its piece lives on unlinked.
    reactive_object* c = Spawn("webat");
    reactive_object* d = Spawn("webat");
    ASSERT_TRUE(c && d);
    c->partner = d;
    // The link counts itself at its target, so the count is 1 while c holds it and falls back to 0
    // when c is deleted first.
    EXPECT_EQ(d->ReferenceCount(), 1u);
    arms->DeleteEntity(c);
    EXPECT_EQ(d->ReferenceCount(), 0u);
}

}  // namespace robj_entity_test
}  // namespace

namespace {
namespace robj_entity_test {

TEST_F(ReactiveEntity, BrokenPlacedObjectsCountUpToAHundredAndTheFirstProtagonistsHundredthUnlocksItsTrophy) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    reactive_object* placed = Spawn("webat");
    reactive_object* loose = Spawn("webat");
    ASSERT_TRUE(placed && loose);
    // Marks the object as one that a layout placed; the loose one lacks the bit and is not
    // counted.
    placed->state2 |= kObj2FromRecord;
    ReactiveObjectBreakCounters::counted = 0;
    ReactiveObjectBreakCounters::countedByFirst = 0;
    const uint64_t trophiesBefore = g_UnlockedTrophies;
    // Bit 44 is this trophy. It is cleared, so that the test sees the unlock itself, and the old
    // value is put back at the end.
    g_UnlockedTrophies &= ~(uint64_t(1) << 44);
    // Protagonist 0 is the first one; with 1 a break raises the total but not the first
    // protagonist's own count.
    ProtagonistStandIn = 1;
    CountBrokenPlacedObject(loose);
    EXPECT_EQ(ReactiveObjectBreakCounters::counted, 0) << "only objects a layout placed count";
    CountBrokenPlacedObject(placed);
    EXPECT_EQ(ReactiveObjectBreakCounters::counted, 1);
    EXPECT_EQ(ReactiveObjectBreakCounters::countedByFirst, 0) << "another protagonist counts once";
    ProtagonistStandIn = 0;
    // The two counts run one apart: after these 98 the total is 99 and the first protagonist's
    // count 98. The next break takes the total to 100 without a trophy, and the one after takes
    // the own count from 99 to 100 and unlocks it.
    for (int i = 0; i < 98; ++i) CountBrokenPlacedObject(placed);
    EXPECT_EQ(ReactiveObjectBreakCounters::countedByFirst, 98);
    EXPECT_EQ(g_UnlockedTrophies & (uint64_t(1) << 44), 0u);
    CountBrokenPlacedObject(placed);
    EXPECT_EQ(ReactiveObjectBreakCounters::counted, 100);
    EXPECT_EQ(ReactiveObjectBreakCounters::countedByFirst, 99);
    EXPECT_EQ(g_UnlockedTrophies & (uint64_t(1) << 44), 0u);
    CountBrokenPlacedObject(placed);
    EXPECT_EQ(ReactiveObjectBreakCounters::counted, 100) << "the counter stops at 100";
    EXPECT_EQ(ReactiveObjectBreakCounters::countedByFirst, 100);
    EXPECT_NE(g_UnlockedTrophies & (uint64_t(1) << 44), 0u) << "the step from 99 to 100 unlocks it";
    // Breaks after the hundredth must not call the unlock again, so the number of calls is
    // compared as well as the bit.
    const int32_t calls = g_TrophyUnlockCalls;
    CountBrokenPlacedObject(placed);
    EXPECT_EQ(ReactiveObjectBreakCounters::countedByFirst, 100);
    EXPECT_EQ(g_TrophyUnlockCalls, calls) << "once";
    g_UnlockedTrophies = trophiesBefore;
    ReactiveObjectBreakCounters::counted = 0;
    ReactiveObjectBreakCounters::countedByFirst = 0;
}

TEST_F(ReactiveEntity, BrokenPlacedObjectsCountInTheSaveDataAsWeaponsBroken) {
    RopSpec spec;
    spec.rows = {Row("WEBAT", 3)};
    Start(spec);
    reactive_object* placed = Spawn("webat");
    ASSERT_TRUE(placed);
    placed->state2 |= kObj2FromRecord;
    auto save = std::make_unique<CSaveData>();
    // With save data present the counts are kept there, and the static counters just follow.
    g_pSaveData = save.get();
    const uint64_t trophiesBefore = g_UnlockedTrophies;
    g_UnlockedTrophies &= ~(uint64_t(1) << 44);
    ProtagonistStandIn = 1;
    CountBrokenPlacedObject(placed);
    ProtagonistStandIn = 0;
    // Together with the one above this makes 121 breaks, so both the total and the first
    // protagonist's own count of 120 run past 100.
    for (int i = 0; i < 120; ++i) CountBrokenPlacedObject(placed);
    const GameDataStats stats = GetGameDataStats(save.get());
    EXPECT_EQ(stats.weaponsBroken, 100) << "every protagonist's count, stopped at 100";
    std::vector<uint8_t> image(CSaveData::kImageSize);
    save->WriteImage(image.data());
    // The written image holds the total in a single byte, which the stop at 100 keeps in range.
    EXPECT_EQ(image[game_data::kCompletionAt + game_data::kFlaggedObjectFirstTallyAt], 100);
    EXPECT_NE(g_UnlockedTrophies & (uint64_t(1) << 44), 0u) << "the first protagonist's hundredth";
    EXPECT_EQ(ReactiveObjectBreakCounters::counted, 100) << "the mirror follows the save data";
    // The global must not keep pointing at the save data, which is destroyed when the test
    // returns.
    g_pSaveData = nullptr;
    g_UnlockedTrophies = trophiesBefore;
    ReactiveObjectBreakCounters::counted = 0;
    ReactiveObjectBreakCounters::countedByFirst = 0;
}

// A stage whose area 12 holds the origin, with that area's wanted value in the test's hands.
class ReactiveOnStage : public ReactiveEntity {
protected:
    // Builds a stage whose streaming has one area, numbered 12, covering -5 to 5 each way around
    // the origin, where the objects are made. The kind is started last, when the stage is ready.
    void SetUp() override {
        ReactiveEntity::SetUp();
        const std::string image =
            zelk_test::StageAreaFile({zelk_test::AreaSetSpec{{zelk_test::AreaRecordSpec::Box(12, -5, 5, -5, 5)}}});
        ASSERT_TRUE(areaFile.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
        stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
        // Borrowed: the area file belongs to the fixture, and TearDown detaches it from the stage
        // again.
        stage->streaming.areaFile = &areaFile;
        stage::StageProfileEntry entry;
        entry.name = "AR12/ar12.txt";
        auto a = std::make_unique<stage::CStageArea>(&stage->streaming, "ST_HAZURO", entry,
                                                     std::make_unique<stage::CFileStageProfile>(),
                                                     std::make_unique<zelk_test::EmptyStageAreaIo>(), "STID_ST_HAZURO");
        // The pointer is kept before the ownership moves to the streaming, so that tests can
        // change the wanted value later.
        area = a.get();
        area->want = 1;
        stage->streaming.AddArea(std::move(a));
        RopSpec spec;
        spec.rows = {Row("WEBOTTLE", 3)};
        Start(spec);
    }
    void TearDown() override {
        // The stage can still be null if the set-up stopped early. Otherwise its two borrowed
        // pointers are cleared before the fixture's members and a test's local list are gone.
        if (stage != nullptr) {
            stage->streaming.areaFile = nullptr;
            stage->activeAreaList = nullptr;
        }
        ReactiveEntity::TearDown();
    }
    // An object lying at the origin with a render record and a still body.
    BodyMakingObject* Lying() {
        BodyMakingObject* o = Make("webottle");
        o->CreateRenderFromModel(&drawModel.model);
        GiveBody(o);
        return o;
    }
    CFileStageArea areaFile{nullptr, 2, 0, 0};
    CActionStage* stage = nullptr;
    stage::CStageArea* area = nullptr;
};

TEST_F(ReactiveOnStage, ARestingObjectIsNotDrawnInAnAreaThatTheStageNoLongerWants) {
    struct Case {
        int32_t want;
        int calmFrames;
        bool hidden;
    };
    // An object counts as resting after 60 calm frames, so after 59 it is still drawn. At rest it
    // is hidden unless the wanted value is 1; a value of 2 hides it just as 0 does.
    const Case cases[] = {{0, 60, true}, {1, 60, false}, {0, 59, false}, {2, 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.want << " " << c.calmFrames);
        area->want = c.want;
        BodyMakingObject* o = Lying();
        // The body does not move, so each of these frames counts as calm; the hide bit is decided
        // in the same PostUpdate.
        for (int frame = 0; frame < c.calmFrames; ++frame) o->PostUpdate();
        EXPECT_EQ(o->stage_cell, 12);
        EXPECT_EQ((o->state & kObjAtRest) != 0, c.calmFrames >= 60);
        ASSERT_NE(o->RenderRecord(), nullptr);
        EXPECT_EQ((o->RenderRecord()->m_options & kMeshOptHideOneFrame) != 0, c.hidden);
    }
}

TEST_F(ReactiveOnStage, BattleSoundsAreHeldOnlyInTheStagesActiveAreas) {
    // The flag puts the manager into battle, the state in which this rule is being tested.
    arms->battleFlag = 1;
    struct Case {
        bool list;
        int32_t first;
        std::vector<uint8_t> more;
        bool holds;
    };
    // Area 12 counts as active when it is the list's first entry or one of the further ids. A list
    // that holds just 3, or 3 and 7, leaves it out.
    const Case cases[] = {
        {false, 0, {}, true}, {true, 12, {}, true}, {true, 3, {7, 12}, true}, {true, 3, {7}, false}, {true, 3, {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " " << c.first << " " << c.more.size());
        CActionStage::ActiveAreaList list;
        list.first = c.first;
        list.count = uint8_t(c.more.size());
        for (size_t i = 0; i < c.more.size(); ++i) list.ids[i] = c.more[i];
        stage->activeAreaList = c.list ? &list : nullptr;
        BodyMakingObject* o = Lying();
        ASSERT_FALSE(o->IsLoading());
        o->PostUpdate();
        EXPECT_EQ(o->stage_cell, 12);
        EXPECT_EQ((o->state & kObjHoldsSounds) != 0, c.holds);
        // Taken off before the local list goes out of scope at the end of this round; it also sets
        // up the check without a list.
        stage->activeAreaList = nullptr;
        o->PostUpdate();
        EXPECT_NE(o->state & kObjHoldsSounds, 0u) << "without a list every area counts";
    }
}

TEST_F(ReactiveOnStage, FixedAndBodilessObjectsTakeNoPoseStepsInThePostUpdate) {
    BodyMakingObject* fixed = Lying();
    fixed->state |= kObjRestricted;
    // A number that no area here has, so any write to the cell would show.
    fixed->stage_cell = -7;
    fixed->PostUpdate();
    EXPECT_EQ(fixed->stage_cell, -7) << "a fixed object keeps its cell";
    BodyMakingObject* bodiless = Make("webottle");
    bodiless->CreateRenderFromModel(&drawModel.model);
    // Sixty frames would put an object with a still body to rest, so the zero count below comes
    // from having no body. Its stage cell is known all the same.
    for (int frame = 0; frame < 60; ++frame) bodiless->PostUpdate();
    EXPECT_EQ(bodiless->state & kObjAtRest, 0u) << "without a body nothing tells whether it rests";
    EXPECT_EQ(bodiless->calm_frames, 0);
    EXPECT_EQ(bodiless->stage_cell, 12);
}

}  // namespace robj_entity_test
}  // namespace

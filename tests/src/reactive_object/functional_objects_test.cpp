/*
 * Builds the special held and placed objects (bombs, sprays, pickups, bags, chainsaws, rolling
 * rocks, ropes, chains, laser beams) and steps them by hand, checking their fields after a known
 * number of updates. A test fills in a parameter row, makes an object from it or loads a kind
 * table with Start, gives it the render record or actor it needs, then calls Update, SyncPose or
 * the holder's step. The derived fixtures add a motion, a bone model or a beam to a common one
 * that owns the fighters. Ground and beam casts are replaced through global hooks, which the
 * common tear-down clears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/shape_records.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/model_instance.h"
#include "engine/gs/texture_handle.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_coli.h"
#include "src/effect/effect_file_manager.h"
#include "src/fighter/fighter.h"
#include "src/reactive_object/functional_objects.h"
#include "src/reactive_object/held_object_entities.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/vosk_physics/actor_shape.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/system/job.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/scene/frame_jobs.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "engine/model/motion_object.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_resource.h"
#include "src/hact/hact_manager.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace functional_objects_test {

using zelk_test::rop_row;

// Quaternions are stored x, y, z, w here, so a last component of 1 with zeros before it is no
// rotation.
constexpr float kIdentityQ[4] = {0, 0, 0, 1};

// The object keeps a pointer to its row, so the row must outlive it (no temporaries).
// An object lets go of its effects, render record and bodies before it goes, as the entity manager has it do.
struct ReleasingDelete {
    template <typename T>
    void operator()(T* o) const {
        // unique_ptr does not call its deleter for a null pointer, so o needs no test. The release
        // has to come first because after delete there is no object left to give its parts back.
        o->ReleaseAttachments();
        delete o;
    }
};
// Use this for objects a test makes itself. Both reset() and the end of the scope go through
// ReleasingDelete, so a test that deletes a held object midway takes the same path as normal
// clean-up.
template <typename T>
using Owned = std::unique_ptr<T, ReleasingDelete>;
// The -1 stands where the tests of loaded kinds pass a kind index, so an object made here belongs
// to no row of a kind table and waits for no files. A test that needs the kind sets it afterwards
// or calls the constructor itself.
template <typename T>
Owned<T> Make(const ArmsParameter& row, const EntityVec4& at = EntityVec4{0, 0, 0, 1}) {
    return Owned<T>(new T(at, kIdentityQ, row.name_key, &row, -1, 0, 0, 0));
}
// An rvalue row prefers this overload to the one above, so Make<bomb_object>(rop_row("BOMB"))
// fails to compile instead of leaving the object with a pointer to a dead temporary.
template <typename T>
Owned<T> Make(const ArmsParameter&& row, const EntityVec4& at = EntityVec4{0, 0, 0, 1}) = delete;

// The frame's tasks, so that the objects' ground rays are cast.
struct FrameCasts {
    // The && stops at the first failure, so the frame tasks are not set up without a running job
    // system. Tests must assert ready before relying on a ray.
    FrameCasts() { ready = vqd::job_system_start() == 0 && FrameTasksInit(kFrameTaskCapacity) == 0; }
    // Undoes the set-up in reverse order. Declare a FrameCasts before the objects that cast:
    // locals are destroyed last to first, so the tasks then outlive those objects.
    ~FrameCasts() {
        FrameTasksShutdown();
        vqd::job_system_stop();
    }
    bool ready = false;
};

// The fourth component of the sphere, 0.2, is its radius. The caller must see to its destruction:
// GiveMainActor hands it to a body slot of an object, while Touch keeps it in the fixture for
// TearDown.
ops::ActorShape* NewSphere() {
    return ops::CreateActorShapeSphere(0, ct::sphere{ct::vec4{0, 0, 0, 0.2f}}, ct::vec4{0.15f, 0.8f, 0.33f, 0});
}

// Gives an object without a model a main actor: a small sphere in actor slot 0.
ops::ActorShape* GiveMainActor(reactive_object* o) {
    // The qualified name runs the base version even if the object's class overrides it, so no
    // class-specific set-up gets in. It is called for the body slots, which must exist before slot
    // 0 can be filled.
    o->reactive_object::CreatePalettesFromModel(nullptr);
    // Without slots the result is null and no sphere is made; callers assert on the result.
    if (o->body_block.bodies == nullptr) return nullptr;
    o->body_block.bodies[0] = NewSphere();
    return o->body_block.bodies[0];
}

// The common fixture: it owns the fighters and the one body that actors are made to touch, and
// puts back the global hooks the tests replace. Derived fixtures must call its SetUp and TearDown
// from their own.
class SpecialObjects : public robj_test::World {
protected:
    void TearDown() override {
        ops::DestroyActorShape(touchedBody);
        touchedBody = nullptr;
        // The slots hold raw pointers to fighters owned by the vector, so they are emptied before
        // the vector frees them.
        slots.Reset();
        fighters.clear();
        // The ground query, the laser cast and the bomb list are globals that outlive the test.
        // Left set, a flat floor or a fixed hit from one test would change the results of the
        // next.
        SetSpecialGroundQuery(nullptr);
        SetLaserWorldCast(nullptr);
        g_NonTriggeringBombKinds[0] = "";
        World::TearDown();
    }
    // A fighter of the slot at a position, registered under an id of the fighters' kind.
    Fighter* PlaceFighter(int32_t slot, float x, float y, float z) {
        // The vector holds pointers rather than fighters, so an address given to a slot or a test
        // stays valid when a later call makes the vector grow.
        fighters.push_back(std::make_unique<Fighter>());
        Fighter* f = fighters.back().get();
        // The id must be set before RegisterId, which files the fighter under it. The slot is part
        // of it, so slot 5 gets 0x105 and fighters of different slots never share an id.
        f->SetUniqueId(kFighterEntityKind, uint32_t(0x100 + slot));
        registry.RegisterId(f);
        f->SetPositionRaw({x, y, z, 1.0f});
        slots.Place(slot, f);
        return f;
    }
    // Makes the actor report a contact after the step: the contact bits and the entity id of the body it
    // rests on.
    void Touch(ops::ActorShape* actor, uint32_t bits, uint32_t touchedId) {
        // The touched body is made on the first call and reused; later calls only change the id it
        // carries. TearDown destroys it.
        if (touchedBody == nullptr) touchedBody = NewSphere();
        // An ASSERT inside a helper leaves only the helper. On failure the test itself goes on,
        // with no contact set.
        ASSERT_NE(touchedBody, nullptr);
        // The contact is found by following the actor's body to its support and reading that
        // body's user_word, so both links have to be set before the object's next Update.
        actor->Body()->support = touchedBody->Body();
        touchedBody->Body()->user_word = touchedId;
        // Only the two lowest bits are replaced; the rest of the actor's state stays. The bomb
        // cases use 1 for a touched fighter and 2 for the world.
        actor->state = (actor->state & ~3u) | bits;
    }
    zelk_test::TestFighterSlots slots;
    std::vector<std::unique_ptr<Fighter>> fighters;
    // Shared by the Touch calls of one test, so at any time it can stand for one touched entity
    // only.
    ops::ActorShape* touchedBody = nullptr;
};

// ---- Bomb

TEST_F(SpecialObjects, ABombWhoseFuseRunsOutInAHandIsDroppedAndCreditedToItsLastHolder) {
    ArmsParameter row = rop_row("BOMB");
    // The row's timer becomes the fuse, and each Update takes one from it, in a hand as well: 3,
    // 2, 1, 0. Two updates therefore leave the bomb whole and the third bursts it.
    row.bomb_timer = 3;
    auto bomb = Make<bomb_object>(row, EntityVec4{1, 0, 2, 1});
    Fighter* holder = PlaceFighter(2, 0, 0, 0);
    WeaponParamRecord params;
    ASSERT_TRUE(holder->m_arms.Take(bomb.get(), &params, 7, 1, 2, 0));
    // The holder slot is set by hand after Take, so that the bomb knows slot 2 when the fuse runs
    // out and can make that fighter let go.
    bomb->SetHolderSlot(2);
    bomb->Release(0, 0, 0);  // a drop lights the fuse
    EXPECT_EQ(bomb->fuse, 3.0f);
    bomb->SetHolderSlot(2);  // taken up again
    bomb->Update();
    bomb->Update();
    EXPECT_EQ(bomb->burst, 0);
    EXPECT_EQ(holder->m_arms.GetObjectInHand(1), bomb.get());
    bomb->Update();
    EXPECT_EQ(bomb->burst, 1);
    EXPECT_EQ(holder->m_arms.GetObjectInHand(1), nullptr) << "the holder let go first";
    EXPECT_EQ(bomb->holder_slot, 2) << "the blast is credited to the last holder";
    // The bomb stands at (1, 0, 2) and its holder at the origin, so these two values show that the
    // blast is placed at the bomb and not at the holder.
    EXPECT_EQ(bomb->burst_point[0], 1.0f);
    EXPECT_EQ(bomb->burst_point[2], 2.0f);
    // A second release does not relight a burning fuse.
    auto other = Make<bomb_object>(row);
    // 1.5 differs from the row's timer of 3, so a relit fuse would show up as 3.
    other->fuse = 1.5f;
    other->Release(0, 0, 0);
    EXPECT_EQ(other->fuse, 1.5f);
}

TEST_F(SpecialObjects, AnArmedBombBurstsOnContactAtTheTouchedFighterOrWhereItIs) {
    // The list entry is in lower case while the row below is named DUD; the two must still match
    // for IsTriggerable to answer 0.
    g_NonTriggeringBombKinds[0] = "dud";
    Fighter* touched = PlaceFighter(5, 4, 0, 6);
    const uint32_t fighterId = touched->GetId();
    struct Case {
        const char* name;
        uint32_t contact;
        uint32_t contactId;
        int32_t bursts;
        float x;       // the blast point
        bool deleted;  // a burst object goes, turned into its companion
    };
    // The fighter stands at x 4 and the bomb at x 1, so the blast point tells which of the two was
    // chosen. The 0 in the row that does not burst is never compared.
    const Case cases[] = {
        {"BOMB", 1, fighterId, 1, 4.0f, true},  // a touched fighter: the blast is at it
        {"BOMB", 2, 0, 1, 1.0f, true},          // the world: where the bomb is
        {"DUD", 1, fighterId, 0, 0.0f, false},   // a non-triggering bomb ignores fighters
        {"DUD", 2, 0, 1, 1.0f, true},           // but not the world
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.contact));
        ArmsParameter row = rop_row(c.name);
        // 600 frames cannot run out in the single Update below, so a burst in this loop has to
        // come from the contact.
        row.bomb_timer = 600;
        auto bomb = Make<bomb_object>(row, EntityVec4{1, 0, 0, 1});
        EXPECT_EQ(bomb->IsTriggerable(), std::strcmp(c.name, "DUD") != 0 ? 1 : 0);
        ops::ActorShape* actor = GiveMainActor(bomb.get());
        ASSERT_NE(actor, nullptr);
        // An arbitrary other group is set first; reading 6 afterwards then proves that Throw
        // changed it.
        actor->SetGroup(9);
        bomb->Throw(nullptr, 1.0f);
        EXPECT_EQ(actor->GetGroup(), 6u) << "a thrown bomb flies in the normal group";
        EXPECT_NE(bomb->fuse, 0.0f) << "a throw lights the fuse";
        Touch(actor, c.contact, c.contactId);
        // The cooldown serves as a probe. A bomb that does not burst goes on to the base update,
        // which counts it down from 5, so a lower value shows that path was taken.
        bomb->impact_cooldown = 5.0f;
        bomb->Update();
        EXPECT_EQ(bomb->burst, c.bursts);
        EXPECT_EQ((bomb->state & kObjDisposeRequested) != 0, c.deleted);
        if (c.bursts != 0) { EXPECT_EQ(bomb->burst_point[0], c.x); }
        if (c.bursts == 0) { EXPECT_LT(bomb->impact_cooldown, 5.0f) << "no contact: the base update"; }
    }
}

// 0x83 is slot 3 with bit 7 set. The low bits must not be picked up as slot 3: the call answers
// 255 and the last holder stays 255. A plain 4 is taken as it is.
TEST_F(SpecialObjects, ABombHolderSlotWithBitSevenMeansNobody) {
    const ArmsParameter row = rop_row("BOMB");
    auto bomb = Make<bomb_object>(row);
    EXPECT_EQ(bomb->last_holder, 255);
    EXPECT_EQ(bomb->SetHolderSlot(0x83), 255);
    EXPECT_EQ(bomb->last_holder, 255);
    EXPECT_EQ(bomb->SetHolderSlot(4), 4);
    EXPECT_EQ(bomb->last_holder, 4);
}

// With a kind table whose bomb turns into a placed cloud: where the cloud cannot stand the bomb only goes;
// on flat ground the cloud takes its place.
TEST_F(SpecialObjects, ABombWhoseCloudCannotBePlacedIsDeletedWithoutOne) {
    ArmsParameter bombRow = rop_row("WEBOMB");
    // Companion kind 1 is the index of the cloud's row in spec.rows below, so the order of the two
    // rows matters.
    bombRow.companion_kind = 1;
    bombRow.bomb_timer = 1;
    ArmsParameter cloud = rop_row("CLOUD");
    cloud.object_class = 3;
    cloud.effect_slots[1] = 6;  // placed on the ground
    cloud.class_params[0] = 100;
    cloud.class_params[1] = 50;
    zelk_test::RopSpec spec;
    spec.rows = {bombRow, cloud};
    Start(spec);
    // Clears the collision world so that the first case truly has no ground. The second case adds
    // a floor that stays until the reset at the end, so the case without ground has to run first.
    ct::reset_world(0);
    struct Case {
        const char* what;
        bool ground;
        bool companion;
    };
    for (const Case c : {Case{"no ground", false, false}, Case{"flat ground", true, true}}) {
        SCOPED_TRACE(c.what);
        if (c.ground) {
            ct::quadrangle q;
            q.normal = ct::vec4{0, 1, 0, 0};
            // The corners run round so that the edges agree with the normal: (0, 0, 10) crossed
            // with (10, 0, 0) gives (0, 100, 0), which points up. The floor is ten units square,
            // with the bomb 0.1 above it.
            q.corner[0] = ct::vec4{-5, 0, -5, 0};
            q.corner[1] = ct::vec4{-5, 0, 5, 0};
            q.corner[2] = ct::vec4{5, 0, 5, 0};
            q.corner[3] = ct::vec4{5, 0, -5, 0};
            ASSERT_NE(ct::add_quadrangle(q, 0, 64, 0), 0xFFFFFFFFu);
        }
        auto bomb = Make<bomb_object>(*GetReactiveObjectRow(0), EntityVec4{1, 0.1f, 1, 1});
        // Make leaves the kind at -1, so the bomb is tied to row 0 of the loaded table by hand.
        bomb->kind = 0;
        // Counted after the bomb is made and before it bursts, so a higher count later can only
        // come from the cloud.
        const uint64_t before = arms->GetObjectCount();
        // Setting the fuse directly spares a throw or a release; half a frame burns out in one
        // Update.
        bomb->fuse = 0.5f;
        bomb->Update();
        EXPECT_EQ(bomb->burst, 1);
        EXPECT_NE(bomb->state & kObjDisposeRequested, 0u) << "the bomb goes either way";
        EXPECT_EQ(arms->GetObjectCount() > before, c.companion);
    }
    ct::reset_world(0);
}

// ---- Sprays

TEST_F(SpecialObjects, ASprayRadiusGrowsAlongItsCurveOverTheRowDuration) {
    struct Case {
        int32_t mode;
        float atQuarter;  // radius after 25 of 100 frames
    };
    // The row gives radii in hundredths, 0.1 growing to 0.5 over 100 steps. A quarter of the way,
    // modes 0 and 3 are linear and give 0.1 + 0.4 * 0.25 = 0.2. Modes 1 and 2 follow a quarter
    // sine wave and give about 0.1 + 0.4 * 0.383 = 0.253.
    const Case cases[] = {{0, 0.1f + 0.4f * 0.25f}, {1, 0.1f + 0.4f * std::sin(0.25f * 1.5707964f)},
                          {2, 0.1f + 0.4f * std::sin(0.25f * 1.5707964f)}, {3, 0.1f + 0.4f * 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ArmsParameter row = rop_row("SPRAY");
        row.object_class = 3;
        row.class_params[0] = 10;
        row.class_params[1] = 50;
        row.class_params[2] = 100;
        row.class_params[3] = c.mode;
        row.effect_slots[0] = 2, row.effect_ids[reactive_object::kFirstEntryEffect] = 61;  // an always-on entry 0
        auto spray = Make<spray_baloon_object>(row);
        spray->OnSetup();
        ASSERT_NE(spray->effects[0], nullptr) << "the set-up creates the row's effects";
        EXPECT_EQ(spray->effects[0]->effect_id, 61);
        EXPECT_GE(spray->lifetime, 1.0f);
        for (int i = 0; i < 25; ++i) spray->StepRadius();
        EXPECT_NEAR(spray->bounds.w, c.atQuarter, 1e-5f);
        EXPECT_EQ(spray->bounds.x, spray->bounds.w);
        // This brings the total to 225 steps, well past the 100 of the row. The curve must stop at
        // its end, as the sine modes would otherwise shrink the cloud again.
        for (int i = 0; i < 200; ++i) spray->StepRadius();
        EXPECT_NEAR(spray->bounds.w, 0.5f, 1e-6f) << "held at the end radius";
    }
    // A duration of 0 counts as one frame.
    ArmsParameter row = rop_row("SPRAY");
    row.class_params[1] = 30;
    auto spray = Make<spray_baloon_object>(row);
    spray->OnSetup();
    // The start radius is left at 0 and the end is 30 hundredths, so one step has to reach 0.3 in
    // full; a zero duration must not be divided by.
    spray->StepRadius();
    EXPECT_NEAR(spray->bounds.w, 0.3f, 1e-6f);
}

TEST_F(SpecialObjects, ASprayCloudDriftsInItsOwnActorWhichItsReleaseDestroys) {
    ArmsParameter row = rop_row("SPRAY");
    row.object_class = 3;
    auto spray = Make<spray_baloon_object>(row, EntityVec4{2, 1, 0, 1});
    spray->OnSetup();
    spray->velocity[0] = 1.0f;
    spray->Update();
    // One Update keeps 93 percent of the velocity: 1.0 becomes 0.93.
    EXPECT_NEAR(spray->velocity[0], 0.93f, 1e-6f);
    // Read after Update, because that is the call after which the sphere is expected to exist.
    ASSERT_NE(spray->sphere_actor, nullptr);
    EXPECT_FALSE(spray->HasMainActor()) << "the sphere is not a body slot's";
    EXPECT_EQ(spray->GetAttachCount(), 1);
    ops::ActorShape* actor = spray->sphere_actor;
    EXPECT_EQ(actor->GetGroup(), 6u);
    EXPECT_EQ(actor->GetMask(), 0u);
    spray->PostUpdate();
    EntityVec4 p;
    spray->GetPosition(&p);
    EXPECT_NEAR(p.x, 2.0f, 1e-5f) << "the object follows its actor";
    // The deleter calls this again when the pointer leaves scope, so releasing twice has to be
    // harmless.
    spray->ReleaseAttachments();
    EXPECT_EQ(spray->sphere_actor, nullptr);
    EXPECT_EQ(spray->GetAttachCount(), 0);
}

// A spray of a loaded kind finishes its set-up like every object, yet its one actor stays its own small
// sphere: no rigid body is made in the body slots, and sleeping, which takes a body slot's actor, leaves
// the sphere drifting.
TEST_F(SpecialObjects, ALoadedSprayKindDriftsInItsOwnSphereWhateverTheBodySlotsDo) {
    ArmsParameter cloudRow = rop_row("CLOUD", 0);
    cloudRow.object_class = 3;
    ArmsParameter liquidRow = rop_row("LIQUID", 0);
    liquidRow.object_class = 7;
    zelk_test::RopSpec spec;
    spec.rows = {cloudRow, liquidRow};
    spec.models = {robj_test::NamedModel("mist", {0}, 1000)};
    spec.textures = {{"mist_d", 10}};
    // A model with bounds, from which any other kind would get its rigid body.
    zelk_test::gmd_spec mist;
    mist.name = "mist";
    // The fourth bounds value is the radius. The model is given a size so that the missing rigid
    // body is the spray's own doing and not the result of an empty model.
    mist.bounds[3] = 0.4f;
    const std::vector<uint8_t> mistBytes = zelk_test::gmd_build_file(mist);
    Start(spec, false, {}, {"mist_d"}, {{"object/mist.gmd", std::string(mistBytes.begin(), mistBytes.end())}});
    struct Case {
        int32_t kind;
        uint32_t mask;
    };
    for (const Case c : {Case{0, 0u}, Case{1, 0xFFFFFFECu}}) {
        SCOPED_TRACE(c.kind);
        const ArmsParameter* row = GetReactiveObjectRow(c.kind);
        ASSERT_NE(row, nullptr);
        const EntityVec4 at{2, 1, 0, 1};
        // Calls the constructors directly because the real kind index is needed for the kind's
        // files to load. The liquid is held, and later deleted, through a pointer to the balloon
        // class, which requires that class to have a virtual destructor.
        Owned<spray_baloon_object> spray(
            c.kind == 1 ? new spray_liquid_object(at, kIdentityQ, row->name_key, row, c.kind, 0, 0, 0)
                        : new spray_baloon_object(at, kIdentityQ, row->name_key, row, c.kind, 0, 0, 0));
        spray->OnSetup();
        EXPECT_EQ(spray->setup_pending, 1) << "the kind's files are on their way";
        // The order is fixed: OnSetup leaves the set-up pending, Settle lets the loads arrive, and
        // only then can TryFinishSetup answer 1.
        Settle();
        ASSERT_EQ(spray->TryFinishSetup(), 1) << "the kind's files arrived: the set-up finished";
        ASSERT_NE(spray->RenderRecord(), nullptr);
        ASSERT_NE(spray->body_block.bodies, nullptr);
        EXPECT_FALSE(spray->HasMainActor()) << "no rigid body for a spray";
        spray->Update();
        ops::ActorShape* sphere = spray->sphere_actor;
        ASSERT_NE(sphere, nullptr);
        EXPECT_EQ(sphere->GetGroup(), 6u);
        // The cloud has an empty mask. The liquid's 0xFFFFFFEC has each bit set except 0, 1 and 4.
        EXPECT_EQ(sphere->GetMask(), c.mask);
        EXPECT_FALSE(spray->HasMainActor());
        spray->Sleep();
        EXPECT_EQ(spray->sphere_actor, sphere) << "sleeping leaves the sphere alone";
        spray->Activate();
        EXPECT_FALSE(spray->HasMainActor()) << "waking makes no rigid body either";
    }
}

TEST_F(SpecialObjects, SprayLiquidBurstsAtTheFighterItTouches) {
    Fighter* f = PlaceFighter(3, 7, 0, 1);
    ArmsParameter row = rop_row("LIQUID");
    row.object_class = 7;
    auto liquid = Make<spray_liquid_object>(row, EntityVec4{1, 1, 1, 1});
    liquid->OnSetup();
    // The first Update is needed to get the sphere; Touch can only report a contact on an actor
    // that exists.
    liquid->Update();
    ASSERT_NE(liquid->sphere_actor, nullptr);
    EXPECT_EQ(liquid->sphere_actor->GetMask(), 0xFFFFFFECu);
    EXPECT_EQ(liquid->burst, 0);
    Touch(liquid->sphere_actor, 1, f->GetId());
    liquid->Update();
    EXPECT_EQ(liquid->burst, 1);
    // The fighter is at x 7 and the liquid was made at x 1, so the burst is placed at the fighter.
    EXPECT_EQ(liquid->burst_point[0], 7.0f);
}

// ---- Auto-pickup

TEST_F(SpecialObjects, AnAutoPickupItemFallsOntoTheGroundPointAndSwitchesItsEffects) {
    SetSpecialGroundQuery([](const float point[4], float hit[4], float normal[4]) {
        if (point[1] > 5.0f) return false;  // only the probe from 0.1 above finds the floor
        hit[0] = point[0], hit[1] = 0.25f, hit[2] = point[2], hit[3] = 1.0f;
        normal[0] = 0, normal[1] = 1, normal[2] = 0, normal[3] = 0;
        return true;
    });
    // An item object: its row is flagged as an item and its name is an item's weapon record.
    zelk_test::ItemTableTexts items(8);
    items.Item(3, "Coin", "", "COIN");
    ArmsParameter row = rop_row("COIN");
    row.flags_a |= kKindItem;
    constexpr int32_t first = reactive_object::kFirstEntryEffect;
    // An entry takes two slots and one effect id: entry 0 reads slots 0 and 1, entry 1 slots 2 and
    // 3. The 7 gives an effect shown during the fall, the 8 one that starts on landing. Entry 2
    // also has 8, but its id of -1 leaves it without an effect.
    row.effect_slots[0] = 7, row.effect_slots[1] = 2, row.effect_ids[first + 0] = 41;
    row.effect_slots[2] = 8, row.effect_slots[3] = 0, row.effect_ids[first + 1] = 42;
    row.effect_slots[4] = 8, row.effect_ids[first + 2] = -1;
    row.effect_ids[2] = 33;  // the coin's break particle is no entry's
    FrameCasts casts;
    ASSERT_TRUE(casts.ready);
    robj_test::TestModel coinModel({"root"});
    auto coin = Make<autopickup_object>(row, EntityVec4{0, 3.0f, 0, 1});
    coin->CreateRenderFromModel(&coinModel.model);
    coin->CreatePalettesFromModel(&coinModel.model);
    // An upward speed is set so that the stop can be seen. Once the ground is found the speed is
    // cleared and then takes one gravity step, which gives exactly minus that step and not 0.5
    // less it.
    coin->velocity[1] = 0.5f;
    coin->Update();
    EXPECT_NE(coin->state & kObjHeld, 0u) << "a falling kind is taken by nobody: no body, it moves itself";
    EXPECT_EQ(coin->holder_slot, 255);
    EXPECT_FALSE(coin->HasMainActor());
    EXPECT_EQ(coin->ground_point[1], 0.25f);
    EXPECT_EQ(coin->velocity[1], -kSpecialGravityStep) << "a found ground stops the object first";
    ASSERT_NE(coin->effects[0], nullptr);
    EXPECT_EQ(coin->effects[0]->effect_id, 41);
    EXPECT_NE(dynamic_cast<reactive_effects::genericEffectAlways*>(coin->effects[0]), nullptr);
    EXPECT_NE(coin->effects[0]->flags & reactive_effects::kEffectActive, 0u);
    EXPECT_EQ(coin->effects[1], nullptr);
    int frames = 1;
    // Phase 1 is the fall. The frame limit keeps a coin that never lands from hanging the test;
    // the checks below would then fail.
    while (coin->phase == 1 && frames < 1000) {
        coin->Update();
        ++frames;
    }
    EntityVec4 p;
    coin->GetPosition(&p);
    // Compared exactly, not nearly: the last step is cut to the ground point, so the coin does not
    // stop a little below 0.25.
    EXPECT_EQ(p.y, 0.25f) << "lands exactly on the ground point";
    EXPECT_NE(coin->state & kObjAtRest, 0u);
    EXPECT_EQ(coin->effects[0], nullptr);
    ASSERT_NE(coin->effects[1], nullptr);
    EXPECT_EQ(coin->effects[1]->effect_id, 42);
    EXPECT_EQ(coin->effects[2], nullptr) << "an entry without an effect id gets none";
    EXPECT_NE(coin->RenderRecord()->m_groundRay, 0u) << "the falling item's pose casts its shadow's ground ray";
    // Elements 12 to 14 of the matrix hold the place, so 13 is the height.
    EXPECT_EQ(coin->effect_matrix[13], 0.25f) << "its effects are placed where it landed";
    // A kind that does not fall never moves.
    const ArmsParameter boxRow = rop_row("BOX");
    auto box = Make<autopickup_object>(boxRow, EntityVec4{0, 3.0f, 0, 1});
    box->Update();
    box->GetPosition(&p);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(box->phase, 2);
    EXPECT_EQ(box->state & kObjHeld, 0u) << "only a falling kind is taken by nobody";
    // A row flagged as an item whose name is no item's is not an item object: it does not fall either.
    ArmsParameter crateRow = rop_row("CRATE");
    // The flag alone is not enough: no item of this name is in the table set up above, so the
    // crate is treated like the box.
    crateRow.flags_a |= kKindItem;
    auto crate = Make<autopickup_object>(crateRow, EntityVec4{0, 3.0f, 0, 1});
    EXPECT_EQ(crate->state2 & kObj2ItemObject, 0u);
    crate->Update();
    crate->GetPosition(&p);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(crate->phase, 2);
    EXPECT_EQ(crate->state & kObjHeld, 0u);
}

// ---- Bag

TEST_F(SpecialObjects, AMovedBagSwingsItsDrawnRotation) {
    const ArmsParameter row = rop_row("BAG");
    auto bag = Make<bag_object>(row);
    bag->SetRotation(kIdentityQ);
    EXPECT_EQ(bag->swing_phase, 0) << "no render record: nothing swings";
    robj_test::TestModel bagModel({"root"});
    bag->CreateRenderFromModel(&bagModel.model);
    geomRigidMesh* g = bag->RenderRecord();
    ASSERT_NE(g, nullptr);
    // The swing is stepped inside SetRotation, so each call counts as one frame even when the
    // rotation passed in has not changed.
    bag->SetRotation(kIdentityQ);
    EXPECT_EQ(bag->swing_phase, 1872) << "the phase advances even at rest";
    // The rotation the record draws with, as its world box carries it.
    const auto drawn = [g] {
        // The record's box has to be brought up to date first, or the rotation read would be that
        // of the previous pose.
        g->UpdateTransform();
        return g->WorldBox().rotation;
    };
    const EntityVec4 r0 = drawn();
    const float still[4] = {r0.x, r0.y, r0.z, r0.w};
    EXPECT_NEAR(still[1], 0.0f, 1e-6f) << "no heading";
    for (int i = 0; i < 10; ++i) {
        EntityVec4 p;
        bag->GetPosition(&p);
        bag->SetPosition(EntityVec4{p.x + 0.1f, p.y, p.z, 1.0f});
        // SetRotation comes after SetPosition because it measures the swing from the distance
        // moved since the last call, here 0.1 along x.
        bag->SetRotation(kIdentityQ);
    }
    // The vector points against the last move: a step of +0.1 gives -0.1.
    EXPECT_NEAR(bag->bag_vector[0], -0.1f, 1e-5f);
    // Half a unit is five single moves' worth, so the speed has to build up over several calls.
    EXPECT_GT(bag->accumulated_speed, 0.5f);
    const EntityVec4 r1 = drawn();
    EXPECT_GT(std::fabs(r1.x), std::fabs(still[0]) + 0.01f) << "the bag tilts about its x axis";
    EXPECT_NEAR(r1.x, bag->bag_rotation[0], 1e-6f);
    EXPECT_EQ(bag->draw_rotation[3], 1.0f);
}

// ---- Chainsaw

TEST_F(SpecialObjects, AChainsawRevsByItsHolderAndIdlesForSlotZero) {
    Fighter* zero = PlaceFighter(0, 0, 0, 0);
    Fighter* other = PlaceFighter(6, 0, 0, 0);
    struct Case {
        uint8_t holder;
        int32_t partState;
        int32_t state;
        float target;
        int32_t boostAfter;
    };
    // Slot 0 with action state 3 keeps a target of 0 where slot 6 in the same state gets 0.5. The
    // revving then closes an eighth of the gap from 0 in one step, so a target of 1 gives 0.125
    // and one of 0.275 gives about 0.034.
    const Case cases[] = {
        {0, 0, 3, 0.0f, 0},     // slot 0 keeps the idle target
        {6, 0, 0, 0.275f, 0},   // held
        {6, 0, 3, 0.5f, 0},     // in action state 3
        {6, 2, 0, 1.0f, 19},    // a part-state-5 swing boosts for 20 frames, one used now
        {255, 0, 0, 0.0f, 0},   // nobody
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.holder));
        ArmsParameter row = rop_row("SAW");
        row.object_class = 11;
        auto saw = Make<chainsaw_object>(row);
        // The slot is written directly, with no Take, as revving reads just the holder's state.
        saw->holder_slot = c.holder;
        // Both fighters get the same state in each case, so the idle result for slot 0 comes from
        // the slot number and not from a fighter that happens to be still.
        other->motionPartState[5] = uint8_t(c.partState);
        zero->motionPartState[5] = uint8_t(c.partState);
        other->state = c.state;
        zero->state = c.state;
        saw->StepRevving();
        EXPECT_EQ(saw->revving.target, c.target);
        EXPECT_EQ(saw->boost_frames, c.boostAfter);
        EXPECT_NEAR(saw->revving.current, c.target * 0.125f, 1e-6f) << "one spring step";
    }
}

// ---- Motion object

class SpecialMotion : public SpecialObjects {
protected:
    // Builds a motion 40 frames long with one track, whose two keys move the position from the
    // origin to x 4, that is 0.1 per frame.
    void SetUp() override {
        SpecialObjects::SetUp();
        hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        zelk_test::gmt_spec spec;
        zelk_test::gmt_motion m;
        m.length = 40;
        m.key_times = {{0, 40}};
        zelk_test::gmt_node n;
        n.name = "track0";
        zelk_test::gmt_track t;
        t.channel = 1;  // position
        t.kind = 6;
        t.keys = zelk_test::gmt_floats({0, 0, 0, 4, 0, 0});
        n.tracks.push_back(t);
        m.nodes.push_back(n);
        spec.motions.push_back(m);
        file = zelk_test::gmt_build(spec);
        // A failed link ends the set-up quietly and leaves motion null, so the tests that use it
        // assert on it before anything else.
        if (vqd::cgs_gmt_link(file.data(), file.size()) != 0) return;
        motion = vqd::cgs_motion_create(file.data(), file.size(), 0);
    }
    void TearDown() override {
        // The motion was created over the bytes in file, so it is released while that member still
        // exists. The rocks made in a test are locals and are gone by now.
        if (motion != nullptr) vqd::cgs_motion_release(motion);
        SpecialObjects::TearDown();
    }
    Owned<motion_object> Started(float countdown, int32_t index = 0) {
        // The row is a member because the rock keeps a pointer to it. A second call in one test
        // rewrites the row the first rock still points to, which works because the values are the
        // same.
        row = rop_row("ROCK");
        row.object_class = 10;
        auto o = Make<motion_object>(row, EntityVec4{1, 0, 1, 1});
        o->OnSetup();
        o->StartMotion(0.0f, index);
        // Set after StartMotion and before the first Update, so that the rock finds its motion in
        // place and does not go looking for the shared one.
        o->motion_data = motion;
        // Despite the method's name, the number counts down with the updates: 5 breaks the rock
        // after five of them, and 0 leaves the breaking to the end of the motion.
        o->SetMotionRate(countdown);
        return o;
    }
    CActionHActManager* hact = nullptr;
    ArmsParameter row{};
    std::vector<uint8_t> file;
    vqd::cgs_motion* motion = nullptr;
};

TEST_F(SpecialMotion, AMotionObjectRollsAlongItsTrackAndBreaksAtItsEnd) {
    ASSERT_NE(motion, nullptr);
    auto rock = Started(0.0f);
    EXPECT_EQ(rock->playing, 1);
    EXPECT_NE(rock->renderFlags & reactive_object::kRenderHidden, 0u);
    int frames = 0;
    while (rock->playing != 0 && frames < 200) {
        rock->Update();
        ++frames;
    }
    // The 80 updates sample frames 0, 0.5, 1 and so on up to 39.5.
    EXPECT_EQ(frames, 80) << "40 frames of motion at half a frame per update";
    EXPECT_NE(rock->state & kObjFlying, 0u) << "thrown at its tenth frame";
    EXPECT_NE(rock->state & kObjBroken, 0u) << "its break effects played at the end";
    EntityVec4 p;
    rock->GetPosition(&p);
    // Frame 40 is never sampled. The last one, 39.5, lies at 4 * 39.5 / 40 = 3.95 along the track,
    // and with the start at x 1 the rock ends at 4.95.
    EXPECT_NEAR(p.x, 1.0f + 4.0f * 39.5f / 40.0f, 1e-3f) << "the start position moved by the last sample";
}

TEST_F(SpecialMotion, ABreakCountdownEndsTheMotionEarlyAndABadTrackNeverPlays) {
    ASSERT_NE(motion, nullptr);
    auto rock = Started(5.0f);
    // Five updates cover just 2.5 of the 40 frames, which is why the motion is still playing
    // although the rock is broken.
    for (int i = 0; i < 5; ++i) rock->Update();
    EXPECT_NE(rock->state & kObjBroken, 0u) << "broken when the countdown ran out";
    EXPECT_EQ(rock->playing, 1) << "the motion itself had not finished";
    auto lost = Started(0.0f, 3);  // the motion has one track
    lost->Update();
    EXPECT_EQ(lost->playing, 0);
    EXPECT_EQ(lost->state & kObjFlying, 0u);
}

// The kind's motion is the shared rock motion, fetched by the object itself: its first update samples
// the chosen track at time 0 into both the current and the previous pose; at its tenth frame it is thrown
// where it is with the row's attack power as the throw's value.
TEST_F(SpecialMotion, AMotionObjectTakesTheSharedRockMotionAndIsThrownWithItsRowsPower) {
    zelk_test::gmt_spec rockSpec;
    zelk_test::gmt_motion m;
    m.name = "nas_rock";
    m.length = 40;
    m.key_times = {{0, 40}};
    for (const std::vector<uint8_t>& keys :
         {zelk_test::gmt_floats({0, 0, 0, 4, 0, 0}), zelk_test::gmt_floats({0.5f, 0.25f, -1, 2.5f, 0.25f, -1})}) {
        zelk_test::gmt_node n;
        n.name = "track" + std::to_string(m.nodes.size());
        zelk_test::gmt_track t;
        t.channel = 1;  // position
        t.kind = 6;
        t.keys = keys;
        n.tracks.push_back(t);
        m.nodes.push_back(n);
    }
    // The two tracks start at different places, so the position after the first update tells which
    // one was used: track 0 would give x 0, track 1 gives 0.5.
    rockSpec.motions.push_back(m);
    const std::vector<uint8_t> rockBytes = zelk_test::gmt_build(rockSpec);
    ArmsParameter rockRow = rop_row("ROCK", 0);
    rockRow.object_class = 10;
    rockRow.attack_power = 37;
    zelk_test::RopSpec spec;
    spec.rows = {rockRow};
    spec.models = {robj_test::NamedModel("rock", {0}, 1000)};
    spec.textures = {{"rock_d", 10}};
    Start(spec, false, {"rock"}, {"rock_d"}, {{"object/nas_rock.gmt", std::string(rockBytes.begin(), rockBytes.end())}});
    RequestReactiveObjectKind(0, 1);
    Settle();
    const vqd::cgs_gmt_resource* shared = GetReactiveObjectRockMotion();
    ASSERT_NE(shared, nullptr);
    ASSERT_GT(shared->motion_count, 0u);
    const ArmsParameter* row = GetReactiveObjectRow(0);
    ASSERT_NE(row, nullptr);
    // Built with kind 0 and not by Make, because the rock motion is looked up for a loaded kind.
    Owned<motion_object> rock(new motion_object(EntityVec4{1, 0, 1, 1}, kIdentityQ, row->name_key, row, 0, 0, 0, 0));
    rock->OnSetup();
    rock->StartMotion(0.0f, 1);
    ASSERT_EQ(rock->motion_data, nullptr);
    rock->Update();
    EXPECT_EQ(rock->motion_data, shared->motions[0]) << "the kind's motion is the shared rock motion";
    EntityVec4 p;
    rock->GetPosition(&p);
    // The sample is taken here as the place itself and not added to the start: the rock was made
    // at x 1 and now stands at 0.5, not at 1.5.
    EXPECT_NEAR(p.x, 0.5f, 1e-5f) << "track 1 sampled at time 0";
    EXPECT_NEAR(p.y, 0.25f, 1e-5f);
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    EXPECT_NEAR(rock->prev_position.x, 0.5f, 1e-5f) << "set twice: the previous pose is the sample too";
    EXPECT_NEAR(rock->prev_position.z, -1.0f, 1e-5f);
    // The update that fetches the motion only sets the pose; the frame count starts with the next
    // one.
    EXPECT_EQ(rock->frame_count, 0);
    // Before each update up to and including count 10 the rock must not be flying yet, so the
    // throw falls in the update that leaves count 10. The test of playing ends the loop if the
    // motion stops early.
    while (rock->frame_count <= 10 && rock->playing != 0) {
        EXPECT_EQ(rock->state & kObjFlying, 0u) << rock->frame_count;
        rock->Update();
    }
    EXPECT_NE(rock->state & kObjFlying, 0u) << "thrown at its tenth frame";
    EXPECT_EQ(rock->throw_arg, 37u) << "the row's attack power is the throw's value";
    EXPECT_EQ(rock->thrownPower, 37.0f) << "and the power its strikes deal";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rock->velocity[i], 0.0f) << "thrown where it is";
}

// ---- Rope

zelk_test::gmd_spec RopeModel(bool withSeventh) {
    // With the seventh the model has eleven bones, null and null1 to null10, which matches the
    // eleven nodes of the rope. Leaving out null7 makes a gap in the names and not just a shorter
    // rope.
    std::vector<std::string> bones = {"null"};
    for (int i = 1; i <= 10; ++i)
        if (withSeventh || i != 7) bones.push_back("null" + std::to_string(i));
    return zelk_test::gmd_skeleton("rope", bones, true);
}

class SpecialRopes : public SpecialObjects {
protected:
    // The bytes are kept in a member beside the model made from them. Call this once per test,
    // since TearDown releases just the model last loaded. A failed load gives null, which the
    // tests assert on.
    vqd::cgs_model* Load(const zelk_test::gmd_spec& spec) {
        bytes = zelk_test::gmd_build(spec);
        model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
        return model;
    }
    void TearDown() override {
        if (model != nullptr) vqd::cgs_model_release(model);
        SpecialObjects::TearDown();
    }
    std::vector<uint8_t> bytes;
    vqd::cgs_model* model = nullptr;
};

TEST_F(SpecialRopes, ARopeModelWithoutItsSeventhBoneStaysRigid) {
    ASSERT_NE(Load(RopeModel(false)), nullptr);
    ArmsParameter row = rop_row("ROPE");
    row.weapon_class = 12;
    auto rope = Make<rope_object>(row, EntityVec4{2, 0, 0, 1});
    rope->CreateRenderFromModel(model);
    rope->CreatePalettesFromModel(model);
    EXPECT_EQ(rope->rope_ready, 0);
    EXPECT_EQ(rope->rope.particles, nullptr);
    // The argument is the palette to pose: with 1, palette 1 is filled and becomes the one drawn,
    // as the checks below show.
    rope->SyncPose(1);
    geomRigidMesh* g = rope->RenderRecord();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(rope->palette_index, 1) << "the rigid model's own pose";
    EXPECT_EQ(g->Palette(), rope->body_block.palettes[1]);
    const float* root = rope->PaletteMatrix(rope->root_bone);
    ASSERT_NE(root, nullptr);
    // The object's x of 2 plus the root bone's own rest offset, with nothing simulated in between.
    EXPECT_NEAR(root[12], 2.0f + model->nodes[rope->root_bone].vectors[0][0], 1e-5f) << "the root bone moves rigidly";
    EXPECT_EQ(rope->effect_matrix[12], 2.0f) << "the effects are placed at the rope";
}

TEST_F(SpecialRopes, ARopeHangsFromItsRootAndLiesOnTheGroundBelow) {
    ASSERT_NE(Load(RopeModel(true)), nullptr);
    SetSpecialGroundQuery([](const float point[4], float hit[4], float normal[4]) {
        hit[0] = point[0], hit[1] = 0.0f, hit[2] = point[2], hit[3] = 1.0f;
        normal[0] = 0, normal[1] = 1, normal[2] = 0, normal[3] = 0;
        return true;
    });
    ArmsParameter row = rop_row("ROPE");
    row.weapon_class = 12;
    auto rope = Make<rope_object>(row, EntityVec4{0, 0.3f, 0, 1});
    rope->CreateRenderFromModel(model);
    rope->CreatePalettesFromModel(model);
    ASSERT_EQ(rope->rope_ready, 1);
    ASSERT_EQ(rope->rope.count, 11u);
    // 240 steps give the rope time to fall from its rest pose and settle; the checks that follow
    // are about a rope that has come to rest.
    for (int frame = 0; frame < 240; ++frame) rope->SyncPose(0);
    geomRigidMesh* g = rope->RenderRecord();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Palette(), rope->body_block.palettes[rope->palette_index]) << "the posed palette is drawn";
    EXPECT_GT(g->WorldBox().centre.w, 0.1f) << "the drawn bounds take in the hanging rope";
    EXPECT_LT(g->WorldBox().centre.y, 0.3f);
    const float rootY = 0.3f + model->nodes[rope->root_bone].vectors[0][1];
    EXPECT_NEAR(rope->rope.particles[0].position.y, rootY, 1e-4f) << "node 0 is pinned at the root bone";
    for (uint32_t k = 0; k < 11; ++k) EXPECT_GE(rope->rope.particles[k].position.y, -1e-3f) << k;
    EXPECT_NEAR(rope->rope.particles[10].position.y, 0.02f, 0.03f) << "the free end lies on the ground";
    // Bone k sits at node k.
    for (int32_t k = 1; k <= 10; ++k) {
        // rope_bones starts at node 1, because node 0 belongs to the root bone. Node k therefore
        // drives entry k - 1.
        const float* m = rope->PaletteMatrix(rope->rope_bones[k - 1]);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m[13], rope->rope.particles[k].position.y, 1e-6f) << k;
    }
    // At rest the nodes stay where they are.
    rope->state |= kObjAtRest;
    // The rope is moved far away so that any simulated step would drag its nodes along; with the
    // at-rest flag they must keep their exact values.
    rope->SetPosition(EntityVec4{5, 3, 5, 1});
    const ct::vec4 before = rope->rope.particles[4].position;
    rope->SyncPose(0);
    EXPECT_EQ(rope->rope.particles[4].position.x, before.x);
    EXPECT_EQ(rope->rope.particles[4].position.y, before.y);
}

// The drawn box of a rope is the world-aligned box of its bone origins, whatever the object's own pose:
// a beam through the hanging rope touches it, one beside it does not.
TEST_F(SpecialRopes, ARopesWorldBoxIsTheBoxOfItsBonesThatABeamTests) {
    ASSERT_NE(Load(RopeModel(true)), nullptr);
    SetSpecialGroundQuery([](const float point[4], float hit[4], float normal[4]) {
        hit[0] = point[0], hit[1] = 0.0f, hit[2] = point[2], hit[3] = 1.0f;
        normal[0] = 0, normal[1] = 1, normal[2] = 0, normal[3] = 0;
        return true;
    });
    ArmsParameter row = rop_row("ROPE");
    row.weapon_class = 12;
    auto rope = Make<rope_object>(row, EntityVec4{1, 0.8f, 0, 1});
    // The object is turned so that a box taken from its own axes would differ from the
    // world-aligned one expected here.
    const float turned[4] = {0.0f, 0.0f, 0.38268343f, 0.92387953f};  // 45 degrees about z
    rope->SetRotation(turned);
    rope->CreateRenderFromModel(model);
    rope->CreatePalettesFromModel(model);
    ASSERT_EQ(rope->rope_ready, 1);
    for (int frame = 0; frame < 240; ++frame) rope->SyncPose(0);
    // The limits start out inside out, so the first bone sets both the lower and the upper one.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t k = 0; k < 10; ++k) {
        const float* m = rope->PaletteMatrix(rope->rope_bones[k]);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < 3; ++i) lo[i] = std::fmin(lo[i], m[12 + i]), hi[i] = std::fmax(hi[i], m[12 + i]);
    }
    const OrientedBox& box = rope->RenderRecord()->WorldBox();
    float half2 = 0.0f;
    const float half[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    const float centre[3] = {box.centre.x, box.centre.y, box.centre.z};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(centre[i], (lo[i] + hi[i]) * 0.5f, 1e-5f) << i;
        EXPECT_NEAR(half[i], (hi[i] - lo[i]) * 0.5f, 1e-5f) << i;
        half2 += half[i] * half[i];
    }
    // The centre's fourth component is the radius of the sphere round the box, the length of its
    // half extents.
    EXPECT_NEAR(box.centre.w, std::sqrt(half2), 1e-5f);
    EXPECT_EQ(box.rotation.z, 0.0f) << "world-aligned, not turned with the object";
    EXPECT_EQ(box.rotation.w, 1.0f);
    ASSERT_GT(hi[1] - lo[1], 0.1f) << "the rope hangs";
    const float y = (lo[1] + hi[1]) * 0.5f, x = (lo[0] + hi[0]) * 0.5f, z = (lo[2] + hi[2]) * 0.5f;
    // A segment is a start, a unit direction and an end whose fourth component is the length: from
    // x - 2 to x + 2 is 4. Both segments run along x and differ just in height.
    const ct::segment through{ct::vec4{x - 2.0f, y, z, 0}, ct::vec4{1, 0, 0, 0}, ct::vec4{x + 2.0f, y, z, 4.0f}};
    const float above = hi[1] + 1.0f;
    const ct::segment beside{ct::vec4{x - 2.0f, above, z, 0}, ct::vec4{1, 0, 0, 0}, ct::vec4{x + 2.0f, above, z, 4.0f}};
    EXPECT_TRUE(rope->SegmentTouchesBounds(through));
    EXPECT_FALSE(rope->SegmentTouchesBounds(beside));
}

TEST_F(SpecialRopes, AnUnsprayedExtinguisherRestsItsHoseAndSkipsMissingBones) {
    std::vector<std::string> bones = {"body_root"};
    for (int i = 0; i < 7; ++i)
        if (i != 3) bones.push_back("nozzle_" + std::to_string(i));
    ASSERT_NE(Load(zelk_test::gmd_skeleton("ext", bones)), nullptr);
    ArmsParameter row = rop_row("EXT");
    row.weapon_class = 16;
    row.variant = 1;
    FrameCasts casts;
    ASSERT_TRUE(casts.ready);
    auto ext = Make<fire_extinguisher_object>(row, EntityVec4{1, 0, 0, 1});
    ext->CreateRenderFromModel(model);
    ext->CreatePalettesFromModel(model);
    EXPECT_EQ(ext->nozzle_bones[3], -1);
    EXPECT_GE(ext->nozzle_bones[6], 0);
    EXPECT_GE(ext->body_root_bone, 0);
    // No spray has started, so this pose uses the rest table for the hose. Bone 3 is missing from
    // the model and has index -1, which must be passed over without being used to index the
    // palette.
    ext->SyncPose(1);
    for (int32_t i = 0; i < 7; ++i) {
        if (i == 3) continue;
        SCOPED_TRACE(i);
        const float* m = ext->PaletteMatrix(ext->nozzle_bones[i]);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m[12], 1.0f + kHoseRestPose[i].offset[0], 1e-6f);
        EXPECT_NEAR(m[13], kHoseRestPose[i].offset[1], 1e-6f);
        EXPECT_NEAR(m[14], kHoseRestPose[i].offset[2], 1e-6f);
        // The turn is an angle in units of 1/65536 of a full circle, so 16384 would be a quarter
        // turn.
        const float angle = float(kHoseRestPose[i].turn) * 6.2831853f / 65536.0f;
        EXPECT_NEAR(m[5], std::cos(angle), 1e-3f);
    }
    EXPECT_NE(ext->RenderRecord()->m_groundRay, 0u) << "the pose casts the shadow's ground ray";
    EXPECT_EQ(ext->RenderRecord()->Palette(), ext->body_block.palettes[ext->palette_index]);
    // Spraying: the hose follows the hand and is set up once per spray.
    EXPECT_EQ(ext->StartSpray(), 0);
    // The answer says whether the spray was already running: 0 for the call that starts it, 1 for
    // the one that finds it on.
    EXPECT_EQ(ext->StartSpray(), 1);
    float hand[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1.4f, 0.9f, 0.4f, 1}};
    // The last row of the hand matrix is its place, so the muzzle must appear at x 1.4. Bit 1 of
    // the spray flags is set here to mark the hose as laid out.
    ext->UpdateNozzle(hand);
    EXPECT_NE(ext->spray_flags & 2u, 0u);
    EXPECT_EQ(ext->GetMuzzlePosition().x, 1.4f);
    const float* n5 = ext->PaletteMatrix(ext->nozzle_bones[5]);
    EXPECT_NEAR(n5[12], 1.4f, 1e-4f) << "bone 5 at the pinned hand node";
    const int32_t palette = ext->palette_index;
    // Were the rest pose applied again, bone 5 would jump back to the bottle; neither the palette
    // in use nor the bone may change.
    ext->SyncPose(0);
    EXPECT_EQ(ext->palette_index, palette) << "a spraying extinguisher keeps the nozzle's pose";
    EXPECT_NEAR(ext->PaletteMatrix(ext->nozzle_bones[5])[12], 1.4f, 1e-4f);
    ext->Throw(nullptr, 1.0f);
    EXPECT_EQ(ext->spray_flags & 3u, 0u) << "a throw stops the spray and the next spray sets the hose up again";
}

// ---- Nunchaku chain

TEST_F(SpecialObjects, AChainHasNodesForItsLengthInLinksAndRefusesBadOnes) {
    struct Case {
        float link, total;
        int32_t nodes;  // 0: not built
    };
    // 0.24 / 0.05 is 4.8 links and gives 5 nodes; 0.16 / 0.05 is 3.2 and gives 4. With a link of
    // 0.5 there is a single node, which spans nothing. A link of 0 has no quotient, and one of a
    // millionth would need 240000 nodes.
    const Case cases[] = {{0.05f, 0.24f, 5}, {0.05f, 0.16f, 4}, {0.0f, 0.24f, 0},
                          {0.5f, 0.24f, 0} /* one node */, {1e-6f, 0.24f, 0} /* over 32767 */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        nunchaku_chain::chain_geometry g(nullptr, c.link, c.total);
        EXPECT_EQ(g.IsUsable(), c.nodes != 0);
        if (c.nodes != 0) { EXPECT_EQ(g.node_count, c.nodes); }
    }
}

TEST_F(SpecialObjects, AChainHangsBetweenItsEndsAndEveryOtherLinkTurnsAQuarter) {
    nunchaku_chain::chain_geometry g(nullptr, 0.05f, 0.24f);
    ASSERT_TRUE(g.IsUsable());
    const float a[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}};
    // The ends are 0.2 apart while the chain is 0.24 long, so there is slack for the middle to
    // hang down.
    const float b[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.2f, 1, 0, 1}};
    const float ground[4] = {0, 0.5f, 0, 1};
    for (int i = 0; i < 30; ++i) g.Simulate(ground, a, b);
    EXPECT_NEAR(g.chain.particles[0].position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(g.chain.particles[4].position.x, 0.2f, 1e-6f);
    EXPECT_LT(g.chain.particles[2].position.y, 1.0f) << "the middle sags";
    float m[16];
    int32_t drawn = 0;
    // The call answers false past the last link, which ends the loop. With five nodes i stops at
    // 3, so reading particle i + 1 stays within the array.
    for (int32_t i = 0; NunchakuLinkMatrix(g, i, m); ++i) {
        ++drawn;
        const ct::vec4& p = g.chain.particles[i].position;
        const ct::vec4& q = g.chain.particles[i + 1].position;
        EXPECT_NEAR(m[12], (p.x + q.x) * 0.5f, 1e-5f);
        EXPECT_NEAR(m[13], (p.y + q.y) * 0.5f, 1e-5f);
        // The link's y axis runs along the segment; odd links turn their x axis a quarter about it.
        float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The dot product of the link's y axis with the segment, divided by the segment's length,
        // is 1 when the two are parallel.
        EXPECT_NEAR((m[4] * d[0] + m[5] * d[1] + m[6] * d[2]) / l, 1.0f, 1e-3f) << i;
        if (i > 0) {
            float prev[16];
            NunchakuLinkMatrix(g, i - 1, prev);
            const float xDot = prev[0] * m[0] + prev[1] * m[1] + prev[2] * m[2];
            // Axes at right angles have a dot product of 0. The margin of 0.3 allows for the bend
            // between two segments of a sagging chain.
            EXPECT_LT(std::fabs(xDot), 0.3f) << "neighbouring links stand crosswise " << i;
        }
    }
    EXPECT_EQ(drawn, 4);
}

TEST_F(SpecialObjects, AChainWithoutAStyleModelHasNoGeometryAndIgnoresItsEnds) {
    ArmsParameter stick = rop_row("STICK");
    stick.weapon_class = 22;
    stick.variant = 5;  // outside the table of two styles
    EXPECT_EQ(nunchaku_chain::StyleNameForStick(&stick), nullptr);
    nunchaku_chain chain(&stick, nunchaku_chain::StyleNameForStick(&stick), 3);
    chain.OnSetup();
    chain.Update();
    EXPECT_EQ(chain.style_pending, 0);
    EXPECT_EQ(chain.Geometry(), nullptr);
    const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float ground[4] = {};
    chain.SetEnds(ground, m, m);  // nothing to move
    // Called by hand because the chain is a plain local and has no ReleasingDelete.
    chain.ReleaseAttachments();
    // The holder's record hides the chain with a hidden stick.
    auto a = Make<reactive_object>(stick), b = Make<reactive_object>(stick);
    robj_test::TestModel stickModel({"root"});
    a->CreateRenderFromModel(&stickModel.model);
    b->CreateRenderFromModel(&stickModel.model);
    HumanArmsSlots hands;
    WeaponParamRecord params;
    hands.Take(a.get(), &params, -1, 0, 0, 0);
    hands.Take(b.get(), &params, -1, 1, 0, 0);
    // The record is lent a chain that lives on the stack, so the pointer is taken back at the end
    // of the test, before the record is destroyed.
    hands.m_chain = &chain;
    hands.UpdateNunchakuChain(ground);
    EXPECT_EQ(chain.GetFlags() & kEntityFlagHidden, 0u);
    b->renderFlags |= reactive_object::kRenderHidden;
    hands.UpdateNunchakuChain(ground);
    EXPECT_NE(chain.GetFlags() & kEntityFlagHidden, 0u);
    // A stick deleted while held counts as none: the chain is left as it is, the gone stick not read.
    b->renderFlags &= ~reactive_object::kRenderHidden;
    // The stick was made visible again just before it goes. If it still counted, the chain would
    // come back into view; staying hidden shows that the record changed nothing.
    b.reset();
    EXPECT_EQ(hands.GetObjectInHand(1), nullptr);
    hands.UpdateNunchakuChain(ground);
    EXPECT_NE(chain.GetFlags() & kEntityFlagHidden, 0u);
    hands.m_chain = nullptr;
}

// The holder keeps the chain up to date every frame: the human's held-object step, which the fighter's motion
// step runs while something is held, hands the chain to the record's attached-piece update.
TEST_F(SpecialObjects, TheHoldersFrameStepShowsTheChainBetweenItsSticksAndHidesItWithAHiddenStick) {
    ArmsParameter stick = rop_row("STICK");
    stick.weapon_class = 22;
    stick.variant = 5;
    nunchaku_chain chain(&stick, nullptr, 3);
    auto a = Make<reactive_object>(stick), b = Make<reactive_object>(stick);
    robj_test::TestModel stickModel({"root"});
    a->CreateRenderFromModel(&stickModel.model);
    b->CreateRenderFromModel(&stickModel.model);
    Fighter* holder = PlaceFighter(2, 0, 0, 0);
    WeaponParamRecord params;
    holder->m_arms.Take(a.get(), &params, 2, 0, 0, 0);
    holder->m_arms.Take(b.get(), &params, 2, 1, 0, 0);
    holder->m_arms.m_chain = &chain;
    chain.SetHidden(0);
    // The first check goes through the fighter's whole motion step, the second calls the
    // held-object step alone, so both ways of reaching the chain are covered.
    holder->UpdateMotionControl();
    EXPECT_EQ(chain.GetFlags() & kEntityFlagHidden, 0u) << "both sticks show: so does the chain";
    a->renderFlags |= reactive_object::kRenderHidden;
    holder->UpdateHeldObject();
    EXPECT_NE(chain.GetFlags() & kEntityFlagHidden, 0u);
    holder->m_arms.m_chain = nullptr;
}

// ---- Laser pointer

TEST_F(SpecialObjects, TheLaserSpringMovesAnEighthHalvedAndSnapsNearTheTarget) {
    LaserSpring spring;
    float target[4] = {1, 0, 0, 0}, position[4] = {}, velocity[4] = {};
    // The gap of 1 gives an eighth, 0.125, halved to 0.0625. The velocity is then added to the
    // position, so both read the same after the first step from rest.
    LaserSpringStep(spring, target, position, velocity);
    EXPECT_FLOAT_EQ(position[0], 0.0625f);
    EXPECT_FLOAT_EQ(velocity[0], 0.0625f);
    // 1/131072 is half of the snapping distance of 1/65536, and the float can hold it exactly this
    // close to 1.
    float near[4] = {1.0f - 1.0f / 131072.0f, 0, 0, 0}, v2[4] = {};
    LaserSpringStep(spring, target, near, v2);
    EXPECT_EQ(near[0], 1.0f) << "within 1/65536 the point takes the target";
    // 1e-39 is below the smallest normal float, about 1.18e-38. Position and target are both 0, so
    // nothing but the old velocity is at work.
    float tiny[4] = {}, vt[4] = {1e-39f, 0, 0, 0};
    const float zero[4] = {};
    LaserSpringStep(spring, zero, tiny, vt);
    EXPECT_EQ(vt[0], 0.0f) << "a denormal velocity flushes";
}

TEST_F(SpecialObjects, ABeamTouchesAnObjectsBoundsOnlyWhereItsRecordIsPlaced) {
    const ArmsParameter row = rop_row("CAN");
    auto can = Make<reactive_object>(row, EntityVec4{3, 0, 0, 1});
    const auto beam = [](float x0, float y0, float x1, float y1) {
        return ct::make_segment(ct::vec4{x0, y0, 0, 0}, ct::vec4{x1, y1, 0, 0}, 0.0f);
    };
    EXPECT_FALSE(can->SegmentTouchesBounds(beam(0, 0, 6, 0))) << "no render record: nothing to touch";
    robj_test::TestModel canModel({"root"});  // half extents 0.25 about its origin
    can->CreateRenderFromModel(&canModel.model);
    // Creating the record does not place it; this call moves its box to the object at x 3.
    can->SyncPose(0);
    struct Case {
        float x0, y0, x1, y1;
        bool touches;
    };
    // With half extents of 0.25 the box spans x 2.75 to 3.25 and y -0.25 to 0.25. A beam at y 0.5
    // misses it, one that ends at x 2.7 stops 0.05 short, and the slanted one goes through (3, 0).
    const Case cases[] = {
        {0, 0, 6, 0, true},          // straight through
        {0, 0.5f, 6, 0.5f, false},   // passes above the box
        {0, 0, 2.7f, 0, false},      // stops short of it
        {3.1f, 0, 3.2f, 0, true},    // wholly inside
        {2, 1, 4, -1, true},         // across a corner's diagonal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0));
        EXPECT_EQ(can->SegmentTouchesBounds(beam(c.x0, c.y0, c.x1, c.y1)), c.touches);
    }
}

TEST_F(SpecialObjects, ABeamMeetsACapsuleFromOutsideButNotFromWithin) {
    const float a[4] = {0, 0, 5, 1}, b[4] = {0, 2, 5, 1};
    const float dir[4] = {0, 0, 1, 0};
    struct Case {
        float startZ;
        float length;
        int32_t answer;
        float axisZ;
    };
    // Answer 1 is a hit from outside, 2 a start within the capsule, 0 a miss. The beam has a
    // radius of 0.005 itself, so its axis stops at 5 - 0.3 - 0.005 = 4.695 while the surfaces meet
    // at 4.7. A length of 1 ends well before that.
    const Case cases[] = {{0, 150, 1, 5.0f - 0.3f - 0.005f}, {5, 150, 2, 0}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startZ);
        const float start[4] = {0, 1, c.startZ, 1};
        float axis[4], contact[4], nearest[4];
        EXPECT_EQ(LaserBeamMeetsCapsule(start, dir, c.length, 0.005f, a, b, 0.3f, axis, contact, nearest), c.answer);
        // The three points are compared for a hit from outside only; the arrays start
        // uninitialised, so they must not be read for the other answers.
        if (c.answer == 1) {
            EXPECT_NEAR(axis[2], c.axisZ, 1e-4f);
            EXPECT_NEAR(contact[2], 4.7f, 1e-4f) << "the contact lies on the capsule";
            EXPECT_NEAR(nearest[2], 5.0f, 1e-5f);
        }
    }
}

// Holds one beam for a kind of object class 13. The row is a member because the beam is given its
// address, and fighter 0 is placed behind the muzzle as the default holder.
class SpecialLaser : public SpecialObjects {
protected:
    void SetUp() override {
        SpecialObjects::SetUp();
        row = rop_row("LASER");
        row.object_class = 13;
        laser = std::make_unique<laser_pointer>(&row, 4);
        PlaceFighter(0, 0, 0, -1);  // the holder
    }
    void TearDown() override {
        // The beam goes while the world and the fighters set up by the base fixture are still
        // there.
        laser.reset();
        SpecialObjects::TearDown();
    }
    // A muzzle at the origin pointing along +z.
    void Aim(int32_t holder = 0) {
        // The third row is the direction of the beam and the last row the place it leaves from, at
        // height 1 on the z axis.
        const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}};
        const float aim[4] = {};
        laser->Aim(aim, m, holder);
    }
    ArmsParameter row;
    std::unique_ptr<laser_pointer> laser;
};

TEST_F(SpecialLaser, ABeamThatMeetsNothingEndsAtItsFarPointAndLightsNobody) {
    EXPECT_EQ(laser->on, 1);
    EXPECT_EQ(laser->colour, 0xFF0000FFu);
    ASSERT_NE(laser->capsules, nullptr);
    EXPECT_EQ(laser->capsules->m_count, 6u);
    Aim();
    Aim();  // the far point is counted from the start of the previous frame
    EXPECT_NEAR(laser->beam_end[2], 150.0f, 1e-3f);
    EXPECT_EQ(laser->lit_fighter, -1);
    // A zero normal means that nothing was hit; the draw leaves the dot out in that case.
    EXPECT_EQ(laser->hit_normal[0], 0.0f);
    EXPECT_EQ(laser->hit_normal[1], 0.0f);
    EXPECT_EQ(laser->hit_normal[2], 0.0f);
    EXPECT_EQ(laser->Geometry()->beam_end[2], laser->beam_end[2]) << "the draw gets its copy";
}

TEST_F(SpecialLaser, AFighterInTheBeamIsLitUnlessItHoldsTheLaserOrItIsOff) {
    PlaceFighter(4, 0, 1, 10);
    Aim();
    Aim();
    EXPECT_EQ(laser->lit_fighter, 4);
    // The fighter at z 10 is met 0.17 before its centre line, the radius of its capsule, and the
    // beam's own 0.005 comes off as well, which leaves 9.825.
    EXPECT_NEAR(laser->beam_end[2], 10.0f - 0.17f - 0.005f, 1e-3f);
    EXPECT_NEAR(laser->hit_normal[2], -1.0f, 1e-4f);
    Aim(4);  // held by the fighter in the beam: its own capsules are skipped
    EXPECT_EQ(laser->lit_fighter, -1);
    // Switching off is a matter of light only: the end of the beam is still worked out, but no
    // fighter may stay marked as lit.
    laser->on = 0;
    Aim();
    EXPECT_EQ(laser->lit_fighter, -1) << "switched off it lights nobody";
    EXPECT_NEAR(laser->beam_end[2], 10.0f - 0.175f, 1e-3f) << "but the beam is still computed";
}

TEST_F(SpecialLaser, TheWorldIsCastWithThePrisonMaskOnThePrisonStage) {
    // Static because the cast hook is a plain function pointer: a lambda with captures could not
    // be passed, but it may write to a static.
    static uint32_t mask = 0;
    SetLaserWorldCast([](ct::hit_result* result, const ct::segment& s, uint32_t m) {
        mask = m;
        result->point = ct::vec4{s.start.x, s.start.y, s.start.z + 20.0f, 1.0f};
        result->normal = ct::vec4{0, 0, -1, 0};
        return 1;
    });
    Aim();
    EXPECT_EQ(mask, kLaserWorldMask);
    EXPECT_NEAR(laser->beam_end[2], 20.0f, 1e-4f);
    EXPECT_EQ(laser->hit_normal[2], -1.0f);
    // The mask is chosen anew in each Aim, so a stage that appears between two calls changes the
    // second. The stage is destroyed through the action list and not with delete.
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kLaserPrisonStage;
    Aim();
    EXPECT_EQ(mask, kLaserPrisonMask);
    actions.DestroyAction(stage);
}

TEST_F(SpecialLaser, TheBeamFadesWithTheCameraDistanceAndTheDotLiesOnTheSurface) {
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    ASSERT_NE(g_pActionCameraManager, nullptr);
    // The empty Update keeps the camera where the test puts it, so the distance in each case is
    // exact.
    struct StillCamera : CCameraBase {
        void Update() override {}
    };
    CCameraBase* camera = new StillCamera();
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    ASSERT_NE(id, kCameraIdFailure);
    g_pActionCameraManager->SwitchNow(int32_t(id), 0);
    ASSERT_EQ(g_pActionCameraManager->GetCurrentCamera(1), camera);
    const std::string dds = zelk_test::small_dds();
    laser_pointer::laser_geometry* g = laser->Geometry();
    Settle();  // the textures' files are not there: their loads end without a texture
    for (CEffectFileTexture* t : {g->circle_texture, g->noise_texture}) {
        ASSERT_TRUE(t->IsLoaded());
        // Real textures are put in place of the ones that did not load, so the draw has handles to
        // bind. They belong to the test, which releases them at the end and sets the handles back
        // to -1 so that nobody uses or frees them again.
        t->texture = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), "laser.dds", -1, 3);
        ASSERT_GE(t->texture, 0);
    }
    bool ownStacks = false;
    // Stacks are made only when there are none and destroyed only if they were made here, so this
    // test works alone and after others that left some in place.
    if (vqd::gs_current_matrix_stack() == nullptr) {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(16), 0);
        ownStacks = true;
    }
    zelk_test::recording_context rc;
    // Must match the layout of the recorded vertices byte for byte, as they are copied in with
    // memcpy: three floats, a packed colour with alpha in the top byte, and two floats, 24 bytes
    // in all.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    struct Case {
        float cameraDistance;
        uint32_t alpha;
    };
    g->on = 1;
    g->colour = 0xFF00FF00u;
    g->beam_start[0] = 0, g->beam_start[1] = 1, g->beam_start[2] = 0;
    g->beam_end[0] = 2, g->beam_end[1] = 1, g->beam_end[2] = 4;
    // The camera stands beside the start of the beam at the given distance. The values fit 1 - (d
    // / 10) squared: at 5 that is 0.75, and 0.75 * 255 = 191; at 10 nothing is left. The far end
    // keeps its full alpha in each case.
    const Case cases[] = {{5.0f, 191}, {10.0f, 0}, {0.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraDistance);
        camera->SetPosition(EntityVec4{c.cameraDistance, 1, 0, 1});
        rc.clear();
        g->hit_normal[0] = 0, g->hit_normal[1] = 0, g->hit_normal[2] = 0;  // no hit yet: no dot
        g->Draw();
        const auto draws = rc.draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].kind, 3u) << "a line strip";
        ASSERT_EQ(draws[0].count, 2u);
        Vertex v[2];
        std::memcpy(v, draws[0].vertices.data(), sizeof v);
        EXPECT_EQ(v[0].colour >> 24, c.alpha);
        EXPECT_EQ(v[0].colour & 0xFFFFFFu, 0x00FF00u);
        EXPECT_EQ(v[1].colour, 0xFF00FF00u);
        // The texture coordinates are half the way from end to start along x and z: -1 and -2
        // here.
        EXPECT_FLOAT_EQ(v[1].u, 0.5f * (0 - 2));
        EXPECT_FLOAT_EQ(v[1].v, 0.5f * (0 - 4));
    }
    // A hit facing the camera sideways draws the dot first; one facing straight along z draws none.
    struct DotCase {
        float n[3];
        size_t draws;
    };
    const DotCase dots[] = {{{1, 0, 0}, 2}, {{0, 0, 1}, 1}, {{0, 0, -1}, 1}};
    for (const DotCase& d : dots) {
        rc.clear();
        // Copies three floats, so a fourth component of the normal, if there is one, keeps its
        // value.
        std::memcpy(g->hit_normal, d.n, sizeof d.n);
        g->Draw();
        const auto draws = rc.draws();
        // The line is always one draw while the laser is on, so a count of 2 means the dot was
        // added, and it comes first in the list.
        ASSERT_EQ(draws.size(), d.draws);
        if (d.draws == 2) {
            EXPECT_EQ(draws[0].kind, 5u) << "the dot is a triangle strip";
            ASSERT_EQ(draws[0].count, 4u);
            Vertex v[4];
            std::memcpy(v, draws[0].vertices.data(), sizeof v);
            EXPECT_EQ(v[0].x, 0.05f);
            EXPECT_EQ(v[3].y, -0.05f);
            EXPECT_EQ(v[3].v, 1.0f);
        }
    }
    g->on = 0;
    rc.clear();
    g->Draw();
    EXPECT_TRUE(rc.draws().empty()) << "switched off nothing is drawn";
    for (CEffectFileTexture* t : {g->circle_texture, g->noise_texture}) {
        vqd::gs_release_texture(t->texture);
        t->texture = -1;
    }
    if (ownStacks) vqd::gs_destroy_matrix_stacks();
}

// The holder's side of the laser: which held object the beam leaves from and where its muzzle is.
class HeldLaser : public SpecialObjects {
protected:
    // A laser kind whose model puts the muzzle a quarter metre ahead along the object's z axis, and a plain
    // kind without one.
    void StartLaserKinds() {
        ArmsParameter laserRow = rop_row("LASER", 0);
        laserRow.object_class = kObjectClassLaserPointer;
        zelk_test::RopSpec spec;
        spec.rows = {laserRow, rop_row("CAN")};
        spec.models = {robj_test::NamedModel("laser")};
        // The muzzle is point list 6 of the model. The plain kind has no model entry of its own
        // and so no muzzle.
        spec.models[0].lists[6] = {zelk_test::RopPoint{{0, 0, 0.25f, 0}}};
        Start(spec);
        ASSERT_NE(GetReactiveObjectRow(0), nullptr);
    }
    // Turns an object a quarter about y, so that its z axis lies along world x, and draws it when asked.
    void Pose(reactive_object* o, bool drawn) {
        // sin 45 and cos 45 are both 0.7071, and a quaternion holds half the angle, so this is a
        // turn of 90 degrees.
        const float quarter[4] = {0, 0.70710678f, 0, 0.70710678f};
        o->SetRotation(quarter);
        // An object left undrawn has no render record and so no world matrix, which is what the
        // cases with an undrawn hand rely on.
        if (drawn) {
            o->CreateRenderFromModel(&model.model);
            o->SyncPose(0);
        }
    }
    // Where the muzzle must be: the kind's offset through the object's drawn world matrix (object axes first).
    static void ExpectMuzzleOf(const laser_pointer& laser, const reactive_object& o) {
        const float(*w)[4] = o.RenderRecord()->WorldMatrix();
        ASSERT_NEAR(std::fabs(w[2][0]), 1.0f, 1e-5f) << "the object's z axis lies along x";
        for (int c = 0; c < 3; ++c) {
            // For an object at (2, 1, 0) whose z axis points along +x this expects a muzzle at
            // (2.25, 1, 0). A quarter added along the world's z axis instead would fail.
            EXPECT_NEAR(laser.muzzle_matrix[3][c], w[3][c] + 0.25f * w[2][c], 1e-5f) << c;
            EXPECT_NEAR(laser.muzzle_matrix[2][c], w[2][c], 1e-5f) << c;
            EXPECT_NEAR(laser.beam_start[c], laser.muzzle_matrix[3][c], 1e-5f) << "the beam left from it " << c;
        }
    }
    robj_test::TestModel model{{"root"}};
};

TEST_F(HeldLaser, TheBeamLeavesFromHandZerosDrawnObjectAndGoesOffWhenNoHeldObjectHasARow) {
    StartLaserKinds();
    PlaceFighter(0, 0, 0, -5);  // the beam is computed only while fighters are managed
    const ArmsParameter& laserRow = *GetReactiveObjectRow(0);
    // kRowless is an object made with a null row, kUndrawn one without a render record, and kGone
    // one that is drawn, taken and then deleted while the hand still remembers it.
    enum Held { kNone, kDrawn, kUndrawn, kRowless, kGone };
    struct Case {
        const char* what;
        Held hand0, hand1;
        int32_t on;
        int32_t source;  // the hand the muzzle comes from, -1 when the muzzle is left as it was
    };
    const Case cases[] = {
        {"empty hands switch it off", kNone, kNone, 0, -1},
        {"hand 1 is asked first: its object has no row", kDrawn, kRowless, 0, -1},
        {"both drawn: hand 0 is the source", kDrawn, kDrawn, 1, 0},
        {"hand 0 not drawn: hand 1 is the source", kUndrawn, kDrawn, 1, 1},
        {"only hand 0 holds", kDrawn, kNone, 1, 0},
        {"nothing drawn: nothing changes", kUndrawn, kUndrawn, 1, -1},
        {"hand 1's object deleted while held counts as none", kDrawn, kGone, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owned<reactive_object> objects[2];
        const Held held[2] = {c.hand0, c.hand1};
        HumanArmsSlots hands;
        WeaponParamRecord params;
        for (int32_t h = 0; h < 2; ++h) {
            if (held[h] == kNone) continue;
            // Hand 0's object stands at x 2 and hand 1's at x 5, so the muzzle shows which of them
            // was used.
            const EntityVec4 at{2.0f + 3.0f * float(h), 1, 0, 1};
            objects[h] = held[h] == kRowless
                             ? Owned<reactive_object>(new reactive_object(at, kIdentityQ, laserRow.name_key, nullptr,
                                                                          -1, 0, 0, 0))
                             : Make<reactive_object>(laserRow, at);
            Pose(objects[h].get(), held[h] != kUndrawn);
            ASSERT_TRUE(hands.Take(objects[h].get(), &params, -1, h, 0, 0));
        }
        // Deletion waits until both hands have taken their objects; the hand then keeps an id that
        // no longer leads to anything.
        for (int32_t h = 0; h < 2; ++h)
            if (held[h] == kGone) objects[h].reset();
        // The beam is created from a third object that no hand holds, so the muzzle cannot come
        // from it by accident.
        Owned<reactive_object> pointer = Make<reactive_object>(laserRow);
        hands.CreateLaserPointer(pointer.get(), 4);
        laser_pointer* laser = hands.m_laser;
        ASSERT_NE(laser, nullptr);
        ASSERT_EQ(laser->on, 1);
        const float aim[4] = {};
        hands.UpdateLaserPointer(aim);
        EXPECT_EQ(laser->on, c.on);
        if (c.source < 0) {
            // A new beam has an identity matrix as its muzzle, so finding it unchanged proves that
            // no object was used as a source.
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col)
                    EXPECT_EQ(laser->muzzle_matrix[r][col], r == col ? 1.0f : 0.0f) << "the muzzle was not touched";
        } else {
            ExpectMuzzleOf(*laser, *objects[c.source]);
        }
        // The beam is made and destroyed within each case, so one that was switched off does not
        // carry over to the next.
        hands.DestroyLaser();
    }
}

// Every frame the holder's held-object step hands the beam the muzzle of the pointer in its hand; the beam
// skips the holder's own body, lights the fighter ahead, and goes off once the pointer no longer resolves.
TEST_F(HeldLaser, TheHoldersFrameStepAimsTheBeamFromTheMuzzleOfThePointerInItsHand) {
    StartLaserKinds();
    Fighter* holder = PlaceFighter(2, 0, 0, -3);
    const std::vector<uint8_t> key = KindKey("laser");
    reactive_object* pointer = arms->SpawnObjectAt(key.data(), EntityVec4{0, 1, 0, 1}, kIdentityQ, 1, 0, 0, nullptr);
    ASSERT_NE(pointer, nullptr);
    Pose(pointer, true);
    // Taking an object of the laser class creates the beam as part of the take; nothing here calls
    // CreateLaserPointer.
    holder->m_arms.Take(pointer, 2, 0, 0, 0);
    ASSERT_EQ(holder->m_arms.GetObjectInHand(0), pointer);
    laser_pointer* laser = holder->m_arms.m_laser;
    ASSERT_NE(laser, nullptr) << "the take brought the beam";
    // Read from the drawn matrix so that the target stands ahead of the muzzle whichever way the
    // quarter turn points it.
    const float ahead = pointer->RenderRecord()->WorldMatrix()[2][0];  // +1 or -1: the muzzle's forward x
    Fighter* target = PlaceFighter(5, 10.0f * ahead, 1, 0);
    holder->UpdateMotionControl();
    holder->UpdateMotionControl();  // the far point is counted from the previous frame's start
    ExpectMuzzleOf(*laser, *pointer);
    EXPECT_EQ(laser->lit_fighter, 5);
    EXPECT_NEAR(laser->beam_end[0], ahead * (10.0f - 0.175f), 1e-3f);
    // The holder itself standing in the beam is not lit: the beam knows whose hand it leaves.
    target->SetPositionRaw({0, 1, 50, 1});
    // The two change places: the target leaves for z 50 and the holder steps to where it stood, so
    // the beam would light the holder if its capsules were not skipped.
    holder->SetPositionRaw({10.0f * ahead, 1, 0, 1});
    holder->UpdateHeldObject();
    EXPECT_EQ(laser->lit_fighter, -1);
    EXPECT_EQ(laser->on, 1);
    // The pointer's id no longer resolves: the hand is empty and the beam goes off.
    ASSERT_EQ(registry.UnregisterId(pointer), 1);
    holder->UpdateHeldObject();
    EXPECT_EQ(laser->on, 0);
    // Registered again so that the tear-down finds the object known under its id, as the spawn had
    // left it.
    registry.RegisterId(pointer);
}

}  // namespace functional_objects_test
}  // namespace

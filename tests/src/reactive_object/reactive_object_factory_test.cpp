/*
 * Writes parameter rows into a RopSpec, starts the world on them and creates objects by kind name,
 * then checks which class comes out and with which start values. Creation takes two routes: Create
 * calls CreateReactiveObject directly, while some tests spawn through arms, which also gives ids
 * and counts objects. The kind number expected of an object is the position of its row in the
 * spec, so the order of the rows matters. Directly made objects belong to the fixture, which
 * deletes them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "src/action/listed_entity_managers.h"
#include "src/reactive_object/fragment_object.h"
#include "src/reactive_object/functional_objects.h"
#include "src/vosk_physics/actor_shape.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/actor_shape_desc_writer.h"
#include "tests/support/rbb_writer.h"

namespace {
namespace robj_factory_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

class ReactiveFactory : public robj_test::World {
protected:
    // The arguments come in another order than the factory's: fragment stands first here and last
    // in the call. The position is fixed at (1, 2, 3) without rotation, and later checks read its
    // y of 2 and z of 3 back.
    reactive_object* Create(const char* name, int32_t fragment = 0, int32_t mode = 2, int32_t loadUser = 1,
                            int32_t spawnArg = 7) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        reactive_object* o = CreateReactiveObject(key.data(), EntityVec4{1, 2, 3, 0}, rotation, mode, loadUser,
                                                  spawnArg, fragment);
        if (o != nullptr) made.push_back(o);
        return o;
    }
    // Deletes what Create made while the world still stands, and only then lets the base take the
    // world down. Objects spawned through arms are not in the list, so this loop never touches
    // them.
    void TearDown() override {
        for (reactive_object* o : made) delete o;
        made.clear();
        World::TearDown();
    }
    std::vector<reactive_object*> made;
};

// One choice the factory has to make. The class, weapon, flags and variant go into the parameter
// row, while fragment goes into the create call; entityName is what GetName must then answer.
struct ClassCase {
    const char* what;
    int32_t objectClass;
    uint8_t weapon;
    uint32_t flagsA;
    int32_t variant;
    int32_t fragment;
    const char* entityName;
};

// Cases with several matching traits pin down which one wins. Class 8 with weapon 19 would be a
// bomb, yet fragment 1 makes it a fragment_object; class 10 with the same weapon and fragment
// stays a motion_object. Class 9 likewise wins over weapons 16 and 12.
constexpr ClassCase kClasses[] = {
    {"spray", 3, 0, 0, 0, 0, "spray_baloon_object"},
    {"spray 5", 5, 0, 0, 0, 1, "spray_baloon_object"},
    {"bag even as a fragment", 6, 0, 0, 0, 1, "bag_object"},
    {"liquid", 7, 0, 0, 0, 0, "spray_liquid_object"},
    {"motion", 10, 19, 0, 0, 1, "motion_object"},
    {"chainsaw", 11, 0, 0, 0, 0, "chainsaw_object"},
    {"class 4", 4, 0, 0, 0, 0, "reactive_object"},
    {"class 4 fragment", 4, 0, 0, 0, 1, "fragment_object"},
    {"class 0", 0, 0, 0, 0, 0, "reactive_object"},
    {"class 2", 2, 0, 0, 0, 0, "reactive_object"},
    {"class 12", 12, 0, 0, 0, 0, "reactive_object"},
    {"bomb by weapon type", 0, 19, 0, 0, 0, "bomb_object"},
    {"bomb by class", 8, 0, 0, 0, 0, "bomb_object"},
    {"fragment before bomb", 8, 19, 0, 0, 1, "fragment_object"},
    {"item flag", 0, 0, 0x1000, 0, 0, "autopickup_object"},
    {"class 9 over extinguisher", 9, 16, 0, 1, 0, "autopickup_object"},
    {"class 9 over rope", 9, 12, 0, 0, 0, "autopickup_object"},
    {"extinguisher", 0, 16, 0, 1, 0, "fire_extinguisher_object"},
    {"weapon 16 other variant", 0, 16, 0, 0, 0, "reactive_object"},
    {"rope", 0, 12, 0, 0, 0, "rope_object"},
};

TEST_F(ReactiveFactory, ChoosesTheClassOfTheKindRow) {
    RopSpec spec;
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        // Case i becomes row KINDi, so its index is also the kind number checked below. Rows are
        // named in upper case and asked for in lower case; the lookup has to match them all the
        // same.
        ArmsParameter row = rop_row(("KIND" + std::to_string(i)).c_str());
        row.object_class = kClasses[i].objectClass;
        row.weapon_class = kClasses[i].weapon;
        row.flags_a = kClasses[i].flagsA;
        row.variant = kClasses[i].variant;
        spec.rows.push_back(row);
    }
    Start(spec);
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        const ClassCase& c = kClasses[i];
        // Read anew before each creation, so that every object must move the counter by exactly
        // one.
        const uint32_t changes = g_EntityChangeCounter;
        reactive_object* o = Create(("kind" + std::to_string(i)).c_str(), c.fragment);
        ASSERT_NE(o, nullptr) << c.what;
        EXPECT_STREQ(o->GetName(), c.entityName) << c.what;
        EXPECT_EQ(o->kind, int32_t(i)) << c.what;
        EXPECT_EQ(o->param, GetReactiveObjectRow(int32_t(i))) << c.what;
        EXPECT_EQ(g_EntityChangeCounter, changes + 1) << c.what;
    }
}

TEST_F(ReactiveFactory, ObjectKeepsItsArgumentsAndPlace) {
    RopSpec spec;
    ArmsParameter row = rop_row("CHAIR");
    row.durability = 30;
    // CHAIR stands second so that its kind is 1; a kind left at 0 would show up as an error.
    spec.rows = {rop_row("OTHER"), row};
    Start(spec);
    reactive_object* o = Create("chair", 0, 2, 1, 7);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->request_mode, 2);
    EXPECT_EQ(o->load_user, 1);
    EXPECT_EQ(o->spawn_arg, 7);
    EXPECT_EQ(o->kind, 1);
    // The row's durability of 30 arrives in the object multiplied by ten.
    EXPECT_EQ(o->durability, 300);
    EntityVec4 p;
    o->GetPosition(&p);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(o->prev_position.z, 3.0f);
    // Sixteen characters of the key and the closing zero.
    char name[17];
    ReadNameKey16(o->params.key, name);
    EXPECT_STREQ(name, "CHAIR");
}

TEST_F(ReactiveFactory, NothingIsMadeWithoutTheParameterFileOrARow) {
    // Nothing has been started yet, so there is no parameter file to look the name up in.
    EXPECT_EQ(Create("chair"), nullptr);
    RopSpec spec;
    spec.rows = {rop_row("CHAIR")};
    Start(spec);
    const uint32_t changes = g_EntityChangeCounter;
    // With the file present an unknown name still gives null and leaves the change counter alone.
    // The chair made afterwards shows that the table itself works.
    EXPECT_EQ(Create("table"), nullptr);
    EXPECT_EQ(g_EntityChangeCounter, changes);
    EXPECT_NE(Create("chair"), nullptr);
}

TEST_F(ReactiveFactory, ArmsDisposeSpawnsThroughTheFactory) {
    RopSpec spec;
    spec.rows = {rop_row("CHAIR")};
    Start(spec);
    const std::vector<uint8_t> key = KindKey("chair");
    const float rotation[4] = {0, 0, 0, 1};
    reactive_object* o = arms->SpawnObjectAt(key.data(), EntityVec4{}, rotation, 1, 1, 0, nullptr);
    ASSERT_NE(o, nullptr);
    // Only the top byte is compared, since the lower 24 bits vary with the id drawn.
    EXPECT_EQ(o->GetId() & 0xFF000000u, kWorldObjectIdBase);
    EXPECT_EQ(arms->GetObjectCount(), 1u);
    EXPECT_STREQ(o->GetName(), "reactive_object");
}

// A kind whose files are ready is built in the spawn itself, body and all: the body already reports the
// object's id as its owner, so a contact names the world object it touched.
TEST_F(ReactiveFactory, AnObjectBuiltAtItsSpawnOwnsItsBodyUnderItsId) {
    RopSpec spec;
    spec.rows = {rop_row("CHAIR", 0)};
    spec.models = {robj_test::NamedModel("chair")};
    spec.models[0].rigid_body =
        zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_box({0, 0.5f, 0}, {0.2f, 0.5f, 0.2f})}}, false, -1, {});
    Start(spec, false, {"chair"});
    const std::vector<uint8_t> key = KindKey("chair");
    const float rotation[4] = {0, 0, 0, 1};
    // This first spawn gets the kind's files loaded and Settle lets that finish. Without it the
    // second spawn would not meet a ready kind, and the body could not be expected at once.
    ASSERT_NE(arms->SpawnObjectAt(key.data(), EntityVec4{}, rotation, 1, 1, 0, nullptr), nullptr);
    Settle();
    uint32_t id = arms->DrawFreshId();
    // The id is passed by address below, so the checks compare against this copy.
    const uint32_t asked = id;
    reactive_object* o = arms->SpawnObject(key.data(), &id, EntityVec4{}, rotation, 1, 1, 0, 0);
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(o->IsLoading()) << "built in the spawn";
    EXPECT_EQ(o->GetId(), asked);
    ASSERT_NE(o->MainActor(), nullptr);
    EXPECT_EQ(o->MainActor()->user_word, o->GetId());
    EXPECT_EQ(registry.FindById(asked), o);
}

TEST_F(ReactiveFactory, SpecialClassesStartWithTheirConstructionValues) {
    RopSpec spec;
    ArmsParameter ext = rop_row("EXT");
    ext.weapon_class = 16;
    // Weapon 16 alone is not enough: with variant 0 the same row gives a plain reactive_object.
    ext.variant = 1;
    ArmsParameter spray = rop_row("SPRAY");
    spray.object_class = 7;
    ArmsParameter bag = rop_row("BAG");
    bag.object_class = 6;
    spec.rows = {ext, spray, bag};
    Start(spec);
    auto* e = dynamic_cast<fire_extinguisher_object*>(Create("ext"));
    ASSERT_NE(e, nullptr);
    float words[6];
    std::memcpy(words, &e->hose, sizeof words);
    EXPECT_EQ(words[0], 0.0f);
    EXPECT_EQ(words[2], 1.0f);
    EXPECT_EQ(words[4], 800.0f);
    EXPECT_EQ(words[5], 80.0f);
    EXPECT_EQ(e->body_root_bone, -1);
    // Row 3 of the matrix carries the translation, which the muzzle position must return
    // unchanged.
    e->nozzle[3][0] = 4;
    e->nozzle[3][2] = 6;
    // A quarter turn about y in the nozzle.
    e->nozzle[0][0] = 0, e->nozzle[0][2] = -1, e->nozzle[2][0] = 1, e->nozzle[2][2] = 0;
    const EntityVec4 muzzle = e->GetMuzzlePosition();
    EXPECT_EQ(muzzle.x, 4.0f);
    EXPECT_EQ(muzzle.z, 6.0f);
    const EntityVec4 q = e->GetMuzzleRotation();
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 1e-5f);
    // A quarter turn has a half angle of 45 degrees, whose sine is 0.7071. The sign is dropped
    // because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.y), 0.70710678f, 1e-4f);

    auto* s = dynamic_cast<spray_liquid_object*>(Create("spray"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->IsTriggerable(), 1);
    EXPECT_EQ(s->GetAttachCount(), 0);
    // Any non-null pointer stands for the spray's live sphere actor here; it is never touched.
    alignas(16) unsigned char dummy[16] = {};
    s->sphere_actor = reinterpret_cast<ops::ActorShape*>(dummy);
    s->bounds = EntityVec4{0.3f, 0.3f, 0.3f, 0.3f};
    EXPECT_EQ(s->GetAttachCount(), 1);
    EXPECT_EQ(s->GetPointCount(), 1);
    // The height of 2 is the one Create placed the object at, while w brings the 0.3 from bounds.
    EXPECT_EQ(s->GetPointPosition(0).y, 2.0f);
    EXPECT_EQ(s->GetPointPosition(0).w, 0.3f);
    EXPECT_EQ(s->GetCollisionHandle(), -1);
    EXPECT_EQ(s->HasCollisionHandle(), 0);
    float buffer[4] = {9, 9, 9, 9};
    // The call hands back the caller's buffer and leaves its contents alone, hence the 9 that
    // survives.
    EXPECT_EQ(s->GetVolume(0, buffer), buffer);
    EXPECT_EQ(buffer[0], 9.0f);
    // Cleared before the test ends: the spray is deleted only in TearDown, when dummy is gone, and
    // dummy was never an actor.
    s->sphere_actor = nullptr;

    auto* b = dynamic_cast<bag_object*>(Create("bag"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bag_rotation[3], 1.0f);
}

}  // namespace robj_factory_test
}  // namespace

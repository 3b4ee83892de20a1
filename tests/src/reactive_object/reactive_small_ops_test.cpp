/*
 * Covers small operations of reactive objects: standing in for one another, turning into a
 * companion, durability, variant bits and capsule geometry. Most tests describe kinds as parameter
 * rows, start the object manager with them, spawn objects by name and then call one operation
 * directly. Ground exists only where a test adds it, because the fixture empties the collision
 * world before and after each test. The variant and capsule tests need no spawned objects and work
 * on plain local data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_small_ops.h"
#include "src/wanderer/random15.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"

namespace {
namespace robj_small_ops_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

class SmallOps : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        ct::reset_world(0);
    }
    void TearDown() override {
        ct::reset_world(0);
        World::TearDown();
    }
    // Row names are in upper case while callers pass lower case; the key built from the name still
    // finds the row. The rotation is the identity quaternion, and the result is null-checked by
    // callers, not deleted.
    reactive_object* Spawn(const char* name, EntityVec4 at = EntityVec4{}) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key.data(), at, rotation, 1, 0, 0, nullptr);
    }
    // A bomb (kind 0) whose companion is a spray cloud (kind 1, class 3, placed on flat ground, 1 m wide).
    void StartBomb() {
        ArmsParameter bomb = rop_row("WEBOMB");
        bomb.durability = 3;
        // The companion is given as an index into spec.rows, so the bomb must stay first and the
        // cloud second.
        bomb.companion_kind = 1;
        ArmsParameter cloud = rop_row("CLOUD");
        cloud.object_class = 3;
        cloud.effect_slots[1] = 6;
        cloud.class_params[0] = 100;
        cloud.class_params[1] = 50;
        cloud.attack_power = 12;
        RopSpec spec;
        spec.rows = {bomb, cloud};
        Start(spec);
    }
    // A ground quad of 10 m through the origin tilted by `degrees` about the x axis.
    static void Slope(float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        ct::quadrangle q;
        // The normal is perpendicular to the slope's direction (0, s, c): c·s - s·c = 0.
        q.normal = ct::vec4{0, c, -s, 0};
        const float h = 5.0f;
        q.corner[0] = ct::vec4{-h, -h * s, -h * c, 0};
        q.corner[1] = ct::vec4{-h, h * s, h * c, 0};
        q.corner[2] = ct::vec4{h, h * s, h * c, 0};
        q.corner[3] = ct::vec4{h, -h * s, -h * c, 0};
        // The first corner's w carries the plane's distance from the origin along the normal. It
        // comes to 0 here because the quad passes through the origin.
        q.corner[0].w = q.normal.x * q.corner[0].x + q.normal.y * q.corner[0].y + q.normal.z * q.corner[0].z;
        // A failed fatal check returns from this helper only, and the calling test goes on.
        ASSERT_NE(ct::add_quadrangle(q, 0, 64, 0), 0xFFFFFFFFu);
    }
};

TEST_F(SmallOps, AnAttachedPartnerFollowsThePoseUntilTheSetUpCompletes) {
    StartBomb();
    reactive_object* old = Spawn("webomb", EntityVec4{1, 0, 0, 1});
    reactive_object* form = Spawn("webomb", EntityVec4{4, 0, 2, 1});
    ASSERT_TRUE(old && form);
    // Set by hand so that the check below can see AttachPartner clear it.
    old->state |= kObjEquipSlotValid;
    form->AttachPartner(old);
    EXPECT_EQ(form->partner, old);
    EXPECT_NE(old->state & kObjHeld, 0u) << "held by nobody while it stands in";
    EXPECT_EQ(old->holder_slot, 255);
    EXPECT_EQ(old->state & kObjEquipSlotValid, 0u);
    form->SyncPose(0);
    EntityVec4 p;
    old->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 4.0f) << "the stand-in is shown where the new form is";
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    // Marks the set-up as outstanding, so that FinishSetup has something to complete. The old
    // object is only asked to go, which is why its state can still be read afterwards.
    form->setup_pending = 1;
    form->FinishSetup();
    EXPECT_EQ(form->partner, nullptr);
    EXPECT_NE(old->state & kObjDisposeRequested, 0u) << "the stand-in goes once the new form is set up";
}

// The slope limit lies between the two cases: ground tilted by 6 degrees is refused with -1, 4
// degrees is accepted with 0.
TEST_F(SmallOps, ACompanionIsPlacedOnlyOnFlatGround) {
    StartBomb();
    reactive_object* bomb = Spawn("webomb");
    ASSERT_NE(bomb, nullptr);
    bomb->velocity[2] = 0.1f;
    struct Case {
        float degrees;
        int32_t answer;
    };
    for (const Case c : {Case{6.0f, -1}, Case{4.0f, 0}}) {
        SCOPED_TRACE(c.degrees);
        ct::reset_world(0);
        Slope(c.degrees);
        // The point is both input and result. It starts 0.05 above the ground and is moved down to
        // y = 0, where the tilted plane crosses the origin, so each pass needs a fresh one.
        float point[4] = {0, 0.05f, 0, 1};
        EXPECT_EQ(bomb->CanPlaceCompanion(point), c.answer);
        if (c.answer == 0) { EXPECT_NEAR(point[1], 0.0f, 1e-4f) << "the centre's ground point replaces the point"; }
    }
    ct::reset_world(0);
    float point[4] = {0, 0, 0, 1};
    EXPECT_EQ(bomb->CanPlaceCompanion(point), -1) << "no ground at all";
}

TEST_F(SmallOps, ACompanionStartsAtOneKilometreAnHourAlongTheFlight) {
    StartBomb();
    reactive_object* bomb = Spawn("webomb", EntityVec4{1, 2, 3, 1});
    ASSERT_NE(bomb, nullptr);
    // 30 km/h diagonally in the horizontal plane.
    const float v = 30.0f * 1000.0f / 216000.0f;
    bomb->velocity[0] = v * 0.6f;
    bomb->velocity[2] = v * 0.8f;
    const uint32_t before = arms->GetObjectCount();
    bomb->TransformIntoCompanion();
    ASSERT_EQ(arms->GetObjectCount(), before + 1);
    // The new object is the last in the list. The bomb still counts at this point, since it is
    // only marked to go, hence exactly one more than before.
    reactive_object* cloud = arms->GetObject(arms->GetObjectCount() - 1);
    ASSERT_EQ(cloud->kind, 1);
    // 1 km/h in the same unit, about 0.0046. The bomb flies thirty times faster, so the speed is
    // cut while the direction stays 0.6 to 0.8.
    const float cap = 1000.0f / 216000.0f;
    const float* w = cloud->velocity;
    EXPECT_NEAR(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), cap, 1e-6f);
    EXPECT_NEAR(w[0] / cap, 0.6f, 1e-4f);
    EXPECT_NEAR(w[2] / cap, 0.8f, 1e-4f);
    EXPECT_EQ(cloud->throw_arg, 12u) << "the companion row's attack power";
    EXPECT_EQ(cloud->state & kObjDormant, 0u);
    EXPECT_TRUE(arms->IsAwake(cloud)) << "the companion is woken";
    EXPECT_NE(bomb->state & (kObjBroken | kObjDisposeRequested), 0u);
}

TEST_F(SmallOps, SetDurabilityCapsBreaksAndKeepsUnbreakableRows) {
    ArmsParameter bat = rop_row("WEBAT");
    bat.durability = 3;
    // Names the second row as the broken form, so the unchanged object count below means
    // something: there was a form that could have been spawned.
    bat.broken_forms[0] = 1;
    ArmsParameter rock = rop_row("WEROCK");
    rock.durability = -1;
    RopSpec spec;
    spec.rows = {bat, rock};
    Start(spec);
    reactive_object* b = Spawn("webat");
    EXPECT_EQ(b->SetDurability(100, nullptr), 0);
    // A row durability of 3 gives a cap of 30, so the 100 asked for is cut to that. The call
    // answers 1 when the object breaks and 0 otherwise.
    EXPECT_EQ(b->durability, 30);
    const uint32_t before = arms->GetObjectCount();
    EXPECT_EQ(b->SetDurability(0, nullptr), 1);
    EXPECT_NE(b->state & kObjDisposeRequested, 0u);
    EXPECT_EQ(arms->GetObjectCount(), before) << "no broken form is spawned here";
    reactive_object* r = Spawn("werock");
    // A row durability of -1 marks the kind as unbreakable: even 0 leaves the value at -1 and
    // reports no break.
    EXPECT_EQ(r->SetDurability(0, nullptr), 0);
    EXPECT_EQ(r->durability, -1);
}

// The bits in 0x430 are copied from flags_a whatever the roll; the others depend on the chance.
// With chance 0, 0x4F0 leaves 0x430; with 100 all of 0x14F0 is kept. When flags_b has 0x400, 0x670
// gives 0x430 plus either 0x40 or 0x200, not both.
TEST_F(SmallOps, TheVariantRollAddsBitsByChance) {
    struct Case {
        const char* what;
        uint8_t chance;
        uint32_t flagsA, flagsB;
    };
    const Case cases[] = {
        {"never", 0, 0x4F0, 0},
        {"always, every bit", 100, 0x4F0 | 0x1000, 0},
        {"always, one of bits 6 and 9", 100, 0x430 | 0x40 | 0x200, 0x400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArmsParameter row{};
        row.flags_a = c.flagsA;
        row.flags_b = c.flagsB;
        row.chance_percent = c.chance;
        reactive_object o;
        o.param = &row;
        // Many seeds are tried because the pick is random. Each result must be allowed, but the
        // test does not demand that both picks occur.
        for (uint32_t seed = 0; seed < 40; ++seed) {
            g_Random15State = seed * 811;
            o.RollVariant();
            if (c.chance == 0) {
                EXPECT_EQ(o.variant_bits, c.flagsA & 0x430u);
            } else if (c.flagsB == 0) {
                EXPECT_EQ(o.variant_bits, c.flagsA);
            } else {
                const uint32_t extra = o.variant_bits & ~0x430u;
                EXPECT_TRUE(extra == 0x40u || extra == 0x200u) << std::hex << o.variant_bits;
            }
        }
    }
}

TEST_F(SmallOps, CapsuleHelpers) {
    // A capsule holds its radius in start.w, the unit direction in the middle and its length in
    // end.w. This one runs 2 along x with radius 0.5; the next two cross above it along z.
    const ReactiveCapsule a{ct::vec4{0, 0, 0, 0.5f}, ct::vec4{1, 0, 0, 0}, ct::vec4{2, 0, 0, 2}};
    const ReactiveCapsule b{ct::vec4{1, 1.2f, -1, 0.5f}, ct::vec4{0, 0, 1, 0}, ct::vec4{1, 1.2f, 1, 2}};
    EXPECT_FALSE(TestCapsuleCapsule(a, b)) << "1.2 apart, radii 0.5 + 0.5";
    const ReactiveCapsule c{ct::vec4{1, 0.9f, -1, 0.5f}, ct::vec4{0, 0, 1, 0}, ct::vec4{1, 0.9f, 1, 2}};
    EXPECT_TRUE(TestCapsuleCapsule(a, c));
    // The nearest point is the end (2, 0, 0), at a distance of about 0.64, less than 0.5 + 0.2.
    // The next sphere lies on the axis line but 1.0 past the end, more than 0.9, so measuring to
    // the endless line would wrongly report a hit.
    EXPECT_TRUE(TestSphereCapsule(a, ct::vec4{2.5f, 0.4f, 0, 0.2f})) << "clamped to the end point";
    EXPECT_FALSE(TestSphereCapsule(a, ct::vec4{3.0f, 0.0f, 0, 0.4f}));
    // Vectors are rows: x turns into y and the last row moves by 5 along x, so the end (2, 0, 0)
    // becomes (5, 2, 0). Radius and length in the w fields pass through unchanged.
    const float m[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}};
    ReactiveCapsule t;
    TransformCapsule(&t, a, m);
    EXPECT_FLOAT_EQ(t.start.x, 5.0f);
    EXPECT_FLOAT_EQ(t.end.y, 2.0f);
    EXPECT_FLOAT_EQ(t.start.w, 0.5f);
    EXPECT_FLOAT_EQ(t.end.w, 2.0f);
}

}  // namespace robj_small_ops_test
}  // namespace

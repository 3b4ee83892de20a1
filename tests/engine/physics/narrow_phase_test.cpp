/*
 * Tests how a body's collide call picks its partners, their order and the routine to run, without
 * doing any real collision geometry. The fixture swaps the entries of the shared routine table for
 * recorders, so a test sets up a scene, calls collide with the body's index and reads g_calls to
 * see what was chosen. Rigid, compound, static and kinematic shapes are covered, along with the
 * group masks and the resting flag. Two plain tests at the end check the contact buffer and the
 * contact flip.
 */
#include "engine/physics/narrow_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using physics_test::material;
using physics_test::SceneFixture;
using namespace vqd;

// Records which routine the pass called with what, in place of the table's routines for one test.
struct Call {
    // Which recorder ran: "pair", "complex" or "statics". Tests compare it to tell the three kinds
    // of routine apart.
    std::string what;
    const cphys_shape* first;
    const cphys_shape* second;
    const void* first_geometry;
    const vec4* material_a;
    const vec4* material_b;
};
// Shared by the recorders, which are plain functions and have no fixture to write to. SetUp
// empties it, and tests clear it themselves between two collide calls when they need a fresh
// count.
std::vector<Call> g_calls;

// Returns 1 as if one contact had been made, so a test can see the count come back through
// collide. The other two recorders return 0.
int record_pair(cphys_contact& w, cphys_shape* a, const void* ga, cphys_shape* b, const void*, cphys_contact_buffer&) {
    g_calls.push_back({"pair", a, b, ga, w.material_a.address, w.material_b});
    return 1;
}
int record_complex(cphys_contact& w, cphys_rigid_complex* c, cphys_shape* o, const void*, cphys_contact_buffer&) {
    g_calls.push_back({"complex", c, o, nullptr, w.material_a.address, w.material_b});
    return 0;
}
// A statics routine gets the whole static array in one call and not one shape at a time, so there
// is no second shape to record.
int record_statics(cphys_contact& w, cphys_shape* s, const void* g, const cphys_shape_array&, cphys_contact_buffer&) {
    g_calls.push_back({"statics", s, nullptr, g, w.material_a.address, w.material_b});
    return 0;
}

class NarrowPhase : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the table before the reference below is used to overwrite it. The table outlives
        // the test, so without this copy and the assignment in TearDown later tests would still
        // run the recorders.
        saved_ = narrow_phase_routines();
        narrow_phase_table& t = narrow_phase_routines();
        for (auto& row : t.pair)
            for (auto& fn : row) fn = record_pair;
        for (auto& fn : t.complex) fn = record_complex;
        for (auto& fn : t.statics) fn = record_statics;
        g_calls.clear();
    }
    void TearDown() override { narrow_phase_routines() = saved_; }
    narrow_phase_table saved_{};
};

// ASSERT_EQ needs a function returning void. If it fails it leaves this helper only, and the
// calling test carries on.
void build_sphere(cphys_rigid_sphere& s) { ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0); }

TEST_F(NarrowPhase, HigherPrecedenceShapeGoesFirstWithItsMaterial) {
    SceneFixture f;
    cphys_rigid_sphere s;
    cphys_rigid_box b;
    build_sphere(s);
    ASSERT_EQ(b.build_box(1, 1, 1, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    ASSERT_EQ(f.scene.add_shape(&b), 0);
    // The sphere makes the call and comes first in the list, yet the box is passed first. Shape,
    // geometry and material have to be swapped together.
    EXPECT_EQ(s.collide(0, &f.scene.lists), 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].first, &b);
    EXPECT_EQ(g_calls[0].second, &s);
    // The cast picks out the box geometry part of the object, whose address need not equal that of
    // the shape itself.
    EXPECT_EQ(g_calls[0].first_geometry, static_cast<const phys::cswbox*>(&b));
    EXPECT_EQ(g_calls[0].material_a, &b.material);
    EXPECT_EQ(g_calls[0].material_b, &s.material);
    // The later body does not pair backwards.
    g_calls.clear();
    // A body is paired just with bodies after it in the list. Index 1 is the last one, so each
    // pair is handled once, by the earlier body.
    EXPECT_EQ(b.collide(1, &f.scene.lists), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(NarrowPhase, GroupFilterIsTheLaterBodysGroupAgainstTheEarlierMask) {
    SceneFixture f;
    cphys_rigid_sphere s, o;
    build_sphere(s);
    build_sphere(o);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    ASSERT_EQ(f.scene.add_shape(&o), 0);
    s.collide_mask = 0x1;
    o.collide_group = 0x2;
    o.collide_mask = 0x0;  // the reverse test would fail too; only this direction counts
    s.collide_group = 0x1;
    // The test is the later body's group 0x2 against the earlier mask 0x1, which share no bit, so
    // no pair is made.
    s.collide(0, &f.scene.lists);
    EXPECT_TRUE(g_calls.empty());
    // 0x3 and 0x1 share a bit, so the pair is made, although the sphere's own group 0x1 against
    // the other's empty mask would give zero.
    o.collide_group = 0x3;
    s.collide(0, &f.scene.lists);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].first, &s) << "same kind: S first";
}

TEST_F(NarrowPhase, ShapesOfOneOwnerUseTheOwnerWords) {
    SceneFixture f;
    cphys_rigid_sphere s, o;
    build_sphere(s);
    build_sphere(o);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    ASSERT_EQ(f.scene.add_shape(&o), 0);
    // With equal owners the owner words decide: group 0x8 against mask 0x4 shares no bit, so the
    // pair is dropped. The general words are left at their defaults and would have let it through.
    s.owner = o.owner = 7;
    s.owner_collide_mask = 0x4;
    o.owner_collide_group = 0x8;
    s.collide(0, &f.scene.lists);
    EXPECT_TRUE(g_calls.empty());
    o.owner = 8;  // different owners: the general words allow it
    s.collide(0, &f.scene.lists);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(NarrowPhase, RestingBodySkipsTheStaticsButStillPairs) {
    SceneFixture f;
    cphys_rigid_sphere s, o;
    build_sphere(s);
    build_sphere(o);
    cphys_static_quad q;
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    ASSERT_EQ(f.scene.add_shape(&o), 0);
    ASSERT_EQ(f.scene.add_shape(&q), 0);
    // The flag affects just the resting body's own pass over the statics. The second sphere is
    // awake and is still tested against the quad in its own call.
    s.flags |= kBodyResting;
    s.collide(0, &f.scene.lists);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].what, "pair");
    g_calls.clear();
    o.collide(1, &f.scene.lists);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].what, "statics");
    EXPECT_EQ(g_calls[0].material_a, &o.material);
    // No single partner is known when a statics routine starts, so the second material is null.
    EXPECT_EQ(g_calls[0].material_b, nullptr);
    EXPECT_EQ(g_calls[0].first_geometry, static_cast<const phys::cswsphere*>(&o));
}

// With no other body and no statics, a recorded call could only come from running a static routine
// on an empty array.
TEST_F(NarrowPhase, EmptyStaticArrayCallsNoStaticRoutine) {
    SceneFixture f;
    cphys_rigid_sphere s;
    build_sphere(s);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    s.collide(0, &f.scene.lists);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(NarrowPhase, CompoundRoutinesTakeTheCompoundFirst) {
    SceneFixture f;
    const vec4 m = material(0.2f, 0.5f, 1, 0);
    cphys_child_shape k1, k2;
    ASSERT_EQ(build_child_sphere(&k1, 0.5f, &m), 0);
    ASSERT_EQ(build_child_sphere(&k2, 0.5f, &m), 0);
    cphys_rigid_complex c;
    cphys_child_shape* kids[2] = {&k1, &k2};
    ASSERT_EQ(c.build_compound_with_children(kids, 2, m), 0);
    cphys_rigid_capsule cap;
    ASSERT_EQ(cap.build_capsule(0.2f, 1.0f, m), 0);
    ASSERT_EQ(f.scene.add_shape(&cap), 0);
    ASSERT_EQ(f.scene.add_shape(&c), 0);
    // The capsule is earlier in the list and makes the call, but a compound routine has a fixed
    // argument order, so the compound is still passed first.
    cap.collide(0, &f.scene.lists);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].what, "complex");
    EXPECT_EQ(g_calls[0].first, &c);
    EXPECT_EQ(g_calls[0].second, &cap);
}

// The scene is wired by hand here because it needs a kinematic array with its own storage. The
// statics and extra arrays get no items, so a shape added to either would have no room.
TEST_F(NarrowPhase, KinematicPrimitivesPairByTheirRigidKind) {
    cphys_shape_array bodies, statics, kinematics, extra;
    cphys_shape* body_items[4];
    cphys_shape* kin_items[4];
    cphys_contact entries[8];
    bodies.items = body_items, bodies.capacity = 4;
    kinematics.items = kin_items, kinematics.capacity = 4;
    cphys_contact_buffer contacts;
    contacts.entries = entries, contacts.capacity = 8;
    cphys_scene scene;
    ASSERT_EQ(scene.init_with_kinematics(&bodies, &statics, &kinematics, &extra, &contacts), 0);
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(1, 1, 1, material(0, 0, 1, 0)), 0);
    cphys_kinematic_box kb;
    cphys_kinematic_sphere ks;
    // A kind number with no matching routine. It is still accepted by add_shape, and the pass has
    // to step over it without using it as a table index.
    cphys_shape odd(0x4FF);
    ASSERT_EQ(scene.add_shape(&b), 0);
    ASSERT_EQ(scene.add_shape(&kb), 0);
    ASSERT_EQ(scene.add_shape(&ks), 0);
    ASSERT_EQ(scene.add_shape(&odd), 0);
    b.collide(0, &scene.lists);
    ASSERT_EQ(g_calls.size(), 2u) << "the unknown kind is skipped";
    // A kinematic box ranks the same as a rigid box, so the calling body stays first. Against the
    // kinematic sphere the box goes first by precedence.
    EXPECT_EQ(g_calls[0].first, &b) << "same shape: S first";
    EXPECT_EQ(g_calls[0].second, &kb);
    EXPECT_EQ(g_calls[1].first, &b);
    EXPECT_EQ(g_calls[1].second, &ks);
    EXPECT_EQ(g_calls[1].material_b, &ks.material);
}

TEST_F(NarrowPhase, KinematicPrimitivesPassTheGroupFilter) {
    physics_test::KinematicSceneFixture f;
    ASSERT_EQ(f.init_result, 0u);
    cphys_scene& scene = f.scene;
    cphys_rigid_sphere s;
    build_sphere(s);
    cphys_kinematic_sphere shut_out, let_in;
    // The same rule as between rigid bodies: group 0x2 against mask 0x1 gives zero and shuts the
    // first out, while 0x3 shares bit 0 and lets the second in.
    s.collide_mask = 0x1;
    shut_out.collide_group = 0x2;
    let_in.collide_group = 0x3;
    ASSERT_EQ(scene.add_shape(&s), 0);
    ASSERT_EQ(scene.add_shape(&shut_out), 0);
    ASSERT_EQ(scene.add_shape(&let_in), 0);
    s.collide(0, &scene.lists);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].second, &let_in);
}

TEST(ContactBuffer, AppendsStopAtTheCapacity) {
    cphys_contact entries[2];
    cphys_contact_buffer buf;
    buf.entries = entries, buf.capacity = 2;
    cphys_contact c{};
    c.set_weight(0.5f);
    // append returns the address of the stored copy, so a caller can go on filling it in. Once the
    // buffer is full it returns null and the count stays at the capacity, so callers must check
    // the result.
    EXPECT_EQ(buf.append(c), &entries[0]);
    EXPECT_EQ(buf.append(c), &entries[1]);
    EXPECT_EQ(buf.append(c), nullptr);
    EXPECT_EQ(buf.count, 2u);
    EXPECT_EQ(entries[1].weight(), 0.5f);
}

TEST(ContactRecord, FlipExchangesTheQuartersAndDirectionBits) {
    cphys_rigid_sphere a, b;
    cphys_contact c{};
    // The w of the normal holds the contact's weight. A flip has to negate x, y and z but keep w,
    // or the weight would turn negative.
    c.normal = vec4{0, 1, 0, 0.25f};
    c.point_a = vec4{1, 0, 0, 0};
    c.point_b = vec4{2, 0, 0, 0};
    c.shape_a = &a;
    c.shape_b = &b;
    // One flag that depends on direction and one that does not. Swapping the shapes turns below
    // into above, while the skip flag must survive unchanged.
    c.contact_flags = kContactBelow | kContactSkip;
    flip_contact(c);
    EXPECT_EQ(c.normal.y, -1.0f);
    EXPECT_EQ(c.weight(), 0.25f);
    EXPECT_EQ(c.point_a.x, 2.0f);
    EXPECT_EQ(c.shape_a, &b);
    EXPECT_EQ(c.contact_flags, kContactAbove | kContactSkip);
}

}  // namespace

// Actor shapes: creation from descriptions, the checked description reader, the slots of the rigid kinds,
// the character cylinder and the precise tests.
#include "src/vosk_physics/actor_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/base/heap.h"
#include "engine/model/model_instance.h"
#include "src/vosk_physics/character_cylinder.h"
#include "src/vosk_physics/physics_world.h"
#include "src/vosk_physics/shape_desc_helpers.h"
#include "tests/support/actor_shape_desc_writer.h"

namespace {
namespace actor_shape_test {

using ct::vec4;
using zelk_test::DescBytes;

struct Created {
    ops::ActorShape* shape = nullptr;
    vec4 centre{9, 9, 9, 9}, orientation{9, 9, 9, 9}, local{7, 7, 7, 7};
};

Created create(const DescBytes& d, const ct::sphere& fallback = ct::sphere{vec4{1, 2, 3, 0.5f}}) {
    Created c;
    c.shape = ops::CreateActorShape(&c.centre, &c.orientation, &c.local, d.data(), uint32_t(d.size()), fallback, nullptr);
    return c;
}

class ShapeTest : public ::testing::Test {
protected:
    void SetUp() override { Grue3Physics::CreateActorGrid(); }
    void TearDown() override {
        while (ops::actor_shape_list().first != nullptr) ops::DestroyActorShape(ops::actor_shape_list().first->shape);
        Grue3Physics::DestroyActorGrid();
    }
    static ops::RigidActorShape* rigid(ops::ActorShape* s) { return static_cast<ops::RigidActorShape*>(s); }
};

TEST_F(ShapeTest, EveryKindIsMadeAndListed) {
    const zelk_test::DescMaterial m{};
    const DescBytes descs[] = {
        zelk_test::desc_sphere({1, 2, 3}, 0.5f, m),
        zelk_test::desc_box({0, 1, 0}, {0.5f, 0.25f, 0.1f}, {0, 0, 0, 1}, m),
        zelk_test::desc_cylinder({0, 0, 0}, 0.3f, 0.5f, {0, 0, 0, 1}, m),
        zelk_test::desc_capsule({0, 0, 0}, 0.3f, 0.5f, {0, 0, 0, 1}, m),
        zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f, m),
        zelk_test::desc_complex({zelk_test::desc_sphere({0, 0, 0}, 0.3f, m), zelk_test::desc_box({1, 0, 0}, {0.2f, 0.2f, 0.2f})}),
    };
    const ops::ShapeKind kinds[] = {ops::ShapeKind::Sphere,   ops::ShapeKind::Box,        ops::ShapeKind::Cylinder,
                                    ops::ShapeKind::Capsule,  ops::ShapeKind::ConvexMesh, ops::ShapeKind::Complex};
    for (int i = 0; i < 6; ++i) {
        Created c = create(descs[i]);
        ASSERT_NE(c.shape, nullptr) << i;
        EXPECT_EQ(c.shape->Kind(), kinds[i]) << i;
        EXPECT_EQ(c.shape->actor_type, 0u);
        EXPECT_EQ(ops::actor_shape_list().last->shape, c.shape);
    }
    EXPECT_EQ(ops::actor_shape_list().count, 6);
}

// A complex shape's centre output is the body's origin, its centre of mass, in the description's frame: the
// children sit around it, so the drawn object and its collision stay together.
TEST_F(ShapeTest, AComplexShapesCentreIsItsCentreOfMass) {
    const zelk_test::DescMaterial m{};
    Created c = create(zelk_test::desc_complex({zelk_test::desc_sphere({0, 0, 0}, 0.3f, m), zelk_test::desc_box({1, 0, 0}, {0.2f, 0.2f, 0.2f})}));
    ASSERT_NE(c.shape, nullptr);
    ASSERT_EQ(c.shape->Kind(), ops::ShapeKind::Complex);
    const vqd::cphys_rigid_complex& body = rigid(c.shape)->complex_body();
    ASSERT_EQ(body.child_count, 2u);
    // Each child, put back at its place in the description, is the centre output plus its local position.
    const vec4 sphereAt = c.centre + body.children[0]->local_position;
    const vec4 boxAt = c.centre + body.children[1]->local_position;
    EXPECT_NEAR(sphereAt.x, 0.0f, 1e-4f);
    EXPECT_NEAR(boxAt.x, 1.0f, 1e-4f);
    EXPECT_GT(c.centre.x, 0.01f) << "the centre of mass lies between the sphere and the box";
    EXPECT_LT(c.centre.x, 0.99f);
}

TEST_F(ShapeTest, UnknownKindFallsBackToTheDefaultSphere) {
    Created c = create(zelk_test::desc_with_kind(zelk_test::desc_sphere({0, 0, 0}, 1), 5));
    ASSERT_NE(c.shape, nullptr);
    EXPECT_EQ(c.shape->Kind(), ops::ShapeKind::Sphere);
    EXPECT_EQ(c.local.x, 7.0f);  // local centre not written
    EXPECT_EQ(c.centre.y, 2.0f);
    EXPECT_EQ(c.orientation.w, 1.0f);
    const vec4 mat = c.shape->Body()->material;
    EXPECT_FLOAT_EQ(mat.x, 0.15f);
    EXPECT_FLOAT_EQ(mat.y, 0.8f);
    // Density 0.33 over a sphere of radius 0.5: 0.33 x 1000 x 0.5236.
    EXPECT_NEAR(c.shape->Body()->mass(), 330.0f * 0.5235988f, 0.05f);
}

TEST_F(ShapeTest, FailedKindsFallBackWithTheirOwnMaterial) {
    zelk_test::DescMaterial m{0.0f, 0.4f, 0.6f, 3.0f};
    struct Case {
        const char* what;
        DescBytes d;
    };
    const Case cases[] = {
        {"tiny sphere", zelk_test::desc_sphere({0, 0, 0}, 0.004f, m)},
        {"flat box", zelk_test::desc_box({0, 0, 0}, {0.005f, 1, 1}, {0, 0, 0, 1}, m)},
    };
    for (const Case& k : cases) {
        Created c = create(k.d);
        ASSERT_NE(c.shape, nullptr) << k.what;
        EXPECT_EQ(c.shape->Kind(), ops::ShapeKind::Sphere) << k.what;
        EXPECT_FLOAT_EQ(c.shape->Body()->material.x, 0.4f) << k.what;
        EXPECT_FLOAT_EQ(c.shape->Body()->mass(), 3.0f) << k.what;
        EXPECT_EQ(c.centre.x, 1.0f) << k.what;
    }
    EXPECT_EQ(ops::actor_shape_list().count, 2);
}

// A shape made on a model node takes the node's rest translation (first vector) and rotation (second).
TEST_F(ShapeTest, AHullOnANodeIsPlacedByTheNodesRestPose) {
    vqd::cgs_model_node node{};
    node.vectors[0][1] = 2.0f;   // translation (0, 2, 0)
    node.vectors[1][3] = 1.0f;   // identity rotation
    node.vectors[2][0] = 50.0f;  // the third vector is no part of the pose
    const DescBytes mesh = zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f);
    vec4 centre{}, orientation{}, local{};
    ops::ActorShape* s =
        ops::CreateActorShape(&centre, &orientation, &local, mesh.data(), uint32_t(mesh.size()), ct::sphere{}, &node);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Kind(), ops::ShapeKind::ConvexMesh);
    EXPECT_NEAR(rigid(s)->hull_centroid.x, 0.0f, 1e-5f);
    EXPECT_NEAR(rigid(s)->hull_centroid.y, 2.0f, 1e-5f);
    EXPECT_NEAR(rigid(s)->hull_centroid.z, 0.0f, 1e-5f);
}

// A node turned a quarter about y and raised by 2, carrying descriptions turned a quarter about x: the
// box's rotation and the capsule's axis and rotation are carried into the world by the node.
TEST_F(ShapeTest, ABoxAndACapsuleOnATurnedNodeFromTurnedDescriptions) {
    const float s = 0.70710678f;
    vqd::cgs_model_node node{};
    node.vectors[0][1] = 2.0f;
    node.vectors[1][1] = s;
    node.vectors[1][3] = s;
    auto near4 = [](const vec4& got, const vec4& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    };
    const vec4 world_rotation{0.5f, 0.5f, -0.5f, 0.5f};  // the node's turn after the description's
    {
        const DescBytes box = zelk_test::desc_box({1, 0, 0}, {0.5f, 0.25f, 0.1f}, {s, 0, 0, s});
        vec4 centre{}, orientation{}, local{};
        ops::ActorShape* b = ops::CreateActorShape(&centre, &orientation, &local, box.data(), uint32_t(box.size()), ct::sphere{}, &node);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->Kind(), ops::ShapeKind::Box);
        near4(centre, vec4{0, 2, -1, 0}, "box centre");
        near4(orientation, world_rotation, "box orientation");
        EXPECT_NEAR(orientation.w, 0.5f, 1e-5f);
        near4(rigid(b)->reference_rotation, world_rotation, "box reference rotation");
        EXPECT_NEAR(rigid(b)->reference_rotation.w, 0.5f, 1e-5f);
        near4(local, vec4{1, 0, 0, 0}, "box local centre");
    }
    {
        // Half height 0.5: the top (0, 0.5, 0) turns to (0, 0, 0.5) about the centre, then by the node.
        const DescBytes cap = zelk_test::desc_capsule({1, 0, 0}, 0.2f, 0.5f, {s, 0, 0, s});
        vec4 centre{}, orientation{}, local{};
        ops::ActorShape* c = ops::CreateActorShape(&centre, &orientation, &local, cap.data(), uint32_t(cap.size()), ct::sphere{}, &node);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->Kind(), ops::ShapeKind::Capsule);
        near4(centre, vec4{0, 2, -1, 0}, "capsule centre: the midpoint of (0.5, 2, -1) and (-0.5, 2, -1)");
        near4(c->initial_centre, vec4{0, 2, -1, 0}, "capsule first position");
        near4(rigid(c)->reference_rotation, world_rotation, "capsule rotation");
        EXPECT_NEAR(rigid(c)->reference_rotation.w, 0.5f, 1e-5f);
        // The output is the carried rotation times the description's once more.
        near4(orientation, vec4{s, 0, -s, 0}, "capsule orientation output");
        EXPECT_NEAR(orientation.w, 0.0f, 1e-5f);
        EXPECT_NEAR(rigid(c)->local_axis.end.w, 1.0f, 1e-5f);  // axis length 2h
    }
}

TEST_F(ShapeTest, MassZeroTakesTheDensity) {
    Created c = create(zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0.5f, 0.2f, 0.5f, 0.0f}));
    ASSERT_NE(c.shape, nullptr);
    EXPECT_EQ(c.shape->Kind(), ops::ShapeKind::Box);
    EXPECT_NEAR(c.shape->Body()->mass(), 500.0f, 0.01f);
}

TEST_F(ShapeTest, BadDescriptionsAreRefusedBeforeAnythingIsRead) {
    DescBytes mesh = zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f);
    struct Case {
        const char* what;
        DescBytes d;
        uint32_t available;
    };
    auto with = [](DescBytes d, uint32_t off, uint32_t v) {
        zelk_test::put_u32(d, off, v);
        return d;
    };
    const DescBytes sphere = zelk_test::desc_sphere({0, 0, 0}, 1);
    DescBytes padded_sphere = sphere;
    padded_sphere.resize(96, 0);
    const Case cases[] = {
        {"length past the buffer", with(sphere, 0, 4096), 48},
        {"short sphere", with(sphere, 0, 40), 48},
        {"short box", with(zelk_test::desc_box({0, 0, 0}, {1, 1, 1}), 0, 64), 80},
        {"vertex count past the record", with(mesh, 96, 200), uint32_t(mesh.size())},
        {"face count past the record", with(mesh, 104, 100), uint32_t(mesh.size())},
        {"vertex offset outside", with(mesh, 100, 0x7FFFFF00u), uint32_t(mesh.size())},
        {"face offset before the record", with(mesh, 108, uint32_t(-200)), uint32_t(mesh.size())},
        {"count without an array", with(mesh, 100, 0), uint32_t(mesh.size())},
        {"face index past the vertices", with(mesh, 112 + 96, 9), uint32_t(mesh.size())},
        {"complex count past its sub-records", zelk_test::desc_complex({sphere, sphere}, 3), 16 + 96},
        {"complex with no sub-record", zelk_test::desc_complex({}, 0), 16},
        {"complex inside a complex", zelk_test::desc_complex({sphere, zelk_test::desc_complex({sphere, sphere})}), 0},
        {"complex with kind 9", zelk_test::desc_complex({sphere, sphere, zelk_test::desc_with_kind(sphere, 9)}), 0},
        // Stepped by its kind, a padded sub-record would leave its next one read from its padding.
        {"complex sub-record longer than its kind", zelk_test::desc_complex({with(padded_sphere, 0, 96), sphere}), 0},
        {"complex head whose sub-records run past the bytes", with(zelk_test::desc_complex({sphere, sphere}), 0, 16), 16 + 92},
    };
    for (const Case& k : cases) {
        const uint32_t available = k.available != 0 ? k.available : uint32_t(k.d.size());
        EXPECT_FALSE(ops::DescView::Check(k.d.data(), available, nullptr)) << k.what;
        vec4 a, b, l;
        ops::ActorShape* s = ops::CreateActorShape(&a, &b, &l, k.d.data(), available, ct::sphere{vec4{0, 0, 0, 0.5f}}, nullptr);
        ASSERT_NE(s, nullptr) << k.what;
        EXPECT_EQ(s->Kind(), ops::ShapeKind::Sphere) << k.what;
    }
    EXPECT_TRUE(ops::DescView::Check(mesh.data(), uint32_t(mesh.size()), nullptr));
}

TEST_F(ShapeTest, HullLimitsAreCheckedBeforeTheWorkArrayIsFilled) {
    std::vector<zelk_test::Vec3> v(40, zelk_test::Vec3{0, 0, 0});
    for (size_t i = 0; i < v.size(); ++i) v[i] = {std::cos(float(i)), float(i % 3), std::sin(float(i))};
    const DescBytes d = zelk_test::desc_convex({0, 0, 0}, v, {{0, 1, 2, 255}}, 2.0f);
    ASSERT_TRUE(ops::DescView::Check(d.data(), uint32_t(d.size()), nullptr));
    Created c = create(d);
    ASSERT_NE(c.shape, nullptr);
    EXPECT_EQ(c.shape->Kind(), ops::ShapeKind::Sphere);  // the fallback
}

TEST_F(ShapeTest, ComplexFailuresAndLimits) {
    const DescBytes s = zelk_test::desc_sphere({0, 0, 0}, 0.3f);
    std::vector<DescBytes> sixteen(16, s);
    for (const DescBytes& d : {zelk_test::desc_complex({s}), zelk_test::desc_complex(sixteen)}) {
        Created c = create(d);
        ASSERT_NE(c.shape, nullptr);
        EXPECT_EQ(c.shape->Kind(), ops::ShapeKind::Sphere);
    }
    Created ok = create(zelk_test::desc_complex({s, zelk_test::desc_capsule({0, 1, 0}, 0.2f, 0.3f),
                                                 zelk_test::desc_cylinder({0, -1, 0}, 0.3f, 0.2f),
                                                 zelk_test::desc_cube_mesh({1, 0, 0}, 0.2f)}));
    ASSERT_NE(ok.shape, nullptr);
    EXPECT_EQ(ok.shape->Kind(), ops::ShapeKind::Complex);
    EXPECT_EQ(rigid(ok.shape)->complex_body().child_count, 4u);
}

TEST_F(ShapeTest, CreatorFrameIsBalancedOnEveryPath) {
    const uint32_t depth = vqd::g_bool_stack.depth;
    const uint32_t top = vqd::g_heap_category_stack.top;
    create(zelk_test::desc_sphere({0, 0, 0}, 0.004f));  // fails, then falls back
    create(zelk_test::desc_complex({zelk_test::desc_sphere({0, 0, 0}, 1), zelk_test::desc_with_kind(zelk_test::desc_sphere({0, 0, 0}, 1), 9)}));
    ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.001f, 0, 0, 1);  // body refused
    EXPECT_EQ(vqd::g_bool_stack.depth, depth);
    EXPECT_EQ(vqd::g_heap_category_stack.top, top);
}

// With the category stack full the creators' push is refused: no creator then pops the caller's category.
TEST_F(ShapeTest, ACreatorWhoseCategoryPushIsRefusedLeavesTheCallersCategory) {
    uint32_t pushed = 0;
    while (vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) == 0) ++pushed;
    ASSERT_EQ(vqd::heap_pop_category(), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0), 0u);  // the top differs from below it
    const uint32_t top = vqd::g_heap_category_stack.top;
    const uint32_t depth = vqd::g_bool_stack.depth;
    struct Row {
        const char* what;
        bool made;
    } rows[] = {{"character", true}, {"character with a refused body", false}, {"sphere", true}, {"failed sphere", false}};
    for (const Row& r : rows) {
        ops::ActorShape* s = nullptr;
        if (r.what[0] == 'c')
            s = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, r.made ? 0.35f : 0.001f, 0, -0.37f, 1);
        else
            s = create(zelk_test::desc_sphere({0, 0, 0}, r.made ? 0.5f : 0.004f)).shape;  // the failed one falls back
        EXPECT_EQ(s != nullptr, r.made || r.what[0] != 'c') << r.what;
        EXPECT_EQ(vqd::g_heap_category_stack.top, top) << r.what;
        EXPECT_EQ(vqd::heap_current_category(), int32_t(vqd::eHEAP_CATEGORY_CHARA)) << r.what;
        EXPECT_EQ(vqd::g_bool_stack.depth, depth) << r.what;
    }
    for (uint32_t i = 0; i < pushed; ++i) EXPECT_EQ(vqd::heap_pop_category(), 0u);
}

TEST_F(ShapeTest, DestroyRemovesFromTheListAndDeletesUnlistedShapes) {
    Created a = create(zelk_test::desc_sphere({0, 0, 0}, 1));
    Created b = create(zelk_test::desc_sphere({3, 0, 0}, 1));
    ops::DestroyActorShape(a.shape);
    EXPECT_EQ(ops::actor_shape_list().count, 1);
    EXPECT_EQ(ops::actor_shape_list().first->shape, b.shape);
    ops::DestroyActorShape(nullptr);
    EXPECT_EQ(ops::actor_shape_list().count, 1);
}

TEST_F(ShapeTest, GroupAndMaskFilterWords) {
    Created c = create(zelk_test::desc_sphere({0, 0, 0}, 1));
    ops::ActorShape& s = *c.shape;
    EXPECT_EQ(s.collide_group_source, 0xFFFFFFFFu);
    s.SetGroup(4);
    EXPECT_EQ(s.collide_mask_source, 0x10u);
    EXPECT_EQ(s.collide_group_source, 0xFFFFFFECu);
    s.collide_mask_source = 0x10000;
    s.SetGroup(1);
    EXPECT_EQ(s.collide_mask_source, 0x10000u);
    s.SetMask(0x00F0);
    EXPECT_EQ(s.collide_group_source, 0xFFFF00E0u);
    EXPECT_EQ(s.AddMaskBit(0), 0xFFFF00E1u);
    EXPECT_EQ(s.ClearMaskBit(5), 0xFFFF00C1u);
    s.filter_dirty = 1;
    ops::PhysicsWorld w;
    vqd::cphys_shape* items[4];
    w.bodies.items = items;
    w.bodies.capacity = 1;
    vqd::cphys_contact contacts[1];
    w.contacts.entries = contacts;
    w.contacts.capacity = 1;
    ASSERT_EQ(w.scene.init(&w.bodies, nullptr, nullptr, &w.contacts), 0);
    EXPECT_EQ(s.Submit(&w.scene), 1);
    EXPECT_EQ(s.Body()->collide_group, 0xFFFF00C1u);
    EXPECT_EQ(s.Body()->collide_mask, 0x10000u);
    EXPECT_EQ(s.filter_dirty, 0u);
    // A full body list refuses the body: it is not counted as awake and not stepped.
    Created d = create(zelk_test::desc_sphere({5, 0, 0}, 1));
    EXPECT_EQ(d.shape->Submit(&w.scene), 0);
    EXPECT_EQ(w.bodies.count, 1u);
}

TEST_F(ShapeTest, SlotsOfTheRigidKinds) {
    Created c = create(zelk_test::desc_sphere({0, 0, 0}, 0.5f, {0, 0.2f, 0.5f, 2.0f}));
    ops::ActorShape& s = *c.shape;
    vec4 a{0, -0.01f, 0, 0};
    s.SetAcceleration(&a);
    EXPECT_FLOAT_EQ(a.y, -36.0f);
    EXPECT_FLOAT_EQ(s.Body()->force.y, -72.0f);
    EXPECT_EQ(s.Body()->force.w, 0.0f);
    // Sphere SetPositionMotion sets the velocity and wakes, but leaves the body where it is.
    s.Body()->flags |= vqd::kBodyResting;
    s.SetPositionMotion(vec4{4, 0, 0, 0}, vec4{0.1f, 0, 0, 0});
    EXPECT_EQ(s.Body()->position.x, 0.0f);
    EXPECT_FLOAT_EQ(s.Body()->velocity.x, 6.0f);
    EXPECT_EQ(s.Body()->flags & vqd::kBodyResting, 0u);
    EXPECT_FLOAT_EQ(s.GetMotion().x, 0.1f);
    // A box moving at 6 per second sweeps one frame: 0.1.
    Created b = create(zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    b.shape->SetPose(vec4{0, 0, 0, 0}, vec4{0.1f, 0, 0, 0}, vec4{0, 0, 0, 1}, 0);
    EXPECT_NEAR(b.shape->GetSweptSegment().end.w, 0.1f, 1e-6f);
    // Box orientation round trip through its reference rotation.
    const float h = std::sqrt(0.5f);
    Created r = create(zelk_test::desc_box({0, 0, 0}, {0.5f, 0.2f, 0.1f}, {0, h, 0, h}));
    const vec4 q{h, 0, 0, h};
    r.shape->SetOrientation(q);
    EXPECT_NEAR(r.shape->GetOrientation().x, h, 1e-6f);
    r.shape->ReadBack();
    EXPECT_NEAR(r.shape->GetOrientation().x, h, 1e-5f);
    EXPECT_NEAR(r.shape->GetOrientation().w, h, 1e-5f);
    // A disabled shape submits nothing.
    r.shape->Disable();
    EXPECT_EQ(r.shape->Submit(nullptr), 0);
    EXPECT_EQ(r.shape->cell_code, Grue3Physics::kNoCell);
}

TEST_F(ShapeTest, PositionMotionSpinAndActorTypePerKind) {
    const float h = std::sqrt(0.5f);
    const vec4 quarter_z{0, 0, h, h};  // a quarter turn about z
    struct Row {
        const char* what;
        DescBytes desc;
        bool body_moves;       // SetPositionMotion puts the body at the position
        float body_vx;         // body velocity x afterwards (the given motion 0.1 a frame is 6 a second)
        float record_motion;   // the motion record's x afterwards
        bool spin_is_torque;   // AddLocalSpin writes the torque instead of adding to the spin
        bool takes_spin;
    } rows[] = {
        {"sphere", zelk_test::desc_sphere({0, 0, 0}, 0.5f), false, 6.0f, 0.1f, false, true},
        {"box", zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), true, 0.0f, 0.1f, true, true},
        {"cylinder", zelk_test::desc_cylinder({0, 0, 0}, 0.3f, 0.5f), true, 0.0f, 0.1f, false, true},
        {"capsule", zelk_test::desc_capsule({0, 0, 0}, 0.3f, 0.5f), true, 0.0f, 0.0f, false, true},
        {"convex mesh", zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f), true, 6.0f, 0.1f, false, false},
        {"complex", zelk_test::desc_complex({zelk_test::desc_sphere({0, 0, 0}, 0.3f),
                                             zelk_test::desc_box({1, 0, 0}, {0.2f, 0.2f, 0.2f})}),
         true, 6.0f, 0.1f, false, true},
    };
    for (const Row& r : rows) {
        Created c = create(r.desc);
        ASSERT_NE(c.shape, nullptr) << r.what;
        ops::RigidActorShape& s = *rigid(c.shape);
        vqd::cphys_rigid_dynamic& b = *s.Body();
        s.SetPose(vec4{0, 0, 0, 0}, vec4{}, vec4{0, 0, 0, 1}, 0);
        s.SetPositionMotion(vec4{4, 0, 0, 0}, vec4{0.1f, 0, 0, 0});
        EXPECT_EQ(b.position.x, r.body_moves ? 4.0f : 0.0f) << r.what;
        EXPECT_NEAR(b.velocity.x, r.body_vx, 1e-5f) << r.what;
        EXPECT_NEAR(s.end.x - s.start.x, r.record_motion, 1e-6f) << r.what;
        EXPECT_EQ(s.start.x, 4.0f) << r.what;
        // A spin of 0.01 a frame about local x, on a body turned a quarter about z: 0.6 a second about y.
        b.orientation = quarter_z;
        b.angular_velocity = vec4{0, 1, 0, 0};
        b.torque = vec4{};
        s.AddLocalSpin(vec4{0.01f, 0, 0, 0});
        const float spin_y = r.takes_spin && !r.spin_is_torque ? 1.6f : 1.0f;
        const float torque_y = r.spin_is_torque ? 0.6f : 0.0f;
        EXPECT_NEAR(b.angular_velocity.y, spin_y, 1e-5f) << r.what;
        EXPECT_NEAR(b.torque.y, torque_y, 1e-5f) << r.what;
        // A thrown pose with spin tumbles about the horizontal axis square to the throw.
        s.SetPose(vec4{0, 0, 0, 0}, vec4{0.1f, 0, 0, 0}, vec4{0, 0, 0, 1}, 1);
        const float p = b.mass() * 6.0f / 6.0f;
        EXPECT_NEAR(b.torque.z, -0.5f * p, 1e-4f * p) << r.what;
        EXPECT_EQ(b.torque.x, 0.0f) << r.what;
        EXPECT_EQ(b.flags & vqd::kBodyResting, 0u) << r.what;
        // Disabled shapes keep their body where it is.
        s.Disable();
        s.SetPositionMotion(vec4{9, 0, 0, 0}, vec4{});
        EXPECT_NE(b.position.x, 9.0f) << r.what;
    }
}

TEST_F(ShapeTest, ACharacterSphereIsKinematicWithoutRotation) {
    Created c = create(zelk_test::desc_sphere({0, 0, 0}, 0.5f));
    vqd::cphys_rigid_dynamic& b = *c.shape->Body();
    b.flags |= vqd::kBodyKinematicAsDynamic | vqd::kBodyRotation;
    c.shape->SetActorType(1);
    EXPECT_EQ(b.flags & (vqd::kBodyKinematic | vqd::kBodyKinematicAsDynamic | vqd::kBodyRotation), vqd::kBodyKinematic);
    EXPECT_EQ(c.shape->actor_type, 1u);
    c.shape->SetActorType(0);
    EXPECT_EQ(b.flags & (vqd::kBodyKinematic | vqd::kBodyKinematicAsDynamic), 0u);
    // Other kinds keep their body flags.
    Created box = create(zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    const uint32_t before = box.shape->Body()->flags;
    box.shape->SetActorType(1);
    EXPECT_EQ(box.shape->Body()->flags, before);
}

TEST_F(ShapeTest, CapsuleAndCylinderComeOutAtTheOrigin) {
    for (const DescBytes& d : {zelk_test::desc_capsule({3, 4, 5}, 0.3f, 0.5f), zelk_test::desc_cylinder({3, 4, 5}, 0.3f, 0.5f)}) {
        Created c = create(d);
        ASSERT_NE(c.shape, nullptr);
        EXPECT_EQ(c.shape->Body()->position.x, 0.0f);
        EXPECT_EQ(c.shape->Body()->velocity.x, 0.0f);
        EXPECT_NEAR(c.centre.x, 3.0f, 1e-6f);
        EXPECT_NEAR(c.centre.y, 4.0f, 1e-6f);
    }
}

TEST_F(ShapeTest, PreciseTests) {
    Created box = create(zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(box.shape->TouchesSphere(ct::sphere{vec4{0.65f, 0, 0, 0.1f}}), 0);
    // 0.1 from the face (within float rounding of 0.6 - 0.5).
    EXPECT_EQ(box.shape->TouchesSphere(ct::sphere{vec4{0.59999f, 0, 0, 0.1f}}), 1);
    // A capsule lying along x touches a box beside one end only within the end's hemisphere.
    const float h = std::sqrt(0.5f);
    Created cap = create(zelk_test::desc_capsule({0, 0, 0}, 0.2f, 1.0f));
    cap.shape->SetPose(vec4{0, 0, 0, 0}, vec4{}, vec4{0, 0, h, h}, 0);
    EXPECT_EQ(cap.shape->TouchesBox(ct::aabox{vec4{1.3f, 0, 0, 0.2f}, vec4{0.11f, 0.11f, 0.11f, 0}}), 1);
    EXPECT_EQ(cap.shape->TouchesBox(ct::aabox{vec4{1.35f, 0, 0, 0.2f}, vec4{0.11f, 0.11f, 0.11f, 0}}), 0);
    // A small box inside a convex mesh touches no face.
    Created mesh = create(zelk_test::desc_cube_mesh({0, 0, 0}, 1.0f));
    mesh.shape->SetPose(vec4{10, 0, 0, 0}, vec4{}, vec4{0, 0, 0, 1}, 0);
    EXPECT_EQ(mesh.shape->TouchesBox(ct::aabox{vec4{10, 0, 0, 0.2f}, vec4{0.1f, 0.1f, 0.1f, 0}}), 0);
    EXPECT_EQ(mesh.shape->TouchesBox(ct::aabox{vec4{11, 0, 0, 0.2f}, vec4{0.1f, 0.1f, 0.1f, 0}}), 1);
    // A complex answers at its touching child.
    // The complex keeps reading its description, which lives as long as the shape.
    const DescBytes cx_desc = zelk_test::desc_complex({zelk_test::desc_sphere({0, 0, 0}, 0.3f),
                                                       zelk_test::desc_box({2, 0, 0}, {0.3f, 0.3f, 0.3f})});
    Created cx = create(cx_desc);
    ASSERT_EQ(cx.shape->Kind(), ops::ShapeKind::Complex);
    cx.shape->SetPose(vec4{0, 0, 0, 0}, vec4{}, vec4{0, 0, 0, 1}, 0);
    const vec4 child = static_cast<ops::RigidActorShape*>(cx.shape)->children[1]->local_position;
    EXPECT_EQ(cx.shape->TouchesSphere(ct::sphere{ct::with_w(child, 0.05f)}), 1);
    EXPECT_EQ(cx.shape->TouchesSphere(ct::sphere{vec4{child.x, child.y + 3, child.z, 0.05f}}), 0);
}

// A mesh child whose vertices are not centred on its own origin: its hull is re-centred on the centroid when
// the complex is finished, and the precise tests must still find its faces where the description put them,
// turned by the mesh's own rotation or not.
TEST_F(ShapeTest, AComplexsOffCentreMeshChildIsTestedWhereItsFacesAre) {
    std::vector<zelk_test::Vec3> v;
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 3.0f : 2.0f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    const std::vector<std::array<uint8_t, 4>> faces = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                                       {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    const float s = std::sqrt(0.5f);
    struct Turn {
        zelk_test::Quat rotation;
        vec4 along;  // where the mesh's local +x points
    };
    // A quarter turn about y takes +x to -z.
    const Turn turns[] = {{{0, 0, 0, 1}, vec4{1, 0, 0, 0}}, {{0, s, 0, s}, vec4{0, 0, -1, 0}}};
    struct Probe {
        float x;  // probe centre, along the mesh's +x from the description's origin
        uint8_t touches;
    };
    // The mesh spans 2 to 3; 4.5 to 5.5 is where it would be one centroid further on.
    const Probe probes[] = {{3.05f, 1}, {1.95f, 1}, {2.5f, 0}, {3.3f, 0}, {5.45f, 0}, {4.55f, 0}};
    for (const Turn& t : turns) {
        const DescBytes desc = zelk_test::desc_complex(
            {zelk_test::desc_sphere({0, 0, 0}, 0.3f), zelk_test::desc_convex({0, 0, 0}, v, faces, 3.1f, t.rotation)});
        Created cx = create(desc);
        ASSERT_EQ(cx.shape->Kind(), ops::ShapeKind::Complex);
        cx.shape->SetPose(vec4{4, 1, -2, 0}, vec4{}, vec4{0, 0, 0, 1}, 0);
        // The description's origin in the world: where its sphere child (centred on that origin) is.
        const vec4 o = rigid(cx.shape)->children[0]->world_position;
        for (const Probe& p : probes) {
            const vec4 at = vqd::zero_w(o + t.along * p.x);
            EXPECT_EQ(cx.shape->TouchesSphere(ct::sphere{ct::with_w(at, 0.1f)}), p.touches) << t.along.z << "/" << p.x;
            EXPECT_EQ(cx.shape->TouchesBox(ct::aabox{ct::with_w(at, 0.2f), vec4{0.1f, 0.1f, 0.1f, 0}}), p.touches)
                << t.along.z << "/" << p.x;
        }
        ops::DestroyActorShape(cx.shape);
    }
}

TEST_F(ShapeTest, CharacterCylinderLayout) {
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{1, 10, 2, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->axis_bottom.y, 10.0f - 0.02f, 1e-5f);
    EXPECT_NEAR(c->axis_top.w, 1.3f, 1e-5f);
    EXPECT_NEAR(c->body_height, 0.4f, 1e-6f);
    auto* cap = static_cast<vqd::cphys_rigid_capsule*>(c->body);
    EXPECT_NEAR(cap->capsule_dims.y, 0.65f, 1e-5f);
    EXPECT_NEAR(c->body->position.y - c->axis_bottom.y, 0.4f, 1e-5f);
    EXPECT_EQ(c->actor_type, 1u);
    EXPECT_TRUE(c->body->flags & vqd::kBodyKinematic);
    ops::CharactorShapeCylinder* boxed = ops::CreateCharactorShapeCylinder(vec4{5, 0, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 0);
    ASSERT_NE(boxed, nullptr);
    auto* box = static_cast<vqd::cphys_rigid_box*>(boxed->body);
    EXPECT_NEAR(box->axis[0].w, 0.2475f, 1e-4f);
    EXPECT_NEAR(box->axis[1].w, 0.65f, 1e-5f);
    EXPECT_NEAR(boxed->body_height, 0.8f, 1e-6f);
    // Enable on an enabled character does nothing; a disabled one gets its body back at its axis.
    c->body->position = vec4{50, 50, 50, 0};
    c->Enable();
    EXPECT_EQ(c->body->position.x, 50.0f);
    c->Disable();
    c->Enable();
    EXPECT_NEAR(c->body->position.y, c->axis_bottom.y + c->body_height, 1e-5f);
}

// A walking box-bodied character answers the precise tests from where its body is, not from where its
// submitted motion will take it by the end of the frame.
TEST_F(ShapeTest, AMovingBoxBodiedCharacterTouchesOnlyAtItsBody) {
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 0);
    ASSERT_NE(c, nullptr);
    c->SetPose(vec4{0, 0.35f, 0, 0}, vec4{0.5f, 0, 0, 0}, vec4{0, 0, 0, 1}, 0);  // half a metre a frame along +x
    ops::PhysicsWorld w;
    vqd::cphys_shape* items[1];
    w.bodies.items = items;
    w.bodies.capacity = 1;
    vqd::cphys_contact contacts[1];
    w.contacts.entries = contacts;
    w.contacts.capacity = 1;
    ASSERT_EQ(w.scene.init(&w.bodies, nullptr, nullptr, &w.contacts), 0);
    ASSERT_EQ(c->Submit(&w.scene), 1);
    ASSERT_GT(c->body->velocity.x, 0.0f);
    const vec4 b = c->body->position;
    const float face = 0.35f / 1.4142135f;  // the box body's half width
    struct Case {
        float x;  // how far beyond the body's +x face the probe sphere's centre and the probe box's near side are
        uint8_t sphere, box;
    };
    const Case cases[] = {{-0.05f, 1, 1}, {0.05f, 1, 0}, {0.15f, 0, 0}, {0.4f, 0, 0}};
    for (const Case& k : cases) {
        const float at = b.x + face + k.x;
        EXPECT_EQ(c->TouchesSphere(ct::sphere{vec4{at, b.y, b.z, 0.1f}}), k.sphere) << k.x;
        EXPECT_EQ(c->TouchesBox(ct::aabox{vec4{at + 0.1f, b.y, b.z, 0.2f}, vec4{0.1f, 0.1f, 0.1f, 0}}), k.box) << k.x;
    }
}

// A character against a still sphere: standing still it only reports an overlap at its own centre; walking
// it sweeps its lower sphere along its motion.
TEST_F(ShapeTest, ACharacterSweepsItsLowerSphereAgainstAStillOne) {
    struct Case {
        bool still;
        float sphere_x;  // sphere of radius 0.2 level with the character's lower sphere
        int result;
        float point_x, t;
    };
    const Case cases[] = {
        {true, 0.5f, 2, 0.0f, 0.0f},    // overlapping where it stands
        {true, 0.6f, 0, 0.0f, 0.0f},    // apart, and it does not move
        {false, 1.0f, 1, 0.45f, 0.45f}, // meets the sphere 0.45 into its motion of 1
        {false, 1.6f, 0, 0.0f, 0.0f},   // the motion stops short
    };
    for (const Case& c : cases) {
        ops::CharactorShapeCylinder* ch = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
        ASSERT_NE(ch, nullptr);
        ch->SetCharacterMotion(vec4{c.still ? 0.0f : 1.0f, 0, 0, 0});
        if (c.still) ch->state |= Grue3Physics::kStateStill;
        const float y = ch->axis_bottom.y;
        vec4 p{}, q{}, n{};
        float t = -1.0f;
        ASSERT_EQ(ch->SweepAgainstStill(&p, &q, &n, &t, ct::sphere{vec4{c.sphere_x, y, 0, 0.2f}}), c.result) << c.sphere_x;
        if (c.result != 0) {
            EXPECT_NEAR(p.x, c.point_x, 1e-4f) << c.sphere_x;
            EXPECT_NEAR(p.y, y, 1e-5f) << c.sphere_x;
            EXPECT_NEAR(t, c.t, 1e-4f) << c.sphere_x;
            EXPECT_FLOAT_EQ(q.x, c.sphere_x);
            EXPECT_NEAR(n.x, -1.0f, 1e-5f) << c.sphere_x;  // from the sphere towards the character
        }
        ops::DestroyActorShape(ch);
    }
}

// A moving sphere swept against a character: against a standing one it meets the lower sphere where it
// stands; against a walking one both move over the same frame.
TEST_F(ShapeTest, AMovingSphereMeetsACharactersLowerSphereWhereBothAreAlongTheirMotions) {
    struct Case {
        const char* name;
        float walk;                 // the character's motion along +x
        float sphere_x, sphere_dx;  // a sphere of radius 0.2 level with the lower sphere, and its motion
        int result;
        float point_x, other_x, t;  // the sphere's centre and the character's at the meeting, and when
    };
    const Case cases[] = {
        {"standing, the sphere stops short", 0.0f, 2.0f, -1.0f, 0, 0, 0, 0},
        {"standing, met 0.725 into the motion", 0.0f, 2.0f, -2.0f, 1, 0.55f, 0.0f, 0.725f},
        {"walking towards each other", 1.0f, 2.0f, -1.0f, 1, 1.275f, 0.725f, 0.725f},
        {"walking away as fast as the sphere follows", 1.0f, 1.0f, 1.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ops::CharactorShapeCylinder* ch = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
        ASSERT_NE(ch, nullptr);
        ch->SetCharacterMotion(vec4{c.walk, 0, 0, 0});
        if (c.walk == 0.0f) ch->state |= Grue3Physics::kStateStill;
        const float y = ch->axis_bottom.y;
        // The sphere's frame as the physics step hands it over: start with the radius, unit direction, end with
        // the motion's length, the motion.
        const float len = std::fabs(c.sphere_dx);
        const ct::moving_sphere m{vec4{c.sphere_x, y, 0, 0.2f}, vec4{c.sphere_dx / len, 0, 0, 0},
                                  vec4{c.sphere_x + c.sphere_dx, y, 0, len}, vec4{c.sphere_dx, 0, 0, 0}};
        vec4 p{}, q{}, n{};
        float t = -1.0f;
        EXPECT_EQ(ch->SweepAgainstMoving(&p, &q, &n, &t, m), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_NEAR(p.x, c.point_x, 1e-4f) << c.name;
            EXPECT_NEAR(q.x, c.other_x, 1e-4f) << c.name;
            EXPECT_NEAR(t, c.t, 1e-4f) << c.name;
            EXPECT_NEAR(n.x, 1.0f, 1e-5f) << c.name;  // from the character towards the sphere
        }
        ops::DestroyActorShape(ch);
    }
}

// The shape-to-shape test of a character hands its own point back as the point and the other's as the other
// point, though the other runs the test.
TEST_F(ShapeTest, ACharacterAgainstAnyShapeAnswersItsOwnPointFirst) {
    struct Case {
        const char* name;
        bool other_character;
        float walk;     // this character's motion along +x
        float other_x;  // the other's centre (a character's axis, or a sphere of radius 0.2)
        int result;
    };
    const Case cases[] = {
        {"a character overlapping", true, 0.0f, 0.5f, 2},
        {"a character far off", true, 0.0f, 3.0f, 0},
        {"a walking character reaching a character", true, 1.0f, 1.2f, 1},
        // A plain sphere object has no sweep against a character: the character's own tests of objects are
        // the touch tests, so the pair answers nothing here, standing or walking.
        {"a standing character on a sphere object", false, 0.0f, 0.5f, 0},
        {"a walking character through a sphere object", false, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        ops::CharactorShapeCylinder* ch = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
        ASSERT_NE(ch, nullptr);
        ch->SetCharacterMotion(vec4{c.walk, 0, 0, 0});
        if (c.walk == 0.0f) ch->state |= Grue3Physics::kStateStill;
        const float y = ch->axis_bottom.y;
        ops::ActorShape* other =
            c.other_character ? static_cast<ops::ActorShape*>(
                                    ops::CreateCharactorShapeCylinder(vec4{c.other_x, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1))
                              : ops::CreateActorShapeSphere(0, ct::sphere{vec4{c.other_x, y, 0, 0.2f}}, vec4{0.1f, 0.5f, 0, 1});
        ASSERT_NE(other, nullptr);
        vec4 p{}, q{}, n{};
        float t = 0.0f;
        EXPECT_EQ(ch->CollideShape(&p, &q, &n, &t, *other), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_LT(p.x, q.x) << c.name << ": this character's point first, the other's after it";
        }
        ops::DestroyActorShape(other);
        ops::DestroyActorShape(ch);
    }
}

TEST_F(ShapeTest, CharactersOnDifferentFloorsNeverCollide) {
    ops::CharactorShapeCylinder* a = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
    ops::CharactorShapeCylinder* b = ops::CreateCharactorShapeCylinder(vec4{0.1f, 5, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
    vec4 p, q, n;
    float t = 0;
    EXPECT_EQ(a->CollideCharacter(&p, &q, &n, &t, *b), 0);
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{0.5f, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
    EXPECT_EQ(a->CollideCharacter(&p, &q, &n, &t, *c), 2);
    EXPECT_LT(t, 0.0f);  // overlap depth
    EXPECT_LT(n.x, 0.0f);  // from c towards a
}

TEST(ShapeDescHelpers, CylinderHullQuads) {
    uint32_t vc = 0, fb = 0;
    float v[48];
    uint8_t f[64];
    EXPECT_EQ(ops::BuildCylinderHull(&vc, v, &fb, f, 0.5f, 1.0f, vec4{0, 0, 0, 1}), 64u) << "the face list's bytes";
    EXPECT_EQ(vc, 16u);
    EXPECT_EQ(fb, 64u);
    EXPECT_NEAR(v[3 * 2 + 0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[3 * 2 + 1], 0.5f, 1e-6f);
    EXPECT_NEAR(v[3 * 2 + 2], -1.0f, 1e-6f);
    EXPECT_NEAR(v[3 * 10 + 1], -0.5f, 1e-6f);
    EXPECT_NEAR(v[3 * 10 + 2], -1.0f, 1e-6f);
    // Every edge belongs to exactly two faces.
    int uses[16][16] = {};
    for (int i = 0; i < 16; ++i) {
        const int n = f[4 * i + 3] == 255 ? 3 : 4;
        for (int k = 0; k < n; ++k) {
            const int a = f[4 * i + k], b = f[4 * i + (k + 1) % n];
            ++uses[std::min(a, b)][std::max(a, b)];
        }
    }
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) EXPECT_TRUE(uses[a][b] == 0 || uses[a][b] == 2) << a << "," << b;
}

TEST(ShapeDescHelpers, DirectionToAngles) {
    float pitch = 9, yaw = 9;
    ops::DirectionToAngles(&pitch, &yaw, vec4{0, -1, 0, 0});
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(yaw, 0.0f);
    ops::DirectionToAngles(&pitch, &yaw, vec4{1, 0, 0, 0});
    EXPECT_NEAR(yaw, 1.5707963f, 1e-3f);
    EXPECT_NEAR(pitch, 1.5707963f, 1e-3f);
}

TEST(ShapeDescHelpers, DescriptionsTouchOnlyThroughFaces) {
    const DescBytes big = zelk_test::desc_cube_mesh({0, 0, 0}, 2.0f);
    const DescBytes small = zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f);
    const DescBytes cyl = zelk_test::desc_cylinder({0, 0, 0}, 0.5f, 0.5f);
    ops::DescView vb, vs, vc;
    ASSERT_TRUE(ops::DescView::Check(big.data(), uint32_t(big.size()), &vb));
    ASSERT_TRUE(ops::DescView::Check(small.data(), uint32_t(small.size()), &vs));
    ASSERT_TRUE(ops::DescView::Check(cyl.data(), uint32_t(cyl.size()), &vc));
    ops::DescMatrix at0{{vec4{1, 0, 0, 0}, vec4{0, 1, 0, 0}, vec4{0, 0, 1, 0}, vec4{0, 0, 0, 1}}};
    ops::DescMatrix at2 = at0;
    at2.row[3] = vec4{2.2f, 0, 0, 1};
    ops::DescMatrix far = at0;
    far.row[3] = vec4{10, 0, 0, 1};
    EXPECT_EQ(ops::MeshDescTouchesMeshDesc(vb, at0, vs, at0), 0);  // wholly inside
    EXPECT_EQ(ops::MeshDescTouchesMeshDesc(vb, at0, vs, at2), 1);
    EXPECT_EQ(ops::MeshDescTouchesMeshDesc(vb, at0, vs, far), 0);
    EXPECT_EQ(ops::CylinderDescTouchesMeshDesc(vc, at2, vb, at0), 1);
    EXPECT_EQ(ops::MeshDescTouchesCylinderDesc(vb, at0, vc, at2), 1);
    EXPECT_EQ(ops::CylinderDescTouchesCylinderDesc(vc, at0, vc, far), 0);
    ops::DescMatrix near = at0;
    near.row[3] = vec4{0.9f, 0, 0, 1};
    EXPECT_EQ(ops::CylinderDescTouchesCylinderDesc(vc, at0, vc, near), 1);
}

}  // namespace actor_shape_test
}  // namespace

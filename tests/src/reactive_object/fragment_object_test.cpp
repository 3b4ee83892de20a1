#include "src/reactive_object/fragment_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/reactive_object/reactive_pre_physics.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/wanderer/random15.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/support/actor_shape_desc_writer.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/rbb_writer.h"

namespace {
namespace robj_fragment_test {

using robj_test::TestModel;
using zelk_test::rop_row;
using zelk_test::RopSpec;

zelk_test::DescMaterial OfNode(int32_t node) {
    zelk_test::DescMaterial m;
    m.node = node;
    return m;
}

// The launch draws speed, then the first tilt, then the second, from the shared generator.
TEST(FragmentLaunch, SpeedAndTwoTiltsComeFromThreeDrawsInOrder) {
    const uint32_t seeds[] = {0, 1234, 32767};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        uint32_t x = seed;
        float draws[3];
        for (float& d : draws) {
            x = (x * 85 + 127) % 32768;
            d = float(x) / 32767.0f;
        }
        const float speed = 5.0f / 216.0f + draws[0] * 15.0f / 216.0f;
        const float a1 = (draws[1] - 0.5f) * 2.443461f, a2 = (draws[2] - 0.5f) * 2.443461f;
        g_Random15State = seed;
        const float base[3] = {0.1f, 0.0f, -0.2f};
        float v[3];
        fragment_object::PieceLaunchVelocity(base, v);
        EXPECT_NEAR(v[0], speed * -std::cos(a1) * std::sin(a2) + 0.1f, 1e-6f);
        EXPECT_NEAR(v[1], speed * std::cos(a1) * std::cos(a2), 1e-6f);
        EXPECT_NEAR(v[2], speed * std::sin(a1) - 0.2f, 1e-6f);
        const float length = std::sqrt((v[0] - 0.1f) * (v[0] - 0.1f) + v[1] * v[1] + (v[2] + 0.2f) * (v[2] + 0.2f));
        EXPECT_GE(length, 5.0f / 216.0f - 1e-6f);
        EXPECT_LE(length, 20.0f / 216.0f + 1e-6f);
        EXPECT_GT(v[1], 0.0f) << "pieces leave upwards";
        EXPECT_EQ(g_Random15State, x);
    }
}

class Fragments : public robj_test::World {
protected:
    void TearDown() override {
        if (worldSet != ct::kInvalidHandle) ct::remove(worldSet);
        g_ReactiveWorldBounds = ReactiveWorldBounds{};
        actions.DestroyAll();  // the objects go before the models they were built from
        models.clear();
        World::TearDown();
    }
    void StartRows(std::vector<ArmsParameter> rows, std::vector<uint8_t> rigidBody = {}) {
        RopSpec spec;
        spec.rows = std::move(rows);
        zelk_test::RopModel m = robj_test::NamedModel("pieces");
        m.rigid_body = std::move(rigidBody);
        spec.models = {m};
        Start(spec, false, {"pieces"});
    }
    fragment_object* Spawn(const char* name, const float velocity[3] = nullptr) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        uint32_t id = arms->DrawFreshId();
        auto* f = dynamic_cast<fragment_object*>(
            arms->SpawnObject(key.data(), &id, EntityVec4{0, 1, 0, 0}, rotation, 1, 0, 0, 1));
        if (f != nullptr && velocity != nullptr)
            for (int i = 0; i < 3; ++i) f->velocity[i] = velocity[i];
        return f;
    }
    // Render record, palettes and pieces, as the set-up makes them.
    void Build(fragment_object* f, TestModel* m) {
        f->CreateRenderFromModel(&m->model);
        f->CreatePalettesFromModel(&m->model);
        f->CreateBodyFromModel(&m->model);
    }
    TestModel* Model(std::vector<std::string> names) {
        models.push_back(std::make_unique<TestModel>(std::move(names)));
        return models.back().get();
    }
    // Three nodes; parts on nodes 1 and 2.
    TestModel* ThreePieces() {
        TestModel* m = Model({"root", "left", "right"});
        m->Place(1, -0.5f, 0, 0);
        m->Place(2, 0.5f, 0, 0);
        const float sphere[4] = {0, 0, 0, 0.3f}, half[3] = {0.2f, 0.2f, 0.2f};
        m->AddPart(1, sphere, half);
        m->AddPart(2, sphere, half);
        return m;
    }
    static int32_t Pieces(fragment_object* f) {
        int32_t n = 0;
        for (uint32_t i = 0; i < f->body_block.count; ++i) n += f->body_block.bodies[i] != nullptr ? 1 : 0;
        return n;
    }
    // A collision set whose box is the cube of half size 6 about the origin (its vertices lie within 5 of it), measured as the frame does.
    void MeasureWorldOfHalfSix() {
        worldBlock = zelk_test::write_kctd(zelk_test::kctd_single_leaf({{-5, -5, -5}, {5, 5, 5}, {0, 5, 0}}, {{0, 1, 2}}, {}));
        worldSet = ct::register_set(worldBlock.data(), uint32_t(worldBlock.size()));
        ASSERT_NE(worldSet, ct::kInvalidHandle);
        RefreshWorldBox();
    }
    std::vector<std::unique_ptr<TestModel>> models;
    std::vector<uint8_t> worldBlock;
    uint32_t worldSet = ct::kInvalidHandle;
};

TEST_F(Fragments, WithoutMatchingShapesEachPartGetsABoxAtItsNode) {
    StartRows({rop_row("GLASS", 0)});
    TestModel* m = ThreePieces();
    const float sphere[4] = {0, 0, 0, 0.1f}, half[3] = {0.1f, 0.1f, 0.1f};
    m->AddPart(7, sphere, half);  // nodes the model does not have, far and just past its last
    m->AddPart(3, sphere, half);
    const float v[3] = {0, 0, 0.5f};
    fragment_object* f = Spawn("glass", v);
    ASSERT_NE(f, nullptr);
    Build(f, m);
    ASSERT_EQ(f->body_block.count, 3u);
    EXPECT_EQ(f->body_block.bodies[0], nullptr);
    for (uint32_t node : {1u, 2u}) {
        SCOPED_TRACE(node);
        ops::ActorShape* a = f->body_block.bodies[node];
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Kind(), ops::ShapeKind::Box);
        EXPECT_EQ(a->GetGroup(), fragment_object::kPieceGroup);
        EXPECT_EQ(a->GetMask(), fragment_object::kPieceMask);
        const ct::vec4 motion = a->Body()->velocity;
        EXPECT_GT(motion.y, 0.0f) << "thrown upwards";
    }
    EXPECT_EQ(Pieces(f), 2) << "the part of a missing node makes no piece";
}

TEST_F(Fragments, ShapesMatchingThePartsGiveOneBodyPerShapeAtItsNode) {
    const std::vector<uint8_t> rbb = zelk_test::rbb_build(
        {zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.25f, OfNode(1))},
         zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.25f, OfNode(2))}},
        false, -1, {"root", "left", "right"});
    StartRows({rop_row("PLATE", 0)}, rbb);
    TestModel* m = ThreePieces();
    fragment_object* f = Spawn("plate");
    ASSERT_NE(f, nullptr);
    Build(f, m);
    for (uint32_t node : {1u, 2u}) {
        ASSERT_NE(f->body_block.bodies[node], nullptr) << node;
        EXPECT_EQ(f->body_block.bodies[node]->Kind(), ops::ShapeKind::Sphere);
    }
    EXPECT_EQ(Pieces(f), 2);
}

// A compound is one piece at the node of its first child; the shape after it is found past its last child.
TEST_F(Fragments, ACompoundShapeIsOnePieceAndTheShapeAfterItTheNext) {
    const std::vector<uint8_t> rbb = zelk_test::rbb_build(
        {zelk_test::RbbShape{{},
                             {zelk_test::desc_sphere({0, 0, 0}, 0.25f, OfNode(1)),
                              zelk_test::desc_box({0, 0.1f, 0}, {0.1f, 0.1f, 0.1f}, {0, 0, 0, 1}, OfNode(1))}},
         zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.25f, OfNode(2))}},
        false, -1, {"root", "left", "right"});
    StartRows({rop_row("LAMP", 0)}, rbb);
    TestModel* m = ThreePieces();
    fragment_object* f = Spawn("lamp");
    ASSERT_NE(f, nullptr);
    Build(f, m);
    ASSERT_NE(f->body_block.bodies[1], nullptr);
    EXPECT_EQ(f->body_block.bodies[1]->Kind(), ops::ShapeKind::Complex);
    ASSERT_NE(f->body_block.bodies[2], nullptr);
    EXPECT_EQ(f->body_block.bodies[2]->Kind(), ops::ShapeKind::Sphere);
    EXPECT_EQ(Pieces(f), 2);
}

TEST_F(Fragments, ASingleShapeOfNoNodeFallsBackToPartBodies) {
    const std::vector<uint8_t> rbb =
        zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.25f)}}, false);
    StartRows({rop_row("VASE", 0)}, rbb);
    TestModel* m = Model({"root", "shard"});
    const float sphere[4] = {0, 0, 0, 0.3f}, half[3] = {0.2f, 0.2f, 0.2f};
    m->AddPart(1, sphere, half);
    fragment_object* f = Spawn("vase");
    ASSERT_NE(f, nullptr);
    Build(f, m);
    ASSERT_NE(f->body_block.bodies[1], nullptr);
    EXPECT_EQ(f->body_block.bodies[1]->Kind(), ops::ShapeKind::Box);
}

// Two shapes of one node: the first actor is destroyed before the second takes the slot, so no actor is
// left behind in the physics world.
TEST_F(Fragments, AnOccupiedNodesActorIsDestroyedBeforeItIsReplaced) {
    const std::vector<uint8_t> rbb = zelk_test::rbb_build(
        {zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.25f, OfNode(1))},
         zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.25f, OfNode(1))}},
        false, -1, {"root", "left"});
    StartRows({rop_row("JUG", 0)}, rbb);
    TestModel* m = Model({"root", "left"});
    const float sphere[4] = {0, 0, 0, 0.3f}, half[3] = {0.2f, 0.2f, 0.2f};
    m->AddPart(1, sphere, half);
    m->AddPart(0, sphere, half);
    const int32_t before = ops::actor_shape_list().count;
    fragment_object* f = Spawn("jug");
    ASSERT_NE(f, nullptr);
    Build(f, m);
    EXPECT_EQ(Pieces(f), 1);
    EXPECT_EQ(ops::actor_shape_list().count, before + 1);
    f->ReleaseBodies();
    EXPECT_EQ(ops::actor_shape_list().count, before);
}

// The frame's set-up of a fragment spawned turned and away from the origin: the render record, the palettes,
// two pose passes, then the pieces. The pieces take the root's turn and place from palette 0 of the posed
// model, so each shape's centre lands where the turned, moved object carries it.
TEST_F(Fragments, TheSetUpPlacesShapePiecesByTheRootOfThePosedModel) {
    zelk_test::gmd_spec shards;
    shards.name = "shards";
    const struct {
        const char* name;
        uint8_t flags;  // 1 push, 2 pop: the two children are leaves on the root
        float x;
    } nodes[] = {{"root", 1, 0.0f}, {"left", 3, -0.5f}, {"right", 3, 0.5f}};
    for (const auto& n : nodes) {
        zelk_test::gmd_node node;
        node.name = n.name;
        node.flags = n.flags;
        node.custom_rest = true;
        const float rest[3][4] = {{n.x, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        std::memcpy(node.rest, rest, sizeof rest);
        shards.nodes.push_back(node);
    }
    shards.nodes[0].first_child = 1;
    shards.nodes[1].next_sibling = 2;
    for (uint32_t node : {1u, 2u}) {
        zelk_test::gmd_object o;
        o.id = node;
        o.node = node;
        const float bounds[12] = {0, 0, 0, 0.3f, 0.2f, 0.2f, 0.2f, 0, 0, 0, 0, 1};
        std::memcpy(o.bounds, bounds, sizeof bounds);
        shards.objects.push_back(o);
    }
    const std::vector<uint8_t> model = zelk_test::gmd_build_file(shards);
    // Each shape's centre is given on its node; in model space it sits at the node's place plus that.
    const ct::vec4 onNode[2] = {{0.0f, 0.0f, 0.1f, 0}, {0.0f, 0.2f, 0.0f, 0}};
    const ct::vec4 centres[2] = {{-0.5f, 0.0f, 0.1f, 0}, {0.5f, 0.2f, 0.0f, 0}};
    RopSpec spec;
    ArmsParameter vase = rop_row("VASE", 0);
    vase.durability = 1;
    vase.fragment_kind = 1;
    spec.rows = {vase, rop_row("SHARDS", 0)};
    zelk_test::RopModel m = robj_test::NamedModel("shards");
    m.rigid_body = zelk_test::rbb_build(
        {zelk_test::RbbShape{zelk_test::desc_sphere({onNode[0].x, onNode[0].y, onNode[0].z}, 0.25f, OfNode(1))},
         zelk_test::RbbShape{zelk_test::desc_sphere({onNode[1].x, onNode[1].y, onNode[1].z}, 0.25f, OfNode(2))}},
        false, -1, {"root", "left", "right"});
    spec.models = {m};
    Start(spec, false, {}, {}, {{"object/shards.gmd", std::string(model.begin(), model.end())}});

    // A vase a quarter turn about y, at (2, 1, 3), breaks into the fragment.
    const float s = std::sqrt(0.5f);
    const float rotation[4] = {0, s, 0, s};
    const EntityVec4 at{2, 1, 3, 0};
    const std::vector<uint8_t> key = KindKey("vase");
    reactive_object* o = arms->SpawnObjectAt(key.data(), at, rotation, 1, 0, 0, nullptr);
    ASSERT_NE(o, nullptr);
    Settle();
    ASSERT_TRUE(o->ChangeDurability(-10, nullptr, nullptr));
    fragment_object* f = nullptr;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
        if (auto* g = dynamic_cast<fragment_object*>(arms->GetObject(i))) f = g;
    ASSERT_NE(f, nullptr);
    Settle();
    arms->Update();  // the frame finishes the set-up once the kind's files are in
    ASSERT_EQ(f->setup_pending, 0);
    ASSERT_NE(f->RenderRecord(), nullptr);
    ASSERT_EQ(f->body_block.count, 3u);
    EXPECT_EQ(f->body_block.bodies[0], nullptr);
    // The quarter turn about y carries (x, y, z) to (z, y, -x).
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t node = i + 1;
        SCOPED_TRACE(node);
        ops::ActorShape* a = f->body_block.bodies[node];
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->Body(), nullptr);
        const ct::vec4 p = a->Body()->position;
        EXPECT_NEAR(p.x, at.x + centres[i].z, 1e-4f);
        EXPECT_NEAR(p.y, at.y + centres[i].y, 1e-4f);
        EXPECT_NEAR(p.z, at.z - centres[i].x, 1e-4f);
        const ct::vec4 q = a->GetOrientation();
        EXPECT_NEAR(std::fabs(q.y), s, 1e-4f) << "the piece carries the object's turn";
        EXPECT_NEAR(std::fabs(q.w), s, 1e-4f);
    }
}

TEST_F(Fragments, ThePosePassDrawsEachPieceWhereItsBodyIs) {
    StartRows({rop_row("BOTTLE", 0)});
    TestModel* m = ThreePieces();
    fragment_object* f = Spawn("bottle");
    ASSERT_NE(f, nullptr);
    // Without a render record the pass leaves the palettes as they were.
    f->CreatePalettesFromModel(&m->model);
    const float before = f->body_block.palettes[1][1][12];
    f->PostUpdate();
    EXPECT_EQ(f->palette_index, 0);
    EXPECT_EQ(f->body_block.palettes[1][1][12], before);

    f->CreateRenderFromModel(&m->model);
    f->CreateBodyFromModel(&m->model);
    ASSERT_NE(f->body_block.bodies[1], nullptr);
    ops::ActorShape* a = f->body_block.bodies[1];
    a->SetPose(ct::vec4{3, 4, 5, 0}, ct::vec4{}, ct::vec4{0, 0, 0, 1}, 0);
    f->body_block.bodies[2]->SetPose(ct::vec4{3, 4, 7, 0}, ct::vec4{}, ct::vec4{0, 0, 0, 1}, 0);
    const int32_t current = f->palette_index;
    f->PostUpdate();
    EXPECT_EQ(f->palette_index, current ^ 1);
    const float* node1 = f->body_block.palettes[f->palette_index][1];
    EXPECT_NEAR(node1[12], 3.0f, 1e-5f);
    EXPECT_NEAR(node1[13], 4.0f, 1e-5f);
    EXPECT_NEAR(node1[14], 5.0f, 1e-5f);
    geomRigidMesh* g = f->RenderRecord();
    EXPECT_EQ(g->Palette(), f->body_block.palettes[f->palette_index]);
    // The bounds: the two pieces' spheres (radius 0.3) around z 5 and 7.
    EXPECT_NEAR(g->WorldBox().centre.z, 6.0f, 1e-5f);
    EXPECT_NEAR(g->WorldBox().centre.w, std::sqrt(0.09f + 0.09f + 1.3f * 1.3f), 1e-4f);
    EXPECT_FALSE(a->Disabled());

    // A piece outside the measured world box stops; one inside moves on.
    MeasureWorldOfHalfSix();
    ASSERT_EQ(g_ReactiveWorldBounds.valid, 1);
    f->PostUpdate();
    EXPECT_FALSE(a->Disabled());
    EXPECT_TRUE(f->body_block.bodies[2]->Disabled());
}

TEST_F(Fragments, UpdateStepsThePiecesThenCountsTheLifetimeDown) {
    ArmsParameter row = rop_row("CUP", 0);
    row.life_frames = 121;
    StartRows({row});
    TestModel* m = ThreePieces();
    fragment_object* f = Spawn("cup");
    ASSERT_NE(f, nullptr);
    Build(f, m);
    ops::ActorShape* a = f->body_block.bodies[1];
    ASSERT_NE(a, nullptr);
    a->motion = ct::vec4{};
    f->Update();
    EXPECT_FLOAT_EQ(f->lifetime, 120.0f);
    EXPECT_GT(a->motion.y, 0.0f) << "the piece was stepped by its upward velocity";
    EXPECT_EQ(f->IsFreeToTake(), 0);
}

}  // namespace robj_fragment_test
}  // namespace

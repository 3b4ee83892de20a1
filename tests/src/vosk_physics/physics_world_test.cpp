// The physics worlds and the frame step: bodies on a floor of the collision world, jobs per group, resting
// jobs, the job list's room, failed worlds, the grid walks, and the frame step on the task threads.
#include "src/vosk_physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/system/handle.h"
#include "engine/system/task_thread.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "src/scene/occlusion.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_data_block.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/actor_walks.h"
#include "src/vosk_physics/character_cylinder.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/ropb_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {
namespace physics_world_test {

using ct::vec4;

ct::quadrangle floor_quad(float half, float y) {
    ct::quadrangle q{};
    q.normal = vec4{0, 1, 0, 0};
    q.corner[0] = vec4{-half, y, -half, y};
    q.corner[1] = vec4{-half, y, half, 0};
    q.corner[2] = vec4{half, y, half, 0};
    q.corner[3] = vec4{half, y, -half, 0};
    return q;
}

class FrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        MissionAttributeStandIn = 0;  // no mission bits: collision mode 1, no character sweep
        savedCollisionMode_ = Grue3Physics::CollisionMode();
        ct::reset_world(0);
        block_ = static_cast<uint8_t*>(std::aligned_alloc(128, kBlockSize));
        ASSERT_EQ(ct::init_world(block_, kBlockSize), 0);
        ct::add_quadrangle(floor_quad(200, 0), 0x0300, 0xFFFFFFFFu, 0);
        ops::PhysicsStartup();
    }
    void TearDown() override {
        while (ops::actor_shape_list().first != nullptr) ops::DestroyActorShape(ops::actor_shape_list().first->shape);
        ops::PhysicsShutdown();
        ct::shutdown_world();
        ct::reset_world(0);
        std::free(block_);
        MissionAttributeStandIn = 0xFFFFFFFFu;
        Grue3Physics::SetCollisionMode(savedCollisionMode_);  // each frame step sets the mode
    }
    static ops::ActorShape* ball(float x, float y, float z, float r = 0.5f) {
        ops::ActorShape* s = ops::CreateActorShapeSphere(0, ct::sphere{vec4{x, y, z, r}}, vec4{0.1f, 0.5f, 0, 1});
        if (s != nullptr) s->SetGroup(2);
        return s;
    }
    static constexpr uint32_t kBlockSize = 16384 + 128 * 2048;
    uint8_t* block_ = nullptr;
    uint32_t savedCollisionMode_ = 0;
};

TEST_F(FrameStep, ABallFallsOntoTheFloorAndComesToRest) {
    ops::ActorShape* s = ball(0, 2, 0);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 120; ++i) {
        s->UpdateMotion();
        ops::PhysicsFrameStep();
    }
    EXPECT_NEAR(s->Body()->position.y, 0.5f, 0.05f);
    EXPECT_NEAR(s->position.y, 0.5f, 0.05f);
    EXPECT_TRUE(s->state & Grue3Physics::kStateWorldResolved);
    EXPECT_EQ(s->GetRestingWord() >> 24, 0xFFu);
    // Resting bodies submit but step nothing.
    for (int i = 0; i < 200; ++i) {
        ops::PhysicsFrameStep();
        s->UpdateMotion();
    }
    EXPECT_EQ(ops::LastPhysicsFrameStats().jobs, 1u);
    EXPECT_EQ(ops::LastPhysicsFrameStats().scenes_stepped, 0u);
    EXPECT_NEAR(s->Body()->position.y, 0.5f, 0.05f);
}

TEST_F(FrameStep, TouchingShapesShareOneJobAndApartShapesGetTheirOwn) {
    ops::ActorShape* a = ball(0, 3, 0);
    ops::ActorShape* b = ball(0.6f, 3, 0);
    ops::ActorShape* c = ball(20, 3, 0);
    ASSERT_TRUE(a && b && c);
    ops::PhysicsFrameStep();
    EXPECT_EQ(ops::LastPhysicsFrameStats().jobs, 2u);
    EXPECT_EQ(ops::LastPhysicsFrameStats().scenes_stepped, 2u);
    // A disabled shape is neither submitted nor read back.
    c->Disable();
    const vec4 before = c->position;
    ops::PhysicsFrameStep();
    EXPECT_EQ(ops::LastPhysicsFrameStats().jobs, 1u);
    EXPECT_EQ(c->position.y, before.y);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);  // the groups end with the frame
}

// The walker's group takes the shape it met first, then the walker; a partner already in a group of its
// own is merged into the walker's. The group's job submits its bodies in that order, on one thread and
// with the walks on the task threads alike.
TEST_F(FrameStep, AWalkJoinsTheShapeItMeetsBeforeItselfAndMergesIntoItsOwnGroup) {
    struct Run {
        const char* what;
        bool tasks;
    } runs[] = {{"one thread", false}, {"task threads", true}};
    for (const Run& run : runs) {
        if (run.tasks) {
            ASSERT_EQ(vqd::handle_table_init(256), 0u);
            ASSERT_EQ(vqd::mt_task_start(4), 0u);
            ASSERT_EQ(vqd::mt_parallel_available(), 1u);
        }
        // a walks first and meets b; then b meets c, which c's walk pairs after b's group exists.
        ops::ActorShape* a = ball(0, 3, 0);
        ops::ActorShape* b = ball(0.6f, 3, 0);
        ops::ActorShape* c = ball(1.2f, 3, 0);
        ASSERT_TRUE(a && b && c) << run.what;
        ops::PhysicsFrameStep();
        EXPECT_EQ(ops::LastPhysicsFrameStats().jobs, 1u) << run.what;
        const ops::PhysicsWorld* stepped = nullptr;
        for (uint32_t k = 0; k < ops::kPhysicsWorlds; ++k)
            if (ops::physics_world(k)->bodies.count == 3) stepped = ops::physics_world(k);
        ASSERT_NE(stepped, nullptr) << run.what;
        const vqd::cphys_shape* want[] = {b->Body(), a->Body(), c->Body()};
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(stepped->bodies.items[i], want[i]) << run.what << " " << i;
        // A walker in a group meeting a shape of another group: the other group goes into the walker's.
        ops::ActorShape* w = ball(30, 3, 0);
        ops::ActorShape* o = ball(30.6f, 3, 0);
        Grue3Physics::PairActors(w, ball(29.4f, 3, 0));
        Grue3Physics::PairActors(o, ball(31.2f, 3, 0));
        const uint32_t wg = w->group_index, og = o->group_index;
        ASSERT_NE(wg, og) << run.what;
        ops::WalkActorPairs(w, Grue3Physics::kListAll);
        EXPECT_EQ(w->group_index, wg) << run.what;
        EXPECT_EQ(o->group_index, wg) << run.what;
        EXPECT_EQ(Grue3Physics::GroupAt(og)->members.count, 0) << run.what;
        EXPECT_EQ(Grue3Physics::GroupAt(wg)->members.count, 4) << run.what;
        Grue3Physics::ResetGroups();
        while (ops::actor_shape_list().first != nullptr) ops::DestroyActorShape(ops::actor_shape_list().first->shape);
        if (run.tasks) {
            vqd::mt_task_stop();
            vqd::handle_table_release();
        }
    }
}

TEST_F(FrameStep, TheJobListStaysInsideTheScratchBlock) {
    vqd::library_context* ctx = vqd::g_library_context;
    void* old_block = ctx->scratch_block;
    const uint64_t old_size = ctx->scratch_size;
    std::vector<uint8_t> small(ops::kJobListOffset + 3 * ops::kJobEntryBytes + 16);
    ctx->scratch_block = small.data() + (16 - reinterpret_cast<uintptr_t>(small.data()) % 16) % 16;
    ctx->scratch_size = ops::kJobListOffset + 3 * ops::kJobEntryBytes;
    for (int i = 0; i < 5; ++i) ball(float(i) * 10.0f, 3, 0);
    ops::PhysicsFrameStep();
    ctx->scratch_block = old_block;
    ctx->scratch_size = old_size;
    EXPECT_EQ(ops::LastPhysicsFrameStats().jobs, 3u);
    EXPECT_EQ(ops::LastPhysicsFrameStats().jobs_dropped, 2u);
}

TEST_F(FrameStep, AWorldWithoutItsBlockIsNeverStepped) {
    ops::ActorShape* s = ball(0, 3, 0);
    ops::PhysicsWorld* w = ops::physics_world(0);
    void* block = w->block;
    w->block = nullptr;
    ops::PhysicsJobEntry e{1, 0, s};
    const uint32_t steps = w->steps;
    ops::PhysicsJob(0, &e, 0);
    EXPECT_EQ(w->steps, steps);
    w->block = block;
    ops::PhysicsJob(0, &e, 0);
    EXPECT_EQ(w->steps, steps + 1);
    EXPECT_EQ(ops::physics_world(4), nullptr);
}

TEST_F(FrameStep, StaticPolygonsTakeTheSurfaceMaterialAndOwnerWords) {
    ops::ActorShape* s = ball(0, 0.4f, 0);
    ops::PhysicsWorld* w = ops::physics_world(0);
    w->scene.clear_lists(255);
    ASSERT_EQ(s->Submit(&w->scene), 1);
    ASSERT_EQ(ops::GatherStaticPolygons(w), 1u);
    ASSERT_EQ(w->statics.count, 1u);
    const vqd::cphys_shape* st = w->statics.items[0];
    EXPECT_EQ(st->kind, vqd::kShapeStaticQuad);
    EXPECT_EQ(st->user_word, 0xFF000000u);
    EXPECT_EQ(st->collide_mask, 0u);
    EXPECT_EQ(st->collide_group, 0xFFFFFF6Cu);
    EXPECT_FLOAT_EQ(st->material.x, 0.19f);  // row 3
    EXPECT_FLOAT_EQ(ops::SurfaceMaterial(72).z, 0.8f);
    EXPECT_FLOAT_EQ(ops::SurfaceMaterial(200).x, 0.209f);
}

TEST_F(FrameStep, WalksPairByMaskAndType) {
    ops::ActorShape* a = ball(0, 3, 0);
    ops::ActorShape* b = ball(0.6f, 3, 0);
    a->SetMask(~(1u << 2));  // a does not take group 2
    ops::WalkActorPairs(a, Grue3Physics::kListAll);
    ops::WalkActorPairs(b, Grue3Physics::kListAll);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    a->SetMask(0xFFFFFFFFu);
    // A character walk ignores the object next to a character.
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{0.3f, 2.5f, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
    ASSERT_NE(c, nullptr);
    c->SetGroup(3);
    ops::WalkCharacterPairs(c, Grue3Physics::kListCharacters);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    ops::WalkActorPairs(c, Grue3Physics::kListAll);
    ops::WalkActorPairs(a, Grue3Physics::kListAll);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);
    EXPECT_EQ(Grue3Physics::GroupAt(0)->members.count, 3);
    Grue3Physics::ResetGroups();
    // A large shape (coarse level) meets a small one through the small one's walk.
    ops::ActorShape* big = ball(100, 3, 100, 40.0f);
    ops::ActorShape* small = ball(100, 3, 139.0f, 0.5f);
    ASSERT_LT(big->grid_level, small->grid_level);
    ops::WalkActorPairs(big, Grue3Physics::kListAll);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    ops::WalkActorPairs(small, Grue3Physics::kListAll);
    EXPECT_EQ(Grue3Physics::GroupCount(), 1u);
    Grue3Physics::ResetGroups();
}

TEST_F(FrameStep, EachPolygonKindTakesTheNextElementOfItsOwnPool) {
    // A set of two triangles and a quadrangle beside the floor primitive: the gather lists the set's
    // triangles, then its quadrangle, then the primitive.
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(
        {{-2, 0, -2}, {-2, 0, 2}, {2, 0, -2}, {2, 0, 2}, {-1, -0.1f, -1}, {-1, -0.1f, 1}, {1, -0.1f, 1}, {1, -0.1f, -1}},
        {{0, 1, 2}, {2, 1, 3}}, {{4, 5, 6, 7}});
    const uint32_t edge_flags[] = {0xA0000000u, 0x50000000u};
    for (size_t i = 0; i < set.triangles.size(); ++i) {
        set.triangles[i].flags = edge_flags[i];
        set.triangles[i].attribute = 0x0A00;  // material row 10
        set.triangles[i].mask = 0xFFFF00BFu;  // bit 6 clear: the set upgrade leaves the word as it is
    }
    set.quads[0].flags = 0xF0000000u;
    set.quads[0].attribute = 0x4800;  // row 72
    std::vector<uint8_t> bytes = zelk_test::write_kctd(set);
    const uint32_t handle = ct::register_set(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(handle, 0xFFFFFFFFu);
    ct::set_active(handle, 1);

    ops::ActorShape* s = ball(0, 0.4f, 0);
    ASSERT_NE(s, nullptr);
    ops::PhysicsWorld* w = ops::physics_world(0);
    // Stale top bits and some low bits on the pool elements: the low 28 bits stay, the top four are the
    // polygon's edge flags.
    for (int k = 0; k < 2; ++k) {
        w->triangle_pool[k].flags = 0xF0000005u;
        w->quad_pool[k].flags = 0x30000009u;
    }
    w->scene.clear_lists(255);
    ASSERT_EQ(s->Submit(&w->scene), 1);
    ASSERT_EQ(ops::GatherStaticPolygons(w), 4u);
    ASSERT_EQ(w->statics.count, 4u);
    const vqd::cphys_shape* want[] = {&w->triangle_pool[0], &w->triangle_pool[1], &w->quad_pool[0], &w->quad_pool[1]};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w->statics.items[i], want[i]) << i;
        EXPECT_EQ(w->statics.items[i]->user_word, 0xFF000000u | i) << i;
        EXPECT_EQ(w->statics.items[i]->scene, &w->scene) << i;
    }
    EXPECT_EQ(w->triangle_pool[0].flags, 0xA0000005u);
    EXPECT_EQ(w->triangle_pool[1].flags, 0x50000005u);
    EXPECT_EQ(w->quad_pool[0].flags, 0xF0000009u);
    EXPECT_EQ(w->quad_pool[1].flags, 0x00000009u);  // the primitive quadrangle has no edge flags
    EXPECT_EQ(w->triangle_pool[0].collide_group, 0xFFFF002Cu);  // bits 0x93 cleared
    EXPECT_FLOAT_EQ(w->triangle_pool[1].material.x, 0.03f);
    EXPECT_FLOAT_EQ(w->quad_pool[0].material.y, 0.8f);
    EXPECT_FLOAT_EQ(w->quad_pool[1].material.x, 0.19f);
    EXPECT_EQ(w->triangle_pool[0].corner[2].x, 2.0f);
    EXPECT_EQ(w->quad_pool[0].corner[2].y, -0.1f);
    ct::remove(handle);
}

TEST_F(FrameStep, NoMoreThanTwoThousandAndFortyEightPolygonsBecomeStaticShapes) {
    // 2100 small triangles under the ball, beside the floor primitive: the gather keeps what fits.
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    for (uint32_t i = 0; i < 2100; ++i) {
        const float x = -0.3f + 0.6f * float(i % 50) / 50.0f, z = -0.3f + 0.6f * float(i / 50) / 42.0f;
        const uint32_t v = uint32_t(vertices.size());
        vertices.push_back({x, -0.01f, z});
        vertices.push_back({x, -0.01f, z + 0.01f});
        vertices.push_back({x + 0.01f, -0.01f, z});
        triangles.push_back({v, v + 1, v + 2});
    }
    std::vector<uint8_t> bytes = zelk_test::write_kctd(zelk_test::kctd_single_leaf(vertices, triangles, {}));
    const uint32_t handle = ct::register_set(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(handle, 0xFFFFFFFFu);
    ops::ActorShape* s = ball(0, 0.4f, 0);
    ASSERT_NE(s, nullptr);
    ops::PhysicsWorld* w = ops::physics_world(0);
    w->scene.clear_lists(255);
    ASSERT_EQ(s->Submit(&w->scene), 1);
    EXPECT_EQ(ops::GatherStaticPolygons(w), ops::kWorldStatics);
    EXPECT_EQ(w->statics.count, uint64_t(ops::kWorldStatics));
    EXPECT_EQ(w->statics.items[2047], &w->triangle_pool[2047]);  // the set's triangles come first
    EXPECT_EQ(w->statics.items[2047]->user_word, 0xFF000000u | 2047u);
    ct::remove(handle);
}

TEST_F(FrameStep, MissionBitsSetTheCharacterSweepAndTheCollisionMode) {
    struct Row {
        uint32_t attribute;
        int32_t escape, pursuit;
        int32_t sweep;
        uint32_t mode;
    } rows[] = {
        {0, 0, 0, 0, 1},
        {1u << 30, 0, 0, 1, 1},
        {1u << 31, 0, 0, 0, 0},
        {3u << 30, 0, 0, 1, 0},
        {1u << 31, 1, 0, 1, 2},  // an escape mission sweeps and resolves in mode 2
        {0, 0, 1, 1, 2},          // so does a pursuit
        {0, 1, 1, 1, 2},
    };
    for (const Row& r : rows) {
        MissionAttributeStandIn = r.attribute;
        EscapeMissionStandIn = r.escape;
        PursuitMissionStandIn = r.pursuit;
        Grue3Physics::SetCollisionMode(7);
        ops::PhysicsFrameStep();
        EXPECT_EQ(ops::CharacterSweepFlag(), r.sweep) << r.attribute << " " << r.escape << r.pursuit;
        EXPECT_EQ(Grue3Physics::CollisionMode(), r.mode) << r.attribute << " " << r.escape << r.pursuit;
    }
    EscapeMissionStandIn = 0;
    PursuitMissionStandIn = 0;
}

// A chase's sweep belongs to its session: after a restart no character sweeps before the first step.
TEST_F(FrameStep, ARestartedSessionStartsWithoutTheChaseSweep) {
    EscapeMissionStandIn = 1;
    ops::PhysicsFrameStep();
    EscapeMissionStandIn = 0;
    ASSERT_EQ(ops::CharacterSweepFlag(), 1);
    ops::PhysicsShutdown();
    ops::PhysicsStartup();
    EXPECT_EQ(ops::CharacterSweepFlag(), 0);
}

// The shutdown frees the list's nodes and leaves the shapes to their owners, who still destroy them.
TEST_F(FrameStep, ShutdownEmptiesTheShapeListButKeepsTheShapes) {
    ops::ActorShape* a = ball(0, 3, 0);
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{5, 0, 0, 0}, 2.0f, 0.35f, 0, -0.37f, 1);
    ASSERT_TRUE(a && c);
    ASSERT_EQ(ops::actor_shape_list().count, 2);
    ops::PhysicsShutdown();
    EXPECT_EQ(ops::actor_shape_list().count, 0);
    EXPECT_EQ(ops::actor_shape_list().first, nullptr);
    EXPECT_EQ(ops::actor_shape_list().last, nullptr);
    EXPECT_EQ(a->initial_centre.w, 0.5f);  // still alive
    EXPECT_EQ(c->axis_bottom.w, 0.35f);
    ops::PhysicsStartup();
    ops::ActorShape* b = ball(0, 3, 0);  // a new list starts with the new shape
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ops::actor_shape_list().first->shape, b);
    EXPECT_EQ(ops::actor_shape_list().count, 1);
    ops::DestroyActorShape(a);
    ops::DestroyActorShape(c);
    EXPECT_EQ(ops::actor_shape_list().count, 1);
}

TEST_F(FrameStep, AGroupWhoseShapesAllSkipActorTestsSubmitsAndStepsNothing) {
    ops::ActorShape* a = ball(0, 3, 0);
    ops::ActorShape* b = ball(0.6f, 3, 0);
    ASSERT_TRUE(a && b);
    ops::WalkActorPairs(a, Grue3Physics::kListAll);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);
    Grue3Physics::ActorGroup* group = Grue3Physics::GroupAt(0);
    ASSERT_EQ(group->members.count, 2);
    a->state |= Grue3Physics::kStateNoActorTests;
    b->state |= Grue3Physics::kStateNoActorTests;
    ops::PhysicsWorld* w = ops::physics_world(0);
    ops::PhysicsJobEntry e{0, 0, &group->members};
    const uint32_t steps = w->steps;
    ops::PhysicsJob(0, &e, 0);
    EXPECT_EQ(w->steps, steps);
    EXPECT_EQ(w->bodies.count, 0u);
    EXPECT_EQ(w->statics.count, 0u);  // nothing gathered either
    // One member back in the tests: it alone is submitted and the scene steps.
    b->state &= ~Grue3Physics::kStateNoActorTests;
    ops::PhysicsJob(0, &e, 0);
    EXPECT_EQ(w->steps, steps + 1);
    EXPECT_EQ(w->bodies.count, 1u);
    Grue3Physics::ResetGroups();
}

// Clusters of overlapping balls of two sizes (two grid levels), with gaps between the clusters.
std::vector<ops::ActorShape*> clusters() {
    std::vector<ops::ActorShape*> shapes;
    for (int c = 0; c < 6; ++c)
        for (int k = 0; k < 7; ++k) {
            const vec4 centre{float(c) * 9.0f + 0.7f * float(k), 3.0f + 0.2f * float(k % 2), 0.3f * float(k % 3),
                              k == 3 ? 2.0f : 0.5f};
            ops::ActorShape* s = ops::CreateActorShapeSphere(0, ct::sphere{centre}, vec4{0.1f, 0.5f, 0, 1});
            s->SetGroup(2);
            shapes.push_back(s);
        }
    return shapes;
}

TEST_F(FrameStep, NotedPartnersPairedInOrderFormTheGroupsOfTheWalks) {
    const std::vector<ops::ActorShape*> shapes = clusters();
    for (ops::ActorShape* s : shapes) ops::WalkActorPairs(s, Grue3Physics::kListAll);
    const uint32_t groups = Grue3Physics::GroupCount();
    ASSERT_GE(groups, 6u);
    std::vector<uint32_t> walked;
    for (ops::ActorShape* s : shapes) walked.push_back(s->group_index);
    Grue3Physics::ResetGroups();

    std::vector<std::vector<Grue3Physics::ActorShape*>> noted(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
        ops::CollectActorPairs(Grue3Physics::actor_grid(), shapes[i], Grue3Physics::kListAll, &noted[i]);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);  // noting pairs nothing
    for (size_t i = 0; i < shapes.size(); ++i)
        for (Grue3Physics::ActorShape* o : noted[i]) Grue3Physics::PairActors(shapes[i], o);
    EXPECT_EQ(Grue3Physics::GroupCount(), groups);
    for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->group_index, walked[i]) << i;
    Grue3Physics::ResetGroups();
}

// One frame of the clusters: its jobs (one a group) come out the same whether the walks ran on the task
// threads or one after the other.
TEST_F(FrameStep, WalksOnTheTaskThreadsGiveTheSameJobs) {
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    clusters();
    ASSERT_EQ(vqd::mt_parallel_available(), 1u);
    ops::PhysicsFrameStep();
    const ops::PhysicsFrameStats threaded = ops::LastPhysicsFrameStats();
    vqd::mt_force_single_thread(true);
    EXPECT_EQ(vqd::mt_parallel_available(), 0u);
    ops::PhysicsFrameStep();
    const ops::PhysicsFrameStats single = ops::LastPhysicsFrameStats();
    vqd::mt_force_single_thread(false);
    vqd::mt_task_stop();
    vqd::handle_table_release();
    EXPECT_EQ(threaded.jobs, single.jobs);
    EXPECT_EQ(threaded.scenes_stepped, single.scenes_stepped);
    EXPECT_LT(single.jobs, 42u);  // the clusters were grouped
}

TEST(GridWalk, ParentCodes) {
    // (row 5, column 3) at level 5 -> (2, 1) at level 4.
    EXPECT_EQ(ops::ParentCellCode((5u << 5) + 3, 5), (2u << 4) + 1);
    EXPECT_EQ(ops::ParentCellCode((2047u << 11) + 2047, 11), (1023u << 10) + 1023);
}

// Bodies thrown onto the floor in clusters, stepped with the task threads and then on one thread: the same
// result either way.
std::vector<vec4> run_piles(int frames) {
    std::vector<ops::ActorShape*> shapes;
    for (int pile = 0; pile < 8; ++pile)
        for (int k = 0; k < 6; ++k) {
            ops::ActorShape* s = ops::CreateActorShapeSphere(
                0, ct::sphere{vec4{pile * 6.0f + 0.3f * float(k % 2), 1.0f + 1.1f * float(k), 0.2f * float(k % 3), 0.5f}},
                vec4{0.1f, 0.5f, 0, 1});
            s->SetGroup(2);
            shapes.push_back(s);
        }
    for (int f = 0; f < frames; ++f) {
        ops::PhysicsFrameStep();
        for (ops::ActorShape* s : shapes) s->UpdateMotion();
    }
    std::vector<vec4> out;
    for (ops::ActorShape* s : shapes) {
        out.push_back(s->Body()->position);
        ops::DestroyActorShape(s);
    }
    return out;
}

TEST_F(FrameStep, TaskThreadsGiveTheSameResultAsOneThread) {
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    const std::vector<vec4> threaded = run_piles(90);
    vqd::mt_force_single_thread(true);
    const std::vector<vec4> single = run_piles(90);
    vqd::mt_force_single_thread(false);
    vqd::mt_task_stop();
    vqd::handle_table_release();
    ASSERT_EQ(threaded.size(), single.size());
    for (size_t i = 0; i < threaded.size(); ++i) {
        EXPECT_EQ(threaded[i].x, single[i].x) << i;
        EXPECT_EQ(threaded[i].y, single[i].y) << i;
        EXPECT_GT(threaded[i].y, 0.3f) << i;  // on or above the floor
    }
}

}  // namespace physics_world_test
}  // namespace

namespace {
namespace character_resolve_test {

using ct::vec4;

class CharacterResolve : public physics_world_test::FrameStep {
protected:
    // A primitive wall facing -x at x = 1, ten units square.
    static void AddWallFacingMinusX() {
        ct::quadrangle wall{};
        wall.normal = vec4{-1, 0, 0, 0};
        wall.corner[0] = vec4{1, -5, -5, -1};
        wall.corner[1] = vec4{1, -5, 5, 0};
        wall.corner[2] = vec4{1, 5, 5, 0};
        wall.corner[3] = vec4{1, 5, -5, 0};
        ct::add_quadrangle(wall, 0, 0xFFFFFFFFu, 0);
    }
};

TEST_F(CharacterResolve, WalkingIntoEachOtherPairsAndPushesBothApart) {
    ops::CharactorShapeCylinder* a = ops::CreateCharactorShapeCylinder(vec4{0, 0, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
    ops::CharactorShapeCylinder* b = ops::CreateCharactorShapeCylinder(vec4{0.6f, 0, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
    ASSERT_TRUE(a && b);
    a->SetGroup(3);
    b->SetGroup(3);
    a->SetPositionMotion(a->position, vec4{0.05f, 0, 0, 0});
    b->SetPositionMotion(b->position, vec4{-0.05f, 0, 0, 0});
    const float ax = a->position.x, bx = b->position.x;
    ops::WalkCharacterPairs(a, Grue3Physics::kListCharacters);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);
    Grue3Physics::ResolveGroups(1);
    EXPECT_TRUE(a->state & Grue3Physics::kStateMovedByPair);
    EXPECT_TRUE(b->state & Grue3Physics::kStateMovedByPair);
    // Equal ranks overlapping by 0.1: each is pushed back along its normal.
    EXPECT_LT(a->position.x, ax);
    EXPECT_GT(b->position.x, bx);
    EXPECT_LT(a->contact_normal.x, 0.0f);
    EXPECT_GT(b->contact_normal.x, 0.0f);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    EXPECT_EQ(a->group_index, Grue3Physics::kNoGroup);
}

// Collision mode 0 (the street's): a push whose target sphere reaches a polygon stays where the move
// started, and the polygon becomes the world contact; a push that reaches nothing goes to its target.
TEST_F(CharacterResolve, GatheringPolygonsKeepsAPushThatReachesAWallAtItsStart) {
    ct::quadrangle wall{};
    wall.normal = vec4{-1, 0, 0, 0};
    wall.corner[0] = vec4{0.97f, -5, -5, -0.97f};
    wall.corner[1] = vec4{0.97f, -5, 5, 0};
    wall.corner[2] = vec4{0.97f, 5, 5, 0};
    wall.corner[3] = vec4{0.97f, 5, -5, 0};
    ct::add_quadrangle(wall, 0, 0xFFFFFFFFu, 0);
    ops::CharactorShapeCylinder* a = ops::CreateCharactorShapeCylinder(vec4{0, 1, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
    ops::CharactorShapeCylinder* b = ops::CreateCharactorShapeCylinder(vec4{0.6f, 1, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
    ASSERT_TRUE(a && b);
    a->SetGroup(3);
    b->SetGroup(3);
    a->SetPositionMotion(a->position, vec4{0.05f, 0, 0, 0});
    b->SetPositionMotion(b->position, vec4{-0.05f, 0, 0, 0});
    const vec4 a_end = a->position, b_start = b->start;
    ASSERT_EQ(b->world_contact.flags, 0u);
    ops::WalkCharacterPairs(a, Grue3Physics::kListCharacters);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);
    Grue3Physics::ResolveGroups(0);
    ASSERT_TRUE(b->state & Grue3Physics::kStateMovedByPair);
    // b's push towards the wall: back at its start, at the height of its end, touching the wall's plane.
    EXPECT_EQ(b->position.x, b_start.x);
    EXPECT_EQ(b->position.z, b_start.z);
    EXPECT_EQ(b->world_contact.flags, 0x90000000u);
    EXPECT_EQ(b->world_contact.normal.x, -1.0f);
    EXPECT_EQ(b->world_contact.normal.y, 0.0f);
    EXPECT_FLOAT_EQ(b->world_contact.normal.w, -0.97f);
    EXPECT_NEAR(b->world_contact.point.x, 0.97f, 1e-5f);
    // a's push reaches nothing: it moves back from where its motion ended.
    EXPECT_LT(a->position.x, a_end.x);
    EXPECT_EQ(a->world_contact.flags, 0u);
}

// A resting character's motion swept against the world: cut at the wall, or kept when it reaches nothing.
TEST_F(CharacterResolve, SweepingAMotionCutsItAtTheWall) {
    AddWallFacingMinusX();
    struct Row {
        const char* what;
        float from, step, want;
    } rows[] = {
        {"into the wall: up to the centre at contact", 0.0f, 1.0f, 0.65f},
        {"nothing in the way: the whole motion", -3.0f, 1.0f, 1.0f},
        {"away from the wall", 0.0f, -0.5f, -0.5f},
    };
    for (const Row& r : rows) {
        ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{r.from, 1, 0, 0}, 2.0f, 0.35f, 0.25f, -0.37f, 1);
        ASSERT_NE(c, nullptr) << r.what;
        c->SetGroup(3);
        c->SetPositionMotion(c->position, vec4{r.step, 0, 0, 0});
        c->SweepMotion();
        EXPECT_NEAR(c->motion.x, r.want, 1e-4f) << r.what;
        EXPECT_EQ(c->motion.y, 0.0f) << r.what;
        EXPECT_EQ(c->motion.w, 0.25f) << r.what;  // the ground offset stays
        ops::DestroyActorShape(c);
    }
}

TEST_F(CharacterResolve, ACharacterAgainstAWallKeepsAWorldContact) {
    AddWallFacingMinusX();
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{0.7f, 1, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
    ASSERT_NE(c, nullptr);
    c->SetGroup(3);
    c->SetPositionMotion(c->position, vec4{0.1f, 0, 0, 0});
    Grue3Physics::SetCollisionMode(1);
    Grue3Physics::ActorWorldContact(c);
    EXPECT_TRUE(c->world_contact.flags & ct::kHitFlag);
    EXPECT_EQ(c->rank, 0xFFFFFFFFu);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);  // a group of its own
    Grue3Physics::ResolveGroups(1);
    EXPECT_TRUE(c->state & Grue3Physics::kStateWorldResolved);
    EXPECT_NEAR(c->position.x, 1.0f - 0.352f, 1e-4f);  // kept radius + 0.002 off the wall
}

TEST_F(CharacterResolve, ReadBackSweepsTheMoveAgainstTheWorld) {
    // The character's sphere (radius 0.35) rides one unit above the floor.
    AddWallFacingMinusX();
    struct Row {
        const char* what;
        float from, step, want;
    } rows[] = {
        {"head-on into the wall stops at the centre at contact", 0.0f, 1.0f, 0.65f},
        {"a start overlapping the wall is put radius + 0.0002 off the contact", 0.8f, 0.1f, 1.0f - 0.3502f},
        {"a move that reaches nothing keeps its target", -3.0f, 1.0f, -2.0f},
        {"a move away from the wall keeps its target", 0.0f, -1.0f, -1.0f},
    };
    for (const Row& r : rows) {
        ops::CharactorShapeCylinder* c =
            ops::CreateCharactorShapeCylinder(vec4{r.from, 1, 0, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
        ASSERT_NE(c, nullptr) << r.what;
        c->SetGroup(3);
        c->SetPositionMotion(c->position, vec4{r.step, 0, 0, 0});
        ASSERT_EQ(ops::CharacterSweepFlag(), 0);
        c->ReadBack();
        EXPECT_NEAR(c->position.x, r.want, 1e-4f) << r.what;
        EXPECT_NEAR(c->position.y, 1.35f, 1e-5f) << r.what;
        // The axis and the body follow the read-back position.
        EXPECT_NEAR(c->axis_bottom.x, r.want, 1e-4f) << r.what;
        EXPECT_NEAR(c->body->position.x, r.want, 1e-4f) << r.what;
        ops::DestroyActorShape(c);
    }
}

TEST_F(CharacterResolve, SweepModeTakesAtLeastOneStepForWideActors) {
    ct::quadrangle wall{};
    wall.normal = vec4{-1, 0, 0, 0};
    wall.corner[0] = vec4{5, -20, -20, -5};
    wall.corner[1] = vec4{5, -20, 20, 0};
    wall.corner[2] = vec4{5, 20, 20, 0};
    wall.corner[3] = vec4{5, 20, -20, 0};
    ct::add_quadrangle(wall, 0, 0xFFFFFFFFu, 0);
    // Radius 4: 4 / (4 + 0.05) truncates to no step at all.
    ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{0.9f, 1, 0, 0}, 10.0f, 4.0f, 0.0f, -4.02f, 1);
    ASSERT_NE(c, nullptr);
    c->SetGroup(3);
    c->SetPositionMotion(c->position, vec4{0.1f, 0, 0, 0});
    Grue3Physics::SetCollisionMode(2);
    Grue3Physics::ActorWorldContact(c);
    ASSERT_TRUE(c->world_contact.flags & ct::kHitFlag);
    Grue3Physics::ResolveGroups(2);
    EXPECT_TRUE(std::isfinite(c->position.x));
    EXPECT_NEAR(c->position.x, 0.95f, 0.02f);  // moved, then pushed out to radius + 0.05 off the wall
}

// A crowd of characters walking into each other and into the wall, a few frames over, with the opening
// character walks and world contacts on the task threads and then on one thread: positions, contacts and
// states come out bit for bit the same.
struct CrowdFrame {
    std::vector<float> x, z;
    std::vector<uint32_t> contactFlags, state;
    uint32_t jobs = 0;
};
std::vector<CrowdFrame> run_crowd(int frames) {
    std::vector<ops::CharactorShapeCylinder*> crowd;
    for (int k = 0; k < 36; ++k) {
        const float x = 0.65f - 0.45f * float(k % 6), z = -4.0f + 0.55f * float(k / 6) + 0.1f * float(k % 2);
        ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{x, 1, z, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
        if (c == nullptr) break;
        c->SetGroup(3);
        crowd.push_back(c);
    }
    std::vector<CrowdFrame> out;
    for (int f = 0; f < frames; ++f) {
        for (size_t k = 0; k < crowd.size(); ++k) {
            const float toward = (k + size_t(f)) % 3 == 0 ? -0.04f : 0.06f;
            crowd[k]->SetPositionMotion(crowd[k]->position, vec4{toward, 0, 0.02f * float(int(k % 5) - 2), 0});
        }
        ops::PhysicsFrameStep();
        CrowdFrame frame;
        frame.jobs = ops::LastPhysicsFrameStats().jobs;
        for (ops::CharactorShapeCylinder* c : crowd) {
            frame.x.push_back(c->position.x);
            frame.z.push_back(c->position.z);
            frame.contactFlags.push_back(c->world_contact.flags);
            frame.state.push_back(c->state);
        }
        out.push_back(frame);
    }
    for (ops::CharactorShapeCylinder* c : crowd) ops::DestroyActorShape(c);
    return out;
}

TEST_F(CharacterResolve, CharacterWalksOnTheTaskThreadsGiveTheSameFrames) {
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    ASSERT_EQ(vqd::mt_parallel_available(), 1u);
    AddWallFacingMinusX();
    const std::vector<CrowdFrame> threaded = run_crowd(12);
    vqd::mt_force_single_thread(true);
    const std::vector<CrowdFrame> single = run_crowd(12);
    vqd::mt_force_single_thread(false);
    vqd::mt_task_stop();
    vqd::handle_table_release();
    ASSERT_EQ(threaded.size(), single.size());
    bool paired = false, touched = false;
    for (size_t f = 0; f < threaded.size(); ++f) {
        ASSERT_EQ(threaded[f].x.size(), 36u);
        EXPECT_EQ(threaded[f].jobs, single[f].jobs) << f;
        for (size_t k = 0; k < threaded[f].x.size(); ++k) {
            EXPECT_EQ(threaded[f].x[k], single[f].x[k]) << f << " " << k;
            EXPECT_EQ(threaded[f].z[k], single[f].z[k]) << f << " " << k;
            EXPECT_EQ(threaded[f].contactFlags[k], single[f].contactFlags[k]) << f << " " << k;
            EXPECT_EQ(threaded[f].state[k], single[f].state[k]) << f << " " << k;
            paired = paired || (threaded[f].state[k] & Grue3Physics::kStateMovedByPair) != 0;
            touched = touched || (threaded[f].contactFlags[k] & ct::kHitFlag) != 0;
        }
    }
    // The crowd both pushed each other and stood against the wall.
    EXPECT_TRUE(paired);
    EXPECT_TRUE(touched);
}

// Clusters of characters pressing into each other, a row walking into the wall, loners crossing the
// street and balls falling among them, with the whole frame step on the task threads and then on one
// thread: every field the step writes comes out byte for byte the same, frame after frame.
struct CharacterRecord {
    vec4 position, contact_normal, smoothed_position, smoothed_velocity, axis_bottom, body;
    ct::hit_result contact;
    uint32_t rank, state;
};
struct ObjectRecord {
    vec4 position, body;
    uint32_t state;
};
struct StreetFrame {
    std::vector<CharacterRecord> people;
    std::vector<ObjectRecord> objects;
    ops::PhysicsFrameStats stats;
};
std::vector<StreetFrame> run_street(int frames, uint32_t attribute) {
    MissionAttributeStandIn = attribute;
    std::vector<ops::CharactorShapeCylinder*> people;
    std::vector<vec4> goals;  // where each walks towards (w: its speed)
    auto add = [&](float x, float z, const vec4& goal) {
        ops::CharactorShapeCylinder* c = ops::CreateCharactorShapeCylinder(vec4{x, 1, z, 0}, 2.0f, 0.35f, 0.0f, -0.37f, 1);
        if (c == nullptr) return;
        c->SetGroup(3);
        people.push_back(c);
        goals.push_back(goal);
    };
    for (int cluster = 0; cluster < 5; ++cluster) {
        const float cx = -4.0f - 1.5f * float(cluster % 2), cz = -8.0f + 4.0f * float(cluster);
        const int size = 3 + cluster;  // 3 to 7 people
        for (int k = 0; k < size; ++k) {
            const float a = 6.2831853f * float(k) / float(size);
            add(cx + 0.55f * std::cos(a), cz + 0.55f * std::sin(a), vec4{cx, 0, cz, 0.03f + 0.01f * float(k % 3)});
        }
    }
    for (int k = 0; k < 6; ++k) add(0.3f, -3.0f + 0.9f * float(k), vec4{5.0f, 0, -3.0f + 0.9f * float(k), 0.06f});
    for (int k = 0; k < 5; ++k) add(-12.0f, -6.0f + 3.0f * float(k), vec4{-20.0f, 0, -6.0f + 3.0f * float(k), 0.05f});
    // Balls dropped onto the clusters and beside the loners' path, falling, rolling off and coming to rest.
    std::vector<ops::ActorShape*> objects;
    for (int k = 0; k < 8; ++k) {
        ops::ActorShape* o = ops::CreateActorShapeSphere(
            0, ct::sphere{vec4{-4.0f - 0.7f * float(k % 3), 2.5f + 0.4f * float(k), -8.0f + 2.0f * float(k), 0.3f}}, vec4{0.1f, 0.5f, 0, 1});
        if (o == nullptr) continue;
        o->SetGroup(2);
        objects.push_back(o);
    }
    std::vector<StreetFrame> out;
    for (int f = 0; f < frames; ++f) {
        for (size_t k = 0; k < people.size(); ++k) {
            const vec4 p = people[k]->position;
            const vec4 d = ct::with_w(vec4{goals[k].x - p.x, 0, goals[k].z - p.z, 0}, 0.0f);
            const float len = std::sqrt(ct::dot(d, d));
            const vec4 step = len > 0.01f ? d * (goals[k].w / len) : vec4{0, 0, 0, 0};
            people[k]->SetPositionMotion(p, step);
        }
        ops::PhysicsFrameStep();
        StreetFrame frame;
        frame.stats = ops::LastPhysicsFrameStats();
        for (ops::CharactorShapeCylinder* c : people) {
            CharacterRecord r{};
            std::memset(&r, 0, sizeof(r));
            r.position = c->position;
            r.contact_normal = c->contact_normal;
            r.smoothed_position = c->smoothed_position;
            r.smoothed_velocity = c->smoothed_velocity;
            r.axis_bottom = c->axis_bottom;
            r.body = c->body->position;
            r.contact = c->world_contact;
            r.rank = c->rank;
            r.state = c->state;
            frame.people.push_back(r);
        }
        for (ops::ActorShape* o : objects) {
            ObjectRecord r{};
            std::memset(&r, 0, sizeof(r));
            r.position = o->position;
            r.body = o->Body()->position;
            r.state = o->state;
            frame.objects.push_back(r);
            o->UpdateMotion();
        }
        out.push_back(frame);
    }
    for (ops::CharactorShapeCylinder* c : people) ops::DestroyActorShape(c);
    for (ops::ActorShape* o : objects) ops::DestroyActorShape(o);
    MissionAttributeStandIn = 0;
    return out;
}

TEST_F(CharacterResolve, AStreetFrameOnTheTaskThreadsMatchesOneThreadByteForByte) {
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    ASSERT_EQ(vqd::mt_parallel_available(), 1u);
    AddWallFacingMinusX();
    // The mission picks the collision mode: 1 (sweeps; the groups resolve on the task threads), 0 (polygon
    // gathers), 2 (a chase), and whether every character's move is swept (bit 30).
    struct Mode {
        const char* what;
        uint32_t attribute;
        int32_t escape;  // a chase: collision mode 2, pushing out of the polygons around
    } modes[] = {{"sweeps", 0, 0}, {"gathers", 0x80000000u, 0}, {"character sweep", 0x40000000u, 0}, {"chase", 0, 1}};
    for (const Mode& m : modes) {
        EscapeMissionStandIn = m.escape;
        const std::vector<StreetFrame> threaded = run_street(10, m.attribute);
        vqd::mt_force_single_thread(true);
        const std::vector<StreetFrame> single = run_street(10, m.attribute);
        vqd::mt_force_single_thread(false);
        ASSERT_EQ(threaded.size(), single.size()) << m.what;
        uint32_t most_groups = 0, moved_by_pair = 0, world = 0;
        bool fell = false;
        for (size_t f = 0; f < threaded.size(); ++f) {
            EXPECT_EQ(threaded[f].stats.jobs, single[f].stats.jobs) << m.what << " frame " << f;
            EXPECT_EQ(threaded[f].stats.groups_resolved, single[f].stats.groups_resolved) << m.what << " frame " << f;
            most_groups = std::max(most_groups, threaded[f].stats.groups_resolved);
            ASSERT_EQ(threaded[f].people.size(), single[f].people.size());
            for (size_t k = 0; k < threaded[f].people.size(); ++k) {
                EXPECT_EQ(std::memcmp(&threaded[f].people[k], &single[f].people[k], sizeof(CharacterRecord)), 0)
                    << m.what << " frame " << f << " person " << k;
                moved_by_pair += (threaded[f].people[k].state & Grue3Physics::kStateMovedByPair) != 0;
                world += (threaded[f].people[k].contact.flags & ct::kHitFlag) != 0;
            }
            ASSERT_EQ(threaded[f].objects.size(), 8u);
            for (size_t k = 0; k < threaded[f].objects.size(); ++k)
                EXPECT_EQ(std::memcmp(&threaded[f].objects[k], &single[f].objects[k], sizeof(ObjectRecord)), 0)
                    << m.what << " frame " << f << " object " << k;
            fell = fell || threaded[f].objects[0].body.y < threaded[0].objects[0].body.y;
        }
        // The clusters met, the row stood against the wall, and there were groups to spread.
        EXPECT_GT(moved_by_pair, 20u) << m.what;
        EXPECT_GT(world, 0u) << m.what;
        EXPECT_GE(most_groups, 5u) << m.what;
        EXPECT_TRUE(fell) << m.what;
    }
    EscapeMissionStandIn = 0;
    vqd::mt_task_stop();
    vqd::handle_table_release();
}

}  // namespace character_resolve_test
}  // namespace

namespace {
namespace stage_object_jobs_test {

// A stage action (id 7) under its own action manager, with areas of blocks built from profile texts.
class StageObjectJobs : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = new CActionManager();
        g_pActionManager = manager_;
        stage_ = new CActionStage(7, 12, 4, kActionNoParent);
        ASSERT_EQ(GetActionById(7), stage_);
    }
    void TearDown() override {
        manager_->DestroyAll();
        delete manager_;
        g_pActionManager = nullptr;
    }
    // An area whose blocks read the given profiles; every block has made its loaders.
    void AddArea(const std::vector<std::string>& profiles) {
        stage::StageProfileEntry areaEntry;
        areaEntry.name = "AR12/ar12.txt";
        auto area = std::make_unique<stage::CStageArea>(&stage_->streaming, "ST_HAZURO", areaEntry,
                                                        std::make_unique<stage::CFileStageProfile>(), nullptr, "");
        for (const std::string& text : profiles) {
            auto parsed = std::make_unique<stage::CFileStageProfile>();
            parsed->Parse(text.data(), text.size());
            stage::StageProfileEntry blockEntry;
            blockEntry.name = "ar12_base.txt";
            auto block = std::make_unique<stage::CStageData>(stage_, blockEntry, area.get(), 1, 1, std::move(parsed),
                                                             "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt");
            block->Step();  // creates the loaders
            area->blocks.push_back(std::move(block));
        }
        stage_->streaming.areas.push_back(std::move(area));
    }
    // Every layout of the stage's blocks, in area, block, "LAYOUT" then "LAYARI" order.
    std::vector<CFileRObjLayout*> Layouts() const {
        std::vector<CFileRObjLayout*> out;
        stage_->VisitStageData([&out](stage::CStageData& b) {
            for (uint32_t kind : {uint32_t(stage::kKindLayout), uint32_t(stage::kKindLayAri)})
                for (uint32_t i = 0; i < b.Count(kind); ++i)
                    out.push_back(dynamic_cast<CFileRObjLayout*>(b.Loader(kind, i)));
        });
        return out;
    }
    CActionManager* manager_ = nullptr;
    CActionStage* stage_ = nullptr;
};

TEST_F(StageObjectJobs, EveryLayoutOfEveryBlockOfTheLoadedStageStartsAndWaitsOnce) {
    using zelk_test::StageProfileWriter;
    AddArea({StageProfileWriter().Tag("LAYOUT").Entry("a.bin").Entry("b.bin").Tag("LAYARI").Entry("c.bin").Text(),
             StageProfileWriter().Tag("MDLNRM").Entry("m.gmd").Text()});
    AddArea({StageProfileWriter().Tag("LAYARI").Entry("d.bin").Text()});
    const std::vector<CFileRObjLayout*> layouts = Layouts();
    ASSERT_EQ(layouts.size(), 4u);
    for (CFileRObjLayout* l : layouts) ASSERT_NE(l, nullptr);

    // No stage loaded: nothing is walked.
    ASSERT_EQ(stage_->m_stageId, -1);
    ops::StageObjectJobsStart();
    ops::StageObjectJobsWait();
    for (CFileRObjLayout* l : layouts) EXPECT_EQ(l->visibilityJobStarts + l->visibilityJobWaits, 0);

    stage_->m_stageId = 0;
    ops::StageObjectJobsStart();
    for (CFileRObjLayout* l : layouts) {
        EXPECT_EQ(l->visibilityJobStarts, 1);
        EXPECT_EQ(l->visibilityJobWaits, 0);  // the wait comes after the physics step
    }
    ops::StageObjectJobsWait();
    for (CFileRObjLayout* l : layouts) {
        EXPECT_EQ(l->visibilityJobStarts, 1);
        EXPECT_EQ(l->visibilityJobWaits, 1);
    }
    stage_->m_stageId = -1;
}

// A layout with bounds has both its lists culled between the frame's job start and wait: the file's
// placements and the run-time copies get their visibility bytes and the depth of the nearest corner; a
// layout without bounds is left alone.
TEST_F(StageObjectJobs, TheFrameCullsBothBoxListsOfALayoutWithBounds) {
    using zelk_test::StageProfileWriter;
    AddArea({StageProfileWriter().Tag("LAYOUT").Entry("a.bin").Entry("b.bin").Text()});
    const std::vector<CFileRObjLayout*> layouts = Layouts();
    ASSERT_EQ(layouts.size(), 2u);
    ASSERT_EQ(g_pPackedView, nullptr);  // no camera volume: every box counts as seen
    zelk_test::RopbSpec withBounds;
    withBounds.version = 0x10003;
    withBounds.groups = {zelk_test::RopbGroup{-1, 2, 0}};
    zelk_test::RopbPlacement near, far;
    near.kind = far.kind = "tester_box";
    near.bounds = {0, 0, -10, 1, 1, 2, 3, 0, 0, 0, 0, 1};  // centre, half extents, rotation
    far.bounds = {4, 0, -40, 1, 1, 1, 1, 0, 0, 0, 0, 1};
    withBounds.records = {near, far};
    std::vector<uint8_t> image = zelk_test::ropb_build(withBounds, true);
    zelk_test::RopbSpec plain = withBounds;
    plain.version = 0x10002;
    std::vector<uint8_t> plainImage = zelk_test::ropb_build(plain, false);
    ASSERT_TRUE(layouts[0]->Parse(image.data(), uint32_t(image.size())));
    ASSERT_TRUE(layouts[1]->Parse(plainImage.data(), uint32_t(plainImage.size())));
    const std::vector<uint8_t> plainBefore = plainImage;
    // The file's bytes hold whatever was written at export; the run-time copies start at 0.
    ASSERT_NE(layouts[0]->VisibilityOf(0, 0), 1u);
    for (uint32_t r = 0; r < 2; ++r) ASSERT_EQ(layouts[0]->VisibilityOf(1, r), 0u);

    stage_->m_stageId = 0;
    ops::StageObjectJobsStart();
    ops::StageObjectJobsWait();
    stage_->m_stageId = -1;
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    for (uint32_t list : {0u, 1u})
        for (uint32_t r = 0; r < 2; ++r) EXPECT_EQ(layouts[0]->VisibilityOf(list, r), 1u) << list << r;
    EXPECT_EQ(layouts[0]->VisibilityValueOf(0, 0), bits(-7.0f));   // -10 + half depth 3
    EXPECT_EQ(layouts[0]->VisibilityValueOf(0, 1), bits(-39.0f));
    EXPECT_EQ(layouts[0]->VisibilityValueOf(1, 0), bits(0.0f));    // the copies hold nothing yet
    EXPECT_EQ(plainImage, plainBefore);
    EXPECT_EQ(layouts[1]->VisibilityOf(0, 0), 0u);
}

TEST(StageObjectJobsWithoutStage, DoNothingWithoutAStageAction) {
    ASSERT_EQ(GetActionById(7), nullptr);
    ops::StageObjectJobsStart();
    ops::StageObjectJobsWait();
}

}  // namespace stage_object_jobs_test
}  // namespace

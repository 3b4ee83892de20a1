// What a human asks of its motion directly: the head look, a pending motion started at once, the pose of a
// drawn human.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_base.h"
#include "src/cloth_human.h"
#include "src/effect/effect_play.h"
#include "src/effect/human_particle_generators.h"
#include "engine/collision/primitive_pool.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/look_solver.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/scenario_tables_scope.h"

namespace {
namespace human_motion_ops_test {

// A head look that notes what it is told.
class NotingLook : public Motion::ILookSolver {
public:
    void SetStiffness(float x) override { calls.push_back(x); }
    void Reset() override { calls.push_back(-1.0f); }
    void Release() override { calls.push_back(-2.0f); }
    std::vector<float> calls;
};

using HumanMotionOps = human_motion_fixture::LiveHuman;

TEST_F(HumanMotionOps, TheHeadLookTakesTheStiffnessOfItsKindAndCanBeResetOrReleased) {
    NotingLook look;
    Motion::ILookSolver* own = motion_->lookSolvers[1];
    motion_->lookSolvers[1] = &look;
    struct Case {
        int32_t kind;
        float want;  // -1 reset
    };
    const Case cases[] = {{0, 0.25f}, {1, 1.0f}, {2, 4.0f}, {3, -1.0f}, {7, 1.0f}};
    for (const Case& c : cases) {
        look.calls.clear();
        human_->SetHeadLookStiffness(c.kind, 8.0f);
        EXPECT_EQ(look.calls, std::vector<float>{c.want}) << c.kind;
    }
    look.calls.clear();
    human_->ReleaseHeadLook();
    EXPECT_EQ(look.calls, std::vector<float>{-2.0f});
    motion_->lookSolvers[1] = own;

    // A human without a motion, or a motion without a head look, ignores both.
    motion_->lookSolvers[1] = nullptr;
    human_->SetHeadLookStiffness(0, 8.0f);
    human_->ReleaseHeadLook();
    motion_->lookSolvers[1] = own;
    Human bare;
    bare.SetHeadLookStiffness(0, 8.0f);
    bare.ReleaseHeadLook();
}

TEST_F(HumanMotionOps, AMotionBlendValueSetsTheHeadLooksRateOfItsKindAndKindThreeSnapsTheLook) {
    auto* head = dynamic_cast<Motion::LookSolver*>(motion_->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    struct Case {
        int32_t kind;
        float stiffness;  // of the head look after the call
    };
    // Kinds outside 0-3 leave the look as it was.
    const Case cases[] = {{0, 0.25f}, {1, 1.0f}, {2, 4.0f}, {4, 4.0f}, {-1, 4.0f}, {1, 1.0f}};
    for (const Case& c : cases) {
        human_->SetMotionBlendValue(c.kind, 8.0f);
        EXPECT_FLOAT_EQ(head->stiffness, c.stiffness) << c.kind;
    }

    // A new target with kind 3: the head looks at it at once instead of easing in.
    const float target[4] = {1.0f, 1.5f, 5.0f, 1.0f};
    head->SetTarget(target);
    ASSERT_FLOAT_EQ(head->GetWeight(), 0.0f);
    human_->SetMotionBlendValue(3, 1.0f);
    EXPECT_FLOAT_EQ(head->GetWeight(), 1.0f);
    float aim[4];
    head->GetCurrent(aim);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(aim[k], target[k]) << k;
    EXPECT_FLOAT_EQ(head->stiffness, 1.0f) << "a snap keeps the rate";

    // A human without a motion ignores it.
    Human bare;
    bare.SetMotionBlendValue(1, 8.0f);
}

TEST_F(HumanMotionOps, APendingMotionStartsAtOnceAndTheFadeIsFullForOneOrEveryActiveHuman) {
    // Without a request nothing is cut; the fade still becomes full.
    human_->m_fade = 0.25f;
    human_->ApplyMotionNow();
    EXPECT_EQ(motion_->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_EQ(human_->m_fade, 1.0f);

    motion_->RequestMotion(motion_test::kForward);
    human_->m_fade = 0.25f;
    human_->ApplyMotionNow();
    EXPECT_NE(motion_->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_EQ(human_->m_fade, 1.0f);

    // Every active human of the registry's update list; an inactive one is left alone.
    CActEntityManager registry;
    CActEntityManager* saved = g_pEntityManager;
    g_pEntityManager = &registry;
    Human idle(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    idle.CreateRenderPasses();
    ASSERT_NE(idle.m_motion, nullptr);
    idle.SetFlags(idle.GetFlags() & ~kEntityFlagActive);
    ASSERT_NE(registry.AddUpdate(human_), nullptr);
    ASSERT_NE(registry.AddUpdate(&idle), nullptr);
    human_->m_fade = idle.m_fade = 0.5f;
    ApplyAllHumanMotions();
    EXPECT_EQ(human_->m_fade, 1.0f);
    EXPECT_EQ(idle.m_fade, 0.5f);
    registry.RemoveUpdate(human_);
    registry.RemoveUpdate(&idle);
    g_pEntityManager = saved;
}

TEST_F(HumanMotionOps, OnlyADrawnHumansPoseIsEvaluatedAndFinished) {
    motion_->ChangeMotion(motion_test::kForward);
    for (int i = 0; i < 4; ++i) Frame(motion_);
    for (const bool drawn : {false, true}) {
        motion_->UpdateMotion();
        motion_->UpdateAfterPhysics();
        motion_->WaitMatrixJob();
        // The root keeps only its height (the walk moves the character), so the evaluation of this frame
        // shows in the motion's state.
        ASSERT_EQ(motion_->stateFlags2 & Motion::kHumanEvaluated, 0u);
        human_->m_passFlags = drawn ? 7 : 0;
        human_->FinishPoseForDraw();
        motion_->WaitMatrixJob();
        EXPECT_EQ((motion_->stateFlags2 & Motion::kHumanEvaluated) != 0, drawn);
        motion_->EvaluatePose(0);
        motion_->FinishFrame();
    }
}

// A drawn human whose pose was not yet evaluated in this frame shows its cloth: the set is marked so that a
// crowd member's reload does not drop it.
TEST_F(HumanMotionOps, FinishingTheFirstPoseOfAFrameShowsTheCloth) {
    auto* cloth = new CClothHuman();
    human_->GetDraw()->m_cloth = cloth;  // the draw owns it
    struct Case {
        uint8_t passFlags;
        bool evaluated;
        uint8_t want;
    };
    const Case cases[] = {
        {7, false, kClothSetShown},
        {7, true, kClothSetActive},   // the pose of this frame is already there
        {0, false, kClothSetActive},  // not drawn: nothing happens
        {6, false, kClothSetShown},   // the shadow passes alone draw it too
    };
    for (const Case& c : cases) {
        cloth->m_state = kClothSetActive;
        motion_->frameFlags = c.evaluated ? Motion::kFrameEvaluated : 0u;
        human_->m_passFlags = c.passFlags;
        human_->FinishPoseForDraw();
        EXPECT_EQ(cloth->m_state, c.want) << int(c.passFlags) << c.evaluated;
        EXPECT_TRUE(cloth->IsActive());
    }
    // A crowd member whose draw is not ready drops an active set, not a shown one.
    human_->GetDraw()->m_state = 1;
    for (uint8_t state : {kClothSetActive, kClothSetShown}) {
        cloth->m_state = state;
        human_->RunVisibility(nullptr, 0, 1);
        EXPECT_EQ(cloth->m_state, state == kClothSetShown ? kClothSetShown : 0) << int(state);
    }
}

// The visible manager's frame finishes every pose through the motion manager; a drawn human whose pose is
// evaluated there for the first time shows its cloth, as when the pose is finished for its draw alone.
TEST_F(HumanMotionOps, TheVisibleFrameShowsTheClothOfADrawnHumansFirstPose) {
    ASSERT_EQ(LiveHumanList.first, human_);
    auto* cloth = new CClothHuman();
    human_->GetDraw()->m_cloth = cloth;  // the draw owns it
    human_->GetDraw()->m_state = CHumanDraw::kReady;
    motion_->ChangeMotion(motion_test::kForward);
    for (int i = 0; i < 4; ++i) Frame(motion_);
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    actions->Register(manager.get());  // the motion manager of the world, under its action id
    CActionBase* visible = CreateAction(9, nullptr);
    ASSERT_NE(visible, nullptr);
    struct Case {
        bool skipDraw;   // a draw-skip request keeps the human out of every pass
        bool evaluated;  // the pose was evaluated before
        uint8_t want;
    };
    const Case cases[] = {
        {false, false, kClothSetShown},
        {false, true, kClothSetActive},
        {true, false, kClothSetActive},
    };
    for (const Case& c : cases) {
        cloth->m_state = kClothSetActive;
        human_->m_drawSkip[0] = c.skipDraw ? 1 : 0;
        motion_->UpdateMotion();
        motion_->UpdateAfterPhysics();
        motion_->frameFlags = c.evaluated ? Motion::kFrameEvaluated : 0u;
        visible->PostUpdate();
        motion_->WaitMatrixJob();
        EXPECT_EQ(cloth->m_state, c.want) << c.skipDraw << c.evaluated;
        EXPECT_TRUE((motion_->frameFlags & Motion::kFrameEvaluated) != 0);  // the frame evaluated it once
    }
    delete visible;
    g_pActionManager = nullptr;
    delete actions;
}

TEST_F(HumanMotionOps, AnEffectPlacementCarriesTheHumansFrameRootAndHeading) {
    human_->SetAngle(0x2000);
    EffectPlacement record;
    record.flags = 0x1;
    human_->FillEffectPlacement(&record);
    float world[16];
    human_->GetWorldMatrix(world);
    EXPECT_EQ(std::memcmp(record.world, world, sizeof world), 0);
    EXPECT_EQ(std::memcmp(record.world, motion_->GetWorldMatrix(), sizeof world), 0);
    EXPECT_EQ(record.root[0], 1.0f);
    EXPECT_EQ(record.root[2], 2.0f);
    EXPECT_EQ(record.heading, 0x2000);
    EXPECT_EQ(record.kind, 3u);
    EXPECT_EQ(record.id, 0xFFFF);
    EXPECT_EQ(record.values[0], 100);
    EXPECT_EQ(record.values[1], 100);
    EXPECT_EQ(record.flags, 0x1u | kEffectPlacementHuman);  // the caller's bits stay
    EXPECT_EQ(human_->IsPlayer(), 0);
}

// A particle stands upright where the stack's top puts it, facing that matrix's forward axis laid flat; a
// matrix pointing straight up faces +z.
TEST_F(HumanMotionOps, AnUprightParticleFacesTheStacksForwardAxisLaidFlat) {
    CActionManager* saved = g_pActionManager;
    CActionManager manager;
    g_pActionManager = &manager;
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*particles, {77});
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(stack->push());
    const float s = 0.6f, c = 0.8f;
    struct Case {
        float forward[3];  // row 2 of the matrix on the stack
        float want[3];     // the particle's forward axis
    };
    const Case cases[] = {
        {{s * 0.5f, 0.866f, c * 0.5f}, {s, 0, c}},  // tilted up: laid flat and made unit
        {{0, 1, 0}, {0, 0, 1}},                     // straight up: no heading of its own
        {{-1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& k : cases) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, k.forward[0], k.forward[1], k.forward[2], 0, 3, 4, 5, 1};
        stack->load(m);
        human_->EmitParticleUpright(77, 0);
        ASSERT_FALSE((particles->LiveCount() == 0));
        const CPtcInstance* p = zelk_test::last_live_ptc(*particles);
        EXPECT_EQ(p->m_effectId, 77u);
        EXPECT_EQ(p->m_owner, human_);
        const float* r = p->m_matrix;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[8 + i], k.want[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(r[5], 1.0f);  // upright
        EXPECT_FLOAT_EQ(r[4] + r[6], 0.0f);
        // right = up x forward
        EXPECT_NEAR(r[0], k.want[2], 1e-5f);
        EXPECT_NEAR(r[2], -k.want[0], 1e-5f);
        EXPECT_FLOAT_EQ(r[12], 3.0f);
        EXPECT_FLOAT_EQ(r[13], 4.0f);
        EXPECT_FLOAT_EQ(r[14], 5.0f);
    }
    stack->pop();
    manager.DestroyAll();
    g_pActionManager = saved;
}

bool Same3(const EntityVec4& a, const float* b) { return a.x == b[0] && a.y == b[1] && a.z == b[2]; }

// A subclass that writes its entity fields itself, as some older callers do.
class DirectWriter : public Human {
public:
    using Human::Human;
    void Write(const EntityVec4& p, int32_t heading) {
        m_position = p;
        m_angle = heading;
    }
    EntityVec4 Field() const { return m_position; }
};

TEST_F(HumanMotionOps, TheEntityPlacementIsTheMotionsOneWayOrTheOther) {
    // Written through the entity, it lands in the motion.
    human_->SetPosition(EntityVec4{3, 1, -2, 1});
    human_->SetAngle(0x1234);
    float p[4];
    motion_->GetPosition(p);
    EXPECT_TRUE(Same3(EntityVec4{3, 1, -2, 1}, p));
    EXPECT_TRUE(Same3(EntityVec4{3, 1, -2, 1}, motion_->transform.position));
    EXPECT_EQ(motion_->transform.heading, 0x1234);
    // Moved by the motion, the entity reads it (and its own fields follow).
    const float moved[4] = {5, 0, 7, 1};
    motion_->SetPosition(moved);
    motion_->SetHeading(0x4000);
    EntityVec4 got;
    human_->GetPosition(&got);
    EXPECT_TRUE(Same3(got, moved));
    EXPECT_EQ(human_->GetAngle(), 0x4000);
    EXPECT_TRUE(Same3(human_->CurrentPosition(), moved));

    // Older code (subclasses) writes the entity fields directly: the next read hands that to the motion.
    DirectWriter w(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    w.CreateRenderPasses();
    ASSERT_NE(w.m_motion, nullptr);
    w.Write(EntityVec4{-1, 2, -3, 1}, 0x0800);
    const float written[3] = {-1, 2, -3};
    EXPECT_TRUE(Same3(w.CurrentPosition(), written));
    EXPECT_EQ(w.GetAngle(), 0x0800);
    w.GetPosition(&got);
    w.m_motion->GetPosition(p);
    EXPECT_TRUE(Same3(EntityVec4{-1, 2, -3, 1}, p));
    EXPECT_EQ(w.m_motion->transform.heading, 0x0800);
    // And the fields follow the motion when it moves.
    const float walked[4] = {-1, 2, 0, 1};
    w.m_motion->SetPosition(walked);
    w.PostUpdate();
    EXPECT_TRUE(Same3(w.Field(), walked));

    // A human without a motion keeps its placement in the entity fields.
    Human bare;
    bare.SetPosition(EntityVec4{1, 2, 3, 1});
    bare.SetAngle(0x100);
    bare.GetPosition(&got);
    const float bareAt[3] = {1, 2, 3};
    EXPECT_TRUE(Same3(got, bareAt));
    EXPECT_EQ(bare.GetAngle(), 0x100);
}

TEST_F(HumanMotionOps, AJumpWarpsAndStopsTheMotionWhileARawMoveLeavesItsTransform) {
    const float velocity[4] = {1, 0, 1, 0};
    motion_->SetMoveVector(velocity);
    // Splash and dust generators that have started sampling.
    auto* splash = EnsureEntityModule<HumanWaterfacePtcGen>(human_, kHumanWaterfacePtcGenName);
    auto* dust = EnsureEntityModule<HumanGroundPtcGen>(human_, kHumanGroundPtcGenName);
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(dust, nullptr);
    splash->generator = new EffectWaterfacePtcGen;
    dust->generator = new EffectGroundPtcGen(human_);
    splash->generator->primed = 1;
    dust->generator->started = 1;
    motion_->stateFlags2 &= ~Motion::kHumanPlacementSet;
    human_->SetPositionEx(EntityVec4{4, 0, 4, 1}, 0, 0);
    float p[4];
    motion_->GetPosition(p);
    EXPECT_TRUE(Same3(EntityVec4{4, 0, 4, 1}, p));
    EXPECT_NE(motion_->stateFlags2 & Motion::kHumanPlacementSet, 0u) << "warped";
    EXPECT_EQ(motion_->GetMoveVector()[0], 0.0f);
    EXPECT_EQ(motion_->GetMoveVector()[2], 0.0f);
    // Splash and dust sample afresh: the jump emits nothing.
    EXPECT_EQ(splash->generator->primed, 0);
    EXPECT_EQ(dust->generator->started, 0);
    splash->generator->primed = 1;
    dust->generator->started = 1;

    human_->SetPositionRaw(EntityVec4{6, 0, 6, 1});
    motion_->GetPosition(p);
    EXPECT_TRUE(Same3(EntityVec4{6, 0, 6, 1}, p));
    EXPECT_TRUE(Same3(EntityVec4{4, 0, 4, 1}, motion_->transform.position)) << "the transform stays";
    EXPECT_EQ(splash->generator->primed, 1) << "a raw move restarts nothing";
    EXPECT_EQ(dust->generator->started, 1);
    RemoveEntityModule(human_, kHumanWaterfacePtcGenName);
    RemoveEntityModule(human_, kHumanGroundPtcGenName);
}

TEST_F(HumanMotionOps, TheRootPointIsBoneZerosWorldPosition) {
    human_->SetPosition(EntityVec4{2, 0, 1, 1});
    human_->SetAngle(0);
    motion_->WaitMatrixJob();
    ASSERT_NE(motion_->bones, nullptr);
    motion_->bones[12] = 0.0f;
    motion_->bones[13] = 0.75f;
    motion_->bones[14] = 0.5f;
    motion_->RefreshRootPosition();
    EntityVec4 root;
    human_->GetRootPoint(&root);
    EXPECT_FLOAT_EQ(root.x, 2.0f);
    EXPECT_FLOAT_EQ(root.y, 0.75f);
    EXPECT_FLOAT_EQ(root.z, 1.5f);
    // The entity position stays the motion's position, not the root.
    EntityVec4 position;
    human_->GetPosition(&position);
    EXPECT_EQ(position.y, 0.0f);
}

TEST_F(HumanMotionOps, AMoveWithCollisionStopsAtAWallAndTheCollisionPointFollows) {
    human_->SetPosition(EntityVec4{0, 0, 0, 1});
    float point[4];
    human_->GetCollisionPoint(point);
    EXPECT_EQ(point[0], 0.0f);
    EXPECT_EQ(point[2], 0.0f);
    // Nothing in the way: the human arrives.
    human_->MoveWithCollision(EntityVec4{0, 0, 2, 1});
    EntityVec4 at;
    human_->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    human_->GetCollisionPoint(point);
    EXPECT_FLOAT_EQ(point[2], 2.0f);
    // A wall at z = 4: the move toward z = 6 stops short of it.
    ct::aabox wall{};
    wall.centre = {0.0f, 1.0f, 4.5f, 5.0f};
    wall.half = {4.0f, 2.0f, 0.5f, 0.0f};
    ASSERT_NE(ct::add_aabox(wall, 7, 0xffff), 0xFFFFFFFFu);
    human_->MoveWithCollision(EntityVec4{0, 0, 6, 1});
    human_->GetPosition(&at);
    EXPECT_GT(at.z, 2.0f);
    EXPECT_LT(at.z, 4.0f);
    human_->GetCollisionPoint(point);
    EXPECT_FLOAT_EQ(point[2], at.z);
}

// The story flag tables start empty, as in a fresh process, and are put back once the camera fixture is
// gone (it still queues flags while it is taken down): the holder is the first base, so it goes last.
struct FirstPersonTables {
    zelk_test::ScenarioTablesScope tables{true};
};
class FirstPersonCamera : protected FirstPersonTables, public camtest::CameraTest {};

TEST_F(FirstPersonCamera, IsTheCurrentCameraOfTheFirstPersonKind) {
    auto* other = new camtest::Counting();
    auto* eyes = new camtest::Counting(kCameraKindFirstPerson);
    const int32_t io = Add(other);
    const int32_t ie = Add(eyes);
    cameras->SetCurrentCamera(io, 0);
    EXPECT_FALSE(IsFirstPersonCamera());
    cameras->SetCurrentCamera(ie, 0);
    EXPECT_TRUE(IsFirstPersonCamera());
    CActionCameraManager* saved = g_pActionCameraManager;
    g_pActionCameraManager = nullptr;
    EXPECT_FALSE(IsFirstPersonCamera());
    g_pActionCameraManager = saved;
}

TEST(HumanPlayer, OnlyThePlayersFighterIsThePlayer) {
    Fighter player, enemy;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player, 0);
    slots.Place(1, &enemy);
    EXPECT_EQ(static_cast<Human&>(player).IsPlayer(), 1);
    EXPECT_EQ(static_cast<Human&>(enemy).IsPlayer(), 0);
}

}  // namespace human_motion_ops_test
}  // namespace

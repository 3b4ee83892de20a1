// Motion collision: the probe offset, ground over empty space, the static box of fixed mode (extents,
// footprint, width scale, re-registration), switches that change nothing, and a suspended owner.
#include "src/motion/motion_collision.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/collision/primitive_pool.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "src/motion/entity_motion.h"
#include "src/scene/frame_jobs.h"
#include "src/action/action_manager.h"
#include "src/scene/segment_casts.h"
#include "src/stage/stage_action.h"
#include "src/vosk_physics/character_cylinder.h"

namespace {

// A concrete owner whose overrides do nothing, so no motion plays and nothing moves it between
// calls. Tests set its position and suspension by hand, which leaves each change in the collision
// traceable to the call just made.
class Owner : public Motion::EntityMotion {
public:
    float GetFrame() const override { return 0; }
    float GetLength() const override { return 1; }
    void UpdateMotion() override {}
    void UpdateAfterPhysics() override {}
    void EvaluatePose(uint32_t) override {}
    void FinishFrame() override {}
};

// The primitive pool is shared by the whole process, so it is reset on both sides of every test.
// Several tests leave boxes registered and rely on that reset. Collision objects are locals of the
// test bodies and are destroyed before TearDown runs.
class MotionCollision : public ::testing::Test {
protected:
    void SetUp() override { ct::init_primitive_pool(); }
    void TearDown() override { ct::init_primitive_pool(); }
    Owner owner;
};

TEST_F(MotionCollision, ProbesStartAboveThePositionAndMissesGiveGroundFarBelow) {
    Motion::Collision c(&owner);
    float offset[4];
    c.GetProbeOffset(offset);
    // The probe starts 0.77 above the position. The ground tests use the same height for their
    // hand-made start points.
    EXPECT_FLOAT_EQ(offset[1], 0.42f + 0.35f);
    const float top[4] = {1.0f, 5.0f, 2.0f, 0.0f};
    const Motion::GroundInfo& g = c.GetGround(top);
    EXPECT_FALSE(g.IsHit());
    EXPECT_FLOAT_EQ(g.hit.position.y, 5.0f - 100.0f);
    EXPECT_EQ(g.hit.normal.y, 1.0f);
    EXPECT_EQ(g.dirty, 0u);
    const float p[4] = {0, 3, 0, 0};
    c.SetGround(p);
    EXPECT_TRUE(c.Ground().IsHit());
    EXPECT_EQ(c.Ground().hit.position.y, 3.0f);
    // Setting the position makes the ground record stale again, even though SetGround has just
    // filled it.
    c.SetPosition(p);
    EXPECT_EQ(c.Ground().dirty, 1u);
}

TEST_F(MotionCollision, TheGroundRecordKeepsTheHitOfTheProbe) {
    ct::aabox floor{};
    floor.centre = {0.0f, -0.5f, 0.0f, 10.02f};  // w: the bounding radius
    floor.half = {10.0f, 0.5f, 10.0f, 0.0f};
    const uint32_t handle = ct::add_aabox(floor, 7, 0xffff);
    // Two different values mean "no handle" here: add_aabox reports failure as 0xFFFFFFFF, while
    // BoxHandle() answers 0 when no box is registered.
    ASSERT_NE(handle, 0xFFFFFFFFu);
    Motion::Collision c(&owner);
    // This is the probe height over a position at y = 0. The floor's top is also at 0 (centre -0.5
    // plus half 0.5), so the hit is expected there.
    const float top[4] = {1.0f, 0.77f, 2.0f, 0.0f};
    const Motion::GroundInfo& g = c.GetGround(top);
    ASSERT_TRUE(g.IsHit());
    EXPECT_NEAR(g.hit.position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(g.hit.normal.y, 1.0f, 1e-4f);
    // The 7 passed to add_aabox comes back as the hit's attribute.
    EXPECT_EQ(g.hit.attribute, 7u);
    // Outside the floor the probe misses.
    c.MarkGroundDirty();
    // The floor ends at x = 10, so a probe at x = 50 passes it by. The record was marked dirty
    // first because the earlier call left it answered for another point.
    const float away[4] = {50.0f, 0.77f, 0.0f, 0.0f};
    EXPECT_FALSE(c.GetGround(away).IsHit());
    ct::remove_primitive(handle);
}

TEST_F(MotionCollision, TheFixedModeBoxStandsOnThePositionWithItsExtents) {
    Motion::Collision c(&owner);
    const float p[4] = {4.0f, 1.0f, -2.0f, 0.0f};
    c.Warp(p);
    c.SetBoxMode(true);
    EXPECT_EQ(c.BoxHandle(), 0u) << "nothing is registered while disabled";
    c.SetEnabled(true);
    ASSERT_NE(c.BoxHandle(), 0u);
    const ct::orbox* box = ct::get_orbox(c.BoxHandle());
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->half.x, 0.35f);
    EXPECT_FLOAT_EQ(box->half.y, 1.0f);
    EXPECT_FLOAT_EQ(box->half.z, 0.35f);
    // The box stands on the position instead of being centred on it: 1.0 for the position plus the
    // half height 1.0 gives 2.0.
    EXPECT_FLOAT_EQ(box->centre.y, 2.0f);
    const uint32_t first = c.BoxHandle();
    c.SetEnabled(true);  // unchanged: nothing rebuilt
    EXPECT_EQ(c.BoxHandle(), first);
    c.SetWidthScale(1.5f);
    // The box is fetched anew after every change, since a rebuild may register another one and
    // leave the old pointer stale. The width scale acts on x alone: 0.35 * 1.5 = 0.525, with z
    // still 0.35.
    box = ct::get_orbox(c.BoxHandle());
    EXPECT_FLOAT_EQ(box->half.x, 0.525f);
    EXPECT_FLOAT_EQ(box->half.z, 0.35f);
    // The rectangle is read as min x, min z, max x, max z relative to the position. It gives half
    // extents 1 and 2 and a centre 2 ahead in z. The 1.5 width scale is still set, yet half.x is
    // 1.0: an explicit footprint is not scaled.
    const float rect[4] = {-1.0f, 0.0f, 1.0f, 4.0f};
    c.SetFootprint(rect);
    box = ct::get_orbox(c.BoxHandle());
    EXPECT_FLOAT_EQ(box->half.x, 1.0f);
    EXPECT_FLOAT_EQ(box->half.z, 2.0f);
    EXPECT_FLOAT_EQ(box->centre.z, -2.0f + 2.0f);
    c.SetHeading(0x4000);  // a quarter turn carries the footprint's centre onto x
    box = ct::get_orbox(c.BoxHandle());
    EXPECT_NEAR(box->centre.x, 4.0f + 2.0f, 1e-5f);
    EXPECT_NEAR(box->centre.z, -2.0f, 1e-5f);
    c.SetEnabled(false);
    EXPECT_EQ(c.BoxHandle(), 0u);
}

TEST_F(MotionCollision, ASuspendedOwnerHasNoBodyAndContactFlagsRollOver) {
    Motion::Collision c(&owner);
    // Suspension overrides the enabled switch without clearing it. Once it is lifted,
    // ResetQuery(true) is enough to bring the box into being, with no second SetEnabled call.
    owner.SetSuspended(1);
    c.SetBoxMode(true);
    c.SetEnabled(true);
    EXPECT_EQ(c.BoxHandle(), 0u);
    owner.SetSuspended(0);
    c.ResetQuery(true);
    EXPECT_NE(c.BoxHandle(), 0u);
    c.SetContactFlags(true, false);
    c.SetContactFlags(false, true);
    // Each SetContactFlags call moves the current flags to the previous ones before storing the
    // new pair. The first argument is the top bit and the second the bit below, so the two calls
    // leave 0x80000000 as previous and 0x40000000 as current.
    EXPECT_EQ(c.PreviousContactFlags(), 0x80000000u);
    EXPECT_EQ(c.ContactFlags(), 0x40000000u);
    // A default parameter record does not carry the enabled flag, so applying it also switches the
    // collision off and drops its box. The query mask is passed on to the ground record.
    Motion::CollisionParam param;
    param.radius = 0.5f;
    param.queryMask = 4;
    c.SetParam(param);
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_EQ(c.BoxHandle(), 0u);
    EXPECT_EQ(c.Radius(), 0.5f);
    EXPECT_EQ(c.Ground().queryMask, 4u);
}

TEST_F(MotionCollision, AnEnabledCylinderModeHasACharacterBodyCarryingTheCollisionSettings) {
    Motion::Collision c(&owner);
    const float at[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    c.SetPosition(at);
    c.SetRadius(0.5f);  // disabled: only stored
    EXPECT_FALSE(c.HasBody());
    c.SetRadius(0.35f);
    c.SetMask(0x1234);
    c.SetShapeFlag(true);
    c.SetEnabled(true);
    ops::CharactorShapeCylinder* body = c.Body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(c.BoxHandle(), 0u);
    // The body's actor stands at the probe's top; its lower hemisphere 0.02 below the position.
    EXPECT_NEAR(body->position.y, 2.0f + 0.42f + 0.35f, 1e-5f);
    // With the position at y = 2 the lower end of the axis is at 1.98. The w component of
    // axis_bottom holds the radius.
    EXPECT_NEAR(body->axis_bottom.y, 2.0f - 0.02f, 1e-5f);
    EXPECT_NEAR(body->axis_bottom.w, 0.35f, 1e-6f);
    EXPECT_EQ(body->collide_group_source & 0xFFFFu, 0x8000u);
    EXPECT_EQ(body->group, 7u) << "the kind is the body's collision group";
    EXPECT_EQ(body->mask, 0xffffu) << "the query mask filters the body's tests";
    // SetMask does not touch the mask that filters the body's tests: its value lands in
    // spare_word, while body->mask comes from the query mask.
    EXPECT_EQ(body->spare_word, 0x1234u);
    EXPECT_EQ(body->filter_dirty, 1u);
    EXPECT_NE(body->state & 0x40000000u, 0u) << "shape flag";
    float there[4];
    // The way back from body to position takes the probe offset off again: the actor at y = 2.77
    // answers 2.0, the point given to SetPosition.
    ASSERT_TRUE(c.GetBodyBasePosition(there));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(there[k], at[k], 1e-5f);

    c.SetEnabled(true);  // unchanged: the same body
    EXPECT_EQ(c.Body(), body);
    c.SetGroup(0x0400);
    EXPECT_EQ(body->collide_group_source & 0xFFFFu, 0x0400u);
    // The pointer in `body` must not be used from here on, because the new radius replaces the
    // body. The group set just before is kept by the collision and carried over to the new one.
    c.SetRadius(0.5f);  // enabled: a new body of the new radius
    ASSERT_NE(c.Body(), nullptr);
    EXPECT_NEAR(c.Body()->axis_bottom.w, 0.5f, 1e-6f);
    EXPECT_EQ(c.Body()->collide_group_source & 0xFFFFu, 0x0400u);
    // Box and cylinder body exclude each other. Changing the mode while enabled drops one and
    // makes the other, so no further SetEnabled is needed.
    c.SetBoxMode(true);
    EXPECT_FALSE(c.HasBody());
    EXPECT_NE(c.BoxHandle(), 0u);
    c.SetBoxMode(false);
    EXPECT_TRUE(c.HasBody());
    c.SetEnabled(false);
    EXPECT_FALSE(c.HasBody());
    EXPECT_EQ(c.BoxHandle(), 0u);
}

// SetParam has to compare more than the enabled flag: the collision is enabled before and after
// the first call, yet the body must end up with the new radius and group. Clearing the flags in
// the same record then removes the body.
TEST_F(MotionCollision, ACopiedParameterRecordOfAnotherRadiusMakesTheBodyAnew) {
    Motion::Collision c(&owner);
    c.SetEnabled(true);
    ASSERT_TRUE(c.HasBody());
    Motion::CollisionParam param;
    param.flags = Motion::kCollisionEnabled;
    param.radius = 0.5f;
    param.group = 0x0100;
    c.SetParam(param);
    ASSERT_TRUE(c.HasBody());
    EXPECT_NEAR(c.Body()->axis_bottom.w, 0.5f, 1e-6f);
    EXPECT_EQ(c.Body()->collide_group_source & 0xFFFFu, 0x0100u);
    param.flags = 0;
    c.SetParam(param);
    EXPECT_FALSE(c.HasBody());
}

TEST_F(MotionCollision, ALiveBodyKeepsThePositionUntilAWarpTeleportsIt) {
    Motion::Collision c(&owner);
    const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    c.SetPosition(at);
    c.SetEnabled(true);
    ASSERT_TRUE(c.HasBody());
    const float elsewhere[4] = {5.0f, 1.0f, 0.0f, 0.0f};
    // With a live body SetPosition leaves the stored point alone but still marks the ground dirty.
    // Warp is the call that moves body and stored point together.
    c.SetPosition(elsewhere);
    EXPECT_EQ(c.Position()[0], 0.0f) << "the body is authoritative";
    EXPECT_EQ(c.Ground().dirty, 1u);
    c.Warp(elsewhere);
    EXPECT_EQ(c.Position()[0], 5.0f);
    float there[4];
    ASSERT_TRUE(c.GetBodyBasePosition(there));
    EXPECT_NEAR(there[0], 5.0f, 1e-5f);
    EXPECT_NEAR(there[1], 1.0f, 1e-5f);

    // Moved toward a point: the body goes there; the collision syncs its position from it.
    float offset[4];
    c.GetProbeOffset(offset);
    // MoveBodyTo takes the height of the body's actor, not of the feet, hence the probe offset
    // added to y. SyncFromShape takes it off again and arrives at y = 1.0.
    const float target[4] = {6.0f, 1.0f + offset[1], 0.5f, 0.0f};
    c.MoveBodyTo(target);
    float v[4];
    c.GetBodyVelocity(v);
    // The velocity equals the distance of the move: from x = 5 to 6 gives 1.0, and from z = 0 to
    // 0.5 gives 0.5.
    EXPECT_NEAR(v[0], 1.0f, 1e-5f);
    EXPECT_NEAR(v[2], 0.5f, 1e-5f);
    c.SyncFromShape();
    EXPECT_NEAR(c.Position()[0], 6.0f, 1e-5f);
    EXPECT_NEAR(c.Position()[1], 1.0f, 1e-5f);
}

// A body stopped by a wall on its move records that wall (its outward normal and surface kind) until the
// next sync; one that goes where it was sent, or makes no move, records none.
TEST_F(MotionCollision, AMoveStoppedByAWallRecordsTheWall) {
    ct::aabox wall{};
    wall.centre = {2.5f, 1.0f, 0.0f, 5.0f};
    wall.half = {0.5f, 2.0f, 4.0f, 0.0f};  // its face toward the body at x = 2
    ASSERT_NE(ct::add_aabox(wall, 81, 0xffff), 0xFFFFFFFFu);
    struct Case {
        const char* what;
        float targetX;
        bool warpedAfterTheMove;
        bool hit;
    };
    const Case cases[] = {
        {"sent through the wall", 4.0f, false, true},
        {"sent short of it", 1.0f, false, false},
        // Put elsewhere after the move was sent (a warp): the move is gone, and no wall on the line from the new
        // spot to the old target is taken for one that stopped the body.
        {"sent through the wall, then warped", 4.0f, true, false},
    };
    // Every case gets its own collision and body, while the one wall stays registered for all
    // three.
    for (const Case& k : cases) {
        Motion::Collision c(&owner);
        const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        c.SetPosition(at);
        c.SetEnabled(true);
        ASSERT_TRUE(c.HasBody());
        float offset[4];
        c.GetProbeOffset(offset);
        const float target[4] = {k.targetX, offset[1], 0.0f, 0.0f};
        c.MoveBodyTo(target);
        if (k.warpedAfterTheMove) {
            const float elsewhere[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
            c.Warp(elsewhere);
        }
        // The order matters: the move is sent, the body reads its result back, and the sync then
        // takes over the position and fills the wall record.
        c.Body()->ReadBack();
        c.SyncFromShape();
        EXPECT_EQ(c.Wall().hit != 0, k.hit) << k.what;
        if (k.hit) {
            // A body of radius 0.35 touches the face at x = 2 with its centre near 1.65, so the
            // bound of 1.7 leaves a little play. The normal points back along -x, toward the body.
            EXPECT_LT(c.Position()[0], 2.0f - 0.3f) << "stopped at the wall";
            EXPECT_NEAR(c.Wall().normal[0], -1.0f, 1e-3f);
            EXPECT_NEAR(c.Wall().normal[1], 0.0f, 1e-3f);
            EXPECT_EQ(c.Wall().surface, 81);
        }
        c.SyncFromShape();  // a frame without a move
        EXPECT_EQ(c.Wall().hit, 0) << k.what;
    }
}

TEST_F(MotionCollision, TheHandleQueryLooksAtTheStagesCollisionOnly) {
    ct::aabox floor{};
    floor.centre = {0.0f, -0.5f, 0.0f, 10.02f};
    floor.half = {10.0f, 0.5f, 10.0f, 0.0f};
    const uint32_t stageFloor = ct::add_aabox(floor, 3, 0xffff);
    // The same struct is reused for a second box, whose top is at y = 3. The segment from 5 down
    // to -5 meets it before the floor, so a hit at y = 0 shows that the query passed over the
    // shelf.
    floor.centre.y = 2.5f;
    const uint32_t shelf = ct::add_aabox(floor, 4, 0xffff);  // nearer, but not the stage's
    ASSERT_NE(stageFloor, 0xFFFFFFFFu);
    ASSERT_NE(shelf, 0xFFFFFFFFu);
    Motion::Collision c(&owner);
    const ct::segment down = ct::make_segment(ct::vec4{0, 5, 0, 0}, ct::vec4{0, -5, 0, 0}, 0.0f);
    ct::hit_result hit{};
    EXPECT_FALSE(c.QueryHandle(&hit, down)) << "no stage loaded";

    // The global manager is set before the stage is constructed. Nothing here hands the stage over
    // explicitly, yet the query finds it, and clean-up goes through DestroyAll before the manager
    // is deleted.
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    stage->m_collisionHandle = int32_t(stageFloor);
    ASSERT_TRUE(c.QueryHandle(&hit, down));
    EXPECT_NEAR(hit.position.y, 0.0f, 1e-4f);
    EXPECT_EQ(hit.attribute, 3u);
    // The floor was registered with mask 0xffff, which shares no bit with 0x10000.
    c.SetQueryMask(0x10000);  // a mask the floor does not carry
    EXPECT_FALSE(c.QueryHandle(&hit, down));
    manager->DestroyAll();
    delete manager;
    // The global is cleared so that later tests don't reach a deleted manager.
    g_pActionManager = nullptr;
}

namespace motion_collision_async {

class MotionGroundQuery : public ::testing::Test {
protected:
    void SetUp() override {
        ct::init_primitive_pool();
        // A failed ASSERT leaves SetUp, and gtest then skips the test body, so no query is filed
        // on a half-started job system.
        ASSERT_EQ(vqd::handle_table_init(1024), 0u);
        ASSERT_EQ(vqd::job_system_start(), 0u);
        ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
    }
    void TearDown() override {
        vqd::job_frame_end();
        vqd::job_system_stop();
        vqd::handle_table_release();
        FrameTasksShutdown();
        ct::init_primitive_pool();
    }
    Owner owner;
};

TEST_F(MotionGroundQuery, AFiledQueryIsCollectedAsTheGroundRecordInALaterPass) {
    ct::aabox floor{};
    floor.centre = {0.0f, -0.5f, 0.0f, 10.02f};
    floor.half = {10.0f, 0.5f, 10.0f, 0.0f};
    const uint32_t handle = ct::add_aabox(floor, 7, 0xffff);
    ASSERT_NE(handle, 0xFFFFFFFFu);
    Motion::Collision c(&owner);
    c.CollectGroundQuery();  // none filed: nothing changes
    EXPECT_EQ(c.Ground().dirty, 1u);

    const float on[4] = {1.0f, 0.0f, 2.0f, 0.0f};
    c.SetPosition(on);
    // A ground query takes three steps: it is filed here, RunPendingSegmentCasts answers it, and
    // CollectGroundQuery moves the answer into the ground record. Until the last step it counts as
    // pending.
    c.RequestGroundQuery(on);
    ASSERT_TRUE(c.IsGroundQueryPending());
    RunPendingSegmentCasts();
    c.CollectGroundQuery();
    EXPECT_FALSE(c.IsGroundQueryPending());
    EXPECT_EQ(c.Ground().dirty, 0u);
    ASSERT_TRUE(c.Ground().IsHit());
    EXPECT_NEAR(c.Ground().hit.position.y, 0.0f, 1e-4f);
    EXPECT_EQ(c.Ground().hit.attribute, 7u);
    FrameJobsClose();

    // Filed off the floor and collected in the next frame: a miss is ground 100 below the probe's top.
    const float off[4] = {50.0f, 0.0f, 0.0f, 0.0f};
    c.SetPosition(off);
    c.RequestGroundQuery(off);
    RunPendingSegmentCasts();
    // This time the frame is closed before the answer is collected, so the result has to outlive
    // the frame it was filed in. The miss gives 0.77 - 100 = -99.23.
    FrameJobsClose();
    c.CollectGroundQuery();
    EXPECT_FALSE(c.Ground().IsHit());
    float probe[4];
    c.GetProbeOffset(probe);
    EXPECT_NEAR(c.Ground().hit.position.y, probe[1] - 100.0f, 1e-4f);
    EXPECT_EQ(c.Ground().hit.normal.y, 1.0f);
    ct::remove_primitive(handle);
}

// With a live body the collision's stored position stays behind while the owner moves; a missed query puts
// the ground below where the owner stands, not below the stale stored point.
TEST_F(MotionGroundQuery, AMissIsPlacedBelowTheOwnerWhileTheBodyHoldsAStalePosition) {
    Motion::Collision c(&owner);
    const float start[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    c.SetPosition(start);
    c.SetEnabled(true);
    ASSERT_TRUE(c.HasBody());
    const float moved[4] = {50.0f, 3.0f, -4.0f, 0.0f};
    // The owner's own position is written directly because the stub never moves itself.
    // SetPosition then leaves the collision's stored point at the origin, which gives the two
    // places the test must tell apart.
    std::memcpy(owner.position, moved, sizeof moved);
    c.SetPosition(moved);
    ASSERT_EQ(c.Position()[1], 0.0f) << "the body is authoritative: the stored point lags";
    c.RequestGroundQuery(moved);
    RunPendingSegmentCasts();
    c.CollectGroundQuery();
    ASSERT_FALSE(c.Ground().IsHit());
    float probe[4];
    c.GetProbeOffset(probe);
    // Placed from the owner, the missed ground lies at (50, -96.23, -4), as 3 + 0.77 - 100 =
    // -96.23. The stale stored point would give (0, -99.23, 0), so every axis tells the two apart.
    EXPECT_NEAR(c.Ground().hit.position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(c.Ground().hit.position.y, 3.0f + probe[1] - 100.0f, 1e-4f);
    EXPECT_NEAR(c.Ground().hit.position.z, -4.0f, 1e-4f);
    FrameJobsClose();
}

}  // namespace motion_collision_async
}  // namespace

// The steering walk against a real wall of the collision world: the goal stops at the point where the line
// to it meets the wall, so an enemy walks up to the wall instead of running at it.
#include <gtest/gtest.h>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "tests/src/enemy/enemy_test_support.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {
namespace ectl_steer_wall_test {

// A wall of the AI's segment class: x from 4.5 to 5.5, two units high, four wide.
struct WallScope {
    explicit WallScope(bool on) {
        ct::reset_world(0);
        if (!on) return;
        ct::aabox box{};
        box.centre = ct::vec4{5.0f, 1.0f, 0.0f, 2.3f};  // w: the bounding radius
        box.half = ct::vec4{0.5f, 1.0f, 2.0f, 0.0f};
        handle = ct::add_aabox(box, 0, 1u << kEnemySegmentClass);
    }
    ~WallScope() {
        if (handle != ct::kInvalidHandle) ct::remove_primitive(handle);
    }
    uint32_t handle = ct::kInvalidHandle;
};

}  // namespace ectl_steer_wall_test
}  // namespace

TEST(EctlSteerWall, TheGoalStopsAtTheWallsHitPoint) {
    using ectl_steer_wall_test::WallScope;
    struct Case {
        bool wall;
        float keepDistance;
        int32_t state;  // 0 stands, 3 runs
    } const cases[] = {
        {false, 4.2f, 3},  // ten units off: run
        {true, 4.2f, 0},   // the wall at 4.5, less half a unit: within the distance to keep
        {true, 3.0f, -1},  // still a unit to go: not standing
    };
    for (const Case& c : cases) {
        WallScope scope(c.wall);
        ASSERT_TRUE(!c.wall || scope.handle != ct::kInvalidHandle);
        enemy_test::BareControl b;
        EnemyControl& control = b.control;
        b.fighter.m_angle = 0;
        const float anchor[4] = {10.0f, 0.0f, 0.0f, 0.0f};
        control.SetAnchorPoint(anchor);
        EnemySituation s;
        FighterInputRecord in;
        control.Steer(s, in, 1, c.keepDistance, -1, 0);
        if (c.state >= 0) {
            EXPECT_EQ(control.steerState, c.state) << c.wall << " " << c.keepDistance;
        } else {
            EXPECT_NE(control.steerState, 0) << c.wall << " " << c.keepDistance;
        }
        // The segment test itself answers the point on the wall's face.
        const float from[4] = {0.0f, 1.0f, 0.0f, 0.0f}, to[4] = {10.0f, 1.0f, 0.0f, 0.0f};
        float hit[4] = {};
        EXPECT_EQ(TestEnemySegment(from, to, hit), c.wall);
        if (c.wall) {
            EXPECT_NEAR(hit[0], 4.5f, 1e-3f);
        }
    }
}

namespace {
namespace ectl_steer_wall_test {

using EctlWayPoint = PathWorldTest;

// Without a scripted finder the enemy's own path query answers: on the stage's path graph the anchor is the
// route's next node, and the goal stays the final point.
TEST_F(EctlWayPoint, TheEnemysPathQueryGivesTheNextNodeOfTheRoute) {
    ct::init_primitive_pool();
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathNode* c = MakeNode(g, 20, 0, 0);
    MakeEdge(g, a, b);
    MakeEdge(g, b, c);
    GetEnemyNeighbourView() = EnemyNeighbourView{};
    enemy_test::BareControl bare;
    bare.fighter.m_position = EntityVec4{2, 0, 0, 0};
    const float goal[4] = {18.0f, 0.0f, 0.0f, 0.0f};
    bare.control.SetAnchorVia(goal);
    EXPECT_FLOAT_EQ(bare.control.anchor[0], 10.0f);
    EXPECT_FLOAT_EQ(bare.control.anchor[1], 1.0f);  // raised by 1.0
    EXPECT_FLOAT_EQ(bare.control.anchor2[0], 18.0f);
    EXPECT_FLOAT_EQ(bare.control.anchorRadius, 8.0f);
    // Towards a fighter, asked with force: the way point is walked to and the call answers 0.
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    target.m_position = EntityVec4{18, 0, 0, 0};
    EXPECT_EQ(bare.control.SetAnchorTowards(&target, 0, 1), 0);
    EXPECT_FLOAT_EQ(bare.control.anchor[0], 10.0f);
    EXPECT_FLOAT_EQ(bare.control.anchor2[0], 18.0f);
}

}  // namespace ectl_steer_wall_test
}  // namespace

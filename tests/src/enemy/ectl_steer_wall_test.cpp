// The steering walk against a real wall of the collision world: the goal stops at the point where the line
// to it meets the wall, so an enemy walks up to the wall instead of running at it.
#include <gtest/gtest.h>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "tests/src/enemy/enemy_test_support.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {
namespace ectl_steer_wall_test {

// A wall x from 4.5 to 5.5, two units high, four wide, of the collision kinds in `mask` (0: no wall). A
// stage wall blocks the fighters' sight (kind 0x10, the kind their line of sight tests).
constexpr uint32_t kSightWall = 0x10;
struct WallScope {
    explicit WallScope(uint32_t mask) {
        ct::reset_world(0);
        if (mask == 0) return;
        ct::aabox box{};
        box.centre = ct::vec4{5.0f, 1.0f, 0.0f, 2.3f};  // w: the bounding radius
        box.half = ct::vec4{0.5f, 1.0f, 2.0f, 0.0f};
        handle = ct::add_aabox(box, 0, mask);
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
    using ectl_steer_wall_test::kSightWall;
    struct Case {
        uint32_t wallMask;
        bool wall;  // whether the walk meets it
        float keepDistance;
        int32_t state;  // 0 stands, 3 runs
    } const cases[] = {
        {0, false, 4.2f, 3},                 // ten units off: run
        {kSightWall, true, 4.2f, 0},         // the wall at 4.5, less half a unit: within the distance to keep
        {kSightWall, true, 3.0f, -1},        // still a unit to go: not standing
        {kSightWall | 0x3, true, 4.2f, 0},   // a wall of several kinds, the sight kind among them
        {0x4, false, 4.2f, 3},               // only the kind a held object's look tests: walked through
        {0x10000, false, 4.2f, 3},           // a kind no walker tests
    };
    for (const Case& c : cases) {
        WallScope scope(c.wallMask);
        ASSERT_TRUE(c.wallMask == 0 || scope.handle != ct::kInvalidHandle);
        enemy_test::BareControl b;
        EnemyControl& control = b.control;
        b.fighter.m_angle = 0;
        const float anchor[4] = {10.0f, 0.0f, 0.0f, 0.0f};
        control.SetAnchorPoint(anchor);
        EnemySituation s;
        FighterInputRecord in;
        control.Steer(s, in, 1, c.keepDistance, -1, 0);
        if (c.state >= 0) {
            EXPECT_EQ(control.steerState, c.state) << c.wallMask << " " << c.keepDistance;
        } else {
            EXPECT_NE(control.steerState, 0) << c.wallMask << " " << c.keepDistance;
        }
        // The segment test itself answers the point on the wall's face.
        const float from[4] = {0.0f, 1.0f, 0.0f, 0.0f}, to[4] = {10.0f, 1.0f, 0.0f, 0.0f};
        float hit[4] = {};
        EXPECT_EQ(TestEnemySegment(from, to, hit), c.wall) << c.wallMask;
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

// The two looks test different collision kinds: the free look (event class 0) is stopped by what blocks
// sight, the look while holding a kind-18 object by kind 0x4 only.
TEST(EctlSteerWall, EachLookTestsItsOwnCollisionKind) {
    using ectl_steer_wall_test::kSightWall;
    using ectl_steer_wall_test::WallScope;
    struct Case {
        uint32_t wallMask;
        bool freeLooks;
        bool heldLooks;
    } const cases[] = {
        {0, true, true},
        {kSightWall, false, true},
        {0x4, true, false},
        {0x10000, true, true},
    };
    for (const Case& c : cases) {
        WallScope scope(c.wallMask);
        GetEnemyNeighbourView() = EnemyNeighbourView{};
        enemy_test::BareControl b;
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        target.m_position = EntityVec4{10, 0, 0, 0};
        FighterInputRecord in;
        b.control.Update(in, &target);
        EXPECT_EQ(GetEnemyNeighbourView().lookRequests, c.freeLooks ? 1 : 0) << c.wallMask;
        WeaponParamRecord held{18, 0};
        b.fighter.m_arms.m_held[0] = &held;
        EnemySituation s;
        s.target = &target;
        const int32_t before = GetEnemyNeighbourView().lookRequests;
        EnemyControl::HandleClass3(b.control, s);
        b.fighter.m_arms.m_held[0] = nullptr;
        EXPECT_EQ(GetEnemyNeighbourView().lookRequests - before, c.heldLooks ? 1 : 0) << c.wallMask;
    }
    GetEnemyNeighbourView() = EnemyNeighbourView{};
}

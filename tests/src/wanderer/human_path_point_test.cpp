// The enemy AI's path query on a human: where to head for on the way to a goal, and whether the straight
// line there is blocked.
#include <gtest/gtest.h>

#include "engine/collision/primitive_pool.h"
#include "src/human.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {
namespace human_path_point_test {

using HumanPathPoint = PathWorldTest;

TEST_F(HumanPathPoint, WithoutAGraphTheGoalItselfAndWhetherALineReachesIt) {
    ct::init_primitive_pool();
    Human h;
    EntityVec4 out;
    const EntityVec4 from{0, 0, 0, 1}, to{0, 0, 10, 1};
    EXPECT_EQ(h.FindPathPoint(&out, from, to, 1.0f), 0);
    EXPECT_EQ(out.z, 10.0f);
    // A wall across the way, as high as the raised line.
    ct::aabox wall{};
    wall.centre = {0.0f, 0.5f, 5.0f, 5.0f};
    wall.half = {4.0f, 2.0f, 0.5f, 0.0f};
    ASSERT_NE(ct::add_aabox(wall, 7, 0xffff), 0xFFFFFFFFu);
    EXPECT_EQ(h.FindPathPoint(&out, from, to, 1.0f), 1);
    EXPECT_EQ(out.z, 10.0f);
    ct::init_primitive_pool();
}

TEST_F(HumanPathPoint, OnAGraphTheNavigatorsNextPoint) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathNode* c = MakeNode(g, 20, 0, 0);
    MakeEdge(g, a, b);
    MakeEdge(g, b, c);
    Human h;
    EntityVec4 out;
    struct Case {
        EntityVec4 from, to;
        float x, z;  // the point written
    };
    const Case cases[] = {
        {{2, 0, 3, 1}, {8, 0, 0.2f, 1}, 2.0f, 0.0f},  // off the edge: first onto it
        {{2, 0, 0, 1}, {8, 0, 0, 1}, 8.0f, 0.0f},     // on the goal's edge: along it
        {{2, 0, 0, 1}, {18, 0, 0, 1}, 10.0f, 0.0f},   // on the route's first edge: its next node
    };
    for (const Case& k : cases) {
        EXPECT_EQ(h.FindPathPoint(&out, k.from, k.to, 1.0f), 0);
        EXPECT_FLOAT_EQ(out.x, k.x) << k.from.z << " " << k.to.x;
        EXPECT_FLOAT_EQ(out.z, k.z) << k.from.z << " " << k.to.x;
    }
    // The navigator is gone with the query: no edge keeps it.
    EXPECT_EQ(a->FindEdgeTo(b)->NavigatorCount(), 0u);
}

}  // namespace human_path_point_test
}  // namespace

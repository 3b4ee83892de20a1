// The battle-area view of the path graph: the path-group manager's graph, published while a street group
// exists, answers where its edges cross a circle.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/src/wanderer/path_fixture.h"

namespace {

class PathCrossingsTest : public PathWorldTest {};

TEST_F(PathCrossingsTest, TheManagersGraphIsTheWorldsOnlyWhileAStreetGroupExists) {
    EXPECT_EQ(GetWandererPathGraph(), nullptr);
    PathGroup* street = MakeGroup(0);
    EXPECT_NE(GetWandererPathGraph(), nullptr);
    groups->RemoveGroup(street);
    EXPECT_EQ(GetWandererPathGraph(), nullptr);
}

TEST_F(PathCrossingsTest, AnEdgeThroughTheCircleCrossesItTwiceAndCarriesItsEndsAndWidths) {
    PathGroup* street = MakeGroup(0);
    PathNode* west = MakeNode(street, -10, 0, 0, 1.5f);
    PathNode* east = MakeNode(street, 10, 0, 0, 2.5f);
    MakeEdge(street, west, east, 1.0f, 3.0f);
    // An edge wholly inside the circle and one wholly outside cross nothing.
    MakeEdge(street, MakeNode(street, -1, 0, 2, 0.5f), MakeNode(street, 1, 0, 2, 0.5f));
    MakeEdge(street, MakeNode(street, -10, 0, 20, 0.5f), MakeNode(street, 10, 0, 20, 0.5f));
    PathGraph* graph = GetWandererPathGraph();
    ASSERT_NE(graph, nullptr);
    PathCrossing out[8];
    const uint32_t n = graph->FindCircleCrossings(EntityVec4{0, 0, 0, 0}, 5.0f, 30.0f, 255, out, 8);
    ASSERT_EQ(n, 2u);
    EXPECT_NEAR(out[0].point.x, -5.0f, 1e-4f);
    EXPECT_NEAR(out[1].point.x, 5.0f, 1e-4f);
    EXPECT_EQ(out[0].edge, out[1].edge) << "one record for the edge";
    const PathCrossingEdge* e = out[0].edge;
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->length, 20.0f);
    EXPECT_NEAR(e->forward.x, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(e->width[0], 1.0f);
    EXPECT_FLOAT_EQ(e->width[1], 3.0f);
    ASSERT_NE(e->ends[0], nullptr);
    EXPECT_FLOAT_EQ(e->ends[0]->position.x, -10.0f);
    EXPECT_FLOAT_EQ(e->ends[1]->radius, 2.5f);
    EXPECT_NEAR(e->WidthAt(out[1].point), 2.5f, 1e-4f) << "three quarters of the way from 1 to 3";
}

TEST_F(PathCrossingsTest, TheHeightTheGroupMaskAndTheCapacityLimitTheAnswer) {
    PathGroup* street = MakeGroup(0);
    PathGroup* shutters = MakeGroup(2);
    MakeEdge(street, MakeNode(street, -10, 0, 0), MakeNode(street, 10, 0, 0));
    MakeEdge(street, MakeNode(street, 0, 8, -10), MakeNode(street, 0, 8, 10));  // 8 m above the centre
    MakeEdge(shutters, MakeNode(shutters, -10, 0, 1), MakeNode(shutters, 10, 0, 1));
    PathGraph* graph = GetWandererPathGraph();
    ASSERT_NE(graph, nullptr);
    PathCrossing out[8];
    struct Case {
        float height;
        int32_t mask;
        uint32_t capacity;
        uint32_t want;
    };
    const Case cases[] = {
        {30.0f, 255, 8, 6},  // every edge twice
        {5.0f, 255, 8, 4},   // not the raised one
        {30.0f, 1, 8, 4},    // street groups alone
        {30.0f, 4, 8, 2},    // shutter groups alone
        {30.0f, 255, 3, 3},  // no more than the room given
    };
    for (const Case& c : cases)
        EXPECT_EQ(graph->FindCircleCrossings(EntityVec4{0, 0, 0, 0}, 5.0f, c.height, c.mask, out, c.capacity), c.want)
            << c.height << " " << c.mask << " " << c.capacity;
}

}  // namespace

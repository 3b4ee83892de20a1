#include <gtest/gtest.h>

#include <vector>

#include "src/entity/geometry.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/turn_chips.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

class WireOnlookTest : public ReactChipTest {};

TEST_F(WireOnlookTest, AnOnlookersLookKeepsToItsRangeWhenItHasOne) {
    ReactTestHuman target;
    struct Case {
        float within;
        int32_t limited;
    };
    for (const Case& c : {Case{kOnlookerLookRange, 1}, Case{0.0f, 0}}) {
        auto* look = static_cast<AIChip_LookAt*>(OnlookerMakeLook(&target, c.within));
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->m_target.get(), &target);
        EXPECT_EQ(look->m_withinRange, c.limited) << c.within;
        if (c.limited != 0) {
            EXPECT_FLOAT_EQ(look->m_rangeSquared, c.within * c.within);
        }
        Start(look);
    }
}

TEST_F(WireOnlookTest, AnOnlookersTurnFollowsThePointNotTheHeadingItHadAtTheStart) {
    const EntityVec4 point{4, 0, 3, 1};
    auto* turn = static_cast<AIChip_Turn*>(OnlookerMakeTurnToPoint(&owner, point, 4));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->m_targetMode, 0);  // a point
    EXPECT_FLOAT_EQ(turn->m_targetPoint.x, 4.0f);
    EXPECT_FLOAT_EQ(turn->m_targetPoint.z, 3.0f);
    EXPECT_EQ(turn->m_turnStyle, 4);
    Start(turn);
}

// An onlooker is in view by the answer of its first visibility node; an entity without one counts as seen.
TEST(WireOnlookView, InViewIsTheFirstVisibilityNodesAnswer) {
    struct Node : geometry {
        int32_t IsVisible(int32_t camera) override {
            cameras.push_back(camera);
            return visible;
        }
        int32_t visible = 1;
        std::vector<int32_t> cameras;
    };
    OnlookerWorld world;
    Entity bare;
    EXPECT_TRUE(world.InView(&bare));
    Entity seen;
    Node node;
    seen.Geometries().push_back(&node.EntityLink());
    for (int32_t visible : {1, 0}) {
        node.visible = visible;
        EXPECT_EQ(world.InView(&seen), visible != 0);
    }
    EXPECT_EQ(node.cameras, (std::vector<int32_t>{0, 0}));  // the main camera's answer
    seen.Geometries().remove(&node.EntityLink());
}

}  // namespace

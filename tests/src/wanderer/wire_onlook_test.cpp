#include <gtest/gtest.h>

#include "src/wanderer/onlooker_chips.h"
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
        if (c.limited != 0) EXPECT_FLOAT_EQ(look->m_rangeSquared, c.within * c.within);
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

}  // namespace

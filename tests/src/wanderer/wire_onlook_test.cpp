#include <gtest/gtest.h>

#include <vector>

#include "src/action/action_ultimate.h"
#include "src/effect/entity_module.h"
#include "src/entity/geometry.h"
#include "src/human.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/game_records.h"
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

// An onlooker is in view by its first module's answer, not by its geometry's culling; an entity without a
// module counts as seen.
TEST(WireOnlookView, InViewIsTheFirstModulesAnswer) {
    struct Node : geometry {
        int32_t IsVisible(int32_t) override { return 0; }  // culled, which must not decide
    };
    struct Module : EntityModule {
        int32_t ForwardQuery() override { return answer; }
        int32_t answer = 1;
    };
    OnlookerWorld world;
    Human bare;
    Node node;
    bare.Geometries().push_back(&node.EntityLink());
    EXPECT_TRUE(world.InView(&bare));
    Human seen;
    auto* module = new Module;
    uint8_t key[32];
    AttachEntityModule(&seen, key, "Module", module);
    for (int32_t answer : {1, 0}) {
        module->answer = answer;
        EXPECT_EQ(world.InView(&seen), answer != 0) << answer;
    }
    RemoveEntityModule(&seen, "Module");
    bare.Geometries().remove(&node.EntityLink());
}

// The special-wall member's pending motion waits for the human's first module: a module that answers 0 holds
// it back, a human without modules is ready at once.
TEST(WireOnlookView, AHumanIsReadyByItsFirstModulesAnswer) {
    struct Module : EntityModule {
        int32_t ForwardQuery() override { return answer; }
        int32_t answer = 1;
    };
    OnlookerWorld world;
    Human bare;
    EXPECT_TRUE(world.FirstModuleReady(&bare));
    EXPECT_FALSE(world.FirstModuleReady(nullptr));
    Human human;
    auto* module = new Module;
    uint8_t key[32];
    AttachEntityModule(&human, key, "Module", module);
    for (int32_t answer : {0, 1}) {
        module->answer = answer;
        EXPECT_EQ(world.FirstModuleReady(&human), answer != 0) << answer;
    }
    RemoveEntityModule(&human, "Module");
}

// The battle-wall services run only in the story battle: named flag 5 set, chapter record kind 0, value 1.
TEST(WireOnlookView, TheBattleWallConditionIsTheNamedFlagAndTheChapterRecord) {
    struct Case {
        int32_t flag;
        int32_t group;  // -1: no record
        int32_t index;
        bool holds;
    };
    constexpr Case kCases[] = {
        {1, 0, 1, true},   {0, 0, 1, false}, {1, 1, 1, false},
        {1, 0, 2, false},  {1, 0, 0, false}, {1, -1, 0, false},
    };
    OnlookerWorld world;
    const bool hadSnapshot = HasSettingsSnapshot();
    CreateSettingsSnapshot();  // the chapter record lives in the hand-over records
    UltimateHandOver taken{};
    for (const Case& c : kCases) {
        TakeUltimateHandOver(&taken);
        if (c.group >= 0) PutUltimateHandOver(c.group, c.index);
        CScenarioState::SetNamedFlag(OnlookerWorld::kSPWallerNamedFlag, c.flag);
        EXPECT_EQ(world.BattleWallCondition(), c.holds) << c.flag << " " << c.group << " " << c.index;
    }
    TakeUltimateHandOver(&taken);
    CScenarioState::SetNamedFlag(OnlookerWorld::kSPWallerNamedFlag, 0);
    if (!hadSnapshot) DestroySettingsSnapshot();
}

}  // namespace

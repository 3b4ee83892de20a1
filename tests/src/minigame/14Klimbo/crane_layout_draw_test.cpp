// How a machine's prize layout is chosen: the area's weighted prize sets, the story's target modes, the
// redraw on a refill request, and the names of the files the layouts, blueprints and meshes come from.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include <set>
#include <string>

#include "src/minigame/14Klimbo/ufo_files.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

class CraneLayoutDraw : public CraneVisit {
protected:
    void SetUp() override {
        CraneVisit::SetUp();
        ASSERT_TRUE(LoadBooth());
    }
    std::set<int32_t> SetsDrawn(int32_t area, int32_t draws) {
        std::set<int32_t> seen;
        for (int32_t i = 0; i < draws; ++i) {
            org->prizeSet[0] = -1;
            org->DrawPrizeSet(0, area);
            EXPECT_GE(org->variant[0], 0);
            EXPECT_LT(org->variant[0], 3);
            seen.insert(org->prizeSet[0]);
        }
        return seen;
    }
};

TEST_P(CraneLayoutDraw, EachAreaDrawsOnlyTheSetsItWeighs) {
    EXPECT_EQ(SetsDrawn(19, 2000), (std::set<int32_t>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(SetsDrawn(20, 2000), (std::set<int32_t>{0, 1, 2, 4, 5, 6}));
    // Another area has no weights: the set stays, the variant is still drawn.
    std::set<int32_t> variants;
    for (int32_t i = 0; i < 60; ++i) {
        org->prizeSet[0] = 4;
        org->DrawPrizeSet(0, 7);
        EXPECT_EQ(org->prizeSet[0], 4);
        variants.insert(org->variant[0]);
    }
    EXPECT_EQ(variants.size(), 3u);
}

TEST_P(CraneLayoutDraw, TargetModesPickFromTheirFewLayoutsAndModeTwoAlternates) {
    std::set<std::pair<int32_t, int32_t>> seen;
    org->stickyTargetMode = 1;
    for (int32_t i = 0; i < 60; ++i) {
        org->DrawTargetLayout(1);
        seen.insert({org->prizeSet[1], org->variant[1]});
    }
    EXPECT_EQ(seen, (std::set<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}, {4, 0}}));
    org->stickyTargetMode = 2;
    g_Random15State = 0;
    org->DrawTargetLayout(1);
    const int32_t first = org->prizeSet[1];
    org->DrawTargetLayout(1);
    EXPECT_NE(org->prizeSet[1], first);  // the generator's parity alternates
    for (int32_t i = 0; i < 10; ++i) {
        org->DrawTargetLayout(1);
        EXPECT_TRUE((org->prizeSet[1] == 1 && org->variant[1] == 1) || (org->prizeSet[1] == 5 && org->variant[1] == 0));
    }
}

// Without a target mode the both-machines draw leaves the sets as they are and takes nothing from the shared
// generator (the onlookers draw from it next).
TEST_P(CraneLayoutDraw, WithoutATargetModeTheLayoutDrawLeavesTheSharedGeneratorAlone) {
    org->stickyTargetMode = 0;
    org->targetMode = 0;
    org->prizeSet[0] = 3;
    org->variant[0] = 1;
    g_Random15State = 1234;
    org->DrawTargetLayout(0);
    EXPECT_EQ(g_Random15State, 1234u);
    EXPECT_EQ(org->prizeSet[0], 3);
    EXPECT_EQ(org->variant[0], 1);
}

TEST_P(CraneLayoutDraw, ARedrawChangesTheVariantOrWithATargetModeTheSet) {
    for (int32_t i = 0; i < 30; ++i) {
        org->prizeSet[0] = 3;
        const int32_t before = org->variant[0];
        org->RedrawLayout(0);
        EXPECT_NE(org->variant[0], before);
        EXPECT_EQ(org->prizeSet[0], 3);
    }
    for (int32_t mode : {1, 2}) {
        org->stickyTargetMode = mode;
        for (int32_t i = 0; i < 30; ++i) {
            const int32_t before = org->prizeSet[0];
            org->RedrawLayout(0);
            EXPECT_NE(org->prizeSet[0], before) << mode;
        }
    }
}

TEST_P(CraneLayoutDraw, ARefillRequestPlacesTheRedrawnLayoutInThatMachineOnly) {
    org->prizeSet[0] = 2;
    org->variant[0] = 1;
    Stock(1, 3);
    CScenarioState::SetNamedFlag(kFlagRefill0, 1);
    Frame();
    EXPECT_EQ(org->prizeSet[0], 2);
    EXPECT_NE(org->variant[0], 1);
    EXPECT_EQ(org->placedSlot[0], 6 + org->variant[0]);
    EXPECT_EQ(org->prizesLeft[1], 3);  // the other machine's prizes stay
}

TEST_P(CraneLayoutDraw, StoryLayoutsGoIntoTheirMachine) {
    Stock(0, 2);
    Stock(1, 2);
    org->PlaceStoryLayout21();
    EXPECT_EQ(org->placedSlot[0], 21);
    EXPECT_EQ(org->prizesLeft[0], 0);  // nothing loaded into slot 21: the machine is cleared
    EXPECT_EQ(org->prizesLeft[1], 2);
    org->PlaceStoryLayout23();
    EXPECT_EQ(org->placedSlot[1], 23);
    EXPECT_EQ(org->prizesLeft[1], 0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneLayoutDraw, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "fps" + std::to_string(info.param);
                         });

// Loading draws both machines' layouts: the weighted sets from the game's generator, and only under a
// target mode two draws from the shared 15-bit generator (one per machine), which the onlookers draw from
// next.
class CraneLoadLayouts : public CraneVisit {};

TEST_P(CraneLoadLayouts, LoadingStepsTheSharedGeneratorOnlyUnderATargetMode) {
    struct Case {
        int32_t flag;  // the story flag of the target mode, 0 for none
        int32_t steps;
    };
    const Case cases[] = {{0, 0}, {1385, 2}, {1386, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        ASSERT_NE(StageWithPlayerInArea(20), nullptr);
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        g_Random15State = 1234;
        for (int32_t i = 0; i < c.steps; ++i) Random15();
        const uint32_t after = g_Random15State;
        g_Random15State = 1234;
        ASSERT_TRUE(LoadBooth());
        EXPECT_EQ(g_Random15State, after);
        EXPECT_EQ(org->stickyTargetMode, c.flag == 0 ? 0 : c.flag - 1384);
        TearDown();
        SetUp();
    }
}

// Loading weighs both machines' prize sets by the stage area the player stands in: areas 19 and 20 each
// leave out their one set, any other area keeps the sets the machines had.
TEST_P(CraneLoadLayouts, LoadingWeighsThePrizeSetsByTheAreaThePlayerStandsIn) {
    struct Case {
        int32_t area;
        int32_t never;  // the set this area never draws (-1: the machines keep set 0)
    };
    const Case cases[] = {{19, 2}, {20, 3}, {7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        std::set<int32_t> seen;
        for (int32_t load = 0; load < 6; ++load) {
            ASSERT_NE(StageWithPlayerInArea(c.area), nullptr);
            ASSERT_TRUE(LoadBooth());
            seen.insert(org->prizeSet[0]);
            seen.insert(org->prizeSet[1]);
            TearDown();
            SetUp();
        }
        if (c.never < 0) {
            EXPECT_EQ(seen, std::set<int32_t>{0});
        } else {
            EXPECT_EQ(seen.count(c.never), 0u);
            EXPECT_GT(seen.size(), 1u) << "the weighted sets are drawn";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneLoadLayouts, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "fps" + std::to_string(info.param);
                         });

TEST(CraneFiles, LayoutBlueprintAndMeshNames) {
    char path[128];
    struct Case {
        int32_t slot;
        const char* name;
    };
    const Case layouts[] = {
        {0, "data/minigame/ufo/layout_01_hina_01_s.bux_layout"},
        {5, "data/minigame/ufo/layout_02_big_03_s.bux_layout"},
        {17, "data/minigame/ufo/layout_06_fall_03_s.bux_layout"},
        {18, "data/minigame/ufo/layout_07_01_s.bux_layout"},
        {20, "data/minigame/ufo/layout_07_03_s.bux_layout"},
        {21, "data/minigame/ufo/layout_tenkei_start_s.bux_layout"},
        {22, "data/minigame/ufo/layout_tenkei_end_s.bux_layout"},
        {23, "data/minigame/ufo/layout_tenkei_right_s.bux_layout"},
    };
    for (const Case& c : layouts) {
        ASSERT_TRUE(UfoLayoutPath(c.slot, path, sizeof path)) << c.slot;
        EXPECT_STREQ(path, c.name);
    }
    EXPECT_FALSE(UfoLayoutPath(24, path, sizeof path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(UfoLayoutPath(0, path, 10));  // too short for the name: nothing half written is used

    EXPECT_STREQ(UfoBlueprintPath(5), "data/minigame/ufo/prizes_tobble.bux");
    EXPECT_STREQ(UfoBlueprintPath(27), "data/minigame/ufo/prizes_hito_nyan_normal_tenkei.bux");
    EXPECT_EQ(UfoBlueprintPath(28), nullptr);
    EXPECT_STREQ(UfoBlueprintPath(31), "data/minigame/ufo/ufo_arm.bux");
    EXPECT_EQ(UfoBlueprintPath(32), nullptr);

    const Case meshes[] = {{0, "data/minigame/ufo/prizes_piyo_y.gmd"}, {28, "data/minigame/ufo/ufo_body.gmd"},
                           {34, "data/minigame/ufo/window_prize_out.gmd"}, {46, "data/minigame/ufo/window_center.gmd"},
                           {75, "data/minigame/ufo/07.gmd"}, {79, "data/minigame/ufo/poster_piyo.gmd"}};
    for (const Case& c : meshes) {
        ASSERT_TRUE(UfoMeshPath(c.slot, path, sizeof path)) << c.slot;
        EXPECT_STREQ(path, c.name);
    }
    EXPECT_FALSE(UfoMeshPath(80, path, sizeof path));
}

}  // namespace
}  // namespace crane_test

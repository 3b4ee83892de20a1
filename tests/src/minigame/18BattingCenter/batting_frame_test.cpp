/*
 * Checks which frames (a position with axes) a stage supplies for pitcher, target wall, booths,
 * batter and cheering spots, and the geometry derived from them. Selecting a stage sets the global
 * g_BattingFrames and the getters then answer for that stage, so a test must select before it
 * asks. The fixture puts the old selection back afterwards.
 */
#include "src/minigame/18BattingCenter/batting_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/18BattingCenter/batting_game.h"
#include "src/minigame/18BattingCenter/batting_globals.h"

namespace {

class BattingFrames : public ::testing::Test {
protected:
    void SetUp() override { saved = g_BattingFrames; }
    void TearDown() override { g_BattingFrames = saved; }
    MGBattingFrameSelection saved;
};

void ExpectVec(const MGBattingVec& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

}  // namespace

TEST_F(BattingFrames, EachStageSelectsItsOwnFramesAndOtherStagesNone) {
    struct Case {
        int32_t stage;
        bool frames;
        uint32_t booths, spots;
    };
    // The two stages without frames come after two that have them, so they also show that the old
    // selection does not linger.
    constexpr Case kCases[] = {{111, true, 2, 4}, {5, true, 1, 0}, {7, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : kCases) {
        SelectBattingStageFramesOf(c.stage);
        EXPECT_EQ(GetPitcherFrame() != nullptr, c.frames) << c.stage;
        EXPECT_EQ(GetTargetWallFrame() != nullptr, c.frames) << c.stage;
        EXPECT_EQ(g_BattingFrames.booths != nullptr ? g_BattingFrames.booths->count : 0u, c.booths) << c.stage;
        EXPECT_EQ(GetCheerSpotCount(), c.spots) << c.stage;
        // A stage without booths or spots answers none instead of dividing by a zero count.
        EXPECT_EQ(GetBoothFrame(3) != nullptr, c.booths != 0) << c.stage;
        EXPECT_EQ(GetCheerSpot(5) != nullptr, c.spots != 0) << c.stage;
        MGBattingFrame batter;
        EXPECT_EQ(GetBatterFrame(0, &batter), c.booths != 0) << c.stage;
    }
}

TEST_F(BattingFrames, BoothIndexesWrapAndTheBatterStandsBesideTheBox) {
    SelectBattingStageFramesOf(111);
    // With two booths and four spots, 3 % 2 = 1 and 6 % 4 = 2, so the very same pointers come
    // back.
    EXPECT_EQ(GetBoothFrame(3), GetBoothFrame(1));
    EXPECT_EQ(GetCheerSpot(6), GetCheerSpot(2));
    const MGBattingFrame* booth = GetBoothFrame(0);
    ASSERT_NE(booth, nullptr);
    // Facing (0, -1): the X axis points to -x.
    ExpectVec(booth->z, 0, 0, -1, "facing");
    ExpectVec(booth->x, -1, 0, 0, "X");
    // The batter stands 0.8 along the booth's X axis, which points to -x here: 8.2 - 0.8 = 7.4.
    ExpectVec(GetBatterSpot(), 8.2f - 0.8f, 0, -7.4f, "batter spot");
    MGBattingFrame batter;
    ASSERT_TRUE(GetBatterFrame(1, &batter));
    ExpectVec(batter.position, 12.65f - 0.8f, 0, -7.4f, "batter frame of booth 1");
    ExpectVec(batter.z, 0, 0, -1, "the batter frame keeps the facing");
    // The first argument runs across the zone from -0.1 to +0.1 along the booth's X axis, the
    // second up from 0.8 to 1.0; as X points to -x, a first argument of 1 lands at 8.1.
    ExpectVec(GetStrikeZonePoint(*booth, 1.0f, 1.0f), 8.2f - 0.1f, 1.0f, -7.4f, "zone top corner");
    ExpectVec(GetStrikeZonePoint(*booth, 0.0f, 0.0f), 8.2f + 0.1f, 0.8f, -7.4f, "zone bottom corner");
}

TEST_F(BattingFrames, OnStage5ThePitcherAndTheTargetWallCoincide) {
    SelectBattingStageFramesOf(5);
    const MGBattingFrame* p = GetPitcherFrame();
    const MGBattingFrame* w = GetTargetWallFrame();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(w, nullptr);
    ExpectVec(p->position, w->position.x, w->position.y, w->position.z, "position");
    ExpectVec(p->z, w->z.x, w->z.y, w->z.z, "facing");
    ExpectVec(p->z, -1, 0, 0, "facing (-1, 0)");
}

TEST_F(BattingFrames, ACheeringHumanFacesTheBisectorOfItsTwoPoints) {
    MGBattingCheerSpot spot{};
    spot.position[0] = 2.0f;
    spot.position[2] = 1.0f;
    // One point far along +x, one near along +z: the unit directions count, not the distances.
    const MGBattingFrame f = MakeCheerSpotFrame(spot, {12.0f, 0, 1.0f, 1}, {2.0f, 0, 1.5f, 1});
    // Seen from (2, 1) in x and z the points lie at (10, 0) and (0, 0.5); as unit vectors these
    // add up to (1, 1), whose normalised parts are 0.7071.
    const float h = std::sqrt(0.5f);
    ExpectVec(f.z, h, 0, h, "facing");
    ExpectVec(f.x, h, 0, -h, "X");
    ExpectVec(f.position, 2.0f, 0, 1.0f, "position");
}

TEST_F(BattingFrames, TheGameObjectSelectsTheFramesOfTheCurrentStage) {
    SelectBattingStageFramesOf(111);
    MGBattingGlobals savedGlobals = g_Batting;
    g_Batting = MGBattingGlobals{};
    {
        // Construction alone must replace the selection of stage 111 made above. The inner block
        // ends the game before g_Batting is restored.
        MGBattingGame game;  // no stage is running here
        EXPECT_EQ(GetPitcherFrame(), nullptr);
        EXPECT_EQ(GetCheerSpotCount(), 0u);
    }
    g_Batting = savedGlobals;
}

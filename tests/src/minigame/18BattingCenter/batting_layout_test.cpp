/*
 * Starts the batting courses on the fixture's field and checks which targets are placed, which
 * textures the slots show and which targets a straight cast meets. The tests fill the field
 * through a course rule's Start, except the last, which calls BuildLayout directly. Listed takes
 * points in board coordinates and carries them through the field's placement, so one point finds
 * the same panel wherever the course stands.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_frame.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_rule.h"
#include "tests/src/minigame/18BattingCenter/batting_target_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

class BattingLayouts : public batting_test::BattingBoard {
protected:
    // Sets the course up the way a game start does: through the course rule.
    void StartCourse(int32_t kind) {
        // The new rule is created before reset destroys the previous one, so a test may start a
        // second course. A failed ASSERT leaves this helper alone; the test body goes on.
        rule.reset(MGBattingRule::Create(kind));
        ASSERT_NE(rule, nullptr);
        rule->Start();
    }
    void TearDown() override {
        rule.reset();
        batting_test::BattingBoard::TearDown();
    }
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> out;
        for (const auto& t : field->targets) out.push_back(t->number);
        return out;
    }
    // The numbers listed by a cast straight at board point (x, y).
    std::vector<int32_t> Listed(float x, float y) {
        MGBattingHitList list;
        const MGBattingMatrix& p = field->placement;
        const MGBattingVec at = p.Apply({x, y, 0, 1});
        // Row 2 of the placement serves as the board's normal, so the segment stays square to the
        // panels however the course is turned. Negative numbers, the bonus (-2) and the billboard
        // (-3), are dropped below.
        field->CastSegment(list, at + p.Row(2) * 10.0f, at - p.Row(2) * 10.0f);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.count; ++i)
            if (list.entries[i].target->number >= 0) out.push_back(list.entries[i].target->number);
        return out;
    }
    std::unique_ptr<MGBattingRule> rule;
};

}  // namespace

TEST_F(BattingLayouts, TheEasyCourseShowsThreePanelsABonusAndTheBillboard) {
    StartCourse(0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2, -2, -3}));
    EXPECT_EQ(field->boardModel, resource->boardModels[0]);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(field->slotTextures[i], 109 + i) << "marker textures 9-11";
    EXPECT_EQ(field->slotTextures[3], -1);
    EXPECT_EQ(field->CountStanding(kTargetMain), 3u);
    // A knocked-down target stays in the field's list, so -2 is still among the numbers above.
    EXPECT_EQ(field->CountStanding(kTargetBonus), 0u) << "the rule knocks the bonus down";
    EXPECT_EQ(field->CountStanding(kTargetBillboard), 1u);
    EXPECT_EQ(Listed(-4.5f, 1.0f), (std::vector<int32_t>{0}));
    EXPECT_EQ(Listed(4.5f, 1.0f), (std::vector<int32_t>{2}));
}

TEST_F(BattingLayouts, ATargetWithoutItsMarkerIsLeftOutAndTheRestArePlaced) {
    // The easy course takes markers 9 to 11 for numbers 0 to 2, so this loses number 1. The hard
    // course takes markers 0 to 8 and is not affected by it. The remaining targets keep their
    // numbers; the gap is not closed.
    resource->markers[10] = nullptr;
    StartCourse(0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 2, -2, -3}));
    resource->markers[4] = nullptr;
    StartCourse(2);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8, -2, -2, -2, -2, -3}));
    EXPECT_EQ(field->slotTextures[4], -1) << "the empty cell shows nothing";
}

TEST_F(BattingLayouts, TheNormalCoursesLShapedTargetsAreHitThroughEitherRectangle) {
    StartCourse(1);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2, 3, 4, -2, -2, -3}));
    struct Case {
        float x, y;
        int32_t number;
    };
    constexpr Case kCases[] = {{-4.0f, 0.5f, 0},  {-1.0f, 1.5f, 0},  {4.0f, 0.5f, 1},  {1.0f, 1.5f, 1},
                               {-1.0f, -1.0f, 2}, {-4.0f, 0.0f, 2},  {1.0f, -1.0f, 3}, {4.0f, 0.0f, 3},
                               {0.0f, 0.0f, 4},   {-1.5f, 0.5f, 4}};
    for (const Case& c : kCases) EXPECT_EQ(Listed(c.x, c.y), (std::vector<int32_t>{c.number})) << c.x << ", " << c.y;
}

TEST_F(BattingLayouts, TheHardCardsCentreCellLosesWhereItOverlapsItsNeighbours) {
    StartCourse(2);
    struct Case {
        float x, y;
        int32_t number;
    };
    // Numbers run in rows of three from the top left, so 4 has 1 above, 7 below, 3 to its left and
    // 5 to its right. The points near the centre must list that neighbour alone, without 4.
    constexpr Case kCases[] = {{0.0f, 0.0f, 4}, {0.0f, 0.5f, 1}, {0.0f, -0.5f, 7}, {2.25f, 0.0f, 5},
                               {-2.25f, 0.0f, 3}, {-4.0f, 1.0f, 0}, {4.0f, -1.0f, 8}};
    for (const Case& c : kCases) EXPECT_EQ(Listed(c.x, c.y), (std::vector<int32_t>{c.number})) << c.x << ", " << c.y;
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(field->slotTextures[i], 100 + i) << "marker textures 0-8";
}

// The cage's set-up places the course on the batting stage's target wall; the billboard does not move with it.
TEST_F(BattingLayouts, TheCourseStandsOnTheStagesTargetWallAndTheBillboardInWorldCoordinates) {
    // The frame selection matters while the cage is placed; it is put back before an ASSERT can
    // leave the test and carry it into later ones.
    const MGBattingFrameSelection savedFrames = g_BattingFrames;
    SelectBattingStageFramesOf(kBattingStageId);
    PlaceBattingCage();
    g_BattingFrames = savedFrames;
    StartCourse(0);
    EXPECT_EQ(Listed(-4.5f, 1.0f), (std::vector<int32_t>{0})) << "the panels move with the course";
    // Straight down the cage toward the wall at (10.7, 4.73, -25.8): the panels 0.4 m in front of it.
    struct Case {
        float x, y;
        int32_t number;
    };
    // Board point (-4.5, 1) becomes (10.7 - 4.5, 4.73 + 1) in the world, and the panels' depth is
    // -25.8 + 0.4 = -25.4.
    constexpr Case kCases[] = {{10.7f - 4.5f, 5.73f, 0}, {10.7f, 5.73f, 1}, {10.7f + 4.5f, 5.73f, 2}};
    for (const Case& c : kCases) {
        MGBattingHitList wall;
        ASSERT_TRUE(field->CastSegment(wall, {c.x, c.y, -8.0f, 1}, {c.x, c.y, -40.0f, 1})) << c.number;
        ASSERT_GE(wall.count, 1) << c.number;
        EXPECT_EQ(wall.entries[0].target->number, c.number);
        EXPECT_NEAR(wall.finalPoint.z, -25.4f, 1e-4f) << c.number;
    }
    MGBattingHitList list;
    ASSERT_TRUE(field->CastSegment(list, {10, 12, 0, 1}, {10, 12, -40, 1}));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].target->number, -3);
    EXPECT_NEAR(list.finalPoint.z, -29.4f, 1e-4f);
    MGBattingHitList moved;
    field->CastSegment(moved, {12, 12, 0, 1}, {12, 12, -40, 1});
    EXPECT_NEAR(moved.finalPoint.x, 12.0f, 1e-4f) << "not shifted by the placement";
}

TEST_F(BattingLayouts, TheUltraHardCardsCellsOverlapAndBothAreListedNearestFirst) {
    // The card draws on a render texture, which needs graphics. This local ends with the test
    // body, before TearDown, hence the explicit Clear at the end.
    zelk_test::ScopedGraphics graphics(false);
    StartCourse(3);
    ASSERT_EQ(field->targets.size(), 25u + 6u + 1u);
    EXPECT_EQ(field->flaps.size(), 25u);
    EXPECT_NE(field->overlayTexture, -1);
    EXPECT_EQ(field->slotTextures[0], field->overlayTexture);
    EXPECT_EQ(field->flags & (kBattingFieldMoviesOn | kBattingFieldNoOverlay), 0) << "no hit movies, overlay shown";
    // Row 2, between columns 2 and 3; then between rows 1 and 2 of column 0.
    EXPECT_EQ(Listed(2.754f * 3 - 6.885f, 1.06f * 2 - 1.7f + 0.53f), (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(Listed(-6.0f, 1.06f * 3 - 1.7f), (std::vector<int32_t>{5, 10}));
    EXPECT_EQ(Listed(-6.0f + 1.377f, 1.06f * 4 - 1.7f + 0.53f), (std::vector<int32_t>{0}));
    const auto* cell = dynamic_cast<const MGBattingTargetPannel*>(field->FindByNumber(13));
    ASSERT_NE(cell, nullptr);
    // Cell 13 is row 2, column 3 of a 5 by 5 card: left 3/5, top 2/5, bottom 3/5 of the texture.
    EXPECT_FLOAT_EQ(cell->flap.rect[0], 0.6f);
    EXPECT_FLOAT_EQ(cell->flap.rect[1], 0.4f);
    EXPECT_FLOAT_EQ(cell->flap.rect[3], 0.6f);
    field->Clear();  // the card's texture goes with the graphics layer
    EXPECT_EQ(field->overlayTexture, -1);
}

TEST_F(BattingLayouts, WithoutTheCardsRenderTextureNothingIsPlaced) {
    EXPECT_EQ(field->BuildLayout(3, g_Batting.coursePlacement), 0);
    EXPECT_TRUE(field->targets.empty());
    EXPECT_NE(field->flags & kBattingFieldMoviesOn, 0);
}

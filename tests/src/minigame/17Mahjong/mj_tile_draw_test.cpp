/*
 * Checks how tile display slots move, where hands and rivers lay their tiles, which face a tile
 * shows and what render state each draw uses. Motion tests give a slot a target and step the
 * updates one frame at a time; layout tests first fill the seat lists of the global table. Draw
 * tests run the tile pass under a recording context and read globals or a hook that the drawing
 * code reports to. Slots and table are shared by all of this, so the fixture resets them around
 * each test, while a test that replaces a manager, the display size, the random state or the draw
 * hook puts that back itself.
 */
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_constants.h"
#include "src/minigame/17Mahjong/mj_tile_keys.h"
#include "src/fighter/name_key.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "tests/support/recording_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "src/cse/sprite_manager.h"

#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

class MjSlotMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        MjTileSlotsReset();
    }
    void TearDown() override {
        MjTileSlotsReset();
        MjTableReset();
    }
    // Makes a target that differs from the default pose only in x and the angle, so a move to it
    // also carries the other fields to their defaults.
    static MjSlotPose At(float x, int32_t angle = 0) {
        MjSlotPose p;
        p.x = x;
        p.angle = angle;
        return p;
    }
};

TEST_F(MjSlotMotionTest, ATenFrameLinearMoveStepsATenthAFrameAndEndsOnTheEleventhUpdate) {
    // The slot starts at x = 0 after the reset, so each of the ten frames adds 1.0.
    MjMoveSlot(7, At(10.0f), 0, 10, kMjSlotLinear);
    EXPECT_EQ(MjSlotMoving(7), 1);
    for (int32_t f = 1; f <= 10; ++f) {
        MjSlotsUpdate();
        EXPECT_NEAR(g_MjDisplaySlots[7].x, float(f), 1e-4) << f;
        // On the tenth update x has already reached 10, yet the move still counts as running; the
        // next update is the one that turns the slot idle. Code that waits for a move of n frames
        // therefore waits n + 1 updates.
        EXPECT_EQ(MjSlotMoving(7), 1) << f;
    }
    MjSlotsUpdate();
    EXPECT_EQ(MjSlotMoving(7), 0);
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[7].x, 10.0f);
    EXPECT_EQ(g_MjDisplaySlots[7].state, kMjSlotIdle);
}

TEST_F(MjSlotMotionTest, EaseOutStartsFastAndEaseInSlowBothFromZeroToOne) {
    struct Case {
        int32_t mode;
        bool fasterThanLinearEarly;
    };
    for (const Case c : {Case{kMjSlotEaseOut, true}, Case{kMjSlotEaseIn, false}}) {
        EXPECT_NEAR(MjMoveFraction(c.mode, 0, 20), 0.0f, 1e-5) << c.mode;
        EXPECT_NEAR(MjMoveFraction(c.mode, 20, 20), 1.0f, 1e-5) << c.mode;
        const float early = MjMoveFraction(c.mode, 2, 20);
        // A linear move would be at 2 / 20 = 0.1 here, so this one value tells the two curves
        // apart.
        EXPECT_EQ(early > 0.1f, c.fasterThanLinearEarly) << c.mode << " " << early;
        float last = 0.0f;
        for (int32_t e = 1; e <= 20; ++e) {
            const float t = MjMoveFraction(c.mode, e, 20);
            EXPECT_GE(t, last) << c.mode << " " << e;  // never turns back
            last = t;
        }
    }
}

TEST_F(MjSlotMotionTest, ATurnGoesTheShortWayRoundThroughZero) {
    // Angles are 16-bit with 0x10000 as the full turn. From 0xF000 to 0x1000 the way up through
    // zero is 0x2000 and the way down is 0xE000, so the short way takes four steps of 0x800.
    MjPlaceSlot(3, 0.0f, 0.0f, 0.0f, 0xF000, true);
    MjSlotsUpdate();
    MjMoveSlot(3, At(0.0f, 0x1000), 0, 4, kMjSlotLinear);
    // The second step reaches 0x10000, which must be stored as 0x0000 for the comparison to hold.
    const int32_t expected[4] = {0xF800, 0x0000, 0x0800, 0x1000};
    for (int32_t f = 0; f < 4; ++f) {
        MjSlotsUpdate();
        EXPECT_EQ(g_MjDisplaySlots[3].angle, expected[f]) << f;
    }
}

TEST_F(MjSlotMotionTest, AShownSlotIsVisibleAtOnceAndAHiddenOneIsDrawnUntilTheNextUpdate) {
    MjShowSlot(20);
    EXPECT_TRUE(MjSlotDrawn(20));
    MjSlotsUpdate();
    MjHideSlot(20);
    // The two queries differ between a hide and the next update: one tells what the current frame
    // draws, the other already follows the request.
    EXPECT_TRUE(MjSlotDrawn(20)) << "still drawn this frame";
    EXPECT_FALSE(MjSlotVisible(20)) << "but on its way out";
    MjSlotsUpdate();
    EXPECT_FALSE(MjSlotDrawn(20));
    MjShowSlot(21);
    MjHideSlot(21);  // shown and hidden in one frame
    MjSlotsUpdate();
    EXPECT_FALSE(MjSlotDrawn(21));
    // The highlight copy and its tile can both be shown.
    MjShowSlot(5);
    // The copy has a slot of its own, at the tile's id plus the base, so showing it does not take
    // the place of the tile.
    MjShowSlot(5 + kMjHighlightSlotBase);
    MjSlotsUpdate();
    EXPECT_TRUE(MjSlotDrawn(5));
    EXPECT_TRUE(MjSlotDrawn(5 + kMjHighlightSlotBase));
}

TEST_F(MjSlotMotionTest, ADelayedMoveWaitsItsFramesThenMoves) {
    // The last argument is the delay. Three updates leave the slot where it is, the fourth makes
    // the first of two steps (4.0 / 2 = 2.0), the fifth arrives and the sixth ends the move. A
    // waiting slot already counts as moving.
    MjMoveSlotDelayed(9, At(4.0f), 0, 2, kMjSlotLinear, 3);
    for (int32_t f = 0; f < 3; ++f) {
        MjSlotsUpdate();
        EXPECT_FLOAT_EQ(g_MjDisplaySlots[9].x, 0.0f) << f;
        EXPECT_EQ(MjSlotMoving(9), 1) << f;
    }
    MjSlotsUpdate();
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[9].x, 2.0f);
    MjSlotsUpdate();
    MjSlotsUpdate();
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[9].x, 4.0f);
    EXPECT_EQ(MjSlotMoving(9), 0);
}

TEST_F(MjSlotMotionTest, FacesFollowTheKindTheRedFiveRuleAndTheDoraRing) {
    // A tile id is its kind times four plus the copy: 16 and 17 are both kind 4, and only copy 0
    // can be the red five. In the same way 88 is kind 22, copy 0.
    const int32_t red5m = 16, plain5m = 17;
    struct Case {
        int32_t tile;
        bool following, redRule;
        int32_t face;
    };
    // With the second field set, the face is that of the next kind in its ring, which is how an
    // indicator names its dora. The suits wrap after nine kinds, the winds from 30 to 27 and the
    // dragons from 33 to 31. Ids from 136 (34 kinds of four) on give face 34 whatever the other
    // fields are.
    const Case cases[] = {
        {red5m, false, true, 35},    // the red face while the rule is on
        {red5m, false, false, 4},    // the plain five without it
        {plain5m, false, true, 4},
        {88, false, true, 37},       // red 5p
        {8 * 4, true, false, 0},     // 9m: its dora is 1m
        {30 * 4, true, false, 27},   // North: East
        {33 * 4, true, false, 31},   // the last dragon: the first
        {136, false, false, 34},     // past the tiles
        {239, true, true, 34},
    };
    for (const Case& c : cases) {
        // The face lookup reads the rule from the table, so it has to be set before each call.
        g_MjTable.rules.options = c.redRule ? kMjRuleRedFives : 0;
        EXPECT_EQ(MjFaceOf(c.tile, c.following), c.face) << c.tile;
    }
}

TEST_F(MjSlotMotionTest, ARiverPastEighteenTilesGoesOnInTheFourthRowWithoutLimit) {
    std::vector<int32_t> river(30, 0);
    const MjSlotPose first = MjRiverPose(0, river.data(), 30, 0);
    struct Case {
        int32_t n, row, column;
    };
    // The row is n / 6 but stops at 3, and the column is what remains: 17 gives row 2, column 5,
    // while 24 stays in row 3 with column 24 - 18 = 6.
    for (const Case c : {Case{5, 0, 5}, Case{6, 1, 0}, Case{17, 2, 5}, Case{18, 3, 0}, Case{24, 3, 6}, Case{29, 3, 11}}) {
        const MjSlotPose p = MjRiverPose(0, river.data(), 30, c.n);
        EXPECT_NEAR(p.x - first.x, 1.67f * float(c.column), 1e-4) << c.n;
        EXPECT_NEAR(p.y - first.y, -2.3f * float(c.row), 1e-4) << c.n;
    }
    // The seat on the right lays its rows along the other axis.
    const MjSlotPose right0 = MjRiverPose(1, river.data(), 30, 0);
    // Tile 7 is row 1, column 1, so one step along the row shows in y and one step between rows
    // shows in x.
    const MjSlotPose right7 = MjRiverPose(1, river.data(), 30, 7);
    EXPECT_NEAR(right7.y - right0.y, 1.67f, 1e-4);
    EXPECT_NEAR(right7.x - right0.x, 2.3f, 1e-4);
}

TEST_F(MjSlotMotionTest, TheRiichiTileLiesSidewaysAndPushesTheRestOfItsRowHalfATileOn) {
    std::vector<int32_t> river(10, 0);
    // The low bits hold the tile id and 0x100 marks the discard that declared riichi.
    river[2] = 40 | 0x100;
    const MjSlotPose plain1 = MjRiverPose(0, river.data(), 10, 1);
    const MjSlotPose riichi = MjRiverPose(0, river.data(), 10, 2);
    const MjSlotPose after = MjRiverPose(0, river.data(), 10, 3);
    const MjSlotPose nextRow = MjRiverPose(0, river.data(), 10, 6);
    EXPECT_EQ(riichi.angle, 0x4000);
    // The sideways tile takes half a unit more room than an upright one. Its own centre moves on
    // by half of that, 0.25, and the tiles after it in the row by the full 0.5.
    EXPECT_NEAR(riichi.x - plain1.x, 1.67f + 0.25f, 1e-4);
    EXPECT_NEAR(riichi.z - plain1.z, 0.01f, 1e-5);
    EXPECT_NEAR(after.x - plain1.x, 2 * 1.67f + 0.5f, 1e-4);
    EXPECT_EQ(after.angle, 0);
    std::vector<int32_t> plain(10, 0);
    // Tile 6 opens the second row, so it must lie exactly where it would in a river without a
    // riichi tile.
    EXPECT_NEAR(nextRow.x, MjRiverPose(0, plain.data(), 10, 6).x, 1e-5) << "the next row starts straight";
}

TEST_F(MjSlotMotionTest, AThrownTileFliesIntoItsRiverPlaceWithinItsSmallOffset) {
    MjSeatTilesClear(&g_MjTable.seatTiles[2]);
    // The discard is in the list before the throw because its place in the river follows from its
    // index there: tile 30 is at index 2.
    for (int32_t id : {10, 20, 30}) MjListPush(&g_MjTable.seatTiles[2].discards, id);
    MjThrowDiscard(2, 30, 10);
    EXPECT_TRUE(MjSlotDrawn(30));
    EXPECT_EQ(MjSlotMoving(30), 1);
    // Ten frames of flight and the update that ends the move.
    for (int32_t f = 0; f < 11; ++f) MjSlotsUpdate();
    EXPECT_EQ(MjSlotMoving(30), 0);
    const MjTileList& r = g_MjTable.seatTiles[2].discards;
    const MjSlotPose want = MjRiverPose(2, r.entries, r.count, 2);
    // The throw may land a little off the exact place, by up to 0.04 along the row and 0.08 across
    // it, but its height has to match.
    EXPECT_NEAR(g_MjDisplaySlots[30].x, want.x, 0.04f + 1e-4);  // along the row
    EXPECT_NEAR(g_MjDisplaySlots[30].y, want.y, 0.08f + 1e-4);  // across it
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[30].z, want.z);
}

TEST_F(MjSlotMotionTest, AHandRowStepsAlongItsSeatAndOnlyThePlayerOrAnOpenedHandShowsItsFaces) {
    g_MjTable.humanSeat = 0;
    // Each call numbers its copies from 0 again, so two hands that share a kind would hold the
    // same tile ids. A tile has one display slot, and the second layout would then move tiles of
    // the first.
    mj_test::SetHand(0, "123m456m789s11p23p");
    mj_test::SetHand(2, "789m123s456s44p55p");  // tiles of its own
    const MjTileList& mine = g_MjTable.seatTiles[0].hand;
    const MjTileList& theirs = g_MjTable.seatTiles[2].hand;
    MjLayoutSeat(0, 0, 0, 0);
    MjLayoutSeat(2, 0, 0, 0);
    const MjDisplaySlot& first = g_MjDisplaySlots[mine.entries[0]];
    for (int32_t i = 1; i < mine.count; ++i) {
        EXPECT_NEAR(g_MjDisplaySlots[mine.entries[i]].x - first.x, 1.57f * float(i), 1e-4) << i;
        EXPECT_FLOAT_EQ(g_MjDisplaySlots[mine.entries[i]].y, first.y) << i;
        EXPECT_TRUE(MjSlotDrawn(mine.entries[i]));
    }
    EXPECT_NE(first.a, 0) << "the player's row leans toward the player";
    // Each row begins where the start-up template of its side puts the first tile (seat 2 sits at the far side).
    for (const auto& [slot, side] : {std::pair{&first, 0}, std::pair{static_cast<const MjDisplaySlot*>(&g_MjDisplaySlots[theirs.entries[0]]), 2}}) {
        EXPECT_FLOAT_EQ(slot->x, mng_mahjong::g_MjHandTemplates[side].position[0]) << side;
        EXPECT_FLOAT_EQ(slot->y, mng_mahjong::g_MjHandTemplates[side].position[1]) << side;
        EXPECT_FLOAT_EQ(slot->z, mng_mahjong::g_MjHandTemplates[side].position[2]) << side;
    }
    for (int32_t position = 0; position < 4; ++position) {
        const int32_t river[1] = {0};
        // A river of one tile gives the starting place of that side, free of any row or riichi
        // offset.
        const MjSlotPose p = MjRiverPose(position, river, 1, 0);
        EXPECT_FLOAT_EQ(p.x, mng_mahjong::g_MjDiscardTemplates[position].position[0]) << position;
        EXPECT_FLOAT_EQ(p.y, mng_mahjong::g_MjDiscardTemplates[position].position[1]) << position;
    }
    const MjDisplaySlot& across = g_MjDisplaySlots[theirs.entries[1]];
    EXPECT_EQ(across.a, 0) << "another seat's row shows its backs";
    EXPECT_NEAR(across.x - g_MjDisplaySlots[theirs.entries[0]].x, -1.57f, 1e-4) << "the far seat's row runs the other way";
    // Opening the hand: every tile waits its turn, then the row lies open.
    MjLayoutSeat(2, 4, 30, 10);
    for (int32_t i = 0; i < theirs.count; ++i) {
        const MjDisplaySlot& slot = g_MjDisplaySlots[theirs.entries[i]];
        // The first tile sets off at once and tile i waits 10 * i frames, so tile 3 waits 30. No
        // update has run yet, which is why the tilt of the open row is read from the end pose and
        // not from the current one.
        EXPECT_EQ(slot.state, i == 0 ? kMjSlotLinear : kMjSlotDelayed) << i;
        if (i > 0) { EXPECT_EQ(slot.delay, 10 * i) << i; }
        EXPECT_NE(slot.end.a, 0) << i;
    }
}

TEST_F(MjSlotMotionTest, TheShuffledRowKeepsTheLastTileLastAndLeavesOneGap) {
    g_MjTable.humanSeat = 0;
    mj_test::SetHand(1, "123m456m789s11p23p");
    const MjTileList& hand = g_MjTable.seatTiles[1].hand;
    MjLayoutSeat(1, 0, 0, 0);
    // Taken from the plain layout before any shuffle, as it is the origin that the place numbers
    // below are measured from.
    const float start = g_MjDisplaySlots[hand.entries[0]].y;  // place 0 of the row (seat 1 runs along y)
    for (int32_t seed : {3, 4, 5}) {
        // A fixed seed makes each shuffle repeatable.
        g_Random15State = seed;
        MjLayoutSeat(1, 7, 0, 0);
        std::vector<int32_t> place;
        // Turns the distance from the start of the row back into a place number; rounding absorbs
        // the float error of the 1.57 spacing.
        for (int32_t i = 0; i < hand.count; ++i) place.push_back(int32_t(std::lround((g_MjDisplaySlots[hand.entries[i]].y - start) / 1.57f)));
        // The 13 tiles share places 0 to 13, which leaves one place empty, and the last tile must
        // be at 13.
        EXPECT_EQ(place.back(), hand.count) << "the last tile stays last, after the gap's place";
        std::vector<int32_t> sorted = place;
        std::sort(sorted.begin(), sorted.end());
        // In a sorted list two tiles on the same place would be neighbours, so finding no equal
        // pair means that no place is used twice.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "one tile a place";
        EXPECT_GE(sorted.front(), 0);
        // The row compared with is 1, 2, ... 13: the tiles in hand order with the gap in front,
        // which also ends at place 13.
        EXPECT_NE(place, [&] {
            std::vector<int32_t> straight;
            for (int32_t i = 0; i < hand.count; ++i) straight.push_back(i + 1);
            return straight;
        }()) << seed << ": shuffled";
    }
    g_Random15State = 0;
}

TEST_F(MjSlotMotionTest, TheDrawnTileLiesApartAtTheEndOfTheRowOrSlidesIntoIt) {
    g_MjTable.humanSeat = 0;
    mj_test::SetHand(0, "123m456m789s11p23p4p");  // 14 tiles: the last is the drawn one
    const MjTileList& hand = g_MjTable.seatTiles[0].hand;
    const int32_t drawn = hand.entries[hand.count - 1];
    MjLayoutSeat(0, 0, 0, 0);
    const float x0 = g_MjDisplaySlots[hand.entries[0]].x;
    struct Case {
        int32_t how;
        float steps;
        bool moving;
    };
    // The steps are counted in tile spacings from the first tile. The 13 tiles before the drawn
    // one fill places 0 to 12, so 13.0 closes up to the row and 13.5 leaves half a tile free. Ways
    // 0 and 1 place the tile at once, and ways 2 and 3 slide it there.
    for (const Case c : {Case{0, 13.5f, false}, Case{1, 14.5f, false}, Case{2, 14.0f, true}, Case{3, 13.0f, true}}) {
        MjPlaceDrawnTile(drawn, 0, c.how);
        EXPECT_EQ(MjSlotMoving(drawn), c.moving ? 1 : 0) << c.how;
        // Seven updates are enough for the sliding cases to arrive, and they leave the placed ones
        // where they are.
        for (int32_t f = 0; f < 7; ++f) MjSlotsUpdate();
        EXPECT_NEAR(g_MjDisplaySlots[drawn].x - x0, 1.57f * c.steps, 1e-4) << c.how;
        EXPECT_NE(g_MjDisplaySlots[drawn].a, 0) << "the player's own tile faces the player";
    }
}

TEST_F(MjSlotMotionTest, AShadowPointLiesOnTheTablePlaneAlongTheLight) {
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};  // y = 0
    const float light[4] = {0.2f, 1.0f, 0.3f, 0.0f};  // a direction
    float m[16];
    MjShadowMatrix(plane, light, m);
    for (const auto& p : {std::array<float, 3>{0.0f, 2.0f, 0.0f}, std::array<float, 3>{1.0f, 0.5f, -3.0f}}) {
        float out[4] = {};
        const float in[4] = {p[0], p[1], p[2], 1.0f};
        // The point is a row vector multiplied from the left, and the result is homogeneous, so x,
        // y and z count only after division by the fourth component.
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t k = 0; k < 4; ++k) out[j] += in[k] * m[k * 4 + j];
        ASSERT_NE(out[3], 0.0f);
        EXPECT_NEAR(out[1] / out[3], 0.0f, 1e-5) << "on the plane";
        // Moved back along the light by the point's height.
        EXPECT_NEAR(out[0] / out[3], p[0] - 0.2f * p[1], 1e-5);
        // For the point (0, 2, 0) the shadow falls at x = 0 - 0.2 * 2 = -0.4 and z = 0 - 0.3 * 2 =
        // -0.6.
        EXPECT_NEAR(out[2] / out[3], p[2] - 0.3f * p[1], 1e-5);
    }
}

TEST_F(MjSlotMotionTest, EachSubPassTakesTheTilesItsTranslucencyAndAlphaCallFor) {
    struct Case {
        uint32_t flags;
        float alpha;
        bool shadowOpaque, shadowTranslucent, opaque, depth, translucent;
    };
    // The translucent flag alone chooses the shadow pass, while the colour pass also depends on
    // alpha: a flagged tile goes to the translucent pass only when its alpha is between 0 and 1.
    // Without the flag alpha plays no part.
    const Case cases[] = {
        {0, 1.0f, true, false, true, true, false},
        {kMjPoseTranslucent, 1.0f, false, true, true, true, false},   // a trail copy at full strength
        {kMjPoseTranslucent, 0.5f, false, true, false, true, true},
        {kMjPoseTranslucent, 0.0f, false, true, false, false, false}, // faded out: nothing but its shadow record
        {kMjPoseUnlit, 0.3f, true, false, true, true, false},          // opaque whatever its alpha
    };
    for (const Case& c : cases) {
        MjDrawRecord r;
        r.poseFlags = c.flags;
        r.pose.alpha = c.alpha;
        // Prepares the record, including its lit mark, so it has to run before the passes are
        // asked about it.
        MjSlotMatrix(10, false, &r, 1.0f);
        EXPECT_EQ(MjTileInPass(r, kMjPassShadowOpaque), c.shadowOpaque) << c.flags << " " << c.alpha;
        EXPECT_EQ(MjTileInPass(r, kMjPassShadowTranslucent), c.shadowTranslucent) << c.flags << " " << c.alpha;
        EXPECT_EQ(MjTileInPass(r, kMjPassOpaque), c.opaque) << c.flags << " " << c.alpha;
        EXPECT_EQ(MjTileInPass(r, kMjPassDepth), c.depth) << c.flags << " " << c.alpha;
        EXPECT_EQ(MjTileInPass(r, kMjPassTranslucent), c.translucent) << c.flags << " " << c.alpha;
        EXPECT_EQ(r.lit, (c.flags & kMjPoseUnlit) == 0 ? 1 : 0);
    }
}

TEST_F(MjSlotMotionTest, ASlotsMatrixPlacesItsModelAtThePoseAndPicksItsFace) {
    g_MjTable.rules.options = kMjRuleRedFives;
    MjDrawRecord r;
    r.pose.x = 3.0f;
    r.pose.y = -2.0f;
    r.pose.z = 0.5f;
    MjSlotMatrix(16, false, &r, 1.0f);  // the red 5m
    EXPECT_EQ(r.ready, 1);
    EXPECT_EQ(r.face, 35);
    // Elements 12 to 14 hold the translation, which at scale 1 is the pose's position unchanged.
    EXPECT_FLOAT_EQ(r.matrix[12], 3.0f);
    EXPECT_FLOAT_EQ(r.matrix[13], -2.0f);
    EXPECT_FLOAT_EQ(r.matrix[14], 0.5f);
    MjSlotMatrix(16 + kMjHighlightSlotBase, false, &r, 1.0f);
    EXPECT_EQ(r.face, 35) << "the highlight copy shows its tile's face";
    MjSlotMatrix(kMjStickSlotBase + 1, false, &r, 1.0f);
    EXPECT_EQ(r.face, -1) << "a stick has no face";
    // At the table's scale the place is scaled down and the table's z axis stood up.
    r.pose.x = 68.0f;
    r.pose.y = 136.0f;
    r.pose.z = 0.0f;
    MjSlotMatrix(16, false, &r, kMjTableScale);
    // The scale is 1 / 68, so x = 68 becomes 1 and y = 136 becomes 2. That 2 has to appear in
    // element 14, with either sign, and none of it in element 13.
    EXPECT_NEAR(r.matrix[12], 1.0f, 1e-5);
    EXPECT_NEAR(std::fabs(r.matrix[13]) + std::fabs(r.matrix[14]), 2.0f, 1e-5);
    EXPECT_NEAR(r.matrix[13], 0.0f, 1e-5) << "the table's y runs along the world's depth";
}

// The root has no work of its own; it only gives the slot owner and the trails a parent.
constexpr MjTaskOps kTrailRootOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

TEST_F(MjSlotMotionTest, AMoveWithATrailLeavesAFadingCopyEveryPeriod) {
    MjTaskSystemInit();
    void* root = MjTaskCreateRoot(&kTrailRootOps, 8);
    // With the slot owner in the tree, a task pass advances the slots, so this test does not call
    // their update directly.
    MjTileSlotsCreate(root);  // the slot owner task
    const int32_t before = g_MjTrailsStarted;
    // Bit 0x10 turns the trail on, the byte at bit 8 is its period and the one at bit 16 the life
    // of a copy, which makes 0x60210 here.
    const uint32_t flags = 0x10 | (2u << 8) | (6u << 16);  // a trail every 2 frames, each lasting 6
    MjShowSlot(40);
    MjMoveSlot(40, At(10.0f), flags, 10, kMjSlotLinear);
    // Ten steps of the move and the update that ends it.
    for (int32_t f = 0; f < 11; ++f) MjTaskRunUpdate();
    EXPECT_EQ(g_MjTrailsStarted - before, 5) << "at frames 2, 4, 6, 8 and 10 of the move";
    EXPECT_EQ(g_MjDisplaySlots[40].poseFlags & 0x30u, 0u) << "the trail ends with the move";
    // Far longer than a copy lasts, to show that a finished move starts no more of them.
    for (int32_t f = 0; f < 20; ++f) MjTaskRunUpdate();
    EXPECT_EQ(g_MjTrailsStarted - before, 5);
    // One copy: translucent from its first update, fading to its end.
    MjDrawRecord record;
    record.pose.alpha = 0.8f;
    // A life of 4 frames takes a quarter of the starting alpha at each update: 0.8 becomes 0.6 and
    // then 0.4.
    MjTrailTask* trail = MjStartTrail(root, record, 40, 4);
    ASSERT_NE(trail, nullptr);
    MjTaskRunUpdate();
    EXPECT_EQ(trail->record.poseFlags & 3u, 2u);
    EXPECT_NEAR(trail->record.pose.alpha, 0.6f, 1e-5);
    MjTaskRunUpdate();
    EXPECT_NEAR(trail->record.pose.alpha, 0.4f, 1e-5);
    // A trail is a task and needs a parent, so without one none is started.
    EXPECT_EQ(MjStartTrail(nullptr, record, 40, 4), nullptr);
    MjTaskSystemShutdown();
}

}  // namespace

namespace {

TEST_F(MjSlotMotionTest, AScreenTileSitsAtItsPixelAndATileIdPastTheTilesShowsItsBack) {
    const float screen[2] = {1280.0f, 720.0f};
    struct Case {
        int32_t tile;
        float x, y, size;
        int32_t a, face;
    };
    const Case cases[] = {
        {40, 640.0f, 360.0f, 1.0f, 0, 10},    // the centre of the screen, face up (kind 10)
        {40, 1280.0f, 0.0f, 0.5f, 0, 10},     // a corner at half size: twice the units a pixel
        {140, 100.0f, 200.0f, 1.0f, 0x8000, 0},  // past the tiles: tile 0 face down
    };
    for (const Case& c : cases) {
        const int32_t before = g_MjScreenTiles;
        MjDrawTileOnScreen(screen, c.tile, c.x, c.y, false, 0, c.size);
        EXPECT_EQ(g_MjScreenTiles, before + 1);
        const MjDrawRecord& r = g_MjLastScreenTile;
        // World units per pixel. At half size this is 0.045, so the corner 640 pixels right of the
        // centre has x = 28.8.
        const float l = 0.0225f / c.size;
        EXPECT_FLOAT_EQ(r.pose.x, (c.x - 640.0f) * l) << c.tile;
        EXPECT_FLOAT_EQ(r.pose.y, (c.y - 360.0f) * l) << c.tile;
        EXPECT_FLOAT_EQ(r.pose.z, -1.0f);
        EXPECT_EQ(r.pose.a, c.a) << c.tile;
        EXPECT_EQ(r.face, c.face) << c.tile;
        EXPECT_EQ(r.ready, 1);
    }
    MjDrawTileOnScreen(screen, 40, 0.0f, 0.0f, false, 0, 0.0f);  // no size: nothing
    const int32_t after = g_MjScreenTiles;
    // The size divides the units per pixel, so a size of zero has no valid scale; the draw is
    // dropped and the counter stays where it was.
    MjDrawTileOnScreen(screen, 40, 0.0f, 0.0f, false, 0, 0.0f);
    EXPECT_EQ(g_MjScreenTiles, after);
}

}  // namespace

namespace {

// A pack of face textures keyed by their names: id 100 + index in the list, -1 for a key it does not hold.
// It records the keys it is asked for.
struct FacePack {
    std::vector<std::string> names;
    // Mutable because the lookup receives the pack as a const context but still has to note each
    // request.
    mutable std::vector<std::array<uint8_t, 32>> asked;
    // Static, with the pack passed as an untyped context, so that it can be handed over as a plain
    // function pointer.
    static int32_t Find(const void* context, const uint8_t* key) {
        const auto* pack = static_cast<const FacePack*>(context);
        std::array<uint8_t, 32> k{};
        std::memcpy(k.data(), key, 32);
        pack->asked.push_back(k);
        for (size_t i = 0; i < pack->names.size(); ++i) {
            uint8_t own[32];
            MakeNameKey(own, pack->names[i].c_str());
            if (std::memcmp(own, key, 32) == 0) return int32_t(100 + i);
        }
        return -1;
    }
};

TEST(MjTileFaces, EachFaceSwapsThePlaceholderPairOfTheModelsTextureListForItsOwn) {
    // The model's list: a cloth texture, the placeholder diffuse, the back, the placeholder normal.
    uint8_t keys[4][32] = {};
    std::memcpy(keys[1], mng_mahjong::g_MjPlaceholderDiffuseKey.bytes, 32);
    std::memcpy(keys[3], mng_mahjong::g_MjPlaceholderNormalKey.bytes, 32);
    // These two entries must come through unchanged: a texture is swapped because its key is a
    // placeholder's, so its neighbours keep their handles.
    keys[0][0] = 7;
    keys[2][0] = 9;
    const uint32_t handles[4] = {1, 2, 3, 4};
    // The ids follow the list order: the 5P pair is 100 and 101, the red 5P diffuse 102 and the
    // East normal 103.
    const FacePack pack{{"o_mn_majan_pai_5P_d", "o_mn_majan_pai_5P_n", "o_mn_majan_pai_aka5P_d", "o_mn_majan_pai_ton_n"}};
    struct Case {
        int32_t face;
        int32_t swapped;
        uint32_t out[4];
    };
    const Case cases[] = {
        {22, 2, {1, 100, 3, 101}},  // 5P: both of its pair
        {37, 1, {1, 102, 3, 4}},    // the red 5P: only its diffuse is in the pack
        {27, 1, {1, 2, 3, 103}},    // East: only its normal
        {0, 0, {1, 2, 3, 4}},       // 1M: none in the pack, the placeholder stays
        {38, 0, {1, 2, 3, 4}},      // past the faces
    };
    int32_t faceTextures[kMjFaceTextureCount];
    MjLookUpFaceTextures(FacePack::Find, &pack, faceTextures);
    // Each texture is asked for once, by its key from the face key table, in table order.
    ASSERT_EQ(pack.asked.size(), size_t(kMjFaceTextureCount));
    for (int32_t i = 0; i < kMjFaceTextureCount; ++i)
        EXPECT_EQ(std::memcmp(pack.asked[size_t(i)].data(), mng_mahjong::g_MjFaceKeys[size_t(i)].bytes, 32), 0) << i;
    for (const Case& c : cases) {
        uint32_t out[4] = {};
        // The result is the number of handles replaced. Diffuse and normal are swapped
        // independently, so a face with one texture in the pack gives 1 and keeps the placeholder
        // for the other.
        EXPECT_EQ(MjFaceTextureList(c.face, keys, handles, 4, faceTextures, out), c.swapped) << c.face;
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << c.face << " " << i;
    }
    EXPECT_EQ(MjFaceTextures(22), nullptr) << "no table before the set-up";
}

}  // namespace

namespace {

TEST_F(MjSlotMotionTest, ALitTileTakesItsColourAsTheAmbientOfLightSetOneForItsDrawOnly) {
    CActionManager manager;
    g_pActionManager = &manager;
    // Created while the global manager pointer is set; the assertion below makes sure that the
    // drawing code will find this light manager.
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    lights->SetAmbientColor(1, 0xFF102030u);
    const uint32_t before = lights->GetAmbientColor(1);
    struct Case {
        uint32_t flags;
        uint32_t ambient;  // 0: not lit
    };
    // The colour is packed as alpha, red, green, blue with fractions cut off: 0.5 * 255 = 127.5
    // gives 0x7F and 0.25 * 255 = 63.75 gives 0x3F.
    for (const Case& c : {Case{0, 0xFFFF7F3Fu}, Case{kMjPoseUnlit, 0u}}) {
        MjTileSlotsReset();
        MjSlotPose pose;
        pose.r = 1.0f;
        pose.g = 0.5f;
        pose.bl = 0.25f;
        MjShowSlot(40, pose, c.flags);
        // Cleared first, so that the unlit case can show that no ambient was set during its draw.
        g_MjTileAmbient = 0;
        zelk_test::recording_context gs;
        MjTilePass();
        EXPECT_EQ(g_MjTileAmbient, c.ambient) << c.flags;
        EXPECT_EQ(lights->GetAmbientColor(1), before) << "the table's light comes back";
    }
    MjTileSlotsReset();
    manager.DestroyAll();
    // The manager is a local object, so the global pointer must not outlive this test.
    g_pActionManager = nullptr;
}

}  // namespace

namespace {

// Each tile-model draw as the render state shows it: 'S' a shadow (blend 1), 'B' the shadow again pulled
// toward the eye by the depth bias, 'D' depth only (no colour channel written), 'C' a colour draw.
std::string g_MjSeenDraws;
// Reads the live render state at the moment of a draw. The low four bits of the blend key are the
// blend mode, the next four the colour write mask, and the raster key holds the depth bias in the
// 24 bits from bit 8. The shadow is tested first, so a shadow draw is never reported as D or C.
void SeeTileDraw(const MjDrawRecord&, const float*) {
    const vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    const bool shadow = (c->blend_key & 0xF) == 1;
    const bool biased = (uint32_t(c->raster_key >> 8) & 0xFFFFFFu) != 0;
    const bool colourOff = (c->blend_key & 0xF0) == 0;
    g_MjSeenDraws += shadow ? (biased ? 'B' : 'S') : colourOff ? 'D' : 'C';
}

TEST_F(MjSlotMotionTest, EveryTileDrawsItsShadowTwiceThenItsColourAndItsDepthInTheOrderOfItsTranslucency) {
    zelk_test::recording_context gs;
    // Starts from a known state, since the letters are read from the raster and blend keys.
    vqd::gs_reset_raster_blend_state();
    g_MjTileDrawSeen = SeeTileDraw;
    struct Case {
        uint32_t flags;
        float alpha;
        const char* seen;
    };
    const Case cases[] = {
        {0, 1.0f, "SBCD"},                    // opaque: colour, then depth
        {kMjPoseTranslucent, 1.0f, "SBCD"},   // translucent at full alpha draws as opaque
        {kMjPoseTranslucent, 0.5f, "SBDC"},   // half: its depth first, its colour last
        {kMjPoseTranslucent, 0.0f, "SB"},     // clear: only its shadow
    };
    for (const Case& c : cases) {
        MjTileSlotsReset();
        MjSlotPose pose;
        pose.alpha = c.alpha;
        // The only slot shown, so the string collected in the pass is the sequence of a single
        // tile.
        MjShowSlot(40, pose, c.flags);
        g_MjSeenDraws.clear();
        MjTilePass();
        EXPECT_EQ(g_MjSeenDraws, c.seen) << c.flags << " " << c.alpha;
        const vqd::render_context* ctx = vqd::gs_current_render_context();
        EXPECT_EQ(ctx->blend_key & 0xF0, 0xF0u) << "colour writes come back";
        EXPECT_EQ(uint32_t(ctx->raster_key >> 8) & 0xFFFFFFu, 0u) << "the bias comes back";
    }
    // A tile on the screen: its colour, then its depth.
    g_MjSeenDraws.clear();
    const float screen[2] = {1280.0f, 720.0f};
    MjDrawTileOnScreen(screen, 40, 100.0f, 100.0f, false, 0, 1.0f);
    EXPECT_EQ(g_MjSeenDraws, "CD");
    // A trail's fading copy in the opaque pass of the task tree: its depth, then its colour under its alpha.
    MjTileSlotsReset();
    MjTaskSystemInit();
    void* root = MjTaskCreateRoot(&kTrailRootOps, 8);
    MjDrawRecord record;
    record.pose.alpha = 0.8f;
    ASSERT_NE(MjStartTrail(root, record, 40, 4), nullptr);
    // A new trail copy becomes translucent in its first update; the draw order checked below
    // depends on that.
    MjTaskRunUpdate();  // turns translucent
    g_MjSeenDraws.clear();
    MjTaskRunDrawOpaque();
    EXPECT_EQ(g_MjSeenDraws, "DC");
    MjTaskSystemShutdown();
    // The hook is a global, so it is removed before other tests draw.
    g_MjTileDrawSeen = nullptr;
}

TEST_F(MjSlotMotionTest, AScreenTileLeavesTheCallersViewProjectionAndWorldAsTheyWere) {
    zelk_test::recording_context gs;
    const vqd::render_context* c = vqd::gs_current_render_context();
    float view[16] = {}, projection[16] = {}, world[16] = {};
    for (int32_t i = 0; i < 16; ++i) {
        // Every fifth element is on the diagonal. The three matrices get different scales and one
        // off-diagonal value each, so a matrix restored in the wrong place would be noticed.
        view[i] = i % 5 == 0 ? 2.0f : 0.0f;
        projection[i] = i % 5 == 0 ? 0.5f : 0.0f;
        world[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    view[12] = 3.0f;
    projection[14] = -0.25f;
    world[13] = 7.0f;
    vqd::gs_set_view_matrix(view);
    vqd::gs_set_projection_matrix(projection);
    vqd::gs_set_world_matrix(world);
    const float screen[2] = {1280.0f, 720.0f};
    MjDrawTileOnScreen(screen, 40, 300.0f, 200.0f, false, 0, 1.0f);
    // Compared byte by byte: the caller must get back the same values, not ones recomputed with
    // rounding.
    EXPECT_EQ(0, std::memcmp(&c->transform.view.m[0][0], view, sizeof view));
    EXPECT_EQ(0, std::memcmp(&c->transform.projection.m[0][0], projection, sizeof projection));
    EXPECT_EQ(0, std::memcmp(&c->transform.world.m[0][0], world, sizeof world));
}

TEST_F(MjSlotMotionTest, ANarrowScreenBringsTheSideSeatsRowsAndRiversInTowardTheCentre) {
    CSpriteManager sprites;
    // The sprite manager and the display size are globals, saved here because the test replaces
    // both.
    CSpriteManager* const saved = g_pSpriteManager;
    const Brix::display_size_values size = Brix::display_size;
    g_pSpriteManager = &sprites;
    g_MjTable.humanSeat = 0;
    mj_test::SetHand(1, "123m456m789s11p23p");
    struct Case {
        float width, height;
        float handX, riverX;  // side 1's first tile and first discard
    };
    const Case cases[] = {
        {1920.0f, 1080.0f, mng_mahjong::g_MjHandTemplates[1].position[0], mng_mahjong::g_MjDiscardTemplates[1].position[0]},
        {1024.0f, 768.0f, 17.6f, 9.1f},
    };
    for (const Case& c : cases) {
        // The last two fields are the reciprocals of width and height and have to be kept in step
        // with them.
        Brix::display_size = {c.width, c.height, 1.0f / c.width, 1.0f / c.height};
        // Laid out again for each size because a slot keeps the position it was given at layout
        // time.
        MjLayoutSeat(1, 0, 0, 0);
        const MjDisplaySlot& first = g_MjDisplaySlots[g_MjTable.seatTiles[1].hand.entries[0]];
        EXPECT_FLOAT_EQ(first.x, c.handX) << c.width;
        EXPECT_FLOAT_EQ(first.y, mng_mahjong::g_MjHandTemplates[1].position[1]) << "the row keeps its place along the side";
        const int32_t river[1] = {0};
        EXPECT_FLOAT_EQ(MjRiverPose(1, river, 1, 0).x, c.riverX) << c.width;
    }
    // The loop uses only non-fatal checks, so a failed one still gets here, and the global does
    // not keep pointing at the local sprite manager.
    Brix::display_size = size;
    g_pSpriteManager = saved;
}

}  // namespace

namespace {

// A tile is tilted about its own width axis, which turns with its seat's facing: a tilt leaves the image of
// the model's x axis where the facing alone puts it, and moves the other two axes.
TEST_F(MjSlotMotionTest, ATiltTurnsAboutTheTilesOwnAxisWhicheverWayItsSeatFaces) {
    // Builds the matrix of one tile at scale 1 from its facing and tilt alone, so that any
    // difference between two results comes from these angles.
    auto rows = [](int32_t facing, int32_t tilt) {
        MjDrawRecord r;
        r.pose.angle = facing;
        r.pose.a = tilt;
        MjSlotMatrix(20, false, &r, 1.0f);
        std::array<float, 16> m{};
        std::memcpy(m.data(), r.matrix, sizeof r.matrix);
        return m;
    };
    for (int32_t facing : {0x4000, 0xC000, 0x2000, 0x6000}) {
        const std::array<float, 16> straight = rows(facing, 0);
        // An eighth of a half turn one way, the same the other way, and a quarter turn.
        for (int32_t tilt : {0x1000, 0xF000, 0x4000}) {
            const std::array<float, 16> tilted = rows(facing, tilt);
            // Elements 0 to 2 are the image of the model's x axis, which a tilt about that axis
            // cannot change.
            for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(tilted[k], straight[k], 1e-5) << facing << " " << tilt << " " << k;
            float moved = 0.0f;
            // Elements 4 to 10 cover the images of the other two axes. Their summed change must be
            // clear of rounding error, otherwise a tilt that did nothing would pass the check
            // above.
            for (int32_t k = 4; k < 11; ++k) moved += std::fabs(tilted[k] - straight[k]);
            EXPECT_GT(moved, 0.1f) << facing << " " << tilt << ": the tilt shows";
        }
    }
}

}  // namespace

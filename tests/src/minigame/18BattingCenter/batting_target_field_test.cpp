/*
 * Sends segments and spheres through a field of flat targets and world walls, then follows hits
 * into the card texture, the shine and the hit movie. A cast fills an MGBattingHitList with the
 * targets of the highest priority, nearest first and at most four, and a world surface in front
 * cuts it short. Movie records take another path: HandOverRecord queues one, and a later Update
 * moves it to its slot and starts the movie once the film allows. Draw2D then paints the card's
 * edges or the film's frames, and neither while kBattingFieldNoOverlay is set.
 */
#include "src/minigame/18BattingCenter/batting_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/wanderer/random15.h"
#include "engine/gs/texture_handle.h"
#include "src/minigame/18BattingCenter/batting_tables.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/src/minigame/18BattingCenter/batting_target_fixture.h"

using batting_test::BoardDesc;

namespace {

class BattingFieldCasts : public batting_test::BattingBoard {
protected:
    // The field takes ownership, so the returned pointer is good only until the field is cleared
    // or destroyed. standing is set after Init, so the caller's value is the one that holds.
    MGBattingTarget* Add(const MGBattingTargetDesc& desc, int32_t standing = 1) {
        auto t = std::make_unique<MGBattingTarget>();
        EXPECT_TRUE(t->Init(desc));
        t->standing = standing;
        return field->Adopt(std::move(t));
    }
    // A cast straight down the board's z axis at (x, y).
    bool Cast(float x, float y, float fromZ = 10.0f, float toZ = -10.0f) {
        // The fourth component 1 marks a point. By default the cast runs from z 10 to z -10, so
        // the surface with the larger z is met first.
        return field->CastSegment(list, {x, y, fromZ, 1}, {x, y, toZ, 1});
    }
    MGBattingHitList list;
};

}  // namespace

TEST_F(BattingFieldCasts, ADownedTargetIsStillListed) {
    MGBattingTarget* down = Add(BoardDesc(0, 0.4f, -1, -1, 1, 1), 0);
    ASSERT_TRUE(Cast(0, 0));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].target, down);
    EXPECT_EQ(list.CountStandingHits(), 0u) << "the rule then ignores it";
    EXPECT_NEAR(list.finalPoint.z, 0.4f, 1e-5f);
    EXPECT_NEAR(list.endPoint.z, -10.0f, 1e-5f) << "no world hit: the segment's end";
    EXPECT_FLOAT_EQ(list.plane.z, 1.0f) << "the target's plane";
}

TEST_F(BattingFieldCasts, OnlyTheHighestPriorityIsListedEvenWhenFarther) {
    Add(BoardDesc(0, 1.0f, -1, -1, 1, 1, 1));
    // The cast crosses the board at z 1 first, yet the one at z -1 has priority 2 against 1 and is
    // the only one listed; the final point is its depth too.
    MGBattingTarget* far = Add(BoardDesc(1, -1.0f, -1, -1, 1, 1, 2));
    ASSERT_TRUE(Cast(0, 0));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].target, far);
    EXPECT_NEAR(list.finalPoint.z, -1.0f, 1e-5f);
}

TEST_F(BattingFieldCasts, FiveTargetsOfOnePriorityListTheFourNearestInOrder) {
    MGBattingTarget* byDepth[5];
    // Added out of depth order, nearest to the cast's start last.
    const float depths[5] = {-2.0f, 1.0f, 0.0f, -1.0f, 2.0f};
    // The last target added is the nearest, so a list that is already full must make room at the
    // front and let the farthest, z -2, fall off the end.
    for (int32_t i = 0; i < 5; ++i) byDepth[i] = Add(BoardDesc(i, depths[i], -1, -1, 1, 1));
    ASSERT_TRUE(Cast(0, 0));
    ASSERT_EQ(list.count, 4);
    const int32_t want[4] = {4, 1, 2, 3};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(list.entries[i].target, byDepth[want[i]]) << i;
    EXPECT_NEAR(list.entries[0].point.z, 2.0f, 1e-5f);
}

TEST_F(BattingFieldCasts, AWorldSurfaceInFrontOfTheBoardStopsTheCast) {
    Add(BoardDesc(0, 0.0f, -1, -1, 1, 1));
    AddWall(3.0f);
    // True means that something was hit, target or world, so a caller has to look at count to know
    // whether a target was reached.
    ASSERT_TRUE(Cast(0, 0)) << "the world was hit";
    EXPECT_EQ(list.count, 0);
    EXPECT_NEAR(list.endPoint.z, 3.0f, 1e-4f);
    EXPECT_NEAR(list.finalPoint.z, 3.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(list.plane.z), 1.0f, 1e-5f) << "the wall's plane";
    // A point p of the wall satisfies normal * p + w = 0. The normal may face either way: z 1 goes
    // with w -3, and z -1 with w 3. The check above therefore takes the absolute value.
    EXPECT_NEAR(list.plane.z * 3.0f + list.plane.w, 0.0f, 1e-4f);
    // A wall behind the board leaves the board to the cast.
    field->Clear();
    // Clear removed the targets but not the wall at z 3, so this board at z 5 now stands in front
    // of it.
    Add(BoardDesc(0, 5.0f, -1, -1, 1, 1));
    ASSERT_TRUE(Cast(0, 0));
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(Cast(5, 5)) << "missing the target, the world hit alone answers";
    EXPECT_EQ(list.count, 0);
}

TEST_F(BattingFieldCasts, TheBallStopsWhereItsSphereTouchesTheWall) {
    Add(BoardDesc(0, -2.0f, -1, -1, 1, 1));
    AddWall(0.0f);
    ASSERT_TRUE(field->CastSphere(list, {0, 0, 10, 1}, {0, 0, -10, 1}, 0.5f));
    EXPECT_EQ(list.count, 0);
    // The centre stops one radius before the surface: 0 + 0.5.
    EXPECT_NEAR(list.endPoint.z, 0.5f, 1e-4f);
    // Without the wall the sphere reaches the target one radius before its plane.
    field->Clear();
    // The wall belongs to the collision world and not to the field, so it has to be removed
    // separately from the targets.
    ctt::empty_collision_world();
    Add(BoardDesc(0, -2.0f, -1, -1, 1, 1));
    ASSERT_TRUE(field->CastSphere(list, {0, 0, 10, 1}, {0, 0, -10, 1}, 0.5f));
    ASSERT_EQ(list.count, 1);
    EXPECT_NEAR(list.finalPoint.z, -1.5f, 1e-5f);
}

TEST_F(BattingFieldCasts, TheSwingJudgeCasts64Along) {
    Add(BoardDesc(0, -50.0f, -1, -1, 1, 1));
    Add(BoardDesc(1, -70.0f, -1, -1, 1, 1));
    // The second vector is a direction, fourth component 0, not an end point as in the casts
    // above. From z 10 a reach of 64 ends at z -54: the first board is 60 away, the second 80.
    ASSERT_TRUE(field->JudgeSwing(list, {0, 0, 10, 1}, {0, 0, -1, 0}));
    ASSERT_EQ(list.count, 1) << "the second lies beyond 64";
    EXPECT_EQ(list.entries[0].target->number, 0);
}

TEST_F(BattingFieldCasts, AimAssistOfStrength0KeepsTheAim) {
    Add(BoardDesc(0, 0.0f, -1, -1, 1, 1));
    Add(BoardDesc(1, 0.0f, 1, -1, 3, 1));
    const MGBattingVec d{0.3f, 0.1f, -2.0f, 0};
    // Strength 0 removes the push but not the normalising: d is about 2.02 long, and the result
    // has length 1.
    const MGBattingVec r = field->AimAssist({0, 0, 10, 1}, d, 0.0f);
    const float len = Length3(d);
    EXPECT_NEAR(r.x, d.x / len, 1e-5f);
    EXPECT_NEAR(r.y, d.y / len, 1e-5f);
    EXPECT_NEAR(r.z, d.z / len, 1e-5f);
}

TEST_F(BattingFieldCasts, AimAssistPushesAnAimInsideTheBoxAwayFromItsCentreAndLeavesAMissAlone) {
    Add(BoardDesc(0, 0.0f, -4, -1, 4, 1));
    // If this one counted, the box would reach x 40 and the miss tried below would lie inside it.
    Add(BoardDesc(-3, 0.0f, -40, -40, 40, 40, 0), 1);  // a billboard is not counted in the box
    const MGBattingVec origin{0, 0, 10, 1};
    // Slightly right of the box's centre: pushed further right.
    const MGBattingVec inside = field->AimAssist(origin, {0.1f, 0, -1, 0}, 1.0f);
    // x over -z is the slope of the aim and does not depend on its length. The aim of 0.1 meets
    // the board, 10 away, at x 1, well inside the 4.
    EXPECT_GT(inside.x / -inside.z, 0.1f);
    EXPECT_NEAR(Length3(inside), 1.0f, 1e-5f);
    // Outside the box (x beyond 4 at the board): only normalised.
    const MGBattingVec miss{0.6f, 0, -1, 0};
    // A slope of 0.6 over 10 units gives x 6, beyond the edge at 4.
    const MGBattingVec out = field->AimAssist(origin, miss, 1.0f);
    EXPECT_NEAR(out.x / -out.z, 0.6f, 1e-5f);
    // No standing target: the aim is returned as it is.
    field->targets[0]->standing = 0;
    // The billboard still stands but does not count. With nothing to aim at, the vector comes back
    // without even being normalised, hence z exactly -1.
    const MGBattingVec same = field->AimAssist(origin, {0.1f, 0, -1, 0}, 1.0f);
    EXPECT_FLOAT_EQ(same.x, 0.1f);
    EXPECT_FLOAT_EQ(same.z, -1.0f);
}

TEST_F(BattingFieldCasts, AnEmptyFieldScattersTheBallWithThreeDraws) {
    // The generator's state is global, so it is put back at the end for other tests.
    const uint32_t saved = g_Random15State;
    g_Random15State = 1234;
    const MGBattingVec d{0, 0, -1, 0};
    const MGBattingVec r = field->AimAssist({0, 0, 10, 1}, d, 1.0f);
    uint32_t expect = 1234;
    // Repeats the generator's step three times; matching states prove that exactly three numbers
    // were drawn, no more and no fewer.
    for (int i = 0; i < 3; ++i) expect = (expect * 85u + 127u) & 0x7FFFu;
    EXPECT_EQ(g_Random15State, expect);
    EXPECT_NEAR(Length3(r), 1.0f, 1e-5f);
    EXPECT_LT(r.y, 0.0f) << "mostly downward";
    EXPECT_LT(r.z, 0.0f) << "still forward";
    g_Random15State = saved;
}

TEST_F(BattingFieldCasts, AHitListHoldsFourEntries) {
    MGBattingTarget t;
    // The same target is accepted four times: the list does not look for duplicates, only for
    // room.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.Append(&t, {}));
    EXPECT_FALSE(list.Append(&t, {}));
    EXPECT_EQ(list.count, 4);
}

TEST_F(BattingFieldCasts, TheCardDrawsTheEdgesOfItsClosedCellsIntoItsTextureAndGivesTheTargetBack) {
    // Cell rectangles are fractions of the card, scaled by 512 when drawn. Of the flap ratios
    // below, 0 is closed and 1 open; the half-open cell at 0.5 still draws its edges, which makes
    // two draws from three cells.
    const float rects[3][4] = {{0.2f, 0.4f, 0.4f, 0.6f}, {0.0f, 0.0f, 0.2f, 0.2f}, {0.8f, 0.8f, 1.0f, 1.0f}};
    const float ratios[3] = {0.0f, 1.0f, 0.5f};
    for (int32_t i = 0; i < 3; ++i) {
        MGBattingTargetDesc d = BoardDesc(i, 0.38f, -1, -1, 1, 1);
        for (int32_t k = 0; k < 4; ++k) d.movieRect[k] = rects[i][k];
        auto cell = std::make_unique<MGBattingTargetPannel>();
        ASSERT_TRUE(cell->Init(d));
        cell->flap.ratio = ratios[i];
        field->Adopt(std::move(cell));
    }
    zelk_test::recording_context recorder;
    field->Draw2D();
    EXPECT_TRUE(recorder.draws().empty()) << "no card texture, nothing drawn";
    field->overlayTexture = 9;
    // Binds a target of its own first, so that the check after drawing can tell whether Draw2D put
    // it back.
    vqd::gs_bind_render_target(3, 0);
    const uint64_t before = recorder.context()->bound_target_key;
    recorder.clear();
    field->Draw2D();
    const std::vector<zelk_test::recorded_draw> draws = recorder.draws();
    ASSERT_EQ(draws.size(), 2u) << "the open cell draws no edges";
    EXPECT_EQ(draws[0].kind, 2u);
    EXPECT_EQ(draws[0].count, 8u);
    ASSERT_EQ(draws[0].vertices.size(), 8u * 16u);
    // Eight vertices of 16 bytes make 32 floats. Vertex n starts at v[4n] with x and y, and its
    // colour sits in the fourth place; each pair of vertices is one edge.
    float v[32];
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    // Cell (102.4, 204.8)-(204.8, 307.2) of the 512-pixel card: the top edge's middle half, then the
    // bottom one a pixel inside, the left one a pixel in and the right one two.
    EXPECT_FLOAT_EQ(v[0], 128.0f);
    EXPECT_FLOAT_EQ(v[1], 204.8f);
    // The cell is 102.4 wide and a quarter of that is 25.6, so the top edge runs from 102.4 + 25.6
    // = 128 to 204.8 - 25.6 = 179.2.
    EXPECT_FLOAT_EQ(v[4], 179.2f);
    EXPECT_FLOAT_EQ(v[9], 306.2f);
    EXPECT_FLOAT_EQ(v[16], 103.4f);
    EXPECT_FLOAT_EQ(v[17], 230.4f);
    // The right edge lies two pixels in, 204.8 - 2, whereas the left one lies one in, 102.4 + 1.
    EXPECT_FLOAT_EQ(v[24], 202.8f);
    uint32_t colour;
    // The colour is stored as raw bits in a float's place, so it is copied out, not converted.
    std::memcpy(&colour, &v[3], 4);
    EXPECT_EQ(colour, 0x00FFFFFFu);
    EXPECT_EQ(recorder.context()->bound_target_key, before);
    // While the picture is shown the card is not drawn.
    recorder.clear();
    field->flags |= kBattingFieldNoOverlay;
    field->Draw2D();
    EXPECT_TRUE(recorder.draws().empty());
    field->overlayTexture = -1;  // never made: nothing to release
}

TEST_F(BattingFieldCasts, TheBingoCoursesPlayTheirOwnHitMovie) {
    struct Case {
        int32_t course, clip;
    };
    constexpr Case kCases[] = {{0, 3}, {1, 3}, {2, 1}, {3, 1}, {5, 3}};
    for (const Case& c : kCases) {
        field->Clear();
        g_Batting.course = c.course;
        auto t = std::make_unique<MGBattingTarget>();
        ASSERT_TRUE(t->Init(BoardDesc(0, 0.4f, -1, -1, 1, 1)));
        // The record is part of the target, which the field owns by now, so the pointer stays good
        // until the next Clear.
        field->HandOverRecord(&field->Adopt(std::move(t))->movie);
        // Handing over only queues the record; it takes an Update to create the movie.
        field->Update(1.0f);
        ASSERT_NE(field->hitMovie, nullptr) << c.course;
        EXPECT_EQ(field->hitMovie->clip, c.clip) << c.course;
    }
}

TEST_F(BattingFieldCasts, TheShineRunsTwoSecondsOfCallsWhateverTheStep) {
    field->StartShine();
    // Each call adds a sixtieth of a second whatever step is passed: 60 calls make 1 second, while
    // a step of 2 counted as frames would have made 2.
    for (int i = 0; i < 60; ++i) field->Update(2.0f);
    EXPECT_NEAR(field->shineTime, 1.0f, 1e-4f);
    EXPECT_EQ(field->shineActive, 1);
    // One call more than the 60 needed, which leaves room for rounding in the summed sixtieths.
    // The time is held at 2 exactly, and the shine switches itself off.
    for (int i = 0; i < 61; ++i) field->Update(2.0f);
    EXPECT_FLOAT_EQ(field->shineTime, 2.0f);
    EXPECT_EQ(field->shineActive, 0);
    field->ResetDisplays();
    // A reset leaves -1, which differs from both a shine just started and one that ran out at 2.
    EXPECT_FLOAT_EQ(field->shineTime, -1.0f);
}

TEST_F(BattingFieldCasts, WhileTheHitMovieOwnsTheFilmEachShownRecordGetsItsFramesRectangleInItsSlot) {
    zelk_test::ScopedGraphics graphics(false);  // on the handle table the board's layouts run on
    // The slot is 128 by 64, so the rectangle 0.25, 0, 0.75, 0.5 set below becomes x 32 to 96 and
    // y 0 to 32.
    const int32_t slotTexture = vqd::gs_create_render_texture(128, 64, nullptr, 0, 1, "slot");
    ASSERT_GE(slotTexture, 0);
    g_Batting.course = kBattingNormal;  // clip 3: the right half of the film, drawn directly
    MGBattingTargetDesc d = BoardDesc(2, 0.4f, -1, -1, 1, 1);
    d.movieRect[0] = 0.25f, d.movieRect[1] = 0.0f, d.movieRect[2] = 0.75f, d.movieRect[3] = 0.5f;
    MGBattingTarget* t = Add(d);
    // The slot index is the target's number, 2 in the description above.
    field->slotTextures[2] = slotTexture;
    {
        zelk_test::recording_context recorder;
        field->Draw2D();
        EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty()) << "no hit, no movie";
    }
    field->HandOverRecord(&t->movie);
    field->Update(1.0f);
    // Update only starts the movie; the film has to run on before HitMoviePlaying answers true and
    // frames are drawn.
    films->RunFilmTo(2);
    ASSERT_TRUE(field->HitMoviePlaying());
    {
        zelk_test::recording_context recorder;
        field->Draw2D();
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].left(), 32.0f);
        EXPECT_FLOAT_EQ(quads[0].right(), 96.0f);
        EXPECT_FLOAT_EQ(quads[0].top(), 0.0f);
        EXPECT_FLOAT_EQ(quads[0].bottom(), 32.0f);
        EXPECT_FLOAT_EQ(quads[0].uv[0], 0.5f) << "the movie's right half";
        EXPECT_FLOAT_EQ(quads[0].uv[2], 1.0f);
        EXPECT_EQ(recorder.context()->bound_target_key, 0u) << "nothing was bound before: the display's target, not the slot";
    }
    // While the board shows its picture nothing is drawn over it.
    field->flags |= kBattingFieldNoOverlay;
    {
        zelk_test::recording_context recorder;
        field->Draw2D();
        EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty());
    }
    // Detached before Clear and the release below, so the field no longer refers to a texture that
    // is gone.
    field->slotTextures[2] = -1;
    field->Clear();
    vqd::gs_release_texture(slotTexture);
    // The field's film player ends the movie, whose pictures must go while the graphics layer that made
    // them still runs (the layer goes with this test, the field only at tear-down).
    field.reset();
}

// A hit while the board's movie has been started but does not play yet waits: the slots keep the hit the
// movie was started for. Once the movie plays (or another user owns the film) the waiting hit takes the
// slots over and the movie starts again for it.
TEST_F(BattingFieldCasts, AHitWaitsWhileTheBoardsMovieIsStartingAndTakesTheSlotsOnceItPlays) {
    zelk_test::ScopedGraphics graphics(false);
    g_Batting.course = kBattingNormal;
    // Different numbers give the two targets different slots, 1 and 2, so the checks can see which
    // hit is being shown.
    MGBattingTarget* first = Add(BoardDesc(1, 0.4f, -1, -1, 1, 1));
    MGBattingTarget* second = Add(BoardDesc(2, 0.4f, 2, -1, 4, 1));
    field->HandOverRecord(&first->movie);
    field->Update(1.0f);
    ASSERT_NE(field->hitMovie, nullptr);
    ASSERT_TRUE(OwnsMovie(field->hitMovie));
    // Owned but not yet playing is the very window in which a new hit has to wait.
    ASSERT_FALSE(field->HitMoviePlaying()) << "started, not yet playing";
    EXPECT_EQ(first->movie.state, 2);

    field->HandOverRecord(&second->movie);
    field->Update(1.0f);
    // The movie state reads 1 while a record waits, 2 while it is in a slot, and 0 once it has
    // been taken out.
    EXPECT_EQ(second->movie.state, 1) << "waits for the movie";
    EXPECT_EQ(first->movie.state, 2) << "still shown";
    EXPECT_EQ(field->slotRecords[1].size(), 1u);
    EXPECT_TRUE(field->slotRecords[2].empty());

    films->RunFilmTo(2);
    ASSERT_TRUE(field->HitMoviePlaying());
    // The film reaching playback changes nothing by itself; it is the next Update that empties the
    // slots and moves the waiting record in.
    field->Update(1.0f);
    EXPECT_EQ(second->movie.state, 2);
    EXPECT_EQ(first->movie.state, 0) << "the slots were emptied for the new hit";
    EXPECT_TRUE(field->slotRecords[1].empty());
    EXPECT_EQ(field->slotRecords[2].size(), 1u);
    EXPECT_TRUE(field->pendingRecords.empty());
    // The flag is clear, so the restart has already been carried out in this Update and is not
    // left for a later one.
    EXPECT_EQ(field->flags & kBattingFieldMoviePending, 0) << "started again";
    // The field must be gone before graphics, a local of this test, is destroyed.
    field->Clear();
    field.reset();
}

/*
 * Exercises the batting targets on the board the fixture builds: hit geometry, marker animation,
 * hit movies, card flaps, bonus boards and the shock wave. A target that needs the field goes
 * through Place, which runs Init and then gives the object to the field; from there field updates
 * drive it. Three clocks are advanced by hand and separately: Step for the field, MarkerFrames for
 * the marker animations and RunFilmTo for the film. A target built on a marker restarts it at
 * animation 0, so a case that needs an idle marker runs 12 marker frames first, past the end of
 * the 10-frame animation.
 */
#include "src/minigame/18BattingCenter/batting_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/action/action_manager.h"
#include "src/effect/effect_shock_wave.h"
#include "tests/src/minigame/18BattingCenter/batting_target_fixture.h"

using batting_test::BoardDesc;

namespace {

class BattingTargets : public batting_test::BattingBoard {
protected:
    // Answers null when Init refuses the description, so the field never adopts a half-made
    // target. On success the field owns the object and the pointer is borrowed: it dies with
    // field->Clear or TearDown. The cast is unchecked and relies on Adopt answering the object it
    // was given.
    template <typename T>
    T* Place(const MGBattingTargetDesc& desc) {
        auto t = std::make_unique<T>();
        if (!t->Init(desc)) return nullptr;
        return static_cast<T*>(field->Adopt(std::move(t)));
    }
    // The animation id each of the marker's three objects plays.
    static std::array<int32_t, 3> Anims(CCSEObjAll* marker) {
        return {marker->GetObj(0)->m_animId, marker->GetObj(1)->m_animId, marker->GetObj(2)->m_animId};
    }
    // Each step is one field update of length 1. The markers' own animations stand still
    // meanwhile, which lets a test hold an animation unfinished across several steps.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) field->Update(1.0f);
    }
};

}  // namespace

TEST_F(BattingTargets, ARectangleIsHitTheSameWithItsBoundsEitherWayRound) {
    struct Case {
        float x0, y0, x1, y1;
        MGBattingVec from, to;
        bool hit;
    };
    // The rectangle lies in the plane z = 0. The slanted segment runs from z 5 to z -5, so it
    // meets the plane halfway, at x = 0 + 20 / 2 = 10, inside 3 to 18.95. The case ending at z 1
    // has the right x and y and fails on depth alone.
    const Case kCases[] = {
        {3.0f, 9.9f, 18.95f, 13.7f, {10, 12, 5, 1}, {10, 12, -5, 1}, true},
        {3.0f, 13.7f, 18.95f, 9.9f, {10, 12, 5, 1}, {10, 12, -5, 1}, true},  // the billboard's y
        {18.95f, 13.7f, 3.0f, 9.9f, {10, 12, 5, 1}, {10, 12, -5, 1}, true},
        {3.0f, 13.7f, 18.95f, 9.9f, {10, 14, 5, 1}, {10, 14, -5, 1}, false},  // above the board
        {3.0f, 13.7f, 18.95f, 9.9f, {10, 12, 5, 1}, {10, 12, 1, 1}, false},   // stops short of the plane
        {3.0f, 13.7f, 18.95f, 9.9f, {0, 12, 5, 1}, {20, 12, -5, 1}, true},    // slanted: crosses at x 10
    };
    for (const Case& c : kCases) {
        MGBattingTarget t;
        ASSERT_TRUE(t.Init(BoardDesc(-3, 0.0f, c.x0, c.y0, c.x1, c.y1, 0)));
        MGBattingVec p{};
        EXPECT_EQ(t.HitSegment(c.from, c.to, &p), c.hit) << c.x0 << " " << c.y0 << " " << c.from.y;
        if (c.hit) {
            // Every hitting row crosses the plane at x 10, which is why one expected point serves
            // them all. The point is checked for hits alone.
            EXPECT_NEAR(p.x, 10.0f, 1e-4f);
            EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        }
    }
}

// The plane is at depth 0.4 and the radius is 0.5, so the centre stops at 0.4 + 0.5 = 0.9 when
// coming from +z and at 0.4 - 0.5 = -0.1 from -z. In the last case the centre ends at 1.0, its
// near edge at 0.5, still 0.1 short of the plane.
TEST_F(BattingTargets, ASphereMeetsThePlaneOneRadiusOnTheSideItComesFrom) {
    MGBattingTarget t;
    ASSERT_TRUE(t.Init(BoardDesc(0, 0.4f, -1, -1, 1, 1)));
    MGBattingVec p{};
    ASSERT_TRUE(t.HitSphere({0, 0, 5, 1}, {0, 0, -5, 1}, 0.5f, &p));
    EXPECT_NEAR(p.z, 0.9f, 1e-5f);
    ASSERT_TRUE(t.HitSphere({0, 0, -5, 1}, {0, 0, 5, 1}, 0.5f, &p));
    EXPECT_NEAR(p.z, -0.1f, 1e-5f);
    EXPECT_FALSE(t.HitSphere({0, 0, 5, 1}, {0, 0, 1.0f, 1}, 0.5f, &p)) << "the sphere never reaches the plane";
}

TEST_F(BattingTargets, AMarkerStillAnimatingDelaysTheNextAnimationUntilItEnds) {
    auto* t = Place<MGBattingTargetHomerun01>(BoardDesc(1, 0.4f, -1, -1, 1, 1));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->marker, markers[10].get()) << "Easy panel 1 shows marker 10";
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{0, 0, 0})) << "restarted at animation 0";
    t->PlayMarker(t->marker, 1);
    // The marker is still busy with animation 0, so the request is kept as a command and tried
    // again in the field's updates.
    ASSERT_EQ(t->commands.size(), 1u);
    Step(3);
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{0, 0, 0})) << "animation 0 is still playing";
    // 12 frames carry the 10-frame animation past its end; the next step then finds the marker
    // idle and runs the waiting command.
    MarkerFrames(12);
    Step();
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{1, 1, 1}));
    EXPECT_TRUE(t->commands.empty());
    MarkerFrames(12);
    t->PlayMarker(t->marker, 2);
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{2, 2, 2})) << "an idle marker plays at once";
    EXPECT_TRUE(t->commands.empty());
}

// The clip has 110 frames, so the wait ends at frame 110 - 60 = 50: at 49 there are 61 left and
// the marker must hold still. The state goes 1 on the hit, 2 once the field has put the record in
// the display slot, and 0 when the wait is over.
TEST_F(BattingTargets, AHitWaitsForTheHitMovieToComeWithin60FramesOfItsEnd) {
    auto* t = Place<MGBattingTargetHomerun02>(BoardDesc(2, 0.4f, -1, -1, 1, 1));
    ASSERT_NE(t, nullptr);
    MarkerFrames(12);
    t->OnHit({0, 0, 0.4f, 1});
    EXPECT_EQ(t->movie.state, 1);
    Step();
    EXPECT_EQ(t->movie.state, 2) << "shown in its display slot";
    ASSERT_EQ(field->slotRecords[2].size(), 1u);
    EXPECT_EQ(field->flags & kBattingFieldMoviePending, 0);
    films->RunFilmTo(1);
    ASSERT_TRUE(field->HitMoviePlaying());
    // The Normal course plays clip 3, 110 frames long.
    films->RunFilmTo(49);
    ASSERT_EQ(GetFilmFrame(), 49);
    Step(5);
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{0, 0, 0}));
    // Two updates are needed from here: the first ends the wait and sets the state to 0, the
    // second runs the marker's command.
    films->RunFilmTo(50);
    Step();
    EXPECT_EQ(t->movie.state, 0);
    EXPECT_EQ(field->slotRecords[2].size(), 1u) << "still shown until the next hand-over";
    Step();
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(t->marker->GetObj(0)->m_nextAnim, 2) << "animation 2 follows";
    EXPECT_TRUE(t->commands.empty());
    // Another target's hit: the slots are emptied, the movie restarts for the new record only.
    auto* other = Place<MGBattingTargetHomerun02>(BoardDesc(3, 0.4f, -1, -1, 1, 1));
    ASSERT_NE(other, nullptr);
    // The film is moved well on to frame 80 so that a restart can be told from a movie that simply
    // kept running.
    films->RunFilmTo(80);
    other->OnHit({0, 0, 0.4f, 1});
    Step();
    EXPECT_TRUE(field->slotRecords[2].empty());
    EXPECT_EQ(field->slotRecords[3].size(), 1u);
    films->RunFilmTo(1);
    EXPECT_LT(GetFilmFrame(), 10) << "started again";
}

// With no movie to wait for, two updates bring the state back to 0 and the third plays the marker,
// so the hit still passes through the hand-over.
TEST_F(BattingTargets, WithHitMoviesOffTheMarkerPlaysTheFrameAfterTheHandOver) {
    field->flags &= ~kBattingFieldMoviesOn;
    auto* t = Place<MGBattingTargetBingo>(BoardDesc(4, 0.38f, -1, -1, 1, 1));
    ASSERT_NE(t, nullptr);
    // A bingo cell takes the marker of its own number, while the home run panel 1 above takes
    // marker 10, since the first nine markers belong to the bingo cells.
    ASSERT_EQ(t->marker, markers[4].get());
    MarkerFrames(12);
    t->OnHit({0, 0, 0.38f, 1});
    Step(2);
    EXPECT_FALSE(field->HitMoviePlaying());
    EXPECT_EQ(t->movie.state, 0);
    Step();
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{1, 1, 1}));
}

TEST_F(BattingTargets, WithoutAHitMovieToShowItAHitStillPlaysItsMarker) {
    // The film player has no clip to give the board (its allocation failed): the hit is never handed over.
    MGBattingFilmPlayer* player = g_Batting.filmPlayer;
    // The player is taken away before the first field update, so the field has no chance to obtain
    // a hit movie from it.
    g_Batting.filmPlayer = nullptr;
    auto* t = Place<MGBattingTargetHomerun02>(BoardDesc(2, 0.4f, -1, -1, 1, 1));
    ASSERT_NE(t, nullptr);
    MarkerFrames(12);
    t->OnHit({0, 0, 0.4f, 1});
    Step(3);
    g_Batting.filmPlayer = player;
    EXPECT_EQ(field->hitMovie, nullptr);
    EXPECT_EQ(t->movie.state, 0);
    EXPECT_EQ(Anims(t->marker), (std::array<int32_t, 3>{1, 1, 1}));
}

TEST_F(BattingTargets, ACardCellHitTwiceOpensOnceAndAResetClosesItAtOnce) {
    MGBattingTargetDesc d = BoardDesc(7, 0.38f, -1, -1, 1, 1);
    d.slot = 0;
    d.movieRect[0] = 0.4f, d.movieRect[1] = 0.2f, d.movieRect[2] = 0.6f, d.movieRect[3] = 0.4f;
    auto* t = Place<MGBattingTargetPannel>(d);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(field->flaps.size(), 1u);
    t->OnHit({0, 0, 0.38f, 1});
    t->OnHit({0, 0, 0.38f, 1});
    // The point handed to the field is the centre of movieRect: (0.4 + 0.6) / 2 = 0.5 and (0.2 +
    // 0.4) / 2 = 0.3.
    EXPECT_FLOAT_EQ(field->lastPanelPoint[0], 0.5f);
    EXPECT_FLOAT_EQ(field->lastPanelPoint[1], 0.3f);
    Step(3);
    EXPECT_EQ(t->flap.state, 1);
    EXPECT_NEAR(t->flap.ratio, 0.5f, 1e-5f) << "opening over 6 frames, not restarted by the second hit";
    // Eight steps in all would make 8/6, so this also checks that the ratio stops at 1.
    Step(5);
    EXPECT_FLOAT_EQ(t->flap.ratio, 1.0f);
    t->ResetDisplay();
    Step();
    EXPECT_EQ(t->flap.state, 0);
    EXPECT_FLOAT_EQ(t->flap.ratio, 0.0f) << "closed at once, without the closing animation";
    t->OnHit({0, 0, 0.38f, 1});
    Step();
    field->CloseFlaps();
    Step();
    // One opening step gives 1/6 and one closing step takes 1/9 away, leaving about 0.056: closing
    // starts from the ratio reached and not from fully open.
    EXPECT_NEAR(t->flap.ratio, 1.0f / 6.0f - 1.0f / 9.0f, 1e-5f) << "closing by the field takes 9 frames";
}

TEST_F(BattingTargets, ARaisedBonusBoardPlaysTheBounceCueOnlyOnceUntilRevived) {
    for (int32_t side = 0; side < 3; ++side) {
        // Drops the previous side's board, which the field owns, so that its cues cannot be
        // counted for this side.
        field->Clear();
        sound->cues = 0;
        MGBattingTargetDesc d = BoardDesc(-2, 0.0f, -0.275f, 1.425f, 0.275f, 1.975f);
        d.model = 9;
        d.pivot = {6.0f, 0.19f, 0.2f, 1};
        std::unique_ptr<MGBattingTarget> made = side == 0   ? std::unique_ptr<MGBattingTarget>(new MGBattingTargetBonus)
                                                : side == 1 ? std::unique_ptr<MGBattingTarget>(new MGBattingTargetBonusL)
                                                            : std::unique_ptr<MGBattingTarget>(new MGBattingTargetBonusR);
        ASSERT_TRUE(made->Init(d));
        auto* b = static_cast<MGBattingTargetBonus*>(field->Adopt(std::move(made)));
        // The test accepts a range from -0.8 to -0.5 and relies on no exact bounce. The 240 steps
        // that follow must be long enough for any value in it.
        EXPECT_LE(b->restitution, -0.5f);
        EXPECT_GE(b->restitution, -0.8f);
        b->Revive();
        Step(240);
        EXPECT_EQ(sound->cues, 1) << side;
        EXPECT_EQ(sound->lastCue, kBattingCueBoardStop) << side;
        // Dropping the board must add no cue: the count reaches 2 after the fall and the second
        // raising together.
        b->standing = 0;
        Step(240);
        b->Revive();
        Step(240);
        EXPECT_EQ(sound->cues, 2) << side << ": armed again by the revive";
    }
}

TEST_F(BattingTargets, ABonusBoardMissingItsModelIsNotPlaced) {
    // Init checks both the index and the entry behind it: slot 9 exists but is empty, and 40 lies
    // outside the array.
    resource->bonusModels[9] = nullptr;
    MGBattingTargetDesc d = BoardDesc(-2, 0.0f, -0.275f, 1.425f, 0.275f, 1.975f);
    d.model = 9;
    MGBattingTargetBonusL board;
    EXPECT_FALSE(board.Init(d));
    d.model = 40;  // beyond the models
    EXPECT_FALSE(board.Init(d));
}

TEST_F(BattingTargets, AHitRaisesAShockWaveRingAtItsPoint) {
    // The shock wave's manager is reached through the action system, so the test installs an
    // action manager of its own and puts the former one back. The inner block ends the billboard's
    // life before the actions are destroyed.
    CActionManager* previous = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    {
        MGBattingTargetBillboard billboard;
        ASSERT_TRUE(billboard.Init(BoardDesc(-3, -29.4f, 3.0f, 13.7f, 18.95f, 9.9f, 0)));
        billboard.OnHit({10, 12, -29.4f, 1});
        EffectShockWaveMngr* m = EffectShockWaveMngr::GetInstance();
        ASSERT_NE(m, nullptr);
        auto* ring = dynamic_cast<EffectShockWaveRing*>(m->waves.next_owner());
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(billboard.hits, 1);
    }
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previous;
}

TEST_F(BattingTargets, ABingoCellShowsOnlyItsOwnDigit) {
    for (int32_t number : {0, 4, 8}) {
        auto* t = Place<MGBattingTargetBingo>(BoardDesc(number, 0.38f, -1, -1, 1, 1));
        ASSERT_NE(t, nullptr);
        CSEObj* digits = t->marker->GetObj(2);
        // The low parts of the node ids are 2 + k and 12 + k. For cell 4 the nodes 0x20006 and
        // 0x20010 stay visible and the other sixteen carry the hidden flag.
        for (uint32_t k = 0; k <= 8; ++k)
            for (uint32_t node : {0x20002u + k, 0x2000Cu + k}) {
                const CSENodeRecord* r = digits->FindNode(node);
                ASSERT_NE(r, nullptr) << node;
                EXPECT_EQ((r->flags & kCseNodeForcedHidden) == 0, k == static_cast<uint32_t>(number))
                    << "cell " << number << " node " << std::hex << node;
            }
    }
}

TEST_F(BattingTargets, ASideBoardRestsAtOneStopWhileStandingAndSwingsOverToTheOtherWhenDown) {
    MGBattingTargetDesc d = BoardDesc(-2, 0.0f, -0.275f, 1.425f, 0.275f, 1.975f);
    d.model = 9;
    d.pivot = {6.0f, 0.19f, 0.2f, 1};
    std::unique_ptr<MGBattingTarget> made(new MGBattingTargetBonusR);
    ASSERT_TRUE(made->Init(d));
    auto* b = static_cast<MGBattingTargetBonus*>(field->Adopt(std::move(made)));
    b->Revive();
    Step(300);
    EXPECT_NEAR(b->direction[0], 1.0f, 1e-3f);
    EXPECT_NEAR(b->direction[1], 0.0f, 1e-3f);
    // Turned a quarter about Z, the board reaches out from its pivot along x.
    const MGBattingVec raised = b->Centre();
    b->standing = 0;
    Step(600);
    EXPECT_NEAR(b->direction[0], -1.0f, 1e-2f);
    EXPECT_NEAR(b->direction[1], 0.0f, 1e-2f);
    const MGBattingVec fallen = b->Centre();
    // Mirrored about the pivot across the board: the centre moved to the pivot's other side in x.
    EXPECT_NEAR(raised.x - 6.0f, -(fallen.x - 6.0f), 1e-2f);
    // Without a lower bound on the reach, a board whose centre sat on the pivot would pass the
    // mirror check with both offsets zero.
    EXPECT_GT(std::fabs(raised.x - 6.0f), 1.0f);
}

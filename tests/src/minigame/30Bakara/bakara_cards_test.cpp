// Baccarat cards: the arrival spheres, the card's motion through its queued marks and the interpolation of
// its turn, and the hand that lists the cards dealt to one side.
#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/30Bakara/bakara_card.h"
#include "src/minigame/30Bakara/bakara_collision.h"
#include "src/minigame/30Bakara/bakara_hand.h"

using namespace mng_bakara;
using mng_bakara::CCollision::CVector;

namespace {

CMoveMark MoveTo(const CVector& target, int32_t frames, int32_t id = 1) {
    CMoveMark m;
    m.Set(kCardProbeRadius, frames, target, kCardQuatIdentity, 0);
    m.number = id;
    return m;
}

// A quarter turn about y: (0, sin 45°, 0, cos 45°).
constexpr CVector kQuarterY{0.0f, 0.70710678f, 0.0f, 0.70710678f};

int RunUntilIdle(CBKCard& card, int limit) {
    int frames = 0;
    while (card.state != kCardIdle && frames < limit) {
        card.Update();
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(BakaraCardsCollision, SpheresOverlapUpToTheSumOfTheirRadii) {
    using namespace mng_bakara::CCollision;
    struct Row {
        float ra, rb, distance;
        bool overlap;
    };
    const Row rows[] = {
        {0.0001f, 0.0001f, 0.00019f, true},  {0.0001f, 0.0001f, 0.00021f, false},  // a card's arrival
        {0.001f, 0.001f, 0.0019f, true},     {0.001f, 0.001f, 0.0021f, false},     // the camera's
        {1.0f, 1.0f, 2.0f, true},                                                 // touching
        {0.0f, 1.0f, 1.0f, true},            {0.0f, 1.0f, 1.5f, false},           // a point on / outside
        {0.0f, 0.0f, 0.0f, true},
    };
    for (const Row& row : rows) {
        const CSphere a = MakeSphere({0.0f, 0.0f, 0.0f, 0.0f}, row.ra);
        // Along a diagonal, and with a w that must not count.
        const float s = row.distance / std::sqrt(3.0f);
        const CSphere b = MakeSphere({s, s, s, 100.0f}, row.rb);
        EXPECT_EQ(SpheresOverlap(a, b), row.overlap) << row.ra << " " << row.rb << " " << row.distance;
        EXPECT_EQ(SpheresOverlap(b, a), row.overlap);
    }
    const CSphere empty = InitShape(kShapeSphere);
    EXPECT_EQ(empty.kind, kShapeSphere);
    EXPECT_EQ(empty.radius.x, 0.0f);
    EXPECT_EQ(empty.centre.z, 0.0f);
}

TEST(BakaraCardsIdentity, DeckPositionGivesSuitAndRankAndResetKeepsIt) {
    CBKCard card(401);
    EXPECT_EQ(card.rank, CardGame::kNoRank);
    EXPECT_EQ(card.suit, CardGame::kNoSuit);
    EXPECT_EQ(card.SetNumber(27), 1);
    EXPECT_EQ(card.suit, 2);
    EXPECT_EQ(card.rank, 1);
    EXPECT_EQ(card.number, 27);
    CMoveMark m = MoveTo({1, 2, 3, 0}, 4);
    card.revealed = 1;
    card.state = kCardDealing;
    card.PushMark(&m);
    card.Update();
    card.Update();
    card.Reset();
    EXPECT_EQ(card.rank, 1);
    EXPECT_EQ(card.suit, 2);
    EXPECT_EQ(card.revealed, 0);
    EXPECT_EQ(card.state, kCardIdle);
    EXPECT_EQ(card.Pending(), 0);
    EXPECT_EQ(card.current, nullptr);
    EXPECT_EQ(card.position.x, 0.0f);
    EXPECT_EQ(card.rotation.w, 1.0f);
}

// Marks run only while the card is being dealt; a move glides in `frames` steps and ends on its target.
TEST(BakaraCardsMotion, MovesRunInOrderWhileDealingAndEndOnTheirTargets) {
    CBKCard card;
    CMoveMark a = MoveTo({0.3f, 0.0f, 0.0f, 0.0f}, 3, 1);
    a.rotation = kQuarterY;
    CMoveMark b = MoveTo({0.3f, 0.0f, 0.6f, 0.0f}, 2, 4);
    ASSERT_TRUE(card.PushMark(&a));
    ASSERT_TRUE(card.PushMark(&b));
    card.Update();
    EXPECT_EQ(card.Pending(), 2) << "idle cards keep their marks";
    card.state = kCardDealing;
    card.Update();  // takes the first mark; it steps from the next frame
    EXPECT_EQ(card.current, &a);
    EXPECT_FLOAT_EQ(card.velocity.x, 0.1f);
    EXPECT_EQ(card.position.x, 0.0f);
    card.Update();
    EXPECT_NEAR(card.position.x, 0.1f, 1e-6f);
    EXPECT_NEAR(card.t, 1.0f / 3.0f, 1e-6f);
    card.Update();
    card.Update();
    EXPECT_EQ(card.current, nullptr) << "arrived after three steps";
    EXPECT_EQ(card.position.x, 0.3f);
    EXPECT_EQ(card.velocity.x, 0.0f);
    EXPECT_EQ(card.rotation.y, kQuarterY.y);
    EXPECT_EQ(card.lastMark, 1);
    EXPECT_EQ(RunUntilIdle(card, 10), 4) << "start, two steps, then idle";
    EXPECT_EQ(card.position.z, 0.6f);
    EXPECT_EQ(card.lastMark, 4);
}

TEST(BakaraCardsMotion, OneFrameMoveEndsInItsFirstStepAndAnUnreachedOneKeepsDealing) {
    CBKCard card;
    CMoveMark one = MoveTo({0.0f, 1.0f, 0.0f, 0.0f}, 1);
    card.state = kCardDealing;
    card.PushMark(&one);
    card.Update();
    card.Update();
    EXPECT_EQ(card.t, 1.0f);
    EXPECT_EQ(card.current, nullptr);
    // A relative move goes by its displacement from where the card was when it began.
    CMoveMark by = MoveTo({0.0f, 2.0f, 0.0f, 0.0f}, 2);
    by.relative = 1;
    card.PushMark(&by);
    card.Update();
    EXPECT_EQ(card.savedStart.y, 1.0f);
    card.Update();
    EXPECT_NE(card.current, nullptr);
    card.Update();
    EXPECT_EQ(card.current, nullptr);
    EXPECT_EQ(card.position.y, 3.0f);
    EXPECT_EQ(card.savedStart.y, 0.0f);
    // A target that is far away keeps the card dealing until it gets there.
    CMoveMark far = MoveTo({0.0f, 0.0f, 50.0f, 0.0f}, 1000);
    card.PushMark(&far);
    for (int i = 0; i < 20; ++i) card.Update();
    EXPECT_EQ(card.state, kCardDealing);
    EXPECT_EQ(card.current, &far);
}

// The turn-over flips the card in place (or lifts it and puts it back) and leaves it face up.
TEST(BakaraCardsMotion, TurnOverRevealsWithAndWithoutLift) {
    struct Row {
        int32_t lift, frames, stepsToFinish;
    };
    const Row rows[] = {{0, 4, 4}, {1, 4, 4}, {0, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lift);
        CBKCard card;
        card.position = {0.5f, 0.0f, 0.25f, 0.0f};
        COpenMark open;
        open.rotation = {0.0f, 0.0f, 1.0f, 0.0f};
        open.position = {0.0f, 0.01f, 0.0f, 0.0f};
        open.frames = row.frames;
        open.lift = row.lift;
        card.state = kCardDealing;
        card.PushMark(&open);
        card.Update();
        EXPECT_EQ(card.pivot.y, 0.01f);
        int steps = 0;
        while (card.current != nullptr && steps < 20) {
            EXPECT_EQ(card.revealed, 0);
            card.Update();
            ++steps;
        }
        EXPECT_EQ(steps, row.stepsToFinish);
        EXPECT_EQ(card.revealed, 1);
        EXPECT_NEAR(card.position.y, 0.0f, 1e-6f) << "back where it lay";
        EXPECT_EQ(card.position.x, 0.5f);
        EXPECT_EQ(card.rotation.z, 1.0f);
        EXPECT_EQ(card.pivot.y, row.lift != 0 ? 0.0f : 0.01f);
        card.Update();
        EXPECT_EQ(card.state, kCardIdle);
    }
}

TEST(BakaraCardsMotion, TwentyFirstPendingMarkIsRefusedAndTheRingKeepsItsOrder) {
    CBKCard card;
    CMoveMark marks[kCardMarkRing + 1];
    for (int32_t i = 0; i <= kCardMarkRing; ++i) marks[i] = MoveTo({0.0f, 0.0f, float(i), 0.0f}, 1, i);
    for (int32_t i = 0; i < kCardMarkRing; ++i) ASSERT_TRUE(card.PushMark(&marks[i])) << i;
    EXPECT_FALSE(card.PushMark(&marks[kCardMarkRing]));
    EXPECT_EQ(card.Pending(), kCardMarkRing);
    card.state = kCardDealing;
    // Each mark: taken in one frame, finished in the next.
    for (int32_t i = 0; i < kCardMarkRing; ++i) {
        card.Update();
        EXPECT_EQ(card.current, &marks[i]);
        card.Update();
        EXPECT_EQ(card.lastMark, i);
    }
    EXPECT_TRUE(card.PushMark(&marks[kCardMarkRing])) << "room again once the ring has run";
    RunUntilIdle(card, 10);
    EXPECT_EQ(card.lastMark, kCardMarkRing);
}

TEST(BakaraCardsMotion, SlerpFollowsTheArcTheShortWayAndMixesNearRotationsLinearly) {
    const CVector id = kCardQuatIdentity;
    const CVector half = CardSlerp(id, kQuarterY, 0.5f);
    // Half of a quarter turn: an eighth, (0, sin 22.5°, 0, cos 22.5°), still of unit length on the arc.
    EXPECT_NEAR(half.y, 0.38268343f, 1e-6f);
    EXPECT_NEAR(half.w, 0.92387953f, 1e-6f);
    // The same turn written with the opposite sign goes the same short way.
    const CVector negated{-kQuarterY.x, -kQuarterY.y, -kQuarterY.z, -kQuarterY.w};
    const CVector viaNegated = CardSlerp(id, negated, 0.5f);
    EXPECT_NEAR(viaNegated.y, half.y, 1e-6f);
    EXPECT_NEAR(viaNegated.w, half.w, 1e-6f);
    // Nearly equal rotations mix linearly and are not renormalised.
    const CVector near{0.0f, 0.004f, 0.0f, 1.0f};
    const CVector mixed = CardSlerp(id, near, 0.25f);
    EXPECT_FLOAT_EQ(mixed.y, 0.001f);
    EXPECT_FLOAT_EQ(mixed.w, 1.0f);
    EXPECT_NEAR(CardSlerp(id, kQuarterY, 1.0f).y, kQuarterY.y, 1e-6f);
}

// While a mark runs, the draw matrix puts the start rotation back so each frame interpolates from it.
TEST(BakaraCardsMotion, DrawMatrixTurnsAboutThePivotAndRestoresTheStartRotation) {
    CBKCard card;
    card.position = {1.0f, 0.0f, 0.0f, 0.0f};
    COpenMark open;
    open.rotation = {0.0f, 0.0f, 1.0f, 0.0f};  // half a turn about z
    open.position = {0.5f, 0.0f, 0.0f, 0.0f};
    open.frames = 2;
    card.state = kCardDealing;
    card.PushMark(&open);
    card.Update();
    card.Update();
    EXPECT_NE(card.rotation.w, 1.0f);
    card.UpdateDrawMatrix();
    EXPECT_EQ(card.rotation.w, 1.0f) << "start rotation restored";
    card.Update();
    EXPECT_EQ(card.current, nullptr);
    card.UpdateDrawMatrix();
    // Half a turn about z through the point 1.5: the card's origin lands at 2.0, its x axis reversed.
    EXPECT_NEAR(card.drawMatrix[0], -1.0f, 1e-6f);
    EXPECT_NEAR(card.drawMatrix[12], 2.0f, 1e-6f);
    EXPECT_NEAR(card.drawMatrix[13], 0.0f, 1e-6f);
    EXPECT_EQ(card.rotation.z, 1.0f) << "no mark running: the rotation stays";
}

TEST(BakaraHandCards, HoldsThreeCardsInDealingOrderAndAcceptsThreeAgainAfterAClear) {
    CBKHand hand;
    CBKCard cards[4];
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(hand.Add(&cards[i]), 1);
    EXPECT_EQ(hand.Add(&cards[3]), 0);
    EXPECT_EQ(hand.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(hand.Get(i), &cards[i]);
    EXPECT_EQ(hand.Get(3), nullptr);
    hand.Clear();
    EXPECT_EQ(hand.Count(), 0);
    for (CBKCard* c : hand.cards) EXPECT_EQ(c, nullptr);
    EXPECT_EQ(hand.Add(&cards[3]), 1);
    EXPECT_EQ(hand.Get(0), &cards[3]);
    cards[0].revealed = 1;
    EXPECT_EQ(cards[0].revealed, 1) << "clearing the hand leaves its cards alone";
}

#include "src/minigame/13BlackJack/blackjack_constants.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/14Klimbo/bux/bux_fixed_vector.h"

namespace {

using namespace mng_blackjack;

void ExpectNear(const BJVec4& v, const BJVec4& want, float tolerance, const char* what) {
    EXPECT_NEAR(v.x, want.x, tolerance) << what;
    EXPECT_NEAR(v.y, want.y, tolerance) << what;
    EXPECT_NEAR(v.z, want.z, tolerance) << what;
    EXPECT_EQ(v.w, 0.0f) << what;
}

TEST(BlackJackLayout, PointsTakenFromTheTableCentreAreItsSingleSums) {
    // Built at start-up after the centre: a vector set before it would read the centre as zero.
    struct Row {
        const BJVec4* v;
        BJVec4 want;
    } rows[] = {
        {&kShoeExitPoint, {-0.285f, 0.0f, -0.265f, 0.0f}},   {&kDealArcEntry, {0.314f, 0.02f, -0.14699998f, 0.0f}},
        {&kDeckStackPoint, {-0.3f, 0.0f, -0.405f, 0.0f}},    {&kDealerTurnPoint, {0.16f, 0.07f, -0.26999998f, 0.0f}},
        {&kDealerFanPivot, {-0.05f, 0.0f, -0.13f, 0.0f}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.v->x, r.want.x);
        EXPECT_EQ(r.v->y, r.want.y);
        EXPECT_EQ(r.v->z, r.want.z);
        EXPECT_EQ(r.v->w, 0.0f);
    }
    // The deal-arc entry lies on the dealing arc, about 50 degrees round from the centre.
    const float dx = kDealArcEntry.x - kTableCentre.x, dz = kDealArcEntry.z - kTableCentre.z;
    EXPECT_NEAR(std::hypot(dx, dz), 0.4096f, 1e-4f);
    EXPECT_NEAR(std::atan2(dx, dz) * 57.29578f, 50.05f, 0.01f);
}

TEST(BlackJackLayout, ThePlayerCardStepIsTwoHundredthsAt155Degrees) {
    ExpectNear(kPlayerCardStep, {0.0084524f, 0.001f, -0.0181262f, 0.0f}, 2e-7f, "step");
    EXPECT_NEAR(std::hypot(kPlayerCardStep.x, kPlayerCardStep.z), 0.02f, 1e-7f);
}

TEST(BlackJackLayout, SeatPlacesAtTheMiddleAndOuterSeats) {
    EXPECT_EQ(BJSeatAngle(0), -46.0f);
    EXPECT_EQ(BJSeatAngle(2), 0.0f);
    EXPECT_EQ(BJSeatAngle(4), 46.0f);
    struct Row {
        float degrees;
        BJVec4 hand, bet;
    } rows[] = {
        {0.0f, {0.0f, 0.0f, 0.23f, 0.0f}, {0.0f, 0.002f, 0.33f, 0.0f}},
        {46.0f, {0.4604f, 0.0f, 0.0346f, 0.0f}, {0.5323f, 0.002f, 0.1040f, 0.0f}},
        {-46.0f, {-0.4604f, 0.0f, 0.0346f, 0.0f}, {-0.5323f, 0.002f, 0.1040f, 0.0f}},
    };
    for (const Row& r : rows) {
        ExpectNear(SeatHandPoint(r.degrees), r.hand, 1e-4f, "hand");
        ExpectNear(SeatBetPoint(r.degrees), r.bet, 1e-4f, "bet");
    }
    // The middle seat turns nothing.
    ExpectNear(SeatInnerPoint(0.0f), {0.0f, 0.002f, 0.24f, 0.0f}, 1e-6f, "second point");
    ExpectNear(SeatCardStep(0.0f), kPlayerCardStep, 1e-9f, "card step");
    // The seat view at turn 0: eye over the table centre, looking at the middle seat's hand.
    ExpectNear(kTableCentre + kSeatViewEyeOffset, {0.0f, 0.25f, 0.5f, 0.0f}, 1e-6f, "seat eye");
}

TEST(BlackJackLayout, TheDealerFanSpreadsFromThePivot) {
    ExpectNear(DealerFanCard(kDealerFanPivot, 1), {-0.05f, 0.0001f, -0.08f, 0.0f}, 1e-6f, "card 1");
    ExpectNear(DealerFanCard(kDealerFanPivot, 0), {-0.0329f, 0.0f, -0.0830f, 0.0f}, 1e-4f, "card 0");
    // Each later card turns 20 degrees the other way and lies a little higher.
    const BJVec4 c2 = DealerFanCard(kDealerFanPivot, 2);
    EXPECT_NEAR(c2.x, -0.05f - 0.0171f, 1e-4f);
    EXPECT_NEAR(c2.y, 0.0002f, 1e-7f);
}

TEST(BlackJackLayout, ChipStacksSitBesideTheBet) {
    const BJVec4 bet{0.0f, 0.0f, 0.0f, 0.0f};
    const BJChipStacks stacks = ChipStackPoints(bet, 0.0f);
    ExpectNear(stacks.left, {-0.0257f, 0.0f, 0.0306f, 0.0f}, 1e-4f, "left");
    ExpectNear(stacks.right, {0.0257f, 0.0f, 0.0306f, 0.0f}, 1e-4f, "right");
    ExpectNear(stacks.back, {0.0f, 0.0f, 0.06f, 0.0f}, 1e-7f, "back");
    // At a turned seat the side stacks turn with it, the back one does not.
    const BJVec4 seat = SeatBetPoint(46.0f);
    const BJChipStacks turned = ChipStackPoints(seat, 46.0f);
    ExpectNear(turned.left, seat + TurnDegrees(kChipStackSpacing, 6.0f), 1e-6f, "turned left");
    ExpectNear(turned.back, seat + BJVec4{0.0f, 0.0f, 0.06f, 0.0f}, 1e-6f, "turned back");
}

TEST(CraneFixedVectors, SixteenFractionBitsBothWays) {
    EXPECT_EQ(bux::fixed_vector_scale.x, 1.0f / 65536.0f);
    EXPECT_EQ(bux::fixed_vector_scale.w, 1.0f / 65536.0f);
    EXPECT_EQ(bux::fixed_vector_origin.y, 0.0f);
    struct Row {
        float value;
        int32_t fixed;
    } rows[] = {{1.0f, 65536}, {-2.5f, -163840}, {1.5f / 65536.0f, 1}, {-1.5f / 65536.0f, -1}, {0.0f, 0}};
    for (const Row& r : rows) EXPECT_EQ(bux::float_to_fixed(r.value, 0), r.fixed) << r.value;  // toward zero
    EXPECT_EQ(bux::fixed_to_float(-163840, 2), -2.5f);
    EXPECT_EQ(bux::float_to_fixed(1e9f, 1), INT32_MAX) << "out of range saturates";
}

// The table lays its seats, the dealer's cards and the cards' way out of the shoe on the layout vectors
// themselves, to the last bit.
TEST(BlackJackLayout, TheSeatsTheDealerAndTheCardsUseTheLayoutVectors) {
    CSeatRing ring;
    ASSERT_EQ(ring.Build(), 1);
    CDealer dealer;
    dealer.CreateHand();
    dealer.SetLayout(ring.Layout(kDealerLayout));
    dealer.ResetRound();
    struct Row {
        const char* what;
        BJVec4 got, want;
    };
    const Row rows[] = {
        {"seat 0 card step", ring.Layout(0)->step, kPlayerCardStep},
        {"seat 4 card step", ring.Layout(4)->step, kPlayerCardStep},
        {"seat 2 hand", ring.Layout(2)->singleBase, SeatHandPoint(BJSeatAngle(2))},
        {"seat 2 bet", ring.Layout(2)->betSpot, SeatBetPoint(BJSeatAngle(2))},
        {"dealer card step", ring.Layout(kDealerLayout)->turnedCardStep, kDealerCardStep},
        {"shoe mouth", kCardShoeMouth, kDealArcEntry},
        {"showing point", kCardShowingPoint, kDealerTurnPoint},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.got.x, r.want.x) << r.what;
        EXPECT_EQ(r.got.y, r.want.y) << r.what;
        EXPECT_EQ(r.got.z, r.want.z) << r.what;
    }
    dealer.FreeHand();
}

}  // namespace

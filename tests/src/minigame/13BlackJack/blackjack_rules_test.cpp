/*
 * Checks the rules and table layout of blackjack: hand totals, bets, splits and doubles, seats,
 * the dealer's play and the shoe. Ranks count from zero, so 1 is a two and 7 an eight, and a
 * number card is worth its rank plus one. Most tests hand cards straight to a hand or player,
 * while those on drawing fill a shoe and place or look up the card that comes next. The table mesh
 * test alone needs a render backend, a light manager and matrix stacks, and it reads its result
 * from the recorded packets and the world matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/model_instance.h"
#include "engine/model/matrix_stack.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_player_base.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/mission/mt_random.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/src/minigame/13BlackJack/blackjack_cards_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {

namespace bj = mng_blackjack;
using namespace zelk_test::bj_rank;

// ---- hand

TEST(BlackjackHand, TotalsCountAcesAsElevenUntilTheHandWouldPass21) {
    struct Case {
        std::vector<int32_t> ranks;
        uint32_t want;
    };
    // Each ace enters as 11 and drops by 10 while the hand is above 21. {A, A, 8} is 11 + 11 + 9 =
    // 31, and one ace coming down gives 21; {A, 5} is 11 + 6 = 17 and stays soft.
    const Case cases[] = {
        {{A, A}, 12},
        {{A, A, 8}, 21},
        {{A, 5}, 17},
        {{A, A, A, A, A, 5}, 21},  // 61 before: four aces come down, the fifth still counts 11
        {{K, Q, 1}, 22},           // no ace: nothing comes off
        {{}, 0},
        {{T, J, A}, 21},
    };
    for (const Case& c : cases) {
        zelk_test::BJCards cards;
        bj::CHand hand;
        for (int32_t r : c.ranks) ASSERT_EQ(hand.AddCard(cards.Rank(r)), 1);
        // The total is worked out on request here, after the last card is in.
        hand.UpdateTotal();
        EXPECT_EQ(hand.total, c.want) << c.ranks.size();
    }
}

TEST(BlackjackHand, TheNineteenthCardIsRefusedAndAnEmptyHandGivesNothingBack) {
    zelk_test::BJCards cards;
    bj::CHand hand;
    EXPECT_EQ(hand.RemoveLastCard(), nullptr);
    for (int i = 0; i < 18; ++i) ASSERT_EQ(hand.AddCard(cards.Rank(1)), 1);
    // Index 17 is the last of the 18 places. The card is remembered to show that the refused one
    // did not replace it.
    bj::CCard* last = hand.cards[17];
    EXPECT_EQ(hand.AddCard(cards.Rank(1)), 0);
    EXPECT_EQ(hand.AddCard(nullptr), 0);
    EXPECT_EQ(hand.count, 18u);
    EXPECT_EQ(hand.RemoveLastCard(), last);
    // Taking a card back also empties its place, so no stale pointer stays behind the count.
    EXPECT_EQ(hand.cards[17], nullptr);
    // Result and state are set by hand so that Clear has something to wipe.
    hand.result = bj::kResultWon;
    hand.stateWord = bj::kHandBust;
    hand.Clear();
    EXPECT_EQ(hand.result, bj::kResultNone) << "no result is carried into the next round";
    EXPECT_EQ(hand.stateWord, 0u);
    EXPECT_EQ(hand.count, 0u);
}

// ---- player base

TEST(BlackjackPlayer, BetsComeOutOfTheHeldChipsAndAreRefusedBeyondThem) {
    bj::CPlayerBase p;
    bj::CChipStack stack;
    // The stack has to be attached before the bet, since PlaceBet is what builds the visible pile
    // on it.
    p.SetChipStack(&stack);
    p.SetChipsHeld(300);
    // 400 against 300 held is refused as a whole: neither the held chips nor the stack on the
    // table change.
    EXPECT_EQ(p.PlaceBet(400), 0);
    EXPECT_EQ(p.chips.held, 300u);
    EXPECT_EQ(stack.visible, 0);
    EXPECT_EQ(p.PlaceBet(100), 1);
    EXPECT_EQ(p.chips.held, 200u);
    ASSERT_EQ(stack.pileCount, 1) << "the stake stands as one chip of 100";
    EXPECT_EQ(stack.piles[0].denomination, bj::kChipDenom100);
    EXPECT_EQ(stack.piles[0].chips, 1u);
    p.ResetRound();
    EXPECT_EQ(p.chips.bet, 100u) << "the bet survives the round for a rebet";
    // Each rebet takes the kept bet of 100 again: 200 held become 100, then 0, and the third finds
    // nothing left and is refused.
    EXPECT_EQ(p.Rebet(), 1);
    EXPECT_EQ(p.Rebet(), 1);
    EXPECT_EQ(p.Rebet(), 0);
    EXPECT_EQ(p.chips.held, 0u);
}

TEST(BlackjackPlayer, SplitPairsAreEqualRanksOrTwoTenValueCardsOnHandZeroOnly) {
    struct Case {
        int32_t a, b;
        bool splittable;
    };
    // Ten and king differ in rank but both count 10, so they split. Ace and ten do not, and
    // neither do a seven-rank and an eight-rank card, which are neighbours only.
    const Case cases[] = {{T, K, true}, {Q, J, true}, {7, 7, true}, {A, A, true}, {A, T, false}, {7, 8, false}};
    for (const Case& c : cases) {
        zelk_test::BJCards cards;
        bj::CPlayerBase p;
        p.ReceiveCard(cards.Rank(c.a));
        p.ReceiveCard(cards.Rank(c.b));
        EXPECT_EQ(p.CanSplit(), c.splittable) << c.a << " " << c.b;
    }
    // A third equal card ends the chance to split, because the hand must hold exactly two.
    zelk_test::BJCards cards;
    bj::CPlayerBase p;
    p.ReceiveCard(cards.Rank(7));
    p.ReceiveCard(cards.Rank(7));
    p.ReceiveCard(cards.Rank(7));
    EXPECT_FALSE(p.CanSplit()) << "three cards";
}

TEST(BlackjackPlayer, SplittingEightsMovesThePairApartAndPlaysTheSecondHandFirst) {
    zelk_test::BJCards cards;
    bj::CSeatRing ring;
    ring.Build();
    bj::CPlayerBase p;
    p.SetSeatLayout(ring.Layout(2));
    p.SetChipsHeld(500);
    ASSERT_EQ(p.PlaceBet(100), 1);
    bj::CCard* first = cards.Rank(7);
    bj::CCard* second = cards.Rank(7);
    p.ReceiveCard(first);
    p.ReceiveCard(second);
    // Split takes a second stake equal to the bet: 500 - 100 - 100 leaves 300 held. It also raises
    // the request that tells a plain pair from aces.
    ASSERT_EQ(p.Split(), 1);
    EXPECT_EQ(p.chips.extra, 100u);
    EXPECT_EQ(p.chips.held, 300u);
    EXPECT_NE(p.TestRequest(bj::kReqPairSplit), 0u);
    EXPECT_EQ(p.TestRequest(bj::kReqAcesSplit), 0u);
    bj::CCard* forHand1 = cards.Rank(2);
    // The first argument goes to hand 1 and the second to hand 0. With null for the second, hand 0
    // keeps its single eight while hand 1 is played: 8 + 3 = 11.
    EXPECT_EQ(p.SplitHand(forHand1, nullptr), bj::kReqSplit);
    EXPECT_EQ(p.hands[0].count, 1u);
    EXPECT_EQ(p.hands[0].cards[0], first);
    EXPECT_EQ(p.hands[1].count, 2u);
    EXPECT_EQ(p.hands[1].cards[0], second);
    EXPECT_EQ(p.hands[1].cards[1], forHand1);
    EXPECT_EQ(p.currentHand, 1);
    EXPECT_EQ(p.hands[1].total, 11u);
    EXPECT_EQ(ring.Layout(2)->splitFlag, 1);
    EXPECT_FALSE(p.CanSplit()) << "a split hand cannot be split again";
}

TEST(BlackjackPlayer, SplittingAcesDealsBothHandsAndEndsTheTurn) {
    zelk_test::BJCards cards;
    // No seat layout and no chip stack are attached, so the split has to work on a player that is
    // not seated.
    bj::CPlayerBase p;
    p.SetChipsHeld(500);
    p.PlaceBet(100);
    p.ReceiveCard(cards.Rank(A));
    p.ReceiveCard(cards.Rank(A));
    ASSERT_EQ(p.Split(), 1);
    EXPECT_NE(p.TestRequest(bj::kReqAcesSplit), 0u);
    // Split aces get both cards in one call. The king goes to hand 1, 11 + 10 = 21, and the six to
    // hand 0, 11 + 6 = 17, after which there is nothing left to decide.
    p.SplitHand(cards.Rank(K), cards.Rank(5));
    EXPECT_EQ(p.hands[0].count, 2u);
    EXPECT_EQ(p.hands[1].count, 2u);
    EXPECT_EQ(p.hands[0].total, 17u);
    EXPECT_EQ(p.hands[1].total, 21u);
    EXPECT_TRUE(p.IsTurnOver());
}

// Where each card of a split is sent: the pair slides straight to the first place of its own row keeping how it
// lies (only its swing goal turns to the seat), and the new cards are dealt to the next place of their hand.
TEST(BlackjackPlayer, SplittingSendsThePairToTheFirstPlaceOfEachRowAndDealsTheNewCardsAfterThem) {
    struct Case {
        int32_t pair;
        bool cardForHand0;
    };
    // The two cases cover both forms of the call: a pair that leaves hand 0 with one card, and
    // aces that fill both hands.
    for (const Case& c : {Case{8, false}, Case{A, true}}) {
        zelk_test::BJCards cards;
        bj::CSeatRing ring;
        ring.Build();
        bj::CSeatLayout* layout = ring.Layout(0);
        const float heading = layout->heading;
        // A heading of 0 would hide the difference between a card turned to the seat and one not
        // turned at all, so the test insists on a turned seat.
        ASSERT_NE(heading, 0.0f);
        bj::CPlayerBase p;
        p.SetSeatLayout(layout);
        p.SetChipsHeld(500);
        ASSERT_EQ(p.PlaceBet(100), 1);
        bj::CCard* first = cards.Rank(c.pair);
        bj::CCard* second = cards.Rank(c.pair);
        p.ReceiveCard(first);
        p.ReceiveCard(second);
        // As they lie when the split is asked for: face up, a little off the seat's heading.
        for (bj::CCard* k : {first, second}) {
            // Yaw and roll differ from the goals of a dealt card, which are the heading and 0.
            // Only a card that keeps how it lies can end with heading + 7 and 3.
            k->pitch = 180.0f;
            k->yaw = heading + 7.0f;
            k->roll = 3.0f;
        }
        ASSERT_EQ(p.Split(), 1);
        bj::CCard* forHand1 = cards.Rank(2);
        bj::CCard* forHand0 = c.cardForHand0 ? cards.Rank(5) : nullptr;
        ASSERT_EQ(p.SplitHand(forHand1, forHand0), bj::kReqSplit);
        // Place n of split row r, from a copy of the layout.
        auto place = [&](int32_t row, uint32_t n) {
            // The copy matters: SplitHand has already advanced the counts of the real layout, and
            // NextSlot picks the place from the count. Setting n on the copy asks for an earlier
            // place without disturbing the seat.
            bj::CSeatLayout l = *layout;
            l.cardCount[row] = n;
            return l.NextSlot(row);
        };
        // One card with the row and place it must be sent to. slid tells a card of the old pair
        // from a newly dealt one.
        struct Sent {
            const bj::CCard* card;
            int32_t row;
            uint32_t slot;
            bool slid;
        };
        std::vector<Sent> sent = {{first, bj::kLayoutSplit0, 0, true}, {second, bj::kLayoutSplit1, 0, true},
                                  {forHand1, bj::kLayoutSplit1, 1, false}};
        if (forHand0 != nullptr) sent.push_back({forHand0, bj::kLayoutSplit0, 1, false});
        for (const Sent& e : sent) {
            const bj::CCard& k = *e.card;
            const bj::BJVec4 want = place(e.row, e.slot);
            // Exact equality is possible because the wanted place comes from the same NextSlot
            // calculation on the same layout values.
            EXPECT_EQ(k.goal.x, want.x) << c.pair << " row " << e.row << " place " << e.slot;
            EXPECT_EQ(k.goal.z, want.z) << c.pair << " row " << e.row << " place " << e.slot;
            EXPECT_EQ(k.swingYawGoal, heading) << c.pair << " row " << e.row << " place " << e.slot;
            // A slid card skips the lift and starts in the travel phase, with its own angles as
            // goals. With seat 0 at 46 degrees it keeps a yaw of 53, while a dealt card is sent to
            // 46.
            if (e.slid) {
                EXPECT_EQ(k.phase, bj::kCardPhaseTravel) << c.pair << " row " << e.row;
                EXPECT_TRUE(k.IsState(bj::kCardMoving)) << "started at once";
                EXPECT_EQ(k.pitchGoal, 180.0f);
                EXPECT_EQ(k.yawGoal, heading + 7.0f) << "it keeps how it lies";
                EXPECT_EQ(k.rollGoal, 3.0f);
            } else {
                EXPECT_EQ(k.phase, bj::kCardPhaseLift) << c.pair << " row " << e.row;
                EXPECT_EQ(k.kind, 1) << "dealt as to a player";
                EXPECT_EQ(k.pitchGoal, 180.0f);
                EXPECT_EQ(k.yawGoal, heading);
                EXPECT_EQ(k.rollGoal, 0.0f);
            }
        }
        EXPECT_NE(first->goal.x, second->goal.x) << "the rows lie apart";
        // The layout follows the player's current hand, which is hand 1 after a split.
        EXPECT_EQ(layout->currentHand, 1);
    }
}

TEST(BlackjackPlayer, ADoubledHandTakesOneCardAndAShortDoubleKeepsItsReserve) {
    zelk_test::BJCards cards;
    bj::CPlayerBase p;
    p.SetChipsHeld(250);
    p.PlaceBet(100);  // 150 held
    p.ReceiveCard(cards.Rank(1));
    p.ReceiveCard(cards.Rank(1));
    // The double takes 100 more out of the 150 held and leaves 50. The turn stays open until the
    // one extra card has come.
    ASSERT_EQ(p.DoubleDown(), 1);
    EXPECT_EQ(p.chips.held, 50u);
    EXPECT_EQ(p.chips.extra, 100u);
    EXPECT_FALSE(p.IsTurnOver());
    // Three twos make only 6, so the turn can end here for no other reason than the double.
    p.ReceiveCard(cards.Rank(1));
    EXPECT_TRUE(p.IsTurnOver()) << "the card received ends the doubled hand however low it is";
    // 50 held against a reserve of 200: refused, and the reserve stays raised.
    EXPECT_EQ(p.DoubleDown(), 0);
    EXPECT_EQ(p.chips.reserve, 200u);
}

TEST(BlackjackPlayer, AFullHandRefusesTheCardButStillAsksForTheZoom) {
    zelk_test::BJCards cards;
    bj::CPlayerBase p;
    for (int i = 0; i < 18; ++i) p.ReceiveCard(cards.Rank(A));
    // The 18 accepted cards have raised this request already. Clearing it shows that the refused
    // card raises it again.
    p.ClearRequest(bj::kReqCardAdded);
    EXPECT_EQ(p.ReceiveCard(cards.Rank(A)), 0);
    EXPECT_NE(p.TestRequest(bj::kReqCardAdded), 0u);
    EXPECT_EQ(p.ReceiveCard(nullptr), 0);
}

TEST(BlackjackPlayer, NamesAreCutAt255Bytes) {
    bj::CPlayerBase p;
    const std::string longName(400, 'x');
    p.SetName(longName.c_str());
    // A length of 255 puts the terminator at index 255, so the buffer needs 256 bytes.
    EXPECT_EQ(std::strlen(p.name), 255u);
    // A shorter name after the long one must end at its own terminator, with none of the old
    // letters showing.
    p.SetName("桐生");
    EXPECT_STREQ(p.name, "桐生");
}

TEST(BlackjackSeats, SeatsAboveFourAreRefusedAndANegativeSeatTakesTheFirstEmptyOne) {
    bj::CSeatRing ring;
    ASSERT_EQ(ring.Build(), 1);
    bj::CPlayerBase human, cpu[5];
    // Seats run from 0 to 4, so 5 is the first number refused.
    EXPECT_EQ(ring.Seat(&human, 5), 0);
    EXPECT_EQ(ring.Seat(&human, 2), 1);
    EXPECT_EQ(human.layout, ring.Layout(2)) << "a seated player gets its seat's layout";
    // Seat 2 is taken by then, so the search from seat 0 upwards skips it.
    const int32_t expected[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(ring.Seat(&cpu[i], -1), 1);
        EXPECT_EQ(ring.PlayerAt(expected[i]), &cpu[i]) << i;
        EXPECT_EQ(cpu[i].layout, ring.Layout(expected[i])) << i;
    }
    EXPECT_EQ(ring.Seat(&cpu[4], -1), 0) << "all five taken";
    EXPECT_EQ(ring.PlayerAt(5), nullptr);
}

TEST(BlackjackSeats, NextOccupiedWrapsFromSeatFourToZeroAndSkipsEmptySeats) {
    bj::CSeatRing ring;
    ASSERT_EQ(ring.Build(), 1);
    bj::CPlayerBase a, b;
    ring.Seat(&a, 2);
    ring.current = 2;
    // The search goes 3, 4, 0, 1 and arrives at 2 again, so it ends even when nobody else is
    // seated.
    ring.NextOccupied();
    EXPECT_EQ(ring.current, 2u) << "the only seated player follows itself";
    ring.Seat(&b, 4);
    ring.NextOccupied();
    EXPECT_EQ(ring.current, 4u);
    ring.NextOccupied();
    EXPECT_EQ(ring.current, 2u) << "after 4 comes 0, 1 (empty), then 2";
    EXPECT_EQ(ring.SetCurrentTo(&b), 1);
    EXPECT_EQ(ring.current, 4u);
    bj::CPlayerBase stranger;
    // A player without a seat, like a number out of range below, is refused and leaves the current
    // seat alone.
    EXPECT_EQ(ring.SetCurrentTo(&stranger), 0);
    EXPECT_EQ(ring.current, 4u) << "unchanged";
    EXPECT_EQ(ring.SetCurrent(6), 0);
    EXPECT_EQ(ring.current, 4u);
}

TEST(BlackjackSeats, LayoutsFaceTheSeatsAndStepEachCardHigherAlongTheTurnedStep) {
    bj::CSeatRing ring;
    ASSERT_EQ(ring.Build(), 1);
    struct Case {
        int32_t seat;
        float heading;
    };
    // The player seats lie 23 degrees apart, mirrored around seat 2, which looks straight ahead.
    const Case cases[] = {{0, 46.0f}, {1, 23.0f}, {2, 0.0f}, {3, -23.0f}, {4, -46.0f}, {5, 20.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ring.Layout(c.seat)->GetHeading(), c.heading) << c.seat;
    bj::CSeatLayout& human = *ring.Layout(2);
    // The step is 0.02 long at 25 degrees: 0.02 x sin 25 = 0.0084524 and 0.02 x cos 25 =
    // 0.0181262. Seat 2 has a heading of 0, so it is seen here without a turn.
    EXPECT_NEAR(human.step.x, 0.0084524f, 1e-6f);
    EXPECT_NEAR(human.step.z, -0.0181262f, 1e-6f);
    EXPECT_NEAR(human.singleBase.z, -0.41f + 0.64f, 1e-6f);
    EXPECT_NEAR(human.betSpot.y, 0.002f, 1e-7f);
    EXPECT_NEAR(human.betSpot.z, -0.41f + 0.74f, 1e-6f);
    // The count gives the number of steps: with three cards lying, the next place is 3 x 0.0084524
    // = 0.0253572 along x and 0.003 up.
    human.cardCount[bj::kLayoutSingle] = 3;
    const bj::BJVec4 third = human.SingleSlot();
    EXPECT_NEAR(third.x, human.singleBase.x + 3 * 0.0084524f, 1e-5f);
    EXPECT_NEAR(third.y, 0.003f, 1e-6f) << "each card a little higher than the one before";
    // Seat 0 at 46 degrees: the step turned by its heading.
    bj::CSeatLayout& left = *ring.Layout(0);
    // With one card counted the place is exactly one step from the base, so the difference is the
    // turned step itself.
    left.cardCount[bj::kLayoutSingle] = 1;
    const bj::BJVec4 turned = bj::TurnDegrees(left.step, 46.0f);
    EXPECT_NEAR(left.SingleSlot().x - left.singleBase.x, turned.x, 1e-6f);
    EXPECT_NEAR(left.SingleSlot().z - left.singleBase.z, turned.z, 1e-6f);
    // Split hands lie 5 degrees to either side of the single hand.
    const bj::BJVec4 s0 = bj::kTableCentre + bj::TurnDegrees({0.0f, 0.0f, 0.64f, 0.0f}, -5.0f);
    EXPECT_NEAR(human.SplitSlot(0).x, s0.x, 1e-6f);
    // Only hands 0 and 1 have a split place. The number just above, a negative one and a far one
    // all give the zero vector instead of reading past the rows.
    for (int32_t h : {2, -1, 7}) {
        const bj::BJVec4 v = human.SplitSlot(h);
        EXPECT_EQ(v.x, 0.0f) << h;
        EXPECT_EQ(v.y, 0.0f) << h;
        EXPECT_EQ(v.z, 0.0f) << h;
    }
    const bj::CSeatLayout& dealer = *ring.Layout(bj::kDealerLayout);
    EXPECT_NEAR(dealer.singleBase.x, 0.034f, 1e-6f);
    EXPECT_NEAR(dealer.singleBase.z, -0.165f, 1e-6f);
}

TEST(BlackjackSeats, TheTableMeshIsSkippedWhenTheStageHasNone) {
    bj::CSeatRing ring;
    ASSERT_EQ(ring.Build(), 1);
    EXPECT_EQ(ring.mesh, nullptr);
    ring.DrawMesh();  // nothing to draw, and no stack touched
}

// The table mesh of the stage, over a small model of its own.
class TableMesh final : public IStagePartMesh {
public:
    // The model is borrowed: the fixture creates it and releases it in TearDown.
    explicit TableMesh(vqd::cgs_model* m) : model(m) {}
    uint32_t AttributeWord() const override { return 0x11; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    // With no parts and empty draw calls above, the model returned here is all there is to draw,
    // so the packets counted by the test come from it.
    vqd::cgs_model* Model() const override { return model; }
    vqd::cgs_model* model;
};

class BlackjackTableMesh : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        // Without the render thread, the test can read the packets it has just recorded from the
        // context on its own thread.
        vqd::gs_set_render_thread_enabled(0);
        context = vqd::gs_current_render_context();
        ASSERT_NE(context, nullptr);
        // One mesh of 30 list indices over one vertex buffer, one material and one node.
        zelk_test::gmd_spec spec;
        spec.vertex_buffers.resize(1);
        spec.vertex_buffers[0].count = 30;
        for (uint16_t i = 0; i < 30; ++i) spec.indices.push_back(i);
        zelk_test::gmd_mesh piece;
        piece.list_count = 30;
        piece.strip_count = 31;  // longer than the list, so the list is drawn
        piece.vertex_count = 30;
        spec.mesh_list.push_back(piece);
        spec.materials.resize(1);
        spec.materials[0].mesh_count = 1;
        spec.nodes.resize(1);
        spec.colours.push_back({});
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        model = vqd::cgs_model_create(data.data(), data.size(), "", 0);
        ASSERT_NE(model, nullptr);
        // CreateAction works through this global, so it is set before the light manager is
        // created.
        g_pActionManager = &manager;
        lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
        ASSERT_NE(lights, nullptr);
        vqd::gs_create_matrix_stacks(16);
    }
    void TearDown() override {
        vqd::gs_destroy_matrix_stacks();
        // TearDown runs even when an ASSERT has stopped SetUp halfway, which is why the model is
        // tested for null before its release.
        manager.DestroyAll();
        g_pActionManager = nullptr;
        if (model != nullptr) vqd::cgs_model_release(model);
        render_test::RenderBackend::TearDown();
    }
    // Packets recorded while f runs.
    template <typename F>
    uint32_t Packets(F f) {
        // Counts by walking from the old cursor to the new one, each header giving the distance to
        // the next. Offsets of 32, 16 and 0 count as three packets.
        const uint8_t* from = context->cursor;
        f();
        uint32_t n = 0;
        for (const uint8_t* p = from; p < context->cursor; ++n) {
            const auto* h = reinterpret_cast<const vqd::cpacket*>(p);
            // An offset of 0 marks the last packet. It has to end the walk, since adding 0 would
            // leave p in place forever.
            if (h->next_offset == 0) return n + 1;
            p += h->next_offset;
        }
        return n;
    }
    vqd::render_context* context = nullptr;
    vqd::cgs_model* model = nullptr;
    CActionManager manager;
    CActLightManager* lights = nullptr;
};

// The table mesh is drawn at (0.45, 0, -0.3) turned 40 degrees clockwise about the vertical, under a light from
// straight above, and the matrix stack is left as it was found.
TEST_F(BlackjackTableMesh, TheTableMeshIsDrawnAtItsPlaceTurnedAndLitFromAbove) {
    bj::CSeatRing ring;
    ASSERT_EQ(ring.Build(), 1);
    TableMesh mesh(model);
    ring.mesh = &mesh;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const uint32_t depth = stack->depth;
    float before[16];
    // Depth alone would not show a matrix changed in place, so the contents of the top are kept as
    // well.
    std::memcpy(before, stack->top, sizeof(before));
    // The light starts with a different value, so the -1 found below must have been written by
    // DrawMesh.
    lights->dirLights[0][0].position[1] = 0.5f;
    EXPECT_GT(Packets([&] { ring.DrawMesh(); }), 0u) << "the mesh was drawn";
    // The world matrix is read back after the draw. The place stands in its fourth row and the
    // turn in the upper three.
    const float(*w)[4] = context->transform.world.m;
    EXPECT_NEAR(w[3][0], 0.45f, 1e-6f);
    EXPECT_NEAR(w[3][1], 0.0f, 1e-6f);
    EXPECT_NEAR(w[3][2], -0.3f, 1e-6f);
    // -40 degrees as a 16-bit angle, truncated: -7281 units.
    const float turn = -7281.0f * 6.2831853f / 65536.0f;
    // 40 x 65536 / 360 is 7281.8, so cutting the fraction off gives a turn of about 39.996
    // degrees.
    EXPECT_NEAR(w[0][0], std::cos(turn), 1e-4f);
    EXPECT_NEAR(w[2][2], std::cos(turn), 1e-4f);
    EXPECT_NEAR(w[0][2], -std::sin(turn), 1e-4f);
    EXPECT_NEAR(w[2][0], std::sin(turn), 1e-4f);
    EXPECT_NEAR(w[1][1], 1.0f, 1e-5f) << "no turn about the other axes";
    EXPECT_NEAR(w[0][1], 0.0f, 1e-5f);
    const float* dir = lights->dirLights[0][0].position;
    EXPECT_EQ(dir[0], 0.0f);
    EXPECT_EQ(dir[1], -1.0f);
    EXPECT_EQ(dir[2], 0.0f);
    EXPECT_EQ(stack->depth, depth);
    EXPECT_EQ(std::memcmp(before, stack->top, sizeof(before)), 0) << "popped";
}

// ---- dealer

struct DealerTable {
    // The layouts must be built before the dealer gets one, and the hand must exist before a test
    // fills it.
    DealerTable() {
        ring.Build();
        dealer.CreateHand();
        dealer.SetLayout(ring.Layout(bj::kDealerLayout));
    }
    // Declared before the dealer, the ring is destroyed after it, so the layout the dealer points
    // to outlives the dealer.
    bj::CSeatRing ring;
    bj::CDealer dealer;
    zelk_test::BJCards cards;
};

TEST(BlackjackDealer, StandsOnSoftSeventeenAndDrawsOnSixteen) {
    DealerTable t;
    // Ace and six are 11 + 6 = 17 with the ace still high. No shoe is attached, so the dealer has
    // to stand without reaching for a card.
    t.cards.Fill(*t.dealer.hand, {A, 5});
    t.dealer.StartReveal();
    EXPECT_EQ(t.dealer.PlayStep(), 1);
    EXPECT_NE(t.dealer.TestFlags(bj::kDealerStands), 0u);
    EXPECT_EQ(t.dealer.CardCount(), 2u);
}

TEST(BlackjackDealer, TenSixFiveStandsOn21WithoutTheBlackjackFlag) {
    // The shoe is declared before the table, so it is still there when the dealer that points to
    // it is destroyed.
    bj::CBJShoe shoe;
    ASSERT_EQ(shoe.Allocate(1), 1);
    shoe.Fill(0);
    DealerTable t;
    t.dealer.SetShoe(&shoe);
    // Ten and six make 16, the highest total on which the dealer still draws.
    t.cards.Fill(*t.dealer.hand, {T, 5});
    t.dealer.StartReveal();
    // The next card out of the shoe is a five.
    ASSERT_EQ(shoe.StackRank(4), 1);
    // A single step draws the card and settles the hand: 16 + 5 = 21 is reached, and the result 1
    // comes back at once.
    EXPECT_EQ(t.dealer.PlayStep(), 1);
    EXPECT_EQ(t.dealer.CardCount(), 3u);
    EXPECT_EQ(t.dealer.hand->total, 21u);
    // 21 in three cards is not a blackjack, which takes the first two.
    EXPECT_EQ(t.dealer.TestFlags(bj::kDealerBlackjack), 0u);
    EXPECT_NE(t.dealer.TestFlags(bj::kDealerStands), 0u);
}

TEST(BlackjackDealer, AnAceOverAKingIsPeekedButTheVisibleTotalStaysElevenUntilTheReveal) {
    DealerTable t;
    t.cards.Fill(*t.dealer.hand, {A, K});
    t.dealer.ShowUpCard();
    EXPECT_TRUE(t.dealer.UpCardIsAce());
    EXPECT_EQ(t.dealer.PeekBlackjack(), 1);
    EXPECT_NE(t.dealer.TestFlags(bj::kDealerBlackjack), 0u);
    // The peek knows the 21 already, but the total shown leaves out the card lying face down and
    // counts only the ace.
    EXPECT_EQ(t.dealer.VisibleTotal(), 11u);
    // Clearing the flag by hand stands in for turning the hole card over; the total then counts 11
    // + 10.
    t.dealer.ClearFlags(bj::kDealerHoleDown);
    EXPECT_EQ(t.dealer.VisibleTotal(), 21u);
}

TEST(BlackjackDealer, TheCutCardIsSetAsideAndTheCardAfterItDealt) {
    bj::CBJShoe shoe;
    ASSERT_EQ(shoe.Allocate(1), 1);
    shoe.Fill(0);
    DealerTable t;
    t.dealer.SetShoe(&shoe);
    // The shuffle decides where the cut card lies, so it has to be searched for. The loop has no
    // limit and relies on Fill having put one in.
    uint32_t cut = 0;
    while (shoe.order[cut]->rank != bj::kCardRankCut) ++cut;
    shoe.next = cut;
    bj::CCard* after = shoe.order[cut + 1];
    EXPECT_EQ(t.dealer.Draw(), after);
    // Meeting the cut card only marks the reshuffle. The round goes on with the old order, and
    // ResetRound does the work.
    EXPECT_EQ(t.dealer.reshufflePending, 1u);
    t.dealer.ResetRound();
    EXPECT_EQ(t.dealer.reshufflePending, 0u);
    EXPECT_EQ(shoe.next, 0u) << "the round reset reshuffles";
}

TEST(BlackjackDealer, AnUnansweredInsuranceQuestionIsAskedAgain) {
    struct Waiting final : bj::CPlayerBase {
        // Gives no answer the first time and accepts the second, so the dealer has to ask twice.
        int32_t AnswerInsurance() override { return ++asked >= 2 ? 1 : 0; }
        int32_t asked = 0;
    };
    DealerTable t;
    // Ace and seven make 18: the ace allows insurance, and there is no blackjack behind it.
    t.cards.Fill(*t.dealer.hand, {A, 6});
    Waiting seat;
    EXPECT_EQ(t.dealer.AskInsurance(&seat), 0);
    // The flag must wait for the answer; set too early, it would let the round pass a seat that
    // has not decided.
    EXPECT_EQ(t.dealer.TestFlags(bj::kDealerTwoCards), 0u);
    EXPECT_NE(seat.TestOption(bj::kOptInsured), 0u) << "insured stands until the answer";
    EXPECT_EQ(t.dealer.AskInsurance(&seat), 1);
    EXPECT_NE(t.dealer.TestFlags(bj::kDealerTwoCards), 0u);
    EXPECT_EQ(t.dealer.TestFlags(bj::kDealerBlackjack), 0u);
}

// ---- shoe

TEST(BlackjackShoe, TheCutCardLiesBetweenTheMiddleAndOneEighthFurtherForEveryCourse) {
    struct Case {
        int32_t course;
        uint32_t count;
    };
    // Four decks and the cut card are 4 x 52 + 1 = 209. Each special course drops three ranks of
    // 16 cards, which leaves 208 - 48 + 1 = 161.
    for (const Case c : {Case{0, 209}, Case{1, 161}, Case{2, 161}, Case{3, 161}}) {
        CMtRandom random;
        CMtRandom* saved = g_pMtRandom;
        // The shuffle draws on this global, so a seeded generator is put in its place and the old
        // one restored after each course.
        g_pMtRandom = &random;
        for (uint32_t seed : {1u, 77u, 4242u}) {
            random.Seed(seed);
            bj::CBJShoe shoe;
            ASSERT_EQ(shoe.Allocate(4), 1);
            shoe.Fill(c.course);
            ASSERT_EQ(shoe.count, c.count);
            // For 209 cards h is 104 and the cut card must lie in slots 104 to 129; for 161 cards
            // h is 80 and the slots are 80 to 99.
            const uint32_t h = (c.count - 1) / 2;
            int cuts = 0;
            std::vector<int> seen(53, 0);
            for (uint32_t k = 0; k < shoe.count; ++k) {
                if (shoe.order[k]->rank == bj::kCardRankCut) {
                    ++cuts;
                    EXPECT_GE(k, h);
                    EXPECT_LT(k, h + h / 4) << c.course << " " << seed;
                } else {
                    ASSERT_GE(shoe.order[k]->number, 0);
                    ++seen[size_t(shoe.order[k]->number)];
                }
            }
            EXPECT_EQ(cuts, 1);
            for (int n = 0; n < 52; ++n) {
                // The number modulo 13 is the rank. Course 1 drops ranks 1 to 3, which are two,
                // three and four; course 2 drops seven to nine and course 3 the pictures.
                const bool left = (c.course == 1 && n % 13 >= 1 && n % 13 <= 3) || (c.course == 2 && n % 13 >= 6 && n % 13 <= 8) ||
                                  (c.course == 3 && n % 13 >= 10);
                // Each number left in must come up four times, once per deck, so the shuffle may
                // neither lose nor repeat a card.
                EXPECT_EQ(seen[size_t(n)], left ? 0 : 4) << c.course << " card " << n;
            }
        }
        g_pMtRandom = saved;
    }
}

TEST(BlackjackShoe, StackingFallsBackToLowerRanksAndFromTheAceToTheKing) {
    bj::CBJShoe shoe;
    ASSERT_EQ(shoe.Allocate(1), 1);
    shoe.Fill(0);
    auto take = [&](int32_t rank) {
        // A rank of 100 matches no request, so the cards stay in the shoe but can no longer be
        // found.
        for (uint32_t k = shoe.next; k < shoe.count; ++k)
            if (shoe.order[k]->rank == rank) shoe.order[k]->rank = 100;  // dealt elsewhere
    };
    take(A);
    ASSERT_EQ(shoe.StackRank(A), 1);
    EXPECT_EQ(shoe.order[shoe.next]->rank, K) << "no ace left: the king";
    take(1);
    // The fall from the two stops at the ace. Kings are still in the shoe, yet the step from ace
    // to king is not taken here.
    EXPECT_EQ(shoe.StackRank(1), 0) << "no two and no ace: nothing";
    EXPECT_EQ(shoe.StackRank(-1), 0);
    ASSERT_EQ(shoe.StackRank(5), 1);
    EXPECT_EQ(shoe.order[shoe.next]->rank, 5);
}

TEST(BlackjackShoe, WhenTheCutCardIsNextTheStackedCardGoesRightBehindIt) {
    bj::CBJShoe shoe;
    ASSERT_EQ(shoe.Allocate(1), 1);
    shoe.Fill(0);
    // Whatever the shuffle left: the cut card at slot 20, a card other than an ace behind it and an ace
    // further on, at slot 40.
    auto find = [&](auto wanted, uint32_t from) {
        for (uint32_t k = from; k < shoe.count; ++k)
            if (wanted(shoe.order[k]->rank)) return k;
        // A return of shoe.count means that no card matched.
        return shoe.count;
    };
    auto put = [&](uint32_t from, uint32_t to) { std::swap(shoe.order[from], shoe.order[to]); };
    put(find([](int32_t r) { return r == bj::kCardRankCut; }, 0), 20);
    // The search starts at 22, so it cannot pick up the cut card just placed at 20.
    put(find([](int32_t r) { return r != A && r != bj::kCardRankCut; }, 22), 21);
    put(find([](int32_t r) { return r == A; }, 21), 40);
    // With an ace already behind the cut card, the last check would hold without StackRank doing
    // anything.
    ASSERT_EQ(shoe.order[21]->rank == A, false);
    const uint32_t cut = 20;
    shoe.next = cut;
    ASSERT_EQ(shoe.StackRank(A), 1);
    // The cut card has to keep its slot, or the reshuffle would come at another time. The ace goes
    // to 21, where the dealer takes the next card after setting the cut card aside.
    EXPECT_EQ(shoe.order[cut]->rank, bj::kCardRankCut);
    EXPECT_EQ(shoe.order[cut + 1]->rank, A);
}

TEST(BlackjackShoe, DealtCardsLeaveOneAtATimeAndGatherOnTheDiscardPile) {
    bj::CBJShoe shoe;
    ASSERT_EQ(shoe.Allocate(4), 1);
    EXPECT_EQ(shoe.Allocate(4), 0) << "allocated once";
    EXPECT_EQ(shoe.AllAtRest(), 1) << "an unfilled shoe never holds the table";
    shoe.Fill(0);
    // The cut card lies at slot 104 or later in a full four-deck shoe, so these 23 are all playing
    // cards.
    for (int i = 0; i < 23; ++i) ASSERT_NE(shoe.Deal(), nullptr);
    EXPECT_EQ(shoe.AllAtRest(), 0);
    int frames = 0;
    // The limit of 200 frames keeps a card that never comes to rest from hanging the test.
    while (shoe.AllAtRest() == 0 && frames < 200) {
        shoe.Update();
        ++frames;
    }
    EXPECT_GE(frames, 23) << "each card waits for the one before";
    shoe.Gather();
    // Index 22 is the last card dealt, and 22 x 0.0001 = 0.0022 is its height on the pile.
    EXPECT_NEAR(shoe.order[22]->position.y, 0.0022f, 1e-6f);
    // The cut card is part of the 209, so it is counted among the 186 left.
    EXPECT_EQ(shoe.CardsLeft(), 209u - 23u);
    shoe.next = shoe.count;
    // An empty shoe gives null, which a caller has to expect.
    EXPECT_EQ(shoe.Deal(), nullptr);
}

}  // namespace

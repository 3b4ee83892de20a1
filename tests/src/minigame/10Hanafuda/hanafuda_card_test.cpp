/*
 * Checks the hanafuda cards and their deck: shuffling, drawing, ownership, card motions, the deal
 * test, drawing to the screen and the card data. Most tests work straight on a CCard or
 * CCardManager with no game around it, and advance motions by calling Update or UpdateCards once
 * per frame, so the number of calls is itself part of what is checked. Tests that shuffle first
 * install a seeded generator through the global pointer, which makes the orders repeatable. The
 * drawing tests instead need matrix stacks and a draw trace, which their fixture sets up and
 * removes. Card index 4 x month + ordinal, with months from 0, ties the deck, the meshes and the
 * data together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/matrix_stack_heap.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/mission/mt_random.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using mngHanafuda::CCard;
using mngHanafuda::CCardManager;

// The program's generator, seeded, for the life of a test.
class SeededRandom {
public:
    // The global pointer refers to a member of this object, so the object must outlive every
    // shuffle that is to use it. The previous generator is saved before it is replaced.
    explicit SeededRandom(uint32_t seed) : previous_(g_pMtRandom) {
        random_.Seed(seed);
        g_pMtRandom = &random_;
    }
    ~SeededRandom() { g_pMtRandom = previous_; }

private:
    CMtRandom random_;
    CMtRandom* previous_;
};

TEST(HanafudaDeck, EveryShuffleIsAPermutationStackedFaceDownWithTheFirstPositionOnTop) {
    SeededRandom seeded(1234);
    CCardManager deck;
    int32_t firstOrder[48];
    for (int round = 0; round < 2; ++round) {
        // Draws and an owned card dirty the deck before each shuffle, so the checks below show
        // that shuffling resets the draw count and the ownership.
        for (int i = 0; i < 5; ++i) deck.DrawNext();
        deck.cards[7].SetOwner(round);
        deck.Shuffle(mngHanafuda::kDeckPosition);
        EXPECT_EQ(deck.drawnCount, 0);
        // Sorting a copy must give 0 to 47 exactly, which rules out both a missing and a repeated
        // card while leaving deckOrder itself in drawing order.
        std::vector<int32_t> sorted(deck.deckOrder, deck.deckOrder + 48);
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < 48; ++i) ASSERT_EQ(sorted[i], i) << "round " << round;
        if (round == 0) std::memcpy(firstOrder, deck.deckOrder, sizeof firstOrder);
        // The stacking finishes within three frames.
        for (int f = 0; f < 3; ++f) deck.UpdateCards();
        EXPECT_TRUE(deck.AreAllIdle());
        for (int32_t p = 0; p < 48; ++p) {
            const CCard& c = deck.cards[deck.deckOrder[p]];
            EXPECT_EQ(c.cardId, deck.deckOrder[p]);
            EXPECT_EQ(c.owner, mngHanafuda::kNobody);
            EXPECT_EQ(c.flip, mngHanafuda::kFaceDownFlip);
            EXPECT_EQ(c.shadow, 0);
            EXPECT_NEAR(c.position[0], -0.231f, 1e-6f);
            // Height falls by 0.001 per position: the first card to be drawn lies at 0.048 and the
            // last at 0.001.
            EXPECT_NEAR(c.position[1], 0.001f * float(48 - p), 1e-6f) << p;
            EXPECT_NEAR(c.position[2], 0.0465f, 1e-6f);
        }
    }
    // The generator is seeded once, outside the loop, so the second shuffle continues its sequence
    // and must give another order.
    EXPECT_NE(std::memcmp(firstOrder, deck.deckOrder, sizeof firstOrder), 0);
}

TEST(HanafudaDeck, DrawingFollowsTheDeckOrderShowsTheShadowAndStopsAfterTheLastCard) {
    SeededRandom seeded(7);
    CCardManager deck;
    deck.Shuffle(mngHanafuda::kDeckPosition);
    for (int32_t p = 0; p < 48; ++p) {
        CCard* card = deck.DrawNext();
        ASSERT_EQ(card, &deck.cards[deck.deckOrder[p]]);
        EXPECT_EQ(card->shadow, 1);
    }
    // A 49th draw gives null and leaves the count at 48 rather than running past the deck order.
    EXPECT_EQ(deck.DrawNext(), nullptr);
    EXPECT_EQ(deck.drawnCount, 48);
}

TEST(HanafudaCard, ACapturedCardCannotPassToTheOtherPlayerAndTheShuffleFreesIt) {
    struct Case {
        int32_t owner, request, want;
    };
    // Owner 2 is nobody. A free card goes to whoever asks, a captured one ignores the other
    // player, and a request for 2 releases it from either.
    constexpr Case kCases[] = {
        {2, 0, 0}, {2, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 2, 2}, {1, 2, 2}, {0, 0, 0},
    };
    for (const Case& c : kCases) {
        CCard card;
        // The owner is written directly so that the starting state does not depend on SetOwner,
        // the method being checked.
        card.owner = c.owner;
        card.SetOwner(c.request);
        EXPECT_EQ(card.owner, c.want) << c.owner << " -> " << c.request;
    }
    CCardManager deck;
    deck.cards[12].SetOwner(0);
    deck.cards[12].SetOwner(1);
    EXPECT_EQ(deck.cards[12].owner, 0);
    deck.Shuffle(mngHanafuda::kDeckPosition);
    EXPECT_EQ(deck.cards[12].owner, 2);
}

TEST(HanafudaCard, AMoveAboveFullSpeedTakesThreeFramesAtFullSpeed) {
    CCard card;
    const float target[4] = {0.1f, 0.02f, -0.05f, 0.0f};
    card.MoveTo(target, 2.0f, 0, 0, 0, 0);
    // The requested speed of 2 is cut to 1, which covers the whole distance in a single step.
    EXPECT_EQ(card.moveSpeed, 1.0f);
    card.Update();  // leaves the delay
    EXPECT_EQ(card.moveState, 2);
    EXPECT_EQ(card.position[0], 0.0f);
    card.Update();  // lands
    EXPECT_NEAR(card.position[0], 0.1f, 1e-7f);
    EXPECT_NEAR(card.position[2], -0.05f, 1e-7f);
    // Landing does not end the move: the state stays 2 until one more update finds the card at its
    // target. Code waiting for idle therefore waits a frame longer than the motion is visible.
    EXPECT_EQ(card.moveState, 2);
    card.Update();  // ends
    EXPECT_EQ(card.moveState, 0);
    EXPECT_TRUE(card.IsIdle());
}

TEST(HanafudaCard, ADelayedMoveWaitsItsFramesAndASlideFollowsTheLanding) {
    CCard card;
    const float target[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    card.position[0] = 0.5f;
    // With a delay of 2 the first two updates only wait, the third enters state 2, the fourth
    // lands and the fifth turns the finished move into the slide.
    card.MoveTo(target, 1.0f, 2, 1, 0, 1);
    card.Update();
    card.Update();
    EXPECT_EQ(card.moveState, 1);
    card.Update();
    EXPECT_EQ(card.moveState, 2);
    card.Update();
    card.Update();
    // Landed: a short slide toward (-1, 0, -1) at speed 0.9 follows.
    EXPECT_EQ(card.moveState, 1);
    EXPECT_EQ(card.slide, 0);
    EXPECT_FLOAT_EQ(card.moveSpeed, 0.9f);
    // The slide is 0.03 long: the direction (-1, 0, -1) normalised gives 0.7071 on each axis, and
    // 0.03 x 0.7071 = 0.0212132.
    EXPECT_NEAR(card.targetPosition[0], -0.0212132f, 1e-6f);
    EXPECT_NEAR(card.targetPosition[2], -0.0212132f, 1e-6f);
    // At speed 0.9 the slide needs several updates to arrive. The limit of 20 makes a slide that
    // never ends fail the next check instead of hanging.
    for (int f = 0; f < 20 && !card.IsIdle(); ++f) card.Update();
    EXPECT_TRUE(card.IsIdle());
    EXPECT_NEAR(card.position[0], -0.0212132f, 1e-6f);
}

TEST(HanafudaCard, AHalfSpeedTurnHalvesTheRestOneUnitShortAndSnapsWithinADegree) {
    CCard card;
    card.RotateTo(0x8000, 0.5f, 0);
    card.Update();
    EXPECT_EQ(card.rotation, 0);
    card.Update();
    // Half of 32768 less one is 16383. The rest is then 16385, whose half, 8192 in whole units,
    // less one gives the 8191 added by the next update.
    EXPECT_EQ(card.rotation, 16383);
    card.Update();
    EXPECT_EQ(card.rotation, 16383 + 8191);
    int32_t before = card.rotation;
    for (int f = 0; f < 40 && card.rotationState != 0; ++f) {
        // Keeps the angle from before the last update, so the size of the final jump can be
        // measured. The turn has to end in the same update that snaps, or this would already equal
        // the target and the last check would fail.
        before = card.rotation;
        card.Update();
    }
    EXPECT_EQ(card.rotation, 0x8000);
    EXPECT_EQ(card.rotationState, 0);
    // A full turn is 65536 units, so one degree is about 182.
    EXPECT_LE(0x8000 - before, 182);
    EXPECT_GT(0x8000 - before, 0);
}

TEST(HanafudaCard, FlipRequestsOtherThanUpOrDownOnlyRecordTheRequest) {
    struct Case {
        int32_t request, wantTarget, wantState;
    };
    constexpr Case kCases[] = {{1, 0x8000, 1}, {0, 0, 1}, {5, 0x1234, 0}, {-1, 0x1234, 0}};
    for (const Case& c : kCases) {
        CCard card;
        // A marker that neither valid request produces, so finding it afterwards proves the target
        // was left alone.
        card.targetFlip = 0x1234;
        card.Flip(c.request, 0.25f, 3);
        EXPECT_EQ(card.faceDown, c.request);
        EXPECT_EQ(card.targetFlip, c.wantTarget) << c.request;
        EXPECT_EQ(card.flipState, c.wantState) << c.request;
    }
}

TEST(HanafudaDeck, ACardStillScalingCountsAsIdleAndFinishingEndsMotionsInThreeFrames) {
    CCardManager deck;
    deck.cards[3].ScaleTo(1.5f, 0.01f, 10);
    EXPECT_TRUE(deck.AreAllIdle());
    const float far[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    // At this speed and with a delay of 50, three frames could not finish the move or the turn
    // unless FinishAllMotions hurried them.
    deck.cards[9].MoveTo(far, 0.01f, 50, 0, 0, 1);
    deck.cards[9].RotateTo(0x4000, 0.01f, 50);
    EXPECT_FALSE(deck.AreAllIdle());
    deck.FinishAllMotions();
    for (int f = 0; f < 3; ++f) deck.UpdateCards();
    EXPECT_TRUE(deck.AreAllIdle());
    EXPECT_EQ(deck.cards[9].rotation, 0x4000);
    EXPECT_NEAR(deck.cards[9].position[0], 1.0f, 1e-6f);
    // FinishAllMotions leaves scaling alone, in line with AreAllIdle, which does not count it.
    EXPECT_EQ(deck.cards[3].scaleState, 1);
}

// A deck order whose first 24 positions deal these hands and field (8 card indices each); the other cards
// follow in index order.
void DealInto(CCardManager& deck, const std::vector<int32_t>& nonDealer, const std::vector<int32_t>& dealer,
              const std::vector<int32_t>& field) {
    // The three lists must not share a card: the 24 cards they leave unused are exactly what fills
    // positions 24 to 47.
    std::vector<bool> used(48, false);
    for (int32_t j = 0; j < 8; ++j) {
        deck.deckOrder[3 * j] = nonDealer[j];
        deck.deckOrder[3 * j + 1] = dealer[j];
        deck.deckOrder[3 * j + 2] = field[j];
        used[nonDealer[j]] = used[dealer[j]] = used[field[j]] = true;
    }
    int32_t p = 24;
    for (int32_t i = 0; i < 48; ++i)
        if (!used[i]) deck.deckOrder[p++] = i;
    ASSERT_EQ(p, 48);
}

TEST(HanafudaDeck, TheDealTestRefusesTriplesTheCpusFoursAndPairsAndAFieldFour) {
    // Card index = 4 x month + ordinal.
    const std::vector<int32_t> spread0 = {0, 4, 8, 12, 16, 20, 24, 28};       // one of each of months 0-7
    const std::vector<int32_t> spread1 = {1, 5, 9, 13, 17, 21, 25, 29};
    const std::vector<int32_t> spread2 = {2, 6, 10, 14, 18, 22, 26, 30};
    const std::vector<int32_t> triple = {32, 33, 34, 3, 7, 11, 15, 19};      // three of month 8
    const std::vector<int32_t> four = {32, 33, 34, 35, 3, 7, 11, 15};        // all of month 8
    const std::vector<int32_t> pairs = {32, 33, 36, 37, 40, 41, 44, 45};     // months 8-11 twice each
    const std::vector<int32_t> pairsPlus = {32, 33, 36, 37, 40, 41, 44, 3};  // three pairs only
    struct Case {
        const char* name;
        std::vector<int32_t> nonDealer, dealer, field;
        int32_t dealer_;
        bool want;
    };
    // dealer_ is the player who deals, 0 the human and 1 the CPU, so with 0 the CPU holds the
    // non-dealer hand. The same four or four pairs is refused or accepted purely by whose hand it
    // falls in. Both triple rows put the triple in the CPU's hand.
    const Case kCases[] = {
        {"plain deal", spread0, spread1, spread2, 0, true},
        {"non-dealer triple", triple, spread1, spread2, 0, false},
        {"dealer triple", spread0, triple, spread2, 1, false},
        {"cpu four as non-dealer", four, spread1, spread2, 0, false},
        {"human four as non-dealer", four, spread1, spread2, 1, true},
        {"cpu four as dealer", spread0, four, spread2, 1, false},
        {"human four as dealer", spread0, four, spread2, 0, true},
        {"field four", spread0, spread1, four, 0, false},
        {"cpu four pairs", spread0, pairs, spread2, 1, false},
        {"human four pairs", spread0, pairs, spread2, 0, true},
        {"cpu three pairs", spread0, pairsPlus, spread2, 1, true},
    };
    for (const Case& c : kCases) {
        CCardManager deck;
        DealInto(deck, c.nonDealer, c.dealer, c.field);
        EXPECT_EQ(deck.IsDealAcceptable(c.dealer_), c.want) << c.name;
    }
}

TEST(HanafudaDeck, TheShuffleRedealsUntilTheDealTestHolds) {
    SeededRandom seeded(99);
    CCardManager deck;
    int tries = 0;
    // A single shuffle may deal a refused hand, so the caller repeats it. The limit of 1000 lets a
    // deal test that refuses everything fail below instead of looping forever.
    do {
        deck.Shuffle(mngHanafuda::kDeckPosition);
        ++tries;
    } while (!deck.IsDealAcceptable(1) && tries < 1000);
    EXPECT_TRUE(deck.IsDealAcceptable(1));
}

// Draws recorded from the stage-part draw trace: the world matrix set (read from the stack top it came from),
// the blend modes and the parts drawn.
class HanafudaDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // The stacks must exist before the trace is set, because Record reads the current stack.
        // TearDown goes the other way round, so no event can reach a destroyed stack.
        ASSERT_EQ(vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity), 0);
        SetStagePartsDrawTrace(&HanafudaDraw::Record, this);
    }
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        vqd::gs_destroy_matrix_stacks();
    }
    static void Record(void* user, const char* event, int32_t value) {
        auto* self = static_cast<HanafudaDraw*>(user);
        const std::string e(event);
        if (e == "world") {
            const float* top = vqd::gs_current_matrix_stack()->top;
            // Element 13 is the vertical translation of the world matrix, the height at which the
            // part is drawn.
            self->worldY.push_back(top[13]);
            self->events.push_back("world");
        } else if (e == "blend" || e == "items") {
            self->events.push_back(e + " " + std::to_string(value));
        }
    }
    parts_test::PartsWorld world;
    std::vector<float> worldY;
    std::vector<std::string> events;
};

TEST_F(HanafudaDraw, BindingGivesEachCardItsMonthsFaceAndTheSharedShadow) {
    auto* shadow = world.AddMesh(900, parts_test::PartsTestMesh::WithMaterials({0x1}));
    // Face meshes are numbered 11 + 10 x month + ordinal: May is month 4, so its card 2 uses mesh
    // 53, and December's card 3 uses 11 + 110 + 3 = 124. Card 0 would need mesh 11, which is not
    // added here, so its face stays null.
    auto* may2 = world.AddMesh(11 + 10 * 4 + 2, parts_test::PartsTestMesh::WithMaterials({0x1}));
    auto* dec3 = world.AddMesh(124, parts_test::PartsTestMesh::WithMaterials({0x1}));
    CCardManager deck;
    deck.BindMeshes();
    EXPECT_EQ(deck.cards[4 * 4 + 2].faceMesh, may2);
    EXPECT_EQ(deck.cards[47].faceMesh, dec3);
    EXPECT_EQ(deck.cards[0].faceMesh, nullptr);
    for (const CCard& c : deck.cards) EXPECT_EQ(c.shadowMesh, shadow);
    EXPECT_EQ(deck.deckModel, shadow);
}

TEST_F(HanafudaDraw, AShadowLiesJustUnderTheTableForCardsOnOrAboveIt) {
    world.AddMesh(900, parts_test::PartsTestMesh::WithMaterials({0x1}));
    struct Case {
        float y, want;
    };
    // A card at or above height 0 casts its shadow at -0.001, whatever its height; one already
    // below the table keeps its shadow at its own height.
    constexpr Case kCases[] = {{0.02f, -0.001f}, {0.0f, -0.001f}, {-0.05f, -0.05f}};
    for (const Case& c : kCases) {
        CCardManager deck;
        deck.BindMeshes();
        deck.cards[5].position[1] = c.y;
        deck.cards[5].shadow = 1;
        worldY.clear();
        events.clear();
        deck.DrawShadows();
        ASSERT_EQ(worldY.size(), 1u) << "only the card with its shadow shown";
        EXPECT_FLOAT_EQ(worldY[0], c.want) << c.y;
    }
}

TEST_F(HanafudaDraw, TheHighlightedCardDrawsItsFaceUnderBlendModeTwo) {
    // Mesh 11 is the face of card 0, and its two materials account for the two items events. The
    // closing blend 0 matters because the mode would otherwise carry over to whatever is drawn
    // next.
    world.AddMesh(11, parts_test::PartsTestMesh::WithMaterials({0x1, 0x10}));
    CCardManager deck;
    deck.BindMeshes();
    deck.cards[0].position[1] = 0.03f;
    deck.cards[0].DrawHighlighted(1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"blend 2", "world", "items 0", "items 1", "blend 0"}));
    EXPECT_FLOAT_EQ(worldY[0], 0.03f);
    // The stack is left as it was found.
    EXPECT_EQ(vqd::gs_current_matrix_stack()->depth, 1u);
}

}  // namespace

namespace {

TEST(HanafudaCardData, TheDeckCarriesTheTablesSingularCardsAndEveryCardKnowsItsMonthAndPlace) {
    struct Case {
        const char* name;
        int32_t index, month, ordinal, points;
        uint32_t bits;
    };
    constexpr Case kCases[] = {
        {"the month-10 light", 43, 10, 3, 20, 0x5A000000},
        {"the month-8 sake cup", 35, 8, 3, 10, 0x6200000},
        {"the month-2 light", 11, 2, 3, 20, 0x7C000000},
        {"the month-10 ribbon", 41, 10, 1, 5, 0x100000},
        {"the last chaff", 46, 11, 2, 0, 0x80000},
    };
    CCardManager deck;
    for (const Case& c : kCases) {
        const CCard& card = deck.cards[c.index];
        EXPECT_EQ(card.month, c.month) << c.name;
        EXPECT_EQ(card.ordinal, c.ordinal) << c.name;
        EXPECT_EQ(card.points, c.points) << c.name;
        EXPECT_EQ(card.yakuBits, c.bits) << c.name;
    }
    EXPECT_EQ(deck.cards[35].yakuBits & mngHanafuda::kYakuChaff, 0u) << "the sake cup is no chaff";
    for (int32_t i = 0; i < mngHanafuda::kCardCount; ++i) {
        // The table must be in index order, since the tests above find a card's month and place by
        // arithmetic alone: 43 is 4 x 10 + 3.
        EXPECT_EQ(mngHanafuda::kHanafudaCards[i].month * 4 + mngHanafuda::kHanafudaCards[i].ordinal, i);
        EXPECT_EQ(deck.cards[i].month, mngHanafuda::kHanafudaCards[i].month);
    }
}

}  // namespace

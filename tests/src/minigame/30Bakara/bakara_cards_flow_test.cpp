// The cards of a coup played through the real visit: drawn from the shoe in order, carried to their hand's
// places through the dealing spot, turned face up, and hidden once the coup is settled.
#include "tests/src/minigame/30Bakara/bakara_flow_fixture.h"

#include "src/minigame/30Bakara/bakara_card_manager.h"
#include "src/minigame/30Bakara/chip_pool.h"
#include "src/minigame/30Bakara/shoe.h"
#include "src/minigame/30Bakara/table_marks.h"

namespace bakara_test {

TEST_F(BakaraFlow, CoupCardsTravelToTheirPlacesAndEndFaceUp) {
    // Player 3 + 3 = 6, Banker 4 + 3 = 7: both stand on two cards, the protagonist backs the tie.
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    const int32_t first = R().cards->GetNextPosition();
    PlayCoup({2, 3, 2, 2}, kSideTie, 1000);
    CBKCardManager& shoe = *R().cards;
    EXPECT_EQ(shoe.GetNextPosition(), first + 4);
    EXPECT_TRUE(shoe.IsIdle());
    struct Row {
        CPlayerBase* hand;
        int32_t index, place;
    };
    const Row rows[] = {{M().playerSide, 0, 1}, {M().playerSide, 1, 2}, {M().bankerSide, 0, 4}, {M().bankerSide, 1, 5}};
    for (const Row& row : rows) {
        const CBKCard* card = row.hand->Card(row.index);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->revealed, 1) << row.place;
        EXPECT_EQ(card->lastMark, row.place);
        EXPECT_EQ(card->state, kCardIdle);
        EXPECT_EQ(card->Shown(), 0) << "hidden after the settlement";
        // At rest where the table's own place mark puts it, drawn by its own entity.
        const BkVec4 place = R().marks->GetPlaceMark(row.place)->GetPosition();
        EXPECT_FLOAT_EQ(card->position.x, place.x) << row.place;
        EXPECT_FLOAT_EQ(card->position.z, place.z) << row.place;
        EXPECT_STREQ(card->entity.GetName(), "mng_bakara::CBKCard");
        ASSERT_NE(card->entity.geometry, nullptr);
    }
    // The undrawn cards wait in the shoe object on the table, the next one at its exit, leaning as it holds them.
    const CBKCard* next = shoe.At(shoe.GetNextPosition());
    ASSERT_NE(R().shoe, nullptr);
    const BkVec4 exit = R().shoe->ExitPoint();
    EXPECT_FLOAT_EQ(next->position.x, exit.x);
    EXPECT_FLOAT_EQ(next->position.z, exit.z);
    EXPECT_FLOAT_EQ(next->rotation.y, R().shoe->CardLean().y);
    // The CPU customers' stakes lie on their seats' spots for the sides they backed, the protagonist's too.
    int32_t stacked = 0;
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        const CCustomer* c = M().playTable->GetOccupant(seat);
        if (c == nullptr || c->chips == nullptr) continue;
        ASSERT_GT(c->stake, 0) << seat;
        EXPECT_GT(c->chips->stackCount, 0) << seat;
        EXPECT_FLOAT_EQ(c->chips->base[0], CPlayTable::GetBetSpot(seat, c->side).x) << seat;
        EXPECT_FLOAT_EQ(c->chips->base[2], CPlayTable::GetBetSpot(seat, c->side).z) << seat;
        ++stacked;
    }
    EXPECT_GE(stacked, 4);
    EXPECT_EQ(M().playerSide->Total(), 6);
    EXPECT_EQ(M().bankerSide->Total(), 7);
    EXPECT_EQ(M().result, kSideBanker);
}

// A card the protagonist squeezed goes back from the squeeze spot to the place it was dealt to, face up.
TEST_F(BakaraFlow, ASqueezedCardGoesBackToItsPlaceFaceUp) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    PlayCoup({2, 3, 2, 2}, kSidePlayer, 1000);
    ASSERT_GE(M().squeeze->squeezes, 1);
    const CBKCard* squeezed = M().playerSide->Card(1);
    ASSERT_NE(squeezed, nullptr);
    const BkVec4 place = R().marks->GetPlaceMark(2)->GetPosition();
    EXPECT_EQ(squeezed->lastMark, 2);
    EXPECT_EQ(squeezed->revealed, 1);
    EXPECT_FLOAT_EQ(squeezed->position.x, place.x);
    EXPECT_FLOAT_EQ(squeezed->position.z, place.z) << "not left at the squeeze spot";
    EXPECT_FLOAT_EQ(squeezed->rotation.z, 1.0f) << "face up";
}

}  // namespace bakara_test

// The cards of a coup played through the real visit: drawn from the shoe in order, carried to their hand's
// places through the dealing spot, turned face up, and hidden once the coup is settled.
#include "tests/src/minigame/30Bakara/bakara_flow_fixture.h"

#include "src/minigame/30Bakara/bakara_card_manager.h"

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
        EXPECT_EQ(card->position.x, shoe.PlaceMark(row.place)->GetPosition().x) << "at rest on its place";
    }
    EXPECT_EQ(M().playerSide->Total(), 6);
    EXPECT_EQ(M().bankerSide->Total(), 7);
    EXPECT_EQ(M().result, kSideBanker);
}

}  // namespace bakara_test

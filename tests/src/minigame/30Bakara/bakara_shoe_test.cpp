// The baccarat shoe: 208 cards in four decks, the draw, the top of the shoe, dealing one card at a time,
// the shuffle and gathering the cards back.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "src/minigame/30Bakara/bakara_card_manager.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/30Bakara/bakara_action_scope.h"

using namespace mng_bakara;

namespace {

class BakaraShoe : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        random.Seed(20070319u);
        g_pMtRandom = &random;
        ASSERT_EQ(shoe.Setup(), 1);
        marks.Create();
        shoe.SetTable(nullptr, &marks);
    }
    void TearDown() override { g_pMtRandom = saved; }

    bakara_test::ActionManagerScope actions;
    CMtRandom random;
    CMtRandom* saved = nullptr;
    CTableMarks marks;
    CBKCardManager shoe;
};

}  // namespace

TEST_F(BakaraShoe, FourDecksInCreationOrderOnTheirFaceMeshes) {
    struct Row {
        int32_t position, suit, rank, mesh;
    };
    const Row rows[] = {{0, 0, 0, 401},   {12, 0, 12, 413}, {13, 1, 0, 201},  {25, 1, 12, 213},
                        {26, 2, 0, 101},  {38, 2, 12, 113}, {39, 3, 0, 301},  {51, 3, 12, 313},
                        {52, 0, 0, 401},  {207, 3, 12, 313}};
    for (const Row& row : rows) {
        const CBKCard* card = shoe.At(row.position);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->suit, row.suit) << row.position;
        EXPECT_EQ(card->rank, row.rank) << row.position;
        EXPECT_EQ(card->meshId, row.mesh) << row.position;
    }
    EXPECT_EQ(shoe.GetRemaining(), kShoeCards);
}

TEST_F(BakaraShoe, DrawsInOrderUntilEmptyAndShowsOnlyTheTopOfTheShoe) {
    CBKCard* first = shoe.At(0);
    EXPECT_EQ(shoe.Draw(), first);
    EXPECT_EQ(first->state, kCardDrawn);
    EXPECT_EQ(first->Shown(), 1);
    for (int32_t i = 1; i < kShoeCards - 1; ++i) ASSERT_NE(shoe.Draw(), nullptr);
    shoe.Update();
    // 207 drawn: the last card is the only one on top of the shoe.
    EXPECT_EQ(shoe.At(kShoeCards - 1)->Shown(), 1);
    EXPECT_EQ(shoe.GetRemaining(), 1);
    EXPECT_NE(shoe.Draw(), nullptr);
    EXPECT_EQ(shoe.Draw(), nullptr);
    EXPECT_EQ(shoe.GetRemaining(), 0);
    shoe.Update();  // nothing left on top: no card read past the order
}

TEST_F(BakaraShoe, TopTwoCardsAreShownAndTheStackLiesBehindTheExit) {
    // A shoe at (1, 2, 3) turned so that its exit offset (0, 0.03, 0.104) points along +Z lets the cards out
    // at its position plus that offset, each further card deeper along the exit direction.
    CShoe object;
    object.SetPosition({1.0f, 2.0f, 3.0f, 0.0f});
    shoe.SetTable(&object, &marks);
    shoe.Update();
    EXPECT_EQ(shoe.At(0)->Shown(), 1);
    EXPECT_EQ(shoe.At(1)->Shown(), 1);
    EXPECT_EQ(shoe.At(2)->Shown(), 0);
    const BkVec4 exit = object.ExitPoint();
    const BkVec4 direction = object.ExitDirection();
    EXPECT_FLOAT_EQ(exit.z, 3.104f);
    EXPECT_FLOAT_EQ(shoe.At(0)->position.z, exit.z);
    EXPECT_FLOAT_EQ(shoe.At(2)->position.z, exit.z - 2 * 0.0005f * direction.z);
    EXPECT_FLOAT_EQ(shoe.At(2)->position.y, exit.y - 2 * 0.0005f * direction.y);
    EXPECT_FLOAT_EQ(shoe.At(2)->position.x, 1.0f);
    const BkVec4 lean = object.CardLean();
    EXPECT_FLOAT_EQ(shoe.At(2)->rotation.y, lean.y) << "the undrawn cards lean as the shoe holds them";
    shoe.SetTable(nullptr, &marks);
}

// A card starts its deal turned a quarter about the shoe's own vertical axis (the shoe's rotation on the
// left) and dropped 0.015 below where the shoe held it.
TEST_F(BakaraShoe, ADealtCardLeavesTheShoeTurnedAboutItsVerticalAxisAndDropped) {
    CShoe object;
    object.SetPosition({1.0f, 2.0f, 3.0f, 0.0f});
    const float h = 0.70710678f;
    object.SetRotation({h, 0.0f, 0.0f, h});  // a quarter turn about X
    shoe.SetTable(&object, &marks);
    shoe.Update();
    CBKCard* card = shoe.Draw();
    ASSERT_NE(card, nullptr);
    const BkVec4 held = card->position;
    shoe.Update();  // with no marks queued the card is idle again at once, where its deal put it
    ASSERT_EQ(card->entity.GetShadow(), 1) << "dealt";
    // (h, 0, 0, h) x (0, h, 0, h): the other order would give z = -0.5.
    EXPECT_NEAR(card->rotation.x, 0.5f, 1e-6f);
    EXPECT_NEAR(card->rotation.y, 0.5f, 1e-6f);
    EXPECT_NEAR(card->rotation.z, 0.5f, 1e-6f);
    EXPECT_NEAR(card->rotation.w, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(card->position.x, held.x);
    EXPECT_FLOAT_EQ(card->position.y, held.y - 0.015f);
    EXPECT_FLOAT_EQ(card->position.z, held.z);
    shoe.SetTable(nullptr, &marks);
}

// Two cards drawn in one frame are dealt one after the other, each with the deal sound.
TEST_F(BakaraShoe, DealsOneCardAtATimeInDrawOrder) {
    CBakaraSoundManager sound;
    shoe.sound = &sound;
    CBKCard* a = shoe.Draw();
    CBKCard* b = shoe.Draw();
    a->PushMark(shoe.PlaceMark(0));
    a->PushMark(shoe.PlaceMark(1));
    b->PushMark(shoe.PlaceMark(0));
    EXPECT_FALSE(shoe.IsIdle());
    shoe.Update();
    EXPECT_EQ(a->state, kCardDealing);
    EXPECT_EQ(a->entity.GetShadow(), 1);
    EXPECT_EQ(b->state, kCardDrawn);
    EXPECT_EQ(sound.effects, std::vector<int32_t>{kSeCardDealt});
    int aIdleAt = -1, bDealtAt = -1;
    for (int frame = 1; frame < 50 && bDealtAt < 0; ++frame) {
        shoe.Update();
        if (aIdleAt < 0 && a->state == kCardIdle) aIdleAt = frame;
        if (bDealtAt < 0 && b->state != kCardDrawn) bDealtAt = frame;
    }
    ASSERT_GT(aIdleAt, 0);
    EXPECT_GT(bDealtAt, aIdleAt) << "the second card waits for the first to rest";
    EXPECT_EQ(a->lastMark, 1);
    EXPECT_EQ(b->entity.GetShadow(), 1);
    EXPECT_EQ(sound.effects.size(), 2u);
    for (int i = 0; i < 20 && !shoe.IsIdle(); ++i) shoe.Update();
    EXPECT_TRUE(shoe.IsIdle());
    EXPECT_EQ(b->lastMark, 0);
    EXPECT_EQ(shoe.dealIndex, 2);
}

TEST_F(BakaraShoe, IdleWithNothingDrawnOnlyWhileNoCardIsBeingDealt) {
    EXPECT_TRUE(shoe.IsIdle());
    shoe.dealing = 1;
    EXPECT_FALSE(shoe.IsIdle());
}

TEST_F(BakaraShoe, ShuffleSwapsDistinctPositionsAtLeastThreeHundredTimesAndKeepsEveryCard) {
    // The generator's first draw fixes the swap count; replaying it counts the draws the shuffle made.
    CMtRandom replay;
    replay.Seed(20070319u);
    const uint32_t swaps = replay.Next() % 600u + 300u;
    EXPECT_GE(swaps, 300u);
    std::vector<CBKCard*> before;
    for (int32_t p = 0; p < kShoeCards; ++p) before.push_back(shoe.At(p));
    shoe.Draw();
    shoe.Shuffle();
    EXPECT_EQ(shoe.GetRemaining(), kShoeCards);
    std::vector<CBKCard*> after;
    for (int32_t p = 0; p < kShoeCards; ++p) after.push_back(shoe.At(p));
    std::set<CBKCard*> distinct(after.begin(), after.end());
    EXPECT_EQ(distinct.size(), size_t(kShoeCards));
    EXPECT_NE(before, after);
    // Replaying: the same pairs, a pair drawn twice when both fall on one position.
    std::vector<CBKCard*> expected = before;
    for (uint32_t k = 0; k < swaps; ++k) {
        uint32_t x = 0, y = 0;
        do {
            x = replay.Next() % 208u;
            y = replay.Next() % 208u;
        } while (x == y);
        std::swap(expected[x], expected[y]);
    }
    EXPECT_EQ(after, expected);
    EXPECT_EQ(shoe.Draw(), after[0]) << "the first card drawn is the one at position 0";
}

TEST_F(BakaraShoe, CollectPutsEveryCardBackInCreationOrderFaceDown) {
    shoe.Shuffle();
    std::vector<CBKCard*> drawn;
    for (int i = 0; i < 40; ++i) drawn.push_back(shoe.Draw());
    for (CBKCard* c : drawn) c->revealed = 1;
    drawn[0]->PushMark(shoe.PlaceMark(3));
    for (CBKCard* c : drawn) c->position = {0.3f, 0.02f, 0.1f, 0.0f};
    shoe.Collect();
    EXPECT_EQ(shoe.GetRemaining(), kShoeCards);
    EXPECT_EQ(shoe.dealIndex, 0);
    for (int32_t p = 0; p < kShoeCards; ++p) {
        const CBKCard* c = shoe.At(p);
        EXPECT_EQ(c, shoe.Card(p));
        EXPECT_EQ(c->revealed, 0);
        EXPECT_EQ(c->state, kCardIdle);
        EXPECT_EQ(c->Pending(), 0);
        // Back in the stack, each card half a millimetre behind the one before it (no shoe: along +Z).
        EXPECT_FLOAT_EQ(c->position.x, 0.0f) << p;
        EXPECT_FLOAT_EQ(c->position.z, float(p) * 0.0005f) << p;
    }
    // Without a shuffle the deal would run deck by deck in order.
    EXPECT_EQ(shoe.Draw()->rank, 0);
    EXPECT_EQ(shoe.Draw()->rank, 1);
}

TEST_F(BakaraShoe, ReleaseEndsEveryCardAndLeavesAnEmptyShoe) {
    shoe.Release();
    EXPECT_EQ(shoe.Card(0), nullptr);
    EXPECT_EQ(shoe.At(0), nullptr);
    EXPECT_EQ(shoe.Draw(), nullptr);
    shoe.Update();
    EXPECT_TRUE(shoe.IsIdle());
}

// A shuffle without gathering the cards first still deals the next card drawn.
TEST_F(BakaraShoe, ShuffleAloneStartsTheDealOver) {
    for (int i = 0; i < 3; ++i) {
        CBKCard* c = shoe.Draw();
        c->PushMark(shoe.PlaceMark(0));
    }
    for (int i = 0; i < 100 && !shoe.IsIdle(); ++i) shoe.Update();
    ASSERT_EQ(shoe.dealIndex, 3);
    shoe.Shuffle();
    CBKCard* next = shoe.Draw();
    next->PushMark(shoe.PlaceMark(2));
    for (int i = 0; i < 100 && !shoe.IsIdle(); ++i) shoe.Update();
    EXPECT_TRUE(shoe.IsIdle());
    EXPECT_EQ(next->lastMark, 2);
}

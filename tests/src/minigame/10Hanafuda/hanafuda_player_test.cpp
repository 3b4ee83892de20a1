// The human at the koi-koi table, driven through the game's update: the hand cursor with its held repeats
// and wrap, the cursor after the hand has closed up, the field cursor and the cursor frames drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mngHanafuda;

class HanafudaHuman : public hanafuda_test::HanafudaGame {
protected:
    // The human's turn on an empty table with cards 0, 4, 8, ... (one per month) in the first `cards` slots.
    CHanafudaPlayer* HumanTurn(int32_t cards) {
        HanafudaSettings settings;
        game->StartMatch(settings);
        game->rounds = 3;
        game->round = 1;
        game->dealer = game->currentPlayer = 0;
        game->table->Clear();
        game->deck->Shuffle(kDeckPosition);
        for (int32_t f = 0; f < 3; ++f) game->deck->UpdateCards();
        for (int32_t i = 0; i < cards; ++i) game->table->hands[0][i].card = &game->deck->cards[4 * i];
        game->state = kStateChooseHand;
        game->stepStarted = 0;
        game->phase = 0;
        auto* human = dynamic_cast<CHanafudaPlayer*>(game->players[0]);
        EXPECT_NE(human, nullptr);
        human->BeginTurn();
        return human;
    }
    void Press(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    // Holds buttons for a number of frames: pressed on the first, held after.
    void Hold(uint32_t buttons, int32_t frames) {
        for (int32_t f = 0; f < frames; ++f) {
            pads[0].held = buttons;
            pads[0].pressed = f == 0 ? buttons : 0;
            g_pInputDeviceManager->PreUpdate();
            action->PostUpdate();
            g_pInputDeviceManager->PostUpdate();
        }
        pads[0].held = pads[0].pressed = 0;
        Frame();
    }
};

TEST_F(HanafudaHuman, AHeldDirectionRunsToTheEndOfTheHandAndStopsAndOnlyANewPressWraps) {
    struct Case {
        uint32_t direction;
        int32_t from, afterHold, afterPress;
    };
    constexpr Case kCases[] = {
        {kPadMenuRight, 0, 4, 0},
        {kPadMenuLeft, 4, 0, 4},
        {kPadMenuRight, 2, 4, 0},
    };
    for (const Case& c : kCases) {
        CHanafudaPlayer* human = HumanTurn(5);
        human->chosenHandSlot = c.from;
        human->BeginTurn();
        Hold(c.direction, 120);
        EXPECT_EQ(human->chosenHandSlot, c.afterHold) << "held from " << c.from;
        EXPECT_EQ(game->state, kStateChooseHand);
        Hold(c.direction, 1);
        EXPECT_EQ(human->chosenHandSlot, c.afterPress) << "pressed again from " << c.afterHold;
        EXPECT_EQ(human->chosenHandCard, game->table->HandSlot(0, c.afterPress)->card);
        Frame(Confirm());
        EXPECT_NE(game->state, kStateChooseHand);
        EXPECT_EQ(human->chosenHandCard, &game->deck->cards[4 * c.afterPress]) << "the card under the cursor is played";
    }
}

TEST_F(HanafudaHuman, AfterTheCardInSlotSevenIsPlayedTheCursorStartsTheNextTurnOnSlotSix) {
    CHanafudaPlayer* human = HumanTurn(8);
    for (int32_t i = 0; i < 8; ++i) game->table->hands[1][i].card = &game->deck->cards[4 * i + 1];
    game->table->field[0].card = &game->deck->cards[4 * 8 + 2];  // September: nobody's hand matches
    game->deck->drawnCount = 30;
    game->deck->deckOrder[30] = 4 * 10 + 2;
    game->deck->deckOrder[31] = 4 * 11 + 2;
    human->chosenHandSlot = 7;
    human->BeginTurn();
    Frame(Confirm());
    ASSERT_NE(game->state, kStateChooseHand);
    EXPECT_EQ(human->chosenHandCard, &game->deck->cards[28]);
    bool left = false;
    for (int32_t f = 0; f < 2000; ++f) {
        if (game->currentPlayer == 1) left = true;
        if (left && game->currentPlayer == 0 && game->state == kStateChooseHand) break;
        Frame();
    }
    ASSERT_TRUE(left && game->currentPlayer == 0 && game->state == kStateChooseHand) << game->state;
    EXPECT_EQ(game->table->HandSlot(0, 7)->card, nullptr);
    EXPECT_EQ(human->chosenHandSlot, 6);
    EXPECT_EQ(human->chosenHandCard, &game->deck->cards[24]);
}

TEST_F(HanafudaHuman, WithTwoMatchesAnyDirectionSwitchesBetweenThemAndConfirmTakesTheOneUnderTheCursor) {
    struct Case {
        std::vector<uint32_t> presses;
        int32_t want;
    };
    const Case kCases[] = {
        {{}, 1},
        {{kPadMenuDown}, 2},
        {{kPadMenuDown, kPadMenuDown}, 1},
        {{kPadMenuLeft, kPadMenuUp, kPadMenuRight}, 2},
        {{kPadMenuDown, kPadMenuDown, kPadMenuDown}, 2},  // a third match is left to the mouse
    };
    for (const Case& c : kCases) {
        CHanafudaPlayer* human = HumanTurn(1);  // the January chaff
        game->table->field[0].card = &game->deck->cards[1];
        game->table->field[3].card = &game->deck->cards[2];
        game->table->field[5].card = &game->deck->cards[3];
        Frame(Confirm());
        ASSERT_EQ(game->state, kStateChooseField);
        Frame();
        for (uint32_t press : c.presses) Frame(press);
        ASSERT_EQ(game->state, kStateChooseField);
        const float* at = game->table->field[c.want == 1 ? 0 : 3].position;
        EXPECT_EQ(std::memcmp(human->fieldCursorPosition, at, sizeof(float) * 3), 0) << c.presses.size();
        Frame(Confirm());
        EXPECT_EQ(game->state, kStatePlayCard);
        EXPECT_EQ(game->targetCard, &game->deck->cards[c.want]) << c.presses.size() << " presses";
    }
}

TEST_F(HanafudaHuman, TheCursorFramesAre85By125OnTheHandCursorAndEveryMatch) {
    CHanafudaPlayer* human = HumanTurn(3);
    game->table->field[0].card = &game->deck->cards[5];
    game->table->field[2].card = &game->deck->cards[6];
    game->table->field[4].card = &game->deck->cards[9];
    human->chosenHandSlot = 1;
    human->BeginTurn();
    human->PrepareFieldChoice();
    zelk_test::ScopedBatchList list;
    zelk_test::recording_context recorder;
    vqd::render_transform_block& view = recorder.context()->transform;
    std::memset(&view.view_projection, 0, sizeof view.view_projection);
    // Looking straight down: table x and z become the screen's x and y.
    view.view_projection.m[0][0] = view.view_projection.m[2][1] = view.view_projection.m[1][2] = 1.0f;
    view.view_projection.m[3][3] = 1.0f;
    view.screen_size_2d.v[0] = 1280.0f;
    view.screen_size_2d.v[1] = 720.0f;
    human->DrawHandCursor();
    human->DrawFieldCursor();
    human->DrawMatches();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(quads.size(), 4u) << "the hand frame, the field frame and the two February matches";
    for (const zelk_test::DrawnQuad& q : quads) {
        EXPECT_NEAR(q.width(), 85.0f, 0.01f);
        EXPECT_NEAR(q.height(), 125.0f, 0.01f);
    }
    EXPECT_NEAR(quads[1].centreX(), quads[2].centreX(), 0.01f) << "the field cursor starts on the first match";
    EXPECT_NEAR(quads[1].centreY(), quads[2].centreY(), 0.01f);
    EXPECT_GT(quads[3].centreX(), quads[2].centreX()) << "the second match lies a column further right";
    EXPECT_GT(std::abs(quads[0].centreY() - quads[2].centreY()), 10.0f) << "the hand lies below the field";
}

}  // namespace

namespace {

TEST_F(HanafudaHuman, CancelInTheFieldChoiceGivesTheHandBackWithTheCursorWhereItWas) {
    CHanafudaPlayer* human = HumanTurn(3);  // January, February, March
    game->table->field[0].card = &game->deck->cards[5];
    game->table->field[1].card = &game->deck->cards[6];
    Press(kPadMenuRight);
    ASSERT_EQ(human->chosenHandSlot, 1);
    Frame(Confirm());
    ASSERT_EQ(game->state, kStateChooseField);
    Frame();
    Frame(Cancel());
    EXPECT_EQ(game->state, kStateChooseHand);
    EXPECT_EQ(human->chosenHandSlot, 1);
    EXPECT_EQ(human->chosenHandCard, &game->deck->cards[4]);
    Press(kPadMenuRight);
    EXPECT_EQ(human->chosenHandSlot, 2) << "the cursor goes on from where it was";
}

}  // namespace

namespace {

// The pointer over the table: a hand card under it takes the cursor, and in the field choice a matching card
// under it is taken, the third match included; a card of another month is passed over.
TEST_F(HanafudaHuman, ThePointerMovesTheHandCursorAndPicksAnyMatchingFieldCard) {
    hanafuda_test::PointerInput pointer;
    auto pointAt = [&](int32_t x, int32_t y) {
        pointer.PointAt(x, y);
        Frame();
    };
    CHanafudaPlayer* human = HumanTurn(3);  // January, February and March chaff in hand slots 0-2
    pointer.Activate();
    game->table->field[0].card = &game->deck->cards[9];   // March: column 0, row 0
    game->table->field[3].card = &game->deck->cards[10];  // March: column 1, row 1
    game->table->field[4].card = &game->deck->cards[5];   // February: column 2, row 0
    game->table->field[5].card = &game->deck->cards[11];  // March: column 2, row 1
    // The hand cards are 70 x 108 boxes 89 apart from x 134 at y 525.
    pointAt(134 + 2 * 89 + 35, 579);
    EXPECT_EQ(human->chosenHandSlot, 2);
    EXPECT_EQ(human->chosenHandCard, &game->deck->cards[8]);
    pointAt(100, 579);  // beside the hand: the cursor stays
    EXPECT_EQ(human->chosenHandSlot, 2);
    Frame(Confirm());
    ASSERT_EQ(game->state, kStateChooseField);
    Frame();
    // The field cards are 68 x 110 boxes 88 apart from x 337, rows 130 apart from y 234.
    pointAt(337 + 2 * 88 + 34, 234 + 55);  // the February card: not a match
    EXPECT_NE(human->chosenFieldCard, &game->deck->cards[5]);
    pointAt(337 + 2 * 88 + 34, 234 + 130 + 55);  // the third March card, out of the pad's reach
    EXPECT_EQ(human->chosenFieldSlot, 5);
    EXPECT_EQ(human->chosenFieldCard, &game->deck->cards[11]);
    Frame(Confirm());
    EXPECT_EQ(game->state, kStatePlayCard);
    EXPECT_EQ(game->targetCard, &game->deck->cards[11]);
}

}  // namespace

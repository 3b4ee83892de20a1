/*
 * Plays one roulette round up to its settlement and checks that bet, payout and chip count stay
 * still until the report has been typed out or skipped. Two pads drive the round: reportPad feeds
 * the game task and can skip the report, betPad feeds the board and places the stake.
 * BetAndWaitForTheReport brings the table to the settlement state, then the test counts frames
 * until the game leaves it. Frames go through Step, which also draws the task list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

using namespace mng_roulette;

namespace {

class RouletteReport : public roulette_test::RouletteTest {
protected:
    // Both pads get an empty record before the wanted one, so a button goes from up to down in
    // every Step, even when consecutive Steps pass the same mask.
    void Step(uint32_t report = 0, uint32_t bet = 0) {
        reportPad.Record(0, 0, 0, 0, 0);
        reportPad.Record(report, 0, 0, 0, 0);
        betPad.Record(bet, 0, 0, 0, 0);
        Frame();
        scene->taskList->Draw(22);
    }
    // Steps with no button held and gives up after n frames, so a state that is never reached
    // gives false instead of a hang.
    bool RunGameUntil(CRouletteTaskGame::Handler state, int n = 6000) {
        for (int f = 0; f < n && !game->IsInState(state); ++f) Step();
        return game->IsInState(state);
    }
    // A round with 7 chips on 17, ended by the player, up to the settlement.
    void BetAndWaitForTheReport() {
        ASSERT_NE(Create(), nullptr);
        game = main->game;
        game->input = &reportPad;
        ArriveGoodFiles();
        g_pSaveData->AddCounter(kChipCounter, 100, kChipsNoNotice, 0, kCurrentProtagonist);
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
        CRouletteTaskLayout* board = game->board;
        board->input = &betPad;
        board->cursorRow = 5, board->cursorColumn = 12;
        // The window helper's buttons go to betPad only; reportPad stays neutral, so placing the
        // stake cannot press anything on the game's own input.
        ASSERT_TRUE(roulette_test::StakeThroughWindow(*board, 7, [this](uint32_t buttons) { Step(0, buttons); }));
        board->EndBettingByPlayer();
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::Settle));
    }
    int32_t PaidBack() const {
        int32_t v = 0;
        std::memcpy(&v, g_pSaveData->Record() + kRouletteRecordAt + 4, sizeof v);
        return v;
    }

    CRouletteTaskGame* game = nullptr;
    mng_billiard::CBilliardInput reportPad;
    mng_billiard::CBilliardInput betPad;
};

TEST_F(RouletteReport, TheSettlementWaitsUntilTheReportHasBeenTypedOrSkipped) {
    struct Case { const char* what; bool skip; int atMost; };
    for (const Case& c : {Case{"typed out", false, 1000}, Case{"skipped with the confirm button", true, 6}}) {
        SCOPED_TRACE(c.what);
        BetAndWaitForTheReport();
        CRouletteTaskSystemMessage* message = game->board->systemMessage;
        ASSERT_NE(message, nullptr);
        const std::string report = message->Source();
        // Searching backwards from position 0 makes this a prefix test; the payout that follows is
        // left open.
        EXPECT_EQ(report.rfind("総ベット数： 7枚\n配当チップ： ", 0), 0u) << report;
        EXPECT_TRUE(message->IsWindowOpen());
        const int32_t chips = g_pSaveData->GetCounter(kCurrentProtagonist, kChipCounter);
        int frames = 0;
        // The cap of 2000 lies above both limits, so a settlement that never ends leaves the loop
        // and fails the frame check below.
        while (game->IsInState(&CRouletteTaskGame::Settle) && frames < 2000) {
            EXPECT_EQ(game->betPlaced, 0) << "frame " << frames << ": nothing is settled while the report types";
            EXPECT_EQ(PaidBack(), 0);
            EXPECT_EQ(g_pSaveData->GetCounter(kCurrentProtagonist, kChipCounter), chips);
            EXPECT_FALSE(message->IsIdle());
            // The button is first pressed in the pass with frames == 2, so a skip has the passes 2
            // to 5 to take effect within the limit of 6.
            Step(c.skip && frames >= 2 ? mng_billiard::BilliardDecideMask() : 0u);
            ++frames;
        }
        EXPECT_LE(frames, c.atMost);
        int characters = 0;
        // Counts UTF-8 characters by passing over continuation bytes (binary 10xxxxxx): 枚 has
        // three bytes but counts once. The first character needs no wait, so 20 characters would
        // take at least 38 frames.
        for (unsigned char b : report) characters += (b & 0xC0) != 0x80 ? 1 : 0;
        // One character every second frame.
        if (!c.skip) { EXPECT_GE(frames, 2 * (characters - 1)); }
        EXPECT_STREQ(message->Shown(), report.c_str()) << "the whole report stands when the chips move";
        EXPECT_EQ(game->betPlaced, 1);
        Destroy();
    }
}

}  // namespace

// The table speaks the loaded string table's language: every text of a visit comes from its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/minigame_bet.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/string_tbl_writer.h"

using namespace mng_roulette;

namespace {

// The table's texts in another language, by string table.
struct TableText { uint32_t table; const char* text; };
// Each entry carries the placeholders its caller fills: 421 takes a number and then a string, 423
// a number alone, 426 two strings. Changing their order or type here breaks the checks that format
// the same entry.
constexpr TableText kTexts[] = {
    {419, "Place your chips: up to %d."},
    {420, "Stop betting?"},
    {421, "Pays %d to 1. %s more may go on."},
    {423, "Pays %d to 1. The table is full."},
    {424, "Not enough chips."},
    {425, "Five places at most."},
    {426, "Bet %s / paid %s"},
    {427, "Play again?"},
    {428, "Staked"},
    {429, "Held"},
};
// Looks an id up by linear search. An id outside kTexts gives an empty string, so a mistyped id
// shows up as a failed comparison and not as a null pointer.
const char* Text(uint32_t table) {
    for (const TableText& t : kTexts)
        if (t.table == table) return t.text;
    return "";
}

// A string table carrying kTexts, bound for the test's length; the built-in texts come back afterwards.
class BoundTableTexts {
public:
    // The order matters: the built-in pointers are copied out first, because binding replaces what
    // the catalogue's tables hold and the destructor has nothing else to restore them from.
    BoundTableTexts() {
        for (const TextTableInfo& t : TextTableCatalogue()) saved_.emplace_back(t.elements, t.elements + t.count);
        zelk_test::StringTableTexts tables = zelk_test::full_string_table_texts();
        // Only element 0 of each listed table is replaced; the other elements keep the text of the
        // full set, so the image stays complete.
        for (const TableText& t : kTexts) tables[t.table][0] = t.text;
        const std::string bytes = zelk_test::write_string_table(tables);
        // The image is kept in a member, so the bytes handed to the binding live as long as this
        // object does.
        image_.assign(bytes.begin(), bytes.end());
        // The fix-up runs first and a failure there skips the binding. Binding no table at all
        // also counts as failure, which the test sees through Bound().
        bound_ = FixUpStringTableImage(image_.data(), uint32_t(image_.size())) && BindStringTable(image_.data()) > 0;
    }
    // Releases the binding before writing the old pointers back. The catalogue is walked in the
    // same order as in the constructor, so index i pairs each table with its own saved copy.
    ~BoundTableTexts() {
        ReleaseStringTable();
        size_t i = 0;
        for (const TextTableInfo& t : TextTableCatalogue()) std::copy(saved_[i].begin(), saved_[i].end(), t.elements), ++i;
    }
    // A copy would restore the tables a second time from its own destructor, so copying is ruled
    // out.
    BoundTableTexts(const BoundTableTexts&) = delete;
    BoundTableTexts& operator=(const BoundTableTexts&) = delete;
    bool Bound() const { return bound_; }

private:
    std::vector<std::vector<const char*>> saved_;
    std::vector<uint8_t> image_;
    bool bound_ = false;
};

class RouletteTexts : public roulette_test::RouletteTest {
protected:
    // The game pad gets an empty record before the wanted one, so the same button passed on two
    // successive frames still goes through a release. The board's pad gets a single record, so its
    // button stays down until a later Step passes 0.
    void Step(uint32_t bet = 0, uint32_t game = 0) {
        gamePad.Record(0, 0, 0, 0, 0);
        gamePad.Record(game, 0, 0, 0, 0);
        betPad.Record(bet, 0, 0, 0, 0);
        Frame();
    }
    // Tests the state before stepping, so a game already there costs no frame. The closing test
    // turns a run out of frames into false.
    bool RunGameUntil(CRouletteTaskGame::Handler state, int n = 6000) {
        for (int f = 0; f < n && !game->IsInState(state); ++f) Step();
        return game->IsInState(state);
    }
    bool RunBoardUntil(CRouletteTaskLayout::Handler state, int n = 30) {
        for (int f = 0; f < n && !board->IsInState(state); ++f) Step();
        return board->IsInState(state);
    }
    // A button pressed for one frame on the board's pad and let go.
    void Press(uint32_t button) {
        Step(button);
        Step(0);
    }
    const char* QuestionText() const { return scene->msgWindows->GetWindow(0)->text; }
    // Without chips the format is filled with the number alone, as entry 423 needs; with chips
    // both are passed. For 2 and "1,000", entry 421 gives "Pays 2 to 1. 1,000 more may go on."
    static std::string Formatted(const char* format, int32_t m, const char* chips = nullptr) {
        char out[256];
        if (chips != nullptr) std::snprintf(out, sizeof out, format, m, chips);
        else std::snprintf(out, sizeof out, format, m);
        return out;
    }
    // Reads the cursor's present place, so call it after the key press that moves the cursor.
    int32_t CursorOdds() const { return BetOdds(BetGrid(board->cursorRow, board->cursorColumn)); }

    CRouletteTaskGame* game = nullptr;
    CRouletteTaskLayout* board = nullptr;
    mng_billiard::CBilliardInput gamePad;
    mng_billiard::CBilliardInput betPad;
};

// One visit with a bound string table, from the intro to the continue question: each text the player reads
// is the table's.
TEST_F(RouletteTexts, AVisitShowsEveryTextFromTheBoundStringTable) {
    BoundTableTexts texts;
    ASSERT_TRUE(texts.Bound());
    // The language that writes the limit with thousands separators, passed into the intro's %d.
    const int language = GetLanguageIndex();
    SetLanguageIndex(3);
    ASSERT_NE(Create(), nullptr);
    game = main->game;
    game->input = &gamePad;
    ArriveGoodFiles();
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
    board = game->board;
    board->input = &betPad;
    ASSERT_TRUE(RunBoardUntil(&CRouletteTaskLayout::BettingInput));
    EXPECT_EQ(std::string(board->LastText()), "Place your chips: up to 1,000.") << "the intro";
    SetLanguageIndex(language);

    // No chips have been given yet, so deciding on a place must bring the refusal. The counter is
    // filled only after this check.
    Press(mng_billiard::BilliardDecideMask());
    EXPECT_STREQ(board->LastText(), Text(424)) << "a stake without chips";

    g_pSaveData->AddCounter(kChipCounter, 100, kChipsNoNotice, 0, kCurrentProtagonist);
    // Nothing is staked so far, so the room named in the text is still the whole 1,000 that the
    // intro announced.
    Press(kBoardPadRight);
    EXPECT_EQ(std::string(board->LastText()), Formatted(Text(421), CursorOdds(), "1,000")) << "the odds with room left";

    ASSERT_NE(roulette_test::StakeWindowWithLayout(), nullptr);
    // A single Step and not Press: the button is let go only in the window's opening frame below.
    Step(mng_billiard::BilliardDecideMask());
    ASSERT_TRUE(RunBoardUntil(&CRouletteTaskLayout::StakeWait, 5));
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->m_labels[0], Text(429)) << "the chips held";
    EXPECT_STREQ(window->m_labels[1], Text(428)) << "the chips staked";
    Step(0);  // the window's opening frame
    Press(mng_billiard::BilliardCancelMask());
    ASSERT_TRUE(RunBoardUntil(&CRouletteTaskLayout::BettingInput));

    // An event table with five places taken refuses a sixth.
    scene->options[kRouletteOptionEventMode] = 1;
    const int32_t places[5][2] = {{1, 2}, {1, 4}, {1, 6}, {1, 8}, {1, 10}};
    // The stakes are written straight into the board, which avoids playing five bets through the
    // window. They are cleared again afterwards so that the later checks start from an empty
    // table.
    for (const auto& p : places) board->CanonicalBet(p[0], p[1]) = 1;
    Press(kBoardPadQuickBet);
    EXPECT_STREQ(board->LastText(), Text(425)) << "a sixth place at an event table";
    for (const auto& p : places) board->CanonicalBet(p[0], p[1]) = 0;
    scene->options[kRouletteOptionEventMode] = 0;
    ASSERT_TRUE(RunBoardUntil(&CRouletteTaskLayout::BettingInput));

    // One place filled to the limit leaves no room, so the text changes from entry 421 to entry
    // 423, which names no amount.
    board->CanonicalBet(1, 2) = kBetTableLimit;
    Press(kBoardPadLeft);
    EXPECT_EQ(std::string(board->LastText()), Formatted(Text(423), CursorOdds())) << "the odds at the limit";
    board->CanonicalBet(1, 2) = 0;

    Press(mng_billiard::BilliardCancelMask());
    ASSERT_TRUE(board->IsInState(&CRouletteTaskLayout::WaitEndAnswer));
    EXPECT_STREQ(QuestionText(), Text(420)) << "the end of betting";
    // Ends the betting directly; the question on screen is checked but not answered through the
    // pad.
    board->EndBettingByPlayer();

    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::Settle));
    // Every stake written above was set back to 0, so both placeholders of entry 426 come out as
    // 0.
    EXPECT_STREQ(board->systemMessage->Source(), "Bet 0 / paid 0") << "the round's report";
    // The player closes the report.
    for (int f = 0; f < 600 && !game->IsInState(&CRouletteTaskGame::WaitAnswer); ++f)
        Step(0, f % 2 == 0 ? mng_billiard::BilliardDecideMask() : 0u);
    ASSERT_TRUE(game->IsInState(&CRouletteTaskGame::WaitAnswer));
    EXPECT_STREQ(QuestionText(), Text(427)) << "the continue question";
}

}  // namespace

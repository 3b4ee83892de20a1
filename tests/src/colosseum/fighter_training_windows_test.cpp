/*
 * Exercises the dojo training mode from its small windows up to a full opening with music. A state
 * number becomes a one-bit mask. The main action sends that mask to its child windows, and each
 * window compares it with its own visible and active masks. The early tests build windows on the
 * stack and feed them masks, tables and input by hand. The later ones create the main action,
 * deliver its files in the order it asks for them and step it frame by frame. Font, language,
 * arena values and random state are globals, so several tests set or restore them around a case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_frame_double_step.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_comment.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_farm_menu.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/cse/font.h"
#include "src/file/file_archive.h"
#include "src/msg/language_index.h"
#include "src/sixaxis_slot.h"
#include "src/util/number_text.h"
#include "src/wanderer/random15.h"
#include "src/cse/layout.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/ikusei_table_writer.h"

namespace {

using zelk_test::DeliverTable;
using zelk_test::ikusei_star;

// The states 0-12 in which a mask holds.
std::vector<int32_t> States(uint32_t mask) {
    // Tries each state against the mask, which turns a hex constant into a list that can be
    // compared. For example 0x180000 holds 0x100000 (state 11) and 0x80000 (state 12), so the
    // result is {11, 12}.
    std::vector<int32_t> out;
    for (int32_t s = 0; s <= 12; ++s)
        if ((mask & FtStateMask(s)) != 0) out.push_back(s);
    return out;
}

// ---- the window protocol

// Counts the base's calls into the window.
class CountingWindow final : public CActionFT_ExecBase {
public:
    // The two masks are set after the base constructor has run, so a test can choose any pair of
    // states without needing a real window class.
    CountingWindow(uint32_t visible, uint32_t active) : CActionFT_ExecBase(kFtFarmMenuActionId, 8, 2, kActionNoParent) {
        m_visibleMask = visible;
        m_activeMask = active;
    }
    // Keeps the last hidden argument as well as the count, because an opening and a closing both
    // arrive through this one call: 0 means now shown, 1 means now hidden. The starting value -1
    // stands for no call yet.
    void OnVisibilityChanged(uint32_t, int32_t hidden) override {
        ++visibilityCalls;
        lastHidden = hidden;
    }
    void OnActiveChanged() override { ++activeCalls; }
    int32_t visibilityCalls = 0, activeCalls = 0, lastHidden = -1;
};

// State 0 is the top bit and each later state lies one bit lower, so state 12 is 0x80000000
// shifted right by 12, which is 0x80000.
TEST(FtStateMask, OneBitPerStateFromTheTop) {
    EXPECT_EQ(FtStateMask(0), 0x80000000u);
    EXPECT_EQ(FtStateMask(2), 0x20000000u);
    EXPECT_EQ(FtStateMask(12), 0x80000u);
}

using FtProtocol = DojoTest;

// The return value of ApplyStateMask follows the input side only. It is 1 when the active flag
// changes, as in the first call and in the move to state 3, and 0 when nothing changes. It is also
// 0 in the move to state 8, although the window gets hidden there.
TEST_F(FtProtocol, TheSameMaskTwiceChangesAWindowOnce) {
    CountingWindow w(FtStateMask(2) | FtStateMask(3), FtStateMask(2));
    EXPECT_EQ(w.ApplyStateMask(FtStateMask(2)), 1);
    EXPECT_EQ(w.ApplyStateMask(FtStateMask(2)), 0);
    EXPECT_EQ(w.visibilityCalls, 1);
    EXPECT_EQ(w.activeCalls, 1);
    EXPECT_EQ(w.lastHidden, 0);
    // Between its two states it stays shown without a second opening, but input goes off.
    EXPECT_EQ(w.ApplyStateMask(FtStateMask(3)), 1);
    EXPECT_EQ(w.visibilityCalls, 1);
    EXPECT_EQ(w.activeCalls, 2);
    EXPECT_FALSE(w.IsHidden());
    EXPECT_FALSE(w.IsActive());
    EXPECT_EQ(w.ApplyStateMask(FtStateMask(8)), 0);  // hidden, input already off
    EXPECT_EQ(w.visibilityCalls, 2);
    EXPECT_EQ(w.lastHidden, 1);
}

// The hex values and the state lists check each other. In 0x3F780000 the part 0x3F000000 covers
// states 2 to 7 and 0x780000 covers 9 to 12, so the menu is hidden in state 8. The message
// window's 0x3F380000 lacks 0x400000 as well and so is also hidden in state 9.
TEST_F(FtProtocol, WindowMasksMatchTheirStates) {
    CActionFT_FarmMenu menu(kFtFarmMenuActionId, 8, 2, kActionNoParent);
    CActionFT_Comment comment(kFtCommentActionId, 8, 2, kActionNoParent);
    CActionFT_MessageWindow message(kFtMessageWindowActionId, 8, 2, kActionNoParent);
    CActionFT_MoneyWindow money(kFtMoneyWindowActionId, 8, 2, kActionNoParent);
    EXPECT_EQ(menu.GetVisibleMask(), 0x3F780000u);
    EXPECT_EQ(States(menu.GetVisibleMask()), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
    EXPECT_EQ(States(menu.GetActiveMask()), (std::vector<int32_t>{2}));
    EXPECT_EQ(comment.GetVisibleMask(), 0x180000u);
    EXPECT_EQ(States(comment.GetVisibleMask()), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(message.GetVisibleMask(), 0x3F380000u);
    EXPECT_EQ(States(message.GetVisibleMask()), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 10, 11, 12}));
    EXPECT_EQ(States(money.GetVisibleMask()), (std::vector<int32_t>{2, 3, 6, 7, 9, 10, 11, 12}));
    // The menu is shown but takes no input outside state 2.
    menu.ApplyStateMask(FtStateMask(4));
    EXPECT_FALSE(menu.IsHidden());
    EXPECT_FALSE(menu.IsActive());
}

// ---- the message window

class FtMessages : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        // The window is built after the base SetUp and released before the base TearDown, so it
        // lives entirely within the base fixture's lifetime.
        window = std::make_unique<CActionFT_MessageWindow>(kFtMessageWindowActionId, 8, 2, kActionNoParent);
        std::vector<std::vector<std::string>> help;
        // Twenty-two one-column rows numbered from 1, so a help message type reads back as its own
        // number: type 7 takes row 6, whose text is "help7".
        for (int32_t r = 0; r < 22; ++r) help.push_back({"help" + std::to_string(r + 1)});
        bytes[0] = zelk_test::write_ikusei_table(help, 1);
        // The second row is deliberately shorter than the seven columns. The cell texts name their
        // column, so a lookup that lands in the wrong one shows up in the compared string.
        bytes[1] = zelk_test::write_ikusei_table({{"code0", "lv0", "lv1", "lv2", "up0", "up1", "up2"}, {"code1", "r1c1"}}, 7, false);
        bytes[2] = zelk_test::write_ikusei_table({{"s0", "smenu0"}, {"s1", "smenu1"}, {"s2"}, {"s3"}, {"s4"}, {"s5"}, {"s6", "smenu6"}}, 2);
        bytes[3] = zelk_test::write_ikusei_table({{"k0", "skill0"}, {"k1", "skill1"}}, 2, false);
        bytes[4] = zelk_test::write_ikusei_table({{"m0", "move0"}}, 2);
        std::vector<std::vector<std::string>> tournament;
        // The third cell is the prize as decimal text, 1000 times the row, which lets the last row
        // be checked as 15000.
        for (int32_t r = 0; r < 16; ++r) tournament.push_back({"opp" + std::to_string(r), "match" + std::to_string(r), std::to_string(1000 * r)});
        bytes[5] = zelk_test::write_ikusei_table(tournament, 3);
        // The order of this array has to match the order of bytes, since entry i is delivered to
        // table i.
        CFileTougijyoTable* tables[6] = {window->m_help, window->m_rmenu, window->m_smenu, window->m_skill, window->m_specialMove, window->m_tournament};
        for (int32_t i = 0; i < 6; ++i) DeliverTable(*tables[i], bytes[i]);
    }
    void TearDown() override {
        window.reset();
        DojoTest::TearDown();
    }
    const char* Text() const { return window->GetText(); }
    std::unique_ptr<CActionFT_MessageWindow> window;
    std::string bytes[6];
};

// Walks the choice of text by type. Types 1 to 22 with a rule use the help row one below their
// number. Type 24 reads column 1 plus kind for kinds 0 to 2, and kind 9 falls back to column 1.
// Type 28 uses the kind itself as the column, so 4 gives "up0" and 7 gives no text. Type 25 reads
// the small menu by kind, except that kind 6 with a row of 3 reads "match3" from the tournament
// table.
TEST_F(FtMessages, TypesChooseTableColumnAndRow) {
    ASSERT_EQ(window->AreTablesLoaded(), 1);
    const struct {
        int32_t type, kind, row;
        const char* text;
    } cases[] = {
        {1, -1, -1, "help1"},   {7, -1, -1, "help7"},   {9, -1, -1, "help9"},   {22, -1, -1, "help22"},
        {24, 0, 0, "lv0"},      {24, 1, 0, "lv1"},      {24, 2, 0, "lv2"},      {24, 9, 1, "r1c1"},
        {28, 4, 0, "up0"},      {28, 6, 0, "up2"},      {28, 7, 0, nullptr},    {28, 1, 5, nullptr},
        {25, 1, -1, "smenu1"},  {25, 6, -1, "smenu6"},  {25, 6, 3, "match3"},   {25, 8, 3, nullptr},
        {26, 1, -1, "skill1"},  {26, 10, -1, nullptr},  {27, 0, -1, "move0"},   {0, -1, -1, nullptr},
    };
    for (const auto& c : cases) {
        window->SetMessage(c.type, c.kind, c.row);
        // A null text needs its own branch, because a row, column or type that yields nothing must
        // give a null pointer and not an empty string.
        if (c.text == nullptr) {
            EXPECT_EQ(Text(), nullptr) << c.type << " " << c.kind << " " << c.row;
        }
        else EXPECT_STREQ(Text(), c.text) << c.type << " " << c.kind << " " << c.row;
    }
}

// These types record themselves in m_type but leave the text alone. Type 8 lies inside the help
// range and row 7 of the help table exists, yet "help5" must stay. Type 0 differs from them, since
// it clears the text.
TEST_F(FtMessages, TypesWithoutARuleKeepThePreviousText) {
    for (int32_t type : {8, 23, 29, 40}) {
        window->SetMessage(5, -1, -1);
        window->SetMessage(type, -1, -1);
        EXPECT_STREQ(Text(), "help5") << type;
        EXPECT_EQ(window->m_type, type);
    }
}

// The argument is a match kind and 13 is taken off to get the table row: 14 gives row 1 and 27
// gives row 14. Anything below 13 or above 27, including a negative number, uses row 0, so 28 does
// not reach row 15 even though that row exists.
TEST_F(FtMessages, OpponentTextsFallBackToRowZero) {
    const struct {
        int32_t row;
        const char* text;
    } cases[] = {{12, "opp0"}, {13, "opp0"}, {14, "opp1"}, {27, "opp14"}, {28, "opp0"}, {-5, "opp0"}};
    for (const auto& c : cases) EXPECT_STREQ(window->GetOpponentText(c.row), c.text) << c.row;
    EXPECT_EQ(window->m_tournament->GetPrize(15), 15000u);
}

TEST_F(FtMessages, OneFailedTableKeepsTheWindowUnloaded) {
    // Twenty bytes are too few for the table to be accepted. SetUp has already delivered a good
    // copy, so the pointer is cleared first; otherwise the earlier table would still be there.
    std::string broken = bytes[3].substr(0, 20);
    window->m_skill->table = nullptr;  // as a loader that never had a table
    DeliverTable(*window->m_skill, broken);
    // Not loaded and failed are separate answers. A loader that only asked the first would keep
    // waiting for a table that can no longer arrive, so the second tells it to give up.
    EXPECT_EQ(window->AreTablesLoaded(), 0);
    EXPECT_TRUE(window->HasTableFailed());
    window->SetMessage(26, 0, -1);
    EXPECT_EQ(Text(), nullptr);
}

// The font the prints go to, and the language, for one test.
struct ScopedFont {
    // The old values are saved in the initialiser list, before the body replaces the global font
    // pointer. The language is saved but not changed here; a test that needs a particular one sets
    // it afterwards and relies on the destructor to put it back.
    ScopedFont() : savedFont(g_pFont), savedLanguage(g_LanguageIndex) { g_pFont = &font; }
    ~ScopedFont() {
        g_pFont = savedFont;
        g_LanguageIndex = savedLanguage;
    }
    CFont font;
    CFont* savedFont;
    int savedLanguage;
};

class FtTextPrint : public DojoTest {
protected:
    // This member must stay above the reference below it, because members are built in the order
    // they are declared and the reference is bound to the font inside this object.
    ScopedFont scoped;
    CFont& font = scoped.font;
};

// A table text may contain percent signs, so it has to reach the font as data. If it were used as
// the format string, "%s" and "%n" would read arguments that were not passed. Languages 0 and 3
// are both tried because the wrap test below shows them printing differently.
TEST_F(FtTextPrint, TableTextsAreNeverTakenAsFormats) {
    for (int lang : {0, 3}) {
        g_LanguageIndex = lang;
        FtPrintTableText("100%s %d %n done", 1660);
        EXPECT_STREQ(font.m_lastText, "100%s %d %n done") << lang;
    }
}

TEST_F(FtTextPrint, TheWrapOfALongTextStaysInsideItsBuffer) {
    g_LanguageIndex = 3;
    std::string text;
    // Six hundred repeats of five characters make 3000 characters with a space after each word,
    // which gives the wrap many places to break.
    for (int i = 0; i < 600; ++i) text += "word ";
    FtPrintTableText(text.c_str(), 850);
    // Strictly less than the buffer size, so that the terminating zero fits as well. The check for
    // a newline then proves that the text really went through the wrap and was not just cut.
    EXPECT_LT(std::strlen(font.m_lastText), size_t(kFtWrapBytes));
    EXPECT_NE(std::strchr(font.m_lastText, '\n'), nullptr);
    g_LanguageIndex = 0;
    FtPrintTableText("short line", 850);
    EXPECT_STREQ(font.m_lastText, "short line");
}

// ---- the money window

class FtMoney : public DojoTest {
protected:
    void SetFunds(int32_t v) { data->SetCounterFor(kFtDojoFundsCounter, v, 4); }
};

// The roll must climb on each of the first 59 frames without reaching the target, land exactly on
// it at frame 60, and then stay there. One more Update has to find the roll finished, with
// m_rolling back at 0.
TEST_F(FtMoney, ARiseRollsToTheNewAmountInSixtyFrames) {
    SetFunds(5000);
    CActionFT_MoneyWindow money(kFtMoneyWindowActionId, 8, 2, kActionNoParent);
    // Opening the window shows the funds as they stand, with no roll from zero. Only a change made
    // after this point starts one.
    money.ApplyStateMask(FtStateMask(2));
    ASSERT_FALSE(money.IsHidden());
    EXPECT_EQ(money.GetShownAmount(), 5000u);
    SetFunds(15000);
    uint32_t last = 5000;
    for (int32_t f = 1; f < 60; ++f) {
        money.Update();
        EXPECT_LT(money.GetShownAmount(), 15000u) << f;
        EXPECT_GT(money.GetShownAmount(), last) << f;
        last = money.GetShownAmount();
    }
    money.Update();
    EXPECT_EQ(money.GetShownAmount(), 15000u);
    money.Update();
    EXPECT_EQ(money.m_rolling, 0);
    EXPECT_EQ(money.GetShownAmount(), 15000u);
}

// The roll is computed from its start, its target and the frames passed, not by adding a fixed
// step. After 30 of 60 frames from 0 to 6000 it shows 3000. With the target moved to 12000, frame
// 31 shows 12000 x 31 / 60 = 6200, and the end still comes at frame 60.
TEST_F(FtMoney, AChangeDuringTheRollMovesOnlyTheTarget) {
    SetFunds(0);
    CActionFT_MoneyWindow money(kFtMoneyWindowActionId, 8, 2, kActionNoParent);
    money.ApplyStateMask(FtStateMask(2));
    SetFunds(6000);
    for (int32_t f = 0; f < 30; ++f) money.Update();
    EXPECT_EQ(money.GetShownAmount(), 3000u);
    SetFunds(12000);
    money.Update();  // the same roll, now towards 12,000 from 0
    EXPECT_EQ(money.GetShownAmount(), 6200u);
    for (int32_t f = 31; f < 60; ++f) money.Update();
    EXPECT_EQ(money.GetShownAmount(), 12000u);
}

// No state is ever applied, so the window stays hidden. The funds were 100 only while the window
// was being built, which shows that the amount is read in the constructor and that a hundred
// updates do not pick up the 900.
TEST_F(FtMoney, AHiddenWindowDoesNotRoll) {
    SetFunds(100);
    CActionFT_MoneyWindow money(kFtMoneyWindowActionId, 8, 2, kActionNoParent);
    SetFunds(900);
    for (int32_t f = 0; f < 100; ++f) money.Update();
    EXPECT_EQ(money.m_rolling, 0);
    EXPECT_EQ(money.GetShownAmount(), 100u);
}

// ---- the dojo menu

class FtMenu : public DojoTest {
protected:
    // Steps through the opening delay with empty input, so that the next Step a test makes is the
    // first one whose input counts. A test of the delay itself must not use this helper.
    void Open(CActionFT_FarmMenu& menu) {
        menu.ApplyStateMask(FtStateMask(kFtStateFarmMenu));
        for (int32_t i = 0; i < kFtFarmMenuOpenDelay; ++i) menu.Step({});
    }
    // The first field holds directions newly pressed in this frame and the second those that count
    // as pressed or repeating. A fresh press sets both, while a held key sets only the second, and
    // the menu tells them apart by that.
    static FtInput Press(uint32_t dir) { return {dir, dir, false, false}; }
    static FtInput Repeat(uint32_t dir) { return {0, dir, false, false}; }
    // Call this before building a menu, because m_mustStay is already decided when the constructor
    // returns. A menu built earlier would keep the first turn's rule.
    void LeaveFirstTurn() { Block().SetWord(0, kFdTurnsUsed, 3); }
};

// A held key runs down to the last row and stops there, so the cursor does not spin round the
// list; only a new press goes from 6 to 0 or from 0 to 6. The cursor cue is recorded in all six
// cases, including the two where the row does not move.
TEST_F(FtMenu, WrapsOnlyOnAFreshPress) {
    LeaveFirstTurn();
    CActionFT_FarmMenu menu(kFtFarmMenuActionId, 8, 2, kActionNoParent);
    Open(menu);
    const struct {
        int32_t from;
        FtInput in;
        int32_t to;
    } cases[] = {
        {6, Repeat(kPadMenuDown), 6}, {6, Press(kPadMenuDown), 0}, {0, Repeat(kPadMenuUp), 0},
        {0, Press(kPadMenuUp), 6},    {3, Repeat(kPadMenuDown), 4}, {3, Press(kPadMenuUp), 2},
    };
    for (const auto& c : cases) {
        menu.m_choice = c.from;
        // Cleared before each step so that a cue left by the previous case cannot pass for this
        // one.
        menu.m_lastCue = 0;
        menu.Step(c.in);
        EXPECT_EQ(menu.m_choice, c.to) << c.from;
        EXPECT_EQ(menu.m_lastCue, 0x10001u);
        EXPECT_EQ(menu.m_decided, 0);
    }
}

// Decide is pressed on every frame of the delay and must be ignored each time. The very next Step
// accepts it, which fixes the length of the delay exactly and not just as a minimum.
TEST_F(FtMenu, TakesNoInputForFifteenFramesAfterOpening) {
    LeaveFirstTurn();
    CActionFT_FarmMenu menu(kFtFarmMenuActionId, 8, 2, kActionNoParent);
    menu.ApplyStateMask(FtStateMask(kFtStateFarmMenu));
    for (int32_t i = 0; i < kFtFarmMenuOpenDelay; ++i) {
        menu.Step({0, 0, true, false});
        EXPECT_EQ(menu.m_decided, 0) << i;
    }
    menu.Step({0, 0, true, false});
    EXPECT_EQ(menu.m_decided, 1);
    EXPECT_EQ(menu.m_lastCue, 0x10003u);
    // Outside state 2 the menu is inert.
    menu.m_decided = 0;
    // Visible is not enough for input: in the schedule state the menu is still on screen, and a
    // decide press must not set m_decided again.
    menu.ApplyStateMask(FtStateMask(kFtStateSchedule));
    menu.Step({0, 0, true, false});
    EXPECT_EQ(menu.m_decided, 0);
}

// On turn 0 of the first disciple, deciding on the quit row is refused: nothing is decided, the
// refusal cue is recorded and m_helpHeld is set. Cancel does not move the cursor to the quit row
// either, so row 2 stays chosen.
TEST_F(FtMenu, OnTheFirstTurnTheMenuCannotBeLeft) {
    Block().SetCurrentDisciple(0);
    Block().SetWord(0, kFdTurnsUsed, 0);
    CActionFT_FarmMenu menu(kFtFarmMenuActionId, 8, 2, kActionNoParent);
    ASSERT_EQ(menu.m_mustStay, 1);
    Open(menu);
    menu.m_choice = kFtFarmMenuQuit;
    menu.Step({0, 0, true, false});
    EXPECT_EQ(menu.m_decided, 0);
    EXPECT_EQ(menu.m_helpHeld, 1);
    EXPECT_EQ(menu.m_lastCue, 0x10000u);
    menu.m_choice = 2;
    menu.Step({0, 0, false, true});
    EXPECT_EQ(menu.m_choice, 2);
    EXPECT_EQ(menu.m_helpHeld, 1);
    // Later turns: cancel moves to "quit" and decide there quits.
    LeaveFirstTurn();
    // A new menu is needed here, since the first one read the turn count when it was built and
    // still holds the player in.
    CActionFT_FarmMenu later(kFtFarmMenuActionId, 8, 2, kActionNoParent);
    Open(later);
    // Cancel only moves the cursor and decides nothing, so leaving takes two presses: cancel to
    // reach the quit row, then decide.
    later.Step({0, 0, false, true});
    EXPECT_EQ(later.m_choice, kFtFarmMenuQuit);
    EXPECT_EQ(later.m_decided, 0);
    later.Step({0, 0, true, false});
    EXPECT_EQ(later.m_decided, 1);
}

// The labels are read without any menu object. An index past the last row gives an empty string
// and not null, so the result can go straight to a print.
TEST(FtMenuLabels, DefaultsUntilTheStringTableIsBound) {
    EXPECT_STREQ(CActionFT_FarmMenu::GetLabel(0), "練習メニュー設定");
    EXPECT_STREQ(CActionFT_FarmMenu::GetLabel(6), "やめる");
    EXPECT_STREQ(CActionFT_FarmMenu::GetLabel(7), "");
}

// ---- the main action

class FtMain : public DojoTest {
protected:
    // Goes through CreateAction as the game does, which tests the registration of the id too. The
    // cast gives null if the id creates anything else. The caller does not delete the result; it
    // ends through DestroyNow or the action manager.
    CActionFighterTrainingMain* Make() {
        return dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
    }
    // Fighter rows 0-49 with a vitality of 10 x (row + 1) and the row in the name.
    void GiveFighterTable(CActionFighterTrainingMain& main) {
        std::vector<zelk_test::IkuseiFighterCells> rows;
        for (int32_t r = 0; r < 50; ++r) {
            const std::string n = std::to_string(r);
            rows.push_back({std::to_string(10 * (r + 1)), n, "2", "3", "4", "fighter" + n, "key" + n});
        }
        // The bytes are kept in a fixture member and not in a local, so they last beyond this
        // helper.
        fighterBytes = zelk_test::write_ikusei_fighter(rows, false);
        main.m_fighterTable = new CFileIkuseiFighter("f", 2, 0);
        DeliverTable(*main.m_fighterTable, fighterBytes);
    }
    std::string fighterBytes;
};

// The main action starts in state 0, whose mask is the top bit. All children are hidden then, and
// the arena flag is already raised before the first Step.
TEST_F(FtMain, CreatesItsTwelveWindowsAsChildren) {
    CActionFighterTrainingMain* main = Make();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetFighterTrainingMain(), main);
    for (int32_t i = 0; i < kFtChildren; ++i) {
        ASSERT_NE(main->m_children[i], nullptr) << kFtChildIds[i];
        EXPECT_EQ(main->m_children[i]->GetParent(), main);
        EXPECT_TRUE(main->m_children[i]->IsHidden());
    }
    EXPECT_EQ(main->GetState(), kFtStateLoad);
    EXPECT_EQ(main->GetStateMask(), 0x80000000u);
    EXPECT_EQ(ArenaModeFlag, 1);
}

// Notes the order in which the main action's broadcasts reach the windows.
class OrderedWindow final : public CActionFT_CtrlBase {
public:
    OrderedWindow(int32_t id, uint32_t visible, std::vector<int32_t>* calls)
        : CActionFT_CtrlBase(id, 8, 2, kActionNoParent), m_calls(calls) {
        // Visible in a single state only, so entering that state shows the window, entering
        // another hides it, and each change adds one id to the shared list.
        m_visibleMask = visible;
    }
    void OnVisibilityChanged(uint32_t, int32_t) override { m_calls->push_back(GetId()); }
    std::vector<int32_t>* m_calls;
};

// Every state change reaches the windows in the order they were created: the last of the list first, the
// dojo menu last.
TEST_F(FtMain, StateChangesReachTheWindowsLastOfTheListFirst) {
    CActionFighterTrainingMain* main = Make();
    ASSERT_NE(main, nullptr);
    std::vector<int32_t> calls, reversed(kFtChildIds, kFtChildIds + kFtChildren);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::unique_ptr<OrderedWindow>> windows;
    // The real children are put aside while the recording windows take their places. They must be
    // put back before the test returns, because the recording windows are freed here and the main
    // action would be left with dangling pointers. The checks in between are EXPECTs, which do not
    // return early.
    CActionFT_CtrlBase* real[kFtChildren];
    for (int32_t i = 0; i < kFtChildren; ++i) {
        real[i] = main->m_children[i];
        windows.push_back(std::make_unique<OrderedWindow>(kFtChildIds[i], FtStateMask(kFtStateFarmMenu), &calls));
        main->m_children[i] = windows.back().get();
    }
    for (int32_t state : {kFtStateFarmMenu, kFtStateSchedule}) {  // all shown, then all hidden
        // Without this the second state would append to the ids of the first and the comparison
        // would fail on length.
        calls.clear();
        main->EnterState(state);
        EXPECT_EQ(calls, reversed) << state;
    }
    for (int32_t i = 0; i < kFtChildren; ++i) main->m_children[i] = real[i];
}

// Only disciple 0 with 0 to 4 turns used gets a scripted week, each with its own special kind.
// Turn 5, a negative count or another current disciple gives kind 10 and no script. In the case
// for disciple 1 the count of disciple 0 is 0, which shows that the turn count alone does not
// decide.
TEST_F(FtMain, TheFirstWeeksOfTheFirstDiscipleAreScripted) {
    const struct {
        int32_t disciple, turns, special, scripted;
    } cases[] = {{0, 0, 3, 1}, {0, 1, 2, 1}, {0, 2, 0, 1}, {0, 3, 4, 1}, {0, 4, 5, 1}, {0, 5, 10, 0}, {1, 0, 10, 0}, {0, -1, 10, 0}};
    for (const auto& c : cases) {
        Block().SetCurrentDisciple(c.disciple);
        Block().SetWord(0, kFdTurnsUsed, c.turns);
        // The 7 is none of the expected results, so any of them proves that opening the mode wrote
        // the value.
        Block().SetSpecialScheduleKind(7);
        CActionFighterTrainingMain* main = Make();
        EXPECT_EQ(Block().GetSpecialScheduleKind(), c.special) << c.disciple << " " << c.turns;
        EXPECT_EQ(main->m_scriptedStart, c.scripted);
        main->DestroyNow();
    }
}

// The flags are searched upwards. With only 1321 set the kind is 27, and once 1310 is set as well
// the lower flag wins and gives 16. With none set the answer is 13. Schedule kinds 5, 6 and 7 take
// this path, while their neighbours 4 and 8 give 28.
TEST_F(FtMain, MatchKindFollowsTheFirstSetKindFlag) {
    EXPECT_EQ(CActionFighterTrainingMain::GetMatchKind(5), 13);
    Flag(1321);
    EXPECT_EQ(CActionFighterTrainingMain::GetMatchKind(5), 27);
    Flag(1310);
    EXPECT_EQ(CActionFighterTrainingMain::GetMatchKind(6), 16);
    EXPECT_EQ(CActionFighterTrainingMain::GetMatchKind(7), 16);
    EXPECT_EQ(CActionFighterTrainingMain::GetMatchKind(8), 28);
    EXPECT_EQ(CActionFighterTrainingMain::GetMatchKind(4), 28);
}

// A single match has one opponent, but the arena has three slots, so the same row is copied to all
// of them and no slot keeps an older fighter. The arena receives half the table's vitality: row 4
// has 50 and gives 25, row 7 has 80 and gives 40.
TEST_F(FtMain, SingleMatchesPutOneOpponentInAllThreeSlots) {
    CActionFighterTrainingMain* main = Make();
    GiveFighterTable(*main);
    g_Random15State = 1234;
    main->PickOpponents(19);  // rows 4, 5, 7
    const uint8_t row = main->m_opponentIds[0];
    EXPECT_TRUE(row == 4 || row == 5 || row == 7);
    EXPECT_EQ(main->m_opponentIds[1], row);
    EXPECT_EQ(main->m_opponentIds[2], row);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(ArenaOpponentHp[slot], uint16_t(10 * (row + 1) / 2));
        EXPECT_EQ(GetArenaOpponentParam(0, slot), row);
        EXPECT_EQ(GetArenaOpponentParam(3, slot), 4);
        EXPECT_EQ(std::string(main->m_opponentNames[slot]), "fighter" + std::to_string(row));
        EXPECT_EQ(std::string(main->m_opponentKeys[slot]), "key" + std::to_string(row));
    }
}

// Kind 28 draws three different rows. Since the draw is random, 300 seeds for each of five
// disciples are tried, 1500 draws in all, and all three pairs are compared each time.
TEST_F(FtMain, TournamentRoundsNeverRepeatAnOpponent) {
    CActionFighterTrainingMain* main = Make();
    GiveFighterTable(*main);
    for (int32_t d = 0; d < 5; ++d) {
        Block().SetCurrentDisciple(d);
        for (uint32_t seed = 0; seed < 300; ++seed) {
            g_Random15State = seed;
            main->PickOpponents(28);
            const uint8_t* ids = main->m_opponentIds;
            EXPECT_NE(ids[0], ids[1]) << d << " " << seed;
            EXPECT_NE(ids[2], ids[0]);
            EXPECT_NE(ids[2], ids[1]);
        }
    }
}

// The numbers 12 and 29 lie directly outside the range 13 to 28. Besides leaving the ids alone,
// such a call must not advance the random state, so it has to return before its first draw.
TEST_F(FtMain, KindsOutsideTheTrainingRangePickNobody) {
    CActionFighterTrainingMain* main = Make();
    const uint8_t before[3] = {9, 9, 9};
    std::memcpy(main->m_opponentIds, before, 3);
    const uint32_t seed = g_Random15State;
    for (int32_t kind : {0, 12, 29}) main->PickOpponents(kind);
    EXPECT_EQ(std::memcmp(main->m_opponentIds, before, 3), 0);
    EXPECT_EQ(g_Random15State, seed);
}

TEST_F(FtMain, StartMatchHandsTheCurrentDiscipleToTheArenaAndEndsTheMode) {
    // The block is a view of the save data and not a snapshot: values written through this copy
    // are seen by the main action created later.
    FarmSaveBlock b = Block();
    b.SetCurrentDisciple(1);
    b.SetWord(0, kFdTurnsUsed, 9);
    b.SetWord(1, kFdStatA, 44);
    b.SetWord(1, kFdHp, 999);
    b.SetWord(1, kFdHpMax, 0);
    b.SetWord(1, kFdMorale, 99);
    b.SetWord(1, kFdEquippedSkill0, 10);
    CActionFighterTrainingMain* main = Make();
    GiveFighterTable(*main);
    // This has to follow Make, because opening the mode writes its own special kind and would
    // replace a value set earlier.
    b.SetSpecialScheduleKind(kFarmSpecialMatchA);
    main->StartMatch();
    EXPECT_EQ(ArenaTournamentKind, 13);
    EXPECT_EQ(CScenarioState::TestNamedFlag(881, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1402, 1), 1);
    // The values come from disciple 1, the current one. The stored health of 999 reaches the arena
    // as 499, and a stored maximum of 0 arrives as 2, so the arena is not given a maximum of zero.
    EXPECT_EQ(GetFighterTrainingState().live.a, 44);
    EXPECT_EQ(GetFighterTrainingState().live.hp, 499);
    EXPECT_EQ(GetFighterTrainingState().live.maxHp, 2);
    EXPECT_EQ(ArenaTrainedBlock.traits[0], 0x7FFFFFFF);
    // With no kind flag set the match kind is 13, whose opponents come from rows 0 to 3. Which one
    // is drawn varies, so the name is compared with the row that was actually chosen.
    const uint8_t row = ArenaOpponents[0];
    EXPECT_TRUE(row <= 3);
    EXPECT_EQ(std::string(ArenaOpponentNames[0]), "fighter" + std::to_string(row));
    Flush();
    EXPECT_EQ(GetFighterTrainingMain(), nullptr);
    EXPECT_EQ(GetActionById(293), nullptr);
}

// A failed pack must be noticed on the first Step and send the mode to its end state, with the
// arena flag lowered at once. The mode then still runs its closing frames, and the limit of 40
// leaves room for the 32 it needs at single step.
TEST_F(FtMain, AFailedLoadLeavesThroughTheEndStateInsteadOfWaiting) {
    Block().SetWord(0, kFdTurnsUsed, 9);
    CActionFighterTrainingMain* main = Make();
    zelk_test::FailLoad(*main->m_paramPack);
    main->Step({});
    EXPECT_EQ(main->GetState(), kFtStateEnd);
    EXPECT_EQ(main->m_loadFailed, 1);
    EXPECT_EQ(ArenaModeFlag, 0);
    for (int32_t f = 0; f < 40 && GetFighterTrainingMain() != nullptr; ++f) {
        main->Step({});
        Flush();
    }
    EXPECT_EQ(GetFighterTrainingMain(), nullptr);
}

// The frame that ends the mode must find more than 30 already counted. At single step frame 31
// finds 30 and goes on, and frame 32 finds 31 and ends. At double step each frame counts 2, so
// frame 16 finds 30 and frame 17 finds 32. The bound of 100 stops the loop if the mode never ends.
TEST_F(FtMain, TheEndStateWaitsMoreThanThirtyFramesAtEitherStep) {
    Block().SetWord(0, kFdTurnsUsed, 9);
    for (uint8_t step : {uint8_t(0), uint8_t(1)}) {
        CActionFighterTrainingMain* main = Make();
        main->m_loadFailed = 1;
        main->EnterState(kFtStateEnd);
        FrameDoubleStep = step;
        int32_t frames = 0;
        while (GetFighterTrainingMain() != nullptr && frames < 100) {
            main->Step({});
            Flush();
            ++frames;
        }
        FrameDoubleStep = 0;
        // The frame that ends the mode sees more than 30 frames' time behind it.
        EXPECT_EQ(frames, step != 0 ? 17 : 32);
    }
}

// The main action polls the menu's m_decided and clears it when it acts. If it stayed set, coming
// back to the menu would choose the same row again at once. Only the quit row lowers the arena
// flag, so the flag is raised again by hand before the next case.
TEST_F(FtMain, TheMenuDecisionChoosesTheNextState) {
    Block().SetWord(0, kFdTurnsUsed, 9);
    const struct {
        int32_t choice, state;
    } cases[] = {{0, kFtStateSchedule}, {1, kFtStateMasterComment}, {2, kFtStateSelfComment}, {3, kFtStateSkillWindow},
                 {4, kFtStateFarmState}, {5, kFtStateFarmUpdate}, {6, kFtStateEnd}};
    for (const auto& c : cases) {
        CActionFighterTrainingMain* main = Make();
        main->m_loadFailed = 1;  // no files here: keep the test in the states it drives
        main->EnterState(kFtStateFarmMenu);
        auto* menu = main->Child<CActionFT_FarmMenu>(kFtFarmMenuActionId);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->IsActive());
        menu->m_choice = c.choice;
        menu->m_decided = 1;
        main->Step({});
        EXPECT_EQ(main->GetState(), c.state) << c.choice;
        EXPECT_EQ(menu->m_decided, 0);
        EXPECT_EQ(ArenaModeFlag, c.choice == 6 ? 0 : 1);
        ArenaModeFlag = 1;
        main->DestroyNow();
    }
}

// Cancel leaves all three states, while decide leaves only the two comment states and has no
// effect in the farm state. The extra empty Step gives the change of state a frame to take effect
// before it is checked.
TEST_F(FtMain, CommentStatesReturnToTheMenuOnEitherButton) {
    Block().SetWord(0, kFdTurnsUsed, 9);
    CActionFighterTrainingMain* main = Make();
    for (int32_t state : {kFtStateMasterComment, kFtStateSelfComment, kFtStateFarmState}) {
        for (const FtInput& in : {FtInput{0, 0, false, true}, FtInput{0, 0, true, false}}) {
            main->EnterState(state);
            main->Step(in);
            main->Step({});
            const bool returns = in.cancel || state != kFtStateFarmState;
            EXPECT_EQ(main->GetState(), returns ? kFtStateFarmMenu : state) << state;
        }
    }
}

TEST_F(FtMain, TheCommentWindowSelectsByTheCurrentDisciple) {
    FarmSaveBlock b = Block();
    b.SetCurrentDisciple(2);
    b.SetWord(0, kFdTurnsUsed, 9);
    b.SetWord(2, kFdStatA, 95);
    CActionFighterTrainingMain* main = Make();
    // The first master row carries a condition of 90 and the second has none, so the second serves
    // as the fallback. A value of 95 selects "master strong" and 10 selects "master weak". The
    // self table holds a single row that does not match here.
    std::string master = zelk_test::write_ikusei_comment({{"master strong", {"", "90"}}, {"master weak", {}}});
    std::string self = zelk_test::write_ikusei_comment({{"self never", {ikusei_star("0")}}}, false);
    main->m_masterComments = new CFileIkuseiComment("m", 2, 0);
    main->m_selfComments = new CFileIkuseiComment("s", 2, 0);
    DeliverTable(*main->m_masterComments, master);
    DeliverTable(*main->m_selfComments, self);
    auto* comment = main->Child<CActionFT_Comment>(kFtCommentActionId);
    ASSERT_NE(comment, nullptr);
    main->EnterState(kFtStateMasterComment);
    EXPECT_STREQ(comment->m_text, "master strong");
    EXPECT_EQ(comment->m_isSelf, 0);
    // Going back to the menu hides the comment window, and the next entry opens it again. The text
    // is chosen on opening, so the new value of 10 would not be noticed if the state were simply
    // entered twice.
    main->EnterState(kFtStateFarmMenu);
    b.SetWord(2, kFdStatA, 10);
    main->EnterState(kFtStateMasterComment);
    EXPECT_STREQ(comment->m_text, "master weak");
    main->EnterState(kFtStateFarmMenu);
    // No self row matches: the previous text stays.
    main->EnterState(kFtStateSelfComment);
    EXPECT_EQ(comment->m_isSelf, 1);
    EXPECT_STREQ(comment->m_text, "master weak");
}

// Each case sets some of the ten bytes from 260 on and at most one flag. Bytes 0, 2 and 9 unlock
// by themselves, and byte 1 does so with byte 3 at zero. Byte 4 also needs flag 1300 and byte 8
// needs 1303; with 1302 it stays locked.
TEST_F(FtMain, SpecialUnlocksByByteAndFlag) {
    const struct {
        std::vector<std::pair<int32_t, int32_t>> bytes;
        int32_t flag;
        int32_t unlocked;
    } cases[] = {
        {{}, 0, 0},
        {{{0, 1}}, 0, 1},
        {{{2, 1}}, 0, 1},
        {{{0, 1}, {2, 1}}, 0, 1},
        {{{1, 1}, {3, 0}}, 0, 1},
        {{{4, 1}}, 0, 0},
        {{{4, 1}}, 1300, 1},
        {{{8, 1}}, 1302, 0},
        {{{8, 1}}, 1303, 1},
        {{{9, 1}}, 0, 1},
    };
    Block().SetCurrentDisciple(3);
    for (const auto& c : cases) {
        // The save block lives on through the loop, so all ten bytes are zeroed and the flag is
        // taken back after each case. The bytes must be set before Make, because the unlock is
        // worked out while the mode opens.
        for (int32_t j = 0; j < 10; ++j) Block().SetByte(3, 260 + j, 0);
        for (const auto& [j, v] : c.bytes) Block().SetByte(3, 260 + j, v);
        if (c.flag != 0) Flag(c.flag);
        CActionFighterTrainingMain* main = Make();
        EXPECT_EQ(main->m_specialUnlock, c.unlocked);
        main->DestroyNow();
        if (c.flag != 0) Flag(c.flag, 0);
    }
}

}  // namespace

namespace {

// ---- drawing, read back from the font's print records

class FtDraw : public FtMessages {
protected:
    void SetUp() override {
        FtMessages::SetUp();
        // The saved language was taken when the fixture object was built, before SetUp, so this
        // change is undone by the ScopedFont member.
        g_LanguageIndex = 0;
    }
    ScopedFont scoped;
    CFont& font = scoped.font;
    CSEObj panel{-1, 0, 1}, second{-1, 0, 1};
};

// Two separate conditions stop a print: a hidden window, and a shown window whose text is null
// after message type 0. The print count has to stay the same in both cases, since the last text
// alone would not reveal a missing print.
TEST_F(FtDraw, TheMessageWindowDrawsItsTextOnlyWhileShown) {
    window->m_textPanel = &panel;
    window->SetMessage(5, -1, -1);
    window->Draw();  // hidden
    EXPECT_EQ(font.m_prints, 0);
    window->ApplyStateMask(FtStateMask(kFtStateFarmMenu));
    window->Draw();
    EXPECT_EQ(font.m_prints, 1);
    EXPECT_STREQ(font.m_lastText, "help5");
    window->SetMessage(0, -1, -1);
    window->Draw();
    EXPECT_EQ(font.m_prints, 1);
    // The panel belongs to the fixture, so the window lets go of it before TearDown destroys the
    // window.
    window->m_textPanel = nullptr;
}

TEST_F(FtDraw, TheMoneyWindowDrawsItsLabelsAndTheShownAmount) {
    data->SetCounterFor(kFtDojoFundsCounter, 12345, 4);
    CActionFT_MoneyWindow money(kFtMoneyWindowActionId, 8, 2, kActionNoParent);
    money.m_moneyPanel = &panel;
    money.m_rankPanel = &second;
    money.ApplyStateMask(FtStateMask(kFtStateSchedule));
    money.Draw();
    ASSERT_EQ(font.m_prints, 3);
    char amount[64];
    // The expected amount is formatted by the same function the game uses, so this test checks
    // which number is printed and where in the order, not how its digits are grouped.
    FormatLargeNumber(amount, sizeof amount, 12345, kAmountMoney, false);
    EXPECT_STREQ(font.m_recent[0].text, "道場資金");
    EXPECT_STREQ(font.m_recent[1].text, amount);
    EXPECT_STREQ(font.m_lastText, "道場ランク");
    // Both labels carry the font's flag word 1; the amount does not, and the font keeps its own word after.
    EXPECT_EQ(font.m_recent[0].option, 1);
    EXPECT_EQ(font.m_recent[1].option, 0);
    EXPECT_EQ(font.m_recent[2].option, 1);
    EXPECT_EQ(font.m_option, 0);
    money.ApplyStateMask(FtStateMask(kFtStateRegularMenu));  // not one of its states
    money.Draw();
    EXPECT_EQ(font.m_prints, 3);
}

}  // namespace

#include "src/action/action_sound_bgm_manager.h"
#include "src/file/file_texture.h"
#include "src/mission/mission_stack.h"
#include "src/msg/ccc.h"
#include "src/msg/system_event.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/cse_projects.h"
#include "tests/support/stream_fixture.h"

namespace {

// ---- loading: the mode leaves state 0 only once everything it needs has arrived

class FtLoadFiles : public DojoTest {
protected:
    // One small project for each layout name the mode loads, all with the same contents. It is
    // static so that a derived fixture can pass the list to a member while it is still being
    // constructed.
    static std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> Projects() {
        std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> out;
        for (const char* name : {"pjs_t_ikusei", "pjs_t_ikusei_icon", "pjs_t_ikusei_training", "pjs_t_ikusei_status",
                                 "pjs_t_ikusei_status_dojo", "pjs_t_ikusei_skill_set", "pjs_t_ikusei_shisetukyouka"})
            out.push_back({name, zelk_test::simple_csb(21)});
        return out;
    }
    // Stands in for the files the test has no tree for: the pack, the portraits and the message tables.
    void DeliverStartFiles(CActionFighterTrainingMain& main) {
        // Marks the files as arrived by setting their fields, with no data behind them. That is
        // enough for the mode's loading check, but nothing in these tests may rely on the contents
        // of these files.
        for (CFileBase* f : {static_cast<CFileBase*>(main.m_paramPack), static_cast<CFileBase*>(main.m_masterPortrait)}) {
            f->loaded = true;
            f->result = 1;
        }
        for (CFileTexture* t : main.m_disciplePortraits) {
            t->loaded = true;
            t->result = 1;
        }
        auto* message = main.Child<CActionFT_MessageWindow>(kFtMessageWindowActionId);
        CFileTougijyoTable* tables[6] = {message->m_help, message->m_rmenu, message->m_smenu, message->m_skill, message->m_specialMove, message->m_tournament};
        for (int32_t i = 0; i < 6; ++i) {
            // Each table must look undelivered before the bytes are handed over. All six get the
            // same small table, so only the first two help texts mean anything here.
            tables[i]->table = nullptr;
            DeliverTable(*tables[i], messageBytes);
        }
    }
    void DeliverDiscipleTables(CActionFighterTrainingMain& main) {
        // The three tables exist only after the main action has seen the pack and asked for them,
        // so one Step must come before this call. A failing ASSERT leaves this helper only, and
        // the test that called it goes on.
        ASSERT_NE(main.m_fighterTable, nullptr);
        ASSERT_NE(main.m_masterComments, nullptr);
        ASSERT_NE(main.m_selfComments, nullptr);
        DeliverTable(*main.m_fighterTable, fighterBytes);
        DeliverTable(*main.m_masterComments, commentBytes[0]);
        DeliverTable(*main.m_selfComments, commentBytes[1]);
    }
    std::string messageBytes = zelk_test::write_ikusei_table({{"help1"}, {"help2"}}, 1);
    std::string fighterBytes = zelk_test::write_ikusei_fighter({{"100", "1", "2", "3", "4", "n", "k"}});
    std::string commentBytes[2] = {zelk_test::write_ikusei_comment({{"m", {}}}), zelk_test::write_ikusei_comment({{"s", {}}})};
};

class FtLoad : public FtLoadFiles {
protected:
    // Built together with the fixture object, before SetUp runs. The music fixture cannot do this,
    // because its stream side must be started first.
    zelk_test::CseProjects projects{Projects()};
};

TEST_F(FtLoad, TheModeReachesTheMenuOnceEverythingHasArrived) {
    Block().SetCurrentDisciple(2);
    Block().SetWord(0, kFdTurnsUsed, 9);
    auto* main = dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
    ASSERT_NE(main, nullptr);
    // The order matters: the layout requests are served, the start files delivered, and then one
    // Step lets the mode ask for the disciple's tables. Only then can those be served. The mode
    // must still be in its load state in between, since those three tables are missing.
    zelk_test::CseProjects::Pump();
    DeliverStartFiles(*main);
    main->Step({});
    // The pack is in: the disciple's own tables are asked for by its file code.
    EXPECT_EQ(main->m_tablesRequested, 1);
    EXPECT_STREQ(main->m_masterComments->path, "data/ikusei/ikusei_param/03_nib_master_comment.bin");
    EXPECT_STREQ(main->m_selfComments->path, "data/ikusei/ikusei_param/03_nib_self_comment.bin");
    EXPECT_EQ(main->GetState(), kFtStateLoad);
    zelk_test::CseProjects::Pump();
    DeliverDiscipleTables(*main);
    // Allows a few frames for the last checks but no more, so a mode that keeps waiting fails the
    // following assertion and does not hang.
    for (int32_t f = 0; f < 5 && main->GetState() == kFtStateLoad; ++f) main->Step({});
    ASSERT_EQ(main->GetState(), kFtStateIntro);
    EXPECT_EQ(main->m_loadFailed, 0);
    // The children have their layout objects.
    auto* message = main->Child<CActionFT_MessageWindow>(kFtMessageWindowActionId);
    EXPECT_NE(message->m_textPanel, nullptr);
    EXPECT_NE(main->Child<CActionFT_Comment>(kFtCommentActionId)->m_panel, nullptr);
    EXPECT_NE(main->Child<CActionFT_FarmMenu>(kFtFarmMenuActionId)->m_rows[6], nullptr);
    main->Step({});
    EXPECT_EQ(main->GetState(), kFtStateFarmMenu);
    EXPECT_STREQ(message->GetText(), "help1");
    EXPECT_FALSE(message->IsHidden());
    EXPECT_TRUE(main->Child<CActionFT_FarmMenu>(kFtFarmMenuActionId)->IsActive());
}

TEST_F(FtLoad, TheMenuAndTheCommentDrawTheirTexts) {
    Block().SetWord(0, kFdTurnsUsed, 9);
    auto* main = dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
    zelk_test::CseProjects::Pump();
    DeliverStartFiles(*main);
    main->Step({});
    zelk_test::CseProjects::Pump();
    DeliverDiscipleTables(*main);
    for (int32_t f = 0; f < 5 && main->GetState() != kFtStateFarmMenu; ++f) main->Step({});
    ASSERT_EQ(main->GetState(), kFtStateFarmMenu);
    // Created only now, so the font's print count starts at zero and the first Draw can be
    // compared directly with the number of menu rows.
    ScopedFont scoped;
    g_LanguageIndex = 0;
    auto* menu = main->Child<CActionFT_FarmMenu>(kFtFarmMenuActionId);
    menu->Draw();
    ASSERT_EQ(scoped.font.m_prints, kFtFarmMenuItems);
    EXPECT_STREQ(scoped.font.m_lastText, "やめる");
    // Outside the menu state every row but the chosen one is dimmed.
    main->EnterState(kFtStateMasterComment);
    menu->Draw();
    // The font keeps the colour of the last print, which is row 6, a row that is not the chosen
    // one here.
    EXPECT_EQ(scoped.font.m_colour, 0x80808080u);
    auto* comment = main->Child<CActionFT_Comment>(kFtCommentActionId);
    comment->Draw();
    EXPECT_STREQ(scoped.font.m_lastText, "m");
    main->EnterState(kFtStateFarmMenu);
    // The count is compared because the last text would still read "m" whether or not the hidden
    // window had printed.
    const int32_t prints = scoped.font.m_prints;
    comment->Draw();  // hidden again
    EXPECT_EQ(scoped.font.m_prints, prints);
}

TEST_F(FtLoad, ARefusedCommentTableEndsTheModeInsteadOfWaiting) {
    Block().SetWord(0, kFdTurnsUsed, 9);
    auto* main = dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
    zelk_test::CseProjects::Pump();
    DeliverStartFiles(*main);
    main->Step({});
    zelk_test::CseProjects::Pump();
    // Thirty bytes are too few for a comment table. The refusal must end the mode in the single
    // Step that follows, with m_loadFailed set, instead of leaving it to wait for a table that
    // cannot come.
    commentBytes[1] = commentBytes[1].substr(0, 30);
    DeliverDiscipleTables(*main);
    main->Step({});
    EXPECT_EQ(main->GetState(), kFtStateEnd);
    EXPECT_EQ(main->m_loadFailed, 1);
}

// ---- the dojo's music over a running stream system

class FtLoadMusic : public FtLoadFiles {
protected:
    // The stream side of the sound fixtures, run inside this test: its file system and file manager come first,
    // the layout projects are mounted on them.
    struct StreamSide : zelk_test::StreamTest {
        // The base is a test fixture whose body is pure virtual, so an empty one is needed before
        // an object can be made. Start and Stop open its protected SetUp and TearDown to the
        // fixture that holds it.
        void TestBody() override {}
        void Start() { SetUp(); }
        void Stop() { TearDown(); }
        using StreamTest::AddStream;
        using StreamTest::StreamFrames;
        void RemoveStream(const std::string& path) { std::remove(dir_.file(path).c_str()); }
    };
    void SetUp() override {
        FtLoadFiles::SetUp();
        streams.Start();
        projects = std::make_unique<zelk_test::CseProjects>(Projects());
    }
    void TearDown() override {
        // Undoes SetUp in reverse: first the actions, which may still hold streams and layout
        // objects, then the projects mounted on the file system, then the stream side that
        // provides it, and the base last.
        manager->DestroyAll();
        projects.reset();
        streams.Stop();
        FtLoadFiles::TearDown();
    }
    // Loads everything but the music, then runs frames of the mode and the stream system until the mode leaves
    // loading (or the frames run out).
    CActionFighterTrainingMain* LoadWithMusic(int32_t frames) {
        Block().SetWord(0, kFdTurnsUsed, 9);
        return RunLoading(dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr)), frames);
    }
    // Runs the loading frames of a mode just opened: each frame the stream system, the music manager (when
    // there is one) and the mode.
    CActionFighterTrainingMain* RunLoading(CActionFighterTrainingMain* main, int32_t frames) {
        if (main == nullptr) return nullptr;
        zelk_test::CseProjects::Pump();
        DeliverStartFiles(*main);
        main->Step({});
        zelk_test::CseProjects::Pump();
        DeliverDiscipleTables(*main);
        // The streams advance before the mode looks at them, so it sees their state for the
        // current frame. The frame limit makes a mode that stays in loading return to the test,
        // which then finds the wrong state.
        for (int32_t f = 0; f < frames && main->GetState() == kFtStateLoad; ++f) {
            streams.StreamFrames(1);
            if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->Update();
            main->Step({});
        }
        return main;
    }
    StreamSide streams;
    std::unique_ptr<zelk_test::CseProjects> projects;
};

// The mode opens only when both of its streams are really playing, not merely started. A delay of
// one second is waited out. A missing file, a lack of ports or a stream that is still preparing
// after five seconds leads to the end state with m_loadFailed set.
TEST_F(FtLoadMusic, TheDojoOpensOnlyWithItsMusicAndLeavesWhenAStreamCannotPlay) {
    const struct {
        const char* what;
        bool menuFile, execFile, portsTaken;
        uint64_t prepUs;  // how long a started player prepares before it plays
        int32_t endState;
    } kCases[] = {
        {"both streams play", true, true, false, 0, kFtStateIntro},
        {"the streams take a second to start", true, true, false, 1'000'000, kFtStateIntro},
        {"the menu music file is missing", false, true, false, 0, kFtStateEnd},
        {"the exec music file is missing", true, false, false, 0, kFtStateEnd},
        {"every stream port is taken", true, true, true, 0, kFtStateEnd},
        {"the streams start but do not play within five seconds", true, true, false, 60'000'000, kFtStateEnd},
    };
    ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.menuFile) streams.AddStream("data/snda2/stream/arena_menu.adx", 0);
        if (c.execFile) streams.AddStream("data/snda2/stream/arena_training_exec.adx", 0);
        if (c.portsTaken) {
            streams.AddStream("data/snda2/stream/other.adx", 0);
            // Starts the same stream until no handle is given, which takes the ports however many
            // the configuration has. The prefix of the path played differs from that of the file
            // stored, and the stream system finds the file all the same.
            while (snd_stream::PlayAdxFade("data/sound/stream/other.adx", 0, 100, 0, 0) != snd_stream::kNoHandle) {}
        }
        plat::sound::control().set_prep_time_us(c.prepUs);
        // The 400 frames have to outlast the five-second limit of the last case; with fewer the
        // mode would still be loading and not yet have given up.
        CActionFighterTrainingMain* main = LoadWithMusic(400);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->GetState(), c.endState);
        EXPECT_EQ(main->m_loadFailed, c.endState == kFtStateEnd ? 1 : 0);
        if (c.endState == kFtStateIntro) {
            EXPECT_TRUE(snd_stream::IsPlaying(uint32_t(main->m_menuStream)));
            EXPECT_TRUE(snd_stream::IsPlaying(uint32_t(main->m_execStream)));
        } else {
            EXPECT_EQ(ArenaModeFlag, 0);
        }
        plat::sound::control().set_prep_time_us(0);
        // Clears everything for the next case: the actions go first, then the streams are stopped
        // and get 30 frames to finish, and only then are the files removed. If the files stayed,
        // the cases with a missing file would find those of an earlier one. Removing a file that
        // was never added does no harm.
        manager->DestroyAll();
        manager->FlushDestroyQueue();
        snd_stream::StopAllIfRunning();
        streams.StreamFrames(30);
        for (const char* name : {"arena_menu.adx", "arena_training_exec.adx"}) streams.RemoveStream(std::string("data/snda2/stream/") + name);
    }
}

// The dojo master is met in the street: the area music holds one of the two music ports (and, while talk music
// takes over from it, both) when the talk command opens the dojo, whose two streams need both ports. The dojo
// opens with its own music, and once it has closed the end of the talk brings the area music back.
TEST_F(FtLoadMusic, TheDojoOpenedFromAStreetTalkTakesTheMusicPortsFromTheFieldMusic) {
    // These globals select the area music and outlive the test, so the old values are kept and
    // written back at the end.
    const uint32_t savedAttributes = MissionAttributeStandIn;
    const int32_t savedStage = CMissionStack::s_stageId, savedTime = g_GameTimeOfDay, savedWeather = g_GameWeather;
    MissionAttributeStandIn = 1u << 31;  // an adventure mission: the street
    CMissionStack::s_stageId = 0;
    g_GameTimeOfDay = 0;
    g_GameWeather = 0;
    for (const char* name : {"amb_hazuro_yoru_base", "amb_hazuro_yoru", "adv_talk_bgm/talk", "arena_menu", "arena_training_exec"})
        streams.AddStream(std::string("data/snda2/stream/") + name + ".adx", 0);
    ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    ASSERT_NE(CreateAction(kCCCCActionId, nullptr), nullptr);
    const struct {
        const char* what;
        bool talkMusic;
    } kCases[] = {
        {"the area music plays, ducked by the talk", false},
        {"the talk's music has just replaced the area music, which still fades out", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Made afresh for each case and found by RunLoading through GetBgmManager, so it keeps
        // updating while the dojo loads. The test ends it with DestroyNow and a flush, not with
        // delete.
        auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
        auto frame = [&] {
            streams.StreamFrames(1);
            bgm->Update();
        };
        bgm->PlayBattleBgm(nullptr, 0);
        for (int32_t f = 0; f < 10; ++f) frame();
        ASSERT_STREQ(bgm->m_adx.name, "amb_hazuro_yoru_base.adx");
        ASSERT_TRUE(snd_stream::IsPlaying(uint32_t(bgm->m_adx.handle)));
        bgm->BeginTalkDuck();
        if (c.talkMusic) {
            bgm->PlayTalkBgm("talk.adx", 0);
            // Three frames are short enough for the area music to be still fading while the talk
            // music has begun. The two checks confirm that no port is idle, which is the hardest
            // moment for the dojo to open.
            for (int32_t f = 0; f < 3; ++f) frame();
            ASSERT_TRUE(snd_stream::IsPlaying(uint32_t(bgm->m_adx.handle)));
            ASSERT_FALSE(snd_stream::AnyAdxPortIdle());
        }
        Block().SetWord(0, kFdTurnsUsed, 9);
        // This event opens the dojo as the talk command would, so the main action is looked up
        // afterwards and not created by the test. RunLoading passes a null on, and the assertion
        // below catches it.
        RunSystemEvent(98);
        CActionFighterTrainingMain* main = RunLoading(GetFighterTrainingMain(), 400);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->GetState(), kFtStateIntro);
        EXPECT_EQ(main->m_loadFailed, 0);
        EXPECT_TRUE(snd_stream::IsPlaying(uint32_t(main->m_menuStream)));
        EXPECT_TRUE(snd_stream::IsPlaying(uint32_t(main->m_execStream)));
        // The player quits: the dojo's streams fade out, the dojo goes and the talk it waited in ends.
        main->EnterState(kFtStateEnd);
        // The stream system and the music manager run before the mode in each frame, and the queue
        // is flushed last so that a mode that has ended is really gone when the loop looks again.
        // Sixty frames leave room beyond the 32 of the end state.
        for (int32_t f = 0; f < 60 && GetFighterTrainingMain() != nullptr; ++f) {
            frame();
            main->Step({});
            manager->FlushDestroyQueue();
        }
        ASSERT_EQ(GetFighterTrainingMain(), nullptr);
        // Closes the duck begun before the dojo opened. Only after this may the area music return,
        // and ten frames later both its ADX and its AIX stream must be playing under the original
        // name.
        bgm->EndTalkDuck();
        for (int32_t f = 0; f < 10; ++f) frame();
        EXPECT_STREQ(bgm->m_adx.name, "amb_hazuro_yoru_base.adx");
        EXPECT_TRUE(snd_stream::IsPlaying(uint32_t(bgm->m_adx.handle)));
        EXPECT_TRUE(snd_stream::IsPlaying(uint32_t(bgm->m_aix.handle)));
        bgm->DestroyNow();
        manager->FlushDestroyQueue();
        snd_stream::StopAllIfRunning();
        streams.StreamFrames(30);
    }
    MissionAttributeStandIn = savedAttributes;
    CMissionStack::s_stageId = savedStage;
    g_GameTimeOfDay = savedTime;
    g_GameWeather = savedWeather;
}

}  // namespace

/*
 * Drives the stake window through its real factory, with a fake layout project, a fixture-owned
 * save and button presses written straight into pad 0. Setup links a counter of the save to a
 * stake, updates turn presses into changes of stake and cursor, and a confirm writes the remaining
 * holdings back before a delay ends the window. Input counts only once the layout is built, so
 * most tests go through a helper that pumps the project and runs one update first. The drawing
 * tests read the text back from the font's print records.
 */
#include "src/minigame/minigame_bet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"

namespace {


class StakeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        g_pSaveData = &save;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        // The window must go while the save, font and input manager globals are still set; they
        // are cleared only after every action has been destroyed.
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pSaveData = nullptr;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // The window as its factory makes it, its layout built.
    CActionMinigameBet* Open() {
        auto* bet = dynamic_cast<CActionMinigameBet*>(CreateAction(kMinigameBetActionId, nullptr));
        if (bet == nullptr) return nullptr;
        // Pumping finishes the project load, and the update after it lets the window build its
        // layout. Without both steps, presses sent by a test would be ignored.
        zelk_test::CseProjects::Pump();
        bet->Update();
        EXPECT_TRUE(bet->IsLayoutReady());
        return bet;
    }
    // One update with these buttons pressed (and held) on pad 0; the next frame releases them.
    void Frame(CActionMinigameBet* bet, uint32_t buttons = 0) {
        // Setting held and pressed together imitates the first frame of a press. The second
        // PreUpdate, with the pad zeroed, registers the release, so calling this twice with one
        // button gives two separate presses rather than one long hold.
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        bet->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // The mask comes from the assigned button index, so the tests follow whichever button the port
    // uses for confirm.
    static uint32_t Decide() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    CActionManager manager;
    CFont font;
    CSaveData save;
    zelk_test::CseProjects projects{{{kMinigameBetLayoutName, zelk_test::simple_csb(1)}}};
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(StakeWindow, OutsideLiveModeTheAmountIsHeldToTheHoldingsInWholeUnits) {
    save.SetCounterFor(2, 250, 4);
    CActionMinigameBet* bet = Open();
    ASSERT_NE(bet, nullptr);
    EXPECT_EQ(bet->Setup(1000, 2, 900), 250);
    // Three digits make the smallest step 100, and the cursor is lifted from the ones to that step
    // at once. The stake itself is rounded only by the next update: 900 is cut to the 250 held,
    // then down to 200.
    bet->SetUnitDigits(3);
    EXPECT_EQ(bet->m_unit, 100);
    EXPECT_EQ(bet->m_cursor, 100);
    Frame(bet);
    EXPECT_EQ(bet->m_value, 200);
}

TEST_F(StakeWindow, LiveModeTakesTheAmountOutOfTheHoldings) {
    struct Case {
        int32_t counter, amount, wantAmount, wantHoldings;
    };
    // In live mode the stake leaves the holdings during Setup. With 50 held and 100 asked, all 50
    // are staked and nothing is left, so Up has no unit to move; with 500 held, 100 are staked and
    // 400 remain. Stake plus holdings equals the counter throughout.
    for (const Case c : {Case{50, 100, 50, 0}, Case{500, 100, 100, 400}}) {
        save.SetCounterFor(1, c.counter, 4);
        CActionMinigameBet* bet = Open();
        ASSERT_NE(bet, nullptr);
        bet->m_betFlags |= kMinigameBetLive;
        EXPECT_EQ(bet->Setup(1000, 1, c.amount), c.wantHoldings);
        EXPECT_EQ(bet->m_value, c.wantAmount);
        // Up moves a unit from the holdings to the stake.
        Frame(bet, kPadMenuUp);
        EXPECT_EQ(bet->m_value, c.wantHoldings > 0 ? c.wantAmount + 1 : c.wantAmount);
        EXPECT_EQ(bet->m_value + bet->m_holdings, c.counter);
        bet->DestroyNow();
    }
}

TEST_F(StakeWindow, TheCursorStaysWithinTheMaximumAndTheUnit) {
    save.SetCounterFor(2, 5000, 4);
    CActionMinigameBet* bet = Open();
    ASSERT_NE(bet, nullptr);
    bet->Setup(1000, 2, 0);
    // Each press left multiplies the cursor by ten until it reaches the maximum of 1000; each
    // press right divides it until it reaches the unit of 1. The repeated last value in both lists
    // is the press that must do nothing.
    const int32_t leftward[] = {10, 100, 1000, 1000};
    for (int32_t want : leftward) {
        Frame(bet, kPadMenuLeft);
        EXPECT_EQ(bet->m_cursor, want);
    }
    for (int32_t want : {100, 10, 1, 1}) {
        Frame(bet, kPadMenuRight);
        EXPECT_EQ(bet->m_cursor, want);
    }
    // Up at the maximum changes nothing.
    bet->m_value = 1000;
    Frame(bet, kPadMenuUp);
    EXPECT_EQ(bet->m_value, 1000);
    Frame(bet, kPadMenuDown);
    EXPECT_EQ(bet->m_value, 999);
}

TEST_F(StakeWindow, TheMaximumHasEightPlacesAndTheAmountIsNeverNegative) {
    save.SetCounterFor(2, 5000, 4);
    CActionMinigameBet* bet = Open();
    ASSERT_NE(bet, nullptr);
    bet->Setup(2000000000, 2, 0);
    EXPECT_EQ(bet->m_limit, kMinigameBetHighestMaximum);
    // Seven presses take the cursor from 1 to 10000000, the eighth place; the other two show that
    // it stops there.
    for (int i = 0; i < 9; ++i) Frame(bet, kPadMenuLeft);
    EXPECT_EQ(bet->m_cursor, 10000000);
    // A minimum above the holdings cannot give a negative stake.
    bet->m_minimum = -50;
    bet->m_value = -20;
    // The negative minimum and stake are written directly into the fields, so this update has to
    // bring the stake back to zero or more by itself.
    Frame(bet);
    EXPECT_GE(bet->m_value, 0);
}

TEST_F(StakeWindow, ConfirmWritesTheCounterAndEndsAfterTheCloseDelay) {
    struct Case {
        int32_t framesPerSecond, delay;
    };
    // The close delay is half a second counted in frames, and it is already fixed when the window
    // opens, so the frame rate has to be set before Open.
    for (const Case c : {Case{60, 30}, Case{30, 15}}) {
        manager.m_framesPerSecond = c.framesPerSecond;
        save.SetCounterFor(2, 500, 4);
        CActionMinigameBet* bet = Open();
        ASSERT_NE(bet, nullptr);
        EXPECT_EQ(bet->m_closeDelay, c.delay);
        bet->Setup(1000, 2, 300);
        Frame(bet, Decide());
        EXPECT_NE(bet->m_betFlags & kMinigameBetConfirmed, 0u);
        // The counter is written on the confirm itself, 500 less the stake of 300, and not when
        // the delay ends.
        EXPECT_EQ(save.GetCounter(2), 200);
        EXPECT_EQ(bet->m_holdings, 200);
        // One update per frame of the delay, then done.
        int updates = 0;
        while ((bet->m_betFlags & kMinigameBetDecided) == 0 && updates < 100) {
            Frame(bet);
            ++updates;
        }
        // The confirming frame is not counted. At 60 frames per second the delay of 30 takes 31
        // further updates, the last of which marks the window as decided. The limit of 100 in the
        // loop keeps a stuck window from hanging the test.
        EXPECT_EQ(updates, c.delay + 1) << c.framesPerSecond;
        EXPECT_EQ(bet->m_value, 300);
        bet->DestroyNow();
    }
    manager.m_framesPerSecond = 60;
}

TEST_F(StakeWindow, ZeroNeedsPermissionAndCancelClearsBeforeItEnds) {
    save.SetCounterFor(2, 500, 4);
    CActionMinigameBet* bet = Open();
    ASSERT_NE(bet, nullptr);
    bet->Setup(1000, 2, 0);
    Frame(bet, Decide());
    EXPECT_EQ(bet->m_betFlags & kMinigameBetConfirmed, 0u);  // zero is not allowed
    Frame(bet, Cancel());
    EXPECT_EQ(bet->m_betFlags & kMinigameBetDecided, 0u);  // cancel is not allowed either
    bet->m_options[1] = 1;
    // With cancel permitted by the second option, the first cancel only clears the stake of 40; a
    // cancel at zero is what ends the window. The counter keeps its 500, as nothing was confirmed.
    bet->m_value = 40;
    Frame(bet, Cancel());
    EXPECT_EQ(bet->m_value, 0);
    EXPECT_EQ(bet->m_betFlags & kMinigameBetDecided, 0u);
    Frame(bet, Cancel());
    EXPECT_NE(bet->m_betFlags & kMinigameBetDecided, 0u);
    EXPECT_EQ(save.GetCounter(2), 500);
    // With zero allowed, a zero stake is confirmed.
    bet->Setup(1000, 2, 0);
    bet->m_options[0] = 1;
    Frame(bet, Decide());
    EXPECT_NE(bet->m_betFlags & kMinigameBetConfirmed, 0u);
}

TEST_F(StakeWindow, NothingHappensUntilTheLayoutIsBuiltAndCloseKillsOnlyThen) {
    save.SetCounterFor(2, 500, 4);
    // Open is avoided here because it would already build the layout.
    auto* bet = dynamic_cast<CActionMinigameBet*>(CreateAction(kMinigameBetActionId, nullptr));
    ASSERT_NE(bet, nullptr);
    bet->Setup(1000, 2, 300);
    // Closing before the layout exists must leave the action alive; the same call after the layout
    // is built marks it killed.
    bet->Close();
    EXPECT_EQ(bet->GetFlags() & kActionFlagKilled, 0u);
    Frame(bet, Decide());  // the project has not loaded yet: the decide is ignored
    EXPECT_EQ(bet->m_betFlags & kMinigameBetConfirmed, 0u);
    zelk_test::CseProjects::Pump();
    Frame(bet);
    ASSERT_TRUE(bet->IsLayoutReady());
    bet->Deactivate(0);
    EXPECT_EQ(bet->m_betFlags & kMinigameBetOpen, 0u);
    bet->Close();
    EXPECT_NE(bet->GetFlags() & kActionFlagKilled, 0u);
}

}  // namespace

namespace {

// What the window prints, in order, from the font's print records.
std::vector<std::string> Printed(const CFont& font, int32_t from) {
    std::vector<std::string> texts;
    // The font keeps its last eight records in a ring, so a print's number modulo 8 finds its
    // slot. Reading stops after eight because a later slot would repeat an earlier one.
    for (int32_t n = from; n < font.m_prints && n < from + 8; ++n) texts.push_back(font.m_recent[n % 8].text);
    return texts;
}

TEST_F(StakeWindow, DrawsTheLabelsHoldingsCursorAndOneDigitPerPlaceOfTheMaximum) {
    save.SetCounterFor(2, 5000, 4);
    CActionMinigameBet* bet = Open();
    ASSERT_NE(bet, nullptr);
    bet->Setup(1000, 2, 305);
    bet->SetLabels("Held", "Stake");
    Frame(bet, kPadMenuLeft);  // the cursor on the tens
    const int32_t before = font.m_prints;
    bet->Draw();
    // Holdings and cursor are both eight characters wide, so the underscore in the seventh column
    // marks the tens. The digits come lowest place first: 305 prints as 5, 0, 3, then a leading 0
    // because a maximum of 1000 has four places.
    const std::vector<std::string> want = {"Held", "    5000", "Stake", "      _ ", "5", "0", "3", "0"};
    ASSERT_EQ(font.m_prints - before, int32_t(want.size()));
    EXPECT_EQ(Printed(font, before), want);
    // Units first at 832, each further place to the left.
    const CFont::PrintRecord& units = font.m_recent[(before + 4) % 8];
    const CFont::PrintRecord& thousands = font.m_recent[(before + 7) % 8];
    EXPECT_EQ(units.x, 832);
    EXPECT_EQ(units.y, 329);
    EXPECT_LE(thousands.x, units.x);
    // Locked: grey, no cursor; closed: nothing at all.
    bet->m_betFlags |= kMinigameBetLocked;
    const int32_t locked = font.m_prints;
    bet->Draw();
    // Locking drops the cursor print, leaving seven of the eight.
    EXPECT_EQ(font.m_prints - locked, 7);
    EXPECT_EQ(font.m_recent[(locked + 2) % 8].colour, 0xFF646464u);
    bet->Deactivate(0);
    const int32_t closed = font.m_prints;
    bet->Draw();
    EXPECT_EQ(font.m_prints, closed);
}

// Without labels of its own the window shows the string table's points texts as they stand when it draws
// (bound after the window was made), and its built-in texts while those entries are empty.
TEST_F(StakeWindow, DefaultLabelsAreTheStringTablesPointsTextsReadWhenDrawn) {
    save.SetCounterFor(2, 40, 4);
    CActionMinigameBet* bet = Open();
    ASSERT_NE(bet, nullptr);
    bet->Setup(200, 2, 0);
    const char* savedHeld = KoiKoiHeldPointsText;
    const char* savedStaked = StakePointsLabelText;
    struct Case {
        const char* held;
        const char* staked;
        const char* wantHeld;
        const char* wantStaked;
    };
    // Null and empty entries both fall back to the built-in text, and each label decides for
    // itself: in the last case only the held label falls back.
    const Case cases[] = {
        {"Points held", "Points staked", "Points held", "Points staked"},
        {"", "", kMinigameBetHeldLabel, kMinigameBetStakedLabel},
        {nullptr, "Bet", kMinigameBetHeldLabel, "Bet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantHeld);
        KoiKoiHeldPointsText = c.held;
        StakePointsLabelText = c.staked;
        const int32_t before = font.m_prints;
        bet->Draw();
        ASSERT_GE(font.m_prints - before, 3);
        EXPECT_EQ(Printed(font, before)[0], c.wantHeld);
        EXPECT_EQ(Printed(font, before)[2], c.wantStaked);
    }
    // A caller's own labels win over the table.
    KoiKoiHeldPointsText = "Points held";
    bet->SetLabels("Chips held", "Chips staked");
    const int32_t own = font.m_prints;
    bet->Draw();
    EXPECT_EQ(Printed(font, own)[0], "Chips held");
    EXPECT_EQ(Printed(font, own)[2], "Chips staked");
    // These pointers are global, so they are put back for the tests that follow.
    KoiKoiHeldPointsText = savedHeld;
    StakePointsLabelText = savedStaked;
}

}  // namespace

// The poker screens over their two layout projects: requests wait for their layout, the street banners and
// the pot piles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/game_language.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_screen.h"
#include "src/minigame/12Poker/poker_table.h"
#include "tests/support/cse_projects.h"

namespace {

namespace pkg = mng_poker;

// Runs the screens on layouts made in memory. A test calls Load and Bind, and Seat if it needs
// players; then it files requests and calls Update, which plays them. What came of it is read from
// the slots' hidden state and animation number.
class PokerScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The bet state is static and outlives the test, so the round is saved here and put back
        // in TearDown.
        savedRound = pkg::PokerBetState::round;
        pkg::PokerBetState::round = 1;
    }
    void TearDown() override {
        // The screen lets go of its layout objects before the projects they came from are
        // destroyed.
        screen.Release();
        table.Release();
        layouts.reset();
        pkg::PokerBetState::currentBet = 0;
        pkg::PokerBetState::round = savedRound;
    }
    // Kept apart from Bind, so that a test can file requests while the layouts are still unread,
    // or run with no projects at all.
    void Load() {
        layouts = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {"pjs_mg_poker", zelk_test::simple_csb(22, 8)}, {"pjs_mg_poker02", zelk_test::simple_csb(19, 8)}});
    }
    // The order matters: CreateLayouts asks for the layouts, Pump lets them be read, and
    // BindObjects can then find their objects.
    void Bind() {
        ASSERT_EQ(screen.CreateLayouts(), 1);
        zelk_test::CseProjects::Pump();
        screen.BindObjects();
        ASSERT_EQ(screen.IsBound(), 1);
    }

    // Four plain seats at the screen's table.
    void Seat() {
        ASSERT_EQ(table.Init(), 1);
        // Added in array order, so players[i] sits at seat i. Seat 0 is the human's.
        for (pkg::CPlayerBase& p : players) table.AddPlayer(&p);
        screen.SetTable(&table);
    }
    // True when the slot is shown and in exactly this animation. A slot without an object counts
    // as not up, so use ASSERT_NE first where its absence must fail.
    bool Up(int32_t slot, int32_t anim) const {
        const CSEObj* o = screen.Slot(slot);
        return o != nullptr && !o->IsHidden() && o->m_animId == anim;
    }
    // Object n of the first layout, by its place in the slot table.
    CSEObj* A(int32_t n) const { return screen.Slot(kPokerSlotLayoutA + n); }

    std::unique_ptr<zelk_test::CseProjects> layouts;
    pkg::CPlayerBase players[4];
    pkg::CPKTable table;
    PokerScreen screen;
    uint32_t savedRound = 0;
};

TEST_F(PokerScreens, ARequestWaitsUntilItsLayoutIsBuiltAndBound) {
    Load();
    ASSERT_EQ(screen.CreateLayouts(), 1);
    // A request just sets a bit in showA. Update clears the bit when it has played the request, so
    // a bit still set means still waiting.
    screen.RequestShow(0x1000);
    screen.Update();  // nothing read yet
    EXPECT_EQ(screen.boundA, 0);
    EXPECT_EQ(screen.showA & 0x1000u, 0x1000u) << "still pending";
    zelk_test::CseProjects::Pump();
    screen.BindObjects();
    ASSERT_EQ(screen.IsBound(), 1);
    CSEObj* pot = screen.Slot(kPokerSlotLayoutA + 2);
    ASSERT_NE(pot, nullptr);
    EXPECT_TRUE(pot->IsHidden()) << "bound objects start hidden";
    screen.Update();
    EXPECT_EQ(screen.showA & 0x1000u, 0u);
    EXPECT_FALSE(pot->IsHidden());
    EXPECT_EQ(pot->m_animId, 0);
    // The seat and street groups are the layout's object and instances of it.
    EXPECT_EQ(screen.Slot(kPokerSlotActionLabel), screen.Slot(kPokerSlotLayoutA + 10));
    // These slots are instances made from the layout's object 10, so each must be an object of its
    // own. If they were the same object, labels at several seats would move and hide as one.
    for (int32_t n : {45, 46, 47, 65, 66}) {
        ASSERT_NE(screen.Slot(n), nullptr) << n;
        EXPECT_NE(screen.Slot(n), screen.Slot(kPokerSlotLayoutA + 10)) << n;
    }
    EXPECT_EQ(screen.Slot(kPokerSlotSeatPanel), screen.Slot(kPokerSlotLayoutA + 19));
    // The panels do not follow the seat order in the layout: seat 0 has object 19 and seat 3
    // object 16.
    EXPECT_EQ(screen.Slot(kPokerSlotSeatPanel + 3), screen.Slot(kPokerSlotLayoutA + 16));
}

TEST_F(PokerScreens, UnreadableLayoutsCountAsBoundSoTheTableNeverWaitsForThem) {
    // No projects at all: both fail to load.
    ASSERT_EQ(screen.CreateLayouts(), 1);
    screen.BindObjects();
    EXPECT_EQ(screen.IsBound(), 1);
    screen.RequestShow(0x1, 1);
    screen.Update();
    // Starts at 1 for the Update just made. The bound of 500 turns a count that never finishes
    // into a failure.
    int32_t frames = 1;
    while (screen.FrameCountReached() == 0 && frames < 500) {
        screen.Update();
        ++frames;
    }
    EXPECT_EQ(frames, kPokerWinnerFrames) << "the winner labels' time still runs";
}

TEST_F(PokerScreens, TheLastStreetBannerReplacesAStreetBannerAndEachGoesSixtyFramesAfterItCame) {
    Load();
    Bind();
    CSEObj* street = screen.Slot(13);
    CSEObj* last = screen.Slot(14);
    ASSERT_NE(street, nullptr);
    ASSERT_NE(last, nullptr);
    struct Case {
        int32_t replaceAfter;  // frames after the street banner; -1: not replaced
    };
    // The first pass lets the street banner run out. The second replaces it after ten frames, and
    // the time of the last-street banner must then count from its own start.
    for (const Case c : {Case{-1}, Case{10}}) {
        screen.RequestShow(0x80);
        screen.Update();
        EXPECT_EQ(street->m_animId, 1);
        EXPECT_NE(screen.IsShown(0x80), 0u);
        CSEObj* up = street;
        uint32_t bit = 0x80;
        int32_t frames = 1;
        if (c.replaceAfter > 0) {
            // Brings the street banner to its tenth frame, counting the Update that showed it.
            for (; frames < c.replaceAfter; ++frames) screen.Update();
            screen.RequestShow(0x100);
            screen.Update();
            // The Update above was the new banner's first frame, so the count starts again at 1.
            frames = 1;
            EXPECT_EQ(street->m_animId, 3) << "the street banner leaves";
            EXPECT_EQ(screen.IsShown(0x80), 0u);
            EXPECT_EQ(last->m_animId, 1);
            up = last;
            bit = 0x100;
        }
        // The bit is checked before each Update, so it must hold through the whole time and be
        // gone after exactly kPokerBannerFrames updates.
        for (; frames < kPokerBannerFrames; ++frames) {
            EXPECT_NE(screen.IsShown(bit), 0u) << c.replaceAfter << " frame " << frames;
            screen.Update();
        }
        EXPECT_EQ(screen.IsShown(bit), 0u) << c.replaceAfter;
        screen.Update();  // the hide runs
        EXPECT_EQ(up->m_animId, 3) << c.replaceAfter;
    }
}

TEST_F(PokerScreens, ThePotPileOfTheSizeClassIsShownForTheStreetAndAllGoTogether) {
    Load();
    Bind();
    struct Case {
        int32_t sizeClass;
        uint32_t street;
        int32_t slot;
    };
    // The size class picks the group (0 small, 1 middle, 2 large) and the round the pile in it, at
    // round minus 1: round 4 with class 2 gives kPokerSlotPotLarge + 3.
    constexpr Case kCases[] = {{1, 1, kPokerSlotPotMiddle}, {0, 2, kPokerSlotPotSmall + 1}, {2, 4, kPokerSlotPotLarge + 3}};
    for (const Case& c : kCases) {
        pkg::PokerBetState::round = c.street;
        screen.RequestPotShow(c.sizeClass);
        screen.Update();
        // Goes through the piles of all three groups, so a second pile shown beside the right one
        // fails too.
        for (int32_t n = kPokerSlotPotLarge; n < kPokerSlotHelpLine; ++n) {
            CSEObj* o = screen.Slot(n);
            ASSERT_NE(o, nullptr) << n;
            EXPECT_EQ(!o->IsHidden() && o->m_animId == 0, n == c.slot) << c.sizeClass << " slot " << n;
        }
        // One bit hides whichever pile is up; the request names neither size nor street.
        screen.RequestHide(0x400);
        screen.Update();
        EXPECT_EQ(screen.Slot(c.slot)->m_animId, 2);
        // Hidden by hand, so the next case starts with this pile out of sight wherever its leaving
        // animation stands.
        screen.Slot(c.slot)->SetHidden(1);
    }
}

TEST_F(PokerScreens, TheActionMenuWaitsForTheHumansTurnAndOffersTheButtonsOfTheBetToAnswer) {
    Load();
    Bind();
    Seat();
    table.SetTurn(1);
    screen.RequestShow(0x1);
    screen.Update();
    EXPECT_EQ(screen.showA & 1u, 1u) << "not the human's turn";
    table.SetTurn(0);
    // The turn is now the human's, but this flag alone must still hold the menu back.
    players[0].flags |= 0x80;
    screen.Update();
    EXPECT_EQ(screen.showA & 1u, 1u) << "the human may not act";
    // The request made above is still pending, so the first case opens the menu with it; asking
    // again sets the same bit.
    players[0].flags = 0;
    constexpr int32_t kCheck = 3, kCall = 7, kRaise = 4, kBet = 6, kFold = 5;
    struct Case {
        uint32_t currentBet, toCall;
        int32_t mode;
        std::vector<int32_t> buttons;
    };
    // With no bet the menu is mode 2, check, bet and fold. With a bet of 100 already matched
    // (toCall 0) it is mode 0, where raise replaces bet. With 50 still to pay it is mode 1, where
    // call replaces check.
    const Case kCases[] = {{0, 0, 2, {kCheck, kBet, kFold}}, {100, 0, 0, {kCheck, kRaise, kFold}}, {100, 50, 1, {kCall, kRaise, kFold}}};
    for (const Case& c : kCases) {
        pkg::PokerBetState::currentBet = c.currentBet;
        players[0].toCall = c.toCall;
        // Buttons left over from the case before would otherwise pass as offered.
        for (int32_t b : {kCheck, kCall, kRaise, kBet, kFold}) A(b)->SetHidden(1);
        screen.RequestShow(0x1);
        screen.Update();
        EXPECT_EQ(screen.menuMode, c.mode);
        for (int32_t b : {kCheck, kCall, kRaise, kBet, kFold}) {
            const bool offered = std::find(c.buttons.begin(), c.buttons.end(), b) != c.buttons.end();
            EXPECT_EQ(Up(kPokerSlotLayoutA + b, 0), offered) << "mode " << c.mode << " button " << b;
        }
        // Moving the selection to fold lights the fold button and its help line.
        screen.RequestMenu(2, 0x2);
        screen.Update();
        EXPECT_EQ(screen.message, 5);
        EXPECT_EQ(A(kFold)->m_animId, 4);
        EXPECT_TRUE(Up(kPokerSlotHelpLine + 2, 0));
        screen.RequestHide(0x1);
        screen.Update();
        EXPECT_EQ(screen.menuMode, -1);
        for (int32_t b : c.buttons) EXPECT_EQ(A(b)->m_animId, 2) << "mode " << c.mode << " button " << b;
    }
}

TEST_F(PokerScreens, TheCheckHelpLineSaysTheRoundEndsOnlyOnTheBigBlindsOption) {
    Load();
    Bind();
    Seat();
    table.SetTurn(0);
    // A bet that the human has already matched opens mode 0, in which check is the selection
    // numbered 1.
    pkg::PokerBetState::currentBet = 100;
    players[0].toCall = 0;
    players[0].turns = 1;
    struct Case {
        uint32_t flags;
        const char* text;
    };
    // With the option (0x20) the human's check closes the round; any other check only passes the turn.
    const Case kCases[] = {{0x20, "このラウンドを終了します"}, {0, "チップを出さず次の人に回します"}};
    for (const Case& c : kCases) {
        players[0].flags = c.flags;
        screen.RequestShow(0x1);
        screen.Update();
        ASSERT_EQ(screen.menuMode, 0);
        screen.RequestMenu(1, 0x2);
        screen.Update();
        ASSERT_EQ(screen.message, 1);
        CSEObj* help = screen.Slot(kPokerSlotHelpLine + 1);
        ASSERT_NE(help, nullptr);
        help->SetAnim(1, 0);  // the line stands shown after its appearing animation
        CFont font;
        // DrawTexts prints through the global font, so a local one records the text. The global is
        // cleared again before the local goes out of scope.
        g_pFont = &font;
        screen.DrawTexts();
        g_pFont = nullptr;
        EXPECT_STREQ(font.m_lastText, c.text) << std::hex << c.flags << ": the help line is drawn last";
        // Closes the menu, so that the next case opens it anew and sets its help line under the
        // other flag.
        screen.RequestHide(0x1);
        screen.Update();
    }
}

TEST_F(PokerScreens, TheActionLabelGoesOverTheSeatThatActedAndAFoldShowsTheFoldLabel) {
    Load();
    Bind();
    Seat();
    struct Case {
        int32_t seat, action, wantSlot;  // -1: no label
    };
    // A label's slot is its group's first slot plus the seat: a raise at seat 2 gives
    // kPokerSlotActionLabel + 2. FALLD takes the fold group instead.
    constexpr Case kCases[] = {{2, pkg::kActionRaise, kPokerSlotActionLabel + 2},
                               {1, pkg::FALLD, kPokerSlotFoldLabel + 1},
                               {0, pkg::kActionCall, kPokerSlotActionLabel}};
    for (const Case& c : kCases) {
        // The range covers the action labels and the fold labels, which end where the pot piles
        // begin. A label of the wrong kind is therefore caught as well as one at the wrong seat.
        for (int32_t n = kPokerSlotActionLabel; n < kPokerSlotPotLarge; ++n) screen.Slot(n)->SetHidden(1);
        for (pkg::CPlayerBase& p : players) p.flags = 0;
        players[c.seat].flags |= pkg::kFlagTurnStarted;
        players[c.seat].action = c.action;
        screen.RequestShow(0x10);
        screen.Update();
        for (int32_t n = kPokerSlotActionLabel; n < kPokerSlotPotLarge; ++n)
            EXPECT_EQ(Up(n, 0), n == c.wantSlot) << c.seat << " slot " << n;
        // Without this the seat would still count as having acted in the next case.
        players[c.seat].action = pkg::kActionNone;
    }
    // A seat whose round is over ends the scan before a later seat that acted.
    for (int32_t n = kPokerSlotActionLabel; n < kPokerSlotPotLarge; ++n) screen.Slot(n)->SetHidden(1);
    players[0].action = pkg::kActionRoundOver;
    players[3].flags |= pkg::kFlagTurnStarted;
    players[3].action = pkg::kActionBet;
    screen.RequestShow(0x10);
    screen.Update();
    EXPECT_FALSE(Up(kPokerSlotActionLabel + 3, 0));
}

TEST_F(PokerScreens, ShowdownWinnersGetTheirRankLabelsAndTheSeatPanelsCarryNamesAndChips) {
    Load();
    Bind();
    Seat();
    // Result 1 is a win at the showdown and gets a label; result 2 does not. Seat 0 shows its
    // hand's own rank object, the CPU seats use the label slots.
    players[0].result = 1;
    players[0].judgement.rank = pkg::PokerHandRank(3);
    players[2].result = 1;
    players[3].result = 2;  // won because all others folded: no label
    screen.RequestShow(0x1, 1);
    screen.Update();
    EXPECT_FALSE(screen.Slot(PokerScreen::RankObject(3))->IsHidden()) << "the human's rank object";
    EXPECT_EQ(PokerScreen::RankObject(3), 7);
    EXPECT_EQ(PokerScreen::RankObject(10), 19);
    // The rank labels start at seat 1, the first CPU, so seat s has kPokerSlotRankLabel + s - 1.
    EXPECT_TRUE(Up(kPokerSlotRankLabel + 1, 0)) << "seat 2's label instance";
    EXPECT_TRUE(screen.Slot(kPokerSlotRankLabel + 2)->IsHidden()) << "seat 3 won by folds";
    EXPECT_TRUE(screen.Slot(kPokerSlotRankLabel)->IsHidden()) << "seat 1 did not win";
    // One Update has run, so f starts at 1. The time may not be up before the last of the
    // kPokerWinnerFrames updates.
    for (int32_t f = 1; f < kPokerWinnerFrames; ++f) {
        EXPECT_EQ(screen.FrameCountReached(), 0) << f;
        screen.Update();
    }
    EXPECT_EQ(screen.FrameCountReached(), 1);

    players[1].SetName("Kenji");
    players[1].chips.SetStack(1234567);
    players[1].chips.pile = 56;
    screen.PlaySeatChange(1, 0);  // arriving: animation 6
    EXPECT_EQ(screen.Slot(kPokerSlotSeatPanel + 1)->m_animId, 6);
    // Digit groups, without a unit word, in the language that writes them.
    const int savedLanguage = GetLanguageIndex();
    // The same stack is drawn twice: as plain digits in language 0 and in groups of three in
    // language 3. The pile, 56, is too short to show a difference.
    for (const auto& [language, stack] : {std::pair<int, const char*>{0, "1234567"}, {3, "1,234,567"}}) {
        SetLanguageIndex(language);
        CFont font;
        g_pFont = &font;
        screen.DrawTexts();
        g_pFont = nullptr;
        std::vector<std::string> printed;
        // The font's count can run past its list of recent prints, so the copy stops at eight.
        for (int32_t i = 0; i < font.m_prints && i < 8; ++i) printed.emplace_back(font.m_recent[i].text);
        // The checks below index the list, so a short one has to end the test here.
        ASSERT_GE(printed.size(), 3u);
        EXPECT_EQ(printed[0], "Kenji");
        EXPECT_EQ(printed[1], stack) << language;
        EXPECT_EQ(printed[2], "56") << language;
    }
    SetLanguageIndex(savedLanguage);
}

TEST_F(PokerScreens, EverythingVisibleIsHiddenAroundTheItemWindowAndOnlyThatComesBack) {
    Load();
    Bind();
    // 0x800 brings up the seat panels and 0x1000 the pot, which gives something visible to
    // remember.
    screen.RequestShow(0x800 | 0x1000);
    screen.Update();
    const std::vector<int32_t> up = {kPokerSlotSeatPanel, kPokerSlotSeatPanel + 3, kPokerSlotLayoutA + 2};
    for (int32_t n : up) ASSERT_FALSE(screen.Slot(n)->IsHidden()) << n;
    screen.HideAllVisible();
    // Covers all slots, not just the three brought up, and passes over those without an object.
    for (int32_t n = 0; n < kPokerScreenSlots; ++n)
        if (screen.Slot(n) != nullptr) { EXPECT_TRUE(screen.Slot(n)->IsHidden()) << n; }
    // Shows what HideAllVisible noted, so the two belong together in this order.
    screen.ShowRemembered();
    for (int32_t n : up) EXPECT_FALSE(screen.Slot(n)->IsHidden()) << n;
    EXPECT_TRUE(screen.Slot(13)->IsHidden()) << "what was hidden stays hidden";
    EXPECT_TRUE(screen.Slot(kPokerSlotPotSmall)->IsHidden());
}

// Layouts whose animations take ten frames, as real ones do (an animation of no length ends on the frame it
// starts, whatever holds it). Object 20 of layout A carries the menu buttons' places as top-level siblings
// 0 to 4 (nodes 0, 256, 512, 768, 1024).
std::unique_ptr<zelk_test::CseProjects> TimedLayouts() {
    zelk_test::CsbProjectSpec a = zelk_test::simple_csb(22, 8, 10);
    zelk_test::CsbObjectSpec places;
    // Both coordinates differ from node to node, so a button put at the wrong place can't match by
    // chance. Node k lies at 500 + 40k, 600 - 20k.
    for (int k = 0; k < 5; ++k) {
        zelk_test::CsbNodeSpec node;
        node.x = 500.0f + 40.0f * float(k);
        node.y = 600.0f - 20.0f * float(k);
        places.nodes.push_back(node);
    }
    places.anims.push_back(zelk_test::CsbAnimSpec{0, 0, 10, {}});
    a.objects[20] = places;
    return std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
        {"pjs_mg_poker", a}, {"pjs_mg_poker02", zelk_test::simple_csb(19, 8, 10)}});
}

// Frames as the table runs them: the layouts' automatic pass, then the screens' update.
void RunFrames(PokerScreen& screen, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        zelk_test::CseProjects::Frames(1);
        screen.Update();
    }
}

// The texts the font still remembers, eight at most, in the order it lists them.
std::vector<std::string> Printed(const CFont& font) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < font.m_prints && i < 8; ++i) out.emplace_back(font.m_recent[i].text);
    return out;
}

TEST_F(PokerScreens, WhatTheScreensPlayRunsOnAndTheSeatPanelsPotAndHelpLineGetTheirTextsOnceIn) {
    layouts = TimedLayouts();
    Bind();
    Seat();
    players[3].SetName("Kenji");
    players[3].chips.SetStack(1234);
    players[3].chips.pile = 56;
    table.pot = 700;
    // Seat 0 does not win here, so both labels come from the CPU slots: one is the layout's object
    // and one an instance, and both must be advanced.
    players[1].result = 1;  // CPU winners: the label object and an instance of it
    players[2].result = 1;
    screen.RequestShow(0x800 | 0x80 | 0x1000 | 0x200);
    screen.RequestShow(0x1, 1);
    // Five frames fall inside the ten-frame animations, so a running object has a time above 0 and
    // has not yet ended.
    RunFrames(screen, 5);
    struct Case {
        int32_t slot;
        const char* what;
    };
    const Case kRunning[] = {{13, "street banner"},
                             {kPokerSlotRankLabel, "seat 1's rank label"},
                             {kPokerSlotRankLabel + 1, "seat 2's rank label instance"},
                             {kPokerSlotLayoutA + 8, "street indicator"},
                             {kPokerSlotSeatPanel, "seat 0's panel"},
                             {kPokerSlotSeatPanel + 3, "seat 3's panel"},
                             {kPokerSlotLayoutA + 2, "pot"}};
    for (const Case& c : kRunning) {
        const CSEObj* o = screen.Slot(c.slot);
        ASSERT_NE(o, nullptr) << c.what;
        EXPECT_FALSE(o->IsHidden()) << c.what;
        EXPECT_GT(o->m_time, 0.0f) << c.what << ": its time moves";
    }
    // Fifteen frames in all, past the ten of the appearing animation, so the panels and the pot
    // must have gone on to animation 1.
    RunFrames(screen, 10);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(screen.Slot(kPokerSlotSeatPanel + s)->m_animId, 1) << "panel " << s;
    EXPECT_EQ(A(2)->m_animId, 1) << "the pot stands shown";
    {
        const int savedLanguage = GetLanguageIndex();
        SetLanguageIndex(0);  // plain digits
        CFont font;
        g_pFont = &font;
        screen.DrawTexts();
        g_pFont = nullptr;
        SetLanguageIndex(savedLanguage);
        const std::vector<std::string> printed = Printed(font);
        // Looked up anywhere in the list, since the other panels print texts of their own in
        // between.
        for (const char* text : {"Kenji", "1234", "56", "700"})
            EXPECT_NE(std::find(printed.begin(), printed.end(), text), printed.end()) << text << " in " << ::testing::PrintToString(printed);
        EXPECT_STREQ(font.m_lastText, "700") << "the pot is written after the panels";
    }
    // The help line of the selection, through the menu the human's turn opens.
    table.SetTurn(0);
    // There is no bet and nothing to call, so check is offered as selection 1. Seat 0 does not
    // have the 0x20 flag, hence the line about passing the turn.
    screen.RequestShow(0x1);
    screen.RequestMenu(1, 0x2);
    // Long enough for the help line to finish appearing; here it reaches animation 1 by itself,
    // without being set by hand.
    RunFrames(screen, 15);
    ASSERT_EQ(screen.message, 1);
    EXPECT_EQ(screen.Slot(kPokerSlotHelpLine + 1)->m_animId, 1);
    CFont font;
    g_pFont = &font;
    screen.DrawTexts();
    g_pFont = nullptr;
    EXPECT_STREQ(font.m_lastText, "チップを出さず次の人に回します");
}

TEST_F(PokerScreens, EachMenuTakesTheButtonPlacesWhereObjectTwentyHasThemNow) {
    layouts = TimedLayouts();
    Bind();
    Seat();
    table.SetTurn(0);
    CSEObj* places = A(20);
    ASSERT_NE(places, nullptr);
    constexpr int32_t kCheck = 3, kRaise = 4, kFold = 5;
    struct Case {
        float x, y;  // where object 20 stands when the menu opens
    };
    // The second case moves object 20 after the menu has been open once. Places remembered from
    // binding or from the first opening would fail it.
    for (const Case c : {Case{0.0f, 0.0f}, Case{-120.0f, 35.0f}}) {
        places->SetPosition(c.x, c.y);
        pkg::PokerBetState::currentBet = 100;  // check, raise and fold
        players[0].toCall = 0;
        screen.RequestShow(0x1);
        screen.Update();
        ASSERT_EQ(screen.menuMode, 0);
        // Node numbers go up by 256 per place, so check takes place 1, raise place 4 and fold
        // place 2. Place 4 is laid out at 660, 520 within object 20.
        for (const auto& [button, node] : {std::pair<int32_t, uint32_t>{kCheck, 256}, {kRaise, 1024}, {kFold, 512}}) {
            float at[2] = {0.0f, 0.0f};
            places->AttachNodePosition(node, at, 1);
            // Fills in at, so the expected place comes from the layout's own evaluation and
            // includes where the object stands now.
            places->Evaluate();
            EXPECT_FLOAT_EQ(A(button)->m_x, at[0]) << c.x << " button " << button;
            EXPECT_FLOAT_EQ(A(button)->m_y, at[1]) << c.x << " button " << button;
        }
        // The menu has to close first, so that the next request opens it again and places its
        // buttons anew.
        screen.RequestHide(0x1);
        screen.Update();
    }
}

}  // namespace

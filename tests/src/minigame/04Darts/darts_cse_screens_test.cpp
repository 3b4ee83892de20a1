/*
 * Runs the darts screens on synthetic layouts and reads the results back from node flags, frozen
 * frames and the font's print log. The fixture installs the action manager and font globals, and a
 * test calls Ready on a screen before using its objects. Some tests call the screens directly with
 * hand-made records; others let DartsGameRules call them through m_screen, to show that the game's
 * count and the screen's copy agree. The cricket and shoot-out parts lean on the difference
 * between what a dart hit and what it counted.
 */
#include "src/minigame/04Darts/darts_cse_common.h"
#include "src/minigame/04Darts/darts_cse_screens.h"
#include "src/minigame/04Darts/darts_cse_shootout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/input/input_keyboard.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/minigame/04Darts/darts_rules.h"
#include "src/msg/language_index.h"
#include "tests/support/cse_projects.h"

using namespace MGDarts;

namespace {

// An object whose nodes answer every id the screens use: top-level groups (siblings 0 up), each with
// children numbered 1-0x60 at (10 n, 5 n) from the group, and animations 0, 1, 5 and 11 of three frames.
zelk_test::CsbObjectSpec ScreenObject(int siblings) {
    // Node ids used in the tests carry the object above bit 16, the sibling in bits 8 to 15 and
    // the child number below. Child 2 of sibling 3 therefore lies at x = 3000 + 20, and a wrong
    // group or child shows in the position.
    zelk_test::CsbObjectSpec object;
    for (int sibling = 0; sibling < siblings; ++sibling) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        group.x = 1000.0f * float(sibling);
        // The index is taken before the group is pushed, so it is the group's own place in the
        // list; taken afterwards, the children would hang from the wrong parent.
        const int16_t parent = int16_t(object.nodes.size());
        object.nodes.push_back(group);
        for (int n = 1; n <= 0x60; ++n) {
            zelk_test::CsbNodeSpec node;
            node.parent = parent;
            node.number = uint8_t(n);
            node.x = 10.0f * float(n);
            node.y = 5.0f * float(n);
            object.nodes.push_back(node);
        }
    }
    // The tests step through animations frame by frame, so the short length of three keeps their
    // loops small. A loop with a limit of six outlasts one run.
    for (uint8_t id : {0, 1, 5, 11}) {
        zelk_test::CsbAnimSpec anim;
        anim.id = id;
        anim.end = 3;
        object.anims.push_back(anim);
    }
    return object;
}

// Nine siblings cover ids up to 0x8xx. The shoot-out layout needs eleven, because its third dart
// uses node 0xA01, which is child 1 of sibling 10.
zelk_test::CsbProjectSpec ScreenProject(int objects, int siblings = 9) {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    for (int i = 0; i < objects; ++i) spec.objects.push_back(ScreenObject(siblings));
    return spec;
}

// The object counts must reach past the highest index a screen asks for. The common screen, for
// example, uses title object 28 and so needs 29 objects.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> ScreenProjects() {
    return {{"pjs_mg_darts_anm", ScreenProject(29)},
            {"pjs_mg_darts_cricket", ScreenProject(36)},
            {"pjs_mg_net_ranking", ScreenProject(3)},
            {"pjs_mg_darts_shootout", ScreenProject(32, 11)}};
}

class DartsScreens : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    // The globals are cleared while the manager and font still exist, since the fixture's members
    // are destroyed only after TearDown.
    void TearDown() override {
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // Pump advances the loading and Update lets the screen pick up the result, so both belong in
    // each round. Five rounds are the limit before the assertion fails.
    static void Ready(MGDartsCse& screen) {
        for (int32_t i = 0; i < 5 && screen.IsReady() == 0; ++i) {
            zelk_test::CseProjects::Pump();
            screen.Update();
        }
        ASSERT_EQ(screen.IsReady(), 1);
    }
    // A missing object or node gives false here, while Shown gives -1 for the same case. Use Shown
    // where the test must also prove that the node exists.
    static bool Hidden(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj != nullptr ? obj->FindNode(node) : nullptr;
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    // The frozen frame of a shown node; -1 hidden, -2 shown but not frozen.
    static int32_t Shown(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj != nullptr ? obj->FindNode(node) : nullptr;
        if (r == nullptr || (r->flags & kCseNodeForcedHidden) != 0) return -1;
        // A frozen node holds one picture, so its frame tells which digit, label or mark is
        // displayed. The value -2 keeps a running node apart from a node frozen on frame 0.
        return (r->flags & kCseNodeFrozen) != 0 ? int32_t(r->frame) : -2;
    }
    // The index counts all prints since the font was made, but only the last 8 are kept, so an
    // older index would read a newer text.
    std::string Printed(int32_t index) const { return font.m_recent[index % 8].text; }
    CActionManager manager;
    CFont font;
    zelk_test::CseProjects projects{ScreenProjects()};
};

// ---- the common screen

TEST_F(DartsScreens, TheGameTitlePicksItsObjectByGameAndPlayerCountAndShowsNothingForTheOtherGames) {
    MGDartsCseCommon screen;
    Ready(screen);
    // The last three columns are object numbers. Count-up has solo 0 and still expects frame
    // objects 1 and 4, the ones the other two games use for a single player.
    struct Case {
        int32_t gameType, solo, title, frame, second;
    };
    const Case cases[] = {{kGameZeroOne, 1, 26, 1, 4}, {kGameZeroOne, 0, 20, 0, 25}, {kGameCricket, 1, 27, 1, 4},
                          {kGameCricket, 0, 21, 0, 25}, {kGameCountUp, 0, 28, 1, 4}};
    for (const Case& c : cases) {
        // Hides what the previous row left showing, so that a title appearing below is due to this
        // row's call.
        screen.Suspend();
        screen.ShowGameTitle(c.gameType, 2, 1, c.solo);
        CSEObj* title = screen.GetObj(c.title);
        EXPECT_FALSE(title->IsHidden()) << c.title;
        EXPECT_EQ(title->m_animId, 1) << c.title;
        EXPECT_EQ(Shown(title, cseCommon::Node(uint32_t(c.title), 1)), 2) << c.title;  // the variant label
        EXPECT_EQ(screen.GetObj(c.frame)->m_animId, 1) << c.title;
        // The two-player second frame stays on animation 0 for kind 1.
        EXPECT_EQ(screen.GetObj(c.second)->m_animId, c.second == 25 ? 0 : 1) << c.title;
        // Third argument 2 takes the title away together with both frames; 1 above put them on
        // animation 1.
        screen.ShowGameTitle(c.gameType, 2, 2, c.solo);
        for (int32_t object : {c.title, c.frame, c.second}) EXPECT_TRUE(screen.GetObj(object)->IsHidden()) << object;
    }
    screen.Suspend();
    for (int32_t gameType : {kGameShootOut, kGameBullHunter}) {
        // These two games have no title object, so the whole screen is searched to show that
        // nothing was switched on by mistake.
        screen.ShowGameTitle(gameType, 0, 0, 0);
        for (int32_t i = 0; i < kCommonObjects; ++i) EXPECT_TRUE(screen.GetObj(i)->IsHidden()) << gameType << " " << i;
    }
}

TEST_F(DartsScreens, APopupThatPopsInRunsOnIntoItsLoopAndReportsItsEnd) {
    MGDartsCseCommon screen;
    Ready(screen);
    CSEObj* popup = screen.Popup(11);
    ASSERT_EQ(popup, screen.GetObj(15));
    screen.PlayPopup(11, 3);  // not a kind: nothing
    EXPECT_TRUE(popup->IsHidden());
    screen.PlayPopup(11, 0);
    EXPECT_FALSE(popup->IsHidden());
    EXPECT_EQ(screen.IsPopupFinished(11), 0);
    // Frames moves the animation on, and the screen's Update then switches from the pop-in,
    // animation 0, to the loop, animation 1. The limit of six ends the wait if the switch never
    // comes.
    for (int32_t frame = 0; frame < 6 && popup->m_animId == 0; ++frame) {
        zelk_test::CseProjects::Frames(1);
        screen.Update();
    }
    EXPECT_EQ(popup->m_animId, 1);
    // The end of the pop-in does not count as finished; the pop-up reports its end after the loop
    // animation has run through once as well.
    EXPECT_EQ(screen.IsPopupFinished(11), 0);
    for (int32_t frame = 0; frame < 6 && screen.IsPopupFinished(11) == 0; ++frame) zelk_test::CseProjects::Frames(1);
    EXPECT_EQ(screen.IsPopupFinished(11), 1);
    screen.PlayPopup(3, 1);
    // Winner 1 hides the first winner node and leaves the second visible, so the index picks the
    // node to keep.
    screen.ShowWinner(1, 0);
    EXPECT_TRUE(Hidden(screen.GetObj(8), cseCommon::kWinnerNodes[0]));
    EXPECT_FALSE(Hidden(screen.GetObj(8), cseCommon::kWinnerNodes[1]));
    screen.HideAllPopups();
    for (int32_t object : cseCommon::kPopups) EXPECT_TRUE(screen.GetObj(object)->IsHidden()) << object;
    // HideAllPopups must leave these three objects hidden too, whether or not the pop-up table
    // lists them.
    for (int32_t object : {0, 1, 8}) EXPECT_TRUE(screen.GetObj(object)->IsHidden()) << object;
    EXPECT_EQ(screen.IsPopupFinished(13), 1);  // no such pop-up: nothing to wait for
}

TEST_F(DartsScreens, TheInningBannerShowsUpToNinetyNineOrTheFinalInning) {
    MGDartsCseCommon screen;
    Ready(screen);
    CSEObj* banner = screen.GetObj(cseCommon::kInningBanner);
    // A value of -1 means that the digit node is hidden. One digit uses its own node and two
    // digits use the tens and ones pair, so 7 fills the single node and 10 fills the pair with 1
    // and 0.
    struct Case {
        int32_t inning, final, single, tens, ones;
    };
    // The inning 123 is cut to 99 and shows 9 and 9. In the last row the final flag wins over the
    // number 4, so no digit appears at all.
    const Case cases[] = {{7, 0, 7, -1, -1}, {123, 0, -1, 9, 9}, {10, 0, -1, 1, 0}, {4, 1, -1, -1, -1}};
    for (const Case& c : cases) {
        // The rows share one screen, so each call must also hide what the call before it had
        // shown.
        screen.ShowInningBanner(c.inning, c.final);
        EXPECT_EQ(Shown(banner, cseCommon::kInningSingle), c.single) << c.inning;
        EXPECT_EQ(Shown(banner, cseCommon::kInningTens), c.tens) << c.inning;
        EXPECT_EQ(Shown(banner, cseCommon::kInningOnes), c.ones) << c.inning;
        EXPECT_EQ(Hidden(banner, cseCommon::kInningNormal), c.final != 0) << c.inning;
        EXPECT_EQ(Hidden(banner, cseCommon::kInningFinal[0]), c.final == 0) << c.inning;
        EXPECT_EQ(Hidden(banner, cseCommon::kInningFinal[1]), c.final == 0) << c.inning;
    }
}

TEST_F(DartsScreens, MenusMarkTheCursorEntryAndChoiceMenusHideOrShowTheirEntries) {
    MGDartsCseCommon screen;
    Ready(screen);
    CSEObj* menu = screen.GetObj(cseCommon::kMainMenu);
    screen.ShowPlayerMenu(1, 2);
    EXPECT_EQ(Shown(menu, cseCommon::kPlayerHeading), 2);
    // In this menu the cursor entry freezes on frame 2 and the others on frame 1. The game menu
    // below uses 1 for the cursor entry and 0 for the rest.
    EXPECT_EQ(Shown(menu, cseCommon::kPlayerEntryNodes[2][0]), 2);
    EXPECT_EQ(Shown(menu, cseCommon::kPlayerEntryNodes[0][3]), 1);
    screen.ShowGameMenu(0, 1);
    EXPECT_EQ(Shown(menu, cseCommon::kGameHeading), 0);
    EXPECT_EQ(Shown(menu, cseCommon::kGameEntryNodes[1][2]), 1);
    EXPECT_EQ(Shown(menu, cseCommon::kGameEntryNodes[0][0]), 0);
    CSEObj* start = screen.GetObj(cseCommon::kStartMenu);
    // First argument 2 shows the menu with the cursor entry marked. With 1 the menu stays up and
    // entry 3 drops to frame 0, and 0 hides the whole object.
    screen.ShowChoiceMenu4(2, 3);
    EXPECT_FALSE(start->IsHidden());
    EXPECT_EQ(Shown(start, cseCommon::Node(18, 13)), 2);  // entry 3, first node
    EXPECT_EQ(Shown(start, cseCommon::Node(18, 1)), 1);
    screen.ShowChoiceMenu4(1, 3);
    EXPECT_EQ(Shown(start, cseCommon::Node(18, 13)), 0);
    screen.ShowChoiceMenu4(0, 3);
    EXPECT_TRUE(start->IsHidden());
}

TEST_F(DartsScreens, MenuPromptsGiveWayToAnOverlayAndComeBackRestarted) {
    auto keyboard = std::make_unique<InputKeyboard>(0);
    InputKeyboard* saved = g_pInputKeyboard.load();
    // The global holds a bare pointer, so the keyboard made here has to outlive every use of it;
    // the old pointer is put back before the unique_ptr releases it.
    g_pInputKeyboard.store(keyboard.get());
    keyboard->SetActiveDevice(1);
    MGDartsCseCommon screen;
    Ready(screen);
    CSEObj* menu = screen.GetObj(cseCommon::kMainMenu);
    screen.RestartMenus();
    ASSERT_TRUE(menu->IsPlaying());
    CActionBase* window = reinterpret_cast<CActionBase*>(&screen);  // only its presence is read
    manager.m_overlayWindow = window;
    // With an overlay window present the draw call itself hides the menu and prints nothing, so no
    // separate call is needed when an overlay opens.
    screen.DrawMenuPrompts();
    EXPECT_TRUE(menu->IsHidden());
    EXPECT_EQ(font.m_prints, 0);
    manager.m_overlayWindow = nullptr;
    screen.SetMenuPromptHidden(1);
    // The first draw after the overlay has gone shows the menu again and starts animation 1; the
    // same call prints.
    screen.DrawMenuPrompts();
    EXPECT_FALSE(menu->IsHidden());
    EXPECT_EQ(menu->m_animId, 1);
    EXPECT_EQ(font.m_prints, 1);  // the confirm prompt only: there is no way back
    // The font's record keeps the first 31 characters of a text, so the expected glyph string is
    // cut to the same length.
    EXPECT_EQ(Printed(0), std::string(cseCommon::kConfirmGlyph).substr(0, 31));
    screen.SetMenuPromptHidden(0);
    screen.DrawMenuPrompts();
    // The count goes from 1 to 3 because this draw prints both prompts: print 1 is the confirm
    // prompt again and print 2 the way back.
    EXPECT_EQ(font.m_prints, 3);
    EXPECT_EQ(Printed(2), std::string(cseCommon::kBackGlyph).substr(0, 31));
    EXPECT_TRUE(Hidden(menu, cseCommon::kPadGlyphs[0]));
    EXPECT_FALSE(Hidden(menu, cseCommon::kKeyGlyphs[1]));
    // Device 0 swaps the glyph sets: the pad glyphs appear and the key glyphs go. The choice is
    // made at each draw, so a change of device needs no restart of the menu.
    keyboard->SetActiveDevice(0);
    screen.DrawMenuPrompts();
    EXPECT_FALSE(Hidden(menu, cseCommon::kPadGlyphs[0]));
    EXPECT_TRUE(Hidden(menu, cseCommon::kKeyGlyphs[1]));
    g_pInputKeyboard.store(saved);
}

TEST_F(DartsScreens, TheTitleNamesAreDrawnWhileTheTwoPlayerFrameIsUpAndResultTextsWaitForTheOverlay) {
    MGDartsCseCommon screen;
    Ready(screen);
    screen.SetPlayerName(0, "HANNAH");
    screen.SetPlayerName(1, "GEORGE");
    screen.DrawTexts();
    EXPECT_EQ(font.m_prints, 0);  // the frame is hidden
    screen.ShowGameTitle(kGameCricket, 0, 0, 0);
    screen.DrawTexts();
    ASSERT_EQ(font.m_prints, 2);
    EXPECT_EQ(Printed(0), "HANNAH");
    EXPECT_EQ(Printed(1), "GEORGE");

    MGDartsCseCricket cricket(0);
    Ready(cricket);
    cricket.ShowResult(DartsGameResult{});
    cricket.DrawTexts();
    // The two title names account for the first two prints, and the result adds one for each of
    // its panels.
    EXPECT_EQ(font.m_prints, 4);  // both result panels carry a name
    // Names take their size from the language.
    const int saved = g_LanguageIndex;
    for (const auto& [language, size] : {std::pair{0, 24}, std::pair{2, 18}, std::pair{3, 21}}) {
        g_LanguageIndex = language;
        cricket.DrawTexts();
        EXPECT_EQ(font.m_size, size) << language;
    }
    g_LanguageIndex = saved;
    // The loop above has printed more names, so the count is taken afresh before checking that the
    // overlay adds none.
    const int32_t printed = font.m_prints;
    manager.m_overlayWindow = reinterpret_cast<CActionBase*>(&cricket);
    cricket.DrawTexts();
    EXPECT_EQ(font.m_prints, printed);
    manager.m_overlayWindow = nullptr;
}

// ---- the bull-hunter screen

TEST_F(DartsScreens, TheBullHunterCounterSitsAtItsAnchorAndPrintsTheBulls) {
    MGDartsCseBullHunter screen(1);
    Ready(screen);
    CSEObj* counter = screen.GetObj(cseBullHunter::kCounter);
    EXPECT_TRUE(counter->IsHidden());
    // The anchor is a group node, so the counter takes the group's own position, 1000 x 3, with no
    // child offset added.
    EXPECT_FLOAT_EQ(counter->m_x, 3000.0f);  // node 0x20300 of object 2: the group of sibling 3
    screen.ShowGameBoard();
    EXPECT_EQ(screen.GetDisplayMode(), 1);
    EXPECT_EQ(counter->m_animId, 0);
    // Another animation is already queued behind animation 0, so the counter does not depend on a
    // later call to go on.
    EXPECT_EQ(counter->m_nextAnim >= 0, true);
    screen.SetScore(1, 12);
    screen.DrawTexts();
    EXPECT_EQ(Printed(0), "12");
    screen.Suspend();
    screen.DrawTexts();
    EXPECT_EQ(font.m_prints, 1);
}

TEST_F(DartsScreens, TheBullHunterRulesCountTheirBullsOnTheScreen) {
    MGDartsCseBullHunter screen(1);
    Ready(screen);
    DartsGameRules rules;
    rules.SetupGame(kGameBullHunter, 0, 0, 1, -1);
    // The rules report each scored dart to this pointer. They do not outlive the screen here,
    // because locals are destroyed in reverse order of declaration.
    rules.m_screen = &screen;
    DartsThrow bull;
    bull.number = 25;
    bull.multiplier = 1;
    bull.isBull = 1;
    rules.ScoreDart(bull);
    // The turn moves on between the two bulls, which shows that the screen's count is kept over a
    // change and not started again.
    rules.AdvanceTurn();
    rules.ScoreDart(bull);
    EXPECT_EQ(screen.Bulls(), 2);
}

// ---- the cricket screen

class DartsCricketScreen : public DartsScreens {
protected:
    // For cricket the multiplier stands for the marks counted, which may be 0 or 4. The inner bull
    // flag is set for exactly 2 on 25, so a test that needs another mix must set it by hand.
    static DartsThrow Hit(int32_t number, int32_t multiplier, int32_t counted = 1) {
        DartsThrow t;
        t.number = number;
        t.multiplier = multiplier;
        t.isBull = number == 25 ? 1 : 0;
        t.isInnerBull = number == 25 && multiplier == 2 ? 1 : 0;
        t.counted = counted;
        return t;
    }
    // The standard targets 20 down to 15 and the bull.
    static void StandardTargets(MGDartsCseCricket& screen) {
        // A target code is the number less one, so 20 is code 19 and 15 is code 14. The bull takes
        // code 20, the next one free.
        const int32_t codes[7] = {19, 18, 17, 16, 15, 14, 20};
        screen.SetCricketTargets(codes, 7);
    }
    // Frames 0 to 2 stand for one to three marks and frame 3 for a target hit that counted
    // nothing. A result of -1 means that the marks are hidden.
    static int32_t MarksFrame(MGDartsCseCricket& screen, int32_t player, int32_t dart) {
        return Shown(screen.DartDisplay(player, dart), cseCricket::kDartMarks);
    }
};

TEST_F(DartsCricketScreen, AHiddenTargetsFirstHitCountsAMarkMoreAndRevealsIt) {
    MGDartsCseCricket screen(0);
    Ready(screen);
    screen.SetCricketVariant(2);
    StandardTargets(screen);
    screen.SetInning(0, 1, 20);
    // Display position 0 (the 20) is stored at 5 in the hidden variant. The game hands over the marks it
    // counted, the first hit's extra mark included: a triple arrives as 4.
    const DartsThrow triple = Hit(20, 4);
    screen.ShowCricketThrow(0, 0, &triple, 4);
    EXPECT_EQ(screen.Marks(0, 5), 4);
    EXPECT_EQ(screen.Revealed(0, 5), 1);
    // The dart's own entry stops at three marks although the total above went up by 4, since a
    // dart's display has no picture for four.
    EXPECT_EQ(screen.ThrowMarks(0, 0), 3);
    EXPECT_EQ(MarksFrame(screen, 0, 0), 2);  // three marks counted
    EXPECT_EQ(Shown(screen.MarkSymbol(0, 0), cseCricket::kSymbolNode), 2);
    EXPECT_TRUE(Hidden(screen.GetObj(8), cseCricket::kHiddenCoverBase[0]));
    EXPECT_TRUE(Hidden(screen.GetObj(20), cseCricket::kHiddenCoverBase[1]));
    // The opponent's first hit on another target reveals that one for them.
    const DartsThrow single = Hit(19, 2);
    // The 19 is display position 1 and is stored at 5 - 1 = 4. Each player has separate marks and
    // reveals.
    screen.ShowCricketThrow(1, 0, &single, 2);
    EXPECT_EQ(screen.Marks(1, 4), 2);
    EXPECT_EQ(screen.ThrowMarks(1, 0), 2);
    // A later single of the first player on the revealed 20 counts one.
    const DartsThrow again = Hit(20, 1);
    screen.ShowCricketThrow(0, 1, &again, 1);
    EXPECT_EQ(screen.ThrowMarks(0, 1), 1);
    // The total runs on past three: 4 from the first hit and 1 from this one. The extra mark is
    // not given a second time.
    EXPECT_EQ(screen.Marks(0, 5), 5);
}

TEST_F(DartsCricketScreen, TheClosingRuleCountsOnlyTheMarksThatStillMatter) {
    struct Case {
        // The marks each player holds before the dart, the marks the dart brings, and the number
        // the screen should credit to it.
        int32_t own, opponent, marks, counted;
    };
    const Case cases[] = {
        {2, 3, 3, 1},  // the opponent closed it: a triple on two marks counts one
        {3, 3, 3, 0},  // both closed: nothing counts
        {0, 3, 2, 2},  // still short of three: every mark counts
        {1, 0, 3, 3},  // open for the opponent: counted up to three
    };
    for (const Case& c : cases) {
        MGDartsCseCricket screen(0);
        Ready(screen);
        StandardTargets(screen);
        screen.SetInning(0, 1, 20);
        int32_t dart = 0;
        auto give = [&](int32_t player, int32_t marks) {
            // Handing over zero marks would still record a throw and change ThrowCount, so a
            // player without marks makes no call.
            if (marks == 0) return;
            const DartsThrow t = Hit(17, marks);
            screen.ShowCricketThrow(player, dart++ % 3, &t, marks);
        };
        give(0, c.own);
        give(1, c.opponent);
        const DartsThrow t = Hit(17, c.marks);
        screen.ShowCricketThrow(0, 2, &t, c.marks);
        // The throw list is indexed by the order of throws, not by the dart slot. The first player
        // may have one earlier throw or none, so the last entry is looked up through the count.
        EXPECT_EQ(screen.ThrowMarks(0, screen.ThrowCount(0) - 1), c.counted) << c.own << " " << c.opponent;
        // A credit of 1 is frame 0 and a credit of 3 is frame 2. With nothing credited the marks
        // node is hidden, which Shown reports as -1.
        EXPECT_EQ(MarksFrame(screen, 0, 2), c.counted > 0 ? c.counted - 1 : -1) << c.own << " " << c.opponent;
        // The 17 has code 16 and sits at position 3 of the standard list. Here positions and
        // storage agree, unlike in the hidden variant. For the first row the total is 2 + 3 = 5.
        EXPECT_EQ(screen.Marks(0, 3), c.own + c.marks) << c.own;  // the mirror is not capped
    }
}

TEST_F(DartsCricketScreen, BullsAndMissesPickTheirLabels) {
    MGDartsCseCricket screen(1);
    Ready(screen);
    StandardTargets(screen);
    EXPECT_EQ(screen.TargetIndexOf(25), 6);  // the bull is target code 20
    // Both 25 and 50 lead to the bull's entry, while a number that is no target gives -1, which
    // must not be used as an index.
    EXPECT_EQ(screen.TargetIndexOf(50), 6);
    EXPECT_EQ(screen.TargetIndexOf(3), -1);
    const DartsThrow bull = Hit(25, 2, 0);  // did not count
    screen.ShowCricketThrow(0, 0, &bull, 0);
    CSEObj* display = screen.DartDisplay(0, 0);
    // The label follows what the dart hit, so an inner bull keeps label 4 even though it counted
    // nothing; the marks node then shows frame 3.
    EXPECT_FALSE(Hidden(display, cseCricket::kDartLabels[4]));
    EXPECT_TRUE(Hidden(display, cseCricket::kDartNumber));
    EXPECT_EQ(MarksFrame(screen, 0, 0), 3);
    const DartsThrow miss = Hit(0, 0, 0);
    screen.ShowCricketThrow(0, 1, &miss, 0);
    display = screen.DartDisplay(0, 1);
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Hidden(display, cseCricket::kDartLabels[k]), k != cseCricket::kMissLabel) << k;
    // A miss hides the number and the marks as well, which sets it apart from a bull without a
    // count, where the marks node stays up.
    EXPECT_TRUE(Hidden(display, cseCricket::kDartNumber));
    EXPECT_TRUE(Hidden(display, cseCricket::kDartMarks));
    EXPECT_EQ(screen.ThrowMarks(0, 0), 0);
    screen.ShowCricketThrow(0, 2, nullptr, 3);  // no record: nothing
    // The null record adds no throw, so the count stays at the bull and the miss.
    EXPECT_EQ(screen.ThrowCount(0), 2);
}

TEST_F(DartsCricketScreen, AShortGameShowsOnlyItsInningsOnTheTurnChange) {
    MGDartsCseCricket screen(1);
    Ready(screen);
    StandardTargets(screen);
    screen.ShowGameBoard();
    // Inning 2 of 3. The rows to expect follow from the current inning, so two appear and the
    // remaining four of the six stay hidden.
    screen.SetInning(0, 2, 3);
    for (int32_t d = 0; d < 3; ++d) {
        screen.ShowDartHit(d, 1, 20);
        const DartsThrow t = Hit(20, 1);
        // Each throw is handed over after ShowDartHit for the same dart, one pair for each of the
        // three darts, before the turn change is asked for.
        screen.ShowCricketThrow(0, d, &t, 1);
    }
    screen.ShowTurnChange(0);
    EXPECT_EQ(screen.GetDisplayMode(), 2);
    EXPECT_FALSE(screen.InningRow(0)->IsHidden());
    EXPECT_FALSE(screen.InningRow(1)->IsHidden());
    for (int32_t i = 2; i < 6; ++i) EXPECT_TRUE(screen.InningRow(i)->IsHidden()) << i;  // inning 3 not reached
    // The first inning's cells show what each dart counted.
    EXPECT_EQ(Shown(screen.InningRow(0), cseCricket::kRowCells[0]), 0);
    EXPECT_TRUE(screen.ScorePanel(0)->IsHidden());  // the board gives way
    // Going back restores the score panel and clears all six rows, so the two views never stand on
    // top of each other.
    screen.ShowTurnBoard();
    EXPECT_FALSE(screen.ScorePanel(0)->IsHidden());
    for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(screen.InningRow(i)->IsHidden()) << i;
}

TEST_F(DartsCricketScreen, ATargetBothPlayersClosedIsDimmedOnlyInATwoPlayerGame) {
    for (int32_t solo : {0, 1}) {
        MGDartsCseCricket screen(solo);
        Ready(screen);
        StandardTargets(screen);
        screen.DimCricketTarget(2);
        // With a single player the target keeps full alpha, since the dimming tells two players
        // that neither can use it any more.
        const float want = solo != 0 ? 1.0f : cseCricket::kDimAlpha;
        EXPECT_FLOAT_EQ(screen.TargetLabel(2)->m_alpha, want) << solo;
        EXPECT_FLOAT_EQ(screen.MarkSymbol(0, 2)->m_alpha, want) << solo;
        EXPECT_FLOAT_EQ(screen.TargetLabel(1)->m_alpha, 1.0f) << solo;
        // Position 2 is the 18, whose code is 17, and the cover node is found by code and not by
        // position. Frame 1 is the dimmed cover and frame 0 the plain one.
        EXPECT_EQ(Shown(screen.TargetCover(2), cseCricket::kCoverNodeBase + 17), solo != 0 ? 0 : 1) << solo;
    }
}

TEST_F(DartsCricketScreen, TheMarksAwardPlaysOneDartRowPerStepAndThenStops) {
    MGDartsCseCricket screen(1);
    Ready(screen);
    StandardTargets(screen);
    screen.SetInning(0, 1, 20);
    for (int32_t d = 0; d < 2; ++d) {
        // Two darts of different worth and no third, so the award has a triple, a single and an
        // empty row to tell apart.
        const int32_t multiplier = d == 0 ? 3 : 1;
        screen.ShowDartHit(d, multiplier, 20);
        const DartsThrow t = Hit(20, multiplier);
        screen.ShowCricketThrow(0, d, &t, multiplier);
    }
    screen.ShowMarksAward(0, 3, 20);
    // The frame is the marks less one, so the triple gives 2 and the single gives 0. Frame 4 marks
    // a dart that was never thrown.
    EXPECT_EQ(Shown(screen.AwardDart(0), cseCricket::kAwardDartNodes[0]), 2);
    EXPECT_EQ(Shown(screen.AwardDart(1), cseCricket::kAwardDartNodes[1]), 0);  // the second dart counted one
    EXPECT_EQ(Shown(screen.AwardDart(2), cseCricket::kAwardDartNodes[0]), 4);  // not thrown
    CSEObj* badge = screen.GetObj(cseCricket::kBadge);
    // An award of 3 leaves markers 0 to 2 visible. Hiding two of the five would put the row off
    // centre, so the badge moves by half of the gap, 10 units.
    EXPECT_TRUE(Hidden(badge, cseCricket::kBadgeMarkers[3]));
    EXPECT_FALSE(Hidden(badge, cseCricket::kBadgeMarkers[2]));
    EXPECT_FLOAT_EQ(badge->m_x, 10.0f);  // (5 - 3) x 0.5 x the 10 between markers
    std::vector<int32_t> startedAt;
    bool started[3] = {};
    for (int32_t frame = 0; frame < 70; ++frame) {
        // Update alone counts the steps here, with no animation frames pumped. The rows start 20
        // updates apart, and 70 updates run past the end of the third row at about 61.
        screen.Update();
        for (int32_t i = 0; i < 3; ++i)
            if (!started[i] && screen.AwardDart(i)->IsPlaying()) {
                started[i] = true;
                startedAt.push_back(frame);
            }
    }
    EXPECT_EQ(startedAt, (std::vector<int32_t>{1, 21, 41}));
    EXPECT_EQ(screen.MarksAwardCountdown(), 0);
    // A row must also be stopped when its step is over; without that the three would still be
    // playing after the countdown has reached 0.
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(screen.AwardDart(i)->IsPlaying()) << i;
}

TEST_F(DartsCricketScreen, ScoresUseOneTwoOrThreeDigitsAndTheTurnPlate) {
    MGDartsCseCricket screen(1);
    Ready(screen);
    struct Case {
        int32_t score, count, digits[3];
    };
    // Digits are listed from the most significant, and the unused places must be hidden. A score
    // above 999 is held at 999, so 1234 gives three nines.
    const Case cases[] = {{7, 1, {7}}, {42, 2, {4, 2}}, {501, 3, {5, 0, 1}}, {1234, 3, {9, 9, 9}}};
    for (const Case& c : cases) {
        screen.SetScore(0, c.score);
        for (int32_t i = 0; i < 3; ++i) {
            CSEObj* digit = screen.ScoreDigit(0, i);
            EXPECT_EQ(digit->IsHidden(), i >= c.count) << c.score << " " << i;
            if (i < c.count) { EXPECT_EQ(Shown(digit, cseCricket::kDigitNode), c.digits[i]) << c.score << " " << i; }
        }
        // The one-player turn plate, least significant first on the set of the digit count.
        CSEObj* plate = screen.GetObj(cseCricket::kOneTurnPlate);
        // The plate has a set of nodes for each digit count, and entry 0 of a set is the ones
        // place. For 42 the second set is used and its entry 0 must show 2.
        const uint32_t ones = cseCricket::Node(17, cseCricket::kPlateDigitSets[c.count - 1][0]);
        EXPECT_EQ(Shown(plate, ones), c.digits[c.count - 1]) << c.score;
    }
}

TEST_F(DartsCricketScreen, TheGameRulesDriveTheMirrorThroughTheirScoring) {
    MGDartsCseCricket screen(0);
    Ready(screen);
    DartsGameRules rules;
    rules.SetupGame(kGameCricket, 0, 0, 0, -1);
    rules.m_screen = &screen;
    rules.DrawCricketTargets();
    // The screen must get the same list in the same order as the rules, because the marks are
    // matched by position in it.
    screen.SetCricketTargets(rules.m_targets, kCricketTargets);
    screen.ShowGameBoard();
    rules.ScoreDart([] {
        DartsThrow t;
        t.number = 20;
        t.multiplier = 2;
        return t;
    }());
    const int32_t target = screen.TargetIndexOf(20);
    // A missing target would give -1, so the test stops before using it as an index into the
    // marks.
    ASSERT_GE(target, 0);
    EXPECT_EQ(screen.Marks(0, target), 2);
    EXPECT_EQ(Shown(screen.MarkSymbol(0, target), cseCricket::kSymbolNode), 1);
    // A single call to ScoreDart updates the marks, the symbol and the number of darts shown; the
    // test makes no screen call of its own after the setup.
    EXPECT_EQ(screen.DartsShown(), 1);
}

// The game stores in the record the marks a dart counted, so a hidden target's first triple arrives as 4
// and a bull that counted nothing as 0: the screen still shows a triple's three marks and the bull it hit.
TEST_F(DartsCricketScreen, ARecordCountingMoreThanATripleShowsThreeMarksAndABullKeepsItsLabel) {
    MGDartsCseCricket screen(0);
    Ready(screen);
    DartsGameRules rules;
    rules.SetupGame(kGameCricket, 0, 2, 0, -1);
    rules.m_screen = &screen;
    rules.DrawCricketTargets();
    // Seven hidden numbers, 14 to 20: the bull is no target in this game.
    for (int32_t i = 0; i < kCricketTargets; ++i) rules.m_targets[i] = 19 - i;
    screen.SetCricketVariant(2);
    screen.SetCricketTargets(rules.m_targets, kCricketTargets);
    screen.ShowGameBoard();
    screen.SetInning(0, 1, 20);
    const int32_t number = 17;
    auto land = [&](int32_t n, int32_t multiplier) {
        DartsThrow t;
        t.number = n;
        t.multiplier = multiplier;
        t.isBull = n == 25 ? 1 : 0;
        t.isInnerBull = n == 25 && multiplier == 2 ? 1 : 0;
        // ScoreDart returns the record as stored, with the counted marks in the multiplier. The
        // turn is advanced afterwards, so the next call scores the next dart.
        const DartsThrow stored = rules.ScoreDart(t);
        rules.AdvanceTurn();
        return stored;
    };
    EXPECT_EQ(land(number, 3).multiplier, 4);  // the hidden target's first hit
    CSEObj* display = screen.DartDisplay(0, 0);
    // Label 2 is the triple's. The record holds 4, so the screen has to bring it back to 3 before
    // it picks a label.
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Hidden(display, cseCricket::kDartLabels[k]), k != 2) << k;
    EXPECT_EQ(land(number, 1).multiplier, 1);
    // The inning row comes up with the second dart: its first cell shows three marks, not "none".
    CSEObj* row = screen.InningRow(0);
    ASSERT_FALSE(row->IsHidden());
    EXPECT_EQ(Shown(row, cseCricket::kRowCells[0]), 2);
    EXPECT_EQ(Shown(row, cseCricket::kRowCells[1]), 0);
    // An inner bull counts nothing here and still reads as an inner bull.
    EXPECT_EQ(land(25, 2).multiplier, 0);
    display = screen.DartDisplay(0, 2);
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Hidden(display, cseCricket::kDartLabels[k]), k != 4) << k;
}

// The screen's marks follow the game's through the game's own scoring: the first hit of a hidden target counts
// one mark more than its ring, once; a first single leaves the target open with two marks.
TEST_F(DartsCricketScreen, AHiddenTargetsFirstHitShowsTheMarksTheGameCounted) {
    struct Case {
        int32_t multiplier;
    };
    for (const Case& c : {Case{1}, Case{2}, Case{3}}) {
        MGDartsCseCricket screen(0);
        Ready(screen);
        DartsGameRules rules;
        rules.SetupGame(kGameCricket, 0, 2, 0, -1);
        rules.m_screen = &screen;
        rules.DrawCricketTargets();
        screen.SetCricketVariant(2);
        screen.SetCricketTargets(rules.m_targets, kCricketTargets);
        screen.ShowGameBoard();
        screen.SetInning(0, 1, 20);
        // The first drawn target may be a number or the bull, so the throw is built from its code.
        // A number is the code plus one, and the bull is thrown as 25 with at most a double.
        const int32_t code = rules.m_targets[0];
        DartsThrow t;
        t.number = code == cseCricket::kBullCode ? 25 : code + 1;
        t.multiplier = code == cseCricket::kBullCode ? std::min(c.multiplier, 2) : c.multiplier;
        t.isBull = code == cseCricket::kBullCode ? 1 : 0;
        t.isInnerBull = t.isBull != 0 && t.multiplier == 2 ? 1 : 0;
        rules.ScoreDart(t);
        // The ring plus the one extra mark of a first hit: a single counts 2, a double 3 and a
        // triple 4.
        const int32_t counted = t.multiplier + 1;
        // The two sides store the same target differently. The rules hold it at position 0 and cap
        // it at 3, while the screen holds it at 5 and keeps the full count, so a triple reads 3
        // here and 4 there.
        EXPECT_EQ(rules.m_marks[0][0], std::min(counted, 3)) << c.multiplier;
        EXPECT_EQ(screen.Marks(0, 5), counted) << c.multiplier;
        EXPECT_EQ(screen.Revealed(0, 5), 1) << c.multiplier;
        // Two marks are frame 1 and three are frame 2. A count of 4 must be cut to 3 first, or it
        // would land on frame 3, which means nothing counted.
        EXPECT_EQ(Shown(screen.MarkSymbol(0, 0), cseCricket::kSymbolNode), std::min(counted, 3) - 1) << c.multiplier;
        EXPECT_EQ(MarksFrame(screen, 0, 0), std::min(counted, 3) - 1) << c.multiplier;
        EXPECT_EQ(screen.ThrowMarks(0, 0), std::min(counted, 3)) << c.multiplier;
    }
}

// ---- the shoot-out screen

TEST_F(DartsScreens, ShootOutRowsShowABustAsADashOnThePlateAndZeroOnTheBoard) {
    MGDartsCseShootOut screen(0);
    Ready(screen);
    struct Case {
        int32_t score;
        int32_t plate[3];  // ones, tens, hundreds; -1 hidden
        bool dash;
        int32_t board[3];
    };
    // A bust is passed as -1. The plate then hides all its digits behind the dash, while the board
    // shows a single 0. Places above the leading digit are hidden, so 45 has no hundreds.
    const Case cases[] = {{-1, {-1, -1, -1}, true, {0, -1, -1}}, {45, {5, 4, -1}, false, {5, 4, -1}},
                          {180, {0, 8, 1}, false, {0, 8, 1}}};
    for (const Case& c : cases) {
        screen.SetInningScore(1, 3, c.score);
        for (int32_t i = 0; i < 3; ++i) {
            // The node table starts with the hundreds and the rows above start with the ones,
            // hence 2 - i.
            const uint32_t node = cseShootOut::kRowDigits[2 - i];
            EXPECT_EQ(Shown(screen.PlateRow(1, 3), node), c.plate[i]) << c.score << " " << i;
            EXPECT_EQ(Shown(screen.BoardRow(1, 3), node), c.board[i]) << c.score << " " << i;
        }
        EXPECT_EQ(Hidden(screen.PlateRow(1, 3), cseShootOut::kRowDash), !c.dash) << c.score;
        EXPECT_TRUE(Hidden(screen.BoardRow(1, 3), cseShootOut::kRowDash)) << c.score;
    }
    screen.ClearInningScore(1, 3);
    // Clearing hides even the ones digit, so a row not yet played looks different from a row that
    // scored 0.
    EXPECT_EQ(Shown(screen.PlateRow(1, 3), cseShootOut::kRowDigits[2]), -1);
}

TEST_F(DartsScreens, ShootOutHitsShowTheirCountersAndStopAtThreeDarts) {
    MGDartsCseShootOut screen(1);
    Ready(screen);
    screen.ShowGameBoard();
    CSEObj* hits = screen.GetObj(cseShootOut::kHits);
    DartsThrow bull;
    bull.number = 25;
    bull.multiplier = 2;
    // Entry 0 is 0 when the dart scored nothing and raises the no-score sign; entry 1 is the
    // figure the hit's counter shows.
    bull.shootOut[0] = 0;  // scored nothing
    bull.shootOut[1] = 7;
    screen.ShowShootOutHit(0, &bull);
    const cseShootOut::ShootOutHitNodes first = cseShootOut::HitNodes(0);
    EXPECT_TRUE(Hidden(hits, first.bull[0]));
    EXPECT_EQ(Shown(hits, first.bull[1]), 0);
    EXPECT_EQ(Shown(hits, first.bull[2]), 1);  // the inner bull
    EXPECT_FALSE(Hidden(hits, cseShootOut::Node(13, cseShootOut::kNoScore[0])));
    // All three nodes of the counter carry the same figure, not one digit each. The first dart
    // uses sibling 8 and the third sibling 10.
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(Shown(hits, cseShootOut::Node(13, 0x801 + c)), 7) << c;
    EXPECT_TRUE(Hidden(hits, cseShootOut::kDartMarkers[0]));
    // One marker disappears for each dart thrown, so after the first dart the second marker must
    // still be there.
    EXPECT_FALSE(Hidden(hits, cseShootOut::kDartMarkers[1]));
    DartsThrow triple;
    triple.number = 19;
    triple.multiplier = 3;
    triple.shootOut[0] = 1;
    triple.shootOut[1] = 2;
    screen.ShowShootOutHit(0, &triple);
    const cseShootOut::ShootOutHitNodes second = cseShootOut::HitNodes(1);
    // The frame is the number itself, 19, while the label frame is the multiplier less one, so a
    // triple gives 2.
    EXPECT_EQ(Shown(hits, second.number[2]), 19);
    EXPECT_EQ(Shown(hits, second.label[2]), 2);
    EXPECT_TRUE(Hidden(hits, cseShootOut::Node(13, cseShootOut::kNoScore[1])));
    screen.ShowShootOutHit(0, &triple);
    screen.ShowShootOutHit(0, &bull);  // a fourth dart: nothing
    EXPECT_EQ(screen.DartsShown(), 3);
    // The third dart's counter still reads the triple's 2. Had the fourth dart been accepted, the
    // bull's 7 could have replaced it.
    EXPECT_EQ(Shown(hits, cseShootOut::Node(13, 0xA01)), 2);
    screen.ResetDartHits();
    EXPECT_EQ(screen.DartsShown(), 0);
    EXPECT_TRUE(Hidden(hits, cseShootOut::Node(13, 0x801)));
    for (uint32_t node : cseShootOut::kDartMarkers) EXPECT_FALSE(Hidden(hits, node));
}

TEST_F(DartsScreens, ShootOutResumeBringsBackWhatWasShownButNotTheResultOrTheHits) {
    MGDartsCseShootOut screen(0);
    Ready(screen);
    screen.ShowGameBoard();
    // Objects 4 and 13 are put up on purpose, so that their absence after Resume comes from Resume
    // leaving them out and not from never having been shown.
    screen.ShowObject(4, 0);
    screen.ShowObject(13, 0);
    screen.SetScore(0, 42);
    screen.Suspend();
    for (int32_t i = 0; i < cseShootOut::kObjects; ++i) EXPECT_TRUE(screen.GetObj(i)->IsHidden()) << i;
    screen.Resume();
    for (int32_t object : {0, 1, 2, 3, 7, 12, 22, 30, 31}) EXPECT_FALSE(screen.GetObj(object)->IsHidden()) << object;
    for (int32_t object : {4, 13, 18}) EXPECT_TRUE(screen.GetObj(object)->IsHidden()) << object;
    EXPECT_FALSE(screen.PlateRow(0, 0)->IsHidden());
    // The score 42 survives the suspension, and the first big digit shows 4 without a new call to
    // SetScore.
    EXPECT_EQ(Shown(screen.BigDigit(0, 0), cseShootOut::kBigDigitNodes[0]), 4);
}

TEST_F(DartsScreens, ShootOutStatusPicksItsLevelByTheCounter) {
    MGDartsCseShootOut screen(1);
    Ready(screen);
    // The screen reads fixed places in two plain arrays, so the sizes have to cover the highest
    // index used, 42 for the counters and 35 for the limits.
    int32_t counters[44] = {};
    int32_t limits[37] = {};
    limits[35] = 12;
    limits[33] = 3;
    struct Case {
        int32_t counter, level;
    };
    // The pairs 5 and 6, 15 and 16, and 18 and 19 stand on either side of a change of level, so a
    // threshold moved by one fails. From 19 upwards the level stays at 4.
    const Case cases[] = {{0, 0}, {5, 0}, {6, 1}, {15, 2}, {16, 3}, {18, 3}, {19, 4}, {40, 4}};
    CSEObj* status = screen.GetObj(25);
    for (const Case& c : cases) {
        counters[42] = c.counter;
        screen.ShowShootOutStatus(0, counters, limits);
        for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(Hidden(status, cseShootOut::kStatusLevels[k]), k != c.level) << c.counter;
    }
    // The loop's last counter was 40, so the ones digit is 0. The limits are shown beside it: 12
    // puts a 2 in the ones place, and 3 needs just one figure.
    EXPECT_EQ(Shown(status, cseShootOut::kStatusOnes), 0);  // 40
    EXPECT_EQ(Shown(screen.GetObj(24), cseShootOut::kStatusFigures[0][2]), 2);  // 12
    EXPECT_EQ(Shown(screen.GetObj(24), cseShootOut::kStatusFigures[1][0]), 3);
}

TEST_F(DartsScreens, ShootOutNamesTheThrowerWhileThePromptIsOn) {
    MGDartsCseShootOut screen(1);
    Ready(screen);
    screen.SetPlayerName(0, "ALICE");
    screen.ShowGameBoard();
    screen.DrawTexts();
    EXPECT_EQ(Printed(font.m_prints - 1), "ALICE");  // the name plate
    const int32_t before = font.m_prints;
    screen.ShowThrowPrompt(0);
    screen.DrawTexts();
    // The prompt adds a text to the name plate and does not replace it, so this draw makes two
    // prints, with the prompt last.
    EXPECT_EQ(font.m_prints, before + 2);
    EXPECT_EQ(Printed(font.m_prints - 1), "ALICE  THROW DARTS!");
}

TEST_F(DartsScreens, ShootOutHoldsTheResultItWasShownUntilItIsCleared) {
    MGDartsCseShootOut screen(0);
    Ready(screen);
    DartsGameResult shown;
    shown.winner = 1;
    shown.score[0] = 240;
    shown.score[1] = 310;
    shown.awards[1][2] = 4;
    screen.ShowResult(shown);
    // The caller's value is a temporary in the game: whatever becomes of it, the screen keeps its own.
    shown = DartsGameResult{};
    // Stops the test before the pointer is followed. The same pointer is null again once
    // ClearResult has been called, so callers must check it.
    ASSERT_NE(screen.ShownResult(), nullptr);
    EXPECT_EQ(screen.ShownResult()->winner, 1);
    EXPECT_EQ(screen.ShownResult()->score[0], 240);
    EXPECT_EQ(screen.ShownResult()->score[1], 310);
    EXPECT_EQ(screen.ShownResult()->awards[1][2], 4);
    screen.ClearResult();
    EXPECT_EQ(screen.ShownResult(), nullptr);
}

}  // namespace

/*
 * Plays the mini-game's menus as a user would, with button presses and pointer positions, from the
 * title through settings, picture books, overlay, dealer choice, result and retry window. A test
 * usually reaches the title first, then either walks on by menu choices or writes a later state
 * directly, and checks the state, the cursors and which screen items are shown. A confirmed choice
 * blinks for some frames before it acts, so the tests confirm and then run frames up to a limit.
 * Changes to global tables, the font or the scene pass are undone after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/action/action_turn_page.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/string_tbl/text_tables.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

using namespace mngHanafuda;
using hanafuda_test::HanafudaGame;

// Adds the walks the menu tests share. They use fatal assertions, and such a failure inside a
// helper leaves just that helper, so the test itself goes on and reports further failures after
// it.
class HanafudaMenus : public HanafudaGame {
protected:
    // Each level's opponent is told apart by its own nickname from the string table.
    void SetUp() override {
        // The nicknames are replaced before the base set-up because the game takes its opponent's
        // name when it is created. The old pointers are kept so that TearDown can put them back
        // once the game is gone.
        for (int32_t i = 0; i < 4; ++i) {
            savedNicknames[i] = GamblerNicknameTexts2[i];
            GamblerNicknameTexts2[i] = kNicknames[i];
        }
        HanafudaGame::SetUp();
    }
    void TearDown() override {
        HanafudaGame::TearDown();
        for (int32_t i = 0; i < 4; ++i) GamblerNicknameTexts2[i] = savedNicknames[i];
    }
    static constexpr const char* kNicknames[4] = {"nickname 0", "nickname 1", "nickname 2", "nickname 3"};
    const char* savedNicknames[4] = {};
    // From entry through the set-up, the ambience and the loading to the title menu.
    void ReachTitle() {
        // The limit of ten frames keeps a stuck set-up from hanging the test; the assertion after
        // the loop then reports the state it stopped in.
        for (int32_t f = 0; f < 10 && game->state != kStateTitle; ++f) Frame();
        ASSERT_EQ(game->state, kStateTitle);
    }
    // A press and its release, so that the next press is a new one.
    void Press(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    bool Shown(int32_t item) const { return game->screen->IsItemShown(0, item); }
    // Presses confirm on the title entry and lets the decision blink run out.
    void ChooseTitleEntry(int32_t entry) {
        // The cursor moves down from where it stands, so it has to be on entry 0 at the call.
        // Tests that come back to the title set titleCursor to 0 before calling this again.
        for (int32_t i = 0; i < entry; ++i) Press(kPadMenuDown);
        ASSERT_EQ(game->screen->titleCursor, entry);
        Frame(Confirm());
        // The stage holds the chosen entry plus one, because 0 means that nothing has been chosen.
        // Entry 2 therefore gives 3.
        ASSERT_EQ(game->choiceStage, entry + 1);
        for (int32_t f = 0; f < 20; ++f) Frame();
        ASSERT_EQ(game->state, kStateTitle) << "nothing happens while the choice blinks";
        FramesUntilStateLeaves(kStateTitle, 40);
    }
};

TEST_F(HanafudaMenus, TheTitleMenusStartEntryStartsAMatchWithTheScreensSettingsAndPlaysOnToTheDealer) {
    SetHeld(1000);
    ReachTitle();
    for (int32_t item : {kItemPointsHeld, kItemName0, kItemName1, kItemMonth, kItemSakeLamp})
        EXPECT_TRUE(Shown(item)) << item;
    EXPECT_FALSE(Shown(kItemDoubleLamp)) << "the double-at-seven option is not open yet";
    game->screen->difficulty = 1;
    game->screen->stakeChoice = 1;
    game->screen->roundsChoice = 2;
    game->screen->sakeCombinations = 0;
    ChooseTitleEntry(0);
    ASSERT_EQ(game->state, kStateFirstVisit);
    EXPECT_NE(dynamic_cast<CHanafudaPlayer*>(game->players[0]), nullptr) << "player 0 is the human";
    ASSERT_NE(game->players[1], nullptr);
    // These values follow from the settings written above: level 1 has this rule mask, its second
    // stake is 60, and the third rounds choice gives (2 + 1) * 3 = 9.
    EXPECT_EQ(game->players[1]->ruleMask, 0x1E000000u);
    EXPECT_EQ(game->stakePerPoint, 60);
    EXPECT_EQ(game->rounds, 9);
    EXPECT_EQ(game->judge->sakeCombinations, 0);
    EXPECT_STREQ(game->opponentName, "nickname 1");
    EXPECT_FALSE(Shown(kItemPointsHeld));
    FramesUntilStateLeaves(kStateFirstVisit, 5);
    ASSERT_EQ(game->state, kStateDealerChoice);
    Frame();  // the two cards are drawn
    EXPECT_TRUE(Shown(kItemMessage));
    ASSERT_NE(game->dealerCards[1], nullptr);
    Frame(kPadMenuRight);
    EXPECT_EQ(game->dealerPick, 1);
    Frame(Confirm());
    ASSERT_EQ(game->state, kStateDealerShown);
    // The cursor was moved to card 1 before confirming, so that card is the human's. The months
    // come from a shuffled deck, which is why the expected dealer is worked out here instead of
    // being fixed.
    const bool mineLower = game->dealerCards[1]->month < game->dealerCards[0]->month;
    EXPECT_EQ(game->dealer, mineLower ? 0 : 1);
    EXPECT_TRUE(Shown(mineLower ? kItemDealer0 : kItemDealer1));
    FramesUntilStateLeaves(kStateDealerShown);
    EXPECT_EQ(game->state, kStateRoundStart);
    EXPECT_FALSE(Shown(kItemMessage));
    EXPECT_FALSE(Shown(kItemDealerBanner));
    // The CPU answers the round's start after its delay.
    EXPECT_EQ(game->delayedCueArmed, 1);
    // Addition binds tighter than the shift, and the shift tighter than the or, so this is 327 in
    // the upper 16 bits with 1 in the lower.
    EXPECT_EQ(game->delayedCue, (326u + 1u) << 16 | 1u);
}

TEST_F(HanafudaMenus, TheOtherTitleEntriesOpenTheSettingsAndThePictureBooksAndCancelComesBack) {
    struct Case {
        int32_t entry, wantState;
        const char* pictures;
    };
    // The settings entry comes last because it has its own checks after the block for the picture
    // books, which ends with continue.
    const Case kCases[] = {
        {2, kStateRulePages, "data/2d/picture/rule_hanafuda"},
        {3, kStateCombinationPages, "data/2d/picture/rule_hanafudayaku"},
        {1, kStateSettings, nullptr},
    };
    ReachTitle();
    for (const Case& c : kCases) {
        game->screen->titleCursor = 0;
        ChooseTitleEntry(c.entry);
        ASSERT_EQ(game->state, c.wantState) << c.entry;
        if (c.pictures != nullptr) {
            auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(game->pageViewer, viewer);
            EXPECT_TRUE(viewer->IsSetUp());
            char name[300] = {};
            ASSERT_TRUE(viewer->FormatPageName(0, name, sizeof name));
            EXPECT_EQ(std::strncmp(name, c.pictures, std::strlen(c.pictures)), 0) << name;
            Frame(Cancel());
            EXPECT_EQ(game->state, kStateTitle);
            EXPECT_EQ(game->pageViewer, nullptr);
            // Cancel clears the game's pointer to the viewer at once, but the viewer is just
            // marked as killed in that frame, so its flags can still be read here.
            EXPECT_NE(viewer->GetFlags() & kActionFlagKilled, 0u) << "the viewer is killed";
            continue;
        }
        // The settings: the panel without the double-at-seven row, the message; cancel restores them.
        EXPECT_TRUE(Shown(kItemSettingsBasic));
        EXPECT_TRUE(Shown(kItemSettingsBasicValues));
        EXPECT_TRUE(Shown(kItemMessage));
        game->screen->difficulty = 1;
        game->screen->roundsChoice = 3;
        Frame();
        EXPECT_STREQ(game->opponentName, "nickname 1") << "the opponent follows the chosen level";
        Frame(Cancel());
        EXPECT_EQ(game->state, kStateTitle);
        // Cancel brings back the values from before the screen was entered, both 0, although the
        // level had already been followed by the opponent's name. The second visit changes the
        // rounds again and confirms, and there the 3 must stay.
        EXPECT_EQ(game->screen->difficulty, 0);
        EXPECT_EQ(game->screen->roundsChoice, 0);
        EXPECT_FALSE(Shown(kItemSettingsBasic));
        EXPECT_FALSE(Shown(kItemMessage));
        // Confirmed settings are kept.
        game->screen->titleCursor = 0;
        ChooseTitleEntry(1);
        game->screen->roundsChoice = 3;
        Frame(Confirm());
        EXPECT_EQ(game->state, kStateTitle);
        EXPECT_EQ(game->screen->roundsChoice, 3);
    }
}

TEST_F(HanafudaMenus, TheOverlayHidesTheShownItemsFreezesTheTableAndBringsThemBack) {
    ReachTitle();
    game->state = 14;
    game->screen->ShowItem(0, kItemMessage);
    // The message is put both on the screen and into shownItems. The second is the game's own
    // record, which lets the overlay hide the item and show it again when it closes.
    game->shownItems = ShownBit(kItemMessage);
    CCard& card = game->deck->cards[5];
    const float far[4] = {0.2f, 0.0f, 0.1f, 0.0f};
    card.MoveTo(far, 0.01f, 0, 0, 0, 1);
    Frame(kMenuButton);
    ASSERT_EQ(game->overlayOpen, 1);
    EXPECT_EQ(game->overlayStage, 1);
    EXPECT_FALSE(Shown(kItemMessage));
    const float before = card.position[0];
    for (int32_t f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(card.position[0], before) << "the cards stand still under the overlay";
    // Entry 1 shows the settings read-only; cancel goes back to the list.
    Frame(Confirm());
    for (int32_t f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(game->overlayStage, 1) << "the choice blinks first";
    // Twenty frames are still within the blink and 35 are past it, so the settings must appear
    // somewhere between the two checks.
    for (int32_t f = 0; f < 15; ++f) Frame();
    ASSERT_EQ(game->overlayStage, 2);
    EXPECT_TRUE(Shown(kItemPointsHeld));
    EXPECT_TRUE(Shown(kItemSettingsBasic));
    {
        CFont font;
        // The font exists just in this block, so the global pointer is set for one frame and
        // cleared again before the font is destroyed.
        g_pFont = &font;
        Frame();
        g_pFont = nullptr;
        ASSERT_GE(font.m_prints, 1);
        // The font keeps its latest prints in a ring of eight, so the last one sits at (m_prints -
        // 1) % 8: after 11 prints that is slot 2. The assertion before it rules out a negative
        // index when nothing was printed.
        const CFont::PrintRecord& hint = font.m_recent[(font.m_prints - 1) % 8];
        EXPECT_STREQ(hint.text, "<Action:Button_Circle@UI>戻る");
        EXPECT_EQ(hint.x, 990);
        EXPECT_EQ(hint.y, 500);
    }
    Frame(Cancel());
    EXPECT_EQ(game->overlayStage, 1);
    EXPECT_FALSE(Shown(kItemSettingsBasic));
    // Cancel on the list closes the overlay and restores the message window.
    Frame(Cancel());
    EXPECT_EQ(game->overlayOpen, 0);
    EXPECT_EQ(game->overlayStage, 0);
    EXPECT_TRUE(Shown(kItemMessage));
    Frame();
    EXPECT_NE(card.position[0], before) << "the cards move again";
    // "Close" (the fourth entry) does the same.
    Frame(kMenuButton);
    // Reopening the overlay starts with the cursor on the first entry, so three presses reach the
    // fourth. Each press is released, or the cursor would not take the next one as new.
    for (int32_t i = 0; i < 3; ++i) Press(kPadMenuDown);
    EXPECT_EQ(game->overlayCursor, 3);
    Frame(Confirm());
    for (int32_t f = 0; f < 35; ++f) Frame();
    EXPECT_EQ(game->overlayOpen, 0);
    EXPECT_TRUE(Shown(kItemMessage));
}

TEST_F(HanafudaMenus, TheTitleMenuIsNotOfferedOutsideTheTable) {
    ReachTitle();
    Frame(kMenuButton);
    EXPECT_EQ(game->overlayOpen, 0) << "no overlay on the title";
    game->state = kStateRetry;
    Frame(kMenuButton);
    EXPECT_EQ(game->overlayOpen, 0);
}

// The six lines move step from 0 to 6, and the frame after that settles the match and reaches 7. A
// line appears after kResultLineFrames or at once on confirm, but from step 7 on time alone
// changes nothing, as the 200 idle frames show.
TEST_F(HanafudaMenus, TheResultRevealsALineEvery76FramesOrAtConfirmAndWaitsForConfirmAfterTheSettlement) {
    struct Case {
        int32_t held, basicWins;
        bool wantRefusal;  // fewer than 200 points held afterwards: the refusal message stays up
    };
    // Each match is won by (2 - 1) * 10 = 10 points. The player with 100 ends at 110, still below
    // 200, and gets the refusal; those with 1000 do not. Starting from four basic wins, the first
    // row reaches five and brings up the notice.
    const Case kCases[] = {{1000, 4, false}, {100, 0, true}, {1000, 0, false}};
    ReachTitle();
    for (const Case& c : kCases) {
        SetHeld(c.held);
        save->WriteS32(kHanafudaBasicWinsAt, c.basicWins);
        game->screen->HideItem(0, kItemMessage);
        EndMatch(1, 10, 2, 1);
        // EndMatch places the match right before its settlement, so step and timer are set back to
        // 0 to play the reveal from its first line.
        game->step = 0;
        game->timer = 0;
        for (int32_t item : {kItemName0, kItemName1, kItemDealer0, kItemMonth, kItemSakeLamp})
            game->screen->ShowItem(0, item);
        Frame();
        EXPECT_TRUE(Shown(kItemResult));
        EXPECT_EQ(game->step, 1);
        // The first frame has already led to step 1. These kResultLineFrames - 1 frames must not
        // move it on, and the single frame after them must.
        for (int32_t f = 1; f < kResultLineFrames; ++f) Frame();
        EXPECT_EQ(game->step, 1);
        Frame();
        EXPECT_EQ(game->step, 2) << "76 frames reveal the next line";
        Frame(Confirm());
        EXPECT_EQ(game->step, 3) << "confirm reveals it at once";
        Frame(Confirm());
        Frame(Confirm());
        Frame(Confirm());
        EXPECT_EQ(game->step, 6);
        Frame();
        EXPECT_EQ(game->step, 7);
        EXPECT_EQ(Shown(kItemMessage), c.basicWins == 4) << "the advanced level's notice";
        EXPECT_EQ(game->advancedOpenedNow, c.basicWins == 4 ? 1 : 0);
        for (int32_t f = 0; f < 200; ++f) Frame();
        ASSERT_EQ(game->state, kStateMatchResult) << "the result waits for confirm";
        // A card is put into one hand slot and one field slot by hand, so that the checks below
        // can tell a cleared table from one that was empty all along.
        game->table->HandSlot(0, 0)->card = &game->deck->cards[0];
        game->table->field[3].card = &game->deck->cards[1];
        Frame(Confirm());
        ASSERT_EQ(game->state, kStateRetry);
        EXPECT_FALSE(Shown(kItemResult));
        EXPECT_EQ(Shown(kItemMessage), c.wantRefusal) << c.held;
        EXPECT_EQ(game->shownItems, c.wantRefusal ? ShownBit(kItemMessage) : 0u);
        EXPECT_EQ(game->advancedOpenedNow, 0);
        for (int32_t item : {kItemName0, kItemName1, kItemDealer0, kItemMonth, kItemSakeLamp})
            EXPECT_FALSE(Shown(item)) << item;
        EXPECT_EQ(game->players[0], nullptr);
        EXPECT_EQ(game->table->HandSlot(0, 0)->card, nullptr) << "the table is cleared";
        EXPECT_EQ(game->table->field[3].card, nullptr);
    }
}

TEST_F(HanafudaMenus, TheRetryWindowRefusesAnotherMatchBelow200PointsAndEitherReturnsToTheTitleOrLeaves) {
    ReachTitle();
    SetHeld(100);
    game->state = kStateRetry;
    game->step = 0;
    game->round = 5;
    game->screen->ShowItem(0, kItemMessage);
    Frame(Confirm());
    EXPECT_EQ(game->choiceStage, 0) << "play again is refused below 200 points";
    // The message is emptied before drawing, so a text found afterwards was set by this very draw.
    // The screens are drawn in scene pass 22, and the pass goes back to 0 so that the frames that
    // follow are not affected.
    auto drawRetry = [&] {
        game->screen->message = nullptr;
        SceneCameras.currentPass = 22;
        action->Draw();
        SceneCameras.currentPass = 0;
    };
    drawRetry();
    EXPECT_STREQ(game->screen->message, "持ち点が200点より少ないので勝負できません。") << "the window says why";
    Frame(kPadMenuDown);
    EXPECT_EQ(game->retryCursor, 1);
    EXPECT_FALSE(Shown(kItemMessage));
    drawRetry();
    EXPECT_EQ(game->screen->message, nullptr) << "quitting needs no reason";
    Frame(kPadMenuUp);
    EXPECT_EQ(game->retryCursor, 0);
    EXPECT_TRUE(Shown(kItemMessage)) << "the refusal shows again on play again";
    // With enough points, play again goes back to the title menu.
    SetHeld(500);
    Frame(Confirm());
    EXPECT_EQ(game->choiceStage, 1);
    FramesUntilStateLeaves(kStateRetry, 40);
    ASSERT_EQ(game->state, kStateTitle);
    EXPECT_EQ(game->round, 1);
    EXPECT_TRUE(Shown(kItemPointsHeld));
    // Quit: the leaving step fades and ends the mission after 181 frames.
    game->state = kStateRetry;
    game->step = 0;
    Frame(kPadMenuDown);
    Frame(Confirm());
    FramesUntilStateLeaves(kStateRetry, 35);
    EXPECT_EQ(game->step, 1);
    for (int32_t f = 0; f < 200 && game->leaving == 0; ++f) Frame();
    EXPECT_EQ(game->leaving, 1);
}

// The blink advances with drawing, and the menus are not drawn while the pause root exists. Sixty
// frames therefore change nothing, although fewer than 40 are enough once the root has been
// destroyed, and the choice made before the pause still takes effect.
TEST_F(HanafudaMenus, TheScreensAndTheirBlinkWaitWhileThePauseScreensAreUp) {
    ReachTitle();
    CActionBase* pauseRoot = CreateAction(kPauseRootMinigameId, nullptr);
    ASSERT_NE(pauseRoot, nullptr);
    Frame(Confirm());
    for (int32_t f = 0; f < 60; ++f) Frame();
    EXPECT_EQ(game->state, kStateTitle) << "the choice blinks only while drawn";
    pauseRoot->DestroyNow();
    FramesUntilStateLeaves(kStateTitle, 40);
    EXPECT_EQ(game->state, kStateFirstVisit);
}

// The viewer can go away without the player pressing cancel. The next frame has to notice this,
// return to the title and leave no pointer to the destroyed viewer behind.
TEST_F(HanafudaMenus, ARulePictureBookClosedFromElsewhereGivesTheTitleBack) {
    ReachTitle();
    ChooseTitleEntry(2);
    ASSERT_EQ(game->state, kStateRulePages);
    ASSERT_NE(game->pageViewer, nullptr);
    game->pageViewer->DestroyNow();
    Frame();
    EXPECT_EQ(game->state, kStateTitle);
    EXPECT_EQ(game->pageViewer, nullptr);
}

TEST_F(HanafudaMenus, TheTableKnowsThePlayerByTheProtagonistsFullName) {
    const int32_t protagonist = game->protagonist;
    ASSERT_GE(protagonist, 0);
    ASSERT_LT(protagonist, 4);
    const char* saved = ProtagonistFullNameTexts[protagonist];
    ProtagonistFullNameTexts[protagonist] = "Player Fullname";
    action->DestroyNow();
    action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
    ASSERT_NE(action, nullptr);
    game = action->game;
    // The table entry is put back before the names are checked, so the test also shows that the
    // name was taken at creation and does not follow the table later.
    ProtagonistFullNameTexts[protagonist] = saved;
    EXPECT_STREQ(game->playerName, "Player Fullname");
    EXPECT_STREQ(game->opponentName, "nickname 0");
}

}  // namespace

namespace {

TEST_F(HanafudaMenus, ThePointerPicksADealerCardAndLeftOrRightSwitches) {
    hanafuda_test::PointerInput pointer;
    ReachTitle();
    pointer.Activate();
    game->state = kStateDealerChoice;
    Frame();  // the two cards are drawn
    ASSERT_EQ(game->dealerPick, 0);
    struct Step {
        int32_t x, y, wantPick;
    };
    // The cards' boxes: 94 x 141 at x 514 and 652 from y 244.
    for (const Step& s : {Step{700, 300, 1}, Step{560, 300, 0}, Step{400, 300, 0}, Step{660, 250, 1}}) {
        pointer.PointAt(s.x, s.y);
        Frame();
        EXPECT_EQ(game->dealerPick, s.wantPick) << s.x << "," << s.y;
    }
    // The pointer still rests on the second card, so it is switched off before the left key is
    // tried; the change back to card 0 then comes from the key alone.
    pointer.Activate(false);
    Press(kPadMenuLeft);
    EXPECT_EQ(game->dealerPick, 0);
}

TEST_F(HanafudaMenus, ADrawnOutDeckIsLaidAgainSoTheDealerChoiceCanDraw) {
    ReachTitle();
    // DrawNext returns null once the deck is used up, which ends the loop with no card left for
    // the dealer choice.
    while (game->deck->DrawNext() != nullptr) {
    }
    game->state = kStateDealerChoice;
    Frame();
    Frame();
    ASSERT_EQ(game->stepStarted, 1);
    ASSERT_NE(game->dealerCards[0], nullptr);
    ASSERT_NE(game->dealerCards[1], nullptr);
    EXPECT_NE(game->dealerCards[0]->month, game->dealerCards[1]->month);
    EXPECT_LT(game->deck->drawnCount, 10) << "the two dealer cards come off a fresh deck";
}

TEST_F(HanafudaMenus, AnOverlayOpenedAsTheDealerChoiceBeginsKeepsItsQuestionHiddenUntilItCloses) {
    ReachTitle();
    game->deck->Shuffle(kDeckPosition);
    game->state = kStateDealerChoice;
    // The menu button arrives in the very frame in which the choice starts and wants to show its
    // question. The question therefore has to be remembered for later instead of going up over the
    // overlay.
    game->stepStarted = 0;
    Frame(kMenuButton);
    ASSERT_EQ(game->overlayOpen, 1);
    ASSERT_EQ(game->stepStarted, 1) << "the choice's first frame ran under the opening overlay";
    EXPECT_FALSE(Shown(kItemMessage)) << "the question stays under the overlay";
    Frame();
    EXPECT_FALSE(Shown(kItemMessage));
    Frame(Cancel());
    ASSERT_EQ(game->overlayOpen, 0);
    EXPECT_TRUE(Shown(kItemMessage)) << "closing the overlay brings the question back";
}

TEST_F(HanafudaMenus, TheDealerScreensFrameTheChosenCardAndNameBothMonthsAndTheDealerOnceTheCardsHaveTurned) {
    static const char* const kMonthLabels[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                                 "七月", "八月", "九月", "十月", "十一月", "十二月"};
    struct Case {
        int32_t pick;
        bool frameLoaded;  // the frame picture is among the loaded textures when the visit sets up
    };
    // The third case leaves the frame picture out, and the choice must then work as before with no
    // card framed.
    constexpr Case kCases[] = {{0, true}, {1, true}, {1, false}};
    static const uint8_t kTexel[4] = {1, 2, 3, 4};
    constexpr uint32_t kGameTextureRegistry = 1u << 28;  // the games' pictures are registered in registry 1
    for (const Case& c : kCases) {
        // A fresh visit for each case, so that its set-up looks the frame picture up by name.
        manager.DestroyAll();
        auto graphics = std::make_unique<zelk_test::ScopedGraphics>();
        uint32_t frame = 0;
        if (c.frameLoaded) {
            frame = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049,
                                            vqd::gs_make_name_key("mg_hanafuda_waku01_always"), kGameTextureRegistry, kTexel,
                                            nullptr);
            ASSERT_NE(frame, 0u);
        }
        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        game = action->game;
        ReachTitle();
        // The create call returns the texture's number plus one, which leaves 0 free for failure,
        // so the number the game stores is one lower than the returned value.
        const uint32_t frameTexture = c.frameLoaded ? frame - 1 : kNoTexture;
        ASSERT_EQ(game->frameTexture, frameTexture) << c.pick << " " << c.frameLoaded;
        game->deck->Shuffle(kDeckPosition);
        game->state = kStateDealerChoice;
        game->stepStarted = 0;
        Frame();
        // The two card pointers are kept here so that the frame, the month labels and the dealer
        // can be compared with the same cards after the state has changed.
        CCard* const cards[2] = {game->dealerCards[0], game->dealerCards[1]};
        ASSERT_NE(cards[0], nullptr);
        ASSERT_NE(cards[1], nullptr);
        if (c.pick == 1) Press(kPadMenuRight);
        Frame();
        const CHanafudaScreen& screen = *game->screen;
        const CCard* const wantFramed = c.frameLoaded ? cards[c.pick] : nullptr;
        EXPECT_EQ(screen.dealerFrame.card, wantFramed) << c.pick;
        if (wantFramed != nullptr) {
            EXPECT_EQ(screen.dealerFrame.texture, frameTexture);
            EXPECT_FLOAT_EQ(screen.dealerFrame.width, 95.0f);
            EXPECT_FLOAT_EQ(screen.dealerFrame.height, 140.0f);
        }
        ASSERT_NE(screen.message, nullptr);
        EXPECT_STREQ(screen.message, "親を決定します。どちらか選択してください。");
        Frame(Confirm());
        ASSERT_EQ(game->state, kStateDealerShown);
        Frame();
        EXPECT_EQ(screen.dealerFrame.card, wantFramed) << "the frame stays on the chosen card";
        EXPECT_STREQ(screen.dealerMonths[0], "") << "the months wait for the cards to turn";
        EXPECT_EQ(screen.message, nullptr);
        for (int32_t f = 0; f < 100 && !game->deck->AreAllIdle(); ++f) Frame();
        Frame();
        ASSERT_EQ(game->state, kStateDealerShown);
        // Months count from 0, so month 0 takes the first label. Each label belongs to the card in
        // the same position, whichever of them was picked.
        for (int32_t i = 0; i < 2; ++i) EXPECT_STREQ(screen.dealerMonths[i], kMonthLabels[cards[i]->month]) << i;
        ASSERT_NE(screen.message, nullptr);
        EXPECT_STREQ(screen.message, game->dealer == 0 ? "あなたが親です。" : "相手が親です。");
        EXPECT_EQ(game->dealer, cards[c.pick]->month < cards[1 - c.pick]->month ? 0 : 1);
        // The game goes first, while the graphics it uses still exist. The two pointers are
        // cleared because their objects are gone, and the texture is released before the graphics
        // that hold it are torn down.
        manager.DestroyAll();
        action = nullptr;
        game = nullptr;
        if (frame != 0) vqd::cgs_texture_release(frame);
        graphics.reset();
    }
}

}  // namespace

/*
 * Checks the blackjack menu, the rule pages and the dealer's talk lines. The menu tests create the
 * windows, open one kind and read the result back from the select window, so CreateWindows has to
 * succeed before Open. The rule page test writes its pictures to disk first and then runs frames
 * by hand until the pages may close. The talk tests hang a CMsgPlay of their own on the host's
 * talkPlayer, and what a call did shows in the host's request fields, the player's flags and the
 * talk window's counts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_turn_page.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/13BlackJack/blackjack_dealer_talk.h"
#include "src/minigame/13BlackJack/blackjack_game_menu.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/src/minigame/13BlackJack/blackjack_texts_fixture.h"

namespace {

namespace bj = mng_blackjack;

TEST(BlackjackGameMenu, EachKindSitsAtItsPlaceWithItsHeightAndItems) {
    // firstY fits -(items - 1) x 20 in each row: three items give -40, two give -20, four give
    // -60. The heights follow no such single sum, since 3 x 40 + 36 would be 156 and not 160, so
    // each one is written out.
    struct Case {
        int32_t kind;
        uint32_t items;
        float height;
        float firstY;
        const char* lastText;
    };
    const Case cases[] = {
        {bj::kMenuChallenge, 3, 160.0f, -40.0f, "やめる"},
        {bj::kMenuContinue, 2, 116.0f, -20.0f, "やめる"},  // two items x 40 + 36
        {bj::kMenuCourses, 4, 200.0f, -60.0f, "J/Q/Kのカード無し"},
    };
    for (const Case& c : cases) {
        bj::CBJGameMenu menu;
        ASSERT_EQ(menu.CreateWindows(), 1);
        menu.Open(c.kind);
        EXPECT_EQ(menu.itemCount, c.items) << c.kind;
        EXPECT_EQ(menu.select->m_height, c.height) << c.kind;
        EXPECT_EQ(menu.select->m_x, 650.0f);
        EXPECT_EQ(menu.select->m_y, 300.0f);
        EXPECT_EQ(menu.select->m_items[0].y, c.firstY) << c.kind;
        EXPECT_STREQ(menu.select->m_items[c.items - 1].text, c.lastText);
        // The slot behind the last item must be unused, or the menu would show an entry that
        // belongs to no choice. For the courses this reads m_items[4], so the window needs at
        // least five slots.
        EXPECT_FALSE(menu.select->m_items[c.items].used);
    }
}

// Each kind's items are its table's texts once a string table is bound, the built-in texts before.
TEST(BlackjackGameMenu, EachKindShowsItsBoundTableTextsElseTheBuiltIns) {
    struct Case {
        int32_t kind;
        bool bound;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {bj::kMenuChallenge, false, {"チャレンジする", "通常のゲームを続ける", "やめる"}},
        {bj::kMenuChallenge, true, {"Take it", "Play on", "Leave"}},
        {bj::kMenuContinue, false, {"ゲームを続ける", "やめる"}},
        {bj::kMenuContinue, true, {"More", "Enough"}},
        {bj::kMenuCourses, false, {"通常のルール", "2/3/4のカード無し", "7/8/9のカード無し", "J/Q/Kのカード無し"}},
        {bj::kMenuCourses, true, {"Full deck", "No 2-4", "No 7-9", "No faces"}},
    };
    for (const Case& c : cases) {
        // The binding lives for one pass only: an unbound row after a bound one expects the
        // built-in texts again. Being declared before the menu, it is also destroyed after it.
        std::optional<zelk_test::BoundBlackjackTexts> texts;
        if (c.bound) texts.emplace();
        bj::CBJGameMenu menu;
        ASSERT_EQ(menu.CreateWindows(), 1);
        menu.Open(c.kind);
        ASSERT_EQ(menu.itemCount, c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_STREQ(menu.select->m_items[i].text, c.texts[i]) << c.kind << " bound " << c.bound;
    }
}

TEST(BlackjackGameMenu, OpeningPutsTheCursorBackOnTheFirstItemAndClearsTheDecision) {
    bj::CBJGameMenu menu;
    ASSERT_EQ(menu.CreateWindows(), 1);
    menu.Open(bj::kMenuContinue);
    // The cursor is set directly to the second of the two items, so the later checks for 0 can
    // only hold if Open resets it.
    menu.cursor = 1;
    menu.Decide();
    EXPECT_EQ(menu.decided, 1u);
    EXPECT_TRUE(menu.IsBlinking());
    EXPECT_FALSE(menu.HasClosed()) << "drawn until its blink has ended";
    // Draw is what runs the blink down, with no update call in between; 30 draws are enough to end
    // it and let the menu count as closed.
    for (int i = 0; i < 30; ++i) menu.Draw();
    EXPECT_TRUE(menu.HasClosed());
    menu.Open(bj::kMenuContinue);
    EXPECT_EQ(menu.cursor, 0u);
    EXPECT_EQ(menu.decided, 0u);
    EXPECT_EQ(menu.select->m_cursor, 0);
}

class BlackjackRulePages : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
    }
    // One frame by hand. The file loads are finished and handled before the viewer's update, so
    // the viewer can take up in the same frame what has just arrived.
    void Frame(CActionTurnPage* v) {
        files_->WaitAll();
        files_->Update();
        v->Update();
    }
};

TEST_F(BlackjackRulePages, TheFourRulePicturesLoadBeforeThePagesMayCloseAndCloseDestroysTheViewer) {
    for (uint32_t i = 0; i < 4; ++i)
        dir_.write("data/2d/picture/rule_blackjack" + std::to_string(i) + ".dds", zelk_test::small_dds(i + 1));
    bj::RulePages pages;
    EXPECT_FALSE(pages.CanClose()) << "no viewer yet";
    pages.Open();
    EXPECT_NE(pages.handle, 0);
    CActionTurnPage* viewer = bj::RulePages::Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsSetUp());
    char name[260] = {};
    // Pages count from 0, so 3 is the last of the four.
    ASSERT_TRUE(viewer->FormatPageName(3, name, sizeof name));
    EXPECT_NE(std::string(name).find("data/2d/picture/rule_blackjack"), std::string::npos) << name;
    EXPECT_FALSE(pages.CanClose()) << "nothing has arrived before a frame";
    // The limit of 40 frames turns a load that never ends into a failed check below instead of a
    // hang.
    for (int i = 0; i < 40 && !pages.CanClose(); ++i) Frame(viewer);
    EXPECT_TRUE(pages.CanClose());
    pages.Open();
    EXPECT_EQ(bj::RulePages::Viewer(), viewer) << "a second open keeps the one viewer";
    pages.Close();
    EXPECT_EQ(pages.handle, 0);
    // The viewer is asked for again because the local pointer must not be used once Close has
    // destroyed it.
    EXPECT_EQ(bj::RulePages::Viewer(), nullptr);
    pages.Next();  // nothing without a viewer
    EXPECT_FALSE(pages.CanClose());
}

}  // namespace

// ---- the dealer's talk

namespace {

class BlackjackDealerTalk : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        // The CMsgPlay is a local of the test body and is already gone when TearDown runs, so the
        // host must let go of it before DestroyAll.
        if (host != nullptr) host->talkPlayer = nullptr;  // the player is the test's
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CCCC* MakeHost() {
        host = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        return host;
    }
    CActionManager manager;
    CCCC* host = nullptr;
};

TEST_F(BlackjackDealerTalk, ANewLineCancelsTheRunningTalkFirstThenAsksForItsOwn) {
    ASSERT_NE(MakeHost(), nullptr);
    // The constructor looks up the host, so the host has to exist before the talk is built.
    bj::CDealerTalk talk;
    ASSERT_EQ(talk.host, host);
    CMsgPlay running(bj::kTalkTable, 2);
    running.state = 1;  // still opening: the host cancels it at its next step
    running.keepWindow = 0;
    host->talkPlayer = &running;
    EXPECT_TRUE(talk.IsOpen());
    // With a line running, Say keeps its window, asks the host to cancel it by its id and then
    // files the new request, with the prompt as both speaker and partner.
    talk.Say(bj::kTalkPrompt, 6);
    EXPECT_EQ(running.keepWindow, 1) << "the window stays up for the next line";
    EXPECT_EQ(host->cancelRequest, int32_t(bj::kTalkTable)) << "the talk of the running line was cancelled";
    EXPECT_EQ(host->m_lastTalk.speaker, int32_t(bj::kTalkPrompt));
    EXPECT_EQ(host->m_lastTalk.variant, 6);
    EXPECT_EQ(host->m_lastTalk.number, 2);
    EXPECT_EQ(host->m_lastTalk.partner, int32_t(bj::kTalkPrompt));
    EXPECT_EQ(talk.talkId, bj::kTalkPrompt);
    // No talk data here: the line waits as the host's pending talk.
    EXPECT_EQ(host->pendingSpeaker, int32_t(bj::kTalkPrompt));
    talk.HideWindow();
    EXPECT_EQ(running.keepWindow, 0);
    talk.Close();
    EXPECT_EQ(running.releaseFlag, 1);
    // The argument reads the other way round from the name: 1 hides the line and 0 shows it.
    talk.SetShown(1);
    EXPECT_EQ(running.visible, 0);
    EXPECT_EQ(running.active, 0);
    talk.SetShown(0);
    EXPECT_EQ(running.visible, 1);
    EXPECT_EQ(running.active, 1);
}

// Hiding and showing the running line send the talk window its command and set the player's flags: hidden
// resets the window (both counts 0), shown opens it once more, Hide closes it once, Show opens it once.
TEST_F(BlackjackDealerTalk, HidingAndShowingTheLineSendTheTalkWindowItsCommand) {
    ASSERT_NE(MakeHost(), nullptr);
    auto* window = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
    ASSERT_NE(window, nullptr);
    bj::CDealerTalk talk;
    CMsgPlay running(bj::kTalkTable, 2);
    host->talkPlayer = &running;
    enum Op { kSetHidden, kSetShown, kHide, kShow };
    // A value of -1 in active or keepWindow means that the call must leave the field as it was
    // preset.
    const struct {
        Op op;
        const char* what;
        int16_t openAfter;  // from two opens
        int32_t visible, active, keepWindow;
    } cases[] = {
        {kSetHidden, "SetShown(1)", 0, 0, 0, 0},
        {kSetShown, "SetShown(0)", 3, 1, 1, 1},
        {kHide, "Hide", 1, 0, -1, -1},
        {kShow, "Show", 3, 1, -1, -1},
    };
    for (const auto& c : cases) {
        window->openCount = 2;
        window->nameCount = 1;
        // The preset is the opposite of the expected value, so a call that leaves visible alone
        // fails. Show expects 1 and starts from 0.
        running.visible = 1 - c.visible;
        running.active = running.keepWindow = -1;  // Hide and Show leave these alone
        switch (c.op) {
        case kSetHidden: talk.SetShown(1); break;
        case kSetShown: talk.SetShown(0); break;
        case kHide: talk.Hide(); break;
        case kShow: talk.Show(); break;
        }
        EXPECT_EQ(window->openCount, c.openAfter) << c.what;
        // Only SetShown(1) resets the window and takes the name count to 0; Hide just lowers the
        // open count from 2 to 1.
        EXPECT_EQ(window->nameCount, c.op == kSetHidden ? 0 : 1) << c.what;
        EXPECT_EQ(running.visible, c.visible) << c.what;
        EXPECT_EQ(running.active, c.active) << c.what;
        EXPECT_EQ(running.keepWindow, c.keepWindow) << c.what;
    }
}

TEST_F(BlackjackDealerTalk, WithoutATalkHostOrARunningPlayerNothingHappens) {
    {
        // The manager is taken away before the talk is built, so the talk finds no host, and it is
        // put back before the block ends and the talk is destroyed.
        g_pActionManager = nullptr;
        bj::CDealerTalk talk;
        EXPECT_EQ(talk.host, nullptr);
        talk.Say(bj::kTalkMenu, 1);
        talk.Cancel();
        talk.Close();
        talk.SetShown(1);
        talk.Release();
        EXPECT_FALSE(talk.IsOpen());
        // Without a host the line given to Say is not remembered either.
        EXPECT_FALSE(talk.Said(bj::kTalkMenu, 1));
        g_pActionManager = &manager;
    }
    ASSERT_NE(MakeHost(), nullptr);
    bj::CDealerTalk talk;
    const int32_t before = host->m_talkRequests;
    talk.Cancel();
    talk.ShowWindow();
    EXPECT_EQ(host->cancelRequest, -1) << "nothing running: nothing cancelled";
    talk.Say(bj::kTalkResult, 3);
    EXPECT_EQ(host->m_talkRequests, before + 1) << "a line with nothing running is asked for at once";
    EXPECT_TRUE(talk.Said(bj::kTalkResult, 3));
}

}  // namespace

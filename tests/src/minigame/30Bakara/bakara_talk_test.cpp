// The dealer's lines at the baccarat table against a real talk host.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/minigame/30Bakara/dealer_talk.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"

namespace {

using mng_bakara::CDealerTalk;
using mng_bakara::kDealerSpeaker;

// Runs CDealerTalk against a real CCCC host. Each test gets a fresh manager, installed as
// g_pActionManager before the body runs, because the talk is never handed a host and has to find
// it through the global. A test plays a running line by pointing host->talkPlayer at its own
// CMsgPlay, then reads back the host's request fields and that player's flags.
class BakaraTalk : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        // The player is a local of the test body, already gone when TearDown runs, so the pointer
        // must be cleared before DestroyAll.
        if (host != nullptr) host->talkPlayer = nullptr;  // the player is the test's
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CCCC* MakeHost() {
        host = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        return host;
    }
    CActionManager manager;
    // Stays null in a test that never calls MakeHost, hence the check in TearDown.
    CCCC* host = nullptr;
};

TEST_F(BakaraTalk, ALineWithNothingPlayingIsAskedForWithoutCancellingAnything) {
    ASSERT_NE(MakeHost(), nullptr);
    CDealerTalk talk;
    EXPECT_EQ(talk.talkId, kDealerSpeaker);
    EXPECT_EQ(talk.line, 35);
    // Compared as a difference, so requests counted while the host was being made do not matter.
    const int32_t before = host->m_talkRequests;
    talk.Say(kDealerSpeaker, 33);
    EXPECT_EQ(host->m_talkRequests, before + 1);
    EXPECT_EQ(host->cancelRequest, -1);
    EXPECT_EQ(host->m_lastTalk.speaker, kDealerSpeaker);
    EXPECT_EQ(host->m_lastTalk.variant, 33);
    EXPECT_EQ(host->m_lastTalk.number, 2);
    EXPECT_EQ(host->m_lastTalk.partner, kDealerSpeaker);
    // With no player to ask, the number comes from the talk's own record of the last Say.
    EXPECT_EQ(talk.CurrentLine(), 33) << "the sequence ends line 33 by itself";
    EXPECT_FALSE(talk.IsTalking());
}

TEST_F(BakaraTalk, ANewLineCancelsTheRunningOneAndTheFlagsReachThePlayer) {
    ASSERT_NE(MakeHost(), nullptr);
    CDealerTalk talk;
    CMsgPlay running(uint32_t(kDealerSpeaker), 3);
    running.state = 1;
    // Starts at 0 so that the 1 seen after Say can only have been written by Say.
    running.keepWindow = 0;
    host->talkPlayer = &running;
    EXPECT_TRUE(talk.IsTalking());
    talk.Say(kDealerSpeaker, 4);
    EXPECT_EQ(running.keepWindow, 1);
    EXPECT_EQ(host->cancelRequest, kDealerSpeaker);
    EXPECT_EQ(talk.CurrentLine(), 4);
    talk.SetContinue(0);
    EXPECT_EQ(running.keepWindow, 0);
    talk.SetContinue(1);
    EXPECT_EQ(running.keepWindow, 1);
    talk.RequestEnd();
    EXPECT_EQ(running.releaseFlag, 1);
}

// Mode 1 steps the talk back while the camera looks aside (window command 6), any other brings it back
// (command 0): the player's window, continue and active words follow.
TEST_F(BakaraTalk, TheModeSendsTheWindowItsCommandAndSetsThePlayersWords) {
    ASSERT_NE(MakeHost(), nullptr);
    auto* window = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
    ASSERT_NE(window, nullptr);
    CDealerTalk talk;
    CMsgPlay running(uint32_t(kDealerSpeaker), 3);
    host->talkPlayer = &running;
    const struct {
        int32_t flag;
        int16_t openAfter;  // from two opens
        int32_t names, shown;
    } cases[] = {{1, 0, 0, 0}, {0, 3, 1, 1}, {2, 3, 1, 1}};
    for (const auto& c : cases) {
        window->openCount = 2;
        window->nameCount = 1;
        // Each word starts at the opposite of its expected value, so a SetMode that wrote nothing
        // would fail.
        running.visible = running.keepWindow = running.active = 1 - c.shown;
        talk.SetMode(c.flag);
        EXPECT_EQ(window->openCount, c.openAfter) << c.flag;
        EXPECT_EQ(window->nameCount, c.names) << c.flag;
        EXPECT_EQ(running.visible, c.shown) << c.flag;
        EXPECT_EQ(running.keepWindow, c.shown) << c.flag;
        EXPECT_EQ(running.active, c.shown) << c.flag;
    }
}

TEST_F(BakaraTalk, EveryOperationIsHarmlessWithoutTheTalkSystem) {
    // Two separate gaps: no manager at all, then a manager that holds no host.
    for (bool withManager : {false, true}) {
        g_pActionManager = withManager ? &manager : nullptr;
        CDealerTalk talk;
        talk.Say(kDealerSpeaker, 7);
        talk.Cancel();
        talk.RequestEnd();
        talk.SetContinue(0);
        talk.SetMode(1);
        talk.Release();
        EXPECT_FALSE(talk.IsTalking());
        EXPECT_EQ(talk.CurrentLine(), 7);
    }
    g_pActionManager = &manager;
}

}  // namespace

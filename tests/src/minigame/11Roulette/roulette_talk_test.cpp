/*
 * Drives the dealer's talk task frame by frame against a bare CCCC service whose fields the tests
 * set by hand. A talk counts as running while talkPlayer is non-null and as held back while
 * talkBlockCount is above zero; m_talkRequests shows how often the task asked. Start picks the
 * conversation, PostUpdate advances the task, and IsIdle tells the table it may go on. The first
 * tests use the task alone, the last one a whole table whose game task waits on it.
 */
#include "src/minigame/11Roulette/roulette_talk.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_task_main.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/bare_conversation.h"

using namespace mng_roulette;

namespace {

class RouletteTalk : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(service, nullptr);
        service->state = kCCCCStateReady;
        task = new CRouletteTaskTalk;
        ASSERT_TRUE(tasks.Add(task));
    }
    void TearDown() override {
        // The task goes while the manager and service still exist, and the global is cleared last
        // because the manager it points to dies with the fixture.
        tasks.DeleteAll();
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager manager;
    CCCC* service = nullptr;
    CBilliardTaskList tasks;
    CRouletteTaskTalk* task = nullptr;
};

TEST_F(RouletteTalk, ABlockedTalkIsAskedForFrameAfterFrameUntilTalksAreAllowed) {
    service->talkBlockCount = 1;  // a heat action, a caption or another talk
    task->Start(kRouletteTalkFarewellNoChips);
    for (int f = 0; f < 50; ++f) tasks.PostUpdate();
    EXPECT_FALSE(task->IsIdle()) << "the table waits with it";
    EXPECT_EQ(service->m_talkRequests, 0);
    service->talkBlockCount = 0;
    tasks.PostUpdate();
    ASSERT_EQ(service->m_talkRequests, 1);
    EXPECT_EQ(service->m_lastTalk.speaker, kRouletteDealerSpeaker);
    EXPECT_EQ(service->m_lastTalk.variant, kRouletteTalkFarewellNoChips) << "the kind is the entry";
    EXPECT_EQ(service->m_lastTalk.number, kRouletteDealerTalkGroup);
    EXPECT_EQ(service->m_lastTalk.partner, kRouletteDealerSpeaker);
    EXPECT_FALSE(task->IsIdle());
}

TEST_F(RouletteTalk, TheTaskIsIdleOnTheFirstFrameTalksAreAllowedAfterTheConversation) {
    task->Start(kRouletteTalkGreeting);
    tasks.PostUpdate();
    ASSERT_EQ(service->m_talkRequests, 1);
    // The conversation runs (only its presence is read), then closes while talks are still held back a while.
    int conversation = 0;
    // The cast pointer only has to be non-null; it refers to a local, so it must be cleared before
    // the test returns.
    service->talkPlayer = reinterpret_cast<CMsgPlay*>(&conversation);
    for (int f = 0; f < 10; ++f) tasks.PostUpdate();
    EXPECT_FALSE(task->IsIdle());
    service->talkPlayer = nullptr;
    // No update runs between clearing talkPlayer and raising the block, so the task never sees a
    // free frame early and has to stay busy through the next ten.
    service->talkBlockCount = 1;
    for (int f = 0; f < 10; ++f) tasks.PostUpdate();
    EXPECT_FALSE(task->IsIdle());
    service->talkBlockCount = 0;
    tasks.PostUpdate();
    EXPECT_TRUE(task->IsIdle());
    EXPECT_EQ(service->m_talkRequests, 1) << "asked once";
}

// On a stage without a talk system the dealer is asked for frame after frame, for a second; a talk system
// that turns up in that second gets the request, one that never does leaves the table to go on alone.
TEST(RouletteTalkAlone, WithoutATalkSystemTheDealerIsAskedForASecondAndThenNotWaitedFor) {
    // The fields idle and requests are the state expected after the whole loop, not at the frame
    // the talk system appears.
    struct Case {
        const char* what;
        int32_t appearsAt;  // frame the talk system is created, -1 never
        bool idle;
        int32_t requests;
    } cases[] = {
        {"never there", -1, true, 0},
        {"there after half a second", 30, false, 1},
        {"there on the last frame asked", kRouletteTalkSystemWait - 1, false, 1},
    };
    for (const Case& c : cases) {
        CActionManager manager;
        g_pActionManager = &manager;
        CBilliardTaskList tasks;
        auto* task = new CRouletteTaskTalk;
        ASSERT_TRUE(tasks.Add(task));
        task->Start(kRouletteTalkGreetingEvent);
        CCCC* service = nullptr;
        // Running three times the wait shows that the time limit no longer ends the task once its
        // request has been made.
        for (int32_t f = 0; f < 3 * kRouletteTalkSystemWait; ++f) {
            // Checked before this frame's update, when one fewer than kRouletteTalkSystemWait
            // updates have run, so the task must not have given up yet.
            if (f == kRouletteTalkSystemWait - 1) { EXPECT_FALSE(task->IsIdle()) << c.what << ": still asking"; }
            if (f == c.appearsAt) {
                service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
                ASSERT_NE(service, nullptr);
                service->state = kCCCCStateReady;
                int conversation = 0;
                service->talkPlayer = reinterpret_cast<CMsgPlay*>(&conversation);  // a conversation that goes on
                // The single request must come from this update, since talks are blocked from the
                // next frame to the end of the loop.
                tasks.PostUpdate();
                service->talkPlayer = nullptr;
                service->talkBlockCount = 1;  // and talks then held back
                // Skips the ordinary update below, keeping one PostUpdate per frame.
                continue;
            }
            tasks.PostUpdate();
        }
        EXPECT_EQ(task->IsIdle(), c.idle) << c.what;
        EXPECT_EQ(service != nullptr ? service->m_talkRequests : 0, c.requests) << c.what;
        tasks.DeleteAll();
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
}

class RouletteDealer : public roulette_test::RouletteTest {};

// The visit waits for the dealer's greeting, held back as long as talks are blocked; event visits have their
// own greeting.
TEST_F(RouletteDealer, TheVisitWaitsForTheGreetingWhileTalksAreBlocked) {
    struct Case { const char* what; bool event; int32_t entry; };
    for (const Case& c : {Case{"a visit", false, kRouletteTalkGreeting}, Case{"an event visit", true, kRouletteTalkGreetingEvent}}) {
        SCOPED_TRACE(c.what);
        // Written in both passes and before Create, so neither pass depends on the flag left by
        // the other.
        Flag(kRouletteEventFlag, c.event ? 1 : 0);
        CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(service, nullptr);
        service->state = kCCCCStateReady;
        service->talkBlockCount = 1;
        ASSERT_NE(Create(), nullptr);
        ArriveGoodFiles();
        CRouletteTaskGame* game = main->game;
        for (int f = 0; f < 200; ++f) {
            // The talk system flushes queued flags every frame in play; here the loop does it so
            // that the dealer may speak.
            CScenarioState::FlushQueuedFlags();
            Frame();
        }
        EXPECT_TRUE(game->IsInState(&CRouletteTaskGame::WaitGreeting));
        EXPECT_EQ(service->m_talkRequests, 0);
        service->talkBlockCount = 0;
        // A few frames are enough because talkPlayer stays null: with the block at zero, the task
        // finds the conversation over soon after asking.
        for (int f = 0; f < 5 && !game->IsInState(&CRouletteTaskGame::NextRound); ++f) {
            CScenarioState::FlushQueuedFlags();
            Frame();
        }
        EXPECT_TRUE(game->IsInState(&CRouletteTaskGame::NextRound));
        ASSERT_EQ(service->m_talkRequests, 1);
        EXPECT_EQ(service->m_lastTalk.variant, c.entry);
        Destroy();
        // Removed after the table that uses it, so the next pass starts with a new service and a
        // request count of its own.
        service->DestroyNow();
    }
}

}  // namespace

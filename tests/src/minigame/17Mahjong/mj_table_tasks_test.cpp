#include "src/minigame/17Mahjong/mj_table_tasks.h"

#include <gtest/gtest.h>

#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

constexpr MjTaskOps kBareRootOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A table main task that only holds the table tasks (it waits in its delay state).
class MjTableTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 5;
        MjTaskSystemInit();
        root = MjTaskCreateRoot(&kBareRootOps, 8);
        main = MjCreateTableMainTask(root);
        ASSERT_NE(main, nullptr);
        main->state = kMjTableDelay;
        main->delay = 1 << 30;
        g_MjTable.phase = kMjPhaseHand;
    }
    void TearDown() override {
        MjTaskSystemShutdown();
        MjTableReset();
        g_Random15State = 0;
    }
    void* root = nullptr;
    MjTableMainTask* main = nullptr;
};

TEST_F(MjTableTasksTest, TwoBannersCreatedInOneFramePlayOneAfterTheOther) {
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRiichi), 1), nullptr);
    auto* second = static_cast<MjTableTask*>(MjStartBanner(MjTaskWord(kMjBannerRiichi), 2));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(MjTicketsBusy());
    ASSERT_TRUE(MjPushCommand(kMjCommandMatchOver, 0, 0));
    int32_t frames = 0;
    while (g_MjTable.ticketServing < 1 && frames < 1000) {
        MjTaskRunUpdate();
        ++frames;
        // The second shows nothing while the first plays (it starts in the pass the first one ends in).
        if (g_MjTable.ticketServing < 1) ASSERT_EQ(second->state, 0) << frames;
        ASSERT_EQ(MjPumpEvent(), 0) << frames;  // and the table waits for both
    }
    EXPECT_EQ(frames, 60 + 50);
    while (MjTicketsBusy() && frames < 1000) {
        MjTaskRunUpdate();
        ++frames;
    }
    EXPECT_EQ(frames, 2 * (60 + 50) - 1);  // the second starts in the frame the first one ends
    EXPECT_EQ(MjEventsQueued(), 1);
    MjPumpEvent();
    EXPECT_EQ(g_MjTable.phase, kMjPhaseMatchOver);
}

TEST_F(MjTableTasksTest, ABannerMadeWhileTheTableClosesEndsAtOnceAndReleasesItsTicket) {
    g_MjTable.phase = kMjPhaseIdle;
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRon, 0, 40), 0), nullptr);
    EXPECT_TRUE(MjTicketsBusy());
    MjTaskRunUpdate();
    EXPECT_FALSE(MjTicketsBusy());
    EXPECT_EQ(g_MjTable.ticketServing, 1);
}

TEST_F(MjTableTasksTest, ResettingTheTableTasksEndsThemAndRestartsTheTickets) {
    MjStartBanner(MjTaskWord(kMjBannerPon), 0);
    MjStartStickTask(2, 0);
    ASSERT_NE(g_MjTable.tasks[kMjSlotStickBase + 2], nullptr);
    MjTableTasksReset();
    EXPECT_FALSE(MjTicketsBusy());
    EXPECT_EQ(g_MjTable.ticketNext, 0);
    EXPECT_EQ(g_MjTable.tasks[kMjSlotStickBase + 2], nullptr);
    EXPECT_EQ(g_MjTable.tasks[kMjSlotMain], main);  // the main task itself stays
}

TEST_F(MjTableTasksTest, ARiichiStickStaysWhileTheSeatIsInRiichi) {
    g_MjTable.seatRound[1].riichiState = 2;
    void* stick = MjStartStickTask(1, 0);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(MjStartStickTask(1, 0), stick);  // one stick per seat
    for (int32_t r : {3, 4}) {
        g_MjTable.seatRound[1].riichiState = r;
        MjTaskRunUpdate();
        EXPECT_EQ(g_MjTable.tasks[kMjSlotStickBase + 1], stick) << r;
    }
    g_MjTable.seatRound[1].riichiState = 0;
    MjTaskRunUpdate();
    EXPECT_EQ(g_MjTable.tasks[kMjSlotStickBase + 1], nullptr);
}

TEST_F(MjTableTasksTest, TheHandOpeningSortsThePlayersHandAndGivesTheFirstIndicatorItsDora) {
    mj_test::SetHand(0, "9s1m5p2z3m8s4p6m7p1s2m9p1z");
    g_MjTable.humanSeat = 0;
    g_MjTable.deadWall[0] = MjKindToTileId(0, 0) + 3;  // 1m: the 2m are dora
    g_MjTable.tableReady = 1;
    ASSERT_NE(MjStartOpeningTask(), nullptr);
    for (int32_t i = 0; i < 1000 && MjTicketsBusy(); ++i) MjTaskRunUpdate();
    EXPECT_FALSE(MjTicketsBusy());
    const MjTileList& hand = g_MjTable.seatTiles[0].hand;
    for (int32_t i = 1; i < hand.count; ++i) EXPECT_LE(hand.entries[i - 1], hand.entries[i]) << i;
    EXPECT_EQ(g_MjTable.tiles[MjKindToTileId(0, 1)].doraValue, 1);
}

TEST_F(MjTableTasksTest, WithoutTheTableMainTaskNoTableTaskIsMadeAndNothingWaits) {
    MjTaskKill(main);
    EXPECT_EQ(MjStartBanner(MjTaskWord(kMjBannerPon), 0), nullptr);
    EXPECT_EQ(MjStartDrawTask(4, 1), nullptr);
    EXPECT_FALSE(MjTicketsBusy());
}

TEST_F(MjTableTasksTest, ThePlayersOwnRiichiBannerShakesThePadAndAComputersDoesNot) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
    struct Case {
        int32_t seat;
        bool shakes;
    };
    const Case cases[] = {{1, false}, {0, true}};
    for (const Case& c : cases) {
        Brix::reset_pad_vibration();
        MjStartBanner(MjTaskWord(kMjBannerRiichi), c.seat);
        MjTaskRunUpdate();
        EXPECT_EQ(Brix::vibration_state.slots[0].state == 6, c.shakes) << c.seat;
        for (int32_t i = 0; i < 200 && MjTicketsBusy(); ++i) MjTaskRunUpdate();
    }
    Brix::reset_pad_vibration();
    MjDeletePlayers();
}

}  // namespace

/*
 * Exercises the queued tasks of the mahjong table (banners, sticks, openings, draws, discards,
 * blinks, menus) by creating them under a real table main task and stepping the task system one
 * update at a time. Tasks that must not overlap hold tickets: MjTicketsBusy stays true until the
 * last ticket is served, and the tests use it as their clock. Results are read from shared
 * globals, chiefly g_MjTable, the display slots and the seat layout records, and from the HUD and
 * sound objects a test installs. Display moves advance in MjSlotsUpdate, apart from the task
 * updates, so a test that needs a tile's final position has to run both. The fixture rebuilds the
 * shared state before each test and takes it down afterwards.
 */
#include "src/minigame/17Mahjong/mj_table_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_constants.h"
#include "src/minigame/17Mahjong/mj_cutin.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_hud_layouts.h"
#include "tests/src/minigame/17Mahjong/mj_sheet_recorder.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// The root has no callbacks at all, so whatever happens during an update comes from the main task
// and its children.
constexpr MjTaskOps kBareRootOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A table main task that only holds the table tasks (it waits in its delay state).
class MjTableTasksTest : public ::testing::Test {
protected:
    // The order matters: the task system must exist before the root, and the root before the main
    // task that hangs from it. The random state gets a fixed value so that shuffles repeat from
    // run to run. A failed ASSERT here keeps the test body from running with a null main.
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 5;
        MjTaskSystemInit();
        root = MjTaskCreateRoot(&kBareRootOps, 8);
        main = MjCreateTableMainTask(root);
        ASSERT_NE(main, nullptr);
        main->state = kMjTableDelay;
        // 1 << 30 is over a billion updates, far more than a test runs, so the main task stays
        // parked in its delay while its children do their work.
        main->delay = 1 << 30;
        g_MjTable.phase = kMjPhaseHand;
        MjTileSlotsReset();
        g_MjCutInRequest = MjCutInRequest{};
    }
    // Tasks go first, while the players and the table they may refer to still exist. The hud and
    // soundPlayer pointers are cleared because they can point at members of this fixture, which is
    // destroyed right after TearDown, whereas g_MjTable lives on into the next test.
    void TearDown() override {
        MjTaskSystemShutdown();
        MjDeletePlayers();
        g_MjTable.hud = nullptr;
        g_MjTable.soundPlayer = nullptr;
        MjTileSlotsReset();
        MjTableReset();
        g_Random15State = 0;
    }
    // Stops in the update that serves the last ticket, or after 1000 updates without reporting
    // anything, so a test that depends on the tickets being done checks that itself. Tasks without
    // a ticket, such as a stick or the action menu, do not keep it running; with only those alive
    // it may run no update at all.
    void RunUntilIdle() {
        for (int32_t i = 0; i < 1000 && MjTicketsBusy(); ++i) MjTaskRunUpdate();
    }
    void* root = nullptr;
    // Kept so that tests can put the main task into a chosen state and call MjTableMainUpdate on
    // it directly, without waiting for the delay to run out.
    MjTableMainTask* main = nullptr;
    // Not connected by default: a test that wants to observe the HUD or the sounds stores the
    // address of hud or se in g_MjTable itself.
    mng_mahjong::CMj2D hud;
    mj_test::SheetRecorder sheets;  // every sheet answers ready
    mng_mahjong::CMjSE se;
};

// Tickets are served in the order they were taken: the first banner holds ticket 0 and the second
// ticket 1. A queued table command has to wait until both are done.
TEST_F(MjTableTasksTest, TwoBannersCreatedInOneFramePlayOneAfterTheOther) {
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRiichi), 1), nullptr);
    auto* second = static_cast<MjTableTask*>(MjStartBanner(MjTaskWord(kMjBannerRiichi), 2));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(MjTicketsBusy());
    ASSERT_TRUE(MjPushCommand(kMjCommandMatchOver, 0, 0));
    int32_t frames = 0;
    // ticketServing below 1 means ticket 0 is still being served, so this loop covers exactly the
    // first banner's life. The frame limit keeps a stuck ticket from hanging the test.
    while (g_MjTable.ticketServing < 1 && frames < 1000) {
        MjTaskRunUpdate();
        ++frames;
        // The second shows nothing while the first plays (it starts in the pass the first one ends in).
        if (g_MjTable.ticketServing < 1) { ASSERT_EQ(second->state, 0) << frames; }
        // The pump is also tried in the frame where the first banner ends. The second ticket is
        // open by then, so the result is still 0 and the command stays queued.
        ASSERT_EQ(MjPumpEvent(), 0) << frames;  // and the table waits for both
    }
    EXPECT_EQ(frames, 60 + 50);
    while (MjTicketsBusy() && frames < 1000) {
        MjTaskRunUpdate();
        ++frames;
    }
    // One banner takes 110 updates. The second already uses update 110, the one the first ends in,
    // so both are done after 110 + 109 = 219 rather than 220.
    EXPECT_EQ(frames, 2 * (60 + 50) - 1);  // the second starts in the frame the first one ends
    // The command pushed at the start is still waiting. With no ticket open, a single pump now
    // carries it out and changes the phase.
    EXPECT_EQ(MjEventsQueued(), 1);
    MjPumpEvent();
    EXPECT_EQ(g_MjTable.phase, kMjPhaseMatchOver);
}

// In the idle phase the banner is still created and still takes a ticket, but its first update
// ends it. ticketServing has to move from 0 to 1, because a ticket that is dropped without being
// served would block whatever holds the next one.
TEST_F(MjTableTasksTest, ABannerMadeWhileTheTableClosesEndsAtOnceAndReleasesItsTicket) {
    g_MjTable.phase = kMjPhaseIdle;
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRon, 0, 40), 0), nullptr);
    EXPECT_TRUE(MjTicketsBusy());
    MjTaskRunUpdate();
    EXPECT_FALSE(MjTicketsBusy());
    EXPECT_EQ(g_MjTable.ticketServing, 1);
}

// The reset covers a task with a ticket (the banner) and one kept in a table slot (the stick of
// seat 2). Numbering starts again at 0, and the slot pointer has to become null so that nobody
// follows it to an ended task.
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

// The stick looks at its seat's riichiState on each update: 3, 4 and 5 keep it, 0 ends it and
// empties its slot. A second start for the same seat hands back the existing task instead of
// laying another stick.
TEST_F(MjTableTasksTest, ARiichiStickStaysWhileTheSeatIsInRiichi) {
    g_MjTable.seatRound[1].riichiState = 2;
    void* stick = MjStartStickTask(1, 0);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(MjStartStickTask(1, 0), stick);  // one stick per seat
    for (int32_t r : {3, 4, 5}) {
        g_MjTable.seatRound[1].riichiState = r;
        MjTaskRunUpdate();
        EXPECT_EQ(g_MjTable.tasks[kMjSlotStickBase + 1], stick) << r;
    }
    g_MjTable.seatRound[1].riichiState = 0;
    MjTaskRunUpdate();
    EXPECT_EQ(g_MjTable.tasks[kMjSlotStickBase + 1], nullptr);
}

TEST_F(MjTableTasksTest, TheHandOpeningSortsThePlayersHandAndGivesTheFirstIndicatorItsDora) {
    // Thirteen tiles in deliberately mixed order, so the ascending check at the end can hold only
    // if the opening really sorted them.
    mj_test::SetHand(0, "9s1m5p2z3m8s4p6m7p1s2m9p1z");
    g_MjTable.humanSeat = 0;
    // The + 3 picks the fourth copy of 1m, so the indicator is a different tile from the 1m in the
    // hand.
    g_MjTable.deadWall[0] = MjKindToTileId(0, 0) + 3;  // 1m: the 2m are dora
    g_MjTable.tableReady = 1;
    g_MjTable.soundPlayer = &se;
    ASSERT_NE(MjStartOpeningTask(), nullptr);
    // This first update lays the hands and stands outside the counting loop, so no cue it might
    // play is counted as a beat.
    MjTaskRunUpdate();
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(g_MjSeatLayouts[s], 1) << s;  // every hand stands up
    int32_t beats = 0;
    for (int32_t i = 0; i < 1000 && MjTicketsBusy(); ++i) {
        // Cleared before each update so that a cue is counted only in the frame that played it.
        // Left alone, the last cue would be counted again in every following frame.
        se.lastCue = 0;
        MjTaskRunUpdate();
        beats += se.lastCue == kMjCueDraw ? 1 : 0;
    }
    EXPECT_EQ(beats, 4 + 1);  // four beats as the hands rise, then the dora indicator turns over
    EXPECT_FALSE(MjTicketsBusy());
    const MjTileList& hand = g_MjTable.seatTiles[0].hand;
    for (int32_t i = 1; i < hand.count; ++i) EXPECT_LE(hand.entries[i - 1], hand.entries[i]) << i;
    EXPECT_EQ(g_MjTable.tiles[MjKindToTileId(0, 1)].doraValue, 1);
}

// Table tasks are children of the main task. Once it is killed, the start functions return null
// and must not take a ticket either, since no task would be there to release it and the table
// would wait for good.
TEST_F(MjTableTasksTest, WithoutTheTableMainTaskNoTableTaskIsMadeAndNothingWaits) {
    MjTaskKill(main);
    EXPECT_EQ(MjStartBanner(MjTaskWord(kMjBannerPon), 0), nullptr);
    EXPECT_EQ(MjStartDrawTask(4, 1), nullptr);
    EXPECT_FALSE(MjTicketsBusy());
}

// The same banner is played for a computer's seat and then for the player's. Vibration slot 0 is
// compared after the banner's first update, and the pad is reset before each case so that one case
// cannot colour the next.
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
        // 200 updates are enough for a riichi banner, which takes 110. The next case needs the
        // ticket line empty, or its banner would not start in its first update.
        for (int32_t i = 0; i < 200 && MjTicketsBusy(); ++i) MjTaskRunUpdate();
    }
    Brix::reset_pad_vibration();
    MjDeletePlayers();
}

// Each row starts one banner and checks what its first update sent out. For a self-draw both the
// seat and resultKind decide the cut-in: seat 0 gets one with result kind 2 but not with 4, and
// seat 3 gets none with 2. The two draw banners expect -1, meaning that neither the HUD nor the
// voice was used.
TEST_F(MjTableTasksTest, BannersAnnounceOnTheHudWithTheSeatsVoiceAndStartTheCutInForThePlayersMoments) {
    g_MjTable.hud = &hud;
    g_MjTable.soundPlayer = &se;
    struct Case {
        int32_t kind, seat, resultKind;
        int32_t object, voice;
        bool cutIn;
    };
    const Case cases[] = {
        {kMjBannerPon, 1, 0, 2, kMjSayPon, false},
        {kMjBannerChi, 1, 0, 3, kMjSayChi, false},
        {kMjBannerKan, 2, 0, 4, kMjSayKan, false},
        {kMjBannerAddedKan, 2, 0, 4, kMjSayKan, false},
        {kMjBannerSelfDraw, 0, 2, 1, kMjSaySelfDraw, true},
        {kMjBannerSelfDraw, 0, 4, 1, kMjSaySelfDraw, false},  // the mangan at the draw
        {kMjBannerSelfDraw, 3, 2, 1, kMjSaySelfDraw, false},
        {kMjBannerRon, 2, 1, 0, kMjSayRon, true},
        {kMjBannerRiichi, 0, 0, 5, kMjSayRiichi, true},
        {kMjBannerRiichi, 1, 0, 5, kMjSayRiichi, false},
        {kMjBannerDoubleRiichi, 0, 0, 5, kMjSayDoubleRiichi, true},
        {kMjBannerDraw, 0, 3, -1, -1, false},
        {kMjBannerPenaltyDraw, 0, 5, -1, -1, false},
    };
    for (const Case& c : cases) {
        // The recorders are set to -1, which no announcement uses, so a value left over from the
        // previous row cannot pass for this one, and a banner that stays silent can be told apart.
        hud.announceObject = hud.announceSeat = -1;
        se.lastVoice = -1;
        g_MjCutInRequest = MjCutInRequest{};
        g_MjTable.resultKind = c.resultKind;
        ASSERT_NE(MjStartBanner(MjTaskWord(c.kind), c.seat), nullptr);
        MjTaskRunUpdate();
        EXPECT_EQ(hud.announceObject, c.object) << c.kind << " " << c.seat;
        if (c.object >= 0) {
            EXPECT_EQ(hud.announceSeat, c.seat) << c.kind;
        }
        EXPECT_EQ(se.lastVoice, c.voice) << c.kind << " " << c.seat;
        EXPECT_EQ(g_MjCutInRequest.count, c.cutIn ? 1 : 0) << c.kind << " " << c.seat << " " << c.resultKind;
        // Lets the banner finish so that the next row's banner is served in its very first update.
        RunUntilIdle();
    }
}

TEST_F(MjTableTasksTest, TheHandOpeningTurnsOddTilesHalfRoundThenReLaysEverySeatAndLaysTheDeadWall) {
    struct Case {
        int32_t idOffset;     // 0: every hand tile has an even id, 1: an odd one
        uint32_t halfTurned;  // the positions of the player's row shown turned half round while shuffled
    };
    // Thirteen tiles occupy bits 0 to 12 of the mask. With even ids no bit is set; with odd ids
    // every one is, which gives 0x1FFF. Because all ids share one parity, the shuffle order does
    // not affect the expected value.
    const Case cases[] = {{0, 0u}, {1, 0x1FFFu}};
    for (const Case& c : cases) {
        // Each case builds a new task system, root and main task, as SetUp does, so the second
        // opening starts with no tasks or tickets from the first. The old root and main pointers
        // are invalid after the shutdown and are replaced at once.
        MjTaskSystemShutdown();
        MjTaskSystemInit();
        root = MjTaskCreateRoot(&kBareRootOps, 8);
        main = MjCreateTableMainTask(root);
        ASSERT_NE(main, nullptr);
        main->state = kMjTableDelay;
        main->delay = 1 << 30;
        MjTileSlotsReset();
        mj_test::SetHand(0, "1m2m3m4m5m6m7m8m9m1p2p3p4p");  // one tile of each kind: copy 0, an even id
        MjTileList& hand = g_MjTable.seatTiles[0].hand;
        for (int32_t i = 0; i < hand.count; ++i) hand.entries[i] += c.idOffset;
        g_MjTable.humanSeat = 0;
        // Dead wall tile k gets id 100 + k, and a display slot is indexed by tile id, so slot 100
        // + k below is the tile at dead wall position k.
        for (int32_t k = 0; k < 10; ++k) g_MjTable.deadWall[k] = 100 + k;
        g_MjTable.tableReady = 1;
        ASSERT_NE(MjStartOpeningTask(), nullptr);
        MjTaskRunUpdate();
        EXPECT_EQ(g_MjHalfTurnedRow, c.halfTurned) << c.idOffset;
        RunUntilIdle();
        EXPECT_EQ(g_MjHalfTurnedRow, 0u) << "the sorted row stands straight";
        // g_MjSeatLayouts counts how often a seat was laid out, while g_MjSeatLayout, used in
        // other tests, holds the last layout. The expected 2 in both cases means the count has to
        // start over between them.
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(g_MjSeatLayouts[s], 2) << "stood up, then re-laid after the sort";
        // Positions pair up into stacks, the even one on top. For k = 7 the stack is 7 / 2 = 3, so
        // x is -2.355 + 3 * 1.57 = 2.355, and z is 0 because 7 is odd; for k = 0, x is -2.355 and
        // z is 1.4.
        for (int32_t k = 0; k < 10; ++k) {
            const MjDisplaySlot& slot = g_MjDisplaySlots[100 + k];
            EXPECT_EQ(slot.visible, 1) << k;
            // Five stacks a tile step (1.57) apart from -2.355, the lower tile 1.4 under the upper one.
            EXPECT_NEAR(slot.x, -2.355f + 1.57f * float(k / 2), 1e-4) << k;
            EXPECT_FLOAT_EQ(slot.y, -2.0f) << k;
            EXPECT_NEAR(slot.z, (k & 1) != 0 ? 0.0f : 1.4f, 1e-5) << k;
            // Only the first indicator turns face up (a move the slot owner carries out).
            EXPECT_EQ(k == 0 ? slot.end.a : slot.a, k == 0 ? 16384 : -16384) << k;
            if (k == 0) { EXPECT_EQ(slot.duration, 45); }
        }
    }
}

// The variant decides which hands open. The same claim answers (ron from seats 1 to 3) are set for
// every case, so the cases also show that only variant 6 follows them: variant 5 opens all four
// seats, 8 just the declaring seat, and 4 opens none.
TEST_F(MjTableTasksTest, AnAbortiveDrawOpensTheHandsThatMadeIt) {
    struct Case {
        int32_t variant, seat;
        int32_t layouts[4];  // the layout each seat is left in (-1 none, 4 opened)
    };
    const Case cases[] = {
        {6, 0, {-1, 4, 4, 4}},  // three rons: the seats that answered ron
        {5, 0, {4, 4, 4, 4}},   // four riichi: every seat
        {8, 2, {-1, -1, 4, -1}},  // nine terminals: the declaring seat
        {4, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Puts the last layout of each seat back to -1; otherwise a hand opened in one case would
        // still read 4 in the next.
        MjTileSlotsReset();
        const int32_t answers[4] = {0, kMjAnswerRon, kMjAnswerRon, kMjAnswerRon};
        for (int32_t s = 0; s < 4; ++s) g_MjTable.claimAnswer[s] = answers[s];
        ASSERT_NE(MjStartBanner(MjTaskWord(kMjTaskAbortive, c.variant), c.seat), nullptr);
        RunUntilIdle();
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(g_MjSeatLayout[s], c.layouts[s]) << c.variant << " " << s;
    }
}

// Unlike a banner's own display, these blinks have no end of their own, so it is the end of the
// hand that must stop them. A blink that survived would hide the same tile id when the next hand
// uses it.
TEST_F(MjTableTasksTest, FourWindsBlinkEachSeatsFirstDiscardWithoutEnd) {
    for (int32_t s = 0; s < 4; ++s) {
        MjSeatTilesClear(&g_MjTable.seatTiles[s]);
        MjListPush(&g_MjTable.seatTiles[s].discards, MjKindToTileId(3, 0) + s);  // East
        MjShowSlot(MjKindToTileId(3, 0) + s);
    }
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjTaskAbortive, 7), 0), nullptr);
    for (int32_t f = 0; f < 600; ++f) MjTaskRunUpdate();
    // Counts the frames in which each tile is hidden. One sample would not do, since a blinking
    // tile is visible part of the time; over 40 frames each tile must be seen hidden at least
    // once.
    int32_t hiddenSeen[4] = {};
    for (int32_t f = 0; f < 40; ++f) {
        MjTaskRunUpdate();
        for (int32_t s = 0; s < 4; ++s) hiddenSeen[s] += MjSlotVisible(MjKindToTileId(3, 0) + s) ? 0 : 1;
    }
    for (int32_t s = 0; s < 4; ++s) EXPECT_GT(hiddenSeen[s], 0) << s;  // still blinking ten seconds on
    // The hand is over (the four winds replay the hand): the blinks end with it, and the same tiles in the next
    // hand stay as they are laid.
    const int32_t played = g_MjTable.handsPlayed;
    g_MjTable.step = kMjStepWaitHand;  // the draw's result acknowledged
    MjFinishHand(true, true, true, false);
    ASSERT_EQ(g_MjTable.handsPlayed, played + 1);
    // One update gives the blink tasks the chance to notice that the hand is over. Only then are
    // the tiles shown again, so any later disappearance must come from a blink that is still
    // alive.
    MjTaskRunUpdate();
    for (int32_t s = 0; s < 4; ++s) MjShowSlot(MjKindToTileId(3, 0) + s);
    for (int32_t f = 0; f < 120; ++f) {
        MjTaskRunUpdate();
        for (int32_t s = 0; s < 4; ++s) ASSERT_TRUE(MjSlotVisible(MjKindToTileId(3, 0) + s)) << s << " frame " << f;
    }
}

// The waiting time starts when the tile becomes visible, not when the task is created, so the 30
// updates before MjShowSlot do not shorten it.
TEST_F(MjTableTasksTest, ABlinkWaitsForTheTileAndOneSecondThenTogglesItEveryPeriod) {
    constexpr int32_t kTile = 40, kPeriod = 15;
    ASSERT_NE(MjStartBlinkTask(kTile, kPeriod, 99999, 1, 0), nullptr);
    for (int32_t f = 0; f < 30; ++f) MjTaskRunUpdate();  // the tile is not shown yet: nothing happens
    EXPECT_FALSE(MjSlotVisible(kTile));
    MjShowSlot(kTile);
    int32_t frame = 0, firstHidden = -1, shownAgain = -1;
    // Records two changes: the first frame the tile is hidden, then the first frame after it that
    // shows the tile again. If either never happens, its variable stays -1 and the comparison
    // below fails.
    while (frame < 200 && shownAgain < 0) {
        MjTaskRunUpdate();
        ++frame;
        if (firstHidden < 0 && !MjSlotVisible(kTile)) firstHidden = frame;
        else if (firstHidden >= 0 && MjSlotVisible(kTile)) shownAgain = frame;
    }
    // With a period of 15 the tile goes out in frame 1 + 60 + 15 = 76 and returns in frame 91,
    // well inside the 200-frame limit.
    EXPECT_EQ(firstHidden, 1 + 60 + kPeriod);
    EXPECT_EQ(shownAgain, firstHidden + kPeriod);
}

TEST_F(MjTableTasksTest, TheRiichiStickLiesInFrontOfItsSeatAndGoesWhenTheRiichiEnds) {
    g_MjTable.soundPlayer = &se;
    struct Case {
        int32_t seat;
        float x, y;
    };
    // Each position is the previous one turned a quarter round the centre, (x, y) becoming (-y,
    // x): seat 0 at (-4.175, 1.84) gives (-1.84, -4.175) for seat 1. The height and the slot's
    // angle are the same for all four.
    const Case cases[] = {{0, -4.175f, 1.84f}, {1, -1.84f, -4.175f}, {2, 4.175f, -1.84f}, {3, 1.84f, 4.175f}};
    for (const Case& c : cases) {
        se.lastCue = 0;
        ASSERT_NE(MjStartStickTask(c.seat, 2), nullptr);  // laid at once with its sound
        MjTaskRunUpdate();
        const MjDisplaySlot& slot = g_MjDisplaySlots[kMjStickSlotBase + c.seat];
        EXPECT_EQ(slot.visible, 1) << c.seat;
        EXPECT_NEAR(slot.x, c.x, 1e-4) << c.seat;
        EXPECT_NEAR(slot.y, c.y, 1e-4) << c.seat;
        EXPECT_NEAR(slot.z, -0.785f, 1e-4) << c.seat;
        EXPECT_EQ(slot.angle, 0x4000) << c.seat;
        EXPECT_EQ(se.lastCue, kMjCueStick) << c.seat;
    }
    // The second part uses the other start mode, 0, with a standing riichi. When riichiState drops
    // to 0 the display slot must be hidden too, not just the task ended, or the stick would remain
    // on the table.
    MjTileSlotsReset();
    g_MjTable.seatRound[1].riichiState = 3;
    MjStartStickTask(1, 0);
    MjTaskRunUpdate();
    EXPECT_TRUE(MjSlotVisible(kMjStickSlotBase + 1));
    g_MjTable.seatRound[1].riichiState = 0;
    MjTaskRunUpdate();
    EXPECT_FALSE(MjSlotVisible(kMjStickSlotBase + 1));
}

// The two panels have separate conditions. Round info needs the hand phase and a visible first
// indicator (tile 50 here); the points panel ignores both and is left out only when the seat's
// shownPoints is kMjPointsNotShown.
TEST_F(MjTableTasksTest, TheRoundInfoAndPointsPanelsDrawOnlyWhenThereIsSomethingToShow) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.hud = &hud;
    g_MjTable.deadWall[0] = 50;
    MjCreateTableTask(main, MjTaskWord(kMjTaskRoundInfo), 0);
    MjCreateTableTask(main, MjTaskWord(kMjTaskPoints), 1);
    struct Case {
        int32_t phase;
        bool indicatorShown;
        int32_t shownPoints;
        int32_t roundInfo, points;
    };
    const Case cases[] = {
        {kMjPhaseHand, true, 25000, 1, 1},
        {kMjPhaseHand, false, 25000, 0, 1},
        {kMjPhaseResult, true, 25000, 0, 1},
        {kMjPhaseHand, true, kMjPointsNotShown, 1, 0},
    };
    for (const Case& c : cases) {
        g_MjTable.phase = c.phase;
        if (c.indicatorShown) MjShowSlot(50);
        else MjHideSlot(50);
        // The points task was created for seat 1, so it is this player's value that decides
        // whether the panel is drawn.
        g_MjTable.players[1]->shownPoints = c.shownPoints;
        hud.roundInfoDraws = hud.pointsDraws = 0;
        // Only the draw pass runs. The counters are zeroed just before it, so 1 means the panel
        // was drawn once in this pass.
        MjTaskRunDraw2D();
        EXPECT_EQ(hud.roundInfoDraws, c.roundInfo) << c.phase << " " << c.indicatorShown;
        EXPECT_EQ(hud.pointsDraws, c.points) << c.shownPoints;
    }
}

// The tile sounds sound from the seat they belong to: right of the player for the seat at table position 1,
// left for position 3, in the middle for the others and for the dead wall.
TEST_F(MjTableTasksTest, DrawsDiscardsSticksAndDoraRevealsPlayTheirTileSoundsAtTheirSeat) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.soundPlayer = &se;
    ASSERT_EQ(g_MjTable.players[1]->tablePosition, 1);
    ASSERT_EQ(g_MjTable.players[3]->tablePosition, 3);
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing. Mind the
        // argument order: MjStartDrawTask takes the tile and then the seat, while
        // MjStartDiscardTask takes the seat and then the tile.
        void* (*start)();
        uint32_t cue;
        float x;
    };
    const Case cases[] = {
        {[]() { return MjStartDrawTask(4, 1); }, kMjCueDraw, 0.3f},
        {[]() { return MjStartDrawTask(5, 3); }, kMjCueDraw, -0.3f},
        {[]() { return MjStartDrawTask(6, 2); }, kMjCueDraw, 0.0f},
        {[]() { return MjStartDiscardTask(1, 4); }, kMjCueDiscard, 0.3f},
        {[]() { return MjStartDiscardTask(3, 5); }, kMjCueDiscard, -0.3f},
        {[]() { return MjStartStickTask(3, 2); }, kMjCueStick, -0.3f},
        {[]() { return MjStartDoraRevealTask(4, 0); }, kMjCueDraw, 0.0f},
    };
    for (const Case& c : cases) {
        se.lastCue = 0;
        // Shows whether the cue was played with a position at all. Without it, the cases that
        // expect x = 0 could not tell a centred sound from an unplaced one.
        se.lastCuePlaced = false;
        ASSERT_NE(c.start(), nullptr);
        RunUntilIdle();
        MjTaskRunUpdate();  // the stick takes no ticket: it lays itself on its first update
        EXPECT_EQ(se.lastCue, c.cue) << c.x;
        EXPECT_TRUE(se.lastCuePlaced) << c.cue << " " << c.x;
        EXPECT_FLOAT_EQ(se.lastCueAt[0], c.x) << c.cue;
        EXPECT_FLOAT_EQ(se.lastCueAt[1], 0.0f);
        EXPECT_FLOAT_EQ(se.lastCueAt[2], 0.0f);
    }
}

// The menu task is created once and reacts to the player's fields on each update. Own-turn entries
// need menuOpen to be set, while the nine-terminals question opens without it, provided the first
// draw is still pending.
TEST_F(MjTableTasksTest, TheActionMenuAndTheNineTerminalsQuestionOpenWithTheMenuSound) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.soundPlayer = &se;
    g_MjTable.humanSeat = 0;
    MjPlayer* p = g_MjTable.players[0];
    ASSERT_NE(MjStartActionMenu(0), nullptr);
    struct Case {
        int32_t menuBits, menuOpen, firstDraw;
        bool sound;
    };
    const Case cases[] = {
        {kMjMenuRiichi, 1, 0, true},          // the own-turn menu opened
        {kMjMenuRiichi, 0, 0, false},         // nothing asked for
        {kMjMenuNineTerminals, 0, 1, true},   // the question on the first draw
        {kMjMenuNineTerminals, 0, 0, false},  // not after the first draw
    };
    for (const Case& c : cases) {
        p->uiState = kMjUiOwnTurn;
        p->menuBits = c.menuBits;
        p->menuOpen = c.menuOpen;
        g_MjTable.seatRound[0].firstDrawPending = c.firstDraw;
        se.lastCue = 0;
        MjTaskRunUpdate();
        EXPECT_EQ(se.lastCue == kMjCueMenu, c.sound) << c.menuBits << " " << c.menuOpen << " " << c.firstDraw;
        // The sound marks the moment of opening, so the menu has to be closed between cases.
        // Leaving the own-turn state and running one update does that, and the next case starts
        // from a closed menu.
        p->menuOpen = 0;
        p->uiState = kMjUiClaim;
        MjTaskRunUpdate();  // the seat leaves the decision: the menu closes
    }
}

TEST_F(MjTableTasksTest, OpeningTheTableLaysTheSticksOfSeatsInRiichiAndTheEndHidesEverySlot) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.seatRound[1].riichiState = 3;
    // The main task is stepped by hand in exactly the state under test. Creating the table's tasks
    // must also bring back the stick of a seat already in riichi, as no announcement will be
    // played for it here.
    main->state = kMjTableCreateTasks;
    MjTableMainUpdate(main);
    EXPECT_NE(g_MjTable.tasks[kMjSlotStickBase + 1], nullptr);
    MjTaskRunUpdate();
    EXPECT_TRUE(MjSlotVisible(kMjStickSlotBase + 1));
    MjShowSlot(40);
    main->state = kMjTableMatchOver;
    // With the final-result slot empty, the match-over step goes on to clear the display in this
    // single update. Tile 40 and the stick stand for the two kinds of slot that have to go.
    g_MjTable.tasks[kMjSlotFinalResult] = nullptr;
    MjTableMainUpdate(main);
    EXPECT_FALSE(MjSlotVisible(40));
    EXPECT_FALSE(MjSlotVisible(kMjStickSlotBase + 1));
}

// When the hand is dealt the table main task pays the fee and empties the display slots of the last hand.
TEST_F(MjTableTasksTest, DealingAHandClearsTheLastHandsDisplaySlots) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    MjShowSlot(40);
    MjLayoutSeat(2, 7, 0, 0);
    main->state = kMjTableLoadSeats;
    g_MjTable.phase = kMjPhaseHand;
    g_MjTable.soundPlayer = &se;
    MjTableMainUpdate(main);
    // Makes sure the step was really completed. If the main task had stayed in kMjTableLoadSeats,
    // the checks below would say nothing about dealing.
    ASSERT_NE(main->state, kMjTableLoadSeats);
    EXPECT_FALSE(MjSlotVisible(40));
    EXPECT_EQ(g_MjSeatLayout[2], -1);
}

// The shuffle (layout 7) needs three things together: a seat other than the player's, a tile
// thrown from inside the hand rather than the one just drawn, and more than one tile left. Cases
// two to four each take one of these away.
TEST_F(MjTableTasksTest, AnotherSeatThrowingFromInsideItsHandIsShuffledOnScreenAndTheMenuRequestIsCleared) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.humanSeat = 0;
    struct Case {
        int32_t seat;
        int32_t tsumogiri;
        const char* hand;
        bool shuffled;
    };
    const Case cases[] = {
        {1, 0, "123m456m789s11p2p", true},
        {1, 1, "123m456m789s11p2p", false},  // the drawn tile itself
        {1, 0, "2p", false},                 // a single tile left
        {0, 0, "123m456m789s11p2p", false},  // the player's own hand stays as it is
    };
    for (const Case& c : cases) {
        MjTileSlotsReset();
        mj_test::SetHand(c.seat, c.hand);
        // The fourth copy of 9p is in none of the hands above, so the thrown tile never doubles
        // one that is being laid out.
        const int32_t tile = MjKindToTileId(2, 8) + 3;  // a 9p
        g_MjTable.tiles[tile].tsumogiri = c.tsumogiri;
        // Set on purpose so that the check at the end proves the discard cleared the request. It
        // is expected for every case, shuffled or not.
        g_MjTable.players[c.seat]->menuOpen = 1;
        g_MjSeatLayout[c.seat] = -1;
        ASSERT_NE(MjStartDiscardTask(c.seat, tile), nullptr);
        MjTaskRunUpdate();  // the throw
        EXPECT_EQ(g_MjSeatLayout[c.seat] == 7, c.shuffled) << c.seat << " " << c.tsumogiri << " " << c.hand;
        RunUntilIdle();
        EXPECT_EQ(g_MjSeatLayout[c.seat], 0) << "the seat is laid again once the tile has landed";
        EXPECT_EQ(g_MjTable.players[c.seat]->menuOpen, 0) << c.seat;
    }
}

}  // namespace

namespace {

// Both seats end up holding the same row, but the new tile moves differently. With 13 tiles the
// last index is 12: the player's tile appears at 12.5 steps and stays there, while the computer's
// appears at 13.5 steps and slides in to 12.
TEST_F(MjTableTasksTest, ADrawnTileLiesApartForThePlayerAndSlidesIntoAComputersRow) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.humanSeat = 0;
    g_MjTable.players[1]->tablePosition = 1;
    const float step = 1.57f;
    struct Case {
        int32_t seat;
        float firstOut, lastOut;  // row steps past the last tile before, right after the draw and at the end
    };
    for (const Case& c : {Case{0, 0.5f, 0.5f}, Case{1, 1.5f, 0.0f}}) {
        MjTileSlotsReset();
        mj_test::SetHand(c.seat, "123m456m789s11p23p");
        const MjTileList& hand = g_MjTable.seatTiles[c.seat].hand;
        const int32_t tile = hand.entries[hand.count - 1];
        const float* origin = mng_mahjong::g_MjHandTemplates[c.seat].position;
        // Measures the distance from the start of the row along the axis it runs on: x for seat 0
        // and y for seat 1, the two seats used here.
        auto along = [&](const MjDisplaySlot& s) { return c.seat == 0 ? s.x - origin[0] : s.y - origin[1]; };
        ASSERT_NE(MjStartDrawTask(tile, c.seat), nullptr);
        MjTaskRunUpdate();
        EXPECT_TRUE(MjSlotVisible(tile)) << c.seat;
        EXPECT_NEAR(along(g_MjDisplaySlots[tile]), step * (float(hand.count - 1) + c.firstOut), 1e-3) << c.seat;
        // Here the slots are updated together with the tasks, because the slide is a slot move.
        // The ticket may be released before the tile arrives, so eight more slot updates follow
        // before the final position is compared.
        for (int32_t i = 0; i < 40 && MjTicketsBusy(); ++i) {
            MjTaskRunUpdate();
            MjSlotsUpdate();
        }
        for (int32_t i = 0; i < 8; ++i) MjSlotsUpdate();
        EXPECT_NEAR(along(g_MjDisplaySlots[tile]), step * (float(hand.count - 1) + c.lastOut), 1e-3) << c.seat;
    }
}

// The mark is a second display slot at kMjHighlightSlotBase plus the tile id, so the called tile
// keeps its own slot and both are drawn at the same x. Variant 0 makes the copy and leaves the
// seat in layout 3; variant 8 makes none and leaves the plain layout 0.
TEST_F(MjTableTasksTest, ACalledTileIsMarkedByItsHighlightCopyAndTheRowLifts) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mj_test::SetHand(2, "123m456m789s1p", "555z");
    const int32_t called = g_MjTable.seatTiles[2].melds.entries[0];
    struct Case {
        int32_t variant;
        bool marked;
        int32_t layout;  // the seat's last layout
    };
    for (const Case& c : {Case{0, true, 3}, Case{8, false, 0}}) {
        MjTileSlotsReset();
        g_MjTable.winShown = 0;
        ASSERT_NE(MjCreateTableTask(main, MjTaskWord(kMjTaskHighlight, c.variant, called), 2), nullptr);
        MjTaskRunUpdate();
        MjSlotsUpdate();
        const int32_t copy = kMjHighlightSlotBase + called;
        EXPECT_EQ(MjSlotDrawn(copy), c.marked) << c.variant;
        if (c.marked) {
            EXPECT_FLOAT_EQ(g_MjDisplaySlots[copy].r, 0.9f);
            EXPECT_FLOAT_EQ(g_MjDisplaySlots[copy].x, g_MjDisplaySlots[called].x) << "over the called tile";
            EXPECT_TRUE(MjSlotDrawn(called));
        }
        EXPECT_EQ(g_MjSeatLayout[2], c.layout) << c.variant;
        // Lets the highlight task run on before the next case resets the slots and starts another
        // one for the same tile.
        for (int32_t i = 0; i < 60; ++i) MjTaskRunUpdate();
    }
}

}  // namespace

namespace {

TEST_F(MjTableTasksTest, TheOpenActionMenuAndTheStopQuestionAreDrawnWithTheirSelection) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.soundPlayer = &se;
    g_MjTable.hud = &hud;
    g_MjTable.humanSeat = 0;
    MjPlayer* p = g_MjTable.players[0];
    ASSERT_NE(MjStartActionMenu(0), nullptr);
    p->uiState = kMjUiOwnTurn;
    p->menuBits = kMjMenuRiichi | 0x8;  // riichi and kan
    p->menuOpen = 1;
    MjTaskRunUpdate();
    for (int32_t choice : {0, 1}) {
        p->menuChoice = choice;
        // Cleared before each draw so that a node left from the previous draw cannot satisfy the
        // check.
        hud.menuCursorNode = 0;
        MjTaskRunDraw2D();
        // Choice 0 gives 0x80101 and choice 1 gives 0x80102. The stop question below also has two
        // entries, so its second entry, "no", is expected at the same 0x80102.
        EXPECT_EQ(hud.menuCursorNode, 0x80101u + uint32_t(choice)) << "two entries, the cursor on the choice";
    }
    // The stop question: "no" is selected first, the second of yes and no.
    p->menuOpen = 0;
    g_MjTable.phase = kMjPhaseResult;
    g_MjTable.askStopMatch = 1;
    g_MjTable.resultSeat = 0;
    MjTaskRunUpdate();
    hud.menuCursorNode = 0;
    MjTaskRunDraw2D();
    EXPECT_EQ(hud.menuCursorNode, 0x80102u);
    g_MjTable.askStopMatch = 0;
    g_MjTable.phase = kMjPhaseHand;
}

}  // namespace

namespace {

// Watches seat 1's row. Thirteen tiles do not divide by four, so the beats bring the total to 4,
// 8, 12 and then 13, the last beat adding a single tile.
TEST_F(MjTableTasksTest, TheOpeningBringsUpEveryRowInGroupsOfFourOneBeatApart) {
    mj_test::SetHand(0, "1m2m3m4m5m6m7m8m9m1p2p3p4p");
    mj_test::SetHand(1, "1s2s3s4s5s6s7s8s9s5p6p7p8p");
    g_MjTable.humanSeat = 0;
    for (int32_t k = 0; k < 10; ++k) g_MjTable.deadWall[k] = 120 + k;
    g_MjTable.tableReady = 1;
    ASSERT_NE(MjStartOpeningTask(), nullptr);
    const MjTileList& row = g_MjTable.seatTiles[1].hand;
    auto shown = [&]() {
        int32_t n = 0;
        for (int32_t i = 0; i < row.count; ++i) n += MjSlotVisible(row.entries[i]) ? 1 : 0;
        return n;
    };
    MjTaskRunUpdate();  // laid, none up yet
    EXPECT_EQ(shown(), 0);
    const int32_t expected[4] = {4, 8, 12, 13};
    for (int32_t beat = 0; beat < 4; ++beat) {
        MjTaskRunUpdate();  // the beat's frame
        EXPECT_EQ(shown(), expected[beat]) << beat;
        // Checks that the tiles come up from the front of the row, not just that the count is
        // right. On the last beat 4 * 3 + 3 = 15 is past the end, so the index is held to 12.
        EXPECT_TRUE(MjSlotVisible(row.entries[std::min(4 * beat + 3, row.count - 1)])) << beat;
        // Together with the update on the beat itself these 29 make up a 30-frame beat; the next
        // pass of the outer loop lands exactly on the following one.
        for (int32_t f = 1; f < 30; ++f) MjTaskRunUpdate();
        EXPECT_EQ(shown(), expected[beat]) << "nothing more until the next beat";
    }
    RunUntilIdle();
}

}  // namespace

namespace {

// Which tiles rise depends on the selection mode: mode 0 lifts the tile under the cursor alone,
// modes 1 and 2 lift every tile of the option that cursorOption points to. The lift itself depends
// on the seat, 0.525 for the player and 0.25 for a computer.
TEST_F(MjTableTasksTest, TheCursorRaiseLiftsTheSelectedTileAndTheOtherTilesOfTheChosenOption) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.humanSeat = 0;
    g_MjTable.players[1]->tablePosition = 1;
    struct Case {
        const char* what;
        int32_t seat, selectMode, option, index;
        std::vector<int32_t> raised;
        float lift;
    };
    const Case cases[] = {
        {"the discard choice", 0, 0, -1, 3, {3}, 0.525f},
        {"a chi option", 0, 1, 0, 2, {2, 6}, 0.525f},
        {"a closed kan option", 0, 2, 0, 1, {0, 1, 2, 3}, 0.525f},
        {"an added kan after the closed one", 0, 2, 1, 9, {9}, 0.525f},
        {"a computer's drawn tile", 1, 0, -1, 13, {13}, 0.25f},
    };
    for (const Case& c : cases) {
        MjTileSlotsReset();
        mj_test::SetHand(c.seat, "1111m456m789s11p23p");
        MjPlayer& p = *g_MjTable.players[c.seat];
        p.uiState = 0;
        p.selectMode = c.selectMode;
        p.cursor = c.index;
        p.cursorOption = c.option;
        // The options hold positions in the hand, not tile ids, and are filled in by hand. They
        // need not form a real meld: positions 2 and 6 are a 1m and a 6m, which is enough to see
        // which tiles rise.
        p.chiCount = 1;
        p.chiOptions[0][0] = 2;
        p.chiOptions[0][1] = 6;
        p.closedKanCount = 1;
        for (int32_t q = 0; q < 4; ++q) p.closedKanOptions[0][q] = q;
        p.addedKanCount = 1;
        p.addedKanOptions[0][0] = 9;
        const MjTileList& hand = g_MjTable.seatTiles[c.seat].hand;
        const float base = mng_mahjong::g_MjHandTemplates[c.seat].position[2];
        ASSERT_NE(MjStartRaiseTask(c.seat, c.index, 10), nullptr) << c.what;
        for (int32_t i = 0; i < 30 && MjTicketsBusy(); ++i) {
            MjTaskRunUpdate();
            MjSlotsUpdate();
        }
        // Extra slot updates let the last moves finish after the ticket is released, so the
        // heights below are final and not on the way.
        for (int32_t i = 0; i < 12; ++i) MjSlotsUpdate();
        EXPECT_FALSE(MjTicketsBusy()) << c.what;
        // The whole row is compared, not only the raised tiles, so a tile lifted by mistake fails
        // as well.
        for (int32_t i = 0; i < hand.count; ++i) {
            const bool up = std::find(c.raised.begin(), c.raised.end(), i) != c.raised.end();
            EXPECT_NEAR(g_MjDisplaySlots[hand.entries[i]].z, base + (up ? c.lift : 0.0f), 1e-4) << c.what << " " << i;
        }
    }
}

}  // namespace

namespace {

// A computer's riichi has no keeper of its own: the stick its announcement lays stays while the riichi
// stands, and goes when the riichi is over.
TEST_F(MjTableTasksTest, AComputersRiichiStickStaysThroughTheHandAndGoesWithItsRiichi) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatCpu, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.soundPlayer = &se;
    g_MjTable.seatRound[1].riichiState = 3;  // the riichi stood: the discard was not taken for ron
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRiichi), 1), nullptr);
    RunUntilIdle();
    // 300 updates go far beyond the 110 the banner lasts, so the stick cannot merely be part of
    // the announcement still on screen.
    for (int32_t f = 0; f < 300; ++f) MjTaskRunUpdate();
    EXPECT_TRUE(MjSlotVisible(kMjStickSlotBase + 1)) << "long after the announcement";
    EXPECT_NE(g_MjTable.tasks[kMjSlotStickBase + 1], nullptr);
    for (int32_t r : {4, 5, 0}) {
        g_MjTable.seatRound[1].riichiState = r;
        MjTaskRunUpdate();
        EXPECT_EQ(MjSlotVisible(kMjStickSlotBase + 1), r != 0) << r;
    }
    EXPECT_EQ(g_MjTable.tasks[kMjSlotStickBase + 1], nullptr);
}

// From the second hand on, the table starts as empty as the first: nothing of the last hand is drawn.
TEST_F(MjTableTasksTest, TheNextHandStartsWithNoTileHighlightOrStickOfTheLastHand) {
    mj_test::SeatPlayers({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    MjTable& t = g_MjTable;
    t.soundPlayer = &se;
    t.roundNumber = 1;
    t.maxHands = 8;
    // These 13 tiles hold no pair, triplet or run, so no seat is ready when the hand is settled as
    // an exhaustive draw.
    for (int32_t s = 0; s < 4; ++s) mj_test::SetHand(s, "13579m13579p147s");
    // The last hand's river (a riichi tile among them), a called tile with its highlight copy, and a stick.
    const int32_t river = MjKindToTileId(3, 0) + 1, called = MjKindToTileId(4, 0) + 2;
    MjListPush(&t.seatTiles[2].discards, river);
    t.tiles[river].place = kMjDiscarded;
    MjThrowDiscard(2, river, 1);
    MjShowSlot(called);
    MjShowSlot(called + kMjHighlightSlotBase);
    t.seatRound[1].riichiState = 3;
    ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRiichi), 1), nullptr);
    RunUntilIdle();
    // The stick must really have been on the table before the hand ends; otherwise finding it gone
    // later would prove nothing.
    ASSERT_TRUE(MjSlotDrawn(kMjStickSlotBase + 1) || MjSlotVisible(kMjStickSlotBase + 1));
    t.phase = kMjPhaseHand;
    t.step = kMjStepDiscard;
    MjSettleExhaustiveDraw(6);
    ASSERT_EQ(t.phase, kMjPhaseResult);
    // The table moves on to kMjStepWaitHand only with the result acknowledged, so all four seats
    // answer here.
    for (int32_t s = 0; s < 4; ++s) MjAcknowledgeResult(s, 0);
    ASSERT_EQ(t.handsPlayed, 1);
    ASSERT_EQ(t.step, kMjStepWaitHand);
    // Pumping events and updating tasks both have to go on, since the change to the next hand
    // passes through queued events as well as tasks. The limit of 3000 ends the loop if that hand
    // never starts, and the ASSERT after it reports it.
    for (int32_t i = 0; i < 3000 && t.step == kMjStepWaitHand; ++i) {
        MjPumpEvent();
        MjTaskRunUpdate();
    }
    ASSERT_NE(t.step, kMjStepWaitHand) << "the next hand has started";
    ASSERT_EQ(t.phase, kMjPhaseHand);
    // One more update lets tasks left from the last hand, such as the stick's, see the new hand's
    // state and end before the slots are checked.
    MjTaskRunUpdate();
    for (int32_t slot : {river, called, called + kMjHighlightSlotBase, kMjStickSlotBase + 1}) {
        EXPECT_FALSE(MjSlotDrawn(slot)) << slot;
        EXPECT_FALSE(MjSlotVisible(slot)) << slot;
    }
    EXPECT_EQ(t.tasks[kMjSlotStickBase + 1], nullptr) << "the stick's riichi ended with its hand";
}

}  // namespace

namespace {

// The two yes/no questions put to the player, each in its own words.
TEST_F(MjTableTasksTest, TheQuestionsAskToStopWhileAheadAndToLayTheNineTerminalsDown) {
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mj_test::HudFont font;
    g_MjTable.soundPlayer = &se;
    g_MjTable.hud = &hud;
    g_MjTable.humanSeat = 0;
    MjPlayer* p = g_MjTable.players[0];
    ASSERT_NE(MjStartActionMenu(0), nullptr);
    struct Case {
        bool stop;  // the result screen asks to stop; otherwise the first draw holds nine terminals
        const char* text;
    };
    const Case cases[] = {{true, "あがりやめしますか？"}, {false, "九種九牌として手牌をたおしますか？"}};
    for (const Case& c : cases) {
        g_MjTable.phase = c.stop ? kMjPhaseResult : kMjPhaseHand;
        g_MjTable.askStopMatch = c.stop ? 1 : 0;
        g_MjTable.resultSeat = 0;
        p->uiState = kMjUiOwnTurn;
        p->menuBits = c.stop ? 0 : kMjMenuNineTerminals;
        // The nine-terminals question needs both its menu bit and the pending first draw, and the
        // stop case switches both off, so each pass can raise only its own question.
        g_MjTable.seatRound[0].firstDrawPending = c.stop ? 0 : 1;
        MjTaskRunUpdate();
        // Remembers the print count before the draw, so that only texts printed by this draw are
        // searched and the first question cannot be found again in the second pass.
        const int32_t from = g_pFont->m_prints;
        MjTaskRunDraw2D();
        // The print record keeps the first 31 bytes of a text: the question is the print that begins it.
        const std::string asked = std::string(c.text).substr(0, sizeof g_pFont->m_recent[0].text - 1);
        const std::vector<std::string> printed = font.Since(from);
        EXPECT_NE(std::find(printed.begin(), printed.end(), asked), printed.end()) << c.text;
    }
    g_MjTable.askStopMatch = 0;
    g_MjTable.phase = kMjPhaseHand;
}

}  // namespace

namespace {

// With the kan-dora rule a kan turns the next indicator face up where it lies in the dead wall.
TEST_F(MjTableTasksTest, AKanUnderTheKanDoraRuleTurnsTheNextIndicatorFaceUp) {
    struct Case {
        bool rule;
        int32_t doraShown;
        int32_t turned;  // the dead-wall slot whose tile turns face up, or -1
    };
    // Indicators lie at the even dead wall positions, so with n already shown the next is at 2 *
    // n: 1 gives slot 2 and 2 gives slot 4. With 5 shown no tile turns, yet the count still goes
    // up to 6. Without the rule neither the tiles nor the count change.
    const Case cases[] = {{true, 1, 2}, {true, 2, 4}, {false, 1, -1}, {true, 5, -1}};
    for (const Case& c : cases) {
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        MjTileSlotsReset();
        MjTable& t = g_MjTable;
        // Sets or clears only the kan-dora bit and keeps the other rules. The table is carried
        // from case to case, so the bit has to be written both ways.
        t.rules.options = c.rule ? (t.rules.options | kMjRuleKanDora) : (t.rules.options & ~kMjRuleKanDora);
        for (int32_t k = 0; k < 14; ++k) t.deadWall[k] = 100 + k;
        for (int32_t id = 0; id < kMjTileCount; ++id) t.tiles[id].doraValue = 0;
        t.doraShown = c.doraShown;
        t.kanCount = 0;
        t.phase = kMjPhaseHand;
        mj_test::SetHand(1, "1111m234p567s99p");
        MjAfterKan(1);
        RunUntilIdle();
        for (int32_t k = 2; k <= 8; k += 2) {
            const MjDisplaySlot& slot = g_MjDisplaySlots[100 + k];
            const bool turns = k == c.turned;
            // A quarter turn face up over 45 frames.
            EXPECT_EQ(slot.moving == 1 && slot.duration == 45 && slot.end.a == 16384, turns)
                << c.rule << " " << c.doraShown << " " << k;
        }
        EXPECT_EQ(t.doraShown, c.doraShown + (c.rule ? 1 : 0));
    }
}

}  // namespace

namespace {

// While the dealt row is shuffled, the tiles at the positions marked half-turned stand turned half round
// in the player's row; the sorted row stands straight again.
TEST_F(MjTableTasksTest, TheShuffledRowShowsItsMarkedTilesTurnedHalfRound) {
    mj_test::SetHand(0, "1m2m3m4m5m6m7m8m9m1p2p3p4p");
    MjTileList& hand = g_MjTable.seatTiles[0].hand;
    // Six of the 13 tiles get odd ids, giving a row of mixed parity. Where they land depends on
    // the shuffle, so the test takes the mask from g_MjHalfTurnedRow and compares each slot with
    // it instead of expecting a fixed pattern.
    for (int32_t i = 1; i < hand.count; i += 2) hand.entries[i] += 1;  // odd ids at every other position
    g_MjTable.humanSeat = 0;
    for (int32_t k = 0; k < 10; ++k) g_MjTable.deadWall[k] = 100 + k;
    g_MjTable.tableReady = 1;
    ASSERT_NE(MjStartOpeningTask(), nullptr);
    MjTaskRunUpdate();
    const uint32_t marked = g_MjHalfTurnedRow;
    ASSERT_NE(marked, 0u);
    // For 13 tiles the full mask is (1 << 13) - 1 = 0x1FFF. Ruling out both 0 and this value
    // guarantees that the loop below meets turned and straight tiles alike.
    ASSERT_NE(marked, (1u << hand.count) - 1u) << "some positions straight, some turned";
    for (int32_t i = 0; i < hand.count; ++i) {
        const int32_t tile = hand.entries[i] & 0xFF;
        // Bit i of the mask belongs to position i of the row, and the shift is done before the bit
        // test. 0x8000 is half of a 16-bit full turn, twice the 0x4000 of a quarter turn.
        EXPECT_EQ(g_MjDisplaySlots[tile].angle, (marked >> i & 1u) != 0 ? 0x8000 : 0) << i;
    }
    RunUntilIdle();
    for (int32_t i = 0; i < hand.count; ++i) EXPECT_EQ(g_MjDisplaySlots[hand.entries[i] & 0xFF].angle, 0) << i;
}

}  // namespace

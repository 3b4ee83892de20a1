/*
 * Settles hands or fills in g_MjTable directly, opens the hand result, match result or point
 * change screen, and steps the task system frame by frame to watch it. The fixture parks a table
 * main task so that the screens have something to run under. Results are read back from the table
 * globals, the pending point changes and the HUD and sound objects a test attaches. Those objects
 * are local to their test, so the pointers in g_MjTable are cleared again before the objects go.
 * Frame loops carry an upper bound, so a screen that never ends fails an expectation instead of
 * hanging the run.
 */
#include "src/minigame/17Mahjong/mj_result.h"

#include <gtest/gtest.h>

#include <string>

#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/action/action_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/random15.h"
#include "tests/support/bare_conversation.h"
#include "tests/src/minigame/17Mahjong/mj_hud_layouts.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// Every callback is null: the root does no work of its own and just gives the table main task a
// parent.
constexpr MjTaskOps kResultRootOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// All four seats start passive, which lets the screens confirm themselves. Tests that need a
// screen to wait for confirmation or to treat seat 0 as the player seat a kMjSeatHuman there.
class MjHandResultTest : public ::testing::Test {
protected:
    // The table is made fresh before the players are seated on it, and the random state gets a
    // fixed value so that runs repeat.
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 99;
        mj_test::SeatPlayers({kMjSeatPassive, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    }
    void TearDown() override {
        // Tasks go down first, while the players and the table they work on still exist. The flag
        // skips this for tests that never started the task system or have already shut it down.
        if (tasks) MjTaskSystemShutdown();
        MjDeletePlayers();
        MjTableReset();
        g_Random15State = 0;
    }
    // A table main task to hold the screen (it waits in its delay state).
    void* TableTask() {
        MjTaskSystemInit();
        tasks = true;
        void* root = MjTaskCreateRoot(&kResultRootOps, 8);
        MjTableMainTask* main = MjCreateTableMainTask(root);
        main->state = kMjTableDelay;
        // 1 << 30 is over a billion frames, against the few thousand a test runs, so the main task
        // never leaves its delay and starts no play of its own.
        main->delay = 1 << 30;
        return main;
    }
    // True while the task system is up. A test that calls MjTaskSystemShutdown itself must set it
    // back to false, or TearDown would shut the system down a second time.
    bool tasks = false;
};

// Both kinds of false win settle as result kind 5, so the kind alone does not pick the line.
// MjHandResultKind has to tell them apart from the rest of the table state.
TEST_F(MjHandResultTest, AFalseRonWhileFuritenShowsFuritenAndAnyOtherFalseWinChombo) {
    struct Case {
        const char* what;
        bool ron, furiten;
        const char* line;
    };
    const Case cases[] = {
        {"ron while furiten", true, true, "フリテン"},
        {"ron on a tile the hand does not wait on", true, false, "チョンボ"},
        {"self-draw of an unfinished hand", false, false, "チョンボ"},
    };
    for (const Case& c : cases) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDiscard;
        // The cases share one table, so the phase, the step and the false-win mark left by the
        // previous settlement are put back before each.
        g_MjTable.falseWin = 0;
        // The ron hand has 13 tiles and waits on 1p or 4p with its 23p. The self-draw hand already
        // holds 14, and its 2-3-5 of circles makes no set, so it is unfinished.
        mj_test::SetHand(1, c.ron ? "123m456m789s11p23p" : "123m456m789s11p235p");
        g_MjTable.seatRound[1].furiten = c.furiten ? 1 : 0;
        // The index within the suit counts from 0, so 3 is the 4p and 8 the 9p.
        const int32_t tile = MjKindToTileId(2, c.furiten ? 3 : 8) + 3;  // 4p (a wait) or 9p (none)
        if (c.ron) MjSettleRon(1, 2, tile);
        else MjSettleSelfDraw(1, false);
        ASSERT_EQ(g_MjTable.resultKind, 5) << c.what;
        EXPECT_EQ(std::string(MjResultSpecialLine(MjHandResultKind())), c.line) << c.what;
    }
}

TEST_F(MjHandResultTest, EveryResultWithoutAWinnerHasItsOneLineAndTheLimitNamesTheirRanks) {
    // Indexed by the kind that MjHandResultKind answers. Kind 0 has no line because such a result
    // shows a yaku list instead.
    const char* const lines[kMjResultKinds] = {nullptr, "フリテン", "チョンボ", "ノーテン立直", "四開槓", "四家立直", "三家和", "四風子連打", "九種九牌"};
    for (int32_t k = 0; k < kMjResultKinds; ++k) {
        if (lines[k] == nullptr) {
            EXPECT_EQ(MjResultSpecialLine(k), nullptr);
        }
        else EXPECT_STREQ(MjResultSpecialLine(k), lines[k]) << k;
    }
    // One past the last kind answers null rather than reading beyond the table.
    EXPECT_EQ(MjResultSpecialLine(9), nullptr);
    // Limit ranks run from 1 to 5 and 0 means no limit. Multiples are named up to 7, and 8 has no
    // name.
    EXPECT_STREQ(MjLimitName(1), "満貫");
    EXPECT_STREQ(MjLimitName(5), "役満");
    EXPECT_EQ(MjLimitName(0), nullptr);
    EXPECT_STREQ(MjMultipleLimitName(2), "ダブル役満");
    EXPECT_STREQ(MjMultipleLimitName(7), "７倍役満");
    EXPECT_EQ(MjMultipleLimitName(8), nullptr);
}

TEST_F(MjHandResultTest, TheManganAtTheDrawShowsOneLineOfFiveHan) {
    void* main = TableTask();
    g_MjTable.phase = kMjPhaseHand;
    g_MjTable.step = kMjStepDiscard;
    mj_test::SetHand(2, "123m456m789s11p234p");
    // The flag is what makes this a mangan at the draw: the same tiles settled with false give
    // result kind 2, an ordinary self-draw, instead of kind 4.
    MjSettleSelfDraw(2, true);
    ASSERT_EQ(g_MjTable.resultKind, 4);
    // Looks up the screen that settling has opened and answers null once it has ended, unlike
    // MjOpenHandResult, which opens one.
    MjHandResultTask* screen = MjOpenHandResultTask();
    ASSERT_NE(screen, nullptr) << "the table main task holds the screen";
    // The screen uses kind 0, the yaku list, and finds a single entry there: row 56 at 5 han.
    EXPECT_EQ(screen->kind, 0);
    EXPECT_EQ(screen->lineCount, 1);
    EXPECT_EQ(MjYakuListRow(0), 56);
    EXPECT_EQ(MjYakuListHan(0), 5);
    // The points wait on the screen: none has reached the seats yet.
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(g_MjPendingDelta[s], g_MjTable.pointDelta[s]) << s;
        EXPECT_EQ(g_MjTable.players[s]->points, 25000) << s;
    }
    // With no player at the table the screen confirms itself and moves the points onto the seats.
    for (int32_t f = 0; f < 2000 && MjOpenHandResultTask() != nullptr; ++f) MjTaskRunUpdate();
    EXPECT_EQ(MjOpenHandResultTask(), nullptr);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(g_MjTable.players[s]->points, 25000 + g_MjTable.pointDelta[s]) << s;
    (void)main;
}

}  // namespace

namespace {
TEST_F(MjHandResultTest, TheMatchResultCountsThePlacementAdjustmentsOntoTheSeatsBeforeTheMatchIsRecorded) {
    void* main = TableTask();
    const int32_t points[4] = {30000, 20000, 26000, 24000};
    // The four totals all differ, so the places are clear: seats 0, 2, 3, 1 from first to last.
    for (int32_t s = 0; s < 4; ++s) g_MjTable.players[s]->points = points[s];
    g_MjTable.riichiSticks = 2;  // left on the table: the winner of the match takes them
    void* screen = MjCreateFinalResultTask(main);
    ASSERT_NE(screen, nullptr);
    // The test fills the slot by hand. The loop below needs it, since the screen's end is seen by
    // this slot becoming null.
    g_MjTable.tasks[kMjSlotFinalResult] = screen;
    int32_t bonus[4];
    // Copied now because the screen brings the pending changes down to 0, and the final check
    // still needs the full amounts.
    for (int32_t s = 0; s < 4; ++s) bonus[s] = g_MjPendingDelta[s];
    // Two sticks at 1000 each make the 2000; the placement adjustments cancel out over the four
    // seats.
    EXPECT_EQ(bonus[0] + bonus[1] + bonus[2] + bonus[3], 2000) << "the placements add up to nothing; the sticks go to the winner";
    EXPECT_GT(bonus[0], bonus[2]);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(g_MjTable.players[s]->points, points[s]) << "nothing moves before the screen";
    for (int32_t f = 0; f < 2000 && g_MjTable.tasks[kMjSlotFinalResult] != nullptr; ++f) MjTaskRunUpdate();
    EXPECT_EQ(g_MjTable.tasks[kMjSlotFinalResult], nullptr) << "the screen ends by itself at a table without a player";
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(g_MjTable.players[s]->points, points[s] + bonus[s]) << s;
        // A change left pending here could be counted onto the seat a second time.
        EXPECT_EQ(g_MjPendingDelta[s], 0) << s;
    }
    // Bits 0x1 and 0x8 must both be clear once the screen has gone.
    EXPECT_EQ(g_MjTable.promptFlags & 0x9u, 0u);
}

// The end of the match gives the people of the current talk their neutral face back.
Human* g_mrTalkPerson = nullptr;
TEST_F(MjHandResultTest, TheEndOfTheMatchSetsTheTalkersFacesBackToNeutral) {
    CActionManager actions;
    CActionManager* const savedActions = g_pActionManager;
    // The conversation and its actions work through the global manager, so a local one takes its
    // place for the test and the old one is put back at the end.
    g_pActionManager = &actions;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    Human person;
    g_mrTalkPerson = &person;
    const TalkEntityLookup savedLookup = TalkEntityLookupStandIn;
    // Only id 0x601 resolves to the person; any other id answers null.
    TalkEntityLookupStandIn = [](int32_t id) -> Entity* { return id == 0x601 ? g_mrTalkPerson : nullptr; };
    auto* face = EnsureEntityModule<HumanTalkEmotion>(&person, kHumanTalkEmotionName);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(talk->AddTalkParticipant(0x601), nullptr);
    // Starts from something other than 0, as otherwise the reset to neutral could not be seen.
    face->SetEmotion(3);

    void* main = TableTask();
    void* screen = MjCreateFinalResultTask(main);
    ASSERT_NE(screen, nullptr);
    g_MjTable.tasks[kMjSlotFinalResult] = screen;
    for (int32_t f = 0; f < 2000 && g_MjTable.tasks[kMjSlotFinalResult] != nullptr; ++f) {
        MjTaskRunUpdate();
        // Checked after each frame that leaves the screen up, so a reset that comes early fails
        // with the frame it happened in.
        if (g_MjTable.tasks[kMjSlotFinalResult] != nullptr) { ASSERT_EQ(face->emotion, 3) << f << ": not before the end"; }
    }
    EXPECT_EQ(g_MjTable.tasks[kMjSlotFinalResult], nullptr);
    EXPECT_EQ(face->emotion, 0);

    // Taken apart in dependency order: the participant leaves the talk while the lookup still
    // resolves it, and the module comes off while the person exists. The talk is destroyed and the
    // queue flushed while the local manager is still the global one.
    talk->RemoveTalkParticipant(0x601);
    RemoveEntityModule(&person, kHumanTalkEmotionName);
    TalkEntityLookupStandIn = savedLookup;
    g_mrTalkPerson = nullptr;
    talk->DestroyNow();
    actions.FlushDestroyQueue();
    g_pActionManager = savedActions;
}

TEST_F(MjHandResultTest, TheStandingsListTheSeatsInPlaceOrderWithThePlayersRowMarked) {
    void* main = TableTask();
    // Replaces the passive players of SetUp, so that seat 0 is the player whose row gets the mark.
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mng_mahjong::CMj2D hud;
    g_MjTable.hud = &hud;
    // Sorted downwards this is 41000, 38000, 24000, -3000, so the seats come in the order 1, 3, 0,
    // 2. The player lands in the third row, which keeps row and seat numbers from matching by
    // chance.
    const int32_t points[4] = {24000, 41000, -3000, 38000};
    for (int32_t s = 0; s < 4; ++s) g_MjTable.players[s]->points = points[s];
    void* screen = MjCreateFinalResultTask(main);
    ASSERT_NE(screen, nullptr);
    MjTaskRunUpdate();
    MjTaskRunDraw2D();
    ASSERT_EQ(hud.standingRows, 4);
    const int32_t order[4] = {1, 3, 0, 2};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hud.lastStandings[i].place, i + 1);
        EXPECT_EQ(hud.lastStandings[i].seat, order[i]) << i;
        // Seat 0 is the player's and has colour 15; the other rows have colour 1.
        EXPECT_EQ(hud.lastStandings[i].colour, order[i] == 0 ? 15 : 1) << i;
    }
    EXPECT_EQ(hud.lastStandings[3].pointsText[0], '-') << "a seat below zero shows its minus";
    g_MjTable.hud = nullptr;
}
}  // namespace

namespace {
TEST_F(MjHandResultTest, ThePlayersWinIsReadOutInTheProtagonistsVoiceAndAComputersIsNot) {
    void* main = TableTask();
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mng_mahjong::CMjSE se;
    g_MjTable.soundPlayer = &se;
    // The player's seat 0 is the one without a model. The computers' seats have one, as the voice
    // check needs the two told apart.
    for (int32_t s = 0; s < 4; ++s) g_MjTable.seatInfo[s].hasModel = s == 0 ? 0 : 1;
    // Seat 0 is the player's win, seat 2 a computer's; both are dealt the same tiles, so the
    // winner is what differs.
    for (int32_t winner : {0, 2}) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDiscard;
        mj_test::SetHand(winner, "123m456m789s11p234p");
        MjSettleSelfDraw(winner, false);
        ASSERT_EQ(g_MjTable.resultKind, 2) << winner;
        MjHandResultTask* screen = MjOpenHandResultTask();
        ASSERT_NE(screen, nullptr);
        bool protagonistSpoke = false;
        // Stops at state 2, where the screen waits for confirmation and the whole list has been
        // read out.
        for (int32_t f = 0; f < 900 && MjOpenHandResultTask() == screen && screen->state != 2; ++f) {
            // Cleared before each frame, so a cue left from an earlier frame or from the previous
            // winner does not count again.
            se.lastCue = 0;
            MjTaskRunUpdate();
            // The voice is told by the upper 16 bits of the cue alone, and one matching frame is
            // enough for the whole run.
            protagonistSpoke = protagonistSpoke || (se.lastCue >> 16) == 1242u;
        }
        EXPECT_EQ(screen->linesShown, screen->lineCount) << winner;
        EXPECT_EQ(protagonistSpoke, winner == 0) << winner;
        // The player confirms nothing here: the screen waits (a computer's win waits on the player too).
        EXPECT_EQ(MjOpenHandResultTask(), screen);
        // Nobody confirms the screen, so it is killed, and two updates let it and what hangs on it
        // end before the next hand is settled.
        MjTaskKill(screen);
        MjTaskRunUpdate();
        MjTaskRunUpdate();
    }
    g_MjTable.soundPlayer = nullptr;
    (void)main;
}
}  // namespace

namespace {
TEST_F(MjHandResultTest, ThePointChangesShowInFullThenWhatIsLeftToCountAndBlinkOnceCounted) {
    void* main = TableTask();
    mng_mahjong::CMj2D hud;
    g_MjTable.hud = &hud;
    // One gain, one loss and two unchanged seats, which covers both signs and the case where
    // nothing is drawn.
    const int32_t pending[4] = {8000, -8000, 0, 0};
    for (int32_t s = 0; s < 4; ++s) {
        g_MjPendingDelta[s] = pending[s];
        // Shown and real points start equal: counting has not begun, and the full pending change
        // is what the task has to show.
        g_MjTable.players[s]->shownPoints = 25000;
        g_MjTable.players[s]->points = 25000;
    }
    ASSERT_NE(MjStartDeltaTask(main), nullptr);
    auto frame = [&] {
        // Cleared first, so text from the previous frame cannot pass for text drawn in this one.
        // The blink count below relies on that.
        hud.ClearScoreChanges();
        MjTaskRunUpdate();
        MjTaskRunDraw2D();
    };
    frame();
    // A copy, since the next frame clears and rewrites the HUD's buffer.
    const std::string fullGain = hud.scoreChangeText[0];
    ASSERT_FALSE(fullGain.empty());
    EXPECT_EQ(fullGain[0], '+');
    EXPECT_EQ(hud.scoreChangeColour[0], 0x72DC4Du);
    EXPECT_EQ(hud.scoreChangeText[1][0], '-');
    EXPECT_EQ(hud.scoreChangeColour[1], 0x5A4DDCu);
    EXPECT_EQ(hud.scoreChangeText[2][0], '\0') << "no change, nothing drawn";
    // The points reach the seats and start counting: what is left is shown.
    g_MjTable.players[0]->points = 33000;
    g_MjTable.players[1]->points = 17000;
    g_MjTable.players[0]->shownPoints = 30000;
    g_MjTable.players[1]->shownPoints = 20000;
    frame();
    EXPECT_NE(std::string(hud.scoreChangeText[0]), fullGain) << "3000 left, not the whole 8000";
    EXPECT_EQ(hud.scoreChangeText[0][0], '+');
    // Counted: the changes blink every 30 frames.
    g_MjTable.players[0]->shownPoints = 33000;
    g_MjTable.players[1]->shownPoints = 17000;
    g_MjPendingDelta[0] = 8000;
    int32_t shown = 0, hidden = 0;
    // An even blink over 120 frames gives about 60 shown and 60 hidden. Asking for 50 of each
    // leaves room for where in the period the loop starts.
    for (int32_t f = 0; f < 120; ++f) {
        frame();
        // Written again after each frame to hold seat 0 in the counted state.
        g_MjTable.players[0]->shownPoints = 33000;
        (hud.scoreChangeText[1][0] != '\0' ? shown : hidden) += 1;
    }
    EXPECT_GE(shown, 50);
    EXPECT_GE(hidden, 50);
    g_MjTable.hud = nullptr;
}
}  // namespace

namespace {
TEST_F(MjHandResultTest, ALongYakuListShowsNineLinesFromTheScrolledOne) {
    void* main = TableTask();
    mng_mahjong::CMj2D hud;
    g_MjTable.hud = &hud;
    // The result is written into the table directly instead of settling a hand, so the list can
    // have any length the test wants.
    g_MjTable.phase = kMjPhaseResult;
    g_MjTable.resultKind = 2;
    g_MjTable.winnerSeat = 1;
    MjClearYaku();
    // The han run 1, 2, 3, 1, 2, 3, so neighbouring entries differ and a list shifted by one row
    // shows in the han as well as the names.
    for (int32_t row = 0; row < 11; ++row) MjAddYaku(row, 1 + row % 3);
    MjHandResultTask* screen = MjOpenHandResult(main, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->lineCount, 11);
    for (int32_t f = 0; f < 3000 && screen->state != 2; ++f) MjTaskRunUpdate();
    ASSERT_EQ(screen->state, 2) << "waiting for the confirmation";
    EXPECT_EQ(screen->linesShown, 11);
    // With 11 entries and nine rows, 2 is the furthest useful scroll: row 0 then shows entry 2 and
    // row 8 shows entry 10, the last.
    for (int32_t scroll : {0, 2}) {
        screen->scroll = scroll;
        // Emptied between the two scrolls, so rows drawn for the first cannot satisfy the checks
        // of the second.
        hud.ClearYakuRows();
        MjTaskRunDraw2D();
        for (int32_t row = 0; row < 9; ++row) {
            ASSERT_NE(hud.yakuName[row], nullptr) << scroll << " " << row;
            EXPECT_STREQ(hud.yakuName[row], MjYakuListName(scroll + row)) << scroll << " " << row;
            EXPECT_EQ(hud.yakuHan[row], MjYakuListHan(scroll + row)) << scroll << " " << row;
        }
    }
    g_MjTable.hud = nullptr;
}

TEST_F(MjHandResultTest, AResultWithoutAWinnerDrawsItsOneLineWithoutHan) {
    void* main = TableTask();
    mng_mahjong::CMj2D hud;
    g_MjTable.hud = &hud;
    g_MjTable.phase = kMjPhaseResult;
    g_MjTable.resultKind = 3;
    g_MjTable.abortive = 1;
    MjHandResultTask* screen = MjOpenHandResult(main, 7);  // four winds
    ASSERT_NE(screen, nullptr);
    for (int32_t f = 0; f < 3000 && screen->state != 2; ++f) MjTaskRunUpdate();
    hud.ClearYakuRows();
    MjTaskRunDraw2D();
    EXPECT_STREQ(hud.yakuName[0], "四風子連打");
    EXPECT_EQ(hud.yakuHan[0], 0);
    // The second row stays null: the result has its one line and no yaku list under it.
    EXPECT_EQ(hud.yakuName[1], nullptr);
    g_MjTable.hud = nullptr;
}

// The player calls a false ron: the screen shows the one line of the penalty, reads nothing out and puts no
// hand's worth on the totals, whether the ron was furiten or on a tile the hand does not wait on.
TEST_F(MjHandResultTest, APlayersFalseRonShowsOnlyItsPenaltyLine) {
    struct Case {
        const char* what;
        bool furiten;
        const char* line;
    };
    // The hand is the same in both cases. The 4p would complete it but the seat is furiten, while
    // the 9p completes nothing.
    const Case cases[] = {
        {"ron while furiten", true, "フリテン"},
        {"ron on a tile the hand does not wait on", false, "チョンボ"},
    };
    void* main = TableTask();
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    for (int32_t s = 0; s < 4; ++s) g_MjTable.seatInfo[s].hasModel = s == 0 ? 0 : 1;
    mng_mahjong::CMj2D hud;
    mng_mahjong::CMjSE se;
    g_MjTable.hud = &hud;
    g_MjTable.soundPlayer = &se;
    for (const Case& c : cases) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDiscard;
        g_MjTable.falseWin = 0;
        mj_test::SetHand(0, "123m456m789s11p23p");
        // Written in both directions, because the first case's furiten mark would otherwise carry
        // over into the second.
        g_MjTable.seatRound[0].furiten = c.furiten ? 1 : 0;
        MjSettleRon(0, 2, MjKindToTileId(2, c.furiten ? 3 : 8) + 3);  // 4p (a wait) or 9p (none)
        ASSERT_EQ(g_MjTable.resultKind, 5) << c.what;
        // The caller loses points. That loss is what must not turn up on the totals as the worth
        // of a hand.
        ASSERT_LT(g_MjTable.pointDelta[0], 0) << c.what;
        MjHandResultTask* screen = MjOpenHandResultTask();
        ASSERT_NE(screen, nullptr) << c.what;
        bool spoke = false;
        for (int32_t f = 0; f < 3000 && screen->state != 2; ++f) {
            se.lastCue = 0;
            MjTaskRunUpdate();
            spoke = spoke || (se.lastCue >> 16) == 1242u;
        }
        ASSERT_EQ(screen->state, 2) << c.what << ": waiting for the player";
        hud.ClearYakuRows();
        // Put back to its defaults before the draw, so the zeros checked below cannot hide values
        // from an earlier case.
        hud.lastTotals = {};
        MjTaskRunDraw2D();
        EXPECT_STREQ(hud.yakuName[0], c.line) << c.what;
        EXPECT_EQ(hud.yakuHan[0], 0) << c.what;
        EXPECT_EQ(hud.yakuName[1], nullptr) << c.what;
        EXPECT_FALSE(spoke) << c.what << ": nothing of the hand is read out";
        EXPECT_EQ(hud.lastTotals.points, 0) << c.what << ": the penalty is no hand's worth";
        EXPECT_EQ(hud.lastTotals.han, 0) << c.what;
        MjTaskKill(screen);
        MjTaskRunUpdate();
        MjTaskRunUpdate();
    }
    g_MjTable.soundPlayer = nullptr;
    g_MjTable.hud = nullptr;
    (void)main;
}
}  // namespace

namespace {
TEST_F(MjHandResultTest, AFalseRonsTileIsShownGreyedAndBlinksUntilTheScreenEnds) {
    void* main = TableTask();
    MjTileSlotsReset();
    g_MjTable.phase = kMjPhaseHand;
    g_MjTable.step = kMjStepDiscard;
    mj_test::SetHand(1, "123m456m789s11p23p");
    g_MjTable.seatRound[1].furiten = 1;
    const int32_t tile = MjKindToTileId(2, 3) + 3;  // the 4p it waits on, but furiten
    g_MjTable.lastTile = tile;
    // Gives the tile a visible slot at a known position, which the greyed copy has to take over.
    MjPlaceSlot(tile, 2.0f, 3.0f, 0.0f, 0, true);
    MjSettleRon(1, 2, tile);
    ASSERT_EQ(g_MjTable.resultKind, 5);
    MjHandResultTask* screen = MjOpenHandResultTask();
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(MjResultSpecialLine(screen->kind), "フリテン");
    // Runs at most three frames and stops as soon as the screen leaves state 103, so the checks
    // below see the blink at its very start.
    for (int32_t f = 0; f < 3 && screen->state == 103; ++f) MjTaskRunUpdate();
    // The copy has a display slot of its own at a fixed distance from the tile's. Hiding the tile
    // and blinking the copy therefore do not interfere.
    const int32_t copy = tile + kMjHighlightSlotBase;
    EXPECT_FALSE(MjSlotVisible(tile)) << "the tile itself goes";
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[copy].x, 2.0f);
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[copy].y, 3.0f);
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[copy].r, 0.9f);
    ASSERT_NE(screen->blinkTasks[1], nullptr);
    // The blink starts with the copy hidden and brings it back a quarter second later.
    EXPECT_FALSE(MjSlotVisible(copy)) << "the blink starts hidden";
    int32_t hiddenFor = 0;
    // The bound of 100 frames makes a copy that never comes back fail the comparison below instead
    // of looping forever.
    while (!MjSlotVisible(copy) && hiddenFor < 100) {
        MjTaskRunUpdate();
        ++hiddenFor;
    }
    // (the frame the screen started it in counts as the first of the period)
    EXPECT_EQ(hiddenFor + 1, MjSecondsToFrames(0.25f));
    // Counts changes of visibility from one frame to the next. Two of them mean the copy went away
    // again and came back, not just that it appeared once.
    int32_t toggles = 0;
    bool last = MjSlotVisible(copy);
    for (int32_t f = 0; f < 200 && MjOpenHandResultTask() == screen; ++f) {
        MjTaskRunUpdate();
        if (MjSlotVisible(copy) != last) ++toggles;
        last = MjSlotVisible(copy);
    }
    EXPECT_GE(toggles, 2) << "it blinks while the screen shows";
    MjTaskKill(screen);
    // One update lets the kill take effect before the visibility is taken as the baseline; from
    // then on it must not change.
    MjTaskRunUpdate();
    last = MjSlotVisible(copy);
    for (int32_t f = 0; f < 100; ++f) {
        MjTaskRunUpdate();
        EXPECT_EQ(MjSlotVisible(copy), last) << f << ": the blink ended with the screen";
    }
    (void)main;
}
}  // namespace

namespace {
TEST_F(MjHandResultTest, ARiichiWinRevealsTheUraDoraOnThePanelAndAnOtherWinDoesNot) {
    void* main = TableTask();
    mng_mahjong::CMj2D hud;
    g_MjTable.hud = &hud;
    g_MjTable.rules.options |= 0x2;
    // Gives the dead wall known tiles, so there are indicators to show on the panel.
    for (int32_t k = 0; k < 10; ++k) g_MjTable.deadWall[k] = 120 + k;
    g_MjTable.doraShown = 1;
    // State 3 is a hand in riichi and 0 one that is not; the tiles and the dora setup stay the
    // same.
    for (int32_t riichi : {3, 0}) {
        g_MjTable.phase = kMjPhaseHand;
        g_MjTable.step = kMjStepDiscard;
        mj_test::SetHand(2, "123m456m789s11p234p");
        g_MjTable.seatRound[2].riichiState = riichi;
        MjSettleSelfDraw(2, false);
        ASSERT_EQ(g_MjTable.resultKind, 2) << riichi;
        MjHandResultTask* screen = MjOpenHandResultTask();
        ASSERT_NE(screen, nullptr);
        // Waits for bit 0x2 of the prompt flags before drawing, and the check after the loop tells
        // a set bit from a loop that ran out.
        for (int32_t f = 0; f < 600 && (g_MjTable.promptFlags & 0x2) == 0; ++f) MjTaskRunUpdate();
        ASSERT_NE(g_MjTable.promptFlags & 0x2, 0u) << riichi;
        // A count of -1 marks the strip as untouched. It must still be there after the win without
        // riichi, so the strip was not drawn at all, not even with a count of 0.
        hud.uraStripCount = -1;
        MjTaskRunDraw3D();
        EXPECT_EQ(hud.doraStripCount, 1) << riichi;
        EXPECT_EQ(hud.uraStripCount, riichi == 3 ? 1 : -1) << riichi;
        MjTaskKill(screen);
        MjTaskRunUpdate();
        MjTaskRunUpdate();
    }
    g_MjTable.hud = nullptr;
    (void)main;
}
}  // namespace

namespace {
TEST_F(MjHandResultTest, TheTotalsShowTheWinnersHanFuAndPointsWithoutTheSticks) {
    void* main = TableTask();
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mng_mahjong::CMj2D hud;
    g_MjTable.hud = &hud;
    g_MjTable.phase = kMjPhaseHand;
    g_MjTable.step = kMjStepDiscard;
    g_MjTable.riichiSticks = 1;  // left on the table: it goes to the winner but is not the hand's worth
    g_MjTable.riichiSticksShown = 1;
    mj_test::SetHand(2, "123m456m789s11p234p");
    MjSettleSelfDraw(2, false);
    MjHandResultTask* screen = MjOpenHandResultTask();
    ASSERT_NE(screen, nullptr);
    // The winner's whole gain, the stick included. The hand's own worth is this less 1000.
    const int32_t delta = g_MjTable.pointDelta[2];
    for (int32_t f = 0; f < 2000 && screen->state != 2; ++f) MjTaskRunUpdate();
    ASSERT_EQ(screen->state, 2) << "waiting for the player";
    MjTaskRunDraw2D();
    ASSERT_TRUE(hud.lastTotals.shown);
    EXPECT_EQ(hud.lastTotals.points, delta - 1000) << "the stick's 1000 is not the hand's";
    EXPECT_GT(hud.lastTotals.han, 0);
    // The fu are compared when the totals carry no text in their place.
    if (hud.lastTotals.text == nullptr) { EXPECT_EQ(hud.lastTotals.fu, g_MjTable.winFu); }
    EXPECT_TRUE(hud.hidePromptShown);
    g_MjTable.hud = nullptr;
    (void)main;
}
}  // namespace

namespace {

TEST_F(MjHandResultTest, TheFirstPlaceFrameShowsOnlyWhenThePlayerWinsTheMatch) {
    struct Case {
        int32_t playerPoints;
        bool shown;
    };
    // 40000 beats the best computer's 30000, while 21000 is below even the lowest one's 24000.
    for (const Case& c : {Case{40000, true}, Case{21000, false}}) {
        mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
        const int32_t points[4] = {c.playerPoints, 30000, 25000, 24000};
        for (int32_t s = 0; s < 4; ++s) g_MjTable.players[s]->points = points[s];
        mng_mahjong::CMj2D hud;
        // Attached before the screen is created: the frame is checked right after creation, with
        // no update or draw in between.
        g_MjTable.hud = &hud;
        void* main = TableTask();
        ASSERT_NE(MjCreateFinalResultTask(main), nullptr);
        EXPECT_EQ(hud.winnerFrameShown, c.shown) << c.playerPoints;
        // Each case starts a task system of its own in TableTask, so the old one goes down here,
        // while the HUD still exists, and the flag is cleared for TearDown.
        MjTaskSystemShutdown();
        tasks = false;
        g_MjTable.hud = nullptr;
    }
}

TEST_F(MjHandResultTest, TheEndOfAHandResultTakesTheOpenActionMenuAndTheHandsYakuWithIt) {
    void* main = TableTask();
    g_MjTable.phase = kMjPhaseResult;
    g_MjTable.resultKind = 2;
    g_MjTable.winnerSeat = 1;
    MjClearYaku();
    MjAddYaku(0, 1);
    MjAddYaku(1, 2);
    MjHandResultTask* screen = MjOpenHandResult(main, 0);
    ASSERT_NE(screen, nullptr);
    void* menu = MjStartActionMenu(0);
    ASSERT_NE(menu, nullptr);
    // A frame with both open shows that the list outlives an ordinary update, so its loss below is
    // due to the screen ending.
    MjTaskRunUpdate();
    ASSERT_NE(MjYakuListName(0), nullptr) << "the list stays while the screen is up";
    MjTaskKill(screen);
    MjTaskRunUpdate();
    MjTaskRunUpdate();
    EXPECT_EQ(g_MjTable.tasks[kMjSlotActionMenu], nullptr) << "the menu ended with the screen";
    EXPECT_EQ(MjYakuListName(0), nullptr);
}

}  // namespace

namespace {
// Only a plain exhaustive draw brings up the draw panel (second layout, object 6) with its result screen.
TEST_F(MjHandResultTest, OnlyAPlainExhaustiveDrawShowsTheDrawPanel) {
    struct Case {
        const char* what;
        int32_t resultKind, drawPenalty, abortive, kind;
        bool panel;
    };
    // All three are result kind 3, and the first two even share the screen's kind. The penalty and
    // abortive marks are what keep the panel away.
    const Case cases[] = {
        {"exhaustive draw", 3, 0, 0, 3, true},
        {"draw with a penalty", 3, 1, 0, 3, false},
        {"four winds", 3, 0, 1, 7, false},
    };
    zelk_test::CseProjects layouts{mj_test::HudProjects()};
    for (const Case& c : cases) {
        void* main = TableTask();
        mng_mahjong::CMj2D hud;
        // The layouts take some pumping before the HUD is ready, and its objects can be looked up
        // only after that.
        for (int i = 0; i < 4 && !hud.IsReady(); ++i) zelk_test::CseProjects::Pump();
        ASSERT_TRUE(hud.IsReady());
        CSEObj* panel = hud.LayoutObject(1, 6);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsHidden()) << "hidden until a draw's result";
        g_MjTable.hud = &hud;
        g_MjTable.phase = kMjPhaseResult;
        g_MjTable.resultKind = c.resultKind;
        g_MjTable.drawPenalty = c.drawPenalty;
        g_MjTable.abortive = c.abortive;
        void* screen = MjOpenHandResult(main, c.kind);
        ASSERT_NE(screen, nullptr) << c.what;
        // The panel is already up when the opening call returns; the second check, after an update
        // and a draw, shows that it stays.
        EXPECT_EQ(!panel->IsHidden(), c.panel) << c.what;
        MjTaskRunUpdate();
        MjTaskRunDraw2D();
        EXPECT_EQ(!panel->IsHidden(), c.panel) << c.what << ": the frame reset keeps it";
        MjTaskKill(screen);
        MjTaskRunUpdate();
        EXPECT_TRUE(panel->IsHidden()) << c.what << ": it goes with its result screen";
        g_MjTable.hud = nullptr;
        g_MjTable.drawPenalty = 0;
        g_MjTable.abortive = 0;
        MjTaskSystemShutdown();
        tasks = false;
    }
}
}  // namespace

/*
 * Checks who speaks, which cue plays and which sheets are held at the mahjong table, and when. The
 * fixture builds a task tree whose main task is parked in a long delay, gives each seat a voice
 * set and lets the tests call the speech functions directly; frames pass when a test runs the task
 * updates. Results are read back from the sound object: a seat's speech task, the line it points
 * at, the last cue. Timing and choice depend on a global random state, so it is seeded and the
 * outcome checked as a range. Two tests do without the fixture and create their own sound object.
 */
#include "src/minigame/17Mahjong/mj_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/wanderer/random15.h"
#include "src/action/action_manager.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/17Mahjong/mj_sheet_recorder.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// The root has no callbacks of its own; it is there to be the parent of the main task.
constexpr MjTaskOps kSoundRootOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A table main task that only holds the speech tasks; seat 0 is the protagonist (entry 29, no model), the
// others generic opponents.
class MjTableTalkTest : public ::testing::Test {
protected:
    // The order matters: the task system must be up before the root is created, and the sound
    // object must exist before the voices are attached to it.
    void SetUp() override {
        mj_test::FreshTable();
        g_Random15State = 11;
        MjTaskSystemInit();
        root = MjTaskCreateRoot(&kSoundRootOps, 8);
        main = MjCreateTableMainTask(root);
        ASSERT_NE(main, nullptr);
        main->state = kMjTableDelay;
        // With this delay the main task stays where it is for the few thousand updates a test
        // runs, so it starts no hand and no speech by itself.
        main->delay = 1 << 30;
        se = new mng_mahjong::CMjSE;
        g_MjTable.soundPlayer = se;
        mj_test::SeatPlayers({kMjSeatHuman, kMjSeatCpu, kMjSeatCpu, kMjSeatCpu});
        const int32_t characters[4] = {29, 3, 7, 12};
        for (int32_t s = 0; s < 4; ++s) {
            g_MjTable.seatInfo[s].character = characters[s];
            g_MjTable.seatInfo[s].hasModel = s == 0 ? 0 : 1;
            MjAttachSeatVoice(se, s, characters[s]);
        }
    }
    // Tasks go first, while the players and the sound object that the speech tasks work with still
    // exist. The global table then drops its pointer before the sound object is deleted.
    void TearDown() override {
        MjTaskSystemShutdown();
        MjDeletePlayers();
        g_MjTable.soundPlayer = nullptr;
        delete se;
        MjTableReset();
        g_Random15State = 0;
    }
    // Turns the line pointer of a speech task back into an index by subtracting the start of the
    // seat's voice set; a task pointing at voices + 3 gives 3, a silent seat gives -1. The seat
    // must still have the voice set it had when the line began, or the two pointers belong to
    // different arrays.
    int32_t LineOf(int32_t seat) const {
        const MjSpeechTask* t = se->seatSpeech[seat];
        return t == nullptr ? -1 : int32_t(t->line - se->seatVoices[seat]);
    }
    void* root = nullptr;
    MjTableMainTask* main = nullptr;
    // Owned by the fixture; g_MjTable.soundPlayer points at the same object during a test.
    mng_mahjong::CMjSE* se = nullptr;
};

// The second line is queued behind the first: 60 frames for the first to speak, plus its own
// random 0 to 9. If the first delay is 4, the second must lie between 64 and 73.
TEST_F(MjTableTalkTest, TwoEventsInOneFrameSpeakOneAfterTheOther) {
    for (uint32_t seed : {1u, 2u, 3u, 40u}) {
        g_Random15State = int32_t(seed);
        MjSayPon(se, 1);
        MjSayKan(se, 2);
        ASSERT_NE(se->seatSpeech[1], nullptr) << seed;
        ASSERT_NE(se->seatSpeech[2], nullptr) << seed;
        EXPECT_EQ(LineOf(1), 3);
        EXPECT_EQ(LineOf(2), 4);
        const int32_t first = se->seatSpeech[1]->delay;
        const int32_t second = se->seatSpeech[2]->delay;
        EXPECT_GE(first, 0);
        EXPECT_LE(first, 9);
        EXPECT_GE(second - (first + 60), 0) << "the second waits for the first to have spoken";
        EXPECT_LE(second - (first + 60), 9);
        // The first is done before the second begins speaking.
        MjSpeechTask* late = se->seatSpeech[2];
        // State 0 means still waiting. The loop stops as soon as the first task has left its seat,
        // so the check covers the frames in which the first line is pending or being spoken.
        for (int32_t f = 0; f < first + 62 && se->seatSpeech[1] != nullptr; ++f) {
            EXPECT_EQ(late->state, 0) << f;
            MjTaskRunUpdate();
        }
        // Runs both lines out. The queue end must be back at 0 for the next seed, since a leftover
        // would push its first delay past 9.
        for (int32_t f = 0; f < 400; ++f) MjTaskRunUpdate();
        EXPECT_EQ(se->seatSpeech[1], nullptr);
        EXPECT_EQ(se->seatSpeech[2], nullptr) << "finished lines leave the queue";
        EXPECT_EQ(MjSpeechQueueEnd(se), 0);
    }
}

TEST_F(MjTableTalkTest, ARiichiOfASeatWithoutItsLineStillLetsOthersReact) {
    for (uint32_t seed : {5u, 6u, 7u, 8u, 9u}) {
        g_Random15State = int32_t(seed);
        // Clears the reactions of the seed before, which would otherwise be counted again.
        for (int32_t s = 0; s < 4; ++s) MjStopSpeech(se, s);
        MjSayRiichi(se, 0);  // the protagonist's set has no riichi line
        EXPECT_EQ(se->seatSpeech[0], nullptr);
        int32_t reacting = 0;
        for (int32_t s = 1; s < 4; ++s) {
            if (se->seatSpeech[s] == nullptr) continue;
            ++reacting;
            EXPECT_EQ(LineOf(s), 9) << s;
        }
        EXPECT_GE(reacting, 1) << seed;
        EXPECT_LE(reacting, 2) << seed;
    }
}

// Seats 1 and 2 take turns over 3000 attempts, and an attempt may stay silent. What was really
// spoken is collected first and checked for repeats afterwards.
TEST_F(MjTableTalkTest, AComment_NeverRepeatsTheSameSeatAndLineWithinFour) {
    std::vector<std::pair<int32_t, int32_t>> spoken;
    for (int32_t i = 0; i < 3000; ++i) {
        const int32_t seat = 1 + i % 2;
        // The ring position moves when a comment is recorded, so a change tells a spoken comment
        // from a silent attempt. The line has to be read before MjStopSpeech removes the task.
        const int32_t before = se->recentNext;
        MjRandomComment(se, seat);
        if (se->recentNext != before) spoken.emplace_back(seat, LineOf(seat));
        MjStopSpeech(se, seat);
    }
    ASSERT_GE(spoken.size(), 2u);
    for (size_t i = 0; i < spoken.size(); ++i) {
        EXPECT_TRUE(spoken[i].second == 7 || spoken[i].second == 8);
        for (size_t k = i + 1; k < spoken.size() && k < i + 4; ++k) EXPECT_NE(spoken[i], spoken[k]) << i << " " << k;
    }
}

TEST_F(MjTableTalkTest, UrgingComesOnlyWhileThePlayerTakesLongAndThenWaitsANewInterval) {
    // A computer seat's long turn brings no urging.
    for (int32_t f = 0; f < 3000; ++f) MjIdleTalkStep(se, 2);
    // These 3000 frames also must not count towards the player's wait: the first urging below
    // still has to take at least 1200 frames from its own start.
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(se->seatSpeech[s], nullptr);
    std::vector<int32_t> urgedAt;
    for (int32_t f = 0; f < 6000; ++f) {
        MjIdleTalkStep(se, 0);
        for (int32_t s = 1; s < 4; ++s) {
            if (se->seatSpeech[s] == nullptr) continue;
            EXPECT_EQ(LineOf(s), 10);
            urgedAt.push_back(f);
            // Stopping the line in the frame it appears makes each urging count once; left alone,
            // it would be found again in the following frames.
            MjStopSpeech(se, s);
        }
        EXPECT_EQ(se->seatSpeech[0], nullptr) << "the player's own seat does not urge";
    }
    // 6000 frames are enough for two urgings even with the longest waits: 2400 + 2401 = 4801.
    ASSERT_GE(urgedAt.size(), 2u);
    EXPECT_GE(urgedAt[0], 1200);
    EXPECT_LE(urgedAt[0], 2400);
    for (size_t i = 1; i < urgedAt.size(); ++i) {
        // The lower bound also rules out two seats urging in the same frame, which would give a
        // difference of 0.
        EXPECT_GE(urgedAt[i] - urgedAt[i - 1], 1200);
        EXPECT_LE(urgedAt[i] - urgedAt[i - 1], 2401);
    }
}

// Runs the same calls for seat 0 without a model and seat 1 with one. Values just past a range,
// such as dora count 17 or limit 6, must be silent instead of running on into the neighbouring
// cues.
TEST(MjProtagonistVoice, OnlyTheSeatWithoutAModelSpeaksAndOnlyCuesInRange) {
    struct Case {
        int32_t what, value;  // 0 dora count, 1 limit, 2 yaku
        uint32_t cue;         // 0: nothing plays
    };
    // Dora counts 1 to 16 map to 72 + n and limits 1 to 5 to 13 + n, tested at both ends. The yaku
    // cues follow no single offset: 7 gives 28 but 10 gives 27, and 6 and 51 have none.
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 73}, {0, 16, 88}, {0, 17, 0}, {1, 1, 14}, {1, 5, 18}, {1, 6, 0},
        {2, 0, 21}, {2, 7, 28}, {2, 10, 27}, {2, 6, 0}, {2, 51, 0}, {2, 56, 51},
    };
    mng_mahjong::CMjSE se;
    g_MjTable.soundPlayer = &se;
    g_MjTable.seatInfo[0].hasModel = 0;
    g_MjTable.seatInfo[1].hasModel = 1;
    for (const Case& c : cases) {
        for (int32_t seat : {0, 1}) {
            // Cleared before each call, so that a silent case is not taken for the cue of the case
            // before.
            se.lastCue = 0;
            if (c.what == 0) MjSayDoraCount(seat, c.value);
            if (c.what == 1) MjSayLimit(seat, c.value);
            if (c.what == 2) MjSayYaku(seat, c.value);
            // A cue id has the sheet number in the upper 16 bits and the cue in the lower: sheet
            // 1242 and cue 73 make 1242 * 65536 + 73 = 81395785.
            const uint32_t want = seat == 0 && c.cue != 0 ? (1242u << 16 | c.cue) : 0u;
            EXPECT_EQ(se.lastCue, want) << c.what << " " << c.value << " seat " << seat;
        }
    }
    // The sound object is a local, so the global pointer to it must be gone before the test
    // returns.
    g_MjTable.soundPlayer = nullptr;
    g_MjTable.seatInfo[0].hasModel = g_MjTable.seatInfo[1].hasModel = 0;
}

}  // namespace

namespace {

// The sound object holds the two table sheets and one voice sheet per seat, and is ready only once every one
// of them can be played from.
TEST(MjSoundSheets, TheObjectHoldsItsSheetsIsReadyOnlyWhenAllAreInAndLetsEveryOneGo) {
    mj_test::FreshTable();
    // Must be created before the sound object, whose constructor already loads the two table
    // sheets, and must outlive it to see the last releases.
    mj_test::SheetRecorder sheets;
    sheets.allReady = false;
    auto* se = new mng_mahjong::CMjSE;
    EXPECT_EQ(sheets.Held(), (std::set<uint32_t>{kMjInterfaceSheet, kMjTileSoundSheet}));
    const uint32_t voice = MjVoiceSetOf(3)->sheet;
    MjAttachSeatVoice(se, 1, 3);
    MjAttachSeatVoice(se, 2, 3);  // two seats of one voice hold it twice
    EXPECT_EQ(sheets.held[voice], 2);
    struct Step {
        uint32_t letIn;
        bool ready;
    };
    // Sheets let in stay in, so the three steps add up; the object turns ready with the third.
    for (const Step& s : {Step{kMjInterfaceSheet, false}, Step{kMjTileSoundSheet, false}, Step{voice, true}}) {
        sheets.in.insert(s.letIn);
        EXPECT_EQ(MjSoundIsReady(se), s.ready) << s.letIn;
    }
    // A seat given another voice lets the old one go before it takes the new one.
    const uint32_t other = MjVoiceSetOf(7)->sheet;
    MjAttachSeatVoice(se, 2, 7);
    EXPECT_EQ(sheets.held[voice], 1);
    EXPECT_EQ(sheets.held[other], 1);
    EXPECT_FALSE(MjSoundIsReady(se)) << "the new voice is not in yet";
    MjReleaseSeatVoices(se);
    // The table sheets belong to the object and not to a seat, so they survive the release.
    // Readiness returns although the sheet of the other voice was never let in, because it is no
    // longer held.
    EXPECT_EQ(sheets.Held(), (std::set<uint32_t>{kMjInterfaceSheet, kMjTileSoundSheet}));
    EXPECT_TRUE(MjSoundIsReady(se));
    MjAttachSeatVoice(se, 0, 3);
    delete se;  // the seat voice goes with the object
    // Held() lists each sheet whose count is not zero, so this fails for a sheet released once too
    // often as well as for one never released.
    EXPECT_TRUE(sheets.Held().empty());
    MjTableReset();
}

}  // namespace

namespace {
// The ron banner lets the winners of the hand speak a winning line and then perhaps the losers a losing one;
// the seat that neither won nor paid says nothing.
TEST_F(MjTableTalkTest, ARonBannerLetsTheWinnersAndThenTheLosersSpeak) {
    // Indexes into a voice set, compared with what LineOf returns.
    const std::set<int32_t> winning = {0, 14, 20}, losing = {13, 23};
    int32_t losersSpoke = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        g_Random15State = int32_t(seed);
        for (int32_t s = 0; s < 4; ++s) MjStopSpeech(se, s);
        // The signs of the point changes give the roles: seat 1 wins, seats 2 and 3 pay, seat 0 is
        // not involved.
        const int32_t delta[4] = {0, 8000, -4000, -4000};
        std::copy(delta, delta + 4, g_MjTable.pointDelta);
        ASSERT_NE(MjStartBanner(MjTaskWord(kMjBannerRon), 1), nullptr);
        for (int32_t f = 0; f < 5 && se->lastVoice != kMjSayRon; ++f) MjTaskRunUpdate();
        ASSERT_EQ(se->lastVoice, kMjSayRon) << seed;
        EXPECT_EQ(se->seatSpeech[0], nullptr) << "no points moved for seat 0";
        ASSERT_NE(se->seatSpeech[1], nullptr) << seed;
        EXPECT_EQ(winning.count(LineOf(1)), 1u) << LineOf(1);
        for (int32_t s : {2, 3}) {
            if (se->seatSpeech[s] == nullptr) continue;
            ++losersSpoke;
            EXPECT_EQ(losing.count(LineOf(s)), 1u) << s << " " << LineOf(s);
            // Delay plus remaining is the frame at which the winner's line is over, and a loser
            // may not start before it.
            EXPECT_GE(se->seatSpeech[s]->delay, se->seatSpeech[1]->delay + se->seatSpeech[1]->remaining)
                << "a loser answers after the winner";
        }
        // Lets the banner finish, so that the next seed starts a new one on an idle table.
        for (int32_t f = 0; f < 2000 && MjTicketsBusy(); ++f) MjTaskRunUpdate();
        // Without this the wait for the ron call would end at once on the next seed, satisfied by
        // the call of this one.
        se->lastVoice = -1;
    }
    EXPECT_GT(losersSpoke, 0) << "now and then a loser answers";
}

// The first hand of a match opens with greetings: seats with a model say their greeting line, taken as it
// is, one to three of them; the protagonist's seat says nothing and the comment ring starts empty.
TEST_F(MjTableTalkTest, TheFirstHandOfAMatchOpensWithGreetingsFromSeatsWithAModel) {
    std::set<int32_t> counts;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        g_Random15State = int32_t(seed);
        for (int32_t s = 0; s < 4; ++s) MjStopSpeech(se, s);
        // Puts a used entry into the ring so that its reset can be seen. Afterwards the entry has
        // seat 4, one past the last seat, which matches no real seat.
        se->recent[0] = {1, 7};
        se->recentNext = 1;
        g_MjTable.handsPlayed = 0;
        g_MjTable.phase = kMjPhaseHand;
        main->state = kMjTableLoadSeats;
        // The update is called directly for one step; the main task is then parked again so that
        // it does not go on into the hand.
        MjTableMainUpdate(main);
        ASSERT_NE(main->state, kMjTableLoadSeats) << seed;
        EXPECT_EQ(se->seatSpeech[0], nullptr);
        int32_t speaking = 0;
        for (int32_t s = 1; s < 4; ++s) {
            if (se->seatSpeech[s] == nullptr) continue;
            ++speaking;
            EXPECT_EQ(LineOf(s), 11) << s;
        }
        counts.insert(speaking);
        EXPECT_EQ(se->recent[0].seat, 4);
        EXPECT_EQ(se->recentNext, 0);
        main->state = kMjTableDelay;
        main->delay = 1 << 30;
    }
    // The set is sorted, so its first element is the smallest number of speakers and its last the
    // largest.
    EXPECT_GE(*counts.begin(), 1);
    EXPECT_LE(*counts.rbegin(), 3);
    EXPECT_GT(counts.size(), 1u) << "the number of speakers varies";
    // A later hand greets nobody.
    for (int32_t s = 0; s < 4; ++s) MjStopSpeech(se, s);
    g_MjTable.handsPlayed = 1;
    main->state = kMjTableLoadSeats;
    MjTableMainUpdate(main);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(se->seatSpeech[s], nullptr) << s;
    main->state = kMjTableDelay;
}
}  // namespace

namespace {
// While a seat speaks, its balloon text (from the table-talk texts) comes in at the seat's screen slot, one
// frame further each frame; a line without a text shows none.
TEST_F(MjTableTalkTest, ASpokenLinesBalloonShowsAtTheSeatsScreenSlotFrameByFrame) {
    // A local action manager stands in for the global one during the test. The inner block ends
    // the life of the texts and the HUD before the old manager is put back.
    CActionManager actions;
    CActionManager* const savedActions = g_pActionManager;
    g_pActionManager = &actions;
    {
        zelk_test::ScopedDbTextTables texts({{{2, 40}, "ロン！"}});
        ASSERT_TRUE(texts.Ready());
        mng_mahjong::CMj2D hud;
        g_MjTable.hud = &hud;
        // Position and seat number differ on purpose (1 and 2), so that using the wrong one shows
        // up in the slot.
        g_MjTable.players[2]->tablePosition = 1;  // the seat sits at the right of the screen
        MjVoiceLine lines[kMjVoiceLines] = {};
        lines[3] = {int32_t((500u << 16) | 7), 40};
        lines[4] = {int32_t((500u << 16) | 8), 0};
        se->seatVoices[2] = lines;
        MjSayPon(se, 2);
        MjSpeechTask* task = se->seatSpeech[2];
        ASSERT_NE(task, nullptr);
        for (int32_t f = 0; f < 100 && task->state != 2; ++f) MjTaskRunUpdate();
        ASSERT_EQ(task->state, 2);
        for (int32_t frame = 1; frame <= 3; ++frame) {
            MjTaskRunUpdate();
            // Emptied before each draw, so that the values checked come from this frame.
            hud.lastSeatMessage = {};
            MjTaskRunDraw2D();
            ASSERT_STREQ(hud.lastSeatMessage.text, "ロン！") << frame;
            EXPECT_EQ(hud.lastSeatMessage.slot, 1) << "the seat's screen slot, not its number";
            EXPECT_EQ(task->duration - task->remaining, frame);
            // The balloon fades in with the square of the time over 15 frames: alpha is about 1.13
            // at frame 1 and 10.2 at frame 3.
            const float t = float(frame) / 15.0f;
            EXPECT_FLOAT_EQ(hud.lastSeatMessage.alpha, 255.0f * t * t) << frame;
        }
        // A line without a balloon text.
        MjStopSpeech(se, 2);
        MjSayKan(se, 2);
        task = se->seatSpeech[2];
        ASSERT_NE(task, nullptr);
        for (int32_t f = 0; f < 100 && task->state != 2; ++f) MjTaskRunUpdate();
        hud.lastSeatMessage = {};
        MjTaskRunDraw2D();
        EXPECT_EQ(hud.lastSeatMessage.text, nullptr);
        // The speech task points into the local lines array, so it is stopped before the array is
        // taken from the seat and goes out of scope.
        MjStopSpeech(se, 2);
        se->seatVoices[2] = nullptr;
        g_MjTable.hud = nullptr;
    }
    g_pActionManager = savedActions;
}
}  // namespace

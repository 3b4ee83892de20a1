/*
 * Runs the batting game frame by frame without a player and checks its rules, records, drawing and
 * clean-up. A typical test shares its tables first, builds the game with Begin, sets decideSource
 * as the player's button, and then steps Frame or RunToEnd and reads the game's state. Story flags
 * choose the course inside Begin, so they have to be set before it. Cases that run in a loop must
 * undo what the last one left: the game is destroyed before the tables it shares, and flags, save
 * words and the mission's finish count are put back, because RunToEnd stops at once while that
 * count is not zero. Two tests near the start of the second half work on a bare game or pad and
 * save and restore the globals themselves.
 */
#include "tests/src/minigame/18BattingCenter/batting_game_fixture.h"


// The order of the table decides, not the order in which flags were set. With 553 and 551 both set
// the course is 1, so 551 is looked at before 553; 1342 beats 1049, and 1049 beats 1392. With no
// flag at all the answer is course 0, the same as for 550.
TEST_F(BattingGameFlow, TheCourseIsTheFirstSetFlagOfTheCourseTable) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t course;
    };
    const Case cases[] = {
        {{}, 0},           {{550}, 0},        {{551}, 1},   {{553, 551}, 1}, {{1342}, 4},
        {{1049, 1342}, 4}, {{1049}, 5},       {{1365}, 1},  {{1366}, 2},     {{1392, 1049}, 5},
        {{1392}, 3},
    };
    for (const Case& c : cases) {
        // Clearing the whole list matters because the first set flag wins: a 551 left over from
        // one case would hide the flag of a later case that stands further down the table.
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t f : c.flags) CScenarioState::SetNamedFlag(f, 1);
        EXPECT_EQ(ChooseBattingCourse(), c.course) << c.flags.size();
    }
}

// Mode 1 is the case where the game takes over the camera: both switches read 0 as soon as the
// load has started and stay so. With mode 2 they keep the 1 they had. Destroying the game is what
// brings them back, so the checks after the reset need no further frame.
TEST_F(BattingGameFlow, WithItsOwnCameraTheGameTurnsBothShadowSwitchesOffWhileLoadingAndOnWhenItEnds) {
    Tables({{"COUR"}, {}});
    CShadowMap::Create();
    struct Case {
        int32_t cameraMode;     // the mode value the game runs with
        uint32_t whilePlaying;  // both switches after the load has started
    };
    const Case cases[] = {{1, 0u}, {2, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraMode);
        CShadowMap::SetMode(1);
        CShadowMap::SetAuxFlag(1);
        Begin();
        // Written after Begin and before the first Frame, so this is the value in force when the
        // loading states run and decide about the shadow switches.
        g_Batting.cameraMode = c.cameraMode;
        Game().decideSource = [] { return false; };
        Frame();
        ASSERT_GE(Game().state, 3) << "the load has started";
        EXPECT_EQ(CShadowMap::GetMode(), c.whilePlaying);
        EXPECT_EQ(CShadowMap::GetAuxFlag(), c.whilePlaying);
        for (int i = 0; i < 200; ++i) Frame();
        EXPECT_EQ(CShadowMap::GetMode(), c.whilePlaying) << "kept for the whole game";
        action.reset();
        EXPECT_EQ(CShadowMap::GetMode(), 1u);
        EXPECT_EQ(CShadowMap::GetAuxFlag(), 1u);
    }
    // A game that ends also puts back switches that were off before it started.
    CShadowMap::SetMode(0);
    CShadowMap::SetAuxFlag(0);
    Begin();
    g_Batting.cameraMode = 2;
    // No frame has run and both switches were 0 before Begin, yet they read 1 afterwards. The end
    // of a game therefore writes 1 outright; it does not restore a remembered value.
    action.reset();
    EXPECT_EQ(CShadowMap::GetMode(), 1u);
    EXPECT_EQ(CShadowMap::GetAuxFlag(), 1u);
    CShadowMap::Destroy();
}

// Asks IsGameOver directly, with hand-made counters and no frames. Course 0 ends by count: 19
// balls go on, 20 stop. Course 4 ends at its 10th ball or earlier once the king flag is set, as
// with 3 balls. Course 5 ignores the count: 500 balls go on while the last one was hit, and a
// single ball without that flag ends it.
TEST_F(BattingGameFlow, TheGameIsOverByTheRuleOfItsCourse) {
    Tables({{"COUR"}, {}});
    Begin();
    MGBattingGame& g = Game();
    struct Case {
        int32_t course, thrown;
        uint32_t flags;
        bool over;
    };
    const Case cases[] = {
        {0, 19, kBattingFlagLastHit, false}, {0, 20, 0, true},  {3, 20, kBattingFlagLastHit, true},
        {4, 3, 0, false},                    {4, 3, kBattingFlagKingWon, true}, {4, 10, 0, true},
        {5, 500, kBattingFlagLastHit, false}, {5, 1, 0, true},
    };
    for (const Case& c : cases) {
        g_Batting.course = c.course;
        g_Batting.balls_per_game = c.course == 4 ? 10 : 20;
        g.thrown = c.thrown;
        g.flags = c.flags;
        EXPECT_EQ(g.IsGameOver(), c.over) << c.course << " " << c.thrown;
    }
}

// A full Easy game in which nobody swings. The table row asks for 0 points, so a score of 0 still
// earns the cleared bit and the prize, and the mission is told of success even though 0 lies below
// the 1100 points that this course needs for a win.
TEST_F(BattingGameFlow, AnEasyGameThrowsTwentyBallsKeepsItsRecordsAndTellsTheMissionOnce) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    CSaveData* save = items->Save();
    Begin();
    EXPECT_EQ(g_Batting.course, 0);
    EXPECT_EQ(g_Batting.balls_per_game, 20);
    EXPECT_TRUE(g_Batting.showTargets);
    EXPECT_EQ(CScenarioState::TestNamedFlag(582, 1), 1);
    // The action is not ready straight after construction; the load runs in the first Frame. Here
    // the tables are already held by the fixture, so that one frame is enough.
    EXPECT_FALSE(action->IsReady());
    SwingInTime(false);
    Frame();
    EXPECT_NE(g_Batting.pad, nullptr);
    EXPECT_TRUE(action->IsReady()) << "tables shared before the game: loaded in the first frame";
    const uint32_t started = g_Batting.gamesStarted;
    // The pitch table holds one EASY row, which gives list 0 its single entry.
    EXPECT_EQ(Game().resource.pitchLists.count[0], 1);
    const int frames = RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_EQ(Game().thrown, 20);
    EXPECT_EQ(Game().swings, 0);
    EXPECT_EQ(Game().state, 0);
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(ReadWord(save, kBattingPlayedOffset) & 1u, 1u);
    EXPECT_EQ(ReadWord(save, kBattingClearedOffset) & 1u, 1u) << "0 points reach the threshold 0 of this data";
    EXPECT_EQ(Game().prizes.count, 1u);
    // The row names its prize BAT, and SetUp registered that name as item 20, so the name has been
    // turned into the item's number by the time the prize is listed.
    EXPECT_EQ(Game().prizes.entries[0].item, 20);
    // The game is back in state 0 by now. Ten more frames show that an idle game does not call
    // Finish again.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(mission.finishes, 1) << "the mission is told once";
    EXPECT_LT(frames, 40000);
}

TEST_F(BattingGameFlow, EachPitchShowsItsTypeOnThePitchInformationPanel) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    Begin();
    SwingInTime(false);
    // The loop leaves on the first thrown ball, while that pitch is still the current one. The
    // limit of 4000 frames only keeps a stalled game from hanging the test; the assertion that
    // follows tells the two exits apart.
    for (int i = 0; i < 4000 && Game().thrown == 0; ++i) Frame();
    ASSERT_EQ(Game().thrown, 1);
    EXPECT_TRUE(Game().panels.pitchInfoShown);
    EXPECT_EQ(Game().panels.pitchInfoType, Game().pitchType);
}

// Two separate limits are in play. The win, seen in the batter's motion and the voice, uses the
// course's own clear points: on Easy 1100 wins and 1099 loses. The saved bit uses POI0 of the
// table: 1100 misses 1500 and leaves it unset, while 1599 on NORMAL loses the game but passes 1000
// and sets it. Course 3 has no row here and still gets its bit with 2000 points.
TEST_F(BattingGameFlow, TheWinUsesTheCoursesClearPointsAndTheSavedClearedBitTheTablesThreshold) {
    struct Case {
        int32_t storyFlag, course, points;
        bool won, cleared;
    };
    const Case cases[] = {
        {-1, 0, 1100, true, false},  // clear points reached, threshold 1500 of the table not
        {-1, 0, 1099, false, false},
        {-1, 0, 1500, true, true},
        {551, 1, 1599, false, true},  // the threshold of NORMAL is 1000
        {553, 3, 2000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"},
                {{"EASY", "NOSUCH", "", "1500", "1600", "1"}, {"NORMAL", "NOSUCH", "", "1000", "1001", "1"}}});
        Begin(c.storyFlag);
        ASSERT_EQ(g_Batting.course, c.course);
        bool given = false;
        // The points are given once the last ball has been thrown: the pause after it asks for decide.
        Game().decideSource = [&] {
            // State 31 lasts several frames and asks for decide in each, so the given flag keeps
            // the points from being added again. Waiting for ball 20 puts them in after the last
            // throw but before the game adds up its result.
            if (Game().state == 31 && Game().thrown == 20 && !given) {
                Game().AddPoints(c.points, 1);
                given = true;
            }
            // True only on the result and prize screens. During play the bat stays still, so the
            // points added above are the whole score.
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        EXPECT_EQ(Game().batter->GetMotionId(), c.won ? 2227 : 2228);
        EXPECT_EQ(Game().sound.lastVoice, c.won ? 6 : 7);
        // Each course owns one bit of the cleared word and one 32-bit best score, both found by
        // the course number: course 3 uses bit 8 and the word 12 bytes into the best scores.
        const uint32_t bit = 1u << c.course;
        EXPECT_EQ((ReadWord(items->Save(), kBattingClearedOffset) & bit) != 0, c.cleared);
        EXPECT_EQ(ReadWord(items->Save(), kBattingBestOffset + 4 * c.course), uint32_t(c.points));
        // The game goes first because it shares the tables, and the tables go before the next case
        // pushes a new set under the same names.
        action.reset();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        // The wipe has to reach the best scores as well as the bits. The second case expects a
        // best of 1099, and since a best only rises, the 1100 of the first case would otherwise
        // stay in place.
        std::memset(items->Save()->Record() + kBattingClearedOffset, 0, 24);
    }
}

// With 5000 saved, a score of 1200 changes nothing; with 1000 saved it becomes 1200. Course 4 has
// no word of its own in the block, so the test watches both the first best score and the word
// behind the block for stray writes.
TEST_F(BattingGameFlow, TheBestScoreOnlyRisesAndTheFreeCoursesWriteNothingIntoTheBlockOrPastIt) {
    struct Case {
        int32_t storyFlag, course;
        uint32_t before;
        int32_t points;
        uint32_t best;
    };
    const Case cases[] = {
        {-1, 0, 5000, 1200, 5000},  // a lower score keeps the saved best
        {-1, 0, 1000, 1200, 1200},
        {1342, 4, 0, 1200, 0},      // the pitcher challenge keeps no record
    };
    // Four best scores of 4 bytes fill the 16 bytes before this offset. An unchecked write for
    // course 4 would land at 4 * 4 = 16, exactly on this word, and would destroy the sentinel
    // placed there.
    constexpr uint32_t kAfterBlock = kBattingBestOffset + 16;
    constexpr uint32_t kSentinel = 0xA5A5A5A5u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "NOSUCH", "", "9000", "9001", "1"}}});
        uint8_t* rec = items->Save()->Record();
        // Courses 0 to 3 index their own word. Anything above falls back to word 0, which keeps
        // the test itself from writing over the sentinel.
        std::memcpy(rec + kBattingBestOffset + 4 * uint32_t(c.course < 4 ? c.course : 0), &c.before, 4);
        std::memcpy(rec + kAfterBlock, &kSentinel, 4);
        Begin(c.storyFlag);
        ASSERT_EQ(g_Batting.course, c.course);
        bool given = false;
        Game().decideSource = [&] {
            // The first pause of the game will do here, because nobody swings and no other points
            // can arrive. The threshold of 9000 stays out of reach, so the cleared word must still
            // be 0 at the end.
            if (Game().state == 31 && !given) {
                Game().AddPoints(c.points, 1);
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        EXPECT_EQ(ReadWord(items->Save(), kBattingBestOffset + 4 * uint32_t(c.course < 4 ? c.course : 0)), c.best);
        EXPECT_EQ(ReadWord(items->Save(), kAfterBlock), kSentinel) << "the word after the batting block";
        EXPECT_EQ(ReadWord(items->Save(), kBattingClearedOffset), 0u) << "no course reached its threshold";
        action.reset();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        // Wipes four bytes more than the test before it, since this test also writes a sentinel
        // behind the best scores.
        std::memset(items->Save()->Record() + kBattingClearedOffset, 0, 28);
    }
}

// The words of the game data's batting block as the pause's completion list reads them.
constexpr uint32_t kClearedWordAt = 73728, kPlayedWordAt = 73732;

// One point decides between the cases: 1499 leaves the cleared word at 0 and 1500 makes it 1,
// while the played word is 1 both times. Both words are read at fixed offsets and compared whole,
// so a stray bit for another course would show up too.
TEST_F(BattingGameFlow, APlayedCourseIsMarkedInThePlayedWordAndOnlyAClearedOneInTheClearedWord) {
    struct Case {
        int32_t points;
        bool cleared;
    };
    const Case cases[] = {{1499, false}, {1500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "NOSUCH", "", "1500", "1600", "1"}}});
        Begin();
        ASSERT_EQ(g_Batting.course, 0);
        bool given = false;
        Game().decideSource = [&] {
            if (Game().state == 31 && Game().thrown == 20 && !given) {
                Game().AddPoints(c.points, 1);
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(ReadWord(items->Save(), kPlayedWordAt), 1u) << "played, whatever the score";
        EXPECT_EQ(ReadWord(items->Save(), kClearedWordAt), c.cleared ? 1u : 0u);
        action.reset();
        tables.clear();
        mission.finishes = 0;
        std::memset(items->Save()->Record() + kClearedWordAt, 0, 24);
    }
}

// The saved score has to be beaten, not just equalled: with 5 saved, 5 points lose and 6 win. No
// table row is involved, and the outcome is read from the batter's motion and the voice as in the
// other courses.
TEST_F(BattingGameFlow, TheRankingGameIsWonOnlyByPassingTheSavedRankingScore) {
    const struct {
        int32_t points;
        bool won;
    } cases[] = {{5, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        Tables({{"COUR"}, {}});
        const uint64_t saved = 5;
        // The ranking score is a 64-bit value, so eight bytes are copied. It is entry 13 of a row
        // of such values starting at byte 72 of the section: 72 + 8 * 13 = 176.
        std::memcpy(items->Save()->Section(42) + 72 + 8 * 13, &saved, 8);
        Begin(1049);
        ASSERT_EQ(g_Batting.course, 5);
        bool given = false;
        Game().decideSource = [&] {
            // This course ends at the first pitch that is not hit, so a condition on ball 20 would
            // never come true. The points go in as soon as one ball has been thrown.
            if (Game().thrown >= 1 && !given) {
                Game().AddPoints(c.points, 1);
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        ASSERT_EQ(Game().score.points, c.points);
        EXPECT_EQ(Game().batter->GetMotionId(), c.won ? 2227 : 2228);
        EXPECT_EQ(Game().sound.lastVoice, c.won ? 6 : 7);
        action.reset();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}

// Three pitches are hit and the fourth is let through. That gives 3 points from 4 balls: the miss
// counts as thrown but not as scored, and it is what ends the game.
TEST_F(BattingGameFlow, TheRankingGameLastsWhileTheBatterKeepsHittingAndScoresAPointAHit) {
    Tables({{"COUR"}, {}});
    Begin(1049);
    ASSERT_EQ(g_Batting.course, 5);
    int hits = 0;
    Game().decideSource = [&] {
        if (EndScreens()) return true;
        const MGBattingBall* b = FindSwingBall(Game().balls);
        // The order of the tests matters: the null check has to come before the ball is
        // dereferenced, and the limit of three hits turns every later pitch into a miss.
        if (hits >= 3 || b == nullptr || !SwingInContact(*b, 1.0f)) return false;
        ++hits;
        return true;
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().score.points, 3);
    EXPECT_EQ(Game().thrown, 4) << "the first pitch not hit ends the game";
    EXPECT_EQ(ReadWord(items->Save(), kBattingPlayedOffset), 0u) << "no record for the ranking course";
}

// The first two pitches pass unhit and do not end this course, unlike the ranking game. The clean
// hit on the third ends it well before its tenth ball, sets the king flag and changes the story
// flags: 1344 is on during the challenge and off after it, and 1343 is on after the win.
TEST_F(BattingGameFlow, TheStoryChallengeAgainstThePitcherEndsAtTheFirstCleanHit) {
    Tables({{"COUR"}, {}});
    Begin(1342);
    ASSERT_EQ(g_Batting.course, 4);
    EXPECT_TRUE(g_Batting.humanPitcher);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1344, 1), 1);
    int pitches = 0;
    Game().decideSource = [&] {
        if (EndScreens()) return true;
        const MGBattingBall* b = FindSwingBall(Game().balls);
        return Game().thrown >= 3 && b != nullptr && SwingInContact(*b, 1.0f) && ++pitches > 0;
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().thrown, 3);
    EXPECT_NE(Game().flags & kBattingFlagKingWon, 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1343, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1344, 1), 0);
    ASSERT_NE(Game().pitcher, nullptr);
    // The cast below relies on this: it is valid only when the pitcher is the human kind and not
    // the film machine.
    EXPECT_TRUE(Game().pitcher->IsCharacter());
    // The character answers the clean hit: its reaction, then the motion queued after it.
    EXPECT_EQ(static_cast<MGBattingPitcherHuman*>(Game().pitcher)->character->GetMotionId(), 1136);
}

// A state that has nothing to wait for passes on to the next within the same update. The tables
// are already shared and there is no stage to load from, so one Frame carries the game from the
// start to state 7 or beyond.
TEST_F(BattingGameFlow, SeveralStatesPassInOneFrame) {
    Tables({{"COUR"}, {}});
    Begin();
    Frame();
    EXPECT_GE(Game().state, 7) << "pad, load, poll, ring, pitcher, batter and rule in the first frame";
    EXPECT_NE(Game().rule, nullptr);
    EXPECT_NE(Game().pitcher, nullptr);
    EXPECT_FALSE(Game().resource.HasStage()) << "no stage action: not the batting stage";
    EXPECT_FALSE(g_Batting.showTargets) << "a stage other than 111 sets up no targets";
    // All 17 low bits are set although no target was set up. With no stage the ready mask is
    // simply full, so nothing in the loading states is left waiting for a layout.
    EXPECT_EQ(Game().resource.targetReady, 0x1FFFFu);
}

// The globals hold one pad pointer and the newest pad takes it. A pad that is destroyed clears the
// pointer only if it is still the one named there, so deleting the first leaves the second in
// place and deleting the second sets null. The last part shows the same rule through a game that
// makes and destroys its own pad.
TEST(BattingPad, ASecondListenerTakesTheGlobalsSlotAndTheGameMakesOneOnlyWhenItHasNone) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    MGBattingPad* first = MGBattingPad::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_Batting.pad, first);
    MGBattingPad* second = MGBattingPad::Create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(g_Batting.pad, second) << "the newest";
    EXPECT_FALSE(second->DecidePressed()) << "a listener without a slot reads nothing";
    EXPECT_FALSE(second->StickDeflected());
    delete first;
    EXPECT_EQ(g_Batting.pad, second) << "the older listener leaves the newest in place";
    delete second;
    EXPECT_EQ(g_Batting.pad, nullptr);
    {
        CActionManager manager;
        g_pActionManager = &manager;
        // The tables are there already, so the game's load shares them.
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(), TecTable{{"ITEM"}, {}}));
        auto game = std::make_unique<MGBattingGame>();
        game->RequestState(1);
        game->Update();
        MGBattingPad* made = game->pad;
        ASSERT_NE(made, nullptr);
        // Asking for state 1 a second time runs the step that makes the pad again. The pointer
        // must stay the same: a second pad would take the globals' slot and leave the first
        // behind.
        game->RequestState(1);
        game->Update();
        EXPECT_EQ(game->pad, made) << "state 1 keeps the game's listener";
        game.reset();
        EXPECT_EQ(g_Batting.pad, nullptr);
        g_pActionManager = nullptr;
    }
    g_Batting = saved;
}

// Each case puts one ball at time t of a flight lasting T seconds and swings once. The time left
// comes out in thirtieths of a second: 0.6 - 0.4 = 0.2 s gives 6.0, and 0.6 - 0.3 gives 9.0. A
// judged ball leads to state 16, with or without contact; 0.7 s early or 0.05 s before the end, no
// ball is judged and the swing goes to state 18 at normal speed.
TEST(BattingSwingJudgement, AnEarlySwingJudgesNoBallAndAWindowSwingSpeedsTheBatUp) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    CActionManager manager;
    g_pActionManager = &manager;
    {
        // The inner block destroys the game while the action manager is still alive and still
        // reachable through the global pointer, which is cleared only afterwards.
        auto game = std::make_unique<MGBattingGame>();
        MGBattingHumanDesc desc;
        FillBatterDesc(desc);
        game->batter = game->humans.AddBatter(desc);
        ASSERT_NE(game->batter, nullptr);
        struct Case {
            float T, t;
            int32_t next, contact;
            bool judged;
            float timeToContact, rate;
        };
        const Case cases[] = {
            {1.0f, 0.3f, 18, 0, false, 0.0f, 1.0f},   // 0.7 s early: normal speed
            {0.6f, 0.4f, 16, 1, true, 6.0f, 0.25f},   // in the window, 0.2 s left
            {0.6f, 0.3f, 16, 0, true, 9.0f, 0.0f},    // judged but not in contact
            {0.6f, 0.55f, 18, 0, false, 0.0f, 1.0f},  // too late to be a candidate: a whiff
        };
        for (const Case& c : cases) {
            // With the list emptied, the new ball is the only one JudgeSwing can pick. Setting the
            // contact time to 0 makes the expected 0 meaningful, since the 6.0 of the second case
            // would otherwise still stand there.
            game->balls.Clear();
            game->batter->timeToContact = 0.0f;
            MGBattingBallParams p;
            BallFlightPath::Aim(p.path, {0, 1, 18}, {0, 1, 0}, c.T, {0, 0, 0}, 0.74f);
            // The flight starts 18 m in front of the plate and would begin at time 0; writing t
            // moves the ball along its path without stepping the game.
            game->balls.Create(p)->t = c.t;
            const int32_t voices = game->sound.voices;
            EXPECT_EQ(game->JudgeSwing(), c.next) << c.T << " " << c.t;
            EXPECT_EQ(game->contact, c.contact) << c.t;
            EXPECT_EQ(game->judged != nullptr, c.judged) << c.t;
            EXPECT_NEAR(game->batter->timeToContact, c.timeToContact, 1e-3f) << c.t;
            EXPECT_NEAR(game->batter->Speed(), c.rate, 1e-4f) << c.t;
            EXPECT_EQ(game->sound.voices - voices, c.contact) << "voice 8 only with contact";
        }
        // The run of whiffs is not the number of swings without contact. Three of the four swings
        // had none, yet the run stands at 1 after the last.
        EXPECT_EQ(game->whiffsInRow, 1);
        EXPECT_EQ(game->swings, 4);
    }
    g_pActionManager = nullptr;
    g_Batting = saved;
}

// The protagonist is turned into one bit of the loader's flags, 16 << p: protagonist 0 gives 0x10
// and 3 gives 0x80. The mask 0xF0 covers just those four bits, so a second person requested by
// mistake would fail the comparison. The value has to be set before Begin for the load to see it.
TEST_F(BattingGameFlow, TheLoaderAsksForThePlayedProtagonistsPeople) {
    const int32_t saved = ProtagonistStandIn;
    for (int32_t p = 0; p < 4; ++p) {
        Tables({{"COUR"}, {}});
        ProtagonistStandIn = p;
        Begin();
        Frame();
        EXPECT_EQ(Game().resource.flags & 0xF0u, 16u << p) << p;
        EXPECT_EQ(Game().resource.flags & 0x1u, 1u) << "the easy course's target layouts";
        action.reset();
        tables.clear();
    }
    ProtagonistStandIn = saved;
}

// Points added to the score wait as pending until the next frame shows them and clears them. The
// panel gets the amount and the multiplier apart, so 300 with 2 appears as 300 and 2 and not as
// 600. A multiplier of 0 is shown as 1.
TEST_F(BattingGameFlow, PendingPointsAreShownOnceInTheirMultipliedFormAndCleared) {
    Tables({{"COUR"}, {}});
    Begin();
    Frame();
    ASSERT_GE(Game().state, 7);
    EXPECT_EQ(Game().panels.pointsShown, 0) << "a new game shows 0 points";
    struct Case {
        int32_t amount, multiplier, shownMultiplier;
    };
    const Case cases[] = {{300, 2, 2}, {100, 1, 1}, {50, 0, 1}};
    for (const Case& c : cases) {
        const int32_t shows = Game().panels.pointsShows;
        Game().AddPoints(c.amount, c.multiplier);
        Frame();
        EXPECT_EQ(Game().panels.pointsShown, c.amount);
        EXPECT_EQ(Game().panels.pointsMultiplier, c.shownMultiplier);
        EXPECT_EQ(Game().panels.pointsShows - shows, 1);
        EXPECT_EQ(Game().score.pending, 0);
        Frame();
        EXPECT_EQ(Game().panels.pointsShows - shows, 1) << "nothing pending: nothing shown again";
    }
}

// 1200 points reach the rows that start at 0 and 1000 but not the one at 5000, so the rank is the
// larger of 1 and 3. The row with rank 4 would win if the limits were ignored.
TEST_F(BattingGameFlow, TheResultListShowsTheRankAndWaitsForDecideThenThePrizeWindowShowsEachPrize) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"},
            {{"EASY", "BAT", "", "0", "999", "1"}, {"EASY", "BAT", "", "1000", "9999", "3"}, {"EASY", "BAT", "", "5000", "9999", "4"}}});
    Begin();
    bool given = false;
    int waitedInList = 0;
    int32_t windowItem = -1;
    Game().decideSource = [&] {
        if (Game().state == 31 && Game().thrown == 20 && !given) {
            Game().AddPoints(1200, 1);
            given = true;
        }
        // Answers false five times and true on the sixth call, which is why the count ends at 6. A
        // list that closed without waiting for decide would leave a smaller number.
        if (Game().state == 40) return ++waitedInList > 5;  // the player reads the list for a while
        // The game asks for decide while the window exists, so this is the place to note its item;
        // after the game has ended the window may no longer be open.
        if (auto* w = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId)); w != nullptr && w->m_open)
            windowItem = w->m_item;
        // Confirms the prize windows only. In all other states the answer is false, so no swing
        // adds to the 1200 points.
        return Game().state == 43 || Game().state == 44;
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().panels.resultCourse, 0);
    EXPECT_EQ(Game().panels.resultPoints, 1200);
    EXPECT_EQ(Game().panels.resultRank, 3) << "the largest rank of the rows the points reach";
    EXPECT_TRUE(Game().panels.resultNewRecord) << "1200 beats the best of 0";
    EXPECT_FALSE(Game().panels.resultOpen) << "closed after its last page";
    EXPECT_EQ(waitedInList, 6) << "the list stays until decide";
    EXPECT_EQ(windowItem, 20) << "the prize is shown in the item-get window";
    EXPECT_FALSE(Game().panels.thrownShown) << "the thrown-balls panel is hidden at the end";
}

// State 49 is the wait for the closing fade. The fade is first left white and at priority 0, so
// the checks prove that the game sets colour and priority itself and does not inherit them. The
// return flags must stay down for the whole wait and come up with the end of the game.
TEST_F(BattingGameFlow, TheEndWaitsForTheFadeAndRaisesTheCompletionFlags) {
    // A clear screen whose last fade was white and drawn low, as another screen may leave it.
    g_ScreenFade = ScreenFadeState{};
    g_ScreenFade.c1 = g_ScreenFade.c2 = g_ScreenFade.c3 = 0xFF;
    g_ScreenFade.priority = 0;
    Tables({{"COUR"}, {}});
    Begin();
    SwingInTime(false);
    int framesIn49 = 0;
    while (mission.finishes == 0 && framesIn49 < 1000) {
        Frame();
        if (Game().state == 49) {
            // The fade's settings are looked at in the first frame of the wait only; the counter
            // goes on to measure the whole length, 120 frames.
            if (framesIn49++ == 0) {
                EXPECT_EQ(g_ScreenFade.priority, kScreenFadeDefaultPriority) << "over the game's own screens";
                EXPECT_EQ(g_ScreenFade.c1 | g_ScreenFade.c2 | g_ScreenFade.c3, 0) << "to black";
                EXPECT_EQ(g_ScreenFade.target, 1.0f);
            }
            EXPECT_EQ(manager.m_returnFlags[0], 0u) << "not before the fade is done";
        }
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(framesIn49, 120) << "the fade lasts 120 frames";
    EXPECT_TRUE(ScreenFadeIsDone());
    EXPECT_EQ(manager.m_returnFlags[0], 1u);
    EXPECT_EQ(manager.m_returnFlags[1], 1u);
}

// Flag 14 brings the girl, and only with the batting stage present, so the stage action is made
// before Begin. It is created with new and no parent and belongs to the action manager, which
// frees it in DestroyAll once the game is gone.
TEST_F(BattingGameFlow, TheCheeringGirlStandsAtTheSpotReactsToWhiffRunsAndLeavesWithTheGame) {
    Tables({{"COUR"}, {}});
    // Only the batting stage has cheering spots.
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    const uint32_t humansBefore = LiveHumanList.count;
    Begin(14);
    SwingInTime(false);
    Frame();
    ASSERT_EQ(Game().cheerCount, 1);
    const MGBattingCheerSpot* spot = GetCheerSpot(0);
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(Game().cheer[0]->GetPosition().x, spot->position[0]);
    EXPECT_FLOAT_EQ(Game().cheer[0]->GetPosition().z, spot->position[2]);
    EXPECT_EQ(Game().cheer[0]->speaker, 4);
    EXPECT_EQ(LiveHumanList.count, humansBefore + 2u) << "the batter and the girl";
    int longPauses = 0;
    int32_t lastState = -1;
    while (mission.finishes == 0 && Game().state != 0) {
        Frame();
        // The pause lasts many frames, so only the step into state 31 is counted. A timer above 40
        // at that moment marks the long pause of 45 that follows a reaction.
        if (Game().state == 31 && lastState != 31 && Game().timer > 40.0f) ++longPauses;
        lastState = Game().state;
    }
    // Twenty whiffs: a reaction after every third (3, 6 ... 18) and one when the game is over.
    EXPECT_EQ(Game().cheerReactions, 7);
    EXPECT_EQ(longPauses, 7) << "the pause after a cheering reaction lasts 45";
    action.reset();
    EXPECT_EQ(LiveHumanList.count, humansBefore) << "the game takes its people with it";
    manager.DestroyAll();
}

// After a struck ball that hit two or more targets the girl cheers only for points above the most this
// game has scored at once; with fewer targets only at the end of the game.
TEST_F(BattingGameFlow, TheGirlCheersAStruckBallOnlyForTheLargestScoreOfTheGame) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    Begin(14);
    Game().decideSource = [] { return false; };
    // State 15 is reached by running the game normally, so the batter, the girl and a pitched ball
    // are real before the test starts forcing states.
    for (int i = 0; i < 2000 && Game().state != 15; ++i) Frame();
    ASSERT_EQ(Game().state, 15) << "a ball is on its way";
    ASSERT_EQ(Game().cheerCount, 1);
    ASSERT_FALSE(Game().IsGameOver());
    MGBattingTarget targets[3] = {MGBattingTarget(1), MGBattingTarget(2), MGBattingTarget(3)};
    for (MGBattingTarget& t : targets) t.standing = 1;
    struct Case {
        int32_t targets;  // standing main targets the swing hit
        int32_t points;   // scored by the ball's hits in the frame before
        bool cheers;
        int32_t largest;  // the largest score at once, after the ball
    };
    // The first 300 sets the mark. 200 is below it and a second 300 only equals it, so neither is
    // cheered. One target with 1000 points is ignored and does not raise the mark either, which
    // the last case proves: 400 beats 300 and is cheered.
    const Case cases[] = {
        {2, 300, true, 300}, {2, 200, false, 300}, {2, 300, false, 300},
        {1, 1000, false, 300}, {3, 400, true, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targets << " targets, " << c.points << " points");
        Game().hitList = {};
        for (int32_t k = 0; k < c.targets; ++k) ASSERT_TRUE(Game().hitList.Append(&targets[k], {}));
        Game().targetsHit = c.targets;
        const int32_t reactions = Game().cheerReactions;
        // State 24 is entered by hand instead of through a real hit. The points are added before
        // the frame, so they are still pending when that state compares them with the largest
        // score so far.
        Game().RequestState(24);
        Game().AddPoints(c.points, 1);  // as the ball's flight adds them after the states of a frame
        Frame();
        ASSERT_EQ(Game().state, 31);
        EXPECT_EQ(Game().cheerReactions - reactions, c.cheers ? 1 : 0);
        EXPECT_EQ(Game().largestPending, c.largest);
        EXPECT_EQ(Game().timer > 40.0f, c.cheers) << "a cheer lengthens the pause to 45";
        EXPECT_EQ(Game().score.pending, 0) << "shown and cleared in the same frame";
    }
    // The hit list holds pointers to the targets on this test's stack, so it is emptied before the
    // game is taken down.
    Game().hitList = {};
    action.reset();
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, TheRankingHitCounterCountsTheHitsWhileTheGameRuns) {
    Tables({{"COUR"}, {}});
    Begin(1049);
    int hits = 0;
    bool shownWhilePlaying = false;
    Game().decideSource = [&] {
        if (Game().state == 40) return true;
        // The panel is hidden again before the game ends, so its visibility is collected while
        // play is still asking for decide; looking after RunToEnd would only find it closed.
        shownWhilePlaying = shownWhilePlaying || Game().panels.rankingShown;
        const MGBattingBall* b = FindSwingBall(Game().balls);
        if (hits >= 2 || b == nullptr || !SwingInContact(*b, 1.0f)) return false;
        ++hits;
        return true;
    };
    RunToEnd();
    EXPECT_TRUE(shownWhilePlaying);
    EXPECT_STREQ(Game().panels.rankingText, "2");
    EXPECT_FALSE(Game().panels.rankingShown) << "hidden before the records";
    EXPECT_FALSE(Game().panels.thrownShown) << "the ranking game shows no thrown-balls panel";
}

// The camera of the recording context: at (0, 0, z) looking along -z, projection scale 1.
void PlaceCamera(zelk_test::recording_context& recorder, float z = 0.0f) {
    auto& c = recorder.context()->transform;
    std::memset(&c.view, 0, sizeof c.view);
    std::memset(&c.projection, 0, sizeof c.projection);
    for (int i = 0; i < 4; ++i) c.view.m[i][i] = c.projection.m[i][i] = 1.0f;
    // The translation sits in the fourth row, and the view looks along -z, so a point is ahead
    // when its z minus the camera's is negative. With the camera at -5.5, a prop at -6.12 lands at
    // -0.62 and is ahead; one at -4.97 lands at 0.53 and is behind.
    c.view.m[3][2] = -z;
}

// The test compares the exact sequence of draw calls for each pass, so the order of the objects
// and the state set before each one count as much as which parts are drawn. The parts world lives
// in an inner block and must outlast the game that draws its meshes.
TEST_F(BattingGameFlow, TheCagesPropsBallsAndScreenAreDrawnInTheirPasses) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        parts_test::PartsWorld world;
        world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x01, 0x20}));  // the ball
        // The film screen: an opaque part, a cut-out one and the four glow groups.
        world.AddMesh(105, parts_test::PartsTestMesh::WithMaterials({0x01, 0x10, 0x100, 0x1000, 0x2200, 0x8800}));
        world.AddMesh(106, parts_test::PartsTestMesh::WithMaterials({0x01, 0x04}));  // one prop of three
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().balls.Count(kBallPitched) == 0; ++i) Frame();
        ASSERT_EQ(Game().balls.Count(kBallPitched), 1);
        ASSERT_NE(Game().propSet, nullptr);
        zelk_test::recording_context recorder;
        PlaceCamera(recorder);
        new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);  // stage lighting on
        struct Case {
            int32_t pass;
            const char* trace;
        };
        // The ball's second material and the prop's second material turn up in the shadow passes 2
        // and 3 and in none of the lit passes, where just their first one is drawn. The screen is
        // split between passes: materials 0 and 1 in 4 and 11, and its four glow groups, 2 to 5,
        // in 13.
        const Case cases[] = {
            {2, "world:0 material:0 items:0 material:1 items:1"},  // the ball's shadow: every part
            {3, "world:0 material:0 items:0 material:1 items:1"},  // the prop's shadow
            // Prop, ball, screen, each lit with blend 0 and their first and cut-out layers in the screen shadow.
            {4, "dirlight:1 lights:0 world:0 blend:0 colorwrite:0 material:0 items:0 shadow:2 "
                "lights:0 world:0 blend:0 colorwrite:0 shadow:0 material:0 items:0 shadow:2 "
                "lights:0 world:0 blend:0 colorwrite:0 shadow:0 material:0 items:0 shadow:2 material:1 items:1"},
            // Ball, screen, prop: lit with blend 0; the screen and the prop keep the shadow values.
            {11, "lights:0 world:0 blend:0 colorwrite:0 shadow:0 material:0 items:0 shadow:2 "
                 "lights:0 world:0 blend:0 colorwrite:0 material:0 items:0 material:1 items:1 "
                 "lights:0 world:0 blend:0 colorwrite:0 material:0 items:0"},
            // The screen's glow, each group with its blend and colour-write modes.
            {13, "world:0 blend:0 colorwrite:0 material:2 items:2 blend:1 colorwrite:0 material:3 items:3 "
                 "blend:1 colorwrite:1 material:4 items:4 blend:1 colorwrite:2 material:5 items:5"},
        };
        for (const Case& c : cases) {
            // A new recorder for each pass starts with an empty trace, so calls of one pass cannot
            // leak into the text of the next.
            parts_test::PartsDrawRecorder trace;
            action->DrawPass(c.pass);
            EXPECT_EQ(trace.Text(), c.trace) << c.pass;
        }
        action.reset();
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, APitchedBallIsAsLargeAsTheCagesBallMesh) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    struct Case {
        bool withMesh;
        float radius;  // of the mesh's bounding sphere
        float expected;
    };
    // With a mesh the ball takes the radius of its bounding sphere; without one it falls back to
    // 0.037. The mesh uses 0.05 so that the two sources cannot be confused.
    for (const Case& c : {Case{true, 0.05f, 0.05f}, Case{false, 0.0f, 0.037f}}) {
        parts_test::PartsWorld world;
        if (c.withMesh) {
            auto ball = parts_test::PartsTestMesh::WithMaterials({0x01});
            ball->radius_ = c.radius;
            world.AddMesh(0, std::move(ball));
        }
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().balls.Count(kBallPitched) == 0; ++i) Frame();
        const MGBattingBall* b = Game().balls.FindFirst(kBallPitched);
        ASSERT_NE(b, nullptr) << c.withMesh;
        EXPECT_FLOAT_EQ(b->radius, c.expected) << c.withMesh;
        action.reset();
    }
    manager.DestroyAll();
}

// The load puts a copy of the screen's texture list into the model, and the film machine works on
// that same copy. The remap has to exist before the machine is made, as the machine keeps a
// pointer to it. When the game ends the model must point at its own list again, since the mesh
// outlives the game.
TEST_F(BattingGameFlow, TheMachineTheGameMakesShowsItsFilmOnTheScreenListTheLoadTookOver) {
    // A screen mesh with a texture list of its own.
    class ListedScreen final : public parts_test::PartsTestMesh {
    public:
        ListedScreen() : PartsTestMesh(0x10001, {Part{0x01}}) {
            model.texture_handles = list;
            model.texture_count = 2;
        }
        // The const_cast hands out a writable model from a const method, which is what lets the
        // load swap the texture list in this mesh.
        vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model); }
        uint32_t list[2] = {5, 6};
        vqd::cgs_model model{};
    };
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        parts_test::PartsWorld world;
        world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x01}));
        auto owned = std::make_unique<ListedScreen>();
        // The world takes ownership of the mesh, so a plain pointer is kept for the checks. It
        // stays valid until the inner block closes, after the game has been destroyed.
        ListedScreen* screen = owned.get();
        world.AddMesh(105, std::move(owned));
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().pitcher == nullptr; ++i) Frame();
        auto* machine = dynamic_cast<MGBattingPitcherMovie*>(Game().pitcher);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(Game().resource.TextureRemap(105), nullptr) << "built by the load before the machine was made";
        EXPECT_EQ(machine->screenRemap, Game().resource.TextureRemap(105));
        EXPECT_EQ(screen->model.texture_handles, machine->screenRemap->copy) << "the screen draws from the copy";
        action.reset();
        EXPECT_EQ(screen->model.texture_handles, screen->list) << "and has its own list back after the game";
    }
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, APropIsDrawnOnlyWhileItStandsInFrontOfTheCamera) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        parts_test::PartsWorld world;
        world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x01}));
        world.AddMesh(106, parts_test::PartsTestMesh::WithMaterials({0x01}));  // at z -4.97
        world.AddMesh(107, parts_test::PartsTestMesh::WithMaterials({0x10}));  // at z -6.12
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().state < 6; ++i) Frame();
        ASSERT_NE(Game().propSet, nullptr);
        // The pitched ball would add its own items entry to passes 4 and 11, so the list is
        // emptied and just the two props are left to draw.
        Game().balls.Clear();
        zelk_test::recording_context recorder;
        struct Case {
            float cameraZ;
            const char* drawn;  // the parts drawn in the lit passes
        };
        // Between the two props only the farther one is ahead; past both neither is.
        const Case cases[] = {{0.0f, "items:0 items:0"}, {-5.5f, "items:0"}, {-7.0f, ""}};
        for (const Case& c : cases) {
            PlaceCamera(recorder, c.cameraZ);
            for (int32_t pass : {4, 11}) {
                parts_test::PartsDrawRecorder trace;
                action->DrawPass(pass);
                std::string drawn;
                for (const std::string& e : trace.Events())
                    if (e.rfind("items", 0) == 0) drawn += (drawn.empty() ? "" : " ") + e;
                EXPECT_EQ(drawn, c.drawn) << "camera at " << c.cameraZ << ", pass " << pass;
            }
        }
        action.reset();
    }
    manager.DestroyAll();
}

// Pass 1 registers a shadow bound for a ball that passes several tests: in front of the camera,
// inside the view, not too small, not below the cage and not hidden. Each case breaks one of them.
// The field of view is 90 degrees, so at a depth of 5 the view reaches 5 to each side: x = 9 is
// outside and x = 4 is inside.
TEST_F(BattingGameFlow, ABallAddsItsShadowCasterOnlyWhenItIsSeenLargeEnoughAndNotHidden) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    CShadowMap::Create();
    CCullingFOV fov;
    fov.SetPerspective(0x4000, 0.1f, 1000.0f, 1.0f);  // 90 degrees
    CCullingFOV* savedFov = g_pCullingFOV;
    // The global points at a local object from here on, so the old pointer has to be put back
    // before the function returns.
    g_pCullingFOV = &fov;
    {
        parts_test::PartsWorld world;
        {
            // A regulation ball: its size is what the caster test judges.
            auto ball = parts_test::PartsTestMesh::WithMaterials({0x01});
            ball->radius_ = 0.037f;
            world.AddMesh(0, std::move(ball));
        }
        Begin();
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().state < 6; ++i) Frame();
        // No prop mesh was added, so there is no prop set, and a bound registered in pass 1 can
        // only come from the ball.
        ASSERT_EQ(Game().propSet, nullptr);
        zelk_test::recording_context recorder;
        PlaceCamera(recorder);
        // A wall 3 m ahead hides the middle of the view up to 2 m off the axis.
        Occluder wall{};
        const float corner[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        for (int k = 0; k < 4; ++k) {
            wall.corners[k].world[0] = corner[k][0];
            wall.corners[k].world[1] = corner[k][1];
            wall.corners[k].world[2] = -3.0f;
            wall.corners[k].world[3] = 1.0f;
        }
        // Has to follow the corners, because the bounds are worked out from them, and precede
        // Install. Seen from the camera, the ball at (0, 1, -5) crosses the wall's plane at height
        // 0.6 and is hidden; the one at x = 4 crosses it at x = 2.4, past the edge at 2.
        wall.ComputeBounds();
        Occluder* walls[1] = {&wall};
        struct Case {
            const char* what;
            MGBattingVec at;
            bool occluded;  // with the wall in place
            bool casts;
        };
        const Case cases[] = {
            {"near and in view", {0, 1, -5, 1}, false, true},                 // 0.037 / 5 across
            {"far enough to be too small", {0, 1, -12, 1}, false, false},     // 0.037 / 12 < 0.0037
            {"behind the camera", {0, 1, 5, 1}, false, false},
            {"beside the view cone", {9, 1, -5, 1}, false, false},
            {"fallen out of the cage", {0, -1.5f, -5, 1}, false, false},
            {"behind the wall", {0, 1, -5, 1}, true, false},
            {"beside the wall", {4, 1, -5, 1}, true, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts with a new and empty occluder set. Without Install nothing can be
            // hidden, so the same ball position is tested once free and once behind the wall.
            OccluderSet::Create();
            if (c.occluded) OccluderSet::Install(walls, 1);
            Game().balls.Clear();
            MGBattingBallParams params;
            params.kind = kBallLoose;
            params.mode = kBallFree;
            params.position = c.at;
            ASSERT_NE(Game().balls.Create(params), nullptr);
            // Bounds from the case before would still be counted, so the list is cleared just
            // ahead of the pass being measured.
            vqd::gs_shadow_bounds_clear();
            action->DrawPass(1);
            ASSERT_EQ(vqd::gs_shadow_bounds_registered(), c.casts ? 1u : 0u);
            if (c.casts) {
                const float* bound = vqd::gs_shadow_bounds_slot(0);
                EXPECT_FLOAT_EQ(bound[0], c.at.x);
                EXPECT_FLOAT_EQ(bound[2], c.at.z);
                EXPECT_FLOAT_EQ(bound[4], Game().balls.FindFirstAny()->radius);
            }
            OccluderSet::Destroy();
        }
        action.reset();
    }
    g_pCullingFOV = savedFov;
    CShadowMap::Destroy();
    manager.DestroyAll();
}

TEST_F(BattingGameFlow, OnTheBattingStageTheBatterTheMachineAndTheGirlStandAtTheCagesFrames) {
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    // Whatever a game elsewhere left in the records, this stage's cage decides.
    g_Batting.batterBox = MGBattingPlacement{};
    g_Batting.cheerSpotCount = 0;
    {
        parts_test::PartsWorld world;
        world.AddMesh(105, parts_test::PartsTestMesh::WithMaterials({0x01, 0x1000}));  // the film screen
        Begin(14);
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().balls.Count(kBallPitched) == 0; ++i) Frame();
        const MGBattingBall* ball = Game().balls.FindFirst(kBallPitched);
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(Game().batter, nullptr);
        ASSERT_EQ(Game().cheerCount, 1) << "the stage has cheering spots";
        auto* machine = dynamic_cast<MGBattingPitcherMovie*>(Game().pitcher);
        ASSERT_NE(machine, nullptr);
        const MGBattingVec girl = Game().cheer[0]->GetPosition();
        const MGBattingVec batter = Game().batter->GetPosition();
        struct Case {
            const char* what;
            MGBattingVec got;
            float x, y, z, tolerance;
        };
        const Case cases[] = {
            {"the batter beside booth 0's plate", batter, 7.4f, 0.0f, -7.4f, 1e-4f},
            {"the machine at the pitcher frame",
             {machine->placement.origin[0], machine->placement.origin[1], machine->placement.origin[2], 1}, 9.7867f, 1.33747f, -25.0f, 1e-4f},
            {"the pitch leaves beside the screen", ball->path.P0, 9.2867f, 1.83747f, -25.0f, 1e-3f},
            {"the pitch crosses the strike zone before booth 0", ball->path.P1, 8.2f, 0.9f, -7.4f, 0.1001f},
            {"the girl on the stage's spot", girl, 0.0f, 0.0f, 0.0f, 1e-4f},
        };
        for (const Case& c : cases) {
            EXPECT_NEAR(c.got.x, c.x, c.tolerance) << c.what;
            EXPECT_NEAR(c.got.y, c.y, c.tolerance) << c.what;
            EXPECT_NEAR(c.got.z, c.z, c.tolerance) << c.what;
        }
        // The girl faces between the batter and the machine: equally turned toward both.
        const MGBattingPlacement& spot = g_Batting.cheerSpot;
        const MGBattingVec facing{spot.axes[2][0], 0, spot.axes[2][2], 0};
        // The girl stands at the origin, so the position of a point is already the direction to
        // it. Height is dropped and the length made 1, which turns each dot product into the
        // cosine of a level angle; equal cosines mean she faces midway between the two.
        auto toward = [](MGBattingVec v) { return v * (1.0f / std::sqrt(v.x * v.x + v.z * v.z)); };
        const float toBatter = Dot3(facing, toward({batter.x, 0, batter.z, 0}));
        const float toMachine = Dot3(facing, toward({machine->placement.origin[0], 0, machine->placement.origin[2], 0}));
        EXPECT_GT(toBatter, 0.5f);
        EXPECT_NEAR(toBatter, toMachine, 1e-4f);
        // Every pitch ends in booth 0's strike zone: 0.2 m wide about the plate, 0.8-1.0 m high.
        int32_t seen = Game().thrown, inZone = 0;
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 20000 && seen < 9; ++i) {
            Frame();
            if (Game().thrown == seen) continue;
            seen = Game().thrown;
            // An older pitched ball can still be in the list, so the newest is asked for; its path
            // belongs to the throw that was just counted.
            const MGBattingBall* pitch = Game().balls.FindNewest(kBallPitched);
            ASSERT_NE(pitch, nullptr);
            const MGBattingVec e = pitch->path.P1;
            SCOPED_TRACE(seen);
            EXPECT_NEAR(e.z, -7.4f, 1e-4f);
            EXPECT_GE(e.x, 8.1f - 1e-4f);
            EXPECT_LE(e.x, 8.3f + 1e-4f);
            EXPECT_GE(e.y, 0.8f - 1e-4f);
            EXPECT_LE(e.y, 1.0f + 1e-4f);
            lowX = std::min(lowX, e.x), highX = std::max(highX, e.x);
            lowY = std::min(lowY, e.y), highY = std::max(highY, e.y);
            ++inZone;
        }
        EXPECT_EQ(inZone, 8);
        // The limits above would also hold if each pitch went to the same point. The spread shows
        // that the end point really varies.
        EXPECT_GT(highX - lowX, 0.05f) << "the pitches spread over the zone";
        EXPECT_GT(highY - lowY, 0.05f);
        action.reset();
    }
    manager.DestroyAll();
}

// The path under test runs from layout to render texture to board: layouts 26 to 28 each draw into
// a texture of their own, and board slots 0 to 2 must show those same textures. This needs a
// working graphics device, so the test starts one and takes it down itself.
TEST_F(BattingGameFlow, TheTargetLayoutsAreDrawnIntoTexturesThatTheBoardShowsAsTheirMarkers) {
    // A graphics device for the layouts' textures.
    plat::gpu::control().reset();
    get_display_info().reset();
    get_display_info().current_mode() = {};
    // The handle table may already exist. It is created only if it does not, and the flag
    // remembers this so that the end releases only a table made here.
    const bool ownHandles = vqd::g_library_context->handle_slots == nullptr && vqd::handle_table_init(256) == 0;
    vqd::gs_config config = gs_test::small_config();
    ASSERT_GE(vqd::gs_init(&config), 0);
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        zelk_test::CseProjects projects({{"pjs_mg_batting_target_hr01", zelk_test::simple_csb(3, 3, 10)}});
        Begin();  // Easy: three home-run targets, markers 9-11 in layout slots 26-28
        Game().decideSource = [] { return false; };
        for (int i = 0; i < 2000 && Game().state < 7; ++i) {
            // The layouts load through their project, so it is pumped along with each frame;
            // without that the loading states would keep waiting for them.
            zelk_test::CseProjects::Pump();
            Frame();
        }
        ASSERT_GE(Game().state, 7);
        for (int32_t k = 0; k < 3; ++k) {
            const CCSEObjAll* layout = Game().resource.Layout(26 + k);
            ASSERT_NE(layout, nullptr) << k;
            ASSERT_NE(layout->GetRenderTexture(), nullptr) << k;
            const int32_t texture = layout->GetRenderTexture()->m_colourId;
            EXPECT_GE(texture, 0) << k;
            EXPECT_EQ(Game().field.slotTextures[k], texture) << "the board shows target " << k << "'s own layout";
        }
        // The markers still play on their own: a hit's animation runs to its end without a drawn frame.
        CSEObj* marker = Game().resource.Layout(26)->GetObj(0);
        ASSERT_NE(marker, nullptr);
        marker->Restart(0);
        const float before = marker->m_time;
        zelk_test::CseProjects::Frames(3);
        EXPECT_GT(marker->m_time, before);
        // Pass 1 binds each target layout's texture to draw it.
        std::vector<int64_t> bound;
        {
            zelk_test::recording_context recorder;
            action->DrawPass(1);
            // The low 32 bits of the class word tell the packet type, and the cast is valid only
            // for packets that match. Pass 1 may bind other textures too, so the check below looks
            // for each target's texture among them and does not compare the whole list.
            for (const vqd::cpacket* p : recorder.packets())
                if (uint32_t(p->class_word & 0xFFFFFFFFu) == vqd::kPacketRtBindTex)
                    bound.push_back(int64_t(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target));
        }
        for (int32_t k = 0; k < 3; ++k) {
            const int64_t texture = Game().resource.Layout(26 + k)->GetRenderTexture()->m_colourId;
            EXPECT_NE(std::find(bound.begin(), bound.end(), texture), bound.end()) << k;
        }
        action.reset();
    }
    // The clean-up runs from the outside in: the game is gone already, then the manager's actions,
    // then the releases still waiting on the render side, and only after them the device and the
    // handle table that they use.
    manager.DestroyAll();
    mesh_fixture::ProcessRenderReleases();
    vqd::gs_shutdown();
    if (ownHandles) vqd::handle_table_release();
    plat::gpu::control().reset();
}

// The card must cover the current pin-up from the start and change to the next one after the
// sequence. Nobody swings: the board of this course has nothing left to hit, so the sequence
// starts by itself with the first ball.
TEST_F(BattingGameFlow, ThePinupSequenceCuesEachAreaAndTheBoardThenTurnsTheCardToTheNextPinup) {
    Tables({{"COUR"}, {}});
    // Tables adds its empty pin-up table last, so pop_back removes exactly that one and the filled
    // table can take its name.
    tables.pop_back();
    tables.push_back(std::make_unique<SharedTec>(
        "data/minigame/batting/pinup.tec",
        TecTable{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R", "AT1X", "AT1Y", "AT1R"},
                 {{"p0", "NOSUCH", "0.5", "0.5", "0.1", "0.2", "0.3", "0.1"}, {"p1", "NOSUCH", "0.4", "0.4", "0.2", "0", "0", "0"}}}));
    Begin(553);  // UltraHard: the pin-up ring, and the empty board is cleared at the first ball
    Game().decideSource = [] { return false; };
    // The -2 means not read yet, so the card's picture is noted once, in the first frame at state
    // 6 or later, before the sequence can turn it.
    int32_t pictureOnCard = -2, pinupCues = 0, lastCues = 0;
    // One pin-up cue at most a frame: states 34 and 36 each go on to a state that waits.
    for (int i = 0; i < 4000 && Game().ring.done[0] == 0; ++i) {
        Frame();
        if (Game().state >= 6 && pictureOnCard == -2) pictureOnCard = Game().field.pictureIndex;
        if (Game().sound.cues != lastCues && Game().sound.lastCue == kBattingCuePinup) ++pinupCues;
        lastCues = Game().sound.cues;
    }
    ASSERT_EQ(Game().ring.count, 2);
    const int32_t first = Game().ring.rows[0];
    EXPECT_EQ(pictureOnCard, first) << "the card hides the current pin-up from the start";
    EXPECT_EQ(Game().field.pictureIndex, Game().ring.rows[1]) << "and then the next one";
    // Row 0 has two areas with a radius and row 1 only one, as its second radius is 0. With the
    // cue for the board this gives 2 + 1 = 3 or 1 + 1 = 2, depending on the row the ring starts
    // with.
    EXPECT_EQ(pinupCues, first == 0 ? 3 : 2) << "a cue for each hit area and one for the board";
    EXPECT_EQ(Game().ring.done[0], 1);
    EXPECT_EQ(Game().ring.done[1], 0);
}

// A picture name that is empty, or too long for the path buffer, must end as texture 0 and must
// not hold up the states that wait for a picture. The long name alone fills kPinupPathBytes, which
// leaves no room for the rest of a path or its end.
TEST_F(BattingGameFlow, APinupWhosePictureNameFormsNoPathShowsNoPictureAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {{"empty name", ""}, {"over-long name", std::string(kPinupPathBytes, 'x')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tables({{"COUR"}, {}});
        tables.pop_back();
        // Row 0 is the bad one: the ring starts there, so state 4 asks for it first and state 37 as the next.
        tables.push_back(std::make_unique<SharedTec>(
            "data/minigame/batting/pinup.tec", TecTable{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R"},
                                                        {{c.name, "NOSUCH", "0.5", "0.5", "0.1"}, {"p1", "NOSUCH", "0.4", "0.4", "0.2"}}}));
        // The starting row of the ring depends on the number of games started. The count is put
        // back for each case so that the bad row 0 comes first both times.
        g_Batting.gamesStarted = 0;
        Begin(553);
        Game().decideSource = [] { return false; };
        int frames = 0;
        for (; frames < 600 && Game().state < 6; ++frames) Frame();
        ASSERT_GE(Game().state, 6) << "the loading states went past the bad picture";
        ASSERT_EQ(Game().ring.count, 2);
        ASSERT_EQ(Game().ring.Current(), 0);
        EXPECT_EQ(Game().resource.GetPictureTextureId(0), 0) << "nothing to show for it";
        for (; frames < 6000 && Game().ring.index == 0; ++frames) Frame();
        EXPECT_EQ(Game().ring.done[0], 1) << "the pin-up sequence ran";
        EXPECT_EQ(Game().ring.Current(), 1);
        // The ring has two rows, so after moving on to row 1 the next pin-up is the bad row 0
        // again. State 37 gets ten frames to go past it.
        for (int i = 0; i < 10 && Game().state == 37; ++i) Frame();
        EXPECT_NE(Game().state, 37) << "asking again for the bad row as the next pin-up does not hold the game";
        action.reset();
        tables.clear();
        CScenarioState::SetNamedFlag(553, 0);
    }
}

// On the batting stage the Easy course's panels stand on the back wall: the aim camera looks at them, a swing
// timed to meet the pitch lists the panel it aims at, the struck ball flies there and, at the end of its path,
// the course rule scores the panel and knocks it down.
TEST_F(BattingGameFlow, ATimedSwingSendsTheBallToAPanelOnTheBackWallAndTheRuleScoresIt) {
    // Made before Begin and owned by the action manager. From here on Frame also updates the
    // cameras after the game, which the aim of the swing needs.
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR"}, {}});
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = kBattingStageId;
    {
        zelk_test::CseProjects projects({{"pjs_mg_batting_target_hr01", zelk_test::simple_csb(3, 3, 10)}});
        Begin();  // Easy: three panels worth 50 points each
        SwingInTime(true);
        MGBattingTarget* aimed = nullptr;
        MGBattingVec aimedAt{};
        const MGBattingBall* struck = nullptr;
        int frames = 0;
        // Ends at the first points or when a second ball is thrown, so a first swing that misses
        // fails the checks below and is not covered up by a later hit.
        while (Game().score.points == 0 && Game().thrown <= 1 && frames++ < 20000) {
            zelk_test::CseProjects::Pump();
            Frame();
            // The target, the aimed point and the ball are noted in states 16 and 17, while the
            // hit list is filled and before the ball arrives. They are compared later with where
            // the ball really ended.
            if (aimed == nullptr && Game().state >= 16 && Game().state <= 17 && Game().hitList.count > 0) {
                aimed = Game().hitList.entries[0].target;
                aimedAt = Game().hitList.entries[0].point;
                struck = Game().judged;
            }
        }
        ASSERT_NE(aimed, nullptr) << "the first swing meets the pitch aiming at a panel";
        ASSERT_NE(struck, nullptr);
        EXPECT_EQ(Game().thrown, 1);
        EXPECT_EQ(aimed->Class(), kTargetMain);
        EXPECT_EQ(Game().score.points, 50) << "one standing panel: 50 x 1";
        EXPECT_EQ(aimed->standing, 0) << "the panel the ball reached is down";
        EXPECT_EQ(Game().field.CountStanding(kTargetMain), 2u);
        // The check uses the ball's position at the moment the points appear. Scoring at the
        // moment of contact would find the ball still near the plate, many metres from the panel.
        EXPECT_LT(Length3(struck->position - aimedAt), 0.5f) << "scored when the ball arrived at the panel";
        // The panel stands on the wall in front of the batter, 0.4 m before the wall's plane.
        EXPECT_NEAR(aimedAt.z, -25.8f + 0.4f, 1e-3f);
        // The wall's centre is at x = 10.7 and it reaches 6.9615 to each side, so the aimed point
        // must lie between 3.7385 and 17.6615; its height must lie between 4.73 and 6.7515.
        EXPECT_GT(aimedAt.x, 10.7f - 6.9615f);
        EXPECT_LT(aimedAt.x, 10.7f + 6.9615f);
        EXPECT_GT(aimedAt.y, 4.73f);
        EXPECT_LT(aimedAt.y, 4.73f + 2.0215f);
        action.reset();
    }
    manager.DestroyAll();
}

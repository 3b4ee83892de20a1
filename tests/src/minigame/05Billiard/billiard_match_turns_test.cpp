/*
 * Drives the match task through whole turns, lags, racks, announcements and game ends, and checks
 * the state it leaves in the rules, the table, the camera and the screens. Start takes the rule
 * set (0 nine-ball, 1 rotation, 2 eight-ball, 3 four-ball), whether a lag decides the breaker, and
 * the first player. A test then either steps frames until the match reaches a state, or overwrites
 * the rules' flags and enters a state directly to skip the play that would lead there. Shots are
 * judged from real rolling balls or from shot facts filled in by hand. Match, table and CPU task
 * work on shared objects, so tests that loop over cases end each game before the next one starts.
 */
#include "tests/src/minigame/05Billiard/billiard_match_fixture.h"

namespace {

using namespace mng_billiard;

using billiard_match_test::BilliardMatchTurns;

// Follows one human turn through its states: placement, aim, stroke, rolling balls, judgement, and
// the hand-over to the next shooter. Each confirm is a single frame with the button down and is
// followed by frames with it up, so one press cannot answer two questions.
TEST_F(BilliardMatchTurns, AHumanBreakIsAimedStruckPlayedAndJudgedThenTheCpuShoots) {
    StartGame(0, 0);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::HumanPlacement)) << "the breaker has the cue ball in hand";
    EXPECT_FLOAT_EQ(table.GetBall(0).position.x, kHeadString) << "behind the head string";
    Frame(0, 0.0f);
    Frame(1u << (ConfirmButtonIndex & 31), 0.0f);  // the ball stays where it starts
    // The first aim view blends in from the cue ball in hand before the aim takes the pad.
    for (int32_t k = 0; k < 20 && !table.IsInState(&CBilliardTaskTable::AimHandler); ++k) Frame(0, 0.0f);
    ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::AimHandler)) << "the break waits for the player";
    EXPECT_EQ(match->m_turn.Mode, 1);
    // A human's turn carries no planned shot; the pointer is set to the match's own plan once a
    // CPU has chosen. The table thus tells from the turn whether to wait for the pad.
    EXPECT_EQ(match->m_turn.PlannedShot, nullptr);
    ASSERT_GT(match->m_targets.GetCount(), 0u);
    EXPECT_EQ(match->m_nextBall.m_rows[0].GetCount(), match->m_targets.GetCount()) << "the panel shows the next balls";
    EXPECT_EQ(match->m_turn.LegalBalls, &match->m_targets);
    for (int32_t k = 0; k < 30; ++k) Frame(0, 0.0f);
    EXPECT_EQ(match->m_shotsPlayed, 0) << "nothing happens while the player does nothing";
    Frame(1u << (ConfirmButtonIndex & 31), 0.0f);
    Frame(0, 0.0f);
    ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::StrokeHandler));
    // Fourteen frames with the stick fully back build the stroke, and the frame with the stick at
    // 0 releases it. The power read afterwards is 1.0, the full value.
    for (int32_t k = 0; k < 14; ++k) Frame(0, 1.0f);
    Frame(0, 0.0f);
    EXPECT_FLOAT_EQ(table.Shot.power, 1.0f);
    // PlayUntilShots gives back the frames it used, so a result equal to the limit means that the
    // shot was not judged in time.
    ASSERT_LT(PlayUntilShots(1, 20000), 20000) << "the shot settles and is judged";
    EXPECT_EQ(match->m_rules.playerStats[0].shots, 1u);
    EXPECT_EQ(match->m_rules.shotFlags & BreakShot, 0) << "the break is over";
    if (match->IsIdle()) return;  // a break ace ends the game
    const uint32_t next = match->m_rules.current;
    EXPECT_EQ(match->m_turn.PlayerIndex, int32_t(next));
    EXPECT_EQ(match->m_turn.Mode, 2);
    EXPECT_TRUE(table.IsBallOnTable(table.CueIndex)) << "the shooter's ball is on the table for the next turn";
    // A ball pocketed on the break can leave the human at the table, and that turn would wait for
    // a pad. The second shot is therefore played out just when the turn passed to the CPU.
    if (next == 1) {
        ASSERT_LT(PlayUntilShots(2, 40000), 40000) << "the CPU's turn does not wait for a pad";
        EXPECT_EQ(match->m_turn.PlannedShot, &match->m_plan) << "the CPU shot its plan";
        EXPECT_EQ(match->m_rules.playerStats[1].shots, 1u);
    }
}

TEST_F(BilliardMatchTurns, ACpuTurnWaitsForTheCpuTaskAndPlaysItsChosenShot) {
    // The CPU breaks: it places the cue ball in hand, then plans the break; the table strikes that plan.
    StartGame(0, 1);
    int32_t frames = 0;
    // All three conditions are needed: the CPU task may be idle between its placement search and
    // its shot search while the match is still moving the cue ball. The plan pointer has to stay
    // null through the whole stretch, or the table would strike a shot that is not chosen yet.
    while (!cpu.IsIdle() || match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement) ||
           match->IsInState(&CBilliardTaskMatch::CpuPlacementMove)) {
        ASSERT_EQ(match->m_turn.PlannedShot, nullptr) << "no shot before the CPU has chosen one";
        ASSERT_LT(++frames, 600);
        Frame(0, 0.0f);
    }
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan) && frames++ < 600) Frame(0, 0.0f);
    ASSERT_EQ(match->m_turn.PlannedShot, &match->m_plan);
    // The CPU's own shot is converted the same way as for the match, so yaw and power can be
    // compared with the plan, and after the stroke with what the table really struck.
    const BilliardPlannedShot chosen = ToPlannedShot(cpu.m_shot);
    EXPECT_FLOAT_EQ(match->m_plan.yaw, chosen.yaw);
    EXPECT_FLOAT_EQ(match->m_plan.power, chosen.power);
    EXPECT_GT(chosen.power, 0.0f) << "the break is struck firmly";
    EXPECT_FLOAT_EQ(table.GetBall(0).position.x, kHeadString) << "the CPU's own break spot";
    ASSERT_LT(PlayUntilShots(1, 40000), 40000) << "the CPU's shot is played without a pad";
    EXPECT_FLOAT_EQ(table.Shot.power, chosen.power) << "the table struck the CPU's power";
    EXPECT_FLOAT_EQ(table.Shot.yaw, chosen.yaw) << "along the CPU's direction";
    EXPECT_EQ(match->m_rules.playerStats[1].shots, 1u);
}

// The match keeps a copy of the table as it stood before the stroke (the ball debug view draws it), and once
// the balls rest the table lets go of the shot before it is judged.
TEST_F(BilliardMatchTurns, AShotKeepsTheTableAsItStoodAndIsLetGoBeforeItsJudgement) {
    StartGame(0, 1);
    int32_t frames = 0;
    BVec4 before[16];
    // The positions are copied again before every frame, so when the loop ends the array holds the
    // table as it stood just before the frame that brought the match to WaitShot. Those are the
    // values the table's own copy has to match.
    while (!match->IsInState(&CBilliardTaskMatch::WaitShot) && frames++ < 2000) {
        EXPECT_EQ(table.HasBallsBeforeShot, 0);
        for (uint32_t b = 0; b < 16; ++b) before[b] = table.GetBall(b).position;
        Frame(0, 0.0f);
    }
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitShot));
    EXPECT_EQ(table.HasBallsBeforeShot, 1);
    EXPECT_FLOAT_EQ(table.BallsBeforeShot[0].position.x, kHeadString) << "the cue ball where the CPU placed it";
    for (uint32_t b = 0; b < 16; ++b) {
        EXPECT_EQ(table.BallsBeforeShot[b].position.x, before[b].x) << b;
        EXPECT_EQ(table.BallsBeforeShot[b].position.z, before[b].z) << b;
    }
    while (!table.IsIdle() && frames++ < 40000) Frame(0, 0.0f);
    // The table goes idle during one frame and the match judges on the next. In between, the cue
    // placement handler is still bound; the judging frame both counts the shot and removes it.
    ASSERT_TRUE(table.IsIdle());
    EXPECT_GT(std::fabs(table.GetBall(0).position.x - kHeadString), 0.01f) << "the cue ball was struck";
    EXPECT_FLOAT_EQ(table.BallsBeforeShot[0].position.x, kHeadString) << "the copy stays as it was";
    EXPECT_TRUE(table.GetBinding(kBindDraw10) == &CBilliardTaskTable::PlaceCueModels) << "the shot's cue placement";
    Frame(0, 0.0f);  // the match judges the shot
    ASSERT_EQ(match->m_shotsPlayed, 1);
    EXPECT_FALSE(table.GetBinding(kBindDraw10) == &CBilliardTaskTable::PlaceCueModels);
}

TEST_F(BilliardMatchTurns, ACpuWithTheBallInHandPlacesItWhereItsPlacementChose) {
    // The first game runs until the CPU has finished its opening search and its plan has been
    // taken. Only then is a second game started and bent into a foul position, so no search from
    // the opening is still under way.
    StartGame(0, 1);
    while (!cpu.IsIdle()) Frame(0, 0.0f);
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan)) Frame(0, 0.0f);
    // A foul left the cue ball in hand off the break: the CPU searches its grid for a spot.
    StartGame(0, 1);
    // Plain assignment also clears the break flag. Together with rackFirstShot at 0 this takes the
    // CPU off its fixed break spot and makes it search the table for a place.
    match->m_rules.shotFlags = BallInHand;
    match->m_rules.rackFirstShot = 0;
    // The cue ball is marked as pocketed, as after a scratch. Placing it has to undo this, which
    // the last check of the test confirms.
    table.GetBall(0).Set(CBilliardBall::kPocketed);
    match->BeginTurn();
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement));
    int32_t frames = 0;
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement) && frames++ < 2000) Frame(0, 0.0f);
    ASSERT_LT(frames, 2000);
    // The ball glides there, a hundredth a frame, within the 300-frame hold.
    int32_t glide = 0;
    BVec4 last = table.GetBall(0).position;
    while (match->IsInState(&CBilliardTaskMatch::CpuPlacementMove) && glide++ < 400) {
        Frame(0, 0.0f);
        const BVec4 now = table.GetBall(0).position;
        // Steps are measured only while the match is still in the move. The frame that leaves the
        // state is left out, because the ball ends exactly on the chosen spot and that last
        // correction is not bound by the glide's step.
        if (match->IsInState(&CBilliardTaskMatch::CpuPlacementMove)) {
            const float dx = now.x - last.x, dz = now.z - last.z;
            EXPECT_LE(std::sqrt(dx * dx + dz * dz), 0.01f + 1e-5f);
        }
        last = now;
    }
    // The hold lasts 300 frames, and one more may pass in the frame that leaves the state, hence
    // 301.
    EXPECT_LE(glide, 301);
    EXPECT_FLOAT_EQ(table.GetBall(0).position.x, cpu.m_placeX);
    EXPECT_FLOAT_EQ(table.GetBall(0).position.z, cpu.m_placeZ);
    EXPECT_TRUE(table.IsBallOnTable(0));
}

TEST_F(BilliardMatchTurns, TheEndOfTheGameLeavesTheMatchIdleWithItsOutcome) {
    StartGame(0, 0);
    // The nine goes down on a legal shot: the shooter wins.
    BilliardShotFacts facts;
    for (uint32_t b = 0; b < 10; ++b) facts.inPlayAtStart[b] = true;
    facts.pocketed[9] = true;
    facts.pocketOrder[facts.pocketOrderCount++] = 9;
    facts.firstContact = 1;
    facts.cueTouched = 1u << 1;
    facts.anyCushion = true;
    match->m_rules.shotFlags = 0;
    match->m_rules.rackFirstShot = 0;
    match->JudgeShot(facts, {});
    ASSERT_NE(match->m_rules.gameFlags & GameOver, 0);
    match->EndGame();
    EXPECT_TRUE(match->IsIdle());
    EXPECT_EQ(match->m_outcome.noWinner, 0);
    EXPECT_EQ(match->m_outcome.winner, 0);
}

}  // namespace

namespace {

using namespace mng_billiard;

using billiard_match_test::BilliardMatchPhases;

// Plays a complete lag with real shots and derives the expected breaker from the resting balls.
// Which player wins is left to the simulation, so the test accepts either one and checks the
// reason instead: position when neither is at fault, the fault otherwise.
TEST_F(BilliardMatchPhases, TwoCpuPlayersLagAndTheBallNearerTheHeadCushionBreaks) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 20000)) << "the lag ends and the first turn begins";
    EXPECT_EQ(scene->lagCount, 1);
    // One slot per player holds the lag shot. The elevation is in radians: 4 degrees times pi /
    // 180 is 0.0698132.
    for (const ShotRecord& slot : match->m_lagSlots) {
        EXPECT_GT(slot.power, 0.0f) << "the CPU's lag power";
        EXPECT_FLOAT_EQ(slot.elevation, 0.0698132f);
    }
    const BilliardLagBall* balls = match->m_lagBalls;
    const uint32_t breaker = match->m_rules.current;
    // Player numbers are 0 and 1, so flipping the lowest bit gives the other player. The lag balls
    // are indexed by the same number.
    const uint32_t other = breaker ^ 1;
    const bool breakerFault = BilliardLagFault(balls[breaker]), otherFault = BilliardLagFault(balls[other]);
    ASSERT_FALSE(breakerFault && otherFault) << "a double fault is lagged again";
    if (!breakerFault && !otherFault) {
        // The x axis grows from the head cushion toward the foot, so the smaller x is the ball
        // nearer the head. Equal values are accepted, as a tie may go to either side.
        EXPECT_LE(balls[breaker].x, balls[other].x) << "the nearer ball breaks";
    } else {
        EXPECT_FALSE(breakerFault) << "the ball at fault loses the lag";
    }
    EXPECT_EQ(match->m_rules.isSecond[breaker], 0);
    EXPECT_EQ(match->m_rules.isSecond[other], 1);
    EXPECT_EQ(table->CountObjectBallsInPlay(), 9u) << "the nine-ball rack stands for the break";
    EXPECT_NE(match->m_rules.shotFlags & BreakShot, 0);
}

TEST_F(BilliardMatchPhases, ADoubleLagFaultIsAnnouncedAndLaggedAgainWithoutCountingAnotherLag) {
    // With two CPU players nothing here needs a pad, neither the strokes nor closing the message.
    // A human player would leave the test waiting.
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitSecond); }, 20000));
    // Both lag balls go down.
    table->GetBall(0).Set(CBilliardBall::kPocketed);
    // Marking both balls as pocketed is the shortest way to a fault for each player. It is done in
    // LagWaitSecond, after both shots have been struck and before the lag is decided.
    table->GetBall(1).Set(CBilliardBall::kPocketed);
    ASSERT_TRUE(RunUntil([&] { return !match->IsInState(&CBilliardTaskMatch::LagWaitSecond); }, 20000));
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::LagWaitBothFoul));
    EXPECT_TRUE(match->IsMessageOpen()) << "both players are told";
    ASSERT_TRUE(RunUntil([&] { return !match->IsInState(&CBilliardTaskMatch::LagWaitBothFoul); }, 1000))
        << "two CPU players' message closes by itself";
    EXPECT_LE(match->m_lagStep, 1u) << "the lag starts again from the first shot";
    EXPECT_TRUE(table->IsBallOnTable(0) && table->IsBallOnTable(1)) << "the lag balls are set up again";
    // The count tells how many lags were played for the visit. A double fault repeats the same
    // lag, so the repeat must not raise it from 1 to 2.
    EXPECT_EQ(scene->lagCount, 1) << "the replayed lag is the same lag";
}

// The lag's announcements carry the match's own words when no string table has replaced them.
TEST_F(BilliardMatchPhases, TheLagAnnouncesADoubleFaultAndTheBreakerInTheMatchsOwnWords) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitSecond); }, 20000));
    table->GetBall(0).Set(CBilliardBall::kPocketed);
    table->GetBall(1).Set(CBilliardBall::kPocketed);
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitBothFoul); }, 20000));
    // Window set 0 is the match's own message channel. The same window shows the fault first and
    // the breaker later, so the pointer is kept across both announcements.
    const CBilliardTaskMsgWindow* window = scene->m_windowSets[0]->GetWindow(0);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->text, "両者ともにファールです。");
    // The limit is larger here because the lag must be played again from its first shot before a
    // breaker can be named. The expected text is built from the breaker's name, since either
    // player may win the second lag.
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitBreaker); }, 40000));
    const std::string breaker = std::string(GetPlayerName(match->m_lagBreaker)) + "が先攻です。";
    EXPECT_STREQ(window->text, breaker.c_str());
}

TEST_F(BilliardMatchPhases, WithoutALagTheStartRequestOrPracticeAloneDecidesTheBreaker) {
    struct Case {
        uint8_t versus;
        int32_t decideByLag, firstPlayer;
        uint32_t breaker;
    };
    // The last case asks for a lag and names player 1, yet player 0 breaks and no lag is counted:
    // with versus off, both parts of the request are overruled. In the first two cases the
    // requested first player stands.
    const Case cases[] = {{1, 0, 1, 1}, {1, 0, 0, 0}, {0, 1, 1, 0}};
    for (const Case& c : cases) {
        Settings().versus = c.versus;
        Settings().isCpu[0] = Settings().isCpu[1] = 1;
        match->Start(0, c.decideByLag, c.firstPlayer);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400)) << int(c.versus);
        EXPECT_EQ(match->m_rules.current, c.breaker) << int(c.versus) << c.decideByLag << c.firstPlayer;
        EXPECT_EQ(scene->lagCount, 0) << "no lag was played";
        match->EndGame();
    }
}

// In these cases opponent 11 gets a fixed seed without further conditions, while 12, 13 and 15
// also need the lesson setting and scene flag 0x04. Taking away either of the two, or making the
// second player human or opponent 10, leaves the seed alone and returns false.
TEST(BilliardRackSeed, OpponentsElevenToFifteenRackFromTheirOwnSeeds) {
    struct Case {
        uint8_t isCpu, character, tutorial, sceneFlags;
        int32_t kind;
        bool fixed;
        uint32_t seed;  // 0: one of opponent 11's three
    };
    const Case cases[] = {
        {1, 11, 0, 0, kGameNineBall, true, 0},
        {1, 12, 1, 0x04, kGameEightBall, true, 0x16},
        {1, 12, 0, 0x04, kGameEightBall, false, 0},  // outside a lesson the engine seed stands
        {1, 12, 1, 0x00, kGameEightBall, false, 0},
        {1, 13, 1, 0x04, kGameFourBall, true, 0x1E},  // four-ball takes the first seed
        {1, 15, 1, 0x04, kGameRotation, true, 0x33},
        {0, 11, 1, 0x04, kGameNineBall, false, 0},  // a human second player
        {1, 10, 1, 0x04, kGameNineBall, false, 0},
    };
    for (const Case& c : cases) {
        BilliardMatchSettings s;
        InitMatchSettings(&s);
        s.isCpu[1] = c.isCpu;
        s.character[1] = c.character;
        s.tutorial = c.tutorial;
        // The generator is needed for opponent 11, whose seed is one of three values. That row has
        // 0 as its expected seed and is checked against the three instead of one number.
        CMtRandom random;
        uint32_t seed = 0;
        ASSERT_EQ(BilliardFixedRackSeed(s, c.sceneFlags, c.kind, random, &seed), c.fixed) << int(c.character);
        if (!c.fixed) continue;
        if (c.seed != 0) {
            EXPECT_EQ(seed, c.seed) << int(c.character);
        }
        else EXPECT_TRUE(seed == 0x0A || seed == 0x0C || seed == 0x0D) << seed;
    }
}

// In the pocket games the count of balls decides: none is a miss, one is good, two are great, and
// a technique raises a single ball to great. A foul turns even a pot into a miss. Four-ball goes
// by the Scored flag first: three hits without it are a miss, two with it are good, three with it
// are great.
TEST(BilliardShotReactions, TheShotDecidesMissGoodOrGreat) {
    struct Case {
        uint32_t ruleSet;
        uint32_t foulBits, pocketed;
        int32_t technique;
        uint8_t gameFlags, hitCount;
        int32_t want;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, kReactionMiss},          {0, FoulScratch, 1, 0, 0, 0, kReactionMiss},
        {0, 0, 1, 0, 0, 0, kReactionGood},          {0, 0, 2, 0, 0, 0, kReactionGreat},
        {2, 0, 1, 1, 0, 0, kReactionGreat},         {3, 0, 0, 0, 0, 3, kReactionMiss},
        {3, 0, 0, 0, Scored, 2, kReactionGood},     {3, 0, 0, 0, Scored, 3, kReactionGreat},
    };
    for (const Case& c : cases) {
        BilliardMatchRules rules;
        // NewGame comes first so that the starting values it sets cannot overwrite the case's own
        // fields.
        rules.NewGame(c.ruleSet, true, false, true);
        rules.foulBits = c.foulBits;
        rules.pocketedCount = c.pocketed;
        rules.techniques[1] = c.technique;
        rules.gameFlags = c.gameFlags;
        rules.hitCount = c.hitCount;
        EXPECT_EQ(BilliardShotReaction(rules), c.want) << c.ruleSet << " " << c.pocketed << " " << int(c.hitCount);
    }
}

// The order of the tests matters. A missing recording or a foul refuses the replay even for a
// winning shot, a loss refuses it even in mode 3, and a win grants it even in mode 0. For the
// shots that play on, mode 1 takes those with a technique, mode 3 also takes a plain pot, and
// modes 0 and 2 refuse even a technique.
TEST(BilliardReplayDecision, WinningShotsAlwaysFoulsAndLossesNeverTheRestByTheReplayMode) {
    struct Case {
        uint32_t foulBits;
        bool recorded;
        uint8_t gameFlags;
        int32_t outcome;
        int32_t technique;
        uint8_t mode;
        bool want;
    };
    const Case cases[] = {
        {0, true, 0, kOutcomePlayOn, 0, 1, false},  // a plain pot in the default mode
        {0, true, 0, kOutcomePlayOn, 1, 1, true},   // a pot by technique
        {0, true, GameOver, kOutcomeWin, 0, 0, true},
        {0, true, GameOver, kOutcomeLoss, 1, 3, false},
        {FoulScratch, true, GameOver, kOutcomeWin, 0, 3, false},
        {0, false, GameOver, kOutcomeWin, 0, 3, false},
        {0, true, 0, kOutcomePlayOn, 0, 3, true},
        {0, true, 0, kOutcomePlayOn, 1, 2, false},
        {0, true, 0, kOutcomePlayOn, 1, 0, false},
    };
    for (const Case& c : cases) {
        BilliardMatchRules rules;
        rules.NewGame(0, true, false, true);
        rules.foulBits = c.foulBits;
        rules.gameFlags = c.gameFlags;
        rules.outcome = c.outcome;
        rules.techniques[2] = c.technique;
        EXPECT_EQ(BilliardShotIsReplayed(rules, c.recorded, c.mode), c.want)
            << c.foulBits << " " << int(c.gameFlags) << " " << c.outcome << " " << int(c.mode);
    }
}

TEST_F(BilliardMatchPhases, PocketingTheEightEarlyLosesTheGameForTheShooter) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    // The total starts one below its limit and the game adds at least the five shots set further
    // down. 99998 + 5 would be 100003, so the sum must be cut to 99999.
    scene->visitStats[1].shots = 99998;
    scene->lagCount = 1;
    scene->lastWinner = 0;
    match->Start(2, 0, 1);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->m_rules.shotFlags = 0;
    match->m_rules.rackFirstShot = 0;
    // The table is closed and player 1 owns group 1, the stripes. The 9 is therefore a legal first
    // contact, and the loss comes from the 8 dropping while stripes are still in play, not from a
    // wrong ball struck first.
    match->m_rules.openTable = 0;
    match->m_rules.groups[1] = 1;
    match->m_rules.playerStats[1].shots = 5;
    BilliardShotFacts facts;
    for (uint32_t b = 0; b < 16; ++b) facts.inPlayAtStart[b] = true;
    facts.firstContact = 9;
    facts.cueTouched = 1u << 9;
    facts.anyCushion = true;
    facts.pocketed[8] = true;
    facts.pocketOrder[facts.pocketOrderCount++] = 8;
    match->JudgeOnly(facts, {});
    ASSERT_NE(match->m_rules.gameFlags & GameOver, 0);
    EXPECT_EQ(match->m_rules.outcome, kOutcomeLoss);
    match->EndGame();
    EXPECT_TRUE(match->IsIdle());
    // The shooter is player 1 and the winner player 0: the outcome keeps the two apart, because a
    // game can end on the loser's shot.
    EXPECT_EQ(match->m_outcome.winner, 0);
    EXPECT_EQ(match->m_outcome.lastShooter, 1);
    EXPECT_FLOAT_EQ(match->m_outcome.pocketShare, 0.0f) << "the winner pocketed nothing";
    EXPECT_EQ(scene->lastWinner, 0);
    EXPECT_EQ(scene->visitStats[0].wins, 1u) << "the other side's losing shot wins the versus game";
    EXPECT_EQ(scene->visitStats[1].shots, 99999u) << "visit statistics stop at 99999";
}

TEST_F(BilliardMatchPhases, TheGroupsAShotDecidedAreAnnouncedInTheMessageBoxAtTheMatchsTextSize) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->m_rules.shotFlags = GroupsDecided;
    match->m_rules.groups[0] = 0;
    match->m_rules.groups[1] = 1;
    // SetStateNow runs the state's handler before it returns. The announcement has opened its
    // message and moved on to waiting by the next line, without a frame in between.
    match->SetStateNow(&CBilliardTaskMatch::GroupsAnnouncement);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitGroupsMessage));
    const CBilliardCSEManager::CMsgBG& box = scene->m_screens->m_msgBG;
    EXPECT_EQ(box.m_size, 28) << "a message printed at size 0 cannot be read";
}

// A lesson replaces the judgement after a shot: instead of counting it and passing the turn, the
// match starts the next demonstration and puts the cue ball back in hand. The counters checked at
// the end must therefore still be 0 although a shot was really struck.
TEST_F(BilliardMatchPhases, ALessonStartsItsDemonstrationsAndItsShotIsNotJudged) {
    auto* tutorial = new CBilliardTaskTutorial;
    ASSERT_TRUE(scene->m_tasks->Add(tutorial));
    CBilliardInput input;
    table->AttachInput(&input);
    Settings().versus = 0;
    Settings().isCpu[1] = 1;
    Settings().tutorial = 1;
    match->Start(0, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return table->IsInState(&CBilliardTaskTable::AimHandler); }, 600));
    // The match counts demonstrations started, while the tutorial task holds the index of the
    // running one. The two differ by one: count 1 goes with index 0, and count 2 with index 1.
    EXPECT_EQ(match->m_tutorialDemos, 1) << "the first aim starts the first demonstration";
    EXPECT_EQ(tutorial->m_tutorial, 0);
    EXPECT_EQ(tutorial->m_variant, 1) << "practice alone";
    // The lesson's shot: confirm the aim, pull the stick back and let go.
    input.Record(1u << (ConfirmButtonIndex & 31), 0, 0, 0, 0.0f);
    Frame();
    input.Record(0, 0, 0, 0, 0.0f);
    Frame();
    for (int32_t k = 0; k < 14; ++k) {
        input.Record(0, 0, 0, 0, 1.0f);
        Frame();
    }
    // This released stick is the last input recorded, so it stays in force while the balls roll
    // and no further press can disturb the following aim.
    input.Record(0, 0, 0, 0, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return match->m_tutorialDemos == 2; }, 40000)) << "the second demonstration follows";
    EXPECT_EQ(tutorial->m_tutorial, 1);
    EXPECT_EQ(match->m_shotsPlayed, 0) << "the lesson's shot is not judged";
    EXPECT_EQ(match->m_rules.playerStats[0].shots, 0u);
    EXPECT_EQ(match->m_tutorial, 0);
    EXPECT_TRUE(table->IsBallOnTable(0)) << "the lesson goes on from ball in hand";
    EXPECT_NE(match->m_rules.shotFlags & BallInHand, 0);
}

}  // namespace

namespace {

TEST_F(BilliardMatchPhases, OnTheEightACpuStepsItsPocketCursorEveryHalfSecondThenCallsItsPocket) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->m_rules.shotFlags = OnMoneyBall;
    match->m_turn.TargetBall = 8;
    const int32_t best = BestPocketFor(*table, 8);
    // The order table is read in both directions: indexed by a pocket it gives the cursor
    // position, and indexed by a position it gives the pocket. That holds as long as the table is
    // its own inverse, so reordering its entries must keep this property. A best pocket outside 0
    // to 5 falls back to entry 0.
    const int32_t start = kBilliardPocketOrder[best >= 0 && best < 6 ? best : 0];
    // Three positions past the start, wrapping at six: from 4 the wanted position is (4 + 3) % 6 =
    // 1. The CPU then has to step the cursor three times, which gives the three frame numbers
    // expected below.
    const int32_t wantedPosition = (start + 3) % 6;
    cpu->m_shot.pocket = kBilliardPocketOrder[wantedPosition];
    match->SetStateNow(&CBilliardTaskMatch::StartPocketCall);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketCall));
    EXPECT_EQ(match->m_pocketCursor, start) << "the cursor starts on the best pocket for the 8";
    EXPECT_EQ(match->GetViewFlag(), 0) << "the pocket view starts off the top view";
    std::vector<uint32_t> steps;
    int32_t cursor = start;
    for (int32_t f = 0; f < 400 && match->IsInState(&CBilliardTaskMatch::PocketCall); ++f) {
        // The match is updated directly rather than through the task list, so its frame counter
        // advances by one a turn of the loop. The first step falls at 60 + 30 = 90, the next at
        // 120 and 150.
        match->Update();
        if (match->m_pocketCursor != cursor) {
            steps.push_back(match->m_pocketFrames);
            cursor = match->m_pocketCursor;
        }
    }
    EXPECT_EQ(steps, (std::vector<uint32_t>{90, 120, 150})) << "one pocket every 30 frames after the first 60";
    EXPECT_EQ(match->m_rules.calledPocket, uint32_t(cpu->m_shot.pocket)) << "the CPU calls the pocket of its plan";
}

TEST_F(BilliardMatchPhases, AHumanCallsThePocketUnderTheCursorWithConfirm) {
    Settings().isCpu[0] = 0;
    Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->m_rules.shotFlags = OnMoneyBall;
    match->m_turn.TargetBall = 8;
    match->SetStateNow(&CBilliardTaskMatch::StartPocketCall);
    const int32_t cursor = match->m_pocketCursor;
    // Thirty updates is the pace at which a CPU moves its cursor. For a human the state has to
    // outlast them without choosing anything.
    for (int32_t f = 0; f < 30; ++f) match->Update();
    EXPECT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketCall)) << "the call waits for the player";
    // The player's confirm, through the scene's recorded input.
    scene->m_sceneFlags |= kBilliardSceneRecordedInput;
    // Two records are made before a single update: the first leaves the buttons up, the second
    // presses confirm. The match then sees a new press and not a button that was already held.
    scene->m_recordedInput->Record(0, 0, 0, 0, 0.0f);
    scene->m_recordedInput->Record(BilliardDecideMask(), 0, 0, 0, 0.0f);
    match->Update();
    EXPECT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketConfirmed));
    EXPECT_EQ(match->m_rules.calledPocket, uint32_t(kBilliardPocketOrder[cursor]));
}

}  // namespace

namespace {

// Covers the ways in which a turn picks its target: nearest ball on the break, the camera's line
// otherwise, and the best legal ball in the top view. The rules are changed between the parts
// without restarting the game, so each part puts back the flags it set.
TEST_F(BilliardMatchPhases, TheTurnAimsAtTheNearestBallOnABreakElseAtTheLegalBallTheCameraFaces) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    const uint32_t cueBall = match->m_rules.CueBall();
    const BVec4 cue = table->GetBall(cueBall).position;
    // Squared distance on the cloth is enough, since it is only compared with other squared
    // distances; the height is ignored.
    auto distance = [&](uint32_t b) {
        const BVec4 d = table->GetBall(b).position - cue;
        return d.x * d.x + d.z * d.z;
    };
    match->m_rules.shotFlags = BreakShot;
    const uint32_t nearest = match->ChooseTurnTarget();
    ASSERT_NE(nearest, cueBall);
    for (uint32_t b = 1; b < 16; ++b) EXPECT_LE(distance(nearest), distance(b)) << b;

    // Off the break on an open table every ball but the 8 is legal: the camera's line picks one.
    match->m_rules.shotFlags = 0;
    ASSERT_NE(match->m_camera, nullptr);
    const uint32_t shooter = match->m_rules.current & 1;
    // Mirrors the ball through the cue ball to place the eye. With the cue ball at x = -0.6 and
    // the ball at x = 0.4 the eye goes to -0.6 - 1.0 = -1.6, so eye, cue ball and ball lie on one
    // line. It writes the pose the camera is heading for, which is what the choice goes by, and
    // returns the direction for the comparison.
    auto lookThrough = [&](uint32_t b) {
        BilliardCameraPose& view = match->m_camera->m_blend.to;
        match->m_camera->m_blend.length = 1;
        const BVec4 ball = table->GetBall(b).position;
        // Looking from behind the cue ball straight through the ball.
        view.eye[0] = cue.x - (ball.x - cue.x);
        view.eye[2] = cue.z - (ball.z - cue.z);
        view.lookAt[0] = ball.x;
        view.lookAt[2] = ball.z;
        return ball - cue;
    };
    // Compares directions instead of ball numbers, because another ball on the same line would be
    // an equally good answer. A cosine above 0.9999 allows less than one degree between the two.
    auto facing = [&](uint32_t chosen, BVec4 w) {
        const BVec4 d = table->GetBall(chosen).position - cue;
        return CosineBetween({d.x, 0.0f, d.z, 0.0f}, {w.x, 0.0f, w.z, 0.0f});
    };
    // The aim view the shooter left on at the last aim does not count: only the top view does.
    for (const uint8_t aimView : {uint8_t(0), uint8_t(1)}) {
        match->m_aimView[shooter] = aimView;
        for (uint32_t want : {12u, 3u}) {
            const BVec4 w = lookThrough(want);
            const uint32_t chosen = match->ChooseTurnTarget();
            EXPECT_GT(facing(chosen, w), 0.9999f) << want << " chose " << chosen << " aim view " << int(aimView);
            EXPECT_NE(chosen, 8u) << "the 8 is not legal yet";
        }
    }
    match->m_aimView[shooter] = 0;
    // The legal balls are the shooter's as the table lies now: once the shooter has the stripes the camera's
    // line through a solid picks no solid.
    match->m_rules.openTable = 0;
    // Group 1 is the stripes. Looking through the 3, a solid, the match must pass over the ball in
    // the centre of the view and take the stripe that fits best.
    match->m_rules.groups[shooter] = 1;
    lookThrough(3);
    EXPECT_GE(match->ChooseTurnTarget(), 9u) << "a stripe";
    match->m_rules.openTable = 1;
    // In the top view the camera looks down, so the best legal ball is taken whatever the camera's line.
    match->m_topView[shooter] = 1;
    // The expected ball comes from the general chooser, which does not know the camera. Both looks
    // must give this same ball, which shows that the line of view has no influence here.
    const uint32_t best = ChooseTargetBall(*table, kGameEightBall, false, false, true, false, cueBall);
    for (uint32_t want : {12u, 3u}) {
        lookThrough(want);
        EXPECT_EQ(match->ChooseTurnTarget(), best) << want;
    }
    match->m_topView[shooter] = 0;
}

}  // namespace

namespace {

// The break restricts the placement to one side of the head string. The limit is enforced while
// the ball moves, not first at the confirm: pushing on for 60 frames leaves the ball at the line.
TEST_F(BilliardMatchTurns, TheBreakersCueBallInHandStaysBehindTheHeadStringAndOffOtherBalls) {
    StartGame(0, 0);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::HumanPlacement));
    match->m_topView[0] = 1;  // screen right is +x
    // Pushed toward the rack, the ball stops at the head string.
    for (int32_t k = 0; k < 60; ++k) Frame(0x8000, 0.0f);
    EXPECT_LE(table.GetBall(0).position.x, kHeadString + 1e-6f);
    // Pulled back, it moves half a step a frame.
    const float x0 = table.GetBall(0).position.x;
    // Button 0x4000 moves against 0x8000. A frame moves the ball by 0.005, so ten frames come to
    // 0.05.
    for (int32_t k = 0; k < 10; ++k) Frame(0x4000, 0.0f);
    EXPECT_NEAR(table.GetBall(0).position.x, x0 - 0.05f, 1e-4f);
}

TEST_F(BilliardMatchTurns, ACueBallOnAnotherBallIsRefusedAndDriftsBackWhenLetGo) {
    StartGame(0, 0);
    Frame(0, 0.0f);
    Frame(1u << (ConfirmButtonIndex & 31), 0.0f);
    // A later foul: the cue ball in hand anywhere on the cloth, a ball parked in its way.
    match->m_rules.shotFlags = BallInHand;
    // Entering the placement again with just the ball-in-hand flag lifts the head string limit, so
    // the ball can be moved onto one that lies beyond it.
    match->SetStateNow(&CBilliardTaskMatch::StartHumanPlacement);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::HumanPlacement));
    match->m_topView[0] = 1;
    match->m_placeLocked = false;
    const BVec4 start = table.GetBall(0).position;
    // The 5 has to count as lying on the table: in play, not pocketed, and at resting height.
    // Otherwise the placement check would pass over it.
    CBilliardBall& blocker = table.GetBall(5);
    blocker.Set(CBilliardBall::kInPlay);
    blocker.Clear(CBilliardBall::kPocketed);
    blocker.position = {start.x + 0.1f, kRestingY, start.z, 0.0f};
    for (int32_t k = 0; k < 20; ++k) Frame(0x8000, 0.0f);  // 0.1 to the right: onto the 5
    ASSERT_FALSE(match->IsPlacementValid(table.GetBall(0).position));
    // A frame with the button up precedes the confirm, because directions were held until now. The
    // one after it gives the match time to leave the state if it were going to accept.
    Frame(0, 0.0f);
    Frame(1u << (ConfirmButtonIndex & 31), 0.0f);
    Frame(0, 0.0f);
    EXPECT_TRUE(match->IsInState(&CBilliardTaskMatch::HumanPlacement)) << "the confirm is refused";
    // With no direction held the cue ball moves by itself. The later confirm then succeeds with no
    // further push, which shows that the refusal depends on the spot and does not lock the state.
    for (int32_t k = 0; k < 30; ++k) Frame(0, 0.0f);
    EXPECT_TRUE(match->IsPlacementValid(table.GetBall(0).position)) << "let go, it drifts back to a free spot";
    Frame(1u << (ConfirmButtonIndex & 31), 0.0f);
    Frame(0, 0.0f);
    EXPECT_FALSE(match->IsInState(&CBilliardTaskMatch::HumanPlacement)) << "a free spot is accepted";
}

}  // namespace

namespace {

TEST_F(BilliardMatchTurns, EachBallThatDropsDuringTheShotGetsOneIndicator) {
    StartGame(0, 1);
    // A ball counts as dropped during the shot when it was in play at the start and is pocketed
    // now. The start array has to be filled before the 3 is marked, or the ball would look as if
    // it had already been gone.
    for (uint32_t b = 0; b < 16; ++b) match->m_inPlayAtStart[b] = table.IsInPlay(b);
    match->m_indicatedBalls = 0;
    CBilliardBall& three = table.GetBall(3);
    three.Set(CBilliardBall::kPocketed);
    three.PocketNumber = 4;
    match->m_pocketIndicators.slots[0].active = 0;
    // The state handler is called directly, so neither table nor physics runs. The second call
    // finds the ball noted in m_indicatedBalls and leaves slot 1 empty.
    match->WaitShot();
    match->WaitShot();  // the same ball is not shown twice
    const BilliardPocketIndicatorList& list = match->m_pocketIndicators;
    EXPECT_EQ(list.slots[0].active, 1);
    EXPECT_EQ(list.slots[0].ball, 3);
    EXPECT_EQ(list.slots[0].pocket, 4);
    EXPECT_EQ(list.slots[1].active, 0);
}

}  // namespace

namespace {

TEST_F(BilliardMatchTurns, AFourBallGameDrawsItsFourCornerZonesAsTranslucentBlueCornerTriangles) {
    // Mirrors the drawn vertex: position, a packed colour and texture coordinates, 24 bytes in
    // all. The stride check further down fails if the layouts drift apart.
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    zelk_test::recording_context recording;
    for (uint32_t ruleSet : {0u, 3u}) {
        StartGame(ruleSet, 1);
        recording.clear();
        // The draw handler bound to this slot is called by hand, so the recording holds the zone
        // triangles and nothing that other tasks would draw.
        match->InvokeHandler(kBindDraw12);
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        if (ruleSet != 3) {
            EXPECT_TRUE(draws.empty()) << "the pocket table has no zones";
            continue;
        }
        ASSERT_EQ(draws.size(), 4u);
        // Zones 0-3 in the box order: (-x, -z), (+x, -z), (+x, +z), (-x, +z); legs of 0.18 from the bed
        // corner along both rails, 0.0013 above the bed, placed in the room at the table (0.769, 0.01, -6.675).
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int32_t zone = 0; zone < 4; ++zone) {
            const zelk_test::recorded_draw& d = draws[size_t(zone)];
            EXPECT_EQ(d.kind, 4u) << "a triangle list";
            ASSERT_EQ(d.count, 3u);
            ASSERT_EQ(d.stride, sizeof(V));
            // Corner plus table position: for zone 1, at +x and -z, this gives x = 1.2640982 +
            // 0.769 = 2.0330982 and z = -0.6130308 - 6.675 = -7.2880308. Subtracting the sign
            // times 0.18 moves the other two vertices inward, here to x = 1.8530982 and to z =
            // -7.1080308.
            const float cx = signs[zone][0] * 1.2640982f + 0.769f, cz = signs[zone][1] * 0.6130308f - 6.675f;
            const float want[3][2] = {{cx, cz}, {cx - signs[zone][0] * 0.18f, cz}, {cx, cz - signs[zone][1] * 0.18f}};
            for (int32_t k = 0; k < 3; ++k) {
                V got;
                // Copying the bytes avoids reading a V through a pointer into a byte buffer that
                // need not be aligned for it.
                std::memcpy(&got, d.vertices.data() + size_t(k) * sizeof(V), sizeof got);
                EXPECT_NEAR(got.x, want[k][0], 1e-5f) << zone << " " << k;
                EXPECT_NEAR(got.z, want[k][1], 1e-5f) << zone << " " << k;
                // The height is the table's 0.01 plus the lift of 0.0013 over a bed at 0.74. The
                // lift keeps the triangles from lying in the same plane as the cloth.
                EXPECT_NEAR(got.y, 0.7513f, 1e-6f);
                EXPECT_EQ(got.colour, 0x800000FFu);
            }
        }
    }
    match->EndGame();
    recording.clear();
    match->InvokeHandler(kBindDraw12);
    EXPECT_TRUE(recording.draws().empty()) << "nothing once the game is over";
}

}  // namespace

namespace {

// Both cases pocket the 9 with the same legal shot, so the one difference is the foul counted
// earlier in the game. That foul fails the challenge and turns what would be player 0's win into a
// win for player 1.
TEST_F(BilliardMatchPhases, TheNineBallChallengeIsMetOnlyByAGameWithoutAFoul) {
    struct Case {
        uint32_t earlierFouls;
        uint8_t met;
        int32_t winner;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}}) {
        Flag(1362);
        Settings().isCpu[0] = 0;
        Settings().isCpu[1] = 1;
        match->Start(0, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
        match->m_rules.shotFlags = 0;
        match->m_rules.rackFirstShot = 0;
        // Player 0, the human, must be the shooter, because the fouls counted against the
        // challenge are taken from that player's statistics. The flags above it remove the break,
        // so the shot is judged as an ordinary one.
        match->m_rules.current = 0;
        match->m_rules.playerStats[0].fouls = c.earlierFouls;
        BilliardShotFacts facts;
        for (uint32_t b = 0; b < 10; ++b) facts.inPlayAtStart[b] = true;
        facts.firstContact = 1;
        facts.cueTouched = 1u << 1;
        facts.anyCushion = true;
        facts.pocketed[9] = true;
        facts.pocketOrder[facts.pocketOrderCount++] = 9;
        match->JudgeOnly(facts, match->m_story);
        match->EndGame();
        EXPECT_EQ(match->GetChallengeFlag(1), c.met) << c.earlierFouls;
        EXPECT_EQ(match->m_outcome.winner, c.winner) << "a failed challenge loses the game";
    }
}

}  // namespace

namespace {

TEST_F(BilliardMatchPhases, TheScorePanelOfTheGameShowsBothPlayersNames) {
    Settings().versus = 1;
    Settings().isCpu[1] = 1;
    match->Start(1, 0, 0);
    Frame();
    const CBilliardCSEManager& screens = *scene->m_screens;
    EXPECT_STREQ(screens.m_rotationScore.m_names[0], GetPlayerName(0));
    EXPECT_STREQ(screens.m_rotationScore.m_names[1], GetPlayerName(1));
    EXPECT_NE(std::string(screens.m_rotationScore.m_names[0]), "") << "the protagonist's name";
}

}  // namespace

namespace {

// The two windows follow different rules. The first opens when its flag is set and the panels are
// visible; the second goes by its flag alone, which the case {0, 1, 0} shows. A window that no
// longer meets its rule is closed again.
TEST_F(BilliardMatchPhases, TheTablesHelpFlagsOpenAndCloseItsTwoHelpWindows) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    ASSERT_NE(match->m_cseTask, nullptr);
    CBilliardTaskMsgWindow* first = scene->m_windowSets[1]->GetWindow(0);
    CBilliardTaskMsgWindow* second = scene->m_windowSets[2]->GetWindow(0);
    table->ShowHelpMessage(1, "help");
    // Help flag 0 gets no text of the table's own; the test gives its window one.
    scene->m_windowSets[1]->SetMessage(nullptr, 0, 0, 0, "panel help", 0, -1, 222, 252, 28, 16, 16, 0xd000);
    EXPECT_EQ(scene->m_windowSets[0]->GetWindow(0)->open, 0) << "the match's message channel is not a help window";
    struct Case {
        uint8_t flag0, flag1;
        int32_t panels;
        bool firstOpen, secondOpen;
    };
    const Case cases[] = {
        {0, 1, 1, false, true}, {1, 1, 1, true, true}, {1, 0, 0, false, false},
        {1, 0, 1, true, false}, {0, 1, 0, false, true}, {0, 0, 1, false, false},
    };
    // The cases build on each other: what one opens stays open until the next update decides.
    // Going from {1, 1, 1} to {1, 0, 0} checks that both windows close, the first through the
    // hidden panels and the second through its flag.
    for (const Case& c : cases) {
        table->MessageShown[0] = c.flag0;
        table->MessageShown[1] = c.flag1;
        match->m_cseTask->SetVisible(c.panels);
        match->UpdateHelpWindows();
        EXPECT_EQ(first->open != 0, c.firstOpen) << int(c.flag0) << int(c.flag1) << c.panels;
        EXPECT_EQ(second->open != 0, c.secondOpen) << int(c.flag0) << int(c.flag1) << c.panels;
        EXPECT_EQ(match->m_panelShown[0] != 0, c.firstOpen);
        EXPECT_EQ(match->m_panelShown[1] != 0, c.secondOpen);
    }
    // The match's own frame drives them; a new game closes what the last one left open.
    table->MessageShown[1] = 1;
    Frame();
    EXPECT_NE(second->open, 0);
    match->EndGame();
    // The flag is cleared while no game runs, so the window is still open when the next game
    // starts. The first frame of that game has to close it and reset the shown mark.
    table->MessageShown[1] = 0;
    match->Start(0, 0, 0);
    Frame();
    EXPECT_EQ(second->open, 0);
    EXPECT_EQ(match->m_panelShown[1], 0);
}

TEST_F(BilliardMatchPhases, AGameStartsWithBothCuesHidden) {
    for (CBilliardEntityCue* cue : scene->m_entities->cues) cue->SetHidden(1);
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 0, 0);
    Frame();
    for (CBilliardEntityCue* cue : scene->m_entities->cues)
        EXPECT_NE(cue->GetFlags() & kEntityFlagHidden, 0u);
}

// The views the players left on in the last game do not carry into the next: the first turn aims by the
// camera again.
TEST_F(BilliardMatchPhases, ANewGameStartsWithBothPlayersViewsOff) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->m_topView[0] = match->m_topView[1] = 1;
    match->m_aimView[0] = match->m_aimView[1] = 1;
    match->Start(2, 0, 0);
    Frame();
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(match->m_topView[p], 0) << p;
        EXPECT_EQ(match->m_aimView[p], 0) << p;
    }
}

}  // namespace

namespace {

// Repeating the request each frame must neither close the window nor give it a time limit. Its end
// depends on the flag alone, and the match applies the cleared flag on its next frame.
TEST_F(BilliardMatchPhases, TheFreeLookHelpAskedEveryFrameStaysUpUntilItsFlagIsCleared) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    CBilliardTaskMsgWindow* help = scene->m_windowSets[2]->GetWindow(0);
    static const char kHelp[] = "free look";
    for (int32_t f = 0; f < 90; ++f) {
        table->ShowHelpMessage(1, kHelp);  // as the aim asks for it in free look
        Frame();
    }
    EXPECT_NE(help->open, 0) << "the help stays up while it is asked for";
    EXPECT_EQ(help->lifetime, -1) << "it has no time limit of its own";
    table->ClearHelpMessage(1);
    Frame();
    EXPECT_EQ(help->open, 0) << "clearing the flag closes it";
}

TEST_F(BilliardMatchPhases, EachRackLaysOutAfreshWhileTheEngineSeedStaysTheSame) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    // Sets the frame counter and enters the rack state at once, so the counter is the one input
    // that differs between calls. Comparing the results for exact equality works because the same
    // seed goes through the same arithmetic.
    auto rackAt = [&](uint32_t frame) {
        manager.m_frameCounter = frame;
        match->SetStateNow(&CBilliardTaskMatch::RackState);
        std::vector<float> xs;
        // Each ball's x and z are folded into one number, so that a shift along either axis
        // changes the result.
        for (uint32_t b = 1; b < 10; ++b) xs.push_back(table->GetBall(b).position.x + 7.0f * table->GetBall(b).position.z);
        return xs;
    };
    match->Start(0, 0, 0);
    const std::vector<float> first = rackAt(100);
    EXPECT_EQ(rackAt(100), first) << "the same frame gives the same rack";
    EXPECT_NE(rackAt(101), first) << "another frame gives another rack";
}

// With the fixed nine-ball rack set, every rack walks the balls 1, 5, 2, 7, 3, 8, 4, 6, 9 into the diamond:
// racks made on other frames (other shuffles) differ only by the jitter of the walk.
TEST_F(BilliardMatchPhases, TheFixedNineBallRackIsTheSameEveryTimeApartFromTheJitter) {
    // The expected slots are computed here by the same kind of walk as the rack's, but without
    // jitter. Several frame counters are then tried, since each shuffles differently while the
    // ball order must hold.
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    Settings().fixedNineBallRack = 1;
    const BilliardRuleRow& row = BilliardRuleRowFor(0);
    ASSERT_EQ(row.kind, kGameNineBall);
    // The walk's slots without jitter: from the foot spot, 0.06 a step, turning by the rack's angles.
    constexpr uint8_t kOrder[9] = {1, 5, 2, 7, 3, 8, 4, 6, 9};
    constexpr float kTurns[8] = {150, 0, 60, 0, 120, 0, 60, 120};
    float slotX[9], slotZ[9];
    // The first turn gives 180 + 150 = 330 degrees, so the 5 lies 0.052 farther down the table and
    // 0.03 to one side, at about (0.707, 0.03). The last slot works out to about (0.759, 0), the
    // centre of the diamond, where the 9 belongs.
    float ox = 0.0f, oz = 0.0f, heading = 180.0f;
    for (int32_t i = 0; i < 9; ++i) {
        slotX[i] = 0.655f + ox;
        slotZ[i] = oz;
        // Nine slots need eight turns, so the walk must stop here; going on would read past the
        // end of kTurns.
        if (i == 8) break;
        heading += kTurns[i];
        ox += 0.06f * std::cos(heading * 3.14159265f / 180.0f);
        oz -= 0.06f * std::sin(heading * 3.14159265f / 180.0f);
    }
    match->Start(0, 0, 0);
    for (const uint32_t frame : {100u, 101u, 5000u}) {
        manager.m_frameCounter = frame;
        match->SetStateNow(&CBilliardTaskMatch::RackState);
        for (int32_t i = 0; i < 9; ++i) {
            // Eight jitter steps add up to 0.008 at most, which leaves 0.004 of the tolerance for
            // overlaps being pushed apart. That is far less than the step of 0.06 between
            // neighbours, so two swapped balls would still be noticed.
            const BVec4& at = table->GetBall(kOrder[i]).position;
            // At most eight jittered steps of 0.001 on each axis, and the push of an overlap.
            EXPECT_NEAR(at.x, slotX[i], 0.012f) << "frame " << frame << " ball " << int(kOrder[i]);
            EXPECT_NEAR(at.z, slotZ[i], 0.012f) << "frame " << frame << " ball " << int(kOrder[i]);
        }
    }
}

}  // namespace

namespace {

// A match in a hall whose heat-action manager knows the pre-game scenes of the protagonist and opponents 1-4.
class BilliardMatchTalkScenes : public BilliardMatchPhases {
protected:
    void SetUp() override {
        BilliardMatchPhases::SetUp();
        heat = new CActionHActManager(112, 0, 0, kActionNoParent);
        zelk_test::HActCsvSpec spec;
        for (const char* name : {"MGM_23190", "MGM_23230"}) {
            zelk_test::HActCsvEntry e;
            e.name = name;
            e.archiveNo = 23190;
            spec.entries.push_back(e);
        }
        bytes = zelk_test::write_hact_table(spec);
        // The table goes in before the manager is reinitialised. Reinitialize followed by
        // ApplyStateChange leaves the manager idle, and EndScene uses the same pair to finish a
        // scene.
        ASSERT_TRUE(zelk_test::InstallHActTable(heat, bytes));
        heat->Reinitialize();
        heat->ApplyStateChange();
    }
    // The base fixture goes down first and the manager after it. The pointer is still null when
    // SetUp stopped before creating the manager, hence the check.
    void TearDown() override {
        BilliardMatchPhases::TearDown();
        if (heat != nullptr) heat->DestroyNow();
    }
    // The scene has played: the manager is idle again.
    void EndScene() {
        heat->Reinitialize();
        heat->ApplyStateChange();
    }
    CActionHActManager* heat = nullptr;
    std::string bytes;
};

TEST_F(BilliardMatchTalkScenes, TheSettingsMomentPlaysThePlayersSceneAndTheMatchWaitsForItsEnd) {
    struct Case {
        uint8_t moment;
        int32_t decideByLag;
        uint8_t character;  // of both CPU players
        int32_t scenes;
    };
    // The first row needs a lag, because its moment lies before one; the others name the breaker
    // directly. Both CPU players get the same character, so the expected scene does not depend on
    // which of them is asked. Character 5 and moment 0 show that a match without a scene runs
    // straight through.
    const Case kCases[] = {
        {1, 1, 1, 1},  // before the lag: player 0's character
        {2, 0, 2, 1},  // after the break introduction: the breaker's
        {3, 0, 3, 1},  // just before the break shot: the breaker's
        {2, 0, 5, 0},  // opponent 5 has no scene
        {0, 0, 1, 0},  // the moment never comes
    };
    for (const Case& c : kCases) {
        Settings().isCpu[0] = Settings().isCpu[1] = 1;
        Settings().character[0] = Settings().character[1] = c.character;
        Settings().cpuLineMoment = c.moment;
        Settings().versus = 1;
        match->Start(0, c.decideByLag, 0);
        // For the rows without a scene this runs to its limit of 3000 frames, long enough for all
        // three moments to pass by.
        const bool waited = RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::WaitTalkScene); }, 3000);
        ASSERT_EQ(waited, c.scenes != 0) << int(c.moment) << " " << int(c.character);
        if (waited) {
            switch (c.moment) {
            case 1: EXPECT_EQ(match->m_lagStep, 0u) << "no lag shot yet"; break;
            case 2: EXPECT_FALSE(InTurn()) << "the first turn has not been handed out"; break;
            case 3: EXPECT_TRUE(InTurn() && table->IsIdle()) << "the turn is prepared, the table not aiming"; break;
            }
            for (int32_t f = 0; f < 30; ++f) Frame();
            EXPECT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitTalkScene)) << "the match waits for the scene";
            // Finishing the scene from outside is what releases the match. Nothing ends it during
            // the 30 frames before, so the wait cannot run out by itself in that time.
            EndScene();
            ASSERT_TRUE(RunUntil([&] { return !match->IsInState(&CBilliardTaskMatch::WaitTalkScene); }, 10));
        }
        EXPECT_EQ(match->m_talkScenes, c.scenes) << int(c.moment);
        ASSERT_TRUE(RunUntil([&] { return InTurn() && !table->IsIdle(); }, 20000)) << "the game goes on to the first shot";
        match->EndGame();
        EndScene();
        // The next case starts on a table that has let go of this game's first shot.
        ASSERT_TRUE(RunUntil([&] { return table->IsIdle(); }, 2000));
    }
}

}  // namespace

namespace {

// The table-local eye and look-at the camera task is heading for.
struct ViewPoints {
    BVec4 eye, look;
};
// Reads the end of the blend rather than the view of the moment, so a test can check where the
// camera will arrive without running the move.
ViewPoints TargetView(const CBilliardTaskCamera& camera) {
    const BilliardCameraPose& to = camera.m_blend.to;
    return {{to.eye[0], to.eye[1], to.eye[2], 0.0f}, {to.lookAt[0], to.lookAt[1], to.lookAt[2], 0.0f}};
}

TEST_F(BilliardMatchPhases, TheLagIsWatchedDownTheTableAndTheBreakMoveIsHeldUntilTheBreakWaitEnds) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitIntro); }, 10));
    ASSERT_NE(match->m_camera, nullptr);
    // The view is read in the lag's introduction, before a ball is struck.
    ViewPoints lag = TargetView(*match->m_camera);
    EXPECT_LT(lag.eye.x, -0.684f) << "from behind the head cushion";
    EXPECT_GT(lag.look.x, lag.eye.x) << "looking down the table";
    EXPECT_NEAR(lag.look.z, 0.0f, 1e-5f) << "between the two lag balls";

    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::WaitBreakIntro); }, 20000));
    const CBilliardTaskCamera& camera = *match->m_camera;
    EXPECT_EQ(camera.m_blend.length, 120u);
    EXPECT_EQ(camera.m_blend.running, 0) << "held while the break wait runs";
    const BVec4 cue = table->GetBall(match->m_rules.CueBall()).position;
    ViewPoints brk = TargetView(camera);
    EXPECT_NEAR(brk.look.x, cue.x, 1e-5f) << "looking at the cue ball";
    EXPECT_NEAR(brk.look.z, cue.z, 1e-5f);
    // The vector runs from the cue ball to the foot spot at (0.655, 0). A negative dot product
    // with the offset of the eye puts the eye on the far side of the cue ball: for a cue ball at
    // (-0.6, 0) and an eye at x = -1.2 it is -0.6 x 1.255, below 0.
    const float toRackX = 0.655f - cue.x, toRackZ = -cue.z;
    EXPECT_LT((brk.eye.x - cue.x) * toRackX + (brk.eye.z - cue.z) * toRackZ, 0.0f) << "from behind it, toward the rack";
    while (match->m_breakWait > 1 && match->IsInState(&CBilliardTaskMatch::WaitBreakIntro)) Frame();
    EXPECT_EQ(camera.m_blend.frame, 0u) << "nothing moved while held";
    // The first frame lets the wait run out and the second gives the released blend time to
    // advance, so its frame counter is above 0.
    Frame();
    Frame();
    EXPECT_EQ(camera.m_blend.running, 1) << "the move runs once the wait is over";
    EXPECT_GT(camera.m_blend.frame, 0u);
}

TEST_F(BilliardMatchPhases, TheCalledPocketsSignStandsOverTheCursorsPocketBlinksAfterTheConfirmAndGoes) {
    Settings().isCpu[0] = 0;
    Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->m_rules.shotFlags = OnMoneyBall;
    match->m_turn.TargetBall = 8;
    match->SetStateNow(&CBilliardTaskMatch::StartPocketCall);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketCall));
    CBilliardEntityMesh* sign = scene->m_entities->marker;
    CBilliardEntityArrow* arrow = scene->m_entities->arrow;
    auto shown = [](const Entity* e) { return (e->GetFlags() & kEntityFlagHidden) == 0; };
    // The pocket centre is given relative to the table and the sign stands in the room, so the
    // table's origin is added before comparing. Row 3 of the matrix holds the position. The height
    // needs only to be above the pocket, because the sign bobs.
    auto signOverPocket = [&](int32_t pocket) {
        const BVec4 p = GetPocketCenter(pocket);
        const float* at = sign->GetBilliardGeometry()->matrix[3];
        return std::fabs(at[0] - (p.x + kBilliardTableOrigin[0])) < 1e-4f &&
               std::fabs(at[2] - (p.z + kBilliardTableOrigin[2])) < 1e-4f && at[1] > p.y + kBilliardTableOrigin[1];
    };
    for (int32_t f = 0; f < 100; ++f) Frame();  // bobbing and spinning, steadily shown while choosing
    EXPECT_TRUE(shown(sign) && shown(arrow));
    EXPECT_TRUE(signOverPocket(kBilliardPocketOrder[match->m_pocketCursor]));
    // The view looks from behind the 8 at that pocket.
    const BVec4 pocket = GetPocketCenter(kBilliardPocketOrder[match->m_pocketCursor]);
    ViewPoints view = TargetView(*match->m_camera);
    EXPECT_NEAR(view.look.x, pocket.x, 1e-4f);
    EXPECT_NEAR(view.look.z, pocket.z, 1e-4f);
    const BVec4 eight = table->GetBall(8).position;
    // The same sign test as for the break view: the eye lies on the opposite side of the 8 from
    // the pocket.
    EXPECT_LT((view.eye.x - eight.x) * (pocket.x - eight.x) + (view.eye.z - eight.z) * (pocket.z - eight.z), 0.0f);

    // The player moves the cursor one pocket, then confirms.
    scene->m_sceneFlags |= kBilliardSceneRecordedInput;
    const int32_t before = match->m_pocketCursor;
    // One frame with a direction pressed moves the cursor a single step. The empty record after it
    // releases the button, so the cursor is at rest when the confirm comes.
    scene->m_recordedInput->Record(0x40000000u, 0, 0, 0, 0.0f);
    Frame();
    ASSERT_NE(match->m_pocketCursor, before);
    scene->m_recordedInput->Record(0, 0, 0, 0, 0.0f);
    Frame();
    EXPECT_TRUE(signOverPocket(kBilliardPocketOrder[match->m_pocketCursor])) << "the sign follows the cursor";
    scene->m_recordedInput->Record(BilliardDecideMask(), 0, 0, 0, 0.0f);
    Frame();
    scene->m_recordedInput->Record(0, 0, 0, 0, 0.0f);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketConfirmed));
    // Blinking alternates between shown and hidden, so the sign is looked at on every frame and
    // one hidden frame is enough. Checking a single frame could fall into the shown half.
    bool blinkedOff = false;
    for (int32_t f = 0; f < 40; ++f) {
        Frame();
        blinkedOff = blinkedOff || !shown(sign);
    }
    EXPECT_TRUE(blinkedOff) << "it blinks after the confirm";
    ASSERT_TRUE(RunUntil([&] { return !match->IsInState(&CBilliardTaskMatch::PocketConfirmed); }, 20));
    EXPECT_FALSE(shown(sign) || shown(arrow)) << "then it goes";
    // The handler that moves the sign has to go together with it; left bound, it would keep
    // working on a sign that is no longer wanted.
    EXPECT_EQ(match->GetBinding(kBindPreUpdate), nullptr);
}

// The free view of a called pocket stands behind the target ball on its line to the pocket; the zoom moves
// the eye toward the pocket by zoom x 1.5 of the ball's distance from it.
TEST_F(BilliardMatchPhases, TheCalledPocketsViewZoomsTowardThePocketByItsShareOfTheBallsDistance) {
    Settings().isCpu[0] = 0;
    Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    // The 8 stands 0.3 from the corner pocket toward the middle of the table; the eye stands behind it,
    // farther toward the middle.
    const int32_t pocket = 0;
    const BVec4 p = GetPocketCenter(pocket);
    // The table's centre is the origin, so the negated pocket position divided by its length is
    // the unit vector from the pocket toward the middle.
    const float length = std::hypot(p.x, p.z);
    const float ux = -p.x / length, uz = -p.z / length;
    const float kDistance = 0.3f;
    table->GetBall(8).position = {p.x + ux * kDistance, table->GetBall(8).position.y, p.z + uz * kDistance, 0.0f};
    const BVec4 eight = table->GetBall(8).position;
    match->m_rules.shotFlags = OnMoneyBall;
    match->m_turn.TargetBall = 8;
    match->SetStateNow(&CBilliardTaskMatch::StartPocketCall);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketCall));
    // The cursor is set after the state has been entered, because StartPocketCall puts it on the
    // best pocket itself and would replace an earlier value.
    match->m_pocketCursor = kBilliardPocketOrder[pocket];
    struct Case {
        float zoom;
        float back;  // the eye's distance behind the 8, on the cloth
    };
    // Without zoom the eye stands 1.5 x 0.3 = 0.45 behind the 8. Zoom 0.5 moves it forward by 0.5
    // x 1.5 x 0.3 = 0.225, which leaves 0.225, or 0.75 times the distance.
    const Case kCases[] = {{0.0f, 1.5f * kDistance}, {0.5f, 0.75f * kDistance}};
    for (const Case& c : kCases) {
        match->m_pocketZoom = c.zoom;
        Frame();
        ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketCall));
        const ViewPoints view = TargetView(*match->m_camera);
        EXPECT_NEAR(view.look.x, p.x, 1e-4f) << c.zoom;
        EXPECT_NEAR(view.look.z, p.z, 1e-4f) << c.zoom;
        EXPECT_NEAR(view.eye.x, eight.x + ux * c.back, 1e-4f) << c.zoom;
        EXPECT_NEAR(view.eye.z, eight.z + uz * c.back, 1e-4f) << c.zoom;
    }
}

TEST_F(BilliardMatchTurns, ACueBallInHandOverAnotherBallIsDrawnRestingOnIt) {
    StartGame(0, 0);
    match->m_rules.shotFlags = BallInHand;
    match->SetStateNow(&CBilliardTaskMatch::StartHumanPlacement);
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::HumanPlacement));
    match->m_topView[0] = 1;
    match->m_placeLocked = false;
    const BVec4 start = table.GetBall(0).position;
    CBilliardBall& blocker = table.GetBall(5);
    blocker.Set(CBilliardBall::kInPlay);
    blocker.Clear(CBilliardBall::kPocketed);
    blocker.position = {start.x + 0.1f, kRestingY, start.z, 0.0f};
    for (int32_t k = 0; k < 20; ++k) Frame(0x8000, 0.0f);  // half a step a frame: 0.1 onto the 5
    const BVec4 drawn = table.GetBall(0).position;
    const float dx = drawn.x - blocker.position.x, dz = drawn.z - blocker.position.z;
    const float lift = drawn.y - kRestingY;
    // The balls overlap when seen from above, which has to hold for a lift to be needed. The lift
    // is the missing part of the distance: its square is the squared diameter less dx * dx + dz *
    // dz, so the two centres end exactly one diameter apart.
    ASSERT_LT(dx * dx + dz * dz, kBallDiameter * kBallDiameter);
    EXPECT_NEAR(dx * dx + dz * dz + lift * lift, kBallDiameter * kBallDiameter, 1e-6f) << "on the 5's surface";
    EXPECT_GT(lift, 0.0f);
    // In three dimensions the raised ball merely touches the 5. The placement check must therefore
    // go by the distance on the cloth, or a confirm would be accepted on top of another ball.
    EXPECT_FALSE(match->IsPlacementValid(drawn)) << "a raised ball is still on the 5";
    for (int32_t k = 0; k < 40; ++k) Frame(0, 0.0f);
    EXPECT_FLOAT_EQ(table.GetBall(0).position.y, kRestingY) << "back on the cloth once free";
}

}  // namespace

namespace {

// The answer is given through recorded input, and both outcomes are told apart by the rack. Yes
// sets the break flag and lays out nine balls; cancel goes on without either.
TEST_F(BilliardMatchPhases, AReBreakOfferedIsPlayedFromANewRackOnYesAndFromTheTableOnNoOrCancel) {
    struct Case {
        uint32_t press;
        bool racked;
    };
    const Case kCases[] = {
        {BilliardDecideMask(), true},   // yes, the first item
        {BilliardCancelMask(), false},  // cancel counts as no
    };
    for (const Case& c : kCases) {
        Settings().isCpu[0] = 0;
        Settings().isCpu[1] = 1;
        match->Start(0, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
        scene->m_sceneFlags |= kBilliardSceneRecordedInput;
        scene->m_recordedInput->Record(0, 0, 0, 0, 0.0f);
        match->m_rules.current = 0;
        match->m_rules.shotFlags = ReBreakOffer;
        // With the table emptied first, nine object balls in play can come from nothing but a new
        // rack.
        table->TakeAllOutOfPlay();  // the table as the break left it: nothing on it
        match->SetStateNow(&CBilliardTaskMatch::ReBreakOffered);
        ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitReBreakAnswer));
        // The offer is taken out of the flags when it is asked, so returning to the turn later
        // does not ask the same question again.
        EXPECT_EQ(match->m_rules.shotFlags & ReBreakOffer, 0);
        for (int32_t f = 0; f < 40; ++f) Frame();
        EXPECT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitReBreakAnswer)) << "the player is asked";
        // The press, as the select window reads it on its own step.
        scene->m_recordedInput->Record(c.press, 0, 0, 0, 0.0f);
        // The select window is stepped once by hand while the press is recorded, and the press is
        // released right after. A full frame would step the other tasks with the button down as
        // well.
        CBilliardTaskSelectWindow* select = scene->m_windowSets[0]->GetSelectWindow();
        ASSERT_NE(select, nullptr);
        select->Update();
        scene->m_recordedInput->Record(0, 0, 0, 0, 0.0f);
        // The choice blinks as the screen draws it.
        ASSERT_TRUE(RunUntil(
            [&] {
                // The chosen item finishes its blinking as it is drawn, so updates alone would not
                // bring the answer to the match. The draw is made inside the condition, which runs
                // before each frame.
                scene->m_tasks->Draw(22);
                return !match->IsInState(&CBilliardTaskMatch::WaitReBreakAnswer);
            },
            300));
        EXPECT_EQ((match->m_rules.shotFlags & BreakShot) != 0, c.racked);
        EXPECT_EQ(table->CountObjectBallsInPlay() == 9u, c.racked) << "a new rack only on yes";
        // The scene is shared by both cases, so the flag is taken back before the next game
        // starts. Inverting the flag widens it to int, hence the cast to a byte.
        scene->m_sceneFlags &= uint8_t(~kBilliardSceneRecordedInput);
        match->EndGame();
    }
}

}  // namespace

namespace {

// A technique counts when a target ball drops on a shot that is neither a break nor already a
// foul. The result shows in three places that must agree: the rules' count, the notice on the
// screen and the facts collected for the judgement.
TEST_F(BilliardMatchPhases, ABallPocketedWithATechniqueCountsItUnlessTheShotIsABreakOrAlreadyAFoul) {
    struct Case {
        bool breakShot, scratch;
        bool counted;
    };
    const Case kCases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : kCases) {
        Settings().isCpu[0] = Settings().isCpu[1] = 1;
        match->Start(0, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
        match->HandTableTurn();  // the shot's notices and flags start afresh
        match->m_rules.shotFlags = c.breakShot ? BreakShot : 0;
        match->m_targets.Clear();
        match->m_targets.Add(5);
        for (uint32_t b = 0; b < 16; ++b) match->m_inPlayAtStart[b] = table->IsInPlay(b);
        // The scratch is seen by the first BallsMoving, before the 5 drops. This order makes the
        // shot a foul already when the technique would be counted.
        if (c.scratch) table->GetBall(0).Set(CBilliardBall::kPocketed);
        match->BallsMoving();
        EXPECT_EQ(match->m_liveFoul, c.scratch) << "the cue ball down is a foul at once";
        // The 5 drops, the combination's object ball.
        CBilliardBall& five = table->GetBall(5);
        five.Set(CBilliardBall::kInPlay);
        // Being pocketed alone is an ordinary pot. The combination mark on the ball is what makes
        // it technique 0, and the other two techniques must stay at 0.
        five.Set(CBilliardBall::kPocketed);
        five.Set(CBilliardBall::kComboTarget);
        match->m_inPlayAtStart[5] = true;
        match->BallsMoving();
        match->BallsMoving();
        EXPECT_EQ(match->m_rules.techniques[0] != 0, c.counted) << c.breakShot << c.scratch;
        EXPECT_EQ(match->m_techShown[0], c.counted) << "its notice shows while the balls roll";
        EXPECT_EQ(match->CollectShotFacts().technique[0], c.counted) << "and the judgement sees it";
        EXPECT_EQ(match->m_rules.techniques[1] + match->m_rules.techniques[2], 0);
        // The marks are taken off again because the balls are reused by the next case.
        table->GetBall(0).Clear(CBilliardBall::kPocketed);
        five.Clear(CBilliardBall::kPocketed);
        five.Clear(CBilliardBall::kComboTarget);
        match->EndGame();
    }
}

}  // namespace

namespace {

TEST_F(BilliardMatchPhases, FourBallShowsThePointScreenOnceTheCueBallHasMetTwoBallsAndLetsItGoAfterTwoSeconds) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(3, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->HandTableTurn();
    CBilliardBall& cue = table->GetBall(uint32_t(table->CueIndex));
    // Picks two balls other than the cue ball, since either 0 or 1 may be struck in four-ball: cue
    // ball 0 gives 2 and 1, cue ball 1 gives 2 and 0.
    const uint32_t others[2] = {uint32_t(table->CueIndex) == 2 ? 3u : 2u, uint32_t(table->CueIndex) == 1 ? 0u : 1u};
    cue.ContactCounts[others[0]] = 1;
    match->BallsMoving();
    EXPECT_FALSE(match->m_pointShown) << "one ball is not a point";
    cue.ContactCounts[others[1]] = 1;
    match->BallsMoving();
    EXPECT_TRUE(match->m_pointShown);
    // The counting starts with the step after the one that showed the screen: 119 steps leave it
    // up and the 120th sends it away.
    for (int32_t f = 0; f < 119; ++f) match->BallsMoving();
    EXPECT_FALSE(match->m_pointLeft);
    match->BallsMoving();
    EXPECT_TRUE(match->m_pointLeft) << "it leaves after 120 frames";
}

}  // namespace

namespace {

TEST_F(BilliardMatchPhases, TheSettledShotWaitsForItsPocketIndicatorsButNotForever) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->HandTableTurn();
    // Clearing the table's handlers makes it idle without rolling a ball, so the indicator is the
    // one thing that still holds back the judgement.
    table->ResetHandlers();  // the shot has been played and the balls rest
    ASSERT_TRUE(table->IsIdle());
    AddPocketIndicator(match->m_pocketIndicators, 3, 0);  // a screen that never reports its end
    match->SetState(&CBilliardTaskMatch::WaitShot);
    for (int32_t f = 0; f < 100; ++f) Frame();
    EXPECT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitShot)) << "the indicator is still showing";
    EXPECT_EQ(match->m_shotsPlayed, 0);
    // The indicator outlasts the 100 frames above, and the judgement has to come within the 200
    // after them. Without such a limit, a screen that does not end would stop the game for good.
    ASSERT_TRUE(RunUntil([&] { return match->m_shotsPlayed == 1; }, 200)) << "judged after a limit";
    EXPECT_FALSE(AnyPocketIndicator(match->m_pocketIndicators)) << "the indicators clear for the judgement";
}

}  // namespace

namespace {

TEST_F(BilliardMatchPhases, AFourBallBallThatLeftTheCornerZonesDuringTheShotIsOutOfZoneEvenBackInOne) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(3, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->HandTableTurn();
    CBilliardBall& red = table->GetBall(2);
    // The zone is confirmed before the ball is used; if the point lay outside the zones, the later
    // result would prove nothing about leaving one.
    const BVec4 corner{1.30607f, kRestingY, 0.655f, 0.0f};
    ASSERT_NE(GetCornerZone(corner), kNoZone);
    red.position = corner;
    match->BallsMoving();
    // The mark is made by BallsMoving from the position of that frame. One step at the middle of
    // the table is therefore enough to set it, and a return to the corner does not take it back
    // until the next turn is handed out.
    EXPECT_FALSE(match->CollectShotFacts().outOfZone[2]) << "it stayed in its zone";
    red.position = {0.0f, kRestingY, 0.0f, 0.0f};  // rolls out ...
    match->BallsMoving();
    red.position = corner;  // ... and back
    match->BallsMoving();
    EXPECT_TRUE(match->CollectShotFacts().outOfZone[2]) << "it left the zones during the shot";
    match->HandTableTurn();
    EXPECT_FALSE(match->CollectShotFacts().outOfZone[2]) << "a new shot starts afresh";
}

TEST_F(BilliardMatchPhases, TheCornerRuleTakesTheTurnedBoxZonesOfWhereTheBallsRest) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(3, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->HandTableTurn();
    struct Case {
        const char* name;
        float x, z;
        bool foul;
    } cases[] = {
        // Near the rail, inside the box turned by a quarter right angle, outside a square turned by 22.5 degrees.
        {"inside the zone box", 1.18781f, 0.60602f, true},
        // Along the diagonal into the table, the other way round.
        {"beyond the zone box", 1.21607f, 0.565f, false},
    };
    for (const Case& k : cases) {
        // The three balls share one point, so each falls in the same zone or in none. Physics does
        // not run between here and the facts, and nothing pushes them apart.
        for (uint32_t b = 0; b < 3; ++b) table->GetBall(b).position = {k.x, kRestingY, k.z, 0.0f};
        BilliardShotFacts f = match->CollectShotFacts();
        for (uint32_t b = 0; b < 16; ++b) f.zone[b] = f.zoneNow[b];  // as recorded when the turn stays
        // Zone 2 is the corner at +x and +z, the same numbering as for the drawn triangles. The
        // two points lie close together, so the pair checks the shape of the zone and not just its
        // corner.
        EXPECT_EQ(f.zoneNow[0], k.foul ? 2 : kNoZone) << k.name;
        EXPECT_EQ((JudgeShot(f, {&BilliardRuleSets[3]}) & FoulCornerZone) != 0, k.foul) << k.name;
    }
}

}  // namespace

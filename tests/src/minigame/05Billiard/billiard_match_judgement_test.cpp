// The match's turns and judgement after a shot: contacts and marks reset per turn, the break and pocket-call
// views, four-ball scoring, the next-ball lists, the CPU's ball in hand, the win count and the match's tasks.
#include "tests/src/minigame/05Billiard/billiard_match_fixture.h"

namespace {
using billiard_match_test::BilliardMatchPhases;
using billiard_match_test::BilliardMatchTurns;
using namespace mng_billiard;
}  // namespace

namespace {

TEST_F(BilliardMatchPhases, EachTurnsBallsStartWithoutTheLastShotsContactsAndTechniqueMarks) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    CBilliardBall& three = table->GetBall(3);
    ASSERT_TRUE(three.Has(CBilliardBall::kInPlay));
    three.FirstBallHit = three.LastBallHit = 5;
    three.Set(CBilliardBall::kComboTarget);
    three.Set(CBilliardBall::kCaromDone);
    three.Set(CBilliardBall::kCrossedCentre);
    match->SetStateNow(&CBilliardTaskMatch::PrepareAim);
    EXPECT_EQ(three.FirstBallHit, 16) << "the first ball it meets is still to come";
    EXPECT_EQ(three.LastBallHit, 16);
    EXPECT_FALSE(three.Has(CBilliardBall::kComboTarget) || three.Has(CBilliardBall::kCaromDone) ||
                 three.Has(CBilliardBall::kCrossedCentre));
    EXPECT_TRUE(three.Has(CBilliardBall::kInPlay)) << "it stays on the table";
}

}  // namespace

namespace {

// The break is aimed in the break view: centred across the table and framing the rack, though every ball
// may be hit first. With the cue ball still in hand the first aim view blends in, unless the shooter placed
// it from above.
TEST_F(BilliardMatchPhases, TheBreakIsAimedInTheBreakViewBlendingInFromTheCueBallInHand) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::WaitStroke); }, 2000));
    ASSERT_NE(match->m_rules.shotFlags & BreakShot, 0);
    ASSERT_NE(match->m_rules.shotFlags & BallInHand, 0);
    ASSERT_GE(match->m_targets.GetCount(), 2u) << "a break in eight-ball may hit any ball first";
    ASSERT_NE(match->m_camera, nullptr);
    const BilliardCameraBlend& blend = match->m_camera->m_blend;
    EXPECT_NEAR(blend.to.lookAt[0], 0.0f, 1e-5f) << "the break view centres across the table";
    EXPECT_NEAR(blend.to.fov, 0.7853982f, 1e-6f) << "the framing view, not the view behind the cue ball";
    EXPECT_EQ(blend.length, 15u);
    EXPECT_LT(blend.frame, blend.length) << "the first aim view blends in";

    // The same turn from the top view of the placement: the first aim view is taken at once.
    const uint32_t shooter = match->m_rules.current & 1;
    match->m_topView[shooter] = 1;
    match->HandTableTurn();
    EXPECT_EQ(blend.frame, blend.length) << "taken at once";
    EXPECT_NEAR(blend.to.lookAt[0], 0.0f, 1e-5f);
    match->m_topView[shooter] = 0;
}

TEST_F(BilliardMatchPhases, ThePocketCallClearsTheTablesSecondHelpOnlyWhileItsViewRests) {
    Settings().isCpu[0] = 0;
    Settings().isCpu[1] = 1;
    match->Start(2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
    match->m_rules.shotFlags = OnMoneyBall;
    match->m_turn.TargetBall = 8;
    match->SetStateNow(&CBilliardTaskMatch::StartPocketCall);
    struct Case {
        float turn, zoom;
        uint8_t top;
        bool cleared;
    };
    const Case kCases[] = {{0.0f, 0.5f, 0, true}, {0.3f, 0.5f, 0, false}, {0.0f, 0.8f, 0, false}, {0.3f, 0.8f, 1, true}};
    for (const Case& c : kCases) {
        match->m_pocketTurn = c.turn;
        match->m_pocketZoom = c.zoom;
        match->m_pocketTopView = c.top;
        table->MessageShown[1] = 1;
        match->Update();
        ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::PocketCall));
        EXPECT_EQ(table->MessageShown[1] == 0, c.cleared) << c.turn << " " << c.zoom << " " << int(c.top);
    }
}

}  // namespace

namespace {

// Four-ball scores what the table saw: the contacts of the shooter's ball as the table counted them, turned
// into the shot's facts and judged.
TEST_F(BilliardMatchPhases, FourBallScoresAndKeepsTheTurnOnlyWhenTheCueBallTouchedTwoBalls) {
    struct Case {
        std::vector<uint32_t> touched;  // the balls the cue ball (ball 0) met
        int32_t points;
        uint8_t hitCount;
        uint32_t next;  // who shoots next
    };
    const Case kCases[] = {
        {{1}, 0, 1, 1}, {{2}, 0, 1, 1}, {{3}, 0, 1, 1}, {{1, 2}, 1, 2, 0}, {{2, 3}, 1, 2, 0}, {{1, 2, 3}, 1, 3, 0},
    };
    for (const Case& c : kCases) {
        Settings().isCpu[0] = Settings().isCpu[1] = 1;
        match->Start(3, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
        ASSERT_EQ(table->CueIndex, 0);
        match->HandTableTurn();
        CBilliardBall& cue = table->GetBall(0);
        for (uint32_t b : c.touched) cue.ContactCounts[b] = 1;
        const BilliardShotFacts facts = match->CollectShotFacts();
        match->JudgeOnly(facts, {});
        EXPECT_EQ(match->m_rules.scores[0], c.points) << c.touched.size() << " from ball " << c.touched[0];
        EXPECT_EQ(match->m_rules.hitCount, c.hitCount) << c.touched.size() << " from ball " << c.touched[0];
        EXPECT_EQ(BilliardShotReaction(match->m_rules),
                  c.points == 0 ? kReactionMiss : c.hitCount > 2 ? kReactionGreat : kReactionGood);
        match->ChangeTurnAfterShot(facts);
        EXPECT_EQ(match->m_rules.current, c.next) << c.touched.size() << " from ball " << c.touched[0];
    }
}

}  // namespace

namespace {

// The judged shot hands both players' legal balls to the next-ball panel before any replay or end screen:
// the balls left on the judged table, or {0} for both once the shot ended the game.
TEST_F(BilliardMatchPhases, TheNextBallPanelFollowsEachJudgedShot) {
    struct Case {
        const char* name;
        uint32_t down;       // the ball the shot pocketed
        uint32_t nextBall;   // what both rows show afterwards
        bool gameOver;
    };
    const Case kCases[] = {{"the 1 down: the 2 is next", 1, 2, false}, {"the 9 down: the game is over", 9, 0, true}};
    for (const Case& c : kCases) {
        Settings().isCpu[0] = Settings().isCpu[1] = 1;
        match->Start(0, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400));
        for (uint32_t p = 0; p < 2; ++p) ASSERT_TRUE(match->m_nextBall.m_rows[p].Contains(1)) << c.name;
        match->m_rules.shotFlags = 0;
        match->m_rules.rackFirstShot = 0;
        BilliardShotFacts facts;
        for (uint32_t b = 0; b < 10; ++b) facts.inPlayAtStart[b] = true;
        facts.firstContact = 1;
        facts.cueTouched = 1u << 1;
        facts.anyCushion = true;
        facts.pocketed[c.down] = true;
        facts.pocketOrder[facts.pocketOrderCount++] = c.down;
        // The settled table, as the judgement finds it: the pocketed ball is out of play.
        table->GetBall(c.down).Set(CBilliardBall::kPocketed);
        table->TakePocketedOutOfPlay();
        match->JudgeOnly(facts, {});
        EXPECT_EQ((match->m_rules.gameFlags & GameOver) != 0, c.gameOver) << c.name;
        for (uint32_t p = 0; p < 2; ++p) {
            EXPECT_EQ(match->m_nextBall.m_rows[p].GetCount(), 1u) << c.name << " player " << p;
            EXPECT_TRUE(match->m_nextBall.m_rows[p].Contains(c.nextBall)) << c.name << " player " << p;
        }
    }
}

}  // namespace

namespace {

// The CPU's cue ball in hand travels to the CPU's spot: in the free view along the heading from its start
// to the spot, the view turning to that heading a limited step a frame, the spot set at once when the hold
// runs out; in the top view one step on each axis a frame, ready when both axes have arrived.
TEST_F(BilliardMatchTurns, TheCpusCueBallInHandTravelsAlongItsHeadingOrAxisByAxisFromAbove) {
    struct Case {
        const char* name;
        uint8_t topView;
        uint32_t hold;  // 0: the full hold
    };
    const Case kCases[] = {{"free view", 0, 0}, {"free view, hold runs out", 0, 10}, {"top view", 1, 0}};
    const float kTurn = 0.05235988f;
    for (const Case& c : kCases) {
        StartGame(0, 1);
        while (!cpu.IsIdle()) Frame(0, 0.0f);
        while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan)) Frame(0, 0.0f);
        match->m_rules.shotFlags = BallInHand;
        match->m_rules.rackFirstShot = 0;
        table.GetBall(0).Set(CBilliardBall::kPocketed);
        match->BeginTurn();
        ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement)) << c.name;
        for (int32_t f = 0; f < 2000 && !cpu.IsIdle(); ++f) Frame(0, 0.0f);
        ASSERT_TRUE(cpu.IsIdle()) << c.name;
        // The CPU's spot lies off toward the head cushion, the ball it plays toward the foot: the view must
        // follow the placement's heading, not the ball.
        cpu.m_placeX = -0.6f;
        cpu.m_placeZ = 0.3f;
        cpu.m_placeTarget = 1;
        match->m_placeViewAngle = 0.0f;
        match->m_topView[1] = c.topView;
        // The placement starts from the middle of the table and takes its first step at once.
        match->SetStateNow(&CBilliardTaskMatch::WaitCpuPlacement);
        if (c.hold != 0) match->m_placeHold = c.hold;
        const float heading = std::atan2(-0.6f, 0.3f);
        const float dirX = std::sin(heading), dirZ = std::cos(heading);
        const float distance = std::sqrt(0.6f * 0.6f + 0.3f * 0.3f);
        BVec4 last{0.0f, 0.0f, 0.0f, 0.0f};
        float lastAngle = 0.0f;
        int32_t frames = 1;
        {
            const BVec4 first = table.GetBall(0).position;
            if (c.topView != 0) {
                EXPECT_FLOAT_EQ(first.x, -0.01f) << c.name;
                EXPECT_FLOAT_EQ(first.z, 0.01f) << c.name;
            } else {
                EXPECT_NEAR(first.x, dirX * 0.01f, 1e-6f) << c.name;
                EXPECT_NEAR(first.z, dirZ * 0.01f, 1e-6f) << c.name;
                EXPECT_NEAR(match->m_placeViewAngle, -kTurn, 1e-6f) << "the view turns the shorter way";
            }
            last = first;
            lastAngle = match->m_placeViewAngle;
        }
        bool zArrivedFirst = false;
        while (match->IsInState(&CBilliardTaskMatch::CpuPlacementMove) && frames < 400) {
            Frame(0, 0.0f);
            ++frames;
            if (!match->IsInState(&CBilliardTaskMatch::CpuPlacementMove)) break;
            const BVec4 now = table.GetBall(0).position;
            if (c.topView != 0) {
                EXPECT_LE(std::fabs(now.x - last.x), 0.01f + 1e-6f) << c.name;
                EXPECT_LE(std::fabs(now.z - last.z), 0.01f + 1e-6f) << c.name;
                if (now.z == 0.3f && now.x > -0.59f) zArrivedFirst = true;
            } else {
                // On the line from the start along the heading, a hundredth a frame.
                EXPECT_NEAR(now.x * dirZ - now.z * dirX, 0.0f, 1e-4f) << c.name << " frame " << frames;
                EXPECT_NEAR(std::hypot(now.x - last.x, now.z - last.z), 0.01f, 1e-4f) << c.name;
                const float turned = std::remainder(match->m_placeViewAngle - lastAngle, 6.2831853f);
                EXPECT_LE(std::fabs(turned), kTurn + 1e-5f) << c.name;
            }
            lastAngle = match->m_placeViewAngle;
            last = now;
        }
        EXPECT_FLOAT_EQ(table.GetBall(0).position.x, -0.6f) << c.name;
        EXPECT_FLOAT_EQ(table.GetBall(0).position.z, 0.3f) << c.name;
        if (c.topView != 0) {
            EXPECT_TRUE(zArrivedFirst) << "each axis steps on its own, the shorter one arrives first";
            EXPECT_NEAR(frames, 60, 1) << "ready when the longer axis has arrived (a hundredth a frame, 0.6 away)";
        } else if (c.hold != 0) {
            EXPECT_EQ(frames, int32_t(c.hold) + 2) << "the spot is set at once when the hold runs out";
        } else {
            EXPECT_NEAR(match->m_placeViewAngle, heading, 1e-4f) << "the view turned to the heading";
            EXPECT_EQ(frames, int32_t(std::ceil(distance / 0.01f))) << "ready when the ball reaches the spot";
        }
    }
}

}  // namespace

namespace {

// After the CPU has placed the cue ball in hand, the turn aims at the ball the new spot gives: on a break the
// object ball nearest the placed cue ball, not the one nearest where the cue ball lay before; in eight-ball
// the ball the CPU's placement chose.
TEST_F(BilliardMatchTurns, TheCpusTargetIsChosenFromWhereItPlacedTheCueBall) {
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t cpuTarget;  // the ball the CPU's placement reports (0: none)
    };
    const Case kCases[] = {{"break", BreakShot | BallInHand, 0}, {"eight-ball, the CPU's ball", BallInHand, 13}};
    for (const Case& c : kCases) {
        StartGame(2, 1);
        while (!cpu.IsIdle()) Frame(0, 0.0f);
        while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan)) Frame(0, 0.0f);
        auto nearestTo = [&](BVec4 at) {
            uint32_t nearest = 16;
            float best = 0.0f;
            for (uint32_t b = 1; b < 16; ++b) {
                if (!table.IsBallOnTable(b)) continue;
                const BVec4 d = table.GetBall(b).position - at;
                const float dist = d.x * d.x + d.z * d.z;
                if (nearest == 16 || dist < best) nearest = b, best = dist;
            }
            return nearest;
        };
        // The cue ball went down beside the back of the rack.
        uint32_t back = 1;
        for (uint32_t b = 1; b < 16; ++b)
            if (table.GetBall(b).position.x > table.GetBall(back).position.x) back = b;
        const BVec4 by = table.GetBall(back).position + BVec4{0.06f, 0.0f, 0.0f, 0.0f};
        table.GetBall(0).position = by;
        table.GetBall(0).Set(CBilliardBall::kPocketed);
        match->m_rules.shotFlags = c.flags;
        match->m_rules.rackFirstShot = (c.flags & BreakShot) != 0 ? 1 : 0;
        match->m_topView[1] = 0;
        match->BeginTurn();
        ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement)) << c.name;
        const uint32_t before = uint32_t(match->m_turn.TargetBall);
        for (int32_t f = 0; f < 2000 && !cpu.IsIdle(); ++f) Frame(0, 0.0f);
        ASSERT_TRUE(cpu.IsIdle()) << c.name;
        if (c.cpuTarget != 0) cpu.m_placeTarget = c.cpuTarget;
        for (int32_t f = 0; f < 400 && (match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement) ||
                                         match->IsInState(&CBilliardTaskMatch::CpuPlacementMove));
             ++f)
            Frame(0, 0.0f);
        ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitCpuPlan)) << c.name;
        const BVec4 placed = table.GetBall(0).position;
        const uint32_t want = c.cpuTarget != 0 ? c.cpuTarget : nearestTo(placed);
        if (c.cpuTarget == 0) {
            ASSERT_LT(placed.x, 0.0f) << c.name << ": the break is placed at the head of the table";
            ASSERT_NE(before, want) << c.name << ": the spot changes which ball is nearest";
        }
        EXPECT_EQ(uint32_t(match->m_turn.TargetBall), want) << c.name;
    }
}

}  // namespace

namespace {

// A versus game that ends counts one win in the visit, the winner's: on the shooter's winning shot, on the
// shooter's losing shot, and when the nine-ball challenge turns a won rack into a loss.
TEST_F(BilliardMatchPhases, AFinishedVersusGameCountsOneWinForItsWinner) {
    struct Case {
        const char* name;
        uint32_t ruleSet;
        uint32_t down;        // the ball the shot pocketed
        int32_t challenge;    // the nine-ball challenge is played, with this many earlier fouls (-1: not played)
        uint32_t winner;
    };
    const Case kCases[] = {
        {"the shooter pockets the 9", 0, 9, -1, 0},
        {"the shooter pockets the 8 early", 2, 8, -1, 1},
        {"the 9 after a foul fails the challenge", 0, 9, 1, 1},
        {"the 9 without a foul meets the challenge", 0, 9, 0, 0},
    };
    for (const Case& c : kCases) {
        Flag(1362, c.challenge >= 0 ? 1 : 0);
        scene->visitStats[0] = scene->visitStats[1] = BilliardPlayerStats{};
        Settings().versus = 1;
        Settings().isCpu[0] = 0;
        Settings().isCpu[1] = 1;
        match->Start(c.ruleSet, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return InTurn(); }, 400)) << c.name;
        match->m_rules.shotFlags = 0;
        match->m_rules.rackFirstShot = 0;
        match->m_rules.current = 0;
        match->m_rules.openTable = 0;
        match->m_rules.playerStats[0].fouls = c.challenge > 0 ? uint32_t(c.challenge) : 0;
        BilliardShotFacts facts;
        for (uint32_t b = 0; b < 16; ++b) facts.inPlayAtStart[b] = true;
        facts.firstContact = 1;
        facts.cueTouched = 1u << 1;
        facts.anyCushion = true;
        facts.pocketed[c.down] = true;
        facts.pocketOrder[facts.pocketOrderCount++] = c.down;
        match->JudgeOnly(facts, match->m_story);
        ASSERT_NE(match->m_rules.gameFlags & GameOver, 0) << c.name;
        match->EndGame();
        EXPECT_EQ(match->m_outcome.winner, int32_t(c.winner)) << c.name;
        EXPECT_EQ(scene->visitStats[c.winner].wins, 1u) << c.name;
        EXPECT_EQ(scene->visitStats[c.winner ^ 1].wins, 0u) << c.name;
    }
    Flag(1362, 0);
}

}  // namespace

namespace {

// The match takes its replay, panel and guide tasks out of the scene's list when it goes, and leaves the
// rest of the list alone.
TEST_F(BilliardMatchPhases, TheMatchTakesItsThreeCompanionTasksWithItWhenItGoes) {
    CBilliardTaskList& tasks = *scene->m_tasks;
    ASSERT_NE(tasks.Find(kTaskReplay), nullptr);
    ASSERT_NE(tasks.Find(kTaskCSEMatchId), nullptr);
    ASSERT_NE(tasks.Find(kTaskBallGuideId), nullptr);
    tasks.Remove(match);
    match = nullptr;
    EXPECT_EQ(tasks.Find(kTaskReplay), nullptr);
    EXPECT_EQ(tasks.Find(kTaskCSEMatchId), nullptr);
    EXPECT_EQ(tasks.Find(kTaskBallGuideId), nullptr);
    EXPECT_EQ(tasks.Find(kTaskTable), table) << "the table stays";
    EXPECT_EQ(tasks.Find(kTaskPlayVoice), voice) << "the voice task stays";
}

}  // namespace

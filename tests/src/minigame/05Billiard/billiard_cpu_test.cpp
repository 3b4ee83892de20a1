/*
 * Checks how the computer billiard player searches for shots, ranks them, places the cue ball and
 * chooses its stroke, and checks the geometry helpers beneath that search. Most tests lay balls
 * out on a bare table, hand parameters and rules to the CPU task, call Update until it is idle,
 * then read the candidate list and the chosen shot straight from its members. Some skip the
 * search: they fill those members by hand and call one step, or call a free helper with no CPU
 * task at all. The last two tests run a whole match through shared fixtures, so there the CPU gets
 * its parameters and its turn from the match.
 */
#include "src/minigame/05Billiard/billiard_cpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_shot_eval.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/05Billiard/billiard_match_fixture.h"
#include "tests/support/billiard_cpu_writer.h"

namespace {

using namespace mng_billiard;

constexpr float kCpuTestPi = 3.14159265f;

// Every chance and factor is 1, so no random miss can blur a result. The empty braces leave all
// other fields at zero: no cushions, caroms, kisses, combinations, forced misses or aim error.
// Each test switches on just what it examines.
CBilliardCpuParameters TrueShooter() {
    CBilliardCpuParameters p{};
    p.successRate = p.moneyBallSuccessRate = 1.0f;
    p.powerScale = 1.0f;
    p.longShotFactor = 1.0f;
    for (float& f : p.cushionFactors) f = 1.0f;
    return p;
}

// One table and one CPU task per test. The task keeps a raw pointer to the table and is attached
// to the random source, so both are declared before it and outlive it on destruction.
class BilliardCpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = std::make_unique<CBilliardTaskTable>();
        cpu = std::make_unique<CBilliardTaskCpu>(table.get());
        cpu->AttachRandom(&random);
        // Row 0 is only the default. Tests that need another game repoint the row, and StartShot
        // and StartPlacement get the rules afresh with each call.
        rules.row = &BilliardRuleRowFor(0);  // nine-ball
        rules.cueBall = 0;
    }
    // Puts ball i at rest at bed height 0.769, the height the tests also give to their own points,
    // so distances between them lie in the plane. The ball's number equals its index, and only
    // index 0 gets the cue-ball flag. Calling it again for the same index moves the ball.
    void PutOnTable(uint32_t i, float x, float z) {
        CBilliardBall& b = table->GetBall(i);
        b.Reset();
        b.Number = uint8_t(i);
        b.position = {x, 0.769f, z, 0.0f};
        b.Set(CBilliardBall::kInPlay);
        if (i == 0) b.Set(CBilliardBall::kCueBall);
    }
    // Returns how many Update calls were made. An already idle task gives 0, and a search that
    // never ends gives the limit instead of hanging, so callers check IsIdle themselves.
    int32_t RunUntilIdle(int32_t limit) {
        int32_t frames = 0;
        while (!cpu->IsIdle() && frames < limit) {
            cpu->Update();
            ++frames;
        }
        return frames;
    }

    CMtRandom random;
    std::unique_ptr<CBilliardTaskTable> table;
    std::unique_ptr<CBilliardTaskCpu> cpu;
    BilliardCpuRules rules;
};

TEST_F(BilliardCpuTest, AnOpenShotIsFoundAndPlayedTrue) {
    PutOnTable(0, -0.6f, 0.0f);
    PutOnTable(1, 0.9f, 0.35f);
    CBilliardCpuParameters p = TrueShooter();
    // Allows the object ball one cushion, so the list mixes banked shots with the plain one. The
    // checks below then show that the plain shot outranks the banks.
    p.objectCushions = 1;
    cpu->StartShot(&p, 0, 0, rules, 0, 0);
    EXPECT_FALSE(cpu->IsIdle());
    const int32_t frames = RunUntilIdle(100);
    EXPECT_TRUE(cpu->IsIdle());
    EXPECT_GT(frames, 1) << "the search is spread over frames";
    ASSERT_GT(cpu->m_candidateCount, 0);
    EXPECT_LE(cpu->m_candidateCount, CBilliardTaskCpu::kCandidateCapacity);
    for (int32_t i = 1; i < cpu->m_candidateCount; ++i)
        EXPECT_GE(cpu->m_candidates[i - 1]->score, cpu->m_candidates[i]->score) << "best first";
    EXPECT_EQ(cpu->m_candidates[0]->kind, kCandidateDirect);
    EXPECT_EQ(cpu->m_miss, 0);
    EXPECT_EQ(cpu->m_shot.potted, 1);
    EXPECT_EQ(cpu->m_shot.first, 1);
    EXPECT_GT(cpu->m_shot.power, 0.0f);
    EXPECT_LE(cpu->m_shot.power, 1.0f);
    EXPECT_EQ(cpu->m_shot.aimError, 0.0f);
    // A shot without cushions is a single leg, which agrees with the direct candidate at the head
    // of the list.
    EXPECT_EQ(cpu->m_shot.legCount, 1);
    EXPECT_NEAR(Length3(cpu->m_shot.direction), 1.0f, 1e-5f);
    EXPECT_EQ(cpu->GetBinding(kBindDraw10), nullptr);
    // The table's form of the stroke turns the heading by both errors.
    BilliardCpuShot shot = cpu->m_shot;
    shot.aimError = 0.01f;
    shot.extraAimError = 0.02f;
    EXPECT_NEAR(ToPlannedShot(shot).yaw, GetYaw(shot.direction) + 0.03f, 1e-6f);
}

TEST_F(BilliardCpuTest, WithNoCandidateTheLowestBallIsShotAtFullPower) {
    PutOnTable(0, -0.6f, 0.0f);
    PutOnTable(2, 0.5f, 0.5f);
    table->GetBall(2).Set(CBilliardBall::kPocketed);  // down: not aimed at
    PutOnTable(3, 0.2f, -0.3f);
    CBilliardCpuParameters p = TrueShooter();
    // The limit works together with the huge scale below: candidates that need more than full
    // power are dropped, which empties the list and leaves only the fallback.
    p.limitPower = 1;
    p.powerScale = 1000.0f;  // every potting shot would need more than full power
    cpu->StartShot(&p, 0, 0, rules, 0, 0);
    RunUntilIdle(100);
    ASSERT_TRUE(cpu->IsIdle());
    EXPECT_EQ(cpu->m_candidateCount, 0);
    EXPECT_EQ(cpu->m_shot.power, 1.0f);
    // Ball 2 has a lower number and is still flagged in play, but its pocketed flag rules it out,
    // so ball 3 is the lowest left.
    EXPECT_EQ(cpu->m_shot.first, 3);
    const BVec4 toward = table->GetBall(3).position - table->GetBall(0).position;
    // From (-0.6, 0) to (0.2, -0.3) the way is (0.8, -0.3) with length about 0.854, so the
    // heading's x is about 0.936. The fallback aims at the ball's centre and not at any pocket.
    EXPECT_NEAR(cpu->m_shot.direction.x, toward.x / Length3(toward), 1e-5f);
    EXPECT_EQ(cpu->m_shot.legCount, 0);
}

// The fifth argument of StartShot is the run of shots already made. With missAfter 3, a run of 2
// makes this the third shot and it must miss, while a run of 1 does not reach the bound. A
// missAfter of 0 turns the rule off, even after 50.
TEST_F(BilliardCpuTest, MissAfterForcesAMissWhateverTheChance) {
    struct Case {
        uint8_t missAfter;
        int32_t consecutive;
        int32_t miss;
    };
    for (const Case& c : {Case{3, 2, 1}, Case{3, 1, 0}, Case{0, 50, 0}}) {
        PutOnTable(0, -0.6f, 0.0f);
        PutOnTable(1, 0.9f, 0.35f);
        CBilliardCpuParameters p = TrueShooter();
        p.missAfter = c.missAfter;
        // Equal bounds fix the size of the error at 0.05. Its sign is still open, which is why the
        // check below takes the absolute value.
        p.aimErrorMin = p.aimErrorMax = 0.05f;
        cpu->StartShot(&p, 0, 0, rules, c.consecutive, 0);
        RunUntilIdle(100);
        EXPECT_EQ(cpu->m_miss, c.miss) << int(c.missAfter) << " after " << c.consecutive;
        if (c.miss != 0) {
            EXPECT_NEAR(std::fabs(cpu->m_shot.aimError), 0.05f, 1e-6f);
            EXPECT_EQ(cpu->m_shot.legCount, 0) << "a miss carries no legs";
        }
    }
}

// The chance of playing the planned shot as planned: the money ball's own chance, the long-shot factor beyond
// its threshold and none of the cushion factors for a shot without cushions. A chance of 0 always misses.
TEST_F(BilliardCpuTest, TheChanceOfAPlannedShotTakesTheMoneyBallLongShotAndCushionFactors) {
    struct Case {
        const char* name;
        uint32_t ball;
        float chance, moneyChance, longShot, longFactor, cushionFactor;
        int32_t miss;
    };
    // Chances are only 0 or 1, so each outcome is certain whatever the random source gives. The
    // cue ball and the object ball are about 1.54 apart, so a threshold of 0.01 is exceeded and
    // one of 100 is not. In the last row a cushion factor of 0 would force a miss if it were
    // applied to a shot without cushions.
    const Case cases[] = {
        {"a shot at the nine takes the money ball's chance", 9, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1},
        {"the nine with a sure money-ball chance", 9, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0},
        {"another ball takes the ordinary chance", 1, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0},
        {"a shot longer than the threshold takes the long-shot factor", 1, 1.0f, 1.0f, 0.01f, 0.0f, 1.0f, 1},
        {"a shot within the threshold keeps its chance", 1, 1.0f, 1.0f, 100.0f, 0.0f, 1.0f, 0},
        {"a shot without cushions takes no cushion factor", 1, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // The cases use ball 1 or ball 9. A ball 1 left from an earlier case would be the lowest
        // ball, and the nine could no longer be the one aimed at.
        for (uint32_t b = 0; b < 16; ++b) table->GetBall(b).Clear(CBilliardBall::kInPlay);
        PutOnTable(0, -0.6f, 0.0f);
        PutOnTable(c.ball, 0.9f, 0.35f);
        CBilliardCpuParameters p = TrueShooter();
        p.successRate = c.chance;
        p.moneyBallSuccessRate = c.moneyChance;
        p.longShotLength = c.longShot;
        p.longShotFactor = c.longFactor;
        for (float& f : p.cushionFactors) f = c.cushionFactor;
        cpu->StartShot(&p, 0, 0, rules, 0, 0);
        RunUntilIdle(100);
        ASSERT_TRUE(cpu->IsIdle()) << c.name;
        ASSERT_GT(cpu->m_candidateCount, 0) << c.name;
        ASSERT_EQ(cpu->m_candidates[0]->potted, int32_t(c.ball)) << c.name;
        // The miss result means something only if the best shot really has no cushions, so this is
        // asserted before the outcome is compared.
        ASSERT_EQ(cpu->m_candidates[0]->cueCushions + cpu->m_candidates[0]->objectCushions, 0u) << c.name;
        EXPECT_EQ(cpu->m_miss, c.miss) << c.name;
    }
}

TEST_F(BilliardCpuTest, PickStyleThreeWithTheContactShotFirstTakesNoCandidate) {
    PutOnTable(0, -0.6f, 0.0f);
    PutOnTable(1, 0.9f, 0.35f);
    auto* contact = new BilliardCpuCandidate;
    contact->kind = kCandidateContactOnly;
    contact->quality = 5.0f;
    // The candidate is handed to the CPU's list and the test does not delete it.
    cpu->AddCandidate(contact);
    CBilliardCpuParameters p = TrueShooter();
    p.pickStyle = 3;
    // Decide is called without StartShot, so the parameters and rules it works from are set by
    // hand. The member holds the address of the local p, which must stay alive until Decide
    // returns.
    cpu->m_params = &p;
    cpu->m_rules = rules;
    cpu->Decide();
    EXPECT_EQ(cpu->m_shot.power, 1.0f) << "the fallback shot";
    EXPECT_EQ(cpu->m_shot.first, 1);
}

// A search that finds only potting shots gives the random picker nothing to rank them against: it takes none
// and plays the fallback, straight at the lowest ball at full power.
TEST_F(BilliardCpuTest, PickStyleThreeWithoutAContactShotPlaysTheFallback) {
    PutOnTable(0, -0.6f, 0.0f);
    PutOnTable(1, 0.9f, 0.35f);
    CBilliardCpuParameters p = TrueShooter();
    p.objectCushions = 1;
    p.pickStyle = 3;
    cpu->StartShot(&p, 0, 0, rules, 0, 0);
    RunUntilIdle(100);
    ASSERT_TRUE(cpu->IsIdle());
    // With more than one candidate listed, the fallback below cannot be explained by an empty
    // list. The loop that follows rules out a contact shot, the other way this setup could go
    // wrong.
    ASSERT_GT(cpu->m_candidateCount, 1);
    for (int32_t i = 0; i < cpu->m_candidateCount; ++i) ASSERT_NE(cpu->m_candidates[i]->kind, kCandidateContactOnly);
    EXPECT_EQ(cpu->m_shot.power, 1.0f) << "the fallback shot";
    EXPECT_EQ(cpu->m_shot.first, 1);
    EXPECT_EQ(cpu->m_shot.legCount, 0);
    const BVec4 toward = table->GetBall(1).position - table->GetBall(0).position;
    // The way from ball 0 to ball 1 is (1.5, 0.35) with length about 1.540, which gives a heading
    // of about (0.974, 0.227).
    EXPECT_NEAR(cpu->m_shot.direction.x, toward.x / Length3(toward), 1e-5f);
    EXPECT_NEAR(cpu->m_shot.direction.z, toward.z / Length3(toward), 1e-5f);
}

TEST_F(BilliardCpuTest, CandidatesRankByScoreAndTheListHoldsThirtyTwo) {
    // Scores: cushion terms S[cue] + S[object] + quality; equal scores keep the earlier first.
    auto make = [](float quality, uint32_t cue, uint32_t object, int32_t tag) {
        auto* c = new BilliardCpuCandidate;
        c->quality = quality;
        c->cueCushions = cue;
        c->objectCushions = object;
        // The first-ball field serves here as a label, so the order of the list can be read back
        // after sorting.
        c->first = tag;
        return c;
    };
    // No cushions cost nothing, one cushion costs 1 and five cost 3: 0.9 - 1 = -0.1, and 0 - 3 - 3
    // = -6. Sorted, the labels read 1, 3, 2, 4.
    cpu->AddCandidate(make(0.5f, 0, 0, 1));
    cpu->AddCandidate(make(0.9f, 1, 0, 2));   // -0.1
    cpu->AddCandidate(make(0.5f, 0, 0, 3));   // equal to the first: after it
    cpu->AddCandidate(make(0.0f, 5, 5, 4));   // -6
    ASSERT_EQ(cpu->m_candidateCount, 4);
    const int32_t order[] = {1, 3, 2, 4};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(cpu->m_candidates[i]->first, order[i]);
    // Forty more with qualities 0 to 39 overflow the list. The 32 kept are those with qualities 8
    // to 39, labelled 108 to 139, and all four earlier ones drop out. The offered counter also
    // counts the dropped ones: 4 + 40 = 44.
    for (int32_t i = 0; i < 40; ++i) cpu->AddCandidate(make(float(i), 0, 0, 100 + i));
    EXPECT_EQ(cpu->m_candidateCount, 32);
    EXPECT_EQ(cpu->m_offered, 44u);
    EXPECT_EQ(cpu->m_candidates[0]->first, 139);
    cpu->AddCandidate(make(-100.0f, 0, 0, 999));  // below all 32: not listed
    EXPECT_EQ(cpu->m_candidates[31]->first != 999, true);
    // Nine-ball favours potting the 9.
    cpu->ClearCandidates();
    // The bonus for the nine depends on the game, so the rules must be set before the candidate is
    // added. The score is 0.5 for quality plus 0.3 for the nine, 0.8 in all.
    cpu->m_rules = rules;
    BilliardCpuCandidate* nine = make(0.5f, 0, 0, 9);
    nine->potted = 9;
    cpu->AddCandidate(nine);
    EXPECT_NEAR(nine->score, 0.8f, 1e-6f);
}

TEST_F(BilliardCpuTest, CutsOfEightyDegreesOrMoreAreRefused) {
    const BVec4 ball{0.0f, 0.769f, 0.3f, 0.0f};
    PutOnTable(1, ball.x, ball.z);
    const BVec4 aim = GetPocketAimPoint(4, ball, 0);
    const BVec4 u = (aim - ball) * (1.0f / Length3(aim - ball));
    // The centre of the cue ball at contact: 0.058 behind the object ball on the line to the
    // pocket, so that the line of centres points at the aim point.
    const BVec4 ghost = ball - u * 0.058f;
    CBilliardCpuParameters p = TrueShooter();
    cpu->m_params = &p;
    cpu->m_rules = rules;
    struct Case {
        float degrees;
        bool kept;
    };
    // The accepted range ends between 79 and 81 degrees. Quality is the cosine of the cut, about
    // 0.191 at 79 degrees and 0.866 at 30, so thinner cuts rank lower even while they are still
    // allowed.
    for (const Case& c : {Case{79.0f, true}, Case{81.0f, false}, Case{30.0f, true}}) {
        cpu->ClearCandidates();
        const float a = c.degrees * kCpuTestPi / 180.0f;
        // The cue ball approaches the ghost along u turned by the cut angle.
        const BVec4 dir{u.x * std::cos(a) - u.z * std::sin(a), 0.0f, u.x * std::sin(a) + u.z * std::cos(a), 0.0f};
        const BVec4 cue = ghost - dir * 0.4f;
        PutOnTable(0, cue.x, cue.z);
        // EvaluateDirect takes its input from these members, which the search would otherwise fill
        // in. For a shot without cushions the patterns are empty, the lengths are 0 and each
        // mirrored position equals the real one. If they differed, the cut angle would be measured
        // from a wrong point.
        cpu->m_pocket = 4;
        cpu->m_variant = 0;
        cpu->m_cuePattern = cpu->m_objectPattern = "";
        cpu->m_cueLength = cpu->m_objectLength = 0;
        cpu->m_cuePosition = cpu->m_cueMirrored = table->GetBall(0).position;
        cpu->m_firstBall = 1;
        cpu->m_firstPosition = cpu->m_firstMirrored = ball;
        cpu->EvaluateDirect();
        EXPECT_EQ(cpu->m_candidateCount, c.kept ? 1 : 0) << c.degrees;
        if (c.kept) { EXPECT_NEAR(cpu->m_candidates[0]->quality, std::cos(a), 1e-3f); }
    }
}

TEST_F(BilliardCpuTest, PlacementFallsBackToTheHeadSpotAndBreakPlacementsAreFixed) {
    CBilliardCpuParameters p = TrueShooter();
    // Nothing to aim at: every grid point scores below 0, and the head spot is free.
    cpu->StartPlacement(&p, 0, 0, rules);
    RunUntilIdle(100);
    ASSERT_TRUE(cpu->IsIdle());
    EXPECT_EQ(cpu->m_placeX, -0.655f);
    EXPECT_EQ(cpu->m_placeZ, 0.0f);
    // Target 0 means that no ball was chosen, since the cue ball can never be its own target.
    EXPECT_EQ(cpu->m_placeTarget, 0u);
    // The three spots blocked by solids while the shooter has the stripes (none left, nor the 8), and an
    // empty zone: no free point, still a defined spot.
    rules.row = &BilliardRuleRowFor(2);
    rules.group = 1;
    PutOnTable(4, -0.655f, 0.0f);
    PutOnTable(5, 0.0f, 0.0f);
    PutOnTable(6, 0.655f, 0.0f);
    // The first run already left -0.655 here. Another value is written first, so the check below
    // fails if the second run does not set the spot itself.
    cpu->m_placeX = 0.3f;
    cpu->StartPlacement(&p, 0, 7, rules);
    RunUntilIdle(100);
    EXPECT_EQ(cpu->m_placeX, -0.655f);
    EXPECT_EQ(cpu->m_placeZ, 0.0f);
    struct Case {
        uint8_t style;
        float x;
    };
    // With the second argument at 1 the spot comes from the break style and not from a grid
    // search, so a single Update ends the task. Styles 2 and 3 stand near a side rail, at z of
    // plus or minus 0.568, and either side is accepted.
    for (const Case& c : {Case{0, -0.6820337f}, Case{1, -0.6820337f}, Case{2, -0.684f}, Case{3, -0.684f}}) {
        p.breakStyle = c.style;
        cpu->StartPlacement(&p, 1, 1, rules);
        cpu->Update();
        EXPECT_TRUE(cpu->IsIdle());
        EXPECT_NEAR(cpu->m_placeX, c.x, 1e-6f) << int(c.style);
        if (c.style >= 2) { EXPECT_NEAR(std::fabs(cpu->m_placeZ), 0.568f, 1e-6f); }
    }
}

TEST_F(BilliardCpuTest, PlacementChoosesAFreeSpotWithAClearShot) {
    PutOnTable(1, 0.9f, 0.3f);
    CBilliardCpuParameters p = TrueShooter();
    cpu->StartPlacement(&p, 0, 0, rules);
    const int32_t frames = RunUntilIdle(200);
    ASSERT_TRUE(cpu->IsIdle());
    // The grid has 384 x 192 = 73728 points. At 2048 points per Update, that takes at least 36
    // calls.
    EXPECT_GE(frames, 384 * 192 / 2048) << "the grid is spread over frames";
    EXPECT_EQ(cpu->m_placeTarget, 1u);
    const BVec4 at{cpu->m_placeX, 0.769f, cpu->m_placeZ, 0.0f};
    EXPECT_TRUE(table->IsPlacementFree(at));
    // The found spot has the same height as the ball, so this is the distance on the bed.
    // IsPlacementFree above keeps the short shot from being an overlap with ball 1.
    EXPECT_LT(Length3(at - table->GetBall(1).position), 0.3f) << "refined to a short shot behind the ball";
}

TEST_F(BilliardCpuTest, BreaksAndLagAndRebreak) {
    PutOnTable(0, -0.684f, 0.2f);
    CBilliardCpuParameters p = TrueShooter();
    struct Case {
        uint8_t style;
        int32_t framesToIdle;
        float power;
    };
    // Each style has its own fixed power, and some need a second Update before the stroke is
    // ready. The exact frame counts catch a style that goes through the wrong steps.
    for (const Case& c : {Case{0, 1, 0.45f}, Case{1, 2, 0.65f}, Case{2, 2, 0.85f}, Case{3, 1, 1.0f}}) {
        p.breakStyle = c.style;
        cpu->StartShot(&p, 1, 0, rules, 0, 0);
        EXPECT_EQ(RunUntilIdle(10), c.framesToIdle) << int(c.style);
        EXPECT_EQ(cpu->m_shot.power, c.power);
        if (c.style >= 2) {
            // Angled: toward the foot spot shifted 0.002 away from the cue ball's side (nine-ball).
            const BVec4 expect = BVec4{0.655f, 0.769f, -0.002f, 0.0f} - table->GetBall(0).position;
            // The cue ball lies at z = 0.2, so the aim point moves to z = -0.002. The way is
            // (1.339, -0.202) with length about 1.354, which gives a heading z of about -0.149.
            EXPECT_NEAR(cpu->m_shot.direction.z, expect.z / Length3(expect), 1e-5f);
        } else {
            EXPECT_GT(cpu->m_shot.direction.x, 0.0f);
        }
    }
    for (uint8_t skill = 0; skill < 4; ++skill) {
        p.lagSkill = skill;
        // Power is drawn at random within each skill, so repeated draws test the range and not one
        // exact value.
        for (int32_t i = 0; i < 20; ++i) {
            const float power = cpu->LagPower(&p);
            EXPECT_GT(power, 0.0f);
            EXPECT_LT(power, 1.5f);
        }
    }
    // The same skill value decides on a rebreak: 0 declines, 2 accepts and 1 leaves it to chance.
    // For 1 the test therefore asks only that 64 draws contain both answers.
    p.lagSkill = 0;
    EXPECT_EQ(cpu->DecideRebreak(&p), 0);
    p.lagSkill = 2;
    EXPECT_EQ(cpu->DecideRebreak(&p), 1);
    p.lagSkill = 1;
    int32_t yes = 0;
    for (int32_t i = 0; i < 64; ++i) yes += cpu->DecideRebreak(&p);
    EXPECT_GT(yes, 0);
    EXPECT_LT(yes, 64);
}

TEST_F(BilliardCpuTest, CaromKissAndCombinationShotsRunOnlyWhenTheOpponentUsesThem) {
    struct Case {
        uint8_t caroms, kisses, combinations;
    };
    // The layout and the allowed carom cushions are the same in both cases. Only the three
    // switches change, so a carom, kiss or combination in the first case would mean that a switch
    // was ignored.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}}) {
        PutOnTable(0, -0.8f, 0.0f);
        PutOnTable(1, 0.3f, 0.0f);
        PutOnTable(2, 0.85f, 0.2f);
        PutOnTable(3, 0.9f, -0.45f);
        CBilliardCpuParameters p = TrueShooter();
        p.useCaroms = c.caroms;
        p.caromCueCushions = 1;
        p.useKisses = c.kisses;
        p.useCombinations = c.combinations;
        p.moneyBallByOthers = 1;
        cpu->StartShot(&p, 0, 0, rules, 0, 0);
        RunUntilIdle(200);
        ASSERT_TRUE(cpu->IsIdle());
        // Indexed by candidate kind, so it needs one slot for every kind value the search can
        // store.
        int32_t kinds[5] = {};
        for (int32_t i = 0; i < cpu->m_candidateCount; ++i) ++kinds[cpu->m_candidates[i]->kind];
        if (c.caroms == 0) {
            EXPECT_EQ(kinds[kCandidateCarom] + kinds[kCandidateKiss] + kinds[kCandidateCombination], 0);
        } else {
            EXPECT_GT(kinds[kCandidateCarom] + kinds[kCandidateKiss], 0) << "a ball near the first can be played off it";
            for (int32_t i = 0; i < cpu->m_candidateCount; ++i) {
                const BilliardCpuCandidate& k = *cpu->m_candidates[i];
                if (k.kind != kCandidateCarom && k.kind != kCandidateKiss) continue;
                // Ball 1 is the lowest, so it must be struck first even when another ball is the
                // one to be potted. The potted ball then has to be the second one and never ball 1
                // itself.
                EXPECT_EQ(k.first, 1);
                EXPECT_NE(k.second, 1);
                EXPECT_EQ(k.potted, k.second);
                EXPECT_EQ(k.legCount, 3);
            }
        }
    }
}

TEST_F(BilliardCpuTest, ThePlacementTargetAndTheCaromTableShapeTheSearch) {
    // Eight-ball with a target chosen by the CPU's own placement: only that ball is aimed at.
    rules.row = &BilliardRuleRowFor(2);
    rules.ruleState = 0x04;  // open table
    PutOnTable(0, -0.6f, 0.0f);
    PutOnTable(3, 0.9f, 0.35f);
    PutOnTable(12, 0.4f, -0.3f);
    CBilliardCpuParameters p = TrueShooter();
    p.objectCushions = 2;
    p.useKisses = 1;
    // The last argument names the ball that placement chose. On an open table ball 3 could be
    // aimed at as well, so candidates that all begin with ball 12 show that the target narrows the
    // search.
    cpu->StartShot(&p, 0, 0, rules, 0, 12);
    RunUntilIdle(200);
    ASSERT_GT(cpu->m_candidateCount, 0);
    for (int32_t i = 0; i < cpu->m_candidateCount; ++i) EXPECT_EQ(cpu->m_candidates[i]->first, 12);
    // Four-ball: no kisses, no object-ball cushions; the first ball is one of the other three.
    for (uint32_t n = 0; n < 16; ++n) table->GetBall(n).Reset(), table->GetBall(n).StateFlags = 0;
    rules.row = &BilliardRuleRowFor(3);
    rules.ruleState = 0;
    PutOnTable(0, -0.9f, 0.1f);
    PutOnTable(1, 0.9f, -0.1f);
    PutOnTable(2, -0.3f, 0.0f);
    PutOnTable(3, 0.4f, 0.3f);
    // The parameters still allow kisses and two object-ball cushions from the first part, and
    // caroms are now switched off. The carom game must override all of this: it still finds shots,
    // but no kisses and no object-ball cushions.
    p.useCaroms = 0;
    p.caromPowerSpread = 1.5f;
    cpu->StartShot(&p, 0, 0, rules, 0, 0);
    RunUntilIdle(400);
    ASSERT_TRUE(cpu->IsIdle());
    ASSERT_GT(cpu->m_candidateCount, 0);
    for (int32_t i = 0; i < cpu->m_candidateCount; ++i) {
        const BilliardCpuCandidate& k = *cpu->m_candidates[i];
        EXPECT_NE(k.kind, kCandidateKiss);
        EXPECT_NE(k.kind, kCandidateDirect) << "a clear way to a rail point adds nothing on the carom table";
        EXPECT_EQ(k.objectCushions, 0u);
    }
}

// --- the evaluation helpers ---

TEST_F(BilliardCpuTest, SpeedForDistanceFollowsTheRollingModel) {
    // The second argument is the speed to be left at the end. With no distance to cover, it comes
    // back unchanged.
    EXPECT_EQ(SpeedForDistance(0.0f, 0.02f), 0.02f);
    // One step: v = (0 + 0.000001) / 0.9999 covers v / 24.
    const float v1 = 0.000001f / 0.9999f;
    // The distance is half of what one step covers, yet the full speed of that step is expected.
    // The model works in whole steps and does not interpolate within one.
    EXPECT_FLOAT_EQ(SpeedForDistance(v1 / 48.0f, 0.0f), v1);
    EXPECT_GT(SpeedForDistance(2.0f, 0.0f), SpeedForDistance(1.0f, 0.0f));
    BVec4 t, n;
    // The vector (1, 0, 1) splits into a part along the normal and the rest. With the x axis
    // standing in for the zero normal these are (1, 0, 0) and (0, 0, 1), so there is no division
    // by a zero length.
    SplitAlongNormal({1.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, &t, &n);
    EXPECT_EQ(n.x, 1.0f) << "a zero normal is taken as x";
    EXPECT_EQ(t.z, 1.0f);
}

TEST_F(BilliardCpuTest, ScorePlacementRefusesOverlapsAndPrefersClearShots) {
    PutOnTable(1, 0.5f, 0.2f);
    CBallNumberIterator list;
    list.Add(1);
    uint32_t ball = 0;
    int32_t pocket = -1;
    // The spot is 0.02 from ball 1, less than the 0.058 at which two balls touch. The refusal lies
    // far below the -100 of an empty list, so an overlapping spot loses even to one with nothing
    // to aim at.
    EXPECT_EQ(ScorePlacement(&ball, &pocket, list, *table, {0.52f, 0.769f, 0.2f, 0.0f}, true), -9999999.0f);
    CBallNumberIterator empty;
    EXPECT_EQ(ScorePlacement(&ball, &pocket, empty, *table, {-0.5f, 0.769f, 0.0f, 0.0f}, true), -100.0f);
    // This spot is about 0.224 from the ball, clear of it. Besides the score, the call reports
    // through its pointers which ball it chose.
    const float good = ScorePlacement(&ball, &pocket, list, *table, {0.3f, 0.769f, 0.1f, 0.0f}, true);
    EXPECT_GT(good, 10000.0f);
    EXPECT_EQ(ball, 1u);
}

TEST_F(BilliardCpuTest, ChooseTargetBallOnTheOpenEightBallTableTakesTheSmallerGroup) {
    rules.row = &BilliardRuleRowFor(2);
    PutOnTable(0, -0.6f, 0.0f);
    const uint32_t solids[] = {2, 4, 6};
    const uint32_t stripes[] = {9, 10, 11, 12, 13};
    float z = -0.5f;
    // The step is added before the ball is placed, so the first one lies at z = -0.35. The three
    // solids run to -0.05 and the five stripes to 0.25.
    for (uint32_t n : solids) PutOnTable(n, 0.6f, z += 0.15f);
    z = -0.5f;
    for (uint32_t n : stripes) PutOnTable(n, -0.2f, z += 0.15f);
    // Any ball of the smaller group is a valid answer, so each round accepts all three solids and
    // no stripe.
    for (int32_t round = 0; round < 3; ++round) {
        const uint32_t chosen = ChooseTargetBall(*table, kGameEightBall, false, false, true, false, 0);
        EXPECT_TRUE(chosen == 2 || chosen == 4 || chosen == 6) << chosen;
    }
    // Nearest mode takes the closest ball.
    EXPECT_EQ(ChooseTargetBall(*table, kGameEightBall, true, false, true, false, 0), 11u);
}

TEST_F(BilliardCpuTest, BankPathsAndStrokeDirections) {
    BilliardLeg legs[5];
    const BVec4 start{0.0f, 0.769f, 0.0f, 0.0f}, end{0.5f, 0.769f, 0.0f, 0.0f};
    // One cushion "D" (z = +0.6130308): the unfolded start lies mirrored beyond it.
    const BVec4 mirrored = MirrorByPath(start, "D", 1);
    ASSERT_EQ(BuildBankPath(legs, end, start, mirrored, "D", 1), 2);
    EXPECT_NEAR(legs[0].end.z, 0.6130308f, 1e-5f);
    EXPECT_NEAR(legs[0].end.x, 0.25f, 1e-5f);
    EXPECT_EQ(BuildBankPath(legs, end, start, start, "", 0), 1);
    // A contact beyond the cushion's end: impossible.
    const BVec4 far{1.2f, 0.769f, 0.5f, 0.0f};
    const BVec4 farEnd{1.25f, 0.769f, -0.5f, 0.0f};
    EXPECT_EQ(BuildBankPath(legs, farEnd, far, MirrorByPath(far, "R", 1), "R", 1), 2);
    EXPECT_EQ(BuildBankPath(legs, {1.2f, 0.769f, 0.6f, 0.0f}, {-1.2f, 0.769f, 0.6f, 0.0f},
                            MirrorByPath({-1.2f, 0.769f, 0.6f, 0.0f}, "ULR", 3), "ULR", 3) >= 0, true);
    const BVec4 d = StrokeDirection(mirrored, legs[0].end, "D", 1);
    EXPECT_NEAR(Length3(d), 1.0f, 1e-5f);
    // Seen from the mirrored start, the line to the contact falls from z = 1.226 to 0.613. The
    // real ball starts at z = 0 and has to rise, so the z part must come back with its sign
    // turned.
    const BVec4 stroke = StrokeDirection(mirrored, {0.25f, 0.769f, 0.6130308f, 0.0f}, "D", 1);
    EXPECT_GT(stroke.z, 0.0f) << "the real stroke runs toward the cushion";
    // A ball in the way blocks the path; the nearest one is reported.
    PutOnTable(3, 0.25f, 0.0f);
    PutOnTable(4, 0.1f, 0.01f);
    const BilliardPathResult r = TestShotPath(*table, end, start, start, "", 0, -1, -1, -1, -1, nullptr, false, true);
    EXPECT_EQ(r.kind, kPathBlocked);
    EXPECT_EQ(r.ball, 4);
}

// The path test's refusals, each shown by one leg layout that only that rule refuses.
TEST_F(BilliardCpuTest, ThePathTestRefusesImpossibleEndsJawsCushionEndsAndContactsNearPockets) {
    auto at = [](float x, float z) { return BVec4{x, 0.769f, z, 0.0f}; };
    PutOnTable(5, 0.3f, -0.3f);  // off every leg below unless a case aims through it
    struct Case {
        const char* what;
        BVec4 start, end;
        const char* pattern;
        bool checkEnd, pocketGame;
        int32_t kind;
    };
    // Several rows come in pairs. The end at x = 1.29 differs only in the end check, and the leg
    // at x = 0.119 only in the pocket-game flag. In the bank rows start and end are equally far
    // from the cushion, so the contact lies midway: x = 0 against 0.5 on the long cushion, z =
    // 0.56 against 0.2 on the end cushion.
    const Case kCases[] = {
        {"five cushions make no path", at(0.0f, 0.0f), at(0.5f, 0.0f), "RLRLR", false, true, kPathNone},
        {"an end beyond the reachable bed", at(0.0f, 0.0f), at(1.29f, 0.0f), "", true, false, kPathInvalid},
        {"the same end unchecked", at(0.0f, 0.0f), at(1.29f, 0.0f), "", false, false, kPathClear},
        {"a leg grazing a side jaw", at(0.08f, 0.0f), at(0.08f, 0.7f), "", false, true, kPathInvalid},
        {"a last leg onto a cushion end", at(0.119f, 0.0f), at(0.119f, 0.7f), "", false, true, kPathInvalid},
        {"the same leg on the carom table", at(0.119f, 0.0f), at(0.119f, 0.7f), "", false, false, kPathClear},
        {"a bank off the long cushion at the side pocket", at(-0.3f, 0.3f), at(0.3f, 0.3f), "D", false, true,
         kPathInvalid},
        {"the same bank along the cushion", at(0.2f, 0.3f), at(0.8f, 0.3f), "D", false, true, kPathClear},
        {"a bank off the end cushion beside a corner pocket", at(0.9f, 0.5f), at(0.9f, 0.62f), "R", false, true,
         kPathInvalid},
        {"the same bank nearer the middle", at(0.9f, 0.1f), at(0.9f, 0.3f), "R", false, true, kPathClear},
    };
    for (const Case& c : kCases) {
        const uint32_t len = uint32_t(std::strlen(c.pattern));
        const BilliardPathResult r = TestShotPath(*table, c.end, c.start, MirrorByPath(c.start, c.pattern, len),
                                                  c.pattern, len, -1, 0, -1, -1, nullptr, c.checkEnd, c.pocketGame);
        EXPECT_EQ(r.kind, c.kind) << c.what;
    }
    // A given point on the way is met before any ball; the target ball is passed only on the last leg.
    PutOnTable(1, 0.5f, 0.0f);
    const BVec4 point = at(0.25f, 0.0f);
    BilliardPathResult r = TestShotPath(*table, at(0.5f, 0.0f), at(0.0f, 0.0f), at(0.0f, 0.0f), "", 0, -1, 0, -1, -1,
                                        &point, false, false);
    EXPECT_EQ(r.kind, kPathMeetsPoint);
    // Balls are numbered 0 to 15, so 16 cannot be mistaken for one and stands for the given point.
    EXPECT_EQ(r.ball, 16);
    r = TestShotPath(*table, at(0.5f, 0.0f), at(0.0f, 0.0f), at(0.0f, 0.0f), "", 0, 1, 0, -1, -1, nullptr, false, false);
    EXPECT_EQ(r.kind, kPathClear) << "the target ball at the end of the last leg";
    r = TestShotPath(*table, at(0.5f, 0.0f), at(0.0f, 0.0f), at(0.0f, 0.0f), "", 0, -1, 0, -1, 1, nullptr, false, false);
    EXPECT_EQ(r.kind, kPathClear) << "a skipped ball";
    r = TestShotPath(*table, at(0.5f, 0.0f), at(0.0f, 0.0f), at(0.0f, 0.0f), "", 0, -1, 0, -1, -1, nullptr, false, false);
    EXPECT_EQ(r.kind, kPathBlocked);
    EXPECT_EQ(r.ball, 1);
}

// A cut that would send the cue ball on into another pocket is refused, as far as the opponent looks for such
// runs (its scratch cushion bound); the same cut is offered when it does not look.
TEST_F(BilliardCpuTest, ACutWhoseCueBallRunsOnIntoAnotherPocketIsRefused) {
    // Ball 1 sits where the lines to corner pocket 2 and side pocket 4 meet at a right angle; the cue ball
    // comes in at 45 degrees, so after the contact it rolls straight for pocket 4.
    const BVec4 toCorner = GetPocketCenter(2), toSide = GetPocketCenter(4);
    const float px = -0.264f, pz = 0.255f;
    BVec4 n = toCorner - BVec4{px, 0.769f, pz, 0.0f};
    // Heights are dropped before normalising, so that both directions lie in the plane of the bed
    // whatever height the pocket centres have.
    n.y = 0.0f;
    n = n * (1.0f / Length3(n));
    BVec4 t = toSide - BVec4{px, 0.769f, pz, 0.0f};
    t.y = 0.0f;
    t = t * (1.0f / Length3(t));
    // Guards the hand-picked position. If pocket geometry changed, the two lines would no longer
    // meet at a right angle and the cue ball would not head for the side pocket.
    ASSERT_NEAR(Dot3(n, t), 0.0f, 0.01f);
    // The sum of two unit vectors at a right angle has length √2. At contact the part along n goes
    // to ball 1 and the part along t stays with the cue ball, which therefore heads for pocket 4.
    const BVec4 in = (n + t) * (1.0f / std::sqrt(2.0f));
    PutOnTable(1, px, pz);
    // Steps back 0.058 along n to the contact position, then 0.5 along the line of approach.
    PutOnTable(0, px - 0.058f * n.x - 0.5f * in.x, pz - 0.058f * n.z - 0.5f * in.z);
    auto directToCorner = [&](uint8_t scratchCushions) {
        CBilliardCpuParameters p = TrueShooter();
        p.scratchCushions = scratchCushions;
        cpu->StartShot(&p, 0, 0, rules, 0, 0);
        RunUntilIdle(200);
        int32_t found = 0;
        for (int32_t i = 0; i < cpu->m_candidateCount; ++i) {
            const BilliardCpuCandidate& k = *cpu->m_candidates[i];
            // Only the plain cut into pocket 2 counts. Banked shots and other pockets may still be
            // offered and must not hide the refusal.
            if (k.kind == kCandidateDirect && k.pocket == 2 && k.cueCushions == 0 && k.objectCushions == 0) ++found;
        }
        return found;
    };
    EXPECT_GT(directToCorner(0), 0) << "not looking for runs into pockets";
    // The run into the side pocket touches no cushion, so a bound of 1 already covers it.
    EXPECT_EQ(directToCorner(1), 0) << "the cue ball would follow into the side pocket";
}

// A straight line of cue ball, first ball and a second ball before a corner pocket: the blocked shot becomes a
// combination when the opponent plays them, with the second ball potted.
TEST_F(BilliardCpuTest, ABlockedShotBecomesACombinationThroughTheBlockingBall) {
    const BVec4 corner = GetPocketCenter(2);
    const float len = std::sqrt(corner.x * corner.x + corner.z * corner.z);
    const float dx = corner.x / len, dz = corner.z / len;
    struct Case {
        const char* what;
        uint32_t blocker;
        uint8_t useCombinations, moneyBallByOthers;
        bool combination;
    };
    const Case kCases[] = {
        {"combinations played", 2, 1, 0, true},
        {"combinations not played", 2, 0, 0, false},
        {"the nine in the way, not potted by others", 9, 1, 0, false},
        {"the nine in the way, potted by others", 9, 1, 1, true},
    };
    for (const Case& c : kCases) {
        for (uint32_t i = 0; i < 16; ++i) table->GetBall(i).Reset();
        // All three balls lie on the line from the table's centre to the pocket, at 0.4, 0.8 and
        // 1.3 from the pocket centre. Ball 1 is the lowest, so it must be struck first, and the
        // blocker is the only ball with a free way to the pocket.
        PutOnTable(c.blocker, corner.x - 0.4f * dx, corner.z - 0.4f * dz);
        PutOnTable(1, corner.x - 0.8f * dx, corner.z - 0.8f * dz);
        PutOnTable(0, corner.x - 1.3f * dx, corner.z - 1.3f * dz);
        CBilliardCpuParameters p = TrueShooter();
        p.useCombinations = c.useCombinations;
        p.moneyBallByOthers = c.moneyBallByOthers;
        cpu->StartShot(&p, 0, 0, rules, 0, 0);
        RunUntilIdle(200);
        ASSERT_TRUE(cpu->IsIdle()) << c.what;
        const BilliardCpuCandidate* combination = nullptr;
        int32_t combinations = 0;
        for (int32_t i = 0; i < cpu->m_candidateCount; ++i) {
            const BilliardCpuCandidate& k = *cpu->m_candidates[i];
            if (k.kind != kCandidateCombination) continue;
            ++combinations;
            // The list is sorted best first, so the first match kept is the best one. The pointer
            // leads into the CPU's own list and is used before the next case starts another
            // search.
            if (k.pocket == 2 && k.cueCushions == 0 && combination == nullptr) combination = &k;
        }
        if (!c.combination) {
            // No combination may appear for any pocket, not only for the one the balls are lined
            // up with.
            EXPECT_EQ(combinations, 0) << c.what;
            continue;
        }
        ASSERT_NE(combination, nullptr) << c.what;
        EXPECT_EQ(combination->first, 1) << c.what;
        EXPECT_EQ(combination->second, int32_t(c.blocker)) << c.what;
        EXPECT_EQ(combination->potted, int32_t(c.blocker)) << c.what;
        EXPECT_NEAR(combination->quality, 1.0f, 0.01f) << c.what << ": two nearly straight cuts";
        EXPECT_EQ(combination->legCount, 2) << c.what;
        EXPECT_EQ(combination->legs[1].ball, int32_t(c.blocker)) << c.what << ": the second leg is the potted ball's";
    }
}

}  // namespace

namespace billiard_match_test {
namespace {

// A CPU opponent the CPU file holds no record for plays with the fixed defaults: it strikes its object balls
// at full scale and plays true, instead of a record of zeros that never pots.
TEST_F(BilliardMatchPhases, ACpuWithoutARecordPlaysWithTheFixedDefaults) {
    struct Case {
        const char* what;
        bool readable;  // the file was read with two records
        uint8_t character;
    };
    // In the first case character 1 would fit a file of two records, so only the failed read
    // leaves it without one. In the second the file is good, but 5 lies past its two records. The
    // unread case has to come first, because the other one loads the file.
    const Case kCases[] = {
        {"the file could not be read", false, 1},
        {"a number beyond the records", true, 5},
    };
    std::vector<zelk_test::BilliardCpuRecordDesc> records(2);
    records[1].floats[0] = 0.25f;
    std::string image = zelk_test::write_billiard_cpu(records);
    for (const Case& c : kCases) {
        if (c.readable) {
            // The file is pointed at the test's own buffer and its completion handler is called
            // directly, with no disk access. The image is declared outside the loop, so it stays
            // valid while the match reads from it.
            scene->m_cpuFile->externalBuffer = true;
            scene->m_cpuFile->buffer = image.data();
            CFileBase::OnLoadComplete(scene->m_cpuFile, static_cast<uint32_t>(image.size()), 1, 0);
        }
        // This holds in the unreadable case too: a failed read still counts as finished, so the
        // match does not wait for the file forever.
        ASSERT_TRUE(scene->m_cpuFile->IsLoaded()) << c.what;
        Settings().isCpu[0] = 0;
        Settings().isCpu[1] = 1;
        Settings().character[1] = c.character;
        match->Start(0, 0, 1);  // the CPU breaks
        // Once the match waits for the plan, the CPU has been given its parameters, so they can be
        // examined from here on.
        ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::WaitCpuPlan); }, 2000)) << c.what;
        ASSERT_NE(cpu->m_params, nullptr) << c.what;
        EXPECT_FLOAT_EQ(cpu->m_params->powerScale, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(cpu->m_params->successRate, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(cpu->m_params->longShotFactor, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(cpu->m_params->cushionFactors[0], 1.0f) << c.what;
        // Ends this game so that the next case can start a match of its own.
        match->EndGame();
    }
}

}  // namespace
}  // namespace billiard_match_test

namespace billiard_match_test {
namespace {

// On the carom table the shooter of ball 1 aims at ball 0 too: a carom onto it keeps ball 0 as its second and
// potted ball, and the match hands both balls of the chosen shot on to the table.
TEST_F(BilliardMatchTurns, ACpuOnCueBallOneKeepsBallZeroAsATargetOfItsCarom) {
    // Game 3 is the four-ball row, so the search looks for caroms rather than pots.
    StartGame(3, 1);
    // The CPU shoots with ball 1, the player's ball 0 at rest where the serve left it.
    match->m_rules.isSecond[1] = 1;
    match->m_rules.isSecond[0] = 0;
    match->SetStateNow(&CBilliardTaskMatch::RequestCpuShot);
    int32_t frames = 0;
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan) && frames++ < 1200) Frame(0, 0.0f);
    // The loop above also ends after 1200 frames. This pointer shows that it ended because a plan
    // was delivered to the turn.
    ASSERT_EQ(match->m_turn.PlannedShot, &match->m_plan);
    ASSERT_EQ(cpu.m_rules.cueBall, 1);
    int32_t ontoZero = 0;
    for (int32_t i = 0; i < cpu.m_candidateCount; ++i) {
        const BilliardCpuCandidate& k = *cpu.m_candidates[i];
        // Ball 0 is an ordinary target here because the shooter plays ball 1. Code that read 0 as
        // "no ball" or as the cue ball would lose these candidates or their potted ball.
        if (k.kind != kCandidateCarom || k.second != 0) continue;
        ++ontoZero;
        EXPECT_EQ(k.potted, 0) << "ball 0 is the carom's second ball, not its first " << k.first;
    }
    EXPECT_GT(ontoZero, 0) << "the serve layout offers caroms onto ball 0";
    // The served layout's best shot glances off ball 2 onto ball 0.
    ASSERT_EQ(cpu.m_shot.first, 2);
    ASSERT_EQ(cpu.m_shot.second, 0);
    EXPECT_EQ(cpu.m_shot.potted, 0);
    // The plan lists the struck ball first and the carom ball after it, matching the first and
    // second balls of the CPU's shot.
    EXPECT_EQ(match->m_plan.targets[0], 2);
    EXPECT_EQ(match->m_plan.targets[1], 0) << "the table follows ball 0 with the shot";
}

}  // namespace
}  // namespace billiard_match_test

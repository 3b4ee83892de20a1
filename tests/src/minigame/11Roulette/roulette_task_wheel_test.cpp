/*
 * Checks the wheel task on its own, with a real collision world and ball paths written in memory,
 * and at the end against the entities of a full table. A spin starts with Launch, turns the wheel
 * alone for the pre-spin frames, plays a recorded path up to record 2999 and hands the ball to the
 * physics, which steps until NoteRest finds it settled. A simulation spin finds the rest pocket
 * ahead of time, and a table spin of the same seed turns the shown wheel so that this pocket
 * carries the wanted number. Both flights must agree bit for bit, so many comparisons are exact.
 */
#include "src/minigame/11Roulette/roulette_task_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/roulette_locus_writer.h"

namespace {

using namespace mng_roulette;

constexpr float kTwoPi = 6.2831853f;

// A ball path in a loader, as the file manager delivers it.
struct Path {
    // The loader reads straight from bytes, so bytes is declared before locus: it is built first
    // and destroyed last.
    explicit Path(const std::string& image) : bytes(image.begin(), image.end()), locus("locus.bin") {
        locus.externalBuffer = true;
        locus.buffer = bytes.data();
        CFileBase::OnLoadComplete(&locus, uint32_t(bytes.size()), 1, 0);
    }
    // Makes a synthetic flight of the given number of records; fewer than 3000 give a path that
    // the wheel will not play.
    explicit Path(uint32_t frames) : Path(zelk_test::write_roulette_locus(zelk_test::roulette_track_flight(frames))) {}
    std::vector<uint8_t> bytes;
    CRouletteFileLocus locus;
};

// Compares the bytes, which is stricter than comparing values: 0 and -0 count as different here.
bool SameBits(const RVec& a, const RVec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RouletteWheelTables, TheWheelOrderAndItsInverseAgreeAndTheColoursSplitEvenly) {
    // Going to the number and back for every pocket also shows that no number stands on the wheel
    // twice.
    for (int32_t p = 0; p < kRoulettePockets; ++p) EXPECT_EQ(WheelNumberToPocket[WheelPocketToNumber[p]], p);
    EXPECT_EQ(BlackNumberCount(), 18);
    EXPECT_EQ(RedNumberCount(), 18);
    const int32_t black[] = {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};
    for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(BlackNumberAt(i), black[i]);
    EXPECT_EQ(RedNumberAt(0), 1);
    EXPECT_EQ(RedNumberAt(17), 36);
    // An index outside 0 to 17 gives 0, which is neither black nor red.
    for (int32_t i : {-1, 18, 1000}) {
        EXPECT_EQ(BlackNumberAt(i), 0);
        EXPECT_EQ(RedNumberAt(i), 0);
    }
    EXPECT_EQ(NumberColour(0), kRouletteGreen);
    EXPECT_EQ(NumberColour(37), kRouletteGreen);
    EXPECT_EQ(NumberColour(19), kRouletteRed);
    EXPECT_EQ(NumberColour(10), kRouletteBlack);
    // Neighbours on the wheel alternate in colour, apart from the two zeros.
    for (int32_t p = 0; p < kRoulettePockets; ++p) {
        const uint8_t a = NumberColour(WheelPocketToNumber[p]);
        // The modulo pairs the last pocket with pocket 0, so the place where the wheel closes is
        // checked too.
        const uint8_t b = NumberColour(WheelPocketToNumber[(p + 1) % kRoulettePockets]);
        if (a != kRouletteGreen && b != kRouletteGreen) { EXPECT_NE(a, b) << p; }
    }
}

TEST(RouletteWheel, TheRestPocketIsTheFlooredAngleTakenModuloTheWheel) {
    struct Case {
        float angle;
        int32_t pocket;
    };
    // A pocket is 0.16534698 rad wide, a 38th of a turn. -1.5 pockets are floored to -2 and wrap
    // to 36, where cutting towards zero would give 37. -25 rad is about -151.2 pockets, floored to
    // -152, which is four whole turns and so pocket 0, the value of 37 - 151 % 38.
    const Case cases[] = {
        {-0.0001f, 37}, {kTwoPi - 0.0001f, 37}, {0.0001f, 0}, {0.16534698f * 5.5f, 5},
        {-0.16534698f * 1.5f, 36}, {-25.0f, 37 - 151 % 38}, {kTwoPi + 0.0001f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CRouletteTaskWheel::PocketAt(c.angle), c.pocket) << c.angle;
}

TEST(RouletteWheel, AForcedResultTurnsTheShownWheelByTheFlooredPocketOffset) {
    CRouletteCollision world;
    Path path(3000);
    struct Case {
        int32_t reference;
        int32_t target;
        int32_t pockets;
    };
    // The offset is the reference pocket less the target's pocket, modulo 38. Number 28 lies in
    // pocket 37, so from 5 it is -32 + 38 = 6; number 2 lies in pocket 1, so from 0 it is -1 + 38
    // = 37; number 37 lies in pocket 19, which leaves 0.
    for (const Case c : {Case{5, 0, 5}, Case{5, 28, 6}, Case{0, 2, 37}, Case{19, 37, 0}}) {
        CRouletteTaskWheel wheel(0, &world, &path.locus);
        // The first six arguments are the seed, whether a table spin plays the recorded path, the
        // kind, whether the result is forced, the reference pocket and the target number; the last
        // is the number of pre-spin frames.
        wheel.Launch(1, 1, kRouletteSpinTable, 1, c.reference, c.target, 1, 0);
        const int32_t steps = wheel.wheelSteps;
        EXPECT_FLOAT_EQ(wheel.GetDisplayAngle(), float(steps) * kRouletteWheelStep + 0.16534698f * float(c.pockets))
            << c.reference << " " << c.target;
        // The same step count now gives the plain angle, so the offset is added when the angle is
        // asked for and is not part of wheelSteps.
        wheel.forceResult = 0;
        EXPECT_FLOAT_EQ(wheel.GetDisplayAngle(), float(steps) * kRouletteWheelStep);
    }
}

TEST(RouletteWheel, TheBallSettlesOnlyAfterSixtyStepsInARowLowAndSlow) {
    CRouletteTaskWheel wheel(1, nullptr, nullptr);
    wheel.ball.centre = {0.19f, 0.045f, 0.0f, 0.0f};
    wheel.ball.velocity = {0.0005f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 59; ++i) wheel.NoteRest();
    EXPECT_EQ(wheel.settleCount, 59);
    EXPECT_EQ(wheel.settled, 0);
    struct Move {
        const char* what;
        RVec centre;
        RVec velocity;
    };
    // Each row breaks one condition and keeps the other, and one such step throws away all 59
    // counted so far. 0.0521 is just too high, as 0.052 still counts below.
    for (const Move m : {Move{"too fast", {0.19f, 0.045f, 0, 0}, {0.001f, 0, 0, 0}},
                         Move{"too high", {0.19f, 0.0521f, 0, 0}, {0, 0, 0, 0}}}) {
        wheel.ball.centre = m.centre;
        wheel.ball.velocity = m.velocity;
        wheel.NoteRest();
        EXPECT_EQ(wheel.settleCount, 0) << m.what << ": the count restarts";
        EXPECT_EQ(wheel.settled, 0) << m.what;
    }
    // The azimuth runs from +x towards -z, so this is 90 degrees or 38 / 4 = 9.5 pockets, floored
    // to 9.
    wheel.ball.centre = {0.0f, 0.052f, -0.19f, 0.0f};  // a quarter turn: pocket 9 of the unturned wheel
    wheel.ball.velocity = {};
    for (int32_t i = 0; i < 59; ++i) wheel.NoteRest();
    EXPECT_EQ(wheel.settled, 0);
    wheel.NoteRest();
    EXPECT_EQ(wheel.settled, 1);
    EXPECT_EQ(wheel.restPocket, 9);
    EXPECT_EQ(wheel.GetResultNumber(), WheelPocketToNumber[9]);
}

TEST(RouletteWheel, SkippingThePathTurnsTheWheelAsFarAsTheFramesSkipped) {
    struct Case {
        int32_t frame;
        int32_t frameAfter;
        int32_t stepsAdded;
    };
    // The skip goes to record 2639 and never back. From 1000 it adds 2639 - 1000 = 1639 steps, so
    // the wheel stands where it would after playing those records; from 2700 it changes nothing.
    for (const Case c : {Case{2700, 2700, 0}, Case{1000, 2639, 1639}, Case{2639, 2639, 0}, Case{2638, 2639, 1}}) {
        CRouletteTaskWheel wheel(0, nullptr, nullptr);
        wheel.pathFrame = c.frame;
        wheel.wheelSteps = 500;
        wheel.SkipPath();
        EXPECT_EQ(wheel.pathFrame, c.frameAfter) << c.frame;
        EXPECT_EQ(wheel.wheelSteps, 500 + c.stepsAdded) << c.frame;
    }
}

TEST(RouletteWheel, TheSameSeedGivesTheSamePathStartAndRotationAndTheSameFlight) {
    CRouletteCollision world;
    Path path(3000);
    std::set<int32_t> starts;
    for (int32_t seed : {1, 2, 3, 12345, -7}) {
        CRouletteTaskWheel a(0, &world, &path.locus);
        CRouletteTaskWheel b(0, &world, &path.locus);
        a.Launch(seed, 1, kRouletteSpinTable, 0, 0, 0, 1, 3);
        b.Launch(seed, 1, kRouletteSpinTable, 0, 0, 0, 1, 3);
        // The path starts at record 781 or later and so lasts at most 2219 frames. With the 3
        // pre-spin frames, 3000 frames take both wheels through it and on into the physics.
        for (int32_t f = 0; f < 3000; ++f) {
            a.Update();
            b.Update();
            ASSERT_TRUE(SameBits(a.ball.centre, b.ball.centre)) << seed << " frame " << f;
            ASSERT_TRUE(SameBits(a.ball.velocity, b.ball.velocity)) << seed << " frame " << f;
        }
        EXPECT_GE(a.pathStartFrame, 781);
        EXPECT_LE(a.pathStartFrame, 900);
        EXPECT_EQ(a.pathStartFrame, b.pathStartFrame);
        EXPECT_EQ(a.pathRotation, b.pathRotation);
        // The path starts a quarter turn on from its own first position, give or take five degrees.
        const float start = AzimuthOf(path.locus.Record(uint32_t(a.pathStartFrame)).position);
        // The two angles may lie a whole turn apart, so remainder folds the difference to within
        // half a turn of 0; 0.0873 rad is five degrees.
        EXPECT_NEAR(std::remainder(a.pathRotation - (1.5707964f - start), kTwoPi), 0.0f, 0.0873f);
        starts.insert(a.pathStartFrame);
    }
    // With 120 possible starts two seeds may share one, so the test asks for no more than two
    // different starts among the five.
    EXPECT_GT(starts.size(), 1u) << "other seeds start elsewhere";
}

TEST(RouletteWheel, ThePathStartAndTurnComeFromTheReferenceGeneratorSeededOnceWithOneThenWithTheSeed) {
    CRouletteCollision world;
    Path path(3000);
    CRouletteTaskWheel wheel(0, &world, &path.locus);
    // The reference generator's first two outputs for seed 5489 are 3499211612 and 581869302.
    wheel.Launch(5489, 1, kRouletteSpinTable, 0, 0, 0, 1, 0);
    // 3499211612 % 120 is 92, so this seed starts at record 92 + 781 = 873. The remainder runs
    // from 0 to 119, which gives the range 781 to 900.
    EXPECT_EQ(wheel.pathStartFrame, int32_t(3499211612u % 120u) + 781);
    const float start = AzimuthOf(path.locus.Record(uint32_t(wheel.pathStartFrame)).position);
    // The second output is scaled to a fraction, here about 0.1355, spread over ten degrees and
    // shifted back by five: about -3.6 degrees for this seed. The comparison is exact, so the
    // order of the float operations counts.
    EXPECT_EQ(wheel.pathRotation, 1.5707964f - start + (float(581869302u) * 2.3283064e-10f * 0.17453292f - 0.08726646f));
}

TEST(RouletteWheel, TheFreeTurnClearsTheWheelOnceAndThenTurnsItOneStepAFrame) {
    CRouletteTaskWheel wheel(0, nullptr, nullptr);
    // Leftovers of a spin, all different from the cleared values, so that each check below proves
    // a reset. The first Update clears without turning, hence 0 steps and not 1.
    wheel.wheelSteps = 400;
    wheel.settled = 1;
    wheel.deflectorCooldown = 9;
    wheel.ball.centre = {1, 2, 3, 0};
    wheel.StartIdle();
    EXPECT_FALSE(wheel.IsIdle());
    wheel.Update();
    EXPECT_EQ(wheel.wheelSteps, 0);
    EXPECT_EQ(wheel.settled, 0);
    EXPECT_EQ(wheel.deflectorCooldown, 0);
    EXPECT_TRUE(SameBits(wheel.ball.centre, RVec{}));
    EXPECT_EQ(wheel.ball.radius.w, 0.01f);
    for (int32_t f = 1; f <= 5; ++f) {
        wheel.Update();
        EXPECT_EQ(wheel.wheelSteps, f);
    }
    EXPECT_FALSE(wheel.IsIdle()) << "the free turn never ends by itself";
}

TEST(RouletteWheel, ATableSpinTurnsAloneThenPlaysThePathFromItsStartOneRecordPerFrame) {
    CRouletteCollision world;
    Path path(3000);
    CRouletteTaskWheel wheel(0, &world, &path.locus);
    wheel.Launch(77, 1, kRouletteSpinTable, 0, 0, 0, 1, 60);
    EXPECT_FALSE(wheel.IsIdle());
    int32_t frames = 0;
    // The limit of 100 ends the loop if the path is never reached; the frame count below then
    // fails.
    while (!wheel.IsInState(&CRouletteTaskWheel::PlayPath) && frames < 100) {
        wheel.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 60) << "60 pre-spin frames";
    EXPECT_EQ(wheel.wheelSteps, 60 + 1) << "set to the pre-spin frames, then the first record played";
    // pathFrame names the next record to play, so it is one past the start after the first record
    // and 3000 once record 2999 has been used.
    EXPECT_EQ(wheel.pathFrame, wheel.pathStartFrame + 1);
    const RouletteLocusRecord first = path.locus.Record(uint32_t(wheel.pathStartFrame));
    EXPECT_TRUE(SameBits(wheel.ball.centre, TurnY(first.position, wheel.pathRotation)));
    EXPECT_TRUE(SameBits(wheel.ball.velocity, TurnY(first.velocity, wheel.pathRotation)));
    while (wheel.IsInState(&CRouletteTaskWheel::PlayPath)) wheel.Update();
    EXPECT_EQ(wheel.pathFrame, 3000) << "record 2999 was the last played";
    EXPECT_TRUE(wheel.IsInState(&CRouletteTaskWheel::Physics));
}

TEST(RouletteWheel, ATableSpinWithoutThePathReleasesTheBallUnderPhysicsAtOnce) {
    CRouletteCollision world;
    Path path(3000);
    CRouletteTaskWheel wheel(0, &world, &path.locus);
    wheel.Launch(77, 0, kRouletteSpinTable, 0, 0, 0, 1, 60);
    int32_t frames = 0;
    while (!wheel.IsInState(&CRouletteTaskWheel::Physics) && frames < 100) {
        wheel.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 60) << "the launch turns the first pre-spin frame; the release follows the last at once";
    EXPECT_EQ(wheel.wheelSteps, 60 + 1) << "set to the pre-spin frames, then one physics step in the same frame";
    EXPECT_EQ(wheel.pathFrame, 0) << "no record played";
    EXPECT_EQ(wheel.settled, 0);
    EXPECT_FALSE(wheel.IsIdle());
    EXPECT_LT(wheel.ball.velocity.y, 0.0f) << "the ball falls under gravity";
}

TEST(RouletteWheel, ASimulationSpinStartsWhereTheTableSpinOfItsSeedStandsAtFrame2999) {
    CRouletteCollision world;
    Path path(3000);
    for (int32_t seed : {5, 6}) {
        CRouletteTaskWheel table(0, &world, &path.locus);
        CRouletteTaskWheel sim(1, &world, &path.locus);
        table.Launch(seed, 1, kRouletteSpinTable, 0, 0, 0, 1, 60);
        // The second argument is 0 here, yet the simulation uses the path. It jumps to the last
        // record inside Launch, while the table takes a frame for each record.
        sim.Launch(seed, 0, kRouletteSpinSimulation, 0, 0, 0, 1, 60);
        EXPECT_EQ(sim.useRecordedPath, 1) << "a simulation always uses the path";
        EXPECT_EQ(sim.pathFrame, 2999 + 1) << "record 2999 played at once";
        while (table.pathFrame < 3000) table.Update();
        // The step counts have to match as well as the ball: they set the wheel's angle under it,
        // and another angle could lead to another rest pocket.
        EXPECT_EQ(table.wheelSteps, sim.wheelSteps) << seed;
        EXPECT_TRUE(SameBits(table.ball.centre, sim.ball.centre)) << seed;
        EXPECT_TRUE(SameBits(table.ball.velocity, sim.ball.velocity)) << seed;
    }
}

TEST(RouletteWheel, WithoutAPlayablePathTheSpinEndsAtOnceOnTheTargetAndReadsNoRecord) {
    CRouletteCollision world;
    struct Case {
        const char* what;
        uint32_t frames;
        int32_t kind;
        int32_t force;
    };
    // One record short of 3000 is already not playable. The two forced rows must still show their
    // target 28; the simulation row forces nothing, so its number is not checked.
    for (const Case c : {Case{"2999 records, table", 2999, kRouletteSpinTable, 1},
                         Case{"900 records, simulation", 900, kRouletteSpinSimulation, 0},
                         Case{"header only, table", 0, kRouletteSpinTable, 1}}) {
        Path path(c.frames);
        CRouletteTaskWheel wheel(c.kind, &world, &path.locus);
        wheel.Launch(3, 1, c.kind, c.force, 4, 28, 1, 0);
        for (int32_t f = 0; f < 3 && !wheel.IsIdle(); ++f) wheel.Update();
        EXPECT_TRUE(wheel.IsIdle()) << c.what;
        EXPECT_EQ(wheel.settled, 1) << c.what;
        EXPECT_EQ(wheel.GetBinding(0), nullptr) << c.what << ": nothing left to run";
        // A ball still at the origin shows that no record was copied into it.
        EXPECT_TRUE(SameBits(wheel.ball.centre, RVec{})) << c.what;
        if (c.force == 1) { EXPECT_EQ(wheel.GetResultNumber(), 28) << c.what; }
    }
}

TEST(RouletteWheel, TheDeflectorCueWaitsFifteenFramesAndOnlyTheTableSpinPlaysIt) {
    CRouletteCollision world;
    const auto* top = dynamic_cast<const CRouletteCollision::CTriangle*>(world.HeapAt(0));
    ASSERT_NE(top, nullptr);
    const RVec mid = (top->c0 + top->c1 + top->c2) * (1.0f / 3.0f);
    const RVec n = Cross3(top->c1 - top->c0, top->c2 - top->c0) * (1.0f / Len3(Cross3(top->c1 - top->c0, top->c2 - top->c0)));
    for (int32_t kind : {kRouletteSpinTable, kRouletteSpinSimulation}) {
        CRouletteTaskWheel wheel(kind, &world, nullptr);
        // There is no Launch in this test, so the spin kind is written by hand.
        wheel.kind = kind;
        // 0.0095 is less than the ball's radius of 0.01, so the ball reaches 0.0005 into the face
        // and the step finds a contact.
        wheel.ball.centre = mid + n * 0.0095f;  // resting on the deflector's face
        wheel.PhysicsStep();
        EXPECT_EQ(wheel.deflectorCooldown, kind == kRouletteSpinTable ? 15 : 0) << kind;
        if (kind != kRouletteSpinTable) continue;
        // A contact during the wait must not start it again, so 3 stays 3 and does not return to
        // 15. The five frames after it would reach -2 if the count were not held at 0.
        wheel.deflectorCooldown = 3;
        wheel.ball.centre = mid + n * 0.0095f;
        wheel.ball.velocity = {};
        wheel.PhysicsStep();
        EXPECT_EQ(wheel.deflectorCooldown, 3) << "still waiting";
        for (int32_t f = 0; f < 5; ++f) wheel.Update();
        EXPECT_EQ(wheel.deflectorCooldown, 0) << "counts down with the frames, not below 0";
    }
}

TEST(RouletteWheel, ABallOnThePocketFloorIsCarriedWithMostOfTheWheelsTurn) {
    CRouletteCollision world;
    CRouletteTaskWheel wheel(1, &world, nullptr);
    wheel.kind = kRouletteSpinSimulation;
    // Mid-pocket, away from the frets, sunk a little into the floor ring.
    const float azimuth = 0.5f * kRoulettePocketAngle;
    const float r = 0.19f;
    // The height of the sloping floor at radius r, interpolated between its outer edge at
    // 0.20695838 and its inner edge at 0.1767555; at 0.19 it is about 0.0420. The centre goes
    // 0.0098 above that, less than the radius of 0.01, so the ball touches.
    const float floorY = 0.04032957f + (0.20695838f - r) / (0.20695838f - 0.1767555f) * (0.04332662f - 0.04032957f);
    wheel.ball.centre = {r * std::cos(azimuth), floorY + 0.0098f, -r * std::sin(azimuth), 0.0f};
    ASSERT_EQ(world.FindNearestShape(wheel.ball.centre), &world.ringFan);
    wheel.PhysicsStep();
    const float moved = AzimuthOf(wheel.ball.centre) - azimuth;
    // Up to 20 sub-steps of 85 % of a twentieth of the wheel's step.
    EXPECT_GT(moved, 0.5f * 0.85f * kRouletteWheelStep);
    // Contact in all 20 sub-steps gives 0.85 of the wheel's step, and the factor 1.001 allows for
    // rounding. The lower bound above asks for half of it, which leaves room for sub-steps without
    // contact.
    EXPECT_LE(moved, 0.85f * kRouletteWheelStep * 1.001f);
    EXPECT_EQ(world.FindNearestShape(wheel.ball.centre), &world.ringFan) << "still on the floor";
}

TEST(RouletteWheel, TheWheelsRimPushesABallRunningAgainstItsTurnAndNotOneRunningWithIt) {
    CRouletteCollision world;
    // The middle of the rim's slope at azimuth 0, the ball sunk a little along the slope's normal.
    const RVec a = world.lowerFans[0].p0, b = world.lowerFans[0].p1;
    const RVec mid = (a + b) * 0.5f;
    // The edge turned by 90 degrees in the x-y plane, which holds the rim's profile at azimuth 0.
    // It is flipped if it points down, so that the ball is set above the slope and not beneath it.
    RVec up = {-(b.y - a.y), b.x - a.x, 0, 0};
    if (up.y < 0) up = up * -1.0f;
    up = up * (1.0f / Len3(up));
    const RVec turn = {0, 0, -1, 0};  // the wheel's turn at azimuth 0
    struct Case {
        const char* what;
        float along;
        float gainMin, gainMax;
    };
    // The whole push of one contact; a ball running with the turn gets only what its bounce turns aside.
    const float push = Len3(mid) * kRouletteWheelStep * 0.0125f;
    // Against the turn the ball gains more than one push, and at most one in each of 20 sub-steps,
    // with half a push to spare. With the turn the gain stays under half a push, less than a
    // single full contact would give.
    for (const Case c : {Case{"against", -0.002f, push, 20.5f * push}, Case{"with", 0.002f, -0.05f * push, 0.5f * push}}) {
        CRouletteTaskWheel wheel(1, &world, nullptr);
        wheel.kind = kRouletteSpinSimulation;
        wheel.ball.centre = mid + up * 0.0099f;
        wheel.ball.velocity = turn * c.along;
        ASSERT_EQ(world.FindNearestShape(wheel.ball.centre)->partId, 3) << c.what;
        wheel.PhysicsStep();
        // Measured along the turn's direction at the ball's new place, since that direction
        // changes with the azimuth.
        const float gain = Dot3(wheel.ball.velocity, TurnY(turn, AzimuthOf(wheel.ball.centre))) - c.along;
        EXPECT_GT(gain, c.gainMin) << c.what;
        EXPECT_LT(gain, c.gainMax) << c.what;
    }
}

TEST(RouletteWheel, TheTableShowsTheSimulationsRestPocketAsTheTargetNumber) {
    CRouletteCollision world;
    Path path(3000);
    CRouletteTaskWheel sim(1, &world, &path.locus);
    sim.Launch(2024, 0, kRouletteSpinSimulation, 0, 0, 0, 1, 60);
    sim.SetStepsPerFrame();
    EXPECT_EQ(sim.stepsPerFrame, 5);
    int32_t frames = 0;
    // The limit makes a ball that never settles fail the check on settled instead of looping for
    // ever.
    while (!sim.IsIdle() && frames < 20000) {
        sim.Update();
        ++frames;
    }
    ASSERT_EQ(sim.settled, 1) << "the ball came to rest within " << frames << " frames";
    // At rest in the pocket ring, between the turret and the fret heads.
    const float fromAxis = std::hypot(sim.ball.centre.x, sim.ball.centre.z);
    EXPECT_GT(fromAxis, 0.1767555f);
    EXPECT_LT(fromAxis, 0.20695838f);
    EXPECT_LE(sim.ball.centre.y, 0.052f);
    // The exact flight of this seed on the track fixture, pinned: a change of the arithmetic (its order, its
    // precision, fast-math) moves it.
    EXPECT_EQ(sim.restPocket, 34);
    EXPECT_EQ(frames, 36);
    // The simulated pocket 34 is the reference for all three. Target 0 lies in pocket 0 and turns
    // the shown wheel by 34 pockets, target 37 lies in pocket 19 and turns it by 15; the seed
    // stays the same.
    for (int32_t target : {0, 17, 37}) {
        CRouletteTaskWheel table(0, &world, &path.locus);
        table.Launch(2024, 1, kRouletteSpinTable, 1, sim.restPocket, target, 1, 60);
        frames = 0;
        while (!table.IsIdle() && frames < 100000) {
            table.Update();
            ++frames;
        }
        ASSERT_EQ(table.settled, 1);
        EXPECT_EQ(table.GetResultNumber(), target);
        // IsIdle is already true while the state is still Physics, so the end of a table spin has
        // to be read from IsIdle and not from the state.
        EXPECT_TRUE(table.IsInState(&CRouletteTaskWheel::Physics)) << "the table keeps stepping at rest";
    }
}

}  // namespace

namespace {

using roulette_test::RouletteTest;
using RouletteWheelAtTheTable = RouletteTest;

TEST_F(RouletteWheelAtTheTable, TheTableWheelMovesTheSceneBallAndTheWorldTurnsTheWheelEntity) {
    ASSERT_NE(Create(), nullptr);
    ArriveGoodFiles();
    ASSERT_NE(scene->collision, nullptr);
    EXPECT_EQ(scene->collision->PoolCount(), 164u) << "the scene holds the whole table";
    struct Turn {
        float angle;
        int32_t heading;
    };
    // A full turn is 65536 heading units: 1 rad is about 10430.4 and gives 10430, -0.5 rad is
    // about -5215.2 and gives -5215.
    for (const Turn t : {Turn{1.0f, 10430}, Turn{-0.5f, -5215}, Turn{0.0f, 0}}) {
        scene->collision->SetWheelAngle(t.angle);
        EXPECT_EQ(scene->wheel->GetAngle(), t.heading) << t.angle;
    }
    // The scene's path: the fixture's flight round the bowl.
    CRouletteTaskWheel wheel(0);
    // With no pre-spin frames Launch goes straight to the path, so the state check after it also
    // shows that the scene's path is accepted as playable.
    wheel.Launch(9, 1, kRouletteSpinTable, 0, 0, 0, 1, 0);
    ASSERT_TRUE(wheel.IsInState(&CRouletteTaskWheel::PlayPath));
    wheel.ball.centre = {0.3f, 0.08f, -0.1f, 0.0f};
    // IdleTurn leaves the ball where it was put, while PlayPath would write the next record over
    // it. The state is set after Launch, which chooses its own.
    wheel.SetState(&CRouletteTaskWheel::IdleTurn);
    wheel.Update();
    EntityVec4 at;
    scene->ball->GetPosition(&at);
    EXPECT_EQ(at.x, 0.3f);
    EXPECT_EQ(at.y, 0.08f);
    EXPECT_EQ(at.z, -0.1f);
    EXPECT_EQ(scene->ball->rotation.w, 1.0f);
    EXPECT_EQ(scene->ball->rotation.y, 0.0f);
    // The wheel entity stands at the centre, turned about the vertical by the shown angle less the mesh's
    // own position 0; a forced result turns it further. After 101 steps the wheel has turned -1.0474273
    // (about -60 degrees); forcing 0 from pocket 5 adds five pockets, forcing 28 (pocket 37) six.
    struct Shown {
        int32_t force, reference, target;
        float turn;
    };
    // Five pockets of 0.16534698 added to -1.0474273 give -0.2206924, and six give -0.0553454.
    for (const Shown c : {Shown{0, 0, 0, -1.0474273f}, Shown{1, 5, 0, -0.2206924f}, Shown{1, 5, 28, -0.0553454f}}) {
        CRouletteTaskWheel shown(0);
        shown.Launch(9, 1, kRouletteSpinTable, c.force, c.reference, c.target, 1, 0);
        // The Update below adds one step to these 100, which makes the 101 the expected angles are
        // based on.
        shown.wheelSteps = 100;
        shown.SetState(&CRouletteTaskWheel::IdleTurn);
        shown.Update();
        const float turn = c.turn;
        scene->wheel->GetPosition(&at);
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_EQ(scene->wheel->rotation.x, 0.0f);
        EXPECT_EQ(scene->wheel->rotation.z, 0.0f);
        // A turn about the vertical, written as a quaternion, has the sine of half the angle in y
        // and the cosine in w.
        EXPECT_NEAR(scene->wheel->rotation.y, std::sin(turn * 0.5f), 1e-5f) << c.target;
        EXPECT_NEAR(scene->wheel->rotation.w, std::cos(turn * 0.5f), 1e-5f) << c.target;
    }
    // The simulation wheel leaves the table's entities alone.
    wheel.Update();
    CRouletteTaskWheel sim(1);
    sim.ball.centre = {0.1f, 0.1f, 0.1f, 0.0f};
    sim.Update();
    scene->ball->GetPosition(&at);
    EXPECT_EQ(at.x, 0.3f);
}

}  // namespace

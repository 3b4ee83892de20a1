/*
 * Steps pigeons and crows with the player placed at chosen distances and checks how they run,
 * flee, fly, perch and switch between these. The chips draw from a global random state, so a test
 * whose numbers depend on a draw seeds it and may repeat the arithmetic. One fixture covers birds
 * without perches; the other adds path groups whose nodes serve as perches, and installs and
 * removes the body and owner itself. A null root chip means that the bird's behaviour has ended.
 */
#include "src/wanderer/bird_chips.h"

#include <cmath>

#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/path_graph.h"
#include "tests/src/wanderer/animal_chip_fixture.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

class BirdTest : public StreetChipTest {
protected:
    void SetUp() override {
        StreetChipTest::SetUp();
        body.autoPlay = true;
        // Motions count as already ended, so a chip waiting for one can go on without the test
        // playing it out.
        body.motionEnded = true;
    }
    // A seed whose next two draws make a flight land exactly on its point (spread 21).
    static uint32_t SeedForExactLanding() {
        // Each draw is 15 bits, so this covers every state. A second draw divisible by 21 makes
        // the product of both draws divisible too, whatever the first is. Seed 6 is the first to
        // fit: 6 gives 637, then 21504, which is 21 times 1024.
        for (uint32_t s = 0; s < 32768; ++s) {
            const uint32_t x1 = (s * 85u + 127u) & 0x7FFFu;
            const uint32_t x2 = (x1 * 85u + 127u) & 0x7FFFu;
            if (x2 % 21u == 0) return s;
        }
        return 0;
    }
};

TEST_F(BirdTest, APigeonRunsBetweenHalfAndOnePointFourAway) {
    for (uint32_t seed : {0u, 5u, 999u, 12345u, 32767u}) {
        g_Random15State = seed;
        const uint32_t x1 = (seed * 85u + 127u) & 0x7FFFu;
        const uint32_t x2 = (x1 * 85u + 127u) & 0x7FFFu;
        auto* run = Start<AIChip_HatoRun>(CreateAIChipHatoRun);
        run->Begin();
        // Seed 0 draws 127 and 10922; their product 1387094 ends in 4, so the distance is 0.4 +
        // 0.5 = 0.9. The remainder is 0 to 9, which gives the range 0.5 to 1.4. The product of two
        // 15-bit draws fits in 32 bits.
        EXPECT_FLOAT_EQ(run->m_runDistance, float((x1 * x2) % 10u) / 10.0f + 0.5f) << seed;
        EXPECT_GE(run->m_runDistance, 0.5f);
        EXPECT_LE(run->m_runDistance, 1.4f + 1e-6f);
        delete run;
    }
}

TEST_F(BirdTest, FleeSteeringBendsAwayFromThePlayersLineAndTurnsAtMostAQuarter) {
    struct Case {
        float x, z;
        int32_t heading;  // of the bird before the step
        int32_t turned;   // heading after
    };
    // The player stands at the origin facing +z.
    const Case cases[] = {
        {0, 2, 0, -2048},          // straight ahead: bent by -2048
        {2, 0, 0x4000, 0x4000 + 2048},  // on his right: bent by +2048
        {2, 0, 0, 4096},           // a larger turn is held to 4096
        {-2, 0, -0x4000, -0x4000 - 2048},
    };
    player.Place(0, 0, 0, 0);
    for (const Case& c : cases) {
        owner.Place(c.x, 0, c.z, c.heading);
        BirdFleeSteer(&owner);
        // The cast wraps the difference to 16 bits, so -18432 and 47104 count as the same heading;
        // 2 units are left for rounding.
        EXPECT_NEAR(int16_t(owner.GetAngle() - c.turned), 0, 2) << c.x << " " << c.z;
    }
}

TEST_F(BirdTest, AFlightOfTenPeaksTwoAboveTheLineAtHalfDistanceAndLands) {
    struct Case {
        float playerZ;
        bool cue;
    };
    // The flight is the same in both rounds; the player's distance, 3 or 30, decides whether the
    // cue plays.
    for (const Case& c : {Case{3.0f, true}, Case{30.0f, false}}) {
        body.cues.clear();
        body.queued.clear();
        player.Place(0, 0, c.playerZ, 0);
        owner.Place(0, 0, 0, 0);
        // Reseeded for each round, because the landing point is otherwise scattered around the
        // target and the distance would not be exactly 10.
        g_Random15State = SeedForExactLanding();
        auto* fly = Start<AIChip_HatoFly>(CreateAIChipHatoFly);
        fly->BeginToPoint(EntityVec4{0, 0, 10, 1});
        ASSERT_FLOAT_EQ(fly->m_landing.z, 10.0f);
        ASSERT_FLOAT_EQ(fly->m_totalDistance, 10.0f);
        EXPECT_FLOAT_EQ(fly->m_speed, 0.2f);
        Run(fly);
        float peak = 0.0f, peakAt = 0.0f;
        // Ten units at 0.2 a step take about 50 steps; the bound of 200 stops a flight that does
        // not end.
        for (int i = 0; i < 200 && Root() != nullptr; ++i) {
            Step();
            EntityVec4 p;
            owner.GetPosition(&p);
            if (p.y > peak) {
                peak = p.y;
                peakAt = p.z;
            }
        }
        EXPECT_EQ(Root(), nullptr);
        EXPECT_NEAR(peak, 2.0f, 1e-3f);
        EXPECT_NEAR(peakAt, 5.2f, 0.01f);  // set at the step that started from half distance
        EntityVec4 end;
        owner.GetPosition(&end);
        EXPECT_FLOAT_EQ(end.z, 10.0f);
        EXPECT_FLOAT_EQ(end.y, 0.0f);
        EXPECT_EQ(body.Count(kHatoTakeOff), 1);
        ASSERT_EQ(body.cues.size(), c.cue ? 1u : 0u);
        if (c.cue) {
            EXPECT_EQ(body.cues[0].cue, 0u);
            EXPECT_EQ(body.cues[0].flags, 0x100u);
            EXPECT_EQ(body.cues[0].category, 3);
        }
    }
}

TEST_F(BirdTest, TheFlightHeightAddsOrTakesTheHeightDifferenceAlongTheWay) {
    struct Case {
        float progress, difference;
        bool startBelow;
        float want;
    };
    // The arc adds 2 at half way and nothing at either end. The height difference is spread over
    // the progress, taken off or, when starting below, added: at 0.5 with a difference of 3 that
    // is 2 - 1.5 = 0.5 or 2 + 1.5 = 3.5.
    const Case cases[] = {
        {0.5f, 0.0f, false, 2.0f}, {0.0f, 3.0f, false, 0.0f}, {1.0f, 3.0f, false, -3.0f},
        {0.5f, 3.0f, false, 0.5f}, {0.5f, 3.0f, true, 3.5f},  {1.0f, 3.0f, true, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AIChip_HatoFly::FlightHeight(0.0f, c.progress, c.difference, c.startBelow), c.want, 1e-4f)
            << c.progress << " " << c.difference;
}

TEST_F(BirdTest, APigeonWithoutAPerchRunsOffAndWalksAgainAtOnce) {
    player.Place(0, 0, 0.3f, 0);  // within 5, and so close that the run ends at once
    auto* hato = Start<AIChip_Hato>(CreateAIChipHato);
    hato->Begin(0);
    // The walker flag is set by Begin, before the chip has run a step.
    EXPECT_NE(owner.m_statusWord & kBirdWalkerFlag, 0u);
    Run(hato);
    Step();
    ASSERT_NE(hato->m_childB.chip, nullptr);
    EXPECT_EQ(hato->m_childB.chip->m_kind, kAIChipKindHatoWalk);
    Step();  // the range watch sees the player near and ends
    ASSERT_NE(hato->m_childB.chip, nullptr);
    Step();  // the watch has ended: the walk goes, the run starts
    // Walk and run sit in different child slots, so the change shows as B emptying while A holds
    // the run.
    EXPECT_EQ(hato->m_childB.chip, nullptr);
    ASSERT_NE(hato->m_childA.chip, nullptr);
    EXPECT_EQ(hato->m_childA.chip->m_kind, kAIChipKindHatoRun);
    Step(3);  // the run ends, no perch: walking again
    ASSERT_NE(hato->m_childB.chip, nullptr);
    EXPECT_EQ(hato->m_childB.chip->m_kind, kAIChipKindHatoWalk);
    EXPECT_EQ(hato->State(), 29u);
}

TEST_F(BirdTest, AFlightToAMissingPerchHasNoLengthAndLandsWhereItStarts) {
    owner.Place(2, 1, 3, 0);
    auto* fly = Start<AIChip_HatoFly>(CreateAIChipHatoFly);
    // No path group has this id, so there is no perch to fly to. Starting at height 1 shows that
    // the landing keeps the bird's own position instead of dropping it to 0.
    fly->BeginToPerch(0x12345678);
    EXPECT_FLOAT_EQ(fly->m_totalDistance, 0.0f);
    Run(fly);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST_F(BirdTest, ACrowWatchesForEverOrRunsEachTimeThePlayerComesWithinThree) {
    // Begun with 0 the crow keeps its watch child; begun with 1, as below, it waits for the player
    // and then runs.
    auto* watcher = Start<AIChip_Karasu>(CreateAIChipKarasu);
    watcher->Begin(0);
    Run(watcher);
    Step(5);
    ASSERT_NE(watcher->m_child.chip, nullptr);
    EXPECT_EQ(watcher->m_child.chip->m_kind, kAIChipKindKarasuWatch);
    EXPECT_EQ(watcher->State(), 27u);

    auto* runner = Start<AIChip_Karasu>(CreateAIChipKarasu);
    runner->Begin(1);
    Run(runner);
    // 3.5 lies outside the limit of three and starts nothing; 2.5 lies inside and starts the run
    // in a single step.
    player.Place(0, 0, 3.5f, 0);
    Step(3);
    EXPECT_EQ(runner->m_child.chip, nullptr);
    player.Place(0, 0, 2.5f, 0);
    Step();
    ASSERT_NE(runner->m_child.chip, nullptr);
    EXPECT_EQ(runner->m_child.chip->m_kind, kAIChipKindKarasuRun);
    // The run child exists now but has not had a step of its own, so its walk entry appears one
    // step later.
    EXPECT_EQ(body.walkEntries.size(), 0u);
    Step();
    EXPECT_EQ(body.walkEntries, std::vector<int32_t>{kBirdRunEntry});
    player.Place(0, 0, 5.0f, 0);  // 5 away: the run ends, the crow waits for him again
    Step(2);
    EXPECT_EQ(runner->m_child.chip, nullptr);
    EXPECT_EQ(runner->State(), 43u);
}

// ---- perches on a path group

class BirdPerchTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        // The random state is global; it is saved here and put back in TearDown, so draws made in
        // these tests do not carry over into others.
        m_random = g_Random15State;
        SetReactBody(&body);
        body.player = &player;
        player.Place(0, 0, 0, 0);
        bird.Place(0, 0, 1, 0);
        AIChipRunner::SetCurrentOwner(&bird);
    }
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(nullptr);
        // The body is a member of this fixture, so the global pointer to it must go before the
        // fixture does.
        SetReactBody(nullptr);
        g_Random15State = m_random;
        PathWorldTest::TearDown();
    }
    StreetRecordingBody body;
    ReactTestHuman player;
    ReactTestHuman bird;
    uint32_t m_random = 0;
};

TEST_F(BirdPerchTest, PerchesAreTheNodesFarthestFromAndNearestToThePlayer) {
    // Measured from the player at the origin, the nodes lie 3, 6 and 9 away over the ground, so
    // neither the nearest nor the farthest is the middle one.
    PathGroup* group = MakeGroup(1);
    group->SetIdFromValue(0x07000042);
    PathNode* near = MakeNode(group, 3, 0, 0);
    MakeNode(group, 6, 0, 0);
    PathNode* far = MakeNode(group, 0, 2, -9);
    EXPECT_EQ(BirdPerchNode(&bird, 0x07000042, EntityVec4{}, true), far);
    EXPECT_EQ(BirdPerchNode(&bird, 0x07000042, EntityVec4{}, false), near);

    auto* fly = static_cast<AIChip_HatoFly*>(CreateAIChipHatoFly());
    fly->BeginToPerch(0x07000042);
    // Within 1.4 of the farthest node, at its height.
    EXPECT_LE(std::sqrt(StreetGround2(fly->m_landing, far->Position())), 1.4f + 1e-5f);
    EXPECT_FLOAT_EQ(fly->m_landing.y, 2.0f);
    // The landing is at height 2 and the bird starts at 0.
    EXPECT_FLOAT_EQ(fly->m_heightDifference, 2.0f);
    EXPECT_FLOAT_EQ(fly->m_speed, 0.1f);
    delete fly;

    auto* watch = static_cast<AIChip_HatoWatch*>(CreateAIChipHatoWatch());
    watch->Begin(0x07000042);
    // The watched perch is the node nearest to the player, at x 3, whereas the flight above chose
    // the farthest one.
    EXPECT_FLOAT_EQ(watch->m_perch.x, 3.0f);
    delete watch;

    // A group without nodes: no perch, a flight of no length.
    PathGroup* empty = MakeGroup(1);
    empty->SetIdFromValue(0x07000043);
    EXPECT_EQ(BirdPerchNode(&bird, 0x07000043, EntityVec4{}, true), nullptr);
    auto* still = static_cast<AIChip_HatoFly*>(CreateAIChipHatoFly());
    still->BeginToPerch(0x07000043);
    EXPECT_FLOAT_EQ(still->m_totalDistance, 0.0f);
    delete still;
}

TEST_F(BirdPerchTest, AWatchingPigeonFliesBackWhenThePlayerLeavesAndAwayWhenHeComes) {
    PathGroup* group = MakeGroup(1);
    group->SetIdFromValue(0x07000044);
    MakeNode(group, 0, 0, 2);
    MakeNode(group, 0, 0, -8);
    body.motionEnded = true;
    struct Case {
        float playerZ;
        uint32_t state;  // after the first watching step
        bool ends;       // after the flight
    };
    // Player 12 from the perch at (0, 0, 2): fly back to it and end; within 5 of the bird: fly to the far perch.
    for (const Case& c : {Case{14.0f, 31, true}, Case{4.0f, 32, false}}) {
        // With the player at 14 the perch at z 2 is 12 away from him. At 4 he is 3 from the bird
        // at z 1, and the far perch is the node at z -8. In both cases the node at z 2 is nearest
        // to him when the watch begins.
        player.Place(0, 0, c.playerZ, 0);
        bird.Place(0, 0, 1, 0);
        AIChipRunner::SetCurrentOwner(&bird);
        auto* watch = static_cast<AIChip_HatoWatch*>(CreateAIChipHatoWatch());
        watch->Begin(0x07000044);
        EXPECT_FLOAT_EQ(watch->m_perch.z, 2.0f);
        bird.StartAIChip(watch);
        StepStreetHuman(&bird);
        EXPECT_EQ(watch->State(), c.state) << c.playerZ;
        ASSERT_NE(GetRootAIChip(&bird), nullptr);
        EXPECT_EQ(GetRootAIChip(&bird)->m_kind, kAIChipKindHatoFly) << c.playerZ;
        player.Place(0, 0, 7.5f, 0);  // between the two: neither rule
        // Runs until the flight hands back to the watch or no chip is left; the bound of 300 keeps
        // a flight that does not end from hanging the test.
        for (int i = 0; i < 300 && GetRootAIChip(&bird) != watch && GetRootAIChip(&bird) != nullptr; ++i)
            StepStreetHuman(&bird);
        // One more step lets the watch act on the finished flight: after flying back it ends,
        // after fleeing it goes on watching.
        StepStreetHuman(&bird);
        EXPECT_EQ(GetRootAIChip(&bird) == nullptr, c.ends) << c.playerZ;
        // In the second case the watch is still running, so it is released before the bird is used
        // again.
        EnsureWandererTranslator(&bird)->Release();
    }
}

}  // namespace

/*
 * Runs the referee that holds both boats of the chase, one frame per Update, and reads the outcome
 * from positions, hit points and flags. The boats must be created first, then given limits and
 * placed; Update then settles rams, aim, attacks, the escape distance and, when an obstacle
 * manager is passed, obstacle hits. The first argument matters: attack cases pass a listener, the
 * others pass null. Later groups cover loading the route and starting from it, queries with no
 * boats, and obstacles whose damage factors come through the global action manager.
 */
#include "src/minigame/32BoatChase/mgbc_boat_man.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/minigame/32BoatChase/mgbc_gauge_distance.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "src/sixaxis_listener.h"
#include "tests/support/boat_chase_course_writer.h"

namespace {

// A referee with both boats placed by hand, still (no speed, no acceleration), hit points 100 each.
class MgBcReferee : public ::testing::Test {
protected:
    // With both speed limits at zero the boats do not drive off during Update, so any change of
    // position comes from the referee's own pushing. Equal hit points and maximum make 100 the
    // upper clamp in the damage tests.
    void SetUp() override {
        man.CreatePlayerBoat();
        man.CreateEnemyBoat();
        // The casts give the braced list one element type; a player pointer and an enemy pointer
        // side by side would not deduce.
        for (CMgBcBoatBase* b : {static_cast<CMgBcBoatBase*>(man.GetPlayer()), static_cast<CMgBcBoatBase*>(man.GetEnemy())}) {
            b->m_maxSpeed = 0.0f;
            b->m_minSpeed = 0.0f;
            b->m_hp = b->m_maxHp = 100;
        }
    }
    // Heading 0 faces +z for both boats, so a larger z means further ahead and x is the sideways
    // offset. Both sit at height 0, which makes the distance between them purely horizontal.
    void Place(float playerX, float playerZ, float enemyX, float enemyZ) {
        const float p[4] = {playerX, 0, playerZ, 0}, e[4] = {enemyX, 0, enemyZ, 0};
        man.GetPlayer()->SetPose(p, 0);
        man.GetEnemy()->SetPose(e, 0);
    }
    float Gap() const {
        const float* p = man.GetPlayer()->m_position;
        const float* e = man.GetEnemy()->m_position;
        return std::sqrt((p[0] - e[0]) * (p[0] - e[0]) + (p[1] - e[1]) * (p[1] - e[1]) + (p[2] - e[2]) * (p[2] - e[2]));
    }
    bc_rider_test::RiderMotions motions;  // before the boats: their riders get motions
    CMgBcBoatMan man;
    CSIXAXISListener listener{"MgBcReferee"};  // not attached: attacks run, the pad reads nothing
};

TEST_F(MgBcReferee, BoatsCloserThanFourUnitsArePushedApartToExactlyFour) {
    Place(3.99f, 0.0f, 0.0f, 0.0f);
    man.Update(nullptr, nullptr);
    // Set exactly 4 units out, then the first frame of the 15-frame push (0.1 × 4) moves it on.
    EXPECT_NEAR(man.GetPlayer()->m_position[0], 4.0f + 0.4f, 1e-5f);
    // The enemy's own Update spends this flag when its rider reels, so it is read straight after
    // the frame that raised it.
    EXPECT_NE(man.GetEnemy()->m_enemyFlags & kBcEnemyRammed, 0u);
}

// The ram distance is a strict limit: 3.99 collides, 4.0 does not. Both coordinates are exact in
// floating point, so no rounding can tip the comparison.
TEST(MgBcRam, BoatsExactlyFourUnitsApartAreLeftAlone) {
    CMgBcBoatMan man;
    man.CreatePlayerBoat();
    man.CreateEnemyBoat();
    for (CMgBcBoatBase* b : {static_cast<CMgBcBoatBase*>(man.GetPlayer()), static_cast<CMgBcBoatBase*>(man.GetEnemy())})
        b->m_maxSpeed = b->m_minSpeed = 0.0f;
    const float p[4] = {4.0f, 0, 0, 0}, e[4] = {0, 0, 0, 0};
    man.GetPlayer()->SetPose(p, 0);
    man.GetEnemy()->SetPose(e, 0);
    man.Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[0], 4.0f);
    EXPECT_EQ(man.GetEnemy()->m_enemyFlags & kBcEnemyRammed, 0u);
}

TEST_F(MgBcReferee, BoatsOnTheVerySamePointAreLeftWhereTheyAre) {
    Place(5.0f, 5.0f, 5.0f, 5.0f);
    man.Update(nullptr, nullptr);
    // The offset between the boats has zero length here, and normalizing it would divide zero by
    // zero. The resulting NaN would spread through the position, which is what the finite check
    // catches.
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(man.GetPlayer()->m_position[c])) << c;
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[0], 5.0f);
    EXPECT_EQ(man.GetEnemy()->m_enemyFlags & kBcEnemyRammed, 0u);
}

// The gauge is the distance over 100, capped at one: 99.9 gives 0.999 and 250 gives 1 instead of
// 2.5. The order of the placements matters because the flag latches: the case below the limit has
// to come first, and the return to 10 units last.
TEST_F(MgBcReferee, TheEscapeFlagRisesAtExactlyOneHundredUnitsAndTheGaugeStopsAtOne) {
    Place(0.0f, 0.0f, 0.0f, 99.9f);
    man.Update(nullptr, nullptr);
    EXPECT_FALSE(man.HasEscaped());
    EXPECT_NEAR(man.GetDistanceGauge()->GetDistance(), 0.999f, 1e-5f);
    Place(0.0f, 0.0f, 0.0f, 100.0f);
    man.Update(nullptr, nullptr);
    EXPECT_TRUE(man.HasEscaped());
    Place(0.0f, 0.0f, 0.0f, 250.0f);
    man.Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(man.GetDistanceGauge()->GetDistance(), 1.0f);
    Place(0.0f, 0.0f, 0.0f, 10.0f);
    man.Update(nullptr, nullptr);
    EXPECT_TRUE(man.HasEscaped());  // never cleared during a race
}

TEST_F(MgBcReferee, TheEnemyAttackLandsOnlyWithItsRequestAndBehindItsBoat) {
    // Ranges are compared squared, so 400 means 20 units and a player 10 units away (100) is well
    // inside. Damage is a signed change added to the hit points: 100 with -30 leaves 70.
    man.GetEnemy()->m_attackRangeSquared = 400.0f;
    man.GetEnemy()->m_attackDamage = -30;
    struct Case {
        float playerZ;
        int32_t countdown;  // the enemy's attack countdown: 0 fires this frame, -1 is off, above 0 still runs
        int32_t wantHp;
        bool wantAim;
    };
    // The enemy heads +z: the player at -10 is behind it, at +10 ahead.
    constexpr Case kCases[] = {{-10.0f, -1, 100, true}, {-10.0f, 0, 70, true}, {10.0f, 0, 100, false}, {-10.0f, 2, 100, true}};
    for (const Case& c : kCases) {
        Place(0.0f, c.playerZ, 0.0f, 0.0f);
        // Refilled for each case, so the loss from one hit is not carried into the next
        // expectation.
        man.GetPlayer()->m_hp = 100;
        // The countdown is what requests the strike. At 0 it fires in this Update, but the player
        // ahead of the boat still loses nothing, because the aim test fails; at 2 the aim holds
        // and the hit points stay, because the timer has not run out.
        man.GetEnemy()->m_attackCountdown = c.countdown;
        man.Update(&listener, nullptr);
        EXPECT_EQ(man.GetPlayerHp(), c.wantHp) << c.playerZ << " " << c.countdown;
        EXPECT_EQ(man.GetEnemy()->IsInAimRange(), c.wantAim) << c.playerZ << " " << c.countdown;
    }
}

// From 50, a change of -500 stops at 0 and one of +500 stops at the maximum of 100, so both ends
// of the clamp are covered.
TEST_F(MgBcReferee, AttackDamageIsClampedToTheHitPointRange) {
    man.GetEnemy()->m_attackRangeSquared = 400.0f;
    for (int32_t damage : {-500, 500}) {
        Place(0.0f, -10.0f, 0.0f, 0.0f);
        man.GetEnemy()->m_attackCountdown = 0;
        man.GetPlayer()->m_hp = 50;
        man.GetEnemy()->m_attackDamage = damage;
        man.Update(&listener, nullptr);
        EXPECT_EQ(man.GetPlayerHp(), damage < 0 ? 0 : 100) << damage;
    }
}

// Being ahead is a strict test: an enemy at (10, 0) has no forward component and is out of aim
// although it is within 20 units. Inside the aim, the angle picks the side: (5, 5.1) is about 44
// degrees off the bow and still counts as ahead (0), while (8, 2) is about 76 degrees off and
// gives 1 on the +x side, or 2 when mirrored.
TEST_F(MgBcReferee, ThePlayerAimsByTheSideTheEnemyIsOnAndNotAtOneExactlyBeside) {
    man.GetPlayer()->m_attackRangeSquared = 400.0f;
    struct Case {
        float enemyX, enemyZ;
        bool inRange;
        int32_t side;
    };
    // The player heads +z from the origin.
    constexpr Case kCases[] = {{0.0f, 10.0f, true, 0}, {5.0f, 5.1f, true, 0}, {8.0f, 2.0f, true, 1},
                               {-8.0f, 2.0f, true, 2}, {10.0f, 0.0f, false, 0}, {0.0f, -10.0f, false, 0}};
    for (const Case& c : kCases) {
        Place(0.0f, 0.0f, c.enemyX, c.enemyZ);
        // Side and range are reset before each case, so a value left from the previous one cannot
        // satisfy the check.
        man.GetPlayer()->SetAimSide(0);
        man.GetPlayer()->GetRider()->SetMotionId(kBcMotionDrive);  // the side is taken while driving
        man.GetPlayer()->SetInAimRange(false);
        man.Update(&listener, nullptr);
        EXPECT_EQ(man.GetPlayer()->IsInAimRange(), c.inRange) << c.enemyX << " " << c.enemyZ;
        if (c.inRange) { EXPECT_EQ(man.GetPlayer()->GetAimSide(), c.side) << c.enemyX << " " << c.enemyZ; }
    }
}

TEST(MgBcRoute, LoadsSwappedPointsAndRefusesCountsTheTableCannotHold) {
    CMgBcBoatMan man;
    zelk_test::BoatChaseRoutePointSpec a, b;
    a.position[0] = 3.5f;
    a.heading = 0x4000;
    b.position[2] = -7.0f;
    b.length = 2.0f;
    std::string course = zelk_test::WriteBoatChaseCourse({a, b}, 0);
    // LoadRoute takes the point records alone, so the 32 bytes in front of them are cut off.
    std::vector<uint8_t> points(course.begin() + 32, course.end());
    ASSERT_TRUE(man.LoadRoute(points.data(), 2));
    ASSERT_EQ(man.GetRoute().count, 2);
    EXPECT_FLOAT_EQ(man.GetRoute().points[0].position[0], 3.5f);
    EXPECT_EQ(man.GetRoute().points[0].heading, 0x4000);
    EXPECT_FLOAT_EQ(man.GetRoute().points[1].position[2], -7.0f);
    EXPECT_FLOAT_EQ(man.GetRoute().points[1].lengthSquared, 4.0f);

    // The count of 1 is valid by itself, so the refusal comes from the null pointer.
    EXPECT_FALSE(man.LoadRoute(nullptr, 1));
    EXPECT_EQ(man.GetRoute().count, 2);  // a null pointer leaves the table
    // The buffer really holds 257 records of 48 bytes, so the refusal of 257 rests on the table's
    // capacity and not on short data. A refused load keeps the earlier two points, whereas a count
    // of 0 is accepted and empties the route.
    std::vector<uint8_t> big(48 * 257, 0);
    EXPECT_FALSE(man.LoadRoute(big.data(), 257));
    EXPECT_FALSE(man.LoadRoute(big.data(), -1));
    EXPECT_EQ(man.GetRoute().count, 2);
    EXPECT_TRUE(man.LoadRoute(big.data(), 0));
    EXPECT_EQ(man.GetRoute().count, 0);
}

// The point lies at x 100 facing +x, a quarter turn (0x4000). The player starts 50 units behind it
// and the enemy 30, which puts the enemy 20 ahead. The point's height of 55 is ignored: the boats
// sit 0.1 below the given sea level of 2.
TEST(MgBcRoute, TheBoatsStartBehindPointZeroOnTheSea) {
    CMgBcBoatMan man;
    man.CreatePlayerBoat();
    man.CreateEnemyBoat();
    zelk_test::BoatChaseRoutePointSpec p;
    p.position[0] = 100.0f;
    p.position[1] = 55.0f;
    p.direction[0] = 1.0f;
    p.direction[2] = 0.0f;
    p.heading = 0x4000;
    std::string course = zelk_test::WriteBoatChaseCourse({p}, 0);
    std::vector<uint8_t> points(course.begin() + 32, course.end());
    ASSERT_TRUE(man.LoadRoute(points.data(), 1));
    man.PlaceAtStart(2.0f);
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[0], 50.0f);
    EXPECT_FLOAT_EQ(man.GetEnemy()->m_position[0], 70.0f);
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[1], 1.9f);
    EXPECT_EQ(man.GetEnemyHeading(), 0x4000);
}

TEST(MgBcRoute, QueriesOfAbsentBoatsAnswerZero) {
    CMgBcBoatMan man;
    // Filled with ones so that the zero read back must have been written by the call.
    float at[4] = {1, 1, 1, 1};
    man.GetPlayerPosition(at);
    EXPECT_EQ(at[0], 0.0f);
    EXPECT_EQ(man.GetEnemyHp(), 0);
    EXPECT_FALSE(man.IsPlayerBoosting());
    man.Update(nullptr, nullptr);  // nothing to move
    EXPECT_TRUE(man.IsReady());
}

}  // namespace

#include "engine/collision/primitive_pool.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/support/boat_chase_block_writer.h"

namespace {

// The player's boat against one obstacle of the obstacle manager, loaded from a course record 2 units to
// the boat's side; the game action holds the damage factors (250 for kind 3).
class MgBcObstacleHit : public ctt::CollisionWorldTest {
protected:
    // The action manager has to be reachable through the global before the game action is created,
    // and the parameters have to be read before an obstacle test loads its hit factors.
    void SetUp() override {
        CollisionWorldTest::SetUp();
        g_pActionManager = &actions;
        auto* game = dynamic_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
        ASSERT_NE(game, nullptr);
        zelk_test::BoatChaseParamSpec entry;
        // Clearing all factors first leaves one damaging kind, so a hit on any other kind costs
        // nothing.
        for (int32_t& f : entry.blockFactors) f = 0;
        entry.blockFactors[eBcBlockLineSignS] = 250;
        const std::string params = zelk_test::WriteBoatChaseParams({entry});
        game->OnParamFile(params.data(), uint32_t(params.size()));
        man.CreatePlayerBoat();
        man.CreateEnemyBoat();
        for (CMgBcBoatBase* b : {static_cast<CMgBcBoatBase*>(man.GetPlayer()), static_cast<CMgBcBoatBase*>(man.GetEnemy())}) {
            b->m_maxSpeed = b->m_minSpeed = 0.0f;
            b->m_hp = b->m_maxHp = 100;
        }
        // 50 units away, the enemy is beyond ramming distance and short of the escape distance, so
        // it does not disturb the obstacle result.
        const float e[4] = {0, 0, 50, 0};
        man.GetEnemy()->SetPose(e, 0);
        const float p[4] = {0, 0, 0, 0};
        man.GetPlayer()->SetPose(p, 0);
    }
    void TearDown() override {
        // The actions are destroyed while the global still points at their manager.
        actions.DestroyAll();
        g_pActionManager = nullptr;
        CollisionWorldTest::TearDown();
    }
    void LoadObstacle(int32_t kind) {
        zelk_test::BoatChaseBlockSpec spec;
        spec.position[0] = 2.0f;
        spec.kind = kind;
        std::string bytes = zelk_test::WriteBoatChaseBlocks({spec});
        ASSERT_TRUE(blocks.Load(bytes.data(), 1));
        // The factors are fetched from the game action after the obstacle is in place; the damage
        // test depends on this call.
        blocks.LoadHitFactors();
    }
    // Held as a member because the fixture object itself is allocated on the heap by the test
    // framework; this type is too large for the stack.
    CActionManager actions;
    CMgBcBoatMan man;
    CMgBcBlockMan blocks;
};

TEST_F(MgBcObstacleHit, AHardObstaclePushesTheBoatOutAndADamagingOneCostsClampedHitPoints) {
    LoadObstacle(eBcBlockLineSignS);
    CMgBcBoatPlayer* player = man.GetPlayer();
    // Equal limits pin the speed at 1.4, replacing the zero from SetUp.
    player->m_maxSpeed = player->m_minSpeed = 1.4f;  // a hit at full strength
    man.Update(nullptr, &blocks);
    EXPECT_EQ(blocks.GetBlock(0)->m_hitCooldown, kBcBlockHitCooldown);
    // The obstacle stands at x 2, so the push goes toward negative x. The factor of 250 exceeds
    // the 100 hit points, and the result stops at 0.
    EXPECT_LT(player->m_position[0], -0.2f);  // out of the box's reach, y kept
    EXPECT_FLOAT_EQ(player->m_position[1], 0.0f);
    EXPECT_EQ(man.GetPlayerHp(), 0);
}

TEST_F(MgBcObstacleHit, ASoftObstacleLeavesTheBoatWhereItIsAndWithoutDamageCostsNothing) {
    LoadObstacle(eBcBlockDrum);
    man.Update(nullptr, &blocks);
    EXPECT_EQ(blocks.GetBlock(0)->m_hitCooldown, kBcBlockHitCooldown);
    // The drum registers the hit by starting its cooldown and sinking by one unit, while the boat
    // gets no push.
    EXPECT_FLOAT_EQ(blocks.GetBlock(0)->m_sinkOffset, -1.0f);
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[0], 0.0f);
    EXPECT_EQ(man.GetPlayerHp(), 100);
}

// One boat right above the other: within four units, but with no line along the water to push along.
TEST_F(MgBcReferee, ABoatRightAboveTheOtherIsNotPushed) {
    // The boats are 2 units apart, so a check for zero distance would not catch this case. The
    // horizontal part of the offset is what vanishes, and a push direction made from it would
    // again be a division by zero.
    const float p[4] = {5.0f, 2.0f, 5.0f, 0}, e[4] = {5.0f, 0, 5.0f, 0};
    man.GetPlayer()->SetPose(p, 0);
    man.GetEnemy()->SetPose(e, 0);
    man.Update(nullptr, nullptr);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(man.GetPlayer()->m_position[c])) << c;
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[0], 5.0f);
    EXPECT_FLOAT_EQ(man.GetPlayer()->m_position[2], 5.0f);
    EXPECT_NEAR(man.GetPlayer()->m_position[1], 2.0f, 1e-5f) << "not dropped onto the other boat";
    EXPECT_EQ(man.GetEnemy()->m_enemyFlags & kBcEnemyRammed, 0u);
}

}  // namespace

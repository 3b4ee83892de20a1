// The street traffic: lanes and their paths, spawning, speed, steering, bumps and travel of one car.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/angle.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/pop_fixture.h"

namespace {

class StreetCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        pop_test::ResetTraffic();
        g_Random15State = 1234;
        FrameDoubleStep = 0;
    }
    void TearDown() override {
        FrameDoubleStep = 0;
        pop_test::ResetTraffic();
    }
};

// A straight lane from (0, 0, 0) along +z.
void StraightCarLane(CarLane& lane, float length) {
    const float s[4] = {0, 0, 0, 0};
    const float e[4] = {0, 0, length, 0};
    lane.SetEnds(s, e);
}

TEST_F(StreetCarTest, WaypointsCutFlatCornersAndKeepTheirHeadingsUnwrapped) {
    struct Case {
        const char* what;
        float end[3];   // lane from the origin to here
        float to[3];    // the waypoint from the lane's end to here
        float length;   // expected segment length
        int32_t heading;
    };
    // A right-angle bend on flat ground is cut by (1 - cos 90) x 30; a steep one is not; the heading just
    // past a full turn keeps counting instead of wrapping.
    const Case cases[] = {
        {"flat bend", {0, 0, 100}, {100, 0, 100}, 100.0f - 30.0f, 0x4000},
        {"steep bend", {0, 0, 100}, {100, 20, 100}, std::sqrt(100.0f * 100.0f + 20.0f * 20.0f), 0x4000},
        {"straight on", {0, 0, 100}, {0, 0, 150}, 50.0f, 0},
        {"past a full turn", {-10, 0, 100}, {10, 0, 200}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        CarLane lane;
        const float s[4] = {0, 0, 0, 0};
        const float e[4] = {c.end[0], c.end[1], c.end[2], 0};
        const float to[4] = {c.to[0], c.to[1], c.to[2], 0};
        lane.SetEnds(s, e);
        lane.AddWaypoint(e, to, 100, 0);
        ASSERT_NE(lane.waypoints, nullptr) << c.what;
        const CarWaypoint& w = *lane.waypoints;
        if (std::string(c.what) == "past a full turn") {
            // The lane heads just left of +z (a yaw near 0x10000); the waypoint just right of it.
            EXPECT_GT(lane.heading, 0xF000) << c.what;
            EXPECT_GT(w.heading, 0x10000) << c.what;
            EXPECT_LT(w.heading - lane.heading, 0x2000) << c.what;
            continue;
        }
        EXPECT_NEAR(w.length, c.length, 1e-3f) << c.what;
        EXPECT_NEAR(w.heading, c.heading, 2) << c.what;
        EXPECT_EQ(w.chance, 100) << c.what;
    }
}

TEST_F(StreetCarTest, TheDistrictLanesFollowTheirTable) {
    auto geometry = std::make_unique<CStagePartsCarGeometry>();
    int32_t waypointCounts[kStreetLaneCount] = {};
    for (int32_t i = 0; i < kStreetLaneCount; ++i)
        for (const CarWaypoint* w = geometry->lanes[i].waypoints; w != nullptr; w = w->next) ++waypointCounts[i];
    const int32_t expected[kStreetLaneCount] = {2, 2, 2, 1, 1, 1, 6, 4, 2, 2, 2, 2, 0, 0, 1, 1, 0, 0};
    for (int32_t i = 0; i < kStreetLaneCount; ++i) {
        EXPECT_EQ(waypointCounts[i], expected[i]) << i;
        EXPECT_EQ(geometry->lanes[i].mainRoad, i < 6 ? 1 : 0) << i;
        EXPECT_EQ(geometry->lanes[i].slopeFlag, i == 12 || i == 13 || i == 16 || i == 17 ? 0 : 1) << i;
    }
    // Lane 3 runs towards -x; lane 0 climbs its first segment from -3.5 to 0.
    EXPECT_NEAR(geometry->lanes[3].heading, 0xC000, 2);
    EXPECT_NEAR(geometry->lanes[0].waypoints->slope, 3.5f / (194.28f - 127.25f), 1e-4f);
    EXPECT_EQ(g_StreetTraffic.headlightEffectId, kStreetCarHeadlightEffect);
}

TEST_F(StreetCarTest, LanesSpawnOnlyNearThePlayerWithRoomAndTime) {
    struct Case {
        const char* what;
        float playerSide;   // the player's distance across the lane's end
        float playerAlong;  // and along the lane's direction
        int32_t cars;
        int32_t countdown;
        float lastCarZ;     // -1: no last car
        int32_t spawn;
        int32_t countdownAfter;  // -1: drawn anew (240-419)
    };
    const Case cases[] = {
        {"near", 150, 0, 0, 0, -1, 1, -1},
        {"far to the side", 161, 0, 0, 0, -1, 0, 0},
        {"far to the other side", -161, 0, 0, 0, -1, 0, 0},
        {"far along the lane only", 0, 500, 0, 0, -1, 1, -1},
        {"eight cars", 0, 0, 8, 0, -1, 0, 0},
        {"seven cars", 0, 0, 7, 0, -1, 1, -1},
        {"still counting down", 0, 0, 0, 5, -1, 0, 4},
        {"countdown runs out now", 0, 0, 0, 1, -1, 1, -1},
        {"last car too close to the start", 0, 0, 1, 0, 17.9f, 0, 0},
        {"last car clear of the start", 0, 0, 1, 0, 18.1f, 1, -1},
    };
    pop_test::PlayerAt player(0, 0, 0);
    for (const Case& c : cases) {
        CarLane lane;
        StraightCarLane(lane, 100);  // the side axis is x
        player.MoveTo(c.playerSide, 0, 100 + c.playerAlong);
        lane.carCount = c.cars;
        lane.spawnCountdown = c.countdown;
        CStagePartsCarInstance last;
        if (c.lastCarZ >= 0) {
            last.position[2] = c.lastCarZ;
            lane.lastCar = &last;
        }
        EXPECT_EQ(lane.ShouldSpawn(), c.spawn) << c.what;
        if (c.countdownAfter >= 0) {
            EXPECT_EQ(lane.spawnCountdown, c.countdownAfter) << c.what;
        } else {
            EXPECT_GE(lane.spawnCountdown, 240) << c.what;
            EXPECT_LT(lane.spawnCountdown, 420) << c.what;
        }
        lane.lastCar = nullptr;
    }
}

TEST_F(StreetCarTest, ASpawnedCarQueuesBehindTheLanesLastCar) {
    CarLane lane;
    StraightCarLane(lane, 100);
    CStagePartsCarInstance first, second;
    lane.SpawnCar(&first);
    lane.SpawnCar(&second);
    EXPECT_EQ(lane.carCount, 2);
    EXPECT_EQ(lane.lastCar, &second);
    EXPECT_EQ(second.ahead, &first);
    EXPECT_EQ(first.behind, &second);
    EXPECT_EQ(second.active, 1);
    EXPECT_FLOAT_EQ(second.speed, 0.5f);
    EXPECT_FLOAT_EQ(second.remaining, 100.0f);
    EXPECT_LE(std::fabs(second.position[0]), 0.25f);  // at most a quarter unit to the side
    EXPECT_EQ(second.lane, &lane);
}

TEST_F(StreetCarTest, SpawnedDriversTakeAllFourVariants) {
    // Variants 0-2 wear the loaded driver textures and 3 the mesh's own: every one of the four turns up.
    std::set<int32_t> seen;
    for (uint32_t seed = 0; seed < 16; ++seed) {
        CarLane lane;
        StraightCarLane(lane, 100);
        CStagePartsCarInstance car;
        g_Random15State = seed;
        lane.SpawnCar(&car);
        seen.insert(car.driverVariant);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3}));
}

// A car heading along +z at the origin, with a car ahead whose bumper is `gap` units away.
struct CarConvoy {
    CStagePartsCarInstance ahead, car;
    explicit CarConvoy(float bumperGap) {
        for (CStagePartsCarInstance* c : {&ahead, &car}) {
            c->active = 1;
            c->halfLength = 1.0f;
            c->halfExtents[2] = 1.0f;
        }
        car.speed = car.maxSpeed = 0.3f;
        car.gap = 2.5f;
        car.remaining = 1000.0f;
        ahead.speed = 0.2f;
        ahead.position[2] = 2.0f + bumperGap;
        car.ahead = &ahead;
    }
};

TEST_F(StreetCarTest, CarsBrakeWhenTheGapIsShorterThanTheBrakingDistance) {
    // Braking distance at 0.3 with a gap of 2.5: 0.09 / 0.006 + 2.5 = 17.5.
    struct Case {
        float gap;
        float speed;
    };
    const Case cases[] = {{17.4f, 0.297f}, {17.6f, 0.3f}, {5.0f, 0.297f}};
    for (const Case& c : cases) {
        CarConvoy convoy(c.gap);
        convoy.car.UpdateSpeed();
        EXPECT_NEAR(convoy.car.speed, c.speed, 1e-6f) << c.gap;
    }
    // A car ahead slower than 0.08 / 0.95 makes the target 0: the car slows by 0.003 a frame.
    CarConvoy crawl(1.0f);
    crawl.ahead.speed = 0.05f;
    crawl.car.speed = 0.005f;
    crawl.car.UpdateSpeed();
    EXPECT_FLOAT_EQ(crawl.car.speed, 0.0f);
}

TEST_F(StreetCarTest, TravelFollowsTheDistanceActuallyMoved) {
    for (uint8_t doubled : {uint8_t(0), uint8_t(1)}) {
        FrameDoubleStep = doubled;
        CStagePartsCarInstance car;
        car.active = 1;
        car.speed = car.maxSpeed = 0.2f;
        car.remaining = 10.0f;
        car.slope = 0.5f;
        car.UpdateSpeed();
        const float moved = doubled != 0 ? 0.4f : 0.2f;
        EXPECT_NEAR(car.position[2], moved, 1e-6f) << int(doubled);
        EXPECT_NEAR(car.position[1], moved * 0.5f, 1e-6f) << int(doubled);
        EXPECT_NEAR(car.remaining, 10.0f - moved, 1e-6f) << int(doubled);
    }
    FrameDoubleStep = 0;
}

TEST_F(StreetCarTest, SteeringIsGentleNearStraightAndNearARightAngle) {
    struct Case {
        int32_t difference;
        int32_t step;  // 1 + int(350 x 0.2 x factor)
    };
    const Case cases[] = {
        {0x300, 1 + 42},     // factor 768 / 1280 = 0.6
        {0x3600, 1 + 140},   // factor (16384 - 13824) / 1280 = 2.0
        {0x1000, 1 + 70},    // factor 1
        {0x4800, 1 + 70},    // beyond a right angle the factor would be negative: 1
        {0x4000, 1 + 70},
    };
    for (const Case& c : cases) {
        for (int32_t sign : {1, -1}) {
            CStagePartsCarInstance car;
            car.speed = 0.2f;
            car.heading = 0x8000;
            car.targetHeading = 0x8000 + sign * c.difference;
            car.Steer();
            EXPECT_EQ(car.heading, 0x8000 + sign * c.step) << std::hex << c.difference << " " << sign;
        }
    }
    // A turn that passes its target drags the target along: 1 + int(350 x 20 x 10 / 1280) = 55.
    CStagePartsCarInstance car;
    car.speed = 20.0f;
    car.targetHeading = 10;
    car.Steer();
    EXPECT_EQ(car.heading, 55);
    EXPECT_EQ(car.targetHeading, 55);
}

TEST_F(StreetCarTest, ABumpSwingsFortyThenMinusThirtyTwoAndSettles) {
    CStagePartsCarInstance car;
    car.bumpVelocity = 40;
    std::vector<int32_t> swings{40};
    int32_t lowest = 0, highest = 0;
    for (int32_t frame = 0; frame < 100 && car.bumpVelocity != 0; ++frame) {
        car.UpdateBump();
        if (car.bumpVelocity != swings.back()) swings.push_back(car.bumpVelocity);
        lowest = std::min(lowest, car.bodyPitch);
        highest = std::max(highest, car.bodyPitch);
    }
    EXPECT_EQ(swings, (std::vector<int32_t>{40, -32, 25, -20, 0}));
    EXPECT_EQ(highest, 40);
    EXPECT_EQ(lowest, -32);
    EXPECT_EQ(car.bodyPitch, 0);
}

TEST_F(StreetCarTest, AdvanceFollowsTheWaypointsItPasses) {
    CarLane lane;
    StraightCarLane(lane, 10);
    const float e[4] = {0, 0, 10, 0};
    const float a[4] = {10, 0, 20, 0};
    const float b[4] = {10, 0, 60, 0};
    lane.AddWaypoint(e, a, 100, 0);
    lane.AddWaypoint(a, b, 100, 0);
    CStagePartsCarInstance car;
    lane.SpawnCar(&car);
    car.nextWaypoint = lane.waypoints;
    car.position[0] = 0;  // no side offset, for exact figures
    // 10 to the lane's end, the whole first (cut) segment, then 12 into the second one.
    const CarWaypoint& second = *lane.waypoints->next;
    car.AdvanceBy(10.0f + lane.waypoints->length + 12.0f);
    EXPECT_EQ(car.nextWaypoint, nullptr);
    EXPECT_EQ(car.heading, second.heading);
    EXPECT_NEAR(car.remaining, second.length - 12.0f, 1e-3f);
    // A segment used up with nothing after it: the car stops instead of running the distance down forever.
    CStagePartsCarInstance stuck;
    stuck.remaining = -1.0f;
    stuck.AdvanceBy(5.0f);
    EXPECT_FLOAT_EQ(stuck.position[2], 0.0f);
    // Out of waypoints with room left, the car keeps going straight.
    CStagePartsCarInstance straight;
    straight.remaining = 3.0f;
    straight.AdvanceBy(10.0f);
    EXPECT_NEAR(straight.position[2], 10.0f, 1e-4f);
    EXPECT_GT(straight.remaining, 0.0f);
}

TEST_F(StreetCarTest, CarsGivenAHeadStartRoundABendCastTheirShadowForTheHeadingTheyEndOn) {
    CActLightManager* savedLights = g_pLightManager;
    CActionManager* savedManager = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    g_pLightManager = lights;
    // Light falling slantwise from the side: the offset turns with the car.
    lights->shadowDirection[0] = 1.0f, lights->shadowDirection[1] = -1.0f, lights->shadowDirection[2] = 0.5f;
    {
        auto body = parts_test::PartsTestMesh::WithMaterials({0x11});
        body->half_[0] = 1.0f, body->half_[1] = 0.5f, body->half_[2] = 2.0f;
        CarKind kind;
        kind.Setup(body.get(), nullptr, 1, nullptr, nullptr);
        auto geometry = std::make_unique<CStagePartsCarGeometry>();
        for (CStagePartsCarInstance& car : geometry->instances) car.AssignKind(&kind);
        // The district's first lanes run straight on and take the whole pool: the first lane becomes a
        // short run into a right-angle bend, which every car of its head start passes.
        CarLane& bend = geometry->lanes[0];
        for (CarWaypoint* w = bend.waypoints; w != nullptr;) {
            CarWaypoint* next = w->next;
            delete w;
            w = next;
        }
        bend.waypoints = nullptr;
        const float start[4] = {0, 0, 0, 0}, corner[4] = {0, 0, 10, 0}, away[4] = {500, 0, 10, 0};
        bend.SetEnds(start, corner);
        bend.AddWaypoint(corner, away, 100, 0);
        geometry->PopulateLanes();
        int32_t turned = 0;
        for (CStagePartsCarInstance& car : geometry->instances) {
            if (car.active == 0) continue;
            if (car.heading != car.lane->heading) ++turned;
            const float offset[3] = {car.shadowOffset[0], car.shadowOffset[1], car.shadowOffset[2]};
            car.UpdateShadowOffset();  // what a car standing on that heading would cast
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(offset[i], car.shadowOffset[i]) << "heading " << car.heading;
        }
        EXPECT_GT(turned, 0) << "no car passed a bend";
    }
    manager->DestroyAll();
    delete manager;
    g_pActionManager = savedManager;
    g_pLightManager = savedLights;
}

TEST_F(StreetCarTest, DespawnRelinksTheNeighboursAndTheLane) {
    CarLane lane;
    StraightCarLane(lane, 100);
    CStagePartsCarInstance a, b, c;
    lane.SpawnCar(&a);
    lane.SpawnCar(&b);
    lane.SpawnCar(&c);
    b.Despawn();
    EXPECT_EQ(c.ahead, &a);
    EXPECT_EQ(a.behind, &c);
    EXPECT_EQ(lane.carCount, 2);
    EXPECT_EQ(b.active, 0);
    c.Despawn();
    EXPECT_EQ(lane.lastCar, &a);
    EXPECT_EQ(a.behind, nullptr);
    // At the end of its path (remaining below 0, no waypoint) a driving car leaves the lane.
    a.remaining = -0.5f;
    a.nextWaypoint = nullptr;
    a.Drive();
    EXPECT_EQ(a.active, 0);
    EXPECT_EQ(lane.carCount, 0);
}

TEST_F(StreetCarTest, PassingASegmentsEndTakesTheNextWaypoint) {
    CarLane lane;
    StraightCarLane(lane, 10);
    const float e[4] = {0, 0, 10, 0};
    const float up[4] = {0, 5, 30, 0};
    lane.AddWaypoint(e, up, 100, 0);
    CStagePartsCarInstance car;
    lane.SpawnCar(&car);
    car.nextWaypoint = lane.waypoints;
    car.remaining = -0.25f;
    car.FollowPath();
    EXPECT_NEAR(car.remaining, lane.waypoints->length - 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(car.slope, 0.25f);
    EXPECT_EQ(car.nextWaypoint, nullptr);
    // The pitch leans the car back by atan(0.25): a rotation about x by a negative angle.
    EXPECT_LT(car.pitchQuat[0], 0.0f);
    EXPECT_NEAR(car.pitchQuat[0] * car.pitchQuat[0] + car.pitchQuat[3] * car.pitchQuat[3], 1.0f, 1e-4f);
}

TEST_F(StreetCarTest, ObstaclesAndTheStreetBattleBox) {
    Entity* e[17];
    for (int32_t i = 0; i < 17; ++i) e[i] = reinterpret_cast<Entity*>(uintptr_t(0x1000 + i * 16));
    for (Entity* x : e) RegisterCarObstacle(x);
    EXPECT_EQ(g_StreetTraffic.obstacleCount, kStreetCarObstacleCapacity);
    EXPECT_EQ(UnregisterCarObstacle(e[3]), 3);
    EXPECT_EQ(g_StreetTraffic.obstacles[3], e[4]);
    EXPECT_EQ(UnregisterCarObstacle(e[16]), kStreetCarObstacleCapacity - 1);  // never listed: stops at the end

    const float inside[4] = {-399, 9, 3, 0};
    const float outside[4] = {0, 11, 0, 500};
    EXPECT_EQ(TestStreetBattleBox(outside), 0x5);
    EXPECT_EQ(g_StreetTraffic.streetBattleLatch, 0);
    EXPECT_EQ(TestStreetBattleBox(inside), 0xF);
    EXPECT_EQ(g_StreetTraffic.streetBattleLatch, 1);
    EndStreetBattle();
    EXPECT_EQ(g_StreetTraffic.streetBattleLatch, 0);
}

}  // namespace

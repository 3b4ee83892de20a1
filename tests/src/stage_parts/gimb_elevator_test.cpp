// The elevator car: its floors, its speed profile, its choice of the next floor and its hiding in missions.
#include <gtest/gtest.h>

#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_elevator.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// A car at floors of the given heights; the world keeps the part.
CStagePartsElevatorGeometry* GimbElevatorCar(PartsWorld& world, std::vector<float> heights,
                                             std::vector<uint16_t> materials = {0x01}) {
    world.AddMesh(3, PartsTestMesh::WithMaterials(materials));
    PrglayRecordSpec r = PrglayRecordSpec::Of("Elevator", 3, uint32_t(heights.size()));
    for (size_t i = 0; i < heights.size(); ++i) r.points[i].position[1] = heights[i];
    PrglayLayoutSpec spec;
    spec.records.push_back(r);
    CFileStagePgl* layout = world.Place(spec);
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    if (parts.size() != 1 || parts[0]->Geometries().empty()) return nullptr;
    return static_cast<CStagePartsElevatorGeometry*>(parts[0]->Geometries().first()->element);
}

// Shared generator state set for one test and put back.
struct GimbElevatorRandom {
    uint32_t saved = g_Random15State;
    explicit GimbElevatorRandom(uint32_t seed) { g_Random15State = seed; }
    ~GimbElevatorRandom() { g_Random15State = saved; }
};

TEST(ElevatorCar, ChoosesTheNextFloorByDirectionAndDraws) {
    // Seed 1 draws 212 (mod 100 = 12), seed 2 draws 297 (97) then 25372 (72), seed 0 draws 127 (27).
    struct Case {
        const char* what;
        int floors;
        int previous;
        int reached;
        uint32_t seed;
        int want;
        bool drew;
    };
    constexpr Case kCases[] = {
        {"up from the bottom, drawn below 20", 3, 0, 0, 1, 1, true},
        {"up from the bottom, otherwise the top", 3, 0, 0, 2, 2, true},
        {"up from the bottom, 27 is not below 20", 3, 0, 0, 0, 2, true},
        {"down to the bottom end without a draw", 3, 2, 1, 1, 0, false},
        {"down from the top, drawn below 40", 4, 3, 3, 0, 2, true},
        {"down from the top, 97 and 72 pass both middle floors", 4, 3, 3, 2, 0, true},
        {"one floor stays", 1, 0, 0, 1, 0, false},
    };
    for (const Case& c : kCases) {
        GimbElevatorRandom random(c.seed);
        PartsWorld world;
        std::vector<float> heights;
        for (int i = 0; i < c.floors; ++i) heights.push_back(4.0f * float(i));
        CStagePartsElevatorGeometry* car = GimbElevatorCar(world, heights);
        ASSERT_NE(car, nullptr) << c.what;
        car->m_previousFloor = c.previous;
        car->m_targetFloor = c.reached;
        car->ChooseNextFloor();
        EXPECT_EQ(car->m_targetFloor, c.want) << c.what;
        EXPECT_EQ(g_Random15State != c.seed, c.drew) << c.what;
    }
}

TEST(ElevatorCar, LeavesAfterTenUpdatesAccelsBrakesAndSnapsToTheFloor) {
    GimbElevatorRandom random(2);  // first draw 97: skip floor 1, go to floor 2
    PartsWorld world;
    CStagePartsElevatorGeometry* car = GimbElevatorCar(world, {0.0f, 4.0f, 8.0f});
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(car->m_targetFloor, 0) << i;
        car->Update();
    }
    EXPECT_EQ(car->m_targetFloor, 2);
    EXPECT_EQ(car->m_previousFloor, 0);
    EXPECT_EQ(car->m_wait, kElevatorWaitFrames);

    float topSpeed = 0.0f;
    bool braked = false;
    int frames = 0;
    while (car->m_wait == kElevatorWaitFrames && frames < 2000) {
        const float before = car->m_speed;
        car->Update();
        ++frames;
        topSpeed = std::max(topSpeed, car->m_speed);
        if (car->m_speed < before) {
            braked = true;
            // Braking starts only within 16.666666 frames of travel at the speed the car had.
            EXPECT_LE(8.0f - car->m_position[1], before * 16.666666f + 0.06f);
        }
    }
    EXPECT_TRUE(braked);
    EXPECT_FLOAT_EQ(topSpeed, kElevatorTopSpeed);
    EXPECT_EQ(car->m_position[1], 8.0f);  // snapped on the first frame of the stop
    EXPECT_EQ(car->m_wait, kElevatorWaitFrames - 1);
    for (int i = 0; i < kElevatorWaitFrames - 1; ++i) car->Update();
    EXPECT_EQ(car->m_previousFloor, 2);
    EXPECT_LT(car->m_targetFloor, 2);  // from the top it goes down
}

TEST(ElevatorCar, HiddenInMissionsWithBit30ButKeepsMoving) {
    PartsWorld world;
    CStagePartsElevatorGeometry* car = GimbElevatorCar(world, {0.0f, 4.0f});
    ASSERT_NE(car, nullptr);
    CMission mission;
    CMission* savedMission = CurrentMissionStandIn;
    const uint32_t savedBits = MissionAttributeStandIn;
    CurrentMissionStandIn = &mission;
    MissionAttributeStandIn = 1u << 30;
    EXPECT_EQ(car->IsVisible(0), 0);
    for (int i = 0; i < 30; ++i) car->Update();
    EXPECT_GT(car->m_position[1], 0.0f);
    MissionAttributeStandIn = 0;
    car->IsVisible(0);  // answered by the view test now; only the mission hid it
    CurrentMissionStandIn = savedMission;
    MissionAttributeStandIn = savedBits;
}

TEST(ElevatorCar, RecordWithoutFloorsOrMeshBuildsNothing) {
    PartsWorld world;
    EXPECT_EQ(GimbElevatorCar(world, {}), nullptr);
    PrglayLayoutSpec spec;
    spec.records.push_back(PrglayRecordSpec::Of("Elevator", 99, 2));  // no mesh 99
    CFileStagePgl* layout = world.Place(spec);
    ASSERT_EQ(PartsWorld::PartsOf(layout).size(), 1u);
    EXPECT_TRUE(PartsWorld::PartsOf(layout)[0]->Geometries().empty());
}

TEST(ElevatorCar, RenderNodesFollowTheMeshAndDrawsUseTheGroups) {
    PartsWorld world;
    CStagePartsElevatorGeometry* car = GimbElevatorCar(world, {0.0f, 4.0f}, {0x01, 0x02, 0x8800});
    ASSERT_NE(car, nullptr);
    // Clip set-up, sorted (0xEE), opaque and luminance (0x11), sorted luminance (0x22), glare (0xFF00).
    EXPECT_EQ(StagePartRegistryAt(StagePartRegistryCount() - 1)->Renderers().count(), 6u);
    PartsDrawRecorder rec;
    car->DrawGlare();
    EXPECT_EQ(rec.Text(), "world:0 blend:1 colorwrite:2 material:2 items:2");
    rec.Clear();
    car->DrawSort();
    EXPECT_EQ(rec.Text(), "world:0 blend:0 colorwrite:1 material:1 items:1");
}

}  // namespace

// The car records of a layout: the one traffic part, its kinds, how the 15 cars are shared out over them,
// and the car-light and driver records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/texture.h"
#include "src/mission/scenario_state.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_hact_switch.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/pop_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

class StreetCarKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        pop_test::ResetTraffic();
        g_Random15State = 77;
    }
    void TearDown() override { pop_test::ResetTraffic(); }
};

PrglayRecordSpec CarRecord(const char* type, uint16_t id, std::vector<uint32_t> params = {}) {
    PrglayRecordSpec r = PrglayRecordSpec::Of(type, id, 0);
    r.params = std::move(params);
    return r;
}

// Cars per kind id after the traffic's first update, and the number of cars that drive.
struct CarCensus {
    std::map<int32_t, int32_t> perKind;
    int32_t active = 0;
};
CarCensus TakeCarCensus() {
    CarCensus c;
    CStagePartsCar* car = g_StreetTraffic.carPart;
    if (car == nullptr) return c;
    for (const CStagePartsCarInstance& i : car->carGeometry->instances) {
        if (i.kind != nullptr) ++c.perKind[i.kind->id];
        c.active += i.active;
    }
    return c;
}

TEST_F(StreetCarKindTest, TheFifteenCarsAreSharedOutByWeight) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, uint16_t>> records;
        std::map<int32_t, int32_t> most;  // at most this many cars of a kind id
    };
    const Case cases[] = {
        // q = 15 / 3 + 1 = 6: a kind takes cars while it holds at most 6.
        {"three kinds", {{"Car", 1}, {"Car", 2}, {"Car", 3}}, {{1, 7}, {2, 7}, {3, 7}}},
        // Weights 1 and 4, S = 5, q = 4: kind 3 takes at most 5.
        {"ids 3 and 6", {{"Car", 3}, {"Car", 6}}, {{3, 5}, {6, 15}}},
        // q = 14 / 1 + 1 = 15: the ExCar kind starts at its quota and takes one car at most.
        {"Car and ExCar", {{"Car", 1}, {"ExCar", 2}}, {{1, 15}, {2, 1}}},
        // The ExCar record marks only its own kind: the Car record after it is a plain kind.
        {"ExCar then Car", {{"ExCar", 2}, {"Car", 1}}, {{1, 15}, {2, 1}}},
    };
    for (uint32_t seed : {1u, 77u, 4242u}) {
        for (const Case& c : cases) {
            pop_test::ResetTraffic();
            g_Random15State = seed;
            PartsWorld world;
            PrglayLayoutSpec layoutDesc;
            for (const auto& [type, id] : c.records) {
                world.AddMesh(id, PartsTestMesh::WithMaterials({0x11}));
                layoutDesc.records.push_back(CarRecord(type, id));
            }
            world.Place(layoutDesc);
            ASSERT_NE(g_StreetTraffic.carPart, nullptr) << c.what;
            EXPECT_EQ(g_StreetTraffic.carPart->kindCount, c.records.size()) << c.what;
            world.UpdateAll();
            const CarCensus census = TakeCarCensus();
            int32_t total = 0;
            for (const auto& [id, n] : census.perKind) {
                total += n;
                EXPECT_LE(n, c.most.at(id)) << c.what << " kind " << id << " seed " << seed;
            }
            EXPECT_EQ(total, kStreetCarCount) << c.what;
            EXPECT_EQ(census.active, kStreetCarCount) << c.what;  // the first update populates the lanes
        }
    }
}

TEST_F(StreetCarKindTest, AKindThatIsPickedOftenFillsExactlyToItsCap) {
    // The generator's draws alternate odd and even, so with two kinds every other pick falls on the first: kind 3
    // (weight 1, q = 15 / 5 + 1 = 4) is picked seven or eight times and keeps exactly q + 1 = 5 cars.
    for (uint32_t seed : {1u, 2u, 77u}) {
        pop_test::ResetTraffic();
        g_Random15State = seed;
        PartsWorld world;
        world.AddMesh(3, PartsTestMesh::WithMaterials({0x11}));
        world.AddMesh(6, PartsTestMesh::WithMaterials({0x11}));
        world.Place(PrglayLayoutSpec{{CarRecord("Car", 3), CarRecord("Car", 6)}});
        world.UpdateAll();
        const CarCensus census = TakeCarCensus();
        EXPECT_EQ(census.perKind.at(3), 5) << seed;
        EXPECT_EQ(census.perKind.at(6), 10) << seed;
    }
}

TEST_F(StreetCarKindTest, TheSubstoryMakesKindSixWeighTwelve) {
    auto& groups = CScenarioState::s_groupNames;
    const auto saved = std::to_array(groups);
    std::strcpy(groups[0].name, "SUB047_\x8a\xae\x97\xb9");
    groups[0].group = 3, groups[0].bit = 1;
    std::strcpy(groups[1].name, "SUB057_\x8a\xae\x97\xb9");
    groups[1].group = 3, groups[1].bit = 2;
    CScenarioState::SetFlag(3, 1, false);
    CScenarioState::SetFlag(3, 2, true);
    {
        PartsWorld world;
        world.AddMesh(3, PartsTestMesh::WithMaterials({0x11}));
        world.AddMesh(6, PartsTestMesh::WithMaterials({0x11}));
        world.Place(PrglayLayoutSpec{{CarRecord("Car", 3), CarRecord("Car", 6)}});
        EXPECT_EQ(g_StreetTraffic.substoryWeight, 1);
        world.UpdateAll();
        // Weights 1 and 12, S = 13, q = 2: kind 3 takes at most 3 cars.
        EXPECT_LE(TakeCarCensus().perKind[3], 3);
    }
    CScenarioState::SetFlag(3, 2, false);
    std::copy(saved.begin(), saved.end(), groups);
}

TEST_F(StreetCarKindTest, NoUsableKindMakesNoTraffic) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, uint16_t>> records;
        bool meshes;
    };
    const Case cases[] = {
        {"no mesh for the record", {{"Car", 5}}, false},
        {"ExCar kinds only", {{"ExCar", 5}, {"ExCar", 7}}, true},
    };
    for (const Case& c : cases) {
        pop_test::ResetTraffic();
        PartsWorld world;
        PrglayLayoutSpec layoutDesc;
        for (const auto& [type, id] : c.records) {
            if (c.meshes) world.AddMesh(id, PartsTestMesh::WithMaterials({0x11}));
            layoutDesc.records.push_back(CarRecord(type, id));
        }
        CFileStagePgl* layout = world.Place(layoutDesc);
        ASSERT_NE(g_StreetTraffic.carPart, nullptr) << c.what;
        layout->activeWord = 1;
        for (int32_t frame = 0; frame < 600; ++frame) world.UpdateAll();
        const CarCensus census = TakeCarCensus();
        EXPECT_TRUE(census.perKind.empty()) << c.what;
        EXPECT_EQ(census.active, 0) << c.what;
    }
}

TEST_F(StreetCarKindTest, KindsAreDistinctMeshesAndAnEleventhIsRefused) {
    PartsWorld world;
    PrglayLayoutSpec layoutDesc;
    for (uint16_t id = 1; id <= 11; ++id) {
        world.AddMesh(id, PartsTestMesh::WithMaterials({0x11}));
        layoutDesc.records.push_back(CarRecord("Car", id));
    }
    layoutDesc.records.push_back(CarRecord("Car", 4));   // the same mesh again
    layoutDesc.records.push_back(CarRecord("Car", 99));  // no such mesh
    world.Place(layoutDesc);
    CStagePartsCar* car = g_StreetTraffic.carPart;
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->kindCount, kStreetCarKindCapacity);
    EXPECT_EQ(car->refusedKinds, 1);
    EXPECT_EQ(PartsWorld::PartsOf(world.Place(PrglayLayoutSpec{{CarRecord("Car", 2)}})).size(), 0u);
    EXPECT_EQ(car->kindCount, kStreetCarKindCapacity);
    // Once the traffic has started, later records are ignored.
    world.UpdateAll();
    world.AddMesh(50, PartsTestMesh::WithMaterials({0x11}));
    world.Place(PrglayLayoutSpec{{CarRecord("Car", 50)}});
    EXPECT_EQ(car->kindCount, kStreetCarKindCapacity);
    EXPECT_EQ(car->refusedKinds, 1);
}

TEST_F(StreetCarKindTest, AKindTakesItsFarMeshAndItsExtraMesh) {
    PartsWorld world;
    PartsTestMesh* body = world.AddMesh(8, PartsTestMesh::WithMaterials({0x11}));
    body->half_[0] = 0.9f, body->half_[1] = 0.6f, body->half_[2] = 2.1f;
    PartsTestMesh* far = world.AddMesh(30, PartsTestMesh::WithMaterials({0x11}));
    PartsTestMesh* extra = world.AddMesh(108, PartsTestMesh::WithMaterials({0x22}));
    world.AddMesh(9, PartsTestMesh::WithMaterials({0x11}));
    // A type block without parameters names no far mesh, not the mesh with id 0.
    world.AddMesh(0, PartsTestMesh::WithMaterials({0x11}));
    world.AddMesh(10, PartsTestMesh::WithMaterials({0x11}));
    world.Place(PrglayLayoutSpec{{CarRecord("Car", 8, {30}), CarRecord("Car", 9, {31}), CarRecord("Car", 10)}});
    CStagePartsCar* car = g_StreetTraffic.carPart;
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->kinds[0].mesh, body);
    EXPECT_EQ(car->kinds[0].lodMesh, far);
    EXPECT_EQ(car->kinds[0].extraMesh, extra);
    EXPECT_FLOAT_EQ(car->kinds[0].speedFactor, 0.5f);
    EXPECT_EQ(car->kinds[1].lodMesh, nullptr);  // parameter names no mesh
    EXPECT_EQ(car->kinds[1].extraMesh, nullptr);
    EXPECT_EQ(car->kinds[2].lodMesh, nullptr);
    // Every car's top speed lies in 0.2 .. 0.325 and its extra gap in 2 .. 3.
    world.UpdateAll();
    for (const CStagePartsCarInstance& i : car->carGeometry->instances) {
        // A car's half-width and half-length are its mesh's half extents across (x) and along (z).
        if (i.kind == &car->kinds[0]) {
            EXPECT_EQ(i.halfWidth, 0.9f);
            EXPECT_EQ(i.halfLength, 2.1f);
        }
        EXPECT_GE(i.maxSpeed, 0.2f);
        EXPECT_LE(i.maxSpeed, 0.325f);
        EXPECT_GE(i.gap, 2.0f);
        EXPECT_LE(i.gap, 3.0f);
    }
}

TEST_F(StreetCarKindTest, CarLightAndDriverRecordsSetTheTrafficsMeshes) {
    pop_test::TestModel driverModel({{"root", 0xFFFF, {0, 0, 0}}}, {"c_face", "c_cm_driver_di", "c_hair"});
    PartsWorld world;
    PartsTestMesh* light = world.AddMesh(20, PartsTestMesh::WithMaterials({0x11}));
    light->half_[2] = 1.25f;
    auto driver = std::make_unique<pop_test::ModelMesh>(std::vector<uint16_t>{0x11}, driverModel.Model());
    pop_test::ModelMesh* driverMesh = driver.get();
    world.AddMesh(21, std::unique_ptr<PartsTestMesh>(driver.release()));
    world.AddMesh(22, PartsTestMesh::WithMaterials({0x11}));
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
    world.Place(PrglayLayoutSpec{{CarRecord("CarLight", 20), CarRecord("CarDriver", 21), CarRecord("CarDriver", 22),
                                  CarRecord("CarLight", 99), CarRecord("Car", 1)}});
    EXPECT_EQ(g_StreetTraffic.carLightMesh, light);
    EXPECT_FLOAT_EQ(g_StreetTraffic.carLightLength, 2.5f);
    EXPECT_EQ(g_StreetTraffic.driverMesh, driverMesh);  // the second driver record is ignored
    ASSERT_EQ(g_StreetTraffic.driverSlots, 3u);
    // Without the variant textures loaded, every table is the mesh's own.
    for (uint32_t* table : g_StreetTraffic.driverRemap)
        EXPECT_EQ(std::vector<uint32_t>(table, table + 3), std::vector<uint32_t>(driverModel.OwnTextures(),
                                                                                   driverModel.OwnTextures() + 3));
    EXPECT_EQ(g_StreetTraffic.effectsAllowed, 1);  // no stage: not daytime
    world.DestroyAll();
    // The traffic part's end forgets the meshes of the stage that goes.
    EXPECT_EQ(g_StreetTraffic.carPart, nullptr);
    EXPECT_EQ(g_StreetTraffic.driverMesh, nullptr);
    EXPECT_EQ(g_StreetTraffic.driverRemap[0], nullptr);
    EXPECT_EQ(g_StreetTraffic.carLightMesh, nullptr);
}

TEST_F(StreetCarKindTest, DriverVariantsWearTheirLoadedTexturesAndHoldThemWhileTheStageLasts) {
    zelk_test::ScopedGraphics graphics;
    static const uint8_t kTexel[4] = {1, 2, 3, 4};
    constexpr uint32_t kGameTextures = 1u << 28;
    // Only the second variant's texture is loaded; a texture table holds handles (texture id + 1).
    const uint32_t second = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049,
                                                    vqd::cgs_texture_path_key("c_cm_driver_di_02_always.dds"),
                                                    kGameTextures, kTexel, nullptr);
    ASSERT_NE(second, 0u);
    const int32_t held = vqd::cgs_texture_get(second)->reference_count;
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        uint32_t variantSlot;
    };
    const Case cases[] = {
        {"the slot named for the driver", {"c_face", "c_cm_driver_di", "c_hair"}, 1},
        {"no slot named for the driver: slot 0", {"c_face", "c_hair"}, 0},
    };
    for (const Case& c : cases) {
        pop_test::TestModel model({{"root", 0xFFFF, {0, 0, 0}}}, c.slots);
        PartsWorld world;
        world.AddMesh(21, std::make_unique<pop_test::ModelMesh>(std::vector<uint16_t>{0x11}, model.Model()));
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
        world.Place(PrglayLayoutSpec{{CarRecord("CarDriver", 21), CarRecord("Car", 1)}});
        ASSERT_EQ(g_StreetTraffic.driverSlots, uint32_t(c.slots.size())) << c.what;
        for (uint32_t v = 0; v < 3; ++v)
            for (uint32_t j = 0; j < uint32_t(c.slots.size()); ++j)
                EXPECT_EQ(g_StreetTraffic.driverRemap[v][j], v == 1 && j == c.variantSlot ? second : model.OwnTextures()[j])
                    << c.what << ": variant " << v << ", slot " << j;
        EXPECT_EQ(vqd::cgs_texture_get(second)->reference_count, held + 1) << c.what;
        world.DestroyAll();
        EXPECT_EQ(vqd::cgs_texture_get(second)->reference_count, held) << c.what << ": given back with the tables";
    }
    vqd::cgs_texture_release(second);
}

}  // namespace

namespace {

TEST_F(StreetCarKindTest, HiddenTrafficStandsStillUntilTheMissionLetsItGo) {
    const uint32_t savedBits = MissionAttributeStandIn;
    PartsWorld world;
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
    CFileStagePgl* layout = world.Place(PrglayLayoutSpec{{CarRecord("Car", 1)}});
    layout->activeWord = 1;
    world.UpdateAll();  // kinds, lanes populated, the part switched on
    CStagePartsCar* car = g_StreetTraffic.carPart;
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->IsActive(), 1);
    CStagePartsCarInstance& first = car->carGeometry->instances[0];
    ASSERT_EQ(first.active, 1);
    first.visible = 1;
    MissionAttributeStandIn = 1u << 29;
    SetStreetCarsHidden(1);
    const float z = first.position[2], x = first.position[0];
    world.UpdateAll();
    EXPECT_EQ(first.position[2], z);
    EXPECT_EQ(first.position[0], x);
    EXPECT_EQ(first.visible, 0);
    MissionAttributeStandIn = 0;
    world.UpdateAll();
    EXPECT_EQ(g_StreetTraffic.hidden, 0);
    EXPECT_TRUE(first.position[2] != z || first.position[0] != x);
    // The heat actions that hide the street take the part off and bring it back.
    HideStreetCars();
    EXPECT_EQ(car->IsActive(), 0);
    EXPECT_TRUE(car->IsHiddenEntity());
    ShowStreetCars();
    EXPECT_EQ(car->IsActive(), 1);
    EXPECT_FALSE(car->IsHiddenEntity());
    MissionAttributeStandIn = savedBits;
}

}  // namespace

namespace {

TEST_F(StreetCarKindTest, TheHeatActionSwitchHidesTheTrafficWhileItPlaysAndGoesWithThePart) {
    g_StageHActPart = nullptr;  // the stage has no heat-action part before the cars come
    {
        PartsWorld world;
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
        CFileStagePgl* layout = world.Place(PrglayLayoutSpec{{CarRecord("Car", 1)}});
        layout->activeWord = 1;
        world.UpdateAll();
        CStagePartsCar* car = g_StreetTraffic.carPart;
        ASSERT_NE(car, nullptr);
        ASSERT_NE(g_StageHActPart, nullptr);  // what the heat-action manager switches
        g_StageHActPart->SwitchOff();        // a heat action with the street switch is set up
        EXPECT_EQ(car->IsActive(), 0);
        EXPECT_TRUE(car->IsHiddenEntity());
        // The layout still says active: the traffic stays off however many frames the heat action plays.
        for (int frame = 0; frame < 3; ++frame) world.UpdateAll();
        EXPECT_EQ(car->IsActive(), 0);
        EXPECT_TRUE(car->IsHiddenEntity());
        g_StageHActPart->SwitchOn();  // and torn down
        EXPECT_EQ(car->IsActive(), 1);
        EXPECT_FALSE(car->IsHiddenEntity());
        world.UpdateAll();
        EXPECT_EQ(car->IsActive(), 1) << "back with its layout";
        world.DestroyAll();
        EXPECT_EQ(g_StageHActPart, nullptr);  // nothing left for a later heat action to reach
    }
    // Another stage's part installed first is left in place.
    HActStagePart other;
    g_StageHActPart = &other;
    {
        PartsWorld world;
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
        world.Place(PrglayLayoutSpec{{CarRecord("Car", 1)}});
        EXPECT_EQ(g_StageHActPart, &other);
        world.DestroyAll();
    }
    EXPECT_EQ(g_StageHActPart, &other);
    g_StageHActPart = nullptr;
}

TEST_F(StreetCarKindTest, LongTrafficKeepsItsLanesAndQueuesConsistent) {
    const uint32_t savedBits = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    pop_test::PlayerAt player(0, 0, 175);  // beside the main road
    PartsWorld world;
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
    world.AddMesh(2, PartsTestMesh::WithMaterials({0x11, 0x22}));
    CFileStagePgl* layout = world.Place(PrglayLayoutSpec{{CarRecord("Car", 1), CarRecord("Car", 2)}});
    layout->activeWord = 1;
    CStagePartsCar* car = g_StreetTraffic.carPart;
    ASSERT_NE(car, nullptr);
    int32_t despawned = 0;
    for (int32_t frame = 1; frame <= 4000; ++frame) {
        int32_t before = 0;
        for (const CStagePartsCarInstance& i : car->carGeometry->instances) before += i.active;
        world.UpdateAll();
        int32_t after = 0, onLanes = 0;
        for (const CStagePartsCarInstance& i : car->carGeometry->instances) after += i.active;
        despawned += before > after ? before - after : 0;
        if (frame % 50 != 0) continue;
        for (const CarLane& lane : car->carGeometry->lanes) {
            onLanes += lane.carCount;
            ASSERT_GE(lane.carCount, 0);
            ASSERT_LE(lane.carCount, 8);
            if (lane.lastCar != nullptr) {
                ASSERT_EQ(lane.lastCar->active, 1);
            }
        }
        ASSERT_EQ(onLanes, after) << frame;
        for (const CStagePartsCarInstance& i : car->carGeometry->instances) {
            if (i.active == 0) continue;
            if (i.ahead != nullptr) {
                ASSERT_EQ(i.ahead->active, 1) << frame;
                ASSERT_EQ(i.ahead->behind, &i) << frame;
            }
            ASSERT_TRUE(std::isfinite(i.position[0]) && std::isfinite(i.position[1]) && std::isfinite(i.position[2]));
            ASSERT_GE(i.speed, 0.0f);
            ASSERT_LE(i.speed, 0.5f);
        }
    }
    EXPECT_GT(despawned, 0);  // cars reach the ends of their lanes and new ones come
    MissionAttributeStandIn = savedBits;
}

}  // namespace

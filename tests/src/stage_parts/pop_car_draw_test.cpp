// Drawing the street cars: level of detail and the driver, shadow casting, the driver's textures, the
// headlight effects (made and killed on the game thread) and the posing of a kind's shared nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/stage_action.h"
#include "src/file/file_stage_flag.h"
#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "tests/src/action/action_fixture.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/stage_parts/pop_fixture.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;

bool CarTraceHas(const PartsDrawRecorder& r, const std::string& event) {
    return r.Text().find(event) != std::string::npos;
}

class StreetCarDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        pop_test::ResetTraffic();
        body = PartsTestMesh::WithMaterials({0x11, 0x22});
        far = PartsTestMesh::WithMaterials({0x11});
        driver = PartsTestMesh::WithMaterials({0x11, 0x10});
        kind.Setup(body.get(), far.get(), 1, nullptr, nullptr);
        car.AssignKind(&kind);
        car.active = 1;
        car.halfExtents[0] = 1.0f, car.halfExtents[1] = 0.5f, car.halfExtents[2] = 2.0f;
        car.halfWidth = 1.0f, car.halfLength = 2.0f;
        lane.mainRoad = 0;
        car.lane = &lane;
    }
    void TearDown() override {
        pop_test::ResetTraffic();
    }
    // The car `distance` units in front of the camera at the origin, which looks along -z.
    void PlaceAhead(float distance) {
        car.position[0] = 0, car.position[1] = 0, car.position[2] = -distance;
    }

    std::unique_ptr<PartsTestMesh> body, far, driver;
    CarKind kind;
    CarLane lane;
    CStagePartsCarInstance car;
    pop_test::ViewVolume view;
};

TEST_F(StreetCarDrawTest, FarCarsDrawTheirFarMeshAndNoDriver) {
    g_StreetTraffic.driverMesh = driver.get();
    struct Case {
        float distance;
        bool far;
    };
    for (const Case c : {Case{40, true}, Case{20, false}, Case{31, true}, Case{29, false}}) {
        PlaceAhead(c.distance);
        car.ClipSetup();
        ASSERT_EQ(car.visible, 1) << c.distance;
        EXPECT_NEAR(car.depth, -c.distance, 1e-3f);
        EXPECT_EQ(car.BodyMesh(), c.far ? far.get() : body.get()) << c.distance;
        PartsDrawRecorder r;
        car.DrawOpaque();
        EXPECT_TRUE(CarTraceHas(r, c.far ? "car-body:1" : "car-body:0")) << c.distance << ": " << r.Text();
        EXPECT_EQ(CarTraceHas(r, "driver-textures"), !c.far) << c.distance << ": " << r.Text();
    }
    // A kind without a far mesh keeps its own far away, still without the driver.
    kind.lodMesh = nullptr;
    PlaceAhead(40);
    car.ClipSetup();
    EXPECT_EQ(car.BodyMesh(), body.get());
    EXPECT_EQ(car.near, 0);
}

TEST_F(StreetCarDrawTest, ShadowsNeedTheShadowBoxAndNeverFallOnTheMainRoad) {
    struct Case {
        const char* what;
        int32_t mainRoad;
        uint8_t active, visible, shadowVisible;
        bool drawn;
    };
    const Case cases[] = {
        {"side street", 0, 1, 1, 1, true},
        {"main road", 1, 1, 1, 1, false},
        {"body out of view, shadow in view", 0, 1, 0, 1, true},
        {"body in view, shadow out of view", 0, 1, 1, 0, false},
        {"free car", 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        lane.mainRoad = c.mainRoad;
        car.active = c.active, car.visible = c.visible, car.shadowVisible = c.shadowVisible;
        PartsDrawRecorder r;
        car.DrawShadow();
        EXPECT_EQ(CarTraceHas(r, "car-shadow"), c.drawn) << c.what << ": " << r.Text();
    }
    // Pass 1 gives a shadow only to a car less than 50 units from the camera.
    car.active = 1;
    for (const float distance : {49.0f, 51.0f}) {
        PlaceAhead(distance);
        g_StreetTraffic.cameraPosition[2] = 0.0f;
        car.ClipSetup();
        EXPECT_EQ(car.shadowVisible, distance < 50 ? 1 : 0) << distance;
    }
}

TEST_F(StreetCarDrawTest, NoCarCastsWhileTheCameraIsBelowTheArea) {
    auto geometry = std::make_unique<CStagePartsCarGeometry>();
    CStagePartsCarInstance& c = geometry->instances[0];
    c.AssignKind(&kind);
    c.active = c.visible = c.shadowVisible = 1;
    c.lane = &lane;
    CActionManager manager;
    g_pActionManager = &manager;
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = 0;
    // The camera stands at y 0: below a floor at 10, above one at -10 and at 0.05 (within the 0.1 margin).
    struct Case {
        float floor;
        bool casts;
    };
    for (const Case& k : {Case{-10.0f, true}, Case{0.05f, true}, Case{10.0f, false}}) {
        zelk_test::StageFlagSpec record;
        record.floorHeight = k.floor;
        const std::string bytes = zelk_test::StageFlagFile({record});
        ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        PartsDrawRecorder r;
        geometry->DrawShadow();
        EXPECT_EQ(CarTraceHas(r, "car-shadow"), k.casts) << k.floor;
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST_F(StreetCarDrawTest, TheDriverWearsTheTexturesOfTheCarsVariant) {
    pop_test::TestModel model({{"root", 0xFFFF, {0, 0, 0}}}, {"a", "b"});
    pop_test::ModelMesh driverMesh({0x11}, model.Model());
    uint32_t tables[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    g_StreetTraffic.driverMesh = &driverMesh;
    for (int i = 0; i < 3; ++i) g_StreetTraffic.driverRemap[i] = tables[i];
    g_StreetTraffic.driverSlots = 2;
    PlaceAhead(10);
    car.ClipSetup();
    for (uint16_t variant = 0; variant < 4; ++variant) {
        car.driverVariant = variant;
        PartsDrawRecorder r;
        car.DrawOpaque();
        EXPECT_TRUE(CarTraceHas(r, "driver-textures:" + std::to_string(variant))) << r.Text();
        EXPECT_EQ(model.Model()->texture_handles, model.OwnTextures());  // put back after the draw
    }
    for (uint32_t*& t : g_StreetTraffic.driverRemap) t = nullptr;  // not the heap's
}

// Pass 1 of a car under a light manager whose stage bank holds lights in front of the camera.
class StreetCarLightsTest : public light_manager_test::LightManagerTest {
protected:
    void SetUp() override {
        LightManagerTest::SetUp();
        pop_test::ResetTraffic();
        mesh = PartsTestMesh::WithMaterials({0x11});
        kind.Setup(mesh.get(), nullptr, 1, nullptr, nullptr);
        car.AssignKind(&kind);
        car.active = 1;
        car.halfExtents[0] = 1.0f, car.halfExtents[1] = 0.5f, car.halfExtents[2] = 2.0f;
    }
    void TearDown() override {
        pop_test::ResetTraffic();
        LightManagerTest::TearDown();
    }
    std::unique_ptr<PartsTestMesh> mesh;
    CarKind kind;
    CStagePartsCarInstance car;
    pop_test::ViewVolume view;
};

TEST_F(StreetCarLightsTest, OnlyACarInViewLooksForItsStageLights) {
    struct Row {
        const char* where;
        float position[3];
        float yaw;  // radians about y
        int32_t wantCount;
    };
    // The second car's body is off to the side; its headlights' longer box still reaches into the view.
    const Row rows[] = {
        {"in view", {0, 0, -6}, 0.0f, 1},
        {"only its headlights' reach in view", {14, 0, -6}, 1.5707964f, 0},
    };
    for (const Row& row : rows) {
        lights->ClearPointLights();
        ASSERT_GE(lights->AddBankLight(light_manager_test::PointLight(4, row.position[0], 0, row.position[2], 6,
                                                                      kPointLightStage)), 0);
        lights->PostUpdate();
        for (int i = 0; i < 3; ++i) car.position[i] = row.position[i];
        car.orientation[0] = 0, car.orientation[1] = std::sin(row.yaw / 2), car.orientation[2] = 0;
        car.orientation[3] = std::cos(row.yaw / 2);
        car.ClipSetup();
        EXPECT_EQ(car.visible, 1) << row.where;
        EXPECT_EQ(car.lightCount, row.wantCount) << row.where;
    }
}

class StreetCarEffectsTest : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        pop_test::ResetTraffic();
        particles = new CActionPtcMan(kActionIdPtcMan, 0, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*particles, {int32_t(kStreetCarHeadlightEffect)});
        mesh = PartsTestMesh::WithMaterials({0x11});
        kind.Setup(mesh.get(), nullptr, 1, nullptr, nullptr);
        car.AssignKind(&kind);
        car.active = 1;
        car.halfExtents[0] = 1.0f, car.halfExtents[1] = 0.5f, car.halfExtents[2] = 2.0f;
        car.position[2] = -10.0f;
        g_StreetTraffic.effectsAllowed = 1;
    }
    void TearDown() override {
        car.KillEffects();
        pop_test::ResetTraffic();
        ActionManagerTest::TearDown();
    }
    CActionPtcMan* particles = nullptr;
    std::unique_ptr<PartsTestMesh> mesh;
    CarKind kind;
    CStagePartsCarInstance car;
    pop_test::ViewVolume view;
};

TEST_F(StreetCarEffectsTest, HeadlightsFollowVisibilityFromTheUpdateAndNeverFromPassOne) {
    car.ClipSetup();
    ASSERT_EQ(car.visible, 1);
    EXPECT_TRUE(particles->m_played.empty());  // pass 1 makes no effect
    car.UpdateHeadlights();
    ASSERT_EQ(particles->LiveCount(), 2u);
    EXPECT_EQ(particles->CountLive(kStreetCarHeadlightEffect), 2);
    EXPECT_FLOAT_EQ(car.headlights[0]->m_factor, 0.0f);  // fades in from 0
    const float step = 0.033f * g_pActionManager->GetScaledDeltaTime(0);
    car.UpdateHeadlights();
    EXPECT_NEAR(car.headlights[1]->m_factor, step, 1e-6f);
    for (int32_t frame = 0; frame < 200; ++frame) car.UpdateHeadlights();
    EXPECT_FLOAT_EQ(car.headlightFade, step > 0 ? 1.0f : 0.0f);
    EXPECT_EQ(particles->LiveCount(), 2u);  // made once
    // The lights sit ahead of the car on both sides.
    EXPECT_NEAR(car.headlights[0]->m_matrix[12], 0.6f * car.halfWidth, 1e-5f);
    EXPECT_NEAR(car.headlights[1]->m_matrix[12], -0.6f * car.halfWidth, 1e-5f);
    EXPECT_NEAR(car.headlights[0]->m_matrix[14], -10.0f + 0.95f * car.halfLength, 1e-5f);

    car.position[2] = 10.0f;  // behind the camera
    car.ClipSetup();
    ASSERT_EQ(car.visible, 0);
    EXPECT_EQ(particles->LiveCount(), 2u);  // pass 1 kills nothing either
    car.UpdateHeadlights();
    EXPECT_EQ(particles->LiveCount(), 0u);
    EXPECT_EQ(car.headlights[0].get(), nullptr);
}

TEST_F(StreetCarEffectsTest, NoHeadlightsInDaylightAndNoneLeftBehindByADespawn) {
    g_StreetTraffic.effectsAllowed = 0;
    car.ClipSetup();
    car.UpdateHeadlights();
    EXPECT_EQ(particles->LiveCount(), 0u);
    g_StreetTraffic.effectsAllowed = 1;
    car.UpdateHeadlights();
    EXPECT_EQ(particles->LiveCount(), 2u);
    CarLane lane;
    car.lane = &lane;
    lane.carCount = 1;
    car.Despawn();
    EXPECT_EQ(particles->LiveCount(), 0u);
}

TEST_F(StreetCarEffectsTest, HidingTheTrafficPutsOutItsHeadlights) {
    const uint32_t savedBits = MissionAttributeStandIn;
    struct Row {
        const char* how;
        void (*hide)();
        void (*show)();
    };
    const Row rows[] = {
        {"the effect command, while the mission keeps the street hidden",
         [] {
             MissionAttributeStandIn = 1u << 29;
             SetStreetCarsHidden(1);
         },
         [] {
             MissionAttributeStandIn = 0;
             SetStreetCarsHidden(0);
         }},
        {"a heat action that hides the street", &HideStreetCars, &ShowStreetCars},
    };
    for (const Row& row : rows) {
        parts_test::PartsWorld world;
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
        CFileStagePgl* layout = world.Place(zelk_test::PrglayLayoutSpec{{zelk_test::PrglayRecordSpec::Of("Car", 1, 0)}});
        layout->activeWord = 1;
        g_StreetTraffic.effectsAllowed = 1;
        world.UpdateAll();  // kinds, lanes populated, the part switched on
        CStagePartsCar* part = g_StreetTraffic.carPart;
        ASSERT_NE(part, nullptr) << row.how;
        CStagePartsCarInstance& seen = part->carGeometry->instances[0];
        ASSERT_EQ(seen.active, 1) << row.how;
        seen.visible = 1;  // what pass 1 found
        world.UpdateAll();
        ASSERT_EQ(particles->LiveCount(), 2u) << row.how;
        row.hide();
        world.UpdateAll();
        EXPECT_EQ(particles->LiveCount(), 0u) << row.how;
        EXPECT_EQ(seen.headlights[0].get(), nullptr) << row.how;
        // Shown again, a car in view lights up afresh and fades in from nothing.
        row.show();
        seen.visible = 1;
        world.UpdateAll();
        EXPECT_EQ(particles->LiveCount(), 2u) << row.how;
        EXPECT_FLOAT_EQ(seen.headlightFade, 0.0f) << row.how;
        world.DestroyAll();
    }
    MissionAttributeStandIn = savedBits;
}

TEST_F(StreetCarEffectsTest, TheSignalManagerIsDestroyedOnlyWhileItStillLives) {
    parts_test::PartsWorld world;
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
    // The street's signal makes the manager; the traffic part, going with it, may destroy it first.
    world.Place(zelk_test::PrglayLayoutSpec{
        {zelk_test::PrglayRecordSpec::Of("SignalC", 1, 1), zelk_test::PrglayRecordSpec::Of("Car", 1, 0)}});
    ASSERT_NE(GetActionById(169), nullptr);
    world.DestroyAll();
    EXPECT_EQ(GetActionById(169), nullptr);
    // A second traffic part going finds nothing left to destroy.
    world.Place(zelk_test::PrglayLayoutSpec{{zelk_test::PrglayRecordSpec::Of("Car", 1, 0)}});
    ASSERT_NE(g_StreetTraffic.carPart, nullptr);
    world.DestroyAll();
    EXPECT_EQ(g_StreetTraffic.carPart, nullptr);
}

TEST(StreetCarPose, DrivingPosesTheSharedNodesAndTheUpdatePutsThemBack) {
    pop_test::ResetTraffic();
    auto model = pop_test::CarModel();
    pop_test::ModelMesh mesh({0x11}, model->Model());
    auto geometry = std::make_unique<CStagePartsCarGeometry>();
    CarKind kind;
    kind.Setup(&mesh, nullptr, 1, nullptr, nullptr);
    for (int32_t i = 0; i < kStreetCarPosedNodes; ++i) ASSERT_NE(kind.posedNodes[i], nullptr) << i;
    EXPECT_NEAR(kind.driverPosition[0], 0.4f, 1e-6f);  // the seat and the body it sits on
    EXPECT_NEAR(kind.driverPosition[1], 0.8f, 1e-6f);
    EXPECT_NEAR(kind.driverPosition[2], 0.2f, 1e-6f);

    CStagePartsCarInstance& car = geometry->instances[0];
    car.AssignKind(&kind);
    ASSERT_NE(car.pose, nullptr);
    EXPECT_EQ(car.poseNodes, 7u);
    geometry->lanes[12].SpawnCar(&car);
    car.wheelSpin = 0x3000;
    car.Drive();
    // The front-left wheel (node 1) turned about x; its rest rotation is the identity.
    EXPECT_GT(std::fabs(model->Node(1).vectors[1][0]), 0.1f);
    car.ClipSetup();  // pass 1 leaves the shared nodes alone
    EXPECT_GT(std::fabs(model->Node(1).vectors[1][0]), 0.1f);
    kind.RestoreNodes();
    EXPECT_FLOAT_EQ(model->Node(1).vectors[1][0], 0.0f);
    EXPECT_FLOAT_EQ(model->Node(1).vectors[1][3], 1.0f);
    // The palette puts the body half a unit above the car (a transposed matrix keeps the translation in
    // its fourth column).
    EXPECT_NEAR(car.pose[5][3], car.position[0], 1e-4f);
    EXPECT_NEAR(car.pose[5][7], car.position[1] + 0.5f, 1e-4f);
    EXPECT_NEAR(car.pose[5][11], car.position[2], 1e-4f);
    pop_test::ResetTraffic();
}

}  // namespace

namespace {

// A mesh that draws its items posed by a palette itself.
class PosedItemsMesh : public PartsTestMesh, public IStagePartPosedMesh {
public:
    PosedItemsMesh() : PartsTestMesh(*WithMaterials({0x11})) {}
    void DrawPartItemsPosed(uint32_t part, const float (*palette)[16], uint32_t count) override {
        calls.push_back({part, palette, count});
    }
    struct Call {
        uint32_t part;
        const float (*palette)[16];
        uint32_t count;
    };
    std::vector<Call> calls;
};

TEST(StreetCarPosedDraw, AMeshThatDrawsPosedItemsGetsThePalette) {
    PosedItemsMesh mesh;
    float palette[3][16] = {};
    PartsDrawRecorder r;
    PosedMeshDrawOpaque(&mesh, palette, 3);
    ASSERT_EQ(mesh.calls.size(), 1u);
    EXPECT_EQ(mesh.calls[0].part, 0u);
    EXPECT_EQ(mesh.calls[0].palette, palette);
    EXPECT_EQ(mesh.calls[0].count, 3u);
    EXPECT_EQ(r.Text(), "blend:0 colorwrite:0 material:0 posed-items:0");
    // Without a palette the mesh draws as placed.
    PosedMeshDrawOpaque(&mesh, nullptr, 0);
    EXPECT_EQ(mesh.calls.size(), 1u);
}

}  // namespace

namespace {

TEST_F(StreetCarEffectsTest, DaytimeStagesAllowNoHeadlights) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    for (int32_t timeOfDay : {0, 1, 2, 3}) {
        stage->timeOfDay = timeOfDay;
        parts_test::PartsWorld world;
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x11}));
        world.Place(zelk_test::PrglayLayoutSpec{{zelk_test::PrglayRecordSpec::Of("Car", 1, 0)}});
        EXPECT_EQ(g_StreetTraffic.effectsAllowed, timeOfDay == 1 ? 0 : 1) << timeOfDay;
    }
}

}  // namespace

namespace {

// The draw nodes hung on a visible node, in the order they were attached.
std::vector<CDrawBase*> StreetCarSortNodes(CStagePartsCarSortGeometry* g) {
    std::vector<CDrawBase*> nodes;
    for (CDrawBase* n = g->DrawNodes().next_owner(); n != nullptr; n = n->VisibleLink().next_owner()) nodes.push_back(n);
    return nodes;
}

CDrawBase* StreetCarSortNode(CStagePartsCarSortGeometry* g, uint32_t mask) {
    for (CDrawBase* n : StreetCarSortNodes(g))
        if (n->GetPassMask() == mask) return n;
    return nullptr;
}

TEST(StreetCarSortedPasses, TranslucentCarsDrawInTheSortedPassesAtTheirOwnDepth) {
    pop_test::ResetTraffic();
    g_Random15State = 5;
    pop_test::ViewVolume view;
    parts_test::PartsWorld world;
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x11, 0x22}));  // see-through parts with a luminance
    world.AddMesh(2, PartsTestMesh::WithMaterials({0x11, 0x44}));  // see-through parts only
    world.AddMesh(3, PartsTestMesh::WithMaterials({0x11}));        // solid only
    world.AddMesh(101, PartsTestMesh::WithMaterials({0x08}));      // the first kind's extra mesh
    world.Place(zelk_test::PrglayLayoutSpec{{zelk_test::PrglayRecordSpec::Of("Car", 1, 0),
                                             zelk_test::PrglayRecordSpec::Of("Car", 2, 0),
                                             zelk_test::PrglayRecordSpec::Of("Car", 3, 0)}});
    ASSERT_NE(g_StreetTraffic.carPart, nullptr);
    world.UpdateAll();  // the first update shares the kinds out and makes the sort geometries
    CStagePartsCarGeometry* traffic = g_StreetTraffic.carPart->carGeometry;

    // Each kind takes at most 7 of the 15 cars, so all three drive.
    CStagePartsCarInstance* byKind[4] = {};
    for (CStagePartsCarInstance& car : traffic->instances) {
        ASSERT_NE(car.kind, nullptr);
        const int32_t id = car.kind->id;
        if (byKind[id] == nullptr) byKind[id] = &car;
        if (id == 3) {
            EXPECT_EQ(car.sortGeometry, nullptr) << "a solid car sorts nothing";
            continue;
        }
        ASSERT_NE(car.sortGeometry, nullptr) << id;
        EXPECT_EQ(car.sortGeometry->Car(), &car);
        std::vector<uint32_t> masks;
        for (CDrawBase* n : StreetCarSortNodes(car.sortGeometry)) masks.push_back(n->GetPassMask());
        std::sort(masks.begin(), masks.end());
        const std::vector<uint32_t> want = id == 1 ? std::vector<uint32_t>{0x20, 0x1000} : std::vector<uint32_t>{0x1000};
        EXPECT_EQ(masks, want) << id;
    }
    for (int32_t id = 1; id <= 3; ++id) ASSERT_NE(byKind[id], nullptr) << id;

    // Pass 1 gives every node of a car that car's own view depth, for every camera.
    CStagePartsCarInstance& glassy = *byKind[1];
    CStagePartsCarInstance& tinted = *byKind[2];
    glassy.position[0] = 0, glassy.position[1] = 0, glassy.position[2] = -12;
    tinted.position[0] = 3, tinted.position[1] = 0, tinted.position[2] = -20;
    traffic->ClipSetup();
    ASSERT_EQ(glassy.visible, 1);
    ASSERT_EQ(tinted.visible, 1);
    for (CStagePartsCarInstance* car : {&glassy, &tinted})
        for (CDrawBase* n : StreetCarSortNodes(car->sortGeometry))
            for (int32_t camera = 0; camera < kCullingCameraCount; ++camera)
                EXPECT_FLOAT_EQ(n->m_cameraDepth[camera], car->depth) << car->kind->id << " camera " << camera;
    EXPECT_NEAR(glassy.depth, -12.0f, 1e-3f);
    EXPECT_NEAR(tinted.depth, -20.0f, 1e-3f);

    // Pass 12 draws the see-through groups (a body without a skeleton at the car's placement); the extra
    // mesh only on the main road (lanes 0-5).
    struct Case {
        CStagePartsCarInstance* car;
        int32_t lane;
        const char* want;
    };
    const Case cases[] = {
        {&glassy, 0,
         "car-body:0 world:0 blend:0 colorwrite:1 material:1 items:1 world:0 car-extra:0 blend:1 colorwrite:2 "
         "material:0 items:0"},
        {&glassy, 12, "car-body:0 world:0 blend:0 colorwrite:1 material:1 items:1"},
        {&tinted, 3, "car-body:0 world:0 blend:1 colorwrite:3 material:1 items:1"},
    };
    for (const Case& c : cases) {
        c.car->lane = &traffic->lanes[c.lane];
        CDrawBase* sorted = StreetCarSortNode(c.car->sortGeometry, kStagePartsPassSort);
        ASSERT_NE(sorted, nullptr);
        PartsDrawRecorder r;
        sorted->Draw();
        EXPECT_EQ(r.Text(), c.want) << c.car->kind->id << " on lane " << c.lane;
    }
    // Pass 5 draws the see-through luminance of its own car only.
    PartsDrawRecorder r;
    StreetCarSortNode(glassy.sortGeometry, kStagePartsPassSortLuminance)->Draw();
    EXPECT_TRUE(CarTraceHas(r, "items:1")) << r.Text();
    EXPECT_FALSE(CarTraceHas(r, "items:0")) << r.Text();
    // A car out of view draws nothing in the sorted passes.
    glassy.position[2] = 100;
    traffic->ClipSetup();
    PartsDrawRecorder none;
    StreetCarSortNode(glassy.sortGeometry, kStagePartsPassSort)->Draw();
    StreetCarSortNode(glassy.sortGeometry, kStagePartsPassSortLuminance)->Draw();
    EXPECT_EQ(none.Text(), "");
    world.DestroyAll();
    pop_test::ResetTraffic();
}

}  // namespace

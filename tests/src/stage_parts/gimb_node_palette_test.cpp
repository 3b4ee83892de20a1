// The gimmicks that draw a stage mesh through a geometry of their own take each draw item's matrix from a
// node palette of the mesh's model, placed where the gimmick stands: the elevator car at its floor, the heat
// floor where its data places it, the last elevator's two meshes (the moving one shifted by its travel), a
// die through its face and placement, and a metro train's glow companion against the identity.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_rain.h"
#include "src/stage_parts/stage_parts_dice.h"
#include "src/stage_parts/stage_parts_elevator.h"
#include "src/stage_parts/stage_parts_heat_floor.h"
#include "src/stage_parts/stage_parts_last_elevator.h"
#include "src/stage_parts/stage_parts_metro.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {
namespace gimb_node_palette {

using gima_test::GimaNodeMesh;
using parts_test::PartsDrawRecorder;
using parts_test::PartsWorld;

// A mesh of one part (material `material`) whose single node sits 0.5 above the model's origin.
GimaNodeMesh* AddNodeMesh(PartsWorld& world, uint16_t id, uint16_t material = 0x01) {
    auto mesh = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{material});
    GimaNodeMesh* m = mesh.get();
    const uint16_t object = m->AddObject(0);
    const uint16_t node = m->AddNode("body", -1, object);
    m->nodes_[node].position[1] = 0.5f;
    world.AddMesh(id, std::move(mesh));
    return m;
}

template <class G>
G* FirstGeometry(CStageParts* part) {
    if (part == nullptr || part->Geometries().empty()) return nullptr;
    return dynamic_cast<G*>(part->Geometries().first()->element);
}

void ExpectTranslation(const float m[4][4], float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(m[3][0], x) << what;
    EXPECT_FLOAT_EQ(m[3][1], y) << what;
    EXPECT_FLOAT_EQ(m[3][2], z) << what;
}

bool DrewWithNodes(const PartsDrawRecorder& rec) {
    const std::string text = rec.Text();
    return text.find("nodeitems:0") != std::string::npos && text.find(" items:0") == std::string::npos &&
           text.rfind("items:0", 0) != 0;
}

// A one-node mesh that many threads may draw at once: it keeps nothing per call, and each draw checks that
// the palette it was handed places the node where the drawing thread expects it.
class ThreadNodeMesh : public parts_test::PartsTestMesh, public IStagePartNodeMesh {
public:
    ThreadNodeMesh() : PartsTestMesh(0x10001, {Part{0x01}}) {}
    static thread_local float expectedX;
    uint32_t NodeCount() const override { return 1; }
    int32_t FindNode(const char*) const override { return -1; }
    uint16_t NodeFirstChild(uint32_t) const override { return kNone; }
    uint16_t NodeNextSibling(uint32_t) const override { return kNone; }
    uint16_t NodeObject(uint32_t) const override { return 0; }
    uint32_t ObjectCount() const override { return 1; }
    uint16_t ObjectPart(uint32_t) const override { return 0; }
    void ObjectHalfExtents(uint32_t, float out[4]) const override {
        for (int i = 0; i < 4; ++i) out[i] = 0.5f;
    }
    void CalcNodeMatrices(const float top[4][4], const StagePartNodePose*, uint32_t, float (*out)[4][4]) const override {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out[0][r][c] = top[r][c];
    }
    void DrawPartItemsWithNodes(uint32_t, const float (*nodes)[4][4]) override {
        ++draws;
        if (nodes[0][3][0] != expectedX) ++misplaced;
    }
    std::atomic<int32_t> draws{0};
    std::atomic<int32_t> misplaced{0};
};
thread_local float ThreadNodeMesh::expectedX = 0.0f;

}  // namespace gimb_node_palette
}  // namespace

using namespace gimb_node_palette;

TEST(OwnGeometryNodePalette, TheElevatorCarAndTheHeatFloorDrawThroughTheirPalettes) {
    PartsWorld world;
    GimaNodeMesh* carMesh = AddNodeMesh(world, 3);
    GimaNodeMesh* floorMesh = AddNodeMesh(world, 5);
    auto* car = FirstGeometry<CStagePartsElevatorGeometry>(
        gima_test::FirstPartOf<CStageParts>(gima_test::PlaceOne(world, "Elevator", 3, {gima_test::PointAt(2, 4, -1)})));
    auto* floor = FirstGeometry<CStagePartsHeatFloorGeometry>(
        gima_test::FirstPartOf<CStageParts>(gima_test::PlaceOne(world, "HeatFloor", 5, {gima_test::PointAt(9, 9, 9)})));
    ASSERT_NE(car, nullptr);
    ASSERT_NE(floor, nullptr);
    ASSERT_FALSE(car->m_palette.Empty());
    ASSERT_FALSE(floor->m_palette.Empty());

    car->m_position[1] = 6.0f;  // the car has moved up its shaft
    car->ClipSetup();
    ExpectTranslation(car->m_palette.matrices[0], 2.0f, 6.5f, -1.0f, "car node at the car");
    floor->ClipSetup();
    ExpectTranslation(floor->m_palette.matrices[0], 0.0f, 0.5f, 0.0f, "floor node where the data places it");

    {
        PartsDrawRecorder rec;
        car->DrawOpaque();
        EXPECT_TRUE(DrewWithNodes(rec)) << rec.Text();
        EXPECT_EQ(carMesh->lastNodes_, car->m_palette.matrices);
    }
    {
        PartsDrawRecorder rec;
        floor->DrawOpaque();
        EXPECT_TRUE(DrewWithNodes(rec)) << rec.Text();
        EXPECT_EQ(floorMesh->lastNodes_, floor->m_palette.matrices);
    }
    // The palette lives with its draw only: a plain mesh drawn afterwards on the thread takes the world matrix.
    parts_test::PartsTestMesh plain(0x10001, {parts_test::PartsTestMesh::Part{0x01}});
    PartsDrawRecorder rec;
    StagePartsDrawMaterialGroups(&plain, kStagePartsOpaqueGroup, 1);
    EXPECT_NE(rec.Text().find("items:0"), std::string::npos) << rec.Text();
    EXPECT_EQ(rec.Text().find("nodeitems"), std::string::npos) << rec.Text();
    world.DestroyAll();
}

TEST(OwnGeometryNodePalette, TheLastElevatorShiftsOnlyTheMovingMeshsNodes) {
    PartsWorld world;
    GimaNodeMesh* moving = AddNodeMesh(world, 11);
    GimaNodeMesh* still = AddNodeMesh(world, 12);
    zelk_test::PrglayLayoutSpec layoutSpec;
    zelk_test::PrglayRecordSpec r = zelk_test::PrglayRecordSpec::Of("LastElevator", 11, 1);
    r.params = {12};
    layoutSpec.records.push_back(r);
    auto* shaft = FirstGeometry<CStagePartsLastElevatorGeometry>(gima_test::FirstPartOf<CStageParts>(world.Place(layoutSpec)));
    ASSERT_NE(shaft, nullptr);
    shaft->m_travel = -3.0f;
    shaft->ClipSetup();
    ExpectTranslation(shaft->m_movingPalette.matrices[0], 0.0f, -2.5f, 0.0f, "moving");
    ExpectTranslation(shaft->m_stillPalette.matrices[0], 0.0f, 0.5f, 0.0f, "still");
    PartsDrawRecorder rec;
    shaft->DrawOpaque();
    EXPECT_EQ(moving->lastNodes_, shaft->m_movingPalette.matrices);
    EXPECT_EQ(still->lastNodes_, shaft->m_stillPalette.matrices);
    EXPECT_EQ(rec.Text().find(" items:"), std::string::npos) << rec.Text();
    world.DestroyAll();
}

TEST(OwnGeometryNodePalette, ADieComputesItsNodesThroughFaceAndPlacementForEachDraw) {
    PartsWorld world;
    GimaNodeMesh* mesh = AddNodeMesh(world, 0);
    CStagePartsChohan entity;
    CStagePartsChohanGeometry* die = AttachChohanGeometry(&entity, 0);
    ASSERT_NE(die, nullptr);
    die->m_placement[3][0] = 3.0f;
    SetDieFace(die, 6);  // upside down: the node 0.5 above the origin ends 0.5 below it
    struct Draw {
        const char* what;
        void (CStagePartsChohanGeometry::*draw)();
    } draws[] = {{"shadow", &CStagePartsChohanGeometry::DrawShadow},
                 {"luminance", &CStagePartsChohanGeometry::DrawLuminance},
                 {"opaque", &CStagePartsChohanGeometry::DrawOpaque}};
    for (const Draw& d : draws) {
        mesh->lastNodes_ = nullptr;
        const int32_t before = mesh->calcCount_;
        PartsDrawRecorder rec;
        (die->*d.draw)();
        EXPECT_EQ(mesh->calcCount_, before + 1) << d.what;
        ASSERT_NE(mesh->lastNodes_, nullptr) << d.what;
        ExpectTranslation(mesh->lastNodes_[0], 3.0f, -0.5f, 0.0f, d.what);
        EXPECT_TRUE(DrewWithNodes(rec)) << d.what << ": " << rec.Text();
    }
    entity.ReleaseAttachments();
}

TEST(OwnGeometryNodePalette, AMetroTrainsGlowCompanionTakesNodesAgainstTheIdentity) {
    CActionManager* saved = g_pActionManager;
    CActionManager actions;
    g_pActionManager = &actions;
    g_EffectRain = EffectRainState{};
    {
        PartsWorld world;
        world.AddMesh(12, parts_test::PartsTestMesh::WithMaterials({0x22}));
        GimaNodeMesh* companion = AddNodeMesh(world, kMetroCompanionMeshIds[0], 0x22);
        auto* metro = gima_test::FirstPartOf<CStagePartsMetro>(
            gima_test::PlaceOne(world, "Metro", 12, {gima_test::PointAt(0, 0, 0), gima_test::PointAt(10, 0, 100)}));
        ASSERT_NE(metro, nullptr);
        ASSERT_NE(metro->GetGeometry(), nullptr);
        MetroTrain& t = metro->GetGeometry()->m_trains[0];
        ASSERT_EQ(t.companion, companion);
        ASSERT_NE(t.sort, nullptr);
        t.drawable = 1;
        PartsDrawRecorder rec;
        t.sort->DrawSort();
        EXPECT_NE(rec.Text().find("nodeitems:0"), std::string::npos) << rec.Text();
        ASSERT_NE(companion->lastNodes_, nullptr);
        ExpectTranslation(companion->lastNodes_[0], 0.0f, 0.5f, 0.0f, "companion");
        world.DestroyAll();
    }
    actions.DestroyAll();
    g_pActionManager = saved;
    g_EffectRain = EffectRainState{};
}

// The draws run on whichever threads record the scene passes: each thread computes a die's nodes into its own
// scratch palette, and several threads read one elevator car's palette computed in pass 1.
TEST(OwnGeometryNodePalette, DrawThreadsKeepTheirOwnScratchPalettes) {
    PartsWorld world;
    auto owned = std::make_unique<ThreadNodeMesh>();
    ThreadNodeMesh* mesh = owned.get();
    world.AddMesh(0, std::move(owned));
    // The car and the dice share the one mesh.
    auto* car = FirstGeometry<CStagePartsElevatorGeometry>(
        gima_test::FirstPartOf<CStageParts>(gima_test::PlaceOne(world, "Elevator", 0, {gima_test::PointAt(7, 0, 0)})));
    ASSERT_NE(car, nullptr);
    car->ClipSetup();
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::unique_ptr<CStagePartsChohan>> dice;
    std::vector<CStagePartsChohanGeometry*> geometries;
    for (int t = 0; t < kThreads; ++t) {
        dice.push_back(std::make_unique<CStagePartsChohan>());
        CStagePartsChohanGeometry* g = AttachChohanGeometry(dice.back().get(), 0);
        ASSERT_NE(g, nullptr);
        g->m_placement[3][0] = float(t + 1);
        geometries.push_back(g);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                ThreadNodeMesh::expectedX = float(t + 1);
                geometries[size_t(t)]->DrawOpaque();
                ThreadNodeMesh::expectedX = 7.0f;
                car->DrawOpaque();
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mesh->draws.load(), kThreads * kRounds * 2);
    EXPECT_EQ(mesh->misplaced.load(), 0);
    for (auto& d : dice) d->ReleaseAttachments();
    world.DestroyAll();
}

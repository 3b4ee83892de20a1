// The darts board stage part: built from its bull and segment records, driven by the minigame's operations,
// drawn light by light.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/mission/mission_stack.h"
#include "src/stage_parts/stage_parts_darts.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// The stage id the board reads at set-up, put back afterwards.
struct GimbDartsStage {
    int32_t saved = CMissionStack::s_stageId;
    explicit GimbDartsStage(int32_t id) { CMissionStack::s_stageId = id; }
    ~GimbDartsStage() { CMissionStack::s_stageId = saved; }
};

// A bull mesh (objects 0 opaque, 1 glare) as id 1 and a segment mesh (four opaque objects) as id 2.
void GimbDartsMeshes(PartsWorld& world) {
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x01, 0x100}));
    world.AddMesh(2, PartsTestMesh::WithMaterials({0x01, 0x01, 0x01, 0x01}));
}

PrglayLayoutSpec GimbDartsBoardSpec(uint32_t segments = 20) {
    PrglayLayoutSpec spec;
    spec.records.push_back(PrglayRecordSpec::Of("DartsM", 1, 1));
    spec.records.push_back(PrglayRecordSpec::Of("DartsP", 2, segments));
    return spec;
}

int GimbCount(const PartsDrawRecorder& r, const std::string& event) {
    return int(std::count(r.Events().begin(), r.Events().end(), event));
}

TEST(DartsBoardPart, BothRecordsBuildOneBoardThatIsReadyOnlyWithBoth) {
    GimbDartsStage stage(0);
    PartsWorld world;
    GimbDartsMeshes(world);
    PrglayLayoutSpec bullOnly;
    bullOnly.records.push_back(PrglayRecordSpec::Of("DartsM", 1, 1));
    CFileStagePgl* first = world.Place(bullOnly);
    CStagePartsDartsGeometry* board = DartsBoardCurrent();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(DartsBoardIsReady(board), 0);
    EXPECT_STREQ(PartsWorld::PartsOf(first)[0]->GetName(), "CStagePartsDarts");

    // The segment record and a second board's records set up lights of the same board.
    world.Place(GimbDartsBoardSpec());
    EXPECT_EQ(DartsBoardCurrent(), board);
    EXPECT_EQ(DartsBoardIsReady(board), 1);
    uint64_t geometries = 0;
    for (uint64_t i = 0; i < StagePartRegistryCount(); ++i) geometries += StagePartRegistryAt(i)->Geometries().count();
    EXPECT_EQ(geometries, 1u);

    world.DestroyAll();
    EXPECT_EQ(DartsBoardCurrent(), nullptr);
    DartsBoardReset();  // no board: nothing happens
    DartsBoardSetLayer(0, "(01A@OO@)");
}

TEST(DartsBoardPart, SegmentPointsPlaceTheirSlotsOnEveryRing) {
    GimbDartsStage stage(0);
    PartsWorld world;
    GimbDartsMeshes(world);
    world.Place(GimbDartsBoardSpec(25));  // more points than segments: the first 20 are used
    CStagePartsDartsGeometry* board = DartsBoardCurrent();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_segmentsPerRing, 20u);
    struct Case {
        int point;
        int number;
    };
    constexpr Case kCases[] = {{0, 1}, {1, 4}, {3, 20}, {19, 5}};
    constexpr int kRingObject[4] = {2, 1, 0, 3};
    for (const Case& c : kCases)
        for (int ring = 0; ring < 4; ++ring) {
            const DartsBoardLight& l = board->m_lights.ring[ring * 20 + c.number - 1];
            EXPECT_EQ(l.position[0], float(c.point)) << c.number;
            EXPECT_EQ(l.object, kRingObject[ring]);
        }
    EXPECT_EQ(board->m_lights.bull[0].object, 0);
    EXPECT_EQ(board->m_lights.bull[1].object, 1);
}

TEST(DartsBoardPart, StageDecidesTheIdleShow) {
    {
        GimbDartsStage stage(6);
        PartsWorld world;
        GimbDartsMeshes(world);
        world.Place(GimbDartsBoardSpec());
        ASSERT_NE(DartsBoardCurrent(), nullptr);
        EXPECT_EQ(DartsBoardCurrent()->m_state.stepCount, 1);
        EXPECT_EQ(DartsBoardGetLoop(DartsBoardCurrent()), 1);
        DartsBoardStepProgram(&DartsBoardCurrent()->m_state);
        EXPECT_EQ(std::string(DartsBoardCurrent()->m_state.layer[2]).substr(0, 8), "(42A5ABC");
    }
    GimbDartsStage stage(0);
    PartsWorld world;
    GimbDartsMeshes(world);
    PrglayLayoutSpec bull;
    bull.records.push_back(PrglayRecordSpec::Of("DartsM", 1, 1));
    world.Place(bull);
    ASSERT_NE(DartsBoardCurrent(), nullptr);
    EXPECT_EQ(DartsBoardCurrent()->m_state.stepCount, 0);
    DartsBoardSetLoop(1);
    CMissionStack::s_stageId = 118;  // this stage stops the looping when the next record is set up
    PrglayLayoutSpec segments;
    segments.records.push_back(PrglayRecordSpec::Of("DartsP", 2, 20));
    world.Place(segments);
    EXPECT_EQ(DartsBoardGetLoop(DartsBoardCurrent()), 0);
}

TEST(DartsBoardPart, WorksEverySecondUpdateOnceReady) {
    GimbDartsStage stage(0);
    PartsWorld world;
    GimbDartsMeshes(world);
    world.Place(GimbDartsBoardSpec());
    CStagePartsDartsGeometry* board = DartsBoardCurrent();
    ASSERT_NE(board, nullptr);
    DartsBoardSetLayer(0, "(01A@OO@)");
    board->Update();  // first call works
    EXPECT_GT(board->m_lights.bull[0].colour[0], 0.0f);
    DartsBoardSetLayer(0, "(01A@@O@)");
    board->Update();  // second call rests
    EXPECT_GT(board->m_lights.bull[0].colour[0], 0.0f);
    board->Update();
    EXPECT_EQ(board->m_lights.bull[0].colour[0], 0.0f);
    EXPECT_GT(board->m_lights.bull[0].colour[1], 0.0f);
}

TEST(DartsBoardPart, DrawsEachLightsObjectWithItsColour) {
    GimbDartsStage stage(0);
    PartsWorld world;
    GimbDartsMeshes(world);
    world.Place(GimbDartsBoardSpec());
    CStagePartsDartsGeometry* board = DartsBoardCurrent();
    ASSERT_NE(board, nullptr);
    const float red[4] = {0.5f, 0, 0, 0};
    DartsBoardSetRingLight(board, 4, 1, red);  // the outer bull
    DartsBoardUpdateLight(&board->m_lights.bull[1]);

    PartsDrawRecorder rec;
    board->DrawOpaque();
    // Every ring light draws its own object; the inner bull draws object 0; the outer bull's object is glare.
    EXPECT_EQ(GimbCount(rec, "items:0"), 20 + 1);
    EXPECT_EQ(GimbCount(rec, "items:1"), 20);
    EXPECT_EQ(GimbCount(rec, "items:3"), 20);
    EXPECT_EQ(GimbCount(rec, "world:0"), 82);
    rec.Clear();
    board->DrawGlare();
    EXPECT_EQ(rec.Text().find("items:"), rec.Text().rfind("items:"));  // one glare draw: the outer bull
    float colour[4];
    StagePartsGetColourConstant(colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f * 6.8f);
}

TEST(DartsBoardPart, MissingMeshLeavesTheBoardUnready) {
    GimbDartsStage stage(0);
    PartsWorld world;
    world.AddMesh(2, PartsTestMesh::WithMaterials({0x01, 0x01, 0x01, 0x01}));
    world.Place(GimbDartsBoardSpec());  // no mesh 1: the bull record is ignored
    CStagePartsDartsGeometry* board = DartsBoardCurrent();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(DartsBoardIsReady(board), 0);
    PartsDrawRecorder rec;
    board->Update();
    board->DrawOpaque();
    EXPECT_TRUE(rec.Events().empty());
    EXPECT_EQ(board->m_lights.bull[0].fresh, 0);
}

}  // namespace

// The fish school: its records, the placement over one or two kinds, the walls, fleeing, ripples, the
// mission switch, the shared joints and the draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "src/mission/mission_flags.h"
#include "src/scene/water.h"
#include "src/stage_parts/stage_parts_fish.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/pop_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// A fish model: a root and the four joints of the body and tail, plus `extra` further nodes.
std::unique_ptr<pop_test::TestModel> SchoolFishModel(uint32_t extra = 0) {
    std::vector<pop_test::TestModel::NodeSpec> nodes{{"root", 0xFFFF, {0, 0, 0}},
                                                     {"s_som_qyb_fish01_d01", 0, {0.1f, 0, 0}},
                                                     {"s_som_qyb_fish01_d02", 0, {0.2f, 0, 0}},
                                                     {"s_som_qyb_fish01_d03", 0, {0.3f, 0, 0}},
                                                     {"s_som_qyb_fish01_d04", 0, {0.4f, 0, 0}}};
    for (uint32_t i = 0; i < extra; ++i) nodes.push_back({"fin" + std::to_string(i), 0, {0, 0.1f, 0}});
    return std::make_unique<pop_test::TestModel>(nodes);
}

// The number of generator steps from `from` to the current state (at most `limit`).
int32_t FishDrawsSince(uint32_t from, int32_t limit = 100000) {
    uint32_t s = from;
    for (int32_t n = 0; n <= limit; ++n) {
        if (s == g_Random15State) return n;
        s = (s * 85u + 127u) & 0x7FFFu;
    }
    return -1;
}

class StageFishTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBits_ = MissionAttributeStandIn;
        savedMission_ = CurrentMissionStandIn;
        g_Random15State = 321;
        for (float& f : g_StageFishFleePoint) f = 0.0f;
        g_StageFishFleePoint[0] = 1000.0f;  // far from every fish
    }
    void TearDown() override {
        MissionAttributeStandIn = savedBits_;
        CurrentMissionStandIn = savedMission_;
    }
    uint32_t savedBits_ = 0;
    CMission* savedMission_ = nullptr;
};

TEST_F(StageFishTest, PlacementOverOneKindOrTwo) {
    auto modelA = SchoolFishModel(), modelB = SchoolFishModel(2);
    pop_test::ModelMesh a({0x11}, modelA->Model()), b({0x11}, modelB->Model());
    // One kind: three numbers for the place and the kind, two for the heading and the turn timer.
    uint32_t start = g_Random15State;
    CStagePartsFishGeometry school(&a, 7);
    EXPECT_EQ(FishDrawsSince(start), kStageFishCount * 5);
    for (const StageFish& f : school.fish) {
        EXPECT_EQ(f.mesh, &a);
        EXPECT_FLOAT_EQ(f.size, 1.6f);
        EXPECT_FLOAT_EQ(f.position[1], kStageFishHeight);
        EXPECT_GE(f.position[0], -55.0f);
        EXPECT_LE(f.position[0], 55.0f);
        EXPECT_GE(f.position[2], 63.0f);
        EXPECT_LE(f.position[2], 81.0f);
        EXPECT_EQ(f.paletteNodes, 5u);
    }
    // Two kinds: two numbers for the place; eighteen fish of the main kind first, then two of the other,
    // five units further in. Kind 0 is the main one only when its record id is 10.
    struct Case {
        int32_t firstId, secondId;
        bool mainIsFirst;
    };
    for (const Case c : {Case{10, 7, true}, Case{7, 10, false}, Case{7, 8, false}}) {
        CStagePartsFishGeometry two(&a, c.firstId);
        ASSERT_TRUE(two.AddKind(&b, c.secondId));
        start = g_Random15State;
        two.PlaceFish();
        EXPECT_EQ(FishDrawsSince(start), kStageFishCount * 4);
        pop_test::ModelMesh* mainMesh = c.mainIsFirst ? &a : &b;
        pop_test::ModelMesh* otherMesh = c.mainIsFirst ? &b : &a;
        for (int32_t i = 0; i < kStageFishCount; ++i) {
            const StageFish& f = two.fish[i];
            EXPECT_EQ(f.mesh, i < 2 ? otherMesh : mainMesh) << i;
            if (i < 2) {
                EXPECT_LE(f.position[2], 76.0f) << i;
            }
            const int32_t id = (f.mesh == &a) ? c.firstId : c.secondId;
            EXPECT_FLOAT_EQ(f.size, id == 10 ? 1.0f : 1.6f) << i;
            // A fish placed again with a bigger model gets a bigger palette.
            EXPECT_EQ(f.paletteNodes, f.mesh == &b ? 7u : 5u) << i;
        }
    }
}

TEST_F(StageFishTest, AnEleventhKindIsRefused) {
    auto model = SchoolFishModel();
    pop_test::ModelMesh mesh({0x11}, model->Model());
    CStagePartsFishGeometry school(&mesh, 1);
    for (int32_t i = 1; i < kStageFishKindCapacity; ++i) EXPECT_TRUE(school.AddKind(&mesh, 1 + i));
    EXPECT_FALSE(school.AddKind(&mesh, 99));
    EXPECT_EQ(school.kindCount, kStageFishKindCapacity);
    EXPECT_EQ(school.refusedKinds, 1);
}

// A fish of size 1.6 heading along +z with nothing pending.
StageFish StillFish(float x, float z) {
    StageFish f;
    f.position[0] = x, f.position[1] = kStageFishHeight, f.position[2] = z;
    f.size = 1.6f, f.inverseSize = 1.0f / 1.6f;
    f.turnTimer = f.thrustTimer = 500;
    return f;
}

TEST_F(StageFishTest, WallsTurnTheFishBackAndHoldForSixtyFrames) {
    struct Case {
        const char* what;
        float x, z;
        int32_t fleeTimer;
        int32_t lowTarget, highTarget;  // where heading + turn must land (mod 0x10000), -1: not checked
        int32_t turnTimer, fleeAfter;
    };
    const Case cases[] = {
        {"far side", 0, 82, 0, 0x4000, 0xBFFF, 500, 0},
        {"near side", 0, 62, 0, 0xD000, 0x12FFF, 500, 0},
        {"near side while fleeing", 0, 62, 50, -1, -1, 500, 180},
        {"right wall", 56, 70, 0, 0xA000, 0xDFFF, 1200, 0},
        {"left wall", -56, 75, 0, 0x2000, 0x5FFF, 1200, 0},
    };
    for (const Case& c : cases) {
        StageFish f = StillFish(c.x, c.z);
        f.fleeTimer = c.fleeTimer;
        f.AvoidWalls();
        EXPECT_EQ(f.wallCooldown, 60) << c.what;
        EXPECT_EQ(f.turnTimer, c.turnTimer) << c.what;
        EXPECT_EQ(f.fleeTimer, c.fleeAfter) << c.what;
        if (c.lowTarget >= 0) {
            int32_t target = (f.heading + f.turn) & 0xFFFF;
            if (target < (c.lowTarget & 0xFFFF)) target += 0x10000;
            EXPECT_GE(target, c.lowTarget) << c.what;
            EXPECT_LE(target, c.highTarget) << c.what;
        } else {
            EXPECT_FLOAT_EQ(f.thrust, 0.07f) << c.what;
            EXPECT_EQ(f.thrustHold, 160) << c.what;
        }
        // While the cooldown runs the walls are ignored.
        const int32_t turn = f.turn;
        f.AvoidWalls();
        EXPECT_EQ(f.turn, turn) << c.what;
    }
    // Inside the region nothing happens.
    StageFish inside = StillFish(0, 70);
    inside.AvoidWalls();
    EXPECT_EQ(inside.wallCooldown, 0);
    EXPECT_EQ(inside.turn, 0);
}

TEST_F(StageFishTest, AFishTooCloseToThePlayerFleesAndCannotFleeAgainAtOnce) {
    StageFish f = StillFish(0, 70);
    g_StageFishFleePoint[0] = 1.0f, g_StageFishFleePoint[2] = 70.0f;  // 1 < 2 x 1.6
    f.Update(nullptr);
    EXPECT_EQ(f.fleeTimer, 119);
    EXPECT_EQ(f.thrustHold, 99);
    EXPECT_NEAR(f.thrust, 0.07f, 1e-6f);
    for (int32_t frame = 0; frame < 9; ++frame) f.Update(nullptr);
    EXPECT_EQ(f.fleeTimer, 110);  // not started again while at 110 or above
    g_StageFishFleePoint[0] = f.position[0] + 1.0f, g_StageFishFleePoint[2] = f.position[2];
    f.Update(nullptr);
    EXPECT_EQ(f.fleeTimer, 109);
    f.Update(nullptr);
    EXPECT_EQ(f.fleeTimer, 119);
    // Away from the point it fled from: the heading lies within 0x3000 of -x (0xC000).
    const int32_t heading = (f.heading + f.turn) & 0xFFFF;
    EXPECT_GE(heading, 0x8FF0);
    EXPECT_LE(heading, 0xF000);
}

TEST_F(StageFishTest, SharpTurnsRippleUntilTheyDecay) {
    CRippleManager::Create();
    WaterState::SetWaterLevel(0.0f);
    CRippleManager::ClearRipples();
    StageFish f = StillFish(0, 70);
    f.turn = 0x3000;
    for (int32_t frame = 0; frame < 20; ++frame) f.Move();
    // 0x3000 decays by 9/10 a frame: 11059, 9953, 8957, 8061, 7254, 6528, 5875 are above 0x1500.
    EXPECT_EQ(CRippleManager::RippleCount(), 7u);
    CRippleManager::ClearRipples();
    f.turn = -0x1600;
    f.Move();
    EXPECT_EQ(CRippleManager::RippleCount(), 0u);  // -0x13CC after the decay
    CRippleManager::Destroy();
}

TEST_F(StageFishTest, TheSchoolSwimsOnlyDuringAMissionWithBitThirtyOne) {
    auto model = SchoolFishModel();
    pop_test::ModelMesh mesh({0x11}, model->Model());
    CStagePartsFishGeometry school(&mesh, 10);
    CMission mission;
    struct Case {
        CMission* mission;
        uint32_t bits;
        int32_t active;
    };
    for (const Case c : {Case{nullptr, 0xFFFFFFFFu, 0}, Case{&mission, 0x7FFFFFFFu, 0}, Case{&mission, 0x80000000u, 1}}) {
        CurrentMissionStandIn = c.mission;
        MissionAttributeStandIn = c.bits;
        const float z = school.fish[3].position[2], x = school.fish[3].position[0];
        school.Update();
        EXPECT_EQ(school.active, c.active);
        EXPECT_EQ(school.IsVisible(0), c.active);
        EXPECT_EQ(school.fish[3].position[2] != z || school.fish[3].position[0] != x, c.active != 0);
    }
    // The joints are shared: after the update they are back at rest.
    for (uint32_t j = 1; j <= 4; ++j) {
        EXPECT_FLOAT_EQ(model->Node(j).vectors[1][1], 0.0f) << j;
        EXPECT_FLOAT_EQ(model->Node(j).vectors[1][3], 1.0f) << j;
    }
    // Each fish's palette was posed at its own place: the root sits at the fish, moved 0.08 along its side.
    const StageFish& f = school.fish[5];
    const float dx = f.palette[0][3] - f.position[0], dz = f.palette[0][11] - f.position[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.08f, 1e-4f);
}

TEST_F(StageFishTest, TheTailJointsBendByTailLessHalfTheBodyBendAndTheHeadJointKeepsItsRest) {
    auto model = SchoolFishModel();
    // The head joint rests turned 0x1000 about its Y axis, so that keeping its rest shows.
    const float restHalf = float(0x1000) * 3.14159265f / 65536.0f;
    const float rest[4] = {0.0f, std::sin(restHalf), 0.0f, std::cos(restHalf)};
    std::memcpy(model->Node(1).vectors[1], rest, sizeof rest);
    pop_test::ModelMesh mesh({0x11}, model->Model());
    CStagePartsFishGeometry school(&mesh, 10);
    // The three-by-three product sum of two world matrices: the trace of the rotation between them.
    auto turnBetween = [](const float (&a)[16], const float (&b)[16]) {
        float sum = 0.0f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) sum += a[r * 4 + c] * b[r * 4 + c];
        return sum;
    };
    struct Case {
        int32_t tail, bend;
        int32_t angle;  // tail - bend / 2
    };
    for (const Case c : {Case{0x200, -0x300, 0x380}, Case{0x200, 0x300, 0x80}, Case{-0x300, 0x100, -0x380},
                         Case{0, -0x1001, 0x800}}) {
        StageFish& f = school.fish[4];
        f.tail = c.tail, f.bend = c.bend;
        vqd::t_matrix_stack<64> stack;
        f.Pose(&stack);
        const float half = float(c.angle) * 3.14159265f / 65536.0f;
        for (uint32_t j = 2; j <= 4; ++j) {
            EXPECT_NEAR(model->Node(j).vectors[1][0], 0.0f, 1e-6f) << j;
            EXPECT_NEAR(model->Node(j).vectors[1][1], std::sin(half), 1e-4f) << c.tail << " " << c.bend << " joint " << j;
            EXPECT_NEAR(model->Node(j).vectors[1][2], 0.0f, 1e-6f) << j;
            EXPECT_NEAR(model->Node(j).vectors[1][3], std::cos(half), 1e-4f) << j;
            // The bend reaches the fish's palette: the joint is turned by the angle against the root.
            EXPECT_NEAR(turnBetween(f.palette[0], f.palette[j]), 1.0f + 2.0f * std::cos(2.0f * half), 1e-3f) << j;
        }
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(model->Node(1).vectors[1][i], rest[i]) << i;
        EXPECT_NEAR(turnBetween(f.palette[0], f.palette[1]), 1.0f + 2.0f * std::cos(2.0f * restHalf), 1e-3f);
    }
}

TEST_F(StageFishTest, RecordsMakeOneSchoolAndAddKindsToIt) {
    PartsWorld world;
    PartsTestMesh* first = world.AddMesh(5, PartsTestMesh::WithMaterials({0x11, 0x22}));
    PartsTestMesh* second = world.AddMesh(6, PartsTestMesh::WithMaterials({0x11}));
    world.AddMesh(7, PartsTestMesh::WithMaterials({0x22}));
    // The first record names no mesh: its part stays empty and the next record makes the school.
    CFileStagePgl* layout = world.Place(PrglayLayoutSpec{{PrglayRecordSpec::Of("Fish", 99, 0),
                                                          PrglayRecordSpec::Of("Fish", 5, 0),
                                                          PrglayRecordSpec::Of("Fish", 6, 0)}});
    const std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    ASSERT_EQ(parts.size(), 2u);
    auto* empty = dynamic_cast<CStagePartsFish*>(parts[0]);
    auto* school = dynamic_cast<CStagePartsFish*>(parts[1]);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(empty->fishGeometry, nullptr);
    ASSERT_NE(school->fishGeometry, nullptr);
    EXPECT_EQ(g_CurrentFishGeometry, school->fishGeometry);
    EXPECT_EQ(school->fishGeometry->kindCount, 2);
    // The added kind re-places the school: neither kind has the small-fish id, so the added one is the main kind
    // and the first two fish swim with the first.
    int32_t ofFirst = 0, ofSecond = 0;
    for (const StageFish& f : school->fishGeometry->fish) {
        ofFirst += f.mesh == first ? 1 : 0;
        ofSecond += f.mesh == second ? 1 : 0;
    }
    EXPECT_EQ(ofFirst, 2);
    EXPECT_EQ(ofSecond, kStageFishCount - 2);
    EXPECT_STREQ(school->GetName(), "CStagePartsFish");
    // Opaque and luminance nodes, drawn only when culling finds the school visible.
    PartsDrawRecorder r;
    school->fishGeometry->DrawOpaque();
    EXPECT_EQ(r.Text().find("items:1"), std::string::npos);  // the translucent part is not drawn
    world.DestroyAll();
    EXPECT_EQ(g_CurrentFishGeometry, nullptr);
    // A school whose mesh has no opaque material gets no render node.
    world.Place(PrglayLayoutSpec{{PrglayRecordSpec::Of("Fish", 7, 0)}});
    ASSERT_NE(g_CurrentFishGeometry, nullptr);
    world.DestroyAll();
}

TEST_F(StageFishTest, EveryFishDrawsItsOpaqueAndLuminanceParts) {
    auto model = SchoolFishModel();
    pop_test::ModelMesh mesh({0x11, 0x22, 0x10}, model->Model());
    CStagePartsFishGeometry school(&mesh, 10);
    PartsDrawRecorder opaque;
    school.DrawOpaque();
    int32_t items = 0, materials = 0;
    for (const std::string& e : opaque.Events()) {
        items += e.rfind("items:", 0) == 0 ? 1 : 0;
        materials += e.rfind("material:", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(items, kStageFishCount * 2);  // parts 0 and 2 have an opaque bit
    EXPECT_EQ(materials, kStageFishCount * 2);
    PartsDrawRecorder luminance;
    school.DrawLuminance();
    int32_t textures = 0;
    for (const std::string& e : luminance.Events()) textures += e.rfind("texture:2", 0) == 0 ? 1 : 0;
    EXPECT_EQ(textures, kStageFishCount);  // the 0x10 part with its texture only
    // A fish mesh without a skeleton is drawn at each fish's placement.
    auto plain = PartsTestMesh::WithMaterials({0x11});
    CStagePartsFishGeometry unposed(plain.get(), 10);
    PartsDrawRecorder placed;
    unposed.DrawOpaque();
    int32_t worlds = 0;
    for (const std::string& e : placed.Events()) worlds += e == "world:0" ? 1 : 0;
    EXPECT_EQ(worlds, kStageFishCount);
}

}  // namespace

// Electric fans: blade and swing motion, the blade node's pose, the doubled box and the draws with the node
// palette.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angle.h"
#include "src/stage_parts/stage_parts_fan.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

using gima_test::GimaNodeMesh;

// Each update adds 0x3500 and the angle keeps only its low 16 bits: the fourth gives 0xD400, and
// the fifth would be 0x10900 but reads 0x0900.
TEST(GimaFan, BladeAngleWrapsAfterAFullTurn) {
    CStagePartsEleFanModel fan;
    const int32_t want[] = {0x3500, 0x6A00, 0x9F00, 0xD400, 0x0900, 0x3E00};
    for (int32_t w : want) {
        fan.Update();
        EXPECT_EQ(fan.m_bladeAngle, w);
    }
}

// Starting on the limit does not turn the head at once. The speed grows by one a frame and the
// direction stays 1 until it has reached 52; the 53rd update then turns it.
TEST(GimaFan, SwingAcceleratesTurnsPastTheEndAndRestsSixtyFrames) {
    CStagePartsEleFanModel fan;
    fan.m_swingAngle = kFanSwingLimit;
    fan.m_swingDirection = 1;
    for (int i = 0; i < 52; ++i) fan.Update();
    EXPECT_EQ(fan.m_swingSpeed, 52);
    EXPECT_EQ(fan.m_swingDirection, 1);
    const int32_t before = fan.m_swingAngle;
    fan.Update();  // past the end: capped, turned, rest armed
    EXPECT_EQ(fan.m_swingSpeed, 52);
    EXPECT_EQ(fan.m_swingDirection, -1);
    EXPECT_EQ(fan.m_pauseCounter, 60);
    EXPECT_EQ(fan.m_swingAngle, before + 52);
    // Braking: one unit a frame until the head stands.
    int32_t frames = 0;
    // The direction has already flipped here, but the speed still has to fall from 52 to 0 before
    // the head can go back. The bound of 1000 ends the loop if it never does.
    while (fan.m_swingSpeed != 0 && frames < 1000) {
        fan.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 52);
    const int32_t rest = fan.m_swingAngle;
    // The rest counts only once the head stands. Had the 60 run down during the 52 braking frames,
    // just 8 would be left here and the head would move inside this loop.
    for (int i = 0; i < 60; ++i) {
        fan.Update();
        EXPECT_EQ(fan.m_swingAngle, rest) << i;
    }
    EXPECT_EQ(fan.m_pauseCounter, 0);
    fan.Update();  // and swings back
    // The speed is signed and is changed before it is added to the angle, so the first frame back
    // already moves the head by one.
    EXPECT_EQ(fan.m_swingSpeed, -1);
    EXPECT_EQ(fan.m_swingAngle, rest - 1);
}

class GimaFanPlaced : public ::testing::Test {
protected:
    // The body is added first, so it is node 0 and the blades, if present, are node 1. Materials 2
    // and 3 belong to no node.
    GimaNodeMesh* AddFanMesh(bool withBlades, std::vector<uint16_t> materials = {0x01, 0x22, 0x100, 0x8800}) {
        auto mesh = std::make_unique<GimaNodeMesh>(std::move(materials));
        const uint16_t body = mesh->AddNode("body", -1, int32_t(mesh->AddObject(0)));
        if (withBlades) mesh->AddNode(kFanBladeNodeName, body, int32_t(mesh->AddObject(1)));
        // Taken before the move, which leaves `mesh` empty; the world owns the mesh from then on.
        GimaNodeMesh* m = mesh.get();
        world.AddMesh(3, std::move(mesh));
        return m;
    }
    CStagePartsEleFanModel& OnlyModel(const CFileStagePgl* layout) {
        auto* part = gima_test::FirstPartOf<CStagePartsElectricFan>(layout);
        EXPECT_NE(part, nullptr);
        EXPECT_EQ(part->GetGeometry()->Count(), 1u);
        return part->GetGeometry()->Models()[0];
    }
    parts_test::PartsWorld world;
};

TEST_F(GimaFanPlaced, SetupDoublesTheBoxAndFindsTheBladeNode) {
    GimaNodeMesh* mesh = AddFanMesh(true);
    CFileStagePgl* layout = gima_test::PlaceOne(world, "ElectricFan", 3, {gima_test::PointAt(4, 0, 2)});
    CStagePartsEleFanModel& fan = OnlyModel(layout);
    EXPECT_STREQ(gima_test::FirstPartOf<CStagePartsElectricFan>(layout)->GetName(), "CStagePartsElectricFan");
    EXPECT_EQ(fan.m_bladeNode, 1);
    EXPECT_EQ(fan.m_swingAngle, kFanSwingLimit);
    EXPECT_EQ(fan.m_swingDirection, 1);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fan.m_halfExtents[i], 2.0f * mesh->half_[i]) << i;
    ASSERT_NE(fan.m_palette, nullptr);
}

TEST_F(GimaFanPlaced, ClipSetupTurnsTheBladesAboutTheirZAxisAndSwingsTheHead) {
    GimaNodeMesh* mesh = AddFanMesh(true);
    CFileStagePgl* layout = gima_test::PlaceOne(world, "ElectricFan", 3, {gima_test::PointAt(4, 0, 2)});
    CStagePartsEleFanModel& fan = OnlyModel(layout);
    fan.Update();
    fan.Update();  // blade angle 0x6A00
    fan.ClipSetup();
    // Only the blades get a node pose. The swing goes into the top matrix, the parent of the root
    // node, and so reaches the blades through the body.
    ASSERT_EQ(mesh->lastPoses_.size(), 1u);
    const StagePartNodePose& pose = mesh->lastPoses_[0];
    EXPECT_EQ(pose.node, 1u);
    EXPECT_TRUE(pose.hasRotation);
    // Without a position the blade node keeps its rest position and merely turns in place.
    EXPECT_FALSE(pose.hasPosition);
    // A quaternion holds the sine and cosine of half the angle: 0x6A00 / 2 = 0x3500, with z at
    // index 2 and w at index 3.
    EXPECT_FLOAT_EQ(pose.rotation[2], vqd::angle16_sin(0x3500));
    EXPECT_FLOAT_EQ(pose.rotation[3], vqd::angle16_cos(0x3500));
    // The head stands at the placement, turned about its vertical axis by the swing.
    const int32_t swing = fan.m_swingAngle;
    EXPECT_FLOAT_EQ(mesh->lastTop_[3][0], 4.0f);
    EXPECT_FLOAT_EQ(mesh->lastTop_[3][2], 2.0f);
    EXPECT_FLOAT_EQ(mesh->lastTop_[0][0], vqd::angle16_cos(swing));
    EXPECT_FLOAT_EQ(mesh->lastTop_[0][2], -vqd::angle16_sin(swing));
}

TEST_F(GimaFanPlaced, WithoutABladeNodeTheFanStillSwingsAndDraws) {
    GimaNodeMesh* mesh = AddFanMesh(false);
    CFileStagePgl* layout = gima_test::PlaceOne(world, "ElectricFan", 3, {gima_test::PointAt(0, 0, 0)});
    CStagePartsEleFanModel& fan = OnlyModel(layout);
    EXPECT_EQ(fan.m_bladeNode, -1);
    fan.Update();
    fan.ClipSetup();
    // The matrices are still needed for the body, so the calculation runs once with an empty pose
    // list.
    EXPECT_EQ(mesh->calcCount_, 1);
    EXPECT_TRUE(mesh->lastPoses_.empty());
    parts_test::PartsDrawRecorder rec;
    fan.DrawOpaque();
    EXPECT_NE(rec.Text().find("nodeitems:0"), std::string::npos);
}

TEST_F(GimaFanPlaced, DrawsEachGroupWithTheNodePalette) {
    GimaNodeMesh* mesh = AddFanMesh(true);
    CFileStagePgl* layout = gima_test::PlaceOne(world, "ElectricFan", 3, {gima_test::PointAt(0, 0, 0)});
    CStagePartsEleFanModel& fan = OnlyModel(layout);
    fan.ClipSetup();
    struct Case {
        void (CStagePartsEleFanModel::*draw)();
        const char* want;
    };
    // The passes choose parts by material, not by node: parts 2 and 3 hang on no node and are
    // still drawn by the glare pass.
    const Case cases[] = {
        {&CStagePartsEleFanModel::DrawOpaque, "blend:0 colorwrite:0 material:0 nodeitems:0"},
        {&CStagePartsEleFanModel::DrawSort, "blend:0 colorwrite:1 material:1 nodeitems:1"},
        {&CStagePartsEleFanModel::DrawGlare,
         "blend:0 colorwrite:0 material:2 nodeitems:2 blend:1 colorwrite:2 material:3 nodeitems:3"},
        {&CStagePartsEleFanModel::DrawLuminance, "blend:0 colorwrite:0 nodeitems:0 shadow:2"},
    };
    for (const Case& c : cases) {
        StagePartsSetShadowValues(0, 0);  // the shadow values are per thread: start each draw from (0, 0)
        parts_test::PartsDrawRecorder rec;
        (fan.*c.draw)();
        EXPECT_EQ(rec.Text(), c.want);
    }
    // Compares addresses: the draw was handed the fan's own palette, not a copy. The mesh
    // remembers just the latest draw, here that of the luminance pass.
    EXPECT_EQ(mesh->lastNodes_, fan.m_palette);
    // Out of view only the sorted pass still draws.
    fan.m_visible = 0;
    parts_test::PartsDrawRecorder rec;
    fan.DrawOpaque();
    fan.DrawGlare();
    fan.DrawLuminance();
    fan.DrawSortLuminance();
    EXPECT_EQ(rec.Text(), "");
    // Goes into the same recorder, which is still empty, so the text below is the sorted pass's
    // alone.
    fan.DrawSort();
    EXPECT_EQ(rec.Text(), "blend:0 colorwrite:1 material:1 nodeitems:1");
}

}  // namespace

// The squeeze card model: nothing before its motion file has come, the face taken from the squeezed card's
// mesh (ten textures at most), the frame limit, the drawing by pass, and the animation's culling box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/30Bakara/bakara_animation.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "src/mesh.h"
#include "src/scene/culling.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/src/mesh_fixture.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {

using namespace mng_bakara;

// A stage mesh of n parts whose attributes and textures the test gives; it records the parts drawn.
class RecordingMesh final : public IStagePartMesh {
public:
    explicit RecordingMesh(std::vector<uint16_t> attributes) : attributes(std::move(attributes)) {}
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(attributes.size()); }
    uint16_t PartMaterialAttribute(uint32_t part) const override {
        return part < attributes.size() ? attributes[part] : 0;
    }
    void DrawPartItems(uint32_t part) override { drawn.push_back(int32_t(part)); }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    int32_t PartTexture(uint32_t part) const override { return 100 + int32_t(part); }
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) {
            centre[i] = boxCentre[i];
            half[i] = boxHalf[i];
        }
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}

    std::vector<uint16_t> attributes;
    std::vector<int32_t> drawn;
    float boxCentre[4] = {0.1f, 0.2f, 0.3f, 0.0f};
    float boxHalf[4] = {0.03f, 0.0f, 0.04f, 0.0f};
};

TEST(BakaraModel, FaceTakesTheCardsTexturesUpToTen) {
    RecordingMesh model({1});
    CSqueezeCard card;
    struct Row {
        size_t parts;
        int32_t count;
    };
    const Row rows[] = {{0, 0}, {1, 1}, {4, 4}, {10, 10}, {11, 10}, {40, 10}};
    for (const Row& row : rows) {
        RecordingMesh face(std::vector<uint16_t>(row.parts, 1));
        card.model = &model;
        card.SetFace(&face);
        EXPECT_EQ(card.faceCount, row.count) << row.parts;
        for (int32_t i = 0; i < row.count; ++i) EXPECT_EQ(card.faceTextures[i], 100 + i);
        for (int32_t i = row.count; i < kSqueezeFaceTextures; ++i) EXPECT_EQ(card.faceTextures[i], 0);
    }
    // Without its own model, or for a card without a mesh, the table stays empty.
    RecordingMesh face(std::vector<uint16_t>(3, 1));
    card.SetFace(nullptr);
    EXPECT_EQ(card.faceCount, 0);
    card.model = nullptr;
    card.SetFace(&face);
    EXPECT_EQ(card.faceCount, 0);
    card.model = nullptr;
}

TEST(BakaraModel, NothingDrawsBeforeTheMotionFileHasCome) {
    RecordingMesh model({0x1, 0x10, 0x11, 0x22});
    CSqueezeCard card;
    card.model = &model;
    EXPECT_FALSE(card.IsReady());
    card.SetVisible(1);
    for (int32_t pass : {3, 4, 10}) card.Draw(pass);
    EXPECT_TRUE(model.drawn.empty());
    EXPECT_EQ(card.passesDrawn, 0);
    card.model = nullptr;
}

TEST(BakaraModel, ReadyCardDrawsItsPartsByPassWhileShown) {
    RecordingMesh model({0x1, 0x10, 0x11, 0x22, 0x4});
    CSqueezeCard card;
    card.model = &model;
    card.animation = new CBakaraAnimation(&model, nullptr);
    card.ready = 1;
    card.SetVisible(0);
    card.Draw(4);
    EXPECT_TRUE(model.drawn.empty());
    card.SetVisible(1);
    struct Row {
        int32_t pass;
        std::vector<int32_t> parts;
    };
    const Row rows[] = {{3, {2, 3}}, {4, {0, 2, 1, 2}}, {10, {0, 1, 2}}, {12, {}}};
    for (const Row& row : rows) {
        model.drawn.clear();
        card.Draw(row.pass);
        EXPECT_EQ(model.drawn, row.parts) << row.pass;
    }
    EXPECT_EQ(card.passesDrawn, 3);
    card.Release();
    card.model = nullptr;
}

TEST(BakaraModel, AnimationCullsByItsEnlargedBoxEvenWithoutBones) {
    RecordingMesh model({1});
    CBakaraAnimation animation(&model, nullptr);
    EXPECT_EQ(animation.boneCount, 0u);
    EXPECT_EQ(animation.firstMatrices, nullptr);
    EXPECT_EQ(animation.motion, nullptr);
    EXPECT_EQ(animation.visible, 1);
    EXPECT_FLOAT_EQ(animation.halfExtents.x, 0.03f * 1.6f);
    EXPECT_FLOAT_EQ(animation.halfExtents.z, 0.04f * 1.6f);
    // 1.6 x the 0.03 by 0.04 half extents: a 0.08 radius.
    EXPECT_NEAR(animation.bounds.w, 0.08f, 1e-6f);
    EXPECT_FLOAT_EQ(animation.bounds.y, 0.2f);
    // Setting a frame without a motion leaves everything as it was.
    animation.SetFrame(50.0f);
    EXPECT_EQ(animation.GetFrame(), 0.0f);
}

// The held card is drawn only while its enlarged box lies (partly) in the view volume.
TEST(BakaraModel, HeldCardOutsideTheViewIsNotDrawn) {
    CCullingFOV volume;
    CCullingFOV* saved = g_pCullingFOV;
    g_pCullingFOV = &volume;
    // 90 degrees, near 0.1, far 1000, square; the view looks along -z.
    volume.SetPerspective(0x4000, 0.1f, 1000.0f, 1.0f);
    struct Row {
        float x, z;
        bool drawn;
    };
    const Row rows[] = {{0.0f, -2.0f, true}, {0.0f, 2.0f, false}, {-50.0f, -2.0f, false}, {2.02f, -2.0f, true}};
    for (const Row& row : rows) {
        RecordingMesh model({0x1});
        model.boxCentre[0] = row.x;
        model.boxCentre[2] = row.z;
        model.boxHalf[0] = 0.05f;
        CSqueezeCard card;
        card.model = &model;
        card.animation = new CBakaraAnimation(&model, nullptr);
        card.ready = 1;
        card.SetVisible(1);
        card.Draw(4);
        EXPECT_EQ(!model.drawn.empty(), row.drawn) << row.x << " " << row.z;
        EXPECT_EQ(card.animation->visible, row.drawn ? 1 : 0) << row.x << " " << row.z;
        card.Release();
        card.model = nullptr;
    }
    g_pCullingFOV = saved;
}

}  // namespace


namespace {

// A real two-node card model: its node matrices come out on the base its holder hands over.
class BakaraModelNodes : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        mesh_fixture::ModelBuilder b;
        const uint32_t s0 = b.Material("s_card");
        b.Object("card", {uint16_t(s0)});
        mesh.reset(Make<CMesh>(b.spec));
        ASSERT_NE(mesh, nullptr);
        view = std::make_unique<stage::CStageBlockPartMesh>(mesh.get());
    }
    void TearDown() override {
        view.reset();
        mesh.reset();
        MeshGraphics::TearDown();
    }
    std::unique_ptr<CMesh> mesh;
    std::unique_ptr<stage::CStageBlockPartMesh> view;
};

TEST_F(BakaraModelNodes, TheCardsNodeMatricesSitOnTheBaseMatrix) {
    CSqueezeCard card;
    card.model = view.get();
    card.animation = new CBakaraAnimation(view.get(), nullptr);
    card.ready = 1;
    ASSERT_GE(card.animation->boneCount, 1u);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The file has no motion: its bones stand at rest, as a motion at rest would leave them.
    for (uint32_t k = 0; k < card.animation->boneCount; ++k)
        std::memcpy(card.animation->firstMatrices[k], identity, sizeof identity);
    card.CalcMatrices(identity);
    std::vector<float> atOrigin(&card.animation->secondMatrices[0][0], &card.animation->secondMatrices[0][0] + 16);
    // The holder's world matrix (row vectors): moved by (1, 2, 3).
    const float held[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    card.CalcMatrices(held);
    const float* moved = card.animation->secondMatrices[0];
    float difference = 0.0f;
    for (int i = 0; i < 16; ++i) difference += std::fabs(moved[i] - atOrigin[size_t(i)]);
    EXPECT_NEAR(difference, 6.0f, 1e-4f) << "the node moves with the holder by (1, 2, 3)";
    card.Release();
    card.model = nullptr;
}

}  // namespace

namespace {

// The draw steps of a held card, in order.
void RecordStep(void* user, const char* event, int32_t) { static_cast<std::vector<std::string>*>(user)->push_back(event); }

TEST(BakaraModel, HeldCardIsDrawnOnItsHoldersMatrixInEveryPass) {
    RecordingMesh model({0x1, 0x10, 0x11, 0x22});
    CSqueezeCard card;
    card.model = &model;
    card.animation = new CBakaraAnimation(&model, nullptr);
    card.ready = 1;
    card.SetVisible(1);
    const float held[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.2f, 0.1f, 0.5f, 1};
    card.CalcMatrices(held);
    EXPECT_FLOAT_EQ(card.animation->world[12], 0.2f);
    std::vector<std::string> steps;
    SetStagePartsDrawTrace(&RecordStep, &steps);
    for (int32_t pass : {3, 4, 10}) {
        steps.clear();
        model.drawn.clear();
        card.Draw(pass);
        ASSERT_FALSE(model.drawn.empty()) << pass;
        ASSERT_FALSE(steps.empty()) << pass;
        EXPECT_EQ(steps.front(), "world") << pass;
    }
    SetStagePartsDrawTrace(nullptr, nullptr);
    card.Release();
    card.model = nullptr;
}

}  // namespace

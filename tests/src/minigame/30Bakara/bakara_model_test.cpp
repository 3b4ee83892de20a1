// The squeeze card model: nothing before its motion file has come, the face taken from the squeezed card's
// mesh (ten textures at most) and worn in the draw, the bend its motion gives on the holder's placement,
// the drawing by pass with its lights and shadow switches, and the animation's culling box.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/30Bakara/bakara_animation.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "src/mesh.h"
#include "src/motion/motion_manager.h"
#include "src/scene/culling.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/mesh_fixture.h"
#include "tests/src/minigame/07Bowling/bowling_stage_scene.h"
#include "tests/src/minigame/30Bakara/bakara_figure_fake.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/sound_core_fixture.h"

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

IStagePartMesh* g_heldCardMesh = nullptr;
IStagePartMesh* HeldCardLookUp(CActionStage*, uint16_t id, stage::CStageArea*) {
    return id == kSqueezeCardMesh ? g_heldCardMesh : nullptr;
}

// The card's bending motion: over frames 0-10 the card's root node rises by 0.5.
std::string BendMotionFile() {
    zelk_test::gmt_spec spec;
    spec.name = "MnG30bakara_card";
    zelk_test::gmt_motion m;
    m.name = "bend";
    m.length = 135;
    m.key_times = {{0, 10}};
    m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0.5f, 0})}}}};
    spec.motions.push_back(m);
    const std::vector<uint8_t> bytes = zelk_test::gmt_build(spec);
    return std::string(bytes.begin(), bytes.end());
}

// The held card loaded the way the figure loads it: mesh 800 from the stage, its motion from the file
// system, with the graphics running.
class BakaraHeldCard : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_thread_draw_record() = vqd::gs_model_draw_record{};
        // The drawing thread's render context, where the draws leave their world matrix.
        outerContext = vqd::gs_current_render_context();
        drawContext = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(drawContext.get());
        dir_.write(kSqueezeCardMotion, BendMotionFile());
        previousLookUp = SetStageMeshLookup(&HeldCardLookUp);
    }
    void TearDown() override {
        SetStageMeshLookup(previousLookUp);
        g_heldCardMesh = nullptr;
        mesh_fixture::ProcessRenderReleases();
        vqd::gs_set_current_render_context(outerContext);
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        SoundCoreTest::TearDown();
    }
    bool WaitReady(CSqueezeCard& card) {
        for (int i = 0; i < 20 && !card.IsReady(); ++i) {
            files_->WaitAll();
            files_->Update();
        }
        return card.IsReady();
    }
    bool LoadCard(CSqueezeCard& card, IStagePartMesh* mesh) {
        g_heldCardMesh = mesh;
        card.Load();
        return card.model == mesh && WaitReady(card);
    }
    bool LoadFigure(bakara_figure_test::ScriptedFigure& figure, IStagePartMesh* mesh) {
        g_heldCardMesh = mesh;
        figure.Setup();
        return figure.squeezeCard != nullptr && figure.squeezeCard->model == mesh && WaitReady(*figure.squeezeCard);
    }

    vqd::gs_config config;
    StageMeshLookup previousLookUp = nullptr;
    std::unique_ptr<vqd::render_context> drawContext;
    vqd::render_context* outerContext = nullptr;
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

TEST_F(BakaraHeldCard, ReadyCardDrawsItsPartsByPassWhileShown) {
    RecordingMesh model({0x1, 0x10, 0x11, 0x22, 0x4});
    CSqueezeCard card;
    ASSERT_TRUE(LoadCard(card, &model));
    card.SetVisible(0);
    card.Draw(4);
    EXPECT_TRUE(model.drawn.empty());
    card.SetVisible(1);
    struct Row {
        int32_t pass;
        std::vector<int32_t> parts;
    };
    // The shadow pass casts every part of groups 17 and 34: a part of plain opaque material (0x1) casts too.
    const Row rows[] = {{3, {0, 1, 2, 3}}, {4, {0, 2, 1, 2}}, {10, {0, 1, 2}}, {12, {}}};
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
TEST_F(BakaraHeldCard, HeldCardOutsideTheViewIsNotDrawn) {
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
        ASSERT_TRUE(LoadCard(card, &model));
        card.SetVisible(1);
        card.Draw(4);
        EXPECT_EQ(!model.drawn.empty(), row.drawn) << row.x << " " << row.z;
        EXPECT_EQ(card.animation->visible, row.drawn ? 1 : 0) << row.x << " " << row.z;
        card.Release();
        card.model = nullptr;
    }
    g_pCullingFOV = saved;
}

// The figure holds the card at its root, turned by its heading: the card's own box is culled where that
// placement puts it, not where it lies in the model.
TEST_F(BakaraHeldCard, TheHeldCardIsCulledWhereItsHolderPutsIt) {
    CCullingFOV volume;
    CCullingFOV* saved = g_pCullingFOV;
    g_pCullingFOV = &volume;
    volume.SetPerspective(0x4000, 0.1f, 1000.0f, 1.0f);
    struct Row {
        float root[3];
        int32_t heading;
        float box[3];  // the box centre in the model
        bool drawn;
    };
    const Row rows[] = {
        // Half a turn brings a box behind the model's origin in front of the view.
        {{0.0f, 0.0f, -2.0f}, 0x8000, {0.0f, 0.0f, 1.0f}, true},
        // A box in front of the model's origin, held behind the view.
        {{0.0f, 0.0f, 2.0f}, 0, {0.0f, 0.0f, -1.0f}, false},
        // A quarter turn lays the model's x axis along the view.
        {{0.0f, 0.0f, -2.0f}, 0x4000, {3.0f, 0.0f, 0.0f}, true},
        {{0.0f, 0.0f, -2.0f}, 0x8000, {0.0f, 0.0f, -1.0f}, true},
    };
    for (const Row& row : rows) {
        RecordingMesh model({0x1});
        for (int k = 0; k < 3; ++k) model.boxCentre[k] = row.box[k];
        bakara_figure_test::ScriptedFigure figure;
        ASSERT_TRUE(LoadFigure(figure, &model));
        figure.cardHidden = 0;
        for (int k = 0; k < 3; ++k) figure.root[k] = row.root[k];
        figure.rootHeading = row.heading;
        figure.Update();
        figure.DrawSqueezeCard(kSqueezeCardOpaquePass);
        EXPECT_EQ(!model.drawn.empty(), row.drawn) << row.heading << " " << row.box[0] << " " << row.box[2];
        figure.ReleaseSqueezeCard();
    }
    g_pCullingFOV = saved;
}

}  // namespace


namespace {

// A real card model of two materials, material k with texture slot k, each drawing one section on the root
// node: in one part, or in a part each. Its nodes are bones with identity inverse binds, so the card's node
// matrices are the motion's pose on the holder's placement.
std::unique_ptr<CMesh> MakeCardMesh(bool onePart) {
    mesh_fixture::ModelBuilder b;
    const uint32_t front = b.Material("s_card");
    const uint32_t back = b.Material("s_card");
    if (onePart) {
        b.Object("card", {uint16_t(front), uint16_t(back)});
    } else {
        b.Object("front", {uint16_t(front)});
        b.Object("back", {uint16_t(back)});
    }
    b.spec.textures = {"t_card_front", "t_card_back"};
    for (uint32_t k = 0; k < 2; ++k) {
        b.spec.materials[k].texture_slots = 1;
        b.spec.materials[k].textures[0] = k;
    }
    b.spec.bones = uint32_t(b.spec.nodes.size());
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    b.spec.bone_matrices.assign(b.spec.bones, identity);
    for (const std::string& e : b.spec.effects) vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(e.c_str()), 0, 0);
    const std::vector<uint8_t> file = zelk_test::gmd_build_file(b.spec);
    const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
    if (handle <= 0) return nullptr;
    auto mesh = std::make_unique<CMesh>(handle);
    ReleaseModelHandle(handle);
    return mesh;
}

// Each frame the figure sets the card on its motion frame and its own placement; the card is drawn with
// its node where the motion put it on that placement, wearing the squeezed card's face, its pass group 1
// without the shadow map and the shadow map back on after it.
TEST_F(BakaraHeldCard, TheFigureDrawsTheCardBentByItsMotionOnItsPlacementWearingTheFace) {
    std::unique_ptr<CMesh> mesh = MakeCardMesh(false);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->model, nullptr);
    stage::CStageBlockPartMesh view(mesh.get());
    ASSERT_EQ(view.PartCount(), 2u);
    bakara_figure_test::ScriptedFigure figure;
    ASSERT_TRUE(LoadFigure(figure, &view));
    vqd::cgs_model* model = mesh->model;
    ASSERT_EQ(model->texture_count, 2u);
    const std::vector<uint32_t> own(model->texture_handles, model->texture_handles + 2);
    // The squeezed card: one part drawing both its materials, textures 100 and 101.
    std::unique_ptr<CMesh> faceMesh = MakeCardMesh(true);
    ASSERT_NE(faceMesh, nullptr);
    stage::CStageBlockPartMesh face(faceMesh.get());
    ASSERT_EQ(face.PartCount(), 1u);
    uint32_t* faceHandles = faceMesh->model->texture_handles;
    const uint32_t faceOwn[2] = {faceHandles[0], faceHandles[1]};
    faceHandles[0] = 100;
    faceHandles[1] = 101;
    ASSERT_NE(own[0], 100u);
    ASSERT_NE(own[1], 101u);
    figure.squeezeCard->SetFace(&face);
    faceHandles[0] = faceOwn[0];
    faceHandles[1] = faceOwn[1];
    figure.PlayMotion(0, false);
    figure.cardHidden = 0;
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    const struct {
        float frame;
        float root[3];
        float lift;
    } rows[] = {{0.0f, {0.0f, 0.0f, 0.0f}, 0.0f}, {5.0f, {1.0f, 2.0f, 3.0f}, 0.25f}, {10.0f, {0.1f, 0.2f, 0.3f}, 0.5f}};
    for (const auto& row : rows) {
        figure.frame = row.frame;
        for (int k = 0; k < 3; ++k) figure.root[k] = row.root[k];
        figure.Update();
        StagePartsSetShadowValues(1, 1);
        vqd::gs_clear_mesh_draws();
        figure.DrawSqueezeCard(kSqueezeCardOpaquePass);
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        ASSERT_EQ(s.draw_count, 2u) << row.frame;
        for (uint32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(s.draws[k].texture0, 100u + k) << "the squeezed card's face, material " << k;
            EXPECT_EQ(s.draws[k].shadow_mode, 0) << row.frame;
            EXPECT_EQ(s.draws[k].shadow_sub, 0) << row.frame;
        }
        int32_t a = -1, b = -1;
        StagePartsGetShadowValues(&a, &b);
        EXPECT_EQ(a, 1) << "the shadow map on again after pass group 1";
        EXPECT_EQ(b, 0);
        EXPECT_NEAR(c->transform.world.m[3][0], row.root[0], 1e-5f) << row.frame;
        EXPECT_NEAR(c->transform.world.m[3][1], row.root[1] + row.lift, 1e-5f) << row.frame;
        EXPECT_NEAR(c->transform.world.m[3][2], row.root[2], 1e-5f) << row.frame;
    }
    EXPECT_EQ(std::vector<uint32_t>(model->texture_handles, model->texture_handles + 2), own)
        << "the model's own texture list is back after the draw";
    figure.ReleaseSqueezeCard();
}

// The shadow layer and the lit pass bind the stage lights nearest the card's light position (the
// directional light made current once); the shadow layer draws with the layer's caster shaders; the lit
// pass switches the light-state mode for the card and puts the one before back.
class BakaraHeldCardLights : public BakaraHeldCard {
protected:
    void SetUp() override {
        BakaraHeldCard::SetUp();
        StartActions();
        if (vqd::g_library_context->scratch_block == nullptr) madeScratch = vqd::scratch_block_create(0x100000) == 0;
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        light_manager_test::SetIdentityView(context.get());
        vqd::gs_set_current_render_context(context.get());
        previousSlot = vqd::current_thread_block().worker_number;
        vqd::current_thread_block().worker_number = 0;
        lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
        savedSelectors = g_MeshShadowSelectors;
    }
    void TearDown() override {
        g_MeshShadowSelectors = savedSelectors;
        manager_->DestroyAll();
        delete manager_;
        manager_ = nullptr;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        vqd::current_thread_block().worker_number = previousSlot;
        if (madeScratch) vqd::scratch_block_release();
        BakaraHeldCard::TearDown();
    }
    CActLightManager* lights = nullptr;
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previousContext = nullptr;
    uint32_t previousSlot = 0;
    bool madeScratch = false;
    MeshShadowSelectors savedSelectors;
};

TEST_F(BakaraHeldCardLights, TheCardIsLitAtItsLightPositionAndCastWithTheLayersShaders) {
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(1, 0.0f, 0.0f, -5.0f, 10.0f)), 1);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(2, 40.0f, 0.0f, -5.0f, 2.0f)), 2);
    lights->PostUpdate();
    lights->SetLightSet(1);
    const uint32_t set = vqd::gs_render_state().light_set % vqd::kGsLightSets;
    g_MeshShadowSelectors.caster[set][0] = 0x00020001;
    g_MeshShadowSelectors.casterBase[set] = 0x00100000;
    RecordingMesh model({0x11, 0x22});
    bakara_figure_test::ScriptedFigure figure;
    ASSERT_TRUE(LoadFigure(figure, &model));
    figure.cardHidden = 0;
    figure.Update();
    figure.squeezeCard->extra[0] = BkVec4{0.0f, 0.0f, -5.0f, 1.0f};
    const int32_t modeBefore = lights->lightStates[0][lights->lightStateDepth[0]].mode;
    const struct {
        int32_t pass;
        uint32_t vertex, pixel;
        uint32_t modeSwitches;
    } rows[] = {{kSqueezeCardShadowPass, 0x0001, 0x0012, 0}, {kSqueezeCardLitPass, 0, 0, 2}};
    for (const auto& row : rows) {
        lights->UnbindStageLights();
        lights->boundDirSet[0] = 0;
        vqd::gs_mesh_set_selector(0);
        model.drawn.clear();
        const uint32_t modeSets = vqd::gs_thread_light_log().fog_mode_sets;
        figure.DrawSqueezeCard(row.pass);
        EXPECT_FALSE(model.drawn.empty()) << row.pass;
        EXPECT_EQ(lights->boundDirSet[0], 1) << "the stage's directional light, pass " << row.pass;
        EXPECT_EQ(lights->lastBinding[0].valid, 1) << row.pass;
        EXPECT_EQ(lights->lastBinding[0].kind, 1) << "the stage's lights, pass " << row.pass;
        EXPECT_EQ(lights->lastBinding[0].count, 1) << row.pass;
        EXPECT_EQ(lights->lastBinding[0].idA, 1) << "the light at the card's light position, pass " << row.pass;
        EXPECT_EQ(vqd::gs_render_state().selector[0], row.vertex) << row.pass;
        EXPECT_EQ(vqd::gs_render_state().selector[1], row.pixel) << row.pass;
        EXPECT_EQ(vqd::gs_thread_light_log().fog_mode_sets - modeSets, row.modeSwitches) << row.pass;
        EXPECT_EQ(lights->lightStates[0][lights->lightStateDepth[0]].mode, modeBefore) << row.pass;
    }
    figure.ReleaseSqueezeCard();
}

}  // namespace

namespace {

// The draw steps of a held card, in order.
void RecordStep(void* user, const char* event, int32_t) { static_cast<std::vector<std::string>*>(user)->push_back(event); }

TEST_F(BakaraHeldCard, HeldCardIsDrawnOnItsHoldersMatrixInEveryPass) {
    RecordingMesh model({0x1, 0x10, 0x11, 0x22});
    CSqueezeCard card;
    ASSERT_TRUE(LoadCard(card, &model));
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

namespace {

// The card's bend follows the squeeze's frame below 135; 135 and above leave the animation where it was.
TEST_F(BakaraHeldCard, AFrameOf135OrMoreLeavesTheBendWhereItWas) {
    std::unique_ptr<CMesh> mesh = MakeCardMesh(false);
    ASSERT_NE(mesh, nullptr);
    stage::CStageBlockPartMesh view(mesh.get());
    bakara_figure_test::ScriptedFigure figure;
    ASSERT_TRUE(LoadFigure(figure, &view));
    CSqueezeCard& card = *figure.squeezeCard;
    ASSERT_NE(card.animation, nullptr);
    ASSERT_NE(card.animation->motion, nullptr);
    card.SetFrame(4.0f);
    EXPECT_FLOAT_EQ(card.animation->GetFrame(), 4.0f);
    for (const float frame : {135.0f, 200.0f}) {
        card.SetFrame(frame);
        EXPECT_FLOAT_EQ(card.animation->GetFrame(), 4.0f) << frame;
    }
    card.SetFrame(7.0f);
    EXPECT_FLOAT_EQ(card.animation->GetFrame(), 7.0f);
}

// The figure runs the card's motion at time scale 0: the motion updates of the frame leave the bend on the
// frame the figure set, also once the squeeze has gone past 135 and no frame is set any more.
TEST_F(BakaraHeldCard, TheMotionUpdatesLeaveTheBendOnTheFiguresFrame) {
    MotionManager motions(4, 15, 5, 315);  // before the card, whose motion takes its place in the updates
    std::unique_ptr<CMesh> mesh = MakeCardMesh(false);
    ASSERT_NE(mesh, nullptr);
    stage::CStageBlockPartMesh view(mesh.get());
    bakara_figure_test::ScriptedFigure figure;
    ASSERT_TRUE(LoadFigure(figure, &view));
    figure.PlayMotion(0, false);
    CBakaraAnimation* animation = figure.squeezeCard->animation;
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->motion, nullptr);
    for (const float frame : {4.0f, 200.0f}) {
        figure.frame = frame;
        figure.Update();
        for (int i = 0; i < 3; ++i) motions.UpdateGroup(0);
        EXPECT_FLOAT_EQ(animation->GetFrame(), 4.0f) << frame;
    }
    figure.ReleaseSqueezeCard();
}

}  // namespace

namespace {

// The held card's mesh comes from the area the stage stands in, not from the area placed last.
TEST_F(BakaraHeldCard, TheFigureTakesTheCardMeshFromTheStagesCurrentArea) {
    parts_test::PartsWorld world;
    StartActions();
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    std::unique_ptr<stage::CStageArea> current = zelk_test::EmptyStageArea();
    std::unique_ptr<stage::CStageArea> placedLast = zelk_test::EmptyStageArea();
    IStagePartMesh* own = world.AddAreaMesh(current.get(), kSqueezeCardMesh, parts_test::PartsTestMesh::WithMaterials({0}));
    IStagePartMesh* other =
        world.AddAreaMesh(placedLast.get(), kSqueezeCardMesh, parts_test::PartsTestMesh::WithMaterials({0}));
    stage->streaming.currentArea = current.get();
    StagePartPlacementArea = placedLast.get();
    {
        bakara_figure_test::ScriptedFigure figure;
        figure.Setup();
        ASSERT_NE(figure.squeezeCard, nullptr);
        EXPECT_EQ(figure.squeezeCard->model, own);
        EXPECT_NE(figure.squeezeCard->model, other);
    }
    StagePartPlacementArea = nullptr;
    stage->streaming.currentArea = nullptr;
}

}  // namespace

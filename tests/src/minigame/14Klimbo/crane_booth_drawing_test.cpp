// The booth in the scene passes with models in the pack: what is drawn and when, the shadows each draw
// receives, the button lamps, each node's matrix, the shadow pass's bounding spheres and the windows' light.
#include "tests/src/minigame/14Klimbo/crane_booth_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/gs/display_manager.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/model/material_state.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_instance.h"
#include "platform/gpu/control.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/camera/camera_guide_line.h"
#include "src/cse/layout.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/stalker_manager.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "src/minigame/14Klimbo/render_element.h"
#include "src/minigame/14Klimbo/ufo_files.h"
#include "src/wanderer/random15.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/gmd_writer.h"
#include "src/render_target/render_target.h"
#include "tests/support/recording_context.h"
namespace crane_test {
namespace {

using namespace mg_ufo;

class CraneBoothDrawing : public CraneBooth {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        CraneBooth::SetUp();
        zelk_test::gmd_spec spec;
        spec.name = "model";
        // Two parts: an opaque one (a lamp on a button) and a faint one.
        spec.meshes = 2;
        spec.materials.resize(2);
        spec.materials[0].colour = 0;
        spec.materials[0].mesh_count = 1;
        spec.materials[1].colour = 1;
        spec.materials[1].first_mesh = 1;
        spec.materials[1].mesh_count = 1;
        // The faint part is drawn in the lit passes (its shader's group letter 'b'), the other in the rest.
        spec.effects = {"s_o1d", "s_b1d"};
        spec.materials[1].shader = 1;
        for (const std::string& e : spec.effects) vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(e.c_str()), 0, 0);
        // One object holding both parts, so that the model's draws reach the graphics log.
        spec.nodes.resize(1);
        spec.nodes[0].name = "root";
        spec.objects.resize(1);
        spec.object_mesh_lists = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
        spec.indices = {0, 1, 2};
        for (uint32_t k = 0; k < 2; ++k) {
            zelk_test::gmd_mesh section;
            section.material = k;
            section.list_count = 3;
            spec.mesh_list.push_back(section);
        }
        spec.colours = {{0x11, 0x22, 0x33, 0xF0, 1, 2, 3, 4}, {0x11, 0x22, 0x33, 0xBF, 1, 2, 3, 4}};
        const std::vector<uint8_t> model = zelk_test::gmd_build_file(spec);
        std::vector<zelk_test::ParMember> members;
        // The booth's own models (the small graphics set-up holds 64 models: the prizes' are left out).
        for (int32_t i = 28; i < kUfoMeshes; ++i) {
            char path[128];
            ASSERT_TRUE(UfoMeshPath(i, path, sizeof path));
            members.push_back({std::strrchr(path, '/') + 1, std::string(model.begin(), model.end())});
        }
        MountPack(members);
    }
    void TearDown() override {
        CraneBooth::TearDown();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    // Model draws of the booth's drawing in one pass.
    int32_t BoothDraws(int32_t pass) {
        const int32_t before = org->meshDraws;
        org->DrawBooth(pass);
        return org->meshDraws - before;
    }
    vqd::gs_config config{};
};

TEST_P(CraneBoothDrawing, NothingOfTheBoothIsDrawnBeforeItsMeshesAreIn) {
    EXPECT_EQ(BoothDraws(4), 0);
    ASSERT_TRUE(LoadBooth());
    for (int32_t i = 28; i < kUfoMeshes; ++i) ASSERT_NE(org->meshes[i]->GetMesh(), nullptr) << i;
    // Shell, four buttons, per claw three cables, the top block and two rails, three fixed parts, one
    // decoration per machine: each twice in pass 4 (its two layers).
    EXPECT_EQ(BoothDraws(4), 2 * (1 + 4 + 2 * 6 + 3 + 2));
}

uint32_t PartColour(mesh* m, uint32_t part, int32_t word) {
    const vqd::cgs_model* model = m->GetMesh()->model;
    EXPECT_LT(part, model->part_count);
    uint32_t w = 0;
    std::memcpy(&w, model->parts[part].attribute->block + 4 * word, sizeof w);
    return w;
}

TEST_P(CraneBoothDrawing, OnlyThePlayedMachinesButtonsLightAndTheMetalPartsAreGrey) {
    ASSERT_TRUE(LoadBooth());
    ASSERT_EQ(org->meshes[37]->GetMesh()->model->part_count, 2u);
    struct Case {
        int32_t machine;
        int32_t lamps[2];
        bool lit[2];  // after the drawing: the buttons last drawn are the second machine's
    } cases[] = {{1, {1, 0}, {true, false}}, {1, {0, 1}, {false, true}}, {0, {1, 1}, {false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine * 10 + c.lamps[0] * 2 + c.lamps[1]);
        org->machine = c.machine;
        org->lampOn[0] = c.lamps[0];
        org->lampOn[1] = c.lamps[1];
        BoothDraws(4);
        for (int b = 0; b < 2; ++b) {
            mesh* button = org->meshes[37 + b];
            EXPECT_EQ(PartColour(button, 0, 0), c.lit[b] ? 0xF00000FFu : 0xF0808080u) << b;
            EXPECT_EQ(PartColour(button, 0, 1), c.lit[b] ? 0xFF0000FFu : 0xC8808080u) << b;
            // Below three quarters opaque: not a lamp.
            EXPECT_EQ(PartColour(button, 1, 0), 0xBF332211u) << b;
            EXPECT_EQ(PartColour(button, 1, 1), 0x04030201u) << b;
        }
    }
    for (int32_t i : {28, 29, 39, 40, 41, 42, 43, 44})
        for (uint32_t part = 0; part < 2; ++part) EXPECT_EQ(PartColour(org->meshes[i], part, 0), 0x80C0C0C0u) << i;
    EXPECT_EQ(PartColour(org->meshes[45], 0, 0), 0xF0332211u);  // not one of them
}

TEST_P(CraneBoothDrawing, AHiddenBodyKeepsItsLastMatrixAndIsNeverSeenAndHighBodiesCastNoShadowBeforePlay) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    struct Case {
        uint32_t flags;
        float y;
        bool moves, seen;
    } cases[] = {{0, 0.5f, true, true}, {0x40, 0.5f, false, false}, {bux::kFixed, 0.5f, true, false}, {0, 1.5f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.y);
        bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, c.y, 0, 0}, bux::quat_identity());
        ASSERT_NE(body, nullptr);
        auto* element = static_cast<render_element*>(body->user_data);
        ASSERT_NE(element, nullptr);
        game->Update();  // the frame's update places every body's model
        const bux::mat44 before = body->draw_matrix;
        body->flags |= c.flags;
        body->position.x += 0.25f;
        game->Update();
        EXPECT_EQ(std::memcmp(&before, &body->draw_matrix, sizeof before) != 0, c.moves);
        SceneCameras.currentCamera = 0;
        const int32_t answer = element->UpdateVisibility();
        EXPECT_EQ(answer != 0, c.seen);
        if (c.seen) {
            EXPECT_TRUE(element->visible);
            // Outside play, a body high above the machines casts no shadow whatever the booth's view.
            EXPECT_EQ(element->shadow, org->machineVisible != 0 && c.y <= 1.2f);
        }
        body->flags &= ~c.flags;
    }
}

TEST_P(CraneBoothDrawing, APrizeSetOutsideTheSevenDrawsNoDecorations) {
    ASSERT_TRUE(LoadBooth());
    const int32_t all = BoothDraws(4);
    for (const int32_t set : {-1, 7, 1000}) {
        org->prizeSet[0] = org->prizeSet[1] = set;
        EXPECT_EQ(BoothDraws(4), all - 2 * 2) << set;
        // Pass 18 draws, as pass 12 (three layers), only the centre window and the three windows.
        EXPECT_EQ(BoothDraws(18), 3 * 4) << set;
    }
    // Spiral (set 4) has eight decorations: seven more in pass 18.
    org->prizeSet[0] = 4;
    org->prizeSet[1] = -1;
    EXPECT_EQ(BoothDraws(18), 3 * (4 + 7));
}

TEST_P(CraneBoothDrawing, DuringAHeatActionNoPrizeOrClawPartIsDrawnButTheBoothIs) {
    ASSERT_TRUE(LoadBooth());
    auto* heat = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(heat, nullptr);
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u | 0x200000u, 30, bux::vec4{-0.4f, 1.2f, 0, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    const auto elementDraws = [&] {
        const int32_t before = org->meshDraws;
        const int32_t savedPass = SceneCameras.currentPass;
        SceneCameras.currentPass = 4;
        element->Draw();
        SceneCameras.currentPass = savedPass;
        return org->meshDraws - before;
    };
    EXPECT_EQ(elementDraws(), 2);
    const int32_t all = BoothDraws(4);
    heat->m_state = eHActPlay;
    EXPECT_EQ(elementDraws(), 0);
    // The shell, the buttons and the fixed parts: the cables, rails and decorations are left out.
    EXPECT_EQ(BoothDraws(4), 2 * (1 + 4 + 3));
    heat->m_state = eHActIdle;
    EXPECT_EQ(BoothDraws(4), all);
}

// The booth counts as in view while one of its three windows is, or else while the floor mask is; without a
// culling object it never is. The windows stand at the scene origin (-1.367, 0.238, -1.746), the mask at the
// world origin.
TEST_P(CraneBoothDrawing, TheMachinesAreInViewWhileAWindowOrElseTheFloorMaskIs) {
    ASSERT_TRUE(LoadBooth());
    CCullingFOV culling;
    CCullingFOV* savedCulling = g_pCullingFOV;
    struct Case {
        const char* what;
        float eye[3];
        bool back;         // looking down +z instead of -z
        uint32_t fov;      // 16-bit angle units
        bool withCulling;
        int32_t visible;
    } cases[] = {
        {"in front of the windows", {-1.367f, 0.238f, 3.0f}, false, 0x2000, true, 1},
        {"only the mask in a narrow view", {0.0f, 0.0f, 3.0f}, false, 0x0400, true, 1},
        {"turned away", {0.0f, 0.0f, 3.0f}, true, 0x2000, true, 0},
        {"no culling object", {-1.367f, 0.238f, 3.0f}, false, 0x2000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        culling.SetPerspective(c.fov, 0.1f, 100.0f, 16.0f / 9.0f);
        g_pCullingFOV = c.withCulling ? &culling : nullptr;
        // Row vectors: the eye moved to the origin, then turned half about up when looking back.
        const float s = c.back ? -1.0f : 1.0f;
        const float view[16] = {s, 0, 0, 0, 0, 1, 0, 0, 0, 0, s, 0, -c.eye[0] * s, -c.eye[1], -c.eye[2] * s, 1};
        SceneCameras.currentCamera = 0;
        std::memcpy(SceneCameras.view[0], view, sizeof view);
        org->machineVisible = 1 - c.visible;
        game->Update();
        EXPECT_EQ(org->machineVisible, c.visible);
    }
    g_pCullingFOV = savedCulling;
}

// A prize as the game spawns it is drawn by its render element in the shadow pass and in every main pass,
// not only in the blended pass.
TEST_P(CraneBoothDrawing, ASpawnedPrizeDrawsInTheShadowAndMainPasses) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u | 0x200000u, 30, bux::vec4{-0.4f, 0.5f, 0, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    ASSERT_NE(element, nullptr);
    for (int32_t pass : {3, 4, 5, 10, 13}) {
        SCOPED_TRACE(pass);
        const int32_t before = org->meshDraws;
        const int32_t savedPass = SceneCameras.currentPass;
        SceneCameras.currentPass = pass;
        element->Draw();
        SceneCameras.currentPass = savedPass;
        EXPECT_GT(org->meshDraws, before);
    }
}

// A prize is drawn under the character set's lights; afterwards the drawing thread has the light set it had and
// the character light of that set is as it was.
TEST_P(CraneBoothDrawing, APrizeDrawPutsTheThreadsLightSetAndTheCharacterLightBack) {
    ASSERT_TRUE(LoadBooth());
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    lights->SetAmbientColor(1, 0xFF102030u);
    lights->SetDirLightColor(1, 0, 0xFF405060u);
    lights->SetDirLightIntensity(1, 0, 0.7f);
    const float down[4] = {0, -1, 0, 0};
    lights->SetDirLightDir(1, 0, down);
    struct Case {
        uint32_t flags;  // 0x200000: a prize
        int32_t set;
    } cases[] = {{0x200000u, 0}, {0x200000u, 2}, {0x200000u, 1}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " set " << c.set);
        bux::node* body = org->SpawnObject(0x400000u | c.flags, 30, bux::vec4{-0.4f, 0.5f, 0, 0}, bux::quat_identity());
        ASSERT_NE(body, nullptr);
        auto* element = static_cast<render_element*>(body->user_data);
        ASSERT_NE(element, nullptr);
        lights->lightSet[slot] = c.set;
        const int32_t before = org->meshDraws;
        const int32_t savedPass = SceneCameras.currentPass;
        SceneCameras.currentPass = 4;
        element->Draw();
        SceneCameras.currentPass = savedPass;
        EXPECT_GT(org->meshDraws, before);
        EXPECT_EQ(lights->lightSet[slot], c.set);
        EXPECT_EQ(lights->GetAmbientColor(1), 0xFF102030u);
        EXPECT_EQ(lights->GetDirLightColor(1, 0), 0xFF405060u);
        EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 0.7f);
        float dir[4] = {}, dir2[4] = {};
        lights->GetDirLightDir(1, 0, dir, dir2);
        EXPECT_FLOAT_EQ(dir[1], -1.0f);
    }
}

// A half-faded body leaves the shadow passes and passes 4, 5, 10 and 13 and is drawn only in pass 12, its
// depth first.
TEST_P(CraneBoothDrawing, AHalfFadedBodyIsDrawnOnlyInTheTranslucentPass) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    auto* body = static_cast<bux::node*>(org->blueprints.instantiate(2));
    ASSERT_TRUE(org->blueprints.bind_blueprint(body, 30));  // drawn with mesh 28
    org->scene.add_node(body);
    const struct {
        int32_t pass;
        int32_t opaque, faded;
    } cases[] = {{3, 2, 0}, {4, 2, 0}, {5, 2, 0}, {10, 1, 0}, {12, 3, 4}, {13, 3, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        for (const bool faded : {false, true}) {
            body->user_value = faded ? 0.5f : 1.0f;
            const int32_t before = org->meshDraws;
            org->DrawSceneBody(c.pass, body, 7);
            EXPECT_EQ(org->meshDraws - before, faded ? c.faded : c.opaque) << c.pass << " " << faded;
        }
    }
}

// The translucent pass draws a fading body at its fade level and leaves full alpha for what follows:
// the level each section is drawn with is read from the graphics log.
TEST_P(CraneBoothDrawing, AFadingBodyIsDrawnAtItsFadeLevelAndFullAlphaIsRestored) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    auto* body = static_cast<bux::node*>(org->blueprints.instantiate(2));
    ASSERT_TRUE(org->blueprints.bind_blueprint(body, 30));  // drawn with mesh 28
    org->scene.add_node(body);
    for (const float level : {0.5f, 0.25f, 0.75f}) {
        SCOPED_TRACE(level);
        body->user_value = level;
        vqd::gs_render_state_block& s = vqd::gs_render_state();
        s.draw_count = 0;
        org->DrawSceneBody(12, body, 7);
        // The depth draw (the model's other part) comes first at full alpha, then the lit part at the level.
        ASSERT_EQ(s.draw_count, 2u);
        EXPECT_EQ(s.draws[0].section, 0u);
        EXPECT_FLOAT_EQ(s.draws[0].alpha, 1.0f);
        EXPECT_EQ(s.draws[1].section, 1u);
        EXPECT_FLOAT_EQ(s.draws[1].alpha, level);
        EXPECT_FLOAT_EQ(s.colour[3], 1.0f);
    }
}

// What a booth model's draws were made under: at each draw (of any pass mask) the thread's shadow-receive
// word, the shadow map's receiver variant and whether its state was applied since the draw before, the
// first two colour words of the model's first part and the height of its placement (the palette is
// transposed: the height is row 1, column 3).
struct SeenDraw {
    uint32_t passMask;
    int32_t receive;
    int32_t variant;
    bool applied;
    uint32_t colour[2];
    float y;
    uint32_t colourWrites = 0xF;  // the colour channels the draw may write (0: depth only)
};

class DrawSpy final : public CMesh {
public:
    // Over the loader's model, with a reference of its own.
    explicit DrawSpy(vqd::cgs_model* m) : CMesh((vqd::cgs_model_add_ref(m), m)) {}
    void Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16], uint32_t first,
              uint32_t end) override {
        SeenDraw d{passMask, StageShadowReceive(), -1, false, {}, matrices != nullptr ? matrices[0][7] : 0.0f};
        if (CShadowMap* s = g_pShadowMap) {
            const uint32_t slot = vqd::gs_worker_slot() < kShadowMapSlots ? vqd::gs_worker_slot() : 0;
            d.variant = s->m_receiverVariant[slot];
            // Applying the receiver state settles the projector switch: the mark tells whether it ran.
            d.applied = s->m_projectorOn != kUnapplied;
            s->m_projectorOn = kUnapplied;
        }
        if (model->parts != nullptr && model->parts[0].attribute != nullptr)
            std::memcpy(d.colour, model->parts[0].attribute->block, sizeof d.colour);
        if (const vqd::render_context* c = vqd::gs_current_render_context()) d.colourWrites = uint32_t(c->blend_key >> 4) & 0xF;
        seen.push_back(d);
        CMesh::Draw(passMask, depthMode, blendMode, matrices, first, end);
    }
    static constexpr uint32_t kUnapplied = 77;
    std::vector<SeenDraw> seen;
};

// A spy in place of a booth mesh's model for the length of a scope.
class SpyOn {
public:
    explicit SpyOn(mesh* m) : loader_(m), kept_(m->GetMesh()), spy_(new DrawSpy(kept_->model)) { loader_->CFileMeshT<CMesh>::mesh = spy_; }
    ~SpyOn() {
        loader_->CFileMeshT<CMesh>::mesh = kept_;
        delete spy_;
    }
    SpyOn(const SpyOn&) = delete;
    SpyOn& operator=(const SpyOn&) = delete;
    std::vector<SeenDraw>& seen() { return spy_->seen; }

private:
    mesh* loader_;
    CMesh* kept_;
    DrawSpy* spy_;
};

class CraneBoothShadows : public CraneBoothDrawing {
protected:
    // The shadow map is made before the graphics start and goes after they stop: it then holds no
    // occlusion query of theirs.
    void SetUp() override {
        hadShadowMap = CShadowMap::Exists();
        if (!hadShadowMap) CShadowMap::Create();
        ASSERT_NE(g_pShadowMap, nullptr);
        g_pShadowMap->m_projectorTexture = 0;
        CraneBoothDrawing::SetUp();
    }
    void TearDown() override {
        StageSetShadowReceive(0);
        CraneBoothDrawing::TearDown();
        if (!hadShadowMap) CShadowMap::Destroy();
    }
    static int32_t Slot() { return int32_t(vqd::gs_worker_slot() < kShadowMapSlots ? vqd::gs_worker_slot() : 0); }
    bool hadShadowMap = false;
};

// Each draw of a body (through its render element) and of a free booth mesh (through its mesh element) is
// made with the shadow-receive word its draw flags ask for (a body always receives in the glare pass) and
// the word is put back after; before each lit draw the shadow map's receiver variant follows the flags and
// its state is applied again only when the variant changed.
TEST_P(CraneBoothShadows, EachDrawReceivesShadowsAsItsFlagsSayAndTheWordIsPutBack) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* bodyElement = static_cast<render_element*>(body->user_data);
    mesh* window = org->meshes[33];
    ASSERT_NE(window->renderElement, nullptr);
    struct Case {
        const char* what;
        bool isBody;
        int32_t receiver;  // body: its second mode switch; window: its draw flags' receiver bit
        int32_t pass;
        int32_t draws;
        int32_t receive;  // the word (passes 10-13) or the receiver variant (pass 4) at every draw
    };
    const Case cases[] = {
        {"receiving body", true, 1, 4, 2, 1},     {"receiving body", true, 1, 10, 1, 1},
        {"receiving body", true, 1, 12, 3, 1},    {"receiving body", true, 1, 13, 3, 1},
        {"plain body", true, 0, 4, 2, 0},         {"plain body", true, 0, 10, 1, 0},
        {"plain body", true, 0, 12, 3, 0},        {"plain body", true, 0, 13, 3, 1},
        {"receiving window", false, 1, 4, 2, 1},  {"receiving window", false, 1, 10, 1, 1},
        {"receiving window", false, 1, 12, 3, 1}, {"receiving window", false, 1, 13, 3, 1},
        {"plain window", false, 0, 4, 2, 0},      {"plain window", false, 0, 10, 1, 0},
        {"plain window", false, 0, 12, 3, 0},     {"plain window", false, 0, 13, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " pass " << c.pass);
        bodyElement->modeSwitchA = 1;
        bodyElement->modeSwitchB = c.receiver;
        window->drawFlags = c.receiver != 0 ? 4u : 0u;
        SpyOn spy(c.isBody ? org->meshes[28] : window);
        // The thread starts from the other word and the other variant.
        StageSetShadowReceive(1 - c.receive);
        g_pShadowMap->m_receiverVariant[Slot()] = 1 - c.receive;
        g_pShadowMap->m_projectorOn = DrawSpy::kUnapplied;
        const int32_t kept = SceneCameras.currentPass;
        SceneCameras.currentPass = c.pass;
        (c.isBody ? bodyElement : window->renderElement)->Draw();
        SceneCameras.currentPass = kept;
        ASSERT_EQ(int32_t(spy.seen().size()), c.draws);
        for (int32_t d = 0; d < c.draws; ++d) {
            const SeenDraw& seen = spy.seen()[size_t(d)];
            if (c.pass == 4) {
                EXPECT_EQ(seen.variant, c.receive) << d;
                EXPECT_EQ(seen.applied, d == 0) << d;  // the second layer finds the variant unchanged
            } else {
                EXPECT_EQ(seen.receive, c.receive) << d;
            }
        }
        EXPECT_EQ(StageShadowReceive(), 1 - c.receive);
    }
}

// In the translucent pass a fading body first writes its depth only (no colour channel), then its three
// lit layers in colour; an opaque body draws only the lit layers. Colour writes come back after the body.
TEST_P(CraneBoothDrawing, AFadingBodyWritesItsDepthWithoutColourBeforeItsTranslucentLayers) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::recording_context gs;
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    struct Case {
        float level;
        std::vector<uint32_t> masks, writes;
    };
    const Case cases[] = {{0.5f, {17, 34, 68, 136}, {0x0, 0xF, 0xF, 0xF}}, {1.0f, {34, 68, 136}, {0xF, 0xF, 0xF}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        body->user_value = c.level;
        SpyOn spy(org->meshes[28]);
        const int32_t kept = SceneCameras.currentPass;
        SceneCameras.currentPass = 12;
        element->Draw();
        SceneCameras.currentPass = kept;
        std::vector<uint32_t> masks, writes;
        for (const SeenDraw& d : spy.seen()) {
            masks.push_back(d.passMask);
            writes.push_back(d.colourWrites);
        }
        EXPECT_EQ(masks, c.masks);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(uint32_t(vqd::gs_current_render_context()->blend_key >> 4) & 0xF, 0xFu);
    }
}

// Each machine's own button draws show its lamps and its press: the played machine's lit as its lamp flags
// say and pressed by its levels, the other machine's dark and at rest, whichever machine is drawn last.
TEST_P(CraneBoothShadows, EachMachinesButtonDrawsShowItsOwnLampsAndPress) {
    ASSERT_TRUE(LoadBooth());
    struct Case {
        int32_t machine;
        int32_t lamps[2];
        float levels[2];
        float press[2];
    } cases[] = {{0, {1, 0}, {1.0f, 0.5f}, {0.0065f, 0.00325f}},
                 {1, {0, 1}, {0.5f, 0.0f}, {0.00325f, 0.0f}},
                 {0, {1, 1}, {0.0f, 1.0f}, {0.0f, 0.0065f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine * 10 + c.lamps[0] * 2 + c.lamps[1]);
        org->machine = c.machine;
        for (int b = 0; b < 2; ++b) {
            org->lampOn[b] = c.lamps[b];
            org->lampLevel[b] = c.levels[b];
        }
        SpyOn first(org->meshes[37]), second(org->meshes[38]);
        org->DrawBooth(4);
        SpyOn* spies[2] = {&first, &second};
        for (int b = 0; b < 2; ++b) {
            const std::vector<SeenDraw>& seen = spies[b]->seen();
            ASSERT_EQ(seen.size(), 4u) << b;  // machine 0's two layers, then machine 1's
            for (int m = 0; m < 2; ++m)
                for (int layer = 0; layer < 2; ++layer) {
                    const SeenDraw& d = seen[size_t(2 * m + layer)];
                    const bool lit = m == c.machine && c.lamps[b] != 0;
                    EXPECT_EQ(d.colour[0], lit ? 0xF00000FFu : 0xF0808080u) << b << m;
                    EXPECT_EQ(d.colour[1], lit ? 0xFF0000FFu : 0xC8808080u) << b << m;
                }
            const float played = seen[size_t(2 * c.machine)].y, other = seen[size_t(2 * (1 - c.machine))].y;
            EXPECT_NEAR(other - played, c.press[b], 1e-5f) << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothShadows, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothDrawing, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

}  // namespace
}  // namespace crane_test

namespace crane_test {
namespace {

// Every node's palette matrix of each draw, untransposed back to rows (row 3 the translation).
class NodeSpy final : public CMesh {
public:
    explicit NodeSpy(vqd::cgs_model* m) : CMesh(m) {}
    void Draw(uint32_t, int32_t, int32_t, const float (*matrices)[16], uint32_t, uint32_t) override {
        std::vector<bux::mat44> nodes(model->node_count);
        for (uint32_t n = 0; n < model->node_count && matrices != nullptr; ++n)
            for (int r = 0; r < 4; ++r) {
                const float row[4] = {matrices[n][r], matrices[n][4 + r], matrices[n][8 + r], matrices[n][12 + r]};
                std::memcpy(&nodes[n].r[r], row, sizeof row);
            }
        seen.push_back(nodes);
    }
    std::vector<std::vector<bux::mat44>> seen;
};

class CraneBoothNodes : public CraneBoothShadows {
protected:
    // A model of two nodes: a root moved along x and a child of it moved up and turned a quarter about y.
    static vqd::cgs_model* TwoNodeModel() {
        zelk_test::gmd_spec spec;
        spec.name = "nodes";
        spec.nodes.resize(2);
        spec.nodes[0].name = "root";
        spec.nodes[0].first_child = 1;
        spec.nodes[1].name = "child";
        const float half = std::sqrt(0.5f);
        const float rest[2][3][4] = {{{0.1f, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}},
                                     {{0, 0.25f, 0.05f, 1}, {0, half, 0, half}, {1, 1, 1, 0}}};
        for (int n = 0; n < 2; ++n) {
            spec.nodes[size_t(n)].custom_rest = true;
            std::memcpy(spec.nodes[size_t(n)].rest, rest[n], sizeof rest[n]);
        }
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
        return vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
    }
};

// p x M for a point in row-vector order.
bux::vec4 Apply(const bux::mat44& m, float x, float y, float z) {
    return bux::vec4{x * m.r[0].x + y * m.r[1].x + z * m.r[2].x + m.r[3].x,
                     x * m.r[0].y + y * m.r[1].y + z * m.r[2].y + m.r[3].y,
                     x * m.r[0].z + y * m.r[1].z + z * m.r[2].z + m.r[3].z, 0};
}

// A mesh of more than one node is drawn with each node at its own place under the world matrix: the root
// at world x its rest transform, the child further by its own offset and turn; for a scene body (through
// its render element) and for a fixed booth mesh (the booth's parts at the scene origin).
TEST_P(CraneBoothNodes, EachNodeOfAMeshIsDrawnAtTheWorldMatrixTimesItsOwnTransform) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0.3f, 0},
                                       bux::vec4{0, std::sin(0.3f), 0, std::cos(0.3f)});
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    org->UpdateRenderMatrices();
    ASSERT_GT(std::fabs(body->draw_matrix.r[3].y), 0.1f);  // the body is drawn where it stands
    vqd::cgs_model* model = TwoNodeModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->node_count, 2u);
    struct Case {
        const char* what;
        int32_t mesh;
        bool isBody;
    } cases[] = {{"body", 28, true}, {"fixed part", 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mesh* loader = org->meshes[c.mesh];
        CMesh* kept = loader->GetMesh();
        vqd::cgs_model_add_ref(model);
        auto* spy = new NodeSpy(model);
        loader->CFileMeshT<CMesh>::mesh = spy;
        const int32_t keptPass = SceneCameras.currentPass;
        SceneCameras.currentPass = 4;
        if (c.isBody) element->Draw();
        else org->DrawBooth(4);
        SceneCameras.currentPass = keptPass;
        loader->CFileMeshT<CMesh>::mesh = kept;
        const bux::mat44 world = c.isBody ? body->draw_matrix : org->scene.transform;
        ASSERT_FALSE(spy->seen.empty());
        for (const std::vector<bux::mat44>& nodes : spy->seen) {
            ASSERT_EQ(nodes.size(), 2u);
            // The root: world moved by (0.1, 0, 0) in its own axes.
            const bux::vec4 root = Apply(world, 0.1f, 0, 0);
            EXPECT_NEAR(nodes[0].r[3].x, root.x, 1e-5f);
            EXPECT_NEAR(nodes[0].r[3].y, root.y, 1e-5f);
            EXPECT_NEAR(nodes[0].r[3].z, root.z, 1e-5f);
            // The child sits (0, 0.25, 0.05) from the root, and its x axis is the root's z axis turned back:
            // a quarter turn about y takes x to -z.
            const bux::vec4 child = Apply(world, 0.1f, 0.25f, 0.05f);
            EXPECT_NEAR(nodes[1].r[3].x, child.x, 1e-5f);
            EXPECT_NEAR(nodes[1].r[3].y, child.y, 1e-5f);
            EXPECT_NEAR(nodes[1].r[3].z, child.z, 1e-5f);
            const bux::vec4 axis = Apply(world, 0, 0, -1) - bux::xyz(world.r[3]);
            EXPECT_NEAR(nodes[1].r[0].x, axis.x, 1e-5f);
            EXPECT_NEAR(nodes[1].r[0].y, axis.y, 1e-5f);
            EXPECT_NEAR(nodes[1].r[0].z, axis.z, 1e-5f);
        }
        delete spy;
    }
    vqd::cgs_model_release(model);
}

// The rows of a move by t.
bux::mat44 MovedBy(const bux::vec4& t) {
    bux::mat44 m = bux::mat_identity();
    m.r[3] = bux::vec4{t.x, t.y, t.z, 1.0f};
    return m;
}

class CraneBoothPasses : public CraneBoothShadows {
protected:
    // The shadow casters registered since the list was last cleared: centre and radius, then half extents.
    static std::vector<std::array<float, 8>> Casters() {
        std::vector<std::array<float, 8>> out;
        for (uint32_t i = 0; i < vqd::gs_shadow_bounds_registered(); ++i) {
            const float* slot = vqd::gs_shadow_bounds_slot(i);
            if (slot == nullptr) break;
            std::array<float, 8> c{};
            std::memcpy(c.data(), slot, sizeof c);
            out.push_back(c);
        }
        return out;
    }
};

// The shadow pass registers one sphere per casting draw: a body's at its place in the room with the length
// of its shape's size as the radius (only while it is opaque and casts); a fixed mesh's at its model's
// bounding centre moved by its placement, the radius as the model gives it.
TEST_P(CraneBoothPasses, TheShadowPassRegistersEachCastersBoundingSphere) {
    ASSERT_TRUE(LoadBooth());
    ASSERT_GT(vqd::gs_shadow_bounds_capacity(), 0u);
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    hub.bounds_size = {0.3f, 0.4f, 1.2f, 0};  // length 1.3
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0.3f, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    const bux::vec4 placed = Apply(org->scene.transform, -0.4f, 1.2f, 0.3f);
    struct BodyCase {
        float fade;
        uint32_t flags;  // 0x80000: shadowless
        bool casts;
    } bodies[] = {{1.0f, 0, true}, {0.5f, 0, false}, {1.0f, 0x80000u, false}};
    for (const BodyCase& c : bodies) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << " flags " << c.flags);
        body->user_value = c.fade;
        body->flags = (body->flags & ~0x80000u) | c.flags;
        vqd::gs_shadow_bounds_clear();
        const int32_t kept = SceneCameras.currentPass;
        SceneCameras.currentPass = 1;
        element->Draw();
        SceneCameras.currentPass = kept;
        const std::vector<std::array<float, 8>> casters = Casters();
        ASSERT_EQ(casters.size(), c.casts ? 1u : 0u);
        if (!c.casts) continue;
        EXPECT_NEAR(casters[0][0], placed.x, 1e-5f);
        EXPECT_NEAR(casters[0][1], placed.y, 1e-5f);
        EXPECT_NEAR(casters[0][2], placed.z, 1e-5f);
        EXPECT_NEAR(casters[0][3], 1.3f, 1e-5f);
        for (int k = 4; k < 7; ++k) EXPECT_NEAR(casters[0][size_t(k)], 1.3f, 1e-5f) << k;
    }
    // A fixed mesh, its model's sphere centred off its origin, placed turned a quarter about up and moved.
    mesh* fixedMesh = org->meshes[45];
    float* sphere = fixedMesh->GetMesh()->model->bounds[0];
    const float keptSphere[4] = {sphere[0], sphere[1], sphere[2], sphere[3]};
    const float own[4] = {0.1f, 0.2f, 0.3f, 0.75f};
    std::memcpy(sphere, own, sizeof own);
    const float half = std::sqrt(0.5f);
    const bux::vec4 turn{0, half, 0, half}, at{0.5f, 0.25f, -0.2f, 0};
    struct FixedCase {
        uint32_t drawFlags;
        bool casts;
    } fixed[] = {{7, true}, {5, false}};
    for (const FixedCase& c : fixed) {
        SCOPED_TRACE(c.drawFlags);
        vqd::gs_shadow_bounds_clear();
        org->DrawMeshAt(1, fixedMesh, c.drawFlags, at, turn, bux::vec4{1, 1, 1, 1});
        const std::vector<std::array<float, 8>> casters = Casters();
        ASSERT_EQ(casters.size(), c.casts ? 1u : 0u);
        if (!c.casts) continue;
        // The model's centre turned by the quarter turn, moved to the place, then into the room.
        const bux::mat44 local =
            bux::multiply(bux::multiply(bux::rotation_rows(turn), MovedBy(at)), org->scene.transform);
        const bux::vec4 centre = Apply(local, 0.1f, 0.2f, 0.3f);
        EXPECT_NEAR(casters[0][0], centre.x, 1e-5f);
        EXPECT_NEAR(casters[0][1], centre.y, 1e-5f);
        EXPECT_NEAR(casters[0][2], centre.z, 1e-5f);
        EXPECT_NEAR(casters[0][3], 0.75f, 1e-6f);
    }
    std::memcpy(sphere, keptSphere, sizeof keptSphere);
    vqd::gs_shadow_bounds_clear();
}

// Every draw of a mesh's model under the light-set-1 direction the light manager holds at that moment.
class LightSpy final : public CMesh {
public:
    explicit LightSpy(vqd::cgs_model* m) : CMesh((vqd::cgs_model_add_ref(m), m)) {}
    void Draw(uint32_t, int32_t, int32_t, const float (*)[16], uint32_t, uint32_t) override {
        std::array<float, 4> d{}, d2{};
        GetLightManager()->GetDirLightDir(1, 0, d.data(), d2.data());
        seen.push_back(d);
    }
    std::vector<std::array<float, 4>> seen;
};

// A window mesh with a light mode of its own is drawn under that mode's light direction, and the direction
// the light manager had is put back after; a window of mode 0 is drawn under the direction as it was.
TEST_P(CraneBoothPasses, EachWindowIsLitFromItsModesDirectionAndTheLightIsPutBack) {
    ASSERT_TRUE(LoadBooth());
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    const float kept[4] = {0.6f, -0.8f, 0, 0};
    struct Case {
        int32_t mode;
        float dir[3];
    } cases[] = {{0, {0.6f, -0.8f, 0}},
                 {2, {-0.018f, -0.808f, 0.587f}},
                 {3, {0.691f, -0.562f, 0.453f}},
                 {1, {0.02f, -0.999f, 0.008f}},
                 {7, {0.02f, -0.999f, 0.008f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        lights->SetDirLightDir(1, 0, kept);
        for (int32_t w : {30, 31, 32}) org->meshes[w]->lightMode = w == 31 ? c.mode : 0;
        mesh* window = org->meshes[31];
        CMesh* own = window->GetMesh();
        auto* spy = new LightSpy(own->model);
        window->CFileMeshT<CMesh>::mesh = spy;
        org->DrawBooth(18);
        window->CFileMeshT<CMesh>::mesh = own;
        ASSERT_EQ(spy->seen.size(), 3u);  // drawn as the translucent pass: three pass masks
        const float len = std::sqrt(c.dir[0] * c.dir[0] + c.dir[1] * c.dir[1] + c.dir[2] * c.dir[2]);
        for (const std::array<float, 4>& d : spy->seen) {
            // The manager may keep the direction normalised.
            const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            ASSERT_GT(dl, 0.0f);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[size_t(k)] / dl, c.dir[k] / len, 1e-4f) << k;
        }
        delete spy;
        float after[4] = {}, after2[4] = {};
        lights->GetDirLightDir(1, 0, after, after2);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], kept[k], 1e-5f) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothPasses, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothNodes, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

}  // namespace
}  // namespace crane_test

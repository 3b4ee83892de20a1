/*
 * Runs the draw members of a stage block and checks what each one submits to the render state. A
 * test builds models in memory, files them in the block's lists with Put, sets the visibility bits
 * by hand or lets Walk find them, clears the draw log, calls one member and reads back sections,
 * blend, depth and shadow values. Some tests follow a second output, the nodes handed to the
 * sorted passes in g_StageDrawNodes. Order matters: depths and bins are set before Walk, Walk runs
 * before the draw, and the node list is reset before the walk whose hand-over is counted.
 */
#include "src/stage/stage_mesh_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/model_palette.h"
#include "engine/gs/name_table.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_prop_anim.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/stage_mesh_writer.h"

namespace {
namespace stagedraw_render_test {

class Loader : public IStageMeshLoader {
public:
    explicit Loader(CStageMesh* m) : mesh(m) {}
    CStageMesh* GetStageMesh() const override { return mesh; }
    CStageMesh* mesh;
};

// Makes one section per shader name. Group 255 stands for no draw group: in MakeMesh the wall
// keeps it and the glass takes 2, and the mesh then reports 3 groups, not 256.
zelk_test::stage_node Object(const std::string& name, std::vector<std::string> shaders, uint8_t group = 255) {
    zelk_test::stage_node n;
    n.name = name;
    n.sections = std::move(shaders);
    n.attributes.group = group;
    return n;
}

class StageRender : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        manager = new CActionManager();
        g_pActionManager = manager;
        // The update list and the sorted-node list are globals that outlive a test, so they are
        // emptied both here and in TearDown.
        g_StageMeshUpdates.Reset();
        StageDrawNodesReset();
        g_StageId = 3;
        // A stage's clip set-up copies the settings' detail switches into these; start from the defaults.
        g_StageFrameStep = 1.0f / 60.0f;
        g_StageFadingOn = true;
        g_StageImmediateFade = false;
        g_StageFarSwitch = false;
        g_StageFadesFrozen = false;
        g_StageDrawOn = true;
        g_StageGeometryQuality = 0;
        g_StageHighDetail = false;
        g_StageLodScale = 1.0f;
        previousContext = vqd::gs_current_render_context();
        // A context already on the thread is kept; otherwise the test supplies its own. In that
        // case previousContext is null, and putting it back in TearDown detaches ownContext before
        // the fixture frees it.
        if (previousContext == nullptr) {
            ownContext = std::make_unique<vqd::render_context>();
            vqd::gs_set_current_render_context(ownContext.get());
        }
    }
    void TearDown() override {
        // This vector owns the meshes and the loaders merely point at them, so a mesh put into
        // several lists is still deleted once.
        for (CStageMesh* m : meshes) delete m;
        for (Loader* l : loaders) delete l;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        g_StageMeshUpdates.Reset();
        StageDrawNodesReset();
        g_StageId = 0;
        vqd::gs_set_current_render_context(previousContext);
        MeshGraphics::TearDown();
    }
    // A stage mesh of a wall (class o, opaque) and a glass pane (class b, translucent draw group 2).
    CStageMesh* MakeMesh() {
        zelk_test::stage_layout l;
        l.objects = {Object("wall", {"s_o1d"}), Object("glass", {"s_b1d"}, 2)};
        const zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l));
        const int32_t handle = Build(spec);
        EXPECT_GT(handle, 0);
        if (handle <= 0) return nullptr;
        // The kind is written to the model before the mesh is constructed over it, so that the
        // constructor already meets a stage model.
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        auto* mesh = new CStageMesh(handle);
        // The mesh keeps the model alive from here on, so the handle that came from the build can
        // be given back.
        ReleaseModelHandle(handle);
        meshes.push_back(mesh);
        return mesh;
    }
    void Put(CStageDataRender::ListKind kind, CStageMesh* mesh) {
        // A new loader is made on each call, even for a mesh that is already in a list, so
        // repeated calls give repeated entries.
        loaders.push_back(new Loader(mesh));
        lists[kind].push_back(loaders.back());
        // push_back may move the vector's storage, so the block's pointer is taken again after
        // each insertion. Code that changes lists directly has to bring the block's pointer and
        // count into line itself.
        block.lists[kind].loaders = lists[kind].data();
        block.lists[kind].count = int32_t(lists[kind].size());
    }
    static uint32_t DrawCount() { return vqd::gs_render_state().draw_count; }
    // The shadow-receive mirror bit of the calling thread's render state.
    static bool Mirror() {
        const vqd::render_context* c = vqd::gs_current_render_context();
        return c != nullptr && (c->draw_params[1] & 8u) != 0;
    }

    CActionManager* manager = nullptr;
    vqd::render_context* previousContext = nullptr;
    std::unique_ptr<vqd::render_context> ownContext;
    CStageDataRender block;
    std::vector<CStageMesh*> meshes;
    std::vector<Loader*> loaders;
    std::vector<IStageMeshLoader*> lists[CStageDataRender::kListCount];
};

TEST_F(StageRender, AHiddenBlockNeitherPreparesNorRegistersNorDraws) {
    CStageMesh* m = MakeMesh();
    ASSERT_NE(m, nullptr);
    Put(CStageDataRender::kGround, m);
    Put(CStageDataRender::kNormal, m);
    Put(CStageDataRender::kSky, m);
    block.visible = 0;
    // Both visibility bits are set, so it is the block's own visible switch, and not a mesh flag,
    // that has to stop the draws below.
    m->meshFlags = kStageMeshOpaque | kStageMeshTranslucent;
    // Each float becomes 0x7F7F7F7F, a finite number of about 3.4e38. Equal entries therefore
    // compare equal, which a NaN pattern would not do.
    std::memset(m->M, 0x7F, sizeof m->M);
    const uint16_t flags = m->meshFlags;
    vqd::gs_clear_mesh_draws();
    block.SetMeshMatrices();
    block.ResetMeshFlags();
    block.ClipSetup();
    block.DrawGnd();
    block.DrawNormal();
    block.DrawDecal(2);
    block.DrawLuminanceMap();
    block.DrawSkyOpaque();
    block.DrawSkyTransl();
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_EQ(g_StageMeshUpdates.requested, 0u);
    EXPECT_EQ(m->meshFlags, flags);
    EXPECT_EQ(m->M[0][0], m->M[3][3]);
    block.visible = 1;
    block.ClipSetup();
    // One mesh sits in three lists and is entered once per list, so the count is 3: the update
    // list does not merge duplicates.
    EXPECT_EQ(g_StageMeshUpdates.count, 3u);
}

TEST_F(StageRender, TheFrameResetClearsTheVisibilityBitsAndMarksTheWalkDue) {
    CStageMesh* m = MakeMesh();
    Put(CStageDataRender::kFar, m);
    m->meshFlags = 0x0FFF & ~kStageMeshWalkDue;
    g_StageCameraGround[0] = 10.0f;
    g_StageCameraGround[2] = -4.0f;
    block.SetMeshMatrices();
    EXPECT_EQ(m->M[3][0], 10.0f) << "far models follow the camera ground";
    EXPECT_EQ(m->M[3][2], -4.0f);
    block.ResetMeshFlags();
    // The expected value is 0x8047. Of the low twelve bits just 0x01, 0x02, 0x04 and 0x40 remain,
    // so 0x08 for one was cleared, and 0x8000 was not in the starting value at all.
    EXPECT_EQ(m->meshFlags, uint16_t(0x8000 | 0x0001 | 0x0002 | 0x0004 | 0x0040));
    // The camera ground is a global that neither SetUp nor TearDown resets, so it is put back for
    // the tests that follow.
    g_StageCameraGround[0] = g_StageCameraGround[2] = 0.0f;
}

TEST_F(StageRender, SecondReflectionModelsTakeTheReflectionMatrixAndOnlyWithContentFlag2) {
    CStageMesh* m = MakeMesh();
    Put(CStageDataRender::kReflection2, m);
    WaterState::EnableReflection(1);
    WaterState::SetReflectionPlane(0.0f, 1.0f, 0.0f, -2.0f);  // the plane y = 2
    float want[16];
    ASSERT_EQ(WaterState::GetReflectionMatrix(want), 1);
    // An all-zero matrix is neither the identity nor a reflection, so a write of either one would
    // show in M[1][1].
    std::memset(m->M, 0, sizeof m->M);
    block.SetMeshMatrices();
    EXPECT_EQ(m->M[1][1], 0.0f) << "untouched without content flag 2";
    block.contentFlags = 2;
    block.SetMeshMatrices();
    EXPECT_EQ(std::memcmp(m->M, want, sizeof want), 0);
    // Mirroring in y = 2 sends a height y to 4 - y, hence the scale of -1. The identity that the
    // reset writes has 1 there and no offset.
    EXPECT_EQ(m->M[1][1], -1.0f);
    // The frame reset gives them the identity again.
    block.ResetMeshFlags();
    EXPECT_EQ(m->M[1][1], 1.0f);
    EXPECT_EQ(m->M[3][1], 0.0f);
    // The reflection switch and its plane belong to shared water state, not to the block, and the
    // fixture does not reset them.
    WaterState::DisableReflection(1);
    WaterState::Reset();
}

TEST_F(StageRender, TheMeshUpdateListKeepsTheFirst128) {
    CStageMesh* m = MakeMesh();
    for (int i = 0; i < 130; ++i) Put(CStageDataRender::kNormal, m);
    block.ClipSetup();
    EXPECT_EQ(g_StageMeshUpdates.count, 128u);
    // requested goes on counting after the list is full: 130 asked for less 128 kept means that
    // the last 2 were dropped.
    EXPECT_EQ(g_StageMeshUpdates.requested, 130u);
}

TEST_F(StageRender, TheAlternateModelListReplacesTheNormalOneOnlyWhenItHasMeshes) {
    CStageMesh* normal = MakeMesh();
    CStageMesh* low = MakeMesh();
    Put(CStageDataRender::kNormal, normal);
    // The switch alone changes nothing while kLow is empty: NormalList falls back to the normal
    // meshes, so a block without low models does not vanish.
    block.alternateModel = 1;
    EXPECT_EQ(block.NormalList().loaders[0]->GetStageMesh(), normal);
    Put(CStageDataRender::kLow, low);
    EXPECT_EQ(block.NormalList().loaders[0]->GetStageMesh(), low);
    block.alternateModel = 0;
    EXPECT_EQ(block.NormalList().loaders[0]->GetStageMesh(), normal);
}

TEST_F(StageRender, EachDecalLayerDrawsOnlyItsOwnNodesAndLayersPastTheCountSkipTheMesh) {
    CStageMesh* m = MakeMesh();
    // The glass is in group 2, which gives layers 0, 1 and 2. In the cases below, layers 3 and 7
    // lie past the end and must skip the mesh instead of indexing beyond its tables.
    ASSERT_EQ(m->DrawGroups(), 3u);
    Put(CStageDataRender::kGround, m);
    // Set by hand in place of a walk: it tells the draw that the mesh has visible translucent
    // parts. The last check of the test clears it and gets no draw even for a layer that exists.
    m->meshFlags = kStageMeshTranslucent;
    struct Case {
        uint32_t layer;
        bool drawn;
    };
    // The glass pane sits in layer 2 only: layers 0 and 1 have no translucent node of it.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}, Case{7, false}}) {
        vqd::gs_clear_mesh_draws();
        block.DrawDecal(c.layer);
        EXPECT_EQ(DrawCount() != 0, c.drawn) << c.layer;
        if (c.drawn) {
            // The glass pane (translucent group A): blend 0, depth 1.
            EXPECT_EQ(vqd::gs_render_state().draws[0].blend_mode, 0);
            EXPECT_EQ(vqd::gs_render_state().draws[0].depth_control & 0x0F, 1);
        }
    }
    m->meshFlags = 0;  // no translucent layers this frame
    vqd::gs_clear_mesh_draws();
    block.DrawDecal(0);
    EXPECT_EQ(DrawCount(), 0u);
}

TEST_F(StageRender, EachDecalGlareLayerDrawsOnlyItsOwnLayersGlare) {
    CStageMesh* m = MakeMesh();
    ASSERT_NE(m, nullptr);
    Put(CStageDataRender::kGround, m);
    // The glass pane's material also glows (its passes copied into the glare half).
    for (uint32_t i = 0; i < m->MaterialCount(); ++i)
        if ((m->materialMasks[i] & 0x22) != 0) m->materialMasks[i] |= 0x2200;
    // The draw tables are built from the material masks, so they are made again after the edit;
    // otherwise the glare draw would work from tables that know nothing of the new bits.
    m->PrepareDrawTables();
    // Glare layers look at a flag of their own, not at kStageMeshTranslucent, which the plain
    // decal layers use.
    m->meshFlags = kStageMeshHighTranslucent;
    struct Case {
        uint32_t layer;
        bool drawn;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
        vqd::gs_clear_mesh_draws();
        block.DrawDecalGlare(c.layer);
        EXPECT_EQ(DrawCount() != 0, c.drawn) << c.layer;
        if (c.drawn) {
            // Layer glare A: blend 1, depth 1.
            EXPECT_EQ(vqd::gs_render_state().draws[0].blend_mode, 1);
            EXPECT_EQ(vqd::gs_render_state().draws[0].depth_control & 0x0F, 1);
        }
    }
}

// Each decal luminance node draws only its own layer's first table: the glass pane (kind A, plain) of
// layer 2, item by item with blend 1 and depth 0 and no material, once for the ground and once for the
// normal list; other layers draw nothing.
TEST_F(StageRender, EachDecalLuminanceLayerDrawsOnlyItsOwnFirstTable) {
    CStageMesh* m = MakeMesh();
    ASSERT_EQ(m->DrawGroups(), 3u);
    Put(CStageDataRender::kGround, m);
    Put(CStageDataRender::kNormal, m);
    m->meshFlags = kStageMeshTranslucent;
    uint32_t glass = 0;
    // Finds the material with the translucent bit 0x02. Were there none, glass would stay 0 and
    // point at the wall, so the assertion after the loop checks the bit before the index is used.
    for (uint32_t i = 0; i < m->MaterialCount(); ++i)
        if ((m->materialMasks[i] & 0x02) != 0) glass = i;
    ASSERT_NE(m->materialMasks[glass] & 0x02, 0);
    for (uint32_t layer : {0u, 1u, 2u, 3u}) {
        vqd::gs_render_state_block& s = vqd::gs_render_state();
        vqd::gs_clear_mesh_draws();
        // material_applies is a running counter, so its value from before the draw is compared
        // with the one after it; clearing the draw log is not relied on to reset it.
        const uint32_t materials = s.material_applies;
        block.DrawDecalLuminanceMap(layer);
        ASSERT_EQ(DrawCount(), layer == 2 ? 2u : 0u) << layer;
        for (uint32_t d = 0; d < DrawCount(); ++d) {
            // A material number can serve as a part number here because each object of this model
            // has one section with a material of its own.
            EXPECT_EQ(s.draws[d].section, m->model->parts[glass].first_mesh) << layer;
            EXPECT_EQ(s.draws[d].blend_mode, 1) << layer;
            EXPECT_EQ(s.draws[d].depth_control & 0x0F, 0) << layer;
        }
        EXPECT_EQ(s.material_applies, materials) << layer;
    }
}

// The ground draw walks the ground mesh's tables and draws the instances its walk placed: a variant
// instance with the variant its distance chose and a single instance, each once, and the variants'
// models never where they stand.
TEST_F(StageRender, GroundMeshesDrawTheirTablesAndTheInstancesTheirWalkPlaced) {
    zelk_test::stage_layout l;
    l.objects = {Object("wall", {"s_o1d"})};
    zelk_test::stage_node tree = Object("tree", {"s_o1d"});
    // The tree takes its geometry from variant group 0, with tree_v0 as the near model and tree_v1
    // as the far one. The lamp names no variant group, so it is drawn with its own section.
    tree.attributes.instance = 0;
    tree.attributes.variant_group = 0;
    zelk_test::stage_node lamp = Object("lamp", {"s_o1d"});
    lamp.attributes.instance = 1;
    l.instances[3] = {tree, lamp};
    l.groups = {Object("tree_v0", {"s_o1d"})};
    l.group_variants = {Object("tree_v1", {"s_o1d"})};
    // Must cover the instance numbers given above: tree 0 and lamp 1 make two.
    l.instance_count = 2;
    const zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l));
    const int32_t handle = Build(spec);
    ASSERT_GT(handle, 0);
    vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
    auto* m = new CStageMesh(handle);
    ReleaseModelHandle(handle);
    meshes.push_back(m);
    ASSERT_TRUE(m->IsStage());
    Put(CStageDataRender::kGround, m);
    // The section of the object on the node of that name.
    auto sectionOf = [m](const char* name) {
        const vqd::gs_name_key key = vqd::gs_make_name_key(name);
        // Names are compared as keys through the node each object hangs on, since the object
        // itself stores just a node index.
        for (uint32_t j = 0; j < m->ObjectCount(); ++j)
            if (m->model->node_names->names[m->model->volumes[j].node] == key) {
                uint16_t out[kMeshObjectSections];
                EXPECT_EQ(m->ObjectSections(j, out, kMeshObjectSections), 1u) << name;
                return uint32_t(out[0]);
            }
        ADD_FAILURE() << name;
        return 0u;
    };
    auto drawn = [](uint32_t section) {
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        uint32_t n = 0;
        // draw_count can pass the size of the log, so the loop stops at whichever limit comes
        // first and does not read beyond the stored entries.
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i) n += s.draws[i].section == section;
        return n;
    };
    uint32_t treeObject = 0;
    for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j)
        if (m->model->node_names->names[m->model->volumes[j].node] == vqd::gs_make_name_key("tree")) treeObject = j;
    struct Case {
        float treeDepth;
        const char* variant;
        const char* other;
    };
    for (const Case& c : {Case{-40.0f, "tree_v0", "tree_v1"}, Case{-60.0f, "tree_v1", "tree_v0"}}) {
        // Depth is negative in front of the camera. The other objects stay at 10 while the tree
        // stands at 40 or 60, on either side of the distance at which the variant changes.
        for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j) m->objectDepth[j] = -10.0f;
        m->objectDepth[treeObject] = c.treeDepth;
        // The bins still hold what the previous case placed. Without emptying them, the variant
        // from depth 40 would remain beside the one from depth 60 and be drawn too.
        m->ResetBins();
        // The flag marks the walk as due, so it is set again before each walk.
        m->meshFlags |= kStageMeshWalkDue;
        m->Walk();
        vqd::gs_clear_mesh_draws();
        block.DrawGnd();
        EXPECT_EQ(drawn(sectionOf("wall")), 1u) << c.variant;
        EXPECT_EQ(drawn(sectionOf("lamp")), 1u) << c.variant;
        EXPECT_EQ(drawn(sectionOf(c.variant)), 1u) << c.variant;
        EXPECT_EQ(drawn(sectionOf(c.other)), 0u) << c.variant;
    }
}

TEST_F(StageRender, GroundDrawsRestoreTheShadowReceiveSwitchAndDrawOnlyVisibleMeshes) {
    CStageMesh* m = MakeMesh();
    Put(CStageDataRender::kGround, m);
    StageSetShadowReceive(0);
    m->meshFlags = 0;
    vqd::gs_clear_mesh_draws();
    block.DrawGnd();
    EXPECT_EQ(DrawCount(), 0u);
    m->meshFlags = kStageMeshOpaque;
    // The log is not cleared in between: the first call left it at 0, so the single entry must be
    // the wall. The glass is not part of the opaque ground draw.
    block.DrawGnd();
    ASSERT_EQ(DrawCount(), 1u);  // the wall, opaque: blend 0, depth 0
    EXPECT_EQ(vqd::gs_render_state().draws[0].blend_mode, 0);
    EXPECT_FALSE(Mirror()) << "switched on for the ground, put back off";
    // Now the switch starts on, the opposite of the ground case. Starting each draw from the value
    // it does not use itself is what makes a missing restore visible.
    StageSetShadowReceive(1);
    Put(CStageDataRender::kSky, m);
    vqd::gs_clear_mesh_draws();
    block.DrawSkyOpaque();
    EXPECT_EQ(DrawCount(), 1u);
    EXPECT_TRUE(Mirror()) << "switched off for the sky, put back on";
    StageSetShadowReceive(0);
}

// A fading glass pane found by the walk goes to the sort list once a frame, from the ground draw, and only
// off the city stage; the walk itself hands it nowhere.
TEST_F(StageRender, AttachedItemsGoToTheSortListOnceOffTheCityStageOnly) {
    // The cases change only the id on this action, while g_StageId stays 3, so the city check
    // depends on a live stage action carrying the right id.
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    struct Case {
        int32_t stageId;
        uint32_t afterWalk, afterDraw;  // blended-pass nodes handed over
    };
    const Case cases[] = {{3, 0, 1}, {0, 0, 0}};
    const float savedStep = g_StageFrameStep;
    // A large step makes the fade visible quickly: alpha drops by 0.2 a walk, from 1.0 through 0.8
    // to 0.6.
    g_StageFrameStep = 0.1f;
    for (const Case& c : cases) {
        stage->m_stageId = c.stageId;
        zelk_test::stage_layout l;
        zelk_test::stage_node glass = Object("glass", {"s_b1d"});
        glass.attributes.flags = kStageObjFadeNear;
        l.objects = {Object("wall", {"s_o1d"}), glass};
        const int32_t handle = Build(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l)));
        ASSERT_GT(handle, 0);
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        auto* m = new CStageMesh(handle);
        ReleaseModelHandle(handle);
        meshes.push_back(m);
        Put(CStageDataRender::kGround, m);
        for (int walk = 0; walk < 2; ++walk) {  // near the camera: the pane fades out, at 0.6 after two walks
            for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j) m->objectDepth[j] = -1.0f;
            // Bins, due flag and node list are prepared again for each walk. With the list reset
            // last, just before Walk, what is counted afterwards comes from the second walk and
            // the draw that follows it.
            m->ResetBins();
            m->meshFlags |= kStageMeshWalkDue;
            StageDrawNodesReset();
            m->Walk();
        }
        auto blended = [] {
            uint32_t n = 0;
            // A mask of 4096 is bit 12. Counting by mask keeps nodes for other passes out of the
            // number.
            for (uint32_t i = 0; i < StageDrawNodesAdded(); ++i) n += g_StageDrawNodes[i].passMask == 4096u;
            return n;
        };
        // Counted before the ground draw as well, so a hand-over made by the walk would show here
        // and not be mistaken for one made by the draw.
        EXPECT_EQ(blended(), c.afterWalk) << c.stageId;
        block.DrawGnd();
        EXPECT_EQ(blended(), c.afterDraw) << c.stageId;
        for (uint32_t i = 0; i < StageDrawNodesAdded(); ++i) {
            // The alpha of 0.6 reaches the node through its record, so the sorted pass draws the
            // pane as faded as the last walk left it.
            EXPECT_NEAR(g_StageDrawNodes[i].record->alpha, 0.6f, 1e-5f);
            EXPECT_EQ(g_StageDrawNodes[i].body, &StageObjDrawBlendedVisible);
        }
        // Takes this case's mesh out, so the next case draws its own alone. The block's pointer
        // may be stale until the next Put, which the count of 0 covers.
        lists[CStageDataRender::kGround].clear();
        block.lists[CStageDataRender::kGround].count = 0;
    }
    g_StageFrameStep = savedStep;
}

// Of a mesh with something fading, a full glass screen the walk found casting goes to the sorted
// luminance map once a frame, from the luminance draw, and only off the city stage.
TEST_F(StageRender, CastersGoToTheSortedLuminanceMapOnceOffTheCityStageOnly) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    struct Case {
        int32_t stageId;
        uint32_t afterWalk, afterDraw;  // sorted luminance-map nodes handed over
    };
    const Case cases[] = {{3, 0, 1}, {0, 0, 0}};
    const float savedStep = g_StageFrameStep;
    g_StageFrameStep = 0.1f;
    for (const Case& c : cases) {
        stage->m_stageId = c.stageId;
        zelk_test::stage_layout l;
        zelk_test::stage_node glass = Object("glass", {"s_b1d"});
        glass.attributes.flags = kStageObjFadeNear;
        // The glass carries the fade flag and the screen does not, so after two walks near the
        // camera one is at 0.6 and the other still at 1.
        l.objects = {glass, Object("screen", {"s_b1d"})};
        const int32_t handle = Build(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l)));
        ASSERT_GT(handle, 0);
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        auto* m = new CStageMesh(handle);
        ReleaseModelHandle(handle);
        meshes.push_back(m);
        Put(CStageDataRender::kGround, m);
        for (int walk = 0; walk < 2; ++walk) {  // the glass fades out near the camera; the screen stays full
            for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j) m->objectDepth[j] = -1.0f;
            m->ResetBins();
            m->meshFlags |= kStageMeshWalkDue;
            StageDrawNodesReset();
            m->Walk();
        }
        auto luminance = [] {
            uint32_t n = 0;
            // A mask of 32 is bit 5, the sorted luminance map here, as against 4096 for the
            // blended pass.
            for (uint32_t i = 0; i < StageDrawNodesAdded(); ++i) n += g_StageDrawNodes[i].passMask == 32u;
            return n;
        };
        EXPECT_EQ(luminance(), c.afterWalk) << c.stageId;
        block.DrawLuminanceMap();
        EXPECT_EQ(luminance(), c.afterDraw) << c.stageId;
        for (uint32_t i = 0; i < StageDrawNodesAdded(); ++i) {
            // An alpha of 1 singles out the screen. The fading glass has dropped to 0.6 by now, so
            // it would fail this check if it were handed over as a caster.
            EXPECT_EQ(g_StageDrawNodes[i].record->alpha, 1.0f);
            EXPECT_EQ(g_StageDrawNodes[i].body, &StageObjDrawShadowVisible);
        }
        lists[CStageDataRender::kGround].clear();
        block.lists[CStageDataRender::kGround].count = 0;
    }
    g_StageFrameStep = savedStep;
}

// A glass screen without a draw group is drawn only in the sorted passes: its mesh hands it over also when
// nothing in the mesh fades (blended pass from the ground draw, luminance map from the luminance draw).
TEST_F(StageRender, AFullGlassScreenReachesTheSortedPassesWhenNothingFades) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = 3;
    zelk_test::stage_layout l;
    l.objects = {Object("wall", {"s_o1d"}), Object("screen", {"s_b1d"})};
    const int32_t handle = Build(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l)));
    ASSERT_GT(handle, 0);
    vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
    auto* m = new CStageMesh(handle);
    ReleaseModelHandle(handle);
    meshes.push_back(m);
    Put(CStageDataRender::kGround, m);
    // No object here has the fade flag, so one walk is enough and the frame step does not matter.
    for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j) m->objectDepth[j] = -10.0f;
    m->ResetBins();
    m->meshFlags |= kStageMeshWalkDue;
    StageDrawNodesReset();
    m->Walk();
    // The ground draw adds the blended node and the luminance draw the other one, so this call
    // order is also the order 4096, 32 in the result. The wall adds nothing to either.
    block.DrawGnd();
    block.DrawLuminanceMap();
    std::vector<uint32_t> passes;
    for (uint32_t i = 0; i < StageDrawNodesAdded(); ++i) {
        passes.push_back(g_StageDrawNodes[i].passMask);
        EXPECT_EQ(g_StageDrawNodes[i].record->alpha, 1.0f);
    }
    EXPECT_EQ(passes, (std::vector<uint32_t>{4096u, 32u}));
}

TEST_F(StageRender, AnimatedPropsDrawOnlyWhenVisibleAndTheirThirdTranslucentGroupIs0x88) {
    mesh_fixture::ModelBuilder b;
    b.Material("s_o_fan");
    b.Material("s_b_sign");
    b.Material("s_a_glow");
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    mesh->materialMasks[2] = 0x80;  // an alpha-tested material of the third class: group C only as 0x88
    {
        // The inner scope ends the prop before the mesh under it is deleted.
        CStageAnimation prop(mesh, nullptr);
        ASSERT_TRUE(prop.IsReady());
        // The second entry is null and still counted in animationCount, so the draws have to step
        // over empty places in the list.
        CStageAnimation* list[] = {&prop, nullptr};
        block.animations = list;
        block.animationCount = 2;
        struct Case {
            uint8_t visible;
            std::vector<uint32_t> opaque, translucent;
        };
        // Hidden, the prop submits nothing. Visible, node 0 goes to the opaque draw, and nodes 1
        // and 2 to the translucent one in that order.
        const Case cases[] = {{0, {}, {}}, {1, {0}, {1, 2}}};
        for (const Case& c : cases) {
            prop.visible = c.visible;
            vqd::gs_clear_mesh_draws();
            block.DrawAnimationOpaque();
            EXPECT_EQ(Drawn(), c.opaque) << int(c.visible);
            vqd::gs_clear_mesh_draws();
            block.DrawAnimationTransl();
            EXPECT_EQ(Drawn(), c.translucent) << int(c.visible);
        }
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        ASSERT_EQ(s.draw_count, 2u);
        // The log still holds the translucent draw of the visible case. Entry 1 is the 0x80
        // material, drawn with blend 1 and depth 2 as the third group.
        EXPECT_EQ(s.draws[1].blend_mode, 1);
        EXPECT_EQ(s.draws[1].depth_control & 0x0F, 2);
        // The list and the prop end with this scope while the block lives on in the fixture, so
        // its pointer and count are cleared first.
        block.animations = nullptr;
        block.animationCount = 0;
    }
    delete mesh;
}

// A ground mesh's instance groups whose node carries layer glare are drawn by the translucent glare pass
// (layer glare A: blend 1, depth 1), once per placed instance.
TEST_F(StageRender, TheTranslucentGlareDrawsTheInstanceGroupsLayerGlare) {
    zelk_test::stage_layout l;
    l.objects = {Object("wall", {"s_o1d"})};
    zelk_test::stage_node tree = Object("tree", {"s_o1d"});
    tree.attributes.instance = 0;
    tree.attributes.variant_group = 0;
    l.instances[3] = {tree};
    l.groups = {Object("tree_v0", {"s_o1d"})};
    l.group_variants = {Object("tree_v1", {"s_o1d"})};
    l.instance_count = 1;
    const zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l));
    const int32_t handle = Build(spec);
    ASSERT_GT(handle, 0);
    vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
    auto* m = new CStageMesh(handle);
    ReleaseModelHandle(handle);
    meshes.push_back(m);
    ASSERT_TRUE(m->IsStage());
    Put(CStageDataRender::kGround, m);
    // The near variant's object and section take layer glare A on top of their opaque bits.
    uint32_t treeObject = 0, variantObject = UINT32_MAX, variantSection = UINT32_MAX;
    // The tree is looked up among all object records because its depth decides which variant gets
    // placed; the variant below is looked up because its masks are edited.
    for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j)
        if (m->model->node_names->names[m->model->volumes[j].node] == vqd::gs_make_name_key("tree")) treeObject = j;
    for (uint32_t j = 0; j < m->ObjectCount(); ++j)
        if (m->model->node_names->names[m->model->volumes[j].node] == vqd::gs_make_name_key("tree_v0")) {
            uint16_t out[kMeshObjectSections];
            ASSERT_EQ(m->ObjectSections(j, out, kMeshObjectSections), 1u);
            variantObject = j, variantSection = out[0];
        }
    // UINT32_MAX marks a name that was not found, so a missing variant stops the test here, before
    // the value is used as an index.
    ASSERT_NE(variantObject, UINT32_MAX);
    m->objectMasks[variantObject] |= 0x2200;
    m->materialMasks[m->model->meshes[variantSection].material] |= 0x2200;
    for (uint32_t j = 0; j < m->ObjectRecordCount(); ++j) m->objectDepth[j] = -10.0f;
    // A depth of 40 selects the near variant, the one whose masks were just given glare. At 60 the
    // far one would be placed and no glare found.
    m->objectDepth[treeObject] = -40.0f;
    m->ResetBins();
    m->meshFlags |= kStageMeshWalkDue;
    m->Walk();
    // This bit opens the instance part of the glare pass: with it the variant is drawn once, and
    // the end of the test clears it and expects no draws.
    m->meshFlags |= kStageMeshHighListed;
    vqd::gs_clear_mesh_draws();
    block.DrawTranslGlare();
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    uint32_t glare = 0;
    for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i) {
        // Only the variant's section is of interest; other draws in the log are passed over and do
        // not affect the count.
        if (s.draws[i].section != variantSection) continue;
        ++glare;
        EXPECT_EQ(s.draws[i].blend_mode, 1);
        EXPECT_EQ(s.draws[i].depth_control & 0x0F, 1);
    }
    EXPECT_EQ(glare, 1u);
    // The complement is computed as an int, hence the cast back to the 16 bits of meshFlags.
    m->meshFlags = uint16_t(m->meshFlags & ~kStageMeshHighListed);
    vqd::gs_clear_mesh_draws();
    block.DrawTranslGlare();
    EXPECT_EQ(DrawCount(), 0u) << "without the glare-instance bit no instance is drawn";
}

// The glare and water passes start from the stage lights only while the drawing thread has stage lighting
// (its light set): the stage directional light is bound once, until the thread's directional-light mode
// goes stale, and the point lights a previous draw bound are cleared. The stage's fog mode (the light-state
// mode) is left as it is, and without stage lighting nothing is touched.
TEST_F(StageRender, GlareListsClearTheStagePointLightsAlwaysAndWaterOnlyWithTheThreadsLighting) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(7, 1, 0, 0, 5, kPointLightStage)), 7);
    // Light state is kept per thread and indexed by this slot, so the slot is checked against the
    // array size before it is used.
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    vqd::render_context* context = vqd::gs_current_render_context();
    ASSERT_NE(context, nullptr);
    block.visible = 1;
    // The cases fill both directional cache entries with 0x11 bytes first, so any other word means
    // that a light has been written since. The fill must therefore be repeated before each draw
    // that is checked.
    auto dirSlotsTouched = [context] {
        for (uint32_t light = 0; light < 2; ++light)
            for (int32_t w : context->light.lightCache[light].words)
                if (w != 0x11111111) return true;
        return false;
    };
    struct Case {
        const char* what;
        void (CStageDataRender::*draw)();
        int32_t lightSet;
        bool water;
    };
    // Each member runs with the light set on and off. The water column matters when it is off:
    // glare still clears the point lights then, and water leaves them.
    const Case cases[] = {{"opaque glare", &CStageDataRender::DrawOpaqueGlare, 1, false},
                          {"opaque glare", &CStageDataRender::DrawOpaqueGlare, 0, false},
                          {"translucent glare", &CStageDataRender::DrawTranslGlare, 1, false},
                          {"translucent glare", &CStageDataRender::DrawTranslGlare, 0, false},
                          {"opaque water", &CStageDataRender::DrawWaterOpaque, 1, true},
                          {"opaque water", &CStageDataRender::DrawWaterOpaque, 0, true},
                          {"translucent water", &CStageDataRender::DrawWaterTransl, 1, true},
                          {"translucent water", &CStageDataRender::DrawWaterTransl, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " light set " << c.lightSet);
        // The light set is on while the point light is being bound, so that each case starts with
        // a filled candidate; the case's own value is put in after that.
        lights->lightSet[slot] = 1;
        lights->SetLightStateMode(2);  // a stage with linear fog
        const float at[3] = {1, 0, 0};
        const uint16_t ids[1] = {7};
        // The model stands at (1, 0, 0), where light 7 was placed, so the light is certain to be
        // in reach and candidate 0 gets filled.
        lights->BindStageLightsForModel(at, ids, 1);
        ASSERT_NE(lights->candidates[slot][0], nullptr);
        lights->lightSet[slot] = c.lightSet;
        // A stage bind leaves 1 here, so 3 makes the bound light stale and calls for a new bind.
        // Still finding 3 afterwards shows that the pass did not bind.
        lights->boundDirSet[slot] = 3;
        // The light set's own directional switch is not what decides.
        lights->SetDirLightEnabled(1, 0, 1 - c.lightSet);
        std::memset(context->light.lightCache, 0x11, 2 * sizeof context->light.lightCache[0]);
        (block.*c.draw)();
        EXPECT_EQ(context->light.fog_mode, 2);
        EXPECT_EQ(lights->SetLightStateMode(2), 2);
        // The glare lists clear the point lights in any case; the water passes only with stage lighting.
        EXPECT_EQ(lights->candidates[slot][0] == nullptr, c.lightSet != 0 || !c.water);
        EXPECT_EQ(lights->boundDirSet[slot], c.lightSet != 0 ? 1 : 3);
        EXPECT_EQ(dirSlotsTouched(), c.lightSet != 0);
        // The next pass on the thread finds the directional light bound.
        std::memset(context->light.lightCache, 0x11, 2 * sizeof context->light.lightCache[0]);
        (block.*c.draw)();
        // With stage lighting the first draw set boundDirSet to 1, so the second finds it current
        // and writes nothing. Without it, neither draw writes.
        EXPECT_FALSE(dirSlotsTouched());
        // A character drawn in between binds the character light: the next stage pass binds its own again.
        if (c.lightSet != 0) {
            // Binding the character light changes what the thread has bound, so the next stage
            // pass may not skip its bind; skipping would light the stage with the character's
            // light.
            lights->BindCharaDirLight();
            std::memset(context->light.lightCache, 0x11, 2 * sizeof context->light.lightCache[0]);
            (block.*c.draw)();
            EXPECT_TRUE(dirSlotsTouched()) << "the stage light after a character's";
        }
    }
    // The last case leaves the directional switch at 1 - 0 = 1 and others at 0; this sets it to 1
    // whatever the final case was.
    lights->SetDirLightEnabled(1, 0, 1);
    lights->DestroyNow();
}

// The luminance passes of an animated prop: the plain part (0x01 opaque, 0x02 translucent) drawn with the
// shadow pair at 0, whatever it was, then the emissive nodes (0x10, 0x20) texture-only with it at 1.
TEST_F(StageRender, AnimatedPropsDrawTheirPlainPartThenTheirEmissiveNodesIntoTheLuminanceMap) {
    mesh_fixture::ModelBuilder b;
    b.Material("s_o_body");
    b.Material("s_o_lamp");
    b.Material("s_b_glass");
    b.Material("s_b_neon");
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    const uint16_t masks[] = {0x01, 0x10, 0x02, 0x20};
    // The union is rebuilt from the new masks and ends as 0x01 | 0x10 | 0x02 | 0x20 = 0x33. It has
    // to follow any edit of materialMasks, since it sums up which passes the mesh has.
    mesh->passMaskUnion = 0;
    for (uint32_t m = 0; m < 4; ++m) mesh->materialMasks[m] = masks[m], mesh->passMaskUnion |= masks[m];
    {
        CStageAnimation prop(mesh, nullptr);
        ASSERT_TRUE(prop.IsReady());
        prop.visible = 1;
        CStageAnimation* list[] = {&prop};
        block.animations = list;
        block.animationCount = 1;
        struct Case {
            void (CStageDataRender::*draw)();
            uint32_t plain, emissive;
            int32_t blend;
        };
        const Case cases[] = {{&CStageDataRender::DrawAnimationOpaqueLuminanceMap, 0, 1, 0},
                              {&CStageDataRender::DrawAnimationTranslLuminanceMap, 2, 3, 1}};
        for (const Case& c : cases) {
            // The pair starts at (1, 1), which neither draw should have: the plain part needs (0,
            // 0) and the emissive part (1, 0). A value left over from before would therefore show
            // in either draw.
            vqd::gs_mesh_shadow_state(1, 1);
            vqd::gs_clear_mesh_draws();
            const uint32_t materials = vqd::gs_render_state().material_applies;
            (block.*c.draw)();
            // Order counts: the plain node comes first, then the emissive one, so sections 0, 1
            // for the opaque draw and 2, 3 for the translucent one.
            EXPECT_EQ(Drawn(), (std::vector<uint32_t>{c.plain, c.emissive})) << c.plain;
            const vqd::gs_render_state_block& s = vqd::gs_render_state();
            ASSERT_EQ(s.draw_count, 2u);
            EXPECT_EQ(s.draws[0].shadow_mode, 0) << c.plain;
            EXPECT_EQ(s.draws[0].shadow_sub, 0) << c.plain;
            EXPECT_EQ(s.draws[1].shadow_mode, 1) << c.plain;
            EXPECT_EQ(s.draws[1].shadow_sub, 0) << c.plain;
            for (uint32_t i = 0; i < 2; ++i) {
                EXPECT_EQ(s.draws[i].blend_mode, c.blend) << c.plain;
                EXPECT_EQ(s.draws[i].depth_control & 0x0F, 0) << c.plain;
            }
            EXPECT_EQ(s.material_applies, materials) << "the luminance draws apply no full material";
        }
        prop.visible = 0;
        vqd::gs_clear_mesh_draws();
        block.DrawAnimationOpaqueLuminanceMap();
        block.DrawAnimationTranslLuminanceMap();
        EXPECT_EQ(DrawCount(), 0u);
        block.animations = nullptr;
        block.animationCount = 0;
    }
    delete mesh;
}

// A prop without a matrix array draws its nodes at the thread's node scratch, not at whatever world matrix
// the previous draw left.
TEST_F(StageRender, AnAnimatedPropWithoutMatricesDrawsAtTheThreadsNodeScratch) {
    mesh_fixture::ModelBuilder b;
    b.Material("s_o_fan");
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    // 0x11 is the plain bit 0x01 together with the emissive bit 0x10. The opaque draw still
    // submits the node once.
    mesh->materialMasks[0] = 0x11;
    mesh->passMaskUnion = 0x11;
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    vqd::gs_matrix44* scratch = vqd::gs_node_scratch();
    ASSERT_NE(scratch, nullptr);
    const float placed[16] = {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1};
    vqd::gs_set_world_matrix_transposed(placed);
    float expected[16];
    // Copied now because the context's world matrix is overwritten below. Going through the
    // context yields the matrix in its stored layout, so the later comparison needs no
    // transposing.
    std::memcpy(expected, c->transform.world.m, sizeof expected);
    {
        CStageAnimation prop(mesh, nullptr);
        ASSERT_TRUE(prop.IsReady());
        prop.visible = 1;
        // The prop's own pointer is kept and put back before the scope ends, so its destructor
        // finds the state the constructor set up.
        float* own = prop.worldMatrices;
        prop.worldMatrices = nullptr;
        CStageAnimation* list[] = {&prop};
        block.animations = list;
        block.animationCount = 1;
        // The scratch holds one matrix per node in the transposed layout of placed. Filling all
        // nodes alike makes the result independent of which node the section hangs on.
        for (uint32_t n = 0; n < mesh->model->node_count; ++n) std::memcpy(scratch[n], placed, sizeof placed);
        static constexpr float kId[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Sets the world matrix to something other than the expected one. A draw that left the
        // matrix alone would keep the identity and fail the comparison.
        vqd::gs_set_world_matrix(kId);
        vqd::gs_clear_mesh_draws();
        block.DrawAnimationOpaque();
        EXPECT_EQ(Drawn(), std::vector<uint32_t>{0});
        EXPECT_EQ(std::memcmp(c->transform.world.m, expected, sizeof expected), 0);
        prop.worldMatrices = own;
        block.animations = nullptr;
        block.animationCount = 0;
    }
    delete mesh;
}

}  // namespace stagedraw_render_test
}  // namespace

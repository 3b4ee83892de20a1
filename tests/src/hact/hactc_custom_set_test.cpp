// The custom weapon and custom object sets: kind requests, model readiness, matrices and the pass plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/entity/model_meshes.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/stage/stage_draw_nodes.h"
#include "engine/gs/state_packets.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_camera.h"
#include "src/hact/hact_set_custom.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_set_register.h"
#include "src/hact/hact_weapon_effect.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/target_packets.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "platform/gpu/control.h"
#include "src/effect/effect_play.h"
#include "src/file/file_hact.h"
#include "src/file/file_manager.h"
#include "src/hact/hact_timeline.h"
#include "src/mesh.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/hact/hactc_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/hact_tev_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/rop_writer.h"

namespace {
namespace hactc_custom_test {

// A node image whose 256-byte name field at +32 holds the name.
hactc_fixture::NodeImage NamedNode(const std::string& name, int32_t subKind, const std::vector<hactc_fixture::Element>& elements) {
    auto image = hactc_fixture::MakeNode(8, kHActNodeActor, subKind, elements);
    std::memcpy(image.bytes.data() + hactc_fixture::kNodeAt + 32, name.c_str(), std::min<size_t>(name.size() + 1, 256));
    return image;
}

// A custom-object node with a kind and a mesh name stored after the node's records.
hactc_fixture::NodeImage ObjectNode(const std::string& kind, const std::string& mesh,
                                    const std::vector<hactc_fixture::Element>& elements,
                                    std::vector<std::pair<uint32_t, int32_t>> options = {}) {
    auto image = hactc_fixture::MakeNode(11, kHActNodeCustomObj, 0, elements);
    auto& b = image.bytes;
    const size_t n = hactc_fixture::kNodeAt;
    const size_t kindAt = b.size();
    b.insert(b.end(), kind.begin(), kind.end());
    b.push_back(0);
    const size_t meshAt = b.size();
    b.insert(b.end(), mesh.begin(), mesh.end());
    b.push_back(0);
    if (!kind.empty()) hactc_fixture::PutI(b, n + 16, int32_t(kindAt - (n + 16)));
    if (!mesh.empty()) hactc_fixture::PutI(b, n + 12, int32_t(meshAt - (n + 12)));
    for (auto& o : options) hactc_fixture::PutI(b, n + o.first, o.second);
    return image;
}

// The uses the kind of a name holds (its own outstanding requests).
int32_t Uses(const char* name) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    FileArmsParameter* f = GetArmsParameterFile();
    return f != nullptr ? f->KindRequests(GetReactiveObjectKindIndex(key)) : 0;
}
// The loaded model of the kind of a name, or null.
const vqd::cgs_model* ModelOf(const char* name) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    const CMesh* mesh = GetReactiveObjectResource(key);
    return mesh != nullptr ? mesh->model : nullptr;
}

hactc_fixture::Element RangeOf(int32_t type, float start, float end) {
    hactc_fixture::Element e;
    e.type = type;
    e.start = start;
    e.end = end;
    return e;
}

// The kinds' model: two nodes and one mesh per material, each material of one group flag, so that a group
// draw can be told from the draws it makes.
struct TinyModel {
    static constexpr uint32_t kGroups[6] = {0x1, 0x2, 0x10, 0x20, 0x100, 0x1000};
    static std::string File() {
        zelk_test::gmd_spec spec;
        spec.name = "tiny";
        zelk_test::gmd_node root;
        root.name = "root";
        root.first_child = 1;
        zelk_test::gmd_node tip;
        tip.name = "tip";
        // The rest pose: no turn, node 1 one along x.
        tip.custom_rest = true;
        tip.rest[0][0] = 1.0f;
        tip.rest[1][3] = 1.0f;
        tip.rest[2][0] = tip.rest[2][1] = tip.rest[2][2] = 1.0f;
        spec.nodes = {root, tip};
        zelk_test::gmd_vertex_buffer vb;
        vb.count = 3;
        spec.vertex_buffers = {vb};
        for (uint32_t i = 0; i < 6; ++i) {
            zelk_test::gmd_material m;
            m.flags = kGroups[i];
            m.first_mesh = i;
            m.mesh_count = 1;
            spec.materials.push_back(m);
            zelk_test::gmd_mesh mesh;
            mesh.material = i;
            mesh.node = i % 2;
            mesh.vertex_count = 3;
            mesh.list_count = 3;
            mesh.list_first = 3 * i;
            spec.mesh_list.push_back(mesh);
            for (uint16_t k = 0; k < 3; ++k) spec.indices.push_back(k);
        }
        const float bounds[12] = {0.0f, 1.0f, 0.0f, 0.5f, 0.25f, 0.5f, 0.25f, 0.0f, 0, 0, 0, 0};
        std::memcpy(spec.bounds, bounds, sizeof bounds);
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
        return std::string(bytes.begin(), bytes.end());
    }
    // The meshes a group mask draws.
    static uint32_t MeshesOf(uint32_t mask) {
        uint32_t n = 0;
        for (uint32_t g : kGroups) n += (mask == 0 || (g & mask) != 0) ? 1 : 0;
        return n;
    }
};

// The reactive-object kinds of these tests, all of the tiny model, on a started file system and graphics
// layer for the length of a test.
class KindModels {
public:
    KindModels() {
        vqd::handle_table_init(4096);
        vqd::time_init();
        vqd::file_system_start(128, 0);
        m_files = new CFileManager(64);
        m_files->m_loadingMode = 1;
        m_files->m_stepsPerFrame = kFileManagerNoStepLimit;
        m_saved = g_pFileManager;
        g_pFileManager = m_files;
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        m_config = gs_test::small_config();
        EXPECT_GE(vqd::gs_init(&m_config), 0);
        zelk_test::RopSpec spec;
        for (const char* name : {"hactc_sword", "hactc_lamp", "hactc_vase", "hactc_drawn"})
            spec.rows.push_back(zelk_test::rop_row(name, 0));
        zelk_test::RopModel model;
        model.name = "object/tiny.gmd";
        spec.models = {model};
        const std::vector<uint8_t> rop = zelk_test::rop_build(spec, false);
        m_pack = zelk_test::write_par(
            {{"robj_parameter.rop", std::string(rop.begin(), rop.end())}, {"object/tiny.gmd", TinyModel::File()}});
        m_mount = vqd::archive_mount("data/reactive_obj", m_pack.data(), m_pack.size(), 0, vqd::kArchiveOnMemory);
        StartReactiveObjects();
        Pump();
    }
    ~KindModels() {
        ShutdownReactiveObjects();
        vqd::archive_unmount(m_mount);
        delete m_files;
        g_pFileManager = m_saved;
        // What the test gave up (meshes, the shadow map's query) goes before the graphics layer.
        for (int i = 0; i < 2; ++i) {
            vqd::render_release_queue_hand_over();
            vqd::gs_process_deferred_releases();
        }
        // The depth attachments of render textures the test made outlive the graphics shutdown otherwise.
        vqd::gs_attachments_reset();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        vqd::file_system_stop();
        vqd::handle_table_release();
    }
    KindModels(const KindModels&) = delete;
    KindModels& operator=(const KindModels&) = delete;
    // Steps the file manager until the requested files are in.
    static void Pump() {
        EXPECT_TRUE(zelk_test::eventually([] {
            g_pFileManager->Update();
            return !g_pFileManager->HasPendingRequests();
        }));
    }

private:
    CFileManager* m_files = nullptr;
    CFileManager* m_saved = nullptr;
    vqd::gs_config m_config{};
    std::string m_pack;
    uint32_t m_mount = 0;
};

// A light manager for the length of a test, in an action manager of its own (it makes an action of its own),
// and a render context of its own for the drawing state.
class LightsScope {
public:
    LightsScope()
        : m_savedActions(g_pActionManager), m_savedLights(g_pLightManager),
          m_savedContext(vqd::gs_current_render_context()), m_context(std::make_unique<vqd::render_context>()) {
        vqd::gs_set_current_render_context(m_context.get());
        m_actions = new CActionManager();
        g_pActionManager = m_actions;
        new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    }
    ~LightsScope() {
        m_actions->DestroyAll();
        delete m_actions;
        g_pActionManager = m_savedActions;
        g_pLightManager = m_savedLights;
        vqd::gs_set_current_render_context(m_savedContext);
    }
    LightsScope(const LightsScope&) = delete;
    LightsScope& operator=(const LightsScope&) = delete;

private:
    CActionManager* m_actions = nullptr;
    CActionManager* m_savedActions;
    CActLightManager* m_savedLights;
    vqd::render_context* m_savedContext;
    std::unique_ptr<vqd::render_context> m_context;
};

// An effect that keeps the matrix it was placed at (the thread's stack top) when its timeline runs.
class PlacedAtRecorder : public CEffectPlayBase {
public:
    bool IsActive(float) override { return true; }
    bool IsFinished() override { return false; }
    int32_t Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) override {
        std::memcpy(top, vqd::cgs_thread_matrix_stack()->top, sizeof top);
        ++plays;
        return 0;
    }
    float top[16] = {};
    int32_t plays = 0;
};

}  // namespace hactc_custom_test
}  // namespace

TEST(HActcCustomArms, KindNameIsThePartBeforeTheHash) {
    struct Case {
        const char* field;
        bool ok;
        const char* kind;
    };
    const Case cases[] = {{"knife#2", true, "knife"}, {"bat#a#b", true, "bat"}, {"plain", false, ""}, {"#x", true, ""}};
    for (const Case& c : cases) {
        uint8_t field[256] = {};
        std::memcpy(field, c.field, std::strlen(c.field) + 1);
        char out[260];
        EXPECT_EQ(HActKindNameFromNodeName(field, out), c.ok) << c.field;
        if (c.ok) {
            EXPECT_STREQ(out, c.kind) << c.field;
        }
    }
    // A field without a terminator inside its 256 bytes is refused.
    uint8_t full[257];
    std::memset(full, 'a', sizeof full);
    full[10] = '#';
    full[256] = 0;
    char out[260];
    EXPECT_FALSE(HActKindNameFromNodeName(full, out));
}

TEST(HActcCustomArms, RequestsItsKindOnceAndReleasesItWithTheSet) {
    const auto image = hactc_custom_test::NamedNode("hactc_sword#1", kHActSubCustomArms,
                                                    {hactc_custom_test::RangeOf(kHActElemObjectMotion, 0, 5),
                                                     hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
    hactc_fixture::ClockedPlayData clock(image);
    hactc_custom_test::KindModels kinds;
    {
        CHActCustomArmsSet set;
        set.m_node = image.node();
        set.RequestKindFromNodeName();
        set.RequestKindFromNodeName();
        EXPECT_EQ(hactc_custom_test::Uses("hactc_sword"), 1);
        EXPECT_FALSE(set.IsKindReady());  // its model is still loading
        kinds.Pump();
        EXPECT_TRUE(set.IsKindReady());
        set.Attach(clock.playData.get(), image.node());
        EXPECT_EQ(set.m_matrixCount, 2u);
        EXPECT_EQ(set.GetElement(0), nullptr);  // a bone motion without a model is left out
        EXPECT_NE(set.GetElement(1), nullptr);
        const uint32_t unlit = RigidModelDrawCount();
        set.Draw(10);  // no light manager: nothing
        EXPECT_EQ(RigidModelDrawCount(), unlit);
        hactc_custom_test::LightsScope lights;
        const uint32_t before = RigidModelDrawCount();
        for (int32_t pass : {1, 4, 10, 12}) set.Draw(pass);
        EXPECT_EQ(RigidModelDrawCount(), before + 1);  // pass 10 only
        EXPECT_EQ(LastRigidModelDraw().blendBits, 0x11u);
        EXPECT_EQ(LastRigidModelDraw().paletteCount, 2u);
        EXPECT_EQ(LastRigidModelDraw().palette, reinterpret_cast<const float (*)[16]>(set.m_nodeMatrices));
        set.m_drawEnabled = 0;
        set.Draw(10);
        EXPECT_EQ(RigidModelDrawCount(), before + 1);
    }
    EXPECT_EQ(hactc_custom_test::Uses("hactc_sword"), 0);
}

TEST(HActcCustomArms, NodeNameWithoutHashRequestsNothing) {
    const auto image = hactc_custom_test::NamedNode("hactc_nohash", kHActSubCustomArms, {});
    hactc_custom_test::KindModels kinds;
    CHActCustomArmsSet set;
    set.m_node = image.node();
    set.RequestKindFromNodeName();
    EXPECT_EQ(set.m_requested, 0);
    EXPECT_FALSE(set.IsKindReady());
    EXPECT_EQ(hactc_custom_test::ModelOf("hactc_nohash"), nullptr);
    EXPECT_EQ(GetArmsParameterFile()->ModelRequests(0), 0);
}

// The play data builds the custom weapon set, which asks for the kind its node names; the heat action is not
// ready until that kind's model is in, and the set gets its matrices when play starts.
TEST(HActcCustomArms, PlayDataWaitsForTheKindItsNodeNames) {
    RegisterHActObjectSets();
    hactc_custom_test::KindModels kinds;
    auto image = hactc_custom_test::NamedNode("hactc_sword#1", kHActSubCustomArms,
                                              {hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
    hactc_fixture::PutI(image.bytes, 16 + 4 * kTevWordCustomArms, 1);
    {
        hactc_fixture::ClockedPlayData clock(image);
        clock.playData->CreateSets();
        auto* set = dynamic_cast<CHActCustomArmsSet*>(clock.playData->GetSet(HActSetKind::kCustomArms, 0));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(hactc_custom_test::Uses("hactc_sword"), 1);
        EXPECT_FALSE(clock.playData->IsReady());  // the kind's model is still loading
        kinds.Pump();
        EXPECT_TRUE(clock.playData->IsReady());
        EXPECT_EQ(set->m_matrixCount, 0u);
        clock.playData->SetupSets();
        EXPECT_EQ(set->m_matrixCount, 2u);
        EXPECT_NE(set->GetElement(0), nullptr);
    }
    EXPECT_EQ(hactc_custom_test::Uses("hactc_sword"), 0);
}

// The play data's draw passes reach the custom weapon: it draws its groups 0x11 in pass 10 only, with a light
// manager, and whether or not its show range has it visible.
TEST(HActcCustomArms, ThePlayDataDrawsItInPassTenOnlyWithLightsEvenWhenHidden) {
    RegisterHActObjectSets();
    hactc_custom_test::KindModels kinds;
    auto image = hactc_custom_test::NamedNode("hactc_sword#1", kHActSubCustomArms,
                                              {hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
    hactc_fixture::PutI(image.bytes, 16 + 4 * kTevWordCustomArms, 1);
    hactc_fixture::ClockedPlayData clock(image);
    clock.playData->CreateSets();
    kinds.Pump();
    clock.playData->SetupSets();
    auto* set = dynamic_cast<CHActCustomArmsSet*>(clock.playData->GetSet(HActSetKind::kCustomArms, 0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_matrixCount, 2u);
    set->m_visible = 0;
    const uint32_t unlit = RigidModelDrawCount();
    clock.playData->Draw(10);  // no light manager: nothing
    EXPECT_EQ(RigidModelDrawCount(), unlit);
    hactc_custom_test::LightsScope lights;
    const uint32_t before = RigidModelDrawCount();
    for (int32_t pass = 0; pass < 23; ++pass) clock.playData->Draw(pass);
    ASSERT_EQ(RigidModelDrawCount(), before + 1);
    EXPECT_EQ(LastRigidModelDraw().blendBits, 0x11u);
    EXPECT_EQ(LastRigidModelDraw().model, set->GetKindResource()->model);
    set->m_requested = 0;  // a kind it no longer holds is not drawn
    clock.playData->Draw(10);
    EXPECT_EQ(RigidModelDrawCount(), before + 1);
    set->m_requested = 1;
}

// The draw passes walk no nodes: the weapon is drawn where the frame's update walk put its node, whatever the
// thread's stack holds at draw time. The model's nodes and the bones the timeline's effects read follow the
// node's matrix (here the origin's: turned a quarter about y and moved).
TEST(HActcCustomArms, ItIsDrawnAtItsNodeFromTheFramesWalk) {
    RegisterHActObjectSets();
    hactc_custom_test::KindModels kinds;
    auto image = hactc_custom_test::NamedNode("hactc_sword#1", kHActSubCustomArms,
                                              {hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
    hactc_fixture::PutI(image.bytes, 16 + 4 * kTevWordCustomArms, 1);
    hactc_fixture::ClockedPlayData clock(image);
    const float origin[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4.0f, 2.0f, -6.0f, 1.0f};
    std::memcpy(clock.playData->originMatrix, origin, sizeof origin);
    clock.playData->CreateSets();
    kinds.Pump();
    clock.playData->SetupSets();
    auto* set = dynamic_cast<CHActCustomArmsSet*>(clock.playData->GetSet(HActSetKind::kCustomArms, 0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_matrixCount, 2u);
    clock.playData->Update();
    hactc_custom_test::LightsScope lights;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const float drawTop[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(stack->push());
    stack->load(drawTop);
    const uint32_t before = RigidModelDrawCount();
    clock.playData->Draw(10);
    ASSERT_EQ(RigidModelDrawCount(), before + 1);
    // The root sits at the node; the tip, one along the model's x, one along the node's turned x.
    const float* root = set->m_baseMatrices;
    const float* tip = set->m_baseMatrices + 16;
    const float want[2][3] = {{4.0f, 2.0f, -6.0f}, {4.0f, 2.0f, -7.0f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(root[12 + k], want[0][k], 1e-5f) << k;
        EXPECT_NEAR(tip[12 + k], want[1][k], 1e-5f) << k;
        EXPECT_NEAR(root[k], origin[k], 1e-5f) << k;  // turned as the node is
    }
    // The draw leaves the thread's stack as it found it.
    EXPECT_EQ(std::memcmp(stack->top, drawTop, sizeof drawTop), 0);
    stack->pop();
}

// The effects of the weapon's timeline are placed at its model's nodes in the world as the frame's walk left
// them, before and without any draw (here no light manager, so the weapon is never drawn): bone 1, the tip,
// stands one along the node's turned x.
TEST(HActcCustomArms, ItsTimelinesEffectsStandAtItsNodesWithoutADraw) {
    RegisterHActObjectSets();
    hactc_custom_test::KindModels kinds;
    zelk_test::TevNodeSpec node;
    node.id = 2;
    node.kind = kHActNodeActor;
    node.subKind = kHActSubCustomArms;
    node.elements.resize(1);
    node.elements[0].type = kHActElemShow;
    node.elements[0].end = 5.0f;
    node.timeline = true;
    node.records.resize(1);
    zelk_test::TevSpec spec;
    spec.nodes = {node};
    zelk_test::TevLayout layout;
    std::string file = zelk_test::write_tev(spec, &layout);
    // The node's own name field names the weapon's kind.
    const char name[] = "hactc_sword#1";
    std::memcpy(file.data() + layout.nodes + 32, name, sizeof name);
    std::vector<uint32_t> words(file.size() / 4 + 2, 0);
    std::memcpy(words.data(), file.data(), file.size());
    ASSERT_TRUE(HactTevPrepare(words.data(), uint32_t(file.size())));
    float current = 1.0f, next = 1.0f, previous = 0.0f;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    CHActPlayData play(0, nullptr, nullptr);
    play.SetClock(HActClockRef{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active});
    play.SetEventData(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(file.size()));
    const float origin[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4.0f, 2.0f, -6.0f, 1.0f};
    std::memcpy(play.originMatrix, origin, sizeof origin);
    play.CreateSets();
    kinds.Pump();
    ASSERT_TRUE(play.IsReady());
    play.SetupSets();
    auto* set = dynamic_cast<CHActCustomArmsSet*>(play.GetSet(HActSetKind::kCustomArms, 0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_matrixCount, 2u);
    HActTimelineSlot* slot = play.FindTimelineSlot(2);
    ASSERT_NE(slot, nullptr);
    slot->list.Clear();
    auto* recorder = new hactc_custom_test::PlacedAtRecorder();
    slot->list.items[0] = EffectListEntry{recorder, 1, kEffectEntryEnabled, 0};
    slot->list.count = 1;
    play.Update();
    play.UpdateElements();
    ASSERT_EQ(recorder->plays, 1);
    const float want[3] = {4.0f, 2.0f, -7.0f};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(recorder->top[12 + k], want[k], 1e-5f) << k;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(recorder->top[k], origin[k], 1e-5f) << k;  // turned as the node is
    slot->list.Clear();
}

// A node naming no kind, or a kind the world-object table does not know, would keep the heat action waiting
// for good: such a set has nothing to wait for and draws nothing.
TEST(HActcCustomArms, NodesNamingNoKnownKindDoNotHoldThePlayData) {
    RegisterHActObjectSets();
    hactc_custom_test::KindModels kinds;
    for (const char* name : {"hactc_nohash", "hactc_unknown#1"}) {
        SCOPED_TRACE(name);
        auto image = hactc_custom_test::NamedNode(name, kHActSubCustomArms, {hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
        hactc_fixture::PutI(image.bytes, 16 + 4 * kTevWordCustomArms, 1);
        hactc_fixture::ClockedPlayData clock(image);
        clock.playData->CreateSets();
        kinds.Pump();
        EXPECT_TRUE(clock.playData->IsReady());
        clock.playData->SetupSets();
        auto* set = dynamic_cast<CHActCustomArmsSet*>(clock.playData->GetSet(HActSetKind::kCustomArms, 0));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_matrixCount, 0u);
        hactc_custom_test::LightsScope lights;
        const uint32_t before = RigidModelDrawCount();
        set->Draw(10);
        EXPECT_EQ(RigidModelDrawCount(), before);
    }
}

TEST(HActcCustomObj, OptionsComeFromTheNode) {
    const auto image = hactc_custom_test::ObjectNode(
        "", "", {}, {{32, 2}, {36, 7}, {40, 1}, {44, 1}, {48, 1}, {52, 9}, {56, 0}, {60, 3}, {64, 0}, {72, 1}, {76, 1}});
    HActCustomObjOptions o = ReadHActCustomObjOptions(image.node());
    EXPECT_EQ(o.shadowMode, 2);
    EXPECT_EQ(o.lightParameter, 7);
    EXPECT_EQ(o.keepLight, 1);
    EXPECT_EQ(o.invertedWord56, 1);
    EXPECT_EQ(o.lightState, 1);
    EXPECT_EQ(o.blend, 0);
    EXPECT_EQ(o.boxBounds, 1);
    EXPECT_EQ(o.skipPass4, 1);
    // Blending clears the keep-light flag.
    const auto blended = hactc_custom_test::ObjectNode("", "", {}, {{40, 1}, {64, 5}, {56, 3}});
    o = ReadHActCustomObjOptions(blended.node());
    EXPECT_EQ(o.blend, 1);
    EXPECT_EQ(o.keepLight, 0);
    EXPECT_EQ(o.invertedWord56, 0);
}

TEST(HActcCustomObj, PassPlanFollowsShadowModeSkipFlagAndGroupSix) {
    HActCustomObjOptions o;
    o.shadowMode = 2;
    EXPECT_EQ(PlanHActCustomObjPass(1, o).shadowMap, 2);
    EXPECT_TRUE(PlanHActCustomObjPass(1, o).computeMatrices);
    EXPECT_EQ(PlanHActCustomObjPass(2, o).groupCount, 0);
    EXPECT_EQ(PlanHActCustomObjPass(3, o).groupCount, 1);
    o.shadowMode = 1;
    EXPECT_EQ(PlanHActCustomObjPass(1, o).shadowMap, 1);
    EXPECT_EQ(PlanHActCustomObjPass(2, o).groupCount, 1);
    EXPECT_EQ(PlanHActCustomObjPass(3, o).groupCount, 0);
    o.shadowMode = 0;
    EXPECT_EQ(PlanHActCustomObjPass(1, o).shadowMap, 0);

    const HActCustomObjPassPlan four = PlanHActCustomObjPass(4, o);
    ASSERT_EQ(four.groupCount, 4);
    const uint32_t order[4] = {0x1, 0x10, 0x20, 0x2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four.groups[i], order[i]);
    o.skipPass4 = 1;
    EXPECT_EQ(PlanHActCustomObjPass(4, o).groupCount, 0);

    EXPECT_EQ(PlanHActCustomObjPass(6, o).groupCount, 0);
    o.group6 = 1;
    EXPECT_EQ(PlanHActCustomObjPass(6, o).groupCount, 2);
    struct Lit {
        int32_t pass;
        uint32_t group;
    };
    for (const Lit& l : {Lit{10, 0x11}, Lit{12, 0xEE}, Lit{13, 0xFF00}}) {
        const HActCustomObjPassPlan p = PlanHActCustomObjPass(l.pass, o);
        EXPECT_TRUE(p.lit);
        ASSERT_EQ(p.groupCount, 1);
        EXPECT_EQ(p.groups[0], l.group);
    }
    EXPECT_EQ(PlanHActCustomObjPass(5, o).groupCount, 0);
}

TEST(HActcCustomObj, KindBeatsMeshAndTheModelReadyMatricesFollowTheWorld) {
    const auto image = hactc_custom_test::ObjectNode("hactc_lamp", "lamp.gmd",
                                                     {hactc_custom_test::RangeOf(kHActElemShow, 0, 10)});
    hactc_fixture::ClockedPlayData clock(image);
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    {
        CHActCustomObjSet set;
        set.Attach(clock.playData.get(), image.node());
        EXPECT_EQ(set.m_meshFile, nullptr);  // the kind is used; no mesh file is loaded
        EXPECT_EQ(hactc_custom_test::Uses("hactc_lamp"), 1);
        EXPECT_FALSE(set.IsModelReady());
        const uint32_t before = RigidModelDrawCount();
        set.Draw(10);  // no model yet: nothing
        EXPECT_EQ(RigidModelDrawCount(), before);
        kinds.Pump();
        ASSERT_TRUE(set.IsModelReady());
        set.ModelReady();
        ASSERT_EQ(set.m_matrixCount, 2u);
        // The pose starts as the model's rest pose: node 1 one along x, unturned.
        EXPECT_FLOAT_EQ(set.m_pose[16 + 12], 1.0f);
        EXPECT_FLOAT_EQ(set.m_pose[16 + 0], 1.0f);
        EXPECT_FLOAT_EQ(set.m_pose[12], 0.0f);

        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        ASSERT_TRUE(stack->push());
        stack->load_identity();
        stack->top[13] = 3.0f;
        set.Update();
        stack->pop();
        EXPECT_FLOAT_EQ(set.m_skin[16 + 12], 1.0f);
        EXPECT_FLOAT_EQ(set.m_skin[16 + 13], 3.0f);
        EXPECT_TRUE(set.IsVisible());
        set.Draw(10);
        EXPECT_EQ(RigidModelDrawCount(), before + 1);
    }
    EXPECT_EQ(hactc_custom_test::Uses("hactc_lamp"), 0);
}

TEST(HActcCustomObj, OnlyAHideRangeMeansNeverDrawn) {
    const auto image = hactc_custom_test::ObjectNode("hactc_vase", "", {hactc_custom_test::RangeOf(kHActElemHide, 0, 10)});
    hactc_fixture::ClockedPlayData clock(image);
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    CHActCustomObjSet set;
    set.Attach(clock.playData.get(), image.node());
    kinds.Pump();
    ASSERT_TRUE(set.IsModelReady());
    set.ModelReady();
    const uint32_t before = RigidModelDrawCount();
    for (int32_t frame = 0; frame < 12; ++frame) {
        clock.StepTo(float(frame));
        set.Update();
        for (int32_t pass : {1, 4, 10, 12, 13}) set.Draw(pass);
    }
    EXPECT_EQ(RigidModelDrawCount(), before);
}

// A custom object that can never have a model (naming nothing, a kind the world-object table does not know, a
// mesh file that is not there) does not hold the heat action: the play data is ready, the set draws nothing.
TEST(HActcCustomObj, ObjectsThatCanNeverLoadDoNotHoldThePlayData) {
    RegisterHActObjectSets();
    {
        // Before the world-object layer has its table no kind is known yet: a named kind waits for it.
        auto image = hactc_custom_test::ObjectNode("hactc_unknown", "", {hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
        hactc_fixture::PutI(image.bytes, 16 + 4 * kTevWordCustomObjs, 1);
        hactc_fixture::ClockedPlayData clock(image);
        clock.playData->CreateSets();
        ASSERT_FALSE(IsReactiveObjectLayerReady());
        EXPECT_FALSE(clock.playData->IsReady());
    }
    hactc_custom_test::KindModels kinds;
    struct Case {
        const char* kind;
        const char* mesh;
    };
    for (const Case& c : {Case{"", ""}, Case{"hactc_unknown", ""}, Case{"", "hactc_missing.gmd"}}) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.mesh);
        auto image = hactc_custom_test::ObjectNode(c.kind, c.mesh, {hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
        hactc_fixture::PutI(image.bytes, 16 + 4 * kTevWordCustomObjs, 1);
        hactc_fixture::ClockedPlayData clock(image);
        clock.playData->CreateSets();
        kinds.Pump();
        EXPECT_TRUE(clock.playData->IsReady());
        clock.playData->SetupSets();
        auto* set = dynamic_cast<CHActCustomObjSet*>(clock.playData->GetSet(HActSetKind::kCustomObj, 0));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_skin, nullptr);
        set->Update();
        hactc_custom_test::LightsScope lights;
        const uint32_t before = RigidModelDrawCount();
        set->Draw(10);
        EXPECT_EQ(RigidModelDrawCount(), before);
    }
}

namespace {
namespace hactc_custom_test {

// A visible custom object of the tiny model with the node options given, placed 3 up; its pose puts node 1
// one along x.
class DrawnObject {
public:
    explicit DrawnObject(std::vector<std::pair<uint32_t, int32_t>> options)
        : m_image(ObjectNode("hactc_drawn", "", {RangeOf(kHActElemShow, 0, 10)}, std::move(options))),
          m_clock(m_image) {
        set.Attach(m_clock.playData.get(), m_image.node());
        KindModels::Pump();
        model = ModelOf("hactc_drawn");
        EXPECT_NE(model, nullptr);
        set.ModelReady();
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        stack->push();
        stack->load_identity();
        stack->top[13] = 3.0f;
        set.Update();
        stack->pop();
    }
    DrawnObject(const DrawnObject&) = delete;
    DrawnObject& operator=(const DrawnObject&) = delete;

    const vqd::cgs_model* model = nullptr;

private:
    hactc_fixture::NodeImage m_image;
    hactc_fixture::ClockedPlayData m_clock;

public:
    CHActCustomObjSet set;
};

}  // namespace hactc_custom_test
}  // namespace

TEST(HActcCustomObjDraw, EachPassDrawsItsMeshGroupsWithThePalette) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, int32_t>> options;  // node offset, value
        int32_t pass;
        uint32_t draws;     // group draws asked for
        uint32_t lastBits;  // the blend groups of the last one (0: all)
    };
    const Case cases[] = {
        {"shadow map 1 draws every mesh in pass 2", {{32, 1}}, 2, 1, 0},
        {"but not in pass 3", {{32, 1}}, 3, 0, 0},
        {"shadow map 2 draws in pass 3", {{32, 2}}, 3, 1, 0},
        {"and not in pass 2", {{32, 2}}, 2, 0, 0},
        {"no shadow: no shadow pass draws", {}, 2, 0, 0},
        {"the opaque pass draws four groups", {}, 4, 4, 0x2},
        {"unless it is skipped", {{76, 1}}, 4, 0, 0},
        {"the reflection pass needs group 6", {}, 6, 0, 0},
        {"with it, two groups", {{44, 1}}, 6, 2, 0xEE},
        {"main pass, lit", {}, 10, 1, 0x11},
        {"sorted pass, lit: groups 0x22, 0x44, 0x88 each in its layer", {}, 12, 3, 0x88},
        {"glare pass, lit: four section groups", {}, 13, 4, 0x8800},
        {"no other pass", {}, 5, 0, 0},
    };
    for (const Case& c : cases) {
        hactc_custom_test::DrawnObject object(c.options);
        const uint32_t before = RigidModelDrawCount();
        object.set.Draw(c.pass);
        EXPECT_EQ(RigidModelDrawCount() - before, c.draws) << c.what;
        if (c.draws == 0) continue;
        const RigidModelDraw& last = LastRigidModelDraw();
        EXPECT_EQ(last.blendBits, c.lastBits) << c.what;
        EXPECT_EQ(last.model, object.model) << c.what;
        ASSERT_EQ(last.palette, reinterpret_cast<const float (*)[16]>(object.set.m_skin)) << c.what;
        EXPECT_EQ(last.paletteCount, 2u) << c.what;
        // The palette is transposed: node 1's translation (1, 3, 0) is in the last column.
        EXPECT_FLOAT_EQ(object.set.m_skin[16 + 3], 1.0f) << c.what;
        EXPECT_FLOAT_EQ(object.set.m_skin[16 + 7], 3.0f) << c.what;
    }
}

TEST(HActcCustomObjDraw, PassOneGivesShadowBoundsToTheChosenMap) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    CShadowMap::Create();
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, int32_t>> options;
        uint32_t slots;  // bound-list slots taken (an oriented box takes two)
        uint32_t mask;
    };
    const Case cases[] = {
        {"no shadow mode: no bounds", {}, 0, 0},
        {"mode 1: a sphere for map 1", {{32, 1}}, 1, 1},
        {"mode 2: map 2", {{32, 2}}, 1, 2},
        {"any other mode: map 1", {{32, 7}}, 1, 1},
        {"box bounds: an oriented box", {{32, 2}, {72, 1}}, 2, vqd::kShadowBoundOriented | 2},
    };
    for (const Case& c : cases) {
        vqd::gs_shadow_bounds_clear();
        hactc_custom_test::DrawnObject object(c.options);
        const uint32_t before = RigidModelDrawCount();
        object.set.Draw(1);
        EXPECT_EQ(RigidModelDrawCount(), before) << c.what;  // pass 1 draws nothing itself
        EXPECT_TRUE(object.set.m_skinIsPalette) << c.what;
        ASSERT_EQ(vqd::gs_shadow_bounds_registered(), c.slots) << c.what;
        if (c.slots == 0) continue;
        const float* slot = vqd::gs_shadow_bounds_slot(0);
        uint32_t mask;
        std::memcpy(&mask, slot + 7, 4);
        EXPECT_EQ(mask, c.mask) << c.what;
        // The model's sphere (centre 1 up) carried by the root transform (3 up).
        EXPECT_FLOAT_EQ(slot[1], 4.0f) << c.what;
        EXPECT_FLOAT_EQ(slot[3], 0.5f) << c.what;
        if (c.slots == 2) {
            EXPECT_FLOAT_EQ(vqd::gs_shadow_bounds_slot(1)[3], 1.0f) << c.what;  // the object is not turned
            EXPECT_FLOAT_EQ(slot[5], 0.5f) << c.what;                            // the model's box half extents
        }
        // A second shadow pass in the same frame adds nothing more.
        object.set.Draw(1);
        EXPECT_EQ(vqd::gs_shadow_bounds_registered(), c.slots) << c.what;
    }
    vqd::gs_shadow_bounds_clear();
    CShadowMap::Destroy();
}

TEST(HActcCustomObjDraw, TheDrawReleasesTheLightKeyItSetsForTheNode) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    hactc_custom_test::DrawnObject object({});
    CActLightManager* manager = GetLightManager();
    ASSERT_NE(manager, nullptr);
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    const uint8_t other[16] = {1, 2, 3, 4};
    manager->SetLightKey(other);
    object.set.Draw(5);  // a pass it does not draw in: the key stays
    EXPECT_EQ(manager->overrideOn[slot], 1);
    object.set.Draw(10);
    EXPECT_EQ(manager->overrideOn[slot], 0);
    EXPECT_EQ(manager->lightKey[slot][0], 0);
}

TEST(HActcCustomObjDraw, TheLuminancePassBlendsItsLastTwoGroups) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    hactc_custom_test::DrawnObject object({});
    const uint32_t before = RigidModelDrawCount();
    object.set.Draw(4);
    ASSERT_EQ(RigidModelDrawCount() - before, 4u);
    struct Step {
        uint32_t groups;
        uint32_t blend;
    };
    const Step steps[4] = {{0x1, 0}, {0x10, 0}, {0x20, 1}, {0x2, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        const RigidModelDraw& d = RecentRigidModelDraw(3 - i);
        EXPECT_EQ(d.blendBits, steps[i].groups) << i;
        EXPECT_EQ(d.blendMode, steps[i].blend) << i;
    }
    EXPECT_EQ(vqd::gs_current_render_context()->blend_key & 0xF, 0u);
}

TEST(HActcCustomObjDraw, LitDrawsTakeTheShadowReceiveOffUnlessTheyKeepTheLight) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    CShadowMap::Create();  // it keeps the thread's shadow-receive value
    constexpr uint32_t kReceiveBit = 8;
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, int32_t>> options;
        int32_t pass;
        bool receivesWhileDrawn;
    };
    const Case cases[] = {
        {"main pass", {}, 10, false},
        {"sorted pass", {}, 12, false},
        {"glare pass", {}, 13, false},
        {"keep-light flag", {{40, 1}}, 10, true},
        {"blending clears the keep-light flag", {{40, 1}, {64, 1}}, 10, false},
    };
    for (const Case& c : cases) {
        hactc_custom_test::DrawnObject object(c.options);
        StageSetShadowReceive(5);
        const uint32_t before = RigidModelDrawCount();
        object.set.Draw(c.pass);
        ASSERT_GT(RigidModelDrawCount(), before) << c.what;
        EXPECT_EQ((LastRigidModelDraw().drawParams[1] & kReceiveBit) != 0, c.receivesWhileDrawn) << c.what;
        EXPECT_EQ(StageShadowReceive(), 5) << c.what;  // the saved value comes back, with its bit
        EXPECT_NE(vqd::gs_current_render_context()->draw_params[1] & kReceiveBit, 0u) << c.what;
    }
    // A saved value of 0 comes back as 0, the bit clear.
    hactc_custom_test::DrawnObject object({});
    StageSetShadowReceive(0);
    object.set.Draw(10);
    EXPECT_EQ(StageShadowReceive(), 0);
    EXPECT_EQ(vqd::gs_current_render_context()->draw_params[1] & kReceiveBit, 0u);
    CShadowMap::Destroy();
}

TEST(HActcCustomObjDraw, LitGroupsDrawInTheirMaterialLayersAndGlareSectionsInTheirStates) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    hactc_custom_test::DrawnObject object({});
    vqd::gs_set_depth_mode(0);
    struct Draw {
        uint32_t groups;
        uint32_t depth;
        uint32_t blend;
    };
    struct Case {
        int32_t pass;
        std::vector<Draw> draws;
    };
    const Case cases[] = {
        {10, {{0x11, 0, 0}}},
        {12, {{0x22, 1, 0}, {0x44, 3, 0}, {0x88, 2, 0}}},
        {13, {{0x100, 0, 0}, {0x1000, 0, 1}, {0x2200, 1, 1}, {0x8800, 2, 1}}},
    };
    for (const Case& c : cases) {
        const uint32_t before = RigidModelDrawCount();
        object.set.Draw(c.pass);
        ASSERT_EQ(RigidModelDrawCount() - before, c.draws.size()) << c.pass;
        for (size_t i = 0; i < c.draws.size(); ++i) {
            const RigidModelDraw& d = RecentRigidModelDraw(uint32_t(c.draws.size() - 1 - i));
            EXPECT_EQ(d.blendBits, c.draws[i].groups) << c.pass << " draw " << i;
            EXPECT_EQ(d.depthMode, c.draws[i].depth) << c.pass << " draw " << i;
            EXPECT_EQ(d.blendMode, c.draws[i].blend) << c.pass << " draw " << i;
        }
        EXPECT_EQ(vqd::gs_get_depth_mode(), 0u) << c.pass;  // the layer does not outlive the draw
    }
}

TEST(HActcCustomObjDraw, ARippleObjectHandsItsRippleValueToTheDraw) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::LightsScope lights;
    CRippleManager::Create();
    struct Case {
        std::vector<std::pair<uint32_t, int32_t>> options;
        uint32_t word;
    };
    const Case cases[] = {{{{48, 1}, {52, 77}}, 77}, {{{52, 77}}, 0}};
    for (const Case& c : cases) {
        hactc_custom_test::DrawnObject object(c.options);
        vqd::gs_current_render_context()->draw_params[3] = 0;
        object.set.Draw(10);
        EXPECT_EQ(LastRigidModelDraw().drawParams[3], c.word);
    }
    CRippleManager::Destroy();
}

TEST(HActcCustomObjDraw, NothingIsDrawnWithoutALightManager) {
    hactc_custom_test::KindModels kinds;
    hactc_custom_test::DrawnObject object({{32, 1}});
    const uint32_t before = RigidModelDrawCount();
    for (int32_t pass : {1, 2, 4, 10, 12, 13}) object.set.Draw(pass);
    EXPECT_EQ(RigidModelDrawCount(), before);
}

TEST(HActcSetRegistry, EverySetKindMakesItsOwnClass) {
    RegisterHActObjectSets();
    struct Case {
        HActSetKind kind;
        bool (*is)(HActEventBase*);
    };
    const Case cases[] = {
        {HActSetKind::kCamera, [](HActEventBase* s) { return dynamic_cast<CHActCameraSet*>(s) != nullptr; }},
        {HActSetKind::kHuman, [](HActEventBase* s) { return dynamic_cast<CHActHumanSet*>(s) != nullptr; }},
        {HActSetKind::kArms, [](HActEventBase* s) { return dynamic_cast<CHActArmsSet*>(s) != nullptr; }},
        {HActSetKind::kCustomArms, [](HActEventBase* s) { return dynamic_cast<CHActCustomArmsSet*>(s) != nullptr; }},
        {HActSetKind::kHotelDoor, [](HActEventBase* s) { return dynamic_cast<CHActHotelDoorSet*>(s) != nullptr; }},
        {HActSetKind::kCustomObj, [](HActEventBase* s) { return dynamic_cast<CHActCustomObjSet*>(s) != nullptr; }},
        {HActSetKind::kPath, [](HActEventBase* s) { return dynamic_cast<CHActPathSet*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HActEventBase> set(CreateHActSet(c.kind));
        EXPECT_TRUE(c.is(set.get())) << int(c.kind);
    }
    std::unique_ptr<HActTevEffectBase> effect(CreateHActEffectOfType(kHActEffectBreakArms, nullptr));
    EXPECT_NE(dynamic_cast<HActEffectBreakArms*>(effect.get()), nullptr);
}

TEST(HActcCustomObj, PlaceAtBoneChecksTheBoneAgainstTheArray) {
    float bones[2 * 16] = {};
    for (int b = 0; b < 2; ++b) bones[b * 16] = bones[b * 16 + 5] = bones[b * 16 + 10] = bones[b * 16 + 15] = 1.0f;
    bones[16 + 12] = 2.0f;  // bone 1 at x = 2
    float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_TRUE(stack->push());
    stack->load_identity();
    EXPECT_TRUE(HActPlaceAtBone(1, base, bones, 2, 0));
    EXPECT_FLOAT_EQ(stack->top[12], 2.0f);
    EXPECT_FLOAT_EQ(stack->top[13], 5.0f);
    EXPECT_TRUE(HActPlaceAtBone(1, base, bones, 2, 1));
    EXPECT_FLOAT_EQ(stack->top[13], 0.0f);
    stack->top[13] = 9.0f;
    for (int32_t bad : {2, -1, 100000}) EXPECT_FALSE(HActPlaceAtBone(bad, base, bones, 2, 0)) << bad;
    EXPECT_FALSE(HActPlaceAtBone(0, base, nullptr, 2, 1));
    EXPECT_FLOAT_EQ(stack->top[13], 9.0f);  // untouched
    stack->pop();
}

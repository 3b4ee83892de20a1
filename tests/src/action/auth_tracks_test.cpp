// The cut-scene track players and resources: cameras sampling camera-motion clips and easing the time
// scale, nodes and fixed nodes placing their children, paths placing their points, and the file resources
// loading, replacing and committing their files.
#include "src/auth_play_tracks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/auth_res_base.h"
#include "src/effect/effect_play.h"
#include "src/file/file_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_pass.h"
#include "src/mesh_human.h"
#include "src/mesh.h"
#include "src/motion/human_motion_controller.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "engine/gs/shadow_fit.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/shader_set/shader_set.h"
#include "src/file/file_base.h"
#include "tests/support/auth_writer.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_play_recorder.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/src/mesh_fixture.h"

namespace {
namespace auth_tracks_test {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A converted node record (native words) followed by its clip array, as the loader leaves them.
struct NodeImage {
    explicit NodeImage(uint32_t kind, uint32_t clipCount = 0) : bytes(256 + 128 * clipCount, 0) {
        Word(0, kind);
        if (clipCount > 0) {
            Word(96, 256 - 96);  // self-relative
            Word(100, clipCount);
        }
    }
    void Word(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Float(size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
    uint8_t* Clip(uint32_t i) { return bytes.data() + 256 + 128 * i; }
    void SetClip(uint32_t i, uint32_t kind, float start, float end, uint32_t resourceId = 0, uint32_t flags = 0) {
        uint8_t* c = Clip(i);
        std::memcpy(c + 0, &kind, 4);
        std::memcpy(c + 4, &flags, 4);
        std::memcpy(c + 8, &resourceId, 4);
        std::memcpy(c + 24, &start, 4);
        std::memcpy(c + 28, &end, 4);
    }
    void SetKeys(uint32_t i, const float keys[5], const float breakpoints[3]) {
        std::memcpy(Clip(i) + 88, keys, 20);
        std::memcpy(Clip(i) + 108, breakpoints, 12);
    }
    const uint8_t* data() const { return bytes.data(); }
    std::vector<uint8_t> bytes;
};

class TrackTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
        // Camera-motion clips register in the graphics context.
        if (vqd::g_gs_context == nullptr) vqd::g_gs_context = &context_;
        vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity);
        event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
        ASSERT_NE(event, nullptr);
        std::snprintf(event->resourceFolder, sizeof event->resourceFolder, "data/res/");
    }
    void TearDown() override {
        manager_->DestroyAll();
        files_->WaitAll();
        vqd::gs_destroy_matrix_stacks();
        CRippleManager::Destroy();
        if (vqd::g_gs_context == &context_) vqd::g_gs_context = nullptr;
        SoundCoreTest::TearDown();
    }
    // Hands the event the resources (it deletes them at its end).
    void SetResources(std::vector<CAuthResBase*> list) {
        event->resources = static_cast<CAuthResBase**>(vqd::heap_alloc_any_thread(sizeof(CAuthResBase*) * list.size()));
        for (size_t i = 0; i < list.size(); ++i) event->resources[i] = list[i];
        event->resourceCount = uint32_t(list.size());
    }
    static void SetId(CAuthResBase* r, uint32_t first) {
        const std::string id = zelk_test::auth_id(first);
        r->SetId(reinterpret_cast<const uint8_t*>(id.data()));
    }
    // A camera-motion resource committed from a two-key look-at path: eye x 1 at key 0, 5 at key 1.
    CAuthResCmt* CameraResource(uint32_t id, float timeOffset, float rate = 30.0f) {
        zelk_test::cmt_spec spec;
        zelk_test::cmt_path path;
        path.rate = rate;
        path.flags = zelk_test::kCmtFlagLookAt;
        const float e0[3] = {1, 0, 0}, e1[3] = {5, 0, 0}, target[3] = {0, 0, 10};
        path.keys = {zelk_test::cmt_look_at_key(e0, 1.0f, target, 0), zelk_test::cmt_look_at_key(e1, 1.0f, target, 0)};
        spec.paths = {path};
        const std::vector<uint8_t> bytes = zelk_test::cmt_build(spec);
        dir_.write("data/res/cam" + std::to_string(id) + ".cmt", std::string(bytes.begin(), bytes.end()));
        auto* r = new CAuthResCmt();
        SetId(r, id);
        LoadAndCommit(r, "cam" + std::to_string(id) + ".cmt", timeOffset);
        return r;
    }
    void LoadAndCommit(CAuthResFile* r, const std::string& name, float timeOffset) {
        std::vector<uint8_t> d = Description(name, timeOffset);
        r->Setup(d.data(), d.data());
        EXPECT_TRUE(zelk_test::eventually([&] {
            files_->Update();
            r->Poll();
            return r->IsLoaded() != 0;
        }));
        r->Commit();
    }
    // A 128-byte description with its name after it (self-relative offset at 24).
    static std::vector<uint8_t> Description(const std::string& name, float timeOffset) {
        std::vector<uint8_t> d(128 + name.size() + 1, 0);
        const int32_t off = 128 - 24;
        std::memcpy(d.data() + 24, &off, 4);
        std::memcpy(d.data() + 32, &timeOffset, 4);
        std::memcpy(d.data() + 128, name.c_str(), name.size() + 1);
        return d;
    }

    // A motion resource committed from a one-motion file whose "root" node moves x from 0 at frame 0 to
    // `length` at frame `length` (rate given), so that the sampled x is the local frame.
    CAuthResGmt* MotionResource(uint32_t id, uint32_t length, float rate = 1.0f) {
        auto* r = new CAuthResGmt(vqd::eHEAP_CATEGORY_CHARA);
        SetId(r, id);
        LoadAndCommit(r, WriteMotion(id, length, rate), 0.0f);
        return r;
    }
    // Writes that motion file under the resource folder and answers its name.
    std::string WriteMotion(uint32_t id, uint32_t length, float rate = 1.0f, const std::string& node = "root") {
        zelk_test::gmt_motion m;
        m.name = "m" + std::to_string(id);
        m.length = length;
        m.rate = rate;
        const uint16_t last = uint16_t(length == 0 ? 1 : length);
        m.key_times = {{0, last}};
        m.nodes = {{node, {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, float(last), 0, 0})}}}};
        zelk_test::gmt_spec spec;
        spec.name = m.name;
        spec.motions = {m};
        const std::vector<uint8_t> file = zelk_test::gmt_build(spec);
        const std::string name = "motion" + std::to_string(id) + "_" + std::to_string(length) + "_" + node + ".gmt";
        dir_.write("data/res/" + name, std::string(file.begin(), file.end()));
        return name;
    }
    // A mesh over a model of `bones` bone nodes in a chain, the first named "root", and one object with
    // one opaque section (its shader name registered first, as the model loader needs).
    static CMesh* MakeMesh(uint32_t bones, uint32_t materialFlags = 0, const std::string& shader = "s_o1dzt") {
        mesh_fixture::ModelBuilder b;
        b.spec.name = "prop" + std::to_string(bones) + "_" + std::to_string(materialFlags) + "_" + shader;
        b.Material(shader, 1, materialFlags);
        b.spec.nodes.clear();
        for (uint32_t i = 0; i < bones; ++i) {
            zelk_test::gmd_node n;
            n.name = i == 0 ? "root" : "bone" + std::to_string(i);
            n.first_child = i + 1 < bones ? uint16_t(i + 1) : 0xFFFF;
            b.spec.nodes.push_back(n);
        }
        b.spec.bones = bones;
        b.Object("o_body", {0});
        for (const std::string& e : b.spec.effects)
            vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(e.c_str()), 0, 0);
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(b.spec);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        EXPECT_GT(handle, 0);
        auto* mesh = new CMesh(handle);
        if (handle > 0) ReleaseModelHandle(handle);
        return mesh;
    }
    // A model resource whose current file carries a mesh over the model (the loader's own build needs the
    // shared mesh builder, which these tests do not run).
    CAuthResGmd* ModelResource(uint32_t id, CMesh* mesh, const std::string& file = "prop.gmd") {
        dir_.write("data/res/" + file, "not a model");
        auto* r = new CAuthResGmd();
        SetId(r, id);
        LoadAndCommit(r, file, 0.0f);
        auto* loader = static_cast<CFileMeshT<CMesh>*>(r->current);
        if (loader != nullptr) loader->mesh = mesh;
        return r;
    }
    void ClearResources() {
        for (uint32_t i = 0; i < event->resourceCount; ++i) delete event->resources[i];
        vqd::heap_free_any_thread(event->resources);
        event->resources = nullptr;
        event->resourceCount = 0;
    }

    CActionEvent* event = nullptr;
    vqd::gs_context context_;
};

// ---- camera track

TEST_F(TrackTest, ACameraSamplesTheFirstClipThatHoldsTheTimeAndNeverGoesBelowLocalTimeZero) {
    // Clip 0: [10, 20) on resource 1 (no offset); clip 1 overlaps it on resource 2 (offset 30, larger than
    // any elapsed time); a kind-3 clip and a camera clip on a non-camera resource are never sampled.
    auto* other = new CAuthResBase();
    SetId(other, 3);
    SetResources({CameraResource(1, 0.0f), CameraResource(2, 30.0f), other});
    NodeImage n(kAuthNodeMainCamera, 4);
    n.SetClip(0, 3, 0, 100, 1);
    n.SetClip(1, 0, 10, 20, 1);
    n.SetClip(2, 0, 15, 40, 2);
    n.SetClip(3, 0, 40, 60, 3);
    CAuthPlayCamera camera;
    camera.Setup(n.data(), nullptr);
    EXPECT_EQ(camera.GetKind(), int32_t(kAuthNodeMainCamera));
    struct Case {
        float t;
        int32_t found;
        float eyeX;
    };
    constexpr Case kCases[] = {
        {9.5f, 0, -7.0f},  // before every camera clip: the record is left as it was
        {10.0f, 1, 1.0f},  // the start is inside: key 0
        {10.5f, 1, 3.0f},  // half a frame in: halfway to key 1
        {19.0f, 1, 5.0f},  // clip 1 still wins over the overlapping clip 2
        {20.0f, 1, 1.0f},  // the end is outside clip 1: clip 2, whose offset holds local time at 0
        {45.0f, 0, -7.0f}, // only the clip on a non-camera resource holds the time
    };
    for (const Case& c : kCases) {
        AuthCameraRecord record{};
        record.sample.eye[0] = -7.0f;
        EXPECT_EQ(camera.EvaluateCamera(&record, c.t), c.found) << c.t;
        EXPECT_NEAR(record.sample.eye[0], c.eyeX, 1e-4f) << c.t;
    }
}

TEST_F(TrackTest, ACameraRidesTheStackTopAndScalesItsTimeByTheMotionRate) {
    SetResources({CameraResource(1, 0.0f, 15.0f)});
    NodeImage n(kAuthNodeRippleCamera, 1);
    n.SetClip(0, 0, 0, 100, 1);
    CAuthPlayCamera camera;
    camera.Setup(n.data(), nullptr);
    EXPECT_EQ(camera.GetKind(), int32_t(kAuthNodeRippleCamera));
    ASSERT_NE(CRippleManager::Get(), nullptr);  // the ripple view asked for the water-ripple manager
    EXPECT_TRUE(WaterState::HasReflection());  // and the reflection that the ripple camera looks through
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->push();
    stack->translate(0, 100, 0);
    AuthCameraRecord record{};
    record.sample.up[0] = 0, record.sample.up[1] = 0;
    ASSERT_EQ(camera.EvaluateCamera(&record, 1.0f), 1);  // rate 15: one scene frame is half a key
    stack->pop();
    EXPECT_NEAR(record.sample.eye[0], 3.0f, 1e-4f);
    EXPECT_NEAR(record.sample.eye[1], 100.0f, 1e-4f);
    EXPECT_NEAR(record.sample.target[1], 100.0f, 1e-4f);
    // The up direction turns with the stack but is not moved.
    EXPECT_LT(std::fabs(record.sample.up[1]), 2.0f);
    CRippleManager::ReleaseSecondaryView(1);
}

TEST_F(TrackTest, ACameraPlaysItsElementsUnderTheIdentityWhateverTheStackHolds) {
    zelk_test::ScopedEffectPlayRecorder recorder({1005});
    NodeImage n(kAuthNodeMainCamera);
    CAuthPlayCamera camera;
    camera.Setup(n.data(), nullptr);
    const std::vector<uint8_t> chain = zelk_test::write_effect_elements({zelk_test::effect_cmn_element(1005, 0, 100)});
    ASSERT_TRUE(camera.effects.AddElements(chain.data(), uint32_t(chain.size()), 0));
    ASSERT_EQ(camera.effects.GetCount(), 1u);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->push();
    stack->translate(0, 100, 0);  // the camera rides a moved path
    camera.Update(5.0f);
    stack->pop();
    const auto* element = zelk_test::AsRecorder(camera.effects.items[0].player);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->updates, 1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(element->lastStackTop[i], kIdentity[i]) << i;
}

TEST_F(TrackTest, ATimeScaleClipEasesBetweenItsKeysAndAsksForASnapNearItsEnd) {
    NodeImage n(kAuthNodeMainCamera, 1);
    n.SetClip(0, 5, 0, 10);
    struct Case {
        float breakpoints[3];
        float t;
        float time;  // the scene's current frame
        float want;
        int32_t snap;
    };
    const float keys[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const Case kCases[] = {
        {{0.5f, 0.7f, 0.9f}, 0.0f, 0.0f, 1.0f, 0},   // the start of segment A-B
        {{0.5f, 0.7f, 0.9f}, 2.5f, 0.0f, 1.5f, 0},   // halfway through it: the cosine ease's midpoint
        {{0.0f, 0.7f, 0.9f}, 0.0f, 0.0f, 2.0f, 0},   // b1 = 0 starts in segment B-C
        {{0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 4.5f, 0},      // every breakpoint 0: segment D-E over the whole clip
        {{0.5f, 0.7f, 0.9f}, 2.5f, 8.0f, 1.5f, 1},   // the current frame plus the value passes end - 1
    };
    for (const Case& c : kCases) {
        n.SetKeys(0, keys, c.breakpoints);
        CAuthPlayCamera camera;
        camera.Setup(n.data(), nullptr);
        event->speedLatch = 0;
        event->snapRequest = 0;
        event->time = c.time;
        camera.Update(c.t);
        EXPECT_NEAR(event->currentSpeed, c.want, 2e-3f) << c.t << " " << c.breakpoints[0];
        EXPECT_EQ(event->snapRequest, c.snap) << c.t;
    }
}

// ---- nodes, fixed nodes and paths

TEST_F(TrackTest, NodesReplaceTheStackTopWithTheirParentsBoneOrTheirOwnMatrix) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    // A path of three points at x = 4 (rotation 0, scale 1): every point sits at (4, 0, 0).
    NodeImage p(kAuthNodePath);
    p.Word(68, 3);
    p.Float(32, 4.0f);
    for (int i = 0; i < 3; ++i) p.Float(56 + 4 * i, 1.0f);
    CAuthPlayPath path;
    path.Setup(p.data(), nullptr);
    stack->push();
    stack->translate(0, 0, 9);
    path.Update(0.0f);
    // Several points: the path's children keep the parent's matrix.
    EXPECT_FLOAT_EQ(stack->top[14], 9.0f);
    EXPECT_FLOAT_EQ(stack->top[12], 0.0f);

    NodeImage nn(kAuthNodeNode);
    nn.Word(32, 2);
    CAuthPlayNode node;
    node.Setup(nn.data(), &path);
    node.Update(0.0f);
    EXPECT_FLOAT_EQ(stack->top[12], 4.0f);  // point 2, replacing the parent's matrix
    EXPECT_FLOAT_EQ(stack->top[14], 9.0f);

    NodeImage nf(kAuthNodeFixedNode);
    const float fixed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    std::memcpy(nf.bytes.data() + 32, fixed, sizeof fixed);
    CAuthPlayNodeFix fix;
    fix.Setup(nf.data(), nullptr);
    fix.Update(0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(stack->top[i], fixed[i]) << i;
    stack->pop();
}

TEST_F(TrackTest, APathOfNoPointsHasOneThatItsChildrenRide) {
    NodeImage p(kAuthNodePath);
    p.Float(32, 1.0f), p.Float(36, 2.0f), p.Float(40, 3.0f);
    p.Float(48, 90.0f);  // 90 degrees about y
    p.Float(56, 2.0f), p.Float(60, 2.0f), p.Float(64, 2.0f);
    CAuthPlayPath path;
    path.Setup(p.data(), nullptr);
    EXPECT_EQ(path.pointCount, 1u);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    stack->push();
    stack->translate(10, 0, 0);
    path.Update(0.0f);
    float point[16];
    path.GetBoneMatrix(point, 0);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(stack->top[i], point[i]) << i;
    EXPECT_NEAR(point[12], 11.0f, 1e-4f);
    EXPECT_NEAR(point[13], 2.0f, 1e-4f);
    EXPECT_NEAR(point[14], 3.0f, 1e-4f);
    // The x axis turned onto -z (or +z) and doubled by the scale.
    EXPECT_NEAR(std::fabs(point[2]), 2.0f, 1e-3f);
    EXPECT_NEAR(point[0], 0.0f, 1e-3f);
    float other[16];
    path.GetBoneMatrix(other, 1);  // beyond the points: the identity
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(other[i], kIdentity[i]) << i;
    stack->pop();
}

TEST_F(TrackTest, APathsPointCountIsCappedSoABadWordCannotAskForHugeBuffers) {
    struct Case {
        uint32_t word;
        uint32_t points;
    };
    constexpr Case kCases[] = {{0, 1}, {5, 5}, {256, 256}, {257, 256}, {0xFFFFFFFFu, 256}};
    for (const Case& c : kCases) {
        NodeImage p(kAuthNodePath);
        p.Word(68, c.word);
        CAuthPlayPath path;
        path.Setup(p.data(), nullptr);
        EXPECT_EQ(path.pointCount, c.points) << c.word;
        path.Update(0.0f);
        float last[16];
        path.GetBoneMatrix(last, int32_t(c.points) - 1);
        EXPECT_FLOAT_EQ(last[15], 1.0f) << c.word;
    }
}

TEST_F(TrackTest, APathClipPlaysItsMotionAndALoopWrapsTheWholeFramesOnly) {
    // Motion 0 moves its node from (0, 0, 0) at frame 0 to (10, 20, 30) at frame 10 (length `length`).
    struct Case {
        uint32_t length;
        uint32_t flags;
        float t;
        float x;  // the point's x translation
    };
    constexpr Case kCases[] = {
        {10, 0, 5.0f, 5.0f},               // inside the keys
        {10, kAuthClipLoop, 25.5f, 5.5f},  // 25 frames wrap to 5, the half frame stays
        {10, 0, 25.5f, 10.0f},             // without the loop flag the last key holds
        {0, kAuthClipLoop, 25.5f, 10.0f},  // a motion of no frames is not wrapped
    };
    for (const Case& c : kCases) {
        zelk_test::gmt_motion m;
        m.name = "slide";
        m.length = c.length;
        m.key_times = {{0, 10}};
        m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 10, 20, 30})}}}};
        zelk_test::gmt_spec spec;
        spec.name = "path" + std::to_string(c.length);
        spec.motions = {m};
        const std::vector<uint8_t> file = zelk_test::gmt_build(spec);
        const std::string name = "path" + std::to_string(c.length) + ".gmt";
        dir_.write("data/res/" + name, std::string(file.begin(), file.end()));
        auto* r = new CAuthResGmt(vqd::eHEAP_CATEGORY_CHARA);
        SetId(r, 7);
        LoadAndCommit(r, name, 0.0f);
        ASSERT_NE(r->GetMotionResource(), nullptr);
        SetResources({r});
        NodeImage p(kAuthNodePath, 1);
        for (int i = 0; i < 3; ++i) p.Float(56 + 4 * i, 1.0f);
        p.SetClip(0, 1, 0, 100, 7, c.flags);
        {
            CAuthPlayPath path;
            path.Setup(p.data(), nullptr);
            path.Update(c.t);
            float point[16];
            path.GetBoneMatrix(point, 0);
            EXPECT_NEAR(point[12], c.x, 1e-3f) << c.length << " " << c.t;
            EXPECT_NEAR(point[13], 2.0f * c.x, 1e-3f) << c.length << " " << c.t;
        }
        delete r;
        vqd::heap_free_any_thread(event->resources);
        event->resources = nullptr;
        event->resourceCount = 0;
        vqd::gs_current_matrix_stack()->load_identity();
    }
}

TEST_F(TrackTest, APathTrackThatScalesScalesThePointsAxes) {
    zelk_test::gmt_motion m;
    m.name = "grow";
    m.length = 10;
    m.key_times = {{0, 10}};
    m.nodes = {{"root",
                {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({1, 2, 3, 1, 2, 3})},
                 zelk_test::gmt_track{2, 0, 6, 0, zelk_test::gmt_floats({2, 2, 2, 2, 2, 2})}}}};
    zelk_test::gmt_spec spec;
    spec.name = "grow";
    spec.motions = {m};
    const std::vector<uint8_t> file = zelk_test::gmt_build(spec);
    dir_.write("data/res/grow.gmt", std::string(file.begin(), file.end()));
    auto* r = new CAuthResGmt(vqd::eHEAP_CATEGORY_CHARA);
    SetId(r, 7);
    LoadAndCommit(r, "grow.gmt", 0.0f);
    ASSERT_NE(r->GetMotionResource(), nullptr);
    SetResources({r});
    NodeImage p(kAuthNodePath, 1);
    for (int i = 0; i < 3; ++i) p.Float(56 + 4 * i, 1.0f);
    p.SetClip(0, 1, 0, 100, 7);
    CAuthPlayPath path;
    path.Setup(p.data(), nullptr);
    path.Update(5.0f);
    float point[16];
    path.GetBoneMatrix(point, 0);
    const float want[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(point[i], want[i], 1e-5f) << i;
}

TEST_F(TrackTest, APathsElementsRideItsFirstPointTheStackTopOnBoneMinusOneOrTheIdentity) {
    // A path at x = 4 under a parent at z = 9: each element records the matrix its placement left.
    struct Case {
        uint32_t points;
        int32_t bone;
        float x, z;
    };
    constexpr Case kCases[] = {
        {3, -1, 0.0f, 9.0f},  // several points: the stack top is still the parent's
        {3, 0, 4.0f, 9.0f},   // point 0
        {3, 1, 0.0f, 0.0f},   // beyond the placement's one matrix: the identity
        {1, -1, 4.0f, 9.0f},  // one point: its children and elements ride it
        {1, -2, 0.0f, 0.0f},  // the midpoint bones are a character's: the identity
    };
    zelk_test::ScopedEffectPlayRecorder recorder({1005});
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    for (const Case& c : kCases) {
        NodeImage p(kAuthNodePath);
        p.Word(68, c.points);
        p.Float(32, 4.0f);
        for (int i = 0; i < 3; ++i) p.Float(56 + 4 * i, 1.0f);
        CAuthPlayPath path;
        path.Setup(p.data(), nullptr);
        zelk_test::effect_element e = zelk_test::effect_cmn_element(1005, 0, 100);
        e.bone = c.bone;
        const std::vector<uint8_t> chain = zelk_test::write_effect_elements({e});
        ASSERT_TRUE(path.effects.AddElements(chain.data(), uint32_t(chain.size()), 0));
        stack->push();
        stack->load_identity();
        stack->translate(0, 0, 9);
        path.Update(5.0f);
        stack->pop();
        const auto* element = zelk_test::AsRecorder(path.effects.items[0].player);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->updates, 1) << c.points << " " << c.bone;
        EXPECT_FLOAT_EQ(element->lastStackTop[12], c.x) << c.points << " " << c.bone;
        EXPECT_FLOAT_EQ(element->lastStackTop[14], c.z) << c.points << " " << c.bone;
        EXPECT_FLOAT_EQ(element->lastStackTop[0], 1.0f) << c.points << " " << c.bone;
    }
}

// ---- resources

TEST_F(TrackTest, ASecondSetUpBeforeTheCommitDropsThePendingFile) {
    dir_.write("data/res/a.cmt", "x");
    dir_.write("data/res/b.cmt", "y");
    CAuthResCmt r;
    std::vector<uint8_t> a = Description("a.cmt", 1.0f), b = Description("b.cmt", 2.0f);
    r.Setup(a.data(), a.data());
    EXPECT_EQ(r.IsLoaded(), 0);
    ASSERT_NE(r.pending, nullptr);
    r.Setup(b.data(), b.data());
    ASSERT_NE(r.pending, nullptr);
    EXPECT_NE(std::string(r.pending->path).find("data/res/b.cmt"), std::string::npos) << r.pending->path;
    EXPECT_TRUE(zelk_test::eventually([&] {
        files_->Update();
        r.Poll();
        return r.IsLoaded() != 0;
    }));
    EXPECT_EQ(r.AreRequestsDone(), 1);
    r.Commit();
    EXPECT_EQ(r.pending, nullptr);
    EXPECT_FLOAT_EQ(r.GetTimeOffset(), 2.0f);
    // Not a camera-motion file: no clip can be made, so there is no data to sample.
    EXPECT_EQ(r.holder, nullptr);
    EXPECT_EQ(r.GetCameraMotion(), nullptr);
}

TEST_F(TrackTest, AMissingFileCommitsToNoCameraMotionAndALaterPackReplacesIt) {
    CAuthResCmt r;
    SetId(&r, 1);
    LoadAndCommit(&r, "missing.cmt", 0.0f);
    EXPECT_EQ(r.GetCameraMotion(), nullptr);
    CAuthResCmt* good = CameraResource(1, 0.0f);
    EXPECT_NE(good->GetCameraMotion(), nullptr);
    delete good;
}

TEST_F(TrackTest, AModelCommitKeepsTheReplacedFileUntilTheNextCommit) {
    dir_.write("data/res/a.gmd", "not a model");
    dir_.write("data/res/b.gmd", "not a model");
    CAuthResGmd r;
    LoadAndCommit(&r, "a.gmd", 0.0f);
    CFileBase* first = r.current;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(r.GetMesh(), nullptr);  // no mesh could be built from the bytes
    std::vector<uint8_t> d = Description("b.gmd", 0.0f);
    r.Setup(d.data(), d.data());
    EXPECT_TRUE(zelk_test::eventually([&] {
        files_->Update();
        r.Poll();
        return r.IsLoaded() != 0;
    }));
    r.Commit();
    EXPECT_EQ(r.retired, first);  // a model drawn from it until the players bind again stays valid
    EXPECT_NE(r.current, first);
    r.Release();
    EXPECT_EQ(r.retired, nullptr);
    EXPECT_EQ(r.current, nullptr);
}

// ---- model track

// Models need the graphics layer (on the file system fixture's handle table).
class ModelTrackTest : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        if (vqd::g_gs_context == &context_) vqd::g_gs_context = nullptr;
        graphics = std::make_unique<zelk_test::ScopedGraphics>(false);
    }
    void TearDown() override {
        ClearResources();
        graphics.reset();
        TrackTest::TearDown();
    }
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
};

TEST_F(ModelTrackTest, AModelMotionClipPlaysUnscaledLocalTimeAndALoopWrapsTheWholeFrames) {
    struct Case {
        uint32_t length;
        uint32_t flags;
        float t;
        float x;
    };
    constexpr Case kCases[] = {
        {100, kAuthClipLoop, 250.5f, 50.5f},  // 250 whole frames wrap to 50; the half frame stays
        {100, 0, 250.5f, 100.0f},             // without the loop the last key holds
        {100, kAuthClipLoop, 14.0f, 10.0f},   // 14 frames after the clip's start at 4
        {0, kAuthClipLoop, 250.5f, 1.0f},     // a motion of no frames is never wrapped (its last key holds)
    };
    for (const Case& c : kCases) {
        SetResources({ModelResource(1, MakeMesh(1)), MotionResource(2, c.length)});
        NodeImage n(kAuthNodeModel, 1);
        n.Word(8, 1);
        n.SetClip(0, 2, c.t == 14.0f ? 4.0f : 0.0f, 1000, 2, c.flags);
        {
            CAuthPlayGmd track;
            track.Setup(n.data(), nullptr);
            ASSERT_NE(track.model, nullptr);
            ASSERT_NE(track.clips, nullptr);
            ASSERT_NE(track.clips->controller, nullptr);
            track.Update(c.t);
            EXPECT_NE(track.flags & CAuthPlayGmd::kFlagDrawn, 0u);
            float m[16] = {};
            track.GetBoneMatrix(m, 0);
            EXPECT_NEAR(m[12], c.x, 1e-3f) << c.length << " " << c.t;
        }
        ClearResources();
    }
}

TEST_F(ModelTrackTest, AModelIsDrawnOnlyWhileAClipOtherThanAHideClipHoldsTheTime) {
    SetResources({ModelResource(1, MakeMesh(1)), MotionResource(2, 100)});
    NodeImage n(kAuthNodeModel, 3);
    n.Word(8, 1);
    n.Word(32, 1);         // casts shadows
    n.SetClip(0, 4, 0, 10, 2);   // hide [0, 10), ahead of the motion clip of the same window
    n.SetClip(1, 2, 0, 10, 2);
    n.SetClip(2, 3, 20, 30, 0);  // base pose
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    const vqd::gs_render_state_block& record = vqd::gs_render_state();
    struct Case {
        float t;
        bool drawn;
    };
    constexpr Case kCases[] = {{5.0f, false}, {15.0f, false}, {25.0f, true}};
    for (const Case& c : kCases) {
        track.Update(c.t);
        EXPECT_EQ((track.flags & CAuthPlayGmd::kFlagDrawn) != 0, c.drawn) << c.t;
        const uint32_t before = record.draw_count;
        track.Draw(kAuthPassClipSetUp);
        track.Draw(kAuthPassOpaque);
        EXPECT_EQ(record.draw_count > before, c.drawn) << c.t;
    }
    // No clips at all: never drawn.
    NodeImage bare(kAuthNodeModel);
    bare.Word(8, 1);
    CAuthPlayGmd none;
    none.Setup(bare.data(), nullptr);
    EXPECT_EQ(none.Update(0.0f), 0u);
    EXPECT_EQ(none.flags & CAuthPlayGmd::kFlagDrawn, 0u);
    float depth = 0.0f;
    none.parentObject.Hide();
    EXPECT_EQ(none.GetSortDepth(&depth), 0);
}

TEST_F(ModelTrackTest, AModelsElementsRideANodeTheStackTopOnBoneMinusOneOrTheIdentity) {
    // A model of three bone nodes held in its base pose under a parent at x = 50; the element on bone -1 comes
    // after one on node 2 and still rides the parent: each placement starts from the owner's matrix.
    zelk_test::ScopedEffectPlayRecorder recorder({1005});
    SetResources({ModelResource(1, MakeMesh(3))});
    NodeImage n(kAuthNodeModel, 1);
    n.Word(8, 1);
    n.SetClip(0, 3, 0, 100, 0);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    ASSERT_NE(track.model, nullptr);
    ASSERT_GE(track.nodeCount, 3u);
    const int32_t kBones[] = {2, -1, int32_t(track.nodeCount), -2};
    std::vector<zelk_test::effect_element> elements;
    for (int32_t bone : kBones) {
        elements.push_back(zelk_test::effect_cmn_element(1005, 0, 100));
        elements.back().bone = bone;
    }
    const std::vector<uint8_t> chain = zelk_test::write_effect_elements(elements);
    ASSERT_TRUE(track.effects.AddElements(chain.data(), uint32_t(chain.size()), 0));
    ASSERT_EQ(track.effects.GetCount(), 4u);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->push();
    stack->load_identity();
    stack->translate(50, 0, 0);
    float parent[16];
    std::memcpy(parent, stack->top, sizeof parent);
    track.Update(5.0f);
    stack->pop();
    ASSERT_NE(track.flags & CAuthPlayGmd::kFlagDrawn, 0u);
    float node2[16] = {};
    track.GetBoneMatrix(node2, 2);
    ASSERT_NE(node2[12], parent[12]);  // the node matrix is told apart from the parent's
    const float* const kWant[] = {node2, parent, kIdentity, kIdentity};
    for (size_t e = 0; e < 4; ++e) {
        const auto* element = zelk_test::AsRecorder(track.effects.items[e].player);
        ASSERT_NE(element, nullptr) << kBones[e];
        EXPECT_EQ(element->updates, 1) << kBones[e];
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(element->lastStackTop[i], kWant[e][i]) << kBones[e] << " " << i;
    }
}

TEST_F(ModelTrackTest, AModelsShadowLayerFollowsItsWordsAndItsElementsRequests) {
    SetResources({ModelResource(1, MakeMesh(1))});
    NodeImage n(kAuthNodeModel);
    n.Word(8, 1);
    struct Case {
        uint32_t shadowWord;
        uint32_t drawFlags;
        uint8_t exclusive;
        int32_t layer;
    };
    constexpr Case kCases[] = {
        {1, 0, 0, 1},
        {1, 1u << 9, 0, 2},  // mask bit 9 wins over the shadow word
        {2, 0, 1, 1},        // the exclusive-shadow frame keeps casters without bits 1 and 3 near
        {2, 1u << 1, 1, 2},  // far from the (absent) camera: layer 2
    };
    for (const Case& c : kCases) {
        n.Word(32, c.shadowWord);
        CAuthPlayGmd track;
        track.Setup(n.data(), nullptr);
        track.parentObject.drawFlags = c.drawFlags;
        AuthExclusiveShadowFlag = c.exclusive;
        EXPECT_EQ(track.ChooseShadowLayer(), c.layer) << c.shadowWord << " " << c.drawFlags;
    }
    AuthExclusiveShadowFlag = 0;
    // An element asking for draw flag 9 raises the exclusive-shadow frame; the scene clears it per update.
    CAuthEffectParentGmd parent;
    parent.RequestDrawFlag(9);
    EXPECT_EQ(AuthExclusiveShadowFlag, 1);
    EXPECT_EQ(parent.drawFlags, 1u << 9);
    event->UpdatePlayers();
    EXPECT_EQ(AuthExclusiveShadowFlag, 0);
}

TEST_F(ModelTrackTest, AModelFollowsTheMeshOfALaterCommitSoItNeverDrawsAFreedOne) {
    CAuthResGmd* r = ModelResource(1, MakeMesh(1), "first.gmd");
    SetResources({r});
    NodeImage n(kAuthNodeModel);
    n.Word(8, 1);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    CMesh* first = r->GetMesh();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(track.model, first);
    dir_.write("data/res/second.gmd", "not a model");
    LoadAndCommit(r, "second.gmd", 0.0f);
    static_cast<CFileMeshT<CMesh>*>(r->current)->mesh = MakeMesh(3);
    track.BindResources();
    EXPECT_EQ(track.model, r->GetMesh());
    EXPECT_EQ(track.nodeCount, 4u);  // three bones and the object's node
}

TEST_F(ModelTrackTest, ALaterPackThatReplacesAClipsMotionIsPlayedFromTheSectionCommit) {
    CAuthResGmt* motion = MotionResource(2, 100);
    SetResources({ModelResource(1, MakeMesh(1)), motion, MotionResource(3, 100)});
    NodeImage n(kAuthNodeModel, 2);
    n.Word(8, 1);
    n.SetClip(0, 2, 0, 100, 2);
    n.SetClip(1, 2, 100, 200, 3);  // its motion stays as it was
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    event->playerTree = &track;
    auto x = [&](float t) {
        track.Update(t);
        float m[16] = {};
        track.GetBoneMatrix(m, 0);
        return m[12];
    };
    EXPECT_NEAR(x(75.0f), 75.0f, 1e-3f);
    // The next section's pack describes motion 2 again: a 50-frame motion 10 frames late.
    std::vector<uint8_t> d = Description(WriteMotion(2, 50), 10.0f);
    motion->Setup(d.data(), d.data());
    ASSERT_TRUE(zelk_test::eventually([&] {
        files_->Update();
        motion->Poll();
        return motion->IsLoaded() != 0;
    }));
    event->loadingSection = 1;
    ASSERT_EQ(event->CommitSection(1), 1);
    struct Case {
        float t;
        float x;
    };
    constexpr Case kCases[] = {
        {30.0f, 20.0f},   // the new time offset
        {75.0f, 50.0f},   // the new motion's last key holds
        {150.0f, 50.0f},  // the other clip plays its own motion
    };
    for (const Case& c : kCases) EXPECT_NEAR(x(c.t), c.x, 1e-3f) << c.t;
    event->playerTree = nullptr;
}

TEST_F(ModelTrackTest, AModelIsDrawnByScenePassesOnSeveralThreadsAtOnce) {
    SetResources({ModelResource(1, MakeMesh(1))});
    NodeImage n(kAuthNodeModel, 1);
    n.Word(8, 1);
    n.Word(32, 2);  // casts shadows, layer by the layer choice
    n.Word(44, 1);  // always drawn, also in the reflection pass
    n.SetClip(0, 3, 0, 100, 0);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    constexpr int32_t kFrames = 50;
    constexpr int32_t kPasses[] = {kAuthPassOpaque, kAuthPassSort, kAuthPassShadowMapLayer0, kAuthPassShadowMapLayer1,
                                   kAuthPassOpaqueLuminanceMap, 8, kAuthPassGlare};
    std::atomic<int32_t> drawn{0};
    for (int32_t f = 0; f < kFrames; ++f) {
        track.Update(float(f));
        track.Draw(kAuthPassClipSetUp);  // the first call of a frame, on the recording thread
        std::vector<std::thread> threads;
        for (int32_t pass : kPasses)
            threads.emplace_back([&track, &drawn, pass] {
                const uint32_t before = vqd::gs_render_state().draw_count;
                float depth = 0.0f;
                track.GetSortDepth(&depth);
                track.Draw(pass);
                if (vqd::gs_render_state().draw_count > before) drawn.fetch_add(1);
            });
        for (std::thread& t : threads) t.join();
    }
    // The opaque, luminance and reflection passes and the shadow layer it chose draw each frame; the sorted
    // and glare passes find no such groups, the other shadow layer is not its own.
    EXPECT_EQ(drawn.load(), 4 * kFrames);
}

TEST_F(ModelTrackTest, EachPassDrawsItsMaterialGroupsWithItsBlendMode) {
    struct Case {
        uint32_t materialFlags;  // bit 29: the material's glare copy (group 0x100)
        uint32_t additive;       // node word 64
        int32_t pass;
        uint32_t draws;
        int32_t blend;
    };
    constexpr Case kCases[] = {
        {0, 0, kAuthPassOpaque, 1, 0},
        {0, 1, kAuthPassOpaque, 1, 1},       // additive blending
        {0, 0, kAuthPassSort, 0, 0},         // no translucent group
        {0, 0, kAuthPassGlare, 0, 0},        // no glare group
        {1u << 29, 1, kAuthPassGlare, 1, 0}, // group 0x100 always with blend mode 0
        {0, 0, 8, 0, 0},                     // the reflection pass only for an always-drawn model
    };
    for (const Case& c : kCases) {
        SetResources({ModelResource(1, MakeMesh(1, c.materialFlags))});
        NodeImage n(kAuthNodeModel, 1);
        n.Word(8, 1);
        n.Word(64, c.additive);
        n.SetClip(0, 3, 0, 100, 0);
        {
            CAuthPlayGmd track;
            track.Setup(n.data(), nullptr);
            EXPECT_EQ(track.flags & CAuthPlayGmd::kFlagReceivesShadow, 0u);
            track.Update(1.0f);
            track.Draw(kAuthPassClipSetUp);
            vqd::gs_render_state() = vqd::gs_render_state_block{};
            track.Draw(c.pass);
            const vqd::gs_render_state_block& r = vqd::gs_render_state();
            EXPECT_EQ(r.draw_count, c.draws) << c.pass << " " << c.materialFlags;
            if (r.draw_count > 0) { EXPECT_EQ(r.draws[0].blend_mode, c.blend) << c.pass << " " << c.additive; }
        }
        ClearResources();
    }
}

TEST_F(ModelTrackTest, AModelsPassesDrawItsMeshButNeverItsElements) {
    zelk_test::ScopedEffectPlayRecorder recorder({1005});
    SetResources({ModelResource(1, MakeMesh(1))});
    NodeImage n(kAuthNodeModel, 1);
    n.Word(8, 1);
    n.Word(44, 1);  // always drawn, also in pass 8
    n.SetClip(0, 3, 0, 100, 0);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    const std::vector<uint8_t> chain = zelk_test::write_effect_elements({zelk_test::effect_cmn_element(1005, 0, 100)});
    ASSERT_TRUE(track.effects.AddElements(chain.data(), uint32_t(chain.size()), 0));
    track.Update(1.0f);
    const uint32_t before = vqd::gs_render_state().draw_count;
    for (int32_t pass = 0; pass <= 10; ++pass) track.Draw(pass);
    EXPECT_GT(vqd::gs_render_state().draw_count, before) << "the mesh itself is drawn";
    const auto* element = zelk_test::AsRecorder(track.effects.items[0].player);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->updates, 1);
    EXPECT_EQ(element->draws, 0);
}

TEST_F(ModelTrackTest, TheGlarePassDrawsTheTwoGlareKindsWithTheirGlareModesAndClearsItAfter) {
    struct Case {
        const char* shader;  // the letter after "s_" picks the group; the copy flag lifts it to a glare group
        int32_t blend;
        uint8_t glareMode;
    };
    constexpr Case kCases[] = {
        {"s_o1dzt", 0, 0},  // group 0x100
        {"s_b1dzt", 1, 1},  // group 0x2200
        {"s_a1dzt", 1, 2},  // group 0x8800
    };
    for (const Case& c : kCases) {
        SetResources({ModelResource(1, MakeMesh(1, kMaterialCopyPasses, c.shader))});
        NodeImage n(kAuthNodeModel, 1);
        n.Word(8, 1);
        n.SetClip(0, 3, 0, 100, 0);
        {
            CAuthPlayGmd track;
            track.Setup(n.data(), nullptr);
            track.Update(1.0f);
            track.Draw(kAuthPassClipSetUp);
            vqd::gs_render_state() = vqd::gs_render_state_block{};
            track.Draw(kAuthPassGlare);
            const vqd::gs_render_state_block& r = vqd::gs_render_state();
            ASSERT_EQ(r.draw_count, 1u) << c.shader;
            EXPECT_EQ(r.draws[0].blend_mode, c.blend) << c.shader;
            EXPECT_EQ(r.draws[0].glare_mode, c.glareMode) << c.shader;
            EXPECT_EQ(r.glare_mode, 0) << "cleared after the pass: " << c.shader;
        }
        ClearResources();
    }
}

// A loaded shader set whose every slot holds a handle of its own, installed with the shadow map over it.
class ModelShadowTest : public ModelTrackTest {
protected:
    void SetUp() override {
        ModelTrackTest::SetUp();
        for (uint32_t i = 0; i < kShaderSetVertexShaders; ++i) shaders_.m_vertexShaders[i] = int32_t(0x100 + i);
        for (uint32_t i = 0; i < kShaderSetPixelShaders; ++i) shaders_.m_pixelShaders[i] = int32_t((0x200 + i) << 16);
        savedShaders_ = g_pShaderSet;
        savedSelectors_ = g_MeshShadowSelectors;
        g_pShaderSet = &shaders_;
        CShadowMap::Create();
    }
    void TearDown() override {
        CShadowMap::Destroy();
        g_MeshShadowSelectors = savedSelectors_;
        g_pShaderSet = savedShaders_;
        ModelTrackTest::TearDown();
    }
    // The selector pair of the set's vertex and pixel shaders of those names.
    uint32_t Pair(const char* vertex, const char* pixel) const {
        uint32_t v = 0, p = 0;
        for (uint32_t i = 0; i < kShaderSetVertexShaders; ++i)
            if (const char* n = ShaderSetVertexName(i); n != nullptr && std::strcmp(n, vertex) == 0) v = 0x100 + i;
        for (uint32_t i = 0; i < kShaderSetPixelShaders; ++i)
            if (const char* n = ShaderSetPixelName(i); n != nullptr && std::strcmp(n, pixel) == 0) p = 0x200 + i;
        EXPECT_NE(v, 0u) << vertex;
        EXPECT_NE(p, 0u) << pixel;
        return v | p << 16;
    }
    CShaderSet shaders_;
    CShaderSet* savedShaders_ = nullptr;
    MeshShadowSelectors savedSelectors_;
};

TEST_F(ModelShadowTest, TheLuminancePassDrawsUnderTheShadowMapsReceiverShaders) {
    SetResources({ModelResource(1, MakeMesh(1))});
    NodeImage n(kAuthNodeModel, 1);
    n.Word(8, 1);
    n.SetClip(0, 3, 0, 100, 0);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    track.Update(1.0f);
    track.Draw(kAuthPassClipSetUp);
    ASSERT_EQ(CShadowMap::BeginPass(4), 1);  // scene pass 4 binds the screen shadow and its state
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    track.Draw(kAuthPassOpaqueLuminanceMap);
    const vqd::gs_render_state_block& r = vqd::gs_render_state();
    // Two layers, the plain receiver, no projector, a rigid model.
    const uint32_t want = Pair("vs_shadow_normal_full", "ps_shadow_full[fp32]");
    ASSERT_EQ(r.draw_count, 1u);
    EXPECT_EQ(r.draws[0].selector[0], want & 0xFFFF);
    EXPECT_EQ(r.draws[0].selector[1], want >> 16);
    CShadowMap::EndPass(4);
}

TEST_F(ModelShadowTest, TheShadowLayerPassDrawsTheCasterWithTheLayersShaders) {
    SetResources({ModelResource(1, MakeMesh(1))});
    NodeImage n(kAuthNodeModel, 1);
    n.Word(8, 1);
    n.Word(32, 1);  // always in shadow layer 1
    n.SetClip(0, 3, 0, 100, 0);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->push();
    stack->translate(0, 0, -10);  // in front of the default light view, where the layer can be fitted
    track.Update(1.0f);
    stack->pop();
    track.Draw(kAuthPassClipSetUp);  // registers the model's caster bounds in layer 1
    ASSERT_EQ(track.shadowLayer, 1);
    ASSERT_GE(vqd::gs_shadow_bounds_registered(), 1u);
    const float around[3] = {0, 0, -10};
    CShadowMap::AddUnitCaster(around, 1);  // the fixture model's bounds are a point: give the fit a volume
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);  // scene pass 2 sets up layer 0 around the registered caster
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    track.Draw(kAuthPassShadowMapLayer0);
    const vqd::gs_render_state_block& r = vqd::gs_render_state();
    const uint32_t want = Pair("vs_shadowmap_normal", "ps_shadowmap[fp32]");
    ASSERT_EQ(r.draw_count, 1u);
    EXPECT_EQ(r.draws[0].selector[0], want & 0xFFFF);
    EXPECT_EQ(r.draws[0].selector[1], want >> 16);
    CShadowMap::EndPass(2);
}

TEST_F(ModelTrackTest, ARippleModelHandsItsRippleWordAndItsElementsShaderVectorToTheLitDraw) {
    SetResources({ModelResource(1, MakeMesh(1))});
    NodeImage n(kAuthNodeModel, 1);
    n.Word(8, 1);
    n.Word(48, 1);        // the water-ripple shader
    n.Word(52, 0x1234u);  // its ripple word
    n.SetClip(0, 3, 0, 100, 0);
    CAuthPlayGmd track;
    track.Setup(n.data(), nullptr);
    const std::vector<uint8_t> chain = zelk_test::write_effect_elements({zelk_test::effect_cmn_element(
        1043, 0, 100, {zelk_test::effect_f32(0.25f), zelk_test::effect_f32(0.5f), zelk_test::effect_f32(0.75f),
                       zelk_test::effect_f32(2.0f)})});
    ASSERT_TRUE(track.effects.AddElements(chain.data(), uint32_t(chain.size()), 0));
    track.Update(1.0f);  // the element hands its vector to the model's parent
    track.Draw(kAuthPassClipSetUp);
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    std::memset(c->vs_registers[CAuthPlayGmd::kGmdShaderVectorRegister].v, 0, sizeof(float) * 4);
    c->draw_params[CAuthPlayGmd::kGmdRippleParamWord] = 0;
    track.Draw(kAuthPassOpaque);
    const float want[4] = {0.25f, 0.5f, 0.75f, 2.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(c->vs_registers[CAuthPlayGmd::kGmdShaderVectorRegister].v[i], want[i]) << i;
    EXPECT_EQ(c->draw_params[CAuthPlayGmd::kGmdRippleParamWord], 0x1234u);
}

TEST(AuthTransform, TransformPointAndAxisMovesTheCentreKeepsTheExtentsAndTakesTheRotation) {
    // 90 degrees about y, then moved to (1, 2, 3).
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    const float bounds[3][4] = {{1, 0, 0, 7}, {0.5f, 0.25f, 2, 9}, {}};
    float out[3][4] = {};
    EXPECT_EQ(TransformPointAndAxis(out, bounds, m), out);
    EXPECT_NEAR(out[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(out[0][1], 2.0f, 1e-5f);
    EXPECT_NEAR(out[0][2], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(out[0][3], 7.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[1][i], bounds[1][i]) << i;
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(std::fabs(out[2][1]), half, 1e-5f);
    EXPECT_NEAR(std::fabs(out[2][3]), half, 1e-5f);
    EXPECT_NEAR(out[2][0], 0.0f, 1e-5f);
    EXPECT_NEAR(out[2][2], 0.0f, 1e-5f);
}

// ---- character track

class CharaTrackTest : public ModelTrackTest {
protected:
    // A loaded character resource over an empty draw whose skeleton has `bones` bones.
    CAuthResChara* Character(uint32_t id, uint32_t bones, uint8_t flagByte = 0) {
        auto* r = new CAuthResChara();
        SetId(r, id);
        r->draw = new CHumanDraw();
        r->draw->m_skeleton = MakeMesh(bones);
        r->draw->m_heightClass = 16;  // body scale 1
        r->flagByte = flagByte;
        r->loaded = 1;
        return r;
    }
    void TearDown() override {
        ClearCharacters();
        ModelTrackTest::TearDown();
    }
    void ClearCharacters() {
        for (uint32_t i = 0; i < event->resourceCount; ++i)
            if (auto* c = dynamic_cast<CAuthResChara*>(event->resources[i]); c != nullptr && c->draw != nullptr) {
                delete c->draw->m_skeleton;
                c->draw->m_skeleton = nullptr;
            }
        ClearResources();
    }
};

TEST_F(CharaTrackTest, TheFirstClipThatHoldsTheTimeDecidesWhetherTheCharacterIsShown) {
    SetResources({Character(1, 2), MotionResource(2, 100)});
    NodeImage n(kAuthNodeChara, 5);
    n.Word(8, 1);
    n.SetClip(0, 4, 0, 10, 0);    // hide, ahead of the motion clip of the same window
    n.SetClip(1, 2, 0, 20, 2);    // motion
    n.SetClip(2, 3, 30, 40, 0);   // show: the pose is left as it was
    n.SetClip(3, 9, 40, 50, 0);   // an unknown kind is ignored
    n.SetClip(4, 6, 50, 60, 0);   // a blend of motions no clip plays: shown, pose kept
    CAuthPlayChara track;
    track.Setup(n.data(), nullptr);
    ASSERT_NE(track.draw, nullptr);
    EXPECT_EQ(track.clips->kind, uint32_t(CAuthPlayChara::kHide));
    ASSERT_EQ(track.clips->next->entry, 0);
    struct Case {
        float t;
        int32_t visible;
        float x;  // bone 0's x after the update
    };
    constexpr Case kCases[] = {
        {5.0f, 0, 0.0f},     // hidden: no pose either
        {15.0f, 1, 15.0f},   // rate 1: one motion frame per scene frame
        {35.0f, 1, 15.0f},   // shown, pose kept
        {45.0f, 0, 15.0f},   // nothing holds the time
        {55.0f, 1, 15.0f},
    };
    vqd::gs_model_draw_record& calls = vqd::gs_thread_draw_record();
    for (const Case& c : kCases) {
        track.Update(c.t);
        EXPECT_EQ(track.visibleNow, c.visible) << c.t;
        float m[16] = {};
        track.GetBoneMatrix(m, 0);
        EXPECT_NEAR(m[12], c.x, 1e-3f) << c.t;
        // Only a shown character is prepared (clip set-up pass) and drawn under its matrix.
        track.draw->m_frameFlags = 0;
        const uint32_t worlds = calls.world_sets;
        vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
        stack->push();
        stack->translate(c.t, 0, 0);  // a world matrix of its own for each case
        track.Draw(kAuthPassClipSetUp);
        track.Draw(kAuthPassOpaque);
        stack->pop();
        EXPECT_EQ(track.draw->m_frameFlags & 1u, uint32_t(c.visible)) << c.t;
        EXPECT_EQ(calls.world_sets > worlds, c.visible != 0) << c.t;
    }
}

TEST_F(CharaTrackTest, ACharacterWithoutALoadedDrawPlaysNothingUntilItIsBoundAgain) {
    CAuthResChara* r = Character(1, 2);
    r->loaded = 0;
    SetResources({r, MotionResource(2, 100)});
    NodeImage n(kAuthNodeChara, 1);
    n.Word(8, 1);
    n.SetClip(0, 2, 0, 20, 2);
    CAuthPlayChara track;
    track.Setup(n.data(), nullptr);
    EXPECT_EQ(track.draw, nullptr);
    EXPECT_EQ(track.clips->entry, -1);
    EXPECT_EQ(track.Update(5.0f), 0u);
    EXPECT_EQ(track.visibleNow, 0);
    r->loaded = 1;
    track.BindResources();
    EXPECT_NE(track.draw, nullptr);
    EXPECT_EQ(track.clips->entry, 0);
    track.Update(5.0f);
    EXPECT_EQ(track.visibleNow, 1);
}

TEST_F(CharaTrackTest, APartialMotionOverlaysTheNodesOfItsMaskHoweverManyTheModelHas) {
    constexpr uint32_t kBones = 200;
    struct Case {
        uint32_t node;  // the node the partial motion moves
        bool inMask;
        float x;        // that node's x in the pose at time 20
    };
    constexpr Case kCases[] = {
        {5, true, 20.0f},
        {150, true, 20.0f},   // past the first four mask words
        {199, true, 20.0f},   // the model's last node
        {150, false, 150.0f}, // outside the mask: the rest pose stays
    };
    for (const Case& c : kCases) {
        auto* motion = new CAuthResGmt(vqd::eHEAP_CATEGORY_CHARA);
        SetId(motion, 2);
        LoadAndCommit(motion, WriteMotion(2, 100, 1.0f, "bone" + std::to_string(c.node)), 0.0f);
        SetResources({Character(1, kBones), motion});
        NodeImage n(kAuthNodeChara, 1);
        n.Word(8, 1);
        n.SetClip(0, 2, 0, 100, 2, 0x4);  // a partial motion clip
        if (c.inMask) {
            const uint32_t bit = 1u << (c.node % 32);
            std::memcpy(n.Clip(0) + 40 + 4 * (c.node / 32), &bit, 4);
        }
        {
            CAuthPlayChara track;
            track.Setup(n.data(), nullptr);
            ASSERT_NE(track.controller, nullptr);
            ASSERT_EQ(track.controller->poseCount, kBones);
            track.Update(20.0f);
            EXPECT_NEAR(track.controller->Poses(0)[c.node].translation[0], c.x, 1e-3f) << c.node << " " << c.inMask;
        }
        ClearCharacters();
    }
}

TEST_F(CharaTrackTest, AtMostTwoHundredMotionsAreBoundAndTheRestStayUnbound) {
    SetResources({Character(1, 2), MotionResource(2, 100)});
    constexpr uint32_t kClips = 203;
    NodeImage n(kAuthNodeChara, kClips);
    n.Word(8, 1);
    for (uint32_t i = 0; i < kClips; ++i) n.SetClip(i, 2, float(i), float(i + 1), 2);
    CAuthPlayChara track;
    track.Setup(n.data(), nullptr);
    EXPECT_EQ(track.boundMotions, CAuthPlayChara::kBindingEntries);
    uint32_t i = 0;
    for (CAuthPlayChara::CharaClip* c = track.clips; c != nullptr; c = c->next, ++i)
        EXPECT_EQ(c->entry, i < CAuthPlayChara::kBindingEntries ? int32_t(i) : -1) << i;
    // Binding again starts the count over.
    track.BindResources();
    EXPECT_EQ(track.boundMotions, CAuthPlayChara::kBindingEntries);
}

TEST_F(CharaTrackTest, ElementsRideABoneTheMidpointOfBonesFourAndEightOrTheStackTop) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    struct Case {
        uint32_t bones;
        int32_t bone;
        float x;
    };
    // Bone i sits at x = i (each chain node 1 along x from its parent in the rest pose? no: set below).
    constexpr Case kCases[] = {
        {9, -2, 6.0f},    // (4 + 8) / 2
        {8, -2, 50.0f},   // without bone 8: the stack top stays
        {9, -1, 50.0f},
        {9, 3, 3.0f},
        {9, 9, 0.0f},     // beyond the bones: the identity
    };
    for (const Case& c : kCases) {
        SetResources({Character(1, c.bones)});
        NodeImage n(kAuthNodeChara);
        n.Word(8, 1);
        {
            CAuthPlayChara track;
            track.Setup(n.data(), nullptr);
            ASSERT_EQ(track.boneCount, c.bones);
            for (uint32_t b = 0; b < track.boneCount; ++b) track.bones[b][12] = float(b);
            stack->push();
            stack->load_identity();
            stack->translate(50, 0, 0);
            EffectListEntry entry;
            entry.bone = c.bone;
            track.Place(entry);
            EXPECT_FLOAT_EQ(stack->top[12], c.x) << c.bones << " " << c.bone;
            stack->pop();
        }
        ClearCharacters();
    }
}

TEST_F(CharaTrackTest, TheResourcesFlagsGiveTheTracksShadowAndReflectionBits) {
    SetResources({Character(1, 2, 0x8F)});
    NodeImage n(kAuthNodeChara);
    n.Word(8, 1);
    CAuthPlayChara track;
    track.Setup(n.data(), nullptr);
    EXPECT_EQ(track.flags & 0x2Fu, 0x2Fu);
    EXPECT_EQ(track.ChooseShadowLayer(), 1);  // bit 3: always layer 1
    // Draw flags the elements ask for reach the draw's flag word only in an effect frame.
    CHumanDraw* d = track.draw;
    d->ResetEffectState();
    EXPECT_NE(d->m_flags & CHumanDraw::kFlagKeepChannelSpeeds, 0u);
    d->ApplyDrawFlag(1);
    d->ApplyDrawFlag(10);
    EXPECT_NE(d->m_flags & (1u << 30), 0u);
    EXPECT_NE(d->m_flags & (1u << 13), 0u);
    d->ResetEffectState();
    EXPECT_EQ(d->m_flags & ((1u << 30) | (1u << 13)), 0u);
}

// The view the character's shadow map is drawn under, seen as its draw starts.
float g_shadowViewX = 0.0f;

TEST_F(CharaTrackTest, ShadowsChooseTheirViewByBodyClassAndTheTwoFadedPassesTheirVariants) {
    // Reflection in both passes (bits 0 and 1), always in shadow layer 1 (bit 3).
    SetResources({Character(1, 2, 0x0B)});
    NodeImage n(kAuthNodeChara, 1);
    n.Word(8, 1);
    n.SetClip(0, 3, 0, 100, 0);  // shown throughout
    CAuthPlayChara track;
    track.Setup(n.data(), nullptr);
    ASSERT_NE(track.draw, nullptr);
    const HumanDrawPassServices savedServices = g_HumanDrawPassServices;
    float savedOffsetView[16];
    std::memcpy(savedOffsetView, g_HumanOffsetShadowView, sizeof savedOffsetView);
    // The offset view stands 7 along x; the scene's own view is the identity.
    for (int i = 0; i < 16; ++i) g_HumanOffsetShadowView[i] = i % 5 == 0 ? 1.0f : 0.0f;
    g_HumanOffsetShadowView[12] = 7.0f;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_HumanDrawPassServices.windToColour = [](CHumanDraw*) {
        g_shadowViewX = vqd::gs_current_render_context()->transform.view.m[3][0];
    };
    struct Case {
        int32_t bodyClass;
        bool plainFlag;
        bool offset;
    };
    constexpr Case kCases[] = {
        {0, false, false},  {27, false, false}, {28, false, true},  {41, false, true}, {55, false, true},
        {56, false, false}, {87, false, false}, {88, false, true},  {41, true, false},
    };
    for (const Case& c : kCases) {
        track.draw->m_bodyClass = c.bodyClass;
        if (c.plainFlag) track.flags |= CAuthPlayChara::kFlagPlainShadow;
        else track.flags &= ~CAuthPlayChara::kFlagPlainShadow;
        track.Update(10.0f);
        track.Draw(kAuthPassClipSetUp);
        ASSERT_EQ(track.shadowLayer, 1);
        vqd::gs_set_view_matrix(identity);
        g_shadowViewX = -1.0f;
        track.Draw(kAuthPassShadowMapLayer0);
        EXPECT_FLOAT_EQ(g_shadowViewX, c.offset ? 7.0f : 0.0f) << c.bodyClass << " " << c.plainFlag;
        EXPECT_FLOAT_EQ(vqd::gs_current_render_context()->transform.view.m[3][0], 0.0f);  // the view comes back
    }
    // Pass 8 draws the faded form with the variant flag, pass 9 without it.
    for (const auto& [pass, routine] : {std::pair{8, kHumanMeshDrawEventFullA}, std::pair{9, kHumanMeshDrawEventFullB}}) {
        g_HumanPassBody = nullptr;
        track.Draw(pass);
        EXPECT_EQ(g_HumanPassBody, HumanMeshRoutineBody(routine)) << pass;
    }
    // A character not asking for a reflection pass draws nothing there.
    track.flags &= ~(CAuthPlayChara::kFlagReflection8 | CAuthPlayChara::kFlagReflection9);
    for (int32_t pass : {8, 9}) {
        g_HumanPassBody = nullptr;
        track.Draw(pass);
        EXPECT_EQ(g_HumanPassBody, nullptr) << pass;
    }
    g_HumanDrawPassServices = savedServices;
    std::memcpy(g_HumanOffsetShadowView, savedOffsetView, sizeof savedOffsetView);
}

TEST(HumanDrawFlags, EachDrawFlagSetsItsOwnBitOfTheFlagWord) {
    struct Case {
        int32_t n;
        uint32_t bit;  // 0: none
    };
    constexpr Case kCases[] = {{1, 1u << 30}, {2, 1u << 29}, {8, 1u << 23}, {9, 0}, {10, 1u << 13},
                               {11, 1u << 12}, {0, 1u << 31}, {12, 1u << 31}, {15, 1u << 31}};
    for (const Case& c : kCases) {
        CHumanDraw d;
        d.m_flags = 0;
        d.ApplyDrawFlag(c.n);
        EXPECT_EQ(d.m_flags, c.bit) << c.n;
    }
    CHumanDraw d;
    d.m_effectValue16 = 0;
    d.m_effectFlagWord = 0;
    d.m_flags = 0xFFFFFFFFu;
    d.ResetEffectState();
    EXPECT_EQ(d.m_flags & CHumanDraw::kDrawFlagBits, 0u);
    EXPECT_EQ(d.m_effectValue16, 0xFF01);
    EXPECT_EQ(d.m_effectFlagWord, 0x80000000u);
    EXPECT_FLOAT_EQ(d.m_effectColour[3], 1.0f);
}

// ---- character resources

// A character description: the name at 128, the part list after it, the given flag words set to 1 and
// pattern 7.
std::vector<uint8_t> CharacterDescription(const std::string& name, const std::string& parts,
                                          std::initializer_list<uint32_t> flagWords) {
    std::vector<uint8_t> d(128 + name.size() + 1 + parts.size() + 1, 0);
    const int32_t nameOff = 128 - 24, partsOff = int32_t(128 + name.size() + 1) - 28;
    std::memcpy(d.data() + 24, &nameOff, 4);
    std::memcpy(d.data() + 28, &partsOff, 4);
    const int32_t pattern = 7, one = 1;
    std::memcpy(d.data() + 32, &pattern, 4);
    for (uint32_t at : flagWords) std::memcpy(d.data() + at, &one, 4);
    std::memcpy(d.data() + 128, name.c_str(), name.size() + 1);
    std::memcpy(d.data() + 128 + name.size() + 1, parts.c_str(), parts.size() + 1);
    return d;
}

TEST_F(TrackTest, ACharacterDescriptionSplitsItsPartListAndIsSetUpOnce) {
    struct Case {
        std::string parts;
        std::vector<std::string> want;  // five
    };
    const std::string longName(40, 'p');
    const Case kCases[] = {
        {"hair", {"hair", "", "", "", ""}},
        {"a,b,c,d,e,f", {"a", "b", "c", "d", "e"}},
        {"a,," + longName + ",d", {"a", "", "", "d", ""}},  // a name too long for its field is dropped
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> d = CharacterDescription("c_em_test", c.parts, {44, 76});
        CAuthResChara r;
        r.Setup(d.data(), d.data());
        EXPECT_STREQ(r.name, "c_em_test");
        for (uint32_t i = 0; i < CAuthResChara::kParts; ++i) EXPECT_EQ(std::string(r.parts[i]), c.want[i]) << c.parts << " " << i;
        EXPECT_EQ(r.pattern, 7);
        EXPECT_EQ(r.flagByte, 0x82);
        EXPECT_EQ(r.IsLoaded(), 0);
        EXPECT_EQ(r.GetDraw(), nullptr);
        // A later description of the same character is ignored.
        std::vector<uint8_t> other(128, 0);
        r.Setup(other.data(), other.data());
        EXPECT_STREQ(r.name, "c_em_test");
        EXPECT_EQ(r.pattern, 7);
    }
    // A character name too long for its field sets nothing up.
    std::vector<uint8_t> d = CharacterDescription(std::string(32, 'c'), "", {});
    CAuthResChara r;
    r.Setup(d.data(), d.data());
    EXPECT_EQ(r.name[0], '\0');
    EXPECT_EQ(r.IsLoaded(), 1);
    r.Poll();
    EXPECT_EQ(r.draw, nullptr);
}

TEST_F(TrackTest, ACharacterBuildsItsDrawOnceThePreloadIsReadyAndAppliesItsFlags) {
    // Flag bits 4 (word 60) and 5 (word 64): the draw's bit 18 cleared, shading mode 4.
    std::vector<uint8_t> d = CharacterDescription("c_em_test", "", {60, 64});
    CAuthResChara r;
    r.Setup(d.data(), d.data());
    EXPECT_EQ(r.IsLoaded(), 0);
    r.Poll();
    ASSERT_NE(r.draw, nullptr);
    EXPECT_EQ(r.IsLoaded(), 1);  // a draw without parts is ready at once
    EXPECT_EQ(r.GetDraw(), r.draw);
    EXPECT_EQ(r.draw->m_shadingMode, CAuthResChara::kShadingMode);
    EXPECT_EQ(r.draw->m_flags & CHumanDraw::kFlagSeparateHead, 0u);
    EXPECT_EQ(r.draw->m_patternChannel, -1);  // no model, so no pattern channel
    CHumanDraw* first = r.draw;
    r.Poll();
    EXPECT_EQ(r.draw, first);
    r.Release();
    EXPECT_EQ(r.draw, nullptr);
    EXPECT_EQ(r.GetDraw(), nullptr);
}

}  // namespace auth_tracks_test
}  // namespace

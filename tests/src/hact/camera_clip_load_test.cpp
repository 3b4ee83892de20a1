// A heat action's camera motion loaded through the game's file manager from its archive folder: the clip's
// chosen path becomes the element's clip entry; a missing file or a path past the clip leaves it inert.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/gs_context.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_scripted.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_camera.h"
#include "src/hact/hact_set_register.h"
#include "src/hact/hact_table.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_tev_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace camera_clip_load_test {

class CameraClipLoad : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        RegisterHActObjectSets();  // the set classes (the manager installs them in the game)
        ownContext = vqd::g_gs_context == nullptr;
        if (ownContext) vqd::g_gs_context = &context;
        zelk_test::cmt_spec spec;
        zelk_test::cmt_path path;
        path.flags = zelk_test::kCmtFlagLookAt;
        const float eye[3] = {1, 2, 3}, target[3] = {1, 2, -3};
        const float movedEye[3] = {5, 2, 3};
        path.keys.push_back(zelk_test::cmt_look_at_key(eye, 0.7f, target, 0));
        path.keys.push_back(zelk_test::cmt_look_at_key(movedEye, 0.7f, target, 0));
        spec.paths.push_back(path);
        const std::vector<uint8_t> clip = zelk_test::cmt_build(spec);
        dir_.write("data/hact/hact_all/0077/cam.cmt", std::string(clip.begin(), clip.end()));
        // The same two keys at two keys per second: key 1 is reached half a second (15 frames) in.
        spec.paths[0].rate = 2.0f;
        const std::vector<uint8_t> slow = zelk_test::cmt_build(spec);
        dir_.write("data/hact/hact_all/0077/slow.cmt", std::string(slow.begin(), slow.end()));
    }
    void TearDown() override {
        delete play;
        if (ownContext) vqd::g_gs_context = nullptr;
        SoundCoreTest::TearDown();
    }
    // A play data of archive 77 whose one camera node has a camera motion of the file and path.
    const CHActCameraMotionSet* Load(const char* file, uint32_t path) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.archiveNo = 77;
        spec.entries.push_back(e);
        const std::string t = zelk_test::write_hact_table(spec);
        table.assign(t.size() / 4 + 2, 0);
        std::memcpy(table.data(), t.data(), t.size());
        auto* tableBytes = reinterpret_cast<uint8_t*>(table.data());
        EXPECT_TRUE(HactCsvPrepare(tableBytes, uint32_t(t.size())));
        zelk_test::TevSpec tev;
        zelk_test::TevNodeSpec camera;
        camera.id = 1;
        camera.kind = kHActNodeCamera;
        zelk_test::TevElementSpec motion;
        motion.type = kHActElemCameraMotion;
        motion.fileName = file;
        motion.motionNo = path;
        motion.end = 60.0f;
        camera.elements.push_back(motion);
        tev.nodes.push_back(camera);
        const std::string v = zelk_test::write_tev(tev);
        event.assign(v.size() / 4 + 2, 0);
        std::memcpy(event.data(), v.data(), v.size());
        auto* eventBytes = reinterpret_cast<uint8_t*>(event.data());
        EXPECT_TRUE(HactTevPrepare(eventBytes, uint32_t(v.size())));
        delete play;
        play = new CHActPlayData(0, nullptr, nullptr);
        play->SetClock(HActClockRef{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active});
        const HActTableView view(tableBytes, uint32_t(t.size()));
        play->SetTable(tableBytes, uint32_t(t.size()), view.GetEntry(0));
        play->SetEventData(eventBytes, uint32_t(v.size()));
        play->CreateSets();
        play->SetupSets();
        const HActEventBase* set = play->FindSet(HActSetKind::kCamera, 1);
        if (set == nullptr || set->GetElementCount() == 0) return nullptr;
        return dynamic_cast<const CHActCameraMotionSet*>(set->GetElement(0));
    }

    vqd::gs_context context;
    bool ownContext = false;
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    std::vector<uint32_t> table, event;
    CHActPlayData* play = nullptr;
};

TEST_F(CameraClipLoad, TheChosenPathOfALoadedClipBecomesTheClipEntry) {
    struct Case {
        const char* what;
        const char* file;
        uint32_t path;
        bool entry;
    };
    const Case cases[] = {
        {"loaded clip, path 0", "cam.cmt", 0, true},
        {"path past the clip", "cam.cmt", 1, false},
        {"no such file", "none.cmt", 0, false},
    };
    for (const Case& c : cases) {
        const CHActCameraMotionSet* motion = Load(c.file, c.path);
        ASSERT_NE(motion, nullptr) << c.what;
        EXPECT_EQ(motion->GetClipEntry() != nullptr, c.entry) << c.what;
    }
}

// Loading a camera motion with the heap's category stack full: the refused push leaves the caller's category
// where it was, and the motion still loads.
TEST_F(CameraClipLoad, AFullCategoryStackKeepsTheCallersCategoryWhileACameraLoads) {
    const uint32_t base = vqd::g_heap_category_stack.top;
    while (vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0) == 0) {
    }
    const uint32_t full = vqd::g_heap_category_stack.top;
    const CHActCameraMotionSet* motion = Load("cam.cmt", 0);
    EXPECT_EQ(vqd::g_heap_category_stack.top, full);
    EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_CHARA);
    ASSERT_NE(motion, nullptr);
    EXPECT_NE(motion->GetClipEntry(), nullptr);
    while (vqd::g_heap_category_stack.top > base) vqd::heap_pop_category();
}

// The camera-cut test samples the heat-action camera at two timeline times: the camera is evaluated at the
// motion time of each and put back as it was; any other current camera answers where it stands.
TEST_F(CameraClipLoad, TheCutTestSamplesTheHeatActionCameraAtATimelineTimeAndPutsItBack) {
    const CHActCameraMotionSet* motion = Load("cam.cmt", 0);
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(motion->GetClipEntry(), nullptr);
    play->cameraIndex = 0;
    auto* actions = new CActionManager();
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = actions;
    auto* cameras = new CActionCameraManager(kCameraManagerActionId, 0, 0, kActionNoParent);
    float eye[3], target[3], fov = 0.0f;
    // The manager's own fixed camera is current: it answers where it stands.
    ASSERT_TRUE(HActSampleCurrentCamera(play, 30.0f, eye, target, &fov));
    EXPECT_FLOAT_EQ(eye[0], cameras->GetCurrentCamera()->GetEye()[0]);
    auto* camera = new CCameraHAct();
    const int32_t id = int32_t(cameras->AddCamera(camera));
    cameras->SetCurrentCamera(id, 0);
    ASSERT_EQ(cameras->GetCurrentCamera(), camera);
    CCameraHAct* savedHAct = g_pHeatActionCamera;
    g_pHeatActionCamera = camera;
    camera->SetSource(motion->GetClipEntry());
    camera->m_eye[0] = 9.0f;
    ASSERT_TRUE(HActSampleCurrentCamera(play, 0.0f, eye, target, &fov));
    EXPECT_FLOAT_EQ(eye[0], 1.0f);
    float later[3];
    ASSERT_TRUE(HActSampleCurrentCamera(play, 59.0f, later, target, &fov));
    EXPECT_GT(later[0], 1.0f);
    EXPECT_FLOAT_EQ(camera->m_eye[0], 9.0f);  // put back
    g_pHeatActionCamera = savedHAct;
    actions->DestroyAll();
    delete actions;
    g_pActionManager = savedActions;
}

// The camera motion's clock counts seconds; the path's key rate turns them into key time, so at two keys per
// second frame 6 (0.2 s) stands 0.4 of the way from key 0 (eye x 1) to key 1 (eye x 5). Both the camera's own
// evaluation of the time the element hands it and the cut test's sampling at a timeline frame see it.
TEST_F(CameraClipLoad, TheCameraMotionStandsWhereThePathsKeyRateGivesTheMotionTime) {
    CHActCameraMotionSet* motion = const_cast<CHActCameraMotionSet*>(Load("slow.cmt", 0));
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(motion->GetClipEntry(), nullptr);
    play->cameraIndex = 0;
    auto* actions = new CActionManager();
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = actions;
    auto* cameras = new CActionCameraManager(kCameraManagerActionId, 0, 0, kActionNoParent);
    auto* camera = new CCameraHAct();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    CCameraHAct* savedHAct = g_pHeatActionCamera;
    g_pHeatActionCamera = camera;
    struct Case {
        float frame;
        float eyeX;
    };
    const Case cases[] = {{0.0f, 1.0f}, {6.0f, 2.6f}, {7.5f, 3.0f}, {15.0f, 5.0f}, {40.0f, 5.0f}};
    for (const Case& c : cases) {
        current = c.frame;
        motion->Update();
        camera->EvaluateAt(camera->m_time);
        EXPECT_NEAR(camera->m_eye[0], c.eyeX, 1e-4f) << "frame " << c.frame;
        float eye[3], target[3], fov = 0.0f;
        ASSERT_TRUE(HActSampleCurrentCamera(play, c.frame, eye, target, &fov));
        EXPECT_NEAR(eye[0], c.eyeX, 1e-4f) << "sampled at frame " << c.frame;
    }
    g_pHeatActionCamera = savedHAct;
    actions->DestroyAll();
    delete actions;
    g_pActionManager = savedActions;
}

}  // namespace camera_clip_load_test
}  // namespace

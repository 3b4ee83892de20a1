// The heat-action manager's camera (created in the set-up state, removed in the finish state), the commands
// it forwards to the play data, the recorded-entity dispatch of its update, and what its destruction in the
// middle of a heat action takes down.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_scripted.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_quiz.h"
#include "src/hud/press_notice.h"
#include "tests/support/hud_actions.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace manager_camera_test {

// Its update does nothing, so the eye and target change only when a test or the manager under test
// writes them.
class PlainCamera : public CCameraBase {
public:
    explicit PlainCamera(int32_t kind) { m_kind = kind; }
    void Update() override {}
};

// Notes the kind passed to the dispatch and does not forward it to the base class, so nothing is
// carried out.
class RecordingManager : public CActionHActManager {
public:
    using CActionHActManager::CActionHActManager;
    void DispatchRecorded(uint32_t kind) override { dispatched.push_back(kind); }
    std::vector<uint32_t> dispatched;
};

class HActCamera : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        // Created through the action system and not with new, so that it is registered there and
        // the heat-action manager can find it.
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        NewManager();
    }
    // A manager with a table of one kind-2 entry (the table is converted in place, so written anew).
    void NewManager() {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "first";
        e.archiveNo = 5;
        e.kind = 2;
        spec.entries.push_back(e);
        // Kept in a member, because the manager works on this memory for as long as it lives.
        table = zelk_test::write_hact_table(spec);
        // Made with new and not through CreateAction, so the action manager does not own it and
        // the fixture has to delete it.
        manager = new RecordingManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
    }
    void TearDown() override {
        // Goes before the actions, because its destruction still reaches into them: it takes other
        // actions down. After the last test the pointer is null and the delete does nothing.
        delete manager;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
    // Enters the load state of entry 0, which builds the play data.
    void Load() {
        manager->m_entryIndex = 0;
        manager->m_nextState = eHActLoad;
        // The state is entered by a direct call, so a test has play data without running updates
        // of the manager.
        manager->EnterLoadState();
        ASSERT_NE(manager->GetPlayData(), nullptr);
    }
    // Requests stay in the queue until the camera manager updates, so this sees a switch that was
    // asked for but has not run yet.
    bool SwitchRequested(int32_t id) const {
        for (uint32_t i = 0; i < cameras->GetPendingSwitches(); ++i)
            if (cameras->GetPendingSwitch(i).id == id) return true;
        return false;
    }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionCameraManager* cameras = nullptr;
    RecordingManager* manager = nullptr;
    std::string table;
};

TEST_F(HActCamera, OneHeatActionCameraIsRegisteredSwitchedToAndRemovedWithTheSeamlessExitAsKind) {
    const uint32_t before = cameras->GetCameraCount();
    manager->CreateCamera();
    ASSERT_NE(manager->m_camera, nullptr);
    const int32_t id = manager->m_cameraId;
    CCameraBase* camera = cameras->FindCamera(id);
    ASSERT_EQ(camera, manager->m_camera);
    EXPECT_EQ(camera->GetKind(), kCameraKindHeatAction);
    EXPECT_STREQ(camera->GetName(), "CCameraHAct");
    EXPECT_EQ(g_pHeatActionCamera, camera);
    EXPECT_TRUE(SwitchRequested(id));
    manager->CreateCamera();  // a camera exists: nothing more
    EXPECT_EQ(cameras->GetCameraCount(), before + 1);

    for (int32_t seamless : {0, 1}) {
        SCOPED_TRACE(seamless);
        // The first pass releases the camera made above. The second one needs a new camera,
        // because the release cleared the pointer.
        if (manager->m_camera == nullptr) manager->CreateCamera();
        const int32_t cameraId = manager->m_cameraId;
        manager->m_seamlessExit = seamless;
        // The count before the release is also the index of the request it adds: with 0 pending,
        // the new one is at index 0.
        const uint32_t removals = cameras->GetPendingRemovals();
        manager->ReleaseCamera();
        EXPECT_EQ(manager->m_camera, nullptr);
        EXPECT_EQ(manager->m_cameraId, -1);
        ASSERT_EQ(cameras->GetPendingRemovals(), removals + 1);
        const CameraRequest r = cameras->GetPendingRemoval(removals);
        EXPECT_EQ(r.id, cameraId);
        // The seamless flag is passed on unchanged as the transition of the removal.
        EXPECT_EQ(r.transition, seamless);
        EXPECT_EQ(r.delay, 0);
    }
}

TEST_F(HActCamera, TheCamerasViewsAreHandedBackWithThePlayRecordUntilItIsReleased) {
    Load();
    manager->CreateCamera();
    auto* camera = dynamic_cast<CCameraHAct*>(cameras->FindCamera(manager->m_cameraId));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_record, manager->GetPlayData());
    const int32_t views = manager->m_cameraViews;
    // Creating the camera only asked for the switch, so the camera is not current and builds no
    // view before this update.
    cameras->Update();  // the switch runs and the camera builds its view
    ASSERT_EQ(cameras->GetCurrentCamera(), camera);
    EXPECT_GT(manager->m_cameraViews, views);
    manager->ReleaseCamera();
    // The release only queues the removal, so the camera object still exists here and can be read.
    // Its link to the play data is cut at once, since the play data may go first.
    EXPECT_EQ(camera->m_record, nullptr);
}

// A heat action that starts loading while the last one's camera still runs (a chain) forgets that camera
// without removing it, and the camera no longer hands back the play record that the load destroys.
TEST_F(HActCamera, ALoadLeavesTheLastCameraRunningWithoutItsRecord) {
    Load();
    manager->CreateCamera();
    auto* camera = dynamic_cast<CCameraHAct*>(cameras->FindCamera(manager->m_cameraId));
    ASSERT_NE(camera, nullptr);
    const uint32_t removals = cameras->GetPendingRemovals();
    // Entered a second time with no finish state in between, which is what a chain does.
    manager->EnterLoadState();
    EXPECT_EQ(camera->m_record, nullptr);
    EXPECT_EQ(manager->m_camera, nullptr);
    EXPECT_EQ(manager->m_cameraId, -1);
    EXPECT_EQ(cameras->GetPendingRemovals(), removals);
}

TEST_F(HActCamera, ACameraTheManagerNoLongerHoldsIsForgottenWithoutARemoval) {
    manager->CreateCamera();
    const int32_t id = manager->m_cameraId;
    cameras->RemoveCamera(id, 0);  // dropped by the camera manager meanwhile
    // Read after RemoveCamera, so that the request made there is not taken for one made by the
    // release.
    const uint32_t removals = cameras->GetPendingRemovals();
    manager->ReleaseCamera();
    EXPECT_EQ(cameras->GetPendingRemovals(), removals);
    EXPECT_EQ(manager->m_camera, nullptr);
}

TEST_F(HActCamera, AFirstPersonViewSwitchesBackToThePreviousCameraFirst) {
    const int32_t previous = cameras->GetCurrentCameraId();
    auto* eye = new PlainCamera(kCameraKindFirstPerson);
    const uint32_t eyeId = cameras->AddCamera(eye);
    ASSERT_NE(eyeId, kCameraIdFailure);
    cameras->SwitchNow(int32_t(eyeId), 0);
    ASSERT_EQ(cameras->GetCurrentCamera(), eye);
    // Empties the queue, so that entries 0 and 1 below come from CreateCamera.
    cameras->ClearSwitchQueue();
    manager->CreateCamera();
    ASSERT_GE(cameras->GetPendingSwitches(), 2u);
    // The order matters: the way back to the previous camera is queued ahead of the heat-action
    // camera, so the first-person view is no longer current when the latter takes over.
    EXPECT_EQ(cameras->GetPendingSwitch(0).id, previous);
    EXPECT_EQ(cameras->GetPendingSwitch(1).id, manager->m_cameraId);
}

TEST_F(HActCamera, ARefusedCameraIsDeletedAndTheHeatActionHasNone) {
    while (cameras->GetCameraCount() < kCameraMaxCameras) {
        auto* filler = new PlainCamera(kCameraKindBase);
        // A camera that was accepted belongs to the camera manager. A refused one stays with the
        // caller, which has to delete it, and CreateCamera must do the same below.
        if (cameras->AddCamera(filler) == kCameraIdFailure) {
            delete filler;
            break;
        }
    }
    manager->CreateCamera();  // the refused camera must not leak (checked by the address sanitizer)
    EXPECT_EQ(manager->m_camera, nullptr);
    EXPECT_EQ(manager->m_cameraId, -1);
    // Releasing without a camera has to be harmless, as the heat action runs on without one.
    manager->ReleaseCamera();
    EXPECT_EQ(manager->m_camera, nullptr);
}

TEST_F(HActCamera, TheFinishStateRemovesTheCamera) {
    Load();
    manager->CreateCamera();
    const int32_t id = manager->m_cameraId;
    manager->EnterFinishState();
    EXPECT_EQ(manager->m_camera, nullptr);
    ASSERT_GE(cameras->GetPendingRemovals(), 1u);
    // Looks at the newest request, so the check holds even if others were queued before it.
    EXPECT_EQ(cameras->GetPendingRemoval(cameras->GetPendingRemovals() - 1).id, id);
}

TEST_F(HActCamera, ASeamlessExitHandsTheHeatActionViewToTheGameCamera) {
    auto* game = new PlainCamera(kCameraKindFree);
    ASSERT_NE(cameras->AddCamera(game), kCameraIdFailure);
    for (int32_t seamless : {0, 1}) {
        SCOPED_TRACE(seamless);
        // Values that the heat-action camera does not use, written anew in each pass, so a change
        // in the game camera is certain to come from the hand-over.
        const float before[4] = {9, 9, 9, 0};
        std::memcpy(game->m_eye, before, sizeof before);
        std::memcpy(game->m_target, before, sizeof before);
        Load();
        manager->CreateCamera();
        auto* hact = static_cast<CCameraBase*>(manager->m_camera);
        const float eye[4] = {1, 2, 3, 0}, target[4] = {4, 5, 6, 0};
        std::memcpy(hact->m_eye, eye, sizeof eye);
        std::memcpy(hact->m_target, target, sizeof target);
        manager->m_seamlessExit = seamless;
        manager->EnterFinishState();
        // Without a seamless exit the game camera keeps its 9s. With one it takes the eye (1, 2,
        // 3) and the target (4, 5, 6).
        const float* wantEye = seamless != 0 ? eye : before;
        const float* wantTarget = seamless != 0 ? target : before;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(game->m_eye[k], wantEye[k]) << k;
            EXPECT_EQ(game->m_target[k], wantTarget[k]) << k;
        }
        EXPECT_EQ(manager->m_handOverPending, 0);
    }
}

TEST_F(HActCamera, CommandsReachThePlayDataOnlyWhenThereIsOne) {
    // These four calls come before Load, when GetPlayData has nothing to give, so they must return
    // without touching it.
    manager->JumpToCurrentStep();  // no play data: no jump
    EXPECT_EQ(manager->m_flags & kHActFlagClockJump, 0u);
    manager->SetCameraIndex(3);
    manager->ReleaseFighter(0);
    manager->RunCameraEffects(nullptr);

    Load();
    manager->SetCameraIndex(2);
    EXPECT_EQ(manager->GetPlayData()->cameraIndex, 2);
    EXPECT_EQ(manager->GetPlayData()->chosenCameraIndex, 2);
    // Set away from 0, so that the jump to frame 0 can be seen.
    manager->m_clockNext = 7.0f;
    manager->JumpToCurrentStep();  // without a camera set the current step is frame 0
    EXPECT_NE(manager->m_flags & kHActFlagClockJump, 0u);
    EXPECT_FLOAT_EQ(manager->m_clockNext, 0.0f);
    // The camera's step computes the next frame through the play data's clock.
    manager->m_flags &= ~kHActFlagClockJump;
    // With the jump flag cleared and the manager active, the step advances the clock instead of
    // keeping a chosen frame: from 1.0 it gets to 1.5.
    manager->m_clockCurrent = 1.0f;
    manager->m_active = 1;
    manager->RunCameraStep();
    EXPECT_FLOAT_EQ(manager->m_clockNext, 1.5f);
    // The cut test samples the game's current camera.
    EXPECT_EQ(manager->GetPlayData()->cameraSampler, &HActSampleCurrentCamera);
    // The play data is its own context, so the sampler gets back the record it is called for.
    EXPECT_EQ(manager->GetPlayData()->cameraSamplerContext, manager->GetPlayData());
}

TEST_F(HActCamera, EveryUpdatePassesTheRangeKindToTheRecordedDispatch) {
    // Puts the manager into its first state before the updates are counted. Two updates must then
    // give exactly two dispatches.
    manager->ApplyStateChange();
    manager->Update();
    manager->Update();
    ASSERT_EQ(manager->dispatched.size(), 2u);
    EXPECT_EQ(manager->dispatched[0], kHActEntityKind);
}

TEST_F(HActCamera, DestroyedMidPlayTheManagerTakesItsCaptionCounterQuizAndNoticesDown) {
    for (uint32_t clearFlag : {0u, kHActPlayClearPress}) {
        SCOPED_TRACE(clearFlag);
        // The first pass deletes the manager made in SetUp, so the second one builds its own, with
        // a fresh table.
        if (manager == nullptr) NewManager();
        ASSERT_NE(CreateAction(205, nullptr), nullptr);
        ASSERT_NE(CreateAction(kHActCounterActionId, nullptr), nullptr);
        ASSERT_NE(CreateAction(kHActQuizActionId, nullptr), nullptr);
        Load();
        // Must follow Load, which builds the play data that holds these flags.
        manager->GetPlayData()->flags |= clearFlag;
        zelk_test::TestPressNotice press;
        press.ShowOne();
        delete manager;
        // Cleared so that neither the next pass nor TearDown uses the deleted manager.
        manager = nullptr;
        EXPECT_EQ(actions->GetById(205), nullptr);  // at once
        EXPECT_EQ(actions->GetById(kHActCounterActionId), nullptr);
        EXPECT_EQ(actions->GetById(kHActQuizActionId), nullptr);
        // The notice goes only when the play data carries the clear flag. The three actions above
        // go in both cases.
        EXPECT_EQ(press.Cleared(), clearFlag != 0);
        // Works off the pending destructions before the next pass creates actions with the same
        // ids.
        actions->FlushDestroyQueue();
    }
}

}  // namespace manager_camera_test
}  // namespace

/*
 * Drives the shell's free functions for the pre-battle cameras, system dialogs and text input
 * popup, which take no object and find their actions through the global action manager. The tests
 * create actions by id, set their fields directly, call a function and then read the fields or the
 * camera manager's pending switches. Where both an automatic and a motion camera exist, the camera
 * queries and playback calls go to the automatic one. The install queries at the end need no
 * manager at all.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/app/shell_facade.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_common_popup.h"
#include "src/file/load_game.h"

namespace {

class ShellFacade : public ::testing::Test {
protected:
    // The global has to be set before the first CreateAction: that call names no manager, yet its
    // actions are found in this one.
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
    }
    void TearDown() override {
        // The actions go while their manager is still alive and published; only then is the
        // manager deleted and the global cleared.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
    }
    // The newest pending switch request (id -1 when none).
    CameraRequest LastSwitch() const {
        // The count is unsigned, so n - 1 would wrap round when nothing is pending. Index 0 is
        // asked for instead.
        const uint32_t n = cameras->GetPendingSwitches();
        return cameras->GetPendingSwitch(n == 0 ? 0 : n - 1);
    }
    // Creates an action and checks its class. ASSERT cannot be used in a function that returns a
    // value, so a failure is recorded and null comes back.
    template <class T>
    T* Make(int32_t id) {
        T* action = dynamic_cast<T*>(CreateAction(id, nullptr));
        EXPECT_NE(action, nullptr) << id;
        return action;
    }
    // A motion camera action whose camera is registered, at frame `frame` of `end`.
    CActionPreBtlCamMotion* MakeMotion(float frame, float end, CCameraMotion** cameraOut = nullptr) {
        auto* motion = Make<CActionPreBtlCamMotion>(kPreBattleMotionCameraId);
        auto* camera = new CCameraMotion();
        camera->m_frame = frame;
        camera->m_endFrame = end;
        // The id returned by AddCamera is the only link between the action and its camera; the
        // queries go through it.
        motion->m_cameraId = static_cast<int32_t>(cameras->AddCamera(camera));
        if (cameraOut != nullptr) *cameraOut = camera;
        return motion;
    }
    CActionManager* manager = nullptr;
    CActionCameraManager* cameras = nullptr;
};

// With no camera the answers let a waiting caller go on: not active, yet finished and free to end.
// A time of -1 marks that there is nothing to measure.
TEST_F(ShellFacade, WithoutACameraTheDefaultsAnswer) {
    EXPECT_FALSE(PreBattleCameraIsActive());
    EXPECT_TRUE(PreBattleCameraIsFinished());
    EXPECT_FALSE(PreBattleCameraIsCurrent());
    EXPECT_TRUE(PreBattleCameraMayEnd());
    EXPECT_EQ(PreBattleCameraTime(), -1.0f);
    EXPECT_EQ(PreBattleCameraTime2(), -1.0f);
    PreBattleCameraReset();
    PreBattleCameraActivate();
    PreBattleCameraUpdate();
    PreBattleCameraPlaceAtPlayer();
    PreBattleCameraReleaseMotion(0, 0);
    // Activate found no camera, so it must not have queued a switch.
    EXPECT_EQ(cameras->GetPendingSwitches(), 0u);
    CreateAction(kPreBattleConnectCameraId, nullptr);
    PreBattleCameraEnd();  // nothing to end: the connect camera stays
    EXPECT_NE(manager->GetById(kPreBattleConnectCameraId), nullptr);
}

TEST_F(ShellFacade, EndDestroysBothCamerasAndTheirHelpers) {
    for (int32_t id : {154, 155, 156, 157, 158}) CreateAction(id, nullptr);
    EXPECT_TRUE(PreBattleCameraIsActive());
    EXPECT_FALSE(PreBattleCameraIsFinished());
    PreBattleCameraEnd();
    // Checked straight after the call, so the actions must be gone at once and not at a later
    // update.
    for (int32_t id : {154, 155, 156, 157, 158}) EXPECT_EQ(manager->GetById(id), nullptr) << id;
}

TEST_F(ShellFacade, AutoCameraIsPreferredOverTheMotionCamera) {
    CCameraMotion* motionCamera = nullptr;
    // The motion camera would answer 10 and 60, values that differ from the automatic camera's, so
    // each check shows which of the two replied.
    MakeMotion(10.0f, 60.0f, &motionCamera);
    auto* autoCamera = Make<CActionPreBtlCamAuto>(kPreBattleAutoCameraId);
    autoCamera->m_time = 4500;
    autoCamera->m_cameraId = static_cast<int32_t>(cameras->AddCamera(new CCameraStatic()));

    // The automatic camera counts in hundredths: 4500 reads as 45.0, and its full length of 9000
    // as 90.0.
    EXPECT_FLOAT_EQ(PreBattleCameraTime(), 45.0f);
    EXPECT_FLOAT_EQ(PreBattleCameraTime2(), 90.0f);
    EXPECT_FALSE(PreBattleCameraIsFinished());
    // Existing is not enough to be current; the manager's current camera must be the one this
    // action refers to.
    EXPECT_FALSE(PreBattleCameraIsCurrent());
    cameras->SetCurrentCamera(autoCamera->m_cameraId);
    EXPECT_TRUE(PreBattleCameraIsCurrent());

    PreBattleCameraUpdate();  // the automatic shot advances 50 units a frame while its camera is current
    EXPECT_EQ(autoCamera->m_time, 4550);
    // The motion camera's frame stays at 10 throughout, as neither the update nor the reset below
    // may touch the camera that was passed over.
    EXPECT_EQ(motionCamera->m_frame, 10.0f);

    PreBattleCameraActivate();
    EXPECT_EQ(LastSwitch().id, autoCamera->m_cameraId);
    EXPECT_EQ(LastSwitch().transition, 1);

    // Reaching the end exactly already counts as finished.
    autoCamera->m_time = 9000;
    EXPECT_TRUE(PreBattleCameraIsFinished());
    PreBattleCameraReset();
    EXPECT_EQ(autoCamera->m_time, 0);
    EXPECT_EQ(motionCamera->m_frame, 10.0f);
}

// The completion the camera action's skip rule reads, and the skip that puts the running camera at its end
// (the auto camera first, else the motion camera).
TEST_F(ShellFacade, CompletionAndSkipFollowTheRunningCamera) {
    // -1 means that no camera runs, which differs from 0, a camera at its start.
    EXPECT_EQ(PreBattleCameraCompletion(), -1);
    PreBattleCameraSkip();  // nothing runs: nothing happens

    CCameraMotion* motionCamera = nullptr;
    MakeMotion(15.0f, 60.0f, &motionCamera);
    // Completion is a percentage: 15 of 60 frames is 25, and below 4500 of 9000 is 50.
    EXPECT_EQ(PreBattleCameraCompletion(), 25);
    auto* autoCamera = Make<CActionPreBtlCamAuto>(kPreBattleAutoCameraId);
    autoCamera->m_time = 4500;
    EXPECT_EQ(PreBattleCameraCompletion(), 50);
    PreBattleCameraSkip();
    EXPECT_EQ(PreBattleCameraCompletion(), 100);
    EXPECT_TRUE(PreBattleCameraIsFinished());
    EXPECT_EQ(motionCamera->m_frame, 15.0f);  // the auto camera was the one skipped
    // With the automatic camera gone, the next skip falls to the motion camera and moves it from
    // 15 to its end frame, 60.
    autoCamera->DestroyNow();
    PreBattleCameraSkip();
    EXPECT_EQ(motionCamera->m_frame, 60.0f);
    EXPECT_EQ(PreBattleCameraCompletion(), 100);
}

// A motion camera whose camera is not registered has no known length: it counts as complete.
TEST_F(ShellFacade, AMotionCameraWithoutItsCameraCountsAsComplete) {
    Make<CActionPreBtlCamMotion>(kPreBattleMotionCameraId);
    EXPECT_EQ(PreBattleCameraCompletion(), 100);
}

TEST_F(ShellFacade, MotionCameraAnswersThroughItsRegisteredCamera) {
    CCameraMotion* camera = nullptr;
    CActionPreBtlCamMotion* motion = MakeMotion(12.5f, 60.0f, &camera);
    // The motion camera reports its frames unscaled, unlike the automatic one, which divides by
    // 100.
    EXPECT_FLOAT_EQ(PreBattleCameraTime(), 12.5f);
    EXPECT_FLOAT_EQ(PreBattleCameraTime2(), 60.0f);
    EXPECT_FALSE(PreBattleCameraIsFinished());
    cameras->SetCurrentCamera(motion->m_cameraId);
    EXPECT_TRUE(PreBattleCameraIsCurrent());
    PreBattleCameraUpdate();  // becoming current restarted playback; without a loaded path it holds
    EXPECT_EQ(camera->m_frame, 0.0f);
    PreBattleCameraReset();
    EXPECT_EQ(camera->m_frame, 0.0f);
    camera->m_frame = 60.0f;
    EXPECT_TRUE(PreBattleCameraIsFinished());

    // A camera id the manager does not hold: not registered.
    motion->m_cameraId = 200;
    EXPECT_EQ(PreBattleCameraTime(), -1.0f);
    EXPECT_EQ(PreBattleCameraTime2(), -1.0f);
    // An unregistered motion camera is not finished here, although the test above expects a
    // completion of 100 for one without its camera. The two answers cannot be derived from each
    // other.
    EXPECT_FALSE(PreBattleCameraIsFinished());
    EXPECT_FALSE(PreBattleCameraIsCurrent());
    // Both calls must cope with an id that leads to no camera; returning is all that is asked of
    // them.
    PreBattleCameraReset();
    PreBattleCameraUpdate();
}

TEST_F(ShellFacade, ActivatingTheMotionCameraTurnsTheCurrentCameraByTheOpponentCount) {
    struct Case {
        int32_t opponents;  // -1: no fighter manager
        int32_t turn;
    };
    // Only a fighter manager with no opponent or one gives the side turn. Two or more opponents,
    // or no manager at all, give 0.
    const Case cases[] = {{-1, 0}, {0, kPreBattleSideTurn}, {1, kPreBattleSideTurn}, {2, 0}, {5, 0}};
    for (const Case& c : cases) {
        // Each case needs fresh managers, or the fighter manager of the last one would remain. The
        // calls stay paired: the first TearDown ends the fixture's own SetUp, and the fixture's
        // final TearDown ends the last one here.
        TearDown();
        SetUp();
        CActionPreBtlCamMotion* motion = MakeMotion(0.0f, 60.0f);
        auto* free = new CCameraFree();
        cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(free)));
        // Starts at a yaw that no case expects, so a turn of 0 has to be written to pass.
        free->m_yaw = -1;
        // Sets the highest bits, one per opponent: 2 gives ~0u << 30 = 0xC0000000. Zero is handled
        // apart because shifting a 32-bit value by 32 is undefined.
        if (c.opponents >= 0)
            Make<CActionFighterManager>(kFighterManagerId)->activeOpponentMask =
                c.opponents > 0 ? ~0u << (32 - c.opponents) : 0u;

        PreBattleCameraActivate();
        EXPECT_EQ(LastSwitch().id, motion->m_cameraId) << c.opponents;
        EXPECT_EQ(LastSwitch().transition, 1);
        EXPECT_EQ(LastSwitch().delay, 0);
        // Without a player fighter the turn is used as the yaw itself.
        EXPECT_EQ(static_cast<int16_t>(free->m_yaw), c.turn) << c.opponents;
    }
}

TEST_F(ShellFacade, MotionCameraMayEndWithoutAnArchiveOfItsOwnOrWithItsPreloader) {
    CActionPreBtlCamMotion* motion = MakeMotion(0.0f, 60.0f);
    EXPECT_TRUE(PreBattleCameraMayEnd());  // no archive of its own: nothing to wait for
    CreateAction(kPreBattleCameraPreloaderId, nullptr);
    EXPECT_TRUE(PreBattleCameraMayEnd());
    manager->GetById(kPreBattleCameraPreloaderId)->DestroyNow();

    // Released and forgotten: nothing left to wait for. The auto camera does not take this over.
    Make<CActionPreBtlCamAuto>(kPreBattleAutoCameraId);
    // An automatic camera exists by now, yet the release must still reach the motion camera,
    // unlike the calls that prefer the automatic one.
    PreBattleCameraReleaseMotion(1, 2);
    EXPECT_EQ(motion->m_ownArchive, nullptr);
    EXPECT_TRUE(PreBattleCameraMayEnd());
}

TEST_F(ShellFacade, PlacingAtThePlayerNeedsACurrentMission) {
    CActionPreBtlCamMotion* motion = MakeMotion(0.0f, 60.0f);
    // 7 and 99 are marks: if the placing wrote anything without a mission, they would change.
    motion->m_origin[0] = 7.0f;
    motion->m_heading = 99;
    PreBattleCameraPlaceAtPlayer();  // no mission is running
    EXPECT_EQ(motion->m_origin[0], 7.0f);
    EXPECT_EQ(motion->m_heading, 99);
}

TEST_F(ShellFacade, SystemDialogsOpenTheLoadGameScreenOrACommonPopup) {
    // Runs from one below the first row to one past the last, so both ends outside the table are
    // tried. These must open nothing and still return 0.
    for (int32_t index = -1; index <= kSystemDialogRowCount; ++index) {
        // Starting afresh keeps a screen opened for one index from being found under the next.
        TearDown();
        SetUp();
        EXPECT_EQ(ShowSystemDialog(index), 0);
        auto* loadGame = dynamic_cast<CActionLoadGame*>(manager->GetById(kLoadGameScreenId));
        auto* popup = dynamic_cast<CActionCommonPopup*>(manager->GetById(kCommonPopupId));
        // Rows 6 and 7 open the same screen in the same mode and differ only in the decoration.
        if (index == 6 || index == 7) {
            ASSERT_NE(loadGame, nullptr) << index;
            EXPECT_TRUE(loadGame->m_begun);
            EXPECT_EQ(loadGame->GetMode(), 1);
            EXPECT_EQ(loadGame->GetDecoration(), index == 7 ? 1 : 0);
        } else {
            EXPECT_EQ(loadGame, nullptr) << index;
        }
        if (index == 8 || index == 9) {
            ASSERT_NE(popup, nullptr) << index;
            // For rows 8 and 9 the popup's kind is the row index itself, so renumbering the rows
            // would change which popup appears.
            EXPECT_EQ(popup->m_kind, index);
            EXPECT_EQ(popup->m_value, 0);
            EXPECT_EQ(popup->m_openFlags, 0);
        } else {
            EXPECT_EQ(popup, nullptr) << index;
        }
    }
}

TEST_F(ShellFacade, TextInputPopupShowsBothTextsAndTakesTwelveCharacters) {
    // Sixteen bytes leave room for the twelve characters and their terminator.
    char out[16] = {};
    OpenTextInputPopup("Name", "Enter a name", out);
    auto* popup = dynamic_cast<CActionCommonPopup*>(manager->GetById(kCommonPopupId));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, kPopupTextInputKind);
    EXPECT_EQ(popup->m_value, 2);
    EXPECT_EQ(popup->m_openFlags, 7);
    EXPECT_EQ(popup->m_state, 22u);
    EXPECT_STREQ(popup->m_text[0], "Name");
    EXPECT_STREQ(popup->m_text[1], "Enter a name");
    // The popup holds the address of the caller's buffer, not a copy of it.
    EXPECT_EQ(popup->m_result, out);
    EXPECT_EQ(popup->m_maxLength, 12);
}

// No fixture is used, so these answers must not depend on an action manager. The service pointer
// is null even though the install counts as complete.
TEST(InstallState, EverythingCountsAsInstalled) {
    EXPECT_TRUE(IsInstallComplete());
    EXPECT_FALSE(IsInstallServiceBusy());
    EXPECT_EQ(GetInstallService(), nullptr);
}

}  // namespace

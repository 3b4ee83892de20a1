/*
 * Checks how the game loop's state words serve save requests, quitting and posted messages, and
 * when losing the window focus may pause the game. The SystemState tests share the global
 * g_SystemState: setters raise bits in its request, current and pending words, and
 * ServiceSaveRequest, called once per simulated frame, takes them further. The last two FocusPause
 * tests set up a running loop, a current mission and an action manager, then ask
 * IsPauseOnFocusLossAllowed. All of this is global, so it is put back before the next test runs.
 */
#include <gtest/gtest.h>

#include "src/sound/sound_system.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/app/game_loop.h"
#include "src/app/startup.h"
#include "src/action/action_camera.h"
#include "src/action/action_root.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/main/system_state.h"
#include "src/save_data/save_data.h"

namespace {

class SystemState : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test, because g_SystemState outlives the fixture. The message
    // fields, the quit request and the alternate mode are cleared by hand next to
    // ClearSystemState, and the full mask with false lowers all 32 request bits.
    static void Reset() {
        std::memset(g_SystemState.messageText, 0, sizeof g_SystemState.messageText);  // a posted message
        g_SystemState.messageValue = 0;
        ClearSystemState();
        g_SystemState.quitRequest = 0;
        g_SystemState.alternateMode = 0;
        SetSystemRequestBits(0xFFFFFFFF, false);
    }
};

// One call serves one request and returns its kind, so two raised bits need two frames: 0, then 1,
// then -1 when nothing is left. Serving a request also lowers its bit, which is why the request
// word reads 0 at the end and the write count stays at 2.
TEST_F(SystemState, BothSaveRequestsAreServedInTwoFramesKindZeroFirst) {
    CSaveData* saveData = new CSaveData();
    g_pSaveData = saveData;
    SetSystemRequestBits(kSaveRequestKind0 | kSaveRequestKind1, true);
    EXPECT_EQ(ServiceSaveRequest(), 0);
    EXPECT_EQ(saveData->m_slotWriteCount, 1u);
    EXPECT_EQ(saveData->m_lastSlotWriteKind, 0);
    EXPECT_EQ(ServiceSaveRequest(), 1);
    EXPECT_EQ(saveData->m_slotWriteCount, 2u);
    EXPECT_EQ(saveData->m_lastSlotWriteKind, 1);
    EXPECT_EQ(ServiceSaveRequest(), -1);
    EXPECT_EQ(saveData->m_slotWriteCount, 2u);
    EXPECT_EQ(GetSystemRequestBits(0xFFFFFFFF), 0u);
    g_pSaveData = nullptr;
    delete saveData;
}

TEST_F(SystemState, PendingStateTakesEffectAtTheNextFrame) {
    SetPendingSystemStateBits(0x4, true);
    EXPECT_EQ(TestSystemStateFlags(0x4), 0u);
    // The same per-frame call that serves saves also carries the pending word into the current
    // one. No save request is raised here, so that step does not depend on one.
    ServiceSaveRequest();
    EXPECT_EQ(TestSystemStateFlags(0x4), 0x4u);
}

// Being ready takes both a request and no blocking bit. The mask 0x3E covers bits 1 to 5: 0x2 lies
// inside it and holds the quit back, while 0x40 is bit 6 and does not.
TEST_F(SystemState, QuitWaitsForBlockingStateBits) {
    EXPECT_FALSE(IsQuitReady());
    SetSystemStateBits(0x2, true);
    RequestQuit();
    EXPECT_TRUE(IsQuitRequested());
    EXPECT_FALSE(IsQuitReady());
    SetSystemStateBits(0x2, false);
    SetSystemStateBits(0x40, true);  // outside 0x3E
    EXPECT_TRUE(IsQuitReady());
}

TEST_F(SystemState, AlternateModeLeavesBit0x80OutOfTests) {
    SetSystemStateBits(0x80, true);
    EXPECT_EQ(TestSystemStateFlags(kSystemPauseMask), 0x80u);
    SetSystemAlternateMode(1);
    EXPECT_EQ(TestSystemStateFlags(kSystemPauseMask), 0u);
}

// The sound layer's system pause goes with its state bits: the categories pause and resume with them.
TEST_F(SystemState, SoundPauseRaisesAndLowersItsBitsInBothWords) {
    const SoundSystemRecord saved = g_SoundSystem;
    // The test starts from an empty record and puts the saved one back at the end. The checks in
    // between are EXPECTs, which do not leave the test early, so the restore is reached.
    g_SoundSystem = SoundSystemRecord{};
    EnterSoundSystemPause();
    EXPECT_EQ(g_SystemState.current & kSoundPauseStateBits, kSoundPauseStateBits);
    EXPECT_EQ(g_SystemState.pending & kSoundPauseStateBits, kSoundPauseStateBits);
    EXPECT_TRUE(g_SoundSystem.categoriesPaused);
    LeaveSoundSystemPause();
    // OR-ing the words gives 0 only when both are empty, so one check covers current and pending.
    EXPECT_EQ(g_SystemState.current | g_SystemState.pending, 0u);
    EXPECT_FALSE(g_SoundSystem.categoriesPaused);
    g_SoundSystem = saved;
}

// The hard-disk check and the shell read one status word.
TEST_F(SystemState, TheStatusQueriesReadTheStorageState) {
    const int32_t saved = g_StorageState;
    g_StorageState = 4;
    EXPECT_TRUE(IsSystemStatus4());
    EXPECT_FALSE(IsSystemStatus2());
    g_StorageState = saved;
}

TEST_F(SystemState, PostedMessageIsKeptWithItsBits) {
    PostSystemMessage("SAVE", 7);
    EXPECT_EQ(GetSystemRequestBits(kMessageRequestBits), kMessageRequestBits);
    EXPECT_STREQ(g_SystemState.messageText, "SAVE");
    EXPECT_EQ(g_SystemState.messageValue, 7);
}

// Both calls are refused, but the argument 1 also leaves the request in
// g_DeferredFocusPauseRequest, whereas 0 leaves nothing behind.
TEST(FocusPause, RefusedWithoutAMissionAndRecordedAsDeferred) {
    ResetFrameTickState();
    EXPECT_FALSE(IsPauseOnFocusLossAllowed(0));
    EXPECT_EQ(g_DeferredFocusPauseRequest, 0u);
    EXPECT_FALSE(IsPauseOnFocusLossAllowed(1));
    EXPECT_EQ(g_DeferredFocusPauseRequest, 1u);
    ResetFrameTickState();
}

// In a battle mission (attribute bit 30) the focus pause also waits for the camera to leave its special
// mode and, while a heat action runs, allows only the mission types 401 to 414.
TEST(FocusPause, BattleMissionsWaitForTheCameraAndHeatActions) {
    struct Case {
        uint32_t attributes;
        int32_t cameraMode;  // -1: no camera action
        bool heatAction;
        int32_t missionKind;
        bool allowed;
    };
    // 0xBFFFFFFF is 0xFFFFFFFF without bit 30, so camera mode 1 or a heat action no longer matters
    // there. With the bit set, modes 1 and 2 refuse while 0 and 3 allow. Kinds 401 and 414 are the
    // inclusive ends of the allowed range, and 415 is the first one past it.
    const Case cases[] = {
        {0xFFFFFFFFu, -1, false, 200, true}, {0xFFFFFFFFu, 0, false, 200, true},
        {0xFFFFFFFFu, 1, false, 200, false}, {0xFFFFFFFFu, 2, false, 200, false},
        {0xFFFFFFFFu, 3, false, 200, true},  {0xBFFFFFFFu, 1, false, 200, true},
        {0xFFFFFFFFu, -1, true, 200, false}, {0xFFFFFFFFu, -1, true, 401, true},
        {0xFFFFFFFFu, -1, true, 414, true},  {0xFFFFFFFFu, -1, true, 415, false},
        {0xBFFFFFFFu, -1, true, 200, true},
    };
    ResetFrameTickState();
    ScreenFadeReset();
    g_pActionManager = new CActionManager();
    g_LoopRunning.store(1);
    CMission mission;
    // The global points at a local object, so it has to be cleared before this test returns.
    CurrentMissionStandIn = &mission;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attributes << std::dec << " camera " << c.cameraMode
                                        << " heat " << c.heatAction << " kind " << c.missionKind);
        MissionAttributeStandIn = c.attributes;
        mission.m_kind = c.missionKind;
        CActionBase* camera = nullptr;
        if (c.cameraMode >= 0) {
            camera = CreateAction(kCameraActionId, nullptr);
            // CreateAction hands back the base type; the checked cast proves the real type before
            // the static_cast below writes to a member of it.
            ASSERT_NE(dynamic_cast<CActionCamera*>(camera), nullptr);
            static_cast<CActionCamera*>(camera)->m_mode = c.cameraMode;
        }
        CActionBase* hact = nullptr;
        if (c.heatAction) {
            hact = CreateAction(kHActManagerActionId, nullptr);
            ASSERT_NE(dynamic_cast<CActionHActManager*>(hact), nullptr);
            static_cast<CActionHActManager*>(hact)->m_state = 3;
        }
        EXPECT_EQ(IsPauseOnFocusLossAllowed(0), c.allowed);
        // Destroyed within the round, since a later case with camera mode -1 or no heat action
        // relies on finding neither.
        if (camera != nullptr) camera->DestroyNow();
        if (hact != nullptr) hact->DestroyNow();
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
    CurrentMissionStandIn = nullptr;
    g_LoopRunning.store(0);
    // The actions are destroyed while their manager still exists, and the pointer is nulled after
    // the delete so that nothing later follows it.
    g_pActionManager->DestroyAll();
    delete g_pActionManager;
    g_pActionManager = nullptr;
    ResetFrameTickState();
}

}  // namespace

namespace {

// The pause root lives on between openings: the focus pause waits only while the pause menu is open.
TEST(FocusPause, WaitsWhileThePauseMenuIsOpenNotForTheIdlePauseRoot) {
    ResetFrameTickState();
    ScreenFadeReset();
    g_pActionManager = new CActionManager();
    g_LoopRunning.store(1);
    CMission mission;
    mission.m_kind = 200;
    CurrentMissionStandIn = &mission;
    // With bit 30 clear the battle mission rule is out of play, which leaves the pause menu as the
    // thing that changes the answer.
    MissionAttributeStandIn = 0;
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(IsPauseOnFocusLossAllowed(0));
    root->Open();
    EXPECT_FALSE(IsPauseOnFocusLossAllowed(0));
    root->RequestClose();
    // Closing may take some updates after the request. The limit of three makes a menu that stays
    // open fail the next check instead of looping forever.
    for (int i = 0; i < 3 && root->IsOpen(); ++i) root->Update();
    ASSERT_FALSE(root->IsOpen());
    EXPECT_TRUE(IsPauseOnFocusLossAllowed(0));
    MissionAttributeStandIn = 0xFFFFFFFFu;
    CurrentMissionStandIn = nullptr;
    g_LoopRunning.store(0);
    g_pActionManager->DestroyAll();
    delete g_pActionManager;
    g_pActionManager = nullptr;
    ResetFrameTickState();
}

}  // namespace

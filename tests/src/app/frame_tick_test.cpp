#include <gtest/gtest.h>

#include "engine/input/input_listener.h"
#include "engine/input/input_window.h"
#include "engine/system/engine_start.h"
#include "platform/window/control.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/app/game_loop.h"
#include "src/app/message_ring.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/file/file_manager.h"
#include "src/main/system_state.h"
#include "src/menu/popup.h"
#include "src/menu/select_pause.h"
#include "src/sound/sound_system.h"

namespace {

constexpr const char* kFolders[kInputFolderNameCount] = {"Orvo", "Varnel4"};

// One frame tick after another, with an action manager, the input objects and the input device manager.
class FrameTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::engine_start(kEngineStartScratch);
        ResetFrameTickState();
        ResetWindowState();
        g_InputWindowRecord = InputWindowRecord{};
        InputSystemInit(kFolders, kInputFolderNameCount, nullptr, nullptr, 1);
        g_pInputDeviceManager = new CActInputDeviceManager();
        g_pActionManager = new CActionManager();
    }
    void TearDown() override {
        g_pActionManager->DestroyAll();
        delete g_pActionManager;
        g_pActionManager = nullptr;
        delete g_pInputDeviceManager;
        g_pInputDeviceManager = nullptr;
        InputSystemEnd();
        ResetFrameTickState();
        ResetWindowState();
        g_SoundSystem = SoundSystemRecord{};
        plat::window::control().reset();  // the ticks counted presented frames
        vqd::engine_stop();
    }
    static CActionCommonPopup* Popup(int32_t id) {
        return dynamic_cast<CActionCommonPopup*>(g_pActionManager->GetById(id));
    }
};

TEST_F(FrameTickTest, ReadsTheMouseAndDevicesOnlyWhileActiveAndNotSizing) {
    struct Case {
        uint32_t active;
        uint8_t sizeMove;
        uint32_t wantReads;
    };
    constexpr Case kCases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
    for (const Case& c : kCases) {
        g_InputWindowRecord = InputWindowRecord{};
        g_AppActive = c.active;
        g_SizeMoveCopy.store(c.sizeMove);
        const uint32_t pre = g_pInputDeviceManager->m_preUpdates, post = g_pInputDeviceManager->m_postUpdates;
        FrameTick();
        EXPECT_EQ(g_InputWindowRecord.mouseUpdates, c.wantReads) << c.active << int(c.sizeMove);
        EXPECT_EQ(g_InputWindowRecord.deviceUpdates, c.wantReads);
        EXPECT_EQ(g_InputWindowRecord.mouseButtonUpdates, c.wantReads);
        // The input device manager runs around every frame.
        EXPECT_EQ(g_pInputDeviceManager->m_preUpdates, pre + 1);
        EXPECT_EQ(g_pInputDeviceManager->m_postUpdates, post + 1);
    }
}

TEST_F(FrameTickTest, AFocusLossOpensOneFocusPausePopupUntilItCloses) {
    g_FocusPauseRequest = 1;
    FrameTick();
    CActionCommonPopup* popup = Popup(244);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, 18);
    EXPECT_EQ(popup->m_openFlags, 7);
    EXPECT_EQ(g_FocusLossPopup, popup);
    EXPECT_EQ(g_NoFocusPopupFlag, 0u);
    EXPECT_EQ(g_FocusPauseRequest.load(), 0u);
    // A second loss while it is open opens nothing more.
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_EQ(g_FocusLossPopup, popup);
    // The popup reports its close through the flag; the frame forgets it.
    g_NoFocusPopupFlag = 1;
    FrameTick();
    EXPECT_EQ(g_FocusLossPopup, nullptr);
}

TEST_F(FrameTickTest, ABusySelectPauseScreenTakesTheRequestWithoutAPopup) {
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    select->m_busy = 1;
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_EQ(Popup(244), nullptr);
    EXPECT_EQ(g_FocusPauseRequest.load(), 0u);
    select->m_busy = 0;
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_NE(Popup(244), nullptr);
}

TEST_F(FrameTickTest, ARefusedPauseStaysDeferredWhileItIsNotAllowed) {
    // Without a current mission the pause is never allowed: the deferred request waits and opens nothing.
    g_DeferredFocusPauseRequest = 1;
    FrameTick();
    EXPECT_EQ(Popup(244), nullptr);
    EXPECT_EQ(g_DeferredFocusPauseRequest.load(), 1u);
}

// A pad unplugged while a common popup is open: the pad-lost popup waits 60 frames after the last common
// popup has gone, then opens once with kind 24.
TEST_F(FrameTickTest, PadLostPopupWaitsSixtyFramesAfterTheLastCommonPopup) {
    g_pInputPadMonitor->connectedPads = 1;
    FrameTick();
    CActionBase* other = PushMenuAction(244, nullptr, 1);
    ASSERT_NE(other, nullptr);
    g_pInputPadMonitor->connectedPads = 0;
    g_pInputPadMonitor->notice = 1;  // the monitor keeps telling while no pad is back
    FrameTick();
    EXPECT_EQ(g_PadGraceCountdown, 60);
    other->DestroyNow();
    int frames = 0;
    while (Popup(247) == nullptr && frames < 200) {
        FrameTick();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    ASSERT_NE(Popup(247), nullptr);
    EXPECT_EQ(Popup(247)->m_kind, 24);
    EXPECT_EQ(g_PadPopupShown, 1);
    // Held: no second popup while it is open.
    FrameTick();
    EXPECT_EQ(g_PadLostPopup, Popup(247));
}

TEST_F(FrameTickTest, AWatchedSlotLossResetsThatSlotOnceThePopupIsUp) {
    g_PadGraceCountdown = 0;
    g_pInputPadMonitor->watch = 1;
    g_pInputPadMonitor->slotLost[1] = 1;
    FrameTick();
    ASSERT_NE(Popup(247), nullptr);
    EXPECT_EQ(g_pInputPadMonitor->slotLost[1], 0);
    EXPECT_EQ(g_pInputPadMonitor->watch, 0);
    EXPECT_EQ(g_PadRestorePending, 1);
    EXPECT_EQ(g_pInputKeyboard.load()->m_slotWords[1][0], -1);
    EXPECT_EQ(g_pInputKeyboard.load()->m_slotWords[1][1], -1);
    EXPECT_EQ(g_pInputKeyboard.load()->m_keyMapDirty, 1);
    // The popup finishes: watching starts again.
    Popup(247)->DestroyNow();
    FrameTick();
    EXPECT_EQ(g_PadLostPopup, nullptr);
    EXPECT_EQ(g_pInputPadMonitor->watch, 1);
    EXPECT_EQ(g_PadRestorePending, 0);
}

TEST_F(FrameTickTest, FocusPauseHoldsAndReleasesOnlyItsOwnVoicePause) {
    PauseForFocusLoss(1);
    EXPECT_TRUE(g_SoundSystem.categoriesPaused);
    EXPECT_TRUE(g_SoundSystem.streamsPaused);
    EXPECT_TRUE(SoundVoiceIsPaused());
    PauseForFocusLoss(0);
    EXPECT_FALSE(g_SoundSystem.categoriesPaused);
    EXPECT_FALSE(SoundVoiceIsPaused());
    // A voice pause taken by someone else outlives the focus pause.
    SoundVoiceSetPaused(true);
    PauseForFocusLoss(1);
    PauseForFocusLoss(0);
    EXPECT_TRUE(SoundVoiceIsPaused());
}

TEST_F(FrameTickTest, TheLastPassDrainsTheFileRequestsAndStopsTheSound) {
    CFileManager files(kFileManagerRequestCount);
    files.m_activeRequests = 3;
    g_pFileManager = &files;
    g_GameQuitFlag = 1;  // the loop ends on its first record
    QueueWindowMessage(0, 0, 0, 0);
    GameLoop();
    EXPECT_EQ(files.m_activeRequests, 0);
    EXPECT_EQ(files.m_cancelled, 3);
    EXPECT_EQ(g_SoundSystem.stopAllCalls, 1u);
    EXPECT_TRUE(IsQuitRequested());
    g_pFileManager = nullptr;
    g_SystemState.quitRequest = 0;
    g_PumpStop.store(0);
}

}  // namespace

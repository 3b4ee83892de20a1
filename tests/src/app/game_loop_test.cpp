#include <gtest/gtest.h>

#include "src/app/game_loop.h"
#include "src/main/system_state.h"
#include "src/save_data/save_data.h"

namespace {

class SystemState : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ClearSystemState();
        g_SystemState.quitRequest = 0;
        g_SystemState.alternateMode = 0;
        SetSystemRequestBits(0xFFFFFFFF, false);
    }
};

TEST_F(SystemState, BothSaveRequestsAreServedInTwoFramesKindZeroFirst) {
    CSaveData* saveData = new CSaveData();
    g_pSaveData = saveData;
    SetSystemRequestBits(kSaveRequestKind0 | kSaveRequestKind1, true);
    EXPECT_EQ(ServiceSaveRequest(), 0);
    EXPECT_EQ(saveData->m_slotWrites, (std::vector<int32_t>{0}));
    EXPECT_EQ(ServiceSaveRequest(), 1);
    EXPECT_EQ(saveData->m_slotWrites, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ServiceSaveRequest(), -1);
    EXPECT_EQ(saveData->m_slotWrites.size(), 2u);
    EXPECT_EQ(GetSystemRequestBits(0xFFFFFFFF), 0u);
    g_pSaveData = nullptr;
    delete saveData;
}

TEST_F(SystemState, PendingStateTakesEffectAtTheNextFrame) {
    SetPendingSystemStateBits(0x4, true);
    EXPECT_EQ(TestSystemStateFlags(0x4), 0u);
    ServiceSaveRequest();
    EXPECT_EQ(TestSystemStateFlags(0x4), 0x4u);
}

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

TEST_F(SystemState, SoundPauseRaisesAndLowersItsBitsInBothWords) {
    EnterSoundSystemPause();
    EXPECT_EQ(g_SystemState.current & kSoundPauseStateBits, kSoundPauseStateBits);
    EXPECT_EQ(g_SystemState.pending & kSoundPauseStateBits, kSoundPauseStateBits);
    LeaveSoundSystemPause();
    EXPECT_EQ(g_SystemState.current | g_SystemState.pending, 0u);
}

TEST_F(SystemState, PostedMessageIsKeptWithItsBits) {
    PostSystemMessage("SAVE", 7);
    EXPECT_EQ(GetSystemRequestBits(kMessageRequestBits), kMessageRequestBits);
    EXPECT_STREQ(g_SystemState.messageText, "SAVE");
    EXPECT_EQ(g_SystemState.messageValue, 7);
}

TEST(FocusPause, RefusedWithoutAMissionAndRecordedAsDeferred) {
    ResetFrameTickState();
    EXPECT_FALSE(IsPauseOnFocusLossAllowed(0));
    EXPECT_EQ(g_DeferredFocusPauseRequest, 0u);
    EXPECT_FALSE(IsPauseOnFocusLossAllowed(1));
    EXPECT_EQ(g_DeferredFocusPauseRequest, 1u);
    ResetFrameTickState();
}

}  // namespace

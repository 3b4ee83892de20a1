/*
 * Checks the controller that derives a scene's clock from its sound stream. Setup names the scene,
 * Play prepares the stream, Start lets it run, and GetSyncTime turns the stream's position into
 * scene frames. The tests share the one controller that GetAuthSyncControler hands out, so the
 * fixture clears it before each test and resets it afterwards. The time spent in a frame comes
 * from a replaceable source, which keeps the expected clock values fixed.
 */
#include "src/action/snd_auth_sync_controler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/action/action_manager.h"
#include "tests/support/stream_fixture.h"

namespace {

uint32_t NoTimeSpent() { return 0; }
// The unit is nanoseconds: a frame of 1/30 s is 33.3 ms, half of it 16,666,667 ns.
uint32_t HalfAFrameSpent() { return 16666667; }  // half a 30-per-second frame

class AuthSyncTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        CSndAuthSyncControler::SetFrameElapsedSource(&NoTimeSpent);
        g_pActionManager = &manager;
        sync.Clear();
        // Clear leaves the handle as it was, so the invalid value is written by hand.
        sync.m_handle = 0xFFFFFFFFu;
    }
    void TearDown() override {
        // Reset stops a stream that is still valid, so it runs before the stream system is torn
        // down.
        sync.Reset();
        CSndAuthSyncControler::SetFrameElapsedSource(nullptr);
        g_pActionManager = nullptr;
        StreamTest::TearDown();
    }
    void Begin(const char* scene) {
        sync.Setup(nullptr, scene);
        // Play prepares nothing while this flag is 0, so it has to be set first.
        sync.m_enabled = 1;
        sync.Play(0);
    }

    CActionManager manager;
    CSndAuthSyncControler& sync = GetAuthSyncControler();
};

TEST(AuthSyncStreamFile, FixedScenesReuseTheHeatActionStreams) {
    char out[272];
    ASSERT_TRUE(CSndAuthSyncControler::StreamFileForScene("A0351", out, sizeof out));
    EXPECT_STREQ(out, "data/sound/stream/hact/6385_A0350_s1025_fight_with_ruskel.aix");
    ASSERT_TRUE(CSndAuthSyncControler::StreamFileForScene("A0350", out, sizeof out));
    EXPECT_STREQ(out, "data/auth/A0350/A0350.aix");
    ASSERT_TRUE(CSndAuthSyncControler::StreamFileForScene("D0351", out, sizeof out));
    EXPECT_STREQ(out, "data/sound/stream/hact/6350_D0350_s5010_minegawa_fights_with_harlow.aix");
    // The general path holds the scene name twice, so 200 characters cannot fit into 272 bytes and
    // the call reports failure.
    EXPECT_FALSE(CSndAuthSyncControler::StreamFileForScene(std::string(200, 'x').c_str(), out, sizeof out));
}

TEST_F(AuthSyncTest, AMissingStreamReadsZeroAndStallsToMinusOneOnThe181stCall) {
    snd_stream::Start(snd_stream::kConfigNormal);
    Begin("Z9990");
    for (int i = 0; i < 3; ++i) {
        StreamFrames(1);
        EXPECT_FALSE(sync.IsPlaying());
    }
    for (int call = 1; call <= 180; ++call) ASSERT_EQ(sync.GetSyncTime(), 0.0f) << call;
    EXPECT_EQ(sync.GetSyncTime(), -1.0f);
}

TEST_F(AuthSyncTest, TheClockFollowsTheStreamInHalfFrames) {
    snd_stream::Start(snd_stream::kConfigNormal);
    AddStream("data/auth/A0350/A0350.adx", 10000);  // the port plays the .adx of the name
    Begin("A0350");
    ASSERT_NE(sync.m_handle, 0xFFFFFFFFu);
    for (int i = 0; i < 10 && !sync.IsPlaying(); ++i) StreamFrames(1);
    ASSERT_TRUE(sync.IsPlaying());
    sync.Start();
    ASSERT_TRUE(sync.IsStarted());
    StreamFrames(30);  // half a second: 15 scene frames
    const float raw = sync.GetStreamTime();
    EXPECT_NEAR(raw, 15.0f, 0.6f);
    const float first = sync.GetSyncTime();
    // A multiple of 0.5 doubled is a whole number, so rounding it changes nothing.
    EXPECT_EQ(first * 2.0f, std::nearbyint(first * 2.0f));
    // The clock runs 0.1 behind the stream, and rounding to halves moves it by at most 0.25: 15.0
    // becomes 14.9, then 15.0.
    EXPECT_NEAR(first, raw - 0.1f, 0.26f);
    const float second = sync.GetSyncTime();  // same frame, same position: same value, one stall
    EXPECT_EQ(second, first);
    EXPECT_EQ(sync.m_stallCount, 1u);

    CSndAuthSyncControler::SetFrameElapsedSource(&HalfAFrameSpent);
    StreamFrames(2);
    const float lagged = sync.GetSyncTime();
    // Half a frame spent adds 0.5 to the 0.1: 16.0 becomes 15.4, then 15.5.
    EXPECT_NEAR(lagged, sync.GetStreamTime() - 0.6f, 0.26f);

    manager.m_gameSpeed = 2;  // two ticks a frame: the raw position
    EXPECT_EQ(sync.GetSyncTime(), sync.GetStreamTime());
}

TEST_F(AuthSyncTest, OperationsNeedTheEnabledFlagExceptStartStream) {
    snd_stream::Start(snd_stream::kConfigNormal);
    AddStream("data/auth/A0350/A0350.adx", 10000);  // the port plays the .adx of the name
    sync.Setup(nullptr, "A0350");
    sync.Play(0);  // disabled: nothing prepared
    EXPECT_EQ(sync.m_handle, 0xFFFFFFFFu);
    EXPECT_EQ(sync.GetSyncTime(), 0.0f);
    sync.m_enabled = 1;
    sync.Play(0);
    const uint32_t handle = sync.m_handle;
    for (int i = 0; i < 10 && !sync.IsPlaying(); ++i) StreamFrames(1);
    sync.Clear();  // disabled again, the stream left alone
    EXPECT_EQ(sync.m_handle, handle);
    sync.Start();
    EXPECT_FALSE(sync.IsStarted());
    sync.StartStream();
    EXPECT_TRUE(sync.IsStarted());
    sync.Pause(1);
    EXPECT_FALSE(sync.IsPaused());
    sync.Stop(0);
    EXPECT_TRUE(sync.IsStarted());
    sync.Reset();  // stops the valid stream
    StreamFrames(1);
    EXPECT_FALSE(snd_stream::IsActive(handle));
    EXPECT_EQ(sync.m_sceneId[0], '\0');
}

}  // namespace

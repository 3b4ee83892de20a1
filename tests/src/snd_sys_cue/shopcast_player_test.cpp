/*
 * Tests the shop music player from its channel tables up to real streams. The first two tests need
 * no sound system: they read the static tables and step ChooseNext() on a local player. The others
 * use the shared player from GetShopcastPlayer() over a running stream system, where
 * StreamFrames() moves it from choosing to prepared to playing, and a track that ends or fails
 * sends it back to choosing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_base.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/shopcast_player.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/wanderer/random15.h"
#include "tests/support/stream_fixture.h"

namespace {

TEST(ShopcastChannels, TablesHoldTheirTracksAndJingles) {
    struct Case {
        int32_t channel, tracks, jingles;
        const char *first, *last;
    };
    const Case cases[] = {
        {0, 63, 3, "shopcast_a1_04_m.adx", "shopcast_s1_03_m.adx"},
        {1, 69, 3, "shopcast_a1_01_m.adx", "shopcast_s1_03_m.adx"},
        {2, 114, 1, "shopcast_a1_01.adx", "shopcast_s1_03.adx"},
        {3, 33, 1, "shopcast_a1_01_m.adx", "shopcast_s1_03_m.adx"},
        {4, 50, 1, "shopcast_a1_01_m.adx", "shopcast_s1_03_m.adx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSndShopcastPlayer::TrackCount(c.channel), c.tracks) << c.channel;
        EXPECT_EQ(CSndShopcastPlayer::JingleCount(c.channel), c.jingles) << c.channel;
        EXPECT_STREQ(CSndShopcastPlayer::TrackName(c.channel, 0), c.first) << c.channel;
        EXPECT_STREQ(CSndShopcastPlayer::TrackName(c.channel, c.tracks - 1), c.last) << c.channel;
        // The index one past the last track gives null, so a walk over the table can end on it.
        EXPECT_EQ(CSndShopcastPlayer::TrackName(c.channel, c.tracks), nullptr) << c.channel;
    }
    EXPECT_STREQ(CSndShopcastPlayer::TrackName(1, 40), "shopcast_a1_51_m.adx");
    EXPECT_STREQ(CSndShopcastPlayer::JingleName(1, 2), "icatch_p03.adx");
    // This is the text "null", not a null pointer, so a count of 1 does not prove that a channel
    // has a jingle to play.
    EXPECT_STREQ(CSndShopcastPlayer::JingleName(3, 0), "null");
    EXPECT_EQ(CSndShopcastPlayer::TrackCount(5), 0);
}

TEST(ShopcastChoice, JingleChannelsPlayThreeTracksThenTheNextJingle) {
    CSndShopcastPlayer player;
    // A fixed seed makes the choices the same on each run.
    g_Random15State = 1234;
    player.SelectChannel(0);
    const int32_t start = player.GetJinglePosition();
    std::string kinds;
    int32_t jingles = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(player.ChooseNext());
        kinds += player.Current().kind == 0 ? 't' : 'j';
        if (player.Current().kind == 1) {
            // The jingles go round in order from the one after the starting position: with start =
            // 2 the two seen here are 0 and then 1.
            EXPECT_EQ(player.Current().index, (start + 1 + jingles) % 3);
            ++jingles;
        } else {
            EXPECT_STRNE(player.Current().name, player.Previous().name);
        }
    }
    EXPECT_EQ(kinds, "tttjtttj");
    player.SelectChannel(2);
    // The table counts one jingle for channel 2, but the player treats it as having none and
    // chooses tracks only.
    EXPECT_FALSE(player.HasJingles());
    for (int i = 0; i < 50; ++i) {
        player.ChooseNext();
        EXPECT_EQ(player.Current().kind, 0);
    }
    player.SelectChannel(7);  // refused
    EXPECT_EQ(player.GetChannel(), 2);
}

class ShopcastPlayerTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        // Only the tracks of channel 3 get files, 200 ms each. Tests that switch to another
        // channel rely on that.
        for (int32_t i = 0; i < CSndShopcastPlayer::TrackCount(3); ++i)
            AddStream(std::string("data/snda2/stream/shopcast/") + CSndShopcastPlayer::TrackName(3, i), 200);
        snd_stream::Start(snd_stream::kConfigNormal);
        shop.SetEnabled(true);
        // The player is shared between tests, so what an earlier one left in it has to be cleared
        // before a channel is chosen.
        shop.Reset();
        shop.SelectChannel(3);
    }
    CSndShopcastPlayer& shop = GetShopcastPlayer();
};

TEST_F(ShopcastPlayerTest, TracksArePreparedStartedAndFollowedByTheNext) {
    shop.Start();
    StreamFrames(1);
    EXPECT_EQ(shop.GetState(), kShopcastPrepared);
    const uint32_t first = shop.GetHandle();
    ASSERT_NE(first, snd_stream::kNoHandle);
    // The low 16 bits of a stream handle are the index of its port.
    EXPECT_EQ(snd_stream::State().adx[first & 0xFFFF]->GetCategory(), 8);
    EXPECT_EQ(std::string(snd_stream::State().adx[first & 0xFFFF]->GetName()),
              std::string(kShopcastFolder) + shop.Current().name);
    StreamFrames(1);
    EXPECT_EQ(shop.GetState(), kShopcastPlaying);
    EXPECT_TRUE(snd_stream::IsStarted(first));
    StreamFrames(14);  // 200 ms: the track ends, the next is chosen and prepared
    StreamFrames(2);
    EXPECT_NE(shop.GetHandle(), first);
    EXPECT_TRUE(snd_stream::IsActive(shop.GetHandle()));
    // A channel change fades the track out and chooses again.
    StreamFrames(2);
    ASSERT_EQ(shop.GetState(), kShopcastPlaying);
    shop.SelectChannel(4);
    // The old stream is still fading at this point, so the handle stays valid until the change is
    // complete. Stop() does not wait for that and goes to idle at once.
    EXPECT_EQ(shop.GetState(), kShopcastChanging);
    EXPECT_TRUE(snd_stream::IsStopping(shop.GetHandle()));
    shop.Stop();
    EXPECT_EQ(shop.GetState(), kShopcastIdle);
}

TEST_F(ShopcastPlayerTest, NoFreePortMeansAnotherTryNextFrame) {
    // These two streams take up the ports, so the player can choose a track but gets no handle. It
    // stays in the choosing state and tries again each frame, without an error.
    const uint32_t a = snd_stream::PlayAdxFade("data/sound/stream/shopcast/shopcast_s1_01_m.adx", 0, 100, 1, 0);
    const uint32_t b = snd_stream::PlayAdxFade("data/sound/stream/shopcast/shopcast_s1_02_m.adx", 0, 100, 1, 0);
    ASSERT_NE(b, snd_stream::kNoHandle);
    shop.Start();
    StreamFrames(1);
    EXPECT_EQ(shop.GetState(), kShopcastChoose);
    EXPECT_EQ(shop.GetHandle(), snd_stream::kNoHandle);
    snd_stream::Stop(a, 0);
    StreamFrames(1);
    EXPECT_EQ(shop.GetState(), kShopcastPrepared);
}

TEST_F(ShopcastPlayerTest, AMissingTrackFileMovesOnToAnotherTrack) {
    shop.SelectChannel(2);  // no file of this channel exists
    shop.Start();
    StreamFrames(1);
    // A missing file does not show at once: the play yields a handle and counts as prepared, and
    // only the next frame finds the port free again.
    ASSERT_EQ(shop.GetState(), kShopcastPrepared);
    const uint32_t first = shop.GetHandle();
    StreamFrames(1);  // the port came free: the player chooses again
    EXPECT_EQ(shop.GetState(), kShopcastChoose);
    StreamFrames(1);
    EXPECT_EQ(shop.GetState(), kShopcastPrepared);
    EXPECT_NE(shop.GetHandle(), first);
}

TEST_F(ShopcastPlayerTest, MuffleAndDuckFadeTheVolume) {
    shop.Muffle();
    for (int i = 0; i < 6; ++i) shop.Update();
    EXPECT_NEAR(shop.Volume().current, 85.0f, 1e-4f);
    shop.Unmuffle();
    for (int i = 0; i < 6; ++i) shop.Update();
    EXPECT_EQ(shop.Volume().current, 100.0f);
    StartActions();
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, 0);
    bgm->m_duckFactor = 0.7f;
    shop.Duck(1);
    // Duck(1) drops the volume to 0 at once and then raises it over 11 updates to 100 * 0.7, the
    // manager's duck factor.
    EXPECT_EQ(shop.Volume().current, 0.0f);
    for (int i = 0; i < 11; ++i) shop.Update();
    EXPECT_NEAR(shop.Volume().current, 70.0f, 1e-4f);
    shop.Restore();
    for (int i = 0; i < 11; ++i) shop.Update();
    EXPECT_EQ(shop.Volume().current, 100.0f);
    // Not enabled: nothing.
    shop.SetEnabled(false);
    shop.Muffle();
    // The target reads -1 when no fade is running, so this shows that the call started none.
    EXPECT_EQ(shop.Volume().target, -1.0f);
}

TEST_F(ShopcastPlayerTest, TeardownDisablesAndStopsTheMusic) {
    shop.Start();
    StreamFrames(2);
    ASSERT_EQ(shop.GetState(), kShopcastPlaying);
    const uint32_t h = shop.GetHandle();
    // The stream system's own shutdown has to reach the player: left enabled, it could go on
    // asking for streams while they are being torn down.
    snd_stream::BeginFinalize(0);
    EXPECT_FALSE(shop.IsEnabled());
    EXPECT_FALSE(snd_stream::IsValidHandle(h));
}

}  // namespace

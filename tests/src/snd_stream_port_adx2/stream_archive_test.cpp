/*
 * Checks when binding, suspending and releasing sound archives rebuild the stream ports, with a
 * stream in play as the probe: a rebuild ends it, so a handle that goes inactive shows that one
 * took place. The fixture starts the stream library first, because PlayOne needs its ports. The
 * tests hold GetStreamArchiveState by reference and read its path, bound and suspended arrays
 * again as the calls change them. A separate table test covers the volume factors of the stream
 * categories.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "tests/support/stream_fixture.h"

namespace {

class StreamArchiveTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/a.adx", 5000);
        snd_stream::Start(snd_stream::kConfigNormal);
    }
    // A stream playing on ADX port 0; a rebuild of the ports ends it.
    uint32_t PlayOne() { return snd_stream::PlayAdxFade("data/sound/stream/a.adx", 0, 100, 1, 0); }
};

TEST(StreamCategoryVolume, TableAndOutside) {
    struct Case {
        int32_t category;
        float volume;
    };
    // Category 23 is inside the table with a factor of 0, while 24, -1 and 1000 lie outside it and
    // give -1.
    for (const Case c : {Case{0, 0.4f}, Case{6, 0.75f}, Case{8, 0.9f}, Case{14, 1.0f}, Case{15, 0.7f},
                         Case{16, 0.55f}, Case{18, 0.2f}, Case{21, 0.36f}, Case{22, 0.7f}, Case{23, 0.0f},
                         Case{24, -1.0f}, Case{-1, -1.0f}, Case{1000, -1.0f}}) {
        EXPECT_FLOAT_EQ(snd_stream::GetCategoryVolume(c.category), c.volume) << c.category;
    }
}

TEST_F(StreamArchiveTest, AReleaseWithNothingBoundTouchesNothing) {
    const uint32_t h = PlayOne();
    ReleaseMainSoundArchives();
    ReleaseAdvVoiceArchive();
    EXPECT_TRUE(snd_stream::IsActive(h));
}

TEST_F(StreamArchiveTest, BindingAReleaseRebuildsThePortsWithoutTheArchive) {
    EXPECT_EQ(BindMainSoundArchives("bin/sound/"), 1);
    const StreamArchiveState& s = GetStreamArchiveState();
    EXPECT_STREQ(s.path[kStreamArchiveBgm], "bin/sound/bgm.cvm");
    EXPECT_STREQ(s.path[kStreamArchiveVoice], "bin/sound/voice.cvm");
    // The stream starts after the bind, so only the release can have ended it.
    const uint32_t h = PlayOne();
    ReleaseMainSoundArchives();
    EXPECT_FALSE(snd_stream::IsActive(h));  // the ports were rebuilt
    EXPECT_EQ(snd_stream::State().state, snd_stream::kInitialized);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
    EXPECT_EQ(s.bound[kStreamArchiveBgm], 0);
    EXPECT_STREQ(s.path[kStreamArchiveVoice], "");
}

TEST_F(StreamArchiveTest, SceneArchivePathLowerCasesOnlyItsPrefix) {
    ASSERT_EQ(BindAdvVoiceArchive("c07_Bar"), 1);
    EXPECT_STREQ(GetStreamArchiveState().path[kStreamArchiveVoiceAdv], "/bin/sound/voice_adv/adv_scene_Bar/voice_adv.cvm");
    // Without an underscore there is no scene part to keep, so the folder ends in a bare
    // adv_scene_; c07_Bar above keeps Bar with its capital.
    ASSERT_EQ(BindAdvVoiceArchive("plain"), 1);
    EXPECT_STREQ(GetStreamArchiveState().path[kStreamArchiveVoiceAdv], "/bin/sound/voice_adv/adv_scene_/voice_adv.cvm");
    const std::string tooLong = "x_" + std::string(300, 'y');
    EXPECT_EQ(BindAdvVoiceArchive(tooLong.c_str()), 0);
    // The refused name also costs the earlier binding of plain: after the failed bind no voice
    // archive is bound.
    EXPECT_EQ(GetStreamArchiveState().bound[kStreamArchiveVoiceAdv], 0);
    ReleaseAdvVoiceArchive();
}

TEST_F(StreamArchiveTest, SuspendRebuildsOncePerSuspendAndRefusesStreamsUntilResumed) {
    BindMainSoundArchives("bin/");
    const uint32_t h = PlayOne();
    SuspendSoundArchives();
    EXPECT_FALSE(snd_stream::IsActive(h));
    const StreamArchiveState& s = GetStreamArchiveState();
    EXPECT_EQ(s.suspended[kStreamArchiveBgm], 1);
    EXPECT_EQ(s.suspended[kStreamArchiveVoice], 1);
    // The two flags are separate: a suspended archive stays bound.
    EXPECT_EQ(s.bound[kStreamArchiveBgm], 1);
    EXPECT_FALSE(snd_stream::IsStreamAllowed());
    EXPECT_EQ(PlayOne(), snd_stream::kNoHandle);
    // A second suspend resumes the first before suspending again.
    SuspendSoundArchives();
    EXPECT_EQ(s.suspended[kStreamArchiveBgm], 1);
    // Suspends do not nest: one resume undoes both calls above and lets streams start again.
    ResumeSoundArchives();
    EXPECT_EQ(s.suspended[kStreamArchiveBgm], 0);
    EXPECT_TRUE(snd_stream::IsStreamAllowed());
    const uint32_t again = PlayOne();
    EXPECT_NE(again, snd_stream::kNoHandle);
    // A suspended archive is released without another rebuild.
    SuspendSoundArchives();
    ReleaseMainSoundArchives();
    EXPECT_EQ(s.bound[kStreamArchiveBgm], 0);
    EXPECT_EQ(s.suspended[kStreamArchiveVoice], 0);
    // Releasing a suspended archive also lifts the ban on streams, with no call to
    // ResumeSoundArchives.
    EXPECT_TRUE(snd_stream::IsStreamAllowed());
}

}  // namespace

/*
 * Drives a stream port against a controllable sound kit and checks its state as frames pass. A
 * stream goes from preparing to prepared and playing, then to finished and idle, with fades and
 * pauses as side states. Time moves only in Step, which advances the kit by one frame and then
 * calls Update, so the port sees the kit's new status in the same frame. The last tests leave the
 * state machine for the level callback, also fed from a second thread, and for the log scales of
 * cutoff and attenuation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/sound/control.h"
#include "src/action/action_base.h"
#include "src/snd_stream_port_adx2/stream_port.h"
#include "tests/support/stream_fixture.h"

namespace {

namespace ps = plat::sound;

class StreamPortTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        ASSERT_EQ(port.Create(2, 4, 1), 1);
        AddStream("data/snda2/stream/song.adx", 2000);
    }
    ps::player_info Kit() const { return ps::control().player_state(port.GetKitPlayer()); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            ps::control().advance_frames(1);
            port.Update();
        }
    }
    // A port playing song.adx at full volume.
    void StartPlaying() {
        // A port that goes idle falls back to category 23, which is silent, so each start sets an
        // audible category first.
        port.SetCategory(1);
        port.Play("data/sound/stream/song.aix", 0, 0);
        ASSERT_EQ(port.GetState(), kPortPlaying);
    }
    CSndStreamPort port;
};

TEST_F(StreamPortTest, CreateSetsUpTheKitPlayer) {
    const ps::player_info kit = Kit();
    EXPECT_EQ(port.IsCreated(), 1);
    EXPECT_EQ(port.GetGroup(), 2);
    EXPECT_EQ(kit.data_format, 1);
    EXPECT_EQ(kit.channel_count, 6);
    ASSERT_EQ(kit.settings.size(), 1u);
    EXPECT_EQ(kit.settings[0], std::make_pair(177, 0));
    EXPECT_TRUE(kit.has_sample_callback);
    EXPECT_EQ(port.GetCategory(), 23);
    EXPECT_EQ(port.GetHandle(), kStreamNoHandle);
}

TEST_F(StreamPortTest, ACreationTheKitRefusesReportsFailure) {
    ps::control().fail_player_creation(true);
    CSndStreamPort failed;
    EXPECT_EQ(failed.Create(1, 1, 1), 0);
    EXPECT_EQ(failed.IsCreated(), 0);
    EXPECT_EQ(failed.GetKitPlayer(), nullptr);
}

TEST_F(StreamPortTest, PreparedStreamWaitsPausedThenPlaysToItsEnd) {
    ps::control().set_prep_time_us(50000);
    port.SetHandle(0x01000000);
    port.Prepare("data/sound/stream/song.aix", 14, 0);
    EXPECT_EQ(port.GetState(), kPortPreparing);
    EXPECT_EQ(Kit().path, "data/snda2/stream/song.adx");  // extension and folder mapped
    EXPECT_TRUE(Kit().paused);
    EXPECT_NE(port.TestFlags(HoldFlag), 0u);
    // Preparation takes 50 ms. Two frames of 1/60 s make about 33 ms, so the port is still
    // preparing; four make about 67 ms, so it is ready.
    Step(2);
    EXPECT_EQ(port.GetState(), kPortPreparing);
    Step(2);
    EXPECT_EQ(port.GetState(), kPortPrepared);
    Step(30);  // held: paused, no time passes
    EXPECT_EQ(port.GetState(), kPortPrepared);
    EXPECT_EQ(port.GetTimeSamples(), 0);
    port.StartPrepared(0);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    EXPECT_FALSE(Kit().paused);
    EXPECT_EQ(port.TestFlags(HoldFlag), 0u);
    Step(119);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    Step(1);  // 2 seconds played: the kit reports the end
    EXPECT_EQ(port.GetState(), kPortFinished);
    // kPortFinished lasts one frame: the next Update frees the port and resets its handle,
    // category and name.
    Step(1);
    EXPECT_EQ(port.GetState(), kPortIdle);
    EXPECT_EQ(port.GetHandle(), kStreamNoHandle);
    EXPECT_EQ(port.GetCategory(), 23);
    EXPECT_STREQ(port.GetName(), "");
}

TEST_F(StreamPortTest, AMissingFileFreesThePortInEveryState) {
    // While preparing.
    port.SetHandle(7);
    port.Prepare("data/sound/stream/none.aix", 14, 0);
    // A failure before the start goes straight to idle in one frame, while the started states
    // below pass through kPortFinished first.
    Step(1);
    EXPECT_EQ(port.GetState(), kPortIdle);
    EXPECT_EQ(port.GetHandle(), kStreamNoHandle);
    // A kit that stops or fails under any started state ends the stream.
    struct Case {
        const char* what;
        void (*enter)(CSndStreamPort&);
    };
    // Each entry takes a port that is already playing into one started state. Fading to saved
    // needs two calls, since it is reached by resuming a paused port with a fade.
    const Case cases[] = {
        {"fading in", [](CSndStreamPort& p) { p.FadeIn(30); }},
        {"playing", [](CSndStreamPort&) {}},
        {"fading out", [](CSndStreamPort& p) { p.Stop(30); }},
        {"fading to saved", [](CSndStreamPort& p) { p.Pause(1, 0); p.Pause(0, 30); }},
        {"paused", [](CSndStreamPort& p) { p.Pause(1, 0); }},
        {"fading to pause", [](CSndStreamPort& p) { p.Pause(1, 30); }},
        {"volume fading", [](CSndStreamPort& p) { p.SetVolume(50, 30); }},
    };
    for (const Case& c : cases) {
        for (const bool error : {true, false}) {
            StartPlaying();
            c.enter(port);
            ASSERT_TRUE(port.IsStarted()) << c.what;
            if (error) {
                ps::control().set_player_error(port.GetKitPlayer());
            } else {
                ps::player_stop_now(port.GetKitPlayer());
            }
            Step(1);
            EXPECT_EQ(port.GetState(), kPortFinished) << c.what << (error ? " (error)" : " (stopped)");
            Step(1);
            EXPECT_EQ(port.GetState(), kPortIdle) << c.what;
            // One port serves all the runs, so a user pause from the paused cases must be cleared
            // before the next start.
            port.Pause(0, 0);
            port.ClearFlags(UserPauseFlag);
        }
    }
}

TEST_F(StreamPortTest, FadeInClimbsInEqualStepsAndSnapsWithinFive) {
    StartPlaying();
    port.SetVolume(60, 0);
    ASSERT_FLOAT_EQ(port.GetCurrentVolume(), 60.0f);
    port.FadeIn(12);  // steps of 5: never within 5 before the last frame
    EXPECT_EQ(port.GetState(), kPortFadingIn);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 0.0f);
    for (int i = 1; i <= 11; ++i) {
        Step(1);
        EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 5.0f * float(i)) << i;
    }
    Step(1);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 60.0f);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    // Steps of 0.6: the value before the step is within 5 of 60 at the 93rd frame, which lands on 60.
    port.FadeIn(100);
    Step(92);
    EXPECT_EQ(port.GetState(), kPortFadingIn);
    EXPECT_NEAR(port.GetCurrentVolume(), 55.2f, 1e-3f);
    Step(1);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 60.0f);
}

TEST_F(StreamPortTest, SetVolumeClampsAndRespectsFades) {
    StartPlaying();
    struct Case {
        int32_t volume;
        float applied;
    };
    for (const Case c : {Case{150, 100.0f}, Case{-5, 0.0f}, Case{0, 0.0f}, Case{1, 1.0f}, Case{73, 73.0f}}) {
        port.SetVolume(c.volume, 0);
        EXPECT_FLOAT_EQ(port.GetCurrentVolume(), c.applied) << c.volume;
        EXPECT_EQ(port.GetVolume(), int32_t(c.applied));
    }
    port.SetVolume(20, 10);
    EXPECT_EQ(port.GetState(), kPortVolumeFading);
    Step(3);
    port.SetVolume(40, 0);  // no fade ends the fade at once
    EXPECT_EQ(port.GetState(), kPortPlaying);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 40.0f);
    port.Stop(10);
    port.SetVolume(90, 0);  // ignored while fading out
    EXPECT_EQ(port.GetState(), kPortFadingOutToStop);
    // No frame has run since Stop(10), yet GetVolume reads 0: it gives the target of the fade, and
    // the refused 90 has not replaced it.
    EXPECT_EQ(port.GetVolume(), 0);
    port.Stop(0);
    StartPlaying();
    port.Pause(1, 10);
    port.SetVolume(90, 5);
    EXPECT_EQ(port.GetState(), kPortFadingOutToPause);
}

TEST_F(StreamPortTest, VolumeFollowsCategoryUserSettingsAndFactorB) {
    StartPlaying();
    snd_cue::Core().volumes.stream[0] = 0.5f;
    snd_cue::Core().volumes.se = 0.25f;
    g_MasterVolumeFactor = 1.0f;
    port.SetCategory(8);  // factor 0.9
    port.ApplyVolume(100.0f);
    EXPECT_NEAR(port.GetOutputVolumeF(), 0.5f * 0.9f * 0.8f * 100.0f, 1e-4f);
    // Attenuation: trunc(log10(0.36) × 332.2) = -147 → 10^(-147 / 332.2).
    EXPECT_NEAR(Kit().volume, std::pow(10.0f, -147.0f / 332.2f), 1e-5f);
    port.SetCategory(16);  // voices follow the sound-effect volume
    port.ApplyVolume(100.0f);
    EXPECT_NEAR(port.GetOutputVolumeF(), 0.25f * 0.55f * 0.8f * 100.0f, 1e-4f);
    port.SetCategory(23);  // the idle category is silent
    port.ApplyVolume(100.0f);
    EXPECT_EQ(Kit().volume, 0.0f);
    // An output of 0.2 (of 100) or less is silence exactly.
    port.SetCategory(1);
    snd_cue::Core().volumes.stream[0] = 1.0f;
    // 0.25 × 0.8 is 0.2, on the threshold and therefore silent; 0.3 × 0.8 is 0.24 and stays above
    // it.
    port.ApplyVolume(0.25f);  // 0.2
    EXPECT_EQ(Kit().volume, 0.0f);
    port.ApplyVolume(0.3f);
    EXPECT_GT(Kit().volume, 0.0f);
    // While a movie runs, the movie stream volume counts.
    StartActions();
    snd_cue::Core().volumes.stream[1] = 0.5f;
    // While this action lives it counts as the running movie: stream[1] at 0.5 gives an output of
    // 40, and destroying the action brings back stream[0] and 80.
    auto* movie = new CActionBase(61, 18, 2, 0);
    port.ApplyVolume(100.0f);
    EXPECT_NEAR(port.GetOutputVolumeF(), 0.5f * 1.0f * 0.8f * 100.0f, 1e-4f);
    manager_->DestroyAction(movie);
    port.ApplyVolume(100.0f);
    EXPECT_NEAR(port.GetOutputVolumeF(), 80.0f, 1e-4f);
}

TEST_F(StreamPortTest, UserPauseSavesAndRestoresTheFade) {
    StartPlaying();
    port.SetVolume(80, 0);
    // The fade runs from 80 to 20 in 30 frames. Ten are used up before the pause and the paused
    // frames do not count, so 20 must be left on resume.
    port.SetVolume(20, 30);
    Step(10);
    const float volume = port.GetCurrentVolume();
    port.Pause(1, 0);
    EXPECT_EQ(port.GetState(), kPortPaused);
    EXPECT_TRUE(Kit().paused);
    port.Pause(1, 0);  // a second pause changes nothing
    Step(5);
    port.Pause(0, 0);
    EXPECT_EQ(port.GetState(), kPortVolumeFading);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), volume);
    EXPECT_EQ(port.GetFramesLeft(), 20);
    EXPECT_FALSE(Kit().paused);
    Step(20);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 20.0f);
}

TEST_F(StreamPortTest, AResumeDuringAFadingPauseFadesBack) {
    StartPlaying();
    port.SetVolume(90, 0);
    port.Pause(1, 10);
    Step(4);
    EXPECT_EQ(port.GetState(), kPortFadingOutToPause);
    // The pause has only four of its ten frames behind it, so the port never reached kPortPaused.
    // The resume gets five frames of its own and climbs to the saved 90, not to the level the fade
    // had fallen to.
    port.Pause(0, 5);
    EXPECT_EQ(port.GetState(), kPortFadingToSaved);
    Step(5);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 90.0f);
    EXPECT_FALSE(Kit().paused);
    EXPECT_EQ(port.TestFlags(UserPauseFlag), 0u);
    // A fading pause left alone ends paused at volume 0.
    port.Pause(1, 3);
    Step(3);
    EXPECT_EQ(port.GetState(), kPortPaused);
    EXPECT_TRUE(Kit().paused);
    EXPECT_FLOAT_EQ(port.GetCurrentVolume(), 0.0f);
}

TEST_F(StreamPortTest, SystemPauseFreezesAndLeavesOtherReasonsInForce) {
    StartPlaying();
    port.FadeIn(20);
    Step(5);
    const int32_t left = port.GetFramesLeft();
    port.SystemPause(1);
    EXPECT_TRUE(Kit().paused);
    Step(10);
    EXPECT_EQ(port.GetFramesLeft(), left);
    // The two pauses overlap here. The player runs only when no reason to pause is left, so
    // lifting the system pause is not enough while the user pause stands.
    port.Pause(1, 0);
    port.SystemPause(0);
    EXPECT_TRUE(Kit().paused);  // the user pause still holds it
    port.Pause(0, 0);
    EXPECT_FALSE(Kit().paused);
    Step(1);
    // One frame off the old count shows that the user resume went back to the interrupted fade in.
    EXPECT_EQ(port.GetFramesLeft(), left - 1);

    // A prepared port stays paused through a system release and a user resume until it is started.
    port.Stop(0);
    Step(1);
    port.Prepare("data/sound/stream/song.aix", 14, 0);
    Step(1);
    ASSERT_EQ(port.GetState(), kPortPrepared);
    port.SystemPause(1);
    port.SystemPause(0);
    port.Pause(1, 0);
    port.Pause(0, 0);
    EXPECT_TRUE(Kit().paused);
    port.StartPrepared(0);
    EXPECT_FALSE(Kit().paused);
}

TEST_F(StreamPortTest, NamesAreCopiedNeverFormatted) {
    // In a printf-style format, %s and %n would be taken as conversions. The path must come back
    // character for character, with only the folder and extension mapped.
    AddStream("data/snda2/stream/100%s%n.adx", 1000);
    port.Prepare("data/sound/stream/100%s%n.aix", 1, 0);
    EXPECT_EQ(Kit().path, "data/snda2/stream/100%s%n.adx");
    Step(1);
    EXPECT_EQ(port.GetState(), kPortPrepared);
}

TEST_F(StreamPortTest, PlayDataEndsWhenTheKitHasNothingToPlay) {
    // The fixture's own address is no sound data. The port still counts as playing until the first
    // Update finds the player with nothing to play.
    port.PlayData(this, 0);
    EXPECT_EQ(port.GetState(), kPortPlaying);
    Step(1);
    EXPECT_EQ(port.GetState(), kPortFinished);
}

TEST_F(StreamPortTest, LevelCallbackKeepsThePeakUntilTaken) {
    std::atomic<float> level{0.5f};
    std::vector<int16_t> negative = {-32768, -5, -1};
    int16_t* one[1] = {negative.data()};
    PolicyADX2T::LevelCallback(&level, 0, 1, 3, one);
    // Negative samples do not count, not even -32768, and the callback overwrites the 0.5 already
    // stored, so the level drops to 0.
    EXPECT_EQ(level.load(), 0.0f);
    std::vector<int16_t> a = {100, -20000, 16384}, b = {8192, 0, -1};
    int16_t* two[2] = {a.data(), b.data()};
    // The peak is taken over both channels and divided by 32768: 16384 gives 0.5, and -20000 is
    // passed over despite its size.
    PolicyADX2T::LevelCallback(&level, 0, 2, 3, two);
    EXPECT_FLOAT_EQ(level.load(), 0.5f);
    std::vector<float> f = {0.25f, 0.75f};
    int16_t* floats[1] = {reinterpret_cast<int16_t*>(f.data())};
    // Format 1 means that the int16_t pointers lead to floats, which are taken without scaling;
    // format 0 above means 16-bit samples. An unknown format such as 7 stores 0 instead of leaving
    // the old level.
    PolicyADX2T::LevelCallback(&level, 1, 1, 2, floats);
    EXPECT_FLOAT_EQ(level.load(), 0.75f);
    PolicyADX2T::LevelCallback(&level, 7, 1, 2, floats);
    EXPECT_EQ(level.load(), 0.0f);

    StartPlaying();
    ASSERT_TRUE(ps::control().feed_samples(port.GetKitPlayer(), {{3277, -30000}}));
    EXPECT_EQ(port.TakePeakLevel(), 3277);
    EXPECT_EQ(port.TakePeakLevel(), 0);
}

TEST_F(StreamPortTest, LevelWordIsWrittenByTheMixerWhileTheMainThreadTakesIt) {
    StartPlaying();
    std::atomic<bool> stop{false};
    std::atomic<int> fed{0};
    std::thread mixer([&] {
        int16_t v = 1;
        while (!stop.load()) {
            ps::control().feed_samples(port.GetKitPlayer(), {{v, 0}, {0, v}});
            v = static_cast<int16_t>(v % 30000 + 1);
            fed.fetch_add(1);
        }
    });
    while (fed.load() < 5000) {
        const int32_t level = port.TakePeakLevel();
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 32768);
        // Update runs here without advance_frames, so stream time stands still and the two-second
        // song cannot end during the loop.
        port.Update();
    }
    // The mixer must be joined before the last feed, or a late write of its own could replace
    // 1234. The thread also uses locals of this test by reference and must not outlive them.
    stop.store(true);
    mixer.join();
    ASSERT_TRUE(ps::control().feed_samples(port.GetKitPlayer(), {{1234}}));
    EXPECT_EQ(port.TakePeakLevel(), 1234);
}

TEST(StreamPortPolicy, CutoffsAndAttenuationMapOnLogScales) {
    struct Case {
        float hz, cutoff;
    };
    // The scale covers three decades from 24 to 24000 Hz, with values outside clamped: log10(2400
    // / 24) / 3 is 2/3.
    for (const Case c : {Case{24.0f, 0.0f}, Case{1.0f, 0.0f}, Case{24000.0f, 1.0f}, Case{96000.0f, 1.0f},
                         Case{2400.0f, 2.0f / 3.0f}}) {
        EXPECT_NEAR(PolicyADX2T::FrequencyToCutoff(c.hz), c.cutoff, 1e-5f) << c.hz;
    }
    // 0.002 is the silence threshold, 0.2 of 100, and maps to -960 instead of the -896 that the
    // logarithm would give. 0.1 gives -332.2, cut to -332, and levels above 1 stay at 0.
    EXPECT_EQ(PolicyADX2T::LevelToAttenuation(0.002f), -960);
    EXPECT_EQ(PolicyADX2T::LevelToAttenuation(1.0f), 0);
    EXPECT_EQ(PolicyADX2T::LevelToAttenuation(2.0f), 0);
    EXPECT_EQ(PolicyADX2T::LevelToAttenuation(0.1f), -332);
}

}  // namespace

// The second gallery's music through a scripted stream port: a stream is prepared silently and released
// only once it plays, a preloaded stream is reused, a third stream waits while two are active, a replaced
// main stream fades out in its own list, a refused start is tried again every frame, stopping lets go of
// ports, and the shot and explosion cues keep their cool-downs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_sound.h"
#include "src/wanderer/random15.h"

using namespace MGShooting;

namespace {

// Streams that are active once prepared, play once their buffer has filled (at once unless the script holds
// it), start when resumed, and keep fading after a stop until the script ends them.
struct Shooting2Streams {
    struct Stream {
        bool buffered = true;
        bool started = false;
        bool active = true;
    };
    std::map<uint32_t, Stream> streams;
    std::vector<std::string> log;
    uint32_t nextHandle = 1;
    bool refuse = false;
    bool holdBuffer = false;

    static Shooting2Streams* s;
    static uint32_t Prepare(const char* path, int32_t) {
        s->log.push_back(std::string("prepare ") + (path != nullptr ? path : "?"));
        if (s->refuse) return kNoStream;
        s->streams[s->nextHandle] = Stream{!s->holdBuffer};
        return s->nextHandle++;
    }
    static void Resume(uint32_t h, int32_t frames, int32_t volume) {
        s->log.push_back("resume " + std::to_string(h) + " " + std::to_string(frames) + " " + std::to_string(volume));
        s->streams[h].started = true;
    }
    static void Stop(uint32_t h, int32_t frames) {
        s->log.push_back("stop " + std::to_string(h) + " " + std::to_string(frames));
        if (!s->streams[h].started) s->streams[h].active = false;  // a silent stream lets its port go at once
    }
    static bool IsStarted(uint32_t h) { return s->streams.count(h) != 0 && s->streams[h].started; }
    static bool IsPlaying(uint32_t h) { return s->streams.count(h) != 0 && s->streams[h].active && s->streams[h].buffered; }
    static bool IsActive(uint32_t h) { return s->streams.count(h) != 0 && s->streams[h].active; }
    // The stream's fade (or its file) has ended.
    void End(uint32_t h) { streams[h].started = streams[h].active = false; }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& l : log) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};
Shooting2Streams* Shooting2Streams::s = nullptr;

class Shooting2SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Shooting2Streams::s = &script;
        port = {Shooting2Streams::Prepare,   Shooting2Streams::Resume,    Shooting2Streams::Stop,
                Shooting2Streams::IsStarted, Shooting2Streams::IsPlaying, Shooting2Streams::IsActive};
        SetShootingStreamPort(&port);
        savedRandom = g_Random15State;
    }
    void TearDown() override {
        SetShootingStreamPort(nullptr);
        Shooting2Streams::s = nullptr;
        g_Random15State = savedRandom;
    }
    Shooting2Streams script;
    ShootingStreamPort port;
    uint32_t savedRandom = 0;
};

TEST_F(Shooting2SoundTest, MainStreamIsReleasedAtFullVolumeOnlyOnceItPlays) {
    MGShooting2Sound sound;
    EXPECT_EQ(MGShooting2Sound::Instance(), &sound);
    EXPECT_EQ(MGShootingSound::Instance(), nullptr);  // not the first gallery's manager
    EXPECT_EQ(sound.GetMainKind(), kShooting2StreamKindNone);
    script.holdBuffer = true;
    sound.PlayMain(0);
    EXPECT_TRUE(script.log.empty());  // nothing starts before the frame's step
    sound.Update();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0], "prepare data/sound/stream/minig_shoot2_1.adx");
    EXPECT_EQ(sound.m_main.head->state, 3);
    EXPECT_TRUE(sound.IsMainBusy());
    sound.Update();
    EXPECT_EQ(script.log.size(), 1u);  // still buffering: silent
    script.streams[1].buffered = true;
    sound.Update();
    EXPECT_EQ(script.log.back(), "resume 1 0 100");
    EXPECT_EQ(sound.m_main.head->state, 0);
    EXPECT_TRUE(sound.IsMainBusy());  // it plays
    sound.PlayMain(0);
    sound.Update();
    EXPECT_EQ(script.log.size(), 2u);
    script.End(1);
    EXPECT_FALSE(sound.IsMainBusy());  // a main record whose stream has ended is not busy
    EXPECT_EQ(sound.GetMainKind(), 0);
}

TEST_F(Shooting2SoundTest, PreloadedStreamStaysSilentAndBecomesTheMainWithoutANewStart) {
    MGShooting2Sound sound;
    sound.Preload(1);
    sound.Preload(1);
    sound.Update();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0], "prepare data/sound/stream/minig_shoot2_2.adx");
    EXPECT_EQ(sound.FindPreloaded(1)->state, 2);
    sound.Update();
    EXPECT_EQ(script.log.size(), 1u);  // prepared and silent until it is made the main stream
    sound.PlayMain(1);
    EXPECT_EQ(sound.FindPreloaded(1), nullptr);
    sound.Update();
    EXPECT_EQ(script.log, (std::vector<std::string>{"prepare data/sound/stream/minig_shoot2_2.adx", "resume 1 0 100"}));
    // The none kind and kinds past it have no file: asking for them changes nothing.
    for (int32_t kind : {kShooting2StreamKindNone, 6, -1}) {
        sound.PlayMain(kind);
        sound.Preload(kind);
        EXPECT_EQ(sound.GetMainKind(), 1) << kind;
        EXPECT_EQ(sound.m_preloaded.head, nullptr) << kind;
        EXPECT_EQ(sound.m_fading.head, nullptr) << kind;
    }
}

TEST_F(Shooting2SoundTest, WithTwoStreamsActiveANewOneWaitsUntilOneHasStopped) {
    MGShooting2Sound sound;
    sound.Preload(1);
    sound.Preload(2);
    sound.Update();
    EXPECT_EQ(sound.CountActive(), 2);
    sound.PlayMain(3);
    sound.Update();
    sound.Update();
    EXPECT_EQ(sound.m_main.head->state, 1);
    EXPECT_EQ(script.Count("prepare"), 2u);
    script.End(1);
    sound.Update();
    EXPECT_EQ(script.log.back(), "resume 3 0 100");
    EXPECT_EQ(script.Count("prepare"), 3u);
}

TEST_F(Shooting2SoundTest, ReplacedMainFadesInItsOwnListAndCountsUntilItsStreamEnds) {
    MGShooting2Sound sound;
    sound.PlayMain(0);
    sound.Update();
    ASSERT_TRUE(Shooting2Streams::IsStarted(1));
    sound.PlayMain(4);
    EXPECT_EQ(script.log.back(), "stop 1 30");
    ASSERT_NE(sound.m_fading.head, nullptr);
    EXPECT_EQ(sound.m_fading.head->kind, 0);
    EXPECT_EQ(sound.GetMainKind(), 4);
    sound.Preload(2);
    sound.Update();  // the fading stream and the new main are active: the preload waits
    EXPECT_EQ(sound.CountActive(), 2);
    EXPECT_EQ(sound.FindPreloaded(2)->state, 1);
    EXPECT_NE(sound.m_fading.head, nullptr);
    script.End(1);
    sound.Update();
    EXPECT_EQ(sound.m_fading.head, nullptr);  // freed once its stream no longer runs
    EXPECT_EQ(sound.FindPreloaded(2)->state, 2);
}

TEST_F(Shooting2SoundTest, StopMainFreesAnUnstartedMainAtOnceAndFadesAStartedOne) {
    MGShooting2Sound sound;
    sound.StopMain();  // no main stream: nothing happens
    EXPECT_TRUE(script.log.empty());
    script.holdBuffer = true;
    sound.PlayMain(2);
    sound.Update();
    sound.StopMain();
    EXPECT_EQ(sound.m_main.head, nullptr);
    EXPECT_EQ(sound.m_fading.head, nullptr);
    EXPECT_FALSE(Shooting2Streams::IsActive(1));  // its prepared port was let go
    EXPECT_FALSE(sound.IsMainBusy());
    script.holdBuffer = false;
    sound.PlayMain(3);
    sound.Update();
    sound.StopMain();
    EXPECT_EQ(sound.m_main.head, nullptr);
    ASSERT_NE(sound.m_fading.head, nullptr);
    EXPECT_EQ(script.log.back(), "stop 2 30");
    EXPECT_EQ(sound.CountActive(), 1);
}

TEST_F(Shooting2SoundTest, RefusedStartIsRetriedEveryFrameAndLeavingStopsEveryPort) {
    script.refuse = true;
    {
        MGShooting2Sound sound;
        sound.PlayMain(0);
        sound.Update();
        sound.Update();
        EXPECT_EQ(script.Count("prepare"), 2u);
        EXPECT_EQ(sound.CountActive(), 0);
        script.refuse = false;
        sound.Update();
        EXPECT_EQ(sound.CountActive(), 1);
        sound.Preload(2);
        sound.Update();
        EXPECT_EQ(sound.CountActive(), 2);
    }
    EXPECT_EQ(MGShooting2Sound::Instance(), nullptr);
    for (const auto& [h, st] : script.streams) {
        EXPECT_FALSE(st.active && !st.started) << h;  // no port stays prepared
        EXPECT_GE(script.Count("stop " + std::to_string(h)), 1u) << h;
    }
}

TEST_F(Shooting2SoundTest, ShotWaitsSixFramesAndEachExplosionDrawsItsOwnCoolDown) {
    MGShooting2Sound sound;
    const float at[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    sound.PlayShot(at);
    EXPECT_EQ(sound.m_coolB, 6);
    for (int32_t frame = 1; frame < 6; ++frame) {
        sound.Update();
        sound.PlayShot(at);  // still cooling: the counter is not restarted
        EXPECT_EQ(sound.m_coolB, 6 - frame);
    }
    sound.Update();
    sound.PlayShot(at);
    EXPECT_EQ(sound.m_coolB, 6);

    // Explosions: one draw on every call, played or not; a free cool-down becomes int((r / 32767 x 0.1 + 0.1) x 60).
    g_Random15State = 1234;
    uint32_t x = 1234;
    const auto next = [&x] { return x = (x * 85u + 127u) & 0x7FFFu; };
    sound.PlayExplosion(at);
    const int32_t first = int32_t((float(next()) / 32767.0f * 0.1f + 0.1f) * 60.0f);
    EXPECT_EQ(sound.m_coolA, first);
    EXPECT_GE(first, 6);
    EXPECT_LE(first, 12);
    sound.PlayExplosion(at);
    next();
    EXPECT_EQ(g_Random15State, x);
    EXPECT_EQ(sound.m_coolA, first);
    for (int32_t i = 0; i < first; ++i) sound.Update();
    EXPECT_EQ(sound.m_coolA, 0);
    sound.PlayExplosion(at);
    EXPECT_EQ(sound.m_coolA, int32_t((float(next()) / 32767.0f * 0.1f + 0.1f) * 60.0f));
}

}  // namespace

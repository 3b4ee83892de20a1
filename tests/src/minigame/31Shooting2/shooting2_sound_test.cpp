// The second gallery's music through a scripted stream port: the same kind twice is one stream, a
// preloaded stream is reused, a refused start is tried again every frame, and stopping lets go of ports.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_sound.h"

using namespace MGShooting;

namespace {

struct Shooting2Streams {
    std::map<uint32_t, bool> active;
    std::vector<std::string> log;
    uint32_t nextHandle = 1;
    bool refuse = false;

    static Shooting2Streams* s;
    static uint32_t Prepare(const char* path, int32_t) {
        s->log.push_back(std::string("prepare ") + (path != nullptr ? path : "?"));
        if (s->refuse) return kNoStream;
        s->active[s->nextHandle] = true;
        return s->nextHandle++;
    }
    static void Resume(uint32_t h, int32_t frames, int32_t volume) {
        s->log.push_back("resume " + std::to_string(h) + " " + std::to_string(frames) + " " + std::to_string(volume));
    }
    static void Stop(uint32_t h, int32_t frames) {
        s->log.push_back("stop " + std::to_string(h) + " " + std::to_string(frames));
        s->active[h] = false;
    }
    static bool IsActive(uint32_t h) { return s->active.count(h) != 0 && s->active[h]; }
};
Shooting2Streams* Shooting2Streams::s = nullptr;

class Shooting2SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Shooting2Streams::s = &script;
        port = {Shooting2Streams::Prepare, Shooting2Streams::Resume, Shooting2Streams::Stop,
                Shooting2Streams::IsActive, Shooting2Streams::IsActive, Shooting2Streams::IsActive};
        SetShootingStreamPort(&port);
    }
    void TearDown() override {
        SetShootingStreamPort(nullptr);
        Shooting2Streams::s = nullptr;
    }
    Shooting2Streams script;
    ShootingStreamPort port;
};

TEST_F(Shooting2SoundTest, PreloadedStreamBecomesTheMainAndTheSameKindIsANoOp) {
    MGShooting2Sound sound;
    EXPECT_EQ(MGShooting2Sound::Instance(), &sound);
    sound.StopMain();  // no main stream: nothing happens
    sound.Preload(1);
    sound.Preload(1);
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0], "prepare data/sound/stream/minig_shoot2_2.adx");
    sound.PlayMain(1);
    EXPECT_EQ(sound.GetMainKind(), 1);
    EXPECT_EQ(script.log.back(), "resume 1 0 100");
    const size_t logged = script.log.size();
    sound.PlayMain(1);
    EXPECT_EQ(script.log.size(), logged);
    sound.PlayMain(4);
    EXPECT_EQ(sound.GetMainKind(), 4);
    EXPECT_EQ(script.log[logged], "stop 1 30");
    EXPECT_EQ(script.log[logged + 1], "prepare data/sound/stream/minig_shoot2_5.adx");
    EXPECT_TRUE(sound.IsMainBusy());
    sound.PlayMain(5);  // the none kind plays nothing
    EXPECT_EQ(sound.GetMainKind(), 4);
}

TEST_F(Shooting2SoundTest, RefusedStartIsRetriedEveryFrameAndLeavingStopsEveryPort) {
    script.refuse = true;
    {
        MGShooting2Sound sound;
        sound.PlayMain(0);
        EXPECT_EQ(sound.CountActive(), 0);
        sound.Update();
        sound.Update();
        EXPECT_EQ(script.log.size(), 3u);
        script.refuse = false;
        sound.Update();
        EXPECT_EQ(sound.CountActive(), 1);
        sound.Preload(2);
        EXPECT_EQ(sound.CountActive(), 2);
        sound.m_coolB = 2;
        sound.Update();
        EXPECT_EQ(sound.m_coolB, 1);
    }
    for (const auto& [h, on] : script.active) EXPECT_FALSE(on) << h;
}

}  // namespace

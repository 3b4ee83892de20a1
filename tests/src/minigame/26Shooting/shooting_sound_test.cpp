// The gallery's stream records against a scripted stream port: preparing, reuse of a preloaded stream,
// the limit of two active streams and the release of every port on teardown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/minigame/26Shooting/shooting_sound.h"

using namespace MGShooting;

namespace {

// A port whose streams are prepared on request (or refused), start playing once resumed and can be
// stopped; the script says whether a new prepare succeeds.
struct ScriptedStreams {
    struct Stream {
        std::string path;
        bool started = false;
        bool active = true;
    };
    std::map<uint32_t, Stream> streams;
    std::vector<std::string> log;
    uint32_t nextHandle = 1;
    bool refuse = false;

    static ScriptedStreams* s;
    static uint32_t Prepare(const char* path, int32_t) {
        s->log.push_back(std::string("prepare ") + path);
        if (s->refuse) return kNoStream;
        s->streams[s->nextHandle] = Stream{path};
        return s->nextHandle++;
    }
    static void Resume(uint32_t h, int32_t frames, int32_t volume) {
        s->log.push_back("resume " + std::to_string(h) + " " + std::to_string(frames) + " " + std::to_string(volume));
        s->streams[h].started = true;
    }
    static void Stop(uint32_t h, int32_t frames) {
        s->log.push_back("stop " + std::to_string(h) + " " + std::to_string(frames));
        s->streams[h].started = false;
        s->streams[h].active = false;
    }
    static bool IsStarted(uint32_t h) { return s->streams.count(h) != 0 && s->streams[h].started; }
    static bool IsPlaying(uint32_t h) { return s->streams.count(h) != 0 && s->streams[h].active; }
    static bool IsActive(uint32_t h) { return s->streams.count(h) != 0 && s->streams[h].active; }
    int32_t ActiveCount() const {
        int32_t n = 0;
        for (const auto& [h, st] : streams) n += st.active ? 1 : 0;
        return n;
    }
};
ScriptedStreams* ScriptedStreams::s = nullptr;

class ShootingSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedStreams::s = &script;
        port = {ScriptedStreams::Prepare, ScriptedStreams::Resume,   ScriptedStreams::Stop,
                ScriptedStreams::IsStarted, ScriptedStreams::IsPlaying, ScriptedStreams::IsActive};
        SetShootingStreamPort(&port);
    }
    void TearDown() override {
        SetShootingStreamPort(nullptr);
        ScriptedStreams::s = nullptr;
    }
    ScriptedStreams script;
    ShootingStreamPort port;
};

TEST_F(ShootingSoundTest, MainStreamIsPreparedThenReleasedAtFullVolume) {
    MGShootingSound sound;
    EXPECT_EQ(MGShootingSound::Instance(), &sound);
    sound.PlayMain(1);
    EXPECT_TRUE(sound.IsMainBusy());
    sound.Update();
    ASSERT_EQ(script.log.size(), 2u);
    EXPECT_EQ(script.log[0], "prepare data/sound/stream/minig_shooting1.adx");
    EXPECT_EQ(script.log[1], "resume 1 0 100");
    EXPECT_EQ(sound.m_main.head->state, 0);
    EXPECT_TRUE(sound.IsMainBusy());  // the stream plays
    sound.PlayMain(1);               // the same kind: nothing
    sound.Update();
    EXPECT_EQ(script.log.size(), 2u);
    // Kinds with no file (6 is none) are nothing to play: the main stream stays and nothing waits.
    for (int32_t kind : {kStreamKindNone, 7, -1}) {
        sound.PlayMain(kind);
        sound.Preload(kind);
        EXPECT_EQ(sound.GetMainKind(), 1) << kind;
        EXPECT_EQ(sound.m_fading.head, nullptr) << kind;
        EXPECT_EQ(sound.m_preloaded.head, nullptr) << kind;
    }
}

TEST_F(ShootingSoundTest, SameKindWhilePreparingDoesNothing) {
    MGShootingSound sound;
    script.refuse = true;
    sound.PlayMain(2);
    sound.Update();
    sound.PlayMain(2);
    EXPECT_EQ(sound.m_fading.head, nullptr);
    EXPECT_EQ(sound.m_main.head->state, 1);  // a refused prepare is retried next frame
    script.refuse = false;
    sound.Update();
    EXPECT_EQ(sound.m_main.head->state, 0);
    EXPECT_EQ(sound.GetMainKind(), 2);
}

TEST_F(ShootingSoundTest, PreloadedStreamIsReusedWithoutANewStart) {
    MGShootingSound sound;
    sound.Preload(5);
    sound.Update();
    EXPECT_EQ(script.log.back(), "prepare data/sound/stream/minig_shooting4_end.adx");
    EXPECT_EQ(sound.FindPreloaded(5)->state, 2);  // prepared and silent
    sound.PlayMain(5);
    sound.Update();
    EXPECT_EQ(script.log.size(), 2u);
    EXPECT_EQ(script.log.back(), "resume 1 0 100");
    EXPECT_EQ(sound.FindPreloaded(5), nullptr);
}

TEST_F(ShootingSoundTest, ThirdStreamWaitsUntilOneStops) {
    MGShootingSound sound;
    sound.Preload(2);
    sound.Preload(3);
    sound.Update();
    EXPECT_EQ(sound.CountActive(), 2);
    sound.Preload(4);
    sound.Update();
    EXPECT_EQ(sound.FindPreloaded(4)->state, 1);
    EXPECT_EQ(script.log.size(), 2u);
    ScriptedStreams::Stop(sound.FindPreloaded(2)->handle, 30);
    sound.Update();
    EXPECT_EQ(sound.FindPreloaded(4)->state, 2);
}

TEST_F(ShootingSoundTest, ReplacedMainFadesAndTeardownReleasesEveryPort) {
    {
        MGShootingSound sound;
        sound.PlayMain(1);
        sound.Update();
        sound.PlayMain(0);
        EXPECT_EQ(script.log.back(), "stop 1 30");
        EXPECT_NE(sound.m_fading.head, nullptr);
        sound.Update();
        EXPECT_EQ(sound.m_fading.head, nullptr);  // freed once its stream no longer runs
        sound.Preload(5);
        sound.Update();
        EXPECT_EQ(script.ActiveCount(), 2);  // the sea playing, the ending prepared
    }
    EXPECT_EQ(script.ActiveCount(), 0);
    EXPECT_EQ(MGShootingSound::Instance(), nullptr);
}

TEST_F(ShootingSoundTest, StopMainFreesAnUnstartedRecordAtOnce) {
    MGShootingSound sound;
    sound.PlayMain(3);
    sound.StopMain();
    EXPECT_EQ(sound.m_main.head, nullptr);
    EXPECT_EQ(sound.m_fading.head, nullptr);
    EXPECT_FALSE(sound.IsMainBusy());
}

}  // namespace

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/library_context.h"

namespace {

bool InShootingCategory(const void* block, int32_t category) {
    const vqd::heap_region* r = vqd::g_game_heap.category_region[category];
    const char* p = static_cast<const char*>(block);
    return p != nullptr && r != nullptr && p >= r->base && p < r->base + r->size;
}

}  // namespace

// Whatever memory the caller runs in, both the main and the preloaded records are made in the stage's.
TEST(ShootingSoundMemory, StreamRecordsAreMadeInTheStageMemory) {
    const uint32_t stackTop = vqd::g_heap_category_stack.top;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x400000), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0), 0u);
    bool mainInStage = false, preloadedInStage = false;
    int32_t categoryAfter = -1;
    // Only while this thread counts as the game's main thread does `new` take the game heap.
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    {
        MGShootingSound sound;
        sound.PlayMain(1);
        sound.Preload(2);
        mainInStage = InShootingCategory(sound.m_main.head, vqd::eHEAP_CATEGORY_STAGE);
        preloadedInStage = InShootingCategory(sound.m_preloaded.head, vqd::eHEAP_CATEGORY_STAGE);
        categoryAfter = vqd::heap_current_category();
    }
    vqd::g_library_context->main_thread_id = 0;
    while (vqd::g_heap_category_stack.top > stackTop) vqd::heap_pop_category();
    vqd::heap_shutdown();
    EXPECT_TRUE(mainInStage);
    EXPECT_TRUE(preloadedInStage);
    EXPECT_EQ(categoryAfter, vqd::eHEAP_CATEGORY_MISSION);
}

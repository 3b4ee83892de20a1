/*
 * Exercises the preloading of streams from time-ordered lists. A list has two cursors: the load
 * cursor marks the next entry to get a port, the play cursor the next one to start. A player
 * prepares entries while ports are free, and its play calls then start a stream that has finished
 * buffering. The player tests start the stream library first, whose configuration decides the
 * ports each player can use; frames must then run for buffering to end and ports to come free.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "tests/support/stream_fixture.h"

namespace {

using snd_stream::kNoHandle;

std::vector<std::string> Order(const stream_preloadlist& list) {
    std::vector<std::string> out;
    for (const StreamPreloadEntry* e = list.Head(); e != nullptr; e = e->next) out.push_back(e->name);
    return out;
}

TEST(StreamPreloadList, AddsInTimeOrderAndKeepsOneOfEachEntry) {
    stream_preloadlist list;
    // An entry is a duplicate when name, time and the third value, 1 for AIX, all match; changing
    // that value alone makes a new entry.
    EXPECT_EQ(list.AddEntry("a", 10.0f, 0, 0), 1);
    EXPECT_EQ(list.AddEntry("a", 10.0f, 0, 0), 0);
    EXPECT_EQ(list.AddEntry("a", 10.0f, 1, 0), 1);
    EXPECT_EQ(list.Count(), 2);
    list.ClearEntries();
    struct Step {
        const char* name;
        float time;
    };
    // Among equal times the newer entry goes first, so t3b lands ahead of t3a. A new head also
    // pulls both cursors back to itself; otherwise they would stay behind it and pass it over.
    for (const Step s : {Step{"t5", 5.0f}, Step{"t3a", 3.0f}, Step{"t7", 7.0f}, Step{"t3b", 3.0f}}) {
        list.AddEntry(s.name, s.time, 0, 0);
        if (s.time <= 3.0f) {
            EXPECT_EQ(list.LoadCursor(), list.Head()) << s.name;
            EXPECT_EQ(list.PlayCursor(), list.Head()) << s.name;
        }
    }
    EXPECT_EQ(Order(list), (std::vector<std::string>{"t3b", "t3a", "t5", "t7"}));
    EXPECT_EQ(list.Tail()->time, 7.0f);
    // 4.0 falls between t3a and t5, so the cursor lands on t5; removing the entry under the cursor
    // moves it on to t7. The later seek to 8.0 lies past the last entry and leaves the cursor
    // empty.
    list.SeekTime(4.0f);
    EXPECT_STREQ(list.LoadCursor()->name, "t5");
    list.RemoveEntry("t5", 5.0f, 0);
    EXPECT_STREQ(list.LoadCursor()->name, "t7");
    EXPECT_EQ(Order(list), (std::vector<std::string>{"t3b", "t3a", "t7"}));
    list.SeekTime(8.0f);
    EXPECT_EQ(list.LoadCursor(), nullptr);
    list.AddEntry("t9", 9.0f, 0, 0);  // appended: the empty load cursor takes it
    EXPECT_STREQ(list.LoadCursor()->name, "t9");
    EXPECT_EQ(list.PlayCursor(), nullptr);
    const std::string tooLong(260, 'n');
    EXPECT_EQ(list.AddEntry(tooLong.c_str(), 1.0f, 0, 0), 0);
    // 259 characters is the longest name accepted; 260 is refused, not cut short.
    EXPECT_EQ(list.AddEntry(std::string(259, 'n').c_str(), 1.0f, 0, 0), 1);
    EXPECT_EQ(list.AddEntry(nullptr, 1.0f, 0, 0), 0);
    list.ClearEntries();
    EXPECT_EQ(list.LoadCursor(), nullptr);
    EXPECT_EQ(list.PlayCursor(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(StreamPreloadList, ArchiveNamesTakeTheFileName) {
    char out[kStreamNameChars];
    MakeBgmArchiveName(out, "data/sound/stream/bgm_01.adx");
    EXPECT_STREQ(out, "BGM:bgm_01.adx");
    // A colon ends the folder part too, so only c.adx remains.
    MakeVoiceArchiveName(out, "a\\b:c.adx");
    EXPECT_STREQ(out, "VOICE:c.adx");
    MakeVoiceAdvArchiveName(out, "plain");
    EXPECT_STREQ(out, "VOICEADV:plain");
}

class StreamPreloadTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        for (const char* n : {"m1", "m2", "m3", "v1", "v2", "v3", "v4", "x1"})
            AddStream(std::string("data/snda2/stream/") + n + ".adx", 1000);
    }
    static std::string Path(const char* name) { return std::string("data/sound/stream/") + name + ".adx"; }
    StreamPreloadPlayers& Players() { return GetStreamPreloadPlayers(); }
};

TEST_F(StreamPreloadTest, BgmPlayerFillsEveryFreePortAndTheRestWaits) {
    snd_stream::Start(snd_stream::kConfigNormal);
    stream_preloadlist& list = *Players().Bgm().GetList();
    list.AddEntry(Path("m1").c_str(), 1.0f, 0, 0);
    list.AddEntry(Path("m2").c_str(), 2.0f, 0, 0);
    list.AddEntry(Path("m3").c_str(), 3.0f, 0, 0);
    // The last two values make this an AIX entry with mode 1, which shows up as -3 on the kit
    // player below.
    list.AddEntry(Path("x1").c_str(), 4.0f, 1, 1);
    Players().Start();
    EXPECT_NE(Players().Bgm().GetPreloadedHandle(Path("m1").c_str(), 1.0f, 0), kNoHandle);
    EXPECT_NE(Players().Bgm().GetPreloadedHandle(Path("m2").c_str(), 2.0f, 0), kNoHandle);
    EXPECT_STREQ(list.LoadCursor()->name, Path("m3").c_str());  // no third ADX port
    EXPECT_FALSE(Players().Bgm().IsFilled());                  // both still preparing
    StreamFrames(1);
    EXPECT_TRUE(Players().Bgm().IsFilled());  // buffered, and every port the next entry could use is taken
    EXPECT_EQ(snd_stream::State().adx[0]->GetCategory(), 14);
    // The first starts once buffered; the play cursor moves on, and its end frees a port for m3.
    const uint32_t h = Players().Bgm().PlayNextEntry(0, 100);
    ASSERT_NE(h, kNoHandle);
    EXPECT_STREQ(list.PlayCursor()->name, Path("m2").c_str());
    // The 1000 ms stream takes 60 frames; the two extra frames let its port finish, go idle and
    // pass to m3.
    StreamFrames(62);
    EXPECT_FALSE(snd_stream::IsActive(h));
    EXPECT_NE(Players().Bgm().GetPreloadedHandle(Path("m3").c_str(), 3.0f, 0), kNoHandle);
    // The AIX entry went to an AIX port with its mode, in the preloaded AIX category.
    const uint32_t x = Players().Bgm().GetPreloadedHandle(Path("x1").c_str(), 4.0f, 1);
    ASSERT_NE(x, kNoHandle);
    EXPECT_EQ(snd_stream::State().aix[0]->GetCategory(), 15);
    EXPECT_EQ(plat::sound::control().player_state(snd_stream::State().aix[0]->GetKitPlayer()).mode, -3);
    // The same handle comes back, so the prepared stream is started and no second one is opened.
    EXPECT_EQ(Players().Bgm().PlayEntry(Path("x1").c_str(), 4.0f, 1, 0, 100), x);
    EXPECT_TRUE(snd_stream::IsStarted(x));
}

TEST_F(StreamPreloadTest, VoicePlayerPlacesVoicesOnTheVoicePorts) {
    snd_stream::Start(snd_stream::kConfigEvent);  // ADX 0 BGM, 1-3 voice
    stream_preloadlist& voices = *Players().Voice().GetList();
    for (int i = 0; i < 4; ++i) voices.AddEntry(Path(("v" + std::to_string(i + 1)).c_str()).c_str(), float(i), 0, 0);
    Players().Bgm().GetList()->AddEntry(Path("m1").c_str(), 0.0f, 0, 0);
    Players().Start();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(snd_stream::State().adx[i]->GetCategory(), 16) << i;
    EXPECT_EQ(snd_stream::State().adx[0]->GetCategory(), 14);
    EXPECT_STREQ(voices.LoadCursor()->name, Path("v4").c_str());
    StreamFrames(1);
    EXPECT_TRUE(Players().Voice().IsFilled());
    EXPECT_TRUE(Players().Bgm().IsFilled());
    const uint32_t v1 = Players().Voice().PlayEntryByName(Path("v1").c_str(), 0, 100);
    ASSERT_NE(v1, kNoHandle);
    // The low 16 bits of the handle give the port: v1, the earliest in the list, got port 1.
    EXPECT_EQ(v1 & 0xFFFF, 1u);
}

TEST_F(StreamPreloadTest, StartsWaitForTheStreamToBuffer) {
    plat::sound::control().set_prep_time_us(100000);
    snd_stream::Start(snd_stream::kConfigNormal);
    Players().Bgm().GetList()->AddEntry(Path("m1").c_str(), 0.0f, 0, 0);
    Players().Start();
    // A start that comes too early is refused and leaves the play cursor in place, so the same
    // call can be repeated later.
    EXPECT_EQ(Players().Bgm().PlayNextEntry(0, 100), kNoHandle);
    EXPECT_NE(Players().Bgm().GetList()->PlayCursor(), nullptr);
    // Buffering takes 100 ms, which is six frames at 60 a second; the seventh puts the check past
    // that edge.
    StreamFrames(7);
    EXPECT_NE(Players().Bgm().PlayNextEntry(0, 100), kNoHandle);
    EXPECT_EQ(Players().Bgm().GetList()->PlayCursor(), nullptr);
    EXPECT_EQ(Players().Bgm().PlayNextEntry(0, 100), kNoHandle);
}

TEST_F(StreamPreloadTest, ConfigureFourKeepsTheBindingAndClearEmptiesTheLists) {
    snd_stream::Start(snd_stream::kConfigNormal);
    // A return of 0 has two meanings here: kConfigAppendVoiceTalk keeps the earlier binding, while
    // the unknown 9 drops it. IsConfigured tells them apart.
    EXPECT_EQ(Players().Configure(snd_stream::kConfigAppendVoiceTalk), 0);
    EXPECT_TRUE(Players().IsConfigured());
    EXPECT_EQ(Players().Configure(9), 0);
    EXPECT_FALSE(Players().IsConfigured());
    EXPECT_EQ(Players().Configure(snd_stream::kConfigNormal), 1);
    stream_preloadlist& list = *Players().Bgm().GetList();
    list.AddEntry(Path("m1").c_str(), 0.0f, 0, 0);
    Players().Start();
    Players().Clear();
    EXPECT_FALSE(Players().IsStarted());
    EXPECT_EQ(list.LoadCursor(), nullptr);
    EXPECT_EQ(list.PlayCursor(), nullptr);
    EXPECT_EQ(Players().Bgm().PlayEntryByName(Path("m1").c_str(), 0, 100), kNoHandle);
}

TEST_F(StreamPreloadTest, SwappingAListStopsItsUnstartedStreamsAndRewindsIt) {
    snd_stream::Start(snd_stream::kConfigEvent);
    CSndVoicePreloadPlayer& voice = Players().Voice();
    stream_preloadlist& scene = *voice.GetList();
    scene.AddEntry(Path("v1").c_str(), 1.0f, 0, 0);
    scene.AddEntry(Path("v2").c_str(), 2.0f, 0, 0);
    scene.AddEntry(Path("v3").c_str(), 3.0f, 0, 0);
    Players().Start();
    StreamFrames(1);
    ASSERT_NE(voice.PlayEntryByName(Path("v1").c_str(), 0, 100), kNoHandle);
    stream_preloadlist talk;
    talk.AddEntry(Path("v4").c_str(), 0.0f, 0, 0);
    stream_preloadlist* old = nullptr;
    // The swap stops the prepared v2 and v3, which frees ports for v4. v1 has been started, so the
    // rewind skips it and both cursors go to v2.
    voice.SwapList(&talk, &old);
    EXPECT_EQ(old, &scene);
    EXPECT_STREQ(scene.LoadCursor()->name, Path("v2").c_str());  // the earliest unstarted one
    EXPECT_STREQ(scene.PlayCursor()->name, Path("v2").c_str());
    StreamFrames(1);
    EXPECT_NE(voice.GetPreloadedHandle(Path("v4").c_str(), 0.0f, 0), kNoHandle);
    EXPECT_EQ(voice.GetPreloadedHandle(Path("v2").c_str(), 2.0f, 0), kNoHandle);
    // talk is a local, so the player must be off it before the test returns. The second argument
    // may be null when the old list is not wanted.
    voice.SwapList(old, nullptr);
    StreamFrames(1);
    EXPECT_NE(voice.GetPreloadedHandle(Path("v2").c_str(), 2.0f, 0), kNoHandle);
    voice.SwapList(&voice.OwnList(), nullptr);
}

TEST_F(StreamPreloadTest, PlayerStateFollowsFillingAndTheList) {
    snd_stream::Start(snd_stream::kConfigNormal);
    CSndBgmPreloadPlayer& bgm = Players().Bgm();
    bgm.GetList()->AddEntry(Path("m1").c_str(), 0.0f, 0, 0);
    Players().Start();
    EXPECT_EQ(bgm.GetPlayerState(), kPreloadFilling);
    StreamFrames(1);
    EXPECT_EQ(bgm.GetPlayerState(), kPreloadDone);  // buffered and the list done: two steps in one call
    bgm.GetList()->AddEntry(Path("m2").c_str(), 5.0f, 0, 0);
    bgm.GetList()->AddEntry(Path("m3").c_str(), 6.0f, 0, 0);
    // m1 is prepared but not started and still holds one of the two ADX ports; m2 takes the other,
    // so m3 has to wait.
    StreamFrames(1);
    EXPECT_EQ(bgm.GetPlayerState(), kPreloadWaiting);  // m3 waits for a port
    // A seek sends the player back to its first state, even with streams already prepared.
    bgm.SeekTime(0.0f);
    EXPECT_EQ(bgm.GetPlayerState(), kPreloadNew);
}

}  // namespace

/*
 * Drives the background music manager through whole requests and checks which names land in its
 * slots, when the streams start, and at what volume. A request fills a slot with a name and
 * category, the slot claims a stream port, and later frames or an explicit start call make it
 * sound. Frames are stepped by hand, so a test decides whether the manager gets its own update or
 * only the streams advance. The outcome also depends on globals for stage, time of day, weather,
 * mission attributes and named story flags, which the tests set before a request. The tests of
 * tables, request splitting and reverb need no stream system and run without the fixture.
 */
#include "src/action/action_sound_bgm_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sound/control.h"
#include "src/app/game_loop.h"
#include "src/action/sound_area_managers.h"
#include "src/colosseum/arena_tournament.h"
#include "src/file/file_base.h"
#include "src/mission/mission.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "tests/support/stream_fixture.h"
#include "tests/support/arena_state_scope.h"

namespace {

namespace ps = plat::sound;

constexpr uint32_t kAdventure = 1u << 31;
constexpr uint32_t kBattleMission = 1u << 30;
// SetUp turns this bit on so that volume requests get through; the volume test clears it to see
// them dropped.
constexpr uint32_t kGateBit27 = 1u << 27;

// Gives a test a started stream system, a set of registered streams and a new manager. The named
// story flags are not touched here, so a test that raises one lowers it again itself.
class BgmManagerTest : public zelk_test::StreamTest {
protected:
    // The arena kind and round the music follows are put back when the test ends.
    zelk_test::ArenaStateScope arena;
    void SetUp() override {
        StreamTest::SetUp();
        StartActions();
        // FilePath maps both extensions to one file, so battle.aix and battle.adx register the
        // same path. A name left out of this list, such as missing_music.adx, can still be
        // requested and then serves as the failing case.
        for (const char* name :
             {"amb_hazuro_yoru.aix", "amb_hazuro_yoru_base.adx", "amb_hazuro_hiru.aix", "amb_hazuro_hiru_base.adx",
              "amb_k_bowling.aix", "battle.aix", "battle.adx", "btlbgm_enc2_torigai.adx", "btlbgm_chase.adx",
              "other.aix", "adv_talk_bgm/talk.adx", "next.adx", "btlbgm_long01.adx", "btlbgm_long_def.adx"})
            AddStream(FilePath(name), 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        // Stage 0 with time 0 and weather 0 selects the amb_hazuro_yoru pair, which is why the
        // later tests expect those names when a request leaves the area ambience in place.
        CMissionStack::s_stageId = 0;
        g_GameTimeOfDay = 0;
        g_GameWeather = 0;
        MissionAttributeStandIn = kGateBit27;
        bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    }
    void TearDown() override {
        EscapeMissionStandIn = PursuitMissionStandIn = 0;
        ProtagonistStandIn = 0;
        CMissionStack::s_stageId = 0;
        g_GameTimeOfDay = 1;
        g_GameWeather = 0;
        StreamTest::TearDown();
    }
    // The kit reads every stream (AIX too) from the ".adx" file of its name under "data/snda2/".
    static std::string FilePath(const std::string& name) {
        // Cuts at the last dot, so a folder in the name survives: adv_talk_bgm/talk.adx becomes
        // data/snda2/stream/adv_talk_bgm/talk.adx, and other.aix becomes
        // data/snda2/stream/other.adx.
        return "data/snda2/stream/" + name.substr(0, name.rfind('.')) + ".adx";
    }
    // Frames of the kit, the stream system and the manager's own update.
    void Run(int n) {
        // The order matters: file reads first, then the streams, then the manager, so the
        // manager's update sees the state the streams reached in this same frame. Tests that call
        // StreamFrames directly advance the streams without the manager reacting.
        for (int i = 0; i < n; ++i) {
            files_->Update();
            StreamFrames(1);
            bgm->Update();
        }
    }
    static snd_stream::Port* PortOf(int32_t handle) {
        if (handle == -1) return nullptr;
        // A handle carries the port index in its low 16 bits and the port kind in the 8 bits
        // above. The kind picks the port array, so index 1 can mean an AIX or an ADX port. The
        // value -1 means no stream and has to be caught before this split.
        const uint32_t index = static_cast<uint32_t>(handle) & 0xFFFF;
        return ((static_cast<uint32_t>(handle) >> 16) & 0xFF) == snd_stream::kKindAix ? snd_stream::State().aix[index]
                                                                                    : snd_stream::State().adx[index];
    }
    static float KitVolume(int32_t handle) {
        snd_stream::Port* port = PortOf(handle);
        return port != nullptr ? ps::control().player_state(port->GetKitPlayer()).volume : -1.0f;
    }
    static std::string NameOf(int32_t handle) {
        snd_stream::Port* port = PortOf(handle);
        // An ended stream gives an empty string even if its port still exists, so a test that
        // matches a name here also proves that the stream is active.
        return port != nullptr && snd_stream::IsActive(static_cast<uint32_t>(handle)) ? port->GetName() : "";
    }
    static bool Started(int32_t handle) {
        return handle != -1 && snd_stream::IsStarted(static_cast<uint32_t>(handle));
    }

    CActionSoundBGMManager* bgm = nullptr;
};

// ---- table and request format

TEST(BgmAreaTable, NamesFollowStageTimeAndWeather) {
    struct Case {
        int32_t stage, time, weather;
        const char* aix;
        const char* adx;
    };
    // Time and weather do not act alike on every stage. Stage 0 shares one pair between times 1
    // and 2, while stage 5 has separate names for them and none for time 3. Rain on stage 0 gives
    // the yoru_rain names even at time 1.
    const Case cases[] = {
        {0, 0, 0, "amb_hazuro_yoru.aix", "amb_hazuro_yoru_base.adx"},
        {0, 1, 0, "amb_hazuro_hiru.aix", "amb_hazuro_hiru_base.adx"},
        {0, 2, 0, "amb_hazuro_hiru.aix", "amb_hazuro_hiru_base.adx"},
        {0, 1, 1, "amb_hazuro_yoru_rain.aix", "amb_hazuro_yoru_rain_base.adx"},
        {5, 1, 0, "amb_seaside.aix", "amb_sea.adx"},
        {5, 2, 0, "amb_seaside_yu.aix", "amb_sea02.adx"},
        {5, 3, 0, "", ""},
        {32, 3, 0, "", "amb_silent_hayou_st.adx"},
        {67, 1, 0, "amb_sai_hiroma.aix", "amb_monitor_room.adx"},
        {74, 0, 1, "amb_keimusyo_niwa.aix", "amb_keimusyo_st.adx"},
        {84, 2, 0, "amb_okujyo_yu.aix", ""},
        {114, 1, 0, "amb_k_bowling.aix", ""},
        {58, 1, 0, "amb_sai_hiroma.aix", ""},  // no stage action: its time value counts as 0
        {1, 1, 0, "amb_silent_hayou.aix", ""},
        {140, 1, 0, "amb_silent_hayou.aix", ""},
    };
    for (const Case& c : cases) {
        g_GameTimeOfDay = c.time;
        g_GameWeather = c.weather;
        // The buffers start as "x" so that an expected empty name proves the function wrote an
        // empty string, rather than leaving the buffer alone.
        char aix[kBgmNameChars] = "x", adx[kBgmNameChars] = "x";
        GetAreaAmbienceNames(nullptr, c.stage, aix, adx);
        EXPECT_STREQ(aix, c.aix) << c.stage << " " << c.time << " " << c.weather;
        EXPECT_STREQ(adx, c.adx) << c.stage << " " << c.time << " " << c.weather;
    }
    g_GameTimeOfDay = 1;
    g_GameWeather = 0;
}

TEST(BgmAreaTable, TheDiscountStoreDrawsOnceFromTheSharedGenerator) {
    // The name depends on the shared generator, so the state is fixed first; draws left over from
    // another test would pick a different file.
    g_Random15State = 0;
    char aix[kBgmNameChars];
    // The ADX buffer may be null when the caller does not want the base name.
    GetAreaAmbienceNames(nullptr, 29, aix, nullptr);
    EXPECT_EQ(g_Random15State, 127u);  // one step
    EXPECT_STREQ(aix, "amb_discount_k.aix");  // 127 & 3 = 3
    GetAreaAmbienceNames(nullptr, 29, aix, nullptr);
    // 127 x 85 + 127 is 10922, which is below 0x7FFF, so the mask changes nothing here. The low
    // two bits of the new state pick the file.
    EXPECT_EQ(g_Random15State, (127u * 85 + 127) & 0x7FFF);
    EXPECT_STREQ(aix, "amb_discount_c.aix");  // 10922 & 3 = 2
}

TEST(BgmMusicRequest, SplitsIntoThreeBoundedParts) {
    const std::string longPart(300, 'x');
    const std::string withLong = "a," + longPart;
    struct Case {
        const char* request;
        const char* first;
        const char* second;
        const char* third;
    };
    // Parts keep their position: "a,,b" leaves the second part empty instead of moving b forward.
    // Text after a third comma is dropped, so d does not end up in the third part.
    const Case cases[] = {
        {nullptr, "", "", ""},
        {"", "", "", ""},
        {"one.adx", "one.adx", "", ""},
        {"a,,b", "a", "", "b"},
        {"a,b,c,d", "a", "b", "c"},
        {"a,b", "a", "b", ""},
    };
    for (const Case& c : cases) {
        // Filled with "?" so that a part missing from the request must be written as empty to
        // pass.
        char a[kBgmNameChars] = "?", b[kBgmNameChars] = "?", t[kBgmNameChars] = "?";
        SplitMusicRequest(nullptr, c.request, a, b, t);
        EXPECT_STREQ(a, c.first) << (c.request ? c.request : "null");
        EXPECT_STREQ(b, c.second) << (c.request ? c.request : "null");
        EXPECT_STREQ(t, c.third) << (c.request ? c.request : "null");
    }
    char a[kBgmNameChars], b[kBgmNameChars];
    SplitMusicRequest(nullptr, withLong.c_str(), a, b, nullptr);
    EXPECT_STREQ(a, "a");
    // An overlong part is cut to kBgmNameChars - 1 characters, which leaves room for the
    // terminator. The part before it is not affected.
    EXPECT_EQ(std::string(b), longPart.substr(0, kBgmNameChars - 1));
}

TEST(BgmMusicRequest, AdxBattleStagesAreTheFifteenIds) {
    const int32_t battle[] = {0, 5, 32, 33, 35, 36, 57, 58, 60, 61, 67, 79, 83, 84, 86};
    int32_t count = 0;
    // The result is 0 or 1, so the sum counts the matching stages. A count of 15 together with the
    // check of the listed ids shows that no other id from -1 to 199 matches.
    for (int32_t stage = -1; stage < 200; ++stage) count += IsAdxBattleStage(nullptr, stage);
    EXPECT_EQ(count, 15);
    for (int32_t stage : battle) EXPECT_EQ(IsAdxBattleStage(nullptr, stage), 1) << stage;
}

TEST(BgmMoodTables, LabelsAndFilesByIndex) {
    EXPECT_STREQ(CActionSoundBGMManager::GetMoodFileName(0), "");
    EXPECT_STREQ(CActionSoundBGMManager::GetMoodFileName(2), "advbgm_kinpaku.adx");
    EXPECT_STREQ(CActionSoundBGMManager::GetMoodLabel(1), "不穏");
    // Index 3 gives a null pointer, unlike file name 0, which is an empty string, so a caller has
    // to test the label before using it as text.
    EXPECT_EQ(CActionSoundBGMManager::GetMoodLabel(3), nullptr);
}

// ---- slots and streams

TEST_F(BgmManagerTest, TheSameNameKeepsItsStreamAndOnlyTakesTheNewVolume) {
    bgm->SetAixName("other.aix", 1);
    // The arguments are held, forced, volume and fade. Held 0 lets the manager start the stream
    // once it is buffered, and held 1 makes it wait for a start call.
    bgm->PlayAixSlot(0, 0, 80, -1);
    const int32_t first = bgm->m_aix.handle;
    ASSERT_NE(first, -1);
    Run(3);
    ASSERT_TRUE(Started(first));
    bgm->SetAixName("other.aix", 1);  // the previous name is now the same
    bgm->PlayAixSlot(0, 0, 40, 10);
    EXPECT_EQ(bgm->m_aix.handle, first);
    // No frame has run since the request with a fade of 10, so GetVolume reports the volume the
    // fade is heading for, not the level reached so far.
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(first)), 40);
    bgm->PlayAixSlot(0, 1, 40, 10);  // forced: prepared again, the old one becomes the previous
    EXPECT_NE(bgm->m_aix.handle, first);
    EXPECT_EQ(bgm->m_prevAix.handle, first);
    EXPECT_TRUE(snd_stream::IsActive(static_cast<uint32_t>(first)));
    Run(3);
    EXPECT_TRUE(snd_stream::IsStopping(static_cast<uint32_t>(first)));  // cross-faded out on the new start
}

TEST_F(BgmManagerTest, BothAutomaticStreamsStartInTheSameFrameOnceBothAreBuffered) {
    ps::control().set_prep_time_us(50000);  // three frames of buffering
    bgm->SetAixName("other.aix", 1);
    bgm->PlayAixSlot(0, 0, -1, -1);
    // This frame gives the AIX stream a head start in buffering, so it would be ready first and
    // has to wait for the ADX stream.
    Run(1);
    bgm->SetAdxName("battle.adx", 1, 0);
    bgm->PlayAdxSlot(0, 0, -1, -1);
    int frames = 0;
    // Until the AIX stream starts, the ADX stream must not have started either; in the frame where
    // the loop ends both must be running. The limit of 20 frames keeps a stream that never starts
    // from hanging the test.
    while (!Started(bgm->m_aix.handle) && frames < 20) {
        Run(1);
        ++frames;
        if (Started(bgm->m_aix.handle)) break;
        EXPECT_FALSE(Started(bgm->m_adx.handle));
    }
    EXPECT_TRUE(Started(bgm->m_aix.handle));
    EXPECT_TRUE(Started(bgm->m_adx.handle));
    EXPECT_EQ(bgm->m_aixStartState, 0);
    EXPECT_EQ(bgm->m_adxStartState, 0);

    // With independent start the AIX stream does not wait for the ADX stream.
    bgm->m_independentStart = 1;
    bgm->SetAdxName("next.adx", 1, 0);
    bgm->PlayAdxSlot(0, 0, -1, -1);
    bgm->SetAixName("battle.aix", 1);
    bgm->PlayAixSlot(0, 0, -1, -1);
    Run(4);
    EXPECT_TRUE(Started(bgm->m_aix.handle));
}

TEST_F(BgmManagerTest, HeldStreamsWaitForAnExplicitStart) {
    bgm->SetAdxName("battle.adx", 2, 0);
    bgm->PlayAdxSlot(1, 0, -1, -1);
    // Five frames are enough for an automatic start, since other tests find such a stream playing
    // after two or three. Still being silent here is therefore the effect of the hold, which shows
    // as start state 1.
    Run(5);
    EXPECT_FALSE(Started(bgm->m_adx.handle));
    EXPECT_EQ(bgm->m_adxStartState, 1);
    bgm->StartAdx();
    EXPECT_TRUE(Started(bgm->m_adx.handle));
}

// A held stream is ready once it is buffered; one whose file is missing fails and counts as ready (nothing
// can come of waiting for it); while a talk holds the music the manager answers ready at once.
TEST_F(BgmManagerTest, ReadinessCountsBufferedHeldStreamsAndFailedOnesAndTheTalkHold) {
    ps::control().set_prep_time_us(50000);  // three frames of buffering
    bgm->SetAixName("other.aix", 1);
    bgm->PlayAixSlot(1, 0, -1, -1);
    // No frame has run since the request, so the buffer cannot be full yet.
    EXPECT_FALSE(bgm->IsAixReady());
    EXPECT_FALSE(bgm->IsReady());
    // The hold outranks the streams: IsReady turns true although the AIX stream is still
    // buffering.
    bgm->bgmHold = 1;
    EXPECT_TRUE(bgm->IsReady());
    bgm->bgmHold = 0;
    Run(5);
    EXPECT_TRUE(bgm->IsAixReady()) << "buffered and held";
    EXPECT_FALSE(Started(bgm->m_aix.handle));
    EXPECT_EQ(bgm->m_aixStartState, 1);
    EXPECT_TRUE(bgm->IsReady());

    bgm->SetAdxName("missing_music.adx", 1, 0);
    bgm->PlayAdxSlot(1, 0, -1, -1);
    // A missing file does not fail at the request. The port is claimed and a handle returned
    // first, and the failure shows only after some frames.
    ASSERT_NE(bgm->m_adx.handle, -1);
    EXPECT_FALSE(bgm->IsAdxReady()) << "still preparing";
    Run(2);
    // Failure shows as a handle that is still valid while its stream is no longer active.
    // Readiness has to accept this state, or a missing file would block the music for good.
    EXPECT_TRUE(snd_stream::IsValidHandle(static_cast<uint32_t>(bgm->m_adx.handle)));
    EXPECT_FALSE(snd_stream::IsActive(static_cast<uint32_t>(bgm->m_adx.handle)));
    EXPECT_TRUE(bgm->IsAdxReady()) << "the failed stream does not hold the manager";
    EXPECT_TRUE(bgm->IsReady());
}

TEST_F(BgmManagerTest, AdventureStartFadeIsZeroForMusicAndHalfASecondForAmbience) {
    MissionAttributeStandIn = kAdventure | kGateBit27;
    struct Case {
        int32_t category;
        bool immediate;
    };
    for (const Case& c : {Case{2, true}, Case{1, false}}) {
        // The two cases use different names because asking again for the same name would keep the
        // earlier stream instead of preparing a new one.
        bgm->SetAdxName(c.category == 2 ? "battle.adx" : "next.adx", c.category, 0);
        bgm->PlayAdxSlot(1, 0, -1, -1);
        StreamFrames(2);
        bgm->StartAdx();
        // Category 2 goes straight to playing and category 1 passes through a fade-in, so the port
        // state right after the start tells the two apart.
        EXPECT_EQ(PortOf(bgm->m_adx.handle)->GetState(),
                  c.immediate ? kPortPlaying : kPortFadingIn)
            << c.category;
        bgm->StopAdx(0, 1);
    }
    // Counted in frames: 30 is half a second at 60 frames a second.
    EXPECT_EQ(CActionSoundBGMManager::HalfSecond(), 30);
}

TEST_F(BgmManagerTest, VolumeRequestsOutsideTheGateAreDroppedAndBufferingOnesWait) {
    ps::control().set_prep_time_us(50000);
    bgm->SetAdxName("battle.adx", 2, 0);
    MissionAttributeStandIn = 0;  // gate closed: no requested music, no show, no bit 27
    bgm->PlayAdxSlot(1, 0, -1, -1);
    // A request outside the gate is dropped and not queued, so the pending volume stays at -1 and
    // opening the gate later does not bring 70 back.
    bgm->SetAdxVolume(70, 5);
    EXPECT_EQ(bgm->m_adx.pendingVolume, -1);
    MissionAttributeStandIn = kGateBit27;
    bgm->SetAdxVolume(70, 5);  // still buffering: kept for the start
    EXPECT_EQ(bgm->m_adx.pendingVolume, 70);
    EXPECT_EQ(bgm->m_adx.pendingFade, 5);
    StreamFrames(5);
    bgm->StartAdx();
    // The start applies the volume kept during buffering and then clears it to -1, which marks
    // that nothing is pending.
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_adx.handle)), 70);
    EXPECT_EQ(bgm->m_adx.pendingVolume, -1);
    bgm->SetAdxVolume(20, 0);  // playing: applied at once
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_adx.handle)), 20);
}

TEST_F(BgmManagerTest, APreloadSlotGivesBackItsLoaderBeforeTakingAnotherAndPlaysOnlyARead) {
    dir_.write("data/sound/stream/song.adx", "stream bytes read whole");
    // The read completes through files_->Update, so the condition has to pump it on each try. A
    // failed read also counts as loaded; the loader's result tells the two apart, with 1 for a
    // good read.
    auto loaded = [&] {
        return zelk_test::eventually([&] {
            files_->Update();
            return bgm->m_adx.loader != nullptr && bgm->m_adx.loader->IsLoaded();
        });
    };
    // The last argument asks for a preload: a loader reads the file whole and the slot has no
    // stream handle until StartAdx.
    bgm->SetAdxName("missing.adx", 11, 1);
    bgm->PlayAdxSlot(1, 0, -1, -1);
    ASSERT_NE(bgm->m_adx.loader, nullptr);
    EXPECT_EQ(bgm->m_adx.handle, -1);
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(bgm->IsAdxReady());
    // A read that failed has nothing to play: no port is claimed, frame after frame.
    bgm->StartAdx();
    bgm->StartAdx();
    EXPECT_EQ(bgm->m_adx.handle, -1);
    EXPECT_TRUE(snd_stream::AllPortsIdle());

    bgm->SetAdxName("song.adx", 11, 1);
    bgm->PlayAdxSlot(1, 0, -1, -1);  // the first loader is deleted (a leak shows under the sanitizer)
    ASSERT_TRUE(loaded());
    ASSERT_EQ(bgm->m_adx.loader->result, 1);
    bgm->StartAdx();
    EXPECT_NE(bgm->m_adx.handle, -1);
    EXPECT_TRUE(snd_stream::IsValidHandle(static_cast<uint32_t>(bgm->m_adx.handle)));

    BgmStreamSlot other;
    other.Assign(bgm->m_adx);
    EXPECT_EQ(bgm->m_adx.loader, nullptr);  // moved: one owner only
    EXPECT_NE(other.loader, nullptr);
}

TEST_F(BgmManagerTest, StopAixWithoutFadeSilencesThePreviousStreamToo) {
    bgm->SetAixName("other.aix", 1);
    bgm->PlayAixSlot(0, 0, -1, -1);
    Run(2);
    bgm->SetAixName("battle.aix", 1);
    bgm->PlayAixSlot(1, 0, -1, -1);
    // battle.aix was requested as held, so it does not start, and without a new start nothing
    // cross-fades the old stream. That leaves it active in the previous slot for the two stops
    // below.
    const int32_t previous = bgm->m_prevAix.handle;
    ASSERT_TRUE(snd_stream::IsActive(static_cast<uint32_t>(previous)));
    bgm->StopAix(10, 0);
    EXPECT_TRUE(snd_stream::IsActive(static_cast<uint32_t>(previous)));  // left to its own fade
    bgm->StopAix(0, 1);
    StreamFrames(1);
    EXPECT_FALSE(snd_stream::IsActive(static_cast<uint32_t>(previous)));
    EXPECT_STREQ(bgm->m_aix.name, "");
}

TEST_F(BgmManagerTest, SuspendKeepsTheNamesAndResumePlaysThemAgain) {
    bgm->SetAixName("other.aix", 1);
    bgm->PlayAixSlot(0, 0, -1, 0);
    Run(2);
    // Set on the stream itself, past the manager. The saved 60 below shows that Suspend reads the
    // volume the stream really has and not one the manager remembers.
    snd_stream::SetVolume(static_cast<uint32_t>(bgm->m_aix.handle), 60, 0);
    bgm->Suspend();
    EXPECT_EQ(bgm->m_suspended, 1);
    EXPECT_EQ(bgm->m_savedAixPresent, 1);
    EXPECT_STREQ(bgm->m_savedAix.name, "other.aix");
    EXPECT_EQ(bgm->m_savedAix.pendingVolume, 60);
    Run(40);
    bgm->Resume();
    EXPECT_EQ(bgm->m_suspended, 0);
    EXPECT_EQ(bgm->m_savedAixPresent, 0);
    Run(2);
    EXPECT_EQ(NameOf(bgm->m_aix.handle), "data/sound/stream/other.aix");
}

// ---- area streams and requested music

TEST_F(BgmManagerTest, AnAixRequestReplacesTheAmbienceAndKeepsTheAdxBase) {
    bgm->PlayBattleBgm("battle.aix", 0);
    EXPECT_EQ(bgm->m_musicRequested, 1);
    // Set by the request itself. No frame has run yet, so this flag does not tell whether a stream
    // is sounding; Started does.
    EXPECT_EQ(bgm->m_started, 1);
    EXPECT_STREQ(bgm->m_aix.name, "battle.aix");
    EXPECT_EQ(bgm->m_aix.category, kBgmCategoryBattleReplacing);
    EXPECT_STREQ(bgm->m_adx.name, "amb_hazuro_yoru_base.adx");
    EXPECT_EQ(bgm->m_adx.category, kBgmCategoryArea);
    EXPECT_EQ(bgm->m_adxBattleMusic, 0);
    Run(3);
    EXPECT_TRUE(Started(bgm->m_aix.handle));
    EXPECT_TRUE(Started(bgm->m_adx.handle));
}

TEST_F(BgmManagerTest, AnAdxRequestOffTheBattleStagesStopsBattleMusicAndPlaysOnlyTheAixAmbience) {
    // Stage 11 is not one of the fifteen ADX battle stages, so an ADX request is not played there.
    // Its ambience has an AIX name and no ADX base, which is why the ADX slot ends without a
    // handle.
    CMissionStack::s_stageId = 11;
    bgm->SetAdxName("battle.adx", 2, 0);
    bgm->PlayAdxSlot(0, 0, -1, -1);
    Run(2);
    const int32_t battle = bgm->m_adx.handle;
    ASSERT_TRUE(Started(battle));
    bgm->PlayBattleBgm("battle.adx", 0);
    EXPECT_TRUE(snd_stream::IsStopping(static_cast<uint32_t>(battle)));
    EXPECT_EQ(bgm->m_adxBattleMusic, 0);
    Run(3);
    EXPECT_EQ(NameOf(bgm->m_aix.handle), "data/sound/stream/amb_k_bowling.aix");
    EXPECT_EQ(bgm->m_adx.handle, -1);
}

TEST_F(BgmManagerTest, AnEmptyRequestInAPursuitPlaysTheChaseMusicAndKeepsItsName) {
    PursuitMissionStandIn = 1;
    bgm->PlayBattleBgm(nullptr, 0);
    EXPECT_STREQ(bgm->m_keptMusicName, "btlbgm_chase.adx");
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_chase.adx");
    EXPECT_EQ(bgm->m_adx.category, kBgmCategoryChase);
    EXPECT_EQ(bgm->m_adxBattleMusic, 1);
    PursuitMissionStandIn = 0;
    bgm->StopBattleBgm(30);
    EXPECT_EQ(bgm->m_quietCountdown, 150);
    // An empty string counts as no request, just like null. Outside a pursuit it brings the area
    // names back and empties the kept name, and the countdown of 150 left by the stop does not
    // delay this.
    bgm->PlayBattleBgm("", 0);
    EXPECT_STREQ(bgm->m_keptMusicName, "");
    EXPECT_STREQ(bgm->m_aix.name, "amb_hazuro_yoru.aix");
}

TEST_F(BgmManagerTest, ABattleMissionPreparesTheEncounterMusicHeldAndSilencesTheAmbience) {
    ProtagonistStandIn = 2;
    bgm->PlayBattleBgm(nullptr, 0);
    // The ambience has to be playing first, otherwise there would be nothing for the battle
    // mission to fade out.
    Run(3);
    const int32_t ambience = bgm->m_aix.handle;
    ASSERT_TRUE(Started(ambience));
    MissionAttributeStandIn = kBattleMission;
    bgm->PlayBattleMissionBgm(nullptr, 0, 0);
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_enc2_torigai.adx");
    EXPECT_EQ(bgm->m_adx.category, kBgmCategoryBattle);
    EXPECT_EQ(bgm->m_adxStartState, 1);
    EXPECT_TRUE(snd_stream::IsStopping(static_cast<uint32_t>(ambience)));
    EXPECT_EQ(bgm->m_aix.handle, -1);  // nothing prepared on the AIX side
    // Frames alone do not start the encounter music. It stays held until StartHeldStreams, which
    // is also what sets m_started.
    Run(3);
    EXPECT_FALSE(Started(bgm->m_adx.handle));
    bgm->StartHeldStreams();
    EXPECT_TRUE(Started(bgm->m_adx.handle));
    EXPECT_EQ(bgm->m_started, 1);
}

TEST_F(BgmManagerTest, ArenaMusicFollowsTheTournamentKindAndTheBattleCounter) {
    struct Case {
        int32_t kind, counter;
        const char* music;
    };
    // The counter means different things by kind: 1 gives the winpose music for kind 0 but the
    // ordinary arena music for kind 1, where winpose comes at 3. Only names are compared, since
    // these files are not registered as streams.
    const Case cases[] = {{0, 1, "btlbgm_arena_winpose.adx"}, {0, 2, "btlbgm_arena_finalmatch.adx"},
                          {1, 1, "btlbgm_arena.adx"},         {1, 2, "btlbgm_arena_finalmatch.adx"},
                          {1, 3, "btlbgm_arena_winpose.adx"}};
    CScenarioState::SetNamedFlag(307, 1);
    for (const Case& c : cases) {
        SetArenaTournamentKind(c.kind);
        g_ArenaGlobals.arenaRound = c.counter;
        bgm->PrepareEncounterBgm(nullptr, 0);
        EXPECT_STREQ(bgm->m_adx.name, c.music) << c.kind << " " << c.counter;
    }
    // Flag 307 selects the arena music, so it must be off before the battle kind can decide.
    CScenarioState::SetNamedFlag(307, 0);
    SetArenaTournamentKind(0);
    g_ArenaGlobals.arenaRound = 0;
    bgm->m_battleKind = 2;
    bgm->PrepareEncounterBgm(nullptr, 0);
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_team.adx");
    // A named request wins over the battle kind. Its folder is dropped and its extension replaced,
    // so folder/song.aix becomes song.adx.
    bgm->PrepareEncounterBgm("folder/song.aix", 0);
    EXPECT_STREQ(bgm->m_adx.name, "song.adx");
}

TEST_F(BgmManagerTest, ResetWithAdxBattleMusicStopsOnlyTheAixStream) {
    bgm->PlayBattleBgm("battle.adx", 0);
    Run(3);
    ASSERT_EQ(bgm->m_adxBattleMusic, 1);
    const int32_t music = bgm->m_adx.handle;
    // Stage 0 is an ADX battle stage, so the music sits on the ADX stream and plays on without the
    // fade of 10. The request flags are cleared all the same, and m_carriedOver is what records
    // the music still sounding.
    bgm->StopBattleBgmForReset(10);
    EXPECT_EQ(bgm->m_carriedOver, 1);
    EXPECT_EQ(bgm->m_started, 0);
    EXPECT_EQ(bgm->m_musicRequested, 0);
    EXPECT_TRUE(Started(music));
    EXPECT_FALSE(snd_stream::IsStopping(static_cast<uint32_t>(music)));
}

TEST_F(BgmManagerTest, LockedOrBowlingHeldRequestsAreRefused) {
    bgm->SetLock(1);
    bgm->PlayBattleBgm("battle.aix", 0);
    EXPECT_EQ(bgm->m_musicRequested, 0);
    bgm->SetLock(0);
    bgm->m_bowlingHold = 1;
    bgm->PlayBattleBgm("battle.aix", 0);
    EXPECT_EQ(bgm->m_musicRequested, 0);
    // The bowling hold refuses requests only while bowling is not active; with both set the same
    // request is accepted.
    bgm->m_bowlingActive = 1;
    bgm->PlayBattleBgm("battle.aix", 0);
    EXPECT_EQ(bgm->m_musicRequested, 1);
}

// The missions' music wait: music still playing with no quiet countdown running is cut at once, while music
// that is fading out after a stop is waited for.
TEST_F(BgmManagerTest, TheMissionsMusicWaitCutsMusicLeftPlayingAndWaitsOutAFade) {
    CMissionCompare compare(nullptr);
    bgm->PlayBattleBgm("battle.adx", 0);
    Run(3);
    ASSERT_TRUE(Started(bgm->m_adx.handle));
    EXPECT_TRUE(compare.WaitBgmChange(0, 0));
    EXPECT_TRUE(snd_stream::AllPortsIdle()) << "the streams were cut";

    bgm->PlayBattleBgm("battle.adx", 0);
    Run(3);
    ASSERT_TRUE(Started(bgm->m_adx.handle));
    bgm->StopBattleBgm(30);
    Run(1);
    EXPECT_FALSE(compare.WaitBgmChange(0, 0)) << "the fade-out is waited for";
    EXPECT_FALSE(snd_stream::AllPortsIdle()) << "a fading stream is not cut";
    // Sixty frames outlast the fade of 30, after which the wait ends without cutting anything.
    Run(60);
    EXPECT_TRUE(compare.WaitBgmChange(0, 0));
}

TEST_F(BgmManagerTest, TalkMusicEndsOverFifteenFramesAndTheAmbienceReturns) {
    bgm->PlayBattleBgm(nullptr, 0);
    Run(2);
    bgm->BeginTalkDuck();
    bgm->PlayTalkBgm("talk.adx", 0);
    // The talk folder is added by the manager, so callers pass the bare file name.
    EXPECT_STREQ(bgm->m_adx.name, "adv_talk_bgm/talk.adx");
    EXPECT_EQ(bgm->m_adx.category, kBgmCategoryTalk);
    Run(3);
    const int32_t talk = bgm->m_adx.handle;
    ASSERT_TRUE(Started(talk));
    bgm->EndTalkDuck();
    EXPECT_TRUE(snd_stream::IsStopping(static_cast<uint32_t>(talk)));
    EXPECT_EQ(bgm->m_duckingApplies, 0);
    EXPECT_FLOAT_EQ(bgm->m_duckFactor, 1.0f);
    StreamFrames(20);
    EXPECT_FALSE(snd_stream::IsActive(static_cast<uint32_t>(talk)));
    // Only the streams have advanced since EndTalkDuck, so the area base was put back in the slot
    // by that call and not by a later update of the manager.
    EXPECT_STREQ(bgm->m_adx.name, "amb_hazuro_yoru_base.adx");  // the area base again
}

TEST_F(BgmManagerTest, TheNextMusicIsPreparedBesideTheHeldMusicAndIsPromotedAtFullVolume) {
    MissionAttributeStandIn = kBattleMission;
    // The part before the comma becomes the held battle music and the part after it the next
    // music, which is prepared in its own slot.
    bgm->PlayBattleMissionBgm("battle.adx,next.adx", 0, 0);
    EXPECT_EQ(bgm->m_nextReady, 1);
    // Both ADX ports are taken (the held music and the next one): the layout has two.
    EXPECT_NE(bgm->m_nextAdx.handle, -1);
    bgm->StartHeldStreams();
    Run(3);
    ASSERT_TRUE(Started(bgm->m_adx.handle));
    const int32_t music = bgm->m_adx.handle;
    const int32_t next = bgm->m_nextAdx.handle;
    // Promotion moves handles between slots: the next stream becomes the current one and starts
    // within this call, while the old music goes to the previous slot to fade out. The next slot
    // is left empty.
    bgm->PromoteNextBgm();
    EXPECT_EQ(bgm->m_adx.handle, next);
    EXPECT_EQ(bgm->m_prevAdx.handle, music);
    EXPECT_TRUE(Started(next));
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(next)), 100);
    EXPECT_EQ(bgm->m_nextReady, 0);
    EXPECT_EQ(bgm->m_nextAdx.handle, -1);
    EXPECT_TRUE(snd_stream::IsStopping(static_cast<uint32_t>(music)));
}

TEST_F(BgmManagerTest, TheNextMusicWaitsForAFreePortAndTakesItOnTheNextFrame) {
    MissionAttributeStandIn = kBattleMission;
    // Another user holds one of the two music ports; the held battle music takes the other.
    const uint32_t outsider = snd_stream::PlayAdxFade("data/sound/stream/other.adx", 0, 100, kBgmCategoryBattle, 0);
    ASSERT_TRUE(snd_stream::IsActive(outsider));
    bgm->PlayBattleMissionBgm("battle.adx,next.adx", 0, 0);
    ASSERT_NE(bgm->m_adx.handle, -1);
    EXPECT_FALSE(snd_stream::AnyAdxPortIdle());
    // m_nextReady says that a next music is wanted, not that it has a stream. While no port is
    // free the handle stays -1 and m_nextRetry makes the manager's update try again.
    EXPECT_EQ(bgm->m_nextReady, 1);
    EXPECT_EQ(bgm->m_nextAdx.handle, -1);
    EXPECT_EQ(bgm->m_nextRetry, 1);
    Run(5);
    EXPECT_EQ(bgm->m_nextAdx.handle, -1) << "no port has come free";
    EXPECT_EQ(bgm->m_nextRetry, 1);

    snd_stream::Stop(outsider, 0);
    Run(1);
    ASSERT_NE(bgm->m_nextAdx.handle, -1) << "the freed port is taken on the next frame";
    EXPECT_EQ(bgm->m_nextRetry, 0);
    EXPECT_EQ(NameOf(bgm->m_nextAdx.handle), "data/sound/stream/next.adx");
    EXPECT_FALSE(snd_stream::AnyAdxPortIdle());

    bgm->StartHeldStreams();
    Run(3);
    ASSERT_TRUE(Started(bgm->m_adx.handle));
    const int32_t next = bgm->m_nextAdx.handle;
    bgm->PromoteNextBgm();
    EXPECT_EQ(bgm->m_adx.handle, next);
    EXPECT_TRUE(Started(next));
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(next)), 100);
}

TEST_F(BgmManagerTest, ARepeatedBattleRequestInAStoryWindowKeepsOneHeatAmbiencePort) {
    AddStream("data/snda2/stream/hact/heat_a.adx", 0);
    AddStream("data/snda2/stream/hact/heat_b.adx", 0);
    // With this flag up, an AIX name in the second part is taken as heat ambience from the hact
    // folder and gets a slot of its own, instead of becoming the next music.
    CScenarioState::SetNamedFlag(1437, 1);  // a story-phase window
    MissionAttributeStandIn = kBattleMission;
    auto busyAixPorts = [] {
        int n = 0;
        for (int32_t i = 0; i < snd_stream::State().aixCount; ++i)
            if (snd_stream::State().aix[i] != nullptr && !snd_stream::State().aix[i]->IsIdle()) ++n;
        return n;
    };
    bgm->PlayBattleMissionBgm("battle.adx,heat_a.aix", 0, 0);
    const int32_t first = bgm->m_heatAix.handle;
    ASSERT_NE(first, -1);
    Run(2);
    // Baseline with one heat ambience in place. An equal count after the second request means the
    // port was replaced; one more would mean the first was still held.
    const int busy = busyAixPorts();
    // A second request before any stop: the earlier heat ambience gives its port back.
    bgm->PlayBattleMissionBgm("battle.adx,heat_b.aix", 0, 0);
    Run(2);
    EXPECT_EQ(busyAixPorts(), busy);
    EXPECT_FALSE(snd_stream::IsActive(static_cast<uint32_t>(first)));
    EXPECT_EQ(NameOf(bgm->m_heatAix.handle), "data/sound/stream/hact/heat_b.aix");
    // The battle's stop leaves no AIX port taken.
    bgm->StartHeldStreamsWithHeat();
    ASSERT_EQ(bgm->m_started, 1);
    bgm->StopBattleBgm(0);
    Run(2);
    EXPECT_EQ(busyAixPorts(), 0);
    CScenarioState::SetNamedFlag(1437, 0);
}

TEST_F(BgmManagerTest, UnderTheStoryHoldTwoLayersPlayInStepAndTwoSelectionsSwapOnce) {
    CScenarioState::SetNamedFlag(771, 1);
    MissionAttributeStandIn = kBattleMission;
    bgm->PlayBattleMissionBgm(nullptr, 0, 0);
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_long01.adx");
    EXPECT_STREQ(bgm->m_layerAdx.name, "btlbgm_long_def.adx");
    EXPECT_EQ(bgm->m_layerPrepared, 1);
    Run(3);
    bgm->StartHeldStreams();
    ASSERT_EQ(bgm->m_started, 1);
    EXPECT_EQ(bgm->m_layerPrepared, 0);
    ASSERT_TRUE(bgm->AreLayersActive());
    // The second layer runs along at volume 0, so a later switch needs just a change of volumes
    // and both stay in step.
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_layerAdx.handle)), 0);  // the silent layer
    bgm->SelectSecondLayer(0);
    // Selecting a layer is not a toggle: this repeated call must not swap the pair back. m_adx
    // holds the audible layer, so its name, the kept name and the volumes of 100 and 0 follow the
    // selection.
    bgm->SelectSecondLayer(0);
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_long_def.adx");
    EXPECT_STREQ(bgm->m_keptMusicName, "btlbgm_long_def.adx");
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_adx.handle)), 100);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_layerAdx.handle)), 0);
    bgm->SelectFirstLayer(0);
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_long01.adx");
    // A new request while both layers play keeps the running pair.
    bgm->PlayBattleMissionBgm("other.adx", 0, 0);
    EXPECT_STREQ(bgm->m_keptMusicName, "btlbgm_long01.adx");
    CScenarioState::SetNamedFlag(771, 0);
}

// ---- ducking, muffling, reverb

TEST_F(BgmManagerTest, AConversationInABattleMissionDucksBothStreamsTo70) {
    MissionAttributeStandIn = kBattleMission;
    bgm->PlayBattleBgm("battle.aix", 0);
    Run(3);
    bgm->BeginTalkDuck();
    EXPECT_EQ(bgm->m_duckingApplies, 1);
    EXPECT_FLOAT_EQ(bgm->m_duckFactor, 0.7f);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_aix.handle)), 70);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_adx.handle)), 70);
}

TEST_F(BgmManagerTest, ADeferredDuckIsRememberedAndItsEndRunsTheWholeRestore) {
    bgm->m_duckDeferral = 1;
    // With deferral on, BeginTalkDuck only records the request. An end without a recorded begin
    // leaves the deferral in force.
    bgm->EndTalkDuck();  // nothing was deferred: nothing happens
    EXPECT_EQ(bgm->m_duckDeferral, 1);
    bgm->BeginTalkDuck();
    EXPECT_EQ(bgm->m_duckDeferred, 1);
    EXPECT_EQ(bgm->m_duckingApplies, 0);
    // Set by hand so that the end has something to undo; a path that only cleared the deferral
    // flags would leave it at 1.
    bgm->m_duckingApplies = 1;
    bgm->EndTalkDuck();
    EXPECT_EQ(bgm->m_duckDeferral, 0);
    EXPECT_EQ(bgm->m_duckDeferred, 0);
    EXPECT_EQ(bgm->m_duckingApplies, 0);
}

TEST_F(BgmManagerTest, ThePauseMuffleRestoresExactlyTheVolumesItChanged) {
    bgm->PlayBattleBgm("battle.aix", 0);
    Run(3);
    const uint32_t aix = static_cast<uint32_t>(bgm->m_aix.handle);
    const uint32_t adx = static_cast<uint32_t>(bgm->m_adx.handle);
    // Two different volumes away from the defaults, so that a restore to fixed values could not
    // pass.
    snd_stream::SetVolume(aix, 80, 0);
    snd_stream::SetVolume(adx, 50, 0);
    bgm->BeginPauseMuffle();
    // The AIX stream is halved, 80 to 40. The ADX stream gets 50 x 0.85, about 42.5, and the
    // fraction is cut off rather than rounded up.
    EXPECT_EQ(snd_stream::GetVolume(aix), 40);
    EXPECT_EQ(snd_stream::GetVolume(adx), 42);  // 50 x 0.85 in single precision
    // The gate may have closed meanwhile: the restore does not go through it.
    bgm->m_musicRequested = 0;
    MissionAttributeStandIn = 0;
    bgm->EndPauseMuffle();
    EXPECT_EQ(snd_stream::GetVolume(aix), 80);
    EXPECT_EQ(snd_stream::GetVolume(adx), 50);
}

TEST(BgmReverb, TheLevelFollowsTheAmountInSinglePrecision) {
    CActionSoundBGMManager manager(kBgmManagerActionId, 20, 2, kActionNoParent);
    struct Case {
        float amount, level;
    };
    // The level is held at 1 up to an amount of 0.3 and at 0 from 1.0 on. Between them it does not
    // fall in a straight line: 0.65 is halfway, yet the level there is the square root of one
    // half, not 0.5.
    const Case cases[] = {{0.2f, 1.0f}, {0.3f, 1.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {0.65f, 0.70710677f}};
    for (const Case& c : cases) {
        manager.SetReverbAmount(c.amount);
        EXPECT_FLOAT_EQ(manager.m_reverbLevel, c.level) << c.amount;
    }
    manager.BeginReverb();
    EXPECT_EQ(manager.m_reverbEnabled, 1);
    // The last case left the level near 0.707, so this shows that BeginReverb sets it to full
    // again.
    EXPECT_FLOAT_EQ(manager.m_reverbLevel, 1.0f);
    manager.EndReverb();
    EXPECT_EQ(manager.m_reverbEnabled, 0);
}

TEST_F(BgmManagerTest, RangeVolumesGoToTheAreaStreamsAndTheDefaultsComeBack) {
    bgm->PlayBattleBgm(nullptr, 0);
    Run(3);
    bgm->m_musicRequested = 1;
    bgm->ApplyRangeVolumes(35, 15, 0);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_aix.handle)), 35);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_adx.handle)), 15);
    // The defaults differ by stream: 100 for the AIX ambience and 50 for the ADX base beneath it.
    bgm->RestoreRangeVolumes(0);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_aix.handle)), 100);
    EXPECT_EQ(snd_stream::GetVolume(static_cast<uint32_t>(bgm->m_adx.handle)), 50);
}

// Regaining the focus gives the area streams the volumes of the player's place at once (the ADX base ducked
// while a conversation ducks the music); talk music on the ADX stream keeps its own volume.
TEST_F(BgmManagerTest, RegainingTheFocusPutsThePlacesVolumesBackOnTheAreaStreams) {
    new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);  // no range holds the player: 100 and 50
    CreateMissionManager();
    ASSERT_NE(g_pMissionManager, nullptr);
    CMission* running = g_pMissionManager->m_mainMission;
    ASSERT_NE(running, nullptr);
    running->m_desc.attributes = kGateBit27;
    bgm->PlayBattleBgm(nullptr, 0);
    Run(3);
    const uint32_t aix = static_cast<uint32_t>(bgm->m_aix.handle), adx = static_cast<uint32_t>(bgm->m_adx.handle);
    ASSERT_TRUE(Started(int32_t(aix)) && Started(int32_t(adx)));
    struct Case {
        uint8_t ducking;
        int32_t aixVolume, adxVolume;
    };
    // Ducking reaches only the ADX base here: 50 x 0.7 gives 35, while the AIX ambience returns to
    // 100 in both cases.
    for (const Case& c : {Case{0, 100, 50}, Case{1, 100, 35}}) {
        bgm->m_duckingApplies = c.ducking;
        bgm->m_duckFactor = c.ducking != 0 ? 0.7f : 1.0f;
        // Both volumes are moved to 20 first, so a regained focus that restored nothing would be
        // noticed.
        snd_stream::SetVolume(aix, 20, 0);
        snd_stream::SetVolume(adx, 20, 0);
        PauseForFocusLoss(1);
        PauseForFocusLoss(0);
        EXPECT_EQ(snd_stream::GetVolume(aix), c.aixVolume) << int(c.ducking);
        EXPECT_EQ(snd_stream::GetVolume(adx), c.adxVolume) << int(c.ducking);
    }
    bgm->m_duckingApplies = 0;
    bgm->m_duckFactor = 1.0f;

    running->m_desc.attributes = kAdventure | kGateBit27;
    bgm->PlayTalkBgm("talk.adx", 0);
    Run(3);
    const uint32_t talk = static_cast<uint32_t>(bgm->m_adx.handle);
    ASSERT_TRUE(Started(int32_t(talk)));
    ASSERT_EQ(snd_stream::GetVolume(talk), 100);
    PauseForFocusLoss(1);
    PauseForFocusLoss(0);
    // If the talk music were treated as the area base it would drop to 50 here.
    EXPECT_EQ(snd_stream::GetVolume(talk), 100);
    // The mission manager was created by this test and the fixture's TearDown does not name it, so
    // it is taken down here before the next test runs.
    DestroyMissionManager();
}

}  // namespace

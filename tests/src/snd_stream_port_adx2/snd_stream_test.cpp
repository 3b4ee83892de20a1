/*
 * Checks the stream system as a whole: a configuration decides how many ADX and AIX ports exist,
 * playing or preparing a stream claims one and returns a handle, and frame updates open files,
 * advance time and free finished ports. The tests share the global state behind
 * snd_stream::State(), so each begins from the fixture's setup and normally calls Start first.
 * They also cover switching configurations, pauses, category rules, and how the preload players
 * and cue system follow a teardown or stop.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/control.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_cue.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/sound/sound_layer_state.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "tests/support/stream_fixture.h"

namespace {

namespace ps = plat::sound;
using snd_stream::kNoHandle;

// Gives each test five one-second streams, a to e. The system is not started here because several
// tests check its uninitialized state or start another configuration.
class SndStreamTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        for (const char* name : {"a", "b", "c", "d", "e"})
            AddStream(std::string("data/snda2/stream/") + name + ".adx", 1000);
    }
    // Names a stream the way callers do, under data/sound, while the fixture writes the files
    // under data/snda2. The stream system maps one to the other on opening, and a port still
    // reports the name it was given.
    static std::string Path(const char* name) { return std::string("data/sound/stream/") + name + ".adx"; }
    // Reads the port array directly with no check of the index, so pass only an index below
    // adxCount. The pointer is not owned and must not be used after DestroyPorts.
    static snd_stream::Port* Adx(int i) { return snd_stream::State().adx[i]; }
};

TEST_F(SndStreamTest, NormalBuildsTwoAdxAndTwoAixPorts) {
    ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    const snd_stream::SystemState& s = snd_stream::State();
    EXPECT_EQ(s.state, snd_stream::kInitialized);
    EXPECT_EQ(s.adxCount, 2);
    EXPECT_EQ(s.aixCount, 2);
    EXPECT_EQ(s.currentConfig, 1);
    const uint32_t a = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    const uint32_t b = snd_stream::PlayAdxFade(Path("b").c_str(), 0, 100, 1, 0);
    // A handle holds a serial in the top byte, the kind in the next (0 for ADX, 2 for AIX) and the
    // port index in the low 16 bits. The serial is shared by both kinds and a refused claim does
    // not advance it: a gets 0, b gets 1 on port 1, c is refused, and the AIX claim gets 2, giving
    // 0x02020000.
    EXPECT_EQ(a, 0x00000000u);
    EXPECT_EQ(b, 0x01000001u);
    EXPECT_EQ(snd_stream::PlayAdxFade(Path("c").c_str(), 0, 100, 1, 0), kNoHandle);  // no third port
    const uint32_t x = snd_stream::PrepareAix(Path("c").c_str(), 1, 15, 0, 0);
    EXPECT_EQ(x, 0x02020000u);
    EXPECT_EQ(ps::control().player_state(s.aix[0]->GetKitPlayer()).mode, -3);
    EXPECT_EQ(snd_stream::FindByName(Path("b").c_str()), b);
    EXPECT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 0);  // already running
}

TEST_F(SndStreamTest, TheBootLoadsSoundStateStartsTheNormalConfigurationOnce) {
    EXPECT_EQ(GetSoundSystemState(0), snd_stream::kUninitialized);
    SoundSetSystemState(1);
    const snd_stream::SystemState& s = snd_stream::State();
    EXPECT_EQ(s.state, snd_stream::kInitialized);
    EXPECT_EQ(s.currentConfig, snd_stream::kConfigNormal);
    EXPECT_EQ(s.adxCount, 2);
    // Selector 0 asks for the system's state and selector 1 for its current configuration.
    EXPECT_EQ(GetSoundSystemState(0), 2);
    EXPECT_EQ(GetSoundSystemState(1), snd_stream::kConfigNormal);
    // The sound managers' configuration stays when the state is set again (a reload of the boot load).
    ASSERT_EQ(snd_stream::SwitchConfig(snd_stream::kConfigTenkei, 0), 1);
    // The bound makes a switch that never completes fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 10 && s.currentConfig != snd_stream::kConfigTenkei; ++i) snd_stream::Update();
    SoundSetSystemState(1);
    EXPECT_EQ(GetSoundSystemState(1), snd_stream::kConfigTenkei);
}

TEST_F(SndStreamTest, AFinishedPortGivesItsNextClaimANewSerial) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t first = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    ASSERT_TRUE(snd_stream::IsActive(first));
    StreamFrames(61);  // one second: the stream ends and the port comes free
    EXPECT_FALSE(snd_stream::IsActive(first));
    const uint32_t second = snd_stream::PlayAdxFade(Path("b").c_str(), 0, 100, 1, 0);
    // The same kind and port are claimed again, so only the serial byte differs. That byte is what
    // lets Stop and IsActive turn down the old handle.
    EXPECT_EQ(second & 0xFFFFFF, first & 0xFFFFFF);
    EXPECT_NE(second >> 24, first >> 24);
    EXPECT_FALSE(snd_stream::IsActive(first));
    EXPECT_EQ(snd_stream::Stop(first, 0), 0);
    EXPECT_TRUE(snd_stream::IsStarted(first));  // no serial test: the port's current stream
    EXPECT_TRUE(snd_stream::IsValidHandle(first));
    EXPECT_EQ(snd_stream::Stop(second, 0), 1);
    // Kind 2 is valid, but index 5 lies past the two AIX ports.
    EXPECT_FALSE(snd_stream::IsValidHandle(0x00020005u));
    EXPECT_FALSE(snd_stream::IsValidHandle(0x00010000u));  // kind 1 does not exist
    EXPECT_FALSE(snd_stream::IsValidHandle(kNoHandle));
}

TEST_F(SndStreamTest, AMissingStreamFileFreesItsPort) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t h = snd_stream::PrepareAdx(Path("missing").c_str(), 1, 0);
    // The claim succeeds because the file is not looked for yet; the failure shows in the next
    // frame, which releases the handle.
    ASSERT_NE(h, kNoHandle);
    StreamFrames(1);
    EXPECT_FALSE(snd_stream::IsActive(h));
    const uint32_t played = snd_stream::PlayAdxFade(Path("missing").c_str(), 10, 100, 1, 0);
    StreamFrames(1);
    EXPECT_FALSE(snd_stream::IsActive(played));
    StreamFrames(1);
    EXPECT_TRUE(snd_stream::AllPortsIdle());
}

TEST_F(SndStreamTest, StreamFilesAreReadThroughTheFileLayer) {
    snd_stream::Start(snd_stream::kConfigNormal);
    dir_.write("data/snda2/stream/bad.adx", "not a stream file at all");
    const uint32_t bad = snd_stream::PrepareAdx(Path("bad").c_str(), 1, 0);
    // 90500 ms is 1 minute, 30 seconds and half a second, and that half is the 30 frames expected
    // below.
    AddStream("data/snda2/stream/long.adx", 90500);
    const uint32_t good = snd_stream::PrepareAdx(Path("long").c_str(), 1, 0);
    StreamFrames(1);
    // Contents that cannot be read as a stream end the claim just as a missing file does, without
    // disturbing the other port.
    EXPECT_FALSE(snd_stream::IsActive(bad));
    EXPECT_TRUE(snd_stream::IsPlaying(good));
    int32_t h = 0, m = 0, s = 0, f = 0;
    snd_stream::GetLengthParts(good, &h, &m, &s, &f);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(f, 30);
    ASSERT_EQ(snd_stream::StartPreparedAdx(good, 0, 100), 1);
    StreamFrames(120);
    EXPECT_EQ(snd_stream::GetTimeFrames(good), 120);
    EXPECT_FLOAT_EQ(snd_stream::GetTimeSeconds(good), 2.0f);
    // Samples and frames answer -1 for a bad handle, but seconds answer 0, which also is a valid
    // time.
    EXPECT_EQ(snd_stream::GetTimeSamples(kNoHandle), -1);
    EXPECT_EQ(snd_stream::GetTimeFrames(kNoHandle), -1);
    EXPECT_EQ(snd_stream::GetTimeSeconds(kNoHandle), 0.0f);
}

TEST_F(SndStreamTest, SwitchFadesOutBuildsTheNewSetAndRestoresTheOld) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t h = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    // A stream is playing, so the old ports must live through the 30-frame fade. Until then the
    // state stays at finalizing and the new set is not built.
    ASSERT_EQ(snd_stream::SwitchConfig(snd_stream::kConfigEvent, 30), 1);
    const snd_stream::SystemState& s = snd_stream::State();
    EXPECT_EQ(s.state, snd_stream::kFinalizing);
    EXPECT_EQ(s.rememberedConfig, snd_stream::kConfigNormal);
    EXPECT_TRUE(snd_stream::IsStopping(h));
    StreamFrames(29);
    EXPECT_EQ(s.state, snd_stream::kFinalizing);
    StreamFrames(2);
    EXPECT_EQ(s.state, snd_stream::kInitialized);
    EXPECT_EQ(s.currentConfig, snd_stream::kConfigEvent);
    EXPECT_EQ(s.adxCount, 4);
    EXPECT_EQ(s.aixCount, 1);
    EXPECT_EQ(s.rememberedConfig, snd_stream::kConfigNormal);
    // Nothing plays any more, so the restore finishes within two frames despite its fade of 30. It
    // also clears the remembered configuration.
    snd_stream::RestoreConfig(30);
    StreamFrames(2);
    EXPECT_EQ(s.currentConfig, snd_stream::kConfigNormal);
    EXPECT_EQ(s.rememberedConfig, 0);
}

TEST_F(SndStreamTest, ASecondSwitchFirstBringsBackTheRememberedConfiguration) {
    snd_stream::Start(snd_stream::kConfigNormal);
    // With no stream to fade and a fade of 0, the whole switch completes inside the call, so no
    // frames are run here.
    ASSERT_EQ(snd_stream::SwitchConfig(snd_stream::kConfigEvent, 0), 1);
    ASSERT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigEvent);
    // The remembered NORMAL is kept across the teardown, rebuilt, and remembered again.
    ASSERT_EQ(snd_stream::SwitchConfig(snd_stream::kConfigVoiceAdv, 0), 1);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigVoiceAdv);
    EXPECT_EQ(snd_stream::State().rememberedConfig, snd_stream::kConfigNormal);
    snd_stream::RestoreConfig(0);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
}

TEST_F(SndStreamTest, ConfigurationsOutsideTheTableAndFourAreRefused) {
    // 4 is refused although it lies inside the table, whose last row is 8; the others fall outside
    // it.
    for (const int32_t c : {4, 9, -1, 100}) {
        EXPECT_EQ(snd_stream::Start(c), 0) << c;
        EXPECT_EQ(snd_stream::State().state, snd_stream::kUninitialized) << c;
    }
    // Configuration 0 is accepted but builds nothing, so a return of 1 does not prove that ports
    // exist.
    EXPECT_EQ(snd_stream::Start(0), 1);
    EXPECT_EQ(snd_stream::State().state, snd_stream::kUninitialized);
    snd_stream::Start(snd_stream::kConfigNormal);
    for (const int32_t c : {4, 9, -3}) EXPECT_EQ(snd_stream::SwitchConfig(c, 0), 0) << c;
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
    EXPECT_EQ(snd_stream::GetConfigName(8), std::string("LAST_BATTLE"));
    EXPECT_EQ(snd_stream::GetConfigName(9), nullptr);
    EXPECT_EQ(snd_stream::GetStateName(3), std::string("FINALIZING"));
    EXPECT_EQ(snd_stream::GetStateName(4), nullptr);
    EXPECT_EQ(snd_stream::GetConfigRow(2).voiceAdx, 3);
    // A row index past the table gives a row with no BGM ports, so callers get a count of 0.
    EXPECT_EQ(snd_stream::GetConfigRow(12).bgmAdx, 0);
}

TEST_F(SndStreamTest, APendingArchiveChangeRefusesClaimsAndLookups) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t h = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    StreamArchiveState& archives = GetStreamArchiveState();
    // The voice archive's suspended mark alone closes the system to claims and name lookups.
    // Clearing it is enough to find a again under its old handle, with the BGM mark still set.
    archives.bound[kStreamArchiveBgm] = 1;
    archives.suspended[kStreamArchiveVoice] = 1;
    EXPECT_FALSE(snd_stream::IsStreamAllowed());
    EXPECT_EQ(snd_stream::PrepareAdx(Path("b").c_str(), 1, 0), kNoHandle);
    EXPECT_EQ(snd_stream::FindByName(Path("a").c_str()), kNoHandle);
    archives.suspended[kStreamArchiveVoice] = 0;
    EXPECT_EQ(snd_stream::FindByName(Path("a").c_str()), h);
}

TEST_F(SndStreamTest, MissionsRemapCategoriesByTheirType) {
    snd_stream::Start(snd_stream::kConfigNormal);
    CMission mission;
    CurrentMissionStandIn = &mission;
    struct Case {
        int32_t type, category, want;
    };
    // The result depends on both values: type 209 moves category 1 to 21 but leaves 8 alone, while
    // type 238 moves 8 to 18.
    const Case cases[] = {{208, 1, 20}, {209, 8, 8}, {209, 1, 21}, {229, 1, 19},
                          {237, 8, 19}, {238, 8, 18}, {300, 8, 21}};
    for (const Case& c : cases) {
        mission.m_kind = c.type;
        int32_t category = c.category;
        snd_stream::RemapCategory(&category);
        EXPECT_EQ(category, c.want) << c.type;
        // A remapped category must map to itself, since a value may pass through here more than
        // once on its way to a port.
        snd_stream::RemapCategory(&category);
        EXPECT_EQ(category, c.want) << "twice " << c.type;
    }
    mission.m_kind = 238;
    // Preparing a stream applies the remap itself, so the port stores 18 although the caller
    // passed 8.
    const uint32_t h = snd_stream::PrepareAdx(Path("a").c_str(), 8, 0);
    EXPECT_EQ(Adx(static_cast<int>(h & 0xFFFF))->GetCategory(), 18);
    MissionAttributeStandIn = 0;  // bit 27 clear: nothing is remapped
    int32_t category = 8;
    snd_stream::RemapCategory(&category);
    EXPECT_EQ(category, 8);
    // The global must stop pointing at the local mission before this test returns. With all
    // attribute bits set again, the missing mission is the only reason left for category 8 to
    // stay.
    CurrentMissionStandIn = nullptr;
    MissionAttributeStandIn = 0xFFFFFFFFu;
    snd_stream::RemapCategory(&category);
    EXPECT_EQ(category, 8);
}

TEST(SndStreamSplit, FramesSplitIntoHoursMinutesSecondsFrames) {
    int32_t h = 0, m = 0, s = 0, f = 0;
    // At 60 frames per second an hour is 216000 frames, a minute 3600 and a second 60, so the sum
    // splits into 2, 3, 4 and 5.
    snd_stream::SplitFrames(216000 * 2 + 3600 * 3 + 60 * 4 + 5, &h, &m, &s, &f);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(f, 5);
    // The -1 that time queries give for a bad handle is carried into every part instead of being
    // divided.
    snd_stream::SplitFrames(-1, &h, &m, &s, &f);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(f, -1);
    // Null outputs are skipped, so a caller can ask for one part alone; 61 frames is 1 second and
    // 1 frame.
    snd_stream::SplitFrames(61, nullptr, nullptr, &s, nullptr);
    EXPECT_EQ(s, 1);
}

TEST_F(SndStreamTest, VolumeRequestsWaitForAFinishedBuild) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t h = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 70, 1, 0);
    EXPECT_EQ(snd_stream::GetVolume(h), 70);
    // The stream stays active through its fade, yet the state is now finalizing. Volume changes
    // are refused and the volume reads 0 rather than 70 until a build has finished.
    snd_stream::BeginFinalize(30);
    EXPECT_TRUE(snd_stream::IsActive(h));
    EXPECT_EQ(snd_stream::SetVolume(h, 50, 0), 0);
    EXPECT_EQ(snd_stream::GetVolume(h), 0);
    EXPECT_EQ(snd_stream::StartPreparedAdx(h, 0, 100), 0);
}

TEST_F(SndStreamTest, TrackedPauseResumesOnlyWhatItPaused) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t a = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    const uint32_t b = snd_stream::PlayAdxFade(Path("b").c_str(), 0, 100, 1, 0);
    const uint32_t x = snd_stream::PlayAixFade(Path("c").c_str(), 0, 100, 0, 1, 0, 0);
    snd_stream::Pause(b, 1, 0);  // someone else's pause
    snd_stream::PauseAllTracked(1, 0);
    // A repeated pause must not add b to the record or need a second release: one resume below
    // frees a and x.
    snd_stream::PauseAllTracked(1, 0);
    EXPECT_TRUE(snd_stream::IsPaused(a));
    EXPECT_TRUE(snd_stream::IsPaused(x));
    snd_stream::PauseAllTracked(0, 0);
    EXPECT_FALSE(snd_stream::IsPaused(a));
    EXPECT_FALSE(snd_stream::IsPaused(x));
    EXPECT_TRUE(snd_stream::IsPaused(b));
    // The record is empty by now, so another release must not touch the pause on b.
    snd_stream::PauseAllTracked(0, 0);
    EXPECT_TRUE(snd_stream::IsPaused(b));
}

TEST_F(SndStreamTest, SystemPauseHoldsEveryStreamUntilReleased) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t a = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    snd_stream::SystemPauseAll(1);
    EXPECT_TRUE(snd_stream::IsPaused(a));
    StreamFrames(120);  // longer than the stream: time does not pass while paused
    EXPECT_TRUE(snd_stream::IsActive(a));
    snd_stream::SystemPauseAll(0);
    EXPECT_FALSE(snd_stream::IsPaused(a));
    // A port stopped while system-paused is claimed again without the old pause.
    snd_stream::SystemPauseAll(1);
    snd_stream::Stop(a, 0);
    snd_stream::SystemPauseAll(0);
    const uint32_t again = snd_stream::PlayAdxFade(Path("b").c_str(), 0, 100, 1, 0);
    // The checks that follow mean something only if the same port was claimed again, hence the
    // assert on its index.
    ASSERT_EQ(again & 0xFFFF, a & 0xFFFF);
    EXPECT_EQ(Adx(0)->TestFlags(SystemPauseFlag | UserPauseFlag), 0u);
    StreamFrames(1);
    EXPECT_EQ(Adx(0)->GetState(), kPortPlaying);
}

TEST_F(SndStreamTest, PortGroupsChooseWhichCategoriesTheyTake) {
    snd_stream::Start(snd_stream::kConfigEvent);  // ADX 0 BGM, 1-3 voice
    // The BGM port takes 14 and refuses 16, and the voice ports do the reverse. Voice ports also
    // take 8 but not 0.
    EXPECT_EQ(snd_stream::ClaimAdxPort(0, "m", 16), kNoHandle);
    EXPECT_NE(snd_stream::ClaimAdxPort(0, "m", 14), kNoHandle);
    EXPECT_EQ(snd_stream::ClaimAdxPort(1, "v", 14), kNoHandle);
    EXPECT_EQ(snd_stream::ClaimAdxPort(1, "v", 0), kNoHandle);
    EXPECT_NE(snd_stream::ClaimAdxPort(1, "v", 16), kNoHandle);
    EXPECT_NE(snd_stream::ClaimAdxPort(2, "s", 8), kNoHandle);
    EXPECT_EQ(Adx(3)->GetGroup(), snd_stream::kGroupVoice);
    EXPECT_EQ(snd_stream::State().aix[0]->GetGroup(), snd_stream::kGroupAixSeparate);
    const std::string longName(260, 'n');
    // Port 3 is free and takes category 16, so the length of the name is the only cause of this
    // refusal.
    EXPECT_EQ(snd_stream::ClaimAdxPort(3, longName.c_str(), 16), kNoHandle);
    EXPECT_EQ(snd_stream::ClaimAdxPort(8, "x", 16), kNoHandle);
    EXPECT_EQ(snd_stream::ClaimAdxPort(-1, "x", 16), kNoHandle);
}

TEST_F(SndStreamTest, PerPortAccessorsCheckTheirIndex) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t a = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    StreamFrames(30);
    EXPECT_EQ(snd_stream::GetAdxPortHandle(0), a);
    EXPECT_EQ(snd_stream::GetAdxPortState(0), kPortPlaying);
    EXPECT_STREQ(snd_stream::GetAdxPortName(0), Path("a").c_str());
    EXPECT_EQ(snd_stream::GetAdxPortStatus(0), 2);
    int32_t h = 0, m = 0, s = 0, f = 0;
    snd_stream::GetAdxPortTimeParts(0, &h, &m, &s, &f);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(f, 30);
    // 2 is the first index past the two ports, and 65535 is the largest the 16-bit index field of
    // a handle can hold. Each accessor has its own answer for a bad index, so 0 from the status or
    // volume does not tell it from a quiet port.
    for (const int32_t i : {2, 8, -1, 65535}) {
        EXPECT_EQ(snd_stream::GetAdxPortHandle(i), kNoHandle) << i;
        EXPECT_EQ(snd_stream::GetAdxPortName(i), nullptr) << i;
        EXPECT_EQ(snd_stream::GetAdxPortState(i), -1) << i;
        EXPECT_EQ(snd_stream::GetAdxPortStatus(i), 0) << i;
        EXPECT_EQ(snd_stream::GetAdxPortOutputVolume(i), 0) << i;
        EXPECT_EQ(snd_stream::GetAdxPortSeconds96k(i), 0.0f) << i;
        snd_stream::GetAdxPortTimeParts(i, &h, &m, &s, &f);
        EXPECT_EQ(h, -1) << i;
    }
    EXPECT_EQ(snd_stream::GetAixPortName(2), nullptr);
    // Index 0 is valid here; an unclaimed port has no handle to give.
    EXPECT_EQ(snd_stream::GetAixPortHandle(0), kNoHandle);  // idle
}

TEST_F(SndStreamTest, DestroyedPortsLeaveThePreloadPlayersUnbound) {
    snd_stream::Start(snd_stream::kConfigNormal);
    StreamPreloadPlayers& players = GetStreamPreloadPlayers();
    ASSERT_TRUE(players.IsConfigured());
    // The entry gives the calls after the teardown something to work on; an empty list could pass
    // without ever asking for a port.
    players.Bgm().GetList()->AddEntry(Path("a").c_str(), 1.0f, 0, 0);
    snd_stream::DestroyPorts();
    EXPECT_FALSE(players.IsConfigured());
    // A player asked after the teardown finds no ports instead of a freed one.
    players.Bgm().IsFilled();
    players.Voice().IsFilled();
    players.Bgm().StopPorts();
    players.Start();
    // Start had no port to claim, so the entry still holds no handle.
    EXPECT_EQ(players.Bgm().GetList()->Head()->handle, kNoHandle);
}

TEST_F(SndStreamTest, StopEverythingStopsTheStreams) {
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t a = snd_stream::PlayAdxFade(Path("a").c_str(), 30, 100, 1, 0);
    snd_cue::StopEverything();
    // The port is finished at once, without a frame being run, even though the stream was started
    // with a 30-frame fade.
    EXPECT_EQ(Adx(0)->GetState(), kPortFinished);
    EXPECT_FALSE(snd_stream::IsStarted(a));
    snd_cue::CreateVoicePools();  // the fixture's teardown stops everything again
}

TEST_F(SndStreamTest, TheBootUnloadStopsTheStreamsAndPutsTheCueSlotsBack) {
    WriteSheet("unload_cues", zelk_test::numbered_cues(2, 0, 0));
    InstallTable({{500, "unload_cues"}});
    ASSERT_EQ(snd_cue::LoadSheet(500, nullptr, 0, 0), 1);
    // The sheet must be fully loaded first, so that the checks below show a filled slot put back
    // and not one that was never used.
    ASSERT_TRUE(StepUntilReady(500));
    snd_stream::Start(snd_stream::kConfigNormal);
    const uint32_t a = snd_stream::PlayAdxFade(Path("a").c_str(), 0, 100, 1, 0);
    ASSERT_TRUE(snd_stream::IsStarted(a));

    // The unload takes three calls: streams and cues are stopped, the slots are reset, then the
    // system itself is stopped. The two frames after them let the stops take effect before
    // anything is checked.
    SoundManagersStopAll();
    SoundResetCueSlots();
    SoundStopSystem(0);
    Frames(2);
    EXPECT_FALSE(snd_stream::IsStarted(a));
    EXPECT_EQ(Adx(0)->GetState(), kPortFinished);
    EXPECT_EQ(snd_cue::FindValidSlot(500), nullptr);
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i)
        EXPECT_EQ(snd_sys_port::GetSlot(i)->m_state, snd_sys_port::kSlotInval) << i;
    EXPECT_EQ(g_SoundLayer.state, 0);
}

TEST_F(SndStreamTest, MasterVolumeIsClamped) {
    EXPECT_EQ(snd_stream::GetMasterVolume(), 100);
    // The volume is already 100, so this shows only that the upper limit holds. The -4 below, read
    // back as 0, shows that a value out of range is clamped and not ignored.
    snd_stream::SetMasterVolume(150);
    EXPECT_EQ(snd_stream::GetMasterVolume(), 100);
    snd_stream::SetMasterVolume(-4);
    EXPECT_EQ(snd_stream::GetMasterVolume(), 0);
}

}  // namespace

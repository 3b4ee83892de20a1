// The stream a heat action plays when its row has the stage-switches flag: started when the set-up is done,
// faded out when the close state begins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/sound_helpers.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/stream_fixture.h"

namespace {
namespace manager_stream_test {

class HActStream : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        // The kit reads "data/sound/..." streams from "data/snda2/...".
        AddStream("data/snda2/stream/tenkeibgm_nounai.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
    }
    void TearDown() override {
        files_->WaitAll();  // the archive request ends before its loader goes with the manager
        delete manager;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
        StreamTest::TearDown();
    }
    // Runs one heat action of a row of the kind with the flags to the end of its set-up.
    void ThroughSetup(uint32_t flags, int32_t kind = 2) {
        IntoSetup(flags, kind);
        // The set-up waits for a stream switch to finish.
        for (int i = 0; i < 30 && manager->m_nextState == eHActSetup; ++i) {
            StreamFrames(1);
            manager->UpdateSetupState();
        }
        ASSERT_EQ(manager->m_nextState, eHActPlay);
    }
    // Loads one heat action of a row of the kind with the flags and enters its set-up.
    void IntoSetup(uint32_t flags, int32_t kind) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.archiveNo = 5;
        e.kind = kind;
        e.flags = flags;
        spec.entries.push_back(e);
        table = zelk_test::write_hact_table(spec);
        manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
        manager->m_entryIndex = 0;
        manager->m_nextState = eHActLoad;
        manager->EnterLoadState();
        HActArchiveSlot* slot = manager->GetResources()->FindSlot(5);
        ASSERT_NE(slot, nullptr);
        slot->loader->loaded = true;
        slot->loader->result = 1;
        manager->UpdateLoadState();
        ASSERT_EQ(manager->m_nextState, eHActSetup);
        manager->EnterSetupState();
    }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionHActManager* manager = nullptr;
    std::string table;
};

TEST_F(HActStream, TheStageSwitchesRowPlaysItsStreamUntilTheCloseFadesItOut) {
    ThroughSetup(kHActEntryStageSwitches);
    ASSERT_NE(manager->m_streamHandle, -1);
    const uint32_t handle = static_cast<uint32_t>(manager->m_streamHandle);
    StreamFrames(2);
    EXPECT_TRUE(snd_stream::IsActive(handle));
    manager->EnterPlayState();
    manager->EnterCloseState();
    EXPECT_EQ(manager->m_streamHandle, -1);
    EXPECT_TRUE(snd_stream::IsStopping(handle) || !snd_stream::IsActive(handle));
    StreamFrames(30);
    EXPECT_FALSE(snd_stream::IsActive(handle));
}

// The stream preload does not start before the sound system's sheets have loaded, and the heat action
// waits for it: it plays only from the frame after the sheets are in.
TEST_F(HActStream, ThePreloadWaitsForTheSoundSystemsSheets) {
    WriteSheet("hact_sheet", zelk_test::numbered_cues(2));
    InstallTable({{500, "hact_sheet"}});
    new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    const uint32_t id = (500u >> 24) | ((500u >> 8) & 0xFF00u) | ((500u << 8) & 0xFF0000u) | (500u << 24);
    IntoSetup(0, 2);
    ASSERT_EQ(LoadSheetList(&id, 1), 1);
    ASSERT_EQ(IsSheetListReady(), 0);
    int32_t waitingFrames = 0, framesAfterSheets = -1;
    for (int i = 0; i < 600 && manager->m_nextState == eHActSetup; ++i) {
        const bool sheetsIn = IsSheetListReady() != 0;
        manager->UpdateSetupState();
        if (!sheetsIn) {
            ++waitingFrames;
            EXPECT_EQ(manager->m_streamPreloadStarted, 0) << "frame " << i;
            EXPECT_EQ(manager->m_nextState, eHActSetup) << "frame " << i;
        } else {
            ++framesAfterSheets;
        }
        Frames(1);  // the sheet loads through the file manager and the sound core
        StreamFrames(1);
    }
    EXPECT_GT(waitingFrames, 0);
    EXPECT_EQ(manager->m_nextState, eHActPlay);
    EXPECT_EQ(framesAfterSheets, 1);  // the preload starts, then the heat action
    ReleaseSheetList();
}

TEST_F(HActStream, OtherRowsPlayNoStream) {
    ThroughSetup(0);
    EXPECT_EQ(manager->m_streamHandle, -1);
}

TEST_F(HActStream, APreloadRowSwitchesTheStreamsAndTheCloseWaitsForThemToComeBack) {
    ThroughSetup(kHActEntryPreloadStreams);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigTenkei);
    EXPECT_EQ(manager->m_streamPreloadPending, 1);
    manager->EnterPlayState();
    manager->EnterCloseState();
    manager->m_nextState = eHActClose;
    manager->UpdateCloseState();
    EXPECT_EQ(manager->m_nextState, eHActClose) << "the close waits while the streams switch back";
    StreamFrames(12);
    manager->UpdateCloseState();
    EXPECT_EQ(manager->m_streamPreloadPending, 0);
    EXPECT_EQ(manager->m_nextState, eHActFinish);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
}

// A kind-6 row switches the streams and fades the master volume out over the switch; the close brings it
// back over as many frames. A preload-streams row of another kind switches the streams alone.
TEST_F(HActStream, AKindSixRowFadesTheMasterVolumeOutUntilTheCloseBringsItBack) {
    struct Case {
        int32_t kind;
        uint32_t flags;
        float during;
    };
    const Case kCases[] = {{6, 0, 0.0f}, {6, kHActEntryPreloadStreams, 0.0f}, {2, kHActEntryPreloadStreams, 1.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        SetMasterVolumeFade(1.0f, 0);
        ThroughSetup(c.flags, c.kind);
        EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigTenkei);
        for (int i = 0; i < 9; ++i) snd_cue::Update();
        EXPECT_GT(snd_cue::Core().fade.current, c.during == 0.0f ? 0.0f : 0.99f) << "the fade takes 10 frames";
        snd_cue::Update();
        EXPECT_EQ(snd_cue::Core().fade.current, c.during);
        manager->EnterPlayState();
        manager->EnterCloseState();
        for (int i = 0; i < 10; ++i) snd_cue::Update();
        EXPECT_EQ(snd_cue::Core().fade.current, 1.0f);
        StreamFrames(12);
        files_->WaitAll();
        delete manager;
        manager = nullptr;
        actions->DestroyAll();
        snd_stream::RestoreConfig(0);
        StreamFrames(12);
    }
}

TEST_F(HActStream, ASoundSystemThatKeepsItsStreamsIsNotSwitched) {
    auto* sound = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    sound->m_hactKeepStreams = 1;
    ThroughSetup(kHActEntryPreloadStreams);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
    EXPECT_EQ(manager->m_streamPreloadPending, 0);
}

TEST_F(HActStream, OtherRowsLeaveTheStreamConfigurationAlone) {
    ThroughSetup(0);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
    EXPECT_EQ(manager->m_streamPreloadPending, 0);
}

TEST_F(HActStream, StoppingTheSoundsEndsTheHeatMusicAndGivesTheStreamsAndVolumeBack) {
    AddStream("data/snda2/stream/hact_music.adx", 0);
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    ThroughSetup(kHActEntryPreloadStreams);
    ASSERT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigTenkei);
    bgm->m_adx.handle = int32_t(snd_stream::PlayAdxFade("data/sound/stream/hact_music.adx", 0, 100, kBgmCategoryHeat, 0));
    ASSERT_NE(bgm->m_adx.handle, -1);
    bgm->m_hactMusic = 1;
    bgm->m_hactVolumeFactor = 0.5f;
    SetMasterVolumeFade(0.25f, 0);

    manager->StopHActSounds();
    EXPECT_EQ(bgm->m_hactMusic, 0);
    EXPECT_EQ(bgm->m_hactVolumeFactor, 1.0f);
    EXPECT_FALSE(snd_stream::IsActive(static_cast<uint32_t>(bgm->m_adx.handle)) &&
                 !snd_stream::IsStopping(static_cast<uint32_t>(bgm->m_adx.handle)));
    EXPECT_EQ(snd_cue::Core().fade.current, 1.0f);
    EXPECT_EQ(manager->m_streamPreloadStarted, 0);
    StreamFrames(2);
    EXPECT_EQ(snd_stream::State().currentConfig, snd_stream::kConfigNormal);
}

TEST_F(HActStream, StoppingWithoutAPreloadLeavesVolumeAndMusicAlone) {
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    bgm->m_hactVolumeFactor = 0.5f;  // no heat-action music: nothing to end
    SetMasterVolumeFade(0.25f, 0);
    ThroughSetup(0);
    manager->m_streamPreloadStarted = 0;
    manager->StopHActSounds();
    EXPECT_EQ(bgm->m_hactVolumeFactor, 0.5f);
    EXPECT_EQ(snd_cue::Core().fade.current, 0.25f);
    SetMasterVolumeFade(1.0f, 0);
}

// The music follows the play speed: slowing the play switches the music's reverb on at the rate's level,
// a slower rate deepens it, the return to normal speed switches it off, and so does the close.
TEST_F(HActStream, SlowPlayGivesTheMusicItsReverbUntilNormalSpeedOrTheClose) {
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    ThroughSetup(0);
    CHActPlayData* play = manager->GetPlayData();
    ASSERT_NE(play, nullptr);
    const float fps = play->framesPerSecond > 0.0f ? play->framesPerSecond : 60.0f;
    auto step = [&](float previous, float current) {  // relative rates, 1.0 the normal speed
        play->previousSpeed = previous * 30.0f / fps;
        play->speed = current * 30.0f / fps;
        manager->UpdateSpeedMusic();
    };
    struct Case {
        float previous, current;
        int enabled;
        float level;
    };
    const Case kSteps[] = {
        {1.0f, 1.0f, 0, 1.0f},                    // normal play leaves the music alone
        {1.0f, 0.65f, 1, std::sqrt(0.5f)},        // slowing: on, at the rate's level
        {0.65f, 0.3f, 1, 1.0f},                   // slower still: full level
        {0.3f, 1.0f, 0, 1.0f},                    // back to normal: off
        {1.0f, 0.5f, 1, std::sqrt(1.0f - 0.2f / 0.7f)},
    };
    for (const Case& c : kSteps) {
        step(c.previous, c.current);
        EXPECT_EQ(bgm->m_reverbEnabled, c.enabled) << c.previous << " -> " << c.current;
        EXPECT_NEAR(bgm->m_reverbLevel, c.level, 1e-4f) << c.previous << " -> " << c.current;
    }
    manager->EnterPlayState();
    manager->EnterCloseState();
    EXPECT_EQ(bgm->m_reverbEnabled, 0) << "the close returns the music to normal";
    EXPECT_EQ(bgm->m_reverbLevel, 1.0f);
}

// The play state bends the music only in a mission whose attribute word has bit 30, and only while the music
// manager is there to take it.
TEST_F(HActStream, ThePlayStateSlowsTheMusicOnlyInAMissionWithAttributeBit30) {
    struct Case {
        uint32_t attributes;
        bool withMusic;
        int enabled;
    };
    const Case kCases[] = {
        {0xFFFFFFFFu, true, 1},
        {0xFFFFFFFFu & ~(1u << 30), true, 0},
        {1u << 30, true, 1},
        {0u, true, 0},
        {0xFFFFFFFFu, false, 0},
    };
    for (const Case& c : kCases) {
        MissionAttributeStandIn = c.attributes;
        CActionSoundBGMManager* bgm =
            c.withMusic ? new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent) : nullptr;
        ThroughSetup(0);
        CHActPlayData* play = manager->GetPlayData();
        ASSERT_NE(play, nullptr);
        const float fps = play->framesPerSecond > 0.0f ? play->framesPerSecond : 60.0f;
        play->previousSpeed = 30.0f / fps;  // normal speed, then half
        play->speed = 15.0f / fps;
        manager->UpdatePlayState();
        if (bgm != nullptr) { EXPECT_EQ(bgm->m_reverbEnabled, c.enabled) << std::hex << c.attributes; }
        EXPECT_EQ(manager->m_musicSlowed, c.enabled) << std::hex << c.attributes << " " << c.withMusic;
        files_->WaitAll();
        delete manager;
        manager = nullptr;
        actions->DestroyAll();
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
}

}  // namespace manager_stream_test
}  // namespace

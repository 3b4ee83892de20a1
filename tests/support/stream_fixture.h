// A started sound core with a stream system for one test: stream files are written into the fixture's
// temporary folder in the kit's own format (the kit reads them through the engine's file layer), the user
// volumes are at full, and helpers step whole frames of the kit clock and the stream system. Header-only:
// only tests that link the stream side use it.
#pragma once

#include <string>

#include "platform/sound/control.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/shopcast_player.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/support/sound_data_writer.h"

namespace zelk_test {

class StreamTest : public SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        ResetStreamSide();
        snd_cue::Core().volumes.stream[0] = 1.0f;
        snd_cue::Core().volumes.stream[1] = 1.0f;
        snd_stream::Init();
    }
    void TearDown() override {
        snd_stream::Shutdown();
        snd_stream::FreePauseLists();
        ResetStreamSide();
        snd_cue::Core().volumes.stream[0] = 0.0f;
        snd_cue::Core().volumes.stream[1] = 0.0f;
        CurrentMissionStandIn = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        SoundCoreTest::TearDown();
    }

    // Leaves no state of an earlier test behind in the stream side's globals.
    static void ResetStreamSide() {
        GetStreamArchiveState() = StreamArchiveState{};
        StreamPreloadPlayers& players = GetStreamPreloadPlayers();
        players.Clear();
        players.Bgm().SwapList(&players.Bgm().OwnList(), nullptr);
        players.Voice().SwapList(&players.Voice().OwnList(), nullptr);
        GetAdvVoiceTalk().Deactivate();
        GetAdvVoiceTalk().Terminate();
        CSndShopcastPlayer& shop = GetShopcastPlayer();
        shop.SetEnabled(false);
        shop.Reset();
        shop.SetPause(0);
        snd_stream::State().claimCounter = 0;
        snd_stream::State().queuedConfig = 0;
        snd_stream::State().rememberedConfig = 0;
    }

    // Writes a stream file of the given length (samples at 48 kHz, 0 = endless) under the temp folder.
    void AddStream(const std::string& path, uint32_t milliseconds, uint32_t channels = 2) {
        dir_.write(path, write_test_stream_file(channels, 48000, milliseconds * 48));
    }
    // One frame: the kit's clock moves 1/60 s, then the stream system runs its frame.
    void StreamFrames(int n) {
        for (int i = 0; i < n; ++i) {
            plat::sound::control().advance_frames(1);
            snd_stream::Update();
        }
    }
};

}  // namespace zelk_test

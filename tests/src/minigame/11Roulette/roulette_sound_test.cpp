// The table's ambience as the sound kit hears it: started at the set-up, faded out over the leave, cut when
// the table goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/control.h"
#include "engine/system/par_archive.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/par_writer.h"
#include "tests/support/stream_fixture.h"

namespace {

using namespace mng_roulette;

// The file the kit is given for the ambience (the stream side reads the "snda2" twin of the sound folder).
constexpr const char* kAmbienceFile = "data/snda2/stream/amb_casino.adx";

class RouletteSound : public roulette_test::RouletteTestOn<zelk_test::StreamTest> {
protected:
    void SetUp() override {
        RouletteTestOn::SetUp();
        AddStream(kAmbienceFile, 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    }
    // The kit player the ambience was given to, or null.
    static plat::sound::player* Ambience() {
        for (int32_t i = 0; i < snd_stream::State().aixCount; ++i) {
            snd_stream::Port* port = snd_stream::State().aix[i];
            if (port == nullptr || port->GetKitPlayer() == nullptr) continue;
            if (plat::sound::control().player_state(port->GetKitPlayer()).path == kAmbienceFile) return port->GetKitPlayer();
        }
        return nullptr;
    }
    void TearDown() override {
        Destroy();
        if (packMount != 0) vqd::archive_unmount(packMount);
        layouts.reset();
        RouletteTestOn::TearDown();
    }
    // The table opened with its files read as the game reads them: the layouts, and the pack with the ball
    // path mounted over the roulette folder.
    void Open() {
        layouts = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{kRouletteLayoutNames[0], zelk_test::simple_csb(8)},
                                                                            {kRouletteLayoutNames[1], zelk_test::simple_csb(2)}});
        const std::vector<uint8_t> path = roulette_test::LocusImage(kRouletteLocusRecordsNeeded);
        packs = zelk_test::write_par({{"roulette/roulette.par",
                                       zelk_test::write_par({{"locus.bin", std::string(path.begin(), path.end()), 0, -1}}), 0, -1}});
        packMount = vqd::archive_mount("data/minigame", packs.data(), packs.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(packMount, 0u);
        ASSERT_NE(Create(), nullptr);
        Frame();
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(action->IsReady());
    }
    std::unique_ptr<zelk_test::CseProjects> layouts;
    std::string packs;
    uint32_t packMount = 0;
    static plat::sound::player_info Heard(plat::sound::player* p) { return plat::sound::control().player_state(p); }
    // A frame of the table and of the stream system.
    void TableFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            StreamFrames(1);
        }
    }
};

// The set-up starts the casino ambience at full volume; the leave fades it out over its 120 frames.
TEST_F(RouletteSound, TheAmbienceStartsWithTheTableAndFadesOutOverTheLeave) {
    Open();
    EXPECT_EQ(Ambience(), nullptr) << "nothing plays before the set-up";
    ASSERT_GT(RunUntil(&CRouletteTaskMain::WaitGameEnd), 0);
    StreamFrames(5);
    plat::sound::player* ambience = Ambience();
    ASSERT_NE(ambience, nullptr) << "the kit was given the casino ambience";
    const plat::sound::player_info started = Heard(ambience);
    EXPECT_EQ(started.starts, 1u);
    EXPECT_EQ(started.status, plat::sound::kPlaying);
    EXPECT_GT(started.volume, 0.0f);
    const snd_stream::Port* port = nullptr;
    for (int32_t i = 0; i < snd_stream::State().aixCount; ++i)
        if (snd_stream::State().aix[i]->GetKitPlayer() == ambience) port = snd_stream::State().aix[i];
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(snd_stream::GetVolume(port->GetHandle()), 100);

    main->game->m_idle = 1;  // the farewell has been taken: the leave starts in this frame
    struct Step {
        int frames;  // since the leave started
        bool playing;
    };
    float last = started.volume;
    int done = 0;
    for (const Step step : {Step{10, true}, Step{60, true}, Step{110, true}, Step{125, false}}) {
        TableFrames(step.frames - done);
        done = step.frames;
        const plat::sound::player_info heard = Heard(ambience);
        EXPECT_EQ(heard.status == plat::sound::kPlaying, step.playing) << step.frames;
        EXPECT_EQ(heard.stops, step.playing ? 0u : 1u) << step.frames;
        EXPECT_EQ(heard.immediate_stops, 0u) << step.frames << ": faded, not cut";
        if (step.playing) { EXPECT_LT(heard.volume, last) << step.frames << ": quieter and quieter"; }
        last = heard.volume;
    }
}

// The table going cuts its ambience at once, in the middle of a round.
TEST_F(RouletteSound, TheAmbienceStopsWithoutAFadeWhenTheTableGoes) {
    Open();
    ASSERT_GT(RunUntil(&CRouletteTaskMain::WaitGameEnd), 0);
    StreamFrames(5);
    plat::sound::player* ambience = Ambience();
    ASSERT_NE(ambience, nullptr);
    const float volume = Heard(ambience).volume;
    Destroy();
    const plat::sound::player_info heard = Heard(ambience);
    EXPECT_EQ(heard.stops, 1u);
    EXPECT_NE(heard.status, plat::sound::kPlaying);
    EXPECT_FLOAT_EQ(heard.volume, volume) << "no fade down first";
}

}  // namespace

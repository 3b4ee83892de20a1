// The metro's train sound on a running sound core: it starts once the music manager has started while the
// mission allows it, and stops when the metro goes (it loops, and would otherwise play on after the stage).
#include <gtest/gtest.h>

#include "platform/sound/control.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/effect/effect_rain.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage_parts/stage_parts_metro.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace street_metro_sound {

// Plays the metro's looping train sound on a running sound core, from a sheet with a single cue.
// The fixture loads that sheet, starts the actions and saves the mission bits; a test then creates
// the music manager, places a metro and calls Update, which decides whether the cue starts. The
// sheet number is the upper 16 bits of the cue number, hence the shift. The geometry keeps what it
// started as a handle in m_sound, where 0xFFFFFFFF stands for no sound.
constexpr uint32_t kMetroSheet = kMetroTrainCue >> 16;

class StreetMetroSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        std::vector<zelk_test::TestCue> cues = zelk_test::numbered_cues(1, 0, 0);  // plays until stopped
        cues[0].aisac = {"Distance"};
        WriteSheet("metro", cues);
        InstallTable({{kMetroSheet, "metro"}});
        ASSERT_EQ(snd_cue::LoadSheet(kMetroSheet, nullptr, 0, 0), 1);
        // The successful return of LoadSheet is not enough: the core is stepped until the sheet is
        // ready, so that a silent metro later cannot be blamed on a load still under way.
        ASSERT_TRUE(StepUntilReady(kMetroSheet));
        StartActions();
        g_EffectRain = EffectRainState{};
        savedBits = MissionAttributeStandIn;
        world.AddMesh(12, parts_test::PartsTestMesh::WithMaterials({0x01}));
    }
    void TearDown() override {
        // The metro goes first, while the core is still there to take its stop; the base class
        // ends the core last.
        world.DestroyAll();
        MissionAttributeStandIn = savedBits;
        g_EffectRain = EffectRainState{};
        SoundCoreTest::TearDown();
    }
    CStagePartsMetroGeometry* PlaceMetro() {
        auto* metro = gima_test::FirstPartOf<CStagePartsMetro>(
            gima_test::PlaceOne(world, "Metro", 12, {gima_test::PointAt(0, 0, 0), gima_test::PointAt(10, 0, 100)}));
        return metro != nullptr ? metro->GetGeometry() : nullptr;
    }
    static bool Playing(uint32_t handle) { return snd_cue::IsPlaying(&handle) != 0; }

    parts_test::PartsWorld world;
    uint32_t savedBits = 0;
};

}  // namespace street_metro_sound
}  // namespace

using namespace street_metro_sound;

TEST_F(StreetMetroSound, StartsWithTheMusicAndStopsWithTheMetro) {
    auto* music = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(music, nullptr);
    CStagePartsMetroGeometry* metro = PlaceMetro();
    ASSERT_NE(metro, nullptr);
    ASSERT_EQ(metro->m_trainCount, 1u);

    struct Row {
        const char* what;
        uint32_t missionBits;
        uint8_t musicStarted;
        bool plays;
    } rows[] = {
        {"the mission does not allow it", 0, 1, false},
        {"the music has not started", 1u << 31, 0, false},
        {"both", 1u << 31, 1, true},
    };
    // The rows share one metro and run in order. The one that starts the loop must stay last,
    // because the sound it leaves playing is what the rest of the test follows.
    for (const Row& r : rows) {
        MissionAttributeStandIn = r.missionBits;
        music->m_started = r.musicStarted;
        metro->Update();
        Frames(1);
        EXPECT_EQ(metro->m_sound != 0xFFFFFFFFu && Playing(metro->m_sound), r.plays) << r.what;
    }
    // Copied out because the metro is gone after DestroyAll, while the handle can still be asked
    // about.
    const uint32_t sound = metro->m_sound;
    for (int i = 0; i < 5; ++i) {
        metro->Update();
        Frames(1);
    }
    EXPECT_EQ(metro->m_sound, sound);  // one loop, not a new cue each frame
    EXPECT_TRUE(Playing(sound));

    world.DestroyAll();
    Frames(2);
    EXPECT_FALSE(Playing(sound));
}

TEST_F(StreetMetroSound, NothingStartsWhileTheTrainCueIsNotLoaded) {
    auto* music = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(music, nullptr);
    music->m_started = 1;
    MissionAttributeStandIn = 1u << 31;
    // Mission bit and music both allow the sound here, so the released sheet is the only thing
    // left that keeps the handle at 0xFFFFFFFF.
    snd_cue::ReleaseSheet(kMetroSheet, 1, 1);
    Frames(2);
    CStagePartsMetroGeometry* metro = PlaceMetro();
    ASSERT_NE(metro, nullptr);
    metro->Update();
    EXPECT_EQ(metro->m_sound, 0xFFFFFFFFu);
}

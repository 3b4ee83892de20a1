// A boat's two engine loops, heard through the sound core with the chase's effect sheet loaded: how they
// start, what their controls follow as the boat moves, and how they pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/sound/control.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "tests/support/sound_core_fixture.h"

namespace {

constexpr uint32_t kEngineSheet = 1650;

class MgBcEngineSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        auto cues = zelk_test::numbered_cues(16, 0, 0);  // play until stopped
        cues[3].aisac = {"BOAT_SPEED"};
        cues[5].aisac = {"SPLASH_VOLUME"};
        WriteSheet("other_chase_effects", cues);
        InstallTable({{kEngineSheet, "other_chase_effects"}});
        ASSERT_EQ(snd_cue::LoadSheet(kEngineSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kEngineSheet));
        boat = std::make_unique<CMgBcBoatEnemy>();
        const float at[4] = {3, 0, 7, 0};
        boat->SetPose(at, 0);
    }
    void TearDown() override {
        boat.reset();
        SoundCoreTest::TearDown();
    }
    static const snd_sys_cue::voice* VoiceOf(uint32_t handle) { return snd_sys_cue::FindValidVoice(handle); }
    static plat::sound::player_info Kit(const snd_sys_cue::voice* v) { return plat::sound::control().player_state(v->m_player); }
    bc_rider_test::RiderMotions motions;  // before the boat: its rider gets a motion
    std::unique_ptr<CMgBcBoatEnemy> boat;
};

TEST_F(MgBcEngineSound, TheRaceStartsBothLoopsOnceAtTheBoatOnTheChaseCategory) {
    boat->StartRace();
    boat->StartEngineSounds();  // a second start while they play starts nothing
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 2);
    const uint32_t handles[2] = {boat->m_engineLoop, boat->m_splashLoop};
    const uint32_t cues[2] = {0x06720003u, 0x06720005u};
    for (int i = 0; i < 2; ++i) {
        const snd_sys_cue::voice* v = VoiceOf(handles[i]);
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->m_cueId, cues[i]) << i;
        EXPECT_EQ(v->m_category, 18) << i;
        EXPECT_NE(v->m_flags & snd_sys_cue::kVoicePositioned, 0u) << i;
        EXPECT_FLOAT_EQ(v->m_position[0], 3.0f) << i;
        EXPECT_FLOAT_EQ(v->m_position[2], 7.0f) << i;
    }
}

// The engine follows the speed (full at 1.6), the splash the speed (full at 0.8) times the roll (full at
// 25 degrees either way, the roll brought into -180..180 first); both move with the boat.
TEST_F(MgBcEngineSound, TheLoopsFollowTheBoatsSpeedAndRollAsItSteps) {
    boat->StartRace();
    struct Case {
        float speed;
        int32_t bank;  // 0x10000 a turn
        float engine, splash;
    };
    constexpr Case kCases[] = {
        {0.8f, 0, 0.5f, 0.0f},
        {-3.2f, 5461, 1.0f, 1.0f},                          // about 30 degrees: the roll is capped
        {0.4f, 2276, 0.25f, 0.5f * 12.5024f / 25.0f},       // about 12.5 degrees
        {0.4f, 0x10000 - 2276, 0.25f, 0.5f * 12.5024f / 25.0f},  // the same roll the other way round
        {0.0f, 5461, 0.0f, 0.0f},
    };
    float x = 3.0f;
    for (const Case& c : kCases) {
        boat->m_speed = c.speed;
        boat->m_bank = c.bank;
        for (float& v : boat->m_velocity) v = 0.0f;
        boat->m_velocity[0] = 1.0f;
        boat->Step();
        x += 1.0f;
        const snd_sys_cue::voice* engine = VoiceOf(boat->m_engineLoop);
        const snd_sys_cue::voice* splash = VoiceOf(boat->m_splashLoop);
        ASSERT_TRUE(engine != nullptr && splash != nullptr);
        EXPECT_NEAR(Kit(engine).aisac_value("BOAT_SPEED"), c.engine, 1e-4f) << c.speed << " " << c.bank;
        EXPECT_NEAR(Kit(splash).aisac_value("SPLASH_VOLUME"), c.splash, 1e-4f) << c.speed << " " << c.bank;
        EXPECT_FLOAT_EQ(engine->m_position[0], x) << c.speed;
        EXPECT_FLOAT_EQ(splash->m_position[0], x) << c.speed;
    }
}

TEST_F(MgBcEngineSound, PausingHoldsBothLoopsAndResumingReleasesThem) {
    boat->StartRace();
    for (bool paused : {true, false}) {
        boat->PauseSounds(paused);
        Frames(1);
        for (uint32_t h : {boat->m_engineLoop, boat->m_splashLoop}) {
            const snd_sys_cue::voice* v = VoiceOf(h);
            ASSERT_NE(v, nullptr) << paused;
            EXPECT_EQ(Kit(v).paused, paused);
        }
    }
    boat->StopEngineSounds();
    EXPECT_EQ(boat->m_engineLoop, snd_cue::kNoHandle);
    EXPECT_EQ(boat->m_splashLoop, snd_cue::kNoHandle);
    Frames(5);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
}

}  // namespace

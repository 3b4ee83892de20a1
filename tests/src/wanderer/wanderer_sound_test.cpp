#include <gtest/gtest.h>

#include <cstdint>

#include "src/action/screen_fade.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/wanderer/wanderer.h"
#include "tests/support/sound_core_fixture.h"

namespace {

constexpr uint32_t kWandererSoundSheet = 511;

class WandererSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("wanderer_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kWandererSoundSheet, "wanderer_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kWandererSoundSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kWandererSoundSheet));
        ScreenFadeReset();
    }
    void TearDown() override {
        ScreenFadeReset();
        SoundCoreTest::TearDown();
    }
};

// A passer-by's sounds play at it, except while a screen fade runs.
TEST_F(WandererSound, APassersBySoundIsSilentWhileTheScreenFades) {
    Wanderer w;
    w.SetPosition(EntityVec4{2, 0, 7, 1});
    Human& asHuman = w;
    ScreenFadeStart(30, 1.0f, kScreenFadeDefaultPriority);
    ASSERT_TRUE(ScreenFadeIsActive());
    EXPECT_EQ(asHuman.PlaySound(kWandererSoundSheet << 16 | 2), 0);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
    ScreenFadeReset();
    ASSERT_FALSE(ScreenFadeIsActive());
    EXPECT_EQ(asHuman.PlaySound(kWandererSoundSheet << 16 | 2), 1);
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], 7.0f);
}

}  // namespace

// A human's sounds start at its root position.
#include <gtest/gtest.h>

#include "src/human.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace human_sound_test {

// Registers and loads one cue sheet in the fixture, plays a cue from it on a human placed away
// from the origin, then reads the started voice back to compare positions.
constexpr uint32_t kSheet = 500;
// The sheet number fills the upper 16 bits and the cue number the lower ones, so Cue(500, 1) is
// 32768001; an n above 65535 would spill into the sheet number.
constexpr uint32_t Cue(uint32_t sheet, uint32_t n) { return sheet << 16 | n; }

class HumanSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("other_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kSheet, "other_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 0, 0), 1);
        // A successful LoadSheet call is not enough to play from: the sheet must also be stepped
        // until ready before a test body runs.
        ASSERT_TRUE(StepUntilReady(kSheet));
    }
};

TEST_F(HumanSound, ACueStartsWithAnEmitterAtTheRootPosition) {
    Human h;
    // Three different coordinates, so a swapped or dropped axis shows up in the checks below.
    h.SetPosition(EntityVec4{3, 1, -2, 1});
    ASSERT_EQ(h.PlaySound(Cue(kSheet, 1)), 1);
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->m_position[0], 3.0f);
    EXPECT_FLOAT_EQ(v->m_position[1], 1.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], -2.0f);
    // A cue of a sheet that is not loaded plays nothing.
    EXPECT_EQ(h.PlaySound(Cue(kSheet + 1, 1)), 0);
}

}  // namespace human_sound_test
}  // namespace

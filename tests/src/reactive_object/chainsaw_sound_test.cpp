/*
 * Drives a chainsaw object through its updates and watches the engine sound from two sides: the
 * handle the saw keeps and the voices the sound core reports. The saw starts, moves or stops its
 * sound inside Update, so a change to its state shows only after the next call, while
 * ReleaseAttachments acts at once. A handle of 0xFFFFFFFF means no sound.
 */
#include <gtest/gtest.h>

#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/functional_objects.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/rop_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace chainsaw_sound_test {

constexpr uint32_t kSheet = 510;
// Packs the sheet into the upper 16 bits and the cue number into the lower, so sheet 510 with cue
// 2 is 0x01FE0002.
constexpr uint32_t Cue(uint32_t sheet, uint32_t n) { return sheet << 16 | n; }
constexpr float kIdentity[4] = {0, 0, 0, 1};

// A started sound core with one loaded sheet, for the engine sound of a chainsaw.
class ChainsawSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("saw_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kSheet, "saw_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 0, 0), 1);
        // Loading goes on over several steps, and a cue can be relied on only once its sheet is
        // ready.
        ASSERT_TRUE(StepUntilReady(kSheet));
        row = zelk_test::rop_row("WESAW");
        row.object_class = 11;
        // Slot 4 of the row's sounds is the engine cue.
        row.sound_ids[4] = int32_t(Cue(kSheet, 2));
    }
    ArmsParameter row{};
};

TEST_F(ChainsawSound, TheEngineRunsAtTheSawWhileItRunsAndStopsWithItAndWithItsRelease) {
    chainsaw_object saw(EntityVec4{3, 1, -2, 1}, kIdentity, row.name_key, &row, -1, 0, 0, 0);
    saw.Update();
    ASSERT_NE(saw.engine_sound, 0xFFFFFFFFu) << "the engine cue starts";
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->m_position[0], 3.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], -2.0f);
    const uint32_t handle = saw.engine_sound;
    saw.SetPosition(EntityVec4{5, 1, 0, 1});
    saw.Update();
    // An unchanged handle shows that the second update moved the playing sound and did not start
    // another.
    EXPECT_EQ(saw.engine_sound, handle) << "one engine sound while it runs";
    EXPECT_FLOAT_EQ(v->m_position[0], 5.0f) << "the sound follows the saw";
    saw.running = 0;
    saw.Update();
    EXPECT_EQ(saw.engine_sound, 0xFFFFFFFFu) << "a stopped saw is silent";
    Frames(2);  // the stopped voice lets go of its place
    saw.running = 1;
    saw.Update();
    EXPECT_NE(saw.engine_sound, 0xFFFFFFFFu);
    saw.ReleaseAttachments();
    EXPECT_EQ(saw.engine_sound, 0xFFFFFFFFu) << "the release stops the engine";
}

TEST_F(ChainsawSound, AKindMarkedSilentOrWithoutACueStartsNoEngine) {
    struct Case {
        const char* what;
        uint32_t flagsB;
        int32_t cue;
    };
    // The first case keeps a valid cue, so only the flag can silence it; the second has no flag,
    // so only the cue of -1 can.
    for (const Case c : {Case{"marked silent", 0x1000, int32_t(Cue(kSheet, 2))}, Case{"no cue", 0, -1}}) {
        SCOPED_TRACE(c.what);
        row.flags_b = c.flagsB;
        row.sound_ids[4] = c.cue;
        chainsaw_object saw(EntityVec4{0, 0, 0, 1}, kIdentity, row.name_key, &row, -1, 0, 0, 0);
        saw.Update();
        EXPECT_EQ(saw.engine_sound, 0xFFFFFFFFu);
        // Counting voices also catches a sound that was started without its handle being kept.
        EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
        saw.ReleaseAttachments();
    }
}

}  // namespace chainsaw_sound_test
}  // namespace

// The roulette sound sets: which cue each entry names, and what a restart does to a sound still playing.
#include <gtest/gtest.h>

#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using namespace mng_roulette;

// Packs a cue id with the sheet in the upper 16 bits and the cue in the lower: sheet 147 (0x93)
// with cue 2 gives 0x930002.
constexpr uint32_t Cue(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }

TEST(RouletteSoundSets, EntriesNameTheCuesOfTheTableAndOfEachProtagonist) {
    CRouletteSECommon common;
    EXPECT_EQ(common.m_sheets[0], 147);
    EXPECT_EQ(common.m_sheets[1], 0);
    // The common set has the entries 0 to 10, each naming the cue of the same number; entry 11 is
    // past the end and gives 0.
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(common.CueOf(i), 0x930000u + uint32_t(i)) << i;
    EXPECT_EQ(common.CueOf(11), 0u);

    // For protagonist 0 the entries match their cues, while for 1 to 3 the entries 10 and 11 are
    // swapped: entry 10 of protagonist 1 is cue 11 of sheet 1370.
    struct Row {
        int32_t protagonist;
        uint16_t sheet;
        uint32_t entry9, entry10, entry11;
    } rows[] = {
        {0, 151, 9, 10, 11},
        {1, 1370, 9, 11, 10},
        {2, 1347, 9, 11, 10},
        {3, 1348, 9, 11, 10},
    };
    for (const Row& r : rows) {
        CRouletteSEHodan voice(r.protagonist);
        EXPECT_EQ(voice.m_sheets[0], r.sheet);
        EXPECT_EQ(voice.CueOf(0), Cue(r.sheet, 0)) << r.protagonist;
        EXPECT_EQ(voice.CueOf(9), Cue(r.sheet, r.entry9)) << r.protagonist;
        EXPECT_EQ(voice.CueOf(10), Cue(r.sheet, r.entry10)) << r.protagonist;
        EXPECT_EQ(voice.CueOf(11), Cue(r.sheet, r.entry11)) << r.protagonist;
        EXPECT_EQ(voice.CueOf(12), 0u);
    }
    CRouletteSEHodan nobody(4);
    EXPECT_EQ(nobody.CueOf(0), 0u) << "a protagonist outside 0 to 3 has no voice";
    // With no sheet to read the set counts as loaded, so code that waits for it does not wait
    // forever.
    EXPECT_TRUE(nobody.IsLoaded());
}

class RouletteSoundSetsPlaying : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        // Cues that play until stopped, so a second play meets the first still sounding.
        WriteSheet("roulette_common", zelk_test::numbered_cues(11, 0, 0));
        WriteSheet("hodan_voice", zelk_test::numbered_cues(12, 0, 0));
        InstallTable({{147, "roulette_common"}, {1347, "hodan_voice"}});
    }
    // Walks the list of active voices and counts the busy ones with this cue, so a voice that is
    // still listed but no longer busy is left out.
    static int32_t VoicesOf(uint32_t cue) {
        int32_t n = 0;
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            if (v->m_cueId == cue && v->IsBusy()) ++n;
        return n;
    }
};

TEST_F(RouletteSoundSetsPlaying, TheSecondProtagonistsEntryTenPlaysCueElevenOfItsSheet) {
    CRouletteSEHodan voice(2);
    EXPECT_FALSE(voice.IsLoaded()) << "the sheet is being read";
    ASSERT_TRUE(StepUntilReady(1347));
    EXPECT_TRUE(voice.IsLoaded());
    voice.PlayCue(10, 1);
    // PlayCue and IsCuePlaying take the entry number, while the voices carry the cue it maps to,
    // here 11 instead of 10.
    EXPECT_EQ(VoicesOf(Cue(1347, 11)), 1);
    EXPECT_EQ(VoicesOf(Cue(1347, 10)), 0);
    EXPECT_TRUE(voice.IsCuePlaying(10));
}

TEST_F(RouletteSoundSetsPlaying, ARestartStopsTheSoundStillPlayingAndAPlainPlayLayersIt) {
    CRouletteSECommon common;
    ASSERT_TRUE(StepUntilReady(147));
    const uint32_t rolling = Cue(147, 2);
    common.PlayCue(2, 1);
    ASSERT_EQ(VoicesOf(rolling), 1);
    // The gap gets past the sound system's own refusal of quick repeats, so a count of 1
    // afterwards is due to the restart and not to a rejected second play.
    Frames(10);
    common.PlayCue(2, 1);
    // The frame lets the sound system process the stop before the voices are counted.
    Frames(1);
    EXPECT_EQ(VoicesOf(rolling), 1) << "the restart stopped the first sound";
    const uint32_t win = Cue(147, 9);
    common.PlayCue(9, 0);
    // The sound system itself refuses the same cue twice within a few frames; past that, both sound.
    Frames(10);
    common.PlayCue(9, 0);
    Frames(1);
    EXPECT_EQ(VoicesOf(win), 2) << "without restart both play";
    // The stop also takes an entry number; entry 2 of the common set is the rolling cue.
    common.StopCue(2);
    Frames(1);
    EXPECT_EQ(VoicesOf(rolling), 0);
}

}  // namespace

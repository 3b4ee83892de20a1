// The baccarat table's effects and squeeze voices heard against a started sound core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/minigame/30Bakara/squeeze.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using mng_bakara::CBakaraSoundManager;

// Plays the table's effects and voices through a real CBakaraSoundManager, then reads the sound
// core's active voice list to see which cues sound. SetUp must run first: it starts the core,
// writes numbered sheets, names them in a table and loads three of them. Cue ids carry the sheet
// in the upper 16 bits and the cue number in the lower 16, so sheet 1235, cue 13 is 0x4D3000D. The
// last test leaves loading to a figure and speaks through a squeeze instead of calling the
// manager.
class BakaraSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("bakara_se", zelk_test::numbered_cues(14));
        WriteSheet("bakara_voice", zelk_test::numbered_cues(15));
        WriteSheet("protagonist_voice", zelk_test::numbered_cues(10));
        WriteSheet("bakara_voice_b", zelk_test::numbered_cues(15));
        WriteSheet("protagonist_voice_b", zelk_test::numbered_cues(10));
        InstallTable({{1, "common_se"}, {151, "protagonist_voice"}, {325, "casino_se"}, {1234, "bakara_voice"},
                      {1235, "bakara_se"}, {1370, "protagonist_voice_b"}, {1378, "bakara_voice_b"}});
        // Sheets 1378 and 1370 stay unloaded on purpose: set 1 has to be silent in the voice test,
        // and the figure test needs to see them arrive with the figure.
        for (uint32_t sheet : {1235u, 1234u, 151u}) {
            ASSERT_EQ(snd_cue::LoadSheet(sheet, nullptr, 0, 0), 1) << sheet;
            ASSERT_TRUE(StepUntilReady(sheet)) << sheet;
        }
    }
    static std::vector<uint32_t> Playing() {
        std::vector<uint32_t> out;
        // Copies the ids out of the core's linked list, so a count taken before a call can be
        // compared with one taken after it.
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            out.push_back(v->m_cueId);
        return out;
    }
    // Counts duplicates too: an effect wrongly started twice would give 2, which a plain
    // found-or-not check would miss.
    static int Count(uint32_t cue) {
        const std::vector<uint32_t> cues = Playing();
        return int(std::count(cues.begin(), cues.end(), cue));
    }
};

TEST_F(BakaraSound, AnEffectStillPlayingIsNotRestartedAndOnlyFourteenExist) {
    CBakaraSoundManager sound;
    EXPECT_NE(sound.PlayEffect(13), 0);
    EXPECT_EQ(Count(0x4D3000D), 1);
    EXPECT_TRUE(sound.EffectPlaying(13));
    EXPECT_EQ(sound.PlayEffect(13), 0) << "still playing";
    EXPECT_EQ(Count(0x4D3000D), 1);
    const size_t before = Playing().size();
    // 14 is the first number past the last effect, 13; 200 lies far outside and -1 below the
    // range.
    for (int32_t n : {14, 200, -1}) {
        EXPECT_EQ(sound.PlayEffect(n), 0) << n;
        EXPECT_FALSE(sound.EffectPlaying(n)) << n;
    }
    EXPECT_EQ(Playing().size(), before);
}

// Voices 0-14 of a set are its own sheet's cues, 15 and 16 two cues of the protagonist's second sheet; a
// set whose first sheet is not loaded, and a set or voice outside the tables, play nothing.
TEST_F(BakaraSound, VoicesPlayFromTheirSetsSheetsAndAreCheckedAgainstTheTables) {
    CBakaraSoundManager sound;
    // Set 1 is a valid set whose sheet is not loaded, while set 4, set -1, voice 17 and voice -1
    // fall outside the tables. Each sounding row has a different cue, so voices left from earlier
    // rows cannot disturb a count of 1.
    const struct {
        int32_t set, voice;
        uint32_t cue;  // 0: nothing plays
    } cases[] = {{0, 3, 0x4D20003}, {0, 15, 0x970008}, {0, 16, 0x970009}, {1, 3, 0},
                 {4, 3, 0},         {0, 17, 0},        {0, -1, 0},        {-1, 0, 0}};
    for (const auto& c : cases) {
        const size_t before = Playing().size();
        const int32_t played = sound.PlayVoice(c.set, c.voice);
        if (c.cue == 0) {
            EXPECT_EQ(played, 0) << c.set << " " << c.voice;
            EXPECT_EQ(Playing().size(), before) << c.set << " " << c.voice;
            EXPECT_FALSE(sound.VoicePlaying(c.set, c.voice)) << c.set << " " << c.voice;
        } else {
            EXPECT_EQ(Count(c.cue), 1) << c.set << " " << c.voice;
            EXPECT_TRUE(sound.VoicePlaying(c.set, c.voice)) << c.set << " " << c.voice;
        }
    }
}

TEST_F(BakaraSound, TheGameWideSlotHoldsTheManagerWhileItLives) {
    // The qualifier is needed: inside the test the bare name means the fixture class, not the
    // function.
    EXPECT_EQ(mng_bakara::BakaraSound(), nullptr);
    {
        // The inner scope ends the manager's life before the last check, which expects the slot to
        // be empty again.
        CBakaraSoundManager sound;
        EXPECT_EQ(mng_bakara::BakaraSound(), &sound);
        EXPECT_TRUE(sound.AmbienceReady()) << "no stream system: nothing to wait for";
    }
    EXPECT_EQ(mng_bakara::BakaraSound(), nullptr);
}

}  // namespace

namespace {

// The squeeze's own voice calls, as its reaction phase makes them.
class SpeakingSqueeze final : public mng_bakara::CSqueeze {
public:
    int32_t Speak(int32_t set, int32_t voice) { return PlayVoice(set, voice); }
    bool Speaking(int32_t set, int32_t voice) { return VoicePlaying(set, voice); }
};

// The figure holds his set's two voice sheets while he lives, and the squeeze's voices sound from them only.
TEST_F(BakaraSound, TheFigureHoldsItsVoiceSheetsAndTheSqueezeSpeaksFromThem) {
    ASSERT_EQ(snd_cue::FindValidSlot(1378), nullptr);
    // The manager is not passed to the squeeze, yet must exist before it speaks.
    CBakaraSoundManager sound;
    SpeakingSqueeze squeeze;
    EXPECT_EQ(squeeze.Speak(1, 3), 0) << "no sheet loaded yet";
    {
        mng_bakara::CBakaraHuman figure(1);
        ASSERT_TRUE(StepUntilReady(1378));
        ASSERT_TRUE(StepUntilReady(1370));
        EXPECT_NE(squeeze.Speak(1, 3), 0);
        EXPECT_EQ(Count(0x5620003), 1);
        EXPECT_TRUE(squeeze.Speaking(1, 3));
        // Voice 4 shares the loaded sheet with voice 3, so this shows the check goes by cue and
        // not by sheet.
        EXPECT_FALSE(squeeze.Speaking(1, 4));
    }
    // The core gets four steps after the figure's destruction before the slots are expected to be
    // empty.
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(snd_cue::FindValidSlot(1378), nullptr) << "released with the figure";
    EXPECT_EQ(snd_cue::FindValidSlot(1370), nullptr) << "released with the figure";
}

}  // namespace

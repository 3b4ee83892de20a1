/*
 * Checks when the result screen starts the victory voice, by running the score's result state on a
 * live sound core and counting what then stands in the core's list of active voices. The fixture
 * writes one cue sheet for each protagonist, reserves a slot, and loads both sheets before a test
 * body runs. Each row then picks a protagonist, builds a manager and a score card on the stack,
 * and steps score and sound core together for three frames.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfScore;

constexpr uint32_t kVictorySheets[2] = {0x4B5, 0x578};  // the first two protagonists' own voices

// Counts voices by cue id, so a cue started twice reads 2 instead of merging into one entry.
std::map<uint32_t, int32_t> VoicesNow() {
    std::map<uint32_t, int32_t> heard;
    for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) ++heard[v->m_cueId];
    return heard;
}

// The result screen on a started sound core whose protagonists' sheets hold cues that play until stopped.
class GolfScoreVoice : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("golfer0_voice", zelk_test::numbered_cues(0x20, 0, 0));
        WriteSheet("golfer1_voice", zelk_test::numbered_cues(0x20, 0, 0));
        InstallTable({{kVictorySheets[0], "golfer0_voice"}, {kVictorySheets[1], "golfer1_voice"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        for (uint32_t s : kVictorySheets) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
    }
    void TearDown() override {
        ProtagonistStandIn = 0;
        SoundCoreTest::TearDown();
    }
};

TEST_F(GolfScoreVoice, TheVictoryVoicePlaysOnceOnTheFirstResultFrameForAFirstPlaceOutsideTheTwoPlayerMatch) {
    const struct {
        int32_t mode, rank, protagonist;
        uint32_t cue;  // 0: silent
    } cases[] = {
        {mng_golf::kGolfModeCompetition, 1, 0, kVictorySheets[0] << 16 | 10},
        {mng_golf::kGolfModeVersus, 1, 1, kVictorySheets[1] << 16 | 10},  // a tied first place in a match counts
        {mng_golf::kGolfModeCompetition, 2, 0, 0},
        {mng_golf::kGolfModeTwoPlayer, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // The cues play until stopped, so a voice from the row before would be counted again.
        snd_cue::StopAll(1, 1);
        Frames(2);
        ProtagonistStandIn = c.protagonist;
        CGolfManager manager;
        manager.m_mode = c.mode;
        CGolfScore score(nullptr);
        score.m_manager = &manager;
        score.m_setUpDone = 1;
        score.m_standings[0].rank = c.rank;
        score.m_updateHandler = &CGolfScore::UpdateResult;
        score.m_frameCount = 1500;
        // A voice started on each frame, not just the first, would show up as 3.
        for (int32_t frame = 0; frame < 3; ++frame) {
            score.Update();
            Frames(1);
        }
        std::map<uint32_t, int32_t> heard = VoicesNow();
        int32_t voices = 0;
        for (const auto& [cue, n] : heard) voices += n;
        EXPECT_EQ(voices, c.cue != 0 ? 1 : 0) << c.mode << "/" << c.rank;
        if (c.cue != 0) {
            EXPECT_EQ(heard[c.cue], 1) << c.mode;
        }
        EXPECT_EQ(manager.m_golfersHeld, 1);
        // The score is declared after the manager and so is destroyed first; the manager must not
        // keep a pointer to it.
        manager.m_score = nullptr;
    }
}

}  // namespace

// The karaoke visit of the minigame recording: the song list's first song, sung with the face buttons at its
// notes' times (all but the last, which is let pass), the result and the ranking closed with the confirm
// button, and the main menu's leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_minigames {

// The room's states the play and its test watch.
constexpr int64_t kKaraokeMainMenu = mng_karaoke::eKaraokeMainMenu, kKaraokeSongSelect = mng_karaoke::eKaraokeSongSelect,
                  kKaraokeSongLoad = mng_karaoke::eKaraokeSongLoad, kKaraokeSinging = mng_karaoke::eKaraokeSinging,
                  kKaraokeScoring = mng_karaoke::eKaraokeScoring, kKaraokeResult = mng_karaoke::eKaraokeResult,
                  kKaraokeRanking = mng_karaoke::eKaraokeRanking, kKaraokeExit = mng_karaoke::eKaraokeExit;
// The main menu's leave, the last of its two rows of three choices.
constexpr int64_t kKaraokeChooseLeave = mng_karaoke::eKaraokeChooseLeave;
constexpr int64_t kKaraokeMenuColumns = 3;
constexpr uint16_t kPadRight = 0x0008;
// The gamepad's face buttons in the order of the chart's button numbers.
constexpr uint16_t kKaraokeFaceButtons[4] = {0x1000, 0x2000, 0x4000, 0x8000};

struct KaraokePlay {
    size_t nextNote = 0;
    int64_t lastSongTime = 0;
    // The notes of the chart pressed at their time, and the one let pass.
    size_t pressed = 0;
    e2e::PadRecord operator()(e2e::MenuPress& menu, const e2e::Snapshot& last);
};

// The chart's notes in song order: their time (ms) and the face button they take.
struct KaraokeTreeNote {
    float ms;
    int32_t button;
};
const std::vector<KaraokeTreeNote>& KaraokeTreeNotes();

}  // namespace e2e_minigames

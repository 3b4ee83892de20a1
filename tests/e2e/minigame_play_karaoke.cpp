#include "tests/e2e/minigame_play_karaoke.h"

#include <algorithm>
#include <vector>

#include "tests/e2e/minigame_recording.h"
#include "tests/support/boot_data_minigames_karaoke.h"

namespace e2e_minigames {

const std::vector<KaraokeTreeNote>& KaraokeTreeNotes() {
    static const std::vector<KaraokeTreeNote> notes = [] {
        std::vector<KaraokeTreeNote> out;
        const zelk_test::KaraokeChartSpec chart = zelk_test::karaoke_tree_chart();
        for (const auto& line : chart.lines)
            for (const auto& note : line.notes) out.push_back({zelk_test::karaoke_note_ms(line, note, chart.unitTicks), note.button});
        std::sort(out.begin(), out.end(), [](const KaraokeTreeNote& a, const KaraokeTreeNote& b) { return a.ms < b.ms; });
        return out;
    }();
    return notes;
}

e2e::PadRecord KaraokePlay::operator()(e2e::MenuPress& menu, const e2e::Snapshot& last) {
    const int64_t state = last.Get("karaoke.state", -1);
    if (state == kKaraokeSinging) {
        // Each note's button goes down on the frame whose song time comes nearest the note's: the next frame's
        // time is this one's and the step the clock took since the last frame.
        const int64_t now = last.Get("karaoke.songTime_ms");
        const int64_t step = std::max<int64_t>(now - lastSongTime, 0);
        lastSongTime = now;
        const auto& notes = KaraokeTreeNotes();
        if (nextNote >= notes.size() || step == 0) return {};
        const float next = float(now + step);
        if (next + float(step) / 2.0f < notes[nextNote].ms) return {};
        const size_t note = nextNote++;
        if (note + 1 == notes.size()) return {};  // the last note let pass: a miss
        ++pressed;
        e2e::PadRecord r;
        r.buttons = kKaraokeFaceButtons[notes[note].button];
        return r;
    }
    if (state == kKaraokeMainMenu && last.Get("karaoke.menuOpen") == 1 && last.Get("karaoke.sungMask") != 0) {
        // Once sung: across to the leave and confirm.
        const int64_t choice = last.Get("karaoke.menuChoice");
        if (choice == kKaraokeChooseLeave) return menu.Press(last, e2e::kPadA);
        return menu.Press(last, choice % kKaraokeMenuColumns < kKaraokeMenuColumns - 1 ? kPadRight : kPadDown);
    }
    if (state == kKaraokeExit) return {};
    // The menu's first choice (singing), the song list's first song, its style and its decision, the result and
    // the ranking: the confirm button.
    return menu.Press(last, e2e::kPadA);
}

}  // namespace e2e_minigames

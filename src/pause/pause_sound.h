// The menu sounds of the pause pages: system cues of sheet 1 in the menu category.
#pragma once

#include <cstdint>

constexpr uint32_t kPauseCueCancel = 0x10000;
constexpr uint32_t kPauseCueListCursor = 0x10001;
constexpr uint32_t kPauseCueCursor = 0x10002;
constexpr uint32_t kPauseCueDecide = 0x10003;

void PlayPauseCue(uint32_t cue);
// Every cue the pages played, newest last (kept for the last 32), for the screens' tests and diagnostics.
struct PauseCueLog {
    uint32_t cues[32] = {};
    uint32_t count = 0;
    uint32_t Last() const { return count != 0 ? cues[(count - 1) % 32] : 0; }
};
PauseCueLog& GetPauseCueLog();

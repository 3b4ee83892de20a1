// The cue-sheet definition table ("data/snda2/sound_def.bin") handed to the sound layer, which swaps it
// into host order in place and keeps pointing into it for as long as it runs (snd_cue::InstallSheetTable).
#pragma once

#include <cstdint>

#include "src/snd_sys_port/sheet_table.h"

// What was last handed over.
struct SoundDefTableState {
    void* buffer = nullptr;
    uint32_t size = 0;
    int32_t installs = 0;
};
inline SoundDefTableState g_SoundDefTable;

// 1 when the table was taken, 0 when it was refused (a table whose counts or names do not fit its size).
inline int32_t SoundDefTableInstall(void* buffer, uint32_t size) {
    if (buffer == nullptr) return 0;
    g_SoundDefTable.buffer = buffer;
    g_SoundDefTable.size = size;
    ++g_SoundDefTable.installs;
    return snd_cue::InstallSheetTable(buffer, size);
}

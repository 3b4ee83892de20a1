/*
 * Defines the process-wide sound record and master volume factor, and hands out 8-bit serials that
 * wrap from 255 to 0.
 */
#include "src/snd_sys_adx2/sound_core.h"

std::atomic<float> g_MasterVolumeFactor{1.0f};

namespace snd_cue {

namespace {
CoreRecord s_soundCoreRecord = {0, 0, 0, {}, {0.0f, {0.0f, 0.0f}, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0}};
}  // namespace

CoreRecord& Core() { return s_soundCoreRecord; }

uint32_t TakeSerial() {
    const uint32_t low = s_soundCoreRecord.serial & 0xFFu;
    ++s_soundCoreRecord.serial;
    return low;
}

}  // namespace snd_cue

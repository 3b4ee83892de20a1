// The crowd-voice cue tables kept with the physics data: a general list per index and an area table of
// rows, entries and columns, each cell a list of cue ids (sheet in the high 16 bits).
#pragma once

#include <cstdint>

namespace ops {

struct VoiceCueList {
    const uint32_t* cues;
    uint64_t count;
};

constexpr uint32_t kAreaVoiceRows = 3;
constexpr uint32_t kAreaVoiceColumns = 4;
constexpr uint32_t kGeneralVoiceLists = 4;

// One row of the area table: its entries (four columns each) and their number.
struct AreaVoiceRow {
    const VoiceCueList (*entries)[kAreaVoiceColumns];
    uint32_t entry_count;
};

const AreaVoiceRow* GetAreaVoiceCues();
const VoiceCueList* const* GetGeneralVoiceCues();

// The picks as the sound layer makes them, with its shared 15-bit generator x = (x * 85 + 127) & 0x7FFF.
uint32_t PickGeneralVoiceCue(uint32_t index, uint32_t* generator);
uint32_t PickAreaVoiceCue(uint32_t row, uint32_t entry, uint32_t column, uint32_t* generator);

}  // namespace ops

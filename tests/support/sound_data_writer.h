// Writers for the sound data the tests need: the sheet table "sound_def.bin" (big-endian, as the game
// reads it), and cue sheets and stream files in the headless sound kit's own formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// ---- sheet table
struct SoundDefSheet {
    uint32_t id = 0;
    std::string name;  // empty: no name (offset 0)
};
struct SoundDefOptions {
    uint32_t variant = 1;  // layout variant: 1 and 2 have fixed record positions, others the third
};
// The record list starts at 4,096 (variant 1), 4,352 (variant 2) or 8,212; the names follow the records.
std::string write_sound_def(const std::vector<SoundDefSheet>& sheets, const SoundDefOptions& options = {});
uint32_t sound_def_records_offset(uint32_t variant);
// Big-endian word access.
uint32_t be_word(const std::string& bytes, size_t offset);
void set_be_word(std::string& bytes, size_t offset, uint32_t value);

// ---- kit cue sheets
struct TestCue {
    uint32_t id = 0;
    std::string name;
    uint32_t length_ms = 1000;  // 0 plays until stopped
    uint32_t category = 0;
    std::vector<std::string> aisac;  // names of the cue's AISAC controls
};
std::string write_test_cue_sheet(const std::vector<TestCue>& cues);
// Cues numbered first, first + 1, ... with the given length.
std::vector<TestCue> numbered_cues(uint32_t count, uint32_t first = 0, uint32_t length_ms = 1000);

// ---- kit stream files
// A stream file in the headless kit's format: the header, then data_bytes of silence.
std::string write_test_stream_file(uint32_t channels, uint32_t sampling_rate, uint32_t samples,
                                   uint32_t data_bytes = 64);

// ---- stream preload lists (big-endian)
struct PreloadListEntry {
    uint32_t time = 0;
    int32_t kind = 0;
    std::string name;
};
// 16 header bytes, the count at 16, the times, the kinds, then the names with their terminators.
std::string write_preload_list(const std::vector<PreloadListEntry>& entries);

}  // namespace zelk_test

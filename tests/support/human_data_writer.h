// Builds the character data files for tests, in either byte order (byte 5 of the 32-byte header is set in
// a big-endian file): name-key lists (texture lists and "name_list" members), the human info file
// "info.bin" and face tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// The 32-byte name key of a name: the 16-bit sum of the lower-cased bytes (in the given order), then up to
// 30 lower-cased bytes.
std::string human_name_key(const std::string& name, bool big_endian = false);

// A name-key list: header (count at 16), then one key per name.
std::string write_name_key_list(const std::vector<std::string>& names, bool big_endian);

struct HumanInfoRecord {
    uint16_t name_index = 0;
    uint16_t value2 = 0;
    uint16_t value4 = 0;
    std::array<uint8_t, 32> bytes = {};  // the record's other bytes (those at 0-5 and 12-15 are written over)
};
// "info.bin": header (record count at 16, name count at 20), the records, then the name table.
std::string write_human_info(const std::vector<HumanInfoRecord>& records, const std::vector<std::string>& names,
                             bool big_endian);

// A human list: header (count at 16, total weight at 20), then 8-byte entries (name index, cumulative weight).
struct HumanListEntry {
    uint16_t name_index;
    float cumulative_weight;
};
std::string write_human_list(const std::vector<HumanListEntry>& entries, float total_weight, bool big_endian);

// A colour list: header (count at 16), then 8-byte entries (name index, colour count, colour base, a word).
struct ColourListEntry {
    uint16_t name_index;
    uint8_t count;
    uint8_t base;
};
std::string write_colour_list(const std::vector<ColourListEntry>& entries, bool big_endian);

struct FaceRecord {
    std::string first;   // node names ("limit" for none)
    std::string second;
    std::array<uint32_t, 8> values = {};
    std::array<uint8_t, 8> tail = {};  // bytes 104-111
};
// A face table: header (count at 16), then the 112-byte records.
std::string write_face_table(const std::vector<FaceRecord>& records, bool big_endian);

}  // namespace zelk_test

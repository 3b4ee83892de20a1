// Writer of small "GSGT" motion files for tests, unlinked (file offsets) in either byte order: the header
// with its name key, the motion table, key-time table and pool, the name table (motion names first, then
// every motion's node names) with one name range per motion, node track ranges, track records and key
// data. Keys are given as little-endian bytes and swapped by their kind's layout for big-endian files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zelk_test {

struct gmt_track {
    uint32_t channel = 0;      // low 16 bits of the channel type
    uint32_t sub = 0;          // high 16 bits
    uint32_t kind = 4;
    uint32_t key_time = 0;     // key-time array of the motion (relative to its first)
    std::vector<uint8_t> keys; // little-endian key bytes (kinds 30 and 31: the 16-byte range header first)
};

struct gmt_node {
    std::string name;
    std::vector<gmt_track> tracks;
};

struct gmt_motion {
    std::string name = "motion";
    uint32_t loop = 0;
    uint32_t length = 0;
    float rate = 1.0f;
    std::vector<std::vector<uint16_t>> key_times;  // the frames of each array
    std::vector<gmt_node> nodes;
};

struct gmt_spec {
    std::string name = "file";
    std::vector<gmt_motion> motions;
};

// Where the writer put things (byte offsets in the file), so that tests can damage them.
struct gmt_layout {
    size_t motion_table = 0;
    size_t key_time_table = 0;
    size_t pool = 0;
    size_t name_table = 0;
    size_t node_ranges = 0;
    size_t track_table = 0;
    std::vector<size_t> key_data;  // per motion
};

std::vector<uint8_t> gmt_build(const gmt_spec& spec, bool big_endian = false, gmt_layout* layout = nullptr);

// Little-endian key bytes.
std::vector<uint8_t> gmt_floats(std::initializer_list<float> values);
std::vector<uint8_t> gmt_shorts(std::initializer_list<int16_t> values);
std::vector<uint8_t> gmt_words(std::initializer_list<uint32_t> values);
std::vector<uint8_t> gmt_bytes(std::initializer_list<uint8_t> values);
// A ranged smallest-three track's 16-byte range header: four minima and four ranges, each value x 32768.
std::vector<uint8_t> gmt_range_header(std::initializer_list<int16_t> minima, std::initializer_list<uint16_t> ranges);
std::vector<uint8_t> gmt_join(std::initializer_list<std::vector<uint8_t>> parts);

}  // namespace zelk_test

// Writers of the motion system's tables for tests: the motion property file ("property.bin") and the
// action-set file ("ActionSet.cas") in either byte order, and motion effect files (".mep", big-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct motion_list_entry {
    uint16_t start = 0, end = 0, value = 0, kind = 0;
    uint32_t flags = 0;
    int32_t last = 0;               // the plain last word (kinds other than 1, 2, 5)
    std::vector<uint32_t> payload;  // kinds 1 and 2: five words; kind 5: a word and a 16-bit value
};

struct motion_property_motion {
    std::string name;
    std::vector<motion_list_entry> alternatives;
    int32_t effect = -1;
    uint8_t attributes[8] = {};
    uint16_t attribute_word = 0;
    // A non-zero speed lengthens the attribute block to 18 bytes with the speed at its offset 16.
    uint16_t speed = 0;
    std::vector<motion_list_entry> events;
    bool no_record = false;  // the record offset is written as 0
};

struct motion_property_spec {
    std::vector<motion_property_motion> motions;
    std::vector<std::string> data_names;
    uint32_t third_count = 0;
};

// Layout of a written property file, for damage tests.
struct motion_property_layout {
    uint32_t table_header = 0;            // file offset of the 28-byte table header
    std::vector<uint32_t> record_offsets;  // file offset of each record (0 without one)
    std::vector<uint32_t> alternative_lists, event_lists, attribute_blocks;
};

std::string write_motion_property(const motion_property_spec& spec, bool big, motion_property_layout* layout = nullptr);

// A motion whose only alternative plays property index `index`.
motion_property_motion motion_playing(const std::string& name, uint16_t index, uint8_t attr0 = 0);

struct action_set_spec {
    std::vector<std::string> sets;
    std::vector<std::string> keys;
    std::vector<uint16_t> ends;  // per set, cumulative
    std::vector<std::pair<std::string, uint16_t>> entries;  // motion name, key number
};

std::string write_action_set(const action_set_spec& spec, bool big);

struct mep_element {
    uint32_t words[4] = {1, 2, 3, 4};
    uint32_t type = 0;
    uint32_t parameter = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> payload;
};

// A 16-byte header, the elements, then an end element of 0xFFFFFFFF words when `terminate` is set.
std::string write_mep(const std::vector<mep_element>& elements, bool terminate = true);

}  // namespace zelk_test

// Writes a stage's wanderer placement as stored (big-endian): the path graph's groups, nodes and edges as
// records of kinds 7, 8 and 9 with their parameter blocks, beside any other records, and the placement
// strings their names refer to by index (the common "dispose_string.bin").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ccc_data_writer.h"

namespace zelk_test {

// Numbers are the low 24 bits of the records' placement ids; the kind byte is added by the writer.
struct PathGroupRecordSpec {
    uint32_t number = 0;
    std::string model;  // empty: no name
    int32_t densityTimesTen = 10;
    int32_t kind = 0;  // 0 street, 1 chase, 2 shutter
};
struct PathNodeRecordSpec {
    uint32_t number = 0;
    float position[3] = {};
    uint32_t group = 0;  // the group's number
    uint16_t radiusHundredths = 100;
    std::string name;  // empty: no name
};
struct PathEdgeRecordSpec {
    uint32_t number = 0;
    uint32_t group = 0;
    uint32_t flags = 0;
    int32_t densityFactor = 1000;
    std::string model;  // empty: the group's
    uint32_t node0 = 0, node1 = 0;  // the nodes' numbers
    uint16_t halfWidth0 = 100, halfWidth1 = 100;
    int32_t actionValue = 0;
};

// A placed passer-by's block (kind 0) as stored: position, heading, the names of its command, model, data
// and action set (empty: none), its flags and the uid of the path group it belongs to.
struct PlacedPasserbySpec {
    float position[3] = {};
    uint16_t heading = 0;
    std::string command = "Idle";
    std::string model;
    std::string data;
    std::string actionSet;
    uint32_t flags = 0;
    uint32_t group = 0;  // the path group's number (0: none)
    uint8_t variation = 0, groupKind = 0;
    uint32_t words[4] = {};  // the command's parameter words
};
// The block's bytes; its names are added to `strings`.
std::string placed_passerby_block(const PlacedPasserbySpec& spec, std::vector<std::string>& strings);

struct StagePlacementSpec {
    std::vector<PathGroupRecordSpec> groups;
    std::vector<PathNodeRecordSpec> nodes;
    std::vector<PathEdgeRecordSpec> edges;
    std::vector<PlacementRecordSpec> others;  // written first, as given
    // Strings the file's names are added to (they keep their indexes; a name already there is reused).
    std::vector<std::string> strings;
};

struct StagePlacementFiles {
    std::string placement;  // "pac_<stage>.bin"
    std::string strings;    // "dispose_string.bin"
};

constexpr uint32_t kPathGroupRecordKind = 7, kPathNodeRecordKind = 8, kPathEdgeRecordKind = 9;
inline uint32_t path_record_id(uint32_t kind, uint32_t number) { return kind << 24 | (number & 0xFFFFFFu); }

StagePlacementFiles write_stage_placement(const StagePlacementSpec& spec);

// The records alone (the file's record list before it is written), for tests that change one.
std::vector<PlacementRecordSpec> stage_placement_records(const StagePlacementSpec& spec, std::vector<std::string>* strings);

}  // namespace zelk_test

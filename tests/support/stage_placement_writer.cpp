/*
 * Builds placement records as big-endian parameter blocks and collects the names they use in one
 * string list. Blocks store a name as its index in that list and refer to other records by
 * placement id, the kind in the top byte. The list grows while the records are built, so it is
 * written out only after them.
 */
#include "tests/support/stage_placement_writer.h"

#include <cstring>

namespace zelk_test {
namespace {
namespace stage_placement {

// The index of a name in the strings (added when new); 0xFFFFFFFF for no name.
uint32_t StringIndex(std::vector<std::string>& strings, const std::string& name) {
    // An empty name never enters the list. Other names match exactly, and the first match wins.
    if (name.empty()) return 0xFFFFFFFFu;
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i] == name) return uint32_t(i);
    strings.push_back(name);
    return uint32_t(strings.size() - 1);
}

// Copies the float's bit pattern so that it can be stored big-endian like the integer words.
void PutFloat(std::string& s, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    ccc_put_be32(s, at, bits);
}

}  // namespace stage_placement
}  // namespace

// The names are looked up in the order command, model, data, action set, which decides the indexes
// of new ones. The block has a fixed size of 0x4C bytes, and bytes not set here stay zero.
std::string placed_passerby_block(const PlacedPasserbySpec& spec, std::vector<std::string>& strings) {
    using namespace stage_placement;
    std::string b(0x4C, '\0');
    for (int k = 0; k < 3; ++k) PutFloat(b, 4 * size_t(k), spec.position[k]);
    ccc_put_be16(b, 0x0C, spec.heading);
    ccc_put_be32(b, 0x10, StringIndex(strings, spec.command));
    ccc_put_be32(b, 0x14, StringIndex(strings, spec.model));
    ccc_put_be32(b, 0x18, StringIndex(strings, spec.data));
    ccc_put_be32(b, 0x1C, StringIndex(strings, spec.actionSet));
    ccc_put_be32(b, 0x20, spec.flags);
    // Group 0 must stay a plain 0 to mean none; passing it through the id helper would give
    // 0x07000000. Group 5 becomes 0x07000005.
    ccc_put_be32(b, 0x24, spec.group != 0 ? path_record_id(kPathGroupRecordKind, spec.group) : 0);
    b[0x28] = char(spec.variation);
    b[0x29] = char(spec.groupKind);
    for (size_t k = 0; k < 4; ++k) ccc_put_be32(b, 0x2C + 4 * k, spec.words[k]);
    // These four words run to the end of the block and hold all ones rather than the zero fill.
    for (size_t at : {size_t(0x3C), size_t(0x40), size_t(0x44), size_t(0x48)}) ccc_put_be32(b, at, 0xFFFFFFFFu);
    return b;
}

// `strings` must not be null. Names are added group by group, then for nodes, then for edges, so
// reordering the loops changes the indexes of new strings as well as the record order.
std::vector<PlacementRecordSpec> stage_placement_records(const StagePlacementSpec& spec, std::vector<std::string>* strings) {
    using namespace stage_placement;
    std::vector<PlacementRecordSpec> records = spec.others;
    for (const PathGroupRecordSpec& g : spec.groups) {
        // The generic block: three names, a value, the parameter count and its words right behind the block.
        std::string b(0x34 + 8, '\0');
        ccc_put_be32(b, 0x10, 0xFFFFFFFFu);
        ccc_put_be32(b, 0x14, StringIndex(*strings, g.model));
        ccc_put_be32(b, 0x18, 0xFFFFFFFFu);
        ccc_put_be16(b, 0x20, 2);
        // The offset of the parameter words from the block's start: density at 0x34 and kind at
        // 0x38, the two counted at 0x20.
        ccc_put_be32(b, 0x24, 0x34);
        ccc_put_be32(b, 0x34, uint32_t(g.densityTimesTen));
        ccc_put_be32(b, 0x38, uint32_t(g.kind));
        PlacementRecordSpec r;
        r.id = path_record_id(kPathGroupRecordKind, g.number);
        r.params = b;
        records.push_back(r);
    }
    for (const PathNodeRecordSpec& n : spec.nodes) {
        std::string b(0x1C, '\0');
        for (int k = 0; k < 3; ++k) PutFloat(b, 4 * size_t(k), n.position[k]);
        // Unlike a passer-by's group, number 0 here still yields an id with the kind byte. The
        // reference is not checked against the groups given.
        ccc_put_be32(b, 0x10, path_record_id(kPathGroupRecordKind, n.group));
        ccc_put_be32(b, 0x14, StringIndex(*strings, n.name));
        ccc_put_be16(b, 0x18, n.radiusHundredths);
        PlacementRecordSpec r;
        r.id = path_record_id(kPathNodeRecordKind, n.number);
        r.params = b;
        records.push_back(r);
    }
    for (const PathEdgeRecordSpec& e : spec.edges) {
        std::string b(0x30, '\0');
        ccc_put_be32(b, 0x10, path_record_id(kPathGroupRecordKind, e.group));
        ccc_put_be32(b, 0x14, e.flags);
        ccc_put_be32(b, 0x18, uint32_t(e.densityFactor));
        ccc_put_be32(b, 0x1C, StringIndex(*strings, e.model));
        ccc_put_be32(b, 0x20, path_record_id(kPathNodeRecordKind, e.node0));
        ccc_put_be32(b, 0x24, path_record_id(kPathNodeRecordKind, e.node1));
        ccc_put_be16(b, 0x28, e.halfWidth0);
        ccc_put_be16(b, 0x2A, e.halfWidth1);
        ccc_put_be32(b, 0x2C, uint32_t(e.actionValue));
        PlacementRecordSpec r;
        r.id = path_record_id(kPathEdgeRecordKind, e.number);
        r.params = b;
        records.push_back(r);
    }
    return records;
}

// Works on a copy of the strings, so the caller's spec stays unchanged and can be written again
// with the same result.
StagePlacementFiles write_stage_placement(const StagePlacementSpec& spec) {
    std::vector<std::string> strings = spec.strings;
    const std::vector<PlacementRecordSpec> records = stage_placement_records(spec, &strings);
    return StagePlacementFiles{write_pac_placement(records), write_dispose_string(strings)};
}

}  // namespace zelk_test

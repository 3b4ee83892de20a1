/*
 * Gathers the placement in one spec: the caller's records receive passer-by blocks, then a path
 * graph of five nodes and eight edges is laid in group 1. Blocks and graph must be complete before
 * the spec is written near the end. The strings join the caller's file list, but the placement
 * bytes are only returned, so the caller files them.
 */
#include "tests/support/boot_data_street_placement.h"


namespace zelk_test {

std::string first_stage_street(const std::vector<PlacementRecordSpec>& records,
                               std::vector<std::pair<std::string, std::string>>& files,
                               const std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing) {
    StagePlacementSpec spec;
    spec.others = records;
    // If `standing` names an id twice, the later person's block replaces the earlier one.
    for (PlacementRecordSpec& r : spec.others)
        for (const auto& [id, person] : standing)
            if (r.id == id) r.params = placed_passerby_block(person, spec.strings);
    // The passers-by with lines stand on the street, one on each side of the crossing, and wander it.
    for (size_t i = 0; i < spec.others.size(); ++i) {
        PlacementRecordSpec& r = spec.others[i];
        // Only records with a zero top id byte, such as 0x101, and no block from the loop above
        // are filled, so this pass must come second.
        if ((r.id >> 24) != 0 || !r.params.empty()) continue;
        PlacedPasserbySpec p;
        // The side follows the index among all records, skipped ones included.
        p.position[0] = i % 2 == 0 ? 6.0f : -6.0f;
        p.command = kStreetPasserbyCommand;
        p.model = kStreetWalkerModel;
        p.group = 1;
        r.params = placed_passerby_block(p, spec.strings);
    }
    PathGroupRecordSpec street;
    street.number = 1;
    street.model = kStreetWalkerModel;
    street.densityTimesTen = 10;
    spec.groups = {street};
    // Node 1 the crossing, nodes 2-5 the arms' ends (east, north, west, south).
    const float ends[4][2] = {{kStreetArm, 0}, {0, kStreetArm}, {-kStreetArm, 0}, {0, -kStreetArm}};
    const auto node = [&](uint32_t number, float x, float z) {
        PathNodeRecordSpec n;
        n.number = number;
        n.position[0] = x;
        n.position[2] = z;
        n.group = 1;
        // Stored in hundredths: 2.0 m becomes 200.
        n.radiusHundredths = uint16_t(kStreetHalfWidth * 100.0f);
        spec.nodes.push_back(n);
    };
    node(1, 0, 0);
    for (uint32_t i = 0; i < 4; ++i) node(2 + i, ends[i][0], ends[i][1]);
    const auto edge = [&](uint32_t number, uint32_t from, uint32_t to) {
        PathEdgeRecordSpec e;
        e.number = number;
        e.group = 1;
        e.node0 = from;
        e.node1 = to;
        e.halfWidth0 = e.halfWidth1 = uint16_t(kStreetHalfWidth * 100.0f);
        spec.edges.push_back(e);
    };
    for (uint32_t i = 0; i < 4; ++i) edge(1 + i, 1, 2 + i);
    // Edges 5-8 form the ring; the modulo closes it, as i = 3 joins node 5 to node 2.
    for (uint32_t i = 0; i < 4; ++i) edge(5 + i, 2 + i, 2 + (i + 1) % 4);
    const StagePlacementFiles written = write_stage_placement(spec);
    for (const char* suffix : {"_ja", "_zh", "_ko", "_en"})
        files.emplace_back(std::string("data/wdr") + suffix + "/common/dispose_string.bin", written.strings);
    return written.placement;
}

}  // namespace zelk_test

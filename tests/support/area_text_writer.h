// Builds the stage-area text forms the area connection editor reads: adjacency entries (the text after
// "Adjacent:" or "ExAdj<n>:"), stage-area texts with corners and special sets, and merge maps with their
// area blocks and special-set section. Lines end at LF unless a CR LF is asked for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// An area's adjacency: its own number and up to four groups (an empty group between filled ones is written
// as "-999, ").
struct AdjacencySpec {
    int32_t own = 0;
    std::vector<std::vector<int32_t>> groups;
};
std::string AdjacencyEntries(const AdjacencySpec& a);

using Corner = std::array<float, 3>;  // x, y, z

struct AreaTextSpec {
    int32_t number = 0;
    std::array<Corner, 4> corners{};
    AdjacencySpec adjacency;  // own defaults to the number when left 0 and the number is not 0
    // An axis-aligned square of x0..x1 and z0..z1 at height 0.
    static AreaTextSpec Square(int32_t number, float x0, float x1, float z0, float z1,
                               std::vector<std::vector<int32_t>> groups = {});
};

struct SetTextSpec {
    std::string name;
    std::vector<AdjacencySpec> areas;  // one "ExAdj<own>:" line each
};

// "AreaNum:", the area blocks, then "[EX_AREA_DATA]", "[EXNUM:n]" and the sets when there are any.
std::string StageAreaText(const std::vector<AreaTextSpec>& areas, const std::vector<SetTextSpec>& sets = {});

// One block of a merge map; any part may be left out.
struct MergeBlockSpec {
    int32_t number = 0;
    bool hasAdjacency = false;
    AdjacencySpec adjacency;
    std::vector<Corner> corners;          // written as "position:%f, %f, %f" lines
    std::vector<std::string> extraLines;  // written after the "Area:" line, before the others
};

struct MergeMapSpec {
    std::vector<MergeBlockSpec> blocks;  // in the order given
    bool hasSection = false;
    int32_t setCount = -1;  // the "[EXNUM:" value; -1 writes the number of sets
    std::vector<SetTextSpec> sets = {};
    bool crlf = false;
};
std::string MergeMapText(const MergeMapSpec& m);

}  // namespace zelk_test

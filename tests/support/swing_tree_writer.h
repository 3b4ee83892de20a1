// Builds swing-tree files for tests in either byte order: the 32-byte header (byte 5 the byte-order flag,
// model count, tree-array offset, tree count, body size) and the 32-byte tree records. Counts, the offset and
// the body size can be overridden to make malformed files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct SwingTreeSpecTree {
    std::array<float, 3> position{0, 0, 0};
    uint16_t model = 0;
    uint16_t flags = 0;  // bit 0: near-fade tree
    std::array<float, 4> rotation{0, 0, 0, 1};
};

struct SwingTreeSpec {
    uint32_t modelCount = 1;
    std::vector<SwingTreeSpecTree> trees;
    bool noArray = false;  // offset 0: no tree array
    int64_t arrayOffsetOverride = -1;
    int64_t treeCountOverride = -1;
    int64_t bodySizeOverride = -1;
};

std::string SwingTreeFile(const SwingTreeSpec& spec, bool bigEndian);

}  // namespace zelk_test

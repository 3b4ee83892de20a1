// Writer of rigid-body (".rbb") images for tests: shape records back to back after the 32-byte header,
// compounds as a 16-byte head followed by their children, convex-mesh array offsets counted from the shape
// start as the files store them; little- or big-endian (every word swapped, byte 5 set).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/actor_shape_desc_writer.h"

namespace zelk_test {

// One top-level shape: a leaf record, or a compound of leaf records.
struct RbbShape {
    DescBytes leaf = {};            // used when children is empty
    std::vector<DescBytes> children = {};
    bool stored_form = false;  // the records are already in the file's form (convex offsets as given)
};

// A physics description record (convex offsets counted from their fields) in the file's form (counted from
// the shape start).
DescBytes rbb_file_record(DescBytes d);
// The image; `count` overrides the stored record count when not negative. Node names, when given, follow
// the records as a table of 32-byte names whose offset the header keeps at byte 28; `table_offset` overrides
// that offset when not negative (also without names).
std::vector<uint8_t> rbb_build(const std::vector<RbbShape>& shapes, bool big_endian, int64_t count = -1,
                               const std::vector<std::string>& names = {}, int64_t table_offset = -1);

}  // namespace zelk_test

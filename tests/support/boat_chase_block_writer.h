// Writer of the boat chase's obstacle records as the course file stores them: eight big-endian words each
// (position x, y, z, w, heading, kind, two unused words). Appended to a course whose header counts them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/boat_chase_course_writer.h"

namespace zelk_test {

struct BoatChaseBlockSpec {
    float position[4] = {};
    int32_t heading = 0;
    int32_t kind = 0;
};

inline std::string WriteBoatChaseBlocks(const std::vector<BoatChaseBlockSpec>& blocks) {
    std::string out;
    for (const BoatChaseBlockSpec& b : blocks) {
        for (float v : b.position) PutBoatChaseFloat(out, v);
        PutBoatChaseWord(out, uint32_t(b.heading));
        PutBoatChaseWord(out, uint32_t(b.kind));
        PutBoatChaseWord(out, 0xDEADBEEFu);
        PutBoatChaseWord(out, 0xFEEDFACEu);
    }
    return out;
}

// A course member of the route and these obstacles.
inline std::string WriteBoatChaseCourseWithBlocks(const std::vector<BoatChaseRoutePointSpec>& route,
                                                  const std::vector<BoatChaseBlockSpec>& blocks) {
    return WriteBoatChaseCourse(route, 0, -1, int64_t(blocks.size())) + WriteBoatChaseBlocks(blocks);
}

}  // namespace zelk_test

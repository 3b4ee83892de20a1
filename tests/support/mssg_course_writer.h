// Builds the massage course member ("*.msd") for tests: a 16-byte header and four courses of twelve
// big-endian 32-bit values, optionally cut short.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zelk_test {

using MssgCourseValues = std::array<int32_t, 12>;

// The member's bytes; length cuts (or pads with zeros) the result to that many bytes when not negative.
std::string write_mssg_course_member(const std::array<MssgCourseValues, 4>& courses, int length = -1);

}  // namespace zelk_test

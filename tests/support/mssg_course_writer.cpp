/*
 * Appends the 48 values one byte at a time, highest byte first, so the result does not depend on
 * the machine's own byte order.
 */
#include "tests/support/mssg_course_writer.h"

namespace zelk_test {

std::string write_mssg_course_member(const std::array<MssgCourseValues, 4>& courses, int length) {
    std::string bytes = "MSD0";
    bytes.resize(16, '\0');
    for (const MssgCourseValues& course : courses) {
        for (int32_t v : course) {
            const uint32_t u = uint32_t(v);
            bytes += char(u >> 24);
            bytes += char(u >> 16);
            bytes += char(u >> 8);
            bytes += char(u);
        }
    }
    // Uncut, the member is 208 bytes: 16 + 4 x 12 x 4.
    if (length >= 0) bytes.resize(size_t(length), '\0');
    return bytes;
}

}  // namespace zelk_test

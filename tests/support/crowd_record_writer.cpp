/*
 * Fills a zeroed 80-byte record at fixed offsets, so bytes 14-15 and the unused ends of the names
 * stay zero.
 */
#include "tests/support/crowd_record_writer.h"

#include <cstring>

namespace zelk_test {

std::vector<uint8_t> CrowdRecordPayload(float x, float y, float z, uint16_t heading, const std::string& model,
                                        const std::string& motionSet) {
    std::vector<uint8_t> out(16 + 64, 0);
    const float p[3] = {x, y, z};
    std::memcpy(out.data(), p, sizeof p);
    // Low byte first: 0x1234 is stored as 34 12.
    out[12] = uint8_t(heading);
    out[13] = uint8_t(heading >> 8);
    // The cut at 32 keeps a long model name out of the next field.
    std::memcpy(out.data() + 16, model.data(), model.size() < 32 ? model.size() : 32);
    std::memcpy(out.data() + 48, motionSet.data(), motionSet.size() < 32 ? motionSet.size() : 32);
    return out;
}

}  // namespace zelk_test

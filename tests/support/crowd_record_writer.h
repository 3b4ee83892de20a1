// Builds crowd record payloads (scene-data record type 15) for tests: position, 16-bit heading and the two
// 32-byte name fields, little-endian (the payloads have one byte order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// Names longer than 31 bytes are written without a terminator inside their field (a bad record).
std::vector<uint8_t> CrowdRecordPayload(float x, float y, float z, uint16_t heading, const std::string& model,
                                        const std::string& motionSet);

}  // namespace zelk_test

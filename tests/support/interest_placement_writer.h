// Writes the placement payload of an interest as the stage data holds it once its byte order is turned:
// position, heading at 12, self-relative offsets at 36 (the six parameter words) and at 44 (the 24-byte
// interest block).
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

struct InterestPlacementSpec {
    float position[3] = {};
    int16_t heading = 0;
    int32_t words[6] = {};  // kind, level, kinds mask, capacity, group id, seat
    float radius = 1.0f;
    float localOffset[3] = {};
    int16_t blockHeading = 0;
    uint32_t scenarioFlag = 0;
};

std::vector<uint8_t> WriteInterestPayload(const InterestPlacementSpec& spec);

}  // namespace test_support

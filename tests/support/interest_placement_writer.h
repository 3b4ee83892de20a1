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

// The same payload as a stage's placement file stores it (big-endian, the generic layout of kind 17): no
// strings, the six parameter words counted at 0x20 and placed by the payload offset at 0x24, the interest
// block by the one at 0x2C. The stage's fix-up turns it into WriteInterestPayload's form.
std::vector<uint8_t> WriteStoredInterestPayload(const InterestPlacementSpec& spec);

}  // namespace test_support

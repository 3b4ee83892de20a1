// A placement record whose attribute block carries the heat-action bit that exempts a placed human from
// the visibility walks: the self-relative offset at byte 4 leads to the block at 16, whose byte 2 has bit 7.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/msg/placement_set.h"

struct ExemptPlacementRecord {
    uint8_t data[32] = {};
    PlacementRecord record;
    ExemptPlacementRecord() {
        const int32_t toBlock = 12;
        std::memcpy(data + 4, &toBlock, 4);
        data[16 + 2] = 0x80;
        record.header = data;
        record.extent = sizeof data;
    }
    ExemptPlacementRecord(const ExemptPlacementRecord&) = delete;
    ExemptPlacementRecord& operator=(const ExemptPlacementRecord&) = delete;
};

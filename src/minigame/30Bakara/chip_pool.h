// The pool of chip-stack records the table's bettors lay their chips with.
// Minimal for now: records are handed out and counted; laying and drawing the chips comes with the chips.
#pragma once

#include <cstdint>

namespace mng_bakara {

constexpr int32_t kChipStackRecords = 16;

struct ChipStackRecord {
    int32_t inUse = 0;
};

class CChipPool {
public:
    ChipStackRecord* Take() {
        for (ChipStackRecord& r : records)
            if (r.inUse == 0) {
                r.inUse = 1;
                return &r;
            }
        return nullptr;
    }
    void Draw() { ++draws; }
    ChipStackRecord records[kChipStackRecords];
    int32_t draws = 0;
};

}  // namespace mng_bakara

// Writers of the fishing game's fish and treasure tables, in the files' big-endian order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// One row is 35 words, 140 bytes: 11 single values, 4 behaviour pairs and 4 swim rows of 4.
struct FishingFishRowSpec {
    uint32_t id = 0;
    uint32_t sizeMin = 20, sizeMax = 40;
    uint32_t slotMin = 10, slotMax = 60;
    uint32_t biteMin = 30, biteMax = 60;
    uint32_t timeBand = 3;
    uint32_t rarity = 2;
    uint32_t fightClass = 1;
    uint32_t behaviourCount = 2;
    uint32_t behaviours[4][2] = {{0, 1}, {1, 2}, {2, 3}, {1, 0}};
    uint32_t swimRows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
};

// One row is 4 words, 16 bytes.
struct FishingTreasureRowSpec {
    uint32_t item = 0;
    uint32_t gate = 0xFFFF;
    uint32_t weight = 10;
    uint32_t reserved = 0;
};

// Shifts the high byte out first, so 0x01020304 becomes 01 02 03 04 on any machine.
inline void PutFishingBig(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

// The header's count is the number of rows unless `count` overrides it; the reserved bytes are 0xA5.
inline std::string WriteFishingFishTable(const std::vector<FishingFishRowSpec>& rows, int64_t count = -1) {
    std::string out;
    // With 2 rows, -1 writes 2, while 5 writes 5 and the data still ends after the second row.
    PutFishingBig(out, count < 0 ? uint32_t(rows.size()) : uint32_t(count));
    out.append(12, char(0xA5));
    for (const FishingFishRowSpec& r : rows) {
        // The order of this list is the order in the file.
        for (uint32_t v : {r.id, r.sizeMin, r.sizeMax, r.slotMin, r.slotMax, r.biteMin, r.biteMax, r.timeBand, r.rarity,
                           r.fightClass, r.behaviourCount})
            PutFishingBig(out, v);
        // All 4 pairs are written whatever behaviourCount says, which keeps the row size fixed.
        for (const auto& pair : r.behaviours) {
            PutFishingBig(out, pair[0]);
            PutFishingBig(out, pair[1]);
        }
        for (const auto& swim : r.swimRows)
            for (uint32_t v : swim) PutFishingBig(out, v);
    }
    return out;
}

// Uses the same 16-byte header as the fish table, so the first row starts at byte 16; a count of 0
// or more overrides the number of rows here too.
inline std::string WriteFishingTreasureTable(const std::vector<FishingTreasureRowSpec>& rows, int64_t count = -1) {
    std::string out;
    PutFishingBig(out, count < 0 ? uint32_t(rows.size()) : uint32_t(count));
    out.append(12, char(0xA5));
    for (const FishingTreasureRowSpec& r : rows)
        for (uint32_t v : {r.item, r.gate, r.weight, r.reserved}) PutFishingBig(out, v);
    return out;
}

}  // namespace zelk_test

// Writes game data records (121,456 bytes, little-endian, the only byte order the record has) for tests and
// fuzz seeds: a record in its new-game layout with the fields a test names changed.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct SaveRecordDesc {
    struct Entry {
        uint32_t index;  // bag entry 0-80
        uint16_t item, durability, value, count;
    };
    struct Slot {
        uint32_t protagonist, slot;
        int32_t bagIndex;  // what the record stores, checked or not
    };
    struct Counter {
        uint32_t counter, column;
        int32_t value;
    };
    struct Protagonist {
        uint32_t protagonist;
        uint8_t index, level;
        uint16_t health, maxHealth;
    };
    uint32_t formatVersion = 3;
    uint8_t difficulty = 1;
    uint8_t singleSwitch = 0;
    std::vector<Entry> bag;
    std::vector<Slot> slots;  // every slot not named points at entry 80
    std::vector<Counter> counters;
    std::vector<Protagonist> protagonists;
};

std::vector<uint8_t> write_save_record(const SaveRecordDesc& desc);

}  // namespace zelk_test

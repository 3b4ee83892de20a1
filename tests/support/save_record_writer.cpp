/*
 * Writes the default state into a zeroed record first and lays the lists of the description over
 * it, so a named field replaces its default and the later of two duplicates wins. Indices are not
 * checked against the record's size; the caller keeps them in range.
 */
#include "tests/support/save_record_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
// Stores the low bytes of v, lowest first, and drops the rest; bytes must not exceed 4, the width
// of v.
void PutRecord(std::vector<uint8_t>& r, size_t at, uint32_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) r[at + i] = uint8_t(v >> (8 * i));
}
constexpr size_t kInventoryAt = 23168;
constexpr size_t kCountersAt = 33480;
constexpr size_t kProtagonistAt = 22464;
}  // namespace

std::vector<uint8_t> write_save_record(const SaveRecordDesc& d) {
    std::vector<uint8_t> r(121456, 0);
    PutRecord(r, 0, d.formatVersion, 4);
    r[20] = d.difficulty;
    r[21] = d.difficulty;
    // Empty-slot entry, every slot on it, empty hands, mode 25.
    PutRecord(r, kInventoryAt + 4 + 8 * 80 + 2, 255, 2);
    PutRecord(r, kInventoryAt + 4 + 8 * 80 + 6, 1, 2);
    for (size_t s = 0; s < 24; ++s) PutRecord(r, kInventoryAt + 9052 + 4 * s, 80, 4);
    PutRecord(r, kInventoryAt + 9148, 0x2000, 4);
    PutRecord(r, kInventoryAt + 9152, 25, 4);
    for (const auto& e : d.bag) {
        // Entry 80 is the empty-slot entry filled above, so naming it in the bag replaces those
        // defaults.
        const size_t at = kInventoryAt + 4 + 8 * size_t(e.index);
        PutRecord(r, at, e.item, 2);
        PutRecord(r, at + 2, e.durability, 2);
        PutRecord(r, at + 4, e.value, 2);
        PutRecord(r, at + 6, e.count, 2);
    }
    // Slots form one flat array, six to a protagonist: protagonist 2, slot 3 is word 15.
    for (const auto& s : d.slots) PutRecord(r, kInventoryAt + 9052 + 4 * (6 * s.protagonist + s.slot), uint32_t(s.bagIndex), 4);
    r[kCountersAt + 4] = d.singleSwitch;
    for (const auto& c : d.counters) PutRecord(r, kCountersAt + 8 + 16 * c.counter + 4 * c.column, uint32_t(c.value), 4);
    for (const auto& p : d.protagonists) {
        const size_t at = kProtagonistAt + 176 * size_t(p.protagonist);
        PutRecord(r, at, 1, 4);
        r[at + 4] = p.index;
        PutRecord(r, at + 6, p.health, 2);
        PutRecord(r, at + 8, p.maxHealth, 2);
        r[at + 24] = p.level;
    }
    return r;
}

}  // namespace zelk_test

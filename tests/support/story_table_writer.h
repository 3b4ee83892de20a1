// Builds the small fixed-layout story tables for tests, big-endian as shipped: the coin-locker table, the
// enemy name table and the caption table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk_test {

// One 16-byte coin-locker record per entry: item, flag group, flag bit, flag value.
std::string write_coin_lockers(const std::vector<std::array<int32_t, 4>>& records);

// The enemy name table: the total, the list-1 count, then every name in a fixed 7-byte entry (cut to 7 bytes,
// zero-padded; a name of 7 bytes or more therefore has no terminator).
std::string write_enemy_names(uint32_t total, uint32_t list1_count, const std::vector<std::string>& names);

struct CaptionRecordSpec {
    std::vector<uint32_t> condition;
    std::vector<uint32_t> action;
    std::optional<std::string> picture;      // nullopt: offset 0
    std::optional<std::string> sub_picture;  // nullopt: offset 0
    uint32_t kind = 0;
    std::optional<std::string> label;  // nullopt: offset 0
};
// Header, records, the code pool (every record's condition then action code) and the strings, in that order.
std::string write_captions(const std::vector<CaptionRecordSpec>& records);

// Big-endian word at a byte offset of a built file (for tests that break one field).
void put_be32(std::string& bytes, size_t offset, uint32_t value);

}  // namespace zelk_test

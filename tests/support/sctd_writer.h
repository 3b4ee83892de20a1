// Writer of small "SCTD" collision data blocks for tests, in either byte order: the 64-byte header, the
// 64-byte records and a data area whose start holds the record table (first-kind then second-kind
// records of eight words), the rest filled with a running pattern.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

using sctd_table_record = std::array<uint32_t, 8>;

struct sctd_spec {
    uint32_t version = 0x40002;
    uint32_t record_count = 1;                   // A: 64-byte records (nine words, fourteen half words)
    std::vector<sctd_table_record> first_kind;   // B records
    std::vector<sctd_table_record> second_kind;  // D records
    uint32_t word_triples = 2;                   // C: 12-byte records of the data area
};

// Byte offset of the record table in a block built from these fields.
uint32_t sctd_table_offset(const sctd_spec& spec);
std::vector<uint8_t> sctd_build(const sctd_spec& spec, bool big_endian = false);

}  // namespace zelk_test

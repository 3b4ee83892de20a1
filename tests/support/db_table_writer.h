// Builds typed database files for tests: the 16 leading bytes, the root header offset at 16, then tables
// (column-major or row-major) and their arrays appended one after another, little-endian, every offset
// counted from the file's start. Tables can be nested by writing the nested header's offset into a cell.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

struct DbColumnMajor {
    uint8_t code = 0;
    std::string cells;                  // the value array as stored (empty: offset 0)
    int64_t values_offset = -1;         // overrides the value array's offset (0, 0xFFFFFFFF for booleans)
};

struct DbRowField {
    uint32_t type = 0;
    uint32_t offset = 0;  // 0xFFFFFFFF: absent
    uint32_t extra = 0;
};

struct DbArraySpec {
    std::vector<uint32_t> columns;  // empty with count set: offset 0 (every element reads column 0)
    uint32_t count = 0;             // element count when columns is empty
};

struct DbTableSpec {
    bool row_major = false;
    uint32_t table_id = 0;
    uint32_t row_count = 0;
    std::vector<std::string> row_names;     // empty: no row-name table
    std::vector<std::string> column_names;  // empty: no column-name table
    std::vector<std::string> strings;       // empty: no string table; "\x01" writes an entry of 0
    uint32_t row_lookup_default = 0xFFFFFFFFu;
    uint32_t column_lookup_default = 0xFFFFFFFFu;
    uint32_t presence = 0xFFFFFFFFu;        // 0, 0xFFFFFFFF, or a bit array from presence_bits
    std::vector<uint32_t> presence_bits;
    uint32_t extra_flags = 0;
    // column-major
    std::vector<DbColumnMajor> columns;
    // row-major: one descriptor per column, one record per row
    std::vector<DbRowField> fields;
    std::vector<std::string> records;
    std::vector<DbArraySpec> arrays;        // empty: no array-field table
};

class DbFileWriter {
public:
    DbFileWriter();
    // Appends bytes (aligned to align) and returns their offset.
    uint32_t append(const std::string& data, uint32_t align = 4);
    uint32_t text(const std::string& s);
    uint32_t words(const std::vector<uint32_t>& w);
    // Appends the table and its arrays; the header's offset.
    uint32_t add_table(const DbTableSpec& spec);
    void set_root(uint32_t header);
    uint32_t word(uint32_t at) const;
    void set_word(uint32_t at, uint32_t v);
    void set_u64(uint32_t at, uint64_t v);
    // The offset of a column-major column's value array / a row's record, read back from the header.
    uint32_t values_of(uint32_t header, uint32_t column) const;
    uint32_t record_of(uint32_t header, uint32_t row) const;

    std::string bytes;
};

template <typename T>
std::string db_cells(const std::vector<T>& values) {
    std::string s(values.size() * sizeof(T), '\0');
    if (!values.empty()) std::memcpy(s.data(), values.data(), s.size());
    return s;
}
template <typename T>
void db_put(std::string& record, uint32_t at, T value) {
    if (record.size() < at + sizeof(T)) record.resize(at + sizeof(T), '\0');
    std::memcpy(record.data() + at, &value, sizeof(T));
}

}  // namespace zelk_test
